/*
 * Puts round shadows under characters in two steps. Characters_PrepareShadows picks the locators
 * and size for each active character and usually marks its old ground points as stale.
 * Characters_QueueShadows must come after it: it filters the characters, gets the ground points
 * through Character_GetShadowPoints, which casts rays once and keeps the result, and adds a faded
 * billboard for each usable point. ShadowMaterial_Create stands apart and builds the material kept
 * in gShadowMaterial.
 */
#include "game/characters/BlobShadows.h"
#include "game/basics/GameAngles.h"
#include "game/characters/CharacterBody.h"
#include "game/characters/PlayerDropIn.h"

#include "game/actions/ActionTypes.h"
#include "game/characters/CharacterDraw.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterTilt.h"
#include "game/levels/GameWorld.h"
#include "game/actions/FixedActionIds.h"
#include "game/basics/GameMaths.h"
#include "gameapi/kine/CollisionQueries.h"
#include "ry2api/ry3d/rybillboards.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/ryrenderstate.h"
#include "ry2api/ry3d/rytexread.h"

#include <cstdint>

RYMTL* gShadowMaterial = nullptr;

namespace {

constexpr uint32_t kKeepsShadowPoints = 0x8; // state bit 3
constexpr uint32_t kTakesGroundHeight = 0x20; // state bit 5
constexpr uint32_t kComplexShadow = 0x10000;
constexpr uint32_t kNoShadow = 0x4;           // +4540 bit 2
constexpr uint32_t kActionNoShadow = 0x20000;
constexpr uint32_t kActionShadowWhileDropping = 0x40000;
constexpr uint32_t kNoContextFlags = 0x1000;  // the entry before action 0

bool Active(const CharacterInstance* c)
{
    // All bits of the mask must be set; one of them is not enough.
    return (c->stateFlags & kCharStateMask) == kCharStateMask;
}

bool HasLocator(CharacterInstance* c, int32_t l)
{
    return Character_HasLocator(c, l) != 0;
}

// The k-th shadow locator of the character, -1 past the last.
template <class F>
void ForEachShadowLocator(CharacterInstance* c, F&& f)
{
    int32_t k = 0;
    // k counts the locators that pass, not the bits: with bits 1 and 3 set and both present, f
    // gets (1, 0) and (3, 1). Filling and drawing both walk this way, so the mask must not change
    // between them or points would go to the wrong locators.
    for (int32_t l = 0; l < 16 && k < kCharShadowPoints; ++l) {
        if (!(c->shadowLocatorMask & (uint64_t{1} << l)) || !HasLocator(c, l))
            continue;
        f(l, k);
        ++k;
    }
}

uint32_t ActionFlags(const CharacterInstance* c)
{
    // With no action running neither shadow flag is set, so nothing is hidden on the action's
    // account, but a dropping character gets no exception either.
    if (c->typeBlock.action.id == -1)
        return kNoContextFlags;
    const ActionType* t = ActionType_Get(c->typeBlock.action.id);
    return t ? t->flags : 0;
}

} // namespace

void Characters_PrepareShadows()
{
    CharacterInstance* all = gCharacterInstances;
    if (!all)
        return;
    for (int32_t i = 0; i < gCharacterCount; ++i) {
        CharacterInstance* c = &all[i];
        if (!Active(c))
            continue;
        const CharacterParams* p = c->entry ? c->entry->params : nullptr;
        c->shadowLocatorMask = p ? p->shadowLocators : 0;
        const float size = p ? p->blobShadowSize : 99.0f;
        // A size of 99 or more means none of its own, and the entry's radius is used. Without an
        // entry the size is 0, which the queueing step skips.
        c->shadowSize = size < 99.0f ? size : (c->entry ? c->entry->radius : 0.0f);
        // Clearing the mark makes the next request cast its rays again. With state bit 3 set the
        // old points stay, even if the locators have moved.
        if (!(c->stateFlags & kKeepsShadowPoints))
            c->typeBlock.shadowFlags &= ~kCharShadowPointsFound;
    }
}

CharShadowPoint* Character_GetShadowPoints(CharacterInstance* c)
{
    CharShadowPoint* points = c->typeBlock.shadowPoints;
    if (c->typeBlock.shadowFlags & kCharShadowPointsFound)
        return points;
    for (int32_t k = 0; k < kCharShadowPoints; ++k)
        points[k] = CharShadowPoint{};
    const float h = c->bodyHeight;
    ForEachShadowLocator(c, [&](int32_t l, int32_t k) {
        const float* at = &c->typeBlock.locators[l][12];
        CharShadowPoint& p = points[k];
        p.x = at[0];
        p.z = at[2];
        // Stays in place if the ray finds no ground, and tells the drawing step to leave this
        // point out.
        p.groundHeight = kNoCoordinate;
        // These characters bring their own ground height: no ray is cast, and the shadow lies flat
        // at full strength.
        if (c->stateFlags & kTakesGroundHeight) {
            p.groundHeight = c->groundHeight;
            p.angles[0] = p.angles[1] = 0;
            p.intensity = 1.0f;
            return;
        }
        // Starting a quarter of the body height above the locator still finds ground that the
        // locator has sunk into. The ray is two body heights long, so it ends 1.75 below: for a
        // height of 1, from 0.25 above to 1.75 beneath.
        const float start[3] = {at[0], at[1] + 0.25f * h, at[2]};
        float along[3] = {0.0f, -2.0f * h, 0.0f};
        if (Collision_CastRay(start, along, 0.0f, 1.0f, 0, 0, 0xFFFF)) {
            // After a hit, along is read back as the offset from the start to the hit point, which
            // is why it is not const.
            p.groundHeight = start[1] + along[1];
            float normal[3];
            // Belongs to the latest ray, so it must be fetched before another one is cast.
            Collision_GetLastHitNormal(normal);
            // The upward part of the normal weakens the shadow on slopes: 1 on level ground, 0.5
            // at 60 degrees.
            p.intensity = normal[1];
            Math_VecToAngles16Pitch(normal, &p.angles[0], &p.angles[1]);
        }
    });
    c->typeBlock.shadowFlags |= kCharShadowPointsFound;
    return points;
}

