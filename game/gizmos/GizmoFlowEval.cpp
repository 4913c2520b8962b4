// Flow evaluation: boxes waiting for their inputs fire depth first within a
// pass; finishing, reversing and loop re-arming; the five saved state bits.

#include "game/gizmos/ComplexGizmos.h"
#include "game/gizmos/GizmoFlow.h"
#include "game/gizmos/GizmoProgress.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoWorld.h"

int32_t gGizmoTimerType = -1;
int32_t gGizmoRandomType = -1;
int32_t gGizmoSpecialType = -1;

namespace {
// Shared by every flow; 0 and 1 are never marks.
uint8_t gWalkCounter = 1;

// Hands out a new mark for one walk over the boxes, running from 2 to 255 and then from 2 again. A
// reset writes 0 into walkMark, so a box no walk has touched since then does not look visited.
uint8_t NextMark()
{
    gWalkCounter = gWalkCounter == 255 ? 2 : static_cast<uint8_t>(gWalkCounter + 1);
    return gWalkCounter;
}

template <typename T>
T* Next(T* item)
{
    return CSListHeader<T>::Next(item);
}

WorldInfo* Level() { return GizmoWorld_CurrentLevel(); }

bool FreePlay() { return GizmoWorld_FreePlay(); }

// Only gizmo boxes can be left out by play mode; conditions and actions take part in both modes.
// An excluded box still fires and reads as on, so the chain behind it goes on, but its gizmos are
// not activated.
bool ExcludedByMode(const FLOWBOX* box)
{
    if (box->kind != kFlowBoxGizmo)
        return false;
    return FreePlay() ? !(box->flags & kFlowInFreePlay) : !(box->flags & kFlowInStory);
}

FLOWGIZMOSET* SetOf(FLOWBOX* box)
{
    return box->kind == kFlowBoxGizmo ? dynamic_cast<FLOWGIZMOSET*>(box->payload) : nullptr;
}

// Entries whose name has not been bound to a gizmo are skipped, and boxes of another kind yield
// nothing, so callers need not test the box kind for memory reasons. They still test it where the
// flags matter.
template <typename Visit>
void ForEachGizmo(FLOWBOX* box, Visit visit)
{
    if (FLOWGIZMOSET* set = SetOf(box))
        for (FLOWGIZMO* g = set->gizmos.First(); g; g = Next(g))
            if (g->gizmo)
                visit(g->gizmo);
}

void ActivateAll(FLOWBOX* box, int32_t on)
{
    ForEachGizmo(box, [&](GizmoHead* g) { Gizmo_SetActive(Level(), g, on); });
}
void ShowAll(FLOWBOX* box, int32_t on)
{
    ForEachGizmo(box, [&](GizmoHead* g) { Gizmo_SetVisible(Level(), g, on); });
}
void SwitchAll(FLOWBOX* box, int32_t off, int32_t withVisibility)
{
    ForEachGizmo(box, [&](GizmoHead* g) { Gizmo_Switch(Level(), g, off, withVisibility); });
}

bool Reverses(const FLOWBOX* box) { return (box->flags & (kFlowReverse | kFlowRevInvis)) != 0; }
bool IsLoop(FLOWBOX* box)
{
    auto* c = box->kind == kFlowBoxCondition ? dynamic_cast<FLOWCONDITION_BOX*>(box->payload) : nullptr;
    return c && c->kind == kCondLoop;
}

// Declared ahead because evaluation is mutually recursive: a condition's output may evaluate its
// trigger, which reads its inputs through the outputs of the parent boxes.
uint32_t Output(GIZFLOW* flow, FLOWBOX* box, uint8_t port);
bool Trigger(GIZFLOW* flow, FLOWBOX* box);

// A box without parents passes, which is how the start boxes of a flow fire.
bool AllInputsOn(GIZFLOW* flow, FLOWBOX* box)
{
    for (FLOWLINK* l = box->parents.First(); l; l = Next(l))
        if (!GIZFLOW_InputOn(flow, box, l))
            return false;
    return true;
}

// The outputs of the gizmos are combined with a logical and, stopping at the first one that is
// off. An empty set therefore reads as on, and an excluded box reads as on at whatever port is
// asked.
uint32_t GizmoBoxOutput(GIZFLOW*, FLOWBOX* box, uint8_t port)
{
    if (ExcludedByMode(box))
        return 1;
    const int32_t outputOnly = (box->flags & kFlowOutputOnly) ? 1 : 0;
    bool on = true;
    if (FLOWGIZMOSET* set = SetOf(box))
        for (FLOWGIZMO* g = set->gizmos.First(); g && on; g = Next(g))
            on = Gizmo_GetOutput(g->gizmo, port, outputOnly) != 0;
    return on;
}

// Decides whether a condition holds right now, without changing the box itself. A payload that is
// not a condition is treated as All. With no inputs, All and None hold, Any does not, and Sum and
// exactly hold only for a count of 0.
bool ConditionTrigger(GIZFLOW* flow, FLOWBOX* box)
{
    auto* c = dynamic_cast<FLOWCONDITION_BOX*>(box->payload);
    const uint32_t n = box->parents.count;
    if (!c || c->kind == kCondAll || c->kind == kCondNot) {
        // All and None decide at the first input that settles them.
        const bool wantOn = !c || c->kind == kCondAll;
        for (FLOWLINK* l = box->parents.First(); l; l = Next(l))
            if (GIZFLOW_InputOn(flow, box, l) != wantOn)
                return false;
        return true;
    }
    // Kinds past the last known one hold without looking at their inputs.
    if (c->kind > kCondExactly)
        return true;
    uint32_t k = 0;
    for (FLOWLINK* l = box->parents.First(); l; l = Next(l))
        k += GIZFLOW_InputOn(flow, box, l) ? 1 : 0;
    switch (c->kind) {
    case kCondAny:
        return n && k >= 1;
    case kCondSum:
        return n ? k >= c->count : c->count == 0;
    case kCondLoop:
        if (!n)
            return true;
        // While the loop's own return paths are ignored, only the other inputs have to be on: with
        // 2 inputs and 1 loop path, k >= 1 is enough. The comparison is signed because loopPaths
        // may exceed n; an unsigned difference would wrap to a huge number and the loop could not
        // fire.
        return (box->flags & kFlowIgnoreLoopInputs) ? static_cast<int32_t>(k) >= static_cast<int32_t>(n) - box->loopPaths
                                                    : k >= n;
    default: // exactly
        return n ? k == c->count : c->count == 0;
    }
}

// Normally the output is the latched result of the last firing. With kFlowMonitorInputs, set by
// ArmReverse on the parents of a reversing box, the inputs are evaluated afresh, so the output can
// go off again after the condition has fired.
uint32_t ConditionOutput(GIZFLOW* flow, FLOWBOX* box, uint8_t port)
{
    bool value;
    if (box->flags & kFlowMonitorInputs) {
        const uint16_t saved = box->flags;
        // A monitored loop must not wait for the chain it feeds itself, so its return paths are
        // left out during this evaluation. Afterwards only this one bit goes back to its former
        // value; the other flags keep whatever they hold by then.
        box->flags |= kFlowIgnoreLoopInputs;
        value = ConditionTrigger(flow, box);
        box->flags = static_cast<uint16_t>((box->flags & ~kFlowIgnoreLoopInputs) | (saved & kFlowIgnoreLoopInputs));
    } else {
        value = (box->flags & kFlowOutput) != 0;
    }
    // Port 0 gives the value, port 1 its negation, and other ports read off.
    return port == 0 ? value : port == 1 ? !value : 0;
}

uint32_t Output(GIZFLOW* flow, FLOWBOX* box, uint8_t port)
{
    switch (box->kind) {
    case kFlowBoxGizmo:
        return GizmoBoxOutput(flow, box, port);
    case kFlowBoxCondition:
        return ConditionOutput(flow, box, port);
    case kFlowBoxAction:
        return (box->flags & kFlowOutput) != 0;
    default:
        return 0;
    }
}

// Tests whether a pending box may fire and, for gizmo and action boxes, carries out the effect as
// well. The flags stay as they are; ProcessBox changes them once this returns true.
bool Trigger(GIZFLOW* flow, FLOWBOX* box)
{
    switch (box->kind) {
    case kFlowBoxGizmo:
        if (!AllInputsOn(flow, box))
            return false;
        // Parents finish before this box's gizmos are switched on. The box is still pending at
        // this point, which is why FinishParents counts the calling box as done.
        GIZFLOW_FinishParents(flow, box);
        if (!(box->flags & kFlowOutputOnly) && !ExcludedByMode(box))
            ActivateAll(box, 1);
        return true;
    case kFlowBoxCondition:
        return ConditionTrigger(flow, box);
    case kFlowBoxAction:
        if (!AllInputsOn(flow, box))
            return false;
        // Runs the whole chain of actions in order. Entries without a handler are passed over, and
        // the box fires even if none of them had one.
        for (auto* a = dynamic_cast<GIZACTION*>(box->payload); a; a = a->next)
            if (a->action && a->action->handler)
                a->action->handler(flow, box, a->argv, a->argc);
        return true;
    default:
        return false;
    }
}

void OnReset(GIZFLOW*, FLOWBOX* box)
{
    if (box->kind == kFlowBoxGizmo && !(box->flags & kFlowOutputOnly))
        ActivateAll(box, 0);
}

// A reversing box and the parents it keeps watching.
void ArmReverse(FLOWBOX* box)
{
    // From now on ProcessBox visits this box in every pass and switches its gizmos to follow the
    // inputs, until FinishParents disarms it.
    box->flags |= kFlowReverseArmed | kFlowFinishPending;
    for (FLOWLINK* l = box->parents.First(); l; l = Next(l)) {
        FLOWBOX* p = l->box;
        if (!p)
            continue;
        // A latched condition would stay on for good, so it has to evaluate its inputs live for
        // the reversal to be noticed. Gizmo parents that carry kFlowReverse are armed again, so
        // the reversal can travel up the chain.
        if (p->kind == kFlowBoxCondition)
            p->flags |= kFlowMonitorInputs;
        else if (p->kind == kFlowBoxGizmo && (p->flags & kFlowReverse))
            p->flags |= kFlowReverseArmed | kFlowFinishPending;
    }
}

// Counts the ways that lead from the box back to itself. A direct link to itself counts as one;
// other paths are searched from the grandchildren on. For loop -> a -> loop the result is 1, and
// with a second child b that also leads back it is 2.
int32_t LoopPathsAtReset(FLOWBOX* box, uint8_t mark)
{
    int32_t sum = 0;
    for (FLOWLINK* l = box->children.First(); l; l = Next(l)) {
        FLOWBOX* c = l->box;
        if (!c)
            continue;
        if (c == box) {
            // Taking one off the mark makes the root look unvisited again, so another path that
            // reaches it is counted too.
            --box->walkMark;
            ++sum;
            continue;
        }
        for (FLOWLINK* d = c->children.First(); d; d = Next(d))
            if (d->box && d->box->walkMark != mark) {
                d->box->walkMark = mark;
                sum = GIZFLOW_CountLoopPaths(box, d->box, sum, mark);
            }
    }
    return sum;
}

// The position in this table picks the progress item: entry 0 goes to items[1], entry 4 to
// items[5]. Saving and restoring both rely on the order, so changing it would mix up the flags of
// records already written.
constexpr uint16_t kSavedBits[5] = {kFlowPending, kFlowReverseArmed, kFlowOutput, kFlowFinishPending,
                                    kFlowIgnoreLoopInputs};
} // namespace

