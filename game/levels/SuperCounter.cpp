/*
 * Reads counter blocks, ties their entries to gizmos, and counts pickups, areas and characters as
 * they are collected. A block goes line by line through SuperCounter_ReadLine, which appends
 * entries; SuperCounters_BindGizmos then turns names into gizmo pointers and must run before
 * SuperCounters_OnPickup, which matches by pointer. Area and character collection match by index
 * instead and go through CountSaved, whose entry bits stop an entry from counting twice. The same
 * bits drive the messages and the removal of characters already collected. Where both tables are
 * searched, the area's counters come before the global ones.
 */
#include "game/levels/SuperCounter.h"
#include "game/levels/CollectedKits.h"


#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharList.h"
#include "game/gizmos/GizmoMessages.h"
#include "game/gizmos/GizmoSys.h"
#include "game/hud/WorldText.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/levels/LevelWords.h"
#include "game/app/PlayModes.h"
#include "game/progress/SaveData.h"
#include "game/sound/GameSfx.h"
#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/rystring.h"

#include <cstring>

SuperCounterRecord* gSuperCounters = nullptr;
int32_t gSuperCounterCount = 0;
SuperCounterSaved gSuperCounterSaved[kGlobalSuperCounters] = {};
int32_t gSuperCounterLastGlobal = -1;

namespace {

constexpr float kCounterTextScale = 0.75f;
constexpr int32_t kCounterSound = 127;

// A gizmo of any type by name in the world's gizmo system.
void* FindGizmo(WorldInfo* world, const char* name)
{
    return world ? GizmoSys_FindGizmo(world->gizmoSys, -1, name) : nullptr;
}

// Reads the rest of a pickup line: the gizmo name, then keyword and value pairs in any order. The
// entry is built locally and appended at the end, so a rejected line leaves the record as it was.
// An unknown word is skipped; a keyword without its value stops the reading but keeps what came
// before it.
void ReadPickup(SuperCounterRecord* record, RyParser* p)
{
    char word[RY_PAR_BUFFER_BYTES];
    if (record->entryCount >= kSuperCounterEntries || !RyParReadWord(p, word, sizeof word))
        return;
    SuperCounterEntry entry;
    LevelWords_CopyCut(entry.name, sizeof entry.name, word);
    while (RyParReadWord(p, word, sizeof word)) {
        if (RyStrICmp(word, "in_level") == 0) {
            if (!RyParReadWord(p, word, sizeof word))
                break;
            int32_t level = -1;
            Level_FindByName(word, &level);
            // The level takes the first free slot, so the slots fill from index 0 without gaps,
            // and code that reads levels[0] alone can rely on it. A fifth in_level finds no free
            // slot and is dropped.
            for (int16_t& slot : entry.levels)
                if (level >= 0 && slot < 0) {
                    slot = static_cast<int16_t>(level);
                    break;
                }
        } else if (RyStrICmp(word, "in_area") == 0) {
            if (!RyParReadWord(p, word, sizeof word))
                break;
            int32_t area = -1;
            // 255 in the entry means no area, so the largest index that can be stored is 254.
            if (Area_FindByName(word, &area) && area >= 0 && area < 255)
                entry.area = static_cast<uint8_t>(area);
        } else if (RyStrICmp(word, "draw_at_gizmo") == 0) {
            if (!RyParReadWord(p, word, sizeof word))
                break;
            LevelWords_CopyCut(entry.drawAtName, sizeof entry.drawAtName, word);
        } else if (RyStrICmp(word, "character") == 0) {
            if (!RyParReadWord(p, word, sizeof word))
                break;
            const int32_t character = CharList_FindByName(word);
            if (character >= 0)
                entry.character = static_cast<int16_t>(character);
        }
    }
    // An entry with neither a level nor an area is dropped, because storing it would raise
    // entryCount, the total that the collected count has to reach.
    if (entry.levels[0] >= 0 || entry.area != 255)
        record->entries[record->entryCount++] = entry;
}

bool ListsLevel(const SuperCounterEntry& entry, int32_t level)
{
    // Free slots hold -1; the sign test keeps them from matching when the level itself is -1.
    for (int16_t l : entry.levels)
        if (l >= 0 && l == level)
            return true;
    return false;
}

int32_t WorldLevel(const WorldInfo* world) { return world && world->level ? world->level->index : -1; }

bool SavedBit(const SuperCounterSaved* saved, int32_t entry)
{
    // Entry 9 is bit 9 of half-word 0. Null saved state reads as not collected.
    return saved && (saved->words[entry / 16] >> (entry % 16)) & 1;
}

void SetSavedBit(SuperCounterSaved* saved, int32_t entry)
{
    saved->words[entry / 16] = static_cast<uint16_t>(saved->words[entry / 16] | (1u << (entry % 16)));
}

float DistanceSquared(const float a[3], const float b[3])
{
    // Squared distances sort in the same order as real ones, so no square root is needed for
    // finding the nearest.
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return dx * dx + dy * dy + dz * dz;
}

// Carries the best entry from one Walk to the next, so area and global counters compete on the
// same distance. Its pointers lead into the counter tables, which must stay in place while the
// search is used.
struct PickupSearch {
    const float* reference;
    int32_t level;
    void* pickup;
    SuperCounterRecord* best = nullptr;
    SuperCounterEntry* bestEntry = nullptr;
    float bestDistance = 0.0f;
    bool immediate = false;
    int32_t bestGlobal = -1;

