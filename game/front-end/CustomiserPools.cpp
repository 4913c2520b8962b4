/*
 * Collects the names of the materials and accessories worn by custom and collected character
 * types, and answers queries by position, name, step or random pick. Building walks the character
 * list once per category and appends parts that own copies of their names. Lookups by name turn
 * slashes and ignore case, as the check against duplicates does while gathering. Availability is
 * not stored but asked anew in each query, so a built pool follows later changes in what the
 * player may use. Returned names and parts belong to the pool and last until it is cleared.
 */
#include "game/front-end/CustomiserPools.h"

#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/front-end/CustomRecord.h"
#include "game/chartypes/CharCollection.h"
#include "game/chartypes/CharTable.h"
#include "game/front-end/CustomiserServices.h"
#include "gameapi/charsys/CharAttachmentInst.h"
#include "gameapi/charsys/CharMaterials.h"
#include "ry2api/rycore/ryrandom.h"
#include "ry2api/rycore/rystring.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>

namespace {

// The copy comes from malloc and is released with free, not delete. Null when memory runs out.
char* CopyName(const char* name)
{
    const size_t n = std::strlen(name);
    char* copy = static_cast<char*>(std::malloc(n + 1));
    if (copy)
        CustomPart_Normalise(name, copy, n + 1);
    return copy;
}

// With entries set, the parts and their names go as well as the list nodes; without it, only the
// nodes.
void FreeLists(CMListBase* lists, int32_t count, bool entries)
{
    for (int32_t c = 0; c < count; ++c) {
        if (entries)
            for (CMListNode* n = lists[c].first; n; n = n->next) {
                auto* part = static_cast<CustomiserPart*>(n->item);
                std::free(part->name);
                std::free(part->linkedName);
                delete part;
                // The nodes themselves stay until the list is cleared below, so the loop can still
                // follow next after the part is deleted.
                n->item = nullptr;
            }
        CMListBase::Clear(&lists[c]);
    }
}

// A name as the case-blind comparison sees it.
std::string FoldedKey(const char* name)
{
    std::string key(name);
    for (char& c : key)
        c = static_cast<char>(RyCharToUpper(static_cast<uint8_t>(c)));
    return key;
}

// Null for a type outside the list or when there is no list, so callers test the result before
// reading it.
CharacterParams* Params(int32_t type)
{
    return gCharList && type >= 0 && type < gCharListCount ? gCharList[type].params : nullptr;
}

// Category c of every custom type, then of every collected type, in table
// order; each name once, credited to the first type that wears it.
template <bool Materials>
void Gather(CMListBase* lists, int32_t count)
{
    const auto get = [](const CharDefinition* definition, int32_t category) {
        return Materials ? CharDef_GetMaterial(definition, category) : CharDef_GetAttachment(definition, category);
    };
    char name[CustomLayout::kPartBytes];
    for (int32_t c = 0; c < count; ++c) {
        // The names list c holds, folded: each name goes in once.
        std::unordered_set<std::string> held;
        // Seeded from the list as it stands: building again without clearing adds only names that
        // are new.
        for (CMListNode* n = lists[c].first; n; n = n->next)
            held.insert(FoldedKey(static_cast<CustomiserPart*>(n->item)->name));
        for (int32_t pass = 0; pass < 2; ++pass)
            for (int32_t t = 0; t < gCharListCount; ++t) {
                CharacterParams* params = Params(t);
                const bool custom = params && params->customSlot != 0;
                // The first pass takes the custom types alone, the second the collected types that
                // are not custom. A type without params counts as not custom and can still enter
                // in the second pass.
                if (pass == 0 ? !custom : (custom || !CharType_IsCollected(t)))
                    continue;
                CharDefinition* definition = Customiser_FindDefinition(t);
                if (!definition)
                    continue;
                const char* raw = get(definition, c);
                if (!raw || !raw[0])
                    continue;
                CustomPart_Normalise(raw, name, sizeof name);
                // The key is folded but the part keeps the spelling found first: after
                // "chars/Body_A", a later "CHARS\BODY_a" has the same key and is skipped.
                if (!held.insert(FoldedKey(name)).second)
                    continue;
                auto* part = new CustomiserPart;
                part->name = CopyName(name);
                // The credited type is stored one higher than the type it names, so 3 credits type
                // 2; zero or less leaves the credit with the wearer.
                part->sourceType = params && params->creditedType > 0 ? params->creditedType - 1 : t;
                // A body brings the back and a head the back of the head worn by the same
                // definition; accessories and other materials have no link.
                const int32_t linked = !Materials ? -1 : c == kMaterialBody ? kMaterialBack
                                                   : c == kMaterialHead   ? kMaterialHeadBack
                                                                          : -1;
                if (linked >= 0) {
                    part->linkedCategory = linked;
                    // A definition without the linked material leaves the name null although the
                    // linked category is set, so readers have to test the name too.
                    if (const char* l = get(definition, linked))
                        part->linkedName = CopyName(l);
                }
                // No list owns the part yet when a copy or the insertion fails, so it is released
                // here; free accepts a null name.
                if (!part->name || !CMListBase::PushBack(&lists[c], part)) {
                    std::free(part->name);
                    std::free(part->linkedName);
                    delete part;
                }
            }
    }
}

// Stored names were normalised when gathered, so the wanted name gets the same treatment before
// the compare. A null name is looked up as an empty one.
CMListNode* NodeAt(CMListBase* list, const char* name)
{
    char normal[CustomLayout::kPartBytes];
    CustomPart_Normalise(name ? name : "", normal, sizeof normal);
    for (CMListNode* n = list->first; n; n = n->next)
        if (RyStrICmp(static_cast<CustomiserPart*>(n->item)->name, normal) == 0)
            return n;
    return nullptr;
}

} // namespace

