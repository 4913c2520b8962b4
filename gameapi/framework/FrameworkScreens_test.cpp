#include "gameapi/framework/FrameworkScreens.h"

#include "gameapi/framework/FrameworkGlobalsKept_test.h"
#include "gameapi/framework/FrameworkImpose.h"
#include "gameapi/gui/MenuText.h"
#include "ry2api/ry3d/ryframewords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> gCalls;
struct Prompt {
    std::string text;
    float x;
    uint8_t rgb[3];
    uint8_t alpha;
};
std::vector<Prompt> gPrompts;

void RecordPrint(const char* text, float x, float, float, float, float, float, uint32_t, uint8_t r, uint8_t g,
                 uint8_t b, uint8_t alpha, int32_t, char)
{
    gPrompts.push_back({text, x, {r, g, b}, alpha});
}

void Start(FrameworkScreen* s)
{
    gCalls.push_back("start " + std::to_string(s->runStart) + " " + std::to_string(s->runEnd) + " rate " +
                     std::to_string(s->rate) + " paused " + std::to_string(s->paused) + " running " +
                     std::to_string(s->running) + " stage " + std::to_string(RyRenderStage.current));
}
void AfterStart(FrameworkScreen*) { gCalls.push_back("after"); }

class FrameworkScreensTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gCalls.clear();
        gPrompts.clear();
        gMenuText.printer.print = &RecordPrint;
        records_[0].type = 1;
        records_[0].start = 0.5f;
        records_[0].end = 2.0f;
        records_[1].type = kFrameworkScreenNoType;
        types_[1] = {&Start, 1, 0};
        gFrameworkScreens = FrameworkScreens{};
        gFrameworkScreens.records = records_;
        gFrameworkScreens.count = 2;
        gFrameworkScreens.types = types_;
        gFrameworkScreens.typeCount = 2;
        gFrameworkScreens.rate = 0.75f;
        gFrameworkScreens.afterStart = &AfterStart;
        gFrameworkImpose = &impose_;
    }
    void TearDown() override
    {
        impose_.current = nullptr;
        gFrameworkScreens = savedScreens_;
        gMenuText = savedText_;
        RyRenderStage = savedStage_;
    }

    ry::test::FrameworkGlobalsKept kept_;
    FrameworkScreens savedScreens_ = gFrameworkScreens;
    MenuTextSettings savedText_ = gMenuText;
    RyRenderStageWords savedStage_ = RyRenderStage;
    FrameworkImpose impose_;
    FrameworkScreen records_[2];
    FrameworkScreenType types_[2];
};

TEST_F(FrameworkScreensTest, OnlyAnActiveTypedRecordRunsAndNotUnderAnImposedState)
{
    FrameworkThing_DrawScreen(0); // none active
    gFrameworkScreens.active = 1;  // no type
    FrameworkThing_DrawScreen(0);
    gFrameworkScreens.active = 5; // out of the table
    FrameworkThing_DrawScreen(0);
    gFrameworkScreens.active = 0;
    ImposedState state;
    impose_.current = &state;
    gFrameworkScreens.progress = 1.0f;
    FrameworkThing_DrawScreen(0);
    EXPECT_TRUE(gCalls.empty());
    EXPECT_TRUE(gPrompts.empty());
    EXPECT_EQ(records_[0].running, 0);
}

TEST_F(FrameworkScreensTest, ARunCopiesItsTimingThenRunsTheTypeAndTheAfterStartRoutine)
{
    gFrameworkScreens.active = 0;
    FrameworkThing_DrawScreen(1);
    ASSERT_EQ(gCalls.size(), 2u);
    EXPECT_EQ(gCalls[0], "start 0.500000 2.000000 rate 0.750000 paused 1 running 1 stage 3");
    EXPECT_EQ(gCalls[1], "after");
    EXPECT_TRUE(gPrompts.empty()) << "below the threshold";
}

TEST_F(FrameworkScreensTest, PromptsShowPastTheThresholdInThePromptColourFadingInAlongAQuarterSine)
{
    gFrameworkScreens.active = 0;
    struct Case {
        float progress;
        int alpha;
    } cases[] = {{0.29f, -1}, {0.3f, 0}, {0.65f, 90}, {1.0f, 128}, {1.5f, 128}};
    for (const Case& c : cases) {
        gPrompts.clear();
        gFrameworkScreens.progress = c.progress;
        FrameworkThing_DrawScreen(0);
        if (c.alpha < 0) {
            EXPECT_TRUE(gPrompts.empty()) << c.progress;
            continue;
        }
        ASSERT_EQ(gPrompts.size(), 1u) << "accept only, as the type says";
        EXPECT_NE(gPrompts[0].text.find("[[accept]]"), std::string::npos);
        EXPECT_GT(gPrompts[0].x, 0.0f) << "right-aligned";
        EXPECT_EQ(gPrompts[0].rgb[0], 255);
        EXPECT_EQ(gPrompts[0].rgb[1], 127);
        EXPECT_EQ(gPrompts[0].rgb[2], 0);
        EXPECT_EQ(gPrompts[0].alpha, c.alpha) << c.progress;
    }
}

} // namespace
