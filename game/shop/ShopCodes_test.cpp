#include "game/shop/ShopCodes.h"

#include "game/progress/GameData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct CounterLog {
    std::vector<int32_t> sounds;
    std::vector<std::string> texts;
    std::vector<uint32_t> colours;
    std::vector<float> digits;
    int32_t result = 0;
    std::string checked;
    int32_t clips = 1;
    int32_t played = -1;
    int32_t jolts = 0;
};
CounterLog gCounter;

class ShopCountersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedShop_ = gShopServices;
        savedCounters_ = gShopCounterServices;
        savedTimes_ = gGameDataTimes;
        gGameDataTimes.frameTime = 0.1f;
        gCounter = CounterLog{};
        ShopServices s;
        s.playSound = [](int32_t id) { gCounter.sounds.push_back(id); };
        s.cameraJolt = [] { ++gCounter.jolts; };
        s.printText = [](const char* text, float, float, float, float, float, uint32_t colour) {
            gCounter.texts.push_back(text);
            gCounter.colours.push_back(colour);
        };
        s.text = [](int32_t id) { return id == kShopTextUnlocked ? "UNLOCKED" : id == kShopTextLocked ? "LOCKED" : "?"; };
        gShopServices = s;
        ShopCounterServices c;
        c.checkCode = [](const char* code, const char** message) {
            gCounter.checked = code;
            if (gCounter.result)
                *message = "CHEAT_DENIED";
            return gCounter.result;
        };
        c.clipCount = [] { return gCounter.clips; };
        c.clipAvailable = [](int32_t clip) { return clip == 0 ? 1 : 0; };
        c.clipPlay = [](int32_t clip) { gCounter.played = clip; };
        c.drawDigit = [](int32_t, float x) { gCounter.digits.push_back(x); };
        gShopCounterServices = c;
    }
    void TearDown() override
    {
        gShopServices = savedShop_;
        gShopCounterServices = savedCounters_;
        gGameDataTimes = savedTimes_;
        gCodeWheels = CodeWheelState{};
        gShopShared = ShopShared{};
    }
    static MenuPadRecord Pad(char key)
    {
        MenuPadRecord p;
        p.up = key == 'u';
        p.down = key == 'd';
        p.left = key == 'l';
        p.right = key == 'r';
        p.accept = key == 'a';
        p.back = key == 'b';
        return p;
    }

private:
    ShopServices savedShop_;
    ShopCounterServices savedCounters_;
    GameDataTimes savedTimes_;
};

TEST_F(ShopCountersTest, WheelsTurnRoundAndTheCursorStopsAtTheEnds)
{
    ShopCategory_Codes codes;
    EXPECT_STREQ(gCodeWheels.code, "AAAAAA");
    const MenuPadRecord up = Pad('u'), down = Pad('d'), left = Pad('l'), right = Pad('r');
    for (int i = 0; i < 36; ++i)
        codes.Update(&up);
    EXPECT_EQ(gCodeWheels.positions[0], 0);
    EXPECT_EQ(gCodeWheels.code[0], 'A');
    codes.Update(&down);
    EXPECT_EQ(gCodeWheels.code[0], '9');
    codes.Update(&left);
    EXPECT_EQ(codes.cursor, 0);
    for (int i = 0; i < 8; ++i)
        codes.Update(&right);
    EXPECT_EQ(codes.cursor, 5);
    codes.Update(&up);
    EXPECT_STREQ(gCodeWheels.code, "9AAAAB");
    const MenuPadRecord back = Pad('b');
    EXPECT_EQ(codes.Update(&back), 1);
}

TEST_F(ShopCountersTest, ARefusedCodeShowsOnlyTheAmberMessageForFiveSecondsAndAWrongOneOnlyASound)
{
    ShopCategory_Codes codes;
    const MenuPadRecord accept = Pad('a');
    gCounter.result = 0;
    codes.Update(&accept);
    EXPECT_EQ(gCounter.checked, "AAAAAA");
    EXPECT_EQ(gCounter.sounds, std::vector<int32_t>{kShopSoundRefused});
    EXPECT_EQ(gCodeWheels.message, nullptr);
    codes.DrawHud();
    EXPECT_TRUE(gCounter.texts.empty());

    gCounter.sounds.clear();
    gCounter.result = 2;
    codes.Update(&accept);
    EXPECT_TRUE(gCounter.sounds.empty());
    EXPECT_EQ(gCodeWheels.refused, 1u);
    EXPECT_FLOAT_EQ(gCodeWheels.messageTimer, 5.0f);
    int shownFrames = 0;
    for (int frame = 0; frame < 60; ++frame) {
        gCounter.texts.clear();
        codes.DrawHud();
        if (!gCounter.texts.empty()) {
            ++shownFrames;
            EXPECT_EQ(gCounter.texts, std::vector<std::string>{"CHEAT_DENIED"});
            EXPECT_EQ(gCounter.colours[0], 0x00BFFFu);
        }
        codes.Update(nullptr);
    }
    EXPECT_GT(shownFrames, 0);
    EXPECT_LE(gCodeWheels.messageTimer, 0.0f);
    gCounter.texts.clear();
    codes.DrawHud();
    EXPECT_TRUE(gCounter.texts.empty());

    gCounter.result = 1;
    codes.Update(&accept);
    EXPECT_EQ(gCounter.sounds, (std::vector<int32_t>{kShopSoundCodeOk1, kShopSoundCodeOk2}));
    EXPECT_EQ(gCounter.jolts, 1);
    gCodeWheels.messageTimer = 4.3f; // inside the blink's lit part
    gCounter.texts.clear();
    codes.DrawHud();
    EXPECT_EQ(gCounter.texts, (std::vector<std::string>{"UNLOCKED", "CHEAT_DENIED"}));
}

TEST_F(ShopCountersTest, OneClipStaysCurrentAndTheNumberIsCentredDigitByDigit)
{
    ShopCategory_CutScenesSelect viewer;
    const MenuPadRecord left = Pad('l'), right = Pad('r'), accept = Pad('a');
    viewer.Update(&right);
    viewer.Update(&left);
    EXPECT_EQ(viewer.currentClip, 0);
    EXPECT_EQ(gCounter.sounds, (std::vector<int32_t>{kShopSoundMove, kShopSoundMove}));
    viewer.Update(&accept);
    EXPECT_EQ(gCounter.played, 0);
    EXPECT_EQ(gShopShared.chosenClip, 1);
    viewer.Draw();
    EXPECT_EQ(gCounter.digits, std::vector<float>{0.0f});

    gCounter.clips = 200;
    ShopCategory_CutScenesSelect many;
    many.currentClip = 122; // clip number 123
    gCounter.digits.clear();
    many.Draw();
    ASSERT_EQ(gCounter.digits.size(), 3u);
    EXPECT_FLOAT_EQ(gCounter.digits[0], -0.12f);
    EXPECT_FLOAT_EQ(gCounter.digits[1], 0.0f);
    EXPECT_FLOAT_EQ(gCounter.digits[2], 0.12f);
    many.currentClip = 9; // "10"
    gCounter.digits.clear();
    many.Draw();
    EXPECT_EQ(gCounter.digits, (std::vector<float>{-0.06f, 0.06f}));
    many.Update(&left);
    many.currentClip = 0;
    many.Update(&left);
    EXPECT_EQ(many.currentClip, 199);
    gCounter.sounds.clear();
    many.Update(&accept); // not available
    EXPECT_EQ(gCounter.sounds, std::vector<int32_t>{kShopSoundRefused});
    EXPECT_FLOAT_EQ(gShopShared.lockedPulse, 1.5f);
}

} // namespace
