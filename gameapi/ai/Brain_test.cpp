/*
 * The tests drive a brain through its functions and read back its order queue, behaviour, speed
 * level and group state. BrainTest holds one creature with a registered brain, and ScriptedTask
 * orders write their starts, updates and deletions to a shared log, so that a test can compare the
 * exact sequence of calls. GroupActions registers three creatures in one manager and calls the
 * script actions with word lists. In both fixtures a brain is created on its creature first, then
 * registered, and deleted in TearDown while the creature and the manager still exist.
 */
#include "gameapi/ai/Brain.h"

#include "gameapi/ai/AIBehaviour.h"
#include "gameapi/ai/AIBuiltInTables.h"
#include "gameapi/ai/AIData.h"
#include "gameapi/ai/AIGroup.h"
#include "gameapi/ai/AITasks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// An order that answers a scripted result each update and counts its calls.
class ScriptedTask : public AITask {
public:
    // The log is borrowed and is written to up to the destructor, so it must outlive the task.
    ScriptedTask(std::vector<std::string>* log, std::string name, std::vector<uint32_t> results)
        : AITask(99), log_(log), name_(std::move(name)), results_(std::move(results))
    {
    }
    ~ScriptedTask() override { log_->push_back(name_ + " deleted"); }
    void Start() override
    {
        log_->push_back(name_ + " start");
        AITask::Start();
    }
    uint32_t Update(Brain*, const float*) override
    {
        log_->push_back(name_ + " update");
        // An empty script answers kTaskRunning without end. A task made with {kTaskDone} finishes
        // on its first update, and one made with {} never finishes.
        const uint32_t r = results_.empty() ? kTaskRunning : results_.front();
        if (!results_.empty())
            results_.erase(results_.begin());
        return r;
    }

private:
    std::vector<std::string>* log_;
    std::string name_;
    std::vector<uint32_t> results_;
};

class BrainTest : public ::testing::Test {
protected:
    // The ASSERT leaves SetUp when no brain was made, so Brain_Register is not called with null.
    void SetUp() override
    {
        creature.ai = &ai;
        brain = Brain_Create(&creature);
        ASSERT_NE(brain, nullptr);
        Brain_Register(brain, &manager);
    }
    // The brain goes here and not later, because orders deleted with it still write to the log,
    // and the log is the first member to be destroyed after TearDown. If SetUp failed the pointer
    // is null, and deleting null does nothing.
    void TearDown() override { delete brain; }
    uint32_t Frame()
    {
        const float dt = 1.0f / 30.0f;
        return brain->root.Update(brain, &dt);
    }

    AIManager manager;
    AICreatureAI ai{};
    AICreature creature{};
    Brain* brain = nullptr;
    std::vector<std::string> log;
};

} // namespace

TEST_F(BrainTest, TheRootRunsItsOrdersAsAQueue)
{
    EXPECT_EQ(Frame(), kTaskDone) << "no orders";
    EXPECT_EQ(Frame(), kTaskDone);

    // The first order finishes: the second starts and runs in that frame.
    brain->root.AddSubTask(new ScriptedTask(&log, "a", {kTaskDone}), 0);
    // After its one scripted answer "b" has an empty script and so keeps running, which lets the
    // next step find it still queued.
    brain->root.AddSubTask(new ScriptedTask(&log, "b", {kTaskRunning}), 0);
    EXPECT_EQ(Frame(), kTaskRunning);
    EXPECT_EQ(log, (std::vector<std::string>{"a start", "a update", "a deleted", "b start", "b update"}));
    EXPECT_EQ(brain->root.subTasks.count, 1);

    // An order put in front runs next; the old one resumes without a restart.
    log.clear();
    // The last argument chooses the end of the queue: 0 appends, 1 puts the order in front.
    brain->root.AddSubTask(new ScriptedTask(&log, "front", {kTaskDone}), 1);
    EXPECT_EQ(Frame(), kTaskRunning);
    EXPECT_EQ(log, (std::vector<std::string>{"front start", "front update", "front deleted", "b update"}));

    // A failed head: the parent fails and the orders behind it stay queued.
    brain->root.ClearSubTasks();
    // The log is cleared after ClearSubTasks and not before, because removing "b" writes "b
    // deleted" to it.
    log.clear();
    brain->root.AddSubTask(new ScriptedTask(&log, "bad", {kTaskFailed}), 0);
    brain->root.AddSubTask(new ScriptedTask(&log, "later", {}), 0);
    EXPECT_EQ(Frame(), kTaskFailed);
    // The one order left is "later". It has no line in the log, so it was neither started nor
    // updated in the failing frame.
    EXPECT_EQ(brain->root.subTasks.count, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"bad start", "bad update", "bad deleted"}));
}

