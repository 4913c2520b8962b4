/*
 * Turns a game controller or keyboard layout description into a mapping that tells each logical
 * control which pad, mouse or keyboard element drives it. Compact constant rows are expanded at
 * startup into the public built-in table; lookups search that table and the context's user
 * descriptions by product id and variant, and RyPadBuildMapping writes the row found into a
 * device's mapping or a port's. Later calls rebind single controls, replace keyboard rows, or
 * compare keyboard-owned ports so that two players do not share a key. Port checks rely on
 * portMappingOwners, so a port's mapping has to be built or copied before it is checked.
 */
#include "ry2api/rycore/rypad.h"

#include <cstring>

namespace {

using Axes = RyPadAxisEntry[8];
using Buttons = RyPadButtonEntry[16];

// The axis number goes in both fields; RyPadBuildMapping reads only the second one for single-axis
// kinds.
constexpr RyPadAxisEntry Pos(uint8_t n)
{
    return {PADANALOGUEPOS, n, n};
}
constexpr RyPadAxisEntry kNoAxis = {NOTSET, 0, 0};

// The column is a control's output number, 0 to 7, and the row is a Row's axisLayout minus one. In
// the key pairs the first code serves the control with direction 1 and the second the opposite
// half.
constexpr RyPadAxisEntry kAxes[6][8] = {
    {Pos(0), Pos(1), Pos(5), Pos(2), kNoAxis, kNoAxis, kNoAxis, kNoAxis},
    {Pos(0), Pos(1), Pos(3), Pos(4), kNoAxis, Pos(6), kNoAxis, Pos(7)},
    {Pos(0), Pos(1), Pos(5), Pos(6), kNoAxis, kNoAxis, kNoAxis, kNoAxis},
    {Pos(0), Pos(1), Pos(2), Pos(5), kNoAxis, kNoAxis, kNoAxis, kNoAxis},
    {{KEYANALOGUEPAIR, 0x1E, 0x20},
     {KEYANALOGUEPAIR, 0x11, 0x1F},
     {KEYANALOGUEPAIR, 0xCB, 0xCD},
     {KEYANALOGUEPAIR, 0xD0, 0xC8},
     kNoAxis, kNoAxis, kNoAxis, kNoAxis},
    {Pos(0), Pos(1), kNoAxis, kNoAxis, kNoAxis, kNoAxis, kNoAxis, kNoAxis},
};

// Button layouts: plain numbers are raw buttons; -1 none; 0x100 | n mouse
// button n; 0x200 | k key k.
constexpr int kNone = -1;
constexpr int M(int n)
{
    return 0x100 | n;
}
constexpr int K(int k)
{
    return 0x200 | k;
}
// The column is a control's buttonBit, and the row is buttonLayout minus one. Values 128 to 131
// are still plain pad buttons, because the tags only start at 0x100.
constexpr int kButtons[14][16] = {
    {4, 5, 6, 7, 0, 1, 2, 3, 8, 10, 11, 9, 128, 129, 130, 131},
    {kNone, kNone, 4, 5, 3, 1, 0, 2, 6, 8, 9, 7, 128, 129, 130, 131},
    {4, 5, 6, 7, 0, 1, 2, 3, 11, 9, 10, 8, 128, 129, 130, 131},
    {6, 7, 4, 5, 3, 1, 0, 2, 10, 8, 9, 11, 128, 129, 130, 131},
    {5, 7, 4, 6, 1, 3, 2, 0, 8, 10, 11, 9, 128, 129, 130, 131},
    {8, 9, 6, 7, 1, 4, 3, 0, 10, 2, 5, 11, 128, 129, 130, 131},
    {K(0x10), K(0x49), K(0x02), K(0x37), M(2), M(1), M(0), K(0x52), K(0x3B), K(0x1D), K(0x9D), K(0x3C), K(0xC8),
     K(0xCD), K(0xD0), K(0xCB)},
    {K(0x10), K(0x12), K(0x02), K(0x04), K(0x48), K(0x4D), K(0x50), K(0x4B), K(0x3B), K(0x1D), K(0x9D), K(0x3C),
     K(0x14), K(0x23), K(0x22), K(0x21)},
    {8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7},
    {6, 7, 4, 5, 3, 2, 1, 0, 9, 10, 11, 8, 128, 129, 130, 131},
    {4, 5, 6, 7, 0, 1, 2, 3, 8, 9, 10, 11, 12, 13, 14, 15},
    {4, 5, 6, 7, 0, 1, 2, 3, 9, 10, 11, 8, 128, 129, 130, 131},
    {5, 7, 4, 6, 3, 2, 0, 1, 8, 10, 11, 9, 128, 129, 130, 131},
    {6, 7, 4, 5, 3, 2, 1, 0, 8, 10, 11, 9, 128, 129, 130, 131},
};

// A compact form of a description. Devices share layouts by number, and MakeRow subtracts one from
// each, so both numbers must be at least 1.
struct Row {
    const char* name;
    uint32_t productId;
    int16_t buttons, povs, axes, deadZone, variant;
    int axisLayout, buttonLayout; // 1-based as named
};

// There must be exactly RY_PAD_BUILTIN_DESCRIPTIONS rows: a shorter list would still compile, but
// the zero-filled remainder has a null name and layout 0, which MakeRow cannot handle. The order
// matters where ids repeat, since a lookup returns the first match.
constexpr Row kRows[RY_PAD_BUILTIN_DESCRIPTIONS] = {
    {"USB Joystick     ", 0x00030E8F, 12, 1, 4, 32, 0, 1, 1},
    {"XBOX 360 For Windows (Controller)", 0x028E045E, 10, 1, 5, 32, 0, 2, 2},
    {"Controller (Xbox 360 Wireless Receiver for Windows)", 0x0719045E, 10, 1, 5, 32, 0, 2, 2},
    {"PS Vibration Feedback Converter ", 0x00050C12, 12, 1, 4, 32, 0, 1, 3},
    {"Rockfire PSX\\USB Bridge", 0x20500583, 12, 1, 4, 32, 0, 3, 4},
    {"Logic3 12 button vibration", 0x031207B5, 12, 1, 4, 32, 0, 1, 5},
    {"Interact Gaming Device", 0x262A05FD, 10, 1, 4, 32, 0, 4, 6},
    {"Keyboard", 0x00000001, 255, 0, 0, 0, 0, 5, 7},
    {"Keyboard", 0x00000002, 255, 0, 0, 0, 1, 5, 7},
    {"Keyboard", 0x00000003, 255, 0, 0, 0, 0, 5, 8},
    {"Keyboard", 0x00000004, 255, 0, 0, 0, 1, 5, 7},
    {"PLAYSTATION(R)3 Controller", 0x0268054C, 12, 1, 2, 32, 0, 6, 9},
    {"Saitek P2900 Wireless Pad", 0x040C06A3, 14, 1, 4, 32, 0, 1, 10},
    {"4 axis 16 button joystick", 0x06676666, 16, 0, 4, 32, 0, 4, 11},
    {"MP-8888 USB Joypad", 0x88880925, 12, 1, 4, 32, 0, 4, 12},
    {"2 in 1 DT", 0xB320044F, 12, 1, 4, 32, 0, 3, 13},
    {"Logitech RumblePad 2 USB", 0xC218046D, 12, 1, 4, 10, 0, 4, 14},
    {"Logitech Dual Action", 0xC216046D, 12, 1, 4, 8, 0, 4, 14},
    {"Dual Analog Rumble Pad", 0x01100F30, 12, 1, 4, 16, 0, 1, 5},
    {"Thrustmaster vibrating gamepad", 0xB312044F, 12, 1, 4, 32, 0, 3, 13},
    {"4-Axis,12-Button with POV", 0xA0090583, 12, 1, 4, 32, 0, 3, 13},
    {"Saitek P2600 Rumble Force Pad", 0x5F0D06A3, 12, 1, 4, 32, 0, 1, 10},
    {"T Mini", 0xD001044F, 12, 1, 4, 32, 0, 3, 13},
    {"Dual Analog Pad", 0x01120F30, 12, 1, 4, 32, 0, 1, 5},
    {"Dual Trigger 3-in-1", 0xB323044F, 12, 1, 6, 32, 0, 4, 14},
    {"FireStorm Dual Power 2 ", 0xB304044F, 12, 1, 4, 32, 0, 3, 13},
};

RyPadControllerDescription MakeRow(const Row& r)
{
    RyPadControllerDescription d{};
    // The description starts zeroed and the copy stops one byte short, so even a truncated name
    // stays terminated.
    std::strncpy(d.name, r.name, sizeof d.name - 1);
    d.productId = r.productId;
    static constexpr uint8_t kTail[8] = {0, 0, 'P', 'I', 'D', 'V', 'I', 'D'};
    std::memcpy(d.guidTail, kTail, 8);
    d.buttons = r.buttons;
    d.povs = r.povs;
    d.axes = r.axes;
    d.deadZone = r.deadZone;
    // Only the keyboard rows have ids of 4 or less, so they alone get a starting mouse
    // sensitivity.
    d.mouseSensitivity = r.productId <= 4 ? 5 : 0;
    d.variant = r.variant;
    for (int i = 0; i < 8; ++i)
        d.axisEntries[i] = kAxes[r.axisLayout - 1][i];
    for (int i = 0; i < 16; ++i) {
        const int e = kButtons[r.buttonLayout - 1][i];
        // The negative test must come first: -1 has all its bits set and would otherwise pass as a
        // key. For the rest the tag picks the kind and the low byte is the index, so 0x2C8 becomes
        // key 0xC8 and 0x102 becomes mouse button 2.
        if (e < 0)
            d.buttonEntries[i] = {NOTSET, 0};
        else if (e & 0x200)
            d.buttonEntries[i] = {KEYDIGITAL, uint8_t(e & 0xFF)};
        else if (e & 0x100)
            d.buttonEntries[i] = {MOUSEDIGITAL, uint8_t(e & 0xFF)};
        else
            d.buttonEntries[i] = {PADDIGITAL, uint8_t(e)};
    }
    return d;
}

bool IsKeyboardOwner(int32_t owner)
{
    return RyPadIsKeyboard(owner);
}

// The list ends at its first byte of 128 or more, so such a byte at the front means that there is
// no list.
bool ExclusiveListEmpty(const RyPadInputContext* c)
{
    return c->exclusiveControls[0] >= 128;
}

// The controls a conflict check looks at: all 32, or the exclusive list.
template <class F>
void ForEachCheckedControl(const RyPadInputContext* c, F f)
{
    if (ExclusiveListEmpty(c)) {
        for (int i = 0; i < RY_PAD_CONTROLS; ++i)
            f(i);
        return;
    }
    // Values from RY_PAD_CONTROLS to 127 are skipped without ending the list; they would index
    // past the mapping entries.
    for (int i = 0; i < RY_PAD_CONTROLS && c->exclusiveControls[i] < 128; ++i)
        if (c->exclusiveControls[i] < RY_PAD_CONTROLS)
            f(int(c->exclusiveControls[i]));
}

// Optional hook, null by default. A return of 0 makes RyPadMappingConflicts ignore that control
// when it looks for unbound ones.
int (*gControlFilter)(int32_t slot, int32_t control);

} // namespace

