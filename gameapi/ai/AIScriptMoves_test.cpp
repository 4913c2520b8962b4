/*
 * Drives the script movement commands one frame at a time and checks the order or goal they leave
 * behind. A shared fixture wires one character, its script instance, a level and a player
 * together, and puts stub accessors in the global character table. Tests start a line with a first
 * call, move the character or its target by hand, then call again to see when the line finishes.
 * No brain or character update runs in between, so progress that a running task would report has
 * to be written in by the test. Results are read from the goal fields, the low four bits of the AI
 * flags (the goal mode) and the brain's task list.
 */
#include "gameapi/ai/AIScriptMoves.h"

#include "gameapi/ai/AIBuiltInTables.h"
#include "gameapi/ai/AIData.h"
#include "gameapi/ai/AITasks.h"
#include "gameapi/framework/ShortString.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

// The accessor table takes plain function pointers, which can't carry state, so the stubs read
// these globals. SetUp resets them so that one test's values don't reach the next.
uint16_t gYaw = 0;
uint8_t gIndex = 255;
float gSpeed = 0.0f;
uint16_t Yaw(AICreature*) { return gYaw; }
uint8_t Index(AICreature*) { return gIndex; }
float Speed(AICreature*) { return gSpeed; }
float Radius(AICreature*) { return 0.75f; }
// The comparison is case-sensitive, and 16 is the "not a gait word" answer that callers test for.
int32_t Gait(const char* word)
{
    const std::string w = word;
    return w == "WALK" ? 1 : w == "TIPTOE" ? 2 : w == "RUN" ? 0 : 16;
}

// The path task a wrapper on the brain's root carries, or null.
const Task_PathToLocator* WrappedPath(const AITask* t)
{
    // The type tags are checked before the cast because the task list holds base pointers; the
    // cast is valid only for a path task.
    if (!t || t->type != kTaskScriptWrapper || !t->subTasks.head || t->subTasks.head->type != kTaskPathToLocator)
        return nullptr;
    return static_cast<const Task_PathToLocator*>(t->subTasks.head);
}

class Moves : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The accessor table is global and some tests replace further entries, such as the
        // position setter, so the whole table is saved here and put back in TearDown.
        saved_ = gAICharacterAccess;
        gAICharacterAccess.yaw = Yaw;
        gAICharacterAccess.index = Index;
        gAICharacterAccess.playerIndex = Index; // "indexed" names take the player index
        gAICharacterAccess.speed = Speed;
        gAICharacterAccess.radius = Radius;
        AIHook_GaitFromWord = Gait;
        gYaw = 0;
        gIndex = 255;
        gSpeed = 0.0f;
        ai_ = AICreatureAI{};
        creature_.ai = &ai_;
        creature_.scriptInstance = &instance_;
        instance_.character = &creature_;
        instance_.spawnerIndex = 255;
        system_.levelData = &manager_;
        // The x of 10 is what the follow test expects as its goal point.
        player_.position[0] = 10.0f;
        playerSlot_.character = &player_;
        system_.firstPlayer = &playerSlot_;
    }
    void TearDown() override
    {
        gAICharacterAccess = saved_;
        AIHook_GaitFromWord = nullptr;
        gAIScriptFrameTime = 0.0f;
    }
    AIConvexLocator* Locator(const char* name, float x, float z)
    {
        auto* l = new AIConvexLocator();
        l->name = ShortString_Create(name);
        const float at[3] = {x, 0.0f, z};
        l->SetPosition(at);
        // Commands look locators up by name in the level's list, so a locator has to be on it
        // before a line that names it starts.
        manager_.locators.Append(l);
        return l;
    }
    // Runs a command as the runner does: first call, then later frames.
    int32_t Call(AIScriptHandler handler, std::initializer_list<const char*> words, int32_t first, float dt = 0.1f)
    {
        // Only a first call takes new words and clears the per-line state. Later frames pass the
        // first call's words again, so the list given with first = 0 is ignored and is usually
        // left empty.
        if (first) {
            words_.clear();
            for (const char* w : words)
                words_.push_back(w);
            // Pointers are taken in a second loop, once all the words are stored: growing the
            // vector can move the strings and leave earlier pointers dangling.
            ptrs_.clear();
            for (std::string& w : words_)
                ptrs_.push_back(w.data());
            instance_.scratchBytes[0] = instance_.scratchBytes[1] = 0;
            instance_.waitTime = 0.0f;
            instance_.offset = 0.0f;
            instance_.lineWord = 0;
            instance_.lineObject = nullptr;
        }
        // Handlers take no time argument; waits count down by this global, so it must be set
        // before the call.
        gAIScriptFrameTime = dt;
        return handler(&system_, &instance_, &creature_, ptrs_.data(), int32_t(ptrs_.size()), first);
    }

    AICharacterAccess saved_;
    AIManager manager_;
    AISystem system_{};
    AICharacter player_{};
    AIPlayer playerSlot_{};
    AICreatureAI ai_{};
    AICreature creature_{};
    AIScriptInstance instance_{};
    std::vector<std::string> words_;
    // Points into words_, so it must be refilled whenever that changes.
    std::vector<char*> ptrs_;
};

