/*
 * Tests events, targets and the queue through their public functions. The parameter tests work on
 * single events; the target tests share a fixture that records installed handlers and fake objects
 * and clears them after each test, because targets and the queue are process-wide. Handlers append
 * to a log, so the order of a dispatch can be compared as a list of names. The last two tests go
 * through the loop, with posted events and with SDL input.
 */
#include "host/events/CarbonEvents.h"

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace ev = host::events;

namespace {

constexpr UInt32 kTestClass = FourCharCodeOf("test");

// Owns the reference CreateEvent returns and releases it at the end of the scope. The time 12.5 is
// what the copy test looks for. The check is an EXPECT because gtest's ASSERT macros return from
// the function and cannot be used in a constructor.
struct Owned {
    ev::EventRef ref = nullptr;
    explicit Owned(UInt32 eventClass = kTestClass, UInt32 kind = 1)
    {
        EXPECT_EQ(ev::CreateEvent(nullptr, eventClass, kind, 12.5, 0, &ref), noErr);
    }
    ~Owned() { ev::ReleaseEvent(ref); }
};

TEST(EventParameters, ReadBackOnlyWithTheStoredTypeAndSize)
{
    Owned e;
    const UInt32 value = 0xA1B2C3D4;
    ASSERT_EQ(ev::SetEventParameter(e.ref, FourCharCodeOf("valu"), ev::typeUInt32, 4, &value), noErr);

    UInt32 out = 0;
    OSType type = 0;
    UInt32 size = 0;
    EXPECT_EQ(ev::GetEventParameter(e.ref, FourCharCodeOf("valu"), ev::typeUInt32, &type, 4, &size, &out), noErr);
    EXPECT_EQ(out, value);
    EXPECT_EQ(type, ev::typeUInt32);
    EXPECT_EQ(size, 4u);

    struct Case {
        const char* name;
        OSType param;
        OSType type;
        UInt32 bufferSize;
        OSStatus status;
    };
    // One stored 4-byte value is asked for in four wrong ways. Wrong sizes and wrong names or
    // types have different status codes, and both kinds must zero the buffer.
    const Case cases[] = {
        {"larger buffer", FourCharCodeOf("valu"), ev::typeUInt32, 8, ev::kEventParamErr},
        {"smaller buffer", FourCharCodeOf("valu"), ev::typeUInt32, 2, ev::kEventParamErr},
        {"other type", FourCharCodeOf("valu"), ev::typeSInt32, 4, ev::kEventParameterNotFoundErr},
        {"missing", FourCharCodeOf("none"), ev::typeUInt32, 4, ev::kEventParameterNotFoundErr},
    };
    for (const Case& c : cases) {
        UInt8 buffer[8];
        // A non-zero fill tells cleared bytes from untouched ones. With a buffer size of 2, bytes
        // 0 and 1 must become 0 and bytes 2 to 7 must still be 0xEE.
        std::memset(buffer, 0xEE, sizeof(buffer));
        EXPECT_EQ(ev::GetEventParameter(e.ref, c.param, c.type, nullptr, c.bufferSize, nullptr, buffer), c.status)
            << c.name;
        for (UInt32 i = 0; i < c.bufferSize; ++i)
            EXPECT_EQ(buffer[i], 0) << c.name << " byte " << i;
        for (UInt32 i = c.bufferSize; i < sizeof(buffer); ++i)
            EXPECT_EQ(buffer[i], 0xEE) << c.name << " byte " << i << " is past the buffer";
    }

    // Without a buffer only the size is reported.
    size = 0;
    EXPECT_EQ(ev::GetEventParameter(e.ref, FourCharCodeOf("valu"), ev::typeUInt32, nullptr, 0, &size, nullptr), noErr);
    EXPECT_EQ(size, 4u);
}

TEST(EventParameters, ReplacingKeepsOneEntryAndCopiesCarryThem)
{
    Owned e;
    const std::string longText(5000, 'x');
    ev::SetEventParameter(e.ref, FourCharCodeOf("data"), ev::typeChar, 3, "abc");
    // Replaces 3 bytes with 5000 under the same name. Reading back needs the exact size, so the
    // read below succeeds only if the new length was stored too.
    ev::SetEventParameter(e.ref, FourCharCodeOf("data"), ev::typeChar, UInt32(longText.size()), longText.data());
    ev::EventRef copy = ev::CopyEvent(e.ref);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(ev::GetEventTime(copy), 12.5);
    std::string back(longText.size(), '\0');
    EXPECT_EQ(ev::GetEventParameter(copy, FourCharCodeOf("data"), ev::typeChar, nullptr, UInt32(back.size()), nullptr,
                                    back.data()),
              noErr);
    EXPECT_EQ(back, longText);
    // One removal must leave nothing under that name, which shows that the second set did not add
    // another entry. The original keeps its value, so the copy has its own bytes.
    EXPECT_EQ(ev::RemoveEventParameter(copy, FourCharCodeOf("data")), noErr);
    EXPECT_FALSE(ev::HasEventParameter(copy, FourCharCodeOf("data")));
    EXPECT_TRUE(ev::HasEventParameter(e.ref, FourCharCodeOf("data")));
    ev::ReleaseEvent(copy);

    // Starts as a non-null junk pointer, so the null check proves that a refused CreateEvent
    // writes its output. The pointer is not dereferenced.
    ev::EventRef refused = reinterpret_cast<ev::EventRef>(1);
    EXPECT_EQ(ev::CreateEvent(nullptr, 0, 1, 0, 0, &refused), ev::kEventParamErr);
    EXPECT_EQ(refused, nullptr);
}

// A handler that records its name and does what it is told.
struct Step {
    std::vector<std::string>* log;
    std::string name;
    OSStatus result = ev::kEventNotHandledErr;
    bool callNext = false;
    // Removed from inside the handler, then cleared, so a later call of the same step does not try
    // it again.
    ev::EventHandlerRef removeMe = nullptr;
    ev::EventHandlerRef self = nullptr;
};

// Logs its name on entry and, if it calls on, a second line with the status that came back. It
// returns its own result, not that status, so a test can set the two apart.
OSStatus Record(ev::EventHandlerCallRef call, ev::EventRef event, void* data)
{
    auto* step = static_cast<Step*>(data);
    step->log->push_back(step->name);
    if (step->removeMe) {
        ev::RemoveEventHandler(step->removeMe);
        step->removeMe = nullptr;
    }
    if (step->callNext) {
        const OSStatus next = ev::CallNextEventHandler(call, event);
        step->log->push_back(step->name + " after next " + std::to_string(next));
    }
    return step->result;
}

// The fake objects are locals whose addresses a later test may reuse. Without the disposal in
// TearDown, that test would be given the old target with its old handlers.
class EventTargetTest : public testing::Test {
protected:
    // Starts from an empty queue: earlier tests may leave SDL events behind.
    void SetUp() override { ev::FlushEvents(); }
    // Runs after the test body, when its Step locals are gone, so the handlers pointing at them
    // must not be called any more. Statuses are ignored: a test may already have disposed a target
    // itself, and its handlers can still be removed.
    void TearDown() override
    {
        for (ev::EventHandlerRef h : installed)
            ev::RemoveEventHandler(h);
        for (const void* o : objects)
            ev::DisposeObjectEventTarget(o);
        ev::FlushEvents();
    }
    // The handler keeps the address of step, so step must live as long as events are sent.
    ev::EventHandlerRef Install(ev::EventTargetRef target, Step& step, UInt32 kind = 1)
    {
        const ev::EventTypeSpec spec{kTestClass, kind};
        ev::EventHandlerRef ref = nullptr;
        EXPECT_EQ(ev::InstallEventHandler(target, Record, 1, &spec, &step, &ref), noErr);
        installed.push_back(ref);
        step.self = ref;
        return ref;
    }
    // The address of an int is enough for a window here, since the registry uses it as a key and
    // does not look behind it.
    ev::EventTargetRef Window(int& object)
    {
        objects.push_back(&object);
        return ev::GetWindowEventTarget(reinterpret_cast<WindowRef>(&object));
    }

