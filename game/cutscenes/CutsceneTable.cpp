/*
 * Builds the cutscene table from two text files and answers look-ups by name, intro and played
 * state. Reading collects definitions in temporary vectors while their folder and file names go
 * straight into the caller's region; the record array, the common-object pointers and the object
 * names follow them there. Only then are links between cutscenes, level intros and minigame slots
 * resolved, because they need final record addresses. Arrival doors are the exception to the
 * region: they are heap strings owned by their record.
 */
#include "game/cutscenes/CutsceneTable.h"

#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/sound/GameMusic.h"
#include "game/cutscenes/MovieTable.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/rystring.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

CutsceneDef* gCutsceneDefs = nullptr;
int32_t gCutsceneDefCount = 0;
char** gCommonObjectNames = nullptr;
int32_t gCommonObjectNameCount = 0;
namespace {
uint32_t gPlayedStore[kCutscenePlayedBits / 32];
}
uint32_t* gCutscenePlayedSet = gPlayedStore;
CutsceneDef* gMinigameCutscenes[3] = {};
int32_t gCutsceneGameVariant = 0;
const char* const kMinigameLevelName = "garden_year2";
const char* const kMinigameCutsceneNames[3] = {"garden_spell_intro_a", "garden_spell_intro_b", "garden_spell_outro"};

