/*
 * Frees the objects of a flow graph and edits its wiring while the game runs. A wire is made of
 * two FLOWLINK objects, one in the source box's children and one in the target box's parents, and
 * each box owns just the links in its own lists. Wiring finds or makes a box for each gizmo and
 * then adds both links; unwiring and removal delete links first and prune the gizmo boxes left
 * without any. Edits set the flow's changed mark.
 */
#include "game/gizmos/GizmoFlow.h"
#include "platform/foundation/system/CDebugLog.h"

#include "game/gizmos/GizmoBase.h"
#include "game/gizmos/GizmoWorld.h"
#include "ry2api/rycore/rystring.h"

#include <cstring>
#include <new>

int32_t gGizmoSocketType = -1;

char* GizmoFlow_CopyText(const char* text)
{
    if (!text)
        return nullptr;
    const size_t n = std::strlen(text) + 1;
    char* copy = new (std::nothrow) char[n];
    if (copy)
        std::memcpy(copy, text, n);
    return copy;
}

namespace {
char* CopyText(const char* text) { return GizmoFlow_CopyText(text); }

// The next item is fetched before the visit, so the visitor may unlink and delete the item it is
// given, but not the one after it.
template <typename T, typename Visit>
void ForEach(CSListHeader<T>& list, Visit visit)
{
    for (T* item = list.First(); item;) {
        T* next = CSListHeader<T>::Next(item);
        visit(item);
        item = next;
    }
}

// Null for other kinds of box and for output-only boxes, so the searches, the removal and the
// pruning below pass over them.
FLOWGIZMOSET* GizmoSet(FLOWBOX* box)
{
    return box && box->kind == kFlowBoxGizmo && box->payload && !(box->flags & kFlowOutputOnly)
               ? dynamic_cast<FLOWGIZMOSET*>(box->payload)
               : nullptr;
}

bool HoldsOnly(FLOWBOX* box, GizmoHead* gizmo)
{
    FLOWGIZMOSET* set = GizmoSet(box);
    return set && set->gizmos.count == 1 && set->gizmos.First()->gizmo == gizmo;
}

bool Holds(FLOWBOX* box, GizmoHead* gizmo)
{
    FLOWGIZMOSET* set = GizmoSet(box);
    for (FLOWGIZMO* g = set ? set->gizmos.First() : nullptr; g; g = CSListHeader<FLOWGIZMO>::Next(g))
        if (g->gizmo == gizmo)
            return true;
    return false;
}

// Removes every link to that box, duplicates included, from this one list; the matching links in
// the other box are the caller's task.
bool DeleteLinksTo(CSListHeader<FLOWLINK>& links, FLOWBOX* to)
{
    bool any = false;
    ForEach(links, [&](FLOWLINK* link) {
        if (link->box == to) {
            links.Unlink(link);
            delete link;
            any = true;
        }
    });
    return any;
}

FLOWBOX* MakeGizmoBox(GIZFLOW* flow, GizmoBase* gizmo, float x, float y)
{
    auto* box = new (std::nothrow) FLOWBOX();
    auto* set = new (std::nothrow) FLOWGIZMOSET();
    auto* entry = new (std::nothrow) FLOWGIZMO();
    // Nothing has been linked together yet, so a failed allocation is undone by deleting all
    // three; deleting null does nothing.
    if (!box || !set || !entry) {
        delete box;
        delete set;
        delete entry;
        return nullptr;
    }
    entry->gizmo = Gizmo_Handle(gizmo);
    // The entry needs its own copy because its destructor frees the name.
    entry->name = CopyText(gizmo->name);
    entry->typeIndex = gizmo->typeIndex;
    set->gizmos.Append(entry);
    box->index = static_cast<uint16_t>(flow->boxes.count);
    box->kind = kFlowBoxGizmo;
    box->flags = kFlowPending | kFlowInFreePlay | kFlowInStory;
    box->payload = set;
    box->name = CopyText(kDynamicFlowBoxName);
    box->x = x;
    box->y = y;
    flow->boxes.Append(box);
    return box;
}

bool AddLink(CSListHeader<FLOWLINK>& links, FLOWBOX* to, uint8_t port)
{
    auto* link = new (std::nothrow) FLOWLINK();
    if (!link)
        return false;
    link->box = to;
    link->boxIndex = to->index;
    link->port = port;
    links.Append(link);
    return true;
}

bool BuiltByBuilder(WorldInfo* level) { return GizmoWorld_BuiltByBuilder(level); }
} // namespace