TEST_F(Moves, FaceOpponentEndsWhenFacingWithinItsTolerance)
{
    AICreature opponent{};
    opponent.position[2] = 10.0f; // straight ahead: yaw 0
    creature_.opponent = &opponent;
    // Angles are 16-bit, 65536 to a turn, so five degrees is about 910.2 units. 909 finishes and
    // 910 does not, and the same limit holds on the other side of zero, where 65536 - 909 stands
    // for -909.
    struct Case {
        uint16_t yaw;
        int32_t finished;
    } cases[] = {{909, 1}, {910, 0}, {uint16_t(65536 - 909), 1}, {uint16_t(65536 - 910), 0}};
    for (const Case& c : cases) {
        gYaw = c.yaw;
        EXPECT_EQ(Call(AIAction_FaceOpponent, {"endwhenfacing"}, 1), c.finished) << c.yaw;
        EXPECT_FLOAT_EQ(creature_.facingTarget[2], 10.0f);
    }
    // A wait runs out; an offset faces the point beside the target.
    gYaw = 20000;
    // The first call's frame counts towards the wait: 0.25 goes to 0.15, then 0.05, and the third
    // call runs it out. With the character at the origin and the target at z = 10, the sideways
    // vector is (10, 0, 0), which gives 2 after scaling.
    EXPECT_EQ(Call(AIAction_FaceOpponent, {"0.25", "faceoffset=2"}, 1), 0);
    EXPECT_FLOAT_EQ(creature_.facingTarget[0], 2.0f); // (z_t - z_c, 0, x_c - x_t) normalised, times 2
    EXPECT_EQ(Call(AIAction_FaceOpponent, {}, 0), 0);
    EXPECT_EQ(Call(AIAction_FaceOpponent, {}, 0), 1);
}

TEST_F(Moves, GoToLocatorIndexedNamesAndArrival)
{
    AIConvexLocator* plain = Locator("Post", 0.0f, 5.0f);
    AIConvexLocator* second = Locator("post_2", 3.0f, 0.0f);
    // Index 2 turns "Post" into "Post_2", which finds "post_2" because the lookup ignores case.
    // With 255 further down, the same words find the plain locator.
    gIndex = 2;
    EXPECT_EQ(Call(AIAction_GoToLocator, {"indexed", "name", "Post"}, 1), 0);
    EXPECT_EQ(instance_.lineObject, second);
    EXPECT_FLOAT_EQ(creature_.goalPoint[0], 3.0f);
    EXPECT_EQ(creature_.aiFlags & 0xF, 1u);
    gIndex = 255;
    EXPECT_EQ(Call(AIAction_GoToLocator, {"indexed", "name", "Post"}, 1), 0);
    EXPECT_EQ(instance_.lineObject, plain);
    // Without wait words the line ends on the frame after the arrival frame.
    EXPECT_EQ(Call(AIAction_GoToLocator, {}, 0), 0); // on the way
    creature_.position[2] = 5.0f;
    EXPECT_EQ(Call(AIAction_GoToLocator, {}, 0), 0); // arrival
    EXPECT_EQ(Call(AIAction_GoToLocator, {}, 0), 1);
    // An unknown name finishes at once.
    EXPECT_EQ(Call(AIAction_GoToLocator, {"name", "Nowhere"}, 1), 1);
}

