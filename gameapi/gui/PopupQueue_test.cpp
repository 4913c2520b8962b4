/*
 * Runs the popup queue against a small hand-built tree: a clip with its text object in a library
 * group, and an empty system page. The tests drive PopupQueue_ShowNext and OnGUIEventSystemPage
 * directly and check the shown record, the queue and the clip's parent. The framework thing and
 * the PlayEngine roots are global, so the fixture sets them before each test and clears them
 * afterwards. Showing a popup moves the clip out of the library, so both tests put it back before
 * they end.
 */
#include "gameapi/framework/FrameworkImpose.h"

#include "gameapi/gui/GUIClip.h"
#include "gameapi/gui/GUIEventData.h"
#include "gameapi/gui/GUITimelineEvents.h"
#include "gameapi/gui/GUIString.h"
#include "gameapi/gui/GUIText.h"
#include "gameapi/gui/GUITestTree_test.h"
#include "gameapi/gui/PlayEngine.h"

#include <gtest/gtest.h>

namespace {

// The framework thing's popups over a system page, as the GUI start-up finds them.
struct PopupQueueTest : testing::Test {
    PopupQueueTest()
    {
        PlayEngine::Reset();
        PlayEngine::roots[PlayEngine::kSystemRoot] = &system;
        clip = GUITest_Add(&library, new GUIClip, "PopupMessage");
        text = GUITest_Add(clip, new GUIText, "PopupText");
        gFrameworkThing.popupMessage = clip;
        // With no subtitle clip, a popup queued with alternate 1 has nothing to show on.
        gFrameworkThing.subtitleMessage = nullptr;
    }
    ~PopupQueueTest() override
    {
        // Tests may end with records still queued. Each is unlinked before it is deleted, so the
        // list never points at freed memory.
        while (PopupRecord* r = gFrameworkThing.popups.First()) {
            gFrameworkThing.popups.Unlink(r);
            delete r;
        }
        // Both tests end with a popup still shown; that record has left the queue, so the loop
        // above does not reach it.
        delete gFrameworkThing.shownPopup;
        gFrameworkThing.shownPopup = nullptr;
        gFrameworkThing.popupMessage = nullptr;
        PlayEngine::Reset();
    }
    GUIPage system;
    GUIGroup library;
    GUIClip* clip = nullptr;
    GUIText* text = nullptr;
};

TEST_F(PopupQueueTest, OnePopupAtATimeOnItsClipAndOnesWithoutAClipAreDropped)
{
    PopupQueue_ShowNext(&gFrameworkThing); // nothing queued
    EXPECT_EQ(gFrameworkThing.shownPopup, nullptr);
    PopupQueue_Add(&gFrameworkThing, "no clip", 1); // the alternate clip is missing
    PopupQueue_Add(&gFrameworkThing, "first", 0);
    PopupQueue_Add(&gFrameworkThing, "second", 0);
    PopupQueue_ShowNext(&gFrameworkThing);
    // Three records were queued; this call used up the one without a clip and showed nothing,
    // which leaves two.
    EXPECT_EQ(gFrameworkThing.shownPopup, nullptr);
    EXPECT_EQ(gFrameworkThing.popups.count, 2u);

    PopupQueue_ShowNext(&gFrameworkThing);
    ASSERT_NE(gFrameworkThing.shownPopup, nullptr);
    EXPECT_STREQ(GUIString_Text(text->text), "first");
    EXPECT_EQ(clip->parent, &system);
    EXPECT_EQ(clip->playState, kGUIPlaying);
    EXPECT_TRUE(clip->Forward());
    PopupQueue_ShowNext(&gFrameworkThing); // one is shown: the next waits
    EXPECT_STREQ(GUIString_Text(text->text), "first");
    EXPECT_EQ(gFrameworkThing.popups.count, 1u);
    GUIDrawObject_Detach(clip);
    library.children.Adopt(clip);
}

TEST_F(PopupQueueTest, TheFinishedLabelTakesTheClipOffTheSystemPageAndFreesThePopup)
{
    GUITimelineLabelEvent finished, other;
    // The different case still matches, because the handler compares label names without regard to
    // case.
    GUITest_SetName(&finished, "popupFINISHED");
    GUITest_SetName(&other, "PopupHalfway");
    TimelineEventData atFinish(&finished, clip), atOther(&other, clip);
    // Nothing shown: every event is answered with 1 and nothing changes.
    EXPECT_EQ(OnGUIEventSystemPage(clip, kGUIEventTimelineLabel, &atFinish), 1);

    PopupQueue_Add(&gFrameworkThing, "first", 0);
    PopupQueue_Add(&gFrameworkThing, "second", 0);
    PopupQueue_ShowNext(&gFrameworkThing);
    PopupRecord* shown = gFrameworkThing.shownPopup;
    ASSERT_NE(shown, nullptr);
    // With a matching label but another event code, the handler must leave the shown popup alone.
    for (uint32_t code : {uint32_t(kGUIEventPlay), uint32_t(kGUIEventTimelineLabel) + 1})
        EXPECT_EQ(OnGUIEventSystemPage(clip, code, &atFinish), 1);
    EXPECT_EQ(OnGUIEventSystemPage(clip, kGUIEventTimelineLabel, &atOther), 1);
    EXPECT_EQ(OnGUIEventSystemPage(clip, kGUIEventTimelineLabel, nullptr), 1);
    EXPECT_EQ(gFrameworkThing.shownPopup, shown);
    EXPECT_EQ(clip->parent, &system);

    EXPECT_EQ(OnGUIEventSystemPage(clip, kGUIEventTimelineLabel, &atFinish), 1);
    EXPECT_EQ(gFrameworkThing.shownPopup, nullptr);
    EXPECT_EQ(clip->parent, nullptr);
    // Detaching has to clear the page's child list as well as the clip's parent.
    EXPECT_EQ(system.children.First(), nullptr);
    PopupQueue_ShowNext(&gFrameworkThing); // the next one can show now
    ASSERT_NE(gFrameworkThing.shownPopup, nullptr);
    EXPECT_STREQ(GUIString_Text(text->text), "second");
    GUIDrawObject_Detach(clip);
    library.children.Adopt(clip);
}

} // namespace
