// Character conditions on records of the real character pool, reached from
// script text through the game's tables.

#include "game/aiscript/AIGameTables.h"
#include "gameapi/ai/AIBuiltInTables.h"

#include "game/aiscript/AIGameScriptSupport_test.h"

#include "game/actions/ActionTypes.h"
#include "game/characters/AttackOrder.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/characters/CharacterPool.h"
#include "gameapi/ai/AIScript.h"
#include "gameapi/ai/AIScriptRunner.h"
#include "ry2api/rycore/rystring.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Gives each test a character pool and a three-entry action type table of its own, so names in
// script text resolve to records the test made. setups_ runs parallel to the vector ReadAndLink
// returns, but only for the first call in a test: a second call appends, and Eval would then pair
// its conditions with the earlier setups.
class AIGameCharacterConditions : public testing::Test {
protected:
    void SetUp() override
    {
        // The action table is a pair of globals. The old values are kept first because types_ dies
        // with the fixture, and a later test would otherwise read through a dangling pointer.
        keptTypes_ = gActionTypes;
        keptTypeCount_ = gActionTypeCount;
        characters_.emplace(true);
        pool_ = characters_->pool;
        // A failure here returns before the table is swapped and before text_ exists. TearDown
        // still runs and copes with both: it resets an empty pointer and writes the kept values
        // back.
        ASSERT_NE(pool_, nullptr);
        types_[0].name = "Idle";
        types_[1].name = "Jump";
        types_[2].name = "TakeHit";
        gActionTypes = types_;
        gActionTypeCount = 3;
        text_ = std::make_unique<AIGameScript>();
    }
    void TearDown() override
    {
        text_.reset();
        characters_.reset();
        gActionTypes = keptTypes_;
        gActionTypeCount = keptTypeCount_;
    }
    CharacterInstance* Make(const char* typeName, uint32_t flags)
    {
        return characters_->Add(typeName, flags);
    }
    // Reads condition lines and runs each use's setup once, as the link does.
    std::vector<AIScriptCondition*> ReadAndLink(std::string text)
    {
        std::vector<AIScriptCondition*> out = text_->ReadConditions(std::move(text));
        // A condition with no entry or no prepare step gets 0, which keeps setups_ in step with
        // the conditions. Eval does call through entry, so it may be used only on lines whose name
        // was recognised.
        for (AIScriptCondition* c : out)
            setups_.push_back(c->entry && c->entry->prepare ? c->entry->prepare(nullptr, c->argument) : 0);
        return out;
    }
    float Eval(size_t i, const std::vector<AIScriptCondition*>& uses, AICreature* creature)
    {
        // Calls the row directly, so the result is the raw value and not the outcome of the
        // comparison in the script line: "HitPoints Bob > 2" gives 12 here, not 1.
        return uses[i]->entry->evaluate(nullptr, nullptr, creature, uses[i]->argument, setups_[i]);
    }

    std::optional<AIGameTestCharacterPool> characters_;
    ActionType* keptTypes_ = nullptr;
    int32_t keptTypeCount_ = 0;
    ActionType types_[3];
    CharacterPool* pool_ = nullptr;
    std::unique_ptr<AIGameScript> text_;
    std::vector<uintptr_t> setups_;
};

TEST_F(AIGameCharacterConditions, NamedRowsTestTheLinkedCharacterElseTheCreaturesOwn)
{
    CharacterInstance* self = Make("Guard", kCharInUse | kCharActive);
    CharacterInstance* bob = Make("Bob", kCharInUse | kCharActive);
    self->hitPoints = -3;
    bob->hitPoints = 12;
    // Two uses name Bob, who exists now; Nobody is never made, Late is made only after this call,
    // and the last line names no one.
    auto uses = ReadAndLink("IF IsAlive Bob = 1\nIF HitPoints Bob > 2\nIF HitPoints Nobody < 0\n"
                            "IF IsAlive Late = 1\nIF HitPoints = 0\n");
    ASSERT_EQ(uses.size(), 5u);
    CharacterInstance* late = Make("Late", kCharInUse); // made after the link: not seen
    (void)late;
    AICreature* creature = &self->ai.creature;
    // A name found at link time is stored as the character's address, so evaluation needs no
    // second name lookup.
    EXPECT_EQ(setups_[0], reinterpret_cast<uintptr_t>(bob));
    EXPECT_EQ(Eval(0, uses, creature), 1.0f);
    EXPECT_EQ(Eval(1, uses, creature), 12.0f);
    EXPECT_EQ(Eval(2, uses, creature), -3.0f) << "an unknown name tests the creature's own, sign-extended";
    // The setup was 0 when the lines were linked and stays 0, so this row falls back to Guard even
    // though a character called Late exists by now.
    EXPECT_EQ(setups_[3], 0u);
    EXPECT_EQ(Eval(3, uses, creature), 1.0f) << "the creature's own is alive";
    EXPECT_EQ(Eval(4, uses, creature), -3.0f);

    // Alive needs bit 1 and a clear top byte.
    bob->stateFlags = kCharInUse | kCharActive | 0x01000000u;
    // Both low bits are still set, so the top byte alone makes the result 0.
    EXPECT_EQ(Eval(0, uses, creature), 0.0f);
    bob->stateFlags = kCharInUse;
    // Now the top byte is clear and the active bit is missing, which is enough by itself to give
    // 0.
    EXPECT_EQ(Eval(0, uses, creature), 0.0f);

    // A level script (no creature) gets the "none" values.
    for (size_t i : {2u, 3u, 4u})
        EXPECT_EQ(Eval(i, uses, nullptr), 0.0f) << i;
    // A creature record that is no character's is no character.
    AICreature stray{};
    EXPECT_EQ(AIGame_CreatureCharacter(&stray), nullptr);
}

