/*
 * Builds episode tables from text held in memory and checks what the lookups, the completion test
 * and the summary answer for them. The fixture lends six areas and a save source backed by a map;
 * Read parses a text into the fixture's arena and publishes the records through gEpisodes and
 * gEpisodeCount. The tests then put bytes into gSaves and compare the summary counters. A text has
 * to be read before anything indexes gEpisodes, and the globals are taken back after each test.
 */
#include "game/levels/AreaTable.h"
#include "game/levels/Episodes.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/ryparse.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// Save records of a recording double: 16 bytes per area.
std::map<int32_t, std::vector<uint8_t>> gSaves;
// An area without an entry in gSaves has a null record, but its best time is 100 like that of
// every other area.
const AreaSaveSource kSaves = {
    [](int32_t area) -> const uint8_t* {
        auto it = gSaves.find(area);
        return it == gSaves.end() ? nullptr : it->second.data();
    },
    [](int32_t) { return 100.0f; },
};

class EpisodesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Areas: 0 story, 1 hub, 2 bonus, 3 ending, 4 zorezir true-hero peril, 5 story.
        const uint32_t flags[] = {0, kAreaHub, kAreaBonus, kAreaEnding, kAreaZorezir | (1u << 31), 0};
        for (int i = 0; i < 6; ++i) {
            areas_[i] = AreaRecord{};
            areas_[i].index = static_cast<uint8_t>(i);
            areas_[i].flags = flags[i];
            snprintf(areas_[i].name, sizeof areas_[i].name, "A%d", i);
        }
        areas_[4].areaBits = 1;
        // The save source's best time of 100 is measured against this 300, and the summary below
        // counts the time trial as achieved.
        areas_[2].timeTrialTime = 300;
        gAreas = areas_;
        gAreaCount = 6;
        AreaSaves_SetSource(&kSaves);
    }
    // gAreas and gEpisodes point into the fixture's own members, so they must be dropped before
    // the fixture is destroyed.
    void TearDown() override
    {
        gAreas = nullptr;
        gAreaCount = 0;
        gEpisodes = nullptr;
        gEpisodeCount = 0;
        gSaves.clear();
        AreaSaves_SetSource(nullptr);
        memset(gEpisodeSummaryOptions, 0, sizeof gEpisodeSummaryOptions);
        memset(gEpisodeAchieved, 0, sizeof gEpisodeAchieved);
        gTrueHeroTwoSlots = 0;
    }
    // Each call parses into the arena from its start, so the records of an earlier call are
    // overwritten. The text is kept in a member because the parser works on that buffer rather
    // than on a copy made here.
    EpisodeRecord* Read(std::string text)
    {
        text_ = std::move(text);
        RyParser* p = RyParOpenMem("episodes.txt", text_.data(), static_cast<uint32_t>(text_.size()));
        uint8_t* cursor = arena_.data();
        // No real count is -7, so a test can tell an untouched count from a written one.
        count_ = -7;
        EpisodeRecord* first = EpisodeTable_Read(p, &cursor, arena_.data() + arena_.size(), kMaxEpisodes, &count_);
        RyParCloseFile(p);
        gEpisodes = first;
        gEpisodeCount = first ? count_ : 0;
        return first;
    }
    AreaRecord areas_[6];
    std::string text_;
    std::vector<uint8_t> arena_ = std::vector<uint8_t>(sizeof(EpisodeRecord) * kMaxEpisodes + 16);
    int32_t count_ = 0;
};

TEST_F(EpisodesTest, ReadingClaimsEachAreaOnce)
{
    // An episode that lists no area is not accepted, so nothing is returned.
    EXPECT_EQ(Read("episode_start\nname x\nepisode_end\n"), nullptr);
    EXPECT_EQ(count_, -7);
    // "a0" finds A0 whatever the case, the repeated A0 and the unknown name are dropped, and the
    // empty second episode takes no index. The third becomes episode 1 and keeps only A5, because
    // A0 already belongs to episode 0; intro_area does not claim A5.
    ASSERT_NE(Read("episode_start\narea a0\narea A2\narea A3\narea A0\narea nosuch\nhero\nintro_area A5\nepisode_end\n"
                   "episode_start\nepisode_end\n"
                   "episode_start\narea A0\narea A5\nvillain_episode\nepisode_end\n"),
              nullptr);
    ASSERT_EQ(count_, 2);
    EXPECT_EQ(gEpisodes[0].areaCount, 3);
    // Of areas 0, 2 and 3 only A0 is a story area; the bonus and the ending are listed but not
    // counted.
    EXPECT_EQ(gEpisodes[0].storyAreaCount, 1);
    EXPECT_EQ(gEpisodes[0].kindBits, 1);
    EXPECT_EQ(gEpisodes[0].introArea, &areas_[5]);
    EXPECT_EQ(gEpisodes[1].index, 1);
    EXPECT_EQ(gEpisodes[1].areaCount, 1);
    EXPECT_EQ(gEpisodes[1].areas[0], 5);
    EXPECT_EQ(gEpisodes[1].kindBits, 2);
    // Each listed area carries its episode and place; the others stay unnumbered.
    EXPECT_EQ(areas_[3].episodeNumber, 0);
    EXPECT_EQ(areas_[3].episodePosition, 2);
    EXPECT_EQ(areas_[5].episodeNumber, 1);
    EXPECT_EQ(areas_[5].episodePosition, 0);
    EXPECT_EQ(areas_[4].episodeNumber, 255);

    int32_t position = 0;
    EXPECT_EQ(Episode_FindByArea(3, &position), 0);
    EXPECT_EQ(position, 2);
    EXPECT_EQ(Episode_FindByArea(4, &position), -1);
    EXPECT_EQ(position, -1);
    // The answer is the area's index, 2, not its position in the episode, which is 1.
    EXPECT_EQ(Episode_FindAreaByFlags(&gEpisodes[0], kAreaBonus, kAreaBonus), 2);
    EXPECT_EQ(Episode_FindAreaByFlags(&gEpisodes[0], kAreaHub, kAreaHub), -1);
    EXPECT_EQ(Episode_FindAreaByFlags(nullptr, 0, 0), -1);
}

