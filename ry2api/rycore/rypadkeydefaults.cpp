#include "ry2api/rycore/rypad.h"

namespace {

// DirectInput key codes of the keyboard's default controls.
enum : int32_t {
    kKeySpace = 0x39,
    kKeyUp = 0xC8,
    kKeyLeft = 0xCB,
    kKeyRight = 0xCD,
    kKeyDown = 0xD0,
};

// Whether the keyboard slot's mapping gives the key to any control.
bool Binds(const RyPadDeviceRecord& d, int32_t key)
{
    for (const RyPadMappingEntry& e : d.mapping.entries)
        if (e.kind == KEYDIGITAL && e.index == key)
            return true;
    return false;
}

} // namespace

const int32_t RyPadAcceptKeys[3] = {0x1C, 0x9C, kKeySpace};

bool RyPadIsAcceptKey(int32_t key)
{
    for (const int32_t accept : RyPadAcceptKeys)
        if (key == accept)
            return true;
    return false;
}

int32_t RyPadKeyboardDefaultKey(const RyPadInputContext* c, int32_t slot, int32_t control)
{
    // The first player's keyboard slots: the second player's keep their own keys.
    if (!c || (slot != 10 && slot != 11) || control < 0 || control >= c->controlCount || control >= RY_PAD_CONTROLS)
        return -1;
    const RyPadLogicalControl& l = c->controls[control];
    int32_t key = -1;
    if (l.output == 0)
        key = l.direction == 1 ? kKeyLeft : kKeyRight;
    else if (l.output == 1)
        key = l.direction == 1 ? kKeyUp : kKeyDown;
    else if (l.output < 0 && l.buttonBit == 6)
        key = kKeySpace; // cross: jump
    if (key < 0)
        return -1;
    // A key the data gives to a control of this slot, or of another keyboard
    // slot that plays on a port, keeps that meaning alone.
    for (int32_t s = 10; s < 14; ++s) {
        if (s != slot) {
            bool playing = false;
            for (const RyPadPort& p : RyPadPorts)
                playing = playing || (p.active && p.pad == s);
            if (!playing)
                continue;
        }
        if (Binds(c->devices[s], key))
            return -1;
    }
    return key;
}
