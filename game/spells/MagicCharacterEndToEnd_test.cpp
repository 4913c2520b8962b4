// Casting end to end: a level's gizmo file (a destroyable crate and a
// "Magic" section of two stacked targets and a door that blows the crate up
// and drops a reward) and its flow text, read from a data folder by the
// level loader; a player character standing on a real physics floor, its pad
// fed from an SDL virtual joystick. Holding the use button, the character
// finds the target in front of it, enters "Magic", and the target's level
// objects play to their end on the level's game animation sets; the flow
// box waiting on the door's "AtEnd" and "Complete" fires, the crate breaks
// at the door's centre, the reward is dropped, and the saved progress keeps
// the door's bits.
#include "game/actions/ActionTypes.h"
#include "game/actions/CharAction.h"
#include "game/actions/CharControl.h"
#include "game/characters/AnimationNames.h"
#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterTestSupport_test.h"
#include "game/characters/CharacterUpdate.h"
#include "game/gizmos/GameAnimSet.h"
#include "game/gizmos/GizmoBlowUp.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/gizmos/GizmoFileBytes_test.h"
#include "game/gizmos/GizmoFlow.h"
#include "game/gizmos/GizmoGameAnims.h"
#include "game/gizmos/GameGizmoTypes.h"
#include "game/gizmos/GizmoMagic.h"
#include "game/gizmos/GizmoProgress.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/levels/GameWorld.h"
#include "game/pickups/StudsInFlightTestSupport_test.h"
#include "game/specials/KuboSpecial.h"
#include "game/spells/MagicCasting.h"
#include "game/spells/MagicCharacter.h"
#include "gameapi/effects/objects/part/EffectParts.h"
#include "gameapi/effects/objects/part/Parts.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "game/controls/GamePads.h"
#include "game/gizmos/GizmoMagicInterface.h"
#include "game/app/KuboGameFramework.h"
#include "gameapi/kine/CollisionQueries.h"
#include "gameapi/scene/SceneObject.h"
#include "gameapi/scene/SceneObjectAnim.h"
#include "ry2api/rycore/RyPadTestSupport_test.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/rypad.h"
#include "ry2api/rycore/ryupdatesystem.h"
#include "Tevra/Source/DirectInput/GamePadTestSupport.h"

#include "game/actions/TypeAnimsTestSupport_test.h"
#include "game/sound/GameSoundsScope_test.h"

#include <gtest/gtest.h>

#include <cmath>

#include <memory>
#include <string>
#include <vector>

namespace {
using namespace gizmo_test;

constexpr GizmoTypeTableRow kTypes[] = {{Blowup_Register, nullptr}, {Magic_Register, nullptr}, {nullptr, nullptr}};
constexpr float kDt = 1.0f / 30.0f;
constexpr int32_t kForce2 = 40; // the cast animation of the game's animation table

struct CharacterLevel : chartest::CharacterLevelTest {
    actiontest::TypeAnims model; // the taken characters' type
    using chartest::CharacterLevelTest::entries;
    using chartest::CharacterLevelTest::Keep;
    using chartest::CharacterLevelTest::MakeScene;
    using chartest::CharacterLevelTest::params;
    using chartest::CharacterLevelTest::scene;
    using chartest::CharacterLevelTest::SetUp;
    using chartest::CharacterLevelTest::Take;
    using chartest::CharacterLevelTest::takenRecord;
    using chartest::CharacterLevelTest::TearDown;
    void TestBody() override {}
};

// The game mode's magic answers: this character may cast and keeps acting.
class Answers : public GizmoMagicInterface {
public:
    int32_t CanUseMagic(CharacterInstance*) override { return 1; }
    int32_t AcknowledgeAct(CharacterInstance*) override { return 1; }
    int32_t RefusesTarget(CharacterInstance*, GizmoBase*) override { return refuse; }
    int32_t refuse = 0;
};

struct Heard {
    std::vector<std::string> said;
};
Heard* gHeard = nullptr;

void Say(GIZFLOW*, FLOWBOX*, char** argv, int32_t argc) { gHeard->said.push_back(argc ? argv[0] : ""); }
const GizmoActionRow kActions[] = {{"Say", Say, nullptr}, {nullptr, nullptr, nullptr}};

Giz MagicRecord(const std::string& name, float x, float z, int8_t group, const std::string& blowUp, int16_t reward,
                uint32_t magicFlags = kMagicLineOfSight)
{
    Giz g;
    g.str(name).vec(x, 1, z).f32(0).f32(0).f32(3.0f).i32(int32_t(magicFlags)).i8(group).i8(0).i8(0);
    g.i8(3).i8(1).str(name + "_obj").f32(0).f32(30).i32(0).i16(0);
    g.f32(1).f32(1).f32(0).f32(1).f32(0).i8(0).i16(reward).i16(0).i16(0).vec(0, 1, 0).f32(1.75f);
    g.str("").str("").str("").f32(1).str(blowUp);
    g.str(name).vec(x, 1, z).u8(1).u8(0).i32(0).u8(0);
    return g;
}

// The flow: the door's box, then one waiting on its outputs 0 ("AtEnd") and 6 ("Complete").
constexpr const char* kFlow = R"(FlowBox {
	Child 1
	Gizmo {
		Type "Magic"
		Name "door"
	}
}
FlowBox {
	Parent 0 0
	Parent 0 6
	Child 2
	Condition {
		Type All
	}
}
FlowBox {
	Parent 1 0
	Action {
		Say "door done"
	}
}
)";

