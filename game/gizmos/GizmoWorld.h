#pragma once

// What the gizmo framework needs of the world it serves and of its
// neighbours: the level layer (the world's container, gizmo system, instance
// byte and flow graph), the characters (the character list, the look-up and
// the used-gizmo field), the level builder, the scene specials and the flow
// targets, called directly below.

#include <cstdint>

struct WorldInfo;
struct GizmoHead;
struct GizmoSys;
class GizmoBase;
class GIZFLOW;
class KuboSpecial;
struct GameAnimSet;
class LevelContainer;

// The level's special of the name (the first, its instances counted); null when none.
KuboSpecial* GizmoWorld_FindLevelSpecial(WorldInfo* level, const char* name);
// The special's world matrix (4 x 4, row vectors); null without a special.
const float* GizmoWorld_SpecialMatrix(KuboSpecial* special);
// The special's object drawn lit at a world matrix (flags 0), or faded by an
// opacity (builder previews); nothing without a special, object or matrix.
void GizmoWorld_DrawSpecialLit(KuboSpecial* special, const float* matrix);
void GizmoWorld_DrawSpecialFaded(KuboSpecial* special, const float* matrix, float alpha);
// A builder level being built (builder mode 1), whose gizmos stand still;
// a gizmo whose builder piece has the option "StartInvisible".
bool GizmoWorld_BuilderPlayActive(WorldInfo* level);
bool GizmoWorld_PieceStartsInvisible(WorldInfo* level, GizmoBase* gizmo);

// Characters: the character instances and their used-gizmo field (the action
// reset is Character_SetAction (-1)); the level's character list (-1 while it
// has none) and its entries {name, entry kind}.
int32_t GizmoWorld_CharacterCount();
void* GizmoWorld_CharacterUsedGizmo(int32_t i);
void GizmoWorld_ClearCharacterUsedGizmo(int32_t i);
void GizmoWorld_SetCharacterAction(int32_t i, int32_t action);
int32_t GizmoWorld_CharacterListCount(WorldInfo* level);
const char* GizmoWorld_CharacterEntryName(WorldInfo* level, int32_t i, uint8_t* kind);

// Scene specials: the instance byte and the objects parameter of one, the
// instance byte of every scene special of the level.
uint8_t GizmoWorld_SpecialGetInstanceByte(KuboSpecial* s);
void GizmoWorld_SpecialSetInstanceByte(KuboSpecial* s, uint8_t value);
void GizmoWorld_SpecialObjectsParam(KuboSpecial* s, uint32_t value);
void GizmoWorld_SpecialsSetInstanceByte(WorldInfo* level, uint8_t value);

// Game animation sets (the animation objects of a gizmo): the engine field
// the objects parameter sets, and playing or stopping them all.
void GizmoWorld_AnimObjectsParam(GameAnimSet* set, uint32_t value);
void GizmoWorld_AnimPlay(GameAnimSet* set, int32_t on);

// Referenceable gizmos by name in the level's and the game's shared manager lists.
GizmoBase* GizmoWorld_FindByName(WorldInfo* level, int32_t type, const char* name, bool referenceableOnly);

// Scripts: the level's level-script contexts (0 for a record not in use,
// index 0 to 31) and the AI-script context of a script's opponent (0 without one).
uintptr_t GizmoWorld_LevelScriptContext(WorldInfo* level, int32_t i);
uintptr_t GizmoWorld_OpponentContext(uintptr_t scriptContext);

// The game's free-play flag.
bool GizmoWorld_FreePlay();

// The message lists and the flow edits belong to the game thread (the first
// thread that touches them); debug builds check it.
void Gizmo_AssertGameThread();

// Non-zero while the level builder holds the level paused: part specials made
// or reset then start hidden.
extern int32_t gBuilderPaused;

// The level layer: the world record's container, gizmo system, instance byte
// and flow graph; whether the level record is marked "built_by_builder"; the
// current level (null while none is loaded). A null level has none of them.
LevelContainer* GizmoWorld_Container(WorldInfo* level);
GizmoSys* GizmoWorld_GizmoSys(WorldInfo* level);
uint8_t GizmoWorld_InstanceByte(WorldInfo* level);
GIZFLOW* GizmoWorld_LevelFlow(WorldInfo* level);
void GizmoWorld_SetLevelFlow(WorldInfo* level, GIZFLOW* flow);
bool GizmoWorld_BuiltByBuilder(WorldInfo* level);
WorldInfo* GizmoWorld_CurrentLevel();

// Scene specials: a special's name, its state (its state query 0), enabling
// its object, playing its animation, its frame count (-1 without one) and
// time, the save-matrix mark and a state query.
const char* GizmoWorld_SpecialName(KuboSpecial* s);
bool GizmoWorld_SpecialState(KuboSpecial* s);
void GizmoWorld_SpecialEnable(KuboSpecial* s, int32_t on);
void GizmoWorld_SpecialPlay(KuboSpecial* s, int32_t on);
float GizmoWorld_SpecialFrameCount(KuboSpecial* s);
float GizmoWorld_SpecialAnimTime(KuboSpecial* s);
void GizmoWorld_SpecialFlag(KuboSpecial* s);
uint32_t GizmoWorld_SpecialQueryState(KuboSpecial* s, uint32_t query);
// Flows: the level's special system (action targets are prepared only with
// one), the special's own progress number and the targets the action argument
// readers resolve.
bool GizmoWorld_HasSpecialSystem(WorldInfo* level);
void GizmoWorld_SpecialTrackProgress(WorldInfo* level, KuboSpecial* s);
KuboSpecial* GizmoWorld_ActionTargetSpecial(GIZFLOW* flow, char** argv, int32_t argc);
GizmoBase* GizmoWorld_ActionTargetGizmo(GIZFLOW* flow, char** argv, int32_t argc);

// The level builder is there.
bool GizmoWorld_BuilderPresent();

// A gizmo linked to a character: the game's look-up by name, the character's
// own index and flags, and the locator matrix (4 x 4) of a character whose
// locators are cached (null otherwise).
void* GizmoWorld_FindCharacter(WorldInfo* level, const char* name);
uint8_t GizmoWorld_CharacterIndex(void* c);
uint32_t GizmoWorld_CharacterFlags(void* c);
const float* GizmoWorld_CharacterLocator(void* character, int32_t locator);
