// Script rows on the level's objects: real specials of a special system, a
// real physics scene, and gizmos of a real gizmo system.

#include "game/aiscript/AIGameScriptSupport_test.h"
#include "game/aiscript/AIGameTables.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelVfx.h"
#include "game/specials/KuboSpecial.h"
#include "gameapi/ai/AIScript.h"
#include "gameapi/effects/objects/VfxInstances.h"
#include "gameapi/effects/objects/VfxThing.h"
#include "gameapi/keyword-files/EffectScript.h"
#include "gameapi/keyword-files/EffectScriptTestSupport_test.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/scene/SceneObject.h"
#include "physics/Agent.h"
#include "physics/KineScene.h"
#include "physics/KineSolver.h"
#include "physics/testing/BoxBody.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {


// Runs the object rows by name against real specials, physics bodies and gizmos, then checks the
// return value and the changed objects. Each fixture swaps in its own level as gCurrentWorld, adds
// a character to a test pool and puts the old globals back afterwards. One script instance is
// shared by the calls in a test, so a call with first set to 0 sees what the earlier call stored.
class AIGameObjectRows : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Kept before anything is changed, so that TearDown can restore the globals for other
        // tests.
        keptHooks_ = gSpecialHooks;
        keptClass_ = gSpecialSceneClass;
        keptWorld_ = gCurrentWorld;
        // The same class number, 3, is given to the scene objects and specials made below.
        gSpecialSceneClass = 3;
        SpecialSystem_Init(&system_);
        level_.specialSystem = &system_;
        gCurrentWorld = &level_;
        characters_.emplace();
        self_ = characters_->Add("Hero", kCharInUse | kCharActive);
        ASSERT_NE(self_, nullptr);
    }
    // Characters go first and the specials next, while the test's level is still current. The
    // globals are restored last.
    void TearDown() override
    {
        characters_.reset();
        SpecialSystem_DeleteAll(&system_);
        gCurrentWorld = keptWorld_;
        gSpecialHooks = keptHooks_;
        gSpecialSceneClass = keptClass_;
    }
    // Builds an unrotated, visible object at height 2, which later checks rely on. The object is
    // handed to the special system and not deleted by the tests.
    KuboSpecial* Special(const char* name, float x, float z)
    {
        auto* object = new SceneObject(nullptr, RyHSpecial{}, 3);
        object->SetName(name);
        object->SetVisible(1);
        float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, 2.0f, z, 1};
        object->SetMatrix(m);
        return SpecialSystem_CreateSpecial(&system_, object, 3);
    }
    // Runs as a first call unless told otherwise, always with the hero's creature.
    int32_t Run(const char* row, std::vector<std::string> words, int32_t first = 1)
    {
        return AIGameTest_RunRow(row, std::move(words), &instance_, &self_->ai.creature, first);
    }

    SpecialSystem system_;
    SpecialHooks keptHooks_{};
    int32_t keptClass_ = 0;
    WorldInfo level_;
    WorldInfo* keptWorld_ = nullptr;
    std::optional<AIGameTestCharacterPool> characters_;
    CharacterInstance* self_ = nullptr;
    // Not cleared between runs, so scratchPointer and lookAt carry over within a test.
    AIScriptInstance instance_{};
};

