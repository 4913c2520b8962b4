/*
 * Builds groups of gizmos that are placed as one. A definition lists template parts, and a placed
 * complex gizmo that uses it gets its own instances of them plus a private copy of the level flow
 * boxes that drive them. Load reads definitions before placed gizmos, and ComplexGizmos_Build then
 * binds, marks, extracts and instances, in that order. Instances also sit in the lists of their
 * own managers, flagged temporary, while the complex gizmo holds bare pointers to them, so
 * deleting, parking, exploding and teardown must keep both sides in step.
 */
#include "game/gizmos/ComplexGizmos.h"

#include "game/builder/BuilderFind.h"
#include "game/builder/BuilderModes.h"
#include "game/builder/BuilderPieces.h"
#include "game/builder/BuilderPlacement.h"
#include "game/characters/CharacterPool.h"
#include "game/items/GizItem.h"
#include "game/items/ItemTypes.h"
#include "game/characters/GroundProbe.h"
#include "gameapi/scene/SceneObject.h"
#include "game/specials/KuboSpecial.h"
#include "game/gizmos/GizmoDeleteWhere.h"
#include "game/gizmos/GizmoAngles.h"
#include "game/gizmos/GizmoFile.h"
#include "game/gizmos/GizmoGroups.h"
#include "game/gizmos/GizmoFlow.h"
#include "game/gizmos/GizmoMessages.h"
#include "game/gizmos/GizmoProgress.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/rystring.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

// Stays -1 until ComplexGizmo_Register runs; while it is negative, ComplexGizmos_Manager returns
// null and most functions here do nothing.
int32_t gComplexGizmoType = -1;

