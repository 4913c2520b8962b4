/*
 * Feeds hand-made argument lists to CGameRanger and checks the parsed values, the defaults and the
 * caching. The snapshot is shared by the whole process, so each test takes its own before asking
 * anything. The last test goes through the live command line instead and puts it back afterwards.
 */
#include "platform/shell/CGameRanger.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

// "Game" fills the first place, where a real command line has the program name.
CArgumentList Arguments(std::initializer_list<const char*> items)
{
    CArgumentList list;
    list.Add(CString("Game"));
    for (const char* item : items)
        list.Add(CString(item));
    return list;
}

} // namespace

TEST(CGameRangerTest, NoLauncherOptions)
{
    CGameRanger::SnapshotArguments(Arguments({}));
    CGameRanger ranger;
    EXPECT_FALSE(ranger.IsLaunchedByLauncher());
    EXPECT_EQ(ranger.GetGameTitle(), CString("My Game"));
    EXPECT_EQ(ranger.GetMaxPlayers(), 5);
    EXPECT_EQ(ranger.GetPort(), 0);
    EXPECT_TRUE(ranger.GetHostAddress().IsEmpty());
    EXPECT_TRUE(ranger.GetPlayerName().IsEmpty());
}

TEST(CGameRangerTest, OptionValues)
{
    CGameRanger::SnapshotArguments(Arguments({"-grport", "70000", "-grip", "10.0.0.7", "-grname", "Ann", "-grtitle",
                                              "Duel", "-grmaxplayers", "3", "-grhost"}));
    CGameRanger ranger;
    EXPECT_EQ(ranger.GetPort(), 4464);  // 70000 cut to 16 bits
    EXPECT_EQ(ranger.GetHostAddress(), CString("10.0.0.7"));
    EXPECT_EQ(ranger.GetPlayerName(), CString("Ann"));
    EXPECT_EQ(ranger.GetGameTitle(), CString("Duel"));
    EXPECT_EQ(ranger.GetMaxPlayers(), 3);
    EXPECT_TRUE(ranger.IsHost());
    EXPECT_FALSE(ranger.IsClient());
    EXPECT_TRUE(ranger.IsLaunchedByLauncher());
}

TEST(CGameRangerTest, PlayerLimitOfZeroIsFiveAndClientAloneCounts)
{
    CGameRanger::SnapshotArguments(Arguments({"-grmaxplayers", "0", "-grclient"}));
    CGameRanger ranger;
    EXPECT_EQ(ranger.GetMaxPlayers(), 5);
    EXPECT_TRUE(ranger.IsClient());
    EXPECT_TRUE(ranger.IsLaunchedByLauncher());
}

TEST(CGameRangerTest, AnswersComeFromTheSnapshotAndAreKept)
{
    CArgumentList& live = GetCommandLineArguments();
    // A real copy, needed to restore the global list that live refers to.
    const CArgumentList saved = live;
    live = Arguments({"-grclient", "-grname", "Bo"});
    CGameRanger::SnapshotArguments();
    CGameRanger ranger;
    EXPECT_TRUE(ranger.IsClient());
    // Asking now fixes the host answer as false before the list changes.
    EXPECT_FALSE(ranger.IsHost());
    // The shell rebuilds the command line afterwards: nothing changes.
    live = Arguments({"-grhost"});
    EXPECT_TRUE(ranger.IsClient());
    EXPECT_FALSE(ranger.IsHost());
    // The name is looked up afresh, so "Bo" proves the snapshot copied the list and does not refer
    // to the live one.
    EXPECT_EQ(ranger.GetPlayerName(), CString("Bo"));
    live = saved;
}
