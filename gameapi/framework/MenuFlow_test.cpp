/*
 * Drives the menu flow of the test framework through page changes, with and without the fade, and
 * watches which events it announces. MenuFlowTest puts one stub handler in three page slots and
 * applies requests by hand. FlowPagesTest builds named pages in a collection, lets the flow set up
 * its own page table and runs whole updates. Both link a watcher into the framework's listener
 * list and take it out again before the framework is torn down.
 */
#include "gameapi/framework/FrameworkAPIMenu.h"
#include "gameapi/framework/FrameworkRecorder_test.h"
#include "gameapi/framework/FrameworkWorldDraw.h"
#include "gameapi/gui/GUIClip.h"
#include "gameapi/gui/GUITimelineEvents.h"
#include "gameapi/gui/PlayEngine.h"

#include "gameapi/gui/GUITestTree_test.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Records the flow's announcements to the framework.
struct FlowWatcher : IFrameworkEventListener {
    FlowWatcher() : IFrameworkEventListener(0xFFFFFFFFu, 0) {}
    int32_t HandleEvent(uint32_t type, FrameworkEventData* event) override
    {
        types.push_back(type);
        // The cast holds only for this event type, so the value is read after the type check.
        if (type == kEventMenuStateEntered)
            entered.push_back(int32_t(static_cast<FrameworkEventAPIMenuData*>(event)->value));
        return 1;
    }
    std::vector<uint32_t> types;
    std::vector<int32_t> entered;
    bool Saw(uint32_t type) const
    {
        for (uint32_t t : types)
            if (t == type)
                return true;
        return false;
    }
};

struct FadedHandler : GUIPageHandler {
    FadedHandler() : GUIPageHandler("Faded") {}
    // Gives the same answer for any argument, so the outcome depends on the flow's own fade
    // settings and not on the page.
    int32_t GetTransition(int32_t) override { return 0; }
};

class MenuFlowTest : public FrameworkTest {
protected:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        PlayEngine::Reset();
        // The list links the fixture's own member, so TearDown must unlink it before the fixture
        // is destroyed.
        CMListBase::PushBack(&framework->listeners, &watcher);
        flow().pages[0] = &faded;
        flow().pages[5] = &faded;
        flow().pages[23] = &faded;
    }
    void TearDown() override
    {
        FrameworkListenerList_Remove(&framework->listeners, &watcher);
        // The flow belongs to the framework while the fade page is a member of the fixture, so the
        // pointer must not outlast the test.
        flow().fadeClip = nullptr;
        PlayEngine::Reset();
        FrameworkTest::TearDown();
    }
    FrameworkAPIMenu::APIMenuFlow& flow() { return framework->apiMenuFlow; }
    FlowWatcher watcher;
    FadedHandler faded;
    GUIPage fade;
};

// With menuFade at 0 a fade page alone changes nothing: applying a request makes the page current,
// announces it and uses up the request in one step, leaving nothing pending.
TEST_F(MenuFlowTest, WithTheFadeSwitchOffEveryChangeIsDirect)
{
    ASSERT_EQ(framework->menuFade, 0);
    flow().fadeClip = &fade;
    flow().SetSelection(5);
    flow().ApplySelection();
    EXPECT_EQ(flow().currentPage, 5);
    EXPECT_EQ(flow().requestedPage, -1);
    EXPECT_EQ(watcher.entered, std::vector<int32_t>{5});
    flow().SetSelection(0);
    flow().ApplySelection();
    EXPECT_EQ(flow().currentPage, 0);
    EXPECT_TRUE(watcher.Saw(kEventSaveErrorAcknowledged)); // entering 0 directly
    EXPECT_EQ(flow().pendingPage, -1);
}

