/*
 * Tests the crest counter, the rules for character tokens and the icons that fly from a pickup to
 * the screen. The first fixture swaps the game's globals for its own members and puts them back
 * afterwards, so the code under test reads and writes plain arrays that a test can set and check.
 * The second fixture adds the world-text pool, a sound player and a current world on top, because
 * a flying icon is a pool entry that is moved by repeated updates and acts on arrival. Its extra
 * setup depends on the kind table that the first fixture installs.
 */
#include "game/pickups/CrestIcons.h"

#include "game/levels/GameWorld.h"
#include "game/levels/SpecialNames.h"
#include "game/pickups/PickupKinds.h"
#include "game/app/GameHooks.h"
#include "game/sound/GameSfx.h"
#include "gameapi/sound/SfxTestSupport_test.h"
#include "game/pickups/GizmoPickup.h"
#include "game/progress/SaveData.h"
#include "game/hud/WorldText.h"
#include "game/basics/GameAngles.h"
#include "game/basics/GameMaths.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace {


// The crest rules over the game's own pickup table (crests A-D are the icons
// of kinds 12-15) and save block parts.
class CrestIcons : public ::testing::Test {
protected:
    // All the saving comes before the first assignment, since TearDown can only restore what was
    // read here unchanged. The history id of -1 means that no area history entry is current, which
    // is the state most crest rules are tested in.
    void SetUp() override
    {
        saved_ = gCrests;
        savedStatus_ = gLevelStatus;
        savedAreas_ = gAreas;
        savedAreaCount_ = gAreaCount;
        savedSave_ = gSaveData.areas;
        savedUnlocks_ = gSaveData.characterUnlocks;
        savedKinds_ = gPickupKinds;
        savedHistory_ = gGameHookState.areaHistoryId;
        gCrests = CrestServices{};
        gLevelStatus = LevelStatus{};
        Pickups_InstallKinds(1);
        gGameHookState.areaHistoryId = -1;
        gSaveData.areas = saveAreas_;
        gSaveData.characterUnlocks = unlocked_;
        gAreas = areas_;
        gAreaCount = 3;
    }
    // The save block and area pointers lead into this fixture's own arrays, so they must be put
    // back before the object is destroyed or they would dangle in the next test.
    void TearDown() override
    {
        gCrests = saved_;
        gLevelStatus = savedStatus_;
        gAreas = savedAreas_;
        gAreaCount = savedAreaCount_;
        gSaveData.areas = savedSave_;
        gSaveData.characterUnlocks = savedUnlocks_;
        gPickupKinds = savedKinds_;
        gGameHookState.areaHistoryId = savedHistory_;
    }
    // Byte 10 of an area's save entry holds its crests in the low four bits, crest A in bit 0. So
    // 0x07 is A to C without D, and 0x0F is the full set.
    uint8_t& Crests(int area) { return saveAreas_[area * SaveLayout::kAreaEntryBytes + 10]; }
    // The counter's icons for one area or the overview, fully slid in.
    std::vector<int32_t> Shown(int32_t area, std::string* text = nullptr)
    {
        // When the counter reports that nothing is drawn, the result stays empty, but the text is
        // copied either way.
        CrestCounterView view;
        std::vector<int32_t> out;
        if (Crest_CounterView(&world_, area, 1.0f, 1.0f, &view))
            for (int32_t i = 0; i < view.iconCount; ++i)
                out.push_back(view.icons[i].object);
        if (text)
            *text = view.text;
        return out;
    }
    static bool Has(const std::vector<int32_t>& v, int32_t object)
    {
        return std::find(v.begin(), v.end(), object) != v.end();
    }

    CrestServices saved_;
    LevelStatus savedStatus_;
    AreaRecord* savedAreas_ = nullptr;
    int32_t savedAreaCount_ = 0;
    uint8_t* savedSave_ = nullptr;
    uint8_t* savedUnlocks_ = nullptr;
    PickupKind* savedKinds_ = nullptr;
    int32_t savedHistory_ = -1;
    uint8_t saveAreas_[SaveLayout::kAreaEntryBytes * 4] = {};
    // One bit per character: id 9 lies in byte 9 / 8 = 1 at bit 9 % 8 = 1, which is why the token
    // tests look at unlocked[1] for 1u << 1.
    uint8_t unlocked_[SaveLayout::kCharacterBytes - SaveLayout::kCharacterUnlocks] = {};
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
    ASSERT_TRUE(Crest_ScreenTarget(14, at));
    EXPECT_FLOAT_EQ(at[0], 0.7f);
    EXPECT_FLOAT_EQ(at[1], -0.645f);
    // Kinds 11 and 16 sit just outside the crest range 12-15 on either side, so they have no
    // screen slot.
    EXPECT_FALSE(Crest_ScreenTarget(11, at));
    EXPECT_FALSE(Crest_ScreenTarget(16, at));
}

