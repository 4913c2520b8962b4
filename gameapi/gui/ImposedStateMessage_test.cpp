/*
 * Tests message boxes from queueing to the close event on a small "BigMessage" page built by hand,
 * then the lost controller check and the text formatter. The fixture puts the page in a collection
 * where the lookup finds it, and a listener records the framework events sent. Tests call Render
 * and Update themselves and pass GUI events straight to BigMessage_OnGUIEvent, so nothing depends
 * on real animation time. FullOn has to come before a Press can count. The pad tables, the play
 * engine and the parts cache are global, so they are put back or reset around each test.
 */
#include "gameapi/gui/ImposedStateMessage.h"

#include "gameapi/framework/FrameworkRecorder_test.h"
#include "gameapi/framework/FrameworkSystemMenus.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/gui/GUIClip.h"
#include "gameapi/gui/GUIStringTable.h"
#include "gameapi/gui/GUIText.h"
#include "gameapi/gui/GUITimelineEvents.h"
#include "gameapi/gui/PlayEngine.h"
#include "ry2api/rycore/rypad.h"

#include "gameapi/gui/GUITestTree_test.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {


// Records the events the framework's listeners receive.
class Heard : public IFrameworkEventListener {
public:
    Heard() : IFrameworkEventListener(0xFFFFFFFFu, 0) {}
    int32_t HandleEvent(uint32_t type, FrameworkEventData*) override
    {
        // System UI events are left out so that tests can compare the whole list with just the
        // events they expect.
        if (type != kEventSystemUI)
            types.push_back(type);
        return 1;
    }
    std::vector<uint32_t> types;
};

// A "BigMessage" page with its texts, time events and closing animation.
class BigMessageTest : public FrameworkTest {
protected:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        PlayEngine::Reset();
        // The cache would otherwise still point into the page of an earlier test.
        BigMessage_Forget();
        // Tests write to the global pad tables, so TearDown copies these back.
        savedPorts = std::vector<RyPadPort>(RyPadPorts, RyPadPorts + RY_PAD_PORT_COUNT);
        savedRecords = std::vector<RyPadRecord>(RyPadRecords, RyPadRecords + RY_PAD_RECORDS);
        page = new GUIPage;
        GUITest_SetName(page, "BigMessage");
        collection.pages.Adopt(page);
        // The play engine gets the address of a fixture member, which is why TearDown must empty
        // this list before the fixture goes.
        PlayEngine::collections.push_back(&collection);
        messageText = GUITest_Add(page, new GUIText, "MessageText");
        pressButton = GUITest_Add(page, new GUIText, "PressButtonText");
        cancelText = GUITest_Add(page, new GUIText, "CancelText");
        frame = GUITest_Add(page, new GUIClip, "frame_expand");
        GUITest_Add(page, new GUIClip, "logo_background1");
        closing = GUITest_Add(page, new GUIClip, "bigmessagetext");
        // Adopt appends, so the order of these names makes the first event inputA and the second
        // inputB.
        for (const char* name : {"BigMessageInputA", "BigMessageInputB"}) {
            auto* event = new GUITimelineLabelEvent;
            GUITest_SetName(event, name);
            page->timeEvents.Adopt(event);
        }
        inputA = static_cast<GUISerialiseEvent*>(page->timeEvents.First());
        inputB = static_cast<GUISerialiseEvent*>(ISerialiseList::Next(inputA));
        // This event is put in no list, so TearDown deletes it by hand.
        fullOn = new GUITimelineLabelEvent;
        GUITest_SetName(fullOn, "BigMessageFullOn");
        CMListBase::PushBack(&framework->listeners, &heard);
        framework->screenGrab.state = FrameworkScreenGrabThing::kGrabbed;
    }
    void TearDown() override
    {
        FrameworkImpose& impose = framework->impose;
        // The states go first, while the page they hold still exists. Remove takes the state out
        // of the list, so First gives the next one until none is left.
        while (ImposedState* s = impose.states.First())
            impose.Remove(s, 1);
        delete fullOn;
        PlayEngine::Reset();
        PlayEngine::collections.clear();
        BigMessage_Forget();
        std::copy(savedPorts.begin(), savedPorts.end(), RyPadPorts);
        std::copy(savedRecords.begin(), savedRecords.end(), RyPadRecords);
        FrameworkTest::TearDown();
    }
    void Render() { framework->impose.Render(nullptr, nullptr, 0); }
    void Update() { framework->impose.Update(nullptr, nullptr, 0); }
    // The page has fully appeared.
    void FullOn()
    {
        // The handler reads the event's name from this record, and "BigMessageFullOn" is what sets
        // ready.
        TimelineEventData label(fullOn, page);
        BigMessage_OnGUIEvent(page, kGUIEventTimelineLabel, &label);
    }
    void Press(uint32_t code, int32_t pad)
    {
        // The number is the one carried by the event; the handler turns it into a slot before
        // comparing it with the message's pad.
        EventInputData input(pad);
        BigMessage_OnGUIEvent(page, code, &input);
    }

    // These must match the codes of "inputa" and "inputb" in the handler's switch.
    static constexpr uint32_t kInputA = kGUIEventInputFirst + 6, kInputB = kGUIEventInputFirst + 7;
    PageCollection collection;
    GUIPage* page = nullptr;
    GUIText *messageText = nullptr, *pressButton = nullptr, *cancelText = nullptr;
    GUIClip *frame = nullptr, *closing = nullptr;
    GUISerialiseEvent *inputA = nullptr, *inputB = nullptr;
    GUITimelineLabelEvent* fullOn = nullptr;
    Heard heard;
    std::vector<RyPadPort> savedPorts;
    std::vector<RyPadRecord> savedRecords;
};

