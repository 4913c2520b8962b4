/*
 * Keeps a fixed set of memory slots into which single characters are loaded on demand and unloaded
 * again while the game runs. A slot moves from the free list to the in-use list on request, to the
 * released list when its last user lets go, and back to free once an update has unloaded it.
 * Loading runs on a background thread; the slot's atomic state tells how far it got, and its
 * atomic job flag tells whether the thread may still touch it. The lists have no lock, and the job
 * never changes them.
 */
#include "game/chartypes/CharSlots.h"

#include "game/characters/CharTypeStreaming.h"
#include "game/chartypes/CharIcons.h"
#include "game/chartypes/CharLoading.h"
#include "game/chartypes/CharRecords.h"
#include "game/chartypes/CharTable.h"
#include "game/app/GameModes.h"
#include "game/levels/GameWorld.h"
#include "game/sound/LevelSfxPreload.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/levels/ResourceLoader.h"
#include "gameapi/levels/ResourceLoaderInit.h"
#include "ry2api/rycore/PC/bgproc_pc.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <new>
#include <thread>

namespace {

constexpr int32_t kMaxDependents = 8;

// The slot must be in this list, since the count drops regardless. A missing neighbour means the
// slot was at an end, so the list's own first or last pointer is changed instead: taking A from A,
// B, C makes B first and clears B's prev.
void Unlink(CharSlotList& list, CharSlot* s)
{
    (s->prev ? s->prev->next : list.first) = s->next;
    (s->next ? s->next->prev : list.last) = s->prev;
    s->next = s->prev = nullptr;
    --list.count;
}

// The slot must already be out of its former list, because both links are overwritten here.
void Append(CharSlotList& list, CharSlot* s)
{
    s->next = nullptr;
    s->prev = list.last;
    (list.last ? list.last->next : list.first) = s;
    list.last = s;
    ++list.count;
}

CharSlot* Holding(const CharSlotList& list, int32_t id)
{
    for (CharSlot* s = list.first; s; s = s->next)
        if (s->id == id)
            return s;
    return nullptr;
}

// A released slot waits on the framework's frame count.
uint32_t Frame()
{
    return gGameFramework ? gGameFramework->frame.frameCount : 0u;
}

// While the game runs a level, a record visible from the level's context.
int32_t LoadedInLevel(int32_t id)
{
    const int32_t mode = Game_CurrentMode();
    if (mode != kModePlayEntering && mode != kModePlay)
        return 0;
    return CharTable_FindRecord(nullptr, nullptr, id) ? 1 : 0;
}

// Loads the character and the characters it brings into the slot's context (background thread) through the
// on-demand type loader; writes up to capacity of the brought ids, returns their count, or -1 when the character did
// not load.
int32_t LoadOnDemand(int32_t id, ResContext* context, int16_t* dependents, int32_t capacity)
{
    CharTypeList list;
    if (!CharTypes_LoadOnDemand(id, context, 0, 0, &list)) {
        CharTypeList_Clear(&list);
        return -1;
    }
    // Ids past the capacity are dropped from the result, though their characters were brought in
    // as well: with 10 brought and room for 8, the count returned is 8.
    int32_t n = 0;
    for (CharTypeListNode* node = list.head; node && n < capacity; node = node->next)
        dependents[n++] = node->id;
    CharTypeList_Clear(&list);
    return n;
}

struct JobPayload {
    CharSlotPool* pool;
    CharSlot* slot;
};

// Takes its memory from the slot's arena, so the scene must be released before the arena is
// rewound. Null also stands for an icon that needs no loading.
void* IconSceneFor(CharSlot* s, int32_t id)
{
    // An icon held globally is not loaded again.
    if (id < 0 || CharIcon_IsAvailable(id))
        return nullptr;
    return CharIcon_LoadScene(id, &s->arenaCurrent, s->arenaEnd);
}

// Runs on the background thread. The icon fields belong to this job until the state becomes ready,
// which is why readers check the state first.
void SlotJob(RyBgProcMessage* message)
{
    JobPayload job;
    std::memcpy(&job, message->payload, sizeof job);
    CharSlot* s = job.slot;
    s->state.store(kCharSlotLoading, std::memory_order_release);
    int16_t dependents[kMaxDependents];
    const int32_t n = LoadOnDemand(s->id, s->context, dependents, kMaxDependents);
    if (n >= 0) {
        s->iconScene = IconSceneFor(s, s->id);
        for (int32_t i = 0; i < n; ++i) {
            // The node is kept even when its scene is null, and it is linked only once filled in.
            // Running out of memory here costs the remaining icons but does not fail the slot.
            auto* node = new (std::nothrow) CharSlotIcon{nullptr, s->dependentIcons.last, dependents[i], nullptr};
            if (!node)
                break;
            node->scene = IconSceneFor(s, dependents[i]);
            (s->dependentIcons.last ? s->dependentIcons.last->next : s->dependentIcons.first) = node;
            s->dependentIcons.last = node;
            ++s->dependentIcons.count;
        }
    }
    s->state.store(n >= 0 ? kCharSlotReady : kCharSlotFailed, std::memory_order_release);
    // Cleared last: once the flag is down, the slot may be unloaded, so nothing of it may be
    // touched after this.
    s->job.store(false, std::memory_order_release);
}

// Does nothing for a slot that is ready or has a job under way, so it can be called again freely.
// A failed slot is tried again, with the context it already has.
void StartLoad(CharSlotPool* pool, CharSlot* s, ResContext* world)
{
    if (s->state.load(std::memory_order_acquire) == kCharSlotReady || s->job.load(std::memory_order_acquire))
        return;
    if (!s->context) {
        char name[32];
        std::snprintf(name, sizeof name, "CharacterSlot%i", int(++pool->contextCounter));
        // The context gets the addresses of the slot's arena pointers, not their values, and the
        // icon loader is handed the same current pointer.
        s->context = gResourceLoader ? ResContext_Create(gResourceLoader, name, world,
                                                         reinterpret_cast<intptr_t>(&s->arenaCurrent),
                                                         reinterpret_cast<intptr_t>(&s->arenaEnd))
                                     : nullptr;
    }
    s->state.store(kCharSlotQueued, std::memory_order_release);
    if (!s->context) {
        s->state.store(kCharSlotFailed, std::memory_order_release);
        return;
    }
    // A character already visible from this context needs no job; the slot is ready at once and
    // loads no icons of its own.
    if (CharTable_FindRecord(nullptr, s->context, s->id)) {
        s->state.store(kCharSlotReady, std::memory_order_release);
        return;
    }
    // Raised before posting, since the job could finish and clear the flag before the post
    // returns. A refused post takes it back and marks the slot failed.
    s->job.store(true, std::memory_order_release);
    const JobPayload payload{pool, s};
    if (!RyBgProcPost(SlotJob, nullptr, &payload, sizeof payload)) {
        s->job.store(false, std::memory_order_release);
        s->state.store(kCharSlotFailed, std::memory_order_release);
    }
}

// The level's sound set again, with the slots' characters in or out.
void RefreshSounds(const CharSlotPool*) { LevelSfx_Preload(gCurrentWorld); }

// The caller makes sure no job of the slot is running.
void Unload(CharSlotPool* pool, CharSlot* s)
{
    if (s->iconScene)
        CharIcon_ReleaseScene(static_cast<RyGScene*>(s->iconScene));
    s->iconScene = nullptr;
    for (CharSlotIcon* n = s->dependentIcons.first; n;) {
        CharSlotIcon* next = n->next;
        if (n->scene)
            CharIcon_ReleaseScene(static_cast<RyGScene*>(n->scene));
        delete n;
        n = next;
    }
    s->dependentIcons = {};
    if (s->context) {
        CharTable_UnloadContext(nullptr, s->context);
        if (gResourceLoader)
            ResourceLoader_FreeContext(gResourceLoader, &s->context);
        s->context = nullptr;
    }
    // Rewinds the arena for the next load, which is sound only now that the scenes and the context
    // are gone.
    s->arenaCurrent = s->arenaStart;
    // Leaving the ready state lets StartLoad work on this slot again.
    s->state.store(kCharSlotQueued, std::memory_order_release);
    // Only a slot whose character went into the sound set needs the set rebuilt.
    if (s->soundsRefreshed) {
        s->soundsRefreshed = 0;
        RefreshSounds(pool);
    }
}

void WaitForJob(CharSlot* s)
{
    if (s->job.load(std::memory_order_acquire))
        RyBgProcFlush();
}

} // namespace

