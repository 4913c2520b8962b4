/*
 * Keeps loaded character records in one linked list, with an array by id as a shortcut for the
 * bound context. Binding fills the array, adding and removing records keep it up to date, and
 * unbinding empties it, which sends lookups back to walking the list. Functions that take a table
 * accept null for the global one, and lookups accept a null context for the loader's current one.
 * Record operations hold the table's recursive lock, while creating and destroying the table do
 * not. The rest keeps one flag bit per character and picks random characters by ability.
 */
#include "game/chartypes/CharTable.h"

#include "game/chartypes/CharCollection.h"
#include "game/basics/GameRandom.h"
#include "gameapi/charsys/CharSysClasses.h"
#include "gameapi/levels/ResourceLoader.h"
#include "gameapi/levels/ResourceLoaderInit.h"

#include <new>

CharTable* gCharTable = nullptr;

namespace {

constexpr int32_t kCharFlagWords = 22; // 88 bytes: one bit for each of 700 characters
uint32_t gCharFlags[kCharFlagWords];

// Still null when no table has been created, so callers check the result.
CharTable* Table(CharTable* table)
{
    return table ? table : gCharTable;
}

// Gives null when there is no loader either; Visible and Related are then false and nothing is
// found.
ResContext* Queried(ResContext* context)
{
    return context ? context : gResourceLoader ? gResourceLoader->current : nullptr;
}

// The record of context r is seen from c: r is c or one of its ancestors.
bool Visible(const ResContext* r, const ResContext* c)
{
    return c && ResContext_IsWithin(r, c);
}

// Either context is the other or one of its ancestors.
bool Related(const ResContext* a, const ResContext* b)
{
    return a && b && (ResContext_IsWithin(a, b) || ResContext_IsWithin(b, a));
}

// The table must not be null. Guards each index into perId.
bool InRange(const CharTable* t, int32_t id)
{
    return id >= 0 && id < t->characterCount && size_t(id) < t->perId.size();
}

} // namespace

CharTable* CharTable_Create(int32_t characterCount, int32_t actionCount, CharListEntry* list,
                            void (*definitionLoaded)(void*))
{
    // The earlier table goes before the new one is allocated, so a failed allocation leaves none
    // installed.
    CharTable_Destroy();
    CharTable* t = new (std::nothrow) CharTable;
    if (!t)
        return nullptr;
    t->definitionLoaded = definitionLoaded;
    // A negative count becomes 0, which makes InRange reject every id.
    t->characterCount = characterCount > 0 ? characterCount : 0;
    t->actionCount = actionCount;
    // Only the pointer is kept, so the caller's list has to outlive the table.
    t->list = list;
    t->perId.assign(size_t(t->characterCount), nullptr);
    gCharTable = t;
    return t;
}

// Frees the table but not the records, which the table only links. No lock is taken, so no other
// thread may be using it.
void CharTable_Destroy()
{
    delete gCharTable;
    gCharTable = nullptr;
}

void CharTable_AddRecord(CharTable* table, CharRecord* r)
{
    CharTable* t = Table(table);
    if (!t || !r)
        return;
    std::lock_guard<std::recursive_mutex> hold(t->lock);
    r->next = nullptr;
    // Appends at the tail. With an empty list, last is null and the record becomes first as well.
    // A record that is already linked must not be added again, as its neighbours would be
    // overwritten.
    r->prev = t->records.last;
    (t->records.last ? t->records.last->next : t->records.first) = r;
    t->records.last = r;
    ++t->records.count;
    // The newest record of an id replaces an earlier one in the array. With nothing bound, Related
    // is false and the array stays untouched.
    if (InRange(t, r->id) && Related(t->boundContext, r->context))
        t->perId[size_t(r->id)] = r;
}

void CharRecord_Create(CharRecord* r, ResContext* context, int32_t id, const ResourceInfo* request)
{
    if (!r)
        return;
    r->id = static_cast<int16_t>(id);
    r->flags = 0;
    r->users = 0;
    r->definition = nullptr;
    r->context = context;
    r->definitionRef.Release();
    if (request && gResourceLoader)
        ResourceLoader_Request(&r->definitionRef, gResourceLoader, request, context, 0);
    // Comes last because other threads can find the record as soon as it is linked, so its fields
    // must be set by then.
    CharTable_AddRecord(nullptr, r);
}

