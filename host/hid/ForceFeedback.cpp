/*
 * Plays force-feedback effects on SDL joysticks, either as SDL haptic effects or by mixing them
 * down to two rumble motor speeds. Calls that change an effect or the escape speeds end in Apply,
 * which works out both motors from the current state and passes them to Issue, which talks to SDL
 * when something must be sent. A repeating timer runs the same Apply, so that timed effects end
 * and long rumbles are renewed without a call from the program. Devices, effects, the timer and
 * the clock share one lock, which the exported functions take and the helpers expect to be held.
 */
#include "host/hid/ForceFeedback.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

namespace host::hid {

// Belongs to the caller until FFDeviceReleaseEffect. When its device is released first, device
// becomes null and the effect stays allocated, so later calls can answer FFERR_DEVICERELEASED.
// Times from the caller are in microseconds, while end is a point on the NowMs clock.
struct FFEffect {
    FFDevice* device = nullptr;
    uint8_t kind = 0;
    uint32_t magnitude = 0; // 0 to 10000
    uint32_t gain = 10000;
    uint32_t period = 0;    // microseconds
    uint32_t duration = FF_INFINITE;
    uint32_t startDelay = 0;
    bool playing = false;
    uint64_t end = 0;       // milliseconds; 0 while it plays for ever
    int haptic = -1;        // the SDL haptic effect that plays it, if any
};

// The escape speeds are what the program asked for directly; the issued fields are what was last
// sent and until when SDL keeps it running. Issue compares the two calls' values to avoid needless
// requests. The effects listed are not owned: releasing the device detaches them but does not free
// them.
struct FFDevice {
    SDL_Joystick* joystick = nullptr;
    SDL_Haptic* haptic = nullptr;
    bool hapticRumble = false;  // rumble through the haptic device (no rumble of its own)
    bool hapticEffects = false; // effects played as SDL haptic effects
    std::vector<FFEffect*> effects;
    uint16_t escapeLarge = 0;
    uint16_t escapeSmall = 0;
    uint16_t issuedLarge = 0;
    uint16_t issuedSmall = 0;
    uint64_t issuedUntil = 0;
    FFDeviceActivity activity{};
};

namespace {

// Guards every device and effect; SDL's own locks are taken inside it. Both
// live as long as the process: the pad thread and SDL's timer can still reach
// them while static objects are destroyed at exit.
std::recursive_mutex& gLock = *new std::recursive_mutex;
std::vector<FFDevice*>& gDevices = *new std::vector<FFDevice*>;
// Zero while no timer runs, which is also what SDL_AddTimer returns on failure, so the next device
// created tries again.
SDL_TimerID gTimer = 0;
FFClock gClock = nullptr;

// SDL takes a rumble's length in milliseconds, so this is about 65 seconds; anything longer
// depends on Issue sending it again.
constexpr uint32_t kRumbleSpanMs = 0xFFFF;  // the longest rumble SDL plays
// Also bounds how late a motor stops: an effect that has run out is noticed at the next tick,
// roughly a quarter of a second later at most.
constexpr uint32_t kRefreshMs = 250;
// In microseconds. Effects with a period of 375 ms or more go to the large motor, faster ones to
// the small motor.
constexpr uint32_t kLargeMotorPeriod = 375000;

uint64_t NowMs()
{
    return gClock ? gClock() : SDL_GetTicks64();
}

// ReadTypeSpecific and MakeHapticEffect treat whatever is not a constant force as periodic, so a
// kind added here must fit that or be handled there too.
bool IsPlayable(uint8_t kind)
{
    return kind == kFFConstantForce || kind == kFFSquare || kind == kFFSine;
}

// Searches by address and does not dereference the pointer, so it can be asked about null or a
// handle already released. The caller must hold gLock for as long as it relies on the answer.
bool Live(const FFDevice* device)
{
    return device && std::find(gDevices.begin(), gDevices.end(), device) != gDevices.end();
}

// Sends motor speeds to SDL, but skips the request when the same speeds are already running with
// enough time left. Without that, the timer would send one four times a second.
void Issue(FFDevice& d, uint16_t large, uint16_t small, uint64_t now)
{
    const bool same = large == d.issuedLarge && small == d.issuedSmall;
    // Renews a rumble once half its span is used: one sent at 0 ms lasts until 65535, is left
    // alone up to 32767 and is sent again from 32768. Motors at rest need no renewal.
    const bool running = large == 0 && small == 0 ? true : now + kRumbleSpanMs / 2 < d.issuedUntil;
    if (same && running)
        return;
    d.issuedLarge = large;
    d.issuedSmall = small;
    d.issuedUntil = now + kRumbleSpanMs;
    d.activity.largeMotor = large;
    d.activity.smallMotor = small;
    ++d.activity.requests;
    if (d.hapticRumble) {
        // The haptic rumble takes one strength from 0 to 1, so the stronger motor decides.
        const float strength = float(std::max(large, small)) / 65535.0f;
        if (strength > 0.0f)
            SDL_HapticRumblePlay(d.haptic, strength, kRumbleSpanMs);
        else
            SDL_HapticRumbleStop(d.haptic);
    } else if (d.joystick) {
        SDL_JoystickRumble(d.joystick, large, small, large || small ? kRumbleSpanMs : 0);
    }
}

// The motors as the playing effects and the escape speeds ask.
void Apply(FFDevice& d)
{
    // One reading of the clock serves all effects and the request, so they are judged at the same
    // moment.
    const uint64_t now = NowMs();
    // The escape speeds are the floor: effects can raise a motor above them but not lower it.
    uint32_t large = d.escapeLarge;
    uint32_t small = d.escapeSmall;
    for (FFEffect* e : d.effects) {
        // The haptic device plays and times these itself; counting them here would add rumble on
        // top.
        if (e->haptic >= 0)
            continue;
        if (e->playing && e->end && now >= e->end)
            e->playing = false;
        if (!e->playing)
            continue;
        // Magnitude and gain both run to 10000. A magnitude of 5000 at gain 5000 gives 2500, which
        // becomes a speed of 16383 out of 65535. The 64-bit product leaves room for the
        // multiplication.
        const uint64_t strength = uint64_t(e->magnitude) * std::min<uint32_t>(e->gain, 10000) / 10000;
        const uint32_t speed = uint32_t(std::min<uint64_t>(strength * 65535 / 10000, 65535));
        // Effects on the same motor are not added up; the strongest wins, so the speeds stay
        // within 16 bits and the casts below lose nothing.
        if (e->kind == kFFConstantForce || e->period >= kLargeMotorPeriod)
            large = std::max(large, speed);
        else
            small = std::max(small, speed);
    }
    Issue(d, uint16_t(large), uint16_t(small), now);
}

// SDL calls this on a thread of its own, hence the lock. Returning the interval keeps the timer
// repeating; returning 0 would cancel it.
Uint32 SDLCALL Refresh(Uint32 interval, void*)
{
    std::lock_guard<std::recursive_mutex> guard(gLock);
    for (FFDevice* d : gDevices)
        Apply(*d);
    return interval;
}

// Call with gLock held. Does nothing when the timer already runs, so one timer serves however many
// devices there are.
void EnsureTimer()
{
    if (gTimer)
        return;
    if (SDL_WasInit(SDL_INIT_TIMER) == 0)
        SDL_InitSubSystem(SDL_INIT_TIMER);
    gTimer = SDL_AddTimer(kRefreshMs, Refresh, nullptr);
}

// Reads the block that fits the effect's kind. A missing or too short block leaves the earlier
// values in place instead of failing. The bytes are copied out, since the caller's pointer carries
// no promise of alignment.
void ReadTypeSpecific(FFEffect& e, const FFEFFECT& p)
{
    if (!p.lpvTypeSpecificParams)
        return;
    if (e.kind == kFFConstantForce && p.cbTypeSpecificParams >= sizeof(FFCONSTANTFORCE)) {
        FFCONSTANTFORCE c;
        std::memcpy(&c, p.lpvTypeSpecificParams, sizeof(c));
        // The sign is dropped: -4000 counts as 4000. Widening comes first because the lowest
        // 32-bit value has no positive counterpart in 32 bits.
        const int64_t m = c.lMagnitude < 0 ? -int64_t(c.lMagnitude) : int64_t(c.lMagnitude);
        e.magnitude = uint32_t(std::min<int64_t>(m, 10000));
    } else if (e.kind != kFFConstantForce && p.cbTypeSpecificParams >= sizeof(FFPERIODIC)) {
        FFPERIODIC periodic;
        std::memcpy(&periodic, p.lpvTypeSpecificParams, sizeof(periodic));
        e.magnitude = std::min<uint32_t>(periodic.dwMagnitude, 10000);
        e.period = periodic.dwPeriod;
    }
}

// Sets the state and the end time; the caller still has to call Apply, and RunHaptic for a haptic
// effect. Starting a playing effect again counts its time anew from now.
void StartEffect(FFEffect& e, uint32_t iterations)
{
    e.playing = true;
    if (e.duration == FF_INFINITE || iterations == FF_INFINITE) {
        e.end = 0;
    } else {
        // Microseconds to milliseconds: 500000 played 3 times with a delay of 100000 gives 1500 +
        // 100 = 1600 ms. Zero iterations count as one.
        const uint64_t span = uint64_t(e.duration) * std::max<uint32_t>(iterations, 1) / 1000 + e.startDelay / 1000;
        // At least 1 ms, because an end of 0 means playing for ever and a replaced clock may read
        // 0.
        e.end = NowMs() + std::max<uint64_t>(span, 1);
    }
}

// The effect as an SDL haptic effect: sine and square as sine, constant
// forces as constant. False when the device cannot play it.
bool MakeHapticEffect(const FFDevice& d, const FFEffect& e, SDL_HapticEffect& out)
{
    std::memset(&out, 0, sizeof(out));
    const unsigned supported = SDL_HapticQuery(d.haptic);
    // A duration under 1 ms would round to 0, so it is raised to 1.
    const uint32_t length = e.duration == FF_INFINITE ? SDL_HAPTIC_INFINITY : std::max<uint32_t>(e.duration / 1000, 1);
    // Scales to SDL's signed 16-bit range: full magnitude and gain give 32767, half the magnitude
    // gives 16383.
    const int64_t level = int64_t(e.magnitude) * std::min<uint32_t>(e.gain, 10000) / 10000 * 32767 / 10000;
    if (e.kind == kFFConstantForce) {
        if (!(supported & SDL_HAPTIC_CONSTANT))
            return false;
        out.type = SDL_HAPTIC_CONSTANT;
        out.constant.direction.type = SDL_HAPTIC_CARTESIAN;
        out.constant.direction.dir[0] = 1;
        out.constant.length = length;
        out.constant.delay = uint16_t(std::min<uint32_t>(e.startDelay / 1000, 0xFFFF));
        out.constant.level = int16_t(level);
        return true;
    }
    // Sine support is not tested here because FFCreateDevice sets hapticEffects only for devices
    // that have it.
    out.type = SDL_HAPTIC_SINE;
    out.periodic.direction.type = SDL_HAPTIC_CARTESIAN;
    out.periodic.direction.dir[0] = 1;
    out.periodic.length = length;
    out.periodic.delay = uint16_t(std::min<uint32_t>(e.startDelay / 1000, 0xFFFF));
    // SDL keeps the period in 16 bits of milliseconds, so it is held between 1 and 65535; a period
    // of 0 becomes 1.
    out.periodic.period = uint16_t(std::clamp<uint32_t>(e.period / 1000, 1, 0xFFFF));
    out.periodic.magnitude = int16_t(level);
    return true;
}

// Sends changed parameters to an effect already on the device. The kind is fixed at creation, so
// the SDL type stays the same, as an update requires.
void UpdateHaptic(FFEffect& e)
{
    SDL_HapticEffect effect;
    if (e.haptic >= 0 && e.device && MakeHapticEffect(*e.device, e, effect))
        SDL_HapticUpdateEffect(e.device->haptic, e.haptic, &effect);
}

// Does nothing for effects played on the rumble motors. Iterations are read as in StartEffect,
// with 0 meaning once.
void RunHaptic(FFEffect& e, uint32_t iterations)
{
    if (e.haptic >= 0 && e.device)
        SDL_HapticRunEffect(e.device->haptic, e.haptic,
                            iterations == FF_INFINITE ? SDL_HAPTIC_INFINITY : std::max<uint32_t>(iterations, 1));
}

} // namespace

// The fourth byte carries the kind and the others are fixed; FFDeviceCreateEffect relies on this
// layout to recognise a type and get its kind back.
FFEffectType FFEffectTypeOf(uint8_t kind)
{
    FFEffectType t{{0xE5, 0x59, 0xC4, kind, 0xC5, 0xCD, 0x11, 0xD6, 0x8A, 0x1C, 0x00, 0x03, 0x93, 0x53, 0xBD, 0x00}};
    return t;
}

FFRESULT FFCreateDevice(uintptr_t service, FFDeviceObjectReference* out)
{
    if (!out)
        return FFERR_INVALIDPARAM;
    *out = nullptr;
    if (service == 0)
        return FFERR_INVALIDPARAM;
    // The service is the joystick's instance id plus one, which leaves 0 free to mean none:
    // service 1 is instance 0.
    const SDL_JoystickID id = SDL_JoystickID(service - 1);
    SDL_Joystick* joystick = nullptr;
    // Joystick indices shift when a device comes or goes, so the list is locked from the count
    // until the joystick is open.
    SDL_LockJoysticks();
    const int count = SDL_NumJoysticks();
    for (int i = 0; i < count && !joystick; ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) == id)
            joystick = SDL_JoystickOpen(i);
    SDL_UnlockJoysticks();
    if (!joystick)
        return FFERR_NOINTERFACE;
    SDL_Haptic* haptic = nullptr;
    bool hapticRumble = false, hapticEffects = false;
    if (SDL_JoystickIsHaptic(joystick) == 1) {
        if (SDL_WasInit(SDL_INIT_HAPTIC) == 0)
            SDL_InitSubSystem(SDL_INIT_HAPTIC);
        haptic = SDL_HapticOpenFromJoystick(joystick);
        if (haptic) {
            hapticEffects = (SDL_HapticQuery(haptic) & SDL_HAPTIC_SINE) != 0;
            // The joystick's own rumble is preferred, as it drives two motors separately; the
            // haptic rumble is set up only when there is none.
            hapticRumble = !SDL_JoystickHasRumble(joystick) && SDL_HapticRumbleInit(haptic) == 0;
            // A haptic device that offers neither use is closed again, and the joystick must then
            // have rumble of its own to be accepted.
            if (!hapticEffects && !hapticRumble) {
                SDL_HapticClose(haptic);
                haptic = nullptr;
            }
        }
    }
    if (!haptic && !SDL_JoystickHasRumble(joystick)) {
        SDL_JoystickClose(joystick);
        return FFERR_UNSUPPORTED;
    }
    // From here the device owns the joystick and haptic handles; a failed allocation has to close
    // both.
    auto* device = new (std::nothrow) FFDevice;
    if (!device) {
        if (haptic)
            SDL_HapticClose(haptic);
        SDL_JoystickClose(joystick);
        return FFERR_OUTOFMEMORY;
    }
    device->hapticRumble = hapticRumble;
    device->hapticEffects = hapticEffects;
    device->joystick = joystick;
    device->haptic = haptic;
    // Locked only now, when the device is complete, since the timer thread may reach it as soon as
    // it is listed.
    std::lock_guard<std::recursive_mutex> guard(gLock);
    gDevices.push_back(device);
    EnsureTimer();
    *out = device;
    return FF_OK;
}

