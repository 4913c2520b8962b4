/*
 * Turns the joysticks and game controllers that SDL reports into a linked list of HID-style device
 * records, names their parts by usage, and reads their current values. Collection filters devices
 * by page and usage, opens them, and builds each one's elements in SDL's own order, because a
 * later read finds the SDL index by counting elements. Most calls that take a device first look it
 * up in the global list, so a record that was collected but not stored there is refused. An SDL
 * event watcher drops a record when its joystick is unplugged, after telling the registered
 * callback. A record owns its elements and its open SDL handle, and both go when it is released.
 */
#include "host/hid/HIDDevices.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

namespace host::hid {

// The open SDL side of a record. With a controller set, the joystick is the controller's own
// handle and must not be closed separately; without one, the joystick was opened directly and is
// closed on its own.
struct HIDDeviceInterface {
    SDL_Joystick* joystick = nullptr;
    SDL_GameController* controller = nullptr; // set for the standard layout
    // SDL's instance ID, which stays with the device while it is connected, unlike the device
    // index used during collection. -1 means none.
    SDL_JoystickID id = -1;
};

namespace {

struct UsageName {
    int32_t usage;
    const char* name;
};

// Names for usage page 1. The lookup scans from the front and takes the first match, so the order
// is free but a second entry for the same usage would never be found.
const UsageName kDesktopNames[] = {
    {0x01, "Pointer"}, {0x02, "Mouse"}, {0x04, "Joystick"}, {0x05, "GamePad"}, {0x06, "Keyboard"}, {0x07, "Keypad"},
    {0x08, "Multi-Axis Controller"}, {0x30, "X-Axis"}, {0x31, "Y-Axis"}, {0x32, "Z-Axis"}, {0x33, "X-Rotation"},
    {0x34, "Y-Rotation"}, {0x35, "Z-Rotation"}, {0x36, "Slider"}, {0x37, "Dial"}, {0x38, "Wheel"},
    {0x39, "Hatswitch"}, {0x3A, "Counted Buffer"}, {0x3B, "Byte Count"}, {0x3C, "Motion Wakeup"}, {0x3D, "Start"},
    {0x3E, "Select"}, {0x40, "X-Velocity"}, {0x41, "Y-Velocity"}, {0x42, "Z-Velocity"}, {0x43, "X-Rotation Velocity"},
    {0x44, "Y-Rotation Velocity"}, {0x45, "Z-Rotation Velocity"}, {0x46, "Vno"}, {0x80, "System Control"},
    {0x81, "System Power Down"}, {0x82, "System Sleep"}, {0x83, "System Wake Up"}, {0x84, "System Context Menu"},
    {0x85, "System Main Menu"}, {0x86, "System App Menu"}, {0x87, "System Menu Help"}, {0x88, "System Menu Exit"},
    {0x89, "System Menu"}, {0x8A, "System Menu Right"}, {0x8B, "System Menu Left"}, {0x8C, "System Menu Up"},
    {0x8D, "System Menu Down"}, {0x90, "DPad Up"}, {0x91, "DPad Down"}, {0x92, "DPad Right"}, {0x93, "DPad Left"},
};

// Names for usage page 15. The numbers have gaps: 0x29, for instance, has no entry and comes out
// as "PID Reserved".
const UsageName kPIDNames[] = {
    {0x00, "PID Undefined Usage"}, {0x01, "Physical Interface Device"}, {0x20, "Normal Force"},
    {0x21, "Set Effect Report"}, {0x22, "Effect Block Index"}, {0x23, "Parameter Block Offset"}, {0x24, "ROM Flag"},
    {0x25, "Effect Type"}, {0x26, "Effect Type Constant Force"}, {0x27, "Effect Type Ramp"},
    {0x28, "Effect Type Custom Force Data"}, {0x30, "Effect Type Square"}, {0x31, "Effect Type Sine"},
    {0x32, "Effect Type Triangle"}, {0x33, "Effect Type Sawtooth Up"}, {0x34, "Effect Type Sawtooth Down"},
    {0x40, "Effect Type Spring"}, {0x41, "Effect Type Damper"}, {0x42, "Effect Type Inertia"},
    {0x43, "Effect Type Friction"}, {0x50, "Effect Duration"}, {0x51, "Effect Sample Period"}, {0x52, "Effect Gain"},
    {0x53, "Effect Trigger Button"}, {0x54, "Effect Trigger Repeat Interval"}, {0x55, "Axis Enable"},
    {0x56, "Direction Enable"}, {0x57, "Direction"}, {0x58, "Type Specific Block Offset"}, {0x59, "Block Type"},
    {0x5A, "Set Envelope Report"}, {0x5B, "Envelope Attack Level"}, {0x5C, "Envelope Attack Time"},
    {0x5D, "Envelope Fade Level"}, {0x5E, "Envelope Fade Time"}, {0x5F, "Set Condition Report"},
    {0x60, "Condition CP Offset"}, {0x61, "Condition Positive Coefficient"}, {0x62, "Condition Negative Coefficient"},
    {0x63, "Condition Positive Saturation"}, {0x64, "Condition Negative Saturation"}, {0x65, "Condition Dead Band"},
    {0x66, "Download Force Sample"}, {0x67, "Isoch Custom Force Enable"}, {0x68, "Custom Force Data Report"},
    {0x69, "Custom Force Data"}, {0x6A, "Custom Force Vendor Defined Data"}, {0x6B, "Set Custom Force Report"},
    {0x6C, "Custom Force Data Offset"}, {0x6D, "Custom Force Sample Count"}, {0x6E, "Set Periodic Report"},
    {0x6F, "Periodic Offset"}, {0x70, "Periodic Magnitude"}, {0x71, "Periodic Phase"}, {0x72, "Periodic Period"},
    {0x73, "Set Constant Force Report"}, {0x74, "Set Ramp Force Report"}, {0x75, "Ramp Start"}, {0x76, "Ramp End"},
    {0x77, "Effect Operation Report"}, {0x78, "Effect Operation"}, {0x79, "Op Effect Start"},
    {0x7A, "Op Effect Start Solo"}, {0x7B, "Op Effect Stop"}, {0x7C, "Op Effect Loop Count"},
    {0x7D, "Device Gain Report"}, {0x7E, "Device Gain"}, {0x7F, "PID Pool Report"}, {0x80, "RAM Pool Size"},
    {0x81, "ROM Pool Size"}, {0x82, "ROM Effect Block Count"}, {0x83, "Simultaneous Effects Max"},
    {0x84, "Pool Alignment"}, {0x85, "PID Pool Move Report"}, {0x86, "Move Source"}, {0x87, "Move Destination"},
    {0x88, "Move Length"}, {0x89, "PID Block Load Report"}, {0x8B, "Block Load Status"}, {0x8C, "Block Load Success"},
    {0x8D, "Block Load Full"}, {0x8E, "Block Load Error"}, {0x8F, "Block Handle"}, {0x90, "PID Block Free Report"},
    {0x91, "Type Specific Block Handle"}, {0x92, "PID State Report"}, {0x94, "Effect Playing"},
    {0x95, "PID Device Control Report"}, {0x96, "PID Device Control"}, {0x97, "Device Control Enable Actuators"},
    {0x98, "Device Control Disable Actuators"}, {0x99, "Device Control Stop All Effects"},
    {0x9A, "Device Control Reset"}, {0x9B, "Device Control Pause"}, {0x9C, "Device Control Continue"},
    {0x9F, "Device Paused"}, {0xA0, "Actuators Enabled"}, {0xA4, "Safety Switch"}, {0xA5, "Actuator Override Switch"},
    {0xA6, "Actuator Power"}, {0xA7, "Start Delay"}, {0xA8, "Parameter Block Size"}, {0xA9, "Device Managed Pool"},
    {0xAA, "Shared Parameter Blocks"}, {0xAB, "Create New Effect Report"}, {0xAC, "RAM Pool Available"},
};

// Head of the list that owns the records. Membership in it is what makes a device pointer
// acceptable to the calls that check.
HIDDeviceRecord* gList = nullptr;
// Cached length of the list. It is recounted after a build or a release, not adjusted in place, so
// it must be refreshed whenever links change.
int32_t gCount = 0;
// A single slot: setting a new callback replaces the former one, and null turns the notice off.
HIDDeviceReleasedProc gReleased = nullptr;

void Recount()
{
    gCount = 0;
    for (HIDDeviceRecord* d = gList; d; d = d->next)
        ++gCount;
}

// Maps one byte to one printable ASCII character. Zero is never returned, so cleaning a string in
// place cannot shorten it.
char CleanByte(uint8_t c)
{
    // Printable ASCII passes unchanged except the slash, so "A/B" becomes "A-B".
    if (c >= 32 && c <= 126)
        return c == '/' ? '-' : char(c);
    switch (c) {
    case 208: case 209: case 214: case 218: return '-';
    case 128: case 129: case 203: case 204: case 229: case 231: return 'A';
    case 130: return 'C';
    case 131: case 230: case 232: case 233: return 'E';
    case 132: return 'N';
    case 133: case 205: case 238: case 239: case 241: return 'O';
    case 134: case 242: case 243: case 244: return 'U';
    case 141: return 'c';
    case 142: case 143: return 'e';
    case 155: case 212: case 213: return '\'';
    case 156: case 210: case 211: case 253: return '"';
    case 216: return 'y';
    case 217: return 'Y';
    case 220: return '<';
    case 221: return '>';
    case 226: case 227: return ',';
    case 245: return '|';
    case 250: return '.';
    default: break;
    }
    if (c >= 135 && c <= 140)
        return 'a';
    if (c >= 234 && c <= 237)
        return 'I';
    // Control characters and bytes without a mapping become spaces.
    return ' ';
}

// Copies at most 255 bytes, then cleans them.
void SetString(char (&field)[256], const char* text)
{
    // The size limit leaves room for the terminator, and a null text, which SDL returns for an
    // unknown name or serial, gives an empty field.
    std::snprintf(field, sizeof(field), "%s", text ? text : "");
    CleanHIDString(field);
}

// True if one of the page and usage pairs accepts the device. A page of 0 accepts everything,
// whatever its usage; a usage of 0 accepts every usage on its page. So (1, 0) takes both joysticks
// and gamepads, while (1, 5) takes gamepads alone.
bool Matches(const uint32_t* pages, const uint32_t* usages, int count, int32_t page, int32_t usage)
{
    for (int i = 0; i < count; ++i)
        if ((pages[i] == 0 || pages[i] == uint32_t(page)) && (pages[i] == 0 || usages[i] == 0 || usages[i] == uint32_t(usage)))
            return true;
    return false;
}

// 32-bit FNV-1a. Unsigned arithmetic wraps by definition, so the same text gives the same value in
// every run, which std::hash does not promise.
uint32_t Hash(const std::string& text)
{
    uint32_t h = 2166136261u;
    for (unsigned char c : text)
        h = (h ^ c) * 16777619u;
    return h;
}

// Appends one input element to the device and updates its counters. The caller keeps the tail in
// last, starting from null, which saves walking the chain for each addition. Returns null when
// memory runs out, leaving the device with the elements made so far.
HIDElementRecord* NewElement(HIDDeviceRecord& device, HIDElementRecord*& last, uint32_t type, int32_t page,
                             int32_t usage, int32_t min, int32_t max, int32_t bits)
{
    auto* e = new (std::nothrow) HIDElementRecord();
    if (!e)
        return nullptr;
    e->type = type;
    e->usagePage = page;
    e->usage = usage;
    // The total is raised only further down, so the first element gets cookie 1, the second 2, and
    // 0 is never handed out.
    e->cookie = uint32_t(device.totalElements + 1);
    e->min = e->scaledMin = e->calMin = min;
    e->max = e->scaledMax = e->calMax = max;
    e->size = bits;
    e->userMin = 0;
    e->userMax = 255;
    e->autoCalibrate = 1;
    GetHIDUsageName(page, usage, e->name);
    if (!e->name[0])
        std::snprintf(e->name, sizeof(e->name), "Element");
    // Usages 0x30 to 0x35 on page 1 are the three axes and three rotations. Elements that fit none
    // of these cases count only towards the totals.
    if (page == 1 && usage >= 0x30 && usage <= 0x35)
        ++device.axis;
    else if (page == 1 && usage == 0x36)
        ++device.sliders;
    else if (page == 1 && usage == 0x39)
        ++device.hats;
    else if (page == 9)
        ++device.buttons;
    ++device.totalElements;
    ++device.inputs;
    if (last) {
        // Links run both ways: the tree walk goes forward by sibling and climbs by the previous
        // link. The first element has no previous one and becomes the root.
        last->nextSibling = e;
        e->previous = last;
    } else {
        device.elements = e;
    }
    last = e;
    return e;
}

// Gives a standard controller a fixed layout, axes first and then buttons, each group in the order
// of SDL's enums. Reads turn an element's place in its group back into the enum value, so changing
// the order here would read the wrong control.
void BuildControllerElements(HIDDeviceRecord& device)
{
    SDL_GameController* c = device.interface->controller;
    HIDElementRecord* last = nullptr;
    for (int i = 0; i < kSyntheticControllerAxes; ++i) {
        // Triggers run from 0 to 32767 and sticks over the full signed range. SDL numbers the left
        // trigger 4, so its usage becomes 0x34.
        const bool trigger = i >= SDL_CONTROLLER_AXIS_TRIGGERLEFT;
        HIDElementRecord* e = NewElement(device, last, kElementInputMisc, 1, 0x30 + i, trigger ? 0 : -32768, 32767, 16);
        if (!e)
            return;
        // A trigger rests at the end of its range, so only sticks are marked as returning to a
        // middle and get a centre.
        if (!trigger) {
            e->preferredState = 1;
            ComputeHIDElementCentre(*e, SDL_GameControllerGetAxis(c, SDL_GameControllerAxis(i)));
        }
    }
    for (int i = 0; i < kSyntheticControllerButtons; ++i)
        if (!NewElement(device, last, kElementInputButton, 9, i + 1, 0, 1, 1))
            return;
}

// A device opened as a controller gets the fixed layout; otherwise the joystick is asked what it
// has. One that could not be opened keeps an empty element list.
void BuildElements(HIDDeviceRecord& device)
{
    if (device.interface && device.interface->controller) {
        BuildControllerElements(device);
        return;
    }
    SDL_Joystick* j = device.interface ? device.interface->joystick : nullptr;
    if (!j)
        return;
    HIDElementRecord* last = nullptr;
    const int axes = SDL_JoystickNumAxes(j);
    for (int i = 0; i < axes; ++i) {
        // The first six axes take usages 0x30 to 0x35 and all later ones share 0x36. Axes 6 and 7
        // thus have the same usage, which is why reads go by position and not by usage.
        HIDElementRecord* e = NewElement(device, last, kElementInputMisc, 1, i < 6 ? 0x30 + i : 0x36, -32768, 32767, 16);
        if (!e)
            return;
        e->preferredState = 1; // sticks spring back to the middle
        Sint16 initial = 0;
        // Prefers the position SDL recorded when the axis first reported, since the stick may have
        // been moved by now; without one, the present position serves.
        const int32_t present = SDL_JoystickGetAxisInitialState(j, i, &initial) ? initial : SDL_JoystickGetAxis(j, i);
        ComputeHIDElementCentre(*e, present);
    }
    const int buttons = SDL_JoystickNumButtons(j);
    for (int i = 0; i < buttons; ++i)
        if (!NewElement(device, last, kElementInputButton, 9, i + 1, 0, 1, 1))
            return;
    const int hats = SDL_JoystickNumHats(j);
    for (int i = 0; i < hats; ++i) {
        // Eight directions, 0 to 7. The centred hat reports 8, outside this range, which the null
        // state flag announces.
        HIDElementRecord* e = NewElement(device, last, kElementInputMisc, 1, 0x39, 0, 7, 4);
        if (!e)
            return;
        e->nullState = 1;
    }
}

// Frees a record that is no longer linked. It follows only the sibling chain, which is enough
// because the builders here make flat lists; nested children would need a walk of their own.
void FreeRecord(HIDDeviceRecord* d)
{
    for (HIDElementRecord* e = d->elements; e;) {
        // Read before the delete, as the element's memory is gone afterwards.
        HIDElementRecord* next = e->nextSibling;
        delete e;
        e = next;
    }
    if (d->interface) {
        // Closing the controller also gives up the joystick it opened, so exactly one of the two
        // is closed.
        if (d->interface->controller)
            SDL_GameControllerClose(d->interface->controller);
        else if (d->interface->joystick)
            SDL_JoystickClose(d->interface->joystick);
        delete d->interface;
    }
    delete d;
}

// Runs while SDL delivers an event, so a record can disappear without a call from its user; the
// released callback is how holders learn of it. For a removal, the event carries the instance ID,
// not a device index.
int SDLCALL WatchRemoval(void*, SDL_Event* event)
{
    if (event->type == SDL_JOYDEVICEREMOVED)
        HandleHIDDeviceRemoved(event->jdevice.which);
    // SDL ignores the result of a watcher, unlike that of an event filter.
    return 1;
}

// The position of an element among the device's elements, or -1.
int IndexOfKind(const HIDDeviceRecord* device, const HIDElementRecord* element)
{
    // Only elements of the same kind before the wanted one are counted, the kinds being buttons,
    // hats and the rest. With four axes followed by buttons, the third button gives 2, which is
    // SDL's button number, and the axes do not count.
    int index = 0;
    for (const HIDElementRecord* e = device->elements; e; e = e->nextSibling) {
        if (e == element)
            return index;
        const bool sameKind = (e->usagePage == 9) == (element->usagePage == 9) &&
                              (e->usage == 0x39) == (element->usage == 0x39);
        if (sameKind)
            ++index;
    }
    return -1;
}

// Translates an element type to its bit in the caller's mask. An unknown type gives 0 and so
// matches no mask.
uint32_t TypeBit(uint32_t type)
{
    if (type >= 1 && type <= 4)
        return kMaskInput;
    if (type == kElementOutput)
        return kMaskOutput;
    if (type == kElementFeature)
        return kMaskFeature;
    return type == kElementCollection ? uint32_t(kMaskCollection) : 0u;
}

} // namespace

// SDL reports a hat as direction bits, up being 1 and right 2; the result counts clockwise from up
// in eighths of a turn. Up and right together, 3, give 1. Combinations that are no direction, such
// as up with down, count as centred.
int32_t HIDHatValueFromSDL(uint8_t hat)
{
    switch (hat) {
    case SDL_HAT_UP: return 0;
    case SDL_HAT_RIGHTUP: return 1;
    case SDL_HAT_RIGHT: return 2;
    case SDL_HAT_RIGHTDOWN: return 3;
    case SDL_HAT_DOWN: return 4;
    case SDL_HAT_LEFTDOWN: return 5;
    case SDL_HAT_LEFT: return 6;
    case SDL_HAT_LEFTUP: return 7;
    default: return 8; // centred: the null state
    }
}

void CleanHIDString(char* text)
{
    if (!text)
        return;
    for (; *text; ++text)
        *text = CleanByte(uint8_t(*text));
}

// Cuts a trailing version note from names longer than 30 characters, and only when fewer than 13
// characters remain from " version" on. " version 1.2" is 12 long and is cut; " version 1.10" is
// 13 long and stays.
void TrimHIDProductName(char* product)
{
    const size_t length = std::strlen(product);
    if (length <= 30)
        return;
    const char* found = std::strstr(product, " version");
    if (found && size_t(found - product) + 13 > length)
        product[found - product] = 0;
}

// Takes the present position as the centre if it lies in the middle half of the range. The
// preferred state must be set before the call, or nothing happens. For -32768 to 32767 a quarter
// is 16383, so positions from -16384 to 16383 qualify; a stick held further out leaves the centre
// unset.
void ComputeHIDElementCentre(HIDElementRecord& e, int32_t present)
{
    if (!e.preferredState || e.usagePage != 1 || e.usage < 0x30 || e.usage > 0x39)
        return;
    // Widened to 64 bits because the difference of two 32-bit limits can overflow.
    const int32_t r = int32_t((int64_t(e.max) - e.min) / 4);
    if (present > int64_t(e.min) + r && present < int64_t(e.max) - r) {
        e.hasCentre = 1;
        e.centre = present;
        // Ten units either side of the centre; a centre of 200 gives 190 to 210.
        e.deadZoneLow = present - 10;
        e.deadZoneHigh = present + 10;
    }
}

int32_t CorrectHIDElementValue(const HIDElementRecord& e, int32_t value)
{
    // An unsigned report of a signed element.
    if (e.min < 0 && value > e.max)
        return int32_t(int64_t(value) + e.min - 1 - e.max);
    return value;
}

// Builds a new chain of matching devices in SDL's order, without touching the global list. Null
// stands for bad arguments, a failed SDL start and no match alike.
HIDDeviceRecord* CollectHIDDevices(const uint32_t* pages, const uint32_t* usages, int count)
{
    if (!pages || !usages || count <= 0)
        return nullptr;
    // The controller subsystem knows the standard layouts (and starts the joysticks).
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0 && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        return nullptr;
    HIDDeviceRecord* head = nullptr;
    // Points at the link to fill next, so the first record needs no special case and the order is
    // kept.
    HIDDeviceRecord** tail = &head;
    const int devices = SDL_NumJoysticks();
    for (int i = 0; i < devices; ++i) {
        const SDL_JoystickType kind = SDL_JoystickGetDeviceType(i);
        const bool standard = SDL_IsGameController(i) == SDL_TRUE;
        // Gamepad (5) for what SDL can map to its standard layout or reports as a controller,
        // joystick (4) for everything else, wheels and flight sticks included.
        const int32_t usage = standard || kind == SDL_JOYSTICK_TYPE_GAMECONTROLLER ? 5 : 4;
        if (!Matches(pages, usages, count, 1, usage))
            continue;
        auto* d = new (std::nothrow) HIDDeviceRecord();
        if (!d)
            break;
        d->usagePage = 1;
        d->usage = usage;
        // Controllers with the standard layout share one synthetic identity, matching their fixed
        // elements; other devices report their own numbers.
        d->vendorID = standard ? kSyntheticControllerVendorID : SDL_JoystickGetDeviceVendor(i);
        d->productID = standard ? kSyntheticControllerProductID : SDL_JoystickGetDeviceProduct(i);
        d->version = SDL_JoystickGetDeviceProductVersion(i);
        SetString(d->transport, "USB");
        SetString(d->product, standard ? SDL_GameControllerNameForIndex(i) : SDL_JoystickNameForIndex(i));
        TrimHIDProductName(d->product);
        // A stable location: the device path (else its GUID), told apart from
        // identical devices by their order.
        char guid[40];
        SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(i), guid, sizeof(guid));
        const char* path = SDL_JoystickPathForIndex(i);
        // The mask clears the top bit, keeping the location non-negative as a signed number, and
        // the low byte, leaving room to number identical devices.
        const uint32_t base = Hash(path && *path ? std::string(path) : std::string(guid)) & 0x7FFFFF00u;
        int32_t location = int32_t(base);
        // Checks the chain again after each step until no earlier record has the number. Three
        // devices with the base 0x12345600 get 0x12345600, 0x12345601 and 0x12345602.
        for (bool clash = true; clash;) {
            clash = false;
            for (HIDDeviceRecord* o = head; o; o = o->next)
                if (o->locationID == location)
                    clash = true;
            if (clash)
                ++location;
        }
        d->locationID = location;
        auto* interface = new (std::nothrow) HIDDeviceInterface;
        if (interface) {
            interface->controller = standard ? SDL_GameControllerOpen(i) : nullptr;
            // If the controller cannot be opened, the device is tried as a plain joystick, and its
            // elements then follow the joystick's own axes, buttons and hats.
            interface->joystick =
                interface->controller ? SDL_GameControllerGetJoystick(interface->controller) : SDL_JoystickOpen(i);
            interface->id = interface->joystick ? SDL_JoystickInstanceID(interface->joystick) : -1;
            // A device that cannot be opened stays listed without an interface: it has no
            // elements, no service, and reading it is refused.
            if (!interface->joystick) {
                delete interface;
                interface = nullptr;
            }
        }
        d->interface = interface;
        if (interface) {
            SetString(d->manufacturer, "");
            SetString(d->serial, SDL_JoystickGetSerial(interface->joystick));
        }
        // Must follow the opening, because the elements are read from the open handle.
        BuildElements(*d);
        *tail = d;
        tail = &d->next;
    }
    // SDL forgets its watchers when its event loop stops, so it is set anew.
    SDL_DelEventWatch(WatchRemoval, nullptr);
    // Having been taken off just before, the watcher is registered once however often devices are
    // collected.
    SDL_AddEventWatch(WatchRemoval, nullptr);
    return head;
}

