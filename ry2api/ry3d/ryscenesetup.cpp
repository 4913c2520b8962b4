// The scene set-up pass: stored indices and name offsets become pointers and
// the run-time display record is built beside the file data.
#include "ry2api/ry3d/ryscenestream.h"

#include "ry2api/ry3d/ryanimchunks.h"
#include "ry2api/ry3d/ryanimitem.h"
#include "ry2api/ry3d/ryanimlocator.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/ryscene.h"
#include "ry2api/ry3d/rytexanimset.h"
#include "ry2api/rymesh/ryrendermesh.h"

#include <algorithm>
#include <cstring>

namespace {

// Grows an array to at least n elements (new ones constructed, old ones
// carried over), within the grow limit.
template <typename T>
bool EnsureCount(RyArenaArray<T>* array, uint64_t n, RySceneArchive* a)
{
    // Arrays only ever grow here, and a request that already fits leaves the storage and all
    // pointers into it alone.
    if (n <= array->count) return true;
    // n is compared as a 64-bit value before it is narrowed, so an index of 0xFFFFFFFF plus 1 is
    // refused instead of wrapping to 0.
    if (n > RY_SCENE_GROW_LIMIT) {
        RySceneFail(a, "an index past the largest array a scene may have");
        return false;
    }
    if (n > array->capacity || !array->data) {
        // Twice the need leaves room for later growth: with 4 elements in a capacity of 4, asking
        // for 5 gives a capacity of 10 and a count of 5.
        uint64_t capacity = 2 * n;
        T* storage = static_cast<T*>(RySceneAlloc(a, capacity * sizeof(T), 16));
        if (!storage) return false;
        // The elements are carried over as raw bytes, and pointers held elsewhere still refer to
        // the old storage. Callers therefore grow first and take addresses afterwards, or repoint
        // them as RySceneTexAnimsLink does.
        if (array->count) std::memcpy(static_cast<void*>(storage), array->data, array->count * sizeof(T));
        array->data = storage;
        array->capacity = static_cast<uint32_t>(capacity);
        array->arena = a->arena;
    }
    // Elements between the old count and n may be reached through a stored index, so they are
    // constructed before they are counted.
    for (uint32_t i = array->count; i < n; ++i) RySceneConstruct(&array->data[i]);
    array->count = static_cast<uint32_t>(n);
    return true;
}

template <typename T>
T* First(const RyArenaArray<T>& array)
{
    // An empty array gives null even when it has storage, so a run-time pointer is null whenever
    // its count is 0.
    return array.count ? array.data : nullptr;
}

const char* NameAt(const RyGScene* s, uint32_t offset)
{
    // A name must start inside the table and end there.
    if (!s->names.data || offset >= s->names.size) return nullptr;
    // The search stops at the end of the table, so a last name without a terminator yields null
    // instead of a string that runs on past it.
    if (!std::memchr(s->names.data + offset, 0, s->names.size - offset)) return nullptr;
    return reinterpret_cast<const char*>(s->names.data + offset);
}

template <typename T>
T* Alloc(RySceneArchive* a, uint64_t count)
{
    // A count of 0 gives null without an error, which is why callers test the count together with
    // the pointer before they report failure. No constructor runs on the memory.
    return count ? static_cast<T*>(RySceneAlloc(a, count * sizeof(T), 16)) : nullptr;
}

// Command operands are 64-bit values that hold either a stored number or an address, so pointers
// are widened to that size.
uint64_t Ptr(const void* p) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p)); }

