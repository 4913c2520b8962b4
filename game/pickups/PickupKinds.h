#pragma once

// The built-in table of pickup kinds: looks, reach, value, samples, effects
// and collect routine of every kind, with the role indices that name
// particular kinds and the rule by which an owned collectable shows as a stud.

#include <cstdint>

struct WorldInfo;
struct CharacterInstance;
class GizmoPickup;

using PickupCollectRoutine = void (*)(WorldInfo* level, GizmoPickup* pickup, int32_t kind,
                                      CharacterInstance* collector, int32_t flag);

struct PickupKind {
    const char* name;
    const char* appearSample;
    const char* collectSample;
    uint32_t kindFlags;
    uint8_t letter;
    uint8_t variantCount; // 0: one model
    uint8_t colour[3];
    uint8_t disabled;
    int16_t modelId;
    float radius;
    float halfHeight;
    float rangeFactor;
    PickupCollectRoutine collect;
    int16_t haloModelA, haloModelB;
    uint16_t value;
    int16_t collectEffect; // below -1: a balloon-burst reference id
    int16_t appearEffect;
    int16_t sparkleParticle;
    float collectRadius;     // radius x rangeFactor, set when progress loads
    float collectHalfHeight; // halfHeight x rangeFactor
    float spare;
    void (*perFrame)(WorldInfo* level, GizmoPickup* pickup);
};

// kindFlags.
constexpr uint32_t kPickupSpinTilt = 0x1;
constexpr uint32_t kPickupSpin = 0x2;
constexpr uint32_t kPickupDisplayLight = 0x4;
constexpr uint32_t kPickupRedBrickHint = 0x8;
constexpr uint32_t kPickupChallengeOnly = 0x20;
constexpr uint32_t kPickupCounts = 0x40;
constexpr uint32_t kPickupEllipsoidAlways = 0x80;
constexpr uint32_t kPickupRumble = 0x100;
constexpr uint32_t kPickupOwnSample = 0x200;
constexpr uint32_t kPickupSparkleParts = 0x400;
constexpr uint32_t kPickupSpinCentred = 0x40000;
constexpr uint32_t kPickupCrest = 0x80000;
constexpr uint32_t kPickupGoldBrickHint = 0x100000;
constexpr uint32_t kPickupTokenHint = 0x200000;
constexpr uint32_t kPickupDetectorFlags =
    kPickupDisplayLight | kPickupRedBrickHint | kPickupChallengeOnly | kPickupCrest | kPickupGoldBrickHint | kPickupTokenHint;

// Role indices.
constexpr int32_t kPickupKindCount = 19;
constexpr int32_t kPickupNone = 255;
constexpr int32_t kPickupSilver = 0, kPickupGold = 1, kPickupBlue = 2, kPickupPurple = 3;
constexpr int32_t kPickupZorezir = 4, kPickupHeart = 5, kPickupHealth = 6, kPickupRedBrick = 7;
constexpr int32_t kPickupCharkit = 8, kPickupTorpedo = 9, kPickupGoodieFlag = 10, kPickupBaddieFlag = 11;
constexpr int32_t kPickupCrest1 = 12;
constexpr int32_t kPickupGhost = 16, kPickupToken = 17, kPickupGoldBrick = 18;
constexpr int32_t kPickupPerilKind = kPickupPurple;
constexpr int32_t kPickupStudKinds[4] = {kPickupSilver, kPickupGold, kPickupBlue, kPickupPurple};

// The module's table: null until the permanent data installs it for this
// game (game type 1).
extern PickupKind* gPickupKinds;
// Installs (game type 1) or removes the table; the rows start as built.
void Pickups_InstallKinds(int32_t gameType);
// The kind at an index, null outside the table or without one.
PickupKind* Pickups_Kind(int32_t kind);
// The first kind of that letter, 0 when none matches.
int32_t Pickups_KindFromLetter(uint8_t letter);
// Every kind's collect radius and half height from its range factor.
void Pickups_ApplyRangeFactors();
// 1 for the four stud kinds.
bool Pickups_IsStudKind(int32_t kind);
// One of the four stud kinds, by the top two bits of Game_Random.
int32_t Pickups_RandomStudKind();