FLOWGIZMO::~FLOWGIZMO()
{
    // The value 1 is a marker and not a heap pointer, so it must not reach delete[].
    if (name != reinterpret_cast<char*>(1))
        delete[] name;
}

FLOWGIZMOSET::~FLOWGIZMOSET()
{
    while (FLOWGIZMO* g = gizmos.First()) {
        gizmos.Unlink(g);
        delete g;
    }
}

GIZACTION::~GIZACTION()
{
    for (int32_t i = 0; argv && i < argc; ++i)
        delete[] argv[i];
    delete[] argv;
    // Frees the rest of the chain by recursion, one destructor call deep per action.
    delete next;
}

// Links that other boxes hold to this one are not touched: remove them first unless the whole flow
// is going away.
FLOWBOX::~FLOWBOX()
{
    ForEach(parents, [&](FLOWLINK* link) {
        parents.Unlink(link);
        delete link;
    });
    ForEach(children, [&](FLOWLINK* link) {
        children.Unlink(link);
        delete link;
    });
    // A shared payload is not this box's to delete.
    if (!(flags & kFlowSharedPayload))
        delete payload;
    delete[] name;
}

GIZFLOW::~GIZFLOW()
{
    while (FLOWBOX* box = boxes.First()) {
        boxes.Unlink(box);
        delete box;
    }
}

FLOWBOX* GIZFLOW_FindBoxByName(GIZFLOW* flow, const char* name)
{
    for (FLOWBOX* box = flow && name ? flow->boxes.First() : nullptr; box; box = CSListHeader<FLOWBOX>::Next(box))
        if (box->name && RyStrICmp(box->name, name) == 0)
            return box;
    return nullptr;
}

// Matches only a box whose set is exactly this gizmo. A box that holds it among others is passed
// over, so a new wire does not affect the rest of that set.
FLOWBOX* GIZFLOW_FindBoxForGizmo(GIZFLOW* flow, GizmoHead* gizmo)
{
    for (FLOWBOX* box = flow && gizmo ? flow->boxes.First() : nullptr; box; box = CSListHeader<FLOWBOX>::Next(box))
        if (HoldsOnly(box, gizmo))
            return box;
    return nullptr;
}

// True when the wire exists afterwards, also when it was there already; false for a missing flow,
// an unmanaged gizmo, a gizmo wired to itself or a failed allocation.
bool GIZFLOW_WireGizmos(WorldInfo* level, GizmoBase* source, GizmoBase* target)
{
    GIZFLOW* flow = GizmoWorld_LevelFlow(level);
    if (!flow || !source || !target || !source->managed || !target->managed)
        return false;
    // A gizmo wired to itself would wait on its own output for ever.
    if (source == target) {
        CDebugLog::GetInstance()->Log("GizmoFlow", kLogWarning, "gizmo \"%s\" wired to itself: the wire is refused",
                                      source->name);
        return false;
    }
    Gizmo_AssertGameThread();
    FLOWBOX* a = GIZFLOW_FindBoxForGizmo(flow, Gizmo_Handle(source));
    FLOWBOX* b = GIZFLOW_FindBoxForGizmo(flow, Gizmo_Handle(target));
    if (!a) {
        // New source boxes are laid out in a row 200 apart, and a new target goes 200 below its
        // source in y: a source at (400, 0) gets its target at (400, -200).
        a = MakeGizmoBox(flow, source, flow->nextFreeX, 0.0f);
        if (!a)
            return false;
        flow->nextFreeX += 200.0f;
    }
    if (!b) {
        b = MakeGizmoBox(flow, target, a->x, a->y - 200.0f);
        if (!b)
            return false;
    }
    for (FLOWLINK* link = a->children.First(); link; link = CSListHeader<FLOWLINK>::Next(link))
        if (link->box == b)
            return true;
    // A wire the other way loses its child side only.
    if (DeleteLinksTo(b->children, a))
        flow->changed = 1;
    if (!AddLink(a->children, b, 0) || !AddLink(b->parents, a, static_cast<uint8_t>(source->GetNumInputs())))
        return false;
    // An unknown socket type is -1 and matches no target.
    if (gGizmoSocketType >= 0 && target->typeIndex == gGizmoSocketType) {
        b->flags |= kFlowReverse;
    } else if (source->groupRecord && source->groupRecord == target->groupRecord) {
        const uint16_t hidden = kFlowStartInvisible | kFlowFinishedInvisible | kFlowFinishedDeactive;
        a->flags |= hidden;
        b->flags |= hidden;
        if (BuiltByBuilder(level)) {
            // Within a group only the head of the chain shows: wiring a to b shows a and hides b,
            // and wiring b to c then hides both, because b now has a parent.
            source->SetVisible(a->parents.count ? 0 : 1);
            target->SetVisible(0);
        }
    } else if (BuiltByBuilder(level) && GizmoWorld_PieceStartsInvisible(level, target)) {
        b->flags |= kFlowStartInvisible;
    }
    flow->changed = 1;
    return true;
}

