#include "game/gizmos/GizmoBuildIt.h"
#include "game/gizmos/GizmoMixer.h"
#include "game/pickups/StudsInFlightTestSupport_test.h"

#include "game/app/GameHooks.h"
#include "game/extras/Extras.h"
#include "game/levels/AreaTable.h"
#include "game/aiscript/AIGameHandlers.h"
#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderFrame.h"
#include "game/builder/BuilderPlayerStates.h"
#include "game/builder/BuilderSurface.h"
#include "game/characters/CharacterHits.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/gizmos/GameGizmoTypes.h"
#include "game/gizmos/GizmoDig.h"
#include "game/gizmos/GizmoFileBytes_test.h"
#include "game/gizmos/GizmoGameAnims.h"
#include "game/gizmos/GizmoProgress.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/gizmos/GizmoTypeHooksKept_test.h"
#include "game/gizmos/LevelAnimSetsTestSupport_test.h"
#include "game/gizmos/LitDrawTestSupport_test.h"
#include "gameapi/scene/SceneObjectAnim.h"
#include "game/levels/LevelTable.h"
#include "game/basics/GameMaths.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {
using namespace gizmo_test;

// The type registered by a table of the test's own: the game's table has no pile.
constexpr GizmoTypeTableRow kBuildTypes[] = {{RegisterTestA, nullptr}, {GizBuildit_Register, nullptr},
                                             {nullptr, nullptr}};
constexpr int32_t kTypeBuild = 1;
constexpr float kDt = 1.0f / 60.0f;

class BuildItTest : public GizmoFixture {
protected:
    const GizmoTypeTableRow* Types() const override { return kBuildTypes; }
    void SetUp() override
    {
        saved_ = gGizmoBuildIt;
        savedId_ = GizmoBuildIt_TypeId;
        std::memcpy(savedPlayers_, gBuildItPlayers, sizeof savedPlayers_);
        std::memset(gBuildItPlayers, 0, sizeof gBuildItPlayers);
        savedFrame_ = Game_FrameTime;
        Game_FrameTime = kDt;
        savedMode_ = gBuilderMode;
        gBuilderMode = 0;
        current = this;
        gGizmoBuildIt = GizmoBuildItHooks{};
        gGizmoBuildIt.takeHit = [](BuildItCharacter*) { ++current->hits; };
        GizmoFixture::SetUp();
        anims = std::make_unique<LevelAnimSets>(world);
    }
    void TearDown() override
    {
        GizmoFixture::TearDown();
        anims.reset(); // after the piles have let go of their sets
        gGizmoBuildIt = saved_;
        GizmoBuildIt_TypeId = savedId_;
        std::memcpy(gBuildItPlayers, savedPlayers_, sizeof savedPlayers_);
        Game_FrameTime = savedFrame_;
        gBuilderMode = savedMode_;
        GizmoBuildIt_SetVersionString(nullptr);
        current = nullptr;
    }
    GizmoBuildItManager* Piles() { return static_cast<GizmoBuildItManager*>(GizmoSys_GetManager(sys, kTypeBuild)); }
    GizmoBuildIt* Make(int32_t bricks, uint16_t flags = 0x24)
    {
        auto* p = static_cast<GizmoBuildIt*>(GizmoManager::CreateGizmo(Piles(), &world, nullptr, 0, 0));
        // Brick i is an animated level object lying at (i, 0, 1).
        for (int32_t i = 0; i < bricks; ++i) {
            GizmoObjectRef ref;
            std::snprintf(ref.name, sizeof ref.name, "brick%d", brickCount_++);
            ref.a = 1.0f;
            ref.b = 1.0e9f;
            anims->Add(ref.name, 24, static_cast<float>(i), 0.0f, 1.0f);
            GizmoBuildIt_AddSetObject(p->animSet, ref, p->name);
        }
        p->buildFlags = flags;
        p->Reset(&world);
        return p;
    }
    // One frame with the assembling flag raised.
    void Frame(GizmoBuildIt* p)
    {
        Piles()->Update(&world, kDt);
        p->assembling = 1;
        Piles()->PostUpdate(&world, kDt);
    }
    // Seconds until the placed count changes (or the state, for a full pile).
    float UntilPlaced(GizmoBuildIt* p, BuildItCharacter* builder = nullptr)
    {
        const uint8_t from = p->placedCount;
        float t = 0.0f;
        while (p->placedCount == from && p->state == 0 && t < 5.0f) {
            if (builder)
                builder->dropPressed = true;
            Frame(p);
            t += kDt;
        }
        return t;
    }
    std::unique_ptr<LevelAnimSets> anims;
    pickup_test::StudsInFlight studs{world}; // a finish's reward flies out as stud parts
    int32_t hits = 0;
    static inline BuildItTest* current = nullptr;

private:
    GizmoBuildItHooks saved_{};
    int32_t brickCount_ = 0;
    int32_t savedId_ = -1;
    BuildItCharacter* savedPlayers_[8] = {};
    float savedFrame_ = 0.0f;
    int32_t savedMode_ = 0;
};

