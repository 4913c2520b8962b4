// Script rows on the level's objects: real specials of a special system, a
// real physics scene, and gizmos of a real gizmo system.

#include "game/aiscript/AIGameScriptSupport_test.h"
#include "game/aiscript/AIGameTables.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/levels/GameWorld.h"
#include "game/specials/KuboSpecial.h"
#include "gameapi/ai/AIScript.h"
#include "gameapi/scene/SceneObject.h"
#include "physics/Agent.h"
#include "physics/KineScene.h"
#include "physics/KineSolver.h"
#include "physics/testing/BoxBody.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace {

SpecialSystem* gSystem = nullptr;

class AIGameObjectRows : public ::testing::Test {
protected:
    void SetUp() override
    {
        keptHooks_ = gSpecialHooks;
        keptGizmoWorld_ = gGizmoWorld;
        keptClass_ = gSpecialSceneClass;
        keptWorld_ = gCurrentWorld;
        gSpecialHooks.destroyObject = [](SceneObject* object) { delete object; };
        gSpecialSceneClass = 3;
        SpecialSystem_Init(&system_);
        gSystem = &system_;
        gGizmoWorld = GizmoWorldHooks{};
        gGizmoWorld.findSpecial = [](WorldInfo*, const char* name) { return SpecialSystem_FindByName(gSystem, name, 0); };
        gCurrentWorld = &level_;
        characters_.emplace();
        self_ = characters_->Add("Hero", kCharInUse | kCharActive);
        ASSERT_NE(self_, nullptr);
    }
    void TearDown() override
    {
        characters_.reset();
        SpecialSystem_DeleteAll(&system_);
        gSystem = nullptr;
        gCurrentWorld = keptWorld_;
        gGizmoWorld = keptGizmoWorld_;
        gSpecialHooks = keptHooks_;
        gSpecialSceneClass = keptClass_;
    }
    KuboSpecial* Special(const char* name, float x, float z)
    {
        auto* object = new SceneObject(nullptr, RyHSpecial{}, 3);
        object->SetName(name);
        object->SetVisible(1);
        float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, 2.0f, z, 1};
        object->SetMatrix(m);
        return SpecialSystem_CreateSpecial(&system_, object, 3);
    }
    int32_t Run(const char* row, std::vector<std::string> words, int32_t first = 1)
    {
        return AIGameTest_RunRow(row, std::move(words), &instance_, &self_->ai.creature, first);
    }

    SpecialSystem system_;
    SpecialHooks keptHooks_{};
    GizmoWorldHooks keptGizmoWorld_{};
    int32_t keptClass_ = 0;
    WorldInfo level_;
    WorldInfo* keptWorld_ = nullptr;
    std::optional<AIGameTestCharacterPool> characters_;
    CharacterInstance* self_ = nullptr;
    AIScriptInstance instance_{};
};

TEST_F(AIGameObjectRows, FaceSpecialLooksAtItOrBesideItAndWaitsForAnUnknownOne)
{
    Special("statue", 0.0f, 4.0f);
    EXPECT_EQ(Run("FaceSpecial", {"special=plinth"}), 0);
    EXPECT_EQ(Run("FaceSpecial", {"special=plinth"}, 0), 0) << "never finishes without its special";

    EXPECT_EQ(Run("FaceSpecial", {"special=statue"}), 1);
    ASSERT_EQ(instance_.lookAt, instance_.smoothed);
    EXPECT_FLOAT_EQ(instance_.smoothed[2], 4.0f);
    EXPECT_EQ(Run("FaceSpecial", {"special=statue", "indefinite"}), 0);

    // A quarter turn about Y puts the look point beside the special, as far away.
    Run("FaceSpecial", {"special=statue", "offset=90"});
    const float* p = instance_.smoothed;
    EXPECT_NEAR(std::hypot(p[0], p[2]), 4.0f, 1e-3f);
    EXPECT_NEAR(std::fabs(p[0]), 4.0f, 1e-2f);
    EXPECT_NEAR(p[2], 0.0f, 1e-2f);
    Run("FaceSpecial", {"special=statue", "offset=0.5"});
    EXPECT_FLOAT_EQ(p[2], 4.0f) << "an offset within a degree is none";
}