// Covers a target that is missing, found, held indefinitely and offset by an angle.
TEST_F(AIGameObjectRows, FaceSpecialLooksAtItOrBesideItAndWaitsForAnUnknownOne)
{
    Special("statue", 0.0f, 4.0f);
    EXPECT_EQ(Run("FaceSpecial", {"special=plinth"}), 0);
    // With first at 0 no new search is made. The null stored by the call before is read back.
    EXPECT_EQ(Run("FaceSpecial", {"special=plinth"}, 0), 0) << "never finishes without its special";

    EXPECT_EQ(Run("FaceSpecial", {"special=statue"}), 1);
    // lookAt must point at the instance's own copy and not into the special.
    ASSERT_EQ(instance_.lookAt, instance_.smoothed);
    EXPECT_FLOAT_EQ(instance_.smoothed[2], 4.0f);
    EXPECT_EQ(Run("FaceSpecial", {"special=statue", "indefinite"}), 0);

    // A quarter turn about Y puts the look point beside the special, as far away.
    Run("FaceSpecial", {"special=statue", "offset=90"});
    const float* p = instance_.smoothed;
    // The statue at (0, 4) on the ground plane is turned to (4, 0), so the distance stays 4 and z
    // drops to about 0. The absolute value accepts either side.
    EXPECT_NEAR(std::hypot(p[0], p[2]), 4.0f, 1e-3f);
    EXPECT_NEAR(std::fabs(p[0]), 4.0f, 1e-2f);
    EXPECT_NEAR(p[2], 0.0f, 1e-2f);
    // p still points at smoothed, so it shows the result of this run. Half a degree lies within
    // the ignored span, and z is back at the statue's 4.
    Run("FaceSpecial", {"special=statue", "offset=0.5"});
    EXPECT_FLOAT_EQ(p[2], 4.0f) << "an offset within a degree is none";
}

TEST_F(AIGameObjectRows, SetVisibilityAndPlaceASpecial)
{
    // Stands at (1, 2, 1), and the height of 2 is the value that has to survive the move below.
    KuboSpecial* lamp = Special("lamp", 1.0f, 1.0f);
    Run("SetVisibility", {"name=lamp", "FALSE"});
    EXPECT_FALSE(lamp->object->IsVisible());
    // The words would show the lamp, so a lamp that stays hidden proves the later call was
    // ignored.
    Run("SetVisibility", {"name=lamp"}, 0);
    EXPECT_FALSE(lamp->object->IsVisible()) << "first call only";
    Run("SetVisibility", {"name=lamp"});
    EXPECT_TRUE(lamp->object->IsVisible());

    // Leaves out y on purpose, so the row must read it from the special.
    Run("SpecialObjSetPos", {"name=lamp", "x=5", "z=-2"});
    const float* at = lamp->GetPosition();
    EXPECT_FLOAT_EQ(at[0], 5.0f);
    EXPECT_FLOAT_EQ(at[1], 2.0f) << "a component not given stays";
    EXPECT_FLOAT_EQ(at[2], -2.0f);
}

TEST_F(AIGameObjectRows, ToggleEntityTakesTheBodyOutOfTheSceneAndBack)
{
    // The agent table and the solver are set up before the scene is made.
    KineAgentTable_Fill();
    KineSolver::Create();
    KineScene scene(64);
    KineMatrix pose = KineIdentity();
    RigidBody* body = kinetest::MakeBoxBody(KineVec(0.5f, 0.5f, 0.5f, 0), pose, 1.0f);
    // The body starts inside the scene, so the first OFF has something to remove.
    ASSERT_TRUE(scene.AddEntity(body));
    // LevelPhysics prefers the current world's scene, which makes the row work on this one.
    level_.physicsScene = &scene;
    self_->body = body;

    Run("ToggleEntity", {"OFF"});
    EXPECT_EQ(body->scene, nullptr);
    Run("ToggleEntity", {"ON"}, 0);
    EXPECT_EQ(body->scene, nullptr) << "first call only";
    // The body is in no scene now, so a second removal must be skipped.
    Run("ToggleEntity", {"OFF"});
    EXPECT_EQ(body->scene, nullptr) << "already out";
    // No words at all still means on, and the body goes back in.
    Run("ToggleEntity", {});
    EXPECT_EQ(body->scene, &scene) << "on by default";
    Run("ToggleEntity", {"ON"});
    EXPECT_EQ(body->scene, &scene);

    // The body leaves the scene before it is deleted, and the pointers to both are cleared because
    // the scene ends with this test while the fixture lives on.
    scene.RemoveEntity(body);
    self_->body = nullptr;
    level_.physicsScene = nullptr;
    delete body;
}

// A scene object whose collision switch is recorded: the engine special behind
// a real one cannot be made without a scene.
class CollisionObject : public SceneObject {
public:
    CollisionObject() : SceneObject(nullptr, RyHSpecial{}, 3) {}
    int GetCollision() override { return collision; }
    void SetCollision(int enabled) override
    {
        // Each call is counted, even one that sets the same value, so the test can tell a skipped
        // switch from a repeated one.
        collision = enabled;
        ++switches;
    }
    // Starts switched on, which is the setting that comes back when the script lets go at the end.
    int collision = 1;
    int switches = 0;
};