TEST_F(CrestIcons, TheCrestsAreTheIconsOfTheirPickupKinds)
{
    for (int32_t k = 0; k < 4; ++k)
        EXPECT_EQ(Crest_IconObject(k), Pickups_Kind(12 + k)->modelId) << k;
    EXPECT_EQ(Crest_IconObject(4), -1);
    gPickupKinds = nullptr; // before the permanent data: no icons
    EXPECT_EQ(Crest_IconObject(0), -1);
}

TEST_F(CrestIcons, OneAreaDrawsTheEmblemOnlyWithAllFour)
{
    const int32_t d = Crest_IconObject(3);
    // The saved bits lack crest D. The level's own finds are added to them below, so the fourth
    // crest shows before it has been written to the save block.
    Crests(1) = 0x07;
    std::vector<int32_t> shown = Shown(1);
    EXPECT_FALSE(Has(shown, kCrestEmblemObject));
    // The object right after a crest's icon is its empty slot, so exactly one of d and d + 1 is
    // expected here.
    EXPECT_TRUE(Has(shown, d + 1)); // crest D's empty slot
    EXPECT_FALSE(Has(shown, d));
    // The level flag of a crest is bit kind - 11: crest D is kind 15 and so uses bit 4.
    gLevelStatus.flags = 1u << 4; // crest D found in this level
    shown = Shown(1);
    EXPECT_TRUE(Has(shown, d));
    EXPECT_TRUE(Has(shown, kCrestEmblemObject));
    CrestCounterView view;
    EXPECT_FALSE(Crest_CounterView(&world_, 1, 0.0f, 1.0f, &view)); // slid out: nothing drawn
    EXPECT_EQ(view.iconCount, 0);
}

TEST_F(CrestIcons, OverviewCountsTrueHeroAreas)
{
    std::string text;
    Crests(0) = 0x0F;
    Shown(-1, &text);
    // Area 0 has all four crests but lacks the true hero flag, so it counts neither as found nor
    // in the total.
    EXPECT_EQ(text, "0/0");
    areas_[0].flags = kAreaTrueHero;
    areas_[1].flags = kAreaTrueHero;
    areas_[2].flags = kAreaTrueHero | kAreaHub; // not counted in the total
    Crests(2) = 0x0F;
    EXPECT_EQ(Shown(-1, &text).size(), 4u); // the four crests, no emblem
    // Areas 0 and 1 make the total of 2, and of these just area 0 is complete. Area 2 has a full
    // set as well, but as a hub it does not raise the found count either.
    EXPECT_EQ(text, "1/2");
    // The debug setting replaces the total alone; the found count still comes from the save block.
    gCrests.debugTotals = 1;
    Shown(-1, &text);
    EXPECT_EQ(text, "1/24");
}

TEST_F(CrestIcons, TokensInTrueHeroAreasWaitInTheLevel)
{
    uint8_t* const unlocked = unlocked_;
    areas_[0].flags = kAreaTrueHero;
    world_.area = &areas_[0];
    TokenPickup_Collect(&world_, 9);
    // In a true hero area the character is put in the level status list. The save bits and the
    // pending token stay untouched until something else moves it on.
    EXPECT_EQ(gLevelStatus.count, 1);
    EXPECT_EQ(gLevelStatus.characters[0], 9);
    EXPECT_EQ(gCrests.pendingToken, 0);
    EXPECT_EQ(unlocked[1], 0);
    world_.area = &areas_[1];
    TokenPickup_Collect(&world_, 9);
    // The same token in an area without the flag is written to the save bits at once.
    EXPECT_EQ(unlocked[1], 1u << 1);
    EXPECT_EQ(gCrests.pendingToken, 9);
    EXPECT_EQ(gCrests.pendingStatusPage, 37);
    EXPECT_TRUE(SaveData_CharacterUnlocked(9));
    TokenPickup_Collect(&world_, 800); // past the bit set: nothing written
    EXPECT_EQ(gCrests.pendingToken, 800);
    EXPECT_FALSE(SaveData_CharacterUnlocked(800));
}

