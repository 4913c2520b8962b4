// AI script condition text read through the engine's text parser.

#include "gameapi/ai/AIBuiltInTables.h"
#include "gameapi/ai/AIScript.h"
#include "gameapi/framework/ConfigPlatform.h"

#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/ryparse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Counts from 0 and returns null past the end, which the tests use to show that a record does not
// exist.
AIScriptCondition* Nth(const AIConditionList& list, int32_t n)
{
    AIScriptCondition* c = list.first;
    for (; c && n > 0; --n)
        c = c->next;
    return c;
}

int32_t Count(const AIConditionList& list)
{
    int32_t n = 0;
    for (const AIScriptCondition* c = list.first; c; c = c->next)
        ++n;
    return n;
}

// The state list a script's "CONDITIONS" block reads into.
AIConditionList* gStateList = nullptr;

// Condition lines are appended to the list that gAIScriptParser.conditions names, so it has to be
// selected before the block is read.
void ConditionsCommand(RyParser* p)
{
    gAIScriptParser.conditions = gStateList;
    AIScript_ParseConditionBlock(p);
}

// The keywords known at script level, ended by the null pair. CONDITIONS goes through the handler
// above, so its lines land in the fixture's list.
const RyParCommand kScriptCommands[] = {
    {"CONDITIONMACRO", AIScript_ConditionMacroCommand},
    {"REFERENCESCRIPT", AIScript_ReferenceScriptCommand},
    {"PARAM", AIScript_ParamCommand},
    {"CONDITIONS", ConditionsCommand},
    {nullptr, nullptr},
};

// Runs text through the engine's parser while its global state points at this fixture's script,
// lists and constants. Names, conditions, macros and references come from engine memory, and
// TearDown gives them back piece by piece.
class AIScriptText : public testing::Test {
protected:
    void SetUp() override
    {
        // Both resets give a known start whatever an earlier test left in the globals; the
        // fixture's pointers are set on top of that.
        AIScript_ResetParser();
        AIScript_ResetTables();
        gAIScriptParser.script = &script_;
        gAIScriptParser.references = &references_;
        gAIScriptParser.conditions = &conditions_;
        gStateList = &conditions_;
        // The parser holds a bare pointer and a count, so constants_ must not change size during a
        // test.
        gAIScriptParser.constants = constants_.data();
        gAIScriptParser.constantCount = int32_t(constants_.size());
    }
    void TearDown() override
    {
        AIScript_FreeConditions(&conditions_);
        for (AIConditionMacro* m = script_.macros.first; m;) {
            // The next pointer is read before the macro that holds it is freed. The macro's own
            // conditions and name go first, since they can be reached only through it.
            AIConditionMacro* next = m->next;
            AIScript_FreeConditions(&m->conditions);
            RyMemFree(0, m->name);
            RyMemFree(0, m);
            m = next;
        }
        for (AIScriptReference* r = references_.first; r;) {
            AIScriptReference* next = r->next;
            AIScript_FreeConditions(&r->conditions);
            if (r->script)
                RyMemFree(0, r->script);
            // A reference may have no return state, so this pointer can be null.
            if (r->returnState)
                RyMemFree(0, r->returnState);
            RyMemFree(0, r);
            r = next;
        }
        for (AIScriptParam& p : script_.params)
            if (p.name)
                RyMemFree(0, p.name);
        // The globals still point at members of this fixture, so they are reset before it is
        // destroyed.
        AIScript_ResetParser();
        AIScript_ResetTables();
        AIHook_GetNamedValue = nullptr;
    }

    // Reads a block of condition lines into the current list.
    void Block(std::string text)
    {
        // The text is taken by value because the parser is handed a mutable buffer that must live
        // until the file is closed. It is gone once Block returns, so records checked afterwards
        // must hold their own text.
        RyParser* p = RyParOpenMem("script.txt", text.data(), uint32_t(text.size()));
        // A failed ASSERT leaves only this helper, not the test that called it; it keeps a null
        // parser from being used below.
        ASSERT_NE(p, nullptr);
        AIScript_ParseConditionBlock(p);
        RyParCloseFile(p);
    }
    // Reads a whole script with the script-level keywords.
    void Script(std::string text)
    {
        RyParser* p = RyParOpenMem("script.txt", text.data(), uint32_t(text.size()));
        ASSERT_NE(p, nullptr);
        // Each keyword is dispatched through the table above, so blocks of different kinds can
        // follow one another in one text.
        RyParRunCommands(p, kScriptCommands);
        RyParCloseFile(p);
    }

