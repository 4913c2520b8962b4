// Casting at magic targets over a level's magic manager: the target search
// (range, facing, ties, the line-of-sight round), starting and holding the
// action "Magic", refusals, and the timing of "MagicThrow".
#include "game/spells/MagicCasting.h"
#include "game/characters/CharacterInstance.h"

#include "game/gizmos/GameGizmoTypes.h"
#include "game/gizmos/GizmoMagic.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/gizmos/MagicTargetSetsTestSupport_test.h"
#include "gameapi/kine/KineObjects.h"
#include "physics/Entity.h"
#include "game/gizmos/GizmoMagicInterface.h"
#include "game/app/GameHooks.h"
#include "game/app/KuboGameFramework.h"
#include "game/levels/GameWorld.h"
#include "game/characters/Players.h"
#include "game/controls/GamePadsTestSupport_test.h"
#include "game/sound/GameSoundsScope_test.h"
#include "game/actions/TypeAnimsTestSupport_test.h"
#include "game/characters/AnimationNames.h"
#include "game/chartypes/CharDefAnims.h"
#include "gameapi/kine/CollisionQueries.h"
#include "physics/Agent.h"
#include "physics/KineScene.h"
#include "physics/KineSolver.h"
#include "physics/testing/BoxBody.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// The caster's body: a plain character outside any flagged zone, of a type
// whose animations a test names.
CharacterInstance gCasterBody;
// The refusal's animation, which the game's own name table leaves unnamed: the
// test's type names it at an unnamed row, as a level's data would.
constexpr CharActionAlias kLevelNames[] = {{"magic_fail", 276}, {nullptr, 0}};
using namespace gizmo_test;

constexpr GizmoTypeTableRow kTypes[] = {{Blowup_Register, nullptr}, {Magic_Register, nullptr}, {nullptr, nullptr}};
constexpr int32_t kTypeMagic = 1;

class Answers : public GizmoMagicInterface {
public:
    int32_t CanUseMagic(CharacterInstance*) override { return 1; }
    int32_t CanUseDarkMagic(CharacterInstance*) override { return dark; }
    int32_t AcknowledgeAct(CharacterInstance*) override { return 1; }
    int32_t RefusesTarget(CharacterInstance*, GizmoBase*) override { return refuse; }
    int32_t dark = 0;
    int32_t refuse = 0;
};

