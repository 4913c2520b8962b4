/*
 * Answers the XInput calls from the state that the shared CGamePadController keeps for each pad.
 * Reading takes raw elements, brings sticks and triggers to XInput's ranges by a rule chosen from
 * the device type, and then gathers the buttons into one mask. Vibration goes out either as raw
 * driver escapes, for the Xbox type, or as two periodic effects kept in the pad's record. The
 * effect descriptions are shared by all pads, so setting vibration holds one lock from start to
 * end.
 */
#include "Tevra/Source/DirectInput/XInput.h"

#include "Tevra/Source/Direct3D/TvrSystem.h"
#include "Tevra/Source/DirectInput/CGamePadController.h"
#include "host/hid/HIDDevices.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

using Tevra::CGamePadController;
using Tevra::GamePadRecord;
namespace hid = host::hid;

namespace {

// Device type 0 means no pad in the slot. This type gets its own stick scaling and takes motor
// speeds by escape instead of by effects.
constexpr int32_t kTypeXbox = 1;

// The two motors' effect descriptions and their parameters, made on first
// use and freed at exit.
struct RumbleBlocks {
    // Each description points into the arrays below at the same index, so the block must stay at
    // one address while it is in use.
    hid::FFEFFECT effects[2];
    hid::FFPERIODIC periodic[2];
    uint32_t axes[2];
    int32_t directions[2];
};

struct RumbleState {
    std::mutex lock;
    bool escapeSent = false;
    bool exitRegistered = false;
    RumbleBlocks* blocks = nullptr;
};
// One state for the process, shared by all pads and guarded by its lock.
RumbleState gRumble;

void FreeRumbleEffects(void* argument)
{
    std::lock_guard<std::mutex> guard(gRumble.lock);
    delete static_cast<RumbleBlocks*>(argument);
    // The shared pointer is cleared only if it still names the freed block. Clearing the flag as
    // well lets a later block register its own handler.
    if (gRumble.blocks == argument)
        gRumble.blocks = nullptr;
    gRumble.exitRegistered = false;
}

int32_t Clamp(int64_t v, int32_t low, int32_t high)
{
    // The value comes in as 64 bits so that a negated INT32_MIN can be compared before it is
    // narrowed.
    return v < low ? low : v > high ? high : int32_t(v);
}

int16_t Low16(int32_t v)
{
    // Drops the high bits instead of limiting the value: 32768 becomes -32768.
    return int16_t(uint16_t(uint32_t(v)));
}

uint8_t Low8(int32_t v)
{
    return uint8_t(uint32_t(v));
}

int32_t NegateKeepZero(int32_t v)
{
    // INT32_MIN has no positive counterpart in 32 bits, so it becomes INT32_MAX.
    return v == 0 ? 0 : Clamp(-int64_t(v), INT32_MIN, INT32_MAX);
}

// Pulls a stick pushed past the unit circle back onto it.
void HoldInCircle(int16_t& x, int16_t& y)
{
    // With one axis at rest there is no diagonal to shorten, and the square root below can never
    // be zero.
    if (x == 0 || y == 0)
        return;
    // Widened first, since the absolute value of -32768 does not fit in 16 bits.
    const int32_t absX = std::abs(int32_t(x));
    const int32_t absY = std::abs(int32_t(y));
    const float ax = float(absX) / 32767.0f;
    const float ay = float(absY) / 32767.0f;
    // Scales the direction to a length of 32767. A corner at 32767, 32767 gives about 23169.8, so
    // both axes become 23169. At 10000, 10000 the same limit of 23169 is larger than the input,
    // and the stick is left alone.
    const float s = 32767.0f / std::sqrt(ax * ax + ay * ay);
    const int32_t nx = int32_t(ax * s);
    const int32_t ny = int32_t(ay * s);
    if (absX > nx)
        x = int16_t(x < 0 ? -nx : nx);
    if (absY > ny)
        y = int16_t(y < 0 ? -ny : ny);
}

// The description keeps pointers to the periodic block, axis and direction passed in, so these
// must outlive it.
void FillDescription(hid::FFEFFECT& e, hid::FFPERIODIC& p, uint32_t& axis, int32_t& direction, WORD speed,
                     uint32_t period)
{
    std::memset(&e, 0, sizeof(e));
    axis = 0;
    direction = 0;
    e.dwSize = sizeof(hid::FFEFFECT);
    e.dwFlags = hid::FFEFF_OBJECTOFFSETS | hid::FFEFF_CARTESIAN;
    // The effect has no end of its own and runs until it is stopped.
    e.dwDuration = hid::FF_INFINITE;
    e.dwSamplePeriod = 0;
    e.dwGain = 10000;
    e.dwTriggerButton = 0xFFFFFFFFu;
    e.dwTriggerRepeatInterval = 0;
    e.cAxes = 1;
    e.rgdwAxes = &axis;
    e.rglDirection = &direction;
    e.lpEnvelope = nullptr;
    e.cbTypeSpecificParams = sizeof(hid::FFPERIODIC);
    e.lpvTypeSpecificParams = &p;
    e.dwStartDelay = 0;
    // Maps the 16-bit motor speed onto a magnitude scale of about 10000: 32768 gives 5000.
    const float magnitude = float(speed) * 0.15259022f;
    p.dwMagnitude = magnitude > 0.0f ? uint32_t(magnitude) : 0u;
    p.lOffset = 0;
    p.dwPhase = 0;
    p.dwPeriod = period;
}

void SendEscape(hid::FFDeviceObjectReference device, uint32_t command, uint8_t* bytes, uint32_t count)
{
    hid::FFEFFESCAPE escape{};
    escape.dwSize = sizeof(escape);
    escape.dwCommand = command;
    escape.lpvInBuffer = bytes;
    escape.cbInBuffer = count;
    hid::FFDeviceEscape(device, &escape);
}

} // namespace

