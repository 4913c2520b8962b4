/*
 * Runs joystick enumeration, polling and release against in-memory doubles of DirectInput, without
 * hardware. The fixture gives a fresh input context a FakeDirectInput; Enumerate then feeds
 * RyPadEnumDevice one device description, which makes the fake create a FakeJoystick and puts it
 * in a slot. The tests change that joystick's state between calls and check both the context's
 * record and the calls the joystick noted. Because the engine also reaches the context through the
 * global RyPadContext, the fixture sets it before each test and clears it afterwards.
 */
#include "ry2api/rycore/rypad.h"

#include "ry2api/rycore/ryupdatesystem.h"
#include "Tevra/Source/DirectInput/IDirectInput8.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using Tevra::DIAnsi;

// A joystick whose state the test sets; no joystick reaches the engine's own
// enumeration here, so a recording double stands in for DirectInput.
class FakeJoystick : public Tevra::IDirectInputDevice8A {
public:
    // GetDeviceState copies this out whole, so axes, POV and buttons have to be set here before
    // the poll that should see them.
    DIJOYSTATE2 state{};
    DWORD buttons = 12;
    bool pollFails = false;
    // Keeps the noted calls in order. SetProperty, Poll and Release add nothing here, so an exact
    // comparison of the list covers only format, cooperative level and acquisition.
    std::vector<std::string> calls;
    int releases = 0;

    // Counts instead of deleting: FakeDirectInput::created owns the object, so a test can still
    // inspect a joystick after the engine has let go of it.
    ULONG Release() override { return ULONG(++releases); }
    HRESULT GetCapabilities(DIDEVCAPS* caps) override
    {
        caps->dwButtons = buttons;
        caps->dwAxes = 4;
        caps->dwPOVs = 1;
        return DI_OK;
    }
    HRESULT EnumObjects(DIAnsi::EnumObjectsCallback, void*, DWORD) override { return E_NOTIMPL; }
    HRESULT GetProperty(const GUID*, DIPROPHEADER*) override { return E_NOTIMPL; }
    HRESULT SetProperty(const GUID* p, const DIPROPHEADER* h) override
    {
        // The property is told by its address, not by the GUID's content, so the pointer is never
        // read through.
        if (p == DIPROP_RANGE)
            ranges.push_back(h->dwObj);
        return DI_OK;
    }
    HRESULT Acquire() override { return Note("Acquire"); }
    HRESULT Unacquire() override { return Note("Unacquire"); }
    HRESULT GetDeviceState(DWORD size, void* data) override
    {
        // Refuses a buffer of another size, so a caller that reads with a structure other than
        // DIJOYSTATE2 gets an error instead of a partial copy.
        if (size != sizeof state)
            return E_INVALIDARG;
        std::memcpy(data, &state, sizeof state);
        return DI_OK;
    }
    HRESULT GetDeviceData(DWORD, DIDEVICEOBJECTDATA*, DWORD*, DWORD) override { return E_NOTIMPL; }
    HRESULT SetDataFormat(const DIDATAFORMAT* f) override { return Note(f == &c_dfDIJoystick2 ? "Joystick2" : "?"); }
    HRESULT SetEventNotification(HANDLE) override { return E_NOTIMPL; }
    HRESULT SetCooperativeLevel(HWND, DWORD) override { return Note("Cooperative"); }
    HRESULT GetObjectInfo(DIAnsi::ObjectInstance*, DWORD, DWORD) override { return E_NOTIMPL; }
    HRESULT GetDeviceInfo(DIAnsi::DeviceInstance*) override { return E_NOTIMPL; }
    HRESULT RunControlPanel(HWND, DWORD) override { return E_NOTIMPL; }
    HRESULT Initialize(HINSTANCE, DWORD, const GUID&) override { return E_NOTIMPL; }
    HRESULT CreateEffect(const GUID&, const DIEFFECT*, Tevra::IDirectInputEffect**, Pellum::IUnknown*) override
    {
        return E_NOTIMPL;
    }
    HRESULT EnumEffects(DIAnsi::EnumEffectsCallback, void*, DWORD) override { return E_NOTIMPL; }
    HRESULT GetEffectInfo(DIAnsi::EffectInfo*, const GUID&) override { return E_NOTIMPL; }
    HRESULT GetForceFeedbackState(DWORD*) override { return E_NOTIMPL; }
    HRESULT SendForceFeedbackCommand(DWORD) override { return E_NOTIMPL; }
    HRESULT EnumCreatedEffectObjects(LPDIENUMCREATEDEFFECTOBJECTSCALLBACK, void*, DWORD) override { return E_NOTIMPL; }
    HRESULT Escape(DIEFFESCAPE*) override { return E_NOTIMPL; }
    HRESULT Poll() override { return pollFails ? DIERR_NOTACQUIRED : DI_OK; }
    HRESULT SendDeviceData(DWORD, const DIDEVICEOBJECTDATA*, DWORD*, DWORD) override { return E_NOTIMPL; }
    HRESULT EnumEffectsInFile(const char*, LPDIENUMEFFECTSINFILECALLBACK, void*, DWORD) override { return E_NOTIMPL; }
    HRESULT WriteEffectToFile(const char*, DWORD, DIFILEEFFECT*, DWORD) override { return E_NOTIMPL; }
    HRESULT BuildActionMap(DIAnsi::ActionFormat*, const char*, DWORD) override { return E_NOTIMPL; }
    HRESULT SetActionMap(DIAnsi::ActionFormat*, const char*, DWORD) override { return E_NOTIMPL; }
    HRESULT GetImageInfo(DIAnsi::ImageInfo*) override { return E_NOTIMPL; }

