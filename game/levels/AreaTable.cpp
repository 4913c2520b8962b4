/*
 * Parses the areas file into an array of records built in place in a caller's arena, then answers
 * lookups over that array. A Reader carries the parser, the record being filled and the current
 * word; the main loop matches the first word of a line against a keyword table and calls the
 * handler found there. After the last line a second pass fills in values that depend on the final
 * flags. Level, character and extra names are resolved while reading, so they have to be known by
 * then. The lookups over gAreas check it for null and can run before loading.
 */
#include "game/levels/AreaTable.h"

#include "game/chartypes/CharList.h"
#include "game/levels/LevelTable.h"
#include "game/levels/LevelWords.h"
#include "game/levels/GameWorld.h"
#include "game/extras/Extras.h"
#include "game/basics/PermBuffer.h"
#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/rystring.h"

#include <cstdlib>
#include <cstring>
#include <new>

AreaRecord* gAreas = nullptr;
int32_t gAreaCount = 0;
// Tested in ReadLevel. It must not exceed kAreaMaxLevels (40), the size of the arrays indexed by a
// level's slot.
int32_t gAreaMaxLevels = kAreaMaxLevels;
// This and the next default are applied at the end of AreaTable_Read to areas without a time; a
// later change does not reach records already read.
uint16_t gBonusTimeTrialDefault = 300;
uint16_t gZorezirTimeTrialDefault = 600;
uint16_t* gUnnumberedAreas = nullptr;
int32_t gUnnumberedAreaCount = 0;