TEST_F(BuildItTest, TheGameTableHasNoPileAndLookUpsGiveNothing)
{
    for (const GizmoTypeTableRow* row = GameGizmoTypes_Table(); row->registration; ++row)
        EXPECT_NE(row->registration, GizBuildit_Register);
    const int32_t id = GizmoBuildIt_TypeId;
    GizmoBuildIt_TypeId = -1;
    EXPECT_EQ(GizmoBuildIt_FindByName(&world, "pile"), nullptr);
    EXPECT_EQ(GizmoBuildIt_SumStudValues(&world), 0);
    GizmoBuildIt_TypeId = id;
    const GizmoTypeRecord* r = GizmoTypes_Record(kTypeBuild);
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r->name, "GizBuildit");
    EXPECT_EQ(r->hooks.flags, 0x380u);
    GizmoBuildIt* p = Make(2);
    std::strcpy(p->name, "Pile");
    EXPECT_EQ(GizmoBuildIt_FindByName(&world, "pile"), p);
    EXPECT_EQ(GizmoBuildIt_SumStudValues(&world), 1000);
}

TEST_F(BuildItTest, WithoutBuilderABrickEveryThreeTenthsThenTheFinish)
{
    GizmoBuildIt* p = Make(4);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_NEAR(UntilPlaced(p), 0.3f, 0.02f) << i;
    EXPECT_EQ(p->state, 1);
    EXPECT_EQ(p->GetOutput(0, 0), 0u);
    float t = 0.0f;
    while (p->state == 1 && t < 5.0f) {
        Frame(p);
        t += kDt;
    }
    EXPECT_NEAR(t, 0.6f, 0.02f);
    EXPECT_EQ(p->state, 2);
    EXPECT_EQ(p->GetOutput(0, 0), 1u);
    EXPECT_EQ(studs.Value(), 1000u);
    std::strcpy(p->name, "Wall");
    EXPECT_EQ(AICond_BuildItComplete(nullptr, nullptr, nullptr, "wall", 0), 1.0f);
    EXPECT_EQ(AICond_BuildItComplete(nullptr, nullptr, nullptr, "other", 0), 0.0f);
    // Without the flag raised nothing moves.
    GizmoBuildIt* idle = Make(3);
    for (int32_t i = 0; i < 60; ++i) {
        Piles()->Update(&world, kDt);
        Piles()->PostUpdate(&world, kDt);
    }
    EXPECT_EQ(idle->placedCount, 0);
}

