/*
 * Records draws as commands in per-material lists and joins those lists into one scene record when
 * a scene ends. Draw calls append to a material's dynamic list and set its drawn bit;
 * RyRndrEndScene then builds the scene, which settles the queues of new and released materials,
 * walks a chain of sort entries in key order, emits a group of list calls for each, and empties
 * the lists. Commands, groups and scene records live in frame memory, so RyFrameMemorySet has to
 * supply it before anything is recorded. The shared tables in ryDListGlobal are guarded by one
 * lock.
 */
#include "ry2api/ry3d/rydlist_gen.h"
#include "ry2api/ry3d/rydyntarget.h"

#include "platform/foundation/system/CDebugLog.h"
#include "ry2api/ry3d/ryframememory.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/ryshadowsets.h"
#include "ry2api/ry3d/ryrenderstate.h"
#include "ry2api/ry3d/ryrenderstateemit.h"
#include "ry2api/rycore/ryassert.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/rymemorymanager.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

RyDListGlobal ryDListGlobal;
RyDListSceneRecord* ryDListScenes[RY_DLIST_MAX_SCENES];
int32_t ryDListSceneCount = 0;
RYDLIST ryDListImmediate;
RyDListSnapshot ryDListImmediateSnapshot = {0, 0xFFFFFFFFu, {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}};
RyDListPrivateNode* ryDListPrivateChain = nullptr;
RyDListPrivateNode* ryDListPrivateCurrent = nullptr;
RyFrameSceneList ryFrameScenes;
RyDListDefaultMaterial ryDListDefaultMaterial;
uint32_t ryDListFrameNumber = 0;

namespace {

// Recursive because the holders nest: the scene build holds it while RyDListProcessQueues takes it
// again, and that calls RyDListReleaseMaterial, which takes it a third time.
std::recursive_mutex g_dlistLock;

void LogError(const char* text)
{
    CDebugLog::GetInstance()->Log("ry3d", kLogError, "%s", text);
}

} // namespace

// ---------------------------------------------------------------------------
// Frame command memory

void RyFrameMemorySet(uint8_t** cursor, uint8_t* end)
{
    // The caller's own cursor variable is advanced through this pointer, so it has to outlive the
    // frame. A null cursor turns recording off: every later allocation fails until memory is set
    // again.
    ryFrameMemory.cursor = cursor;
    ryFrameMemory.end = cursor ? end : nullptr;
    ryFrameMemory.exhausted = 0;
    // The lights' shadow passes are frame records too: they live as long as
    // the display lists that their casters are recorded into.
    static RyMemArena frameArena{};
    frameArena = {cursor, ryFrameMemory.end};
    ryRenderFrameArena = cursor ? &frameArena : nullptr;
}

bool RyFrameMemAlign(size_t align)
{
    RyFrameMemory& m = ryFrameMemory;
    if (!m.cursor || !*m.cursor) return false;
    // Rounds up to the next multiple, which works for powers of two only: with align 16, 0x1004
    // becomes 0x1010.
    const uintptr_t p = (reinterpret_cast<uintptr_t>(*m.cursor) + (align - 1)) & ~(uintptr_t(align) - 1);
    if (p > reinterpret_cast<uintptr_t>(m.end)) return false;
    *m.cursor = reinterpret_cast<uint8_t*>(p);
    return true;
}

