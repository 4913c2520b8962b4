// Mini-cut captions: the bound of eight, times relative to the clock, the
// fade in and out, and the captions-on switch.
#include "game/spells/MiniCutCaptions.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int32_t>* gPrinted = nullptr;

class CaptionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = gMiniCutCaptions;
        MiniCut_Clear();
        gPrinted = &printed;
        gMiniCutCaptions.getText = [](int32_t id) { return id == 5 ? "five" : "text"; };
        gMiniCutCaptions.printBox = [](const char*, const uint8_t*, uint8_t opacity, const int32_t*) {
            gPrinted->push_back(opacity);
        };
    }
    void TearDown() override
    {
        MiniCut_Clear();
        gMiniCutCaptions = saved_;
        gPrinted = nullptr;
    }
    std::vector<int32_t> printed;
    MiniCutCaptionHooks saved_;
};

TEST_F(CaptionTest, AtMostEightAndNoneWithoutText)
{
    MiniCutCaptionDef d;
    MiniCut_AddCaption(&d); // text id 0
    MiniCut_AddCaption(nullptr);
    EXPECT_EQ(gMiniCut.captionCount, 0);
    d.textId = 5;
    for (int32_t i = 0; i < 10; ++i)
        MiniCut_AddCaption(&d);
    EXPECT_EQ(gMiniCut.captionCount, 8);
    EXPECT_STREQ(gMiniCut.captions[7].text, "five");
}

TEST_F(CaptionTest, FadeInAndOutOverTheFadeTime)
{
    MiniCutCaption c;
    c.start = 2.0f;
    c.end = 6.0f;
    c.fade = 1.0f;
    struct Row {
        float clock, factor;
    } rows[] = {{1.9f, 0.0f}, {2.0f, 0.0f}, {2.25f, 0.25f}, {3.0f, 1.0f}, {4.0f, 1.0f},
                {5.5f, 0.5f}, {6.0f, 0.0f}, {6.1f, 0.0f}};
    for (const Row& r : rows)
        EXPECT_NEAR(MiniCut_CaptionFactor(c, r.clock), r.factor, 1e-5f) << r.clock;
    c.fade = 0.0f;
    EXPECT_EQ(MiniCut_CaptionFactor(c, 2.0f), 1.0f);
    EXPECT_EQ(MiniCut_CaptionFactor(c, 6.0f), 1.0f);
}

TEST_F(CaptionTest, RelativeTimesAddTheClockAndTheDrawScalesTheOpacity)
{
    gMiniCut.clock = 10.0f;
    MiniCutCaptionDef d;
    d.textId = 1;
    d.style[0] = 200;
    d.start = 1.0f;
    d.end = 5.0f;
    d.fade = 2.0f;
    d.flags = kCaptionStartRelative;
    MiniCut_AddCaption(&d);
    d.flags = kCaptionStartRelative | kCaptionEndRelative;
    MiniCut_AddCaption(&d);
    EXPECT_EQ(gMiniCut.captions[0].start, 11.0f);
    EXPECT_EQ(gMiniCut.captions[0].end, 5.0f);
    EXPECT_EQ(gMiniCut.captions[1].end, 15.0f);
    gMiniCut.clock = 12.0f;
    MiniCut_DrawCaptions();
    EXPECT_EQ(printed, std::vector<int32_t>{100}); // the first is over, the second half faded in

    MiniCut_SetCaptionsOn(1);
    EXPECT_EQ(gMiniCut.flags, kMiniCutCaptionsOn);
    MiniCut_SetCaptionsOn(0);
    EXPECT_EQ(gMiniCut.flags, 0u);
}

} // namespace