// Follows one special through its flags, its on bit and the collision, whose behaviour depends on
// whether the script has taken hold of it.
TEST_F(AIGameObjectRows, SpecialFlagsOnBitVisibilityAndScriptCollision)
{
    level_.specialSystem = &system_;
    auto* object = new CollisionObject();
    object->SetName("gate");
    object->SetVisible(1);
    KuboSpecial* gate = SpecialSystem_CreateSpecial(&system_, object, 3);
    ASSERT_NE(gate, nullptr);

    Run("SetKuboSpecialFlag", {"special=gate", "super_heavy", "impact"});
    EXPECT_EQ(gate->scriptFlags, kSpecialSuperHeavy | kSpecialImpact);
    // Only the named bit is cleared, so super_heavy must remain.
    Run("SetKuboSpecialFlag", {"special=gate", "impact", "NOT"});
    EXPECT_EQ(gate->scriptFlags, kSpecialSuperHeavy);
    // An unknown special still finishes the row and does not hold up the script.
    EXPECT_EQ(Run("SetKuboSpecialFlag", {"special=fence", "impact"}), 1);
    auto* knot = new CollisionObject();
    knot->SetName("knot");
    KuboSpecial* rope = SpecialSystem_CreateSpecial(&system_, knot, 3);
    Run("SetKuboSpecialFlag", {"special=knot", "impact"});
    EXPECT_EQ(rope->scriptFlags, kSpecialImpact) << "a name holding \"not\" is no NOT word";

    // Without the script holding the collision, turning off only hides.
    Run("TurnOffKuboSpecial", {"special=gate"});
    EXPECT_EQ(gate->on, 0);
    EXPECT_FALSE(object->IsVisible());
    // The override is not held yet, so the collision switch must not have been called at all.
    EXPECT_EQ(object->switches, 0);
    Run("TurnOffKuboSpecial", {"special=gate", "NOT"});
    EXPECT_EQ(gate->on, 1);
    EXPECT_TRUE(object->IsVisible());

    // The script takes the collision: "NOT" passes 1, else 0.
    Run("SetKuboSpecialCollision", {"special=gate"});
    EXPECT_EQ(gate->GetCollisionOverride(), 1);
    EXPECT_EQ(object->collision, 0);
    Run("SetKuboSpecialCollision", {"special=gate", "NOT"});
    EXPECT_EQ(object->collision, 1);
    // Now the collision follows the on bit, switched only when it differs.
    const int before = object->switches;
    Run("TurnOffKuboSpecial", {"special=gate", "NOT"});
    EXPECT_EQ(object->switches, before) << "already on";
    // The special is hidden and its on bit cleared, but the collision stays at 1.
    Run("TurnOffKuboSpecial", {"special=gate", "ignore_visiblity"});
    EXPECT_EQ(object->collision, 1) << "ignore_visiblity leaves the collision";
    // The same row without the extra word now takes the collision down as well.
    Run("TurnOffKuboSpecial", {"special=gate"});
    EXPECT_EQ(object->collision, 0);
    Run("TurnOffKuboSpecial", {"special=gate", "NOT"});
    EXPECT_EQ(object->collision, 1);
    // Handing it back restores the object's own setting from before.
    object->collision = 0;
    gate->SetCollisionOverride(0);
    EXPECT_EQ(gate->GetCollisionOverride(), 0);
    EXPECT_EQ(object->collision, 1);
    // TearDown deletes the specials through system_ itself, so it does not need this pointer.
    level_.specialSystem = nullptr;
}

