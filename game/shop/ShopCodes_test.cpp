/*
 * Drives the codes counter and the clip viewer with made-up pad records and checks what the player
 * would hear and see. The fixture saves the globals these counters reach, fills them with small
 * known tables, and puts them back afterwards. Each test then calls Update once per frame and
 * compares the recorded sounds, the printed texts and the shared state. Time moves by a fixed
 * step, so timers can be followed by counting Updates.
 */
#include "game/shop/ShopCodes.h"

#include "game/app/GameRuleHooks.h"
#include "game/camera/GameCamera.h"
#include "game/cutscenes/ClipList.h"
#include "game/front-end/PrintedTextTestSupport_test.h"
#include "game/hud/KuboapiText.h"
#include "game/app/LevelFlow.h"
#include "game/pickups/PickupHooks.h"
#include "game/progress/GameData.h"
#include "game/shop/EnteredCodes.h"
#include "game/shop/ShopRules.h"
#include "game/shop/ShopSoundsTestSupport_test.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct CounterLog {
    std::vector<std::string> texts;
    std::vector<uint32_t> colours;
};
CounterLog gCounter;

// The counters on the game's own code check (the rules' entered codes) and
// clip list; the shop's own services record the sounds and texts.
class ShopCountersTest : public ::testing::Test {
protected:
    game::test::ShopSounds shopSounds_;
    void SetUp() override
    {
        savedTimes_ = gGameDataTimes;
        savedCodes_ = gEnteredCodes;
        savedRules_ = gShopRules;
        savedSlots_ = gRuleSlots;
        savedClips_ = gClipList;
        savedFlow_ = gLevelFlow;
        savedTable_ = gKuboapiText.table;
        savedCount_ = gKuboapiText.count;
        // A tenth of a second per Update, so a five second message lasts about 50 of them.
        gGameDataTimes.frameTime = 0.1f;
        gCounter = CounterLog{};
        savedCamera_ = gGameCamDefault;
        gGameCamDefault = &camera_; // the game camera an accepted code jolts
        savedStuds_ = gPickupGame.sharedStuds;
        gPickupGame.sharedStuds = kStuds;
        ASSERT_TRUE(shopSounds_.ok()); // the shop plays the game's real sounds
        // The game's entered codes answer the check; no code is known yet.
        gRuleSlots.checkEnteredCode = ExtrasCode_Check;
        // With no codes entered in the tables, the wheels' starting AAAAAA is an unknown code
        // until a test adds it.
        gEnteredCodes = EnteredCodeState{};
        gShopRules = ShopRules{};
        gShopRules.boughtSpells = bought_;
        // Each text names its own index, so a printed t218 shows that entry 218 was asked for. The
        // pointers stay valid because names_ is not changed afterwards.
        for (int32_t i = 0; i < kTexts; ++i)
            names_[i] = "t" + std::to_string(i), texts_[i] = names_[i].c_str();
        // The game text table's locked and unlocked words.
        texts_[kShopTextUnlocked] = "UNLOCKED";
        texts_[kShopTextLocked] = "LOCKED";
        gKuboapiText.table = texts_;
        gKuboapiText.count = kTexts;
        // One clip, a movie that is always there.
        clips_[0].unlock = kClipUnlockAlways;
        clips_[0].movie = 3;
        // The list points into a vector sized once to 200 clips, so a test can raise the count
        // without moving the storage.
        list_.clips = clips_.data();
        list_.count = 1;
        gClipList = &list_;
    }
    void TearDown() override
    {
        gGameCamDefault = savedCamera_;
        gPickupGame.sharedStuds = savedStuds_;
        gGameDataTimes = savedTimes_;
        gEnteredCodes = savedCodes_;
        gShopRules = savedRules_;
        gRuleSlots = savedSlots_;
        gClipList = savedClips_;
        gLevelFlow = savedFlow_;
        gKuboapiText.table = savedTable_;
        gKuboapiText.count = savedCount_;
        // The wheels and the shop's shared state go back to their defaults, not to saved values,
        // so no message, clip choice or pulse reaches the next test.
        gCodeWheels = CodeWheelState{};
        gShopShared = ShopShared{};
    }
    // Builds a record with one key held; a letter not listed here gives a record with none.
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

