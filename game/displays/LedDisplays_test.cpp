#include "game/displays/LedDisplays.h"

#include "game/aiscript/AIGameScriptSupport_test.h"

#include <gtest/gtest.h>

namespace {

TEST(LedDisplays, PlayingRestartsTheInstanceAndItsTracks)
{
    LedAnimInstance a;
    a.startTime = 2.0f;
    a.time = 7.5f;
    a.trackCount = 3;
    for (int i = 0; i < 4; ++i)
        a.trackTimes[i] = 1.0f + float(i);
    LedAnimInstance_Play(&a, true, true);
    EXPECT_EQ(a.reverse, 1);
    EXPECT_EQ(a.playing, 1);
    EXPECT_EQ(a.time, 2.0f) << "back to its start";
    EXPECT_EQ(a.trackTimes[0], 0.0f);
    EXPECT_EQ(a.trackTimes[2], 0.0f);
    EXPECT_EQ(a.trackTimes[3], 4.0f) << "only its own tracks";

    a.time = 5.0f;
    LedAnimInstance_Play(&a, false, false);
    EXPECT_EQ(a.reverse, 0);
    EXPECT_EQ(a.playing, 0);
    EXPECT_EQ(a.time, 5.0f) << "a stop keeps where it is";

    a.trackCount = 1000; // a corrupt count stays inside the tracks
    LedAnimInstance_Play(&a, false, true);
    EXPECT_EQ(a.trackTimes[kLedAnimTracks - 1], 0.0f);
    LedAnimInstance_Play(nullptr, true, true);
}

TEST(LedDisplays, CommandsWithoutANameDoNothing)
{
    EXPECT_TRUE(AIGameTest_RunFlowCommand(nullptr, "SetLEDObjectVisible", {"FALSE"}));
    EXPECT_TRUE(AIGameTest_RunFlowCommand(nullptr, "PlayLEDAnimation", {"REVERSE"}));
    EXPECT_TRUE(AIGameTest_RunFlowCommand(nullptr, "PlayLEDAnimationInstance", {"special=panel"}));
}

} // namespace