TEST_F(BuildItTest, ABuilderPressingSpeedsTheFlightTowardsFifteenHundredths)
{
    GizmoBuildIt* p = Make(30);
    BuildItCharacter builder;
    builder.action = gBuildItActionId;
    builder.actionObject = p;
    gBuildItPlayers[0] = &builder;
    std::vector<float> flights;
    for (int32_t i = 0; i < 30 && p->state == 0; ++i) {
        UntilPlaced(p, &builder);
        if (p->state == 0)
            flights.push_back(p->pieceTime);
    }
    ASSERT_GE(flights.size(), 20u);
    EXPECT_NEAR(flights[0], 0.3f, 1e-5f); // paced before the press counts
    EXPECT_NEAR(flights[1], 0.3f / 1.1f, 1e-5f);
    EXPECT_EQ(builder.buildSpeedCount, 10);
    float fastest = 1.0f;
    for (float f : flights)
        fastest = std::fmin(fastest, f);
    EXPECT_NEAR(fastest, 0.15f, 1e-5f);
    // It slows again over the last bricks (k = n - p).
    EXPECT_GT(flights.back(), fastest);
    EXPECT_EQ(builder.action, kBuildItActionNone); // the finish ends the action
}

TEST_F(BuildItTest, ABuilderLettingGoOfAHurtingPileLosesTheBrickAndTakesAHit)
{
    GizmoBuildIt* p = Make(5, 0x24 | kBuildItHurtsOnRelease);
    BuildItCharacter builder;
    builder.action = gBuildItActionId;
    builder.actionObject = p;
    gBuildItPlayers[0] = &builder;
    UntilPlaced(p, &builder);
    ASSERT_EQ(p->placedCount, 1);
    builder.dropPressed = false;
    for (int32_t i = 0; i < 40 && builder.action == gBuildItActionId; ++i)
        Frame(p);
    EXPECT_EQ(p->placedCount, 1); // placed and lost again
    EXPECT_EQ(hits, 1);
    EXPECT_EQ(builder.action, kBuildItActionNone);
}

TEST_F(BuildItTest, TheRewardComesAgainOnlyWhenTheFlagReArmsIt)
{
    for (bool rearm : {false, true}) {
        studs.Clear();
        GizmoBuildIt* p = Make(1, rearm ? 0x24 | kBuildItRearmReward : 0x24);
        for (int32_t round = 0; round < 2; ++round) {
            for (int32_t i = 0; i < 90; ++i)
                Frame(p);
            ASSERT_EQ(p->state, 2);
            p->SetActive(0);
            p->SetActive(1);
        }
        EXPECT_EQ(studs.Value(), rearm ? 2000u : 1000u) << rearm;
        GizmoManager::DeleteGizmo(Piles(), p, 0);
    }
}

TEST_F(BuildItTest, AHitScattersToTheKeptQuarter)
{
    struct Case {
        int32_t placed;
        int32_t kept;
    } cases[] = {{12, 10}, {4, 0}, {18, 15}, {0, 0}, {20, 15}};
    GizmoBuildIt* p = Make(20);
    BuildItCharacter builder;
    builder.action = gBuildItActionId;
    builder.actionObject = p;
    for (const Case& c : cases) {
        p->placedCount = static_cast<uint8_t>(c.placed);
        Character_BuildItHit(&builder);
        EXPECT_EQ(p->placedCount, c.kept) << c.placed;
        EXPECT_EQ(p->state, 0);
    }
    builder.fastBuild = true;
    p->placedCount = 12;
    Character_BuildItHit(&builder);
    EXPECT_EQ(p->placedCount, 12);
}

// A hit on a character building a pile scatters it to the kept quarter; a
// character at other work leaves the pile alone.
TEST_F(BuildItTest, AHitOnTheBuilderAtWorkScattersItsPile)
{
    const HitActionIds keptIds = gHitActions;
    const HitSettings keptSettings = gHitSettings;
    gHitActions = HitActionIds{};
    gHitActions.buildIt = 43;
    gHitSettings = HitSettings{};
    GizmoBuildIt* p = Make(20);
    auto builder = std::make_unique<CharacterInstance>();
    builder->stateFlags |= kCharInUse | kCharActive;
    builder->hitPoints = builder->maxHitPoints = 5;
    builder->playerIndex = -1; // a creature builder
    for (const int16_t action : {int16_t(44), int16_t(43)}) {
        builder->typeBlock.action.id = action;
        builder->typeBlock.action.object = p;
        p->placedCount = 12;
        Character_TakeHit(nullptr, builder.get(), 1, kHitFromNonPlayer | kHitThroughProtection | kHitNeverStun, 0);
        EXPECT_EQ(p->placedCount, action == 43 ? 10 : 12) << action;
        builder->protectionTimer = builder->hurtCooldown = 0.0f;
    }
    gHitSettings = keptSettings;
    gHitActions = keptIds;
}