TEST_F(MenuFlowTest, AFadedChangeIsCurrentAtOnceAndTheFadeEventRequestsItAgain)
{
    framework->menuFade = 1;
    flow().fadeClip = &fade; // standing at frame 0
    flow().SetSelection(23);
    flow().ApplySelection();
    EXPECT_EQ(flow().currentPage, 23);
    EXPECT_EQ(flow().requestedPage, -1);
    EXPECT_EQ(flow().pendingPage, 23);
    EXPECT_TRUE(watcher.entered.empty());
    FrameworkEventAPIMenuFadeData fadeDone;
    // The event is delivered by hand, as no timeline runs here. It moves page 23 from pendingPage
    // back to requestedPage, ready for a second application.
    flow().HandleEvent(kEventMenuFade, &fadeDone);
    EXPECT_EQ(flow().requestedPage, 23);
    EXPECT_EQ(flow().pendingPage, -1);

    // The renewed request for 23 is dropped first; SetSelection would otherwise ignore page 0
    // while another page waits.
    flow().requestedPage = -1;
    flow().SetSelection(0);
    flow().ApplySelection();
    EXPECT_FALSE(watcher.Saw(kEventSaveErrorAcknowledged)); // entering 0 through the fade
    EXPECT_EQ(flow().pendingPage, 0);

    // Without a fade page, or on the front end, the change is direct.
    flow().pendingPage = -1;
    flow().fadeClip = nullptr;
    flow().SetSelection(5);
    flow().ApplySelection();
    EXPECT_EQ(watcher.entered, std::vector<int32_t>{5});
}


// The caller owns the new page until a collection adopts it. The layer is the display slot the
// tests later look for it in.
GUIPage* NewPage(const char* name, int32_t layer)
{
    auto* page = new GUIPage;
    GUITest_SetName(page, name);
    page->layer = layer;
    return page;
}


// The flow over real pages: the fade in slot 1, the composite in slot 0, the
// message and save-slot pages with their clips, and pages in slots 2-4.
class FlowPagesTest : public FrameworkTest {
protected:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        PlayEngine::Reset();
        CMListBase::PushBack(&framework->listeners, &watcher);
        fade = NewPage("APIMenuFadePage", 1);
        // FadeAtFrame divides by this rate, so it must not be zero.
        fade->fps = 30.0f;
        composite = NewPage("APIMenuComposite", 0);
        GUITest_Add(composite, new GUIClip, "PageClip");
        message = NewPage("APIMenuPage", 0);
        GUITest_Add(message, new GUIClip, "APIMenuPageClip");
        slots = NewPage("SaveSlotsPage", 0);
        GUITest_Add(slots, new GUIClip, "SaveSlotsPageClip");
        for (GUIPage* page : {fade, composite, message, slots})
            collection.pages.Adopt(page);
        // Slot numbers index others directly, so its entries 0 and 1 stay null.
        for (int32_t slot : {2, 3, 4}) {
            others[slot] = NewPage("Other", slot);
            collection.pages.Adopt(others[slot]);
        }
        PlayEngine::collections.push_back(&collection);
        flow().fadePage.page = fade;
        flow().compositePage.page = composite;
        flow().menuPage.page = message;
        // Comes last, once the named pages are in the collection and the three handlers point at
        // theirs; the page table and the clips' new parents are its result.
        flow().BuildPages();
    }
    void TearDown() override
    {
        FrameworkListenerList_Remove(&framework->listeners, &watcher);
        FrameworkListenerList_Remove(&framework->listeners, static_cast<IFrameworkEventListener*>(&flow()));
        PlayEngine::Reset();
        // The engine's list holds the address of the fixture's collection, which is destroyed with
        // the fixture.
        PlayEngine::collections.clear();
        FrameworkTest::TearDown();
    }
    FrameworkAPIMenu::APIMenuFlow& flow() { return framework->apiMenuFlow; }
    // One update of the flow, which also applies a waiting request; the tests here never call
    // ApplySelection themselves.
    void Frame() { flow().Update(nullptr, nullptr, 0); }
    void ShowOthers()
    {
        for (int32_t slot : {2, 3, 4})
            PlayEngine::SetDisplay(others[slot], false, 2, false);
    }
    // The fade page reaches a label.
    void Label(const char* name)
    {
        // Hands the label event straight to the fade page's handler, so a test can reach a label
        // without playing the timeline up to it.
        GUITimelineLabelEvent label;
        GUITest_SetName(&label, name);
        TimelineEventData record(&label, fade);
        flow().fadePage.Handle(fade, kGUIEventTimelineLabel, &record);
    }
    // Page time is in seconds: at 30 frames per second, frame 15 is 0.5.
    void FadeAtFrame(float frame) { fade->time = frame / fade->fps; }

    FlowWatcher watcher;
    PageCollection collection;
    GUIPage *fade = nullptr, *composite = nullptr, *message = nullptr, *slots = nullptr;
    GUIPage* others[5] = {};
};

