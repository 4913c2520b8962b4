/*
 * Lets a test plug in SDL virtual joysticks and look at them through the ANSI DirectInput
 * interface. Attach creates a pad, Controllers lists what the input object enumerates, and Device
 * opens one of the entries and by default acquires it. The fixture owns everything it hands out
 * and takes it down in a fixed order, so tests must not release these objects themselves.
 */
#pragma once

// Test support of the joystick devices: SDL virtual joysticks seen through a
// DirectInput object of the test's own.

#include "Tevra/Source/DirectInput/DirectInputTestSupport.h"
#include "Tevra/Source/DirectInput/GamePadTestSupport.h"
#include "Tevra/Source/DirectInput/IDirectInput8.h"
#include "Tevra/Source/DirectInput/ImpDirectInput8.h"
#include "Tevra/Source/DirectInput/TvrDirectInput8.h"
#include "Tevra/Source/DirectInput/TvrVirtualDevices.h"

#include <deque>
#include <vector>

namespace joytest {

using Tevra::IDirectInput8A;
using Tevra::IDirectInputDevice8A;

class JoystickFixture : public ditest::InputFixture {
protected:
    void SetUp() override
    {
        InputFixture::SetUp();
        // The test's window never has the focus; pads report all the same.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        // A fatal assertion leaves SetUp at once, so nothing below runs without the controller
        // subsystem.
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0);
        // This state belongs to the process and outlives a fixture. Without the reset, a scan soon
        // after the previous test's would be refused by the one-second limit.
        Tevra::TvrDirectInput8::ResetProcessState();
        Tevra::ResetVirtualDevicesForTesting();
    }
    // Devices go first, then the input object whose destructor frees the device records, and only
    // then the pads beneath them.
    void TearDown() override
    {
        for (IDirectInputDevice8A* d : devices_)
            d->Release();
        devices_.clear();
        if (input_)
            input_->Release();
        input_ = nullptr;
        for (auto it = pads_.rbegin(); it != pads_.rend(); ++it) {
            SDL_JoystickClose(it->joystick);
            // A device index shifts as sticks come and go, so the index is looked up from the
            // lasting instance id just before detaching.
            for (int i = 0; i < SDL_NumJoysticks(); ++i)
                if (SDL_JoystickGetDeviceInstanceID(i) == it->id)
                    SDL_JoystickDetachVirtual(i);
        }
        Drain();
        Tevra::ResetVirtualDevicesForTesting();
        Tevra::TvrDirectInput8::ResetProcessState();
        InputFixture::TearDown();
    }
    struct Pad {
        SDL_JoystickID id;
        SDL_Joystick* joystick;
        // Kept on the heap because SDL holds its raw address as userdata; moving the Pad into the
        // deque leaves that address unchanged.
        std::unique_ptr<padtest::RumbleLog> rumble;
    };
    Pad& Attach(Uint16 vendor, Uint16 product, int axes, int buttons, int hats, bool rumble = false)
    {
        Pad pad{-1, nullptr, nullptr};
        SDL_VirtualJoystickDesc desc = ditest::VirtualStickDesc(vendor, product, "Test Stick", axes, buttons, hats);
        if (rumble) {
            pad.rumble = std::make_unique<padtest::RumbleLog>();
            desc.userdata = pad.rumble.get();
            desc.Rumble = padtest::RecordRumble;
        }
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        EXPECT_GE(index, 0) << SDL_GetError();
        pad.joystick = SDL_JoystickOpen(index);
        pad.id = SDL_JoystickInstanceID(pad.joystick);
        pads_.push_back(std::move(pad));
        return pads_.back();
    }
    IDirectInput8A* Input()
    {
        // Made on first use and then shared for the rest of the test, so pads can be attached
        // before anything is scanned.
        if (!input_) {
            void* out = nullptr;
            EXPECT_EQ(DirectInput8Create(nullptr, 0x0800, IID_IDirectInput8A, &out, nullptr), DI_OK);
            input_ = static_cast<IDirectInput8A*>(out);
        }
        return input_;
    }
    // The instances of the controllers, physical first.
    std::vector<DIDEVICEINSTANCEA> Controllers(DWORD flags = DIEDFL_ALLCONTROLLERS)
    {
        std::vector<DIDEVICEINSTANCEA> out;
        Input()->EnumDevices(
            DI8DEVCLASS_GAMECTRL,
            [](const DIDEVICEINSTANCEA* i, void* ref) -> BOOL {
                // A lambda converted to a plain function pointer cannot capture, so the vector
                // arrives through ref. The instance is copied because the pointer is lent for the
                // callback.
                static_cast<std::vector<DIDEVICEINSTANCEA>*>(ref)->push_back(*i);
                return DIENUM_CONTINUE;
            },
            &out, flags);
        return out;
    }
    // A device on the GUID, kept until the test ends; acquired in the
    // background with the joystick format when asked.
    IDirectInputDevice8A* Device(const GUID& guid, const DIDATAFORMAT* format = &c_dfDIJoystick, bool acquire = true)
    {
        IDirectInputDevice8A* d = nullptr;
        EXPECT_EQ(Input()->CreateDevice(guid, &d, nullptr), DI_OK);
        if (!d)
            return nullptr;
        devices_.push_back(d);
        if (format)
            d->SetDataFormat(format);
        if (acquire) {
            EXPECT_EQ(d->SetCooperativeLevel(window_, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND), DI_OK);
            // Any non-negative HRESULT is a success, not DI_OK alone.
            EXPECT_GE(d->Acquire(), 0);
        }
        return d;
    }
    template <class T>
    static T* Impl(IDirectInputDevice8A* d)
    {
        // Gives null when the device is of another class. The static cast requires an adapter of
        // the ANSI width.
        return dynamic_cast<T*>(static_cast<Tevra::ImpDirectInputDevice8A*>(d)->GetDevice());
    }

    IDirectInput8A* input_ = nullptr;
    std::vector<IDirectInputDevice8A*> devices_;
    // A deque, because push_back leaves earlier elements in place and the references returned by
    // Attach stay valid.
    std::deque<Pad> pads_;
};

} // namespace joytest
