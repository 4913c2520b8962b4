/*
 * Reads the character collection from text into records in the caller's arena, and answers from
 * them which characters exist, cost something, count or can be used. Reading fills the global
 * state, whose type index decides whether a type belongs to the collection; availability and
 * unlocking then combine that with the save data. Views are lists of records for display: one kind
 * shares the collection's array, the other copies the records that pass a filter into an arena.
 * Records are not owned here, so the arenas must outlive the collection and its views.
 */
#include "game/chartypes/CharCollection.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/chartypes/CharList.h"
#include "game/levels/AreaTable.h"
#include "game/levels/AreaText.h"
#include "game/levels/GameWorld.h"
#include "game/app/GameIdentity.h"
#include "game/app/GameRules.h"
#include "game/app/PlayModes.h"
#include "game/progress/SaveData.h"
#include "game/app/NeighbourSteps.h"
#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/rystring.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

CollectionState::CollectionState()
{
    // Zero is a valid record index, so every slot needs the explicit marker for "no record".
    for (uint16_t& i : typeIndex)
        i = kNotCollected;
}

CollectionState gCollection;

namespace {

constexpr int32_t kDebugLevelBytes = 64;

struct Keyword {
    const char* word;
    uint8_t condition;
};
constexpr Keyword kPlainConditions[] = {
    {"story", kCollectStory},
    {"all_episodes_complete", kCollectAllEpisodes},
    {"all_hero_episodes_complete", kCollectAllHeroEpisodes},
    {"any_hero_episode_complete", kCollectAnyHeroEpisode},
    {"all_villain_episodes_complete", kCollectAllVillainEpisodes},
    {"any_villain_episode_complete", kCollectAnyVillainEpisode},
    {"all_doravavu_complete", kCollectAllDoravavu},
    {"zorezir", kCollectZorezir},
    {"100_percent", kCollectHundredPercent},
};

// Guards each index into the per-type arrays, which have kCollectionMaxTypes slots.
bool ValidType(int32_t type) { return type >= 0 && type < kCollectionMaxTypes; }

// Takes the next word of the line as a number; a line that ends here gives 0, so "buy_in_shop"
// without a price costs nothing.
int32_t NextInt(RyParser* p)
{
    char word[32];
    return RyParReadWord(p, word, sizeof word) ? RyParParseInt(word) : 0;
}

// One "collect" line's words after the name. matchesDebugLevel is set when
// an "area_complete" names the remembered debug level.
void ReadWords(RyParser* p, CollectionRecord* r, const char* debugLevel, bool* matchesDebugLevel)
{
    char word[64];
    while (RyParReadWord(p, word, sizeof word)) {
        bool plain = false;
        for (const Keyword& k : kPlainConditions)
            if (RyStrICmp(word, k.word) == 0) {
                // A record has one condition, so a later condition word on the line replaces an
                // earlier one.
                r->condition = k.condition;
                plain = true;
            }
        if (plain)
            continue;
        if (RyStrICmp(word, "area_complete") == 0) {
            char area[64];
            int32_t index = -1;
            // The area index goes into a signed byte, hence the limit of 127. An unknown area
            // leaves the condition as it was, but its name has been consumed and is not read as a
            // keyword.
            if (RyParReadWord(p, area, sizeof area) && Area_FindByName(area, &index) && index >= 0 && index <= 127) {
                r->condition = kCollectAreaComplete;
                r->conditionValue = static_cast<int8_t>(index);
                if (debugLevel[0] && RyStrICmp(area, debugLevel) == 0)
                    *matchesDebugLevel = true;
            }
        } else if (RyStrICmp(word, "supercounter_complete") == 0) {
            r->condition = kCollectSuperCounter;
            r->conditionValue = static_cast<int8_t>(NextInt(p));
        } else if (RyStrICmp(word, "gold_bricks") == 0) {
            // A negative count is taken as its size, -40 as 40. The negation is done in 64 bits
            // because the lowest 32-bit value has no positive counterpart in 32.
            const int32_t n = NextInt(p);
            r->condition = kCollectGoldBricks;
            r->goldBricks = static_cast<uint16_t>(n < 0 ? -static_cast<int64_t>(n) : n);
        } else if (RyStrICmp(word, "buy_in_shop") == 0) {
            r->flags |= kCollectBuyInShop;
            r->price = static_cast<uint32_t>(NextInt(p));
        } else if (RyStrICmp(word, "token") == 0) {
            r->flags |= kCollectToken;
        } else if (RyStrICmp(word, "customiser_parts") == 0) {
            r->flags |= kCollectCustomiserParts;
        } else if (RyStrICmp(word, "cat") == 0) {
            const int32_t n = NextInt(p);
            // Categories index arrays of 32, so 32 and above leave the field alone. Negative
            // numbers mean no category; those below -128 become -1 since the byte could not hold
            // them.
            if (n <= 31)
                r->category = static_cast<int8_t>(n < -128 ? -1 : n);
        } else if (RyStrICmp(word, "cheat_code") == 0) {
            char code[32];
            // Only codes of exactly six characters are taken. The loop runs seven times to copy
            // the terminator too, so "abc12z" is stored as "ABC12Z" and a closing zero.
            if (RyParReadWord(p, code, sizeof code) && std::strlen(code) == 6)
                for (int32_t i = 0; i < 7; ++i)
                    r->code[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(code[i])));
        } else if (RyStrICmp(word, "debug") == 0 || RyStrICmp(word, "debug_only") == 0) {
            r->flags |= kCollectDebugOnly;
        }
    }
}

