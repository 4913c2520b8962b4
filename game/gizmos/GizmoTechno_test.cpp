/*
 * Exercises technos from loading to letting go. One group of tests works on the gizmo alone: its
 * type table, outputs, saved progress, file sections, target, drawing and the per-frame passes, in
 * which Update clears the old operator and PostUpdate pulls an unattended obstacle back. The other
 * group puts a character in front of a techno, either as a hand-filled TechnoUser view or as a
 * full record with a pad, and follows it through offer, start, control and release. Obstacles
 * share one animation set whose play state the tests write directly. Much of the code under test
 * reads globals, so fixtures and tests save them, swap in their own and put them back.
 */
#include "game/app/SpecialDrawsTestSupport_test.h"
#include "game/gizmos/GizmoTechno.h"

#include "game/gizmos/GizmoFileBytes_test.h"
#include "game/actions/ActionTypes.h"
#include "game/actions/CharActionRoutines.h"
#include "game/actions/CharControl.h"
#include "game/actions/SpecialControl.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterTechno.h"
#include "game/characters/CharacterRelease.h"
#include "game/characters/ActionBlock.h"
#include "game/actions/FixedActionIds.h"
#include "game/gizmos/GizmoUse.h"
#include "game/items/ItemEffects.h"
#include "game/characters/Players.h"
#include "game/aiscript/AICharacterPass.h"
#include "gameapi/ai/AISystem.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/gizmos/GameAnimSet.h"
#include "game/gizmos/GizmoObstacle.h"
#include "game/gizmos/GizmoProgress.h"
#include "game/gizmos/GizmoSoundTestSupport_test.h"
#include "game/gizmos/GizmoCharactersTestSupport_test.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/app/GameDrawing.h"
#include "game/app/GameServices.h"
#include "game/app/KuboGameFramework.h"
#include "game/basics/GameMaths.h"
#include "game/basics/GameRandom.h"
#include "game/levels/SpecialNames.h"
#include "game/sound/GameSfx.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "gameapi/framework/GameFramework.h"
#include "game/app/NeighbourSteps.h"
#include "ry2api/rycore/ryangle.h"
#include "game/gizmos/GizmoGround.h"
#include "game/characters/SocialActions.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/chartypes/CharTable.h"
#include "gameapi/charsys/CharInstTestSupport_test.h"
#include "gameapi/levels/ResourceLoaderInit.h"

#include "game/hud/GameTimers.h"
#include "game/items/ItemMarkersTestSupport_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {
using namespace gizmo_test;

// A gizmo's type number is its row in this table, so the two constants below must follow the order
// of the rows. The null row ends the table.
constexpr GizmoTypeTableRow kTechnoTypes[] = {
    {RegisterTestA, nullptr}, {GizObstacle_Register, nullptr}, {GizmoTechno_Register, nullptr}, {nullptr, nullptr}};
constexpr int32_t kTypeObstacle = 1, kTypeTechno = 2;

// Base for the tests of the gizmo itself. It swaps the obstacle hooks, type table, sounds and
// random seed for known ones and gives helpers that make technos, a door and a frame.
class GizmoTechnoTest : public GizmoFixture {
public:
    const GizmoTypeTableRow* Types() const override { return kTechnoTypes; }
    void SetUp() override
    {
        // Saved before the base set-up runs, so that what is put back later is the state from
        // before the test.
        savedObstacle_ = gGizmoObstacle;
        savedTable_ = GizmoTechno_TypeTable();
        savedSeed_ = Game_GetRandomSeed();
        GizmoFixture::SetUp();
        // The game's sounds: the lock's clicks and a ratchet of the test's own.
        sound.Start({"KuboClicks2", "ratchet", "notready", "operate"});
        gGizmoObstacle = GizmoObstacleHooks{};
        // The type rows hold sample numbers looked up by name, so the tables must be built after
        // the sound rig has its samples.
        TechnoGizmo_InitTables();
    }
    void TearDown() override
    {
        // The animation set is a member of this fixture and only lent to the obstacles, so they
        // drop the pointer before the base tears them down.
        for (GizmoBase* g = Obstacles()->gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g))
            static_cast<GizmoObstacle*>(g)->animSetPtr = nullptr;
        GizmoFixture::TearDown();
        gGizmoObstacle = savedObstacle_;
        // The rig stops before the tables are built again; in the other order the rows would keep
        // the test's sample numbers.
        sound.Stop();
        TechnoGizmo_InitTables(); // the game's rows name the samples of the game's sound system again
        GizmoTechno_SetTypeTable(savedTable_);
        Game_SetRandomSeed(savedSeed_);
    }
    GizmoTechnoManager* Technos() { return static_cast<GizmoTechnoManager*>(GizmoSys_GetManager(sys, kTypeTechno)); }
    GizmoManager* Obstacles() { return GizmoSys_GetManager(sys, kTypeObstacle); }
    GizmoTechno* Make(uint32_t fileFlags = 0, const char* target = "")
    {
        // The flags and the loaded name go in before Reset, because Reset copies the loaded name
        // into the working target name. The target itself is not looked up here; tests call
        // GizmoTechno_ResolveTarget for that.
        auto* t = static_cast<GizmoTechno*>(GizmoManager::CreateGizmo(Technos(), &world, nullptr, 0, 0));
        t->technoFlags = fileFlags;
        std::strcpy(t->loadedTargetName, target);
        t->Reset(&world);
        return t;
    }
    // A mode-4 obstacle named "Door" whose play state the test sets.
    GizmoObstacle* Door()
    {
        auto* o = static_cast<GizmoObstacle*>(GizmoManager::CreateGizmo(Obstacles(), &world, nullptr, 0, 0));
        std::strcpy(o->name, "Door");
        // Mode 4 is the mode in which a two-way techno lets its obstacle spring back, so most
        // drive tests depend on it.
        o->mode = 4;
        o->flags |= kGizmoActive | kGizmoVisible;
        o->animSetPtr = &doorSet;
        return o;
    }
    // One step of 0.1 s in the manager's order: the pre-pass first, then the pass that reacts to
    // who is operating. Tests that need an operator in between call the two halves themselves.
    void Frame()
    {
        Technos()->Update(&world, 0.1f);
        Technos()->PostUpdate(&world, 0.1f);
    }
    // The door's set, with no objects: its play state is all the technos read.
    GameAnimSet doorSet;
    SoundRig sound;

private:
    GizmoObstacleHooks savedObstacle_{};
    uint32_t savedSeed_ = 0;
    const TechnoType* savedTable_ = nullptr;
};

TEST_F(GizmoTechnoTest, TypeTableRowsAndLookups)
{
    const TechnoType* table = GizmoTechno_TypeTable();
    ASSERT_EQ(table, GizmoTechno_GameTypes());
    EXPECT_STREQ(table[0].name, "TolmarikLock");
    EXPECT_EQ(table[0].flags, 0x7A);
    EXPECT_EQ(table[0].controlMode, 2);
    // Compares with the rig's index and not a fixed number, since the row must follow whatever
    // samples are loaded.
    EXPECT_EQ(table[0].sound1, sound.Index("KuboClicks2"));
    EXPECT_EQ(table[0].sound2, -1) << "no such sample";
    EXPECT_STREQ(table[1].name, "Winch");
    EXPECT_EQ(table[1].parts[3].object, 30);
    EXPECT_FLOAT_EQ(table[1].parts[2].offset[1], 0.3277f);
    // The row without a name ends the table, which leaves two usable types.
    EXPECT_EQ(table[2].name, nullptr);
    // The lookup ignores case.
    EXPECT_EQ(GizmoTechno_FindType("wInCh"), table + 1);
    EXPECT_EQ(GizmoTechno_FindType("Catapult"), table); // unknown names take the first row
    EXPECT_EQ(GizmoTechno_FindType(nullptr), table);
    // With no table there is no first row to fall back on, so even a known name gives null.
    // TearDown puts the saved table back.
    GizmoTechno_SetTypeTable(nullptr);
    EXPECT_EQ(GizmoTechno_FindType("Winch"), nullptr);
}

TEST_F(GizmoTechnoTest, OutputsAndTheirNames)
{
    GizmoTechno* t = Make();
    EXPECT_EQ(t->GetNumOutputs(), 3);
    EXPECT_STREQ(t->GetOutputName(0), "Active");
    EXPECT_STREQ(t->GetOutputName(1), "Special Button Down");
    EXPECT_STREQ(t->GetOutputName(2), "Got Handle");
    EXPECT_STREQ(t->GetOutputName(3), "Unknown");
    // Without a target name "Active" and "Special Button Down" say the same.
    CharacterInstance marker; // an operator holding nothing
    // With an operator but no target name, both outputs depend on the control value alone: 0 at
    // rest, 1 at 0.5.
    for (float control : {0.0f, 0.5f}) {
        t->operatorCharacter = &marker;
        t->controlValue = control;
        EXPECT_EQ(t->GetOutput(0, 0), t->GetOutput(1, 0));
        EXPECT_EQ(t->GetOutput(0, 0), control > 0.0f ? 1u : 0u);
    }
    // State bit 18 counts as a press by the operator, so both outputs rise even with the control
    // value at 0.
    marker.stateFlags |= 1u << 18; // it presses
    t->controlValue = 0.0f;
    EXPECT_EQ(t->GetOutput(0, 0), 1u);
    EXPECT_EQ(t->GetOutput(1, 0), 1u);
    // Without an operator the bit has nobody to belong to, and the button output drops to 0.
    t->operatorCharacter = nullptr;
    EXPECT_EQ(t->GetOutput(1, 0), 0u);
    EXPECT_EQ(t->GetOutput(5, 0), 0u);
    // For an inactive techno the second argument decides: with 0 the handle output reads 0, with 1
    // it still tells that the handle is there.
    t->SetActive(0);
    EXPECT_EQ(t->GetOutput(2, 0), 0u);
    EXPECT_EQ(t->GetOutput(2, 1), 1u);
}

