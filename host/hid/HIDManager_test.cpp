/*
 * Exercises the HID manager, its run loops and the rumble side of force feedback against virtual
 * SDL joysticks, so no hardware is needed. Tests attach joysticks through the fixture. The device
 * test then opens a manager on its own thread's run loop and runs the queued work by hand, so each
 * callback lands at a known point and is recorded in a Seen. The rumble test bypasses the manager
 * and reads what reached the virtual motors from a RumbleLog, with time under its own control.
 */
#include "host/hid/HIDManager.h"

#include "host/hid/ForceFeedback.h"
#include "host/hid/HIDDevices.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <chrono>
#include <thread>
#include <vector>

namespace host::hid {
namespace {

// Callback context for one test. Values are stored as copies, devices as pointers, which hold
// until the manager is released. It is a local of the test body, so the loop must not run with
// this context after the body returns.
struct Seen {
    std::vector<HIDDevice*> matched;
    std::vector<HIDDevice*> removed;
    std::vector<HIDValue> values;
    std::thread::id thread;
};

void Matched(void* context, int32_t, void*, HIDDevice* device)
{
    auto* s = static_cast<Seen*>(context);
    s->matched.push_back(device);
    s->thread = std::this_thread::get_id();
}
void Removed(void* context, int32_t, void*, HIDDevice* device)
{
    static_cast<Seen*>(context)->removed.push_back(device);
}
void Value(void* context, int32_t, void*, const HIDValue* value)
{
    static_cast<Seen*>(context)->values.push_back(*value);
}

// What the virtual motors were last told. The fields are atomic because a rumble may be issued
// while the test thread merely waits. No Uint16 can equal the initial -1, so that value means no
// request has come yet.
struct RumbleLog {
    std::atomic<int> calls{0};
    std::atomic<int> low{-1};
    std::atomic<int> high{-1};
};
int SDLCALL Rumble(void* userdata, Uint16 low, Uint16 high)
{
    auto* log = static_cast<RumbleLog*>(userdata);
    log->low = low;
    log->high = high;
    ++log->calls;
    return 0;
}

class HIDManagerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0); }
    void TearDown() override
    {
        // The manager goes first, so it closes its SDL handles while the joysticks still exist.
        if (manager_)
            HIDManagerRelease(manager_);
        for (auto it = ids_.rbegin(); it != ids_.rend(); ++it)
            Detach(*it);
        SDL_JoystickUpdate();
        // The fake clock is set without naming a device, so left in place it would carry over into
        // later tests.
        FFSetClock(nullptr);
    }
    SDL_JoystickID Attach(SDL_JoystickType type, Uint16 vendor, Uint16 product, int axes, int buttons, int hats,
                          RumbleLog* rumble = nullptr)
    {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = Uint16(type);
        desc.naxes = Uint16(axes);
        desc.nbuttons = Uint16(buttons);
        desc.nhats = Uint16(hats);
        desc.vendor_id = vendor;
        desc.product_id = product;
        desc.name = "Manager Pad";
        if (rumble) {
            // Without this callback the joystick has no motors, which the rumble test relies on
            // for its unsupported case.
            desc.userdata = rumble;
            desc.Rumble = Rumble;
        }
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        EXPECT_GE(index, 0) << SDL_GetError();
        // Device indices shift as joysticks come and go; the instance id does not, so that is what
        // the fixture keeps.
        const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
        ids_.push_back(id);
        return id;
    }
    void Detach(SDL_JoystickID id)
    {
        // Looks the index up afresh for the same reason. An id that is already gone matches
        // nothing and is just dropped from ids_.
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id)
                SDL_JoystickDetachVirtual(i);
        ids_.erase(std::remove(ids_.begin(), ids_.end(), id), ids_.end());
    }
    // A manager for game pads whose run loop is this thread's, driven by hand.
    HIDRunLoop* Open(Seen& seen)
    {
        manager_ = HIDManagerCreate();
        // The single class asked for is page 1, usage 4; the first test reads that usage back from
        // a joystick of SDL's unknown type.
        const HIDMatch pads[1] = {{1, 4}};
        HIDManagerSetDeviceMatchingMultiple(manager_, pads, 1);
        HIDManagerRegisterDeviceMatchingCallback(manager_, Matched, &seen);
        HIDManagerRegisterDeviceRemovalCallback(manager_, Removed, &seen);
        HIDManagerRegisterInputValueCallback(manager_, Value, &seen);
        // The refusal must leave the manager usable, since the same one is opened again below.
        EXPECT_EQ(HIDManagerOpen(manager_), kIOReturnBadArgument); // no run loop yet
        HIDRunLoop* loop = HIDRunLoopGetCurrent();
        HIDManagerScheduleWithRunLoop(manager_, loop);
        EXPECT_EQ(HIDManagerOpen(manager_), 0);
        return loop;
    }
    HIDManager* manager_ = nullptr;
    std::vector<SDL_JoystickID> ids_;
};

