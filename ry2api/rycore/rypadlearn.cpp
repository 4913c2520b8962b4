/*
 * Fills the input context with DirectInput devices, gives them to ports, and finds out which
 * control a player is pressing. RyPadInputStart creates the mouse and starts enumerations whose
 * callback, RyPadEnumDevice, puts joysticks in slots 4 to 9 and one shared keyboard in slots 10 to
 * 13; RyInputRelease undoes this. For learning, RyPadPollLearn polls the slots and
 * RyPadLearnCapture notes the first input found on each in learnCurrent. RyPadFindLearnedInput and
 * RyPadFindJoinDevice poll nothing themselves: they set learnRequestMask and read learnLatched, so
 * an answer comes from an earlier poll.
 */
#include "ry2api/rycore/rypad.h"
#include "ry2api/rycore/ryinputnames.h"
#include "ry2api/rycore/rypadmappings.h"
#include "ry2api/rycore/rystring.h"

#include "Tevra/Source/DirectInput/IDirectInput8.h"
#include "Tevra/Source/DirectInput/TvrDirectInputDeviceHID.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Slot at which the next RyPadPollLearn call goes on. It belongs to the program, not to a context,
// so two contexts polled in turn would share one position.
int16_t gLearnPollPosition;
uint32_t gJoystickCount;
int32_t gFirstJoystickSlot = -1;

constexpr uint32_t kGuidJoystickFirstWord = 0x6F1D2B70;
constexpr DWORD kDisclNoWinKey = 0x10;

// Builds the word from single bytes, lowest first, so the result doesn't depend on the host's byte
// order: A3 06 0D 5F gives 0x5F0D06A3.
uint32_t FirstWord(const GUID& g)
{
    uint8_t b[4];
    std::memcpy(b, &g, 4);
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

char Upper(char ch)
{
    // Without the unsigned cast, a signed char such as 0xE9 would be negative and miss the
    // accented range. There 0xE9 becomes 0xC9, while 0xF7 stays as it is because it is the
    // division sign in Latin-1, not a letter.
    const unsigned char u = static_cast<unsigned char>(ch);
    if ((u >= 'a' && u <= 'z') || (u >= 0xE0 && u != 0xF7))
        return char(u - 0x20);
    return ch;
}

// Tries the word at each position of the text. An empty text never matches, not even an empty
// word, as the loop doesn't run.
bool ContainsNoCase(const char* text, const char* word)
{
    const size_t n = std::strlen(word);
    for (const char* t = text; *t; ++t) {
        size_t i = 0;
        while (i < n && t[i] && Upper(t[i]) == Upper(word[i]))
            ++i;
        if (i == n)
            return true;
    }
    return false;
}

} // namespace

// Gives every axis the full signed 16-bit range, so that readings from different pads compare with
// the same limits, such as the 16384 of RyPadLearnCapture. Results are ignored: a device lacking
// an axis may refuse it without stopping the rest. Offsets refer to the data format, so
// DIJOYSTATE2's must already be set.
void RyPadSetAxisRanges(RyDIDevice* device)
{
    if (!device)
        return;
    auto set = [device](DWORD offset) {
        DIPROPRANGE range{};
        range.diph.dwSize = sizeof range;
        range.diph.dwHeaderSize = sizeof range.diph;
        range.diph.dwObj = offset;
        range.diph.dwHow = DIPH_BYOFFSET;
        range.lMin = -32768;
        range.lMax = 32767;
        device->SetProperty(DIPROP_RANGE, &range.diph);
    };
    // The eight position axes at the start of DIJOYSTATE2, sliders included.
    for (DWORD o = 0; o <= 28; o += 4)
        set(o);
    // The 24 velocity, acceleration and force axes. They start at 176, after 32 bytes of
    // positions, 16 of POVs and 128 of buttons.
    for (DWORD o = 176; o <= 268; o += 4)
        set(o);
}

