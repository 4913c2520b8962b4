/*
 * Finds obstacles, decides when they are triggered, and moves them through start, hold and return.
 * Presence, weight, studs, drive input and bolts are the triggers; most of them only set flag bits
 * or a direction, which the state machine or the start and return routines then turn into play of
 * the animation set. Reset must have resolved the objects' body ids before standing tests or body
 * hits can match. The list of presence points and the candidate cache are shared by all obstacles,
 * so presences are to be added before the triggers run, and the cache is bracketed by its begin
 * and end calls. The manager's methods join this to loading, bolts and aiming.
 */
#include "game/gizmos/GizmoObstacle.h"

#include "game/builder/BuilderRunEnd.h"
#include "game/camera/CharacterCamera.h"
#include "game/camera/GameCamera.h"
#include "game/characters/CharacterInstance.h"
#include "game/controls/GamePads.h"
#include "game/characters/AimTarget.h"
#include "game/characters/CharacterTechno.h"
#include "game/gizmos/GameAnimSet.h"
#include "game/gizmos/GizmoAimScan.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoTypes.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/levels/GameWorld.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rystring.h"

#include <cmath>
#include <cstring>

namespace {
// Each entry keeps the caller's pointer to the point, not its coordinates, so the floats must stay
// alive until the list is cleared. Entries from gPresenceCount on are stale.
ObstaclePresence gPresences[kObstacleMaxPresences];
int32_t gPresenceCount = 0;

// Left squared to save the root; callers compare it with squared radii.
float DistanceSquared(const float* a, const float* b)
{
    const float x = a[0] - b[0], y = a[1] - b[1], z = a[2] - b[2];
    return x * x + y * y + z * z;
}

bool OwnsObject(GizmoObstacle* o, int32_t id);
bool StandsOnOwnObject(GizmoObstacle* o, const ObstacleCharacter& c);

template <typename F>
void ForEach(GizmoObstacleManager* manager, F&& f)
{
    if (!manager)
        return;
    // The next link is read after f has run, so f must not unlink or delete the gizmo it is given.
    // Gizmos of another class are passed over.
    for (GizmoBase* g = manager->gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g))
        if (auto* o = dynamic_cast<GizmoObstacle*>(g))
            f(o);
}
// The obstacle nearest to the point by squared distance (from 1e9, the first of equals), among those
// for which at(o, where) answers true and gives the point to measure to.
template <typename At>
GizmoObstacle* Nearest(WorldInfo* level, const float* point, float* outDistance, At&& at)
{
    GizmoObstacle* best = nullptr;
    float bestDistance = 1.0e9f;
    if (point)
        ForEach(GizmoObstacle_Manager(level), [&](GizmoObstacle* o) {
            // The position is only the default; the callback may overwrite it with a better point
            // to measure to.
            float where[3] = {o->position[0], o->position[1], o->position[2]};
            if (!at(o, where))
                return;
            const float d = DistanceSquared(point, where);
            // The strict comparison makes the first of equals win. It also leaves out anything
            // from about 31,600 units away, since the start value is a squared distance.
            if (d < bestDistance) {
                bestDistance = d;
                best = o;
            }
        });
    // Written even when nothing was found, in which case it is 1e9.
    if (outDistance)
        *outDistance = bestDistance;
    return best;
}
} // namespace

bool GizmoObstacle::InTriggerSphere(const float* point) const
{
    // A point exactly on the surface is outside, and a radius of 0 holds no point at all.
    return DistanceSquared(point, triggerPoint) < triggerRadius * triggerRadius;
}

bool GizmoObstacle::InTriggerBox(const float* point) const
{
    const float v[3] = {point[0] - triggerPoint[0], point[1] - triggerPoint[1], point[2] - triggerPoint[2]};
    float t[3];
    // Turning by the negative angle brings the offset into the box's own axes, so that plain range
    // tests suffice.
    RyVecRotateY(t, v, -static_cast<int32_t>(boxAngle));
    // The box stands on the trigger point instead of being centred on it: with a half size of 1 in
    // height it reaches from -0.02 to 1. The small margin below admits feet that sink slightly
    // under the point.
    return std::fabs(t[0]) <= boxHalfSize[0] && t[1] >= -0.02f && t[1] <= boxHalfSize[1] &&
           std::fabs(t[2]) <= boxHalfSize[2];
}

// A result above 0 puts the presence trigger into weight mode. An explicit weight wins; otherwise
// flag 0x8000 or a push plate (runtime flag 0x2000) asks for 1, and 0 means plain presence.
float GizmoObstacle::NeededWeight() const
{
    if (requiredWeight != 0.0f)
        return requiredWeight;
    return (obstacleFlags & 0x8000) || (runtimeFlags & 0x2000) ? 1.0f : 0.0f;
}

void GizmoObstacle_AddPresence(const float* point, uint32_t tag, std::uintptr_t owner)
{
    // When the list is full, further presences are dropped without notice.
    if (!point || gPresenceCount >= kObstacleMaxPresences)
        return;
    gPresences[gPresenceCount++] = {tag, point, owner};
}

// Only the count is reset, so presence pointers obtained earlier must not be used after this call.
void GizmoObstacle_ClearPresences() { gPresenceCount = 0; }

int32_t GizmoObstacle_PresenceCount() { return gPresenceCount; }

const ObstaclePresence* GizmoObstacle_Presence(int32_t index)
{
    return index >= 0 && index < gPresenceCount ? &gPresences[index] : nullptr;
}

GizmoObstacleManager* GizmoObstacle_Manager(WorldInfo* level)
{
    GizmoSys* sys = GizmoWorld_GizmoSys(level);
    // A negative type id means the obstacle type is not registered. Callers get null and treat it
    // as a level without obstacles.
    if (!sys || GizmoObstacle_TypeId < 0)
        return nullptr;
    return dynamic_cast<GizmoObstacleManager*>(GizmoSys_GetManager(sys, GizmoObstacle_TypeId));
}

void GizmoObstacleManager::OnGizmoRemoved(GizmoBase* gizmo)
{
    // Compared as base pointers, so the removed gizmo need not be cast to an obstacle at this
    // point.
    if (gizmo && static_cast<GizmoBase*>(currentTarget) == gizmo) {
        currentTarget = nullptr;
        currentTargetTimer = 0.0f;
    }
}

