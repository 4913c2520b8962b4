#pragma once

// Fight groups: named waves of creatures the level's AI scripts create and steer
// through Key=Value commands. The manager holds 32 groups for the whole run.

#include <cstdint>
#include <string>

struct CharacterInstance;

inline constexpr int32_t kFightGroupCount = 32;
inline constexpr int32_t kFightGroupNameLength = 31;
inline constexpr int32_t kFightGroupWordLength = 127;
inline constexpr uint16_t kFightGroupNone = 0xFFFF;

enum : uint32_t {
    kFightGroupUsed = 1u << 0,
    kFightGroupActive = 1u << 1,
    kFightGroupWasActive = 1u << 2,
    kFightGroupHub = 1u << 3,
    kFightGroupSpawnPlayer = 1u << 4,
    kFightGroupInstantSpawn = 1u << 5,
    kFightGroupSpawnOffScreen = 1u << 6,
    kFightGroupOnSpawnSetOffScreen = 1u << 7,
    kFightGroupDrawIcon = 1u << 8,
    kFightGroupDrawTakeOverIcon = 1u << 9,
    kFightGroupFadeIconsDeactivate = 1u << 10,
    kFightGroupDefined = 1u << 11,
    kFightGroupOpponentTeam = 1u << 12,
    kFightGroupSpawnCloseToPlayer = 1u << 13,
    kFightGroupCoupleToCreature = 1u << 14,
    kFightGroupDelaySpawn = 1u << 15,
};

enum : uint8_t {
    kFightGroup2CheckLocatorRadius = 1u << 0,
    kFightGroup2CheckLocatorHeight = 1u << 1,
    kFightGroup2AllowManagerPause = 1u << 2,
    kFightGroup2CompleteIfPurchased = 1u << 3,
    kFightGroup2Complete = 1u << 4,
    kFightGroup2IconsRequested = 1u << 5,
};

// The stored command lists, in the order of their keys.
enum FightGroupEvent : int32_t {
    kFightGroupOnActivate,
    kFightGroupOnDeactivate,
    kFightGroupOnKillEvent,
    kFightGroupOnCounterEvent,
    kFightGroupEventCount
};

struct FightGroup {
    char name[kFightGroupNameLength + 1] = {};
    char creatureName[kFightGroupNameLength + 1] = {};
    char scriptName[kFightGroupNameLength + 1] = {};
    char takeOverScriptName[kFightGroupNameLength + 1] = {};
    char coupledTakeOverScriptName[kFightGroupNameLength + 1] = {};
    char enterLocatorSet[kFightGroupNameLength + 1] = {};
    char exitLocatorSet[kFightGroupNameLength + 1] = {};
    char activateMessage[kFightGroupNameLength + 1] = {};
    uint8_t maxActive = 0;
    uint8_t number = 0; // members carry number + 1
    uint8_t state = 0;  // 0 idle, 1 start of a wave, 2 spawning, 3 re-arming
    uint8_t pendingSpawns = 0;
    uint16_t enterIndex = 0;
    uint16_t exitIndex = 0;
    uint8_t eventCounter = 0;
    uint8_t playerIndex = 0;
    uint8_t aliveSnapshot = 0;
    uint8_t flags2 = 0;
    uint8_t lastGenActiveCap = 0; // stored only
    uint32_t flags = 0;
    uint16_t area = 0;
    uint16_t spawned = 0;
    uint16_t killed = 0;
    uint16_t killTarget = 0;
    uint16_t killEventCount = 0;
    uint16_t maxSpawn = 0;
    uint16_t aiArea = kFightGroupNone;
    uint16_t creature = kFightGroupNone;
    uint16_t takeOverObject = kFightGroupNone;
    uint16_t coupledObject = kFightGroupNone;
    uint16_t coupledTakeOverObject = kFightGroupNone;
    int16_t coupledLocatorIndex = -1;
    float spawnTimer = 0.0f;
    float minTime = 5.0f;
    float maxTime = 10.0f;
    float iconFade = 0.0f;
    float iconFadeDuration = 0.0f;
    void* enterSet = nullptr;
    void* exitSet = nullptr;
    float* activateMsg = nullptr;
    // Copies of the command text: hub groups outlive the script that made them.
    std::string events[kFightGroupEventCount];
    bool hasEvent[kFightGroupEventCount] = {};
    uint8_t runningEvents = 0; // bit per list: a running list is not started again
};

struct FightGroupManager {
    FightGroup groups[kFightGroupCount];
    FightGroup* opponentGroups[2] = {};
    uint16_t opponentKills[2] = {};
    CharacterInstance* teams[2][16] = {};
    CharacterInstance* cue[8] = {};
    uint32_t cueCount = 0;
    float pauseTimer = 0.0f;
    uint8_t nextNumber = 0;
    uint8_t paused = 0; // bit 0 stops the update; every command clears it
};