TEST_F(AIGameCharacterConditions, ContextRowsUseTheActionTypeTable)
{
    CharacterInstance* self = Make("Guard", kCharInUse | kCharActive);
    // 2 is the index of "TakeHit" in the table from SetUp, so the Context row should return it and
    // only the takehit line should match.
    self->typeBlock.action.id = 2;
    auto uses = ReadAndLink("IF Context = 2\nIF InContext takehit = 1\nIF InContext Jump = 1\n"
                            "IF InContext Fly = 1\n");
    ASSERT_EQ(uses.size(), 4u);
    // The script wrote "takehit" and the table holds "TakeHit": the lookup ignores case and yields
    // the index.
    EXPECT_EQ(setups_[1], 2u);
    EXPECT_EQ(setups_[3], uintptr_t(kAIGameActionIds)) << "an unknown action";
    AICreature* creature = &self->ai.creature;
    EXPECT_EQ(Eval(0, uses, creature), 2.0f);
    EXPECT_EQ(Eval(1, uses, creature), 1.0f);
    EXPECT_EQ(Eval(2, uses, creature), 0.0f);
    EXPECT_EQ(Eval(3, uses, creature), 0.0f);
    // 0 is a valid action id, "Idle" in this table, so a missing creature is reported as -1.
    // InContext answers a yes or no question and can use 0.
    EXPECT_EQ(Eval(0, uses, nullptr), -1.0f);
    EXPECT_EQ(Eval(1, uses, nullptr), 0.0f);
    // With no table even a name that was known before gives the unknown value. TearDown puts the
    // real pointer back.
    gActionTypes = nullptr;
    EXPECT_EQ(AIGame_SetupActionByName(nullptr, "Jump"), uintptr_t(kAIGameActionIds));
}