// Returns the marked target and its timer. The timer is set to 0 first, so every path that returns
// null also reports 0.
GizmoObstacle* GizmoObstacle_CurrentTarget(WorldInfo* level, float* timer)
{
    if (timer)
        *timer = 0.0f;
    GizmoObstacleManager* m = GizmoObstacle_Manager(level);
    if (!m || !m->currentTarget)
        return nullptr;
    // Only a gizmo still in the list counts: a deleted one leaves the mark behind.
    for (GizmoBase* g = m->gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g))
        if (g == m->currentTarget) {
            if (timer)
                *timer = m->currentTargetTimer;
            return m->currentTarget;
        }
    // Clearing a stale mark saves the list walk on later calls.
    m->currentTarget = nullptr;
    return nullptr;
}

GizmoObstacle* GizmoObstacle_FindByMask(WorldInfo* level, const float* point, uint32_t mask, float* outDistance,
                                        bool liveOnly, const GizmoObstacle* excluded)
{
    // A mask of 0 can match nothing, so a null point is passed to skip the walk; the distance then
    // reads 1e9.
    return Nearest(level, mask ? point : nullptr, outDistance, [&](GizmoObstacle* o, float*) {
        if (o == excluded || !(o->gameFlags & mask))
            return false;
        const int32_t state = o->PlayState();
        // In a live search the obstacle must be on, not destroyed, and in play state -1 or 0; one
        // that has been started no longer qualifies.
        return !liveOnly || (o->IsOn() && !o->Destroyed() && (state == -1 || state == 0));
    });
}

GizmoObstacle* GizmoObstacle_FindByName(WorldInfo* level, const char* name, bool activeOnly)
{
    GizmoObstacle* found = nullptr;
    if (!name)
        return nullptr;
    ForEach(GizmoObstacle_Manager(level), [&](GizmoObstacle* o) {
        // The walk cannot be broken off, so once a match is found this test turns the remaining
        // obstacles away.
        if (found || !(o->flags & kGizmoVisible) || (activeOnly && !(o->flags & kGizmoActive)) || o->Destroyed())
            return;
        if (RyStrICmp(o->name, name) == 0)
            found = o;
    });
    return found;
}

namespace {
bool AveragePosition(GizmoObstacle* o, float* out)
{
    return GizmoObstacle_AveragePosition(o->animSetPtr, out);
}
} // namespace

GizmoObstacle* GizmoObstacle_FindNearest(WorldInfo* level, const float* point, bool useObjects, float* outDistance,
                                         int32_t kind)
{
    return Nearest(level, point, outDistance, [&](GizmoObstacle* o, float* where) {
        if (!o->IsOn() || o->Destroyed() || (kind != -1 && o->kind != kind))
            return false;
        // With useObjects an obstacle that has a set is measured at its objects' average position,
        // and is left out if that cannot be had. One without a set keeps its own position.
        return !(useObjects && o->animSetPtr) || AveragePosition(o, where);
    });
}

GizmoObstacle* GizmoObstacle_FindWhipTarget(WorldInfo* level, const ObstacleCharacter* c, bool activeOnly)
{
    if (!c || !c->point)
        return nullptr;
    return Nearest(level, c->point, nullptr, [&](GizmoObstacle* o, float* where) {
        // Only kind 7 with an animation set can be a whip target.
        if (o->kind != 7 || !o->animSetPtr || o->Destroyed() || (activeOnly && !(o->flags & kGizmoActive)))
            return false;
        const bool pad = c->padDriven || c->computerPlayer;
        const bool pushPlate = (o->runtimeFlags & 0x2000) != 0;
        // An obstacle reserved for a player group admits only characters run by a player or the
        // computer, and only those of that group.
        if (o->playerFilter >= 0 && (!pad || c->playerGroup != o->playerFilter))
            return false;
        // Standing on the obstacle is required with flag 0x10 when no group is set, and on a push
        // plate in any case. A group obstacle with flag 0x10 that is not a push plate skips this
        // test.
        if ((o->playerFilter < 0 || pushPlate) && ((o->obstacleFlags & 0x10) || pushPlate) &&
            (!pad || !StandsOnOwnObject(o, *c)))
            return false;
        return AveragePosition(o, where);
    });
}

ObstacleObjectRef* GizmoObstacle_FindObject(GizmoObstacle* o, int32_t engineId)
{
    // Runtime flag 0x200 says that at least one object has a body id. The -1 test matters because
    // objects without a body hold -1 and would otherwise match.
    if (!o || !(o->runtimeFlags & 0x200) || engineId == -1)
        return nullptr;
    for (ObstacleObjectRef& ref : o->objects)
        if (ref.engineId == engineId)
            return &ref;
    return nullptr;
}

int32_t GizmoObstacle_IsPointInside(GizmoObstacle* o, const float* origin, const float* aimOffset,
                                    const float* hitOffset, int32_t bodyId)
{
    if (!o || !origin || !aimOffset || !hitOffset)
        return 0;
    // A stop on one of the obstacle's own bodies settles it, whatever the distance.
    if (bodyId != -1 && OwnsObject(o, bodyId))
        return 1;
    const bool activeObjects = (GizmoObstacle_SetState(o->animSetPtr) & kObstacleSetActiveObjects) != 0;
    // The looser sphere test is kept for obstacles with animated objects but no body of their own,
    // and only if presence or a bolt can set them off (flags 0x800 and 0x1000).
    if (!activeObjects || (o->runtimeFlags & 0x200) || !(o->obstacleFlags & (0x800 | 0x1000)))
        return 0;
    const float at[3] = {origin[0] + hitOffset[0], origin[1] + hitOffset[1], origin[2] + hitOffset[2]};
    return DistanceSquared(at, o->centre) < o->radius * o->radius ? 1 : 0;
}

GizmoObstacle* GizmoObstacle_GetCameraObstacle(WorldInfo* level)
{
    GizmoObstacleManager* manager = GizmoObstacle_Manager(level);
    // This and the builder version read the same field and divide it by the builderCamera hook:
    // for a given level at most one of them returns the obstacle.
    if (!manager || (gGizmoObstacle.builderCamera && gGizmoObstacle.builderCamera(level)))
        return nullptr;
    return dynamic_cast<GizmoObstacle*>(manager->cameraObstacle);
}