FFRESULT FFReleaseDevice(FFDeviceObjectReference device)
{
    std::lock_guard<std::recursive_mutex> guard(gLock);
    if (!Live(device))
        return FFERR_INVALIDPARAM;
    gDevices.erase(std::find(gDevices.begin(), gDevices.end(), device));
    // The motors must be stopped while the handles are still open; SDL could otherwise be left
    // with a long rumble under way.
    if (device->issuedLarge || device->issuedSmall)
        Issue(*device, 0, 0, NowMs());
    // Haptic effects are destroyed before the haptic device they live on is closed. The effect
    // objects stay for their holders to release.
    for (FFEffect* e : device->effects) {
        if (e->haptic >= 0)
            SDL_HapticDestroyEffect(device->haptic, e->haptic);
        e->haptic = -1;
        e->device = nullptr;
    }
    device->effects.clear();
    if (device->haptic)
        SDL_HapticClose(device->haptic);
    SDL_JoystickClose(device->joystick);
    delete device;
    // The timer goes with the last device; EnsureTimer starts a new one for the next.
    if (gDevices.empty() && gTimer) {
        SDL_RemoveTimer(gTimer);
        gTimer = 0;
    }
    return FF_OK;
}

FFRESULT FFDeviceEscape(FFDeviceObjectReference device, FFEFFESCAPE* escape)
{
    std::lock_guard<std::recursive_mutex> guard(gLock);
    if (!Live(device) || !escape || escape->dwSize < sizeof(FFEFFESCAPE))
        return FFERR_INVALIDPARAM;
    // Counted and recorded before the command is examined, so refused commands show up in the
    // activity too.
    ++device->activity.escapes;
    device->activity.lastCommand = escape->dwCommand;
    switch (escape->dwCommand) {
    case 0: return FF_OK;
    case 1: {
        if (!escape->lpvInBuffer || escape->cbInBuffer < 2)
            return FFERR_INVALIDPARAM;
        const auto* bytes = static_cast<const uint8_t*>(escape->lpvInBuffer);
        // Spreads a byte over 16 bits: 255 becomes 65535 and 128 becomes 32896. The speeds hold
        // until the next such command replaces them.
        device->escapeLarge = uint16_t(bytes[0] * 257);
        device->escapeSmall = uint16_t(bytes[1] * 257);
        Apply(*device);
        return FF_OK;
    }
    default: return FFERR_UNSUPPORTED;
    }
}