// The record must be linked in this table: one with no neighbours is taken for the only entry, and
// both list ends are cleared.
void CharTable_RemoveRecord(CharTable* table, CharRecord* r)
{
    CharTable* t = Table(table);
    if (!t || !r)
        return;
    std::lock_guard<std::recursive_mutex> hold(t->lock);
    (r->prev ? r->prev->next : t->records.first) = r->next;
    (r->next ? r->next->prev : t->records.last) = r->prev;
    r->next = r->prev = nullptr;
    --t->records.count;
    // Searches the whole array by pointer, so it does not depend on the record's id. No other
    // record of that id takes the place.
    for (CharRecord*& slot : t->perId)
        if (slot == r)
            slot = nullptr;
}

CharRecord* CharTable_FindRecord(void* table, ResContext* context, int32_t id)
{
    CharTable* t = Table(static_cast<CharTable*>(table));
    if (!t || id < 0 || id >= t->characterCount)
        return nullptr;
    std::lock_guard<std::recursive_mutex> hold(t->lock);
    ResContext* c = Queried(context);
    // The array's answer is final here, even when null. It is also wider than the list walk: with
    // a level bound, a query from the level finds a record in a child context, which Visible would
    // refuse.
    if (t->boundContext && Related(t->boundContext, c))
        return InRange(t, id) ? t->perId[size_t(id)] : nullptr;
    // Of several visible records with the id, the one added first is returned.
    for (CharRecord* r = t->records.first; r; r = r->next)
        if (r->id == id && Visible(r->context, c))
            return r;
    return nullptr;
}

CharDefinition* CharTable_FindCharDef(CharTable* table, ResContext* context, int32_t id)
{
    CharRecord* r = CharTable_FindRecord(table, context, id);
    return r ? r->definition : nullptr;
}

// Looks through the records of all contexts, not just those visible from the current one.
int32_t CharType_IsCollected(int32_t type)
{
    CharTable* t = gCharTable;
    if (!t)
        return 0;
    std::lock_guard<std::recursive_mutex> hold(t->lock);
    for (CharRecord* r = t->records.first; r; r = r->next)
        if (r->id == type && (r->flags & 0x2))
            return 1;
    return 0;
}

void CharTable_BindContext(CharTable* table, ResContext* level)
{
    CharTable* t = Table(table);
    if (!t)
        return;
    std::lock_guard<std::recursive_mutex> hold(t->lock);
    // Later records overwrite earlier ones, as in CharTable_AddRecord. Entries of a previous
    // binding stay unless overwritten; CharTable_Unbind is what empties the array.
    for (CharRecord* r = t->records.first; r; r = r->next)
        if (InRange(t, r->id) && Related(r->context, level))
            t->perId[size_t(r->id)] = r;
    t->boundContext = level;
    // Records without a definition are passed over.
    for (CharRecord* r = t->records.first; r; r = r->next)
        if (r->definition && Related(r->context, level))
            r->definition->currentContext = level;
}

void CharTable_Unbind(CharTable* table)
{
    CharTable* t = Table(table);
    if (!t)
        return;
    std::lock_guard<std::recursive_mutex> hold(t->lock);
    t->boundContext = nullptr;
    for (CharRecord*& slot : t->perId)
        slot = nullptr;
}

void CharTable_ForEachRecord(CharTable* table, ResContext* context,
                             void (*callback)(CharRecord*, CharListEntry*, void*), void* argument)
{
    CharTable* t = Table(table);
    if (!t || !callback)
        return;
    std::lock_guard<std::recursive_mutex> hold(t->lock);
    ResContext* c = Queried(context);
    // The callback runs under the lock and may call table functions, but must not remove the
    // record it is given: r->next is read after it returns.
    for (CharRecord* r = t->records.first; r; r = r->next)
        if (Visible(r->context, c))
            callback(r, t->list && r->id >= 0 && r->id < t->characterCount ? &t->list[r->id] : nullptr, argument);
}

CharRecord* CharTable_FindFirstRecord(CharTable* table, ResContext* context,
                                      int (*predicate)(CharRecord*, CharListEntry*, void*), void* argument)
{
    CharTable* t = Table(table);
    if (!t || !predicate)
        return nullptr;
    std::lock_guard<std::recursive_mutex> hold(t->lock);
    ResContext* c = Queried(context);
    // Stops at the first nonzero answer, in the order the records were added.
    for (CharRecord* r = t->records.first; r; r = r->next)
        if (Visible(r->context, c) &&
            predicate(r, t->list && r->id >= 0 && r->id < t->characterCount ? &t->list[r->id] : nullptr, argument))
            return r;
    return nullptr;
}

