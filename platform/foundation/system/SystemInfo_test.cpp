/*
 * Checks the system queries, framework lookups, language tables, shell commands and version record
 * through their public functions, mostly with tables of inputs and expected answers. Most tests
 * stand alone, but two groups work on state shared by the whole process. The locale test rewrites
 * environment variables before each call. The version tests put resource files built in memory on
 * the host's resource chain and let CVersionInfo read them from there.
 */
#include "platform/foundation/system/SystemInfo.h"

#include "host/rsrc/ResourceFile.h"
#include "host/system/Gestalt.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

std::string Text(const CString& s)
{
    return s.GetStdString(kCFStringEncodingUTF8);
}

TEST(SystemInfo, VersionsAndMachine)
{
    EXPECT_EQ(GetSystemVersion(), 0x1068u);
    EXPECT_TRUE(IsMacOSX());
    EXPECT_EQ(Text(GetSystemVersionString()), "10.6.8");
    // The digits are printed in hexadecimal, so 0x10A3 gives "10.a.3" rather than "10.10.3". A
    // release digit of 0 is dropped together with its dot: 0x1060 gives "10.6".
    struct Row {
        uint32_t bcd;
        const char* text;
    } rows[] = {{0x1049, "10.4.9"}, {0x1060, "10.6"}, {0x1050, "10.5"}, {0x1068, "10.6.8"}, {0x10A3, "10.a.3"}};
    for (const Row& r : rows)
        EXPECT_EQ(Text(GetVersionString(r.bcd)), r.text);

    EXPECT_GT(GetPhysicalMemorySize(), 0u);
    EXPECT_GE(GetProcessorCount(), 1);
    EXPECT_GT(GetProcessorSpeed(), 0);
    EXPECT_GE(GetQuickTimeVersion(), 768u);
    EXPECT_FALSE(IsQuickTime5());
    EXPECT_FALSE(IsInClassicEnvironment());
    EXPECT_FALSE(IsClassicActive());
    EXPECT_TRUE(IsAquaMenuLayout());
    // A selector the system cannot answer yields 0, not an error.
    EXPECT_EQ(GetGestaltValue(0x706F7772 /* 'powr' */), 0);
}

TEST(SystemInfo, FrameworkFunctions)
{
    FrameworkBundle bundle = nullptr;
    EXPECT_EQ(LoadSystemFramework(CString("CoreServices.framework"), &bundle), 0);
    EXPECT_NE(bundle, nullptr);
    // Starts null and must still be null afterwards: a failed load hands out no bundle.
    FrameworkBundle none = nullptr;
    EXPECT_EQ(LoadSystemFramework(CString("Missing.framework"), &none), -4960);
    EXPECT_EQ(none, nullptr);

    EXPECT_NE(GetFrameworkFunction(CString("CoreServices.framework"), CString("UpdateSystemActivity")), nullptr);
    EXPECT_NE(GetFrameworkFunction(CString("System.framework"), CString("mmap")), nullptr);
    EXPECT_EQ(GetFrameworkFunction(CString("CoreServices.framework"), CString("Nothing")), nullptr);
    EXPECT_NE(GetFrameworkFunctionIfAvailable(CString("CoreServices.framework"), CString("UpdateSystemActivity")),
              nullptr);
    EXPECT_NE(GetFrameworkFunctionCF(CString("System.framework").GetCFString(), CString("msync").GetCFString()),
              nullptr);
    // ".framework" must come after the first character.
    EXPECT_EQ(GetFrameworkFunctionIfAvailable(CString(".framework"), CString("UpdateSystemActivity")), nullptr);
    // Registering a function under the bare name makes the plain lookup succeed. The null from the
    // IfAvailable variant can then come only from its rule about the name, not from a function
    // that was never registered.
    host::system::RegisterFrameworkFunction(".framework", "F", reinterpret_cast<void (*)()>(&IsMacOSX));
    EXPECT_NE(GetFrameworkFunction(CString(".framework"), CString("F")), nullptr);
    EXPECT_EQ(GetFrameworkFunctionIfAvailable(CString(".framework"), CString("F")), nullptr);
}