namespace {

constexpr size_t kDirRoom = 127;
// Longest accepted lengths without the terminator: 63 characters fit, 64 are refused.
constexpr size_t kNameRoom = 63;
constexpr size_t kObjectNameRoom = 31;

// A definition while it is being read. The strings free themselves, but the arrival door inside
// the record is a raw heap pointer: it passes to the placed record, or must be freed when the
// definition is dropped.
struct Scratch {
    CutsceneDef rec;
    std::string dir, name;
    std::string nextName; // "next_playcutscene" until resolved
    bool hasNextName = false;
};

struct Reader {
    RyParser* p = nullptr;
    char word[RY_PAR_BUFFER_BYTES];
    std::vector<Scratch>* table = nullptr;
    std::vector<std::string>* objects = nullptr;
    uint8_t** cursor = nullptr;
    uint8_t* end = nullptr;
};

bool NextWord(Reader& r) { return RyParReadWord(r.p, r.word, sizeof r.word); }

// Copies a string with its terminator to the cursor and moves the cursor past it, so "intro" takes
// 6 bytes. Without enough room it gives null and leaves the cursor alone.
char* PoolCopy(Reader& r, const std::string& s)
{
    const size_t n = s.size() + 1;
    if (!*r.cursor || static_cast<size_t>(r.end - *r.cursor) < n)
        return nullptr;
    char* at = reinterpret_cast<char*>(*r.cursor);
    memcpy(at, s.c_str(), n);
    *r.cursor += n;
    return at;
}

LevelRecord* FindLevel(const char* name, int32_t* index)
{
    *index = -1;
    LevelRecord* rec = Level_FindByName(name, index);
    // Forces -1 on a miss, whatever the look-up left in the index.
    if (!rec)
        *index = -1;
    return rec;
}

// Sets the bit of a shared object name in the definition, adding the name to the list when it is
// new. Positions in the list are the bit numbers, so the list may only grow at its end. The name
// at position 33 sets bit 1 of word 1.
void AddCommonObject(Reader& r, Scratch& s, const char* name)
{
    std::vector<std::string>& list = *r.objects;
    size_t n = 0;
    while (n < list.size() && RyStrICmp(list[n].c_str(), name) != 0)
        ++n;
    if (n == list.size()) {
        // A full list still serves the names it already has; only new names are ignored. 400 names
        // need 12.5 words, hence the 13 in the record.
        if (list.size() >= static_cast<size_t>(kCommonObjectCapacity) || strlen(name) > kObjectNameRoom)
            return;
        list.emplace_back(name);
    }
    s.rec.commonObjects[n / 32] |= 1u << (n % 32);
}

// Decides whether a finished definition is kept, and only then spends region space on its folder
// and file name. It needs both of these, and a level unless the object flag is set.
bool Accept(Reader& r, Scratch& s)
{
    if (s.dir.empty() || s.name.empty())
        return false;
    if (s.rec.level == -1 && !(s.rec.flags & kCutsceneDefObject))
        return false;
    // The same level, folder and file name, whatever the case, is a duplicate and the earlier one
    // stays. The same name in another level is a definition of its own.
    for (const Scratch& o : *r.table)
        if (o.rec.level == s.rec.level && RyStrICmp(o.dir.c_str(), s.dir.c_str()) == 0 &&
            RyStrICmp(o.name.c_str(), s.name.c_str()) == 0)
            return false;
    // If the folder fits but the name does not, the cursor goes back so that the folder's bytes
    // are not lost.
    uint8_t* mark = *r.cursor;
    s.rec.dir = PoolCopy(r, s.dir);
    s.rec.name = s.rec.dir ? PoolCopy(r, s.name) : nullptr;
    if (!s.rec.name) {
        *r.cursor = mark;
        return false;
    }
    return true;
}

// Reads one definition after its "cutscene_start"; true when it is kept.
bool ReadDefinition(Reader& r, Scratch& s)
{
    // The first word of a line selects the field. What a branch does not read from the line is
    // skipped with the next line, and so are lines with an unknown first word.
    while (RyParNextLine(r.p) > 0) {
        if (!NextWord(r))
            return false;
        const char* k = r.word;
        if (RyStrICmp(k, "fmvreplace_only") == 0)
            continue;
        if (RyStrICmp(k, "cutscene_end") == 0)
            return Accept(r, s);
        if (RyStrICmp(k, "dir") == 0 || RyStrICmp(k, "path") == 0) {
            // A missing or too long value leaves the earlier one in place.
            if (NextWord(r) && strlen(r.word) <= kDirRoom)
                s.dir = r.word;
        } else if (RyStrICmp(k, "file") == 0 || RyStrICmp(k, "filename") == 0) {
            if (NextWord(r) && strlen(r.word) <= kNameRoom)
                s.name = r.word;
        } else if (RyStrICmp(k, "level") == 0 || RyStrICmp(k, "in_level") == 0) {
            if (NextWord(r)) {
                int32_t index;
                LevelRecord* rec = FindLevel(r.word, &index);
                s.rec.level = static_cast<int16_t>(index);
                // The cutscene's own level is the default follow-on. It does not replace a level
                // already set, nor a follow-on cutscene named on an earlier line.
                if (!s.rec.nextLevel && !s.hasNextName)
                    s.rec.nextLevel = rec;
            }
        } else if (RyStrICmp(k, "can_be_gizcutscene") == 0) {
            s.rec.flags |= kCutsceneDefObject;
        } else if (RyStrICmp(k, "sfx") == 0) {
            if (NextWord(r))
                s.rec.music = GameMusic_FindTrack(16, r.word);
        } else if (RyStrICmp(k, "movie") == 0) {
            if (NextWord(r)) {
                const int32_t m = Movie_Register(r.word);
                // Only the low byte is kept, so a result of -1 becomes 0xFF, the value the field
                // has without a movie.
                s.rec.movie = static_cast<uint8_t>(m & 0xFF);
            }
        } else if (RyStrICmp(k, "commonobject") == 0 || RyStrICmp(k, "common_object") == 0 ||
                   RyStrICmp(k, "commonobjectscene") == 0 || RyStrICmp(k, "common_object_scene") == 0) {
            if (NextWord(r))
                AddCommonObject(r, s, r.word);
        } else if (RyStrICmp(k, "next_playlevel") == 0) {
            // This line is read to its end, so a level and a door can share it, as in
            // "next_playlevel LevelB arrival_door door7".
            while (NextWord(r)) {
                if (RyStrICmp(r.word, "arrival_door") == 0) {
                    if (NextWord(r)) {
                        // A repeated door replaces the earlier heap copy, which is freed first.
                        if (s.rec.arrivalDoor)
                            RyMemFree(0, s.rec.arrivalDoor);
                        s.rec.arrivalDoor = RyStrDup(0, r.word, "CutsceneArrivalDoor");
                    }
                } else {
                    int32_t index;
                    s.rec.nextLevel = FindLevel(r.word, &index);
                    // The later follow-on wins: naming a level drops a cutscene named before it,
                    // and the branch below does the reverse.
                    s.hasNextName = false;
                    s.nextName.clear();
                }
            }
        } else if (RyStrICmp(k, "next_playcutscene") == 0) {
            if (NextWord(r)) {
                // Kept as text, since the named definition may come later in either file; Load
                // resolves it when the table is complete.
                s.nextName = r.word;
                s.hasNextName = true;
                s.rec.nextLevel = nullptr;
            }
        } else if (RyStrICmp(k, "level_intro") == 0) {
            s.rec.flags |= kCutsceneDefLevelIntro;
        } else if (RyStrICmp(k, "play_once") == 0) {
            s.rec.flags |= kCutsceneDefPlayOnce;
        } else if (RyStrICmp(k, "play_once_in_area") == 0) {
            s.rec.flags |= kCutsceneDefPlayOnceInArea;
        }
    }
    // The file ended before "cutscene_end", so the definition is dropped.
    return false;
}

// Reads one file's definitions into the shared table and closes the parser. The given flags are
// the starting flags of each definition, which is how those of the second file do without a level.
void ReadFile(Reader& r, RyParser* p, uint32_t flags)
{
    if (!p)
        return;
    r.p = p;
    while (RyParNextLine(p) > 0) {
        bool started = false;
        while (!started && NextWord(r))
            started = RyStrICmp(r.word, "cutscene_start") == 0;
        if (!started)
            continue;
        // With 544 definitions kept the rest of the file is left unread, but the parser is still
        // closed below.
        if (r.table->size() >= static_cast<size_t>(kCutsceneDefCapacity))
            break;
        Scratch s;
        // The index is the position the definition will take if kept. A rejected one does not use
        // it up, so indexes stay without gaps.
        s.rec.index = static_cast<uint16_t>(r.table->size());
        s.rec.flags = flags;
        if (ReadDefinition(r, s))
            r.table->push_back(std::move(s));
        else if (s.rec.arrivalDoor)
            RyMemFree(0, s.rec.arrivalDoor);
    }
    RyParCloseFile(p);
}

void Load(RyParser* first, RyParser* second, uint8_t** cursor, uint8_t* end)
{
    gCutsceneDefs = nullptr;
    gCutsceneDefCount = 0;
    for (CutsceneDef*& m : gMinigameCutscenes)
        m = nullptr;
    // ReadFile is not reached on this path, so the parsers are closed here.
    if (!cursor || !*cursor || !end) {
        if (first)
            RyParCloseFile(first);
        if (second)
            RyParCloseFile(second);
        return;
    }
    std::vector<Scratch> table;
    std::vector<std::string> objects;
    Reader r;
    r.table = &table;
    r.objects = &objects;
    r.cursor = cursor;
    r.end = end;
    {
        // The string pool starts 4-aligned.
        const uintptr_t at = reinterpret_cast<uintptr_t>(*cursor);
        // An address with remainder 2 gets 2 bytes of padding and one with remainder 0 gets none.
        // The result is held at the end of the region.
        uint8_t* aligned = *cursor + ((4 - at % 4) % 4);
        *cursor = aligned <= end ? aligned : end;
    }
    // Both files are read while the level name index is open, as their level lines look levels up
    // by name.
    LevelTable_OpenNameIndex();
    ReadFile(r, first, 0);
    ReadFile(r, second, kCutsceneDefObject);
    LevelTable_CloseNameIndex();

    // Moves the cursor up to a multiple of the given size; false, with the cursor unmoved, when
    // the padding does not fit.
    auto align = [&](size_t a) -> bool {
        const uintptr_t at = reinterpret_cast<uintptr_t>(*cursor);
        const size_t pad = (a - at % a) % a;
        if (static_cast<size_t>(end - *cursor) < pad)
            return false;
        *cursor += pad;
        return true;
    };
    // All or nothing: if the array does not fit, no definition is published, and the doors are
    // freed as no record will own them.
    if (!table.empty() && align(alignof(CutsceneDef)) &&
        static_cast<size_t>(end - *cursor) >= table.size() * sizeof(CutsceneDef)) {
        auto* defs = reinterpret_cast<CutsceneDef*>(*cursor);
        for (size_t i = 0; i < table.size(); ++i)
            new (&defs[i]) CutsceneDef(table[i].rec);
        *cursor += table.size() * sizeof(CutsceneDef);
        gCutsceneDefs = defs;
        gCutsceneDefCount = static_cast<int32_t>(table.size());
    } else {
        for (Scratch& s : table)
            if (s.rec.arrivalDoor)
                RyMemFree(0, s.rec.arrivalDoor);
        table.clear();
    }
    if (!objects.empty() && align(alignof(char*)) &&
        static_cast<size_t>(end - *cursor) >= kCommonObjectCapacity * sizeof(char*)) {
        auto** names = reinterpret_cast<char**>(*cursor);
        memset(names, 0, kCommonObjectCapacity * sizeof(char*));
        *cursor += kCommonObjectCapacity * sizeof(char*);
        int32_t placed = 0;
        for (const std::string& o : objects) {
            char* at = PoolCopy(r, o);
            // Names are placed in list order, so those that fit keep the positions the
            // definitions' bits refer to.
            if (!at)
                break;
            names[placed++] = at;
        }
        align(4);
        gCommonObjectNames = names;
        gCommonObjectNameCount = placed;
    }
    // The temporary table and the placed array run in parallel, so entry i of one belongs to entry
    // i of the other. If several definitions are marked as intro of one level, the last one stays.
    for (int32_t i = 0; i < gCutsceneDefCount; ++i) {
        CutsceneDef& d = gCutsceneDefs[i];
        if ((d.flags & kCutsceneDefLevelIntro) && d.level >= 0 && d.level < gLevelCount && gLevels)
            gLevels[d.level].introCutscene = &d;
        if (table[static_cast<size_t>(i)].hasNextName)
            d.nextCutscene = Cutscene_FindByName(table[static_cast<size_t>(i)].nextName.c_str());
    }
    // The three slots are filled only for game variant 1, and only from definitions in the
    // minigame's level.
    if (gCutsceneGameVariant == 1) {
        int32_t level = -1;
        if (Level_FindByName(kMinigameLevelName, &level) && level >= 0)
            for (int32_t i = 0; i < gCutsceneDefCount; ++i) {
                CutsceneDef& d = gCutsceneDefs[i];
                if (d.level != level)
                    continue;
                for (int k = 0; k < 3; ++k)
                    if (RyStrICmp(d.name, kMinigameCutsceneNames[k]) == 0)
                        gMinigameCutscenes[k] = &d;
            }
    }
}

} // namespace

