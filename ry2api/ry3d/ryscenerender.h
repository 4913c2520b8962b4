#pragma once

// A loaded scene's registrations with the render core: the drawable display
// table, the texture-animation player and the list of animated-texture sets.

#include <cstdint>

struct RyGScene;
struct RyMemArena;
struct RySceneDisplay;
struct RySceneTexAnim;
struct RyTexAnimSet;

struct RySceneCommandRef;
struct RySceneDisplaySecondary;

// The render core's table of drawable scene displays. Registration appends
// the record (bit 4 of its flags set), inserts its command references into
// the sorted list of display entries (by value, offset by the sort bias times
// 0x20000 when the bias is set) and links its secondary record into the chain
// when that has entries; unregistration undoes each step, and leaves a record
// that is not in the table alone. Both take the display-table section.
constexpr uint32_t RY_SCENE_DISPLAY_TABLE_SIZE = 512;
void RySceneDisplayRegister(RySceneDisplay* display);
void RySceneDisplayUnregister(RySceneDisplay* display);
extern RySceneDisplay* rySceneDisplayTable[RY_SCENE_DISPLAY_TABLE_SIZE];
extern uint32_t rySceneDisplayCount;
extern int32_t ryDisplaySortBias;
extern RySceneCommandRef* ryDisplaySortedList; // ascending values
extern uint32_t ryDisplaySortedCount;
extern RySceneDisplaySecondary* ryDisplaySecondaryChain;
extern int ryDisplayTableLockId;

// The engine's list of loaded scenes is the drawable display table: the
// first scene there whose source path contains the text (case ignored), or
// null. Takes the display-table section.
RyGScene* RySceneFindLoaded(const char* text);

// Sets the visible byte of every drawable table entry of the scene (the
// render state may be null); nothing for a null scene or an empty table.
// Scene drawing skips a scene whose entry is hidden.
struct RyRenderState;
void RySetSceneVisible(RyRenderState* renderState, const RyGScene* scene, uint8_t visible);
// False while the scene's display is registered with its visible byte 0.
bool RySceneShown(const RyGScene* scene);

// The texture-animation player: a fixed pool of nodes {value, next, prev}
// with a free list and an active list, under the player's section. Add puts
// a node holding the scene's entry array at the head of the active list and
// is false when the pool is empty; Remove gives the node back.
constexpr uint32_t RY_TEX_ANIM_PLAYER_NODES = 512;
struct RyTexAnimPlayerNode {
    RySceneTexAnim* value;
    RyTexAnimPlayerNode* next;
    RyTexAnimPlayerNode* prev;
};
bool RyTexAnimPlayerAdd(RySceneTexAnim* entries);
void RyTexAnimPlayerRemove(RySceneTexAnim* entries);
// Head of the active list, newest first (the player's walk starts here).
RyTexAnimPlayerNode* RyTexAnimPlayerActive();
extern int ryTexAnimPlayerLockId;

// The global list of animated-texture sets (version 4 and above), newest first.
extern RyTexAnimSet* ryAnimTexSetList;
void RyAnimTexSetListPush(RyTexAnimSet* set);
void RyAnimTexSetListRemove(RyTexAnimSet* set);

// Steps 14 to 16 of a load: the scene's set joins the list (with the display
// record's material table), its texture animations the player and its
// display record the drawable table.
void RySceneRegister(RyGScene* scene);
// Undoes them (a scene that is not registered is left alone).
void RySceneUnregister(RyGScene* scene);
// Undoes them for every registered scene of an arena slot (the slot is being
// given back while the scene's memory is still readable).
void RySceneUnregisterSlot(const RyMemArena* slot);
