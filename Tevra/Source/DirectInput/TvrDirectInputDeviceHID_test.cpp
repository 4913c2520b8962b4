#include "Tevra/Source/DirectInput/TvrDirectInputDeviceHID.h"

#include "Tevra/Source/DirectInput/JoystickTestSupport.h"
#include "Tevra/Source/DirectInput/TvrActionMaps.h"
#include "Tevra/Source/DirectInput/TvrDirectInputEffect.h"
#include "host/hid/HIDDevices.h"

#include <cstring>
#include <string>

namespace {

using host::hid::HIDElementRecord;
using Tevra::HIDHatPosition;
using Tevra::ScaleHIDAxis;

HIDElementRecord Axis(bool centre)
{
    HIDElementRecord e{};
    e.usagePage = 1;
    e.usage = 0x30;
    e.min = e.calMin = -32768;
    e.max = e.calMax = 32767;
    e.userMin = 0;
    e.userMax = 255;
    e.hasCentre = centre;
    e.centre = 0;
    e.deadZoneLow = -10;
    e.deadZoneHigh = 10;
    e.autoCalibrate = 1;
    return e;
}

TEST(JoystickAxis, ScalingDeadZoneWideningAndSpans)
{
    host::hid::HIDDeviceRecord pad{};
    pad.usage = 5;
    host::hid::HIDDeviceRecord wheel{};
    wheel.usage = 8;
    struct Case {
        bool centre, widen;
        const host::hid::HIDDeviceRecord* device;
        int32_t value, expected;
    } cases[] = {
        {true, false, nullptr, 5, 127},     // inside the dead zone: mid 127.5 truncated
        {true, false, nullptr, -10, 127},
        {true, false, nullptr, 32767, 255},
        {true, false, nullptr, -32768, 0},
        {true, false, nullptr, 23500, 218},
        // Widened, a pad's axis reaches the top at about 71 per cent.
        {true, true, &pad, 23500, 255},
        {true, true, &pad, 20000, 236},
        {true, true, &pad, 32767, 255},
        {true, true, &pad, -32768, 0},
        // Only game pads and joysticks widen.
        {true, true, &wheel, 23500, 218},
        {false, false, nullptr, 0, 127},
        {false, false, nullptr, 32767, 255},
    };
    for (const Case& c : cases) {
        HIDElementRecord e = Axis(c.centre);
        EXPECT_EQ(ScaleHIDAxis(e, c.value, false, c.widen, c.device), c.expected) << c.value << " " << c.widen;
    }
    // A calibration without a span reads as the range minimum.
    for (bool centre : {false, true}) {
        HIDElementRecord e = Axis(centre);
        e.calMin = e.calMax = 40;
        e.userMin = -1000;
        e.userMax = 1000;
        EXPECT_EQ(ScaleHIDAxis(e, 40, false, false, nullptr), -1000);
        EXPECT_EQ(ScaleHIDAxis(e, 9000, false, false, nullptr), -1000);
    }
    // Learning widens the calibration to what was seen.
    HIDElementRecord learn = Axis(false);
    learn.calMin = -100;
    learn.calMax = 100;
    ScaleHIDAxis(learn, 5000, true, false, nullptr);
    EXPECT_GE(learn.calMax, 5000);
}

TEST(JoystickHat, PositionsInHundredthsOfADegree)
{
    HIDElementRecord hat{};
    hat.min = 0;
    hat.max = 7;
    EXPECT_EQ(HIDHatPosition(hat, 2), 10284u);
    EXPECT_EQ(HIDHatPosition(hat, 0), 0u);
    EXPECT_EQ(HIDHatPosition(hat, 8), 0xFFFFFFFFu);
    EXPECT_EQ(HIDHatPosition(hat, -1), 0xFFFFFFFFu);
    hat.max = 0;
    EXPECT_EQ(HIDHatPosition(hat, 0), 0xFFFFFFFFu);
}

TEST(JoystickEncodings, ObjectIdsOffsetsAndTypes)
{
    struct Case {
        int32_t page, usage;
        DWORD id, offset;
        const GUID* type;
    } cases[] = {
        {1, 0x30, 0x3003, 0, &GUID_XAxis},     {1, 0x35, 0x3503, 20, &GUID_RzAxis},
        {1, 0x36, 0x3603, 24, &GUID_Slider},   {1, 0x39, 0x3910, 32, &GUID_POV},
        {9, 1, 0x000C, 48, &GUID_Button},      {9, 32, 0x1F0C, 79, &GUID_Button},
        {7, 4, 0x040C, 0, &GUID_Key},          {1, 0x40, 0x04004000, 0, &GUID_Unknown},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Tevra::HIDElementObjectID(c.page, c.usage), c.id) << c.page << ":" << c.usage;
        EXPECT_EQ(Tevra::HIDElementOffset(c.page, c.usage), c.offset);
        EXPECT_TRUE(SameGUID(Tevra::HIDElementTypeGUID(c.page, c.usage), *c.type));
    }
    int32_t page = 0, usage = 0;
    EXPECT_TRUE(Tevra::HIDUsageAtOffset(28, page, usage));
    EXPECT_EQ(usage, 0x36);
    EXPECT_TRUE(Tevra::HIDUsageAtOffset(44, page, usage));
    EXPECT_EQ(usage, 0x39);
    EXPECT_TRUE(Tevra::HIDUsageAtOffset(79, page, usage));
    EXPECT_EQ(page, 9);
    EXPECT_EQ(usage, 32);
    EXPECT_FALSE(Tevra::HIDUsageAtOffset(80, page, usage));
    EXPECT_FALSE(Tevra::HIDUsageAtOffset(2, page, usage));
}

