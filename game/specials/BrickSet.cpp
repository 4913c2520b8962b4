/*
 * Holds a fixed-capacity list of template specials and puts them in play as pieces, for one user
 * or divided among several. Init and Add fill the set, and Attach enters a link in its user list.
 * A link's place in that list decides which range of entries Spawn, Reset and HideTemplates work
 * on. The unspawned count follows the entries without a piece, so it falls on a spawn and rises on
 * a reset.
 */
#include "game/specials/BrickSet.h"

#include "game/specials/KuboSpecial.h"
#include "game/gizmos/GizmoBase.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoWorld.h"
#include "gameapi/scene/SceneObject.h"
#include "ry2api/rycore/ryrandom.h"

#include <cstdlib>
#include <new>

namespace {

// Puts the template back through Restore and deletes only the piece record, since the piece points
// to the template itself. An entry without a piece is left alone, which keeps unspawned from being
// counted up twice.
void ResetEntry(BrickSet* set, BrickSetEntry& entry)
{
    if (!entry.piece)
        return;
    if (entry.piece->special)
        entry.piece->special->Restore(nullptr);
    delete entry.piece;
    entry.piece = nullptr;
    ++set->unspawned;
}

// Removing a user moves every later one forward, so their shares change as well. The link's set
// pointer is cleared even when no user record was found.
void Detach(BrickSetLink* link)
{
    BrickSet* set = link->set;
    if (!set)
        return;
    for (BrickSetUser* u = set->firstUser; u; u = u->next)
        if (u->link == link) {
            (u->prev ? u->prev->next : set->firstUser) = u->next;
            (u->next ? u->next->prev : set->lastUser) = u->prev;
            --set->userCount;
            delete u;
            break;
        }
    link->set = nullptr;
}

} // namespace

// Gives the inclusive entry range of a link and returns false if it has none. Ten entries and
// three users make blocks of 3: 0 to 2, 3 to 5, and 6 to 9 with the remainder. Without a link, or
// with at most one user, the range is the whole set.
bool BrickSet_Share(const BrickSet* set, const BrickSetLink* link, uint32_t* first, uint32_t* last)
{
    if (!set || set->count == 0)
        return false;
    *first = 0;
    *last = set->count - 1;
    if (!link || set->userCount <= 1)
        return true;
    // User k of n takes the k-th block of count / n; the last also the remainder.
    uint32_t k = 0;
    const BrickSetUser* u = set->firstUser;
    for (; u && u->link != link; u = u->next)
        ++k;
    if (!u)
        k = 0; // a link that is not a user reads as the first
    const uint32_t block = set->count / set->userCount;
    // With fewer entries than users the blocks are empty and the last user gets everything: for 2
    // entries and 3 users, the third has 0 to 1.
    if (block == 0)
        return k == set->userCount - 1 ? true : false;
    *first = k * block;
    *last = k == set->userCount - 1 ? set->count - 1 : (k + 1) * block - 1;
    return true;
}

void BrickSet_Init(BrickSet* set, uint32_t capacity)
{
    if (!set)
        return;
    // Reusing a set releases its old pieces and also detaches its users, who must attach again.
    if (set->entries)
        BrickSet_Free(set);
    set->count = set->unspawned = 0;
    set->capacity = capacity;
    set->entries = capacity ? new (std::nothrow) BrickSetEntry[capacity] : nullptr;
    // After a failed allocation the zero capacity makes Add refuse entries instead of writing
    // through null.
    if (!set->entries)
        set->capacity = 0;
}

// A full set ignores the call without a report. A null template still takes an entry and counts as
// unspawned, but Spawn skips it.
void BrickSet_Add(BrickSet* set, KuboSpecial* templateSpecial)
{
    if (!set || set->count >= set->capacity)
        return;
    set->entries[set->count++] = BrickSetEntry{nullptr, templateSpecial};
    ++set->unspawned;
}

void BrickSet_Free(BrickSet* set)
{
    if (!set)
        return;
    // Entries are reset before the array goes, because each piece is reachable only through its
    // entry.
    for (uint32_t i = 0; i < set->count; ++i)
        ResetEntry(set, set->entries[i]);
    // No link may keep pointing at a set that is gone.
    BrickSet_DetachAll(set);
    delete[] set->entries;
    set->entries = nullptr;
    set->count = set->capacity = set->unspawned = 0;
}

void BrickSet_SetVisible(BrickSet* set, int32_t on)
{
    if (!set)
        return;
    for (uint32_t i = 0; i < set->count; ++i)
        if (set->entries[i].piece && set->entries[i].piece->special)
            set->entries[i].piece->special->SetVisible(on);
}