bool GIZFLOW_Unlink(GIZFLOW* flow, FLOWBOX* a, FLOWBOX* b)
{
    if (!a || !b)
        return false;
    // All four lists are cleaned whichever way the wire runs; |= does not short-circuit, so each
    // call is made.
    bool any = DeleteLinksTo(a->parents, b);
    any |= DeleteLinksTo(a->children, b);
    any |= DeleteLinksTo(b->parents, a);
    any |= DeleteLinksTo(b->children, a);
    if (any && flow)
        flow->changed = 1;
    return any;
}

bool GIZFLOW_UnwireGizmos(GIZFLOW* flow, GizmoBase* a, GizmoBase* b)
{
    if (!flow || !a || !b || !a->managed || !b->managed)
        return false;
    bool any = false;
    // Checks every pair of boxes that hold the two gizmos, also as part of larger sets. Pruning
    // waits until both loops are done, because it deletes boxes they are still walking.
    for (FLOWBOX* x = flow->boxes.First(); x; x = CSListHeader<FLOWBOX>::Next(x)) {
        if (!Holds(x, Gizmo_Handle(a)))
            continue;
        for (FLOWBOX* y = flow->boxes.First(); y; y = CSListHeader<FLOWBOX>::Next(y))
            if (Holds(y, Gizmo_Handle(b)))
                any |= GIZFLOW_Unlink(flow, x, y);
    }
    if (any)
        GIZFLOW_PruneUnlinkedBoxes(flow);
    return any;
}

void GIZFLOW_RemoveGizmo(GIZFLOW* flow, GizmoBase* gizmo, GizmoHead* other)
{
    if (!flow)
        return;
    // The handle in other is used only when gizmo is null.
    GizmoHead* object = gizmo ? Gizmo_Handle(gizmo) : other;
    if (!object || (gizmo && !gizmo->managed))
        return;
    Gizmo_AssertGameThread();
    // The search starts again from the first box after each deletion and ends when no box holds
    // the object. A box goes as a whole, even if its set names further gizmos.
    for (;;) {
        FLOWBOX* found = nullptr;
        for (FLOWBOX* box = flow->boxes.First(); box && !found; box = CSListHeader<FLOWBOX>::Next(box))
            if (Holds(box, object))
                found = box;
        if (!found)
            break;
        // Must come before the delete, or other boxes would keep links to freed memory.
        for (FLOWBOX* box = flow->boxes.First(); box; box = CSListHeader<FLOWBOX>::Next(box))
            GIZFLOW_Unlink(flow, found, box);
        flow->boxes.Unlink(found);
        delete found;
        flow->changed = 1;
    }
    GIZFLOW_PruneUnlinkedBoxes(flow);
}

void GIZFLOW_PruneUnlinkedBoxes(GIZFLOW* flow)
{
    if (!flow)
        return;
    ForEach(flow->boxes, [&](FLOWBOX* box) {
        // Condition, action and output-only boxes stay even without links.
        if (!GizmoSet(box) || box->parents.count || box->children.count)
            return;
        // Links from other boxes to this one are gone already: it has none.
        flow->boxes.Unlink(box);
        delete box;
        flow->changed = 1;
    });
}
