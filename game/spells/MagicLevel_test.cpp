// A level's magic targets end to end: a .giz file with a destroyable object
// and a "Magic" section of two stacked targets and a third that finishes by
// blowing the destroyable up and dropping its reward, read by the level
// loader; a caster casts at each through the search and the action, the
// targets play their level objects to their ends through the level's animation
// sets, their outputs turn on, and the saved progress brings their bits back.
#include "game/gizmos/GizmoBlowUp.h"
#include "game/characters/CharacterInstance.h"
#include "game/gizmos/GizmoFileBytes_test.h"
#include "game/gizmos/GameGizmoTypes.h"
#include "game/gizmos/GizmoMagic.h"
#include "game/gizmos/GizmoProgress.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/gizmos/MagicTargetSetsTestSupport_test.h"
#include "game/spells/MagicCasting.h"
#include "game/basics/GameMaths.h"
#include "game/gizmos/GizmoMagicInterface.h"
#include "game/sound/GameSoundsScope_test.h"
#include "game/pickups/StudsInFlightTestSupport_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// The caster's body: a plain character outside any flagged zone.
CharacterInstance gCasterBody;
using namespace gizmo_test;

constexpr GizmoTypeTableRow kTypes[] = {{Blowup_Register, nullptr}, {Magic_Register, nullptr}, {nullptr, nullptr}};
constexpr float kDt = 0.1f;


class Answers : public GizmoMagicInterface {
public:
    int32_t CanUseMagic(CharacterInstance*) override { return 1; }
    int32_t AcknowledgeAct(CharacterInstance*) override { return 1; }
};

Giz MagicRecord(const std::string& name, float x, int8_t group, const std::string& blowUp, int16_t reward)
{
    Giz g;
    g.str(name).vec(x, 0, 2).f32(0).f32(0).f32(3.0f).i32(int32_t(kMagicLineOfSight)).i8(group).i8(0).i8(0);
    g.i8(3).i8(1).str(name + "_obj").f32(0).f32(30).i32(0).i16(0);
    g.f32(1).f32(1).f32(0).f32(1).f32(0).i8(0).i16(reward).i16(0).i16(0).vec(0, 1, 0).f32(1.75f);
    g.str("").str("").str("").f32(1).str(blowUp);
    g.str(name).vec(x, 0, 2).u8(1).u8(0).i32(0).u8(0);
    return g;
}

class MagicLevel : public GizmoFixture {
public:
    const GizmoTypeTableRow* Types() const override { return kTypes; }
    void SetUp() override
    {
        savedBlowUp_ = gBlowUpHooks;
        savedAnswers_ = gGizmoMagicInterface;
        savedCast_ = gMagicCast;
        savedFrame_ = Game_FrameTime;
        GizmoFixture::SetUp();
        Game_FrameTime = kDt;
        gGizmoMagicInterface = &answers;
        // Each target's level object, where its record stands, plays its 30 frames in ten game frames.
        anims_ = std::make_unique<LevelAnimSets>(world);
        anims_->frameRate = 30.0f;
        for (const auto& [name, x] : {std::pair<const char*, float>{"lower_obj", -1.0f}, {"upper_obj", 1.0f},
                                      {"door_obj", 0.0f}})
            anims_->Add(name, 30, x, 0.0f, 2.0f)->GotoAnimTime(1.0f); // posed at its first frame
        gBlowUpHooks = BlowUpHooks{};
        // The break sound tells where the crate's kind broke.
        sounds_ = std::make_unique<game::test::GameSounds>(std::initializer_list<int32_t>{137});
        ASSERT_TRUE(sounds_->ok());
        gMagicCast = MagicCastHooks{};
        gMagicCast.magicAction = 11;
        caster.character = &gCasterBody;
        caster.player = true;
        caster.playerIndex = 0;
    }
    void TearDown() override
    {
        GizmoFixture::TearDown(); // the targets let go of their sets first
        anims_.reset();
        sounds_.reset();
        gBlowUpHooks = savedBlowUp_;
        gGizmoMagicInterface = savedAnswers_;
        gMagicCast = savedCast_;
        gGizmoMagicSettings = GizmoMagicSettings{};
        GizmoMagic_ResetEligibleCount();
        Game_FrameTime = savedFrame_;
    }
    GizmoMagicManager* Magic() { return GizmoMagic_GetManager(&world); }
    GizmoMagic* Target(const char* name)
    {
        return static_cast<GizmoMagic*>(GizmoSys_FindManagedGizmo(sys, GizmoMagic_TypeId, name));
    }
    // One frame: the caster's action (pressed and held), then the targets, then the sets.
    void Frame(bool pressed, bool held)
    {
        Character_UpdateMagicAction(&world, &caster, pressed, held);
        Magic()->LateUpdate(&world, kDt);
        anims_->Frame();
    }
    // Steps up to the target, presses, holds until it is at its end, lets go.
    void CastAt(GizmoMagic* t)
    {
        caster.centre[0] = caster.position[0] = t->centre[0];
        caster.centre[2] = caster.position[2] = t->centre[2] - 1.0f;
        caster.yaw = 0;
        Frame(false, false); // listed as visible
        Frame(true, true);
        ASSERT_EQ(caster.magicTarget, t);
        for (int32_t i = 0; i < 30 && GizmoMagic_SetState(t->animSet) != kGameAnimAtEnd; ++i)
            Frame(false, true);
        Frame(false, true);
        Frame(false, false);
        Frame(false, false);
    }

