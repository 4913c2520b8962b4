// Script rows on the level's gizmos, run through the game's action table on a
// gizmo system of the real security-door, plug, light-beam and grapple types.

#include "game/aiscript/AIGameScriptSupport_test.h"
#include "game/aiscript/AIGameSwitches.h"

#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/gizmos/GameGizmoTypes.h"
#include "game/gizmos/GizmoGrapple.h"
#include "game/gizmos/GizmoLightBeam.h"
#include "game/gizmos/GizmoPlug.h"
#include "game/gizmos/GizmoSecurityDoor.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/items/GizItem.h"
#include "game/items/ItemTypes.h"
#include "game/specials/KuboSpecial.h"
#include "gameapi/scene/SceneObject.h"
#include "game/characters/ActionBlock.h"
#include "game/actions/FixedActionIds.h"
#include "game/basics/GameMaths.h"
#include "game/controls/GamePads.h"
#include "ry2api/rycore/ryrandom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>

namespace {

using gizmo_test::GizmoFixture;

// Runs script rows by name for a character called Hero and checks what they leave on gizmos,
// specials, items, the pad and the script instance. The fixture points the game's globals at its
// own world, special system and characters, and restores them afterwards. A row is started with
// first = 1, which reads its words, and carried on with first = 0; both kinds of call share
// instance_, so the row's timers and angles survive between them.
constexpr GizmoTypeTableRow kRowTypes[] = {{gizmo_test::RegisterTestA, nullptr}, {SecurityDoor_Register, nullptr},
                                           {Plug_Register, nullptr},             {LightBeam_Register, nullptr},
                                           {Grapple_Register, nullptr},          {GizItem_Register, nullptr},
                                           {nullptr, nullptr}};

class AIGameGizmoActionRows : public GizmoFixture {
protected:
    const GizmoTypeTableRow* Types() const override { return kRowTypes; }
    void SetUp() override
    {
        // The type ids are saved before the base set-up, since registering the types in kRowTypes
        // gives these globals new values.
        ids_[0] = GizmoSecurityDoor_TypeId;
        ids_[1] = gGizmoPlugType;
        ids_[2] = GizmoLightBeam_TypeId;
        ids_[3] = GizmoGrapple_TypeId;
        ids_[4] = gGizItemType;
        keptHooks_ = gSpecialHooks;
        keptClass_ = gSpecialSceneClass;
        gSpecialSceneClass = 3;
        SpecialSystem_Init(&specials_);
        keptFrame_ = Game_FrameTime;
        keptWorld_ = gCurrentWorld;
        std::memcpy(keptSlots_, PlayerSlots, sizeof keptSlots_);
        std::memcpy(keptBeams_, gLightBeamCharacters, sizeof keptBeams_);
        GizmoFixture::SetUp();
        gCurrentWorld = &world;
        world.specialSystem = &specials_;
        // A frame of half a second lets a few calls run down a timer of a second, and makes the
        // expected times easy to count.
        Game_FrameTime = 0.5f;
        characters_.emplace(true);
        self_ = characters_->Add("Hero", kCharInUse | kCharActive);
        // Buttons that a row holds for Hero show up in pad_.requested.
        self_->typeBlock.control = &pad_;
    }
    void TearDown() override
    {
        // Taken down from user to used: the characters first, then the gizmos, then the specials
        // that items may point at.
        characters_.reset();
        GizmoFixture::TearDown();
        SpecialSystem_DeleteAll(&specials_);
        gSpecialHooks = keptHooks_;
        gSpecialSceneClass = keptClass_;
        gGizItemType = ids_[4];
        // Drops the item table that the PlugPlug test adds to this world.
        ItemTypes_RemoveLevel(&world);
        std::memcpy(PlayerSlots, keptSlots_, sizeof keptSlots_);
        std::memcpy(gLightBeamCharacters, keptBeams_, sizeof keptBeams_);
        gCurrentWorld = keptWorld_;
        Game_FrameTime = keptFrame_;
        GizmoSecurityDoor_TypeId = ids_[0];
        gGizmoPlugType = ids_[1];
        GizmoLightBeam_TypeId = ids_[2];
        GizmoGrapple_TypeId = ids_[3];
    }
    template <class T>
    T* Make(int32_t type, const char* name)
    {
        auto* g = static_cast<T*>(GizmoManager::CreateGizmo(GizmoSys_GetManager(sys, type), &world, nullptr, 0, 0));
        std::strncpy(g->name, name, sizeof g->name - 1);
        // Rows skip inactive gizmos, so a new one starts active and a test clears the flag where
        // it wants a refusal.
        g->flags |= kGizmoVisible | kGizmoActive;
        return g;
    }
    // Returns the row's own result, 1 for finished and 0 for still running. All calls in a test
    // share one instance and one character.
    int32_t Run(const char* row, std::vector<std::string> words, int32_t first = 1)
    {
        return AIGameTest_RunRowAs(row, std::move(words), &instance_, self_, first);
    }

