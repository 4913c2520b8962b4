// Sending a character to pull a real lever, hang on a real grapple point or
// ledge piece and help with a trigger set of a level gizmo system, run by
// name through the action table; the move requests are recorded.

#include "game/aiscript/AIGameGizmoUse.h"
#include "game/aiscript/AIGameMotion.h"
#include "game/aiscript/AIMoveOrdersTestSupport_test.h"
#include "game/aiscript/AIGameScriptSupport_test.h"
#include "game/aiscript/AIGameTables.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/gizmos/GizmoGrapple.h"
#include "game/gizmos/GizmoLedge.h"
#include "game/gizmos/GameGizmoTypes.h"
#include "game/gizmos/GizmoMagic.h"
#include "game/gizmos/GizmoMagicInterface.h"
#include "game/gizmos/GizmoSwitch.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/levels/GameWorld.h"
#include "game/levels/TriggerSets.h"
#include "game/characters/Players.h"
#include "gameapi/ai/AIRegistration.h"
#include "game/basics/GameMaths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr GizmoTypeTableRow kTypes[] = {{gizmo_test::RegisterTestA, nullptr},
                                        {GizSwitch_Register, nullptr},
                                        {Grapple_Register, nullptr},
                                        {Ledge_Register, nullptr},
                                        {Magic_Register, nullptr},
                                        {nullptr, nullptr}};

// The moves the rows leave with the AI system, one per row call.
aitest::MoveOrders gOrders;
std::vector<aitest::GivenMove>& gMoveLog = gOrders.moves;

class AIGameGizmoUse : public gizmo_test::GizmoFixture {
protected:
    const GizmoTypeTableRow* Types() const override { return kTypes; }
    void SetUp() override
    {
        keptType_ = gGizSwitchType;
        keptGrappleType_ = GizmoGrapple_TypeId;
        keptLedgeType_ = GizmoLedge_TypeId;
        keptMagicType_ = GizmoMagic_TypeId;
        keptMagicAnswers_ = gGizmoMagicInterface;
        keptFlags_ = gAILinkFlags;
        keptWorld_ = gCurrentWorld;
        keptFrameTime_ = Game_FrameTime;
        GizmoFixture::SetUp();
        gGizSwitchType = 1;
        gCurrentWorld = &world;
        gOrders.Clear();
        AINavLinkFlags_Reset();
        AINavLinkFlags_Register("Can Grapple", "grapple", 0x2);
        AINavLinkFlags_Register("Can Ledge", "ledge", 0x8);
        TriggerSets_Reset();
        Game_FrameTime = 0.25f;
        characters_.emplace();
        pool_ = characters_->pool;
        ASSERT_NE(pool_, nullptr);
        self_ = characters_->Add(nullptr, kCharInUse | kCharActive);
        self_->typeBlock.control = &pad_;
        gOrders.Arm(&self_->ai.creature);
    }
    void TearDown() override
    {
        characters_.reset();
        gGizSwitchType = keptType_;
        GizmoGrapple_TypeId = keptGrappleType_;
        GizmoLedge_TypeId = keptLedgeType_;
        GizmoMagic_TypeId = keptMagicType_;
        gGizmoMagicInterface = keptMagicAnswers_;
        gAILinkFlags = keptFlags_;
        TriggerSets_Reset();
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
        return RunRow("PullLever", std::move(words), first);
    }

    GizmoGrapple* Grapple(const char* name, float x, float z)
    {
        auto* g = dynamic_cast<GizmoGrapple*>(
            GizmoManager::CreateGizmo(GizmoSys_GetManager(sys, GizmoGrapple_TypeId), &world, nullptr, 0, 0));
        if (g) {
            std::strncpy(g->name, name, sizeof g->name - 1);
            g->groundPoint[0] = x, g->groundPoint[2] = z;
        }
        return g;
    }
    GizmoLedge* Ledge(const char* name)
    {
        const float at[3] = {};
        auto* g = static_cast<GizmoLedge*>(
            GizmoManager::CreateGizmo(GizmoSys_GetManager(sys, GizmoLedge_TypeId), &world, at, 0, 0));
        if (g) {
            g->key = '4';
            std::strncpy(g->name, name, sizeof g->name - 1);
            g->Reset(&world);
        }
        return g;
    }
    int32_t RunRow(const char* row, std::vector<std::string> words, int32_t first)
    {
        const int32_t done = AIGameTest_RunRow(row, std::move(words), &instance_, &self_->ai.creature, first);
        gOrders.Take(&self_->ai.creature);
        return done;
    }