GizmoObstacle* GizmoObstacle_GetBuilderCameraObstacle(WorldInfo* level)
{
    GizmoObstacleManager* manager = GizmoObstacle_Manager(level);
    if (!manager || !gGizmoObstacle.builderCamera || !gGizmoObstacle.builderCamera(level))
        return nullptr;
    return dynamic_cast<GizmoObstacle*>(manager->cameraObstacle);
}

uint64_t GizmoObstacle_TotalStudValue(GizmoObstacleManager* manager)
{
    uint64_t total = 0;
    ForEach(manager, [&](GizmoObstacle* o) { total += o->studValue; });
    return total;
}

// Only records the request; the animation moves when GizmoObstacle_TriggerDriven next runs. The
// sign gives the way to play and 0 means stop.
void GizmoObstacle_Drive(GizmoObstacle* obstacle, float direction)
{
    if (!obstacle)
        return;
    obstacle->runtimeFlags |= kObstacleDriven;
    obstacle->direction = direction;
}

void GizmoObstacleManager::ResolveLinks(WorldInfo*)
{
    // Marks obstacles that name a trigger character, since the name has yet to be matched to one.
    ForEach(this, [](GizmoObstacle* o) {
        if (o->triggerCharacterName[0])
            o->runtimeFlags |= kObstacleWaitsCharacter;
    });
}

void GizmoObstacleManager::EndLoad(WorldInfo* level)
{
    const bool designated = GizmoObstacle_DesignatedLevel(level);
    ForEach(this, [&](GizmoObstacle* o) {
        if (designated && RyStrICmp(o->name, "CHEST_SNAP") == 0)
            o->settleFlags |= 0x1;
    });
    // Obstacles may be read before the destroyables they name, so the link is looked up again
    // here. The waiting bit stays set when the name is still not found.
    ForEach(this, [&](GizmoObstacle* o) {
        if (!o->blowUpRef || !(o->runtimeFlags & kObstacleWaitsBlowUp))
            return;
        o->blowUpRef->gizmo = GizmoObstacle_FindDestroyable(level, o->blowUpRef->name);
        if (o->blowUpRef->gizmo)
            o->runtimeFlags &= ~kObstacleWaitsBlowUp;
    });
}

namespace {
void Play(GizmoObstacle* o, float speed) { GameAnimSet_Play(o->animSetPtr, speed, 0, 0); }
} // namespace

void GizmoObstacle_Start(GizmoObstacle* o)
{
    if (!o || !o->animSetPtr)
        return;
    // The level's sets keep no one-way flag: every set plays both ways.
    if (o->direction < 0.0f) {
        // The negative direction carries over to the speed: direction -0.5 with return speed 2
        // plays at -1.
        Play(o, o->direction * o->returnSpeed);
    } else {
        // A direction that is not a number plays forward.
        Play(o, (std::isnan(o->direction) ? 1.0f : o->direction) * o->forwardSpeed);
        // Only a forward start loads the hold timer, which counts how long the obstacle stays
        // before it returns.
        o->holdTimer = o->holdTime;
    }
    // Obstacles without game flags play without telling the hook or the builder run.
    if (o->gameFlags) {
        if (gGizmoObstacle.startStop)
            gGizmoObstacle.startStop(o, 1);
        // A started goal or fail trigger ends a builder run.
        Builder_OnTriggerStarted(gCurrentWorld, o);
    }
}

namespace {
// The playing part of Return.
void PlayBack(GizmoObstacle* o)
{
    // Return plays against the current direction with the opposite speed setting: direction -1
    // with forward speed 2 plays at 2, direction 1 with return speed 3 plays at -3.
    if (o->direction < 0.0f)
        Play(o, -o->direction * o->forwardSpeed);
    else
        Play(o, -(std::isnan(o->direction) ? 1.0f : o->direction) * o->returnSpeed);
}
} // namespace

void GizmoObstacle_Return(GizmoObstacle* o)
{
    if (!o || !o->animSetPtr)
        return;
    if (o->gameFlags && gGizmoObstacle.startStop)
        gGizmoObstacle.startStop(o, 0);
    PlayBack(o);
}

// True tells the caller that the presence machine takes over from here; false means that this
// routine has done all there is to do.
bool GizmoObstacle_TriggerAuto(GizmoObstacle* o)
{
    if (o->obstacleFlags & 0x800) { // triggered by presence: the presence machine takes over
        o->stateFlags |= 0x08;
        return true;
    }
    const int32_t state = o->PlayState();
    // Starting only from states 0 and 4 keeps a set that is already under way from being started
    // again each frame.
    if (!(o->stateFlags & 0x08) && (state == 0 || state == 4))
        GizmoObstacle_Start(o);
    return false;
}

bool GizmoObstacle_TriggerAfterStart(GizmoObstacle* o)
{
    // These kinds wait at the start for a bolt, the flow graph or game code.
    if (!(o->obstacleFlags & 0x800) && !(o->stateFlags & 0x04) && o->PlayState() == 0)
        return false;
    // This bit switches detection off in GizmoObstacle_TriggerByPresence, so only its state
    // machine still runs for the obstacle.
    o->stateFlags |= 0x08;
    return true;
}

void GizmoObstacle_TriggerDriven(GizmoObstacle* o, float frameTime)
{
    if (!o->animSetPtr)
        return;
    if (o->PlayState() == 2 && o->holdTimer > 0.0f) {
        // While the hold lasts, drive input is ignored and the set is kept still. A timer of 0.05
        // with frames of 0.03 goes to 0.02 and then to exactly 0, never below.
        o->holdTimer = o->holdTimer > frameTime ? o->holdTimer - frameTime : 0.0f;
        GizmoObstacle_StopAndSettle(o);
        return;
    }
    if (!(o->runtimeFlags & kObstacleDriven))
        return;
    if (o->direction == 0.0f) {
        GizmoObstacle_StopAndSettle(o);
    } else {
        GizmoObstacle_Start(o);
    }
}