// Adds a physics scene to the level, so that LevelPhysics finds the bodies made by the tests.
class AIGameObjectPhysicsRows : public AIGameObjectRows {
protected:
    void SetUp() override
    {
        AIGameObjectRows::SetUp();
        KineAgentTable_Fill();
        KineSolver::Create();
        scene_.emplace(64);
        level_.physicsScene = &*scene_;
    }
    void TearDown() override
    {
        // Each body leaves the scene before it is deleted, and the scene is destroyed only after
        // that. The base TearDown comes last, as its SetUp came first.
        for (RigidBody* b : bodies_) {
            scene_->RemoveEntity(b);
            delete b;
        }
        level_.physicsScene = nullptr;
        scene_.reset();
        AIGameObjectRows::TearDown();
    }
    // Places a small named box on the X axis at height 0. The fixture keeps it in bodies_ and
    // deletes it in TearDown.
    RigidBody* Body(const char* name, float x, float mass = 1.0f)
    {
        KineMatrix pose = KineIdentity();
        pose.row[3] = KineVec(x, 0.0f, 0.0f, 1.0f);
        RigidBody* b = kinetest::MakeBoxBody(KineVec(0.25f, 0.25f, 0.25f, 0), pose, mass);
        b->name = name;
        EXPECT_TRUE(scene_->AddEntity(b));
        bodies_.push_back(b);
        return b;
    }
    std::optional<KineScene> scene_;
    std::vector<RigidBody*> bodies_;
};

TEST_F(AIGameObjectPhysicsRows, SetEntityAsBoundraryChangesTheCollisionKind)
{
    RigidBody* wall = Body("wall", 5.0f, 0.0f);
    // A layer that the row never sets, so the first case proves that the default kind is really
    // written.
    wall->layer = 2;
    struct Case {
        std::vector<std::string> words;
        uint8_t kind;
    };
    // The cases run in order on the same wall, and each starts from the layer left by the one
    // before. The last names an unknown entity, so it expects the 4 set by "OFF".
    const Case cases[] = {
        {{"name=wall"}, 4}, // no truth word: the default kind
        {{"name=wall", "ON"}, 5},
        {{"name=wall", "false"}, 4},
        {{"name=wall", "true"}, 5},
        {{"name=wall", "OFF"}, 4},
        {{"name=floor", "ON"}, 4}, // no such entity
    };
    // The last word of the row is printed on failure to show which case broke.
    for (const Case& c : cases) {
        EXPECT_EQ(Run("SetEntityAsBoundrary", c.words), 1);
        EXPECT_EQ(wall->layer, c.kind) << c.words.back();
    }
}

TEST_F(AIGameObjectPhysicsRows, SuckPhysicsObjectsPullsTheBodiesWithinTheSquaredRange)
{
    // The two bodies lie on either side of the limit: 1.9 squared is 3.61 and 2.1 squared is 4.41,
    // with a range of 4 between them.
    RigidBody* near = Body("crate", 1.9f);
    RigidBody* far = Body("barrel", 2.1f);
    // Put to sleep so that the pull has to wake it.
    near->Sleep();
    // A range of 4 is a distance of 2.
    EXPECT_EQ(Run("SuckPhysicsObjects", {"range=4", "yoffset=1"}), 0);
    EXPECT_FALSE(near->IsSleeping());
    EXPECT_LT(near->state->velocity.x, 0.0f) << "towards the creature";
    // The body is at height 0 and the goal is raised by 1, so the pull has to point upwards.
    EXPECT_GT(near->state->velocity.y, 0.0f) << "towards the raised point";
    EXPECT_FLOAT_EQ(far->state->velocity.x, 0.0f);

    // Only the listed names with "VarrowHack"; "SpeedMul" scales the pull.
    near->state->velocity = KineVec4{};
    Run("SuckPhysicsObjects", {"range=100", "SpeedMul=2", "VarrowHack"});
    // From x = 1.9 to the creature at 0 the difference is -1.9, and the factor doubles it to -3.8.
    // The barrel is in range this time, so only its name can keep it still.
    EXPECT_FLOAT_EQ(near->state->velocity.x, -2.0f * 1.9f);
    EXPECT_FLOAT_EQ(far->state->velocity.x, 0.0f) << "not a listed name";
    // A breakout distance without an effect name does not finish.
    EXPECT_EQ(Run("SuckPhysicsObjects", {"range=100", "BreakoutDist=10"}), 0);
}