    AIScript script_{};
    AIScriptReferenceList references_{};
    AIConditionList conditions_{};
    // "param7" has the form of a parameter name, but a script has only parameters 0 to 3. It shows
    // that such a word falls through to the constants.
    std::vector<AIScriptConstant> constants_ = {{"LOTS", 1000}, {"param7", 77}};
};

TEST_F(AIScriptText, ConditionLinesStoreTheirNameOperatorArgumentAndTail)
{
    Block("IF Timer > 2.5\n"
          "IF PlayerIs Gorilla = 1 and\n"
          "IF Random <= 0.25 return\n"
          "IF Random != 0.5 goto Flee KeepBlockedMessages\n"
          "IF Random>0.5\n"              // one word: no such condition
          "IF NoSuchCondition = 1\n"
          "{\n"
          "Timer = 3\n"                  // not an IF line
          "IF Timer Extra Word = 1\n"    // a second non-operator word leaves operator 0
          "IF StuckTime >= LOTS goto Hide\n"
          "}\n"
          "IF Timer < 1\n");
    // Six of the nine IF lines are kept: two name no known condition, and the last one comes after
    // the closing brace.
    ASSERT_EQ(Count(conditions_), 6);
    // A line that ends after the name or the argument keeps a record without them.
    AIConditionList cut{};
    // A separate list keeps these two records out of the six checked below. TearDown does not know
    // it, so it is freed here and the fixture's list is made current again.
    gAIScriptParser.conditions = &cut;
    Block("IF Timer\nIF PlayerIs Hero\n");
    ASSERT_EQ(Count(cut), 2);
    EXPECT_EQ(Nth(cut, 0)->argument, nullptr);
    EXPECT_STREQ(Nth(cut, 1)->argument, "Hero");
    EXPECT_EQ(Nth(cut, 1)->value, 0.0f);
    EXPECT_EQ(Nth(cut, 1)->flags, 0u);
    AIScript_FreeConditions(&cut);
    gAIScriptParser.conditions = &conditions_;
    // One row for each kept record, in text order. Row 4 expects kAIOpEqual because that is
    // operator 0, what remains when no operator was read.
    struct Expect {
        const char* name;
        uint8_t op;
        float value;
        const char* argument;
        uint32_t bits;
        const char* gotoTarget;
    } expect[] = {
        {"Timer", kAIOpGreater, 2.5f, nullptr, 0, nullptr},
        {"PlayerIs", kAIOpEqual, 1.0f, "Gorilla", kAICondAnd, nullptr},
        {"Random", kAIOpLessEqual, 0.25f, nullptr, kAICondReturn, nullptr},
        {"Random", kAIOpNotEqual, 0.5f, nullptr, kAICondKeepBlocked, "Flee"},
        {"Timer", kAIOpEqual, 0.0f, "Extra", 0, nullptr},
        {"StuckTime", kAIOpGreaterEqual, 0.0f, nullptr, 0, "Hide"},
    };
    for (int32_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const AIScriptCondition* c = Nth(conditions_, i);
        ASSERT_NE(c->entry, nullptr);
        EXPECT_STREQ(c->entry->name, expect[i].name);
        EXPECT_EQ(c->op, expect[i].op);
        // Row 4 has "=" where a number belongs, and row 5 keeps LOTS as an integer that is checked
        // through constant, so the value column means nothing for either.
        if (i != 4 && i != 5) { // a word "=" as value; a constant
            EXPECT_FLOAT_EQ(c->value, expect[i].value);
        }
        // STREQ takes two null pointers as equal, so a null in the table asserts that no text was
        // stored.
        EXPECT_STREQ(c->argument, expect[i].argument);
        EXPECT_EQ(c->flags, expect[i].bits);
        EXPECT_STREQ(c->gotoTarget, expect[i].gotoTarget);
    }
    // A constant stores its own 32 bits.
    EXPECT_EQ(Nth(conditions_, 5)->constant, 1000);
    // The line after "}" belongs to no block.
    EXPECT_EQ(Nth(conditions_, 6), nullptr);
}