class JoystickDevice : public joytest::JoystickFixture {
protected:
    joytest::IDirectInputDevice8A* Stick(const DIDATAFORMAT* format = &c_dfDIJoystick, bool rumble = false,
                                         int buttons = 40)
    {
        pad_ = &Attach(0x1234, 0x0A01, 7, buttons, 1, rumble);
        const auto found = Controllers();
        EXPECT_EQ(found.size(), 1u);
        if (found.empty())
            return nullptr;
        instance_ = found[0];
        return Device(found[0].guidInstance, format);
    }
    Pad* pad_ = nullptr;
    DIDEVICEINSTANCEA instance_{};
};

TEST_F(JoystickDevice, StateOfAxesHatAndButtonsByFormat)
{
    joytest::IDirectInputDevice8A* d = Stick();
    ASSERT_NE(d, nullptr);
    DIJOYSTATE s{};
    ASSERT_EQ(d->GetDeviceState(sizeof(s), &s), DI_OK);
    EXPECT_EQ(s.lX, 127);
    EXPECT_EQ(s.rgdwPOV[0], 0xFFFFFFFFu);
    SDL_JoystickSetVirtualAxis(pad_->joystick, 0, 32767);
    SDL_JoystickSetVirtualAxis(pad_->joystick, 1, -32768);
    SDL_JoystickSetVirtualHat(pad_->joystick, 0, SDL_HAT_RIGHT);
    SDL_JoystickSetVirtualButton(pad_->joystick, 2, 1);
    ASSERT_EQ(d->GetDeviceState(sizeof(s), &s), DI_OK);
    EXPECT_EQ(s.lX, 255);
    EXPECT_EQ(s.lY, 0);
    EXPECT_EQ(s.rgdwPOV[0], 10284u);
    EXPECT_EQ(s.rgbButtons[2], 0x80);
    // Button 33 has no place in the small state.
    DIJOYSTATE before = s;
    SDL_JoystickSetVirtualButton(pad_->joystick, 32, 1);
    ASSERT_EQ(d->GetDeviceState(sizeof(s), &s), DI_OK);
    EXPECT_EQ(std::memcmp(&before, &s, sizeof(s)), 0);
    // The large format has it.
    joytest::IDirectInputDevice8A* wide = Device(instance_.guidInstance, &c_dfDIJoystick2);
    DIJOYSTATE2 s2{};
    ASSERT_EQ(wide->GetDeviceState(sizeof(s2), &s2), DI_OK);
    EXPECT_EQ(s2.rgbButtons[32], 0x80);

    // Unacquired, another format, no format.
    d->Unacquire();
    EXPECT_EQ(d->GetDeviceState(sizeof(s), &s), DIERR_NOTACQUIRED);
    joytest::IDirectInputDevice8A* mouseFormat = Device(instance_.guidInstance, &c_dfDIMouse);
    DIMOUSESTATE m{};
    EXPECT_EQ(mouseFormat->GetDeviceState(sizeof(m), &m), E_INVALIDARG);
    joytest::IDirectInputDevice8A* none = Device(instance_.guidInstance, nullptr, false);
    EXPECT_EQ(none->GetDeviceState(sizeof(s), &s), DIERR_NOTINITIALIZED);
}