namespace {
// The mask for flags that CopyBox takes over. Run-time bits such as kFlowOutput are left out so a
// copy starts idle, and kFlowSharedPayload is left out so whoever shares a payload must set it
// again.
constexpr uint16_t kCopiedFlags = kFlowStartInvisible | kFlowFinishedInvisible | kFlowFinishedDeactive |
                                  kFlowReverse | kFlowRevInvis | kFlowOutputOnly | kFlowInFreePlay | kFlowInStory;
// Member marking: a member box, a lone timer or random reference, children taken.
constexpr uint16_t kMember = 1;
// Marks a gizmo box whose only gizmo is a timer or random one. Each copied flow gets its own
// instance of that gizmo even if it is no part of the definition.
constexpr uint16_t kLoneTimer = 64;
constexpr uint16_t kChildrenTaken = 256;

template <typename T>
T* Next(T* item)
{
    return CSListHeader<T>::Next(item);
}

char* Copy(const char* text) { return GizmoFlow_CopyText(text); }

WorldInfo* LevelOf(GizmoBase* g) { return g && g->manager ? GizmoManager_GetLevel(g->manager) : nullptr; }

// The next pointer is taken before the visit, so a visitor may delete or unlink the gizmo it is
// given, but not the one after it. Gizmos appended while the last one is visited are not reached.
// A null manager gives an empty walk.
template <typename Visit>
void ForEachComplex(ComplexGizmoManager* m, Visit visit)
{
    for (GizmoBase* g = m ? m->gizmos.First() : nullptr; g;) {
        GizmoBase* next = Next(g);
        if (auto* c = dynamic_cast<ComplexGizmo*>(g))
            visit(c);
        g = next;
    }
}

// Compares handles, because flow boxes refer to gizmos by GizmoHead while part items hold a
// GizmoBase. Items whose gizmo is not resolved yet cannot match.
GizmoListItem* PartItemOf(ComplexGizmoDef* def, GizmoHead* gizmo)
{
    for (GizmoListItem* item = def->parts.items.First(); item; item = Next(item))
        if (item->gizmo && Gizmo_Handle(item->gizmo) == gizmo)
            return item;
    return nullptr;
}

// The checks for >= 0 keep a type that has no index yet from matching a gizmo whose own typeIndex
// is negative.
bool IsTimerOrRandom(GizmoHead* g)
{
    return g && ((gGizmoTimerType >= 0 && g->typeIndex == gGizmoTimerType) ||
                 (gGizmoRandomType >= 0 && g->typeIndex == gGizmoRandomType));
}

// Null for condition and action boxes as well as for an empty payload, so callers can use the
// result as the test for a gizmo box.
FLOWGIZMOSET* SetOf(FLOWBOX* box)
{
    return box->kind == kFlowBoxGizmo ? dynamic_cast<FLOWGIZMOSET*>(box->payload) : nullptr;
}

// Finds the boxes that belong to a definition: those that refer to one of its parts, then
// everything linked to them, upwards and downwards, until nothing is added. With A -> B -> C and a
// part only in B, all three become members. The marks live in the level flow's own boxes, so they
// hold for one definition at a time and ExtractSubFlow must run before the next call.
void MarkMembers(ComplexGizmoDef* def, GIZFLOW* flow)
{
    uint16_t members = 0;
    for (FLOWBOX* box = flow->boxes.First(); box; box = Next(box)) {
        box->compositeFlags = 0;
        box->componentCount = 0;
        FLOWGIZMOSET* set = SetOf(box);
        for (FLOWGIZMO* g = set ? set->gizmos.First() : nullptr; g; g = Next(g)) {
            if (!g->gizmo)
                continue;
            // The bit alone does not make the box a member; it still has to be linked to one or
            // refer to a part.
            if (IsTimerOrRandom(g->gizmo) && set->gizmos.count == 1)
                box->compositeFlags |= kLoneTimer;
            if (PartItemOf(def, g->gizmo))
                ++box->componentCount;
        }
        if (box->componentCount)
            box->compositeFlags |= kMember;
    }
    // A link can lead to a box earlier in the list that this pass has already gone by, so passes
    // repeat until one adds no mark. Marks are only added, never removed, so the loop ends.
    for (bool changed = true; changed;) {
        changed = false;
        for (FLOWBOX* box = flow->boxes.First(); box; box = Next(box)) {
            if (!(box->compositeFlags & kMember))
                continue;
            auto take = [&](CSListHeader<FLOWLINK>& links) {
                for (FLOWLINK* l = links.First(); l; l = Next(l))
                    if (l->box && !(l->box->compositeFlags & kMember)) {
                        l->box->compositeFlags |= kMember;
                        changed = true;
                    }
            };
            take(box->parents);
            // Links do not change during the marking, so one walk over a box's children is enough.
            if (!(box->compositeFlags & kChildrenTaken)) {
                box->compositeFlags |= kChildrenTaken;
                take(box->children);
            }
        }
    }
    // ExtractSubFlow reads this count and makes no flow when it is 0.
    for (FLOWBOX* box = flow->boxes.First(); box; box = Next(box))
        members += (box->compositeFlags & kMember) ? 1 : 0;
    def->memberBoxes = members;
}

// Copies only what the box holds itself. Links and payload are left to the caller, and index must
// be the box's position in the flow it will join, since links name boxes by index.
FLOWBOX* CopyBox(const FLOWBOX* source, uint16_t index)
{
    auto* box = new (std::nothrow) FLOWBOX();
    if (!box)
        return nullptr;
    box->kind = source->kind;
    box->flags = source->flags & kCopiedFlags;
    box->name = Copy(source->name);
    box->index = index;
    return box;
}

// Stores only the index; the box pointer is filled in by GIZFLOW_ResolveLinks once the flow has
// all its boxes.
void AppendLink(CSListHeader<FLOWLINK>& links, uint16_t index, uint8_t port)
{
    if (auto* l = new (std::nothrow) FLOWLINK()) {
        l->boxIndex = index;
        l->port = port;
        links.Append(l);
    }
}


// A condition payload copied, Sum and exactly needing fewer inputs by those lost.
void CopyCondition(FLOWBOX* to, const FLOWBOX* from, int32_t lostInputs)
{
    auto* c = dynamic_cast<FLOWCONDITION_BOX*>(from->payload);
    if (!c)
        return;
    auto* copy = new (std::nothrow) FLOWCONDITION_BOX();
    if (!copy)
        return;
    copy->kind = c->kind;
    copy->count = c->count;
    // A Sum of 3 that lost one input needs 2 in the copy, or it could never be met. The lower
    // bound of 0 stops the result from wrapping when it goes back into a byte, and a count of 255
    // is passed on unchanged.
    if ((c->kind == kCondSum || c->kind == kCondExactly) && c->count != 255)
        copy->count = static_cast<uint8_t>(std::max(0, c->count - lostInputs));
    to->payload = copy;
}

// Copies the boxes marked by MarkMembers into a small flow that serves as the pattern for every
// gizmo of the definition. Its gizmo references name part items, not gizmos, since the instances
// do not exist yet.
void ExtractSubFlow(ComplexGizmoDef* def, GIZFLOW* flow)
{
    delete def->subFlow;
    // Cleared before the early returns, so a definition without member boxes does not keep a
    // pointer to the flow just deleted.
    def->subFlow = nullptr;
    if (!def->memberBoxes)
        return;
    auto* sub = new (std::nothrow) GIZFLOW();
    if (!sub)
        return;
    sub->gizmoSys = flow->gizmoSys;
    uint16_t n = 0;
    // Numbering needs its own pass because a link may lead to a member further down the list.
    // Members at level indexes 4, 7 and 9 become 0, 1 and 2.
    for (FLOWBOX* box = flow->boxes.First(); box; box = Next(box))
        if (box->compositeFlags & kMember)
            box->compositeIndex = n++;
    for (FLOWBOX* box = flow->boxes.First(); box; box = Next(box)) {
        if (!(box->compositeFlags & kMember))
            continue;
        FLOWBOX* copy = CopyBox(box, box->compositeIndex);
        if (!copy)
            continue;
        // In the copy this field points back: it holds the index of the level box it was made
        // from.
        copy->compositeIndex = box->index;
        int32_t lost = 0;
        // MarkMembers takes in each parent that has a box, so what counts as lost here is a link
        // without one.
        for (FLOWLINK* l = box->parents.First(); l; l = Next(l)) {
            if (l->box && (l->box->compositeFlags & kMember))
                AppendLink(copy->parents, l->box->compositeIndex, l->port);
            else
                ++lost;
        }
        // Only parent links carry a port, so child links get 0.
        for (FLOWLINK* l = box->children.First(); l; l = Next(l))
            if (l->box && (l->box->compositeFlags & kMember))
                AppendLink(copy->children, l->box->compositeIndex, 0);
        if (box->kind == kFlowBoxCondition) {
            CopyCondition(copy, box, lost);
        } else if (box->kind == kFlowBoxAction) {
            // The action payload is shared, not copied, and the flag records that. The payload has
            // to outlive every flow that borrows it.
            copy->payload = box->payload;
            copy->flags |= kFlowSharedPayload;
        } else if (FLOWGIZMOSET* set = SetOf(box)) {
            auto* to = new (std::nothrow) FLOWGIZMOSET();
            for (FLOWGIZMO* g = set->gizmos.First(); to && g; g = Next(g)) {
                GizmoListItem* item = g->gizmo ? PartItemOf(def, g->gizmo) : nullptr;
                const bool lone = (box->compositeFlags & kLoneTimer) && g->gizmo;
                // Gizmos in a member box that are not parts of this definition are left out of the
                // copy.
                if (!lone && !item)
                    continue;
                auto* ref = new (std::nothrow) FLOWGIZMO();
                if (!ref)
                    continue;
                ref->typeIndex = g->typeIndex;
                if (lone) {
                    ref->gizmo = g->gizmo;
                    // The value 1 is a marker, not text, and must not be read as a string.
                    // ComplexGizmo_Instance compares against it to tell a lone timer from a part
                    // reference.
                    ref->name = reinterpret_cast<char*>(1);
                } else {
                    // Refers to the list item, so that ComplexGizmo_Instance can look up the
                    // instance made for the gizmo being built.
                    ref->part = item;
                }
                to->gizmos.Append(ref);
                if (lone)
                    break;
            }
            copy->payload = to;
        }
        sub->boxes.Append(copy);
    }
    // Runs after the last box is added, because links may name boxes that come later.
    GIZFLOW_ResolveLinks(sub);
    def->subFlow = sub;
}

// The first part that is not negative and has a position gives the origin.
const float* DefinitionOrigin(ComplexGizmoDef* def)
{
    for (GizmoListItem* item = def->parts.items.First(); item; item = Next(item))
        if (item->value >= 0 && item->gizmo)
            if (const float* p = Gizmo_GetPositionPtr(Gizmo_Handle(item->gizmo)))
                return p;
    // No part qualifies, for instance because none is resolved, so the origin stored with the
    // definition is used.
    return def->origin;
}

// Creates one part at its place in the group and records it twice: in the complex gizmo's list for
// good, and in the item as scratch for the current build. Returns null for an unresolved part, and
// for an optional part when bit 0 of options is set.
GizmoBase* InstancePart(ComplexGizmo* complex, GizmoListItem* item, WorldInfo* world)
{
    if (!item->gizmo || ((complex->options & 1) && (item->value & kPartOptional)))
        return nullptr;
    float at[3];
    uint16_t angles[3];
    ComplexGizmo_PlacePart(complex->definition, item->gizmo, complex->position, complex->angleX, complex->angleY,
                           complex->AngleZ(), at, angles);
    GizmoBase* instance =
        Gizmo_InstanceFromTemplate(world, item->gizmo, at, angles[0], angles[1], angles[2], -1, 0, 0);
    if (!instance)
        return nullptr;
    // This flag keeps the instance out of the saved gizmos and is how ComplexGizmos_ParkParts
    // finds it. ComplexGizmo_Explode clears it again.
    instance->flags |= kGizmoTemporary;
    if (auto* inner = dynamic_cast<ComplexGizmo*>(instance)) {
        // The root is the outermost complex gizmo: if A holds B and B holds C, both B and C point
        // to A. The inner one is not built here but by the loop in ComplexGizmos_Build.
        inner->root = complex->root ? complex->root : complex;
        // The builder would edit the complex gizmos of its active layers as pieces of their own,
        // but it keeps no layer mask: every inner complex gizmo stays part of its root.
    }
    complex->parts.push_back(instance);
    item->instance = instance;
    return instance;
}

// Puts a flow back to idle by dropping run-time bits only; boxes, links and payloads stay.
void ClearFlow(GIZFLOW* flow)
{
    if (!flow)
        return;
    flow->updateCounter = 0;
    for (FLOWBOX* b = flow->boxes.First(); b; b = Next(b))
        b->flags &= ~(kFlowOutput | kFlowFinishPending | kFlowReverseArmed | kFlowIgnoreLoopInputs);
}

// Sets both bit sets, active and visible, to 1, so a gizmo without a stored state counts as on.
void ResetProgressAllOn(WorldInfo*, GizmoProgress* progress)
{
    for (int32_t i = 0; progress && i < progress->count && i < 2; ++i)
        progress->items[i]->SetAll(1);
}

// Puts a parked gizmo back at the end of its own manager's list. A gizmo has one link for
// whichever list it is in, so it must leave the parked list before it joins another.
void Unpark(ComplexGizmoManager* m, GizmoBase* g)
{
    m->parked.Unlink(g);
    if (g->manager)
        g->manager->gizmos.Append(g);
    else
        CSListLink<GizmoBase>::LinkOf(g)->next = CSListLink<GizmoBase>::LinkOf(g)->prev = nullptr;
}

bool IsParked(ComplexGizmoManager* m, GizmoBase* g)
{
    for (GizmoBase* p = m->parked.First(); p; p = Next(p))
        if (p == g)
            return true;
    return false;
}
GizmoManager* MakeManager(WorldInfo*) { return new (std::nothrow) ComplexGizmoManager(); }
} // namespace

