#pragma once

#include "game/front-end/FrontEndTables.h"

#include <cstdint>

// The first record and the record count of each chapter 1-4 (index 0 unused);
// the number of chapters found.
int32_t EpisodeTable_IndexChapters(const EpisodeEntry* table, int32_t count, int32_t first[kEpisodeChapters + 1],
                                   int32_t size[kEpisodeChapters + 1]);
