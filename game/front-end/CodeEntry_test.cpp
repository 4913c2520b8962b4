#include "game/front-end/CodeEntry.h"

#include "game/chartypes/CollectionTestSupport_test.h"
#include "game/extras/Extras.h"
#include "game/basics/GameMaths.h"
#include "game/app/GameRuleHooks.h"
#include "game/app/GameRules.h"
#include "game/progress/SaveDataTestSupport_test.h"
#include "game/hud/GameTimers.h"
#include "gameapi/framework/MenuInput.h"
#include "gameapi/framework/MenuStack.h"
#include "gameapi/gui/MenuText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace {

std::vector<int32_t> gSounds;
int32_t gPops = 0;

// The page over a collection of the test's own, an extras list of two rows
// with codes and a save block; presses come one frame at a time.
class CodeEntry : public CollectionFixture {
protected:
    void SetUp() override
    {
        CollectionFixture::SetUp();
        save_.emplace();
        savedExtras_ = gExtras;
        savedServices_ = gCodeEntryServices;
        savedEntry_ = gCodeEntry;
        savedTimers_ = gGameTimers;
        savedMenuInput_ = gMenuInput;
        savedCutSkip_ = gGameConfig.allowCutSkip;
        savedHook_ = gRuleSlots.checkEnteredCode;
        gRuleSlots.checkEnteredCode = nullptr;
        rows_[0].definition = &defs_[0];
        std::strcpy(rows_[0].code, "GOLDEN");
        rows_[1].definition = &defs_[1];
        std::strcpy(rows_[1].code, "QUICK1");
        Extras_Init(rows_);
        std::strcpy(rows_[0].code, "GOLDEN"); // the init resets each record
        std::strcpy(rows_[1].code, "QUICK1");
        gCodeEntry = CodeEntryState{};
        gCodeEntryServices.playSound = [](int32_t id) { gSounds.push_back(id); };
        gCodeEntryServices.pop = []() { return ++gPops; };
        gSounds.clear();
        gPops = 0;
        gGameConfig.allowCutSkip = 1;
        list_[2].displayName = "The Mage";
    }
    void TearDown() override
    {
        gExtras = savedExtras_;
        gCodeEntryServices = savedServices_;
        gCodeEntry = savedEntry_;
        gGameTimers = savedTimers_;
        gMenuInput = savedMenuInput_;
        gGameConfig.allowCutSkip = savedCutSkip_;
        gRuleSlots.checkEnteredCode = savedHook_;
        save_.reset();
        CollectionFixture::TearDown();
    }
    void Press(CodeEntryInput in)
    {
        // The page's menu outputs this frame: up, down, left, right, accept and back.
        MenuState state{};
        const bool pressed[6] = {in.up, in.down, in.left, in.right, in.accept, in.back};
        for (int32_t i = 0; i < 6; ++i)
            state.outputs[8 + i] = pressed[i] ? 1 : 0;
        CodeEntry_Update(&state);
    }
    void Type(const char* code)
    {
        for (int32_t i = 0; i < kCodeLength; ++i)
            gCodeEntry.slots[i] = static_cast<int8_t>(std::strchr(kCodeAlphabet, code[i]) - kCodeAlphabet);
    }
    std::string Shown()
    {
        char text[kCodeLength + 1];
        CodeEntry_Text(text);
        return text;
    }

    std::optional<ScopedSaveData> save_;
    ExtraDefinition defs_[2] = {{"CHEAT_GOLD", "Gold Touch", 0}, {"CHEAT_QUICK", "Quick Build", 0}};
    ExtraRecord rows_[3];
    ExtrasState savedExtras_;
    CodeEntryServices savedServices_;
    CodeEntryState savedEntry_;
    GameTimerSet savedTimers_;
    MenuInputState savedMenuInput_;
    uint8_t savedCutSkip_ = 0;
    int32_t (*savedHook_)(const char*, const char**) = nullptr;
};