// Only the extracted flow is deleted; the flow pointer set by ComplexGizmos_BindDefinitions
// belongs to the level.
ComplexGizmoDef::~ComplexGizmoDef() { delete subFlow; }

// Bits 0 to 28 of a part's value each export the output of that number. If part A has value 5 and
// at least three outputs, and part B has value 1, the group's outputs 0, 1 and 2 are A's 0, A's 2
// and B's 0. Removing a part therefore renumbers the outputs after it. Outputs beyond
// kComplexMaxOutputs are dropped without notice.
void ComplexGizmoDef_RebuildOutputs(ComplexGizmoDef* def)
{
    def->exported.clear();
    for (GizmoListItem* item = def->parts.items.First(); item; item = Next(item)) {
        if (!item->gizmo)
            continue;
        const int32_t n = item->gizmo->GetNumOutputs();
        for (int32_t i = 0; i < n && i < 29; ++i)
            if ((item->value & (1 << i)) && def->exported.size() < kComplexMaxOutputs)
                def->exported.push_back({item->gizmo, i});
    }
}

// Counts what the definition exports, so it is already right before the gizmo is built, while
// GetOutput gives 0 until ComplexGizmo_Instance has filled outputs.
int32_t ComplexGizmo::GetNumOutputs() { return definition ? static_cast<int32_t>(definition->exported.size()) : 0; }

uint32_t ComplexGizmo::GetOutput(int32_t index, int32_t arg)
{
    if (index < 0 || index >= static_cast<int32_t>(outputs.size()))
        return 0;
    // A hidden or inactive group reports 0 only for arg 0; with another arg the part is asked
    // whatever the group's state.
    if ((flags & (kGizmoVisible | kGizmoActive)) != (kGizmoVisible | kGizmoActive) && arg == 0)
        return 0;
    const ComplexOutput& o = outputs[index];
    // The part is null when it was not instanced, such as an optional part that was left out.
    return o.part ? o.part->GetOutput(o.index, arg) : 0;
}

// Gives the part's name, a dot and the output's name, cut to 31 characters. The text sits in one
// static buffer, so the next call on any complex gizmo overwrites it.
const char* ComplexGizmo::GetOutputName(int32_t index)
{
    static char text[32];
    if (!definition || index < 0 || index >= static_cast<int32_t>(definition->exported.size()))
        return nullptr;
    const ComplexOutput& o = definition->exported[index];
    const char* output = o.part->GetOutputName(o.index);
    const std::string full = std::string(o.part->name) + "." + (output ? output : "");
    const size_t n = std::min(full.size(), sizeof text - 1);
    std::memcpy(text, full.data(), n);
    text[n] = 0;
    return text;
}

// Passes the state on to the parts and restarts the group's flow. The forced bit set by
// SetSocketState wins over a request to switch on, and the parts then get the off state too.
void ComplexGizmo::SetActive(int32_t on)
{
    const bool active = on && !(state & kComplexForcedInactive);
    SetFlag(kGizmoActive, active);
    WorldInfo* level = LevelOf(this);
    for (GizmoBase* p : parts)
        Gizmo_SetActive(level, Gizmo_Handle(p), active);
    // Switching off clears pending outputs so they do not linger; switching on starts the flow
    // afresh, without stored progress.
    if (!active)
        ClearFlow(flow);
    else if (flow)
        GIZFLOW_Reset(flow, nullptr, flowBase);
}

void ComplexGizmo::SetVisible(int32_t on)
{
    // Requests to hide are ignored, so parts keep whatever visibility they have. Code that must
    // clear the group's own flag uses SetFlag, as LoadProgress does.
    if (!on)
        return;
    flags |= kGizmoVisible;
    for (GizmoBase* p : parts)
        Gizmo_SetVisible(LevelOf(this), Gizmo_Handle(p), 1);
}

void ComplexGizmo::SetInstanceByte(uint8_t value, int32_t raiseOnly)
{
    for (GizmoBase* p : parts)
        p->SetInstanceByte(value, raiseOnly);
}
void ComplexGizmo::SetRenderFlag(int32_t on)
{
    for (GizmoBase* p : parts)
        p->SetRenderFlag(on);
}
void ComplexGizmo::SetObjectsParam(uint32_t value)
{
    for (GizmoBase* p : parts)
        p->SetObjectsParam(value);
}
void ComplexGizmo::PlayAnimation(int32_t on)
{
    for (GizmoBase* p : parts)
        p->PlayAnimation(on);
}

// Shifts each part by the same distance as the group: a group at x 10 sent to 20 takes a part at
// 12 to 22. The group's position is not written here and must still hold the old value while this
// runs.
void ComplexGizmo::MoveTo(const float* to)
{
    for (GizmoBase* p : parts) {
        const float at[3] = {to[0] + p->position[0] - position[0], to[1] + p->position[1] - position[1],
                             to[2] + p->position[2] - position[2]};
        p->MoveTo(at);
    }
}

uint32_t ComplexGizmo::QueryAnim(uint32_t query)
{
    uint32_t sum = 0;
    for (GizmoBase* p : parts)
        sum += p->QueryAnim(query);
    return sum;
}

// Reads the definition rather than the instances, so it also works before the gizmo is built and
// when the optional parts are switched off.
uint32_t ComplexGizmo::HasOptionalParts()
{
    for (GizmoListItem* item = definition ? definition->parts.items.First() : nullptr; item; item = Next(item))
        if (item->value & kPartOptional)
            return 1;
    return 0;
}

// Flips bit 0 of options, which InstancePart and DrawPreview read. Parts that already exist stay
// as they are until the gizmo is instanced again.
uint32_t ComplexGizmo::ToggleOptionalParts()
{
    options ^= 1;
    return 1;
}

// The definition is looked up by name, ignoring case, so the definitions must be loaded before the
// records. An empty or unknown name leaves definition null, and such a gizmo is never built.
bool ComplexGizmo::LoadData(WorldInfo*, int32_t version)
{
    if (version < 2) {
        // Records before version 2 carry a name and a position here. The name is thrown away but
        // must be read to keep the stream in step.
        char ignored[32];
        GizmoFile_ReadString(ignored);
        GizmoFile_ReadVec3(position);
    }
    angleY = static_cast<uint16_t>(GizmoFile_ReadS16());
    char defName[32];
    if (!GizmoFile_ReadString(defName))
        defName[0] = 0;
    definition = nullptr;
    if (auto* m = dynamic_cast<ComplexGizmoManager*>(manager))
        for (ComplexGizmoDef* d : m->definitions)
            if (defName[0] && RyStrICmp(d->name, defName) == 0) {
                definition = d;
                break;
            }
    if (version >= 4)
        options = GizmoFile_ReadU32();
    return true;
}

// Writes the layout that LoadData expects from version 4 on; a new field needs a higher section
// version and a matching check there.
bool ComplexGizmo::SaveData(WorldInfo*)
{
    GizmoFile_WriteS16(static_cast<int16_t>(angleY));
    GizmoFile_WriteString(definition ? definition->name : nullptr);
    GizmoFile_WriteU32(options);
    return true;
}

