/*
 * Runs the loader from text to linked records and checks the lists, states and pointers that come
 * out. Each test writes its script files below root_, loads them as level "lv" through Load or as
 * global scripts through LoadGlobal, and looks the results up by name. The action and condition
 * tables, the parser state and the global script list are shared by the whole process, so the
 * fixture sets them up before each test and clears them after it.
 */
#include "gameapi/ai/AIScriptLoader.h"

#include "gameapi/ai/AIBuiltInTables.h"
#include "gameapi/levels/LevelContainer.h"
#include "platform/foundation/system/DebugLogLines_test.h"
#include "ry2api/rycore/ryfile/RyDatTestSupport_test.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

int32_t Count(const AIScriptList& list)
{
    int32_t n = 0;
    for (AIScript* s = list.first; s; s = s->next)
        ++n;
    return n;
}

// Takes null and gives an empty list, so a comparison fails cleanly when a script is absent. The
// order is that of the list, which the tests on Base and on derivation rely on.
std::vector<std::string> StateNames(AIScript* script)
{
    std::vector<std::string> names;
    for (AIScriptState* s = script ? script->body.states.first : nullptr; s; s = s->next)
        names.push_back(s->name ? s->name : "");
    return names;
}

AIScript* Named(const AIScriptList& list, const char* name)
{
    // Compares with exact case, unlike the loader's own lookups of states.
    for (AIScript* s = list.first; s; s = s->next)
        if (s->name && std::string(s->name) == name)
            return s;
    return nullptr;
}

int32_t gSetups = 0;
// The result is the running number of the call. It is never 0 on the first call, so it counts as
// set up, and a test can tell from the stored value whether a condition was prepared again.
uintptr_t CountSetup(AISystem*, const char*) { return uintptr_t(++gSetups); }
float Zero(AISystem*, AIScriptInstance*, AICreature*, const char*, uintptr_t) { return 0.0f; }
// Adds one condition with a prepare function that can be counted. The row of nulls closes the
// table, as the registration is given no length.
const AIConditionEntry gGameConditions[] = {{"Seen", Zero, CountSetup}, {nullptr, nullptr, nullptr}};

class ScriptFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Cleared first so that nothing registered by an earlier test is still there when the
        // tables are filled.
        AIScript_ResetTables();
        AIScript_ResetParser();
        AIScript_RegisterActionTable(gAIDefaultActionTable);
        AIScript_RegisterConditionTable(gAIDefaultConditionTable);
        AIScript_RegisterConditionTable(gGameConditions);
        gSetups = 0;
    }
    void TearDown() override
    {
        // Accepts null, so a test that loaded no level needs no special case. The level goes
        // before the global scripts its references may point to.
        AILevelData_Free(data_);
        for (AIScript* s = gAIGlobalScripts.first; s;) {
            // Read before the free, since the record holds the link.
            AIScript* next = s->next;
            AIScript_Free(s);
            s = next;
        }
        // Without this the next test would append to records that have been freed.
        gAIGlobalScripts = {nullptr, nullptr};
        AIScript_ResetTables();
        AIScript_ResetParser();
    }
    // Loads the level "lv" whose AI folder holds the given files, loose or
    // packed into its "ai.pak".
    AILevelData* Load(const std::vector<std::pair<std::string, std::string>>& files, bool packed)
    {
        // The pack holds bare file names, which is how the loader asks for them, so the same list
        // of files serves both ways.
        if (packed)
            root_.Write("Levels\\lv\\ai\\ai.pak", ry::test::PakBytes(files));
        else
            for (const auto& f : files)
                root_.Write("Levels\\lv\\ai\\" + f.first, f.second);
        // The path is made from "lv" and "ai" under the empty data root; the level name plays no
        // part in it. Without a container the record has no manager.
        data_ = AILevelData_LoadForLevel(nullptr, "lv", "Level", "ai", nullptr, nullptr);
        return data_;
    }
    void LoadGlobal(const std::vector<std::pair<std::string, std::string>>& files)
    {
        for (const auto& f : files)
            root_.Write("scripts\\" + f.first, f.second);
        // The null pak sends every read to the loose files, and the null level data puts the
        // scripts into the global list.
        AIScripts_ReadList(nullptr, "scripts", nullptr);
    }

    ry::test::FileLayerRoot root_;
    // Owned by the fixture and freed in TearDown. A test that loads again has to free the old
    // record first, because Load overwrites the pointer.
    AILevelData* data_ = nullptr;
};