TEST_F(BrainTest, RemovingATaskThatIsNotASubTaskDoesNothing)
{
    // This task is never added to the root, so the test still owns it and deletes it itself. The
    // empty log shows that RemoveSubTask did not delete it.
    ScriptedTask* stray = new ScriptedTask(&log, "stray", {});
    brain->root.RemoveSubTask(stray);
    EXPECT_TRUE(log.empty());
    delete stray;
    // Deleting a running task drops its sub-tasks without their Stop.
    AITask* parent = new Task_ScriptWrapper;
    parent->AddSubTask(new ScriptedTask(&log, "child", {}), 0);
    parent->Start();
    delete parent;
    // The log was not cleared, so the stray's line comes first. There is no "child start", because
    // only the parent was started and no update ran.
    EXPECT_EQ(log, (std::vector<std::string>{"stray deleted", "child deleted"}));
}

TEST_F(BrainTest, TaskRecordsComeBackToTheirSizeClass)
{
    AITask* a = new Task_Wander;
    delete a;
    // The count is read after the first record was made, so it already includes that record. If
    // the second Task_Wander takes the freed one, the count stays the same.
    const uint64_t carved = TaskPool_CarvedCount();
    AITask* b = new Task_Wander;
    EXPECT_EQ(static_cast<void*>(b), static_cast<void*>(a)) << "the freed record is reused";
    EXPECT_EQ(TaskPool_CarvedCount(), carved);
    AITask* c = new Task_Traverse;
    EXPECT_NE(static_cast<void*>(c), static_cast<void*>(b));
    delete b;
    delete c;
}

TEST_F(BrainTest, SpeedLevelsKeepTheirHysteresis)
{
    // The level depends on the previous one near each limit. At r - 0.02 a brain coming from level
    // 2 keeps 2, while at r + 0.02 one coming from level 0 gets only 1.
    const float r = 0.25f;
    struct Case {
        uint32_t previous;
        float distance;
        uint32_t expected;
    } cases[] = {
        {3, r + 0.02f, 1},  // no level 2 on the way down from 3
        {0, r + 0.02f, 1},
        {0, r + 0.04f, 2},
        {4, r + 0.475f, 4}, // 4 holds down to r + 0.47
        {4, r + 0.46f, 3},
        {0, r + 0.52f, 3},
        {2, r - 0.02f, 2},
        {2, r - 0.04f, 1},
    };
    // The previous level is set for each row because the call overwrites it with its result. The
    // call takes the squared distance: for the row r + 0.46 that is 0.71 * 0.71 = 0.5041, below
    // the 0.72 at which level 4 still holds, so the result is 3.
    for (const Case& c : cases) {
        brain->previousSpeedLevel = c.previous;
        const float d2 = c.distance * c.distance;
        Brain_UpdateSpeedLevel(brain, &d2, &r);
        EXPECT_EQ(brain->speedLevel, c.expected) << c.previous << " at " << c.distance;
        EXPECT_EQ(brain->previousSpeedLevel, c.expected);
    }
    // A radius below 0.0002 uses the fixed threshold.
    const float tiny = 0.0f, d2 = 0.0001f * 0.0001f;
    brain->previousSpeedLevel = 0;
    Brain_UpdateSpeedLevel(brain, &d2, &tiny);
    EXPECT_EQ(brain->speedLevel, 1u);
}