// Enumeration callback; ref must be the RyPadInputContext. Every path returns DIENUM_CONTINUE, so
// a device that fails or isn't wanted doesn't keep the following ones from being seen.
BOOL RyPadEnumDevice(const DIDEVICEINSTANCEA* instance, void* ref)
{
    RyPadInputContext* c = static_cast<RyPadInputContext*>(ref);
    if (!instance || !c || !c->directInput)
        return DIENUM_CONTINUE;
    if (FirstWord(instance->guidProduct) == kGuidJoystickFirstWord) {
        for (int s = 0; s < 4; ++s) {
            c->devices[s].deviceOk = 0;
            c->devices[s].kind = 0;
        }
        return DIENUM_CONTINUE;
    }
    // The low byte is the device type and the higher ones hold the subtype and flags: 0x10215
    // gives 0x15, a gamepad.
    const DWORD type = instance->dwDevType & 0xFF;
    if (type == DI8DEVTYPE_KEYBOARD) {
        RyDIDevice* keyboard = nullptr;
        if (c->directInput->CreateDevice(GUID_SysKeyboard, &keyboard, nullptr) < 0 || !keyboard)
            return DIENUM_CONTINUE;
        keyboard->SetCooperativeLevel(c->window, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND | kDisclNoWinKey);
        keyboard->SetDataFormat(&c_dfDIKeyboard);
        keyboard->Acquire();
        DIDEVCAPS caps{};
        caps.dwSize = sizeof caps;
        keyboard->GetCapabilities(&caps);
        // The old keyboard goes only once the new one exists, so a failed creation leaves it in
        // use. With several keyboards, the last one enumerated stays.
        if (c->keyboard)
            c->keyboard->Release();
        c->keyboard = keyboard;
        RyPadInitKeyboardSlots(c);
        // The four slots borrow the pointer; the one reference belongs to c->keyboard. Releasing
        // it through a slot as well would release it too often.
        for (int s = 10; s < 14; ++s) {
            c->devices[s].device = keyboard;
            c->devices[s].buttonCount = 256;
        }
        return DIENUM_CONTINUE;
    }
    if (type != DI8DEVTYPE_JOYSTICK && type != DI8DEVTYPE_GAMEPAD)
        return DIENUM_CONTINUE;
    RyDIDevice* device = nullptr;
    if (c->directInput->CreateDevice(instance->guidInstance, &device, nullptr) < 0 || !device)
        return DIENUM_CONTINUE;
    int32_t slot = -1;
    // A free slot that already carries this product's GUID comes first, so a pad can return to its
    // old place: with 5 and 6 free and the GUID stored in 6, it takes 6. Otherwise the lowest free
    // slot is used.
    for (int s = 4; s < 10 && slot < 0; ++s)
        if (!c->devices[s].inUse && std::memcmp(c->devices[s].productGuid, &instance->guidProduct, 16) == 0)
            slot = s;
    for (int s = 4; s < 10 && slot < 0; ++s)
        if (!c->devices[s].inUse)
            slot = s;
    // The device was created before the search, so it has to be released here or its reference
    // would leak.
    if (slot < 0) {
        device->Release();
        return DIENUM_CONTINUE;
    }
    RyPadDeviceRecord& d = c->devices[slot];
    d.inUse = 1;
    if (gFirstJoystickSlot < 0)
        gFirstJoystickSlot = slot;
    DIDEVCAPS caps{};
    caps.dwSize = sizeof caps;
    d.deviceOk = device->GetCapabilities(&caps) >= 0;
    // The limits come before the narrowing casts, or 256 axes would turn into 0. They also keep
    // later loops inside the 128 buttons, 4 POVs and 32 axes of the state. If the query fails and
    // writes nothing, the zeroed caps give counts of 0.
    d.buttonCount = uint16_t(caps.dwButtons > 128 ? 128 : caps.dwButtons);
    d.povCount = uint8_t(caps.dwPOVs > 4 ? 4 : caps.dwPOVs);
    d.axisCount = uint8_t(caps.dwAxes > 32 ? 32 : caps.dwAxes);
    d.deadZone = 32;
    d.kind = 5;
    if (d.device && d.device != device)
        d.device->Release();
    d.device = device;
    std::memcpy(d.productGuid, &instance->guidProduct, 16);
    std::memset(d.name, 0, sizeof d.name);
    RyStrNCpy(d.name, instance->tszProductName, int32_t(sizeof d.name));
    // These pads count two buttons fewer than they report, 14 becoming 12. The check for at least
    // 2 prevents a negative result, which would wrap to a huge unsigned count.
    if (ContainsNoCase(d.name, "Saitek") && (ContainsNoCase(d.name, "P2600") || ContainsNoCase(d.name, "P2900")))
        d.buttonCount = uint16_t(d.buttonCount >= 2 ? d.buttonCount - 2 : 0);
    // DirectInput needs the data format before Acquire, and the axis ranges set below address axes
    // by their offset in it. The background level lets the pad be read while the window isn't in
    // front.
    device->SetDataFormat(&c_dfDIJoystick2);
    device->SetCooperativeLevel(c->window, DISCL_EXCLUSIVE | DISCL_BACKGROUND);
    device->Acquire();
    RyPadSetAxisRanges(device);
    RyPadApplyDescription(c, 6, slot, c->descriptionVariant, 0, 0, 1);
    ++gJoystickCount;
    return DIENUM_CONTINUE;
}

