/*
 * Checks the action reader by feeding it script text through the real parser and comparing the
 * names and parameters of the resulting lists. The fixture resets the global tables and parser
 * state around each test, then registers two small command tables and an empty script. Most tests
 * go through ReadBlock, which points the current list at the fixture's own; those that need one
 * parser across several reads open it themselves. The SetReturnToState test works on a hand-built
 * script and needs no parser.
 */
#include "gameapi/ai/AIScriptActions.h"

#include "ry2api/rycore/ryparse.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The handlers are null because these tests only look commands up and never run them. The null
// name ends the table.
AIScriptCommand gMoves[] = {{"Walk", nullptr, 0, 0, 0},
                            {"Say", nullptr, 0, 0, 0},
                            {"Wait", nullptr, 0, 0, 0},
                            {nullptr, nullptr, 0, 0, 0}};
// Repeats "Say" in lower case, so the spelling of a found entry tells which table it came from.
AIScriptCommand gVoices[] = {{"say", nullptr, 0, 0, 0}, {nullptr, nullptr, 0, 0, 0}};

// One script read from text through the engine's parser, with the action
// tables registered for the test.
class ScriptText : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The resets come first so that nothing registered or parsed earlier leaks in. gVoices is
        // registered last and therefore takes precedence over gMoves.
        AIScript_ResetTables();
        AIScript_ResetParser();
        AIScript_RegisterActionTable(gMoves);
        AIScript_RegisterActionTable(gVoices);
        gAIScriptParser.script = &script_;
    }
    void TearDown() override
    {
        AIScript_FreeActionList(&actions_);
        AIScript_FreeActions(&script_);
        AIScript_ResetParser();
        AIScript_ResetTables();
        // A failed ASSERT can leave a test early with this pointer still on a list that is about
        // to disappear.
        gAIScriptCurrentActions = nullptr;
    }

    // Reads an actions block (the text after its "ACTIONS" line) into the
    // list; the parser ends where the block ended.
    RyParser* Open(const std::string& text)
    {
        // Held in the fixture so that the buffer given to the parser stays valid until it is
        // closed. A second Open replaces it, so only one parser opened this way may be live at a
        // time.
        text_ = text;
        return RyParOpenMem("test.ai", text_.data(), uint32_t(text_.size()));
    }
    void ReadBlock(const std::string& text)
    {
        RyParser* p = Open(text);
        ASSERT_NE(p, nullptr);
        gAIScriptCurrentActions = &actions_;
        AIScript_ReadActionsBlock(p);
        gAIScriptCurrentActions = nullptr;
        RyParClose(p);
    }

    // Gives the table's spelling, not the script's: a line "Say hello" is listed as "say".
    static std::vector<std::string> Names(const AIScriptActionList& list)
    {
        std::vector<std::string> out;
        for (AIScriptAction* a = list.first; a; a = a->next)
            out.push_back(a->entry->name);
        return out;
    }
    // A null action gives an empty list, as does one without parameters.
    static std::vector<std::string> Params(const AIScriptAction* a)
    {
        std::vector<std::string> out;
        for (int32_t i = 0; a && i < a->paramCount; ++i)
            out.push_back(a->params[i]);
        return out;
    }

    AIScript script_{};
    AIScriptActionList actions_{};
    std::string text_;
};

TEST_F(ScriptText, PlatformSectionsKeepOrDropTheirActions)
{
    gAIScriptParser.highDetail = 1;
    ReadBlock("{\n"
              "Walk 1\n"
              "SetPlatform NEXTGEN\n"
              "Wait 2\n"
              "EndPlatform\n"
              "SetPlatform CURRGEN\n"
              "Wait 3\n"
              "EndPlatform\n"
              "Walk 4\n"
              "}\n");
    EXPECT_EQ(Names(actions_), (std::vector<std::string>{"Walk", "Wait", "Walk"}));
    // The parameter shows which Wait survived: 2 comes from the NEXTGEN section, while 3 stood in
    // the CURRGEN one.
    EXPECT_EQ(Params(actions_.first->next), (std::vector<std::string>{"2"}));
    EXPECT_EQ(gAIScriptParser.platformActive, 1);
}