TEST_F(CrestIcons, KindsSeventeenAndEighteenWaitForNoAreaHistory)
{
    // SetUp left the history id at -1, so kind 17 is allowed. Any crest kind such as 12 ignores
    // the history, as the last check shows.
    EXPECT_EQ(Pickup_KindAllowed(nullptr, 17), 1);
    gGameHookState.areaHistoryId = 3;
    EXPECT_EQ(Pickup_KindAllowed(nullptr, 17), 0);
    EXPECT_EQ(Pickup_KindAllowed(nullptr, 18), 0);
    EXPECT_EQ(Pickup_KindAllowed(nullptr, 12), 1);
}

} // namespace

// The flying icons are items of the real world-text pool; their sounds go
// through the game sound table to the real sound player, and their icons are
// the current world's scene objects of the crest kinds.
class FlyingIcons : public CrestIcons {
protected:
    // The base setup must run first: Crest_IconObject, used below to pick the handles, reads the
    // kind table that it installs.
    void SetUp() override
    {
        CrestIcons::SetUp();
        sound_.SetUp();
        savedSystem_ = gSoundSystem;
        gSoundSystem = sound_.System();
        GameSfx_InitTable();
        // These two entries are set after GameSfx_InitTable so that filling the table cannot
        // overwrite them. Played can then tell the arrival sound from the other one.
        gGameSfx.samples[58] = int16_t(sound_.Index("hit"));
        gGameSfx.samples[59] = int16_t(sound_.Index("far"));
        savedPool_ = gWorldTextPool;
        savedFrame_ = Game_FrameTime;
        savedWorld_ = gCurrentWorld;
        uint8_t* cursor = buffer_.data();
        uint8_t* end = buffer_.data() + buffer_.size();
        ASSERT_EQ(WorldText_AllocPool(&cursor, &end), 1);
        uint8_t* names = names_.data();
        SpecialNames_Init(kBuiltInSpecialNames, &names, names_.data() + names_.size(), kSpecialNameCapacity,
                          kSpecialNamePoolBytes);
        // Handles are indexed by special object number, so the array can be sized only once the
        // names have been read in.
        handles_.assign(size_t(SpecialNames_Count()), SpecialHandle{});
        for (int32_t k = 0; k < 4; ++k) { // the crests are loaded, the tokens are not
            SpecialHandle& h = handles_[size_t(Crest_IconObject(k))];
            // The address of an int serves as a non-null special pointer. It may be compared with
            // null but never read through, since no RySpecial lives there.
            h.special.special = reinterpret_cast<RySpecial*>(&loadedObject_);
            h.resolved = 1;
        }
        world_.specialHandles = handles_.data();
        gCurrentWorld = &world_;
        gCrests.levelLoaded = 1;
        // A quarter per frame keeps the arithmetic exact in floats: four updates make 1.0.
        Game_FrameTime = 0.25f;
    }
    // Undoes the setup from the outside in. The global sound system is switched back before the
    // player it pointed to is torn down, and the base class comes last.
    void TearDown() override
    {
        gCurrentWorld = savedWorld_;
        SpecialNames_Reset();
        gWorldTextPool = savedPool_;
        gWorldTextCursor = 0;
        Game_FrameTime = savedFrame_;
        GameSfx_InitTable();
        gSoundSystem = savedSystem_;
        sound_.TearDown();
        CrestIcons::TearDown();
    }
    // The samples voices were started for, in slot order.
    std::vector<std::string> Played() const
    {
        std::vector<std::string> out;
        // Slots without an object are idle and skipped. A voice with any sample other than "far"
        // is reported as "hit", so an unexpected sound still shows up in the comparison.
        for (const SfxVoiceSlot& slot : sound_.System()->voices)
            if (slot.object)
                out.push_back(slot.object->sampleAsked == sound_.Index("far") ? "far" : "hit");
        return out;
    }
    // The sound player fixture, run inside this one.
    struct Sound : ry::test::SoundPlayerTest {
        // GoogleTest leaves TestBody pure virtual, so an empty one is needed to make this fixture
        // a plain member. The two overrides after it are public, which lets the outer fixture call
        // them.
        void TestBody() override {}
        void SetUp() override { SoundPlayerTest::SetUp(); }
        void TearDown() override { SoundPlayerTest::TearDown(); }
        // Inside this struct sound_ is the member inherited from the player fixture, not the outer
        // member of the same name.
        SoundInterface* System() const { return sound_.get(); }
        int32_t Index(const char* name) const { return Sfx_FindSampleIndex(sound_.get(), name); }
    } sound_;
    SoundInterface* savedSystem_ = nullptr;
    std::vector<uint8_t> buffer_ = std::vector<uint8_t>(sizeof(WorldTextEntry) * kWorldTextEntries + 64);
    std::vector<uint8_t> names_ = std::vector<uint8_t>(kSpecialNamePoolBytes + 64);
    std::vector<SpecialHandle> handles_;
    int loadedObject_ = 0;
    WorldTextEntry* savedPool_ = nullptr;
    float savedFrame_ = 0.0f;
    WorldInfo* savedWorld_ = nullptr;
};