bool BuildHIDDeviceList(const uint32_t* pages, const uint32_t* usages, int count)
{
    gList = CollectHIDDevices(pages, usages, count);
    Recount();
    return gList != nullptr;
}

bool HaveHIDDeviceList()
{
    return gList != nullptr;
}

HIDDeviceRecord* GetFirstHIDDevice()
{
    return gList;
}

HIDDeviceRecord* GetNextHIDDevice(const HIDDeviceRecord* device)
{
    return device ? device->next : nullptr;
}

// Compares addresses without following the given pointer, so null or an already released record is
// simply not found.
bool IsHIDDeviceInList(const HIDDeviceRecord* device)
{
    for (HIDDeviceRecord* d = gList; d; d = d->next)
        if (d == device)
            return true;
    return false;
}

int32_t GetHIDDeviceCount()
{
    return gCount;
}

// Starts a walk with the root, if its type fits the mask, or with the next element that does. Null
// for a device outside the list or without elements.
HIDElementRecord* GetFirstHIDElement(const HIDDeviceRecord* device, uint32_t mask)
{
    if (!IsHIDDeviceInList(device) || !device->elements)
        return nullptr;
    HIDElementRecord* root = device->elements;
    return (TypeBit(root->type) & mask) ? root : GetNextHIDElement(root, mask);
}