TEST_F(FlowPagesTest, TheStateTableGivesTheCompositeToEveryMessageState)
{
    FrameworkAPIMenu::APIMenuFlow& f = flow();
    EXPECT_EQ(f.pages[0], nullptr);
    EXPECT_EQ(f.pages[1], nullptr);
    EXPECT_EQ(f.pages[2], &f.splashPage);
    EXPECT_EQ(f.pages[5], &f.mainMenuScreen);
    EXPECT_EQ(f.pages[12], &f.leaderboardPage);
    // A sample of the states that share the composite handler; 31 below is checked as a state
    // without a handler.
    for (int32_t state : {3, 7, 13, 14, 23, 30})
        EXPECT_EQ(f.pages[state], &f.compositePage) << state;
    EXPECT_EQ(f.pages[31], nullptr);
    EXPECT_EQ(f.fadeClip, fade);
    // Both clips now sit under the composite's "PageClip".
    GUIDrawObject* pageClip = f.compositePage.pageClip;
    ASSERT_NE(pageClip, nullptr);
    EXPECT_EQ(f.compositePage.messageClip->parent, pageClip);
    EXPECT_EQ(f.compositePage.slotClip->parent, pageClip);
    EXPECT_EQ(f.compositePage.skinnedClip, nullptr);
}

// Page 5 is dropped because 23 is still waiting, while page 1 replaces it. Slot 1 of the table has
// no handler, so the pointer beside the request becomes null.
TEST_F(FlowPagesTest, ARequestWaitsAloneExceptForTheFade)
{
    flow().SetSelection(23);
    flow().SetSelection(5);
    EXPECT_EQ(flow().requestedPage, 23);
    flow().SetSelection(1);
    EXPECT_EQ(flow().requestedPage, 1);
    EXPECT_EQ(flow().requestedPagePointer, nullptr);
}

// Follows page 23 through both halves of a faded change. The first update makes it current and
// pending and empties the other slots without announcing it; the label then requests it again, and
// the second update shows the composite and announces the state.
TEST_F(FlowPagesTest, TheSlotListComesThroughTheFadeAndShowsAtFadedIn)
{
    framework->menuFade = 1;
    PlayEngine::SetDisplay(fade, false, 2, false);
    ShowOthers();
    PlayEngine::SetDisplay(message, false, 2, false);
    FadeAtFrame(0.0f);
    flow().SetSelection(23);
    Frame();
    EXPECT_EQ(flow().currentPage, 23);
    EXPECT_EQ(flow().pendingPage, 23);
    EXPECT_EQ(flow().compositePage.mode, FrameworkAPIMenu::APIMenuCompositePageHandler::kSaveSlots);
    // Slot 1 is left out of the loop because the fade must go on showing while the pages behind it
    // are taken away.
    for (int32_t slot : {0, 2, 3, 4})
        EXPECT_EQ(PlayEngine::roots[slot], nullptr) << slot;
    EXPECT_EQ(PlayEngine::roots[1], fade); // the fade stays
    EXPECT_TRUE(watcher.entered.empty());
    ASSERT_NE(flow().imposedState, nullptr); // the list is a system page over the game
    EXPECT_EQ(flow().imposedState->priority, 0);
    EXPECT_EQ(flow().imposedState->pauseFlag, 0);
    EXPECT_EQ(g_frameworkMenuState, 23); // a system menu is up

    // The fade covers the screen: the list is requested again and shown.
    FadeAtFrame(15.0f);
    Label("FadedIn");
    EXPECT_EQ(flow().requestedPage, 23);
    Frame();
    EXPECT_EQ(PlayEngine::roots[0], composite);
    EXPECT_EQ(watcher.entered, std::vector<int32_t>{23});
    // "FadedOutEnd" finds nothing pending.
    Label("FadedOutEnd");
    EXPECT_EQ(flow().requestedPage, -1);
    int fades = 0;
    for (uint32_t t : watcher.types)
        fades += t == kEventMenuFade;
    // Two labels were reached and two fade events are expected, although the second found no page
    // pending.
    EXPECT_EQ(fades, 2);

    // The main menu is not over the game: the flow's state is let go.
    ImposedState* own = flow().imposedState;
    flow().SetSelection(5);
    FadeAtFrame(30.0f);
    Frame();
    EXPECT_EQ(flow().imposedState, nullptr);
    EXPECT_EQ(own->removal, 1u);
    EXPECT_EQ(g_frameworkMenuState, -1);
}