// A link without a box reads as off, so a box with such an input does not pass AllInputsOn.
bool GIZFLOW_InputOn(GIZFLOW* flow, FLOWBOX*, FLOWLINK* link)
{
    return link && link->box && Output(flow, link->box, link->port) != 0;
}

// Binds names to gizmos and may be repeated. The world argument is not used; visibility goes
// through the current level.
void GIZFLOW_ResolveGizmos(GIZFLOW* flow, WorldInfo*)
{
    if (!flow)
        return;
    for (FLOWBOX* box = flow->boxes.First(); box; box = Next(box)) {
        FLOWGIZMOSET* set = SetOf(box);
        for (FLOWGIZMO* g = set ? set->gizmos.First() : nullptr; g; g = Next(g)) {
            // A name pointer of 1 is a marker rather than an address and must not be read as a
            // string.
            const char* name = g->name == reinterpret_cast<char*>(1) ? nullptr : g->name;
            if (!name)
                continue;
            if (g->gizmo) {
                // An entry that was bound is looked up again under the same type, so it turns null
                // if no such gizmo is found any more. This avoids holding on to an old pointer.
                g->gizmo = GizmoSys_FindGizmo(flow->gizmoSys, g->gizmo->typeIndex, name);
                continue;
            }
            g->gizmo = GizmoSys_FindGizmo(flow->gizmoSys, -1, name);
            // A gizmo that turns up late has missed the reset, so it gets the start state now
            // unless its box is waiting to fire. OnReset works on the whole set of the box, while
            // only the new gizmo is hidden.
            if (g->gizmo && !(box->flags & kFlowPending)) {
                OnReset(flow, box);
                if (box->flags & kFlowStartInvisible)
                    Gizmo_SetVisible(Level(), g->gizmo, 0);
            }
        }
    }
}

