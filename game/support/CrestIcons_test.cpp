/*
 * Tests the crest counter, the pickup rules, the flying icons and the character icon drawn on a
 * pickup. Captureless lambdas stand in for the engine and write what they receive to file-level or
 * static variables, which the tests then inspect. The CrestIcons fixture swaps the global tables
 * for its own small arrays and restores them afterwards; FlyingIcons builds on it with a real
 * world-text pool. The last test uses no fixture, so it saves and restores its global itself.
 */
#include "game/support/CrestIcons.h"

#include "game/levels/GameWorld.h"
#include "game/pickups/GizmoPickup.h"
#include "game/support/SaveData.h"
#include "game/hud/WorldText.h"
#include "game/support/GameAngles.h"
#include "game/support/GameMaths.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace {

// Holds drawn object numbers as they come, and, in the FlyingIcons tests, played sounds as
// negative numbers, so the two cannot be confused.
std::vector<int32_t> gDrawn;
std::string gPrinted;

// Keeps copies of each global it changes, because the tests share one process and would otherwise
// see each other's state.
class CrestIcons : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = gCrests;
        savedStatus_ = gLevelStatus;
        savedAreas_ = gAreas;
        savedAreaCount_ = gAreaCount;
        savedSave_ = gSaveData.areas;
        gCrests = CrestServices{};
        gLevelStatus = LevelStatus{};
        // The numbers are ten apart so that an empty slot, which is the crest's object plus one,
        // cannot equal another crest's icon: crest D is 130 and its empty slot 131.
        gCrests.crestObjects[0] = 100;
        gCrests.crestObjects[1] = 110;
        gCrests.crestObjects[2] = 120;
        gCrests.crestObjects[3] = 130;
        gCrests.drawObject = [](int32_t object, float, float, float, float) { gDrawn.push_back(object); };
        gCrests.print = [](const char* text, float, float, float, const uint8_t*, int32_t alpha) {
            EXPECT_EQ(alpha, 128);
            gPrinted = text;
        };
        gDrawn.clear();
        gPrinted.clear();
        // The save buffer belongs to the fixture and has room for four areas, one more than
        // gAreaCount. The counter checks an area only against the table's capacity, so tests have
        // to stay within these four.
        gSaveData.areas = saveAreas_;
        gAreas = areas_;
        gAreaCount = 3;
    }
    void TearDown() override
    {
        // The globals point into this fixture's arrays, so they must be put back before it is
        // destroyed.
        gCrests = saved_;
        gLevelStatus = savedStatus_;
        gAreas = savedAreas_;
        gAreaCount = savedAreaCount_;
        gSaveData.areas = savedSave_;
    }
    // Gives a writable reference to the byte the counter reads for an area, its low four bits
    // being crests A to D.
    uint8_t& Crests(int area) { return saveAreas_[area * SaveLayout::kAreaEntryBytes + 10]; }
    bool Drew(int32_t object) { return std::find(gDrawn.begin(), gDrawn.end(), object) != gDrawn.end(); }

    CrestServices saved_;
    LevelStatus savedStatus_;
    AreaRecord* savedAreas_ = nullptr;
    int32_t savedAreaCount_ = 0;
    uint8_t* savedSave_ = nullptr;
    uint8_t saveAreas_[SaveLayout::kAreaEntryBytes * 4] = {};
    AreaRecord areas_[3];
    WorldInfo world_;
};

TEST_F(CrestIcons, ScreenSlotsOfTheFourKinds)
{
    float at[3];
    ASSERT_TRUE(Crest_ScreenTarget(12, at));
    EXPECT_FLOAT_EQ(at[0], 0.68f);
    EXPECT_FLOAT_EQ(at[1], -0.665f);
    EXPECT_FLOAT_EQ(at[2], 1.0f);
    // Kind 14 is the third slot, index 14 - 12 = 2, which differs from kind 12 in both
    // coordinates.
    ASSERT_TRUE(Crest_ScreenTarget(14, at));
    EXPECT_FLOAT_EQ(at[0], 0.7f);
    EXPECT_FLOAT_EQ(at[1], -0.645f);
    // 11 and 16 are the nearest kinds on either side of the accepted range.
    EXPECT_FALSE(Crest_ScreenTarget(11, at));
    EXPECT_FALSE(Crest_ScreenTarget(16, at));
}