// Gives each port in turn the next slot that answers a poll. The slot position s runs on from port
// to port, so no slot is given twice, and once the slots run out the remaining ports stay as they
// were. A port keeps its pad only if no earlier slot answers: with pad 5 on port 0 and slot 4
// answering, port 0 gets 4 and port 1 goes on from 5.
void RyPadAutoAssignPorts(RyPadInputContext* c, int32_t ports)
{
    if (!c)
        return;
    int32_t s = 0;
    int32_t found = 0;
    for (int32_t p = 0; p < ports && p < RY_PAD_PORT_COUNT; ++p) {
        int32_t current = -1;
        if (RyPadPorts[p].active && RyPadPorts[p].pad >= 0 && RyPadPorts[p].pad < RY_PAD_RECORDS &&
            RyPadRecords[RyPadPorts[p].pad].connected)
            current = RyPadPorts[p].pad;
        for (; s < RY_PAD_SLOTS; ++s) {
            RyPadRawState raw;
            const RyPadDeviceRecord& d = c->devices[s];
            // The poll comes first and d is a reference, so kind is read as the poll leaves it.
            if (!RyPadPollDevice(c, s, &raw) || d.kind == 0 || (RyPadIsKeyboard(s) && !d.keyboardPresent))
                continue;
            if (s == current)
                break;
            if (++found >= 1) {
                RyPadAssign(p, s);
                RyPadRecords[s].connected = 1;
                RyPadApplyDescription(c, 6, s, c->descriptionVariant, 0, 0, 1);
                break;
            }
        }
        if (s >= RY_PAD_SLOTS)
            return;
        // Steps past the slot just kept or given, so the next port can't take it too.
        ++s;
    }
}

// Records what is held on one slot, once per request: the slot's bit moves from learnMask to
// learnedMask, and further calls return until it is asked for again. A slot with nothing held
// still counts as learned, with all kinds 0. For slots below 10, c->raw must hold that slot's own
// poll.
void RyPadLearnCapture(RyPadInputContext* c, int32_t slot)
{
    if (slot < 0 || slot >= RY_PAD_SLOTS)
        return;
    const uint32_t bit = 1u << slot;
    if (!(c->learnMask & bit) || (c->learnedMask & bit))
        return;
    c->learnMask &= ~bit;
    c->learnedMask |= bit;
    c->pending[slot] = 1;
    RyPadLearnRecord& r = c->learnCurrent[slot];
    r = {};
    if (slot < 10) {
        const RyPadRawState& raw = c->raw;
        // The lowest-numbered axis past half its travel wins, even if a later one is pushed
        // further. An axis at 20000 counts as positive, at -20000 as negative, and at exactly
        // 16384 not at all.
        for (int a = 0; a < 32; ++a) {
            if (raw.axes[a] > 16384) {
                r.analogueKind = PADANALOGUEPOS;
                r.analogueIndex = uint16_t(a);
                break;
            }
            if (raw.axes[a] < -16384) {
                r.analogueKind = PADANALOGUENEG;
                r.analogueIndex = uint16_t(a);
                break;
            }
        }
        const int buttons = c->devices[slot].buttonCount < 128 ? c->devices[slot].buttonCount : 128;
        for (int b = 0; b < buttons; ++b)
            if (raw.buttons[b]) {
                r.digitalKind = PADDIGITAL;
                r.digitalIndex = uint16_t(b);
                break;
            }
        // POV directions take the indices after the 128 buttons: 128 up, 129 right, 130 down, 131
        // left. Being checked last, a direction replaces a button found above; on an up-right
        // diagonal, up wins.
        for (int k = 0; k < 4; ++k)
            if (raw.pov[k]) {
                r.digitalKind = PADDIGITAL;
                r.digitalIndex = uint16_t(128 + k);
                break;
            }
        return;
    }
    // The keyboard slots share one keyboard, so the first slot captured does the search and the
    // others copy its record. 0 can mean no owner because an owner is always 10 or higher. A copy
    // may carry mouse input to slots 11 and 13, which is why the readers check for mouse slots.
    if (c->captureOwner) {
        r = c->learnCurrent[c->captureOwner];
        return;
    }
    c->captureOwner = uint8_t(slot);
    const uint8_t* keys = c->keyState[c->keyHalf];
    for (int k = 0; k < 256; ++k)
        if (keys[k]) {
            r.digitalKind = KEYDIGITAL;
            r.digitalIndex = uint16_t(k);
            break;
        }
    if ((slot == 10 || slot == 12) && c->mouseDevice) {
        for (int b = 0; b < 8; ++b)
            if (c->mouse.buttons[b]) {
                r.mouseKind = MOUSEDIGITAL;
                r.mouseIndex = uint16_t(b);
                break;
            }
        // Truncation drops movement of less than one unit either way: -0.9 becomes 0.
        const int32_t x = int32_t(std::trunc(c->mouse.positions[0]));
        const int32_t y = int32_t(std::trunc(c->mouse.positions[1]));
        const int32_t w = int32_t(std::trunc(c->mouse.positions[2]));
        const int32_t t = c->mouseLearnThreshold;
        // The larger movement wins if it passes the threshold, and a tie goes to y. With a
        // threshold of 8, x = 12 and y = -5 give a positive move on index 0. x can't be 0 here, so
        // x < 1 means negative.
        if (std::abs(x) > std::abs(y) && std::abs(x) > t) {
            r.analogueKind = x < 1 ? MOUSEMOVENEG : MOUSEMOVEPOS;
            r.analogueIndex = 0;
        } else if (std::abs(y) > t) {
            r.analogueKind = y < 1 ? MOUSEMOVENEG : MOUSEMOVEPOS;
            r.analogueIndex = 1;
        }
        // Any whole wheel step replaces an x or y move, with no threshold.
        if (w != 0) {
            r.analogueKind = w < 1 ? MOUSEMOVENEG : MOUSEMOVEPOS;
            r.analogueIndex = 2;
        }
    }
}