    // One entry for each range set, holding the byte offset of the axis within the joystick state.
    std::vector<DWORD> ranges;

private:
    HRESULT Note(const char* what)
    {
        calls.emplace_back(what);
        return DI_OK;
    }
};

class FakeDirectInput : public Tevra::IDirectInput8A {
public:
    // Slots keep raw pointers to these joysticks. Holding each by unique_ptr keeps its address
    // fixed when the vector grows.
    std::vector<std::unique_ptr<FakeJoystick>> created;
    // Copied into each joystick at creation, so it must be set before Enumerate; a later change
    // affects only joysticks created after it.
    DWORD nextButtons = 12;

    HRESULT CreateDevice(const GUID&, Tevra::IDirectInputDevice8A** out, Pellum::IUnknown*) override
    {
        created.push_back(std::make_unique<FakeJoystick>());
        created.back()->buttons = nextButtons;
        *out = created.back().get();
        return DI_OK;
    }
    HRESULT EnumDevices(DWORD, DIAnsi::EnumDevicesCallback, void*, DWORD) override { return E_NOTIMPL; }
    HRESULT GetDeviceStatus(const GUID&) override { return E_NOTIMPL; }
    HRESULT RunControlPanel(HWND, DWORD) override { return E_NOTIMPL; }
    HRESULT Initialize(HINSTANCE, DWORD) override { return E_NOTIMPL; }
    HRESULT FindDevice(const GUID&, const char*, GUID*) override { return E_NOTIMPL; }
    HRESULT EnumDevicesBySemantics(const char*, DIAnsi::ActionFormat*, DIAnsi::EnumBySemanticsCallback, void*,
                                   DWORD) override
    {
        return E_NOTIMPL;
    }
    HRESULT ConfigureDevices(LPDICONFIGUREDEVICESCALLBACK, DIAnsi::ConfigureParams*, DWORD, void*) override
    {
        return E_NOTIMPL;
    }
};

struct PadJoysticks : ::testing::Test {
    std::unique_ptr<RyPadInputContext> context = std::make_unique<RyPadInputContext>();
    FakeDirectInput di;