// The "TANB" blocks become the animated-texture set: one entry per block,
// its channels in run-time form.
bool SetUpTexAnimSet(RyGScene* s, RySceneArchive* a)
{
    // Cleared first and set again only at the very end, so a scene without blocks, or one that
    // fails half-way, shows no set.
    s->animTexSet = nullptr;
    if (!s->texAnimBlocks || !s->texAnimBlockCount) return true;
    // The set keeps its count in 16 bits; a larger number would be cut short.
    if (s->texAnimBlockCount > 0xFFFF) {
        RySceneFail(a, "more texture-animation blocks than a set holds");
        return false;
    }
    auto* set = Alloc<RyTexAnimSet>(a, 1);
    auto* entries = Alloc<RyTexAnimEntry>(a, s->texAnimBlockCount);
    if (!set || !entries) return false;
    set->version = RY_TEX_ANIM_SET_VERSION;
    set->count = static_cast<uint16_t>(s->texAnimBlockCount);
    set->entries = entries;
    for (uint32_t i = 0; i < s->texAnimBlockCount; ++i) {
        const RyTanbBlock& b = s->texAnimBlocks[i];
        RyTexAnimEntry& e = entries[i];
        e.id = b.id;
        for (int k = 0; k < 4; ++k) {
            // The eight stored slots are split in two: 0 to 3 are the materials and 4 to 7 their
            // parameters.
            e.materials[k] = b.slots[k];
            e.params[k] = b.slots[4 + k];
        }
        e.tag = b.kind;
        // The channel count is a signed 16-bit field, so 0x7FFF is the largest that stays
        // positive; textures are held to the same bound.
        if (b.textures.count > 0x7FFF || b.channels.count > 0x7FFF) {
            RySceneFail(a, "a texture-animation block with more entries than it can count");
            return false;
        }
        e.textureCount = static_cast<uint16_t>(b.textures.count);
        // Textures and frames are not copied: the entry points at the block's own arrays, which
        // must stay in place as long as the set is used. Only the channels get new storage,
        // because their layout changes.
        e.textures = First(b.textures);
        e.frames = First(b.frames);
        e.channelCount = static_cast<int16_t>(b.channels.count);
        e.channels = Alloc<RyTexAnimChannel>(a, b.channels.count);
        if (b.channels.count && !e.channels) return false;
        for (uint32_t k = 0; k < b.channels.count; ++k) {
            const RyTexAnimChannelRecord& from = b.channels.data[k];
            RyTexAnimChannel& c = e.channels[k];
            c.value.i = static_cast<int32_t>(from.value);
            c.start = from.start;
            c.length = from.length;
            c.active = from.active;
            // Two stored values are packed into one byte: bit 0 for loop and bit 1 for wrapBefore,
            // so a channel with both has flags 3.
            c.flags = static_cast<uint8_t>((from.loop ? 1 : 0) | (from.wrapBefore ? 2 : 0));
            c.changed = from.changed;
            c.type = from.type;
        }
        // A curve set whose first word is 0 is sampled as none.
        e.curveSet = b.curveSet && b.curveSet->tag ? b.curveSet : nullptr;
        std::memcpy(e.bytesA, b.bytesA, sizeof e.bytesA);
        std::memcpy(e.bytesB, b.bytesB, sizeof e.bytesB);
    }
    // The scene gets the set only after every entry has been filled in.
    s->animTexSet = set;
    return true;
}

// One view per curve set of the locator set that asks for one.
bool SetUpCurveSetViews(RyGScene* s, RySceneArchive* a)
{
    RyLocatorAnimSet* set = s->locatorAnims;
    // A scene without a locator set counts as one with no curve sets and ends with a null view
    // table.
    const uint32_t count = set ? set->curveSets.count : 0;
    if (count > 0xFFFF) {
        RySceneFail(a, "more curve sets than a scene counts");
        return false;
    }
    s->curveSetCount = static_cast<uint16_t>(count);
    s->curveSetViews = nullptr;
    if (!count) return true;
    // One slot for each curve set, including those that want no view, so a curve set's index also
    // finds its view.
    s->curveSetViews = Alloc<RySceneAnimView*>(a, count);
    if (!s->curveSetViews) return false;
    for (uint32_t i = 0; i < count; ++i) {
        const RyAnimCurveSet& c = set->curveSets.data[i];
        if (!c.viewFlag) continue;
        auto* view = Alloc<RySceneAnimView>(a, 1);
        if (!view) return false;
        // Alloc hands out bare memory, so the view is constructed in place before it is
        // initialised from its curve set.
        new (view) RySceneAnimView();
        RySceneAnimViewInit(view, &c);
        s->curveSetViews[i] = view;
    }
    return true;
}

// The last item index of "BSCB" set `set` of group `group`, growing both
// arrays as an index asks.
bool BscbLastItem(RyGScene* s, uint32_t group, uint32_t set, int64_t* out, RySceneArchive* a)
{
    RyArenaArray<RyBscbGroup>& groups = s->bscb.groups;
    // The index is widened before 1 is added, so the largest 32-bit index reaches the limit check
    // instead of wrapping. The groups must grow before a reference into one of them is taken.
    if (!EnsureCount(&groups, uint64_t(group) + 1, a)) return false;
    RyArenaArray<RyBscbSet>& sets = groups.data[group].sets;
    // A set made by this growth should have no items, so the caller gets -1 for it, which never
    // lengthens a locator.
    if (!EnsureCount(&sets, uint64_t(set) + 1, a)) return false;
    *out = int64_t(sets.data[set].items.count) - 1;
    return true;
}

