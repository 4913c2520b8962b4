/*
 * Checks how cutscene actors choose and step their animation actions, and how they are drawn. The
 * first two tests work on a bare state with plain numbers. The rest share a fixture that builds a
 * two-actor scene in memory, binds actor 0 to a puppet record and actor 1 to a live character, and
 * publishes the cutscene through gCurrentWorld. A test then calls the draw hook with an actor
 * index and a frame, and reads back the logged model draws, queued shadows and lighting requests.
 * Reading a log empties it, so a case sees just what happened since its last look. Most of the
 * engine state involved is global, which is why setup saves it and teardown puts it back.
 */
#include "game/cutscenes/CutsceneCharacters.h"

#include "ry2api/ry3d/ryrenderstate.h"

#include <gtest/gtest.h>

namespace {

// One state is carried through the whole test, so each request depends on the action the previous
// one left behind.
TEST(CutsceneActorActionTest, FirstAndUnblendedRequestsSwitchAtOnceBlendsTakeTheirFrames)
{
    CutsceneObjectState s;
    CutsceneActor_UpdateAction(&s, 4, 12.0f, 10.0f, 1.0f, 1.0f / 60.0f); // no earlier request
    EXPECT_EQ(s.current, 4);
    EXPECT_FLOAT_EQ(s.currentFrame, 12.0f);
    // The start frame asked for is 0.5, yet the state ends on frame 1, so a start below the first
    // frame is raised to it.
    CutsceneActor_UpdateAction(&s, 5, 0.5f, 0.0f, 1.0f, 1.0f / 60.0f); // blend time 0
    EXPECT_EQ(s.current, 5);
    EXPECT_FLOAT_EQ(s.currentFrame, 1.0f);
    EXPECT_EQ(s.flags & 1, 0);

    // Ten frames at 60 updates a second: done after ten updates.
    int updates = 0;
    // This call both makes the request and takes the first blend step, so it counts as update 1
    // and the loop supplies the other nine.
    CutsceneActor_UpdateAction(&s, 6, 3.0f, 10.0f, 1.0f, 1.0f / 60.0f);
    ++updates;
    // Bit 0 of flags is set while a blend runs. The limit of 50 ends the loop if the blend never
    // finishes, and the count check after it then fails instead of the test hanging.
    while ((s.flags & 1) && updates < 50) {
        EXPECT_EQ(s.current, 5);
        CutsceneActor_UpdateAction(&s, 6, 3.0f, 10.0f, 1.0f, 1.0f / 60.0f);
        ++updates;
    }
    EXPECT_EQ(updates, 10);
    EXPECT_EQ(s.current, 6);
    EXPECT_FLOAT_EQ(s.currentFrame, 3.0f);
    EXPECT_FLOAT_EQ(s.blend, 0.0f);

    // A new request while blending settles on the old target first.
    CutsceneActor_UpdateAction(&s, 7, 1.0f, 10.0f, 1.0f, 1.0f / 60.0f);
    // Action 7 is one step into its ten-frame blend here. The state cannot hold three actions, so
    // 7 becomes current at once and 8 becomes the new target.
    CutsceneActor_UpdateAction(&s, 8, 2.0f, 10.0f, 1.0f, 1.0f / 60.0f);
    EXPECT_EQ(s.current, 7);
    EXPECT_EQ(s.target, 8);
}

// Frames advance by seconds times 60 times speed, and an action runs from frame 1 to its exit.
TEST(CutsceneActorActionTest, NonLoopingActionsHoldAtTheExitLoopingOnesWrap)
{
    // 19.5 plus one frame is 20.5, which is past the exit at 20 and is held there.
    EXPECT_FLOAT_EQ(CutsceneActor_StepActionFrame(19.5f, 1.0f / 60.0f, 1.0f, 20.0f, false), 20.0f);
    EXPECT_FLOAT_EQ(CutsceneActor_StepActionFrame(20.0f, 1.0f / 60.0f, 1.0f, 20.0f, false), 20.0f);
    // The same 20.5 wraps by the length of the range, 20 - 1 = 19, and lands on 1.5 rather than
    // 0.5 because the first frame is 1.
    EXPECT_FLOAT_EQ(CutsceneActor_StepActionFrame(19.5f, 1.0f / 60.0f, 1.0f, 20.0f, true), 1.5f);
    // A thirtieth of a second is two frames, halved by the speed of 0.5, so 5 becomes 6 without
    // reaching the exit.
    EXPECT_FLOAT_EQ(CutsceneActor_StepActionFrame(5.0f, 1.0f / 30.0f, 0.5f, 20.0f, true), 6.0f);
}

} // namespace

