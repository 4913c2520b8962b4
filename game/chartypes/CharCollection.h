#pragma once

// The character collection: the playable characters the player can unlock,
// read from "chars\collection.txt" with each one's unlock condition, price,
// flags, grid category and entry code; whether a type is available, and
// unlocking.

#include <cstdint>

struct RyParser;

enum CollectCondition : uint8_t {
    kCollectFree = 0,
    kCollectStory = 1,
    kCollectAreaComplete = 2,
    kCollectAllEpisodes = 3,
    kCollectAllHeroEpisodes = 4,
    kCollectAnyHeroEpisode = 5,
    kCollectAllVillainEpisodes = 6,
    kCollectAnyVillainEpisode = 7,
    kCollectAllDoravavu = 8,
    kCollectZorezir = 9,
    kCollectGoldBricks = 10,
    kCollectHundredPercent = 11,
    kCollectSuperCounter = 12,
};

constexpr uint8_t kCollectDebugOnly = 0x1;
constexpr uint8_t kCollectCustomiserParts = 0x2;
constexpr uint8_t kCollectBuyInShop = 0x4;
constexpr uint8_t kCollectCounts = 0x8;
constexpr uint8_t kCollectRepeated = 0x10;
constexpr uint8_t kCollectToken = 0x20;
constexpr uint8_t kCollectFirstOfCategory = 0x40;

struct CollectionRecord {
    int16_t type = -1;
    uint8_t condition = kCollectFree;
    int8_t conditionValue = -1; // the area (kind 2) or the super counter (kind 12)
    uint32_t price = 0;
    uint8_t flags = 0;
    int8_t category = -1;
    uint16_t goldBricks = 0;
    char code[16] = {};
};

constexpr int32_t kCollectionCategories = 32;
constexpr int32_t kCollectionCategoryMembers = 12;
// Enough for every type of the character list.
constexpr int32_t kCollectionMaxTypes = 704;
constexpr uint16_t kNotCollected = 0xFFFF;

struct CollectionState {
    CollectionRecord* records = nullptr; // null: no collection
    int32_t count = 0;
    int32_t counted = 0; // records that count towards completion
    int32_t categoryCount[kCollectionCategories] = {};
    int16_t members[kCollectionCategories][kCollectionCategoryMembers] = {};
    float cyclePeriod[kCollectionCategories] = {};
    float cycleTimer[kCollectionCategories] = {};
    // Each type's collection index (kNotCollected: none).
    uint16_t typeIndex[kCollectionMaxTypes];
    // What the start-up's collection set-up gives: its count.
    int32_t setupValue = 0;
    CollectionState();
};
extern CollectionState gCollection;

// Reads the lines into records at the cursor (aligned to 4); records that
// would pass the end are not written and end the read. A missing file leaves
// no collection.
void Collection_Load(const char* path, uint8_t** cursor, uint8_t* end);
void Collection_Read(RyParser* parser, uint8_t** cursor, uint8_t* end);
void Collection_Setup(int32_t value, uint8_t** cursor, uint8_t* end);
// Back to no collection (tests, a new load).
void Collection_Clear();

int32_t Collection_IsLoaded();
// The character-list entry flag (bit 2 of its entry flags byte) that ties a
// type to the area whose kit character it is, and that area's progress entry
// byte and bit which make the type available.
constexpr uint8_t kListLinkedArea = 0x4;
constexpr uint32_t kAreaEntryLinkedByte = 9;
constexpr uint8_t kAreaLinkedTypeBit = 0x1;
// 0 not available, 1 available, 2 available through its linked area; with
// checkAreaList, bonus play allows only the current area's listed characters.
int32_t CharType_IsAvailable(int32_t type, int32_t area, int32_t checkAreaList);

// 1 when the type has a record in the collection.
int32_t Collection_HasType(int32_t type);
// 1 when the type became available; 0 without save data or when it was.
int32_t CharType_Unlock(int32_t type);
// Free records (no condition, no price) become available.
void Collection_UnlockFree();
// The index of the type's record in the array (the collection's when null), or -1.
int32_t IdTable_Find(int32_t type, const CollectionRecord* records, int32_t count);
// The same lookup under the name the script conditions use.
inline int32_t IdTable28_Find(int32_t type, const CollectionRecord* records = nullptr, int32_t count = 0)
{
    return IdTable_Find(type, records, count);
}
// The first record's price of the type (with that condition value; -1 any), or -1.
int32_t Collection_GetPrice(int32_t type, int32_t conditionValue);
inline int32_t Character_GetPrice(int32_t type, int32_t conditionValue) { return Collection_GetPrice(type, conditionValue); }
int32_t Collection_HasCustomiserParts(int32_t type);
// Token characters that count: total, and how many of them are unlocked.
void Collection_CountTokens(int32_t* total, int32_t* unlocked);
// a / b rounded up for positive values.
int32_t Math_CeilDiv(int32_t a, int32_t b);

// A filtered copy (or the whole) of the collection, as the grids and the
// shop show it.
constexpr uint32_t kViewShowAll = 0x2;
constexpr uint32_t kViewBuilt = 0x10000;
constexpr uint32_t kViewOnePerCategory = 0x40000;

struct CollectionView {
    CollectionRecord* records = nullptr;
    uint16_t columns = 1;
    uint16_t count = 0;
    int32_t callerWords[2] = {};
    int32_t callerValue = 0;
    uint32_t flags = 0;
    float scales[2] = {1.0f, 1.0f};
    uint16_t notDebug = 0; // records that are not debug-only
};

// What a built view keeps out. Masks test the character list's class flags
// and the types' runtime flags; category -1 takes every condition value.
struct CollectionViewFilter {
    uint32_t exclude = 0;
    uint32_t required = 0;
    uint32_t requiredRuntime = 0;
    bool shopOnly = false;
    bool tokenOnly = false;
    int32_t category = -1;
};
using CollectionViewCallback = bool (*)(void* owner, int32_t type, const CollectionRecord* record);

// The next built view shows one member per category (one-shot).
extern uint8_t gCollectionOnePerCategoryRequest;
// Each type's runtime flags that views filter on.
extern uint32_t gCharTypeRuntimeFlags[kCollectionMaxTypes];

// The view over the whole collection; every record's type gets its position.
void CollectionView_InitAll(int32_t wordA, int32_t wordB, CollectionView* view, int32_t columns, int32_t value);
// Copies the records passing the filter to the cursor (aligned to 4), never
// past end; with allTypes a cleared record for every passing character type.
void CollectionView_Build(void* owner, int32_t wordA, int32_t wordB, CollectionView* view,
                          const CollectionViewFilter& filter, int32_t columns, uint8_t** cursor, uint8_t* end,
                          bool allTypes, int32_t value, CollectionViewCallback callback);
int32_t CollectionView_IndexOf(int32_t type, const CollectionView* view);
// The type's record in the view, else the first of the same category, else -1.
int32_t CollectionView_FindForType(const CollectionView* view, int32_t type);
// Available types of the view whose class flags masked equal the value; the
// first two through first and second (-1 none).
int32_t Collection_ListAvailable(const CollectionView* view, uint32_t mask, uint32_t value, int16_t* ids,
                                 int32_t* first, int32_t* second);
