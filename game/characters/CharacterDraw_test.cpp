#include "game/app/SpecialDrawsTestSupport_test.h"
#include "game/characters/BlobShadows.h"
#include "game/actions/SpecialMoves.h"
#include "game/characters/CharacterDraw.h"
#include "game/gizmos/GizmoGrapple.h"
#include "game/gizmos/GizmoGrappleHang.h"
#include "game/gizmos/GrappleCharacter.h"
#include "game/gizmos/GizmoLedgeHang.h"
#include "game/gizmos/LedgeCharacter.h"
#include "game/characters/CharacterHands.h"
#include "game/characters/CharacterTestSupport_test.h"
#include "game/characters/DrawnModelsTestSupport_test.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharIcons.h"
#include "game/gizmos/GizmoLightBeam.h"
#include "game/gizmos/GizmoUse.h"
#include "game/gizmos/GizmoGroundTestSupport_test.h"
#include "game/gizmos/LitDrawTestSupport_test.h"
#include "game/gizmos/UseRings.h"
#include "game/transitions/ScreenDrawsTestSupport_test.h"
#include "ry2api/ry3d/DrawnSceneTestSupport_test.h"
#include "game/app/GameDrawing.h"
#include "game/hud/WorldText.h"
#include "game/pickups/CrestIcons.h"
#include "game/characters/UseTargets.h"
#include "game/items/GizItem.h"
#include "game/items/ItemTypes.h"
#include "game/levels/CharacterLightingApply.h"
#include "game/characters/CharacterTint.h"
#include "game/levels/Terrain.h"
#include "gameapi/effects/objects/VfxInstances.h"
#include "gameapi/effects/objects/VfxThing.h"
#include "gameapi/keyword-files/EffectScript.h"
#include "gameapi/keyword-files/EffectScriptTestSupport_test.h"
#include "gameapi/levels/LevelContainer.h"
#include "game/levels/GameWorld.h"
#include "game/levels/SpecialNames.h"
#include "game/app/GameServices.h"
#include "game/chartypes/CharRecords.h"
#include "game/levels/LevelLights.h"
#include "game/characters/CharacterCombat.h"
#include "game/extras/Extras.h"
#include "game/actions/Minecarts.h"
#include "gameapi/charsys/CharSysFrameTestSupport_test.h"
#include "gameapi/charsys/CharAttachmentInst.h"
#include "gameapi/charsys/CharInst.h"
#include "gameapi/framework/RenderFlag.h"
#include "gameapi/kine/CollisionQueries.h"
#include "ry2api/rycore/rygroundlight.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/ry3d/rybillboards.h"
#include "ry2api/ry3d/rycamerapool.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/ryrenderstate.h"
#include "game/levels/ZoneVisibility.h"
#include "game/levels/DrawnLinesTestSupport_test.h"

#include <array>
#include <cmath>
#include <cstring>

using chartest::CharacterLevelTest;

namespace {

// The level's effect player with two looping effects (0 and 1), set into the
// world for as long as the player lives.
struct TimerEffectPlayer {
    explicit TimerEffectPlayer(WorldInfo& world) : world_(world)
    {
        EffectScriptTest_LoadWithMark("Begin Sparkle\nCallback Mark 0\nWaitUntil 100\nEnd\n"
                                      "Begin Glow\nCallback Mark 0\nWaitUntil 100\nEnd\n",
                                      [](void*, float) {});
        thing = new VfxThing(&container);
        thing->set = VfxSet_Create();
        container.vfxThing = thing;
        world_.container = &container;
    }
    ~TimerEffectPlayer()
    {
        world_.container = nullptr;
        container.vfxThing = nullptr;
        delete thing;
        EffectScript_Release();
    }
    WorldInfo& world_;
    LevelContainer container{"Level", nullptr};
    VfxThing* thing = nullptr;
};

class CharacterDrawTest : public CharacterLevelTest {
protected:
    void SetUp() override
    {
        CharacterLevelTest::SetUp();
        // Every model draw makes the character's lighting current.
        Keep(GameLightState);
        Keep(gSpecialMoves);
        Keep(gVehicleAreaFlag);
        Keep(gCurrentWorld);
        Keep(gSplitPassCastId);
        Keep(gCharacterExtrasOn);
        Keep(ryFrameState.currentCamera);
        Keep(ryRendererMode);
        Keep(ryGroundLight);
        gFixedActions.dropIn = 34;
        gFixedActions.dropOut = 35;
        gFixedActions.teleport = 14;
        gFixedActions.eaten = 56;
        gFixedActions.beenTakenOver = 58;
        gFixedActions.ledge = 87;
        gFixedActions.specialMoveVictim = 47;
        gFixedActions.frozen = 29;
        world.level = &level;
        gCurrentWorld = &world;
        gVehicleAreaFlag = 0;
        RyBillboardsInit();
        RemakeModels();
    }
    void TearDown() override
    {
        DropModels();
        CharacterLevelTest::TearDown();
    }
    // Every character made is an instance of a model whose draws the engine
    // keeps; a fixture whose own read-back scene is made after this one makes
    // the models again after it (the model's material in the pool then current).
    void RemakeModels()
    {
        DropModels();
        if (!WithModels())
            return;
        models_ = std::make_unique<chartest::DrawnModels>();
        ASSERT_TRUE(models_->Ok());
    }
    void DropModels()
    {
        // A locator model made after the drawn models puts their services back: it goes first.
        DropLocators();
        for (int32_t i = 0; i < kCharacterPoolSize; ++i)
            pool->instances[i].animation.instance = nullptr;
        models_.reset();
    }
    // The game's table tests draw things only: their characters' instances have no model.
    virtual bool WithModels() const { return true; }

    // The model's draws the engine was given, in order: where, and how opaque.
    std::vector<chartest::DrawnModels::Draw> Draws() const
    {
        return models_ ? models_->Draws() : std::vector<chartest::DrawnModels::Draw>{};
    }
    void ClearDraws()
    {
        if (models_)
            models_->Clear();
    }
    // Where each draw was, across (x).
    std::vector<float> DrawnAcross() const
    {
        std::vector<float> out;
        for (const chartest::DrawnModels::Draw& d : Draws())
            out.push_back(d.matrix[12]);
        return out;
    }
    // The model's layers that show its part.
    static constexpr uint32_t kShown = chartest::DrawnModels::kLayers;
    // A new instance of the drawn model (none without the models).
    CharInst* NewInstance() { return models_ ? models_->NewInstance() : nullptr; }
    // Whether the instance was drawn since the frame began (its view's stamp is this frame's).
    static bool DrawnThisFrame(const CharInst* instance) { return instance->viewStamps[0] == RyFrameCounter; }
    static void ForgetDrawn(CharInst* instance) { instance->viewStamps[0] = 0; }

    // An active character standing at the point, drawn in mode 2 (yaw basis).
    CharacterInstance* Make(float x, float y, float z)
    {
        CharacterInstance* c = Take();
        c->stateFlags |= kCharInUse | kCharActive;
        c->position[0] = x;
        c->position[1] = y;
        c->position[2] = z;
        c->scale = 1.0f;
        c->placementByte = 2;
        c->typeBlock.action.id = -1;
        c->groundHeight = kNoCoordinate;
        c->reflectionPlane = kNoCoordinate;
        c->animation.instance = models_ ? NewInstance() : &bare_[c->index];
        c->layerMask = chartest::DrawnModels::kLayers; // the model's part shown
        if (models_)
            models_->NextFrame(); // a frame after the instance was made: its layers are posed afresh
        // Drawn where it stands until the draw state is built.
        std::memcpy(c->model, RyMtxIdentity, sizeof c->model);
        c->model[12] = x;
        c->model[13] = y;
        c->model[14] = z;
        return c;
    }

    // A camera at (0, 2, -10) looking along +Z.
    void LookAtOrigin(float farDistance)
    {
        RYCAMERA cam{};
        std::memcpy(cam.world, RyMtxIdentity, sizeof cam.world);
        cam.world[13] = 2.0f;
        cam.world[14] = -10.0f;
        cam.fov = 1.2f;
        cam.aspect = 0.75f;
        cam.nearDist = 0.1f;
        cam.farDist = farDistance;
        RyCameraSet(&ryFrameState, &cam, 0);
    }