// The destructors release the list nodes only; the parts are freed by Clear, which has to run
// before a built pool goes away.
CustomiserMaterialsPool::~CustomiserMaterialsPool() { FreeLists(lists, 16, false); }
CustomiserAccessoriesPool::~CustomiserAccessoriesPool() { FreeLists(lists, 9, false); }

// The definitions are those of the character table's bound context, which is the level's.
void CustomiserMaterialsPool::Build(WorldInfo*)
{
    Gather<true>(lists, 16);
    flags |= kPoolBuilt;
}

void CustomiserAccessoriesPool::Build(WorldInfo*)
{
    Gather<false>(lists, 9);
    flags |= kPoolBuilt;
}

void CustomiserMaterialsPool::Clear()
{
    // Names and parts handed out by the queries below dangle after this.
    FreeLists(lists, 16, true);
    flags &= ~kPoolBuilt;
}

void CustomiserAccessoriesPool::Clear()
{
    FreeLists(lists, 9, true);
    flags &= ~kPoolBuilt;
}

bool CustomiserPart_IsAvailable(const CustomiserPart* part)
{
    if (!part)
        return false;
    const CharacterParams* params = Params(part->sourceType);
    if (params && params->customSlot > 0)
        return true;
    // Asks about the credited type, not the wearer: a part found on type 4 but credited to type 2
    // is available when type 2 is.
    return CharType_IsAvailable(part->sourceType, -1, 0) != 0;
}

CustomiserPart* CustomiserPool_At(CustomiserResourcesPool* pool, int32_t category, int32_t position)
{
    if (!pool || position < 0)
        return nullptr;
    CMListNode* n = pool->GetList(category)->first;
    // Walks from the head, so the cost grows with the position; a position past the end runs out
    // of nodes and gives null.
    for (; n && position > 0; --position)
        n = n->next;
    return n ? static_cast<CustomiserPart*>(n->item) : nullptr;
}

int32_t CustomiserPool_Find(CustomiserResourcesPool* pool, int32_t category, const char* name)
{
    if (!pool || !name)
        return -1;
    CMListNode* hit = NodeAt(pool->GetList(category), name);
    int32_t i = 0;
    // With no match hit is null, which no node in the loop equals, so the result is -1.
    for (CMListNode* n = pool->GetList(category)->first; n; n = n->next, ++i)
        if (n == hit)
            return i;
    return -1;
}

uint32_t CustomiserPool_Count(CustomiserResourcesPool* pool, int32_t category)
{
    return pool ? pool->GetList(category)->count : 0;
}

const char* CustomiserPool_NextAvailable(CustomiserResourcesPool* pool, int32_t category, const char* current,
                                         int32_t backwards)
{
    if (!pool)
        return nullptr;
    CMListBase* list = pool->GetList(category);
    CMListNode* from = NodeAt(list, current);
    // An unknown current name starts at the first entry, which is returned itself when available
    // and otherwise serves as the point to step from.
    if (!from) {
        from = list->first;
        if (!from)
            return nullptr;
        if (CustomiserPart_IsAvailable(static_cast<CustomiserPart*>(from->item)))
            return static_cast<CustomiserPart*>(from->item)->name;
    }
    CMListNode* n = from;
    // As many steps as entries, so the last step lands on the starting entry again: a sole
    // available entry is its own successor.
    for (uint32_t step = 0; step < list->count; ++step) {
        n = backwards ? (n->prev ? n->prev : list->last) : (n->next ? n->next : list->first);
        auto* part = static_cast<CustomiserPart*>(n->item);
        if (CustomiserPart_IsAvailable(part))
            return part->name;
    }
    return nullptr;
}

const char* CustomiserPool_PickRandom(CustomiserResourcesPool* pool, int32_t category)
{
    const int32_t n = static_cast<int32_t>(CustomiserPool_Count(pool, category));
    if (n < 1)
        return nullptr;
    const uint32_t word = RyRand();
    // Uses the upper 16 bits of the random word, reduced to a position below n.
    int32_t at = static_cast<int32_t>((word / 65536u) % static_cast<uint32_t>(n));
    for (int32_t probe = 0; probe < n; ++probe) {
        CustomiserPart* part = CustomiserPool_At(pool, category, at);
        if (CustomiserPart_IsAvailable(part))
            return part->name;
        // The step grows by one with each miss: of four entries, a start at 3 goes on to 0, 2 and
        // 1.
        at = (at + probe + 1) % n;
    }
    return nullptr;
}
