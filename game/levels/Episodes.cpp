#include "game/levels/Episodes.h"

EpisodeRecord gEpisodes[kMaxEpisodes];
int32_t gEpisodeCount = 0;
