/*
 * Named groups of navigation edges and cells hang on an AIManager's lists, where they are switched
 * as one and driven by evaluators. The script functions find a group by name, turn text arguments
 * into an evaluator with an on and an off packet, and attach it; AIManager_EvaluateGroups updates
 * the groups, and Apply turns packets into flag, zone and enable changes. Groups hold bare
 * pointers to edges and cells they do not own. Edge flag changes go through
 * EdgeGroup_ChangeEdgeFlags, which also drops cached routes. AILocator_Key stands apart and hashes
 * a place and two sizes into 32 bits.
 */
#include "gameapi/ai/AINavGroups.h"

#include "gameapi/ai/AIBuiltInTables.h"
#include "gameapi/ai/AIPathControl.h"
#include "gameapi/ai/AIRegistration.h"
#include "gameapi/ai/AIScriptActions.h"
#include "gameapi/framework/ShortString.h"
#include "ry2api/rycore/rystring.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

// While this is null, an "object=" argument finds nothing, so no ANIM evaluator is made.
AIEvaluatorObjectLookup gAIEvaluatorFindObject = nullptr;
// Asked for types other than ANIM and TIME. With no hook, or a null result from it,
// AIScript_AddEvaluator attaches nothing.
AICustomEvaluatorHook gAICustomEvaluatorHook = nullptr;

namespace {

// The ten bits of a cell's zone word that SetZone replaces; higher bits survive a zone change.
constexpr uint32_t kZoneLowBits = 0x3FF;

// The old string is freed before the new one is copied, so text must not point into the string the
// field holds.
void Rename(uint8_t** field, const char* text)
{
    ShortString_Free(field);
    if (text)
        *field = ShortString_Create(text);
}

bool NameIs(const uint8_t* name, const char* text)
{
    // A null on either side matches nothing, so a group without a name is never found.
    return name && text && RyStrICmp(ShortString_Text(name), text) == 0;
}

// The text after the key when the argument holds it (anywhere, any case).
const char* ValueOf(const char* arg, const char* key)
{
    // The result points into arg and runs to its end. A key can match in mid-argument: "zone=" is
    // also found inside "on_zone=", so longer keys that share an ending need their own test.
    const char* at = arg ? RyStrIStr(arg, key) : nullptr;
    return at ? at + std::strlen(key) : nullptr;
}

// A script value: a parameter by "paramN" or by name, else a number.
float Resolve(const char* value, const float* params, const char* const* names)
{
    if (params) {
        if (const char* p = RyStrIStr(value, "param")) {
            const char* d = p + 5;
            // Exactly one digit, 0 to 3, counts: "param2" gives params[2], while "param12" falls
            // through to the names and then to the number reader.
            if (d[0] >= '0' && d[0] <= '3' && !(d[1] >= '0' && d[1] <= '9'))
                return params[d[0] - '0'];
        }
        // Names pair with params by position, so both arrays need four entries; a null name is
        // skipped.
        for (int i = 0; names && i < 4; ++i)
            if (names[i] && RyStrICmp(names[i], value) == 0)
                return params[i];
    }
    return RyStrToFloat(value);
}

int32_t ZoneIndex(const char* value, int32_t entries)
{
    // Stays -1 when neither a one-letter code nor a short name matches. The first match wins, and
    // entries must not exceed the size of gAIZones.
    int32_t found = -1;
    for (int32_t z = 0; z < entries; ++z) {
        const char letter[2] = {char(gAIZones[z].code), 0};
        if (RyStrICmp(letter, value) == 0 || RyStrICmp(gAIZones[z].shortName, value) == 0) {
            found = z;
            break;
        }
    }
    return found;
}

void SetZone(ConvexNode* node, uint32_t bit)
{
    // One zone replaces the previous one: zones 0x401 with bit 3 becomes 0x408. A bit of 10 to 31
    // lies outside the mask, so it clears the low bits and sets none.
    node->zones = (node->zones & ~kZoneLowBits) | ((1u << (bit & 31)) & kZoneLowBits);
}

} // namespace

