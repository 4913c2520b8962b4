#pragma once

// Permanent resources of the game core: the texture-animation list, the rope
// texture's path and the two spinning target markers.

#include <cstdint>

struct RyParser;

constexpr int32_t kTexAnimsMax = 65;
constexpr int32_t kTexAnimPathBytes = 64;

// Collects folder + "\" + word for every word of every line, at most 65; a
// path that does not fit its 64-byte entry is skipped, not cut. The count.
int32_t TexAnims_CollectPaths(RyParser* parser, const char* folder, char (*paths)[kTexAnimPathBytes]);
// Reads folder + "\" + list and loads every script it names into the region
// at the game's frame rate; the number loaded.
int32_t TexAnims_LoadList(const char* folder, const char* list, uint8_t** cursor, uint8_t* end);

// "stuff\" + name in out (64 bytes); false when it does not fit or there is no name.
bool Rope_TexturePath(const char* name, char* out, int32_t size);

struct TargetMarker {
    void* special = nullptr;
    float secondsPerTurn = 0.0f; // 0: no spin
    uint16_t spin = 0;
};
struct TargetMarkers {
    TargetMarker markers[2];
    float pulsePeriod = 0.5f;
    float pulseTimer = 0.0f;
};
extern TargetMarkers gTargetMarkers;

// Each marker with a period advances by one turn per period; the pulse timer
// wraps at its period.
void TargetMarkers_Update();
