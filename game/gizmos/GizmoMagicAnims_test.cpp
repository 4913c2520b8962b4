// Magic targets on the real game animation sets: a "Magic" section read by
// the level loader gives each target a set in the level's animation system
// over the level's own specials; casting plays those specials to their end
// frames, the set's flag word tells the update when the set arrived, a
// stacked target's objects are lifted by the stack below and put back down,
// and a bolt that destroys a target leaves its objects at their end, hidden.
#include "game/gizmos/GameAnimSet.h"
#include "game/gizmos/GizmoFileBytes_test.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/PushSpheres.h"
#include "game/gizmos/GizmoGameAnims.h"
#include "game/gizmos/GameGizmoTypes.h"
#include "game/gizmos/GizmoMagic.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/gizmos/ShownCubeTestSupport_test.h"
#include "game/specials/KuboSpecial.h"
#include "game/spells/MagicCasting.h"
#include "game/spells/MagicCharacter.h"
#include "game/basics/GameMaths.h"
#include "game/gizmos/GizmoMagicInterface.h"
#include "gameapi/kine/CollisionQueries.h"
#include "gameapi/kine/KineObjects.h"
#include "physics/Agent.h"
#include "physics/KineScene.h"
#include "physics/KineSolver.h"
#include "physics/testing/BoxBody.h"
#include "gameapi/scene/SceneObject.h"
#include "gameapi/scene/SceneObjectAnim.h"
#include "ry2api/ry3d/ryscenefile.h"

#include "game/actions/Bolts.h"
#include "game/sound/GameSfx.h"
#include "gameapi/sound/SfxTestSupport_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {
using namespace gizmo_test;

constexpr GizmoTypeTableRow kTypes[] = {{Magic_Register, nullptr}, {nullptr, nullptr}};
constexpr float kDt = 0.1f;
// The samples the records name, and the one the send-back game sound plays.
const std::vector<std::string> kSamples = {"hum", "clunk", "slide", "bounce"};
constexpr int32_t kSendBackSound = 62;

struct Record {
    std::string name;
    float x = 0.0f;
    float returnDelay = 0.0f;
    uint32_t flags = kMagicLineOfSight;
    int8_t group = -1;
    std::vector<std::string> objects;
};

Giz MagicRecord(const Record& r)
{
    Giz g;
    g.str(r.name).vec(r.x, 0, 2).f32(r.returnDelay).f32(0).f32(3.0f).i32(int32_t(r.flags)).i8(r.group).i8(0).i8(0);
    g.i8(3).i8(static_cast<int8_t>(r.objects.size()));
    for (const std::string& o : r.objects)
        g.str(o).f32(0).f32(30).i32(0).i16(0);
    g.f32(1).f32(1).f32(0).f32(1).f32(0).i8(0).i16(0).i16(0).i16(0).vec(0, 1, 0).f32(1.75f);
    g.str("hum").str("clunk").str("slide").f32(1).str("");
    g.str(r.name).vec(r.x, 0, 2).u8(1).u8(0).i32(0).u8(0);
    return g;
}

std::string MagicFile(const std::vector<Record>& records)
{
    Giz magic;
    magic.i8(20).i16(static_cast<int16_t>(records.size()));
    for (const Record& r : records) {
        const Giz g = MagicRecord(r);
        magic.raw(g.bytes.data(), g.bytes.size());
    }
    Giz file;
    file.i32(11).section("Magic", magic).i32(0).u8(0);
    return file.bytes;
}

