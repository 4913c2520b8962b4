// The wand light on the engine's dynamic light objects: the scripted holder,
// the hold after release, the fade and destruction, the cast's sound, the
// jump, the light's colour and blink, and clearing the attached state.
#include "game/actions/WandLight.h"
#include "game/controls/GamePadsTestSupport_test.h"

#include "game/actions/ActionTypes.h"
#include "game/actions/CharActionRoutines.h"
#include "game/actions/TypeAnimsTestSupport_test.h"
#include "game/characters/AbilityRules.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/characters/CharacterInstance.h"
#include "game/items/GizItem.h"
#include "game/items/ItemSlot.h"
#include "game/items/ItemSlots.h"
#include "game/items/ItemTestSupport_test.h"
#include "game/levels/GameWorld.h"
#include "game/basics/GameMaths.h"
#include "game/sound/GameSoundsScope_test.h"
#include "game/camera/GameCamera.h"
#include "game/hud/GameTimers.h"
#include "gameapi/effects/objects/VfxInstances.h"
#include "gameapi/effects/objects/VfxThing.h"
#include "gameapi/keyword-files/EffectScript.h"
#include "gameapi/keyword-files/EffectScriptTestSupport_test.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/levels/LevelEditor.h"
#include "gameapi/lights/DeferredLights.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

constexpr int32_t kSlot = 10;
constexpr int16_t kLightUp = 153;
enum : int16_t { kIdle = 1, kCast, kWalk, kRun, kTiptoe, kJump, kLand, kTurn, kPulse };

// The holder carries a real wand, held in its hand.
class WandLightTest : public ry::items_test::ItemTypesFixture {
protected:
    void SetUp() override
    {
        ItemTypesFixture::SetUp();
        wandTypes_ = Load("item_type Wand\n obj wand\n wand\n rating 3\n hold_locator\n  locator right_hand\n }\n"
                          " putaway_locator\n  locator back\n }\n}\n");
        ASSERT_NE(wandTypes_, nullptr);
        c.stateFlags = kCharStateMask;
        Character_InitItemSlots(Character_ItemArea(&c));
        wandItem_.type = &wandTypes_->records[0];
        ASSERT_TRUE(LevelContainer_SetManager(&container, kManagerDynamicLight, &manager));
        gLevelEditor.slots[kSlot].container = &container;
        world.sceneSlots[2] = kSlot;
        saved = gWandLight;
        savedFrame = Game_FrameTime;
        savedClock = gGameTimers.free.time;
        savedCamera = gGameCamDefault;
        gGameCamDefault = nullptr; // no camera until a test places one
        Game_FrameTime = 0.1f;
        WandLightServices& sv = gWandLight;
        sv = WandLightServices{};
        sv.lightUpAction = kLightUp;
        sv.idle = kIdle, sv.cast = kCast, sv.walk = kWalk, sv.run = kRun, sv.tiptoe = kTiptoe, sv.jump = kJump;
        sv.land = kLand, sv.turn = kTurn, sv.pulse = kPulse;
        sv.actionMask = 0x20;
        sv.jumpMask = 0x40;
        sv.lightHook = Character_UpdateWandLightFlag; // the game's: the bit follows spell mode 3
        sv.mayLight = [](CharacterInstance*) { return true; };
        // The holder's type has each animation, half a second long.
        anims.Have({kIdle, kCast, kWalk, kRun, kTiptoe, kJump, kLand, kTurn, kPulse}, 0.5f);
        anims.Give(&c);
        for (CharWandLight& l : gCharWandLights)
            l = CharWandLight{};
        c.typeBlock.action.id = -1;
        c.typeBlock.control = &pad;
        // Without locator matrices the wand hangs at the character's own matrix.
        c.model[12] = 1.0f, c.model[13] = 2.0f, c.model[14] = 3.0f;
        c.onGround = 1;
        ASSERT_NE(Character_AddItem(&c, &wandItem_, 1, 1, 0, 0.0f, 0), nullptr);
        ASSERT_NE(WandLight_FindWand(&c), nullptr);
        c.stateFlags = 0;
    }
    void TearDown() override
    {
        while (manager.objects.First())
            manager.DestroyObject(static_cast<Placeable*>(manager.objects.First()), 0, 0, nullptr);
        gLevelEditor.slots[kSlot].container = nullptr;
        gWandLight = saved;
        Game_FrameTime = savedFrame;
        gGameTimers.free.time = savedClock;
        gGameCamDefault = savedCamera;
        for (CharWandLight& l : gCharWandLights)
            l = CharWandLight{};
        ItemTypesFixture::TearDown();
    }
    CharWandLight& L() { return *WandLight_For(&c); }
    void Frame()
    {
        LightUp_Update(&world, &c);
        WandLight_UpdateCharacter(&world, &c);
    }