    KuboSpecial* Special(const char* name, float x)
    {
        auto* object = new SceneObject(nullptr, RyHSpecial{}, 3);
        object->SetName(name);
        // The special stands at (x, 1, 0) without any turn; tests tell specials apart by x.
        float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, 1.0f, 0, 1};
        object->SetMatrix(m);
        return SpecialSystem_CreateSpecial(&specials_, object, 3);
    }

    // In order: security door, plug, light beam, grapple and item.
    int32_t ids_[5] = {};
    SpecialSystem specials_;
    SpecialHooks keptHooks_{};
    int32_t keptClass_ = 0;
    float keptFrame_ = 0.0f;
    WorldInfo* keptWorld_ = nullptr;
    CharacterInstance* keptSlots_[kMaxPlayers] = {};
    LightBeamCharacter* keptBeams_[kLightCharacters] = {};
    std::optional<AIGameTestCharacterPool> characters_;
    CharacterInstance* self_ = nullptr;
    GamePadState pad_{};
    AIScriptInstance instance_{};
};

TEST_F(AIGameGizmoActionRows, SecDoorButtonHackSetsAndClearsTheDoorsHackBit)
{
    auto* door = Make<GizmoSecurityDoor>(GizmoSecurityDoor_TypeId, "vault");
    Run("SecDoorButtonHack", {"name=vault"}, 0);
    EXPECT_EQ(door->doorFlags & kSecDoorButtonHack, 0u) << "first call only";
    Run("SecDoorButtonHack", {"name=vault"});
    EXPECT_NE(door->doorFlags & kSecDoorButtonHack, 0u);
    Run("SecDoorButtonHack", {"name=vault", "false"});
    EXPECT_EQ(door->doorFlags & kSecDoorButtonHack, 0u) << "a whole FALSE, in any case, clears it";
    // An unknown door and a call without words both finish quietly.
    Run("SecDoorButtonHack", {"name=nowhere"});
    EXPECT_EQ(Run("SecDoorButtonHack", {}), 1);
}

TEST_F(AIGameGizmoActionRows, PlugPlugFillsOneSocketWithTheItemType)
{
    // Static, because the world refers to the table until TearDown removes it, after the test's
    // locals are gone.
    static ItemType types[1];
    std::strcpy(types[0].name, "key");
    static ItemTypeTable table{types, 1};
    ItemTypes_AddContainer(&world, &table);
    auto* lock = Make<GizmoPlug>(gGizmoPlugType, "lock");
    // The lock accepts all 16 sockets, so a refusal below comes from the row's own checks and not
    // from the mask.
    lock->acceptMask = 0xFFFF;

    struct Case {
        std::vector<std::string> words;
        uint16_t plugged;
    };
    const Case cases[] = {
        {{"name=lock", "itemtype=key"}, 0},               // no socket number
        {{"name=lock", "itemtype=spoon", "plugid=1"}, 0}, // no such item type
        {{"name=lock", "itemtype=key", "plugid=0"}, 0},   // sockets count from 1
        {{"name=lock", "itemtype=key", "plugid=17"}, 0},  // past the 16-bit mask
        {{"name=door", "itemtype=key", "plugid=1"}, 0},
        {{"name=lock", "itemtype=key", "plugid=3"}, 0x4},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so that a plug from one case can't pass for the result of
        // another.
        lock->pluggedBits = 0;
        lock->itemType = nullptr;
        EXPECT_EQ(Run("PlugPlug", c.words), 1);
        EXPECT_EQ(lock->pluggedBits, c.plugged) << c.words.back();
    }
    // Holds because the last case is the one that succeeds; the loop would otherwise have left it
    // null.
    EXPECT_EQ(lock->itemType, &types[0]);
}