class GizmoMagicAnims : public GizmoFixture {
protected:
    const GizmoTypeTableRow* Types() const override { return kTypes; }
    void SetUp() override
    {
        savedSpecials_ = gSpecialHooks;
        savedType_ = GizmoMagic_TypeId;
        savedFrame_ = Game_FrameTime;
        gSpecialSceneClass = 3;
        SpecialSystem_Init(&specials);
        animSys.specialSystem = &specials;
        GizmoFixture::SetUp();
        world.specialSystem = &specials;
        world.animSys = &animSys;
        Game_FrameTime = kDt;
        sounds.emplace(kSamples);
        ASSERT_TRUE(sounds->ok());
        savedSendBack_ = gGameSfx.samples[kSendBackSound];
        gGameSfx.samples[kSendBackSound] = int16_t(sounds->Index("bounce"));
    }
    void TearDown() override
    {
        GizmoFixture::TearDown(); // the targets let go of their sets first
        world.animSys = nullptr;
        world.specialSystem = nullptr;
        SpecialSystem_DeleteAll(&specials);
        gSpecialHooks = savedSpecials_;
        gSpecialSceneClass = -1;
        GizmoMagic_TypeId = savedType_;
        gGizmoMagicSettings = GizmoMagicSettings{};
        GizmoMagic_ResetEligibleCount();
        Game_FrameTime = savedFrame_;
        gGameSfx.samples[kSendBackSound] = savedSendBack_;
        sounds.reset();
    }
    // A level object with a keyframe animation of that many frames, at (x, y, 2).
    KuboSpecial* Named(const char* name, int32_t frames, float x = 0.0f, float y = 0.0f)
    {
        auto* object = new SceneObject(nullptr, RyHSpecial{}, 3);
        object->SetName(name);
        object->anim = new SceneObjectAnim;
        object->anim->owner = object;
        object->anim->frameCount = frames;
        object->anim->speed = 1.0f / kDt; // one frame a game frame
        KuboSpecial* s = SpecialSystem_CreateSpecial(&specials, object, 3);
        const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, 2, 1};
        s->SetMatrix(m);
        s->GotoAnimTime(1.0f); // posed at its first frame, as the level shows it
        return s;
    }
    GizmoMagicManager* Magic() { return GizmoMagic_GetManager(&world); }
    GizmoMagic* Target(const char* name)
    {
        return static_cast<GizmoMagic*>(GizmoSys_FindManagedGizmo(sys, GizmoMagic_TypeId, name));
    }
    // One game frame: the caster's claim, the specials' animations, the
    // animation system, then the targets.
    void Frame(GizmoMagic* castAt = nullptr)
    {
        if (castAt)
            castAt->user = caster;
        for (KuboSpecial* s = specials.specials.First(); s; s = CSListHeader<KuboSpecial>::Next(s))
            s->AdvanceAnim();
        GameAnimSys_Update(&animSys);
        GizmoSys_PostUpdate(sys, &world, kDt);
        TakeHeard();
    }
    // The samples started since the last look join the played list (their voices let go).
    void TakeHeard()
    {
        for (std::string& name : sounds->TakeStarted())
            played.push_back(std::move(name));
    }
    uint32_t Output(GizmoMagic* t, int32_t index) { return Gizmo_GetOutput(Gizmo_Handle(t), index, 0); }
    // The times the named sample started since the played list was last cleared.
    int32_t Heard(const char* sample)
    {
        TakeHeard();
        return static_cast<int32_t>(std::count(played.begin(), played.end(), sample));
    }
    uint16_t Sample(const char* name) const { return uint16_t(sounds->Index(name)); }

    SpecialSystem specials;
    GameAnimSys animSys;
    std::optional<ry::test::SoundScope> sounds;
    std::vector<std::string> played;
    CharacterInstance casterBody{};
    CharacterInstance* caster = &casterBody;

private:
    SpecialHooks savedSpecials_;
    int32_t savedType_ = -1;
    float savedFrame_ = 0.0f;
    int16_t savedSendBack_ = -1;
};