class CastTest : public GizmoFixture {
public:
    const GizmoTypeTableRow* Types() const override { return kTypes; }
    void SetUp() override
    {
        savedCast_ = gMagicCast;
        savedFramework_ = gGameFramework;
        savedFrameCount_ = gKuboGameFramework.frame.frameCount;
        savedSpecialLevel_ = gGameHookState.specialLevelA;
        gGameFramework = &gKuboGameFramework;
        gKuboGameFramework.frame.frameCount = 0;
        savedAnswers_ = gGizmoMagicInterface;
        GizmoFixture::SetUp();
        // The targets' sets are real sets over level objects of their own.
        anims_ = std::make_unique<LevelAnimSets>(world);
        gGizmoMagicInterface = &answers;
        gMagicCast = MagicCastHooks{};
        gMagicCast.magicAction = 11;
        gMagicCast.throwAction = 12;
        CharAnim_SetActionNameTables(AnimationNames_Table(), kAnimationNameCount, kLevelNames);
        Anims({"force", "magic_fail"});
        gCasterBody = CharacterInstance{};
        gCasterBody.record = &model.record;
        gCasterBody.typeId = model.record.id;
        caster.character = &gCasterBody;
        // The level's collision world, empty until a test stands something in it.
        KineAgentTable_Fill();
        KineSolver::Create();
        scene_ = new KineScene(64);
        keptCollision_ = Collision_GetWorld();
        Collision_SetWorld(scene_);
    }
    // A box of the level centred at (x, z) on the casts' height: fixed, or moving (then an engine object of its own).
    RigidBody* Box(float x, float z, float hx, float hz, bool moving = false)
    {
        KineMatrix m = KineIdentity();
        m.row[3] = KineVec(x, 0.0f, z);
        RigidBody* b = kinetest::MakeBoxBody(KineVec(hx, 1.0f, hz, 0), m, moving ? 1.0f : 0.0f);
        scene_->AddEntity(b);
        bodies_.push_back(b);
        return b;
    }
    void RemoveBox(RigidBody* b)
    {
        scene_->RemoveEntity(b);
        bodies_.erase(std::find(bodies_.begin(), bodies_.end(), b));
        delete b;
    }
    // A wall on the left of the caster: it hides the points there.
    RigidBody* LeftWall() { return Box(-0.55f, 1.0f, 0.5f, 0.7f); }
    // How many candidates took this frame's ray (their stamp is the frame's).
    int32_t RaysThisFrame() const
    {
        int32_t n = 0;
        for (int32_t i = 0; i < 3; ++i) // the round's three candidates
            n += block.stamps[i] == gKuboGameFramework.frame.frameCount;
        return n;
    }
    // The caster's type has exactly these animations.
    void Anims(std::initializer_list<const char*> names)
    {
        std::vector<int32_t> ids;
        for (const char* n : names) {
            ids.push_back(CharAnim_FindActionByName(n));
            ASSERT_GE(ids.back(), 0) << n;
        }
        model.Have(ids);
    }
    static int32_t AnimId(const char* name) { return CharAnim_FindActionByName(name); }
    void TearDown() override
    {
        Collision_SetWorld(keptCollision_);
        for (RigidBody* b : bodies_) {
            scene_->RemoveEntity(b);
            delete b;
        }
        for (const auto& o : bodyObjects_) // their objects delete them later
            if (o->body && o->body->scene == scene_)
                scene_->RemoveEntity(o->body);
        delete scene_;
        gCasterBody = CharacterInstance{};
        AnimationNames_Install();
        GizmoFixture::TearDown(); // the targets let go of their sets first
        anims_.reset();
        bodyObjects_.clear(); // the level objects with bodies go after their specials
        gSpecialRigidClass = keptRigidClass_;
        gMagicCast = savedCast_;
        gGameHookState.specialLevelA = savedSpecialLevel_;
        gKuboGameFramework.frame.frameCount = savedFrameCount_;
        gGameFramework = savedFramework_;
        gGizmoMagicInterface = savedAnswers_;
    }
    GizmoMagicManager* Magic() { return static_cast<GizmoMagicManager*>(GizmoSys_GetManager(sys, kTypeMagic)); }
    std::vector<GizmoMagic*> Magics()
    {
        std::vector<GizmoMagic*> out;
        for (GizmoBase* g = Magic()->gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g))
            out.push_back(static_cast<GizmoMagic*>(g));
        return out;
    }
    // A visible target with its centre at a point (a set of objects when given); with a body, object 0 is a
    // level object whose engine object it is.
    GizmoMagic* Target(float x, float z, std::vector<std::vector<float>> objects = {}, RigidBody* body = nullptr)
    {
        auto* t = static_cast<GizmoMagic*>(GizmoManager::CreateGizmo(Magic(), &world, nullptr, 0, 0));
        t->centre[0] = x;
        t->centre[2] = z;
        t->viewMask = 0xFF;
        t->magicFlags = 0;
        // A whole target is one object at its centre.
        const bool perObject = !objects.empty();
        if (!perObject)
            objects = {{x, z}};
        GiveMagicSet(t, GizmoMagic_CreateSet(&world));
        for (const auto& o : objects) {
            const std::string name = "piece" + std::to_string(pieces_++);
            if (body && GizmoMagic_SetObjectCount(t->animSet) == 0)
                BodyObject(name.c_str(), body, o[0], o[1]);
            else
                anims_->Add(name.c_str(), 10, o[0], 0.0f, o[1]);
            AddMagicSetObject(t->animSet, name, 10.0f);
        }
        if (perObject)
            t->magicFlags = kMagicPerObject | kMagicLineOfSight;
        Magic()->visible.push_back(t);
        return t;
    }

    // A level object of the rigid class whose body is the given one, at (x, 0, z).
    void BodyObject(const char* name, RigidBody* body, float x, float z)
    {
        constexpr int32_t kRigid = 4;
        gSpecialRigidClass = kRigid;
        auto object = std::make_unique<RigidObject>(nullptr, RyHSpecial{}, kRigid);
        object->SetName(name);
        body->user = static_cast<Placeable*>(object.get());
        object->body = body;
        const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, 0, z, 1};
        object->SetMatrix(m);
        SpecialSystem_CreateSpecial(&anims_->specials, object.get(), kRigid);
        bodyObjects_.push_back(std::move(object));
    }

    std::unique_ptr<LevelAnimSets> anims_;
    std::vector<std::unique_ptr<RigidObject>> bodyObjects_;
    int32_t pieces_ = 0;
    const int32_t keptRigidClass_ = gSpecialRigidClass;
    actiontest::TypeAnims model;
    KineScene* scene_ = nullptr;
    KineScene* keptCollision_ = nullptr;
    std::vector<RigidBody*> bodies_;
    MagicCaster caster;
    Answers answers;
    MagicBlock block;
    MagicCastHooks savedCast_;
    GameFramework* savedFramework_ = nullptr;
    uint32_t savedFrameCount_ = 0;
    const LevelRecord* savedSpecialLevel_ = nullptr;
    GizmoMagicInterface* savedAnswers_ = nullptr;
};