TEST_F(AIGameGizmoActionRows, SnapGizmoToCharacterPOITakesThePoseOfALocator)
{
    auto* crate = Make<gizmo_test::TestGizmo>(gizmo_test::kTypeA, "crate");
    // Locator 2: a quarter turn about Y at (1, 2, 3).
    float* m = self_->typeBlock.locators[2];
    const float quarter[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1, 2, 3, 1};
    std::memcpy(m, quarter, sizeof quarter);

    // One below the usable range of 1 to 15, one just past it and one negative: the crate must
    // stay at the origin.
    for (const char* index : {"POIIndex=0", "POIIndex=16", "POIIndex=-3"}) {
        Run("SnapGizmoToCharacterPOI", {"GizmoName=crate", "character=Hero", index});
        EXPECT_FLOAT_EQ(crate->position[0], 0.0f) << index;
    }
    Run("SnapGizmoToCharacterPOI", {"GizmoName=crate", "character=Nobody", "POIIndex=2"});
    EXPECT_FLOAT_EQ(crate->position[0], 0.0f);
    // The same words succeed below once the flag is back, so the refusal is due to the flag alone.
    crate->flags &= ~kGizmoActive;
    Run("SnapGizmoToCharacterPOI", {"GizmoName=crate", "character=Hero", "POIIndex=2"});
    EXPECT_FLOAT_EQ(crate->position[0], 0.0f) << "active gizmos only";
    crate->flags |= kGizmoActive;

    Run("SnapGizmoToCharacterPOI", {"GizmoName=crate", "character=Hero", "POIIndex=2"});
    EXPECT_FLOAT_EQ(crate->position[0], 1.0f);
    EXPECT_FLOAT_EQ(crate->position[1], 2.0f);
    EXPECT_FLOAT_EQ(crate->position[2], 3.0f);
    float back[16];
    // Different angles can describe the same turn, so the test compares rebuilt matrices. It looks
    // at the four elements a turn about Y changes, with room for the rounding to 16-bit angles.
    Gizmo_MatrixFromAngles(back, crate->angleX, crate->angleY, crate->AngleZ());
    for (int32_t k : {0, 2, 8, 10})
        EXPECT_NEAR(back[k], quarter[k], 1e-3f) << k;
}

TEST_F(AIGameGizmoActionRows, PartSwitchStoresOnAndOffWithinItsTable)
{
    Run("PartSwitch", {"Num=5"});
    EXPECT_EQ(AIGame_PartSwitch(5), 1);
    Run("PartSwitch", {"Num=5", "FALSE"});
    EXPECT_EQ(AIGame_PartSwitch(5), 0);
    // The highest number accepted; 64 is already refused below.
    Run("PartSwitch", {"Num=63"});
    EXPECT_EQ(AIGame_PartSwitch(63), 1);
    for (const char* n : {"Num=0", "Num=-1", "Num=64", "Num=100000"})
        EXPECT_EQ(Run("PartSwitch", {n}), 1) << n;
    EXPECT_EQ(AIGame_PartSwitch(64), 0);
    EXPECT_EQ(AIGame_PartSwitch(0), 0);
    // The switches live outside the fixture and outlast the test, so this one is turned off again;
    // number 5 already is.
    Run("PartSwitch", {"Num=63", "FALSE"});
}