RyPadControllerDescription RyPadBuiltInDescriptions[RY_PAD_BUILTIN_DESCRIPTIONS] = {};

namespace {
// Fills the table during static initialization. Within this file it runs after the table's own
// definition, but static constructors elsewhere cannot count on the rows being there yet.
struct BuiltInFiller {
    BuiltInFiller() { RyPadResetBuiltInDescriptions(); }
} gFillBuiltIns;
} // namespace

// Rebuilds all rows from the constants, which also discards any keyboard layouts written by
// RyPadSetKeyboardLayout. Mappings already built keep their entries.
void RyPadResetBuiltInDescriptions()
{
    for (int i = 0; i < RY_PAD_BUILTIN_DESCRIPTIONS; ++i)
        RyPadBuiltInDescriptions[i] = MakeRow(kRows[i]);
}

// Reads the first four GUID bytes as a little-endian number, whatever the host's byte order: 5E 04
// 8E 02 gives 0x028E045E, the form used in kRows.
uint32_t RyPadDeviceProductId(const RyPadDeviceRecord& d)
{
    return uint32_t(d.productGuid[0]) | uint32_t(d.productGuid[1]) << 8 | uint32_t(d.productGuid[2]) << 16 |
           uint32_t(d.productGuid[3]) << 24;
}