TEST_F(AIScriptText, ValueWordsSelectParametersConstantsOrExpressions)
{
    // Duplicated with the engine's allocator because TearDown frees parameter names with
    // RyMemFree.
    script_.params[1].name = RyStrDup(0, "Distance", "test");
    Block("IF Timer = param2\n"
          "IF Timer = PARAM3\n"
          "IF Timer = distance\n"
          "IF Timer = param7\n"   // no parameter 7: the constant of that name
          "IF Timer = param9\n"   // neither: an expression naming an unknown
          "IF Timer = 2*(3+1)\n"
          "IF Timer = Speed*2\n"
          "IF Timer = -Height\n");
    ASSERT_EQ(Count(conditions_), 8);
    // A word is tried as a parameter, then as a constant, then as an expression. For parameters
    // index is the parameter's number, so "distance" gives 1 whatever its case; for expressions it
    // is a running number in the block. 2*(3+1) is worked out to 8 at load and takes no number, so
    // "param9", "Speed*2" and "-Height" get 0, 1 and 2.
    struct Expect {
        uint32_t bits;
        uint8_t index;
        const char* expression;
    } expect[] = {
        {kAICondParam, 2, nullptr},      {kAICondParam, 3, nullptr},       {kAICondParam, 1, nullptr},
        {0, 0, nullptr},                 {kAICondExpression, 0, "param9"}, {0, 0, nullptr},
        {kAICondExpression, 1, "Speed*2"}, {kAICondExpression, 2, "-Height"},
    };
    for (int32_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const AIScriptCondition* c = Nth(conditions_, i);
        EXPECT_EQ(c->flags, expect[i].bits);
        EXPECT_EQ(c->index, expect[i].index);
        EXPECT_STREQ(c->expression, expect[i].expression);
    }
    EXPECT_EQ(Nth(conditions_, 3)->constant, 77);
    EXPECT_FLOAT_EQ(Nth(conditions_, 5)->value, 8.0f);
    // An expression left for later has the value 0 until then.
    EXPECT_EQ(Nth(conditions_, 6)->value, 0.0f);

    // Expression numbers start again in every block.
    AIScript_FreeConditions(&conditions_);
    Block("IF Timer = Unknown\n");
    EXPECT_EQ(Nth(conditions_, 0)->index, 0);
}

// Answers only when no instance is passed, as while a script loads, and only for the exact name
// "Speed". In other cases it returns 0 and leaves value untouched.
int32_t KnowsSpeed(AIScriptInstance* instance, AIScript*, const char* name, float* value)
{
    if (instance || std::string(name) != "Speed")
        return 0;
    *value = 4.0f;
    return 1;
}

TEST_F(AIScriptText, TheNamedValueHookResolvesNamesAtLoadTime)
{
    AIHook_GetNamedValue = KnowsSpeed;
    Block("IF Timer = Speed*2\n"
          "IF Timer = Speed+Other\n"  // the last name looked up decides
          "IF Timer = Other+Speed\n");
    ASSERT_EQ(Count(conditions_), 3);
    // Speed*2 is settled at load as 4 x 2 = 8, so neither a flag nor an expression remains.
    EXPECT_EQ(Nth(conditions_, 0)->flags, 0u);
    EXPECT_FLOAT_EQ(Nth(conditions_, 0)->value, 8.0f);
    // Other is looked up last and is unknown, so the whole line stays an expression.
    EXPECT_EQ(Nth(conditions_, 1)->flags, kAICondExpression);
    EXPECT_EQ(Nth(conditions_, 2)->flags, 0u);
    // Here Speed comes last and is known, so the line becomes a plain number: Other adds 0 and the
    // sum is 4.
    EXPECT_FLOAT_EQ(Nth(conditions_, 2)->value, 4.0f);
}

