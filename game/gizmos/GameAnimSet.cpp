/*
 * Plays groups of specials as one unit, a GameAnimSet, inside a level's GameAnimSys. The system
 * has three linked lists (all sets, updating, finished), and a set keeps a pointer to its own node
 * in each, null while it is not on that list. Play and PlayToFrames set the speeds and put the set
 * on the updating list; GameAnimSys_Update then holds the times inside their ranges, works out the
 * set's state and moves a set that stops playing to the finished list until the next update. Other
 * functions measure, place, draw and configure the objects, and the progress functions save one
 * state byte per set.
 */
#include "game/gizmos/GameAnimSet.h"

#include "game/gizmos/GizmoProgress.h"
#include "game/levels/GameWorld.h"
#include "game/specials/KuboSpecial.h"
#include "game/progress/LevelProgress.h"
#include "gameapi/scene/SceneObject.h"
#include "gameapi/scene/SceneObjectAnim.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/rystring.h"

#include <cmath>
#include <cstring>
#include <new>

// While nonzero, a set leaving the updating list puts its specials' engine animations back to the
// active state recorded when the objects were created.
uint8_t gGameAnimRestoreActive = 0;

namespace {

// --- schedule lists

void ListAppend(GameAnimSetList& list, GameAnimSetNode*& slot, GameAnimSet* set)
{
    // A filled slot means the set is already on this list, so adding it twice changes nothing.
    if (slot)
        return;
    // When memory runs out the slot stays null; callers test the slot to learn whether the set was
    // added.
    auto* node = new (std::nothrow) GameAnimSetNode;
    if (!node)
        return;
    node->set = set;
    node->prev = list.tail;
    if (list.tail)
        list.tail->next = node;
    else
        list.head = node;
    list.tail = node;
    ++list.count;
    slot = node;
}

// The slot belongs to the set and not to the node, so it can still be cleared after the node is
// deleted. An empty slot is ignored, which lets callers remove without asking first.
void ListRemove(GameAnimSetList& list, GameAnimSetNode*& slot)
{
    GameAnimSetNode* node = slot;
    if (!node)
        return;
    (node->prev ? node->prev->next : list.head) = node->next;
    (node->next ? node->next->prev : list.tail) = node->prev;
    --list.count;
    delete node;
    slot = nullptr;
}

// --- one object

bool Animated(const GameAnimObj* o) { return o->special && (o->flags & kGameAnimObjAnimated); }
// A range may run backwards, with its start frame above its end frame. Multiplying a time or speed
// by this sign lets the same comparisons serve both ways; equal frames count as forwards.
float Direction(const GameAnimObj* o) { return o->startFrame <= o->endFrame ? 1.0f : -1.0f; }
// Counts from 1 at the start frame in either direction: time 15 in the range 10 to 30 gives 6, and
// so does time 25 in the range 30 to 10.
float FramesPlayed(const GameAnimObj* o, float time) { return (time - o->startFrame) * Direction(o) + 1.0f; }
// Both end frames count, so 10 to 30 is 21 long, the value FramesPlayed gives at the end frame.
float Length(const GameAnimObj* o) { return std::fabs(o->endFrame - o->startFrame) + 1.0f; }

// Objects flagged to take part only while their scene object is shown.
bool TakesPart(const GameAnimObj* o)
{
    if (!(o->flags & kGameAnimObjWhileActive))
        return true;
    return o->special && o->special->object && o->special->object->IsVisible();
}

bool EngineActive(KuboSpecial* special) { return special && special->Anim() && special->Anim()->active; }
void SetEngineActive(KuboSpecial* special, int32_t on)
{
    if (special)
        SceneObjectAnim_SetActive(special->Anim(), on);
}

float ClampFrames(const GameAnimSet* set, float frames)
{
    return frames < set->minFrames ? set->minFrames : frames > set->maxFrames ? set->maxFrames : frames;
}

// The time moved back inside [start, end] when it lies outside.
void ClampTime(GameAnimObj* o)
{
    const float lo = std::fmin(o->startFrame, o->endFrame);
    const float hi = std::fmax(o->startFrame, o->endFrame);
    const float t = o->special->GetAnimTime();
    if (t < lo)
        o->special->SetAnimTime(lo);
    else if (t > hi)
        o->special->SetAnimTime(hi);
}

// Turns a speed along the set's own direction into an engine speed. Speed 2 with a base speed of
// 0.5 on a backwards range gives -1; a base of zero is ignored, as it would stop the object.
void ScaledSpeed(GameAnimObj* o, float speed)
{
    speed *= Direction(o);
    const float base = o->special->GetAnimBaseSpeed();
    if (base != 0.0f)
        speed *= base;
    o->special->SetAnimSpeed(speed);
}

void RestoreEngineFlags(GameAnimSet* set)
{
    if (!gGameAnimRestoreActive)
        return;
    for (GameAnimObj* o = set->objects; o; o = o->next)
        SetEngineActive(o->special, (o->flags & kGameAnimObjEngineActive) ? 1 : 0);
}

// Off the updating list without the state pass.
bool Unschedule(GameAnimSet* set)
{
    // The result tells Finish whether the set really was updating, and so whether its state must
    // be worked out again.
    if (!set->updatingNode || !set->system)
        return false;
    ListRemove(set->system->updating, set->updatingNode);
    set->flags &= ~(kGameAnimSetPlaying | kGameAnimSetUpdating);
    RestoreEngineFlags(set);
    return true;
}

// Unlinks and deletes one object; with release an owned copy of its special
// loses a use.
void DeleteObject(GameAnimSet* set, GameAnimObj* object, bool release)
{
    // Walks the links rather than the objects, so removing the first one needs no special case.
    // The animated count and frame range are not adjusted here; GameAnimSet_RemoveObject
    // recomputes them afterwards.
    GameAnimObj** link = &set->objects;
    while (*link && *link != object)
        link = &(*link)->next;
    if (!*link)
        return;
    *link = object->next;
    if (KuboSpecial* special = object->special) {
        object->special = nullptr;
        if (release)
            special->ReleaseInstance();
    }
    if (set->objectCount)
        --set->objectCount;
    delete object;
}

// The matrix an object counts with: frame choice 1 its start, 2 its end,
// else its current time (the instance's own matrix when currentIsInstance).
bool ObjectMatrix(GameAnimObj* o, int32_t choice, int32_t useAnimated, int32_t useStatic, bool currentIsInstance,
                  float* m)
{
    // False means the object does not count: it has no scene object, or its kind, animated or
    // static, was not asked for.
    KuboSpecial* s = o->special;
    if (!s || !s->object)
        return false;
    // A static object has one pose, so the frame choice does not matter to it.
    if (!(o->flags & kGameAnimObjAnimated)) {
        if (!useStatic)
            return false;
        s->object->GetMatrix(m);
        return true;
    }
    if (!useAnimated)
        return false;
    if (choice != 1 && choice != 2 && currentIsInstance) {
        s->object->GetMatrix(m);
        return true;
    }
    const float t = choice == 1 ? o->startFrame : choice == 2 ? o->endFrame : s->GetAnimTime();
    s->GetMatrixAtTime(t, m, 0, 0, 0);
    return true;
}

void TransformPoint(const float* p, const float* m, float* out)
{
    // The result is built in a local array, so out may be the same memory as p.
    float r[3];
    for (int c = 0; c < 3; ++c)
        r[c] = p[0] * m[c] + p[1] * m[4 + c] + p[2] * m[8 + c] + m[12 + c];
    std::memcpy(out, r, sizeof r);
}

// Z, then X, then Y, then the position.
void AnglesMatrix(float* m, const float* position, uint16_t ax, uint16_t ay, uint16_t az)
{
    std::memcpy(m, RyMtxIdentity, 16 * sizeof(float));
    RyMtxRotateZ(m, az);
    RyMtxRotateX(m, ax);
    RyMtxRotateY(m, ay);
    if (position) {
        m[12] = position[0];
        m[13] = position[1];
        m[14] = position[2];
    }
}

void DrawObject(SceneObject* object, const float* m, float opacity)
{
    // The opacity is changed for this one draw and put back after it. Values are clamped to 0..1
    // and rounded, so 0.5 is drawn as 128.
    const uint8_t saved = object->drawn.opacity;
    const float v = opacity < 0.0f ? 0.0f : opacity > 1.0f ? 1.0f : opacity;
    object->drawn.opacity = uint8_t(v * 255.0f + 0.5f);
    object->Draw(m, 0);
    object->drawn.opacity = saved;
}

template <typename F> void ForEachSpecial(GameAnimSet* set, F f)
{
    if (!set)
        return;
    // The next link is read after the call, so f must not delete the object it is given.
    for (GameAnimObj* o = set->objects; o; o = o->next)
        if (o->special)
            f(o);
}

} // namespace