// Must read the fields in the order SaveExtraData writes them. The reward is stored by name,
// because an index depends on the order of the item table.
void ComplexGizmo::LoadExtraData(WorldInfo*, int32_t version)
{
    if (version >= 4)
        options = GizmoFile_ReadU32();
    if (version >= 5) {
        char item[32];
        if (!GizmoFile_ReadString(item))
            item[0] = 0;
        const int32_t type = item[0] ? ComplexGizmo_ItemTypeByName(item) : -1;
        // An unknown name, or an index too large for 16 bits, becomes -1, which means no reward.
        rewardItem = static_cast<int16_t>(type >= 0 && type <= INT16_MAX ? type : -1);
    }
}

void ComplexGizmo::SaveExtraData(WorldInfo*)
{
    GizmoFile_WriteU32(options);
    GizmoFile_WriteString(rewardItem >= 0 ? ComplexGizmo_ItemTypeName(rewardItem) : nullptr);
}

ComplexGizmoManager::~ComplexGizmoManager()
{
    // The gizmos let go of their flows and definitions first, so none is left pointing at a
    // definition deleted below.
    ForEachComplex(this, [](ComplexGizmo* c) {
        delete c->flow;
        c->flow = nullptr;
        c->definition = nullptr;
    });
    for (ComplexGizmoDef* d : definitions)
        delete d;
    definitions.clear();
}

// Allocates two sets with one bit per complex gizmo, in list order: the first for active, the
// second for visible. Saving and loading count in the same way, so the list must have the same
// order both times. Without complex gizmos there is no progress at all.
GizmoProgress* ComplexGizmoManager::CreateProgress(WorldInfo*)
{
    int32_t n = 0;
    ForEachComplex(this, [&](ComplexGizmo*) { ++n; });
    if (!n)
        return nullptr;
    auto* progress = new GizmoProgress(2);
    progress->items[0]->AllocBits(n);
    progress->items[1]->AllocBits(n);
    return progress;
}

void ComplexGizmoManager::SaveProgress(WorldInfo* level, GizmoProgress* progress)
{
    if (!progress || progress->count < 2)
        return;
    ResetProgressAllOn(level, progress);
    int32_t i = 0;
    ForEachComplex(this, [&](ComplexGizmo* c) {
        progress->items[0]->SetBit(i, (c->flags & kGizmoActive) ? 1 : 0);
        // The index moves on here, after both sets have used it.
        progress->items[1]->SetBit(i++, (c->flags & kGizmoVisible) ? 1 : 0);
    });
}

void ComplexGizmoManager::LoadProgress(WorldInfo* level, GizmoProgress* progress)
{
    int32_t i = 0;
    ForEachComplex(this, [&](ComplexGizmo* c) {
        // Each gizmo is reset even without stored progress, and the stored state is laid over the
        // reset one.
        c->Reset(level);
        if (progress && progress->count >= 2) {
            c->SetActive(progress->items[0]->GetBit(i));
            // Set directly because SetVisible ignores 0. This changes the group's own flag and
            // leaves the parts alone.
            c->SetFlag(kGizmoVisible, progress->items[1]->GetBit(i));
        }
        ++i;
    });
}

namespace {
// A "baseplate_builder" level keeps no definition of its file, nor the complex gizmos that use one.
void DropFileDefinitions(ComplexGizmoManager* m)
{
    // The gizmos go first, since the test reads their definition, which must still exist.
    GizmoManager_DeleteWhere(m, [](GizmoBase* g) {
        auto* c = dynamic_cast<ComplexGizmo*>(g);
        return c && c->definition && (c->definition->defFlags & kComplexDefBaseplateBuilder);
    });
    auto& defs = m->definitions;
    for (auto it = defs.begin(); it != defs.end();) {
        if ((*it)->defFlags & kComplexDefBaseplateBuilder) {
            delete *it;
            it = defs.erase(it);
        } else {
            ++it;
        }
    }
}
} // namespace

// Reads the section's version, the definitions with their part lists, then the placed gizmos.
// Parts are only names until ComplexGizmos_BindDefinitions resolves them.
bool ComplexGizmoManager::Load(WorldInfo* level, int32_t fileVersion)
{
    if (GizmoFile_ReadLeft() <= 0)
        return true; // no definitions: an empty section
    // The level record's "baseplate_builder" flag.
    const bool baseplate = level && level->level && (level->level->flags2 & kLevel2BaseplateBuilder) != 0;
    const int32_t version = GizmoFile_ReadS32();
    const int32_t defs = GizmoFile_ReadS32();
    // The count comes from the file, so the loop also stops when the data runs out or a read went
    // past the end.
    for (int32_t d = 0; d < defs && !GizmoFile_Overrun() && GizmoFile_ReadLeft() > 0; ++d) {
        char name[32];
        if (!GizmoFile_ReadString(name))
            name[0] = 0;
        ComplexGizmoDef* def = ComplexGizmoDef_Create(this, name);
        if (def && baseplate)
            def->defFlags |= kComplexDefBaseplateBuilder;
        // Read even if the definition could not be created, as the next field has to start at the
        // right place.
        float origin[3];
        GizmoFile_ReadVec3(origin);
        if (def)
            std::memcpy(def->origin, origin, sizeof origin);
        // Before version 3 each part is a name and a position. The position is dropped, and the
        // name is kept for GizmoList_Resolve.
        if (version < 3) {
            const int32_t parts = GizmoFile_ReadS16();
            for (int32_t p = 0; p < parts && !GizmoFile_Overrun() && GizmoFile_ReadLeft() > 0; ++p) {
                char part[32];
                float dropped[3];
                GizmoFile_ReadString(part);
                GizmoFile_ReadVec3(dropped);
                if (def)
                    if (GizmoListItem* item = GizmoList_Add(&def->parts, nullptr, false))
                        std::memcpy(item->name, part, sizeof part);
            }
        } else if (!GizmoList_Load(def ? &def->parts : nullptr)) {
            break;
        }
    }
    // Placed gizmos come after all definitions because LoadData finds its definition by name.
    if (!GizmoFile_Overrun())
        LoadRecords(this, level, fileVersion, version, GizmoFile_ReadS32());
    // Dropped only after the section is fully read, so the stream ends up where it would for any
    // other level.
    if (baseplate)
        DropFileDefinitions(this);
    return true;
}

void ComplexGizmoManager::SaveGizmos(WorldInfo* level, int32_t fileVersion)
{
    // Writes nothing at all, which Load takes as an empty section.
    if (definitions.empty())
        return;
    GizmoFile_WriteS32(static_cast<int32_t>(GetSectionVersion()));
    GizmoFile_WriteS32(static_cast<int32_t>(definitions.size()));
    for (ComplexGizmoDef* d : definitions) {
        GizmoFile_WriteString(d->name);
        GizmoFile_WriteVec3(d->origin);
        GizmoList_Save(&d->parts);
    }
    int32_t placed = 0;
    // The count skips instances and run-time gizmos, and its test must stay the same as the one in
    // the writing loop, or Load would read too many or too few records.
    for (GizmoBase* g = gizmos.First(); g; g = Next(g))
        placed += g->templateGizmo || (g->flags & (kGizmoTemporary | kGizmoRuntime)) ? 0 : 1;
    GizmoFile_WriteS32(placed);
    for (GizmoBase* g = gizmos.First(); g; g = Next(g))
        if (!g->templateGizmo && !(g->flags & (kGizmoTemporary | kGizmoRuntime)))
            g->Save(level);
    (void)fileVersion;
}