// The draw hook over a real ".cu2" image: a puppet (a bound actor playing a
// loaded record) and a live character of the level, both of a character model
// whose draws the engine keeps.
#include "game/characters/CharacterInstance.h"
#include "game/characters/DrawnModelsTestSupport_test.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "gameapi/charsys/CharInst.h"
#include "gameapi/charsys/CharSysClasses.h"
#include "game/cutscenes/CutscenePlay.h"
#include "game/cutscenes/CutsceneActors.h"
#include "gameapi/cutscene/SceneAnimInstance.h"
#include "game/cutscenes/CutsceneReflections.h"
#include "game/levels/Terrain.h"
#include "game/characters/GroundProbe.h"
#include "game/cutscenes/LevelCutscene.h"
#include "game/levels/GameWorld.h"
#include "game/gizmos/LitDrawTestSupport_test.h"
#include "game/items/GizItem.h"
#include "game/items/ItemSlot.h"
#include "game/items/ItemTypes.h"
#include "gameapi/cutscene/CutSceneImage_test.h"
#include "gameapi/framework/FrameworkGlobalsKept_test.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/kine/CollisionQueries.h"
#include "physics/Agent.h"
#include "physics/KineScene.h"
#include "physics/KineSolver.h"
#include "physics/testing/BoxBody.h"
#include "ry2api/ry3d/PC/ryrndr_pc.h"
#include "ry2api/ry3d/rybillboards.h"
#include "ry2api/ry3d/rycamerapool.h"
#include "ry2api/rycore/rymaths.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The x of each place the draw code asked lighting for, in call order. It is global so that the
// light-set hook can reach it, and setup clears it for each test.
std::vector<float> gLitAt;

// Holds a complete small level: one cutscene with two actors, their characters, a camera, a world
// record and the engine globals the draw reads. Actor 0 stands at x 1 and actor 1 at x 2, and the
// expected positions in the tests build on those two numbers.
class CutsceneCharDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The actors here are given their characters by hand, as the scene
        // holds them: no level's actor redirect (left by an earlier level) applies.
        keptRedirect_ = cutSceneHooks.actorRedirect.load();
        cutSceneHooks.actorRedirect.store(nullptr);
        cu2test::Cu2 scene(12);
        // The Hero carries the keep-state flag and is the bound actor, played by a puppet. The
        // Guard lacks it and is played by a live character of the level.
        scene.Actors({{"Hero", CU2_ACTOR_VISIBLE | CU2_ACTOR_KEEP_STATE}, {"Guard", CU2_ACTOR_VISIBLE}});
        image_ = scene.bytes;
        data_ = CutScene_FromImage(image_.data(), uint32_t(image_.size()), nullptr, nullptr, 0);
        ASSERT_NE(data_, nullptr);
        // The characters' model: action 2 plays an animation whose exit is frame 8.
        ASSERT_TRUE(models_.Ok());
        CharAnimEntry& action = *models_.Action();
        action.exitFrame = 8;
        action.loaded = 1;
        action.cycle = 0;
        models_.Definition()->defaultLayers = chartest::DrawnModels::kLayers; // a puppet shows the part
        puppet_.definition = models_.Definition();
        liveRecord_.definition = models_.Definition();
        live_.record = &liveRecord_;
        live_.animation.instance = models_.NewInstance();
        // Counted after the live character's instance is made, so a test can expect exactly one
        // more while the puppet exists.
        liveInstances_ = models_.Definition()->instanceCount;
        // The live character casts a blob shadow of size 0.5 on the level's ground.
        liveEntry_.radius = 0.5f;
        live_.entry = &liveEntry_;
        live_.scale = 1.0f;
        live_.groundProbes[0] = -1.0f;
        level_.blobShadowAlpha = 100;
        world_.level = &level_;
        RyBillboardsInit();
        // A camera at (0, 2, -10) looking along +Z sees the actors' shadows.
        keptCamera_ = ryFrameState.currentCamera;
        RYCAMERA camera{};
        // The camera's place sits in elements 12 to 14 of its matrix, so the identity needs just
        // the y and z written in.
        std::memcpy(camera.world, RyMtxIdentity, sizeof camera.world);
        camera.world[13] = 2.0f;
        camera.world[14] = -10.0f;
        camera.fov = 1.2f;
        camera.aspect = 0.75f;
        camera.nearDist = 0.1f;
        camera.farDist = 100.0f;
        RyCameraSet(&ryFrameState, &camera, 0);
        models_.NextFrame();
        // The characters are bound before the actor states are created below, because a state
        // takes its character from the scene's binding at creation.
        data_->actors[0].character = &puppet_;
        data_->actors[1].character = &live_;
        // Clearing the whole instance also clears its opacity, so alpha is set to 1 afterwards.
        // Left at 0, the actors would not be drawn as opaque.
        std::memset(static_cast<void*>(&instance_), 0, sizeof instance_);
        instance_.base = instance_.current = data_;
        instance_.alpha = 1.0f;
        cutscene_.instance = &instance_;
        // The creation call receives the cursor by address together with the end of the region,
        // which bounds the memory it may use for the states.
        uint8_t* cursor = region_.data();
        LevelCutscene_CreateActorStates(&cutscene_, &cursor, region_.data() + region_.size());
        ASSERT_EQ(cutscene_.actorStateCount, 2);
        objects_[0] = &cutscene_;
        set_.objects = objects_;
        set_.count = 1;
        world_.cutscenes = &set_;
        savedWorld_ = gCurrentWorld;
        gCurrentWorld = &world_;
        gLitAt.clear();
        // The lights are asked for through the engine's light sets, where the place is noted.
        keptLightSets_ = ryLightSets;
        ryLightSets.override = &litAt_;
        // The engine's render parameters, plain until a case's draw sets them.
        savedOptions_ = ryRenderOptions;
        RySetRenderParams(0, 1.0f);
        // The game's frame: a thirtieth of a second.
        gGameFramework = &framework_;
        framework_.frame.frameTime = 1.0f / 30.0f;
        // No physics world, so no ground under the actors, unless a case puts some there.
        previousWorld_ = Collision_GetWorld();
        Collision_SetWorld(nullptr);
    }
    // Runs while the fixture's members still exist, so the puppets are released before the model
    // they are instances of is destroyed. A test may already have released the states itself, so
    // that call has to cope with a cutscene that has none left.
    void TearDown() override
    {
        gCurrentWorld = savedWorld_;
        ryFrameState.currentCamera = keptCamera_;
        // The billboard queue is global, and shadows a test did not read would otherwise show up
        // in the next one.
        ryRenderQueues.billboardCount = 0;
        ryLightSets = keptLightSets_;
        cutSceneHooks.actorRedirect.store(keptRedirect_);
        ryRenderOptions = savedOptions_;
        ryRenderStateFade = savedOptions_;
        gCutsceneServices = CutsceneServices_Defaults();
        gCutsceneReflectionServices = CutsceneReflectionServices_Defaults();
        Collision_SetWorld(previousWorld_);
        LevelCutscene_ReleaseActorStates(&cutscene_); // the puppets made
        CutScene_ReleaseData(data_);
    }
    // Stands in as the light-set override. It notes the x of the place asked about and leaves the
    // lighting result untouched.
    struct LitAt : RyLightSetParams {
        void Hook(const float* at, RyObjectLighting*) override { gLitAt.push_back(at[0]); }
    } litAt_;
    RyLightSetSystem keptLightSets_{};
    CutsceneActorRedirectHook keptRedirect_ = nullptr;
    KineScene* previousWorld_ = nullptr;
    RyRenderFade savedOptions_{};
    ry::test::FrameworkGlobalsKept keptFramework_;
    GameFramework framework_;

    // The draws of the actors' model since the last look.
    struct Drawn {
        float x;
        float y;
        float opacity;
        bool overridden;
    };
    // Returns the draws in the order they were made and clears the log, so a test that needs the
    // result twice must keep it. Elements 12 and 13 of a draw's matrix are its x and y.
    std::vector<Drawn> Draws()
    {
        std::vector<Drawn> out;
        for (const chartest::DrawnModels::Draw& d : models_.Draws())
            out.push_back({d.matrix[12], d.matrix[13], d.opacity, d.overridden});
        models_.Clear();
        return out;
    }
    // The blob shadows queued since the last look, by their x.
    static std::vector<float> Shadows()
    {
        std::vector<float> out;
        for (int32_t i = 0; i < ryRenderQueues.billboardCount; ++i)
            out.push_back(ryRenderQueues.billboards[i].position[0]);
        // Resetting the count empties the queue, so the next look reports newly queued shadows
        // alone.
        ryRenderQueues.billboardCount = 0;
        return out;
    }
    // Whether the instance was drawn this frame.
    static bool DrawnThisFrame(const CharInst* inst) { return inst && inst->viewStamps[0] == RyFrameCounter; }

    chartest::DrawnModels models_;
    RYCAMERA keptCamera_{};
    std::vector<uint8_t> image_;
    std::vector<uint8_t> region_ = std::vector<uint8_t>(4096);
    CutSceneData* data_ = nullptr;
    CharRecord puppet_, liveRecord_;
    CharListEntry liveEntry_;
    CharacterInstance live_;
    // The number of instances of the shared model with the live character's alone. Tests compare
    // against it to see whether a puppet was made, kept or let go.
    int32_t liveInstances_ = 0;
    LevelRecord level_;
    SceneAnimInstance instance_;
    LevelCutscene cutscene_;
    LevelCutscene* objects_[1] = {};
    LevelCutsceneSet set_;
    WorldInfo world_;
    WorldInfo* savedWorld_ = nullptr;
};