    WorldInfo world;
    CharacterInstance c;
    GamePadState pad;
    LevelContainer container{"Level", nullptr};
    DynamicLightManager manager{&container};
    WandLightServices saved;
    float savedFrame = 0.0f;
    float savedClock = 0.0f;
    GameCamera* savedCamera = nullptr;
    ItemTypeTable* wandTypes_ = nullptr;
    GizItem wandItem_;
    actiontest::TypeAnims anims;
    // The cast's sound on the real sound system.
    game::test::GameSounds gameSounds{kLightCastSound};
    std::vector<int32_t> Sounds() const { return gameSounds.Playing(); }
};

TEST_F(WandLightTest, AScriptedHolderNeverTimesOut)
{
    c.controlMode = kControlScripted;
    LightUp_Start(&world, &c, false);
    for (int i = 0; i < 100; ++i)
        Frame();
    EXPECT_EQ(c.typeBlock.action.id, kLightUp);
    EXPECT_EQ(c.typeBlock.action.subState, kLightHolding);
    EXPECT_FLOAT_EQ(L().level, 1.0f);
    ASSERT_NE(L().object, nullptr);
    EXPECT_EQ(manager.objects.count, 1u);
    // A light among the view's others, never its main light, of the simplified lighting model.
    EXPECT_NE(L().object->light.wordB, 0);
    EXPECT_EQ(L().object->light.shadowMode, 3);
    EXPECT_STREQ(L().object->light.GetName(), "wandlight");
}

// A dim level's wand light takes the plain model, any other level's the simplified one.
TEST_F(WandLightTest, TheLightsModelFollowsTheLevelsDimFlag)
{
    const struct {
        bool dim;
        int32_t mode;
    } cases[] = {{false, 3}, {true, 0}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.dim);
        gWandLight.dimLevel = k.dim;
        c.controlMode = kControlScripted;
        LightUp_Start(&world, &c, false);
        Frame();
        ASSERT_NE(L().object, nullptr);
        EXPECT_EQ(L().object->light.shadowMode, k.mode);
        Character_ClearAttachedState(&c);
        EXPECT_EQ(L().object, nullptr);
    }
}

// The character's per-frame action routines run the light's step: a player pressing the button
// with a wand lights it there.
TEST_F(WandLightTest, TheActionRoutinesLightThePlayersWand)
{
    c.stateFlags = kCharPlayerControlled;
    pad.words[1] = 0x20;
    pad.requested = 0x20;
    anims.Remove(kCast); // no cast: straight to the hold
    CharAction_RunRoutines(&world, &c);
    EXPECT_EQ(c.typeBlock.action.id, kLightUp);
    EXPECT_EQ(Sounds(), std::vector<int32_t>{kLightCastSound});
    pad.requested = 0;
    CharAction_RunRoutines(&world, &c);
    EXPECT_TRUE(c.spellState & kLightAttached);
    ASSERT_NE(L().object, nullptr) << "the light hangs at the wand";
}

TEST_F(WandLightTest, AfterReleaseTheLightStaysAHoldThenFadesOverASecondAndIsDestroyed)
{
    c.stateFlags = kCharPlayerControlled;
    pad.words[1] = 0x20;
    pad.requested = 0x20;
    anims.Remove(kCast); // no cast: the sound and rumble at once
    Frame();
    ASSERT_EQ(c.typeBlock.action.id, kLightUp);
    EXPECT_EQ(c.typeBlock.action.subState, kLightHolding);
    EXPECT_EQ(Sounds(), std::vector<int32_t>{kLightCastSound});
    pad.requested = 0;
    for (int i = 0; i < 20; ++i)
        Frame();
    EXPECT_FLOAT_EQ(L().level, 1.0f);
    ASSERT_NE(L().object, nullptr);
    EXPECT_NEAR(L().object->light.colour[2], 1.5f, 1e-5f);
    EXPECT_FLOAT_EQ(L().object->light.position[1], 2.0f);

    pad.words[1] = 0; // released: 0.3 s more in the action
    Frame();
    Frame();
    EXPECT_EQ(c.typeBlock.action.id, kLightUp);
    Frame();
    Frame();
    EXPECT_EQ(c.typeBlock.action.id, -1);
    int frames = 0;
    while (L().object && frames < 30) {
        Frame();
        ++frames;
    }
    EXPECT_GE(frames, 10); // one unit a second at 0.1 s a frame
    EXPECT_LE(frames, 11);
    EXPECT_EQ(L().level, 0.0f);
    EXPECT_EQ(manager.objects.count, 0u);
}