class MagicCharacterEndToEnd : public GizmoFixture {
protected:
    const GizmoTypeTableRow* Types() const override { return kTypes; }
    void SetUp() override
    {
        chars.SetUp();
        chars.Keep(gCharButtons);
        chars.Keep(gCurrentWorld);
        chars.Keep(gSpecialHooks);
        chars.Keep(gGizmoMagic);
        chars.Keep(gMagicCast);
        chars.Keep(gBlowUpHooks);
        chars.Keep(gGizmoMagicInterface);
        chars.Keep(GizmoMagic_TypeId);
        chars.Keep(gSpecialSceneClass);
        chars.Keep(effectParts);
        chars.Keep(partModule);

        pads.SetUp();
        auto description = padtest::XInputPadDescription();
        description.push_back(padtest::Str("ButtonB", "9:5"));
        pads.WriteDescription("pad.plist", description);
        pad = &pads.Attach(0x1234, 0x5678, 6, 6, 0, true);
        pads.Start();
        ASSERT_TRUE(pads.WaitFor([&] { return pads.controller_->IsConnected(0); }));
        pads.Sync();
        ry::test::UsePadContext(context.get());
        RySystem.frameTime = kDt;
        RyPadAssign(0, 0);
        padMemory.assign(sizeof(GamePadState) * kGamePadSlots + 64, 0);
        uint8_t* cursor = padMemory.data();
        ASSERT_TRUE(GamePads_InitFrom(&cursor, padMemory.data() + padMemory.size()));
        GamePads_Reset();

        chars.MakeScene();
        previousWorld = Collision_GetWorld();
        Collision_SetWorld(chars.scene);
        chars.entries[0].bottom = -0.5f;
        chars.entries[0].top = 0.5f;
        chars.params[0].walkSpeed = 1.0f;
        chars.params[0].runSpeed = 2.5f;
        chars.params[0].acceleration = 8.0f;
        chars.params[0].turnRate = 0.5f;
        chars.params[0].airGravity = -9.8f;
        ActionTypes_Install();
        AnimationNames_Install();
        Game_FrameTime = kDt;
        // The game's frame counter is the framework's.
        chars.Keep(gGameFramework);
        chars.Keep(gKuboGameFramework.frame.frameCount);
        gGameFramework = &gKuboGameFramework;
        chars.model.Have({0, 1, 3, 5, kForce2});
        chars.takenRecord = &chars.model.record;
        CharControl_InstallRoutines();

        // The level's specials, animation system and gizmos.
        gSpecialSceneClass = 3;
        SpecialSystem_Init(&specials);
        animSys.specialSystem = &specials;
        GizmoFixture::SetUp();
        world.specialSystem = &specials;
        world.animSys = &animSys;
        gCurrentWorld = &world;
        chars.Keep(gGamePadGlobals);
        gGamePadGlobals.fullReadOnce = 1; // the pads are read whole, as on a level with its players
        current = this;
        GIZFLOW_SetActionTable(kActions);

        gMagicCast = MagicCastHooks{};
        MagicCharacter_InstallHooks();
        gBlowUpHooks = BlowUpHooks{};
        // The break sound tells where the crate's kind broke.
        sounds_ = std::make_unique<game::test::GameSounds>(std::initializer_list<int32_t>{137});
        ASSERT_TRUE(sounds_->ok());
        gGizmoMagicInterface = &answers;
        gHeard = &heard;
        gFrame = 0;
    }
    void TearDown() override
    {
        GIZFLOW_SetActionTable(nullptr);
        delete flow;
        flow = nullptr;
        GizmoFixture::TearDown(); // the targets let go of their sets first
        sounds_.reset();
        world.animSys = nullptr;
        world.specialSystem = nullptr;
        SpecialSystem_DeleteAll(&specials);
        gGizmoMagicSettings = GizmoMagicSettings{};
        GizmoMagic_ResetEligibleCount();
        Collision_SetWorld(previousWorld);
        GamePads_Clear();
        RyPadContext = nullptr;
        pads.TearDown();
        chars.TearDown();
        gHeard = nullptr;
        current = nullptr;
    }

