// Slot records filled from the level's groups and refreshed every frame.

#include "game/characters/CharSlotTable.h"
#include "game/characters/GroundProbe.h"

#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/gizmos/GizmoGrapple.h"
#include "game/gizmos/GizmoMagic.h"
#include "game/gizmos/GizmoSwitch.h"
#include "game/gizmos/GizmoTechno.h"
#include "game/levels/GameWorld.h"
#include "game/actions/FixedActionIds.h"
#include "gameapi/ai/AIData.h"
#include "gameapi/ai/AILevelData.h"
#include "gameapi/ai/AISystem.h"
#include "game/gizmos/GizmoSys.h"
#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/rystring.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <cmath>
#include <cstring>
#include <new>

// Shared settings for the slot code. While modeFlag is set, Eligible skips its tests of what a
// helper is able to operate.
CharSlotHooks gCharSlotHooks;

namespace {

bool GizmoActive(const GizmoBase* g) { return g->flags & kGizmoActive; }

// A switch held in its pulled states keeps its slot engaged and its waiter away.
bool SwitchBusy(const GizSwitch* sw)
{
    // States 1 and 2 count only while the switch is visible; a hidden switch is never busy.
    return (sw->state == 1 || sw->state == 2) && (sw->flags & kGizmoVisible);
}

// The height that stands for "no ground found". It is compared exactly, so it must match what
// Character_GetGroundHeight returns in that case.
constexpr float kNoGround = 2000000.0f;
constexpr uint16_t kTechnoNeedsAbility = 0x02;

bool In(const CharacterInstance* c, int16_t id) { return FixedAction_Is(c->typeBlock.action.id, id); }

// Whether the character is in its kind's action on this gizmo.
bool Works(const CharacterInstance* c, const CharSlotLink* link)
{
    // The gizmo is compared first, because the same action on another gizmo does not count. Null
    // is accepted since CharSlots_Refresh passes the player pointers untested.
    if (!c || c->typeBlock.action.object != link->gizmo)
        return false;
    switch (link->kind) {
    case kSlotSwitch: return In(c, gFixedActions.gizSwitch);
    case kSlotMagicTarget: return In(c, gFixedActions.magic);
    case kSlotGrapple: return In(c, gFixedActions.grapple) || In(c, gFixedActions.grappleCatch);
    case kSlotTechno: return In(c, gFixedActions.techno);
    default: return false;
    }
}

// Whether a live character other than `except` works the gizmo.
bool OtherWorks(const CharSlotLink* link, uint8_t except)
{
    // Players are counted here as well as helpers. Usable passes kCharSlotNone, the mark for no
    // character, to ask whether anyone at all is at the gizmo.
    for (int32_t i = 0; i < gCharacterCount; ++i) {
        const CharacterInstance& c = gCharacterInstances[i];
        if (i != except && (c.stateFlags & kCharStateMask) == kCharStateMask && Works(&c, link))
            return true;
    }
    return false;
}

// A place raised onto the ground below it when that is higher.
void RaiseToGround(float* p)
{
    const float g = Character_GetGroundHeight(nullptr, p, 2.0f, gGroundProbeSettings.levelSurfaceMask);
    // The place is never lowered: from 1.0, ground at 1.4 gives 1.4 and ground at 0.2 leaves 1.0.
    // The no-ground value needs its own test, since it would pass as higher ground.
    if (g != kNoGround && g > p[1])
        p[1] = g;
}

// No routine says which characters have a panel's ability: a panel that asks for one refuses every helper.
bool MayOperate(const GizmoBase* techno)
{
    return !GizmoTechno_TestTypeFlags(static_cast<const GizmoTechno*>(techno), kTechnoNeedsAbility);
}

// An assignment is stored twice, in the record's slot and in the table's two arrays indexed by
// character, and both sides are cleared together. If one stayed behind, Eligible would go on
// refusing the character. Freeing an empty slot changes nothing, which lets CharSlots_Refresh call
// this without looking first.
void Free(CharSlotTable* t, CharSlotRecord& r, int32_t s)
{
    const uint8_t c = r.assigned[s];
    if (c < 64) {
        t->characterRecord[c] = kCharSlotNone;
        t->characterSlot[c] = kCharSlotNone;
    }
    r.assigned[s] = kCharSlotNone;
}

bool Eligible(const CharacterInstance& c, int32_t recordIndex, const CharSlotTable* t, bool anyEngaged,
              const CharSlotLink* link)
{
    // The per-character arrays are used for indices below 64. A character that already holds a
    // slot in some record is refused, so it never waits in two places.
    if (c.index >= 64 || t->characterSlot[c.index] != kCharSlotNone)
        return false;
    if ((c.stateFlags & kCharStateMask) != kCharStateMask || (c.stateFlags & kCharPlayerControlled))
        return false;
    if (c.typeBlock.controller && (c.typeBlock.controller->stateFlags & kCharPlayerControlled))
        return false;
    // Bit n of excludedRecords shuts the character out of record n, counted from 0: record index 2
    // tests the mask 4.
    if (!(c.sched & kSchedSlotEligible) || (c.sched & 1) || (c.excludedRecords & (1u << recordIndex)))
        return false;
    // Until a player engages a slot of the record, only characters whose own slotRecord names it
    // may come; after that any eligible one may. CharSlots_Refresh releases helpers by the same
    // rule, so the two tests must agree.
    if (!anyEngaged && c.slotRecord != recordIndex)
        return false;
    if (!gCharSlotHooks.modeFlag) {
        if (link->kind == kSlotSwitch && !(c.flags4536 & kCharSwitchAbility))
            return false;
        if (link->kind == kSlotGrapple && !(c.ai.navAbilities & 0x10))
            return false;
        if (link->kind == kSlotTechno && !MayOperate(link->gizmo))
            return false;
    }
    return true;
}

// Asked just before a free slot is filled. A slot that already has its helper is not tested here
// again; the cases in CharSlots_Refresh decide when that helper is let go.
bool Usable(const CharSlotLink* link)
{
    const GizmoBase* g = link->gizmo;
    if (!g)
        return false;
    switch (link->kind) {
    case kSlotSwitch:
        return GizmoActive(g) && !SwitchBusy(static_cast<const GizSwitch*>(g));
    case kSlotMagicTarget: {
        const GizmoMagic* m = static_cast<const GizmoMagic*>(g);
        return GizmoActive(g) && !m->user && !m->claim;
    }
    case kSlotGrapple:
        return !OtherWorks(link, kCharSlotNone);
    case kSlotTechno:
        return GizmoTechno_IsTargetReady(gCurrentWorld, static_cast<GizmoTechno*>(const_cast<GizmoBase*>(g))) != 0;
    default:
        return false;
    }
}

} // namespace

