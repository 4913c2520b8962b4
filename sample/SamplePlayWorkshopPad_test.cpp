// The workshop's pad: the push block's targets come from its special's keys,
// the walker pushes the block onto the pad, and the level's flow raises the
// lift, which stays off and at rest until then.
#include "sample/SamplePlayRun_test.h"
#include "sample/SampleWorkshop.h"
#include "sample/SampleWorkshopLift.h"

#include "game/gizmos/GizmoLift.h"
#include "game/gizmos/GizmoPushblock.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

using ry::test::PlayRun;
using ry::test::SamplePlayRun;

// "<x> <y> <z>" after the given word.
bool ReadAfter(const std::string& line, const char* after, float* p)
{
    const size_t at = line.find(after);
    return at != std::string::npos &&
           std::sscanf(line.c_str() + at + std::strlen(after), "%f %f %f", &p[0], &p[1], &p[2]) == 3;
}

// "state <s> offset <o> active <a> ..."
struct LiftLine {
    int state = -1, active = -1;
    float offset = -1;
};
LiftLine ReadLift(const std::string& line, const char* after = nullptr)
{
    LiftLine l;
    const size_t at = after ? line.find(after) : 0;
    if (at == std::string::npos ||
        std::sscanf(line.c_str() + at + (after ? std::strlen(after) : 0), "state %d offset %f active %d", &l.state,
                    &l.offset, &l.active) != 3)
        l.state = -1;
    return l;
}

} // namespace

// Read from its special's keys as its file is loaded, the block has two
// targets: its start and, one key on, the pad along the track. Pushed there,
// it slides the rest of the way onto the target, stays there finished, and
// its first target's completion turns its "Any Complete" output on.
TEST(SamplePlay, TheWorkshopBlockTakesItsTargetsFromItsSpecialsKeysAndIsPushedOntoThePad)
{
    const PlayRun& run = SamplePlayRun();
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    const std::string room = run.Saw("lift room");
    int targets = -1, outputs = -1;
    const size_t t = room.find("targets ");
    ASSERT_NE(t, std::string::npos) << room << "\n" << run.output;
    ASSERT_EQ(std::sscanf(room.c_str() + t, "targets %d outputs %d", &targets, &outputs), 2) << room;
    EXPECT_EQ(targets, sample::kWorkshopBlockFrames) << room;
    EXPECT_EQ(outputs, targets);
    float start[3] = {}, pad[3] = {};
    ASSERT_TRUE(ReadAfter(room, "target 0 ", start)) << room;
    ASSERT_TRUE(ReadAfter(room, "target 1 ", pad)) << room;
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(start[i], sample::kWorkshopBlock[i], 1e-3f) << room;
    EXPECT_NEAR(pad[0], sample::kWorkshopPad[0], 1e-3f) << room;
    EXPECT_NEAR(pad[1], sample::kWorkshopBlock[1], 1e-3f) << "on the track, as at its start: " << room;
    EXPECT_NEAR(pad[2], sample::kWorkshopPad[2], 1e-3f) << room;

    const std::string pushed = run.Saw("block pushed");
    float to[3] = {};
    ASSERT_TRUE(ReadAfter(pushed, " to ", to)) << pushed << "\n" << run.output;
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(to[i], pad[i], 1e-3f) << "on the target: " << pushed;
    unsigned state = 0;
    const size_t s = pushed.find("state ");
    ASSERT_NE(s, std::string::npos) << pushed;
    ASSERT_EQ(std::sscanf(pushed.c_str() + s, "state 0x%x", &state), 1) << pushed;
    EXPECT_TRUE(state & kPushFinished) << pushed;
    EXPECT_FALSE(state & kPushIntoTarget) << "the slide has ended: " << pushed;

    int target = -1;
    unsigned completion = 0, output = 0;
    const std::string onPad = run.Saw("block on the pad");
    ASSERT_EQ(std::sscanf(onPad.c_str(), "target %d completion %u output %u", &target, &completion, &output), 3)
        << onPad << "\n" << run.output;
    EXPECT_EQ(target, 1);
    EXPECT_EQ(completion, 1u << 1) << "its target's bit";
    EXPECT_EQ(output, 1u) << "\"Any Complete\"";
}