void GizmoObstacle_TriggerStuds(WorldInfo* level, GizmoObstacle* o)
{
    // Only an obstacle in state 0 is tested, so reaching the total does not start it over and
    // over.
    if (o->PlayState() != 0)
        return;
    // Sub-kinds 3 and 4 ask for builder pair 0 and 1. The pair must match and be non-zero, because
    // 0 against 0 would otherwise count as complete.
    if (o->subKind == 3 || o->subKind == 4) {
        int32_t current = 0, target = 0;
        if (gGizmoObstacle.builderPair && gGizmoObstacle.builderPair(level, o->subKind - 3, &current, &target) &&
            current != 0 && current == target)
            GizmoObstacle_Start(o);
        return;
    }
    // Sub-kind 0 counts the first player, 1 the second and 2 both together. With 300 and 250
    // studs, a requirement of 500 is met only by sub-kind 2. An empty slot adds nothing.
    int64_t total = 0;
    auto add = [&](int32_t slot) {
        int64_t value = 0;
        if (GizmoObstacle_StudCounter(level, slot, &value))
            total += value;
    };
    if (o->subKind == 0 || o->subKind == 2)
        add(0);
    if (o->subKind == 1 || o->subKind == 2)
        add(1);
    if (total >= static_cast<int64_t>(o->RequiredStuds()))
        GizmoObstacle_Start(o);
}

namespace {
// A bit of runtimeFlags; the same value in obstacleFlags has another meaning, the weight that
// fades with distance.
constexpr uint32_t kObstacleSwitchesToEnd = 0x8000;

void ToEnd(GameAnimSet* set)
{
    if (set)
        GameAnimSet_JumpToEnd(set);
}

void ToStart(GameAnimSet* set)
{
    if (set)
        GameAnimSet_JumpToStart(set);
}

// A held (switched-off) obstacle caught while moving, or one waiting to start, comes back on.
void ReviveHeld(GizmoObstacle* o)
{
    // Bit 0x01 marks an obstacle that Switch has turned off and 0x04 one that is waiting to start.
    // A held obstacle in any state other than 1 or 2 stays off.
    const int32_t state = o->PlayState();
    if (((o->stateFlags & 0x01) && (state == 1 || state == 2)) || (o->stateFlags & 0x04)) {
        o->stateFlags &= ~0x01;
        o->SetFlag(kGizmoActive, 1);
    }
}
} // namespace

void GizmoObstacle::SetActive(int32_t on)
{
    const bool wasActive = (flags & kGizmoActive) != 0;
    if (on) {
        // The jump happens only on the change from inactive to active, so a repeated call does not
        // throw a running animation back.
        if (!wasActive)
            (runtimeFlags & kObstacleSwitchesToEnd ? ToEnd : ToStart)(animSetPtr);
        SetFlag(kGizmoActive, 1);
        // Drops the switched-off mark, a pending bolt start and the mark left by a bolt hit that
        // finished the obstacle, so that old events do not act on it after it is turned on again.
        stateFlags &= ~(0x01 | 0x10 | 0x80);
        runtimeFlags &= ~(0x80u | 0x10000u);
        return;
    }
    if (wasActive) {
        // Bit 0x40 is set just for the length of the settling call and must be cleared straight
        // after it.
        stateFlags |= 0x40;
        GizmoObstacle_StopAndSettle(this);
        stateFlags &= ~0x40;
        // The jump comes after settling, so the end pose is the one that remains.
        if (runtimeFlags & kObstacleSwitchesToEnd)
            ToEnd(animSetPtr);
    }
    SetFlag(kGizmoActive, 0);
    runtimeFlags &= ~0x80u;
}

uint32_t GizmoObstacle::Switch(int32_t value, int32_t mode)
{
    // This runs in query mode too, so even asking can bring a held obstacle back on.
    ReviveHeld(this);
    const int32_t off = (stateFlags & 0x01) ? 1 : 0;
    // Mode bit 0x1 only asks whether a switch would have an effect. Value 1 means off, so asking
    // for 1 on an obstacle that is already off gives 0, unless mode bit 0x4 is set and the value
    // also equals the visible flag.
    if (mode & 0x1) {
        const int32_t visible = (flags & kGizmoVisible) ? 1 : 0;
        if (value == off && !((mode & 0x4) && value == visible))
            return 0;
        return value == 1 && (stateFlags & 0x04) ? 0 : 1;
    }
    if (value == 1) {
        stateFlags |= 0x40;
        if (runtimeFlags & kObstacleSwitchesToEnd)
            GizmoObstacle_Start(this);
        else
            GizmoObstacle_Return(this);
        stateFlags &= ~0x40;
        // The off mark is set after the play call, so the set is still moving while the obstacle
        // already counts as held. ReviveHeld looks for that combination at the next switch.
        stateFlags |= 0x01;
        SetFlag(kGizmoActive, 0);
    } else {
        stateFlags &= ~0x01;
        SetFlag(kGizmoActive, 1);
    }
    return 1;
}

void GizmoObstacle::Reset(WorldInfo* level)
{
    SetFlag(kGizmoActive, 1);
    SetFlag(kGizmoVisible, 1);
    direction = 1.0f;
    // Only the two lowest bits survive: 0x1F becomes 0x03. A switched-off mark therefore outlasts
    // a reset, although the active flag has been set.
    stateFlags &= 0x03;
    blinkTimer = 0.0f;
    // The bits for bodies, push plates and record flag 0x2 are cleared first because the loop
    // below only ever sets them.
    runtimeFlags &= ~(0x1u | 0x2u | 0x100u | 0x200u | 0x400u | 0x2000u | 0x10000u);
    if (kind == 13) {
        currentCount = 0;
        countedSource = 0;
    }
    if (animSetPtr) {
        for (size_t i = 0; i < objects.size(); ++i) {
            ObstacleObjectRef& ref = objects[i];
            ref.engineId = -1;
            // Records with flag 0x1 take no body and keep -1, so standing on them or hitting them
            // does not count for the obstacle.
            if (!(ref.recordFlags & 0x1)) {
                ref.engineId = GizmoObstacle_BodyId(level, this, static_cast<int32_t>(i));
                // One object with a body and record flag 0x4 is enough to make the whole obstacle
                // a push plate.
                if (ref.engineId != -1)
                    runtimeFlags |= (ref.recordFlags & 0x4) ? 0x200u | 0x2000u : 0x200u;
            }
            if (ref.recordFlags & 0x2)
                runtimeFlags |= 0x400;
        }
    }
    if (level)
        zoneIndex = GizmoObstacle_FindZone(level, position);
    // The trigger point is moved to the objects' average position before the bounds are worked
    // out, and stays as it was when no average can be had.
    if (obstacleFlags & 0x2)
        GizmoObstacle_AveragePosition(animSetPtr, triggerPoint);
    GizmoObstacle_UpdateBounds(this);
    if (gameFlags && gGizmoObstacle.startStop)
        gGizmoObstacle.startStop(this, 0);
    MarkObjectMoved(this);
}

