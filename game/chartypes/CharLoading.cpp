/*
 * Builds the character lists a level needs and loads and unloads the matching records, definitions
 * and models in a CharTable. CharLevelList_Parse turns level text into lists closed by
 * kCharIdListEnd, which the loaders walk. APILoadCharacters must run before
 * APILoadCharacterModels, because the second works only on records whose definition the first
 * resolved. CharTable_UnloadContext takes both steps back for a context and all contexts below it.
 * The table's record list and held animation sets are shared state, walked here under its lock.
 * Lists and rules are written into a caller's arena, whose cursor moves only when the data fits.
 */
#include "game/chartypes/CharLoading.h"

#include "game/front-end/Appearance.h"
#include "game/front-end/CustomRecord.h"

#include "game/chartypes/CharList.h"
#include "game/chartypes/CharLoadDefaults.h"
#include "game/chartypes/CharRecords.h"
#include "game/chartypes/CharTable.h"
#include "game/levels/AreaText.h"
#include "game/vehicles/VehicleManager.h"
#include "gameapi/effects/objects/part/Parts.h"
#include "gameapi/levels/LevelContainerManager.h"
#include "gameapi/levels/ResourceLoader.h"
#include "ry2api/ry3d/ryrenderlock.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/rystring.h"
#include "gameapi/framework/FrameworkMainThread.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

const ExtraModelRule* gExtraModelRules = nullptr;
// Closed by kCharIdListEnd. CharList_BuildExtraModelRules stores this pointer in its rules without
// copying the list, so the list has to outlive them.
const CharIdItem* gCloakCharacters = nullptr;
// Returning zero drops a rule in CharList_CollectDependentIds; while this is null, no rule is
// filtered out.
int32_t (*gExtraModelRuleFilter)(const ExtraModelRule*) = nullptr;
// Names added to the residents by a "cast" line: at most ten are read, and a null entry ends them
// sooner.
const char* const* gCharLevelCastNames = nullptr;
// Turns the name on an "animset" line into a set pointer. While this is null, or when it returns
// null, the line adds nothing.
void* (*gCharLevelFindAnimSet)(const char*) = nullptr;
// Called for each record being unloaded while its definition pointer is still in place.
void (*gCharUnloadRecordHook)(CharRecord*) = nullptr;

namespace {

// Rounds up to a multiple of four: 0x1001 becomes 0x1004, while 0x1004 stays as it is.
uint8_t* Align4(uint8_t* p)
{
    return reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(p) + 3u) & ~uintptr_t{3});
}

// Whether the context is the ancestor or lies below it.
bool IsWithin(const ResContext* context, const ResContext* ancestor)
{
    for (const ResContext* c = context; c; c = c->parent)
        if (c == ancestor)
            return true;
    return false;
}

// The parts showing a model of the contexts' characters: their break-up pieces.
void EndPartsShowingModels(void* contexts)
{
    // The argument must be the address of a vector of const ResContext pointers, as
    // CharTable_UnloadContext passes it; the cast cannot check this.
    for (const ResContext* c : *static_cast<const std::vector<const ResContext*>*>(contexts))
        ResContext_VisitScenes(
            c,
            [](RyGScene* scene, void*) {
                // The skeleton chain may end in null or lead back to the first scene, so both ends
                // are tested. Without the inner test a ring would never finish.
                for (const RyGScene* at = scene; at; at = at->nextSkeleton) {
                    Parts_EndShowing(at);
                    if (at->nextSkeleton == scene)
                        break;
                }
            },
            nullptr);
}

bool Empty(const CharIdItem* list)
{
    return !list || list[0].id == kCharIdListEnd;
}

// Stops at the count or the end mark, whichever comes first, so a list still being filled and not
// yet closed can be searched too.
bool Holds(const CharIdItem* list, int32_t count, int32_t id)
{
    for (int32_t i = 0; i < count && list[i].id != kCharIdListEnd; ++i)
        if (list[i].id == id)
            return true;
    return false;
}

// A stored variant of 255 means none and gives -1, as does an id without params. Rules use the
// same -1 for "no group", so callers check for that value before comparing.
int32_t VariantOf(int32_t id)
{
    const CharacterParams* params = CharList_Params(id);
    return params && params->variant != 255 ? params->variant : -1;
}

} // namespace