namespace {

// State shared by the line handlers. NextWord overwrites word, so a value pointer that KeyValue
// returned into it holds only until the next read.
struct Reader {
    RyParser* p = nullptr;
    AreaRecord* rec = nullptr;
    bool textFile = false; // an area's text file: fewer task and guide keys
    char word[RY_PAR_BUFFER_BYTES] = {};
};

bool NextWord(Reader& r) { return RyParReadWord(r.p, r.word, sizeof r.word); }
bool OnOff(Reader& r) { return LevelWords_OnOff(r.p, r.word, sizeof r.word); }

// The value of a "key=value" word when it holds the key (case-insensitive);
// the value begins one separator character after the key.
const char* KeyValue(const char* word, const char* key)
{
    // The key is looked for at every position, not just the start, so a key contained in a longer
    // one has to be tested after it. For "name=Bob" n is 4 and the result is "Bob"; a bare "name"
    // gives the empty string at its terminator, not null.
    const size_t n = strlen(key);
    for (const char* at = word; *at; ++at)
        if (RyStrNICmp(at, key, static_cast<uint32_t>(n)) == 0) {
            const char* value = at + n;
            return *value ? value + 1 : value;
        }
    return nullptr;
}

// Copies at most size - 1 characters of the value.
void CopyCut(char* field, size_t size, const char* value)
{
    size_t n = strlen(value);
    if (n > size - 1)
        n = size - 1;
    memcpy(field, value, n);
    field[n] = 0;
}

// The guide rule: longer than 20 ignored, exactly 20 cut to 19.
void CopyGuideField(char* field, const char* value)
{
    // A value that is too long leaves the field as it was, which for script and locator can be the
    // default "guide".
    if (strlen(value) <= 20)
        CopyCut(field, 20, value);
}

// Adds one level from the rest of a "level" line. A full list, an unknown name or a level already
// listed drops the line with its options, so a level holds at most one slot per area.
void ReadLevel(Reader& r)
{
    AreaRecord& a = *r.rec;
    if (a.levelCount >= gAreaMaxLevels || !NextWord(r))
        return;
    int32_t index = -1;
    if (!Level_FindByName(r.word, &index))
        return;
    for (int32_t i = 0; i < a.levelCount; ++i)
        if (a.levels[i] == index)
            return;
    const int32_t slot = a.levelCount++;
    a.levels[slot] = static_cast<int16_t>(index);
    while (NextWord(r)) {
        if (RyStrICmp(r.word, "guest") == 0) {
            // Slot 35 is bit 3 of word 1. The two words cover 64 slots, more than the 40 an area
            // can have.
            a.guestBits[slot / 32] |= 1u << (slot % 32);
        } else if (RyStrICmp(r.word, "sub_area") == 0) {
            // 15 characters plus the terminator fill a sub-area name. A longer name is skipped,
            // and the options after it are still read.
            if (!NextWord(r) || strlen(r.word) > 15)
                continue;
            int32_t sub = -1;
            // Levels share a sub-area by name: a match is preferred, and the first empty entry is
            // taken only when there is none. With all 8 names in use sub stays -1 and the level
            // keeps 255, no sub-area.
            for (int32_t s = 0; s < kAreaSubAreas && sub < 0; ++s)
                if (RyStrICmp(a.subAreas[s], r.word) == 0)
                    sub = s;
            for (int32_t s = 0; s < kAreaSubAreas && sub < 0; ++s)
                if (!a.subAreas[s][0]) {
                    sub = s;
                    LevelWords_CopyIfFits(a.subAreas[s], sizeof a.subAreas[s], r.word);
                }
            if (sub >= 0)
                a.subAreaOf[slot] = static_cast<uint8_t>(sub);
        }
    }
}

// Takes the next task slot and fills it from the key=value words of the line. Fields without a key
// keep their defaults, and a line beyond the 11th task is dropped.
void ReadTask(Reader& r)
{
    AreaRecord& a = *r.rec;
    if (a.taskCount >= kAreaTasks)
        return;
    AreaTask& t = a.tasks[a.taskCount++];
    // The record is built at its final address in the arena, so this pointer stays valid once the
    // area is accepted.
    t.area = &a;
    while (NextWord(r)) {
        const char* v;
        if ((v = KeyValue(r.word, "name")))
            CopyCut(t.name, sizeof t.name, v);
        else if ((v = KeyValue(r.word, "iconyoffset"))) {
            // The text file test sits inside the branch so that the word is used up here. As part
            // of the condition it would let the word fall through to "icon", which this key
            // contains, and overwrite the icon name.
            if (!r.textFile)
                t.iconYOffset = RyStrToFloat(v);
        } else if ((v = KeyValue(r.word, "iconzoffset"))) {
            if (!r.textFile)
                t.iconZOffset = RyStrToFloat(v);
        } else if ((v = KeyValue(r.word, "icon")))
            CopyCut(t.icon, sizeof t.icon, v);
        else if ((v = KeyValue(r.word, "priority")))
            t.priority = static_cast<uint8_t>(atoi(v));
        else if (!r.textFile && (v = KeyValue(r.word, "level"))) {
            int32_t index = -1;
            Level_FindByName(v, &index);
            t.level = static_cast<int16_t>(index);
        }
    }
}

// Whether the line holds a comma right after the word just read (8-bit text).
bool CommaFollowsWord(const Reader& r)
{
    if (r.p->wide)
        return false;
    const int32_t at = r.p->wordPos; // the character that ended the word
    return at >= 0 && at < r.p->lineSize && r.p->linePtr[at] == ',';
}

// Fills the next guide slot in the same way as ReadTask. Words are handled in the order of the
// line, so a repeated key replaces the earlier value.
void ReadGuide(Reader& r)
{
    AreaRecord& a = *r.rec;
    if (a.guideCount >= kAreaTasks)
        return;
    AreaGuide& g = a.guides[a.guideCount++];
    // Set before the words are read, so that Script and Locator replace these defaults when the
    // line has them.
    CopyCut(g.script, sizeof g.script, "guide");
    CopyCut(g.locator, sizeof g.locator, "guide");
    while (NextWord(r)) {
        const char* v;
        if ((v = KeyValue(r.word, "task")))
            CopyGuideField(g.task, v);
        else if ((v = KeyValue(r.word, "activation"))) {
            if (r.textFile)
                continue;
            // Any other value leaves the activation as it is, 0 by default.
            if (KeyValue(v, "lesson"))
                g.activation = 0;
            else if (KeyValue(v, "story"))
                g.activation = 1;
        } else if ((v = KeyValue(r.word, "door"))) {
            // The parser splits unquoted words at commas: rejoin "door=a,b".
            char joined[RY_PAR_BUFFER_BYTES];
            CopyCut(joined, sizeof joined, v);
            // For door=a,b the parser returns "door=a" and stops at the comma, so one more word is
            // read to restore "a,b". A value that already holds its comma is left alone.
            if (!strchr(joined, ',') && CommaFollowsWord(r)) {
                const size_t n = strlen(joined);
                char second[RY_PAR_BUFFER_BYTES];
                // n + 2 accounts for the comma and the terminator. The word goes to a buffer of
                // its own, as joined still holds the first half.
                if (n + 2 < sizeof joined && RyParReadWord(r.p, second, sizeof second)) {
                    joined[n] = ',';
                    CopyCut(joined + n + 1, sizeof joined - n - 1, second);
                }
            }
            const char* comma = strchr(joined, ',');
            if (!comma)
                continue;
            // With "hall,yard" first is 4, door gets "hall" and door2 gets "yard". A first name of
            // more than 18 characters leaves door unchanged, while door2 is still written.
            CopyCut(g.door2, sizeof g.door2, comma + 1);
            const size_t first = size_t(comma - joined);
            if (first <= 18) {
                memcpy(g.door, joined, first);
                g.door[first] = 0;
            }
        } else if ((v = KeyValue(r.word, "Character")))
            CopyGuideField(g.character, v);
        else if ((v = KeyValue(r.word, "Script")))
            CopyGuideField(g.script, v);
        else if ((v = KeyValue(r.word, "Locator")))
            CopyGuideField(g.locator, v);
        else if (KeyValue(r.word, "triallevel"))
            continue;
    }
}

// Runs one item reader on a temporary Reader, with the text file rules switched on. With a null
// area or parser nothing is read.
void ReadTextItem(AreaRecord* area, RyParser* parser, void (*item)(Reader&))
{
    Reader r;
    r.p = parser;
    r.rec = area;
    r.textFile = true;
    if (area && parser)
        item(r);
}

} // namespace