// Puppet and live character share one model definition, so the draw log tells them apart by order
// alone: the puppet is drawn first, then the live character.
TEST_F(CutsceneCharDrawTest, APuppetDrawsItsRecordAtTheActorsPlaceAndALiveCharacterIsMovedThere)
{
    EXPECT_EQ(cutscene_.actorStates[0].actor, &puppet_) << "the states hold the bound characters";
    // The live character holds an item, a piece the engine draws with its extras.
    gizmo_test::LitDrawScene pieces;
    ryLightSets.override = &litAt_; // the pieces' scene put its own in
    ItemType type;
    type.sceneObject.scene = pieces.Scene();
    type.sceneObject.special = gizmo_test::LitDrawScene::EngineOf(pieces.Piece());
    GizItem item;
    item.type = &type;
    ItemSlot held;
    held.item = &item;
    held.state = kSlotHeld;
    // The slot is a local linked into the fixture's live character, so it is unlinked again right
    // after the draw that needs it.
    live_.typeBlock.items.itemList.first = &held;
    CutsceneChar_Draw(0, &instance_, 1.0f, 0);
    CharInst* const puppet = cutscene_.actorStates[0].puppet;
    ASSERT_NE(puppet, nullptr) << "made at its first draw";
    EXPECT_EQ(puppet->charDef, models_.Definition()) << "an instance of the record's model";
    EXPECT_TRUE(DrawnThisFrame(puppet)) << "a puppet draws its own instance";
    EXPECT_FALSE(DrawnThisFrame(live_.animation.instance));
    EXPECT_TRUE(Shadows().empty()) << "a puppet is no character of the level: no shadow";
    CutsceneChar_Draw(1, &instance_, 1.0f, 0);
    live_.typeBlock.items.itemList.first = nullptr;
    EXPECT_TRUE(DrawnThisFrame(live_.animation.instance)) << "a live character draws its own instance";
    EXPECT_EQ(Shadows(), (std::vector<float>{2.0f})) << "a live character queues its shadow where it stands";
    const std::vector<Drawn> drawn = Draws();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_FLOAT_EQ(drawn[0].x, 1.0f) << "the first actor's initial x";
    EXPECT_FLOAT_EQ(drawn[0].opacity, 1.0f);
    EXPECT_FLOAT_EQ(drawn[1].x, 2.0f) << "the live character at the second actor's";
    EXPECT_FLOAT_EQ(live_.position[0], 2.0f);
    // More requests than two are accepted, and just the first two, the actors' own, are compared.
    ASSERT_GE(gLitAt.size(), 2u);
    EXPECT_EQ(std::vector<float>(gLitAt.begin(), gLitAt.begin() + 2), (std::vector<float>{1.0f, 2.0f}))
        << "each lit at its root";
    std::vector<gizmo_test::LitDraw> pieceDraws;
    for (const gizmo_test::LitDraw& d : pieces.Draws())
        if (d.piece >= 0) // the scene's own pieces, not the actors' model
            pieceDraws.push_back(d);
    ASSERT_EQ(pieceDraws.size(), 1u) << "only a live character has extras: its held item";
    EXPECT_FLOAT_EQ(pieceDraws[0].at[0], 2.0f) << "the item with its holder";
    EXPECT_FLOAT_EQ(puppet->frameTime, 1.0f / 30.0f) << "advanced by the frame";
    // Two actors were drawn but the count rose by one, since the live character already had an
    // instance.
    EXPECT_EQ(models_.Definition()->instanceCount, liveInstances_ + 1);
    EXPECT_FLOAT_EQ(drawn[1].opacity, 1.0f) << "opaque: one plain pass";
    EXPECT_EQ(ryRenderOptions.active, 0u);
    EXPECT_EQ(cutscene_.actorStates[0].current, 0) << "its own cutscene animation plays";

    // Placed: the placement moves the actor.
    instance_.state |= kSceneAnimPlaced;
    std::memcpy(instance_.origin, RyMtxIdentity, sizeof instance_.origin);
    // The actor's own x of 2 is moved by the placement's 10, so the draw, the character and its
    // shadow are all expected at 12.
    instance_.origin[12] = 10.0f;
    CutsceneChar_Draw(1, &instance_, 1.0f, 0);
    const std::vector<Drawn> placed = Draws();
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_FLOAT_EQ(placed[0].x, 12.0f);
    EXPECT_FLOAT_EQ(live_.position[0], 12.0f);
    EXPECT_EQ(Shadows(), (std::vector<float>{12.0f}));
}

