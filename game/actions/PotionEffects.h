#pragma once

// What a drunk potion does: each potion type's effect and its start and end
// routines, given when the potion table is read.

#include "game/characters/AnimationIds.h"

#include <cstdint>

struct CharacterInstance;
struct PotionRecord;

// A drunk potion: its own duration (0: its type's) and its type.
struct PotionObject {
    float duration = 0.0f;
    PotionRecord* type = nullptr;
};

// Effect types.
enum : int32_t {
    kPotionSuperStrength = 37,
    kPotionDisguise = 38,
    kPotionAgeing = 39,
    kPotionExplode = 40,
    kPotionPlain = 41,
    kPotionInvisibility = 42,
    kPotionTransfiguration = 43,
};

constexpr uint32_t kControlAged = 1u << 20;   // of the character's control word
constexpr uint32_t kPartAgeing = 1u << 10;
constexpr uint32_t kSecondFlagChoicePending = 0x1;
constexpr float kPotionFallbackTime = 30.0f;
constexpr int32_t kCharChoiceMenu = 25;

// The particle types a running effect sparkles with (filled after the particle table is read).
struct PotionParticleList {
    int32_t count = 0;
    int32_t types[7] = {};
};
extern PotionParticleList gPotionParticles;

// The classification callback of the potion table's reader. The name is read within its
// 32-character field; a name matching no rule is type 41.
void Potion_ClassifyType(PotionRecord* record);
// The potion object's own duration, else its type's; 30.0 when that is not above 0.
float Potion_Duration(const PotionObject* potion);

void Potion_StartSuperStrength(CharacterInstance* c, PotionObject* potion);
void Potion_StartDisguise(CharacterInstance* c, PotionObject* potion);
void Potion_StartAgeing(CharacterInstance* c, PotionObject* potion);
void Potion_StartInvisibility(CharacterInstance* c, PotionObject* potion);
void Potion_StartTransfiguration(CharacterInstance* c, PotionObject* potion);
void Potion_EndSuperStrength(CharacterInstance* c, PotionObject* potion);
void Potion_EndDisguise(CharacterInstance* c, PotionObject* potion);
void Potion_EndAgeing(CharacterInstance* c, PotionObject* potion);
void Potion_EndInvisibility(CharacterInstance* c, PotionObject* potion);

// The drunk potion object of a potion type (its own duration 0: the type's
// counts); one per type, kept for the game. Null for no type, or when every
// object is taken.
PotionObject* Potion_ObjectOf(PotionRecord* type);
// The mixer's drink has ended: the type's start routine runs with its object.
void Potion_Drunk(CharacterInstance* c, PotionRecord* type);