// Depth first: a collection's children come before its siblings. The mask decides only what is
// returned, so collections are entered even when they are not asked for.
HIDElementRecord* GetNextHIDElement(const HIDElementRecord* element, uint32_t mask)
{
    while (element) {
        const HIDElementRecord* next = nullptr;
        // An empty collection is treated like a plain element, and the walk goes on to its
        // sibling.
        if (element->type == kElementCollection && element->firstChild) {
            next = element->firstChild;
        } else if (element->nextSibling) {
            next = element->nextSibling;
        } else {
            // Climb to a collection with a next sibling; the root's
            // siblings are not part of the walk.
            const HIDElementRecord* from = element;
            // The previous link leads to the sibling before, or from a first child to its parent;
            // testing firstChild tells the two apart. In a flat list no step is a parent, so
            // climbing from the last element runs back past the root and ends the walk.
            const HIDElementRecord* up = element->previous;
            while (up) {
                if (up->firstChild == from) {
                    if (!up->previous)
                        return nullptr;
                    if (up->nextSibling)
                        break;
                }
                from = up;
                up = up->previous;
            }
            if (!up)
                return nullptr;
            next = up->nextSibling;
        }
        element = next;
        if (!element)
            return nullptr;
        if (TypeBit(element->type) & mask)
            return const_cast<HIDElementRecord*>(element);
    }
    return nullptr;
}