TEST_F(GizmoTechnoTest, CrankNeededUntilAttachedAndProgressKeepsOnlyASavedAttachment)
{
    // The first techno made takes bit 0 in the progress record and the second bit 1; the bit
    // checks below rely on this order.
    GizmoTechno* needs = Make(kTechnoNeedsCrank);
    GizmoTechno* plain = Make();
    EXPECT_EQ(needs->GetOutput(2, 0), 0u);
    EXPECT_EQ(plain->GetOutput(2, 0), 1u);
    GizmoTechno_AttachCrank(needs);
    EXPECT_EQ(needs->GetOutput(2, 0), 1u);

    GizmoProgress* progress = Technos()->CreateProgress(&world);
    ASSERT_NE(progress, nullptr);
    Technos()->SaveProgress(&world, progress);
    // Reset throws the attachment away, so the 1 read after loading can come only from the saved
    // record.
    needs->Reset(&world);
    EXPECT_EQ(needs->GetOutput(2, 0), 0u);
    Technos()->LoadProgress(&world, progress);
    EXPECT_EQ(needs->GetOutput(2, 0), 1u); // the saved bit was set

    // Clearing leaves bit 0 of the first item set and empties that of the third. Loading the
    // record afterwards takes the crank off the techno that needs one.
    GizmoTechno_ClearProgress(&world, progress);
    EXPECT_EQ(progress->items[0]->GetBit(0), 1);
    EXPECT_EQ(progress->items[2]->GetBit(0), 0);
    Technos()->LoadProgress(&world, progress);
    EXPECT_EQ(needs->GetOutput(2, 0), 0u);
    EXPECT_EQ(plain->GetOutput(2, 0), 1u); // no crank needed: attached whatever was saved
    // The record made by CreateProgress belongs to the caller.
    delete progress;

    // A progress record shorter than the list reads 0 for the rest.
    GizmoTechno* third = Make(kTechnoNeedsCrank);
    GizmoTechno_AttachCrank(third);
    // Three items with no bits at all: the third techno finds nothing stored for it. It reads 0
    // for each, so it ends up inactive and loses the crank attached just before.
    GizmoProgress shortOne(3);
    for (int i = 0; i < 3; ++i)
        shortOne.items[i]->AllocBits(0);
    GizmoTechno_ClearProgress(&world, &shortOne);
    Technos()->LoadProgress(&world, &shortOne);
    EXPECT_EQ(third->flags & kGizmoActive, 0u);
    EXPECT_EQ(third->GetOutput(2, 1), 0u);
}

// A player carrying the crank sees a pulsing marker at the crank point of a mechanism that needs
// one; it fades once the crank is attached.
TEST_F(GizmoTechnoTest, APlayerCarryingTheCrankSeesTheCrankNeededMarkerUntilItIsAttached)
{
    // The pool gathers the markers of all updates and nothing empties it here, so the sizes
    // checked below are running totals.
    ItemMarkerPool pool;
    const float savedTime = gGameTimers.play.time;
    // The marker pulses with play time, so the clock is fixed at 0 to make its strength
    // predictable.
    gGameTimers.play.time = 0.0f;
    CharacterInstance* const savedSlot = PlayerSlots[0];
    CharacterInstance player;
    PlayerSlots[0] = &player;

    GizmoTechno* winch = Make(kTechnoNeedsCrank);
    winch->position[0] = 4.0f;
    Technos()->PostUpdate(&world, 0.1f);
    EXPECT_TRUE(pool.Markers().empty()) << "no crank carried";
    // The same item ability bit that the use code selects the crank by.
    player.typeBlock.items.carriedAbilities = 0x400;
    Technos()->PostUpdate(&world, 0.1f);
    // The marker fades in at 3 a second, so one step of 0.1 s gives 0.3. The drawn strength is 96
    // * 0.3 = 28.8, cut to 28.
    EXPECT_NEAR(winch->crankMarkerAlpha, 0.3f, 1e-5f);
    ASSERT_EQ(pool.Markers().size(), 1u);
    EXPECT_FLOAT_EQ(pool.Markers()[0].x, 4.0f);
    EXPECT_EQ(pool.Markers()[0].alpha, static_cast<int32_t>(96 * 0.3f));
    // A second step takes the fade to 0.6, the value from which it falls once the crank is
    // attached.
    Technos()->PostUpdate(&world, 0.1f);
    ASSERT_EQ(pool.Markers().size(), 2u);
    GizmoTechno_AttachCrank(winch);
    Technos()->PostUpdate(&world, 0.1f);
    EXPECT_NEAR(winch->crankMarkerAlpha, 0.3f, 1e-5f) << "it fades at 3 a second";
    // The next step brings 0.3 down to 0, and neither it nor the one after adds a marker, so the
    // total stays at 3.
    Technos()->PostUpdate(&world, 0.1f);
    Technos()->PostUpdate(&world, 0.1f);
    EXPECT_FLOAT_EQ(winch->crankMarkerAlpha, 0.0f);
    EXPECT_EQ(pool.Markers().size(), 3u) << "shown while it fades, then gone";
    PlayerSlots[0] = savedSlot;
    gGameTimers.play.time = savedTime;
}

TEST_F(GizmoTechnoTest, ResetRestoresTargetNameAndTurnsFromARandomAngleBackToRest)
{
    GizmoTechno* t = Make(0, "Door");
    t->type = GizmoTechno_FindType("Winch");
    // A working name different from the loaded one shows that Reset really copies it back.
    std::strcpy(t->targetName, "Other");
    // The starting angle is the game's next random number, from a known seed.
    Game_SetRandomSeed(77);
    const auto start = static_cast<uint16_t>(Game_Random() & 0xFFFFu);
    // Seeded a second time because reading the expected angle has used up the first number.
    Game_SetRandomSeed(77);
    t->Reset(&world);
    EXPECT_STREQ(t->targetName, "Door");
    EXPECT_EQ(t->TurnAngle(), start);
    Frame();
    // Read as a signed 16-bit value the difference gives the short way round. From angle 0 it is
    // -0x4000, not 0xC000.
    const int32_t diff = static_cast<int16_t>(static_cast<uint16_t>(0xC000 - start));
    // At 0x20000 a second a 0.1 s step covers 0x3333. From angle 0 the first frame therefore ends
    // at 0xCCCD, and the next one can reach 0xC000.
    const int32_t turned = std::clamp(diff, -0x3333, 0x3333); // 0x20000 a second, the short way to 0xC000
    EXPECT_EQ(t->TurnAngle(), static_cast<uint16_t>(start + turned));
    EXPECT_EQ(sound.Voices("KuboClicks2"), 0); // no control value: no clicks
    // The longest way is half a turn, 0x8000, which needs three steps; twenty frames show that it
    // also stays at rest.
    for (int i = 0; i < 20; ++i)
        Frame();
    EXPECT_EQ(t->TurnAngle(), 0xC000);
}

TEST_F(GizmoTechnoTest, TargetsResolveByKindAndUnresolvedOnesKeepOutputsAt0)
{
    GizmoObstacle* door = Door();
    GizmoTechno* t = Make(0, "Door");
    GizmoTechno* missing = Make(0, "Nowhere");
    // Resolving is a step of its own: it looks the name up in the level and sets the target and
    // its kind together.
    GizmoTechno_ResolveTarget(&world, t);
    GizmoTechno_ResolveTarget(&world, missing);
    EXPECT_EQ(t->target, door);
    EXPECT_EQ(t->targetKind, kTechnoTargetGizmo);
    EXPECT_EQ(GizmoTechno_IsTargetReady(&world, t), 1);
    float at[3] = {};
    // Moved after resolving, so the position must be read from the obstacle at the time of the
    // call.
    door->position[0] = 4.0f;
    ASSERT_TRUE(GizmoTechno_GetTargetPosition(t, at));
    EXPECT_EQ(at[0], 4.0f);
    EXPECT_EQ(missing->target, nullptr);
    EXPECT_EQ(missing->targetKind, kTechnoTargetNone);
    EXPECT_EQ(GizmoTechno_IsTargetReady(&world, missing), 0);
    // An operator and full control would raise the output of a techno without a target name; a
    // name that resolves to nothing holds it at 0.
    CharacterInstance op;
    missing->operatorCharacter = &op;
    missing->controlValue = 1.0f;
    EXPECT_EQ(missing->GetOutput(1, 0), 0u);

    // "Active" of an obstacle target: the obstacle finished.
    EXPECT_EQ(t->GetOutput(0, 0), 0u);
    doorSet.state = 2;
    EXPECT_EQ(t->GetOutput(0, 0), 1u);
    // A removed gizmo must be forgotten by the technos aiming at it, kind included, or the next
    // frame would drive a dead pointer.
    Technos()->OnGizmoRemoved(door);
    EXPECT_EQ(t->target, nullptr);
    EXPECT_EQ(t->targetKind, kTechnoTargetNone);
}

TEST_F(GizmoTechnoTest, LetGoATwoWayTechnoPullsItsObstacleBackAndAOneWayOneNeverDrivesBelow0)
{
    GizmoObstacle* door = Door();
    GizmoTechno* twoWay = Make(0, "Door");
    GizmoTechno_ResolveTarget(&world, twoWay);
    // State 1 is neither at rest nor finished, so the door can still be pulled back.
    doorSet.state = 1;
    // Nobody operates the techno, so PostUpdate drives the door with -1 and marks the pull as
    // forced.
    Frame();
    EXPECT_TRUE(door->runtimeFlags & kObstacleDriven);
    EXPECT_EQ(door->direction, -1.0f);
    EXPECT_TRUE(twoWay->stateWord & kTechnoForcedBack);

    // Operated this frame: no pull back, and the operator's value drives it.
    CharacterInstance op;
    door->runtimeFlags = 0;
    // Only the first half of the frame runs here. It clears the forced mark, and the operator must
    // be taken after it, because this pass also starts the operators afresh.
    Technos()->Update(&world, 0.1f);
    EXPECT_FALSE(twoWay->stateWord & kTechnoForcedBack);
    GizmoTechno_TakeOperator(twoWay, &op);
    // The value reaches the door directly, without the smoothing that a player's stick gets.
    GizmoTechno_SetControl(twoWay, -0.5f);
    EXPECT_EQ(door->direction, -0.5f);
    Technos()->PostUpdate(&world, 0.1f);
    EXPECT_FALSE(twoWay->stateWord & kTechnoForcedBack);

    twoWay->technoFlags |= kTechnoOneWay;
    // One-way clamps the value at 0, so the door gets 0 and not -1.
    GizmoTechno_SetControl(twoWay, -1.0f);
    EXPECT_EQ(twoWay->controlValue, 0.0f);
    EXPECT_EQ(door->direction, 0.0f);
    twoWay->operatorCharacter = nullptr;
    // An arbitrary value that a pull back would overwrite; finding it unchanged shows that
    // PostUpdate left the door alone.
    door->direction = 0.25f;
    Technos()->PostUpdate(&world, 0.1f);
    EXPECT_EQ(door->direction, 0.25f); // left where the operator stopped
}

