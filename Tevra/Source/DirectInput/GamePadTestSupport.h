/*
 * Lets a test run a CGamePadController against virtual pads. A test writes descriptions, starts
 * the controller and attaches pads; Pump then hands over SDL's pending events and waits for the
 * controller's thread, and Values reads the result. The fixture owns the controller and the pads,
 * and points the process's bundle path at its temporary folder until TearDown. Because the
 * controller works on its own thread, a test waits through Sync or WaitFor before it checks
 * anything.
 */
#pragma once

// Test support of the game pads: description files written into a bundle of
// the test's own, SDL virtual joysticks with a rumble recorder, and waits
// for the controller's thread.

#include "Tevra/Source/DirectInput/CGamePadController.h"
#include "host/fs/Process.h"
#include "host/hid/HIDManager.h"
#include "tools/testmain/TestSupport.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace padtest {

// One description entry: a string, or an integer when number is set.
struct Entry {
    std::string key;
    std::string text;
    bool number = false;
};
inline Entry Str(std::string key, std::string text)
{
    return Entry{std::move(key), std::move(text), false};
}
inline Entry Num(std::string key, long value)
{
    // The value is written in decimal whatever its base in the source: 0x1234 becomes the text
    // 4660.
    return Entry{std::move(key), std::to_string(value), true};
}

// Keys and texts go in without escaping, so they must already be valid XML text. An empty list
// gives an empty dictionary.
inline std::string PlistText(const std::vector<Entry>& entries)
{
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
    for (const Entry& e : entries) {
        out += "<key>" + e.key + "</key>";
        out += e.number ? "<integer>" + e.text + "</integer>\n" : "<string>" + e.text + "</string>\n";
    }
    return out + "</dict>\n</plist>\n";
}

// The description of a pad (vendor 0x1234, product 0x5678) read through the
// XInput interface: two sticks, two triggers, A, the device and start buttons.
inline std::vector<Entry> XInputPadDescription()
{
    return {Num("VendorID", 0x1234),   Num("ProductID", 0x5678),  Str("LeftAxisX", "1:48"),
            Str("LeftAxisY", "1:49"),  Str("RightAxisX", "1:50"), Str("RightAxisY", "1:51"),
            Str("LeftTrigger", "9:1"), Str("RightTrigger", "1:52"), Str("ButtonA", "9:2"),
            Str("ButtonDevice", "9:3"), Str("ButtonStart", "9:4"), Str("CGPDeviceType", "PS3")};
}

// Written by SDL's callback and read by the test, possibly on different threads, hence the
// atomics. A Uint16 can never be -1, so that value means no rumble has arrived yet.
struct RumbleLog {
    std::atomic<int> calls{0};
    std::atomic<int> low{-1};
    std::atomic<int> high{-1};
};

inline int SDLCALL RecordRumble(void* userdata, Uint16 low, Uint16 high)
{
    auto* log = static_cast<RumbleLog*>(userdata);
    log->low = low;
    log->high = high;
    // Counted last, so a test that has seen the count go up also finds the strengths stored.
    ++log->calls;
    return 0;
}

struct VirtualPad {
    SDL_JoystickID id = -1;
    SDL_Joystick* joystick = nullptr;
    // Held by pointer so that the address given to SDL stays the same when the pad moves into the
    // list; it must live until the joystick is detached.
    std::unique_ptr<RumbleLog> rumble;
};

class PadFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        savedBundle_ = host::fs::ProcessBundlePath();
        std::filesystem::create_directories(temp_.path() / "bundle" / "InputDevices");
        host::fs::SetProcessBundlePath((temp_.path() / "bundle").string());
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0);
    }
    void TearDown() override
    {
        // The global instance is cleared before the controller is destroyed, and the controller
        // goes before the joysticks it may be using.
        Tevra::CGamePadController::SetInstance(nullptr);
        controller_.reset();
        // Detach removes the pad from pads_, which is what ends this loop.
        while (!pads_.empty())
            Detach(*pads_.back());
        SDL_JoystickUpdate();
        host::fs::SetProcessBundlePath(savedBundle_);
    }

    std::filesystem::path DeviceFolder() const { return temp_.path() / "bundle" / "InputDevices"; }
    void WriteDescription(const std::string& name, const std::vector<Entry>& entries) const
    {
        std::ofstream(DeviceFolder() / name) << PlistText(entries);
    }

    // A virtual joystick of the kind; rumble adds a rumble recorder.
    VirtualPad& Attach(Uint16 vendor, Uint16 product, int axes, int buttons, int hats, bool rumble = false,
                       SDL_JoystickType type = SDL_JOYSTICK_TYPE_UNKNOWN)
    {
        auto pad = std::make_unique<VirtualPad>();
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = Uint16(type);
        desc.naxes = Uint16(axes);
        desc.nbuttons = Uint16(buttons);
        desc.nhats = Uint16(hats);
        desc.vendor_id = vendor;
        desc.product_id = product;
        desc.name = "Test Pad";
        if (rumble) {
            pad->rumble = std::make_unique<RumbleLog>();
            desc.userdata = pad->rumble.get();
            desc.Rumble = RecordRumble;
        }
        // SDL returns a device index, which can shift as devices come and go. The instance id
        // taken below stays with the pad, and Detach uses it to find the current index.
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        EXPECT_GE(index, 0) << SDL_GetError();
        pad->joystick = SDL_JoystickOpen(index);
        EXPECT_NE(pad->joystick, nullptr) << SDL_GetError();
        pad->id = SDL_JoystickInstanceID(pad->joystick);
        pads_.push_back(std::move(pad));
        // The reference stays valid while more pads are attached, since the vector holds pointers;
        // Detach ends it.
        return *pads_.back();
    }
    void Detach(VirtualPad& pad)
    {
        SDL_JoystickClose(pad.joystick);
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == pad.id)
                SDL_JoystickDetachVirtual(i);
        for (auto it = pads_.begin(); it != pads_.end(); ++it)
            if (it->get() == &pad) {
                pads_.erase(it);
                break;
            }
    }

    Tevra::CGamePadController& Start()
    {
        controller_ = std::make_unique<Tevra::CGamePadController>();
        Tevra::CGamePadController::SetInstance(controller_.get());
        // The run loop is null until the controller's thread has set it up. Sync hands work to
        // that loop, so Start waits for it first.
        EXPECT_TRUE(WaitFor([&] { return controller_->GetRunLoop() != nullptr; }));
        return *controller_;
    }
    // Bounded wait for a condition the controller's thread brings about.
    template <class Predicate>
    static bool WaitFor(Predicate done)
    {
        // 500 sleeps of 10 ms give at least 5 seconds; after that the condition is tried one last
        // time.
        for (int i = 0; i < 500; ++i) {
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return done();
    }
    // SDL's pending joystick events go to the controller, which handles them.
    void Pump()
    {
        SDL_JoystickUpdate();
        Sync();
    }
    // Queues a function on the controller's run loop that fulfils a promise, and waits up to 10
    // seconds for it. Start must have been called, as controller_ is used unchecked.
    void Sync()
    {
        std::promise<void> done;
        host::hid::HIDRunLoopPerform(
            controller_->GetRunLoop(), [](void* p) { static_cast<std::promise<void>*>(p)->set_value(); }, &done);
        ASSERT_EQ(done.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    }
    std::vector<int32_t> Values(uint32_t slot)
    {
        // The list is filled with -7 first, so an element GetPadState did not write can be told
        // from one it set to 0.
        std::vector<int32_t> v(Tevra::kPadElementCount, -7);
        controller_->GetPadState(slot, v.data(), nullptr);
        return v;
    }

    ry::test::TempDir temp_;
    std::string savedBundle_;
    std::unique_ptr<Tevra::CGamePadController> controller_;
    std::vector<std::unique_ptr<VirtualPad>> pads_;
};

// The pad fixture as a member of another fixture, whose own set-up and
// tear-down run its steps.
struct PadLayer : PadFixture {
    using PadFixture::Attach;
    using PadFixture::controller_;
    using PadFixture::Pump;
    using PadFixture::SetUp;
    using PadFixture::Start;
    using PadFixture::Sync;
    using PadFixture::TearDown;
    using PadFixture::WaitFor;
    using PadFixture::WriteDescription;
    // The test base class leaves TestBody pure virtual; without this the struct could not be
    // created as a member.
    void TestBody() override {}
};

} // namespace padtest