// Reads the element's present value from SDL. The output is zeroed before the checks, so a refused
// call leaves no old data in it.
int32_t GetHIDElementEvent(const HIDDeviceRecord* device, const HIDElementRecord* element, HIDEvent* out)
{
    if (out)
        std::memset(out, 0, sizeof(*out));
    if (!out || !IsHIDDeviceInList(device) || !device->interface || !element)
        return kIOReturnBadArgument;
    // The element is looked for by address among the device's own before its fields are read, so
    // an element of another device is refused.
    bool found = false;
    for (HIDElementRecord* e = GetFirstHIDElement(device, kMaskAll); e && !found; e = GetNextHIDElement(e, kMaskAll))
        found = e == element;
    if (!found || element->type == kElementOutput || element->type == kElementCollection)
        return kIOReturnBadArgument;
    SDL_Joystick* j = device->interface->joystick;
    SDL_GameController* c = device->interface->controller;
    // Fetches fresh state, so values are current even if the caller runs no event loop.
    SDL_JoystickUpdate();
    // The index is a place among elements of the same kind, which equals SDL's number because the
    // builders add them in SDL's order.
    const int index = IndexOfKind(device, element);
    int32_t value = 0;
    if (c && element->usagePage == 9)
        value = SDL_GameControllerGetButton(c, SDL_GameControllerButton(index));
    else if (c)
        value = SDL_GameControllerGetAxis(c, SDL_GameControllerAxis(index));
    else if (element->usagePage == 9)
        value = SDL_JoystickGetButton(j, index);
    else if (element->usage == 0x39)
        value = HIDHatValueFromSDL(SDL_JoystickGetHat(j, index));
    else
        value = SDL_JoystickGetAxis(j, index);
    out->type = element->type;
    out->cookie = element->cookie;
    out->value = CorrectHIDElementValue(*element, value);
    out->timestamp = SDL_GetTicks64();
    return 0;
}