// An opaque actor takes one pass. A see-through one takes two, so that its own back surfaces do
// not show through its front.
TEST_F(CutsceneCharDrawTest, BelowNinetyNineHundredthsTwoPassesDrawADepthOnlyThenABlendedModel)
{
    // The two values sit on either side of the rule: 0.98 needs two passes, while 0.99 itself
    // still counts as opaque because the comparison is a strict less-than.
    for (float alpha : {0.98f, 0.99f}) {
        // A mark the draw leaves alone unless it sets the parameters.
        ryRenderOptions.active = 7;
        ryRenderOptions.alpha = 0.5f;
        instance_.alpha = alpha;
        CutsceneChar_Draw(0, &instance_, 1.0f, 0);
        const std::vector<Drawn> drawn = Draws();
        if (alpha < 0.99f) {
            // The model draw has no depth-only mode: the first pass is the
            // model all but clear, the second the model at the actor's opacity.
            ASSERT_EQ(drawn.size(), 2u);
            EXPECT_NEAR(drawn[0].opacity, 0.01f, 1e-6f);
            EXPECT_NEAR(drawn[1].opacity, alpha, 1e-6f);
            EXPECT_EQ(ryRenderOptions.active, 0u) << "and the render parameters put back";
            EXPECT_FLOAT_EQ(ryRenderOptions.alpha, 1.0f);
            EXPECT_EQ(ryRenderStateFade.active, 0u) << "into the render state too";
        } else {
            // The marks 7 and 0.5 survive, which shows the plain pass does not even write the
            // parameters back to their defaults.
            EXPECT_EQ(drawn.size(), 1u);
            EXPECT_EQ(ryRenderOptions.active, 7u) << "one plain pass sets nothing";
            EXPECT_FLOAT_EQ(ryRenderOptions.alpha, 0.5f);
        }
    }
}

