/*
 * Turns the state of pads, keyboard and mouse into stick, shoulder and button values for one
 * device slot at a time. RyPadInputLatchContext clears the read marks for a new frame; the first
 * RyPadReadDevice call after it reads keyboard and mouse. A wanted slot is then polled into the
 * shared c->raw and run through its mapping into the out fields of its record, and a repeated read
 * before the next latch answers from that record. The context carries everything that lasts
 * between frames, such as key ramps and learn records, except the mouse steering state, which is a
 * global here.
 */
#include "ry2api/rycore/rypad.h"

#include "ry2api/rycore/ryupdatesystem.h"

#include "Tevra/Source/DirectInput/IDirectInput8.h"
#include "Tevra/Source/DirectInput/XInput.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace {

// DirectInput key codes the menu keys read.
enum : int {
    kKeyEscape = 0x01,
    kKeyBackspace = 0x0E,
    kKeyCapsLock = 0x3A,
    kKeyF1 = 0x3B,
    kKeyF2 = 0x3C,
    kKeyUp = 0xC8,
    kKeyLeft = 0xCB,
    kKeyRight = 0xCD,
    kKeyDown = 0xD0,
};

constexpr uint32_t kXInputFlagGamepad = 1;
constexpr uint32_t kXInputProductId = 0x028E045E;

// Angles count 65536 to a full turn and magnitude is the share of full stick deflection. There is
// one instance, so slots 10 and 12 steer from the same state.
struct SteerState {
    float target;
    float angle;
    float magnitude;
};
SteerState gSteer;

// Saturates instead of wrapping: 40000 becomes 32767, where a plain cast would turn it negative.
int16_t ClampI16(int64_t v)
{
    return int16_t(v < -32768 ? -32768 : v > 32767 ? 32767 : v);
}

// keyState holds two reads. keyHalf names the newer one, and the other half is kept for finding
// new presses.
const uint8_t* CurrentKeys(const RyPadInputContext* c)
{
    return c->keyState[c->keyHalf];
}

void SetProductId(RyPadDeviceRecord& d, uint32_t id)
{
    d.productGuid[0] = uint8_t(id);
    d.productGuid[1] = uint8_t(id >> 8);
    d.productGuid[2] = uint8_t(id >> 16);
    d.productGuid[3] = uint8_t(id >> 24);
}

void PovFromOctant(uint8_t pov[4], DWORD value)
{
    // up, right, down, left for the eight octants from north clockwise.
    static constexpr uint8_t kOctants[8][4] = {{1, 0, 0, 0}, {1, 1, 0, 0}, {0, 1, 0, 0}, {0, 1, 1, 0},
                                               {0, 0, 1, 0}, {0, 0, 1, 1}, {0, 0, 0, 1}, {1, 0, 0, 1}};
    std::memset(pov, 0, 4);
    // A centred hat reports a value that is negative as a signed number and leaves all four
    // directions at 0. The upper bound keeps the table index within 0 to 7.
    if (int32_t(value) < 0 || value >= 36000)
        return;
    // Each octant spans 4500 hundredths of a degree, so 9000 gives index 2, right alone, and 4500
    // gives index 1, up and right.
    std::memcpy(pov, kOctants[value / 4500], 4);
}

// Tries the variant numbered like the slot, then the context's variant, then -1, and stops at the
// first one that is accepted.
void ApplyXInputDescription(RyPadInputContext* c, int32_t slot)
{
    if (RyPadApplyDescription(c, 6, slot, slot, 0, 0, 0))
        return;
    if (RyPadApplyDescription(c, 6, slot, c->descriptionVariant, 0, 0, 0))
        return;
    RyPadApplyDescription(c, 6, slot, -1, 0, 0, 0);
}