void* RyFrameMemAlloc(size_t bytes, size_t align)
{
    RyFrameMemory& m = ryFrameMemory;
    if (m.cursor && *m.cursor) {
        const uintptr_t p = (reinterpret_cast<uintptr_t>(*m.cursor) + (align - 1)) & ~(uintptr_t(align) - 1);
        const uintptr_t end = reinterpret_cast<uintptr_t>(m.end);
        // Compares against the space left instead of adding bytes to p, so a huge size cannot wrap
        // around and appear to fit.
        if (p <= end && bytes <= end - p) {
            *m.cursor = reinterpret_cast<uint8_t*>(p + bytes);
            return reinterpret_cast<void*>(p);
        }
    }
    // Logs once, then stays quiet until RyFrameMemorySet clears the flag. While it is set,
    // RyDListBuildScene drops what it builds, because some commands may be absent from the lists.
    if (!m.exhausted) LogError("frame command memory exhausted: the frame's recording is dropped");
    m.exhausted = 1;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Lists

RyDListCmd* RyDListAppend(RYDLIST* list, uint8_t opcode, uint8_t kind, uint64_t operand, uint32_t value)
{
    // A block holds RY_DLIST_BLOCK_COMMANDS commands plus one reserved slot at the end. When it is
    // full, that slot gets a jump to a newly allocated block, so a reader can follow the list
    // without knowing about blocks. If no block can be had, the list is left as it was and the
    // caller gets null.
    if (list->count >= RY_DLIST_BLOCK_COMMANDS || !list->block) {
        auto* block = static_cast<RyDListCmd*>(RyFrameMemAlloc(RY_DLIST_BLOCK_BYTES, RY_DLIST_BLOCK_ALIGN));
        if (!block) return nullptr;
        // Zeroed because frame memory is handed out as it is, with whatever it held before.
        std::memset(block, 0, RY_DLIST_BLOCK_BYTES);
        if (list->head && list->block)
            list->block[RY_DLIST_BLOCK_COMMANDS] = {RY_DL_JUMP, 1, 0, 0, RyDListOperand(block)};
        else
            list->head = block;
        list->block = block;
        list->count = 0;
    }
    RyDListCmd* cmd = &list->block[list->count++];
    *cmd = {opcode, kind, 0, value, operand};
    return cmd;
}

void RyDListPatchReturn(RYDLIST* list, const RyDListCmd* target)
{
    if (!list->block) return;
    // Writes just past the last command without counting it: with 5 commands the jump goes to
    // index 5. The reserved slot makes room for it even in a full block. A later append would
    // overwrite the jump, so this comes after the list is complete.
    list->block[list->count] = {RY_DL_JUMP, 1, 0, 0, RyDListOperand(target)};
}

void RyDListSnapshotReset(RyDListSnapshot* s)
{
    // All ones, never a render state's serial: the state's serial restarts
    // from 0 with every scene, and a fresh snapshot at 0 would take the
    // first list of a scene for one already written (its draws then took
    // the camera, lights and fog left on the device).
    s->serial = 0xFFFFFFFFu;
    s->stamp = 0xFFFFFFFFu;
    for (uint16_t& c : s->counters) c = 0xFFFF;
}

void RyDListLock() { g_dlistLock.lock(); }
void RyDListUnlock() { g_dlistLock.unlock(); }

void RyDListGlobalInit(int32_t capacity)
{
    RyDListGlobal& g = ryDListGlobal;
    // Forgets the sort chain, both queues and the registered sets in one go. Materials are not
    // visited, so their dlistRecord pointers are not cleared here.
    std::memset(static_cast<void*>(&g), 0, sizeof g);
    if (capacity > RY_DLIST_CAPACITY_MAX) {
        // Only a game that asks for more material records than the default
        // meets this: once a process.
        static std::atomic<bool> warned{false};
        // exchange returns the earlier value, so only the first caller sees false and logs, even
        // with several threads.
        if (!warned.exchange(true))
            CDebugLog::GetInstance()->Log("ry3d", kLogWarning,
                                          "%d material records asked for, but display lists have room for %d: "
                                          "materials past the first %d get no display-list slot; start the engine "
                                          "with at most %d material records (start-up option 30) to avoid this",
                                          int(capacity), int(RY_DLIST_CAPACITY_MAX), int(RY_DLIST_CAPACITY_MAX),
                                          int(RY_DLIST_CAPACITY_MAX));
        capacity = RY_DLIST_CAPACITY_MAX;
    }
    g.capacity = capacity < 0 ? 0 : capacity;
    // Prepares the whole pool, not just the first capacity records, and ties each record to the
    // snapshot and header block of the same index.
    for (int32_t i = 0; i < RY_DLIST_CAPACITY_MAX; ++i) {
        RYDLISTMTL& r = g.recordPool[i];
        r.slot = i;
        r.snapshot = &g.snapshots[i];
        r.header = g.headers[i];
        r.dyn_list.Reset();
        r.st_list.Reset();
        r.set = &g.set;
        RyDListSnapshotReset(&g.snapshots[i]);
        g.recordPtrs[i] = &r;
    }
    RYDLISTSET& s = g.set;
    // The global set borrows the arrays of ryDListGlobal, so that the set functions can treat it
    // like a registered set.
    s.materialCount = g.capacity;
    s.materials = g.table;
    s.records = g.recordPtrs;
    s.drawn = g.drawnBits;
    s.sorts = g.sortEntries;
    s.stateContext = &ryRenderState;
    ryDListImmediate.Reset();
    RyDListSnapshotReset(&ryDListImmediateSnapshot);
    ryDListPrivateChain = nullptr;
    ryDListPrivateCurrent = nullptr;
    RyDListFrameReset();
}

uint32_t RyDListSortKey(const RYMTL* m)
{
    // Layers lie 131072 apart, and the order is a signed 16-bit offset, too small to reach into a
    // neighbouring layer's range. Layer 2 with order -5 gives 262144 - 5 = 262139.
    return (static_cast<uint32_t>(m->layer) << 17) + static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(m->order)));
}

void RyDListHeaderWrite(RyDListCmd* header, RYMTL* mtl)
{
    // Opcodes of a material's header block.
    constexpr uint8_t kOpHeaderFirst = 0x85;
    constexpr uint8_t kOpHeaderThird = 0x8B;
    // Entry 1 names the material, entry 3 ends the block, and entries 0 and 2 both carry the
    // address of entry 3. BuildGroup looks for the material command in entry 1, and
    // RyDListReleaseMaterial resets entry 3, so the positions matter.
    header[0] = RyDListCmd{kOpHeaderFirst, 1, 0, 0, RyDListOperand(&header[3])};
    header[1] = RyDListCmd{RY_DL_MATERIAL, 3, 0, 0, RyDListOperand(mtl)};
    header[2] = RyDListCmd{kOpHeaderThird, 1, 0, 0, RyDListOperand(&header[3])};
    header[3] = RyDListCmd{RY_DL_END, 4, 0, 0, 0};
}

void RyDListMarkDrawn(const RYDLISTMTL* record)
{
    // The drawn words cover materialCount slots only, so a slot outside that range must not reach
    // the bit write.
    if (!record || !record->set || record->slot < 0 || record->slot >= record->set->materialCount) return;
    RYDLISTSET* set = record->set;
    // The flag lets the scene build pass over sets without any recording; the bit picks the
    // materials within the set. Slot 70 is bit 6 of word 2.
    set->flags |= RY_DLSET_RECORDED;
    if (set->drawn) set->drawn[record->slot >> 5] |= 1u << (record->slot & 31);
}

// ---------------------------------------------------------------------------
// Frame scene list and scene records

RyFrameSceneEntry* RyFrameSceneAppendPending()
{
    RyFrameSceneList& l = ryFrameScenes;
    if (l.count >= 32) {
        LogError("frame scene list full: scene entry dropped");
        return nullptr;
    }
    // Copies the pending entry, so later changes to pending do not alter what was appended.
    l.entries[l.count] = l.pending;
    return &l.entries[l.count++];
}

void RyDListFrameReset()
{
    ryDListSceneCount = 0;
    // Only the pointers are dropped; the records themselves lie in frame memory and are not freed
    // one by one.
    std::memset(ryDListScenes, 0, sizeof ryDListScenes);
    ryFrameScenes.count = 0;
    ryDynTargetPasses.count = 0; // their scenes were this frame's
}

int32_t RyRndrBeginScene()
{
    ryFrameScenes.alreadyInScene = 1;
    ryFrameScenes.pending = {0xFF, 0xFF, 0xFF};
    return 1;
}

void RyRndrEndScene()
{
    RY_ASSERT_AT("ry3d/ryrndr_gen", ryFrameScenes.alreadyInScene);
    ryFrameScenes.alreadyInScene = 0;
    // A scene that was dropped comes back as -1, which the mask turns into 0xFF, the value
    // RyRndrBeginScene puts there. The entry is appended either way.
    ryFrameScenes.pending.scene = static_cast<uint8_t>(RyDListBuildScene() & 0xFF);
    RyFrameSceneAppendPending();
}