    // The level objects the targets name, each with an animation of 10 frames.
    void MakeObjects(std::initializer_list<std::pair<const char*, float>> at)
    {
        for (const auto& [name, x] : at) {
            auto* object = new SceneObject(nullptr, RyHSpecial{}, 3);
            object->SetName(name);
            object->anim = new SceneObjectAnim;
            object->anim->owner = object;
            object->anim->frameCount = 10;
            object->anim->speed = 1.0f / kDt; // one frame a game frame
            KuboSpecial* s = SpecialSystem_CreateSpecial(&specials, object, 3);
            const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, 1, 2, 1};
            s->SetMatrix(m);
            s->GotoAnimTime(1.0f);
            objects.push_back(s);
        }
    }
    // The level loader's order: gizmos, their entries, the flow.
    void LoadLevel()
    {
        ASSERT_TRUE(LoadGizmoSys(sys, &world, "levels\\magic\\lvl"));
        GizmoSys_ResetEntries(sys, GizmoWorld_LevelFlow(&world), &world);
        ASSERT_NE(GIZFLOW_Load(&world, sys, "levels\\magic\\lvl.git", 0, 0, nullptr, 0), nullptr);
        GizmoSys_ResolveLinks(&world);
        GizmoSys_LoadProgress(sys, &world, nullptr);
        GIZFLOW_Reset(flow, nullptr, 0);
    }
    CharacterInstance* PlacePlayer(float x)
    {
        CharacterInstance* c = chars.Take();
        c->lifeScale = 1.0f;
        c->visible = 1;
        c->stateFlags |= kCharPlayerControlled;
        c->playerIndex = 0;
        c->typeBlock.action.id = -1;
        c->typeBlock.control = &gGamePads[0];
        c->baseIdle = 1;
        c->defaultActions[0] = 1;
        c->defaultActions[1] = 0;
        c->defaultActions[2] = 3;
        c->magicBlock = &block;
        Character_SetCapsuleFromEntry(c);
        Character_UpdateScaledSizes(c);
        Character_CreatePhysicsBody(c);
        Character_ResetPhysicsBody(c, 1);
        const float p[3] = {x, 0.6f, 0.5f};
        Character_Teleport(c, p);
        PlayerSlots[0] = c;
        return c;
    }
    // One frame: the pad, the character (its control frame casts), the
    // level's animations, the targets, the flow.
    void Frame()
    {
        ++gFrame;
        pads.Pump();
        ry::test::PadFrame(context.get());
        GamePad_Read(0);
        Character_Update();
        for (KuboSpecial* s = specials.specials.First(); s; s = CSListHeader<KuboSpecial>::Next(s))
            s->AdvanceAnim();
        GameAnimSys_Update(&animSys);
        GizmoSys_Update(sys, &world, kDt);
        GizmoSys_PostUpdate(sys, &world, kDt);
        if (flow)
            GIZFLOW_Update(flow);
    }
    void Hold(bool down) { SDL_JoystickSetVirtualButton(pad->joystick, kUseButton, down ? 1 : 0); }
    GizmoMagic* Target(const char* name)
    {
        return static_cast<GizmoMagic*>(GizmoSys_FindManagedGizmo(sys, GizmoMagic_TypeId, name));
    }
    uint32_t Output(GizmoMagic* t, int32_t index) { return Gizmo_GetOutput(Gizmo_Handle(t), index, 0); }
    // Walks nowhere: the character is put in front of the target, facing +z.
    void StandBefore(CharacterInstance* c, GizmoMagic* t)
    {
        const float p[3] = {t->centre[0], 0.6f, t->centre[2] - 1.5f};
        Character_Teleport(c, p);
        c->yaw = c->facingYaw = c->targetYaw = 0;
        for (int32_t f = 0; f < 5; ++f)
            Frame();
    }
    // Holds the use button until the target is at its end (or 60 frames), then lets go.
    int32_t CastUntilAtEnd(CharacterInstance* c, GizmoMagic* t, bool* entered)
    {
        Hold(true);
        int32_t f = 0;
        for (; f < 60 && Output(t, 0) == 0; ++f) {
            Frame();
            *entered = *entered || (c->typeBlock.action.id == gMagicCast.magicAction && c->magicTarget == t);
        }
        Frame();
        Hold(false);
        for (int32_t i = 0; i < 3; ++i)
            Frame();
        return f;
    }

    static constexpr int kUseButton = 4; // "ButtonB"
    static inline uint32_t& gFrame = gKuboGameFramework.frame.frameCount;
    static inline MagicCharacterEndToEnd* current = nullptr;
    CharacterLevel chars;
    padtest::PadLayer pads;
    padtest::VirtualPad* pad = nullptr;
    std::unique_ptr<RyPadInputContext> context = std::make_unique<RyPadInputContext>();
    std::vector<uint8_t> padMemory;
    KineScene* previousWorld = nullptr;
    SpecialSystem specials;
    GameAnimSys animSys;
    std::vector<KuboSpecial*> objects;
    MagicBlock block;
    Answers answers;
    Heard heard;
    std::unique_ptr<game::test::GameSounds> sounds_;
    GIZFLOW*& flow = world.flow; // the level's flow graph
};