TEST_F(EpisodesTest, CompletionAndSummary)
{
    ASSERT_NE(Read("episode_start\narea A1\nepisode_end\n"
                   "episode_start\narea A0\narea A2\narea A4\narea A5\nepisode_end\n"),
              nullptr);
    memset(gEpisodeSummaryOptions, 1, sizeof gEpisodeSummaryOptions);
    EXPECT_EQ(Episode_Summarise(0, -1), 0);
    EXPECT_EQ(gEpisodeSummary[kSumStory], 0u);
    EXPECT_EQ(gEpisodeSummary[kSumPossible], 1u); // the episode-achieved item only

    std::vector<uint8_t> done(16, 0);
    done[10] = 1u << 5; // word 2 bit 21
    gSaves[0] = done;
    std::vector<uint8_t> zor = done;
    zor[7] = 4;
    zor[9] = 0x11; // word 2 bits 8 and 12
    zor[4] = 1;
    // 0x8F sets bits 16 to 19 and 23 of word 2 and leaves bit 21 from the copied record in place.
    zor[10] |= 0x8F;
    gSaves[4] = zor;
    gSaves[2] = std::vector<uint8_t>(16, 0);
    int32_t completed = 0;
    // Areas 0 and 4 are complete, area 2 has an all-zero record and area 5 has none: two of four.
    EXPECT_EQ(Episode_IsComplete(&gEpisodes[1], &completed), 0);
    EXPECT_EQ(completed, 2);
    gEpisodeAchieved[1] = 1;
    EXPECT_EQ(Episode_Summarise(1, -1), 3);
    EXPECT_EQ(gEpisodeSummary[kSumStory], 3u);
    EXPECT_EQ(gEpisodeSummary[kSumStoryComplete], 2u);
    EXPECT_EQ(gEpisodeSummary[kSumDoravavuPossible], 30u);
    EXPECT_EQ(gEpisodeSummary[kSumDoravavuFound], 4u);
    EXPECT_EQ(gEpisodeSummary[kSumZorezir], 1u);
    EXPECT_EQ(gEpisodeSummary[kSumZorezirCollected], 1u);
    EXPECT_EQ(gEpisodeSummary[kSumTrueHeroSlots], 1u);
    EXPECT_EQ(gEpisodeSummary[kSumTrueHeroAchieved], 1u);
    EXPECT_EQ(gEpisodeSummary[kSumTrueHeroAreasDone], 1u);
    EXPECT_EQ(gEpisodeSummary[kSumPerilDone], 1u);
    // Episode 1 + 3 stories + zorezir bonus + collected + true-hero slot + area + peril + time trial.
    EXPECT_EQ(gEpisodeSummary[kSumPossible], 10u);
    // The one item missing from the ten is story area 5.
    EXPECT_EQ(gEpisodeSummary[kSumAchieved], 9u);
    // Naming an area narrows the summary to that area, and an episode index past the table gives
    // 0.
    EXPECT_EQ(Episode_Summarise(1, 5), 1);
    EXPECT_EQ(Episode_Summarise(7, -1), 0);

    uint32_t achieved = 9, slots = 9;
    gTrueHeroTwoSlots = 1;
    AreaSaves_CountTrueHero(&achieved, &slots);
    EXPECT_EQ(slots, 2u);
    EXPECT_EQ(achieved, 1u);
    AreaSaves_SetSource(nullptr);
    EXPECT_EQ(Episode_IsComplete(&gEpisodes[1], &completed), 0);
    AreaSaves_CountTrueHero(&achieved, &slots);
    EXPECT_EQ(slots, 0u);
}

TEST_F(EpisodesTest, MissingFileWritesCountZero)
{
    // A missing file writes 0, unlike a readable text without an accepted episode, which leaves
    // -7.
    ry::test::FileLayerRoot root;
    int32_t count = -7;
    uint8_t* cursor = arena_.data();
    EXPECT_EQ(EpisodeTable_Load("levels\\episodes.txt", &cursor, arena_.data() + arena_.size(), 8, &count), nullptr);
    EXPECT_EQ(count, 0);
}

} // namespace
