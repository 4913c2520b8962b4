#pragma once

// The game rules the level status screen asks at its begin: what the
// finished level, its area and the play mode say, and the awards they give,
// written into the save data as they are granted.

#include <cstdint>

struct StatusState;
struct StatusResults;

// Status flags the rules copy in: the two free-play flags, the finished area's
// (or, for an area of an episode, its level's) bits 0, 2 and 8, superstory play.
constexpr uint32_t kStatusFreePlay = 1u << 6;
constexpr uint32_t kStatusSecondFreePlay = 1u << 7;
constexpr uint32_t kStatusSourceBit0 = 1u << 8;
constexpr uint32_t kStatusTimedArea = 1u << 9;
constexpr uint32_t kStatusSourceBit8 = 1u << 10;

// Area save entry flags word: the story completed; level entry word: its two progress marks.
constexpr uint32_t kAreaStoryCompleted = 1u << 21;
constexpr uint32_t kLevelFirstMark = 0x1000000u;
constexpr uint32_t kLevelSecondMark = 0x2000000u;
// Level entry bytes 1 and 2: the stud target reached in story play and in free play.
constexpr uint32_t kLevelStoryTargetByte = 1, kLevelFreePlayTargetByte = 2;
// Levels that never complete an area: the intro, midtro and outro levels.
constexpr uint32_t kLevelNoCompletion = (1u << 5) | (1u << 6) | (1u << 7);
// Second flag word: a story level.
constexpr uint32_t kLevel2StoryLevel = 1u << 9;

// The pickup code's peril state once the rescued character has reached the counter.
constexpr int32_t kPerilRescued = 2;

// The results hook of the status screen; the finished record is the world.
void StatusRules_Results(const void* finished, StatusState* state, StatusResults* out);