// Depth-first search that adds to count the ways leading from box back to root. Other boxes are
// marked and entered once per walk, which ends the recursion in cycles; the root has its mark
// lowered on arrival so that it can be reached again.
int32_t GIZFLOW_CountLoopPaths(FLOWBOX* root, FLOWBOX* box, int32_t count, uint8_t mark)
{
    if (box == root) {
        --root->walkMark;
        return count + 1;
    }
    for (FLOWLINK* l = box->children.First(); l; l = Next(l)) {
        FLOWBOX* c = l->box;
        if (!c || c->walkMark == mark)
            continue;
        c->walkMark = mark;
        if (c == root) {
            --root->walkMark;
            ++count;
        } else {
            count = GIZFLOW_CountLoopPaths(root, c, count, mark);
        }
    }
    return count;
}

// Puts the flow into its start state, or into the saved one if the record holds a save. Boxes are
// matched to saved bits purely by position, starting at baseIndex, so the list must have the same
// order as when it was saved.
void GIZFLOW_Reset(GIZFLOW* flow, GizmoProgress* progress, int32_t baseIndex)
{
    if (!flow)
        return;
    flow->updateCounter = 0;
    // The record counts as a save only if it has all six items and the integer in item 0 is not
    // zero.
    const bool saved = progress && progress->count >= 6 && progress->items[0]->GetInt(0) != 0;
    GIZFLOW_ResolveGizmos(flow, Level());
    for (FLOWBOX* box = flow->boxes.First(); box; box = Next(box))
        box->updateMark = box->walkMark = 0;
    int32_t i = baseIndex;
    for (FLOWBOX* box = flow->boxes.First(); box; box = Next(box), ++i) {
        box->updateMark = 0;
        box->flags &= ~kFlowFinishPending;
        if (saved) {
            for (int32_t b = 0; b < 5; ++b)
                box->flags = progress->items[1 + b]->GetBit(i) ? (box->flags | kSavedBits[b])
                                                               : (box->flags & ~kSavedBits[b]);
            // The number of loop paths is not part of the save, so it is worked out again from the
            // links.
            if (IsLoop(box)) {
                const uint8_t mark = NextMark();
                int32_t sum = 0;
                for (FLOWLINK* l = box->children.First(); l; l = Next(l))
                    if (l->box)
                        sum = GIZFLOW_CountLoopPaths(box, l->box, sum, mark);
                box->loopPaths = static_cast<uint8_t>(sum);
            }
            continue;
        }
        box->flags &= ~(kFlowOutput | kFlowFinishPending | kFlowReverseArmed);
        if (IsLoop(box)) {
            box->loopPaths = static_cast<uint8_t>(LoopPathsAtReset(box, NextMark()));
            box->flags |= kFlowIgnoreLoopInputs;
            // If all inputs of the loop come from its own chain, nothing outside could start it,
            // so it starts pending. kFlowHasFired is set as well, which makes the first firing
            // drop kFlowIgnoreLoopInputs; from then on the loop waits for its chain.
            if (box->loopPaths == box->parents.count)
                box->flags |= kFlowPending | kFlowHasFired;
            else
                box->flags &= ~kFlowPending;
        } else if (box->parents.count) {
            box->flags &= ~kFlowPending;
        } else {
            box->flags |= kFlowPending;
        }
        if (!(box->flags & kFlowOutputOnly))
            OnReset(flow, box);
        if (box->kind != kFlowBoxGizmo)
            continue;
        // Boxes that start pending keep their gizmos visible despite kFlowStartInvisible.
        if (ExcludedByMode(box) || ((box->flags & kFlowStartInvisible) && !(box->flags & kFlowPending)))
            ShowAll(box, 0);
    }
    // Runs after all flags are set, because ArmReverse also writes to parents, which may come
    // later in the list. Only restored boxes can be armed here; this gives their condition parents
    // kFlowMonitorInputs back, which is not saved.
    for (FLOWBOX* box = flow->boxes.First(); box; box = Next(box))
        if (Reverses(box) && (box->flags & kFlowReverseArmed))
            ArmReverse(box);
}