int PollXInput(RyPadInputContext* c, int32_t slot, RyPadRawState* raw)
{
    RyPadDeviceRecord& d = c->devices[slot];
    XINPUT_STATE state{};
    // Nonzero means no pad answered. Clearing deviceOk as well makes a pad plugged in later go
    // through the capability query again.
    if (XInputGetState(DWORD(slot), &state) != 0) {
        d.kind = 0;
        d.deviceOk = 0;
        return 0;
    }
    if (d.kind == 0) {
        d.kind = 6;
        d.deviceOk = 0;
    }
    // Runs once per connection. If the capability query fails, deviceOk stays 0 and the next poll
    // tries again, while this poll still delivers its state.
    if (!d.deviceOk) {
        XINPUT_CAPABILITIES caps{};
        if (XInputGetCapabilities(DWORD(slot), kXInputFlagGamepad, &caps) == 0) {
            d.deviceOk = 1;
            d.povCount = 0;
            d.axisCount = 5;
            int buttons = std::popcount(uint32_t(caps.Gamepad.wButtons));
            constexpr WORD kDpad =
                XINPUT_GAMEPAD_DPAD_UP | XINPUT_GAMEPAD_DPAD_DOWN | XINPUT_GAMEPAD_DPAD_LEFT | XINPUT_GAMEPAD_DPAD_RIGHT;
            // A complete d-pad counts as one hat and not as four buttons: a pad reporting 14
            // button bits ends up with 10 buttons and one hat.
            if ((caps.Gamepad.wButtons & kDpad) == kDpad) {
                d.povCount = 1;
                buttons -= 4;
            }
            d.buttonCount = uint16_t(buttons);
            // Kept as the full-strength levels that RyPadRumble scales.
            d.rumbleLeft = caps.Vibration.wLeftMotorSpeed;
            d.rumbleRight = caps.Vibration.wRightMotorSpeed;
            SetProductId(d, kXInputProductId);
            // Clearing first and copying one byte less than the size keeps the name terminated,
            // whatever its length.
            std::memset(d.name, 0, sizeof d.name);
            std::strncpy(d.name, "XBOX 360 Controller for Windows", sizeof d.name - 1);
            ApplyXInputDescription(c, slot);
        }
    }
    const WORD b = state.Gamepad.wButtons;
    // The position in this table is the button index that mapping entries use, so reordering it
    // would change the meaning of stored mappings. Index 6, Back, is also read just below.
    static constexpr WORD kButtons[10] = {XINPUT_GAMEPAD_A,          XINPUT_GAMEPAD_B,
                                          XINPUT_GAMEPAD_X,          XINPUT_GAMEPAD_Y,
                                          XINPUT_GAMEPAD_LEFT_SHOULDER, XINPUT_GAMEPAD_RIGHT_SHOULDER,
                                          XINPUT_GAMEPAD_BACK,       XINPUT_GAMEPAD_START,
                                          XINPUT_GAMEPAD_LEFT_THUMB, XINPUT_GAMEPAD_RIGHT_THUMB};
    for (int k = 0; k < 10; ++k)
        raw->buttons[k] = (b & kButtons[k]) ? 0x80 : 0;
    d.backButton = raw->buttons[6] ? 1 : 0;
    raw->pov[0] = (b & XINPUT_GAMEPAD_DPAD_UP) ? 1 : 0;
    raw->pov[1] = (b & XINPUT_GAMEPAD_DPAD_RIGHT) ? 1 : 0;
    raw->pov[2] = (b & XINPUT_GAMEPAD_DPAD_DOWN) ? 1 : 0;
    raw->pov[3] = (b & XINPUT_GAMEPAD_DPAD_LEFT) ? 1 : 0;
    // XInput counts up as positive while the DirectInput axes grow downwards, so Y is flipped.
    // -32768 is moved to -32767 first because +32768 does not fit in 16 bits.
    auto negated = [](int16_t v) { return int16_t(-(v == -32768 ? -32767 : v)); };
    // The indices agree with the order in PollDirectInput: 0 and 1 are the left stick, 3 and 4
    // stand where lRx and lRy do, 6 and 7 where the sliders do. 2 and 5 stay 0.
    raw->axes[0] = state.Gamepad.sThumbLX;
    raw->axes[1] = negated(state.Gamepad.sThumbLY);
    raw->axes[3] = state.Gamepad.sThumbRX;
    raw->axes[4] = negated(state.Gamepad.sThumbRY);
    // A trigger runs from 0 to 255, so the largest result is 32640, which still fits.
    raw->axes[6] = int16_t(state.Gamepad.bLeftTrigger * 128);
    raw->axes[7] = int16_t(state.Gamepad.bRightTrigger * 128);
    RyPadStretchStick(&raw->axes[0], &raw->axes[1]);
    RyPadStretchStick(&raw->axes[3], &raw->axes[4]);
    return 1;
}

