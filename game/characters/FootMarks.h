#pragma once

// The ring of fading marks that feet leave on some surfaces: 64 marks, the
// oldest replaced when the ring is full, each fading out over 1.5 seconds.

#include "ry2api/ry3d/ryscene.h"

#include <cstdint>

struct CharacterInstance;

constexpr int32_t kFootMarkCount = 64;
constexpr int32_t kFootMarkKinds = 8;
constexpr float kFootMarkTime = 1.5f;

struct FootMark {
    float position[3] = {};
    uint16_t angleX = 0;
    uint16_t angleY = 0;
    uint16_t angleZ = 0;
    uint8_t kind = 0;
    float remaining = 0.0f;
};

struct FootMarkKind {
    RyHSpecial special = {};
    int32_t surfaceType = 0;
};

struct FootMarkSystem {
    FootMark marks[kFootMarkCount];
    FootMarkKind kinds[kFootMarkKinds];
    uint16_t live = 0;
    uint16_t oldest = 0;
    uint8_t kindCount = 0;
    uint8_t defaultKind = 0;
};
// The ring the character code runs: set up by the permanent data load
// (FootPrint_InitPerm), null before.
extern FootMarkSystem* gFootMarks;

void FootMarks_Reset(FootMarkSystem* system);
void FootMarks_Update(FootMarkSystem* system, float dt);
void FootMarks_Draw(FootMarkSystem* system);
void FootMarks_Add(FootMarkSystem* system, const float* position, uint16_t angleX, uint16_t angleY, uint16_t angleZ,
                   const CharacterInstance* character);
