#pragma once

// The end-of-frame effects pass over all characters: their bolts of the frame,
// weapon trails, the hit effect and comic word where a blow landed, and the
// sparks and clank where a blade touches the level.

#include <cstdint>

struct CharacterInstance;
struct BeamLook;
struct ProjectileLaunch;

constexpr int32_t kEffectStrikeHit = 160;
constexpr int32_t kEffectStrikeMiss = 159;
constexpr int32_t kSfxBladeClank = 90;
constexpr int kComicWordCount = 14;
extern const char* const kComicWords[kComicWordCount];

// The type and character bits the pass asks about that no data gives yet,
// and their effects; each entry left empty answers "no".
struct CharEffectsServices {
    // The per-character effects hook the game may install (optional); empty:
    // the default (the frame's bolts and the riding link).
    void (*characterHook)(CharacterInstance* c) = nullptr;
    // Blade contact: the blade type flag.
    int32_t (*hasBlade)(const CharacterInstance* c) = nullptr;
    void (*contactSparks)(CharacterInstance* c, const float* at) = nullptr; // 50 per second

    // Weapon trails: the type's blade-trails flag.
    int32_t (*bladeTrails)(const CharacterInstance* c) = nullptr;
    // The beam to the action target: from the effect origin to its centre.
    int32_t (*beamEnds)(const CharacterInstance* c, float* from, float* to) = nullptr;
    // The dust trail: the type's dust bit, the ground points (1 the middle,
    // 2 the feet), and emitting.
    int32_t (*dusty)(const CharacterInstance* c) = nullptr;
    int32_t (*groundPoints)(const CharacterInstance* c, float points[2][3]) = nullptr;
    void (*emitDust)(CharacterInstance* c, const float* at, float rate) = nullptr;
    // After the pass: the lit vehicles' lights.
    void (*vehicleLights)() = nullptr;
};
extern CharEffectsServices gCharEffectsServices;

// How the beam between a character and its target looks.
struct BeamLook {
    int32_t kind = 0;
    float size = 0.02f;
    float parameters[2] = {0.1f, 0.01f};
    uint32_t colour = 0xFF808040u;
    float rate = 0.1f;
    float length = 0.0f;
};

// A homing projectile as the effects pass throws it.
struct ProjectileLaunch {
    float matrix[16];
    float position[3];
    float sizes[2] = {0.1f, 0.1f};
    int32_t life = 250;
    int32_t expiryDelay = 4000; // after the level clock
    uint32_t flags = 0;
    float speed = 0.0f;
    float range = 0.0f; // the homing search's, and squared
    float rangeSq = 0.0f;
    uint16_t cone = 0x2AAA;
};

// A trail colour: alpha << 24 | blue << 16 | green << 8 | red of a blade
// colour row; white with no row.
uint32_t Trail_Colour(uint8_t index, uint8_t alpha);

struct StreakTrail;
// The handle of a pool character's ribbon trail 1 to 4; null for others.
StreakTrail** Character_TrailHandle(const CharacterInstance* c, int32_t trail);
// Grows the owner's ribbon trail 1 to 4 by a segment from a to b; width is
// how long the segment lives, in seconds. Flags are unused.
void Trail_AddSegment(const float* a, const float* b, float width, uint32_t colour, int32_t trail, uint32_t flags,
                      CharacterInstance* owner);

// Seconds before the blade clank may play again; the world update counts it down.
extern float gBladeClankTimer;

// A ray along a blade from one end to the other against the level's geometry
// (every group of the blade's categories): 1 and the hit point on a hit.
int32_t Blade_CastLevelRay(const float* from, const float* to, float* hit);

void Characters_UpdateEffects();