TEST_F(Moves, GoToLocatorQueuesOnTheBrainAndGoesOn)
{
    AIConvexLocator* post = Locator("Post", 0.0f, 5.0f);
    alignas(16) static unsigned char nodeBytes[512] = {};
    // A non-null node is what sends the command to the brain instead of the standing order; the
    // end of the test clears it to take the other way.
    post->node = reinterpret_cast<ConvexNode*>(nodeBytes); // queued, never run here
    Brain brain(&creature_);
    creature_.brain = &brain;
    // An earlier task makes the two forms differ: "queue" leaves two tasks on the root, and the
    // plain form leaves one.
    brain.root.AddSubTask(new Task_Wander, 0);
    EXPECT_EQ(Call(AIAction_GoToLocator, {"name", "Post", "queue"}, 1), 1); // the script goes on at once
    ASSERT_EQ(brain.root.subTasks.count, 2);
    EXPECT_EQ(brain.root.subTasks.head->type, uint32_t(kTaskWander)); // earlier tasks kept
    ASSERT_NE(WrappedPath(brain.root.subTasks.tail), nullptr);
    EXPECT_EQ(WrappedPath(brain.root.subTasks.tail)->locator, post);
    EXPECT_EQ(WrappedPath(brain.root.subTasks.tail)->arrival, uint32_t(kArriveRadius));
    // Without "queue" the new path replaces them.
    EXPECT_EQ(Call(AIAction_GoToLocator, {"name", "post"}, 1), 0);
    ASSERT_EQ(brain.root.subTasks.count, 1);
    EXPECT_EQ(WrappedPath(brain.root.subTasks.head)->locator, post);
    // While the task runs, each frame marks goal mode 8 so the character's
    // update steps the brain's own tasks towards the locator.
    EXPECT_EQ(creature_.aiFlags & 0xF, 8u);
    EXPECT_FLOAT_EQ(creature_.goalPoint[2], 5.0f);
    // Clearing the mode bits shows that the next call sets them again, rather than leaving the old
    // value to be read.
    creature_.aiFlags &= ~0xFu;
    // The task reports through the completion word.
    EXPECT_EQ(Call(AIAction_GoToLocator, {}, 0), 0);
    EXPECT_EQ(creature_.aiFlags & 0xF, 8u);
    EXPECT_EQ(brain.root.subTasks.count, 1) << "the brain's tasks stay";
    // Stands for the task reporting its end. The command must also reset the word to 0, or a later
    // line would see the old result.
    instance_.completion = 2;
    EXPECT_EQ(Call(AIAction_GoToLocator, {}, 0), 1);
    EXPECT_EQ(instance_.completion, 0u);
    // A locator off the graph is walked to by the standing order instead.
    post->node = nullptr;
    EXPECT_EQ(Call(AIAction_GoToLocator, {"name", "Post"}, 1), 0);
    EXPECT_FLOAT_EQ(creature_.goalPoint[2], 5.0f);
    // The brain is a local, so the character must let go of it before it is destroyed.
    creature_.brain = nullptr;
}