TEST_F(JoystickDevice, BufferedChangesOnlyInTheSmallFormat)
{
    joytest::IDirectInputDevice8A* d = Stick();
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->Poll(), DI_OK);
    SDL_JoystickSetVirtualAxis(pad_->joystick, 0, 32767);
    SDL_JoystickSetVirtualButton(pad_->joystick, 1, 1);
    ASSERT_EQ(d->Poll(), DI_OK);
    DIDEVICEOBJECTDATA data[4] = {};
    DWORD count = 4;
    ASSERT_EQ(d->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), data, &count, 0), DI_OK);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(data[0].dwOfs, 0u);
    EXPECT_EQ(data[0].dwData, 255u);
    EXPECT_EQ(data[1].dwOfs, 49u);
    EXPECT_EQ(data[1].dwData, 0x80u);
    count = 1;
    EXPECT_EQ(d->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), data, &count, 0), DI_BUFFEROVERFLOW);
    EXPECT_EQ(count, 1u);

    joytest::IDirectInputDevice8A* wide = Device(instance_.guidInstance, &c_dfDIJoystick2);
    count = 4;
    EXPECT_EQ(wide->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), data, &count, 0), DIERR_NOTBUFFERED);
}

TEST_F(JoystickDevice, RangesObjectsCapabilitiesAndInfo)
{
    joytest::IDirectInputDevice8A* d = Stick();
    ASSERT_NE(d, nullptr);
    DIPROPRANGE range{};
    range.diph = {sizeof(range), sizeof(DIPROPHEADER), 0, DIPH_BYOFFSET};
    range.lMin = -1000;
    range.lMax = 1000;
    ASSERT_EQ(d->SetProperty(DIPROP_RANGE, &range.diph), DI_OK);
    DIPROPRANGE asked{};
    asked.diph = {sizeof(asked), sizeof(DIPROPHEADER), 0, DIPH_BYOFFSET};
    ASSERT_EQ(d->GetProperty(DIPROP_RANGE, &asked.diph), DI_OK);
    EXPECT_EQ(asked.lMin, 0);
    EXPECT_EQ(asked.lMax, 255);
    SDL_JoystickSetVirtualAxis(pad_->joystick, 0, 32767);
    DIJOYSTATE s{};
    ASSERT_EQ(d->GetDeviceState(sizeof(s), &s), DI_OK);
    EXPECT_EQ(s.lX, 1000);
    range.diph.dwObj = 100;
    EXPECT_EQ(d->SetProperty(DIPROP_RANGE, &range.diph), DIERR_NOTFOUND);
    range.diph.dwHow = DIPH_BYID;
    EXPECT_EQ(d->SetProperty(DIPROP_RANGE, &range.diph), E_INVALIDARG);

    struct Case {
        DWORD flags;
        size_t count;
    } cases[] = {{0, 7 + 40 + 1}, {DIDFT_AXIS, 7}, {DIDFT_BUTTON, 40}, {DIDFT_POV, 0},
                 {DIDFT_FFACTUATOR | DIDFT_AXIS, 0}};
    for (const Case& c : cases) {
        std::vector<DIDEVICEOBJECTINSTANCEA> seen;
        ASSERT_EQ(d->EnumObjects(
                      [](const DIDEVICEOBJECTINSTANCEA* i, void* ref) -> BOOL {
                          static_cast<std::vector<DIDEVICEOBJECTINSTANCEA>*>(ref)->push_back(*i);
                          return DIENUM_CONTINUE;
                      },
                      &seen, c.flags),
                  DI_OK);
        EXPECT_EQ(seen.size(), c.count) << c.flags;
        if (c.flags == DIDFT_AXIS) {
            EXPECT_STREQ(seen[0].tszName, "X-Axis");
            EXPECT_EQ(seen[6].dwOfs, 24u);
            EXPECT_EQ(seen[0].dwSize, 1080u);
        }
    }
    DIDEVCAPS caps{};
    caps.dwSize = sizeof(caps);
    caps.dwFFDriverVersion = 7;
    ASSERT_EQ(d->GetCapabilities(&caps), DI_OK);
    EXPECT_EQ(caps.dwFlags, 0x0Bu);
    EXPECT_EQ(caps.dwAxes, 6u);
    EXPECT_EQ(caps.dwButtons, 40u);
    EXPECT_EQ(caps.dwPOVs, 1u);
    EXPECT_EQ(caps.dwFFDriverVersion, 0u);
    DIDEVICEINSTANCEA info{};
    info.dwSize = 12345;
    ASSERT_EQ(d->GetDeviceInfo(&info), DI_OK);
    EXPECT_EQ(info.dwDevType, 0x00010014u);
    EXPECT_EQ(info.dwSize, 12345u); // nothing else is written
    EXPECT_EQ(d->GetObjectInfo(nullptr, 32, DIPH_BYOFFSET), DI_OK);
    EXPECT_EQ(d->GetObjectInfo(nullptr, 36, DIPH_BYOFFSET), DI_OK);
    EXPECT_EQ(d->GetObjectInfo(nullptr, 81, DIPH_BYOFFSET), E_INVALIDARG);
    EXPECT_EQ(d->GetObjectInfo(nullptr, 0, DIPH_BYID), E_INVALIDARG);
}