// The save's byte for the type, or null when there is no save data or the type lies past the bytes
// the save holds; callers must test for null.
uint8_t* AvailabilityByte(int32_t type)
{
    return gSaveData.characterBytes && ValidType(type) && type < int32_t(SaveLayout::kCharacterByteCount)
               ? gSaveData.characterBytes + type
               : nullptr;
}

bool IsCollected(int32_t type) { return ValidType(type) && gCollection.typeIndex[type] != kNotCollected; }

} // namespace

void Collection_Clear()
{
    gCollection = CollectionState{};
}

void Collection_Read(RyParser* p, uint8_t** cursor, uint8_t* end)
{
    CollectionState& c = gCollection;
    // The set-up value comes from Collection_Setup and not from the text, so it survives a new
    // read while everything else starts again. Collection_Clear does reset it.
    const int32_t keptSetup = c.setupValue;
    c = CollectionState{};
    c.setupValue = keptSetup;
    if (!cursor || !*cursor || !end)
        return;
    uintptr_t at = (reinterpret_cast<uintptr_t>(*cursor) + 3) & ~uintptr_t(3);
    if (at > reinterpret_cast<uintptr_t>(end))
        return;
    CollectionRecord* records = reinterpret_cast<CollectionRecord*>(at);
    // Counts whole records between the aligned start and the end, so a partial one at the tail is
    // never written.
    const int64_t room = (reinterpret_cast<uintptr_t>(end) - at) / sizeof(CollectionRecord);
    char debugLevel[kDebugLevelBytes] = {};
    char word[64];
    while (p && RyParNextLine(p) > 0) {
        if (!RyParReadWord(p, word, sizeof word))
            continue;
        if (RyStrICmp(word, "debug_level") == 0) {
            RyParReadWord(p, debugLevel, sizeof debugLevel);
            continue;
        }
        if (RyStrICmp(word, "collect") != 0 || !RyParReadWord(p, word, sizeof word))
            continue;
        const int32_t type = CharList_FindByName(word);
        if (!ValidType(type))
            continue;
        CollectionRecord r;
        r.type = static_cast<int16_t>(type);
        // The type index is still that of the earlier lines here; it is updated only when this
        // record is stored, so a dropped line does not make a later one repeated.
        if (c.typeIndex[type] != kNotCollected)
            r.flags |= kCollectRepeated;
        bool matchesDebugLevel = false;
        ReadWords(p, &r, debugLevel, &matchesDebugLevel);
        // A record counts when it has a condition other than 100 percent, or has none but is sold
        // in the shop. This runs before the debug test below, so a line dropped there has still
        // raised the total.
        if (r.condition != kCollectFree ? r.condition != kCollectHundredPercent : (r.flags & kCollectBuyInShop) != 0) {
            r.flags |= kCollectCounts;
            ++c.counted;
        }
        // Once a "debug_level" line was read, only later lines whose "area_complete" names that
        // level are kept. Lines above it are already stored and stay.
        if ((r.flags & kCollectDebugOnly) || (debugLevel[0] && !matchesDebugLevel))
            continue;
        // The limit of 65535 records keeps the highest index at 65534, apart from the
        // kNotCollected marker.
        if (c.count >= room || c.count >= 0xFFFF)
            break; // no room left: the rest stays out
        if (r.category >= 0) {
            int32_t& n = c.categoryCount[r.category];
            // A full category does not cost the character its record: the thirteenth member is
            // stored without a category, and never gets the first-of-category flag.
            if (n >= kCollectionCategoryMembers) {
                r.category = -1;
            } else {
                if (n == 0)
                    r.flags |= kCollectFirstOfCategory;
                c.members[r.category][n++] = static_cast<int16_t>(c.count);
            }
        }
        // A repeated type now points to its latest record, while IdTable_Find returns the
        // earliest.
        c.typeIndex[type] = static_cast<uint16_t>(c.count);
        records[c.count++] = r;
    }
    // Half a unit for each member: a category of two gets 1.0, an empty one 0.
    for (int32_t i = 0; i < kCollectionCategories; ++i)
        c.cyclePeriod[i] = c.categoryCount[i] * 0.5f;
    // Without a record the pointer stays null, which is what "not loaded" means, and the cursor
    // keeps its old, unaligned place.
    if (c.count > 0) {
        c.records = records;
        *cursor = reinterpret_cast<uint8_t*>(records + c.count);
    }
}