// The exported outputs hold pointers to part gizmos, so they are rebuilt as soon as a gizmo leaves
// a part list.
void ComplexGizmoManager::OnGizmoRemoved(GizmoBase* gizmo)
{
    for (ComplexGizmoDef* d : definitions)
        if (GizmoList_Remove(&d->parts, gizmo))
            ComplexGizmoDef_RebuildOutputs(d);
}

// Takes the group's instances and flow down with it. ComplexGizmo_Explode also calls this directly
// to discard an earlier build while the gizmo itself lives on.
void ComplexGizmoManager::OnGizmoDeleted(GizmoBase* gizmo)
{
    auto* c = dynamic_cast<ComplexGizmo*>(gizmo);
    if (!c)
        return;
    std::vector<GizmoBase*> parts;
    // Swapped out first, so the gizmo no longer lists its parts while they are being deleted.
    parts.swap(c->parts);
    c->outputs.clear();
    // A parked part is not in its manager's list, so it is put back before that manager is asked
    // to delete it.
    for (GizmoBase* p : parts)
        if (IsParked(this, p))
            Unpark(this, p);
    for (GizmoBase* p : parts)
        GizmoManager::DeleteGizmo(p->manager, p, 0);
    delete c->flow;
    c->flow = nullptr;
}

GizmoBase* ComplexGizmoManager::NewGizmo(WorldInfo*, const float*, uint16_t)
{
    return new (std::nothrow) ComplexGizmo();
}

// The clone shares the definition and copies the options, but gets no parts or flow; those come
// from the next ComplexGizmos_Build.
GizmoBase* ComplexGizmoManager::CloneGizmo(WorldInfo* level, GizmoBase* from, const float*, uint16_t, uint16_t,
                                           uint16_t, int32_t)
{
    auto* clone = dynamic_cast<ComplexGizmo*>(CreateGizmo(this, level, nullptr, 0, 0));
    auto* source = dynamic_cast<ComplexGizmo*>(from);
    if (clone && source) {
        clone->definition = source->definition;
        clone->options = source->options;
    }
    return clone;
}

void ComplexGizmo_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor)
{
    GizmoTypes_Describe(descriptor, "ComplexGizmo", "", MakeManager);
    descriptor->hooks.resetProgress = ResetProgressAllOn;
    descriptor->hooks.flags = 0x40 | 0x80 | 0x100 | 0x200 | 0x800;
    gComplexGizmoType = static_cast<int32_t>(typeIndex);
}

ComplexGizmoManager* ComplexGizmos_Manager(GizmoSys* gizmoSys)
{
    return gComplexGizmoType >= 0 ? dynamic_cast<ComplexGizmoManager*>(GizmoSys_GetManager(gizmoSys, gComplexGizmoType))
                                  : nullptr;
}

// The manager owns the result and deletes it in its destructor. A name too long for the field is
// cut, and the name is not checked against existing definitions.
ComplexGizmoDef* ComplexGizmoDef_Create(ComplexGizmoManager* manager, const char* name)
{
    auto* def = manager ? new (std::nothrow) ComplexGizmoDef() : nullptr;
    if (!def)
        return nullptr;
    std::snprintf(def->name, sizeof def->name, "%s", name ? name : "");
    manager->definitions.push_back(def);
    return def;
}

// Ties definitions to the level: resolves part names to gizmos, then rebuilds the outputs. The
// order matters, as a part without a gizmo exports nothing.
void ComplexGizmos_BindDefinitions(GizmoSys* gizmoSys, GIZFLOW* flow)
{
    ComplexGizmoManager* m = ComplexGizmos_Manager(gizmoSys);
    for (ComplexGizmoDef* d : m ? m->definitions : std::vector<ComplexGizmoDef*>{}) {
        d->flow = flow;
        GizmoList_Resolve(&d->parts, gizmoSys);
        ComplexGizmoDef_RebuildOutputs(d);
    }
}

// Builds one placed gizmo: copies the definition's extracted flow, creates the parts that flow
// refers to, then the remaining parts, and last the output table. Returns the new flow, which the
// caller owns, or null if the definition has no boxes; the parts are created either way.
GIZFLOW* ComplexGizmo_Instance(ComplexGizmo* gizmo, WorldInfo* world, int32_t* counter)
{
    ComplexGizmoDef* def = gizmo->definition;
    if (!def)
        return nullptr;
    // The instance fields are shared by all gizmos of the definition, so those left by the
    // previous gizmo must go, or this one would adopt its parts.
    for (GizmoListItem* item = def->parts.items.First(); item; item = Next(item))
        item->instance = nullptr;
    // The base is where this flow's boxes start in the numbering used for progress. In a full
    // build with 100 level boxes and a sub-flow of 6, the first gizmo gets 100, the second 106,
    // and the counter ends at 112.
    if (counter)
        gizmo->flowBase = static_cast<uint16_t>(*counter);
    GIZFLOW* flow = nullptr;
    if (def->subFlow && def->subFlow->boxes.count) {
        flow = new (std::nothrow) GIZFLOW();
        if (flow) {
            flow->gizmoSys = GizmoWorld_GizmoSys(world);
            flow->owner = gizmo;
            if (counter)
                *counter += static_cast<int32_t>(def->subFlow->boxes.count);
            for (FLOWBOX* s = def->subFlow->boxes.First(); s; s = Next(s)) {
                // Boxes keep their index from the sub-flow, so the link indexes can be copied as
                // they are.
                FLOWBOX* box = CopyBox(s, s->index);
                if (!box)
                    continue;
                for (FLOWLINK* l = s->parents.First(); l; l = Next(l))
                    AppendLink(box->parents, l->boxIndex, l->port);
                for (FLOWLINK* l = s->children.First(); l; l = Next(l))
                    AppendLink(box->children, l->boxIndex, 0);
                if (s->kind == kFlowBoxCondition) {
                    // No inputs are lost here, since ExtractSubFlow has already lowered the count.
                    CopyCondition(box, s, 0);
                } else if (s->kind == kFlowBoxAction) {
                    box->payload = s->payload;
                    box->flags |= kFlowSharedPayload;
                } else if (FLOWGIZMOSET* from = SetOf(s)) {
                    auto* set = new (std::nothrow) FLOWGIZMOSET();
                    for (FLOWGIZMO* g = from->gizmos.First(); set && g; g = Next(g)) {
                        GizmoBase* target = nullptr;
                        GizmoHead* head = nullptr;
                        if (g->name == reinterpret_cast<char*>(1)) {
                            // A lone timer or random gizmo gets a fresh instance per group so that
                            // groups do not share its state. It is not added to the group's parts.
                            target = Gizmo_InstanceFromTemplate(world, Gizmo_AsBase(g->gizmo), nullptr, 0, 0, 0, -1,
                                                                0, 0);
                            if (target)
                                target->flags |= kGizmoTemporary;
                        } else if (g->part && g->part->gizmo && g->part->gizmo->typeIndex == gMessageGizmoType) {
                            // Message gizmos are not instanced: all groups refer to the one found
                            // by name, so a message reaches the level and the other groups.
                            head = GizmoSys_FindGizmo(flow->gizmoSys, gMessageGizmoType, g->part->gizmo->name);
                        } else if (g->part) {
                            // The first box to mention a part creates it and later boxes reuse it,
                            // so one part has one instance per group.
                            target = g->part->instance ? g->part->instance : InstancePart(gizmo, g->part, world);
                        }
                        if (target)
                            head = Gizmo_Handle(target);
                        auto* ref = new (std::nothrow) FLOWGIZMO();
                        if (!ref)
                            continue;
                        // Stays null for an optional part that was left out; the reference is
                        // still added, with an empty name.
                        ref->gizmo = head;
                        ref->typeIndex = g->typeIndex;
                        ref->name = Copy(head ? Gizmo_GetName(head) : "");
                        set->gizmos.Append(ref);
                    }
                    box->payload = set;
                }
                flow->boxes.Append(box);
            }
            GIZFLOW_ResolveLinks(flow);
        }
    }
    for (GizmoListItem* item = def->parts.items.First(); item; item = Next(item)) {
        // Covers the parts that no flow box mentions. Message parts are skipped for the same
        // reason as above.
        if (!item->instance && !(item->gizmo && item->gizmo->typeIndex == gMessageGizmoType))
            InstancePart(gizmo, item, world);
        if (item->instance && (item->value & kPartBuilderOnly))
            item->instance->flags |= kGizmoBuilderOnly;
    }
    gizmo->outputs.clear();
    // Turns the exported template parts into this gizmo's instances. An entry is added even when
    // there is no instance, so output numbers match the definition's.
    for (const ComplexOutput& o : def->exported) {
        GizmoListItem* item = GizmoList_FindItem(&def->parts, o.part);
        gizmo->outputs.push_back({item ? item->instance : nullptr, o.index});
    }
    return flow;
}

