/*
 * Rebuilds the global character lists from the text of an area or a level, and stores the area's
 * own values in its record. A read empties the lists, hands each line to a TextReader, adds the
 * characters pre-scanned for the area's levels, fills the player list up to two, and at the end
 * copies the parsed counters and alternatives to the one static set the area points at. Without a
 * parser only the default players are listed. The pre-scan at start-up is a separate path that
 * leaves lists in an arena; it has to run first for a read to find them.
 */
#include "game/levels/AreaText.h"
#include "game/chartypes/CharIdLists.h"

#include "game/chartypes/CharList.h"
#include "game/chartypes/CharLoading.h"
#include "game/gizmos/GizmoMessages.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/levels/LevelWords.h"
#include "game/levels/SuperCounter.h"
#include "game/basics/PermBuffer.h"
#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/rystring.h"
#include "game/sound/GameMusic.h"

#include <cstring>
#include <new>

bool gCharAlternativesOn = false;
// Each list has one entry more than its capacity, so that a full list still ends with the 0xFFFF
// entry: eight players fill entries 0 to 7 and the end sits in entry 8.
CharIdEntry gPlayerList[kPlayerListCapacity + 1];
int32_t gPlayerListCount = 0;
// The first element is set so that the ids read as an empty list before the first text is read;
// zero would mean character 0.
uint16_t gPlayerIds[kPlayerListCapacity + 1] = {kCharIdEnd};
CharIdEntry gLoadList[kCharListCapacity + 1];
int32_t gLoadListCount = 0;
CharIdEntry gResidentFlagged[kCharListCapacity + 1];
int32_t gResidentFlaggedCount = 0;
CharIdEntry gResidents[kCharListCapacity + 1];
int32_t gResidentCount = 0;
const CharIdEntry* gAreaPlayableChars = nullptr;
RYPAKFILE* gLevelTextPak = nullptr;

namespace {

// The longest list the game builds is the load list.
CharIdEntry gFiltered[2][kCharListCapacity + 1];
// Counters and alternatives are built here while lines are parsed, and reach the area's records
// only when the read is complete. A level's text, read without an area, therefore leaves the
// current area's records alone.
SuperCounterRecord gReadCounters[kAreaSuperCounters];
CharAlternative gReadAlternatives[kCharAlternatives];
// The records of the area read last. They are not taken from the permanent
// data: the area region claims all it has left at the first area start, and
// every area entry reads its text again. A read rewrites them, so the area
// that had them before loses its pointers.
SuperCounterRecord gAreaCounters[kAreaSuperCounters];
CharAlternative gAreaAlternatives[kCharAlternatives];

bool Listed(const CharIdEntry* list, int32_t count, int32_t character)
{
    for (int32_t i = 0; i < count; ++i)
        if (list[i].character == character)
            return true;
    return false;
}

// Writes the entry and then a new end behind it. The capacity is not looked at, so the caller must
// know there is room, and duplicates are let in, which the player list depends on.
void Append(CharIdEntry* list, int32_t* count, int32_t capacity, int32_t character, uint8_t kind, uint8_t flags)
{
    list[*count] = CharIdEntry{static_cast<uint16_t>(character), kind, flags};
    ++*count;
    list[*count] = CharIdEntry{};
    (void)capacity;
}

void ClearList(CharIdEntry* list, int32_t* count)
{
    *count = 0;
    list[0] = CharIdEntry{};
}

// Copies the list in order, leaving out characters whose kindFlags have bit 16 or 18. An index
// outside the catalogue counts as having no flags and is kept; a null list gives an empty one. The
// result lasts until the next call with the same buffer.
const CharIdEntry* Filter(const CharIdEntry* list, CharIdEntry* out)
{
    int32_t n = 0;
    for (int32_t i = 0; list && list[i].character != kCharIdEnd && n < kCharListCapacity; ++i) {
        const int32_t c = list[i].character;
        const uint32_t flags = gCharList && c >= 0 && c < gCharListCount ? gCharList[c].kindFlags : 0;
        if (!(flags & ((1u << 16) | (1u << 18))))
            out[n++] = list[i];
    }
    out[n] = CharIdEntry{};
    return out;
}

// The state of one read. The handlers share a single word buffer: each Next overwrites it, so a
// handler must be done with a word, or have turned it into an index, before it asks for the next.
struct TextReader {
    RyParser* p;
    AreaRecord* area;
    const CharLinkEntry* links;
    int32_t counters = 0;
    int32_t alternatives = 0;
    char word[RY_PAR_BUFFER_BYTES] = {};

