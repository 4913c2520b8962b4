// Path controllers, blocked edge groups and character switching, run by name
// through the action table on a level with a real AI manager, edge group and
// path-control system, and on records of the real character pool.

#include "game/aiscript/AIGameGizmoUse.h"
#include "game/aiscript/AIGameScriptSupport_test.h"
#include "game/aiscript/AIGameTables.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterSwitch.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/levels/GameWorld.h"
#include "game/basics/GameMaths.h"
#include "gameapi/ai/AIData.h"
#include "gameapi/ai/AINavGroups.h"
#include "gameapi/ai/AIPathControl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A level object the controllers may name: 20 frames long.
int32_t gObject = 0;
// Knows one name, "gate", whatever the kind asked for, so any other target name makes creation
// fail.
void* FindObject(int32_t, const char* name) { return std::string(name) == "gate" ? &gObject : nullptr; }
float Frames(int32_t, void*) { return 20.0f; }

// Builds a small level out of real parts: a manager with one two-edge group, a path-control
// system, and a character pool with one character type. The rows reach all of it through globals,
// so the fixture saves them, points them at its own members and puts them back afterwards.
class AIGamePathRows : public testing::Test {
protected:
    void SetUp() override
    {
        // Saved before anything is replaced, since TearDown restores from these copies even when a
        // test has set gCurrentWorld to null.
        keptWorld_ = gCurrentWorld;
        keptHooks_ = gAIPathTargetHooks;
        keptSwitch_ = gSwitchState;
        keptList_ = gCharList;
        keptListCount_ = gCharListCount;
        keptFrameTime_ = Game_FrameTime;
        // Cleared first, so that no hook but the two set below can act in these tests.
        gAIPathTargetHooks = {};
        gAIPathTargetHooks.find = FindObject;
        gAIPathTargetHooks.frameCount = Frames;
        group_ = ConvexGraph_NewEdgeGroup(&manager_, 0, 0);
        // The tests ask for "bridge" and "BRIDGE", which also checks that the group is found
        // regardless of letter case.
        group_->SetName("Bridge");
        group_->edges = {&edges_[0], &edges_[1]};
        // Completes the chain from world to AI data to manager that the rows follow to find a
        // group by name.
        data_.world = &manager_;
        world_.aiData = &data_;
        world_.pathControl = AIPathControlSys_Create();
        gCurrentWorld = &world_;
        characters_.emplace();
        pool_ = characters_->pool;
        ASSERT_NE(pool_, nullptr);
        entry_.params = &params_;
        // The speed tests are chosen around this 3: a minimum of 2 is already met, one of 4 is
        // not.
        params_.runSpeed = 3.0f;
        gCharList = &entry_;
        gCharListCount = 1;
    }
    void TearDown() override
    {
        // The pool goes first, while the globals still point at the fixture's world and character
        // list.
        characters_.reset();
        // Goes through the world_ member and not gCurrentWorld, which a test may have left null.
        AIPathControlSys_Delete(world_.pathControl);
        gCurrentWorld = keptWorld_;
        gAIPathTargetHooks = keptHooks_;
        gSwitchState = keptSwitch_;
        gCharList = keptList_;
        gCharListCount = keptListCount_;
        Game_FrameTime = keptFrameTime_;
    }
    // Runs on the shared instance_, so its scratch fields last from one call to the next. With
    // first at its default of 1 each call is a fresh start of the row.
    int32_t Run(const char* row, std::vector<std::string> words, CharacterInstance* self = nullptr, int32_t first = 1)
    {
        return AIGameTest_RunRowAs(row, std::move(words), &instance_, self, first);
    }
    // A new controller is added at the tail, so this is the one the latest row made, or null when
    // there is none yet.
    AIPathController* Last() const { return world_.pathControl->tail ? world_.pathControl->tail->controller : nullptr; }
    std::vector<int32_t> OpenFrames(const AIPathController* c) const
    {
        // Bit i of the mask stands for frame i + 1, so results are given in the script's
        // numbering, from 1 to 20. No controller or no mask gives an empty list.
        std::vector<int32_t> out;
        for (int32_t i = 0; c && c->frameMask && i < 20; ++i)
            if (c->frameMask->Test(i))
                out.push_back(i + 1);
        return out;
    }
    // Makes a character that passes the row's own checks: player index 0, a type with parameters,
    // and a pad on which the presses can be read.
    CharacterInstance* Player()
    {
        CharacterInstance* c = characters_->Add(nullptr, kCharInUse | kCharActive);
        // Index of the single entry in the character list, which carries the run speed of 3.
        c->typeId = 0;
        c->playerIndex = 0;
        c->typeBlock.control = &pad_;
        return c;
    }