    std::vector<ev::EventHandlerRef> installed;
    std::vector<const void*> objects;
    std::vector<std::string> log;
};

TEST_F(EventTargetTest, ChainRunsNewestFirstThroughStandardHandlingToTheParent)
{
    int windowObject = 0, controlObject = 0;
    ev::EventTargetRef window = Window(windowObject);
    objects.push_back(&controlObject);
    ev::EventTargetRef control = ev::GetControlEventTarget(reinterpret_cast<ControlRef>(&controlObject));
    ASSERT_NE(window, control);
    // Asking again for the same object must give the same target, not a fresh one with an empty
    // chain.
    EXPECT_EQ(ev::GetControlEventTarget(reinterpret_cast<ControlRef>(&controlObject)), control);
    ev::SetEventTargetParent(control, window);

    Step older{&log, "older"}, newer{&log, "newer"}, other{&log, "other kind"}, windowStep{&log, "window"};
    // Newest in the control's chain, so it runs first and drives the rest through
    // CallNextEventHandler. The window's handler returns noErr, which comes back through that call
    // and is logged as 0.
    newer.callNext = true;
    newer.result = noErr;
    windowStep.result = noErr;
    Install(control, older);
    // Listens for kind 2 while the event has kind 1, so its name must be missing from the log.
    Install(control, other, 2);
    Install(control, newer);
    Install(window, windowStep);
    Step standard{&log, "standard"};
    // Returns kEventNotHandledErr, so the event goes on from the control to its parent, the
    // window.
    ev::SetEventTargetStandardHandler(control, Record, &standard);

    Owned e;
    EXPECT_EQ(ev::SendEventToEventTarget(e.ref, control), noErr);
    // The call-next from the newest handler ran everything below it once.
    const std::vector<std::string> expected = {"newer", "older", "standard", "window", "newer after next 0"};
    EXPECT_EQ(log, expected);
}

TEST_F(EventTargetTest, HandlersRemovedDuringDispatchAreSkippedAndDisposedTargetsRefuse)
{
    int object = 0;
    ev::EventTargetRef window = Window(object);
    Step first{&log, "first"}, second{&log, "second"}, third{&log, "third"};
    Install(window, first);
    ev::EventHandlerRef secondRef = Install(window, second);
    Install(window, third);
    third.removeMe = secondRef;  // the newest removes the one it would reach next
    installed.erase(std::find(installed.begin(), installed.end(), secondRef));

    Owned e;
    // The dispatch copied third, second and first before any of them ran. Second is still in that
    // copy when third removes it, and its removed flag is what makes the walk skip it. Nobody
    // handles the event, and there is no standard handler or parent.
    EXPECT_EQ(ev::SendEventToEventTarget(e.ref, window), ev::kEventNotHandledErr);
    EXPECT_EQ(log, (std::vector<std::string>{"third", "first"}));
    // The reference was dropped from the registry during the dispatch, so removing it again is an
    // error.
    EXPECT_EQ(ev::RemoveEventHandler(secondRef), ev::kEventParamErr);

    ev::DisposeObjectEventTarget(&object);
    EXPECT_FALSE(ev::IsEventTargetValid(window));
    EXPECT_EQ(ev::SendEventToEventTarget(e.ref, window), ev::kEventParamErr);
}

// Adds two entries for each event: the kind, then the 'valu' parameter, which reads as 0 if the
// event has none.
OSStatus LoopHandler(const ev::LoopEvent& event, void* data)
{
    auto* seen = static_cast<std::vector<UInt32>*>(data);
    seen->push_back(event.eventKind);
    UInt32 value = 0;
    ev::GetEventParameter(event.carbon.Get(), FourCharCodeOf("valu"), ev::typeUInt32, nullptr, 4, nullptr, &value);
    seen->push_back(value);
    return noErr;
}

TEST_F(EventTargetTest, PostedEventsReachTheirPostTargetOrTheApplicationsLoopHandlers)
{
    int object = 0;
    ev::EventTargetRef window = Window(object);
    Step windowStep{&log, "window"};
    windowStep.result = noErr;
    Install(window, windowStep, 7);

    std::vector<UInt32> seen;
    const ev::EventTypeSpec loopSpec{kTestClass, 8};
    // This overload installs one of the loop's own handlers by type, without a target. It is not
    // in the fixture's list, and it points at the local vector, so the test removes it itself at
    // the end.
    const ev::HandlerId loop = ev::InstallEventHandler(&loopSpec, 1, LoopHandler, &seen);

    // The first and third events name the window as their post target. The second names none, so
    // it must reach the application and, through it, the loop's handler.
    Owned toWindow(kTestClass, 7), toApp(kTestClass, 8), toGone(kTestClass, 7);
    ev::SetEventParameter(toWindow.ref, ev::kEventParamPostTarget, ev::typeEventTargetRef, sizeof(window), &window);
    ev::SetEventParameter(toGone.ref, ev::kEventParamPostTarget, ev::typeEventTargetRef, sizeof(window), &window);
    const UInt32 value = 99;
    ev::SetEventParameter(toApp.ref, FourCharCodeOf("valu"), ev::typeUInt32, 4, &value);

    ASSERT_EQ(ev::PostEventToQueue(ev::GetMainEventQueue(), toWindow.ref, ev::kEventPriorityStandard), noErr);
    ASSERT_EQ(ev::PostEventToQueue(ev::GetMainEventQueue(), toApp.ref, ev::kEventPriorityStandard), noErr);
    EXPECT_EQ(ev::GetEventRetainCount(toWindow.ref), 2u);  // the queue's own

    ev::LoopEvent received;
    ASSERT_EQ(ev::ReceiveNextEvent(nullptr, 0, 1.0, &received), noErr);
    // The queue hands back the same event object, not a copy.
    EXPECT_EQ(received.carbon.Get(), toWindow.ref);
    EXPECT_EQ(received.eventKind, 7u);
    EXPECT_EQ(ev::SendEvent(received), noErr);
    EXPECT_EQ(log, std::vector<std::string>{"window"});

    ASSERT_EQ(ev::ReceiveNextEvent(nullptr, 0, 1.0, &received), noErr);
    EXPECT_EQ(ev::SendEvent(received), noErr);
    // Kind 8 and the value 99: the parameters travelled with the event through the queue.
    EXPECT_EQ(seen, (std::vector<UInt32>{8, 99}));

    // A target that went away while its event was queued gets nothing.
    ASSERT_EQ(ev::PostEventToQueue(ev::GetMainEventQueue(), toGone.ref, ev::kEventPriorityStandard), noErr);
    // Disposed after posting and before delivery, so the check at delivery has to catch it. The
    // log must stay at the one entry from before.
    ev::DisposeObjectEventTarget(&object);
    ASSERT_EQ(ev::ReceiveNextEvent(nullptr, 0, 1.0, &received), noErr);
    EXPECT_EQ(ev::SendEvent(received), ev::kEventNotHandledErr);
    EXPECT_EQ(log.size(), 1u);
    // Drops the reference held by the last received event. The count of 1 below is then the test's
    // own, which shows that the failed delivery leaked none.
    received = ev::LoopEvent();
    EXPECT_EQ(ev::GetEventRetainCount(toGone.ref), 1u);
    ev::RemoveEventHandler(loop);
}

TEST_F(EventTargetTest, SDLInputArrivesWithItsParameters)
{
    ev::FlushEvents();
    // Zero-filled, so the window ID is 0, which names no window. The location therefore arrives
    // unshifted as (40, 30).
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_RIGHT;
    down.button.clicks = 2;
    down.button.x = 40;
    down.button.y = 30;
    ASSERT_EQ(SDL_PushEvent(&down), 1);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_q;
    key.key.keysym.scancode = SDL_SCANCODE_Q;
    // Left Shift alone must come out as shiftKey and also turn the q into 'Q'.
    key.key.keysym.mod = KMOD_LSHIFT;
    ASSERT_EQ(SDL_PushEvent(&key), 1);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    // The direction stays 0, SDL's normal direction, so the sign is kept and -3 is expected.
    wheel.wheel.y = -3;
    ASSERT_EQ(SDL_PushEvent(&wheel), 1);

    ev::LoopEvent e;
    ASSERT_EQ(ev::ReceiveNextEvent(nullptr, 0, 1.0, &e), noErr);
    ASSERT_EQ(e.eventClass, ev::kEventClassMouse);
    // Must be two bytes wide like the stored button; a wider variable would make the read fail and
    // leave 0.
    UInt16 button = 0;
    UInt32 clicks = 0;
    HIPoint where{};
    ev::GetEventParameter(e.carbon.Get(), ev::kEventParamMouseButton, ev::typeMouseButton, nullptr, 2, nullptr, &button);
    ev::GetEventParameter(e.carbon.Get(), ev::kEventParamClickCount, ev::typeUInt32, nullptr, 4, nullptr, &clicks);
    ev::GetEventParameter(e.carbon.Get(), ev::kEventParamMouseLocation, ev::typeHIPoint, nullptr, sizeof(where),
                          nullptr, &where);
    // SDL's right button is 3 and must arrive as 2.
    EXPECT_EQ(button, ev::kEventMouseButtonSecondary);
    EXPECT_EQ(clicks, 2u);
    EXPECT_EQ(where.x, 40.0f);
    EXPECT_EQ(where.y, 30.0f);

    ASSERT_EQ(ev::ReceiveNextEvent(nullptr, 0, 1.0, &e), noErr);
    ASSERT_EQ(e.eventClass, ev::kEventClassKeyboard);
    char c = 0;
    UInt32 modifiers = 0, code = 0;
    ev::GetEventParameter(e.carbon.Get(), ev::kEventParamKeyMacCharCodes, ev::typeChar, nullptr, 1, nullptr, &c);
    ev::GetEventParameter(e.carbon.Get(), ev::kEventParamKeyModifiers, ev::typeUInt32, nullptr, 4, nullptr, &modifiers);
    ev::GetEventParameter(e.carbon.Get(), ev::kEventParamKeyCode, ev::typeUInt32, nullptr, 4, nullptr, &code);
    EXPECT_EQ(c, 'Q');
    EXPECT_EQ(modifiers, ev::shiftKey);
    // No mapper is set in these tests, so the key code is the SDL scancode itself.
    EXPECT_EQ(code, UInt32(SDL_SCANCODE_Q));

    ASSERT_EQ(ev::ReceiveNextEvent(nullptr, 0, 1.0, &e), noErr);
    SInt32 delta = 0;
    ev::GetEventParameter(e.carbon.Get(), ev::kEventParamMouseWheelDelta, ev::typeSInt32, nullptr, 4, nullptr, &delta);
    EXPECT_EQ(delta, -3);
}

} // namespace
