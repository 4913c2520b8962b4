/*
 * Keeps the shared lists through which loaded scenes are drawn and animated. Registering a scene
 * enters its animated-texture set, its texture animations and its display record, and the display
 * record in turn brings its command references into one list sorted by value. Unregistering takes
 * the same things out again and tolerates a scene that was never entered. The display table with
 * its sorted list and the animation player each have their own critical section, created on first
 * use. The lists are linked through the records themselves or through a fixed pool, so a record
 * must be taken out before its memory goes.
 */
#include "ry2api/ry3d/ryscenerender.h"

#include "ry2api/ry3d/ryscenedlistset.h"
#include "ry2api/ry3d/ryscenegeometry.h"
#include "ry2api/ry3d/ryscenelights.h"

#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/rytexanimset.h"

#include "ry2api/rycore/rystring.h"
#include "ry2api/rycore/rythread_gen.h"
#include "platform/foundation/system/CDebugLog.h"

#include <algorithm>
#include <cstring>
#include <mutex>

RyTexAnimSet* ryAnimTexSetList = nullptr;

RySceneDisplay* rySceneDisplayTable[RY_SCENE_DISPLAY_TABLE_SIZE];
uint32_t rySceneDisplayCount = 0;
int32_t ryDisplaySortBias = 0;
RySceneCommandRef* ryDisplaySortedList = nullptr;
uint32_t ryDisplaySortedCount = 0;
RySceneDisplaySecondary* ryDisplaySecondaryChain = nullptr;
int ryDisplayTableLockId = 0;
int ryTexAnimPlayerLockId = 0;

namespace {

constexpr uint32_t kDrawable = 1u << 4;
// Set in a command reference while it is linked into the sorted list; insertion and removal rely
// on it instead of searching.
constexpr uint32_t kListed = 1u << 0;

// Numbered sections made on first use; holding one is recursive.
class SectionHold {
public:
    explicit SectionHold(int* id)
    {
        static std::once_flag made[2];
        // One flag for each of the two sections, chosen by the address of the id: whatever is not
        // the display-table id uses the second flag. A third section would need a flag of its own,
        // or its id might never be created.
        std::call_once(made[id == &ryDisplayTableLockId ? 0 : 1], [id] {
            if (*id < 1) *id = RyCriticalSectionCreate();
        });
        id_ = *id;
        if (id_ > 0) RyCriticalSectionEnter(id_, 1);
    }
    ~SectionHold()
    {
        if (id_ > 0) RyCriticalSectionLeave(id_);
    }
    // A copy would leave the section a second time.
    SectionHold(const SectionHold&) = delete;
    SectionHold& operator=(const SectionHold&) = delete;

private:
    int id_;
};

// Keeps the list ascending, equal values in order of insertion. With 10, 30, 40 listed and the
// hint at 30, a 35 is placed after looking only at 40; a 20 makes the hint useless and the walk
// starts from the head. The caller holds the display-table section.
void SortedInsert(RySceneCommandRef* e, RySceneCommandRef** hint)
{
    // References of one display mostly come in order: walk on from the last one.
    RySceneCommandRef* after = *hint && (*hint)->flags & kListed && (*hint)->value <= e->value ? *hint : nullptr;
    RySceneCommandRef* at = after ? after->next : ryDisplaySortedList;
    while (at && at->value <= e->value) {
        after = at;
        at = at->next;
    }
    e->prev = after;
    e->next = at;
    if (after) after->next = e;
    else ryDisplaySortedList = e;
    if (at) at->prev = e;
    e->flags |= kListed;
    ++ryDisplaySortedCount;
    *hint = e;
}

void SortedRemove(RySceneCommandRef* e)
{
    // Makes a second removal harmless, and lets unregistration pass over references that were
    // never linked.
    if (!(e->flags & kListed)) return;
    if (e->prev) e->prev->next = e->next;
    else if (ryDisplaySortedList == e) ryDisplaySortedList = e->next;
    if (e->next) e->next->prev = e->prev;
    e->next = e->prev = nullptr;
    e->flags &= ~kListed;
    --ryDisplaySortedCount;
}

RyTexAnimPlayerNode g_playerNodes[RY_TEX_ANIM_PLAYER_NODES];
RyTexAnimPlayerNode* g_playerFree = nullptr;
RyTexAnimPlayerNode* g_playerActive = nullptr;
bool g_playerReady = false;

// Chains all nodes into the free list, the last one ending it with null. Both callers already hold
// the player's section, so a plain flag is enough.
void PlayerPoolInit()
{
    if (g_playerReady) return;
    for (uint32_t i = 0; i < RY_TEX_ANIM_PLAYER_NODES; ++i)
        g_playerNodes[i] = {nullptr, i + 1 < RY_TEX_ANIM_PLAYER_NODES ? &g_playerNodes[i + 1] : nullptr, nullptr};
    g_playerFree = &g_playerNodes[0];
    g_playerReady = true;
}

} // namespace