// Joins the static rules with rules derived from each character's params into one array in the
// arena, closed by an end rule. Returns null and leaves the cursor alone when an argument is
// missing or the space is too small. The static rules may be null, which counts as none.
const ExtraModelRule* CharList_BuildExtraModelRules(const ExtraModelRule* staticRules, uint8_t** arena,
                                                    uint8_t* arenaEnd)
{
    if (!arena || !*arena || !arenaEnd)
        return nullptr;
    size_t staticCount = 0;
    // A rule with neither ids nor a variant group is the end mark; either one alone keeps the
    // rule.
    while (staticRules && (staticRules[staticCount].ids || staticRules[staticCount].variantGroup != -1))
        ++staticCount;
    // Each character's own list and one-id result lists, then the rules.
    std::vector<ExtraModelRule> rules(staticRules, staticRules + staticCount);
    std::vector<std::pair<int16_t, int16_t>> single; // (own id, result id); result -1: the cloak list
    // One character can add up to five rules here, each linking its own id to one further
    // character or to the cloak list.
    for (int32_t id = 0; id < gCharListCount; ++id) {
        const CharacterParams* p = gCharList[id].params;
        if (!p)
            continue;
        if (p->superAppearance && p->superAppearance->faceChar >= 0)
            single.emplace_back(int16_t(id), p->superAppearance->faceChar);
        if (p->alterEgo >= 0)
            single.emplace_back(int16_t(id), p->alterEgo);
        if ((p->flagWords[kFlagWordC] & (1u << 9)) && p->whipChar >= 0)
            single.emplace_back(int16_t(id), p->whipChar);
        if ((p->flagWords[kFlagWordE] & (1u << 29)) && !Empty(gCloakCharacters))
            single.emplace_back(int16_t(id), int16_t(-1));
        if (p->extraChar >= 0)
            single.emplace_back(int16_t(id), p->extraChar);
    }
    uint8_t* start = Align4(*arena);
    // The extra slot is for the end rule. Each derived rule needs four list items: its own id with
    // an end mark, and its result with an end mark. With 3 static and 2 derived rules that is 6
    // rule slots and 8 items.
    const size_t ruleBytes = (rules.size() + single.size() + 1) * sizeof(ExtraModelRule);
    const size_t listBytes = single.size() * 4 * sizeof(CharIdItem);
    // The rules hold pointers and may need stricter alignment than the four bytes already applied.
    uint8_t* ruleStart = reinterpret_cast<uint8_t*>(
        (reinterpret_cast<uintptr_t>(start) + alignof(ExtraModelRule) - 1) & ~uintptr_t{alignof(ExtraModelRule) - 1});
    // The pointer order is tested first because a negative difference would turn into a huge
    // size_t and pass the size test.
    if (ruleStart > arenaEnd || size_t(arenaEnd - ruleStart) < ruleBytes + listBytes)
        return nullptr;
    auto* out = reinterpret_cast<ExtraModelRule*>(ruleStart);
    auto* lists = reinterpret_cast<CharIdItem*>(ruleStart + ruleBytes);
    size_t n = 0;
    for (const ExtraModelRule& r : rules)
        new (&out[n++]) ExtraModelRule(r);
    for (const auto& [own, result] : single) {
        CharIdItem* ids = new (lists) CharIdItem[2]{{own, 0, 0}, {kCharIdListEnd, 0, 0}};
        CharIdItem* results = new (lists + 2) CharIdItem[2]{{result, 0, 0}, {kCharIdListEnd, 0, 0}};
        lists += 4;
        // A result of -1 points at the shared cloak list instead of the pair just written; that
        // pair's space stays reserved, so every derived rule still takes four items.
        new (&out[n++]) ExtraModelRule{ids, -1, result < 0 ? gCloakCharacters : results};
    }
    new (&out[n]) ExtraModelRule{nullptr, -1, nullptr};
    *arena = reinterpret_cast<uint8_t*>(lists);
    return out;
}