TEST_F(CastTest, ACandidateIsInRangeUpToExactlyItsRangeAndInFront)
{
    struct Row {
        float x, z;
        bool picked;
    } rows[] = {
        {0.0f, 3.0f, true},     // exactly at targetRange
        {0.0f, 3.0001f, false}, // a hair farther
        {3.0f, 0.0f, true},     // beside: not behind
        {0.0f, -1.0f, false},   // behind
        {-0.5f, -0.01f, false},
    };
    for (const Row& r : rows) {
        Magic()->visible.clear();
        GizmoMagic* t = Target(r.x, r.z);
        Character_FindMagicTarget(&world, &caster);
        EXPECT_EQ(caster.magicTarget == t, r.picked) << r.x << " " << r.z;
    }
    // Players need their view's bit; a used or claimed target is skipped.
    Magic()->visible.clear();
    GizmoMagic* t = Target(0.0f, 1.0f);
    caster.player = true;
    caster.playerIndex = 1;
    t->viewMask = 0x1;
    Character_FindMagicTarget(&world, &caster);
    EXPECT_EQ(caster.magicTarget, nullptr);
    t->viewMask = 0x2;
    Character_FindMagicTarget(&world, &caster);
    EXPECT_EQ(caster.magicTarget, t);
    t->claim = 1;
    Character_FindMagicTarget(&world, &caster);
    EXPECT_EQ(caster.magicTarget, nullptr);
    // Dark targets need the dark-magic answer.
    t->claim = 0;
    t->magicFlags |= kMagicDark;
    Character_FindMagicTarget(&world, &caster);
    EXPECT_EQ(caster.magicTarget, nullptr);
    answers.dark = 1;
    Character_FindMagicTarget(&world, &caster);
    EXPECT_EQ(caster.magicTarget, t);
}

TEST_F(CastTest, OfTwoAtOneDistanceTheEarlierInTheVisibleListWins)
{
    GizmoMagic* a = Target(1.0f, 1.0f);
    GizmoMagic* b = Target(-1.0f, 1.0f);
    Character_FindMagicTarget(&world, &caster);
    EXPECT_EQ(caster.magicTarget, a);
    std::swap(Magic()->visible[0], Magic()->visible[1]);
    Character_FindMagicTarget(&world, &caster);
    EXPECT_EQ(caster.magicTarget, b);
    // Without the line-of-sight flag no ray is cast: a wall before b hides nothing.
    LeftWall();
    caster.magicBlock = &block;
    Character_FindMagicTarget(&world, &caster);
    EXPECT_EQ(caster.magicTarget, b);
}

