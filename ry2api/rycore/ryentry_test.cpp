/*
 * Feeds command lines and localisation answers to the entry code and checks what it leaves in
 * global state: the argument vector, the idle timeout, the unfocused switch and the current
 * language. The command-line tests go through Parse, which runs the parser and copies the passed
 * arguments out. The language test swaps in a query that reads a shared double, and puts the
 * previous one back when done.
 */
#include "ry2api/rycore/ryentry.h"

#include "ry2api/rycore/rylang.h"
#include "ry2api/rycore/rysettings.h"
#include "ry2api/rycore/testdata/StartupDouble.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Parse(const std::string& line)
{
    // Static because RyArgv still points into this text after Parse returns. The next call
    // replaces the text, so entries from an earlier call must not be read after it.
    static std::string storage; // the parser cuts the line in place
    storage = line;
    RyParseCommandLine(storage.data());
    std::vector<std::string> out;
    // Starts at 1 to skip the module path in entry 0.
    for (int i = 1; i < RyArgc; ++i)
        out.emplace_back(RyArgv[i]);
    return out;
}

TEST(CommandLine, ConsumesEngineOptionsAndPassesTheRest)
{
    // An empty quoted argument is not passed on, -openautomate takes the following argument with
    // it, and BackgroundPadInput is consumed without the dash but passed with it.
    struct Case {
        const char* line;
        std::vector<std::string> passed;
    } const cases[] = {
        {"", {}},
        {"-windowed", {}},
        {"-WiNdOwEd", {}},
        {"\"-windowed\"", {}},
        {"a \"b c\" d", {"a", "b c", "d"}},
        {"\"\"", {}},
        {"a \"\" b", {"a", "b"}},
        {"-openautomate xyz foo", {"foo"}},
        {"-openautomate \"x y\" foo", {"foo"}},
        {"BackgroundPadInput -BackgroundPadInput", {"-BackgroundPadInput"}},
        {"-RelaunchMCE -DumpShaders -HiresScreenshot -Fullscreen keep", {"keep"}},
        {"  spaced   out  ", {"spaced", "out"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Parse(c.line), c.passed) << c.line;
        EXPECT_STREQ(RyArgv[0], RyModulePath) << c.line;
    }
}

TEST(CommandLine, TimeoutTakesItsValueOrNinety)
{
    // A number outside the accepted range or a missing value gives 90, text that is not a number
    // gives 0, and the option is found even inside a longer argument.
    struct Case {
        const char* line;
        int32_t timeout;
        std::vector<std::string> passed;
    } const cases[] = {
        {"/timeout:30", 30, {}},
        {"/timeout: 45 next", 45, {"next"}},
        {"/timeout:120", 90, {}},
        {"/timeout:-5", 90, {}},
        {"/timeout:abc", 0, {}},
        {"/TIMEOUT:10", 10, {}},
        {"x/timeout:7", 7, {}},
        {"/timeout:99999999999", 90, {}},
        {"/timeout:", 90, {}},
    };
    for (const Case& c : cases) {
        // No case expects -1, so a value left by the case before cannot pass for a result.
        RyEngineSettings.idleTimeout = -1;
        EXPECT_EQ(Parse(c.line), c.passed) << c.line;
        EXPECT_EQ(RyEngineSettings.idleTimeout, c.timeout) << c.line;
    }
}

TEST(CommandLine, FocusOptionsSetTheUnfocusedSwitch)
{
    Parse("");
    EXPECT_EQ(RyProcessWhenUnfocused, 0); // the device is not windowed yet
    Parse("-NoFocus_Process");
    EXPECT_EQ(RyProcessWhenUnfocused, 1);
    Parse("-NoFocus_Process -nofocus_pause");
    EXPECT_EQ(RyProcessWhenUnfocused, 0);
}

TEST(CommandLine, ArgumentsPastTheTableAreDropped)
{
    std::string line;
    // Entry 0 is the module path, so arg0 to arg101 fill entries 1 to 102, RyArgc is 103 and entry
    // 103 stays null.
    for (int i = 0; i < 300; ++i)
        line += "arg" + std::to_string(i) + " ";
    const std::vector<std::string> passed = Parse(line);
    ASSERT_EQ(RyArgc, RY_ARGV_ENTRIES - 1);
    EXPECT_EQ(passed.front(), "arg0");
    EXPECT_EQ(passed.back(), "arg101");
    EXPECT_EQ(RyArgv[RY_ARGV_ENTRIES - 1], nullptr);
}

void Query(char* out, int size)
{
    // Reads the double at call time, so a case changes the answer just by setting the string.
    std::snprintf(out, size_t(size), "%s", ry::test::StartupDouble().localisation.c_str());
}

TEST(Language, SelectionFollowsThePreferredLocalisation)
{
    RyLocalisationQuery previous = RySetLocalisationQuery(Query);
    struct Case {
        const char* position;
        std::vector<int> supported;
        int32_t language;
    } const cases[] = {
        {"4", {2}, 2},
        {"1", {2, 3}, 2},       // French is not shipped; the lowest set flag is English
        {"1", {5, 2}, 5},
        {"-1", {3}, 3},         // English detected, only American shipped
        {"0", {3, 9}, 3},
        {"2", {4}, 4},
        {"7", {10, 2}, 10},
        {"x", {}, 2},           // nothing shipped: the detected id stays
        {"6", {0, 1}, 0},
    };
    for (const Case& c : cases) {
        // Zeroed for each case, so no flag carries over from the one before.
        int32_t supported[23] = {};
        for (int id : c.supported)
            supported[id] = 1;
        ry::test::StartupDouble().localisation = c.position;
        EXPECT_EQ(RySelectLanguage(supported), 1);
        EXPECT_EQ(RyLangCurrent, c.language) << c.position;
        EXPECT_EQ(RyLangTerritory, 0);
    }
    RySetLocalisationQuery(previous);
}

} // namespace
