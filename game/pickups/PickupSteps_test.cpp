// The pickups' frame steps and display lights on the engine's dynamic light
// objects: a zorezir's light made with its values, coloured by its fade,
// hidden with the pickup and destroyed with it; the level-change release; the
// paused players' stud records; the configuration; the multiplier text, the
// stud counter and hub levels' flights.
#include "game/app/LoadedThingsTestSupport_test.h"
#include "game/pickups/PickupSteps.h"
#include "game/front-end/PrintedTextTestSupport_test.h"
#include "game/hud/PanelPrintsTestSupport_test.h"
#include "game/pickups/PickupTestSupport_test.h"
#include "game/app/NeighbourSteps.h"
#include "game/pickups/PickupDisplayCharacters.h"
#include "gameapi/charsys/CharInst.h"

#include "game/hud/Panel.h"
#include "game/hud/StatusDisplay.h"
#include "game/hud/WorldText.h"
#include "game/levels/LevelTable.h"
#include "game/transitions/ScreenFade.h"
#include "game/pickups/PickupHelper.h"
#include "game/pickups/PickupPointers.h"
#include "gameapi/editor/EdClassManager.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/levels/LevelContainerManager.h"
#include "gameapi/levels/LevelEditor.h"
#include "gameapi/lights/DeferredLights.h"

#include <algorithm>
#include <cstring>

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

// The editor's class sees the pickups of every loaded level through the
// containers' class tables: placed and runtime ones counted, placed ones
// walked, runtime ones made in the current level and deleted.
TEST_F(PickupStepsTest, TheEditorClassCountsWalksMakesAndDeletesPickupsOfLoadedLevels)
{
    EXPECT_STREQ(gPickupHelper.ClassName(), "GizmoPickups");
    GizmoFixture::container = &container;
    KuboGizmoManager_EnterClassTable(Pickups(), &world, kPickupClassId);
    ASSERT_EQ(LevelContainer_GetManager(&container, kPickupClassId), Pickups());
    LevelContainerManager* savedManager = gLevelContainerManager;
    LevelContainerManager containers;
    LevelContainer empty{"Other", nullptr};
    gLevelContainerManager = &containers;
    containers.containers.Append(&empty);
    containers.containers.Append(&container);

    GizmoPickup* a = Place('s', 1, 0, 0, "a");
    GizmoPickup* b = Place('s', 2, 0, 0, "b");
    EXPECT_EQ(gPickupHelper.CountObjects(nullptr), 2);
    EXPECT_EQ(gPickupHelper.NextObject(nullptr, nullptr), static_cast<GizmoBase*>(a));
    EXPECT_EQ(gPickupHelper.NextObject(static_cast<GizmoBase*>(a), nullptr), static_cast<GizmoBase*>(b));
    EXPECT_EQ(gPickupHelper.NextObject(static_cast<GizmoBase*>(b), nullptr), nullptr);

    void* made = gPickupHelper.CreateObject(nullptr, 0, 0, 0, nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(static_cast<GizmoPickup*>(static_cast<GizmoBase*>(made))->Has(kPickupRuntime));
    EXPECT_EQ(gPickupHelper.CountObjects(nullptr), 3);
    gPickupHelper.DestroyObject(made, 0, 0, nullptr);
    EXPECT_EQ(gPickupHelper.CountObjects(nullptr), 2);

    containers.containers.Unlink(&container);
    containers.containers.Unlink(&empty);
    gLevelContainerManager = savedManager;
}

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

// A display character stands in for a kind model that is not loaded: a
// warning while its own model is missing, else drawn at the pickup and
// counted as drawn; it idles while drawn and goes at a progress load.
TEST_F(PickupHudTest, ADisplayCharacterStandsInForAnUnloadedModelIdlesAndGoesAtAProgressLoad)
{
    for (int32_t m = 180; m <= 183; ++m)
        models->Unload(m); // every silver stud model
    SetCamera(0.0f, 0.0f);
    GizmoPickup* p = Place('s', 2.0f, 0.0f, 0.0f, "d");
    ASSERT_TRUE(p->Has(kPickupShown));
    EXPECT_FALSE(Pickups_DrawOne(Pickups(), &world, p, nullptr, nullptr));
    EXPECT_TRUE(Texts().empty());

    CharInst* c = new CharInst;
    p->displayCharacter = c;
    float at[3] = {};
    EXPECT_EQ(Pickups_DisplayCharacterPosition(p, at), 0);
    EXPECT_FALSE(Pickups_DrawOne(Pickups(), &world, p, nullptr, nullptr));
    auto texts = Texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_STREQ(texts[0]->text, "Zorezir Char Not Loaded!");
    EXPECT_EQ(texts[0]->red, 255);
    EXPECT_EQ(texts[0]->green, 135);
    EXPECT_EQ(texts[0]->blue, 0);

    static const CharModel model;
    c->model = &model;
    EXPECT_TRUE(Pickups_DrawOne(Pickups(), &world, p, nullptr, nullptr));
    EXPECT_TRUE(p->Has(kPickupDrawn));
    ASSERT_EQ(Pickups_DisplayCharacterPosition(p, at), 1);
    EXPECT_FLOAT_EQ(at[0], 2.0f);
    EXPECT_FLOAT_EQ(at[2], 0.0f);

    p->idleTimer = 0.5f;
    Pickups()->PostUpdate(&world, 0.25f);
    EXPECT_FLOAT_EQ(p->idleTimer, 0.25f);
    Pickups()->PostUpdate(&world, 0.25f); // runs out: the next idle and a fresh wait
    EXPECT_GE(p->idleTimer, 1.0f);
    EXPECT_LE(p->idleTimer, 5.0f);

    // A progress load releases and frees it.
    Pickups()->LoadProgress(&world, nullptr);
    EXPECT_EQ(p->displayCharacter, nullptr);
}

// A level marked "pickups_to_panel" awards a stud value straight to the
// counter, as such an area does; an unmarked level spawns flying studs.
TEST_F(PickupHudTest, ALevelMarkedPickupsToPanelAwardsStudValuesStraightToTheCounter)
{
    LevelRecord level;
    level.flags = kLevelPickupsToPanel;
    world.level = &level;
    EXPECT_EQ(Pickups_AwardsDirectly(&world), 1);
    gWorldTextPool = nullptr; // icons counted at once
    const float at[3] = {0, 0, 0};
    Pickups_SpawnValue(120, 0, 0, at, nullptr, 0, 1.0f, kPickupNoGround, nullptr, 0, 0);
    EXPECT_EQ(Studs(0), 120u);
    level.flags = kLevelHub;
    EXPECT_EQ(Pickups_AwardsDirectly(&world), 0);
    world.level = nullptr;
    EXPECT_EQ(Pickups_AwardsDirectly(&world), 0);
}

} // namespace