// The spell's toggle in the wand-light mode: on, the wand's cast starts the action and the light
// grows; off, the action ends and, out of that mode, the game's hook keeps the light off, so
// it fades.
TEST_F(WandLightTest, TheToggleStartsAndEndsTheActionAndTheLightFollows)
{
    c.stateFlags = kCharPlayerControlled;
    c.spellMode = 3;
    Character_ToggleWandLight(&c);
    EXPECT_EQ(c.typeBlock.action.id, kLightUp);
    EXPECT_EQ(c.typeBlock.action.subState, kLightCasting);
    for (int i = 0; i < 13; ++i)
        Frame();
    EXPECT_FLOAT_EQ(L().level, 1.0f);
    ASSERT_NE(L().object, nullptr);
    EXPECT_TRUE(L().object->light.enabled);

    Character_ToggleWandLight(&c);
    EXPECT_EQ(c.typeBlock.action.id, -1);
    EXPECT_FALSE(c.spellState & kLightAttached);
    c.spellMode = 0;
    for (int i = 0; i < 11; ++i)
        Frame();
    EXPECT_EQ(L().level, 0.0f);
    EXPECT_EQ(L().object, nullptr);
    EXPECT_EQ(manager.objects.count, 0u);
}

// A character of a type takes its type's walk and run speeds: the hold chooses by them.
TEST_F(WandLightTest, TheHoldChoosesByTheTypesOwnSpeeds)
{
    CharacterParams params;
    params.tiptoeSpeed = 1.0f, params.walkSpeed = 2.0f, params.runSpeed = 8.0f;
    CharListEntry entry;
    entry.params = &params;
    c.entry = &entry;
    c.controlMode = kControlScripted;
    LightUp_Start(&world, &c, false);
    const struct {
        float requested;
        int16_t anim;
    } cases[] = {{0.0f, kIdle}, {1.4f, kTiptoe}, {4.9f, kWalk}, {5.1f, kRun}};
    for (const auto& k : cases) {
        pad.stickMagnitude = k.requested;
        LightUp_ChooseHoldAnim(&c);
        EXPECT_EQ(c.typeBlock.action.animation, k.anim) << k.requested;
    }
    c.entry = nullptr;
}

TEST_F(WandLightTest, TheCastPlaysFirstAndJumpsAreTakenOnlyOnTheGround)
{
    c.controlMode = kControlScripted;
    LightUp_Start(&world, &c, true);
    CharActionBlock& a = c.typeBlock.action;
    EXPECT_EQ(a.subState, kLightCasting);
    EXPECT_EQ(a.animation, kCast);
    EXPECT_TRUE(Sounds().empty());
    CharAnim_SetNow(&c.animation, kCast); // the controller plays the cast
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_EQ(a.subState, kLightHolding);
    EXPECT_EQ(Sounds(), std::vector<int32_t>{kLightCastSound});

    c.onGround = 0;
    pad.requested = 0x40;
    Frame();
    EXPECT_EQ(a.subState, kLightHolding); // in the air
    c.onGround = 1;
    Frame();
    EXPECT_EQ(a.subState, kLightJumping);
    EXPECT_EQ(a.animation, kJump);
    EXPECT_FLOAT_EQ(a.remaining, 0.6f);
    EXPECT_EQ(c.onGround, 0);
    pad.requested = 0;
    for (int i = 0; i < 6; ++i)
        Frame();
    EXPECT_TRUE(a.flags & kLightFallen);
    // The landing taps the holder's pad for a frame.
    RyPadRecord record{};
    GamePadsTest_PresentPad(record);
    pad.engineRecord = &record;
    PadRumbleRecorder rumble;
    c.onGround = 1;
    Frame();
    EXPECT_EQ(a.subState, kLightLanding);
    EXPECT_EQ(a.animation, kLand);
    ASSERT_EQ(rumble.calls.size(), 1u);
    EXPECT_EQ(rumble.calls[0].pad, &record);
    EXPECT_FLOAT_EQ(rumble.calls[0].seconds, 1.0f / Game_FrameRate);
    pad.engineRecord = nullptr;
}