TEST_F(BigMessageTest, AMessageUnderTheBaseStateWaitsAndEqualPrioritiesKeepTheFirst)
{
    ImposedState* base = GameFramework_CreateBaseImposedState();
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->priority, 1000);
    EXPECT_EQ(base->pauseFlag, 1);
    EXPECT_EQ(base->kind, 0u);
    FrameworkImpose& impose = framework->impose;
    // The base state has priority 1000 and both messages have 0, so the base becomes current and
    // the messages wait without touching the modal root.
    impose.Impose(base);
    ImposedStateMessage* first = ImposedStateMessage_Show(&impose, "FIRST", 0, 1, 0);
    ImposedStateMessage* second = ImposedStateMessage_Show(&impose, "SECOND", 0, 1, 0);
    EXPECT_EQ(first->page, page);
    EXPECT_EQ(first->kind, 1u);
    Render();
    Update();
    EXPECT_EQ(impose.current, base);
    EXPECT_EQ(PlayEngine::roots[PlayEngine::kModalRoot], nullptr);

    impose.Remove(base, 1);
    EXPECT_EQ(impose.current, nullptr);
    Render(); // the next render makes the first of the two current
    EXPECT_EQ(impose.current, first);
    EXPECT_EQ(PlayEngine::roots[PlayEngine::kModalRoot], page);
    EXPECT_EQ(PlayEngine::CurrentFocus(), page);
    // The second message was built later on the same page, yet the first text shows, because texts
    // are set when a message becomes current and not when it is built.
    EXPECT_STREQ(GUIString_Text(messageText->text), "FIRST");
    EXPECT_EQ(impose.states.count, 2u);
    (void)second;
}

