/*
 * Turns a text list of level blocks into an array of LevelRecord placed straight into a caller's
 * arena, and answers lookups on the current table by name, index or handle. LevelTable_Load opens
 * the file and LevelTable_Read walks its lines: a block's start prepares a slot, keyword handlers
 * fill it, and its end accepts or drops it. Names of other levels are mostly held back until the
 * last line and resolved then, so a level may refer to one further down. The special-level globals
 * are filled along the way and point into the array. Name lookups ignore case and scan the array
 * unless a hash index has been opened for it.
 */
#include "game/levels/LevelTable.h"

#include "game/levels/GameWorld.h"
#include "game/levels/LevelSteps.h"
#include "game/levels/LevelWords.h"
#include "game/extras/Extras.h"
#include "game/basics/PermBuffer.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/rystring.h"
#include "ry2api/rycore/rystringbank.h"

#include <cstring>
#include <memory>
#include <new>
#include <vector>

LevelRecord* gNewGameLevel = nullptr;
LevelRecord* gNextStoryLevel = nullptr;
LevelRecord* gLoadGameLevel = nullptr;
LevelRecord* gIdentLevel = nullptr;
LevelRecord* gLevelplayLevel = nullptr;
uint8_t gLevelSelectionOverride = 0;
// Counts the builder save slots handed out by the latest read, and so is also the next free slot
// number.
int32_t gBuilderSaveSlotCount = 0;
// When nonzero, records start with the keep-progress flag; keywords later in the block can still
// change it.
uint8_t gLevelKeepProgressDefault = 0;