// Turns an 8-bit stick value into XInput's range, with flat ends and a dead zone around the
// centre. Outside these it is a straight line: 6 gives -31237, 122 gives -1657 and 135 gives 1658.
int32_t GamePadStickTableEntry(int32_t i)
{
    if (i <= 5)
        return -32767;
    if (i >= 250)
        return 32767;
    if (i >= 123 && i <= 134)
        return 0;
    return 255 * i - 32767;
}

DWORD XInputGetState(DWORD pad, XINPUT_STATE* state)
{
    if (!state)
        return ERROR_INVALID_DATA;
    CGamePadController& controller = CGamePadController::GetInstance();
    const int32_t type = controller.GetDeviceType(pad);
    if (type == 0 || !controller.IsConnected(pad))
        return ERROR_DEVICE_NOT_CONNECTED;
    int32_t v[Tevra::kPadElementCount] = {};
    uint64_t stamp = 0;
    controller.GetPadState(pad, v, &stamp);
    std::memset(state, 0, sizeof(*state));
    // The low half of the controller's stamp serves as the packet number.
    state->dwPacketNumber = DWORD(stamp);
    XINPUT_GAMEPAD& g = state->Gamepad;
    // X and Y alternate, so the odd indexes in the loops below are the vertical axes.
    int32_t sticks[4] = {v[Tevra::kPadLeftAxisX], v[Tevra::kPadLeftAxisY], v[Tevra::kPadRightAxisX],
                         v[Tevra::kPadRightAxisY]};
    int16_t out[4] = {};
    if (type == kTypeXbox) {
        for (int i = 0; i < 4; ++i) {
            // The vertical axis runs the other way in XInput. A raw -32768 turns into 32768 and is
            // then held at 32767.
            const int32_t s = (i & 1) ? NegateKeepZero(sticks[i]) : sticks[i];
            out[i] = int16_t(Clamp(s, -32767, 32767));
        }
        g.bLeftTrigger = Low8(Clamp(v[Tevra::kPadLeftTrigger], -32767, 32767));
        g.bRightTrigger = Low8(Clamp(v[Tevra::kPadRightTrigger], -32767, 32767));
    } else if (type >= 2 && type <= 7) {
        for (int i = 0; i < 4; ++i) {
            int32_t s = sticks[i];
            // This type reports a wider range that is first brought down to 8 bits: 512 becomes
            // 127, which the table treats as centre.
            if (type == 6)
                s = int32_t(float(s) * 0.24926686f);
            // The table covers 8-bit values only.
            const int32_t entry = GamePadStickTableEntry(Clamp(s, 0, 255));
            out[i] = (i & 1) ? Low16(NegateKeepZero(entry)) : Low16(entry);
        }
        // The raw trigger is negated before its low byte is taken, so -200 becomes 200.
        g.bLeftTrigger = Low8(NegateKeepZero(v[Tevra::kPadLeftTrigger]));
        g.bRightTrigger = Low8(NegateKeepZero(v[Tevra::kPadRightTrigger]));
    } else {
        // Other types pass through unscaled, and the vertical axes keep their sign.
        for (int i = 0; i < 4; ++i)
            out[i] = Low16(sticks[i]);
        g.bLeftTrigger = Low8(v[Tevra::kPadLeftTrigger]);
        g.bRightTrigger = Low8(v[Tevra::kPadRightTrigger]);
    }
    static const struct {
        int index;
        WORD bit;
    } kButtons[] = {
        {Tevra::kPadButtonA, XINPUT_GAMEPAD_A},
        {Tevra::kPadButtonB, XINPUT_GAMEPAD_B},
        {Tevra::kPadButtonX, XINPUT_GAMEPAD_X},
        {Tevra::kPadButtonY, XINPUT_GAMEPAD_Y},
        {Tevra::kPadLeftShoulder, XINPUT_GAMEPAD_LEFT_SHOULDER},
        {Tevra::kPadRightShoulder, XINPUT_GAMEPAD_RIGHT_SHOULDER},
        {Tevra::kPadLeftThumb, XINPUT_GAMEPAD_LEFT_THUMB},
        {Tevra::kPadRightThumb, XINPUT_GAMEPAD_RIGHT_THUMB},
        {Tevra::kPadButtonStart, XINPUT_GAMEPAD_START},
        {Tevra::kPadButtonBack, XINPUT_GAMEPAD_BACK},
        {Tevra::kPadDPadUp, XINPUT_GAMEPAD_DPAD_UP},
        {Tevra::kPadDPadDown, XINPUT_GAMEPAD_DPAD_DOWN},
        {Tevra::kPadDPadLeft, XINPUT_GAMEPAD_DPAD_LEFT},
        {Tevra::kPadDPadRight, XINPUT_GAMEPAD_DPAD_RIGHT},
    };
    for (const auto& b : kButtons)
        if (v[b.index])
            g.wButtons |= b.bit;
    // Type 3 also goes through the table but keeps its corners, as do the Xbox type and unknown
    // ones.
    if (type == 2 || type == 4 || type == 5 || type == 6 || type == 7) {
        HoldInCircle(out[2], out[3]);
        HoldInCircle(out[0], out[1]);
    }
    g.sThumbLX = out[0];
    g.sThumbLY = out[1];
    g.sThumbRX = out[2];
    g.sThumbRY = out[3];
    return 0;
}