uint32_t CharSlots_Facing(float dx, float dz)
{
    // Gives exact values straight ahead and behind, and 0 when both differences are zero.
    if (dx == 0.0f)
        return dz >= 0.0f ? 0 : 32768;
    // A full turn is 65536 units and 10430.378 is 65536 / (2 * pi). Equal positive dx and dz give
    // about 8192; dx = -1 with dz = 0 gives about -16384, which the mask wraps to 49152. The cast
    // goes through int32_t because converting a negative float straight to an unsigned type is
    // undefined.
    return uint32_t(int32_t(std::atan2(dx, dz) * 10430.378f)) & 0xFFFF;
}

CharSlotTable* CharSlots_Create(RyMemContext*)
{
    CharSlotTable* t = new (std::nothrow) CharSlotTable;
    CharSlots_Reset(t);
    return t;
}

void CharSlots_Destroy(CharSlotTable* table) { delete table; }

void CharSlots_Reset(CharSlotTable* table)
{
    if (!table)
        return;
    std::memset(table, 0, sizeof *table);
    // Zero is a valid record, slot and character index, so after the clearing these arrays need
    // the mark for "none" written into them.
    std::memset(table->characterRecord, kCharSlotNone, sizeof table->characterRecord);
    std::memset(table->characterSlot, kCharSlotNone, sizeof table->characterSlot);
    for (CharSlotRecord& r : table->records)
        std::memset(r.assigned, kCharSlotNone, sizeof r.assigned);
}