TEST_F(GizmoMagicAnims, ATargetsSetHoldsTheLevelsObjectsInFileOrder)
{
    KuboSpecial* rock = Named("rock_a", 5);
    KuboSpecial* plank = Named("plank", 8, 1.0f);
    ASSERT_TRUE(LoadGizBytes(MagicFile({{"door", 0.0f, 0.0f, kMagicLineOfSight, -1, {"plank", "gone", "rock_a"}}})));
    GizmoSys_LoadProgress(sys, &world, nullptr);
    GizmoMagic* t = Target("door");
    ASSERT_NE(t, nullptr);
    GameAnimSet* set = t->animSet;
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->system, &animSys);
    ASSERT_EQ(set->objectCount, 2);
    EXPECT_EQ(set->objects->special, plank);
    EXPECT_EQ(set->objects->next->special, rock);
    EXPECT_EQ(set->objects->endFrame, 8.0f); // the file's 30 clamped to the animation
    EXPECT_NE(std::strstr(sys->errorText, "gone"), nullptr);
    EXPECT_NE(std::strstr(sys->errorText, "GizMagic"), nullptr);
    // Three sounds named in the file, looked up by name.
    EXPECT_EQ(t->holdSound, Sample("hum"));
    EXPECT_EQ(t->returnSound, Sample("slide"));
    // The flag word starts with the two counts.
    EXPECT_EQ(GizmoMagic_SetFlagWord(set) & 0xFFFFu, 0x0202u);
    // The sphere is the box around the objects as they stand.
    EXPECT_FLOAT_EQ(t->centre[0], 0.5f);
    EXPECT_FLOAT_EQ(t->centre[2], 2.0f);
    EXPECT_GT(t->radius, 0.75f);

    t->SetVisible(0);
    EXPECT_FALSE(rock->object->IsVisible());
    EXPECT_FALSE(plank->object->IsVisible());
    t->SetVisible(1);
    EXPECT_TRUE(plank->object->IsVisible());
}

TEST_F(GizmoMagicAnims, CastingPlaysTheObjectsToTheirEndWhereTheArrivalSoundsOnce)
{
    struct Case {
        const char* what;
        float returnDelay;
        bool returns; // released, it slides back to its start
    };
    const Case cases[] = {{"no return delay: rests at its end", 0.0f, false},
                          {"a return delay of 0.3 s", 0.3f, true}};
    int32_t n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TakeHeard();
        played.clear();
        const std::string object = "block" + std::to_string(n), name = "target" + std::to_string(n++);
        KuboSpecial* s = Named(object.c_str(), 5);
        ASSERT_TRUE(LoadGizBytes(MagicFile({{name, 0.0f, c.returnDelay, kMagicLineOfSight, -1, {object}}})));
        GizmoSys_LoadProgress(sys, &world, nullptr);
        GizmoMagic* t = Target(name.c_str());
        ASSERT_TRUE(t && t->animSet);
        EXPECT_EQ(Output(t, 2), 1u); // "AtStart"

        int32_t frames = 0;
        while (Output(t, 0) == 0 && frames < 20) {
            Frame(t);
            ++frames;
        }
        ASSERT_EQ(Output(t, 0), 1u) << "never reached its end";
        EXPECT_EQ(s->GetAnimTime(), 5.0f);
        EXPECT_EQ(Output(t, 6), 1u); // "Complete"
        EXPECT_EQ(Heard("clunk"), 1) << "arrived once";
        Frame(t);
        EXPECT_EQ(Heard("clunk"), 1);

        for (int32_t i = 0; i < 20; ++i)
            Frame();
        if (c.returns) {
            EXPECT_EQ(Output(t, 2), 1u);
            EXPECT_EQ(s->GetAnimTime(), 1.0f);
            EXPECT_EQ(Heard("slide"), 1) << "slid back once";
        } else {
            EXPECT_EQ(Output(t, 0), 1u);
            EXPECT_EQ(s->GetAnimTime(), 5.0f);
            EXPECT_EQ(Heard("slide"), 0);
        }
    }
}

