#pragma once

// Steps of the game's start-up and permanent load that only hand values on.

#include <cstdint>

// Where the game option byte's bits go: bit 1 to the engine, bit 2 to the
// framework. No engine or framework code reads them yet; they keep what the
// start-up passed on.
struct GameOptionSwitches {
    uint8_t engine = 0;
    uint8_t framework = 0;
};
extern GameOptionSwitches gGameOptionSwitches;

// The special-thing registry: records in registration order, each a name
// (null for the unnamed ones), a radius and a callback.
struct SpecialThingRecord {
    const char* name = nullptr;
    float radius = 0.0f;
    void (*callback)() = nullptr;
};
constexpr int32_t kSpecialThingMax = 16;
struct SpecialThingRegistry {
    SpecialThingRecord records[kSpecialThingMax];
    int32_t count = 0;
};
extern SpecialThingRegistry gSpecialThings;
// The first record of that name (case-insensitive), or null.
const SpecialThingRecord* SpecialThing_Find(const char* name);