void CharSlots_Init(CharSlotPool* pool, uint8_t** arena, uint8_t* arenaEnd, int32_t count, uint32_t slotSize)
{
    if (!pool || !arena || !*arena || !arenaEnd)
        return;
    // Counts the slots of all three lists, so a repeated call only tops the pool up: with 1 free
    // and 1 in use, a count of 4 adds 2.
    while (pool->free.count + pool->released.count + pool->inUse.count < count) {
        // The first test keeps a negative difference from turning into a huge unsigned size. An
        // arena with room for two and a half slots yields two.
        if (*arena > arenaEnd || uint64_t(arenaEnd - *arena) < slotSize)
            return;
        auto* s = new (std::nothrow) CharSlot;
        if (!s)
            return;
        s->arenaStart = s->arenaCurrent = *arena;
        s->arenaEnd = *arena + slotSize;
        *arena += slotSize;
        Append(pool->free, s);
    }
}

void CharSlots_Request(CharSlotPool* pool, ResContext* world, int32_t id)
{
    if (!pool || id < 0)
        return;
    // A character has at most one slot in use; further requests only add a user, and each needs
    // its own release.
    if (CharSlot* s = Holding(pool->inUse, id)) {
        ++s->uses;
        return;
    }
    // Without a free slot the request is dropped. Released slots do not count until an update has
    // unloaded them.
    CharSlot* s = pool->free.first;
    if (!s)
        return;
    Unlink(pool->free, s);
    Append(pool->inUse, s);
    s->id = int16_t(id);
    s->uses = 1;
    StartLoad(pool, s, world);
}