// Keyboard and mouse are read before the loop, because RyPadLearnCapture takes their state from
// the context. The keyboard is read only if keyboardReadDone isn't set yet, the mouse on each
// call.
void RyPadPollLearn(RyPadInputContext* c)
{
    if (!c || !c->learnMask)
        return;
    if (!c->keyboardReadDone) {
        c->keyboardReadDone = 1;
        RyKeyboardReadContext(c);
    }
    RyMouseRead(c);
    if (gLearnPollPosition < 0 || gLearnPollPosition >= RY_PAD_SLOTS)
        gLearnPollPosition = 0;
    for (int32_t s = gLearnPollPosition; s < RY_PAD_SLOTS; ++s) {
        c->readMask |= 1u << s;
        // c->raw is reused for every slot, so the capture has to come before the next poll.
        if (RyPadPollDevice(c, s, &c->raw))
            RyPadLearnCapture(c, s);
        // Slots 0 to 3 take one call each, the rest share one. Starting from 0, four calls handle
        // 0, 1, 2 and 3, the fifth handles 4 and up, and the sixth starts over.
        if (s < 4) {
            gLearnPollPosition = int16_t(s + 1);
            return;
        }
    }
    gLearnPollPosition = 0;
}

// Returns the first slot with a learned input of a wanted sort, or -1, leaving kind and index
// untouched. The flags are 1 pad axis, 2 pad button or POV, 4 mouse movement, 8 mouse button and
// 16 key, so 3 can match only slots 0 to 9. In one slot, keys and buttons go before mouse buttons,
// and movement comes last. Bits in exclude skip slots.
int32_t RyPadFindLearnedInput(uint32_t exclude, uint8_t flags, uint8_t* kind, int16_t* index, int checkHolds)
{
    RyPadInputContext* c = RyPadContext;
    if (!c || !RyPadWindowActive)
        return -1;
    c->learnRequestMask = 0xFFFFFFFFu;
    for (int32_t s = 0; s < RY_PAD_SLOTS; ++s) {
        if ((exclude & (1u << s)) || (checkHolds && c->holdCounters[s]))
            continue;
        const RyPadLearnRecord& r = c->learnLatched[s];
        const bool joystick = s < 10;
        const bool mouseSlot = s == 10 || s == 12;
        auto give = [&](uint8_t k, uint16_t i) {
            if (kind)
                *kind = k;
            if (index)
                *index = int16_t(i);
            return s;
        };
        if (r.digitalKind && ((joystick && (flags & 2)) || (!joystick && (flags & 16))))
            return give(r.digitalKind, r.digitalIndex);
        if (r.mouseKind && mouseSlot && (flags & 8))
            return give(r.mouseKind, r.mouseIndex);
        if (r.analogueKind && ((mouseSlot && (flags & 4)) || (joystick && (flags & 1))))
            return give(r.analogueKind, r.analogueIndex);
    }
    return -1;
}

