// Version title, delivery type, update feed, language and the update check,
// against a private install with its own Info.plist and string tables.
#include "platform/shell/GameTestSupport.h"
#include "platform/shell/LanguageSetting.h"
#include "platform/shell/SoftwareUpdateCheck.h"

#include "Pellum/Win32System.h"
#include "host/cf/LocalizedStrings.h"
#include "platform/foundation/system/SystemInfo.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

namespace {

// The game with some properties answered from the test's own table.
class PropertyGame : public CKUBODovanBrenikGame {
public:
    // Entries here win over the game's own answers; a code without an entry falls through to the
    // base class. The text handed out points into the map, so it is good only until its entry is
    // changed or removed.
    std::map<UInt32, std::string> strings;
    std::map<UInt32, SInt32> ints;
    const char* GetStringProperty(UInt32 code) override
    {
        auto it = strings.find(code);
        return it != strings.end() ? it->second.c_str() : CKUBODovanBrenikGame::GetStringProperty(code);
    }
    SInt32 GetIntProperty(UInt32 code) override
    {
        auto it = ints.find(code);
        return it != ints.end() ? it->second : CKUBODovanBrenikGame::GetIntProperty(code);
    }
    // The base's own answer, not the port's data builds.
    SInt32 GetDeliveryType() override { return CMacGame::GetDeliveryType(); }
};

class VersionTest : public ry::test::GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        // String tables are cached outside the fixture, so tables from an earlier test could
        // otherwise answer in this one.
        host::cf::FlushLocalizedStrings();
    }
    void TearDown() override
    {
        // The language choice and the string cache outlive the fixture; both are reset here so
        // that the next test does not inherit them.
        host::cf::SetPreferredLanguages({});
        host::cf::FlushLocalizedStrings();
        GameTest::TearDown();
    }
    void WriteText(const std::filesystem::path& path, const std::string& text)
    {
        // The stream does not create missing folders itself. It is a temporary, so the file is
        // written out and closed by the end of the next statement, before any code under test
        // reads it.
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }
    void WriteStrings(const std::string& localisation, const std::string& table, const std::string& body)
    {
        // "en" and "Version" give Contents/Resources/en.lproj/Version.strings. The flush that
        // follows makes a table already in the cache be read again with the new text.
        WriteText(bundle_ / "Contents" / "Resources" / (localisation + ".lproj") / (table + ".strings"), body);
        host::cf::FlushLocalizedStrings();
    }
};

} // namespace

TEST_F(VersionTest, DemoTitlesLoseTheWordDemoAndWhatFollows)
{
    WriteStrings("en", "Version", "\"1\" = \"1.0\";\n");
    // The cut runs from the word to the end of the title, so the version goes too: "Game Demo
    // v1.0" becomes "Game". With the demo property at 0 the title stays whole. The last case, with
    // a small "demo", passes only if the search ignores case.
    struct Case {
        const char* product;
        SInt32 demo;
        const char* title;
    } cases[] = {
        {"Game Demo", 1, "Game"},
        {"Game Demo", 0, "Game Demo v1.0"},
        {"Game", 1, "Game v1.0"},
        {"Game demo Extra", 1, "Game"},
    };
    for (const Case& c : cases) {
        PropertyGame game;
        game.strings[FourCharCodeOf("pnam")] = c.product;
        game.ints[FourCharCodeOf("demo")] = c.demo;
        EXPECT_EQ(game.GetVersionTitle().GetStdString(), c.title) << c.product << " " << c.demo;
    }
}

TEST_F(VersionTest, DeliveryTypeComesFromTheBundleAndIsReportedWithThreeAndFourAsZero)
{
    // 7 is brought down to 4, and 4 is reported as 0. -1 passes through both steps unchanged, as
    // there is no lower limit. Text that is no number and a missing entry both count as 4.
    struct Case {
        const char* entry; // the Info.plist entry, empty for none
        SInt32 type;
        SInt32 reported;
    } cases[] = {
        {"<key>OrvexVersionType</key><integer>7</integer>", 4, 0},
        {"<key>OrvexVersionType</key><integer>2</integer>", 2, 2},
        {"<key>OrvexVersionType</key><integer>-1</integer>", -1, -1},
        {"<key>OrvexVersionType</key><string>retail</string>", 4, 0},
        {"<key>OrvexVersionType</key><integer>3</integer>", 3, 0},
        {"<key>OrvexVersionType</key><integer>1</integer>", 1, 1},
        {"", 4, 0},
    };
    int index = 0;
    for (const Case& c : cases) {
        // A bundle of its own for each case: the main bundle's values are kept.
        const std::filesystem::path bundle = install_ / ("Case" + std::to_string(index++) + ".app");
        WriteText(bundle / "Contents" / "Info.plist",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + std::string(c.entry) +
                      "</dict></plist>\n");
        // The path is switched before the game is asked, because the delivery type is read from
        // the main bundle.
        host::fs::SetProcessBundlePath(bundle.string());
        PropertyGame game;
        EXPECT_EQ(game.GetDeliveryType(), c.type) << c.entry;
        EXPECT_EQ(game.GetReportedDeliveryType(), c.reported) << c.entry;
    }
    // The checks in the loop are EXPECTs, which do not leave the test, so a failed case still
    // reaches this line and the fixture's bundle is put back.
    host::fs::SetProcessBundlePath(bundle_.string());
}