TEST_F(AIScriptText, PlatformSectionsKeepOrSkipConditionLines)
{
    // The first and third lines lie outside the section, so 3 means that the middle line was kept
    // and 2 that it was skipped. High detail keeps NEXTGEN and pc_hires; without it PC, CurrentGen
    // and CURRGEN are kept. Wii is skipped.
    struct Case {
        int32_t highDetail;
        const char* platform;
        int32_t kept;
    } cases[] = {
        {1, "PC", 2},         {1, "NEXTGEN", 3}, {1, "pc_hires", 3}, {0, "PC", 3},
        {0, "CurrentGen", 3}, {0, "CURRGEN", 3}, {0, "NEXTGEN", 2},  {1, "Wii", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.highDetail << " " << c.platform);
        // Blocks add to the current list, so the records of the previous case must go before
        // counting.
        AIScript_FreeConditions(&conditions_);
        gAIScriptParser.highDetail = c.highDetail;
        Block(std::string("IF Timer = 1\nSetPlatform ") + c.platform +
              "\nIF Timer = 2\nEndPlatform\nIF Timer = 3\n");
        EXPECT_EQ(Count(conditions_), c.kept);
        EXPECT_EQ(gAIScriptParser.platformActive, 1);
    }
    // The word stays off from one block to the next until EndPlatform.
    AIScript_FreeConditions(&conditions_);
    gAIScriptParser.highDetail = 1;
    Block("SetPlatform PC\nIF Timer = 1\n}\n");
    Block("IF Timer = 2\n}\n");
    EXPECT_EQ(Count(conditions_), 0);
    // An EndPlatform in a later block is enough to switch the lines on again.
    Block("EndPlatform\nIF Timer = 3\n");
    EXPECT_EQ(Count(conditions_), 1);
}

TEST_F(AIScriptText, MacrosAreCopiedAndTheTailGoesToTheLastCopy)
{
    Script("CONDITIONMACRO Near\n"
           "{\n"
           "IF Timer > 1 and\n"
           "IF PlayerIs Hero = 1 goto Old\n"
           "OnMacro Near\n"              // itself: copies nothing
           "}\n"
           "CONDITIONS\n"
           "{\n"
           "IF Random < 0.5 and\n"
           "OnMacro near goto Attack\n"
           "OnMacro Missing goto Nowhere\n"
           "}\n");
    ASSERT_NE(script_.macros.first, nullptr);
    EXPECT_STREQ(script_.macros.first->name, "Near");
    // The macro's line that names itself adds nothing, so its two IF lines are all it holds.
    EXPECT_EQ(Count(script_.macros.first->conditions), 2);
    // The macro's block was read into its own list, and the previous one is current again
    // afterwards.
    EXPECT_EQ(gAIScriptParser.conditions, &conditions_);
    // The Random line and two copies make three. The unknown macro adds no record, and its goto is
    // dropped with it: the last target is still Attack.
    ASSERT_EQ(Count(conditions_), 3);
    const AIScriptCondition* first = Nth(conditions_, 1);
    const AIScriptCondition* last = Nth(conditions_, 2);
    // The tail of the OnMacro line replaces that of the last copy, Old becoming Attack. The first
    // copy keeps its own "and", which joins it to the second.
    EXPECT_EQ(first->gotoTarget, nullptr);
    EXPECT_EQ(first->flags, kAICondAnd);
    EXPECT_STREQ(last->gotoTarget, "Attack");
    EXPECT_STREQ(last->argument, "Hero");
    // Copies own their text.
    const AIScriptCondition* original = Nth(script_.macros.first->conditions, 1);
    // Both lists are freed in TearDown, so a shared pointer would be freed twice.
    EXPECT_NE(last->argument, original->argument);
    EXPECT_STREQ(original->gotoTarget, "Old");
}