TEST_F(CastTest, OneRayAFrameAndABlockedCandidateWaitsForItsTurn)
{
    caster.magicBlock = &block;
    GizmoMagic* t = Target(0.0f, 1.5f, {{-0.2f, 1.2f}, {0.3f, 1.6f}, {0.3f, 1.8f}});
    RigidBody* wall = LeftWall(); // the nearest, object 0, is hidden
    // The frame counter wraps during the round: stamps compare by difference.
    const uint32_t frames[] = {0xFFFFFFFDu, 0xFFFFFFFEu, 0xFFFFFFFFu, 0u, 1u};
    const int32_t expected[] = {-1, 1, 1, 0, 0};
    for (int32_t f = 0; f < 5; ++f) {
        gKuboGameFramework.frame.frameCount = frames[f];
        if (f == 1)
            RemoveBox(wall); // gone, but object 0 stays invalid until its next turn
        Character_FindMagicTarget(&world, &caster);
        EXPECT_EQ(RaysThisFrame(), 1) << f;
        EXPECT_EQ(caster.magicTargetObject, expected[f]) << f;
        EXPECT_EQ(caster.magicTarget, expected[f] < 0 ? nullptr : t) << f;
    }
    // A ray that hits the target's own object leaves it valid: the same pieces, object 0's body a moving box
    // of the level.
    KineMatrix pose = KineIdentity();
    pose.row[3] = KineVec(-0.2f, 0.0f, 1.2f);
    RigidBody* own = kinetest::MakeBoxBody(KineVec(0.1f, 1.0f, 0.1f, 0), pose, 1.0f); // its object owns it
    scene_->AddEntity(own);
    Magic()->visible.clear();
    GizmoMagic* bodied = Target(0.0f, 1.5f, {{-0.2f, 1.2f}, {0.3f, 1.6f}, {0.3f, 1.8f}}, own);
    ASSERT_EQ(GizmoMagic_EngineObject(bodied->animSet, 0), reinterpret_cast<intptr_t>(static_cast<Entity*>(own)));
    Character_ClearMagicBlock(&block);
    gKuboGameFramework.frame.frameCount = 7;
    Character_FindMagicTarget(&world, &caster);
    EXPECT_EQ(caster.magicTarget, bodied);
    EXPECT_EQ(caster.magicTargetObject, 0);
    // A fixed wall is no object's own, though object 0 has no engine object of its own.
    scene_->RemoveEntity(own);
    Magic()->visible.clear();
    Magic()->visible.push_back(t);
    ASSERT_EQ(GizmoMagic_EngineObject(t->animSet, 0), -1);
    LeftWall();
    Character_ClearMagicBlock(&block);
    gKuboGameFramework.frame.frameCount = 9;
    Character_FindMagicTarget(&world, &caster);
    EXPECT_EQ(caster.magicTargetObject, -1) << "object 0 stays hidden, and the others wait for their turn";
    EXPECT_EQ(caster.magicTarget, nullptr);
}

TEST_F(CastTest, StartingCastsWithForceTwoAndARefusalOnlyPlaysTheFailure)
{
    GizmoMagic* t = Target(0.0f, 2.0f);
    // The caster is a player's character with a pad.
    PlayerPadFor pad;
    pad.Give(&gCasterBody);
    PadRumbleRecorder rumble;
    answers.refuse = 1;
    EXPECT_FALSE(Character_StartMagicAction(&caster, t, 0, 0));
    EXPECT_EQ(gCasterBody.animation.current, AnimId("magic_fail")) << "played at once";
    EXPECT_EQ(caster.actionId, -1);
    EXPECT_EQ(t->user, nullptr);
    // A type without the refusal's animation plays nothing.
    Anims({"force"});
    gCasterBody.animation.current = -1;
    EXPECT_FALSE(Character_StartMagicAction(&caster, t, 0, 0));
    EXPECT_EQ(gCasterBody.animation.current, -1);

    answers.refuse = 0;
    t->magicState |= kMagicSpringBack | kMagicForcedBack;
    ASSERT_TRUE(Character_StartMagicAction(&caster, t, 0, 0));
    EXPECT_EQ(caster.actionId, 11);
    EXPECT_EQ(caster.actionTime, 0.5f);
    EXPECT_EQ(caster.actionAnim, AnimId("force")) << "without \"force2\"";
    EXPECT_EQ(t->user, caster.character);
    EXPECT_EQ(t->magicState & (kMagicSpringBack | kMagicForcedBack), 0u);
    // Only the cast that starts shakes the caster's pad.
    ASSERT_EQ(rumble.calls.size(), 1u);
    EXPECT_EQ(rumble.calls[0].pad, &pad.record);
    EXPECT_FLOAT_EQ(rumble.calls[0].strength, 0.6f);
    EXPECT_EQ(rumble.calls[0].level, 153);
    EXPECT_EQ(rumble.calls[0].pattern, 0);
    Anims({"force", "force2"});
    caster.actionId = -1;
    Character_StartMagicAction(&caster, t, 0, 0);
    EXPECT_EQ(caster.actionAnim, AnimId("force2"));
    gCasterBody.typeBlock.control = nullptr;
}

