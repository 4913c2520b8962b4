/*
 * Exercises event handlers with gtest: subclasses log what reaches them, and the tests send events
 * to targets or call DispatchEvent directly and compare the log. An event first goes to the
 * operation listed for its class and kind, and on to HandleEvent when that leaves it unhandled;
 * menu status requests take a further step through GetCommandStatus. Deletion during dispatch,
 * passing on to the next handler and changes to the type list are covered as well. The last test
 * works on the event type list alone, without targets.
 */
#include "platform/media/ui/CCarbonEventHandler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace ev = host::events;

namespace {

constexpr UInt32 kTestClass = FourCharCodeOf("test");

// Every operation records its name with the event's class and kind.
class RecordingHandler : public CCarbonEventHandler {
public:
    struct Call {
        std::string name;
        UInt32 eventClass;
        UInt32 eventKind;
    };
    std::vector<Call> calls;
    int commandStatus = 0;
    // Unhandled by default, so a dispatch that calls an operation goes on to HandleEvent and
    // leaves two entries in calls.
    OSStatus result = ev::kEventNotHandledErr;
    std::function<void(CCarbonEvent&)> during;

    int GetCommandStatus(const HICommand&) override { return commandStatus; }
    OSStatus HandleEvent(CCarbonEvent& event) override { return Record("Event", event); }
// Expands to one override for each operation in the list. #name turns the operation's name into
// the recorded string, so it can be compared with the name in kEventOperations.
#define RY_RECORD_OPERATION(name, eventClass, eventKind) \
    OSStatus Handle##name(CCarbonEvent& event) override { return Record(#name, event); }
    RY_CARBON_EVENT_OPERATIONS(RY_RECORD_OPERATION)
#undef RY_RECORD_OPERATION