// A failed read gives 0, the same as a genuine 0. Callers that must tell them apart use the event
// call and its result.
int32_t GetHIDElementValue(const HIDDeviceRecord* device, const HIDElementRecord* element)
{
    HIDEvent event;
    return GetHIDElementEvent(device, element, &event) == 0 ? event.value : 0;
}

uintptr_t FindHIDServiceByLocation(const HIDDeviceRecord* device)
{
    if (!device || !device->interface || device->interface->id < 0)
        return 0;
    // Instance IDs start at 0, so one is added to keep 0 free for "no service". ID 0 becomes
    // service 1.
    return uintptr_t(device->interface->id) + 1;
}

bool FFIsForceFeedback(uintptr_t service)
{
    if (service == 0)
        return false;
    // Undoes the added one. SDL finds only joysticks that are open, so the service stops answering
    // once its device is closed.
    SDL_Joystick* j = SDL_JoystickFromInstanceID(SDL_JoystickID(service - 1));
    // SDL answers the haptic question with -1 on error, so the result is compared with 1 and not
    // taken as true.
    return j && (SDL_JoystickHasRumble(j) || SDL_JoystickIsHaptic(j) == 1);
}

int32_t DisposeHIDQueue(HIDDeviceRecord* device)
{
    if (!IsHIDDeviceInList(device))
        return kIOReturnBadArgument;
    device->queue = nullptr;
    return 0;
}