TEST_F(GizmoMagicAnims, AStackedTargetIsLiftedByTheObjectsBelowAndPutBackByReset)
{
    Named("base_block", 4, 0.0f, 0.0f);
    KuboSpecial* top = Named("top_block", 4, 0.0f, 0.0f);
    ASSERT_TRUE(LoadGizBytes(MagicFile({{"lower", 0.0f, 0.0f, kMagicLineOfSight, 0, {"base_block"}},
                                        {"upper", 0.0f, 0.0f, kMagicLineOfSight, 0, {"top_block"}}})));
    GizmoSys_LoadProgress(sys, &world, nullptr);
    GizmoMagic* lower = Target("lower");
    GizmoMagic* upper = Target("upper");
    ASSERT_TRUE(lower && upper);
    ASSERT_EQ(Magic()->groups[0].total, 2);

    for (int32_t i = 0; i < 20 && Output(lower, 0) == 0; ++i)
        Frame(lower);
    for (int32_t i = 0; i < 3; ++i)
        Frame();
    ASSERT_EQ(Magic()->groups[0].count, 1);
    EXPECT_EQ(top->GetPosition()[1], 0.0f);

    for (int32_t i = 0; i < 20 && Output(upper, 0) == 0; ++i)
        Frame(upper);
    Frame();
    ASSERT_EQ(Magic()->groups[0].count, 2);
    // Lifted by the lower target's objects: one unit radius each way.
    EXPECT_FLOAT_EQ(Magic()->groups[0].stackHeight, 2.0f);
    EXPECT_FLOAT_EQ(top->GetPosition()[1], 2.0f);
    EXPECT_EQ(Output(upper, 3), 1u); // "StackComplete"

    // A new level start puts the objects back where the level placed them.
    upper->Reset(&world);
    EXPECT_FLOAT_EQ(top->GetPosition()[1], 0.0f);
}

// While a target's objects move they push a character standing against them out of the way; at rest, or
// when the target keeps its bounds, they do not.
TEST_F(GizmoMagicAnims, MovingObjectsPushACharacterBesideThemAway)
{
    struct Case {
        const char* what;
        uint32_t flags;
        bool pushes;
    };
    const Case cases[] = {{"bounds refreshed", kMagicLineOfSight, true},
                          {"bounds kept", kMagicLineOfSight | kMagicKeepBounds, false}};
    int32_t n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string object = "crate" + std::to_string(n), name = "shover" + std::to_string(n++);
        KuboSpecial* s = Named(object.c_str(), 6);
        const ShownCube cube(s);
        ASSERT_TRUE(LoadGizBytes(MagicFile({{name, 0.0f, 0.0f, c.flags, -1, {object}}})));
        GizmoSys_LoadProgress(sys, &world, nullptr);
        GizmoMagic* t = Target(name.c_str());
        ASSERT_TRUE(t && t->animSet);

        // A character just off the crate's +x face, where the crate stands in the world.
        auto pushed = [&] { return PushOutBeside(s, 1.2f); };

        Frame(t);
        PushSpheres_Clear(); // as the world's update clears the list every frame
        Frame(t); // playing toward its end
        EXPECT_EQ(gPushSpheres.count, c.pushes ? 1 : 0);
        if (c.pushes) {
            EXPECT_EQ(gPushSpheres.entries[0].special, s);
            EXPECT_GT(pushed(), 0.0f) << "away from the crate";
        }
        for (int32_t i = 0; i < 20 && Output(t, 0) == 0; ++i)
            Frame(t);
        ASSERT_EQ(Output(t, 0), 1u);
        for (int32_t i = 0; i < 3; ++i)
            Frame(t);
        PushSpheres_Clear();
        Frame(t); // at rest at its end
        EXPECT_EQ(gPushSpheres.count, 0);
        EXPECT_EQ(pushed(), 0.0f);
        s->object->drawn.special = RyHSpecial{};
        PushSpheres_Clear();
    }
}

TEST_F(GizmoMagicAnims, ABoltThatDestroysATargetLeavesItsObjectsAtTheirEndHidden)
{
    KuboSpecial* s = Named("vase", 6);
    ASSERT_TRUE(LoadGizBytes(MagicFile({{"vase", 0.0f, 0.0f, kMagicLineOfSight | kMagicBoltDestroys, -1, {"vase"}}})));
    GizmoSys_LoadProgress(sys, &world, nullptr);
    GizmoMagic* t = Target("vase");
    ASSERT_TRUE(t && t->animSet);
    EXPECT_EQ(GizmoMagic_HitByBolt(t, 0), 1);
    EXPECT_EQ(s->GetAnimTime(), 6.0f);
    EXPECT_FALSE(s->object->IsVisible());
    // Hidden with its objects, the target answers when asked with force.
    EXPECT_EQ(Gizmo_GetOutput(Gizmo_Handle(t), 5, 1), 1u); // "Destroyed/Thrown"
    EXPECT_EQ(GizmoMagic_SetState(t->animSet), 2);
}