    bool Next() { return RyParReadWord(p, word, sizeof word); }

    // Handles a name followed by a role. An unknown name, a missing role or an unknown role adds
    // nothing.
    void Character()
    {
        if (!Next())
            return;
        const int32_t character = CharList_FindByName(word);
        if (character < 0 || !Next())
            return;
        if (RyStrICmp(word, "player") == 0) {
            // Player lines fill the player list only until the first resident has been listed.
            // With "boss resident" before "hero player", hero is loaded but is no player, and
            // AreaText_Read later fills the empty player list itself.
            if (gResidentFlaggedCount == 0)
                CharIdList_Add(gPlayerList, &gPlayerListCount, kPlayerListCapacity, character, 1, links, 0);
            CharIdList_Add(gLoadList, &gLoadListCount, kCharListCapacity, character, 1, links, 0);
        } else if (RyStrICmp(word, "resident") == 0) {
            uint8_t flags = 0;
            // The words after "resident" may come in any order and unknown ones are ignored. The
            // flags they give go to gResidentFlagged alone; the other two lists get the same
            // character with flags 0.
            while (Next())
                if (RyStrICmp(word, "expendable") == 0)
                    flags |= kCharIdExpendable;
                else if (RyStrICmp(word, "boss") == 0)
                    flags |= kCharIdBoss;
            CharIdList_Add(gLoadList, &gLoadListCount, kCharListCapacity, character, 1, links, 0);
            CharIdList_Add(gResidentFlagged, &gResidentFlaggedCount, kCharListCapacity, character, 1, links, flags);
            CharIdList_Add(gResidents, &gResidentCount, kCharListCapacity, character, 1, links, 0);
        } else if (RyStrICmp(word, "cutscene") == 0) {
            uint8_t kind = 0;
            bool alternative = false;
            const bool allowed = gCharAlternativesOn;
            while (Next()) {
                if (RyStrICmp(word, "load_anims_anyway") == 0) {
                    kind = 2;
                } else if (allowed && RyStrICmp(word, "alternative") == 0 && Next()) {
                    const int32_t alt = CharList_FindByName(word);
                    // The alternative must already be in the load list at this point, so the line
                    // that loads it has to come earlier in the text. If it is not there, or all 16
                    // places are taken, the cutscene character is loaded itself.
                    if (alt >= 0 && alternatives < kCharAlternatives && Listed(gLoadList, gLoadListCount, alt)) {
                        gReadAlternatives[alternatives++] = {static_cast<uint16_t>(character), static_cast<uint16_t>(alt)};
                        alternative = true;
                    }
                }
            }
            // A character with an accepted alternative stays out of the load list, as the
            // alternative is loaded in its place.
            if (!alternative)
                CharIdList_Add(gLoadList, &gLoadListCount, kCharListCapacity, character, kind, links, 0);
        }
    }