void CharSlots_Build(AISystem* system, CharSlotTable* table, const CharSlotGroup* groups, int32_t count)
{
    if (!table || !groups)
        return;
    for (int32_t i = 0; i < count; ++i) {
        const CharSlotGroup& g = groups[i];
        if (g.off || g.record < 1 || g.record > kCharSlotRecords)
            continue;
        // Group records count from 1 and the array from 0: group record 3 fills records[2]. Bit 0
        // of the flags opens a record, and a second group with the same number adds its slots
        // after the first one's.
        CharSlotRecord& r = table->records[g.record - 1];
        if (!(r.flags & 1)) {
            r.flags |= 1;
            r.owner = nullptr;
        }
        // The record keeps pointers to these links, so the array behind g.links must outlive the
        // table's use of them.
        for (int32_t k = 0; k < g.linkCount; ++k)
            CharSlots_AddSlot(system, &r, &g.links[k]);
    }
}

int32_t CharSlots_AddSlot(AISystem* system, CharSlotRecord* record, CharSlotLink* link)
{
    if (!system || !record || !(record->flags & 1) || record->count >= kCharSlotsPerRecord || !link || !link->gizmo)
        return 0;
    CharSlotPlace place{};
    GizmoBase* g = link->gizmo;
    // A locator of the level's AI data named as the gizmo gives the place.
    if (AIConvexLocator* locator = system->levelData ? AILevelData_FindLocator(system->levelData, g->name) : nullptr) {
        locator->GetPosition(place.position);
        place.facing = uint32_t(locator->heading) & 0xFFFFu;
    } else {
        switch (link->kind) {
        case kSlotSwitch: {
            const GizSwitch* sw = static_cast<const GizSwitch*>(g);
            std::memcpy(place.position, sw->usePoint, sizeof place.position);
            // Points from the place of use towards the switch. The other kinds keep the facing of
            // 0 from the initial value unless a locator supplies one.
            place.facing = CharSlots_Facing(g->position[0] - sw->usePoint[0], g->position[2] - sw->usePoint[2]);
            break;
        }
        case kSlotMagicTarget:
            std::memcpy(place.position, g->position, sizeof place.position);
            RaiseToGround(place.position);
            break;
        case kSlotGrapple:
            std::memcpy(place.position, static_cast<const GizmoGrapple*>(g)->groundPoint, sizeof place.position);
            RaiseToGround(place.position);
            break;
        case kSlotTechno:
            std::memcpy(place.position, static_cast<const GizmoTechno*>(g)->usePoint, sizeof place.position);
            RaiseToGround(place.position);
            break;
        default:
            return 0; // obstacles: the obstacle record keeps no user for a helper to wait on
        }
    }
    // The count grows only once a place is known, so a refused link leaves the record unchanged.
    // The index s is shared by links, places, assigned and the bits of engaged.
    const int32_t s = record->count++;
    record->links[s] = link;
    record->places[s] = place;
    return 1;
}

