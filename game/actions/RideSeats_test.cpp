// Ride-object seats with a recording machine: which seats are offered, how a
// player mounts, works and leaves one, and where a seated character is held.
#include "game/actions/RideSeats.h"

#include "game/actions/SpecialMoves.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/gizmos/GameAnimSet.h"
#include "game/gizmos/GizmoObstacle.h"
#include "game/characters/ActionBlock.h"
#include "game/basics/GameMaths.h"
#include "ry2api/ry3d/ryscenefile.h"

#include "game/actions/TypeAnimsTestSupport_test.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The machine is a real obstacle; what its seat asks of the level's lists and
// prompts is recorded here.
struct Machine {
    bool admitsAll = true;
    std::vector<float> drives; // the obstacle's drive, each frame the seat drove it
    int32_t prompts = 0;
};
Machine* gMachine = nullptr;

class RideSeats : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedServices = gRideSeatServices;
        savedRide = gSpecialMoveActions.rideObject;
        savedFrame = Game_FrameTime;
        for (int32_t i = 0; i < kMaxPlayers; ++i) {
            savedSlots[i] = PlayerSlots[i];
            PlayerSlots[i] = nullptr;
        }
        gMachine = &machine;
        Game_FrameTime = 1.0f / 30.0f;
        gSpecialMoveActions.rideObject = 103;
        for (int32_t a : {7, 8, 9})
            typeAnims.Add(a, 0.1f); // the seat's animations, a tenth of a second each
        auto& s = gRideSeatServices;
        s = RideSeatServices{};
        s.targetListHolds = [](GizmoObstacle*, const CharacterInstance*) { return gMachine->admitsAll; };
        s.targetListEmpty = [](GizmoObstacle*) { return false; };
        s.prompt = [](CharacterInstance*, float, float) { ++gMachine->prompts; };
        s.seatButton = 0x10;
        s.jumpButton = 0x20;
        Seats_Clear();
        special.matrix.m[3][0] = 4.0f;
        special.matrix.m[3][1] = 1.0f;
        special.matrix.m[3][2] = -2.0f;
        handle = {nullptr, &special};
        RideSeat& seat = gRideSeats[1];
        seat.object = machineObject();
        seat.special = &handle;
        seat.radius = 1.5f;
        seat.state = 1;
        seat.enabled = 1;
        seat.offset[1] = 0.5f;
        seat.mountAnim = 7;
        seat.ridingAnim = 8;
        seat.dismountAnim = 9;
        player.stateFlags = kCharInUse | kCharActive | kCharPlayerControlled;
        player.typeBlock.control = &pad;
        player.typeBlock.action.id = -1;
        player.centre[0] = 4.5f;
        player.centre[1] = 1.5f;
        player.centre[2] = -2.0f;
        player.bodyHeight = 0.8f;
        obstacle.flags |= kGizmoActive | kGizmoVisible;
        typeAnims.Give(&player);
        PlayerSlots[0] = &player;
    }
    void TearDown() override
    {
        Seats_Clear();
        gRideSeatServices = savedServices;
        gSpecialMoveActions.rideObject = savedRide;
        Game_FrameTime = savedFrame;
        for (int32_t i = 0; i < kMaxPlayers; ++i)
            PlayerSlots[i] = savedSlots[i];
        gMachine = nullptr;
    }
    GizmoObstacle* machineObject() { return &obstacle; }
    void Frame(uint32_t pressed = 0, uint32_t held = 0)
    {
        pad.requested = pressed;
        pad.words[1] = held;
        obstacle.runtimeFlags &= ~kObstacleDriven;
        RideObject_Update(nullptr, &player);
        if (obstacle.runtimeFlags & kObstacleDriven)
            machine.drives.push_back(obstacle.direction);
    }
    // The machine has finished: its first output is on.
    void Finish() { obstacle.obstacleFlags |= kObstacleAllOutputsTrue; }

    Machine machine;
    GizmoObstacle obstacle;
    RySpecial special{};
    RyHSpecial handle{};
    actiontest::TypeAnims typeAnims;
    CharacterInstance player;
    GamePadState pad;
    RideSeatServices savedServices;
    int16_t savedRide = -1;
    float savedFrame = 0.0f;
    CharacterInstance* savedSlots[kMaxPlayers] = {};
};

TEST_F(RideSeats, OnlySetEnabledAdmittingSeatsInReachAreOffered)
{
    Frame();
    EXPECT_EQ(machine.prompts, 1);
    EXPECT_EQ(Seats_IsNearFree(nullptr, &player), 1);
    // A slot without an object is never offered, whatever else it holds.
    gRideSeats[1].object = nullptr;
    gRideSeats[0] = gRideSeats[1];
    Frame(0x10);
    EXPECT_EQ(machine.prompts, 1);
    EXPECT_EQ(player.typeBlock.action.id, -1);
    EXPECT_EQ(Seats_FindFreeFor(&player, 0), nullptr);
    gRideSeats[1].object = machineObject();
    player.centre[0] = 8.0f; // out of reach
    Frame(0x10);
    EXPECT_EQ(player.typeBlock.action.id, -1);
    EXPECT_EQ(Seats_IsNearFree(nullptr, &player), 0);
    player.centre[0] = 4.5f;
    gRideSeatPromptsSuppressed = 1;
    Frame();
    EXPECT_EQ(machine.prompts, 1);
    EXPECT_EQ(Seats_IsNearFree(nullptr, &player), 0);
    gRideSeatPromptsSuppressed = 0;
    machine.admitsAll = false;
    EXPECT_EQ(Seats_FindFreeFor(&player, 1), nullptr);
}