TEST_F(MagicCharacterEndToEnd, APlayerHoldingUseCastsTheLevelsTargetsToTheirEndsAndTheFlowSeesIt)
{
    pickup_test::StudsInFlight studs{world};
    ry::test::FileLayerRoot root;
    Giz blowUps;
    blowUps.i32(2).i32(1).str("crate").str("").vec(9, 0, 9).i32(0).f32(1.0f).str("crate").vec(9, 0, 9).u8(1).u8(0).i32(0).u8(0);
    Giz magic;
    magic.i8(20).i16(3);
    for (const Giz& r : {MagicRecord("lower", -4.0f, 2.0f, 0, "", 0), MagicRecord("upper", 0.0f, 2.0f, 0, "", 0),
                         MagicRecord("door", 4.0f, 2.0f, -1, "crate", 40)})
        magic.raw(r.bytes.data(), r.bytes.size());
    Giz file;
    file.i32(11).section("Blowup", blowUps).section("Magic", magic).i32(0).u8(0);
    root.Write("levels\\magic\\lvl.giz", file.bytes);
    root.Write("levels\\magic\\lvl.git", kFlow);
    MakeObjects({{"lower_obj", -4.0f}, {"upper_obj", 0.0f}, {"door_obj", 4.0f}});
    LoadLevel();
    ASSERT_NE(flow, nullptr);
    GizmoMagic* lower = Target("lower");
    GizmoMagic* upper = Target("upper");
    GizmoMagic* door = Target("door");
    ASSERT_TRUE(lower && upper && door);
    ASSERT_TRUE(lower->animSet && door->animSet);
    EXPECT_EQ(door->magicState & kMagicUnresolved, 0u) << "the crate is found";
    // A listener at the door's centre: a sound without falloff is heard, placed, only there.
    const float ear[6] = {0, 0, 1, door->centre[0], door->centre[1], door->centre[2]};
    rySoundListeners[0] = {ear, 0, 0, 1};

    CharacterInstance* c = PlacePlayer(-4.0f);
    // The stick at rest (its centre byte).
    SDL_JoystickSetVirtualAxis(pad->joystick, 0, 128);
    SDL_JoystickSetVirtualAxis(pad->joystick, 1, 128);
    // Settle on the floor.
    for (int32_t f = 0; f < 20; ++f)
        Frame();
    ASSERT_EQ(c->onGround, 0x3) << "touching the ground and near it";

    struct Step {
        GizmoMagic* target;
        KuboSpecial* object;
    };
    for (const Step& s : {Step{lower, objects[0]}, Step{upper, objects[1]}, Step{door, objects[2]}}) {
        SCOPED_TRACE(s.target->name);
        StandBefore(c, s.target);
        bool entered = false;
        const int32_t frames = CastUntilAtEnd(c, s.target, &entered);
        EXPECT_TRUE(entered) << "the character cast at it";
        EXPECT_LT(frames, 60) << "it reached its end";
        EXPECT_EQ(s.object->GetAnimTime(), 10.0f) << "its level object played to its end frame";
        EXPECT_EQ(c->typeBlock.action.id, -1) << "letting go ends the cast";
    }
    EXPECT_EQ(Output(upper, 3), 1u); // "StackComplete"
    EXPECT_EQ(Output(door, 0), 1u);  // "AtEnd"
    EXPECT_EQ(Output(door, 6), 1u);  // "Complete"
    EXPECT_EQ(heard.said, (std::vector<std::string>{"door done"}));
    const std::vector<std::vector<float>> breaks = sounds_->PlayedAt(137);
    ASSERT_EQ(breaks.size(), 1u) << "the crate's kind broke at the door's centre";
    EXPECT_EQ(breaks[0], (std::vector<float>{door->centre[0], door->centre[1], door->centre[2]}));
    EXPECT_EQ(studs.Value(), 40u) << "the door's reward flew out as studs";

    // Saved and restored at the next level start: the bits come back.
    const uint32_t kept = kMagicDestroyed | kMagicRewardDropped | kMagicFinished;
    GizmoProgress** saved = GizmoSys_CreateProgress(&world);
    GizmoSys_SaveProgress(&world, saved);
    door->magicState &= ~kept;
    GizmoSys_LoadProgress(sys, &world, saved);
    EXPECT_EQ(door->magicState & kept, kept);
    GizmoSys_FreeProgress(saved);
}


