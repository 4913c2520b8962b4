#pragma once

#include <cstdint>
#include <vector>

// The gizmo types' animation sets bound to the level's game animation
// system: each type's set hooks answered by the real sets, so that a gizmo
// read from the level's gizmo file plays its own level objects.

struct DigPiece;
struct GameAnimObj;
struct GameAnimSet;
struct GizmoObjectRef;
// One object the file names, appended so the set keeps the file's order (or
// put at the list's head); the low flag half is the owning gizmo's. A name the
// level lacks is reported (with the type and gizmo names) and leaves the set
// without it: null.
GameAnimObj* GameAnimObj_AddNamed(GameAnimSet* set, const GizmoObjectRef& ref, const char* typeName,
                                  const char* gizmoName, bool append = true);
// Adds an object the switch's file names to its set, with its extra value as
// the object's user data. Each goes to the list's head, as the set's writer
// (last object first) expects, so a saved switch reads back in the same order.
void GizSwitch_AddSetObject(GameAnimSet* set, const GizmoObjectRef& ref);
// Adds an object the dig spot's file names to its set (missing ones reported with the spot's name).
void GizmoDig_AddSetObject(GameAnimSet* set, const GizmoObjectRef& ref, const char* spotName);
// The set's animated objects as the spot's pieces (start and end poses, sphere, refused node).
void GizmoDig_ListPieces(GameAnimSet* set, std::vector<DigPiece>* out);
// Plays the set toward the share of its frames at the speed.
void GizmoDig_MoveSet(GameAnimSet* set, float fraction, float speed);


// The magic target's set: a set of the level's animation system whose
// objects are the level objects the target's file names.
struct WorldInfo;
struct RyHSpecial;
GameAnimSet* GizmoMagic_CreateSet(WorldInfo* level);
// Lets go of the set and of the offset it carries.
void GizmoMagic_DestroySet(GameAnimSet* set);
// Adds an object the file's reference block names (missing ones reported as "GizMagic").
void GizmoMagic_AddSetObject(GameAnimSet* set, const GizmoObjectRef& ref);
int32_t GizmoMagic_SetObjectCount(GameAnimSet* set);
// Object index's name (null past the end).
const char* GizmoMagic_ObjectName(GameAnimSet* set, int32_t index);
// A special of that name in the scene of object index.
bool GizmoMagic_FindInObjectScene(GameAnimSet* set, int32_t index, const char* name, RyHSpecial* out);
// The engine object of object index, as the collision queries name it (-1 without one).
intptr_t GizmoMagic_EngineObject(GameAnimSet* set, int32_t index);
// 0 at the start pose, 2 at the end pose, others while moving (brought up to date first).
int32_t GizmoMagic_SetState(GameAnimSet* set);
// The set's flag word: the object count, the animated count in bits 8-15, the set's flags from bit 16.
uint32_t GizmoMagic_SetFlagWord(GameAnimSet* set);
// Moves the objects by the offset (stack lift, hold jiggle) in place of the one they carry.
void GizmoMagic_SetOffset(GameAnimSet* set, const float* offset);
void GizmoMagic_RemoveOffset(GameAnimSet* set);
// The highest top minus the lowest bottom of the objects' spheres; -2e9 without objects.
float GizmoMagic_ObjectsHeight(GameAnimSet* set);
// Every object's body takes its moved bounds.
void GizmoMagic_RefreshBounds(GameAnimSet* set);
// Object index: its world position, its world sphere, whether its node hides it.
bool GizmoMagic_ObjectPosition(GameAnimSet* set, int32_t index, float* out);
bool GizmoMagic_ObjectSphere(GameAnimSet* set, int32_t index, float* centre, float* radius);
bool GizmoMagic_ObjectHidden(GameAnimSet* set, int32_t index);
// Clears the per-object target's frame mark (bit 16) on the object nodes.
void GizmoMagic_ClearObjectMarks(GameAnimSet* set);
// The sphere (centre, radius) about the objects as they stand; false without objects.
bool GizmoMagic_BoundSet(GameAnimSet* set, float* centre, float* radius);
// The average start-frame position of the objects not excluded by the mask.
bool GizmoMagic_AveragePosition(GameAnimSet* set, int32_t frameChoice, uint32_t excludeMask, float* out);
struct GizBuildItItem;
class KuboSpecial;
// Adds an object the pile's file names to its set (missing ones reported with the pile's name).
void GizmoBuildIt_AddSetObject(GameAnimSet* set, const GizmoObjectRef& ref, const char* pileName);
// The set's bricks (its animated objects, or all for a cauldron pile) with their loose and placed poses.
void GizmoBuildIt_ListBricks(GameAnimSet* set, bool all, std::vector<GizBuildItItem>* out);
// Puts a placed brick's object at its animation's end time and leaves it there.
void GizmoBuildIt_SettleBrick(KuboSpecial* object, float endTime);

class Entity;
class KuboSpecial;
struct GameAnimObj;
struct GameAnimSet;
// The word a body is known by where an object id is 32 bits: its address
// folded to a non-negative word; -1 for none.
int32_t Gizmo_BodyWord(const Entity* body);
// A set's object at an index, in list order (null past the end).
GameAnimObj* GizmoGameAnims_ObjectAt(GameAnimSet* set, int32_t index);
// A magic target's object by index, in list order (null past the end).
KuboSpecial* GizmoMagic_ObjectSpecial(GameAnimSet* set, int32_t index);

// The game-wide shadow switch: 0 unless set; while set, gizmos keep the
// shadows they would otherwise fade out.
extern int32_t gGameShadowSwitch;