DWORD XInputGetCapabilities(DWORD pad, DWORD, XINPUT_CAPABILITIES* caps)
{
    // Unlike XInputGetState, this asks only for the type and not whether the pad is connected. The
    // flags argument is ignored.
    if (!caps)
        return ERROR_INVALID_DATA;
    CGamePadController& controller = CGamePadController::GetInstance();
    const int32_t type = controller.GetDeviceType(pad);
    if (type == 0)
        return ERROR_DEVICE_NOT_CONNECTED;
    std::memset(caps, 0, sizeof(*caps));
    caps->Type = 1;
    caps->SubType = 1;
    caps->Flags = 0;
    caps->Gamepad.wButtons = 0xF3FF;
    caps->Gamepad.bLeftTrigger = 1;
    caps->Gamepad.bRightTrigger = 1;
    caps->Gamepad.sThumbLX = caps->Gamepad.sThumbLY = caps->Gamepad.sThumbRX = caps->Gamepad.sThumbRY = 1;
    // Zero tells the caller there is no force feedback. Otherwise the value is the top of the
    // scale XInputSetState sends: 255 for escape bytes, 10000 for effect magnitudes.
    const WORD motor = controller.GetForceFeedbackDevice(pad) ? (type == kTypeXbox ? 255 : 10000) : 0;
    caps->Vibration.wLeftMotorSpeed = motor;
    caps->Vibration.wRightMotorSpeed = motor;
    return 0;
}