// Unlinks and frees a device and returns the one after it, so a caller can release while walking
// the list. An unknown device changes nothing and returns null.
HIDDeviceRecord* ReleaseHIDDevice(HIDDeviceRecord* device)
{
    if (!IsHIDDeviceInList(device)) {
        Recount();
        return nullptr;
    }
    // Walking the links themselves treats the head like any other record. The loop has no end test
    // because the membership check above guarantees a hit.
    HIDDeviceRecord** link = &gList;
    while (*link != device)
        link = &(*link)->next;
    HIDDeviceRecord* next = device->next;
    *link = next;
    DisposeHIDQueue(device);
    // Called between unlinking and freeing: the callback can still read the record and its
    // elements, but the list no longer contains it, and the count is not yet updated.
    if (gReleased)
        gReleased(device);
    FreeRecord(device);
    Recount();
    return next;
}

void ReleaseAllHIDDevices()
{
    // Releasing the head moves the list on by one each time, until it is empty.
    while (gList)
        ReleaseHIDDevice(gList);
}

void SetHIDDeviceReleasedCallback(HIDDeviceReleasedProc proc)
{
    gReleased = proc;
}

void HandleHIDDeviceRemoved(int32_t id)
{
    for (HIDDeviceRecord* d = gList; d; d = d->next)
        if (d->interface && d->interface->id == id) {
            ReleaseHIDDevice(d);
            // Leaves at once, since the record just freed must not be used to reach the next one.
            return;
        }
}

