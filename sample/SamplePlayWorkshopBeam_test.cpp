// The workshop's light puzzle in play, as the play probe saw it: the walker,
// given a light staff, takes the hand mirror with the action button and turns
// it with the stick; the beam's end moves off the wall onto the receiver, the
// receiver is lit and the level's flow opens the beam gate. Frames read back
// show the beam's white along the line it takes and nowhere it does not.
#include "sample/SamplePlayRun_test.h"
#include "sample/SampleWorkshop.h"
#include "sample/SampleWorkshopBeam.h"

#include "game/gizmos/GizmoLift.h"
#include "game/gizmos/GizmoLightBeam.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

using ry::test::PlayRun;
using ry::test::SamplePlayRun;

// "lit <l> hit <kind> state <s> length <d> end <x> <y> <z>"
struct MirrorLine {
    int lit = -1;
    unsigned hit = 99, state = 99;
    float length = -1, end[3] = {};
    bool read = false;
};
MirrorLine ReadMirror(const std::string& line)
{
    MirrorLine m;
    m.read = std::sscanf(line.c_str(), "lit %d hit %u state %u length %f end %f %f %f", &m.lit, &m.hit, &m.state,
                         &m.length, &m.end[0], &m.end[1], &m.end[2]) == 7;
    return m;
}

// "state <s> offset <o> active <a> panel <x> <y> <z>"
struct GateLine {
    int state = -1, active = -1;
    float offset = -1, panel[3] = {};
};
GateLine ReadGate(const std::string& line)
{
    GateLine g;
    if (std::sscanf(line.c_str(), "state %d offset %f active %d panel %f %f %f", &g.state, &g.offset, &g.active,
                    &g.panel[0], &g.panel[1], &g.panel[2]) != 6)
        g.state = -1;
    return g;
}

// "straight <a> of <n> receiver <b> of <m>": the beam's white pixels along its two lines.
struct Lines {
    int straight = -1, straightSeen = -1, receiver = -1, receiverSeen = -1;
};
Lines ReadLines(const std::string& line)
{
    Lines l;
    if (std::sscanf(line.c_str(), "straight %d of %d receiver %d of %d", &l.straight, &l.straightSeen, &l.receiver,
                    &l.receiverSeen) != 4)
        l.straight = -1;
    return l;
}

// The receiver's origin: its position moved a tenth along its facing (-z).
void ReceiverOrigin(float* out)
{
    out[0] = sample::kWorkshopReceiver[0];
    out[1] = sample::kWorkshopReceiver[1];
    out[2] = sample::kWorkshopReceiver[2] - 0.1f;
}

} // namespace

// The walker takes the mirror: the beam leaves it at its height over the
// handle straight at the wall; turned, its end moves onto the receiver, which
// is lit, and the flow raises the beam gate, closed until then, the whole of
// its travel; put down, the beam goes out and the receiver dark, the gate open.
TEST(SamplePlay, TheWalkerTurnsTheHandMirrorsBeamOntoTheReceiverAndTheFlowOpensTheBeamGate)
{
    const PlayRun& run = SamplePlayRun();
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    ASSERT_EQ(run.Saw("beam puzzle").rfind("mirror on 1 lit 0 receiver on 1 lit 0 output 0", 0), 0u) << run.output;
    EXPECT_EQ(run.Saw("staff held"), "light ability carried 1");
    // The receiver's models are instances of the level's "LightBase" and "LightReceiver", placed at it.
    float base[3] = {}, dish[3] = {};
    ASSERT_EQ(std::sscanf(run.Saw("receiver models").c_str(), "base %f %f %f receiver %f %f %f", &base[0], &base[1],
                          &base[2], &dish[0], &dish[1], &dish[2]),
              6)
        << run.Saw("receiver models");
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(base[i], sample::kWorkshopReceiver[i], 1e-3f) << i;
        EXPECT_NEAR(dish[i], sample::kWorkshopReceiver[i], 1e-3f) << i;
    }
    const GateLine closed = ReadGate(run.Saw("beam gate at start"));
    ASSERT_GE(closed.state, 0) << run.output;
    EXPECT_EQ(closed.state, kLiftBottom);
    EXPECT_EQ(closed.active, 0) << "the flow keeps the beam gate off";

    const MirrorLine before = ReadMirror(run.Saw("at the mirror").substr(run.Saw("at the mirror").find("lit")));
    ASSERT_TRUE(before.read) << run.Saw("at the mirror");
    EXPECT_EQ(before.lit, 0);
    EXPECT_EQ(before.state, kLightOff) << "no beam before it is taken";

    const MirrorLine taken = ReadMirror(run.Saw("mirror taken"));
    ASSERT_TRUE(taken.read) << run.output;
    EXPECT_EQ(taken.lit, 1);
    EXPECT_EQ(taken.state, kLightFull);
    EXPECT_EQ(taken.hit, kLightHitNone) << "it ends on the wall";
    EXPECT_NEAR(taken.end[0], sample::kWorkshopMirror[0], 0.02f) << "straight ahead";
    EXPECT_NEAR(taken.end[1], sample::kWorkshopMirror[1] + sample::kWorkshopMirrorRise, 0.02f);
    EXPECT_NEAR(taken.end[2], sample::kWorkshopWallZ - sample::kWorkshopWallHalfThickness, 0.02f) << "at the wall's face";

    const std::string turnedLine = run.Saw("mirror turned");
    const MirrorLine turned = ReadMirror(turnedLine);
    ASSERT_TRUE(turned.read) << run.output;
    EXPECT_EQ(turned.hit, kLightHitReceiver);
    float receiver[3];
    ReceiverOrigin(receiver);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(turned.end[i], receiver[i], 0.02f) << "the end moved onto the receiver " << i;
    EXPECT_GT(std::hypot(turned.end[0] - taken.end[0], turned.end[2] - taken.end[2]), 1.0f);
    int turn = 0;
    unsigned lit = 0;
    ASSERT_EQ(std::sscanf(turnedLine.substr(turnedLine.find("turn")).c_str(), "turn %d receiver lit %u", &turn, &lit), 2)
        << turnedLine;
    EXPECT_NE(turn, 0) << "turned by the stick";
    EXPECT_LE(std::abs(turn), 16384) << "a quarter turn at most";
    EXPECT_EQ(lit, 1u) << "\"Got Beam\"";

    const std::string openLine = run.Saw("beam gate open");
    const GateLine open = ReadGate(openLine);
    ASSERT_GE(open.state, 0) << run.output;
    EXPECT_EQ(open.state, kLiftTop);
    EXPECT_EQ(open.active, 1);
    const float travel = float(sample::kWorkshopBeamGateSteps) * kLiftStep;
    EXPECT_NEAR(open.offset, travel, 1e-3f);
    EXPECT_NEAR(open.panel[1] - closed.panel[1], travel, 0.01f);
    EXPECT_NEAR(open.panel[0], sample::kWorkshopBeamGapX, 0.01f) << "in the second gap";

    const std::string downLine = run.Saw("mirror put down");
    const MirrorLine down = ReadMirror(downLine);
    ASSERT_TRUE(down.read) << run.output;
    EXPECT_EQ(down.lit, 0);
    EXPECT_EQ(down.state, kLightOff) << "the beam is out";
    EXPECT_NE(downLine.find("receiver lit 0"), std::string::npos) << downLine;
    const GateLine stays = ReadGate(downLine.substr(downLine.find("gate ") + 5));
    EXPECT_EQ(stays.state, kLiftTop) << "the gate stays open: " << downLine;
}