// Loads one techno from each of four format versions through a single file and checks both the
// fields they carry and the defaults for those they lack.
TEST_F(GizmoTechnoTest, SectionsOfEachVersion)
{
    // Version 10: angle, type, target kind and name, mode, camera weight, flags, range, then the common record.
    Giz v10;
    v10.i16(0x4000).str("winch").i8(3).i32(5).raw("Door", 5).i8(3).f32(0.5f).i32(kTechnoNeedsCrank | kTechnoOneWay).f32(12.0f);
    v10.i32(1).i32(0);
    // Version 9: name and position of its own, no common record after it.
    Giz v9;
    // The target name is given with length 0, and the type name is unknown on purpose, so the
    // record falls back to the first row and that row's control mode.
    v9.str("Nine").vec(1, 2, 3).i16(0x100).str("nope").i8(0).i32(0).i8(4).f32(1.0f).i32(0).f32(50.0f);
    // Version 5: sixteen raw name bytes, a bit-set mode (bits 1 and 2: mode 2).
    Giz v5;
    // All sixteen name bytes are used with no terminator. The loader has to end the string itself,
    // so the last character is lost and fifteen remain.
    v5.raw("Old name here!!!", 16).vec(4, 5, 6).i16(0).i8(9).i32(3).raw("Abc", 3).i8(0x6).f32(2.0f).i32(kTechnoFinish);
    // Version 2: mode 1 and camera weight 1.0.
    Giz v2;
    // The four bytes include the terminator, so the dots after it must not show up in the name.
    v2.raw("Two", 4).raw("............", 12).vec(0, 0, 0).i16(0).i8(1).i32(0);
    Giz s10, s9, s5, s2;
    // A section body is its version, the number of technos and then their records.
    s10.i32(10).i32(1).raw(v10.bytes.data(), v10.bytes.size());
    s9.i32(9).i32(1).raw(v9.bytes.data(), v9.bytes.size());
    s5.i32(5).i32(1).raw(v5.bytes.data(), v5.bytes.size());
    s2.i32(2).i32(1).raw(v2.bytes.data(), v2.bytes.size());
    Giz file;
    // Four sections under the same name fill the same manager, one after the other, so the list
    // holds the technos in file order.
    file.i32(3).section("Techno", s10).section("Techno", s9).section("Techno", s5).section("Techno", s2).i32(0).u8(0);
    ASSERT_TRUE(LoadGizBytes(file.bytes));
    ASSERT_EQ(Technos()->gizmos.count, 4u);
    auto* t = static_cast<GizmoTechno*>(Technos()->gizmos.First());
    EXPECT_EQ(t->angleY, 0x4000);
    EXPECT_EQ(t->type, GizmoTechno_TypeTable() + 1);
    EXPECT_EQ(t->targetKind, kTechnoTargetNone); // "Door" names nothing in this level
    EXPECT_STREQ(t->loadedTargetName, "Door");
    EXPECT_EQ(t->controlMode, 3); // the winch keeps the gizmo's mode
    EXPECT_FLOAT_EQ(t->cameraWeight, 0.5f);
    EXPECT_EQ(t->technoFlags, kTechnoNeedsCrank | kTechnoOneWay);
    EXPECT_FLOAT_EQ(t->range, 12.0f);

    // Follows the list in load order; each step depends on the section before it having added
    // exactly one techno.
    auto* nine = static_cast<GizmoTechno*>(CSListHeader<GizmoBase>::Next(t));
    EXPECT_STREQ(nine->name, "Nine");
    EXPECT_FLOAT_EQ(nine->position[2], 3.0f);
    EXPECT_EQ(nine->type, GizmoTechno_TypeTable()); // unknown type name
    EXPECT_EQ(nine->controlMode, 2);                // the lock's mode overrides 4
    EXPECT_FLOAT_EQ(nine->range, 50.0f);

    auto* five = static_cast<GizmoTechno*>(CSListHeader<GizmoBase>::Next(nine));
    EXPECT_STREQ(five->name, "Old name here!!");
    EXPECT_EQ(five->targetKind, kTechnoTargetNone); // kind 9 is no kind
    EXPECT_STREQ(five->loadedTargetName, "Abc");
    EXPECT_EQ(five->technoFlags, kTechnoFinish);
    // This version stores no range, and 100 is what the loader fills in.
    EXPECT_FLOAT_EQ(five->range, 100.0f);

    auto* two = static_cast<GizmoTechno*>(CSListHeader<GizmoBase>::Next(five));
    EXPECT_STREQ(two->name, "Two");
    // The weight is not in the version 2 record either; it comes from the loader, as do the empty
    // flags.
    EXPECT_FLOAT_EQ(two->cameraWeight, 1.0f);
    EXPECT_EQ(two->technoFlags, 0u);
}

TEST_F(GizmoTechnoTest, LongTargetNamesAreCutAndCutSectionsReadWithoutCrashing)
{
    Giz v10;
    // The stated length is 40, more than the field holds. The reader must keep 31 characters and a
    // terminator, yet still step over all 40 bytes.
    v10.i16(0).str("Winch").i8(1).i32(40);
    v10.raw(std::string(40, 'x').data(), 40).i8(4).f32(1.0f).i32(0).f32(3.0f).i32(1).i32(0);
    Giz s10;
    s10.i32(10).i32(1).raw(v10.bytes.data(), v10.bytes.size());
    Giz file;
    file.i32(3).section("Techno", s10).i32(0).u8(0);
    ASSERT_TRUE(LoadGizBytes(file.bytes));
    auto* loaded = static_cast<GizmoTechno*>(Technos()->gizmos.First());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(std::strlen(loaded->loadedTargetName), 31u); // cut to the field
    EXPECT_FLOAT_EQ(loaded->range, 3.0f);                 // the rest of the long name was skipped
    // Tries the file cut off at every length, starting from no bytes at all. The result is not
    // checked because some cuts may still load; the reader only has to get through them.
    for (size_t cut = 0; cut < file.bytes.size(); ++cut)
        LoadGizBytes(file.bytes.substr(0, cut));
}


// Adds what a character needs to use a techno: a type with a definition, sounds for the game's
// numbers, a shrug action and a target called "Robot". Most tests work on the view alone and step
// it with Character_UpdateTechnoUse.
class TechnoUseTest : public GizmoTechnoTest {
public:
    void SetUp() override
    {
        GizmoTechnoTest::SetUp();
        savedUser_ = gTechnoUser;
        // The default ids are the ones the tests expect, such as 77 for the techno action and 127
        // for the item action.
        gTechnoUser = TechnoUserHooks{};
        savedFrameTime_ = Game_FrameTime;
        // The use code takes its step from this global and not from an argument, so one update
        // equals 0.1 s in all the timings below.
        Game_FrameTime = 0.1f;
        // The game's sounds 71 and 191: "not ready" and "operate".
        for (auto [id, name] : {std::pair{71, "notready"}, std::pair{191, "operate"}}) {
            // The old sample number is saved before the slot is overwritten, and TearDown writes
            // it back.
            savedSamples_.emplace_back(id, gGameSfx.samples[id]);
            gGameSfx.samples[id] = static_cast<int16_t>(sound.Index(name));
        }
        // The operators' type (1): its definition walks on in animation 7 (a second long) and
        // refuses with the default reaction 844, which the game's shrug plays.
        static const char* const* const kNames = NumberedActionNames(850);
        CharAnim_SetActionNameTables(kNames, 850, nullptr);
        for (int32_t a : {7, 844}) // 31 frames at 30 a second: one second from the first to the last
            anims_.Add({.action = a, .entryFrame = 0, .exitFrame = 31, .fps = 30, .blendIn = 0.1f, .blendOut = 0.1f,
                        .cycle = 0})
                ->loaded = 1;
        // The loader comes before the character record because the record takes its context from
        // it.
        loader_ = ResLoader_Create(0, 0, 8);
        ASSERT_NE(loader_, nullptr);
        list_[1].params = &params_;
        list_[1].radius = 0.2f;
        ASSERT_NE(CharTable_Create(2, 878, list_, nullptr), nullptr);
        // The id matches both the list entry and the typeId that Player gives its characters;
        // animation times are looked up through it.
        record_.id = 1;
        record_.definition = &anims_.definition;
        record_.context = loader_->current;
        CharTable_AddRecord(nullptr, &record_);
        savedSocial_ = gSocialActions;
        // A known action number that Shrugged can recognise.
        gSocialActions.shrug = kShrug;
        // The level's one character, "Robot", found by its name among the characters in play.
        robot_ = std::make_unique<NamedCharacterInPlay>("Robot");
    }
    void TearDown() override
    {
        gTechnoUser = savedUser_;
        gSocialActions = savedSocial_;
        // Taken down in the reverse order of set-up: first the table with its record, then the
        // loader whose context the record names.
        CharTable_Destroy();
        ResLoader_Destroy();
        CharAnim_SetActionNameTables(nullptr, 0, nullptr);
        Game_FrameTime = savedFrameTime_;
        for (auto [id, sample] : savedSamples_)
            gGameSfx.samples[id] = sample;
        // The named character leaves before the base fixture takes down the level.
        robot_.reset();
        GizmoTechnoTest::TearDown();
    }
    std::unique_ptr<NamedCharacterInPlay> robot_;
    float savedFrameTime_ = 0.0f;
    std::vector<std::pair<int32_t, int16_t>> savedSamples_;
    static constexpr int16_t kShrug = 9;
    // A player's view of a character of the operators' type, standing at (x, 0, z).
    TechnoUser Player(float x, float z = -0.3f)
    {
        // The view keeps a pointer to this element. A deque does not move its elements when more
        // are added at the end, so the views of earlier players stay valid.
        CharacterInstance& ch = people_.emplace_back();
        ch.stateFlags = kCharInUse | kCharActive | kCharPlayerControlled;
        ch.playerIndex = 0;
        ch.typeId = 1;
        ch.entry = &list_[1];
        ch.record = &record_;
        ch.typeBlock.action.id = -1;
        // The position is set twice because the view holds its own copy; the use code measures
        // from the view's.
        ch.position[0] = x;
        ch.position[2] = z;
        TechnoUser c;
        c.character = &ch;
        c.playerControlled = true;
        c.playerSlot = 0;
        c.position[0] = x;
        c.position[2] = z;
        c.collisionRadius = 0.2f;
        return c;
    }

