// Casting at spell-its: who may cast, starting, holding and ending the
// "SpellIt" action, the searches for a target piece, and the queries of the
// targeting, camera, use and hint code.

#include "game/gizmos/GizmoSpellIt.h"

#include "game/characters/CharacterPool.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/SpellItCharacter.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/basics/GameAngles.h"

#include <cstring>

// Moves a character into and out of the "SpellIt" action and finds the piece it should work on.
// Character_UpdateSpellIt reads the buttons, runs an ongoing cast down through castTimer, or else
// looks for a nearby piece and enters a cast at the use target. The searches walk the manager's
// gizmos and then the objects of their animation sets, and skip a pile that a player-slot
// character already casts at. Character and gizmo are linked through actionTarget, and autoBuild
// on the gizmo lets a cast go on without a held button. While the ids in gSpellItCaster are unset,
// Character_UpdateSpellIt starts nothing.
SpellItCasterHooks gSpellItCaster;

namespace {
const SpellItCasterHooks& C() { return gSpellItCaster; }
constexpr int32_t kPlayerSlots = 8;
constexpr int32_t kHintPositive = 8, kHintNegative = 9;

// An unset action id is -1, the same value EndCast leaves in actionId, so the id is tested first;
// without that a character with no action would count as casting.
bool InSpellIt(const SpellItCaster* c) { return C().spellItAction >= 0 && c->actionId == C().spellItAction; }

GizmoSpellItManager* Manager(WorldInfo* level)
{
    return gGizmoSpellItType >= 0
               ? dynamic_cast<GizmoSpellItManager*>(GizmoSys_GetManager(GizmoWorld_GizmoSys(level), gGizmoSpellItType))
               : nullptr;
}

void EnterCast(SpellItCaster* c, GizmoSpellIt* g)
{
    const int32_t anim = SpellItCaster_InSwimZone(c) ? C().swimAnim : C().spellitAnim;
    c->actionId = C().spellItAction;
    c->actionAnim = anim;
    c->castTimer = 0.5f;
    c->actionTarget = g;
    c->flags &= ~0x20000u;
    c->actionWord = 0;
    SpellItCaster_SetAction(c, C().spellItAction, anim);
}

void EndCast(SpellItCaster* c, float blend, float delay)
{
    c->actionId = -1;
    SpellItCaster_SetAction(c, -1, -1);
    SpellItCaster_BlendCamera(c, blend, delay);
}

// A pile is searchable when on, targetable, idle and not cast at by a player-slot character.
bool Searchable(GizmoSpellIt* g)
{
    // A set with objects can be aimed at.
    return g->IsOn() && GizmoSpellIt_SetObjectCount(g->animSet) > 0 && g->state == kSpellItIdle &&
           !GizmoSpellIt_PlayerCaster(g);
}

// The number passed to f counts the objects that have a special. It also advances past a part
// whose position can't be read, so the numbers of later parts don't shift when that happens.
template <typename F>
void ForEachPart(GizmoSpellIt* g, F&& f)
{
    const int32_t n = GizmoSpellIt_SetObjectCount(g->animSet);
    int32_t index = 0;
    for (int32_t i = 0; i < n; ++i) {
        SpellItAnimObject o{};
        if (!GizmoSpellIt_SetObject(g->animSet, i, &o) || !o.special)
            continue;
        float p[3];
        if (SpellItCaster_PartPosition(o.special, p))
            f(index, p);
        ++index;
    }
}

template <typename F>
void ForEachSpellIt(GizmoSpellItManager* m, F&& f)
{
    for (GizmoBase* b = m ? m->gizmos.First() : nullptr; b; b = CSListHeader<GizmoBase>::Next(b))
        if (auto* g = dynamic_cast<GizmoSpellIt*>(b))
            f(g);
}

// With altMode2 on, a player's plain cast button doesn't count. While altCastFlag is set, the
// alternative button counts just for a running cast that is marked as begun by aiming, so it can
// keep such a cast going but not begin one here. Characters not driven by a player keep to the
// plain button.
bool CastHeld(const SpellItCaster* c)
{
    if (gSpellItOptions.altMode2 && c->playerDriven) {
        if (C().altCastFlag && !(InSpellIt(c) && c->castByAiming))
            return false;
        return (c->buttonsHeld & kSpellItAltCastButton) != 0;
    }
    return (c->buttonsHeld & kSpellItCastButton) != 0;
}
} // namespace