TEST_F(AIGameObjectRows, SetVisibilityAndPlaceASpecial)
{
    KuboSpecial* lamp = Special("lamp", 1.0f, 1.0f);
    Run("SetVisibility", {"name=lamp", "FALSE"});
    EXPECT_FALSE(lamp->object->IsVisible());
    Run("SetVisibility", {"name=lamp"}, 0);
    EXPECT_FALSE(lamp->object->IsVisible()) << "first call only";
    Run("SetVisibility", {"name=lamp"});
    EXPECT_TRUE(lamp->object->IsVisible());

    Run("SpecialObjSetPos", {"name=lamp", "x=5", "z=-2"});
    const float* at = lamp->GetPosition();
    EXPECT_FLOAT_EQ(at[0], 5.0f);
    EXPECT_FLOAT_EQ(at[1], 2.0f) << "a component not given stays";
    EXPECT_FLOAT_EQ(at[2], -2.0f);
}

TEST_F(AIGameObjectRows, ToggleEntityTakesTheBodyOutOfTheSceneAndBack)
{
    KineAgentTable_Fill();
    KineSolver::Create();
    KineScene scene(64);
    KineMatrix pose = KineIdentity();
    RigidBody* body = kinetest::MakeBoxBody(KineVec(0.5f, 0.5f, 0.5f, 0), pose, 1.0f);
    ASSERT_TRUE(scene.AddEntity(body));
    level_.physicsScene = &scene;
    self_->body = body;

    Run("ToggleEntity", {"OFF"});
    EXPECT_EQ(body->scene, nullptr);
    Run("ToggleEntity", {"ON"}, 0);
    EXPECT_EQ(body->scene, nullptr) << "first call only";
    Run("ToggleEntity", {"OFF"});
    EXPECT_EQ(body->scene, nullptr) << "already out";
    Run("ToggleEntity", {});
    EXPECT_EQ(body->scene, &scene) << "on by default";
    Run("ToggleEntity", {"ON"});
    EXPECT_EQ(body->scene, &scene);

    scene.RemoveEntity(body);
    self_->body = nullptr;
    level_.physicsScene = nullptr;
    delete body;
}

class AIGameGizmoRows : public gizmo_test::GizmoFixture {
protected:
    void SetUp() override
    {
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
    CharacterInstance* other_ = nullptr;
    AIScriptInstance instance_{};
};

TEST_F(AIGameGizmoRows, FaceGizmoAssignAndDeathSpawnByName)
{
    gizmo_test::TestGizmo* lever = Place(0, "lever");
    lever->position[0] = 3.0f;
    gizmo_test::TestGizmo* crate = Place(1, "crate");

    EXPECT_EQ(Run("FaceGizmo", {}), 0) << "no gizmo of its own: not finished";
    Run("AssignMyGizmo", {"gizmo=lever"});
    EXPECT_EQ(self_->myGizmo, nullptr) << "the caller is no default";
    Run("AssignMyGizmo", {"character=Hero", "gizmo=lever"});
    EXPECT_EQ(self_->myGizmo, Gizmo_Handle(lever));
    EXPECT_EQ(Run("FaceGizmo", {"my_gizmo"}), 1);
    EXPECT_FLOAT_EQ(instance_.smoothed[0], 3.0f);
    EXPECT_EQ(Run("FaceGizmo", {"name=crate", "indefinite"}), 0);
    crate->flags &= ~kGizmoActive;
    EXPECT_EQ(Run("FaceGizmo", {"name=crate"}), 0) << "active gizmos only";
    Run("AssignMyGizmo", {"character=Guard"});
    EXPECT_EQ(other_->myGizmo, nullptr);

    Run("SetDeathSpawnGizmo", {"name=crate"});
    EXPECT_EQ(self_->deathSpawnGizmo, Gizmo_Handle(crate));
    Run("SetDeathSpawnGizmo", {});
    EXPECT_EQ(self_->deathSpawnGizmo, nullptr);
}

} // namespace
