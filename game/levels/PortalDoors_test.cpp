/*
 * Runs the portal door loader over short level texts and compares the list it builds with
 * hand-worked entries, flags and cursor positions. A fixture supplies a 256-byte buffer as the
 * level buffer and swaps the special lookup hook for a fake, so no real scene is needed. Each test
 * loads text into the fixture's world and then reads the list back from it. The hook and the
 * current world are globals, so they are put back afterwards.
 */
#include "game/levels/PortalDoors.h"

#include "game/levels/GameWorld.h"
#include "ry2api/ry3d/ryscenefile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// A made-up base address: the tests compare pointers offset from it and never read through them.
RySpecial* const kDoor = reinterpret_cast<RySpecial*>(uintptr_t(0x40));

class PortalDoorsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = gPortalDoorFindSpecial;
        // Scene specials "door1" to "door9".
        gPortalDoorFindSpecial = [](RyGScene* scene, RyHSpecial* handle, const char* name) {
            // A five-character name starting with "door" is found. "nothere" has seven characters
            // and gives 0, the result for an unknown special.
            if (std::strlen(name) != 5 || std::strncmp(name, "door", 4) != 0)
                return 0;
            handle->scene = scene;
            // The digit picks the pointer: "door2" gives kDoor + 2, so a test can tell which name
            // was looked up.
            handle->special = kDoor + (name[4] - '0');
            return 1;
        };
        world_.levelScene = &scene_;
        world_.bufferStart = buffer_;
        world_.bufferCursor = buffer_ + 1; // rounds up to the entry alignment
        world_.bufferEnd = buffer_ + sizeof buffer_;
    }
    void TearDown() override { gPortalDoorFindSpecial = saved_; }

    void Load(std::string text) { PortalDoors_LoadFromText(&world_, text.c_str()); }

    int (*saved_)(RyGScene*, RyHSpecial*, const char*) = nullptr;
    RyGScene scene_;
    WorldInfo world_;
    alignas(16) uint8_t buffer_[256] = {};
};

TEST_F(PortalDoorsTest, NoPortalDoorLineLeavesNoListAndOnlyTheRounding)
{
    Load("surface 1 2\nportal door1 3\n");
    EXPECT_EQ(world_.portalDoors, nullptr);
    EXPECT_EQ(world_.portalDoorCount, 0);
    EXPECT_EQ(world_.bufferCursor, buffer_ + alignof(PortalDoor));
}

// Five lines give three doors: the line without a name and the one with an unknown name take no
// entry, so door2 lands at index 1.
TEST_F(PortalDoorsTest, DoorsReadInAnyCaseAndSkipUnknownOrMissingNames)
{
    Load("PortalDoor door1 3\n"
         "portaldoor\n"
         "portaldoor nothere 5\n"
         "portaldoor door2 0x1F TRIGGER_AT_END other trigger_at_end\n"
         "portaldoor door3\n");
    ASSERT_EQ(world_.portalDoorCount, 3);
    const PortalDoor* d = world_.portalDoors;
    EXPECT_EQ(reinterpret_cast<uint8_t*>(world_.portalDoors), buffer_ + alignof(PortalDoor));
    EXPECT_EQ(d[0].door.special, kDoor + 1);
    EXPECT_EQ(d[0].group, 3);
    EXPECT_EQ(d[0].flags, 0);
    EXPECT_EQ(d[1].door.special, kDoor + 2);
    EXPECT_EQ(d[1].group, 0x1F);
    EXPECT_EQ(d[1].flags, kPortalDoorTriggerAtEnd);
    EXPECT_EQ(d[2].group, 0) << "a missing group reads as 0";
    // Three entries, the cursor at the next multiple of 16.
    const uintptr_t end = reinterpret_cast<uintptr_t>(d + 3);
    // Adding 15 and clearing the low four bits rounds up, leaving an exact multiple of 16
    // unchanged.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(world_.bufferCursor), (end + 15) & ~uintptr_t(15));
}

TEST_F(PortalDoorsTest, DoorsPastTheBufferEndTheList)
{
    // Room for exactly two entries after the alignment gap, so the third door has nowhere to go.
    world_.bufferEnd = buffer_ + alignof(PortalDoor) + 2 * sizeof(PortalDoor);
    Load("portaldoor door1 1\nportaldoor door2 2\nportaldoor door3 3\n");
    EXPECT_EQ(world_.portalDoorCount, 2);
    EXPECT_LE(world_.bufferCursor, world_.bufferEnd);
    // Without a level scene nothing is read.
    world_.levelScene = nullptr;
    // The list of the first load must be gone as well, not merely left unextended.
    Load("portaldoor door1 1\n");
    EXPECT_EQ(world_.portalDoors, nullptr);
}

// Leaving the level forgets the current world's doors; no world, nothing to forget.
TEST_F(PortalDoorsTest, LeavingTheLevelForgetsTheDoors)
{
    Load("portaldoor door1 3\nportaldoor door2 4\n");
    // An assert, so that a failed load returns before the global is pointed at this fixture's
    // world.
    ASSERT_EQ(world_.portalDoorCount, 2);
    WorldInfo* const saved = gCurrentWorld;
    gCurrentWorld = &world_;
    PortalDoors_End(1);
    EXPECT_EQ(world_.portalDoors, nullptr);
    EXPECT_EQ(world_.portalDoorCount, 0);
    gCurrentWorld = nullptr;
    PortalDoors_End(1);
    gCurrentWorld = saved;
}

} // namespace