SpellItCaster* GizmoSpellIt_PlayerCaster(GizmoSpellIt* g)
{
    for (int32_t i = 0; g && i < kPlayerSlots; ++i) {
        SpellItCaster* c = SpellItCaster_PlayerSlot(i);
        if (!c)
            continue;
        if ((c->playerDriven && InSpellIt(c) && c->actionTarget == g) || (c->usingWithSpellIt && c->usedObject == g))
            return c;
    }
    return nullptr;
}

bool GizmoSpellIt_CasterPresent(GizmoSpellIt* g) { return C().spellItAction >= 0 && GizmoSpellIt_PlayerCaster(g); }

// Refuses while the spell's animation already plays, so a cast isn't started over itself. A
// character in the middle of using something with the spell passes the action test even where its
// current action wouldn't allow a use.
int32_t Character_CanSpellIt(SpellItCaster* c)
{
    if (!c || gBuilderMode == 1)
        return 0;
    if (C().spellitAnim < 0 || !c->enabled || !(c->gameDataFlags & 0x8))
        return 0;
    if (!SpellItCaster_HasAnim(c, C().spellitAnim) || SpellItCaster_AnimPlaying(c, C().spellitAnim))
        return 0;
    if (!(SpellItCaster_ActionAllowsUse(c) || c->usingWithSpellIt))
        return 0;
    if (!SpellItCaster_HasItem(c))
        return 0;
    // The game gives no use permission per kind: a player may always cast.
    return 1;
}

// autoBuild is written before the null test on the character, so a call without one still marks
// the gizmo. When the marked gizmo builds by itself (altMode on, altMode2 off) the character stays
// out of the action and gets the camera blend; otherwise it has to enter the cast.
void GizmoSpellIt_StartCast(SpellItCaster* c, GizmoSpellIt* g, int32_t autoBuild, int32_t mark)
{
    if (!g)
        return;
    g->autoBuild = autoBuild ? 1 : 0;
    if (!c)
        return;
    const bool buildsItself = g->autoBuild && gSpellItOptions.altMode && !gSpellItOptions.altMode2;
    if (!buildsItself)
        EnterCast(c, g);
    if (C().altCastFlag && mark)
        c->castByAiming = true;
    SpellItCaster_BlendCamera(c, 0.75f, 0.0f);
}

void GizmoSpellIt_StopCast(SpellItCaster* c, int32_t slow)
{
    if (c && InSpellIt(c))
        EndCast(c, 0.75f, slow ? 0.6f : 0.0f);
}

void Character_UpdateSpellIt(WorldInfo* level, SpellItCaster* c, float dt)
{
    GizmoSpellItManager* m = level ? Manager(level) : nullptr;
    if (!c || !m || C().spellItAction < 0 || (c->gameDataFlags & 0x2010) || c->blockedAction)
        return;
    const bool held = CastHeld(c);
    if (InSpellIt(c)) {
        SpellItCaster_NoteSide(c);
        GizmoSpellIt* g = c->actionTarget;
        if (!g)
            return;
        if ((g->state == kSpellItBuilding || g->state == kSpellItSettling) && g->targetPiece >= 0)
            SpellItCaster_CheckUseReach(c, g, g->targetPiece);
        if (c->actionAnim >= 0 && SpellItCaster_HasAnim(c, c->actionAnim) &&
            !SpellItCaster_AnimPlaying(c, c->actionAnim))
            return;
        bool runDown = false;
        if (g->autoBuild) {
            if (c->buttonsPressed & kSpellItStopButton) {
                // Zero makes the subtraction below end the cast in this same frame, without the
                // usual run-down.
                c->castTimer = 0.0f;
                runDown = true;
            } else if (held) {
                g->autoBuild = 0; // the player takes over
            }
        } else if (!held) {
            runDown = true;
        }
        // While the cast is kept up the timer is raised if low, but not counted down. A button let
        // go for 0.4 of the first 0.5 seconds leaves 0.1, and pressing it again brings that to
        // 0.2, so a short slip doesn't end the cast. A finished gizmo runs the timer down even
        // with the button held.
        if (!runDown && g->state != kSpellItFinished) {
            if (c->castTimer < 0.2f)
                c->castTimer = 0.2f;
            return;
        }
        c->castTimer -= dt;
        if (c->castTimer <= 0.0f)
            EndCast(c, 0.5f, 0.0f);
        return;
    }
    if (!Character_CanSpellIt(c))
        return;
    if (SpellItCaster_NotUsingGizmo(c)) {
        int32_t part = -1;
        // The part is stored on the gizmo, where the cast branch above reads it as the piece to
        // check for reach. A blocked group gets -1, which that branch skips.
        if (GizmoSpellIt* g = GizmoSpellIt_FindNearestPiece(m, c, &part, nullptr)) {
            if (!g->group.blocked) {
                SpellItCaster_CheckUseReach(c, g, part);
                g->targetPiece = part;
            } else {
                g->targetPiece = -1;
            }
        }
    }
    GizmoSpellIt* t = nullptr;
    if (c->useType == kSpellItUseType) {
        t = SpellItCaster_Target(c);
        if (t && SpellItCaster_HasItem(c))
            SpellItCaster_SelectItem(c);
    }
    if (c->usingWithSpellIt) {
        c->castTimer -= dt;
        if (c->castTimer <= 0.0f) {
            EndCast(c, 0.5f, 0.0f);
            c->usedObject = nullptr;
            c->usingWithSpellIt = false;
        }
    }
    if (!t || t->PieceCount() == 0 || !c->playerDriven)
        return;
    if (!held && !(c->usingWithSpellIt && (c->buttonsHeld & kSpellItCastButton)))
        return;
    t->autoBuild = 0;
    EnterCast(c, t);
    SpellItCaster_BlendCamera(c, 0.75f, 0.0f);
}

