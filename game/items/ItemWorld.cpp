/*
 * Answers questions about a level's items and acts on the answers: which one is free to take,
 * which is nearest, which sits in a plug, whether one touches or may break a breakable, and when
 * too many lie loose. Taking and summoning both need an item that passes Lying. The time rules
 * read and write the effect part that an item's flight points to: cutting its remaining life gets
 * rid of a surplus item, and raising it keeps one long enough for a taker.
 */
#include "game/items/ItemWorld.h"
#include "game/controls/GamePads.h"

#include "game/sound/GameSfx.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/characters/CharacterInstance.h"
#include "game/gizmos/GizmoBlowUp.h"
#include "game/items/GizItem.h"
#include "game/characters/Players.h"
#include "game/items/ItemSlots.h"
#include "game/items/ItemUse.h"
#include "game/items/ItemsInstall.h"
#include "game/levels/GameWorld.h"
#include "gameapi/effects/objects/part/EffectParts.h"
#include "game/specials/KuboSpecial.h"

#include <cmath>

namespace {
// An item's flight is its part: the part's remaining life, and whether it may
// be taken yet (life almost out, or still flying its first 2 s).
float FlightLife(const GizItem* item)
{
    // No flight reads as 0, just like a flight with no life left, so callers that must tell the
    // two apart test the flight pointer first.
    const auto* part = static_cast<const EffectPart*>(item->flight);
    return part ? part->lifeLeft : 0.0f;
}
void SetFlightLife(GizItem* item, float life)
{
    if (auto* part = static_cast<EffectPart*>(item->flight))
        part->lifeLeft = life;
}
bool FlightBlocks(const GizItem* item)
{
    const auto* part = static_cast<const EffectPart*>(item->flight);
    if (!part)
        return false;
    constexpr uint32_t kPartLanded = 0x2;
    // A flight launched with 10 s blocks until it lands or 2 s have passed, and again once less
    // than 1 s is left. A life of exactly 0 does not count as running out.
    return (part->lifeLeft > 0.0f && part->lifeLeft < 1.0f) ||
           (!(part->flags & kPartLanded) && part->lifeTotal - part->lifeLeft < 2.0f);
}

constexpr uint8_t kNotFree = kGizItemCarried | kGizItemInMechanism | kGizItemInCarry;
bool Lying(const GizItem* item)
{
    // Both gizmo bits must be set, hence the comparison with the mask itself; any one of the
    // kNotFree bits is enough to refuse.
    return (item->flags & (kGizmoActive | kGizmoVisible)) == (kGizmoActive | kGizmoVisible) &&
           (item->itemFlags & kGizItemAvailable) && !(item->itemFlags & kNotFree);
}
template <typename F> void ForEachItem(WorldInfo* level, F&& f)
{
    GizItemManager* m = GizItemManager_Get(level);
    for (GizmoBase* g = m ? m->gizmos.First() : nullptr; g; g = CSListHeader<GizmoBase>::Next(g))
        if (auto* item = dynamic_cast<GizItem*>(g))
            f(item);
}
} // namespace

GizItem* GizItem_FindNearest(CharacterInstance* c, const float* point, float* io, int32_t inFront, uint32_t wantLo,
                             uint32_t wantHi, uint32_t exclLo, uint32_t exclHi)
{
    // Sharing one bit with the wanted set is enough, a single excluded bit rejects, and an empty
    // set applies no test.
    const uint64_t want = static_cast<uint64_t>(wantLo) | (static_cast<uint64_t>(wantHi) << 32);
    const uint64_t excl = static_cast<uint64_t>(exclLo) | (static_cast<uint64_t>(exclHi) << 32);
    // best starts as the search limit and shrinks to each accepted item, so *io comes back
    // unchanged when nothing is found.
    float best = io ? *io : 1.0e9f;
    const float* from = point ? point : (c ? c->position : nullptr);
    GizItemManager* m = GizItemManager_Get(gCurrentWorld);
    GizItem* found = nullptr;
    for (GizmoBase* g = m && from ? m->gizmos.First() : nullptr; g; g = CSListHeader<GizmoBase>::Next(g)) {
        auto* item = dynamic_cast<GizItem*>(g);
        if (!item || !item->type || !Lying(item))
            continue;
        const ItemType* t = item->type;
        if ((want && !(t->abilities & want)) || (excl && (t->abilities & excl)))
            continue;
        if ((t->abilities & kItemAbilitySupercarry) && !Game_SuperCarryCheck(c))
            continue;
        // Hide-inside items are open to every character: the character data keep no byte forbidding them.
        if (item->flight && (item->respawn > 0.0f || FlightBlocks(item)))
            continue;
        const float dx = item->current[0] - from[0], dy = item->current[1] - from[1], dz = item->current[2] - from[2];
        const float d = dx * dx + dy * dy + dz * dz;
        if (d > best)
            continue;
        if (inFront && c) {
            // 65536 yaw units make a full turn and forward is (sin, cos) in x and z. At yaw 16384
            // forward is +x, so an item with dx of 0 or less is passed over; height plays no part.
            const float yaw = static_cast<float>(c->yaw) * (6.2831853f / 65536.0f);
            if (dx * std::sin(yaw) + dz * std::cos(yaw) <= 0.0f)
                continue;
        }
        best = d;
        found = item;
    }
    if (io)
        *io = best;
    return found;
}