    // Gives one piece of music to the area's own playable stretch of levels. It uses the level
    // slots already in the area record, so a level's text, read without an area, has no effect
    // here.
    void Music()
    {
        if (!area || !Next())
            return;
        int32_t tracks[3] = {-1, -1, -1};
        constexpr uint32_t kKinds[3] = {1, 2, 32};
        // The same name is looked up once for each kind, and track k goes to music[k] of the
        // levels below.
        for (int k = 0; k < 3; ++k)
            tracks[k] = GameMusic_FindTrack(kKinds[k], word);
        for (int32_t i = 0; i < area->levelCount && i < kAreaMaxLevels; ++i) {
            LevelRecord* level = LevelTable_GetRecord(area->levels[i]);
            // Guest levels keep their music. Bit i of the guest words belongs to slot i: slot 33
            // is bit 1 of word 1.
            if (!level || ((area->guestBits[i / 32] >> (i % 32)) & 1))
                continue;
            // Levels without flag bit 1 are passed over, and so are intros, midtros and outros.
            if (!(level->flags & (1u << 1)) || (level->flags & (kLevelIntro | kLevelMidtro | kLevelOutro)))
                continue;
            for (int k = 0; k < 3; ++k) {
                level->music[k][0] = tracks[k];
                level->music[k][1] = -1;
            }
        }
    }

    // Chooses the handler by the first word of the line, without regard to case. Words that write
    // to the area are tested together with it, so in a level's text they fall through and are
    // ignored, as unknown words are.
    void Line()
    {
        if (RyStrICmp(word, "supercounter_start") == 0) {
            // Once all places are taken the block is not entered, and its lines come back here one
            // by one like any others.
            if (counters < kAreaSuperCounters) {
                // The slot may still hold an earlier read's counter, or a block that broke off
                // before it was counted.
                SuperCounter_Clear(&gReadCounters[counters]);
                Block();
            }
        } else if (RyStrICmp(word, "character") == 0) {
            Character();
        } else if (RyStrICmp(word, "music") == 0) {
            Music();
        } else if (RyStrICmp(word, "AIMessage") == 0 || RyStrICmp(word, "Message") == 0) {
            KUBOMessageSys::DefineMessage(KUBOMessageSys::Get(), nullptr, p);
        } else if (area && RyStrICmp(word, "Task") == 0) {
            AreaTable_ReadTextTask(area, p);
        } else if (area && RyStrICmp(word, "Guide") == 0) {
            AreaTable_ReadTextGuide(area, p);
        } else if (area && RyStrICmp(word, "story_coins") == 0) {
            area->storyCoins = RyParGetInt(p);
            // One amount serves for both while the other is still 0: "story_coins 40" alone gives
            // 40 and 40, and a later "freeplay_coins 10" changes only the second.
            if (area->freeplayCoins == 0)
                area->freeplayCoins = area->storyCoins;
        } else if (area && RyStrICmp(word, "freeplay_coins") == 0) {
            area->freeplayCoins = RyParGetInt(p);
            if (area->storyCoins == 0)
                area->storyCoins = area->freeplayCoins;
        } else if (area && RyStrICmp(word, "timetrial_time") == 0) {
            area->timeTrialTime = static_cast<uint16_t>(RyParGetInt(p));
        } else if (area && RyStrICmp(word, "icon_scale") == 0) {
            area->iconScale = RyParGetFloat(p);
        }
    }

