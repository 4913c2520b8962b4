#pragma once

// Game animation sets: named level objects (specials) that a gizmo plays
// together forwards or backwards, stops at a frame count, jumps to either
// end, moves, shows, hides or draws as one, with their state in the level's
// progress. The level's animation system keeps every set and advances the
// playing ones once a frame.

#include <cstdint>

class KuboSpecial;
class GizmoProgress;
struct SpecialSystem;
struct WorldInfo;
struct GameAnimSet;

// One node of a schedule list.
struct GameAnimSetNode {
    GameAnimSetNode* next = nullptr;
    GameAnimSetNode* prev = nullptr;
    GameAnimSet* set = nullptr;
};
struct GameAnimSetList {
    GameAnimSetNode* head = nullptr;
    GameAnimSetNode* tail = nullptr;
    int32_t count = 0;
};

struct GameAnimSys {
    GameAnimSys() = default;
    explicit GameAnimSys(SpecialSystem* specials) : specialSystem(specials) {}
    GameAnimSys(const GameAnimSys&) = delete;
    GameAnimSys& operator=(const GameAnimSys&) = delete;
    // Empties the schedules and deletes every set it made; registered sets
    // (the caller's memory) are only let go.
    virtual ~GameAnimSys();

    GameAnimSetList updating; // advanced every frame
    GameAnimSetList finished; // stopped in the last update, kept one frame
    GameAnimSetList allSets;  // every set, in registration order
    SpecialSystem* specialSystem = nullptr;
};

// Object flag bits the set itself keeps (bits 0-15 belong to the owning gizmo).
constexpr uint32_t kGameAnimObjNotMirrored = 0x2;
constexpr uint32_t kGameAnimObjNotTranslated = 0x4;
constexpr uint32_t kGameAnimObjWhileActive = 0x8;
constexpr uint32_t kGameAnimObjNotTransformed = 0x40;
constexpr uint32_t kGameAnimObjEngineActive = 0x10000;
constexpr uint32_t kGameAnimObjSameGroup = 0x20000;
constexpr uint32_t kGameAnimObjAnimated = 0x40000;
constexpr uint32_t kGameAnimObjZeroLength = 0x80000;

// Set flag bits.
constexpr uint16_t kGameAnimSetPlaying = 0x1;
constexpr uint16_t kGameAnimSetStopped = 0x2;
constexpr uint16_t kGameAnimSetUpdating = 0x4;
constexpr uint16_t kGameAnimSetFinished = 0x8;
constexpr uint16_t kGameAnimSetAllZeroLength = 0x10;

// Set states.
constexpr int32_t kGameAnimAtStart = 0;
constexpr int32_t kGameAnimForwards = 1;
constexpr int32_t kGameAnimAtEnd = 2;
constexpr int32_t kGameAnimBackwards = 3;
constexpr int32_t kGameAnimBetween = 4;

struct GameAnimObj {
    virtual ~GameAnimObj();
    GameAnimObj* next = nullptr;
    KuboSpecial* special = nullptr;
    float startFrame = 0.0f;
    float endFrame = 0.0f;
    uint32_t flags = 0;
    uint8_t* userData = nullptr; // userDataSize bytes, zero-filled
};

struct GameAnimSet {
    GameAnimSet() = default;
    GameAnimSet(const GameAnimSet&) = delete;
    GameAnimSet& operator=(const GameAnimSet&) = delete;
    // Leaves its system's lists and removes every object.
    virtual ~GameAnimSet();
    uint8_t objectCount = 0;
    uint8_t animatedCount = 0;
    uint16_t flags = 0;
    float targetFrames = 0.0f;
    float playedFrames = 0.0f;
    float minFrames = 0.0f;
    float maxFrames = 0.0f;
    int32_t state = 0;
    GameAnimSys* system = nullptr;
    GameAnimObj* objects = nullptr;
    uint32_t userDataSize = 0;
    // Where the set hangs in its system's lists (null: not on that list), and
    // whether the system deletes it.
    GameAnimSetNode* allNode = nullptr;
    GameAnimSetNode* updatingNode = nullptr;
    GameAnimSetNode* finishedNode = nullptr;
    uint8_t ownedBySystem = 0;
};