// Uses no fixture, so there is no character pool behind these calls and the setups work from the
// word alone.
TEST(AIGameSetups, SideMasksAndPlayerSelectors)
{
    struct Case {
        const char* word;
        // Each side word is a single bit, matched without regard to case. An unknown word and a
        // null word both give the empty mask.
        uintptr_t mask;
    } cases[] = {{"PLAYER", 4}, {"ai", 2}, {"Baddy", 16}, {"GOODY", 8}, {"NEUTRAL", 32}, {"ROBOT", 0}, {nullptr, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(AIGame_SetupSideMask(nullptr, c.word), c.mask) << (c.word ? c.word : "(null)");
    // Script players count from 1 and the selector from 0, so "player2" becomes 1.
    EXPECT_EQ(AIGame_SetupPlayerSelector(nullptr, "player2"), 1u);
    // The selector travels as an unsigned integer. -1 has to be cast back to a signed type before
    // it can be compared.
    EXPECT_EQ(intptr_t(AIGame_SetupPlayerSelector(nullptr, "other")), -1);
    EXPECT_EQ(AIGame_SetupCharacterByName(nullptr, "Bob"), 0u) << "no lookup installed";
}

} // namespace

namespace {

TEST_F(AIGameCharacterConditions, OpponentRangesAndYawDifference)
{
    CharacterInstance* self = Make("Guard", kCharInUse | kCharActive);
    CharacterInstance* foe = Make("Bob", kCharInUse | kCharActive);
    CharacterInstance* target = Make("Dummy", kCharInUse | kCharActive);
    // Guard stands at (1, 2, 0), Bob at (4, -1, 4) and Dummy at (1, 0, -2). In the XZ plane Bob is
    // 3 and 4 away, so 5, and Dummy is 2 away; in height Bob is 3 away.
    self->position[0] = 1.0f;
    self->position[1] = 2.0f;
    foe->position[0] = 4.0f;
    foe->position[1] = -1.0f;
    foe->position[2] = 4.0f;
    target->position[0] = 1.0f;
    target->position[2] = -2.0f;
    auto uses = ReadAndLink("IF OpponentRangeXZ < 1\nIF OpponentRangeY < 1\nIF OpponentYAngleDiff > 1\n");
    ASSERT_EQ(uses.size(), 3u);
    AICreature* creature = &self->ai.creature;

    EXPECT_EQ(Eval(0, uses, creature), 1000000000.0f) << "neither opponent nor attack target";
    self->ai.target = target;
    EXPECT_EQ(Eval(0, uses, creature), 2.0f) << "the attack target stands in";
    EXPECT_EQ(Eval(1, uses, creature), 1000000000.0f);
    creature->opponent = &foe->ai.creature;
    EXPECT_EQ(Eval(0, uses, creature), 5.0f);
    EXPECT_EQ(Eval(1, uses, creature), 3.0f);

    // Yaws are 16-bit with 65536 to a full turn, and the result is the shorter way round. From 100
    // to 65436 the plain difference is 65336, but across the wrap it is 200. Exactly half a turn
    // stays at positive 32768.
    struct Yaws {
        uint16_t mine, theirs;
        float diff;
    } yaws[] = {{0, 0, 0.0f}, {100, 65436, 200.0f}, {0, 32768, 32768.0f}, {16384, 0, 16384.0f}};
    for (const Yaws& y : yaws) {
        self->yaw = y.mine;
        foe->yaw = y.theirs;
        EXPECT_EQ(Eval(2, uses, creature), y.diff) << y.mine << " " << y.theirs;
    }
    for (size_t i : {0u, 1u})
        EXPECT_EQ(Eval(i, uses, nullptr), 1000000000.0f);
    // Without a creature the angle is 0, while the ranges above give the far value.
    EXPECT_EQ(Eval(2, uses, nullptr), 0.0f);
}

} // namespace

namespace {

TEST_F(AIGameCharacterConditions, TheBuiltInHandlersReachTheCharacterBehindTheCreature)
{
    CharacterInstance* self = Make("Guard", kCharInUse | kCharActive);
    CharacterInstance* foe = Make("Foe", kCharInUse | kCharActive);
    // Installing the access table overwrites a global, so the old one is copied here and put back
    // as the last step.
    const AICharacterAccess saved = gAICharacterAccess;
    AIGame_InstallCharacterAccess();
    AICreature* creature = &self->ai.creature;
    // 16384 is a quarter turn, 90 degrees. The opponent lies straight along positive z, which is
    // yaw 0, so the signed difference expected below is -90.
    self->yaw = 16384;
    creature->position[0] = creature->position[2] = 0.0f;
    creature->opponent = &foe->ai.creature;
    creature->opponent->position[0] = 0.0f;
    creature->opponent->position[2] = 5.0f;
    EXPECT_NEAR(AICondition_YawToOpponent(nullptr, nullptr, creature, nullptr, 0), -90.0f, 0.01f);
    creature->opponent = nullptr;
    // Static, so the lambda can return it without a capture and still convert to a plain function
    // pointer.
    static const float there[3] = {1, 2, 3};
    AIHook_GetOrigin = [](AISystem*, AICreature*) { return there; };
    EXPECT_EQ(AIAction_ResetToOrigin(nullptr, nullptr, creature, nullptr, 0, 1), 1);
    // The reset must move the character's own position, not just the creature record it was
    // handed.
    EXPECT_FLOAT_EQ(self->position[2], 3.0f);
    AIHook_GetOrigin = nullptr;
    AICreature stray{};
    EXPECT_EQ(gAICharacterAccess.hasCharacter(&stray), 0) << "a creature of no character";
    gAICharacterAccess = saved;
}

} // namespace

namespace {

// The same lines run through the framework's evaluator: the setups it keeps
// hold whole pointers, so a linked character is reached on a 64-bit build.
TEST_F(AIGameCharacterConditions, TheEvaluatorRunsTheScriptLinesOnTheGameRows)
{
    CharacterInstance* self = Make("Guard", kCharInUse | kCharActive);
    CharacterInstance* bob = Make("Bob", kCharInUse | kCharActive);
    self->hitPoints = 5;
    bob->hitPoints = 12;
    auto uses = ReadAndLink("IF IsAlive Bob = 1\nIF HitPoints Bob > 10\nIF HitPoints Nobody < 6\n");
    ASSERT_EQ(uses.size(), 3u);
    // The evaluator takes the setup from the condition itself, so the values gathered by
    // ReadAndLink are copied in before it runs.
    for (size_t i = 0; i < uses.size(); ++i)
        uses[i]->setupResult = setups_[i];
    EXPECT_EQ(uses[0]->setupResult, reinterpret_cast<uintptr_t>(bob));
    AIScriptInstance instance{};
    AICreature* creature = &self->ai.creature;
    for (AIScriptCondition* c : uses)
        EXPECT_EQ(AIScriptCondition_Evaluate(nullptr, &instance, creature, c, 0), 1) << c->entry->name;
    // All three conditions hold at this point, and the list returns the first one that does.
    EXPECT_EQ(AIScript_EvaluateConditionList(nullptr, &text_->conditions, creature, &instance, 0), uses[0]);

    // Bob is now inactive with 3 hit points, so both lines naming him fail. The third falls back
    // to Guard, whose 5 is below 6, and the list moves on to it.
    bob->stateFlags = kCharInUse;
    bob->hitPoints = 3;
    EXPECT_EQ(AIScriptCondition_Evaluate(nullptr, &instance, creature, uses[0], 0), 0);
    EXPECT_EQ(AIScriptCondition_Evaluate(nullptr, &instance, creature, uses[1], 0), 0);
    EXPECT_EQ(AIScript_EvaluateConditionList(nullptr, &text_->conditions, creature, &instance, 0), uses[2]);

    // An "If" line's words are set up when the line runs.
    std::string words[] = {"HitPoints", "Bob", "==", "3"};
    char* w[] = {words[0].data(), words[1].data(), words[2].data(), words[3].data()};
    EXPECT_EQ(AIScript_EvaluateConditionWords(nullptr, creature, &instance, w, 4, 0), 1);
    words[3] = "12";
    // Assigning to the string may move its buffer, so the pointer is fetched again after each
    // change.
    w[3] = words[3].data();
    EXPECT_EQ(AIScript_EvaluateConditionWords(nullptr, creature, &instance, w, 4, 0), 0);
    // A level script (no creature): the named character still answers.
    words[3] = "3";
    w[3] = words[3].data();
    EXPECT_EQ(AIScript_EvaluateConditionWords(nullptr, nullptr, &instance, w, 4, 0), 1);
}

} // namespace

namespace {

TEST_F(AIGameCharacterConditions, MyTurnToAttackAsksTheAttackOrder)
{
    CharacterInstance* self = Make("Guard", kCharInUse | kCharActive);
    CharacterInstance* hero = Make("Hero", kCharInUse | kCharActive);
    // Slot 0 is shared with other tests. It is kept here and restored at the end, and the ASSERT
    // comes before the slot is changed, so an early return leaves it untouched.
    CharacterInstance* kept = PlayerSlots[0];
    auto uses = ReadAndLink("IF MyTurnToAttack = 1\n");
    ASSERT_EQ(uses.size(), 1u);
    AICreature* creature = &self->ai.creature;
    // The index and the slot are set together so that the target is player 0 from both directions.
    hero->playerIndex = 0;
    PlayerSlots[0] = hero;
    EXPECT_EQ(Eval(0, uses, creature), 0.0f) << "no target";
    self->ai.target = hero;
    EXPECT_EQ(Eval(0, uses, creature), 1.0f) << "a character that does not take turns";
    self->sched |= kSchedAttackOrder;
    EXPECT_EQ(Eval(0, uses, creature), 0.0f) << "taking turns and not admitted";
    // Admission is held as a player index, so 0 here matches the target's playerIndex of 0.
    self->admittedPlayer = 0;
    EXPECT_EQ(Eval(0, uses, creature), 1.0f);
    hero->playerIndex = -1;
    // Admission is withdrawn again, so the 1 expected next can come only from the target having no
    // player index.
    self->admittedPlayer = kAttackNotAdmitted;
    EXPECT_EQ(Eval(0, uses, creature), 1.0f) << "the target is no player";
    EXPECT_EQ(Eval(0, uses, nullptr), 0.0f);
    PlayerSlots[0] = kept;
}

} // namespace