namespace {

bool DrawnBit(const RYDLISTSET* set, int32_t k)
{
    return set->drawn && (set->drawn[k >> 5] >> (k & 31)) & 1u;
}

RyDListSnapshot* FreshSnapshot()
{
    auto* s = static_cast<RyDListSnapshot*>(RyFrameMemAlloc(sizeof(RyDListSnapshot), 4));
    if (s) RyDListSnapshotReset(s);
    return s;
}

// The tint of an unfaded draw: the fade off, alpha and colour scales 1.
const RyTintRecord kUnfadedTint = {0, 0x3F800000u, 1.0f, 1.0f, 1.0f};

// Whether a list that took the render state took a fade other than the one
// in force now (the fade is set for single draws, so it was one that has ended).
bool FadeBehind(const RyDListSnapshot* snapshot, const RyRenderState* state)
{
    // A snapshot still at all ones has not taken any render state, so there is no fade it could be
    // behind on.
    return snapshot && state && snapshot->serial != 0xFFFFFFFFu &&
           snapshot->counters[RY_RS_FADE] != state->counters[RY_RS_FADE];
}

// Calls a material's list from the group list and returns into it.
void CallList(RYDLIST* group, uint8_t opcode, RYDLIST* list)
{
    // The group calls the list, and the list's end is patched to jump to the resume command that
    // follows the call. The return address is stored in the list itself, so a second call of the
    // same list in one scene would redirect the first return as well.
    RyDListAppend(group, opcode, 1, RyDListOperand(list->head));
    if (RyDListCmd* resume = RyDListAppend(group, RY_DL_RESUME, 0, 0)) RyDListPatchReturn(list, resume);
}

bool DrawnByDescription(const RYMTL* m)
{
    const uint8_t* b = m->desc.bytes4;
    // In mode 1 a material passes with a first byte of 255 or with its first three bytes 0;
    // otherwise all but 255 pass. Three zero bytes therefore pass in both modes.
    if (ryDListGlobal.altMode == 1) return b[0] == 255 || (b[0] == 0 && b[1] == 0 && b[2] == 0);
    return b[0] != 255;
}

// The commands of one sort entry into a new group; null when none was made.
RySortEntry* BuildGroup(RySortEntry* entry, RyRenderState** remembered)
{
    RYDLISTSET* set = entry->set;
    auto* group = static_cast<RySortEntry*>(RyFrameMemAlloc(sizeof(RySortEntry), alignof(RySortEntry)));
    if (!group) return nullptr;
    // The group is a separate copy of the entry's key and range in frame memory, so the entry can
    // be moved or deleted after the scene is built.
    std::memset(group, 0, sizeof *group);
    group->flags = 1;
    group->key = entry->key;
    group->set = set;
    group->count = entry->count;
    group->first = entry->first;
    RYDLIST list;
    RYDLISTSET& global = ryDListGlobal.set;
    for (int32_t i = 0; i < entry->count; ++i) {
        const int32_t k = entry->first + i;
        // k only grows, so once it has passed the end no later material of this entry can be
        // valid.
        if (k < 0 || k >= set->materialCount || !set->materials || !set->records) break;
        // Use counts exist for the global set alone; there 0 marks an empty slot.
        if (set == &global && ryDListGlobal.usage[k] == 0) continue;
        if (!DrawnBit(set, k)) continue;
        RYMTL* m = set->materials[k];
        RYDLISTMTL* r = set->records[k];
        if (!m || !r) continue;
        if (!DrawnByDescription(m)) continue;
        RY_ASSERT_AT("ry3d/rydlist_gen", !r->dyn_list.IsEmpty() || !r->st_list.IsEmpty());
        if (RyDListCmd* h = r->header) {
            // The material command is copied into the group list because the header block itself
            // is not called. It sits in entry 1 of a block made by RyDListHeaderWrite, and entry 3
            // is the fallback.
            const RyDListCmd& own = h[1].opcode == RY_DL_MATERIAL ? h[1] : h[3];
            if (RyDListCmd* c = RyDListAppend(&list, own.opcode, own.kind, own.operand, own.value)) c->spare = own.spare;
        }
        const bool dynamic = !r->dyn_list.IsEmpty();
        if (dynamic) CallList(&list, m->drawOpcode, &r->dyn_list);
        // A list whose last draws were faded leaves its tint in force; the
        // lists after it that take no state of their own (static instances)
        // are drawn unfaded.
        if (dynamic && FadeBehind(r->snapshot, set->stateContext))
            RyDListAppend(&list, RY_RS_OP_FADE, 3, RyDListOperand(&kUnfadedTint));
        if (set->stateContext && (set->flags & RY_DLSET_STATE) && dynamic) {
            // A blended material is compared with a fresh snapshot, so whatever its own snapshot
            // already took does not influence the commands recorded here.
            RyDListSnapshot* s = m->drawOpcode == RY_MTL_OP_BLENDED ? FreshSnapshot() : r->snapshot;
            if (s) RyDListRecordMaterialState(m, s, set->stateContext, &list);
            *remembered = set->stateContext;
        } else if (set->stateContext && !dynamic && *remembered != set->stateContext) {
            if (RyDListSnapshot* s = FreshSnapshot()) RyDListRecordMaterialState(m, s, set->stateContext, &list);
            *remembered = set->stateContext;
        } else if (!set->stateContext) {
            *remembered = nullptr;
        }
        // A dynamic list records its draws' state against the frame's render
        // state as it stood at each draw (a lit special's light-set lighting
        // among it), and its material's snapshot follows it there: the state
        // the list leaves is not the set's. The next list that takes no state
        // of its own (static instances only) records the set's state afresh.
        if (dynamic) *remembered = nullptr;
        if (!r->st_list.IsEmpty()) CallList(&list, m->drawOpcode, &r->st_list);
    }
    // With no material drawn the entry yields no group, though the memory taken for it stays used
    // until the frame memory is set again.
    if (list.IsEmpty()) return nullptr;
    RyDListAppend(&list, RY_DL_END, 4, 0);
    group->head = list.head;
    return group;
}

void ResetAfterScene()
{
    RyDListGlobal& g = ryDListGlobal;
    // A skipped scene resets just the global set. Otherwise registered sets are reset too, but
    // only those whose flags show recorded lists or state. Passing false limits the work to
    // records with a drawn bit.
    if (ryFrameState.skipScene) {
        RyDListResetSet(&g.set, false);
    } else {
        RyDListResetSet(&g.set, false);
        for (int32_t i = 0; i < g.registeredCount; ++i)
            if (g.registered[i] && (g.registered[i]->flags & (RY_DLSET_RECORDED | RY_DLSET_STATE)))
                RyDListResetSet(g.registered[i], false);
    }
    ryDListPrivateChain = nullptr;
    ryDListPrivateCurrent = nullptr;
}

void ResetImmediate()
{
    ryDListImmediate.Reset();
    RyDListSnapshotReset(&ryDListImmediateSnapshot);
}

} // namespace