// ---- groups ----------------------------------------------------------------

EdgeGroup::~EdgeGroup()
{
    // Set-up and clearing delete groups that path controllers may name.
    AIPathControl_ForgetEdgeGroup(this);
    ShortString_Free(&name);
}

void EdgeGroup::SetName(const char* text)
{
    Rename(&name, text);
}

void EdgeGroup::Apply(EvaluatorPacket* apply, EvaluatorPacket* undo)
{
    // The casts are unchecked: an edge group must be given EdgeGroupPacket objects. A null packet
    // counts as an empty mask.
    const uint32_t set = apply ? static_cast<EdgeGroupPacket*>(apply)->mask : 0;
    const uint32_t clear = undo ? static_cast<EdgeGroupPacket*>(undo)->mask : 0;
    EdgeGroup_ChangeEdgeFlags(this, set, clear);
}

NodeGroup::~NodeGroup()
{
    ShortString_Free(&name);
}

void NodeGroup::SetName(const char* text)
{
    Rename(&name, text);
}

void NodeGroup::Apply(EvaluatorPacket* apply, EvaluatorPacket* undo)
{
    // Undo runs before apply, so where both packets touch the same flag the applied one wins. The
    // casts need NodeGroupPacket objects.
    if (auto* u = static_cast<NodeGroupPacket*>(undo)) {
        for (ConvexNode* n : nodes) {
            if (u->present & NodeGroupPacket::kFlags)
                n->flags = uint8_t(n->flags & ~u->flags);
            // Undo sets the opposite of what the packet asked for, not the earlier state: undoing
            // an activation disables the cell even if it was enabled beforehand.
            if (u->present & NodeGroupPacket::kActivate)
                n->flags = u->activate ? uint8_t(n->flags & ~kNodeEnabled) : uint8_t(n->flags | kNodeEnabled);
        }
    }
    if (auto* a = static_cast<NodeGroupPacket*>(apply)) {
        for (ConvexNode* n : nodes) {
            if (a->present & NodeGroupPacket::kFlags)
                n->flags = uint8_t(n->flags | a->flags);
            // Zones have no undo counterpart, as the old zone is not recorded; this one stays
            // until another is set.
            if (a->present & NodeGroupPacket::kZone)
                SetZone(n, a->zone);
            if (a->present & NodeGroupPacket::kActivate)
                n->flags = a->activate ? uint8_t(n->flags | kNodeEnabled) : uint8_t(n->flags & ~kNodeEnabled);
        }
    }
}

EdgeGroup* ConvexGraph_NewEdgeGroup(AIManager* manager, uint32_t autoGroup, uint8_t checks)
{
    if (!manager)
        return nullptr;
    EdgeGroup* group;
    if (autoGroup) {
        // The checks value is kept for automatic groups and ignored for plain ones.
        auto* a = new AutoEdgeGroup;
        a->checks = checks;
        group = a;
    } else {
        group = new EdgeGroup;
    }
    group->manager = manager;
    // The manager's list now owns the group, and AIManager_DeleteEdgeGroups frees it. The returned
    // pointer is for filling it in, such as its name and edges.
    manager->edgeGroups.Append(group);
    return group;
}

EdgeGroup* AIManager_FindEdgeGroup(AIManager* manager, const char* name)
{
    // A null manager or name starts the loop at null and so finds nothing. With duplicate names
    // the first group in list order is returned.
    for (EdgeGroup* g = manager && name ? manager->edgeGroups.First() : nullptr; g; g = CSListHeader<EdgeGroup>::Next(g))
        if (NameIs(g->name, name))
            return g;
    return nullptr;
}

NodeGroup* AIManager_FindNodeGroup(AIManager* manager, const char* name)
{
    for (NodeGroup* g = manager && name ? manager->nodeGroups.First() : nullptr; g; g = CSListHeader<NodeGroup>::Next(g))
        if (NameIs(g->name, name))
            return g;
    return nullptr;
}