void RyPadSetControlFilter(int (*hook)(int32_t, int32_t))
{
    gControlFilter = hook;
}

int (*RyPadGetControlFilter())(int32_t, int32_t)
{
    return gControlFilter;
}

// Rebuilds one whole mapping: the port's when toPort is set, otherwise the device's own. A null
// description is a valid way to clear it. An out-of-range slot or port changes nothing.
void RyPadBuildMapping(RyPadInputContext* c, const RyPadControllerDescription* desc, int32_t slot, int toPort,
                       int32_t port)
{
    if (slot < 0 || slot >= RY_PAD_SLOTS)
        return;
    if (toPort && (port < 0 || port >= RY_PAD_PORT_COUNT))
        return;
    RyPadDeviceRecord& d = c->devices[slot];
    RyPadMapping& target = toPort ? c->portMappings[port] : d.mapping;
    // Ownership is recorded even when the description is null, so a cleared port still belongs to
    // this slot in the conflict checks.
    if (toPort)
        c->portMappingOwners[port] = slot;
    d.hasDescription = desc != nullptr;
    std::memset(&target, 0, sizeof target);
    for (RyPadMappingEntry& e : target.entries)
        e = {NOTSET, 0};
    if (!desc)
        return;
    d.descriptionApplied = 1;
    // The dead zone and sensitivity belong to the device, so building a port mapping leaves them
    // alone. The dead zone is clamped to 0..127, and a sensitivity that is already nonzero is
    // kept.
    if (!toPort) {
        d.deadZone = uint8_t(desc->deadZone < 0 ? 0 : desc->deadZone > 127 ? 127 : desc->deadZone);
        if (RyPadIsKeyboard(slot) && d.mouseSensitivity == 0)
            d.mouseSensitivity = uint8_t(desc->mouseSensitivity < 0 ? 0 : desc->mouseSensitivity);
    }
    for (int ci = 0; ci < RY_PAD_CONTROLS; ++ci) {
        const RyPadLogicalControl& control = c->controls[ci];
        if (control.direction == 0)
            continue;
        RyPadMappingEntry& e = target.entries[ci];
        const bool positive = control.direction != 1;
        // The axis is tried first. For pair kinds the direction picks the code: with {0x1E, 0x20},
        // direction 1 gets key 0x1E and other nonzero directions get 0x20.
        if (control.output >= 0 && control.output < 8) {
            const RyPadAxisEntry& a = desc->axisEntries[control.output];
            switch (a.kind) {
            case PADANALOGUEPOS:
            case PADANALOGUENEG:
            case MOUSEMOVEPOS:
            case MOUSEMOVENEG:
            case FORCEDMOUSEX:
            case FORCEDMOUSEY: e = {a.kind, int16_t(a.second)}; break;
            case KEYANALOGUEPAIR: e = {KEYDIGITAL, int16_t(positive ? a.second : a.first)}; break;
            case PADANALOGUEPAIR: e = {PADDIGITAL, int16_t(positive ? a.second : a.first)}; break;
            default: break;
            }
        }
        // The button is a fallback for controls whose axis gave nothing, for example one whose
        // output is a kNoAxis column.
        if (e.kind == NOTSET && control.buttonBit >= 0 && control.buttonBit < 16) {
            const RyPadButtonEntry& b = desc->buttonEntries[control.buttonBit];
            // This range test depends on the numeric order of the kinds; anything outside it, such
            // as an empty entry, leaves the control unbound.
            if (b.kind >= PADDIGITAL && b.kind <= KEYDIGITAL)
                e = {b.kind, int16_t(b.index)};
        }
    }
}