TEST_F(WandLightTest, HoldAnimationsFollowTheRequestedSpeedAndMovement)
{
    struct Case {
        float speed;
        int16_t anim;
        float actionSpeed;
    } cases[] = {{0.0f, kIdle, 0.0f}, {0.9f, kTiptoe, 0.5f}, {2.0f, kWalk, 1.5f}, {3.0f, kRun, 4.0f}};
    LightUp_Start(&world, &c, false);
    for (const Case& k : cases) {
        pad.stickMagnitude = k.speed;
        LightUp_ChooseHoldAnim(&c);
        EXPECT_EQ(c.typeBlock.action.animation, k.anim) << k.speed;
        EXPECT_FLOAT_EQ(c.typeBlock.action.speed, k.actionSpeed) << k.speed;
    }
    c.facingYaw = 0;
    EXPECT_EQ(LightUp_Move(&c), 1);
    EXPECT_NEAR(c.desiredVelocity[2], 4.0f, 1e-3f);
    c.typeBlock.action.subState = kLightJumping;
    EXPECT_EQ(LightUp_Move(&c), 0);
    EXPECT_EQ(LightUp_TurnHeading(&c, 0x4000), 1);
    c.typeBlock.action.subState = kLightTurning;
    EXPECT_EQ(LightUp_TurnHeading(&c, 0x4000), 0);
    const float point[3] = {5, 0, 0};
    LightUp_StartTurn(&c, point);
    EXPECT_EQ(c.facingYaw, 0x4000);
}

// The action's row handler turns the holder towards the stick as it walks.
TEST_F(WandLightTest, TheRowHandlerTurnsTheHolderTowardsTheStick)
{
    ActionTypes_Install();
    const ActionType* row = ActionType_Get(ActionType_FindByName("LightUp"));
    ASSERT_NE(row->handler, nullptr);
    LightUp_Start(&world, &c, false);
    ASSERT_EQ(c.typeBlock.action.subState, kLightHolding);
    pad.stickMagnitude = 2.0f;
    c.yaw = c.targetYaw = c.facingYaw = 0;
    float rates[3] = {};
    EXPECT_EQ(row->handler(&c, 0x4000, &pad, 1.0f, rates), 1u);
    EXPECT_GT(c.targetYaw, 0u) << "the heading approaches the stick's yaw";
    EXPECT_LE(c.targetYaw, 0x4000u);
    EXPECT_EQ(c.facingYaw, c.targetYaw);
}