// Returns the index of the new scene in ryDListScenes, or -1 when there was nothing to draw,
// memory ran out or the scene table is full. Whichever way it ends, the recorded lists are empty
// afterwards, so the next scene does not repeat these draws.
int32_t RyDListBuildScene()
{
    RyDListGlobal& g = ryDListGlobal;
    RyFrameMemAlign(16);
    int32_t groupCount = 0;
    RySortEntry** groups = nullptr;
    // A set may be unregistered from a loading thread: the chain and the
    // registered sets are walked under the lock that guards them.
    RyDListLock();
    if (!ryFrameState.skipScene) {
        // Runs before the walk, so that materials acquired since the last scene have their sort
        // entries and released ones have left the chain.
        RyDListProcessQueues();
        groups = static_cast<RySortEntry**>(
            RyFrameMemAlloc(sizeof(RySortEntry*) * static_cast<size_t>(g.chainCount + 1), alignof(RySortEntry*)));
        RyRenderState* remembered = nullptr;
        int32_t walked = 0;
        // The step count bounds the walk by chainCount, so it ends even if the links formed a
        // ring.
        for (RySortEntry* e = g.chain; e && groups && walked <= g.chainCount; e = e->next, ++walked) {
            if (!e->set || !(e->set->flags & (RY_DLSET_RECORDED | RY_DLSET_STATE))) continue;
            if (RySortEntry* group = BuildGroup(e, &remembered)) groups[groupCount++] = group;
        }
        if (ryDListPrivateChain && groups) {
            auto* group = static_cast<RySortEntry*>(RyFrameMemAlloc(sizeof(RySortEntry), alignof(RySortEntry)));
            if (group) {
                std::memset(group, 0, sizeof *group);
                group->flags = 1;
                group->key = 100000;
                RYDLIST list;
                // Private lists share one group placed after all sorted ones. RyRenderAllocNode
                // puts new nodes at the front, so the newest is called first.
                for (RyDListPrivateNode* n = ryDListPrivateChain; n; n = n->next)
                    if (!n->list.IsEmpty()) CallList(&list, RY_DL_CALL, &n->list);
                if (!list.IsEmpty()) {
                    RyDListAppend(&list, RY_DL_END, 4, 0);
                    group->head = list.head;
                    groups[groupCount++] = group; // the array has room for one more than the chain
                }
            }
        }
    }
    // The groups already hold the addresses of the command blocks in frame memory, so the
    // materials' lists can be emptied now, still under the lock.
    ResetAfterScene();
    RyDListUnlock();

    const bool dropped = ryFrameMemory.exhausted != 0;
    // Exhaustion is tested apart from the group count, because a group may exist and yet lack
    // commands that found no room.
    if (dropped || (groupCount == 0 && ryDListImmediate.IsEmpty())) {
        ResetImmediate();
        return -1;
    }
    if (ryDListSceneCount >= RY_DLIST_MAX_SCENES) {
        LogError("frame scene records full: scene dropped");
        ResetImmediate();
        return -1;
    }
    auto* scene = static_cast<RyDListSceneRecord*>(RyFrameMemAlloc(sizeof(RyDListSceneRecord), alignof(RyDListSceneRecord)));
    if (!scene) {
        ResetImmediate();
        return -1;
    }
    scene->groupCount = groupCount;
    scene->groups = groups;
    scene->immediate = nullptr;
    if (!ryDListImmediate.IsEmpty()) {
        RyDListAppend(&ryDListImmediate, RY_DL_END, 4, 0);
        scene->immediate = ryDListImmediate.head;
    }
    ResetImmediate();
    // Tested again because the closing command of the immediate list may itself have needed a
    // block. The scene count has not been raised yet, so the unfinished record stays unreachable.
    if (ryFrameMemory.exhausted) return -1;
    const int32_t index = ryDListSceneCount++;
    ryDListScenes[index] = scene;
    return index;
}

// Merges the first scene into the second so that its draws come earlier, and returns the index to
// use from then on. If one index is invalid, the other is returned unchanged.
int32_t RyDListSceneJoin(int32_t first, int32_t second)
{
    auto valid = [](int32_t i) { return i >= 0 && i < ryDListSceneCount && ryDListScenes[i]; };
    if (!valid(first)) return second;
    if (!valid(second)) return first;
    RyDListSceneRecord* a = ryDListScenes[first];
    RyDListSceneRecord* b = ryDListScenes[second];
    const int32_t countA = a->groups ? std::max(a->groupCount, 0) : 0;
    const int32_t countB = b->groups ? std::max(b->groupCount, 0) : 0;
    // The second scene's immediate list is not counted, since it stays in its own field. With 2
    // groups plus immediate draws in the first and 3 groups in the second, the result has 6
    // groups.
    const int32_t total = countA + (a->immediate ? 1 : 0) + countB;
    if (total == 0) {
        *a = RyDListSceneRecord{0, nullptr, nullptr};
        return second;
    }
    auto* groups = static_cast<RySortEntry**>(
        RyFrameMemAlloc(sizeof(RySortEntry*) * static_cast<size_t>(total), alignof(RySortEntry*)));
    RySortEntry* immediate = nullptr;
    if (groups && a->immediate) {
        // The first scene's immediate draws come before the second's groups.
        immediate = static_cast<RySortEntry*>(RyFrameMemAlloc(sizeof(RySortEntry), alignof(RySortEntry)));
        if (immediate) {
            std::memset(immediate, 0, sizeof *immediate);
            immediate->flags = 1;
            immediate->head = a->immediate;
        }
    }
    if (!groups || (a->immediate && !immediate)) {
        LogError("frame memory full: scene draws dropped");
        return second;
    }
    int32_t n = 0;
    for (int32_t i = 0; i < countA; ++i) groups[n++] = a->groups[i];
    if (immediate) groups[n++] = immediate;
    for (int32_t i = 0; i < countB; ++i) groups[n++] = b->groups[i];
    // The second scene takes the joined array and the first is emptied, so draws reachable through
    // both indices are not issued twice.
    b->groups = groups;
    b->groupCount = n;
    *a = RyDListSceneRecord{0, nullptr, nullptr};
    return second;
}