    static CharacterInstance* Of(const TechnoUser& c) { return static_cast<CharacterInstance*>(c.character); }
    // The use kind the character's use links were last offered (-1 none); the offer is taken.
    static int32_t TakeOffer(const TechnoUser& c)
    {
        // Clearing the request after reading it means a later call reports only a new offer and
        // not this one again.
        UseLinkRecord& r = Of(c)->typeBlock.useLink;
        const int32_t kind = r.requestedObject ? static_cast<int32_t>(UseInfo_Kind(r.requestedInfo)) : -1;
        r.requestedObject = nullptr;
        return kind;
    }
    // The refusal goes to the character record, not to the view, so the record's action is what
    // tells.
    static bool Shrugged(const TechnoUser& c) { return Of(c)->typeBlock.action.id == kShrug; }
    static bool Dying(const CharacterInstance& c) { return (c.stateFlags >> 24) != 0; }

    std::deque<CharacterInstance> people_;
    charsys::test::CharWorld anims_;
    ResourceLoader* loader_ = nullptr;
    CharListEntry list_[2];
    CharacterParams params_;
    CharRecord record_;

private:
    TechnoUserHooks savedUser_{};
    SocialActionIds savedSocial_;
};

// Runs control mode 0 through its button combinations against a mode 4 obstacle in motion.
TEST_F(TechnoUseTest, ButtonModeGivesBackOnlyToTwoWayTechnos)
{
    Door();
    GizmoTechno* t = Make(0, "Door");
    GizmoTechno_ResolveTarget(&world, t);
    t->controlMode = 0;
    TechnoUser c = Player(0.0f);
    struct Case {
        bool use, back, oneWay;
        int32_t playState;
        float value;
        bool forcedBack;
    };
    // Neither button and both buttons are the same case: released, so a two-way techno gives -1
    // with the forced mark. One-way turns both the back button and the release into 0.
    const Case cases[] = {
        {true, false, false, 1, 1.0f, false},
        {false, true, false, 1, -1.0f, false},
        {false, true, true, 1, 0.0f, false}, // one-way: back gives 0, not -1
        {false, false, false, 1, -1.0f, true}, // let go against a mode-4 obstacle: pulled back
        {true, true, false, 1, -1.0f, true},
        {false, false, true, 1, 0.0f, false},
    };
    for (const Case& k : cases) {
        // ApplyControl only ever sets this bit, so it has to be cleared between cases or a later
        // case would inherit it.
        t->stateWord &= ~kTechnoForcedBack;
        t->technoFlags = k.oneWay ? kTechnoOneWay : 0;
        doorSet.state = k.playState;
        c.useHeld = k.use;
        c.backHeld = k.back;
        GizmoTechno_ApplyControl(t, &c);
        EXPECT_EQ(t->controlValue, k.value) << k.use << k.back << k.oneWay;
        EXPECT_EQ((t->stateWord & kTechnoForcedBack) != 0, k.forcedBack) << k.use << k.back << k.oneWay;
    }
}

TEST_F(TechnoUseTest, StickModeSpringsBackWhenReleasedAndSmoothsTheDrive)
{
    GizmoObstacle* door = Door();
    GizmoTechno* t = Make(0, "Door");
    GizmoTechno_ResolveTarget(&world, t);
    t->controlMode = 2;
    TechnoUser c = Player(0.0f);
    // At play state 1 the centred stick counts as letting go, which pulls back at full strength
    // although the operator is still there.
    doorSet.state = 1;
    GizmoTechno_ApplyControl(t, &c);
    EXPECT_EQ(t->controlValue, -1.0f);
    EXPECT_TRUE(t->stateWord & kTechnoForcedBack);
    EXPECT_FLOAT_EQ(door->direction, -0.2f); // the smoothed value moves 2 a second with the stick still
    c.axis[0] = 0.5f;
    // The smoothed drive goes on from where it was: -0.2 plus 3 * 0.1 gives 0.1, while the control
    // value jumps to 0.5 at once.
    GizmoTechno_ApplyControl(t, &c);
    EXPECT_EQ(t->controlValue, 0.5f);
    EXPECT_FLOAT_EQ(door->direction, 0.1f); // 3 a second
    // Set by hand here; in play it is decided once, when the operation starts.
    c.stickInverted = true;
    GizmoTechno_ApplyControl(t, &c);
    EXPECT_EQ(t->controlValue, -0.5f);

    // One-way takes away the spring-back, so the same centred stick now gives 0 and leaves the
    // mark clear.
    t->technoFlags = kTechnoOneWay;
    t->stateWord &= ~kTechnoForcedBack;
    c.axis[0] = 0.0f;
    GizmoTechno_ApplyControl(t, &c);
    EXPECT_EQ(t->controlValue, 0.0f);
    EXPECT_FALSE(t->stateWord & kTechnoForcedBack);

    // A computer character in mode 2 always winds.
    TechnoUser ai;
    // This is the character's mode. The techno is then put in button mode with no button held, so
    // the 1 can come only from the computer rule.
    ai.controlMode = 2;
    t->controlMode = 0;
    GizmoTechno_ApplyControl(t, &ai);
    EXPECT_EQ(t->controlValue, 1.0f);
}

TEST_F(TechnoUseTest, AFinishedObstacleEndsTheOperationAndAFinishTechnoGoesInactive)
{
    GizmoObstacle* door = Door();
    // Mode 0 keeps the spring-back of mode 4 obstacles out of this case.
    door->mode = 0;
    GizmoTechno* t = Make(kTechnoFinish, "Door");
    GizmoTechno_ResolveTarget(&world, t);
    TechnoUser c = Player(0.0f);
    // The operation is set up by hand, so the -1 checked below shows that ApplyControl itself
    // ended it.
    c.actionId = 77;
    c.techno = t;
    c.useHeld = true;
    doorSet.state = 2;
    GizmoTechno_ApplyControl(t, &c);
    // The final drive of 1 bypasses the smoothing.
    EXPECT_EQ(door->direction, 1.0f);
    EXPECT_EQ(c.actionId, -1);
    EXPECT_EQ(t->flags & kGizmoActive, 0u);
}

// Follows the plain course with a winch that needs no crank: offered, started with a press, closed
// to a second player, released by letting go.
TEST_F(TechnoUseTest, OfferStartAndRelease)
{
    GizmoTechno* t = Make();
    t->type = GizmoTechno_FindType("Winch");
    // Make has already reset the techno with its first type, so it is reset again after the change
    // to the winch.
    t->Reset(&world);
    // With a radius of 0.2 the reach is 0.7, so 0.27 away lies well inside both rings.
    TechnoUser c = Player(0.0f, -0.27f);
    Character_UpdateTechnoUse(&world, &c);
    EXPECT_EQ(TakeOffer(c), kTechnoUseOperate);
    EXPECT_EQ(c.useTarget, t);
    EXPECT_TRUE(c.nearTechno);
    EXPECT_TRUE(t->stateWord & kTechnoNear);
    EXPECT_EQ(c.actionId, -1); // use not pressed
    // Both are needed: the press starts the operation, and the held button keeps the next update
    // from ending it.
    c.usePressed = c.useHeld = true;
    Character_UpdateTechnoUse(&world, &c);
    EXPECT_EQ(c.actionId, 77);
    EXPECT_EQ(c.techno, t);
    EXPECT_EQ(c.actionAnim, 254);
    EXPECT_EQ(t->operatorCharacter, c.character);

    // A second player cannot take it.
    TechnoUser other = Player(0.05f, -0.27f);
    // The offer is written in by hand so that the refusal can come only from the first player's
    // hold on the techno.
    other.useTarget = t;
    other.useKind = kTechnoUseOperate;
    other.usePressed = true;
    Character_UpdateTechnoUse(&world, &other);
    EXPECT_EQ(other.actionId, -1);

    // Letting go of use releases it.
    c.usePressed = c.useHeld = false;
    Character_UpdateTechnoUse(&world, &c);
    EXPECT_EQ(c.actionId, -1);
    EXPECT_TRUE(c.released);
}

TEST_F(TechnoUseTest, AWalkedOnTechnoHopsItsOperatorOntoTheStandPoint)
{
    GizmoTechno* t = Make();
    // A copy, so that the extra flag does not stay in the game's table for later tests.
    TechnoType walkOn = *GizmoTechno_FindType("Winch");
    walkOn.flags |= kTechnoTypeWalkOn;
    t->type = &walkOn;
    t->Reset(&world);
    params_.actions[kParamsActionWalk] = 7; // the type walks in animation 7
    TechnoUser c = Player(0.0f, -0.27f);
    // The walk-on flag asks for the ability too; without it the press would end in a shrug.
    c.hasAbility = true;
    Character_UpdateTechnoUse(&world, &c);
    c.usePressed = c.useHeld = true;
    Character_UpdateTechnoUse(&world, &c);
    ASSERT_EQ(c.actionId, 77);
    EXPECT_EQ(c.actionAnim, 7) << "it walks on";
    EXPECT_EQ(c.itemUseMode, 0);
    EXPECT_FLOAT_EQ(c.actionLength, 1.0f);
    c.usePressed = false;
    const float start[3] = {c.startPosition[0], c.startPosition[1], c.startPosition[2]};
    // The timer starts at 0 and gains 0.1 on each update, so five updates reach 0.5 of the
    // one-second walk.
    for (int i = 0; i < 5; ++i)
        Character_UpdateTechnoUse(&world, &c); // 0.1 s each
    EXPECT_NEAR(c.position[2], 0.5f * start[2], 1e-4f) << "half way at half the walk";
    // From a start height of 0 this is -0.075 + 0.5 = 0.425.
    EXPECT_NEAR(c.position[1], 0.5f * (start[1] - 0.15f) + 0.5f, 1e-4f) << "at the top of the hop";
    // Now at 1.1 s: the hop is over and the type's animation plays, but mode 1 needs more than 1.5
    // s.
    for (int i = 0; i < 6; ++i)
        Character_UpdateTechnoUse(&world, &c);
    EXPECT_NEAR(c.position[1], -0.15f, 1e-5f) << "on the stand point below the techno";
    EXPECT_NEAR(c.position[2], 0.0f, 1e-5f);
    EXPECT_EQ(c.actionAnim, walkOn.animation);
    EXPECT_EQ(c.itemUseMode, 0) << "not held before another half second";
    // Five more updates make 1.6 s, which passes the walk plus its half second.
    for (int i = 0; i < 5; ++i)
        Character_UpdateTechnoUse(&world, &c);
    EXPECT_EQ(c.itemUseMode, 1);
    EXPECT_EQ(c.actionId, 77) << "walked on, it is never out of reach";
}