TEST_F(ScriptText, BraceInASkippedSectionEndsTheBlockAndTheFlagCarriesOn)
{
    // Uses Open because both blocks must be read from the same parser, the second starting where
    // the first stopped.
    RyParser* p = Open("{\n"
                       "Walk\n"
                       "SetPlatform CURRGEN_NOT_HERE\n"
                       "Wait\n"
                       "}\n"
                       "{\n"
                       "Walk\n"
                       "EndPlatform\n"
                       "Say\n"
                       "}\n");
    ASSERT_NE(p, nullptr);
    gAIScriptCurrentActions = &actions_;
    AIScript_ReadActionsBlock(p);
    EXPECT_EQ(Names(actions_), (std::vector<std::string>{"Walk"}));
    // The brace ended the block but not the section, so the second read starts inactive: its Walk
    // is dropped, EndPlatform switches the flag back, and only Say is kept.
    EXPECT_EQ(gAIScriptParser.platformActive, 0);
    AIScriptActionList second{};
    gAIScriptCurrentActions = &second;
    AIScript_ReadActionsBlock(p);
    EXPECT_EQ(Names(second), (std::vector<std::string>{"say"}));
    EXPECT_EQ(gAIScriptParser.platformActive, 1);
    // A local list is unknown to TearDown, so it is freed by hand.
    AIScript_FreeActionList(&second);
    RyParClose(p);
}

TEST_F(ScriptText, ParametersContinuationsAndLimits)
{
    const std::string longWord(300, 'x');
    std::string many = "Walk";
    for (int i = 0; i < 40; ++i)
        many += " p" + std::to_string(i);
    // Each doubled backslash is a single one in the script text. The first action takes A, drops B
    // and goes on with C and D; the Walk E action continues over two lines and drops G. Unknown
    // leaves no record, so the action after Wait is Walk E.
    ReadBlock("Walk A \\ B\n"
              "C D\n"
              "Wait\n"
              "Unknown 1 2\n"
              "Walk E \\\n"
              "F \\ G\n"
              "H\n" +
              many + "\n" + "Wait " + longWord + "\n");
    const AIScriptAction* a = actions_.first;
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(Params(a), (std::vector<std::string>{"A", "C", "D"}));
    a = a->next;
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->params, nullptr);
    EXPECT_EQ(a->paramCount, 0);
    a = a->next;
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(Params(a), (std::vector<std::string>{"E", "F", "H"}));
    a = a->next;
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->paramCount, kAIActionMaxParams);
    // Forty words p0 to p39 were given; index 31 is the 32nd and last one kept.
    EXPECT_STREQ(a->params[31], "p31");
    a = a->next;
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->paramCount, 1);
    // The 300 characters are cut to 255, leaving one byte of the 256 for the terminator.
    EXPECT_EQ(std::string(a->params[0]), std::string(255, 'x'));
    EXPECT_EQ(a->next, nullptr);
}

TEST_F(ScriptText, LastRegisteredTableWins)
{
    ReadBlock("Say hello\nWalk\nIdle\n");
    ASSERT_EQ(Names(actions_), (std::vector<std::string>{"say", "Walk", "Idle"}));
    EXPECT_EQ(actions_.first->entry, &gVoices[0]);
    // The index follows registration order: gMoves has 1 and gVoices 2. Idle is in neither, so it
    // resolves through index 0, a table the fixture does not register itself.
    EXPECT_EQ(actions_.first->entry->tableIndex, 2);
    EXPECT_EQ(actions_.first->next->entry->tableIndex, 1);
    EXPECT_EQ(actions_.last->entry->tableIndex, 0);
}