    // Public for the tests.
    using CCarbonEventHandler::DispatchEvent;

private:
    OSStatus Record(const char* name, CCarbonEvent& event)
    {
        calls.push_back({name, event.GetClass(), event.GetKind()});
        // Read before the hook runs, because the hook may delete this object and its members with
        // it.
        const OSStatus answer = result;
        if (during) {
            // The handler may be gone once this returns.
            const std::function<void(CCarbonEvent&)> run = during;
            // Runs the local copy: deleting the handler destroys during, and a function object
            // must not be destroyed while it executes.
            run(event);
        }
        return answer;
    }
};

// Keeps a heap object behind each target it hands out. gtest calls TearDown before the destructor,
// so targets are disposed of while the addresses that identify them are still allocated.
class HandlerTest : public testing::Test {
protected:
    void TearDown() override
    {
        for (const void* o : objects)
            ev::DisposeObjectEventTarget(o);
    }
    EventTargetRef Target()
    {
        objects.push_back(new int(0));
        return ev::HIObjectGetEventTarget(reinterpret_cast<HIObjectRef>(const_cast<void*>(objects.back())));
    }
    ~HandlerTest() override
    {
        for (const void* o : objects)
            delete static_cast<const int*>(o);
    }
    std::vector<const void*> objects;
};

// The slot of a virtual operation from its member pointer (the Itanium C++
// ABI stores one more than the byte offset in the virtual table).
size_t SlotOf(OSStatus (CCarbonEventHandler::*op)(CCarbonEvent&))
{
    struct {
        uintptr_t ptr;
        ptrdiff_t adj;
    } raw;
    static_assert(sizeof(raw) == sizeof(op));
    std::memcpy(&raw, &op, sizeof(raw));
    // An odd first word marks a virtual function; a plain function would leave its address here
    // and the slot computed below would be meaningless.
    EXPECT_EQ(raw.ptr & 1, 1u);
    // With 8-byte pointers, slot 3 lies at byte 24 and is stored as 25, so (25 - 1) / 8 gives 3.
    return (raw.ptr - 1) / sizeof(void*);
}

TEST_F(HandlerTest, EveryOperationStandsInItsSlotAndReceivesItsEventType)
{
    ASSERT_EQ(CCarbonEventHandler::kEventOperationCount, 106u);
    // Two destructors, GetCommandStatus, HandleEvent, then the operations.
    EXPECT_EQ(SlotOf(&CCarbonEventHandler::HandleEvent), 3u);
    // Index 0 must be in slot 4 and index 105 in slot 109, so inserting or reordering a virtual
    // function among them shifts the slots and fails here.
    for (size_t i = 0; i < CCarbonEventHandler::kEventOperationCount; ++i)
        EXPECT_EQ(SlotOf(CCarbonEventHandler::kEventOperations[i].operation), 4 + i)
            << CCarbonEventHandler::kEventOperations[i].name;
    // Spot checks of the places where the order departs from the kinds.
    EXPECT_STREQ(CCarbonEventHandler::kEventOperations[0].name, "MouseUp");
    EXPECT_STREQ(CCarbonEventHandler::kEventOperations[33].name, "WindowDrawContent");
    EXPECT_EQ(CCarbonEventHandler::kEventOperations[33].eventKind, 2u);
    EXPECT_STREQ(CCarbonEventHandler::kEventOperations[105].name, "HIObjectDestruct");

    RecordingHandler handler;
    EventTargetRef target = Target();
    for (size_t i = 0; i < CCarbonEventHandler::kEventOperationCount; ++i) {
        const auto& op = CCarbonEventHandler::kEventOperations[i];
        handler.AddEventType(op.eventClass, op.eventKind);
    }
    ASSERT_EQ(handler.InstallHandler(target), noErr);
    for (size_t i = 0; i < CCarbonEventHandler::kEventOperationCount; ++i) {
        const auto& op = CCarbonEventHandler::kEventOperations[i];
        handler.calls.clear();
        CCarbonEvent event(op.eventClass, op.eventKind);
        if (op.eventClass == FourCharCodeOf("cmds") && op.eventKind == ev::kEventCommandUpdateStatus)
            handler.result = noErr;  // keeps the status path out of this test
        event.SendTo(target);
        // Back to unhandled, or later operations would stop short of HandleEvent and log one call
        // instead of two.
        handler.result = ev::kEventNotHandledErr;
        ASSERT_FALSE(handler.calls.empty()) << op.name;
        // The recorded name comes from the override that ran, the expected one from the table, so
        // a table entry pointing at another operation shows up here.
        EXPECT_EQ(handler.calls[0].name, op.name);
        EXPECT_EQ(handler.calls[0].eventClass, op.eventClass) << op.name;
        EXPECT_EQ(handler.calls[0].eventKind, op.eventKind) << op.name;
        // Not handled, so it went on to HandleEvent.
        if (op.eventKind != ev::kEventCommandUpdateStatus || op.eventClass != FourCharCodeOf("cmds")) {
            ASSERT_EQ(handler.calls.size(), 2u) << op.name;
            EXPECT_EQ(handler.calls[1].name, "Event");
        }
    }
}

TEST_F(HandlerTest, AnUnlistedKindOfAKnownClassGoesStraightToHandleEvent)
{
    RecordingHandler handler;
    // Kind 3 has no entry in the table, so no operation is called and HandleEvent makes the only
    // record. DispatchEvent is called directly, hence no target or installation.
    CCarbonEvent event(FourCharCodeOf("mous"), 3);
    EXPECT_EQ(handler.DispatchEvent(event, nullptr), ev::kEventNotHandledErr);
    ASSERT_EQ(handler.calls.size(), 1u);
    EXPECT_EQ(handler.calls[0].name, "Event");
    EXPECT_EQ(handler.calls[0].eventKind, 3u);
}

// Records the status events the handler sends to the application.
class StatusWatcher : public CCarbonEventHandler {
public:
    std::vector<std::pair<UInt32, bool>> seen;  // command, enabled
    OSStatus HandleEvent(CCarbonEvent& event) override
    {
        seen.push_back({event.GetCommand().commandID, event.GetBoolean(kEventParamCommandEnabled)});
        return noErr;
    }
};

TEST_F(HandlerTest, MenuCommandStatusIsAnsweredThroughGetCommandStatus)
{
    StatusWatcher watcher;
    watcher.AddEventType(kEventClassFrameworkCommand, kEventCommandStatusChanged);
    ASSERT_EQ(watcher.InstallHandler(ev::GetApplicationEventTarget()), noErr);

    host::menus::MenuRef menu = host::menus::CreateMenu(1, "File");
    const UInt16 item = host::menus::AppendMenuItem(menu, "Save");
    // EnableMenuCommand and DisableMenuCommand find the item by this ID, so it must match the
    // commandID put in the event.
    host::menus::SetMenuItemCommandID(menu, item, FourCharCodeOf("save"));

    // Input and expected outcome of one status request. Status 1 enables and 2 disables, provided
    // the command came from a menu; 0 and 7 change nothing and leave the event to HandleEvent. In
    // the first two rows the item starts in the opposite state, so a missing change can't pass
    // unnoticed.
    struct Case {
        const char* name;
        UInt32 attributes;
        int status;
        bool startEnabled;
        OSStatus result;
        bool reachesHandleEvent;
        bool sent;
        bool enabledAfter;
    };
    const Case cases[] = {
        {"enable", kHICommandFromMenu, 1, false, noErr, false, true, true},
        {"disable", kHICommandFromMenu, 2, true, noErr, false, true, false},
        {"leave alone", kHICommandFromMenu, 0, false, ev::kEventNotHandledErr, true, false, false},
        {"unknown status", kHICommandFromMenu, 7, true, ev::kEventNotHandledErr, true, false, true},
        {"not from a menu", 0, 1, false, ev::kEventNotHandledErr, true, false, false},
    };
    for (const Case& c : cases) {
        if (c.startEnabled)
            host::menus::EnableMenuCommand(menu, FourCharCodeOf("save"));
        else
            host::menus::DisableMenuCommand(menu, FourCharCodeOf("save"));
        watcher.seen.clear();
        RecordingHandler handler;
        handler.commandStatus = c.status;
        HICommand command;
        command.attributes = c.attributes;
        command.commandID = FourCharCodeOf("save");
        command.menu.menuRef = menu;
        command.menu.menuItemIndex = item;
        CCarbonEvent event(FourCharCodeOf("cmds"), ev::kEventCommandUpdateStatus);
        event.SetCommand(ev::kEventParamDirectObject, command);

        EXPECT_EQ(handler.DispatchEvent(event, nullptr), c.result) << c.name;
        ASSERT_GE(handler.calls.size(), 1u) << c.name;
        EXPECT_EQ(handler.calls[0].name, "CommandUpdateStatus") << c.name;
        // The operation is recorded first and returns unhandled. An answered status ends there
        // with one entry, while an unanswered one adds Event as the second.
        EXPECT_EQ(handler.calls.size() == 2 && handler.calls[1].name == "Event", c.reachesHandleEvent) << c.name;
        EXPECT_EQ(host::menus::IsMenuItemEnabled(menu, item), c.enabledAfter) << c.name;
        if (c.sent) {
            ASSERT_EQ(watcher.seen.size(), 1u) << c.name;
            EXPECT_EQ(watcher.seen[0].first, FourCharCodeOf("save"));
            EXPECT_EQ(watcher.seen[0].second, c.enabledAfter) << c.name;
        } else {
            EXPECT_TRUE(watcher.seen.empty()) << c.name;
        }
    }
    host::menus::DisposeMenu(menu);
}

TEST_F(HandlerTest, AHandlerDeletedInsideItsOwnOperationIsNotTouchedAgain)
{
    EventTargetRef target = Target();
    // Deleted in the operation itself; then deleted in a nested dispatch
    // that the outer operation started.
    for (bool nested : {false, true}) {
        auto* handler = new RecordingHandler;
        handler->AddEventType(kTestClass, 1);
        handler->AddEventType(kTestClass, 2);
        ASSERT_EQ(handler->InstallHandler(target), noErr);
        bool deleted = false;
        // handler and target are captured by value, while nested and deleted refer to locals that
        // outlive the handler. With nested set, kind 1 sends kind 2 to the same target, and that
        // inner call deletes the handler while the outer dispatch is still on the stack.
        handler->during = [&, handler, target](CCarbonEvent& event) {
            if (event.GetKind() == 1 && nested) {
                CCarbonEvent inner(kTestClass, 2);
                inner.SendTo(target);
            } else if (!deleted) {
                // Set before the delete and kept outside the handler, so a further run of the hook
                // can't delete twice.
                deleted = true;
                delete handler;
            }
        };
        CCarbonEvent event(kTestClass, 1);
        // Unhandled, the outer dispatch would go on to HandleEvent: it must not.
        EXPECT_EQ(event.SendTo(target), ev::kEventNotHandledErr);
        // The result alone proves little, since a target with no handler gives the same error;
        // this shows that the hook ran.
        EXPECT_TRUE(deleted);
    }
    // The handlers are gone from the target too.
    CCarbonEvent again(kTestClass, 1);
    EXPECT_EQ(again.SendTo(target), ev::kEventNotHandledErr);
}

class PassingOn : public CCarbonEventHandler {
public:
    std::vector<std::string>* log;
    std::string name;
    bool callNext = false;
    OSStatus HandleEvent(CCarbonEvent& event) override
    {
        log->push_back(name);
        if (callNext) {
            // A nested dispatch on this object in between must not lose the way on.
            CCarbonEvent other(kTestClass, 5);
            other.SendTo(ev::GetApplicationEventTarget());
            const OSStatus next = CallNextHandler(event);
            log->push_back(name + " next " + std::to_string(next));
            return next;
        }
        return noErr;
    }
};

TEST_F(HandlerTest, CallNextHandlerReachesTheNextHandlerOfTheTarget)
{
    EventTargetRef target = Target();
    std::vector<std::string> log;
    PassingOn first, second;
    first.log = second.log = &log;
    first.name = "first";
    second.name = "second";
    second.callNext = true;
    first.AddEventType(kTestClass, 4);
    second.AddEventType(kTestClass, 4);
    ASSERT_EQ(first.InstallHandler(target), noErr);
    // The handler installed last is called first, so second gets the event and reaches first
    // through CallNextHandler. The log reads second, first, then second next 0, where 0 is the
    // noErr handed back by first.
    ASSERT_EQ(second.InstallHandler(target), noErr);
    CCarbonEvent event(kTestClass, 4);
    EXPECT_EQ(event.SendTo(target), noErr);
    EXPECT_EQ(log, (std::vector<std::string>{"second", "first", "second next 0"}));

    CCarbonEvent outside(kTestClass, 4);
    // outside was never sent to a target, so second isn't handling it and there is no next handler
    // to find.
    EXPECT_EQ(second.CallNextHandler(outside), ev::kEventParamErr);
}

TEST_F(HandlerTest, TypeListsFollowInstallationAndFailedInstallationsRecordNothing)
{
    EventTargetRef target = Target();
    RecordingHandler handler;
    const EventTypeSpec extra[] = {{kTestClass, 2}, {kTestClass, 3}, {0, 0}};
    // Without a target the installation fails, and the types passed along must not stay in the
    // handler's list.
    EXPECT_NE(handler.InstallHandler(nullptr, extra), noErr);
    EXPECT_FALSE(handler.IsInstalled());
    EXPECT_EQ(handler.GetEventTypes().Count(), 0u);

    EXPECT_EQ(handler.AddEventType(kTestClass, 1), noErr);
    ASSERT_EQ(handler.InstallHandler(target, extra), noErr);
    EXPECT_EQ(handler.GetEventTypes().Count(), 3u);
    handler.result = noErr;
    for (UInt32 kind : {1u, 2u, 3u}) {
        CCarbonEvent event(kTestClass, kind);
        EXPECT_EQ(event.SendTo(target), noErr) << kind;
    }
    EXPECT_EQ(handler.RemoveEventType(kTestClass, 2), noErr);
    CCarbonEvent removed(kTestClass, 2);
    EXPECT_EQ(removed.SendTo(target), ev::kEventNotHandledErr);
    // Kind 2 is already gone, and the table may still name it without an error. Only kind 3 is
    // removed, which leaves kind 1.
    EXPECT_EQ(handler.RemoveEventTypes(extra), noErr);
    EXPECT_EQ(handler.GetEventTypes().Count(), 1u);
    CCarbonEvent third(kTestClass, 3);
    EXPECT_EQ(third.SendTo(target), ev::kEventNotHandledErr);
}

TEST(CarbonEventSpecList, AppendsTablesWithoutTheEndAndRemovesFirstMatchesOnly)
{
    using Spec = EventTypeSpec;
    const Spec table[] = {{kTestClass, 1}, {kTestClass, 2}, {kTestClass, 1}, {0, 0}, {kTestClass, 9}};
    CCarbonEventSpecList list(table);
    ASSERT_EQ(list.Count(), 3u);
    list.AppendArray(table);
    EXPECT_EQ(list.Count(), 6u);

    // The list is 1 2 1 1 2 1 by now; dropping the first 1 leaves 2 1 1 2 1.
    list.Remove(Spec{kTestClass, 1});
    ASSERT_EQ(list.Count(), 5u);
    EXPECT_EQ(list.GetList()[0].eventKind, 2u);
    EXPECT_EQ(list.GetList()[1].eventKind, 1u);
    list.Remove(kTestClass, 77);  // absent
    EXPECT_EQ(list.Count(), 5u);

    CCarbonEventSpecList twice(kTestClass, 4);
    twice.Append(CCarbonEventSpecList(kTestClass, 4));
    twice.Remove(kTestClass, 4);
    EXPECT_EQ(twice.Count(), 1u);

    CCarbonEventSpecList some;
    some.Append(kTestClass, 2);
    some.Append(kTestClass, 1);
    list.RemoveAll(some);  // 2 1 1 2 1 loses its first 2, then its first 1
    ASSERT_EQ(list.Count(), 3u);
    EXPECT_EQ(list.GetList()[0].eventKind, 1u);
    EXPECT_EQ(list.GetList()[1].eventKind, 2u);
    EXPECT_EQ(list.GetList()[2].eventKind, 1u);
    list.RemoveAll(list);
    EXPECT_EQ(list.Count(), 0u);
    EXPECT_EQ(list.GetList(), nullptr);
    EXPECT_EQ(CCarbonEventSpecList(nullptr).GetList(), nullptr);
}

} // namespace
