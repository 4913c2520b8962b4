#pragma once

// Engine routines that sit with the post filters: the irradiance modifier
// (the game's hook into the irradiance values), the file notifier interface,
// the platform file-suffix substitution, the pad-binding accessors, the pad
// state refresh and the closest point on a segment.

#include <cstdint>

struct alignas(16) RyIrradianceEntry {
    float vector[4];
    uint8_t flag;
};

struct RyIrradianceValues {
    float first[4];
    RyIrradianceEntry entries[4];
    float last[4];
};

// The lighting record light evaluation fills at a point (three directions,
// three colours, the ambient and its lit flag).
struct RyObjectLighting;

// Constructing one makes it the current modifier with a copy of the engine's
// default values; destroying it clears the current modifier unless `keep` is
// set (the previous modifier is not restored).
class RyIrradianceModifier {
public:
    RyIrradianceModifier();
    virtual ~RyIrradianceModifier();
    // Light evaluation lets the current modifier change each record it fills.
    virtual void Apply(void* argument, RyObjectLighting* record) { (void)argument, (void)record; }

    uint8_t keep = 0;
    RyIrradianceValues values = {};
};
// The engine's irradiance values every new modifier starts from, and the
// current modifier (null: none).
extern RyIrradianceValues ryIrradianceDefaults;
extern RyIrradianceModifier* ryCurrentIrradianceModifier;

// Copies source into destination (size bytes, always terminated) with this
// platform's suffix for the source's file group: 1 when the name now carries
// it (also when it already did), 0 when its suffix is not in the table (the
// name is copied unchanged) or it does not fit.
int32_t RyFileSetPlatformExt(char* destination, uint32_t size, const char* source);

// The squared distance from p to the segment a-b; the closest point goes to
// out when out is not null.
float RySegmentClosestPoint(const float a[3], const float b[3], const float p[3], float out[3]);

// Pad bindings as the control-options screen asks about them. Pads 0-13 are
// the pad layer's device slots, whose mappings hold 32 controls; keyboard set
// s is the keyboard slot the player of port s uses (with or without the
// mouse). Controls past a mapping, unknown pads and sets are unbound.
constexpr int32_t RY_PAD_BINDING_PADS = 14;
constexpr int32_t RY_PAD_BINDING_CONTROLS = 95;
constexpr int32_t RY_PAD_KEYBOARD_SETS = 2;
constexpr int32_t RY_PAD_KEYBOARD_SET_CONTROLS = 32;
bool RyPadControlIsBound(int32_t pad, int32_t control, bool fromKeyboardSet, int32_t set);

// While non-zero the prompt texts show the player's own key names instead of
// the keyboard's defaults.
extern uint32_t ryPadBindingDisplay;
void RyPadSetBindingDisplay(uint32_t value);

// A pad state: the copy of its port's pad record that game code reads.
enum : uint32_t {
    RY_PAD_STATE_CONNECTED = 1u << 1,
    RY_PAD_STATE_PRESENT = 1u << 2,
};
struct RyPadState {
    int32_t port;
    uint32_t flags;
    uint8_t sticks[4];     // left x, left y, right x, right y; 127 centred
    uint8_t analogue[4];   // the record's shoulders with the middle two exchanged
    uint32_t buttons;
    uint32_t pressed;
    uint32_t released;
    float leftStick[2];
    float rightStick[2];
    uint8_t pressures[4];
    uint32_t stickDirections;
    uint32_t newStickDirections;
};

// The render core's input focus: the pad state that keeps its input while
// the input-block switch is on (null: none).
struct RyInputFocus {
    RyPadState* padState;
    uint8_t blockInput;
};
extern RyInputFocus ryInputFocus;
// Lets a port without a pad read the record of its own number.
extern uint8_t ryPadRawAccess;

// Copies the record of the state's port into it; the present bit, also the
// result. A port with no record (or out of range) leaves the state as it was
// with its present bit cleared.
bool RyPadStateRefresh(RyPadState* padState);