namespace {
constexpr int32_t kMaxCandidates = 64;

bool OwnsObject(GizmoObstacle* o, int32_t id)
{
    // When the hook is set it replaces the record search completely, including that search's test
    // of runtime flag 0x200.
    if (gGizmoObstacle.isOwnObject)
        return gGizmoObstacle.isOwnObject(o, id);
    return GizmoObstacle_FindObject(o, id) != nullptr;
}

bool StandsOnOwnObject(GizmoObstacle* o, const ObstacleCharacter& c)
{
    return c.standObjectId != -1 && OwnsObject(o, c.standObjectId);
}

// Returns -1 when the id belongs to no object of the obstacle. As -1 has all bits set, callers
// must test for it before testing single bits.
int32_t ObjectFlags(GizmoObstacle* o, int32_t id)
{
    if (gGizmoObstacle.objectFlags)
        return gGizmoObstacle.objectFlags(o, id);
    const ObstacleObjectRef* ref = GizmoObstacle_FindObject(o, id);
    return ref ? ref->recordFlags : -1;
}

// Each flag narrows who may trigger: 0x4 needs a player slot, 0x20 a player in control, 0x400 a
// carried object, 0x4000 the first and 0x8 the second ability. A named trigger character shuts out
// all others.
bool Skipped(GizmoObstacle* o, const ObstacleCharacter& c)
{
    const uint32_t f = o->obstacleFlags;
    return c.excluded || (o->triggerCharacter && c.identity != o->triggerCharacter) ||
           ((f & 0x4) && c.playerIndex == 255) || ((f & 0x20) && !c.playerControlled) || ((f & 0x400) && !c.carrying) ||
           ((f & 0x4000) && !c.firstAbility) || ((f & 0x8) && !c.secondAbility);
}

// Steps of the start / hold / return machine once the trigger is decided.
void RunStateMachine(GizmoObstacle* o, float dt)
{
    const int32_t st = o->PlayState();
    // In mode 0 state 2 is final: the obstacle does not return.
    if (st == 2 && o->mode == 0)
        return;
    // The 0x20 latch carries the obstacle through start and hold without a trigger. It is started
    // until it reaches state 2, then the timer runs down and the latch falls; the return begins on
    // a later update.
    if (o->stateFlags & 0x20) {
        if (st != 2) {
            GizmoObstacle_Start(o);
            o->holdTimer = o->holdTime;
            return;
        }
        if (o->holdTimer > 0.0f)
            o->holdTimer -= dt;
        if (o->holdTimer <= 0.0f) {
            o->stateFlags &= ~0x20;
            o->holdTimer = 0.0f;
        }
        return;
    }
    // Except in mode 4, states 1 and 3 ignore the trigger until the movement is over.
    if (o->mode != 4 && (st == 1 || st == 3))
        return;
    if ((o->runtimeFlags & 0x80) || (o->stateFlags & (0x04 | 0x10))) {
        // A counting obstacle adds one for a source and then stays blocked while countedSource is
        // set, so a source that stays inside does not count again each frame. The count stops at
        // its target.
        if (o->kind == 13 && !o->countedSource && o->triggerSource) {
            o->countedSource = o->triggerSource;
            if (o->currentCount < o->targetCount)
                ++o->currentCount;
        }
        GizmoObstacle_Start(o);
        return;
    }
    auto playBack = [&] { GizmoObstacle_Return(o); };
    // Mode 4 holds after the trigger ends. With a hold time of 1 and frames of 0.25 the timer
    // reads 0.75 after the first untriggered frame in state 2, and the return starts on the
    // fourth.
    if (o->mode == 4 && st == 2 && o->holdTimer == 0.0f && o->holdTime > 0.0f) {
        o->holdTimer = o->holdTime;
    } else if (o->holdTimer <= 0.0f) {
        playBack();
        return;
    }
    if (st == 2) {
        o->holdTimer -= dt;
        if (o->holdTimer <= 0.0f) {
            o->holdTimer = 0.0f;
            playBack();
        }
    }
}
} // namespace

namespace {
// The candidates of one late update, asked once per list kind: the character list does not change
// while the obstacles run.
struct CandidateCache {
    // Index 0 holds all characters and index 1 the players alone. The valid marks mean something
    // only while frame is set.
    bool frame = false;
    bool valid[2] = {};
    int32_t count[2] = {};
    ObstacleCharacter list[2][kMaxCandidates];
};
CandidateCache gCandidates;
} // namespace

void GizmoObstacle_BeginCandidateFrame()
{
    // Opening a frame discards both lists, so the first request of each kind fetches afresh. The
    // end call is needed as well: without it later requests would go on getting old characters.
    gCandidates.frame = true;
    gCandidates.valid[0] = gCandidates.valid[1] = false;
}

void GizmoObstacle_EndCandidateFrame() { gCandidates.frame = false; }

// The list handed out lies in the shared cache, so it is overwritten when the same kind is fetched
// again; callers must not keep it.
int32_t GizmoObstacle_Candidates(WorldInfo* level, bool playersOnly, const ObstacleCharacter** out)
{
    const int32_t k = playersOnly ? 1 : 0;
    *out = gCandidates.list[k];
    if (gCandidates.frame && gCandidates.valid[k])
        return gCandidates.count[k];
    int32_t n = GizmoObstacle_Characters(level, playersOnly, gCandidates.list[k], kMaxCandidates);
    n = n < 0 ? 0 : (n > kMaxCandidates ? kMaxCandidates : n);
    gCandidates.count[k] = n;
    // Outside a frame nothing is marked valid, so each call asks the game again.
    gCandidates.valid[k] = gCandidates.frame;
    return n;
}

