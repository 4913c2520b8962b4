#pragma once

// The pad layer: pad records, controller ports, the pad input context with
// its device records, controller descriptions and slot mappings, and the
// per-frame device reading.

#include "ry2api/rycore/ryapievent.h"

#include "Pellum/WinTypes.h"

#include <cstdint>

namespace Tevra {
template <class T>
class IDirectInputDevice8T;
template <class T>
class IDirectInput8T;
struct DIAnsi;
} // namespace Tevra
struct DIDEVICEINSTANCEA;

constexpr int RY_PAD_RECORDS = 16;
constexpr int RY_PAD_SLOTS = 14;
constexpr int RY_PAD_PORT_COUNT = 4;
constexpr int RY_PAD_CONTROLS = 32;
constexpr int RY_PAD_DESCRIPTIONS = 64;
constexpr int RY_PAD_BUILTIN_DESCRIPTIONS = 26;

// Pad button bits.
enum : uint32_t {
    RY_PAD_L2 = 1u << 0,
    RY_PAD_R2 = 1u << 1,
    RY_PAD_L1 = 1u << 2,
    RY_PAD_R1 = 1u << 3,
    RY_PAD_TRIANGLE = 1u << 4,
    RY_PAD_CIRCLE = 1u << 5,
    RY_PAD_CROSS = 1u << 6,
    RY_PAD_SQUARE = 1u << 7,
    RY_PAD_SELECT = 1u << 8,
    RY_PAD_L3 = 1u << 9,
    RY_PAD_R3 = 1u << 10,
    RY_PAD_START = 1u << 11,
    RY_PAD_UP = 1u << 12,
    RY_PAD_RIGHT = 1u << 13,
    RY_PAD_DOWN = 1u << 14,
    RY_PAD_LEFT = 1u << 15,
};

// Element kinds of mappings and descriptions.
enum : uint8_t {
    NOTSET = 0,
    PADDIGITAL = 1,
    PADANALOGUEPOS = 2,
    PADANALOGUENEG = 3,
    MOUSEDIGITAL = 4,
    MOUSEMOVEPOS = 5,
    MOUSEMOVENEG = 6,
    KEYDIGITAL = 7,
    KEYDIGITALPOS = 8,
    KEYDIGITALNEG = 9,
    KEYANALOGUEPAIR = 10,
    PADANALOGUEPAIR = 11,
    FORCEDMOUSEX = 12,
    FORCEDMOUSEY = 13,
};

// Engine events of the pad layer.
constexpr uint32_t RY_EVENT_PORTS_DEACTIVATED = 0x100000A;
constexpr uint32_t RY_EVENT_PAD_CONNECTED = 0x100000B;
constexpr uint32_t RY_EVENT_PORT_ASSIGNED = 0x100000C;

struct RyPadRecord {
    uint8_t connected;
    uint8_t previouslyConnected;
    int32_t port;
    uint8_t sticks[4];     // left X, left Y, right X, right Y; 128 centre
    uint8_t shoulders[4];  // l1, l2, r1, r2
    uint32_t buttons;
    uint32_t pressed;
    uint32_t released;
    uint32_t previous;
    uint32_t flags;        // bit 0 supplied pressures, bit 1 extra pair, bit 2 active
    int32_t stickValues[4];
    uint32_t deadZone;
    float leftStick[2];
    float leftDeadZones[2];
    float rightDeadZones[2];
    float rightStick[2];
    float ramps[4];        // up, down, left, right
    uint8_t pressures[4];  // left, right, up, down
    uint8_t suppliedPressures[4];
    uint8_t extraPair[2];
    uint8_t extraPairOut[2];
    uint32_t stickDirections;
    uint32_t previousStickDirections;
    uint32_t newStickDirections;
};

// Bit 2 of a record's flag word: its pad is connected and its port active.
constexpr uint32_t RY_PAD_FLAG_ACTIVE = 1u << 2;

struct RyPadPort {
    int32_t pad;
    uint8_t active;
    uint8_t claimed;
};