void AreaTable_ReadTextTask(AreaRecord* area, RyParser* parser) { ReadTextItem(area, parser, ReadTask); }
void AreaTable_ReadTextGuide(AreaRecord* area, RyParser* parser) { ReadTextItem(area, parser, ReadGuide); }

namespace {

// Reads the lines of a tasks or guides block up to the line holding its end word.
void ReadBlock(Reader& r, const char* itemWord, const char* endWord, void (*item)(Reader&))
{
    // The end word counts wherever it stands on a line, unless the item word comes first. An item
    // reads its own line, hence the break to the next one. Without an end word the block runs to
    // the end of the file and takes the area_end line with it.
    while (RyParNextLine(r.p) > 0) {
        bool started = false;
        while (NextWord(r)) {
            if (RyStrICmp(r.word, endWord) == 0)
                return;
            if (!started && RyStrICmp(r.word, itemWord) == 0) {
                started = true;
                item(r);
                break;
            }
        }
    }
}

struct Keyword;
using KeywordFn = void (*)(Reader&, const Keyword&);
// One row of the keyword table. The masks serve the flag and area bit handlers; rows whose handler
// needs none leave them 0.
struct Keyword {
    const char* name;
    KeywordFn fn;
    uint32_t set = 0;
    uint32_t clear = 0;
};

// The clear mask lets a later keyword replace an earlier one: after flying_vehicle_area (bits 0
// and 19), floating_vehicle_area clears bit 19 and leaves bits 0 and 20.
void Flags(Reader& r, const Keyword& k) { r.rec->flags = (r.rec->flags & ~k.clear) | k.set; }
void AreaBit(Reader& r, const Keyword& k) { r.rec->areaBits |= static_cast<uint8_t>(k.set); }
// Unlike AreaBit this can also take a bit away, as the value after the keyword decides.
void AreaBitOnOff(Reader& r, const Keyword& k)
{
    if (OnOff(r))
        r.rec->areaBits |= static_cast<uint8_t>(k.set);
    else
        r.rec->areaBits &= static_cast<uint8_t>(~k.set);
}
void Skip(Reader&, const Keyword&) {}
void Dir(Reader& r, const Keyword&)
{
    if (NextWord(r))
        LevelWords_CopyIfFits(r.rec->folder, sizeof r.rec->folder, r.word);
}
void File(Reader& r, const Keyword&)
{
    if (NextWord(r))
        LevelWords_CopyIfFits(r.rec->name, sizeof r.rec->name, r.word);
}
void Level(Reader& r, const Keyword&) { ReadLevel(r); }
void Tasks(Reader& r, const Keyword&) { ReadBlock(r, "Task", "tasks_end", ReadTask); }
void Guides(Reader& r, const Keyword&) { ReadBlock(r, "guide", "guides_end", ReadGuide); }
int16_t CharIndex(Reader& r) { return static_cast<int16_t>(NextWord(r) ? CharList_FindByName(r.word) : -1); }
// The flag is set even when no name follows; zorezirChar then keeps its value.
void Zorezir(Reader& r, const Keyword& k)
{
    Flags(r, k);
    if (NextWord(r))
        r.rec->zorezirChar = static_cast<int16_t>(CharList_FindByName(r.word));
}
void Boss(Reader& r, const Keyword&) { r.rec->bossChar = CharIndex(r); }
void ProgressBuffer(Reader& r, const Keyword&)
{
    // The sign is dropped, here and for the other two counts: -2048 is stored as 2048.
    r.rec->progressBufferSize = static_cast<uint32_t>(std::labs(static_cast<long>(RyParGetInt(r.p))));
}
void CoinTotal(Reader& r, const Keyword&)
{
    r.rec->coinTotal = static_cast<uint32_t>(std::labs(static_cast<long>(RyParGetInt(r.p))));
}
void Doravavu(Reader& r, const Keyword&)
{
    r.rec->doravavuRequired = static_cast<uint8_t>(std::labs(static_cast<long>(RyParGetInt(r.p))));
}
void NameText(Reader& r, const Keyword&) { r.rec->nameText = LevelText_Resolve(NextWord(r) ? r.word : nullptr, 0); }
void TimeTrial(Reader& r, const Keyword&) { r.rec->timeTrialTime = static_cast<uint16_t>(RyParGetInt(r.p)); }
void RedBrick(Reader& r, const Keyword&)
{
    const int32_t extra = NextWord(r) ? Extras_FindByName(r.word) : -1;
    // 255 marks "no extra" in this byte, so the highest index it can hold is 254.
    r.rec->redBrickExtra = extra < 0 || extra > 254 ? 255 : static_cast<uint8_t>(extra);
}
void CharToken(Reader& r, const Keyword&)
{
    const int16_t index = CharIndex(r);
    // Tokens fill from the front without gaps, which Area_CountCharTokens relies on. An index of
    // -1 leaves the entry free for the next token, and a fifth token is dropped.
    for (int16_t& token : r.rec->charTokens)
        if (token == -1) {
            token = index;
            return;
        }
}
void IconScale(Reader& r, const Keyword&) { r.rec->iconScale = RyParGetFloat(r.p); }
void BuilderPlayers(Reader& r, const Keyword&)
{
    // Names fill the two players in order; when one is missing, the rest keep their values, -1 by
    // default.
    for (int16_t& player : r.rec->builderDefaultPlayers) {
        if (!NextWord(r))
            return;
        player = static_cast<int16_t>(CharList_FindByName(r.word));
    }
}

constexpr uint32_t B(int n) { return 1u << n; }

// Whole words are compared, ignoring case, so unlike the KeyValue keys "name" and "name_char" need
// no particular order. A line whose first word is not listed is ignored.
const Keyword kKeywords[] = {
    {"psp_only", Skip},
    {"dir", Dir},
    {"file", File},
    {"level", Level},
    {"tasks_start", Tasks},
    {"guides_start", Guides},
    {"single_buffer", Flags, B(3)},
    {"zorezir", Zorezir, B(4)},
    {"truehero", Flags, B(31)},
    {"true_hero", Flags, B(31)},
    {"boss", Boss},
    {"keep_progress", Flags, B(26)},
    {"progress_buffer_size", ProgressBuffer},
    {"save_progress", Flags, B(28)},
    {"can_use_builder", Flags, B(24)},
    {"user_area", Flags, B(27)},
    {"test_area", Flags, B(5)},
    {"hub_area", Flags, B(6)},
    {"bonus_builder_area", Flags, B(29)},
    {"builder_tutorial_area", Flags, B(30)},
    {"override_things_scene", Flags, B(10)},
    {"vehicle_area", Flags, B(0), B(19) | B(20)},
    {"driving_vehicle_area", Flags, B(0), B(19) | B(20)},
    {"flying_vehicle_area", Flags, B(0) | B(19), B(20)},
    {"floating_vehicle_area", Flags, B(0) | B(20), B(19)},
    {"ending_area", Flags, B(1)},
    {"episode_ending", AreaBit, B(3)},
    {"bonus_area", Flags, B(2)},
    {"super_bonus_area", Flags, B(2) | B(8)},
    {"nocharactercollision", Flags, B(7)},
    {"nocharactercollisions", Flags, B(7)},
    {"no_character_collision", Flags, B(7)},
    {"no_character_collisions", Flags, B(7)},
    {"nopickupgravity", Flags, B(9)},
    {"no_pickup_gravity", Flags, B(9)},
    {"no_gold_brick", Flags, B(11)},
    {"no_completion_points", Flags, B(13)},
    {"never_add_coins", Flags, B(18)},
    {"no_freeplay", Flags, B(12)},
    {"hero_area", Flags, B(14)},
    {"hero", Flags, B(14)},
    {"villain_area", Flags, B(15)},
    {"villain", Flags, B(15)},
    {"pickups_to_panel", Flags, B(21)},
    {"enable_characterbuffergrow", Flags, B(16)},
    {"disable_characterbuffershrink", Flags, 0, B(17)},
    {"super_character_buffer", Flags, B(22)},
    {"no_hubexit_cutscene", Flags, B(23)},
    {"has_peril", AreaBitOnOff, B(0)},
    {"story_hub", AreaBitOnOff, B(1)},
    {"dont_lose_coins", AreaBitOnOff, B(2)},
    {"coin_total", CoinTotal},
    {"name_char", NameText},
    {"name", NameText},
    {"timetrial_time", TimeTrial},
    {"redbrick_cheat", RedBrick},
    {"redbrick_extra", RedBrick},
    {"char_token", CharToken},
    {"doravavu_required", Doravavu},
    {"icon_scale", IconScale},
    {"builder_player_defaults", BuilderPlayers},
};

// Starts an area in its slot. The slot may still hold a rejected area, so the whole record is
// constructed anew. subAreaOf is then set to 255, because its zero default would mean sub-area 0.
void StartRecord(Reader& r, AreaRecord* slot, int32_t index)
{
    r.rec = new (slot) AreaRecord{};
    r.rec->index = static_cast<uint8_t>(index);
    r.rec->nameText = LevelText_Resolve(nullptr, 0);
    memset(r.rec->subAreaOf, 255, sizeof r.rec->subAreaOf);
}

// An area needs a folder, a file name and at least one level that was found, and must not be
// marked as a test area.
bool Accept(const AreaRecord& a) { return a.folder[0] && a.name[0] && a.levelCount > 0 && !(a.flags & kAreaTest); }

} // namespace