    static constexpr int32_t kTexts = 300;
    std::vector<CutsceneClip> clips_ = std::vector<CutsceneClip>(200);
    ClipList list_;
    uint8_t bought_[8] = {};
    uint8_t used_[4] = {};
    GameCamera camera_{};
    GameCamera* savedCamera_ = nullptr;
    game::test::PrintedText printed_; // the texts as the real printer draws them
    // What the page prints besides the stud total every shop page shows.
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> texts = printed_.Texts();
        // The total prints as a bare 7, which cannot match a table text such as t7, so only the
        // stud counter's text is removed.
        std::erase(texts, std::to_string(kStuds));
        return texts;
    }
    static constexpr uint64_t kStuds = 7;

private:
    uint64_t savedStuds_ = 0;
    GameDataTimes savedTimes_;
    EnteredCodeState savedCodes_;
    ShopRules savedRules_;
    GameRuleSlots savedSlots_;
    ClipList* savedClips_ = nullptr;
    LevelFlowState savedFlow_;
    std::string names_[kTexts];
    const char* texts_[kTexts] = {};
    const char** savedTable_ = nullptr;
    int32_t savedCount_ = 0;
};

TEST_F(ShopCountersTest, WheelsTurnRoundAndTheCursorStopsAtTheEnds)
{
    ShopCategory_Codes codes;
    EXPECT_STREQ(gCodeWheels.code, "AAAAAA");
    const MenuPadRecord up = Pad('u'), down = Pad('d'), left = Pad('l'), right = Pad('r');
    // One full turn of the 36 letters ends where it began, at A.
    for (int i = 0; i < 36; ++i)
        codes.Update(&up);
    EXPECT_EQ(gCodeWheels.positions[0], 0);
    EXPECT_EQ(gCodeWheels.code[0], 'A');
    codes.Update(&down);
    EXPECT_EQ(gCodeWheels.code[0], '9');
    codes.Update(&left);
    EXPECT_EQ(codes.cursor, 0);
    // Eight presses are more than the five steps to the last wheel, so the extra ones must have no
    // effect.
    for (int i = 0; i < 8; ++i)
        codes.Update(&right);
    EXPECT_EQ(codes.cursor, 5);
    codes.Update(&up);
    // The first wheel still holds the 9 from before the cursor moved, and the last went up once
    // from A to B.
    EXPECT_STREQ(gCodeWheels.code, "9AAAAB");
    const MenuPadRecord back = Pad('b');
    EXPECT_EQ(codes.Update(&back), 1);
}