    // Walks the counters; true when an entry without a draw-at gizmo won.
    bool Walk(SuperCounterRecord* counters, int32_t count, bool global)
    {
        for (int32_t c = 0; counters && c < count; ++c) {
            SuperCounterRecord& rec = counters[c];
            for (int32_t e = 0; e < rec.entryCount && e < kSuperCounterEntries; ++e) {
                SuperCounterEntry& entry = rec.entries[e];
                // The null test skips entries that were not bound to a gizmo.
                if (!entry.pickup || entry.pickup != pickup || !ListsLevel(entry, level))
                    continue;
                const float* at = entry.drawAt ? Gizmo_GetPositionPtr(static_cast<GizmoHandle>(entry.drawAt)) : nullptr;
                // With no draw-at position there is nothing to measure, so the entry wins at once,
                // even over a candidate found earlier.
                if (!at) {
                    Take(rec, entry, 0.0f, global ? c : -1);
                    immediate = true;
                    return true;
                }
                const float d = DistanceSquared(at, reference);
                // The strict comparison keeps the earlier entry on a tie: with squared distances
                // 9, 4 and 4 the second is kept, and an area counter beats a global one equally
                // far away.
                if (!best || d < bestDistance)
                    Take(rec, entry, d, global ? c : -1);
            }
        }
        return false;
    }
    void Take(SuperCounterRecord& rec, SuperCounterEntry& entry, float d, int32_t global)
    {
        best = &rec;
        bestEntry = &entry;
        bestDistance = d;
        // An area counter passes -1 and leaves the index alone. That works because the area's
        // counters are walked first; in the reverse order, an area entry beating a global one
        // would leave the global index behind.
        if (global >= 0)
            bestGlobal = global;
    }
};

void ShowAndPlay(const float* position, const SuperCounterRecord& rec)
{
    WorldText_AddCounter(position, rec.collected, rec.entryCount, rec.colour[0], rec.colour[1], rec.colour[2],
                         kCounterTextScale);
    GameSfx_Play(kCounterSound, nullptr, 0);
}

// Counts entry e of counter c: its saved bit, the count, and the complete bit.
void CountSaved(SuperCounterRecord& rec, SuperCounterSaved& saved, int32_t e, const float* position)
{
    // With 3 entries and 2 collected, the count becomes 3, the complete bit is set and the saved
    // count is 3. Nothing here tests the entry's bit, so the caller must do that first.
    rec.collected = static_cast<uint16_t>(rec.collected + 1);
    SetSavedBit(&saved, e);
    if (rec.collected >= rec.entryCount) {
        rec.collected = rec.entryCount;
        saved.words[2] |= 1;
    }
    // The saved count follows, or restoring the counts would lose this one.
    saved.words[3] = rec.collected;
    ShowAndPlay(position, rec);
}

} // namespace

void SuperCounter_Clear(SuperCounterRecord* record)
{
    if (record)
        *record = SuperCounterRecord{};
}

void SuperCounter_Init(SuperCounterRecord* record) { SuperCounter_Clear(record); }

