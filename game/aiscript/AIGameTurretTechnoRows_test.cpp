// The turret and techno script rows on real turret and techno gizmos of a
// level gizmo system, run by name through the game's tables.

#include "game/aiscript/AIGameConditions.h"
#include "game/aiscript/AIGameFlowBoxActions.h"
#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGameMotion.h"
#include "game/aiscript/AIMoveOrdersTestSupport_test.h"
#include "game/aiscript/AIGameScriptSupport_test.h"
#include "game/aiscript/AIGameTables.h"
#include "game/characters/CharacterInstance.h"
#include "game/gizmos/GizmoTechno.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/gizmos/GizmoTurret.h"
#include "game/levels/GameWorld.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

// Runs the turret and techno rows against gizmos made in a fresh gizmo system, with two characters
// from a pool: one is the caller, the other someone the rows can name. Run and Condition look a
// row up by name and call it with one shared script instance, so a row that takes several calls
// finds its earlier state again. Each Run also collects the move order that the call left. The
// null row ends the type table.
constexpr GizmoTypeTableRow kTypes[] = {
    {gizmo_test::RegisterTestA, nullptr}, {GizTurret_Register, nullptr}, {GizmoTechno_Register, nullptr}, {nullptr, nullptr}};

// The moves the rows leave with the AI system, one per call.
aitest::MoveOrders gOrders;

class AIGameTurretTechnoRows : public gizmo_test::GizmoFixture {
protected:
    const GizmoTypeTableRow* Types() const override { return kTypes; }
    void SetUp() override
    {
        // Read before the base set-up runs, so that TearDown puts back what was there before the
        // test.
        keptTurretType_ = gGizTurretType;
        keptTechnoType_ = gGizmoTechnoType;
        keptWorld_ = gCurrentWorld;
        keptUser_ = gTechnoUser;
        keptTypes_ = GizmoTechno_TypeTable();
        GizmoTechno_SetTypeTable(nullptr); // technos of no type: anyone may work them
        GizmoFixture::SetUp();
        gCurrentWorld = &world;
        gOrders.Clear();
        // Held in an optional so that TearDown can destroy the pool at a chosen moment, ahead of
        // the gizmo system.
        characters_.emplace(true);
        ASSERT_NE(characters_->pool, nullptr);
        self_ = characters_->Add("Hero", kCharInUse | kCharActive);
        self_->typeBlock.control = &pad_;
        gOrders.Arm(&self_->ai.creature);
        gunner_ = characters_->Add("Gunner", kCharInUse | kCharActive);
    }
    void TearDown() override
    {
        // The characters go first, while the gizmos they may point at still exist; the globals are
        // put back only after the base has finished with them.
        characters_.reset();
        GizmoFixture::TearDown();
        gGizTurretType = keptTurretType_;
        gGizmoTechnoType = keptTechnoType_;
        gCurrentWorld = keptWorld_;
        gTechnoUser = keptUser_;
        GizmoTechno_SetTypeTable(keptTypes_);
    }
    template <class T> T* Make(int32_t type, const char* name)
    {
        auto* g = static_cast<T*>(GizmoManager::CreateGizmo(GizmoSys_GetManager(sys, type), &world, nullptr, 0, 0));
        std::strcpy(g->name, name);
        // UseTechno accepts a techno only with both flags set, so each gizmo made here starts out
        // usable.
        g->flags |= kGizmoVisible | kGizmoActive;
        return g;
    }
    GizmoTurret* Turret(const char* name) { return Make<GizmoTurret>(gGizTurretType, name); }
    GizmoTechno* Techno(const char* name) { return Make<GizmoTechno>(gGizmoTechnoType, name); }
    int32_t Run(const char* row, std::vector<std::string> words, int32_t first = 1)
    {
        const int32_t done = AIGameTest_RunRow(row, std::move(words), &instance_, &self_->ai.creature, first);
        // Taken after each call, so that an order is recorded once and the next call starts with
        // none waiting.
        gOrders.Take(&self_->ai.creature);
        return done;
    }
    float Condition(const char* row, const char* word)
    {
        for (const AIConditionEntry* r = AIGame_ConditionTable; r->name; ++r)
            if (std::strcmp(r->name, row) == 0)
                return r->evaluate(nullptr, &instance_, &self_->ai.creature, word, 0);
        // The failure does not stop the test, so -1 follows, which is neither of the two answers a
        // test compares with.
        ADD_FAILURE() << row;
        return -1.0f;
    }