void Collection_Load(const char* path, uint8_t** cursor, uint8_t* end)
{
    // The read runs even when the file did not open, because a null parser still clears the
    // previous collection.
    RyParser* p = path ? RyParOpenFile(path) : nullptr;
    Collection_Read(p, cursor, end);
    if (p)
        RyParCloseFile(p);
}

void Collection_Setup(int32_t value, uint8_t**, uint8_t*)
{
    gCollection.setupValue = value;
}

int32_t Collection_IsLoaded() { return gCollection.records ? 1 : 0; }

// Decides in a fixed order: membership in the collection, then a linked area, then missing save
// data, then the type's own byte, with the area list able to overrule that byte. Moving a step
// changes answers, since each one returns as soon as it applies.
int32_t CharType_IsAvailable(int32_t type, int32_t area, int32_t checkAreaList)
{
    // Every answer is "no" for a type outside the collection, so ask that first.
    if (!Collection_IsLoaded() || type == -1 || !IsCollected(type))
        return 0;
    // With this setting, "any area" becomes the current one, so the early yes below for a negative
    // area no longer applies while an area is current.
    if (gGameConfig.areaCollection && area == -1)
        area = gCurrentAreaIndex;
    // A linked type follows its area's progress, not the save's bytes.
    const CharListEntry* entry = type < gCharListCount && gCharList ? &gCharList[type] : nullptr;
    if (entry && (entry->listFlags & kListLinkedArea)) {
        const int32_t linked = Area_FindByZorezirChar(type);
        if (linked >= 0) {
            // The entry must lie inside both the area table and the save's area block before its
            // bytes are read.
            if (!gSaveData.areas || linked >= std::min<int32_t>(gAreaCount, SaveLayout::kAreaCapacity))
                return 0;
            const uint8_t* progress = gSaveData.areas + SaveLayout::kAreaEntryBytes * uint32_t(linked);
            return progress[kAreaEntryLinkedByte] & kAreaLinkedTypeBit ? 2 : 0;
        }
    }
    // Without save data nothing can be locked, so every other collected type is available.
    if (!gSaveData.characterBytes)
        return 1;
    const uint8_t* byte = AvailabilityByte(type);
    const bool unlocked = byte && *byte;
    if (area < 0 && unlocked)
        return 1;
    // In bonus play only the current area's listed characters may be used.
    if (checkAreaList && gPlayState.freePlay && GameId_Index == 1 && gAreas && gCurrentAreaIndex >= 0 &&
        gCurrentAreaIndex < gAreaCount) {
        // The list alone decides here: a playable entry is usable even while locked, and an
        // unlocked character that is not listed is refused. A missing list refuses all.
        for (const CharIdEntry* e = gAreas[gCurrentAreaIndex].charList; e && e->character != kCharIdEnd; ++e)
            if (e->character == type && (e->flags & kCharIdAreaPlayable))
                return 1;
        return 0;
    }
    if (area > 255)
        return 0;
    return unlocked ? 1 : 0;
}