// Each locator's length: the longest of its curve set, its visibility track
// and its "BSCB" group's item list.
bool SetUpLocatorLengths(RyGScene* s, RySceneArchive* a)
{
    RyLocatorAnimSet* set = s->locatorAnims;
    // Having no locators is not an error.
    if (!set) return true;
    for (uint32_t i = 0; i < set->locators.count; ++i) {
        RyAnimLocator& l = set->locators.data[i];
        int64_t length = 0;
        // playerIndex counts from 0, with 0xFFFF for none; an index past the curve sets is treated
        // like none.
        if (l.playerIndex != 0xFFFF && l.playerIndex < set->curveSets.count) {
            const RyAnimCurveSet& c = set->curveSets.data[l.playerIndex];
            // A stored length wins. Without one it is worked out from the frames: a frameCount of
            // 12 and a startFrame of 3 give 12 - 2 + 3 = 13. The 64-bit sum may go negative here
            // and is brought back to 0 at the end.
            length = c.length ? int64_t(c.length) : int64_t(c.frameCount) - 2 + int64_t(c.startFrame);
        }
        // Unlike playerIndex, this number counts from 1, with 0 for no track: track 1 is element
        // 0, and a number equal to the count is still valid.
        if (l.visibilityTrack && l.visibilityTrack <= set->tracks.count)
            length = std::max<int64_t>(length, set->tracks.data[l.visibilityTrack - 1].word);
        // The low 16 bits hold a group number that also counts from 1, so 5 stands for group 4,
        // and 0 for none. Set 0 of that group is the one measured.
        if (const uint32_t group = l.flags & 0xFFFFu) {
            int64_t last = 0;
            if (!BscbLastItem(s, group - 1, 0, &last, a)) return false;
            length = std::max(length, last);
        }
        // A curve set with one frame and a start of 0 works out as -1; such a locator gets length
        // 0.
        l.frameCount = static_cast<int32_t>(std::max<int64_t>(length, 0));
    }
    return true;
}

// For names that may be absent. Offset 0 means no name here, while NameAt takes it as the first
// name in the table.
const char* NameOrNull(const RyGScene* s, uint32_t offset) { return offset ? NameAt(s, offset) : nullptr; }

// The handle {scene, special i}, or null for a negative index or one past the specials.
RyHSpecial* SpecialHandle(RyGScene* s, uint32_t stored, RySceneArchive* a, bool* ok)
{
    // Read as signed, so a stored 0xFFFFFFFF becomes -1 and gives no handle.
    const int32_t index = static_cast<int32_t>(stored);
    RySceneDisplay* r = s->displayRecord;
    // A null result here is an ordinary answer and leaves ok alone; only a failed allocation
    // clears it. The specials come from the display record, so SetUpDisplay must have run before.
    if (index < 0 || !r || uint32_t(index) >= r->specialCount) return nullptr;
    auto* h = Alloc<RyHSpecial>(a, 1);
    if (!h) {
        *ok = false;
        return nullptr;
    }
    *h = {s, &r->specials[index]};
    return h;
}

RyHSpecial** SpecialHandles(RyGScene* s, const RyArenaArray<uint32_t>& indices, RySceneArchive* a, bool* ok)
{
    if (!indices.count) return nullptr;
    auto** list = Alloc<RyHSpecial*>(a, indices.count);
    if (!list) {
        *ok = false;
        return nullptr;
    }
    // The list keeps one slot for each stored index, so an index that names no special leaves a
    // null in its place and the list's count still holds. The loop stops at the first failed
    // allocation.
    for (uint32_t i = 0; i < indices.count && *ok; ++i) list[i] = SpecialHandle(s, indices.data[i], a, ok);
    return list;
}