namespace {
// Weight mode: the characters' weights against the needed weight move the set by frames; false when the
// handler ends here (no latch).
bool WeighAndMove(GizmoObstacle* o, float total, bool forward, float needed)
{
    float ratio = total / needed;
    // Limits the ratio to the range -1 to 1: 30 against a needed 60 gives 0.5, and 90 gives 1. The
    // caller guarantees that needed is above 0.
    ratio = ratio < -1.0f ? -1.0f : (ratio > 1.0f ? 1.0f : ratio);
    if (ratio >= 1.0f)
        GizmoObstacle_MarkHint();
    float s = 0.0f, e = 0.0f;
    GizmoObstacle_FrameRange(o->animSetPtr, &s, &e);
    // The push frame replaces the end only when it lies strictly between start and end; both
    // orders are tested because a set may run from a high frame to a low one.
    if (o->pushFrame > 1.0f && ((o->pushFrame > s && o->pushFrame < e) || (o->pushFrame > e && o->pushFrame < s)))
        e = o->pushFrame;
    const float played = GameAnimSet_GetPlayedFrames(o->animSetPtr);
    float target = 0.0f;
    if (o->pushFrame <= 1.0f || played < o->pushFrame || ratio < 1.0f) {
        if (o->runtimeFlags & 0x2000) {
            if ((o->obstacleFlags & 0x100000) && !forward)
                ratio = -1.0f;
            // A push plate rests in the middle of its range. With frames 0 to 100 a ratio of 0.5
            // aims at 75 and -1 at 0; an ordinary weighed obstacle would aim at 50 for 0.5.
            const float m = (s + e) * 0.5f;
            target = m + (e - m) * ratio;
        } else {
            target = s + (e - s) * ratio;
        }
    } else if (o->mode == 4 && o->PlayState() == 2) {
        o->stateFlags |= 0x20;
        o->holdTimer = o->holdTime;
    } else if (o->mode == 4) {
        target = e;
    } else {
        o->stateFlags |= 0x20;
    }
    // With the latch set the state machine must take over. Otherwise the set is moved by frames
    // here and the caller has to stop, or the two would pull it different ways.
    if (o->stateFlags & 0x20)
        return true;
    GameAnimSet_MoveToFrame(o->animSetPtr, target, o->forwardSpeed, o->returnSpeed);
    return false;
}
} // namespace

void GizmoObstacle_TriggerByPresence(WorldInfo* level, GizmoObstacle* o, float dt)
{
    if (!o->animSetPtr)
        return;
    // The triggered bit is worked out anew on each call, so it must not survive from the frame
    // before.
    o->runtimeFlags &= ~0x80u;
    if (o->PlayState() == 2 && o->mode == 0)
        return;
    // Obstacles already released (0x08) or latched (0x20) skip detection but still go through the
    // state machine at the end.
    const bool detect = !(o->stateFlags & (0x08 | 0x20));
    if (detect) {
        const float needed = o->NeededWeight();
        const bool weightMode = needed > 0.0f;
        const bool pushPlate = (o->runtimeFlags & 0x2000) != 0;
        const float r2 = o->triggerRadius * o->triggerRadius;
        const bool box = o->BoxKind();
        // Starting from the squared radius means that anything chosen as nearest also lies inside
        // the sphere.
        float nearest = r2;
        bool found = false;
        const void* nearestCharacter = nullptr;
        o->triggerSource = 0;
        // Box kinds must pass both tests, so a box reaching beyond the trigger sphere is cut off
        // by it.
        auto inside = [&](const float* p) { return o->InTriggerSphere(p) && (!box || o->InTriggerBox(p)); };
        auto distance = [&](const float* p) { return DistanceSquared(p, o->triggerPoint); };
        const bool presenceKind = o->kind == 1 || o->kind == 2 || box;
        float specialDistance = r2;
        bool specialHit = false;
        if (presenceKind && o->triggerSpecial) {
            float at[3];
            if (GizmoObstacle_SpecialPosition(o->triggerSpecial, at) && inside(at)) {
                specialDistance = distance(at);
                specialHit = true;
            }
        }
        float camera[3];
        // The camera can stand in for a player only when nothing asks for a certain character,
        // group or weight on a plate. It sets no character, so the pusher becomes null if it alone
        // triggers.
        if ((o->kind == 1 || o->kind == 5) && (o->obstacleFlags & 0x80000) && o->playerFilter == -1 &&
            !(o->obstacleFlags & 0x2004435) && !pushPlate &&
            GizmoObstacle_CameraTarget(level, camera) && inside(camera)) {
            nearest = distance(camera);
            found = true;
        }
        if (presenceKind && !(o->obstacleFlags & 0x442D) && !o->triggerCharacterName[0] && !o->triggerSpecialName[0])
            for (int32_t i = 0; i < GizmoObstacle_PresenceCount(); ++i) {
                const ObstaclePresence* p = GizmoObstacle_Presence(i);
                const float d = distance(p->point);
                if (d < nearest && (!box || o->InTriggerBox(p->point))) {
                    nearest = d;
                    found = true;
                    // The owner of the nearest presence is remembered, and a counting obstacle
                    // uses it to tell one source from the next.
                    o->triggerSource = p->owner;
                }
            }
        uint32_t outside = 0;
        uint8_t* nearestTouch = nullptr;
        float total = 0.0f;
        bool forward = false;
        const ObstacleCharacter* list = nullptr;
        // Flags 0x4 and 0x20 reject anyone without a player slot or player control anyway, so the
        // short players-only list is enough. Flag 0x2000000 leaves characters out altogether.
        const int32_t n = !(o->obstacleFlags & 0x2000000)
                              ? GizmoObstacle_Candidates(level, (o->obstacleFlags & 0x24) != 0, &list)
                              : 0;
        for (int32_t i = 0; i < n && i < kMaxCandidates; ++i) {
            const ObstacleCharacter& c = list[i];
            if (!c.inPlay || !c.point)
                continue;
            // One bit per player in play: player 2 sets 4. Bits are cleared again as players are
            // found inside, so what remains is who is missing.
            if (c.playerIndex < 8)
                outside |= 1u << c.playerIndex;
            // Every test is a filter: the cheap distance goes first, and serves the nearest choice too.
            const float d = distance(c.point);
            if (!(d < r2) || (box && !o->InTriggerBox(c.point)))
                continue;
            if (Skipped(o, c))
                continue;
            const bool pad = c.padDriven || c.computerPlayer;
            // For kinds 2 and 6 other characters count only when they are riding or standing on
            // the obstacle.
            if ((o->kind == 2 || o->kind == 6) && !pad && !c.riding && !StandsOnOwnObject(o, c))
                continue;
            if (o->playerFilter >= 0 && (!pad || c.playerGroup != o->playerFilter))
                continue;
            const bool mustStand = (o->playerFilter < 0 || pushPlate) && ((o->obstacleFlags & 0x10) || pushPlate);
            if (mustStand && (!pad || !(o->runtimeFlags & 0x200) || !StandsOnOwnObject(o, c)))
                continue;
            const uint32_t bit = c.playerIndex < 8 ? 1u << c.playerIndex : 0u;
            if (weightMode) {
                outside &= ~bit;
                float weight = static_cast<float>(c.weight);
                if (o->obstacleFlags & 0x8000) {
                    // The weight fades with distance: at 1 unit from the point with radius 4 a
                    // weight of 40 counts as 30. A radius of 0 gives 0 rather than a division by
                    // zero.
                    const float fall = o->triggerRadius > 0.0f ? (o->triggerRadius - std::sqrt(d)) / o->triggerRadius : 0.0f;
                    weight *= fall < 0.0f ? 0.0f : (fall > 1.0f ? 1.0f : fall);
                }
                const int32_t standFlags = mustStand ? ObjectFlags(o, c.standObjectId) : 0;
                // The test for -1 must come first, because an unknown object would otherwise look
                // as if it had the back bit and its weight would count the wrong way.
                const bool back = standFlags != -1 && (standFlags & 0x4);
                if (back) {
                    total -= weight;
                } else {
                    total += weight;
                    forward = true;
                }
                continue;
            }
            if (d < nearest) {
                nearest = d;
                found = true;
                nearestCharacter = c.identity;
                nearestTouch = c.touchFlags;
                // Players who are inside but not nearest are ticked off only with flag 0x2000, the
                // one case where the mask is read.
                outside &= ~bit;
            } else if (o->obstacleFlags & 0x2000) {
                outside &= ~bit;
            }
        }
        if (weightMode) {
            if (!WeighAndMove(o, total, forward, needed))
                return;
        } else if (o->obstacleFlags & 0x1) {
            if (!found)
                o->runtimeFlags |= 0x80; // triggered while nobody is there
        } else if (found || specialHit) {
            if (!specialHit || (found && specialDistance <= nearest)) {
                // With flag 0x2000 every player in play must be inside. If player 0 is in and
                // player 1 is not, the mask is 2 and the trigger waits.
                if (!((o->obstacleFlags & 0x2000) && outside)) {
                    o->pusher = nearestCharacter;
                    o->runtimeFlags |= 0x80;
                    if (nearestTouch)
                        *nearestTouch |= 0x80;
                }
            } else {
                o->runtimeFlags |= 0x80;
            }
        }
    }
    RunStateMachine(o, dt);
}