TEST_F(AIGameGizmoActionRows, EngageGizObstacleAimsAtTheGizmoAndFiresOnItsTimer)
{
    auto* target = Make<gizmo_test::TestGizmo>(gizmo_test::kTypeA, "bell");
    target->position[0] = 4.0f;
    // An unknown gizmo keeps the row running without engaging, on the first call as well as on
    // later ones.
    EXPECT_EQ(Run("EngageGizObstacle", {"name=gong"}), 0);
    EXPECT_EQ(Run("EngageGizObstacle", {"name=gong"}, 0), 0) << "never finishes without its gizmo";
    EXPECT_EQ(self_->behaviourFlags[0] & (1u << 23), 0u);

    // A fixed seed makes the random first delay the same on every run.
    RyRandSeed(7);
    int32_t done =
        Run("EngageGizObstacle", {"name=bell", "fireinterval=1.0", "predictive", "ReturnAfterShot", "torpedo"});
    EXPECT_NE(self_->behaviourFlags[0] & (1u << 23), 0u) << "engaged";
    EXPECT_FLOAT_EQ(self_->ai.creature.goalRadius, 1.5f);
    EXPECT_EQ(instance_.lookAt, instance_.smoothed);
    EXPECT_FLOAT_EQ(self_->aimPoint[0], 4.0f);
    EXPECT_EQ(self_->behaviourFlags[0] & ((1u << 12) | (1u << 22)), (1u << 12) | (1u << 22));
    EXPECT_NE(self_->behaviourFlags[5] & (1u << 27), 0u);
    // Half-second frames run a first timer of at most one second down within three calls.
    for (int32_t frame = 0; frame < 3 && !done; ++frame)
        done = Run("EngageGizObstacle", {"name=bell"}, 0);
    EXPECT_EQ(done, 1) << "finishes after the shot with ReturnAfterShot";
    EXPECT_EQ(pad_.requested & gPadMasks[3], gPadMasks[3]) << "the fire button";
    EXPECT_NE(self_->behaviourFlags[0] & (1u << 24), 0u) << "predictive";
    EXPECT_EQ(self_->targetRecord.object, Gizmo_Handle(target)) << "torpedo";
    // With an interval of 1.0 the new delay can't be below 0.5, so a timer still at or under zero
    // would show here.
    EXPECT_GE(instance_.scratchValues[1], 0.5f) << "the timer restarts at interval x (0.5 + random)";

    target->flags &= ~kGizmoActive;
    EXPECT_EQ(Run("EngageGizObstacle", {"name=bell"}), 0) << "an inactive gizmo is none";
}

TEST_F(AIGameGizmoActionRows, AttachToDynamicGrappleFollowsTheHookAndAsksForItWithinReach)
{
    auto* hook = Make<GizmoGrapple>(GizmoGrapple_TypeId, "hook");
    const float far[3] = {5.0f, 3.0f, 0.0f};
    std::memcpy(hook->hookPoint, far, sizeof far);
    // The grapple's flags are still unset here, so the row finds no dynamic one and finishes.
    EXPECT_EQ(Run("AttachToDynamicGrapple", {"WALK"}), 1) << "a fixed grapple is none";
    hook->grappleFlags = 1;

    EXPECT_EQ(Run("AttachToDynamicGrapple", {"WALK", "up"}), 0);
    EXPECT_FLOAT_EQ(self_->ai.creature.goalPoint[0], 5.0f);
    EXPECT_EQ(self_->ai.creature.gait, 1);
    EXPECT_EQ(self_->grappleDirection, 1);
    EXPECT_EQ(self_->controlMode, 0) << "out of reach: no request yet";

    // Brings Hero within half a unit of the hook in x, from 5 units away.
    self_->centre[0] = 4.5f;
    EXPECT_EQ(Run("AttachToDynamicGrapple", {"WALK", "up"}, 0), 0);
    EXPECT_EQ(self_->controlMode, 1) << "the grapple request";
    EXPECT_FLOAT_EQ(self_->controlValue, 1.0f);
    EXPECT_NE(pad_.requested & gPadMasks[3], 0u);

    // On the rope already and no climb asked: done.
    const int16_t keptGrapple = gFixedActions.grapple;
    // Gives the grapple action a known id, so the row can recognise it as Hero's current action;
    // the old id is put back at the end of the test.
    gFixedActions.grapple = 68;
    Character_SetAction(&self_->typeBlock.action, gFixedActions.grapple);
    EXPECT_EQ(Run("AttachToDynamicGrapple", {}), 1);
    // The climb words set grappleDirection: "up" gives 1 and "down" gives 2.
    EXPECT_EQ(Run("AttachToDynamicGrapple", {"down"}), 0) << "a climb mode keeps it going";
    EXPECT_EQ(self_->grappleDirection, 2);
    gFixedActions.grapple = keptGrapple;
    hook->flags &= ~kGizmoActive;
    EXPECT_EQ(Run("AttachToDynamicGrapple", {"up"}), 1) << "an inactive grapple is none";
}