// In the frames read back, the points along each line the beam can take
// (those the holder stands in front of left out) land on the beam's white only
// while the beam takes it: none before the mirror is taken or after it is
// put down, the line to the wall while it is straight, the line to the
// receiver once turned.
TEST(SamplePlay, FramesReadBackShowTheMirrorsBeamAlongItsLineOnlyWhereTheBeamIs)
{
    const PlayRun& run = SamplePlayRun();
    const struct {
        const char* shot;
        bool straight, receiver;
    } cases[] = {{"beam picture before", false, false},
                 {"beam picture straight", true, false},
                 {"beam picture on receiver", false, true},
                 {"beam picture after", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shot);
        const Lines l = ReadLines(run.Saw(c.shot));
        ASSERT_GE(l.straight, 0) << run.Saw(c.shot);
        // A good part of each line, clear of the holder, lies in the picture.
        EXPECT_GE(l.straightSeen, 15);
        EXPECT_GE(l.receiverSeen, 15);
        if (c.straight)
            EXPECT_GE(l.straight, l.straightSeen * 9 / 10);
        else
            EXPECT_LE(l.straight, l.straightSeen / 10);
        if (c.receiver)
            EXPECT_GE(l.receiver, l.receiverSeen * 9 / 10);
        else
            EXPECT_LE(l.receiver, l.receiverSeen / 10);
    }
}

// The beam is drawn with the level's own "LightBeam1" material: added onto
// what lies behind it and depth tested without writing depth. In the frame
// read back with the beam at the wall, the points of its line the holder
// stands in front of show the holder, not the beam's white, while the points
// nothing stands in front of show the white.
TEST(SamplePlay, TheBeamDrawsWithTheLevelsBeamMaterialHiddenBehindTheHolder)
{
    const PlayRun& run = SamplePlayRun();
    // Blend mode 2 adds; depth mode 1 tests and leaves the depth unwritten.
    EXPECT_EQ(run.Saw("beam material"), "level LightBeam1 blend 2 depth 1 listed 1") << run.output;
    int behindWhite = -1, behind = -1, clearWhite = -1, clear = -1;
    const std::string line = run.Saw("beam in front");
    ASSERT_EQ(std::sscanf(line.c_str(), "behind the holder %d white of %d clear %d white of %d", &behindWhite, &behind,
                          &clearWhite, &clear),
              4)
        << line;
    EXPECT_GE(behind, 4) << "the holder stands in front of the beam's start: " << line;
    EXPECT_LE(behindWhite, behind / 10) << line;
    EXPECT_GE(clear, 30) << line;
    EXPECT_GE(clearWhite, clear * 9 / 10) << line;
}