struct RyApiPadEventData : RyApiEventData {
    RyApiPadEventData(uint32_t p, uint32_t n) : port(p), pad(n) { type = 0; channelMask = 0xFFFFFFFFu; }
    uint32_t port;
    uint32_t pad;
};

// The engine's event listeners: up to 8 callbacks, called in order.
struct RyApiEventListenerTable {
    RyEventCallbackFn callbacks[8];
    int32_t count;
    RyApiEventData shared;
};
extern RyApiEventListenerTable RyApiEventListeners;
// Adds a callback (no duplicates, at most 8); false when it was not added.
bool RyAddEventCallback(RyEventCallbackFn callback);
bool RyRemoveEventCallback(RyEventCallbackFn callback);
void RyApiEventSend(uint32_t code, RyApiEventData* data);

// A logical control: direction 1 negative half, 2 positive half, 3 digital.
struct RyPadLogicalControl {
    uint8_t direction;
    int8_t output;
    int8_t buttonBit;
};

struct RyPadMappingEntry {
    uint8_t kind;
    int16_t index;
    bool operator==(const RyPadMappingEntry&) const = default;
};

struct RyPadMapping {
    RyPadMappingEntry entries[RY_PAD_CONTROLS];
};

struct RyPadAxisEntry {
    uint8_t kind;
    uint8_t first;
    uint8_t second;
};

struct RyPadButtonEntry {
    uint8_t kind;
    uint8_t index;
};

struct RyPadControllerDescription {
    char name[64];
    uint32_t productId;
    uint32_t words[2];
    uint8_t guidTail[8];
    int16_t buttons;
    int16_t povs;
    int16_t axes;
    int16_t deadZone;
    int16_t mouseSensitivity;
    int16_t variant;
    int16_t spare[2];
    RyPadAxisEntry axisEntries[8];
    RyPadButtonEntry buttonEntries[16];
};

using RyDIDevice = Tevra::IDirectInputDevice8T<Tevra::DIAnsi>;
using RyDI = Tevra::IDirectInput8T<Tevra::DIAnsi>;

struct RyPadDeviceRecord {
    uint32_t kind; // 0 none, 1-4 keyboard slot id, 5 DirectInput joystick, 6 XInput pad
    RyDIDevice* device;
    uint8_t productGuid[16];
    uint16_t buttonCount;
    uint8_t axisCount;
    uint8_t povCount;
    uint8_t deadZone;
    uint8_t mouseSensitivity;
    uint8_t keyboardPresent;
    uint8_t inUse;
    uint8_t descriptionApplied;
    uint8_t hasDescription;
    uint8_t deviceOk;
    uint8_t backButton;
    char name[64];
    RyPadMapping mapping;
    int16_t controlValues[RY_PAD_CONTROLS];
    uint8_t outSticks[4];
    uint8_t outShoulders[4];
    uint32_t outButtons;
    uint32_t rumbleLeft;
    uint32_t rumbleRight;
};

struct RyPadRawState {
    int16_t axes[32];
    uint8_t buttons[128];
    uint8_t pov[4]; // up, right, down, left
};

struct RyPadMouseState {
    int16_t raw[3];
    int16_t previousRaw[3];
    float positions[3];
    float deltas[3];
    float cursor[2];
    uint8_t buttons[16];
    uint8_t firstRead;
};

struct RyPadLearnRecord {
    uint8_t digitalKind;
    uint8_t mouseKind;
    uint8_t analogueKind;
    uint16_t digitalIndex;
    uint16_t mouseIndex;
    uint16_t analogueIndex;
};