void ConvexGraph_AddToNodeGroup(AIManager* manager, const char* name, ConvexNode* node)
{
    if (!manager || !name || !node)
        return;
    NodeGroup* g = AIManager_FindNodeGroup(manager, name);
    // The first cell that uses a name creates its group; later cells join it.
    if (!g) {
        g = new NodeGroup;
        g->SetName(name);
        manager->nodeGroups.Append(g);
    }
    // No check for duplicates: adding a cell twice lists it twice.
    g->nodes.push_back(node);
}

void AIManager_RebuildNodeGroups(AIManager* manager)
{
    // Old groups must go first, because grouping appends to groups that exist and would list each
    // named cell a second time.
    AIManager_DeleteNodeGroups(manager);
    AIManager_GroupNamedNodes(manager);
}

void AIManager_GroupNamedNodes(AIManager* manager)
{
    // Walks the cells of each graph, so cells in different graphs that share a group name end up
    // in one group.
    for (ConvexGraph* graph = manager ? manager->graphs.First() : nullptr; graph; graph = CSListHeader<ConvexGraph>::Next(graph))
        for (ConvexNode* n = graph->nodes.First(); n; n = CSListHeader<ConvexNode>::Next(n))
            if (ShortString_Length(n->groupName) > 0)
                ConvexGraph_AddToNodeGroup(manager, ShortString_Text(n->groupName), n);
}

void AIManager_EvaluateGroups(AIManager* manager, float timeStep)
{
    if (!manager)
        return;
    for (EdgeGroup* g = manager->edgeGroups.First(); g; g = CSListHeader<EdgeGroup>::Next(g))
        g->Update(timeStep);
    for (NodeGroup* g = manager->nodeGroups.First(); g; g = CSListHeader<NodeGroup>::Next(g))
        g->Update(timeStep);
}

void AIManager_DropEdgeFromGroups(AIManager* manager, const ConvexEdge* edge)
{
    // Removes every occurrence of the edge from each group. An edge that is deleted while still
    // listed would leave a dangling pointer for the next flag change to write through.
    for (EdgeGroup* g = manager && edge ? manager->edgeGroups.First() : nullptr; g;
         g = CSListHeader<EdgeGroup>::Next(g))
        g->edges.erase(std::remove(g->edges.begin(), g->edges.end(), edge), g->edges.end());
}

void AIManager_DeleteEdgeGroups(AIManager* manager)
{
    if (!manager)
        return;
    // Saved edge records name groups to re-apply: they must not outlive them.
    if (manager->savedEdges)
        for (SavedEdgeRecord& r : *manager->savedEdges)
            r.groups.clear();
    // Taking the head anew each turn avoids reading a link out of a group that was just deleted.
    while (EdgeGroup* g = manager->edgeGroups.First()) {
        manager->edgeGroups.Unlink(g);
        delete g;
    }
}

void AIManager_DeleteNodeGroups(AIManager* manager)
{
    if (!manager)
        return;
    while (NodeGroup* g = manager->nodeGroups.First()) {
        manager->nodeGroups.Unlink(g);
        delete g;
    }
}

void AIManager_DeleteGroups(AIManager* manager)
{
    AIManager_DeleteEdgeGroups(manager);
    AIManager_DeleteNodeGroups(manager);
}

// ---- switches --------------------------------------------------------------

void EdgeGroup_SetEdgeFlags(EdgeGroup* group, uint32_t mask)
{
    EdgeGroup_ChangeEdgeFlags(group, mask, 0);
}

void EdgeGroup_ClearEdgeFlags(EdgeGroup* group, uint32_t mask)
{
    EdgeGroup_ChangeEdgeFlags(group, 0, mask);
}

void EdgeGroup_ChangeEdgeFlags(EdgeGroup* group, uint32_t set, uint32_t clear)
{
    // With both masks empty nothing is touched: no costs are restored and the route cache stays.
    if (!group || !(set | clear))
        return;
    bool changed = false;
    for (ConvexEdge* e : group->edges) {
        const uint32_t before = e->required;
        // Clear beats set for a bit in both masks: before 0x1, set 0x6 and clear 0x2 give 0x5.
        e->required = (before | set) & ~clear;
        changed = changed || e->required != before;
        // Runs for each edge, even one whose flags stayed the same; only the cache release below
        // depends on a change.
        AIManager_RestoreEdgeCosts(group->manager, e);
    }
    // Cached routes and failed keys were searched with the old flags.
    if (changed)
        AIManager_ReleaseRouteCache(group->manager);
}