// r.rec is the state of the loop: null between areas, otherwise the record being filled. An area
// counts only at its area_end line, so one still open at the end of the file is dropped.
AreaRecord* AreaTable_Read(RyParser* parser, uint8_t** cursor, uint8_t* end, int32_t capacity, int32_t* outCount)
{
    if (!parser || !cursor || !*cursor || capacity <= 0)
        return nullptr;
    uint8_t* base = *cursor;
    // base is a local copy, so the caller's cursor stays where it was unless the read succeeds.
    capacity = LevelWords_ArenaCapacity(&base, end, alignof(AreaRecord), sizeof(AreaRecord), capacity);
    auto* records = reinterpret_cast<AreaRecord*>(base);
    Reader r;
    r.p = parser;
    int32_t count = 0;
    // Every "level" line names a level: look them up through an index.
    LevelTable_OpenNameIndex();
    while (RyParNextLine(parser) > 0) {
        if (!NextWord(r))
            continue;
        if (!r.rec) {
            // Once the capacity is reached no further area starts; rec stays null and the
            // remaining lines are skipped.
            if (RyStrICmp(r.word, "area_start") == 0 && count < capacity)
                StartRecord(r, &records[count], count);
            continue;
        }
        if (RyStrICmp(r.word, "area_end") == 0) {
            // A rejected area does not raise the count, so the next one overwrites its slot and
            // each index matches the position in the table.
            if (Accept(*r.rec))
                ++count;
            r.rec = nullptr;
            continue;
        }
        for (const Keyword& k : kKeywords)
            if (RyStrICmp(r.word, k.name) == 0) {
                // The handler may overwrite r.word, so the search has to stop here and not compare
                // further keywords.
                k.fn(r, k);
                break;
            }
    }
    // Closed before the count is tested, so that the return for an empty table passes here too.
    LevelTable_CloseNameIndex();
    if (count == 0)
        return nullptr;
    for (int32_t i = 0; i < count; ++i) {
        AreaRecord& a = records[i];
        // Waits until all lines are read, since a flag may follow the time in the file. With no
        // time given, a bonus area gets 300 and a zorezir area 600 by default, while a super bonus
        // area stays at 0.
        if (a.timeTrialTime == 0 && !(a.flags & kAreaSuperBonus)) {
            if (a.flags & kAreaBonus)
                a.timeTrialTime = gBonusTimeTrialDefault;
            else if (a.flags & kAreaZorezir)
                a.timeTrialTime = gZorezirTimeTrialDefault;
        }
        if (a.redBrickExtra != 255)
            Extras_SetFoundInArea(a.redBrickExtra, i);
        // Bonus wins over zorezir when an area has both. Only the flag goes; zorezirChar stays, so
        // Area_FindByZorezirChar still finds the area.
        if (a.flags & kAreaBonus)
            a.flags &= ~kAreaZorezir;
    }
    *cursor = reinterpret_cast<uint8_t*>(records + count);
    if (outCount)
        *outCount = count;
    return records;
}