DWORD XInputSetState(DWORD pad, XINPUT_VIBRATION* vibration)
{
    if (!vibration)
        return ERROR_INVALID_DATA;
    CGamePadController& controller = CGamePadController::GetInstance();
    const int32_t type = controller.GetDeviceType(pad);
    if (type == 0 || !controller.IsConnected(pad))
        return ERROR_DEVICE_NOT_CONNECTED;
    const WORD left = vibration->wLeftMotorSpeed;
    const WORD right = vibration->wRightMotorSpeed;
    // Taken before the record is entered and held until the driver calls are done, because every
    // call refills the same descriptions.
    std::lock_guard<std::mutex> guard(gRumble.lock);
    controller.WithConnectedRecord(pad, [&](GamePadRecord& record) {
        hid::FFDeviceObjectReference device = record.forceFeedbackDevice;
        if (!device)
            return;
        if (type == kTypeXbox) {
            if (!gRumble.escapeSent) {
                gRumble.escapeSent = true;
                uint8_t ready = 1;
                SendEscape(device, 0, &ready, 1);
            }
            // Scales 16 bits to a byte, left motor first: 65535 gives 255 and 32768 gives 127.
            uint8_t speeds[2] = {uint8_t(double(left) * 0.0038910506), uint8_t(double(right) * 0.0038910506)};
            SendEscape(device, 1, speeds, 2);
            return;
        }
        if (!gRumble.blocks) {
            gRumble.blocks = new (std::nothrow) RumbleBlocks();
            if (!gRumble.blocks)
                return;
        }
        RumbleBlocks& b = *gRumble.blocks;
        const WORD speeds[2] = {left, right};
        const uint32_t periods[2] = {500000, 250000};
        for (int m = 0; m < 2; ++m)
            FillDescription(b.effects[m], b.periodic[m], b.axes[m], b.directions[m], speeds[m], periods[m]);
        const hid::FFEffectType sine = hid::FFEffectTypeOf(hid::kFFSine);
        hid::FFRESULT results[2] = {};
        for (int m = 0; m < 2; ++m) {
            // A reference into the pad's record, so an effect created here is found again on the
            // next call, which then only updates its parameters.
            hid::FFEffectObjectReference& effect = record.rumbleEffects[m];
            if (!effect)
                results[m] = hid::FFDeviceCreateEffect(device, &sine, &b.effects[m], &effect);
            else
                results[m] = hid::FFEffectSetParameters(effect, &b.effects[m],
                                                        hid::FFEP_START | hid::FFEP_TYPESPECIFICPARAMS);
        }
        if (results[1] == hid::FF_OK) {
            for (int m = 0; m < 2; ++m) {
                if (!record.rumbleEffects[m])
                    continue;
                // A speed of zero stops the motor's effect rather than playing it at no strength.
                if (speeds[m])
                    hid::FFEffectStart(record.rumbleEffects[m], 1, 0);
                else
                    hid::FFEffectStop(record.rumbleEffects[m]);
            }
        }
        // The handler is registered once for the shared block, not once for each pad or call.
        if (!gRumble.exitRegistered) {
            gRumble.exitRegistered = true;
            Tevra::TvrSystem::AddExitHandler(FreeRumbleEffects, gRumble.blocks);
        }
    });
    // A pad without a force feedback device also ends here, so success does not mean that a motor
    // ran.
    return 0;
}

int32_t GetGamePadDeviceType(DWORD pad)
{
    return CGamePadController::GetInstance().GetDeviceType(pad);
}

void InitGamePads()
{
    Tevra::InitGamePadController();
}

// The answer is false whatever is passed in, so callers never take a pad for this kind.
bool IsXbox360Controller(const hid::HIDDeviceRecord* record, uintptr_t service)
{
    if (!record || !service || !hid::IsHIDDeviceInList(record) || record->usage != 5)
        return false;
    // The driver classes "Xbox360ControllerClass" and "WirelessHIDDevice" do
    // not exist on this system.
    return false;
}