namespace {

using namespace pickup_test;

struct CounterDraw {
    std::vector<std::string> texts;
    std::vector<float> textY, textScale;
    std::vector<uint8_t> alphas;
};
// The counter's text read back from the real printer, each run where it was asked for: the counter
// centres it.
CounterDraw Drawn(const hudtest::PanelPrints& prints)
{
    CounterDraw d;
    for (const hudtest::Printed& p : prints.All()) {
        const hudtest::PanelPrints::Given g = hudtest::PanelPrints::Place(p, GUITextAlign::kTop);
        d.texts.push_back(p.text);
        d.textY.push_back(g.y);
        d.textScale.push_back(g.scale);
        d.alphas.push_back(p.a);
    }
    return d;
}

// A transition held at a level the test sets.
class HeldFade : public FadeBase {
public:
    int32_t GetType() const override { return 0; }
};

class StudCounterTest : public PickupHudTest {
public:
    void SetUp() override
    {
        PickupHudTest::SetUp();
        savedFade_ = gScreenFadeCurrent;
        gScreenFadeCurrent = &fade_;
    }
    void TearDown() override
    {
        gScreenFadeCurrent = savedFade_;
        PickupHudTest::TearDown();
    }
    HeldFade fade_;
    // The players' icon things (not 99), loaded: the icons are read back from the engine's draws.
    game::test::LoadedThings<4> things_{{0, 1, 10, 11}, &world};
    std::vector<game::test::ThingDraw> Icons() const { return things_.Draws(); }

private:
    FadeBase* savedFade_ = nullptr;
};

TEST_F(StudCounterTest, TheValueIsCentredAndKeepsAnIconPlaceEachSide)
{
    hudtest::PanelPrints prints; // the value printed, in a font it is measured in
    Pickups_DrawStudCounter(1234567, 0.79f, 0.75f, 1, 1.0f, 255, 191, 0);
    CounterDraw draw = Drawn(prints);
    ASSERT_EQ(draw.texts.size(), 1u);
    EXPECT_EQ(draw.texts[0], "1,234,567");
    EXPECT_NEAR(draw.textY[0], 0.784f, 1e-4f);
    EXPECT_NEAR(draw.textScale[0], 0.375f, 1e-4f);
    EXPECT_EQ(draw.alphas[0], 128);
    // Half the printed width of the value at 0.375 and 0.05 x scale beside it.
    const float width = Pickups_MeasureText("1,234,567", 0.375f);
    EXPECT_GT(width, Pickups_MeasureText("1", 0.375f));
    const float side = 0.5f * width + 0.05f * 0.75f;
    // The status display keeps no stud icon map: no player icon is drawn, their places are kept.
    EXPECT_TRUE(Icons().empty());
    EXPECT_FLOAT_EQ(gStatusDisplay.counterIconX[0], -side);
    EXPECT_FLOAT_EQ(gStatusDisplay.counterIconX[1], side);

    // Half covered by a transition, faded to nothing: no text alpha; without
    // storing, the kept places stay.
    prints.Clear();
    things_.Clear();
    fade_.level = 0.5f;
    gStatusDisplay.counterIconX[0] = 7.0f;
    Pickups_DrawStudCounter(5, 0.79f, 1.0f, 0, 0.0f, 255, 191, 0);
    draw = Drawn(prints);
    ASSERT_EQ(draw.alphas.size(), 1u);
    EXPECT_EQ(draw.alphas[0], 0);
    EXPECT_TRUE(Icons().empty());
    EXPECT_FLOAT_EQ(gStatusDisplay.counterIconX[0], 7.0f);
}

TEST_F(StudCounterTest, InHubPlayACoinFliesToWhereTheCounterPutItsPlayersIcon)
{
    LevelRecord hub;
    hub.flags = kLevelHub;
    world.level = &hub;
    Pickups_DrawStudCounter(0, 0.79f, 1.0f, 1, 1.0f, 255, 191, 0);
    const float at[3] = {100, 0, 100};
    Pickups_CollectCoin(&world, at, kPickupSilver, 0, &players[0]);
    const auto texts = Texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_FLOAT_EQ(texts[0]->end[0], gStatusDisplay.counterIconX[0]);
    EXPECT_FLOAT_EQ(texts[0]->end[1], 0.745f);
    EXPECT_EQ((texts[0]->user2 >> 8) & 0xFF, 2u);
    EXPECT_EQ(gPickupGame.sharedStuds, 0u); // counted when it arrives
    // The counter moves its icon: the flight's target follows it.
    auto* icon = const_cast<WorldTextEntry*>(texts[0]);
    ASSERT_EQ(icon->move, &Pickups_HubIconTarget);
    gStatusDisplay.counterIconX[0] = -0.3f;
    icon->move(icon);
    EXPECT_FLOAT_EQ(icon->end[0], -0.3f);
    Pickups_CountStud(icon);
    EXPECT_EQ(gPickupGame.sharedStuds, 10u);
}

TEST_F(StudCounterTest, AStudIconFliesWithItsModelsSceneObjectAndCountsOnArrival)
{
    const float at[3] = {100, 0, 100};
    Pickups_AwardValue(10, at, 0, 0);
    const auto texts = Texts();
    ASSERT_EQ(texts.size(), 1u);
    const int32_t silver = Pickups_Kind(kPickupSilver)->modelId;
    EXPECT_GE(texts[0]->objectId, silver);
    EXPECT_LE(texts[0]->objectId, silver + 3);
    EXPECT_EQ(texts[0]->object.object, models->Special(texts[0]->objectId)); // the level's loaded model
    EXPECT_EQ(Studs(0), 0u);
    EXPECT_EQ(texts[0]->endCallback, &Pickups_CountStud);
    EXPECT_EQ(texts[0]->move, nullptr); // a fixed target outside hub play
    EXPECT_TRUE(texts[0]->flags & kWTWorldPosition);
    EXPECT_TRUE(texts[0]->flags & kWTDrawMoves);
    // The world text's own update ends the flight after its second.
    for (int i = 0; i < 70 && Studs(0) == 0; ++i)
        WorldText_Update();
    EXPECT_EQ(Studs(0), 10u);
}

} // namespace

