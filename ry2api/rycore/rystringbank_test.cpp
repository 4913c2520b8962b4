/*
 * Loads small keyword tables into the string banks and checks what label lookups return under
 * different platform and type settings. Each test writes a table as bytes, loads it into a
 * numbered bank and asks for texts by label. The banks, the current bank, the platform and the
 * type are global, so the fixture resets them around each test. Expected results depend on row
 * order, letter case and bank number.
 */
#include "ry2api/rycore/rystringbank.h"

#include "host/cf/LocalizedStrings.h"
#include "host/fs/Process.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace ry::test;

namespace {

class RyStringBankTest : public ::testing::Test {
protected:
    ry::test::FileLayerRoot files_;

    void SetUp() override
    {
        ry::test::TestFilesClear();
        Reset();
    }
    void TearDown() override
    {
        Reset();
        ry::test::TestFilesClear();
    }
    static void Reset()
    {
        // Loading a name that no test writes is how a bank is emptied here. Each load acts on the
        // current bank, so the bank is selected first.
        for (int b = 0; b < RY_STRING_BANKS; ++b) {
            RyStringBankSetCurrent(b);
            RyStringBankLoad("none", "LABEL", "ENGLISH");
        }
        RyStringBankSetCurrent(0);
        RyStringBankSetPlatform(nullptr);
        RySetContextName(nullptr);
    }
    static int Load(int bank, const std::string& bytes)
    {
        // The bank number is part of the file name, so tables for two banks can exist side by side
        // in one test.
        std::string path = "bank" + std::to_string(bank) + ".txt";
        ry::test::TestFileWrite(path, bytes);
        RyStringBankSetCurrent(bank);
        return RyStringBankLoad(path.c_str(), "LABEL", "ENGLISH");
    }
    static std::string Find(const char* label)
    {
        // The copy compares by content; a check for the address of RyStringBankMissing must call
        // RyStringBankFind directly.
        return RyStringBankFind(label);
    }
};

TEST_F(RyStringBankTest, PlatformRowsAndFileOrder)
{
    // The comment line and the header are not counted, which leaves five rows. A platform of All
    // or none makes a row fit every platform.
    ASSERT_EQ(Load(0, "; texts\nLABEL PLATFORM TYPE ENGLISH FRENCH\n"
                      "QUIT All \"\" \"Quit game\" Quitter\n"
                      "QUIT PC \"\" \"Quit to desktop\" x\n"
                      "BOTH ps3 \"\" first\n"
                      "BOTH xbox \"\" second\n"
                      "PLAIN none \"\" \"a, b; c\"\n"),
              5);
    EXPECT_EQ(Find("QUIT"), "Quit game");
    EXPECT_EQ(Find("BOTH"), "first"); // no platform row: the row nearest the top
    RyStringBankSetPlatform("pc");
    EXPECT_EQ(Find("QUIT"), "Quit to desktop");
    EXPECT_EQ(Find("BOTH"), " "); // rows for other platforms are passed over
    EXPECT_EQ(Find("PLAIN"), "a, b; c");
    const char* label = nullptr;
    // Q and T sit at positions 0 and 3, where case matters; u and i do not. The label handed back
    // has the row's spelling.
    EXPECT_STREQ(RyStringBankFind("QuiT", &label), "Quit to desktop");
    EXPECT_STREQ(label, "QUIT");
    EXPECT_EQ(RyStringBankFind("ABSENT"), RyStringBankMissing);
    EXPECT_STREQ(RyStringBankMissing, " ");
}

TEST_F(RyStringBankTest, TypeKeyRestrictsRows)
{
    // Columns are found through the header, so their order is free, and commas separate as blanks
    // do.
    ASSERT_EQ(Load(0, "TYPE,PLATFORM,ENGLISH,LABEL\n"
                      "\"\" All plain NAME\n"
                      "builder All built NAME\n"),
              2);
    EXPECT_EQ(Find("NAME"), "built"); // no type key: the first row of the chain, the file's last
    RySetContextName("BUILDER");
    EXPECT_EQ(Find("NAME"), "built");
    // A type that no row carries finds nothing: the row with an empty type is not a fallback.
    RySetContextName("char");
    EXPECT_EQ(Find("NAME"), " ");
}

TEST_F(RyStringBankTest, HashPositionsAreCaseSensitive)
{
    ASSERT_EQ(Load(0, "LABEL PLATFORM TYPE ENGLISH\nABCDEFGHIJKL All \"\" found\n"), 1);
    EXPECT_EQ(Find("ABCDEFGHIJKL"), "found");
    for (int i : {1, 2, 4, 5, 7, 8, 10, 11}) {
        std::string label = "ABCDEFGHIJKL";
        label[i] = (char)std::tolower(label[i]);
        EXPECT_EQ(Find(label.c_str()), "found") << label;
    }
    // Every third character, counted from 0, must keep its case, because it helps choose the
    // bucket.
    for (int i : {0, 3, 6, 9}) {
        std::string label = "ABCDEFGHIJKL";
        label[i] = (char)std::tolower(label[i]);
        EXPECT_EQ(Find(label.c_str()), " ") << label;
    }
}

TEST_F(RyStringBankTest, RowsWithoutTextAndHeadersWithoutColumns)
{
    // SHORT ends before its ENGLISH column, so it is neither stored nor counted.
    EXPECT_EQ(Load(0, "LABEL PLATFORM TYPE ENGLISH\nSHORT All\nGOOD All t text\n"), 1);
    EXPECT_EQ(Find("SHORT"), " ");
    EXPECT_EQ(Load(1, "LABEL FRENCH PLATFORM TYPE\nA b c d\n"), 0);
    // A line without the label column is passed over until a real header turns up.
    EXPECT_EQ(Load(2, "TITLE of the bank\nLABEL PLATFORM TYPE ENGLISH\nX All t later\n"), 1);
    EXPECT_EQ(Find("X"), "later");
    RyStringBankSetCurrent(3);
    EXPECT_EQ(RyStringBankLoad("missing", "LABEL", "ENGLISH"), 0);
    EXPECT_EQ(Load(3, ""), 0);
}

TEST_F(RyStringBankTest, BanksAreSearchedInOrder)
{
    // Bank 3 is loaded before bank 0, so the result for K shows that bank number decides, not load
    // order.
    ASSERT_EQ(Load(3, "LABEL PLATFORM TYPE ENGLISH\nK All t three\nONLY3 All t only\n"), 2);
    ASSERT_EQ(Load(0, "LABEL PLATFORM TYPE ENGLISH\nK All t zero\n"), 1);
    EXPECT_EQ(Find("K"), "zero");
    EXPECT_EQ(Find("ONLY3"), "only");
    RyStringBankSetCurrent(7); // ignored
    ASSERT_EQ(Load(0, "LABEL PLATFORM TYPE ENGLISH\nOTHER All t x\n"), 1); // replaces bank 0
    EXPECT_EQ(Find("K"), "three");
}

TEST_F(RyStringBankTest, WideFilesStoreTextAsUtf8)
{
    std::u16string text = u"LABEL\tPLATFORM\tTYPE\tENGLISH\r\nCAFE\tAll\tt\t\"Caf\u00E9 \u20AC\"\r\n";
    std::string bytes = "\xFF\xFE";
    // After the FF FE mark each unit goes out low byte first: U+20AC becomes AC 20, and is stored
    // as E2 82 AC.
    for (char16_t u : text) {
        bytes += (char)(u & 0xFF);
        bytes += (char)(u >> 8);
    }
    ASSERT_EQ(Load(0, bytes), 1);
    EXPECT_EQ(Find("CAFE"), "Caf\xC3\xA9 \xE2\x82\xAC");
}

TEST_F(RyStringBankTest, LongTextsFailSafely)
{
    // With its terminator, a text of 2047 characters would fill all 2048 bytes of a buffer and is
    // refused; 2046 is the longest that fits.
    std::string longLine = "LABEL PLATFORM TYPE ENGLISH\nBIG All t " + std::string(2047, 'x') + "\nFITS All t " +
                           std::string(2046, 'y') + "\n";
    EXPECT_EQ(Load(0, longLine), 1);
    EXPECT_EQ(Find("BIG"), " ");
    EXPECT_EQ(Find("FITS"), std::string(2046, 'y'));
    // More than 256 buffers of texts: later rows are dropped, earlier ones kept.
    std::string many = "LABEL PLATFORM TYPE ENGLISH\n";
    // Two texts of 1200 characters exceed 2048 bytes, so no buffer holds both, and 600 rows outrun
    // the 256 buffers.
    for (int i = 0; i < 600; ++i)
        many += "L" + std::to_string(i) + " All t " + std::string(1200, 'a' + i % 26) + "\n";
    int loaded = Load(1, many);
    EXPECT_GT(loaded, 100);
    EXPECT_LT(loaded, 600);
    EXPECT_EQ(Find("L0"), std::string(1200, 'a'));
}

TEST_F(RyStringBankTest, PlatformLabelsTakeThePlatformsStrings)
{
    TempDir dir;
    const auto resources = dir.path() / "Game.app" / "Contents" / "Resources";
    WriteFile(dir.path() / "Game.app" / "Contents" / "Info.plist",
              "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
              "<key>CFBundleDevelopmentRegion</key><string>English</string></dict></plist>");
    WriteFile(resources / "English.lproj" / "GenericUI.strings", "\"35\" = \"Quit to the Desktop\";\n");
    host::fs::SetProcessBundlePath((dir.path() / "Game.app").string());
    host::cf::SetPreferredLanguages({"en_US.UTF-8"});
    // The labels differ only at position 4, which is not a bucket position, so one lookup can
    // reach both rows.
    ASSERT_EQ(Load(0, "LABEL PLATFORM TYPE ENGLISH\nPC_EXIT_TO_WINDOWS All t \"Exit to Windows\"\n"
                      "PC_ExIT_TO_WINDOWS xbox t \"Exit\"\n"),
              2);
    RyStringBankSetPlatform("PC");
    EXPECT_EQ(Find("PC_EXIT_TO_WINDOWS"), "Quit to the Desktop");
    RyStringBankSetPlatform("xbox");
    EXPECT_EQ(Find("PC_EXIT_TO_WINDOWS"), "Exit"); // matched with its case only
    // Reset does not cover the languages or the bundle path, so they are put back here.
    host::cf::SetPreferredLanguages({});
    host::fs::SetProcessBundlePath("");
}

} // namespace

namespace {

// The entries hold pointers: they are placed at their own alignment whatever
// the heap handed out before them.
TEST_F(RyStringBankTest, EntriesAreAlignedForTheirPointers)
{
    // These sizes are multiples of 4 but not of 8, so the heap's next free position varies before
    // the entries are allocated.
    for (uint32_t skew : {4u, 12u, 20u}) {
        void* before = RyMemAlloc(0, skew, 4, "test");
        ASSERT_EQ(Load(0, "LABEL PLATFORM TYPE ENGLISH\nA All \"\" a\nB All \"\" b\n"), 2) << skew;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(RyStringBanks[0].entries) % alignof(RyStringBankEntry), 0u) << skew;
        EXPECT_EQ(Find("B"), "b");
        RyMemFree(0, before);
    }
}

} // namespace