// One scene record per skeleton: the scene itself for the first, a chained
// record sharing the scene's fields for each further one.
bool SetUpSkeletons(RyGScene* s, RySceneArchive* a)
{
    // The record being filled: the scene itself in the first round, then each newly chained record
    // in turn.
    RyGScene* record = s;
    for (uint32_t k = 0; k < s->skeletonCount; ++k) {
        RySkeletonRecord& from = s->skeletons[k];
        record->skeletonEntry = &from;
        if (k > 0) {
            // The fields are copied as they stand now, so whatever a further record shares must
            // already be set on the scene; the display record is one such field.
            record->names = s->names;
            record->splines = s->splines;
            record->shortList = s->shortList;
            record->boundsA = s->boundsA;
            record->boundsB = s->boundsB;
            record->boundsListA = s->boundsListA;
            record->boundsListB = s->boundsListB;
            record->locatorAnims = s->locatorAnims;
            record->texHandles = s->texHandles;
            record->texCount = s->texCount;
            record->displayRecord = s->displayRecord;
            // Leads from a chained record back to the scene that was loaded; the first record is
            // that scene and is not given one here.
            record->ownerScene = s;
        }
        RySceneSkeletonRecords& to = record->skeleton;
        to.jointCount = from.joints.count;
        // Joints are rebuilt because their name offsets become pointers; the joint map holds
        // nothing to convert and is used where it lies.
        to.joints = Alloc<RySkeletonJoint>(a, from.joints.count);
        if (from.joints.count && !to.joints) return false;
        for (uint32_t i = 0; i < from.joints.count; ++i) {
            const RySkeletonJointRecord& j = from.joints.data[i];
            RySkeletonJoint& out = to.joints[i];
            out.matrix = j.matrix;
            // The size is that of the destination, so the copy fills the words and no more.
            std::memcpy(out.words, j.pivot, sizeof out.words);
            out.name = NameOrNull(s, j.name);
            out.parent = j.parent;
            out.flags = j.flags;
        }
        to.jointMapCount = from.jointMap.count;
        to.jointMap = First(from.jointMap);
        to.markerCount = from.markers.count;
        to.markers = Alloc<RySkeletonMarker>(a, from.markers.count);
        if (from.markers.count && !to.markers) return false;
        for (uint32_t i = 0; i < from.markers.count; ++i) {
            const RySkeletonMarkerRecord& m = from.markers.data[i];
            to.markers[i] = {m.matrix, NameOrNull(s, m.name), m.byte};
        }
        to.markerByteCount = from.markerBytes.count;
        to.markerBytes = First(from.markerBytes);
        to.blendCount = from.blends.count;
        to.blends = Alloc<RySkeletonBlendRef>(a, from.blends.count);
        if (from.blends.count && !to.blends) return false;
        bool ok = true;
        for (uint32_t i = 0; i < from.blends.count && ok; ++i) {
            const RySkeletonBlendRecord& b = from.blends.data[i];
            RySkeletonBlendRef& out = to.blends[i];
            // A blend with no lists and no single special on either side has nothing to act on,
            // and its name is dropped as well. A single index of 0 or more is enough to keep the
            // name, even if it yields no handle.
            const bool empty = !b.specialsA.count && !b.specialsB.count && int32_t(b.specialA) < 0 && int32_t(b.specialB) < 0;
            out.name = empty ? nullptr : NameOrNull(s, b.name);
            out.listACount = b.specialsA.count;
            out.listA = SpecialHandles(s, b.specialsA, a, &ok);
            out.specialA = SpecialHandle(s, b.specialA, a, &ok);
            out.listBCount = b.specialsB.count;
            out.listB = SpecialHandles(s, b.specialsB, a, &ok);
            out.specialB = SpecialHandle(s, b.specialB, a, &ok);
        }
        // The handle helpers return null both for no special and for no memory, so the flag is
        // what tells the two apart.
        if (!ok) return false;
        to.bytesBCount = from.bytesB.count;
        to.bytesB = First(from.bytesB);
        to.bytesCCount = from.bytesC.count;
        to.bytesC = First(from.bytesC);
        // A further record is made only when another skeleton follows, so three skeletons give the
        // scene and two chained records.
        if (k + 1 < s->skeletonCount) {
            auto* next = Alloc<RyGScene>(a, 1);
            if (!next) return false;
            RySceneInit(next);
            record->nextSkeleton = next;
            record = next;
        }
    }
    return true;
}

bool SetUpPortals(RyGScene* s, RySceneArchive* a)
{
    RyPortalSet& p = s->portals;
    // Without portals the zones are not set up either, and their pointers are left as they were.
    if (p.portals.count == 0) {
        s->portalSet = nullptr;
        return true;
    }
    // These become the smallest array sizes at which every stored start index can be addressed: a
    // portal starting at vertex 7 asks for at least 8 vertices. Only the first element of a run is
    // provided for in this way.
    uint64_t vertices = 0, listA = 0, planes = 0, listB = 0;
    for (uint32_t i = 0; i < p.portals.count; ++i)
        vertices = std::max<uint64_t>(vertices, uint64_t(p.portals.data[i].firstVertex) + 1);
    for (uint32_t i = 0; i < p.zones.count; ++i) {
        const RyZone& z = p.zones.data[i];
        listA = std::max<uint64_t>(listA, uint64_t(z.listA) + 1);
        planes = std::max<uint64_t>(planes, uint64_t(z.firstPlane) + 1);
        listB = std::max<uint64_t>(listB, uint64_t(z.listB) + 1);
    }
    // All four arrays grow before any address is taken, since growing may move them.
    if (!EnsureCount(&p.vertices, vertices, a) || !EnsureCount(&p.indexListA, listA, a) ||
        !EnsureCount(&p.planes, planes, a) || !EnsureCount(&p.indexListB, listB, a))
        return false;
    for (uint32_t i = 0; i < p.portals.count; ++i) p.portals.data[i].firstVertexPtr = &p.vertices.data[p.portals.data[i].firstVertex];
    for (uint32_t i = 0; i < p.zones.count; ++i) {
        RyZone& z = p.zones.data[i];
        // No range check is needed here, because the growth above made each of these indices
        // valid.
        z.listAPtr = &p.indexListA.data[z.listA];
        z.firstPlanePtr = &p.planes.data[z.firstPlane];
        z.listBPtr = &p.indexListB.data[z.listB];
    }
    // The set is not copied: the pointer refers to the scene's own portals member, and being
    // non-null marks that there are portals.
    s->portalSet = &s->portals;
    return true;
}