int32_t GizmoObstacle_TakeHit(WorldInfo* level, GizmoObstacle* o, const float*, int32_t owner, float, void* bolt)
{
    if (!o || !o->IsOn() || o->Destroyed())
        return 0;
    // An owner of -1, a bolt without a player, is not asked for the ability.
    if (owner >= 0 && (o->obstacleFlags & 0x4000) &&
        !GizmoObstacle_PlayerHasFirstAbility(level, owner))
        return 0;
    if (gGizmoObstacle.acceptHit && !gGizmoObstacle.acceptHit(level, o, bolt))
        return 0;
    // Checked before flag 0x1000, so an obstacle with both flags is started, not finished at once.
    // The pusher changes only if the owner is a character under player control.
    if (o->obstacleFlags & 0x800) {
        o->stateFlags |= 0x10; // the state machine starts it
        if (owner >= 0)
            if (const void* character = GizmoObstacle_PlayerCharacter(level, owner))
                o->pusher = character;
        return 1;
    }
    // The hit finishes the obstacle right here without going through the state machine. The bounds
    // are updated after the jump so that they fit the end pose.
    if (o->obstacleFlags & 0x1000) {
        if (o->blowUpRef && o->blowUpRef->gizmo)
            GizmoObstacle_BlowUp(o, level);
        ToEnd(o->animSetPtr);
        GizmoObstacle_UpdateBounds(o);
        if (o->animSetPtr)
            GameAnimSet_ForEachObjectCall(o->animSetPtr, 0);
        o->stateFlags |= 0x80;
        return 1;
    }
    return 0;
}

uint32_t GizmoObstacleManager::BoltHit(WorldInfo* level, void* bolt, int32_t)
{
    int32_t body = -1, owner = -1;
    float position[3] = {}, strength = 0.0f;
    if (!bolt || !GizmoObstacle_BoltBody(bolt, &body, position, &owner, &strength) || body == -1)
        return 0;
    GizmoObstacle* hit = nullptr;
    ForEach(this, [&](GizmoObstacle* o) {
        // The first obstacle that owns the body takes the hit; runtime flag 0x200 cheaply rules
        // out those without bodies.
        if (!hit && o->IsOn() && !o->Destroyed() && (o->runtimeFlags & 0x200) && OwnsObject(o, body))
            hit = o;
    });
    if (!hit)
        return 0;
    GizmoObstacle_TakeHit(level, hit, position, owner, strength, bolt);
    return 1; // the bolt is used up whatever the obstacle answered
}

