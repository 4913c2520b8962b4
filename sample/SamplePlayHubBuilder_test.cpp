// The builder level reached as the player reaches it: from the hub, the
// walker walks in through the hub's builder door, and the level it leads to
// starts in build mode; the builder walks that follow play on in it.
#include "sample/SamplePlayRun_test.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using ry::test::PlayRun;
using ry::test::SamplePlayRun;

// The door used was the hub's, and the level it led to started in build
// mode: the mode word 1 with nothing left pending, the editor active, the
// player put into the builder's character and roaming.
TEST(SamplePlay, TheHubsBuilderDoorLeadsIntoBuildMode)
{
    const PlayRun& run = SamplePlayRun();
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    char from[32] = {}, into[32] = {}, listed[32] = {}, player[32] = {};
    int mode = -1, pending = -1, editor = -1, state = -1;
    ASSERT_EQ(std::sscanf(run.Saw("hub builder door").c_str(),
                          "door of %31s into %31s mode %d pending %d editor %d builder character %31s player %31s "
                          "state %d",
                          from, into, &mode, &pending, &editor, listed, player, &state),
              8)
        << run.output;
    EXPECT_STREQ(from, "hub");
    EXPECT_STREQ(into, "BuilderMagic01");
    EXPECT_EQ(mode, 1) << "build mode";
    EXPECT_EQ(pending, 0) << "the level's start took the request";
    EXPECT_EQ(editor, 1);
    EXPECT_STREQ(listed, "kubo_props");
    EXPECT_STREQ(player, "kubo_props") << "the player was put into the builder's character";
    EXPECT_EQ(state, 1) << "roaming";
    // The builder walk found the level playing in build mode where the door left it.
    EXPECT_EQ(run.Saw("builder level").rfind("mode 1 pending 0 running 1 editor 1 terrain yes", 0), 0u) << run.output;
}

} // namespace