int32_t SuperCounter_ReadLine(SuperCounterRecord* record, RyParser* p)
{
    // A null argument gives the same answer as an empty block, so the block closes.
    if (!record || !p)
        return 1;
    char word[RY_PAR_BUFFER_BYTES];
    RyParWordText(p, word, sizeof word);
    if (RyStrICmp(word, "supercounter_end") == 0)
        return record->entryCount > 0 ? 2 : 1;
    if (RyStrICmp(word, "id") == 0) {
        record->saveId = static_cast<int16_t>(RyParGetInt(p));
    } else if (RyStrICmp(word, "colour") == 0) {
        // Three numbers are read in the order the text calls use them, each cut to a byte: 300
        // would become 44.
        for (uint8_t& c : record->colour)
            c = static_cast<uint8_t>(RyParGetInt(p));
    } else if (RyStrICmp(word, "all_together") == 0) {
        record->flags |= kSuperCounterAllTogether;
    } else if (RyStrICmp(word, "no_save") == 0) {
        record->flags |= kSuperCounterNoSave;
    } else if (RyStrICmp(word, "pickup") == 0) {
        ReadPickup(record, p);
    }
    // An unknown word also ends here, so its line is ignored and the block stays open.
    return 0;
}

int32_t SuperCounter_ParseLine(RyParser* parser, SuperCounterRecord* record)
{
    return SuperCounter_ReadLine(record, parser);
}

// Looks every name up again on each call, which replaces pointers into an earlier world's gizmos.
// The global counters are handled even for a null world, and their pointers then become null.
void SuperCounters_BindGizmos(WorldInfo* world)
{
    auto bind = [world](SuperCounterRecord* counters, int32_t count) {
        for (int32_t c = 0; counters && c < count; ++c)
            for (int32_t e = 0; e < counters[c].entryCount && e < kSuperCounterEntries; ++e) {
                SuperCounterEntry& entry = counters[c].entries[e];
                entry.pickup = FindGizmo(world, entry.name);
                // An empty draw-at name gives null, which the pickup search treats as an immediate
                // win.
                entry.drawAt = entry.drawAtName[0] ? FindGizmo(world, entry.drawAtName) : nullptr;
            }
    };
    if (world && world->area)
        bind(world->area->superCounters, world->area->superCounterCount);
    bind(gSuperCounters, gSuperCounterCount);
}

// Compares names without regard to case and doesn't use the gizmo pointers, so it works before
// binding. outEntry is written on a hit alone; the caller's value survives a miss.
SuperCounterRecord* SuperCounters_FindEntry(const char* pickupName, const WorldInfo* world,
                                            SuperCounterEntry** outEntry)
{
    const int32_t level = WorldLevel(world);
    auto find = [&](SuperCounterRecord* counters, int32_t count) -> SuperCounterRecord* {
        for (int32_t c = 0; counters && c < count; ++c)
            for (int32_t e = 0; e < counters[c].entryCount && e < kSuperCounterEntries; ++e) {
                SuperCounterEntry& entry = counters[c].entries[e];
                if (ListsLevel(entry, level) && RyStrICmp(entry.name, pickupName) == 0) {
                    if (outEntry)
                        *outEntry = &entry;
                    return &counters[c];
                }
            }
        return nullptr;
    };
    // A level of 0 or more also proves that world is not null, which the next lines depend on.
    if (!pickupName || level < 0)
        return nullptr;
    SuperCounterRecord* found = world->area ? find(world->area->superCounters, world->area->superCounterCount) : nullptr;
    return found ? found : find(gSuperCounters, gSuperCounterCount);
}

// Looks each entry up by its name and first level; the entry's other levels are not consulted. The
// world's own level has to exist but isn't compared with the entry's.
int32_t SuperCounter_HasListedEntry(const SuperCounterRecord* record, const WorldInfo* world)
{
    if (!record || WorldLevel(world) < 0)
        return 0;
    for (int32_t e = 0; e < record->entryCount && e < kSuperCounterEntries; ++e)
        if (CollectedKits_Has(record->entries[e].name, record->entries[e].levels[0]))
            return 1;
    return 0;
}

