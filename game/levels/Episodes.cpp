/*
 * Reads the episode list from text into an arena, ties areas and episodes together, and answers
 * progress questions from the areas' save records. Episodes_ConfigureList fills gEpisodes and
 * needs the area table in place first, because area names are resolved while parsing. Save records
 * come through the source given to AreaSaves_SetSource; without one, no area counts as complete.
 * Episode_Summarise rebuilds the shared gEpisodeSummary on each call, and gEpisodeSummaryOptions
 * selects which tallies also feed the overall possible and achieved counts.
 */
#include "game/levels/Episodes.h"

#include "game/levels/AreaTable.h"
#include "game/levels/LevelTable.h"
#include "game/levels/LevelWords.h"
#include "game/basics/PermBuffer.h"
#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/rystring.h"
#include "ry2api/rycore/rystringbank.h"

#include <cstring>
#include <new>

// Points into the permanent buffer once Episodes_ConfigureList has run, so it is not to be freed.
EpisodeRecord* gEpisodes = nullptr;
int32_t gEpisodeCount = 0;
uint32_t gEpisodeSummary[kSumCount] = {};
uint8_t gEpisodeSummaryOptions[kOptCount] = {};
uint8_t gEpisodeAchieved[kMaxEpisodes] = {};
// Non-zero makes a true-hero area count two slots, save bytes 4 and 5, instead of one.
uint8_t gTrueHeroTwoSlots = 0;

namespace {

// Borrowed: the caller's source must stay alive for as long as it is set here.
const AreaSaveSource* gSaveSource = nullptr;

// Null covers no source, no record callback and a negative area alike; callers treat it as nothing
// saved.
const uint8_t* SaveRecord(int32_t area)
{
    return gSaveSource && gSaveSource->record && area >= 0 ? gSaveSource->record(area) : nullptr;
}
uint32_t SaveWord2(const uint8_t* save)
{
    uint32_t word;
    // Copied because a byte record need not be aligned for a 32-bit read. On a little-endian
    // machine save[9] holds bits 8 to 15 of this word and save[10] bits 16 to 23, so the byte
    // tests in Episode_Summarise look at the same word.
    memcpy(&word, save + 8, sizeof word);
    return word;
}
uint16_t SaveHalf4(const uint8_t* save)
{
    uint16_t half;
    memcpy(&half, save + 4, sizeof half);
    return half;
}

// Looks only at episodes already accepted, which keeps an area in one episode at most: the first
// to list it.
bool ListedEarlier(const EpisodeRecord* records, int32_t accepted, int16_t area)
{
    for (int32_t e = 0; e < accepted; ++e)
        for (int32_t i = 0; i < records[e].areaCount; ++i)
            if (records[e].areas[i] == area)
                return true;
    return false;
}

void AddArea(EpisodeRecord& ep, const EpisodeRecord* records, int32_t accepted, const char* name)
{
    int32_t index = -1;
    const AreaRecord* area = Area_FindByName(name, &index);
    // An unknown name, a full list or an area that an earlier episode holds drops the entry
    // silently, and parsing goes on.
    if (!area || ep.areaCount >= kEpisodeAreas || ListedEarlier(records, accepted, int16_t(index)))
        return;
    // The open episode is not among the accepted ones yet, so repeats within its own list need
    // this separate check.
    for (int32_t i = 0; i < ep.areaCount; ++i)
        if (ep.areas[i] == index)
            return;
    ep.areas[ep.areaCount++] = static_cast<int16_t>(index);
    // Ending and bonus areas stay in the list but not in the story count: two story areas and an
    // ending give areaCount 3 and storyAreaCount 2.
    if (!(area->flags & (kAreaEnding | kAreaBonus)))
        ++ep.storyAreaCount;
}

// Counts a true-hero area's slots into the summary or the panel count.
void CountTrueHero(const uint8_t* save, uint32_t* achieved, uint32_t* slots, uint32_t* twoSlotAchieved)
{
    // Adds to the caller's totals without clearing them, and counts slots even with no save. With
    // save[4] = 1 and save[5] = 0, two-slot mode adds 2 slots and 1 achieved, while one-slot mode
    // adds 1 and 1.
    if (gTrueHeroTwoSlots) {
        *slots += 2;
        for (int b = 4; b <= 5; ++b)
            if (save && save[b]) {
                *achieved += 1;
                if (twoSlotAchieved)
                    *twoSlotAchieved += 1;
            }
    } else {
        *slots += 1;
        if (save && SaveHalf4(save))
            *achieved += 1;
    }
}

} // namespace