TEST_F(BrainTest, StandingOrdersByMode)
{
    const uint32_t follow = 1, wander = 4, none = 6, direct = 7;
    Brain_SetMode(brain, &follow);
    AITask* first = brain->root.subTasks.head;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->type, uint32_t(kTaskFollow));
    // The order is started by hand, without an update of the root. That gives it a state and two
    // sub-tasks, which would be lost if setting the same mode again replaced it.
    first->Start();
    EXPECT_EQ(first->subTasks.count, 2) << "path generation and traversal";
    Brain_SetMode(brain, &follow);
    EXPECT_EQ(brain->root.subTasks.head, first);
    EXPECT_EQ(first->state, uint32_t(kTaskRunning));
    EXPECT_EQ(first->subTasks.count, 2);

    Brain_SetMode(brain, &direct);
    AIBehaviour* behaviour = brain->behaviour;
    ASSERT_NE(behaviour, nullptr);
    EXPECT_STREQ(behaviour->GetName(), "Direct To Target");
    Brain_SetMode(brain, &none);
    EXPECT_EQ(brain->behaviour, behaviour) << "mode 6 changes nothing";

    Brain_SetMode(brain, &follow);
    // Changing from the steering mode to a standing order also removes the behaviour that the
    // steering mode had made.
    EXPECT_EQ(brain->behaviour, nullptr);
    Brain_SetMode(brain, &wander);
    ASSERT_EQ(brain->root.subTasks.count, 1);
    EXPECT_EQ(brain->root.subTasks.head->type, uint32_t(kTaskWander));
    const uint32_t odd = 42;
    Brain_SetMode(brain, &odd);
    EXPECT_EQ(brain->root.subTasks.head->type, uint32_t(kTaskWander));
    // A null brain must be accepted; the test only needs the call to return.
    Brain_SetMode(nullptr, &follow);

    Brain_FollowGroupFormation(brain);
    ASSERT_EQ(brain->root.subTasks.count, 1);
    EXPECT_EQ(brain->root.subTasks.head->type, uint32_t(kTaskFollowGroup));
}

TEST_F(BrainTest, BehavioursAreMadeByKindAndListed)
{
    // Two variables hold the value 4, so the second call passes another address with the same
    // kind. Keeping the behaviour therefore depends on comparing the values, not the pointers.
    const uint32_t wander = 4, same = 4, retreat = 6, bad = 9;
    Brain_SetBehaviour(&manager, &brain->behaviour, &wander);
    AIBehaviour* w = brain->behaviour;
    ASSERT_NE(w, nullptr);
    Brain_SetBehaviour(&manager, &brain->behaviour, &same);
    EXPECT_EQ(brain->behaviour, w);
    EXPECT_EQ(manager.behaviours.count, 1u);
    Brain_SetBehaviour(&manager, &brain->behaviour, &retreat);
    EXPECT_STREQ(brain->behaviour->GetName(), "Retreat");
    // The count stays at 1 because the old behaviour leaves the manager's list when the new one
    // joins it.
    EXPECT_EQ(manager.behaviours.count, 1u);
    // An unknown kind still removes the current behaviour and leaves the slot null.
    Brain_SetBehaviour(&manager, &brain->behaviour, &bad);
    EXPECT_EQ(brain->behaviour, nullptr);
    EXPECT_EQ(manager.behaviours.count, 0u);

    // The kinds that do not steer on their own stop the brain.
    for (uint32_t kind : {2u, 4u, 5u}) {
        Brain_SetBehaviour(&manager, &brain->behaviour, &kind);
        // Both values start different from the expected ones, so the checks can tell that Steer
        // wrote them.
        brain->desired[0] = 1.0f;
        brain->speedLevel = 4;
        EXPECT_EQ(brain->behaviour->Steer(brain), 0);
        EXPECT_EQ(brain->speedLevel, 1u);
        EXPECT_EQ(brain->desired[0], 0.0f);
        EXPECT_EQ(brain->desired[2], 0.0f);
    }

    // Direct steering reports arrival exactly when the level is 1.
    const uint32_t direct = 3;
    Brain_SetBehaviour(&manager, &brain->behaviour, &direct);
    brain->moveTarget[2] = 5.0f;
    EXPECT_EQ(brain->behaviour->Steer(brain), 0);
    EXPECT_EQ(brain->speedLevel, 4u);
    EXPECT_FLOAT_EQ(brain->desired[2], 1.0f);
    brain->moveTarget[2] = 0.1f;
    EXPECT_EQ(brain->behaviour->Steer(brain), 1);
    EXPECT_EQ(brain->speedLevel, 1u);

    // A threat outside the arrival radius: the retreating brain stands facing +x.
    Brain_SetBehaviour(&manager, &brain->behaviour, &retreat);
    brain->moveTarget[2] = 3.0f;
    EXPECT_EQ(brain->behaviour->Steer(brain), 1);
    EXPECT_EQ(brain->speedLevel, 1u);
    EXPECT_EQ(brain->desired[0], 1.0f);
}

