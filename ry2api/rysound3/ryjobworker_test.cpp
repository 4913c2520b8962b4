/*
 * Checks the job worker by sending commands to its queues and stepping it by hand on the test
 * thread, so no worker thread is needed. A recording job writes down the state it sees in each
 * call, which shows the values published while an operation runs and not just the final ones. The
 * queues are globals, so a test must leave them empty for the next one.
 */
#include "ry2api/rysound3/ryjobworker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class RecordingJob : public RyJobObject {
public:
    uint8_t Run() override
    {
        // "run 2 1" means that Run was called in state RY_JOB_RUNNING with variant 1.
        calls.push_back("run " + std::to_string(state) + " " + std::to_string(variant));
        return runResult;
    }
    void Reset() override { calls.push_back("reset " + std::to_string(state)); }
    void Stop() override
    {
        calls.push_back("stop " + std::to_string(state));
        if (stopSetsState >= 0) state = stopSetsState;
    }
    std::vector<std::string> calls;
    uint8_t runResult = 1;
    // Below 0 leaves the state alone; otherwise Stop moves the job to this state.
    int32_t stopSetsState = -1;
};

class JobWorkerTest : public testing::Test {
protected:
    void SetUp() override
    {
        RyThreadInitMain();
        job_.lockSlot = RyCriticalSectionCreate();
        ryJobObjects[0] = nullptr;
        // Index 1 makes ryJobQueues[1] the job's queue; queue 0 has no owner in these tests.
        ryJobObjects[1] = &job_;
    }
    void TearDown() override
    {
        ryJobObjects[1] = nullptr;
        RyCriticalSectionDestroy(job_.lockSlot);
    }
    RecordingJob job_;
};

TEST_F(JobWorkerTest, AnObjectThatIsNeitherJobObjectOnlySleeps)
{
    RecordingJob stranger;
    RyJobQueueSend(&ryJobQueues[0], 0, nullptr);
    EXPECT_EQ(RyJobWorkerStep(&stranger), 0);
    EXPECT_TRUE(stranger.calls.empty());
    EXPECT_EQ(stranger.state, RY_JOB_IDLE);
    // The message stays for the object that owns the queue.
    uint32_t command = 9;
    int32_t* reply = nullptr;
    // Also drains the message, which would otherwise stay in the global queue for later tests.
    EXPECT_EQ(RyJobQueueReceive(&ryJobQueues[0], &command, &reply), 1);
    EXPECT_EQ(command, 0u);
}

TEST_F(JobWorkerTest, CommandsRunTheOperationsAndPublishStateAndReply)
{
    struct Case {
        uint32_t command;
        uint8_t runResult;
        std::vector<std::string> calls;
        int32_t state;
        uint8_t variant;
        int32_t reply;
    };
    const Case cases[] = {
        {0, 1, {"run 2 0"}, RY_JOB_SUCCEEDED, 0, 1},
        {1, 1, {"run 2 1"}, RY_JOB_SUCCEEDED, 1, 1},
        {1, 0, {"run 2 1"}, RY_JOB_FAILED, 1, 0},
        {2, 1, {"reset 4", "run 4 0"}, RY_JOB_SUCCEEDED, 0, 1},
        {3, 0, {"reset 4", "run 4 1"}, RY_JOB_FAILED, 1, 0},
        {4, 1, {"reset 6"}, RY_JOB_IDLE, 0, 1},
        {5, 1, {"stop 8"}, RY_JOB_STOPPED, 0, 1},
        {17, 1, {}, RY_JOB_IDLE, 0, -5}, // ignored; no reply
    };
    for (const Case& c : cases) {
        job_.calls.clear();
        job_.state = RY_JOB_IDLE;
        job_.variant = 0;
        job_.runResult = c.runResult;
        // The worker replies with 0 or 1, so a -5 still standing means that no reply was written.
        int32_t reply = -5;
        RyJobQueueSend(&ryJobQueues[1], c.command, &reply);
        EXPECT_EQ(RyJobWorkerStep(&job_), 1);
        EXPECT_EQ(job_.calls, c.calls) << c.command;
        EXPECT_EQ(job_.state, c.state) << c.command;
        EXPECT_EQ(job_.variant, c.variant) << c.command;
        EXPECT_EQ(reply, c.reply) << c.command;
    }
}

// Stop itself sets the state to idle here, so the worker must not replace it with RY_JOB_STOPPED.
TEST_F(JobWorkerTest, AStopThatMovesTheStateKeepsItAndRepliesOne)
{
    job_.stopSetsState = RY_JOB_IDLE;
    int32_t reply = -5;
    RyJobQueueSend(&ryJobQueues[1], 5, &reply);
    RyJobWorkerStep(&job_);
    EXPECT_EQ(job_.state, RY_JOB_IDLE);
    EXPECT_EQ(reply, 1);
}

TEST_F(JobWorkerTest, MessagesWithoutAReplyWordAreServed)
{
    RyJobQueueSend(&ryJobQueues[1], 0, nullptr);
    EXPECT_EQ(RyJobWorkerStep(&job_), 1);
    EXPECT_EQ(job_.state, RY_JOB_SUCCEEDED);
}

} // namespace
