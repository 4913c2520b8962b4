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