void AreaSaves_SetSource(const AreaSaveSource* source) { gSaveSource = source; }

const uint8_t* AreaSave_Record(int32_t area) { return SaveRecord(area); }

float AreaSave_BestTime(int32_t area)
{
    // A non-null record implies a source, so gSaveSource needs no check of its own here.
    return SaveRecord(area) && gSaveSource->bestTime ? gSaveSource->bestTime(area) : 0.0f;
}

int32_t AreaSave_IsComplete(int32_t area)
{
    const uint8_t* save = SaveRecord(area);
    // Bit 21 of the word at byte 8 is the completion mark.
    return save && (SaveWord2(save) >> 21) & 1u ? 1 : 0;
}

// Builds the records in place and moves the cursor past the accepted ones only. When none is
// accepted it returns null and leaves both the cursor and outCount untouched.
EpisodeRecord* EpisodeTable_Read(RyParser* parser, uint8_t** cursor, uint8_t* end, int32_t capacity,
                                 int32_t* outCount)
{
    if (!parser || !cursor || !*cursor || capacity <= 0)
        return nullptr;
    uint8_t* base = *cursor;
    capacity = LevelWords_ArenaCapacity(&base, end, alignof(EpisodeRecord), sizeof(EpisodeRecord), capacity);
    auto* records = reinterpret_cast<EpisodeRecord*>(base);
    EpisodeRecord* ep = nullptr;
    int32_t count = 0;
    char word[RY_PAR_BUFFER_BYTES];
    while (RyParNextLine(parser) > 0) {
        if (!RyParReadWord(parser, word, sizeof word))
            continue;
        if (!ep) {
            // Once capacity is reached no further block opens, so the lines of any later episodes
            // are skipped one by one.
            if (RyStrICmp(word, "episode_start") == 0 && count < capacity) {
                // The count rises only at episode_end, so a block that ends without areas has its
                // storage reused by the next one, and a last block with no end is dropped.
                ep = new (&records[count]) EpisodeRecord{};
                ep->descriptionText = LevelText_Resolve(nullptr, 0);
                ep->index = static_cast<uint8_t>(count);
            }
            continue;
        }
        if (RyStrICmp(word, "episode_end") == 0) {
            if (ep->areaCount) {
                // The listed areas learn their episode and place in it.
                for (int32_t i = 0; gAreas && i < ep->areaCount; ++i)
                    if (ep->areas[i] >= 0 && ep->areas[i] < gAreaCount) {
                        // The count is still this episode's own zero-based index; raising it
                        // before this loop would number the areas one too high.
                        gAreas[ep->areas[i]].episodeNumber = static_cast<uint8_t>(count);
                        gAreas[ep->areas[i]].episodePosition = static_cast<uint8_t>(i);
                    }
                ++count;
            }
            ep = nullptr;
        } else if (RyStrICmp(word, "area") == 0) {
            if (RyParReadWord(parser, word, sizeof word))
                AddArea(*ep, records, count, word);
        } else if (RyStrICmp(word, "name") == 0) {
            if (RyParReadWord(parser, word, sizeof word)) {
                // The context is set just for this lookup and cleared at once, so that later
                // string lookups do not run under "level".
                RySetContextName("level");
                const char* text = RyStringBankFind(word);
                RySetContextName(nullptr);
                // A failed lookup returns a marker string, recognised by its address, and is
                // stored as null.
                ep->nameText = text == RyStringBankMissing ? nullptr : text;
            }
        } else if (RyStrICmp(word, "text_char") == 0 || RyStrICmp(word, "text") == 0) {
            ep->descriptionText = LevelText_Resolve(RyParReadWord(parser, word, sizeof word) ? word : nullptr, 0);
        } else if (RyStrICmp(word, "hero_episode") == 0 || RyStrICmp(word, "hero") == 0) {
            // The bits add up, so an episode marked both hero and villain ends with kindBits 3.
            ep->kindBits |= 1;
        } else if (RyStrICmp(word, "villain_episode") == 0 || RyStrICmp(word, "villain") == 0) {
            ep->kindBits |= 2;
        } else if (RyStrICmp(word, "intro_area") == 0) {
            // The intro area is only referred to: it does not join the episode's list and can
            // still be claimed by another episode.
            ep->introArea = RyParReadWord(parser, word, sizeof word) ? Area_FindByName(word, nullptr) : nullptr;
        }
    }
    if (count == 0)
        return nullptr;
    *cursor = reinterpret_cast<uint8_t*>(records + count);
    if (outCount)
        *outCount = count;
    return records;
}

