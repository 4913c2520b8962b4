#pragma once

// The game's two special obstacles: the plant pot, into which a carried plant
// creature is put (only there may it do its special move), and the wardrobe,
// out of which a shape-changing creature steps in the form linked to the
// nearest player, and which the matching bolt banishes.

#include "game/actions/ActionIds.h"
#include "game/characters/AnimationIds.h"

#include <cstdint>

struct CharacterInstance;
struct WorldInfo;
class GizmoObstacle;
class GizmoObstacleManager;

// Special-kind word (the obstacle's game flags).
constexpr uint32_t kSpecialWardrobe = 0x1;
constexpr uint32_t kSpecialPlantPot = 0x2;
constexpr uint32_t kSpecialWandLight = 0x4;
constexpr uint32_t kSpecialGoblinOnly = 0x80;
constexpr uint32_t kSpecialHighlight = 0x200;
constexpr uint32_t kSpecialBuilderMask = 0x1C00;
constexpr uint32_t kSpecialNoPull = 0x2000;
// Pot and wardrobe state words.
constexpr uint32_t kPotHasPlant = 0x4;
constexpr uint32_t kPotOccupied = 0x80;
constexpr uint32_t kWardrobeDestroyed = 1u << 26;
constexpr uint32_t kWardrobeReset = 1u << 27;
constexpr uint32_t kWardrobeDone = 1u << 31;

constexpr uint32_t kCreatureHitLock = 0x800000;

// The roles bound by name at start-up (-1 absent).
struct PotRuleServices {
    int16_t plantCreature = -1;
    int16_t goblin = -1;
    int16_t spiderForm = -1;
    int16_t wraithForms[2] = {-1, -1};
    int16_t defaultForm = -1;
    int16_t potAction = -1;     // the fixed pot action
    int16_t fearAction = -1;    // the fixed fear action
    int16_t castingAction = -1; // the fixed casting action
    int16_t wardrobeBolt = -1;
    int16_t wraithBolt = -1;
    int32_t lessonLevel = -1;   // the year-3 spell lesson level (level-table slot)
    int32_t currentLevel = -1;
    uint8_t storyPlay = 0;
};
extern PotRuleServices gPotRules;

int32_t Obstacle_IgnoresCharacter(GizmoObstacle* obstacle, CharacterInstance* character, int32_t unused);
int32_t Obstacle_GetKindCode(GizmoObstacle* obstacle);
void Obstacle_Highlight(GizmoObstacle* obstacle, int32_t unused);
void Obstacle_ShowPotMarker(GizmoObstacleManager* manager, GizmoObstacle* obstacle);
void Obstacle_UpdateSpecial(GizmoObstacle* obstacle, int32_t pass);
void Obstacle_AttractCaster(GizmoObstacle* obstacle, int32_t pass);
// Bolts fired by a player (or without a source): only the generic, blasting and crossbow bolts.
struct SpellBoltRecord;
int32_t Obstacle_BoltAllowed(GizmoObstacleManager* manager, GizmoObstacle* obstacle, const SpellBoltRecord* bolt);
int32_t SpecialMove_PlantAllowed(CharacterInstance* character);
GizmoObstacle* Obstacle_FindNearestFilled(WorldInfo* world, const float position[3], const CharacterInstance* character,
                                          uint32_t kindMask);
int32_t Action_InPot(CharacterInstance* character);
int32_t Action_RunToPlayer(CharacterInstance* character);

void Pot_Update(GizmoObstacle* obstacle);
void Wardrobe_Update(GizmoObstacle* obstacle);
void Wardrobe_SendBack(GizmoObstacle* obstacle);
void Wardrobe_Burst(CharacterInstance* character);
bool Wardrobe_IsMain(const GizmoObstacle* obstacle);

// The pot marker of the last draw pass (for the HUD and tests): shown, colour, scale, alpha.
struct PotMarkerState {
    int32_t shown = 0;
    float position[3] = {};
    uint8_t colour[3] = {};
    float scale = 0.0f;
    float alpha = 0.0f;
};
extern PotMarkerState gPotMarker;

// The recorded player-slot positions Action_RunToPlayer runs towards.
extern float gPlayerSlotPositions[8][3];