namespace {

// Only the pointer is kept, here and for the extra keywords, so the caller's tables must outlive
// their use.
const LevelTextSource* gTextSource = nullptr;
const LevelExtraKeyword* gExtraKeywords = nullptr;

// References beyond this count are dropped and their fields keep the value they had.
constexpr int32_t kMaxPendingRefs = 192;
constexpr int32_t kBuilderSlots = 26;
// Levels of these kinds get no builder save slot, even when marked as built by the builder.
constexpr uint32_t kNoSaveSlotKinds = kLevelIntro | kLevelMidtro | kLevelOutro | kLevelStatus | kLevelTitles;

// A level name still to be turned into an index, and the record field that receives it. The
// pointer stays good because records are built in place and do not move.
struct PendingRef {
    char name[32];
    int16_t* target;
};

// An intro level's named target, kept by record index so that entries of a block that was not
// accepted can be told apart at the end.
struct IntroName {
    int32_t index;
    char name[32];
};

// The state of one read. count is both the number of accepted records and the slot of the block
// being read, and rec is null between blocks. The two folder names wait here because they become
// allocated strings only once the block is accepted.
struct Reader {
    RyParser* p = nullptr;
    LevelRecord* records = nullptr;
    int32_t count = 0;
    LevelRecord* rec = nullptr;
    char folder[64] = {};
    char common[64] = {};
    bool ident = false;
    PendingRef refs[kMaxPendingRefs];
    int32_t refCount = 0;
    std::vector<IntroName> intros;
    char word[RY_PAR_BUFFER_BYTES] = {};
};

// The next word of the line into the reader's buffer; false at the line end.
bool NextWord(Reader& r) { return RyParReadWord(r.p, r.word, sizeof r.word); }

void CopyIfFits(char* field, size_t size, const char* word) { LevelWords_CopyIfFits(field, size, word); }
bool OnOff(Reader& r) { return LevelWords_OnOff(r.p, r.word, sizeof r.word); }

void AddRef(Reader& r, int16_t* target)
{
    // The word is read before the limits are tested, so it is consumed even when the reference is
    // dropped. 31 characters plus the terminator fill the 32-byte name.
    if (!NextWord(r) || strlen(r.word) > 31 || r.refCount >= kMaxPendingRefs)
        return;
    PendingRef& ref = r.refs[r.refCount++];
    memcpy(ref.name, r.word, strlen(r.word) + 1);
    ref.target = target;
}

// The engine's case fold as a table: name lookups run once per level line
// of every area, so the scan compares folded bytes without a call per byte.
struct UpperTable {
    uint8_t map[256];
    UpperTable()
    {
        for (int c = 0; c < 256; ++c)
            map[c] = RyCharToUpper(static_cast<uint8_t>(c));
    }
};
// Filled during static initialisation, so name lookups belong in code that runs after it, not in
// another file's static initialisers.
const UpperTable kUpper;

constexpr size_t kNameMax = sizeof(LevelRecord::name);

// The folded key of a name; false when it is longer than any record holds.
bool FoldKey(const char* name, uint8_t (&key)[kNameMax + 1])
{
    size_t n = 0;
    for (; name[n] && n < kNameMax; ++n)
        key[n] = kUpper.map[static_cast<uint8_t>(name[n])];
    key[n] = 0;
    return !name[n];
}

// Compares up to the terminator or the end of the field. A record name that fills the field
// without a terminator matches only if the key ends at that same length.
bool SameFolded(const char* recordName, const uint8_t* key)
{
    const auto* s = reinterpret_cast<const uint8_t*>(recordName);
    size_t j = 0;
    while (j < kNameMax && kUpper.map[s[j]] == key[j] && key[j])
        ++j;
    return j < kNameMax ? kUpper.map[s[j]] == key[j] : key[j] == 0;
}

// FNV-1a over the folded bytes, so names that differ only in case share a hash and start probing
// at the same slot.
uint32_t HashFolded(const uint8_t* key)
{
    uint32_t h = 2166136261u;
    for (; *key; ++key)
        h = (h ^ *key) * 16777619u;
    return h;
}

// A reader that looks many names up in a table that stays as it is opens an
// index of the first record of each name.
struct NameIndex {
    static constexpr uint32_t kSlots = 1024; // above twice the capacity
    int16_t slots[kSlots];
    const LevelRecord* records = nullptr;
    int32_t count = 0;
    bool open = false;
};
NameIndex gNameIndex;

// Returns the position of the first record with this name, or -1 for a null, overlong or unknown
// one.
int32_t FindIn(const LevelRecord* records, int32_t count, const char* name)
{
    uint8_t key[kNameMax + 1];
    if (!name || !FoldKey(name, key))
        return -1;
    // The index serves only the very table it was built from; another array or another count, such
    // as one still being read, falls through to the scan.
    if (gNameIndex.open && records == gNameIndex.records && count == gNameIndex.count) {
        // Linear probing that wraps with the mask, from slot 1023 back to 0. It ends because the
        // index is opened for at most 512 records in 1024 slots, so an empty slot remains.
        for (uint32_t at = HashFolded(key) & (NameIndex::kSlots - 1);; at = (at + 1) & (NameIndex::kSlots - 1)) {
            const int32_t i = gNameIndex.slots[at];
            if (i < 0)
                return -1;
            if (SameFolded(records[i].name, key))
                return i;
        }
    }
    for (int32_t i = 0; i < count; ++i)
        if (SameFolded(records[i].name, key))
            return i;
    return -1;
}

// Maps a keyword's word number to the field it changes; a number other than 1 to 3 gives the
// builder word.
uint32_t& Word(LevelRecord& rec, uint8_t which)
{
    switch (which) {
    case 1: return rec.flags;
    case 2: return rec.flags2;
    case 3: return rec.flags3;
    default: return rec.builderWord;
    }
}

struct Keyword;
using KeywordFn = void (*)(Reader&, const Keyword&);
// One row of the keyword table. Handlers that need no flag word have 0 there, and SplitMode reads
// bits as a plain mode value instead of a mask.
struct Keyword {
    const char* name;
    KeywordFn fn;
    uint8_t word; // 1, 2, 3: flag words; 4: the builder word
    uint32_t bits;
    LevelRecord** once = nullptr; // set only while this special level is unknown
};

void SetBits(Reader& r, const Keyword& k)
{
    // The global is set at the end of an accepted block, so the first such level gets its flag,
    // and a later block with the same keyword finds the global set and leaves its own flag clear.
    if (k.once && *k.once)
        return;
    Word(*r.rec, k.word) |= k.bits;
}
void ClearBits(Reader& r, const Keyword& k) { Word(*r.rec, k.word) &= ~k.bits; }
// Writes both states, so an off value also clears a bit that an earlier line of the block had set.
void OnOffBits(Reader& r, const Keyword& k)
{
    if (OnOff(r))
        Word(*r.rec, k.word) |= k.bits;
    else
        Word(*r.rec, k.word) &= ~k.bits;
}
void Dir(Reader& r, const Keyword&)
{
    if (NextWord(r))
        CopyIfFits(r.folder, sizeof r.folder, r.word);
}
void CommonDir(Reader& r, const Keyword&)
{
    if (NextWord(r))
        CopyIfFits(r.common, sizeof r.common, r.word);
}
void File(Reader& r, const Keyword&)
{
    if (NextWord(r))
        CopyIfFits(r.rec->name, sizeof r.rec->name, r.word);
}
void CommonFile(Reader& r, const Keyword&)
{
    if (NextWord(r))
        CopyIfFits(r.rec->commonFile, sizeof r.rec->commonFile, r.word);
}
// The flag is set even when the target name is missing or too long; only the link is then left
// out.
void Intro(Reader& r, const Keyword&)
{
    r.rec->flags |= kLevelIntro;
    if (NextWord(r) && strlen(r.word) <= 31) {
        IntroName entry{r.count, {}};
        memcpy(entry.name, r.word, strlen(r.word) + 1);
        r.intros.push_back(entry);
    }
}
void Ident(Reader& r, const Keyword&) { r.ident = true; }
void Status(Reader& r, const Keyword&)
{
    r.rec->flags |= kLevelStatus;
    // Takes back two of the three flags StartRecord turns on: from bits 1, 2 and 3 only bit 2
    // remains beside the status flag, unless other lines set more.
    r.rec->flags &= ~((1u << 1) | (1u << 3));
}
void ContinueRef(Reader& r, const Keyword&) { AddRef(r, &r.rec->continueLevel); }
void ExitRef(Reader& r, const Keyword&) { AddRef(r, &r.rec->exitLevel); }
void StatusDoor(Reader& r, const Keyword&)
{
    if (NextWord(r))
        CopyIfFits(r.rec->statusDoorName, sizeof r.rec->statusDoorName, r.word);
}
void StoryDoor(Reader& r, const Keyword&)
{
    // The hub flag is tested at this moment, so it must already be set when this line is read;
    // otherwise the door name is ignored.
    if (r.rec->flags & kLevelHub && NextWord(r))
        CopyIfFits(r.rec->doorName, sizeof r.rec->doorName, r.word);
}
void NameText(Reader& r, const Keyword&)
{
    // Without a word the key is null and text 6 is used; a key that is not found gives text 2
    // instead.
    r.rec->nameText = LevelText_Resolve(NextWord(r) ? r.word : nullptr, 6);
}
void DescriptionText(Reader& r, const Keyword&)
{
    r.rec->descriptionText = LevelText_Resolve(NextWord(r) ? r.word : nullptr, 6);
}
void StoryHubLevel(Reader& r, const Keyword&)
{
    r.rec->flags2 |= 1u << 9;
    // Fills the same field as the continue keywords. References are resolved in reading order, so
    // the last one in the block wins.
    AddRef(r, &r.rec->continueLevel);
}
void StoryHubDoor(Reader& r, const Keyword&)
{
    r.rec->flags2 |= 1u << 9;
    if (NextWord(r))
        CopyIfFits(r.rec->doorName, sizeof r.rec->doorName, r.word);
}
void DontUseBank(Reader& r, const Keyword&)
{
    r.rec->flags2 |= kLevel2DontUseBank;
    r.rec->flags2 &= ~kLevel2UseBank;
}
void StoryCoins(Reader& r, const Keyword&) { r.rec->storyCoins = RyParGetInt(r.p); }
void FreeplayCoins(Reader& r, const Keyword&) { r.rec->freeplayCoins = RyParGetInt(r.p); }
// Resolved at once, not at the end, so the source level must stand earlier in the list. The search
// runs up to and including the open record, and unlike the other name lookups it is
// case-sensitive.
void InheritCoins(Reader& r, const Keyword&)
{
    if (!NextWord(r))
        return;
    for (int32_t i = 0; i <= r.count; ++i)
        if (strcmp(r.records[i].name, r.word) == 0) {
            // Keeps a pointer to the source's field, not a copy, so a later change of that level's
            // story coins shows through here too.
            r.rec->inheritedCoins = &r.records[i].storyCoins;
            r.rec->inheritedCoinsLevel = static_cast<int16_t>(i);
            return;
        }
}
void WorldMap(Reader& r, const Keyword&)
{
    if (NextWord(r))
        r.rec->worldMapLocation = RyStrHash(r.word);
}
void SplitMode(Reader& r, const Keyword& k) { r.rec->splitScreenMode = k.bits; }
void PhysicsPreAlloc(Reader& r, const Keyword&) { r.rec->physicsPreAllocKiB = RyParGetInt(r.p); }
// An extra's number as one byte, with 255 for none. Numbers above 254 also become 255, since they
// could not be told from the marker or would not fit.
uint8_t ExtraIndex(Reader& r)
{
    const int32_t extra = NextWord(r) ? Extras_FindByName(r.word) : -1;
    return extra < 0 || extra > 254 ? 255 : static_cast<uint8_t>(extra);
}
void RedBrick(Reader& r, const Keyword&)
{
    // Replaces only bits 8 to 15: extra 7 turns a starting 0xFF00 into 0x0700 and leaves the other
    // flags alone.
    r.rec->flags3 = (r.rec->flags3 & ~0xFF00u) | (uint32_t(ExtraIndex(r)) << 8);
}
void RefCheat(Reader& r, const Keyword&) { r.rec->refExtra = ExtraIndex(r); }

constexpr uint32_t B(int n) { return 1u << n; }

// Searched from the top without regard to case, and the first match wins. Lines of a block are
// applied in file order, so a keyword that clears a bit undoes only what came before it.
const Keyword kKeywords[] = {
    {"dir", Dir, 0, 0},
    {"file", File, 0, 0},
    {"common_dir", CommonDir, 0, 0},
    {"common_file", CommonFile, 0, 0},
    {"test_level", SetBits, 1, B(9)},
    {"hub_level", SetBits, 1, B(24)},
    {"hub_new_level", SetBits, 2, B(6)},
    {"vehicle_level", SetBits, 2, B(7)},
    {"shop_level", SetBits, 1, B(27)},
    {"zorezir_level", SetBits, 1, B(25)},
    {"customiser_level", SetBits, 1, B(26)},
    {"has_peril", OnOffBits, 3, B(24)},
    {"has_goldbrick", OnOffBits, 3, B(25)},
    {"builder_gold_brick", OnOffBits, 4, B(8)},
    {"kubo_set", SetBits, 2, B(0)},
    {"autotest", SetBits, 2, B(2)},
    {"arcade_deathmatch", SetBits, 2, B(3)},
    {"arcade_teamdeathmatch", SetBits, 2, B(4)},
    {"arcade_ctf", SetBits, 2, B(5)},
    {"arcade_all", SetBits, 2, B(3) | B(4) | B(5)},
    {"built_by_builder", SetBits, 2, B(1)},
    {"baseplate_builder", SetBits, 2, B(18)},
    {"no_builder_save_slot", SetBits, 2, B(20)},
    {"intro_level", Intro, 0, 0},
    {"midtro_level", SetBits, 1, B(6)},
    {"cutscene_level", SetBits, 1, B(6)},
    {"outro_level", SetBits, 1, B(7)},
    {"ident_level", Ident, 0, 0},
    {"status_level", Status, 0, 0},
    {"next_area_start_level", ContinueRef, 0, 0},
    {"status_continue_to_level", ContinueRef, 0, 0},
    {"status_exit_to_level", ExitRef, 0, 0},
    {"status_continue_to_door", StatusDoor, 0, 0},
    {"continue_story_door", StoryDoor, 0, 0},
    {"newgame_level", SetBits, 1, B(16), &gNewGameLevel},
    {"nextstory_level", SetBits, 3, B(29), &gNextStoryLevel},
    {"loadgame_level", SetBits, 1, B(17), &gLoadGameLevel},
    {"titles_level", SetBits, 1, B(30), &gTitlesLevel},
    {"start_level", SetBits, 1, B(29)},
    {"big_boss_level", SetBits, 2, B(24)},
    {"counts_to_completion", SetBits, 2, B(29)},
    {"levelplay_level", SetBits, 2, B(26)},
    {"super_bonus_level", SetBits, 2, B(25)},
    {"nicer_playerlights", SetBits, 2, B(30)},
    {"draw_dovan_late_hack", SetBits, 2, B(31)},
    {"draw_pickups_late", SetBits, 2, B(21)},
    {"name_CHAR", NameText, 0, 0},
    {"name", NameText, 0, 0},
    {"text_CHAR", DescriptionText, 0, 0},
    {"hub_story", SetBits, 2, B(8)},
    {"story_level", SetBits, 2, B(9)},
    {"freeplay_level", SetBits, 2, B(27)},
    {"bonus_level", SetBits, 2, B(28)},
    {"story_hub_level", StoryHubLevel, 0, 0},
    {"story_hub_door", StoryHubDoor, 0, 0},
    {"split_off", SetBits, 2, B(11)},
    {"lesson", SetBits, 2, B(14)},
    {"reset_player", SetBits, 2, B(22)},
    {"dont_use_bank", DontUseBank, 0, 0},
    {"dont_keep_progress", ClearBits, 2, B(17)},
    {"keep_progress", SetBits, 2, B(17)},
    {"keep_progress_permanently", SetBits, 2, B(12)},
    {"save_progress", SetBits, 2, B(19)},
    {"story_coins", StoryCoins, 0, 0},
    {"freeplay_coins", FreeplayCoins, 0, 0},
    {"story_inherit_coins", InheritCoins, 0, 0},
    {"zorezir", SetBits, 3, B(26)},
    {"worldmap_location", WorldMap, 0, 0},
    {"SplitCoop_Vertical", SplitMode, 0, 1},
    {"SplitCoop_Horizontal", SplitMode, 0, 2},
    {"PhysicsPreAllocInKiloBytes", PhysicsPreAlloc, 0, 0},
    {"redbrick_cheat", RedBrick, 0, 0},
    {"redbrick_extra", RedBrick, 0, 0},
    {"ref_cheat", RefCheat, 0, 0},
};

// Prepares the slot after the last accepted record. A dropped block does not raise the count, so
// its slot is used again here and has to be reset completely.
void StartRecord(Reader& r, LevelRecordStart onRecordStart)
{
    r.rec = new (&r.records[r.count]) LevelRecord{};
    LevelRecord& rec = *r.rec;
    rec.index = static_cast<int16_t>(r.count);
    rec.flags = B(1) | B(2) | B(3);
    rec.flags2 = gLevelKeepProgressDefault ? kLevel2KeepProgress : 0;
    rec.nameText = LevelText_Resolve(nullptr, 0);
    rec.descriptionText = rec.nameText;
    // Bits 24 to 31 hold -4 as a byte, 0xFC, and bits 16 to 23 hold 255, which gives 0xFCFF0000.
    // The 255 stays unless EndRecord hands out a save slot.
    rec.builderWord = (uint32_t(uint8_t(int8_t(-4))) << 24) | (255u << 16);
    // Bits 8 to 15 start as 255, the marker for no extra.
    rec.flags3 = 255u << 8;
    r.folder[0] = r.common[0] = 0;
    r.ident = false;
    // What a dropped block in this slot left behind must not land in the new record.
    int32_t kept = 0;
    for (int32_t i = 0; i < r.refCount; ++i) {
        const auto* at = reinterpret_cast<const uint8_t*>(r.refs[i].target);
        const auto* slot = reinterpret_cast<const uint8_t*>(r.rec);
        // The range is half open: a target at the slot's first byte belongs to it, one at slot
        // plus the record size does not.
        if (at < slot || at >= slot + sizeof(LevelRecord))
            r.refs[kept++] = r.refs[i];
    }
    // The kept references stay in reading order, which decides who wins when two name the same
    // field.
    r.refCount = kept;
    // Entries are appended as blocks are read, so those of the reused slot can only be at the
    // back.
    while (!r.intros.empty() && r.intros.back().index == r.count)
        r.intros.pop_back();
    if (onRecordStart)
        onRecordStart(r.rec);
}

// Accepts or drops the open block. The record is closed first, so reading goes on outside a block
// in both cases; count rises only at the very end, and only for a level with a folder and a name
// that is not a test level.
void EndRecord(Reader& r)
{
    LevelRecord& rec = *r.rec;
    r.rec = nullptr;
    if (!r.folder[0] || !rec.name[0] || (rec.flags & kLevelTest))
        return;
    rec.folder = RyStrDup(0, r.folder, "LevelFolder");
    if (r.common[0])
        rec.commonFolder = RyStrDup(0, r.common, "LevelCommonFolder");
    // Overrides whatever the block's lines said about keeping progress, since it runs after them.
    if (rec.flags & (kLevelIntro | kLevelMidtro | kLevelOutro | kLevelTitles))
        rec.flags2 &= ~kLevel2KeepProgress;
    // The special levels are claimed here and not in the keyword handlers, so a dropped block
    // cannot claim one. The tests for null let the first level win.
    if ((rec.flags & kLevelNewGame) && !gNewGameLevel)
        gNewGameLevel = &rec;
    if ((rec.flags3 & kLevel3NextStory) && !gNextStoryLevel)
        gNextStoryLevel = &rec;
    if ((rec.flags & kLevelLoadGame) && !gLoadGameLevel)
        gLoadGameLevel = &rec;
    if ((rec.flags & kLevelTitles) && !gTitlesLevel) {
        gTitlesLevel = &rec;
        rec.titlesLevel = 1;
    }
    // No test for null here or for the ident level, so the last one in the list wins.
    if (rec.flags2 & kLevel2Levelplay)
        gLevelplayLevel = &rec;
    if (r.ident)
        gIdentLevel = &rec;
    const uint32_t builderKinds = kLevel2BuiltByBuilder | kLevel2BaseplateBuilder | kLevel2NoBuilderSlot;
    // Needs the built-by-builder flag with neither of the other two. The counter moves only when a
    // slot is given: at 3, bits 16 to 23 become 3 and the counter 4. After slots 0 to 25 are
    // taken, further levels keep 255.
    if ((rec.flags2 & builderKinds) == kLevel2BuiltByBuilder && !(rec.flags & kNoSaveSlotKinds) &&
        gBuilderSaveSlotCount < kBuilderSlots)
        rec.builderWord = (rec.builderWord & ~0xFF0000u) | (uint32_t(gBuilderSaveSlotCount++) << 16);
    ++r.count;
}

// Built-in keywords come first, so an extra keyword of the same name is not reached. Unknown words
// are ignored.
void DoKeyword(Reader& r)
{
    for (const Keyword& k : kKeywords)
        if (RyStrICmp(r.word, k.name) == 0) {
            k.fn(r, k);
            return;
        }
    // The extra table ends at an entry with a null keyword. An entry without a handler makes its
    // word known but does nothing.
    for (const LevelExtraKeyword* e = gExtraKeywords; e && e->keyword; ++e)
        if (RyStrICmp(r.word, e->keyword) == 0) {
            if (e->handler)
                e->handler(r.p, r.rec);
            return;
        }
}

} // namespace