TEST_F(CastTest, TheActionHoldsItsTargetWhileHeldAndStopsOnRelease)
{
    GizmoMagic* t = Target(0.0f, 2.0f);
    Character_UpdateMagicAction(&world, &caster, false, false); // an AI caster starts at once
    ASSERT_EQ(caster.actionId, 11);
    ASSERT_EQ(caster.magicTarget, t);
    t->user = nullptr;
    Character_UpdateMagicAction(&world, &caster, false, true);
    EXPECT_EQ(t->user, caster.character);
    Character_UpdateMagicAction(&world, &caster, false, false);
    EXPECT_EQ(caster.actionId, -1);
    EXPECT_EQ(caster.magicTarget, nullptr);

    // A player waits for the press.
    caster.player = true;
    caster.playerIndex = 0;
    t->user = nullptr;
    Character_UpdateMagicAction(&world, &caster, false, true);
    EXPECT_EQ(caster.actionId, -1);
    Character_UpdateMagicAction(&world, &caster, true, true);
    EXPECT_EQ(caster.actionId, 11);
}

TEST_F(CastTest, APlayersCastEndsOnReleaseCancelOrAFullStickAndHoldBackReadsTheMagicButtons)
{
    constexpr uint32_t kMagicButton = 0x20, kCancel = 0x80;
    gMagicCast.magicButtons = kMagicButton;
    gMagicCast.cancelButtons = kCancel;
    // The level that ignores the stick is the game's special level while it is the one played.
    LevelRecord elsewhere;
    struct Case {
        const char* what;
        bool pressed, held;
        bool speedUp;       // the target plays by itself once started
        uint32_t padPressed, padHeld;
        float stickAmount, stickForward;
        bool holdBack, stickLevel;
        bool keeps;         // still casting afterwards
        bool speedUpAfter;  // the target's speed-up bit afterwards
    };
    const Case cases[] = {
        {"held", false, true, false, 0, 0, 0, 0, false, false, true, false},
        {"released", false, false, false, 0, 0, 0, 0, false, false, false, false},
        {"released at a target playing by itself", false, false, true, 0, 0, 0, 0, false, false, true, true},
        {"released with a cancel press", false, false, true, kCancel, 0, 0, 0, false, false, false, true},
        {"pressed again: the target leaves its own play", true, true, true, 0, 0, 0, 0, false, false, true, false},
        {"the stick at 0.85", false, true, false, 0, 0, 1.0f, 0.85f, false, false, true, false},
        {"the stick past 0.85 forward", false, true, false, 0, 0, 1.0f, 0.9f, false, false, false, false},
        {"the stick past 0.85 back", false, true, false, 0, 0, 1.0f, -0.9f, false, false, false, false},
        {"the stick without an amount", false, true, false, 0, 0, 0.0f, 0.9f, false, false, true, false},
        {"the stick in the level that ignores it", false, true, false, 0, 0, 1.0f, 0.9f, false, true, true, false},
        {"hold-back: the magic button held", false, false, false, 0, kMagicButton, 0, 0, true, false, true, false},
        {"hold-back: the magic button let go", false, true, false, 0, 0, 0, 0, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GizmoMagic* t = Target(0.0f, 2.0f);
        caster = MagicCaster{};
        caster.character = &gCasterBody;
        caster.player = true;
        caster.playerIndex = 0;
        ASSERT_TRUE(Character_StartMagicAction(&caster, t, 0, 0));
        ASSERT_EQ(caster.actionId, 11);
        if (c.speedUp)
            t->magicState |= kMagicSpeedBoost;
        caster.padPressed = c.padPressed;
        caster.padHeld = c.padHeld;
        caster.stickAmount = c.stickAmount;
        caster.stickForward = c.stickForward;
        gGizmoMagicSettings.holdBack = c.holdBack ? 1 : 0;
        gGameHookState.specialLevelA = c.stickLevel ? world.level : &elsewhere;
        Character_UpdateMagicAction(&world, &caster, c.pressed, c.held);
        EXPECT_EQ(caster.actionId == 11, c.keeps);
        EXPECT_EQ(caster.magicTarget == t, c.keeps);
        EXPECT_EQ((t->magicState & kMagicSpeedBoost) != 0, c.speedUpAfter);
        Magic()->visible.clear();
    }
    gGizmoMagicSettings = GizmoMagicSettings{};
}

TEST_F(CastTest, TheThrowLastsTwoSecondsAndLaunchesAtOne)
{
    GizmoMagic* t = Target(0.0f, 2.0f);
    t->magicFlags |= kMagicThrowable;
    game::test::GameSounds sounds{226};
    ASSERT_TRUE(sounds.ok());
    // The victim is the one character in the player slots, active and visible.
    struct SlotsKept {
        CharacterInstance* saved[kMaxPlayers];
        SlotsKept()
        {
            std::copy(std::begin(PlayerSlots), std::end(PlayerSlots), saved);
            std::fill(std::begin(PlayerSlots), std::end(PlayerSlots), nullptr);
        }
        ~SlotsKept() { std::copy(std::begin(saved), std::end(saved), PlayerSlots); }
    } slotsKept;
    CharacterInstance victimBody;
    victimBody.stateFlags = kCharActive;
    victimBody.visible = 1;
    victimBody.centre[2] = 5.0f;
    PlayerSlots[3] = &victimBody;
    caster.player = true;
    caster.playerIndex = 0;
    Character_UpdateMagicThrow(&world, &caster, true, 0.0f);
    ASSERT_EQ(caster.actionId, 12);
    EXPECT_EQ(caster.actionTime, 2.0f);
    ASSERT_NE(caster.victim, nullptr);
    EXPECT_EQ(caster.victim->character, &victimBody);
    EXPECT_EQ(caster.victim->centre[2], 5.0f);
    KuboSpecial* thrown = GizmoMagic_ObjectSpecial(t->animSet, 0);
    ASSERT_NE(thrown, nullptr);
    t->SetVisible(1); // shown, as the level shows its targets
    ASSERT_FALSE(GizmoMagic_ObjectHidden(t->animSet, 0));
    float elapsed = 0.0f;
    while (caster.actionId == 12 && elapsed < 3.0f) {
        Character_UpdateMagicThrow(&world, &caster, false, 0.25f);
        elapsed += 0.25f;
        if (elapsed < 1.0f)
            EXPECT_EQ(t->magicState & kMagicDestroyed, 0u) << elapsed;
        else
            EXPECT_NE(t->magicState & kMagicDestroyed, 0u) << elapsed;
    }
    EXPECT_FLOAT_EQ(elapsed, 2.0f);
    EXPECT_EQ(caster.projectile, nullptr) << "no part module runs here (the end-to-end throw flies a real object)";
    EXPECT_TRUE(GizmoMagic_ObjectHidden(t->animSet, 0)) << "the thrown target's object is hidden";
    EXPECT_EQ(t->GetOutput(5, 0), 1u); // "Destroyed/Thrown"
    EXPECT_EQ(sounds.Playing(), std::vector<int32_t>{226});
    EXPECT_EQ(caster.actionAnim, -1) << "ended at 0";
    // A target that is not throwable starts nothing.
    t->magicFlags &= ~kMagicThrowable;
    t->magicState = 0;
    Character_UpdateMagicThrow(&world, &caster, true, 0.0f);
    EXPECT_EQ(caster.actionId, -1);
}

} // namespace