    int32_t keptType_ = -1;
    int32_t keptGrappleType_ = -1, keptLedgeType_ = -1, keptMagicType_ = -1;
    GizmoMagicInterface* keptMagicAnswers_ = nullptr;
    AILinkFlagRegistry keptFlags_{};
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
    EXPECT_EQ(gMoveLog.size(), 0u);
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
    EXPECT_EQ(gMoveLog.size(), 1u);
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
    EXPECT_EQ(gMoveLog.size(), 9u);
}

TEST_F(AIGameGizmoUse, AGrappleIsApproachedThenJumpedAtWithTheGrappleRequest)
{
    GizmoGrapple* rope = Grapple("rope", 3.0f, 1.0f);
    ASSERT_NE(rope, nullptr);
    // Without the grapple capability: the move only.
    EXPECT_EQ(RunRow("UseGrapple", {"name=rope"}, 1), 0);
    ASSERT_EQ(gMoveLog.size(), 1u);
    EXPECT_EQ(gMoveLog[0].point[0], 3.0f) << "the point under the hook";
    self_->ai.creature.position[0] = 3.0f, self_->ai.creature.position[2] = 1.0f;
    EXPECT_EQ(RunRow("UseGrapple", {}, 0), 0);
    EXPECT_EQ(pad_.words[1], 0u);
    // With it: far away only the move; at the stand point the jump, the straight move and the request.
    self_->ai.creature.capability = 0x2;
    self_->ai.creature.position[0] = 0.0f;
    EXPECT_EQ(RunRow("UseGrapple", {"name=rope"}, 1), 0);
    EXPECT_EQ(pad_.words[1], 0u);
    self_->ai.creature.position[0] = 3.0f;
    gMoveLog.clear();
    EXPECT_EQ(RunRow("UseGrapple", {}, 0), 0);
    EXPECT_EQ(pad_.words[1] & 0x40u, 0x40u) << "the jump button";
    ASSERT_EQ(gMoveLog.size(), 1u);
    EXPECT_EQ(gMoveLog[0].mode, 7) << "the straight move is the one left";
    EXPECT_EQ(self_->controlMode, 1) << "the grapple request";
    // Hanging on it: the request is kept and nothing more is asked.
    self_->typeBlock.action.id = 68;
    self_->actionGizmo = Gizmo_Handle(rope);
    gMoveLog.clear();
    EXPECT_EQ(RunRow("UseGrapple", {}, 0), 0);
    EXPECT_TRUE(gMoveLog.empty());
    // No such grapple: the request is cleared on every call and the line waits.
    self_->controlMode = 0;
    EXPECT_EQ(RunRow("UseGrapple", {"name=none"}, 1), 0);
    EXPECT_EQ(self_->controlMode, 1);
    EXPECT_EQ(self_->controlValue, 1.0f);
    self_->controlMode = 0;
    EXPECT_EQ(RunRow("UseGrapple", {}, 0), 0);
    EXPECT_EQ(self_->controlMode, 1);
    EXPECT_EQ(AIGameTest_RunRow("UseGrapple", {"name=rope"}, &instance_, nullptr, 1), 1) << "no character";
}

TEST_F(AIGameGizmoUse, ALedgeIsGrabbedAtOnceUnlessSnappingIsOff)
{
    GizmoLedge* ledge = Ledge("sill");
    ASSERT_NE(ledge, nullptr);
    EXPECT_EQ(RunRow("UseLedge", {"name=nothing"}, 1), 1);
    self_->controlMode = 6;
    EXPECT_EQ(RunRow("UseLedge", {"name=sill", "FALSE"}, 1), 1) << "FALSE ends the ledge request";
    EXPECT_EQ(self_->controlMode, 0);
    // Snapping: onto the piece at the grab point, in the Ledge action, with the ledge request.
    self_->centre[0] = 0.05f, self_->centre[2] = 0.3f;
    EXPECT_EQ(RunRow("UseLedge", {"name=sill"}, 1), 0);
    EXPECT_EQ(self_->typeBlock.action.id, 87);
    EXPECT_EQ(self_->actionGizmo, Gizmo_Handle(ledge));
    EXPECT_EQ(self_->controlMode, 6);
    EXPECT_EQ(self_->yaw, 0x8000) << "facing the ledge";
    // "name=current" is the piece the character is on.
    self_->controlMode = 0;
    EXPECT_EQ(RunRow("UseLedge", {"name=current"}, 1), 0);
    EXPECT_EQ(self_->controlMode, 6);
    // Not snapping: walked to; without the ledge capability only the ability presses follow.
    self_->typeBlock.action.id = 5;
    gMoveLog.clear();
    EXPECT_EQ(RunRow("UseLedge", {"name=sill", "snapto=FALSE"}, 1), 0);
    ASSERT_EQ(gMoveLog.size(), 1u);
    EXPECT_EQ(self_->typeBlock.action.id, 5);
}

