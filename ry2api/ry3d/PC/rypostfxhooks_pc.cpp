/*
 * Gathers engine routines that are mostly independent of one another: the current irradiance
 * modifier, suffix substitution in file names, the closest point on a segment, and queries on the
 * pad layer. Suffix substitution works in the caller's buffer against a shared table, built on
 * first use. The pad routines read the shared context, ports and records, and RyPadStateRefresh
 * also obeys ryInputFocus and ryPadRawAccess.
 */
#include "ry2api/ry3d/PC/rypostfxhooks_pc.h"

#include "ry2api/rycore/ryfile/rypath.h"
#include "ry2api/rycore/rypad.h"

#include <cmath>
#include <cstring>

RyIrradianceModifier* ryCurrentIrradianceModifier = nullptr;

RyIrradianceValues ryIrradianceDefaults = {};

RyIrradianceModifier::RyIrradianceModifier()
{
    keep = 0;
    ryCurrentIrradianceModifier = this;
    // Copied once, so a later change to ryIrradianceDefaults reaches only modifiers built after
    // it.
    values = ryIrradianceDefaults;
}

RyIrradianceModifier::~RyIrradianceModifier()
{
    // Tests whether any modifier is current, not whether it is this one, so destroying an older
    // modifier also clears a newer one.
    if (!keep && ryCurrentIrradianceModifier)
        ryCurrentIrradianceModifier = nullptr;
}

namespace {

// Takes an unsigned char so that bytes from 0x80 up compare as positive; 0xC0 becomes 0xE0 just as
// 'W' (87) becomes 'w' (119).
unsigned char Fold(unsigned char c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDF))
        return static_cast<unsigned char>(c + 32);
    return c;
}

} // namespace

int32_t RyFileSetPlatformExt(char* destination, uint32_t size, const char* source)
{
    if (!destination || size == 0)
        return 0;
    const size_t sourceLength = source ? std::strlen(source) : 0;
    const size_t n = sourceLength < size - 1 ? sourceLength : size - 1;
    if (n)
        std::memcpy(destination, source, n);
    destination[n] = 0;
    // A cut name has lost its real ending, so it is not matched: with size 8, "long_wii.ghg"
    // leaves "long_wi" and returns 0.
    if (n < sourceLength)
        return 0;
    if (RyFilePlatformExtCount == 0)
        RyFileBuildPlatformExtTable();
    for (const RyFilePlatformExt& e : RyFilePlatformExtTable) {
        const size_t length = size_t(uint8_t(e.length));
        if (e.suffix[0] == 0)
            break;
        if (length == 0 || length > 12 || length > n)
            continue;
        // Suffixes are stored back to front, so suffix[0] meets the last character of the name;
        // one ending in "wav" starts with "vaw".
        bool match = true;
        for (size_t k = 0; k < length && match; ++k)
            match = Fold(static_cast<unsigned char>(destination[n - 1 - k])) ==
                    Fold(static_cast<unsigned char>(e.suffix[k]));
        if (!match)
            continue;
        // The name already has this platform's suffix and stays as typed, letter case included.
        if (e.platform == 4)
            return 1;
        for (const RyFilePlatformExt& own : RyFilePlatformExtTable) {
            if (own.suffix[0] == 0 && own.length != 0)
                break;
            if (own.platform != 4 || own.kind != e.kind)
                continue;
            const size_t ownLength = size_t(uint8_t(own.length));
            const size_t stem = n - length;
            // Checked before the first write, so a replacement that does not fit leaves the copied
            // name intact; size - 1 keeps room for the terminator.
            if (ownLength > 12 || stem + ownLength > size - 1)
                return 0;
            for (size_t k = 0; k < ownLength; ++k)
                destination[stem + k] = own.suffix[ownLength - 1 - k];
            // The new suffix may be shorter, as when data_ps2.pak becomes data_pc.pak, so the end
            // has to be set again.
            destination[stem + ownLength] = 0;
            return 1;
        }
        return 0;
    }
    return 0;
}

float RySegmentClosestPoint(const float a[3], const float b[3], const float p[3], float out[3])
{
    const float d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // With a equal to b the inverse is 0, which makes t 0 and selects a without dividing by zero.
    const float inverse = length > 0.0f ? 1.0f / length : 0.0f;
    // t is a distance along the segment, not a fraction: for a = (0,0,0), b = (10,0,0), p =
    // (5,3,0) it is 5, and 10 * 5 * 0.1 gives x = 5.
    const float t = ((p[0] - a[0]) * d[0] + (p[1] - a[1]) * d[1] + (p[2] - a[2]) * d[2]) * inverse;
    float c[3];
    for (int i = 0; i < 3; ++i) {
        if (t <= 0.0f)
            c[i] = a[i];
        else if (t >= length)
            c[i] = b[i];
        else
            c[i] = a[i] + d[i] * t * inverse;
    }
    if (out)
        std::memcpy(out, c, sizeof c);
    const float e[3] = {p[0] - c[0], p[1] - c[1], p[2] - c[2]};
    return e[0] * e[0] + e[1] * e[1] + e[2] * e[2];
}