// Grows the scene's mesh set to n meshes, new ones empty.
bool GrowMeshes(RySceneMeshSet* set, uint64_t n, RySceneArchive* a)
{
    // Works like EnsureCount for the mesh set, which has its own type and whose new meshes are
    // prepared by RyRenderMeshInit.
    if (n <= set->count) return true;
    if (n > RY_SCENE_GROW_LIMIT) {
        RySceneFail(a, "a mesh index past the largest array a scene may have");
        return false;
    }
    if (n > set->capacity || !set->data) {
        const uint64_t capacity = 2 * n;
        auto* storage = static_cast<RyRenderMesh*>(RySceneAlloc(a, capacity * sizeof(RyRenderMesh), 16));
        if (!storage) return false;
        // The meshes are moved as raw bytes, so any address of a mesh taken before this call
        // refers to the old storage.
        if (set->count) std::memcpy(static_cast<void*>(storage), set->data, set->count * sizeof(RyRenderMesh));
        set->data = storage;
        set->capacity = static_cast<uint32_t>(capacity);
        set->arena = a->arena;
    }
    for (uint32_t i = set->count; i < n; ++i) RyRenderMeshInit(&set->data[i]);
    set->count = static_cast<uint32_t>(n);
    return true;
}

bool SetUpDisplay(RyGScene* s, RySceneArchive* a)
{
    RyDisplayData& d = s->display;
    // Every array an index names grows first, so no pointer taken below
    // outlives a move of its storage.
    uint64_t commands = d.commands.count, matrices = 0, points = 0, lightmaps = 0, levels = d.levels.count, meshes = 0;
    // The first pass over the commands only measures: it finds the largest index for each kind of
    // target, and the second pass turns the values into addresses.
    for (uint32_t i = 0; i < d.commands.count; ++i) {
        const RyDisplayCommand& c = d.commands.data[i];
        if (c.opcode == 0x85) {
            // A 0x85 value is a signed distance from the command itself: at command 10 a stored -4
            // leads to command 6. A target before the first command asks for no growth and later
            // gets operand 0.
            int64_t target = int64_t(i) + int32_t(c.value);
            if (target >= 0) commands = std::max<uint64_t>(commands, uint64_t(target) + 1);
        } else if (c.opcode == 0x83 && d.matrices.count) {
            matrices = std::max<uint64_t>(matrices, uint64_t(c.value) + 1);
        } else if (c.opcode == 0xB0 && s->lightmaps) {
            lightmaps = std::max<uint64_t>(lightmaps, uint64_t(c.value) + 1);
        } else if (c.opcode == 0xB5) {
            points = std::max<uint64_t>(points, uint64_t(c.value) + 1);
        } else if (c.opcode == 0xB3 && s->meshes) {
            meshes = std::max<uint64_t>(meshes, uint64_t(c.value) + 1);
        }
    }
    // Pairs and references name commands by index as well, so they can make the command array grow
    // just as jumps do.
    for (uint32_t i = 0; i < d.commandPairs.count; ++i)
        commands = std::max<uint64_t>(commands, uint64_t(std::max(d.commandPairs.data[i].a, d.commandPairs.data[i].b)) + 1);
    for (uint32_t i = 0; i < d.commandRefs.count; ++i)
        commands = std::max<uint64_t>(commands, uint64_t(d.commandRefs.data[i].command) + 1);
    for (uint32_t i = 0; i < d.specials.count; ++i)
        levels = std::max<uint64_t>(levels, uint64_t(d.specials.data[i].firstLevel) + 1);
    if (d.specials.count == 0) levels = d.levels.count;
    // The && and || stop at the first failure. Lightmaps and meshes are optional, and their growth
    // is skipped when the scene has none.
    if (!EnsureCount(&d.commands, commands, a) || !EnsureCount(&d.matrices, matrices, a) ||
        !EnsureCount(&d.pointGroups, points, a) || (s->lightmaps && !EnsureCount(s->lightmaps, lightmaps, a)) ||
        !EnsureCount(&d.levels, levels, a) || (s->meshes && !GrowMeshes(s->meshes, meshes, a)))
        return false;

    auto* r = Alloc<RySceneDisplay>(a, 1);
    if (!r) return false;
    r->sourcePath = d.sourcePath.data;
    // Read after the growth, so the count includes commands that were added only because an index
    // named them.
    r->commandCount = d.commands.count;
    r->commands = First(d.commands);
    for (uint32_t i = 0; i < d.commands.count; ++i) {
        RyDisplayCommand& c = d.commands.data[i];
        // The operand is replaced by an address or by 0 for the opcodes listed; the stored value
        // stays in c.value, which later steps still use as an index.
        switch (c.opcode) {
        case 0x81: case 0x84: case 0x86: case 0x87: case 0x89: case 0x8B: case 0x8E:
            c.operand = 0;
            break;
        case 0x83:
            // Matrices are only grown when the file has some, so without them the command gets 0
            // instead of an address into nothing.
            c.operand = d.matrices.count ? Ptr(&d.matrices.data[c.value]) : 0;
            break;
        case 0x85: {
            int64_t target = int64_t(i) + int32_t(c.value);
            c.operand = target >= 0 ? Ptr(&d.commands.data[target]) : 0;
            break;
        }
        case 0xB0:
            c.operand = s->lightmaps ? Ptr(&s->lightmaps->data[c.value]) : 0;
            break;
        case 0xB5:
            // No test is needed: the measuring pass made room for every group that a 0xB5 command
            // names.
            c.operand = Ptr(&d.pointGroups.data[c.value]);
            break;
        default:
            break; // 0x80 gets its material below; the rest keep the stored value
        }
    }
    r->pairs = First(d.pairTable);
    r->levelCount = d.levels.count;
    r->levels = Alloc<RySceneLevel>(a, d.levels.count);
    if (d.levels.count && !r->levels) return false;
    for (uint32_t i = 0; i < d.levels.count; ++i) {
        const RyDisplayLevel& l = d.levels.data[i];
        // Each run-time level points at the file level's own lists, so those arrays must not move
        // from here on.
        r->levels[i] = {static_cast<int16_t>(l.second.count), l.id, First(l.partIndices), First(l.second)};
    }
    r->halves = First(d.halfTable);
    r->wordsA = First(d.wordTableA);
    r->wordsB = First(d.wordTableB);
    r->wordsC = First(d.wordTableC);
    r->pairCount = d.commandPairs.count;
    if (r->pairCount) {
        r->pairRecords = Alloc<RySceneCommandPair*>(a, r->pairCount);
        auto* pairs = Alloc<RySceneCommandPair>(a, r->pairCount);
        // All pairs share one block of state words, six to a pair: pair 2 has words 12 to 17.
        auto* states = Alloc<uint32_t>(a, uint64_t(r->pairCount) * 6);
        if (!r->pairRecords || !pairs || !states) return false;
        for (uint32_t i = 0; i < r->pairCount; ++i) {
            const RyWords2& e = d.commandPairs.data[i];
            pairs[i].owner = r;
            pairs[i].index = i;
            pairs[i].state = states + 6 * i;
            // The stored order is the reverse of the run-time one: b is where the pair starts and
            // a is where it ends.
            pairs[i].start = &d.commands.data[e.b];
            pairs[i].end = &d.commands.data[e.a];
            r->pairRecords[i] = &pairs[i];
        }
    }
    r->refCount = d.commandRefs.count;
    r->refs = Alloc<RySceneCommandRef>(a, r->refCount);
    if (r->refCount && !r->refs) return false;
    for (uint32_t i = 0; i < r->refCount; ++i) {
        const RyDisplayCommandRef& e = d.commandRefs.data[i];
        r->refs[i].value = e.value;
        // The commands have reached their final place by now, so this address stays good.
        r->refs[i].command = &d.commands.data[e.command];
        r->refs[i].owner = r;
        r->refs[i].a = e.a;
        r->refs[i].b = e.b;
    }
    r->specialCount = d.specials.count;
    r->specials = First(d.specials);
    for (uint32_t i = 0; i < d.specials.count; ++i) {
        RySpecial& sp = d.specials.data[i];
        // NameAt is used directly, so offset 0 counts as a name for a special.
        sp.namePtr = NameAt(s, sp.name);
        sp.levelPtr = r->levels ? &r->levels[sp.firstLevel] : nullptr;
        // A registered reader takes precedence, with RySceneLocatorAt as the fallback; neither is
        // called for a scene without locators.
        void* (*locatorAt)(RyGScene*, uint32_t) = rySceneChunkReaders.locatorAt ? rySceneChunkReaders.locatorAt : RySceneLocatorAt;
        sp.linkPtr = s->locatorAnims ? locatorAt(s, sp.link) : nullptr;
        sp.attrib = 0;
    }
    r->word = d.word;
    r->bytesA = First(d.byteTableA);
    r->specialFlags = First(d.byteTableB);
    // Made even when the word table is empty, so the record always has a secondary; its count of 0
    // then keeps it out of the chain at registration.
    r->secondary = Alloc<RySceneDisplaySecondary>(a, 1);
    if (!r->secondary) return false;
    *r->secondary = {r, d.wordTableD.count, First(d.wordTableD), nullptr};
    r->scene = s;
    r->workBlock = static_cast<uint32_t*>(RySceneAlloc(a, RY_SCENE_DISPLAY_WORK_BYTES, 16));
    // The size is in whole blocks of 16 bytes, or 128 bits, with at least one block: up to 120
    // pairs take 16 bytes, and 121 pairs give 128 / 128 + 1 = 2 blocks, so 32 bytes.
    r->pairBits = Alloc<uint8_t>(a, (uint64_t((r->pairCount + 7) / 128) + 1) * 16);
    if (!r->workBlock || !r->pairBits) return false;
    r->boundsA = s->boundsA;
    r->boundsB = s->boundsB;
    r->boundsListA = First(s->boundsListA);
    r->boundsListB = First(s->boundsListB);
    // Set last, once the record is filled in. SetUpSkeletons and SetUpMaterials read it and so
    // have to come later.
    s->displayRecord = r;
    return true;
}