namespace {

using namespace pickup_test;

// The level start lets go of every stud made while playing; the placed pickups stay.
TEST_F(PickupFixture, TheLevelStartDeletesTheRuntimePickupsAndKeepsThePlacedOnes)
{
    Place('s', 1, 0, 1, "placed");
    ASSERT_NE(Pickups_CreateForEditor(Pickups()), nullptr);
    ASSERT_NE(Pickups_CreateRuntime(Pickups()), nullptr);
    const uint32_t placed = Pickups()->gizmos.count;
    Pickups_LevelReset(&world);
    EXPECT_EQ(Pickups()->runtimePickups.count, 0u);
    EXPECT_EQ(Pickups()->gizmos.count, placed);
    // A world without pickups has none to reset.
    Pickups_LevelReset(nullptr);
}

} // namespace

namespace {

// A kit's model flies, as a scene object, to the status display's charkit
// counter and flashes it.
TEST_F(PickupHudTest, AKitsModelFliesToTheCharkitCounterAndFlashesIt)
{
    gPickupScale = 0.8f;
    GizmoPickup* kit = Place('c', 4, 1, 2, "kit");
    for (int32_t i = 0; i < 11; ++i)
        Pickups_CollectCharkit(&world, kit, kPickupCharkit, &players[0], 0);
    EXPECT_EQ(gPickupGame.charkitCounter, 10) << "the counter stops at 10";
    EXPECT_FLOAT_EQ(gStatusDisplay.charkitFlash, 2.0f);
    EXPECT_FLOAT_EQ(gStatusDisplay.counterFlash, 0.0f) << "the stud counter does not flash";
    auto texts = Texts();
    ASSERT_EQ(texts.size(), 11u);
    const WorldTextEntry* t = texts[0];
    EXPECT_EQ(t->objectId, Pickups_Kind(kPickupCharkit)->modelId);
    EXPECT_EQ(t->object.object, models->Special(t->objectId));
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(t->end[i], gStatusDisplay.charkitCounter[i]) << i;
    WorldText_Clear();

    // Without a loaded model nothing flies and nothing is counted.
    models->Unload(Pickups_Kind(kPickupCharkit)->modelId);
    gPickupGame.charkitCounter = 0;
    Pickups_CollectCharkit(&world, kit, kPickupCharkit, &players[0], 0);
    EXPECT_EQ(gPickupGame.charkitCounter, 0);
    EXPECT_TRUE(Texts().empty());
}

// The peril model flies as a scene object; its arrival flashes the screen.
TEST_F(PickupHudTest, ThePerilModelFliesAsASceneObjectAndItsEndFlashesTheScreen)
{
    area.areaBits = 0x1;
    gPickupGame.perilModel = 7;
    models->Load(7);
    GizmoPickup* p = Place('s', 1, 0, 1, "peril");
    ASSERT_EQ(Pickups_StartPeril(p, &world), 1);
    EXPECT_EQ(gPickupGame.perilState, 1);
    auto texts = Texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->object.object, models->Special(7));
    ASSERT_EQ(texts[0]->endCallback, &Pickups_PerilEnd);
    gStatusDisplay.screenFlash = 0.0f;
    Pickups_PerilEnd(const_cast<WorldTextEntry*>(texts[0]));
    EXPECT_EQ(gPickupGame.perilState, 2);
    EXPECT_FLOAT_EQ(gStatusDisplay.screenFlash, 2.0f);
}

