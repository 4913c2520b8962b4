#pragma once

// The flow-box commands' shared look-ups and the game state they switch.

#include "game/gizmos/GizmoFlow.h"

#include <cstdint>

class GizmoBase;
class GizmoObstacle;

// The game's effect switches, one byte per id; the level's progress record
// keeps the mask of those switched off.
constexpr int32_t kAIGameEffectSwitches = 128;
extern uint8_t gAIGameEffectSwitch[kAIGameEffectSwitches];

// Obstacle run-time bits the flow commands set: hold at the open or shut end,
// and loop the animation.
constexpr uint32_t kAIGameObstacleStayOpen = 1u << 26;
constexpr uint32_t kAIGameObstacleStayShut = 1u << 27;
constexpr uint32_t kAIGameObstacleLooping = 1u << 30;

// Shared by the flow commands and the script rows of the same names.
// Plays the obstacle (a snap jumps to the end it would play to) and gives it
// the stay bits of stay (the other stay bit cleared); nothing without one.
void AIGame_PlayObstacle(GizmoObstacle* obstacle, bool backward, bool snap, uint32_t stay);
// The obstacle's loop flag; nothing without one.
void AIGame_SetObstacleLooping(GizmoObstacle* obstacle, bool loop);
// "ix=" or "name=" picks a sock of the level (0-31; no other index changes
// anything); any word holding "FALSE" disables it, else it is enabled.
void AIGame_EnableSockByWords(char** words, int32_t count);

// The value of the first word holding the key (anywhere, case-insensitive)
// with one more character, the separator, skipped; null when absent.
const char* AIGame_FlowKeyValue(char** words, int32_t count, const char* key);
// A word's value copied whole (words are at most 63 characters); false, and
// nothing copied, for no value or a longer one.
bool AIGame_FlowCopyName(const char* value, char (&out)[64]);
// Whether a word equals the literal (case-insensitive).
bool AIGame_FlowHasWord(char** words, int32_t count, const char* literal);

// A gizmo of the type (-1 any) by name: first among the parts of the graph's
// own complex gizmo, then among the level's managed gizmos.
GizmoBase* AIGame_FlowNamedGizmo(GIZFLOW* flow, int32_t type, const char* name);
// The gizmo the words name ("name=", "type="); *on is false when any word
// holds "FALSE". Null without "name=".
GizmoBase* AIGame_FlowGizmoByWords(GIZFLOW* flow, char** words, int32_t count, bool* on);
// The level's scene special the words name ("name="); *on as above. Null
// without "name=" or when the level has no special of that name.
class KuboSpecial;
KuboSpecial* AIGame_FlowSpecialByWords(GIZFLOW* flow, char** words, int32_t count, bool* on);

// Game switches the flow commands set: the take-over release lock (1 forbids
// releasing), and the level's conveyor-belt switch (1 runs them).
extern int32_t gAIGameTakeOverReleaseLock;
extern int32_t gAIGameBeltSwitch;

// The loaded level's sound preload list: a sample once, counted to 255.
constexpr int32_t kAIGameSfxPreloadMax = 64;
struct AIGameSfxPreload {
    float position[3];
    uint16_t sample;
    uint8_t count;
};
struct AIGameSfxPreloadList {
    AIGameSfxPreload entries[kAIGameSfxPreloadMax] = {};
    int32_t count = 0;
};
extern AIGameSfxPreloadList gAIGameLevelSfxPreload;
extern float gAIGameDefaultSfxPosition[3];
// False when the list is full or the sample is none.
bool AIGame_SfxPreloadAdd(AIGameSfxPreloadList* list, int32_t sample, const float* position);
// Plays a sample once with the game's default sound settings; the sound code installs it.
extern void (*gAIGameFlowPlaySample)(int32_t sample);

// Pointing a techno at another target ("target=", a kind word, a move word),
// shared by the flow command and the script row: whether the words name a
// techno and a target (or "NO_TARGET"), and the change itself.
class GizmoTechno;
bool AIGame_TechnoRetargetWords(char** words, int32_t count);
void AIGame_RetargetTechno(GizmoTechno* techno, char** words, int32_t count);
// Gives the character an item of the type, or takes out or removes the one it
// carries; the flow command and the script row share it.
struct CharacterInstance;
struct ItemType;
struct WorldInfo;
void AIGame_GiveItemOfType(WorldInfo* level, CharacterInstance* c, ItemType* type, bool remove, bool asCurrent,
                           bool asDefault, bool held);
