#pragma once

// The pad system record as the binding maintenance reads it.

#include <cstdint>

constexpr int RY_PAD_PORTS = 4;
constexpr int RY_PAD_BINDINGS = 32;
constexpr int RY_PAD_CONFIGS = 64;
constexpr int RY_PAD_RESERVED_KEYS = 32; // terminator included
constexpr int32_t RY_PAD_KEYBOARD_FIRST = 10;
constexpr int32_t RY_PAD_KEYBOARD_LAST = 13;

struct RyPadBinding {
    uint8_t kind;
    uint8_t extra;
    uint16_t code;
};

// A remembered pad configuration (156 bytes where it is stored).
struct RyPadConfig {
    char deviceName[64];
    uint32_t deviceWord;
    uint32_t deviceSubWord;
    uint32_t deviceSubWord2;
    uint8_t modes[4];
    uint8_t bindings[76];
};

struct RyPadSystem {
    uint8_t reservedKeys[RY_PAD_RESERVED_KEYS];
    int32_t portPad[RY_PAD_PORTS];
    RyPadBinding bindings[RY_PAD_PORTS][RY_PAD_BINDINGS];
    RyPadConfig configs[RY_PAD_CONFIGS]; // most recent first
};

extern RyPadSystem ryPadSystem;

// Builds the snapshot of a pad for the two port arguments.
void RyPadBuildConfig(RyPadSystem* system, int32_t pad, RyPadConfig* out, int32_t one, int32_t port, int32_t port2);