TEST_F(VersionTest, UpdateFeedBaseEndsEachPartWithOneSlash)
{
    // The first row has an empty part in the middle, which must add no slash. The second has a
    // base that already ends in one, which must not be doubled. The third leaves the base alone
    // when no part is given.
    struct Case {
        const char* base;
        const char* product;
        const char* group;
        const char* channel;
        const char* feed;
    } cases[] = {
        {"a", "b", "", "c", "a/b/c/"},
        {"a/", "b", "g", "c", "a/b/g/c/"},
        {"http://updates.example/", "", "", "", "http://updates.example/"},
    };
    for (const Case& c : cases) {
        PropertyGame game;
        game.strings[FourCharCodeOf("updb")] = c.base;
        game.strings[FourCharCodeOf("updp")] = c.product;
        game.strings[FourCharCodeOf("updg")] = c.group;
        game.strings[FourCharCodeOf("updc")] = c.channel;
        EXPECT_EQ(game.GetUpdateFeedBase().GetStdString(), c.feed) << c.base << c.product << c.group << c.channel;
    }
}

TEST_F(VersionTest, LanguageSettingFollowsTheStoredIndex)
{
    PropertyGame game;
    game.ints[FourCharCodeOf("bloc")] = 0;
    // With nothing stored the setting reads as index 0; a stored number comes back as its decimal
    // text.
    EXPECT_EQ(ReadLanguageSetting(game).GetStdString(), "0");
    RegWriteDWORD(HKEY_CURRENT_USER, SetupKey(), "Language", 3);
    EXPECT_EQ(ReadLanguageSetting(game).GetStdString(), "3");
}

TEST_F(VersionTest, LanguageListsAndThePreferredLocalisation)
{
    // The rows of the table count from 1 and the language indices from 0, so index 1 is row "2",
    // French. An index past the table gives an empty name, and an unknown name gives -1.
    for (const char* localisation : {"English", "French", "German"})
        WriteStrings(localisation, "LangNames", "\"1\" = \"English\";\n\"2\" = \"French\";\n\"3\" = \"German\";\n");
    PropertyGame game;
    EXPECT_EQ(game.GetLanguageName(1).GetStdString(), "French");
    EXPECT_EQ(game.GetLanguageName(7).GetStdString(), "");
    EXPECT_EQ(game.FindLanguageIndex(CString("German")), 2);
    EXPECT_EQ(game.FindLanguageIndex(CString("german")), -1); // exact comparison
    EXPECT_EQ(game.FindLanguageIndex(CString("Dutch")), -1);

    // The variable is a list in order of preference. "fr_FR" is matched to French by its language
    // part, giving index 1. In the second list "nl" has no localisation here, so the choice moves
    // on to "de", index 2.
    setenv("LANGUAGE", "fr_FR:de", 1);
    EXPECT_EQ(game.GetPreferredLanguage(true).GetStdString(), "1");
    setenv("LANGUAGE", "nl:de", 1);
    EXPECT_EQ(game.GetPreferredLanguage(true).GetStdString(), "2");
    unsetenv("LANGUAGE");
}

TEST_F(VersionTest, ABundleWithoutLocalisationsPrefersIndexZero)
{
    PropertyGame game;
    EXPECT_EQ(game.GetPreferredLanguage(true).GetStdString(), "0");
}

