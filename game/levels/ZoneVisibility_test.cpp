/*
 * Runs one table through prepare, two updates and the failure cases, reading the result through
 * the globals and the zone question.
 */
#include "game/levels/ZoneVisibility.h"

#include "game/levels/GameWorld.h"
#include "ry2api/ry3d/ryscenefile.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(ZoneVisibilityTest, TheCameraZoneAndTheZonesSeenThroughPortalsAreVisible)
{
    std::vector<RyZone> zones(5);
    RyPortalSet set;
    set.zones.data = zones.data();
    set.zones.count = 5;
    std::vector<uint8_t> buffer(64);
    WorldInfo world;
    world.bufferStart = world.bufferCursor = buffer.data();
    world.bufferEnd = buffer.data() + buffer.size();
    ASSERT_TRUE(ZoneVisibility_Prepare(&world, &set));
    EXPECT_EQ(world.zoneVisibilityCount, 5);
    EXPECT_EQ(world.bufferCursor, buffer.data() + 5);
    // Only the current world's update publishes its table, so this must precede the checks on the
    // globals.
    gCurrentWorld = &world;

    RyPortalView seen[3] = {{nullptr, 0, 3}, {nullptr, 0, 9}, {nullptr, 0, 4}}; // zone 9 does not exist
    set.cameraZone = 1;
    set.visible[0] = &seen[0];
    set.visible[1] = &seen[1];
    set.visible[2] = &seen[2];
    set.visibleCount = 3;
    ZoneVisibility_Update(&world, &set);
    // Zone 1 holds the camera, 3 and 4 come through portals, and 9 falls outside the five bytes.
    const std::vector<uint8_t> want = {0, 1, 0, 1, 1};
    EXPECT_EQ(std::vector<uint8_t>(ZoneVisibilityTable, ZoneVisibilityTable + 5), want);
    EXPECT_TRUE(ZoneVisibility_IsVisible(4));
    EXPECT_FALSE(ZoneVisibility_IsVisible(9));

    // The next frame starts again: a zone no longer seen is hidden.
    set.visibleCount = 0;
    set.cameraZone = -1;
    ZoneVisibility_Update(&world, &set);
    EXPECT_FALSE(ZoneVisibility_IsVisible(1));
    EXPECT_FALSE(ZoneVisibility_IsVisible(3));

    // A scene without zones, or a buffer without room, gives no table.
    RyPortalSet none;
    EXPECT_FALSE(ZoneVisibility_Prepare(&world, &none));
    // Two bytes of room are too few for five zones.
    world.bufferEnd = world.bufferCursor + 2;
    EXPECT_FALSE(ZoneVisibility_Prepare(&world, &set));
    EXPECT_EQ(world.zoneVisibility, nullptr);
    // The globals still point into this test's buffer; a frame step without a current world clears
    // them.
    gCurrentWorld = nullptr;
    ZoneVisibility_FrameStep();
    EXPECT_EQ(ZoneVisibilityTable, nullptr);
}

} // namespace