bool SetUpMaterials(RyGScene* s, RySceneArchive* a)
{
    // Written to below without a null test, so SetUpDisplay must have succeeded first.
    RySceneDisplay* r = s->displayRecord;
    RyMaterialSet* set = s->materials;
    if (set) {
        uint64_t count = set->materials.count;
        // The declared count can be smaller than the array, because links may add materials behind
        // the declared ones. Only declared materials get an entry in the display record.
        const uint32_t declared = set->declaredCount;
        for (uint32_t i = 0; i < declared && i < set->materials.count; ++i) {
            if (set->materials.data[i].valueA >= 0)
                count = std::max<uint64_t>(count, uint64_t(set->materials.data[i].valueA) + 1);
            // The second link grows the set as well (bound after the texture section).
            if (uint32_t(set->materials.data[i].valueB) != 0xFFFFFFFFu)
                count = std::max<uint64_t>(count, uint64_t(uint32_t(set->materials.data[i].valueB)) + 1);
        }
        // Grown before any material address is taken, so the links and the pointer table below
        // refer to the final storage of this pass.
        if (!EnsureCount(&set->materials, count, a)) return false;
        // Covers materials added by the growth too, since a link may lead to one of them.
        for (uint32_t i = 0; i < set->materials.count; ++i) set->materials.data[i].owner = set;
        r->materials = Alloc<RYMTL*>(a, declared);
        if (declared && !r->materials) return false;
        for (uint32_t i = 0; i < declared; ++i) {
            RYMTL& m = set->materials.data[i];
            // A negative valueA means no link; any other value was made valid by the growth above.
            m.linkA = m.valueA >= 0 ? &set->materials.data[m.valueA] : nullptr;
            r->materials[i] = &m;
        }
    }
    // Without a set this is 0, so every 0x80 command gets operand 0 and the material table is
    // never read.
    const uint32_t declared = set ? set->declaredCount : 0;
    RyDisplayData& d = s->display;
    for (uint32_t i = 0; i < d.commands.count; ++i) {
        RyDisplayCommand& c = d.commands.data[i];
        // A material index past the set names no material.
        if (c.opcode == 0x80) c.operand = c.value < declared ? Ptr(r->materials[c.value]) : 0;
    }
    return true;
}

} // namespace