    // Every line goes to the block reader until it reports the block's end.
    void Block()
    {
        while (RyParNextLine(p) > 0) {
            if (!Next())
                continue;
            // 0 asks for more lines, 2 ends a complete counter, and any other result leaves the
            // block without counting it, so the next block uses the slot again. A text that stops
            // inside a block does not count it either.
            const int32_t r = SuperCounter_ReadLine(&gReadCounters[counters], p);
            if (r == 2)
                ++counters;
            if (r != 0)
                return;
        }
    }
};

// Returns null for no items, so that the area never points at records left by another read; the
// counts in the area are set from this result.
template <typename T> T* CopyTo(T* out, const T* items, int32_t count)
{
    if (count <= 0)
        return nullptr;
    for (int32_t i = 0; i < count; ++i)
        out[i] = items[i];
    return out;
}

void ForgetAreaRecords(AreaRecord& area)
{
    area.superCounters = nullptr;
    area.superCounterCount = 0;
    area.charAlternatives = nullptr;
    area.alternativeCount = 0;
}

// Expects lists that have just been cleared, since Append does not check for room. A null array or
// a negative entry adds nothing: {3, -1} gives one player.
void DefaultPlayers(const int16_t defaults[2])
{
    for (int i = 0; i < 2; ++i) {
        const int32_t c = defaults ? defaults[i] : -1;
        if (c < 0)
            continue;
        // Both defaults are listed even when the same.
        Append(gPlayerList, &gPlayerListCount, kPlayerListCapacity, c, 1, 0);
        Append(gLoadList, &gLoadListCount, kCharListCapacity, c, 1, 0);
    }
}

// Copies the characters of the player list to the plain id array, end mark included: two players
// give two ids and 0xFFFF in element 2. It must run after the last change to the player list.
void Finish()
{
    for (int32_t i = 0; i <= gPlayerListCount && i <= kPlayerListCapacity; ++i)
        gPlayerIds[i] = i < gPlayerListCount ? gPlayerList[i].character : kCharIdEnd;
}

AreaRecord* AreaAt(int32_t index) { return gAreas && index >= 0 && index < gAreaCount ? &gAreas[index] : nullptr; }

// The level index counts only when the area index is negative. False means there is no such record
// or no path could be made.
bool TextPathOf(int32_t areaIndex, int32_t levelIndex, char* path, size_t size)
{
    if (areaIndex >= 0) {
        const AreaRecord* area = AreaAt(areaIndex);
        return area && LevelWords_TextPath(path, size, area->folder, area->name, ".txt");
    }
    const LevelRecord* level = LevelTable_GetRecord(levelIndex);
    return level && LevelWords_TextPath(path, size, level->folder, level->name, ".txt");
}

void Begin(AreaRecord* area)
{
    ClearList(gPlayerList, &gPlayerListCount);
    ClearList(gLoadList, &gLoadListCount);
    ClearList(gResidentFlagged, &gResidentFlaggedCount);
    ClearList(gResidents, &gResidentCount);
    if (!area)
        return;
    // The static records are about to be rewritten, so an area still pointing at them would show
    // another area's counters under its old count.
    for (int32_t a = 0; gAreas && a < gAreaCount; ++a)
        if (gAreas[a].superCounters == gAreaCounters || gAreas[a].charAlternatives == gAreaAlternatives)
            ForgetAreaRecords(gAreas[a]);
    // Done for the area itself too, so that it ends up without counters and alternatives when its
    // text is missing.
    ForgetAreaRecords(*area);
}

} // namespace

// Adds a character once and, through the link table, those that go with it. A character already
// listed still brings its links. Links are followed one step only: a linked character is appended
// directly, without a search for links of its own.
void CharIdList_Add(CharIdEntry* list, int32_t* count, int32_t capacity, int32_t character, uint8_t kind,
                    const CharLinkEntry* links, uint8_t flags)
{
    if (!list || !count || character < 0 || character >= kCharIdEnd)
        return;
    bool listed = false;
    for (int32_t i = 0; i < *count; ++i)
        if (list[i].character == character) {
            listed = true;
            // Only kind 2 changes an entry that is already listed. A later 0 or 1 leaves its kind,
            // and its flags stay as they were in every case.
            if (kind == 2)
                list[i].kind = 2;
        }
    if (!listed && *count < capacity)
        Append(list, count, capacity, character, kind, flags);
    // Players bring no linked characters, and neither does a character wanted for a cutscene only.
    if (!links || list == gPlayerList || kind == 0)
        return;
    for (const CharLinkEntry* l = links; l->matchList || l->matchValue != -1; ++l) {
        if (!l->linked || l->linked[0].character == kCharIdEnd)
            continue;
        // Characters carry no link group byte: only a link by list matches.
        const bool match = l->matchList && l->matchList[0].character == character;
        // Only the first entry of the linked list is used, as with the match list. It takes the
        // kind and flags of the character that brought it, plus the linked mark.
        const int32_t linked = l->linked[0].character;
        if (match && *count < capacity && !Listed(list, *count, linked))
            Append(list, count, capacity, linked, kind, static_cast<uint8_t>(flags | kCharIdLinked));
    }
}

