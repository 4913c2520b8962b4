// Flow-box commands on characters of the real pool placed at a real build-it
// gizmo, and on the edge groups of a real navigation manager.

#include "game/aiscript/AIGameFlowBoxActions.h"

#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGameScriptSupport_test.h"
#include "game/aiscript/AIGameTables.h"
#include "game/aiscript/AIGameTakeOvers.h"
#include "game/aiscript/AICharacterPass.h"
#include "game/aiscript/AIGameHooks.h"
#include "game/aiscript/AISpawners.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterTempChange.h"
#include "game/characters/Players.h"
#include "game/gizmos/GizmoBuildIt.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "gameapi/ai/AIData.h"
#include "gameapi/ai/AINavGroups.h"
#include "gameapi/ai/AISystem.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// Runs one flow command by its name and expects the helper to return true. Commands that find
// nothing to act on return true here as well, so a test learns what happened only from the state
// it checks afterwards.
void Command(GIZFLOW* flow, const char* command, std::vector<std::string> words)
{
    EXPECT_TRUE(AIGameTest_RunFlowCommand(flow, command, std::move(words))) << command;
}

// The build-it type is the one gizmo type these tests create; the pair of nulls closes the table.
constexpr GizmoTypeTableRow kBuildItTypes[] = {{GizBuildit_Register, nullptr}, {nullptr, nullptr}};


// Points the global player slots and level AI at objects of the fixture and puts the kept values
// back after each test.
class AIGameFlowBoxCharacters : public gizmo_test::GizmoFixture {
protected:
    const GizmoTypeTableRow* Types() const override { return kBuildItTypes; }
    void SetUp() override
    {
        // Read before the base set-up, which works from the type table and may give the type
        // another id.
        keptId_ = GizmoBuildIt_TypeId;
        GizmoFixture::SetUp();
        flow.gizmoSys = sys;
        std::memcpy(keptSlots_, PlayerSlots, sizeof keptSlots_);
        keptSystem_ = gLevelAISystem;
        characters_.emplace(true);
        pool_ = characters_->pool;
        // The release loop skips empty slots, so it only meets characters that a test puts here
        // itself.
        for (CharacterInstance*& s : PlayerSlots)
            s = nullptr;
        // Commands start from gLevelAISystem and reach the spawners and edge groups along this
        // chain, from system to level data to manager.
        system_.levelData = &data_;
        data_.world = &manager_;
        gLevelAISystem = &system_;
        // The level's creature spawners: slot 3 is the pen, the others the yard.
        for (int32_t slot = 0; slot < 5; ++slot) {
            auto* spawner = new AIConvexCreature();
            std::snprintf(spawner->editorName, sizeof spawner->editorName, "%s", slot == 3 ? "Pen" : "Yard");
            // Appended in slot order, so a character's spawnerSlot is the index in this list: 3
            // finds "Pen" and 4 finds "Yard".
            manager_.spawners.Append(spawner);
        }
    }
    void TearDown() override
    {
        // The pool goes before the slots are copied back, so whatever its clean-up leaves in them
        // is overwritten.
        characters_.reset();
        std::memcpy(PlayerSlots, keptSlots_, sizeof keptSlots_);
        gLevelAISystem = keptSystem_;
        // manager_ is declared after data_ and is therefore destroyed first; without this, data_
        // would still point at it by then.
        data_.world = nullptr;
        GizmoFixture::TearDown();
        GizmoBuildIt_TypeId = keptId_;
    }
    CharacterInstance* Make(const char* name, uint32_t flags)
    {
        return characters_->Add(name, flags);
    }

    GIZFLOW flow;
    AISystem system_{};
    AILevelData data_;
    AIManager manager_;
    CharacterPool* pool_ = nullptr;
    // Optional so that SetUp and TearDown decide when the pool lives, not the fixture's
    // constructor and destructor.
    std::optional<AIGameTestCharacterPool> characters_;
    CharacterInstance* keptSlots_[kMaxPlayers] = {};
    AISystem* keptSystem_ = nullptr;
    int32_t keptId_ = -1;
};

TEST_F(AIGameFlowBoxCharacters, ActivateCharPlacesAtTheBuildItOrReleasesItsPieces)
{
    CharacterInstance* bob = Make("Bob", kCharInUse | kCharActive | kCharPlayerControlled);
    auto* pile = static_cast<GizmoBuildIt*>(
        GizmoManager::CreateGizmo(GizmoSys_GetManager(sys, GizmoBuildIt_TypeId), &world, nullptr, 0, 0));
    std::strcpy(pile->name, "pile");
    const float at[3] = {4.0f, 1.0f, -2.0f};
    pile->SetPosition(at);
    // A full turn is 65536 units, so 0x4000 is 90 degrees.
    pile->angleY = 0x4000;

    Command(&flow, "ActivateChar", {"name=Bob", "buildit=pile"});
    EXPECT_EQ(bob->position[0], 4.0f);
    EXPECT_EQ(bob->position[2], -2.0f);
    EXPECT_EQ(bob->yaw, 0x4000) << "the pile's heading";
    // 90 * 65536 / 360 = 16384, which is 0x4000; with "roty" given, the pile's angle is not read.
    Command(&flow, "ActivateChar", {"name=Bob", "buildit=pile", "roty=90"});
    EXPECT_EQ(bob->yaw, 0x4000);
    // 180 degrees give 32768, or 0x8000. Without "buildit" or "special" the command passes a null
    // position.
    Command(&flow, "ActivateChar", {"name=Bob", "roty=180"});
    EXPECT_EQ(bob->yaw, 0x8000) << "a heading without a place";
    EXPECT_EQ(bob->position[0], 4.0f) << "no place given: it stays";

    // An empty array is enough to show whether the command released the pieces.
    pile->pieces = new GizBuildItArray;
    pile->pieces->owner = pile;
    Command(&flow, "ActivateChar", {"name=Bob", "buildit=pile"});
    EXPECT_NE(pile->pieces, nullptr) << "the character came: the pieces stay";
    // The pile is found but the activation fails, the one combination that releases pieces.
    Command(&flow, "ActivateChar", {"name=Nobody", "buildit=pile"});
    EXPECT_EQ(pile->pieces, nullptr) << "nobody to activate: the pile lets its pieces go";
}