    MagicCaster caster;
    Answers answers;
    std::unique_ptr<LevelAnimSets> anims_;
    BlowUpHooks savedBlowUp_;
    std::unique_ptr<game::test::GameSounds> sounds_;
    GizmoMagicInterface* savedAnswers_ = nullptr;
    MagicCastHooks savedCast_;
    float savedFrame_ = 0.0f;
};

TEST_F(MagicLevel, CastTargetsFinishBlowUpTheirDestroyableAndKeepTheirProgress)
{
    pickup_test::StudsInFlight studs{world};
    Giz blowUps;
    blowUps.i32(2).i32(1).str("crate").str("").vec(9, 0, 9).i32(0).f32(1.0f).str("crate").vec(9, 0, 9).u8(1).u8(0).i32(0).u8(0);
    Giz magic;
    magic.i8(20).i16(3);
    for (const Giz& r : {MagicRecord("lower", -1.0f, 0, "", 0), MagicRecord("upper", 1.0f, 0, "", 0),
                         MagicRecord("door", 0.0f, -1, "crate", 40)})
        magic.raw(r.bytes.data(), r.bytes.size());
    Giz file;
    file.i32(11).section("Blowup", blowUps).section("Magic", magic).i32(0).u8(0);
    ASSERT_TRUE(LoadGizBytes(file.bytes));
    GizmoSys_LoadProgress(sys, &world, nullptr);
    GizmoMagic* lower = Target("lower");
    GizmoMagic* upper = Target("upper");
    GizmoMagic* door = Target("door");
    ASSERT_TRUE(lower && upper && door);
    for (GizmoMagic* t : {lower, upper, door})
        ASSERT_EQ(GizmoMagic_SetObjectCount(t->animSet), 1) << t->name;
    EXPECT_EQ(door->magicState & kMagicUnresolved, 0u);
    EXPECT_EQ(Magic()->groups[0].total, 2);
    // A listener at the door's centre: a sound without falloff is heard, placed, only there.
    const float ear[6] = {0, 0, 1, door->centre[0], door->centre[1], door->centre[2]};
    rySoundListeners[0] = {ear, 0, 0, 1};

    CastAt(lower);
    CastAt(upper);
    EXPECT_EQ(Magic()->groups[0].count, 2);
    EXPECT_EQ(Gizmo_GetOutput(Gizmo_Handle(lower), 3, 0), 1u); // "StackComplete"
    EXPECT_EQ(Gizmo_GetOutput(Gizmo_Handle(upper), 4, 0), 1u); // "StackCompleteInOrder"
    EXPECT_TRUE(sounds_->PlayedAt(137).empty());

    CastAt(door);
    EXPECT_EQ(Gizmo_GetOutput(Gizmo_Handle(door), 0, 0), 1u); // "AtEnd"
    EXPECT_EQ(Gizmo_GetOutput(Gizmo_Handle(door), 6, 0), 1u); // "Complete"
    const std::vector<std::vector<float>> breaks = sounds_->PlayedAt(137);
    ASSERT_EQ(breaks.size(), 1u); // the crate's kind broke at the door's centre
    EXPECT_EQ(breaks[0], (std::vector<float>{door->centre[0], door->centre[1], door->centre[2]}));
    EXPECT_EQ(studs.Value(), 40u) << "the door's reward flew out as studs";
    EXPECT_NE(door->magicState & kMagicDestroyed, 0u);
    EXPECT_TRUE(GizmoMagic_ObjectHidden(door->animSet, 0)) << "the destroyed target's object is hidden";

    // Saved and restored at the next level start: the bits come back.
    GizmoProgress** saved = GizmoSys_CreateProgress(&world);
    GizmoSys_SaveProgress(&world, saved);
    door->magicState &= ~(kMagicDestroyed | kMagicRewardDropped | kMagicFinished);
    GizmoSys_LoadProgress(sys, &world, saved);
    EXPECT_EQ(door->magicState & (kMagicDestroyed | kMagicRewardDropped | kMagicFinished),
              kMagicDestroyed | kMagicRewardDropped | kMagicFinished);
    EXPECT_EQ(Magic()->groups[0].total, 2);
    GizmoSys_FreeProgress(saved);
}

} // namespace