// Bit 4 of sources searches the user descriptions and bit 2 the built-in ones, in that order, so a
// user row overrides a built-in row with the same id and variant. A negative variant matches any.
// The result points into the live table, not to a copy, and is null if nothing matches.
const RyPadControllerDescription* RyPadFindDescription(const RyPadInputContext* c, uint32_t sources, int32_t slot,
                                                       int32_t variant)
{
    if (slot < 0 || slot >= RY_PAD_SLOTS)
        return nullptr;
    const uint32_t id = RyPadDeviceProductId(c->devices[slot]);
    auto match = [&](const RyPadControllerDescription& d) {
        return d.productId == id && (variant < 0 || d.variant == variant);
    };
    if (sources & 4)
        for (const RyPadControllerDescription& d : c->userDescriptions)
            if (match(d))
                return &d;
    if (sources & 2)
        for (const RyPadControllerDescription& d : RyPadBuiltInDescriptions)
            if (match(d))
                return &d;
    return nullptr;
}

// With fallBack set, a missing variant is replaced by the first row of any variant. If there is
// still no row it returns 0 and leaves the mapping as it was, whereas RyPadBuildMapping with a
// null description would clear it.
int RyPadApplyDescription(RyPadInputContext* c, uint32_t sources, int32_t slot, int32_t variant, int toPort,
                          int32_t port, int fallBack)
{
    const RyPadControllerDescription* d = RyPadFindDescription(c, sources, slot, variant);
    if (!d && fallBack)
        d = RyPadFindDescription(c, sources, slot, -1);
    if (!d)
        return 0;
    RyPadBuildMapping(c, d, slot, toPort, port);
    return 1;
}