// Finds the entry bound to the pickup, raises its counter, tells the gizmo whether the set is now
// complete, and shows the count.
void SuperCounters_OnPickup(WorldInfo* world, void* pickup, SuperCounterGizmo* gizmo)
{
    if (!pickup || !gizmo)
        return;
    float reference[3] = {};
    // Without players the nearest counter is measured from the origin: the game holds no fallback point.
    Players_GetCentre(reference, nullptr);
    PickupSearch search{reference, WorldLevel(world), pickup};
    // A true result means an area entry won outright, so the global counters are skipped.
    // Otherwise they are walked too and may replace a more distant area entry.
    if (!(world && world->area && search.Walk(world->area->superCounters, world->area->superCounterCount, false)))
        search.Walk(gSuperCounters, gSuperCounterCount, true);
    if (!search.best)
        return;
    if (search.bestGlobal >= 0)
        gSuperCounterLastGlobal = search.bestGlobal;

    // The mark is cleared and the gizmo told 0 before the full check below, so a pickup for an
    // already full counter ends with the mark off.
    gizmo->flags &= ~kGizmoSetCompleting;
    if (gizmo->completion)
        gizmo->completion(gizmo, 0);
    SuperCounterRecord& rec = *search.best;
    if (rec.collected >= rec.entryCount)
        return;
    rec.collected = static_cast<uint16_t>(rec.collected + 1);
    // The save id is the data's: a byte past the area's save entry is not counted.
    uint8_t* save = rec.saveId >= 0 && rec.saveId < int32_t(SaveLayout::kAreaEntryBytes)
                        ? AreaSave_Entry(gCurrentAreaIndex)
                        : nullptr;
    if (save)
        save[rec.saveId] = static_cast<uint8_t>(save[rec.saveId] + 1);
    // Equality holds just on the pickup that fills the counter: at 4 of 5 the count becomes 5 and
    // the gizmo is told 1. The next pickup returns at the full check above.
    if (rec.collected == rec.entryCount) {
        gizmo->flags |= kGizmoSetCompleting;
        if (gizmo->completion)
            gizmo->completion(gizmo, 1);
    }
    // The pickup's own position is the fallback when the entry has no draw-at gizmo or that gizmo
    // gives no position.
    float at[3] = {gizmo->position[0], gizmo->position[1], gizmo->position[2]};
    if (const float* drawAt =
            search.bestEntry->drawAt ? Gizmo_GetPositionPtr(static_cast<GizmoHandle>(search.bestEntry->drawAt))
                                     : nullptr)
        for (int32_t k = 0; k < 3; ++k)
            at[k] = drawAt[k];
    WorldText_AddCounter(at, rec.collected, rec.entryCount, rec.colour[0], rec.colour[1], rec.colour[2],
                         kCounterTextScale);
    // No pickup effect is given for a save id: the counter text and sound show the count.
    GameSfx_Play(kCounterSound, nullptr, 0);
    // Copies the count to the word that SuperCounters_RestoreCounts reads, so a restore brings
    // back this number. The last test keeps the index inside the saved table of 48.
    if ((rec.flags & kSuperCounterGlobal) && search.bestGlobal >= 0 && search.best == &gSuperCounters[search.bestGlobal] &&
        search.bestGlobal < kGlobalSuperCounters)
        gSuperCounterSaved[search.bestGlobal].words[3] = rec.collected;
}

// Returns 0 when no entry names the area, 1 when the entry was already counted or its counter is
// full, and 2 when it is counted now.
int32_t SuperCounters_OnAreaPickup(const float* position, int32_t areaIndex, SuperCounterRecord* counters,
                                   SuperCounterSaved* saved, int32_t count)
{
    if (!position || !counters || !saved || areaIndex == -1 || count < 1)
        return 0;
    for (int32_t c = 0; c < count; ++c) {
        SuperCounterRecord& rec = counters[c];
        for (int32_t e = 0; e < rec.entryCount && e < kSuperCounterEntries; ++e) {
            if (rec.entries[e].area != areaIndex)
                continue;
            // The first entry naming the area settles the result; later entries and counters are
            // not tried.
            if (SavedBit(&saved[c], e) || rec.collected >= rec.entryCount)
                return 1;
            CountSaved(rec, saved[c], e, position);
            return 2;
        }
    }
    return 0;
}