// Goes through the reasons for the hook to draw nothing, undoing each one before or after the
// next, and ends with an ordinary draw.
TEST_F(CutsceneCharDrawTest, NothingIsDrawnWithoutWorldSetStateOrRecordAndAHiddenLiveActorStillMoves)
{
    // Zeroed entries have visible at 0, and the instance's own actor list is what hides the two
    // actors here.
    CutSceneActorInstance shown[2] = {};
    instance_.actors = shown; // both hidden
    CutsceneChar_Draw(1, &instance_, 1.0f, 0);
    EXPECT_TRUE(Draws().empty());
    EXPECT_TRUE(Shadows().empty());
    EXPECT_FLOAT_EQ(live_.position[0], 2.0f) << "hidden, the character is still moved";
    shown[0].visible = shown[1].visible = 1;
    shown[0].alpha = shown[1].alpha = 255;

    // Index 2 is the first one past the two actors, and -1 is below the range. Both must be
    // refused before any state is looked up by index.
    CutsceneChar_Draw(2, &instance_, 1.0f, 0);  // no such actor
    CutsceneChar_Draw(-1, &instance_, 1.0f, 0);
    CutsceneChar_Draw(0, nullptr, 1.0f, 0);
    SceneAnimInstance other;
    std::memset(static_cast<void*>(&other), 0, sizeof other);
    other.base = data_;
    // This instance uses the same scene data as the fixture's, yet draws nothing, so sharing a
    // scene is not enough to be matched with a cutscene of the set.
    CutsceneChar_Draw(0, &other, 1.0f, 0); // not one of the set's cutscenes
    puppet_.definition = nullptr;
    CutsceneChar_Draw(0, &instance_, 1.0f, 0); // a record without its definition
    puppet_.definition = models_.Definition();
    cutscene_.actorStates[0].actor = nullptr;
    CutsceneChar_Draw(0, &instance_, 1.0f, 0); // an actor no character plays
    cutscene_.actorStates[0].actor = &puppet_;
    world_.cutscenes = nullptr;
    CutsceneChar_Draw(0, &instance_, 1.0f, 0);
    gCurrentWorld = nullptr;
    CutsceneChar_Draw(0, &instance_, 1.0f, 0);
    // One look covers all the calls since the actors were made visible again, so a single stray
    // draw among them fails here.
    EXPECT_TRUE(Draws().empty());
    gCurrentWorld = &world_;
    world_.cutscenes = &set_;
    // With everything restored the same call draws once, which shows the silence above came from
    // the conditions and not from a broken setup.
    CutsceneChar_Draw(0, &instance_, 1.0f, 0);
    EXPECT_EQ(Draws().size(), 1u);
}

// Follows one actor through its keys at frames 1, 11 and 21, with the draw's frame argument
// choosing the point on the track.
TEST_F(CutsceneCharDrawTest, TheActorsTracksMoveItRequestItsActionFadeItAndHideIt)
{
    // The live actor walks to x 10 by frame 11, where it asks for action 2
    // at half opacity, and is hidden from frame 21 on.
    cu2test::Cu2 scene(12);
    scene.Actors({{"Hero", CU2_ACTOR_VISIBLE | CU2_ACTOR_KEEP_STATE}, {"Guard", CU2_ACTOR_VISIBLE}});
    // In each row the first number is the frame and the second the x. The sixth shows or hides the
    // actor, the next two give the action and its start frame, and the eleventh is the opacity.
    scene.ActorTracks(1, {{1, 0, 0, 0, 0, 1, 0, 1, 0, 1, 1, 0},
                          {11, 10, 0, 0, 0, 1, 2, 5, 0, 1, 0.5f, 0},
                          {21, 10, 0, 0, 0, 0, 2, 5, 0, 1, 0.5f, 0}});
    std::vector<uint8_t> image = scene.bytes;
    CutSceneData* data = CutScene_FromImage(image.data(), uint32_t(image.size()), nullptr, nullptr, 0);
    ASSERT_NE(data, nullptr);
    data->actors[0].character = &puppet_;
    data->actors[1].character = &live_;
    instance_.base = instance_.current = data;
    // The states are built anew from the start of the same region. No draw has run yet in this
    // test, so the ones they replace hold no puppet.
    uint8_t* cursor = region_.data();
    LevelCutscene_CreateActorStates(&cutscene_, &cursor, region_.data() + region_.size());
    const CutsceneObjectState& state = cutscene_.actorStates[1];

    // Frame 6 is halfway between the keys at 1 and 11, so x is 5 and the opacity is 1 - 0.5 * 0.5
    // = 0.75.
    CutsceneChar_Draw(1, &instance_, 6.0f, 0);
    std::vector<Drawn> drawn = Draws();
    ASSERT_EQ(drawn.size(), 2u) << "three quarters opaque: two passes";
    EXPECT_FLOAT_EQ(drawn[1].x, 5.0f);
    EXPECT_NEAR(drawn[1].opacity, 0.75f, 1e-6f);
    EXPECT_FLOAT_EQ(live_.position[0], 5.0f);
    EXPECT_EQ(state.current, 0) << "its own cutscene animation until the track asks";

    // The request and the first step happen within the same draw: the action starts at frame 5 and
    // a thirtieth of a second adds two frames, giving 7.
    CutsceneChar_Draw(1, &instance_, 11.0f, 0);
    drawn = Draws();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_FLOAT_EQ(drawn[1].x, 10.0f);
    EXPECT_NEAR(drawn[1].opacity, 0.5f, 1e-6f);
    EXPECT_EQ(state.requested, 2);
    EXPECT_EQ(state.current, 2) << "no blend time: at once";
    EXPECT_FLOAT_EQ(state.currentFrame, 7.0f) << "from the track's start frame 5, stepped 2 frames at speed 1";
    // The last argument freezes the scene. The actor is still drawn, but its action stays on frame
    // 7.
    CutsceneChar_Draw(1, &instance_, 11.0f, 1);
    EXPECT_FLOAT_EQ(state.currentFrame, 7.0f) << "frozen: the action does not run";
    // Two more frames would make 9, past the exit at 8, so the frame is held at 8.
    CutsceneChar_Draw(1, &instance_, 11.0f, 0);
    EXPECT_FLOAT_EQ(state.currentFrame, 8.0f) << "held at the exit of an action that does not loop";
    models_.Action()->cycle = 1;
    // Looping is read from the action at each draw. From 8 the step reaches 10, and taking off the
    // range of 8 - 1 = 7 leaves 3.
    CutsceneChar_Draw(1, &instance_, 11.0f, 0);
    EXPECT_FLOAT_EQ(state.currentFrame, 3.0f) << "a looping one wraps past its exit";

    Draws();
    Shadows();
    // The character is moved away first, so finding it at 10 afterwards can only be the work of
    // the next draw.
    live_.position[0] = 0.0f;
    // Frame 25 lies past the last key, so the actor keeps that key's x of 10 and its hidden state.
    CutsceneChar_Draw(1, &instance_, 25.0f, 0);
    EXPECT_TRUE(Draws().empty()) << "the show track hides it";
    EXPECT_TRUE(Shadows().empty());
    EXPECT_FLOAT_EQ(live_.position[0], 10.0f) << "hidden, the character is still moved";

    // The finished animation leaves the character where its track ends.
    live_.position[0] = 0.0f;
    CutsceneActor_PlaceCharacter(&instance_, 1, 30.0f);
    EXPECT_FLOAT_EQ(live_.position[0], 10.0f);
    // The fixture's scene goes back into the instance before the local one is released, so
    // teardown does not meet released data.
    instance_.base = instance_.current = data_;
    CutScene_ReleaseData(data);
}