namespace {
// Counts the Mark callbacks, so a test can see that an effect really began to play.
int32_t gBreakoutMarks = 0;
void BreakoutMark(void*, float) { ++gBreakoutMarks; }
} // namespace

// At breakout the named effect of the level's effect player starts at the
// creature and the row finishes; an unknown name finishes without an effect.
TEST_F(AIGameObjectPhysicsRows, ABreakoutStartsTheNamedEffectAtTheCreature)
{
    // Poof comes second, so its index of 1 cannot be mistaken for a default of 0. Each effect
    // calls Mark at its very start, which makes the counter move as soon as one is started.
    std::string text = "Begin Other\nCallback Mark 0\nWaitUntil 100\nCallback Mark 1\nEnd\n"
                       "Begin Poof\nCallback Mark 0\nWaitUntil 100\nCallback Mark 1\nEnd\n";
    EffectScriptTest_LoadWithMark(text, BreakoutMark);
    LevelContainer container{"Level", nullptr};
    VfxThing* thing = new VfxThing(&container);
    thing->set = VfxSet_Create();
    container.vfxThing = thing;
    // Reset here because the counter is a global.
    gBreakoutMarks = 0;
    const float at[3] = {4.0f, 1.0f, -2.0f};
    std::memcpy(self_->position, at, sizeof at);
    Body("crate", 5.0f); // 1 unit from the creature

    // The world has no container at this point, so nothing can be started and -1 comes back.
    EXPECT_EQ(LevelVfx_StartAt("Poof", at), -1) << "the level has no container";
    level_.container = &container;
    // The crate at (5, 0, 0) and the creature at (4, 1, -2) give a squared distance of 1 + 1 + 4 =
    // 6, which is within the breakout of 10.
    EXPECT_EQ(Run("SuckPhysicsObjects", {"range=100", "BreakoutDist=10", "vfxName=Poof"}), 1);
    const VfxInstance* started = nullptr;
    // Instances with a negative definition are passed over. A second running one sets the pointer
    // back to null, so the check below fails for two effects as well as for none.
    for (const VfxInstance& i : thing->set->instances)
        if (i.definition >= 0)
            started = started ? nullptr : &i;
    ASSERT_NE(started, nullptr) << "exactly one effect";
    EXPECT_EQ(started->definition, 1);
    EXPECT_EQ(gBreakoutMarks, 1);
    // Elements 12 to 14 are the translation and must equal the creature's position, not the
    // crate's.
    EXPECT_FLOAT_EQ(started->matrix[12], 4.0f);
    EXPECT_FLOAT_EQ(started->matrix[13], 1.0f);
    EXPECT_FLOAT_EQ(started->matrix[14], -2.0f);
    EXPECT_FLOAT_EQ(started->matrix[0], 1.0f);

    // The row finishes because a name was given and the distance fits. It does not look at whether
    // the effect could be started.
    EXPECT_EQ(Run("SuckPhysicsObjects", {"range=100", "BreakoutDist=10", "vfxName=Nope"}), 1);
    EXPECT_EQ(gBreakoutMarks, 1) << "no such effect";
    EXPECT_EQ(LevelVfx_StartAt(nullptr, at), -1);
    EXPECT_EQ(LevelVfx_StartAt("Poof", nullptr), -1);
    // Starts the first definition directly, and the returned id is then used to follow, move and
    // stop the effect.
    const int32_t id = LevelVfx_StartAt("Other", at);
    ASSERT_GE(id, 0);
    EXPECT_EQ(VfxInstance_Find(thing->set, id)->definition, 0);
    // A running effect is alive, moves to a new point and is gone once stopped.
    EXPECT_TRUE(LevelVfx_IsAlive(id));
    EXPECT_FALSE(LevelVfx_IsAlive(-1));
    const float to[3] = {7.0f, 8.0f, 9.0f};
    LevelVfx_MoveTo(id, to);
    EXPECT_FLOAT_EQ(VfxInstance_Find(thing->set, id)->matrix[12], 7.0f);
    EXPECT_FLOAT_EQ(VfxInstance_Find(thing->set, id)->matrix[14], 9.0f);
    EXPECT_FLOAT_EQ(VfxInstance_Find(thing->set, id)->matrix[0], 1.0f) << "its orientation kept";
    LevelVfx_Stop(id);
    EXPECT_FALSE(LevelVfx_IsAlive(id));
    // Stops an id that is already gone, which has to pass without harm.
    LevelVfx_Stop(id);
    int32_t beam = -1;
    LevelVfx_Beam(&beam, "NoSuchBeam", at, to);
    EXPECT_EQ(beam, -1) << "no beam definition of that name";

    // The container is local to this test, so the level lets go of it first. The effect object is
    // detached from the container before it is deleted here.
    level_.container = nullptr;
    container.vfxThing = nullptr;
    delete thing;
    EffectScript_Release();
}