// --- records ------------------------------------------------------------------

GameAnimObj::~GameAnimObj() { delete[] userData; }

GameAnimSet::~GameAnimSet()
{
    // Only a set of a live system gives its specials back: one outside any
    // system (made by hand, or left by its system) may outlive them.
    const bool registered = system && allNode;
    // Whether the set is registered is decided above, before these removals clear allNode. Slots
    // that are already null are skipped.
    if (system) {
        ListRemove(system->updating, updatingNode);
        ListRemove(system->finished, finishedNode);
        ListRemove(system->allSets, allNode);
    }
    while (objects)
        DeleteObject(this, objects, registered);
}

GameAnimSys::~GameAnimSys()
{
    // Both schedule lists are emptied first, while their sets are still alive. Each removal moves
    // the head on, so the loop ends.
    while (updating.head)
        ListRemove(updating, updating.head->set->updatingNode);
    while (finished.head)
        ListRemove(finished, finished.head->set->finishedNode);
    while (GameAnimSetNode* node = allSets.head) {
        GameAnimSet* set = node->set;
        set->flags &= ~(kGameAnimSetPlaying | kGameAnimSetUpdating | kGameAnimSetFinished);
        // Sets made by GameAnimSet_Create die with the system, and their destructor can still use
        // its lists.
        if (set->ownedBySystem) {
            delete set; // leaves the list itself
            continue;
        }
        ListRemove(allSets, set->allNode);
        // A set owned elsewhere lives on; without this its destructor would later reach into a
        // deleted system.
        set->system = nullptr;
    }
}

GameAnimSys* GameAnimSys_OfLevel(WorldInfo* level) { return level ? level->animSys : nullptr; }

// --- creation -----------------------------------------------------------------

GameAnimSet* GameAnimSys_AddSet(GameAnimSys* system, GameAnimSet* set, uint32_t userDataSize)
{
    if (!system || !set)
        return nullptr;
    // Must be set before objects are added, because GameAnimObj_Create allocates each object's
    // user data by this size.
    set->userDataSize = userDataSize;
    set->system = system;
    // Adding a set that is already listed keeps its place in the order, which the progress bytes
    // depend on.
    ListAppend(system->allSets, set->allNode, set);
    return set->allNode ? set : nullptr;
}

GameAnimSet* GameAnimSet_Register(WorldInfo* owner, GameAnimSet* set, uint32_t userDataSize)
{
    return GameAnimSys_AddSet(GameAnimSys_OfLevel(owner), set, userDataSize);
}

GameAnimSet* GameAnimSet_Create(WorldInfo* owner, uint32_t userDataSize)
{
    GameAnimSys* system = GameAnimSys_OfLevel(owner);
    if (!system)
        return nullptr;
    auto* set = new (std::nothrow) GameAnimSet;
    if (!set)
        return nullptr;
    // Hands ownership to the system, whose destructor deletes the set if nothing destroyed it
    // sooner.
    set->ownedBySystem = 1;
    if (!GameAnimSys_AddSet(system, set, userDataSize)) {
        delete set;
        return nullptr;
    }
    return set;
}