TEST_F(BuildItTest, GroupsOfThreeAndTheStandPoint)
{
    GizmoBuildIt* p = Make(7);
    p->groupSize = 3;
    BuildItCharacter builder;
    builder.actionObject = p;
    builder.bodyRadius = 0.0f;
    // Brick p's stand point is the mean start x of its group, averaged with the pile centre (x 3).
    struct Case {
        uint8_t placed;
        float x;
    } cases[] = {{0, (1.0f + 3.0f) / 2}, {2, (1.0f + 3.0f) / 2}, {3, (4.0f + 3.0f) / 2}, {5, (4.0f + 3.0f) / 2},
                 {6, (6.0f + 3.0f) / 2}, {7, (6.0f + 3.0f) / 2}};
    for (const Case& c : cases) {
        p->placedCount = c.placed;
        float stand[3], face[3];
        GizmoBuildIt_GetStandPoint(&builder, stand, face);
        EXPECT_FLOAT_EQ(stand[0], c.x) << int(c.placed);
        EXPECT_FLOAT_EQ(face[0], static_cast<float>(c.placed < 6 ? c.placed : 6));
    }
    // A group of 0 read from the file counts as one brick.
    Giz v14;
    v14.i8(3).i8(0).str("").f32(1).f32(1).i16(5).i16(0).i8(0).i8(100).f32(1).f32(0).i8(0);
    v14.i16(0).i16(0).vec(0, 0, 0).f32(1.75f).i16(0x24).i16(0).i8(0);
    v14.str("zero").vec(0, 0, 0).u8(1).u8(0).i32(0).u8(0);
    Giz section;
    section.i8(14).i16(1).raw(v14.bytes.data(), v14.bytes.size());
    Giz file;
    file.i32(11).section("GizBuildit", section).i32(0).u8(0);
    ASSERT_TRUE(LoadGizBytes(file.bytes));
    auto* z = dynamic_cast<GizmoBuildIt*>(Piles()->gizmos.Last());
    ASSERT_NE(z, nullptr);
    EXPECT_STREQ(z->name, "zero");
    EXPECT_EQ(z->groupSize, 1);
    EXPECT_EQ(z->studValue, 5);
}

TEST_F(BuildItTest, ABrickRocksAboutAFlatAxisButNotAboutAnUpright)
{
    float identity[16] = {};
    for (int32_t k = 0; k < 4; ++k)
        identity[k * 5] = 1.0f;
    // Axis 2 is the Y row (upright), axis 0 the X row (flat); a quarter into the wobble the sway peaks.
    EXPECT_NEAR(GizmoBuildIt_WobbleAngle(identity, 2, 0.75f), 0.0f, 1.0f);
    EXPECT_NEAR(GizmoBuildIt_WobbleAngle(identity, 0, 0.75f), 3640.0f, 2.0f);
    EXPECT_NEAR(GizmoBuildIt_WobbleAngle(identity, 1, 0.75f), -3640.0f, 2.0f);
    float peak = 0.0f;
    for (float f = 0.0f; f <= 1.0f; f += 0.01f)
        peak = std::fmax(peak, std::fabs(GizmoBuildIt_WobbleAngle(identity, 4, f)));
    EXPECT_LE(peak, 3640.5f);
}