TEST_F(BigMessageTest, AcceptOnlyHidesCancelAndIgnoresBackEarlyAnswersAndOtherPads)
{
    // Port 1 is given pad record 3, so a press from 1 matches the message made for pad 3.
    RyPadPorts[1] = {3, 1, 0};
    RyPadRecords[3].connected = 1;
    FrameworkImpose& impose = framework->impose;
    ImposedStateMessage* m = ImposedStateMessage_ShowForPad(&impose, "QUESTION", 0, 1, 3);
    m->closeEvent = kEventSaveErrorAcknowledged;
    // Nothing else is imposed, so the message is current without a render.
    ASSERT_EQ(impose.current, m);
    EXPECT_EQ(cancelText->VisibilityOverride(), 0);
    EXPECT_EQ(pressButton->VisibilityOverride(), 1);
    EXPECT_STREQ(GUIString_Text(pressButton->text), "Accept [[CROSS]]");
    // The hidden cancel text gets its label all the same; only its visibility differs.
    EXPECT_STREQ(GUIString_Text(cancelText->text), "Back [[CIRCLE]]");
    EXPECT_NE(inputB->eventFlags & GUIEventFlags::kSuppress, 0u);
    EXPECT_EQ(inputA->eventFlags & GUIEventFlags::kSuppress, 0u);

    // This press is dropped, so the answer has to be given again after FullOn.
    Press(kInputA, 1); // before the page has fully appeared
    EXPECT_EQ(m->answer, 0);
    FullOn();
    Press(kInputB, 1); // back does nothing
    Press(kInputA, 0); // another pad (port 0 has none)
    EXPECT_EQ(m->answer, 0);
    EXPECT_TRUE(heard.types.empty());
    Press(kInputA, 1);
    EXPECT_EQ(m->answer, 1);
    EXPECT_EQ(heard.types, std::vector<uint32_t>{kEventSaveErrorAcknowledged});
    EXPECT_EQ(closing->playState, kGUIPlaying);
    EXPECT_FALSE(closing->Forward()); // the closing animation plays backwards

    Render();
    EXPECT_EQ(impose.current, m); // the page is still playing out
    // Nothing advances the animation here, so the page is marked finished by hand. The next frame
    // message then returns 0 and the state is removed.
    page->playState = kGUIFinished;
    Render();
    EXPECT_EQ(impose.states.count, 0u);
    EXPECT_EQ(gImposedLastAnswer, 1);
    EXPECT_EQ(PlayEngine::roots[PlayEngine::kModalRoot], nullptr);
}

TEST_F(BigMessageTest, AKeyNewlyPressedAnswersAMessageThatTakesAnyInput)
{
    ImposedStateMessage* m = ImposedStateMessage_ShowForPad(&framework->impose, "PRESS ANY KEY", 0, 1, -1);
    ASSERT_NE(m, nullptr);
    m->anyInput = 1;
    FullOn();
    RyPadInputContext keyboard{};
    // The global pointer is set to a local object, so it must be put back before the test ends.
    RyPadInputContext* const saved = RyPadContext;
    RyPadContext = &keyboard;
    // A time event is not an input code, so only the polled flag can answer here.
    Press(kGUIEventTime, 0); // no key
    EXPECT_EQ(m->answer, 0);
    keyboard.pressedKey = 0x1C;
    Press(kGUIEventTime, 0);
    RyPadContext = saved;
    EXPECT_EQ(m->answer, 1);
}

TEST_F(BigMessageTest, WithoutTheBigMessagePageAMessageGoesAtOnce)
{
    // The collection no longer owns the page while it is unlinked, and clearing the cache makes
    // the next message search and find nothing.
    collection.pages.Unlink(page);
    PlayEngine::collections.clear();
    BigMessage_Forget();
    ImposedStateMessage* m = ImposedStateMessage_Show(&framework->impose, "LOST", 0, 1, 0);
    EXPECT_EQ(m->page, nullptr);
    m->completionEvent = kEventControlsMenu;
    // Without a page the message handler returns 0, so one update is enough to drop the state.
    Update();
    EXPECT_EQ(framework->impose.states.count, 0u);
    EXPECT_TRUE(heard.types.empty()); // not accepted: no completion event
    // Ownership goes back to the collection. The checks above are EXPECT and not ASSERT, so a
    // failed one still reaches this line.
    collection.pages.Adopt(page);
}

