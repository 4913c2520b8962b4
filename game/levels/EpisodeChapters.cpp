/*
 * Indexes an episode table by chapter in one pass; a chapter's records need not be adjacent, and a
 * null table still leaves every first at -1 and size at 0.
 */
#include "game/levels/EpisodeChapters.h"

int32_t EpisodeTable_IndexChapters(const EpisodeEntry* table, int32_t count, int32_t first[kEpisodeChapters + 1],
                                   int32_t size[kEpisodeChapters + 1])
{
    for (int32_t c = 0; c <= kEpisodeChapters; ++c) {
        first[c] = -1;
        size[c] = 0;
    }
    int32_t found = 0;
    for (int32_t i = 0; table && i < count; ++i) {
        const int32_t c = table[i].chapter;
        if (c < 1 || c > kEpisodeChapters)
            continue;
        if (first[c] < 0) {
            first[c] = i;
            ++found;
        }
        ++size[c];
    }
    return found;
}