TEST_F(BuildItTest, ProgressWithTheByteAndTheBitForm)
{
    GizmoBuildIt* p = Make(2);
    for (int32_t i = 0; i < 90; ++i)
        Frame(p);
    ASSERT_EQ(p->state, 2);
    GizmoProgress* bytes = Piles()->CreateProgress(&world);
    ASSERT_NE(bytes, nullptr);
    Piles()->SaveProgress(&world, bytes);
    Piles()->LoadProgress(&world, bytes);
    EXPECT_EQ(p->state, 2);
    EXPECT_EQ(p->placedCount, 2);
    EXPECT_TRUE(p->stateBits & kBuildItRewardGiven);
    delete bytes;

    GizmoBuildIt_SetVersionString("BRICKS-AS-BITS:NEVER-A-RELEASE");
    GizmoProgress* bits = Piles()->CreateProgress(&world);
    ASSERT_NE(bits, nullptr);
    EXPECT_EQ(bits->items[0]->kind, static_cast<uint32_t>(kProgressBits));
    Piles()->SaveProgress(&world, bits);
    Piles()->LoadProgress(&world, bits);
    EXPECT_EQ(p->state, 1); // comes back finishing
    delete bits;
    // Its finish replays without a second reward.
    for (int32_t i = 0; i < 60; ++i)
        Frame(p);
    EXPECT_EQ(p->state, 2);
    EXPECT_EQ(studs.Value(), 1000u);
}
} // namespace

namespace {
TEST_F(BuildItTest, APileWhoseDonorGoesDropsItAndTheBorrowedList)
{
    GizmoBuildIt* donor = Make(3);
    std::strcpy(donor->name, "donor");
    GizmoBuildIt* p = Make(0);
    std::strcpy(p->donorName, "donor");
    Piles()->EndLoad(&world);
    ASSERT_EQ(p->donor, donor);
    ASSERT_EQ(p->Count(), 3);
    EXPECT_EQ(p->pieces->owner, donor);
    GizmoManager::DeleteGizmo(Piles(), donor, 0);
    EXPECT_EQ(p->donor, nullptr);
    EXPECT_EQ(p->pieces, nullptr);
    // Its updates and draws skip it.
    for (int32_t i = 0; i < 30; ++i)
        Frame(p);
    EXPECT_EQ(p->placedCount, 0);
}
} // namespace

namespace {
TEST_F(BuildItTest, TheBuildersDrawShowsLooseBricksOfHiddenPilesAndOthersArePushedOut)
{
    static int32_t shines = 0;
    shines = 0;
    gBuilderMode = 1;
    gGizmoBuildIt.shine = [](const float*, KuboSpecial*, float seconds) { shines += seconds >= 7.0f && seconds < 9.0f; };
    // Four bricks drawn by the engine, each of bounding radius 0.25 and a box 0.2 about its origin.
    LitDrawScene scene;
    GizmoBuildIt* p = Make(0);
    for (int32_t i = 0; i < 4; ++i) {
        KuboSpecial* brick = scene.Piece(nullptr, nullptr, 0.25f);
        for (int32_t k = 0; k < 3; ++k) {
            LitDrawScene::EngineOf(brick)->extentA[k] = -0.2f;
            LitDrawScene::EngineOf(brick)->extentB[k] = 0.2f;
        }
        brick->object->anim = new SceneObjectAnim;
        brick->object->anim->owner = brick->object;
        brick->object->anim->frameCount = 24;
        brick->flags |= kSpecialAnimated; // as a special made over an animated object is
        // As Make's bricks: it lies at (i, 0, 1).
        const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, static_cast<float>(i), 0, 1, 1};
        brick->SetMatrix(m);
        ASSERT_NE(GameAnimObj_Create(p->animSet, brick, 1.0f, 1.0e9f, 1, 1), nullptr);
    }
    p->Reset(&world);
    ASSERT_EQ(p->Count(), 4);
    p->placedCount = 1;
    GizmoBuildIt_BuilderDrawBricks(Piles());
    EXPECT_TRUE(scene.Draws().empty()); // a visible pile draws itself
    p->flags &= ~kGizmoVisible;
    GizmoBuildIt_BuilderDrawBricks(Piles());
    std::vector<float> drawn;
    for (const LitDraw& d : scene.Draws())
        drawn.push_back(d.at[0]);
    EXPECT_EQ(drawn, (std::vector<float>{1.0f, 2.0f, 3.0f}));