AreaRecord* AreaTable_Load(const char* path, uint8_t** cursor, uint8_t* end, int32_t capacity, int32_t* outCount)
{
    return LevelWords_LoadFile(path, cursor, end, capacity, outCount, AreaTable_Read);
}

// Matches the name set by the "file" keyword, not the folder or the display text, ignoring case.
// outIndex may be null and gets -1 when nothing matches.
AreaRecord* Area_FindByName(const char* name, int32_t* outIndex)
{
    for (int32_t i = 0; name && gAreas && i < gAreaCount; ++i)
        if (RyStrICmp(gAreas[i].name, name) == 0) {
            if (outIndex)
                *outIndex = i;
            return &gAreas[i];
        }
    if (outIndex)
        *outIndex = -1;
    return nullptr;
}

namespace {

bool IsGuest(const AreaRecord& a, int32_t slot) { return (a.guestBits[slot / 32] >> (slot % 32)) & 1u; }

// A level can be listed in several areas, as a guest in some of them. guest selects which kind of
// listing counts, and the first area in table order wins.
AreaRecord* FindListing(int32_t levelIndex, bool guest)
{
    for (int32_t i = 0; gAreas && i < gAreaCount; ++i)
        for (int32_t s = 0; s < gAreas[i].levelCount; ++s)
            if (gAreas[i].levels[s] == levelIndex && IsGuest(gAreas[i], s) == guest)
                return &gAreas[i];
    return nullptr;
}

} // namespace