// Writes to out the ids of the further characters that the listed ones bring in. Only the first id
// of a rule's result list is taken, and only the first of its own ids is compared. A rule without
// ids matches by variant group instead. Invalid arguments return early and leave out untouched,
// without an end mark.
void CharList_CollectDependentIds(const CharIdItem* list, int32_t count, const ExtraModelRule* rules, CharIdItem* out,
                                  int32_t capacity, uint8_t excludeMask)
{
    if (!list || !rules || !out || count < 1 || capacity < 2)
        return;
    int32_t n = 0;
    // One slot is kept back for the end mark: a capacity of 4 gives at most three ids.
    for (const ExtraModelRule* r = rules; (r->ids || r->variantGroup != -1) && n < capacity - 1; ++r) {
        // Several rules may lead to the same character, so a result already written is not added
        // again.
        if (Empty(r->results) || Holds(out, n, r->results[0].id))
            continue;
        if (gExtraModelRuleFilter && !gExtraModelRuleFilter(r))
            continue;
        bool match = false;
        for (int32_t i = 0; i < count && list[i].id != kCharIdListEnd && !match; ++i) {
            // Items with any excluded class bit cannot trigger a rule, though another item in the
            // list still may.
            if (list[i].classBits & excludeMask)
                continue;
            match = r->ids ? r->ids[0].id == list[i].id
                           : (r->variantGroup == -1 || VariantOf(list[i].id) == r->variantGroup);
        }
        if (match)
            out[n++] = CharIdItem{r->results[0].id, 0, 0};
    }
    out[n] = CharIdItem{kCharIdListEnd, 0, 0};
}

// The partition is stable, so bosses and non-bosses each keep their order from the level text.
void CharList_SortBossFirst(CharIdItem* list, int32_t count)
{
    if (list && count > 1)
        std::stable_partition(list, list + count,
                              [](const CharIdItem& item) { return (item.classBits & kCharClassBoss) != 0; });
}

// Returns 1 with the position of the first match, or 0 with outIndex left unwritten. A null list
// counts as empty.
int32_t IdPairList_Find(const CharIdItem* list, int32_t id, int32_t* outIndex)
{
    for (int32_t i = 0; list && list[i].id != kCharIdListEnd; ++i)
        if (list[i].id == id) {
            if (outIndex)
                *outIndex = i;
            return 1;
        }
    return 0;
}

// Frees the nodes only; the animation sets they point to are not released here. The list is left
// empty and can be filled again.
void CharAnimSetList_Clear(CharAnimSetList* list)
{
    if (!list)
        return;
    for (CharAnimSetNode* n = list->first; n;) {
        CharAnimSetNode* next = n->next;
        delete n;
        n = next;
    }
    *list = CharAnimSetList{};
}

namespace {

struct LevelLists {
    std::vector<CharIdItem> players, residents, cutscene, replay;
};

// Items beyond the capacity are dropped silently, so the first ones in the text win.
void Add(std::vector<CharIdItem>& list, size_t capacity, CharIdItem item)
{
    if (list.size() < capacity)
        list.push_back(item);
}

bool Listed(const std::vector<CharIdItem>& list, int32_t id)
{
    return std::any_of(list.begin(), list.end(), [id](const CharIdItem& i) { return i.id == id; });
}

void AddAnimSet(CharAnimSetList* sets, const char* name)
{
    void* set = gCharLevelFindAnimSet ? gCharLevelFindAnimSet(name) : nullptr;
    if (!set)
        return;
    // Sets are compared by pointer, so two names that resolve to the same set give one node.
    for (CharAnimSetNode* n = sets->first; n; n = n->next)
        if (n->animSet == set)
            return;
    // The new node keeps the old tail as its back link; the tail's forward link, or the list head
    // when the list was empty, is then pointed at it.
    auto* node = new (std::nothrow) CharAnimSetNode{nullptr, sets->last, set};
    if (!node)
        return;
    (sets->last ? sets->last->next : sets->first) = node;
    sets->last = node;
    ++sets->count;
}

// Copies one list and its end mark to the arena; false when it does not fit.
bool CopyOut(const std::vector<CharIdItem>& list, uint8_t** arena, uint8_t* arenaEnd, CharIdItem** out)
{
    uint8_t* start = Align4(*arena);
    const size_t bytes = (list.size() + 1) * sizeof(CharIdItem);
    if (start > arenaEnd || size_t(arenaEnd - start) < bytes)
        return false;
    auto* items = reinterpret_cast<CharIdItem*>(start);
    std::copy(list.begin(), list.end(), items);
    items[list.size()] = CharIdItem{kCharIdListEnd, 0, 0};
    *arena = start + bytes;
    *out = items;
    return true;
}

} // namespace