TEST_F(FlyingIcons, CrestsFlyToTheirSlotsAndMarkTheLevelOnArrival)
{
    CollectedPickup pickup;
    pickup.position[0] = 5.0f;
    CrestPickup_OnCollect(nullptr, &pickup, 12, 0, 0);
    ASSERT_TRUE(gWorldTextPool[0].inUse);
    const WorldTextEntry& a = gWorldTextPool[0];
    EXPECT_EQ(a.objectId, Crest_IconObject(0));
    EXPECT_FLOAT_EQ(a.end[0], 0.68f);
    EXPECT_FLOAT_EQ(a.end[1], -0.665f);
    EXPECT_FLOAT_EQ(a.start[0], 5.0f);
    EXPECT_EQ(a.flags, kCrestIconFlags);
    EXPECT_EQ(a.category, kIconTypeCrest);
    EXPECT_EQ(gCrests.lastCrestKind, 12);
    EXPECT_FLOAT_EQ(gCrests.collectablesShow, 1.0f);

    // The second icon skips the collect hook and is spawned directly, with kind 14 and its own
    // slot.
    WorldTextEntry* b = Crest_SpawnFlyingIcon(pickup.position, "crest", 14, 0, 0);
    ASSERT_NE(b, nullptr);
    EXPECT_FLOAT_EQ(b->end[0], 0.7f);
    EXPECT_FLOAT_EQ(b->end[1], -0.645f);

    // Fly until both arrive: the pool calls the arrival hook at the end.
    for (int frame = 0; frame < 12; ++frame)
        WorldText_Update();
    // Twelve updates of 0.25 cover 3.0, enough for both flights. Kinds 12 and 14 set bits 12 - 11
    // = 1 and 14 - 11 = 3.
    EXPECT_EQ(gLevelStatus.flags, (1u << 1) | (1u << 3));
    EXPECT_EQ(Played(), (std::vector<std::string>{"far", "far"})) << "one arrival sound each";
    EXPECT_FLOAT_EQ(gCrests.panelShow, 2.7f);
    EXPECT_FLOAT_EQ(gCrests.panelHold, 2.5f);

    // Collected while an area history entry is current: kinds 17 and 18 fly nowhere.
    gGameHookState.areaHistoryId = 2;
    WorldText_Clear();
    CrestPickup_OnCollect(nullptr, &pickup, 17, 0, 0);
    // The value 14 is left from the second icon. Neither the refused kind 17 nor the missing
    // pickup below may change it.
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
    // 0x2000 is an eighth of a 16-bit turn, so the sine is about 0.707 and the pitch about 1287.
    // Both sides are cast to signed 16 bits, as the field itself is compared as unsigned
    // elsewhere.
    EXPECT_EQ(static_cast<int16_t>(e.pitch), static_cast<int16_t>(Angle_Sin16(0x2000) * 1820.0f));
}

TEST_F(FlyingIcons, ATrueHeroTokenFliesAndIsNotUnlocked)
{
    uint8_t* const unlocked = unlocked_;
    areas_[0].flags = kAreaTrueHero;
    world_.area = &areas_[0];
    CollectedPickup token;
    token.character = 9;
    TokenPickup_OnCollect(&world_, &token, kPickupToken);
    EXPECT_EQ(gLevelStatus.count, 1);
    EXPECT_EQ(unlocked[1], 0);
    ASSERT_TRUE(gWorldTextPool[0].inUse);
    EXPECT_EQ(gWorldTextPool[0].category, kIconTypeToken);
    // The entry carries the character id along in user1 while it flies.
    EXPECT_EQ(gWorldTextPool[0].user1, 9u);
    EXPECT_EQ(gWorldTextPool[0].objectId, -1) << "the token's icon object is not loaded";
    EXPECT_EQ(Played(), std::vector<std::string>{"hit"});
    // Outside such areas nothing flies.
    world_.area = &areas_[1];
    WorldText_Clear();
    TokenPickup_OnCollect(&world_, &token, kPickupToken);
    EXPECT_FALSE(gWorldTextPool[0].inUse);
    // The second collection, in an area without the flag, unlocks the character directly instead
    // of sending an icon.
    EXPECT_EQ(unlocked[1], 1u << 1);
}