// The value must not be null, but it is not read.
FFRESULT FFDeviceSetForceFeedbackProperty(FFDeviceObjectReference device, uint32_t property, void* value)
{
    std::lock_guard<std::recursive_mutex> guard(gLock);
    if (!Live(device) || !value)
        return FFERR_INVALIDPARAM;
    // Rumble motors have no centring spring to switch.
    return property == FFPROP_AUTOCENTER ? FF_OK : FFERR_UNSUPPORTED;
}

// Creates an effect without starting it. With no parameters it has magnitude 0 and lasts for ever,
// to be filled in by FFEffectSetParameters.
FFRESULT FFDeviceCreateEffect(FFDeviceObjectReference device, const FFEffectType* type, const FFEFFECT* effect,
                              FFEffectObjectReference* out)
{
    if (!out)
        return FFERR_INVALIDPARAM;
    *out = nullptr;
    std::lock_guard<std::recursive_mutex> guard(gLock);
    if (!Live(device) || !type)
        return FFERR_INVALIDPARAM;
    const FFEffectType base = FFEffectTypeOf(0);
    // Compares the bytes on either side of the kind with the fixed pattern, then checks the kind
    // itself.
    if (std::memcmp(type->bytes, base.bytes, 3) != 0 || std::memcmp(type->bytes + 4, base.bytes + 4, 12) != 0 ||
        !IsPlayable(type->bytes[3]))
        return FFERR_UNSUPPORTED;
    if (effect && effect->dwSize < sizeof(FFEFFECT))
        return FFERR_INVALIDPARAM;
    auto* e = new (std::nothrow) FFEffect;
    if (!e)
        return FFERR_OUTOFMEMORY;
    e->device = device;
    e->kind = type->bytes[3];
    if (effect) {
        e->duration = effect->dwDuration;
        e->gain = effect->dwGain;
        e->startDelay = effect->dwStartDelay;
        ReadTypeSpecific(*e, *effect);
    }
    if (device->hapticEffects) {
        SDL_HapticEffect played;
        // The effect is in no list yet, so on failure it can simply be deleted.
        if (!MakeHapticEffect(*device, *e, played) || (e->haptic = SDL_HapticNewEffect(device->haptic, &played)) < 0) {
            delete e;
            return FFERR_UNSUPPORTED;
        }
    }
    device->effects.push_back(e);
    device->activity.effects = uint32_t(device->effects.size());
    *out = e;
    return FF_OK;
}