// Base stands second and in lower case, to be moved to the front, and of the two gotos in Walk one
// names a later state and the other none at all.
const char* const kTwoStates = "STATE Walk\n"
                               "{\n"
                               "  CONDITIONS\n"
                               "  {\n"
                               "    IF Timer > 2 goto Rest\n"
                               "    IF Timer > 9 goto Nowhere\n"
                               "  }\n"
                               "  ACTIONS\n"
                               "  {\n"
                               "    Idle 1\n"
                               "  }\n"
                               "}\n"
                               "STATE base\n"
                               "{\n"
                               "}\n"
                               "STATE Rest\n"
                               "{\n"
                               "}\n";


// A script line naming a command the game has not is refused with one log
// line naming the script and the word; the state keeps its other lines, and a
// state left with none gives its creature nothing to do.
TEST_F(ScriptFiles, AnUnknownCommandIsRefusedWithOneLogLineAndTheStateKeepsTheRest)
{
    std::string logged;
    // Base mixes a refused line with a good one, while Stuck has nothing but a refused line, so
    // both outcomes show in one load.
    const char* const kBad = "STATE Base\n{\n  ACTIONS\n  {\n    Dance wildly\n    Idle 1\n  }\n}\n"
                             "STATE Stuck\n{\n  ACTIONS\n  {\n    Fly away\n  }\n}\n";
    bool loaded = false;
    {
        // The inner block ends the capture before the checks begin; the lines are joined into one
        // string that outlives it.
        ry::test::LogLines log;
        loaded = Load({{"script.txt", "odd\n"}, {"odd.scp", kBad}}, false) != nullptr;
        for (const std::string& line : log.All())
            logged += line;
    }
    ASSERT_TRUE(loaded);
    AIScript* odd = Named(data_->scripts, "odd");
    ASSERT_NE(odd, nullptr);
    AIScriptState* base = AIScript_FindState(odd, "Base");
    ASSERT_NE(base, nullptr);
    ASSERT_NE(base->actions.first, nullptr);
    EXPECT_STREQ(base->actions.first->entry->name, "Idle");
    // One action and no second: the refused line left no empty entry in the list.
    EXPECT_EQ(base->actions.first->next, nullptr);
    AIScriptState* stuck = AIScript_FindState(odd, "Stuck");
    ASSERT_NE(stuck, nullptr);
    EXPECT_EQ(stuck->actions.first, nullptr) << "nothing to do: its creature stands";
    EXPECT_NE(logged.find("script odd: unknown command Dance refused"), std::string::npos) << logged;
    EXPECT_NE(logged.find("script odd: unknown command Fly refused"), std::string::npos) << logged;
    size_t lines = 0;
    // Counts the hits by searching on from one past the last one. Dance and Fly give one each, so
    // 2.
    for (size_t at = logged.find("unknown command"); at != std::string::npos;
         at = logged.find("unknown command", at + 1))
        ++lines;
    EXPECT_EQ(lines, 2u) << "one line for each refused line: " << logged;
}

TEST_F(ScriptFiles, ListOfSeventyLinesYieldsSixtyFourScripts)
{
    std::string list;
    std::vector<std::pair<std::string, std::string>> files;
    // Names run from s0 to s69. The first 64 are taken, s0 to s63, and the six after them find the
    // list full.
    for (int i = 0; i < 70; ++i) {
        // The words after the name are no "path=", so the loader leaves them alone and uses the
        // list's own folder.
        list += "s" + std::to_string(i) + " ; script\n";
        files.push_back({"s" + std::to_string(i) + ".scp", "STATE Base\n{\n}\n"});
    }
    list += "anamewithtwentychars\n"; // 20 characters: dropped
    files.push_back({"script.txt", list});
    ASSERT_NE(Load(files, false), nullptr);
    EXPECT_EQ(Count(data_->scripts), 64);
    // The last record is the 64th line, which shows that the order of the file is kept and the
    // tail is what gets cut.
    EXPECT_EQ(std::string(data_->scripts.last->name), "s63");
    EXPECT_EQ(data_->scripts.first->loadFlags & kAIScriptLevel, kAIScriptLevel);
}