// Runs one pass. A box reached through a parent carries the current counter and is not processed
// again from this list. A box already passed over that becomes pending later waits for the next
// pass, unless a condition is what triggered it.
void GIZFLOW_Update(GIZFLOW* flow)
{
    if (!flow)
        return;
    const uint8_t counter = ++flow->updateCounter;
    for (FLOWBOX* box = flow->boxes.First(); box; box = Next(box)) {
        if (box->updateMark != counter && (box->flags & (kFlowPending | kFlowReverseArmed)))
            GIZFLOW_ProcessBox(flow, box, counter);
        box->updateMark = counter;
    }
}

void GIZFLOW_ProcessBox(GIZFLOW* flow, FLOWBOX* box, uint8_t counter)
{
    if (box->flags & kFlowReverseArmed) {
        const int32_t withVisibility = (box->flags & kFlowRevInvis) ? 1 : 0;
        // An armed box follows its inputs in both directions: off is 0 while all inputs are on and
        // 1 as soon as one is not.
        SwitchAll(box, AllInputsOn(flow, box) ? 0 : 1, withVisibility);
    }
    if (!(box->flags & kFlowPending) || !Trigger(flow, box))
        return;
    // The ignore bit goes only if the box had fired before this firing, so the test has to come
    // before kFlowHasFired is set below.
    if ((box->flags & kFlowIgnoreLoopInputs) && (box->flags & kFlowHasFired))
        box->flags &= ~kFlowIgnoreLoopInputs;
    box->flags = static_cast<uint16_t>((box->flags & ~kFlowPending) | kFlowOutput | kFlowHasFired);
    if (box->kind == kFlowBoxGizmo) {
        // Finishing waits for the children, so a box without children has nothing to wait for and
        // keeps its gizmos as they are.
        if (box->flags & (kFlowFinishedInvisible | kFlowFinishedDeactive)) {
            if (box->children.count)
                box->flags |= kFlowFinishPending;
            else
                box->flags &= ~kFlowFinishPending;
        }
        if (Reverses(box))
            ArmReverse(box);
    } else {
        GIZFLOW_FinishParents(flow, box);
        // Before a loop starts its chain anew, the gizmos below it are switched off. A new mark
        // for each child lets boxes shared by several children be walked once per child.
        if (IsLoop(box))
            for (FLOWLINK* l = box->children.First(); l; l = Next(l)) {
                const uint8_t mark = NextMark();
                FLOWBOX* c = l->box;
                if (!c || c == box || c->walkMark == mark)
                    continue;
                c->walkMark = mark;
                if (c->kind == kFlowBoxGizmo && !(c->flags & kFlowOutputOnly))
                    ActivateAll(c, 0);
                for (FLOWLINK* d = c->children.First(); d; d = Next(d))
                    if (d->box)
                        GIZFLOW_DeactivateDownstream(flow, box, d->box, mark);
            }
    }
    // All children become pending before the first one is processed. Otherwise a child that fires
    // early would find its siblings not pending, take them for done, and finish this box too soon.
    for (FLOWLINK* l = box->children.First(); l; l = Next(l))
        if (l->box)
            l->box->flags |= kFlowPending;
    // A condition processes its children again each time it fires, but never
    // a box that is being processed already: a cycle of firing boxes would
    // recurse without end. Depth stays below the number of boxes.
    box->processing = 1;
    for (FLOWLINK* l = box->children.First(); l; l = Next(l)) {
        FLOWBOX* c = l->box;
        if (c && !c->processing && (c->updateMark != counter || box->kind == kFlowBoxCondition)) {
            c->updateMark = counter;
            GIZFLOW_ProcessBox(flow, c, counter);
        }
    }
    box->processing = 0;
}