// ---------------------------------------------------------------------------
// Sort chain and queues

namespace {

void LinkEntry(RySortEntry* entry)
{
    RyDListGlobal& g = ryDListGlobal;
    // Stops at the first key that is not smaller, so an entry goes ahead of those with an equal
    // key: 20 added to 10, 20, 30 lands before the old 20.
    RySortEntry** at = &g.chain;
    while (*at && (*at)->key < entry->key) at = &(*at)->next;
    entry->next = *at;
    *at = entry;
    // Bit 0 marks an entry as linked. RyDListUnregisterSet tests it before unlinking, and
    // chainCount has to change together with it, as it sizes the group array.
    entry->flags |= 1u;
    ++g.chainCount;
}

void UnlinkEntry(RySortEntry* entry)
{
    RyDListGlobal& g = ryDListGlobal;
    // Walks the links rather than the entries, so removing the head needs no special case. An
    // entry that is not in the chain changes nothing, not even the count.
    for (RySortEntry** at = &g.chain; *at; at = &(*at)->next) {
        if (*at == entry) {
            *at = entry->next;
            entry->next = nullptr;
            entry->flags &= ~1u;
            --g.chainCount;
            return;
        }
    }
}

uint32_t KeyOf(const RYMTL* m) { return RyDListSortKey(m); }

int32_t IndexOf(const RYMTL* m)
{
    RyDListGlobal& g = ryDListGlobal;
    for (int32_t i = 0; i < g.capacity; ++i)
        if (g.table[i] == m) return i;
    return -1;
}

void RewriteSlots()
{
    RyDListGlobal& g = ryDListGlobal;
    // Brings each used record's slot back in line with its table index after removals have shifted
    // the table; records of empty slots are left alone.
    for (int32_t i = 0; i < g.capacity; ++i)
        if (g.usage[i] != 0 && g.recordPtrs[i]) g.recordPtrs[i]->slot = i;
}

// Sorts in place into ascending order without extra memory. It is not stable: elements with equal
// keys may change places.
template <typename T, typename Less> void HeapSort(T* a, int32_t n, Less less)
{
    auto sift = [&](int32_t root, int32_t end) {
        while (2 * root + 1 < end) {
            int32_t child = 2 * root + 1;
            // Takes the larger child, so that the value moved up is not smaller than either of its
            // children.
            if (child + 1 < end && less(a[child], a[child + 1])) ++child;
            if (!less(a[root], a[child])) return;
            T t = a[root];
            a[root] = a[child];
            a[child] = t;
            root = child;
        }
    };
    for (int32_t i = n / 2 - 1; i >= 0; --i) sift(i, n);
    for (int32_t end = n - 1; end > 0; --end) {
        // The largest remaining element goes behind the shrinking heap, and the new root is sifted
        // down again.
        T t = a[0];
        a[0] = a[end];
        a[end] = t;
        sift(0, end);
    }
}

// Keeps a material together with its table slot, so the slot is still known after sorting by key.
struct Pair {
    RYMTL* mtl;
    int32_t slot;
};

// Scratch space for RyDListProcessQueues, filled afresh on each pass and used only while it holds
// the lock.
Pair g_pairs[RY_DLIST_CAPACITY_MAX];
RySortEntry* g_sortedEntries[RY_DLIST_CAPACITY_MAX + 1];

} // namespace

void RyDListProcessQueues()
{
    RyDListGlobal& g = ryDListGlobal;
    if (g.newCount == 0 && g.releasedCount == 0) return;
    RyDListLock();
    // Releases come first because they shift table slots. A material that was also waiting as new
    // and lost its last user is gone from the table by then, and the loop below skips it.
    for (int32_t i = 0; i < g.releasedCount; ++i) {
        RYMTL* m = g.releasedQueue[i];
        RyDListReleaseMaterial(&m);
    }
    RewriteSlots();
    for (int32_t i = 0; i < g.newCount; ++i) {
        RYMTL* m = g.newQueue[i];
        const int32_t k = m ? IndexOf(m) : -1;
        if (k < 0 || !m->dlistRecord || g.usage[k] == 0) continue;
        // The size of usage is the number of users, and its sign says whether the material is
        // sorted: negative while it waits, positive once it has an entry.
        if (g.usage[k] > 0) continue; // already has its sort entry
        if (g.set.sortCount >= RY_DLIST_CAPACITY_MAX + 1) {
            LogError("display-list sort entries full: material not sorted");
            continue;
        }
        RySortEntry& e = g.sortEntries[g.set.sortCount++];
        std::memset(&e, 0, sizeof e);
        e.key = KeyOf(m);
        e.head = m->dlistRecord->header;
        e.words[0] = g.entryWord;
        e.set = &g.set;
        e.count = 1;
        LinkEntry(&e);
        // Flips the sign and keeps the count: -2 becomes 2.
        g.usage[k] = static_cast<int8_t>(-g.usage[k]);
    }
    g.newCount = 0;
    g.releasedCount = 0;

    int32_t pairs = 0;
    for (int32_t i = 0; i < g.capacity && pairs < RY_DLIST_CAPACITY_MAX; ++i)
        if (g.usage[i] != 0 && g.table[i]) g_pairs[pairs++] = {g.table[i], i};
    int32_t entries = 0;
    for (int32_t i = 0; i < g.set.sortCount && entries < RY_DLIST_CAPACITY_MAX + 1; ++i)
        if (g.sortEntries[i].count != 0) g_sortedEntries[entries++] = &g.sortEntries[i];
    HeapSort(g_pairs, pairs, [](const Pair& a, const Pair& b) { return KeyOf(a.mtl) < KeyOf(b.mtl); });
    HeapSort(g_sortedEntries, entries, [](const RySortEntry* a, const RySortEntry* b) {
        return static_cast<int32_t>(a->key) < static_cast<int32_t>(b->key);
    });
    // Pairs the i-th smallest entry with the i-th smallest material. Slots 0, 1, 2 with keys 30,
    // 10, 20 give the entries for 10, 20, 30 the first slots 1, 2, 0. Both lists need the same
    // ordering for this to match.
    for (int32_t i = 0; i < entries && i < pairs; ++i) g_sortedEntries[i]->first = static_cast<uint16_t>(g_pairs[i].slot);
    RyDListUnlock();
}

