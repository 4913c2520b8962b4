#include "game/hud/GamePanel.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int32_t> gSounds;

class GamePanelTest : public ::testing::Test {
protected:
    GamePanelServices saved_ = gGamePanelServices;
    void SetUp() override
    {
        gSounds.clear();
        gGamePanelServices.playSound = [](int32_t s) { gSounds.push_back(s); };
    }
    void TearDown() override { gGamePanelServices = saved_; }
};

TEST_F(GamePanelTest, QueuedNoticesPlayOneAfterAnother)
{
    GamePanelNotices notices;
    for (uint16_t id : {4, 5, 6})
        ASSERT_EQ(NoticePanel_Queue(&notices.sides[0], id), 1);
    const float dt = 1.0f / 60.0f;
    std::vector<float> starts;
    float t = 0.0f;
    int32_t lastState = 0;
    for (int32_t frame = 0; frame < 60 * 20 && (notices.sides[0].count > 0 || notices.sides[0].state != 0); ++frame) {
        GamePanel_UpdateNotices(&notices, dt, 0);
        t += dt;
        if (notices.sides[0].state == 1 && lastState != 1)
            starts.push_back(t);
        lastState = notices.sides[0].state;
    }
    EXPECT_EQ(gSounds, (std::vector<int32_t>{283, 284, 285, 283, 284, 285, 283, 284, 285}));
    EXPECT_EQ(notices.sides[0].count, 0);
    EXPECT_EQ(notices.sides[0].state, 0);
    ASSERT_EQ(starts.size(), 3u);
    // Slide in, hold 1.0 s, slide out, drop, hold 0.5 s: 3.0 s a notice.
    EXPECT_NEAR(starts[1] - starts[0], 3 * kNoticeTween + 1.5f, 0.05f);
    EXPECT_NEAR(starts[2] - starts[1], 3 * kNoticeTween + 1.5f, 0.05f);
}

TEST_F(GamePanelTest, ANoticeQueuedInAPauseWaitsForThePauseAndItsTimer)
{
    GamePanelNotices notices;
    notices.timers[1] = 0.5f;
    NoticePanel_Queue(&notices.sides[1], 9);
    for (int32_t i = 0; i < 120; ++i)
        GamePanel_UpdateNotices(&notices, 1.0f / 60.0f, 1);
    EXPECT_TRUE(gSounds.empty()) << "nothing moves in a pause";
    EXPECT_EQ(notices.timers[1], 0.5f);
    int32_t shownAt = -1;
    for (int32_t i = 0; i < 60 && shownAt < 0; ++i) {
        GamePanel_UpdateNotices(&notices, 1.0f / 60.0f, 0);
        if (!gSounds.empty())
            shownAt = i;
    }
    EXPECT_GE(shownAt, 29) << "the side's timer ran out first";
    EXPECT_LE(shownAt, 30);
    EXPECT_EQ(notices.sides[0].state, 0) << "the other side stays idle";
}

TEST_F(GamePanelTest, TheQueueHoldsThirtyTwo)
{
    NoticePanel panel;
    for (int32_t i = 0; i < kNoticeQueue; ++i)
        EXPECT_EQ(NoticePanel_Queue(&panel, static_cast<uint16_t>(i)), 1);
    EXPECT_EQ(NoticePanel_Queue(&panel, 99), 0);
    NoticePanel_SetState(&panel, 5);
    EXPECT_EQ(panel.queue[0], 1);
    EXPECT_EQ(panel.queue[kNoticeQueue - 1], kNoNotice);
    NoticePanel_Reset(&panel);
    EXPECT_EQ(panel.count, 0);
    EXPECT_EQ(panel.queue[0], kNoNotice);
    EXPECT_EQ(NoticePanel_Ease(0.5f), 0.875f);
}

TEST_F(GamePanelTest, ElementsFadeUnderACoveringTransition)
{
    HudElement e;
    e.visibility = 1.0f;
    e.showTimer = 5.0f;
    HudElementScene scene;
    scene.transitionLevel = 0.3f;
    for (int32_t i = 0; i < 30; ++i)
        HudElement_Update(&e, &scene, 1.0f / 60.0f);
    EXPECT_NEAR(e.visibility, 0.5f, 1e-4f);
    scene.transitionLevel = 0.0f;
    HudElement_Update(&e, &scene, 0.25f);
    EXPECT_NEAR(e.visibility, 0.75f, 1e-4f) << "shown again while its timer runs";
    HudElement idle;
    EXPECT_EQ(HudElement_ShouldShow(&idle, &scene), 0);
    scene.pinned = 1;
    EXPECT_EQ(HudElement_ShouldShow(&idle, &scene), 1);
    scene.cutscene = 1;
    EXPECT_EQ(HudElement_ShouldShow(&idle, &scene), 0);
}

TEST_F(GamePanelTest, FrameRateReadOut)
{
    char text[16];
    GamePanel_FrameRateText(1.0f / 30.0f, text, sizeof text);
    EXPECT_STREQ(text, "fps: 30");
    GamePanel_FrameRateText(0.0f, text, sizeof text);
    EXPECT_STREQ(text, "fps: 0");
}

} // namespace