TEST_F(ScriptFiles, BaseComesFirstAndGotosResolveWithinTheScript)
{
    for (bool packed : {false, true}) {
        SCOPED_TRACE(packed ? "pak" : "loose");
        // The loose pass runs first. If its files stayed, they could answer for the pack in the
        // second pass and hide a failure there.
        root_.Clear();
        AILevelData_Free(data_);
        data_ = nullptr;
        ASSERT_NE(Load({{"script.txt", "guard\n"}, {"guard.scp", kTwoStates}}, packed), nullptr);
        AIScript* guard = Named(data_->scripts, "guard");
        ASSERT_NE(guard, nullptr);
        // The file has Walk, base, Rest. Base is moved to the front with its spelling unchanged,
        // and the others keep their order.
        EXPECT_EQ(StateNames(guard), (std::vector<std::string>{"base", "Walk", "Rest"}));
        AIScriptState* walk = AIScript_FindState(guard, "walk");
        ASSERT_NE(walk, nullptr);
        AIScriptCondition* toRest = walk->conditions.first;
        ASSERT_NE(toRest, nullptr);
        // Rest comes after Walk in the file, so the goto can be resolved only once all the states
        // have been read.
        EXPECT_EQ(toRest->gotoState, AIScript_FindState(guard, "Rest"));
        AIScriptCondition* missing = toRest->next;
        ASSERT_NE(missing, nullptr);
        // The name is kept although no state has it, so resolving again could still find one that
        // is added by derivation.
        EXPECT_STREQ(missing->gotoTarget, "Nowhere");
        EXPECT_EQ(missing->gotoState, nullptr);
        ASSERT_NE(walk->actions.first, nullptr);
        EXPECT_STREQ(walk->actions.first->entry->name, "Idle");
    }
}

TEST_F(ScriptFiles, ABadPakFallsBackToLooseFiles)
{
    root_.Write("Levels\\lv\\ai\\script.txt", "guard\n");
    root_.Write("Levels\\lv\\ai\\guard.scp", kTwoStates);
    // Three packs that can't be used: an empty file, which is turned down by its size, 12 bytes
    // that are no pack, and a real pack cut off after 20 bytes. The cut one lists "other", so
    // finding guard also shows that its list was not used.
    for (const std::string& pak : {std::string(), std::string("BADMAGIC0000"),
                                   ry::test::PakBytes({{"script.txt", "other\n"}}).substr(0, 20)}) {
        root_.Write("Levels\\lv\\ai\\ai.pak", pak);
        AILevelData_Free(data_);
        data_ = AILevelData_LoadForLevel(nullptr, "lv", "Level", "ai", nullptr, nullptr);
        ASSERT_NE(data_, nullptr);
        // The size in the message tells which of the three packs failed.
        EXPECT_NE(Named(data_->scripts, "guard"), nullptr) << pak.size();
    }
}

TEST_F(ScriptFiles, ReferencesBetweenStatesBelongToTheFirstAndIncludeSwapsConstants)
{
    // The first reference stands before any STATE and goes to the script. The second stands
    // between Base and Other and goes to Base, the state before it.
    const char* main = "CONST near 3\n"
                       "REFERENCESCRIPT\n{\n Script=helper\n}\n"
                       "STATE Base\n{\n}\n"
                       "REFERENCESCRIPT\n{\n Script=helper\n ReturnState=Other\n}\n"
                       "STATE Other\n{\n}\n"
                       "INCLUDE extra.scp\n"
                       "STATE Late\n"
                       "{\n"
                       "  CONDITIONS\n"
                       "  {\n"
                       "    IF Timer > far goto Base\n"
                       "    IF Timer > near goto Base\n"
                       "    IF Timer > FAR goto Base\n"
                       "  }\n"
                       "}\n";
    const char* extra = "CONST far 7\nPARAM 5 Ignored 1\nPARAM 1 Speed 2.5\n";
    ASSERT_NE(Load({{"script.txt", "main\n"}, {"main.scp", main}, {"extra.scp", extra}}, false), nullptr);
    AIScript* s = Named(data_->scripts, "main");
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->references.first, nullptr);
    // First and last being the same record means that there is exactly one, so the second
    // reference did not end up here.
    EXPECT_EQ(s->references.first, s->references.last);
    AIScriptState* base = AIScript_FindState(s, "Base");
    ASSERT_NE(base->references.first, nullptr);
    EXPECT_STREQ(base->references.first->returnState, "Other");
    // Other comes after the reference in the file and must not receive it.
    EXPECT_EQ(AIScript_FindState(s, "Other")->references.first, nullptr);
    AIScriptState* late = AIScript_FindState(s, "Late");
    ASSERT_NE(late, nullptr);
    AIScriptCondition* far = late->conditions.first;
    ASSERT_NE(far, nullptr);
    float value = 0.0f;
    // The constant is kept as the raw bits of a float, so it is copied back and not converted.
    std::memcpy(&value, &far->constant, sizeof value);
    EXPECT_FLOAT_EQ(value, 7.0f); // the included constant
    ASSERT_NE(far->next, nullptr);
    // "near" is gone after the INCLUDE: it is read as an expression instead.
    EXPECT_NE(far->next->flags & kAICondExpression, 0u);
    // Constant names match in any case.
    ASSERT_NE(far->next->next, nullptr);
    EXPECT_EQ(far->next->next->flags & kAICondExpression, 0u);
    EXPECT_EQ(far->next->next->constant, far->constant);
    // The parameter was read from the included file but belongs to the including script.
    EXPECT_STREQ(s->params[1].name, "Speed");
    EXPECT_FLOAT_EQ(s->params[1].defaultValue, 2.5f);
}

