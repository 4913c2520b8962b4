#pragma once

// The episode table read from "levels\episodes.txt": the game's chapters,
// each a list of up to 12 areas, and the episode summary.

#include <cstdint>

struct RyParser;
struct AreaRecord;

constexpr int32_t kMaxEpisodes = 8;
constexpr int32_t kEpisodeAreas = 12;

struct EpisodeRecord {
    const char* nameText = nullptr;
    const char* descriptionText = nullptr;
    int16_t areas[kEpisodeAreas] = {};
    uint8_t areaCount = 0;
    uint8_t storyAreaCount = 0;
    uint8_t index = 0;
    uint8_t kindBits = 0; // bit 0 hero, bit 1 villain
    AreaRecord* introArea = nullptr;
    int64_t housePoints[4] = {}; // the four team point totals of the game configuration
};

// Reads the episodes file into records from the cursor; on success moves the
// cursor, writes the count and returns the first record. Null and count 0
// when the file cannot be opened; null, count untouched, when no episode was
// accepted.
EpisodeRecord* EpisodeTable_Load(const char* path, uint8_t** cursor, uint8_t* end, int32_t capacity,
                                 int32_t* outCount);
// The same over an open parser (left open); the count is untouched on null.
EpisodeRecord* EpisodeTable_Read(RyParser* parser, uint8_t** cursor, uint8_t* end, int32_t capacity,
                                 int32_t* outCount);

// The first episode listing the area and the area's position in it; -1, -1.
int32_t Episode_FindByArea(int32_t areaIndex, int32_t* outPosition);
// The first listed area whose flags masked equal the value; -1 when none.
int32_t Episode_FindAreaByFlags(const EpisodeRecord* episode, uint32_t mask, uint32_t value);
// 1 when every listed area's save says complete; the count of complete ones
// is written. 0, nothing written, without an episode or a save table.
int32_t Episode_IsComplete(const EpisodeRecord* episode, int32_t* outCompleted);
// Fills gEpisodeSummary and returns the number of story areas counted.
int32_t Episode_Summarise(int32_t episodeIndex, int32_t areaIndex);
int32_t Episode_Count(int32_t episodeIndex, int32_t areaIndex);
int32_t Episode_ComputeStats(int32_t episodeIndex, int32_t areaIndex);
void AreaSaves_CountTrueHero(uint32_t* outAchieved, uint32_t* outSlots);

// The area save records of the save data: the bytes of an area's record
// (null: no save table) and its best time.
struct AreaSaveSource {
    const uint8_t* (*record)(int32_t area);
    float (*bestTime)(int32_t area);
};
void AreaSaves_SetSource(const AreaSaveSource* source);
// Bit 21 of save word 2; 0 for -1 or without a save table.
int32_t AreaSave_IsComplete(int32_t area);
// The bytes of the area's save record (null: none) and its best time (0.0
// without one), as the summary reads them.
const uint8_t* AreaSave_Record(int32_t area);
float AreaSave_BestTime(int32_t area);

enum EpisodeSummaryCounter : int32_t {
    kSumStoryComplete, kSumStory, kSumDoravavuFound, kSumDoravavuPossible, kSumZorezirCollected, kSumZorezir,
    kSumTrueHeroAchieved, kSumTrueHeroSlots, kSumTrueHeroAreasDone, kSumTrueHeroAreas, kSumPerilDone, kSumPeril,
    kSumTrueHeroTwoSlotAchieved, kSumZero1, kSumZero2, kSumZero3, kSumZorezirBit9, kSumZorezirAgain, kSumAchieved,
    kSumPossible, kSumCount
};
enum EpisodeSummaryOption : int32_t {
    kOptStory, kOptZorezirBonus, kOptTrueHero, kOptSuperBonus, kOptEpisodeAchieved, kOptZorezirCollected,
    kOptTimeTrials, kOptUnused, kOptTrueHeroAreas, kOptPeril, kOptCount
};
extern uint32_t gEpisodeSummary[kSumCount];
extern uint8_t gEpisodeSummaryOptions[kOptCount];
// The front end's per-episode achieved marks.
extern uint8_t gEpisodeAchieved[kMaxEpisodes];
// The game setting that counts two true-hero slots per area.
extern uint8_t gTrueHeroTwoSlots;

extern EpisodeRecord* gEpisodes;
extern int32_t gEpisodeCount;

// The episode whose index is id; null when none.
EpisodeRecord* Episode_FindById(int32_t id);
// Whether the episode's hub door can be used (player -1: by anyone): the
// episode counts at least one story area; 0 without an episode.
int32_t Episode_DoorUsable(const EpisodeRecord* episode, int32_t player);

void Episodes_ConfigureList();
