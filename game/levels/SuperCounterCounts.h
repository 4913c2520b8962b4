#pragma once

// Collected counts of the super counters: cleared for an area, restored from
// the saved records.

#include <cstdint>

struct SuperCounterRecord;
struct SuperCounterSaved;

// Nothing for -1, an index outside the area table or an area without counters.
void SuperCounters_ClearArea(int32_t areaIndex);
// Counter i's count = saved record i's count, for i < count; nothing for null
// pointers or a count of 0 or less.
void SuperCounters_RestoreCounts(const SuperCounterSaved* saved, SuperCounterRecord* counters, int32_t count);

// The global counters' saved counts and the save record's block of their 48
// records. A loaded slot's block becomes the saved counts; a level change
// writes the saved counts into the block for the next save. Both put the
// global counters' counts back from the saved counts. Nothing is copied for a
// null block.
void SuperCounters_TakeSavedBlock(const uint8_t* block);
void SuperCounters_StoreSavedBlock(uint8_t* block);