struct RyPadInputContext {
    uint8_t mouseEnabled;
    RyPadControllerDescription userDescriptions[RY_PAD_DESCRIPTIONS];
    RyPadDeviceRecord devices[RY_PAD_SLOTS];
    uint32_t readMask;
    // The slots whose controls this frame's device read evaluated, and what
    // each read answered: a slot read again before the latch answers the
    // same (the learn poll marks slots read without evaluating them).
    uint32_t evaluatedMask;
    uint8_t readResult[RY_PAD_SLOTS];
    uint8_t keyboardReadDone;
    uint8_t mouseReadDone;
    uint32_t learnMask;
    uint32_t learnedMask;
    uint8_t pending[RY_PAD_SLOTS];
    uint32_t learnRequestMask;
    uint8_t captureOwner;
    RyPadLearnRecord learnCurrent[RY_PAD_SLOTS];
    RyPadLearnRecord learnLatched[RY_PAD_SLOTS];
    uint8_t escapeReserved;
    int8_t reservedKeys[32];
    uint8_t holdCounters[RY_PAD_SLOTS];
    RyPadMouseState mouse;
    int32_t analogueThreshold;
    int32_t mouseLearnThreshold;
    float keyRampTime;
    int32_t mouseOwnerPort;
    int32_t descriptionVariant;
    RyPadRawState raw;
    uint8_t menuMode;
    uint8_t settleCounter; // frames the keyboard read counts down after a mode change
    int32_t controlCount;
    RyPadLogicalControl controls[RY_PAD_CONTROLS];
    RyPadMapping portMappings[RY_PAD_PORT_COUNT];
    int32_t portMappingOwners[RY_PAD_PORT_COUNT];
    uint8_t exclusiveControls[RY_PAD_CONTROLS];

    // The devices the context reads: the DirectInput object, keyboard, mouse.
    RyDI* directInput;
    RyDIDevice* keyboard;
    RyDIDevice* mouseDevice;
    HWND window;
    // The double-buffered key state, its current half and the last key.
    uint8_t keyState[2][256];
    int32_t keyHalf;
    uint8_t keyboardReadFlag;
    uint32_t lastKey;
    uint32_t pressedKey; // the key newly down at the last read (0: none)
    uint8_t mouseStates[2][20];
    int32_t mouseHalf;
};

// The engine's pad layer state.
extern RyPadRecord RyPadRecords[RY_PAD_RECORDS];
// What each controller port's player gives the menus: the record of the
// port's pad while the port is active (port 0 also in single-port mode,
// following the pad in use), else a record that reads disconnected.
// Refreshed by the per-frame update.
extern RyPadRecord RyPadPortViews[RY_PAD_PORT_COUNT];
void RyPadRefreshPortViews();
extern RyPadPort RyPadPorts[RY_PAD_PORT_COUNT];
extern int32_t RyPadPortCount;
extern uint32_t RyPadMultiPort;
extern uint8_t RyPadAnyInput;
extern uint8_t RyPadDeadZoneType;      // 0 radial, non-zero per axis
extern uint8_t RyPadEdgeSuppression;
extern RyPadInputContext* RyPadContext; // null before the input start-up
extern RyPadControllerDescription RyPadBuiltInDescriptions[RY_PAD_BUILTIN_DESCRIPTIONS];
extern uint8_t RyPadWindowActive;       // sticks and shoulders only while set
extern uint8_t RyExclusiveMouse;
extern uint32_t RyMouseButtons[2];      // held, newly pressed

// Records and post-processing.
void RyPadRecordsReset();
void RyPadSetDeadZoneType(uint8_t type);
void RyPadApplyDeadZone(int32_t* x, int32_t* y, int32_t deadZone);
void RyPadProcessRecord(RyPadRecord* record);
inline void RyPadProcess(RyPadRecord* record) { RyPadProcessRecord(record); }
uint8_t RyPadPressureFromRamp(float ramp);