TEST_F(Moves, FollowPathHandsTheBrainOneWanderTaskAndNeverFinishes)
{
    EXPECT_EQ(Call(AIAction_FollowPath, {"run"}, 1), 1); // no brain: finishes at once
    Brain brain(&creature_);
    creature_.brain = &brain;
    brain.root.AddSubTask(new Task_Follow, 0);
    // "param2" is read from this slot, so the look-ahead becomes 1.5.
    instance_.params[2] = 1.5f;
    EXPECT_EQ(Call(AIAction_FollowPath, {"run", "lookahead=param2", "changerate=0.4"}, 1), 0);
    ASSERT_EQ(brain.root.subTasks.count, 1); // earlier tasks deleted
    ASSERT_EQ(brain.root.subTasks.head->type, uint32_t(kTaskWander));
    const auto* w = static_cast<const Task_Wander*>(brain.root.subTasks.head);
    EXPECT_EQ(w->speedLevel, 4u);
    EXPECT_FLOAT_EQ(w->lookAhead, 1.5f);
    EXPECT_FLOAT_EQ(w->jitter, 0.4f);
    EXPECT_EQ(w->modeFlags, 0u);
    EXPECT_EQ(creature_.aiFlags & 0xF, 8u);
    // Later frames keep the same task.
    creature_.aiFlags &= ~0xFu;
    EXPECT_EQ(Call(AIAction_FollowPath, {}, 0), 0);
    // The same pointer shows that later frames only mark the goal mode and don't build a new task.
    EXPECT_EQ(brain.root.subTasks.head, w);
    EXPECT_EQ(creature_.aiFlags & 0xF, 8u);
    // Defaults: walk, 0.8 ahead, 0.2 change rate.
    EXPECT_EQ(Call(AIAction_FollowPath, {"walk"}, 1), 0);
    // The new first call replaced the earlier task, so the task is fetched again and w must no
    // longer be used.
    const auto* d = static_cast<const Task_Wander*>(brain.root.subTasks.head);
    EXPECT_EQ(d->speedLevel, 3u);
    EXPECT_FLOAT_EQ(d->lookAhead, 0.8f);
    EXPECT_FLOAT_EQ(d->jitter, 0.2f);
    creature_.brain = nullptr;
}

TEST_F(Moves, GoToOriginWalksBackThenWaits)
{
    instance_.spawnerIndex = 255;
    EXPECT_EQ(Call(AIAction_GoToOrigin, {}, 1), 1); // no spawner
    instance_.spawnerIndex = 3;
    EXPECT_EQ(Call(AIAction_GoToOrigin, {}, 1), 1); // past the (empty) spawner list, no hook
    // Static, so that the hook can return it without a capture; a capturing lambda would not
    // convert to a function pointer.
    static const float home[3] = {4.0f, 0.0f, 0.0f};
    AIHook_GetOrigin = [](AISystem*, AICreature*) { return home; };
    EXPECT_EQ(Call(AIAction_GoToOrigin, {"waittime=0.15", "goalrange=0.5"}, 1), 0);
    EXPECT_FLOAT_EQ(creature_.goalPoint[0], 4.0f);
    EXPECT_EQ(creature_.aiFlags & 0xF, 1u);
    EXPECT_FLOAT_EQ(creature_.goalRadius, 0.5f);
    EXPECT_EQ(Call(AIAction_GoToOrigin, {}, 0), 0); // on the way
    // This is 0.3 from the origin point, inside the limit of 0.5 + 0.1.
    creature_.position[0] = 3.7f;                    // within goal range + 0.1
    EXPECT_EQ(Call(AIAction_GoToOrigin, {}, 0), 0);  // 0.15 - 0.1 left
    EXPECT_FLOAT_EQ(creature_.facingTarget[2], 1.0f); // faces the spawn heading
    EXPECT_EQ(Call(AIAction_GoToOrigin, {}, 0), 0);  // clamped at 0
    // The line ends on the frame after the wait reaches 0, so 0.15 takes three frames once
    // arrived: 0.05 left, 0 left, finished.
    EXPECT_EQ(Call(AIAction_GoToOrigin, {}, 0), 1);
    // A bare word is the goal radius; the default is 0.2.
    EXPECT_EQ(Call(AIAction_GoToOrigin, {"WALK"}, 1), 0);
    EXPECT_FLOAT_EQ(creature_.goalRadius, 0.2f);
    // This hook is outside the saved accessor table and TearDown doesn't clear it, so the test
    // does.
    AIHook_GetOrigin = nullptr;
}

TEST_F(Moves, MoveAwayFromPlayer2KeepsAwayFromTheSecondPlayer)
{
    EXPECT_EQ(Call(AIAction_MoveAwayFromPlayer2, {"3", "face"}, 1), 0); // no player 2: stays, no goal
    EXPECT_EQ(creature_.aiFlags & 0xF, 0u);
    AICharacter second{};
    second.position[2] = -6.0f;
    AIPlayer slot{&second, nullptr};
    system_.secondPlayer = &slot;
    // The line began with no second player and now finds one, so the target is looked up again on
    // later frames. This line still has "face", which gives mode 2 and a facing point; the line
    // without it below gives mode 4.
    EXPECT_EQ(Call(AIAction_MoveAwayFromPlayer2, {}, 0), 0);
    EXPECT_FLOAT_EQ(creature_.goalPoint[2], -6.0f);
    EXPECT_EQ(creature_.aiFlags & 0xF, 2u);
    EXPECT_FLOAT_EQ(creature_.facingTarget[2], -6.0f);
    EXPECT_EQ(Call(AIAction_MoveAwayFromPlayer2, {"5"}, 1), 0);
    EXPECT_EQ(creature_.aiFlags & 0xF, 4u);
    EXPECT_FLOAT_EQ(creature_.goalRadius, 5.0f);
    system_.secondPlayer = nullptr;
}

