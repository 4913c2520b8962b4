#pragma once

// The hub level hooks: what a level with the hub flag does when it loads,
// starts, resets and runs each frame — the spell-it watchers, the trigger
// zones that open the episode, shop and notice menus, the focus on episode
// and area doors the hub HUD shows, and the pulse and counter layout.

#include "ry2api/ry3d/ryscene.h"

#include <cstdint>

struct WorldInfo;
struct LevelRecord;

constexpr int32_t kHubLevels = 4;
constexpr int32_t kMenuEpisode = 20;
constexpr int32_t kMenuShop = 17;
constexpr float kHubTriggerStartDelay = 3.0f;
constexpr uint32_t kZoneEpisodeDoor = 0x08000000;
constexpr uint32_t kZoneNotice = 0x00000800;
constexpr uint32_t kZoneShopMask = 0xFD400000;
constexpr uint32_t kZoneShopOnly = 0x01000000;

// The four hub levels as the level-script table resolves them (null: none),
// and the start hub level, whose notice zones count.
extern LevelRecord* gHubLevels[kHubLevels];
extern LevelRecord* gStartHubLevel;
// Takes the hub levels and the start hub level from the game object (none
// without one); run once the level table has bound the game's level rows.
void Hub_ResolveLevels();
// 1..4 for a hub level, 0 otherwise.
int32_t Hub_LevelNumber(const LevelRecord* level);
// The hub levels' label scripts: at play start each level finds the gizmos its labels float over
// (which 0; 1 is level 1's second start step), and each frame (2; 3 the second step) the labels follow
// the players.
void Hub_RunLabelScript(WorldInfo* world, int32_t hubLevel, int32_t which);
// The gizmo names of a hub level's spell-it watchers (number 1..4), and their count.
int32_t Hub_WatcherNames(int32_t hubLevel, const char* const** names);

// The hub level's lock locators (entries 0-13) and effect locators (15-24;
// entry 14 stays empty), found in the level scene when its world is reset.
constexpr int32_t kHubLocators = 25;
constexpr int32_t kHubFirstEffectLocator = 15;
extern RyHSpecial gHubLocators[kHubLocators];
// Finds every locator by name (a missing one stays empty) and hides the
// effect locators that exist.
void Hub_FindLocators(WorldInfo* world);

void Hub_OnLevelLoad(WorldInfo* world);
void Hub_OnLevelStarted(WorldInfo* world);
void Hub_OnLevelReset(WorldInfo* world);
void Hub_Update(WorldInfo* world);
void Hub_OnPreUpdate(WorldInfo* world);
void Hub_DrawHud(WorldInfo* world);
void Hub_OnFrame(WorldInfo* world);
void Hub_OnLevelUnload(WorldInfo* world);
int32_t Hub_HasConveyor();
// Goes to the hub level through its door of the level table when that door
// can be used: the level names a door and the level-door menu is registered.
// Stores the hub-door state, sets the target level, plays the door sound and
// pushes the level-door menu; 0, nothing changed, when it cannot.
int32_t Hub_EnterThroughLevelDoor(LevelRecord* hubLevel);
// The episode menu for the episode door of that episode, when the episode
// counts a story area: the players snapshot, the door remembered, menu 20
// pushed and the hint let run out. False when it does not open.
bool EpisodeMenu_OpenForDoor(int32_t episode);
// Puts the hub operations into the hook slots of a level with the hub flag.
void Hub_InstallLevelHooks(LevelRecord* level);