// An item without a flight has no time limit and passes. With raise set, a short flight is
// lengthened instead of refused: asked for 3 s, one with 1.5 s left is set to 3 s and accepted.
int32_t GizItem_IsAvailable(GizItem* item, float life, int32_t raise)
{
    if (!item || !Lying(item) || item->respawn > 0.0f)
        return 0;
    if (!item->flight || FlightLife(item) >= life)
        return 1;
    if (!raise)
        return 0;
    SetFlightLife(item, life);
    return 1;
}

GizItem* GizItem_FindInPlug(WorldInfo* level, const void* plug)
{
    GizItem* found = nullptr;
    ForEachItem(level, [&](GizItem* item) {
        if (!found && plug && item->plug == plug)
            found = item;
    });
    return found;
}

GizItem* GizItem_FindByPlacement(WorldInfo* level, const GizItemPlacement& placement)
{
    if (!level)
        level = gCurrentWorld;
    if (!level || !placement.persistent || static_cast<int32_t>(placement.level) != level->levelIndex)
        return nullptr;
    return GizItem_FindByOrdinal(level, placement.ordinal);
}

void GizItem_SetShownInPlug(GizItem* item, int32_t on)
{
    if (!item || !item->special)
        return;
    // The status bit and the special's visibility change together; an item without a special gets
    // neither.
    item->status = static_cast<uint16_t>(on ? item->status | kGizItemInPlug : item->status & ~kGizItemInPlug);
    item->special->SetVisible(on);
}

// Persistent items and exploding types are left out. With two players, one already holding the
// type, takers is 1; two loose items with 5 s and 3 s left exceed that, so the 3 s one is cut.
int32_t GizItems_TrimDropped(GizItem* item)
{
    if (!item || !item->type || item->placement.persistent || (item->type->abilities & kItemAbilityExplode))
        return 0;
    int32_t takers = 0;
    for (CharacterInstance* c : PlayerSlots) {
        if (!c || (c->stateFlags & kCharStateMask) != kCharStateMask || !(c->stateFlags & kCharPlayerControlled) ||
            c->playerIndex < 0)
            continue;
        if (!Character_FindSlotByType(c, item->type))
            ++takers;
    }
    int32_t free = 0;
    GizItem* oldest = nullptr;
    float least = 0.0f;
    ForEachItem(gCurrentWorld, [&](GizItem* o) {
        if (o->type != item->type || o->placement.persistent || !(o->itemFlags & kGizItemAvailable) ||
            (o->itemFlags & kGizItemCarried) || !o->flight)
            return;
        const float life = FlightLife(o);
        if (life <= 0.0f)
            return;
        ++free;
        if (!oldest || life < least) {
            oldest = o;
            least = life;
        }
    });
    // Past this test at least one item was counted, so oldest is set.
    if (free <= takers)
        return 0;
    // A life already at 1 s or less stays as it is, so repeated trims never prolong it. Below 1 s
    // FlightBlocks keeps GizItem_FindNearest from offering the item.
    if (least > 1.0f)
        SetFlightLife(oldest, 1.0f);
    return 1;
}