    void SetUp() override
    {
        RyPadResetBuiltInDescriptions();
        RyPadContextInit(context.get());
        // Set after RyPadContextInit, the order RyPadInputStart follows as well. RyPadEnumDevice
        // returns at once while this pointer is null.
        context->directInput = &di;
        RyPadContext = context.get();
        RyPadRecordsReset();
        RySystem.frameTime = 1.0f / 60.0f;
    }
    // The context dies with the fixture, so the global must not go on pointing at it.
    void TearDown() override { RyPadContext = nullptr; }
    // Passes one made-up device to the callback as DirectInput would, and expects the answer that
    // lets an enumeration go on.
    void Enumerate(uint32_t productId, const char* name, DWORD type = DI8DEVTYPE_GAMEPAD)
    {
        DIDEVICEINSTANCEA instance{};
        // Lowest byte first, as the engine puts the word together again: 0x5F0D06A3 is stored as
        // A3 06 0D 5F. The other twelve GUID bytes stay zero, so equal ids mean equal product
        // GUIDs.
        const uint8_t id[4] = {uint8_t(productId), uint8_t(productId >> 8), uint8_t(productId >> 16),
                               uint8_t(productId >> 24)};
        std::memcpy(&instance.guidProduct, id, 4);
        instance.dwDevType = type;
        // strncpy adds no terminator when it cuts a name; the zeroed structure supplies it in the
        // last byte.
        std::strncpy(instance.tszProductName, name, sizeof instance.tszProductName - 1);
        EXPECT_EQ(RyPadEnumDevice(&instance, context.get()), DIENUM_CONTINUE);
    }
    // Valid only while the slot holds a joystick made by FakeDirectInput; once a failed poll has
    // emptied the slot, this would dereference null.
    FakeJoystick& Joystick(int slot) { return *static_cast<FakeJoystick*>(context->devices[slot].device); }
};

TEST_F(PadJoysticks, EnumerationFillsSlotsFourToNine)
{
    // Two more than the 12 expected below, because RyPadEnumDevice takes two off for this product
    // name.
    di.nextButtons = 14;
    Enumerate(0x5F0D06A3, "Saitek P2600 Rumble Force Pad");
    RyPadDeviceRecord& d = context->devices[4];
    EXPECT_EQ(d.kind, 5u);
    EXPECT_EQ(d.buttonCount, 12);
    EXPECT_EQ(d.deadZone, 32);
    EXPECT_STREQ(d.name, "Saitek P2600 Rumble Force Pad");
    EXPECT_EQ(d.mapping.entries[14], (RyPadMappingEntry{PADDIGITAL, 1})); // cross, layout B10
    // 8 offsets from 0 to 28 and 24 from 176 to 268, each set once.
    EXPECT_EQ(Joystick(4).ranges.size(), 32u);
    EXPECT_EQ(Joystick(4).calls, (std::vector<std::string>{"Joystick2", "Cooperative", "Acquire"}));

    // A long product name is cut to 63 characters.
    const std::string longName(200, 'x');
    Enumerate(0x12345678, longName.c_str());
    EXPECT_EQ(std::strlen(context->devices[5].name), 63u);
    // Slots 4 and 5 are taken, so these four fill 6 to 9 and the next pad finds no room.
    for (int i = 0; i < 4; ++i)
        Enumerate(0x12345678, "pad");
    EXPECT_EQ(context->devices[9].kind, 5u);
    Enumerate(0x12345678, "seventh");
    EXPECT_EQ(di.created.back()->releases, 1); // no slot: dropped
    // The keyboard's mouse type is not a joystick.
    const size_t before = di.created.size();
    // The type is checked before a device is created, so the number of created joysticks must not
    // change.
    Enumerate(0x1, "mouse", DI8DEVTYPE_MOUSE);
    EXPECT_EQ(di.created.size(), before);
}