void RySceneDisplayRegister(RySceneDisplay* display)
{
    if (!display) return;
    SectionHold hold(&ryDisplayTableLockId);
    // A display already in the table is left alone; going on would link its secondary record a
    // second time and turn the chain into a loop.
    for (uint32_t i = 0; i < rySceneDisplayCount; ++i)
        if (rySceneDisplayTable[i] == display) return;
    // A full table leaves the record without an entry, so a later unregistration finds nothing to
    // undo.
    if (rySceneDisplayCount == RY_SCENE_DISPLAY_TABLE_SIZE) {
        CDebugLog::GetInstance()->Log("ry3d", kLogWarning, "Scene display table full: %s is not drawn",
                                      display->sourcePath ? reinterpret_cast<const char*>(display->sourcePath) : "?");
        return;
    }
    rySceneDisplayTable[rySceneDisplayCount++] = display;
    display->flags |= kDrawable;
    display->visible = 1;
    RySceneCommandRef* hint = nullptr;
    for (uint32_t i = 0; display->refs && i < display->refCount; ++i) {
        RySceneCommandRef* e = &display->refs[i];
        // Linking a listed reference again would break the list, and the bias would be added
        // twice.
        if (e->flags & kListed) continue;
        // The product wraps as unsigned, so a negative bias lowers the value: 2 adds 0x40000, and
        // -1 adds 0xFFFE0000, which is the same as taking 0x20000 off.
        if (ryDisplaySortBias) e->value += static_cast<uint32_t>(ryDisplaySortBias) * 0x20000u;
        SortedInsert(e, &hint);
    }
    RySceneDisplaySecondary* secondary = display->secondary;
    if (secondary && secondary->count) {
        secondary->link = ryDisplaySecondaryChain;
        ryDisplaySecondaryChain = secondary;
    }
    // The material groups start from clean work areas.
    for (uint32_t i = 0; display->pairRecords && i < display->pairCount; ++i)
        if (RySceneCommandPair* pair = display->pairRecords[i])
            if (pair->state) std::memset(pair->state, 0, 6 * sizeof(uint32_t));
}

void RySceneDisplayUnregister(RySceneDisplay* display)
{
    if (!display) return;
    SectionHold hold(&ryDisplayTableLockId);
    uint32_t at = 0;
    while (at < rySceneDisplayCount && rySceneDisplayTable[at] != display) ++at;
    if (at == rySceneDisplayCount) return;
    display->flags &= ~kDrawable;
    for (uint32_t i = 0; display->refs && i < display->refCount; ++i) SortedRemove(&display->refs[i]);
    if (RySceneDisplaySecondary* secondary = display->secondary) {
        // Walks the links rather than the records, so the head of the chain needs no case of its
        // own.
        for (RySceneDisplaySecondary** link = &ryDisplaySecondaryChain; *link; link = &(*link)->link)
            if (*link == secondary) {
                *link = secondary->link;
                break;
            }
        secondary->link = nullptr;
    }
    // Closes the gap by shifting, not by moving the last entry in, so the table stays in order of
    // registration. RySceneFindLoaded returns the first match and depends on that order.
    for (uint32_t i = at + 1; i < rySceneDisplayCount; ++i) rySceneDisplayTable[i - 1] = rySceneDisplayTable[i];
    rySceneDisplayTable[--rySceneDisplayCount] = nullptr;
}

void RySetSceneVisible(RyRenderState*, const RyGScene* scene, uint8_t visible)
{
    // A scene's one table entry is its display record, while that is drawable:
    // the frame sets every slot's byte, so no walk of the table.
    RySceneDisplay* display = scene ? scene->displayRecord : nullptr;
    if (display && (display->flags & kDrawable) && display->scene == scene) display->visible = visible;
}

bool RySceneShown(const RyGScene* scene)
{
    const RySceneDisplay* display = scene ? scene->displayRecord : nullptr;
    // A scene counts as shown unless a drawable record says otherwise: without a display record,
    // or with bit 4 clear, the visible byte is not consulted.
    return !display || !(display->flags & kDrawable) || display->visible;
}

// Does not look for duplicates: the same array added twice takes two nodes, and each removal gives
// back the newer one first.
bool RyTexAnimPlayerAdd(RySceneTexAnim* entries)
{
    if (!entries) return false;
    SectionHold hold(&ryTexAnimPlayerLockId);
    PlayerPoolInit();
    RyTexAnimPlayerNode* node = g_playerFree;
    if (!node) return false;
    g_playerFree = node->next;
    node->value = entries;
    node->prev = nullptr;
    node->next = g_playerActive;
    if (g_playerActive) g_playerActive->prev = node;
    g_playerActive = node;
    return true;
}

