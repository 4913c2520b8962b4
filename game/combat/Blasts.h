#pragma once

// Blasts: spheres that grow from nothing to their radius over a short time
// and damage, push or set off what they reach, each thing once. Eight live in
// a ring; a ninth overwrites the oldest. Game_Explosion is the game's whole
// explosion: effects, sound, rumble, camera shake and a blast.

#include <cstdint>

struct CharacterInstance;

struct Blast {
    uint32_t hitMaskA = 0; // the hit-mask words of the characters damaged already
    uint32_t hitMaskB = 0;
    CharacterInstance* source = nullptr;
    float centre[3] = {};
    float radius = 0.0f;
    float age = 0.0f;
    float duration = 0.0f;
    uint32_t options = 0;
    uint32_t targetFlags = 0;
    uint16_t sparkAngle = 0;
    int16_t sparkEffect = -1;
    uint16_t hitCount = 0; // characters it killed
    uint8_t damage = 1;
    uint8_t playerIndex = 255;
    uint8_t kind = 255;    // the detonator type, 255 none
};

enum : uint32_t {
    kBlastDamage = 0x1,
    kBlastBreakables = 0x2,
    kBlastParts = 0x4,
    kBlastPush = 0x8,
    kBlastSparks = 0x10,
    kBlastPierce = 0x20,
    kBlastRumble = 0x40,
    kBlastSpareTypeFlag = 0x80,
    kBlastNoCharacters = 0x100,
    kBlastHitFlag4000 = 0x200,
    kBlastKill = 0x800,
    kBlastBig = 0x1000,
    kBlastInvulnerableToo = 0x2000,
    kBlastNonPlayersOnly = 0x4000,
    kBlastBreakKind8 = 0x8000,
    kBlastSpareOwnKind = 0x20000,
    kBlastNoHarm = 0x40000,
};

constexpr int32_t kBlastRing = 8;
constexpr int32_t kSoundExplosion = 140;

// A character's special status bit (of flags4556): the detonator control runs for it though it
// is no player's, and killing blasts only damage it.
constexpr uint32_t kCharSpecialStatus = 0x2000u;

// Immunity on (bit 0x40000000 of the movement flags) without 0x200 in the hits
// that still hurt: no blast damages the character.
bool Blast_Protected(const CharacterInstance* character);

Blast* Blast_Add(const float centre[3], float radius, float duration, CharacterInstance* source,
                 int32_t sparkEffect, uint32_t options, int32_t kind);
void Blasts_Clear();
void Blasts_Update();
Blast* Blasts_Get(int32_t index);
int32_t Blasts_NextIndex();
Blast* Game_Explosion(const float position[3], uint32_t options, float radius);
