// The scripted character throw on real characters of the real pool in the
// two player slots, with real AI locators.

#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGameScriptSupport_test.h"
#include "game/aiscript/AIGameTables.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/characters/CharacterThrowAim.h"
#include "gameapi/ai/AIData.h"
#include "gameapi/ai/AISystem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Runs the throw rows by name from the action table, with the thrown character as the calling
// creature and its holder in a player slot. A throw needs three things that SetUp arranges: a slot
// character, its aim record holding the thrown one, and that holder in the throw action. The tests
// then read the aim records of both characters to see which locator they are steered to. Progress
// is kept between calls, so the order of the Run calls within a test matters.
constexpr int16_t kThrowAction = 77;

class AIGameThrowRows : public ::testing::Test {
protected:
    void SetUp() override
    {
        keptSlots_[0] = PlayerSlots[0];
        keptSlots_[1] = PlayerSlots[1];
        keptThrow_ = gThrowCharacterAction;
        gThrowCharacterAction = kThrowAction;
        // The aim records outlive a test, so they are cleared before and after each one.
        CharThrowAims_Clear();
        system_.levelData = &data_;
        holder = pool_.Add("Hero", kCharInUse | kCharacterPlayerControlled);
        thrown = pool_.Add("Imp", kCharInUse);
        ASSERT_TRUE(holder && thrown);
        PlayerSlots[0] = holder;
        PlayerSlots[1] = nullptr;
        // The hold is recorded in the holder's aim record, and that is where the row has to find
        // it.
        Aim(holder)->held = thrown;
        holder->typeBlock.action.id = kThrowAction;
        // The heading is given a value of its own so that it can be recognised later as the aim's
        // yaw.
        Locator("start", 1.0f, 0.0f, 2.0f)->heading = 0x4000;
        Locator("end", 10.0f, 5.0f, 20.0f);
    }
    void TearDown() override
    {
        PlayerSlots[0] = keptSlots_[0];
        PlayerSlots[1] = keptSlots_[1];
        gThrowCharacterAction = keptThrow_;
        CharThrowAims_Clear();
    }
    static CharThrowAim* Aim(CharacterInstance* c) { return Character_ThrowAim(c); }
    AIConvexLocator* Locator(const char* name, float x, float y, float z)
    {
        auto* l = new AIConvexLocator(-1);
        l->SetName(name);
        const float at[3] = {x, y, z};
        l->SetPosition(at);
        data_.locators.Append(l);
        return l;
    }
    int32_t Run(const char* row, std::vector<std::string> words, int32_t first)
    {
        const AIScriptCommand* entry = nullptr;
        // The table ends at the row whose name is null.
        for (const AIScriptCommand* r = AIGame_ActionTable; r->name && !entry; ++r)
            if (std::strcmp(r->name, row) == 0)
                entry = r;
        EXPECT_NE(entry, nullptr) << row;
        std::vector<char*> argv;
        // The pointers lead into the strings of words, which is taken by value and so lives until
        // the handler has returned.
        for (std::string& w : words)
            argv.push_back(w.data());
        // EXPECT_NE does not leave the function, so a missing row is answered with -1, a result no
        // test here expects.
        return entry ? entry->handler(&system_, &instance_, &thrown->ai.creature, argv.data(), int32_t(argv.size()), first)
                     : -1;
    }

    AIGameTestCharacterPool pool_;
    AIManager data_;
    AISystem system_{};
    AIScriptInstance instance_{};
    CharacterInstance* holder = nullptr;
    CharacterInstance* thrown = nullptr;
    CharacterInstance* keptSlots_[2] = {};
    int16_t keptThrow_ = -1;
};