TEST_F(HIDManagerTest, DevicesValuesAndRemovalReachTheRunLoop)
{
    Attach(SDL_JOYSTICK_TYPE_UNKNOWN, 0x1111, 0x2222, 2, 3, 1);
    Seen seen;
    HIDRunLoop* loop = Open(seen);
    EXPECT_TRUE(seen.matched.empty()); // nothing runs before the loop does
    // The joystick was attached before Open, so exactly one piece of work, its match, is waiting.
    EXPECT_EQ(HIDRunLoopRunPending(loop), 1u);
    ASSERT_EQ(seen.matched.size(), 1u);
    EXPECT_EQ(seen.thread, std::this_thread::get_id());
    HIDDevice* device = seen.matched[0];
    int32_t v = 0;
    ASSERT_TRUE(HIDDeviceGetIntProperty(device, "VendorID", &v));
    EXPECT_EQ(v, 0x1111);
    ASSERT_TRUE(HIDDeviceGetIntProperty(device, "PrimaryUsage", &v));
    EXPECT_EQ(v, 4);
    ASSERT_TRUE(HIDDeviceGetIntProperty(device, "LocationID", &v));
    EXPECT_NE(HIDServiceMatchingLocation(v), 0u);
    EXPECT_FALSE(HIDDeviceGetIntProperty(device, "Colour", &v));
    EXPECT_TRUE(HIDDeviceIsAttached(device));

    // A class the manager does not match is never reported.
    Attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 0x3333, 0x4444, 6, 15, 0);
    HIDRunLoopRunPending(loop);
    EXPECT_EQ(seen.matched.size(), 1u);

    // SDL finds only opened joysticks by instance id. The test never opened this one, so a result
    // shows that the manager did.
    SDL_Joystick* j = SDL_JoystickFromInstanceID(ids_[0]);
    ASSERT_NE(j, nullptr);
    SDL_JoystickSetVirtualAxis(j, 1, -4000);
    SDL_JoystickSetVirtualButton(j, 2, 1);
    SDL_JoystickSetVirtualHat(j, 0, SDL_HAT_LEFT);
    // The setters only store the new state. This update makes SDL compare it and raise the events
    // that the manager queues; without it the loop would have no values to run.
    SDL_JoystickUpdate();
    HIDRunLoopRunPending(loop);
    // SDL may report an element's first value before the one set; the last
    // report of each element counts.
    std::map<uint32_t, HIDValue> last;
    for (const HIDValue& x : seen.values)
        last[x.cookie] = x;
    // Three elements were changed, and the untouched ones must stay silent.
    ASSERT_EQ(last.size(), 3u);
    // Cookies count from 1 through axes, then buttons, then hats. With 2 axes and 3 buttons, axis
    // 1 is cookie 2, button 2 is 2 + 2 + 1 = 5 and hat 0 is 6. Button usages also start at 1, so
    // button 2 has usage 3. Hats are translated: SDL's mask for left, 8, arrives as 6.
    struct Expected {
        int32_t page, usage;
        uint32_t cookie;
        int32_t value;
    } expected[] = {{1, 0x31, 2, -4000}, {9, 3, 5, 1}, {1, 0x39, 6, 6}};
    for (const Expected& x : expected) {
        ASSERT_EQ(last.count(x.cookie), 1u) << x.cookie;
        const HIDValue& got = last[x.cookie];
        EXPECT_EQ(got.device, device);
        EXPECT_EQ(got.usagePage, x.page) << x.cookie;
        EXPECT_EQ(got.usage, x.usage) << x.cookie;
        EXPECT_EQ(got.integerValue, x.value) << x.cookie;
    }
    EXPECT_LE(seen.values.front().timestamp, seen.values.back().timestamp);

    // Unplugged: removed, without the recentred values SDL sends on the way.
    seen.values.clear();
    // Detach also erases the id, so from here ids_[0] names the game controller.
    Detach(ids_[0]);
    HIDRunLoopRunPending(loop);
    ASSERT_EQ(seen.removed.size(), 1u);
    EXPECT_EQ(seen.removed[0], device);
    EXPECT_TRUE(seen.values.empty());
    // The pointer may still be asked after removal because the manager keeps its devices until it
    // is released.
    EXPECT_FALSE(HIDDeviceIsAttached(device));

    // Plugged again: a new device, never the old one's address.
    Attach(SDL_JOYSTICK_TYPE_UNKNOWN, 0x1111, 0x2222, 2, 3, 1);
    HIDRunLoopRunPending(loop);
    ASSERT_EQ(seen.matched.size(), 2u);
    EXPECT_NE(seen.matched[1], device);
}

