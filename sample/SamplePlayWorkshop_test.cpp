// The workshop played after the arena: its switch, its flow and its gate, its
// store room's crate and coin, and the lift room beyond the gate, as the play
// probe saw them.
#include "sample/SamplePlayRun_test.h"
#include "sample/SampleWorkshop.h"
#include "sample/SampleWorkshopLift.h"
#include "sample/SampleWorkshopStore.h"

#include "game/gizmos/GizmoBlowUp.h"
#include "game/gizmos/GizmoLift.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using ry::test::PlayRun;
using ry::test::SamplePlayRun;

// "edge <row> rest <row> top <row> column <x>"
struct Edge {
    int edge = -1, rest = -1, top = -1;
};
Edge ReadEdge(const std::string& line)
{
    Edge e;
    unsigned column = 0;
    if (std::sscanf(line.c_str(), "edge %d rest %d top %d column %u", &e.edge, &e.rest, &e.top, &column) != 4)
        e.edge = -1;
    return e;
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

} // namespace

// The workshop, a later level of the list, loads with its flow of six boxes (the switch's
// and the gate's, the light puzzle's receiver's and beam gate's, the push block's and the
// lift's), the switch and the gate its gizmo file holds; the flow keeps the gate off, at the
// bottom of its travel, until the switch is down.
TEST(SamplePlay, TheWorkshopLoadsWithItsSwitchItsGateAndTheirFlowAndTheGateStartsClosed)
{
    const PlayRun& run = SamplePlayRun();
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    int level = -1, boxes = -1;
    char lever[8] = {}, gate[8] = {};
    float x = 0, y = 0, z = 0;
    ASSERT_EQ(std::sscanf(run.Saw("workshop").c_str(), "level %d flow boxes %d switch %7s gate %7s player %f %f %f", &level,
                          &boxes, lever, gate, &x, &y, &z),
              7)
        << run.output;
    EXPECT_GE(level, 2) << "after the sample level and the arena";
    EXPECT_EQ(boxes, 6);
    EXPECT_STREQ(lever, "yes");
    EXPECT_STREQ(gate, "yes");
    EXPECT_NEAR(z, sample::kWorkshopStart[2], 0.25f) << "at the workshop's start";
    const GateLine closed = ReadGate(run.Saw("gate at start"));
    ASSERT_GE(closed.state, 0) << run.output;
    EXPECT_EQ(closed.state, kLiftBottom);
    EXPECT_EQ(closed.active, 0) << "the flow keeps the gate off";
    EXPECT_FLOAT_EQ(closed.offset, 0.0f);
    EXPECT_NEAR(closed.panel[1], sample::kWorkshopGate[1] + kLiftPartTable[0].verticalOffset, 0.01f);
}

// The walker, driven up to the switch by the pad's stick, pulls it with the
// action button: the switch is taken, moves down and stays down; its "Down"
// output fires the flow's gate box, the gate rises the whole of its travel,
// and the walker goes through the gap under it.
TEST(SamplePlay, PullingTheWorkshopSwitchOpensTheGateThroughTheFlowAndTheWalkerGoesThrough)
{
    const PlayRun& run = SamplePlayRun();
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    ASSERT_EQ(run.Saw("at the switch").find("never"), std::string::npos) << run.output;
    int down = -1, action = -1;
    unsigned output = 0;
    char states[64] = {};
    ASSERT_EQ(std::sscanf(run.Saw("switch").c_str(), "down %d output %u states %63[0-9 ] action %d", &down, &output,
                          states, &action),
              4)
        << run.output;
    EXPECT_EQ(down, 1);
    EXPECT_EQ(output, 1u) << "its \"Down\" output";
    // Taken, then down for good (with no lever to move, it is down as soon as it moves).
    const std::string seen = std::string(" ") + states + " ";
    EXPECT_NE(seen.find(" 1 "), std::string::npos) << states;
    EXPECT_LT(seen.find(" 1 "), seen.find(" 5 ")) << states;

    const GateLine open = ReadGate(run.Saw("gate open"));
    ASSERT_GE(open.state, 0) << run.output;
    EXPECT_EQ(open.state, kLiftTop);
    EXPECT_EQ(open.active, 1);
    const float travel = float(sample::kWorkshopGateSteps) * kLiftStep;
    EXPECT_NEAR(open.offset, travel, 1e-3f);
    EXPECT_NEAR(open.panel[1], sample::kWorkshopGate[1] + kLiftPartTable[0].verticalOffset + travel, 0.01f);

    float x = 0, y = 0, z = 0;
    ASSERT_EQ(std::sscanf(run.Saw("through the gate").c_str(), "%f %f %f", &x, &y, &z), 3) << run.output;
    EXPECT_GT(z, sample::kWorkshopThroughZ) << "beyond the wall";
    EXPECT_LT(std::abs(x), sample::kWorkshopGapHalf) << "through the gap";
}