int PollDirectInput(RyPadInputContext* c, int32_t slot, RyPadRawState* raw)
{
    RyPadDeviceRecord& d = c->devices[slot];
    if (!d.device)
        return 0;
    // A failed Poll gives the device up: the reference is released and the pointer cleared, so
    // later polls return 0 until a new device is stored. A failed GetDeviceState below only loses
    // this read.
    if (d.device->Poll() < 0) {
        d.device->Acquire();
        d.device->Unacquire();
        d.device->Release();
        d.device = nullptr;
        d.kind = 0;
        d.deviceOk = 0;
        return 0;
    }
    DIJOYSTATE2 js{};
    if (d.device->GetDeviceState(sizeof js, &js) < 0)
        return 0;
    // Eight values each for position, velocity, acceleration and force. The place in this array is
    // the axis index a mapping entry refers to.
    const LONG axes[32] = {js.lX,   js.lY,   js.lZ,   js.lRx,  js.lRy,  js.lRz,  js.rglSlider[0],  js.rglSlider[1],
                           js.lVX,  js.lVY,  js.lVZ,  js.lVRx, js.lVRy, js.lVRz, js.rglVSlider[0], js.rglVSlider[1],
                           js.lAX,  js.lAY,  js.lAZ,  js.lARx, js.lARy, js.lARz, js.rglASlider[0], js.rglASlider[1],
                           js.lFX,  js.lFY,  js.lFZ,  js.lFRx, js.lFRy, js.lFRz, js.rglFSlider[0], js.rglFSlider[1]};
    for (int k = 0; k < 32; ++k)
        raw->axes[k] = ClampI16(axes[k]);
    // rgbButtons has 128 entries, so a larger reported count must not widen the copy. Buttons
    // beyond the device's count stay 0.
    const int buttons = std::min<int>(d.buttonCount, 128);
    std::memcpy(raw->buttons, js.rgbButtons, size_t(buttons));
    PovFromOctant(raw->pov, js.rgdwPOV[0]);
    return 1;
}

} // namespace

// Stretches the round range of a stick to a square while keeping its direction: the larger
// component becomes roughly the stick's radius. For 12000, 16000 the radius is 20000 and the
// result is 14999, 19999.
void RyPadStretchStick(int16_t* x, int16_t* y)
{
    const float fx = float(*x);
    const float fy = float(*y);
    const float r = std::sqrt(fx * fx + fy * fy);
    const float m = std::max(std::fabs(fx), std::fabs(fy));
    // m is 0 only for a centred stick; the test avoids the division, and r being 0 then makes the
    // factor 0.
    const float f = (m > 0.0f ? 32767.0f / m : 1.0f) * r * (1.0f / 32768.0f);
    auto stretch = [f](float v) {
        const float s = std::trunc(v * f);
        // Needed for positions outside the circle: 32767, 32767 has a radius near 46340 and would
        // overflow 16 bits without the clamp.
        return int16_t(s < -32767.0f ? -32767 : s > 32767.0f ? 32767 : int(s));
    };
    *x = stretch(fx);
    *y = stretch(fy);
}

// Builds the table RyPadEvaluateControls walks. Each entry gives a direction, an output (0 to 3
// sticks, 4 to 7 shoulders) and a button bit, with -1 for no output or no bit.
void RyPadStandardControls(RyPadInputContext* c)
{
    for (int i = 0; i < RY_PAD_CONTROLS; ++i)
        c->controls[i] = {0, -1, -1};
    // Two controls share each stick axis, the negative half first: control 4 is direction 1 on
    // output 2 and control 5 is direction 2 on the same output.
    for (int i = 0; i < 8; ++i)
        c->controls[i] = {uint8_t(i % 2 ? 2 : 1), int8_t(i / 2), -1};
    static constexpr int8_t kDigital[8] = {12, 13, 14, 15, 4, 5, 6, 7};
    for (int i = 0; i < 8; ++i)
        c->controls[8 + i] = {3, -1, kDigital[i]};
    static constexpr int8_t kShoulders[4] = {2, 0, 3, 1};
    // Shoulders drive both an output and a button bit: control 16 feeds output 4 and sets bit 2.
    for (int i = 0; i < 4; ++i)
        c->controls[16 + i] = {2, int8_t(4 + i), kShoulders[i]};
    static constexpr int8_t kLast[4] = {9, 10, 8, 11};
    for (int i = 0; i < 4; ++i)
        c->controls[20 + i] = {3, -1, kLast[i]};
    c->controlCount = 24;
}

void RyPadContextInit(RyPadInputContext* c)
{
    // Has to come first, since everything below stores values the clear would wipe. It also zeroes
    // the device pointers without releasing them, so a context still holding devices must be
    // released before this call.
    std::memset(static_cast<void*>(c), 0, sizeof *c);
    RyPadStandardControls(c);
    for (int s = 10; s < 14; ++s)
        c->devices[s].keyboardPresent = 1;
    // Port 0 is a real port, so "nobody" has to be -1 and the cleared value will not do. The same
    // holds for portMappingOwners below.
    c->mouseOwnerPort = -1;
    c->descriptionVariant = 0;
    c->analogueThreshold = 8191;
    c->mouseLearnThreshold = 32;
    c->keyRampTime = 0.1f;
    c->mouse.firstRead = 1;
    for (int p = 0; p < RY_PAD_PORT_COUNT; ++p)
        c->portMappingOwners[p] = -1;
    c->exclusiveControls[0] = 0xFF;
}

