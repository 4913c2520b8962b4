#pragma once

// Spell bolts that fly as effect parts: their hit test against characters and the deflection that
// sends a bolt back off a busy character. The part gives the bolt its kind, flags, owner, age,
// radius, position and velocity; the bolt's own words sit in the part's owner words.

#include <cstdint>

struct CharacterInstance;
struct EffectPart;

// Owner-word slots of a bolt part.
constexpr int32_t kBoltPartTarget = 0;    // the character it was cast at (null: none)
constexpr int32_t kBoltPartTeam = 1;      // the caster's team byte
constexpr int32_t kBoltPartDamage = 2;    // 16-bit damage
constexpr int32_t kBoltPartHitKind = 3;   // the kind handed to the hit
constexpr int32_t kBoltPartKeep = 4;      // bounce flags: non-zero keeps the bolt alive after a hit
constexpr int32_t kBoltPartAnonymous = 5; // set: the hit names no attacker

// Bolt part flags.
constexpr uint32_t kBoltPartOnlyMarked = 0x4;     // hits only characters whose list entry has 0x200
constexpr uint32_t kBoltPartSpecial = 0x20;
constexpr uint32_t kBoltPartHigh = 0x40;           // flying characters skip the vertical test
constexpr uint32_t kBoltPartSparesTeam = 0x4000;
constexpr int32_t kBoltPartKind = 1;

constexpr float kBoltOwnTargetDelay = 0.5f, kBoltOtherDelay = 0.25f;
constexpr uint32_t kCharMarkedForBolts = 0x200;
constexpr uint32_t kActionTypeBoltProof = 0x8000;

// What the hit test asks of characters beyond their record, and does to them. A null test
// answers no; a null action does nothing.
struct PartBoltServices {
    int32_t (*ghosted)(const CharacterInstance* c) = nullptr;
    int32_t (*team)(const CharacterInstance* c) = nullptr; // -1 none
    int32_t (*flies)(const CharacterInstance* c) = nullptr; // the list entry's fly flag
    int32_t (*boltImmune)(const CharacterInstance* c) = nullptr; // the definition's bolt-immunity bit
    int32_t (*blocks)(const CharacterInstance* c) = nullptr;
    // The special bolts (flags 0x20, 4, 0x40): their own handling.
    void (*specialHit)(EffectPart* bolt, CharacterInstance* c) = nullptr;
    void (*push)(CharacterInstance* c, const float* by) = nullptr;
    // The deflection's creation callback on the new part.
    void (*created)(EffectPart* part) = nullptr;
    // The two game-wide deflect values handed to every deflection.
    int32_t deflectAllow = 1;
    int32_t deflectSlot = -1;
};
extern PartBoltServices gPartBoltServices;
PartBoltServices PartBoltServices_Defaults();

// Whether the bolt may hit the character at all (kind, flags, age, action, team, mark, boxes).
int32_t Bolt_MayHitCharacter(const EffectPart* bolt, const CharacterInstance* c, int32_t verticalTest);
// Tests the bolt against every character instance and hits the first it reaches; the character
// hit, or null.
CharacterInstance* Bolt_HitCharacters(EffectPart* bolt, int32_t verticalTest);
// Sends the bolt off the character (null: none) as a new part and ends the old one; the new
// part, or null. The new direction goes to directionOut when given.
EffectPart* Bolt_Deflect(EffectPart* bolt, CharacterInstance* character, float* directionOut,
                         const float* position, int32_t allow, int32_t slot);
