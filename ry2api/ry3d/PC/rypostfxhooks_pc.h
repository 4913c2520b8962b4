#pragma once

// Engine routines that sit with the post filters: the irradiance modifier
// (the game's hook into the irradiance values), the file notifier interface,
// the platform file-suffix substitution and the closest point on a segment.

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

// Constructing one makes it the current modifier with a copy of the engine's
// default values; destroying it clears the current modifier unless `keep` is
// set (the previous modifier is not restored).
class RyIrradianceModifier {
public:
    RyIrradianceModifier();
    virtual ~RyIrradianceModifier();
    virtual void Apply() {}

    uint8_t keep = 0;
    RyIrradianceValues values = {};
};
// The engine's irradiance values every new modifier starts from, and the
// current modifier (null: none).
extern RyIrradianceValues ryIrradianceDefaults;
extern RyIrradianceModifier* ryCurrentIrradianceModifier;

// What the file system tells a file resource about its loads.
class RyFileNotifier {
public:
    virtual ~RyFileNotifier() = default;
    virtual void OnLoaded() = 0;
    virtual void OnFailed() = 0;
};

// Copies source into destination (size bytes, always terminated) with this
// platform's suffix for the source's file group: 1 when the name now carries
// it (also when it already did), 0 when its suffix is not in the table (the
// name is copied unchanged) or it does not fit.
int32_t RyFileSetPlatformExt(char* destination, uint32_t size, const char* source);

// The squared distance from p to the segment a-b; the closest point goes to
// out when out is not null.
float RySegmentClosestPoint(const float a[3], const float b[3], const float p[3], float out[3]);