TEST_F(CodeEntry, AnExtrasCodeUnlocksOnceAndIsRefusedTheSecondTimeWithSound71)
{
    Type("GOLDEN");
    Press({.accept = true});
    EXPECT_EQ(Extras_IsUnlocked(0), 1);
    EXPECT_STREQ(gCodeEntry.result, "Gold Touch");
    EXPECT_FLOAT_EQ(gCodeEntry.resultTimer, kCodeResultTime);
    EXPECT_EQ(gSounds, (std::vector<int32_t>{56, 59}));
    gSounds.clear();
    Press({.accept = true});
    EXPECT_EQ(gSounds, (std::vector<int32_t>{71}));
    EXPECT_EQ(gCodeEntry.result, nullptr);
    EXPECT_EQ(Extras_IsUnlocked(1), 0) << "a refusal changes nothing";
    // Comparison ignores case.
    const char* result = nullptr;
    EXPECT_EQ(CodeEntry_Check("quick1", &result), 1);
    EXPECT_STREQ(result, "Quick Build");
}

TEST_F(CodeEntry, ACharacterCodeUnlocksItsTypeOnlyWhileItIsNotAvailable)
{
    Load("collect mage story cheat_code magic1\n"
         "collect troll story cheat_code trolls\n");
    const char* result = nullptr;
    EXPECT_EQ(CodeEntry_Check("MAGIC1", &result), 1);
    EXPECT_STREQ(result, "The Mage");
    EXPECT_EQ(CharType_IsAvailable(2, -1, 0), 1);
    EXPECT_EQ(gSaveData.characterUnlocks[0] & (1u << 2), 1u << 2);
    EXPECT_EQ(gSaveData.characterBytes[2], 1);
    EXPECT_EQ(CodeEntry_Check("MAGIC1", &result), 0) << "already available";
    EXPECT_EQ(result, nullptr);
    // Without a save there is nothing to unlock: every type is available already.
    SaveData kept = gSaveData;
    gSaveData = SaveData{};
    EXPECT_EQ(CodeEntry_Check("TROLLS", nullptr), 0);
    gSaveData = kept;
    EXPECT_EQ(CodeEntry_Check("TROLLS", nullptr), 1);
}

TEST_F(CodeEntry, TheSpecialCodeWorksOnceAndTheHookHasTheLastWord)
{
    gGameConfig.allowCutSkip = 0;
    const char* result = nullptr;
    EXPECT_EQ(CodeEntry_Check(kCutSkipCode, &result), 1);
    EXPECT_STREQ(result, "?");
    EXPECT_EQ(gGameConfig.allowCutSkip, 1);
    EXPECT_EQ(CodeEntry_Check(kCutSkipCode, &result), 0);
    gRuleSlots.checkEnteredCode = [](const char* code, const char** out) {
        *out = "hooked";
        return std::strcmp(code, "HOOKED") == 0 ? 1 : 0;
    };
    EXPECT_EQ(CodeEntry_Check("HOOKED", &result), 1);
    EXPECT_STREQ(result, "hooked");
    EXPECT_EQ(CodeEntry_Check("NOTHIN", nullptr), 0);
}

TEST_F(CodeEntry, TheSlotsAndTheCursorWrapAtBothEnds)
{
    EXPECT_EQ(Shown(), "ABC123");
    gCodeEntry.slots[0] = 35;
    Press({.up = true});
    EXPECT_EQ(Shown()[0], 'A');
    Press({.down = true});
    EXPECT_EQ(Shown()[0], '9');
    Press({.left = true});
    EXPECT_EQ(gCodeEntry.cursor, 5);
    Press({.right = true});
    EXPECT_EQ(gCodeEntry.cursor, 0);
    gCodeEntry.cursor = 5;
    Press({.right = true});
    EXPECT_EQ(gCodeEntry.cursor, 0);
    EXPECT_EQ(gSounds, (std::vector<int32_t>(5, 68)));
    // Only the first press of a frame counts: accept before the moves.
    gSounds.clear();
    Press({.accept = true, .back = true, .up = true});
    EXPECT_EQ(gSounds, (std::vector<int32_t>{71}));
    EXPECT_EQ(gPops, 0);
    Press({.back = true, .left = true});
    EXPECT_EQ(gPops, 1);
    EXPECT_EQ(gCodeEntry.cursor, 0);
}

