#pragma once

// Stomping creatures flat and their recovery, the wheelie, the shore paths
// of a floating character, turning round, footprints and the ride checks.

#include <cstdint>

struct CharacterInstance;
struct RySceneSpline;
struct WorldInfo;

int32_t Character_IsTurning(const CharacterInstance* character);
int32_t Character_RidesWithPartner(const CharacterInstance* character);
int32_t Character_RideCheck(const CharacterInstance* character);
void RideCheck_SetHook(int32_t (*hook)(const CharacterInstance*));
int32_t RideCheck_Default(const CharacterInstance* character);
int32_t RideCheck_Game(const CharacterInstance* character);
void Character_GetShorePaths(WorldInfo* world, CharacterInstance* character, RySceneSpline** second,
                             RySceneSpline** first);
// The same two paths as the side-view path polygons of the facing and the path turn.
inline void Character_GetPaths(WorldInfo* world, CharacterInstance* character, RySceneSpline** first,
                               RySceneSpline** second)
{
    Character_GetShorePaths(world, character, second, first);
}
int32_t Character_TryFlatten(CharacterInstance* attacker, CharacterInstance* victim);
void Character_UpdateFlatten(CharacterInstance* character);
void Character_UpdateWheelie(CharacterInstance* character);
// The type's footprint (a, b, c, d) as local and world corners; null when it has none.
const float* CharType_GetFootprint(const CharacterInstance* character, float (*local)[3], float (*world)[3]);
void Character_TurnBack(CharacterInstance* character);
// Every zip-sliding character's line, from its hand (or above its centre) to the action's target.
void ZipLines_Draw();

// Module values and neighbours; empty entries give the neutral answer.
struct FlattenServices {
    float wheelieDefault = 0.75f;
    float wheeliePhase = 1.2f;
    float wheelieSlippy = 1.5f;
    float wheelieSlippyTwoPlayers = 1.25f;
    float hopSpeed = 3.0f;
    float hopSpeedTwoPlayers = 8.0f;
    uint32_t wheelieButton = 0;
    int16_t flatten = -1;
    int16_t zipDown = -1;
    int16_t splat = -1;      // animation ids
    int16_t wheelieAnim = -1;
    int16_t runAnim = -1;
    int16_t getUpAnim = -1;
    int16_t wheelieHint = -1;
    int32_t shoreSlots[5] = {16, 17, 18, 19, 20};
    bool (*secondPlayerActive)() = nullptr;
    bool (*slippy)(int32_t surface) = nullptr;      // the surface record's flag bit 1
    bool (*specialType)(const CharacterInstance*) = nullptr;
    bool (*specialSwimmer)(const CharacterInstance*) = nullptr;
    bool (*animFlag17)(const CharacterInstance*, int32_t animation) = nullptr;
    RySceneSpline* (*path)(WorldInfo*, int32_t slot) = nullptr;
    const float* (*footprint)(const CharacterInstance*) = nullptr; // a, b, c, d or null
    bool (*flattenBlocked)(const CharacterInstance*) = nullptr;     // a flagged character stands on it
    void (*hit)(CharacterInstance* attacker, CharacterInstance* victim, int32_t kind) = nullptr;
    void (*react)(CharacterInstance*) = nullptr;
    void (*rumbleSeconds)(CharacterInstance*, float seconds) = nullptr;
    void (*markHint)(int16_t hint) = nullptr;
    float* (*stompTimer)(CharacterInstance*) = nullptr;
    // The zip line's rope: Rope_Draw with the rope texture.
    void (*drawZipRope)(const float* from, const float* to, float time) = nullptr;
};
extern FlattenServices gFlattenServices;
FlattenServices FlattenServices_Defaults();
