#pragma once

// The XInput-style pad interface over the gamepad controller: a pad's state
// and capabilities in XInput's ranges and button bits by its device type,
// and rumble through the pad driver's escape commands or two periodic
// effects. The pad index is the controller's slot. Game thread only.

#include "Pellum/WinTypes.h"

#include <cstdint>

namespace host::hid {
struct HIDDeviceRecord;
}

struct XINPUT_GAMEPAD {
    WORD wButtons;
    BYTE bLeftTrigger;
    BYTE bRightTrigger;
    int16_t sThumbLX;
    int16_t sThumbLY;
    int16_t sThumbRX;
    int16_t sThumbRY;
};

struct XINPUT_STATE {
    DWORD dwPacketNumber;
    XINPUT_GAMEPAD Gamepad;
};
static_assert(sizeof(XINPUT_STATE) == 16);

struct XINPUT_VIBRATION {
    WORD wLeftMotorSpeed;
    WORD wRightMotorSpeed;
};
static_assert(sizeof(XINPUT_VIBRATION) == 4);

struct XINPUT_CAPABILITIES {
    BYTE Type;
    BYTE SubType;
    WORD Flags;
    XINPUT_GAMEPAD Gamepad;
    XINPUT_VIBRATION Vibration;
};
static_assert(sizeof(XINPUT_CAPABILITIES) == 20);

constexpr WORD XINPUT_GAMEPAD_DPAD_UP = 0x0001;
constexpr WORD XINPUT_GAMEPAD_DPAD_DOWN = 0x0002;
constexpr WORD XINPUT_GAMEPAD_DPAD_LEFT = 0x0004;
constexpr WORD XINPUT_GAMEPAD_DPAD_RIGHT = 0x0008;
constexpr WORD XINPUT_GAMEPAD_START = 0x0010;
constexpr WORD XINPUT_GAMEPAD_BACK = 0x0020;
constexpr WORD XINPUT_GAMEPAD_LEFT_THUMB = 0x0040;
constexpr WORD XINPUT_GAMEPAD_RIGHT_THUMB = 0x0080;
constexpr WORD XINPUT_GAMEPAD_LEFT_SHOULDER = 0x0100;
constexpr WORD XINPUT_GAMEPAD_RIGHT_SHOULDER = 0x0200;
constexpr WORD XINPUT_GAMEPAD_A = 0x1000;
constexpr WORD XINPUT_GAMEPAD_B = 0x2000;
constexpr WORD XINPUT_GAMEPAD_X = 0x4000;
constexpr WORD XINPUT_GAMEPAD_Y = 0x8000;

// Results besides 0 (success).
constexpr DWORD ERROR_INVALID_DATA = 13;
constexpr DWORD ERROR_DEVICE_NOT_CONNECTED = 1167;

DWORD XInputGetState(DWORD pad, XINPUT_STATE* state);
DWORD XInputSetState(DWORD pad, XINPUT_VIBRATION* vibration);
DWORD XInputGetCapabilities(DWORD pad, DWORD flags, XINPUT_CAPABILITIES* capabilities);
// The controller's device type of the pad; 0 for an empty slot.
int32_t GetGamePadDeviceType(DWORD pad);
// Creates the gamepad controller (start-up).
void InitGamePads();
// Whether a HID game pad is served by the Xbox 360 driver. No such driver
// exists here, so only the record checks are made and the answer is false.
bool IsXbox360Controller(const host::hid::HIDDeviceRecord* record, uintptr_t service);

// The entry of the 8-bit stick table.
int32_t GamePadStickTableEntry(int32_t index);