// Ports and the per-frame update.
void RyPadUpdateFrame();
int32_t RyPadGetSlot(uint32_t port, uint8_t acceptDisconnected);
void RyPadAssign(int32_t port, int32_t pad);
void RyPadActivatePort(int32_t port);
void RyPadDeactivateAllPorts();
void RyPadResetPorts(uint8_t keepButtons);
uint32_t RyPadGetDeadZone(int32_t pad);
void RyPadSetCurrentPort(int8_t port);
int8_t RyPadGetCurrentPort();
// The pad of the current port while that port is active and its pad
// connected, else -1.
int32_t RyPadCurrentPortDevice();
// The device that works the menus in menu mode, the only one given the menu
// keys: the current port's device, else port 0's, else port 1's pad (each
// while its port is active and the pad connected); -1 none.
int32_t RyPadMenuDevice();
int8_t RyPadPushCurrentPort(int8_t port);
int8_t RyPadPopCurrentPort();
int32_t RyPadKeyboardSlotFor(int32_t pad, int32_t port);
inline int RyPadIsKeyboard(int32_t pad) { return pad >= 10 && pad < 14; }
inline int RyPadIsMouseSlot(int32_t pad) { return pad == 10 || pad == 12; }
inline int RyPadIsJoystickSlot(int32_t pad) { return pad <= 9; }
inline int RyPadIsXInputSlot(int32_t pad) { return pad < 4; }
int8_t RyKeyIsDown(uint32_t key);
int RyKeyWasPressed(uint32_t key);
uint32_t RyKeyGetLast();
// The key the keyboard read found newly pressed (0: none).
uint32_t RyAnyInputFlag();
inline void RyStubHookB() {}
int32_t RyPadGetMouseOwnerPort();
void RyPadSetMouseOwnerPort(int32_t port);
void RyPadSetEscapeReserved(uint8_t reserved);

// The context and its devices.
void RyPadContextInit(RyPadInputContext* context);
// The game's pad-defaults hook: called by the input start-up with the context
// once its control table and stored mappings are in place (null: none).
extern void (*RyPadDefaultsHook)(RyPadInputContext* context);
// The input start-up on a context: the stored mappings, the defaults hook,
// the input names, DirectInput, the mouse, the enumeration; the context
// becomes the engine's.
void RyPadInputStart(RyPadInputContext* context, HWND window, HINSTANCE instance);
// Releases the context's devices and the DirectInput object.
void RyInputRelease(RyPadInputContext* context);
void RyPadStandardControls(RyPadInputContext* context);
// The control slots' defaults: the standard 24-row table, the rest free.
inline void RyPadControlSlotsInit(RyPadInputContext* context) { RyPadStandardControls(context); }
uint8_t* RyKeyboardReadContext(RyPadInputContext* context);
int RyPadReadDevice(RyPadInputContext* context, int32_t slot, uint8_t sticks[4], uint8_t shoulders[4],
                    uint32_t* buttons, uint8_t pressures[4], uint32_t* flags);
int RyPadPollDevice(RyPadInputContext* context, int32_t slot, RyPadRawState* raw);
int RyPadEvaluateControls(RyPadInputContext* context, int32_t slot, RyPadDeviceRecord* output, int ok,
                          const RyPadRawState* raw, const RyPadMouseState* mouse, const uint8_t* keys);
int RyMouseRead(RyPadInputContext* context);
void RyMouseSteer(RyPadInputContext* context, RyPadDeviceRecord* output);
uint32_t RyPadMenuKeys(RyPadInputContext* context, int32_t slot, uint32_t buttons);
// Return, keypad Enter and Space: the keys that accept in menus and join the
// keyboard's first player.
extern const int32_t RyPadAcceptKeys[3];
bool RyPadIsAcceptKey(int32_t key);
// The key that also feeds the control on a first player's keyboard slot (10,
// 11) where its data leaves that key free: the arrows beside the left stick,
// Space beside cross; -1 for none, or when the slot, or another keyboard slot
// playing on a port, already gives the key a control.
int32_t RyPadKeyboardDefaultKey(const RyPadInputContext* context, int32_t slot, int32_t control);
void RyPadRumble(const int32_t* port, const void* small, uint32_t large);
// The record form: the two motors of the record's port, scaled by the port's
// strengths; (0, 0) stops the rumble. A null record does nothing.
inline void RyPadSetRumble(const RyPadRecord* record, uint32_t large, uint32_t small)
{
    if (record) RyPadRumble(&record->port, small ? record : nullptr, large);
}
void RyMouseResetPosition();
void RyPadInputLatchContext(RyPadInputContext* context);
// Learning (slots whose learn bit is set record their first active element).
void RyPadLearnCapture(RyPadInputContext* context, int32_t slot);
void RyPadPollLearn(RyPadInputContext* context);
int32_t RyPadFindLearnedInput(uint32_t exclude, uint8_t flags, uint8_t* kind, int16_t* index, int checkHolds);
int RyPadFindJoinDevice(int32_t port, uint8_t anyKey, int32_t* slot, uint32_t exclude);
void RyPadAutoAssignPorts(RyPadInputContext* context, int32_t ports);
inline void RyPadStartUpAssign(int32_t ports) { RyPadAutoAssignPorts(RyPadContext, ports); }
void RyPadSetAxisRanges(RyDIDevice* device);
// Stretches an XInput stick pair from the round gate to the square.
void RyPadStretchStick(int16_t* x, int16_t* y);
// Enumeration callback of the input start-up: joysticks take slots 4-9.
BOOL RyPadEnumDevice(const DIDEVICEINSTANCEA* instance, void* context);