TEST(SystemInfo, LanguageTables)
{
    // A code with a region falls back to its first two letters, so "fr_CA" gives 37 like "fr",
    // while "en_GB", "zh_CN" and "zh_TW" have numbers of their own. "zh_HK" is neither of the two
    // Chinese variants and gets 141, the number just before "zu". Case matters for codes: "FR"
    // gives 0. Full names such as "Dutch" need entries of their own, since "Du" does not lead to
    // "nl".
    struct Row {
        const char* name;
        int language;
    } rows[] = {
        {"aa", 5},       {"zu", 142},    {"fr", 37},    {"fr_CA", 37},  {"English", 1},  {"en", 1},
        {"en_US", 1},    {"en_GB", 2},   {"zh_CN", 3},  {"zh_TW", 4},   {"zh_HK", 141},  {"Dutch", 85},
        {"French", 37},  {"German", 26}, {"Italian", 55}, {"Japanese", 57}, {"Spanish", 30}, {"xx", 0},
        {"FR", 0},       {"english", 1} /* through "en" */, {"", 0},       {"e", 0},       {"nl", 85},      {"de_AT", 26},
    };
    for (const Row& r : rows)
        EXPECT_EQ(GetLanguageForName(CString(r.name)), r.language) << r.name;

    // Code 0 maps to English (UK), not to 1. Two codes may share a language (19 and 33), and a
    // code inside the range may have none (28). 94 is the last code, so 95 and -1 test both ends.
    EXPECT_EQ(GetLanguageForMacLanguageCode(0), 2);
    EXPECT_EQ(GetLanguageForMacLanguageCode(1), 37);
    EXPECT_EQ(GetLanguageForMacLanguageCode(19), 3);
    EXPECT_EQ(GetLanguageForMacLanguageCode(33), 3);
    EXPECT_EQ(GetLanguageForMacLanguageCode(28), 0);
    EXPECT_EQ(GetLanguageForMacLanguageCode(94), 29);
    EXPECT_EQ(GetLanguageForMacLanguageCode(95), 0);
    EXPECT_EQ(GetLanguageForMacLanguageCode(-1), 0);
}

TEST(SystemInfo, UserLanguageFollowsTheLocale)
{
    // LC_ALL wins over LANG, but an empty LC_ALL counts as not set. What follows "." or "@" does
    // not matter: "ja_JP@x" gives 57. Both "C" and the unknown "xx_YY" end at 1.
    struct Row {
        const char* lcAll;
        const char* lang;
        int language;
    } rows[] = {
        {"fr_CA.UTF-8", "de_DE", 37}, {"", "de_DE.UTF-8", 26}, {"", "en_GB", 2}, {"", "C", 1},
        {"", "xx_YY", 1},             {"", "", 1},              {"ja_JP@x", "", 57},
    };
    // This variable is also consulted, so a value inherited from the caller's environment could
    // decide the rows meant to test LANG.
    unsetenv("LC_MESSAGES");
    for (const Row& r : rows) {
        setenv("LC_ALL", r.lcAll, 1);
        setenv("LANG", r.lang, 1);
        EXPECT_EQ(GetUserLanguage(), r.language) << r.lcAll << "/" << r.lang;
    }
}

TEST(SystemInfo, ShellCommandsUsePipesAndQuoting)
{
    // The output comes through a pipe; no file is written anywhere. A command
    // that cannot write to a file of its own still reports its output.
    EXPECT_EQ(Text(RunShellCommand(CString("true"))), "");
    EXPECT_EQ(Text(RunShellCommand(CString("echo one; echo two"))), "one\ntwo\n");
    EXPECT_EQ(Text(RunShellCommand(CString("TMPDIR=/nonexistent; echo ok"))), "ok\n");

    ry::test::TempDir dir;
    // Holds an apostrophe, a command substitution and double quotes. If the quoting let the shell
    // interpret the text, touch would create "x" in the temporary directory.
    const CString hostile(("it's $(touch " + (dir / "x").string() + ") \"q\"").c_str(), -1, kCFStringEncodingUTF8);
    // printf '%s' adds no newline, so the output must equal the text exactly.
    EXPECT_EQ(Text(RunShellCommand(CString("printf '%s' ") + QuoteShellArgument(hostile))), Text(hostile));
    EXPECT_FALSE(std::filesystem::exists(dir / "x"));
    // Mac Roman output: each byte is one character.
    EXPECT_EQ(Text(RunShellCommand(CString("printf '\\245'"))), "\u2022");
}