// Binds one element to one control and takes it away from others that hold it. Set bits in
// keepMask protect the controls of those numbers from that removal, except in the direction 3
// case, which does not consult the mask.
void RyPadContextBindControl(RyPadInputContext* c, int32_t control, int32_t slot, uint8_t kind, int16_t index,
                             int, int toPort, int32_t port, uint32_t keepMask)
{
    if (!c || control < 0 || control >= RY_PAD_CONTROLS)
        return;
    if (toPort ? (port < 0 || port >= RY_PAD_PORT_COUNT) : (slot < 0 || slot >= RY_PAD_SLOTS))
        return;
    RyPadMappingEntry* entries = toPort ? c->portMappings[port].entries : c->devices[slot].mapping.entries;
    const int32_t device = toPort ? c->portMappingOwners[port] : slot;
    const uint8_t first = kind == MOUSEMOVEPOS || kind == MOUSEMOVENEG ? MOUSEMOVEPOS : PADANALOGUEPOS;
    // Assumes that in both families the NEG kind directly follows the POS kind in value.
    const uint8_t second = first + 1;
    auto removable = [&](int i) { return i != control && !(keepMask >> i & 1u); };
    auto paired = [&](const RyPadMappingEntry& e) { return (e.kind == first || e.kind == second) && e.index == index; };

    // Buttons and keys have no halves, so a clash needs the same kind and the same index.
    if (kind != first && kind != second) {
        for (int i = 0; i < RY_PAD_CONTROLS; ++i)
            if (removable(i) && entries[i].kind == kind && entries[i].index == index)
                entries[i] = {NOTSET, 0};
        entries[control] = {kind, index};
        return;
    }
    const RyPadLogicalControl& target = c->controls[control];
    if (target.direction == 3) {
        // Other digital controls keep the axis half they hold; the halves of
        // axis controls give the element up.
        entries[control] = {kind, index};
        for (int i = 0; i < RY_PAD_CONTROLS; ++i)
            if (i != control && paired(entries[i]) && c->controls[i].direction != 3)
                entries[i] = {NOTSET, 0};
        return;
    }
    // A negative half takes the other type of the pair.
    auto half = [&](uint8_t direction) -> uint8_t {
        if (direction == 1)
            return kind == first ? second : first;
        return kind == first && direction == 2 ? first : second;
    };
    // Old holders of either half are cleared before the new halves are written; done afterwards,
    // this would erase the partner's fresh binding.
    for (int i = 0; i < RY_PAD_CONTROLS; ++i)
        if (removable(i) && paired(entries[i]))
            entries[i] = {NOTSET, 0};
    // Ungrouped controls and the game pads' triggers take the element alone.
    if (target.output < 0 || (device >= 0 && device < 4 && (index == 6 || index == 7))) {
        entries[control] = {half(target.direction), index};
        return;
    }
    // Binding one half of an axis rebinds every control that shares its output, so both directions
    // follow the same physical axis.
    for (int i = 0; i < RY_PAD_CONTROLS; ++i) {
        const RyPadLogicalControl& other = c->controls[i];
        if (other.output == target.output && (other.direction == 1 || other.direction == 2))
            entries[i] = {half(other.direction), index};
    }
    // Needed for a target whose direction is neither 1 nor 2, since the loop above passes over it.
    entries[control] = {half(target.direction), index};
}