TEST_F(AIGameGizmoActionRows, UseLightBeamTurnsTheHeldMirrorStepByStep)
{
    auto* mirror = Make<GizmoLightBeam>(GizmoLightBeam_TypeId, "mirror");
    mirror->lightFlags = kLightMirror;
    static LightBeamCharacter beamSelf;
    // The static object outlives a test, because gLightBeamCharacters points at it until TearDown,
    // so it is reset before use.
    beamSelf = LightBeamCharacter{};
    PlayerSlots[0] = self_;
    gLightBeamCharacters[0] = &beamSelf;

    EXPECT_EQ(Run("UseLightBeam", {}), 0);
    EXPECT_EQ(self_->controlMode, 9) << "the light-beam request";
    EXPECT_EQ(self_->controlSubMode, 2);
    EXPECT_EQ(beamSelf.actionAnim, gLightBeamIds.animPose) << "no mirror held: the hold pose";

    // From here on Hero holds the mirror, which lets the row turn it instead of just taking the
    // pose.
    Character_StartLightBeamAction(&world, &beamSelf, mirror);
    mirror->segment.SetState(kLightFull);
    Run("UseLightBeam", {"left"});
    // A step is 100 units, and left is negative. The word is unsigned, so -100 is stored as 65436
    // and has to be cast back before it is compared.
    EXPECT_EQ(int16_t(instance_.scratchWord), -100);
    // A full turn is 65536 units, so -100 is about -0.55 degrees.
    EXPECT_NEAR(mirror->aimDir[0], std::sin(-100.0f * 6.28318531f / 65536.0f), 1e-4f);
    // Turning right from just below the limit turns back left after it.
    instance_.scratchWord = uint16_t(29950);
    // Selects the turn to the right. The first call goes from 29950 to 30050, past the limit, and
    // the next one steps back by 100.
    instance_.scratchBytes[0] = 0;
    Run("UseLightBeam", {}, 0);
    EXPECT_EQ(int16_t(instance_.scratchWord), 30050);
    Run("UseLightBeam", {}, 0);
    EXPECT_EQ(int16_t(instance_.scratchWord), 29950) << "turns left past 30000";
}

TEST_F(AIGameGizmoActionRows, TurnLightBeamSweepsAndShowsWhetherTheBeamRestsOnACharacter)
{
    auto* lamp = Make<GizmoLightBeam>(GizmoLightBeam_TypeId, "lamp");
    lamp->lightFlags = kLightLamp;
    auto* target = Make<GizmoLightBeam>(GizmoLightBeam_TypeId, "goal");
    target->lightFlags = kLightReceiver;
    target->position[2] = 10.0f;
    // Both calls finish at once: the first names no beam to turn, the second no target to aim at.
    EXPECT_EQ(Run("TurnLightBeam", {"nearest"}), 1) << "no beam";
    EXPECT_EQ(Run("TurnLightBeam", {"BeamNearest"}), 1) << "no target";

    EXPECT_EQ(Run("TurnLightBeam", {"name=goal", "BeamNearest", "arcangle=10", "speed=40"}), 0);
    EXPECT_NEAR(lamp->aimDir[2], 1.0f, 1e-4f) << "aimed at the target";
    EXPECT_EQ(Run("TurnLightBeam", {}, 0), 0);
    // One degree is 65536 / 360 = 182.04 units. At speed 40 a half-second frame would sweep 20
    // degrees, so it is stopped at the 10 of the arc, about 1820 units.
    EXPECT_NEAR(instance_.scratchValues[4], 10.0f * 182.04445f, 1.0f) << "held at the arc's edge";
    EXPECT_EQ(self_->ai.animRequests[0], 810);
    EXPECT_EQ(self_->ai.animRequests[1], 21);

    static LightBeamCharacter caught;
    // The hit is set by hand, as if the lamp's beam had fallen on a character.
    lamp->segment.SetHitKind(kLightHitCharacter);
    lamp->segment.hit = &caught;
    Run("TurnLightBeam", {}, 0);
    EXPECT_EQ(self_->ai.animRequests[1], 236);
    // Grows by the frame time for each call on the character and falls back to 0 as soon as the
    // beam hits something else.
    EXPECT_FLOAT_EQ(instance_.lightBeamHit, 0.5f);
    Run("TurnLightBeam", {}, 0);
    EXPECT_FLOAT_EQ(instance_.lightBeamHit, 1.0f) << "the time on it grows";
    lamp->segment.SetHitKind(kLightHitObstacle);
    Run("TurnLightBeam", {}, 0);
    EXPECT_EQ(self_->ai.animRequests[1], 21);
    EXPECT_FLOAT_EQ(instance_.lightBeamHit, 0.0f);
}