GameAnimObj* GameAnimObj_Create(GameAnimSet* set, KuboSpecial* special, float start, float end, int32_t append,
                                int32_t recompute)
{
    if (!set || !special)
        return nullptr;
    auto* object = new (std::nothrow) GameAnimObj;
    if (!object)
        return nullptr;
    if (set->userDataSize) {
        // The user data starts out zeroed.
        object->userData = new (std::nothrow) uint8_t[set->userDataSize]();
        if (!object->userData) {
            delete object;
            return nullptr;
        }
    }
    object->special = special;
    ++set->objectCount;
    if (append) {
        GameAnimObj** tail = &set->objects;
        while (*tail)
            tail = &(*tail)->next;
        *tail = object;
    } else {
        object->next = set->objects;
        set->objects = object;
    }
    // Remembers whether the engine was already animating the special, for RestoreEngineFlags to
    // bring back.
    if (EngineActive(special))
        object->flags |= kGameAnimObjEngineActive;
    if (special->Anim()) {
        object->flags |= kGameAnimObjAnimated;
        const float n = special->GetAnimFrameCount();
        if (n > 0.0f) {
            // Frames run from 1 to n: with 40 frames, a request for 0 to 100 becomes 1 to 40. A
            // start above the end is kept and plays backwards.
            object->startFrame = start < 1.0f ? 1.0f : start > n ? n : start;
            object->endFrame = end < 1.0f ? 1.0f : end > n ? n : end;
            ++set->animatedCount;
        } else {
            // An animation without frames cannot play, so the engine is told to leave it alone and
            // the object keeps its default range.
            SetEngineActive(special, 0);
        }
    }
    // A caller adding many objects can pass zero and call GameAnimSet_RecomputeLengths once at the
    // end; until then maxFrames does not cover the new object.
    if (recompute)
        GameAnimSet_RecomputeLengths(set);
    return object;
}

GameAnimObj* GameAnimObj_CreateByName(GameAnimSet* set, const char* name, float start, float end, int32_t append,
                                      int32_t recompute)
{
    // The name is looked up through the system's special system, so the set must be registered
    // first.
    if (!set || !name || !set->system || !set->system->specialSystem)
        return nullptr;
    KuboSpecial* special = SpecialSystem_FindSpecial(set->system->specialSystem, name, 1);
    return special ? GameAnimObj_Create(set, special, start, end, append, recompute) : nullptr;
}

GameAnimSet* GameAnimSet_CloneForOwner(GameAnimSet* source, GameAnimSet* destination, WorldInfo* owner,
                                       uintptr_t ownerId)
{
    if (!source)
        return nullptr;
    GameAnimSet* set = destination ? destination : GameAnimSet_Create(owner, source->userDataSize);
    if (!set)
        return nullptr;
    GameAnimSys* system = set->system ? set->system : GameAnimSys_OfLevel(owner);
    SpecialSystem* specials = system ? system->specialSystem : nullptr;
    for (GameAnimObj* o = source->objects; o; o = o->next) {
        if (!o->special)
            continue;
        // A source that is itself a copy leads back to its template, so clones of clones still
        // come from the original special.
        KuboSpecial* templateSpecial = o->special->templateSpecial ? o->special->templateSpecial : o->special;
        KuboSpecial* instance = SpecialSystem_GetInstance(specials, templateSpecial, nullptr, ownerId);
        // An object whose copy cannot be made is left out, so the clone may have fewer objects
        // than its source.
        if (!instance)
            continue;
        GameAnimObj* copy = GameAnimObj_Create(set, instance, o->startFrame, o->endFrame, 1, 1);
        // User data can be copied byte for byte only when both sets use the same size. In that
        // case the source's flags also replace those worked out by GameAnimObj_Create.
        if (copy && source->userDataSize == set->userDataSize) {
            if (set->userDataSize)
                std::memcpy(copy->userData, o->userData, set->userDataSize);
            copy->flags = o->flags;
        }
    }
    return set;
}

void GameAnimSet_RemoveObject(GameAnimSet* set, GameAnimObj* object)
{
    if (!set || !object)
        return;
    bool listed = false;
    // The object is compared by address and not read until it is found, so a pointer that is not
    // in this set does no harm here.
    for (GameAnimObj* o = set->objects; o && !listed; o = o->next)
        listed = o == object;
    if (!listed)
        return;
    // Marked before the release, which may delete the group's part specials.
    ControllerObject* group = object->special ? object->special->PartController() : nullptr;
    bool later = false;
    for (GameAnimObj* o = set->objects; o; o = o->next) {
        // Marks the objects after the removed one that share its part controller. With A, B, C, D
        // where B and D share one, removing B marks D and clears the mark on the rest.
        const bool same = later && group && o->special && o->special->PartController() == group;
        o->flags = same ? o->flags | kGameAnimObjSameGroup : o->flags & ~kGameAnimObjSameGroup;
        later = later || o == object;
    }
    DeleteObject(set, object, true);
    for (GameAnimObj* o = set->objects; o;) {
        GameAnimObj* next = o->next;
        if (o->flags & kGameAnimObjSameGroup) {
            // The release above already covers the whole group and may have deleted this special,
            // so it is dropped without another release.
            o->special = nullptr;
            DeleteObject(set, o, true);
        }
        o = next;
    }
    GameAnimSet_RecomputeLengths(set);
}

void GameAnimSet_Destroy(GameAnimSet* set) { delete set; }

// --- lengths and state --------------------------------------------------------

void GameAnimSet_RecomputeLengths(GameAnimSet* set)
{
    if (!set)
        return;
    set->animatedCount = 0;
    // The range starts at 1 and grows to the longest object: ranges 1 to 20 and 30 to 10 give
    // lengths 20 and 21, so maxFrames becomes 21.
    set->minFrames = set->maxFrames = 1.0f;
    // Assumed true until an object with two different frames is found.
    set->flags |= kGameAnimSetAllZeroLength;
    for (GameAnimObj* o = set->objects; o; o = o->next) {
        o->flags &= ~kGameAnimObjZeroLength;
        if (!(o->flags & kGameAnimObjAnimated))
            continue;
        set->maxFrames = std::fmax(set->maxFrames, Length(o));
        ++set->animatedCount;
        if (o->startFrame == o->endFrame)
            o->flags |= kGameAnimObjZeroLength;
        else
            set->flags &= ~kGameAnimSetAllZeroLength;
    }
    // Without animated objects both limits are zero, not one.
    if (set->animatedCount == 0)
        set->minFrames = set->maxFrames = 0.0f;
}