// Read back from the device before and after the pull, from where the
// walker stands at the switch: in the column through the panel's left half,
// the panel closed reaches down to where its lower edge stands at rest; opened,
// its lower edge has risen off the floor, which shows under it.
TEST(SamplePlay, TheWorkshopGateIsDrawnAndRisesInThePictureWhenItOpens)
{
    const PlayRun& run = SamplePlayRun();
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    const Edge closed = ReadEdge(run.Saw("gate closed edge"));
    const Edge open = ReadEdge(run.Saw("gate open edge"));
    ASSERT_GE(closed.edge, 0) << run.output;
    ASSERT_GE(open.edge, 0) << run.output;
    EXPECT_GT(closed.rest - closed.top, 40) << "the travel spans rows of the picture";
    EXPECT_NEAR(closed.edge, closed.rest, 4) << run.Saw("gate closed edge");
    EXPECT_LT(open.edge + 20, closed.edge) << run.Saw("gate closed edge") << " / " << run.Saw("gate open edge");
    EXPECT_GE(open.edge, open.top - 4) << "not above the raised edge: " << run.Saw("gate open edge");
}

// The store room, after the gate: the walker goes up to the crate and punches
// it; the crate takes two blows, then breaks (broken and blown up, no longer
// active or shown).
TEST(SamplePlay, TheWorkshopCrateBreaksUnderTheWalkersPunches)
{
    const PlayRun& run = SamplePlayRun();
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    float at[3] = {}, crate[3] = {};
    unsigned state = 99;
    int hits = -1;
    ASSERT_EQ(std::sscanf(run.Saw("at the crate").c_str(), "%f %f %f crate %f %f %f state %u hits %d", &at[0], &at[1],
                          &at[2], &crate[0], &crate[1], &crate[2], &state, &hits),
              8)
        << run.output;
    EXPECT_NEAR(crate[0], sample::kWorkshopCrate[0], 1e-3f);
    EXPECT_NEAR(crate[1], sample::kWorkshopCrate[1] + sample::kWorkshopCrateHalf, 1e-3f) << "the middle of its model";
    EXPECT_NEAR(crate[2], sample::kWorkshopCrate[2], 1e-3f);
    EXPECT_EQ(state, 0u);
    EXPECT_EQ(hits, sample::kWorkshopCrateHits);

    int active = -1, visible = -1, presses = 0;
    char hitsLeft[32] = {};
    ASSERT_EQ(std::sscanf(run.Saw("crate broken").c_str(), "state %u active %d visible %d hits %31[0-9 ] presses %d",
                          &state, &active, &visible, hitsLeft, &presses),
              5)
        << run.Saw("crate broken") << "\n" << run.output;
    EXPECT_TRUE(state & kBlowUpBroken) << state;
    EXPECT_TRUE(state & kBlowUpBlownUp) << state;
    EXPECT_EQ(active, 0);
    EXPECT_EQ(visible, 0);
    // One blow at a time: two left, one, none.
    EXPECT_NE(std::string(hitsLeft).find("2 1 0"), std::string::npos) << hitsLeft;
    EXPECT_GE(presses, sample::kWorkshopCrateHits);
}