// Returns 1 and a slot in out if a device asks to join on port p. A pad needs a button or POV, as
// an axis alone doesn't count. With anyKey set, any key will do, and so will a mouse button on
// slot 10 or 12.
int RyPadFindJoinDevice(int32_t p, uint8_t anyKey, int32_t* out, uint32_t exclude)
{
    RyPadInputContext* c = RyPadContext;
    if (out)
        *out = -1;
    if (!c || !RyPadWindowActive)
        return 0;
    c->learnRequestMask = 0xFFFFFFFFu;
    for (int32_t s = 0; s < RY_PAD_SLOTS; ++s) {
        if (c->holdCounters[s] || (exclude & (1u << s)))
            continue;
        const RyPadLearnRecord& r = c->learnLatched[s];
        if (s < 10) {
            if (r.digitalKind) {
                if (out)
                    *out = s;
                return 1;
            }
            continue;
        }
        const bool mouseSlot = s == 10 || s == 12;
        int32_t key = -1;
        if (r.digitalKind)
            key = r.digitalIndex;
        else if (mouseSlot && r.mouseKind)
            key = -2; // a mouse button, never a join key
        if (key == -1)
            continue;
        // F1 joins port 0, F2 port 1, ...; the accept keys join the first player too.
        if (anyKey || key == 0x3B + p || (p == 0 && RyPadIsAcceptKey(key))) {
            // The slot is chosen by port, not by where the key was found, since the keyboard slots
            // see the same keys.
            if (out)
                *out = RyPadKeyboardSlotFor(10, p);
            return 1;
        }
        // The first keyboard slot with input decides. The others read the same keyboard, so a
        // wrong key ends the search.
        return 0;
    }
    return 0;
}

void (*RyPadDefaultsHook)(RyPadInputContext* context) = nullptr;

// The hook runs after the profile is loaded, so its changes come on top. The window and
// DirectInput must be in the context before EnumDevices, which calls RyPadEnumDevice before it
// returns. If DirectInput can't be created, RyPadContext is still set, but without devices.
void RyPadInputStart(RyPadInputContext* c, HWND window, HINSTANCE instance)
{
    RyPadContextInit(c);
    RyPadMappingsLoadProfile(c);
    if (RyPadDefaultsHook)
        RyPadDefaultsHook(c);
    RyInputNamesBuild();
    c->window = window;
    void* out = nullptr;
    if (DirectInput8Create(instance, 0x0800, IID_IDirectInput8A, &out, nullptr) < 0)
        out = nullptr;
    c->directInput = static_cast<RyDI*>(out);
    RyPadContext = c;
    if (!c->directInput)
        return;
    RyDIDevice* mouse = nullptr;
    if (c->directInput->CreateDevice(GUID_SysMouse, &mouse, nullptr) >= 0 && mouse) {
        mouse->SetDataFormat(&c_dfDIMouse2);
        mouse->SetCooperativeLevel(window, RyExclusiveMouse ? DISCL_EXCLUSIVE | DISCL_FOREGROUND
                                                            : DISCL_NONEXCLUSIVE | DISCL_FOREGROUND);
        // The result isn't checked: at foreground level this can fail while another window is in
        // front, and the device is kept all the same.
        mouse->Acquire();
        c->mouseDevice = mouse;
    }
    c->directInput->EnumDevices(DI8DEVCLASS_KEYBOARD, RyPadEnumDevice, c, DIEDFL_ATTACHEDONLY);
    c->directInput->EnumDevices(DI8DEVCLASS_POINTER, RyPadEnumDevice, c, DIEDFL_ATTACHEDONLY);
    // Without a keyboard device the keyboard slots still carry their layouts.
    if (!c->keyboard)
        RyPadInitKeyboardSlots(c);
}

void RyInputRelease(RyPadInputContext* c)
{
    for (RyPadDeviceRecord& d : c->devices) {
        // Only joystick slots, kind 5, own their device. Keyboard slots just lose their pointer,
        // and the shared keyboard is released once below.
        if (d.kind == 5 && d.device)
            d.device->Release();
        d.device = nullptr;
    }
    if (c->keyboard)
        c->keyboard->Release();
    if (c->mouseDevice)
        c->mouseDevice->Release();
    if (c->directInput)
        c->directInput->Release();
    // Cleared so that a second call finds nothing left to release.
    c->keyboard = nullptr;
    c->mouseDevice = nullptr;
    c->directInput = nullptr;
    // Another context may have become the current one, and it has to stay so.
    if (RyPadContext == c)
        RyPadContext = nullptr;
}