uint32_t GizmoObstacleManager::TestBoltOverlap(WorldInfo* level, void* character, const float* points, int32_t count,
                                               float pointRadius, const float* boxMin, const float* boxMax, void* bolt,
                                               int32_t, void*)
{
    ObstacleSweepBolt b;
    if (!points || count <= 0 || !boxMin || !boxMax || !GizmoObstacle_SweepBolt(bolt, &b))
        return 0;
    // Distances are measured from the shooter's centre if there is one, otherwise from the first
    // point.
    float from[3] = {points[0], points[1], points[2]};
    if (character)
        GizmoObstacle_CharacterCentre(character, from);
    GizmoObstacle* best = nullptr;
    float bestDistance = 1.0e9f;
    auto consider = [&](GizmoObstacle* o) {
        if (!o->IsOn() || o->Destroyed())
            return;
        const bool bodies = (o->runtimeFlags & 0x200) != 0;
        // An obstacle with bodies is left to BoltHit when the bolt belongs to a controlled player,
        // unless the bolt is locked on it.
        if (bodies && !(b.homing && b.homingTarget == o) && b.ownerPlayerControlled)
            return;
        // The cheap box test on each axis goes before the loop over the points.
        for (int32_t k = 0; k < 3; ++k)
            if (o->centre[k] + o->radius < boxMin[k] || o->centre[k] - o->radius > boxMax[k])
                return;
        // With a point radius of 0.1 and an obstacle radius of 0.4 the centres must be less than
        // 0.5 apart, so 0.25 squared.
        const float reach = (pointRadius + o->radius) * (pointRadius + o->radius);
        bool overlaps = false;
        for (int32_t i = count - 1; i >= 0 && !overlaps; --i)
            overlaps = DistanceSquared(points + 3 * i, o->centre) < reach;
        if (!overlaps)
            return;
        float d = DistanceSquared(from, o->centre);
        if (bodies) {
            // For obstacles with bodies the first point must come close to the centre itself:
            // within 0.25 for a bolt of radius 0.2.
            const float near = 0.05f + b.radius;
            const float first = DistanceSquared(points, o->centre);
            if (!(first < near * near))
                return;
            d = first;
        }
        if (d < bestDistance) {
            bestDistance = d;
            best = o;
        }
    };
    if (b.homing) {
        // A homing bolt is tested against its target alone, and only by the manager that owns the
        // target, so it flies past other obstacles.
        if (auto* target = dynamic_cast<GizmoObstacle*>(b.homingTarget); target && target->manager == this)
            consider(target);
    } else {
        ForEach(this, consider);
    }
    if (!best)
        return 0;
    // A refused hit turns the bolt away unless it may pass through. The bolt counts as handled in
    // both cases, and the callback runs for both.
    if (!GizmoObstacle_TakeHit(level, best, b.position, b.owner, b.strength, bolt)) {
        if (!b.passThrough) {
            float dir[3] = {best->centre[0] - b.position[0], best->centre[1] - b.position[1], best->centre[2] - b.position[2]};
            const float length = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
            // A bolt exactly at the centre has no direction; skipping the division leaves a zero
            // vector instead of invalid numbers.
            if (length > 0.0f)
                for (float& v : dir)
                    v /= length;
            GizmoObstacle_DeflectBolt(bolt, dir);
        }
    } else if (character) {
        // The shooter feels the hit: its pad rumbles and its camera jolts.
        auto* c = static_cast<CharacterInstance*>(character);
        Character_RumblePattern(c, 1.0f, 0);
        GameCam_JoltSmall(GameCam_ForCharacter(c));
    }
    if (gGizmoObstacle.boltHitCallback)
        gGizmoObstacle.boltHitCallback(character, points, 1);
    return 1;
}

void GizmoObstacle_Pull(GizmoObstacle* o, const void* character, float direction)
{
    // In mode 0 an obstacle in state 2 can be pulled again only with flag 0x100.
    if (!o || (o->mode == 0 && o->PlayState() == 2 && !(o->obstacleFlags & 0x100)))
        return;
    o->runtimeFlags |= kObstaclePulled;
    o->direction = direction;
    o->pusher = character;
    // Once the push frame has been reached the latch is set, so the obstacle finishes by itself
    // even if the character lets go.
    if (o->pushFrame > 1.0f && o->animSetPtr && GameAnimSet_GetPlayedFrames(o->animSetPtr) >= o->pushFrame)
        o->stateFlags |= 0x20;
}

GizmoHead* GizmoObstacleManager::FindTarget(CharacterInstance* character, const GizmoTargetSearch* search,
                                            float* outDistance, float* outPoint, float* outNormal, uint8_t*)
{
    GizmoAimScan scan;
    if (!GizmoAimScan_Begin(search, &scan))
        return nullptr;
    // The target the character already holds is set aside as a fallback, so any other admitted
    // obstacle in plain view is preferred to it.
    const GizmoBase* kept = character && gGizmoObstacle.keptAimTarget ? gGizmoObstacle.keptAimTarget(character) : nullptr;
    const float* o = scan.aim.origin;
    GizmoObstacle* best = nullptr;
    GizmoObstacle* fallback = nullptr;
    float bestDistance = scan.aim.maxSquared;
    // Only the manager's active list is walked, not all its gizmos.
    for (GizmoActiveNode* node = active.First(); node; node = CSListHeader<GizmoActiveNode>::Next(node)) {
        auto* obstacle = dynamic_cast<GizmoObstacle*>(node->gizmo);
        if (!obstacle || !obstacle->IsOn() || obstacle->Destroyed())
            continue;
        if (character && (obstacle->obstacleFlags & 0x4000) &&
            !Character_HasTechnoAbility(character))
            continue;
        float d = 0.0f;
        if (!GizmoAimScan_Admits(scan, obstacle->centre, &d))
            continue;
        if (obstacle == kept) {
            fallback = obstacle;
        } else if (d < bestDistance) {
            best = obstacle;
            bestDistance = d;
        }
    }
    // The sight ray is cast for the winner alone. If it is blocked the next nearest is not tried,
    // and only the kept target can still be returned.
    if (best && GizmoObstacle_AimBlocked(o, best))
        best = nullptr;
    GizmoObstacle* chosen = best ? best : fallback;
    if (!chosen)
        return nullptr;
    if (outPoint)
        std::memcpy(outPoint, chosen->centre, 3 * sizeof(float));
    // The fallback reports 1e9, so a caller comparing distances lets nearly any other target win.
    if (outDistance)
        *outDistance = best ? bestDistance : 1.0e9f;
    if (outNormal)
        outNormal[0] = outNormal[1] = outNormal[2] = 0.0f;
    return Gizmo_Handle(chosen);
}
