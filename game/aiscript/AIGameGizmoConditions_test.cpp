// Gizmo conditions on a level gizmo system of test types: outputs found by
// name at link time, and the gizmo a character's action uses.

#include "game/aiscript/AIGameConditions.h"
#include "game/aiscript/AIGameScriptSupport_test.h"

#include "game/characters/CharacterPool.h"
#include "game/gizmos/GizmoBlowUp.h"
#include "game/gizmos/GizmoFlow.h"
#include "game/gizmos/GizmoMagic.h"
#include "game/gizmos/GizmoObstacle.h"
#include "game/gizmos/GizmoTestSupport_test.h"

#include <cstring>

namespace {

using gizmo_test::GizmoFixture;
using gizmo_test::TestGizmo;

// Runs condition rows the way a script line would: Row finds the table entry by name, stopping at
// the entry whose name is null, and Eval calls its prepare step and then its evaluate step. The
// fixture points the global gizmo type ids at two test types and supplies a calling character, and
// each test makes gizmos whose output bits it chooses. Those ids and the player pointer are
// global, so they are put back after each test.
const AIConditionEntry* Row(const char* name)
{
    for (const AIConditionEntry* e = AIGame_ConditionTable; e->name; ++e)
        if (std::strcmp(e->name, name) == 0)
            return e;
    return nullptr;
}

// GizmoFixture provides the world and the test types; this class adds the type ids, a character
// pool and self_, the character whose creature asks the questions.
class AIGameGizmoConditions : public GizmoFixture {
protected:
    void SetUp() override
    {
        GizmoFixture::SetUp();
        // The ids are saved before they are overwritten below; saving them later would restore the
        // test values.
        kept_[0] = GizmoObstacle_TypeId;
        kept_[1] = gGizmoSpecialType;
        kept_[2] = gBlowUpTypeId;
        GizmoObstacle_TypeId = 0; // TestA
        gGizmoSpecialType = 1;    // TestB
        // Special and blow-up share type 1, so one gizmo can serve the rows of both.
        gBlowUpTypeId = 1;
        keptPlayer_ = PlayerFocus1;
        characters_.emplace();
        pool_ = characters_->pool;
        self_ = characters_->Add(nullptr, kCharInUse | kCharActive);
    }
    void TearDown() override
    {
        // Teardown undoes the setup in reverse, with the base fixture last because it was set up
        // first.
        characters_.reset();
        PlayerFocus1 = keptPlayer_;
        GizmoObstacle_TypeId = kept_[0];
        gGizmoSpecialType = kept_[1];
        gBlowUpTypeId = kept_[2];
        GizmoFixture::TearDown();
    }
    TestGizmo* Make(int32_t type, const char* name, uint32_t outputs)
    {
        auto* g = static_cast<TestGizmo*>(
            GizmoManager::CreateGizmo(GizmoSys_GetManager(sys, type), &world, nullptr, 0, 0));
        std::strncpy(g->name, name, sizeof g->name - 1);
        g->outputs = outputs;
        // Bit n of outputs is output n, and five outputs cover GizmoOutput0 to GizmoOutput4.
        g->numOutputs = 5;
        return g;
    }
    // The row name must exist in the table, since the entry is used directly. A row without a
    // prepare step is given a setup of 0.
    float Eval(const char* row, const char* word)
    {
        const AIConditionEntry* e = Row(row);
        uintptr_t setup = e->prepare ? e->prepare(nullptr, word) : 0;
        return e->evaluate(nullptr, nullptr, &self_->ai.creature, word, setup);
    }

