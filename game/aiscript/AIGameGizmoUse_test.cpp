// Sending a character to pull a real lever of a level gizmo system, run by
// name through the action table; the move requests are recorded.

#include "game/aiscript/AIGameGizmoUse.h"
#include "game/aiscript/AIGameMotion.h"
#include "game/aiscript/AIGameScriptSupport_test.h"
#include "game/aiscript/AIGameTables.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/gizmos/GizmoSwitch.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/levels/GameWorld.h"
#include "game/support/GameMaths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr GizmoTypeTableRow kTypes[] = {{gizmo_test::RegisterTestA, nullptr},
                                        {GizSwitch_Register, nullptr},
                                        {nullptr, nullptr}};

int32_t gMoves = 0;

class AIGameGizmoUse : public gizmo_test::GizmoFixture {
protected:
    const GizmoTypeTableRow* Types() const override { return kTypes; }
    void SetUp() override
    {
        keptType_ = gGizSwitchType;
        keptMotion_ = gAIGameMotion;
        keptWorld_ = gCurrentWorld;
        keptFrameTime_ = Game_FrameTime;
        GizmoFixture::SetUp();
        gGizSwitchType = 1;
        gCurrentWorld = &world;
        gAIGameMotion = AIGameMotionServices{};
        gMoves = 0;
        gAIGameMotion.moveTo = [](AICreature*, const float*, int32_t, float, float) { ++gMoves; };
        Game_FrameTime = 0.25f;
        characters_.emplace();
        pool_ = characters_->pool;
        ASSERT_NE(pool_, nullptr);
        self_ = characters_->Add(nullptr, kCharInUse | kCharActive);
        self_->typeBlock.control = &pad_;
    }
    void TearDown() override
    {
        characters_.reset();
        gGizSwitchType = keptType_;
        gAIGameMotion = keptMotion_;
        gCurrentWorld = keptWorld_;
        Game_FrameTime = keptFrameTime_;
        GizmoFixture::TearDown();
    }
    GizSwitch* Lever(const char* name)
    {
        auto* g = dynamic_cast<GizSwitch*>(GizmoManager::CreateGizmo(GizmoSys_GetManager(sys, 1), &world, nullptr, 0, 0));
        if (g) {
            std::strncpy(g->name, name, sizeof g->name - 1);
            g->usePoint[0] = 3.0f;
            g->position[0] = 3.0f, g->position[2] = 1.0f;
        }
        return g;
    }
    int32_t Run(std::vector<std::string> words, int32_t first)
    {
        return AIGameTest_RunRow("PullLever", std::move(words), &instance_, &self_->ai.creature, first);
    }

    int32_t keptType_ = -1;
    AIGameMotionServices keptMotion_{};
    WorldInfo* keptWorld_ = nullptr;
    float keptFrameTime_ = 0.0f;
    std::optional<AIGameTestCharacterPool> characters_;
    CharacterPool* pool_ = nullptr;
    CharacterInstance* self_ = nullptr;
    GamePadState pad_{};
    AIScriptInstance instance_{};
};

TEST_F(AIGameGizmoUse, ALeverAlreadyDownOrUnknownIsDoneAtOnce)
{
    GizSwitch* lever = Lever("gate");
    ASSERT_NE(lever, nullptr);
    lever->switchFlags |= kSwitchDown;
    EXPECT_EQ(Run({"lever=gate"}, 1), 1);
    EXPECT_EQ(Run({"lever=nothing"}, 1), 1);
    EXPECT_EQ(gMoves, 0);
    // "instant" pulls it at once.
    lever->switchFlags &= ~kSwitchDown;
    lever->state = kSwitchReady;
    EXPECT_EQ(Run({"lever=gate", "instant"}, 1), 1);
    EXPECT_EQ(lever->state, kSwitchMovingDown);
}

TEST_F(AIGameGizmoUse, AnAbleCharacterPressesWithinTheRadiusUntilItPulls)
{
    GizSwitch* lever = Lever("gate");
    self_->behaviourFlags[1] |= 0x80000000u;
    EXPECT_EQ(Run({"lever=gate", "radius=0.5"}, 1), 0);
    EXPECT_EQ(gMoves, 1);
    EXPECT_EQ(pad_.words[1], 0u) << "far from the stand point";
    self_->ai.creature.position[0] = 2.7f;
    EXPECT_EQ(Run({}, 0), 0);
    EXPECT_EQ(pad_.words[1], 0x20u);
    EXPECT_EQ(instance_.lookAt, lever->position);
    // While someone holds it nothing is pressed.
    pad_.words[1] = 0;
    lever->switchFlags |= kSwitchHeld;
    EXPECT_EQ(Run({}, 0), 0);
    EXPECT_EQ(pad_.words[1], 0u);
    // Pulling it (the switch action on this lever) ends the row.
    self_->typeBlock.action.id = int16_t(gSwitchUser.switchAction);
    self_->actionGizmo = Gizmo_Handle(lever);
    EXPECT_EQ(Run({}, 0), 1);
}

TEST_F(AIGameGizmoUse, InStoryPlayACharacterWithoutTheAbilityWaitsWithoutPressing)
{
    Lever("gate");
    self_->ai.creature.position[0] = 3.0f; // at the stand point
    EXPECT_EQ(Run({"lever=gate"}, 1), 0);
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(Run({}, 0), 0);
    EXPECT_EQ(pad_.words[1], 0u);
    EXPECT_EQ(gMoves, 9);
}

} // namespace