// With a buffer each, one result of both functions can be in use at the same time; a second call
// to the same function rewrites its earlier result.
const CharIdEntry* CharIdList_WithoutUnavailable(const CharIdEntry* list) { return Filter(list, gFiltered[0]); }
const CharIdEntry* CharIdList_WithoutUnavailable2(const CharIdEntry* list) { return Filter(list, gFiltered[1]); }

uint8_t AreaChars_FindSlot(int32_t character)
{
    for (int32_t i = 0; gAreaPlayableChars && i < 64 && gAreaPlayableChars[i].character != kCharIdEnd; ++i)
        if (gAreaPlayableChars[i].character == character)
            return static_cast<uint8_t>(i);
    return 255;
}

bool AreaText_Read(RyParser* parser, int32_t areaIndex, int32_t, const CharLinkEntry* links,
                   const int16_t defaultPlayers[2])
{
    AreaRecord* area = areaIndex >= 0 ? AreaAt(areaIndex) : nullptr;
    // Runs before the parser is checked, so a missing file does not leave the previous area's
    // characters in the lists.
    Begin(area);
    if (!parser) {
        DefaultPlayers(defaultPlayers);
        Finish();
        return false;
    }
    TextReader r{parser, area, links};
    while (RyParNextLine(parser) > 0)
        if (r.Next())
            r.Line();

    // Comes after the text, so characters the text named keep their kind and flags, and only new
    // ones get the pre-scanned mark. An alternative cannot rest on these characters, because they
    // are not yet listed while the lines are read.
    for (int32_t i = 0; area && i < area->levelCount && i < kAreaMaxLevels; ++i) {
        const LevelRecord* level = LevelTable_GetRecord(area->levels[i]);
        for (int32_t l = 0; level && l < 2; ++l)
            for (const CharIdEntry* e = level->charLists[l]; e && e->character != kCharIdEnd; ++e)
                CharIdList_Add(gLoadList, &gLoadListCount, kCharListCapacity, e->character, 1, nullptr,
                               kCharIdPreScanned);
    }

    // With no player named, the first loaded character, else the first resident, else the first
    // default is entered twice with kind 0. It is chosen before the lists go through
    // CharIdList_BossesFirst, so "first" means first added.
    if (gPlayerListCount == 0) {
        int32_t first = gLoadListCount ? gLoadList[0].character
                        : gResidentFlaggedCount ? gResidentFlagged[0].character
                        : defaultPlayers ? defaultPlayers[0]
                                         : -1;
        if (first >= 0 && first != kCharIdEnd) {
            Append(gPlayerList, &gPlayerListCount, kPlayerListCapacity, first, 0, 0);
            Append(gPlayerList, &gPlayerListCount, kPlayerListCapacity, first, 0, 0);
        }
    } else if (gPlayerListCount == 1) {
        // A single player is doubled. Append is used because CharIdList_Add would refuse the
        // repeat.
        Append(gPlayerList, &gPlayerListCount, kPlayerListCapacity, gPlayerList[0].character, 1, gPlayerList[0].flags);
    }
    CharIdList_BossesFirst(gLoadList, gLoadListCount);
    CharIdList_BossesFirst(gResidentFlagged, gResidentFlaggedCount);
    CharIdList_BossesFirst(gResidents, gResidentCount);
    Finish();

    if (area) {
        area->superCounters = CopyTo(gAreaCounters, gReadCounters, r.counters);
        area->superCounterCount = area->superCounters ? static_cast<uint8_t>(r.counters) : 0;
        area->charAlternatives = CopyTo(gAreaAlternatives, gReadAlternatives, r.alternatives);
        area->alternativeCount = area->charAlternatives ? static_cast<uint8_t>(r.alternatives) : 0;
    }
    return true;
}

