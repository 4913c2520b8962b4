/*
 * Drives the fade state machine and the page-resume handler directly with hand-made event records,
 * without a running GUI. A test shows a clip through FrameworkFade_Show, feeds finished or time
 * events, and then reads the clip's parent, rate and frames to see what the fade did. The fade
 * tests share the global gFrameworkFade and PlayEngine's static roots and collections, so the
 * fixture fills these in before a test and clears them after it.
 */
#include "gameapi/framework/FrameworkFade.h"

#include "gameapi/gui/GUIClip.h"
#include "gameapi/gui/GUIEventData.h"
#include "gameapi/gui/GUITestTree_test.h"
#include "gameapi/gui/PlayEngine.h"

#include <gtest/gtest.h>

namespace {

// The three fade clips in a page of the GUI's collections, and the play
// engine's fade page they are shown on.
struct FrameworkFadeTest : testing::Test {
    FrameworkFadeTest()
    {
        PlayEngine::Reset();
        PlayEngine::roots[PlayEngine::kFadeRoot] = &fadePage;
        GUITest_SetName(page, "Fades");
        for (const char* name : {"FadeGradientUp", "FadeGradientDown", "FadeToBlack"}) {
            GUIClip* clip = GUITest_Add(page, new GUIClip, name);
            // Sixty frames keep the expected rates simple: a 0.5 s fade runs at 120 fps and a 2 s
            // fade at 30.
            clip->finishFrame = clip->stopFrame = 60.0f;
        }
        up = Clip("FadeGradientUp");
        down = Clip("FadeGradientDown");
        // The fixture never deletes page itself; it is handed to the collection here, and the raw
        // pointer stays in use for lookups and parent checks.
        collection.pages.Adopt(page);
        PlayEngine::collections.push_back(&collection);
        gFrameworkFade = {};
    }
    ~FrameworkFadeTest() override
    {
        // A test may end with a clip still shown, so it is taken off here while both pages are
        // alive; members are destroyed only after this body.
        FrameworkFade_TakeOff(&gFrameworkFade);
        gFrameworkFade = {};
        PlayEngine::collections.clear();
        PlayEngine::roots[PlayEngine::kFadeRoot] = nullptr;
        PlayEngine::Reset();
    }
    GUIClip* Clip(const char* name) { return dynamic_cast<GUIClip*>(GUIDrawObject_FindInTree(page, name)); }
    static void Finished(GUIClip* clip)
    {
        // The object argument is null, so the handler can tell which clip finished only from the
        // record.
        EventDataFinished record(clip);
        EXPECT_EQ(OnGUIEventFrameworkFade(nullptr, kGUIEventFinished, &record), 1);
    }
    static void Time(float delta)
    {
        EventData record(delta);
        EXPECT_EQ(OnGUIEventFrameworkFade(nullptr, kGUIEventTime, &record), 1);
    }
    GUIPage fadePage;
    PageCollection collection;
    GUIPage* page = new GUIPage;
    GUIClip* up = nullptr;
    GUIClip* down = nullptr;
};

TEST_F(FrameworkFadeTest, AHeldFadePlaysToItsEndOnTheFadePageAndAnotherKindTakesItsPlace)
{
    FrameworkFade_Show(&gFrameworkFade, kFadeGradientUp, 0.5f, true);
    ASSERT_EQ(gFrameworkFade.object, up);
    EXPECT_EQ(up->parent, &fadePage);
    EXPECT_EQ(gFrameworkFade.hold, 1);
    EXPECT_FLOAT_EQ(up->stopFrame, 60.0f);
    EXPECT_FLOAT_EQ(up->fps, 120.0f) << "60 frames in half a second";
    EXPECT_EQ(up->playState, kGUIPlaying);

    FrameworkFade_Show(&gFrameworkFade, kFadeGradientDown, 0.0f, true);
    EXPECT_EQ(gFrameworkFade.object, down);
    EXPECT_EQ(up->parent, page) << "the old fade goes back to its page";
    EXPECT_EQ(down->parent, &fadePage);
    EXPECT_FLOAT_EQ(down->fps, 60.0f) << "no duration leaves the rate";
    EXPECT_FLOAT_EQ(down->CurrentFrame(), 60.0f) << "and jumps to the end";

    // Black keeps the shown clip and runs it back to its start.
    FrameworkFade_Show(&gFrameworkFade, kFadeToBlack, 0.0f, false);
    EXPECT_EQ(gFrameworkFade.object, down);
    EXPECT_EQ(gFrameworkFade.hold, 0);
    EXPECT_FLOAT_EQ(down->stopFrame, 0.0f);
    EXPECT_FLOAT_EQ(down->CurrentFrame(), 0.0f);
    EXPECT_EQ(down->playState, kGUIPlaying) << "resumed";
}

TEST_F(FrameworkFadeTest, TheFinishedFadeGoesToBlackOnceAndThenLeavesThePage)
{
    // This is the length of the later fade to black, not of the first fade: 60 frames in 2 s give
    // the 30 fps checked below.
    gFrameworkFade.duration = 2.0f;
    FrameworkFade_Show(&gFrameworkFade, kFadeGradientUp, 0.5f, false);
    ASSERT_EQ(gFrameworkFade.object, up);

    Finished(down); // not the shown fade
    EXPECT_EQ(gFrameworkFade.countdown, 0.0f);
    EXPECT_EQ(OnGUIEventFrameworkFade(nullptr, kGUIEventFinished, nullptr), 1);

    Finished(up);
    // -1 records that black has started, which is why the next finish removes the clip instead of
    // starting black again.
    EXPECT_EQ(gFrameworkFade.countdown, -1.0f);
    EXPECT_EQ(gFrameworkFade.object, up) << "black runs the shown clip back";
    EXPECT_FLOAT_EQ(up->fps, 30.0f);

    Finished(up);
    EXPECT_EQ(gFrameworkFade.object, nullptr);
    EXPECT_EQ(up->parent, page);
    EXPECT_EQ(fadePage.children.First(), nullptr);
}

TEST_F(FrameworkFadeTest, AHeldFadeStaysAfterTheBlackHasFinished)
{
    FrameworkFade_Show(&gFrameworkFade, kFadeGradientUp, 0.0f, true);
    // Puts the state where black has already been started; with hold set, the finish leaves the
    // clip on the fade page.
    gFrameworkFade.countdown = -1.0f;
    Finished(up);
    EXPECT_EQ(gFrameworkFade.object, up);
    EXPECT_EQ(up->parent, &fadePage);
}

TEST_F(FrameworkFadeTest, ACountdownArmsOnFinishAndTimeRunsItDown)
{
    FrameworkFade_Show(&gFrameworkFade, kFadeGradientDown, 0.0f, true);
    gFrameworkFade.countdown = 0.5f;
    gFrameworkFade.duration = 1.0f;
    // Had this 0.4 counted, 0.1 would remain and the first armed step of 0.3 would already show
    // black. Once armed, the two 0.3 steps take 0.5 to 0.2 and then past zero.
    Time(0.4f);
    EXPECT_FLOAT_EQ(gFrameworkFade.countdown, 0.5f) << "not armed yet";
    Finished(down);
    EXPECT_EQ(gFrameworkFade.armed, 1);
    Time(0.3f);
    EXPECT_EQ(gFrameworkFade.armed, 1);
    EXPECT_EQ(gFrameworkFade.hold, 1);
    Time(0.3f);
    EXPECT_EQ(gFrameworkFade.armed, 0) << "black shown";
    EXPECT_EQ(gFrameworkFade.hold, 0);
    EXPECT_FLOAT_EQ(down->stopFrame, 0.0f);
    EXPECT_EQ(OnGUIEventFrameworkFade(nullptr, kGUIEventTime, nullptr), 1);
}

TEST_F(FrameworkFadeTest, NoClipOrNoFadePageShowsNothing)
{
    GUIClip* black = Clip("FadeToBlack");
    FrameworkFade_Show(&gFrameworkFade, 7, 1.0f, true);
    EXPECT_EQ(gFrameworkFade.object, nullptr);
    FrameworkFade_Show(&gFrameworkFade, kFadeToBlack, 1.0f, true); // black with nothing shown looks it up
    EXPECT_EQ(gFrameworkFade.object, black);
    FrameworkFade_TakeOff(&gFrameworkFade);

    PlayEngine::roots[PlayEngine::kFadeRoot] = nullptr;
    FrameworkFade_Show(&gFrameworkFade, kFadeGradientUp, 1.0f, true);
    EXPECT_EQ(gFrameworkFade.object, nullptr);
    EXPECT_EQ(up->parent, page);
    FrameworkFade_Show(nullptr, kFadeGradientUp, 1.0f, true);
}

TEST(PageResumeOnAcceptTest, AcceptResumesThePageThatHoldsTheObject)
{
    GUIPage page;
    GUIClip* clip = GUITest_Add(&page, new GUIClip, "Inner");
    GUIClip* button = GUITest_Add(clip, new GUIClip, "Button");
    page.playState = kGUIPaused;
    EventInputData input(0);
    EXPECT_EQ(PageResumeOnAccept(button, kGUIEventInputFirst + 1, &input), 1);
    EXPECT_EQ(page.playState, kGUIPaused);
    // The clip was never given a state, so paused is how it starts.
    EXPECT_EQ(clip->playState, kGUIPaused);
    EXPECT_EQ(PageResumeOnAccept(button, kGUIEventInputFirst + 6, &input), 1);
    EXPECT_EQ(page.playState, kGUIPlaying);
    EXPECT_EQ(clip->playState, kGUIPaused) << "only the page";
    EXPECT_EQ(PageResumeOnAccept(nullptr, kGUIEventInputFirst + 6, &input), 1);
    // The page is on the stack, so the play engine must drop it before it goes out of scope.
    PlayEngine::Forget(&page);
}

} // namespace