// The world keeps no game animation objects or their progress record yet:
// placement and progress come with the rest of the unit.
void GameAnimSys_RestoreProgress(WorldInfo* world) { GameAnimSys_RestoreProgress(world, LevelProgress_GetAnimProgress(world, 0)); }
void GameAnimSet_UpdateState(GameAnimSet* set)
{
    // An updating set gets its state from UpdateSet, so it is left alone here.
    if (!set || set->updatingNode)
        return;
    set->playedFrames = set->minFrames;
    if (!set->objects) {
        set->state = kGameAnimAtEnd;
        return;
    }
    bool allEnd = true, allStart = true;
    float longest = -1.0f;
    for (GameAnimObj* o = set->objects; o; o = o->next) {
        if (!Animated(o) || !TakesPart(o))
            continue;
        const float d = Direction(o), t = o->special->GetAnimTime();
        // With the sign applied, a range of 30 to 10 at time 12 compares -12 with -10 and is not
        // yet at its end.
        if (d * t < d * o->endFrame)
            allEnd = false;
        if (d * t > d * o->startFrame)
            allStart = false;
        // The longest object taking part speaks for the whole set's played frames; on a tie the
        // earlier one does.
        if (Length(o) > longest) {
            longest = Length(o);
            set->playedFrames = ClampFrames(set, FramesPlayed(o, t));
        }
    }
    // The end is tested first, so a set with nothing animated taking part counts as at its end.
    set->state = allEnd ? kGameAnimAtEnd : allStart ? kGameAnimAtStart : kGameAnimBetween;
}

// --- playing ------------------------------------------------------------------

void GameAnimSet_StartUpdating(GameAnimSet* set)
{
    if (!set || !set->system)
        return;
    // A set restarted before the next update must leave the finished list, or it would be on both
    // lists at once.
    ListRemove(set->system->finished, set->finishedNode);
    set->flags &= ~(kGameAnimSetFinished | kGameAnimSetStopped);
    ListAppend(set->system->updating, set->updatingNode, set);
    // The flags follow the node, so a set that could not be added is not marked as playing.
    if (set->updatingNode)
        set->flags |= kGameAnimSetPlaying | kGameAnimSetUpdating;
}

void GameAnimSet_StopUpdating(GameAnimSet* set)
{
    if (!set)
        return;
    // The set must leave the updating list first, since GameAnimSet_UpdateState does nothing for a
    // set still on it.
    Unschedule(set);
    GameAnimSet_UpdateState(set);
}

void GameAnimSet_Finish(GameAnimSet* set)
{
    if (!set)
        return;
    if (Unschedule(set))
        GameAnimSet_UpdateState(set);
    // Here the set can be seen as finished until the next GameAnimSys_Update takes it off again.
    if (!set->finishedNode && set->system)
        ListAppend(set->system->finished, set->finishedNode, set);
    if (set->finishedNode)
        set->flags |= kGameAnimSetFinished;
    // The stopped flag is set even for a set without a system, which cannot be listed.
    set->flags = uint16_t((set->flags | kGameAnimSetStopped) & ~kGameAnimSetPlaying);
}

int32_t GameAnimSet_Play(GameAnimSet* set, float speed, int32_t recomputeState, int32_t directionMode)
{
    if (!set)
        return 1;
    if (recomputeState)
        GameAnimSet_UpdateState(set);
    // Zero means no target, so the set runs to the end of its range.
    set->targetFrames = 0.0f;
    // A set already where the speed would take it is not started. Speed zero counts as forwards.
    if ((speed < 0.0f && set->state == kGameAnimAtStart) || (speed >= 0.0f && set->state == kGameAnimAtEnd))
        return 1;
    // With nothing to animate the set reaches its end, or its start for a negative speed, at once;
    // speed zero leaves the state alone.
    if (set->animatedCount == 0) {
        if (speed > 0.0f)
            set->state = kGameAnimAtEnd;
        else if (speed < 0.0f)
            set->state = kGameAnimAtStart;
        return 1;
    }
    for (GameAnimObj* o = set->objects; o; o = o->next) {
        if (!Animated(o))
            continue;
        // Flag 27 makes UpdateSet loop the object: mode 1 turns it on, 0 keeps what the object
        // has, and other values turn it off.
        if (directionMode == 1)
            o->special->SetAnimFlag27(1);
        else if (directionMode != 0)
            o->special->SetAnimFlag27(0);
        // Flag 24 marks the object as running; UpdateSet clears it when the object stops.
        o->special->SetAnimFlag24(1);
        o->special->SetAnimFlag26(0);
        ClampTime(o);
        ScaledSpeed(o, speed);
    }
    GameAnimSet_StartUpdating(set);
    return 1;
}

int32_t GameAnimSet_PlayToFrames(GameAnimSet* set, float target, float forwardSpeed, float backwardSpeed)
{
    if (!set)
        return 1;
    set->targetFrames = target;
    bool allThere = true;
    for (GameAnimObj* o = set->objects; o; o = o->next) {
        if (!Animated(o))
            continue;
        o->special->SetAnimFlag24(1);
        o->special->SetAnimFlag26(0);
        ClampTime(o);
        const float p = FramesPlayed(o, o->special->GetAnimTime());
        // Both speeds are given as positive amounts. With target 10, an object at 4 gets
        // forwardSpeed, one at 15 gets minus backwardSpeed, and one at 10 stands still.
        const float speed = p < target ? forwardSpeed : p > target ? -backwardSpeed : 0.0f;
        if (p != target)
            allThere = false;
        ScaledSpeed(o, speed);
    }
    // A set already updating picks up the new target on its next update.
    if (!allThere && !set->updatingNode)
        GameAnimSet_StartUpdating(set);
    return 1;
}