void Character_SummonItem(CharacterInstance* c, GizItem* item, int32_t mark)
{
    if (!c || !item || !Lying(item) || item->respawn > 0.0f)
        return;
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, item->current[0], item->current[1], item->current[2], 1};
    if (item->flight) {
        if (FlightLife(item) < 1.0f)
            SetFlightLife(item, 1.0f);
        ItemUse_ReleaseFlight(item);
        item->flight = nullptr;
    }
    // The velocity is the whole offset to the character's centre, not a unit vector, so a farther
    // item starts faster: 4 units away gives a speed of 4.
    const float v[4] = {c->centre[0] - item->current[0], c->centre[1] - item->current[1],
                        c->centre[2] - item->current[2], 1.0f};
    const ItemFlightTarget target{c, kThrowTargetCharacter};
    GizItem_StartFlight(item, 1, m, v, &target, c, item->lifetime);
    const char* anim = "force";
    if (ItemUse_HasAnim(c, CharAnim_FindActionByName("vorsa_cast")))
        anim = "vorsa_cast";
    Character_StartItemAction(c, kPhasePull, item, CharAnim_FindActionByName(anim));
    if (mark)
        c->typeBlock.action.flags |= 0x10000000u;
}

int32_t GizItem_OverlapsBreakable(const BlowUp* b, const GizItem* item)
{
    if (!b || !item || !b->data)
        return 0;
    // An item of radius 0.1 gets a half-size of 0.5; against a breakable of radius 1 the centres
    // must be less than 1.5 apart on every axis, and faces that only touch do not count.
    const float h = 0.4f + item->radius, r = b->data->radius;
    for (int i = 0; i < 3; ++i)
        if (!(item->current[i] - h < b->centre[i] + r && b->centre[i] - r < item->current[i] + h))
            return 0;
    return 1;
}

// Every refusal comes before TakeHit, so a result of 0 leaves the breakable unchanged. The bits of
// mode are tested separately; with neither set, only the shiny and fire rules apply.
int32_t BlowUp_HitWithItem(BlowUp* b, CharacterInstance* c, ItemSlot* slot, GizItem* item, int32_t mode)
{
    // The slot's item replaces the one passed in, even when the slot is empty. Without an item the
    // abilities are 0, which shiny and fire breakables refuse.
    if (slot)
        item = slot->item;
    if (!b || !b->data)
        return 0;
    const uint32_t flags = b->data->typeFlags;
    if ((mode & kItemHitBash) && !(flags & kBreakableBash))
        return 0;
    if ((mode & kItemHitThrown) && (!(flags & (kBreakableBash | kBreakableShot)) || (flags & kBreakableRefusesThrown)))
        return 0;
    // The item settings name no breakable-hit hook: nobody else is told of the hit.
    const uint64_t abilities = item && item->type ? item->type->abilities : 0;
    if ((flags & kBreakableShiny) && !(abilities & kItemAbilityDestroyShiny))
        return 0;
    if ((flags & kBreakableFire) && !(abilities & kItemAbilityDestroyFire))
        return 0;
    if (gCurrentWorld)
        b->TakeHit(gCurrentWorld);
    if (mode & kItemHitBash) {
        b->state |= kBlowUpPunched;
        if (c && ItemUse_GamePlaying()) {
            const uint16_t sound = item && item->type ? item->type->sounds[kItemSfxBash] : kItemNone;
            if (sound != kItemNone && sound != 0)
                GameSfx_PlaySoundDefault(sound, c->centre, 0);
            if (c->typeBlock.control) {
                GamePad_RumbleStrength(c->typeBlock.control->engineRecord, 0.5f);
                GamePad_RumbleSeconds(c->typeBlock.control->engineRecord, 0.1f);
            }
        }
    }
    return 1;
}

int32_t GizItem_NearBreakable(const BlowUp* b, const GizItem* item)
{
    if (!b || !item)
        return 0;
    // Squares are compared to avoid a root, and a distance exactly at the reach counts, unlike in
    // the strict box test.
    const float reach = 0.4f + item->radius;
    float d = 0.0f;
    for (int i = 0; i < 3; ++i)
        d += (b->position[i] - item->current[i]) * (b->position[i] - item->current[i]);
    return reach * reach >= d ? 1 : 0;
}