TEST_F(HIDManagerTest, RunLoopsStopAndPerformOnTheirThread)
{
    HIDRunLoop* loop = nullptr;
    std::atomic<bool> ready{false};
    std::thread::id ran;
    std::thread worker([&] {
        loop = HIDRunLoopGetCurrent();
        // The thread's own hold on the loop ends with the thread, yet the loop is used after the
        // join below. The retain has to come before ready, while the worker surely still runs.
        HIDRunLoopRetain(loop);
        // Storing the atomic after the plain pointer publishes loop to the waiting thread.
        ready = true;
        HIDRunLoopRun(loop);
    });
    while (!ready)
        std::this_thread::yield();
    struct Call {
        std::thread::id* where;
        std::atomic<bool> done{false};
    } call{&ran};
    HIDRunLoopPerform(
        loop,
        [](void* p) {
            auto* c = static_cast<Call*>(p);
            *c->where = std::this_thread::get_id();
            // Set last, so that whoever sees done may also read the thread id written before it.
            c->done = true;
        },
        &call);
    // Waits at most 1000 times 5 ms, about five seconds, so a lost call fails the test instead of
    // hanging it.
    for (int i = 0; i < 1000 && !call.done; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(call.done);
    HIDRunLoopStop(loop);
    worker.join();
    EXPECT_NE(ran, std::this_thread::get_id());
    // A stop that comes before the run ends it at once.
    HIDRunLoopStop(loop);
    // This runs the finished worker's loop on the main thread. If the earlier stop were not
    // remembered, the call would never return.
    HIDRunLoopRun(loop);
    HIDRunLoopRelease(loop);
}

// Milliseconds, as the effect test shows: a duration of 100000 microseconds passes when this grows
// by 100.
uint64_t gNow = 1000;
uint64_t FakeClock()
{
    return gNow;
}

TEST_F(HIDManagerTest, RumbleEffectsEscapesAndReleasedDevices)
{
    RumbleLog rumble;
    const SDL_JoystickID id = Attach(SDL_JOYSTICK_TYPE_UNKNOWN, 0x1111, 0x2222, 2, 2, 0, &rumble);
    const SDL_JoystickID still = Attach(SDL_JOYSTICK_TYPE_UNKNOWN, 0x1111, 0x2223, 2, 2, 0);
    FFSetClock(FakeClock);
    FFDeviceObjectReference device = nullptr;
    EXPECT_EQ(FFCreateDevice(0, &device), FFERR_INVALIDPARAM);
    // A service is the instance id plus one, which keeps 0 free to mean no device even though
    // SDL's ids may start at 0.
    EXPECT_EQ(FFCreateDevice(uintptr_t(still) + 1, &device), FFERR_UNSUPPORTED);
    EXPECT_EQ(device, nullptr);
    ASSERT_EQ(FFCreateDevice(uintptr_t(id) + 1, &device), FF_OK);

    // Escapes: short records and buffers are refused.
    uint8_t bytes[2] = {255, 1};
    FFEFFESCAPE escape{};
    escape.dwSize = sizeof(escape);
    escape.dwCommand = 1;
    escape.lpvInBuffer = bytes;
    escape.cbInBuffer = 1;
    EXPECT_EQ(FFDeviceEscape(device, &escape), FFERR_INVALIDPARAM);
    escape.cbInBuffer = 2;
    ASSERT_EQ(FFDeviceEscape(device, &escape), FF_OK);
    // Each byte is widened to 16 bits by multiplying by 257: 255 becomes 65535 and 1 becomes 257.
    // The first byte drives the low motor, the second the high one.
    EXPECT_EQ(rumble.low.load(), 65535);
    EXPECT_EQ(rumble.high.load(), 257);
    escape.dwSize = 8;
    EXPECT_EQ(FFDeviceEscape(device, &escape), FFERR_INVALIDPARAM);
    escape.dwSize = sizeof(escape);
    bytes[0] = bytes[1] = 0;
    ASSERT_EQ(FFDeviceEscape(device, &escape), FF_OK);
    EXPECT_EQ(rumble.low.load(), 0);

    // A finite effect ends by the clock.
    FFPERIODIC periodic{10000, 0, 0, 500000};
    FFEFFECT e{};
    e.dwSize = sizeof(e);
    e.dwDuration = 100000; // 0.1 s
    e.dwGain = 5000;
    e.cbTypeSpecificParams = sizeof(periodic);
    e.lpvTypeSpecificParams = &periodic;
    const FFEffectType sine = FFEffectTypeOf(kFFSine);
    FFEffectObjectReference effect = nullptr;
    EXPECT_EQ(FFDeviceCreateEffect(device, nullptr, &e, &effect), FFERR_INVALIDPARAM);
    const FFEffectType spring = FFEffectTypeOf(kFFSpring);
    EXPECT_EQ(FFDeviceCreateEffect(device, &spring, &e, &effect), FFERR_UNSUPPORTED);
    ASSERT_EQ(FFDeviceCreateEffect(device, &sine, &e, &effect), FF_OK);
    ASSERT_EQ(FFEffectStart(effect, 2, 0), FF_OK);
    // Magnitude 10000 at gain 5000 of 10000 is one half, and half of 65535 is cut to 32767.
    EXPECT_EQ(rumble.low.load(), 32767); // half the gain on the large motor
    uint32_t status = 0;
    // Two iterations of 100 ms last 200 ms: at 150 the effect still plays, and at 250 it is over
    // and the motor is off.
    gNow += 150;
    ASSERT_EQ(FFEffectGetEffectStatus(effect, &status), FF_OK);
    EXPECT_EQ(status, FFEGES_PLAYING); // two iterations
    gNow += 100;
    ASSERT_EQ(FFEffectGetEffectStatus(effect, &status), FF_OK);
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(rumble.low.load(), 0);

    // An infinite one is issued again before SDL's own span ends.
    e.dwDuration = FF_INFINITE;
    // Only the duration is taken from the record and the effect restarts in the same call; the
    // gain stays, hence 32767 again below.
    ASSERT_EQ(FFEffectSetParameters(effect, &e, FFEP_DURATION | FFEP_START), FF_OK);
    FFDeviceActivity before{}, after{};
    ASSERT_TRUE(FFDeviceGetActivity(device, &before));
    // SDL limits one rumble to 65535 ms, so after 40000 the renewal must already be due. It comes
    // without a call from the test, which therefore waits up to two seconds of real time.
    gNow += 40000;
    for (int i = 0; i < 400 && FFDeviceGetActivity(device, &after) && after.requests == before.requests; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GT(after.requests, before.requests);
    EXPECT_EQ(after.largeMotor, 32767);
    EXPECT_EQ(after.effects, 1u);

    // Released with the device held: its effects answer that, and can still
    // be freed.
    ASSERT_EQ(FFReleaseDevice(device), FF_OK);
    EXPECT_EQ(rumble.low.load(), 0);
    EXPECT_EQ(FFEffectStart(effect, 1, 0), FFERR_DEVICERELEASED);
    EXPECT_EQ(FFEffectGetEffectStatus(effect, &status), FFERR_DEVICERELEASED);
    // The released reference is refused from now on, while the effect made from it stays a valid
    // object until it is released itself.
    EXPECT_EQ(FFReleaseDevice(device), FFERR_INVALIDPARAM);
    EXPECT_EQ(FFDeviceReleaseEffect(device, effect), FF_OK);
}

} // namespace
} // namespace host::hid