// A path that cannot be made and a file that cannot be opened both end as a null parser, which
// AreaText_Read answers with the default players.
void AreaText_Load(int32_t areaIndex, int32_t levelIndex, const CharLinkEntry* links, const int16_t defaultPlayers[2])
{
    char path[256];
    RyParser* p = TextPathOf(areaIndex, levelIndex, path, sizeof path) ? RyParOpenFile(path) : nullptr;
    AreaText_Read(p, areaIndex, levelIndex, links, defaultPlayers);
    if (p)
        RyParCloseFile(p);
}

namespace {

// Fills outs with the character lists found in one text. They are set to null first, so each early
// return leaves empty lists and not stale pointers.
void PreScan(const char* path, RYPAKFILE* pak, uint8_t** cursor, uint8_t* end, CharIdEntry** outs, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        outs[i] = nullptr;
    if (!cursor || !*cursor || !end || end <= *cursor)
        return;
    uint32_t size = 0;
    const uint32_t room = uint32_t(end - *cursor) > 0x7FFFFFFFu ? 0x7FFFFFFFu : uint32_t(end - *cursor);
    const char* text = LevelWords_FetchText(path, pak, *cursor, end, room, &size);
    if (!text)
        return;
    // A loaded file sits at the top of the arena: the lists go below it.
    uint8_t* limit = pak ? end : reinterpret_cast<uint8_t*>(const_cast<char*>(text));
    // The cursor is passed by address and moves on past the lists that are kept, so the next file
    // starts in the space that is left.
    CharLists_PreScan(path, text, size, cursor, limit, outs, n);
}

} // namespace

void AreaTable_PreScanTexts(uint8_t** cursor, uint8_t* end, RYPAKFILE* pak)
{
    for (int32_t a = 0; gAreas && a < gAreaCount; ++a) {
        AreaRecord& area = gAreas[a];
        // Starts as null for each area, so an ending area, or one without a path, has its old
        // lists cleared below.
        CharIdEntry* words[3] = {};
        char path[256];
        if (!(area.flags & kAreaEnding) && LevelWords_TextPath(path, sizeof path, area.folder, area.name, ".txt"))
            PreScan(path, pak, cursor, end, words, 3);
        // The first two results are the players and the residents, the third the cutscene
        // characters.
        area.charLists[0] = words[0];
        area.charLists[1] = words[1];
        area.charList = words[2];
    }
}

void LevelTable_PreScanTexts(uint8_t** cursor, uint8_t* end, RYPAKFILE* pak)
{
    for (int32_t l = 0; gLevels && l < gLevelCount; ++l) {
        LevelRecord& level = gLevels[l];
        CharIdEntry* words[5] = {};
        char path[256];
        if (LevelWords_TextPath(path, sizeof path, level.folder, level.name, ".txt"))
            PreScan(path, pak, cursor, end, words, 5);
        // A level has four lists before the cutscene one; AreaText_Read takes the first two of
        // them into the load list.
        for (int i = 0; i < 4; ++i)
            level.charLists[i] = words[i];
        level.charList = words[4];
    }
}

// The lists go into the permanent buffer, whose own cursor is moved on. The area table must be
// read before this, as an empty table gives nothing to scan.
void Areas_ConfigurePlayersAndResidents()
{
    AreaTable_PreScanTexts(PermBuffer_Cursor(), *PermBuffer_End(), gLevelTextPak);
}

void Levels_ConfigurePlayersAndResidents()
{
    LevelTable_PreScanTexts(PermBuffer_Cursor(), *PermBuffer_End(), gLevelTextPak);
}