// The vehicle code's target pointer: one for every view, or in split play
// one in each playing player's own view.
TEST_F(PickupHudTest, AVehicleTargetGetsAPointerForEachPlayersViewInSplitPlay)
{
    const float target[3] = {5, 1, 5};
    Pickups_ShowVehiclePointers(target);
    auto texts = Texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->draw, &Pickups_DrawPointer);
    EXPECT_FLOAT_EQ(texts[0]->size, 1.0f);
    EXPECT_EQ(texts[0]->user1, 4u);
    EXPECT_FALSE(texts[0]->flags & kWTPlayerOnly);
    WorldText_Clear();

    gStatusDisplay.pointerViews = 2;
    players[0].stateFlags |= kCharPlayerControlled;
    players[1].stateFlags |= kCharPlayerControlled;
    PlayerSlots[1] = &players[1];
    CharacterInstance resting;
    PlayerSlots[2] = &resting; // not player controlled
    Pickups_ShowVehiclePointers(target);
    texts = Texts();
    ASSERT_EQ(texts.size(), 2u);
    std::vector<int> seen;
    for (const WorldTextEntry* t : texts) {
        EXPECT_TRUE(t->flags & kWTPlayerOnly);
        seen.push_back(t->player);
    }
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<int>{0, 1}));
    Pickups_ShowVehiclePointers(nullptr);
    EXPECT_EQ(Texts().size(), 2u);
}

} // namespace