TEST_F(VersionTest, FollowingTheSystemStores999AndDerivesTheWindowsLanguage)
{
    for (const char* localisation : {"English", "French"})
        WriteStrings(localisation, "LangNames", "\"1\" = \"English\";\n\"2\" = \"French\";\n");
    // The system language has to be set before SetLanguage runs, as the Windows language is
    // derived from it during that call. It is removed straight afterwards so that later tests do
    // not see it.
    setenv("LANGUAGE", "fr", 1);
    PropertyGame game;
    game.SetLanguage(CString("999"));
    unsetenv("LANGUAGE");
    // The stored setting stays 999, not the index it leads to; the language found appears only in
    // the WinLANGID value.
    EXPECT_EQ(RegGetDWORD(HKEY_CURRENT_USER, SetupKey(), "Language"), 999u);
    UInt8 bytes[4] = {0, 0, 0, 0};
    DWORD size = sizeof bytes;
    ASSERT_TRUE(RegQueryData(HKEY_CURRENT_USER, "Software\\Pellum\\Config", "WinLANGID", bytes, &size));
    // The value is a 16-bit identifier, stored low byte first, although the buffer has room for
    // four bytes.
    EXPECT_EQ(size, 2u);
    // French is Mac language code 1.
    const LANGID expected = GetLangIDForLanguage(GetLanguageForMacLanguageCode(1));
    // Without this check the comparison below would also pass if the lookup and the stored value
    // were both 0.
    EXPECT_NE(expected, 0);
    EXPECT_EQ(LANGID(bytes[0] | bytes[1] << 8), expected);
}

TEST_F(VersionTest, AForcedUpdateCheckStampsTheTimeEvenWhenChecksAreOff)
{
    PropertyGame game;
    // Without updates there is nothing to stamp, forced or not.
    game.ints[FourCharCodeOf("upda")] = 0;
    EXPECT_EQ(RunSoftwareUpdateCheck(game, true), noErr);
    EXPECT_FALSE(RegValueExists(HKEY_CURRENT_USER, SetupKey(), "SoftwareUpdatedLastChecked"));

    game.ints[FourCharCodeOf("upda")] = 1;
    RegWriteBool(HKEY_CURRENT_USER, SetupKey(), "SoftwareUpdatedCanCheck", false);
    // The unforced check has to come before the forced one: the forced check leaves a stamp
    // behind, and the test for a missing stamp would then fail.
    EXPECT_EQ(RunSoftwareUpdateCheck(game, false), noErr);
    EXPECT_FALSE(RegValueExists(HKEY_CURRENT_USER, SetupKey(), "SoftwareUpdatedLastChecked"));
    EXPECT_EQ(RunSoftwareUpdateCheck(game, true), noErr);
    // Seconds since 1904: past 2020 and before 2100.
    const UInt32 stamp = RegGetDWORD(HKEY_CURRENT_USER, SetupKey(), "SoftwareUpdatedLastChecked");
    EXPECT_GT(stamp, 3660000000u);
    EXPECT_LT(stamp, 4200000000u);

}

TEST_F(VersionTest, DocumentationListOffersNamedHtmlThenPdfOnce)
{
    const std::filesystem::path resources = bundle_ / "Contents" / "Resources";
    for (const char* name : {"Manual.pdf", "Guide.html", "Readme.v2.html", "Notes.html", "Extra.pdf"})
        WriteText(resources / name, "x");
    // The file "Readme.v2.html" gets its title from the key "Readme", so the key is shorter than
    // the name without its extension.
    WriteStrings("en", "DocumentationNames",
                 "\"Manual\" = \"Manual\";\n\"Guide\" = \"Guide\";\n\"Readme\" = \"Read me\";\n");
    PropertyGame game;
    std::vector<std::string> paths;
    for (const CString& path : game.GetDocumentationList())
        paths.push_back(std::filesystem::path(path.GetStdString(kCFStringEncodingUTF8)).filename().string());
    // Notes and Extra have no title; the list is built once.
    EXPECT_EQ(paths, (std::vector<std::string>{"Guide.html", "Readme.v2.html", "Manual.pdf"}));
    // A second call must not add the same files again.
    EXPECT_EQ(game.GetDocumentationList().size(), 3u);
}

TEST_F(VersionTest, LanguageNamesFollowTheDialogsOrder)
{
    // A hundred rows are written so that the result shows which are chosen: rows 10 to 99 except
    // none of the first nine are absent, row 100 is taken, and row 8 comes last.
    std::string table;
    for (int row = 1; row <= 100; ++row)
        table += "\"" + std::to_string(row) + "\" = \"L" + std::to_string(row) + "\";\n";
    WriteStrings("en", "LangNames", table);
    PropertyGame game;
    std::vector<std::string> names;
    for (const CString& name : game.GetLanguageNames())
        names.push_back(name.GetStdString());
    EXPECT_EQ(names, (std::vector<std::string>{"L1", "L2", "L3", "L4", "L5", "L6", "L7", "L9", "L100", "L8"}));
}