// Uses the world and gizmo system of the gizmo fixture in place of the level with specials, and
// adds two characters.
class AIGameGizmoRows : public gizmo_test::GizmoFixture {
protected:
    void SetUp() override
    {
        // Saved before the base SetUp and restored after the base TearDown, so changes made in
        // between do not outlive the test.
        keptWorld_ = gCurrentWorld;
        GizmoFixture::SetUp();
        gCurrentWorld = &world;
        characters_.emplace(true);
        self_ = characters_->Add("Hero", kCharInUse | kCharActive);
        other_ = characters_->Add("Guard", kCharInUse | kCharActive);
    }
    void TearDown() override
    {
        characters_.reset();
        GizmoFixture::TearDown();
        gCurrentWorld = keptWorld_;
    }
    int32_t Run(const char* row, std::vector<std::string> words, int32_t first = 1)
    {
        return AIGameTest_RunRow(row, std::move(words), &instance_, &self_->ai.creature, first);
    }
    WorldInfo* keptWorld_ = nullptr;
    std::optional<AIGameTestCharacterPool> characters_;
    CharacterInstance* self_ = nullptr;
    // A second character, for a row that names someone other than the caller.
    CharacterInstance* other_ = nullptr;
    AIScriptInstance instance_{};
};

// Assigns gizmos by name and checks facing them, including inactive, missing and cleared ones.
TEST_F(AIGameGizmoRows, FaceGizmoAssignAndDeathSpawnByName)
{
    // The lever and the crate have different types, 0 and 1, and both must be found by name alone.
    gizmo_test::TestGizmo* lever = Place(0, "lever");
    lever->position[0] = 3.0f;
    gizmo_test::TestGizmo* crate = Place(1, "crate");

    EXPECT_EQ(Run("FaceGizmo", {}), 0) << "no gizmo of its own: not finished";
    // No "character=" word is given, so nobody receives the lever.
    Run("AssignMyGizmo", {"gizmo=lever"});
    EXPECT_EQ(self_->myGizmo, nullptr) << "the caller is no default";
    Run("AssignMyGizmo", {"character=Hero", "gizmo=lever"});
    EXPECT_EQ(self_->myGizmo, Gizmo_Handle(lever));
    // The row has no "name=" word, so it falls back to the gizmo assigned just before.
    EXPECT_EQ(Run("FaceGizmo", {"my_gizmo"}), 1);
    EXPECT_FLOAT_EQ(instance_.smoothed[0], 3.0f);
    // The crate is found and faced, and the 0 comes only from "indefinite".
    EXPECT_EQ(Run("FaceGizmo", {"name=crate", "indefinite"}), 0);
    // The same name now finds an inactive gizmo, so the 0 that follows means there is no target.
    crate->flags &= ~kGizmoActive;
    EXPECT_EQ(Run("FaceGizmo", {"name=crate"}), 0) << "active gizmos only";
    Run("AssignMyGizmo", {"character=Guard"});
    EXPECT_EQ(other_->myGizmo, nullptr);

    // The crate is still inactive here, and this row accepts it all the same.
    Run("SetDeathSpawnGizmo", {"name=crate"});
    EXPECT_EQ(self_->deathSpawnGizmo, Gizmo_Handle(crate));
    // Without a name the row stores null and so removes the crate again.
    Run("SetDeathSpawnGizmo", {});
    EXPECT_EQ(self_->deathSpawnGizmo, nullptr);
}

} // namespace