// What the groups ask of the running game: the loaded world and its area, its AI data, the
// character array, the frame time and the engine's random numbers.
bool FightGroupLevel_Loaded();
uint16_t FightGroupLevel_CurrentArea();
// The character id of a name (player: the player slots), 0xFFFF none.
uint16_t FightGroupLevel_ResolveCharacter(const char* name, bool player);
void* FightGroupLevel_FindLocatorSet(const char* name);
uint32_t FightGroupLevel_LocatorCount(void* set);
void* FightGroupLevel_LocatorAt(void* set, uint32_t index);
uint16_t FightGroupLevel_FindAIArea(const char* name);
// The AI message of that name, found or created.
float* FightGroupLevel_Message(const char* name);
// Calls back each live member of a group byte; returns their count.
int32_t FightGroupLevel_ForEachMember(uint8_t groupByte, void (*fn)(CharacterInstance*, void*), void* context);
void FightGroupLevel_SetMemberGroup(CharacterInstance* c, uint8_t groupByte);
void FightGroupLevel_ReassignScript(CharacterInstance* c, const char* scriptName);
// Kill mode 1 killed, 2 killed in pieces.
void FightGroupLevel_KillMember(CharacterInstance* c, int32_t killMode);
bool FightGroupLevel_IsAlive(CharacterInstance* c);
// Whether a live player stands in the AI area.
bool FightGroupLevel_PlayerInArea(uint16_t aiArea);
// Whether the locator may take the group's next creature (the radius, height
// and view checks over the character array).
bool FightGroupLevel_LocatorIsFree(FightGroup* g, void* locator);
// Creates (or, for a "SpawnPlayer" group, revives) the group's creature at the
// locator with its script and group byte; null when creation fails.
CharacterInstance* FightGroupLevel_SpawnAt(FightGroup* g, void* locator);
// Whether a character type may be played (bought or free).
bool FightGroupLevel_CharacterAvailable(uint16_t id);
// A locator's position, and the player characters under player control
// (at most max, in slot order) for the groups that spawn close to them.
void FightGroupLevel_LocatorPosition(void* locator, float* out);
int32_t FightGroupLevel_ControlledPlayers(CharacterInstance** out, int32_t max);
// Hands the gathered kill icons to the HUD's icon row.
void FightGroupLevel_ShowIcons(const struct FightGroupIcon* icons, int32_t count);
extern FightGroupManager* gFightGroupManager;

// Allocates the manager once and serves the script rows from it.
FightGroupManager* FightGroupManager_Create();
void FightGroupManager_Reset(FightGroupManager* m);
void FightGroupManager_ResetKeepHub(FightGroupManager* m);

// Mode bit 0 lets "GroupName" create or re-select; bit 1 takes the event keys.
FightGroup* FightGroup_Command(FightGroupManager* m, FightGroup* current, const char* text, int32_t mode);
void FightGroup_FinishDefinition(FightGroup* g);
// Runs a stored list word by word, as "ChangeFightGroupParam" would.
void FightGroup_RunEvent(FightGroupManager* m, FightGroup* g, FightGroupEvent event);

FightGroup* FightGroup_FindByName(FightGroupManager* m, const char* name);
FightGroup* FightGroup_FindByNumber(FightGroupManager* m, int32_t groupByte);
void FightGroup_SetActive(FightGroup* g, bool on);
void FightGroupManager_SetStartNumber(FightGroupManager* m, int32_t n);
void FightGroup_Merge(FightGroup* target, FightGroup* source);
void FightGroupManager_Destroy(FightGroupManager* m, const char* name, int32_t killMode);
void FightGroupManager_DestroyAll(FightGroupManager* m, int32_t killMode);
void FightGroupManager_SetOpponentTeams(FightGroupManager* m, FightGroup* a, FightGroup* b);
void FightGroupManager_AddOpponent(FightGroupManager* m, FightGroup* g, CharacterInstance* c);
void FightGroupManager_RemoveOpponent(FightGroupManager* m, CharacterInstance* c);
void FightGroupManager_CueAdd(FightGroupManager* m, CharacterInstance* c);
void FightGroupManager_CueRemove(FightGroupManager* m, CharacterInstance* c);
void* FightGroup_NextExitLocator(FightGroup* g);
// One kill icon of the HUD row.
struct FightGroupIcon {
    uint16_t character = kFightGroupNone;
    bool done = false;
    float alpha = 1.0f;
};
inline constexpr int32_t kFightGroupIconRow = 24;

void FightGroupManager_Update(FightGroupManager* m);
void FightGroup_Update(FightGroupManager* m, FightGroup* g, float dt);
void FightGroup_UpdateActivation(FightGroupManager* m, FightGroup* g);
void FightGroup_SpawnStep(FightGroupManager* m, FightGroup* g, float dt);
// Returns 0 when no locator could be used.
int32_t FightGroup_SpawnOne(FightGroupManager* m, FightGroup* g);
// Gathers the icons of the area's spawning groups into one row; returns its length.
int32_t FightGroupManager_DrawIcons(FightGroupManager* m, FightGroupIcon* row = nullptr);

// Live members of a group byte.
int32_t FightGroup_LiveMembers(uint8_t groupByte);

// The script conditions' names for the game's fight-group manager: the active group owning a spawn
// set, the one of that name, and the front-of-queue character (null none).
FightGroup* SpawnGroups_FindBySet(int32_t set);
FightGroup* SpawnGroups_FindByName(const char* name);
CharacterInstance* SpawnGroups_FrontOfQueue();