void LevelText_SetSource(const LevelTextSource* source) { gTextSource = source; }
void LevelTable_SetExtraKeywords(const LevelExtraKeyword* table) { gExtraKeywords = table; }
const LevelExtraKeyword* LevelTable_GetExtraKeywords() { return gExtraKeywords; }

// A null key gives the text of fallbackId; a key that cannot be found gives text 2, whatever
// fallbackId is. The result is null when no text source is set.
const char* LevelText_Resolve(const char* key, int32_t fallbackId)
{
    const auto text = [](int32_t id) -> const char* {
        return gTextSource && gTextSource->getText ? gTextSource->getText(id) : nullptr;
    };
    if (!key)
        return text(fallbackId);
    const char* found = LevelText_Find(key);
    return found ? found : text(2);
}

bool LevelText_IsPlaceholder(const char* text)
{
    return !text || text == RyStringBankMissing || (gTextSource && gTextSource->isMissing && gTextSource->isMissing(text));
}

// Turns placeholders into null, so a caller has just one failure value to test.
const char* LevelText_Find(const char* key)
{
    const char* found = key ? RyStringBankFind(key) : nullptr;
    return LevelText_IsPlaceholder(found) ? nullptr : found;
}

// On success the cursor moves past the accepted records and outCount gets their number. On failure
// the result is null and both are left as they were.
LevelRecord* LevelTable_Read(RyParser* parser, uint8_t** cursor, uint8_t* end, int32_t capacity,
                             int32_t* outCount, LevelRecordStart onRecordStart)
{
    if (!parser || !cursor || !*cursor || capacity <= 0)
        return nullptr;
    uint8_t* base = *cursor;
    // Records are taken only while a whole one still fits before the arena end.
    capacity = LevelWords_ArenaCapacity(&base, end, 16, sizeof(LevelRecord), capacity);
    // The pending references alone take several kilobytes, so the reader lives on the heap instead
    // of the stack.
    auto reader = std::make_unique<Reader>();
    Reader& r = *reader;
    r.p = parser;
    r.records = reinterpret_cast<LevelRecord*>(base);
    // The special-level globals describe the new table; a read that accepts
    // nothing gives the old ones back.
    LevelRecord* const saved[] = {gNewGameLevel, gNextStoryLevel, gLoadGameLevel, gTitlesLevel, gIdentLevel,
                                  gLevelplayLevel};
    const int32_t savedSlots = gBuilderSaveSlotCount;
    gNewGameLevel = gNextStoryLevel = gLoadGameLevel = gTitlesLevel = nullptr;
    gIdentLevel = gLevelplayLevel = nullptr;
    gBuilderSaveSlotCount = 0;

    while (RyParNextLine(parser) > 0) {
        if (!NextWord(r))
            continue;
        if (!r.rec) {
            // With the arena or the capacity full, a new block is not opened, and its lines are
            // then skipped as text outside a block.
            if (RyStrICmp(r.word, "level_start") == 0 && r.count < capacity)
                StartRecord(r, onRecordStart);
            continue;
        }
        if (RyStrICmp(r.word, "level_end") == 0)
            EndRecord(r);
        else
            DoKeyword(r);
    }
    // The order here must match the order of the saved array above.
    if (r.count == 0) {
        gNewGameLevel = saved[0];
        gNextStoryLevel = saved[1];
        gLoadGameLevel = saved[2];
        gTitlesLevel = saved[3];
        gIdentLevel = saved[4];
        gLevelplayLevel = saved[5];
        gBuilderSaveSlotCount = savedSlots;
        return nullptr;
    }
    // Runs after the last block, so an intro may name a level further down the list. An unknown
    // name gives -1.
    for (const IntroName& intro : r.intros)
        if (intro.index < r.count)
            r.records[intro.index].introTarget = static_cast<int16_t>(FindIn(r.records, r.count, intro.name));
    *cursor = reinterpret_cast<uint8_t*>(r.records + r.count);
    if (outCount)
        *outCount = r.count;
    // Tells the extras which level holds them, now that the positions are final; 255 means the
    // level has none.
    for (int32_t i = 0; i < r.count; ++i)
        if (((r.records[i].flags3 >> 8) & 0xFF) != 255)
            Extras_SetFoundInLevel(int32_t((r.records[i].flags3 >> 8) & 0xFF), i);
    // An unknown name writes -1, which LevelTable_GetRecord answers with null.
    for (int32_t i = 0; i < r.refCount; ++i)
        *r.refs[i].target = static_cast<int16_t>(FindIn(r.records, r.count, r.refs[i].name));
    return r.records;
}

