/*
 * Loads character types into a resource context, either directly with the types the extra-model
 * rules bring along, or one at a time on the background thread. The hub update chooses a type,
 * puts it in gCharStreamRequest and posts a job; the job loads it, stores it in
 * gCharStreamLastLoaded on success and then clears the request. No new choice is made until both
 * atomics are back at -1, so the last loaded type must be taken for streaming to go on.
 */
#include "game/characters/CharTypeStreaming.h"

#include "game/characters/CharacterCreate.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharIcons.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharLoading.h"
#include "game/chartypes/CharTable.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelHelpers.h"
#include "game/levels/SpecialNames.h"
#include "game/chartypes/CharCollection.h"
#include "game/basics/GameMaths.h"
#include "gameapi/charsys/CharDefTables.h"
#include "game/basics/GameRandom.h"
#include "ry2api/rycore/PC/bgproc_pc.h"

#include <cmath>

ResContext* gCharStreamContext = nullptr;
CharStreamRegion gCharStreamRegion;
namespace {
// Addresses of the three arena words rather than their values, so each read sees where the top
// stands now.
uint8_t* const* gRegionWords[3] = {};
} // namespace
std::atomic<int32_t> gCharStreamRequest{-1};
std::atomic<int32_t> gCharStreamLastLoaded{-1};
float gCharStreamRetryDelay = 0.0f;
float gCharStreamRequestTimer = 0.0f;
const int16_t* const* gCharStreamWishLists[2] = {};

int32_t CharTypes_IsRandomCandidate(int32_t type)
{
    if (type < 0 || type >= gCharListCount || !gCharList || (gCharList[type].kindFlags & kStreamExcludedClasses))
        return 0;
    return CharType_IsAvailable(type, -1, 0) != 0 ? 1 : 0;
}

namespace {

// One type with its model into the context; its record there.
void* LoadType(int32_t type, ResContext* context)
{
    const CharIdItem one[] = {{int16_t(type), 1, 0}, {kCharIdListEnd, 0, 0}};
    APILoadCharactersAndModels(nullptr, one, context, 1, nullptr, 0);
    return CharTable_FindRecord(nullptr, context, type);
}

// Up to four types the extra-model rules bring with the type; their count.
int32_t Dependents(int32_t type, int16_t* out)
{
    const CharIdItem one[] = {{int16_t(type), 1, 0}, {kCharIdListEnd, 0, 0}};
    CharIdItem found[5];
    CharList_CollectDependentIds(one, 1, gExtraModelRules, found, 5, 0);
    int32_t n = 0;
    while (n < 4 && found[n].id != kCharIdListEnd) {
        out[n] = found[n].id;
        ++n;
    }
    return n;
}

int32_t LoadedCount()
{
    int32_t n = 0;
    for (int32_t t = 0; t < gCharListCount; ++t)
        n += Character_LoadedRecord(t) ? 1 : 0;
    return n;
}

void LoadIcons(int32_t type)
{
    const CharIdItem one[] = {{int16_t(type), 1, 0}, {kCharIdListEnd, 0, 0}};
    CharIcons_LoadForList(one, 0, nullptr, nullptr);
    SpecialNames_ResolveIconNames(gCurrentWorld, CharIcon_GetScene(type));
}

// A type whose load failed was flagged by CharTypes_LoadOnDemand and is not tried again. Classes
// are not looked at here, so a remembered or wished type may belong to a class the random choice
// leaves out.
bool Acceptable(int32_t type)
{
    if (type < 0)
        return false;
    if (Character_LoadedRecord(type))
        return false;
    return !CharFlags_Test(type);
}

int32_t ChooseNext()
{
    const PlayerTable& table = gPlayerTable;
    // Every rememberedA comes before any rememberedB, with four tries at most: two players give
    // A0, A1, B0, B1; one player gives A0, B0 and two empty tries.
    for (int32_t k = 0; k < 4; ++k) {
        int32_t type = -1;
        if (table.count > k)
            type = table.records[k].rememberedA;
        else if (k - table.count < table.count)
            type = table.records[k - table.count].rememberedB;
        if (Acceptable(type))
            return type;
    }
    for (const int16_t* const* list : gCharStreamWishLists)
        for (const int16_t* const* id = list; id && *id; ++id)
            if (Acceptable(**id))
                return **id;
    const int32_t n = gCharListCount;
    int32_t candidates = 0;
    for (int32_t t = 0; t < n; ++t)
        if (Acceptable(t) && CharTypes_IsRandomCandidate(t))
            ++candidates;
    if (!candidates)
        return -1;
    const uint32_t r = static_cast<uint16_t>(Game_Random());
    // The added 1 keeps the pick below the count: for 3 candidates the divisor is 21846, and the
    // highest draw, 65535, gives 2. The pass below must use the same test as the count above.
    int32_t pick = static_cast<int32_t>(r / (0xFFFFu / static_cast<uint32_t>(candidates) + 1u));
    for (int32_t t = 0; t < n; ++t)
        if (Acceptable(t) && CharTypes_IsRandomCandidate(t) && pick-- == 0)
            return t;
    return -1;
}

void LoadPendingJob(RyBgProcMessage*)
{
    CharTypes_LoadPending();
}

} // namespace