TEST_F(BrainTest, ResetAndDeactivationDropEverythingTheBrainOwns)
{
    const uint32_t follow = 1, wander = 4;
    Brain_SetMode(brain, &follow);
    Brain_SetBehaviour(&manager, &brain->behaviour, &wander);
    // The status is filled with ones first, so that the zero checked below must come from the
    // deactivation.
    brain->status = 0xFFu;
    Brain_Deactivate(brain);
    EXPECT_EQ(brain->behaviour, nullptr);
    EXPECT_EQ(brain->root.subTasks.count, 0);
    EXPECT_EQ(brain->root.state, uint32_t(kTaskNotStarted));
    EXPECT_EQ(brain->status, 0u);
    EXPECT_EQ(brain->flags & kBrainActive, 0u);
    EXPECT_EQ(manager.behaviours.count, 0u);

    // Deactivation left the brain in the manager's list, so Brain_ResetList can reach it. The
    // flags and the radius are changed first to make the return to the defaults visible.
    brain->flags = 0;
    brain->bodyRadius = 3.0f;
    Brain_ResetList(&manager.brains);
    EXPECT_EQ(brain->flags, kBrainDefaultFlags);
    EXPECT_EQ(brain->bodyRadius, 0.05f);
    EXPECT_EQ(brain->speedLevel, 0u);

    Brain_Unregister(brain, &manager);
    EXPECT_EQ(manager.brains.count, 0u);
    EXPECT_EQ(brain->brainList, nullptr);
}

namespace {

// Creatures with brains in one manager, for the group actions.
class GroupActions : public ::testing::Test {
protected:
    void SetUp() override
    {
        system.levelData = &manager;
        for (int i = 0; i < 3; ++i) {
            creatures[i].ai = &ais[i];
            // The new brain is not kept here, since the tests and TearDown reach it through the
            // creature's brain member.
            Brain_Register(Brain_Create(&creatures[i]), &manager);
        }
    }
    void TearDown() override
    {
        for (AICreature& c : creatures)
            delete c.brain;
    }
    // The words are taken by value because the action wants writable char pointers. These point
    // into the copies and are valid only until Run returns.
    int32_t Run(int32_t (*action)(AISystem*, AIScriptInstance*, AICreature*, char**, int32_t, int32_t), int who,
                std::vector<std::string> words)
    {
        std::vector<char*> argv;
        for (std::string& w : words)
            argv.push_back(w.data());
        return action(&system, nullptr, &creatures[who], argv.data(), int32_t(argv.size()), 1);
    }

    AIManager manager;
    AISystem system{};
    AICreatureAI ais[3]{};
    AICreature creatures[3]{};
};

} // namespace