namespace {
int32_t JumpTo(GameAnimSet* set, bool end)
{
    if (!set)
        return 1;
    for (GameAnimObj* o = set->objects; o; o = o->next) {
        if (!Animated(o))
            continue;
        // The object is stopped as well, so it stays at the frame it jumps to.
        o->special->SetAnimFlag24(0);
        const float t = end ? o->endFrame : o->startFrame;
        o->special->SetAnimTime(t);
        o->special->GotoAnimTime(t);
    }
    // Has no effect while the set is on the updating list; the next GameAnimSys_Update works out
    // its state instead.
    GameAnimSet_UpdateState(set);
    return 1;
}
} // namespace

int32_t GameAnimSet_JumpToStart(GameAnimSet* set) { return JumpTo(set, false); }
int32_t GameAnimSet_JumpToEnd(GameAnimSet* set) { return JumpTo(set, true); }

int32_t GameAnimSet_Reset(GameAnimSet* set)
{
    if (!set)
        return 1;
    for (GameAnimObj* o = set->objects; o; o = o->next) {
        if (!Animated(o))
            continue;
        o->special->SetAnimFlag24(0);
        o->special->SetAnimFlag26(0);
        o->special->SetAnimTime(o->startFrame);
        o->special->GotoAnimTime(o->startFrame);
        o->special->SetAnimSpeed(1.0f);
    }
    // Called after the times are back at the start, because the state is worked out from them.
    GameAnimSet_StopUpdating(set);
    set->targetFrames = 0.0f;
    return 1;
}

void GameAnimSet_StopAll(GameAnimSet* set)
{
    if (!set)
        return;
    for (GameAnimObj* o = set->objects; o; o = o->next)
        if (Animated(o))
            o->special->SetAnimFlag24(0);
    // The times stay where they are; unlike a reset, the set is put on the finished list.
    GameAnimSet_Finish(set);
}

void GameAnimSet_RefreshTime(GameAnimSet* set)
{
    if (!set)
        return;
    for (GameAnimObj* o = set->objects; o; o = o->next) {
        if (!Animated(o))
            continue;
        if (SceneObjectAnim* anim = o->special->Anim())
            anim->lastAppliedTime = -1.0f; // applied again even when unchanged
        o->special->GotoAnimTime(o->special->GetAnimTime());
    }
}

namespace {
// Does not advance any time itself: it corrects the times it finds, stops objects that have
// arrived and derives the set's state from the result.
void UpdateSet(GameAnimSet* set)
{
    // Kept to tell, at the bottom, a set that has just stopped from one that was not playing
    // before.
    const uint16_t old = set->flags;
    set->flags &= ~(kGameAnimSetPlaying | kGameAnimSetStopped);
    set->playedFrames = set->minFrames;
    set->state = kGameAnimAtStart;
    bool anyEngine = false, allEnd = true, allStart = true, forwards = true;
    float longest = -1.0f;
    const float target = set->targetFrames;
    for (GameAnimObj* o = set->objects; o; o = o->next) {
        if (!o->special || !TakesPart(o))
            continue;
        anyEngine = anyEngine || EngineActive(o->special);
        if (!(o->flags & kGameAnimObjAnimated))
            continue;
        KuboSpecial* s = o->special;
        const float d = Direction(o), start = o->startFrame, end = o->endFrame;
        const float before = s->GetAnimTime();
        float t = before, w = s->GetAnimSpeed();
        // A range of one frame has nothing to wrap through.
        const bool loops = s->IsAnimFlag27() && !(o->flags & kGameAnimObjZeroLength);
        if (target != 0.0f) {
            const float p = FramesPlayed(o, t);
            // Tests whether the target was reached or passed in the direction of travel, so a fast
            // object cannot run past it.
            if (w * d >= 0.0f ? p >= target : p <= target) {
                // Converts the target back to a time: target 5 in the range 30 to 10 is 30 - 4 =
                // 26.
                t = start + d * (target - 1.0f);
                w = 0.0f;
                s->SetAnimSpeed(0.0f);
                s->SetAnimFlag24(0);
            }
        }
        // At or past the end. An object moving back towards the start is held at the end and keeps
        // running, one that does not loop stops there, and one that loops wraps with its
        // overshoot: in 1 to 20, time 21.5 becomes 2.5.
        if (d * t >= d * end) {
            if (w * d < 0.0f)
                t = end;
            else if (!loops) {
                t = end;
                s->SetAnimFlag24(0);
            } else
                t = t - end + start;
        }
        // The same at the start, so an object just setting off forwards is not stopped. A loop
        // running backwards in 1 to 20 takes time -0.5 to 18.5.
        if (d * t <= d * start) {
            if (w * d > 0.0f)
                t = start;
            else if (!loops) {
                t = start;
                s->SetAnimFlag24(0);
            } else
                t = end - (start - t);
        }
        if (t != before) {
            s->SetAnimTime(t);
            s->GotoAnimTime(t);
        }
        // One running object keeps the whole set playing, and one running backwards makes the
        // whole set count as backwards.
        if (s->IsAnimFlag24()) {
            set->flags |= kGameAnimSetPlaying;
            if (w * d < 0.0f)
                forwards = false;
        }
        if (d * t < d * end)
            allEnd = false;
        if (d * t > d * start)
            allStart = false;
        if (Length(o) > longest) {
            longest = Length(o);
            set->playedFrames = ClampFrames(set, FramesPlayed(o, t));
        }
    }
    const bool playing = (set->flags & kGameAnimSetPlaying) != 0;
    // The engine's active flags are rewritten only when they disagree with the set, and then for
    // every special in it, static ones included.
    if (playing != anyEngine)
        for (GameAnimObj* o = set->objects; o; o = o->next)
            SetEngineActive(o->special, playing ? 1 : 0);
    if (playing) {
        set->state = forwards ? kGameAnimForwards : kGameAnimBackwards;
        return;
    }
    set->state = allEnd ? kGameAnimAtEnd : !allStart ? kGameAnimBetween : kGameAnimAtStart;
    // Starting a set gives it the playing flag, so even one that stops on its first update goes
    // through the finished list.
    if (!(old & kGameAnimSetPlaying))
        GameAnimSet_StopUpdating(set);
    else
        GameAnimSet_Finish(set);
}
} // namespace