TEST_F(JoystickDevice, CalibrationsTravelThroughElementInformation)
{
    joytest::IDirectInputDevice8A* d = Stick();
    ASSERT_NE(d, nullptr);
    auto* info = new TVRELEMENTINFO{};
    std::unique_ptr<TVRELEMENTINFO> owner(info);
    info->diph = {sizeof(*info), sizeof(DIPROPHEADER), 0x3003, DIPH_BYID};
    SDL_JoystickSetVirtualAxis(pad_->joystick, 0, 32767);
    ASSERT_EQ(d->GetProperty(TVRPROP_ELEMENTINFO, &info->diph), DI_OK);
    EXPECT_EQ(info->rawValue, 32767);
    EXPECT_EQ(info->processedValue, 255);
    ASSERT_NE(info->element, nullptr);
    EXPECT_STREQ(info->elementName, "X-Axis");
    EXPECT_STREQ(info->deviceName, "Test Stick");
    EXPECT_TRUE(SameGUID(info->deviceInstance, instance_.guidInstance));
    EXPECT_EQ(info->objectID, 0x3003u);
    EXPECT_EQ(info->fromVirtualDevice, 0u);

    // The X axis's calibration onto the Y axis.
    info->element->calMin = -5000;
    info->element->calMax = 6000;
    info->element->calibrated = 1;
    info->diph.dwObj = 0x3103;
    ASSERT_EQ(d->SetProperty(TVRPROP_ELEMENTINFO, &info->diph), DI_OK);
    TVRELEMENTINFO y{};
    y.diph = {sizeof(y), sizeof(DIPROPHEADER), 0x3103, DIPH_BYID};
    ASSERT_EQ(d->GetProperty(TVRPROP_ELEMENTINFO, &y.diph), DI_OK);
    EXPECT_EQ(y.element->calMin, -5000);
    EXPECT_EQ(y.element->calMax, 6000);
    EXPECT_EQ(y.element->calibrated, 1);

    // Refusals: a foreign element, short blocks, unknown ids, other lookups.
    HIDElementRecord stranger{};
    y.element = &stranger;
    EXPECT_EQ(d->SetProperty(TVRPROP_ELEMENTINFO, &y.diph), E_INVALIDARG);
    y.diph.dwSize = 40;
    EXPECT_EQ(d->GetProperty(TVRPROP_ELEMENTINFO, &y.diph), E_INVALIDARG);
    EXPECT_EQ(d->SetProperty(TVRPROP_ELEMENTINFO, &y.diph), E_INVALIDARG);
    y.diph.dwSize = sizeof(y);
    y.diph.dwObj = 0x7777;
    EXPECT_EQ(d->GetProperty(TVRPROP_ELEMENTINFO, &y.diph), DIERR_NOTFOUND);
    y.diph.dwHow = DIPH_BYOFFSET;
    EXPECT_EQ(d->GetProperty(TVRPROP_ELEMENTINFO, &y.diph), E_INVALIDARG);

    TVRFFDEVICE ff{};
    ff.diph = {sizeof(ff), sizeof(DIPROPHEADER), 0, DIPH_DEVICE};
    ASSERT_EQ(d->GetProperty(TVRPROP_FFDEVICE, &ff.diph), DI_OK);
    EXPECT_EQ(ff.forceFeedback, 0u);
    ASSERT_NE(ff.device, nullptr);
    EXPECT_EQ(ff.device->vendorID, 0x1234);
    DIPROPDWORD flag{};
    flag.diph = {sizeof(flag), sizeof(DIPROPHEADER), 0, DIPH_DEVICE};
    flag.dwData = 0;
    EXPECT_EQ(d->SetProperty(TVRPROP_WIDENAXES, &flag.diph), DI_OK);
    EXPECT_EQ(d->SetProperty(DIPROP_AUTOCENTER, &flag.diph), E_INVALIDARG);
}