// When set, a set leaving the updating list gives every special back the
// active flag it had when its object was made.
extern uint8_t gGameAnimRestoreActive;

// The level's animation system (null when it has none).
GameAnimSys* GameAnimSys_OfLevel(WorldInfo* level);

// --- creation ---------------------------------------------------------------

// A new empty set in the owner's system; null without an owner or system.
GameAnimSet* GameAnimSet_Create(WorldInfo* owner, uint32_t userDataSize);
// Registers a set the caller made (the caller keeps it); null when the owner,
// its system or the set is missing.
GameAnimSet* GameAnimSet_Register(WorldInfo* owner, GameAnimSet* set, uint32_t userDataSize);
// The same, for a system given directly.
GameAnimSet* GameAnimSys_AddSet(GameAnimSys* system, GameAnimSet* set, uint32_t userDataSize);
inline GameAnimSet* GameAnimSys_RegisterSet(WorldInfo* owner, GameAnimSet* set, uint32_t userDataSize)
{
    return GameAnimSet_Register(owner, set, userDataSize);
}
// Adds an object for the special at the list's end (append) or head; null
// without a set or special.
GameAnimObj* GameAnimObj_Create(GameAnimSet* set, KuboSpecial* special, float start, float end, int32_t append,
                                int32_t recompute);
// The same for the special of that name in the system's special system; null
// when there is none.
GameAnimObj* GameAnimObj_CreateByName(GameAnimSet* set, const char* name, float start, float end, int32_t append,
                                      int32_t recompute);
// A named object over its special's whole animation, appended; the lengths
// wait for the set to be finalised.
inline GameAnimObj* GameAnimSet_AddObjectByName(GameAnimSet* set, const char* name)
{
    return GameAnimObj_CreateByName(set, name, 1.0f, 1.0e9f, 1, 0);
}
// Copies the source's objects onto the owner id's instances of their
// specials (made when missing), into the destination or a new set of the
// owner's system; the destination, the new set or null.
GameAnimSet* GameAnimSet_CloneForOwner(GameAnimSet* source, GameAnimSet* destination, WorldInfo* owner,
                                       uintptr_t ownerId);
inline GameAnimSet* GameAnimSet_CreateFromScene(GameAnimSet* source, GameAnimSet* destination, WorldInfo* owner,
                                                uintptr_t ownerId)
{
    return GameAnimSet_CloneForOwner(source, destination, owner, ownerId);
}
// Removes the object and, for a part of a multi-part group, every later
// object of that group; an owned copy of a special loses one use.
void GameAnimSet_RemoveObject(GameAnimSet* set, GameAnimObj* object);
// Deletes the set (null is ignored).
void GameAnimSet_Destroy(GameAnimSet* set);

// --- lengths and state ------------------------------------------------------

// Animated count, frame range and the zero-length marks from the objects.
void GameAnimSet_RecomputeLengths(GameAnimSet* set);

struct WorldInfo;
// The level start puts the world's game animation objects back as its
// progress record holds them.
void GameAnimSys_RestoreProgress(WorldInfo* world);
inline void GameAnimSet_Finalise(GameAnimSet* set) { GameAnimSet_RecomputeLengths(set); }
// The state (0 at start, 2 at end, 4 between) and the frames played from the
// objects' times; nothing while the set is updating.
void GameAnimSet_UpdateState(GameAnimSet* set);
inline void GameAnimSet_UpdatePlayState(GameAnimSet* set) { GameAnimSet_UpdateState(set); }

// --- playing ----------------------------------------------------------------