TEST_F(WandLightTest, BlinkTimesLightThePartOfEachPeriodAndClearingDestroysTheLight)
{
    c.controlMode = kControlScripted;
    LightUp_Start(&world, &c, false);
    Frame();
    ASSERT_NE(L().object, nullptr);
    L().blinkOn = 0.25f;
    L().blinkOff = 0.75f;
    c.index = 0;
    // The game's free-running clock sets the blink's phase.
    gGameTimers.free.time = 0.1f;
    Frame();
    EXPECT_TRUE(L().object->light.enabled);
    gGameTimers.free.time = 0.5f;
    Frame();
    EXPECT_FALSE(L().object->light.enabled);

    // The level's placed effects: definitions 0 to 3 of the real store, none a muzzle.
    EffectScript_Init(false);
    EffectScriptTest_LoadText("Begin a\nParticle none 0 0 1\nEnd\nBegin b\nParticle none 0 0 1\nEnd\n"
                              "Begin c\nParticle none 0 0 1\nEnd\nBegin d\nParticle none 0 0 1\nEnd\n");
    VfxThing thing(&container);
    thing.set = VfxSet_Create();
    container.vfxThing = &thing;
    world.container = &container;
    WorldInfo* const keptWorld = gCurrentWorld;
    gCurrentWorld = &world;
    const auto muzzles = [&] {
        int32_t n = 0;
        for (const VfxInstance& i : thing.set->instances)
            n += i.definition == 2;
        return n;
    };
    EXPECT_EQ(WandLight_FindMuzzleEffect(), -1);
    Frame();
    EXPECT_EQ(muzzles(), 0);
    gWandLight.muzzleEffect = 2;
    Frame();
    EXPECT_EQ(muzzles(), 1);
    Frame();
    EXPECT_EQ(muzzles(), 1) << "moved, not started again";
    gCurrentWorld = keptWorld;
    container.vfxThing = nullptr;
    EffectScript_Release();

    // Seen by the character's camera, the light sits 0.02 towards it.
    EXPECT_FLOAT_EQ(L().object->light.position[2], 3.0f) << "no camera";
    GameCamera camera{};
    camera.eye[2] = -5.0f;
    camera.axes[8] = 1.0f; // looking along +z
    gGameCamDefault = &camera;
    Frame();
    EXPECT_FLOAT_EQ(L().object->light.position[2], 2.98f);
    // Behind the camera it stays on the wand.
    camera.eye[2] = 5.0f;
    Frame();
    EXPECT_FLOAT_EQ(L().object->light.position[2], 3.0f);
    gGameCamDefault = nullptr;

    Character_ClearAttachedState(&c);
    EXPECT_EQ(L().object, nullptr);
    EXPECT_EQ(c.typeBlock.action.id, -1);
    EXPECT_EQ(L().level, 0.0f);
    EXPECT_EQ(manager.objects.count, 0u);
}

} // namespace

// Which current actions keep a character from lighting up, over the game's own
// action table; fallland is animation 30 and the backpack one 31 here.
TEST_F(WandLightTest, BusyActionsKeepTheLightOffAndSomeOnlyForUnsteeredCharacters)
{
    ActionType* savedTypes = gActionTypes;
    const int32_t savedCount = gActionTypeCount;
    gActionTypes = const_cast<ActionType*>(ActionTypes_GameTable()) + 1;
    gActionTypeCount = kActionTypeCount;
    gWandLight.fallLand = 30;
    gWandLight.backpackFallLand = 31;
    struct Case {
        const char* action;
        int16_t animation;
        bool player;
        bool blocks;
    };
    const Case cases[] = {
        {nullptr, 0, true, false},          {"SpecialMoveVictim", 0, true, true}, {"SpecialMoveAttacker", 0, false, true},
        {"Security", 0, true, true},        {"HatMachine", 0, true, true},        {"Locomote", 0, true, true},
        {"SpellIt", 0, true, true},         {"BuildIt", 0, true, true},           {"PhysicsDeflect", 0, true, true},
        {"SuperCarry", 0, true, true},      {"Magic", 0, true, true},             {"PullChain", 0, true, true},
        {"AlterEgo", 0, true, true},        {"Shrug", 0, true, true},             {"Cloaked", 0, false, true},
        {"Choose", 0, true, false},         {"Choose", 5, true, true},            {"WeaponIn", 0, true, false},
        {"WeaponIn", 0, false, true},       {"WeaponOut", 0, false, true},        {"WeaponOut", 0, true, false},
        {"LandJump", 30, false, true},      {"LandJump", 31, false, true},        {"LandJump", 7, false, false},
        {"LandJump", 30, true, false},      {"LightUp", 0, false, false},         {"Climb", 0, false, false},
    };
    for (const Case& k : cases) {
        c.typeBlock.action.id = static_cast<int16_t>(k.action ? ActionType_FindByName(k.action) : -1);
        ASSERT_TRUE(!k.action || c.typeBlock.action.id >= 0) << k.action;
        c.typeBlock.action.animation = k.animation;
        c.stateFlags = k.player ? kCharPlayerControlled : 0;
        EXPECT_EQ(WandLight_ActionBlocksLight(&c), k.blocks)
            << (k.action ? k.action : "none") << " anim " << k.animation << " player " << k.player;
    }

    // A blocking action stops the start itself, whatever the permission hook says.
    c.typeBlock.action.id = static_cast<int16_t>(ActionType_FindByName("Shrug"));
    c.typeBlock.action.animation = 0;
    c.controlMode = kControlScripted;
    c.stateFlags = 0;
    gWandLight.lightUpAction = static_cast<int16_t>(ActionType_FindByName("LightUp"));
    Frame();
    EXPECT_EQ(c.typeBlock.action.id, ActionType_FindByName("Shrug"));
    c.typeBlock.action.id = -1;
    Frame();
    EXPECT_EQ(c.typeBlock.action.id, gWandLight.lightUpAction);

    gActionTypes = savedTypes;
    gActionTypeCount = savedCount;
}

