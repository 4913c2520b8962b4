// The pickups' frame steps and display lights on the engine's dynamic light
// objects: a zorezir's light made with its values, coloured by its fade,
// hidden with the pickup and destroyed with it; the level-change release; the
// paused players' stud records; the configuration.
#include "game/pickups/PickupSteps.h"
#include "game/pickups/PickupTestSupport_test.h"

#include "game/hud/WorldText.h"
#include "game/levels/LevelTable.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/levels/LevelEditor.h"
#include "gameapi/lights/DeferredLights.h"

namespace {

using namespace pickup_test;

constexpr int32_t kSlot = 11;

class PickupStepsTest : public PickupFixture {
public:
    void SetUp() override
    {
        PickupFixture::SetUp();
        ASSERT_TRUE(LevelContainer_SetManager(&container, kManagerDynamicLight, &lights));
        gLevelEditor.slots[kSlot].container = &container;
        world.sceneSlots[2] = kSlot;
        world.level = &level;
        savedConfig_ = gPickupConfig;
    }
    void TearDown() override
    {
        Pickups_ReleaseLevelObjects(Pickups());
        while (lights.objects.First())
            lights.DestroyObject(static_cast<Placeable*>(lights.objects.First()), 0, 0, nullptr);
        gLevelEditor.slots[kSlot].container = nullptr;
        world.level = nullptr;
        world.sceneSlots[2] = -1;
        gPickupConfig = savedConfig_;
        PickupFixture::TearDown();
    }
    PickupDisplayLight* LightOf(GizmoPickup* p) { return Pickups_FindDisplayLight(Pickups(), p); }

    LevelContainer container{"Level", nullptr};
    DynamicLightManager lights{&container};
    LevelRecord level;

private:
    PickupConfig savedConfig_;
};

TEST_F(PickupStepsTest, AZorezirLightIsMadeWithItsValuesFollowsItsFadeAndGoesWithIt)
{
    GizmoPickup* z = Place('m', 1, 2, 3, "z");
    z->SetActive(1);
    PickupDisplayLight* r = LightOf(z);
    ASSERT_NE(r, nullptr);
    ASSERT_NE(r->light, nullptr);
    EXPECT_EQ(lights.objects.count, 1u);
    const RyDynamicLight& l = r->light->light;
    EXPECT_EQ(l.shadowMode, 3);
    EXPECT_EQ(l.wordE, 2);
    EXPECT_EQ(l.enabled, 1);
    EXPECT_FLOAT_EQ(l.coneAngle, 60.00183f);
    EXPECT_FLOAT_EQ(l.diffuseIntensity, 1.0f);
    EXPECT_FLOAT_EQ(l.attenuationStart, 0.2f);
    EXPECT_FLOAT_EQ(l.range, 0.85f);
    EXPECT_FLOAT_EQ(l.position[1], 2.0f);

    // Up by 2.5 a second: 0.25 after 0.1 s, full and capped after more.
    Pickups()->PostUpdate(&world, 0.1f);
    EXPECT_FLOAT_EQ(l.colour[0], 0.25f);
    EXPECT_FLOAT_EQ(l.colour[2], 0.1f);
    Pickups()->PostUpdate(&world, 1.0f);
    EXPECT_FLOAT_EQ(l.colour[1], 1.0f);

    // A script hides it after the post-update: the frame-end step shows that.
    z->SetVisible(0);
    gCurrentWorld = &world;
    PickupGroup_Update();
    EXPECT_EQ(l.enabled, 0);

    z->SetActive(0);
    EXPECT_EQ(LightOf(z), nullptr);
    EXPECT_EQ(lights.objects.count, 0u);
}

TEST_F(PickupStepsTest, DimLevelsTakeThePlainLightAndNoLightManagerMakesOnlyTheRecord)
{
    level.flags2 = 1u << 30;
    GizmoPickup* z = Place('m', 0, 0, 0, "z");
    z->SetActive(1);
    ASSERT_NE(LightOf(z), nullptr);
    EXPECT_EQ(LightOf(z)->light->light.shadowMode, 0);
    EXPECT_EQ(LightOf(z)->light->light.orientationMode, 0);

    gLevelEditor.slots[kSlot].container = nullptr;
    GizmoPickup* y = Place('m', 5, 0, 0, "y");
    y->SetActive(1);
    ASSERT_NE(LightOf(y), nullptr);
    EXPECT_EQ(LightOf(y)->light, nullptr);
    Pickups()->PostUpdate(&world, 0.1f); // nothing to hand over, no crash
    Pickups_FreeDisplayLight(Pickups(), LightOf(y));
    gLevelEditor.slots[kSlot].container = &container;
}

TEST_F(PickupStepsTest, TheLevelChangeReleasesRuntimePickupsAndLightsButKeepsPlacedOnes)
{
    GizmoPickup* z = Place('m', 0, 0, 0, "z");
    z->SetActive(1);
    ASSERT_NE(Pickups_CreateForEditor(Pickups()), nullptr);
    ASSERT_EQ(Pickups()->runtimePickups.count, 1u);
    gCurrentWorld = &world;
    PickupGroup_Release();
    EXPECT_EQ(Pickups()->runtimePickups.count, 0u);
    EXPECT_EQ(Pickups()->displayLights, nullptr);
    EXPECT_EQ(lights.objects.count, 0u);
    EXPECT_EQ(Placed().size(), 1u);

    // Without a world or pickup manager the steps do nothing.
    gCurrentWorld = nullptr;
    PickupGroup_Release();
    PickupGroup_Update();
}

TEST_F(PickupStepsTest, WhilePausedEachPlayersStudRecordSettles)
{
    PlayerSlots[1] = &players[1];
    Game_FrameTime = 0.1f;
    gPlayerStudRecords[0].pulse = 1.5f;
    gPlayerStudRecords[0].multiplier = 3;
    gPlayerStudRecords[0].multiplierTime = 0.05f;
    players[1].stateFlags = 0; // out of play: its record resets
    gPlayerStudRecords[1].multiplier = 4;
    gPlayerStudRecords[1].pulse = 1.5f;
    Pickups_PlayerStep();
    EXPECT_FLOAT_EQ(gPlayerStudRecords[0].pulse, 1.2f);
    EXPECT_EQ(gPlayerStudRecords[0].multiplier, 1);
    EXPECT_EQ(gPlayerStudRecords[1].multiplier, 1);
    EXPECT_FLOAT_EQ(gPlayerStudRecords[1].pulse, 1.0f);
}

TEST_F(PickupStepsTest, TheConfigurationIsTheSelectedTableWithTwoPlayers)
{
    gPickupGame.gameType = 1;
    Pickups_SelectGameConfig();
    Pickups_SetConfig();
    EXPECT_EQ(gPickupConfig.configuration, gPickupKinds);
    EXPECT_NE(gPickupConfig.configuration, nullptr);
    EXPECT_EQ(gPickupConfig.count, 2);
    gPickupGame.gameType = 2;
    Pickups_SelectGameConfig();
    Pickups_SetConfig();
    EXPECT_EQ(gPickupConfig.configuration, nullptr);
}

} // namespace