TEST_F(JoystickDevice, EffectsOnAForceFeedbackPad)
{
    joytest::IDirectInputDevice8A* d = Stick(&c_dfDIJoystick, true);
    ASSERT_NE(d, nullptr);
    DIDEVCAPS caps{};
    caps.dwSize = sizeof(caps);
    ASSERT_EQ(d->GetCapabilities(&caps), DI_OK);
    EXPECT_EQ(caps.dwFlags, 0x10Bu);
    DIPERIODIC periodic{5000, 0, 0, 100000};
    uint32_t axis = 0;
    int32_t direction = 0;
    DIEFFECT e{};
    e.dwSize = sizeof(DIEFFECT);
    e.dwFlags = DIEFF_OBJECTOFFSETS | DIEFF_CARTESIAN;
    e.dwDuration = INFINITE_DURATION;
    e.dwGain = 10000;
    e.cAxes = 1;
    e.rgdwAxes = &axis;
    e.rglDirection = &direction;
    e.cbTypeSpecificParams = sizeof(periodic);
    e.lpvTypeSpecificParams = &periodic;
    Tevra::IDirectInputEffect* effect = nullptr;
    ASSERT_EQ(d->CreateEffect(GUID_Sine, &e, &effect, nullptr), DI_OK);
    ASSERT_NE(effect, nullptr);
    ASSERT_EQ(effect->Start(1, 0), DI_OK);
    DWORD status = 0;
    ASSERT_EQ(effect->GetEffectStatus(&status), DI_OK);
    EXPECT_EQ(status, 1u);
    EXPECT_EQ(pad_->rumble->high.load(), 5000 * 65535 / 10000); // a short period: the small motor
    EXPECT_EQ(effect->GetParameters(&e, 0), E_NOTIMPL);
    EXPECT_EQ(effect->Stop(), DI_OK);
    EXPECT_EQ(pad_->rumble->high.load(), 0);
    ASSERT_EQ(effect->Start(1, 0), DI_OK);
    // Releasing the interface releases the effect, and the motor stops.
    EXPECT_EQ(effect->Release(), 0u);
    EXPECT_EQ(pad_->rumble->high.load(), 0);

    e.dwFlags = DIEFF_OBJECTIDS;
    effect = reinterpret_cast<Tevra::IDirectInputEffect*>(&e);
    EXPECT_EQ(d->CreateEffect(GUID_Sine, &e, &effect, nullptr), E_INVALIDARG);
    EXPECT_EQ(effect, nullptr);
    // A type the rumble motors cannot play is the framework's refusal.
    e.dwFlags = DIEFF_OBJECTOFFSETS;
    EXPECT_EQ(d->CreateEffect(GUID_Spring, &e, &effect, nullptr), host::hid::FFERR_UNSUPPORTED);
    EXPECT_EQ(d->CreateEffect(GUID_Joystick, &e, &effect, nullptr), host::hid::FFERR_INVALIDPARAM);
    DIEFFECTINFOA info{};
    info.dwStaticParams = 9;
    ASSERT_EQ(d->GetEffectInfo(&info, GUID_Sine), DI_OK);
    EXPECT_EQ(info.dwStaticParams, 0u);
    EXPECT_EQ(info.dwDynamicParams, 3u);
    DIPROPDWORD centre{};
    centre.diph = {sizeof(centre), sizeof(DIPROPHEADER), 0, DIPH_DEVICE};
    EXPECT_EQ(d->SetProperty(DIPROP_AUTOCENTER, &centre.diph), DI_OK);
}