// Writes a readable name, for which the buffer must hold 256 bytes. Pages 1 and 15 are looked up
// in the tables; the others get a text built from the number. Page 9 counts in decimal, so usage 3
// gives "Button #3", while most pages print hex.
void GetHIDUsageName(int32_t page, int32_t usage, char* name)
{
    if (!name)
        return;
    const long u = long(usage);
    auto lookup = [&](const UsageName* table, size_t n) -> const char* {
        for (size_t i = 0; i < n; ++i)
            if (table[i].usage == usage)
                return table[i].name;
        return nullptr;
    };
    const char* known = nullptr;
    switch (page) {
    case 0: std::snprintf(name, 256, "Undefined Page, Usage 0x%lx", u); return;
    case 1:
        known = lookup(kDesktopNames, sizeof(kDesktopNames) / sizeof(kDesktopNames[0]));
        if (known)
            std::snprintf(name, 256, "%s", known);
        else
            std::snprintf(name, 256, "Generic Desktop Usage 0x%lx", u);
        return;
    case 2: std::snprintf(name, 256, "Simulation Usage 0x%lx", u); return;
    case 3: std::snprintf(name, 256, "VR Usage 0x%lx", u); return;
    case 4: std::snprintf(name, 256, "Sport Usage 0x%lx", u); return;
    case 5: std::snprintf(name, 256, "Game Usage 0x%lx", u); return;
    case 9: std::snprintf(name, 256, "Button #%ld", u); return;
    case 10: std::snprintf(name, 256, "Ordinal Instance %lx", u); return;
    case 11: std::snprintf(name, 256, "Telephony Usage 0x%lx", u); return;
    case 12: std::snprintf(name, 256, "Consumer Usage 0x%lx", u); return;
    case 13: std::snprintf(name, 256, "Digitizer Usage 0x%lx", u); return;
    case 15:
        known = lookup(kPIDNames, sizeof(kPIDNames) / sizeof(kPIDNames[0]));
        if (known)
            std::snprintf(name, 256, "%s", known);
        else if (uint32_t(usage) <= 0xFFFF)
            std::snprintf(name, 256, "PID Reserved");
        else
            std::snprintf(name, 256, "PID Usage 0x%lx", u);
        return;
    case 16: std::snprintf(name, 256, "Unicode Usage 0x%lx", u); return;
    default: break;
    }
    if (uint32_t(page) > 0xFF00)
        std::snprintf(name, 256, "Vendor Defined Usage 0x%lx", u);
    else
        std::snprintf(name, 256, "Page: 0x%lx, Usage: 0x%lx", long(page), u);
}

} // namespace host::hid
