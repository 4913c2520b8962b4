// The hub levels' builder messages on the level's real message list, read
// from the saved progress; the lock labels' fade, need and text, drawn
// through the panel's drawing table.

#include "game/hub/HubScripts.h"
#include "game/hud/PanelPrintsTestSupport_test.h"

#include "game/gizmos/GizmoMessages.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/hub/HubLevels.h"
#include "game/hub/HubPanels.h"
#include "game/hud/WorldText.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/progress/ProgressCounters.h"
#include "game/progress/SaveData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace gizmo_test;

class HubBuilderMessages : public GizmoFixture {};

TEST_F(HubBuilderMessages, FollowTheBuilderLevelsCompletionAndCarryTheirFlag)
{
    std::vector<LevelRecord> levels(3);
    std::snprintf(levels[0].name, sizeof levels[0].name, "BuilderMagic01");
    std::snprintf(levels[1].name, sizeof levels[1].name, "BuilderMagic02");
    std::snprintf(levels[2].name, sizeof levels[2].name, "buildermagic10"); // any case
    for (int32_t i = 0; i < 3; ++i)
        levels[size_t(i)].index = int16_t(i);
    std::vector<uint8_t> progress(SaveLayout::kLevelCapacity * SaveLayout::kLevelEntryBytes);
    progress[0 * SaveLayout::kLevelEntryBytes + 3] = 1;        // completed
    progress[1 * SaveLayout::kLevelEntryBytes + 3] = 2;        // another bit of the same byte
    progress[2 * SaveLayout::kLevelEntryBytes + 3] = 0x81;     // completed
    LevelRecord* const savedLevels = gLevels;
    const int32_t savedCount = gLevelCount;
    uint8_t* const savedProgress = gSaveData.levels;
    gLevels = levels.data();
    gLevelCount = 3;
    gSaveData.levels = progress.data();

    KUBOMessageSys* ms = KUBOMessageSys::Get();
    const auto globalsBefore = ms->globals.messages.count; // other scripts keep global messages
    HubBuilder_SetMessages(&world);
    const uintptr_t scope = reinterpret_cast<uintptr_t>(&world);
    const float expected[kHubBuilderLevels] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    for (int32_t n = 1; n <= kHubBuilderLevels; ++n) {
        const std::string name = "MsgGB" + std::to_string(n);
        KUBOMessage* m = KUBOMessageSys::FindOrCreateMessage(ms, &world, name.c_str(), scope, nullptr);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->value, expected[n - 1]) << name;
        EXPECT_TRUE(m->flags & kMessageBuilderLevel) << name;
    }
    EXPECT_EQ(ms->globals.messages.count, globalsBefore) << "level-scoped, none global";

    // Completing the second level shows on the next start.
    progress[1 * SaveLayout::kLevelEntryBytes + 3] = 1;
    HubBuilder_SetMessages(&world);
    EXPECT_EQ(KUBOMessageSys::FindOrCreateMessage(ms, &world, "MsgGB2", scope, nullptr)->value, 1.0f);

    gLevels = savedLevels;
    gLevelCount = savedCount;
    gSaveData.levels = savedProgress;
}

TEST(HubLabels, FadeOverTheLastHalfUnitOfTheirReach)
{
    struct Case {
        float distance, reach;
        int32_t alpha;
    } cases[] = {
        {0.0f, kLockLabelReach, 128}, {1.0f, kLockLabelReach, 128},  {1.25f, kLockLabelReach, 64},
        {1.5f, kLockLabelReach, -1},  {1.6f, kLockLabelReach, -1},   {1.5f, kSuperKitLabelReach, 128},
        {1.75f, kSuperKitLabelReach, 64},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HubLabel_Alpha(c.distance * c.distance, c.reach), c.alpha) << c.distance << " of " << c.reach;
}

TEST(HubLabels, ALockLabelShowsOnlyBetweenNoneAndItsNeed)
{
    EXPECT_EQ(LockLabel_Need(4, 0), 5);
    EXPECT_EQ(LockLabel_Need(4, 9), 50);
    EXPECT_EQ(LockLabel_Need(2, 3), 5);
    EXPECT_EQ(LockLabel_Need(1, 0), 0) << "the inn has no lock labels";
    char text[16];
    EXPECT_FALSE(LockLabel_Text(0, 5, text, sizeof text)) << "not shown while have is 0";
    ASSERT_TRUE(LockLabel_Text(4, 5, text, sizeof text));
    EXPECT_STREQ(text, "4/5");
    EXPECT_FALSE(LockLabel_Text(5, 5, text, sizeof text)) << "gone once have reaches need";
    EXPECT_FALSE(LockLabel_Text(3, 0, text, sizeof text)) << "no need, no label";
}

TEST(HubLabels, TheDrawnLabelIsTheCountOfItsLock)
{
    hudtest::PanelPrints printed; // the labels, read back from the real printer
    // The locks count the gold bricks held.
    const uint8_t savedBricks = gGameRewards.goldBricks;
    gGameRewards.goldBricks = 3;
    WorldTextEntry entry{};
    entry.alpha = 128;
    entry.user1 = 1;
    const float at[3] = {0.0f, 0.0f, 1.0f};
    // Outside a hub level no lock has a need.
    LockLabel_Draw(nullptr, &entry, at, 1.0f);
    EXPECT_TRUE(printed.Texts().empty());
    // In the bank the second lock needs 10; the dark alley keeps no requirement, so no label.
    LevelRecord bank, alley;
    WorldInfo world;
    LevelRecord* const savedHubs[2] = {gHubLevels[2], gHubLevels[3]};
    WorldInfo* const savedWorld = gCurrentWorld;
    gHubLevels[2] = &alley;
    gHubLevels[3] = &bank;
    gCurrentWorld = &world;
    world.level = &bank;
    LockLabel_Draw(nullptr, &entry, at, 1.0f);
    world.level = &alley;
    LockLabel_Draw(nullptr, &entry, at, 1.0f);
    EXPECT_EQ(printed.Texts(), (std::vector<std::string>{"3/10"}));
    gHubLevels[2] = savedHubs[0];
    gHubLevels[3] = savedHubs[1];
    gCurrentWorld = savedWorld;
    gGameRewards.goldBricks = savedBricks;
}

} // namespace