// Builds the complex gizmos that have a definition and are not built yet. A full build first
// clears the built mark on all of them; an incremental one keeps those already done.
void ComplexGizmos_Build(WorldInfo* world, bool incremental)
{
    GizmoSys* sys = GizmoWorld_GizmoSys(world);
    ComplexGizmoManager* m = ComplexGizmos_Manager(sys);
    if (!m)
        return;
    GIZFLOW* levelFlow = GizmoWorld_LevelFlow(world);
    ComplexGizmos_BindDefinitions(sys, levelFlow);
    const int32_t levelBoxes = levelFlow ? static_cast<int32_t>(levelFlow->boxes.count) : 0;
    int32_t counter = levelBoxes;
    if (!incremental) {
        m->totalBoxes = 0;
        ForEachComplex(m, [](ComplexGizmo* c) { c->state &= ~kComplexBuilt; });
    }
    // Building a group can add complex gizmos as its parts, and these are found unbuilt in a
    // following round. The loop ends when a round finds nothing to do, and after four rounds at
    // the latest, which limits nesting.
    for (int round = 0; round < 4; ++round) {
        std::vector<ComplexGizmoDef*> pending;
        // Collects each definition once, because its flow is extracted once and then serves all
        // its gizmos.
        ForEachComplex(m, [&](ComplexGizmo* c) {
            if (c->definition && !(c->state & kComplexBuilt) &&
                std::find(pending.begin(), pending.end(), c->definition) == pending.end())
                pending.push_back(c->definition);
        });
        if (pending.empty())
            break;
        for (ComplexGizmoDef* d : pending) {
            if (levelFlow) {
                MarkMembers(d, levelFlow);
                ExtractSubFlow(d, levelFlow);
            }
            ForEachComplex(m, [&](ComplexGizmo* c) {
                if (c->definition != d || (c->state & kComplexBuilt))
                    return;
                delete c->flow;
                c->flow = ComplexGizmo_Instance(c, world, &counter);
                // Set even if no flow came back, so that a group without boxes is not built again
                // in the next round.
                c->state |= kComplexBuilt;
            });
            // Each gizmo has its own copy by now, and the pattern would be out of date once the
            // level flow changes.
            delete d->subFlow;
            d->subFlow = nullptr;
        }
    }
    if (levelFlow) {
        const auto added = static_cast<uint32_t>(counter - levelBoxes);
        m->totalBoxes = incremental ? m->totalBoxes + added : added;
    }
}

// The base goes with each flow so the visitor can find that flow's range in shared progress data.
// The visitor is a plain function pointer, so state has to travel through context.
void ComplexGizmos_ForEachFlow(GizmoSys* gizmoSys, void (*visit)(GIZFLOW* flow, int32_t flowBase, void* context),
                               void* context)
{
    ForEachComplex(ComplexGizmos_Manager(gizmoSys), [&](ComplexGizmo* c) {
        if (c->flow)
            visit(c->flow, c->flowBase, context);
    });
}

void ComplexGizmos_UpdateFlows(GizmoSys* gizmoSys)
{
    ForEachComplex(ComplexGizmos_Manager(gizmoSys), [](ComplexGizmo* c) {
        // An inactive group's flow stands still; SetActive restarts it.
        if (c->flow && (c->flags & kGizmoActive))
            GIZFLOW_Update(c->flow);
    });
}

void ComplexGizmos_ResetFlows(GizmoSys* gizmoSys, GizmoProgress* progress)
{
    ComplexGizmos_ForEachFlow(
        gizmoSys, [](GIZFLOW* f, int32_t base, void* p) { GIZFLOW_Reset(f, static_cast<GizmoProgress*>(p), base); },
        progress);
}

void ComplexGizmos_SaveFlowProgress(GizmoSys* gizmoSys, GizmoProgress* progress)
{
    ComplexGizmos_ForEachFlow(
        gizmoSys,
        [](GIZFLOW* f, int32_t base, void* p) { GIZFLOW_SaveProgress(f, static_cast<GizmoProgress*>(p), base); },
        progress);
}

GizmoBase* ComplexGizmo_FindPartByTemplate(ComplexGizmo* complex, GizmoBase* templateGizmo)
{
    for (GizmoBase* p : complex ? complex->parts : std::vector<GizmoBase*>{})
        if (p->templateGizmo == templateGizmo)
            return p;
    return nullptr;
}

// Matches the name of the part's template, as it appears in the definition, not the name of the
// instance.
GizmoBase* ComplexGizmo_FindPartByName(ComplexGizmo* complex, const char* name)
{
    for (GizmoBase* p : complex && name ? complex->parts : std::vector<GizmoBase*>{})
        if (p->templateGizmo && RyStrICmp(p->templateGizmo->name, name) == 0)
            return p;
    return nullptr;
}

// Complex gizmos may share a name: the search goes on to the next one if the first has no such
// part, and the first hit is kept.
GizmoBase* ComplexGizmo_FindPart(GizmoSys* gizmoSys, const char* partName, const char* complexName)
{
    GizmoBase* found = nullptr;
    ForEachComplex(ComplexGizmos_Manager(gizmoSys), [&](ComplexGizmo* c) {
        if (!found && complexName && RyStrICmp(c->name, complexName) == 0)
            found = ComplexGizmo_FindPartByName(c, partName);
    });
    return found;
}

GizmoHandle ComplexGizmo_FindChild(GizmoSys* gizmoSys, const char* parent, const char* child)
{
    GizmoBase* part = ComplexGizmo_FindPart(gizmoSys, child, parent);
    return part ? Gizmo_Handle(part) : nullptr;
}

// Empties every gizmo manager, not just this one.
void ComplexGizmos_Teardown(GizmoSys* gizmoSys)
{
    ComplexGizmoManager* m = ComplexGizmos_Manager(gizmoSys);
    if (!m)
        return;
    // Parked gizmos are in no manager's list, so DeleteAll would miss them.
    ComplexGizmos_UnparkParts(gizmoSys);
    ForEachComplex(m, [](ComplexGizmo* c) {
        delete c->flow;
        c->flow = nullptr;
        c->outputs.clear();
        // Only forgotten here, since the managers delete the parts below. If the list were left
        // filled, OnGizmoDeleted would try to delete parts that may already be gone.
        c->parts.clear();
        c->state &= ~kComplexBuilt;
    });
    for (int32_t i = 0; i < GizmoTypes_Count(); ++i)
        if (GizmoManager* other = GizmoSys_GetManager(gizmoSys, i))
            other->DeleteAll();
    m->totalBoxes = 0;
}

