/*
 * Checks that a stored launch record reads back with equal fields.
 */
#include "Tevra/Source/DirectPlay/LobbyLaunch.h"

#include <gtest/gtest.h>

TEST(LobbyLaunch, TheRecordReadsBackWithItsTextsCopied)
{
    TvrLaunchInfo record;
    record.isHost = 1;
    record.maxPlayers = 4;
    record.gameTitle = CString("Arena");
    record.playerName = CString("Ann");
    record.hostAddress = CString("10.0.0.2");
    record.port = 4464;
    SetLobbyLaunchRecord(record);
    // A change to the caller's struct after the set must not reach the stored copy, so the name
    // read back is still Ann.
    record.playerName = CString("changed");
    const TvrLaunchInfo back = GetLobbyLaunchRecord();
    EXPECT_EQ(back.isHost, 1);
    EXPECT_EQ(back.maxPlayers, 4);
    EXPECT_EQ(back.gameTitle, CString("Arena"));
    EXPECT_TRUE(back.secondName.IsEmpty());
    EXPECT_EQ(back.playerName, CString("Ann"));
    EXPECT_EQ(back.hostAddress, CString("10.0.0.2"));
    EXPECT_EQ(back.port, 4464);
}
