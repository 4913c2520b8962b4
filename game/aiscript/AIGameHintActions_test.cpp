// The script hint rows on the game's real hint records.

#include "game/aiscript/AIGameHandlers.h"
#include "game/hud/HintRecordsTestSupport_test.h"
#include "game/levels/GameWorld.h"
#include "game/hud/Hints.h"

#include <gtest/gtest.h>

#include <memory>

#include <string>
#include <vector>

namespace {

// Both rows of kRows share this one callback, and it gives 0 for whichever record it gets.
int32_t Never(HintRecord*) { return 0; }

// Records 1 and 2; record 0 is the gizmo slot.
const HintPromptRow kRows[] = {{1, "JUMP", Never, 1}, {2, "SPELL", Never, 1}};

// Runs the script rows against three real hint records. SetUp puts a local world with a level into
// gCurrentWorld, Run calls a row the way a script would, and the tests then read gHints and the
// records' states.
class AIGameHintActions : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Saved before the overwrite, so that TearDown can put the earlier world back.
        savedWorld_ = gCurrentWorld;
        hints_ = std::make_unique<game::test::HintRecords>(3, kRows);
        records_ = hints_->records();
        world_.level = &level_;
        gCurrentWorld = &world_;
    }
    void TearDown() override
    {
        // records_ points into the object released here and must not be used afterwards.
        hints_.reset();
        gCurrentWorld = savedWorld_;
    }
    using Row = int32_t (*)(AISystem*, AIScriptInstance*, AICreature*, char**, int32_t, int32_t);
    // Calls a row with null system, instance and creature, so just the words and the first-call
    // flag steer it. The words are taken by value because argv points into them and needs writable
    // text that lasts through the call.
    int32_t Run(Row row, std::vector<std::string> words, int32_t first = 1)
    {
        std::vector<char*> argv;
        for (std::string& w : words)
            argv.push_back(w.data());
        return row(nullptr, nullptr, nullptr, argv.data(), int32_t(argv.size()), first);
    }
    // Clears the shown hint and puts records 1 and 2 back to pending. The loop starts at 1, so the
    // gizmo slot stays as it was built.
    void Reset()
    {
        gHints.current = nullptr;
        for (int32_t i = 1; i < 3; ++i) {
            records_[i].state = kHintPending;
            records_[i].cooldown = 0.0f;
            records_[i].showCount = 0;
        }
    }

    std::unique_ptr<game::test::HintRecords> hints_;
    HintRecord* records_ = nullptr;
    WorldInfo world_;
    LevelRecord level_;
    WorldInfo* savedWorld_ = nullptr;
};

TEST_F(AIGameHintActions, ShowChoosesByNameThenId)
{
    HintRecord* jump = &records_[1];
    HintRecord* spell = &records_[2];
    struct Case {
        std::vector<std::string> words;
        int32_t first;
        HintRecord* shown;
    } cases[] = {
        {{"name=JUMP", "id=2"}, 1, jump}, // the name wins
        {{"id=2.7"}, 1, spell},           // truncated toward zero
        {{"id=-1"}, 1, nullptr},
        {{"name=NOSUCH"}, 1, nullptr},
        {{"id=9"}, 1, nullptr},
        {{"id=2"}, 0, nullptr}, // first call only
        {{}, 1, nullptr},
    };
    for (Case& c : cases) {
        Reset();
        // The row answers 1 even when no hint is shown, so the shown record has to be checked
        // separately.
        EXPECT_EQ(Run(AIAct_SetHint, c.words, c.first), 1);
        EXPECT_EQ(gHints.current, c.shown) << (c.words.empty() ? "" : c.words[0]);
    }
    // A done hint shows only with the ignore flag.
    Reset();
    spell->state = kHintDone;
    Run(AIAct_SetHint, {"name=SPELL"});
    EXPECT_EQ(gHints.current, nullptr);
    Run(AIAct_SetHint, {"name=SPELL", "ignore_done_flag"});
    EXPECT_EQ(gHints.current, spell);
}

TEST_F(AIGameHintActions, EnableCompleteAndCancel)
{
    HintRecord* jump = &records_[1];
    HintRecord* spell = &records_[2];
    Reset();
    jump->state = kHintDone;
    spell->state = kHintOff;
    Run(AIAct_EnableHint, {"name=JUMP"});
    EXPECT_EQ(jump->state, kHintDone) << "a done hint stays done without the ignore flag";
    Run(AIAct_EnableHint, {"name=SPELL"});
    EXPECT_EQ(spell->state, kHintPending) << "the further state is reset either way";
    Run(AIAct_EnableHint, {"name=JUMP", "ignore_done_flag"});
    EXPECT_EQ(jump->state, kHintPending);

    Run(AIAct_SetHintComplete, {"id=-1"});
    // The unknown name blocks the id: had the row fallen back to "id=1", jump would now be done.
    Run(AIAct_SetHintComplete, {"name=NOSUCH", "id=1"});
    EXPECT_EQ(jump->state, kHintPending) << "a negative id or an unknown name does nothing";
    Run(AIAct_SetHintComplete, {"id=1"});
    EXPECT_EQ(jump->state, kHintDone);
    Run(AIAct_SetHintComplete, {"name=SPELL"});
    EXPECT_EQ(spell->state, kHintDone);

    // Cancelling lets the current hint run out soon rather than at once.
    Reset();
    // With a duration of 6.0 the timer must stand at 5.5 or more after the cancel, while the hint
    // is still the current one.
    spell->duration = 6.0f;
    Run(AIAct_SetHint, {"name=SPELL"});
    ASSERT_EQ(gHints.current, spell);
    Run(AIAct_CancelHint, {});
    EXPECT_EQ(gHints.current, spell);
    EXPECT_GE(gHints.timer, spell->duration - 0.5f);
}

} // namespace