TEST_F(GizmoMagicAnims, ACopyOfATargetPlaysInstancesOfItsObjectsMovedToWhereItIsPlaced)
{
    KuboSpecial* lid = Named("lid", 4);
    ASSERT_TRUE(LoadGizBytes(MagicFile({{"chest", 0.0f, 0.0f, kMagicLineOfSight, -1, {"lid"}}})));
    GizmoSys_LoadProgress(sys, &world, nullptr);
    GizmoMagic* t = Target("chest");
    ASSERT_TRUE(t && t->animSet);
    const float at[3] = {5.0f, 0.0f, 2.0f};
    auto* copy = static_cast<GizmoMagic*>(Magic()->CloneGizmo(&world, t, at, 0, 0, 0, 0));
    ASSERT_TRUE(copy && copy->animSet);
    ASSERT_EQ(copy->animSet->objectCount, 1);
    KuboSpecial* instance = copy->animSet->objects->special;
    ASSERT_NE(instance, nullptr);
    EXPECT_NE(instance, lid) << "an instance of the template's object, not the object itself";
    EXPECT_EQ(instance->templateSpecial, lid);
    // Placed where the copy stands, as a piece made from the template: moved by its offset from the template.
    copy->templateGizmo = t;
    copy->OnPlacementChanged();
    EXPECT_FLOAT_EQ(instance->GetPosition()[0], 5.0f);
    EXPECT_FLOAT_EQ(lid->GetPosition()[0], 0.0f) << "the template's object stays";
}

// A copy carries the template's common fields, its object link among them:
// a link of its own to the same object at the same offset, so that either
// may go without the other.
TEST_F(GizmoMagicAnims, ACopyTakesTheTemplatesObjectLinkAsALinkOfItsOwn)
{
    KuboSpecial* cart = Named("cart", 4);
    ASSERT_TRUE(LoadGizBytes(MagicFile({{"crate", 0.0f, 0.0f, kMagicLineOfSight, -1, {"cart"}}})));
    GizmoMagic* t = Target("crate");
    ASSERT_NE(t, nullptr);
    ObjectLink_AttachSpecial(t, cart, false);
    ASSERT_NE(t->objectLink, nullptr);
    const float offset[3] = {0.5f, 1.0f, -2.0f};
    std::memcpy(t->objectLink->offset, offset, sizeof offset);
    const float at[3] = {3.0f, 0.0f, 0.0f};
    auto* copy = static_cast<GizmoMagic*>(Magic()->CloneGizmo(&world, t, at, 0, 0, 0, 0));
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->objectLink, nullptr);
    EXPECT_NE(copy->objectLink, t->objectLink);
    EXPECT_EQ(copy->objectLink->kind, 1);
    EXPECT_EQ(copy->objectLink->target, cart);
    EXPECT_FLOAT_EQ(copy->objectLink->offset[2], -2.0f);
    ObjectLink_Free(t);
    ASSERT_NE(copy->objectLink, nullptr);
    EXPECT_EQ(copy->objectLink->target, cart);

    // A template without a link makes a copy without one.
    auto* bare = static_cast<GizmoMagic*>(Magic()->CloneGizmo(&world, t, at, 0, 0, 0, 0));
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->objectLink, nullptr);
}

class Answers : public GizmoMagicInterface {
public:
    int32_t CanUseMagic(CharacterInstance*) override { return 1; }
};