TEST_F(ShopCountersTest, ARefusedCodeShowsOnlyTheAmberMessageForFiveSecondsAndAWrongOneOnlyASound)
{
    ShopCategory_Codes codes;
    const MenuPadRecord accept = Pad('a');
    codes.Update(&accept); // "AAAAAA": no such code
    EXPECT_EQ(shopSounds_.Heard(), std::vector<int32_t>{kShopSoundRefused});
    EXPECT_EQ(gCodeWheels.message, nullptr);
    codes.DrawHud();
    EXPECT_TRUE(Messages().empty());

    // A spell code before the levitation lesson is known: recognised, refused.
    shopSounds_.Clear();
    // The same six letters now match a spell code, so the wheels need not be turned.
    gEnteredCodes.spellCodes[0] = {5, 5, "AAAAAA", 300};
    codes.Update(&accept);
    // A recognised but refused code is silent; the refusal sound belongs to unknown codes.
    EXPECT_TRUE(shopSounds_.Heard().empty());
    EXPECT_EQ(gCodeWheels.refused, 1u);
    EXPECT_FLOAT_EQ(gCodeWheels.messageTimer, 5.0f);
    int shownFrames = 0;
    // Sixty frames are six seconds, long enough to see the five second message blink and then end.
    for (int frame = 0; frame < 60; ++frame) {
        printed_.runs().clear();
        codes.DrawHud();
        if (!Messages().empty()) {
            ++shownFrames;
            EXPECT_EQ(Messages(), std::vector<std::string>{"t218"}) << "the levitation text";
            // DrawHud prints the message ahead of the stud counters, so the first run is the
            // message.
            const auto& run = printed_.runs()[0];
            EXPECT_GT(run.Red(), run.Green()) << "amber";
            EXPECT_GT(run.Green(), 0);
            EXPECT_EQ(run.Blue(), 0);
        }
        // A null pad lets the timer run down without pressing accept again, which would set it
        // back to five seconds.
        codes.Update(nullptr);
    }
    EXPECT_GT(shownFrames, 0);
    EXPECT_LE(gCodeWheels.messageTimer, 0.0f);
    printed_.runs().clear();
    codes.DrawHud();
    EXPECT_TRUE(Messages().empty());

    // A character code: accepted.
    gEnteredCodes.spellCodes[0] = SpellCode{};
    // Static because gEnteredCodes keeps pointing at this table until TearDown, which runs after
    // the test's locals are gone.
    static const char* const kOwnCode[] = {"AAAAAA", nullptr};
    gEnteredCodes.characterCodes = kOwnCode;
    gEnteredCodes.characterCodeCount = 1;
    gEnteredCodes.usedCodeBits = used_;
    EXPECT_FLOAT_EQ(camera_.joltAmplitude, 0.0f) << "refused codes do not jolt";
    codes.Update(&accept);
    // The first code in the table is marked by the lowest bit of the first byte.
    EXPECT_EQ(used_[0], 1u) << "kept as used";
    // The sounds were last cleared before the refused code, so this also shows that nothing played
    // in between.
    EXPECT_EQ(shopSounds_.Heard(), (std::vector<int32_t>{kShopSoundCodeOk1, kShopSoundCodeOk2}));
    EXPECT_FLOAT_EQ(camera_.joltAmplitude, 0.2f) << "a small jolt";
    // 4.3 leaves 0.3 after whole half seconds, above the 0.2 where the text goes dark.
    gCodeWheels.messageTimer = 4.3f; // inside the blink's lit part
    printed_.runs().clear();
    codes.DrawHud();
    EXPECT_EQ(Messages(), (std::vector<std::string>{"UNLOCKED", "t215"}));
}

TEST_F(ShopCountersTest, OneClipStaysCurrentAndAnAvailableClipPlaysItsMovie)
{
    ShopCategory_CutScenesSelect viewer;
    const MenuPadRecord left = Pad('l'), right = Pad('r'), accept = Pad('a');
    viewer.Update(&right);
    viewer.Update(&left);
    EXPECT_EQ(viewer.currentClip, 0);
    // With one clip both directions wrap to the same clip, yet each press still plays the move
    // sound.
    EXPECT_EQ(shopSounds_.Heard(), (std::vector<int32_t>{kShopSoundMove, kShopSoundMove}));
    viewer.Update(&accept);
    EXPECT_EQ(gLevelFlow.pendingMovie, 3) << "the clip's movie is asked for";
    EXPECT_EQ(gShopShared.chosenClip, 1);

    // 200 clips: left from the first wraps to the last, an area's clip of no area.
    list_.count = 200;
    clips_[199].unlock = kClipUnlockArea;
    // A new viewer is needed because the clip count is read in the constructor.
    ShopCategory_CutScenesSelect many;
    many.Update(&left);
    many.currentClip = 0;
    many.Update(&left);
    EXPECT_EQ(many.currentClip, 199);
    shopSounds_.Clear();
    // Clears the movie asked for by the first viewer, so a refused clip that started one would
    // show.
    gLevelFlow.pendingMovie = -1;
    many.Update(&accept); // not available
    EXPECT_EQ(shopSounds_.Heard(), std::vector<int32_t>{kShopSoundRefused});
    EXPECT_FLOAT_EQ(gShopShared.lockedPulse, 1.5f);
    EXPECT_EQ(gLevelFlow.pendingMovie, -1);
}

} // namespace