void CharSlots_Refresh(CharSlotTable* table)
{
    if (!table)
        return;
    const CharacterInstance* players[2] = {PlayerFocus1, PlayerFocus2};
    for (int32_t ri = 0; ri < kCharSlotRecords; ++ri) {
        CharSlotRecord& r = table->records[ri];
        if (!(r.flags & 1))
            continue;
        // Bit 17 of the owner's word turns the record off: further down it releases every helper,
        // even while a player is engaged.
        const bool off = r.owner && (*r.owner & (1u << 17));
        bool anyAssigned = false;
        for (int32_t s = 0; s < r.count; ++s) {
            if (r.assigned[s] != kCharSlotNone)
                anyAssigned = true;
            CharSlotLink* link = r.links[s];
            const uint16_t bit = uint16_t(1u << s);
            if (!link || !link->gizmo) {
                r.engaged &= uint16_t(~bit);
                Free(table, r, s);
                continue;
            }
            const bool byPlayer = Works(players[0], link) || Works(players[1], link);
            const uint8_t a = r.assigned[s];
            switch (link->kind) {
            case kSlotSwitch: {
                // A slot engaged by a player stays engaged while the switch is busy, even after
                // the player has left the action. A helper loses its slot when the switch is busy
                // and the helper is not the one working it.
                const GizSwitch* sw = static_cast<const GizSwitch*>(link->gizmo);
                if (byPlayer)
                    r.engaged |= bit;
                else if (!SwitchBusy(sw))
                    r.engaged &= uint16_t(~bit);
                if (SwitchBusy(sw) && a < gCharacterCount && !Works(&gCharacterInstances[a], link))
                    Free(table, r, s);
                break;
            }
            case kSlotMagicTarget:
                if (byPlayer) {
                    r.engaged |= bit;
                } else {
                    r.engaged &= uint16_t(~bit);
                    if (static_cast<const GizmoMagic*>(link->gizmo)->magicState & kMagicFinished)
                        Free(table, r, s);
                }
                break;
            case kSlotGrapple:
                if (byPlayer) {
                    r.engaged |= bit;
                } else {
                    r.engaged &= uint16_t(~bit);
                    // The assigned helper may work the grapple itself and keep its slot; it is
                    // released when another character does so.
                    if (OtherWorks(link, a))
                        Free(table, r, s);
                }
                break;
            case kSlotTechno: {
                const void* op = static_cast<const GizmoTechno*>(link->gizmo)->operatorCharacter;
                if (byPlayer) {
                    r.engaged |= bit;
                } else {
                    r.engaged &= uint16_t(~bit);
                    if (op && (a >= gCharacterCount || op != &gCharacterInstances[a]))
                        Free(table, r, s);
                }
                break;
            }
            default:
                break;
            }
        }
        // Without an engaged player the record stays open only if bit 1 of the flags is set. That
        // bit lasts for one refresh, being cleared here and at the end of the loop, so it has to
        // be set again to keep an unengaged record open.
        if ((!r.engaged && !(r.flags & 2)) || off) {
            for (int32_t s = 0; s < r.count; ++s)
                Free(table, r, s);
            r.flags &= ~2u;
            continue;
        }
        // Reached without engagement only through bit 1. Helpers that joined from elsewhere while
        // a player was engaged leave now, and those whose slotRecord is this record stay.
        if (anyAssigned && !r.engaged)
            for (int32_t s = 0; s < r.count; ++s) {
                const uint8_t c = r.assigned[s];
                if (c < gCharacterCount && gCharacterInstances[c].slotRecord != ri)
                    Free(table, r, s);
            }
        const int32_t playerCount = PlayerFocus2 ? 2 : 1;
        auto filled = [&] {
            int32_t n = 0;
            for (int32_t s = 0; s < r.count; ++s)
                n += r.assigned[s] != kCharSlotNone;
            return n;
        };
        // Leaves one slot over for each player: with three slots, one player lets two helpers in
        // and two players let one in. The filled slots are counted again on each pass, because the
        // body adds to them.
        for (int32_t s = 0; s < r.count && filled() + playerCount < r.count; ++s) {
            if ((r.engaged & (1u << s)) || r.assigned[s] != kCharSlotNone || !r.links[s] || !Usable(r.links[s]))
                continue;
            CharacterInstance* best = nullptr;
            float bestD = 0.0f;
            for (int32_t i = 0; i < gCharacterCount; ++i) {
                CharacterInstance& c = gCharacterInstances[i];
                if (!Eligible(c, ri, table, r.engaged != 0, r.links[s]))
                    continue;
                const float* p = r.places[s].position;
                const float dx = p[0] - c.ai.aiPosition[0], dy = p[1] - c.ai.aiPosition[1], dz = p[2] - c.ai.aiPosition[2];
                const float d = dx * dx + dy * dy + dz * dz;
                // Squared distances are enough for comparing. The strict test keeps the lower
                // character index on a tie. Slots are filled in order, so an early slot may take a
                // helper who stands nearer to a later one.
                if (!best || d < bestD)
                    best = &c, bestD = d;
            }
            if (best) {
                // Both sides are written at once, so Eligible already refuses this character for
                // the following slots and records.
                r.assigned[s] = best->index;
                table->characterRecord[best->index] = uint8_t(ri);
                table->characterSlot[best->index] = uint8_t(s);
            }
        }
        r.flags &= ~2u;
    }
}