TEST_F(CrestIcons, OneAreaDrawsTheEmblemOnlyWithAllFour)
{
    // 0x07 is crests A to C, so the count stops at three and the emblem stays away.
    Crests(1) = 0x07;
    Crest_DrawCounter(&world_, 1, 1.0f, 1.0f);
    EXPECT_FALSE(Drew(kCrestEmblemObject));
    EXPECT_TRUE(Drew(131)); // crest D's empty slot
    gDrawn.clear();
    gLevelStatus.flags = 1u << 4; // crest D found in this level
    // The saved byte is still 0x07; the fourth crest comes from the level flags alone, which shows
    // that both sources are combined.
    Crest_DrawCounter(&world_, 1, 1.0f, 1.0f);
    EXPECT_TRUE(Drew(kCrestEmblemObject));
    gDrawn.clear();
    Crest_DrawCounter(&world_, 1, 0.0f, 1.0f); // slid out: nothing drawn
    EXPECT_TRUE(gDrawn.empty());
}

TEST_F(CrestIcons, OverviewCountsTrueHeroAreas)
{
    // All four crests are saved, yet the area lacks the kAreaTrueHero flag, so it adds to neither
    // number.
    Crests(0) = 0x0F;
    Crest_DrawCounter(&world_, -1, 1.0f, 1.0f);
    EXPECT_EQ(gPrinted, "0/0");
    areas_[0].flags = kAreaTrueHero;
    areas_[1].flags = kAreaTrueHero;
    areas_[2].flags = kAreaTrueHero | kAreaHub; // not counted in the total
    Crests(2) = 0x0F;
    // Area 0 is complete, area 1 is not, and area 2 is left out although it has all its crests:
    // one of two.
    Crest_DrawCounter(&world_, -1, 1.0f, 1.0f);
    EXPECT_EQ(gPrinted, "1/2");
    // The switch replaces the total only; the completed count is still worked out from the areas.
    gCrests.debugTotals = 1;
    Crest_DrawCounter(&world_, -1, 1.0f, 1.0f);
    EXPECT_EQ(gPrinted, "1/24");
}

TEST_F(CrestIcons, TokensInTrueHeroAreasWaitInTheLevel)
{
    uint8_t unlocked[4] = {};
    gCrests.unlockedCharacters = unlocked;
    gCrests.unlockedBytes = 4;
    // Static because a lambda used as a plain function pointer cannot capture locals, and reset by
    // hand because a static outlives one run of the test.
    static int pushed = 0;
    pushed = 0;
    gCrests.pushStatusScreen = [] { ++pushed; };
    areas_[0].flags = kAreaTrueHero;
    world_.area = &areas_[0];
    // Character 9 would be bit 1 of unlocked[1], so that byte staying 0 proves that the token was
    // only recorded in the level.
    TokenPickup_Collect(&world_, 9);
    EXPECT_EQ(gLevelStatus.count, 1);
    EXPECT_EQ(gLevelStatus.characters[0], 9);
    EXPECT_EQ(gCrests.pendingToken, 0);
    EXPECT_EQ(unlocked[1], 0);
    EXPECT_EQ(pushed, 0);
    // This area has no flags set, so the same token now takes the other path and is unlocked at
    // once.
    world_.area = &areas_[1];
    TokenPickup_Collect(&world_, 9);
    EXPECT_EQ(unlocked[1], 1u << 1);
    EXPECT_EQ(gCrests.pendingToken, 9);
    EXPECT_EQ(gCrests.pendingStatusPage, 37);
    EXPECT_EQ(pushed, 1);
    // 200 / 8 is byte 25, outside the four bytes given, but the token is still made pending.
    TokenPickup_Collect(&world_, 200); // past the bit set: nothing written
    EXPECT_EQ(gCrests.pendingToken, 200);
}

TEST_F(CrestIcons, KindsSeventeenAndEighteenWaitForNoAreaHistory)
{
    // The fixture leaves currentAreaHistory null, which counts as having no current entry.
    EXPECT_EQ(Pickup_KindAllowed(nullptr, 17), 1);
    gCrests.currentAreaHistory = [] { return 3; };
    EXPECT_EQ(Pickup_KindAllowed(nullptr, 17), 0);
    EXPECT_EQ(Pickup_KindAllowed(nullptr, 18), 0);
    EXPECT_EQ(Pickup_KindAllowed(nullptr, 12), 1);
}

} // namespace