// Runs the change to state 0 twice. The direct one empties every slot, the fade's included, and
// announces the event; the faded one keeps the fade in slot 1 and leaves 0 pending without the
// announcement.
TEST_F(FlowPagesTest, StateZeroDirectlyClearsEverySlotAndAnnouncesTheMenuClosed)
{
    ShowOthers();
    PlayEngine::SetDisplay(fade, false, 2, false);
    flow().SetSelection(0);
    Frame();
    for (int32_t slot = 0; slot < PlayEngine::kSlots; ++slot)
        EXPECT_EQ(PlayEngine::roots[slot], nullptr) << slot;
    EXPECT_TRUE(watcher.Saw(kEventSaveErrorAcknowledged));

    // Through the fade (standing at its middle) neither.
    watcher.types.clear();
    framework->menuFade = 1;
    // The direct change emptied the slots, so the pages have to be shown again before the second
    // half.
    ShowOthers();
    PlayEngine::SetDisplay(fade, false, 2, false);
    FadeAtFrame(15.0f);
    flow().SetSelection(0);
    Frame();
    EXPECT_EQ(PlayEngine::roots[1], fade);
    EXPECT_FALSE(watcher.Saw(kEventSaveErrorAcknowledged));
    EXPECT_EQ(flow().pendingPage, 0);
}

// The skinned option is on, but this fixture has no skinned clip, so the slot list must fall back
// to the plain one.
TEST_F(FlowPagesTest, TheSlotListModeShowsThePlainClipWithoutASkinnedPage)
{
    FrameworkAPIMenu::APIMenuCompositePageHandler& c = flow().compositePage;
    flow().SetSkinned(1);
    c.mode = FrameworkAPIMenu::APIMenuCompositePageHandler::kSaveSlots;
    EventData record;
    c.Handle(composite, kGUIEventAboutToPlay, &record);
    EXPECT_TRUE(c.slotClip->IsVisible());
    EXPECT_FALSE(c.messageClip->IsVisible());

    // The same event with the other mode swaps the two clips, so visibility is settled anew at
    // each play and nothing is carried over from the previous mode.
    c.mode = FrameworkAPIMenu::APIMenuCompositePageHandler::kMessage;
    c.Handle(composite, kGUIEventAboutToPlay, &record);
    EXPECT_FALSE(c.slotClip->IsVisible());
    EXPECT_TRUE(c.messageClip->IsVisible());
}

TEST_F(FlowPagesTest, TheSplashAcceptIsSentToTheFramework)
{
    // The input that must be ignored is sent first: Saw searches the whole history, so after the
    // accepted one the negative check could no longer hold.
    EventInputData input(0);
    flow().splashPage.Handle(nullptr, kGUIEventInputFirst + 7, &input);
    EXPECT_FALSE(watcher.Saw(kEventSplashAccepted));
    flow().splashPage.Handle(nullptr, kGUIEventInputFirst + 6, &input);
    EXPECT_TRUE(watcher.Saw(kEventSplashAccepted));
}

} // namespace