namespace {

using namespace pickup_test;

class PickupHudTest : public PickupFixture {
public:
    void SetUp() override
    {
        PickupFixture::SetUp();
        savedPool_ = gWorldTextPool;
        pool_.assign(sizeof(WorldTextEntry) * kWorldTextEntries + 64, 0);
        uint8_t* cursor = pool_.data();
        uint8_t* end = pool_.data() + pool_.size();
        ASSERT_TRUE(WorldText_AllocPool(&cursor, &end));
    }
    void TearDown() override
    {
        world.level = nullptr;
        gWorldTextPool = savedPool_;
        PickupFixture::TearDown();
    }
    std::vector<const WorldTextEntry*> Texts() const
    {
        std::vector<const WorldTextEntry*> out;
        for (int32_t i = 0; i < kWorldTextEntries; ++i)
            if (gWorldTextPool[i].inUse)
                out.push_back(&gWorldTextPool[i]);
        return out;
    }

private:
    WorldTextEntry* savedPool_ = nullptr;
    std::vector<uint8_t> pool_;
};

TEST_F(PickupHudTest, TheMultiplierShowsOffTheVictimAwayFromTheAttacker)
{
    CharacterInstance victim;
    Put(&victim, 103.0f, 0.0f, 104.0f); // 3 along x and 4 along z from player 0
    Pickups_ShowMultiplier(&players[0], &victim);
    EXPECT_TRUE(Texts().empty()); // multiplier 1 shows nothing
    gPlayerStudRecords[0].multiplier = 3;
    Pickups_ShowMultiplier(&players[0], &victim);
    Pickups_ShowMultiplier(&victim, &players[0]); // no stud record
    Pickups_ShowMultiplier(&players[0], nullptr);
    const auto texts = Texts();
    ASSERT_EQ(texts.size(), 1u);
    const WorldTextEntry* t = texts[0];
    EXPECT_STREQ(t->textPointer ? t->textPointer : t->text, "x3");
    EXPECT_FLOAT_EQ(t->start[0], 103.0f);
    EXPECT_FLOAT_EQ(t->end[0], 103.12f);
    EXPECT_FLOAT_EQ(t->end[1], 0.5f);
    EXPECT_FLOAT_EQ(t->end[2], 104.16f);
    EXPECT_FLOAT_EQ(t->duration, 0.1875f);
    EXPECT_FLOAT_EQ(t->startSize, 1.5f);
}

TEST_F(PickupHudTest, AHubLevelCountsStudsIntoTheSharedCounter)
{
    LevelRecord hub;
    hub.flags = kLevelHub;
    world.level = &hub;
    gWorldTextPool = nullptr; // icons counted at once
    const float at[3] = {0, 0, 0};
    Pickups_AwardValue(100, at, 0, 0);
    EXPECT_EQ(gPickupGame.sharedStuds, 100u);
    EXPECT_EQ(Studs(0), 0u);
    world.level = nullptr;
    Pickups_AwardValue(100, at, 0, 0);
    EXPECT_EQ(Studs(0), 100u);
}

} // namespace