void NodeGroup_EnableNodes(NodeGroup* group)
{
    // A null group yields an empty list, so the loop does nothing. Both arms produce a vector by
    // value, so this walks a copy of the pointers.
    for (ConvexNode* n : group ? group->nodes : std::vector<ConvexNode*>())
        n->flags = uint8_t(n->flags | kNodeEnabled);
}

void NodeGroup_DisableNodes(NodeGroup* group)
{
    for (ConvexNode* n : group ? group->nodes : std::vector<ConvexNode*>())
        n->flags = uint8_t(n->flags & ~kNodeEnabled);
}

void NodeGroup_ApplyMode(NodeGroup* group, int32_t state)
{
    if (!group || state < 0 || state > 1)
        return;
    // One byte per state: the low four bits choose a zone, 0x20 enables and 0x10 disables.
    const uint8_t m = group->modes[state];
    const uint32_t zone = m & 0x0Fu;
    for (ConvexNode* n : group->nodes) {
        // Values 2 to 10 map to zone bits 1 to 9, and others leave the zone alone. Mode 0x23, for
        // example, selects bit 2, mask 0x4, and enables the cell.
        if (zone >= 2 && zone <= 10)
            SetZone(n, zone - 1);
        // Enable is tested first, so it wins when both bits are set; with neither, the cell keeps
        // its state.
        if (m & 0x20)
            n->flags = uint8_t(n->flags | kNodeEnabled);
        else if (m & 0x10)
            n->flags = uint8_t(n->flags & ~kNodeEnabled);
    }
}

int32_t NodeGroup_Command(AIManager* manager, char** args, int32_t count)
{
    if (!manager || !args || count < 1)
        return 1;
    NodeGroup* group = nullptr;
    // The first argument that names an existing group picks the target, written either as "name="
    // or as the bare name.
    for (int32_t i = 0; i < count && !group; ++i) {
        if (!args[i])
            continue;
        const char* n = ValueOf(args[i], "name=");
        group = AIManager_FindNodeGroup(manager, n ? n : args[i]);
    }
    if (!group)
        return 1;
    // The second pass goes over all arguments, so options may stand before or after the name, and
    // they take effect in argument order.
    for (int32_t i = 0; i < count; ++i) {
        const char* a = args[i];
        if (!a)
            continue;
        const char* v;
        if ((v = ValueOf(a, "zone=")) || (v = ValueOf(a, "zone_"))) {
            // The last matching entry wins; entry 10 is not the command's.
            int32_t zone = -1;
            for (int32_t z = 0; z < 10; ++z) {
                const char letter[2] = {char(gAIZones[z].code), 0};
                if (RyStrICmp(letter, v) == 0 || RyStrICmp(gAIZones[z].shortName, v) == 0)
                    zone = z;
            }
            // An unknown zone name leaves the cells as they were.
            if (zone >= 0)
                for (ConvexNode* n : group->nodes)
                    SetZone(n, uint32_t(gAIZones[zone].bit));
        } else if ((v = ValueOf(a, "cost="))) {
            // The cost is stored in eighths in one byte: 1.5 becomes 12, and 40 would be 320 and
            // is held at 255. Negative values and NaN fail the comparison and become 0.
            const double c = std::trunc(8.0 * double(RyStrToFloat(v)));
            const uint8_t cost = !(c > 0.0) ? 0 : c > 255.0 ? 255 : uint8_t(c);
            for (ConvexNode* n : group->nodes)
                n->costScale = cost;
        } else if (RyStrICmp(a, "activate") == 0) {
            // These words are compared whole, so "deactivate" is not mistaken for "activate".
            NodeGroup_EnableNodes(group);
        } else if (RyStrICmp(a, "deactivate") == 0) {
            NodeGroup_DisableNodes(group);
        } else if ((v = ValueOf(a, "setflag=")) && RyStrICmp(v, "jump") == 0) {
            for (ConvexNode* n : group->nodes)
                n->flags = uint8_t(n->flags | kNodeJumpCell);
        } else if ((v = ValueOf(a, "clearflag=")) && RyStrICmp(v, "jump") == 0) {
            for (ConvexNode* n : group->nodes)
                n->flags = uint8_t(n->flags & ~kNodeJumpCell);
        }
    }
    return 1;
}