EpisodeRecord* EpisodeTable_Load(const char* path, uint8_t** cursor, uint8_t* end, int32_t capacity,
                                 int32_t* outCount)
{
    return LevelWords_LoadFile(path, cursor, end, capacity, outCount, EpisodeTable_Read);
}

// Gives the episode's index, or -1 with position -1. The reader puts an area in one episode at
// most, so the first match is the only one.
int32_t Episode_FindByArea(int32_t areaIndex, int32_t* outPosition)
{
    for (int32_t e = 0; gEpisodes && e < gEpisodeCount; ++e)
        for (int32_t i = 0; i < gEpisodes[e].areaCount; ++i)
            if (gEpisodes[e].areas[i] == areaIndex) {
                if (outPosition)
                    *outPosition = i;
                return e;
            }
    if (outPosition)
        *outPosition = -1;
    return -1;
}

int32_t Episode_FindAreaByFlags(const EpisodeRecord* episode, uint32_t mask, uint32_t value)
{
    for (int32_t i = 0; episode && gAreas && i < episode->areaCount; ++i) {
        const int32_t a = episode->areas[i];
        // The value must lie within the mask or nothing matches. A mask of kAreaEnding |
        // kAreaBonus with value kAreaBonus finds the first bonus area that is not an ending.
        if (a >= 0 && a < gAreaCount && (gAreas[a].flags & mask) == value)
            return a;
    }
    return -1;
}

// Every listed area has to be complete, endings and bonus areas included. Without an episode or a
// save source it returns 0 and does not write outCompleted.
int32_t Episode_IsComplete(const EpisodeRecord* episode, int32_t* outCompleted)
{
    if (!episode || !gSaveSource || !gSaveSource->record)
        return 0;
    int32_t done = 0;
    for (int32_t i = 0; i < episode->areaCount; ++i)
        done += AreaSave_IsComplete(episode->areas[i]);
    if (outCompleted)
        *outCompleted = done;
    return done == episode->areaCount ? 1 : 0;
}

// Returns the number of story areas counted; -1 as areaIndex takes the whole episode, any other
// value just that area. The summary is cleared first, so a bad episode index leaves it all zero.
int32_t Episode_Summarise(int32_t episodeIndex, int32_t areaIndex)
{
    uint32_t* s = gEpisodeSummary;
    const uint8_t* opt = gEpisodeSummaryOptions;
    memset(gEpisodeSummary, 0, sizeof gEpisodeSummary);
    if (!gEpisodes || episodeIndex < 0 || episodeIndex >= gEpisodeCount)
        return 0;
    if (opt[kOptEpisodeAchieved]) {
        s[kSumPossible] = 1;
        s[kSumAchieved] = episodeIndex < kMaxEpisodes && gEpisodeAchieved[episodeIndex] ? 1 : 0;
    }
    const EpisodeRecord& ep = gEpisodes[episodeIndex];
    int32_t stories = 0;
    // An option gates only the overall possible and achieved counts; the separate tallies below
    // rise whether or not it is set.
    const auto count = [&](bool option, bool achieved) {
        if (!option)
            return;
        s[kSumPossible] += 1;
        s[kSumAchieved] += achieved ? 1 : 0;
    };
    for (int32_t i = 0; gAreas && i < ep.areaCount; ++i) {
        const int32_t a = ep.areas[i];
        if (a < 0 || a >= gAreaCount || (areaIndex != -1 && a != areaIndex))
            continue;
        const AreaRecord& area = gAreas[a];
        if (area.flags & (kAreaEnding | kAreaTest | kAreaHub | (1u << 13)))
            continue;
        const uint8_t* save = SaveRecord(a);
        const bool complete = AreaSave_IsComplete(a) != 0;
        // Tested ahead of kAreaBonus, so an area carrying both flags counts as a super bonus and
        // never reaches the time trial branch.
        if (area.flags & kAreaSuperBonus) {
            count(opt[kOptSuperBonus], complete);
        } else if (!(area.flags & kAreaBonus)) {
            s[kSumStory] += 1;
            s[kSumDoravavuPossible] += 10;
            ++stories;
            s[kSumStoryComplete] += complete ? 1 : 0;
            count(opt[kOptStory], complete);
            if (area.flags & kAreaZorezir) {
                const uint32_t word2 = save ? SaveWord2(save) : 0;
                s[kSumDoravavuFound] += save ? save[7] : 0;
                s[kSumZorezir] += 1;
                s[kSumZorezirAgain] += 1;
                s[kSumZorezirBit9] += (word2 >> 9) & 1u;
                count(opt[kOptZorezirBonus], (word2 >> 8) & 1u);
                const bool collected = save && (save[9] & 0x10);
                s[kSumZorezirCollected] += collected ? 1 : 0;
                count(opt[kOptZorezirCollected], collected);
            }
            if (area.flags & (1u << 31)) {
                // The true-hero tallies run across all areas of the episode, so this area's share
                // is the difference: slots going from 4 to 6 add 2 to the possible count.
                const uint32_t before = s[kSumTrueHeroAchieved];
                const uint32_t slotsBefore = s[kSumTrueHeroSlots];
                CountTrueHero(save, &s[kSumTrueHeroAchieved], &s[kSumTrueHeroSlots], &s[kSumTrueHeroTwoSlotAchieved]);
                if (opt[kOptTrueHero]) {
                    s[kSumPossible] += s[kSumTrueHeroSlots] - slotsBefore;
                    s[kSumAchieved] += s[kSumTrueHeroAchieved] - before;
                }
                s[kSumTrueHeroAreas] += 1;
                // All four low bits are needed: 0x0F counts as done, 0x07 does not.
                const bool full = save && (save[10] & 0x0F) == 0x0F;
                s[kSumTrueHeroAreasDone] += full ? 1 : 0;
                count(opt[kOptTrueHeroAreas], full);
            }
            if (area.areaBits & 1) {
                const bool done = save && (save[10] & 0x80);
                s[kSumPeril] += 1;
                s[kSumPerilDone] += done ? 1 : 0;
                count(opt[kOptPeril], done);
            }
        } else {
            const float best = gSaveSource && gSaveSource->bestTime ? gSaveSource->bestTime(a) : 0.0f;
            count(opt[kOptTimeTrials], save && float(area.timeTrialTime) > best);
        }
    }
    return stories;
}