// Reads the level text line by line, collects items in temporary vectors, then copies the filled
// ones to the arena. Returns how many lists were copied. An output is filled only if its pointer
// is given and still null on entry, so a list set by an earlier call is kept.
int32_t CharLevelList_Parse(const char* name, const char* text, uint32_t size, uint8_t** arena, uint8_t* arenaEnd,
                            CharIdItem** players, CharIdItem** residents, CharIdItem** cutscene,
                            CharIdItem** replay, CharAnimSetList* animSets)
{
    if (!text || size == 0)
        return 0;
    const bool wantPlayers = players && !*players, wantResidents = residents && !*residents;
    const bool wantCutscene = cutscene && !*cutscene, wantReplay = replay && !*replay;
    // The parser is given a writable buffer, so it works on a private copy and the caller's const
    // text stays unchanged. The copy must live until RyParClose.
    std::vector<char> copy(text, text + size);
    RyParser* p = RyParOpenMem(name ? name : "characters", copy.data(), size);
    if (!p)
        return 0;
    LevelLists lists;
    while (RyParNextLine(p)) {
        if (!RyParNextWord(p))
            continue;
        const char* keyword = p->wordPtr;
        char word[64];
        // p->wordPtr refers to the parser's current word, so the keyword is saved before further
        // words are read. Anything past 63 characters is cut off.
        std::snprintf(word, sizeof word, "%s", keyword);
        if (RyStrICmp(word, "character") == 0 && (wantPlayers || wantResidents)) {
            if (!RyParNextWord(p))
                continue;
            const int32_t id = CharList_FindByName(p->wordPtr);
            // An unknown name or a missing role word skips the whole line.
            if (id < 0 || !RyParNextWord(p))
                continue;
            if (RyStrICmp(p->wordPtr, "player") == 0) {
                uint8_t bits = kCharClassPlayer;
                // The remaining words are optional flags in any order; unknown ones are ignored.
                // For example, "character X player InFreeplayParty" gives loadFlag 1 and both the
                // player and the freeplay party bits.
                while (RyParNextWord(p))
                    if (RyStrICmp(p->wordPtr, "InFreeplayParty") == 0)
                        bits |= kCharClassFreeplayParty;
                if (wantPlayers)
                    Add(lists.players, 8, {int16_t(id), 1, bits});
            } else if (RyStrICmp(p->wordPtr, "resident") == 0) {
                uint8_t bits = 0;
                while (RyParNextWord(p)) {
                    if (RyStrICmp(p->wordPtr, "expendable") == 0)
                        bits |= kCharClassExpendable;
                    else if (RyStrICmp(p->wordPtr, "boss") == 0)
                        bits |= kCharClassBoss;
                }
                if (wantResidents)
                    Add(lists.residents, 64, {int16_t(id), 1, bits});
            }
        } else if (RyStrICmp(word, "cutscene_character") == 0 && wantCutscene) {
            const int32_t id = RyParNextWord(p) ? CharList_FindByName(p->wordPtr) : -1;
            // The loadFlag of 0 makes APILoadCharacters request this character without variants
            // when it honours load flags.
            if (id >= 0)
                Add(lists.cutscene, 64, {int16_t(id), 0, 0});
        } else if (RyStrICmp(word, "replay_character") == 0 && wantReplay) {
            const int32_t id = RyParNextWord(p) ? CharList_FindByName(p->wordPtr) : -1;
            // The first line for an id decides its role; later replay lines for the same id are
            // skipped.
            if (id < 0 || Listed(lists.replay, id) || !RyParNextWord(p))
                continue;
            if (RyStrICmp(p->wordPtr, "player") == 0)
                Add(lists.replay, 63, {int16_t(id), 1, kCharClassPlayer});
            else if (RyStrICmp(p->wordPtr, "resident") == 0)
                Add(lists.replay, 63, {int16_t(id), 1, 0});
            else if (RyStrICmp(p->wordPtr, "cutscene") == 0)
                Add(lists.replay, 63, {int16_t(id), 0, kCharClassReplayCutscene});
        } else if (RyStrICmp(word, "animset") == 0 || RyStrICmp(word, "load_animset") == 0) {
            if (animSets && RyParNextWord(p))
                AddAnimSet(animSets, p->wordPtr);
        } else if ((RyStrICmp(word, "cast") == 0 || RyStrICmp(word, "load_cast") == 0) && wantResidents) {
            // Words after the keyword are not read: the names come from gCharLevelCastNames.
            // Characters already listed as residents keep their existing entry and its class bits.
            for (int i = 0; gCharLevelCastNames && i < 10 && gCharLevelCastNames[i]; ++i) {
                const int32_t id = CharList_FindByName(gCharLevelCastNames[i]);
                if (id >= 0 && !Listed(lists.residents, id))
                    Add(lists.residents, 64, {int16_t(id), 1, 0});
            }
        }
    }
    RyParClose(p);
    // Sorting waits until all lines are read, since a boss may be named after ordinary residents.
    CharList_SortBossFirst(lists.residents.data(), int32_t(lists.residents.size()));
    int32_t copied = 0;
    const std::pair<std::vector<CharIdItem>*, CharIdItem**> outs[] = {
        {&lists.players, wantPlayers ? players : nullptr}, {&lists.residents, wantResidents ? residents : nullptr},
        {&lists.cutscene, wantCutscene ? cutscene : nullptr}, {&lists.replay, wantReplay ? replay : nullptr}};
    // An empty list leaves its output null instead of pointing at a lone end mark. If one list
    // does not fit, the cursor stays put and a later, shorter one may still be copied.
    for (const auto& [list, out] : outs)
        if (out && !list->empty() && arena && *arena && arenaEnd && CopyOut(*list, arena, arenaEnd, out))
            ++copied;
    return copied;
}