// A scripted player sweeping the mirror it holds: the script turns the character's own turn, so
// the character's beam action, which aims the held mirror every frame, keeps the sweep.
TEST_F(AIGameGizmoActionRows, TurnLightBeamSweepsTheHeldMirrorThroughTheCharactersTurn)
{
    auto* mirror = Make<GizmoLightBeam>(GizmoLightBeam_TypeId, "mirror");
    mirror->lightFlags = kLightMirror;
    mirror->angleY = 32768; // its holder faces +z
    auto* target = Make<GizmoLightBeam>(GizmoLightBeam_TypeId, "goal");
    target->lightFlags = kLightReceiver;
    target->position[2] = 10.0f;
    static LightBeamCharacter beamSelf;
    beamSelf = LightBeamCharacter{};
    beamSelf.lightAbility = true;
    PlayerSlots[0] = self_;
    gLightBeamCharacters[0] = &beamSelf;
    Character_StartLightBeamAction(&world, &beamSelf, mirror);
    // The mirror's 32768 is half a turn, so its holder faces the other way at yaw 0. With no base
    // yaw, the character's turn can be compared directly with the sweep.
    ASSERT_EQ(beamSelf.baseYaw, 0);

    EXPECT_EQ(Run("TurnLightBeam", {"name=goal", "arcangle=10", "speed=40"}), 0);
    EXPECT_EQ(instance_.scratchPointer, mirror) << "the mirror it holds";
    // The row runs before the character's update, which aims the held mirror again; the checks
    // after both show that the sweep was not overwritten.
    for (int frame = 0; frame < 3; ++frame) {
        Run("TurnLightBeam", {}, 0);
        Character_LightBeamUpdate(&world, &beamSelf, Game_FrameTime);
        const float sweep = instance_.scratchValues[4];
        SCOPED_TRACE(sweep);
        EXPECT_EQ(beamSelf.turn, static_cast<int16_t>(sweep)) << "the sweep is the character's turn";
        // The cast to 16 bits wraps a negative sweep to the same direction: -100 becomes 65436.
        const float a = float(uint16_t(int32_t(sweep))) * 6.28318531f / 65536.0f;
        EXPECT_NEAR(mirror->aimDir[0], std::sin(a), 1e-3f) << "the beam action kept the sweep";
        EXPECT_NEAR(mirror->aimDir[2], std::cos(a), 1e-3f);
    }
    // Without this, a mirror that stood still at 0 would pass the comparisons above.
    EXPECT_NE(beamSelf.turn, 0) << "it swept";
}

TEST_F(AIGameGizmoActionRows, SpecialsAndItemsTakeEachOthersPlace)
{
    KuboSpecial* statue = Special("statue", 7.0f);
    KuboSpecial* model = Special("key_model", 2.0f);
    auto* key = Make<GizItem>(gGizItemType, "key");
    key->special = model;

    // The item's own position, its current one and its model all have to arrive at the statue's x
    // of 7.
    Run("RepositionItemAtSpecial", {"special=statue", "item=key"});
    EXPECT_FLOAT_EQ(key->position[0], 7.0f);
    EXPECT_FLOAT_EQ(key->current[0], 7.0f);
    EXPECT_FLOAT_EQ(model->GetPosition()[0], 7.0f) << "the item's render matrix";

    const float moved[3] = {-3.0f, 4.0f, 5.0f};
    // Only the model is moved; the item's position stays at 7. The statue ending up at -3 shows
    // that the row reads the place of the model.
    model->SetPosition(moved);
    Run("RepositionSpecialAtItem", {"special=statue", "item=key", "WakeUp"});
    EXPECT_FLOAT_EQ(statue->GetPosition()[0], -3.0f);
    EXPECT_FLOAT_EQ(statue->GetPosition()[2], 5.0f);

    for (const char* missing : {"item=spoon", "item="})
        EXPECT_EQ(Run("RepositionSpecialAtItem", {"special=statue", missing}), 1);
    EXPECT_FLOAT_EQ(statue->GetPosition()[0], -3.0f);
    // An unknown special finishes the row as well and leaves the item where it was.
    EXPECT_EQ(Run("RepositionItemAtSpecial", {"special=plinth", "item=key"}), 1);
    EXPECT_FLOAT_EQ(key->position[0], 7.0f);
    // Unlinks the model, so the item holds no pointer to a special when TearDown begins.
    key->special = nullptr;
}

} // namespace