TEST_F(ScriptFiles, FilesIncludingEachOtherStop)
{
    // Nesting stops at depth 8, so a is read at depths 0, 2, 4, 6 and 8 and b at 1, 3, 5 and 7.
    // The deepest file finishes first, and the others then go on after their INCLUDE line.
    ASSERT_NE(Load({{"script.txt", "a\n"},
                    {"a.scp", "INCLUDE b.scp\nSTATE Base\n{\n}\n"},
                    {"b.scp", "INCLUDE a.scp\nPARAM 0 Depth 1\n"}},
                   true),
              nullptr);
    AIScript* a = Named(data_->scripts, "a");
    ASSERT_NE(a, nullptr);
    // Only b sets this parameter, so it shows that the included text went into a's record.
    EXPECT_STREQ(a->params[0].name, "Depth");
    EXPECT_FALSE(StateNames(a).empty());
}

TEST_F(ScriptFiles, LevelScriptsDeriveMissingStatesAndCyclesStop)
{
    // The global scripts have to be there first: guard's base is looked up while the level is
    // being loaded.
    LoadGlobal({{"script.txt", "default\nbasic\n"},
                {"default.scp", "STATE Base\n{\n}\n"},
                {"basic.scp", "PARAM 0 Range 4\n"
                              "STATE Base\n{\n CONDITIONS\n {\n  IF Timer > 1 goto Chase\n }\n}\n"
                              "STATE Chase\n{\n CONDITIONS\n {\n  IF Timer > 1 goto Base\n }\n}\n"}});
    ASSERT_NE(Load({{"script.txt", "guard\nloopa\nloopb\n"},
                    {"guard.scp", "DERIVEFROMSCRIPT\n{\n Script=basic\n}\nSTATE Base\n{\n}\n"},
                    {"loopa.scp", "DERIVEFROMSCRIPT\n{\n Script=loopb\n Source=Level\n}\nSTATE Base\n{\n}\n"},
                    {"loopb.scp", "DERIVEFROMSCRIPT\n{\n Script=loopa\n Source=Level\n}\nSTATE Base\n{\n}\n"}},
                   false),
              nullptr);
    AIScript* guard = Named(data_->scripts, "guard");
    ASSERT_NE(guard, nullptr);
    // Guard keeps its own Base, and only Chase is taken over and put behind it.
    EXPECT_EQ(StateNames(guard), (std::vector<std::string>{"Base", "Chase"}));
    AIScriptState* chase = AIScript_FindState(guard, "Chase");
    ASSERT_NE(chase->conditions.first, nullptr);
    // The copied condition jumps to the level script's own Base, not the global one.
    EXPECT_EQ(chase->conditions.first->gotoState, AIScript_FindState(guard, "Base"));
    // Guard names no parameter in slot 0, so the slot comes from basic.
    EXPECT_STREQ(guard->params[0].name, "Range");
    EXPECT_EQ(guard->loadFlags & kAIScriptDerivePending, 0u);
    // Each waits for the other in the first pass, so nothing moves forward. The pending flags are
    // cleared and both keep just the Base they were written with.
    for (const char* name : {"loopa", "loopb"}) {
        AIScript* s = Named(data_->scripts, name);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->loadFlags & kAIScriptDerivePending, 0u);
        EXPECT_EQ(StateNames(s), std::vector<std::string>{"Base"});
    }
}