void CutsceneDefs_Load(const char* firstPath, const char* secondPath, uint8_t** cursor, uint8_t* end)
{
    RyParser* first = firstPath ? RyParOpenFile(firstPath) : nullptr;
    RyParser* second = secondPath ? RyParOpenFile(secondPath) : nullptr;
    Load(first, second, cursor, end);
}

void CutsceneDefs_LoadText(const char* firstText, uint32_t firstSize, const char* secondText, uint32_t secondSize,
                           uint8_t** cursor, uint8_t* end)
{
    // The parser reads but takes a mutable buffer.
    RyParser* first = firstText ? RyParOpenMem("cutscenes.txt", const_cast<char*>(firstText), firstSize) : nullptr;
    RyParser* second = secondText ? RyParOpenMem("gizcutscenes.txt", const_cast<char*>(secondText), secondSize) : nullptr;
    Load(first, second, cursor, end);
}

// Walks the table for the first definition of that name. In "LevelA|same" the part before the bar
// limits the search to that level; if no such level exists the prefix is ignored and the first
// "same" of any level is given.
CutsceneDef* Cutscene_FindByName(const char* name)
{
    if (!name)
        return nullptr;
    char local[128];
    const size_t n = strlen(name);
    // The local copy, which the split at the bar writes into, has room for 127 characters and the
    // terminator.
    if (n >= sizeof local)
        return nullptr;
    memcpy(local, name, n + 1);
    const char* cut = local;
    int32_t level = -1;
    bool restricted = false;
    if (char* bar = strchr(local, '|')) {
        *bar = 0;
        cut = bar + 1;
        int32_t index = -1;
        if (Level_FindByName(local, &index) && index >= 0) {
            level = index;
            restricted = true;
        }
    }
    if (!gCutsceneDefs || gCutsceneDefCount <= 0)
        return nullptr;
    for (int32_t i = 0; i < gCutsceneDefCount; ++i) {
        CutsceneDef& d = gCutsceneDefs[i];
        if (RyStrICmp(d.name, cut) == 0 && (!restricted || d.level == level))
            return &d;
    }
    return nullptr;
}