    // The builder's own character stands among the bricks too; a bystander is put at x along the pile's line.
    CharacterInstance* const keptInstances = gCharacterInstances;
    const int32_t keptCount = gCharacterCount;
    CharacterInstance crowd[2];
    gCharacterInstances = crowd;
    gCharacterCount = 2;
    CharacterInstance& bystander = crowd[0];
    CharacterInstance& own = crowd[1];
    auto stand = [](CharacterInstance& c, float x) {
        c.typeBlock.action.id = -1;
        c.playerIndex = -1;
        c.stateFlags |= kCharStateMask; // in play
        c.halfWidth = 0.25f;
        c.position[0] = x, c.position[2] = 1.0f;
        for (int32_t a = 0; a < 3; ++a) {
            c.boxMin[a] = c.position[a] - 0.25f;
            c.boxMax[a] = c.position[a] + 0.25f;
        }
        c.velocity[0] = c.velocity[2] = 0.0f;
    };
    BuildItCharacter builder;
    builder.actionObject = p;
    builder.character = &own;
    auto pushed = [&](float builderX, float bystanderX) {
        builder.centrePoint[0] = builderX;
        stand(bystander, bystanderX);
        stand(own, 1.6f);
        GizmoBuildIt_PushCharactersAway(&builder, p);
        EXPECT_EQ(own.velocity[0], 0.0f) << "the builder is left out of its own push";
        return bystander.velocity[0] != 0.0f || bystander.velocity[2] != 0.0f;
    };
    // The whole pile: 1.5 about its centre (the bricks' x spread).
    EXPECT_TRUE(pushed(2.9f, 0.5f));
    EXPECT_FALSE(pushed(2.9f, 3.8f));
    // Only the brick nearest the builder, within its bounds (radius 0.25, box 0.2 about the brick).
    p->buildFlags |= kBuildItPushNearest;
    EXPECT_TRUE(pushed(2.9f, 3.1f));
    EXPECT_FALSE(pushed(2.9f, 0.5f));
    // A builder far past every brick still pushes about one of them: the first.
    EXPECT_TRUE(pushed(1e6f, 0.1f));
    EXPECT_FALSE(pushed(1e6f, 3.1f));
    gCharacterInstances = keptInstances;
    gCharacterCount = keptCount;
    GizmoBuildIt_SpawnShine(p);
    EXPECT_EQ(shines, 4);
    GizmoManager::DeleteGizmo(Piles(), p, 0); // before the drawn bricks go
}
// While a builder level is being built, the builder's world update runs the
// piles' own assembly: a pile whose finishing bump has run out starts over,
// hidden, ready to be built again.
TEST_F(BuildItTest, WhileTheLevelIsBuiltTheBuildersWorldUpdateRunsThePiles)
{
    const int32_t savedMode = gBuilderMode;
    const BuilderSurfaceState savedSurface = gBuilderSurface;
    gBuilderMode = 1;
    LevelRecord record{};
    record.flags2 = kLevel2BuiltByBuilder;
    world.level = &record;
    world.gizmoSys = sys;
    auto editor = std::make_unique<BuilderEditor>();
    editor->levelRunning = 1;
    GizmoBuildIt* p = Make(2);
    p->state = 1;
    p->timer = 0.05f;
    Builder_WorldUpdate(editor.get(), &world, 0.1f);
    EXPECT_EQ(p->state, 0);
    EXPECT_FALSE(p->flags & kGizmoVisible);
    world.level = nullptr;
    gBuilderSurface = savedSurface;
    gBuilderMode = savedMode;
}

// The pieces the builder holds are the ones its players carry: the gizmo a
// player made last counts only while that player is in the carrying state.
TEST_F(BuildItTest, TheBuilderHoldsThePiecesItsPlayersCarry)
{
    BuilderEditor* const savedEditor = theBuilderEditor;
    auto editor = std::make_unique<BuilderEditor>();
    theBuilderEditor = editor.get();
    GizmoBuildIt* carried = Make(1);
    int32_t record = 0;
    carried->builderRecord = &record;
    editor->lastPiece[0] = editor->lastPiece[1] = carried;
    editor->playerState[1] = kBuilderStateCarrying;
    void* held[2] = {&record, &record};
    Gizmo_BuilderHeld(&held[0], &held[1]);
    EXPECT_EQ(held[0], nullptr) << "player 1 roams";
    EXPECT_EQ(held[1], &record);
    carried->builderRecord = nullptr; // the test's own record, not the builder's
    theBuilderEditor = savedEditor;
}