    WorldInfo world;
    LevelRecord level;
    std::unique_ptr<chartest::DrawnModels> models_;
    CharInst bare_[kCharacterPoolSize];
};

float Length3(const float* v)
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// ---- the draw state -----------------------------------------------------------

TEST_F(CharacterDrawTest, RecordsNotTakenAndActiveOnlyGetTheNotVisibleBit)
{
    CharacterInstance* inactive = Make(0, 0, 0);
    inactive->stateFlags = kCharInUse;
    inactive->sideFlags = 0;
    inactive->mirrorValid = 7;
    CharacterInstance* active = Make(1, 0, 0);
    Characters_UpdateDrawState();
    EXPECT_EQ(inactive->sideFlags, kCharNotVisible);
    EXPECT_EQ(inactive->mirrorValid, 7); // untouched
    EXPECT_EQ(active->sideFlags & kCharNotVisible, 0u);
    EXPECT_FLOAT_EQ(active->model[12], 1.0f);
}

TEST_F(CharacterDrawTest, AHideCounterOfThreeSkipsExactlyThreeFrames)
{
    CharacterInstance* c = Make(0, 0, 0);
    c->hideCounter = 3;
    for (int frame = 1; frame <= 4; ++frame) {
        Characters_UpdateDrawState();
        EXPECT_EQ((c->sideFlags & kCharNotVisible) != 0, frame <= 3) << frame;
    }
}

TEST_F(CharacterDrawTest, EatenAndTakenOverCharactersAreSkippedAndALedgeHangerIsDrawnAtTheHangPoint)
{
    CharacterInstance* eaten = Make(0, 0, 0);
    eaten->typeBlock.action.id = 56;
    CharacterInstance* taken = Make(1, 0, 0);
    taken->typeBlock.action.id = 58;
    CharacterInstance* hanging = Make(2, 0, 0);
    hanging->typeBlock.action.id = 87;
    // Its hang record: the body a box's height under the hang point, just back from the ledge.
    Keep(gLedgeHangIds);
    gLedgeHangIds.ledgeAction = 87;
    LedgeHanger* h = LedgeCharacter_Hanger(hanging);
    ASSERT_NE(h, nullptr);
    h->grab.bboxMinY = 0.0f;
    h->grab.bboxMaxY = 1.0f;
    h->grab.ledgeHangPoint[0] = 5.0f;
    h->grab.ledgeHangPoint[1] = 4.0f;
    h->grab.ledgeHangPoint[2] = 4.0f;
    Characters_UpdateDrawState();
    EXPECT_NE(eaten->sideFlags & kCharNotVisible, 0u);
    EXPECT_NE(taken->sideFlags & kCharNotVisible, 0u);
    EXPECT_EQ(hanging->sideFlags & kCharNotVisible, 0u);
    EXPECT_NEAR(hanging->model[12], 5.0f, 1e-5f);
    EXPECT_FLOAT_EQ(hanging->model[13], 3.0f);
    EXPECT_NEAR(hanging->model[14], 4.0f - 0.008f, 1e-5f);
    LedgeCharacter_Clear();
}

// The grapple's view point places a character in the grapple actions: one that
// holds no grapple is drawn where it stands.
TEST_F(CharacterDrawTest, AGrapplerWithoutAGrappleIsDrawnWhereItStands)
{
    gFixedActions.grapple = 68;
    gFixedActions.grappleCatch = 99;
    for (int16_t action : {int16_t(68), int16_t(99)}) {
        CharacterInstance* c = Make(2.0f, 1.0f, -3.0f);
        c->typeBlock.action.id = action;
        Characters_UpdateDrawState();
        EXPECT_EQ(c->sideFlags & kCharNotVisible, 0u) << action;
        EXPECT_FLOAT_EQ(c->model[12], 2.0f) << action;
        EXPECT_FLOAT_EQ(c->model[13], 1.0f) << action;
        EXPECT_FLOAT_EQ(c->model[14], -3.0f) << action;
    }

    // Hanging on a rope (phase 1 of Grapple): drawn at the hang point lowered by its height.
    Keep(gGrappleHangIds);
    gGrappleHangIds.grappleAction = 68;
    gGrappleHangIds.grappleCatchAction = 99;
    GizmoGrapple grapple;
    CharacterInstance* hanging = Make(0.0f, 0.0f, 0.0f);
    hanging->typeBlock.action.id = 68;
    GrappleHanger* h = Character_GrappleHanger(hanging);
    ASSERT_NE(h, nullptr);
    h->actionObject = &grapple;
    h->actionId = 68;
    h->actionPhase = 1;
    h->height = 1.5f;
    h->grappleHangPoint[0] = 4.0f, h->grappleHangPoint[1] = 6.0f, h->grappleHangPoint[2] = 1.0f;
    Characters_UpdateDrawState();
    EXPECT_FLOAT_EQ(hanging->model[12], 4.0f);
    EXPECT_FLOAT_EQ(hanging->model[13], 4.5f);
    EXPECT_FLOAT_EQ(hanging->model[14], 1.0f);
    GrappleCharacter_Clear();
}

TEST_F(CharacterDrawTest, DropInGrowsAlongAQuarterSineWhileTheOffsetShrinks)
{
    CharacterInstance* c = Make(0, 0, 0);
    c->typeBlock.action.id = 34; // the drop-in, a second long here
    c->typeBlock.action.value = 1.0f;
    entries[0].radius = 0.4f;
    entries[0].modelScale = 1.0f;
    const float expectedOffset = 7.5f * 0.4f;
    for (float t : {0.0f, 0.25f, 0.5f, 1.0f}) {
        c->typeBlock.action.timer = t;
        const float drop = std::sin(t * 1.5707964f);
        Characters_UpdateDrawState();
        if (t == 0.0f) {
            EXPECT_NE(c->sideFlags & kCharNotVisible, 0u) << "the first frame hides it";
            EXPECT_EQ(c->visible, 0);
            continue;
        }
        EXPECT_NEAR(Length3(&c->model[0]), drop, 1e-5f);
        // Yaw 0: the yaw basis turns (0, 0, 1) onto (0, 0, -1).
        EXPECT_NEAR(c->model[14], -(1.0f - drop) * expectedOffset, 1e-4f) << t;
    }
    EXPECT_NEAR(c->model[14], 0.0f, 1e-6f);
}

// The drawn model carries the stunt's turn: a grounded Turn at its end is drawn half a turn
// about the vertical from the same character standing, its position kept.
TEST_F(CharacterDrawTest, AStuntingCharacterIsDrawnTurnedByItsStunt)
{
    CharacterInstance* c = Make(1.0f, 0, 2.0f);
    Characters_UpdateDrawState();
    Characters_UpdateDrawState();
    float standing[16];
    std::memcpy(standing, c->model, sizeof standing);
    c->typeBlock.action.id = 41; // Turn
    c->typeBlock.action.value = 2.0f;
    c->typeBlock.action.timer = 0.0f;
    Characters_UpdateDrawState();
    for (int i : {0, 2, 8, 10})
        EXPECT_NEAR(c->model[i], -standing[i], 1e-3f) << i;
    for (int i : {5, 12, 13, 14})
        EXPECT_NEAR(c->model[i], standing[i], 1e-4f) << i;
}

TEST_F(CharacterDrawTest, ModeFiveTakesTheExternalMatrixAndIgnoresThePosition)
{
    CharacterInstance* c = Make(9, 9, 9);
    c->placementByte = 5;
    std::memcpy(c->externalMatrix, RyMtxIdentity, sizeof c->externalMatrix);
    c->externalMatrix[12] = 1.0f;
    c->externalMatrix[13] = 2.0f;
    c->externalMatrix[14] = 3.0f;
    Characters_UpdateDrawState();
    EXPECT_FLOAT_EQ(c->model[12], 1.0f);
    EXPECT_FLOAT_EQ(c->model[13], 2.0f);
    EXPECT_FLOAT_EQ(c->model[14], 3.0f);
    EXPECT_FLOAT_EQ(c->model[0], -1.0f); // pre-turned half a turn
    c->placementByte = 4;
    Characters_UpdateDrawState();
    EXPECT_FLOAT_EQ(c->model[12], 10.0f);
}

TEST_F(CharacterDrawTest, TheMirrorExistsOnlyBelowTheReflectionRangeByte)
{
    level.reflectRange = 10;
    CharacterInstance* c = Make(0, 0, 0);
    c->mirrorAxis = 2;
    c->reflectionPlane = -1.0f;
    for (float distance : {9.9f, 10.0f, 50.0f}) {
        c->cameraDistance = distance;
        Characters_UpdateDrawState();
        EXPECT_EQ(c->mirrorValid != 0, distance < 10.0f) << distance;
    }
    c->cameraDistance = 5.0f;
    Characters_UpdateDrawState();
    EXPECT_FLOAT_EQ(c->mirrorMatrix[13], -2.0f); // y 0 mirrored in y = -1
}

// The view test takes the model's bounds under the model, mirror and ground
// matrices: any one of them in view shows the character; none hides it and
// declares the mirror and ground matrices invalid again.
TEST_F(CharacterDrawTest, AFailedViewTestDeclaresTheGroundMatrixInvalidAgain)
{
    LookAtOrigin(100.0f);
    game::test::LocatorModel model(1);
    ASSERT_NE(model.scene, nullptr);
    CharacterInstance* c = Make(0, 0, 0);
    c->record = &model.record;
    c->sideFlags |= kCharGroundMatrixWanted;
    c->mirrorAxis = 2;
    c->cameraDistance = 1.0f;
    struct Case {
        const char* label;
        float y, plane, ground; // the character's height, its reflection plane's and its ground's
        bool seen;
    } cases[] = {
        {"in view", 0.0f, -1.0f, 0.0f, true},
        {"above the view, its mirror image in it", 30.0f, 15.0f, 30.0f, true},
        {"above the view, its ground in it", 30.0f, 60.0f, 0.0f, true},
        {"above the view, its image and ground too", 30.0f, 60.0f, 30.0f, false},
    };
    for (const Case& k : cases) {
        c->position[1] = k.y;
        c->reflectionPlane = k.plane;
        c->groundHeight = k.ground;
        c->flags4536 &= ~0x2000000u;
        Characters_UpdateDrawState();
        EXPECT_EQ((c->sideFlags & kCharNotVisible) == 0, k.seen) << k.label;
        EXPECT_EQ((c->flags4536 & 0x2000000u) != 0, k.seen) << k.label << ": the ground matrix";
        EXPECT_EQ(c->mirrorValid != 0, k.seen) << k.label;
        if (k.seen) {
            EXPECT_FLOAT_EQ(c->groundMatrix[13], k.ground + 0.005f) << k.label;
        }
    }
    c->record = nullptr;
}

TEST_F(CharacterDrawTest, TheFarDistanceIsFiftyInAVehicleAreaAndTwentyElsewhere)
{
    EXPECT_FLOAT_EQ(Characters_DrawDistance(), 20.0f);
    gVehicleAreaFlag = 1;
    EXPECT_FLOAT_EQ(Characters_DrawDistance(), 50.0f);
}

TEST_F(CharacterDrawTest, ACharacterInNoZoneCountsAsSeenAndAnUnseenZoneHidesUnpairedCharacters)
{
    // The level's visibility table: zone 1 alone is seen.
    Keep(ZoneVisibilityTable);
    Keep(ZoneVisibilityCount);
    uint8_t zones[3] = {0, 1, 0};
    ZoneVisibilityTable = zones;
    ZoneVisibilityCount = 3;
    CharacterInstance* none = Make(0, 0, 0);
    none->flags4532 |= 0x40000000u;
    none->sceneZone = -1;
    CharacterInstance* hidden = Make(1, 0, 0);
    hidden->flags4532 |= 0x40000000u;
    hidden->sceneZone = 2;
    CharacterInstance* held = Make(2, 0, 0);
    held->flags4532 |= 0x40000000u;
    held->sceneZone = 2;
    held->pairingRole = 2;
    Characters_UpdateDrawState();
    EXPECT_EQ(none->sideFlags & kCharNotVisible, 0u);
    EXPECT_NE(hidden->sideFlags & kCharNotVisible, 0u);
    EXPECT_EQ(held->sideFlags & kCharNotVisible, 0u);
    EXPECT_NE(held->controlFlags & 0x2u, 0u);
}

// ---- the passes ----------------------------------------------------------------

// The character's own lighting, tinted, is the light state its model is
// drawn in; a hidden character sets none. The tint is the character's alone:
// what is drawn after it (the level, the next character) gets the lighting
// back untinted.
TEST_F(CharacterDrawTest, TheCharactersTintedLightingIsCurrentWhenItsModelIsDrawn)
{
    Keep(GameLightState);
    static float seen[3];
    chartest::DrawMoment moment(
        [](const CharSysModelDraw*) { std::memcpy(seen, GameLightState.colours[0], sizeof seen); });
    CharacterInstance* c = Make(0, 0, 0);
    for (int k = 0; k < 3; ++k)
        c->lighting.colours[0][k] = 0.5f;
    ASSERT_NE(CharacterLighting_Switches(c), nullptr);
    CharacterLighting_Switches(c)->hitTime = 0.4f; // a full hit flash: (2, 0, 0)
    c->sideFlags |= kCharNotVisible;
    GameLightState = GameLightStateRecord{};
    Characters_Draw(0);
    EXPECT_EQ(GameLightState.colours[0][0], 0.0f);
    EXPECT_TRUE(Draws().empty());
    c->sideFlags &= ~kCharNotVisible;
    Characters_Draw(0);
    ASSERT_EQ(Draws().size(), 1u);
    EXPECT_FLOAT_EQ(seen[0], 1.0f);
    EXPECT_FLOAT_EQ(seen[1], 0.0f);
    EXPECT_FLOAT_EQ(seen[2], 0.0f);
    for (int k = 0; k < 3; ++k)
        EXPECT_FLOAT_EQ(GameLightState.colours[0][k], 0.5f) << "after the draw, untinted: " << k;
    CharacterLighting_ClearSwitches();
}

TEST_F(CharacterDrawTest, AHiddenCharacterDrawsNothingNotEvenExtras)
{
    CharacterInstance* c = Make(0, 0, 0);
    c->typeBlock.combatTimers[0] = 1.0f;
    c->timerEffects[0] = 1;
    TimerEffectPlayer effects(world);
    // The lines to a bare grapple hook it hangs from come with the character's extras.
    Keep(gFixedActions);
    Keep(gGrappleHangIds);
    gFixedActions.grapple = 68;
    gGrappleHangIds.grappleAction = 68;
    c->typeBlock.action.id = 68;
    GizmoGrapple hook;
    hook.hookPoint[1] = 5.0f;
    GrappleHanger* h = Character_GrappleHanger(c);
    ASSERT_NE(h, nullptr);
    h->actionObject = &hook;
    h->actionId = 68;
    level_test::DrawnLines lines;
    c->sideFlags |= kCharNotVisible;
    Characters_Draw(0);
    EXPECT_TRUE(Draws().empty());
    EXPECT_EQ(c->timerEffectInstances[0], -1) << "no effect started";
    EXPECT_TRUE(lines.Lines().empty());
    c->sideFlags &= ~kCharNotVisible;
    Characters_Draw(0);
    EXPECT_EQ(Draws().size(), 1u);
    EXPECT_NE(VfxInstance_Find(effects.thing->set, c->timerEffectInstances[0]), nullptr);
    ASSERT_FALSE(lines.Lines().empty());
    EXPECT_FLOAT_EQ(lines.Lines()[0].from[1], 5.0f) << "from the hook";
    GrappleCharacter_Clear();
}

TEST_F(CharacterDrawTest, TheSplitPassBitDrawsPlayersInTheLatePassesExceptTheCastCharacter)
{
    Make(0, 0, 0); // an AI character
    CharacterInstance* player = Make(1, 0, 0);
    player->playerIndex = 0;
    CharacterInstance* cast = Make(2, 0, 0);
    cast->playerIndex = 1;
    cast->typeId = 3;
    gSplitPassCastId = 3;
    // Each is told by where it stands: the AI at x = 0, the player at 1, the cast character at 2.
    auto drawnIn = [&](int32_t pass) {
        ClearDraws();
        Characters_Draw(pass);
        return DrawnAcross();
    };
    using V = std::vector<float>;
    EXPECT_EQ(drawnIn(0), (V{0.0f, 1.0f, 2.0f}));
    EXPECT_TRUE(drawnIn(2).empty());
    level.flags2 |= 0x80000000u;
    EXPECT_EQ(drawnIn(0), (V{0.0f, 2.0f}));
    EXPECT_EQ(drawnIn(1), (V{0.0f, 2.0f}));
    EXPECT_EQ(drawnIn(2), (V{1.0f}));
    EXPECT_EQ(drawnIn(3), (V{1.0f}));
    EXPECT_EQ(RenderFlag_Set(1), 1u); // set back after the pass
}

TEST_F(CharacterDrawTest, SeeThroughAndFadingAlphas)
{
    // The engine's fade in force while the model's colour pass is drawn (0: none).
    static float fade;
    chartest::DrawMoment moment([](const CharSysModelDraw* d) {
        if (d->pass == 1)
            fade = ryRenderStateFade.active == 1 ? ryRenderStateFade.alpha : 0.0f;
    });
    CharacterInstance* c = Make(0, 0, 0);
    c->flags4548 = 1u << 16;
    c->seeThrough = 1.0f;
    Characters_Draw(0);
    ASSERT_EQ(Draws().size(), 1u);
    EXPECT_FLOAT_EQ(fade, 0.15f);
    c->flags4548 = 2u << 16;
    ClearDraws();
    Characters_Draw(0);
    EXPECT_TRUE(Draws().empty());
    c->flags4548 = 0;
    c->stateFlags |= 2u << 24;
    c->deathTimer = 2.0f;
    c->fadeTime = 0.5f;
    Characters_Draw(0);
    ASSERT_EQ(Draws().size(), 1u);
    EXPECT_FLOAT_EQ(fade, 0.75f);
    // Neither see-through nor fading: drawn whole.
    c->stateFlags &= ~(0xFFu << 24);
    ClearDraws();
    Characters_Draw(0);
    ASSERT_EQ(Draws().size(), 1u);
    EXPECT_FLOAT_EQ(fade, 0.0f) << "no fade";
    EXPECT_EQ(ryRenderStateFade.active, 0u) << "the fade ends with the draw";
}

TEST_F(CharacterDrawTest, AVictimOfAMoveDrawnByTheAttackerIsNeverDrawnByThePass)
{
    CharacterInstance* c = Make(0, 0, 0);
    c->typeBlock.action.id = 47;
    c->typeBlock.action.mode = 4;
    // Move 4 is drawn by its attacker; move 5 and a move past the table are not.
    SpecialMove moves[6];
    moves[4].flags = 0x20000000u;
    moves[5].flags = ~0x20000000u;
    gSpecialMoves = SpecialMoveTable{moves, 6};
    Characters_Draw(0);
    EXPECT_TRUE(Draws().empty());
    c->typeBlock.action.mode = 5;
    Characters_Draw(0);
    EXPECT_EQ(Draws().size(), 1u);
    c->typeBlock.action.mode = 6;
    Characters_Draw(0);
    EXPECT_EQ(Draws().size(), 2u);
}

TEST_F(CharacterDrawTest, JointMatricesArePassedOnlyWhileTheCharacterIsNotYetVisible)
{
    CharacterInstance* c = Make(0, 0, 0);
    c->visible = 0;
    Characters_Draw(0);
    EXPECT_EQ(c->visible, 1) << "the first draw makes it visible: later draws pass no joint matrices";
    Characters_Draw(1);
    ASSERT_EQ(Draws().size(), 2u);
    EXPECT_EQ(c->visible, 1);
    EXPECT_NE(c->flags4536 & 0x4000000u, 0u);
}

// The near pass ends at the character draw distance (20 outside a vehicle
// area), or at the camera's own far distance when that is nearer, by each
// character's depth along the view. The camera is the frame's all through
// the pass: a far plane of its own would draw the models with a depth scale
// unlike the level's.
TEST_F(CharacterDrawTest, TheNearPassEndsAtTheDrawDistanceAndDrawsWithTheFramesCamera)
{
    static int drawn;
    static float farSeen;
    static float projectionSeen[16];
    chartest::DrawMoment moment([](const CharSysModelDraw*) {
        ++drawn;
        farSeen = ryFrameState.currentCamera.farDist;
        std::memcpy(projectionSeen, ryFrameState.currentCamera.projection, sizeof projectionSeen);
    });
    CharacterInstance* c = Make(0, 0, 0);
    struct Case {
        float cameraFar, depth;
        bool drawn;
    };
    const Case cases[] = {{300.0f, 19.5f, true}, {300.0f, 20.5f, false}, {10.0f, 9.5f, true}, {10.0f, 10.5f, false}};
    for (const Case& k : cases) {
        LookAtOrigin(k.cameraFar); // the eye at z = -10, looking along +z
        c->model[14] = k.depth - 10.0f;
        drawn = 0;
        farSeen = 0.0f;
        Characters_DrawNear();
        EXPECT_EQ(drawn, k.drawn ? 1 : 0) << "camera far " << k.cameraFar << ", depth " << k.depth;
        if (k.drawn) {
            EXPECT_FLOAT_EQ(farSeen, k.cameraFar);
            for (int i = 0; i < 16; ++i)
                EXPECT_FLOAT_EQ(projectionSeen[i], ryFrameState.currentCamera.projection[i]) << i;
        }
        EXPECT_FLOAT_EQ(ryFrameState.currentCamera.farDist, k.cameraFar);
    }
}

// ---- the model draw and its services -------------------------------------------

TEST_F(CharacterDrawTest, AModelDrawQueuesItsBlobShadowOnlyWhenEveryConditionHolds)
{
    LookAtOrigin(100.0f);
    level.blobShadowAlpha = 100;
    CharacterInstance* c = Make(0, 0, 0);
    params[0].blobShadowSize = 0.5f;
    float shadow[16];
    std::memcpy(shadow, RyMtxIdentity, sizeof shadow);
    auto queued = [&] {
        ryRenderQueues.billboardCount = 0;
        CharRecord_DrawModel(nullptr, c->animation.instance, c->model, shadow, nullptr, nullptr, c, kShown, 0, nullptr);
        return ryRenderQueues.billboardCount;
    };
    EXPECT_EQ(queued(), 1);
    EXPECT_FLOAT_EQ(ryRenderQueues.billboards[0].size, 0.5f);
    EXPECT_EQ(ryRenderQueues.billboards[0].a, 100);
    c->sched |= 0x4; // "no_shadow"
    EXPECT_EQ(queued(), 0);
    c->sched = 0;
    params[0].traits |= kTypeGhost;
    EXPECT_EQ(queued(), 0);
    params[0].traits = 0;
    params[0].blobShadowSize = 99.0f; // the list entry's radius
    entries[0].radius = 0.75f;
    EXPECT_EQ(queued(), 1);
    EXPECT_FLOAT_EQ(ryRenderQueues.billboards[0].size, 0.75f);
    level.blobShadowAlpha = 0;
    EXPECT_EQ(queued(), 0);
}

TEST_F(CharacterDrawTest, TheGroundLightIsSetForAComplexShadowMirroredDrawAndResetAfter)
{
    static RyGroundLight during;
    game::test::LocatorModel model(1); // a loaded character model's record, made before the moment's services
    ASSERT_NE(model.scene, nullptr);
    chartest::DrawMoment moment([](const CharSysModelDraw*) { during = ryGroundLight; });
    CharacterInstance* c = Make(0, 0, 0);
    entries[0].kindFlags |= 0x10000; // "complex_shadow"
    c->centre[1] = 1.5f;
    c->groundHeight = 0.25f;
    // A record whose type has no loaded model leaves the ground light alone.
    CharRecord bare;
    Character_SetGroundLight(nullptr);
    const RyGroundLight reset = ryGroundLight;
    CharRecord_DrawModel(&bare, c->animation.instance, c->model, nullptr, c->model, nullptr, c, kShown, 0, nullptr);
    EXPECT_FLOAT_EQ(during.vector[1], reset.vector[1]) << "no model: no ground light";
    EXPECT_EQ(during.colour, reset.colour);
    // The record of a loaded character model.
    CharRecord_DrawModel(&model.record, c->animation.instance, c->model, nullptr, c->model, nullptr, c, kShown, 0,
                         nullptr);
    EXPECT_FLOAT_EQ(during.vector[0], 65536.0f);
    EXPECT_FLOAT_EQ(during.vector[1], 1.5f);
    EXPECT_FLOAT_EQ(during.vector[2], 0.15f);
    EXPECT_EQ(during.colour, 0x17000000u);
    EXPECT_FLOAT_EQ(during.ranges[0], 30.0f);
    EXPECT_FLOAT_EQ(ryGroundLight.vector[1], -6.25f);
    gVehicleAreaFlag = 1;
    Character_SetGroundLight(nullptr);
    EXPECT_FLOAT_EQ(ryGroundLight.ranges[1], 150.0f);
}

// ---- extras -------------------------------------------------------------------

TEST_F(CharacterDrawTest, ASteeredPartnerTakesItsCarriersMirrorSettings)
{
    level.reflectRange = 10;
    CharacterInstance* c = Make(0, 0, 0);
    CharacterInstance* p = Make(3, 0, 0);
    c->typeBlock.controller = p;
    c->mirrorValid = 1;
    c->mirrorAxis = 2;
    c->reflectionPlane = -0.5f;
    c->cameraDistance = 1.0f;
    c->centre[1] = 1.0f;
    Character_DrawExtras(c);
    EXPECT_EQ(p->mirrorValid, 1);
    EXPECT_EQ(p->mirrorAxis, 2);
    EXPECT_FLOAT_EQ(p->reflectionPlane, -0.5f);
    // The partner at the place its carrier gives it, and its image.
    ASSERT_EQ(Draws().size(), 2u);
    EXPECT_FLOAT_EQ(Draws()[0].matrix[12], p->model[12]);
    EXPECT_FLOAT_EQ(Draws()[0].matrix[14], p->model[14]);
    EXPECT_FLOAT_EQ(Draws()[1].matrix[12], p->mirrorMatrix[12]);
    EXPECT_FLOAT_EQ(Draws()[1].matrix[13], p->mirrorMatrix[13]);
    EXPECT_TRUE(DrawnThisFrame(p->animation.instance));
    EXPECT_FALSE(DrawnThisFrame(c->animation.instance));
    EXPECT_EQ(p->visible, 1);
    ClearDraws();
    gCharacterExtrasOn = 0;
    Character_DrawExtras(c);
    EXPECT_TRUE(Draws().empty());
}

TEST_F(CharacterDrawTest, TheToolMatrixAtUnitScale)
{
    float joint[16];
    std::memcpy(joint, RyMtxIdentity, sizeof joint);
    joint[0] = 2.0f;
    joint[5] = 3.0f;
    joint[10] = 4.0f;
    float m[16];
    Character_ToolMatrix(joint, 1.0f, m);
    EXPECT_FLOAT_EQ(m[0], 1.0f);
    EXPECT_FLOAT_EQ(m[5], 1.0f);
    EXPECT_FLOAT_EQ(m[10], 1.0f);
    joint[5] = 1.0f; // one axis of length exactly 1: unchanged
    Character_ToolMatrix(joint, 1.0f, m);
    EXPECT_FLOAT_EQ(m[0], 2.0f);
    EXPECT_FLOAT_EQ(m[10], 4.0f);
    Character_ToolMatrix(joint, 0.5f, m);
    EXPECT_FLOAT_EQ(m[0], 1.0f);
    EXPECT_FLOAT_EQ(m[10], 2.0f);
}

TEST_F(CharacterDrawTest, ASpentTimerEffectIsRemovedInTheSameFrame)
{
    CharacterInstance* c = Make(0, 0, 0);
    TimerEffectPlayer effects(world);
    c->typeBlock.combatTimers[1] = 0.5f;
    c->timerEffects[1] = 1;
    Character_DrawExtras(c);
    const int32_t id = c->timerEffectInstances[1];
    const VfxInstance* playing = VfxInstance_Find(effects.thing->set, id);
    ASSERT_NE(playing, nullptr);
    EXPECT_EQ(playing->definition, 1);
    c->typeBlock.combatTimers[1] = 0.0f;
    Character_DrawExtras(c);
    EXPECT_EQ(VfxInstance_Find(effects.thing->set, id), nullptr) << "stopped";
    EXPECT_EQ(c->timerEffects[1], -1);
    EXPECT_EQ(c->timerEffectInstances[1], -1);
    c->typeBlock.combatTimers[1] = 1.0f; // no effect index: not started again
    Character_DrawExtras(c);
    EXPECT_EQ(c->timerEffectInstances[1], -1);
}

TEST_F(CharacterDrawTest, TheNumberLabelHasALeadingZeroBelowTen)
{
    char text[12];
    struct Case {
        int32_t n;
        const char* text;
    };
    for (const Case& k : {Case{0, "00"}, Case{5, "05"}, Case{9, "09"}, Case{10, "10"}, Case{12, "12"}}) {
        Character_FormatNumberLabel(k.n, text, sizeof text);
        EXPECT_STREQ(text, k.text) << k.n;
    }
}

TEST_F(CharacterDrawTest, TheIceBlockShakesOnlyInItsLastTwoSeconds)
{
    CharacterInstance* c = Make(0, 0, 0);
    gFreezeTime = 10.0f;
    gThawTime = 3.0f;
    float scale[3];
    float shake = 0.0f;
    bool shook = false;
    for (float t = 2.0f; t <= 10.0f; t += 0.5f) {
        Character_FrozenBlockScale(c, t, scale, &shake);
        EXPECT_EQ(shake, 0.0f) << t;
    }
    for (float t = 0.05f; t < 2.0f; t += 0.05f) {
        Character_FrozenBlockScale(c, t, scale, &shake);
        EXPECT_LE(std::fabs(shake), (1.0f - 0.5f * t) * 0.025f + 1e-6f);
        shook |= shake != 0.0f;
    }
    EXPECT_TRUE(shook);
    Character_FrozenBlockScale(c, 5.0f, scale, &shake);
    EXPECT_FLOAT_EQ(scale[0], 1.0f);
    gVehicleAreaFlag = 1;
    Character_FrozenBlockScale(c, 5.0f, scale, &shake);
    EXPECT_FLOAT_EQ(scale[0], 3.5f);
    EXPECT_FLOAT_EQ(scale[1], 1.5f);
}

// A thing draw read back: which thing (kFreeObject for the free object, -1
// any other), the locator it was placed at (-1 none known) and its matrix.
struct ThingDraw {
    int32_t thing;
    int32_t locator;
    float matrix[16];
};
constexpr int32_t kFreeObject = -2;

// Things of the world's table loaded for a test: each listed thing is a
// special of an engine scene whose draws are read back, the rest of the
// table unresolved (or, with every one loaded, one more special stands for
// all the others); one more special is a free object outside the table (a
// hat, a spade). The world's table and the names come back when it goes.
class LoadedThings {
public:
    LoadedThings(WorldInfo& world, std::vector<int32_t> things, bool everyOther = false)
        : world_(world), kept_(world.specialHandles), things_(std::move(things))
    {
        cursor_ = arena_.data();
        SpecialNames_Init(kBuiltInSpecialNames, &cursor_, arena_.data() + arena_.size(), kSpecialNameCapacity,
                          kSpecialNamePoolBytes);
        handles_.resize(size_t(SpecialNames_Count()));
        for (int32_t i = 0; i < kSpecials; ++i)
            drawn_.Add().flags = RY_SPECIAL_VISIBLE | RY_SPECIAL_SHOWN;
        free_ = drawn_.Handle(kFree);
        for (int32_t t = 0; t < SpecialNames_Count(); ++t) {
            const int32_t slot = SlotOf(t);
            if (slot < 0 || (slot == kOther && !everyOther))
                continue;
            handles_[size_t(t)].resolved = 1;
            handles_[size_t(t)].special = drawn_.Handle(slot);
        }
        world_.specialHandles = handles_.data();
    }
    ~LoadedThings()
    {
        world_.specialHandles = kept_;
        SpecialNames_Reset();
    }
    LoadedThings(const LoadedThings&) = delete;
    LoadedThings& operator=(const LoadedThings&) = delete;