void Characters_QueueShadows()
{
    if (ryRendererMode == 2)
        return;
    CharacterInstance* all = gCharacterInstances;
    if (!all)
        return;
    const LevelRecord* level = gCurrentWorld ? gCurrentWorld->level : nullptr;
    for (int32_t i = 0; i < gCharacterCount; ++i) {
        CharacterInstance* c = &all[i];
        if (!Active(c) || (c->stateFlags >> 24) != 0)
            continue;
        const uint32_t actionFlags = ActionFlags(c);
        if ((c->typeBlock.flags3800 & 0x20) && !(actionFlags & kActionShadowWhileDropping))
            continue;
        if (c->entry && (c->entry->kindFlags & kComplexShadow))
            continue;
        if (!(c->distanceFade > 0.0f) || !c->visible || !c->shadowLocatorMask || (c->sched & kNoShadow) ||
            (actionFlags & kActionNoShadow))
            continue;
        if (FixedAction_Is(c->typeBlock.action.id, gFixedActions.teleport) && c->typeBlock.action.subState == 1)
            continue;
        const CharacterParams* params = c->entry ? c->entry->params : nullptr;
        uint8_t a = params ? params->blobShadowAlpha : 255;
        // 255 hands the choice to the level, and without a level no shadow is drawn. A character's
        // own 0 is kept and switches its shadow off.
        if (a == 255)
            a = level ? level->blobShadowAlpha : 0;
        if (a == 0 || !(c->shadowSize > 0.0f))
            continue;
        const float baseAlpha = c->distanceFade * static_cast<float>(a);
        const float drop = Player_JoinScale(c);
        const float size = c->shadowSize * drop * c->scale;
        CharShadowPoint* points = Character_GetShadowPoints(c);
        // How far the ground may lie above the locator before the point is dropped: a halfHeight
        // of 0.42 allows 0.05.
        const float limit = c->halfHeight / 0.21f * 0.025f;
        const float e = 2.0f * c->bodyHeight - 0.2f;
        ForEachShadowLocator(c, [&](int32_t l, int32_t k) {
            const CharShadowPoint& p = points[k];
            const float locatorY = c->typeBlock.locators[l][13];
            if (p.groundHeight == kNoCoordinate || !(p.intensity > 0.0f) || p.groundHeight > locatorY + limit)
                return;
            // Lifted slightly so that the shadow does not lie in the same plane as the ground.
            const float q[3] = {p.x, p.groundHeight + 0.005f, p.z};
            const float d = locatorY - q[1];
            if (d > e)
                return;
            float f = 1.0f;
            if (d > e - 0.2f) {
                // Fades out over the last 0.2 below the limit e. With a body height of 1, e is
                // 1.8, and a drop of 1.7 gives 0.1 / -0.2 + 1 = 0.5.
                f = (d - (e - 0.2f)) / -0.2f + 1.0f;
                if (!(f > 0.0f))
                    return;
            }
            RyBillboardAdd(q, size, static_cast<uint16_t>(baseAlpha * p.intensity * f), p.angles[0], 0,
                           p.angles[1]);
        });
    }
}

void ShadowMaterial_Create(uint8_t** cursor)
{
    // Rounds the cursor up to a multiple of 4, so 0x1001 becomes 0x1004 and 0x1004 stays. This
    // happens even if the material cannot be created.
    if (cursor && *cursor)
        *cursor = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(*cursor) + 3) & ~uintptr_t{3});
    RYMTL* m = RyMtlCreateDefault(1);
    // Stored before the check, so after a failure the global is null rather than an old material.
    gShadowMaterial = m;
    if (!m)
        return;
    m->colour[0] = m->colour[1] = m->colour[2] = 1.0f;
    m->colourScale = 0.999f;
    m->textureId = RyTexLoadFile("stuff\\gradient");
    auto field = [m](int shift, uint32_t width, uint32_t value) {
        // Replaces just the named bits and keeps the rest of stateA: shift 20, width 2 and value 2
        // clear 0x300000 and set 0x200000.
        const uint32_t mask = ((1u << width) - 1u) << shift;
        m->stateA = (m->stateA & ~mask) | ((value << shift) & mask);
    };
    field(20, 2, 2);
    field(22, 2, 1); // also the render flag 0x400000
    field(8, 4, 1);
    field(28, 3, 1); // also the render flag 0x10000000
    field(24, 2, 2);
    m->order = 255;
    // Comes last, so that the update sees all the fields set above.
    RyMtlUpdate(m);
}