// Drops one user and, when it was the last, removes the material's sort entry, header block and
// table slot. Returns 1 when a use was given up, and 0 for a material that is not registered or
// whose sort entry cannot be found.
uint32_t RyDListReleaseMaterial(RYMTL** slot)
{
    RyDListGlobal& g = ryDListGlobal;
    RYMTL* m = slot ? *slot : nullptr;
    if (!m || !m->dlistRecord) return 0;
    const int32_t k = IndexOf(m);
    if (k < 0) return 0;
    RyDListLock();
    const int8_t before = g.usage[k];
    // Moves toward zero from either side, so the sign survives while users remain: 3 becomes 2,
    // and -2 becomes -1.
    g.usage[k] = static_cast<int8_t>(before > 0 ? before - 1 : before < 0 ? before + 1 : 0);
    if (g.usage[k] != 0) {
        RyDListUnlock();
        return 1;
    }
    RYDLISTMTL* record = m->dlistRecord;
    RyDListCmd* header = record->header;
    int32_t entryIndex = -1;
    if (before > 0) {
        const uint32_t key = KeyOf(m);
        for (int32_t i = g.set.sortCount - 1; i >= 0; --i) {
            // The key is computed from the material as it is now, so an entry made under another
            // layer or order does not match. In that case the count is put back and nothing is
            // removed.
            if (g.sortEntries[i].key == key && g.sortEntries[i].head == header) {
                entryIndex = i;
                break;
            }
        }
        if (entryIndex < 0) {
            g.usage[k] = before;
            RyDListUnlock();
            return 0;
        }
        RySortEntry& e = g.sortEntries[entryIndex];
        if (header) {
            e.head = RyDListOperandPtr<RyDListCmd>(header[3].operand);
            header[3] = {RY_DL_END, 4, 0, 0, 0};
        }
    }
    // Free the header block.
    for (int32_t i = 0; i < RY_DLIST_CAPACITY_MAX; ++i) {
        if (g.headerInUse[i] && g.headers[i] == header) {
            g.headerInUse[i] = 0;
            break;
        }
    }
    // A material that was still waiting has no sort entry, so there is nothing to unlink.
    if (before > 0) {
        RySortEntry* e = &g.sortEntries[entryIndex];
        --e->count;
        // Has to happen before the array closes up, while the neighbouring links still point at
        // the right addresses.
        UnlinkEntry(e);
        // Delete the entry from the array; links into the moved range move by one.
        RySortEntry* moved0 = e + 1;
        RySortEntry* movedEnd = &g.sortEntries[g.set.sortCount];
        std::memmove(e, e + 1, sizeof(RySortEntry) * static_cast<size_t>(movedEnd - moved0));
        --g.set.sortCount;
        auto fix = [&](RySortEntry*& p) {
            // Entries behind the gap have moved down by one, so pointers to them must too: with
            // entry 2 of five deleted, links to 3 and 4 become links to 2 and 3. The chain runs
            // through registered sets as well, so their links are corrected too.
            if (p >= moved0 && p < movedEnd) --p;
        };
        fix(g.chain);
        for (int32_t i = 0; i < g.set.sortCount; ++i) fix(g.sortEntries[i].next);
        for (int32_t r = 0; r < g.registeredCount; ++r)
            for (int32_t i = 0; g.registered[r] && i < g.registered[r]->sortCount; ++i)
                fix(g.registered[r]->sorts[i].next);
    }
    // Remove the material from the registered table.
    RYDLISTMTL* freed = g.recordPtrs[k];
    const int32_t last = g.capacity - 1;
    // Table, use counts, record pointers and drawn bits are parallel arrays and have to shift
    // together, or a material would be paired with another's record.
    for (int32_t i = k; i < last; ++i) {
        g.table[i] = g.table[i + 1];
        g.usage[i] = g.usage[i + 1];
        g.recordPtrs[i] = g.recordPtrs[i + 1];
        const bool bit = (g.drawnBits[(i + 1) >> 5] >> ((i + 1) & 31)) & 1u;
        if (bit)
            g.drawnBits[i >> 5] |= 1u << (i & 31);
        else
            g.drawnBits[i >> 5] &= ~(1u << (i & 31));
    }
    if (last >= 0) {
        g.table[last] = nullptr;
        g.usage[last] = 0;
        // The freed record goes into the emptied last slot, so every pool record stays reachable
        // and can be used again.
        g.recordPtrs[last] = freed;
        g.drawnBits[last >> 5] &= ~(1u << (last & 31));
    }
    RewriteSlots();
    m->dlistRecord = nullptr;
    RyDListUnlock();
    return 1;
}

void RyDListResetSet(RYDLISTSET* set, bool all)
{
    if (!set) return;
    for (int32_t k = 0; k < set->materialCount && set->records; ++k) {
        // With all false, only records that carry a drawn bit are touched, so lists filled without
        // RyDListMarkDrawn would survive.
        if (!all && !DrawnBit(set, k)) continue;
        RYDLISTMTL* r = set->records[k];
        if (!r) continue;
        r->dyn_list.Reset();
        r->st_list.Reset();
        r->tableIndex = 0;
        r->word11 = 0;
        if (r->snapshot) RyDListSnapshotReset(r->snapshot);
    }
    set->flags &= ~(RY_DLSET_RECORDED | RY_DLSET_STATE | (1u << 3));
    if (set->stateContext) {
        RyRenderState* c = set->stateContext;
        c->word0 = 0;
        c->serial = 0;
        std::memset(c->counters, 0, sizeof c->counters);
        // The engine-wide render state is reset along with the set's context, even if the two are
        // different objects.
        ryRenderState.word0 = 0;
        ryRenderState.serial = 0;
        std::memset(ryRenderState.counters, 0, sizeof ryRenderState.counters);
        // The serials start again: blocks built under an earlier use of a
        // serial would stand for another state.
        RyRenderStateEmitReset();
    }
    // Rounds up to whole words, so 33 materials clear 2. It comes last because the loop above
    // still reads these bits.
    if (set->drawn && set->materialCount > 0)
        std::memset(set->drawn, 0, sizeof(uint32_t) * static_cast<size_t>((set->materialCount + 31) / 32));
}

