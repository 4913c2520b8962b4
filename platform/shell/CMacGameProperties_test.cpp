/*
 * Checks the base answers of the product properties against tables of codes and expected values,
 * and shows which answers are computed on each request and which are kept. A subclass with
 * changeable names, address and delivery type proves that derived answers go through the virtual
 * query. Two pieces of state outlive a game object: the command line, which its test clears when
 * done, and the setup key, which is therefore tested in a fresh process.
 */
#include "platform/shell/CMacGame.h"

#include "platform/foundation/system/CArgumentList.h"
#include "platform/media/display/DisplayDebugCallback.h"
#include "tools/testmain/FreshProcess.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Packs four characters at run time, the first in the highest byte: "afan" becomes 0x6166616E. The
// text must have at least four characters.
UInt32 Code(const char* text)
{
    return (UInt32(UInt8(text[0])) << 24) | (UInt32(UInt8(text[1])) << 16) | (UInt32(UInt8(text[2])) << 8) |
           UInt32(UInt8(text[3]));
}

TEST(BaseProperties, StringTable)
{
    CMacGame game;
    struct Case {
        const char* code;
        const char* value;
    };
    // "fnfa" and "updg" must repeat the "fnfu" value. The last two codes have no row and must give
    // null.
    const Case cases[] = {
        {"afan", "AppFolder"},        {"cnam", "Company Name"}, {"pnam", "App Name"},
        {"pcod", "????"},             {"fnfe", "Game Name Email"}, {"fnfu", "Game Name URL"},
        {"fnfa", "Game Name URL"},    {"updg", "Game Name URL"}, {"devn", "Orvex Interactive"},
        {"xxxx", nullptr},            {"mspt", nullptr},
    };
    for (const Case& c : cases) {
        const char* value = game.GetStringProperty(Code(c.code));
        if (c.value)
            EXPECT_STREQ(value, c.value) << c.code;
        else
            EXPECT_EQ(value, nullptr) << c.code;
    }
    const char* base = game.GetStringProperty(FourCharCodeOf("updb"));
    // Must stop the test on null, because a std::string cannot be built from a null pointer.
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(std::string(base).back(), '/');
}

TEST(BaseProperties, IntegerTable)
{
    CMacGame game;
    struct Case {
        const char* code;
        SInt32 value;
    };
    const Case cases[] = {
        {"acst", 1004},     {"appt", 0x3F3F3F3F}, {"doct", 0x3F3F3F3F}, {"dmdl", 1},      {"dvby", 90},
        {"dvid", 16},       {"dwnw", 800},        {"dwnh", 600},        {"erst", 1000},   {"hmou", 1},
        {"isfs", 1},        {"itun", 1},          {"minv", 0x400000},   {"recv", 0x1000000}, {"spav", 0x200000},
        {"pbby", 64},       {"rosx", -1},         {"rprm", 1},          {"rqtm", 0x0300}, {"rtvr", 0x400000},
        {"sdis", 1},        {"spst", 1008},       {"stfe", 7},          {"bloc", 0},      {"icht", 0},
        {"dmou", 0},        {"gert", 0},          {"zzzz", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(game.GetIntProperty(Code(c.code)), c.value) << c.code;
    // No version resource here: not the Japanese region.
    EXPECT_EQ(game.GetIntProperty(FourCharCodeOf("texo")), -1);
}

TEST(BaseProperties, TestPanelFollowsTheExactSwitch)
{
    CMacGame game;
    struct Case {
        const char* argument;
        SInt32 value;
    };
    // The switch must match in full and in case: one more letter or capitals leave the property at
    // 0.
    for (const Case& c : {Case{"-showtestpanel", 1}, Case{"-showtestpanelx", 0}, Case{"-SHOWTESTPANEL", 0}}) {
        CArgumentList& arguments = GetCommandLineArguments();
        arguments.Clear();
        arguments.Add(CString("Game"));
        arguments.Add(CString(c.argument));
        EXPECT_EQ(game.GetIntProperty(FourCharCodeOf("test")), c.value) << c.argument;
    }
    // The list is shared by the process, so it is emptied for the tests that follow; this also
    // checks the answer without arguments.
    GetCommandLineArguments().Clear();
    EXPECT_EQ(game.GetIntProperty(FourCharCodeOf("test")), 0);
}

// The members are public so that a test can change an answer between two calls. Codes not handled
// here go to the base, which comes back to this override for the parts of derived strings.
class NamedGame : public CMacGame {
public:
    const char* company = "First Company";
    const char* url = "game.example";
    SInt32 delivery = 0;
    const char* GetStringProperty(UInt32 code) override
    {
        if (code == FourCharCodeOf("cnam"))
            return company;
        if (code == FourCharCodeOf("pnam"))
            return "Product";
        if (code == FourCharCodeOf("fnfu"))
            return url;
        return CMacGame::GetStringProperty(code);
    }
    SInt32 GetDeliveryType() override { return delivery; }
};

TEST(BaseProperties, DerivedStringsFollowTheSubclass)
{
    NamedGame game;
    EXPECT_STREQ(game.GetStringProperty(FourCharCodeOf("fnfa")), "game.example");
    EXPECT_STREQ(game.GetStringProperty(FourCharCodeOf("updg")), "game.example");
    // Changing the address after the first request shows that this derived answer is not cached,
    // unlike the setup key.
    game.url = "other.example";
    EXPECT_STREQ(game.GetStringProperty(FourCharCodeOf("fnfa")), "other.example");
}

// Whoever asks first in a process fixes the key for it, and the game's own tests need
// theirs: the key is asked for in a freshly started copy of the program.
TEST(BaseProperties, SetupKeyIsFormattedOnce)
{
    ry::test::ExpectInFreshProcess([] {
        NamedGame game;
        // Copied into a string, because the returned pointer leads to the shared buffer and would
        // show a rewritten key on both sides of the comparison.
        const std::string first = game.GetStringProperty(FourCharCodeOf("regk"));
        // Whoever asks first in this process fixes the key; the form is fixed.
        EXPECT_EQ(first.rfind("Software\\", 0), 0u) << first;
        EXPECT_EQ(first.substr(first.size() - 6), "\\Setup");
        game.company = "Second Company";
        EXPECT_EQ(std::string(game.GetStringProperty(FourCharCodeOf("regk"))), first);
        // Compares the pointers, not the text: both calls must return the same buffer.
        EXPECT_EQ(game.GetStringProperty(FourCharCodeOf("regk")), game.GetStringProperty(FourCharCodeOf("regk")));
    });
}

TEST(BaseProperties, UpdatesAreOfferedUnlessDeliveryTypeIsTwo)
{
    NamedGame game;
    // The neighbours of 2 are tried as well, to show that the property depends on that one value
    // and not on a range.
    for (SInt32 type = 0; type <= 4; ++type) {
        game.delivery = type;
        EXPECT_EQ(game.GetIntProperty(FourCharCodeOf("upda")), type == 2 ? 0 : 1) << type;
    }
}

TEST(BaseProperties, FunctionProperties)
{
    CMacGame game;
    EXPECT_EQ(game.GetFunctionProperty(FourCharCodeOf("dclb")),
              reinterpret_cast<CMacGame::FunctionProperty>(&DisplayManagerDebugCallback));
    EXPECT_EQ(game.GetFunctionProperty(FourCharCodeOf("main")), nullptr);
    EXPECT_EQ(game.GetFunctionProperty(FourCharCodeOf("xxxx")), nullptr);
}

} // namespace