TEST_F(GizmoMagicAnims, AnObjectsBodyIsItsTagAndTheCastersRayThatMeetsItFindsTheTargetInSight)
{
    const MagicCastHooks savedCast = gMagicCast;
    GizmoMagicInterface* savedAnswers = gGizmoMagicInterface;
    const int32_t savedRigid = gSpecialRigidClass;
    KineScene* savedWorld = Collision_GetWorld();
    Answers answers;
    gGizmoMagicInterface = &answers;
    gMagicCast = MagicCastHooks{};
    MagicCharacter_InstallHooks(); // the collision ray and the physics test among them

    KineAgentTable_Fill();
    KineSolver::Create();
    auto* scene = new KineScene(64);
    Collision_SetWorld(scene);
    constexpr int32_t kRigid = 4;
    gSpecialRigidClass = kRigid;
    std::vector<RigidBody*> bodies;
    std::vector<RigidObject*> objects;
    auto rigid = [&](const char* name, float z) {
        auto* object = new RigidObject(nullptr, RyHSpecial{}, kRigid);
        objects.push_back(object);
        object->SetName(name);
        // Animated, so that the target has a course to play.
        object->anim = new SceneObjectAnim;
        object->anim->owner = object;
        object->anim->frameCount = 5;
        KineMatrix pose = KineIdentity();
        pose.row[3] = KineVec(0.0f, 1.0f, z);
        RigidBody* body = kinetest::MakeBoxBody(KineVec(0.4f, 0.4f, 0.4f, 0), pose, 1.0f);
        body->user = static_cast<Placeable*>(object);
        object->body = body;
        object->keepInScene = 1;
        float m[16];
        std::memcpy(m, &pose, sizeof m);
        object->SetMatrix(m);
        scene->AddEntity(body);
        bodies.push_back(body);
        return SpecialSystem_CreateSpecial(&specials, object, kRigid);
    };
    KuboSpecial* crate = rigid("crate", 2.0f);
    ASSERT_NE(crate, nullptr);
    ASSERT_TRUE(LoadGizBytes(MagicFile({{"crate", 0.0f, 0.0f, kMagicLineOfSight, -1, {"crate"}}})));
    GizmoSys_LoadProgress(sys, &world, nullptr);
    GizmoMagic* t = Target("crate");
    ASSERT_TRUE(t && t->animSet);
    EXPECT_NE(t->magicState & kMagicTagged, 0u) << "its object has a body";
    EXPECT_EQ(GizmoMagic_HasTaggedObject(t, reinterpret_cast<intptr_t>(static_cast<Entity*>(bodies[0]))), 1);
    Frame(); // listed as visible

    MagicBlock block;
    MagicCaster caster;
    caster.character = reinterpret_cast<CharacterInstance*>(0x40);
    caster.centre[1] = 1.0f;
    caster.magicBlock = &block;
    // The ray meets the crate itself: in sight.
    Character_FindMagicTargetIn(Magic(), &caster);
    EXPECT_EQ(caster.magicTarget, t);

    // A loose box between: its check fails, and the target waits for its next turn.
    rigid("box", 1.0f);
    Character_ClearMagicBlock(&block);
    Character_FindMagicTargetIn(Magic(), &caster);
    EXPECT_EQ(caster.magicTarget, nullptr);

    // A live bolt whose cast meets the crate's body is the target's, through
    // what the game's bolt tells; one that does not destroy it is sent back.
    bodies[0]->layer = 5; // a layer the bolts' casts meet
    BoltType type;
    Bolt bolt{};
    bolt.type = &type;
    bolt.direction[2] = -1.0f;
    const float start[3] = {0.0f, 1.0f, 3.5f}, ahead[3] = {0.0f, 0.0f, -3.0f};
    ASSERT_EQ(Bolt_CastAhead(&bolt, start, ahead, 0.0f), 1);
    EXPECT_EQ(bolt.hitObject, reinterpret_cast<intptr_t>(static_cast<Entity*>(bodies[0])));
    std::memcpy(bolt.position, bolt.hitPoint, sizeof bolt.position);
    EXPECT_TRUE(GizmoSys_BoltHit(sys, &world, &bolt, 0));
    EXPECT_EQ(Heard("bounce"), 1) << "the send-back sound";
    bolt.hitObject = -1;
    EXPECT_FALSE(GizmoSys_BoltHit(sys, &world, &bolt, 0));

    GizmoFixture::TearDown(); // the targets go before the scene they hit
    SpecialSystem_DeleteAll(&specials);
    for (RigidObject* o : objects)
        delete o; // its animation, and its body out of the scene
    delete scene;
    Collision_SetWorld(savedWorld);
    gSpecialRigidClass = savedRigid;
    gMagicCast = savedCast;
    gGizmoMagicInterface = savedAnswers;
    GizmoFixture::SetUp(); // the fixture's own tear-down follows
}

} // namespace