int32_t Collection_HasType(int32_t type) { return IsCollected(type) ? 1 : 0; }

// Marks the type in both places the save keeps, the unlock record and the availability byte. Both
// must exist before either is written, so they stay in step. The result is 1 only when something
// changed; type 0 is never unlocked.
int32_t CharType_Unlock(int32_t type)
{
    if (type < 1 || type >= gCharListCount || !Collection_IsLoaded() || !IsCollected(type))
        return 0;
    uint8_t* byte = AvailabilityByte(type);
    if (!byte || !gSaveData.characterUnlocks || *byte)
        return 0;
    SaveData_UnlockCharacter(type);
    *byte = 1;
    return 1;
}

void Collection_UnlockFree()
{
    for (int32_t i = 0; i < gCollection.count; ++i) {
        const CollectionRecord& r = gCollection.records[i];
        // The price is tested as well because a shop character also has no condition; without the
        // test it would be given away.
        if (r.condition == kCollectFree && r.price == 0)
            CharType_Unlock(r.type);
    }
}

// Searches from the front and returns the first match. With a null array the passed count is
// ignored and the collection's own is used.
int32_t IdTable_Find(int32_t type, const CollectionRecord* records, int32_t count)
{
    if (!records) {
        records = gCollection.records;
        count = gCollection.count;
    }
    for (int32_t i = 0; records && i < count; ++i)
        if (records[i].type == type)
            return i;
    return -1;
}

int32_t Collection_GetPrice(int32_t type, int32_t conditionValue)
{
    for (int32_t i = 0; i < gCollection.count; ++i) {
        const CollectionRecord& r = gCollection.records[i];
        if (r.type == type && (conditionValue == -1 || r.conditionValue == conditionValue))
            return static_cast<int32_t>(r.price);
    }
    return -1;
}

int32_t Collection_HasCustomiserParts(int32_t type)
{
    for (int32_t i = 0; i < gCollection.count; ++i)
        if (gCollection.records[i].type == type && (gCollection.records[i].flags & kCollectCustomiserParts))
            return 1;
    return 0;
}

void Collection_CountTokens(int32_t* total, int32_t* unlocked)
{
    int32_t t = 0, u = 0;
    for (int32_t i = 0; i < gCollection.count; ++i) {
        const CollectionRecord& r = gCollection.records[i];
        // Both bits are needed, so a token character that is free and has no price is left out of
        // the total.
        if ((r.flags & (kCollectCounts | kCollectToken)) != (kCollectCounts | kCollectToken))
            continue;
        ++t;
        const uint8_t* byte = AvailabilityByte(r.type);
        const bool bit = SaveData_CharacterUnlocked(r.type);
        // Either mark in the save is enough, but without availability bytes nothing is reported as
        // unlocked.
        if (gSaveData.characterBytes && (bit || (byte && *byte)))
            ++u;
    }
    if (total)
        *total = t;
    if (unlocked)
        *unlocked = u;
}