// The load takes no flags.
int32_t CharTypes_LoadOnDemand(int32_t type, ResContext* context, int32_t, int32_t withIcons, CharTypeList* list)
{
    if (!LoadType(type, context)) {
        CharFlags_Set(type);
        return 0;
    }
    int16_t dependents[4] = {-1, -1, -1, -1};
    const int32_t count = Dependents(type, dependents);
    for (int32_t i = 0; i < count; ++i) {
        // A dependent is listed at the head whether or not its load succeeds, so the list runs in
        // reverse order. The caller owns the nodes.
        if (list) {
            CharTypeListNode* node = new CharTypeListNode;
            node->id = dependents[i];
            node->next = list->head;
            list->head = node;
            ++list->count;
        }
        LoadType(dependents[i], context);
    }
    if (withIcons)
        LoadIcons(type);
    // The loaded definitions' action tables, rebuilt for the context.
    CharTable_ForEachRecord(
        nullptr, context,
        [](CharRecord* record, CharListEntry*, void* c) {
            if (record->definition)
                CharDef_BuildAnimTable(record->definition, static_cast<ResContext*>(c));
        },
        context);
    return 1;
}

void CharTypes_LoadPending()
{
    const int32_t type = gCharStreamRequest.load(std::memory_order_acquire);
    if (type >= 0 && CharTypes_LoadOnDemand(type, gCharStreamContext, 0, 1, nullptr))
        gCharStreamLastLoaded.store(type, std::memory_order_release);
    // Cleared last, and on failure too: the main thread reads the request first, so once it sees
    // this -1 it also sees the last loaded type.
    gCharStreamRequest.store(-1, std::memory_order_release);
}

uintptr_t CharTypes_StreamReserve(uintptr_t regionSize)
{
    // The share is 4/27 of the region, rounded up to a multiple of 1024: 7077888 bytes need
    // 1048576, while 14155777 bytes need 2097153, which becomes 2098176.
    const double need = std::ceil(static_cast<double>(regionSize) / 7077888.0 * 1048576.0);
    return (static_cast<uintptr_t>(need) + 1023u) & ~uintptr_t{1023};
}

int32_t CharTypes_TakeLastLoaded()
{
    return gCharStreamLastLoaded.exchange(-1, std::memory_order_acq_rel);
}

void CharTypes_StreamNextNeeded()
{
    const int32_t menu = Menu_GetCurrentId();
    if (menu == 17 || (menu >= 0 && Menu_IsInFixedSet(menu)))
        return;
    if (gCharStreamRequest.load(std::memory_order_acquire) != -1 ||
        gCharStreamLastLoaded.load(std::memory_order_acquire) != -1)
        return;
    // A busy thread sets the delay anew on each call, and it counts down only once the thread is
    // idle. With 0.03 s frames, four calls then wait and the fifth goes on.
    if (RyBgProcGetState()) {
        gCharStreamRetryDelay = 0.1f;
        return;
    }
    if (gCharStreamRetryDelay > 0.0f) {
        gCharStreamRetryDelay -= Game_FrameTime;
        return;
    }
    if (LoadedCount() >= 254)
        return;
    // The level records keep no no-streaming flag: every level streams types.
    if (gRegionWords[0] && gRegionWords[1] && gRegionWords[2])
        gCharStreamRegion = CharStreamRegion{reinterpret_cast<uintptr_t>(*gRegionWords[0]),
                                             reinterpret_cast<uintptr_t>(*gRegionWords[1]),
                                             reinterpret_cast<uintptr_t>(*gRegionWords[2])};
    // The end is compared with the top before the subtraction, as the unsigned difference would
    // otherwise wrap to a huge free space.
    const CharStreamRegion& r = gCharStreamRegion;
    // A region of no size (not set up) has no room for a type.
    if (r.end <= r.start || r.end < r.top || r.end - r.top < CharTypes_StreamReserve(r.end - r.start))
        return;
    const int32_t type = ChooseNext();
    if (type < 0)
        return;
    // Stored before the post: a job that ran first would find -1 and finish, leaving the request
    // set with no job to clear it.
    gCharStreamRequest.store(type, std::memory_order_release);
    gCharStreamRequestTimer = 0.0f;
    RyBgProcPost(LoadPendingJob, nullptr, nullptr, 0);
}

void CharTypes_FollowRegion(uint8_t* const* start, uint8_t* const* top, uint8_t* const* end)
{
    // All three or none, so the region never mixes followed words with old values.
    const bool all = start && top && end;
    gRegionWords[0] = all ? start : nullptr;
    gRegionWords[1] = all ? top : nullptr;
    gRegionWords[2] = all ? end : nullptr;
}

void HubCharacterStateUpdate()
{
    CharTypes_StreamNextNeeded();
    CharTypes_TakeLastLoaded();
}

void CharTypeList_Clear(CharTypeList* list)
{
    if (!list)
        return;
    while (CharTypeListNode* n = list->head) {
        list->head = n->next;
        delete n;
    }
    list->count = 0;
}