TEST_F(JoystickDevice, NoForceFeedbackNoEffects)
{
    joytest::IDirectInputDevice8A* d = Stick();
    ASSERT_NE(d, nullptr);
    Tevra::IDirectInputEffect* effect = nullptr;
    EXPECT_EQ(d->CreateEffect(GUID_Sine, nullptr, &effect, nullptr), E_INVALIDARG);
    EXPECT_EQ(effect, nullptr);
    DIEFFECTINFOA info{};
    ASSERT_EQ(d->GetEffectInfo(&info, GUID_Sine), DI_OK);
    EXPECT_EQ(info.dwDynamicParams, 0u);
}

DIACTIONA Action(uintptr_t appData, DWORD flags, DWORD objectID, DWORD how)
{
    DIACTIONA a{};
    a.uAppData = appData;
    a.dwFlags = flags;
    a.dwObjID = objectID;
    a.dwHow = how;
    return a;
}

DIACTIONFORMATA Format(std::vector<DIACTIONA>& actions, DWORD genre = DIVIRTUAL_DRIVING_RACE)
{
    DIACTIONFORMATA f{};
    f.dwSize = sizeof(f);
    f.dwActionSize = sizeof(DIACTIONA);
    f.dwNumActions = DWORD(actions.size());
    f.rgoAction = actions.data();
    f.dwGenre = genre;
    return f;
}

TEST_F(JoystickDevice, ActionMapsAreRememberedPerUser)
{
    joytest::IDirectInputDevice8A* d = Stick();
    ASSERT_NE(d, nullptr);
    std::vector<DIACTIONA> set = {Action(0x1000000101, 0, 0x3003, 1), Action(2, 0, 0x000C, 1),
                                  Action(3, 0, 0x010C, 0), Action(4, DIA_APPNOMAP, 0x020C, 1)};
    DIACTIONFORMATA format = Format(set);
    ASSERT_EQ(d->SetActionMap(&format, "Ann", 0), DI_OK);
    const std::string key = Tevra::ActionMapHIDDeviceKey(0x1234, 0x0A01);
    EXPECT_EQ(key, "Software\\Tevra\\DirectInput\\ActionMaps\\4660-2561");
    EXPECT_EQ(RegGetString(HKEY_CURRENT_USER, key.c_str(), "CurrentUser"), CString("Ann"));
    const std::string user = key + "\\Ann";
    EXPECT_EQ(RegGetDWORD(HKEY_CURRENT_USER, user.c_str(), "00000101"), 0x3003u); // the low 32 bits name it
    EXPECT_EQ(RegGetDWORD(HKEY_CURRENT_USER, user.c_str(), "00000002"), 0x000Cu);
    EXPECT_TRUE(RegValueExists(HKEY_CURRENT_USER, user.c_str(), "00000003"));
    EXPECT_EQ(RegGetDWORD(HKEY_CURRENT_USER, user.c_str(), "00000003"), 0u); // unmapped

    // Polled mapped values come back as buffered data with their actions.
    SDL_JoystickSetVirtualAxis(pad_->joystick, 0, 32767);
    SDL_JoystickSetVirtualButton(pad_->joystick, 0, 1);
    ASSERT_EQ(d->Poll(), DI_OK);
    DIDEVICEOBJECTDATA data[4] = {};
    DWORD count = 4;
    ASSERT_EQ(d->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), data, &count, DIGDD_PEEK), DI_OK);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(data[0].uAppData, uintptr_t(0x1000000101));
    EXPECT_EQ(data[0].dwData, 255u);
    EXPECT_EQ(data[1].dwData, 0x80u);

    // A fresh format is mapped from what was stored; fixed actions keep ids.
    std::vector<DIACTIONA> fresh = {Action(0x1000000101, 0, 0, 0), Action(2, DIA_APPFIXED, 0x0E0C, 0),
                                    Action(3, 0, 0, 0), Action(9, 0, 0, 0)};
    DIACTIONFORMATA again = Format(fresh);
    ASSERT_EQ(d->BuildActionMap(&again, "Ann", 0), DI_OK);
    EXPECT_EQ(fresh[0].dwObjID, 0x3003u);
    EXPECT_EQ(fresh[0].dwHow, 1u);
    EXPECT_EQ(fresh[1].dwObjID, 0x0E0Cu);
    EXPECT_EQ(fresh[1].dwHow, 0u);
    EXPECT_EQ(fresh[2].dwHow, 0u);
    EXPECT_EQ(fresh[3].dwHow, 0u);

    // Storing again replaces the user's values.
    std::vector<DIACTIONA> fewer = {Action(2, 0, 0x000C, 1)};
    DIACTIONFORMATA smaller = Format(fewer);
    ASSERT_EQ(d->SetActionMap(&smaller, "Ann", 0), DI_OK);
    EXPECT_FALSE(RegValueExists(HKEY_CURRENT_USER, user.c_str(), "00000101"));
    EXPECT_TRUE(RegValueExists(HKEY_CURRENT_USER, user.c_str(), "00000002"));
    // Without a name the default user stores.
    ASSERT_EQ(d->SetActionMap(&smaller, nullptr, 0), DI_OK);
    EXPECT_EQ(RegGetString(HKEY_CURRENT_USER, key.c_str(), "CurrentUser"), CString(Tevra::kDefaultActionMapUser));
}