// The game's character side: a character record with its pad, action block and use links works a
// techno through the game's own offer, and lets go of it with the use button.
TEST_F(TechnoUseTest, ACharacterRecordWorksATechnoThroughTheGamesOwnServices)
{
    // Goes through the record instead of a hand-made view: Character_UpdateTechnoUseOf works on
    // the character, and what the operation needs next frame must survive in the record.
    GizmoTechno* t = Make();
    t->type = GizmoTechno_FindType("Winch");
    t->Reset(&world);
    auto ch = std::make_unique<CharacterInstance>();
    UseLinkRecord& link = ch->typeBlock.useLink;
    ch->stateFlags = kCharInUse | kCharActive | kCharPlayerControlled;
    ch->playerIndex = 0;
    ch->position[2] = -0.27f;
    // The view takes its collision radius from this field.
    ch->scaledRadius = 0.2f;
    ch->typeBlock.action.id = -1;
    GamePadState pad;
    // The second word is what is held and the requested word what was newly pressed; the test
    // changes them separately later on.
    pad.words[1] = pad.requested = 0x20; // use, held and pressed
    ch->typeBlock.control = &pad;

    TechnoUser view;
    Character_FillTechnoUser(ch.get(), &view);
    EXPECT_EQ(view.character, ch.get());
    EXPECT_TRUE(view.playerControlled);
    EXPECT_TRUE(view.useHeld && view.usePressed);
    EXPECT_FLOAT_EQ(view.collisionRadius, 0.2f);

    // A single call both offers and starts, since the button is already pressed when the offer is
    // accepted.
    Character_UpdateTechnoUseOf(&world, ch.get());
    EXPECT_EQ(link.requestedObject, Gizmo_Handle(t)) << "offered through the use links";
    EXPECT_EQ(UseInfo_Kind(link.requestedInfo), kTechnoUseOperate);
    ASSERT_EQ(ch->typeBlock.action.id, 77);
    EXPECT_EQ(ch->actionGizmo, Gizmo_Handle(t));
    EXPECT_EQ(t->operatorCharacter, ch.get());
    EXPECT_TRUE(Character_GetTechnoWord(ch.get()) & kCharTechnoNear);

    // The next frame reads the operated techno back from the record.
    pad.requested = 0;
    Character_FillTechnoUser(ch.get(), &view);
    EXPECT_EQ(view.techno, t);
    Character_UpdateTechnoUseOf(&world, ch.get());
    EXPECT_EQ(ch->typeBlock.action.id, 77);
    // The action's movement steers the operator toward the use point.
    ch->position[0] = t->usePoint[0] + 0.1f;
    float rates[3] = {};
    EXPECT_EQ(Character_TechnoActionMove(ch.get(), 0, &pad, 0.0f, rates), kActionHandled);
    EXPECT_NEAR(ch->desiredVelocity[0], -0.5f, 1e-5f);
    // Back at the use point, so that the end below comes from the button and not from being out of
    // reach.
    ch->position[0] = t->usePoint[0];
    // The character's action routines run the operation each frame: letting go of use there ends it.
    pad.words[1] = 0;
    CharAction_RunRoutines(&world, ch.get());
    EXPECT_EQ(ch->typeBlock.action.id, -1) << "let go of use";
    // The same call that steered above now reports nothing handled, because the action has ended.
    EXPECT_EQ(Character_TechnoActionMove(ch.get(), 0, &pad, 0.0f, rates), 0u) << "no techno, no movement";
    EXPECT_TRUE(Character_GetTechnoWord(ch.get()) & kCharTechnoReleased);
    // A null character must still leave the view in a defined state and not with the last
    // character in it.
    Character_FillTechnoUser(nullptr, &view);
    EXPECT_EQ(view.character, nullptr);
    TechnoUser cleared;
    Character_TakeTechnoUser(ch.get(), cleared); // the word empties with the view
    EXPECT_EQ(Character_GetTechnoWord(ch.get()), 0);
}

// The game's own services on a character record at a techno whose type asks for the techno-capable
// ability: a type without it is refused, one with its first ability bit takes the techno; on a
// walked-on techno it walks on with its type's walking animation.
TEST_F(TechnoUseTest, ARecordTakesATechnoThatAsksForTheAbilityOnlyWithItsTypesFirstAbilityBit)
{
    CharacterParams params;
    CharListEntry entry;
    entry.params = &params;
    auto ch = std::make_unique<CharacterInstance>();
    ch->entry = &entry;
    ch->stateFlags = kCharInUse | kCharActive | kCharPlayerControlled;
    ch->playerIndex = 0;
    ch->scaledRadius = 0.2f;
    ch->typeBlock.action.id = -1;
    GamePadState pad;
    ch->typeBlock.control = &pad;
    GizmoTechno* t = Make();
    ASSERT_NE(t->type, nullptr);
    // The techno's first type is copied by value; each round builds its own variant from it.
    const TechnoType plain = *t->type;
    for (const bool walkOn : {false, true}) {
        TechnoType type = plain;
        if (walkOn)
            type.flags |= kTechnoTypeWalkOn;
        t->type = &type;
        ASSERT_TRUE(GizmoTechno_TestTypeFlags(t, kTechnoTypeNeedsAbility | kTechnoTypeWalkOn)) << walkOn;
        // Each round starts from the use point, so reach never decides the result.
        ch->position[0] = t->usePoint[0];
        ch->position[2] = t->usePoint[2];
        params.abilities[0] = 0;
        params.actions[kParamsActionWalk] = 12;
        pad.words[1] = pad.requested = 0x20; // use, held and pressed
        // Two updates with the press still set: the refusal has to hold for a repeated try as
        // well.
        Character_UpdateTechnoUseOf(&world, ch.get());
        Character_UpdateTechnoUseOf(&world, ch.get());
        EXPECT_EQ(ch->typeBlock.action.id, -1) << "refused without the ability " << walkOn;
        // Only the lowest bit is set, and that alone turns the same press from refused to taken.
        params.abilities[0] = 1;
        Character_UpdateTechnoUseOf(&world, ch.get());
        ASSERT_EQ(ch->typeBlock.action.id, 77) << "taken with it " << walkOn;
        if (walkOn) {
            EXPECT_EQ(ch->typeBlock.action.animation, 12) << "walked on with the type's walk";
        }
        TechnoUser view;
        Character_FillTechnoUser(ch.get(), &view);
        // For the walk-on this only sends the character off and does not end the action, so the
        // action id is cleared by hand below, ready for the next round.
        Character_ReleaseTechno(&view, 0);
        Character_TakeTechnoUser(ch.get(), view);
        ch->typeBlock.action.id = -1;
    }
    // The type was a local of the loop, so the techno must not keep pointing at it.
    t->type = nullptr;
}

// Letting go of everything releases the techno the character operates. A
// walked-on one sends its user off to the use point, and that leap lets go of
// everything again while the character is still operating: the second release
// leaves the work to the first, so the character leaps instead of recursing.
TEST_F(TechnoUseTest, ADetachReleasesTheTechnoAndAWalkedOnOneSendsItsUserOffOnce)
{
    const FixedActionIds keptIds = gFixedActions;
    // The leap to the use point runs as this action, so a known number makes it recognisable in
    // the check below.
    gFixedActions.bigJump = 30;
    CharacterParams params;
    CharListEntry entry;
    entry.params = &params;
    auto ch = std::make_unique<CharacterInstance>();
    ch->entry = &entry;
    ch->stateFlags = kCharInUse | kCharActive | kCharPlayerControlled;
    ch->playerIndex = 0;
    GizmoTechno* t = Make();
    ASSERT_NE(t->type, nullptr);
    const TechnoType* plain = t->type;
    for (const bool walkOn : {false, true}) {
        TechnoType type = *plain;
        if (walkOn)
            type.flags |= kTechnoTypeWalkOn;
        t->type = &type;
        // The character is put straight into the operation, without offer or start, because only
        // the letting go matters here.
        Character_SetAction(&ch->typeBlock.action, static_cast<int16_t>(gTechnoUser.technoAction));
        ch->actionGizmo = Gizmo_Handle(t);
        // Called with 0, so the detach also releases the techno. Character_ReleaseTechno itself
        // detaches with 1, which keeps the two from calling each other without end.
        Character_DetachFromGizmos(ch.get(), 0);
        if (walkOn) {
            EXPECT_EQ(ch->typeBlock.action.id, gFixedActions.bigJump) << "sent to the use point";
        } else {
            EXPECT_EQ(ch->typeBlock.action.id, -1) << "the operation ended";
            EXPECT_TRUE(Character_GetTechnoWord(ch.get()) & kCharTechnoReleased);
        }
        // Another action has no techno to release.
        Character_SetAction(&ch->typeBlock.action, -1);
        Character_DetachFromGizmos(ch.get(), 0);
        EXPECT_EQ(ch->typeBlock.action.id, -1);
    }
    // The techno word is kept by character address: the record goes.
    TechnoUser none;
    Character_FillTechnoUser(ch.get(), &none);
    // The three bits that make up the word are cleared and written back, so a later character at
    // the same address does not start out released or near.
    none.released = none.nearTechno = none.stickInverted = false;
    Character_TakeTechnoUser(ch.get(), none);
    t->type = nullptr;
    gFixedActions = keptIds;
}