int32_t BrickSet_Spawn(BrickSet* set, SpecialSystem* system, BrickSetLink* link, float fraction)
{
    uint32_t first = 0, last = 0;
    if (!system || !set || !BrickSet_Share(set, link, &first, &last))
        return 0;
    if (fraction < 1.0f) {
        const float f = fraction > 0.0f ? fraction : 0.0f;
        last = uint32_t(int32_t(float(last) * f));
    }
    int32_t spawned = 0;
    for (uint32_t i = first; i <= last && i < set->count; ++i) {
        BrickSetEntry& entry = set->entries[i];
        // Entries already in play are passed over, so a repeated spawn adds only what is missing
        // and returns just that number.
        if (entry.piece || !entry.templateSpecial)
            continue;
        auto* piece = new (std::nothrow) BrickPiece;
        // Stops at a failed allocation; pieces made so far stay in play and are counted in the
        // result.
        if (!piece)
            break;
        // The template itself goes into play, not a copy, so one entry can have only one piece at
        // a time.
        KuboSpecial* special = entry.templateSpecial;
        piece->special = piece->special2 = special;
        piece->system = system;
        if (link && (link->flags & kBrickLinkPlace) && special->object) {
            // Identity rotation with the link's position in the last four elements; any earlier
            // rotation of the object is replaced.
            const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0,
                                 link->position[0], link->position[1], link->position[2], 1};
            special->object->SetMatrix(m);
        }
        special->EnableObject(1);
        special->SetVisible(1);
        entry.piece = piece;
        --set->unspawned;
        ++spawned;
        if (link && (link->flags & kBrickLinkRandomPush)) {
            // Separate statements fix the order of the draws. A draw of 0.5 gives 0 in the first
            // and third components but 0.5 in the second, so the push leans along that axis.
            const float r1 = RyRandFloat();
            const float r2 = RyRandFloat();
            const float r3 = RyRandFloat();
            const float push[4] = {r3 - 0.5f, 2.0f * r2 - 0.5f, r1 - 0.5f, 1.0f};
            special->SetLinearVelocity(push);
        }
    }
    return spawned;
}

int32_t BrickSet_SpawnForOwner(BrickSetLink* link, SpecialSystem* system, float fraction)
{
    if (!link || !system || !link->set)
        return 0;
    return BrickSet_Spawn(link->set, system, link, fraction);
}

// A null link resets the whole set, otherwise only the link's own share.
void BrickSet_Reset(BrickSet* set, BrickSetLink* link)
{
    uint32_t first = 0, last = 0;
    if (!set || !BrickSet_Share(set, link, &first, &last))
        return;
    for (uint32_t i = first; i <= last && i < set->count; ++i)
        ResetEntry(set, set->entries[i]);
}

void BrickSet_Attach(BrickSetLink* link, BrickSet* set)
{
    if (!link)
        return;
    // Leaving the old set first keeps a link in at most one user list. Attaching to the same set
    // again therefore moves it to the end.
    Detach(link);
    link->set = set;
    if (!set)
        return;
    // Takes back the pieces of all users, not just this link's, since another user changes how the
    // entries are divided.
    BrickSet_Reset(set, nullptr);
    for (BrickSetUser* u = set->firstUser; u; u = u->next)
        if (u->link == link)
            return;
    auto* user = new (std::nothrow) BrickSetUser;
    if (!user)
        return;
    user->link = link;
    user->prev = set->lastUser;
    (set->lastUser ? set->lastUser->next : set->firstUser) = user;
    set->lastUser = user;
    ++set->userCount;
}

void BrickSet_DetachAll(BrickSet* set)
{
    if (!set)
        return;
    // Ends because each Detach removes the user it was given. Users hold plain link pointers, so a
    // link must be detached before it is destroyed.
    while (set->firstUser)
        Detach(set->firstUser->link);
}

void BrickSetLink_HideTemplates(BrickSetLink* link)
{
    uint32_t first = 0, last = 0;
    if (!link || !BrickSet_Share(link->set, link, &first, &last))
        return;
    // Entries with a piece are in play and stay visible.
    for (uint32_t i = first; i <= last && i < link->set->count; ++i)
        if (!link->set->entries[i].piece && link->set->entries[i].templateSpecial)
            link->set->entries[i].templateSpecial->SetVisible(0);
}

void BrickSetLink_Resolve(BrickSetLink* link, WorldInfo* level)
{
    if (!link)
        return;
    // The old tie is dropped before the lookup, so an empty name, an unknown gizmo or one without
    // a set leaves the link with neither gizmo nor set.
    BrickSet_Attach(link, nullptr);
    link->gizmo = nullptr;
    GizmoSys* gizmoSys = GizmoWorld_GizmoSys(level);
    if (!link->ownerName[0] || !gizmoSys)
        return;
    GizmoBase* owner = GizmoSys_FindManagedGizmo(gizmoSys, -1, link->ownerName);
    if (BrickSet* set = owner ? owner->GetBrickSet() : nullptr) {
        link->gizmo = owner;
        BrickSet_Attach(link, set);
    }
}