AreaRecord* Area_FindGuestArea(int32_t levelIndex) { return FindListing(levelIndex, true); }
AreaRecord* Area_FindHomeArea(int32_t levelIndex) { return FindListing(levelIndex, false); }

int32_t Area_HasGuestLevel(const LevelRecord* level, const AreaRecord* area)
{
    if (!level || !area)
        return 0;
    for (int32_t s = 0; s < area->levelCount; ++s)
        if (area->levels[s] == level->index && IsGuest(*area, s))
            return 1;
    return 0;
}

namespace {

const LevelRecord* LevelAtSlot(int32_t slot)
{
    return gLevels && slot >= 0 && slot < gLevelCount ? &gLevels[slot] : nullptr;
}

} // namespace

// Compares record addresses, so the level must point into gLevels; a copy does not match. A listed
// index outside the level table gives null, which cannot equal the level.
int32_t Area_HasEnabledLevel(const AreaRecord* area, const LevelRecord* level)
{
    if (!area || !level)
        return 0;
    for (int32_t i = 0; i < area->levelCount && i < kAreaMaxLevels; ++i)
        if (LevelAtSlot(area->levels[i]) == level)
            return 1;
    return 0;
}

// Takes the first listed level with the status flag. outIndex receives its index in the level
// table, not its slot in the area.
LevelRecord* Area_GetStatusLevel(const AreaRecord* area, int32_t* outIndex)
{
    for (int32_t s = 0; area && s < area->levelCount; ++s) {
        LevelRecord* level = LevelTable_GetRecord(area->levels[s]);
        if (level && (level->flags & kLevelStatus)) {
            if (outIndex)
                *outIndex = area->levels[s];
            return level;
        }
    }
    if (outIndex)
        *outIndex = -1;
    return nullptr;
}