void CharSlots_Release(CharSlotPool* pool, int32_t id)
{
    CharSlot* s = pool ? Holding(pool->inUse, id) : nullptr;
    if (!s || --s->uses > 0)
        return;
    // The id is wiped at once, so a new request for the same character takes another slot rather
    // than reviving this one.
    s->id = -1;
    s->releaseStamp = Frame();
    Unlink(pool->inUse, s);
    Append(pool->released, s);
}

void CharSlots_Update(CharSlotPool* pool)
{
    if (!pool)
        return;
    const uint32_t now = Frame();
    for (CharSlot* s = pool->released.first; s;) {
        // Read before the move, because Append clears the slot's next link and would end the walk
        // early.
        CharSlot* next = s->next;
        // One still loading is unloaded once its job is done.
        if (now - s->releaseStamp > 1 && !s->job.load(std::memory_order_acquire)) {
            Unload(pool, s);
            Unlink(pool->released, s);
            Append(pool->free, s);
        }
        s = next;
    }
    // However many slots became ready, the sound set is rebuilt once per update.
    bool refresh = false;
    for (CharSlot* s = pool->inUse.first; s; s = s->next)
        if (s->state.load(std::memory_order_acquire) == kCharSlotReady && !s->soundsRefreshed) {
            s->soundsRefreshed = 1;
            refresh = true;
        }
    if (refresh)
        RefreshSounds(pool);
}

// Blocks the calling thread until no slot in use is loading. Failed slots do not count as busy, so
// the wait also ends when a load fails, and callers must still check readiness.
void CharSlots_LoadAllNow(CharSlotPool* pool, ResContext* world)
{
    if (!pool)
        return;
    for (CharSlot* s = pool->inUse.first; s; s = s->next)
        StartLoad(pool, s, world);
    for (;;) {
        bool busy = false;
        for (CharSlot* s = pool->inUse.first; s; s = s->next) {
            const uint32_t state = s->state.load(std::memory_order_acquire);
            busy = busy || state == kCharSlotLoading || (state == kCharSlotQueued && s->job.load());
        }
        if (!busy)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

int32_t CharSlots_IsReady(CharSlotPool* pool, int32_t id, int32_t fallback)
{
    // A slot holding the id decides alone: while it loads the answer is 0, even with the fallback
    // set.
    if (CharSlot* s = pool ? Holding(pool->inUse, id) : nullptr)
        return s->state.load(std::memory_order_acquire) == kCharSlotReady ? 1 : 0;
    if (fallback && pool)
        return LoadedInLevel(id);
    return 0;
}

CharSlot* CharSlots_FindSlot(CharSlotPool* pool, int32_t id)
{
    return pool && id >= 0 ? Holding(pool->inUse, id) : nullptr;
}

void* CharSlots_FindIconScene(CharSlotPool* pool, int32_t id)
{
    if (!pool || id < 0)
        return nullptr;
    for (CharSlot* s = pool->inUse.first; s; s = s->next) {
        if (s->state.load(std::memory_order_acquire) != kCharSlotReady)
            continue; // the job still writes the icons
        if (s->id == id)
            return s->iconScene;
        for (CharSlotIcon* n = s->dependentIcons.first; n; n = n->next)
            if (n->id == id)
                return n->scene;
    }
    return nullptr;
}

// Released slots become free, but those in use keep their place, id and users, so
// CharSlots_LoadAllNow can bring the same characters back.
void CharSlots_UnloadAll(CharSlotPool* pool)
{
    if (!pool)
        return;
    while (CharSlot* s = pool->released.first) {
        WaitForJob(s);
        Unload(pool, s);
        Unlink(pool->released, s);
        Append(pool->free, s);
    }
    for (CharSlot* s = pool->inUse.first; s; s = s->next) {
        WaitForJob(s);
        Unload(pool, s);
    }
}

void CharSlots_Shutdown(CharSlotPool* pool)
{
    if (!pool)
        return;
    while (CharSlot* s = pool->inUse.first) {
        // Forces the count to one so that a single release retires the slot, whatever users
        // remain.
        s->uses = 1;
        CharSlots_Release(pool, s->id);
    }
    // Free slots pass through the same steps, which find nothing left to release in them. The
    // arena memory itself is not freed here.
    for (CharSlotList* list : {&pool->released, &pool->free})
        while (CharSlot* s = list->first) {
            WaitForJob(s);
            Unload(pool, s);
            Unlink(*list, s);
            delete s;
        }
}

CharSlotPool gCharSlotPool;