namespace {
constexpr int32_t kFirstKeyboardSlot = 10;
} // namespace

bool RyPadControlIsBound(int32_t pad, int32_t control, bool fromKeyboardSet, int32_t set)
{
    if (!RyPadContext)
        return false;
    int32_t slot = pad;
    if (fromKeyboardSet) {
        if (set < 0 || set >= RY_PAD_KEYBOARD_SETS || control < 0 || control >= RY_PAD_KEYBOARD_SET_CONTROLS)
            return false;
        // The pad argument plays no part for a keyboard set; the slot comes from the set number
        // alone.
        slot = RyPadKeyboardSlotFor(kFirstKeyboardSlot, set);
    } else if (pad < 0 || pad >= RY_PAD_BINDING_PADS || control < 0 || control >= RY_PAD_BINDING_CONTROLS) {
        return false;
    }
    // The pad range admits controls up to 94, but a mapping has only RY_PAD_CONTROLS entries, so
    // this check guards the array index below.
    if (slot < 0 || slot >= RY_PAD_SLOTS || control >= RY_PAD_CONTROLS)
        return false;
    return RyPadContext->devices[slot].mapping.entries[control].kind != NOTSET;
}

uint32_t ryPadBindingDisplay = 0;

void RyPadSetBindingDisplay(uint32_t value) { ryPadBindingDisplay = value; }

RyInputFocus ryInputFocus = {};
uint8_t ryPadRawAccess = 0;

bool RyPadStateRefresh(RyPadState* state)
{
    if (!state)
        return false;
    const int32_t port = state->port;
    const bool ownRecord = port >= 0 && port < RY_PAD_RECORDS;
    int32_t pad = -1;
    if (port >= 0 && port < RY_PAD_PORT_COUNT && RyPadPorts[port].active && RyPadPorts[port].pad >= 0 &&
        RyPadPorts[port].pad < RY_PAD_RECORDS)
        pad = RyPadPorts[port].pad;
    // Without raw access only an active port's pad counts. With it, the record numbered like the
    // port replaces the mapped pad, and an unmapped port qualifies only if that record's connected
    // bit 0 is set.
    if (pad < 0) {
        if (ryPadRawAccess && ownRecord && (RyPadRecords[port].connected & 1))
            pad = port;
    } else if (ryPadRawAccess) {
        pad = ownRecord ? port : -1;
    }
    if (pad < 0) {
        state->flags &= ~RY_PAD_STATE_PRESENT;
        return false;
    }

    const RyPadRecord& r = RyPadRecords[pad];
    std::memcpy(state->sticks, r.sticks, sizeof state->sticks);
    state->analogue[0] = r.shoulders[0];
    state->analogue[1] = r.shoulders[2];
    state->analogue[2] = r.shoulders[1];
    state->analogue[3] = r.shoulders[3];
    state->buttons = r.buttons;
    state->pressed = r.pressed;
    state->released = r.released;
    std::memcpy(state->leftStick, r.leftStick, sizeof state->leftStick);
    std::memcpy(state->rightStick, r.rightStick, sizeof state->rightStick);
    std::memcpy(state->pressures, r.pressures, sizeof state->pressures);
    state->stickDirections = r.stickDirections;
    state->newStickDirections = r.newStickDirections;
    // Bit 0 alone means present, while any non-zero value sets the connected flag; a value of 2
    // gives connected but not present.
    const bool present = (r.connected & 1) != 0;
    state->flags = (state->flags & ~(RY_PAD_STATE_CONNECTED | RY_PAD_STATE_PRESENT)) |
                   (r.connected ? RY_PAD_STATE_CONNECTED : 0u) | (present ? RY_PAD_STATE_PRESENT : 0u);

    // Blanking follows the copy and leaves the flags and the result alone, so a blocked pad still
    // reports as present.
    if (state != ryInputFocus.padState && ryInputFocus.blockInput) {
        state->buttons = 0;
        state->pressed = 0;
        std::memset(state->sticks, 127, sizeof state->sticks);
        std::memset(state->analogue, 0, sizeof state->analogue);
    }
    return present;
}