// The bonus pile of a bonus area, once built (the save byte no longer negative), turns the ordinary
// extras on when its finish runs.
TEST_F(BuildItTest, TheBonusPilesFinishGivesTheExtras)
{
    GizmoBuildIt* p = Make(1);
    AreaRecord area;
    area.flags = 1u << 6;
    world.area = &area;
    WorldInfo* const keptWorld = gCurrentWorld;
    gCurrentWorld = &world;
    const GameHookState keptHooks = gGameHookState;
    const ExtrasState keptExtras = gExtras;
    const uint8_t gathered = 2;
    const int8_t bonus = 0;
    gGameHookState.selectedBuildIt = p;
    gGameHookState.buildItGathered = &gathered;
    gGameHookState.buildItBonusByte = &bonus;
    const ExtraDefinition plain{"plain", nullptr, 0x1};
    ExtraRecord list[2] = {};
    list[0].definition = &plain;
    gExtras.list = list;
    gExtras.count = 1;
    for (float t = 0.0f; p->state != 2 && t < 5.0f; t += kDt)
        Frame(p);
    EXPECT_EQ(p->state, 2);
    EXPECT_EQ(list[0].on, 1);
    gExtras = keptExtras;
    gGameHookState = keptHooks;
    gCurrentWorld = keptWorld;
    world.area = nullptr;
}

// A cauldron pile's bricks fly from the mouth of the level's nearest cauldron; with no cauldron in the
// level a brick keeps its own start.
constexpr GizmoTypeTableRow kCauldronTypes[] = {
    {RegisterTestA, nullptr}, {GizBuildit_Register, nullptr}, {Mixer_Register, nullptr}, {nullptr, nullptr}};

class CauldronPileTest : public BuildItTest {
protected:
    const GizmoTypeTableRow* Types() const override { return kCauldronTypes; }
    void SetUp() override
    {
        savedMixerId_ = GizmoMixer_TypeId;
        BuildItTest::SetUp();
        world.gizmoSys = sys;
    }
    void TearDown() override
    {
        BuildItTest::TearDown();
        GizmoMixer_TypeId = savedMixerId_;
    }

private:
    int32_t savedMixerId_ = -1;
};

TEST_F(CauldronPileTest, ABrickFliesFromTheNearestCauldronsMouth)
{
    GizmoBuildIt* p = Make(2, static_cast<uint16_t>(0x24 | kBuildItCauldron));
    ASSERT_NE(p->pieces, nullptr);
    GizBuildItItem brick = p->pieces->entries[0];
    p->timer = p->pieceTime = 1.0f; // the flight's first moment
    GizmoBuildIt_FlyFromCauldron(p, &brick);
    EXPECT_FLOAT_EQ(brick.currentMatrix[14], 1.0f) << "no cauldron: from where the brick's object lies";

    auto* mixers = GizmoSys_GetManager(sys, 2);
    ASSERT_NE(mixers, nullptr);
    auto* near = static_cast<GizmoMixer*>(GizmoManager::CreateGizmo(mixers, &world, nullptr, 0, 0));
    auto* far = static_cast<GizmoMixer*>(GizmoManager::CreateGizmo(mixers, &world, nullptr, 0, 0));
    const float nearAt[3] = {3.0f, 0.0f, 4.0f}, farAt[3] = {40.0f, 0.0f, 0.0f};
    std::memcpy(near->position, nearAt, sizeof nearAt);
    std::memcpy(far->position, farAt, sizeof farAt);
    float mouth[3];
    GizmoMixer_GetMouth(near, mouth);
    brick = p->pieces->entries[0];
    GizmoBuildIt_FlyFromCauldron(p, &brick);
    EXPECT_EQ(std::vector<float>(brick.currentMatrix + 12, brick.currentMatrix + 15),
              std::vector<float>(mouth, mouth + 3));
}

} // namespace