int32_t Math_CeilDiv(int32_t a, int32_t b)
{
    if (b == 0)
        return 0;
    const int32_t q = a / b;
    // C++ division drops the fraction towards zero, which already rounds a negative quotient up:
    // -7 / 3 gives -2. Only a quotient above zero with a remainder needs one more, as 7 / 3 goes
    // from 2 to 3. A zero divisor gives 0.
    return (a % b != 0 && (a > 0) == (b > 0)) ? q + 1 : q;
}

uint8_t gCollectionOnePerCategoryRequest = 0;
uint32_t gCharTypeRuntimeFlags[kCollectionMaxTypes] = {};

namespace {

// A type without a list entry has no flags, so it fails a filter that requires a class but passes
// one that only excludes.
uint32_t ClassFlags(int32_t type)
{
    const CharListEntry* e = type >= 0 && type < gCharListCount && gCharList ? &gCharList[type] : nullptr;
    return e ? e->kindFlags : 0;
}

// One excluded bit is enough to reject, while all required bits must be present. The range test
// stands before the runtime flags because it guards that array's index.
bool TypePasses(const CollectionViewFilter& f, int32_t type)
{
    const uint32_t flags = ClassFlags(type);
    return !(flags & f.exclude) && (flags & f.required) == f.required && ValidType(type) &&
           (gCharTypeRuntimeFlags[type] & f.requiredRuntime) == f.requiredRuntime;
}

} // namespace

// Shares the collection's records instead of copying them, so the view is good only until the next
// read or clear. It also rewrites the type index from record positions; for a repeated type the
// last position wins, as it does when reading.
void CollectionView_InitAll(int32_t wordA, int32_t wordB, CollectionView* view, int32_t columns, int32_t value)
{
    if (!view)
        return;
    *view = CollectionView{};
    view->records = gCollection.records;
    view->count = static_cast<uint16_t>(gCollection.count);
    view->columns = static_cast<uint16_t>(columns > 0 ? columns : 1);
    view->callerWords[0] = wordA;
    view->callerWords[1] = wordB;
    view->callerValue = value;
    for (int32_t i = 0; i < gCollection.count; ++i) {
        const CollectionRecord& r = gCollection.records[i];
        if (ValidType(r.type))
            gCollection.typeIndex[r.type] = static_cast<uint16_t>(i);
        if (!(r.flags & kCollectDebugOnly))
            ++view->notDebug;
    }
}

