#include "game/levels/EpisodeChapters.h"

#include <gtest/gtest.h>

namespace {

// Records outside chapters 1-4 (the bonus record's 0xFF, a 0) are skipped; a
// chapter's first record is where it first appears, even after others.
TEST(EpisodeChapters, ChaptersAreIndexedByFirstRecordAndCountSkippingOthers)
{
    EpisodeEntry table[6] = {};
    const int32_t chapters[6] = {2, 0, 2, 4, 0xFF, 2};
    for (int32_t i = 0; i < 6; ++i)
        table[i].chapter = chapters[i];
    int32_t first[kEpisodeChapters + 1], size[kEpisodeChapters + 1];
    EXPECT_EQ(EpisodeTable_IndexChapters(table, 6, first, size), 2);
    const int32_t wantFirst[] = {-1, -1, 0, -1, 3}, wantSize[] = {0, 0, 3, 0, 1};
    for (int32_t c = 0; c <= kEpisodeChapters; ++c) {
        EXPECT_EQ(first[c], wantFirst[c]) << c;
        EXPECT_EQ(size[c], wantSize[c]) << c;
    }
}

TEST(EpisodeChapters, NoTableGivesNoChapters)
{
    int32_t first[kEpisodeChapters + 1], size[kEpisodeChapters + 1];
    EXPECT_EQ(EpisodeTable_IndexChapters(nullptr, 5, first, size), 0);
    for (int32_t c = 0; c <= kEpisodeChapters; ++c) {
        EXPECT_EQ(first[c], -1);
        EXPECT_EQ(size[c], 0);
    }
}

} // namespace