// Plays at the signed speed; mode 1 makes the objects loop, 2 stops them
// looping, 0 leaves it. Nothing when already at the end it moves to.
int32_t GameAnimSet_Play(GameAnimSet* set, float speed, int32_t recomputeState, int32_t directionMode);
// Plays towards the frame count: forwards at f below it, backwards at b above.
int32_t GameAnimSet_PlayToFrames(GameAnimSet* set, float target, float forwardSpeed, float backwardSpeed);
inline int32_t GameAnimSet_PlayToFrame(GameAnimSet* set, float target, float forwardSpeed, float backwardSpeed)
{
    return GameAnimSet_PlayToFrames(set, target, forwardSpeed, backwardSpeed);
}
// The same with a negative target standing for the end.
inline int32_t GameAnimSet_MoveToFrame(GameAnimSet* set, float target, float forwardSpeed, float returnSpeed)
{
    const float frames = target < 0.0f && set ? set->maxFrames : target;
    return GameAnimSet_PlayToFrames(set, frames, forwardSpeed, returnSpeed);
}
// Every animated object stopped at its start (end); the state follows.
int32_t GameAnimSet_JumpToStart(GameAnimSet* set);
int32_t GameAnimSet_JumpToEnd(GameAnimSet* set);
inline int32_t GameAnimSet_Rewind(GameAnimSet* set) { return GameAnimSet_JumpToStart(set); }
inline int32_t GameAnimSet_ResetToStart(GameAnimSet* set) { return GameAnimSet_JumpToStart(set); }
// Every special's animation reset and every animated object at its start,
// stopped, at speed 1; off the updating list.
int32_t GameAnimSet_Reset(GameAnimSet* set);
inline int32_t GameAnimSet_ResetObjects(GameAnimSet* set) { return GameAnimSet_Reset(set); }
// Every animated object stops where it is; the set is finished.
void GameAnimSet_StopAll(GameAnimSet* set);
inline void GameAnimSet_Stop(GameAnimSet* set) { GameAnimSet_StopAll(set); }
// Re-applies every animated object's current time to its special.
void GameAnimSet_RefreshTime(GameAnimSet* set);
inline void GameAnimSet_SyncObjects(GameAnimSet* set) { GameAnimSet_RefreshTime(set); }
void GameAnimSet_StartUpdating(GameAnimSet* set);
void GameAnimSet_StopUpdating(GameAnimSet* set);
void GameAnimSet_Finish(GameAnimSet* set);
// Once a frame: the finished list emptied, every updating set advanced.
void GameAnimSys_Update(GameAnimSys* system);

// --- queries ----------------------------------------------------------------

float GameAnimSet_GetPlayedFrames(GameAnimSet* set);
// 0 to 1 through the first animated object's range.
float GameAnimSet_GetPhase(GameAnimSet* set);
inline float GameAnimSet_GetProgress(GameAnimSet* set) { return GameAnimSet_GetPhase(set); }
float GameAnimSet_GetSpeed(GameAnimSet* set);
float GameAnimSet_GetMinFrames(GameAnimSet* set);
float GameAnimSet_GetMaxFrames(GameAnimSet* set);
inline float GameAnimSet_GetStartFrame(GameAnimSet* set) { return GameAnimSet_GetMinFrames(set); }
inline float GameAnimSet_GetEndFrame(GameAnimSet* set) { return GameAnimSet_GetMaxFrames(set); }
// Frame choice 1 start, 2 end, other the current time; objects sharing a bit
// with the exclude mask are skipped. 1 with the mean in out, else 0.
int32_t GameAnimSet_GetAveragePosition(GameAnimSet* set, float* out, int32_t frameChoice, int32_t useAnimated,
                                       int32_t useStatic, uint32_t excludeMask);
// The box around the objects' spheres: its centre, half-diagonal and XZ
// radius (each out may be null but the centre); 0 when nothing counted.
int32_t GameAnimSet_GetBounds(GameAnimSet* set, float* centre, float* extent, float* xzRadius, int32_t frameChoice,
                              int32_t useAnimated, int32_t useStatic, uint32_t excludeMask);