uint8_t* RyKeyboardReadContext(RyPadInputContext* c)
{
    c->keyboardReadFlag = 0;
    c->pressedKey = 0;
    // The flag tells that a keyboard device exists, not that the read below succeeds.
    // RyPadPollDevice uses it to decide whether keyboard slots answer.
    if (c->keyboard)
        c->keyboardReadFlag = 1;
    // Swapping halves turns the last read into the "before" picture. A second call within a frame
    // would therefore lose that frame's new presses.
    c->keyHalf ^= 1;
    uint8_t* keys = c->keyState[c->keyHalf];
    const uint8_t* before = c->keyState[c->keyHalf ^ 1];
    // A failed read counts as all keys released, so no key stays stuck from the buffer's older
    // contents.
    if (!c->keyboard || c->keyboard->GetDeviceState(256, keys) < 0)
        std::memset(keys, 0, 256);
    // Caps Lock reports its lock state, not the key: it never reads as held.
    keys[kKeyCapsLock] = 0;
    // After a mode change every key reads released until none but the last
    // one has been held for the settle count of frames.
    if (c->settleCounter) {
        bool held = false;
        for (int k = 1; k < 256 && !held; ++k)
            held = keys[k] && uint32_t(k) != c->lastKey;
        // With another key held the count stays at 6; once it is released, six reads bring it down
        // through 5, 4, 3, 2, 1 to 0, and the read after that reports keys again.
        c->settleCounter = held ? 6 : uint8_t(c->settleCounter - 1);
        // Clearing the stored half too means that a key still down when the count runs out is
        // found as newly pressed by the next read.
        std::memset(keys, 0, 256);
        return keys;
    }
    // If several keys go down in one read, the lowest code is reported. pressedKey lasts for one
    // read, while lastKey stays until another press.
    for (int k = 1; k < 256; ++k) {
        if (keys[k] && !before[k]) {
            c->lastKey = c->pressedKey = uint32_t(k);
            break;
        }
    }
    return keys;
}