TEST_F(RideSeats, APlayerMountsPedalsAndLeavesAFinishedMachineDisabled)
{
    Frame(0x10);
    ASSERT_EQ(player.typeBlock.action.id, 103);
    EXPECT_EQ(Seats_FindByOccupant(&player), &gRideSeats[1]);
    for (int32_t i = 0; i < 6 && player.typeBlock.action.subState < 2; ++i)
        Frame();
    ASSERT_EQ(player.typeBlock.action.subState, 2);
    // Held at the seat point with its body half a height lower.
    EXPECT_FLOAT_EQ(player.position[1], 1.5f - 0.4f);
    EXPECT_GT(player.position[0], 4.0f) << "across, the mount eases in";
    Frame(0, 0x20);
    Frame(0, 0x20);
    ASSERT_GE(machine.drives.size(), 2u);
    EXPECT_GT(machine.drives.back(), 0.0f);
    EXPECT_FLOAT_EQ(player.position[1], 1.1f);
    EXPECT_FLOAT_EQ(player.position[0], 4.0f);
    EXPECT_TRUE(player.flags4548 & 0x1);
    Frame();
    EXPECT_LT(machine.drives.back(), machine.drives[machine.drives.size() - 2]);

    Finish();
    Frame(0x10);
    EXPECT_EQ(player.typeBlock.action.subState, 3);
    for (int32_t i = 0; i < 10 && player.typeBlock.action.id != -1; ++i)
        Frame();
    EXPECT_EQ(player.typeBlock.action.id, -1);
    EXPECT_EQ(gRideSeats[1].occupant, nullptr);
    EXPECT_EQ(gRideSeats[1].enabled, 0);
    Frame(0x10);
    EXPECT_EQ(player.typeBlock.action.id, -1) << "a disabled seat is not taken again";
}

TEST_F(RideSeats, TakingASeatDirectlyPlacesTheCharacterRiding)
{
    CharacterInstance other;
    other.typeBlock.action.id = -1;
    EXPECT_EQ(Seats_TakeSeat(&other, nullptr), nullptr);
    RideSeat* seat = Seats_TakeSeat(&other, machineObject());
    ASSERT_EQ(seat, &gRideSeats[1]);
    EXPECT_EQ(other.typeBlock.action.subState, 2);
    EXPECT_EQ(other.typeBlock.action.object, machineObject());
    EXPECT_FLOAT_EQ(other.savedPosition[1], 1.5f);
    EXPECT_EQ(Seats_TakeSeat(&player, machineObject()), nullptr) << "the seat is taken";
}

// The seat works a real obstacle: pedalling drives it toward its end, the
// seated body height is the character's own and the seat point follows the
// seat special's matrix.
TEST_F(RideSeats, PedallingDrivesTheObstacleTowardItsEndAndLeftAloneItRunsDown)
{
    player.bodyHeight = 1.2f;
    Frame(0x10);
    ASSERT_EQ(player.typeBlock.action.object, &obstacle);
    for (int32_t i = 0; i < 6 && player.typeBlock.action.subState < 2; ++i)
        Frame();
    ASSERT_EQ(player.typeBlock.action.subState, 2);
    obstacle.runtimeFlags = 0;
    Frame(0, 0x20);
    EXPECT_TRUE(obstacle.runtimeFlags & kObstacleDriven);
    EXPECT_GT(obstacle.direction, 0.0f) << "wound toward its end";
    EXPECT_FLOAT_EQ(player.position[1], 1.5f - 0.6f);
    EXPECT_FLOAT_EQ(player.model[12], 4.0f) << "the seat special's translation";
    obstacle.runtimeFlags = 0;
    Frame();
    Frame();
    EXPECT_TRUE(obstacle.runtimeFlags & kObstacleDriven);
    EXPECT_LT(obstacle.direction, 0.1f) << "left alone it runs down";
    Seats_Clear();
}

// A seat linked to a second machine waits for that machine to stop before it drives: the linked one is
// neither paused nor restarted (the obstacles have no such switch), it only holds the seat back.
TEST_F(RideSeats, ALinkedMachineStillRunningHoldsTheSeatBack)
{
    GizmoObstacle linked;
    GameAnimSet running{};
    running.state = 1;
    linked.animSetPtr = &running;
    gRideSeats[1].linked = &linked;
    Frame(0x10);
    for (int32_t i = 0; i < 6 && player.typeBlock.action.subState < 2; ++i)
        Frame();
    ASSERT_EQ(player.typeBlock.action.subState, 2);
    Frame(0, 0x20);
    Frame(0, 0x20);
    EXPECT_TRUE(machine.drives.empty()) << "held back while the linked machine runs";
    EXPECT_EQ(running.state, 1);
    running.state = 2; // stopped
    Frame(0, 0x20);
    ASSERT_EQ(machine.drives.size(), 1u);
    EXPECT_GT(machine.drives.back(), 0.0f);
    linked.animSetPtr = nullptr;
    gRideSeats[1].linked = nullptr;
    Seats_Clear();
}

} // namespace