TEST_F(Moves, SetLocatorChoosesWhatGoToLocatorTeleportsTo)
{
    AIConvexLocator* post = Locator("Post_1", 0.0f, 5.0f);
    static float moved[3];
    // The locator's x and y are 0, so starting at -1 makes a missing write visible. The array is
    // static and keeps its values between runs, hence the assignment here.
    moved[0] = moved[1] = moved[2] = -1.0f;
    gAICharacterAccess.setPosition = [](AICreature*, const float* p) {
        moved[0] = p[0];
        moved[1] = p[1];
        moved[2] = p[2];
    };
    gIndex = 1;
    EXPECT_EQ(Call(AIAction_SetLocator, {"indexed", "name=Post"}, 1), 1);
    EXPECT_EQ(instance_.chosenLocator, post);
    // This line names no locator; it uses the one stored on the instance, which the per-line reset
    // in Call leaves alone.
    EXPECT_EQ(Call(AIAction_GoToLocator, {"teleport"}, 1), 1);
    EXPECT_FLOAT_EQ(moved[2], 5.0f);
}

TEST_F(Moves, RandomAngleIsClampedToHalfATurn)
{
    EXPECT_EQ(AIScript_RandomAngleUnits("400"), 128);
    // 35 degrees is 35 * 256 / 360 = 24.9 units, cut down to 24. 400 degrees would be 284 and
    // stops at 128, and negative angles become 0.
    EXPECT_EQ(AIScript_RandomAngleUnits("35"), 24);
    EXPECT_EQ(AIScript_RandomAngleUnits("-10"), 0);
}

TEST_F(Moves, GoalsOfTheFollowCircleAndMoveAwayCommands)
{
    AICreature opponent{};
    opponent.position[0] = 4.0f;
    opponent.moveRadius = 0.5f;
    creature_.opponent = &opponent;
    ai_.direction = 0;
    // The direction bit starts clear and two REVERSE words leave it clear, so a word that merely
    // set the bit would fail here. The number is the goal radius, while the target radius comes
    // from the opponent's move radius.
    EXPECT_EQ(Call(AIAction_CircleOpponent, {"REVERSE", "REVERSE", "3"}, 1), 0);
    EXPECT_EQ(ai_.direction & kAICircleClockwise, 0u);
    EXPECT_EQ(creature_.aiFlags & 0xF, 3u);
    EXPECT_FLOAT_EQ(creature_.goalRadius, 3.0f);
    EXPECT_FLOAT_EQ(creature_.targetRadius, 0.5f);

    creature_.gait = 2;
    EXPECT_EQ(Call(AIAction_FollowPlayer, {"ignore_radius"}, 1), 0);
    EXPECT_FLOAT_EQ(creature_.goalPoint[0], 10.0f);
    EXPECT_FLOAT_EQ(creature_.targetRadius, 0.0f);
    EXPECT_EQ(creature_.gait, 2); // no gait word: left alone
    EXPECT_EQ(Call(AIAction_FollowPlayer, {"WALK"}, 1), 0);
    EXPECT_EQ(creature_.gait, 1);

    // Moving away ends at the goal range.
    EXPECT_EQ(Call(AIAction_MoveAwayFromOpponent, {"endatgoalrange", "5"}, 1), 0);
    EXPECT_EQ(creature_.aiFlags & 0xF, 4u);
    // The distance goes from 4, short of the range of 5, to exactly 5, so reaching the range is
    // enough to finish.
    opponent.position[0] = 5.0f;
    EXPECT_EQ(Call(AIAction_MoveAwayFromOpponent, {}, 0), 1);
    creature_.opponent = nullptr;
    EXPECT_EQ(Call(AIAction_RetreatFromOpponent, {}, 1), 0); // no opponent: stays
    EXPECT_FLOAT_EQ(creature_.goalRadius, 1.0f);
}