int RyMouseRead(RyPadInputContext* c)
{
    // Limits the mouse to one read per latch. A second read would compare the counters with
    // themselves and wipe this frame's movement.
    if (c->mouseReadDone)
        return 0;
    c->mouseReadDone = 1;
    RyPadMouseState& m = c->mouse;
    // Used whenever there is no fresh state. The cursor is left alone, so it stays in place while
    // the mouse is unavailable.
    auto clear = [&m]() {
        std::memset(m.buttons, 0, sizeof m.buttons);
        std::memset(m.positions, 0, sizeof m.positions);
        std::memset(m.deltas, 0, sizeof m.deltas);
        std::memcpy(m.previousRaw, m.raw, sizeof m.raw);
    };
    if (!c->mouseDevice || !c->mouseEnabled) {
        clear();
        return 0;
    }
    // DirectInput accepts a new cooperative level only while the device is unacquired, hence the
    // order. This frame still reports no movement or buttons.
    if (c->mouseDevice->Poll() < 0) {
        c->mouseDevice->Acquire();
        c->mouseDevice->Unacquire();
        c->mouseDevice->SetCooperativeLevel(c->window, RyExclusiveMouse ? DISCL_EXCLUSIVE | DISCL_FOREGROUND
                                                                        : DISCL_NONEXCLUSIVE | DISCL_FOREGROUND);
        c->mouseDevice->Acquire();
        clear();
        return 0;
    }
    c->mouseHalf ^= 1;
    DIMOUSESTATE2 state{};
    if (c->mouseDevice->GetDeviceState(sizeof state, &state) < 0) {
        clear();
        return 0;
    }
    std::memcpy(c->mouseStates[c->mouseHalf], &state, sizeof state);
    std::memcpy(m.previousRaw, m.raw, sizeof m.raw);
    m.raw[0] = int16_t(state.lX);
    m.raw[1] = int16_t(state.lY);
    m.raw[2] = int16_t(state.lZ);
    // Without a baseline the first difference would be whatever the counter held. Making both
    // values equal gives zero movement, and the cursor starts in the centre.
    if (m.firstRead) {
        std::memcpy(m.previousRaw, m.raw, sizeof m.raw);
        std::memset(m.positions, 0, sizeof m.positions);
        m.cursor[0] = m.cursor[1] = 0.5f;
        m.firstRead = 0;
    }
    const float s = float(c->devices[10].mouseSensitivity);
    for (int k = 0; k < 3; ++k) {
        int32_t d = int32_t(m.raw[k]) - int32_t(m.previousRaw[k]);
        // raw keeps only 16 bits of a running counter, so a step across the end is undone here:
        // from 32760 to -32766 the difference is -65526, which becomes 10.
        if (d > 32767)
            d -= 65536;
        else if (d < -32768)
            d += 65536;
        // Movement grows with the square of the sensitivity: 0.5 gives a factor of 1 and 1.0 a
        // factor of 4. The wheel is left unscaled. Slot 10's setting serves every reader of the
        // mouse.
        m.deltas[k] = k < 2 ? float(d) * (2.0f * s) * (2.0f * s) : float(d);
    }
    m.positions[0] += m.deltas[0] / 256.0f;
    m.positions[1] += m.deltas[1] / 256.0f;
    m.positions[2] += m.deltas[2];
    // The cursor runs from 0 to 1 on both axes, with horizontal movement taken at three quarters
    // of the vertical rate.
    m.cursor[0] = std::clamp(m.cursor[0] + 0.75f * m.deltas[0] / 131072.0f, 0.0f, 1.0f);
    m.cursor[1] = std::clamp(m.cursor[1] + m.deltas[1] / 131072.0f, 0.0f, 1.0f);

    // New presses are found against m.buttons from the last read, so this must run before the loop
    // that overwrites it.
    uint32_t held = 0, pressed = 0;
    for (int k = 0; k < 8; ++k) {
        const bool now = (state.rgbButtons[k] & 0x80) != 0;
        if (now)
            held |= 1u << k;
        if (now && !m.buttons[k])
            pressed |= 1u << k;
    }
    RyMouseButtons[0] = held;
    RyMouseButtons[1] = pressed;
    for (int k = 0; k < 8; ++k)
        m.buttons[k] = state.rgbButtons[k];
    return 1;
}

// Zeroes only the summed positions; deltas and cursor keep their values. Before a context exists
// it does nothing.
void RyMouseResetPosition()
{
    if (RyPadContext)
        std::memset(RyPadContext->mouse.positions, 0, sizeof RyPadContext->mouse.positions);
}

// Must follow RyPadEvaluateControls, because it reads the left stick the keys produced and then
// replaces it.
void RyMouseSteer(RyPadInputContext* c, RyPadDeviceRecord* out)
{
    const float dx = c->mouse.deltas[0];
    const float dy = c->mouse.deltas[1];
    // Passes once the movement exceeds about 79 units in a frame; anything slower keeps the former
    // target, so small jitter does not turn the direction.
    if ((4 * dx) * (4 * dx) + (4 * dy) * (4 * dy) > 100000.0f)
        gSteer.target = std::atan2(-4 * dx, -4 * dy) * 65536.0f / (2.0f * float(M_PI));
    // Keeps the angle within half a turn of the target so that it turns the short way: angle 32000
    // with target -32000 becomes -33536, only 1536 away.
    while (gSteer.angle - gSteer.target > 32768.0f)
        gSteer.angle -= 65536.0f;
    while (gSteer.target - gSteer.angle > 32768.0f)
        gSteer.angle += 65536.0f;
    // Makes the smoothing follow time and not frame count: half of the remaining distance is
    // covered every quarter of a second, at any frame rate.
    const float k = 1.0f - 1.0f / std::pow(2.0f, 4.0f * RySystem.frameTime);
    const uint8_t leftY = out->outSticks[1];
    float goal;
    if (leftY >= 145)
        goal = 1.0f;
    else if (leftY < 112)
        goal = 0.7f;
    else
        goal = std::fabs(gSteer.target - gSteer.angle) > 100.0f ? 0.3f : 0.0f;
    gSteer.angle += (gSteer.target - gSteer.angle) * k;
    gSteer.magnitude += (goal - gSteer.magnitude) * k;
    const float a = gSteer.angle * 2.0f * float(M_PI) / 65536.0f;
    // Magnitude 0 gives 127, the centre. Angle 0 at full magnitude gives Y 0, which is up, and a
    // quarter turn negative gives X 255, which is right.
    out->outSticks[0] = uint8_t(int((1.0f - gSteer.magnitude * std::sin(a)) * 127.5f));
    out->outSticks[1] = uint8_t(int((1.0f - gSteer.magnitude * std::cos(a)) * 127.5f));
}