int32_t ComplexGizmos_TotalBoxes(GizmoSys* gizmoSys)
{
    ComplexGizmoManager* m = ComplexGizmos_Manager(gizmoSys);
    return m ? static_cast<int32_t>(m->totalBoxes) : 0;
}

// Cells 64 and 96 give BasePlate2x3_Comp. The division drops the remainder, so 65 gives 2 as well.
void ComplexGizmo_MakeBaseplateName(int32_t cellX, int32_t cellZ, char* buffer, int32_t size)
{
    if (buffer && size > 0)
        std::snprintf(buffer, static_cast<size_t>(size), "BasePlate%dx%d_Comp", cellX / 32, cellZ / 32);
}

bool ComplexGizmo_MakeBaseplateName(GizmoBase* gizmo, char* buffer, int32_t size)
{
    // A placed piece's builder cell: its record's stud coordinates.
    const auto* placed = gizmo ? static_cast<const BuilderPlacement*>(gizmo->builderRecord) : nullptr;
    // Without a builder record the buffer is left untouched.
    if (!placed)
        return false;
    ComplexGizmo_MakeBaseplateName(placed->studX, placed->studZ, buffer, size);
    return true;
}

// Works out where a part goes when its group stands at the given place and angles. With the origin
// at x 10, the part at 12 and the group at 100 without rotation, the part lands at 102.
// InstancePart and DrawPreview both use this, so the preview matches the built result.
void ComplexGizmo_PlacePart(ComplexGizmoDef* def, GizmoBase* part, const float* at, uint16_t ax, uint16_t ay,
                            uint16_t az, float* outPosition, uint16_t* outAngles)
{
    float offset[3] = {};
    const float* origin = def ? DefinitionOrigin(def) : nullptr;
    // Without an origin or a part position the offset stays zero, and the part lands on the
    // group's own position.
    if (const float* p = origin ? Gizmo_GetPositionPtr(Gizmo_Handle(part)) : nullptr)
        for (int i = 0; i < 3; ++i)
            offset[i] = p[i] - origin[i];
    float turned[3];
    // The turn order is Z, X, Y. The two buffers take turns as source and target, so offset no
    // longer holds the plain offset after the second call.
    RyVecRotateZ(turned, offset, az);
    RyVecRotateX(offset, turned, ax);
    RyVecRotateY(outPosition, offset, ay);
    for (int i = 0; i < 3; ++i)
        outPosition[i] += at ? at[i] : 0.0f;
    // Angles about several axes cannot just be added, so both rotations are combined as matrices,
    // the part's own first, and turned back into angles.
    float own[16], whole[16], both[16];
    Gizmo_MatrixFromAngles(own, part->angleX, part->angleY, part->AngleZ());
    Gizmo_MatrixFromAngles(whole, ax, ay, az);
    RyMtxMul(both, own, whole);
    Gizmo_AnglesFromMatrix(both, &outAngles[0], &outAngles[1], &outAngles[2]);
}

// Lays the parts out again from their templates' positions, so repeated moves do not add up
// rounding errors. Only the turn about Y is applied here, and parts without a template stay where
// they are.
void ComplexGizmo::OnPlacementChanged()
{
    const float* origin = definition ? DefinitionOrigin(definition) : nullptr;
    for (GizmoBase* p : parts) {
        GizmoBase* from = p->templateGizmo;
        if (!from || !origin)
            continue;
        float offset[3], at[3];
        for (int i = 0; i < 3; ++i)
            offset[i] = from->position[i] - origin[i];
        RyVecRotateY(at, offset, angleY);
        for (int i = 0; i < 3; ++i)
            at[i] += position[i];
        p->SetPosition(at);
        // The cast wraps the sum at 65536: 50000 + 30000 gives 14464.
        p->SetAngleY(static_cast<uint16_t>(from->angleY + angleY));
    }
}

// Only records the state; the parts and the flow change at the next SetActive, which checks the
// forced bit. Any value other than 1 lifts the block.
void ComplexGizmo::SetSocketState(uint8_t value)
{
    socketState = value;
    const bool forced = value == 1 && ComplexGizmo_PieceHasOption(this, "IfNoSocketsDontActivate");
    state = forced ? (state | kComplexForcedInactive) : (state & ~kComplexForcedInactive);
}

namespace {
// -1 without item parts, 0 while one is not collected, 1 when all are.
int32_t ItemPartsCollected(ComplexGizmo* c, bool* otherVisible)
{
    int32_t items = 0;
    for (GizmoBase* p : c->parts) {
        if (auto* item = dynamic_cast<GizItem*>(p)) {
            ++items;
            // Returning here leaves later parts unchecked, so otherVisible only means something
            // when the result is 1. It is never set to false, so the caller has to do that first.
            if (!(item->flags2 & kGizItemPickedUp))
                return 0;
        } else if (otherVisible && (p->flags & kGizmoVisible)) {
            *otherVisible = true;
        }
    }
    return items ? 1 : -1;
}

constexpr float kNoGround = 2000000.0f;

// The drop lowers the item by its model's lowest point; without a model, by its own top.
float DropOffset(GizItem* item)
{
    if (!item->special || !item->special->object)
        return item->top;
    float lo[3] = {}, hi[3] = {};
    PlaceableInstance_GetBoundingBox(item->special->object, lo, hi);
    return lo[1];
}

// Drops the reward once, when the last item part is collected. A group without item parts gives -1
// and never drops one.
void DropReward(ComplexGizmo* c, WorldInfo* level)
{
    if (ItemPartsCollected(c, nullptr) != 1)
        return;
    float at[3] = {c->position[0], c->position[1], c->position[2]};
    const float ground = Character_GetGroundHeight(nullptr, at, 0.2f, gGroundProbeSettings.levelSurfaceMask);
    // If the probe finds no ground, the item stays at the group's own height.
    if (ground != kNoGround)
        at[1] = ground;
    ItemType* type = ItemType_GetByIndex(level, c->rewardItem);
    if (GizItem* item = type ? GizItem_CreateFromType(level, type, 0, 1, at) : nullptr) {
        // The item has to exist before its model can be measured, so it is created first and moved
        // afterwards. With ground at 10 and a lowest point of -0.5 it ends at 10.5, its underside
        // touching the ground.
        at[1] -= DropOffset(item);
        item->MoveTo(at);
        GizItem::SetHomePosition(item, item->position);
    }
    // Cleared even if the type is unknown or no item could be created, so the drop is not tried
    // again on every update.
    c->rewardItem = -1;
}

} // namespace

void ComplexGizmoManager::PostUpdate(WorldInfo* level, float)
{
    ForEachComplex(this, [&](ComplexGizmo* c) {
        if (c->rewardItem >= 0)
            DropReward(c, level);
    });
}

// Parked gizmos are in no other manager's list and would not be drawn otherwise.
void ComplexGizmoManager::Draw(WorldInfo* level, float frameTime)
{
    for (GizmoBase* p = parked.First(); p;) {
        GizmoBase* next = Next(p);
        GizmoBase_DrawAlone(p, level, frameTime);
        p = next;
    }
}