// Stops at the loop itself and at boxes already marked, so a chain that leads back to the loop
// ends there. Only the gizmos are switched; the flow flags remain.
void GIZFLOW_DeactivateDownstream(GIZFLOW* flow, FLOWBOX* root, FLOWBOX* box, uint8_t mark)
{
    if (box == root || box->walkMark == mark)
        return;
    box->walkMark = mark;
    if (box->kind == kFlowBoxGizmo && !(box->flags & kFlowOutputOnly))
        ActivateAll(box, 0);
    for (FLOWLINK* l = box->children.First(); l; l = Next(l))
        if (l->box)
            GIZFLOW_DeactivateDownstream(flow, root, l->box, mark);
}

// Finishes the parents of a box that has fired or been disarmed. A parent is done once all its
// children are: with c1 fired and c2 still pending, a call for c1 leaves it alone and a later call
// for c2 finishes it.
void GIZFLOW_FinishParents(GIZFLOW* flow, FLOWBOX* box)
{
    for (FLOWLINK* pl = box->parents.First(); pl; pl = Next(pl)) {
        FLOWBOX* p = pl->box;
        if (!p || !(p->flags & kFlowFinishPending))
            continue;
        bool done = true;
        for (FLOWLINK* cl = p->children.First(); cl && done; cl = Next(cl)) {
            FLOWBOX* c = cl->box;
            if (!c)
                continue;
            // A reversing child may still switch back, so it counts as done only when it has fired
            // and is no longer armed.
            if (Reverses(c))
                done = (c->flags & kFlowOutput) && !(c->flags & kFlowReverseArmed);
            else
                done = !(c->flags & kFlowPending) || c == box;
        }
        if (!done)
            continue;
        // Hiding takes precedence: with both flags set, the gizmos are not deactivated here.
        if (p->flags & kFlowFinishedInvisible)
            ShowAll(p, 0);
        else if (p->flags & kFlowFinishedDeactive)
            ActivateAll(p, 0);
        if (p->flags & kFlowReverse) {
            // The parent must be disarmed before the call goes up, since its own parents look at
            // this very bit to decide whether they are done.
            p->flags &= ~kFlowReverseArmed;
            GIZFLOW_FinishParents(flow, p);
        }
        p->flags &= ~kFlowFinishPending;
    }
}