// The flying icons are items of the real world-text pool.
class FlyingIcons : public CrestIcons {
protected:
    void SetUp() override
    {
        // Has to run first: it resets gCrests to defaults, which would wipe the hooks bound below.
        CrestIcons::SetUp();
        savedPool_ = gWorldTextPool;
        savedServices_ = gWorldTextServices;
        savedFrame_ = Game_FrameTime;
        gWorldTextServices = WorldTextServices{};
        // The pool is carved out of buffer_, so gWorldTextPool is valid only while this fixture
        // lives and is restored in TearDown.
        uint8_t* cursor = buffer_.data();
        uint8_t* end = buffer_.data() + buffer_.size();
        ASSERT_EQ(WorldText_AllocPool(&cursor, &end), 1);
        gCrests.iconObject = [](int32_t kind) { return kind == 14 ? 120 : kind == 12 ? 100 : 140; };
        gCrests.playSound = [](int32_t sound, const float*, int32_t) { gDrawn.push_back(-sound); };
        gCrests.levelLoaded = 1;
        // A quarter-second step lets a flight finish in few updates; the twelve frames of the
        // first test cover three seconds.
        Game_FrameTime = 0.25f;
    }
    void TearDown() override
    {
        gWorldTextPool = savedPool_;
        gWorldTextCursor = 0;
        gWorldTextServices = savedServices_;
        Game_FrameTime = savedFrame_;
        CrestIcons::TearDown();
    }
    std::vector<uint8_t> buffer_ = std::vector<uint8_t>(sizeof(WorldTextEntry) * kWorldTextEntries + 64);
    WorldTextEntry* savedPool_ = nullptr;
    WorldTextServices savedServices_;
    float savedFrame_ = 0.0f;
};

TEST_F(FlyingIcons, CrestsFlyToTheirSlotsAndMarkTheLevelOnArrival)
{
    CollectedPickup pickup;
    pickup.position[0] = 5.0f;
    CrestPickup_OnCollect(nullptr, &pickup, 12, 0, 0);
    ASSERT_TRUE(gWorldTextPool[0].inUse);
    const WorldTextEntry& a = gWorldTextPool[0];
    EXPECT_FLOAT_EQ(a.end[0], 0.68f);
    EXPECT_FLOAT_EQ(a.end[1], -0.665f);
    EXPECT_FLOAT_EQ(a.start[0], 5.0f);
    EXPECT_EQ(a.flags, kCrestIconFlags);
    EXPECT_EQ(a.category, kIconTypeCrest);
    EXPECT_EQ(gCrests.lastCrestKind, 12);
    EXPECT_FLOAT_EQ(gCrests.collectablesShow, 1.0f);

    WorldTextEntry* b = Crest_SpawnFlyingIcon(pickup.position, "crest", 14, 0, 0);
    ASSERT_NE(b, nullptr);
    EXPECT_FLOAT_EQ(b->end[0], 0.7f);
    EXPECT_FLOAT_EQ(b->end[1], -0.645f);

    // Fly until both arrive: the pool calls the arrival hook at the end.
    for (int frame = 0; frame < 12; ++frame)
        WorldText_Update();
    // Kind 12 sets bit 1 and kind 14 sets bit 3, the same bits the counter reads for crests A and
    // C.
    EXPECT_EQ(gLevelStatus.flags, (1u << 1) | (1u << 3));
    EXPECT_EQ(std::count(gDrawn.begin(), gDrawn.end(), -59), 2);
    EXPECT_FLOAT_EQ(gCrests.panelShow, 2.7f);
    EXPECT_FLOAT_EQ(gCrests.panelHold, 2.5f);

    // Collected while an area history entry is current: kinds 17 and 18 fly nowhere.
    gCrests.currentAreaHistory = [] { return 2; };
    WorldText_Clear();
    CrestPickup_OnCollect(nullptr, &pickup, 17, 0, 0);
    // The value is still 14 from the second icon above, so neither the refused kind 17 nor the
    // null pickup below has changed it.
    EXPECT_EQ(gCrests.lastCrestKind, 14);
    CrestPickup_OnCollect(nullptr, nullptr, 12, 0, 0);
    EXPECT_EQ(gCrests.lastCrestKind, 14);
}

TEST_F(FlyingIcons, TheSpinWrapsAndWobbles)
{
    WorldTextEntry e{};
    e.duration = 1.0f;
    e.yaw = 0xF000;
    e.extraSpin = 0;
    FlyingIcon_Spin(&e);
    EXPECT_EQ(e.yaw, 0x0000); // 0xF000 + 0.25 x 16384 wraps to 16 bits
    EXPECT_EQ(e.pitch, 0);
    FlyingIcon_Spin(&e);
    EXPECT_EQ(e.yaw, 0x1000);
    // 0x2000 is an eighth of a turn, so the expected pitch is about 0.707 x 1820, or 1286 once
    // truncated. Both sides are cast to int16_t so that they compare as signed values.
    EXPECT_EQ(static_cast<int16_t>(e.pitch), static_cast<int16_t>(Angle_Sin16(0x2000) * 1820.0f));
}