// The level's cutscenes install the actor redirect: the states take the
// characters of bound actors only, and a reset asks again.
TEST_F(CutsceneCharDrawTest, TheActorStatesTakeTheirCharactersThroughTheActorRedirect)
{
    cu2test::Cu2 scene(12);
    scene.Actors({{"Hero", CU2_ACTOR_VISIBLE | CU2_ACTOR_KEEP_STATE}, {"Guard", CU2_ACTOR_VISIBLE}});
    std::vector<uint8_t> image = scene.bytes;
    CutSceneData* data = CutScene_FromImage(image.data(), uint32_t(image.size()), nullptr, nullptr, 0);
    ASSERT_NE(data, nullptr);
    data->actors[0].character = &puppet_;
    data->actors[1].character = &live_;
    const CutsceneActorRedirectHook kept = cutSceneHooks.actorRedirect.load();
    cutSceneHooks.actorRedirect.store(CutsceneActor_Redirect);
    // The states from setup were made without the redirect. They are released so that the new ones
    // are created with it installed.
    LevelCutscene_ReleaseActorStates(&cutscene_);
    instance_.base = instance_.current = data;
    uint8_t* cursor = region_.data();
    LevelCutscene_CreateActorStates(&cutscene_, &cursor, region_.data() + region_.size());
    ASSERT_EQ(cutscene_.actorStateCount, 2);
    EXPECT_EQ(cutscene_.actorStates[0].actor, &puppet_) << "bound: its character";
    EXPECT_EQ(cutscene_.actorStates[1].actor, nullptr) << "not bound: no character plays it";
    // The flag is changed in the scene's record after the states were made. The state keeps its
    // null character until the reset asks the redirect again.
    data->actors[1].record[88] |= CU2_ACTOR_KEEP_STATE;
    CutsceneAnim_ResetActors(&instance_);
    EXPECT_EQ(cutscene_.actorStates[1].actor, &live_) << "bound since: read again";
    EXPECT_EQ(SceneAnim_ActorBinding(&instance_, 2), nullptr) << "past the scene's actors";

    // The redirect is put back before the states are rebuilt, so the fixture's states take their
    // characters directly, as in setup. Rebuilding from the first scene also comes before the
    // local scene's release.
    cutSceneHooks.actorRedirect.store(kept);
    LevelCutscene_ReleaseActorStates(&cutscene_);
    instance_.base = instance_.current = data_;
    cursor = region_.data();
    LevelCutscene_CreateActorStates(&cutscene_, &cursor, region_.data() + region_.size());
    CutScene_ReleaseData(data);
}