TEST_F(CodeEntry, TheResultShowsForFiveSecondsAndTheSlotsSurviveAVisit)
{
    Type("GOLDEN");
    Press({.accept = true});
    const float dt = Game_FrameTime;
    for (int32_t i = 0; i < 10; ++i)
        Press({});
    EXPECT_NEAR(gCodeEntry.resultTimer, kCodeResultTime - 10 * dt, 1e-4f);
    CodeEntry_Init(nullptr);
    EXPECT_EQ(gCodeEntry.result, nullptr);
    EXPECT_EQ(gCodeEntry.resultTimer, 0.0f);
    EXPECT_EQ(Shown(), "GOLDEN");
}

struct Printed {
    std::string text;
    float x, y, scale;
    uint8_t alpha;
};
std::vector<Printed> gPrinted;

TEST_F(CodeEntry, TheDrawShowsSixWobblingCharactersTheSelectedOneLargerAndTheResultBlinking)
{
    gCodeEntryServices.printGlyph = [](const char* g, float x, float y, float scale, uint8_t alpha) {
        gPrinted.push_back({g, x, y, scale, alpha});
    };
    gCodeEntryServices.printText = [](const char* t, float y, uint8_t alpha) { gPrinted.push_back({t, 0, y, 0, alpha}); };
    gGameTimers.free.time = 0.0f;
    gMenuInput.fade = 1.0f;
    const MenuTextSettings savedText = gMenuText;
    gMenuText.counting = gMenuText.hideText = 0;
    gCodeEntry.cursor = 2;
    gPrinted.clear();
    CodeEntry_Draw(nullptr);
    ASSERT_EQ(gPrinted.size(), 8u) << "six characters and the two arrows";
    EXPECT_EQ(gPrinted[0].text, "A");
    EXPECT_FLOAT_EQ(gPrinted[0].x, -0.875f);
    EXPECT_FLOAT_EQ(gPrinted[0].scale, 0.85f);
    EXPECT_EQ(gPrinted[0].alpha, 112);
    EXPECT_EQ(gPrinted[2].text, "C");
    EXPECT_FLOAT_EQ(gPrinted[2].scale, 1.275f);
    EXPECT_EQ(gPrinted[2].alpha, 102) << "128 x 0.8 at the pulse's zero";
    EXPECT_NEAR(gPrinted[3].y - gPrinted[2].y, 0.2f * 0.85f, 1e-5f);
    EXPECT_NEAR(gPrinted[1].x, -0.75f + 0.0035f * std::sin(0x2AAA / 65536.0f * 6.2831855f), 1e-5f);
    // The result blinks: shown while the timer modulo half a second is at least 0.2.
    gCodeEntry.result = "Gold Touch";
    for (float timer : {4.75f, 4.6f}) {
        gCodeEntry.resultTimer = timer;
        gPrinted.clear();
        CodeEntry_Draw(nullptr);
        EXPECT_EQ(gPrinted.size(), timer == 4.75f ? 10u : 8u) << timer;
    }
    // The menu's fade scales every alpha; the wobble follows the game's free clock.
    gCodeEntry.result = nullptr;
    gMenuInput.fade = 0.5f;
    gGameTimers.free.time = 2.5685f / 4.0f;
    gPrinted.clear();
    CodeEntry_Draw(nullptr);
    ASSERT_EQ(gPrinted.size(), 8u);
    EXPECT_EQ(gPrinted[0].alpha, 56);
    EXPECT_NEAR(gPrinted[0].x, -0.875f + 0.0035f, 1e-5f);
    gMenuText.hideText = 1; // the menu hides its text
    gPrinted.clear();
    CodeEntry_Draw(nullptr);
    EXPECT_TRUE(gPrinted.empty());
    gMenuText = savedText;
}

} // namespace