TEST_F(TechnoUseTest, UnresolvedTargetsBlockTheStartWithTheirSound)
{
    // The name resolves to nothing, so the techno is not ready and Offer makes no offer. The
    // target is therefore set by hand to reach the check in TryStart.
    GizmoTechno* t = Make(0, "Nowhere");
    TechnoUser c = Player(0.0f);
    c.useTarget = t;
    c.useKind = kTechnoUseOperate;
    c.usePressed = c.useHeld = true;
    Character_UpdateTechnoUse(&world, &c);
    EXPECT_EQ(c.actionId, -1);
    EXPECT_EQ(sound.Voices("notready"), 1);
    // The operating sound belongs to an operation under way, so its absence shows that none began.
    EXPECT_EQ(sound.Voices("operate"), 0);
}

TEST_F(TechnoUseTest, TheCrankIsOfferedOnlyOnTheUsePointSide)
{
    GizmoTechno* t = Make(kTechnoNeedsCrank);
    t->type = GizmoTechno_FindType("Winch");
    t->Reset(&world); // the use point lies at -z
    // As near as the one in front, at 0.3, but on the far side: the use point lies at -z, so the
    // product of the two directions is negative.
    TechnoUser behind = Player(0.0f, 0.3f);
    behind.carriesCrank = true;
    Character_UpdateTechnoUse(&world, &behind);
    EXPECT_EQ(TakeOffer(behind), -1);
    TechnoUser front = Player(0.0f, -0.3f);
    front.carriesCrank = true;
    Character_UpdateTechnoUse(&world, &front);
    EXPECT_EQ(TakeOffer(front), kTechnoUseAttachCrank);
    // Stands in the right place but has no crank to fit, and a techno without its crank offers
    // nothing else.
    TechnoUser empty = Player(0.0f, -0.3f);
    Character_UpdateTechnoUse(&world, &empty);
    EXPECT_EQ(TakeOffer(empty), -1) << "no crank carried";

    // The press now leads to the item action instead of the techno action, with the mechanism in
    // the second object.
    front.usePressed = true;
    Character_UpdateTechnoUse(&world, &front);
    EXPECT_EQ(front.actionId, 127);
    EXPECT_EQ(front.itemUseMode, 8);
    EXPECT_EQ(front.secondObject, t);
    // The fixture's definition gives the crank animation no length, so the half-second default
    // applies.
    EXPECT_EQ(front.actionTimer, 0.5f);
}

TEST_F(TechnoUseTest, ARemoteCharacterLeavingTheRangeIsDestroyedOnce)
{
    // The techno keeps its first type, the lock, which demands the ability; the first press
    // therefore shrugs.
    GizmoTechno* t = Make(0, "Robot");
    t->range = 10.0f;
    GizmoTechno_ResolveTarget(&world, t);
    ASSERT_EQ(t->targetKind, kTechnoTargetCharacter);
    TechnoUser c = Player(0.0f);
    c.useTarget = t;
    c.useKind = kTechnoUseOperate;
    c.usePressed = c.useHeld = true;
    Character_UpdateTechnoUse(&world, &c);
    EXPECT_TRUE(Shrugged(c)) << "the lock asks for the techno ability";
    // Ends the shrug on the record, since the character's current action decides whether it may
    // use anything.
    Of(c)->typeBlock.action.id = -1;
    c.hasAbility = true;
    Character_UpdateTechnoUse(&world, &c);
    ASSERT_EQ(c.actionId, 77);
    // Inside the range of 10: the comparison is 81 against 100. At 11 it is 121, and the target is
    // killed.
    robot_->character.position[0] = 9.0f;
    Character_UpdateTechnoUse(&world, &c);
    EXPECT_FALSE(Dying(robot_->character));
    robot_->character.position[0] = 11.0f;
    robot_->character.hitPoints = 3;
    Character_UpdateTechnoUse(&world, &c);
    EXPECT_TRUE(Dying(robot_->character)) << "carried out of range: killed";
    EXPECT_EQ(robot_->character.hitPoints, 0);
    // A second kill would bring the points down to 0 again, so an untouched 3 after three more
    // updates shows that the dying target is skipped.
    robot_->character.hitPoints = 3; // once dying it is not destroyed again
    for (int i = 0; i < 3; ++i)
        Character_UpdateTechnoUse(&world, &c);
    EXPECT_EQ(robot_->character.hitPoints, 3);
}

// The mechanism drawn part by part: each part is a level object of the shared
// name table, a special of a drawn scene whose engine draws are read back.
struct DrawnPart {
    int32_t part; // of the techno's type, by its object
    float intensity;
    float matrix[16];
};
constexpr int32_t kDrawnThings = 512;

TEST_F(GizmoTechnoTest, TheMechanismIsDrawnPartByPartWithItsLeverAndGlow)
{
    // The name table lives in this buffer, so it has to outlast each use of the names; Restore
    // resets the table before the buffer goes.
    std::vector<uint8_t> names(kSpecialNamePoolBytes + 64);
    uint8_t* namesCursor = names.data();
    SpecialNames_Init(kBuiltInSpecialNames, &namesCursor, names.data() + names.size(), kSpecialNameCapacity,
                      kSpecialNamePoolBytes);
    const auto count = static_cast<size_t>(SpecialNames_Count());
    // The parts name their objects by number, 30 for one, so the table has to reach past those.
    // The upper bound is the fixed size of the draw recorder.
    ASSERT_GT(count, 35u);
    ASSERT_LE(count, size_t(kDrawnThings));
    auto things = std::make_unique<game::test::SpecialDraws<kDrawnThings>>();
    std::vector<SpecialHandle> handles(count);
    // Handle i stands for special i, so a recorded draw can be matched directly with a part's
    // object number.
    for (size_t i = 0; i < count; ++i)
        handles[i] = {things->Handle(int32_t(i)), 1, -1};
    world.specialHandles = handles.data();
    // A failed ASSERT leaves the test early, so the clean-up sits in a destructor. Declared after
    // the handles, it takes the pointer out of the world before they are freed.
    struct Restore {
        WorldInfo& world;
        GameFramework* framework = gGameFramework;
        float clock = gKuboGameFramework.frame.totalTime;
        ~Restore()
        {
            gGameFramework = framework;
            gKuboGameFramework.frame.totalTime = clock;
            world.specialHandles = nullptr;
            SpecialNames_Reset();
        }
    } restore{world};
    // The draws since the last look, each as the part of the type its object is (the key's glow
    // object counts as the key).
    const TechnoType* drawnType = nullptr;
    std::vector<DrawnPart> drawn;
    // Collects the draws since the last call and empties the recorder, so each check sees only its
    // own. The variable drawnType must be set first, as the matching goes through its parts.
    const auto look = [&] {
        drawn.clear();
        for (const game::test::SpecialDraw& m : things->Draws()) {
            DrawnPart d{-1, m.opacity, {}};
            for (int32_t i = 0; i < 6; ++i)
                if (drawnType->parts[i].object == m.special || (i == 3 && drawnType->glowObject == m.special))
                    d.part = i;
            std::memcpy(d.matrix, m.matrix, sizeof d.matrix);
            drawn.push_back(d);
        }
        things->Clear();
    };
    gGameFramework = &gKuboGameFramework;
    // The glow depends on the clock, so it is stopped at a moment whose strength is known.
    gKuboGameFramework.frame.totalTime = 0.125f; // a quarter of the half-second pulse: full glow
    GizmoTechno* lock = Make(kTechnoNeedsCrank);
    lock->type = GizmoTechno_TypeTable(); // the lock has a glowing key
    drawnType = lock->type;
    lock->position[0] = 4.0f;
    things->Clear();
    Technos()->Draw(&world, 0.0f);
    look();
    // Without this check the loop below would pass on an empty list and prove nothing.
    ASSERT_FALSE(drawn.empty());
    for (const DrawnPart& d : drawn)
        EXPECT_NE(d.part, 3) << "no key without a crank";
    GizmoTechno_AttachCrank(lock);
    things->Clear();
    Technos()->Draw(&world, 0.0f);
    look();
    int keys = 0;
    float glow = -1.0f;
    // The key's own draw and its glow both count as part 3; the stronger of the two intensities is
    // kept for comparison.
    for (const DrawnPart& d : drawn)
        if (d.part == 3) {
            ++keys;
            glow = std::max(glow, d.intensity);
        }
    EXPECT_EQ(keys, 2); // lit, then its glow
    EXPECT_NEAR(glow, 1.0f, 1e-3f);
    // The moving parts turn with the lever: 0 at blend 0, 29127 units at blend 1.
    GizmoTechno* winch = Make(0);
    TechnoType lever = GizmoTechno_TypeTable()[1];
    // Puts a part 0.5 above the origin into slot 4, so exactly one draw is expected to turn with
    // the lever.
    lever.parts[4] = {7, 2, 0, 0, {0.0f, 0.5f, 0.0f}};
    winch->type = &lever;
    drawnType = &lever;
    for (float blend : {0.0f, 1.0f}) {
        winch->leverBlend = blend;
        things->Clear();
        GizmoTechno_Draw(winch, &world, nullptr, 0, 0, 0, 1.0f);
        look();
        int moving = 0;
        for (const DrawnPart& d : drawn)
            if (d.part == 4) {
                ++moving;
                // Units run 65536 to a turn, so 29127 is about 160 degrees with a cosine near
                // -0.94; matrix element 0 shows it for a turn about x excluded. Element 13 is the
                // height and must not change.
                EXPECT_NEAR(d.matrix[0], blend == 0.0f ? 1.0f : RyCosAngle(29127), 1e-3f);
                EXPECT_NEAR(d.matrix[13], 0.5f, 1e-5f);
            }
        EXPECT_EQ(moving, 1);
    }
    // Hidden technos draw nothing; the builder's ghost draws at its placement.
    winch->SetVisible(0);
    things->Clear();
    GizmoTechno_Draw(winch, &world, nullptr, 0, 0, 0, 1.0f);
    look();
    EXPECT_TRUE(drawn.empty());
    // The lock itself stands at x = 4, so a draw near 9 proves that the preview uses the given
    // point and not the gizmo's own.
    const float at[3] = {9.0f, 0.0f, 0.0f};
    drawnType = lock->type;
    EXPECT_EQ(Technos()->DrawPreview(lock, at, 0, 0, 0, 1.0f, 0, 0, 0), 0u);
    look();
    ASSERT_FALSE(drawn.empty());
    ASSERT_GE(drawn[0].part, 0);
    EXPECT_NEAR(drawn[0].matrix[12], 9.0f + lock->type->parts[drawn[0].part].offset[0], 1e-4f);
}

