// The techno target command on real techno gizmos of a level gizmo system;
// characters are named through the techno type's own look-up.

#include "game/aiscript/AIGameFlowBoxActions.h"

#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGameScriptSupport_test.h"
#include "game/aiscript/AIGameTables.h"
#include "game/gizmos/GizmoCharactersTestSupport_test.h"
#include "game/characters/CharacterInstance.h"
#include "game/gizmos/GizmoTechno.h"
#include "game/gizmos/GizmoTestSupport_test.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// Sends ChangeTechnoTarget to the techno gizmo "lock" and checks its target, name, kind, flag and
// move mode. The possible targets are Bob, a character in play, and "lift", a second techno.
// Within a test the commands build on each other: a refused one is recognised by the target an
// earlier one left behind.
constexpr GizmoTypeTableRow kTechnoTypes[] = {{GizmoTechno_Register, nullptr}, {nullptr, nullptr}};


class AIGameFlowBoxTechno : public gizmo_test::GizmoFixture {
protected:
    const GizmoTypeTableRow* Types() const override { return kTechnoTypes; }
    void SetUp() override
    {
        keptId_ = gGizmoTechnoType;
        // "Bob", the level's one character, found by its name among the characters in play.
        bob_ = std::make_unique<gizmo_test::NamedCharacterInPlay>("Bob");
        GizmoFixture::SetUp();
        // The command looks for its techno in the flow's gizmo system, so the flow must point at
        // the fixture's before a command runs.
        flow.gizmoSys = sys;
        lock = Make("lock");
        lift = Make("lift");
    }
    void TearDown() override
    {
        // The base fixture is torn down while Bob, whom a techno may still target, is alive; the
        // saved type id goes back last.
        GizmoFixture::TearDown();
        bob_.reset();
        gGizmoTechnoType = keptId_;
    }
    GizmoTechno* Make(const char* name)
    {
        auto* t = static_cast<GizmoTechno*>(
            GizmoManager::CreateGizmo(GizmoSys_GetManager(sys, gGizmoTechnoType), &world, nullptr, 0, 0));
        std::strcpy(t->name, name);
        t->flags |= kGizmoVisible | kGizmoActive;
        return t;
    }
    void Command(std::vector<std::string> words)
    {
        EXPECT_TRUE(AIGameTest_RunFlowCommand(&flow, "ChangeTechnoTarget", std::move(words)));
    }

    GIZFLOW flow;
    GizmoTechno* lock = nullptr;
    GizmoTechno* lift = nullptr;
    int32_t keptId_ = -1;
    std::unique_ptr<gizmo_test::NamedCharacterInPlay> bob_;
};

TEST_F(AIGameFlowBoxTechno, NewTargetsAreResolvedOrTheOldOneStays)
{
    Command({"techno=lock", "target=Bob", "CREATURE", "Move_Spin"});
    EXPECT_EQ(lock->target, &bob_->character);
    EXPECT_EQ(lock->targetKind, kTechnoTargetCharacter);
    EXPECT_STREQ(lock->targetName, "Bob");
    EXPECT_EQ(lock->controlMode, 2);

    // Set by hand so that the failed command below has a flag to bring back.
    lock->stateWord |= kTechnoTargetFlag;
    Command({"techno=lock", "target=Nobody", "GIZMO"});
    EXPECT_EQ(lock->target, &bob_->character) << "nothing of that name: the old target is back";
    EXPECT_STREQ(lock->targetName, "Bob");
    EXPECT_EQ(lock->targetKind, kTechnoTargetCharacter);
    EXPECT_TRUE(lock->stateWord & kTechnoTargetFlag);

    Command({"techno=lock", "target=lift", "CREATURE"});
    // The target is an untyped pointer to the gizmo's GizmoBase part, so lift is converted to that
    // base before the addresses are compared.
    EXPECT_EQ(lock->target, static_cast<void*>(static_cast<GizmoBase*>(lift))) << "no such creature: any kind the name can be";
    EXPECT_EQ(lock->targetKind, kTechnoTargetGizmo);
    EXPECT_FALSE(lock->stateWord & kTechnoTargetFlag);

    // The 16-character cut gives "lift_with_a_long", which matches no gizmo, so "lift" from the
    // command before remains.
    Command({"techno=lock", "target=lift_with_a_long_name_indeed", "GIZMO"});
    EXPECT_STREQ(lock->targetName, "lift") << "cut to 16 characters it names nothing: the old target stays";
    EXPECT_EQ(lock->controlMode, 2);
}

TEST_F(AIGameFlowBoxTechno, NoTargetClearsItAndTheOperatorsAction)
{
    CharacterInstance op;
    // A marker that differs from -1, to show whether the operator's action was touched.
    op.typeBlock.action.id = 77;
    lock->operatorCharacter = &op;
    Command({"techno=lock", "target=Bob"});
    ASSERT_EQ(lock->target, &bob_->character);
    // This and the next two commands fail at different points: no target word, no techno word, and
    // a techno that doesn't exist.
    Command({"techno=lock"});
    Command({"target=Bob", "NO_TARGET"});
    Command({"techno=door", "NO_TARGET"});
    EXPECT_EQ(lock->target, &bob_->character) << "no techno word, no target word, or no such techno";
    EXPECT_EQ(op.typeBlock.action.id, 77);
    lock->stateWord |= kTechnoTargetFlag;
    // The move word takes effect along with NO_TARGET: Move_Vertical sets mode 3.
    Command({"techno=lock", "NO_TARGET", "Move_Vertical"});
    EXPECT_EQ(lock->target, nullptr);
    EXPECT_STREQ(lock->targetName, "");
    EXPECT_EQ(lock->targetKind, kTechnoTargetNone);
    EXPECT_FALSE(lock->stateWord & kTechnoTargetFlag);
    EXPECT_EQ(op.typeBlock.action.id, -1);
    EXPECT_EQ(lock->controlMode, 3);
}

} // namespace