    // The listed things drawn since the last Clear, in order (-1 for any other
    // thing): where, and the matrix's first-row length as its scale on the diagonal.
    std::vector<ThingDraw> Draws() const
    {
        std::vector<ThingDraw> out;
        for (const ry::test::SceneDraw& d : drawn_.Draws()) {
            ThingDraw t{d.special == kFree                                            ? kFreeObject
                        : d.special >= 0 && d.special < int32_t(things_.size()) ? things_[size_t(d.special)]
                                                                                  : -1,
                        -1,
                        {}};
            t.matrix[0] = t.matrix[5] = t.matrix[10] = d.scale;
            t.matrix[5] = d.yAxisY;
            t.matrix[12] = d.at[0], t.matrix[13] = d.at[1], t.matrix[14] = d.at[2];
            t.matrix[15] = 1.0f;
            out.push_back(t);
        }
        return out;
    }
    void Clear() { drawn_.Clear(); }
    // The free object's handle, drawn as kFreeObject.
    RyHSpecial* FreeObject() { return &free_; }

private:
    static constexpr int32_t kSpecials = 13;
    static constexpr int32_t kOther = kSpecials - 2;
    static constexpr int32_t kFree = kSpecials - 1;
    int32_t SlotOf(int32_t thing) const
    {
        for (size_t i = 0; i < things_.size() && i < size_t(kOther); ++i)
            if (things_[i] == thing)
                return int32_t(i);
        return kOther;
    }
    WorldInfo& world_;
    SpecialHandle* kept_;
    std::vector<int32_t> things_;
    std::vector<uint8_t> arena_ = std::vector<uint8_t>(kSpecialNamePoolBytes + 64);
    uint8_t* cursor_ = nullptr;
    std::vector<SpecialHandle> handles_;
    ry::test::DrawnScene<kSpecials> drawn_;
    RyHSpecial free_{};
};

TEST_F(CharacterDrawTest, ALocatorObjectGrowsBetweenItsKeyFramesAndIsMirrored)
{
    EXPECT_FLOAT_EQ(LocatorObject_Scale(5.0f, 5.0f, 15.0f), 0.0f);
    EXPECT_FLOAT_EQ(LocatorObject_Scale(10.0f, 5.0f, 15.0f), 0.5f);
    EXPECT_FLOAT_EQ(LocatorObject_Scale(20.0f, 5.0f, 15.0f), 1.0f);
    static float frame;
    Keep(gCharacterActionFrames);
    gCharacterActionFrames = [](CharacterInstance*, float* k0, float* k1, float* exitFrame, float* current) {
        *k0 = 0.0f; // below 1.0: the start is frame 1
        *k1 = 11.0f;
        *exitFrame = 20.0f;
        *current = frame;
        return 1;
    };
    GiveLocators(4); // locators 0..3
    // Only thing 254 of the world's table is loaded; its draws are read back.
    LoadedThings things(world, {254});
    auto drawn = [&things] {
        std::vector<std::pair<int32_t, float>> out;
        for (const ThingDraw& d : things.Draws())
            out.push_back({d.thing, d.matrix[0]});
        things.Clear();
        return out;
    };
    CharacterInstance* c = Make(0, 0, 0);
    std::memcpy(c->typeBlock.locators[3], RyMtxIdentity, sizeof c->typeBlock.locators[3]);
    c->mirrorAxis = 2;
    c->reflectionPlane = 0.0f;
    frame = 0.5f;
    Character_DrawLocatorObject(c, 254, 255, 3, 1, 1);
    EXPECT_TRUE(drawn().empty());
    frame = 6.0f;
    Character_DrawLocatorObject(c, 254, 255, 3, 1, 1);
    const std::vector<std::pair<int32_t, float>> grown = drawn();
    ASSERT_EQ(grown.size(), 2u); // and its mirror image
    EXPECT_EQ(grown[0].first, 254);
    EXPECT_FLOAT_EQ(grown[0].second, 0.5f);
    Character_DrawLocatorObject(c, 254, 255, 4, 0, 1); // a locator the model lacks
    EXPECT_TRUE(drawn().empty());
}

class CharacterExtrasTest : public CharacterDrawTest {
protected:
    void SetUp() override
    {
        CharacterDrawTest::SetUp();
        Keep(gExtras);
        Keep(gCartDriverType);
        Keep(gDrawCharTypeAtLocator);
        Keep(gCharacterPickUpFrames);
        // Every thing of the world's table is loaded; the ones the cases count are told apart.
        things_ = std::make_unique<LoadedThings>(world, std::vector<int32_t>{77, 124, 125, 249, 263, 300, 428}, true);
        RemakeModels();
        // The characters' type shows the drawn model's part when another character draws it.
        GiveLocators(16)->definition->defaultLayers = kShown;
    }
    // The character, each of its locators l unturned at depth kLocatorDepth + l,
    // so a thing placed at a locator tells which by where it was drawn.
    CharacterInstance* Make(float x, float y, float z)
    {
        CharacterInstance* c = CharacterDrawTest::Make(x, y, z);
        for (int32_t l = 0; l < 16; ++l)
            PutLocator(c, l);
        return c;
    }
    static void PutLocator(CharacterInstance* c, int32_t l)
    {
        std::memcpy(c->typeBlock.locators[l], RyMtxIdentity, sizeof c->typeBlock.locators[l]);
        c->typeBlock.locators[l][14] = kLocatorDepth + float(l);
    }
    static constexpr float kLocatorDepth = 100.0f;
    void TearDown() override
    {
        DropModels();
        things_.reset();
        CharacterDrawTest::TearDown();
    }
    // The things drawn, in order, each with the locator its depth tells.
    std::vector<ThingDraw> AllThings() const
    {
        std::vector<ThingDraw> all = things_->Draws();
        for (ThingDraw& d : all)
            for (int32_t l = 0; l < 16; ++l)
                if (std::fabs(d.matrix[14] - (kLocatorDepth + float(l))) < 1e-3f)
                    d.locator = l;
        return all;
    }
    // The things drawn at a matrix of their own, at no locator.
    std::vector<ThingDraw> MatrixThings() const
    {
        std::vector<ThingDraw> out;
        for (const ThingDraw& d : AllThings())
            if (d.locator < 0)
                out.push_back(d);
        return out;
    }
    void ClearThings() { things_->Clear(); }
    int Count(int32_t thing) const
    {
        int n = 0;
        for (const ThingDraw& d : AllThings())
            n += d.thing == thing;
        return n;
    }
    std::unique_ptr<LoadedThings> things_;
};

TEST_F(CharacterExtrasTest, AVictimIsDrawnByItsAttackerInPlaceOfTheCarriedTarget)
{
    gFixedActions.specialMoveAttacker = 60;
    // Move 3 is drawn by its attacker, its victim placed by locator 5; move 4 is not.
    SpecialMove moves[5];
    moves[3].flags = 0x20000000u;
    moves[3].victimCollisionLocator = 5;
    gSpecialMoves = SpecialMoveTable{moves, 5};
    CharacterInstance* c = Make(1, 0, 2);
    CharacterInstance* v = Make(4, 0, 0);
    c->typeBlock.action.id = 60;
    c->typeBlock.action.mode = 3;
    v->typeBlock.action.mode = 3;
    c->typeBlock.action.target = v;
    c->typeBlock.flags3804 |= 0x4; // also carrying: the victim's draw replaces it
    v->typeBlock.action.victimOffset[0] = 0.5f;
    std::memcpy(c->typeBlock.locators[5], RyMtxIdentity, sizeof c->typeBlock.locators[5]);
    v->visible = 0;
    Character_DrawExtras(c);
    ASSERT_EQ(Draws().size(), 1u);
    EXPECT_TRUE(DrawnThisFrame(v->animation.instance));
    EXPECT_FALSE(DrawnThisFrame(c->animation.instance));
    // Facing away from the joint's third row (+z): half a turn.
    EXPECT_NEAR(Draws()[0].matrix[0], -1.0f, 1e-5f);
    EXPECT_NEAR(Draws()[0].matrix[10], -1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(Draws()[0].matrix[12], 1.5f);
    EXPECT_FLOAT_EQ(Draws()[0].matrix[14], 2.0f);
    EXPECT_EQ(v->visible, 1) << "the victim, not visible yet, is now";

    // A move that lets the victim draw itself: the carried target is drawn instead.
    ClearDraws();
    ForgetDrawn(v->animation.instance);
    c->typeBlock.action.mode = 4;
    params[0].carriedLocator = -1;
    Character_DrawExtras(c);
    ASSERT_EQ(Draws().size(), 1u) << "no image";
    EXPECT_TRUE(DrawnThisFrame(v->animation.instance));
    EXPECT_EQ(v->visible, 1);
}

// The held item's hat object is drawn in the hand, or on the hat locator with
// the game's hat offset while a hat is being picked up; nothing without one.
TEST_F(CharacterExtrasTest, TheHeldItemsHatIsDrawnInTheHandOrOnTheHatLocatorWhilePickedUp)
{
    // The hat offset lifts the hat by a quarter: where it was drawn tells it was applied.
    Keep(gHatOffsetMatrix);
    std::memcpy(gHatOffsetMatrix, RyMtxIdentity, sizeof gHatOffsetMatrix);
    gHatOffsetMatrix[13] = 0.25f;
    CharacterInstance* c = Make(0, 0, 0);
    params[0].handleLocator = 7;
    params[0].handLocators[0] = 5; // the hand
    CharListEntry hat{};
    CharacterParams hatParams{};
    hatParams.hatHandle = *things_->FreeObject();
    hat.params = &hatParams;
    struct Case {
        const char* label;
        bool holds;
        int16_t action;
        uint8_t phase;
        int32_t locator; // -2: none drawn; -1: the hand
        bool offset;
    } cases[] = {
        {"nothing held", false, -1, 0, -2, false},
        {"in the hand", true, -1, 0, -1, false},
        {"picking a hat up", true, 93, 0, 7, true},
        {"picking a hat up, later", true, 93, 1, -1, false},
    };
    for (const Case& k : cases) {
        ClearThings();
        c->heldItem = k.holds ? &hat : nullptr;
        c->typeBlock.action.id = k.action;
        c->typeBlock.action.bytes[4] = k.phase;
        Character_DrawExtras(c);
        std::vector<ThingDraw> found;
        for (const ThingDraw& d : AllThings())
            if (d.thing == kFreeObject)
                found.push_back(d);
        if (k.locator == -2) {
            EXPECT_TRUE(found.empty()) << k.label;
            continue;
        }
        ASSERT_EQ(found.size(), 1u) << k.label;
        EXPECT_EQ(found[0].locator, k.locator == -1 ? Character_HandLocator(c) : k.locator) << k.label;
        EXPECT_FLOAT_EQ(found[0].matrix[13], k.offset ? 0.25f : 0.0f) << k.label;
    }
    c->heldItem = nullptr;
}

TEST_F(CharacterExtrasTest, TheCarriedTargetSitsBeforeTheCharacterAtSixtyPercentOfItsHeight)
{
    float m[16];
    const float position[3] = {1.0f, 0.0f, 2.0f};
    Character_CarriedTargetMatrix(0x4000, position, 0.4f, 0.0f, 2.0f, m);
    EXPECT_NEAR(m[12], 1.7f, 1e-5f) << "1.75 radii along the yaw";
    EXPECT_NEAR(m[13], 1.2f, 1e-5f);
    EXPECT_NEAR(m[14], 2.0f, 1e-5f);
    for (int row = 0; row < 3; ++row)
        EXPECT_NEAR(Length3(&m[row * 4]), 1.0f, 1e-5f);
}

TEST_F(CharacterExtrasTest, TheShieldSparkleFlashesWhileItsShieldIsEarned)
{
    struct Case {
        float shield, sparkle;
        uint8_t points, typePoints;
        uint32_t frame;
        float scale;
    };
    for (const Case& k : {Case{0, 0, 0, 3, 0, 0.0f}, Case{0.5f, 0, 0, 3, 0, 0.5f}, Case{0, 1, 0, 3, 4, 1.0f},
                          Case{0, 1, 0, 3, 5, 1.0f}, Case{0, 1, 0, 3, 6, 0.0f}, Case{0, 1, 0, 3, 7, 0.0f},
                          Case{0.25f, 1, 2, 3, 6, 0.25f}, Case{0, 1, 2, 3, 4, 0.0f}})
        EXPECT_FLOAT_EQ(Character_SparkleScale(k.shield, k.sparkle, k.points, k.typePoints, k.frame), k.scale)
            << k.shield << " " << k.sparkle << " frame " << k.frame;
    // Drawn at the sparkle locator with the flashing thing while earning.
    CharacterInstance* c = Make(0, 0, 0);
    c->typeBlock.shield = 0.5f;
    params[0].sparkleLocator = 2;
    c->typeBlock.locators[2][12] = 3.0f;
    Character_DrawExtras(c);
    ASSERT_EQ(Count(124), 1);
    EXPECT_EQ(Count(125), 0);
    for (const ThingDraw& d : AllThings())
        if (d.thing == 124) {
            EXPECT_FLOAT_EQ(d.matrix[0], 0.5f);
            EXPECT_FLOAT_EQ(d.matrix[12], 3.0f);
        }
}

TEST_F(CharacterExtrasTest, TheBalloonTurnsByWhichOfItsThingsAreLoaded)
{
    EXPECT_FLOAT_EQ(Balloon_TurnRate(1, 0, 0), 65536.0f / 0.4f);
    EXPECT_FLOAT_EQ(Balloon_TurnRate(1, 1, 1), 65536.0f / 0.4f);
    EXPECT_FLOAT_EQ(Balloon_TurnRate(0, 0, 1), 65536.0f / 3.0f);
    EXPECT_FLOAT_EQ(Balloon_TurnRate(0, 1, 1), 0.0f);
    EXPECT_FLOAT_EQ(Balloon_TurnRate(0, 0, 0), 0.0f);
    gFixedActions.ballooning = 89;
    CharacterInstance* c = Make(0, 0, 0);
    c->typeBlock.action.id = 89;
    c->typeBlock.action.scratch = 300;
    c->typeBlock.action.remaining = 2.0f; // the thing's scale
    params[0].handleLocator = 6;
    c->typeBlock.locators[6][13] = 1.5f;
    Character_DrawExtras(c);
    ASSERT_EQ(Count(300), 1);
    for (const ThingDraw& d : AllThings())
        if (d.thing == 300) {
            EXPECT_NEAR(Length3(&d.matrix[0]), 2.0f, 1e-5f);
            EXPECT_FLOAT_EQ(d.matrix[13], 1.5f) << "at the joint's position only";
        }
}

TEST_F(CharacterExtrasTest, TheDisguiseThingNeedsTheExtraOnAndATypeThatWearsIt)
{
    static ExtraDefinition disguises{"CHEAT_DISGUISES", nullptr, 0};
    static ExtraRecord list[1];
    list[0] = ExtraRecord{};
    list[0].definition = &disguises;
    gExtras.list = list;
    gExtras.count = 1;
    CharacterInstance* c = Make(0, 0, 0);
    params[0].disguiseLocator = 9;
    Character_DrawExtras(c);
    EXPECT_EQ(Count(249), 0) << "the extra is off";
    list[0].on = 1;
    Character_DrawExtras(c);
    ASSERT_EQ(Count(249), 1);
    EXPECT_EQ(AllThings().back().locator, 9);
    ClearThings();
    params[0].extrasFlags |= kExtrasNoDisguise;
    Character_DrawExtras(c);
    EXPECT_EQ(Count(249), 0);
}

TEST_F(CharacterExtrasTest, ItemsAreDrawnAtTheirSlotsAndAnAwaySlotOnlyStopsItsEffects)
{
    // The item's scene object is a piece the engine draws: its draws read back.
    gizmo_test::LitDrawScene pieces;
    KuboSpecial* piece = pieces.Piece();
    CharacterInstance* c = Make(2, 0, 0);
    std::memcpy(c->model, RyMtxIdentity, sizeof c->model);
    c->model[12] = 2.0f;
    ItemType type;
    type.sceneObject.scene = pieces.Scene();
    type.sceneObject.special = gizmo_test::LitDrawScene::EngineOf(piece);
    type.extraCount = 1;
    type.extras[0] = 77;
    GizItem item;
    item.type = &type;
    ItemSlot held, away, hidden;
    held.item = away.item = hidden.item = &item;
    held.state = kSlotHeld;
    away.state = kSlotAway;
    away.effects[0] = 4;
    hidden.state = kSlotHeld;
    hidden.flags = kSlotHidden;
    hidden.effects[1] = 5;
    CharItemArea& area = c->typeBlock.items;
    area.itemList.first = &held;
    held.next = &away;
    away.next = &hidden;
    Character_DrawItems(c, 0);
    // The item's own draws: the things drawn with it are the world table's.
    std::vector<int32_t> items;
    for (const gizmo_test::LitDraw& d : pieces.Draws())
        if (d.piece >= 0)
            items.push_back(d.piece);
    EXPECT_EQ(items, std::vector<int32_t>{0}) << "only the held, shown item";
    EXPECT_EQ(Count(77), 1) << "with its type's extra thing";
    EXPECT_EQ(away.effects[0], -1);
    EXPECT_EQ(hidden.effects[1], -1);
    // Without a locator the item is at the model matrix.
    ASSERT_FALSE(MatrixThings().empty());
    EXPECT_FLOAT_EQ(MatrixThings().back().matrix[12], 2.0f);
    area.itemList.first = nullptr;
}

// The cart driver draws the front seat at its extra character locator with
// the spade in the passenger's first hand, then the back seat at its ride
// locator, twice unless its animation's game data says once.
TEST_F(CharacterExtrasTest, OnlyTheCartDriverDrawsItsSeatsAtTheirLocatorsWithTheFrontSeatsSpade)
{
    Keep(gCharTypeRecord);
    Keep(gCartPassengerType);
    Keep(gCartPassengerParams);
    Keep(gCartPassengerRecord);
    static std::vector<std::pair<int32_t, int32_t>> drawn;
    drawn.clear();
    gDrawCharTypeAtLocator = [](CharacterInstance*, int32_t type, int32_t locator, const float*, void*, int32_t,
                                float scale) {
        EXPECT_FLOAT_EQ(scale, 1.0f);
        drawn.push_back({type, locator});
    };
    static CharRecord records[4];
    gCharTypeRecord = [](int32_t type) { return type >= 0 && type < 4 ? &records[type] : nullptr; };
    // The spade's draws: at which locator, and whether turned half a turn about X.
    auto spades = [this] {
        std::vector<std::pair<int32_t, int32_t>> out;
        for (const ThingDraw& d : AllThings())
            if (d.thing == kFreeObject)
                out.push_back({d.locator, d.matrix[5] < 0.0f ? 1 : 0});
        return out;
    };
    CharacterInstance* c = Make(0, 0, 0);
    c->typeId = 2;
    params[0].namedLocators[8] = 6;   // "ride_locator"
    params[0].namedLocators[14] = 9;  // "extra_character_locator"
    params[1].handLocators[0] = 3;    // the front passenger holds the spade
    MinecartRecord record;
    record.flags = kMinecartUsed;
    record.character = c->index;
    record.riderType = 3; // the back seat
    record.cartType = 1;  // the front seat
    int anim = 0;
    record.riderAnim.instance = record.cartAnim.instance = reinterpret_cast<CharInst*>(&anim);
    MinecartTable table;
    table.records = &record;
    table.count = table.usedCount = 1;
    world.cartTable = &table;
    // The item table with a "spade" comes from the level.
    ItemType spade;
    std::strcpy(spade.name, "spade");
    spade.sceneObject.scene = things_->FreeObject()->scene;
    spade.sceneObject.special = things_->FreeObject()->special;
    ItemTypeTable items{&spade, 1};
    ItemTypes_AddContainer(&world, &items);

    gCartDriverType = 1;
    Character_DrawCartPassengers(c, 0);
    EXPECT_TRUE(drawn.empty()) << "another type drives no cart";
    gCartDriverType = 2;
    Character_DrawCartPassengers(c, 0);
    EXPECT_EQ(drawn, (std::vector<std::pair<int32_t, int32_t>>{{1, 9}, {3, 6}, {3, 6}}));
    EXPECT_EQ(spades(), (std::vector<std::pair<int32_t, int32_t>>{{3, 1}}));
    EXPECT_EQ(gCartPassengerType, 1) << "the spade holder is remembered for the item code";
    EXPECT_EQ(gCartPassengerParams, &params[1]);
    EXPECT_EQ(gCartPassengerRecord, &records[1]);

    // Without a spade holder in front the back passenger is remembered.
    drawn.clear();
    params[1].handLocators[0] = -1;
    params[3].handLocators[0] = 2;
    gCartPassengerType = -1;
    Character_DrawCartPassengers(c, 0);
    EXPECT_EQ(gCartPassengerType, 3);
    EXPECT_EQ(spades().size(), 1u) << "no spade for the back seat";

    // A back seat with an instance and no type ends the draw.
    drawn.clear();
    record.riderType = -1;
    Character_DrawCartPassengers(c, 0);
    EXPECT_EQ(drawn, (std::vector<std::pair<int32_t, int32_t>>{{1, 9}}));
    // Without a ride locator the driver seats nobody.
    drawn.clear();
    record.riderType = 3;
    params[0].namedLocators[8] = 255;
    Character_DrawCartPassengers(c, 0);
    EXPECT_TRUE(drawn.empty());
    // A seat without an animation state, or of a type not loaded, is empty.
    params[0].namedLocators[8] = 6;
    record.cartAnim.instance = nullptr;
    record.riderType = 0;
    gCharTypeRecord = [](int32_t type) { return type == 3 ? &records[3] : nullptr; };
    Character_DrawCartPassengers(c, 0);
    EXPECT_TRUE(drawn.empty());
    world.cartTable = nullptr;
    params[3].handLocators[0] = -1;
    ItemTypes_RemoveLevel(&world);
}

// The marker over the head is the game's overhead icon: a world-text item of
// thing 428 standing just above the body top for the frame it is drawn in.
TEST_F(CharacterExtrasTest, TheMarkerThingFloatsJustAboveTheBodyTop)
{
    Keep(gWorldTextPool);
    Keep(gWorldTextCursor);
    std::vector<uint8_t> text(sizeof(WorldTextEntry) * kWorldTextEntries + 64);
    uint8_t* cursor = text.data();
    uint8_t* end = text.data() + text.size();
    ASSERT_EQ(WorldText_AllocPool(&cursor, &end), 1);
    auto icons = [] {
        std::vector<const WorldTextEntry*> out;
        for (int32_t i = 0; i < kWorldTextEntries; ++i)
            if (gWorldTextPool[i].inUse && gWorldTextPool[i].objectId == 428)
                out.push_back(&gWorldTextPool[i]);
        return out;
    };
    CharacterInstance* c = Make(1, 2, 3);
    c->capsuleTop = 1.5f;
    Character_DrawExtras(c);
    EXPECT_TRUE(icons().empty()) << "switched off";
    c->markerThingOn = 1;
    Character_DrawExtras(c);
    ASSERT_EQ(icons().size(), 1u);
    const WorldTextEntry* icon = icons()[0];
    EXPECT_FLOAT_EQ(icon->start[0], 1.0f);
    EXPECT_FLOAT_EQ(icon->start[1], 3.6f);
    EXPECT_FLOAT_EQ(icon->start[2], 3.0f);
    EXPECT_FLOAT_EQ(icon->end[1], 3.6f) << "it stands where it is shown";
    EXPECT_TRUE(icon->flags & kWTOneFrame);
    EXPECT_EQ(icon->draw, &OverheadIcon_Draw);
    EXPECT_EQ(Count(428), 0) << "not drawn a second time in the character's own pass";
    WorldText_Update();
    WorldText_Update();
    EXPECT_TRUE(icons().empty()) << "gone once its frame is over";
    c->flags4548 |= 0x40000; // bit 2 of +4550
    Character_DrawExtras(c);
    EXPECT_TRUE(icons().empty());
}

// The cast hook: the first cast type always, the second only in animation 21.
TEST_F(CharacterExtrasTest, TheCastTypesCallTheGamesHookWithTheirCentre)
{
    Keep(gCastHookTypes[0]);
    Keep(gCastHookTypes[1]);
    Keep(gCastCharacterHook);
    static std::vector<float> calls;
    calls.clear();
    gCastCharacterHook = [](const float* centre, float a, float b, int32_t mode, int32_t flag) {
        calls.insert(calls.end(), {centre[1], a, b, float(mode), float(flag)});
    };
    gCastHookTypes[0] = 2;
    gCastHookTypes[1] = 3;
    CharacterInstance* c = Make(1, 2, 3);
    c->centre[1] = 2.5f;
    c->baseRadius = 0.4f;
    const struct {
        int16_t type, animation;
        bool called;
    } cases[] = {{2, 0, true}, {3, 0, false}, {3, 21, true}, {1, 21, false}};
    for (const auto& k : cases) {
        calls.clear();
        c->typeId = k.type;
        c->animation.current = k.animation;
        Character_DrawExtras(c);
        EXPECT_EQ(calls == std::vector<float>({2.5f, 0.4f, 0.4f, 2.0f, 0.0f}), k.called) << k.type << " " << k.animation;
    }
}

// ---- blob shadows -------------------------------------------------------------

class BlobShadowTest : public CharacterDrawTest {
protected:
    void SetUp() override
    {
        CharacterDrawTest::SetUp();
        MakeScene();
        Collision_SetWorld(scene);
        LookAtOrigin(200.0f);
        level.blobShadowAlpha = 200;
        GiveLocators(16);
        c = Make(0, 0, 0);
        c->visible = 1;
        c->bodyHeight = 1.0f;
        c->halfHeight = 0.5f;
        params[0].blobShadowSize = 0.5f;
    }
    void TearDown() override
    {
        Collision_SetWorld(nullptr);
        CharacterDrawTest::TearDown();
    }
    void PutLocator(int32_t l, float x, float y, float z)
    {
        c->typeBlock.locators[l][12] = x;
        c->typeBlock.locators[l][13] = y;
        c->typeBlock.locators[l][14] = z;
    }
    int32_t Queue()
    {
        ryRenderQueues.billboardCount = 0;
        Characters_PrepareShadows();
        Characters_QueueShadows();
        return ryRenderQueues.billboardCount;
    }
    CharacterInstance* c = nullptr;
};

TEST_F(BlobShadowTest, AMissingLocatorTakesNoPointAndOnlyTheFiveLowestCast)
{
    params[0].shadowLocators = 0x7F; // locators 0..6
    for (int32_t l = 0; l < 7; ++l)
        PutLocator(l, static_cast<float>(l), 0.5f, 0.0f);
    CharRecord* full = c->record;
    // A model of four locators lacks 4..6; the one of sixteen has all seven.
    game::test::LocatorModel four(4);
    for (CharRecord* record : {&four.record, full}) {
        c->record = record;
        const int32_t cast = record == full ? 5 : 4;
        ASSERT_EQ(Queue(), cast);
        for (int32_t k = 0; k < cast; ++k) {
            EXPECT_FLOAT_EQ(ryRenderQueues.billboards[k].position[0], float(k)) << cast;
            EXPECT_NEAR(ryRenderQueues.billboards[k].position[1], 0.005f, 1e-4f) << cast;
        }
    }
    c->record = full;
}

TEST_F(BlobShadowTest, TheShadowFadesWithTheLocatorsHeightAboveTheGround)
{
    params[0].shadowLocators = 0x1;
    const float h = 1.0f;
    struct Case {
        float d;
        int queued;
        float strength;
    };
    for (const Case& k : {Case{2 * h - 0.4f, 1, 1.0f}, Case{2 * h - 0.3f, 1, 0.5f}, Case{2 * h - 0.15f, 0, 0.0f}}) {
        c->stateFlags |= 0x20; // takes its ground height (0): no ray
        c->groundHeight = 0.0f;
        PutLocator(0, 0.0f, 0.005f + k.d, 0.0f);
        ASSERT_EQ(Queue(), k.queued) << k.d;
        if (k.queued) {
            EXPECT_NEAR(ryRenderQueues.billboards[0].a, 200.0f * k.strength, 1.0f) << k.d;
        }
    }
}

TEST_F(BlobShadowTest, GroundAboveTheLocatorBeyondTheLimitIsNotDrawn)
{
    params[0].shadowLocators = 0x1;
    c->stateFlags |= 0x20;
    const float limit = c->halfHeight / 0.21f * 0.025f;
    c->groundHeight = 0.5f + limit + 0.01f;
    PutLocator(0, 0.0f, 0.5f, 0.0f);
    EXPECT_EQ(Queue(), 0);
    c->groundHeight = 0.5f + limit - 0.01f;
    EXPECT_EQ(Queue(), 1);
}

TEST_F(BlobShadowTest, SizeDeathRendererModeAndMaterial)
{
    params[0].shadowLocators = 0x1;
    PutLocator(0, 0.0f, 0.5f, 0.0f);
    params[0].blobShadowSize = 99.0f;
    entries[0].radius = 0.8f;
    ASSERT_EQ(Queue(), 1);
    EXPECT_FLOAT_EQ(ryRenderQueues.billboards[0].size, 0.8f);
    c->stateFlags |= 1u << 24; // dying
    EXPECT_EQ(Queue(), 0);
    c->stateFlags &= 0xFFFFFFu;
    ryRendererMode = 2;
    EXPECT_EQ(Queue(), 0);
    ryRendererMode = 0;
    EXPECT_EQ(Queue(), 1);
}

TEST_F(BlobShadowTest, RaysAreCastOnceAFrameAndNotAtAllWhileTheCharacterKeepsItsPoints)
{
    params[0].shadowLocators = 0x1;
    PutLocator(0, 0.0f, 0.5f, 0.0f);
    ASSERT_EQ(Queue(), 1);
    EXPECT_NEAR(c->typeBlock.shadowPoints[0].groundHeight, 0.0f, 1e-3f); // the real floor
    EXPECT_NEAR(c->typeBlock.shadowPoints[0].intensity, 1.0f, 1e-4f);
    // Found points are kept within the frame: a moved floor is not seen.
    c->typeBlock.shadowPoints[0].groundHeight = 0.2f;
    Characters_QueueShadows();
    EXPECT_FLOAT_EQ(c->typeBlock.shadowPoints[0].groundHeight, 0.2f);
    c->stateFlags |= 0x8; // keeps its points across frames
    Characters_PrepareShadows();
    Character_GetShadowPoints(c);
    EXPECT_FLOAT_EQ(c->typeBlock.shadowPoints[0].groundHeight, 0.2f);
    c->stateFlags &= ~0x8u;
    Characters_PrepareShadows();
    Character_GetShadowPoints(c);
    EXPECT_NEAR(c->typeBlock.shadowPoints[0].groundHeight, 0.0f, 1e-3f);
}

TEST_F(BlobShadowTest, TheShadowMaterialTakesTheGradientAndItsFields)
{
    Keep(ryMtlPool);
    static RYMTL records[4];
    RyMtlPoolSet(records, 4);
    alignas(4) uint8_t area[8];
    uint8_t* cursor = area + 1;
    ShadowMaterial_Create(&cursor);
    EXPECT_EQ(cursor, area + 4);
    ASSERT_NE(gShadowMaterial, nullptr);
    const RYMTL& m = *gShadowMaterial;
    EXPECT_FLOAT_EQ(m.colour[0], 1.0f);
    EXPECT_FLOAT_EQ(m.colourScale, 0.999f);
    EXPECT_EQ((m.stateA >> 20) & 3u, 2u);
    EXPECT_EQ((m.stateA >> 22) & 3u, 1u);
    EXPECT_EQ((m.stateA >> 8) & 0xFu, 1u);
    EXPECT_EQ((m.stateA >> 28) & 7u, 1u);
    EXPECT_EQ((m.stateA >> 24) & 3u, 2u);
    EXPECT_NE(m.stateA & 0x10000000u, 0u);
    EXPECT_NE(m.stateA & 0x400000u, 0u);
    EXPECT_EQ(m.order, 255);
    gShadowMaterial = nullptr;
}

// ---- the game's table ------------------------------------------------------------

// The game's draw table on real neighbours: locators of the record's model
// through the character system, things of the world's things table drawn by
// the game's special draw at a matrix, at a locator with its extra matrix, and
// mirrored in the character's reflection plane.
class CharacterDrawDefaultsTest : public CharacterDrawTest {
protected:
    bool WithModels() const override { return false; }
    struct SpecialDraw {
        const RySpecial* special;
        float matrix[16];
        uint32_t overridden; // drawn inside the render override
    };
    // The engine's draws of the world's things, read back.
    std::vector<SpecialDraw> Draws()
    {
        std::vector<SpecialDraw> out;
        for (const game::test::SpecialDraw& d : drawn_.Draws()) {
            out.push_back({d.special < 0 ? nullptr : drawn_.Special(d.special), {}, d.overridden});
            std::memcpy(out.back().matrix, d.matrix, sizeof d.matrix);
        }
        return out;
    }
    static CharDefinition*& Definition()
    {
        static CharDefinition* definition = nullptr;
        return definition;
    }

    void SetUp() override
    {
        CharacterDrawTest::SetUp();
        cursor_ = arena_.data();
        SpecialNames_Init(kBuiltInSpecialNames, &cursor_, arena_.data() + arena_.size(), kSpecialNameCapacity,
                          kSpecialNamePoolBytes);
        handles_.resize(size_t(SpecialNames_Count()));
        world.specialHandles = handles_.data();
        for (int32_t thing : {kLoaded, kLoadedMirror}) {
            handles_[size_t(thing)].resolved = 1;
            handles_[size_t(thing)].special = drawn_.Handle(thing == kLoaded ? 0 : 1);
        }
        handles_[kUnresolved].special = drawn_.Handle(2); // not resolved
        // The model has locator 4 only.
        Definition() = &definition_;
        render_ = CharSys_RenderServices();
        render_.hasLocator = [](const ResourceRef* model, int32_t l) { return model == &Definition()->model && l == 4; };
        previousRender_ = CharSys_SetRenderServices(&render_);
        record_.definition = &definition_;
    }
    void TearDown() override
    {
        CharSys_SetRenderServices(previousRender_);
        world.specialHandles = nullptr;
        SpecialNames_Reset();
        Definition() = nullptr;
        CharacterDrawTest::TearDown();
    }

    static constexpr int32_t kLoaded = 124, kLoadedMirror = 144, kUnresolved = 125;
    std::vector<uint8_t> arena_ = std::vector<uint8_t>(kSpecialNamePoolBytes + 64);
    uint8_t* cursor_ = nullptr;
    std::vector<SpecialHandle> handles_;
    game::test::SpecialDraws<4> drawn_; // the loaded thing, its mirror thing, the unresolved one, the zap
    CharDefinition definition_;
    CharRecord record_;
    CharSysRenderServices render_{};
    const CharSysRenderServices* previousRender_ = nullptr;
};

TEST_F(CharacterDrawDefaultsTest, ThingsOfTheWorldsTableDrawAtMatricesAndAtTheModelsLocators)
{
    EXPECT_EQ(CharDef_HasLocator(record_.definition, 4), 1);
    EXPECT_EQ(CharDef_HasLocator(record_.definition, 5), 0);
    EXPECT_EQ(CharDef_HasLocator(nullptr, 4), 0);
    struct Case {
        int32_t thing;
        int32_t loaded;
    } cases[] = {{kLoaded, 1}, {kUnresolved, 0}, {7, 0}, {-1, 0}, {SpecialNames_Count(), 0}};
    for (const Case& k : cases)
        EXPECT_EQ(Game_ThingLoaded(nullptr, k.thing), k.loaded != 0) << k.thing;

    float at[16];
    std::memcpy(at, RyMtxIdentity, sizeof at);
    at[12] = 3.0f;
    EXPECT_FALSE(Game_DrawThing(nullptr, kUnresolved, at));
    EXPECT_FALSE(Game_DrawThing(nullptr, SpecialNames_Count(), at));
    EXPECT_TRUE(Draws().empty()) << "nothing for a thing that is not loaded or out of the table";
    EXPECT_TRUE(Game_DrawThing(nullptr, kLoaded, at));
    ASSERT_EQ(Draws().size(), 1u);
    EXPECT_EQ(Draws()[0].special, drawn_.Special(0));
    EXPECT_FLOAT_EQ(Draws()[0].matrix[12], 3.0f);

    // At locator 4 of a character standing in a reflection plane x = 1: the
    // locator's matrix, the extra matrix's offset in its frame, and the image.
    drawn_.Clear();
    CharacterInstance* c = Make(0, 0, 0);
    c->record = &record_;
    c->mirrorAxis = 1;
    c->reflectionPlane = 1.0f;
    float* joint = c->typeBlock.locators[4];
    std::memcpy(joint, RyMtxIdentity, 16 * sizeof(float));
    joint[12] = 2.0f;
    joint[13] = 1.0f;
    float extra[16];
    std::memcpy(extra, RyMtxIdentity, sizeof extra);
    extra[13] = 0.5f;
    Game_DrawObjectMirrored(nullptr, c, kLoaded, nullptr, 5, &c->typeBlock.locators[0][0], 1, extra, 0.0f);
    Game_DrawObjectMirrored(nullptr, c, kUnresolved, nullptr, 4, &c->typeBlock.locators[0][0], 1, extra, 0.0f);
    EXPECT_TRUE(Draws().empty()) << "a locator the model lacks, or a thing not loaded";
    Game_DrawObjectMirrored(nullptr, c, kLoaded, nullptr, 4, &c->typeBlock.locators[0][0], 1, extra, 0.0f);
    ASSERT_EQ(Draws().size(), 2u);
    EXPECT_FLOAT_EQ(Draws()[0].matrix[12], 2.0f);
    EXPECT_FLOAT_EQ(Draws()[0].matrix[13], 1.5f);
    EXPECT_FLOAT_EQ(Draws()[0].matrix[0], 1.0f) << "a scale of 0 draws at scale 1";
    EXPECT_FLOAT_EQ(Draws()[1].matrix[12], 0.0f) << "mirrored in x = 1";
    EXPECT_FLOAT_EQ(Draws()[1].matrix[13], 1.5f);

    // A scene object given by handle needs no row of the table.
    drawn_.Clear();
    RyHSpecial object = drawn_.Handle(2);
    Game_DrawObjectMirrored(nullptr, c, -1, &object, 4, &c->typeBlock.locators[0][0], 0, nullptr, 2.0f);
    ASSERT_EQ(Draws().size(), 1u);
    EXPECT_EQ(Draws()[0].special, object.special);
    EXPECT_FLOAT_EQ(Draws()[0].matrix[0], 2.0f);
}

// The extras on the game's table: the shield sparkle of a shielded character
// is the loaded sparkle thing at its sparkle locator, with its mirror thing.
TEST_F(CharacterDrawDefaultsTest, AShieldedCharactersSparkleIsTheLoadedThingAtItsLocator)
{
    CharacterInstance* c = Make(0, 0, 0);
    c->entry = &entries[0];
    c->record = &record_;
    params[0].sparkleLocator = 4;
    c->typeBlock.shield = 1.0f;
    float* joint = c->typeBlock.locators[4];
    std::memcpy(joint, RyMtxIdentity, 16 * sizeof(float));
    joint[12] = -1.0f;
    joint[13] = 2.0f;
    c->mirrorValid = 1;
    c->mirrorAxis = 2;
    c->reflectionPlane = 0.0f;
    Character_DrawExtras(c);
    ASSERT_EQ(Draws().size(), 2u);
    EXPECT_EQ(Draws()[0].special, drawn_.Special(0));
    EXPECT_FLOAT_EQ(Draws()[0].matrix[12], -1.0f);
    EXPECT_FLOAT_EQ(Draws()[0].matrix[13], 2.0f);
    EXPECT_EQ(Draws()[1].special, drawn_.Special(1)) << "the mirror thing";
    EXPECT_FLOAT_EQ(Draws()[1].matrix[13], -2.0f);
}

// The zap of an electric zap is the world's thing 286, drawn with the extras
// while the zap is out: turned half round and ahead of the zapping character,
// and once more reflected in a mirror floor below.
TEST_F(CharacterDrawDefaultsTest, TheZapIsTheWorldsZapThingDrawnAheadOfTheCharacterAndInAMirrorFloor)
{
    Keep(gFixedActions);
    gFixedActions.electricZap = 111;
    CharacterInstance* c = Make(0, 0, 0);
    c->typeBlock.action.id = 111;
    c->typeBlock.action.flags = kActionStateZapDrawn;
    c->yaw = 0;
    c->centre[0] = 1.0f;
    c->centre[1] = 2.0f;
    c->centre[2] = 3.0f;
    Character_DrawExtras(c);
    EXPECT_TRUE(Draws().empty()) << "no zap thing loaded";
    ASSERT_GT(SpecialNames_Count(), kZapThing);
    handles_[kZapThing].resolved = 1;
    handles_[kZapThing].special = drawn_.Handle(3);
    // Only in the zap with its zap out.
    const struct {
        int16_t action;
        uint32_t flags;
        size_t drawn;
    } cases[] = {{111, 0, 0}, {111, kActionStateZapDrawn, 1}, {112, kActionStateZapDrawn, 0}};
    for (const auto& k : cases) {
        drawn_.Clear();
        c->typeBlock.action.id = k.action;
        c->typeBlock.action.flags = k.flags;
        Character_DrawExtras(c);
        EXPECT_EQ(Draws().size(), k.drawn) << k.action << " " << k.flags;
    }
    ASSERT_EQ(Draws().size(), 0u);
    c->typeBlock.action.id = 111;
    Character_DrawExtras(c);
    ASSERT_EQ(Draws().size(), 1u) << "no ground below: no reflection";
    const SpecialDraw d = Draws()[0];
    EXPECT_EQ(d.special, drawn_.Special(3));
    // Heading 0 faces +z; the object is turned half round and sits 0.4 ahead, 0.075 to the side.
    EXPECT_NEAR(d.matrix[0], -1.0f, 1e-6f);
    EXPECT_NEAR(d.matrix[10], -1.0f, 1e-6f);
    EXPECT_NEAR(d.matrix[12], 1.075f, 1e-5f);
    EXPECT_FLOAT_EQ(d.matrix[13], 2.0f);
    EXPECT_NEAR(d.matrix[14], 3.4f, 1e-5f);
    EXPECT_EQ(d.overridden, 0);

    // A floor 0.5 below: of another kind no reflection; a mirror floor one more, flipped about it.
    gizmo_test::FloorScene floor(1.5f);
    floor.body()->geom->material = 1;
    drawn_.Clear();
    Character_DrawExtras(c);
    EXPECT_EQ(Draws().size(), 1u);
    floor.body()->geom->material = kMirrorSurface;
    drawn_.Clear();
    Character_DrawExtras(c);
    ASSERT_EQ(Draws().size(), 2u);
    EXPECT_NEAR(Draws()[1].matrix[5], -1.0f, 1e-6f);
    EXPECT_NEAR(Draws()[1].matrix[13], 1.0f, 1e-4f);
    EXPECT_EQ(Draws()[0].overridden, 0);
    EXPECT_NE(Draws()[1].overridden, 0) << "the reflection is drawn inside the render override";
    EXPECT_EQ(ryRndrOverrideFlag, 0);
    handles_[kZapThing] = SpecialHandle{};
}

// The extra thing asked for by state word A bit 20: the world's loaded thing
// the type's byte names, at locators 11 and (while the tool is out) 10, for
// one frame; a variation without its bit 2 keeps it away.
TEST_F(CharacterDrawDefaultsTest, TheExtraThingIsTheWorldsLoadedThingAtLocatorsElevenAndTen)
{
    render_.hasLocator = [](const ResourceRef* model, int32_t l) {
        return model == &Definition()->model && (l == 10 || l == 11);
    };
    CharacterInstance* c = Make(0, 0, 0);
    c->record = &record_;
    for (int32_t l : {10, 11}) {
        std::memcpy(c->typeBlock.locators[l], RyMtxIdentity, 16 * sizeof(float));
        c->typeBlock.locators[l][12] = float(l);
    }
    CharVariation plain{}, marked{};
    marked.named = 0x4;
    struct Case {
        const char* label;
        bool asked;
        uint8_t thing;
        float tool;
        const CharVariation* variation;
        std::vector<float> at;
    } cases[] = {
        {"not asked", false, kLoaded, 0.0f, nullptr, {}},
        {"at locator 11", true, kLoaded, 0.0f, nullptr, {11.0f}},
        {"and at 10 while the tool is out", true, kLoaded, 0.5f, nullptr, {11.0f, 10.0f}},
        {"a variation with bit 2", true, kLoaded, 0.0f, &marked, {11.0f}},
        {"a variation without it", true, kLoaded, 0.0f, &plain, {}},
        {"a thing not loaded", true, kUnresolved, 0.0f, nullptr, {}},
        {"no thing", true, 255, 0.0f, nullptr, {}},
    };
    for (const Case& k : cases) {
        drawn_.Clear();
        params[0].detonatorType = k.thing;
        c->typeBlock.toolScale = k.tool;
        c->typeBlock.variation = const_cast<CharVariation*>(k.variation);
        c->typeBlock.flags3800 = k.asked ? 1u << 20 : 0u;
        Character_DrawExtras(c);
        std::vector<float> at;
        for (const SpecialDraw& d : Draws())
            if (d.special == drawn_.Special(0))
                at.push_back(d.matrix[12]);
        EXPECT_EQ(at, k.at) << k.label;
        EXPECT_EQ(c->typeBlock.flags3800 & (1u << 20), 0u) << k.label << ": asked for one frame";
    }
    EXPECT_EQ(Thing_Lookup(kLoaded), &handles_[kLoaded].special);
    EXPECT_EQ(Thing_Lookup(255), nullptr);
    c->typeBlock.variation = nullptr;
    c->typeBlock.toolScale = 0.0f;
    params[0].detonatorType = 255;
}

// ---- end to end on the device -------------------------------------------------

// The draw state and the near pass drawing a character-system model through
// the render core into a 64 x 64 frame on the emulated device.
class CharacterDeviceDrawTest : public CharacterDrawTest {
protected:
    struct Device : charsys::test::CharacterFrame {
        void TestBody() override {}
        using DeviceCreateTest::Create;
    };
    void SetUp() override
    {
        device.SetUp();
        CharacterDrawTest::SetUp();
    }
    void TearDown() override
    {
        CharacterDrawTest::TearDown();
        device.TearDown();
    }
    Device device;
};

TEST_F(CharacterDeviceDrawTest, TheNearPassPutsTheModelIntoTheFrameAndAHiddenCharacterLeavesItClear)
{
    charsys::test::HalfTargetMesh::BeforeDevice();
    ASSERT_TRUE(device.Create());
    charsys::test::MaterialPool pool;
    constexpr uint32_t kGreen = 0xFF00FF00u;
    charsys::test::HalfTargetMesh half;
    ASSERT_TRUE(half.Make(kGreen));
    {
        charsys::test::OneJointCharacter model(half);
        ASSERT_TRUE(model.ok);
        CharacterInstance* c = Make(0, 0, 0);
        CharRecord record;
        record.definition = &model.world.definition;
        c->record = &record;
        c->animation.instance = model.NewInstance(0x3);
        c->layerMask = 0x3; // the part's layer shown

        struct FrameBack {
            uint32_t frame = RyFrameCounter;
            ~FrameBack() { RyFrameCounter = frame; }
        } frameBack;
        ++RyFrameCounter; // a frame after the instance was made: its layers are evaluated afresh
        int green = 0, clear = 0;
        device.BeginFrame();
        Characters_UpdateDrawState();
        EXPECT_EQ(c->sideFlags & kCharNotVisible, 0u);
        Characters_DrawNear();
        EXPECT_FLOAT_EQ(ryFrameState.currentCamera.farDist, 200.0f) << "the near pass gives the camera back";
        device.FinishFrame(kGreen, &green, &clear);
        EXPECT_EQ(green, 32 * 64) << "the model's part covers the left half";
        EXPECT_EQ(clear, 32 * 64);

        c->stateFlags &= ~kCharActive; // no longer taken and active: not visible
        ++RyFrameCounter;
        device.BeginFrame();
        Characters_UpdateDrawState();
        EXPECT_NE(c->sideFlags & kCharNotVisible, 0u);
        Characters_DrawNear();
        device.FinishFrame(kGreen, &green, &clear);
        EXPECT_EQ(green, 0);
        EXPECT_EQ(clear, 64 * 64) << "a character that is not visible leaves the clear colour";

        // Active again but behind the camera: the view's test of the model's
        // bounds holds it back.
        c->stateFlags |= kCharActive;
        c->position[2] = -50.0f;
        ++RyFrameCounter;
        device.BeginFrame();
        Characters_UpdateDrawState();
        EXPECT_NE(c->sideFlags & kCharNotVisible, 0u) << "the model's box is out of view";
        Characters_DrawNear();
        device.FinishFrame(kGreen, &green, &clear);
        EXPECT_EQ(green, 0);
        c->animation.instance = nullptr;
        c->record = nullptr;
    }
    device.ReleaseDeviceData(&half.mesh);
}

// The lighting switches belong to the character: one that takes a freed
// record starts without the last one's, and the level start clears them all.
TEST_F(CharacterDrawTest, TheLightingSwitchesGoWithTheCharacterNotItsPoolSlot)
{
    CharacterInstance* c = Make(0, 0, 0);
    CharacterLighting_Switches(c)->unlit = 1;
    CharacterLighting_Switches(c)->hitTime = 0.4f;
    c->stateFlags = 0;
    CharacterInstance* next = Make(0, 0, 0);
    ASSERT_EQ(next, c) << "the freed record is taken again";
    EXPECT_EQ(CharacterLighting_Switches(next)->unlit, 0);
    EXPECT_EQ(CharacterLighting_Switches(next)->hitTime, 0.0f);
    CharacterInstance* other = Make(1, 0, 0);
    CharacterLighting_Switches(next)->blue = 1;
    CharacterLighting_Switches(other)->glowStrength = 2.0f;
    CharacterLighting_ClearSwitches();
    EXPECT_EQ(CharacterLighting_Switches(next)->blue, 0);
    EXPECT_EQ(CharacterLighting_Switches(other)->glowStrength, 0.0f);
    EXPECT_EQ(CharacterLighting_Switches(nullptr), nullptr);
}

// A type with the light-factor flag is tinted cool and follows the game's
// flickering light factor, each multiplier held to 2.0.
TEST_F(CharacterDrawTest, ALightFactorTypesTintFollowsTheGamesLightFactor)
{
    Keep(GameLightState);
    Keep(gCharacterLightFactor);
    gCharacterLightFactor = 1.2f;
    CharacterInstance* c = Make(0, 0, 0);
    for (int k = 0; k < 3; ++k)
        c->lighting.colours[0][k] = 0.5f;
    struct Case {
        uint8_t flag;
        float colour[3];
    } cases[] = {{0, {0.5f, 0.5f, 0.5f}}, {1, {0.84f, 1.0f, 1.0f}}};
    for (const Case& k : cases) {
        params[0].lightFactor = k.flag;
        Character_ApplyLighting(c);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(GameLightState.colours[0][i], k.colour[i], 1e-5f) << int(k.flag) << " " << i;
    }
    params[0].lightFactor = 0;
}

// A type's loaded record drawn at a character's locator (or a given matrix),
// with its image in the character's plane; another scale takes the tested
// draw at that scale.
TEST_F(CharacterExtrasTest, ATypesLoadedRecordIsDrawnAtTheCharactersLocatorOrAGivenMatrix)
{
    Keep(gCharTypeRecord);
    static CharRecord loaded;
    gCharTypeRecord = [](int32_t type) { return type == 2 ? &loaded : nullptr; };
    CharacterInstance* c = Make(0, 0, 0);
    float* joint = c->typeBlock.locators[5];
    std::memcpy(joint, RyMtxIdentity, 16 * sizeof(float));
    joint[12] = 3.0f;
    c->mirrorAxis = 1;
    c->reflectionPlane = 1.0f;
    CharInst* passenger = NewInstance();
    models_->NextFrame();
    float given[16];
    std::memcpy(given, RyMtxIdentity, sizeof given);
    given[12] = -6.0f;
    const float* joints = &c->typeBlock.locators[0][0];
    struct Case {
        const char* label;
        int32_t type, locator;
        const float* matrix;
        int32_t mirror;
        float scale;
        int32_t drawn;
        float x, axis;
        bool image;
    } cases[] = {
        {"a type not loaded", 3, 5, nullptr, 0, 1.0f, 0, 0, 0, false},
        {"no locator", 2, -1, nullptr, 0, 1.0f, 0, 0, 0, false},
        {"a locator the model lacks", 2, 20, nullptr, 0, 1.0f, 0, 0, 0, false},
        {"at the locator", 2, 5, nullptr, 0, 1.0f, 1, 3.0f, 1.0f, false},
        {"with its image", 2, 5, nullptr, 1, 1.0f, 1, 3.0f, 1.0f, true},
        {"at the given matrix", 2, -1, given, 0, 1.0f, 1, -6.0f, 1.0f, false},
        {"at half scale", 2, 5, nullptr, 0, 0.5f, 1, 3.0f, 0.5f, false},
    };
    for (const Case& k : cases) {
        ClearDraws();
        ForgetDrawn(passenger);
        ForgetDrawn(c->animation.instance);
        EXPECT_EQ(Game_DrawCharTypeAtLocator(c, k.type, k.locator, joints, passenger, k.matrix, k.mirror, k.scale, 0),
                  k.drawn)
            << k.label;
        // Drawn, its image is a second draw.
        ASSERT_EQ(int(Draws().size()), k.drawn * (k.image ? 2 : 1)) << k.label;
        EXPECT_FALSE(DrawnThisFrame(c->animation.instance)) << k.label;
        if (!k.drawn)
            continue;
        EXPECT_TRUE(DrawnThisFrame(passenger)) << k.label;
        EXPECT_FLOAT_EQ(Draws()[0].matrix[12], k.x) << k.label;
        EXPECT_FLOAT_EQ(Draws()[0].matrix[0], k.axis) << k.label;
        if (k.image) {
            EXPECT_FLOAT_EQ(Draws()[1].matrix[12], 2.0f - Draws()[0].matrix[12]) << k.label << ": in x = 1";
            EXPECT_FLOAT_EQ(Draws()[1].matrix[0], -k.axis) << k.label;
        }
    }
}

// The weapon: with flag word B bit 10 the type's scene object is drawn at its
// tool locator (mirrored there), without the locator at the model matrix with
// the character's mirror matrix; bit 11 means a vehicle decoration instead.
TEST_F(CharacterExtrasTest, TheWeaponIsTheTypesSceneObjectAtItsToolLocatorOrItsModelMatrix)
{
    Keep(gBonusAreaFlag);
    gizmo_test::LitDrawScene lit; // the type's scene object, drawn through the engine
    lit.Piece(nullptr, "weapon");
    CharLevelScenes scenes;
    scenes.entries.resize(1);
    scenes.entries[0].scene = lit.Scene();
    scenes.entries[0].object = {lit.Scene(), &lit.Scene()->displayRecord->specials[0]};
    auto at = [&lit] {
        std::vector<float> out;
        for (const gizmo_test::LitDraw& d : lit.Draws())
            out.push_back(d.at[0]);
        lit.Clear();
        return out;
    };
    world.charScenes = &scenes;
    CharacterInstance* c = Make(0, 0, 0);
    std::memcpy(c->model, RyMtxIdentity, sizeof c->model);
    c->model[12] = 2.0f;
    std::memcpy(c->mirrorMatrix, RyMtxIdentity, sizeof c->mirrorMatrix);
    c->mirrorMatrix[12] = -9.0f;
    float* tool = c->typeBlock.locators[5];
    std::memcpy(tool, RyMtxIdentity, 16 * sizeof(float));
    tool[12] = 3.0f;
    c->mirrorAxis = 1; // the plane x = 1
    c->reflectionPlane = 1.0f;
    struct Case {
        const char* label;
        uint32_t flags;
        int8_t toolLocator;
        uint8_t mirror;
        std::vector<float> drawn;
    } cases[] = {
        {"no scene element", 0, 5, 0, {}},
        {"at the tool locator", 1u << 10, 5, 0, {3.0f}},
        {"and its image in the plane", 1u << 10, 5, 1, {3.0f, -1.0f}},
        {"a locator the model lacks: the model matrix", 1u << 10, 20, 0, {2.0f}},
        {"with the character's mirror matrix", 1u << 10, 20, 1, {2.0f, -9.0f}},
        {"a vehicle decoration instead", (1u << 10) | (1u << 11), 5, 1, {}},
    };
    for (const Case& k : cases) {
        params[0].flagWords[kFlagWordB] = k.flags;
        params[0].toolLocator = k.toolLocator;
        c->mirrorValid = k.mirror;
        Character_DrawExtras(c);
        EXPECT_EQ(at(), k.drawn) << k.label;
    }
    // In a vehicle bonus area the decoration draws instead, never the object.
    gVehicleAreaFlag = gBonusAreaFlag = 1;
    at();
    Character_DrawExtras(c);
    EXPECT_TRUE(at().empty());
    params[0].flagWords[kFlagWordB] = 0;
    params[0].toolLocator = -1;
    world.charScenes = nullptr;
}

// The grapple: a bare hook draws the character's rope and the hook thing at
// the grapple locator (through the locator object during the hook
// animation); a point with its own rope draws neither.
TEST_F(CharacterExtrasTest, ABareGrappleHookDrawsItsRopeAndTheHookInTheHand)
{
    Keep(gFixedActions);
    Keep(gGrappleHookAnimation);
    Keep(gGrappleHookDrawn);
    Keep(gCharacterActionFrames);
    Keep(gGrappleHangIds);
    gFixedActions.grapple = 68;
    gFixedActions.grappleCatch = 99;
    gGrappleHangIds.grappleAction = 68;
    gGrappleHangIds.grappleCatchAction = 99;
    gGrappleHangIds.gunoutAnim = -1;
    // The grapple point the character hangs from; its lines are read back.
    GizmoGrapple point;
    point.hookPoint[1] = 5.0f;
    level_test::DrawnLines lines;
    // Half way between the key frames: the locator object is drawn at half size.
    gCharacterActionFrames = [](CharacterInstance*, float* k0, float* k1, float* exit, float* frame) {
        *k0 = 1.0f;
        *k1 = 9.0f;
        *exit = 10.0f;
        *frame = 5.0f;
        return 1;
    };
    gGrappleHookAnimation = 40;
    CharacterInstance* c = Make(0, 0, 0);
    GrappleHanger* h = Character_GrappleHanger(c);
    ASSERT_NE(h, nullptr);
    h->actionObject = &point;
    params[0].grappleLocator = 4;
    struct Case {
        const char* label;
        int16_t action;
        int16_t animation;
        int32_t roped;
        int ropes;
        int placed;  // the hook through the game's placement
        int located; // the hook through the locator object
    } cases[] = {
        {"not grappling", -1, 0, 0, 0, 0, 0},
        {"on a bare hook", 68, 0, 0, 1, 1, 0},
        {"caught, in the hook animation", 99, 40, 0, 1, 0, 1},
        {"on a point with its own rope", 68, 0, 1, 0, 0, 0},
    };
    for (const Case& k : cases) {
        ClearThings();
        ryDynamicVertexBuffer.used = 0;
        point.grappleFlags = k.roped ? kGrappleHasRope : 0u;
        h->actionId = k.action;
        gGrappleHookDrawn = 0;
        c->typeBlock.action.id = k.action;
        c->typeBlock.action.animation = k.animation;
        PutLocator(c, 4);
        Character_DrawExtras(c);
        int placed = 0, located = 0;
        for (const ThingDraw& d : AllThings())
            if (d.thing == 263)
                (d.locator == 4 && std::fabs(d.matrix[0] - 1.0f) < 1e-4f ? placed : located) += 1;
        EXPECT_EQ(lines.Lines().empty() ? 0 : 1, k.ropes) << k.label << ": the lines to the hook";
        EXPECT_EQ(placed, k.placed) << k.label;
        EXPECT_EQ(located, k.located) << k.label;
        EXPECT_EQ(gGrappleHookDrawn, k.placed) << k.label;
    }
    params[0].grappleLocator = -1;
    GrappleCharacter_Clear();
}

// The rings: a full ring around a character forced back in the ring
// animation or marked for it; otherwise the progress ring of its use record
// for the listed kinds, its fraction from the progress values.
TEST_F(CharacterExtrasTest, TheFullRingAndTheProgressRingOfAUse)
{
    Keep(gRingAnimation);
    Keep(gPushAction);
    Keep(gPushRingSwitches);
    CharacterInstance* c = Make(1, 0, 3);
    // The rings the render core's batches hold, read back from their vertices:
    // the first two lie at angle 0 on the inner and outer edge, which gives the
    // centre and radius; the fraction drawn is the one whose ring has every
    // vertex where it lies.
    struct Ring {
        float centre[3];
        float radius;
        uint32_t colour;
        std::vector<std::array<float, 3>> points;
        // Whether every vertex is where the ring of this fraction puts it.
        bool Covers(float fraction) const
        {
            float expected[6 * kRingSegments][3];
            const int32_t n = Ring_Vertices(centre, radius, fraction, expected);
            if (n != int32_t(points.size()))
                return false;
            for (int32_t i = 0; i < n; ++i)
                for (int j = 0; j < 3; ++j)
                    if (std::fabs(expected[i][j] - points[size_t(i)][j]) > 1e-4f)
                        return false;
            return true;
        }
    };
    game::test::ScreenDraws batches;
    std::vector<Ring> rings;
    auto draw = [&] {
        rings.clear();
        ryDynamicVertexBuffer.used = 0;
        Character_DrawExtras(c);
        const PrimVertexFormat& f = g_PrimVertexFormats[RY_VERTEX_FORMAT_PC];
        std::vector<std::array<float, 3>> points;
        uint32_t colour = 0;
        for (uint32_t at = 0; f.stride && at + f.stride <= ryDynamicVertexBuffer.used; at += f.stride) {
            std::array<float, 3> p{};
            std::memcpy(p.data(), ryDynamicVertexBuffer.base + at + f.position, sizeof(float) * 3);
            uint32_t stored = 0;
            std::memcpy(&stored, ryDynamicVertexBuffer.base + at + f.colour, sizeof stored);
            colour = RyPrimColour(stored, 0); // its red and blue swap undoes itself
            points.push_back(p);
        }
        if (points.size() < 2)
            return;
        Ring r{};
        r.radius = (points[1][2] - points[0][2]) / (1.0f - 0.85f);
        r.centre[0] = points[1][0];
        r.centre[1] = points[1][1];
        r.centre[2] = points[1][2] - r.radius;
        r.colour = colour;
        r.points = points;
        rings.push_back(r);
    };
    gRingAnimation = 12;
    UseLinkRecord& link = c->typeBlock.useLink;
    c->centre[0] = 1.0f;
    c->centre[2] = 3.0f;
    c->capsuleBottom = 0.0f;
    c->capsuleTop = 2.0f;
    c->halfWidth = 0.4f;
    c->halfHeight = 0.8f;
    // Forced back in the ring animation: a full ring halfway up the capsule.
    c->typeBlock.action.id = 33;
    c->typeBlock.action.animation = 12;
    draw();
    ASSERT_EQ(rings.size(), 1u);
    EXPECT_FLOAT_EQ(rings[0].centre[1], 1.0f);
    EXPECT_NEAR(rings[0].radius, 1.75f * 0.8f, 1e-4f);
    EXPECT_TRUE(rings[0].Covers(1.0f));
    EXPECT_EQ(rings[0].colour, gFullRingColour);
    c->typeBlock.action.id = -1;

    auto setUse = [&link](int32_t kind, float value, float target, float radius, float fine) {
        link = UseLinkRecord{};
        link.currentInfo = uint32_t(kind);
        link.glowLevel = value;
        UseRecord_SetGlowTarget(&link, target);
        std::memcpy(&link.words[0], &radius, sizeof radius);
        UseRecord_SetHoldTime(&link, fine);
        link.aimPoint[1] = 0.25f;
    };
    struct Case {
        const char* label;
        int32_t kind;
        float value, target, radius, fine;
        int8_t player;
        int rings;
        float fraction;
    } cases[] = {
        {"a kind with no ring", 2, 1.0f, 2.0f, 1.0f, 0.0f, -1, 0, 0.0f},
        {"halfway", 0, 1.0f, 2.0f, 1.0f, 0.5f, -1, 1, 0.5f},
        {"no progress yet", 5, 0.0f, 2.0f, 1.0f, 0.0f, -1, 0, 0.0f},
        {"no radius", 5, 1.0f, 2.0f, 0.0f, 0.0f, -1, 0, 0.0f},
        {"reached, with little fine progress", 46, 2.0f, 2.0f, 1.0f, 0.05f, -1, 1, 0.025f},
        {"kind 32 for a non-player", 32, 1.0f, 4.0f, 1.0f, 0.0f, -1, 0, 0.0f},
        {"kind 32 for a player", 32, 1.0f, 4.0f, 1.0f, 0.0f, 0, 1, 0.25f},
        {"no target: no progress to draw", 7, 1.0f, 0.0f, 1.0f, 0.0f, -1, 0, 0.0f},
    };
    for (const Case& k : cases) {
        setUse(k.kind, k.value, k.target, k.radius, k.fine);
        c->playerIndex = k.player;
        draw();
        ASSERT_EQ(int(rings.size()), k.rings) << k.label;
        if (k.rings) {
            EXPECT_TRUE(rings[0].Covers(k.fraction)) << k.label;
            EXPECT_FLOAT_EQ(rings[0].centre[1], 0.25f) << k.label;
            EXPECT_EQ(rings[0].colour, gProgressRingColour) << k.label;
        }
    }
    // A player pushing an object shows the push's own progress in kind 0
    // while the first switch is on; a type without rings shows none.
    setUse(0, 1.0f, 2.0f, 1.0f, 0.5f);
    c->playerIndex = 0;
    CharPushedObject pushed;
    pushed.pushProgress = 0.75f;
    c->pushedObject = &pushed;
    gPushAction = 20;
    c->typeBlock.action.id = 20;
    draw();
    ASSERT_EQ(rings.size(), 1u);
    EXPECT_TRUE(rings[0].Covers(0.5f)) << "the switch is off";
    gPushRingSwitches[0] = 1;
    draw();
    ASSERT_EQ(rings.size(), 1u);
    EXPECT_TRUE(rings[0].Covers(0.75f));
    params[0].extrasFlags = kExtrasNoProgressRing;
    draw();
    EXPECT_TRUE(rings.empty());
    params[0].extrasFlags = 0;
    c->pushedObject = nullptr;
}

// A character drawn by its carrier shows its held item in its hand only when
// the item is marked for it.
TEST_F(CharacterExtrasTest, ACarriedPartnersHeldItemShowsOnlyWhenMarked)
{
    auto seen = [this] {
        std::vector<int32_t> out;
        for (const ThingDraw& d : AllThings())
            if (d.thing == kFreeObject)
                out.push_back(d.locator);
        return out;
    };
    CharacterInstance* c = Make(0, 0, 0);
    CharacterInstance* p = Make(3, 0, 0);
    c->typeBlock.controller = p;
    p->entry = &entries[1];
    params[1].handLocators[0] = 2;
    params[1].handLocators[1] = 6;
    CharListEntry item{};
    CharacterParams itemParams{};
    itemParams.hatHandle = *things_->FreeObject();
    item.params = &itemParams;
    p->heldItem = &item;
    Character_DrawExtras(c);
    EXPECT_TRUE(seen().empty()) << "not marked";
    itemParams.shownInPartnersHand = 1;
    Character_DrawExtras(c);
    EXPECT_EQ(seen(), std::vector<int32_t>{6}) << "the second hand first";
    params[1].handLocators[0] = params[1].handLocators[1] = -1;
}

// A player's light-beam record is its character's; others have none. The game
// keeps no item glow, so drawing the extras of a player in a beam is safe.
TEST_F(CharacterExtrasTest, APlayersLightBeamRecordFollowsItsCharacter)
{
    Keep(gLightBeamCharacters);
    LightBeamCharacter beam;
    beam.inLightBeam = true;
    gLightBeamCharacters[1] = &beam;
    CharacterInstance* c = Make(0, 0, 0);
    Character_DrawExtras(c);
    EXPECT_EQ(LightBeam_CharacterOf(c), nullptr) << "not a player's character";
    PlayerSlots[1] = c;
    Character_DrawExtras(c);
    EXPECT_EQ(LightBeam_CharacterOf(c), &beam);
    EXPECT_EQ(LightBeam_CharacterOf(nullptr), nullptr);
}

// A drag bomb shrunk by its extra draws the level's shrink object at its
// matrices and its model at half size.
TEST_F(CharacterDrawTest, AShrunkenDragBombDrawsTheLevelsShrinkObjectAndItsModelAtHalfSize)
{
    static int32_t shrink;
    shrink = 1;
    gCharacterServices.shrinkActive = [] { return shrink; };
    // The shrink object is a special the engine draws: its draws read back.
    ry::test::DrawnScene<1> drawn;
    RySpecial& object = drawn.Add();
    object.flags = RY_SPECIAL_VISIBLE | RY_SPECIAL_SHOWN;
    RyHSpecial shrinkObject = drawn.Handle(0);
    auto objects = [&] {
        std::vector<float> at;
        for (const ry::test::SceneDraw& d : drawn.Draws())
            if (d.special == 0)
                at.push_back(d.at[0]);
        drawn.Clear();
        return at;
    };
    world.shrinkObject = &shrinkObject;
    CharacterInstance* c = Make(0, 0, 0);
    float m[16], mirror[16];
    std::memcpy(m, RyMtxIdentity, sizeof m);
    m[0] = m[5] = m[10] = 2.0f;
    m[12] = 4.0f;
    std::memcpy(mirror, m, sizeof mirror);
    mirror[12] = -4.0f;
    struct Case {
        const char* label;
        uint32_t traits;
        int32_t on;
        bool object;
        float scale;
        std::vector<float> objects;
    } cases[] = {
        {"a drag bomb, shrunk", kTypeDragBomb, 1, true, 1.0f, {4.0f, -4.0f}},
        {"its extra off", kTypeDragBomb, 0, true, 2.0f, {}},
        {"no shrink object", kTypeDragBomb, 1, false, 2.0f, {}},
        {"another type", 0, 1, true, 2.0f, {}},
    };
    for (const Case& k : cases) {
        ClearDraws();
        params[0].traits = k.traits;
        shrink = k.on;
        world.shrinkObject = k.object ? &shrinkObject : nullptr;
        CharRecord_DrawModel(c->record, c->animation.instance, m, nullptr, mirror, nullptr, c, 0, 0, nullptr);
        EXPECT_EQ(objects(), k.objects) << k.label;
        ASSERT_EQ(Draws().size(), 2u) << k.label << ": the model and its image";
        EXPECT_FLOAT_EQ(Draws()[0].matrix[0], k.scale) << k.label;
        EXPECT_FLOAT_EQ(Draws()[0].matrix[12], 4.0f) << k.label << ": the place is kept";
        EXPECT_FLOAT_EQ(Draws()[1].matrix[0], k.scale) << k.label;
        EXPECT_FLOAT_EQ(Draws()[1].matrix[12], -4.0f) << k.label;
    }
    params[0].traits = 0;
    world.shrinkObject = nullptr;
}

// A glowing item pulses its carrier's tint for its own draw: the tint
// update before the draw takes the pulse, the one after it the plain tint.
TEST_F(CharacterExtrasTest, AGlowingItemTintsItsCarrierForItsOwnDraw)
{
    Keep(gCharacterOneShotTint);
    Keep(gCharacterLightingTime);
    Keep(GameLightState);
    // The item is a piece the engine draws; the engine asks for its lights in
    // the draw, where the game's red light is noted.
    gizmo_test::LitDrawScene pieces;
    KuboSpecial* piece = pieces.Piece();
    static std::vector<float> redAtDraw;
    redAtDraw.clear();
    struct RedAtDraw : RyLightSetParams {
        void Hook(const float*, RyObjectLighting*) override { redAtDraw.push_back(GameLightState.colours[0][0]); }
    } lights;
    ryLightSets.override = &lights;
    CharacterInstance* c = Make(0, 0, 0);
    for (int k = 0; k < 3; ++k)
        c->lighting.colours[0][k] = 0.5f;
    ItemType type;
    type.sceneObject.scene = pieces.Scene();
    type.sceneObject.special = gizmo_test::LitDrawScene::EngineOf(piece);
    GizItem item;
    item.type = &type;
    ItemSlot held;
    held.item = &item;
    held.state = kSlotHeld;
    c->typeBlock.items.itemList.first = &held;
    // A quarter of the 0.5 s period: the pulse is at its height.
    gCharacterLightingTime = 0.125f;
    struct Case {
        const char* label;
        uint8_t typeId;
        float charge;
        float red;
    } cases[] = {
        {"an ordinary item", 3, 0.0f, -1.0f},
        {"the glowing type, half charged", kItemTypeGlowing, 2.0f, 1.0f},
        {"the glowing type, charged", kItemTypeGlowing, 3.0f, -1.0f},
    };
    for (const Case& k : cases) {
        redAtDraw.clear();
        GameLightState.colours[0][0] = -1.0f; // untouched without a tint update
        type.typeId = k.typeId;
        item.charge = k.charge;
        Character_DrawItems(c, 0);
        ASSERT_EQ(redAtDraw.size(), 1u) << k.label;
        EXPECT_NEAR(redAtDraw[0], k.red, 1e-5f) << k.label << ": the red light (0.5 x (1 + f)) at the draw";
        EXPECT_FLOAT_EQ(gCharacterOneShotTint[0], 1.0f) << k.label << ": used up by the tint update";
        if (k.red > 0.0f) {
            EXPECT_NEAR(GameLightState.colours[0][0], 0.5f, 1e-5f) << k.label << ": plain again after the draw";
        }
    }
    c->typeBlock.items.itemList.first = nullptr;
}


// The game's defaults: no blob shadow on a killing terrain type (its flag
// bit 0 in the live terrain-type table), one on any other.
TEST_F(CharacterDrawDefaultsTest, NoBlobShadowFallsOnAKillingTerrainType)
{
    Keep(gLayers);
    LookAtOrigin(100.0f);
    level.blobShadowAlpha = 100;
    CharacterInstance* c = Make(0, 0, 0);
    params[0].blobShadowSize = 0.5f;
    float shadow[16];
    std::memcpy(shadow, RyMtxIdentity, sizeof shadow);
    auto queued = [&] {
        ryRenderQueues.billboardCount = 0;
        Character_QueueModelShadow(c, shadow); // as a drawn model queues it
        return ryRenderQueues.billboardCount;
    };
    c->groundProbes[0] = 0.0f;
    c->terrain = 9;
    gLayers[9].flags = kTerrainKill;
    EXPECT_EQ(queued(), 0);
    gLayers[9].flags = kTerrainDust;
    EXPECT_EQ(queued(), 1);
    gLayers[9].flags = kTerrainKill;
    c->groundProbes[0] = -1.0f; // no ground probed: the terrain is not asked
    EXPECT_EQ(queued(), 1);
    c->groundProbes[0] = 0.0f;
    c->terrain = 255; // none
    EXPECT_EQ(queued(), 1);
}

// A timer effect plays in the level's effect player at joint 7 (raised along
// the joint's own axes), follows it, and stops when its timer runs out.
TEST_F(CharacterDrawDefaultsTest, ATimerEffectFollowsJointSevenInTheLevelsEffectPlayerUntilItsTimeIsUp)
{
    TimerEffectPlayer effects(world);
    VfxThing* thing = effects.thing;
    gCurrentWorld = &world;

    CharacterInstance* c = Make(0, 0, 0);
    std::memcpy(c->typeBlock.locators[7], RyMtxIdentity, sizeof c->typeBlock.locators[7]);
    c->typeBlock.locators[7][12] = 2.0f;
    c->typeBlock.combatTimers[2] = 1.0f;
    c->timerEffects[2] = 1;
    Character_DrawExtras(c);
    const int32_t id = c->timerEffectInstances[2];
    ASSERT_GE(id, 0) << "started";
    VfxInstance* effect = VfxInstance_Find(thing->set, id);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->definition, 1);
    EXPECT_FLOAT_EQ(effect->matrix[12], 2.0f);
    EXPECT_FLOAT_EQ(effect->matrix[13], 0.08f);

    c->typeBlock.locators[7][14] = 3.0f;
    Character_DrawExtras(c);
    EXPECT_EQ(c->timerEffectInstances[2], id) << "the same instance moves";
    EXPECT_FLOAT_EQ(effect->matrix[14], 3.0f);

    c->typeBlock.combatTimers[2] = 0.0f;
    Character_DrawExtras(c);
    EXPECT_EQ(c->timerEffectInstances[2], -1);
    EXPECT_EQ(VfxInstance_Find(thing->set, id), nullptr) << "stopped in the same frame";
    gCurrentWorld = nullptr;
}

} // namespace
