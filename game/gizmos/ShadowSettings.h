#pragma once

// The level's shadow settings: a light direction, eleven tuning values and a
// preset mode, kept by the data-only type "ShadowEditor" in the level's
// buffer and its ".giz" section, and seen by flows as one entry
// "ShadowDirection".

#include "game/gizmos/GizmoTypes.h"

#include <cstdint>

struct WorldInfo;

struct ShadowSettings {
    float direction[3];
    float shadowA, shadowB, shadowC, shadowD, shadowE, shadowF, shadowG, shadowH, shadowI, shadowJ, shadowK;
    int32_t presetMode; // 0 as stored, 1 the standard preset, 2 the vehicle-area preset
};

constexpr int32_t kShadowSectionVersion = 13;

void ShadowEditor_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor);
// The record in the level buffer with the values after creation; 0 without a level buffer.
uintptr_t ShadowSettings_Create(WorldInfo* level);
bool ShadowSettings_Load(WorldInfo* level, uintptr_t levelValue);
void ShadowSettings_Save(WorldInfo* level, uintptr_t levelValue);
// presetMode 1 or 2 writes that preset's tuning values (the direction stays).
void ShadowSettings_ApplyPreset(ShadowSettings* settings, int32_t presetMode);
