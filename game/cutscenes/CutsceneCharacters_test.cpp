#include "game/cutscenes/CutsceneCharacters.h"

#include <gtest/gtest.h>

namespace {

TEST(CutsceneActorActionTest, FirstAndUnblendedRequestsSwitchAtOnceBlendsTakeTheirFrames)
{
    CutsceneObjectState s;
    CutsceneActor_UpdateAction(&s, 4, 12.0f, 10.0f, 1.0f, 1.0f / 60.0f); // no earlier request
    EXPECT_EQ(s.current, 4);
    EXPECT_FLOAT_EQ(s.currentFrame, 12.0f);
    CutsceneActor_UpdateAction(&s, 5, 0.5f, 0.0f, 1.0f, 1.0f / 60.0f); // blend time 0
    EXPECT_EQ(s.current, 5);
    EXPECT_FLOAT_EQ(s.currentFrame, 1.0f);
    EXPECT_EQ(s.flags & 1, 0);

    // Ten frames at 60 updates a second: done after ten updates.
    int updates = 0;
    CutsceneActor_UpdateAction(&s, 6, 3.0f, 10.0f, 1.0f, 1.0f / 60.0f);
    ++updates;
    while ((s.flags & 1) && updates < 50) {
        EXPECT_EQ(s.current, 5);
        CutsceneActor_UpdateAction(&s, 6, 3.0f, 10.0f, 1.0f, 1.0f / 60.0f);
        ++updates;
    }
    EXPECT_EQ(updates, 10);
    EXPECT_EQ(s.current, 6);
    EXPECT_FLOAT_EQ(s.currentFrame, 3.0f);
    EXPECT_FLOAT_EQ(s.blend, 0.0f);

    // A new request while blending settles on the old target first.
    CutsceneActor_UpdateAction(&s, 7, 1.0f, 10.0f, 1.0f, 1.0f / 60.0f);
    CutsceneActor_UpdateAction(&s, 8, 2.0f, 10.0f, 1.0f, 1.0f / 60.0f);
    EXPECT_EQ(s.current, 7);
    EXPECT_EQ(s.target, 8);
}

TEST(CutsceneActorActionTest, NonLoopingActionsHoldAtTheExitLoopingOnesWrap)
{
    EXPECT_FLOAT_EQ(CutsceneActor_StepActionFrame(19.5f, 1.0f / 60.0f, 1.0f, 20.0f, false), 20.0f);
    EXPECT_FLOAT_EQ(CutsceneActor_StepActionFrame(20.0f, 1.0f / 60.0f, 1.0f, 20.0f, false), 20.0f);
    EXPECT_FLOAT_EQ(CutsceneActor_StepActionFrame(19.5f, 1.0f / 60.0f, 1.0f, 20.0f, true), 1.5f);
    EXPECT_FLOAT_EQ(CutsceneActor_StepActionFrame(5.0f, 1.0f / 30.0f, 0.5f, 20.0f, true), 6.0f);
}

} // namespace