// Walks the list as a ring. With A and C in the level and B in an unrelated context, the next
// after A is C, and after C it is A again. A record with no companion gets itself back.
CharRecord* CharTable_NextRecordInContext(CharTable* table, CharRecord* record, int backwards)
{
    CharTable* t = Table(table);
    if (!t || !record)
        return record;
    std::lock_guard<std::recursive_mutex> hold(t->lock);
    CharRecord* r = record;
    for (int32_t step = 0; step < t->records.count; ++step) {
        r = backwards ? (r->prev ? r->prev : t->records.last) : (r->next ? r->next : t->records.first);
        if (!r || r == record)
            break;
        // The plain comparison also matches two null contexts, for which Related is false.
        if (r->context == record->context || Related(r->context, record->context))
            return r;
    }
    return record;
}

void CharBits_Init()
{
    for (uint32_t& w : gCharFlags)
        w = 0;
}

void CharFlags_Set(int32_t id)
{
    // Id 37 is word 1, bit 5. The last test keeps the index inside the 22 words.
    if (id >= 0 && id < gCharListCount && id < kCharFlagWords * 32)
        gCharFlags[id / 32] |= 1u << (id % 32);
}

int32_t CharFlags_Test(int32_t id)
{
    if (id < 0 || id >= gCharListCount || id >= kCharFlagWords * 32)
        return 0;
    return (gCharFlags[id / 32] >> (id % 32)) & 1;
}

int32_t CharIdList_Find(const int16_t* ids, int32_t count, int32_t id, int32_t variantGroup)
{
    if (!ids || count < 1)
        return 0;
    // The entries are signed, so the end mark reads as -1 and is compared as unsigned.
    for (int32_t i = 0; i < count && uint16_t(ids[i]) != 0xFFFF; ++i) {
        if (ids[i] == id)
            return 1;
        // The first matching entry decides, so a variant match ahead of the id itself gives 2, not
        // 1.
        if (variantGroup != -1) {
            const CharacterParams* p = CharList_Params(ids[i]);
            if (p && p->variant == variantGroup)
                return 2;
        }
    }
    return 0;
}

namespace {

struct AbilityNeed {
    uint32_t low, high;
};

bool HasAbilities(int32_t id, const AbilityNeed& need)
{
    if (id < 0 || id >= gCharListCount || !gCharList)
        return false;
    const CharacterParams* p = gCharList[id].params;
    // Every needed bit must be present: a need of 5 accepts 7 but not 4. A need of 0 accepts any
    // character that has params.
    if (!p || (p->abilities[0] & need.low) != need.low || (p->abilities[1] & need.high) != need.high)
        return false;
    return CharType_IsAvailable(id, -1, 0) == 1; // no area
}

} // namespace

int32_t CharList_PickRandomByAbility(uint32_t needLow, uint32_t needHigh, const int16_t* exclude,
                                     int32_t onlyIfNoneLoaded)
{
    AbilityNeed need{needLow, needHigh};
    // The lambda captures nothing so that it converts to a function pointer; the need travels
    // through the argument.
    if (onlyIfNoneLoaded &&
        CharTable_FindFirstRecord(nullptr, nullptr,
                                  [](CharRecord* r, CharListEntry*, void* n) {
                                      return int(HasAbilities(r->id, *static_cast<AbilityNeed*>(n)));
                                  },
                                  &need))
        return -1;
    constexpr int32_t kMaxCandidates = 500;
    int16_t candidates[kMaxCandidates];
    int32_t n = 0;
    // 0x7FFF serves only as an upper bound, so the exclude list must carry its end mark.
    for (int32_t id = 0; id < gCharListCount && n < kMaxCandidates; ++id)
        if (HasAbilities(id, need) && !(exclude && CharIdList_Find(exclude, 0x7FFF, id, -1)))
            candidates[n++] = int16_t(id);
    if (n == 0)
        return -1;
    if (n == 1)
        return candidates[0];
    const uint32_t r = Game_Random() & 0xFFFF;
    // The + 1 keeps the index below n. With n = 3 the divisor is 21846, and the largest r, 65535,
    // gives 2.
    return candidates[r / (65535u / uint32_t(n) + 1u)];
}
