#pragma once

// The level-lighting modifier the framework object creates at start-up: it
// holds the irradiance captured from the level's real-time lights at the
// camera and, by its mode, hands it to every irradiance record the engine's
// light evaluation fills. The framework refreshes it each frame.

#include "ry2api/ry3d/PC/rypostfxhooks_pc.h"

#include <cstdint>

struct RTLBlock;
class KuboGameFramework;

class KuboIrradianceModifier : public RyIrradianceModifier {
public:
    KuboIrradianceModifier(uint32_t mode, int32_t enabled) : mode(mode), enabled(enabled) {}
    ~KuboIrradianceModifier() override { lightSource = nullptr; }
    void Apply(void* argument, RyObjectLighting* record) override { Modify(argument, record); }
    // Mode 0 marks the record valid; 1 replaces it with the stored
    // irradiance; 2 gives it the stored directions and the stored colours
    // scaled by the record's own light (by the engine's default scale when
    // the record is not valid); other modes leave it.
    void Modify(void* argument, RyObjectLighting* record);

    // The level's light set whose real-time lights are captured; null: none.
    RTLBlock* lightSource = nullptr;
    uint32_t mode;
    // The refresh runs only while set; mode 2 then scales by the record's
    // ambient alone.
    int32_t enabled;
    // Directions 0-2, colours 0-2 and the ambient, each with a fourth word 1.0.
    float stored[7][4] = {};
    // The intensity terms the refresh sets from the level (or cutscene).
    float ambient[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float tint[4] = {};
};

// The framework's lighting refresh: with a light source, captures the level's
// lights at the engine's camera; then takes the ambient value A and the tint
// value B from the current world's level (or A from a playing cutscene with
// its own lighting); 1.0 and 0.65 without a level.
void KuboIrradianceModifier_Update(KuboIrradianceModifier* modifier);

// The framework's level light set is the light source of its modifier, its lights
// captured at once.
void Framework_SetLevelLightSet(KuboGameFramework* framework, RTLBlock* lightSet);
// Clears it when it is that set.
void Framework_ClearLevelLightSet(KuboGameFramework* framework, const RTLBlock* lightSet);