void RyTexAnimPlayerRemove(RySceneTexAnim* entries)
{
    if (!entries) return;
    SectionHold hold(&ryTexAnimPlayerLockId);
    PlayerPoolInit();
    RyTexAnimPlayerNode* node = g_playerActive;
    while (node && node->value != entries) node = node->next;
    if (!node) return;
    if (node->prev) node->prev->next = node->next;
    else g_playerActive = node->next;
    if (node->next) node->next->prev = node->prev;
    *node = {nullptr, g_playerFree, nullptr};
    g_playerFree = node;
}

RyTexAnimPlayerNode* RyTexAnimPlayerActive()
{
    SectionHold hold(&ryTexAnimPlayerLockId);
    return g_playerActive;
}

void RyAnimTexSetListPush(RyTexAnimSet* set)
{
    if (!set)
        return;
    // The set must not be in the list yet. Pushing the current head again would make it its own
    // successor, and a walk would not end.
    set->listPrevious = nullptr;
    set->listNext = ryAnimTexSetList;
    if (ryAnimTexSetList)
        ryAnimTexSetList->listPrevious = set;
    ryAnimTexSetList = set;
}

void RyAnimTexSetListRemove(RyTexAnimSet* set)
{
    if (!set)
        return;
    // Membership is found by walking, because the links cannot tell: a set alone in the list has
    // both links null, just like one that was never pushed.
    bool listed = false;
    for (RyTexAnimSet* s = ryAnimTexSetList; s && !listed; s = s->listNext)
        listed = s == set;
    if (!listed)
        return;
    if (set->listPrevious)
        set->listPrevious->listNext = set->listNext;
    else
        ryAnimTexSetList = set->listNext;
    if (set->listNext)
        set->listNext->listPrevious = set->listPrevious;
    set->listPrevious = set->listNext = nullptr;
}

RyGScene* RySceneFindLoaded(const char* text)
{
    if (!text)
        return nullptr;
    SectionHold hold(&ryDisplayTableLockId);
    for (uint32_t i = 0; i < rySceneDisplayCount; ++i) {
        const RyGScene* scene = rySceneDisplayTable[i] ? rySceneDisplayTable[i]->scene : nullptr;
        const RyAlignedBuffer& path = scene ? scene->display.sourcePath : RyAlignedBuffer{};
        if (!path.data || !path.size)
            continue;
        // The stored path need not end in a terminator inside its buffer.
        char name[256];
        // At most the first 255 bytes of the path are searched, which leaves one for the
        // terminator.
        const size_t n = std::min<size_t>(path.size, sizeof name - 1);
        std::memcpy(name, path.data, n);
        name[n] = '\0';
        if (RyStrIStr(name, text))
            return const_cast<RyGScene*>(scene);
    }
    return nullptr;
}

void RySceneRegister(RyGScene* scene)
{
    if (!scene)
        return;
    auto* set = static_cast<RyTexAnimSet*>(scene->animTexSet);
    // Sets of version 3 and below stay out of the list; RyAnimTexSetListRemove later finds them
    // missing and does nothing.
    if (set && set->version > 3) {
        RyAnimTexSetListPush(set);
        if (scene->displayRecord && scene->displayRecord->materials)
            set->materials = scene->displayRecord->materials;
    }
    // Without a player node the scene's texture animations do not run.
    if (scene->texAnimCount && scene->texAnims)
        RyTexAnimPlayerAdd(scene->texAnims);
    if (scene->displayRecord) {
        RySceneDisplayRegister(scene->displayRecord);
        // The scene's materials draw through its own display-list set.
        RySceneDListSetMake(scene);
        // Scene handles reach the scene draw through the scene's record.
        RySceneGeometryMake(scene);
    }
}

void RySceneUnregister(RyGScene* scene)
{
    if (!scene)
        return;
    // Goes backwards through RySceneRegister: what was built on top of the display record is taken
    // down before the record leaves the table.
    RySceneGeometryUnmake(scene);
    RySceneDListSetUnmake(scene);
    if (scene->displayRecord)
        RySceneDisplayUnregister(scene->displayRecord);
    if (scene->texAnims)
        RyTexAnimPlayerRemove(scene->texAnims);
    RyAnimTexSetListRemove(static_cast<RyTexAnimSet*>(scene->animTexSet));
    RySceneLightListUnlink(scene->lights);
}

void RySceneUnregisterSlot(const RyMemArena* slot)
{
    if (!slot)
        return;
    // Collects first and unregisters afterwards, because each removal shifts the table. With two
    // scenes of the slot at 0 and 1, removing the first during the walk would move the second to 0
    // while the index went on to 1. The array is as large as the table, so it cannot overflow.
    RyGScene* scenes[RY_SCENE_DISPLAY_TABLE_SIZE];
    uint32_t n = 0;
    {
        SectionHold hold(&ryDisplayTableLockId);
        for (uint32_t i = 0; i < rySceneDisplayCount; ++i) {
            RyGScene* scene = rySceneDisplayTable[i]->scene;
            if (scene && scene->arenaSlot == slot)
                scenes[n++] = scene;
        }
    }
    for (uint32_t i = 0; i < n; ++i)
        RySceneUnregister(scenes[i]);
}