int32_t Area_FindByZorezirChar(int32_t character)
{
    for (int32_t i = 0; gAreas && i < gAreaCount; ++i)
        if (gAreas[i].zorezirChar == character)
            return i;
    return -1;
}

int32_t Area_CountCharTokens(int32_t areaIndex)
{
    if (!gAreas || areaIndex < 0 || areaIndex >= gAreaCount)
        return 0;
    int32_t n = 0;
    // Stops at the first -1 and does not look for tokens behind it.
    while (n < kAreaCharTokens && gAreas[areaIndex].charTokens[n] != -1)
        ++n;
    return n;
}

// An index outside the table, such as -1 for no current area, counts as normal.
int32_t Area_IsNormalCharacterBuffer(int32_t areaIndex)
{
    if (areaIndex < 0 || !gAreas || areaIndex >= gAreaCount)
        return 1;
    return (gAreas[areaIndex].flags & kAreaSuperCharBuffer) ? 0 : 1;
}

int32_t Level_GetNextInArea(int32_t levelIndex)
{
    const AreaRecord* area = Area_FindHomeArea(levelIndex);
    if (!area)
        return levelIndex;
    int32_t s = 0;
    while (s < area->levelCount && area->levels[s] != levelIndex)
        ++s;
    // Starts one slot past the given level. For levels 4, 5, 6 where 5 is an intro, 4 leads to 6,
    // and 6 returns itself.
    for (++s; s < area->levelCount; ++s) {
        const LevelRecord* level = LevelTable_GetRecord(area->levels[s]);
        if (level && !(level->flags & (kLevelIntro | kLevelMidtro | kLevelOutro)))
            return area->levels[s];
    }
    return levelIndex;
}

// episodeNumber starts at 255 and no keyword sets it, so this belongs after the episode numbers
// are assigned; before that, the list would hold each area.
void Areas_ListUnnumbered(uint8_t** cursor, uint8_t* end)
{
    gUnnumberedAreas = nullptr;
    gUnnumberedAreaCount = 0;
    if (!cursor || !*cursor)
        return;
    int32_t n = 0;
    for (int32_t i = 0; gAreas && i < gAreaCount; ++i)
        if (gAreas[i].episodeNumber == 255)
            ++n;
    if (n == 0)
        return;
    uint8_t* base = *cursor;
    Game_AlignCursor(&base, &end, 4);
    // The count is taken first so that the space can be checked before anything is written: three
    // areas need 6 bytes. If they do not fit, the cursor does not move and the list stays empty.
    if (!end || end < base || size_t(end - base) < sizeof(uint16_t) * size_t(n))
        return;
    auto* list = reinterpret_cast<uint16_t*>(base);
    int32_t k = 0;
    for (int32_t i = 0; i < gAreaCount; ++i)
        if (gAreas[i].episodeNumber == 255)
            list[k++] = static_cast<uint16_t>(i);
    *cursor = base + sizeof(uint16_t) * size_t(n);
    gUnnumberedAreas = list;
    gUnnumberedAreaCount = n;
}

void Areas_ConfigureList()
{
    int32_t count = 0;
    AreaRecord* first = AreaTable_Load("levels\\areas.txt", PermBuffer_Cursor(), *PermBuffer_End(), kAreaCapacity, &count);
    gAreas = first;
    // The count follows the pointer, so a failed load leaves an empty table. The records live in
    // the permanent buffer, whose cursor the load has moved past them.
    gAreaCount = first ? count : 0;
}

uint8_t AreaRecord_CompletionByte(const AreaRecord& area) { return area.completionByte; }