TEST_F(ScriptText, MacrosAreCopiedOnlyOnceDefined)
{
    RyParser* p = Open("ACTIONMACRO Greet\n"
                       "{\n"
                       "Say hi there\n"
                       "DoMacro Greet\n"
                       "Wait 1\n"
                       "}\n");
    ASSERT_NE(p, nullptr);
    // Moves the parser past the keyword, where AIScript_ReadActionMacro expects to read the
    // macro's name.
    ASSERT_TRUE(RyParNextLine(p));
    ASSERT_TRUE(RyParNextWord(p)); // "ACTIONMACRO"

    // Before the macro exists, DoMacro copies nothing.
    AIScriptActionList early{};
    {
        // Has its own buffer because text_ is still in use by the open parser p.
        std::string t = "DoMacro Greet\nWalk\n}\n";
        RyParser* q = RyParOpenMem("early.ai", t.data(), uint32_t(t.size()));
        gAIScriptCurrentActions = &early;
        AIScript_ReadActionsBlock(q);
        RyParClose(q);
    }
    EXPECT_EQ(Names(early), (std::vector<std::string>{"Walk"}));
    AIScript_FreeActionList(&early);

    AIScript_ReadActionMacro(p);
    RyParClose(p);
    EXPECT_EQ(gAIScriptCurrentActions, nullptr);
    AIScriptActionMacro* macro = AIScript_Body(&script_)->actionMacros.first;
    ASSERT_NE(macro, nullptr);
    EXPECT_STREQ(macro->name, "Greet");
    // The macro naming itself inside its own block copies nothing.
    EXPECT_EQ(Names(macro->actions), (std::vector<std::string>{"say", "Wait"}));

    // The lower-case "greet" finds "Greet", and the undefined "Nobody" adds nothing. The copies
    // land between the two Walk lines, in the macro's order.
    ReadBlock("Walk\nDoMacro greet\nDoMacro Nobody\nWalk\n}\n");
    EXPECT_EQ(Names(actions_), (std::vector<std::string>{"Walk", "say", "Wait", "Walk"}));
    const AIScriptAction* copy = actions_.first->next;
    EXPECT_EQ(Params(copy), (std::vector<std::string>{"hi", "there"}));
    // Separate strings matter because TearDown frees both the list and the macro, and a shared
    // pointer would be freed twice.
    EXPECT_NE(copy->params[0], macro->actions.first->params[0]);
}

TEST_F(ScriptText, CopyOntoItsOwnEndStops)
{
    ReadBlock("Walk 1\nWait 2\n");
    // The copy stops after the old last record, Wait 2. Following the links further would reach
    // the fresh copies and keep adding more.
    AIScript_CopyActions(&actions_, &actions_);
    EXPECT_EQ(Names(actions_), (std::vector<std::string>{"Walk", "Wait", "Walk", "Wait"}));
}

TEST_F(ScriptText, MissingBraceRunsToTheEndOfTheFile)
{
    // The last line has neither a newline nor a brace after it, and is still read as an action.
    ReadBlock("Walk\nWait");
    EXPECT_EQ(Names(actions_), (std::vector<std::string>{"Walk", "Wait"}));
}

TEST(SetReturnToState, PicksTheStateTheParametersName)
{
    AIScript script{};
    AIScriptState* idle = AIScript_AddState(&script, "Idle");
    AIScriptState* chase = AIScript_AddState(&script, "Chase");
    AIScriptState* flee = AIScript_AddState(&script, "Flee");
    ASSERT_TRUE(idle && chase && flee);

    struct Case {
        const char* what;
        std::vector<std::string> params;
        AIScriptState* expected;
    } cases[] = {
        {"none: the current state", {}, idle},
        {"unknown name clears", {"state=Nowhere"}, nullptr},
        {"the last one decides", {"state=Chase", "STATE=flee"}, flee},
        {"others leave the result", {"state=Chase", "speed=2"}, chase},
        {"ends after the word", {"state"}, nullptr},
        {"anywhere in the word", {"nextstate:Chase"}, chase},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AIScriptInstance instance{};
        instance.script = &script;
        instance.state = idle;
        // Preset to a state other than the current one, so that a result of idle, chase or null
        // shows the field was written.
        instance.returnState = flee;
        std::vector<char*> params;
        for (const std::string& s : c.params)
            params.push_back(const_cast<char*>(s.c_str()));
        // The pointers refer to strings owned by the case, which outlive the call.
        EXPECT_EQ(AIAction_SetReturnToState(nullptr, &instance, nullptr, params.data(), int32_t(params.size()), 1), 1);
        EXPECT_EQ(instance.returnState, c.expected);
    }

    // Not run: nothing changes.
    AIScriptInstance instance{};
    instance.script = &script;
    instance.state = idle;
    instance.returnState = flee;
    EXPECT_EQ(AIAction_SetReturnToState(nullptr, &instance, nullptr, nullptr, 0, 0), 1);
    EXPECT_EQ(instance.returnState, flee);
    // A null instance is accepted even when the run flag is set, and the action still answers 1.
    EXPECT_EQ(AIAction_SetReturnToState(nullptr, nullptr, nullptr, nullptr, 0, 1), 1);
    // The states were made on the heap by AIScript_AddState, and no fixture frees them here.
    AIScript_FreeActions(&script);
}

} // namespace