LevelRecord* LevelTable_Load(const char* path, uint8_t** cursor, uint8_t* end, int32_t capacity,
                             int32_t* outCount, LevelRecordStart onRecordStart)
{
    RyParser* p = RyParOpenFile(path);
    if (!p)
        return nullptr;
    LevelRecord* first = LevelTable_Read(p, cursor, end, capacity, outCount, onRecordStart);
    RyParCloseFile(p);
    return first;
}

// outIndex receives the array position, or -1 when there is no table or no such name.
LevelRecord* Level_FindByName(const char* name, int32_t* outIndex)
{
    const int32_t i = gLevels ? FindIn(gLevels, gLevelCount, name) : -1;
    if (outIndex)
        *outIndex = i;
    return i < 0 ? nullptr : &gLevels[i];
}

// Compares the stored index field, while LevelTable_GetRecord uses its argument as the array
// position. StartRecord stores the position in that field.
LevelRecord* Level_FindByIndex(int32_t index)
{
    for (int32_t i = 0; gLevels && i < gLevelCount; ++i)
        if (gLevels[i].index == index)
            return &gLevels[i];
    return nullptr;
}

LevelRecord* LevelTable_GetRecord(int32_t handle)
{
    return gLevels && handle >= 0 && handle < gLevelCount ? &gLevels[handle] : nullptr;
}