// Runs the steps in a fixed order, since later ones use what earlier ones built: skeletons need
// the display record's specials, and materials are written into that record. The first step that
// fails ends the pass, and what was set up until then stays on the scene.
bool RySceneSetUp(RyGScene* s, RySceneArchive* a)
{
    if (s->texHeaders) {
        s->texCount = s->texHeaders->textureTable.count;
        s->texHandles = First(s->texHeaders->textureTable);
    }
    for (uint32_t i = 0; i < s->splines.count; ++i) {
        RySceneSpline& spline = s->splines.data[i];
        spline.name = NameAt(s, spline.nameOffset);
        spline.pointCount = static_cast<int16_t>(spline.points.count);
    }
    // Only the plain values are taken over here. Frames, material, list links and instance are
    // filled in by RySceneTexAnimsLink, which needs the material set.
    s->texAnimCount = s->texAnimDescs.count;
    if (s->texAnimCount) {
        s->texAnims = Alloc<RySceneTexAnim>(a, s->texAnimCount);
        if (!s->texAnims) return false;
        for (uint32_t i = 0; i < s->texAnimCount; ++i) {
            const RyTexAnimDesc& desc = s->texAnimDescs.data[i];
            RySceneTexAnim& e = s->texAnims[i];
            e.flags = desc.flags;
            e.materialIndex = desc.material;
            e.scriptName = NameAt(s, desc.scriptName);
            e.frameIndex = desc.firstFrame;
            e.frameCount = static_cast<int16_t>(desc.frameCount);
        }
    }
    s->texAnimFrameList = First(s->texAnimFrames);
    if (!SetUpTexAnimSet(s, a)) return false;
    if (!SetUpPortals(s, a)) return false;
    if (!SetUpCurveSetViews(s, a)) return false;
    if (!SetUpDisplay(s, a)) return false;
    if (!SetUpSkeletons(s, a)) return false;
    if (!SetUpMaterials(s, a)) return false;
    if (!SetUpLocatorLengths(s, a)) return false;
    // An error may have been recorded on the archive without a step returning false, so its state
    // has the last word.
    return !RySceneFailed(a);
}