    int32_t kept_[3] = {};
    CharacterInstance* keptPlayer_ = nullptr;
    std::optional<AIGameTestCharacterPool> characters_;
    CharacterPool* pool_ = nullptr;
    CharacterInstance* self_ = nullptr;
};

TEST_F(AIGameGizmoConditions, OutputsOfGizmosFoundByName)
{
    Make(0, "door", 0);
    // Outputs 0 and 4 are set and output 1 is clear, so the lamp counts as being both at its start
    // and at its end.
    Make(1, "lamp", 0b10001);
    struct Case {
        const char* row;
        const char* word;
        float expected;
    } cases[] = {
        {"ObstacleAtStart", "door", 1.0f},   {"ObstacleAtEnd", "door", 0.0f},
        {"ObstacleAtStart", "nothing", 0.0f}, // an unknown obstacle is not at its start
        {"ObstacleAtStart", "lamp", 0.0f},    // of another type
        {"SpecialAtStart", "lamp", 1.0f},     {"SpecialAtEnd", "lamp", 1.0f},
        {"BlowupBlownup", "lamp", 1.0f},      {"GizmoOutput0", "lamp", 1.0f},
        {"GizmoOutput4", "lamp", 1.0f},       {"GizmoOutput1", "lamp", 0.0f},
        {"GizmoOutput0", "missing", 0.0f},    {"GizmoOutput0", "door", 0.0f},
        {"GizmoVisibility", "door", 1.0f},    {"GizmoVisibility", "missing", 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Eval(c.row, c.word), c.expected) << c.row << " " << c.word;
}

TEST_F(AIGameGizmoConditions, MagicTargetsAtTheirStartAndEnd)
{
    // SetUp does not replace the magic type id, so this test saves and restores it itself. EXPECT
    // failures do not leave the function, so the restore is still reached after one.
    const int32_t kept = GizmoMagic_TypeId;
    GizmoMagic_TypeId = 1; // TestB
    Make(1, "boulder", 0b01);
    // The lid is the reverse of the boulder: output 0 clear means not at its end, and output 1 set
    // means not at its start.
    Make(1, "lid", 0b10);
    // The door has the boulder's outputs but is of type 0, so the magic lookup must not find it.
    Make(0, "door", 0b01);
    struct Case {
        const char* row;
        const char* word;
        float expected;
    } cases[] = {
        {"ForceAtEnd", "boulder", 1.0f},  {"MagicAtEnd", "boulder", 1.0f}, {"ForceAtStart", "boulder", 1.0f},
        {"ForceAtEnd", "lid", 0.0f},      {"ForceAtStart", "lid", 0.0f},   {"MagicAtEnd", "door", 0.0f},
        {"ForceAtStart", "missing", 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Eval(c.row, c.word), c.expected) << c.row << " " << c.word;
    GizmoMagic_TypeId = kept;
}

TEST_F(AIGameGizmoConditions, TheGizmoOfTheCurrentAction)
{
    TestGizmo* lever = Make(0, "lever", 0);
    CharacterInstance* player = CharacterPool_Alloc(pool_);
    gCharacterCount = player->index + 1;
    PlayerFocus1 = player;
    // 126 is the switch action's id, which the lever row requires; the techno row wants 77 and so
    // stays at 0 below.
    player->typeBlock.action.id = 126;
    EXPECT_EQ(Eval("EitherPlayerPullingLever", nullptr), 0.0f) << "no action gizmo";
    player->actionGizmo = Gizmo_Handle(lever);
    EXPECT_EQ(Eval("EitherPlayerPullingLever", nullptr), 1.0f);
    EXPECT_EQ(Eval("EitherPlayerPullingLever", "LEVER"), 1.0f);
    EXPECT_EQ(Eval("EitherPlayerPullingLever", "crank"), 0.0f);
    EXPECT_EQ(Eval("EitherPlayerUsingTechno", nullptr), 0.0f);

    self_->typeBlock.action.id = 68;
    self_->actionGizmo = Gizmo_Handle(lever);
    EXPECT_EQ(Eval("OnGrapple", nullptr), 1.0f);
    EXPECT_EQ(Eval("OnGrapple", "lever"), 1.0f);
    // The hook exists and resolves, but the character's action gizmo is still the lever, so the
    // handles differ.
    Make(0, "hook", 0);
    EXPECT_EQ(Eval("OnGrapple", "hook"), 0.0f);

    // self_ has no gizmo of its own, so the row gives the "no distance" value.
    EXPECT_EQ(Eval("MyGizmoRange", nullptr), 1000000000.0f);
    EXPECT_EQ(Eval("HasValidMyGizmo", nullptr), 0.0f);
    CharacterInstance owner;
    owner.myGizmo = Gizmo_Handle(lever);
    self_->ownerLink = &owner;
    EXPECT_EQ(Eval("HasValidMyGizmo", nullptr), 1.0f);
    // The lever was made as type 0, the index the fixture gave to obstacles.
    EXPECT_EQ(Eval("MyGizmoIsObstacle", nullptr), 1.0f);
}

} // namespace