void GameAnimSys_Update(GameAnimSys* system)
{
    if (!system)
        return;
    // The last update's finished sets are cleared before the new pass, so a set that finishes
    // below stays listed until the next call.
    while (GameAnimSetNode* node = system->finished.head) {
        GameAnimSet* set = node->set;
        set->flags &= ~(kGameAnimSetStopped | kGameAnimSetFinished);
        ListRemove(system->finished, set->finishedNode);
    }
    for (GameAnimSetNode* node = system->updating.head; node;) {
        GameAnimSetNode* next = node->next; // the set may leave the list
        UpdateSet(node->set);
        node = next;
    }
}

// --- queries ------------------------------------------------------------------

float GameAnimSet_GetPlayedFrames(GameAnimSet* set)
{
    if (!set)
        return 0.0f;
    // Zero stands for not known, as after a progress restore; the value is then worked out from
    // the longest animated object and stored.
    if (set->animatedCount == 0 || set->playedFrames != 0.0f)
        return set->playedFrames;
    float longest = -1.0f;
    for (GameAnimObj* o = set->objects; o; o = o->next)
        if (Animated(o) && Length(o) > longest) {
            longest = Length(o);
            set->playedFrames = ClampFrames(set, FramesPlayed(o, o->special->GetAnimTime()));
        }
    return set->playedFrames;
}

namespace {
GameAnimObj* FirstAnimated(GameAnimSet* set)
{
    for (GameAnimObj* o = set ? set->objects : nullptr; o; o = o->next)
        if (Animated(o))
            return o;
    return nullptr;
}
} // namespace

// Follows the first animated object, not the longest. Time 15 in the range 10 to 30 gives 5 / 20 =
// 0.25.
float GameAnimSet_GetPhase(GameAnimSet* set)
{
    GameAnimObj* o = FirstAnimated(set);
    if (!o)
        return 0.0f;
    const float span = Length(o) - 1.0f;
    const float played = FramesPlayed(o, o->special->GetAnimTime()) - 1.0f;
    // A range of one frame has no span to divide by, so it counts as complete unless its time lies
    // before it.
    const float phase = span > 0.0f ? played / span : (played >= 0.0f ? 1.0f : 0.0f);
    return phase < 0.0f ? 0.0f : phase > 1.0f ? 1.0f : phase;
}

float GameAnimSet_GetSpeed(GameAnimSet* set)
{
    GameAnimObj* o = FirstAnimated(set);
    // This is the engine speed, with base speed and direction already applied, so a backwards
    // range playing forwards gives a negative value.
    return o ? o->special->GetAnimSpeed() : 0.0f;
}

float GameAnimSet_GetMinFrames(GameAnimSet* set) { return set ? set->minFrames : 0.0f; }
float GameAnimSet_GetMaxFrames(GameAnimSet* set) { return set ? set->maxFrames : 0.0f; }

int32_t GameAnimSet_GetAveragePosition(GameAnimSet* set, float* out, int32_t frameChoice, int32_t useAnimated,
                                       int32_t useStatic, uint32_t excludeMask)
{
    if (!set || !out || !set->objects)
        return 0;
    float sum[3] = {}, m[16];
    int32_t n = 0;
    for (GameAnimObj* o = set->objects; o; o = o->next) {
        // An object with any bit of the mask set is left out.
        if ((o->flags & excludeMask) || !ObjectMatrix(o, frameChoice, useAnimated, useStatic, false, m))
            continue;
        for (int c = 0; c < 3; ++c)
            sum[c] += m[12 + c];
        ++n;
    }
    // out is not written when no object counts.
    if (n == 0)
        return 0;
    for (int c = 0; c < 3; ++c)
        out[c] = sum[c] / float(n);
    return 1;
}

int32_t GameAnimSet_GetBounds(GameAnimSet* set, float* centre, float* extent, float* xzRadius, int32_t frameChoice,
                              int32_t useAnimated, int32_t useStatic, uint32_t excludeMask)
{
    if (!set || !centre)
        return 0;
    float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f}, m[16];
    bool any = false;
    for (GameAnimObj* o = set->objects; o; o = o->next) {
        // For the current time this uses the scene object's own matrix, where
        // GameAnimSet_GetAveragePosition asks the animation.
        if ((o->flags & excludeMask) || !ObjectMatrix(o, frameChoice, useAnimated, useStatic, true, m))
            continue;
        // Three quarters of the radius is used, so an object of radius 4 reaches 3 to each side of
        // its position.
        const float r = o->special->object->GetRadius() * 0.75f;
        for (int c = 0; c < 3; ++c) {
            lo[c] = std::fmin(lo[c], m[12 + c] - r);
            hi[c] = std::fmax(hi[c], m[12 + c] + r);
        }
        any = true;
    }
    if (!any)
        return 0;
    float half[3];
    for (int c = 0; c < 3; ++c) {
        centre[c] = (lo[c] + hi[c]) * 0.5f;
        half[c] = (hi[c] - lo[c]) * 0.5f;
    }
    // The extent is half the box's diagonal: half sizes 3, 12 and 4 give 13, and an xzRadius of 5.
    if (extent)
        *extent = std::sqrt(half[0] * half[0] + half[1] * half[1] + half[2] * half[2]);
    if (xzRadius) {
        const float sq = half[0] * half[0] + half[2] * half[2];
        *xzRadius = sq > 0.0f ? std::sqrt(sq) : 0.0f;
    }
    return 1;
}

KuboSpecial* GameAnimSet_FindObjectByName(GameAnimSet* set, const char* name)
{
    if (!set || !name)
        return nullptr;
    // Case is ignored and the first match wins.
    for (GameAnimObj* o = set->objects; o; o = o->next)
        if (o->special && o->special->Name() && RyStrICmp(o->special->Name(), name) == 0)
            return o->special;
    return nullptr;
}

