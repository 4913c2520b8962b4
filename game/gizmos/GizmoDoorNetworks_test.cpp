/*
 * Checks the network file reader and the approach point of network doors. Each reading test writes
 * its text under a file layer root and reads it into the fixture's own DoorSystem, so the
 * program-wide one stays untouched. The approach tests need no file: they hang a local network on
 * a local door and lay a floor below it.
 */
#include "game/gizmos/GizmoDoorNetworks.h"

#include "game/gizmos/DoorTablesTestSupport_test.h"
#include "game/gizmos/GizmoDoor.h"
#include "game/gizmos/GizmoGroundTestSupport_test.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

class DoorNetworkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = gGizmoDoor;
        gGizmoDoor = GizmoDoorHooks{};
    }
    void TearDown() override
    {
        // The system holds plain pointers, so its networks have to be deleted here.
        DoorSystem_FreeNetworks(&system);
        gGizmoDoor = saved_;
    }
    void Read(const std::string& text)
    {
        root.Write("levels\\door_networks.txt", text);
        DoorSystem_InitializePerm(&system, "levels\\door_networks.txt");
    }
    ry::test::FileLayerRoot root;
    DoorSystem system;
    gizmo_test::DoorTablesScope levels{{{3, "hub"}, {7, "tower"}}};

private:
    GizmoDoorHooks saved_{};
};

TEST_F(DoorNetworkTest, ABlockGivesANetworkWithItsDoorsInFileOrder)
{
    // Of the first block's five doors two survive: "lost" names an unknown level, "short" has no
    // level name and "wrong" has another word in place of "level". The name between the blocks
    // belongs to none, and the last block has no end line.
    Read("; the hub\n"
         "DOOR_NETWORK_START\n"
         "Name hubnet\n"
         "mode DoVaN_HuB\n"
         "door west level hub\n"
         "door a_door_name_of_forty_characters_long level tower\n"
         "door lost level nowhere\n"
         "door short level\n"
         "door wrong stage hub\n"
         "door_network_end\n"
         "name stray\n"
         "door_network_start\n"
         "name second\n"
         "door West level hub\n"
         "door_network_end\n"
         "door_network_start\n"
         "name never_ended\n");
    ASSERT_EQ(system.networks.size(), 2u);
    const DoorNetwork* n = system.networks[0];
    EXPECT_STREQ(n->name, "hubnet");
    EXPECT_EQ(n->mode, 1);
    ASSERT_EQ(n->doors.size(), 2u);
    EXPECT_EQ(n->doors[0].levelIndex, 3);
    EXPECT_STREQ(n->doors[0].doorName, "west");
    EXPECT_EQ(n->doors[1].levelIndex, 7);
    EXPECT_STREQ(n->doors[1].doorName, "a_door_name_of_forty_characters"); // cut to 31
    // Without a mode line a network keeps mode 0.
    EXPECT_EQ(system.networks[1]->mode, 0);
    // A door in two networks belongs to the first.
    EXPECT_EQ(DoorSystem_FindNetwork(&system, 3, "WEST"), n);
    // The door name alone is not enough: "west" is listed for level 3, not for level 7.
    EXPECT_EQ(DoorSystem_FindNetwork(&system, 7, "west"), nullptr);
}

TEST_F(DoorNetworkTest, AMissingFileReadsNothing)
{
    DoorSystem_InitializePerm(&system, "levels\\door_networks.txt");
    EXPECT_TRUE(system.networks.empty());
}

TEST_F(DoorNetworkTest, TheApproachStandsInFrontByTheNetworksMode)
{
    DoorNetwork net;
    GizmoDoor door;
    door.position[0] = 1.0f;
    door.size = 0.5f;
    door.normal[2] = 1.0f;
    float point[3];
    EXPECT_FALSE(GizmoDoor_GetApproach(point, &door, nullptr, nullptr, nullptr));
    door.network = &net;
    float corners[4][3], side[3], forward[3];
    // The point is raised by the door's size, then set down just above the ground below it.
    {
        gizmo_test::FloorScene floor(0.3f);
        ASSERT_TRUE(GizmoDoor_GetApproach(point, &door, corners, side, forward));
        EXPECT_FLOAT_EQ(point[2], -0.6f);
        EXPECT_NEAR(point[1], 0.302f, 1e-4f);
    }
    net.mode = 1;
    // The floor now lies 2 units below the raised point (0 + 0.5), still within reach of the
    // probe.
    gizmo_test::FloorScene floor(-1.5f);
    GizmoDoor_GetApproach(point, &door, corners, side, forward);
    EXPECT_FLOAT_EQ(point[2], -0.3f);
    EXPECT_NEAR(point[1], -1.498f, 1e-4f);
    EXPECT_FLOAT_EQ(forward[2], -0.4f);
    // The normal points to +z, so forward is -z and side is +x.
    EXPECT_FLOAT_EQ(side[0], 0.75f);
    // Corner 0 is behind and to the left, corner 2 ahead and to the right.
    EXPECT_FLOAT_EQ(corners[0][0], 1.0f - 0.375f);
    EXPECT_FLOAT_EQ(corners[0][2], -0.3f + 0.2f);
    EXPECT_FLOAT_EQ(corners[2][0], 1.0f + 0.375f);
    EXPECT_FLOAT_EQ(corners[2][2], -0.3f - 0.2f);
    door.network = nullptr; // not the test's to free
}
} // namespace