inline int32_t GameAnimSet_GetBoundsCentre(GameAnimSet* set, float* centre, int32_t frameChoice, int32_t useAnimated,
                                           int32_t useStatic, uint32_t excludeMask)
{
    return GameAnimSet_GetBounds(set, centre, nullptr, nullptr, frameChoice, useAnimated, useStatic, excludeMask);
}
// The first object's special whose name matches (any case), or null.
KuboSpecial* GameAnimSet_FindObjectByName(GameAnimSet* set, const char* name);
// The sum of the specials' answers to the query.
uint32_t GameAnimSet_CountQuery(GameAnimSet* set, uint32_t query);

// --- placement and drawing --------------------------------------------------

// The owned copies' matrices moved by -origin, then by the matrix.
void GameAnimSet_ApplyMatrix(GameAnimSet* set, const float* origin, const float* matrix);
// The same from each copy's template's matrix (its own without a template), so
// that placing a set again from its template's origin does not add up.
void GameAnimSet_PlaceFromTemplates(GameAnimSet* set, const float* origin, const float* matrix);
inline void GameAnimSet_SetMatrix(GameAnimSet* set, const float* origin, const float* matrix)
{
    GameAnimSet_ApplyMatrix(set, origin, matrix);
}
// The matrix from three 16-bit angles (z, then x, then y) and the position
// (written to out when given), applied from the origin to the copies' templates' poses.
void GameAnimSet_PlaceAt(GameAnimSet* set, const float* origin, float* out, const float* position, uint16_t ax,
                         uint16_t ay, uint16_t az);
void GameAnimSet_Translate(GameAnimSet* set, const float* offset);
void GameAnimSet_MoveCentreTo(GameAnimSet* set, const float* matrix);
// Draws the objects moved from one point to another, turned and scaled; 1
// when anything was drawn.
int32_t GameAnimSet_TransformObjects(GameAnimSet* set, const float* from, const float* to, uint16_t ax, uint16_t ay,
                                     uint16_t az, float scale, int32_t matrixMode, float opacity);
// Draws the objects mirrored in the plane on the axis (1 x, 2 y, 3 z) at the
// first object's position plus the offset.
void GameAnimSet_DrawMirrored(GameAnimSet* set, int32_t axis, float offset);

// --- per-object setters ------------------------------------------------------

void GameAnimSet_ForEachObjectCall(GameAnimSet* set, int32_t visible);
void GameAnimSet_SetObjectsMode(GameAnimSet* set, int32_t loop);
void GameAnimSet_SetObjectsFlagB(GameAnimSet* set, int32_t on);
void GameAnimSet_RestoreObjectsEnabled(GameAnimSet* set);
void GameAnimSet_SetObjectsInstanceByte(GameAnimSet* set, uint8_t value, int32_t raiseOnly);
void GameAnimSet_SetObjectsFlag19(GameAnimSet* set, int32_t on);
void GameAnimSet_SetSpecialFlag0(GameAnimSet* set, int32_t on);
inline void GameAnimSet_SetSpecialsBit0(GameAnimSet* set, int32_t on) { GameAnimSet_SetSpecialFlag0(set, on); }
void GameAnimSet_SetSpecialFlag1(GameAnimSet* set);
// Every object's layer (its scene object's display flags).
void GameAnimSet_CallInstanceSlot16(GameAnimSet* set, int32_t value);
// Shows or hides the part set of every multi-part object; single objects are left alone.
void GameAnimSet_SetGroupSwitch(GameAnimSet* set, int32_t on);
// Every object's keep-body word (non-zero: hidden, its body stays in the physics scene).
void GameAnimSet_SetEngineField176(GameAnimSet* set, int32_t value);
inline void GameAnimSet_SetObjectsEngineField(GameAnimSet* set, int32_t value)
{
    GameAnimSet_SetEngineField176(set, value);
}

// --- progress: one byte per set, in the order of the system's list ----------

GizmoProgress* GameAnimSys_CreateProgress(WorldInfo* owner);
void GameAnimSys_ClearProgress(WorldInfo* owner, GizmoProgress* record);
void GameAnimSys_SaveProgress(WorldInfo* owner, GizmoProgress* record);
void GameAnimSys_RestoreProgress(WorldInfo* owner, GizmoProgress* record);