uint32_t GameAnimSet_CountQuery(GameAnimSet* set, uint32_t query)
{
    uint32_t sum = 0;
    ForEachSpecial(set, [&](GameAnimObj* o) { sum += o->special->QueryState(query); });
    return sum;
}

// --- placement and drawing ----------------------------------------------------

namespace {
// Moves the owned copies by -origin, then by the matrix, each from its own
// pose or (fromTemplates) from its template's.
void MoveCopies(GameAnimSet* set, const float* origin, const float* matrix, bool fromTemplates)
{
    if (!matrix)
        return;
    static const float kZero[3] = {};
    const float* from = origin ? origin : kZero;
    ForEachSpecial(set, [&](GameAnimObj* o) {
        KuboSpecial* s = o->special;
        // Specials that are not copies stay where they are.
        if (!s->IsInstanceObject())
            return;
        // Without a template that has a scene object, the copy's own pose is used.
        KuboSpecial* pose = fromTemplates && s->templateSpecial && s->templateSpecial->object ? s->templateSpecial : s;
        float m[16];
        std::memcpy(m, pose->GetMatrix(), sizeof m);
        for (int c = 0; c < 3; ++c)
            m[12 + c] -= from[c];
        // An animated copy has just its position moved; the matrix's rotation reaches it only
        // through where that point lands.
        if (o->flags & kGameAnimObjAnimated) {
            float p[3];
            TransformPoint(m + 12, matrix, p);
            s->SetPosition(p);
            return;
        }
        float moved[16];
        RyMtxMul(moved, m, matrix);
        s->SetMatrix(moved);
    });
}
} // namespace

void GameAnimSet_ApplyMatrix(GameAnimSet* set, const float* origin, const float* matrix)
{
    // Starts from the current pose, so calling it repeatedly adds up, while placing from templates
    // does not build on earlier moves.
    MoveCopies(set, origin, matrix, false);
}

void GameAnimSet_PlaceFromTemplates(GameAnimSet* set, const float* origin, const float* matrix)
{
    MoveCopies(set, origin, matrix, true);
}

void GameAnimSet_PlaceAt(GameAnimSet* set, const float* origin, float* out, const float* position, uint16_t ax,
                         uint16_t ay, uint16_t az)
{
    float m[16];
    AnglesMatrix(m, position, ax, ay, az);
    if (out)
        std::memcpy(out, m, sizeof m);
    float from[3] = {};
    // Without an origin the set turns about the average start position of its objects; if none
    // counts, that stays at zero.
    if (origin)
        std::memcpy(from, origin, sizeof from);
    else
        GameAnimSet_GetAveragePosition(set, from, 1, 1, 1, 0);
    GameAnimSet_PlaceFromTemplates(set, from, m);
}

void GameAnimSet_Translate(GameAnimSet* set, const float* offset)
{
    if (!offset)
        return;
    ForEachSpecial(set, [&](GameAnimObj* o) {
        if (o->flags & kGameAnimObjNotTranslated)
            return;
        float m[16];
        std::memcpy(m, o->special->GetMatrix(), sizeof m);
        for (int c = 0; c < 3; ++c)
            m[12 + c] += offset[c];
        o->special->SetMatrix(m);
    });
}

void GameAnimSet_MoveCentreTo(GameAnimSet* set, const float* matrix)
{
    if (!set || !matrix)
        return;
    float centre[3] = {};
    int32_t n = 0;
    ForEachSpecial(set, [&](GameAnimObj* o) {
        const float* p = o->special->GetPosition();
        for (int c = 0; c < 3; ++c)
            centre[c] += p[c];
        ++n;
    });
    if (n == 0)
        return;
    for (float& c : centre)
        c /= float(n);
    ForEachSpecial(set, [&](GameAnimObj* o) {
        float p[3], m[16];
        std::memcpy(p, o->special->GetPosition(), sizeof p);
        std::memcpy(m, matrix, sizeof m);
        // Every object takes the matrix's rotation but keeps its unrotated offset from the centre:
        // objects at x 2 and 6 sent to x 100 land at 98 and 102.
        for (int c = 0; c < 3; ++c)
            m[12 + c] += p[c] - centre[c];
        o->special->SetMatrix(m);
    });
}

int32_t GameAnimSet_TransformObjects(GameAnimSet* set, const float* from, const float* to, uint16_t ax, uint16_t ay,
                                     uint16_t az, float scale, int32_t matrixMode, float opacity)
{
    if (!set || !from || !to)
        return 0;
    int32_t drawn = 0;
    // Draws the objects at the changed pose without moving them. from is subtracted before the
    // rotations and to added after, so a point at from lands on to before scaling.
    ForEachSpecial(set, [&](GameAnimObj* o) {
        SceneObject* object = o->special->object;
        if ((o->flags & kGameAnimObjNotTransformed) || !object)
            return;
        float m[16];
        // An object without an animation has no animated matrix: its own is its pose.
        if (matrixMode == 2 && o->special->Anim())
            o->special->GetMatrixAtTime(o->special->GetAnimTime(), m, 0, 0, 0);
        else
            object->GetMatrix(m);
        for (int c = 0; c < 3; ++c)
            m[12 + c] -= from[c];
        RyMtxRotateZ(m, az);
        RyMtxRotateX(m, ax);
        RyMtxRotateY(m, ay);
        for (int c = 0; c < 3; ++c)
            m[12 + c] += to[c];
        if (scale != 1.0f)
            RyMtxScaleUniform(m, scale);
        DrawObject(object, m, opacity);
        drawn = 1;
    });
    return drawn;
}