TEST_F(PadJoysticks, PovOctantsAndFailedPolls)
{
    Enumerate(0x00030E8F, "USB Joystick");
    // Shared by every case, so an expected 0 also proves that the poll overwrites the 1 left by
    // the case before it.
    RyPadRawState raw{};
    const struct {
        DWORD pov;
        uint8_t up, right, down, left;
    } cases[] = {{9000, 0, 1, 0, 0},      {31500, 1, 0, 0, 1}, {0, 1, 0, 0, 0},   {4500, 1, 1, 0, 0},
                 {0xFFFFFFFFu, 0, 0, 0, 0}, {36000, 0, 0, 0, 0}, {18000, 0, 0, 1, 0}};
    // POV angles are hundredths of a degree clockwise from up: 9000 is right, and 4500 sets up and
    // right together. 0xFFFFFFFF is a centred hat, and 36000 counts as no direction although 0 is
    // up. The last case leaves 18000 in the state, which the button checks further down rely on.
    for (const auto& k : cases) {
        Joystick(4).state.rgdwPOV[0] = k.pov;
        ASSERT_EQ(RyPadPollDevice(context.get(), 4, &raw), 1);
        EXPECT_EQ(raw.pov[0], k.up) << k.pov;
        EXPECT_EQ(raw.pov[1], k.right) << k.pov;
        EXPECT_EQ(raw.pov[2], k.down) << k.pov;
        EXPECT_EQ(raw.pov[3], k.left) << k.pov;
    }
    // Beyond the 16-bit range, to show that the poll limits the axis to 32767 and doesn't let it
    // wrap.
    Joystick(4).state.lX = 40000;
    Joystick(4).state.rgbButtons[3] = 0x80;
    Joystick(4).state.rgbButtons[20] = 0x80; // beyond the button count
    ASSERT_EQ(RyPadPollDevice(context.get(), 4, &raw), 1);
    EXPECT_EQ(raw.axes[0], 32767);
    EXPECT_EQ(raw.buttons[3], 0x80);
    EXPECT_EQ(raw.buttons[20], 0);

    // Only the pad of an active port is read.
    uint8_t sticks[4], shoulders[4], pressures[4];
    uint32_t buttons = 0, flags = 0;
    EXPECT_EQ(RyPadReadDevice(context.get(), 4, sticks, shoulders, &buttons, pressures, &flags), 0);
    RyPadAssign(0, 4);
    EXPECT_EQ(RyPadReadDevice(context.get(), 4, sticks, shoulders, &buttons, pressures, &flags), 1);
    EXPECT_EQ(buttons, RY_PAD_SQUARE | RY_PAD_DOWN); // raw button 3 and the POV held down
    // The limited axis value 32767 comes out as the top of the 0 to 255 stick range.
    EXPECT_EQ(sticks[0], 255);
    // Polled once a frame: a second read before the latch answers the first's.
    buttons = 0;
    EXPECT_EQ(RyPadReadDevice(context.get(), 4, sticks, shoulders, &buttons, pressures, &flags), 1);
    EXPECT_EQ(buttons, RY_PAD_SQUARE | RY_PAD_DOWN);

    // Taken while the slot still holds the pointer; the failed poll clears it, and the checks on
    // the joystick come after that.
    FakeJoystick& joystick = Joystick(4);
    joystick.pollFails = true;
    // Without the latch, the next read would repeat this frame's stored answer and never reach the
    // failing poll.
    RyPadInputLatchContext(context.get());
    EXPECT_EQ(RyPadReadDevice(context.get(), 4, sticks, shoulders, &buttons, pressures, &flags), 0);
    EXPECT_EQ(context->devices[4].device, nullptr);
    EXPECT_EQ(context->devices[4].kind, 0u);
    EXPECT_EQ(joystick.releases, 1);
    EXPECT_EQ(joystick.calls.back(), "Unacquire");
}

} // namespace
