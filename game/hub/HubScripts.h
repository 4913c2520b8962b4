#pragma once

// The year hubs' scripts (the year-unlocked message and the ghost guides),
// the builder-level messages of the hub levels and the progress labels that
// float over the hub's locks and super-kit plinths.

#include <cstdint>

class GizmoBase;
struct CharacterInstance;
struct KUBOMessage;
struct WorldInfo;
struct WorldTextEntry;

constexpr int32_t kHubLabelSlots = 10;
constexpr int32_t kHubBuilderLevels = 10;
// Distances within which a label shows: locks, super kits.
constexpr float kLockLabelReach = 1.5f;
constexpr float kSuperKitLabelReach = 2.0f;

// The ghost guide's data names: its character type, its instance name and its two locators.
extern const char* const kHubGhostType;
extern const char* const kHubGhostName;
extern const char* const kHubGhostLocators[2];
constexpr uint32_t kCharGhost = 1u << 28;

struct HubScriptState {
    KUBOMessage* yearUnlocked = nullptr;
    CharacterInstance* ghosts[2] = {};
    GizmoBase* labels[kHubLabelSlots] = {};
    int32_t labelCount = 0;
};
extern HubScriptState gHubScripts;

// The super kits already announced, a bit per kit. The saved progress has no
// place for it, so it lasts the session.
extern uint32_t gSuperKitsAnnounced;

// The year hubs' Start and BeginPlay.
void HubYear_Start(WorldInfo* world);
void HubYear_BeginPlay(WorldInfo* world);
// "MsgGB1" to "MsgGB10" follow the completion of "BuilderMagic01" to "BuilderMagic10".
void HubBuilder_SetMessages(WorldInfo* world);

void HubLabels_FindLocks(WorldInfo* world);
void HubLabels_FindSuperKits(WorldInfo* world);
void HubLabels_FindSingle(WorldInfo* world, const char* name);
void HubLabels_UpdateLocks();
// The inn's labels; a kit found completed is marked announced, once.
void HubLabels_UpdateSuperKits();
uint32_t HubLabels_AnnouncedSuperKits();
// "SUPERKIT1".."SUPERKIT4" of the "game" texts, looked up once (the key
// when missing); forgetting them makes the next call look again.
const char* SuperKit_NameText(int32_t kit);
void SuperKit_ForgetNames();

// The label's alpha at a squared distance from the nearer player (0..128),
// or -1 when it is not shown.
int32_t HubLabel_Alpha(float distanceSquared, float reach);
// The lock label's need in a hub level (1 inn ... 4 bank) for a lock slot;
// below 1 no label.
int32_t LockLabel_Need(int32_t hubLevel, int32_t lock);
// The "have/need" text of a lock label; false when none is drawn.
bool LockLabel_Text(int32_t have, int32_t need, char* out, int32_t size);
void LockLabel_Draw(void* view, WorldTextEntry* entry, const float* position, float scale);
// An announced kit shows its name with spinning rings; any other the
// progress of its year.
void SuperKitLabel_Draw(void* view, WorldTextEntry* entry, const float* position, float scale);

// The shop counter of a year hub or the owl tower: a live player at a hub
// point with the mask's flags opens the shop menu on the category, once per
// visit to the counter (the hub's shop latch and re-arm time).
constexpr uint32_t kHubShopPointMask = 0x08000000;
constexpr int32_t kHubShopCategory = 7;
constexpr uint32_t kOwlTowerPointMask = 0x40000000;
constexpr int32_t kOwlTowerCategory = 2;
void HubShop_PlayUpdate(WorldInfo* world, uint32_t pointMask, int32_t category);
// The descriptor rows' slots: the year hubs' and the owl tower's counter,
// the shop's categories each frame and its HUD.
void YearHub_PlayUpdate(WorldInfo* world);
void OwlTower_PlayUpdate(WorldInfo* world);
void HubShop_EarlyUpdate(WorldInfo* world);
void HubShop_DrawHud(WorldInfo* world);