void GameAnimSet_DrawMirrored(GameAnimSet* set, int32_t axis, float offset)
{
    if (!set || axis < 1 || axis > 3 || !set->objects || !set->objects->special)
        return;
    const int k = axis - 1;
    // The first object sets the plane for the whole set, which is why it must have a special.
    const float plane = set->objects->special->GetPosition()[k] + offset;
    ForEachSpecial(set, [&](GameAnimObj* o) {
        SceneObject* object = o->special->object;
        if ((o->flags & kGameAnimObjNotMirrored) || !object || !object->IsVisible())
            return;
        float m[16];
        object->GetMatrix(m);
        // Flips the chosen axis in the three direction rows; the position is then reflected in the
        // plane, so with the plane at 5 a position of 8 becomes 2.
        for (int r = 0; r < 3; ++r)
            m[4 * r + k] = -m[4 * r + k];
        m[12 + k] = 2.0f * plane - m[12 + k];
        object->Draw(m, 0);
    });
}

// --- per-object setters -------------------------------------------------------

void GameAnimSet_ForEachObjectCall(GameAnimSet* set, int32_t visible)
{
    ForEachSpecial(set, [&](GameAnimObj* o) { o->special->SetVisible(visible); });
}

void GameAnimSet_SetObjectsMode(GameAnimSet* set, int32_t loop)
{
    ForEachSpecial(set, [&](GameAnimObj* o) {
        if (o->flags & kGameAnimObjAnimated)
            o->special->SetAnimFlag27(loop);
    });
}

void GameAnimSet_SetObjectsFlagB(GameAnimSet* set, int32_t on)
{
    ForEachSpecial(set, [&](GameAnimObj* o) { o->special->EnableObject(on); });
}

void GameAnimSet_RestoreObjectsEnabled(GameAnimSet* set)
{
    ForEachSpecial(set, [&](GameAnimObj* o) {
        o->special->EnableObject((o->special->flags & kSpecialStartEnabled) ? 1 : 0);
    });
}

void GameAnimSet_SetObjectsInstanceByte(GameAnimSet* set, uint8_t value, int32_t raiseOnly)
{
    ForEachSpecial(set, [&](GameAnimObj* o) {
        SceneObject* object = o->special->object;
        if (!object)
            return;
        const uint8_t current = ClassObject_GetUserByte(object);
        // With raiseOnly a current value of 5 survives a request for 3; without it the byte
        // becomes 3.
        ClassObject_SetUserByte(object, raiseOnly && current > value ? current : value);
    });
}

void GameAnimSet_SetObjectsFlag19(GameAnimSet* set, int32_t on)
{
    ForEachSpecial(set, [&](GameAnimObj* o) {
        if (o->special->object)
            o->special->object->SetStateBit(kSceneObjectKept, on != 0);
    });
}

void GameAnimSet_SetSpecialFlag0(GameAnimSet* set, int32_t on)
{
    ForEachSpecial(set, [&](GameAnimObj* o) {
        o->special->flags = on ? o->special->flags | 0x1u : o->special->flags & ~0x1u;
    });
}

void GameAnimSet_SetSpecialFlag1(GameAnimSet* set)
{
    ForEachSpecial(set, [&](GameAnimObj* o) { o->special->flags |= 0x2u; });
}

void GameAnimSet_CallInstanceSlot16(GameAnimSet* set, int32_t value)
{
    ForEachSpecial(set, [&](GameAnimObj* o) {
        // The low eight bits of the value are passed on.
        if (o->special->object)
            o->special->object->SetDisplayFlags(uint8_t(value));
    });
}

void GameAnimSet_SetGroupSwitch(GameAnimSet* set, int32_t on)
{
    ForEachSpecial(set, [&](GameAnimObj* o) { o->special->SetPartsVisible(on); });
}

void GameAnimSet_SetEngineField176(GameAnimSet* set, int32_t value)
{
    ForEachSpecial(set, [&](GameAnimObj* o) { o->special->SetEngineField176(uint32_t(value)); });
}

// --- progress -----------------------------------------------------------------

namespace {
GizmoProgressItem* ProgressBytes(GizmoProgress* record)
{
    // The states live in the record's first item; null when the record has no items.
    return record && record->count > 0 && record->items ? record->items[0] : nullptr;
}
} // namespace

GizmoProgress* GameAnimSys_CreateProgress(WorldInfo* owner)
{
    GameAnimSys* system = GameAnimSys_OfLevel(owner);
    if (!system)
        return nullptr;
    auto* record = new (std::nothrow) GizmoProgress(1);
    if (!record)
        return nullptr;
    // Allocates one byte per set listed at this moment, so sets should be registered before the
    // record is created.
    if (GizmoProgressItem* bytes = ProgressBytes(record))
        bytes->AllocBytes(system->allSets.count);
    return record;
}

void GameAnimSys_ClearProgress(WorldInfo*, GizmoProgress* record)
{
    if (GizmoProgressItem* bytes = ProgressBytes(record))
        bytes->Fill(0);
}

void GameAnimSys_SaveProgress(WorldInfo* owner, GizmoProgress* record)
{
    GameAnimSys* system = GameAnimSys_OfLevel(owner);
    GizmoProgressItem* bytes = ProgressBytes(record);
    if (!system || !bytes)
        return;
    int32_t i = 0;
    // A set's byte is found by its place in the list of all sets, so saving and restoring need the
    // same sets in the same order.
    for (GameAnimSetNode* node = system->allSets.head; node; node = node->next, ++i)
        bytes->SetByte(i, uint8_t(node->set->state));
}

void GameAnimSys_RestoreProgress(WorldInfo* owner, GizmoProgress* record)
{
    GameAnimSys* system = GameAnimSys_OfLevel(owner);
    GizmoProgressItem* bytes = ProgressBytes(record);
    if (!system || !bytes)
        return;
    int32_t i = 0;
    for (GameAnimSetNode* node = system->allSets.head; node; node = node->next, ++i) {
        GameAnimSet* set = node->set;
        // Marks the played frames as unknown, so that GameAnimSet_GetPlayedFrames works them out
        // when asked.
        set->playedFrames = 0.0f;
        set->state = bytes->GetByte(i);
        // A set saved while running goes back on the updating list; its objects' times and speeds
        // are not part of the record.
        if (set->state == kGameAnimForwards || set->state == kGameAnimBackwards)
            GameAnimSet_StartUpdating(set);
        else
            Unschedule(set); // the saved state stands
    }
}