// Goes through the whole area table, including areas that no episode lists. Both outputs are
// required; if one is null the other is still set to 0.
void AreaSaves_CountTrueHero(uint32_t* outAchieved, uint32_t* outSlots)
{
    if (outAchieved)
        *outAchieved = 0;
    if (outSlots)
        *outSlots = 0;
    if (!outAchieved || !outSlots || !gSaveSource || !gSaveSource->record || !gAreas)
        return;
    for (int32_t a = 0; a < gAreaCount; ++a)
        if (gAreas[a].flags & (1u << 31))
            CountTrueHero(SaveRecord(a), outAchieved, outSlots, nullptr);
}

void Episodes_ConfigureList()
{
    int32_t count = 0;
    EpisodeRecord* first =
        EpisodeTable_Load("levels\\episodes.txt", PermBuffer_Cursor(), *PermBuffer_End(), kMaxEpisodes, &count);
    gEpisodes = first;
    gEpisodeCount = first ? count : 0;
    // The areas no episode claimed, now that the episodes are read.
    Areas_ListUnnumbered(PermBuffer_Cursor(), *PermBuffer_End());
}

// Refills gEpisodeSummary as a side effect, like Episode_ComputeStats, so figures from an earlier
// call are lost.
int32_t Episode_Count(int32_t episodeIndex, int32_t areaIndex) { return Episode_Summarise(episodeIndex, areaIndex); }
int32_t Episode_ComputeStats(int32_t episodeIndex, int32_t areaIndex)
{
    return Episode_Summarise(episodeIndex, areaIndex);
}

EpisodeRecord* Episode_FindById(int32_t id)
{
    // The reader sets index to the record's position, so for a loaded table the id equals the
    // array index.
    for (int32_t i = 0; gEpisodes && i < gEpisodeCount; ++i)
        if (gEpisodes[i].index == id)
            return &gEpisodes[i];
    return nullptr;
}

int32_t Episode_DoorUsable(const EpisodeRecord* episode, int32_t)
{
    // As at the hub's episode doors: an episode opens once it counts a story area.
    if (!episode || !gEpisodes || episode < gEpisodes || episode >= gEpisodes + gEpisodeCount)
        return 0;
    return Episode_Count(int32_t(episode - gEpisodes), -1) >= 1 ? 1 : 0;
}