// Returns 1 when an entry is counted and 0 otherwise. Only an entry's first level is compared, so
// any further levels listed for it play no part here.
int32_t SuperCounters_OnCharacterCollected(int32_t character, const float* position, int32_t levelIndex,
                                           SuperCounterRecord* counters, SuperCounterSaved* saved, int32_t count)
{
    if (!position || !counters || !saved || character == -1 || levelIndex == -1 || count < 1)
        return 0;
    for (int32_t c = 0; c < count; ++c) {
        SuperCounterRecord& rec = counters[c];
        // A full counter is passed over, so a later one listing the same character can still
        // count.
        if (rec.entryCount == 0 || rec.collected >= rec.entryCount)
            continue;
        for (int32_t e = 0; e < rec.entryCount && e < kSuperCounterEntries; ++e) {
            const SuperCounterEntry& entry = rec.entries[e];
            // An entry already saved doesn't end the search, unlike in the area version: a second
            // entry for the same character and level can be counted next.
            if (entry.character != character || entry.levels[0] != levelIndex || SavedBit(&saved[c], e))
                continue;
            CountSaved(rec, saved[c], e, position);
            return 1;
        }
    }
    return 0;
}

// Gives each character entry of the area a message named after the character, with value 1 when
// its saved bit is set and 0 when not. An existing message is reused, so calling again refreshes
// the value.
void SuperCounters_CreateMessages(int32_t areaIndex, int32_t levelIndex, const SuperCounterRecord* counters,
                                  const SuperCounterSaved* saved, int32_t count)
{
    const AreaRecord* area = gAreas && areaIndex >= 0 && areaIndex < gAreaCount ? &gAreas[areaIndex] : nullptr;
    auto inArea = [&](int32_t level) {
        // Without a valid area record, the given level is the whole area.
        if (!area)
            return level == levelIndex;
        for (int32_t i = 0; i < area->levelCount && i < kAreaMaxLevels; ++i)
            if (area->levels[i] == level)
                return true;
        return false;
    };
    for (int32_t c = 0; counters && c < count; ++c)
        for (int32_t e = 0; e < counters[c].entryCount && e < kSuperCounterEntries; ++e) {
            const SuperCounterEntry& entry = counters[c].entries[e];
            if (entry.character < 0 || entry.levels[0] < 0 || !inArea(entry.levels[0]))
                continue;
            const char* charName = gCharList && entry.character < gCharListCount ? gCharList[entry.character].name : "";
            // The message name is cut to 26 characters.
            char name[27] = "supercount_";
            // The prefix uses 11 of the 27 bytes, leaving 16: 15 characters of the character's
            // name and the terminator.
            LevelWords_CopyCut(name + 11, sizeof name - 11, charName);
            KUBOMessage* m = KUBOMessageSys::FindOrCreateMessage(KUBOMessageSys::Get(), nullptr, name, 0, nullptr);
            if (!m)
                continue;
            m->value = saved && SavedBit(&saved[c], e) ? 1.0f : 0.0f;
            m->flags |= kMessageDefined;
            m->outputs[0] = 0;
            m->outputs[1] = 1;
            m->outputCount = 2;
        }
}

namespace {
// Every active character of the type leaves the level: inactive and out of the physics scene.
void RemoveActiveOfType(int32_t type)
{
    // Works on the instances present at the time of the call; a character made active later is not
    // affected.
    for (int32_t i = 0; gCharacterInstances && i < gCharacterCount; ++i) {
        CharacterInstance* c = &gCharacterInstances[i];
        if (c->typeId == type && (c->stateFlags & kCharActive))
            Character_ResetPhysicsBody(c, 0);
    }
}
} // namespace

// Without saved state nothing is removed. Each saved entry takes out all active characters of its
// type, whichever level the entry lists.
void SuperCounters_RemoveCollectedCharacters(const SuperCounterRecord* counters, const SuperCounterSaved* saved,
                                             int32_t count)
{
    for (int32_t c = 0; counters && saved && c < count; ++c)
        for (int32_t e = 0; e < counters[c].entryCount && e < kSuperCounterEntries; ++e)
            if (counters[c].entries[e].character >= 0 && SavedBit(&saved[c], e))
                RemoveActiveOfType(counters[c].entries[e].character);
}

