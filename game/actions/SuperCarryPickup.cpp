/*
 * Finds a super-carry object for a character, takes it into the hands and offers it to a plug. The
 * search scores items by squared distance and returns the best one; the grab works on the object
 * already stored in the character's action block, so that must be set first. Plugging looks for a
 * plug in reach and marks the item used once the plug accepts it. The steps are tied together by
 * the item's state bits: the search reads them, and the grab and the plugging change them.
 */
#include "game/actions/SuperCarry.h"
#include "game/items/ItemSockets.h"

#include "game/gizmos/GizmoUse.h"
#include "game/actions/SuperCarryInternal.h"
#include "game/actions/ActionYaw.h"
#include "game/actions/ActionAsks.h"
#include "game/actions/Barrel.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/items/GizItem.h"
#include "gameapi/effects/objects/part/Parts.h"

using namespace supercarry;

namespace {

constexpr uint32_t kNotUsingItemSystem = 1u << 31;   // flag word C: "furniture", "not_using_item_sys"
constexpr uint32_t kCharKindNoItemSystem = 0x2000; // of the type's class flags
bool NoItemSystem(const CharacterInstance* c)
{
    // A character without a type entry, or an entry without params, passes as one that may carry.
    const CharacterParams* p = c->entry ? c->entry->params : nullptr;
    return (p && (p->flagWords[kFlagWordC] & kNotUsingItemSystem)) ||
           (c->entry && (c->entry->kindFlags & kCharKindNoItemSystem));
}

bool Qualifies(const CharacterInstance* c, const GizItem* g)
{
    if (!g->special || !Present(g))
        return false;
    // The item must be free and at rest, and neither unavailable nor carried. A flying object
    // fails here because its release clears the at-rest bit, which comes back in
    // SuperCarry_FlightRest.
    const uint32_t state = State(g);
    if ((state & (kCarryItemFree | kCarryItemUnavailable)) != kCarryItemFree ||
        (state & (kCarryItemAtRest | kCarryItemCarried)) != kCarryItemAtRest)
        return false;
    const uint32_t type = CarryTypeFlags(g);
    if (!(type & kCarryTypeFlag) || (type & kCarryTypeNoSearch))
        return false;
    // Rejects the object the character is standing on. The test for -1 comes first because a
    // character on no object also has -1 as its ground id, and the two would match.
    const int32_t stand = StandObject(g);
    if (stand != -1 && stand == c->groundObjectId)
        return false;
    // With a radius of 0.6 and a top point at 2.0, an item centred at 2.5 passes (1.9) and one at
    // 2.7 fails (2.1).
    return g->current[1] - g->radius <= c->topPoint[1];
}

bool InSight(const CharacterInstance* c, const GizItem* g, const float point[3])
{
    if (!(State(g) & kCarryItemLineOfSight))
        return true;
    const float from[3] = {c->centre[0], (c->centre[1] + c->topPoint[1]) * 0.5f, c->centre[2]};
    intptr_t hit = -1;
    uint32_t flags = 0;
    if (!SuperCarry_CastRay(from, point, 0xFF1F, &hit, &flags))
        return true;
    // A ray stopped by the item's own object still counts as sight. An item without an id is
    // refused, since its -1 would equal the starting value of hit.
    return HitObject(g) != -1 && hit == HitObject(g);
}

} // namespace

void* SuperCarry_FindObject(void* world, const CharacterInstance* character, void* candidate)
{
    const CharacterInstance* c = character;
    if (!c || NoItemSystem(c))
        return nullptr;
    const float fwd[2] = {Angle_Sin16(c->facingYaw), Angle_Cos16(c->facingYaw)};
    // A squared distance, so nothing further than about 2.24 is considered, however large the
    // radii are.
    float best = 5.0f;
    void* found = nullptr;
    const auto consider = [&](GizItem* g) {
        if (!g || !Qualifies(c, g))
            return;
        const float point[3] = {g->current[0], g->current[1] + HoldHeight(g), g->current[2]};
        const float diff[3] = {point[0] - c->centre[0], point[1] - c->centre[1], point[2] - c->centre[2]};
        const float d2 = diff[0] * diff[0] + diff[1] * diff[1] + diff[2] * diff[2];
        const float reach = c->scaledRadius + g->radius + 0.5f;
        if (d2 >= best || d2 >= reach * reach)
            return;
        float score;
        // Items beside or behind the character count at double their squared distance. One 1.5
        // behind scores 4.5, so one in front at distance 2 (score 4) still replaces it; at the
        // start, an item behind needs a squared distance under 2.5.
        if (diff[0] * fwd[0] + diff[2] * fwd[1] > 0.0f)
            score = d2;
        else if (2.0f * d2 < best)
            score = 2.0f * d2;
        else
            return;
        if (!InSight(c, g, point))
            return;
        best = score;
        found = g;
    };
    if (candidate) {
        consider(Item(candidate));
        return found;
    }
    // Every item gizmo of the level's item manager, in list order.
    if (GizItemManager* m = GizItemManager_Get(static_cast<WorldInfo*>(world)))
        for (GizmoBase* g = m->gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g))
            consider(dynamic_cast<GizItem*>(g));
    return found;
}