void RyPadBindControl(int32_t control, int32_t slot, uint8_t kind, int16_t index, int flag, int toPort,
                      int32_t port, uint32_t keepMask)
{
    RyPadContextBindControl(RyPadContext, control, slot, kind, index, flag, toPort, port, keepMask);
}

// A negative port selects the device's own mapping. Returns 1 if a layout was found and, for a
// keyboard on a port, no conflict was reported; the mapping has been rewritten even when the
// result is 0.
int RyPadChooseLayout(int32_t slot, int32_t variant, int32_t port)
{
    RyPadInputContext* c = RyPadContext;
    if (!c || slot < 0 || slot >= RY_PAD_SLOTS || port >= RY_PAD_PORT_COUNT)
        return 0;
    const int toPort = port >= 0;
    // A negative variant first takes any row, then continues at 0.
    int32_t v = variant;
    const RyPadControllerDescription* d = nullptr;
    // Variants wrap round modulo 4, so a start of 2 tries 2, 3, 0, 1. The source mask 6 searches
    // user and built-in rows.
    for (int attempt = 0; attempt < 4 && !d; ++attempt) {
        d = RyPadFindDescription(c, 6, slot, v);
        v = v < 0 ? 0 : (v + 1) % 4;
    }
    // If no row was found, d is null and this call clears the target mapping.
    RyPadBuildMapping(c, d, slot, toPort, port);
    if (toPort && RyPadIsKeyboard(slot) && RyPadMappingConflicts(c, port, RY_PAD_PORT_COUNT))
        return 0;
    return d ? 1 : 0;
}

// Picks a layout for a port, starting at the variant that matches the port number, so that
// keyboard players on different ports tend towards different rows. When no row exists it returns 0
// and leaves this port's mapping untouched.
int RyPadChoosePortLayout(int32_t slot, int32_t port)
{
    RyPadInputContext* c = RyPadContext;
    if (!c || slot < 0 || slot >= RY_PAD_SLOTS || port < 0 || port >= RY_PAD_PORT_COUNT)
        return 0;
    // Refreshes the other active ports from their connected devices first, because the conflict
    // check below compares against these port copies rather than the device mappings.
    for (int32_t q = 0; q < RY_PAD_PORT_COUNT; ++q) {
        const int32_t pad = RyPadPorts[q].pad;
        if (q == port || !RyPadPorts[q].active || pad < 0 || pad >= RY_PAD_SLOTS || !RyPadRecords[pad].connected)
            continue;
        c->portMappings[q] = c->devices[pad].mapping;
        c->portMappingOwners[q] = pad;
    }
    // Port 1 tries variants 1, 2, 3, 0. The first row that exists is final: a conflict returns 0
    // without trying the next variant.
    for (int attempt = 0; attempt < 4; ++attempt) {
        const RyPadControllerDescription* d = RyPadFindDescription(c, 6, slot, (port + attempt) % 4);
        if (!d)
            continue;
        RyPadBuildMapping(c, d, slot, 1, port);
        return RyPadMappingConflicts(c, port, RY_PAD_PORT_COUNT) ? 0 : 1;
    }
    return 0;
}

void RyPadSetMapping(const RyPadControllerDescription* desc, int32_t slot, int toPort, int32_t port)
{
    if (RyPadContext)
        RyPadBuildMapping(RyPadContext, desc, slot, toPort, port);
}