TEST_F(AIScriptText, ReferenceBlocksNeedAScriptAndDefaultToBothSources)
{
    Script("REFERENCESCRIPT\n{\nScript=Guard ReturnState=Patrol\nSource=Global\n}\n"
           "REFERENCESCRIPT\n{\nReturnState=Lost\nSource=Level\n}\n"
           "REFERENCESCRIPT\n{\nScript=Thief\nSource=LevelOnly\nCONDITIONS\n{\nIF Timer > 3\n}\n}\n"
           "REFERENCESCRIPT\n{\nScript=Owl\n}\n"
           "REFERENCESCRIPT\n{\nScript= ReturnState\n}\n"  // an empty name; a state word too short
           "REFERENCESCRIPT\n{\nScript\n}\n");             // no name at all
    std::vector<const AIScriptReference*> refs;
    for (const AIScriptReference* r = references_.first; r; r = r->next)
        refs.push_back(r);
    // Four of the six blocks are kept. The second and the last give no script name and are
    // dropped, whatever else they contain.
    ASSERT_EQ(refs.size(), 4u);
    EXPECT_STREQ(refs[0]->script, "Guard");
    EXPECT_STREQ(refs[0]->returnState, "Patrol");
    // A Source line narrows the search to the source it names; the Owl block has none and gets
    // both bits.
    EXPECT_EQ(refs[0]->sources, kAIRefGlobal);
    EXPECT_STREQ(refs[1]->script, "Thief");
    EXPECT_EQ(refs[1]->sources, kAIRefLevel);
    // CONDITIONS inside a reference block fills that reference's own list.
    EXPECT_EQ(Count(refs[1]->conditions), 1);
    EXPECT_STREQ(refs[2]->script, "Owl");
    EXPECT_EQ(refs[2]->sources, kAIRefGlobal | kAIRefLevel);
    EXPECT_STREQ(refs[3]->script, "");
    EXPECT_EQ(refs[3]->returnState, nullptr);
    // The block's list was current only while its conditions were read.
    EXPECT_EQ(gAIScriptParser.conditions, &conditions_);
    // No condition of a reference has reached the fixture's list.
    EXPECT_EQ(Count(conditions_), 0);

    // Without a reference list the keyword is ignored; the block's lines are then
    // read as script lines that name no keyword.
    gAIScriptParser.references = nullptr;
    Script("REFERENCESCRIPT\n{\nScript=Late\n}\n");
    gAIScriptParser.references = &references_;
    // The end of the list is unchanged, so the Late block added nothing.
    EXPECT_EQ(references_.last, refs[3]);
}

TEST_F(AIScriptText, ParamLinesNameTheFourParameters)
{
    // Only the indices 0 to 3 are accepted, so the lines for 4 and -1 change nothing. The second
    // line for 3 replaces both the name and the default of the first.
    Script("PARAM 0 Range 12.5\nPARAM 3 Height -2\nPARAM 4 Ignored 1\nPARAM -1 Ignored 1\nPARAM 3 Depth 7\n");
    EXPECT_STREQ(script_.params[0].name, "Range");
    EXPECT_FLOAT_EQ(script_.params[0].defaultValue, 12.5f);
    EXPECT_STREQ(script_.params[3].name, "Depth");
    EXPECT_FLOAT_EQ(script_.params[3].defaultValue, 7.0f);
    EXPECT_EQ(script_.params[1].name, nullptr);
    EXPECT_EQ(script_.params[2].name, nullptr);
}

TEST_F(AIScriptText, AGameTableIsSearchedBeforeTheBuiltInOne)
{
    // The registered table is used through its address, and the conditions point at its entries,
    // so it is static and outlives the test body. The empty entry ends it.
    static const AIConditionEntry game[] = {{"Timer", nullptr, nullptr}, {"Sniff", nullptr, nullptr}, {}};
    AIScript_RegisterConditionTable(game);
    // The built-in table and the one just registered.
    ASSERT_EQ(gAIConditionTables.count, 2);
    Block("IF timer = 1\nIF Sniff = 1\nIF Random = 1\n");
    ASSERT_EQ(Count(conditions_), 3);
    // Both tables have a Timer; the entry's address shows which one supplied it. The name matches
    // without regard to case.
    EXPECT_EQ(Nth(conditions_, 0)->entry, &game[0]);
    EXPECT_EQ(Nth(conditions_, 1)->entry, &game[1]);
    // Random is not in the game's table, so the search goes on to the built-in one.
    EXPECT_EQ(Nth(conditions_, 2)->entry->evaluate, AICondition_Random);
}