CharSlotLevelGroups* CharSlots_LoadGroups(const char* text, size_t length)
{
    if (!text || !length)
        return nullptr;
    // The parser reads the text only; it is given the text's own length.
    RyParser* p = RyParOpenMem("CharSlots", const_cast<char*>(text), uint32_t(std::min<size_t>(length, 65535)));
    if (!p)
        return nullptr;
    CharSlotLevelGroups* groups = new (std::nothrow) CharSlotLevelGroups{};
    // A failed allocation skips the reading but still reaches RyParClose below.
    while (groups && RyParNextLine(p)) {
        if (!RyParNextWord(p) || RyStrICmp(p->wordPtr, "char_slots") != 0)
            continue;
        if (!RyParNextWord(p))
            continue;
        char* end = nullptr;
        const long record = std::strtol(p->wordPtr, &end, 10);
        // The whole word has to be a number: "3x" stops at the x and is refused, as are 0 and
        // anything above kCharSlotRecords.
        if (*end || record < 1 || record > kCharSlotRecords) {
            std::fprintf(stderr, "char slots: \"%s\" is no record number 1-%d; the group is skipped\n", p->wordPtr,
                         int(kCharSlotRecords));
            continue;
        }
        if (groups->count == kCharSlotRecords) {
            std::fprintf(stderr, "char slots: more than %d groups; the rest are dropped\n", int(kCharSlotRecords));
            break;
        }
        // The entry is filled in place but counted only after it has received a name. A line with
        // a number and no names is therefore overwritten by the next group.
        CharSlotLevelGroups::Entry& e = groups->entries[groups->count];
        e.record = int32_t(record);
        e.count = 0;
        while (RyParNextWord(p)) {
            if (e.count == kCharSlotsPerRecord) {
                std::fprintf(stderr, "char slots: record %ld names more than %d gizmos; the rest are dropped\n",
                             record, int(kCharSlotsPerRecord));
                break;
            }
            // A name longer than its field is cut to fit and still ends in a null character.
            std::snprintf(e.names[e.count++], sizeof e.names[0], "%s", p->wordPtr);
        }
        if (e.count)
            ++groups->count;
    }
    RyParClose(p);
    // An empty result becomes null, which CharSlots_LevelStart takes as nothing to build.
    if (groups && !groups->count) {
        delete groups;
        return nullptr;
    }
    return groups;
}

void CharSlots_FreeGroups(CharSlotLevelGroups* groups) { delete groups; }

void CharSlots_LevelStart(WorldInfo* world, AISystem* system)
{
    CharSlotTable* table = world ? world->charSlots : nullptr;
    // The reset comes before the check for groups, so a level without any still starts with an
    // empty table.
    CharSlots_Reset(table);
    CharSlotLevelGroups* level = world ? world->charSlotGroups : nullptr;
    if (!table || !level)
        return;
    // Searched in this order for each name: where two types hold a gizmo of the same name, the
    // earlier type wins.
    const struct {
        int32_t type;
        uint8_t kind;
    } kinds[] = {{gGizSwitchType, kSlotSwitch},
                 {GizmoMagic_TypeId, kSlotMagicTarget},
                 {GizmoGrapple_TypeId, kSlotGrapple},
                 {gGizmoTechnoType, kSlotTechno}};
    // These headers are needed only during the build. The links they point to lie in the level's
    // own entries, which must stay alive as long as the table uses them.
    CharSlotGroup groups[kCharSlotRecords];
    for (int32_t i = 0; i < level->count; ++i) {
        CharSlotLevelGroups::Entry& e = level->entries[i];
        int32_t n = 0;
        // Found links are packed to the front of e.links, so a missing name leaves no gap: of
        // three names with the second unknown, links 0 and 1 are filled and n is 2. The names and
        // e.count stay as they were, so a later start can resolve them again.
        for (int32_t k = 0; k < e.count; ++k) {
            CharSlotLink link{nullptr, kSlotObstacle};
            // A type that is not registered has no gizmos to find.
            for (const auto& kind : kinds)
                if (kind.type >= 0 && !link.gizmo)
                    if (GizmoBase* g = GizmoSys_FindManagedGizmo(world->gizmoSys, kind.type, e.names[k]))
                        link = {g, kind.kind};
            // A name the level does not hold gives no slot.
            if (link.gizmo)
                e.links[n++] = link;
        }
        groups[i] = CharSlotGroup{e.record, 0, e.links, n};
    }
    CharSlots_Build(system, table, groups, level->count);
}