TEST_F(AIGameThrowRows, ThrowMeAimsAtTheEndUntilCloseThenAtTheStart)
{
    const std::vector<std::string> words = {"StartLoc=start", "EndLoc=end", "StartHeight=2", "CutName=intro"};
    // At x = 0 the thrown character is well away from the end locator at x = 10, so the first call
    // can only aim there.
    thrown->centre[0] = 0.0f;
    EXPECT_EQ(Run("PlayThrowMe", words, 1), 0) << "it never finishes";
    for (CharacterInstance* c : {holder, thrown}) {
        EXPECT_EQ(Aim(c)->point[0], 10.0f);
        // StartHeight=2 takes the place of the end locator's own height of 5.
        EXPECT_EQ(Aim(c)->point[1], 2.0f) << "at the start height";
        EXPECT_EQ(Aim(c)->point[2], 20.0f);
        EXPECT_EQ(Aim(c)->point[3], 1.0f);
        EXPECT_EQ(Aim(c)->mode, kThrowAimAtEnd);
        EXPECT_EQ(Aim(c)->speed, 1.5f);
    }
    // Near the end point, the height ignored: done, and the next call aims at the start.
    thrown->centre[0] = 10.1f, thrown->centre[1] = 9.0f, thrown->centre[2] = 20.0f;
    Aim(holder)->buttons = 0x7;
    // This call notices the arrival, 0.1 away in x with the height of 9 ignored, but does not yet
    // turn to the start; the buttons are still untouched.
    EXPECT_EQ(Run("PlayThrowMe", {"StartLoc=start", "EndLoc=end", "StartHeight=2", "IgnoreHeightCheck"}, 0), 0);
    EXPECT_EQ(Aim(holder)->buttons, 0x7u) << "not yet at the start";
    // IgnoreHeightCheck is left out here, so the arrival must have been remembered from the call
    // before.
    EXPECT_EQ(Run("PlayThrowMe", {"StartLoc=start", "EndLoc=end"}, 0), 0);
    for (CharacterInstance* c : {holder, thrown}) {
        EXPECT_EQ(Aim(c)->point[0], 1.0f);
        EXPECT_EQ(Aim(c)->point[2], 2.0f);
        EXPECT_EQ(Aim(c)->yaw, 0x4000);
        EXPECT_TRUE(Aim(c)->mode & kThrowAimAtStart);
    }
    // 0x7 has the three lowest bits set; clearing the lower two leaves 0x4, so an unrelated button
    // survives.
    EXPECT_EQ(Aim(holder)->buttons, 0x4u) << "the two throw buttons cleared";
}

TEST_F(AIGameThrowRows, ThrowMeChecksTheHeightAndTheMoveTime)
{
    // Exactly on the end point in x and z but at height 9 against 5, so only the height check can
    // refuse the arrival.
    thrown->centre[0] = 10.0f, thrown->centre[1] = 9.0f, thrown->centre[2] = 20.0f;
    Run("PlayThrowMe", {"EndLoc=end"}, 1);
    Run("PlayThrowMe", {"StartLoc=start", "EndLoc=end"}, 0);
    EXPECT_EQ(Aim(thrown)->point[0], 10.0f) << "too high above the point: not done";

    // With the timer at 3, a limit of 4 keeps the aim on the end. A limit of 3 counts as reached,
    // and the aim turns to the start within that same call.
    instance_.stateTimer = 3.0f;
    Run("PlayThrowMe", {"StartLoc=start", "EndLoc=end", "MaxMoveTime=4"}, 1);
    EXPECT_EQ(Aim(thrown)->point[0], 10.0f) << "the move time has not run out";
    Run("PlayThrowMe", {"StartLoc=start", "EndLoc=end", "MaxMoveTime=3"}, 0);
    EXPECT_EQ(Aim(thrown)->point[0], 1.0f) << "the move time ran out";
}

TEST_F(AIGameThrowRows, ThrowMeWithoutAThrowingHolder)
{
    holder->typeBlock.action.id = 3; // holding, not throwing
    // Both bits are set beforehand to show that only the one for the start is cleared.
    Aim(holder)->mode = kThrowAimAtStart | kThrowAimAtEnd;
    EXPECT_EQ(Run("PlayThrowMe", {"StartLoc=start", "EndLoc=end"}, 1), 0);
    EXPECT_EQ(Aim(holder)->mode, kThrowAimAtEnd) << "the lead player's aim at the start is cleared";
    EXPECT_EQ(Aim(thrown)->point[0], 0.0f);

    // The named character is thrown, and only by a player slot's character.
    holder->typeBlock.action.id = kThrowAction;
    // The holder moves to the second slot with its hold unchanged, so the row must search both
    // slots and not just the lead player's.
    PlayerSlots[0] = nullptr;
    PlayerSlots[1] = holder;
    AIGame_SetCharacterLookup(AIGameTest_LookupByTypeName);
    // The lookup is needed for ThrowObj; "imp" finds the type "Imp" regardless of case.
    Run("PlayThrowMe", {"ThrowObj=imp", "EndLoc=end"}, 1);
    EXPECT_EQ(Aim(thrown)->point[0], 10.0f) << "the second slot holds it";
    Run("PlayThrowMe", {"ThrowObj=nobody", "StartLoc=start"}, 1);
    EXPECT_EQ(Aim(thrown)->point[0], 10.0f) << "an unknown character";
    AIGame_SetCharacterLookup(nullptr);
    // The hold itself is still recorded, but no slot leads to the holder any more.
    PlayerSlots[1] = nullptr;
    Run("PlayThrowMe", {"StartLoc=start", "EndLoc=end"}, 1);
    EXPECT_EQ(Aim(thrown)->point[0], 10.0f) << "no holder";
}

TEST_F(AIGameThrowRows, ThrowBlowUpKeepsTheScriptWaiting)
{
    // A result of 0 keeps the row active, on the first call as well as on later ones.
    EXPECT_EQ(Run("ThrowBlowUp", {}, 1), 0);
    EXPECT_EQ(Run("ThrowBlowUp", {"anything"}, 0), 0);
}

} // namespace