// Both players pass every check of the release loop except the spawner's name, so the name alone
// decides who lets go.
TEST_F(AIGameFlowBoxCharacters, ActivateCharFalseReleasesTheTakeOverOfThatSpawner)
{
    CharacterInstance* pig = Make("Pig", kCharInUse | kCharActive);
    // The release loop skips slots from 255 up, taking them as having no spawner.
    pig->ai.spawnerSlot = 255;
    CharacterInstance* rider = Make("Rider", kCharInUse | kCharActive);
    rider->sideFlags |= kCharAIControlled;
    rider->ai.spawnerSlot = 3;
    rider->typeBlock.controller = pig;
    CharacterInstance* other = Make("Other", kCharInUse | kCharActive | kCharPlayerControlled);
    other->sideFlags |= kCharAIControlled;
    other->ai.spawnerSlot = 4;
    other->typeBlock.controller = pig;
    // The rider sits in the second slot, so the loop must go on past a player that does not match.
    PlayerSlots[0] = other;
    PlayerSlots[1] = rider;

    Command(&flow, "ActivateChar", {"name=Pen", "FALSE"});
    EXPECT_EQ(rider->typeBlock.controller, nullptr) << "the pen's rider let go";
    EXPECT_EQ(other->typeBlock.controller, pig) << "the yard's one still rides";
    // "Pig" names a character and no spawner, so the release loop matches nobody and only the
    // deactivation has an effect.
    Command(&flow, "ActivateChar", {"name=Pig", "FALSE"});
    EXPECT_EQ(pig->ai.aiState, kAIStateInactive);
    EXPECT_EQ(other->typeBlock.controller, pig) << "switching the pig off releases nobody";
}

// The cases share the same edges and run in order, so each expected value builds on the one
// before. "FALSE" without "temp" clears just the permanent bit and leaves the temporary one; the
// last two cases find no group and leave 0.
TEST_F(AIGameFlowBoxCharacters, BlockEdgeGroupSetsAndClearsItsBlockBit)
{
    ConvexEdge a, b, outside;
    EdgeGroup* gate = ConvexGraph_NewEdgeGroup(&manager_, 0, 0);
    gate->SetName("Gate");
    gate->edges = {&a, &b};
    struct Case {
        std::vector<std::string> words;
        uint32_t expected;
    } cases[] = {
        {{"name=Gate"}, kEdgeFlagPermBlock},
        {{"name=Gate", "temp"}, kEdgeFlagPermBlock | kEdgeFlagBlock},
        {{"name=Gate", "FALSE"}, kEdgeFlagBlock},
        {{"name=Gate", "temp", "FALSE"}, 0},
        {{"name=Fence"}, 0}, // no such group
        {{"Gate"}, 0},       // no name word
    };
    for (const Case& c : cases) {
        Command(&flow, "BlockEdgeGroup", c.words);
        EXPECT_EQ(a.required, c.expected) << c.words[0] << " " << c.words.size();
        EXPECT_EQ(b.required, c.expected);
    }
    EXPECT_EQ(outside.required, 0u);
    // Without a level AI no group is found. The bits are already 0 here, so a block set by mistake
    // would show.
    gLevelAISystem = nullptr;
    Command(&flow, "BlockEdgeGroup", {"name=Gate"});
    EXPECT_EQ(a.required, 0u) << "no level AI";
}

TEST_F(AIGameFlowBoxCharacters, CharModNoTimeLimitSwitchesTheCountdownOfTemporaryChanges)
{
    // The flag is a plain global that the fixture does not keep, so the test restores it itself.
    const uint8_t kept = gTempChangeNoTimeLimit;
    Command(&flow, "CharModNoTimeLimit", {});
    EXPECT_EQ(gTempChangeNoTimeLimit, 1);
    Command(&flow, "CharModNoTimeLimit", {"limit=FALSE"});
    EXPECT_EQ(gTempChangeNoTimeLimit, 0) << "FALSE anywhere in a word";
    // "TRUE" is not looked for: with no "FALSE" in the words, the limit is switched off, just as
    // with no words at all.
    Command(&flow, "CharModNoTimeLimit", {"TRUE"});
    EXPECT_EQ(gTempChangeNoTimeLimit, 1);
    gTempChangeNoTimeLimit = kept;
}

} // namespace