// The Guard is actor 0 in the source scene and actor 1 in the fixture's, so the two cannot be
// paired by index.
TEST_F(CutsceneCharDrawTest, WhileBlendingFromAnotherSceneTheActorIsDrawnBetweenItsTwoPlaces)
{
    // The scene blended from has its Guard at x 20.
    cu2test::Cu2 scene(12);
    scene.Actors({{"Guard", CU2_ACTOR_VISIBLE}});
    scene.ActorTracks(0, {{1, 20, 0, 0, 0, 1, 0, 1, 0, 1, 1, 0}});
    std::vector<uint8_t> image = scene.bytes;
    CutSceneData* data = CutScene_FromImage(image.data(), uint32_t(image.size()), nullptr, nullptr, 0);
    ASSERT_NE(data, nullptr);
    SceneAnimInstance from;
    std::memset(static_cast<void*>(&from), 0, sizeof from);
    from.base = from.current = data;
    from.time = 1.0f;
    CutScene_ResetBlendPool();
    instance_.blendSlot = 255;
    ASSERT_EQ(CutScene_BeginBlend(&from, &instance_, 1.0f, 0), 1);
    // The weight is set by hand to make the result exact. It is the source's share: 2 + 18 * 0.25
    // = 6.5, and a weight of 0 would leave the actor at its own place.
    instance_.blendWeight = 0.25f;
    CutsceneChar_Draw(1, &instance_, 1.0f, 0);
    std::vector<Drawn> drawn = Draws();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_FLOAT_EQ(drawn[0].x, 2.0f + (20.0f - 2.0f) * 0.25f);
    CutsceneChar_Draw(0, &instance_, 1.0f, 0);
    drawn = Draws();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_FLOAT_EQ(drawn[0].x, 1.0f) << "the Hero has no source object";
    // The source is a local of this test, so the fixture's instance must stop pointing at it
    // before the test ends.
    instance_.blendSource = nullptr;
    CutScene_ResetBlendPool();
    CutScene_ReleaseData(data);
}

// Follows a puppet's life from the first draw, through resets with a changed and an unchanged
// character, to the release.
TEST_F(CutsceneCharDrawTest, APuppetKeepsOneInstanceUntilReleasedAndAResetClearsTheActionState)
{
    EXPECT_EQ(instance_.objectStates, cutscene_.actorStates) << "the states are the instance's object states";
    CutsceneChar_Draw(0, &instance_, 1.0f, 0);
    CharInst* const puppet = cutscene_.actorStates[0].puppet;
    ASSERT_NE(puppet, nullptr);
    EXPECT_FLOAT_EQ(puppet->frameTime, 1.0f / 30.0f);
    // The scene frame moves on to 2, yet the time handed to the puppet is 0, so freezing is
    // decided by the flag and not by the frame.
    CutsceneChar_Draw(0, &instance_, 2.0f, 1); // frozen: the pose does not advance
    EXPECT_EQ(cutscene_.actorStates[0].puppet, puppet) << "one instance";
    EXPECT_FLOAT_EQ(puppet->frameTime, 0.0f);
    EXPECT_EQ(models_.Definition()->instanceCount, liveInstances_ + 1);

    CutsceneObjectState& st = cutscene_.actorStates[0];
    st.requested = 4;
    st.current = 3;
    st.flags = 1;
    // A null actor makes the binding read by the reset look like a change of character, which is
    // what makes it drop the puppet.
    st.actor = nullptr;
    CutsceneAnim_ResetActors(&instance_);
    EXPECT_EQ(st.requested, 255);
    EXPECT_EQ(st.current, 0);
    EXPECT_EQ(st.flags, 0);
    EXPECT_EQ(st.actor, &puppet_) << "read again from the scene's binding";
    EXPECT_EQ(st.puppet, nullptr);
    EXPECT_EQ(models_.Definition()->instanceCount, liveInstances_)
        << "another character took the actor: its instance went";
    CutsceneChar_Draw(0, &instance_, 1.0f, 0);
    CharInst* const again = st.puppet;
    ASSERT_NE(again, nullptr);
    // This time the state's actor already equals the scene's binding, so the reset clears the
    // action and leaves the puppet alone.
    CutsceneAnim_ResetActors(&instance_);
    EXPECT_EQ(st.puppet, again) << "the same character keeps it";
    EXPECT_EQ(models_.Definition()->instanceCount, liveInstances_ + 1);

    // A see-through live character queues its shadow with the blended pass only.
    Draws();
    Shadows();
    instance_.alpha = 0.5f;
    CutsceneChar_Draw(1, &instance_, 1.0f, 0);
    EXPECT_EQ(Draws().size(), 2u);
    EXPECT_EQ(Shadows(), (std::vector<float>{2.0f})) << "one shadow for the two passes";

    // The release also clears the pointers on both the cutscene and its instance, so the draw
    // below finds no state and does nothing.
    LevelCutscene_ReleaseActorStates(&cutscene_);
    EXPECT_EQ(models_.Definition()->instanceCount, liveInstances_) << "the release lets the puppet go";
    EXPECT_EQ(instance_.objectStates, nullptr);
    EXPECT_EQ(cutscene_.actorStates, nullptr);
    Draws();
    CutsceneChar_Draw(0, &instance_, 1.0f, 0);
    EXPECT_TRUE(Draws().empty());
}

