/*
 * Pins the constant data the front end starts from, along with start values of the level, panel,
 * display and transition units. Tables are walked row by row against literals or a rule that ties
 * a row to its index, so a row that is added, dropped or moved shows up here. The episode rows are
 * also run through the chapter indexer, which ties their order to what that code expects.
 */
#include "game/front-end/FrontEndTables.h"

#include "game/displays/DisplayState.h"
#include "game/hud/GamePanel.h"
#include "game/levels/EpisodeChapters.h"
#include "game/levels/WorldLoad.h"
#include "game/transitions/ScreenFade.h"
#include "ry2api/rycore/rypad.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(FrontEndTables, LanguageMenuListsSixLanguagesAndTheEndMark)
{
    // Order matters as well as content: six languages fill rows 0 to 5 and -1 must stay in row 6,
    // since it ends the list.
    const int32_t languages[kLanguageMenuEntries] = {2, 5, 4, 7, 6, 10, -1};
    for (int32_t i = 0; i < kLanguageMenuEntries; ++i) {
        EXPECT_EQ(kLanguageMenu[i].language, languages[i]) << i;
        EXPECT_EQ(kLanguageMenu[i].value, 0) << i;
    }
}

TEST(FrontEndTables, StartUpValuesOfTheLevelPanelDisplayAndTransitionUnits)
{
    EXPECT_FLOAT_EQ(kPickupRadiusStart, 5.76f);
    EXPECT_FLOAT_EQ(kPickupRadiusDoubleStart, 17.28f);

    const float expected[10][4] = {{0, -0.4f, 0, 1},    {0, -0.45f, 0, 1}, {0, -1.2f, 0, 1},      {0, -0.45f, 0, 1},
                                   {0, -0.45f, 0, 1},   {0, -1.5f, 0, 1},  {0, -0.745f, 0, 1},    {0, 0.3f, 0, 1},
                                   {0.8f, -0.75f, 1, 1}, {0.8f, -0.8f, 1, 1}};
    // The message prints row and column, so a failure reading 6,1 means the -0.745 entry.
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_FLOAT_EQ(kPanelOffsets[i][j], expected[i][j]) << i << "," << j;
    EXPECT_FLOAT_EQ(kPanelItemOffset, -0.775f);

    const DisplayStateRecord fresh;
    EXPECT_EQ(fresh.first, 0);
    EXPECT_EQ(fresh.slots[7].flag2, 0);
    EXPECT_EQ(fresh.last, 0);

    // The seven transitions in their order of construction.
    const char* names[kScreenFadeKinds] = {"fade",      "blackwipe", "stillscreenwipe", "stillscreen",
                                           "spinwipe",  "crossfade", "blackcrossfade"};
    for (int32_t type = 0; type < kScreenFadeKinds; ++type) {
        // An assertion, because the next line dereferences the result.
        ASSERT_NE(ScreenFade_Kind(type), nullptr);
        EXPECT_EQ(ScreenFade_Kind(type)->GetType(), type);
        // The name lookup must agree with the construction order: "crossfade" gives 5.
        EXPECT_EQ(ScreenFade_TypeFromName(names[type]), type) << names[type];
    }
}

TEST(FrontEndTables, AbilityBackgroundsAndSlots)
{
    for (int32_t i = 0; i < kAbilityEntries; ++i) {
        const AbilityEntry& e = kAbilityTable[i];
        ASSERT_NE(e.background, nullptr) << i;
        EXPECT_STREQ(e.hintKey, "HINT_NULL");
        EXPECT_STREQ(e.spare, "");
        EXPECT_EQ(std::strncmp(e.icon, "ability_", 8), 0) << i;
        // Ability_Slot masks away everything outside bits 16 to 23, so a stray bit elsewhere would
        // go unnoticed without this check.
        EXPECT_EQ(e.slotWord & ~0x00FF0000u, 0u) << i;
        // The first 32 records fill the slots by their own index; the six extra ones share slots:
        // record 32 counts as slot 0, records 33 to 37 as slot 20 (word 0x00140000).
        const int32_t slot = i < kAbilitySlots ? i : (i == 32 ? 0 : 20);
        EXPECT_EQ(Ability_Slot(e), slot) << i;
    }
    EXPECT_STREQ(kAbilityTable[0].background, "Spell_back2");
    for (int32_t i = 1; i <= 19; ++i)
        EXPECT_STREQ(kAbilityTable[i].background, "Spell_back1") << i;
    const struct {
        int32_t record;
        const char* background;
    } cases[] = {{20, "Spell_back2"}, {22, "Spell_back2"}, {23, "Spell_back3"}, {25, "Spell_back3"},
                 {26, "Spell_back4"}, {27, "Spell_back4"}, {28, "Spell_back5"}, {29, "Spell_back6"},
                 {30, "Spell_back7"}, {31, "Spell_back8"}, {32, "Spell_back2"}, {37, "Spell_back2"}};
    for (const auto& k : cases)
        EXPECT_STREQ(kAbilityTable[k.record].background, k.background) << k.record;
}

TEST(FrontEndTables, EpisodeTableEndsWithTheBonusLevelAndHasSixPerChapter)
{
    const EpisodeEntry& last = gEpisodeTable[kEpisodeEntries - 1];
    EXPECT_EQ(last.kind, 2);
    EXPECT_EQ(last.chapter, 0xFF);
    EXPECT_STREQ(last.id, "");
    EXPECT_STREQ(last.particleCurve, "");
    // Compares the text, not the pointers: the bonus level names one id for both.
    EXPECT_STREQ(last.introId, last.firstAreaId);
    // Chapters count from 1, so the arrays have one element more and element 0 is not checked.
    int32_t first[kEpisodeChapters + 1], size[kEpisodeChapters + 1];
    EXPECT_EQ(EpisodeTable_IndexChapters(gEpisodeTable, kEpisodeEntries, first, size), 4);
    for (int32_t c = 1; c <= kEpisodeChapters; ++c) {
        // Rows must stay grouped by chapter: chapter 3 starts at row 12. Four chapters of six take
        // rows 0 to 23, leaving row 24 to the bonus level.
        EXPECT_EQ(first[c], (c - 1) * 6) << c;
        EXPECT_EQ(size[c], 6) << c;
    }
    for (int32_t i = 0; i < kEpisodeEntries - 1; ++i) {
        const EpisodeEntry& e = gEpisodeTable[i];
        EXPECT_EQ(e.kind, 0);
        EXPECT_EQ(std::strncmp(e.particleCurve, "SN_ParticleCurve_", 17), 0);
        // Skips the 17 characters of the prefix; what remains must equal the episode's id.
        EXPECT_STREQ(e.particleCurve + 17, e.id);
        EXPECT_EQ(e.runtime[0], 0);
    }
}

TEST(FrontEndTables, HiddenSequenceUsesOnlyFaceButtons)
{
    const uint32_t faces = RY_PAD_TRIANGLE | RY_PAD_CIRCLE | RY_PAD_CROSS | RY_PAD_SQUARE;
    const uint32_t* sequence = HiddenButtonSequence();
    // Both calls must give the same array, as the list is built once and then kept.
    ASSERT_EQ(sequence, HiddenButtonSequence());
    for (int32_t i = 0; i < kHiddenSequenceLength; ++i) {
        EXPECT_NE(sequence[i], 0u);
        EXPECT_EQ(sequence[i] & ~faces, 0u);
    }
}

} // namespace
