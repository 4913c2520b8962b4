#pragma once

// Magic effects that spells put on characters: the reaction to a spell bolt's
// hit, installed as the character-hit callback of the game's spell bolt types,
// the effect kinds themselves and their per-frame timers.

#include "game/actions/ActionIds.h"
#include "game/characters/AnimationIds.h"

#include <cstdint>

struct Bolt;
struct CharacterInstance;

// Effect kinds (magicEffectKind); kinds without an entry store the kind only.
enum : uint8_t {
    kMagicFrog = 0,
    kMagicRat = 1,
    kMagicDisguise = 2,
    kMagicInvisible = 3,
    kMagicAgeing = 4,
    kMagicMark = 5,
    kMagicDisarm = 6,
    kMagicStun = 7,
    kMagicBinding = 9,
    kMagicWeb = 10,
    kMagicOutfit = 11,
    kMagicStagger = 13,
    kMagicInsectHead = 15,
    kMagicLastHead = 19,
    kMagicLevitate = 20,
    kMagicNone = 255,
};

// magicBits.
constexpr uint8_t kMagicProtected = 0x1;
constexpr uint8_t kMagicCustomised = 0x2;
constexpr uint8_t kMagicTransformProof = 0x4;
constexpr uint8_t kMagicWebProof = 0x8;
// Visibility bits of the invisibility word; bit 19 is the invisible bit.
constexpr uint32_t kVisibleShown = 0x10000;
constexpr uint32_t kVisibleFading = 0x20000;
constexpr uint32_t kVisibleInvisible = 0x80000;
// spellHitFlags set by a reaction.
constexpr uint32_t kSpellHitReacted = 0x2 | 0x8;
// secondFlags bit the web clears.
constexpr uint32_t kSecondFlagWebCleared = 0x8;

constexpr int32_t kAbilityTransformation = 18;
constexpr float kMarkFuse = 10.0f;
constexpr float kMagicForever = 1.0e9f;

// Candidate classes of the outfit spell (a type's "student", "teacher", "adult").
constexpr uint32_t kOutfitStudent = 0x1;
constexpr uint32_t kOutfitTeacher = 0x2;
constexpr uint32_t kOutfitAdult = 0x4;
// One model part taken from another character: its index and its two table values.
struct OutfitPart {
    int32_t index = -1;
    uint32_t values[2] = {};
};

// The game-wide type ids the effects name (-1 unknown).
struct MagicTypeIds {
    int32_t frog = -1, rat = -1, mannequin = -1, pixie = -1;
    int32_t hero1 = -1, hero2 = -1, hero1Disguise = -1, hero2Disguise = -1, defaultDisguise = -1;
};
extern MagicTypeIds gMagicTypeIds;

void Character_OnSpellHit(CharacterInstance* character, Bolt* bolt);
void Character_ApplyMagicEffect(CharacterInstance* character, CharacterInstance* source, uint8_t kind, float time);
void Character_FaceSource(CharacterInstance* character, const CharacterInstance* source);
// "MagicPushed" in its levitated mode (6) with "levitated_idle"; a character already
// levitated moves on a phase. Nothing without the action or while "fall" plays.
void Character_StartLevitated(CharacterInstance* character);
constexpr uint8_t kLevitatedMode = 6;
constexpr int16_t kAnimLevitatedIdle = 704; // "levitated_idle"
void Character_UpdateMagicEffectTimer(CharacterInstance* character);
void Character_UpdateMarkTimer(CharacterInstance* character);
void Character_DrawMarkTimer(CharacterInstance* character);
