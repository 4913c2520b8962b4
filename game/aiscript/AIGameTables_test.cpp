// The game's AI command tables, their registration and look-up, and the word
// helpers the rows share.

#include "game/aiscript/AIGameTables.h"

#include "game/aiscript/AIGameScriptSupport_test.h"

#include "gameapi/ai/AIBuiltInTables.h"
#include "gameapi/ai/AIScriptActions.h"
#include "gameapi/ai/AISystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Walks the table until a row whose name is null, so that closing row must exist or the walk runs
// past the array. The closing row itself is not counted: a table of 345 commands plus its null row
// gives 345.
template <typename Row>
int32_t RowCount(const Row* table)
{
    int32_t n = 0;
    while (table[n].name)
        ++n;
    return n;
}

// The expectations below name rows by position, so a row added or removed in the middle of a table
// shifts every later index used here, and the matching numbers have to move with it.
TEST(AIGameTables, HoldTheirRowsInOrderWithTheFlaggedActions)
{
    EXPECT_EQ(RowCount(AIGame_ConditionTable), kAIGameConditionRows);
    EXPECT_EQ(RowCount(AIGame_ActionTable), kAIGameActionRows);
    EXPECT_EQ(RowCount(AIGame_FlowBoxActionTable), kAIGameFlowBoxRows);

    struct Row {
        int32_t index;
        const char* name;
    };
    // Indices 291 and 296 carry the same name on purpose; the look-up test further down relies on
    // the lower one being found first.
    for (Row r : {Row{0, "DrelnTest"}, Row{10, "IsAlive"}, Row{96, "BeenHitBy"}, Row{291, "IAmInvisible"},
                  Row{296, "IAmInvisible"}, Row{344, "IsDemoFreeplay"}})
        EXPECT_STREQ(AIGame_ConditionTable[r.index].name, r.name) << r.index;
    for (Row r : {Row{0, "Activate"}, Row{46, "SetSide"}, Row{104, "SetControlSystem"}, Row{116, "SetHitPoints"},
                  Row{429, "ControlTexAnim"}, Row{467, "NoShadows"}})
        EXPECT_STREQ(AIGame_ActionTable[r.index].name, r.name) << r.index;
    EXPECT_STREQ(AIGame_FlowBoxActionTable[0].name, "SetVisibility");
    EXPECT_STREQ(AIGame_FlowBoxActionTable[8].name, "ChangeTechnoTarget");

    // Indices of the action rows whose byte field must be 1. The list is expanded into one
    // expected value per row, so a flag that appears on an unlisted row fails just as a missing
    // one does.
    const int32_t flagged[] = {0,   1,   2,   5,   9,   10,  12,  15,  16,  25,  26,  34,  36,  38,  40,  46,
                               72,  116, 117, 118, 139, 140, 141, 146, 147, 148, 149, 163, 164, 166, 168, 184,
                               185, 186, 187, 204, 205, 206, 212, 214, 215, 224, 228, 241, 242, 275, 345, 429};
    std::vector<uint8_t> expected(kAIGameActionRows, 0);
    for (int32_t i : flagged)
        expected[i] = 1;
    for (int32_t i = 0; i < kAIGameActionRows; ++i)
        EXPECT_EQ(AIGame_ActionTable[i].byte, expected[i]) << AIGame_ActionTable[i].name;

    // Every row has a handler; names other than the shared ones are unique.
    for (int32_t i = 0; i < kAIGameConditionRows; ++i)
        EXPECT_NE(AIGame_ConditionTable[i].evaluate, nullptr) << i;
    for (int32_t i = 0; i < kAIGameActionRows; ++i) {
        EXPECT_NE(AIGame_ActionTable[i].handler, nullptr) << i;
        // Starting at i + 1 compares each pair once, 468 * 467 / 2 = 109278 comparisons, and
        // ignores case because the script look-up does too.
        for (int32_t j = i + 1; j < kAIGameActionRows; ++j)
            EXPECT_NE(strcasecmp(AIGame_ActionTable[i].name, AIGame_ActionTable[j].name), 0) << i << " " << j;
    }
    // Two pairs of flow-box rows share a name and a handler; only "PlaySfx" has a load-time setup.
    EXPECT_STREQ(AIGame_FlowBoxActionTable[45].name, AIGame_FlowBoxActionTable[46].name);
    EXPECT_EQ(AIGame_FlowBoxActionTable[52].handler, AIGame_FlowBoxActionTable[53].handler);
    // Checks both directions at once: a row named "PlaySfx" must have a parse function, and a row
    // with another name must have none.
    for (int32_t i = 0; i < kAIGameFlowBoxRows; ++i)
        EXPECT_EQ(AIGame_FlowBoxActionTable[i].parse != nullptr,
                  std::strcmp(AIGame_FlowBoxActionTable[i].name, "PlaySfx") == 0)
            << i;
    EXPECT_EQ(AIGame_ConditionTable[291].evaluate, AIGame_ConditionTable[296].evaluate);

    // Rows 0 and 1 must give their constant answers with every pointer null, so their handlers may
    // not touch their arguments.
    EXPECT_EQ(AIGame_ConditionTable[0].evaluate(nullptr, nullptr, nullptr, nullptr, 0), 1.0f);
    EXPECT_EQ(AIGame_ConditionTable[1].evaluate(nullptr, nullptr, nullptr, nullptr, 0), 0.0f);
}