TEST_F(GizmoTechnoTest, TheTechnoOfATargetCharacter)
{
    // Only the addresses of these integers matter: the lookup compares the target pointer and
    // never reads through it.
    int rider = 0, other = 0;
    GizmoTechno* t = Make(0);
    t->target = &rider;
    t->targetKind = kTechnoTargetCharacter;
    EXPECT_EQ(GizmoTechnoManager_FindByTargetCharacter(&world, &rider), t);
    EXPECT_EQ(GizmoTechnoManager_FindByTargetCharacter(&world, &other), nullptr);
    // The pointer still matches, but the kind no longer says character, so the techno must not be
    // found.
    t->targetKind = kTechnoTargetGizmo;
    EXPECT_EQ(GizmoTechnoManager_FindByTargetCharacter(&world, &rider), nullptr);
}
TEST_F(GizmoTechnoTest, AWorkedCharacterTakesItsOperatorsPad)
{
    // The slots are copied whole and put back at the end, because the operator is looked for among
    // all the players.
    CharacterInstance* kept[kMaxPlayers];
    std::memcpy(kept, PlayerSlots, sizeof kept);
    auto player = std::make_unique<CharacterInstance>();
    auto cannon = std::make_unique<CharacterInstance>();
    GamePadState playerPad, ownPad;
    // The two pads share no button, so the cannon's behaviour tells which one was read.
    playerPad.requested = gCharButtons.jump | gCharButtons.attack;
    ownPad.requested = gCharButtons.action;
    player->typeBlock.control = &playerPad;
    cannon->typeBlock.control = &ownPad;
    cannon->typeBlock.action.id = -1;
    // A hover-variant cannon (with no rise animation) hovers at once on a jump press, which only the operator's pad holds.
    CharacterParams params;
    params.variant = 3;
    CharListEntry entry;
    entry.params = &params;
    cannon->entry = &entry;
    GizmoTechno* t = Make(0);
    t->target = cannon.get();
    t->targetKind = kTechnoTargetCharacter;
    std::fill(std::begin(PlayerSlots), std::end(PlayerSlots), nullptr);
    PlayerSlots[0] = player.get();
    // The player is already linked to the techno but not in its action; the link alone must not
    // hand over the pad.
    player->actionGizmo = Gizmo_Handle(t);
    EXPECT_EQ(CharControl_OperatorPad(cannon.get()), nullptr) << "not in the techno action";
    CharControl_Default(cannon.get());
    EXPECT_EQ(cannon->recoilState.hoverState, 0) << "its own pad holds no jump";
    player->typeBlock.action.id = static_cast<int16_t>(gTechnoUser.technoAction);
    EXPECT_EQ(CharControl_OperatorPad(cannon.get()), &playerPad);
    // The operator is not itself a target, so it keeps its own controls.
    EXPECT_EQ(CharControl_OperatorPad(player.get()), nullptr);
    // The worked character's control routine reads the operator's buttons.
    CharControl_Default(cannon.get());
    EXPECT_EQ(cannon->recoilState.hoverState, 1) << "the operator's jump press lifted it";
    std::memcpy(PlayerSlots, kept, sizeof kept);
}
TEST_F(GizmoTechnoTest, TheOperatorOfATargetIsAPlayerWorkingItsTechno)
{
    CharacterInstance* kept[kMaxPlayers];
    std::memcpy(kept, PlayerSlots, sizeof kept);
    auto player = std::make_unique<CharacterInstance>();
    int rider = 0;
    GizmoTechno* t = Make(0);
    t->target = &rider;
    t->targetKind = kTechnoTargetCharacter;
    std::fill(std::begin(PlayerSlots), std::end(PlayerSlots), nullptr);
    // Slot 1 differs from both the first slot and the starting value of -1, so the reported number
    // must come from the search.
    PlayerSlots[1] = player.get();
    player->actionGizmo = Gizmo_Handle(t);
    int32_t slot = -1;
    CharacterInstance* found = nullptr;
    EXPECT_EQ(GizmoTechno_FindOperator(&rider, &slot, &found), 0); // not in the techno action
    player->typeBlock.action.id = static_cast<int16_t>(gTechnoUser.technoAction);
    EXPECT_EQ(GizmoTechno_FindOperator(&rider, &slot, &found), 1);
    EXPECT_EQ(slot, 1);
    EXPECT_EQ(found, player.get());
    // An object that no techno works finds nobody, although a player is operating.
    int other = 0;
    EXPECT_EQ(GizmoTechno_FindOperator(&other, &slot, &found), 0);
    std::memcpy(PlayerSlots, kept, sizeof kept);
}

TEST_F(GizmoTechnoTest, TheCrankPointAndTheTypeFlags)
{
    GizmoTechno* t = Make(0);
    t->type = GizmoTechno_TypeTable() + 1; // the winch: its crank sits 0.0792 in front and 0.1753 up
    t->position[0] = 2.0f;
    // Unturned, the crank point lies at -z; half a turn moves it to +0.0792 while x and the height
    // stay the same.
    t->angleY = 0x8000;                    // turned round: in front becomes behind
    float at[3];
    GizmoTechno_GetCrankPoint(t, at);
    EXPECT_NEAR(at[0], 2.0f, 1e-4f);
    EXPECT_NEAR(at[1], 0.1753f, 1e-4f);
    EXPECT_NEAR(at[2], 0.0792f, 1e-4f);
    EXPECT_TRUE(GizmoTechno_TestTypeFlags(t, kTechnoTypeButtonHeld));
    EXPECT_FALSE(GizmoTechno_TestTypeFlags(t, kTechnoTypeTurnRound));
    // Without a type there is no offset, so the crank point falls on the techno's own position,
    // and no flag tests true, whatever the mask.
    t->type = nullptr;
    GizmoTechno_GetCrankPoint(t, at);
    EXPECT_EQ(at[2], 0.0f);
    EXPECT_FALSE(GizmoTechno_TestTypeFlags(t, 0xFF));
}

} // namespace

TEST_F(GizmoTechnoTest, ACharacterTargetIsOperatedWhileThePrePassFindsItsTechnoOperated)
{
    CharacterInstance rider, other;
    GizmoTechno* t = Make(0);
    t->target = &rider;
    t->targetKind = kTechnoTargetCharacter;
    GizmoTechno* idle = Make(0);
    // A second techno with its own character but nobody at it, to show that the mark goes to one
    // target and not to all.
    idle->target = &other;
    idle->targetKind = kTechnoTargetCharacter;
    // The operator: a live character of the pool in the "Techno" action on the worked techno.
    CharacterInstance* const keptInstances = gCharacterInstances;
    const int32_t keptCount = gCharacterCount;
    CharacterInstance hand;
    // The two low bits make the character count as live, and the empty top byte means that it is
    // not dying.
    hand.stateFlags = 3u;
    hand.actionGizmo = Gizmo_Handle(t);
    // Switches the operator between the techno action and another one while its link to the techno
    // stays, so only the action decides.
    auto holding = [&](bool on) {
        hand.typeBlock.action.id = static_cast<int16_t>(on ? gTechnoUser.technoAction : 1);
    };
    holding(true);
    // The pool is replaced by this one character, so no other can claim a techno during the pass.
    gCharacterInstances = &hand;
    gCharacterCount = 1;
    EXPECT_FALSE(Character_IsTechnoOperated(&world, &rider)) << "before any pre-pass";
    Frame();
    EXPECT_TRUE(Character_IsTechnoOperated(&world, &rider));
    EXPECT_FALSE(Character_IsTechnoOperated(&world, &other)) << "its techno has no operator";
    EXPECT_FALSE(Character_IsTechnoOperated(&world, nullptr));
    holding(false);
    // Letting go shows only after the next frame, since the pass rebuilds the operators from
    // scratch.
    Frame();
    EXPECT_FALSE(Character_IsTechnoOperated(&world, &rider)) << "let go: cleared by the next pre-pass";
    // A techno driving an obstacle marks no character.
    holding(true);
    // The operator works the same techno again, but its target is now the door, so the former
    // rider must read as free.
    t->target = Door();
    t->targetKind = kTechnoTargetGizmo;
    Frame();
    EXPECT_FALSE(Character_IsTechnoOperated(&world, &rider));
    gCharacterInstances = keptInstances;
    gCharacterCount = keptCount;
}

