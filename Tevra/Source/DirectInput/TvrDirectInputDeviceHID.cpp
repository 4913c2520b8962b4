/*
 * Presents a host HID device as a DirectInput joystick. Free functions translate HID usages into
 * object ids, state offsets and type GUIDs, and scale raw values into the range the game asked
 * for. Without an action map, Poll takes a snapshot of the joystick state and GetDeviceData
 * reports what differs between the last two; with one, Poll reads the mapped elements and
 * GetDeviceData hands out those values. Ranges and calibration live in the HID elements, and the
 * widen and learn switches in the device record, not in this class. Force feedback is opened when
 * an effect or the auto-centre property first needs it.
 */
#include "Tevra/Source/DirectInput/TvrDirectInputDeviceHID.h"

#include "Tevra/Source/DirectInput/TvrActionMaps.h"
#include "Tevra/Source/DirectInput/TvrDirectInput8.h"
#include "Tevra/Source/DirectInput/TvrDirectInputEffect.h"
#include "host/hid/HIDDevices.h"
#include "platform/foundation/system/Clock.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <type_traits>

namespace {

// These GUIDs share everything but their first field.
constexpr GUID ObjectGUID(DWORD first)
{
    return GUID{first, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
}

} // namespace

const GUID GUID_XAxis = ObjectGUID(0xA36D02E0);
const GUID GUID_YAxis = ObjectGUID(0xA36D02E1);
const GUID GUID_ZAxis = ObjectGUID(0xA36D02E2);
// The values do not follow axis order: Rx and Ry are F4 and F5, while Rz continues from Z with E3.
// Games compare against these exact GUIDs, so they must not be renumbered.
const GUID GUID_RxAxis = ObjectGUID(0xA36D02F4);
const GUID GUID_RyAxis = ObjectGUID(0xA36D02F5);
const GUID GUID_RzAxis = ObjectGUID(0xA36D02E3);
const GUID GUID_Slider = ObjectGUID(0xA36D02E4);
const GUID GUID_Button = ObjectGUID(0xA36D02F0);
// Its second field differs from that of the others, so ObjectGUID cannot build it.
const GUID GUID_Key = {0x55728220, 0xD33C, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_POV = ObjectGUID(0xA36D02F2);
const GUID GUID_Unknown = ObjectGUID(0xA36D02F3);

namespace Tevra {

namespace hid = host::hid;

namespace {

// The limits are tested before the cast because converting an out-of-range float to an integer is
// undefined. float(INT32_MAX) rounds up to 2147483648, so >= is needed to catch that value. NaN
// gives low, and fractions are cut toward zero: -3.7 becomes -3.
int32_t TruncClamp(float value, int32_t low, int32_t high)
{
    if (!(value == value))
        return low;
    if (value <= float(low))
        return low;
    if (value >= float(high))
        return high;
    return int32_t(value);
}

// The name into a fixed field, cut and terminated.
template <size_t N>
void CopyName(char (&field)[N], const char* text)
{
    std::snprintf(field, N, "%s", text ? text : "");
}

} // namespace

// The low byte holds the kind of object, which EnumObjects tests against the DIDFT flags and
// GetDeviceData switches on; the number sits above it. The X axis, usage 0x30, gives 0x3003, and
// button usage 3 gives 0x020C, since buttons count from 0 here. SetActionMapA hands these ids to
// StoreActionMap, so changing the scheme would break maps already stored.
DWORD HIDElementObjectID(int32_t page, int32_t usage)
{
    if (page == 7)
        return (DWORD(usage) << 8) | 0x0C;
    if (page == 9)
        return ((DWORD(usage - 1) & 0xFFFF) << 8) | 0x0C;
    if (page == 1 && usage >= 0x30 && usage <= 0x36)
        return (DWORD(usage) << 8) | 0x03;
    if (page == 1 && usage == 0x39)
        return 0x3910;
    return (DWORD(usage) << 8) | 0x04000000;
}

// Offsets are byte positions in DIJOYSTATE: usage 0x32 gives 8, and button usage 1 gives 48, the
// first byte after the axes, sliders and hats.
DWORD HIDElementOffset(int32_t page, int32_t usage)
{
    if (page == 1 && usage >= 0x30 && usage <= 0x35)
        return DWORD(usage - 0x30) * 4;
    if (page == 1 && usage == 0x36)
        return 24;
    if (page == 1 && usage == 0x39)
        return 32;
    if (page == 9)
        return DWORD(47 + usage);
    return 0;
}

const GUID& HIDElementTypeGUID(int32_t page, int32_t usage)
{
    // Indexed by usage minus 0x30, so the order must follow the HID usages X, Y, Z, Rx, Ry, Rz,
    // slider.
    static const GUID* const kAxes[] = {&GUID_XAxis, &GUID_YAxis, &GUID_ZAxis, &GUID_RxAxis, &GUID_RyAxis,
                                        &GUID_RzAxis, &GUID_Slider};
    if (page == 1 && usage >= 0x30 && usage <= 0x36)
        return *kAxes[usage - 0x30];
    if (page == 1 && usage == 0x39)
        return GUID_POV;
    if (page == 9)
        return GUID_Button;
    if (page == 7)
        return GUID_Key;
    return GUID_Unknown;
}

// The reverse of HIDElementOffset, but several offsets share a usage: both sliders map to 0x36 and
// all four hats to 0x39. Offset 8 gives usage 0x32, and offset 50 gives button usage 3. Buttons
// stop at offset 79, the 32 of DIJOYSTATE. On false, page has been written but usage has not.
bool HIDUsageAtOffset(DWORD offset, int32_t& page, int32_t& usage)
{
    page = 1;
    if (offset <= 20 && offset % 4 == 0)
        usage = 0x30 + int32_t(offset / 4);
    else if (offset == 24 || offset == 28)
        usage = 0x36;
    else if (offset >= 32 && offset <= 44 && offset % 4 == 0)
        usage = 0x39;
    else if (offset >= 48 && offset < 80) {
        page = 9;
        usage = int32_t(offset - 48) + 1;
    } else
        return false;
    return true;
}

// Maps a raw value to userMin..userMax. Without a centre it is one line across the calibrated
// span; with one, two lines meet at the middle of the range, with a dead zone between them. For
// example, with calibration 0..255, dead zone 120..136 and range -1000..1000, raw 60 gives 0 -
// 1000 * (120 - 60) / 120 = -500. While learning, the call also changes the element's calibration.
int32_t ScaleHIDAxis(hid::HIDElementRecord& e, int32_t v, bool learn, bool widen, const hid::HIDDeviceRecord* device)
{
    // Widened to 64 bits first, since max - min can overflow an int32 for elements that use the
    // full range.
    const float L = float(int64_t(e.max) - e.min);
    const float R = float(int64_t(e.userMax) - e.userMin);
    const float rangeMin = float(e.userMin);
    const bool adapt = learn && e.autoCalibrate;
    if (adapt) {
        // Stretched before use, so the current value always lies inside the calibration at this
        // point.
        e.calMin = std::min(e.calMin, v);
        e.calMax = std::max(e.calMax, v);
    }
    // Makes the calibration reach at least low and high, then keeps it 15% of the raw span away
    // from either raw limit. For raw 0..255 the margin d is 38, so calMin ends at 38 or above and
    // calMax at 217 or below. The element keeps the new limits after the call.
    auto narrow = [&](float low, float high) {
        e.calMin = std::min(e.calMin, TruncClamp(low, INT32_MIN, INT32_MAX));
        e.calMax = std::max(e.calMax, TruncClamp(high, INT32_MIN, INT32_MAX));
        const int32_t d = std::max(0, TruncClamp(0.15f * L, INT32_MIN, INT32_MAX));
        e.calMin = int32_t(std::max<int64_t>(e.calMin, int64_t(e.min) + d));
        e.calMax = int32_t(std::min<int64_t>(e.calMax, int64_t(e.max) - d));
        return d;
    };
    // A game may set userMin above userMax to reverse an axis. R is then negative and turns the
    // direction round, but the clamp still needs its bounds in order.
    const int32_t low = std::min(e.userMin, e.userMax);
    const int32_t high = std::max(e.userMin, e.userMax);
    float result = 0;
    if (!e.hasCentre) {
        const int32_t d = adapt ? narrow(0.125f * L, 0.875f * L) : 0;
        const float span = float(int64_t(e.calMax) - e.calMin);
        // A calibration without a span reads as the range minimum.
        if (span == 0.0f)
            return TruncClamp(rangeMin, low, high);
        // Outside learning d is 0: with calibration 0..255 and range 0..1000, raw 51 gives 51 *
        // 1000 / 255 = 200.
        result = (float(v) - float(e.calMin) + float(d)) * R / span + rangeMin;
    } else {
        float half = R / 2;
        const float mid = rangeMin + half;
        bool centreFormula = false;
        // Usages 4 and 5 are joystick and gamepad. With half stretched by 1.4 and the result
        // clamped at the end, full output is reached at about 71% of the travel. The calibration
        // is not narrowed in this case.
        if (widen && device && (device->usage == 4 || device->usage == 5)) {
            half = half * 1.4f;
            centreFormula = adapt;
        } else if (adapt) {
            narrow(float(e.centre) - 0.375f * L, float(e.centre) + 0.375f * L);
            centreFormula = true;
        }
        if (e.calMax == e.calMin)
            return TruncClamp(rangeMin, low, high);
        // While learning, the stored dead zone is ignored and both edges fall on the centre.
        const float lowEdge = centreFormula ? float(e.centre) : float(e.deadZoneLow);
        const float highEdge = centreFormula ? float(e.centre) : float(e.deadZoneHigh);
        // A side whose travel is zero or negative is never used as a divisor; values there go
        // straight to a range limit.
        const float below = lowEdge - float(e.calMin);
        const float above = float(e.calMax) - highEdge;
        if (float(v) < lowEdge)
            result = below > 0 ? mid - half * (lowEdge - float(v)) / below : float(low);
        else if (float(v) > highEdge)
            result = above > 0 ? mid + half * (float(v) - highEdge) / above : float(high);
        else
            result = mid;
    }
    // Needed because raw values may lie outside the calibration, and widened axes overshoot by
    // design.
    return TruncClamp(result, low, high);
}

DWORD HIDHatPosition(const hid::HIDElementRecord& e, int32_t v)
{
    // A hat at rest commonly reports a value outside its logical range, and all ones is
    // DirectInput's mark for a centred hat. Equal limits are caught here too, since they would
    // divide by zero below.
    if (v < e.min || v > e.max || e.max == e.min)
        return 0xFFFFFFFFu;
    return DWORD((int64_t(v) - e.min) * (36000 / (int64_t(e.max) - e.min)));
}

// The record is borrowed: the destructor does not free it, so it must outlive the device. It may
// be null, and Device() then answers null.
TvrDirectInputDeviceHID::TvrDirectInputDeviceHID(TvrDeviceRecord* record) : fRecord(record) {}

TvrDirectInputDeviceHID::~TvrDirectInputDeviceHID()
{
    if (fForceFeedback)
        hid::FFReleaseDevice(fForceFeedback);
}

hid::HIDDeviceRecord* TvrDirectInputDeviceHID::Device() const
{
    return fRecord ? fRecord->device : nullptr;
}

bool TvrDirectInputDeviceHID::IsJoystickFormat() const
{
    // The formats are recognised by address, so a game's own copy of either one is not treated as
    // a joystick format.
    return IsDataFormat(&c_dfDIJoystick) || IsDataFormat(&c_dfDIJoystick2);
}

// Opened on first use and then cached until the destructor releases it. A failed open resets the
// reference, so the next call tries again. Null also means that the record has no force feedback
// service.
hid::FFDeviceObjectReference TvrDirectInputDeviceHID::ForceFeedbackDevice()
{
    if (!fForceFeedback && fRecord && fRecord->forceFeedback && fRecord->forceFeedbackService)
        if (hid::FFCreateDevice(fRecord->forceFeedbackService, &fForceFeedback) != hid::FF_OK)
            fForceFeedback = nullptr;
    return fForceFeedback;
}

// Returns the first match in element order, or null if no input element carries the id.
hid::HIDElementRecord* TvrDirectInputDeviceHID::FindElementByID(DWORD objectID) const
{
    for (auto* e = hid::GetFirstHIDElement(Device(), hid::kMaskInput); e; e = hid::GetNextHIDElement(e, hid::kMaskInput))
        if (HIDElementObjectID(e->usagePage, e->usage) == objectID)
            return e;
    return nullptr;
}

hid::HIDElementRecord* TvrDirectInputDeviceHID::FindElementByOffset(DWORD offset) const
{
    int32_t page = 0, usage = 0;
    if (!HIDUsageAtOffset(offset, page, usage))
        return nullptr;
    for (auto* e = hid::GetFirstHIDElement(Device(), hid::kMaskInput); e; e = hid::GetNextHIDElement(e, hid::kMaskInput))
        if (e->usagePage == page && e->usage == usage)
            return e;
    return nullptr;
}

// With an action map this only refreshes the mapped values. Otherwise it moves the snapshots
// along, so GetDeviceData depends on Poll being called to see anything new.
HRESULT TvrDirectInputDeviceHID::Poll()
{
    if (fActionMapSet) {
        for (MappingEntry& m : fMappings) {
            m.value = 0;
            if (m.element)
                m.value = hid::GetHIDElementValue(Device(), m.element);
        }
        return DI_OK;
    }
    // The older snapshot is replaced on each call, so GetDeviceData can report only the changes
    // between the last two polls.
    fPrevious = fCurrent;
    return GetDeviceState(sizeof(fCurrent), &fCurrent);
}

HRESULT TvrDirectInputDeviceHID::GetDeviceState(DWORD size, void* data)
{
    if (!GetDataFormat())
        return DIERR_NOTINITIALIZED;
    if (!data)
        return E_INVALIDARG;
    // Cleared before the acquisition check, so a caller that ignores the error reads zeros and not
    // stale input. Poll relies on this as well: after a loss, the current snapshot shows every
    // button released.
    std::memset(data, 0, size);
    // A device that has left the HID list is treated like one that lost focus: it becomes
    // unacquired, and the game must call Acquire again.
    if (!IsAcquired() || !hid::IsHIDDeviceInList(Device())) {
        Unacquire();
        return DIERR_NOTACQUIRED;
    }
    if (!IsJoystickFormat())
        return E_INVALIDARG;
    // c_dfDIJoystick has room for 32 buttons and c_dfDIJoystick2 for 128.
    const int maxButton = IsDataFormat(&c_dfDIJoystick) ? 32 : 128;
    DIJOYSTATE2 state{};
    // In usage order from 0x30, so usage minus 0x30 picks the field; usage 0x36 goes to the first
    // slider.
    LONG* axes[7] = {&state.lX, &state.lY, &state.lZ, &state.lRx, &state.lRy, &state.lRz, &state.rglSlider[0]};
    hid::HIDDeviceRecord* device = Device();
    for (auto* e = hid::GetFirstHIDElement(device, hid::kMaskInput); e; e = hid::GetNextHIDElement(e, hid::kMaskInput)) {
        const int32_t v = hid::GetHIDElementValue(device, e);
        if (e->type == hid::kElementInputMisc && e->usagePage == 1) {
            // Learning is off here, so reading the state never alters the calibration.
            if (e->usage >= 0x30 && e->usage <= 0x36)
                *axes[e->usage - 0x30] = ScaleHIDAxis(*e, v, false, fRecord->widen != 0, device);
            else if (e->usage == 0x39)
                state.rgdwPOV[0] = HIDHatPosition(*e, v);
        } else if ((e->type == hid::kElementInputMisc && e->usagePage == 9) || e->type == hid::kElementInputButton) {
            // HID numbers buttons from 1: usage 3 sets rgbButtons[2]. Usages past the format's
            // last button are dropped.
            if (v != 0 && e->usage >= 1 && e->usage <= maxButton)
                state.rgbButtons[e->usage - 1] = 0x80;
        }
    }
    // Works for both formats because DIJOYSTATE is the leading part of DIJOYSTATE2. The copy stops
    // at the caller's size or the format's, whichever is smaller.
    std::memcpy(data, &state, std::min<size_t>(size, GetDataFormat()->dwDataSize));
    return DI_OK;
}

HRESULT TvrDirectInputDeviceHID::GetDeviceData(DWORD recordSize, DIDEVICEOBJECTDATA* records, DWORD* inOut,
                                               DWORD flags)
{
    // A count of 0 needs no record buffer.
    if (!inOut || (*inOut && (!records || recordSize < sizeof(DIDEVICEOBJECTDATA))))
        return E_INVALIDARG;
    auto* bytes = reinterpret_cast<uint8_t*>(records);
    const DWORD room = *inOut;
    DWORD written = 0;
    auto write = [&](const DIDEVICEOBJECTDATA& d) {
        std::memcpy(bytes + size_t(written) * recordSize, &d, sizeof(d));
        ++written;
    };
    // Every action with an element yields one record per call, changed or not, in the order of the
    // action map. When the room runs out, the rest are left out.
    if (fActionMapSet) {
        for (MappingEntry& m : fMappings) {
            if (!m.element)
                continue;
            if (written >= room)
                break;
            DWORD data = DWORD(m.value);
            // The low byte is the kind that HIDElementObjectID put there: button, hat or axis.
            // Other kinds pass their raw value through.
            switch (m.objectID & 0xFF) {
            case 0x0C: data = m.value ? 0x80 : 0; break;
            case 0x10: data = HIDHatPosition(*m.element, m.value); break;
            case 0x03: data = DWORD(ScaleHIDAxis(*m.element, m.value, fRecord->learn != 0, false, nullptr)); break;
            default: break;
            }
            write(DIDEVICEOBJECTDATA{0, data, DWORD(GetMilliseconds()), 0, m.appData});
            // Once handed out, the value reads as 0 until the next Poll. With DIGDD_PEEK as the
            // sole flag it is kept.
            if (flags != DIGDD_PEEK)
                m.value = 0;
        }
        *inOut = written;
        return DI_OK;
    }
    if (!IsDataFormat(&c_dfDIJoystick))
        return DIERR_NOTBUFFERED;
    // The 12 values are the first 48 bytes of the state: six axes, two sliders and four hats.
    // Neither snapshot is changed below, so a second call without a Poll in between reports the
    // same differences.
    DWORD now[12], before[12];
    std::memcpy(now, &fCurrent, sizeof(now));
    std::memcpy(before, &fPrevious, sizeof(before));
    for (int i = 0; i < 12 + 32; ++i) {
        const bool differs = i < 12 ? now[i] != before[i] : fCurrent.rgbButtons[i - 12] != fPrevious.rgbButtons[i - 12];
        if (!differs)
            continue;
        if (written >= room) {
            *inOut = written;
            // Returned once a further change finds no room; the records already written are valid
            // and counted.
            return DI_BUFFEROVERFLOW;
        }
        // Index 2 is the Z axis at offset 8; index 14 is the third button at offset 50.
        const DWORD offset = i < 12 ? DWORD(i * 4) : DWORD(48 + i - 12);
        write(DIDEVICEOBJECTDATA{offset, i < 12 ? now[i] : fCurrent.rgbButtons[i - 12], 0, 0, 0});
    }
    *inOut = written;
    return DI_OK;
}

HRESULT TvrDirectInputDeviceHID::GetCapabilities(DIDEVCAPS* caps)
{
    // Six DWORDs are the older, shorter form of the structure, which ends at dwPOVs.
    if (!caps || caps->dwSize < 6 * sizeof(DWORD))
        return E_INVALIDARG;
    hid::HIDDeviceRecord* device = Device();
    caps->dwFlags = fRecord && fRecord->forceFeedback ? 0x10B : 0x0B;
    caps->dwDevType = fRecord ? fRecord->instance.dwDevType : 0;
    caps->dwAxes = device ? DWORD(device->axis) : 0;
    caps->dwButtons = device ? DWORD(device->buttons) : 0;
    caps->dwPOVs = device ? DWORD(device->hats) : 0;
    // Only callers with the longer structure have these fields. The size is capped at that of
    // DIDEVCAPS, so a larger dwSize cannot push the memset past the end.
    if (caps->dwSize >= 25) {
        const size_t tail = std::min<size_t>(caps->dwSize, sizeof(DIDEVCAPS)) - offsetof(DIDEVCAPS, dwFFSamplePeriod);
        std::memset(&caps->dwFFSamplePeriod, 0, tail);
    }
    return DI_OK;
}

HRESULT TvrDirectInputDeviceHID::GetObjectInfoA(DIDEVICEOBJECTINSTANCEA*, DWORD object, DWORD how)
{
    if (how != DIPH_BYOFFSET || !IsJoystickFormat() || !FindElementByOffset(object))
        return E_INVALIDARG;
    return DI_OK;
}

HRESULT TvrDirectInputDeviceHID::GetDeviceInfoA(DIDEVICEINSTANCEA* out)
{
    if (!out)
        return E_INVALIDARG;
    hid::HIDDeviceRecord* device = Device();
    // These are HID desktop usages: 2 mouse, 4 joystick, 5 gamepad, 6 keyboard. Any other usage,
    // or no device, leaves dwDevType as the caller had it.
    switch (device ? device->usage : 0) {
    case 2: out->dwDevType = 0x00010012; break;
    case 4: out->dwDevType = 0x00010014; break;
    case 5: out->dwDevType = 0x00010015; break;
    case 6: out->dwDevType = 0x00010013; break;
    default: break;
    }
    return DI_OK;
}

// One body for the A and W forms, which differ in the character type of the name. The instance
// lives on the stack, so a callback must copy whatever it wants to keep.
template <class Instance, class Callback>
HRESULT TvrDirectInputDeviceHID::EnumObjects(Callback callback, void* ref, DWORD flags)
{
    if (!GetDataFormat())
        return DIERR_NOTINITIALIZED;
    if (!callback)
        return E_INVALIDARG;
    // Asking for force feedback objects on a device without them is a success that reports
    // nothing.
    if ((flags & (DIDFT_FFACTUATOR | DIDFT_FFEFFECTTRIGGER)) && !(fRecord && fRecord->forceFeedback))
        return DI_OK;
    for (auto* e = hid::GetFirstHIDElement(Device(), hid::kMaskInput); e; e = hid::GetNextHIDElement(e, hid::kMaskInput)) {
        Instance instance;
        // Also terminates the name, as the loop below copies at most 255 characters and adds no
        // terminator.
        std::memset(&instance, 0, sizeof(instance));
        instance.dwSize = sizeof(Instance);
        instance.guidType = HIDElementTypeGUID(e->usagePage, e->usage);
        instance.dwOfs = HIDElementOffset(e->usagePage, e->usage);
        instance.dwType = HIDElementObjectID(e->usagePage, e->usage);
        instance.dwFlags = 0;
        // At most 256 units of the name.
        for (int i = 0; i < 255 && e->name[i]; ++i)
            instance.tszName[i] = std::remove_reference_t<decltype(instance.tszName[0])>(uint8_t(e->name[i]));
        instance.wUsagePage = WORD(e->usagePage);
        instance.wUsage = WORD(e->usage);
        // Flags of 0 report every element. DIDFT_AXIS or DIDFT_BUTTON must stand alone and is
        // tested against the kind bits: the X axis type 0x3003 passes for axes. Actuator combined
        // with axis reports elements at offset 0. Other combinations report nothing unless they
        // include that pair.
        bool report = false;
        if (flags == 0)
            report = true;
        else if ((flags == DIDFT_AXIS || flags == DIDFT_BUTTON) && (instance.dwType & flags))
            report = true;
        else if ((flags & DIDFT_FFACTUATOR) && (flags & DIDFT_AXIS) && instance.dwOfs == 0)
            report = true;
        // A callback that returns 0 ends the enumeration, which still counts as a success.
        if (report && !callback(&instance, ref))
            break;
    }
    return DI_OK;
}

HRESULT TvrDirectInputDeviceHID::EnumObjectsA(LPDIENUMDEVICEOBJECTSCALLBACKA callback, void* ref, DWORD flags)
{
    return EnumObjects<DIDEVICEOBJECTINSTANCEA>(callback, ref, flags);
}

HRESULT TvrDirectInputDeviceHID::EnumObjectsW(LPDIENUMDEVICEOBJECTSCALLBACKW callback, void* ref, DWORD flags)
{
    return EnumObjects<DIDEVICEOBJECTINSTANCEW>(callback, ref, flags);
}

HRESULT TvrDirectInputDeviceHID::GetProperty(const GUID* property, DIPROPHEADER* header)
{
    const DIPropertyKey key = MakePropertyKey(property);
    if (key == MakePropertyKey(DIPROP_RANGE)) {
        if (!header || header->dwSize < sizeof(DIPROPRANGE))
            return E_INVALIDARG;
        auto* range = reinterpret_cast<DIPROPRANGE*>(header);
        range->lMin = 0;
        range->lMax = 255;
        return DI_OK;
    }
    if (key == MakePropertyKey(TVRPROP_ELEMENTINFO)) {
        // dwObj is looked up as an object id, so no other addressing mode is accepted.
        if (!header || header->dwSize < sizeof(TVRELEMENTINFO) || header->dwHow != DIPH_BYID)
            return E_INVALIDARG;
        hid::HIDElementRecord* e = FindElementByID(header->dwObj);
        if (!e)
            return DIERR_NOTFOUND;
        auto* info = reinterpret_cast<TVRELEMENTINFO*>(header);
        const int32_t raw = hid::GetHIDElementValue(Device(), e);
        info->rawValue = raw;
        // Processed by kind, as in GetDeviceState. For axes, ScaleHIDAxis may move the calibration
        // while learning is on, so this query can change the element.
        if (e->usagePage == 9)
            info->processedValue = raw ? 0x80 : 0;
        else if (e->usagePage == 1 && e->usage == 0x39)
            info->processedValue = LONG(HIDHatPosition(*e, raw));
        else
            info->processedValue = ScaleHIDAxis(*e, raw, fRecord->learn != 0, fRecord->widen != 0, Device());
        // The caller may pass this pointer back through SetProperty as a calibration source.
        info->element = e;
        info->fromVirtualDevice = 0;
        CopyName(info->deviceName, fRecord->instance.tszInstanceName);
        CopyName(info->elementName, e->name);
        info->deviceInstance = fRecord->instance.guidInstance;
        info->objectID = header->dwObj;
        return DI_OK;
    }
    if (key == MakePropertyKey(TVRPROP_FFDEVICE)) {
        if (!header || header->dwSize < sizeof(TVRFFDEVICE))
            return E_INVALIDARG;
        auto* ff = reinterpret_cast<TVRFFDEVICE*>(header);
        ff->forceFeedback = fRecord && fRecord->forceFeedback ? 1 : 0;
        ff->device = Device();
        return DI_OK;
    }
    return TvrDirectInputDevice::GetProperty(property, header);
}

HRESULT TvrDirectInputDeviceHID::SetProperty(const GUID* property, const DIPROPHEADER* header)
{
    const DIPropertyKey key = MakePropertyKey(property);
    if (key == MakePropertyKey(DIPROP_AUTOCENTER)) {
        if (!header || header->dwSize < sizeof(DIPROPDWORD))
            return E_INVALIDARG;
        // May open force feedback for the first time. The value goes to the device and is not
        // stored, so the base GetProperty will not find it.
        hid::FFDeviceObjectReference device = ForceFeedbackDevice();
        if (!device)
            return E_INVALIDARG;
        DWORD value = reinterpret_cast<const DIPROPDWORD*>(header)->dwData;
        return hid::FFDeviceSetForceFeedbackProperty(device, hid::FFPROP_AUTOCENTER, &value);
    }
    if (key == MakePropertyKey(TVRPROP_ELEMENTINFO)) {
        if (!header || header->dwSize < sizeof(TVRELEMENTINFO) || header->dwHow != DIPH_BYID)
            return E_INVALIDARG;
        hid::HIDElementRecord* e = FindElementByID(header->dwObj);
        if (!e)
            return DIERR_NOTFOUND;
        const hid::HIDElementRecord* from = reinterpret_cast<const TVRELEMENTINFO*>(header)->element;
        // Only an element of a listed device is taken as the source.
        bool known = false;
        // The pointer comes from the caller, so it is only compared, not followed, until a match
        // is found. Null never matches, because the loops visit only real elements.
        for (auto* d = hid::GetFirstHIDDevice(); d && !known; d = hid::GetNextHIDDevice(d))
            for (auto* x = hid::GetFirstHIDElement(d, hid::kMaskAll); x && !known; x = hid::GetNextHIDElement(x, hid::kMaskAll))
                known = x == from;
        if (!known)
            return E_INVALIDARG;
        // Only the calibration is copied; the target keeps its own user range.
        e->centre = from->centre;
        e->hasCentre = from->hasCentre;
        e->calMin = from->calMin;
        e->calMax = from->calMax;
        e->deadZoneLow = from->deadZoneLow;
        e->deadZoneHigh = from->deadZoneHigh;
        e->calibrated = from->calibrated;
        e->autoCalibrate = from->autoCalibrate;
        return DI_OK;
    }
    if (key == MakePropertyKey(TVRPROP_WIDENAXES) || key == MakePropertyKey(TVRPROP_LEARNCALIBRATION)) {
        if (!header || header->dwSize < sizeof(DIPROPDWORD) || !fRecord)
            return E_INVALIDARG;
        // Any non-zero value counts as on. The switch is kept in the record, so it also affects
        // other device objects built on the same record.
        const uint8_t on = reinterpret_cast<const DIPROPDWORD*>(header)->dwData != 0;
        (key == MakePropertyKey(TVRPROP_WIDENAXES) ? fRecord->widen : fRecord->learn) = on;
        return DI_OK;
    }
    if (key == MakePropertyKey(DIPROP_RANGE)) {
        if (!header || header->dwSize < sizeof(DIPROPRANGE) || header->dwHow != DIPH_BYOFFSET || !IsJoystickFormat())
            return E_INVALIDARG;
        hid::HIDElementRecord* e = FindElementByOffset(header->dwObj);
        if (!e)
            return DIERR_NOTFOUND;
        const auto* range = reinterpret_cast<const DIPROPRANGE*>(header);
        // Set on the element itself and used by ScaleHIDAxis from the next read. A minimum above
        // the maximum is accepted and reverses the axis.
        e->userMin = range->lMin;
        e->userMax = range->lMax;
        return DI_OK;
    }
    return TvrDirectInputDevice::SetProperty(property, header);
}

HRESULT TvrDirectInputDeviceHID::SetActionMapA(DIACTIONFORMATA* format, const char* user, DWORD)
{
    // The old map is dropped before the checks, so a refused call leaves no map and puts Poll and
    // GetDeviceData back to snapshots.
    fMappings.clear();
    fActionMapSet = 0;
    if (!format || (format->dwNumActions && !format->rgoAction))
        return E_INVALIDARG;
    std::vector<MappingEntry> table;
    try {
        // The count comes from the caller; if this allocation fails, it is answered as a bad
        // argument.
        table.reserve(format->dwNumActions);
    } catch (const std::bad_alloc&) {
        return E_INVALIDARG;
    }
    std::vector<ActionMapValue> stored;
    stored.reserve(format->dwNumActions);
    for (DWORD i = 0; i < format->dwNumActions; ++i) {
        const DIACTIONA& a = format->rgoAction[i];
        MappingEntry entry{a.uAppData, 0, nullptr, 0};
        // Actions without a mapping still get an entry, with id 0 and no element, so the table
        // matches the action list one to one. An id that matches no element is kept, but
        // GetDeviceData skips it.
        if (a.dwHow != 0 && a.dwFlags != DIA_APPNOMAP) {
            entry.objectID = a.dwObjID;
            entry.element = FindElementByID(a.dwObjID);
        }
        table.push_back(entry);
        stored.push_back(ActionMapValue{entry.appData, entry.objectID});
    }
    fMappings = std::move(table);
    // Set only once the table is complete. Values start at 0, so a Poll is needed before real
    // input appears.
    fActionMapSet = 1;
    hid::HIDDeviceRecord* device = Device();
    // Saved under vendor and product, so two devices of the same model share one map per user. The
    // outcome of the save does not affect the result.
    if (device)
        StoreActionMap(ActionMapHIDDeviceKey(device->vendorID, device->productID), user, stored.data(), stored.size());
    return DI_OK;
}

HRESULT TvrDirectInputDeviceHID::BuildActionMapA(DIACTIONFORMATA* format, const char* user, DWORD)
{
    hid::HIDDeviceRecord* device = Device();
    // Looks under the same vendor and product key that SetActionMapA stores to. The answer is
    // DI_OK even when there is no device to look up.
    if (device)
        ReadActionMap(ActionMapHIDDeviceKey(device->vendorID, device->productID), user, true, format);
    return DI_OK;
}

HRESULT TvrDirectInputDeviceHID::CreateEffect(const GUID& effect, const DIEFFECT* parameters, IDirectInputEffect** out)
{
    if (!out)
        return E_INVALIDARG;
    *out = nullptr;
    // Effects that address axes by object id are refused, and force feedback is not opened for
    // them.
    const bool objectIDs = parameters && (parameters->dwFlags & DIEFF_OBJECTIDS);
    hid::FFDeviceObjectReference device = objectIDs ? nullptr : ForceFeedbackDevice();
    if (!device)
        return E_INVALIDARG;
    auto* made = new (std::nothrow) TvrDirectInputEffectHID(device);
    if (!made)
        return E_OUTOFMEMORY;
    hid::FFEffectType type{};
    // A GUID that is not recognised is passed on as a null type, which leaves the decision to
    // Create.
    const bool known = EffectTypeOfGUID(effect, &type);
    const HRESULT result = made->Create(known ? &type : nullptr, parameters);
    // The unused effect is deleted here, Create's error is returned unchanged, and the caller's
    // pointer stays null.
    if (result != hid::FF_OK) {
        delete made;
        return result;
    }
    *out = MakeEffectAdapter(made);
    return *out ? DI_OK : E_OUTOFMEMORY;
}

// The GUID is ignored, so every effect gets the same answer; only force feedback support changes
// the dynamic parameters.
HRESULT TvrDirectInputDeviceHID::GetEffectInfoA(DIEFFECTINFOA* out, const GUID&)
{
    if (!out)
        return E_INVALIDARG;
    out->guid = GUID{};
    out->dwEffType = 0;
    out->dwStaticParams = 0;
    std::memset(out->tszName, 0, sizeof(out->tszName));
    out->dwDynamicParams = fRecord && fRecord->forceFeedback ? DIEP_DURATION | DIEP_SAMPLEPERIOD : 0;
    return DI_OK;
}

} // namespace Tevra