    std::optional<AIGameTestCharacterPool> characters_;
    CharacterInstance* self_ = nullptr;
    CharacterInstance* gunner_ = nullptr;
    GamePadState pad_{};
    AIScriptInstance instance_{};

private:
    int32_t keptTurretType_ = -1, keptTechnoType_ = -1;
    const TechnoType* keptTypes_ = nullptr;
    WorldInfo* keptWorld_ = nullptr;
    TechnoUserHooks keptUser_{};
};

TEST_F(AIGameTurretTechnoRows, ATurretStandsUntilEitherKindOfDestruction)
{
    GizmoTurret* t = Turret("gun");
    EXPECT_EQ(Condition("TurretAlive", "gun"), 1.0f);
    EXPECT_EQ(Condition("TurretAlive", "nothing"), 0.0f);
    // One bit at a time, cleared again before the next, to show that either alone is enough.
    for (uint32_t bit : {kTurretDestroyedKept, kTurretWrecked}) {
        t->state |= bit;
        EXPECT_EQ(Condition("TurretAlive", "gun"), 0.0f);
        t->state &= ~bit;
    }
}

TEST_F(AIGameTurretTechnoRows, LinkingATurretToItsControllerAndBack)
{
    GizmoTurret* t = Turret("gun");
    EXPECT_EQ(Run("LinkTurretToController", {"turret=gun", "controller=Gunner"}), 1);
    EXPECT_EQ(t->controller, gunner_);
    EXPECT_EQ(Run("LinkTurretToController", {"turret=gun", "controller=Nobody"}), 1);
    EXPECT_EQ(t->controller, nullptr); // no such character: automatic again
    // Linked again by hand, since otherwise the next call would have nothing to undo.
    t->controller = gunner_;
    EXPECT_EQ(Run("LinkTurretToController", {"turret=gun"}), 1);
    EXPECT_EQ(t->controller, nullptr);
}

TEST_F(AIGameTurretTechnoRows, TheFlowHitOnATurretTakesItsDamage)
{
    GizmoTurret* t = Turret("gun");
    t->maxHealth = 5;
    t->health = 5;
    GIZFLOW flow;
    flow.gizmoSys = sys;
    // 2.9 counts as 2, so the health goes from 5 to 3; rounding would have left 2. The second hit
    // of 3 then brings it to exactly 0, which already counts as destroyed.
    EXPECT_TRUE(AIGameTest_RunFlowCommand(&flow, "HitBlowup", {"name=gun", "TURRET", "damage=2.9"}));
    EXPECT_EQ(t->health, 3); // the damage is truncated
    EXPECT_TRUE(AIGameTest_RunFlowCommand(&flow, "HitBlowup", {"name=gun", "TURRET", "damage=3"}));
    EXPECT_EQ(t->health, 0);
    EXPECT_TRUE(t->Destroyed());
}