TEST_F(MagicCharacterEndToEnd, APlayerThrowsAThrowableTargetsObjectAtTheOtherPlayerAsAFlyingPart)
{
    ry::test::FileLayerRoot root;
    Giz magic;
    magic.i8(20).i16(1);
    const Giz rock = MagicRecord("door", 0.0f, 2.0f, -1, "", 0, kMagicLineOfSight | kMagicThrowable);
    magic.raw(rock.bytes.data(), rock.bytes.size());
    Giz file;
    file.i32(11).section("Magic", magic).i32(0).u8(0);
    root.Write("levels\\magic\\lvl.giz", file.bytes);
    root.Write("levels\\magic\\lvl.git", kFlow);
    MakeObjects({{"door_obj", 0.0f}});
    LoadLevel();
    GizmoMagic* target = Target("door");
    ASSERT_NE(target, nullptr);
    std::vector<uint8_t> partMemory(sizeof(EffectPart) * 4 + 16, 0);
    uint8_t* bump = partMemory.data();
    Parts_Init(4, &bump, partMemory.data() + partMemory.size(), 0);
    // The object's model as the part system needs one (a record, never drawn here).
    RySpecial model{};
    model.namePtr = "door_obj";
    const RyHSpecial before = objects[0]->object->drawn.special;
    objects[0]->object->drawn.special = RyHSpecial{nullptr, &model};

    CharacterInstance* c = PlacePlayer(0.0f);
    CharacterInstance* victim = chars.Take();
    victim->stateFlags |= kCharActive;
    victim->visible = 1;
    victim->typeBlock.action.id = -1;
    const float far[3] = {0.0f, 0.6f, 7.0f};
    Character_Teleport(victim, far);
    PlayerSlots[1] = victim;
    SDL_JoystickSetVirtualAxis(pad->joystick, 0, 128);
    SDL_JoystickSetVirtualAxis(pad->joystick, 1, 128);
    for (int32_t f = 0; f < 20; ++f)
        Frame();
    // A thrower casts at what it may not throw, on the same search.
    gMagicCast.throwAbility = [](MagicCaster*) { return true; };
    StandBefore(c, target);
    target->magicFlags &= ~kMagicThrowable;
    Hold(true);
    Frame();
    EXPECT_EQ(c->typeBlock.action.id, gMagicCast.magicAction);
    Hold(false);
    for (int32_t f = 0; f < 3; ++f)
        Frame();
    EXPECT_EQ(c->typeBlock.action.id, -1);
    target->magicFlags |= kMagicThrowable;
    // With it, the throwable target is thrown.
    StandBefore(c, target);
    Hold(true);
    Frame();
    Hold(false);
    ASSERT_EQ(c->typeBlock.action.id, gMagicCast.throwAction);
    EXPECT_EQ(c->typeBlock.action.animation, kForce2);
    // Nothing flies before one second has gone.
    int32_t frames = 1;
    for (; frames < 29; ++frames) {
        Frame();
        ASSERT_EQ(effectParts.parts[0].flags & PART_STATE_LIVE, 0u) << frames;
    }
    for (; frames < 32 && !(effectParts.parts[0].flags & PART_STATE_LIVE); ++frames)
        Frame();
    const EffectPart& part = effectParts.parts[0];
    ASSERT_NE(part.flags & PART_STATE_LIVE, 0u) << "the object flies";
    EXPECT_EQ(part.owner, reinterpret_cast<uintptr_t>(c));
    EXPECT_EQ(part.special.special, &model);
    EXPECT_FLOAT_EQ(part.radiusA, kMagicThrowPartSize);
    EXPECT_EQ(part.callbacks.onHit, MagicThrow_OnHit);
    EXPECT_GT(part.velocity[2], 0.0f) << "toward the other player";
    EXPECT_FLOAT_EQ(std::hypot(part.velocity[0], part.velocity[2]), kMagicThrowSpeed) << "the throw's speed";
    EXPECT_FLOAT_EQ(part.gravity, kMagicThrowGravity);
    EXPECT_NE(target->magicState & kMagicDestroyed, 0u);
    EXPECT_FALSE(objects[0]->object->IsVisible()) << "the target's object is hidden while its part flies";
    for (int32_t f = 0; f < 40 && c->typeBlock.action.id == gMagicCast.throwAction; ++f)
        Frame();
    EXPECT_EQ(c->typeBlock.action.id, -1) << "the throw lasts two seconds";

    // A level object thrown by the scripts flies the same way, from its own place.
    Part_Kill(&effectParts.parts[0], 0);
    objects[0]->SetVisible(1);
    const float at[3] = {3.0f, 1.0f, 2.0f}, lift[3] = {0.0f, 0.5f, 0.0f};
    MagicGizmo_Throw(c, at, objects[0], 5.0f, lift);
    const EffectPart* thrown = nullptr;
    for (int32_t i = 0; i < effectParts.count; ++i)
        if (effectParts.parts[i].flags & PART_STATE_LIVE)
            thrown = &effectParts.parts[i];
    ASSERT_NE(thrown, nullptr);
    EXPECT_FLOAT_EQ(thrown->position[1], objects[0]->GetPosition()[1] + 0.5f);
    EXPECT_GT(thrown->velocity[0], 0.0f);
    EXPECT_FLOAT_EQ(thrown->gravity, kMagicThrowPartGravity);
    EXPECT_FALSE(objects[0]->object->IsVisible());
    Parts_Reset();
    objects[0]->object->drawn.special = before;
    PlayerSlots[1] = nullptr;
}

