#pragma once

// Force feedback on the devices of the HID layer: effect descriptions in the
// published layout, escape commands of a pad driver, and effects. A device
// with SDL haptics that play sine waves plays sine and square effects as
// haptic sine waves and constant forces as constant ones. Otherwise effects
// are SDL rumble: a periodic (sine, square) or constant effect drives one
// motor by its magnitude, the large motor for periods of 375 ms and more (and
// for constant forces), the small one otherwise; while effects play, each
// motor runs at the strongest of its effects. Other effect types are
// refused. Escape command 0 readies the driver, command 1 sets the two motor
// speeds from its first two input bytes. Infinite rumble is issued again
// before SDL's finite one ends. Any thread.

#include <cstddef>
#include <cstdint>

namespace host::hid {

using FFRESULT = int32_t;
constexpr FFRESULT FF_OK = 0;
constexpr FFRESULT FF_FALSE = 1;
constexpr FFRESULT FFERR_UNSUPPORTED = int32_t(0x80004001u);
constexpr FFRESULT FFERR_INVALIDPARAM = int32_t(0x80070057u);
constexpr FFRESULT FFERR_NOINTERFACE = int32_t(0x80004002u);
constexpr FFRESULT FFERR_OUTOFMEMORY = int32_t(0x8007000Eu);
constexpr FFRESULT FFERR_DEVICERELEASED = int32_t(0x80040210u);

constexpr uint32_t FFEFF_OBJECTIDS = 0x01;
constexpr uint32_t FFEFF_OBJECTOFFSETS = 0x02;
constexpr uint32_t FFEFF_CARTESIAN = 0x10;
constexpr uint32_t FF_INFINITE = 0xFFFFFFFFu;
constexpr uint32_t FFEP_DURATION = 0x01;
constexpr uint32_t FFEP_GAIN = 0x04;
constexpr uint32_t FFEP_TYPESPECIFICPARAMS = 0x100;
constexpr uint32_t FFEP_START = 0x20000000;
constexpr uint32_t FFEGES_PLAYING = 0x01;
constexpr uint32_t FFPROP_AUTOCENTER = 3;

struct FFENVELOPE {
    uint32_t dwSize;
    uint32_t dwAttackLevel;
    uint32_t dwAttackTime;
    uint32_t dwFadeLevel;
    uint32_t dwFadeTime;
};

// Pointers are native, so the description takes its 64-bit size.
struct FFEFFECT {
    uint32_t dwSize;
    uint32_t dwFlags;
    uint32_t dwDuration; // microseconds
    uint32_t dwSamplePeriod;
    uint32_t dwGain;
    uint32_t dwTriggerButton;
    uint32_t dwTriggerRepeatInterval;
    uint32_t cAxes;
    uint32_t* rgdwAxes;
    int32_t* rglDirection;
    FFENVELOPE* lpEnvelope;
    uint32_t cbTypeSpecificParams;
    void* lpvTypeSpecificParams;
    uint32_t dwStartDelay;
};

struct FFPERIODIC {
    uint32_t dwMagnitude;
    int32_t lOffset;
    uint32_t dwPhase;
    uint32_t dwPeriod; // microseconds
};
static_assert(sizeof(FFPERIODIC) == 16);

struct FFCONSTANTFORCE {
    int32_t lMagnitude;
};

struct FFEFFESCAPE {
    uint32_t dwSize;
    uint32_t dwCommand;
    void* lpvInBuffer;
    uint32_t cbInBuffer;
    void* lpvOutBuffer;
    uint32_t cbOutBuffer;
};

// The effect types by the first byte group of their UUIDs,
// {E559C460-C5CD-11D6-8A1C-00039353BD00} onwards.
struct FFEffectType {
    uint8_t bytes[16];
};
enum : uint8_t {
    kFFConstantForce = 0x60,
    kFFRampForce,
    kFFSquare,
    kFFSine,
    kFFTriangle,
    kFFSawtoothUp,
    kFFSawtoothDown,
    kFFSpring,
    kFFDamper,
    kFFInertia,
    kFFFriction,
    kFFCustomForce,
};
// The UUID of one of the twelve types (the byte above).
FFEffectType FFEffectTypeOf(uint8_t kind);

struct FFDevice;
struct FFEffect;
using FFDeviceObjectReference = FFDevice*;
using FFEffectObjectReference = FFEffect*;

// The service is that of the HID layer (FFIsForceFeedback).
FFRESULT FFCreateDevice(uintptr_t service, FFDeviceObjectReference* out);
// Stops the device's rumble; effects still held answer FFERR_DEVICERELEASED.
FFRESULT FFReleaseDevice(FFDeviceObjectReference device);
FFRESULT FFDeviceEscape(FFDeviceObjectReference device, FFEFFESCAPE* escape);
FFRESULT FFDeviceSetForceFeedbackProperty(FFDeviceObjectReference device, uint32_t property, void* value);
// A null type is refused.
FFRESULT FFDeviceCreateEffect(FFDeviceObjectReference device, const FFEffectType* type, const FFEFFECT* effect,
                              FFEffectObjectReference* out);
FFRESULT FFDeviceReleaseEffect(FFDeviceObjectReference device, FFEffectObjectReference effect);
FFRESULT FFEffectSetParameters(FFEffectObjectReference effect, const FFEFFECT* parameters, uint32_t flags);
FFRESULT FFEffectStart(FFEffectObjectReference effect, uint32_t iterations, uint32_t flags);
FFRESULT FFEffectStop(FFEffectObjectReference effect);
FFRESULT FFEffectGetEffectStatus(FFEffectObjectReference effect, uint32_t* flags);
FFRESULT FFEffectDownload(FFEffectObjectReference effect);

// What a device was last asked to do (tests).
struct FFDeviceActivity {
    uint16_t largeMotor;
    uint16_t smallMotor;
    uint32_t escapes;     // escape commands received
    uint32_t lastCommand; // the last escape command
    uint32_t effects;     // effects held
    uint32_t requests;    // rumble requests handed to SDL
};
bool FFDeviceGetActivity(FFDeviceObjectReference device, FFDeviceActivity* out);

// The clock of effect durations, milliseconds; null restores SDL's ticks.
using FFClock = uint64_t (*)();
void FFSetClock(FFClock clock);

} // namespace host::hid