// The level catalogues keep these lists as their own entry type, of the same layout.
static_assert(sizeof(CharIdEntry) == sizeof(CharIdItem) && offsetof(CharIdEntry, kind) == offsetof(CharIdItem, loadFlag) &&
              offsetof(CharIdEntry, flags) == offsetof(CharIdItem, classBits));

// Parses up to four lists, in the order players, residents, cutscene, replay, into the catalogue's
// entry type. All outputs are cleared first, so those not found, or past the fourth, end up null.
// Animation set lines are ignored here.
void CharLists_PreScan(const char* name, const char* text, uint32_t size, uint8_t** cursor, uint8_t* end,
                       CharIdEntry** outs, int32_t outCount)
{
    // These start as null, which is what makes the parser fill each one that is passed.
    CharIdItem* lists[4] = {};
    for (int32_t i = 0; outs && i < outCount; ++i)
        outs[i] = nullptr;
    if (!outs)
        return;
    CharLevelList_Parse(name, text, size, cursor, end, outCount > 0 ? &lists[0] : nullptr,
                        outCount > 1 ? &lists[1] : nullptr, outCount > 2 ? &lists[2] : nullptr,
                        outCount > 3 ? &lists[3] : nullptr, nullptr);
    for (int32_t i = 0; i < outCount && i < 4; ++i)
        outs[i] = reinterpret_cast<CharIdEntry*>(lists[i]);
}