// A keyboard slot starts with no buttons and takes only the fixed keys below; a pad keeps its
// mapped buttons and gets the same keys added.
uint32_t RyPadMenuKeys(RyPadInputContext* c, int32_t slot, uint32_t buttons)
{
    const bool keyboard = RyPadIsKeyboard(slot);
    uint32_t b = keyboard ? 0 : buttons;
    const uint8_t* k = CurrentKeys(c);
    const bool mouse = c->mouseEnabled != 0;
    const uint8_t* mb = c->mouse.buttons;
    const float wheel = c->mouse.deltas[2];
    for (const int32_t key : RyPadAcceptKeys)
        if (k[key])
            b |= RY_PAD_CROSS;
    if (mouse && (mb[0] || mb[2]))
        b |= RY_PAD_CROSS;
    if (!c->escapeReserved) {
        if (keyboard)
            b &= ~RY_PAD_START;
        if (k[kKeyEscape])
            b |= RY_PAD_CIRCLE;
    }
    if (k[kKeyBackspace] || (mouse && mb[1]))
        b |= RY_PAD_CIRCLE;
    if (k[kKeyF1])
        b |= RY_PAD_SQUARE;
    if (k[kKeyF2])
        b |= RY_PAD_TRIANGLE;
    if (k[kKeyRight])
        b |= RY_PAD_RIGHT;
    if (k[kKeyLeft])
        b |= RY_PAD_LEFT;
    // The wheel delta covers one frame, so a notch acts as a short press of up or down.
    if (k[kKeyDown] || (mouse && wheel < 0))
        b |= RY_PAD_DOWN;
    if (k[kKeyUp] || (mouse && wheel > 0))
        b |= RY_PAD_UP;
    return b;
}

int RyPadPollDevice(RyPadInputContext* c, int32_t slot, RyPadRawState* raw)
{
    // Clearing first means that a failed poll or a bad slot never leaves another slot's state in
    // raw. Keyboard slots leave it empty, as their keys come from keyState.
    std::memset(raw, 0, sizeof *raw);
    if (slot < 0 || slot >= RY_PAD_SLOTS)
        return 0;
    if (RyPadIsKeyboard(slot))
        return c->keyboardReadFlag ? c->devices[slot].keyboardPresent : 0;
    if (slot < 4)
        return PollXInput(c, slot, raw);
    return PollDirectInput(c, slot, raw);
}