// The resource chain is shared by the process, so it is emptied on both sides of each test.
// Otherwise a 'vers' resource from one test could answer a lookup in the next.
class VersionResource : public testing::Test {
protected:
    void SetUp() override { host::rsrc::ResetResourceChain(); }
    void TearDown() override { host::rsrc::ResetResourceChain(); }

    // Builds a resource file in memory with one 'vers' resource per pair of id and bytes, and adds
    // it to the chain. A failed ASSERT here leaves only this helper; the calling test carries on.
    void Open(std::initializer_list<std::pair<int16_t, std::vector<uint8_t>>> resources)
    {
        host::rsrc::ResourceWriter w;
        for (const auto& [id, data] : resources)
            w.Add(host::rsrc::MakeType("vers"), id, data);
        ASSERT_GT(host::rsrc::AddResourceFile(host::rsrc::ResourceFile::Parse(w.Build(), nullptr)), 0);
    }
};

TEST_F(VersionResource, UnpacksTheFields)
{
    // Byte 0 is the major version. Byte 1 holds two digits: 0x31 splits into minor 3 and fix 1.
    // Then come the stage, the non-release number and two bytes of region, 0x000E = 14. The text
    // at the end, a length byte and "2.3", is not needed to fill the record.
    Open({{1, {0x02, 0x31, 0x60, 0x07, 0x00, 0x0E, 3, '2', '.', '3'}}});
    CVersionInfo v(1);
    EXPECT_EQ(v.majorVersion, 2);
    EXPECT_EQ(v.minorVersion, 3);
    EXPECT_EQ(v.fixLevel, 1);
    EXPECT_EQ(v.stage, 0x60);
    EXPECT_EQ(v.nonRelease, 7);
    EXPECT_EQ(v.region, 14);  // big-endian in the resource
    EXPECT_EQ(Text(v.stageName), "Beta");
}

TEST_F(VersionResource, StageNames)
{
    // Three stage bytes have names of their own; 0x50 and 0x00 show that other values read as
    // "Release". Six bytes are enough for a resource to load, with no text after them.
    struct Row {
        uint8_t stage;
        const char* name;
    } rows[] = {{0x20, "Development"}, {0x40, "Alpha"}, {0x60, "Beta"}, {0x80, "Release"}, {0x50, "Release"},
                {0x00, "Release"}};
    for (const Row& r : rows) {
        // SetUp runs once per test, not per row, so the previous row's resource has to be removed
        // here before the next is added.
        host::rsrc::ResetResourceChain();
        Open({{1, {1, 0, r.stage, 0, 0, 0}}});
        CVersionInfo v;
        v.Load(0);
        EXPECT_EQ(Text(v.stageName), r.name) << int(r.stage);
    }
}

TEST_F(VersionResource, MissingOrShortResourcesLeaveTheRecord)
{
    // The chain is still empty at this point, so the fields keep their initial values.
    CVersionInfo empty(0);
    EXPECT_EQ(empty.majorVersion, 0);
    EXPECT_TRUE(empty.stageName.IsEmpty());

    Open({{5, {9, 0x12, 0x80}}});  // too short to hold the fields
    CVersionInfo v;
    // 42 differs from both the default 0 and the 9 in the resource, so a reset would show up as
    // well as a load.
    v.majorVersion = 42;
    v.Load(0);
    EXPECT_EQ(v.majorVersion, 42);
    v.Load(3);
    EXPECT_EQ(v.majorVersion, 42);
}

TEST_F(VersionResource, IndexZeroTakesTheFirst)
{
    // The major versions differ, so they tell which resource was read.
    Open({{1, {4, 0, 0x80, 0, 0, 0}}, {2, {5, 0, 0x80, 0, 0, 0}}});
    EXPECT_EQ(CVersionInfo(0).majorVersion, 4);
    EXPECT_EQ(CVersionInfo(2).majorVersion, 5);
}

} // namespace
