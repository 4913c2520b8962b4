#pragma once

#include <cstdint>
#include <vector>

// The gizmo types' animation sets bound to the level's game animation
// system: each type's set hooks answered by the real sets, so that a gizmo
// read from the level's gizmo file plays its own level objects.

struct DigPiece;
struct GameAnimSet;
struct GizmoObjectRef;
// Adds an object the switch's file names to its set, with its extra value as the object's user data.
void GizSwitch_AddSetObject(GameAnimSet* set, const GizmoObjectRef& ref);
// Adds an object the dig spot's file names to its set (missing ones reported with the spot's name).
void GizmoDig_AddSetObject(GameAnimSet* set, const GizmoObjectRef& ref, const char* spotName);
// The set's animated objects as the spot's pieces (start and end poses, sphere, refused node).
void GizmoDig_ListPieces(GameAnimSet* set, std::vector<DigPiece>* out);
// Plays the set toward the share of its frames at the speed.
void GizmoDig_MoveSet(GameAnimSet* set, float fraction, float speed);

// Adds an object the construction's file names to one of its sets (missing
// ones reported with the class and the construction's name).
void GizmoLocomote_AddSetObject(GameAnimSet* set, const GizmoObjectRef& ref, const char* className,
                                const char* gizmoName);

// The magic target's set: creation, objects from the file and by index, the
// scene of an object (the finished model), playing, state and flag word,
// showing, offsets, bounds, placing, the ghost and the shadow draws. The
// targets' other hooks (sounds, views, casters, effects, bolts) are their
// own owners'.
void GizmoMagic_InstallGameAnims();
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

// Every type bound so far; the game's gizmo interface calls it once.
void GizmoGameAnims_Install();