// Distances are squared and leave out height. The limit shrinks with each hit, which makes the
// last hit the nearest. A caller's distance can narrow the reach but not widen it past 1.0, and it
// is written just when something is found.
GizmoSpellIt* GizmoSpellIt_FindNearestPiece(GizmoSpellItManager* m, SpellItCaster* c, int32_t* part, float* distance)
{
    if (!c || C().spellItAction < 0)
        return nullptr;
    float limit = distance && *distance < 1.0f ? *distance : 1.0f;
    // Forward on the ground is (sin yaw, cos yaw), the cosine being the sine a quarter turn on.
    // The test below accepts a dot product of zero, so a piece exactly to the side still counts as
    // ahead.
    const float fx = Angle_Sin16(c->yaw), fz = Angle_Sin16(c->yaw + 0x4000u);
    GizmoSpellIt* found = nullptr;
    ForEachSpellIt(m, [&](GizmoSpellIt* g) {
        if (!Searchable(g))
            return;
        ForEachPart(g, [&](int32_t index, const float* p) {
            const float px = p[0] - g->startPosition[0], pz = p[2] - g->startPosition[2];
            const float dx = p[0] - c->position[0], dz = p[2] - c->position[2];
            const float d = dx * dx + dz * dz;
            // Within 2.0 of its pile centre, nearer than the best so far, and ahead.
            if (px * px + pz * pz < 4.0f && d < limit && fx * dx + fz * dz >= 0.0f) {
                if (part)
                    *part = index;
                limit = d;
                found = g;
            }
        });
    });
    if (found && distance)
        *distance = limit;
    return found;
}

// distance is both the starting limit and the result, as a squared screen distance; without it
// nothing can match. maxDx and maxDy form a box around the aim point and are tested apart from
// that limit.
GizmoSpellIt* GizmoSpellIt_FindScreenTarget(GizmoSpellItManager* m, SpellItCaster* c, float aimX, float aimY,
                                            float maxDx, float maxDy, float* distance, int32_t* part, int32_t* nearOut)
{
    if (!c)
        return nullptr;
    if (nearOut)
        *nearOut = 0;
    GizmoSpellIt* found = nullptr;
    ForEachSpellIt(m, [&](GizmoSpellIt* g) {
        if (!Searchable(g))
            return;
        ForEachPart(g, [&](int32_t index, const float* p) {
            float sx, sy;
            if (!SpellItCaster_Project(c, p, &sx, &sy))
                return;
            const float dx = sx - aimX, dy = sy - aimY;
            const float d = dx * dx + dy * dy;
            if ((dx < 0 ? -dx : dx) < maxDx && (dy < 0 ? -dy : dy) < maxDy && distance && d < *distance) {
                *distance = d;
                if (part)
                    *part = index;
                const float hx = c->centre[0] - p[0], hz = c->centre[2] - p[2];
                if (nearOut)
                    *nearOut = hx * hx + hz * hz <= 1.0f ? 1 : 0;
                found = g;
            }
        });
    });
    return found;
}