// Sets up slots 10 to 13 as keyboard devices.
void RyPadInitKeyboardSlots(RyPadInputContext* c)
{
    static constexpr struct {
        int32_t slot;
        const char* name;
        uint32_t id;
    } kSlots[4] = {{10, "KeyboardMouse1", 1}, {11, "Keyboard1", 3}, {12, "KeyboardMouse2", 2}, {13, "Keyboard2", 4}};
    for (const auto& k : kSlots) {
        RyPadDeviceRecord& d = c->devices[k.slot];
        std::memset(d.name, 0, sizeof d.name);
        std::strncpy(d.name, k.name, sizeof d.name - 1);
        d.kind = k.id;
        // The slot's id goes into the GUID's low byte so that RyPadDeviceProductId returns 1 to 4
        // and finds the matching keyboard row. It has to be in place before RyPadApplyDescription
        // is called.
        std::memset(d.productGuid, 0, sizeof d.productGuid);
        d.productGuid[0] = uint8_t(k.id);
        d.buttonCount = 255;
        d.deviceOk = 1;
        if (k.slot == 11 || k.slot == 13)
            d.device = c->keyboard;
        RyPadApplyDescription(c, 6, k.slot, c->descriptionVariant, 0, 0, 1);
    }
}

// Overwrites the built-in row for id, then rebuilds the slot's mapping. keys holds 8 axis codes
// (four first/second pairs), 16 button codes and then the override list, so it needs at least 25
// values, the last being the 0xFFFF terminator. The row is changed even when c is null or slot is
// out of range.
void RyPadSetKeyboardLayout(RyPadInputContext* c, uint32_t id, const uint16_t* keys, int32_t slot)
{
    if (!keys)
        return;
    RyPadControllerDescription* row = nullptr;
    for (RyPadControllerDescription& d : RyPadBuiltInDescriptions)
        if (d.productId == id) {
            row = &d;
            break;
        }
    if (!row)
        return;
    // Codes are cut to 8 bits and 0xFFFF is not special here: it becomes index 255, which
    // RyPadMappingConflicts passes over when an exclusive list is set.
    for (int i = 0; i < 4; ++i)
        row->axisEntries[i] = {KEYANALOGUEPAIR, uint8_t(keys[2 * i]), uint8_t(keys[2 * i + 1])};
    for (int i = 4; i < 8; ++i)
        row->axisEntries[i] = {NOTSET, 0, 0};
    for (int i = 0; i < 16; ++i) {
        const uint16_t k = keys[8 + i];
        row->buttonEntries[i] = k == 0xFFFF ? RyPadButtonEntry{NOTSET, 0} : RyPadButtonEntry{KEYDIGITAL, uint8_t(k)};
    }
    // Overrides follow as {button bit, kind, index} until a bit of 0xFFFF.
    for (const uint16_t* t = keys + 24; t[0] != 0xFFFF; t += 3)
        if (t[0] < 16)
            row->buttonEntries[t[0]] = {uint8_t(t[1]), uint8_t(t[2])};
    if (slot < 0 || slot >= RY_PAD_SLOTS || !c)
        return;
    const uint32_t slotId = RyPadDeviceProductId(c->devices[slot]);
    // A user description of variant 0 for this device takes precedence, so its mapping is left
    // alone; the built-in row has still been updated.
    for (const RyPadControllerDescription& d : c->userDescriptions)
        if (d.productId == slotId && d.variant == 0)
            return;
    RyPadBuildMapping(c, row, slot, 0, 0);
}