TEST(AIGameTables, RegistrationNumbersTheActionRowsAndIgnoresAFourthTable)
{
    // The registries are global, so they are reset first; otherwise tables left by another test
    // would change the counts and slots checked here.
    AIScript_ResetTables();
    AIGame_RegisterTables();
    // Two tables are expected because the framework's built-in one holds slot 0 and the game's
    // goes into slot 1.
    ASSERT_EQ(gAIActionTables.count, 2);
    ASSERT_EQ(gAIConditionTables.count, 2);
    EXPECT_EQ(gAIActionTables.tables[1], AIGame_ActionTable);
    EXPECT_EQ(gAIConditionTables.tables[1], AIGame_ConditionTable);
    for (int32_t i = 0; i < kAIGameActionRows; ++i) {
        // Registration writes these two numbers into the row itself, which is why the action table
        // cannot be const. Row 5, for example, ends up with table 1 and entry 5.
        EXPECT_EQ(AIGame_ActionTable[i].tableIndex, 1) << i;
        EXPECT_EQ(AIGame_ActionTable[i].entryIndex, i) << i;
    }
    // Latin-1 folding, last table first: the game's row hides the built-in one.
    EXPECT_EQ(AIScript_FindAction("noshadows"), &AIGame_ActionTable[467]);
    EXPECT_EQ(AIScript_FindAction("ACTIVATE"), &AIGame_ActionTable[0]);
    EXPECT_EQ(AIScript_FindAction("Idle"), &gAIBuiltInActions[0]);

    // Static storage keeps these rows alive after the test returns, since the registry holds
    // pointers to the tables. The empty second row is the null row that ends each one.
    static AIScriptCommand third[] = {{"Third", nullptr, 0, 0, 0}, {}};
    static AIScriptCommand fourth[] = {{"Fourth", nullptr, 0, 0, 0}, {}};
    AIScript_RegisterActionTable(third);
    AIScript_RegisterActionTable(fourth);
    // With the built-in and game tables in place, "Third" takes the last free slot, number 2. The
    // fourth table is ignored, so the count stays at 3 and its command cannot be found.
    EXPECT_EQ(gAIActionTables.count, 3);
    EXPECT_EQ(third[0].tableIndex, 2);
    EXPECT_EQ(AIScript_FindAction("Fourth"), nullptr);
    EXPECT_EQ(AIScript_FindAction("third"), &third[0]);
    EXPECT_EQ(AIGame_ActionTable[5].tableIndex, 1);
    // Takes the test's own table out of the registry again, so that later look-ups do not meet it.
    AIScript_ResetTables();
}