bool RyDListRegisterSet(RYDLISTSET* set)
{
    RyDListGlobal& g = ryDListGlobal;
    if (!set) return false;
    // Everything a loaded scene supplies is checked before the set joins the chain.
    if (set->materialCount < 0 || set->sortCount < 0 || set->entryCount < 0 || set->commandCount < 0 ||
        (set->materialCount > 0 && (!set->materials || !set->records || !set->drawn)) ||
        (set->sortCount > 0 && !set->sorts) || (set->entryCount > 0 && !set->entries) ||
        (set->commandCount > 0 && !set->commands)) {
        LogError("display-list set refused: missing arrays or negative counts");
        return false;
    }
    for (int32_t i = 0; i < set->sortCount; ++i) {
        const RySortEntry& e = set->sorts[i];
        // BuildGroup walks first to first + count - 1, so the whole run has to lie within the set.
        if (static_cast<int32_t>(e.first) + e.count > set->materialCount) {
            LogError("display-list set refused: sort entry beyond its materials");
            return false;
        }
    }
    for (int32_t i = 0; i < set->entryCount; ++i) {
        const RyDListEntryRecord& r = set->entries[i];
        // The low half of word0 is the number of index pairs, and a high half of 0xFFFF marks a
        // record not yet resolved: 0xFFFF0003 has three pairs to go through.
        const uint32_t n = r.word0 & 0xFFFFu;
        if (n > 0 && (r.word0 >> 16) == 0xFFFFu && (!r.materials || !r.commands)) {
            LogError("display-list set refused: entry record without its indices");
            return false;
        }
        for (uint32_t j = 0; (r.word0 >> 16) == 0xFFFFu && j < n; ++j) {
            if (r.materials[j] >= set->materialCount || r.commands[j] >= static_cast<uint32_t>(set->commandCount)) {
                LogError("display-list set refused: entry record index out of range");
                return false;
            }
        }
    }
    if (g.registeredCount >= static_cast<int32_t>(sizeof g.registered / sizeof g.registered[0])) {
        LogError("display-list set refused: too many registered sets");
        return false;
    }
    RyDListLock();
    g.registered[g.registeredCount++] = set;
    for (int32_t i = 0; i < set->sortCount; ++i) {
        RySortEntry& e = set->sorts[i];
        // Lifts the set by the default layer with the same shift as RyDListSortKey; layer 1 adds
        // 131072. LinkEntry places the entry by its key, so this has to come first.
        if (ryMtlDefaultLayer != 0) e.key += static_cast<uint32_t>(ryMtlDefaultLayer) << 17;
        e.set = set;
        LinkEntry(&e);
    }
    if (set->chained && set->chained->count >= 1) {
        set->chained->next = g.chainedRecords;
        g.chainedRecords = set->chained;
    }
    for (int32_t i = 0; i < set->entryCount; ++i) {
        RyDListEntryRecord& r = set->entries[i];
        const uint32_t n = r.word0 & 0xFFFFu;
        if ((r.word0 >> 16) != 0xFFFFu) continue;
        if (n == 0) {
            // With no pairs to resolve, clearing the high half is enough to remove the marker.
            r.word0 &= 0xFFFFu;
            continue;
        }
        bool differs = false;
        uint32_t found = 0;
        for (uint32_t j = 0; j < n; ++j) {
            const RYMTL* m = set->materials[r.materials[j]];
            if (!m) continue;
            if (((m->stateA >> 24) & 3u) != 2u) differs = true;
            if (!RyMtlFlag(m->desc, 2)) continue;
            // Searches backwards from the entry's command for the nearest opcode 176, and gives up
            // at a material command, which begins another material's commands. The index is signed
            // so that the loop can run below 0.
            for (int64_t at = r.commands[j]; at >= 0; --at) {
                const uint8_t op = set->commands[at].opcode;
                if (op == RY_DL_MATERIAL) break;
                if (op == 176) {
                    if (at != 0) found = static_cast<uint32_t>(at);
                    break;
                }
            }
        }
        // Replaces the marker with the result: the count stays in the low 16 bits, bit 16 holds
        // differs, and the command index starts at bit 17, with 0 for none found. Count 3, index 5
        // and differs set give 0x000B0003.
        r.word0 = (r.word0 & 0xFFFFu) | (found << 17) | (differs ? 1u << 16 : 0u);
    }
    // Resets every record, drawn or not, so the set starts with empty lists whatever it was loaded
    // with.
    RyDListResetSet(set, true);
    set->flags = (set->flags | RY_DLSET_REGISTERED) & ~RY_DLSET_CLEARED;
    RyDListUnlock();
    return true;
}

bool RyDListUnregisterSet(RYDLISTSET* set)
{
    RyDListGlobal& g = ryDListGlobal;
    if (!set) return false;
    RyDListLock();
    int32_t at = 0;
    while (at < g.registeredCount && g.registered[at] != set) ++at;
    if (at == g.registeredCount) {
        RyDListUnlock();
        return false;
    }
    // Closes the gap while keeping the order of the remaining sets.
    for (int32_t i = at + 1; i < g.registeredCount; ++i) g.registered[i - 1] = g.registered[i];
    g.registered[--g.registeredCount] = nullptr;
    for (int32_t i = 0; i < set->sortCount; ++i)
        if (set->sorts[i].flags & 1u) UnlinkEntry(&set->sorts[i]);
    if (set->chained) {
        // Follows the links until it finds the set's own record, so other sets' records stay
        // chained.
        for (RyDListChained** link = &g.chainedRecords; *link; link = &(*link)->next)
            if (*link == set->chained) {
                *link = set->chained->next;
                break;
            }
        set->chained->next = nullptr;
    }
    // Nothing of the set may stay on a list the next scene build reads.
    RyDListResetSet(set, true);
    set->flags &= ~RY_DLSET_REGISTERED;
    RyDListUnlock();
    return true;
}