void GIZFLOW_SaveProgress(GIZFLOW* flow, GizmoProgress* progress, int32_t baseIndex)
{
    if (!flow || !progress || progress->count < 6)
        return;
    progress->items[0]->SetInt(0, 1);
    int32_t i = baseIndex;
    for (FLOWBOX* box = flow->boxes.First(); box; box = Next(box), ++i)
        for (int32_t b = 0; b < 5; ++b)
            progress->items[1 + b]->SetBit(i, (box->flags & kSavedBits[b]) ? 1 : 0);
}

// Makes a record of one integer and five bit arrays, with room for the boxes of the level flow and
// of the complex gizmos together. That is why saving and resetting take a baseIndex. Returns null
// without a level flow or without boxes; the caller owns the result.
GizmoProgress* GIZFLOW_CreateProgress(WorldInfo* world)
{
    GIZFLOW* flow = GizmoWorld_LevelFlow(world);
    if (!flow)
        return nullptr;
    const int32_t n =
        static_cast<int32_t>(flow->boxes.count) + ComplexGizmos_TotalBoxes(GizmoWorld_GizmoSys(world));
    if (n <= 0)
        return nullptr;
    auto* progress = new GizmoProgress(6);
    progress->items[0]->AllocInts(1);
    for (int32_t b = 1; b < 6; ++b)
        progress->items[b]->AllocBits(n);
    return progress;
}