// The crate's studs fly out of it and float to rest about its place while the
// walker stands back; those that touch the walker in flight, as they leave the
// crate it punched, are taken there. Those that come to rest lie as pickups of
// the level, and the walker, running over them, collects each: every spilled
// stud is counted and the stud count rises by at least a silver stud's value
// for each (more while the stud multiplier grows).
TEST(SamplePlay, TheWorkshopCratesStudsAreTakenInFlightOrWhereTheyRest)
{
    const PlayRun& run = SamplePlayRun();
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    int flew = -1, lay = -1, left = -1;
    unsigned long long before = 0, after = 0;
    ASSERT_EQ(std::sscanf(run.Saw("studs at rest").c_str(), "flew %d lay %d left %d", &flew, &lay, &left), 3)
        << run.output;
    EXPECT_EQ(left, lay) << "none lying was taken before the walker went for them";
    int spilled = -1, counted = -1;
    ASSERT_EQ(std::sscanf(run.Saw("store studs").c_str(), "spilled %d flew %d lay %d counted %d studs %llu to %llu",
                          &spilled, &flew, &lay, &counted, &before, &after),
              6)
        << run.Saw("store studs") << "\n" << run.output;
    EXPECT_GT(spilled, 0);
    EXPECT_LE(flew, spilled);
    EXPECT_LE(lay, spilled) << "those taken in flight never lie";
    EXPECT_GE(counted, spilled) << "each reached the counter, taken in flight or where it lay";
    EXPECT_GE(after - before, 10ull * static_cast<unsigned long long>(spilled)) << run.Saw("store studs");
}

// Before the crate, the walker takes the gold coin lying south-east of it:
// the coin is collected and, once its icon has flown to the counter, the
// player's stud count has risen by its hundred.
TEST(SamplePlay, TheWorkshopCoinIsCollectedAndCounted)
{
    const PlayRun& run = SamplePlayRun();
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    unsigned long long coin = 0;
    ASSERT_EQ(std::sscanf(run.Saw("store coin").c_str(), "collected studs %llu", &coin), 1) << run.Saw("store coin") << "\n"
                                                                                       << run.output;
    EXPECT_GE(coin, 100u) << "a gold coin";
}

// The lift room beyond the gate, as the walk went on through it.
namespace {

// "<x> <y> <z>" at the start of a line, or after the given word.
bool ReadPosition(const std::string& line, const char* after, float* p)
{
    const size_t at = after ? line.find(after) : 0;
    if (at == std::string::npos)
        return false;
    const char* text = line.c_str() + at + (after ? std::strlen(after) : 0);
    return std::sscanf(text, "%f %f %f", &p[0], &p[1], &p[2]) == 3;
}

} // namespace

// The walker, up against the block's back face and facing along the track,
// is taken into the push action; the block's update moves it along +z on the
// track's push ground, without turning it aside, to the pad.
TEST(SamplePlay, TheWorkshopWalkerPushesTheBlockAlongItsTrack)
{
    const PlayRun& run = SamplePlayRun();
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    ASSERT_NE(run.Saw("lift room").find("special yes"), std::string::npos) << run.output;
    const std::string line = run.Saw("block pushed");
    float from[3] = {}, to[3] = {};
    int frames = -1, action = -2, push = -3;
    ASSERT_TRUE(ReadPosition(line, "from ", from)) << run.output;
    ASSERT_TRUE(ReadPosition(line, " to ", to)) << line;
    const size_t pushing = line.find("pushing frames");
    ASSERT_NE(pushing, std::string::npos) << line;
    ASSERT_EQ(std::sscanf(line.c_str() + pushing, "pushing frames %d action %d push %d", &frames, &action, &push), 3)
        << line;
    EXPECT_NEAR(from[2], sample::kWorkshopBlock[2], 1e-3f);
    EXPECT_GT(to[2], from[2] + 1.0f) << "along the track";
    EXPECT_NEAR(to[0], sample::kWorkshopBlock[0], 0.1f) << "not turned aside";
    EXPECT_NEAR(to[1], sample::kWorkshopBlock[1], 0.01f) << "on the track";
    EXPECT_GE(push, 0);
    EXPECT_GT(frames, 0) << "the walker was in the push action";
}