TEST_F(BigMessageTest, TheControllerMessageNeedsEveryPortInUseLostAfterAUsablePad)
{
    // Only ports 0 and 1 have their second field set; port 2 names a pad but must not count as in
    // use.
    RyPadPorts[0] = {0, 1, 0};
    RyPadPorts[1] = {1, 1, 0};
    RyPadPorts[2] = {2, 0, 0};
    RyPadPorts[3] = {-1, 0, 0};
    RyPadRecords[0].connected = 1;
    RyPadRecords[1].connected = 1;
    FrameworkImposePadChecker& checker = framework->impose.padChecker;
    FrameworkImpose& impose = framework->impose;

    // Lost pads without a usable pad reported since the release: nothing.
    RyPadRecords[0].connected = 0;
    RyPadRecords[1].connected = 0;
    Update();
    EXPECT_EQ(impose.states.count, 0u);

    // A pad given to port 0 counts only while it is connected.
    FrameworkPadEventData event;
    event.port = 0;
    // Pad record 0 is disconnected at this point, so the event leaves the flag clear. The same
    // event further down, with the record connected, sets it.
    checker.HandleEvent(kEventPortLostPad, &event);
    EXPECT_EQ(checker.checkFlags & FrameworkImposePadChecker::kLost, 0u);
    event.port = 1;
    checker.HandleEvent(kEventPadDisconnected, &event); // port 1 has a pad assigned
    EXPECT_NE(checker.checkFlags & FrameworkImposePadChecker::kLost, 0u);
    // The flag is cleared again so that the next event has to set it by itself.
    checker.HandleEvent(kEventLostControllerCleared, &event);
    EXPECT_EQ(checker.checkFlags & FrameworkImposePadChecker::kLost, 0u);
    RyPadRecords[0].connected = 1;
    event.port = 0;
    checker.HandleEvent(kEventPortLostPad, &event);
    ASSERT_NE(checker.checkFlags & FrameworkImposePadChecker::kLost, 0u);

    // Pad 1 is lost and the flag is set, but one port in use that still has its pad is enough to
    // hold the message back.
    Update(); // port 0 still has its pad
    EXPECT_EQ(impose.states.count, 0u);
    RyPadRecords[0].connected = 0;
    Update();
    ASSERT_EQ(impose.states.count, 1u);
    auto* m = dynamic_cast<ImposedStateMessage*>(impose.states.First());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->priority, 5);
    EXPECT_EQ(m->anyInput, 1);
    EXPECT_EQ(m->accept, 0);
    EXPECT_EQ(m->cancel, 0);
    EXPECT_EQ(m->pad, -1);
    EXPECT_EQ(m->closeEvent, kEventControllerMessageClosed);
    EXPECT_EQ(checker.lostPort, 1); // the last port in use without its pad
    // Ports count from 0 and the text from 1, so lost port 1 reads as controller 2 in both places.
    EXPECT_STREQ(m->text, "Please reconnect controller 2 (controller 2 was removed)");
    EXPECT_NE(checker.checkFlags & FrameworkImposePadChecker::kShowing, 0u);
    Update();
    EXPECT_EQ(impose.states.count, 1u); // shown once

    // Any input answers it once the page is up (a pad merely held is not an
    // answer); the close event reopens the check.
    FullOn();
    const uint8_t savedAnyInput = RyPadAnyInput;
    RyPadAnyInput = 1;
    Press(kGUIEventTime, 0);
    RyPadAnyInput = savedAnyInput;
    EXPECT_EQ(m->answer, 0);
    // The message has accept 0, so this answer comes from anyInput alone, through the first code
    // of the input range.
    Press(kGUIEventInputFirst, 0);
    EXPECT_EQ(m->answer, 1);
    EXPECT_EQ(heard.types, std::vector<uint32_t>{kEventControllerMessageClosed});
    // Clearing kShowing lets a later loss bring up a message again.
    checker.HandleEvent(kEventControllerMessageClosed, &event);
    EXPECT_EQ(checker.checkFlags & FrameworkImposePadChecker::kShowing, 0u);
}

TEST(GUITextFormat, BankTextsAreFormattedOnlyWithTheConversionsGiven)
{
    struct Case {
        const char* format;
        const char* conversions;
        const char* expected;
    };
    // The format's conversions must match the given list in number and kind, or the text is copied
    // unchanged: "Slot %d" has one where two are given. "%%" is not counted, and the width in
    // "%2d" is allowed, giving a space before the 7.
    const Case cases[] = {
        {"Slot %d of %d", "dd", "Slot 7 of 7"},
        {"%d%% done %2d", "dd", "7% done  7"},
        {"Slot %d", "dd", "Slot %d"},
        {"Slot %s %d", "dd", "Slot %s %d"},
        {"Slot %*d", "dd", "Slot %*d"},
        {"Slot %ld %d", "dd", "Slot %ld %d"},
        {"No numbers", "dd", "No numbers"},
        {"Trailing %", "dd", "Trailing %"},
    };
    for (const Case& c : cases) {
        char out[64];
        GUIText_FormatWith(out, sizeof out, c.format, c.conversions, 7, 7);
        EXPECT_STREQ(out, c.expected) << c.format;
    }
    // Six bytes hold the five digits and the terminator, so the rest of the text is cut off.
    char small[6];
    GUIText_FormatWith(small, sizeof small, "%d and more", "d", 12345);
    EXPECT_STREQ(small, "12345");
}

} // namespace
