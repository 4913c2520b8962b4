#include "game/front-end/CodeEntry.h"

#include "game/chartypes/CollectionTestSupport_test.h"
#include "game/extras/Extras.h"
#include "game/basics/GameMaths.h"
#include "game/app/GameRuleHooks.h"
#include "game/app/GameRules.h"
#include "game/progress/SaveDataTestSupport_test.h"
#include "game/front-end/GameMenus.h"
#include "game/front-end/PausePage.h"
#include "game/sound/GameSoundTestSupport_test.h"
#include "game/hud/GameTimers.h"
#include "gameapi/framework/MenuInput.h"
#include "gameapi/framework/MenuStack.h"
#include "gameapi/gui/DrawnTextTestSupport_test.h"
#include "gameapi/gui/GUITestFont_test.h"
#include "gameapi/gui/GUITextPrint.h"
#include "gameapi/gui/MenuText.h"
#include "ry2api/ry3d/ryqfonttext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// The page over an extras list of two rows with codes and a save block, on
// the given neighbours; presses come one frame at a time.
template <class Neighbours>
class CodeEntryOn : public Neighbours {
protected:
    void SetUp() override
    {
        Neighbours::SetUp();
        save_.emplace();
        savedExtras_ = gExtras;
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
        gGameConfig.allowCutSkip = 1;
    }
    void TearDown() override
    {
        gExtras = savedExtras_;
        gCodeEntry = savedEntry_;
        gGameTimers = savedTimers_;
        gMenuInput = savedMenuInput_;
        gGameConfig.allowCutSkip = savedCutSkip_;
        gRuleSlots.checkEnteredCode = savedHook_;
        save_.reset();
        Neighbours::TearDown();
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
    CodeEntryState savedEntry_;
    GameTimerSet savedTimers_;
    MenuInputState savedMenuInput_;
    uint8_t savedCutSkip_ = 0;
    int32_t (*savedHook_)(const char*, const char**) = nullptr;
};

// Over a collection of the test's own.
class CodeEntry : public CodeEntryOn<CollectionFixture> {};

// On the real sound system, the page's sounds mapped to resident samples, and
// the game's menu stack with the page on top of another.
class CodeEntrySound : public CodeEntryOn<GameSoundTest> {
protected:
    void SetUp() override
    {
        CodeEntryOn::SetUp();
        MapSound(56, "hit");
        MapSound(59, "far");
        MapSound(71, "flat");
        MapSound(68, "twelve");
        savedMenus_ = std::make_unique<MenuSystem>(gMenuSystem);
        Collection_Clear();
        GameMenus_Register();
        ASSERT_EQ(Menu_Push(kPageLeaveQuestion, 0), 1);
        ASSERT_EQ(Menu_Push(kCodeEntryPage, 0), 1);
    }
    void TearDown() override
    {
        gMenuSystem = *savedMenus_;
        CodeEntryOn::TearDown();
    }
    std::unique_ptr<MenuSystem> savedMenus_;
};

TEST_F(CodeEntry, ACharacterCodeUnlocksItsTypeOnlyWhileItIsNotAvailable)
{
    Load("collect mage story cheat_code magic1\n"
         "collect troll story cheat_code trolls\n");
    const char* result = nullptr;
    list_[2].displayName = "The Mage";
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

TEST_F(CodeEntrySound, AnExtrasCodeUnlocksOnceAndIsRefusedTheSecondTimeWithSound71)
{
    Type("GOLDEN");
    Press({.accept = true});
    EXPECT_EQ(Extras_IsUnlocked(0), 1);
    EXPECT_STREQ(gCodeEntry.result, "Gold Touch");
    EXPECT_FLOAT_EQ(gCodeEntry.resultTimer, kCodeResultTime);
    EXPECT_EQ(Voices("hit"), 1);
    EXPECT_EQ(Voices("far"), 1);
    EXPECT_EQ(Voices("flat"), 0);
    Press({.accept = true});
    EXPECT_EQ(Voices("flat"), 1);
    EXPECT_EQ(Voices("hit") + Voices("far"), 2) << "no second acceptance";
    EXPECT_EQ(gCodeEntry.result, nullptr);
    EXPECT_EQ(Extras_IsUnlocked(1), 0) << "a refusal changes nothing";
    // Comparison ignores case.
    const char* result = nullptr;
    EXPECT_EQ(CodeEntry_Check("quick1", &result), 1);
    EXPECT_STREQ(result, "Quick Build");
}

TEST_F(CodeEntrySound, TheSlotsAndTheCursorWrapAtBothEnds)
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
    EXPECT_EQ(Voices("twelve"), 5);
    // Only the first press of a frame counts: accept before the moves.
    Press({.accept = true, .back = true, .up = true});
    EXPECT_EQ(Voices("flat"), 1);
    EXPECT_EQ(Voices("twelve"), 5);
    EXPECT_EQ(Menu_Depth(), 2);
    // Back before a move: the page closes and the one below is on top again.
    Press({.back = true, .left = true});
    EXPECT_EQ(Menu_Depth(), 1);
    EXPECT_EQ(Menu_GetCurrentWord(), uint32_t(kPageLeaveQuestion));
    EXPECT_EQ(gCodeEntry.cursor, 0);
    EXPECT_EQ(Voices("twelve"), 5);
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

// The page's draw through the real text printer, in a font in memory: each
// printed run with its text, alpha, place and scale.
class CodeEntryDraw : public CodeEntry {
protected:
    struct Run {
        std::string text;
        uint32_t alpha;
        float x, y, scale;
    };
    void SetUp() override
    {
        CodeEntry::SetUp();
        savedText_ = GUIText_State();
        savedQFnt_ = ryQFntState;
        savedMenuText_ = gMenuText;
        GUIText_State() = GUITextState_Initial();
        drawn_.Watch(font_);
        GUIText_State().mainFont = &font_.font;
        ryQFntState.xUnit = 0.01f;
        ryQFntState.yUnit = 0.01f;
        gMenuText.counting = gMenuText.hideText = 0;
    }
    void TearDown() override
    {
        GUIText_State() = savedText_;
        ryQFntState = savedQFnt_;
        gMenuText = savedMenuText_;
        CodeEntry::TearDown();
    }
    std::vector<Run> Draw()
    {
        drawn_.Clear();
        CodeEntry_Draw(nullptr);
        std::vector<Run> runs;
        for (const gui::test::DrawnText::Run& r : drawn_.Runs())
            runs.push_back({r.text, r.colour >> 24, r.x, r.y, r.scale});
        return runs;
    }
    gui::test::TestFont font_{16.0f};
    gui::test::DrawnText drawn_;
    GUITextState savedText_;
    RyQFntState savedQFnt_;
    MenuTextSettings savedMenuText_;
};

TEST_F(CodeEntryDraw, TheDrawShowsSixWobblingCharactersTheSelectedOneLargerAndTheResultBlinking)
{
    gGameTimers.free.time = 0.0f;
    gMenuInput.fade = 1.0f;
    gCodeEntry.cursor = 2;
    auto glyph = [](int32_t i) { return std::string(1, kCodeAlphabet[gCodeEntry.slots[i]]); };
    std::vector<Run> runs = Draw();
    std::vector<std::string> texts;
    for (const Run& r : runs)
        texts.push_back(r.text);
    EXPECT_EQ(texts, (std::vector<std::string>{glyph(0), glyph(1), glyph(2), "^", "v", glyph(3), glyph(4), glyph(5)}))
        << "six characters, the selected one between its two arrows";
    ASSERT_EQ(runs.size(), 8u);
    EXPECT_EQ(runs[0].alpha, 112u);
    EXPECT_EQ(runs[2].alpha, 102u) << "128 x 0.8 at the pulse's zero";
    EXPECT_EQ(runs[3].alpha, 102u);
    EXPECT_NEAR(runs[2].scale / runs[0].scale, 1.5f, 1e-4f) << "the selected character larger";
    EXPECT_FLOAT_EQ(runs[3].scale, runs[0].scale);
    // Places in the screen's units, which the test leaves to the printer: compared with each other.
    EXPECT_FLOAT_EQ(runs[3].x, runs[4].x);
    EXPECT_GT(runs[3].y, runs[4].y) << "the arrows above and below";
    // Character i stands at -0.875 + 0.125 i, wobbling 0.0035 along a sine a sixth of a turn ahead
    // of the one before it (the selected one is centred at its larger size).
    auto at = [](int32_t i) {
        return 0.125f * float(i) + 0.0035f * std::sin(float(0x2AAA * i) / 65536.0f * 6.2831855f);
    };
    const float step = runs[1].x - runs[0].x;
    ASSERT_GT(step, 0.0f);
    const std::pair<int32_t, int32_t> glyphRuns[] = {{3, 5}, {4, 6}, {5, 7}};
    for (auto [g, run] : glyphRuns)
        EXPECT_NEAR((runs[size_t(run)].x - runs[0].x) / step, at(g) / at(1), 2e-3f) << g;
    const float restX = runs[0].x;

    // The result blinks: shown while the timer modulo half a second is at least 0.2.
    gCodeEntry.result = "Gold Touch";
    gCodeEntry.resultTimer = 4.75f;
    runs = Draw();
    ASSERT_GT(runs.size(), 9u) << "the title and the result before the characters";
    EXPECT_EQ(runs[runs.size() - 9].text, "Gold Touch");
    EXPECT_EQ(runs[runs.size() - 9].alpha, 128u);
    gCodeEntry.resultTimer = 4.6f;
    EXPECT_EQ(Draw().size(), 8u);

    // The menu's fade scales every alpha; the wobble follows the game's free clock.
    gCodeEntry.result = nullptr;
    gMenuInput.fade = 0.5f;
    gGameTimers.free.time = 2.5685f / 4.0f;
    runs = Draw();
    ASSERT_EQ(runs.size(), 8u);
    EXPECT_EQ(runs[0].alpha, 56u);
    EXPECT_NEAR((runs[0].x - restX) / step, 0.0035f / 0.128f, 0.004f) << "a quarter of the wobble to the right";
    gMenuText.hideText = 1; // the menu hides its text
    EXPECT_TRUE(Draw().empty());
}

} // namespace