TEST_F(AIGameTurretTechnoRows, UsingATechnoWalksThereAndRequestsIt)
{
    GizmoTechno* t = Techno("winch");
    // Two units from the caller, far outside the techno radius of 0.1.
    t->position[0] = 2.0f;
    // Not usable: done at once.
    t->stateWord |= kTechnoTargetFlag;
    // A completed techno and an unknown name both end the row at once, so the script is not left
    // waiting for something that cannot happen.
    EXPECT_EQ(Run("UseTechno", {"name=winch"}), 1);
    EXPECT_EQ(Run("UseTechno", {"name=nothing"}), 1);
    t->stateWord &= ~kTechnoTargetFlag;
    EXPECT_EQ(Run("UseTechno", {"name=winch"}), 0);
    ASSERT_EQ(gOrders.moves.size(), 1u);
    EXPECT_EQ(gOrders.moves[0].point[0], 2.0f) << "to the techno's stand point";
    EXPECT_EQ(self_->controlMode, 0); // too far from the stand point
    // 0.05 from the stand point: 0.0025 is less than 0.01, so the next call makes the request.
    self_->ai.creature.position[0] = 2.05f;
    // No words and not the first call: the techno must come from what the instance kept.
    EXPECT_EQ(Run("UseTechno", {}, 0), 0);
    // The 2 is the techno request the row makes, seen here through the control mode.
    EXPECT_EQ(self_->controlMode, 2);
    EXPECT_EQ(instance_.lookAt, t->position);
    // Working it (the techno action on this techno) ends the row.
    self_->typeBlock.action.id = int16_t(gTechnoUser.technoAction);
    // The action and the gizmo are both needed, as the row checks that it is this techno being
    // worked.
    self_->actionGizmo = Gizmo_Handle(t);
    EXPECT_EQ(Run("UseTechno", {}, 0), 1);
}

TEST_F(AIGameTurretTechnoRows, MarkingATechnoCompleteByNameOrByItsOperator)
{
    GizmoTechno* lock = Techno("lock");
    GizmoTechno* lift = Techno("lift");
    EXPECT_EQ(Run("SetTechnoComplete", {"techno=lock"}), 1);
    EXPECT_TRUE(lock->stateWord & kTechnoTargetFlag);
    // This also resets the lock, so that the last check of the test can only pass through the
    // operator search.
    EXPECT_EQ(Run("SetTechnoComplete", {"techno=lock", "FALSE"}), 1);
    EXPECT_FALSE(lock->stateWord & kTechnoTargetFlag);
    // Without a name: the techno the caller works; "controlling": the one that character works.
    lift->operatorCharacter = self_;
    EXPECT_EQ(Run("SetTechnoComplete", {}), 1);
    EXPECT_TRUE(lift->stateWord & kTechnoTargetFlag);
    // Each techno now has its own operator, so "controlling" has to pick by the named character
    // and not by the caller.
    lock->operatorCharacter = gunner_;
    EXPECT_EQ(Run("SetTechnoComplete", {"controlling=Gunner"}), 1);
    EXPECT_TRUE(lock->stateWord & kTechnoTargetFlag);
}

TEST_F(AIGameTurretTechnoRows, ChangingATechnoTargetWaitsForItsNames)
{
    GizmoTechno* lock = Techno("lock");
    Techno("door");
    // Each of these three calls lacks one part: the techno, the new target, or a techno of that
    // name. All give 0 and leave the script waiting.
    EXPECT_EQ(Run("ChangeTechnoTgt", {"target=door"}), 0);
    EXPECT_EQ(Run("ChangeTechnoTgt", {"techno=lock"}), 0);
    EXPECT_EQ(Run("ChangeTechnoTgt", {"techno=none", "target=door"}), 0);
    EXPECT_EQ(Run("ChangeTechnoTgt", {"techno=lock", "target=door", "GIZMO", "Move_Spin"}), 1);
    EXPECT_STREQ(lock->targetName, "door");
    EXPECT_NE(lock->target, nullptr);
    EXPECT_EQ(lock->controlMode, 2);
    // NO_TARGET counts as a complete order without any "target=" word, and has to clear the stored
    // name as well as the pointer.
    EXPECT_EQ(Run("ChangeTechnoTgt", {"techno=lock", "NO_TARGET"}), 1);
    EXPECT_EQ(lock->target, nullptr);
    EXPECT_STREQ(lock->targetName, "");
}

} // namespace
