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
// Whether another live character of a flattening type stands on (overlaps) the flattened one, holding it flat.
int32_t Character_StoodOnByFlattener(const CharacterInstance* character);
void Character_UpdateWheelie(CharacterInstance* character);
// The type's footprint (a, b, c, d) as local and world corners; null when it has none.
const float* CharType_GetFootprint(const CharacterInstance* character, float (*local)[3], float (*world)[3]);
void Character_TurnBack(CharacterInstance* character);
// Every zip-sliding character's line, from its hand (or above its centre) to the action's target.
void ZipLines_Draw();

// Module values: tunings and the action and animation ids.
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
};
extern FlattenServices gFlattenServices;