    WorldInfo* keptWorld_ = nullptr;
    AIPathTargetHooks keptHooks_{};
    SwitchState keptSwitch_{};
    // Optional so that SetUp can build the pool after the world is in place and TearDown can
    // destroy it before the globals are restored.
    std::optional<AIGameTestCharacterPool> characters_;
    CharListEntry* keptList_ = nullptr;
    int32_t keptListCount_ = 0;
    float keptFrameTime_ = 0.0f;
    AIManager manager_;
    ConvexEdge edges_[2];
    EdgeGroup* group_ = nullptr;
    AILevelData data_{};
    WorldInfo world_{};
    CharacterPool* pool_ = nullptr;
    CharacterParams params_{};
    CharListEntry entry_{};
    GamePadState pad_{};
    AIScriptInstance instance_{};
};

TEST_F(AIGamePathRows, ControllersTakeTheirKindTargetFlagsAndFrameRanges)
{
    EXPECT_EQ(Run("CnxController", {"edgegroup=bridge", "cutscene=gate", "on_flag=OBSTACLE_OPEN",
                                    "off_flag=OBSTACLE_CLOSED", "on_frames=10to5", "on_frames=15 to lastframe"}),
              1);
    AIPathController* c = Last();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->kind, kAIPathCutscene);
    EXPECT_EQ(c->target, &gObject);
    EXPECT_EQ(c->edgeGroup, group_);
    EXPECT_EQ(c->state & 0x700u, 0x200u); // open while on, not while off
    // 10 to 5 adds nothing; 15 to the last frame marks 15-20.
    EXPECT_EQ(OpenFrames(c), (std::vector<int32_t>{15, 16, 17, 18, 19, 20}));

    Run("CnxController", {"edgegroup=bridge", "gizmo=gate", "gizmo_output=2", "CheckVisible", "bothways",
                          "on_flag=OBSTACLE_CLOSED", "off_flag=OBSTACLE_OPEN", "on_frames=1tolastframe-1"});
    c = Last();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->kind, kAIPathGizmo);
    EXPECT_EQ(c->index, 2);
    // 0x100 from CheckVisible plus 0x400 from off_flag; OBSTACLE_CLOSED on the on side leaves
    // 0x200 clear.
    EXPECT_EQ(c->state & 0x700u, 0x500u);
    // Of 20 frames, "lastframe-1" is the 19th, so frames 1 to 19 are marked.
    EXPECT_EQ(OpenFrames(c).size(), 19u);

    Run("CnxController", {"edgegroup=bridge", "xzrange=4.5"});
    c = Last();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->kind, kAIPathNever);
    EXPECT_FLOAT_EQ(c->range, 4.5f);
    // One controller per row so far; the later ones haven't replaced the earlier ones.
    EXPECT_EQ(world_.pathControl->count, 3);
}

// The row reports done whether or not a controller was made, so the system's count is what tells
// the cases apart.
TEST_F(AIGamePathRows, NoControllerForAnUnknownGroupOrTarget)
{
    struct Case {
        std::vector<std::string> words;
    } cases[] = {
        {{"edgegroup=ford", "obstacle=gate"}},
        {{"edgegroup=bridge", "obstacle=door"}},
        {{"obstacle=gate"}},
        {{"edgegroup=bridge", "fakeanimid=3"}}, // only the timer of value 0
    };
    for (Case& c : cases)
        EXPECT_EQ(Run("CnxController", c.words), 1) << c.words[0];
    EXPECT_EQ(world_.pathControl->count, 0);
    Run("CnxController", {"edgegroup=bridge", "fakeanimid=0", "obstacle=gate"}); // the last kind word wins
    ASSERT_NE(Last(), nullptr);
    EXPECT_EQ(Last()->kind, kAIPathObstacle);
    // Without a world the row returns before creating anything, so the count keeps the 1 from the
    // obstacle controller.
    gCurrentWorld = nullptr;
    EXPECT_EQ(Run("CnxController", {"edgegroup=bridge", "obstacle=gate"}), 1);
    EXPECT_EQ(world_.pathControl->count, 1);
}