TEST(AIGameScriptText, ScriptLinesReachTheGameRows)
{
    AIGameScript text;
    std::vector<const AIConditionEntry*> found;
    for (const AIScriptCondition* c :
         text.ReadConditions("IF IAm Player1 = 1\nIF isalive Bob = 1\nIF OpponentIsAThreat = 1\nIF Timer > 2\n"
                             "IF IAmInvisible = 1\n"))
        found.push_back(c->entry);
    // Returns the first row with exactly this spelling, unlike the script look-up, which folds
    // case. Null means the table has no such row.
    auto row = [](const char* name) {
        for (const AIConditionEntry* e = AIGame_ConditionTable; e->name; ++e)
            if (!std::strcmp(e->name, name))
                return e;
        return static_cast<const AIConditionEntry*>(nullptr);
    };
    // Stops the test on a wrong count, because the lines below index the vector without checking
    // its size.
    ASSERT_EQ(found.size(), 5u);
    EXPECT_EQ(found[0], row("IAm"));
    EXPECT_EQ(found[1], &AIGame_ConditionTable[10]);
    EXPECT_EQ(found[2], row("OpponentIsAThreat"));
    EXPECT_EQ(found[3]->evaluate, AICondition_Timer) << "a name only the framework has stays its own";
    EXPECT_EQ(found[4], &AIGame_ConditionTable[291]) << "the first of two rows of one name";
    // The second condition read is the one with a text operand, and "Bob" must survive as its
    // argument.
    EXPECT_STREQ(text.conditions.first->next->argument, "Bob");

    std::vector<const AIScriptCommand*> entries = text.ReadActions("{\nNoShadows\nActivate character=Bob\nIdle\n}\n");
    // The braces only delimit the block, so five lines give three commands.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0], &AIGame_ActionTable[467]);
    EXPECT_EQ(entries[1], &AIGame_ActionTable[0]);
    EXPECT_EQ(entries[2], &gAIBuiltInActions[0]);
}

