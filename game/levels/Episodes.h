#pragma once

// The episode table read from "levels\episodes.txt" (at most 8 episodes).

#include <cstdint>

struct EpisodeRecord {
    char name[32] = {};
    int64_t housePoints[4] = {}; // the four team point totals
};
constexpr int32_t kMaxEpisodes = 8;

extern EpisodeRecord gEpisodes[kMaxEpisodes];
extern int32_t gEpisodeCount;