void CollectionView_Build(void* owner, int32_t wordA, int32_t wordB, CollectionView* view,
                          const CollectionViewFilter& filter, int32_t columns, uint8_t** cursor, uint8_t* end,
                          bool allTypes, int32_t value, CollectionViewCallback callback)
{
    if (!view)
        return;
    *view = CollectionView{};
    view->columns = static_cast<uint16_t>(columns > 0 ? columns : 1);
    view->callerWords[0] = wordA;
    view->callerWords[1] = wordB;
    view->callerValue = value;
    // The request is used up here, before the cursor is checked, so a build that then fails does
    // not pass it on to the next view.
    if (gCollectionOnePerCategoryRequest)
        view->flags |= kViewOnePerCategory;
    gCollectionOnePerCategoryRequest = 0;
    if (!cursor || !*cursor || !end)
        return;
    const uintptr_t at = (reinterpret_cast<uintptr_t>(*cursor) + 3) & ~uintptr_t(3);
    if (at > reinterpret_cast<uintptr_t>(end))
        return;
    auto* out = reinterpret_cast<CollectionRecord*>(at);
    // The view's count has 16 bits, so the room is capped to what it can hold.
    const int64_t room = std::min<int64_t>((reinterpret_cast<uintptr_t>(end) - at) / sizeof(CollectionRecord), 0xFFFF);
    view->records = out;
    int32_t n = 0;
    auto append = [&](const CollectionRecord& r) {
        out[n++] = r;
        if (!(r.flags & kCollectDebugOnly))
            ++view->notDebug;
    };
    if (allTypes) {
        // The callback gets no record in this mode, because the types come from the character list
        // and may not be in the collection.
        for (int32_t t = 0; t < gCharListCount && n < room; ++t) {
            if (!TypePasses(filter, t) || (callback && !callback(owner, t, nullptr)))
                continue;
            CollectionRecord r;
            r.type = static_cast<int16_t>(t);
            append(r);
        }
    } else {
        bool taken[kCollectionCategories] = {};
        for (int32_t i = 0; i < gCollection.count && n < room; ++i) {
            const CollectionRecord& r = gCollection.records[i];
            // The filter's category is compared with the record's condition value, such as an area
            // index, and not with its grid category.
            if ((filter.shopOnly && !(r.flags & kCollectBuyInShop)) || (filter.tokenOnly && !(r.flags & kCollectToken)) ||
                (filter.category != -1 && filter.category != r.conditionValue) || !TypePasses(filter, r.type) ||
                (callback && !callback(owner, r.type, &r)))
                continue;
            // A category is marked as taken only by a record that passed the filters above, so a
            // rejected first member leaves the place to the next. Records without a category are
            // all kept.
            if (view->flags & kViewOnePerCategory && r.category >= 0) {
                if (taken[r.category])
                    continue;
                taken[r.category] = true;
            }
            append(r);
        }
    }
    view->count = static_cast<uint16_t>(n);
    *cursor = reinterpret_cast<uint8_t*>(out + n);
}

int32_t CollectionView_IndexOf(int32_t type, const CollectionView* view)
{
    // For a view without records the null array makes IdTable_Find search the whole collection.
    return view ? IdTable_Find(type, view->records ? view->records : nullptr, view->records ? view->count : 0) : -1;
}

int32_t CollectionView_FindForType(const CollectionView* view, int32_t type)
{
    if (!view || !view->records)
        return -1;
    const int32_t i = IdTable_Find(type, view->records, view->count);
    if (i >= 0)
        return i;
    // The type is not shown itself, so its category is looked up in the full collection and the
    // view's first record of that category stands in. A type with no record or no category finds
    // nothing.
    const int32_t own = IdTable_Find(type, nullptr, 0);
    const int8_t category = own >= 0 ? gCollection.records[own].category : -1;
    for (int32_t k = 0; category >= 0 && k < view->count; ++k)
        if (view->records[k].category == category)
            return k;
    return -1;
}

// Walks the view in order and counts the types that match and are available now. There is no size
// for ids, so it must have room for every match; the view's count is always enough.
int32_t Collection_ListAvailable(const CollectionView* view, uint32_t mask, uint32_t value, int16_t* ids,
                                 int32_t* first, int32_t* second)
{
    int32_t n = 0;
    if (first)
        *first = -1;
    if (second)
        *second = -1;
    for (int32_t i = 0; view && view->records && i < view->count; ++i) {
        const int32_t type = view->records[i].type;
        // Mask 0x10 with value 0 picks types lacking that bit, and with value 0x10 those having
        // it. A value with bits outside the mask matches nothing.
        if ((ClassFlags(type) & mask) != value || !CharType_IsAvailable(type, -1, 0))
            continue;
        if (ids)
            ids[n] = static_cast<int16_t>(type);
        if (n == 0 && first)
            *first = type;
        if (n == 1 && second)
            *second = type;
        ++n;
    }
    return n;
}