// Frees the effect. With a live device it must be in that device's list; once the device is gone,
// only an effect already detached is accepted, since one still attached is listed by another
// device.
FFRESULT FFDeviceReleaseEffect(FFDeviceObjectReference device, FFEffectObjectReference effect)
{
    std::lock_guard<std::recursive_mutex> guard(gLock);
    if (!effect)
        return FFERR_INVALIDPARAM;
    if (Live(device)) {
        auto it = std::find(device->effects.begin(), device->effects.end(), effect);
        if (it == device->effects.end())
            return FFERR_INVALIDPARAM;
        device->effects.erase(it);
        if (effect->haptic >= 0)
            SDL_HapticDestroyEffect(device->haptic, effect->haptic);
        device->activity.effects = uint32_t(device->effects.size());
        // Recomputes the motors without the effect, so its rumble ends now and not at the next
        // tick.
        Apply(*device);
    } else if (effect->device) {
        return FFERR_INVALIDPARAM;
    }
    delete effect;
    return FF_OK;
}

// Takes over the fields named in the flags. New strength reaches the motors through Apply at once,
// while a motor effect's end moves only when StartEffect runs again.
FFRESULT FFEffectSetParameters(FFEffectObjectReference effect, const FFEFFECT* parameters, uint32_t flags)
{
    std::lock_guard<std::recursive_mutex> guard(gLock);
    if (!effect || !parameters || parameters->dwSize < sizeof(FFEFFECT))
        return FFERR_INVALIDPARAM;
    if (!effect->device)
        return FFERR_DEVICERELEASED;
    if (flags & FFEP_DURATION)
        effect->duration = parameters->dwDuration;
    if (flags & FFEP_GAIN)
        effect->gain = parameters->dwGain;
    if (flags & FFEP_TYPESPECIFICPARAMS)
        ReadTypeSpecific(*effect, *parameters);
    // Before the start below, so that the device runs the new parameters.
    UpdateHaptic(*effect);
    if (flags & FFEP_START) {
        StartEffect(*effect, 1);
        RunHaptic(*effect, 1);
    }
    Apply(*effect->device);
    return FF_OK;
}