int RyPadEvaluateControls(RyPadInputContext* c, int32_t slot, RyPadDeviceRecord* out, int ok,
                          const RyPadRawState* raw, const RyPadMouseState* mouse, const uint8_t* keys)
{
    // How far a held key moves its output per frame. With a ramp time of 0.1 and 60 frames a
    // second it is 5461, so a stick reads 149, 170, 191 and so on up to 255.
    int32_t step = int32_t(32768.0f / c->keyRampTime * RySystem.frameTime);
    if (c->keyRampTime <= 0.0f || step < 1)
        step = step < 1 ? 1 : step;
    // In menus a key reaches full deflection, and returns from it, within one frame.
    if (RyPadIsKeyboard(slot) && c->menuMode)
        step = 32768;
    const int32_t threshold = c->analogueThreshold;
    uint16_t acc[8] = {};
    uint32_t buttons = 0;
    const int count = std::clamp(c->controlCount, 0, RY_PAD_CONTROLS);
    for (int ci = 0; ci < count; ++ci) {
        const RyPadLogicalControl& control = c->controls[ci];
        const RyPadMappingEntry e = out->mapping.entries[ci];
        // A reference into the record, because a ramp continues from the value the last frame
        // left.
        int16_t& v = out->controlValues[ci];
        const bool negativeHalf = control.direction == 1;
        bool state = false;
        bool analogue = false;
        bool bitAllowed = e.index >= 0;
        if (e.index >= 0) {
            switch (e.kind) {
            case PADDIGITAL:
                if (ok) {
                    const int i = e.index;
                    // Indices 128 to 131 address the hat directions in the order of raw->pov: up,
                    // right, down, left.
                    state = i < 128 ? raw->buttons[i] != 0 : i < 132 ? raw->pov[i - 128] != 0 : false;
                }
                break;
            case PADANALOGUEPOS:
            case PADANALOGUENEG:
                if (ok && e.index < 32) {
                    int32_t a = raw->axes[e.index];
                    if (e.kind == PADANALOGUENEG)
                        a = a == -32768 ? 32767 : -a;
                    // Each control keeps only its own half of the axis: at -20000 the negative
                    // control gets -20000 and the positive one 0.
                    v = int16_t(negativeHalf ? std::min(a, 0) : std::max(a, 0));
                    state = std::abs(int32_t(v)) > threshold;
                    analogue = true;
                }
                break;
            case MOUSEDIGITAL:
                state = e.index < 16 && mouse->buttons[e.index] != 0;
                break;
            case MOUSEMOVEPOS:
            case MOUSEMOVENEG:
                if (ok && e.index < 3) {
                    int32_t a = int32_t(std::trunc(mouse->deltas[e.index]));
                    if (e.kind == MOUSEMOVENEG)
                        a = -a;
                    state = a > 0;
                    // Mouse movement is scaled by eight, so 4096 units in a frame already give
                    // full deflection; the clamp keeps faster movement within 16 bits.
                    const int32_t m = std::clamp(8 * a, -32767, 32767);
                    v = int16_t(negativeHalf ? std::min(m, 0) : std::max(m, 0));
                    analogue = true;
                }
                break;
            case KEYDIGITAL:
                state = keys && e.index < 256 && keys[e.index] != 0;
                // Index 1 is the Escape key. While it is reserved, a mapping to it must not
                // trigger the control.
                if (c->escapeReserved && e.index == 1)
                    state = false;
                break;
            default:
                break;
            }
        }
        // A default key adds to a key mapping or fills an unset one, but never joins a control
        // mapped to a pad or the mouse. A negative result means there is none.
        if (keys && (e.kind == KEYDIGITAL || e.kind == NOTSET) && RyPadIsKeyboard(slot)) {
            const int32_t extra = RyPadKeyboardDefaultKey(c, slot, ci);
            if (extra >= 0 && keys[extra]) {
                state = true;
                bitAllowed = true;
            }
        }
        if (bitAllowed && control.buttonBit >= 0 && control.buttonBit < 32) {
            if (state || (analogue && (v > threshold || v < -threshold)))
                buttons |= 1u << control.buttonBit;
        }
        if (control.output >= 0 && control.output < 8) {
            // Analogue values are used as read, digital ones ramp. A pad that stopped answering
            // also comes through here, so its last stick value drains to 0 and does not stick.
            if (!analogue) {
                int32_t value = v;
                if (state) {
                    if (negativeHalf)
                        value = std::max(value - step, -32768);
                    else
                        value = std::min(value + step, 32767);
                } else if (value > 0) {
                    // Release moves back by the same step and stops at 0, so the value cannot
                    // swing past the centre.
                    value = std::max(value - step, 0);
                } else if (value < 0) {
                    value = std::min(value + step, 0);
                }
                v = int16_t(value);
            }
            // Both halves of an axis add into one sum, so opposite keys held equally long cancel
            // out.
            acc[control.output] = uint16_t(acc[control.output] + uint16_t(v));
        }
    }
    for (int k = 0; k < 4; ++k) {
        // Sticks are centred at 128: -32768 gives 0, 0 gives 128 and 32767 gives 255. Shoulders
        // rest at 0, and 32767 gives 255.
        out->outSticks[k] = uint8_t((int32_t(int16_t(acc[k])) + 32768) >> 8);
        out->outShoulders[k] = uint8_t(int32_t(int16_t(acc[4 + k])) >> 7);
    }
    out->outButtons = buttons;
    return 1;
}