// The read-only counterpart of BscbLastItem: it never grows anything. The result is -1 for a null
// scene, a missing group or set, and an empty set alike; five items give 4.
int32_t RySceneBscbLastItem(const RyGScene* s, uint32_t group, uint32_t set)
{
    if (!s || group >= s->bscb.groups.count) return -1;
    const RyArenaArray<RyBscbSet>& sets = s->bscb.groups.data[group].sets;
    if (set >= sets.count) return -1;
    return static_cast<int32_t>(sets.data[set].items.count) - 1;
}

bool RySceneTexAnimsLink(RyGScene* s, RySceneArchive* a)
{
    // Checked before the material set, so a scene without texture animations may lack materials.
    if (!s->texAnimCount) return true;
    if (!s->materials) {
        RySceneFail(a, "texture animations without a material set");
        return false;
    }
    RyArenaArray<RYMTL>& materials = s->materials->materials;
    uint64_t needed = materials.count;
    for (uint32_t i = 0; i < s->texAnimCount; ++i)
        needed = std::max<uint64_t>(needed, uint64_t(s->texAnims[i].materialIndex) + 1);
    // Kept to tell whether the growth moved the array, and to turn old addresses back into
    // indices.
    RYMTL* before = materials.data;
    if (!EnsureCount(&materials, needed, a)) return false;
    if (materials.data != before) {
        // The material pointers taken by set-up follow the moved storage.
        for (uint32_t i = 0; i < materials.count; ++i) {
            RYMTL& m = materials.data[i];
            m.owner = s->materials;
            // The copied link still holds an address in the old storage. Subtracting the old start
            // gives the index, so a link to the fourth material becomes 3 and is applied to the
            // new start.
            if (m.linkA) m.linkA = &materials.data[m.linkA - before];
        }
        if (s->displayRecord && s->displayRecord->materials)
            for (uint32_t i = 0; i < s->materials->declaredCount; ++i)
                s->displayRecord->materials[i] = &materials.data[i];
        for (uint32_t i = 0; i < s->display.commands.count; ++i) {
            RyDisplayCommand& c = s->display.commands.data[i];
            // A non-zero operand means that set-up found c.value below the declared count, so the
            // index can be used again without a check.
            if (c.opcode == 0x80 && c.operand) c.operand = Ptr(&materials.data[c.value]);
        }
    }
    const uint32_t frameCount = s->texAnimFrames.count;
    for (uint32_t i = 0; i < s->texAnimCount; ++i) {
        RySceneTexAnim& e = s->texAnims[i];
        // The entries form a doubly linked list in array order, with null at both ends.
        e.next = i + 1 < s->texAnimCount ? &s->texAnims[i + 1] : nullptr;
        e.prev = i ? &s->texAnims[i - 1] : nullptr;
        // Frames outside the stored list are none.
        const uint64_t end = uint64_t(e.frameIndex) + uint16_t(e.frameCount);
        // With 10 stored frames, a start of 6 and a count of 4 end at 10 and fit; a count of 5
        // ends at 11 and gives null. The count is read as unsigned, so a negative one becomes
        // large and cannot pull the end backwards.
        e.frames = s->texAnimFrameList && end <= frameCount ? s->texAnimFrameList + e.frameIndex : nullptr;
        e.state = 0;
        // Taken after the growth above, which also made sure that this index exists.
        e.material = &materials.data[e.materialIndex];
        auto* instance = static_cast<RyTexAnimInstance*>(RySceneAlloc(a, sizeof(RyTexAnimInstance), 16));
        if (!instance) return false;
        // The script is looked up only if a finder is registered and the name was valid; otherwise
        // the instance has no program, which is not an error.
        instance->program = rySceneChunkReaders.findTexAnimScript && e.scriptName
                                ? rySceneChunkReaders.findTexAnimScript(e.scriptName)
                                : nullptr;
        instance->material = e.material;
        instance->frames = reinterpret_cast<const int16_t*>(e.frames);
        // Without frames the instance counts 0, although the entry itself keeps its stored count.
        instance->frameCount = e.frames ? uint16_t(e.frameCount) : 0;
        e.instance = instance;
        e.zero = 0;
    }
    return true;
}