TEST_F(GizmoTechnoTest, TheTechnoAnimationRunsAtTheControlValueWithTheRatchet)
{
    const float keptFrameTime = Game_FrameTime;
    GizmoTechno* t = Make(0, "Door");
    GizmoObstacle* door = Door();
    t->target = door;
    t->targetKind = kTechnoTargetGizmo;
    // Two copies that differ in the reversed flag, both with the test's ratchet as second sound;
    // the table's own row stays as it is.
    TechnoType reversed = *t->type;
    reversed.flags |= kTechnoTypeReversed;
    reversed.sound2 = static_cast<int16_t>(sound.Index("ratchet"));
    TechnoType plain = *t->type;
    plain.flags &= ~kTechnoTypeReversed;
    plain.sound2 = static_cast<int16_t>(sound.Index("ratchet"));
    auto c = std::make_unique<CharacterInstance>();
    c->actionGizmo = Gizmo_Handle(t);
    c->typeBlock.action.id = static_cast<int16_t>(gTechnoUser.technoAction);
    // The speed is given only while the type's own animation is the current one.
    c->animation.current = static_cast<int16_t>(plain.animation);
    // A whole second of turning always clicks at least once; a millionth of one never does.
    constexpr float kClick = 1.0f, kNoClick = 1e-6f;
    // Each case sets the control value, the frame's length, the flags and the door's state, and
    // names the speed and whether the ratchet is heard. The sound and the standstill are separate
    // results.
    struct Case {
        const char* what;
        float value;
        float step;
        uint32_t technoFlags;
        uint32_t stateBits;
        int32_t doorState;
        bool reversedType;
        float speed;
        bool ratchet; // the second sound plays
    } cases[] = {
        {"a click this frame keeps the speed", 0.6f, kClick, 0, 0, 1, false, 0.6f, true},
        {"between clicks the crank holds", 0.6f, kNoClick, 0, 0, 1, false, 0.0f, true},
        {"a reversed type turns the other way", 0.6f, kClick, 0, 0, 1, true, -0.6f, true},
        {"back against a moving obstacle ratchets", -0.5f, kNoClick, 0, 0, 1, false, 0.0f, true},
        {"back against an obstacle at rest does not", -0.5f, kNoClick, 0, 0, 0, false, -0.5f, false},
        {"forward against a finished obstacle does not", 0.5f, kNoClick, 0, 0, 2, false, 0.5f, false},
        {"a one-way techno never ratchets back", -0.5f, kNoClick, kTechnoOneWay, 0, 1, false, -0.5f, false},
        {"a forced pull back skips the ratchet", -1.0f, kNoClick, 0, kTechnoForcedBack, 1, true, 1.0f, false},
        {"a still crank is still", 0.0f, kClick, 0, 0, 1, false, 0.0f, false},
    };
    // The ratchet sounds whenever the door can move that way, click or not. At 0.6 the rate is 1.5
    // a second: a whole second clicks and keeps 0.6, a millionth does not and gives 0.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        t->type = k.reversedType ? &reversed : &plain;
        t->controlValue = k.value;
        t->technoFlags = k.technoFlags;
        t->stateWord = (t->stateWord & ~kTechnoForcedBack) | k.stateBits;
        doorSet.state = k.doorState;
        Game_FrameTime = k.step;
        // The voices add up over the cases, so each one is judged by the difference.
        const int32_t before = sound.Voices("ratchet");
        // An impossible speed to start with, so a call that fails to write it is noticed.
        float speed = 99.0f;
        ASSERT_EQ(Character_GetTechnoAnimSpeed(c.get(), &speed), 1);
        EXPECT_FLOAT_EQ(speed, k.speed);
        EXPECT_EQ(sound.Voices("ratchet") - before, k.ratchet ? 1 : 0) << "the second sound";
    }
    // It applies only to the techno animation playing in the "Techno" action.
    t->type = &plain;
    float speed = 0.0f;
    // While the animation blends in, the function declines; so it does for another animation,
    // another action or no character.
    c->animation.state = 0x10; // blending in
    EXPECT_EQ(Character_GetTechnoAnimSpeed(c.get(), &speed), 0);
    c->animation.state = 0;
    c->animation.current = static_cast<int16_t>(plain.animation + 1);
    EXPECT_EQ(Character_GetTechnoAnimSpeed(c.get(), &speed), 0);
    c->animation.current = static_cast<int16_t>(plain.animation);
    c->typeBlock.action.id = 1;
    EXPECT_EQ(Character_GetTechnoAnimSpeed(c.get(), &speed), 0);
    EXPECT_EQ(Character_GetTechnoAnimSpeed(nullptr, &speed), 0);
    Game_FrameTime = keptFrameTime;
}

TEST_F(GizmoTechnoTest, ThePrePassTakesTheLiveCharactersWorkingATechnoOfTheLevel)
{
    CharacterInstance* keptInstances = gCharacterInstances;
    const int32_t keptCount = gCharacterCount;
    std::unique_ptr<CharacterInstance[]> pool(new CharacterInstance[3]);
    int rider = 0;
    GizmoTechno* t = Make(0);
    t->target = &rider;
    t->targetKind = kTechnoTargetCharacter;
    // All three are live and linked to the same techno, so what singles out the last is its
    // action, its death state and its place in the pool.
    for (int32_t i = 0; i < 3; ++i) {
        pool[i].stateFlags = 3u;
        pool[i].actionGizmo = Gizmo_Handle(t);
    }
    pool[0].typeBlock.action.id = 1;                                           // another action
    pool[1].typeBlock.action.id = static_cast<int16_t>(gTechnoUser.technoAction);
    // Fills part of the top byte, which the pass requires to be 0, although the action is the
    // right one.
    pool[1].stateFlags |= 2u << 24;                                            // dying
    pool[2].typeBlock.action.id = static_cast<int16_t>(gTechnoUser.technoAction);
    gCharacterInstances = pool.get();
    gCharacterCount = 2; // the working one is past the pool's end
    Frame();
    EXPECT_EQ(t->operatorCharacter, nullptr);
    EXPECT_FALSE(Character_IsTechnoOperated(&world, &rider));
    // Raising the count brings the third character into the pool, and the next pass takes it and
    // no other.
    gCharacterCount = 3;
    Frame();
    EXPECT_EQ(t->operatorCharacter, &pool[2]);
    EXPECT_TRUE(Character_IsTechnoOperated(&world, &rider));
    // The techno of another level is left alone.
    t->operatorCharacter = nullptr;
    // The techno's manager belongs to the test's world, so a pass for a different level must not
    // claim it.
    GizmoTechno_GatherOperators(nullptr);
    EXPECT_EQ(t->operatorCharacter, nullptr);
    gCharacterInstances = keptInstances;
    gCharacterCount = keptCount;
}

// The ground under a use point (none without a physics world), and the slope's angles.
TEST(GizmoTechnoGameServices, TheGround)
{
    const float point[3] = {};
    float normal[3] = {0.0f, 1.0f, 0.0f};
    EXPECT_EQ(Gizmo_GroundBelow(point, 5.0f, normal), 2000000.0f) << "no physics world, no ground";
    // Starting at 1 makes the 0 expected for level ground a value that was really written.
    uint16_t yaw = 1, pitch = 1;
    const float level[3] = {0.0f, 1.0f, 0.0f}, facingX[3] = {0.6f, 0.8f, 0.0f}, wall[3] = {0.0f, 0.0f, -1.0f};
    Gizmo_NormalAngles(level, &yaw, &pitch);
    EXPECT_EQ(pitch, 0);
    // The normal leans toward +x, a quarter turn of heading: 16384. Its slope has the sine 0.6,
    // about 36.9 degrees or 6710 units, hence the tolerance of 2.
    Gizmo_NormalAngles(facingX, &yaw, &pitch);
    EXPECT_EQ(yaw, 16384);
    EXPECT_NEAR(pitch, 6710, 2);
    // A vertical face toward -z is half a turn of heading and a quarter turn of pitch.
    Gizmo_NormalAngles(wall, &yaw, &pitch);
    EXPECT_EQ(yaw, 32768);
    EXPECT_EQ(pitch, 16384);
}

// The game's own target services: a techno naming a character of the level finds it among the
// characters in play, and its "held" output follows its operator's use button.
TEST_F(GizmoTechnoTest, ATechnoFindsItsNamedCharacterAndReadsItsOperatorHoldingUse)
{
    CharacterInstance* const keptInstances = gCharacterInstances;
    const int32_t keptCount = gCharacterCount;
    AISystem* const keptSystem = gLevelAISystem;
    AISystem system{};
    // An empty AI system for the level, so the name can be found only among the characters in
    // play.
    gLevelAISystem = &system;
    CharListEntry robotEntry;
    std::strcpy(robotEntry.name, "Robot");
    // The first character is the named target and the second will be the operator; both sit in the
    // swapped-in pool.
    auto pool = std::make_unique<CharacterInstance[]>(2);
    pool[0].stateFlags = kCharInUse | kCharActive;
    pool[0].entry = &robotEntry;
    pool[0].position[0] = 3.0f;
    gCharacterInstances = pool.get();
    gCharacterCount = 2;

    GizmoTechno* t = Make(0, "Robot");
    GizmoTechno_ResolveTarget(&world, t);
    ASSERT_EQ(t->targetKind, kTechnoTargetCharacter);
    EXPECT_EQ(t->target, &pool[0]);
    // Ready while both low state bits are set.
    EXPECT_EQ(GizmoTechno_IsTargetReady(&world, t), 1);
    // In use but no longer active: the target stays resolved, yet the techno counts as not ready.
    pool[0].stateFlags = kCharInUse;
    EXPECT_EQ(GizmoTechno_IsTargetReady(&world, t), 0);
    pool[0].stateFlags = kCharInUse | kCharActive;
    float at[3] = {};
    ASSERT_TRUE(GizmoTechno_GetTargetPosition(t, at));
    EXPECT_EQ(at[0], 3.0f);
    GizmoTechno* nobody = Make(0, "Nobody");
    GizmoTechno_ResolveTarget(&world, nobody);
    EXPECT_EQ(nobody->target, nullptr);

    // The operator: a player holding use, then letting go.
    CharacterInstance& op = pool[1];
    op.stateFlags = kCharInUse | kCharActive | kCharPlayerControlled;
    GamePadState pad;
    op.typeBlock.control = &pad;
    // A techno without a target name, so its button output depends on the operator alone.
    GizmoTechno* plain = Make();
    GizmoTechno_TakeOperator(plain, &op);
    // Only the held word is set, so the output follows the button being down and not the moment of
    // pressing.
    pad.words[1] = 0x20;
    EXPECT_EQ(plain->GetOutput(1, 0), 1u) << "use held";
    pad.words[1] = 0;
    EXPECT_EQ(plain->GetOutput(1, 0), 0u) << "let go";
    // The bit counts as holding on its own, even with the pad's button up.
    op.stateFlags |= 1u << 18;
    EXPECT_EQ(plain->GetOutput(1, 0), 1u) << "its state bit 18";

    // The globals go back before the local pool and AI system they point to are gone.
    gLevelAISystem = keptSystem;
    gCharacterInstances = keptInstances;
    gCharacterCount = keptCount;
}