// ---- evaluators --------------------------------------------------------------

AnimEvaluator* AnimEvaluator_Create(const EvaluatorFrameSource* object)
{
    const int32_t n = object ? object->FrameCount() : 0;
    // One bit per frame, rounded up to whole bytes: 10 frames need 2.
    auto* e = new AnimEvaluator(nullptr, nullptr, n > 0 ? (n + 7) / 8 : 0);
    e->watched = object;
    e->SetEnabled(object && n != 0);
    return e;
}

void AnimEvaluator_SetFrames(AnimEvaluator* evaluator, int32_t first, int32_t last, bool on)
{
    if (!evaluator)
        return;
    // Counts the bits of the mask, which can exceed the frame count through rounding: 16 for a
    // 10-frame animation.
    const int32_t end = int32_t(evaluator->mask.size() * 8);
    if (first <= last) {
        // Script frames count from 1 and mask bits from 0, hence the minus one.
        evaluator->SetRange(first - 1, last - 1, on);
    } else {
        // A first frame above the last wraps: 8 to 2 with a 16-bit mask covers bits 7 to 15 and
        // then 0 to 1.
        evaluator->SetRange(first - 1, end - 1, on);
        evaluator->SetRange(0, last - 1, on);
    }
}

namespace {

constexpr const char* kInvalidFrames =
    "Invalid frame numbers. Please use positive numbers only. To wrap over the top, put the higher frame first. "
    "eg. In a 10 frame anim, to set 8,9,10,1,2: \"on_frames=8to2\"";
constexpr const char* kInvalidFrame = "Invalid frame number. Please use positive numbers only.";

// Reads one "on_frames=" / "off_frames=" value into the evaluator.
void ReadFrames(AnimEvaluator* e, const char* value, bool on, void* context, char** args, int32_t count,
                const char* arg, const float* params, const char* const* names)
{
    char buffer[32];
    std::strncpy(buffer, value, sizeof buffer - 1);
    // strncpy leaves no terminator when the value fills the buffer; longer values are cut to 31
    // characters.
    buffer[sizeof buffer - 1] = 0;
    // Integers beyond the range of a frame number are refused, not wrapped.
    auto whole = [](float f) -> int64_t {
        // The limit lies below the int32_t maximum, so the later casts fit. Written as a negation,
        // the test also refuses NaN.
        if (!(std::fabs(f) < 2.0e9f))
            return -1;
        return int64_t(f);
    };
    // Cuts the buffer in two at "to": "8to2" becomes "8" and "2". Either half may be a number or a
    // parameter.
    if (char* to = RyStrIStr(buffer, "to")) {
        *to = 0;
        const char* second = to + 2;
        const int64_t a = RyStrICmp(buffer, "start") == 0 ? 1 : whole(Resolve(buffer, params, names));
        int64_t b = -1;
        // "end" becomes a very high frame number, so a start up to that number takes the path that
        // does not wrap.
        if (RyStrICmp(second, "end") == 0)
            b = 1000000;
        else if (second[0])
            b = whole(Resolve(second, params, names));
        // Both ends must be 1 or more; an empty second half keeps b at -1 and is reported.
        if (a > 0 && b > 0)
            AnimEvaluator_SetFrames(e, int32_t(a), int32_t(b), on);
        else
            AIScript_ReportError(context, args, count, arg, kInvalidFrames);
        return;
    }
    const int64_t n = whole(Resolve(buffer, params, names));
    if (n >= 0)
        AnimEvaluator_SetFrames(e, int32_t(n), int32_t(n), on);
    else
        AIScript_ReportError(context, args, count, arg, kInvalidFrame);
}

} // namespace

