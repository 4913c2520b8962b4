#pragma once

// This game's filling of the shared code's hook slots and tuning values.
// Null slots mean the consumer's default behaviour.

#include <cstdint>

class cKuboApiConfig;
struct WorldInfo;
struct AreaRecord;
struct CharacterInstance;
struct ShopFrontRow;
struct WorldTextEntry;
class GizmoObstacle;

// The shared game modules' rule hooks; each game installs its own rules into them.
struct GameRuleSlots {
    void (*countFoundExtras)(int32_t* found, int32_t* total) = nullptr;
    int32_t (*extraAllowedInLevel)(uint32_t maskLow, uint32_t maskHigh) = nullptr;
    int32_t (*doomedRecovery)(CharacterInstance* character) = nullptr;
    int32_t (*isChristmas)(int32_t areaIndex) = nullptr;
    int32_t (*shopEntryBought)(int32_t entry) = nullptr;
    int32_t (*yearUnlocked)(int32_t year) = nullptr;
    int32_t (*currentYear)(WorldInfo* world, void* unused) = nullptr;
    AreaRecord* (*yearHubArea)(WorldInfo* world) = nullptr;
    int32_t (*yearVariant)(WorldInfo* world, int32_t level) = nullptr;
    int32_t (*firstYearVariant)(WorldInfo* world, int32_t level) = nullptr;
    int32_t (*doorTargetOpen)(const void* door, WorldInfo* world) = nullptr;
    float (*doorTimeScale)(WorldInfo* world, const void* door) = nullptr;
    void (*rideAnimation)(int32_t* out, void* unused, CharacterInstance* character) = nullptr;
    int32_t (*ambientSoundAllowed)(WorldInfo* world) = nullptr;
    int32_t (*checkEnteredCode)(const char* code, const char** message) = nullptr;
    int32_t (*pickupKindAllowed)(void* unused, int32_t kind) = nullptr;
    void (*drawCrestCounter)(WorldInfo* world, int32_t area, float slide, float scale) = nullptr;
    int32_t (*freeForPickup)(CharacterInstance* character) = nullptr;
    int32_t (*takeOverAllowed)(CharacterInstance* character) = nullptr;
    void (*enterSpecialSurface)(CharacterInstance* character, int32_t surface) = nullptr;
    void (*leaveSpecialSurface)(CharacterInstance* character) = nullptr;
    int32_t (*pullChainAllowed)(void* unused, CharacterInstance* character) = nullptr;
    void (*drawCharacterIcon)(void* pickup, int32_t event, const float* matrix, float alpha) = nullptr;
    int32_t (*plantSpecialMove)(CharacterInstance* character) = nullptr;
    int32_t (*obstacleIgnores)(GizmoObstacle* obstacle, CharacterInstance* character, int32_t unused) = nullptr;
    void (*obstacleHighlight)(GizmoObstacle* obstacle, int32_t unused) = nullptr;
    int32_t (*obstacleKindCode)(GizmoObstacle* obstacle) = nullptr;
    void (*zorezirArrived)(WorldTextEntry* item) = nullptr;
    void (*padSwitchSound)(void* unused, struct PadSwitchRecord* pad) = nullptr;
    int32_t (*spellKind)(const CharacterInstance* character) = nullptr;
    void (*unreadSlot)() = nullptr; // no other module reads it
};
extern GameRuleSlots gRuleSlots;

struct GameRuleTuning {
    uint8_t magicSwitch = 0;          // magic-target gizmos and character action routines
    int32_t crestIconObject = -1;     // scene object of the crest counter icon
    int32_t defaultBoltType = -1;     // when a requested bolt type is missing
    uint8_t playerSlotSwitch = 0;     // read outside free play
    int32_t hookRecordTail = 0;       // the word after the game hooks record's pointers
    int32_t abilityBits[17] = {};     // the ability-bit numbers other modules read
    uint8_t hubLevelRule = 0;
    int32_t attackLimits[2] = {};
    float attackFactor = 0.0f;
    const char* markText = nullptr;   // the menus' mark
    int32_t hudObject = -1;
    uint8_t hudTextColour[3] = {};
    float hudOffset = 0.0f;
    int32_t statusTextColour[3] = {};
    uint8_t characterChangeEffect = 0;
    uint8_t crestPickupKinds[4] = {};
    uint32_t builderMasks[3] = {};
    int32_t hitTime = 0;
    float takeOverFactor = 0.0f;
    float hubScreenOffsets[2] = {};
    float hubScreenLayout[9] = {};
};
extern GameRuleTuning gRuleTuning;

// Fills the shared code's hook records with this game's rule functions.
void Game_InstallRuleHooks(cKuboApiConfig* config);
// Back to nothing installed (tests).
void GameRuleHooks_Reset();

// This game's hub shop fronts.
extern ShopFrontRow gHubShopFronts[5];
