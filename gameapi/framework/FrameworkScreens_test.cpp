/*
 * Exercises the framework's screen draw against the real menu stack, using one registered menu of
 * three rows and a print hook that records text instead of showing it. The fixture swaps the menu
 * globals for known ones and puts them back afterwards. The tests push menu 700, mix input frames
 * with draws, and read the results from the recording vectors and the menu's items.
 */
#include "gameapi/framework/FrameworkScreens.h"

#include "gameapi/framework/FrameworkImpose.h"
#include "gameapi/framework/FrameworkRecorder_test.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/framework/MenuInput.h"
#include "gameapi/framework/MenuStack.h"
#include "gameapi/gui/MenuText.h"
#include "ry2api/ry3d/ryframewords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Prompt {
    std::string text;
    float x;
    uint8_t alpha;
};
std::vector<Prompt> gPrinted;
std::vector<int32_t> gDrawArguments;
std::vector<int32_t> gDrawStages;

// Takes the printer's full parameter list so it can be installed as the hook, but keeps just the
// text, x and alpha the tests look at. Menu rows land in the same vector as prompts.
void RecordPrint(const char* text, float x, float, float, float, float, float, uint32_t, uint8_t, uint8_t, uint8_t,
                 uint8_t alpha, int32_t, char)
{
    gPrinted.push_back({text, x, alpha});
}

void Draw(MenuState* s)
{
    // A call made while counting is set leaves no record, so the vectors gain one entry per real
    // draw.
    if (!gMenuText.counting) {
        gDrawArguments.push_back(s->drawArgument);
        gDrawStages.push_back(RyRenderStage.current);
    }
    for (int i = 0; i < 3; ++i)
        Menu_DrawEntry(s, "row", 128);
}

// The framework thing draws the real menu stack: a menu pushed in a
// framework-driven program takes input once the thing has drawn it.
class FrameworkScreensTest : public FrameworkTest {
protected:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        savedSystem_ = new MenuSystem(gMenuSystem);
        gPrinted.clear();
        gDrawArguments.clear();
        gDrawStages.clear();
        gMenuInput = MenuInputState{};
        gMenuText.printer.print = &RecordPrint;
        gMenuText.helpOff = 1; // no help line among the prints
        MenuRegistration menu = {700, nullptr, &Draw, nullptr, nullptr, {kMenuNone, kMenuNone}, 0, 1, 0};
        Menu_RegisterGameMenus(&menu, 1, 0, 0, 0);
        Menu_ResetStack();
    }
    void TearDown() override
    {
        gMenuSystem = *savedSystem_;
        delete savedSystem_;
        gMenuInput = savedInput_;
        gMenuText = savedText_;
        RyRenderStage = savedStage_;
        FrameworkTest::TearDown();
    }
    static void Frame(uint32_t pressed) { MenuStack_UpdateInput(pressed, pressed, 0, 0, 0.05f, 64, 32, 2048, 256); }

    MenuSystem* savedSystem_ = nullptr;
    // These initialisers run when the fixture is constructed, before SetUp changes the globals, so
    // TearDown can put back the values found then.
    MenuInputState savedInput_ = gMenuInput;
    MenuTextSettings savedText_ = gMenuText;
    RyRenderStageWords savedStage_ = RyRenderStage;
};

TEST_F(FrameworkScreensTest, APushedMenuTakesInputOnceTheFrameworkThingHasDrawnIt)
{
    ASSERT_EQ(Menu_Push(700, 0), 1);
    Frame(kMenuPadDown);
    // The first press arrives before Menu_Draw has set gMenuInput.active, so the item stays at 0;
    // the same press after the draw moves it to 1.
    EXPECT_EQ(int16_t(Menu_Top()->items[1]), 0) << "no input before the first draw";
    FrameworkThing_DrawScreen(1);
    EXPECT_EQ(gDrawArguments, std::vector<int32_t>{1}) << "the paused flag is the draw's argument";
    EXPECT_EQ(gDrawStages, std::vector<int32_t>{kFrameworkScreenRenderStage});
    Frame(kMenuPadDown);
    EXPECT_EQ(int16_t(Menu_Top()->items[1]), 1);
}

TEST_F(FrameworkScreensTest, NothingIsDrawnWithNoMenuOpenOrUnderAnImposedState)
{
    FrameworkThing_DrawScreen(0);
    EXPECT_TRUE(gDrawArguments.empty());
    ASSERT_EQ(Menu_Push(700, 0), 1);
    ImposedState state;
    framework->impose.states.Append(&state);
    FrameworkThing_DrawScreen(0);
    EXPECT_TRUE(gDrawArguments.empty());
    EXPECT_TRUE(gPrinted.empty());
    // The state is a local, so it has to leave the framework's list before it goes out of scope.
    // The menu is still open here, which leaves the missing draw as the reason the next press has
    // no effect.
    framework->impose.states.Unlink(&state);
    Frame(kMenuPadDown);
    EXPECT_EQ(int16_t(Menu_Top()->items[1]), 0) << "input stays off while nothing drew the menu";
}

TEST_F(FrameworkScreensTest, TheAcceptPromptFadesInAlongAQuarterSinePastTheThreshold)
{
    ASSERT_EQ(Menu_Push(700, 0), 1);
    // Expected alpha is 128 * sin(90 degrees * (fade - 0.3) / 0.7). Fade 0.65 is halfway, and 128
    // * sin(45 degrees) is about 90. At exactly 0.3 a prompt is still printed, with alpha 0,
    // because the draw's comparison includes the threshold.
    struct Case {
        float fade;
        int alpha; // -1: no prompt
    } cases[] = {{0.29f, -1}, {0.3f, 0}, {0.65f, 90}, {1.0f, 128}};
    for (const Case& c : cases) {
        gPrinted.clear();
        // Written directly, with no input frame before the draw, so the draw sees exactly this
        // value.
        gMenuInput.fade = c.fade;
        FrameworkThing_DrawScreen(0);
        std::vector<Prompt> prompts;
        // The three rows go through the same hook, so prompts are picked out by their "[[" markup.
        for (const Prompt& p : gPrinted)
            if (p.text.find("[[") != std::string::npos)
                prompts.push_back(p);
        if (c.alpha < 0) {
            EXPECT_TRUE(prompts.empty()) << c.fade;
            continue;
        }
        ASSERT_EQ(prompts.size(), 1u) << "accept only, as the registration says";
        EXPECT_NE(prompts[0].text.find("[[accept]]"), std::string::npos);
        EXPECT_GT(prompts[0].x, 0.0f) << "right-aligned";
        EXPECT_NEAR(prompts[0].alpha, c.alpha, 1) << c.fade;
    }
}

} // namespace