// Draws the group straight from its definition, so no instances are needed. Skips the optional
// parts that InstancePart would skip, and the builder-only ones too. Returns 1 if at least one
// part was drawn.
uint32_t ComplexGizmoManager::DrawPreview(GizmoBase* gizmo, const float* position, int32_t angleX, int32_t angleY,
                                          int32_t angleZ, float, int32_t, int32_t g, int32_t)
{
    auto* c = dynamic_cast<ComplexGizmo*>(gizmo);
    if (!c || !c->definition)
        return 0;
    uint32_t shown = 0;
    for (GizmoListItem* item = c->definition->parts.items.First(); item; item = Next(item)) {
        if (!item->gizmo || (item->value & kPartBuilderOnly) || ((c->options & 1) && (item->value & kPartOptional)))
            continue;
        float at[3];
        uint16_t angles[3];
        ComplexGizmo_PlacePart(c->definition, item->gizmo, position, static_cast<uint16_t>(angleX),
                               static_cast<uint16_t>(angleY), static_cast<uint16_t>(angleZ), at, angles);
        // If the part is itself an instance, its template is drawn in its place.
        GizmoBase* shownGizmo = item->gizmo->templateGizmo ? item->gizmo->templateGizmo : item->gizmo;
        shown |= Gizmo_DrawPreview(Gizmo_Handle(shownGizmo), at, angles[0], angles[1], angles[2], 1.0f, -1, g) ? 1 : 0;
    }
    return shown;
}

void ComplexGizmoManager::PlaceAt(GizmoBase* gizmo, const float* position, uint16_t angleX, uint16_t angleY,
                                  uint16_t angleZ, int32_t flag)
{
    auto* c = dynamic_cast<ComplexGizmo*>(gizmo);
    if (!c || !c->definition)
        return;
    for (GizmoListItem* item = c->definition->parts.items.First(); item; item = Next(item)) {
        if (!item->gizmo || !item->gizmo->manager)
            continue;
        float at[3];
        uint16_t angles[3];
        ComplexGizmo_PlacePart(c->definition, item->gizmo, position, angleX, angleY, angleZ, at, angles);
        item->gizmo->manager->PlaceAt(item->gizmo, at, angles[0], angles[1], angles[2], flag);
    }
}

// Moves the temporary gizmos of all types to one parked list, which takes them out of their
// managers' lists without deleting them. Their manager pointer stays set, and
// ComplexGizmos_UnparkParts relies on it.
void ComplexGizmos_ParkParts(GizmoSys* gizmoSys)
{
    ComplexGizmoManager* m = ComplexGizmos_Manager(gizmoSys);
    if (!m)
        return;
    for (int32_t i = 0; i < GizmoTypes_Count(); ++i) {
        GizmoManager* other = GizmoSys_GetManager(gizmoSys, i);
        for (GizmoBase* g = other ? other->gizmos.First() : nullptr; g;) {
            GizmoBase* next = Next(g);
            if (g->flags & kGizmoTemporary) {
                other->gizmos.Unlink(g);
                m->parked.Append(g);
            }
            g = next;
        }
    }
}

void ComplexGizmos_UnparkParts(GizmoSys* gizmoSys)
{
    ComplexGizmoManager* m = ComplexGizmos_Manager(gizmoSys);
    // Takes the head each time, and as Unpark removes it, the loop ends with an empty list.
    while (GizmoBase* g = m ? m->parked.First() : nullptr)
        Unpark(m, g);
}

// Dissolves a group into ordinary level gizmos: builds it afresh, makes the parts permanent, moves
// its boxes into the level flow and deletes the complex gizmo. Returns 0 and changes nothing if a
// condition is not met.
int32_t ComplexGizmo_Explode(ComplexGizmo* complex, WorldInfo* world)
{
    GIZFLOW* levelFlow = GizmoWorld_LevelFlow(world);
    // Only in an area where the builder may be used (its area record's flag).
    if (!complex || !complex->definition || !levelFlow || !world->area || !(world->area->flags & kAreaCanUseBuilder) ||
        gBuilderMode != 1)
        return 0;
    GizmoSys* sys = GizmoWorld_GizmoSys(world);
    ComplexGizmoManager* m = ComplexGizmos_Manager(sys);
    // What an earlier build made is replaced by the parts that stay.
    if (m)
        m->OnGizmoDeleted(complex);
    ComplexGizmoDef* def = complex->definition;
    ComplexGizmos_BindDefinitions(sys, levelFlow);
    MarkMembers(def, levelFlow);
    ExtractSubFlow(def, levelFlow);
    // No counter is passed, since these boxes are about to be renumbered as part of the level
    // flow.
    GIZFLOW* flow = ComplexGizmo_Instance(complex, world, nullptr);
    for (GizmoBase* p : complex->parts) {
        // The builder keeps no register of dissolved parts: they stay ordinary gizmos of the level.
        p->flags &= ~kGizmoTemporary;
        p->Reset(world);
        if (p->groupRecord)
            p->groupRecord->changed = 1;
    }
    GizmoGroups_Rebuild(world);
    // Must happen before the complex gizmo is deleted below, because OnGizmoDeleted deletes
    // whatever parts are still listed.
    complex->parts.clear();
    complex->outputs.clear();
    delete def->subFlow;
    def->subFlow = nullptr;
    // The complex gizmo's boxes join the level flow after its own.
    while (FLOWBOX* b = flow ? flow->boxes.First() : nullptr) {
        flow->boxes.Unlink(b);
        // The count before appending is the new index: with 100 level boxes, the first one moved
        // gets 100 and the next 101.
        b->index = static_cast<uint16_t>(levelFlow->boxes.count);
        levelFlow->boxes.Append(b);
    }
    // The moved links still hold indexes from the small flow. Their box pointers are resolved, so
    // the new indexes are read from the boxes themselves.
    for (FLOWBOX* b = levelFlow->boxes.First(); b; b = Next(b))
        for (auto* links : {&b->parents, &b->children})
            for (FLOWLINK* l = links->First(); l; l = Next(l))
                if (l->box)
                    l->boxIndex = l->box->index;
    levelFlow->changed = 1;
    // Its boxes have all moved to the level flow, so only the empty shell is deleted.
    delete flow;
    GizmoManager::DeleteGizmo(complex->manager, complex, 0);
    return 1;
}

// Relies on the flag ComplexGizmo_Instance puts on instances of builder-only parts.
void ComplexGizmo_HideBuilderOnlyParts(ComplexGizmo* complex)
{
    for (GizmoBase* p : complex ? complex->parts : std::vector<GizmoBase*>{})
        if (p->flags & kGizmoBuilderOnly)
            Gizmo_SetVisible(LevelOf(p), Gizmo_Handle(p), 0);
}

void ComplexGizmos_HideBuilderOnlyParts(WorldInfo* world)
{
    ForEachComplex(ComplexGizmos_Manager(GizmoWorld_GizmoSys(world)),
                   [](ComplexGizmo* c) { ComplexGizmo_HideBuilderOnlyParts(c); });
}

// Ready means that all item parts are collected and no other part is visible any more. Whether a
// reward is set is not checked.
int32_t ComplexGizmo_IsRewardReady(GizmoBase* gizmo)
{
    auto* c = dynamic_cast<ComplexGizmo*>(gizmo);
    bool otherVisible = false;
    return c && ItemPartsCollected(c, &otherVisible) == 1 && !otherVisible ? 1 : 0;
}

int32_t ComplexGizmo_CountPieceCells(ComplexGizmo*)
{
    // The level builder keeps no piece-cell bits: no piece of a definition has a cell to count.
    return 0;
}

// False for a gizmo without a piece and for an option name that gives no bits. If an option stands
// for several bits, all must be set: bits 6 against flags 4 fail, against flags 7 they pass.
bool ComplexGizmo_PieceHasOption(GizmoBase* gizmo, const char* option)
{
    const BuilderPiece* piece = Builder_PieceOfTemplate(gCurrentWorld, gizmo, true);
    const uint32_t bits = Builder_PieceOptionBits(option);
    return piece && bits && (piece->flags & bits) == bits;
}