TEST_F(AIGameGizmoUse, TriggerSetsAreHelpedWithOnlyOnceATriggerIsAssigned)
{
    GizSwitch* lever = Lever("gate");
    GizmoGrapple* rope = Grapple("rope", 6.0f, 0.0f);
    TriggerSet* set = TriggerSets_Get(3);
    ASSERT_NE(set, nullptr);
    set->triggers[0] = Gizmo_Handle(lever);
    set->triggers[1] = Gizmo_Handle(rope);
    set->standPoints[0][0] = 2.0f;
    set->standPoints[1][0] = 6.0f;
    set->count = 2;
    CharacterInstance* kept = PlayerSlots[0];
    // No first player: nothing is given.
    PlayerSlots[0] = nullptr;
    EXPECT_EQ(RunRow("UseTriggerSet", {"set=3"}, 1), 0);
    EXPECT_EQ(set->flags & kTriggerSetInUse, 0u);
    PlayerSlots[0] = self_;
    for (const char* bad : {"set=0", "set=40"})
        EXPECT_EQ(RunRow("UseTriggerSet", {bad}, 1), 0) << bad;
    EXPECT_EQ(set->flags & kTriggerSetInUse, 0u);
    EXPECT_EQ(RunRow("UseTriggerSet", {"set=3"}, 1), 0);
    EXPECT_TRUE(set->flags & kTriggerSetInUse);
    EXPECT_EQ(gTriggerSets.characterSet[self_->index], 2);
    EXPECT_EQ(gMoveLog.size(), 0u) << "no trigger of the set chosen yet";
    // A lever: walked to with a goal of 0.05; never done.
    gTriggerSets.characterTrigger[self_->index] = 0;
    EXPECT_EQ(RunRow("HelpWithTriggers", {"WALK"}, 1), 0);
    ASSERT_EQ(gMoveLog.size(), 1u);
    EXPECT_EQ(gMoveLog[0].point[0], 2.0f);
    EXPECT_EQ(gMoveLog[0].goal, 0.05f);
    EXPECT_EQ(self_->ai.creature.gait, 1) << "speed words";
    // A grapple: approached as the grapple row does, asking at level 50.
    gTriggerSets.characterTrigger[self_->index] = 1;
    self_->ai.creature.capability = 0x2;
    self_->ai.creature.position[0] = 6.0f;
    EXPECT_EQ(RunRow("HelpWithTriggers", {}, 1), 0);
    EXPECT_EQ(self_->controlMode, 1);
    EXPECT_EQ(self_->controlSubMode, 50);
    // A magic target the character has no magic for: in story play it waits at the stand point, pressing nothing.
    auto* target = dynamic_cast<GizmoMagic*>(
        GizmoManager::CreateGizmo(GizmoSys_GetManager(sys, GizmoMagic_TypeId), &world, nullptr, 0, 0));
    ASSERT_NE(target, nullptr);
    set->triggers[1] = Gizmo_Handle(target);
    static GizmoMagicInterface noMagic; // answers no to every question
    gGizmoMagicInterface = &noMagic;
    self_->ai.creature.position[0] = 6.0f;
    pad_.words[1] = 0;
    instance_.lookAt = nullptr;
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(RunRow("HelpWithTriggers", {}, i == 0), 0);
    EXPECT_EQ(pad_.words[1], 0u);
    EXPECT_EQ(instance_.lookAt, nullptr);
    // A trigger outside the set's count, or no character: nothing, and still not done.
    gTriggerSets.characterTrigger[self_->index] = 2;
    gMoveLog.clear();
    EXPECT_EQ(RunRow("HelpWithTriggers", {}, 1), 0);
    EXPECT_TRUE(gMoveLog.empty());
    EXPECT_EQ(AIGameTest_RunRow("HelpWithTriggers", {}, &instance_, nullptr, 1), 0);
    PlayerSlots[0] = kept;
}

} // namespace