int32_t* LevelHandle_Set(int32_t* handle, int32_t index)
{
    if (handle)
        *handle = index;
    return handle;
}

// A null record gives the handle -1, the value for no level.
int32_t* LevelHandle_SetFromRecord(int32_t* handle, const LevelRecord* record)
{
    return LevelHandle_Set(handle, record ? record->index : -1);
}

// True when either mask hits its own flag word, not only when both do. A mask of 0 matches
// nothing, and neither does an invalid handle.
bool LevelHandle_TestFlags(int32_t handle, uint32_t firstMask, uint32_t secondMask)
{
    const LevelRecord* rec = LevelTable_GetRecord(handle);
    return rec && ((rec->flags & firstMask) || (rec->flags2 & secondMask));
}

// Records must not be renamed while the index is open: FindIn checks only the array pointer and
// the count, so it would not notice. Closing it returns lookups to the plain scan.
void LevelTable_OpenNameIndex()
{
    // Closed first, so a table that is missing, empty or above 512 records leaves no old index in
    // use.
    gNameIndex.open = false;
    if (!gLevels || gLevelCount <= 0 || gLevelCount > int32_t(NameIndex::kSlots / 2))
        return;
    for (int16_t& slot : gNameIndex.slots)
        slot = -1;
    for (int32_t i = 0; i < gLevelCount; ++i) {
        uint8_t key[kNameMax + 1];
        if (!FoldKey(gLevels[i].name, key))
            continue;
        // The start slot and the step must stay the same as in FindIn, or entries moved on by a
        // collision would not be found.
        uint32_t at = HashFolded(key) & (NameIndex::kSlots - 1);
        // The first record of a name keeps the slot.
        while (gNameIndex.slots[at] >= 0 && !SameFolded(gLevels[gNameIndex.slots[at]].name, key))
            at = (at + 1) & (NameIndex::kSlots - 1);
        if (gNameIndex.slots[at] < 0)
            gNameIndex.slots[at] = static_cast<int16_t>(i);
    }
    gNameIndex.records = gLevels;
    gNameIndex.count = gLevelCount;
    gNameIndex.open = true;
}

void LevelTable_CloseNameIndex() { gNameIndex.open = false; }

// A nonzero override counts as a selection, even with the current index negative.
bool Level_IsNoneSelected() { return !gLevelSelectionOverride && gCurrentLevelIndex < 0; }

// Records go into the permanent buffer, whose cursor the read moves on. If nothing was read the
// table becomes null with a count of 0, and the lookups then find nothing.
void Levels_ConfigureList()
{
    int32_t count = 0;
    LevelRecord* first =
        LevelTable_Load("levels\\levels.txt", PermBuffer_Cursor(), *PermBuffer_End(), kLevelCapacity, &count, nullptr);
    gLevels = first;
    gLevelCount = first ? count : 0;
}

uint8_t LevelRecord_BonusFlags(const LevelRecord& level) { return level.bonusFlags; }
uint8_t LevelRecord_VehicleByte(const LevelRecord& level) { return level.vehicleByte; }