TEST_F(GroupActions, JoiningLeavingAndLeaders)
{
    EXPECT_EQ(Run(AIAction_JoinGroup, 0, {"group=Pack"}), 1);
    EXPECT_EQ(Run(AIAction_JoinGroup, 0, {"GROUP=pack"}), 1);
    // A third spelling must find the same group. If case mattered, this call would make a new
    // group and the count below would be 0.
    AIGroup* g = AIGroup_FindOrCreate(&manager, "PACK");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->count, 1) << "twice leaves the brain in the group once";
    EXPECT_EQ(creatures[0].brain->group, g);
    Run(AIAction_JoinGroup, 1, {"group=pack"});
    Run(AIAction_JoinGroup, 2, {"group=pack"});
    EXPECT_EQ(g->leader, &creatures[0]);
    // The leader itself leaves. Creature 1 joined before creature 2, so it takes over.
    Run(AIAction_LeaveGroup, 0, {});
    EXPECT_EQ(g->leader, &creatures[1]) << "the oldest remaining member leads";
    EXPECT_EQ(creatures[0].brain->group, nullptr);
    Run(AIAction_SetGroupLeader, 2, {"group=pack"});
    EXPECT_EQ(g->leader, &creatures[2]);

    // Formations: Train in any case, any other word Rows, no word Rows.
    Run(AIAction_SetGroupFormation, 0, {"group=pack", "formation=train"});
    EXPECT_EQ(g->formation, 1u);
    // The formation is 1 from the step before, so the 0 shows that an unknown word is stored as
    // Rows and not ignored. Creature 0 has left the group by now: the group is found by its name,
    // not by membership.
    Run(AIAction_SetGroupFormation, 0, {"group=pack", "formation=wedge"});
    EXPECT_EQ(g->formation, 0u);
    Run(AIAction_SetGroupFormation, 0, {"formation=TRAIN", "group=pack"});
    EXPECT_EQ(g->formation, 1u);
    Run(AIAction_SetGroupFormation, 0, {"group=pack"});
    EXPECT_EQ(g->formation, 0u);

    // Disbanding a name nobody has yet makes an empty group.
    Run(AIAction_DisbandGroup, 0, {"group=ghosts"});
    AIGroup* ghosts = AIGroup_FindOrCreate(&manager, "ghosts");
    EXPECT_EQ(ghosts->count, 0);
    EXPECT_NE(ghosts, g);
    Run(AIAction_DisbandGroup, 0, {"group=pack"});
    EXPECT_EQ(g->count, 0);
    EXPECT_EQ(g->leader, nullptr);
    EXPECT_EQ(creatures[1].brain->group, nullptr);
    EXPECT_EQ(creatures[1].ai->group, nullptr);

    // The group was disbanded above, so the creature belongs to none, yet the order is still
    // queued.
    EXPECT_EQ(Run(AIAction_FollowGroupFormation, 1, {}), 0);
    EXPECT_EQ(creatures[1].brain->root.subTasks.head->type, uint32_t(kTaskFollowGroup));
}

TEST_F(GroupActions, FormationPlacesStandBehindTheLeader)
{
    // The joining order fixes the indices: creature 0 leads, and creatures 1 and 2 take places 1
    // and 2.
    for (int i = 0; i < 3; ++i)
        Run(AIAction_JoinGroup, i, {"group=g"});
    AIGroup* g = AIGroup_FindOrCreate(&manager, "g");
    const float at[3] = {2.0f, 0.0f, 2.0f};
    creatures[0].brain->SetPosition(at);
    float p[3], r = 0.0f;
    ASSERT_TRUE(AIGroup_GetFormationPlace(g, 1, p, &r));
    // Three members: two in the one row, one rank behind (-z), side by side.
    EXPECT_FLOAT_EQ(p[2], 1.5f);
    // The leader stands at x = 2, z = 2. The row is 0.5 behind it, at z = 1.5, and its two places
    // are 0.25 to either side, at x = 1.75 and 2.25.
    EXPECT_FLOAT_EQ(p[0], 1.75f);
    EXPECT_FLOAT_EQ(r, 0.2f);
    ASSERT_TRUE(AIGroup_GetFormationPlace(g, 2, p, &r));
    EXPECT_FLOAT_EQ(p[0], 2.25f);
    g->formation = 1;
    // Member 1 is moved away from the leader, so that x = 5 can only come from following member 1
    // and not the leader at x = 2.
    const float second[3] = {5.0f, 0.0f, 5.0f};
    creatures[1].brain->SetPosition(second);
    ASSERT_TRUE(AIGroup_GetFormationPlace(g, 2, p, &r));
    EXPECT_FLOAT_EQ(p[0], 5.0f) << "a train member follows the one before it";
    EXPECT_FLOAT_EQ(r, g->rankSpacing);
}