// The area's models go before a level's cutscenes do: the set's puppets let
// go of their instances of them first, the states stay and a later draw makes
// a new one.
TEST_F(CutsceneCharDrawTest, ReleasingTheSetsPuppetsLetsGoOfTheirModelsAndKeepsTheStates)
{
    // Taken before the first draw, so it counts no puppet yet.
    const int32_t before = models_.Definition()->instanceCount;
    CutsceneChar_Draw(0, &instance_, 1.0f, 0);
    ASSERT_NE(cutscene_.actorStates[0].puppet, nullptr);
    EXPECT_EQ(models_.Definition()->instanceCount, before + 1);
    LevelCutscenes_ReleasePuppets(&set_);
    EXPECT_EQ(cutscene_.actorStates[0].puppet, nullptr);
    EXPECT_EQ(models_.Definition()->instanceCount, before) << "the model has no instance of the puppet left";
    EXPECT_EQ(cutscene_.actorStates[0].actor, &puppet_) << "the state keeps its character";
    LevelCutscenes_ReleasePuppets(&set_); // twice is harmless
    LevelCutscenes_ReleasePuppets(nullptr);
    // Empties the log, so the last check sees the new puppet's draw and not the first one's.
    Draws();
    CutsceneChar_Draw(0, &instance_, 1.0f, 0);
    EXPECT_NE(cutscene_.actorStates[0].puppet, nullptr) << "made again at the next draw";
    EXPECT_FALSE(Draws().empty());
}

TEST_F(CutsceneCharDrawTest, AFinishedAnimationLeavesItsLiveCharactersAtTheirActorsPlaces)
{
    // Finishing the animation reaches the placing function through this hook, so the test covers
    // the wiring as well as the function.
    cutSceneHooks.objectEnd.store(CutsceneActor_PlaceCharacter);
    instance_.blendSlot = 255;
    instance_.frames = 30.0f;
    instance_.state |= kSceneAnimPlaced;
    std::memcpy(instance_.origin, RyMtxIdentity, sizeof instance_.origin);
    instance_.origin[12] = 10.0f;
    // The actor's x of 2 plus the placement's 10 puts the live character at 12.
    SceneAnim_Finish(&instance_);
    EXPECT_FLOAT_EQ(live_.position[0], 12.0f) << "the live actor, placed";
    EXPECT_FLOAT_EQ(live_.model[12], 12.0f) << "its matrix too";
    EXPECT_TRUE(Draws().empty()) << "placing draws nothing";
    EXPECT_TRUE(Shadows().empty());

    // A bound actor (a puppet) is not a character of the level: left alone.
    live_.position[0] = 0.0f;
    CutsceneActor_PlaceCharacter(&instance_, 0, 30.0f);
    CutsceneActor_PlaceCharacter(&instance_, 5, 30.0f);
    CutsceneActor_PlaceCharacter(nullptr, 1, 30.0f);
    EXPECT_FLOAT_EQ(live_.position[0], 0.0f);
    // Teardown restores just the actor redirect among the hooks, so the end hook stored above is
    // dealt with here.
    CutSceneHooks_Reset();
}

} // namespace

namespace {

// Checks the order as well as the number of draws: the actor itself comes first, then its mirror
// image.
TEST_F(CutsceneCharDrawTest, OverReflectingGroundTheActorIsDrawnAgainMirroredWithoutASecondShadow)
{
    // The terrain table is global, so the entry is saved here and written back once both kinds of
    // ground have been tried.
    const TerrainEntry saved = gTerrain[9];
    gTerrain[9].flags = 0x2;
    // A physics plate of surface type 9 whose top is at -0.5 under the actors.
    KineAgentTable_Fill();
    KineSolver::Create();
    auto world = std::make_unique<KineScene>(64);
    KineMatrix at = KineIdentity();
    // The plate's centre is at -0.75 and its half height is 0.25, which puts its top at -0.5.
    at.row[3] = KineVec(0.0f, -0.75f, 0.0f);
    std::unique_ptr<RigidBody> plate(kinetest::MakeBoxBody(KineVec(50.0f, 0.25f, 50.0f, 0), at, 0.0f));
    // The material number is the index into the terrain table, and so ties the plate to the entry
    // whose flags were just set.
    plate->geom->material = 9;
    world->AddEntity(plate.get());
    Collision_SetWorld(world.get());
    CutsceneChar_Draw(1, &instance_, 1.0f, 0);
    const std::vector<Drawn> drawn = Draws();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_FLOAT_EQ(drawn[0].y, 0.0f);
    EXPECT_FLOAT_EQ(drawn[1].x, 2.0f);
    // Mirroring y 0 in a plane at -0.5 gives 2 * -0.5 - 0 = -1, while x is unchanged.
    EXPECT_FLOAT_EQ(drawn[1].y, -1.0f) << "mirrored in the ground at -0.5";
    EXPECT_EQ(Shadows(), (std::vector<float>{2.0f})) << "the mirror image queues no shadow";
    EXPECT_FALSE(drawn[0].overridden);
    EXPECT_TRUE(drawn[1].overridden) << "the mirror image in the override pass";
    EXPECT_EQ(ryRndrOverrideFlag, 0u) << "the pass ends after it";

    gTerrain[9].flags = 0x4; // ground that does not reflect
    CutsceneChar_Draw(1, &instance_, 1.0f, 0);
    EXPECT_EQ(Draws().size(), 1u);
    gTerrain[9] = saved;
    Collision_SetWorld(nullptr);
    // The test owns the plate and the scene only refers to it. The plate is destroyed before the
    // scene, so it has to be taken out first.
    world->RemoveEntity(plate.get());
}

} // namespace