void SuperCarry_GrabObject(CharacterInstance* character)
{
    CharacterInstance* c = character;
    if (!c)
        return;
    GizItem* g = Item(A(c).object);
    if (!g)
        return;
    // An object still in flight has its slot emptied and onEnd removed before the kill; otherwise
    // SuperCarry_FlightEnd could run for it and return it home out of the new owner's hands.
    if (EffectPart* p = FlightPart(g)) {
        // Caught in the air: the flight gives its slot back without sending the object home.
        if (CarryFlight* f = SuperCarry_Flight(p))
            *f = CarryFlight{};
        p->callbacks.onEnd = nullptr;
        Part_Kill(p, PART_KILL_SILENT);
        g->flight = nullptr;
    }
    g->owner = c;
    ChangeState(g, kCarryItemInHands | kCarryItemCarried, kCarryItemFree);
    A(c).flags &= ~kCarryReleased;
    HandOver(g, false);
    Rumble(c, 1.0f, 1);
    Sfx(153, g->current);
    SuperCarry_CharacterSfx(c, 0);
}

// The level's plugs take the object whatever its facing and plug option.
int32_t SuperCarry_PlugObject(CharacterInstance* character, void* item, const float point[3], uint16_t /*yaw*/,
                              int32_t /*plugFlag*/, const float* trailStart)
{
    CharacterInstance* c = character;
    GizItem* g = Item(item);
    if (!c || !g || !point)
        return 0;
    // The carried bit goes before the search for a plug, so it is cleared even when 0 is returned.
    ChangeState(g, 0, kCarryItemCarried);
    void* socket = nullptr;
    float d2 = 0.0f, reach = 0.0f, at[3] = {};
    UseLinkRecord* use = Character_UseLink(c);
    // A plug already held by the use link is taken without a search. d2 then stays 0, so the range
    // test below passes for any reach above 0.
    if (use && use->currentObject && UseInfo_Kind(use->currentInfo) == GLOW_PLUG_SUPERCARRY_ITEM &&
        SuperCarry_SocketPoint(use->currentObject, at, &reach))
        socket = use->currentObject;
    else
        socket = SuperCarry_FindSocket(point, GizItem::GetItemFlags(g), &d2, &reach, at);
    if (!socket || d2 >= reach * reach)
        return 0;
    if (trailStart) {
        const float s[3] = {trailStart[0], trailStart[1] + 0.1f, trailStart[2]};
        const int32_t n = gSuperCarry.trailCount;
        for (int32_t i = 0; i < n && i < 7; ++i) {
            // With five effects t runs 0, 0.25, 0.5, 0.75, 1 from the start to the plug. A count
            // of one uses 0, which avoids dividing by zero.
            const float t = n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0.0f;
            const float p[3] = {s[0] + (at[0] - s[0]) * t, s[1] + (at[1] - s[1]) * t, s[2] + (at[2] - s[2]) * t};
            SuperCarry_SpawnEffect(gSuperCarry.trailEffects[i], p);
            SuperCarry_SpawnEffect(gSuperCarry.trailEffects[i], s);
        }
    }
    // The result is 1 once a plug is in reach; using up the item, the hint and the sound depend on
    // the plug accepting the offer.
    if (GizItem_OfferToSocket(socket, item)) {
        GizItem_MarkUsed(item);
        Hint(gSuperCarryIds.plugHint);
        Sfx(83, at);
    }
    return 1;
}