// Switched on once the block is on the pad, the lift cycles: the walker,
// waiting before it, sees it at the top of its travel and back at the bottom;
// standing on it there, it is carried up the whole travel and stands on the
// platform's top at the end.
TEST(SamplePlay, TheWorkshopLiftCarriesTheWalkerUpItsTravel)
{
    const PlayRun& run = SamplePlayRun();
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    const float travel = float(sample::kWorkshopLiftSteps) * kLiftStep;
    int state = -1;
    float offset = -1;
    ASSERT_EQ(std::sscanf(run.Saw("lift up").c_str(), "state %d offset %f", &state, &offset), 2) << run.output;
    EXPECT_EQ(state, kLiftTop);
    EXPECT_NEAR(offset, travel, 1e-3f);
    ASSERT_EQ(std::sscanf(run.Saw("lift down").c_str(), "state %d offset %f", &state, &offset), 2) << run.output;
    EXPECT_EQ(state, kLiftBottom);
    EXPECT_FLOAT_EQ(offset, 0.0f);

    float on[3] = {};
    ASSERT_TRUE(ReadPosition(run.Saw("on the lift"), nullptr, on)) << run.output;
    EXPECT_LT(std::abs(on[0] - sample::kWorkshopLiftX), 1.0f) << "over the platform";
    float from = 0, to = 0, liftFrom = 0, liftTo = 0;
    int ground = -1;
    ASSERT_EQ(std::sscanf(run.Saw("rode the lift").c_str(), "from %f to %f lift from %f to %f ground %d", &from, &to,
                          &liftFrom, &liftTo, &ground),
              5)
        << run.output;
    EXPECT_NEAR(from, sample::kWorkshopLiftRestTop, 0.02f) << "on the platform at rest";
    EXPECT_NEAR(liftTo - liftFrom, travel, 0.02f);
    EXPECT_NEAR(to - from, liftTo - liftFrom, 0.02f) << "carried with the platform";
    EXPECT_NE(ground, 0) << "standing on it at the top";
}

// At the top the walker jumps; falling, its hands find the shelf's ledge: it
// hangs from it (the ledge action) below the shelf's top, then climbs up and
// stands on the shelf.
TEST(SamplePlay, TheWorkshopWalkerGrabsTheShelfLedgeHangsAndClimbsOntoIt)
{
    const PlayRun& run = SamplePlayRun();
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    const std::string grab = run.Saw("ledge grab");
    int action = -1;
    char ledge[32] = {};
    ASSERT_EQ(std::sscanf(grab.c_str(), "action %d ledge %31s", &action, ledge), 2) << run.output;
    EXPECT_EQ(action, 87) << "the ledge action";
    EXPECT_TRUE(std::string(ledge) == sample::kWorkshopLedgeNames[0] || std::string(ledge) == sample::kWorkshopLedgeNames[1])
        << ledge;
    float highest = 0;
    const size_t h = grab.find("highest ");
    ASSERT_NE(h, std::string::npos) << grab;
    highest = std::strtof(grab.c_str() + h + 8, nullptr);
    float hanging[3] = {};
    ASSERT_TRUE(ReadPosition(run.Saw("hanging"), nullptr, hanging)) << run.output;
    EXPECT_LT(hanging[2], sample::kWorkshopShelfFrontZ) << "before the shelf's face";
    EXPECT_LT(hanging[1], sample::kWorkshopShelfTop - 0.5f) << "hanging below its top";
    EXPECT_GT(hanging[1], sample::kWorkshopLiftRestTop + float(sample::kWorkshopLiftSteps) * kLiftStep)
        << "off the raised lift";
    EXPECT_GT(highest, sample::kWorkshopLiftRestTop + float(sample::kWorkshopLiftSteps) * kLiftStep + 0.3f)
        << "it jumped";

    float top[3] = {};
    ASSERT_TRUE(ReadPosition(run.Saw("climbed"), nullptr, top)) << run.output;
    EXPECT_NEAR(top[1], sample::kWorkshopShelfTop, 0.1f) << "standing on the shelf";
    EXPECT_GT(top[2], sample::kWorkshopShelfFrontZ + 0.2f) << "over the edge";
}

// The store's pot is an item placed in the workshop's gizmo file: it loads
// with the type the level's own item-type file gives it (read before the
// gizmo file), which throws, and with its own model, where it lies. That
// model, one more box of its own detail level and material, leaves the hall,
// the wall and the gate in the picture (the gate's edge tests read them).
TEST(SamplePlay, TheStoresPotLoadsWithTheLevelsOwnItemTypeAndItsModel)
{
    const PlayRun& run = SamplePlayRun();
    char type[32] = {}, levels[8] = {}, model[8] = {};
    int throws = -1;
    float at[3] = {};
    ASSERT_EQ(std::sscanf(run.Saw("pot").c_str(), "type %31s the level's %7s throws %d model %7s at %f %f %f", type,
                          levels, &throws, model, &at[0], &at[1], &at[2]),
              7)
        << run.Saw("pot");
    EXPECT_STREQ(type, sample::kWorkshopPotType);
    EXPECT_STREQ(levels, "yes");
    EXPECT_EQ(throws, 1);
    EXPECT_STREQ(model, "yes");
    for (int i : {0, 2})
        EXPECT_NEAR(at[i], sample::kWorkshopPot[i], 0.01f) << run.Saw("pot");
}