TEST_F(AIGamePathRows, EdgeGroupsBlockedAndFreedByName)
{
    // A bit set beforehand shows that blocking and unblocking leave the edge's other requirements
    // as they were.
    edges_[0].required = 0x1;
    Run("BlockEdgeGroup", {"name=BRIDGE", "permanent"});
    EXPECT_EQ(edges_[0].required, 0x1u | (1u << 30));
    EXPECT_EQ(edges_[1].required, 1u << 30);
    Run("BlockEdgeGroup", {"name=bridge", "FALSE"});
    EXPECT_EQ(edges_[0].required, 0x1u);
    EXPECT_EQ(edges_[1].required, 0u);
    // Neither an unknown name nor an empty row may change the edges of the existing group.
    Run("BlockEdgeGroup", {"name=ford"});
    Run("BlockEdgeGroup", {});
    EXPECT_EQ(edges_[1].required, 0u);
}

// Takes the conditions away one at a time, first free play and then the player index, before
// showing that the same row presses once both hold.
TEST_F(AIGamePathRows, CharacterSwitchingOnlyInFreePlay)
{
    CharacterInstance* c = Player();
    gSwitchState.freePlay = 0;
    EXPECT_EQ(Run("CycleCharacter", {"SingleSwitch"}, c), 1);
    EXPECT_EQ(pad_.words[1], 0u);
    gSwitchState.freePlay = 1;
    c->playerIndex = -1; // not a player's character
    EXPECT_EQ(Run("CycleCharacter", {"SingleSwitch"}, c), 1);
    EXPECT_EQ(pad_.words[1], 0u);
    c->playerIndex = 0;
    EXPECT_EQ(Run("CycleCharacter", {"SingleSwitch"}, c), 1);
    EXPECT_EQ(pad_.words[1], kSwitchNextButtons);
    // The press stays in the pad's word until cleared, and would otherwise be taken for one from
    // the next row.
    pad_.words[1] = 0;
    EXPECT_EQ(Run("CycleCharacter", {}, c), 1); // neither a single switch nor a speed
    EXPECT_EQ(pad_.words[1], 0u);
}

TEST_F(AIGamePathRows, CharacterSwitchingForSpeedPressesOnceTheIntervalIsPast)
{
    CharacterInstance* c = Player();
    gSwitchState.freePlay = 1;
    Game_FrameTime = 0.5f;
    // A minimum speed the character's run speed (3) already reaches: nothing to do.
    EXPECT_EQ(Run("CycleCharacter", {"min_speed=2", "time=0.25"}, c), 1);
    EXPECT_EQ(pad_.words[1], 0u);
    // Faster than it runs: the timer passes the interval and the buttons are pressed.
    EXPECT_EQ(Run("CycleCharacter", {"min_speed=4", "time=0.25"}, c), 1);
    EXPECT_EQ(pad_.words[1], kSwitchNextButtons);
    // A press starts the interval again from 0.
    EXPECT_FLOAT_EQ(instance_.scratchValues[2], 0.0f);
    pad_.words[1] = 0;
    EXPECT_EQ(Run("CycleCharacter", {"min_speed=4", "time=1"}, c), 1);
    EXPECT_EQ(pad_.words[1], 0u); // half a second of a one-second interval
    // The timer began at 0 for this run because the row resets it on a first call, then gained one
    // frame of 0.5.
    EXPECT_FLOAT_EQ(instance_.scratchValues[2], 0.5f);
}

TEST_F(AIGamePathRows, AbilityPressesAskForAnotherCharacterTwiceASecondInFreePlayOnly)
{
    CharacterInstance* c = Player();
    Game_FrameTime = 0.25f;
    float timer = 0.0f;
    gSwitchState.freePlay = 0;
    for (int32_t i = 0; i < 4; ++i)
        AIGame_AbilityPresses(c, &timer);
    EXPECT_EQ(pad_.words[1], 0u);
    // Outside free play the four calls leave the timer as it was, so they don't use up the wait.
    EXPECT_EQ(timer, 0.0f);
    gSwitchState.freePlay = 1;
    std::vector<int32_t> pressedOn;
    for (int32_t i = 1; i <= 8; ++i) {
        pad_.words[1] = 0;
        AIGame_AbilityPresses(c, &timer);
        if (pad_.words[1] == kSwitchNextButtons)
            pressedOn.push_back(i);
    }
    // The first call takes the timer to -0.25 and presses. From 0.5 it then goes to 0.25, to 0,
    // which isn't below zero, and to -0.25 on the fourth call, so presses come three calls apart.
    EXPECT_EQ(pressedOn, (std::vector<int32_t>{1, 4, 7}));
    // A null character is turned away before the timer is touched.
    AIGame_AbilityPresses(nullptr, &timer);
}

} // namespace