TEST_F(Moves, SettingsTakeValuesOrTheirDefaults)
{
    EXPECT_EQ(Call(AIAction_SetMoveRadius, {"default"}, 1), 1);
    EXPECT_FLOAT_EQ(creature_.moveRadius, 1.5f);
    EXPECT_EQ(Call(AIAction_SetMoveRadius, {"2.5"}, 1), 1);
    EXPECT_FLOAT_EQ(creature_.moveRadius, 2.5f);
    EXPECT_EQ(Call(AIAction_SetMoveRadius, {"9"}, 0), 1); // later calls change nothing
    EXPECT_FLOAT_EQ(creature_.moveRadius, 2.5f);
    // Slot 0 holds the view distance and slot 1 the hearing distance; the array is static so that
    // the accessor lambda needs no capture.
    static float perception[4];
    gAICharacterAccess.perception = [](AICreature*, int32_t which) { return &perception[which]; };
    EXPECT_EQ(Call(AIAction_SetHearDistance, {}, 1), 1);
    EXPECT_FLOAT_EQ(perception[1], 1.0f);
    EXPECT_EQ(Call(AIAction_SetViewDistance, {"12"}, 1), 1);
    EXPECT_FLOAT_EQ(perception[0], 12.0f);
}

TEST_F(Moves, FormationMembersFollowToTheirPlaces)
{
    AIFormation* f = AIFormation_Create(3, 2.0f, 1.0f, 0x9);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->type, 0x1u); // the move bit is kept clear
    EXPECT_EQ(AIFormation_Create(0, 1.0f, 1.0f, 0), nullptr);
    f->flags = kAIFormationActive;
    f->pointCount = 1;
    f->points[0] = AIFormationPoint{{5.0f, 0.0f, 5.0f}, 0, 1, 0};
    AIScriptInstance commander{};
    f->commander = &commander;
    instance_.formation = f;
    // With a spacing of 2 around the point at x = 5, rank 0 stands on the point, rank 1 at 5 - 2 =
    // 3 and rank 2 at 5 + 2 = 7. Reverse swaps the two sides. Three across puts all three ranks in
    // one row, so z stays 5.
    struct Case {
        uint8_t rank;
        bool reverse;
        float x;
    } cases[] = {{0, false, 5.0f}, {1, false, 3.0f}, {2, false, 7.0f}, {1, true, 7.0f}, {2, true, 3.0f}};
    // Far from the formation, so a target passed through unchanged can't be mistaken for a
    // formation place.
    const float elsewhere[3] = {100.0f, 0.0f, 100.0f};
    for (const Case& c : cases) {
        instance_.formationRank = c.rank;
        f->flags = kAIFormationActive | (c.reverse ? kAIFormationReverse : 0);
        AIScriptInstance_SetOrder(&instance_, elsewhere, 1.0f, 1, 2.0f, nullptr, 0);
        EXPECT_FLOAT_EQ(instance_.orderTarget[0], c.x) << int(c.rank) << c.reverse;
        EXPECT_FLOAT_EQ(instance_.orderTarget[2], 5.0f);
        EXPECT_EQ(instance_.orderWord & kAIOrderModeMask, 1u);
        EXPECT_NE(instance_.orderWord & kAIOrderPlaced, 0u);
        EXPECT_EQ(instance_.lookAt, instance_.lookTarget);
    }
    // Outside an active formation the order is kept as given.
    f->flags = 0;
    AIScriptInstance_SetOrder(&instance_, elsewhere, 1.0f, 3, 2.0f, nullptr, 7);
    EXPECT_FLOAT_EQ(instance_.orderTarget[0], 100.0f);
    EXPECT_EQ(instance_.orderD, 7u);
    EXPECT_FLOAT_EQ(creature_.goalRadius, 2.0f);
    // The record comes from a shared pool of sixteen and points to the local commander, so it is
    // given back before the test ends.
    AIFormation_Free(f);
}

} // namespace