TEST(AIGameWords, NumberWordsReadParametersOrNumbers)
{
    char speed[] = "speed";
    AIScript script{};
    script.params[0].name = speed;
    AIScriptInstance instance{};
    instance.script = &script;
    // The four parameters have different values, so a result shows which slot was read: 12 can
    // only come from parameter 2.
    instance.params[0] = 10.0f;
    instance.params[1] = 11.0f;
    instance.params[2] = 12.0f;
    instance.params[3] = 13.0f;
    // The digits after "param" are read as one number: "param12" is out of range and gives 0, not
    // parameter 1. Without an instance "param2" is treated as plain text, and since it does not
    // begin with a number it gives 0.
    struct Case {
        const char* word;
        bool withInstance;
        float value;
    } cases[] = {
        {"param2", true, 12.0f},   {"PARAM3", true, 13.0f},   {"param", true, 10.0f},
        {"param7", true, 0.0f},    {"param12", true, 0.0f},   {"myparam1", true, 11.0f},
        {"SPEED", true, 10.0f},    {"2.5", true, 2.5f},       {"-3x", true, -3.0f},
        {"words", true, 0.0f},     {nullptr, true, 0.0f},     {"param2", false, 0.0f},
        {"speed", false, 0.0f},    {"7", false, 7.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AIScript_WordValue(c.withInstance ? &instance : nullptr, c.word), c.value)
            << (c.word ? c.word : "(null)");
    // A word is read only up to its limit: a "param" past it is not seen.
    std::string longWord = std::string(300, 'x') + "param2";
    // The 300 filler characters push "param2" beyond the 255 that are read, so what remains has
    // neither a parameter nor a leading number.
    EXPECT_EQ(AIScript_WordValue(&instance, longWord.c_str()), 0.0f);
}

TEST(AIGameWords, KeysSetsLayersSelectorsAndNames)
{
    std::string w0 = "speed=run", w1 = "Set=40", w2 = "SET=7", w3 = "character=Bob";
    char* words[] = {w0.data(), w1.data(), w2.data(), w3.data()};
    EXPECT_STREQ(AIGame_FindKeyValue(words, 4, "character="), "Bob");
    EXPECT_EQ(AIGame_FindKeyValue(words, 4, "item="), nullptr);
    EXPECT_EQ(AIGame_FindKeyValue(nullptr, 4, "set="), nullptr);
    // The first word holding the key decides. "Set=40" is out of range and gives 0, and the valid
    // "SET=7" after it is not tried.
    EXPECT_EQ(AIGame_SetWord(nullptr, words, 4), 0) << "40 is past the last set";
    EXPECT_EQ(AIGame_SetWord(nullptr, words + 2, 2), 7);
    EXPECT_EQ(AIGame_SetWord(nullptr, words, 1), 0);

    EXPECT_EQ(AIGame_LayerByName(nullptr, "WATER"), 1u);
    EXPECT_EQ(AIGame_LayerByName(nullptr, "mudkill"), 6u);
    EXPECT_EQ(AIGame_LayerByName(nullptr, "HAZARD"), 6u);
    EXPECT_EQ(AIGame_LayerByName(nullptr, "SWAMP"), 0u);
    EXPECT_EQ(AIGame_LayerByName(nullptr, nullptr), 0u);

    EXPECT_EQ(AIGame_PlayerSelector("Player1"), 0);
    EXPECT_EQ(AIGame_PlayerSelector("player2"), 1);
    EXPECT_EQ(AIGame_PlayerSelector("NEAREST"), 2);
    EXPECT_EQ(AIGame_PlayerSelector("player3"), -1);
    EXPECT_EQ(AIGame_PlayerSelector(nullptr), -1);

    // Sixteen bytes including the terminator: "area_7" needs 7 and fits, while the 21-character
    // base with "_3" needs 24 and must leave an empty string instead of a cut-off name.
    char name[16];
    EXPECT_TRUE(AIGame_NameNumber(name, sizeof name, "area", 7));
    EXPECT_STREQ(name, "area_7");
    EXPECT_TRUE(AIGame_NameName(name, sizeof name, "door", "left"));
    EXPECT_STREQ(name, "door_left");
    EXPECT_FALSE(AIGame_NameNumber(name, sizeof name, "a_very_long_area_name", 3));
    EXPECT_STREQ(name, "");

    EXPECT_EQ(AIGame_ToInt(NAN), 0);
    EXPECT_EQ(AIGame_ToInt(3.9f), 3);
    EXPECT_EQ(AIGame_ToInt(-3.9f), -3);
    EXPECT_EQ(AIGame_ToInt(1e20f), INT32_MAX);
    EXPECT_EQ(AIGame_ToInt(-1e20f), INT32_MIN);
}

// A made-up address that is only compared, never dereferenced.
CharacterInstance* gFound = reinterpret_cast<CharacterInstance*>(0x1000);
AISystem* gAskedSystem = nullptr;
std::string gAskedName;

// Stands in for the game's lookup and records its arguments, so the test can see that both were
// passed on unchanged. A null name is stored as an empty string, because std::string cannot be
// built from null.
CharacterInstance* Lookup(AISystem* system, const char* name)
{
    gAskedSystem = system;
    gAskedName = name ? name : "";
    return gFound;
}

TEST(AIGameWords, GameHookCallAsksTheInstalledLookup)
{
    AISystem* system = reinterpret_cast<AISystem*>(0x2000);
    EXPECT_EQ(GameHook_Call(system, "Bob"), nullptr);
    AIGame_SetCharacterLookup(Lookup);
    EXPECT_EQ(GameHook_Call(system, "Bob"), gFound);
    EXPECT_EQ(gAskedSystem, system);
    EXPECT_EQ(gAskedName, "Bob");
    // The lookup is a global setting, so it is removed again; the first expectation of this test
    // also depends on none being installed.
    AIGame_SetCharacterLookup(nullptr);
    EXPECT_EQ(GameHook_Call(system, "Bob"), nullptr);
}

} // namespace
