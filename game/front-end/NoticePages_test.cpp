/*
 * Checks the autosave notice and the level result page by calling their functions directly and
 * reading what they leave behind in game state. The fixture swaps in its own save object and menu
 * stack, so a save request shows in save_ and an opened page shows in pages_. Resume requests
 * collect on the shared game thing, and each test must clear them before it can check for the next
 * one.
 */
#include "game/app/GameCoreTestSupport_test.h"

#include "game/front-end/NoticePages.h"

#include "game/front-end/LevelDestinationTestSupport_test.h"
#include "game/front-end/PageStackTestSupport_test.h"
#include "game/front-end/PausePage.h"
#include "game/camera/GameCamera.h"
#include "gameapi/framework/FrameworkImpose.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The pages on the game thing, the framework's save system and the camera.
class NoticePagesTest : public game_test::GameCoreTest {
protected:
    void SetUp() override
    {
        game_test::GameCoreTest::SetUp();
        savedState_ = gMenuPages;
        savedSave_ = gFrameworkSave;
        savedStick_ = gGameCamStickLookDisabled;
        gFrameworkSave = &save_;
        // The pages come up over paused play.
        gKuboGameFramework.frame.paused = 1;
    }
    void TearDown() override
    {
        gMenuPages = savedState_;
        // No copy of this state was saved, so it goes back to defaults; a leftover saveAsked of 1
        // would keep a later notice from saving.
        gNoticePages = NoticePagesState{};
        gFrameworkSave = savedSave_;
        gGameCamStickLookDisabled = savedStick_;
        game_test::GameCoreTest::TearDown();
    }
    static KuboGameThingPauseRequest* Resume() { return KuboGameThing_Instance()->pauseRequest; }
    static void ClearResume()
    {
        // Nulling the pointer after the delete lets a later null check prove that no new request
        // was made.
        delete KuboGameThing_Instance()->pauseRequest;
        KuboGameThing_Instance()->pauseRequest = nullptr;
    }
    FrameworkSave save_;
    MenuPagesState savedState_{};
    FrameworkSave* savedSave_ = nullptr;
    uint8_t savedStick_ = 0;
    game::test::PageStack pages_{kPageLevelResult, kPageLeaveQuestion};
};

TEST(AutosaveNoticeFade, RisesHoldsAtAHalfAndFalls)
{
    // Both edges belong to the held part: 0.5 fails time < 0.5 and 1.5 fails time > 1.5, so each
    // gives 0.5. On the way down 1.75 gives 2.0 - 1.75 = 0.25.
    const struct {
        float time, fade;
    } cases[] = {{0.0f, 0.0f}, {0.25f, 0.25f}, {0.5f, 0.5f}, {1.0f, 0.5f}, {1.5f, 0.5f}, {1.75f, 0.25f}, {2.0f, 0.0f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(AutosaveNotice_Fade(c.time), c.fade) << c.time;
}

TEST_F(NoticePagesTest, TheNoticeAsksForOneSaveAfterThreeSecondsAndResumes)
{
    AutosaveNotice_Enter();
    AutosaveNotice_Update(2.9f);
    EXPECT_EQ(save_.pendingRequest, -1);
    EXPECT_EQ(Resume(), nullptr);
    AutosaveNotice_Update(3.1f);
    EXPECT_EQ(save_.pendingRequest, 0) << "the framework's save is asked for the main data";
    ASSERT_NE(Resume(), nullptr);
    EXPECT_EQ(Resume()->kind, 0);
    EXPECT_EQ(Resume()->flags, 3);
    ClearResume();
    // Back to -1 by hand, so a second request would show; saveAsked is still 1 from the update at
    // 3.1.
    save_.pendingRequest = -1;
    AutosaveNotice_Update(3.2f);
    EXPECT_EQ(save_.pendingRequest, -1) << "once";
    EXPECT_EQ(Resume(), nullptr);
    AutosaveNotice_Enter();
    AutosaveNotice_Update(3.1f);
    EXPECT_EQ(save_.pendingRequest, 0) << "a new notice saves again";
    ClearResume();
}

TEST_F(NoticePagesTest, TheResultPageResumesOrAsksToLeaveThenGivesBackStickLook)
{
    MenuPageInput in;
    in.item = 0;
    gGameCamStickLookDisabled = 1;
    LevelResultPage_Actions(in);
    EXPECT_EQ(Resume(), nullptr) << "only on accept";
    EXPECT_EQ(gGameCamStickLookDisabled, 1);
    in.accept = true;
    LevelResultPage_Actions(in);
    ASSERT_NE(Resume(), nullptr);
    EXPECT_EQ(gGameCamStickLookDisabled, 0);
    ClearResume();
    EXPECT_TRUE(pages_.Pages().empty()) << "resuming opens no page";
    // The stack was empty until here; the result page now forms the bottom that the leave
    // questions stack on.
    pages_.Open({kPageLevelResult});

    in.item = 1;
    gGameCamStickLookDisabled = 1;
    LevelResultPage_Actions(in);
    EXPECT_EQ(gGameCamStickLookDisabled, 0);
    // The world's level finished, its area goes on to level 4.
    WorldInfo world;
    gCurrentWorld = &world;
    game::test::LevelDestination destination(&world);
    ASSERT_TRUE(destination.Set(4));
    // The destination is now 4, which is not below 0, so the question opens on row 2 instead of
    // row 1.
    LevelResultPage_Actions(in);
    // The world is a local, so the global must let go of it before the test returns.
    gCurrentWorld = nullptr;
    using Open = std::vector<std::pair<int32_t, int32_t>>;
    EXPECT_EQ(pages_.PagesAndRows(), (Open{{kPageLevelResult, 0}, {kPageLeaveQuestion, 1}, {kPageLeaveQuestion, 2}}))
        << "the leave question over the result, its row by the destination";
    EXPECT_EQ(Resume(), nullptr) << "asking to leave does not resume";
    EXPECT_EQ(gMenuPages.menuSound, kSoundAccept);
}

} // namespace