void Cutscene_MarkPlayed(const CutsceneDef* def)
{
    // Index 33 is bit 1 of word 1. Without a set, or with an index past its 640 bits, nothing is
    // marked.
    if (gCutscenePlayedSet && def && def->index < kCutscenePlayedBits)
        gCutscenePlayedSet[def->index / 32] |= 1u << (def->index % 32);
}

bool Cutscene_IsPlayed(const CutsceneDef* def)
{
    return gCutscenePlayedSet && def && def->index < kCutscenePlayedBits &&
           (gCutscenePlayedSet[def->index / 32] & (1u << (def->index % 32)));
}

CutsceneDef* Level_GetIntroCutscene(const LevelRecord* level) { return level ? level->introCutscene : nullptr; }

void CutsceneTable_Clear()
{
    // The doors are freed while the records can still be reached. Records and names lie in the
    // caller's region and are only let go of.
    for (int32_t i = 0; i < gCutsceneDefCount; ++i)
        if (gCutsceneDefs[i].arrivalDoor)
            RyMemFree(0, gCutsceneDefs[i].arrivalDoor);
    gCutsceneDefs = nullptr;
    gCutsceneDefCount = 0;
    gCommonObjectNames = nullptr;
    gCommonObjectNameCount = 0;
    for (CutsceneDef*& m : gMinigameCutscenes)
        m = nullptr;
    memset(gPlayedStore, 0, sizeof gPlayedStore);
    gCutscenePlayedSet = gPlayedStore;
}