bool GizmoSpellIt_GetPartNode(GizmoSpellIt* g, int32_t n, SpellItAnimObject* out)
{
    const int32_t count = g ? GizmoSpellIt_SetObjectCount(g->animSet) : 0;
    return n >= 0 && n < count && GizmoSpellIt_SetObject(g->animSet, n, out);
}

bool GizmoSpellIt_GetPartPosition(GizmoSpellIt* g, float* out, int32_t part)
{
    SpellItAnimObject o{};
    return GizmoSpellIt_GetPartNode(g, part, &o) && o.special && SpellItCaster_PartPosition(o.special, out);
}

int32_t GizmoSpellIt_HasPart(GizmoSpellIt* g, const void* a, const void* b, const void* c, intptr_t id)
{
    if (!g || !a || !b || !c || id == -1 || !g->animSet)
        return 0;
    const int32_t n = GizmoSpellIt_SetObjectCount(g->animSet);
    for (int32_t i = 0; i < n; ++i) {
        SpellItAnimObject o{};
        if (GizmoSpellIt_SetObject(g->animSet, i, &o) && o.special && SpellItCaster_PartBody(o.special) == id)
            return 1;
    }
    return 0;
}

void GizmoSpellIt_GetNextPieceTarget(SpellItCaster* c, float* out)
{
    GizmoSpellIt* g = c ? c->actionTarget : nullptr;
    if (!g || !g->animSet || g->PieceCount() == 0)
        return;
    // Placed pieces are the first ones of the list, so placedCount is the index of the next. With
    // 5 pieces and all 5 placed it is held at 4, the last piece.
    const int32_t k = g->placedCount < g->PieceCount() - 1 ? g->placedCount : g->PieceCount() - 1;
    SpellItPiece* p = g->pieces.First();
    for (int32_t i = 0; p && i < k; ++i)
        p = CSListHeader<SpellItPiece>::Next(p);
    if (p)
        std::memcpy(out, p->endMatrix + 12, 3 * sizeof(float));
}

// Writes nothing unless a player-slot character casts at the gizmo. The point is the mean of four:
// pile, finished place, swirl centre raised to its middle height, and the caster's centre. With
// swirlTop 1.3 and swirlBottom 0.7 the raise is 1.0, which adds 0.25 to the mean height.
void GizmoSpellIt_GetCameraFocus(GizmoSpellIt* g, float* point, float* scale)
{
    SpellItCaster* c = GizmoSpellIt_PlayerCaster(g);
    if (!c)
        return;
    const float lift = 0.5f * (g->swirlTop + g->swirlBottom);
    for (int32_t k = 0; k < 3; ++k)
        point[k] = (g->startPosition[k] + g->endPosition[k] + g->swirlCentre[k] + (k == 1 ? lift : 0.0f) + c->centre[k]) *
                   0.25f;
    *scale = g->cameraDistanceScale;
}

int32_t GizmoSpellIt_HintCondition(WorldInfo* level, int32_t hintId)
{
    int32_t result = 0;
    ForEachSpellIt(Manager(level), [&](GizmoSpellIt* g) {
        // The callback can't end the walk, so a result once found makes it pass over the remaining
        // gizmos. A hint id other than the two leaves the result at 0.
        if (result || !g->IsOn() || g->state != kSpellItIdle)
            return;
        SpellItCaster* c = SpellItCaster_PlayerNear(g->startPosition, 1.5f * g->pileRadius);
        if (!c)
            return;
        const bool can = Character_CanSpellIt(c) != 0;
        result = (hintId == kHintPositive && can) || (hintId == kHintNegative && !can) ? 1 : 0;
    });
    return result;
}

void GizmoSpellIt_UseByName(WorldInfo* level, SpellItCaster* c, const char* name)
{
    if (GizmoSpellIt* g = GizmoSpellItManager::FindByName(Manager(level), name))
        GizmoSpellIt_StartCast(c, g, 1, 0);
}
