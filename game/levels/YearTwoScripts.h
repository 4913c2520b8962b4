#pragma once

// Year-2 level scripts: the forest that throws broom and frog riders off
// outside its safe area, and the chase whose boost all players share.

#include <cstdint>

struct CharacterInstance;
struct WorldInfo;

constexpr float kChaseBoostTime = 2.0f;
constexpr float kChaseBoostLock = 10.0f;
constexpr uint32_t kChaseHornButton = 128;
constexpr uint32_t kChaseBoostButton = 64;

// The forest's safe area: its index in the level's AI areas, -1 without one.
extern int32_t gBroomSafeArea;
// Ends a rider's ride (the take-over release).
extern void (*gBroomForestRelease)(CharacterInstance* c, const float* position);
void BroomForest_BeginPlay(WorldInfo* world);
void BroomForest_PlayUpdate(WorldInfo* world);

struct ChaseState {
    uint8_t firstFrame = 0;
    uint8_t boostAvailable = 1;
    float boostTimer = 0.0f;
    uint8_t hornLatch = 0;
    // Horn presses per player slot.
    uint32_t horns[8] = {};
    // Per player slot: its eight chase values, cleared on the first frame,
    // and its ride word, whose bit 1 marks a driven ride (boost or run).
    float slotValues[8][8] = {};
    uint8_t rideWord[8] = {};
};
constexpr uint8_t kChaseRideDriven = 0x2;
extern ChaseState gChase;

// The chase-run and boost actions (game action ids; -1 none).
extern int16_t gChaseRunAction;
extern int16_t gChaseBoostAction;
// Their names in the action tables; the chase's start binds them (-1 when
// the tables lack them).
extern const char* const kChaseRunActionName;
extern const char* const kChaseBoostActionName;
constexpr float kChaseRunPair[2] = {3.0f, 2.0f};

void Chase_Start(WorldInfo* world);
void Chase_PlayUpdate(WorldInfo* world);

// The infirmary: its idle cutscene comes back whenever nothing else plays,
// and the bed cutscene keeps it away until its last second.
struct LevelCutscene;
extern const char* const kInfirmaryIdleCutscene;
extern const char* const kInfirmaryBedCutscene;
struct InfirmaryState {
    LevelCutscene* idle = nullptr;
    LevelCutscene* bed = nullptr;
};
extern InfirmaryState gInfirmary;
void Infirmary_BeginPlay(WorldInfo* world);
void Infirmary_PlayUpdate(WorldInfo* world);

// The second washroom: its frog never falls faster than the limit (the
// creature is looked up again while the level lacks it).
constexpr float kFrogFallLimit = -2.07f;
extern const char* const kWashroomFrog;
extern CharacterInstance* gWashroomFrog;
void Frog_BeginPlay(WorldInfo* world);
void Frog_PlayUpdate(WorldInfo* world);

// The family house: its mother message tells the AI who hit the garden
// obstacle (1.0 for the youngest daughter or a type of class 13).
extern const char* const kFamilyObstacle; // "obstacle"
extern const char* const kFamilyMother;   // the mother's message
constexpr uint8_t kFamilyHitterClass = 13;
// The youngest daughter's character id (bound by name; 0xFFFF unknown).
extern uint16_t gFamilyDaughter;
struct FamilyHouseState {
    class GizmoObstacle* obstacle = nullptr;
    struct KUBOMessage* mother = nullptr;
};
extern FamilyHouseState gFamilyHouse;
void FamilyHouse_Start(WorldInfo* world);
void FamilyHouse_PlayUpdate(WorldInfo* world);
void FamilyHouse_Exit(WorldInfo* world);

// The dark shop: its second pull chain mirrors the first, whose own chain is
// drawn through the display object.
extern const char* const kDarkShopChains[2]; // "pullchain", "pullchain1"
constexpr float kDarkShopChainOffset = 0.01f;
// The chain state bits the mirror copies: 0, 1 and 4 to 10.
constexpr uint32_t kDarkShopMirroredBits = 0x7F3;
struct DarkShopState {
    class GizmoPullChain* chains[2] = {};
};
extern DarkShopState gDarkShop;
void DarkShop_Start(WorldInfo* world);
void DarkShop_BeginPlay(WorldInfo* world);
void DarkShop_PlayUpdate(WorldInfo* world);

// The first washroom's ghost girl: her type keeps flag 0x4000 of its second
// flags word while she is in the level; holding something in phase 2 of the
// level's special action, her action keeps a timing value of 0.5.
extern const char* const kGhostGirl;
constexpr uint32_t kGhostGirlTypeFlag = 0x4000;
// The level's special action (a game action id; -1 none).
extern int32_t gGhostGirlAction;
extern CharacterInstance* gGhostGirl;
void GhostGirl_BeginPlay(WorldInfo* world);
void GhostGirl_PlayUpdate(WorldInfo* world);
void GhostGirl_Exit(WorldInfo* world);