TEST_F(ScriptFiles, BindingDropsSelfReferencesAndFallsBackToDefault)
{
    // Gives the lookup a script to fall back on when a referenced name does not exist.
    LoadGlobal({{"script.txt", "default\n"}, {"default.scp", "STATE Base\n{\n}\n"}});
    // One reference names the script itself and one a script that does not exist: the first is to
    // be dropped, the second to end at "default".
    const char* guard = "REFERENCESCRIPT\n{\n Script=guard\n}\n"
                        "REFERENCESCRIPT\n{\n Script=nosuch\n ReturnState=Base\n}\n"
                        "STATE Base\n{\n CONDITIONS\n {\n  IF Seen here == 1 goto Base\n }\n}\n";
    ASSERT_NE(Load({{"script.txt", "guard\n"}, {"guard.scp", guard}}, false), nullptr);
    AIScript* s = Named(data_->scripts, "guard");
    ASSERT_NE(s, nullptr);
    AIScript_BindAll(data_);
    ASSERT_NE(s->references.first, nullptr);
    EXPECT_EQ(s->references.first, s->references.last); // the self-reference is gone
    EXPECT_EQ(s->references.first->target, Named(gAIGlobalScripts, "default"));
    // The return state belongs to guard, although the target is another script that also has a
    // Base.
    EXPECT_EQ(s->references.first->returnTo, AIScript_FindState(s, "Base"));
    EXPECT_EQ(s->baseState, AIScript_FindState(s, "Base"));
    // This is the first prepare call of the test, as the global script has no conditions, so the
    // counter stands at 1.
    EXPECT_EQ(s->baseState->conditions.first->setupResult, 1u);
    // Kept when asked to: a set-up result already made is not made again.
    data_->bindFlags |= 4;
    AIScript_BindAll(data_);
    EXPECT_EQ(s->baseState->conditions.first->setupResult, 2u); // level scripts are always set up again
}

TEST_F(ScriptFiles, GlobalScriptsComeFromTheirPack)
{
    // No loose files are written here, so both scripts can have come only from the pack.
    root_.Write("scripts\\ai.pak", ry::test::PakBytes({{"script.txt", "default\nwalker\n"},
                                                        {"default.scp", "STATE Base\n{\n}\n"},
                                                        {"walker.scp", "STATE Base\n{\n}\nSTATE Walk\n{\n}\n"}}));
    AIScripts_LoadGlobal("scripts", nullptr);
    EXPECT_EQ(Count(gAIGlobalScripts), 2);
    AIScript* walker = Named(gAIGlobalScripts, "walker");
    ASSERT_NE(walker, nullptr);
    EXPECT_EQ(walker->loadFlags & kAIScriptLevel, 0u);
    // With the third argument 1 an unknown name gives "default"; with 0, as the search for a base
    // uses it, it gives null.
    EXPECT_EQ(AIScript_Find(nullptr, "missing", 1, 1, 1), Named(gAIGlobalScripts, "default"));
    EXPECT_EQ(AIScript_Find(nullptr, "missing", 0, 1, 1), nullptr);
}

TEST_F(ScriptFiles, LevelLookupsOfTheLoadedRecordReachTheContainersManager)
{
    LevelContainer container("lv", nullptr);
    AIManager* manager = AIManager_Attach(&container);
    ASSERT_NE(manager, nullptr);
    // An empty list gives no scripts, yet the record is made and tied to the manager all the same.
    root_.Write("Levels\\lv\\ai\\script.txt", "");
    data_ = AILevelData_LoadForLevel(nullptr, "lv", "Level", "ai", &container, nullptr);
    ASSERT_NE(data_, nullptr);
    EXPECT_EQ(data_->world, manager);
    EXPECT_EQ(manager->levelAIRecord, data_);
    AILevelData_Free(data_);
    // Keeps TearDown from freeing the record a second time.
    data_ = nullptr;
    // The manager outlives the record here, so it must not go on pointing at it.
    EXPECT_EQ(manager->levelAIRecord, nullptr);
    AIManager_Detach(&container);
}

} // namespace