TEST_F(AIScriptText, ValueParserWords)
{
    AIScriptInstance instance{};
    script_.params[2].name = RyStrDup(0, "Speed", "test");
    // The script supplies the parameter names and the instance their values: "speed" matches the
    // name of parameter 2 and reads 22.5 from the instance.
    instance.script = &script_;
    instance.params[1] = 11.0f;
    instance.params[2] = 22.5f;
    // Integers drop the fraction towards zero, so 22.5 gives 22 and -3.75 gives -3. "max" has a
    // limit for each type, since the largest float does not fit an integer. A parameter word gives
    // 0 without an instance, and so does param5, which is past the four.
    struct Case {
        const char* word;
        bool withInstance;
        float value;
        int32_t integer;
    } cases[] = {
        {"false", true, 0.0f, 0},   {"TRUE", true, 1.0f, 1},     {"max", true, 3.4028235e38f, INT32_MAX},
        {"param1", true, 11.0f, 11}, {"speed", true, 22.5f, 22},  {"param1", false, 0.0f, 0},
        {"param5", true, 0.0f, 0},  {"-3.75", true, -3.75f, -3}, {"words", true, 0.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        gAIScriptParser.instance = c.withInstance ? &instance : nullptr;
        // Starting from -1 shows that the outputs are written even where the expected result is 0.
        float v = -1.0f;
        int32_t n = -1;
        // The result is 0 for words that are no number too, so it does not tell them apart from a
        // real zero.
        EXPECT_EQ(AIScript_ParseValue(c.word, &v, &n), 0);
        EXPECT_FLOAT_EQ(v, c.value);
        EXPECT_EQ(n, c.integer);
    }
    // The value is random, so repeated draws check its range: 0 can occur, 1 cannot.
    for (int i = 0; i < 50; ++i) {
        float v = -1.0f;
        AIScript_ParseValue("Rand", &v, nullptr);
        EXPECT_GE(v, 0.0f);
        EXPECT_LT(v, 1.0f);
    }
    // Both outputs are optional, and a call may leave out the two together.
    AIScript_ParseValue("1", nullptr, nullptr);
    // The instance is local to this test, so the global pointer to it is dropped before it goes
    // out of scope.
    gAIScriptParser.instance = nullptr;
}

// A configuration file's own keywords with the shared platform sections.
std::vector<std::string> gSeen;
// Value records its word in gSeen, a global because a handler is a plain function pointer and its
// lambda can capture nothing. EndIfPlatform has no entry: after a section that was read it is just
// a word that names no command.
const RyParCommand kConfig[] = {
    {"IfPlatform", Config_IfPlatformCommand},
    {"Value", [](RyParser* p) {
         RyParNextWord(p);
         char w[64];
         RyParWordText(p, w, sizeof w);
         gSeen.push_back(w);
     }},
    {nullptr, nullptr},
};

TEST(ConfigPlatformSections, OtherPlatformsAreSkippedToEndIfPlatform)
{
    // One matching word is enough, so "PS2 winpc" lets c through while "PS2 XBOX" skips b. A
    // section that names no platform matches nothing, and e is skipped as well.
    std::string text = "Value a\n"
                       "IfPlatform PS2 XBOX\nValue b\nEndIfPlatform\n"
                       "IfPlatform PS2 winpc\nValue c\nEndIfPlatform\n"
                       "Value d\n"
                       "IfPlatform\nValue e\nEndIfPlatform\n"
                       "Value f\n"
                       "IfPlatform PS2\nValue g\n";  // never closed: the rest is skipped
    gSeen.clear();
    RyParser* p = RyParOpenMem("config.txt", text.data(), uint32_t(text.size()));
    ASSERT_NE(p, nullptr);
    RyParRunCommands(p, kConfig);
    RyParCloseFile(p);
    EXPECT_EQ(gSeen, (std::vector<std::string>{"a", "c", "d", "f"}));
}

} // namespace