// Descriptions and mappings.
void RyPadBuildMapping(RyPadInputContext* context, const RyPadControllerDescription* description, int32_t slot,
                       int toPort, int32_t port);
const RyPadControllerDescription* RyPadFindDescription(const RyPadInputContext* context, uint32_t sources,
                                                       int32_t slot, int32_t variant);
int RyPadApplyDescription(RyPadInputContext* context, uint32_t sources, int32_t slot, int32_t variant, int toPort,
                          int32_t port, int fallBack);
void RyPadInitKeyboardSlots(RyPadInputContext* context);
void RyPadSetKeyboardLayout(RyPadInputContext* context, uint32_t productId, const uint16_t* keys, int32_t slot);
// The four keyboard rows (kinds 3, 1, 4 and 2 on slots 11, 10, 13 and 12; null lists are skipped) and the
// exclusive control list, copied up to its terminator (128 or more); null empties it.
void RyPadSetKeyboardLayouts(const uint16_t* keys1, const uint16_t* keys2, const uint16_t* keys3,
                             const uint16_t* keys4, const uint8_t* exclusive);
int RyPadMappingConflicts(RyPadInputContext* context, int32_t port, int32_t portCount);
int RyPadKeyInUse(RyPadInputContext* context, int32_t port, int32_t portCount, uint8_t kind, int16_t index);
void RyPadResetBuiltInDescriptions();
void RyPadSetMapping(const RyPadControllerDescription* description, int32_t slot, int toPort, int32_t port);
// Binds a control of a slot mapping (or port mapping) to an element: the
// element leaves the mapping's other controls unless their bit is in the keep
// mask; an axis or mouse-movement element binds both halves of the control's
// group (the negative half with the other type of the pair). The flag is not
// read.
void RyPadContextBindControl(RyPadInputContext* context, int32_t control, int32_t slot, uint8_t kind, int16_t index,
                             int flag, int toPort, int32_t port, uint32_t keepMask);
void RyPadBindControl(int32_t control, int32_t slot, uint8_t kind, int16_t index, int flag, int toPort,
                      int32_t port, uint32_t keepMask);
inline void RyControlBindAssign(RyPadInputContext* context, int32_t control, int32_t slot, uint8_t kind,
                                int16_t index, int toPort, int32_t port, uint32_t keepMask)
{
    RyPadContextBindControl(context, control, slot, kind, index, 0, toPort, port, keepMask);
}
// Cycles through four variants from the given one (a negative one first takes
// any) and builds the first row found for the slot, into port mapping port
// when it is 0 or more; 0 when none was found or a keyboard conflict remains.
int RyPadChooseLayout(int32_t slot, int32_t variant, int32_t port);
// Refreshes the other ports' mappings from their pads, then builds the first
// row of variants port, port + 1, ... into port mapping port; 0 when none
// was found or a conflict remains.
int RyPadChoosePortLayout(int32_t slot, int32_t port);
void RyPadSetControlFilter(int (*hook)(int32_t slot, int32_t control));
int (*RyPadGetControlFilter())(int32_t, int32_t);
uint32_t RyPadDeviceProductId(const RyPadDeviceRecord& device);