void RyRenderAllocNode()
{
    RyFrameMemAlign(16);
    auto* node = static_cast<RyDListPrivateNode*>(RyFrameMemAlloc(sizeof(RyDListPrivateNode), alignof(RyDListPrivateNode)));
    RyDListSnapshot* snapshot = FreshSnapshot();
    // Both allocations must succeed before anything is linked; on failure the chain and the
    // current node stay as they were.
    if (!node || !snapshot) return;
    *node = RyDListPrivateNode{};
    node->snapshot = snapshot;
    node->list.Reset();
    // The chain holds the node only until the scene is built, when ResetAfterScene drops both
    // pointers.
    node->next = ryDListPrivateChain;
    ryDListPrivateChain = node;
    ryDListPrivateCurrent = node;
}

// Only ends recording into the current node. It remains in the chain, and the scene build still
// calls its list.
void RyRenderResetCounter() { ryDListPrivateCurrent = nullptr; }

// ---------------------------------------------------------------------------
// Material state

// The state recorder is the render-state change encoding.
void RyDListRecordMaterialState(RYMTL* mtl, RyDListSnapshot* snapshot, RyRenderState* context, RYDLIST* list)
{
    if (!snapshot || !context || !list) return;
    RyRenderStateEmit(mtl, snapshot, context, list);
}

// ---------------------------------------------------------------------------
// Draw recording

namespace {

// Two transposed matrices; the last element of the first is the caller's.
float* MatrixBlock(const float* world, const float* second)
{
    auto* block = static_cast<float*>(RyFrameMemAlloc(sizeof(float) * 32, 16));
    if (!block) return nullptr;
    // A null world stands for the identity, and a null second matrix repeats the world.
    const float* w = world ? world : RyMtxIdentity;
    const float* s = second ? second : w;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            // Rows become columns: w[1], row 0 column 1, lands in block[4]. Floats 0 to 15 hold
            // the world matrix, 16 to 31 the second.
            block[c * 4 + r] = w[r * 4 + c];
            block[16 + c * 4 + r] = s[r * 4 + c];
        }
    block[15] = 1.0f;
    if (RyRenderOptionByte() == 0 && RyRenderOptionByte0() == 0) block[31] = -1.0f;
    return block;
}

} // namespace

bool RyDListRecordMatrix(RYDLISTMTL* record, RyDListCmd* pair[2], const float* world, const float* second)
{
    float* block = MatrixBlock(world, second);
    if (!block) return false;
    RyDListCmd* matrix = RyDListAppend(&record->dyn_list, RY_DL_MATRIX, 3, RyDListOperand(block));
    RyDListAppend(&record->dyn_list, RY_DL_MARK, 3, 0);
    RyDListCmd* mark = RyDListAppend(&record->dyn_list, RY_DL_MARK_END, 3, 0);
    if (!matrix || !mark) return false;
    // The operand is the command's own address, which is known only after the append has placed
    // it.
    mark->operand = RyDListOperand(mark);
    if (pair) {
        pair[0] = matrix;
        pair[1] = mark;
    }
    block[15] = 1.0f;
    return true;
}

// Appends a draw to the record's dynamic list without setting the drawn bit or recording material
// state. The caller has to see to both, because the scene build passes over a material whose bit
// is clear.
void RyDListRecordDraw(RYMTL* mtl, RYDLISTMTL* record, const RyDListDrawItem* item, const float* world,
                       int32_t tableIndex, const float* second, float fade)
{
    if (!record || !item) return;
    RyFrameMemAlign(16);
    // Repeats the table entry only when the index changes. The record remembers the last index,
    // and a reset puts it back to 0, which here means that no entry is wanted.
    if (tableIndex != 0 && static_cast<uintptr_t>(tableIndex) != record->tableIndex && mtl &&
        RyMtlFlag(mtl->desc, 2)) {
        const RYDLISTSET* set = record->set;
        if (set && set->commands && tableIndex > 0 && tableIndex < set->commandCount) {
            const RyDListCmd& entry = set->commands[tableIndex];
            // Flag 24 replaces the opcode only; operand, value and spare still come from the table
            // entry.
            const uint8_t opcode = RyMtlFlag(mtl->desc, 24) ? static_cast<uint8_t>(RY_DL_TABLE_ENTRY) : entry.opcode;
            if (RyDListCmd* c = RyDListAppend(&record->dyn_list, opcode, 3, entry.operand, entry.value)) c->spare = entry.spare;
            record->tableIndex = static_cast<uintptr_t>(tableIndex);
        }
    }
    float* block = MatrixBlock(world, second);
    if (!block) return;
    RyDListAppend(&record->dyn_list, RY_DL_MATRIX, 3, RyDListOperand(block));
    RyDListAppend(&record->dyn_list, item->opcode, 3, RyDListOperand(item->geometry));
    // Holds the fade within 0..1: 1.7 becomes 1, -0.2 becomes 0, and NaN fails both tests and
    // becomes 0. Writing it after the append works because the matrix command holds the block's
    // address, not a copy.
    block[15] = fade > 1.0f ? 1.0f : fade > 0.0f ? fade : 0.0f;
}

void RyDListDrawGeometry(RYMTL* mtl, const float* world, const RyDListGeometry* geometry, uint8_t castsShadows,
                         const uint32_t* cascadeMasks)
{
    if (!geometry || geometry->count == 0) return;
    if (!mtl) {
        ryDListDefaultMaterial.frame = ryDListFrameNumber;
        mtl = ryDListDefaultMaterial.material;
        if (!mtl) return;
    }
    RYDLISTMTL* record = mtl->dlistRecord;
    // A material without a display-list record gets no draw commands, but its shadow casters are
    // still recorded below.
    if (record) {
        RyDListMarkDrawn(record);
        // State goes into the list ahead of the matrix and geometry commands, so that it is in
        // force when they are reached.
        RyDListRecordMaterialState(mtl, record->snapshot, &ryRenderState, &record->dyn_list);
    }
    const bool hasWorld = world && world != RyMtxIdentity;
    // The block is built even for an identity world, since both the identity command and the
    // caster recording take its address.
    float* block = MatrixBlock(hasWorld ? world : nullptr, nullptr);
    if (!block) return;
    if (record) {
        RyDListAppend(&record->dyn_list, hasWorld ? RY_DL_MATRIX : RY_DL_IDENTITY, 3, RyDListOperand(block));
        RyDListAppend(&record->dyn_list, RY_DL_GEOMETRY, 3, RyDListOperand(geometry));
    }
    RyDListRecordCasters(mtl, block, geometry, castsShadows, cascadeMasks);
}