// The flow keeps the lift off and at rest while the walker looks at it and
// pushes the block; once the block is on the pad the lift is switched on and
// rises at once, to the top of its travel.
TEST(SamplePlay, TheWorkshopLiftStaysAtRestUntilTheBlockIsOnThePadAndThenRises)
{
    const PlayRun& run = SamplePlayRun();
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    for (const char* what : {"lift room", "lift at rest"}) {
        const LiftLine l = ReadLift(run.Saw(what), std::strcmp(what, "lift room") == 0 ? " lift " : nullptr);
        ASSERT_GE(l.state, 0) << what << ": " << run.Saw(what) << "\n" << run.output;
        EXPECT_EQ(l.state, kLiftBottom) << what;
        EXPECT_FLOAT_EQ(l.offset, 0.0f) << what;
        EXPECT_EQ(l.active, 0) << what << ": the flow keeps it off";
    }
    const std::string onPad = run.Saw("block on the pad");
    float before = -1;
    int onFrames = -1;
    const size_t b = onPad.find("lift before ");
    ASSERT_NE(b, std::string::npos) << onPad << "\n" << run.output;
    ASSERT_EQ(std::sscanf(onPad.c_str() + b, "lift before offset %f on %d", &before, &onFrames), 2) << onPad;
    EXPECT_FLOAT_EQ(before, 0.0f) << "it never left its rest before the block was on the pad";
    EXPECT_EQ(onFrames, 0) << "nor was it on";

    int after = -1;
    ASSERT_EQ(std::sscanf(run.Saw("lift moved after the pad").c_str(), "%d frames", &after), 1) << run.output;
    EXPECT_GE(after, 0);
    EXPECT_LE(after, 5) << "it rises as soon as the flow switches it on";
    const LiftLine up = ReadLift(run.Saw("lift up"));
    EXPECT_EQ(up.state, kLiftTop) << run.Saw("lift up");
    EXPECT_EQ(up.active, 1);
    EXPECT_NEAR(up.offset, float(sample::kWorkshopLiftSteps) * kLiftStep, 1e-3f);
}

namespace {

// "edge <row> rest <row> top <row> column <x> offset <o>"
struct LiftEdge {
    int edge = -1, rest = -1, top = -1;
    float offset = -1;
};
LiftEdge ReadLiftEdge(const std::string& line)
{
    LiftEdge e;
    unsigned column = 0;
    if (std::sscanf(line.c_str(), "edge %d rest %d top %d column %u offset %f", &e.edge, &e.rest, &e.top, &column,
                    &e.offset) != 5)
        e.edge = -1;
    return e;
}

} // namespace

// Read back from the device while the walker waits before the lift, through
// the lift room's own camera over the wall: at rest the platform's colour
// reaches up the picture's column to where its top's rear edge stands at
// rest; at the top of its travel, once the block is on the pad, to where that
// edge stands raised, rows higher.
TEST(SamplePlay, TheWorkshopLiftIsDrawnInItsColourAndRisesInThePicture)
{
    const PlayRun& run = SamplePlayRun();
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    const std::string restLine = run.Saw("lift edge at rest"), upLine = run.Saw("lift edge at the top");
    const LiftEdge rest = ReadLiftEdge(restLine), up = ReadLiftEdge(upLine);
    ASSERT_GE(rest.edge, 0) << restLine << "\n" << run.output;
    ASSERT_GE(up.edge, 0) << upLine << "\n" << run.output;
    EXPECT_FLOAT_EQ(rest.offset, 0.0f);
    EXPECT_NEAR(up.offset, float(sample::kWorkshopLiftSteps) * kLiftStep, 1e-3f);
    EXPECT_GT(rest.rest - rest.top, 40) << "the travel spans rows of the picture: " << restLine;
    EXPECT_NEAR(rest.edge, rest.rest, 4) << restLine;
    EXPECT_NEAR(up.edge, up.top, 4) << upLine;
    EXPECT_LT(up.edge + 40, rest.edge) << restLine << " / " << upLine;
}