int32_t AIScript_AddEvaluator(AIManager* manager, void* context, char** args, int32_t count, const float* params,
                              const char* const* names)
{
    // With a count of 0 the loops are skipped and the call ends in the "No Evaluatorable found"
    // report.
    if (!args || count < 1)
        count = 0;
    Evaluatorable* target = nullptr;
    EdgeGroup* edgeTarget = nullptr;
    bool targetSeen = false;
    const char* kind = nullptr;
    for (int32_t i = 0; i < count; ++i) {
        const char* a = args[i];
        if (!a)
            continue;
        const char* v;
        // Only the first group argument counts. If its name is unknown, a later one is not tried.
        if (!targetSeen && ((v = ValueOf(a, "edgegroup=")))) {
            targetSeen = true;
            if ((edgeTarget = AIManager_FindEdgeGroup(manager, v)))
                target = edgeTarget;
            else
                AIScript_ReportError(context, args, count, v, "Couldn't find EdgeGroup with this name.");
        } else if (!targetSeen && ((v = ValueOf(a, "nodegroup=")))) {
            targetSeen = true;
            if (!(target = AIManager_FindNodeGroup(manager, v)))
                AIScript_ReportError(context, args, count, v, "Couldn't find NodeGroup with this name.");
        } else if (!kind && (v = ValueOf(a, "type="))) {
            kind = v;
        }
    }
    if (!target) {
        AIScript_ReportError(context, args, count, "", "No Evaluatorable found.");
        return 1;
    }
    // An evaluator is never replaced here; AIScript_Evaluator's "delete" has to remove the old one
    // first.
    if (target->GetEvaluator()) {
        AIScript_ReportError(context, args, count, "", "Evaluatorable already has an Evaluator.");
        return 1;
    }
    if (!kind) {
        AIScript_ReportError(context, args, count, "",
               "No Evaluator type specified. eg. \"type=ANIM\" or \"type=TIME\"");
        return 1;
    }
    Evaluator* evaluator = nullptr;
    if (RyStrICmp(kind, "ANIM") == 0) {
        AnimEvaluator* anim = nullptr;
        for (int32_t i = 0; i < count; ++i) {
            const char* a = args[i];
            if (!a)
                continue;
            const char* v;
            // Frame arguments are read only once an object has been found, so "object=" must come
            // before them; earlier ones are skipped.
            if (!anim) {
                if ((v = ValueOf(a, "object="))) {
                    const EvaluatorFrameSource* object =
                        gAIEvaluatorFindObject ? gAIEvaluatorFindObject(manager, v) : nullptr;
                    if (object)
                        anim = AnimEvaluator_Create(object);
                    else
                        AIScript_ReportError(context, args, count, v, "Could not find a Scene Object with this name.");
                }
            } else if ((v = ValueOf(a, "on_frames="))) {
                ReadFrames(anim, v, true, context, args, count, a, params, names);
            } else if ((v = ValueOf(a, "off_frames="))) {
                ReadFrames(anim, v, false, context, args, count, a, params, names);
            }
        }
        evaluator = anim;
    } else if (RyStrICmp(kind, "TIME") == 0) {
        // Below zero stands for a missing argument; it fails the check below just as an empty
        // value, read as 0, does.
        float total = -1.0f, on = -1.0f;
        for (int32_t i = 0; i < count; ++i) {
            const char* v;
            if ((v = ValueOf(args[i], "total_time=")))
                total = v[0] ? Resolve(v, params, names) : 0.0f;
            if ((v = ValueOf(args[i], "on_time=")))
                on = v[0] ? Resolve(v, params, names) : 0.0f;
        }
        // The on time must be shorter than the whole period: 10 and 4 pass, 4 and 4 do not. The
        // negated form refuses NaN too.
        if (!(total > 0.0f && on > 0.0f && total > on)) {
            AIScript_ReportError(context, args, count, "",
                   "TimeEvaluator not created. Invalid or missing \"total_time=\" and \"on_time=\" parameters.");
            return 1;
        }
        evaluator = new TimeEvaluator(nullptr, nullptr, total, on > 0.0f ? on : 0.0f);
    } else if (gAICustomEvaluatorHook) {
        evaluator = gAICustomEvaluatorHook(kind, args, count);
    }
    if (!evaluator)
        return 1;

    EvaluatorPacket* onPacket;
    EvaluatorPacket* offPacket;
    // The packet type has to match the group, because each Apply casts its packets without a
    // check.
    if (edgeTarget) {
        auto* onEdge = new EdgeGroupPacket;
        auto* offEdge = new EdgeGroupPacket;
        for (int32_t i = 0; i < count; ++i) {
            const char* v;
            // Masks add up, so several "on_flag=" arguments combine into one packet.
            if ((v = ValueOf(args[i], "on_flag=")))
                onEdge->mask |= AINavLinkFlags_Find(v);
            else if ((v = ValueOf(args[i], "off_flag=")))
                offEdge->mask |= AINavLinkFlags_Find(v);
        }
        // This is a report and not a stop: the evaluator is still attached with empty masks.
        if (!onEdge->mask && !offEdge->mask)
            AIScript_ReportError(context, args, count, "",
                   "No On or Off flags were set up. This Evaluator will not change anything. Try "
                   "\"off_flag=BLOCK\", or go to the Wiki for a full list.");
        onPacket = onEdge;
        offPacket = offEdge;
    } else {
        // Index 0 is the on packet and index 1 the off packet, filled from the "on_" and "off_"
        // arguments.
        NodeGroupPacket* packets[2] = {new NodeGroupPacket, new NodeGroupPacket};
        for (int32_t i = 0; i < count; ++i) {
            const char* a = args[i];
            if (!a)
                continue;
            for (int p = 0; p < 2; ++p) {
                NodeGroupPacket* k = packets[p];
                const char* pre = p == 0 ? "on_" : "off_";
                // The longest key, "off_deactivate", takes 15 bytes with its terminator.
                char key[16];
                const char* v;
                std::snprintf(key, sizeof key, "%sflag=", pre);
                if ((v = ValueOf(a, key)) && RyStrICmp(v, "jump") == 0) {
                    k->flags |= kNodeJumpCell;
                    k->present |= NodeGroupPacket::kFlags;
                }
                std::snprintf(key, sizeof key, "%szone=", pre);
                if ((v = ValueOf(a, key))) {
                    const int32_t z = ZoneIndex(v, kAIZones);
                    if (z >= 0) {
                        k->zone = uint32_t(z);
                        k->present |= NodeGroupPacket::kZone;
                    }
                }
                std::snprintf(key, sizeof key, "%sactivate", pre);
                if (RyStrICmp(a, key) == 0) {
                    k->activate = 1;
                    k->present |= NodeGroupPacket::kActivate;
                }
                std::snprintf(key, sizeof key, "%sdeactivate", pre);
                if (RyStrICmp(a, key) == 0) {
                    // The present bit tells an explicit "deactivate" from an argument that was not
                    // given, since activate is 0 in the former case.
                    k->activate = 0;
                    k->present |= NodeGroupPacket::kActivate;
                }
            }
        }
        onPacket = packets[0];
        offPacket = packets[1];
    }
    // The packets the evaluator came with are replaced; if one object serves as both, it is
    // deleted once.
    delete evaluator->a;
    if (evaluator->b != evaluator->a)
        delete evaluator->b;
    evaluator->a = onPacket;
    evaluator->b = offPacket;
    evaluator->SetEnabled(true);
    // The group is first changed here, so each early return above leaves it as it was.
    target->SetEvaluator(evaluator);
    return 1;
}

