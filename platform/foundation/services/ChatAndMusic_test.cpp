/*
 * Runs the chat and music functions against the default backend and against a fake one. The fake
 * works on an Apps record owned by the fixture: reads come from it, while changes are written to
 * it and listed as text, so tests can check both the end state and the exact calls. The functions
 * keep their state for the whole process, so the fixture resets it and swaps the backend around
 * each test.
 */
#include "platform/foundation/services/ChatAndMusic.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Text(const CString& s)
{
    return s.GetStdString(kCFStringEncodingUTF8);
}

// A recording stand-in for the two applications.
struct Apps {
    bool chatRunning = true;
    ChatStatus status = kChatStatusAvailable;
    CString message;
    PlayerState player = kPlayerStatePlaying;
    std::vector<std::string> calls;
};

class FakeBackend final : public ChatAndMusicBackend {
public:
    explicit FakeBackend(Apps& apps) : apps_(apps) {}
    bool ChatRunning() override { return apps_.chatRunning; }
    ChatStatus GetChatStatus() override { return apps_.status; }
    // Applies the change as well as noting it, so later status questions see the new value;
    // available is listed as "status 2".
    OSStatus SetChatStatus(ChatStatus s) override
    {
        apps_.calls.push_back("status " + std::to_string(s));
        apps_.status = s;
        return 0;
    }
    CString GetChatStatusMessage() override { return apps_.message; }
    OSStatus SetChatStatusMessage(const CString& m) override
    {
        apps_.calls.push_back("message '" + Text(m) + "'");
        apps_.message = m;
        return 0;
    }
    std::vector<CString> GetCustomAwayMessages() override { return {CString("Gaming"), CString("Back soon")}; }
    PlayerState GetPlayerState() override { return apps_.player; }
    OSStatus PausePlayer() override
    {
        apps_.calls.push_back("pause");
        apps_.player = kPlayerStatePaused;
        return 0;
    }
    // Sets playing whatever the state was, so a needless call shows in the list rather than in the
    // state.
    OSStatus PlayOrPausePlayer() override
    {
        apps_.calls.push_back("playpause");
        apps_.player = kPlayerStatePlaying;
        return 0;
    }

private:
    // Belongs to the fixture, since ownership of the backend passes to the module. TearDown puts
    // the default backend back before this record goes.
    Apps& apps_;
};

class ChatAndMusicTest : public testing::Test {
protected:
    void SetUp() override
    {
        ResetChatAndMusicState();
        SetChatAndMusicBackend(std::make_unique<FakeBackend>(apps));
    }
    void TearDown() override
    {
        SetChatAndMusicBackend(nullptr);
        ResetChatAndMusicState();
    }
    Apps apps;
};

// Runs without the fixture and so with the default backend.
TEST(ChatAndMusicAbsent, NothingRunsSoNothingChanges)
{
    ResetChatAndMusicState();
    EXPECT_FALSE(FindChatProcess());
    EXPECT_EQ(GetChatStatus(), kChatStatusNotRunning);
    EXPECT_EQ(SetChatStatus(kChatStatusAway), -50);
    EXPECT_TRUE(GetChatStatusMessage().IsEmpty());
    SetChatAway();
    SetChatStatusMessage(CString("Playing"));
    RestoreChatStatus();
    EXPECT_EQ(GetPlayerState(), kPlayerStateNotRunning);
    PauseMusicPlayer();
    ResumeMusicPlayer();
    // The list is built without asking whether a client runs: "Away" goes in first, and the
    // default backend adds nothing.
    ASSERT_EQ(GetChatAwayMessages().size(), 1u);
    EXPECT_EQ(Text(GetChatAwayMessages()[0]), "Away");
}

TEST_F(ChatAndMusicTest, AwayAndBackRestoresOnlyOwnChanges)
{
    apps.message = CString("Working");
    SetChatAway();
    SetChatStatusMessage(CString("Playing a game"));
    EXPECT_EQ(apps.status, kChatStatusAway);
    RestoreChatStatus();
    EXPECT_EQ(apps.status, kChatStatusAvailable);
    EXPECT_EQ(Text(apps.message), "Working");
    // Status comes before message both ways: 3 when leaving, 2 when coming back.
    EXPECT_EQ(apps.calls, (std::vector<std::string>{"status 3", "message 'Playing a game'", "status 2",
                                                     "message 'Working'"}));
    apps.calls.clear();
    RestoreChatStatus();  // nothing left to undo
    EXPECT_TRUE(apps.calls.empty());
}

TEST_F(ChatAndMusicTest, OfflineOrAwayClientIsLeftAlone)
{
    // SetChatAway raises no flag for either status, so the restore that follows sends nothing.
    for (ChatStatus s : {kChatStatusOffline, kChatStatusAway}) {
        apps.status = s;
        apps.calls.clear();
        SetChatAway();
        RestoreChatStatus();
        EXPECT_EQ(apps.status, s);
        EXPECT_TRUE(apps.calls.empty());
    }
    apps.status = kChatStatusIdle;
    SetChatAway();
    EXPECT_EQ(apps.status, kChatStatusAway);
}

TEST_F(ChatAndMusicTest, EmptySavedMessageIsRestoredAsEmpty)
{
    SetChatStatusMessage(CString("Busy"));
    RestoreChatStatus();
    // The flag decides whether to restore, not the saved text, so an empty message is still sent.
    EXPECT_EQ(apps.calls.back(), "message ''");
}

TEST_F(ChatAndMusicTest, StatusCodesAndMessageLimit)
{
    // 4 is idle, a status that can be read but not set.
    EXPECT_EQ(SetChatStatus(4), -50);
    EXPECT_EQ(SetChatStatus(0), -50);
    EXPECT_EQ(SetChatStatus(kChatStatusOffline), 0);
    apps.message = CString(std::string(300, 'm').c_str());
    // 300 units are cut to the limit of 256.
    EXPECT_EQ(GetChatStatusMessage().GetLength(), 256u);
    apps.chatRunning = false;
    // Without a running client a valid code fails too, and the status stored in the fake is not
    // consulted.
    EXPECT_EQ(SetChatStatus(kChatStatusAway), -50);
    EXPECT_EQ(GetChatStatus(), kChatStatusNotRunning);
}

TEST_F(ChatAndMusicTest, PlayerResumesOnlyWhenPausedHere)
{
    PauseMusicPlayer();
    EXPECT_EQ(apps.player, kPlayerStatePaused);
    ResumeMusicPlayer();
    EXPECT_EQ(apps.player, kPlayerStatePlaying);
    EXPECT_EQ(apps.calls, (std::vector<std::string>{"pause", "playpause"}));

    // Neither state is playing, so the pause does nothing and the resume finds no flag.
    for (PlayerState already : {kPlayerStatePaused, kPlayerStateStopped}) {
        apps.player = already;
        apps.calls.clear();
        PauseMusicPlayer();
        ResumeMusicPlayer();
        EXPECT_EQ(apps.player, already);
        EXPECT_TRUE(apps.calls.empty());
    }
}

TEST_F(ChatAndMusicTest, AwayMessagesListCustomOnesAfterAway)
{
    const std::vector<CString> m = GetChatAwayMessages();
    // "Away" plus the two custom messages of the fake, which keep their order.
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(Text(m[0]), "Away");
    EXPECT_EQ(Text(m[2]), "Back soon");
}

} // namespace