FFRESULT FFEffectStart(FFEffectObjectReference effect, uint32_t iterations, uint32_t)
{
    std::lock_guard<std::recursive_mutex> guard(gLock);
    if (!effect)
        return FFERR_INVALIDPARAM;
    if (!effect->device)
        return FFERR_DEVICERELEASED;
    StartEffect(*effect, iterations);
    RunHaptic(*effect, iterations);
    Apply(*effect->device);
    return FF_OK;
}

FFRESULT FFEffectStop(FFEffectObjectReference effect)
{
    std::lock_guard<std::recursive_mutex> guard(gLock);
    if (!effect)
        return FFERR_INVALIDPARAM;
    if (!effect->device)
        return FFERR_DEVICERELEASED;
    effect->playing = false;
    if (effect->haptic >= 0)
        SDL_HapticStopEffect(effect->device->haptic, effect->haptic);
    // Motors drop to what the remaining effects and the escape speeds ask for, which need not be
    // zero.
    Apply(*effect->device);
    return FF_OK;
}

FFRESULT FFEffectGetEffectStatus(FFEffectObjectReference effect, uint32_t* flags)
{
    std::lock_guard<std::recursive_mutex> guard(gLock);
    if (!effect || !flags)
        return FFERR_INVALIDPARAM;
    if (!effect->device)
        return FFERR_DEVICERELEASED;
    // Marks a motor effect whose time is up as stopped, so the answer does not lag behind until
    // the next tick.
    Apply(*effect->device);
    SDL_Haptic* haptic = effect->device->haptic;
    // Apply passes over haptic effects, so the device is asked where it can tell. Otherwise the
    // flag set by start and stop stands.
    if (effect->haptic >= 0 && (SDL_HapticQuery(haptic) & SDL_HAPTIC_STATUS))
        effect->playing = SDL_HapticGetEffectStatus(haptic, effect->haptic) == 1;
    *flags = effect->playing ? FFEGES_PLAYING : 0;
    return FF_OK;
}

// Nothing is left to transfer, as haptic effects were put on the device at creation; this only
// tells whether the device is still there.
FFRESULT FFEffectDownload(FFEffectObjectReference effect)
{
    std::lock_guard<std::recursive_mutex> guard(gLock);
    if (!effect)
        return FFERR_INVALIDPARAM;
    return effect->device ? FF_OK : FFERR_DEVICERELEASED;
}

bool FFDeviceGetActivity(FFDeviceObjectReference device, FFDeviceActivity* out)
{
    std::lock_guard<std::recursive_mutex> guard(gLock);
    if (!Live(device) || !out)
        return false;
    *out = device->activity;
    return true;
}

// Null goes back to SDL's ticks. End times already computed are points on the earlier clock, so
// switch before effects start.
void FFSetClock(FFClock clock)
{
    std::lock_guard<std::recursive_mutex> guard(gLock);
    gClock = clock;
}

} // namespace host::hid
