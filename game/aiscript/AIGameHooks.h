#pragma once

// The game's side of the AI system: the registration that hands the AI
// system the game's command tables and hooks, and the hooks themselves (small
// look-ups of characters, types, items and gizmos by name, awareness and
// speed values, moves, script arguments).

#include "gameapi/ai/AIRegistration.h"

#include <cstdint>

struct AISystem;
struct CharacterInstance;
struct GizmoHead;

// The level character list: {type id, more}, ended by a type id of 0xFFFF.
struct AIGameLevelCharEntry {
    int16_t typeId;
    uint16_t more;
};
constexpr int32_t kAIGameLevelChars = 64;
extern const AIGameLevelCharEntry* gLevelCharacterList; // null: none
// The extra character list: entries with their names.
struct AIGameExtraCharEntry {
    const char* name;
};
struct AIGameExtraCharList {
    const AIGameExtraCharEntry* entries;
    int32_t count;
};
extern AIGameExtraCharList gExtraCharacterList;
// The three excluded type names, ended by null.
extern const char* gExcludedTypeNames[4];

// A gizmo output a script condition reads: the gizmo and the output index 0-10
// (the output hook reads the gizmo's output then).
struct AIGameGizmoOutput {
    GizmoHead* gizmo;
    int32_t output;
};

// The name of the level's creature spawner in the slot; null or "": none.
const char* AIGame_SpawnerName(AISystem* system, uint8_t slot);
// Points the pass, spawner, placement, motion and level-script tables at the
// AI system's update, script runner and orders.
void AIGame_InstallAIServices();

// The item-name and item-index hooks, kept in the game's own words.
extern const char* (*gAIGameItemNameHook)(int32_t typeId, int32_t k);
extern int32_t (*gAIGameItemIndexHook)(int32_t typeId, const char* name);

// Registration: tables, hooks 1-33 through the AI system's setters, hooks 34
// and 35, the event margin 0.2, mode 1 and the navigation registration by the
// game object's AI interface: 1 when there was one to register.
int32_t AIGame_Register();

// ---- the hooks, in installation order -------------------------------------
float AIGame_GetCharacterHeight(const CharacterInstance* c);
int32_t AIGame_IsCharacterBusy(const CharacterInstance* c);
int32_t AIGame_TestStateBit20(const CharacterInstance* c);
int32_t AIGame_IsDeactivated(const CharacterInstance* c);
int32_t AIGame_GetHeadPoint(const CharacterInstance* c, float* out);
uint32_t AIGame_GetGizmoOutputValue(const AIGameGizmoOutput* ref);
CharacterInstance* AIGame_GetRiddenController(const CharacterInstance* c);
void AIGame_StopAction(CharacterInstance* c);
int32_t AIGame_IsUnmovable(const CharacterInstance* c);
int32_t AIGame_IsBit29Clear(const CharacterInstance* c);
// The returned reference is the hook's own (one per call site is enough: the
// AI system copies it into the condition's setup).
AIGameGizmoOutput* AIGame_ParseGizmoArgs(const char* kind, char** words, int32_t count);
int32_t AIGame_GetBuilderTerrain(float x, float z, int32_t* out);
int32_t AIGame_FindLevelSlotByName(const char* name);
int32_t AIGame_FindCharacterSlotByName(const char* name);
const char* AIGame_GetSlotTypeName(int32_t slot);
const char* AIGame_GetSlotName(int32_t slot);
int32_t AIGame_GetSlotTypeId(int32_t slot);
int32_t AIGame_FindTypeIdByName(const char* name);
const char* AIGame_GetTypeName(int32_t typeId);
void* AIGame_GetCharDefOfType(int32_t typeId);
float AIGame_GetMoveSpeed(const CharacterInstance* c);
float AIGame_GetTypeViewRange(int32_t typeId);
float AIGame_GetTypeHearDistance(int32_t typeId);
float AIGame_GetTypeAwarenessTop(int32_t typeId);
float AIGame_GetTypeAwarenessBottom(int32_t typeId);
int32_t AIGame_ParseMoveMode(const char* text, uint8_t* out);
int32_t AIGame_ReturnToStart(CharacterInstance* c);
int32_t AIGame_MoveCharacterTo(CharacterInstance* c, const float* position);
int32_t AIGame_ProjectToPlayerView(const float* point, int32_t player);
int32_t AIGame_TeleportCharacter(CharacterInstance* c, const float* position);
CharacterInstance* AIGame_GetLiveCharacter(uint8_t index);
CharacterInstance* AIGame_FindCharacterByName(AISystem* system, const char* name);
void* AIGame_BindSpawnerData(AISystem* system, CharacterInstance* record);
const char* AIGame_GetDefaultItemName(int32_t typeId, int32_t k);
int32_t AIGame_FindDefaultItemIndex(int32_t typeId, const char* name);

// Other names of the same hooks (the AI library's own AIHook_FindCharacter
// record look-up is installed with this hook's answer).
inline CharacterInstance* Character_FindByName(AISystem* s, const char* n) { return AIGame_FindCharacterByName(s, n); }
inline int32_t AIGame_FindCharTypeIndex(const char* n) { return AIGame_FindCharacterSlotByName(n); }
inline int32_t CharHook_NameToListPos(const char* n) { return AIGame_FindCharacterSlotByName(n); }
inline int32_t AIGame_AITypeFromName(const char* n) { return AIGame_FindCharacterSlotByName(n); }
inline int32_t AIGame_GetCharTypeId(int32_t s) { return AIGame_GetSlotTypeId(s); }
inline int32_t CharHook_ListPosToId(int32_t s) { return AIGame_GetSlotTypeId(s); }
inline int32_t AIGame_CharacterFromAIType(int32_t s) { return AIGame_GetSlotTypeId(s); }
inline int32_t AIGame_ParseSpeedWord(const char* t, uint8_t* o) { return AIGame_ParseMoveMode(t, o); }
inline int32_t AIGame_GaitFromWord(const char* t, uint8_t* o) { return AIGame_ParseMoveMode(t, o); }
inline float AIGame_GetHeight(const CharacterInstance* c) { return AIGame_GetCharacterHeight(c); }
inline int32_t AIGame_CharacterFromName(const char* n) { return AIGame_FindTypeIdByName(n); }
inline const char* AIGame_CharacterName(int32_t id) { return AIGame_GetTypeName(id); }
inline float AIGame_DefaultViewDistance(int32_t id) { return AIGame_GetTypeViewRange(id); }
inline float AIGame_DefaultHearDistance(int32_t id) { return AIGame_GetTypeHearDistance(id); }
inline float AIGame_DefaultMaxViewHeight(int32_t id) { return AIGame_GetTypeAwarenessTop(id); }
inline float AIGame_DefaultMinViewHeight(int32_t id) { return AIGame_GetTypeAwarenessBottom(id); }