// A refused target is not cast at: the player stays out of the action and
// the target is left as it was. The refusal's animation plays at once when the
// character has it ("magic_fail" is no name of the game's animation table, so
// a name the table has stands in for it).
TEST_F(MagicCharacterEndToEnd, APlayerPressingAtARefusedTargetDoesNotCastAndTheRefusalPlaysAtOnce)
{
    ry::test::FileLayerRoot root;
    Giz magic;
    magic.i8(20).i16(1);
    const Giz door = MagicRecord("door", 0.0f, 2.0f, -1, "", 0);
    magic.raw(door.bytes.data(), door.bytes.size());
    Giz file;
    file.i32(11).section("Magic", magic).i32(0).u8(0);
    root.Write("levels\\magic\\lvl.giz", file.bytes);
    root.Write("levels\\magic\\lvl.git", kFlow);
    MakeObjects({{"door_obj", 0.0f}});
    LoadLevel();
    GizmoMagic* target = Target("door");
    ASSERT_NE(target, nullptr);
    CharacterInstance* c = PlacePlayer(0.0f);
    SDL_JoystickSetVirtualAxis(pad->joystick, 0, 128);
    SDL_JoystickSetVirtualAxis(pad->joystick, 1, 128);
    for (int32_t f = 0; f < 20; ++f)
        Frame();
    answers.refuse = 1;
    StandBefore(c, target);
    Hold(true);
    Frame();
    Hold(false);
    EXPECT_NE(c->typeBlock.action.id, gMagicCast.magicAction);
    EXPECT_EQ(target->user, nullptr);
    EXPECT_EQ(objects[0]->GetAnimTime(), 1.0f) << "its object has not moved";

    MagicCaster m;
    MagicCaster_Read(c, &m);
    const int32_t before = CharAnim_GetCurrentAction(&c->animation);
    MagicCaster_PlayAnimOnce(&m, "magic_fail");
    EXPECT_EQ(CharAnim_GetCurrentAction(&c->animation), before) << "not in the table: nothing plays";
    MagicCaster_PlayAnimOnce(&m, "force2");
    EXPECT_EQ(CharAnim_GetCurrentAction(&c->animation), kForce2);
}

} // namespace