int32_t AIScript_Evaluator(AIManager* manager, void* context, char** args, int32_t count)
{
    if (!args || count < 1)
        return 1;
    Evaluatorable* group = nullptr;
    // Unlike in AIScript_AddEvaluator, the search goes on after an unknown name until some
    // argument finds a group.
    for (int32_t i = 0; i < count && !group; ++i) {
        const char* v;
        if ((v = ValueOf(args[i], "edgegroup="))) {
            if (!(group = AIManager_FindEdgeGroup(manager, v)))
                AIScript_ReportError(context, args, count, v, "Couldn't find EdgeGroup with this name.");
        } else if ((v = ValueOf(args[i], "nodegroup="))) {
            if (!(group = AIManager_FindNodeGroup(manager, v)))
                AIScript_ReportError(context, args, count, v, "Couldn't find NodeGroup with this name.");
        }
    }
    if (!group)
        return 1;
    for (int32_t i = 0; i < count; ++i) {
        // Fetched anew for each argument, because "delete" removes it; any words after that are
        // then ignored.
        Evaluator* e = group->GetEvaluator();
        const char* a = args[i];
        if (!e || !a)
            continue;
        if (RyStrICmp(a, "delete") == 0)
            group->SetEvaluator(nullptr);
        else if (RyStrICmp(a, "disable") == 0 || RyStrICmp(a, "deactivate") == 0)
            e->SetEnabled(false);
        else if (RyStrICmp(a, "enable") == 0 || RyStrICmp(a, "activate") == 0)
            e->SetEnabled(true);
    }
    return 1;
}