void GIZFLOW_ResetProgress(WorldInfo*, GizmoProgress* progress)
{
    if (!progress || progress->count < 6)
        return;
    // Clearing this integer is what makes the next reset take the start state instead of the saved
    // bits.
    progress->items[0]->SetInt(0, 0);
    for (int32_t b = 1; b < 6; ++b)
        progress->items[b]->SetAll(0);
}

void GIZFLOW_PrepareActionTargets(GIZFLOW* flow, WorldInfo* world)
{
    if (!flow || !GizmoWorld_HasSpecialSystem(world))
        return;
    const GizmoActionRow* setVisibility = GIZFLOW_FindAction("SetVisibility");
    const GizmoActionRow* setDynamic = GIZFLOW_FindAction("SetGizmoDynamic");
    for (FLOWBOX* box = flow->boxes.First(); box; box = Next(box)) {
        if (box->kind != kFlowBoxAction)
            continue;
        for (auto* a = dynamic_cast<GIZACTION*>(box->payload); a; a = a->next) {
            if (!a->action || !a->action->handler)
                continue;
            // Actions are recognised by comparing handlers with those found by name, so rows that
            // share a handler are treated alike. If a lookup finds nothing, that kind of action is
            // skipped.
            if (setVisibility && a->action->handler == setVisibility->handler) {
                KuboSpecial* special = GizmoWorld_ActionTargetSpecial(flow, a->argv, a->argc);
                if (special)
                    GizmoWorld_SpecialTrackProgress(world, special);
            } else if (setDynamic && a->action->handler == setDynamic->handler) {
                if (GizmoBase* g = GizmoWorld_ActionTargetGizmo(flow, a->argv, a->argc))
                    g->FlagAnimObjects();
            }
        }
    }
}

void Level_PrepareFlowActionTargets(WorldInfo* world)
{
    GIZFLOW_PrepareActionTargets(GizmoWorld_LevelFlow(world), world);
    // The callback captures nothing; the world reaches it through the untyped last argument.
    ComplexGizmos_ForEachFlow(GizmoWorld_GizmoSys(world),
                              [](GIZFLOW* flow, int32_t, void* w) {
                                  GIZFLOW_PrepareActionTargets(flow, static_cast<WorldInfo*>(w));
                              },
                              world);
}

// Shows gizmos in boxes flagged to start invisible if their piece itself starts invisible as well.
// Entries that are unbound or have no GizmoBase are left alone.
void GIZFLOW_RevealBuilderGizmos(WorldInfo* world)
{
    GIZFLOW* flow = GizmoWorld_LevelFlow(world);
    if (!flow)
        return;
    for (FLOWBOX* box = flow->boxes.First(); box; box = Next(box)) {
        if (!(box->flags & kFlowStartInvisible))
            continue;
        ForEachGizmo(box, [&](GizmoHead* g) {
            GizmoBase* base = Gizmo_AsBase(g);
            if (base && GizmoWorld_PieceStartsInvisible(world, base))
                Gizmo_SetVisible(Level(), g, 1);
        });
    }
}