// Takes down the records of a context and its descendants in stages: unlink them from the table,
// release the animation sets, end the drawing of their models, then let go of definitions,
// requests and records. A null table means gCharTable.
void CharTable_UnloadContext(CharTable* table, ResContext* context)
{
    CharTable* t = table ? table : gCharTable;
    if (!t || !context)
        return;
    std::vector<CharRecord*> doomed;
    {
        std::lock_guard<std::recursive_mutex> hold(t->lock);
        // Matches are gathered first and removed in a second loop, so the list is not changed
        // while it is being walked.
        for (CharRecord* r = t->records.first; r; r = r->next)
            if (IsWithin(r->context, context))
                doomed.push_back(r);
        // The vehicle manager forgets a vehicle character's setups first.
        for (CharRecord* r : doomed) {
            Vehicles_ReleaseSetupForCharacter(r->id);
            CharTable_RemoveRecord(t, r);
        }
    }
    std::vector<void*> sets;
    {
        std::lock_guard<std::recursive_mutex> hold(t->lock);
        auto& held = t->preloadedAnimSets;
        for (auto it = held.begin(); it != held.end();) {
            if (IsWithin(it->context, context)) {
                // The handles are moved out under the lock and released once it has been given up.
                sets.push_back(it->handle);
                it = held.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (void* handle : sets)
        CharLoad_ReleaseAnimSet(handle);
    // The parts showing the models end where they are drawn, at the main
    // thread's safe point, and the frame in flight is drawn, before the models go.
    std::vector<const ResContext*> contexts;
    // Several records often share a context, and visiting its scenes once is enough.
    for (const CharRecord* r : doomed)
        if (r->context && std::find(contexts.begin(), contexts.end(), r->context) == contexts.end())
            contexts.push_back(r->context);
    if (!contexts.empty()) {
        // The vector is a local passed by address, so the callback has to be done with it before
        // this function returns.
        Framework_RunOnMainThread(EndPartsShowingModels, &contexts);
        RyWaitRenderHandle();
    }
    // Records of one definition file may hold it through separate requests
    // (with and without variants); the first of those to go unloads the file
    // and its definition, so every record lets go of it before any request goes.
    for (CharRecord* r : doomed) {
        if (gCharUnloadRecordHook)
            gCharUnloadRecordHook(r);
        // Only a record marked as having its models loaded releases the definition; the others
        // just clear their pointer and let the request go below.
        if (r->definition && (r->flags & kCharRecordModelsLoaded))
            CharLoad_ReleaseDefinition(r->definition);
        r->definition = nullptr;
    }
    for (CharRecord* r : doomed) {
        r->definitionRef.Release();
        delete r;
    }
}


// Creates a record and a definition request for each listed character, waits for the requests,
// then resolves the definitions. Records that do not resolve are removed again, so those of this
// context that remain in the table have a definition. Models are left to APILoadCharacterModels.
void APILoadCharacters(CharTable* table, const CharIdItem* list, ResContext* context, int32_t honourLoadFlags,
                       const CharAnimSetList* animSets, uint8_t excludeMask)
{
    CharTable* t = table ? table : gCharTable;
    if (!t)
        return;
    for (const CharAnimSetNode* n = animSets ? animSets->first : nullptr; n; n = n->next)
        if (void* handle = CharLoad_HoldAnimSet(n->animSet, context)) {
            // Each handle is stored with its context so that the model step can find it and
            // CharTable_UnloadContext can release it.
            std::lock_guard<std::recursive_mutex> hold(t->lock);
            t->preloadedAnimSets.push_back({n->animSet, handle, context});
        }
    for (const CharIdItem* item = list; item && item->id != kCharIdListEnd; ++item) {
        // Looking up the context as well as the id lets one character have a record in several
        // contexts. Since new records enter the table at once, an id repeated in the list is
        // skipped the second time.
        if ((item->classBits & excludeMask) || CharTable_FindRecord(t, context, item->id))
            continue;
        // Variants need both the caller's consent and the item's own loadFlag; the choice is kept
        // in the record's flags for the model step.
        const int32_t variants = honourLoadFlags && item->loadFlag ? 1 : 0;
        const ResourceInfo* request = CharLoad_DefinitionRequest(item->id, variants);
        if (!request)
            continue;
        auto* r = new (std::nothrow) CharRecord;
        if (!r)
            continue;
        r->definitionRef.Release();
        r->id = item->id;
        r->context = context;
        if (gResourceLoader)
            ResourceLoader_Request(&r->definitionRef, gResourceLoader, request, context, 0);
        r->flags = variants ? kCharRecordVariants : 0;
        CharTable_AddRecord(t, r);
    }
    // The definitions can be resolved only once the pending requests are finished.
    ResourceLoader_FinishPending(gResourceLoader);
    std::vector<CharRecord*> failed;
    {
        std::lock_guard<std::recursive_mutex> hold(t->lock);
        for (CharRecord* r = t->records.first; r; r = r->next) {
            // Records resolved by an earlier call for the same context are passed over, so their
            // custom appearance is not applied again.
            if (r->context != context || r->definition)
                continue;
            r->definition = CharLoad_ResolvedDefinition(r);
            if (!r->definition) {
                // Removal waits until the walk is over, because it would alter the list being
                // followed.
                failed.push_back(r);
                continue;
            }
            // A custom type's appearance is rebuilt from its stored record.
            const CharacterParams* params = CharList_Params(r->id);
            if (params && params->customSlot > 0 && gCharList && r->id >= 0 && r->id < gCharListCount)
                CustomRecord_ApplyToCharacter(r->definition, &gCharList[r->id]);
            // No customiser hook-up of a loaded record is given: a customisable one keeps its definition's look.
        }
        for (CharRecord* r : failed)
            CharTable_RemoveRecord(t, r);
    }
    for (CharRecord* r : failed) {
        r->definitionRef.Release();
        delete r;
    }
}

// Loads the models of listed characters that already have a resolved definition in this context.
// Setting bit 0 of the table's abort field stops the loop before the next character. The return
// value is 1 even after an abort or without a table.
int32_t APILoadCharacterModels(CharTable* table, const CharIdItem* list, ResContext* context,
                               const CharAnimSetList* animSets, uint8_t excludeMask)
{
    CharTable* t = table ? table : gCharTable;
    if (!t)
        return 1;
    t->abort = 0;
    {
        std::lock_guard<std::recursive_mutex> hold(t->lock);
        // Each set asked for starts one use of its instance held for the context.
        for (const CharAnimSetNode* n = animSets ? animSets->first : nullptr; n; n = n->next)
            for (const CharTable::PreloadedAnimSet& held : t->preloadedAnimSets)
                if (held.animSet == n->animSet && held.context == context && held.handle) {
                    CharLoad_UseAnimSet(held.handle, context);
                    break;
                }
    }
    for (const CharIdItem* item = list; item && item->id != kCharIdListEnd && !(t->abort & 1); ++item) {
        if (item->classBits & excludeMask)
            continue;
        CharRecord* r = CharTable_FindRecord(t, context, item->id);
        // The loaded mark makes a repeated call skip characters that were handled before.
        if (!r || !r->definition || (r->flags & kCharRecordModelsLoaded))
            continue;
        // The variant models are loaded only if the record was requested with variants and this
        // list's item asks for them too.
        CharLoad_LoadModels(r->definition, context, (r->flags & kCharRecordVariants) && item->loadFlag ? 1 : 0);
    }
    ResourceLoader_FinishPending(gResourceLoader);
    std::lock_guard<std::recursive_mutex> hold(t->lock);
    // The mark is set after the pending loads finish; CharTable_UnloadContext reads it to decide
    // whether to release the definition.
    for (CharRecord* r = t->records.first; r; r = r->next)
        if (r->context == context)
            r->flags |= kCharRecordModelsLoaded;
    return 1;
}

// Passes the same list, context and exclusion mask to both steps, so characters left out of the
// first are also left out of the second.
int32_t APILoadCharactersAndModels(CharTable* table, const CharIdItem* list, ResContext* context,
                                   int32_t honourLoadFlags, const CharAnimSetList* animSets, uint8_t excludeMask)
{
    APILoadCharacters(table, list, context, honourLoadFlags, animSets, excludeMask);
    return APILoadCharacterModels(table, list, context, animSets, excludeMask);
}

const CharExclusionSet* gCharExclusionSet = nullptr;
CharReservedIds gCharReservedIds;

// Sets callbacks on every character entry that passes all the filters. A mask selects the bits to
// look at and the value says how they must be set: mask 6 with value 2 needs bit 1 set and bit 2
// clear, and mask 0 with value 0 accepts everything. A group of -1 turns off the variant filter.
void CharList_AssignCallbacks(uint32_t entryMask, uint32_t entryValue, uint32_t paramsMask, uint32_t paramsValue,
                              int32_t group, void (*first)(CharacterInstance*), void (*second)(CharacterInstance*),
                              void (*third)(CharacterInstance*))
{
    for (int32_t id = 0; id < gCharListCount; ++id) {
        CharListEntry& e = gCharList[id];
        // An entry without params is tested as if all its flags were clear.
        const uint32_t wordA = e.params ? e.params->flagWords[kFlagWordA] : 0;
        if ((e.kindFlags & entryMask) != entryValue || (wordA & paramsMask) != paramsValue)
            continue;
        if (group != -1 && VariantOf(id) != group)
            continue;
        void (*const given[3])(CharacterInstance*) = {first, second, third};
        // A null argument leaves the entry's present callback in that slot.
        for (int i = 0; i < 3; ++i)
            if (given[i])
                e.callbacks[i] = given[i];
    }
}

// Returns 1 unless the id is negative, excluded by the current exclusion set or among the reserved
// ids. Without an exclusion set only the reserved ids are checked.
int32_t CharType_IsFree(int32_t id)
{
    if (id < 0)
        return 0;
    if (const CharExclusionSet* x = gCharExclusionSet) {
        // There is one bit per id: id 13 is bit 5 of byte 1. Ids past the end of the bit array
        // skip this test and go on to the next ones.
        if (id < int32_t(sizeof x->bits * 8) && (x->bits[id >> 3] & (1u << (id & 7))))
            return 0;
        if (x->perId && id < x->perIdCount && x->perId[id])
            return 0;
    }
    // The count is capped at three so that a larger value cannot read past the ids checked here.
    const int32_t n = gCharReservedIds.count < 3 ? gCharReservedIds.count : 3;
    for (int32_t i = 0; i < n; ++i)
        if (gCharReservedIds.ids[i] == id)
            return 0;
    return 1;
}