float AIScript_NodeIsInNodeGroup(AIManager* manager, const char* name, const ConvexNode* node)
{
    // A null cell, a null name and an unknown group all answer 0, the same as a cell that is not
    // listed.
    const NodeGroup* g = node ? AIManager_FindNodeGroup(manager, name) : nullptr;
    if (!g)
        return 0.0f;
    for (const ConvexNode* n : g->nodes)
        if (n == node)
            return 1.0f;
    return 0.0f;
}

// ---- locator keys ----------------------------------------------------------

uint32_t AILocator_Key(const float* p, float s1, float s2)
{
    // Out-of-range floats are undefined to convert; they count as 0.
    auto t = [](float f) -> uint64_t {
        if (!(std::fabs(f) < 2.0e9f))
            return 0;
        return uint64_t(int64_t(int32_t(f)));
    };
    // Packs 63 bits: the low 8 bits of each whole coordinate, then 5 bits of 1/32 steps, then each
    // size as 10 whole bits and 2 bits of quarters. Places 256 units apart therefore share a key,
    // so equal keys do not prove equal places.
    uint64_t k = 0;
    k |= (t(p[0]) & 255) << 56;
    k |= (t(p[1]) & 255) << 48;
    k |= (t(p[2]) & 255) << 40;
    // For 10.5 the whole part is 10, and 32 times it is 336, whose low five bits are 16. A
    // negative value wraps: -3.75 gives 253 and 8.
    k |= (t(32.0f * p[0]) & 31) << 35;
    k |= (t(32.0f * p[1]) & 31) << 30;
    k |= (t(32.0f * p[2]) & 31) << 25;
    k |= (t(s1) & 1023) << 15;
    k |= (t(4.0f * s1) & 3) << 13;
    k |= (t(s2) & 1023) << 3;
    k |= (t(4.0f * s2) & 3) << 1;
    if (!k)
        return 0;
    // Folds the 64 bits into 32 by XOR with the CRC-32 polynomial, which moves down one bit per
    // step until it lies in the low word. Changing the start, the end or the shift changes the
    // keys.
    uint64_t poly = uint64_t(0x04C11DB7) << 32;
    for (int i = 63; i >= 31; --i) {
        if ((k >> i) & 1) {
            // The mask drops the bits above i. Bit 63 has its own case because a shift by 64 is
            // undefined.
            const uint64_t keep = i == 63 ? ~uint64_t(0) : (uint64_t(1) << (i + 1)) - 1;
            k = (k ^ poly) & keep;
        }
        poly >>= 1;
    }
    return uint32_t(k);
}