// The arguments do not follow id or slot order: keys1 to keys4 go to ids 3, 1, 4, 2 in slots 11,
// 10, 13, 12. A null layout leaves its row unchanged.
void RyPadSetKeyboardLayouts(const uint16_t* keys1, const uint16_t* keys2, const uint16_t* keys3,
                             const uint16_t* keys4, const uint8_t* exclusive)
{
    RyPadSetKeyboardLayout(RyPadContext, 3, keys1, 11);
    RyPadSetKeyboardLayout(RyPadContext, 1, keys2, 10);
    RyPadSetKeyboardLayout(RyPadContext, 4, keys3, 13);
    RyPadSetKeyboardLayout(RyPadContext, 2, keys4, 12);
    if (!RyPadContext)
        return;
    uint8_t* out = RyPadContext->exclusiveControls;
    // Filling with 0xFF first means that a null exclusive leaves an empty list, and conflict
    // checks then look at all controls.
    std::memset(out, 0xFF, RY_PAD_CONTROLS);
    // The last byte stays a terminator whatever the list's length.
    for (int i = 0; exclusive && i + 1 < RY_PAD_CONTROLS; ++i) {
        out[i] = exclusive[i];
        if (exclusive[i] >= 128)
            break;
    }
}

// Has a side effect: each checked entry of port p that another keyboard port among the first n
// also uses is cleared, so p gives way. Returns 1 only if an exclusive list is set and one of its
// controls is left unbound, whether through a clash or because it never had a binding. Ports not
// owned by a keyboard are ignored.
int RyPadMappingConflicts(RyPadInputContext* c, int32_t p, int32_t n)
{
    if (p < 0 || p >= RY_PAD_PORT_COUNT || !IsKeyboardOwner(c->portMappingOwners[p]))
        return 0;
    if (n > RY_PAD_PORT_COUNT)
        n = RY_PAD_PORT_COUNT;
    RyPadMapping& mine = c->portMappings[p];
    const bool listed = !ExclusiveListEmpty(c);
    for (int q = 0; q < n; ++q) {
        if (q == p || !IsKeyboardOwner(c->portMappingOwners[q]))
            continue;
        const RyPadMapping& theirs = c->portMappings[q];
        ForEachCheckedControl(c, [&](int e) {
            if (mine.entries[e].kind == NOTSET)
                return;
            ForEachCheckedControl(c, [&](int d) {
                // The entry may have been cleared by an earlier step of this inner loop, in which
                // case there is nothing left to compare.
                if (mine.entries[e].kind == NOTSET)
                    return;
                if (mine.entries[d].kind == NOTSET || (listed && mine.entries[d].index == 255))
                    return;
                if (theirs.entries[d] == mine.entries[e])
                    mine.entries[e] = {NOTSET, 0};
            });
        });
    }
    // Without a list no control is mandatory, so clashes have been cleared but are not reported.
    if (!listed)
        return 0;
    int result = 0;
    ForEachCheckedControl(c, [&](int e) {
        if (result)
            return;
        // The filter receives the slot that owns the port, not the port number.
        if (gControlFilter && gControlFilter(c->portMappingOwners[p], e) == 0)
            return;
        if (mine.entries[e].kind == NOTSET)
            result = 1;
    });
    return result;
}

// Returns 1 when the element is free for port p and 0 when it is reserved or held by another
// keyboard port among the first n. A port not owned by a keyboard always gets 1. Nothing is
// modified.
int RyPadKeyInUse(RyPadInputContext* c, int32_t p, int32_t n, uint8_t kind, int16_t index)
{
    if (p < 0 || p >= RY_PAD_PORT_COUNT || !IsKeyboardOwner(c->portMappingOwners[p]))
        return 1;
    if (kind == KEYDIGITAL) {
        // The reserved list ends at its first zero or after 32 entries, and applies to keys only,
        // not to mouse buttons.
        for (int i = 0; i < 32 && c->reservedKeys[i]; ++i)
            if (int16_t(c->reservedKeys[i]) == index)
                return 0;
    }
    if (n > RY_PAD_PORT_COUNT)
        n = RY_PAD_PORT_COUNT;
    const RyPadMappingEntry wanted{kind, index};
    int free = 1;
    for (int q = 0; q < n; ++q) {
        if (q == p || !IsKeyboardOwner(c->portMappingOwners[q]))
            continue;
        // With an exclusive list set, only its controls are searched, so a key that another port
        // uses for an unlisted control still counts as free.
        ForEachCheckedControl(c, [&](int e) {
            if (c->portMappings[q].entries[e] == wanted)
                free = 0;
        });
    }
    return free;
}