namespace {

// The game's own answers over real item slots: the wand is the best carried item of the class
// that lights ("wand"), and lighting takes it out into the hand.
class WandLightItems : public ry::items_test::ItemTypesFixture {
protected:
    void SetUp() override
    {
        ItemTypesFixture::SetUp();
        types_ = Load("item_type Wand\n obj wand\n wand\n rating 3\n hold_locator\n  locator right_hand\n }\n"
                      " putaway_locator\n  locator back\n }\n}\n"
                      "item_type Sword\n obj sword\n sword\n rating 5\n hold_locator\n  locator right_hand\n }\n"
                      " putaway_locator\n  locator back\n }\n}\n");
        ASSERT_NE(types_, nullptr);
        c_.stateFlags = kCharStateMask;
        c_.typeBlock.action.id = -1;
        Character_InitItemSlots(Character_ItemArea(&c_));
        wand_.type = &types_->records[0];
        sword_.type = &types_->records[1];
    }
    void TearDown() override
    {
        ItemTypesFixture::TearDown();
    }
    ItemTypeTable* types_ = nullptr;
    CharacterInstance c_;
    GizItem wand_, sword_;
};

TEST_F(WandLightItems, TheWandIsTheCarriedLightItemAndLightingTakesItOut)
{
    ASSERT_NE(Character_AddItem(&c_, &sword_, 0, 0, 0, 0.0f, 0), nullptr);
    EXPECT_EQ(WandLight_FindWand(&c_), nullptr) << "a sword does not light";
    ItemSlot* wand = Character_AddItem(&c_, &wand_, 0, 0, 0, 0.0f, 0);
    ASSERT_NE(wand, nullptr);
    EXPECT_EQ(WandLight_FindWand(&c_), wand);
    EXPECT_NE(Character_GetHeldItem(&c_), wand);
    WandLight_SelectWand(&c_);
    EXPECT_EQ(Character_GetHeldItem(&c_), wand) << "lit, the wand is in the hand";
    // The light hangs at the wand's matrix: without locator matrices, the character's own.
    c_.model[12] = 1.0f, c_.model[13] = 2.0f, c_.model[14] = 3.0f;
    float tip[3] = {};
    ASSERT_TRUE(WandLight_TipPoint(&c_, wand, tip));
    EXPECT_FLOAT_EQ(tip[0], 1.0f);
    EXPECT_FLOAT_EQ(tip[1], 2.0f);
    EXPECT_FLOAT_EQ(tip[2], 3.0f);
    EXPECT_FALSE(WandLight_TipPoint(&c_, nullptr, tip)) << "no wand, no tip";
    WandLight_MarkWand(wand);
    EXPECT_TRUE(wand_.status & kGizItemInHands) << "lit, the wand is marked in the hands";
}

TEST_F(WandLightItems, LightingWaitsForTheCarriedWandToComeOut)
{
    const WandLightServices saved = gWandLight;
    gWandLight = WandLightServices_Defaults();
    ASSERT_NE(Character_AddItem(&c_, &sword_, 0, 0, 0, 0.0f, 0), nullptr);
    EXPECT_FALSE(WandLight_TakeOutWand(&c_)) << "a sword does not light";
    ItemSlot* wand = Character_AddItem(&c_, &wand_, 0, 0, 0, 0.0f, 0);
    ASSERT_NE(wand, nullptr);
    // A stowed wand starts coming out and lights nothing yet; in the hand it lights.
    EXPECT_FALSE(WandLight_TakeOutWand(&c_));
    EXPECT_EQ(wand->state, kSlotTakingOut);
    WandLight_SelectWand(&c_);
    ASSERT_EQ(Character_GetHeldItem(&c_), wand);
    EXPECT_TRUE(WandLight_TakeOutWand(&c_));
    gWandLight = saved;
}

} // namespace