TEST_F(FlyingIcons, ATrueHeroTokenFliesAndIsNotUnlocked)
{
    uint8_t unlocked[4] = {};
    gCrests.unlockedCharacters = unlocked;
    gCrests.unlockedBytes = 4;
    areas_[0].flags = kAreaTrueHero;
    world_.area = &areas_[0];
    CollectedPickup token;
    token.character = 9;
    TokenPickup_OnCollect(&world_, &token, 20);
    EXPECT_EQ(gLevelStatus.count, 1);
    EXPECT_EQ(unlocked[1], 0);
    ASSERT_TRUE(gWorldTextPool[0].inUse);
    EXPECT_EQ(gWorldTextPool[0].category, kIconTypeToken);
    EXPECT_EQ(gWorldTextPool[0].user1, 9u);
    // Comparing the whole vector also proves that nothing but sound 58 was recorded.
    EXPECT_EQ(gDrawn, std::vector<int32_t>{-58});
    // Outside such areas nothing flies.
    world_.area = &areas_[1];
    // The first token's icon still occupies entry 0, so without this the check for an unused entry
    // would fail.
    WorldText_Clear();
    TokenPickup_OnCollect(&world_, &token, 20);
    EXPECT_FALSE(gWorldTextPool[0].inUse);
    EXPECT_EQ(unlocked[1], 1u << 1);
}

namespace {

// Runs one failing condition at a time before the case that draws, then repeats the draw with the
// default character reader.
TEST(CharacterIcons, DrawnOnlyOnItsEventForAPickupWithACharacter)
{
    const CharacterIconServices saved = gCharacterIcons;
    static std::vector<std::vector<float>> drawn;
    static float alphaSeen;
    static int32_t character;
    static const int special = 0;
    drawn.clear();
    gCharacterIcons.characterOf = [](const void*) { return character; };
    gCharacterIcons.iconSpecial = [](int32_t c) -> const void* { return c == 4 ? &special : nullptr; };
    gCharacterIcons.drawFaded = [](const void*, const float m[16], float alpha) {
        drawn.emplace_back(m, m + 16);
        alphaSeen = alpha;
    };
    // Scale 2 on the diagonal and the position (1, 2, 3) in elements 12 to 14, so the checks below
    // can tell scale from position.
    float m[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1};
    int pickup = 0;
    character = 4;
    Pickup_DrawCharacterIcon(&pickup, 16, m, 0.5f); // another event
    character = -1;
    Pickup_DrawCharacterIcon(&pickup, kPickupDrawEvent, m, 0.5f); // no character
    character = 5;
    Pickup_DrawCharacterIcon(&pickup, kPickupDrawEvent, m, 0.5f); // no icon found
    EXPECT_TRUE(drawn.empty());
    character = 4;
    Pickup_DrawCharacterIcon(&pickup, kPickupDrawEvent, m, 0.5f);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_FLOAT_EQ(drawn[0][0], 0.68f);
    EXPECT_FLOAT_EQ(drawn[0][5], 0.68f);
    EXPECT_FLOAT_EQ(drawn[0][10], 0.68f);
    EXPECT_FLOAT_EQ(drawn[0][12], 1.0f);
    // The depth goes from 3 to 2.99 while x stays as it was.
    EXPECT_FLOAT_EQ(drawn[0][14], 2.99f);
    EXPECT_FLOAT_EQ(drawn[0][15], 1.0f);
    EXPECT_FLOAT_EQ(alphaSeen, 0.5f);
    // Puts the default characterOf back, which the second half relies on.
    gCharacterIcons = saved;
    // By default the pickup gizmo's own character id is read.
    gCharacterIcons.iconSpecial = [](int32_t c) -> const void* { return c == 4 ? &special : nullptr; };
    gCharacterIcons.drawFaded = [](const void*, const float m[16], float) { drawn.emplace_back(m, m + 16); };
    GizmoPickup token;
    token.characterId = 4;
    drawn.clear();
    Pickup_DrawCharacterIcon(&token, kPickupDrawEvent, m, 1.0f);
    EXPECT_EQ(drawn.size(), 1u);
    gCharacterIcons = saved;
}

} // namespace