struct Semantic {
    std::vector<std::string> names;
    std::vector<DWORD> flags;
};

BOOL CollectSemantic(const DIDEVICEINSTANCEA* instance, void*, DWORD flags, DWORD, void* ref)
{
    auto* s = static_cast<Semantic*>(ref);
    s->names.emplace_back(instance->tszInstanceName);
    s->flags.push_back(flags);
    return DIENUM_CONTINUE;
}

TEST_F(JoystickDevice, SemanticEnumerationNeedsTheControllerFlag)
{
    Attach(0x1234, 0x0A01, 2, 4, 0);
    std::vector<DIACTIONA> actions = {Action(1, 0, 0, 0)};
    DIACTIONFORMATA format = Format(actions);
    Semantic none;
    ASSERT_EQ(Input()->EnumDevicesBySemantics(nullptr, &format, CollectSemantic, &none, 0), DI_OK);
    EXPECT_TRUE(none.names.empty());
    char name[] = "Wheel Mix";
    DIDEVICEINSTANCEA made{};
    ASSERT_EQ(Input()->ConfigureDevices(nullptr, reinterpret_cast<DICONFIGUREDEVICESPARAMSA*>(name), 0x10000, &made),
              DI_OK);
    Semantic all;
    ASSERT_EQ(Input()->EnumDevicesBySemantics(nullptr, &format, CollectSemantic, &all, 0x40000), DI_OK);
    EXPECT_EQ(all.names, (std::vector<std::string>{"Test Stick", "Wheel Mix"}));
    EXPECT_EQ(all.flags, (std::vector<DWORD>{0x22, 0x22}));
    // Another genre: virtual devices only.
    DIACTIONFORMATA other = Format(actions, 0x02000000);
    Semantic virtualOnly;
    ASSERT_EQ(Input()->EnumDevicesBySemantics(nullptr, &other, CollectSemantic, &virtualOnly, 0x40000), DI_OK);
    EXPECT_EQ(virtualOnly.names, (std::vector<std::string>{"Wheel Mix"}));
    // This user: only devices whose stored map is the user's.
    Semantic mine;
    ASSERT_EQ(Input()->EnumDevicesBySemantics("Bob", &format, CollectSemantic, &mine, 0x40000 | DIEDBSFL_THISUSER),
              DI_OK);
    EXPECT_TRUE(mine.names.empty());
}

} // namespace