// Returns 0 without writing the outputs for a slot out of range or an absent keyboard, so callers
// must check the result before using them.
int RyPadReadDevice(RyPadInputContext* c, int32_t slot, uint8_t sticks[4], uint8_t shoulders[4], uint32_t* buttons,
                    uint8_t pressures[4], uint32_t* flags)
{
    if (slot < 0 || slot >= RY_PAD_SLOTS)
        return 0;
    RyPadDeviceRecord& d = c->devices[slot];
    if (RyPadIsKeyboard(slot) && !d.keyboardPresent)
        return 0;
    // Comes before the polls, because a keyboard slot's poll depends on keyboardReadFlag and the
    // evaluation on the keys and the mouse.
    if (!c->keyboardReadDone) {
        c->keyboardReadDone = 1;
        RyKeyboardReadContext(c);
        RyMouseRead(c);
    }
    // Slots from 10 up are read whether or not a port uses them; lower ones need an active port.
    // An unwanted slot returns 0 and its record is not updated.
    bool wanted = slot >= 10;
    for (const RyPadPort& p : RyPadPorts)
        if (p.active && p.pad == slot)
            wanted = true;
    int ok = 0;
    // Evaluating twice in a frame would advance the key ramps twice, so a repeated read returns
    // the stored result and outputs.
    if (wanted && (c->evaluatedMask & (1u << slot))) {
        ok = c->readResult[slot];
    } else if (wanted) {
        // A slot the learn poll already polled is polled again: the raw state
        // it read is gone, and the frame's read must evaluate the controls.
        c->readMask |= 1u << slot;
        c->evaluatedMask |= 1u << slot;
        ok = RyPadPollDevice(c, slot, &c->raw);
        c->readResult[slot] = uint8_t(ok != 0);
        // c->raw is shared by all slots, so the capture runs while it still holds this slot's
        // poll.
        if ((c->learnMask & (1u << slot)) && ok)
            RyPadLearnCapture(c, slot);
        RyPadEvaluateControls(c, slot, &d, ok, &c->raw, &c->mouse, CurrentKeys(c));
        // Steering needs a mouse: without one it would pin the keyboard's left stick.
        if ((slot == 10 || slot == 12) && !c->menuMode && c->mouseEnabled && c->mouseDevice)
            RyMouseSteer(c, &d);
        // In menus the mapped keyboard buttons are dropped, and sticks are centred for keyboard
        // slots other than the current port's. The menu keys come last, so they are not cleared
        // again.
        if (c->menuMode && ok) {
            if (RyPadIsKeyboard(slot)) {
                d.outButtons = 0;
                if (slot != RyPadCurrentPortDevice())
                    std::memset(d.outSticks, 128, 4);
            }
            if (slot == RyPadMenuDevice())
                d.outButtons = RyPadMenuKeys(c, slot, d.outButtons);
        }
    }
    *buttons = d.outButtons;
    // Without focus the caller gets centred sticks and released shoulders, while the record keeps
    // the evaluated values.
    if (RyPadWindowActive) {
        std::memcpy(sticks, d.outSticks, 4);
        std::memcpy(shoulders, d.outShoulders, 4);
    } else {
        std::memset(sticks, 128, 4);
        std::memset(shoulders, 0, 4);
    }
    std::memset(pressures, 0, 4);
    *flags = 0;
    return ok;
}

// Acts only when the port's pad is in slots 0 to 3, the ones driven through XInput; other devices
// are ignored.
void RyPadRumble(const int32_t* port, const void* small, uint32_t large)
{
    if (!port || *port < 0 || *port > 3 || !RyPadContext)
        return;
    const int32_t slot = RyPadPorts[*port].pad;
    if (slot < 0 || slot > 3)
        return;
    const RyPadDeviceRecord& d = RyPadContext->devices[slot];
    XINPUT_VIBRATION v{};
    // Scales the pad's reported level: 255 with a level of 65535 gives 65279, and values above 255
    // are treated as 255.
    v.wLeftMotorSpeed = WORD(std::min<uint32_t>(large, 255) * d.rumbleLeft / 256);
    // The pointer is only tested and never read: any non-null value runs the right motor at the
    // pad's reported level.
    v.wRightMotorSpeed = WORD(small ? d.rumbleRight : 0);
    XInputSetState(DWORD(slot), &v);
}

// Call once per frame before the reads. Until the marks are cleared, reads keep answering with the
// former frame's results.
void RyPadInputLatchContext(RyPadInputContext* c)
{
    c->readMask = 0;
    c->evaluatedMask = 0;
    c->keyboardReadDone = 0;
    c->mouseReadDone = 0;
    c->captureOwner = 0;
    // Requests are taken over here, so one made in mid-frame applies from the next latch.
    c->learnMask = c->learnRequestMask;
    c->learnedMask = 0;
    for (int s = 0; s < RY_PAD_SLOTS; ++s) {
        if (!c->pending[s])
            continue;
        RyPadLearnRecord& cur = c->learnCurrent[s];
        // What was captured in one frame becomes visible in the next, and clearing the kinds gives
        // the new frame an empty record. Slots with nothing pending keep their latched record.
        c->learnLatched[s] = cur;
        cur.digitalKind = cur.mouseKind = cur.analogueKind = 0;
        const RyPadLearnRecord& l = c->learnLatched[s];
        // The counter drops by one per pending latch. A latch that brings a capture sets it to 1,
        // so it reaches 0 at the next pending latch without one.
        if (c->holdCounters[s]) {
            --c->holdCounters[s];
            if (l.digitalKind || l.mouseKind || l.analogueKind)
                c->holdCounters[s] = 1;
        }
        c->pending[s] = 0;
    }
}
