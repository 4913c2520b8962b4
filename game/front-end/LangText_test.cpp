/*
 * Covers the language names and layout hook, the comment stripper, the reading of numbered texts
 * in three encodings, and the font switch. The reading tests write small files under a test root
 * and load them into a pool and a table of 16 entries, then compare the table's texts. Much of the
 * state touched is global, so it is saved and put back, by the fixture for the reading tests and
 * by hand in others.
 */
#include "game/front-end/LangText.h"

#include "game/levels/GameWorld.h"
#include "gameapi/framework/FrameworkText.h"
#include "gameapi/gui/GUITestFont_test.h"
#include "gameapi/gui/GUITextPrint.h"
#include "ry2api/ry3d/ryqfonttext.h"
#include "ry2api/rycore/rylang.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Builds a little-endian UTF-16 file: the mark FF FE, then each unit with its low byte first.
// 0x20AC becomes AC 20.
std::string Utf16(const std::u16string& text)
{
    std::string bytes = "\xFF\xFE";
    for (char16_t c : text) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
    }
    return bytes;
}

// The pool starts filled with 0xAA, so a byte written past a chosen end can be seen. The cursor is
// kept between reads within a test, as in a real load of several files.
struct LangTextTest : ::testing::Test {
    ry::test::FileLayerRoot root;
    std::vector<uint8_t> pool = std::vector<uint8_t>(4096, 0xAA);
    const char* table[16] = {};
    uint8_t* cursor = pool.data();
    int32_t savedLanguage = RyLangCurrent, savedTerritory = RyLangTerritory;
    uint32_t savedGame = gGameLanguage;

    void TearDown() override
    {
        RyLangCurrent = savedLanguage;
        RyLangTerritory = savedTerritory;
        gGameLanguage = savedGame;
        // The global table pointer is cleared because it may point at this fixture's own table,
        // which goes away with the test.
        gLanguageIdTable = nullptr;
        gLanguageChangeHook = nullptr;
    }
    void Read(const std::string& bytes, uint8_t* end = nullptr)
    {
        root.Write("text\\lang.txt", bytes);
        // Without an end of its own a test gets the whole pool. The count of 16 makes 1 to 15 the
        // valid ids.
        LangText_ReadFile("text\\lang.txt", &cursor, end ? end : pool.data() + pool.size(), table, 16);
    }
};

// The cases include numbers with no stem, among them -1 and 21, one past the last listed language.
// They must give the English name rather than null.
TEST(LanguageStems, StemsByLanguageNumber)
{
    const struct {
        int32_t language;
        const char* stem;
    } cases[] = {{0, "japanese"}, {2, "english"},  {3, "english"},  {4, "german"}, {5, "french"},
                 {8, "english"},  {10, "danish"},  {17, "russian"}, {20, "hungarian"}, {21, "english"}, {-1, "english"}};
    for (const auto& k : cases)
        EXPECT_STREQ(Language_GetFileStem(k.language), k.stem) << k.language;
}

TEST(LanguageStems, RecordTakesTheEnginesLanguageAndTellsTheHook)
{
    const int32_t saved = RyLangCurrent;
    // These are static because the hook is a plain function pointer: a lambda that captured locals
    // could not be assigned to it.
    static uint32_t seen;
    static int32_t seenFlag;
    gLanguageChangeHook = [](uint32_t language, int32_t flag) {
        seen = language;
        seenFlag = flag;
        return 7;
    };
    RyLangCurrent = 5;
    // The 9 is ignored: the language comes from the engine, which is set to 5, while the flag
    // reaches the hook and the hook's 7 comes back.
    EXPECT_EQ(Language_Record(9, 1), 7);
    EXPECT_EQ(gGameLanguage, 5u);
    EXPECT_EQ(seen, 5u);
    EXPECT_EQ(seenFlag, 1);
    gLanguageChangeHook = nullptr;
    EXPECT_EQ(Language_Record(0, 0), 0);
    RyLangCurrent = saved;
    gGameLanguage = 0;
}

TEST(LanguageStems, TheStartUpInstallsTheLayoutHookForTheEnginesLanguage)
{
    const int32_t saved = RyLangCurrent;
    const LanguageChangeHook savedHook = gLanguageChangeHook;
    struct Case {
        int32_t language;
        float a, b;
    };
    // Languages 3 and 23 have no row of their own and come after 10, so they also show that the
    // defaults replace the previous language's values.
    static const Case kCases[] = {{4, 0.13f, 0.575f}, {5, 0.115f, 0.5f}, {6, 0.14f, 0.61f},
                                  {7, 0.17f, 0.76f},  {10, 0.15f, 0.67f}, {3, 0.175f, 0.79f}, {23, 0.175f, 0.79f}};
    for (const Case& c : kCases) {
        RyLangCurrent = c.language;
        LanguageText_InitTables();
        EXPECT_EQ(gLanguageChangeHook, &Language_SetLayout);
        EXPECT_EQ(gGameLanguage, uint32_t(c.language));
        EXPECT_FLOAT_EQ(gLanguageTextLayout[0], c.a) << c.language;
        EXPECT_FLOAT_EQ(gLanguageTextLayout[1], c.b) << c.language;
    }
    gLanguageChangeHook = savedHook;
    RyLangCurrent = saved;
    gGameLanguage = 0;
    // Language 0 has no row, so this call puts the default layout back for the tests that follow.
    Language_SetLayout(0, 0);
}

TEST(StripComments, TheCommentRules)
{
    const struct {
        const char* source;
        int32_t separators;
        const char* expected;
    } cases[] = {
        {"a/b", 0, "ab"},
        {"key value // note\nnext", 0, "key value \nnext"},
        {"key=1 ; note\r\nx", 1, "key 1 \r\nx"},
        {"# all\nb", 0, "\nb"},
        {"\"quoted\",2", 1, " quoted  2"},
        {"\"quoted\",2", 0, "\"quoted\",2"},
        {"end/", 0, "end"},
    };
    for (const auto& k : cases) {
        // The buffer has exactly the size the function asks for, the source's length plus one. The
        // '@' fill would show a missing terminator.
        std::vector<char> out(std::strlen(k.source) + 1, '@');
        const int32_t n = Text_StripComments(k.source, out.data(), k.separators);
        EXPECT_STREQ(out.data(), k.expected) << k.source;
        // The count includes the terminator: "a/b" becomes "ab" and gives 3.
        EXPECT_EQ(n, static_cast<int32_t>(std::strlen(k.expected) + 1)) << k.source;
    }
    char out[1] = {'@'};
    EXPECT_EQ(Text_StripComments("", out, 1), 1);
    EXPECT_EQ(out[0], 0);
}

TEST_F(LangTextTest, PlatformTagsIdsAndEightBitText)
{
    // There is no byte order mark, so the file is read as 8-bit text, the kind that has both
    // platform tags and hexadecimal ids. Ids 0 and 16 lie just outside the table's range.
    Read("1 \"first text\"\n"
         "2 ps3 \"console\"\n"
         "3 pc \"for pc\"\n"
         "4 wii \"console\"\n"
         "0 \"id zero\"\n"
         "16 \"id count\"\n"
         "5 \"caf\xE9\"\n"
         "0x6 hex\n"
         "7 pc\n");
    EXPECT_STREQ(table[1], "first text");
    EXPECT_EQ(table[2], nullptr);
    EXPECT_STREQ(table[3], "for pc");
    EXPECT_EQ(table[4], nullptr);
    EXPECT_EQ(table[0], nullptr);
    // The single byte E9 is stored as the two UTF-8 bytes C3 A9.
    EXPECT_STREQ(table[5], "caf\xC3\xA9");
    EXPECT_STREQ(table[6], "hex");
    // A tag with nothing after it leaves an empty text, and an empty text sets no entry.
    EXPECT_EQ(table[7], nullptr);
    // Texts are packed one after the other in the pool.
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(table[1]), pool.data());
    EXPECT_LE(cursor, pool.data() + pool.size());
}

TEST_F(LangTextTest, WideTextIsStoredAsUtf8AndTagsAreText)
{
    // The wide text needs both two-byte and three-byte forms. Its second line has a platform word
    // alone, which must be kept as text.
    Read(Utf16(u"1 \"\u00E9t\u00E9 \u20AC\"\r\n2 ps3\r\n"));
    EXPECT_STREQ(table[1], "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC");
    EXPECT_STREQ(table[2], "ps3");
}

TEST_F(LangTextTest, Utf8TextIsCopiedAndLaterLinesReplace)
{
    // The leading mark EF BB BF makes this a UTF-8 file. Platform tags still count in it, but
    // "0x3" reads as id 0 and is dropped.
    Read("\xEF\xBB\xBF"
         "1 \"d\xC3\xA9j\xC3\xA0\"\n1 \"again\"\n2 360 \"no\"\n0x3 \"decimal only\"\n");
    EXPECT_STREQ(table[1], "again");
    EXPECT_EQ(table[2], nullptr);
    EXPECT_EQ(table[3], nullptr);
}

TEST_F(LangTextTest, MissingFileAndFullPoolChangeNothingOutsideTheirBounds)
{
    table[1] = "kept";
    // A file that cannot be opened must leave both the table and the cursor as they were.
    LangText_ReadFile("text\\none.txt", &cursor, pool.data() + pool.size(), table, 16);
    EXPECT_STREQ(table[1], "kept");
    EXPECT_EQ(cursor, pool.data());
    // A pool of 8 bytes holds "short" but not the long text; the cursor stays inside.
    uint8_t* end = pool.data() + 8;
    // "short" takes 6 of the 8 bytes with its terminator. The long text runs out of room and is
    // taken back, so the third line starts at byte 6 again, where "ab" fits but its terminator
    // does not.
    Read("1 short\n2 \"a much longer text\"\n3 ab\n", end);
    EXPECT_STREQ(table[1], "short");
    EXPECT_EQ(table[2], nullptr);
    EXPECT_EQ(table[3], nullptr); // 6 + 3 bytes pass the end
    EXPECT_LE(cursor, end);
    // The first byte after the end still has the fill value, so nothing was written past it.
    EXPECT_EQ(pool[8], 0xAA);
}

TEST_F(LangTextTest, AmericanEnglishReplacesWhatItHas)
{
    root.Write("text\\english.txt", "1 colour\n2 centre\n");
    // The American file has only id 1, so id 2 must keep its English text.
    root.Write("text\\american.txt", "1 color\n");
    gLanguageIdTable = table;
    RyLangCurrent = 3;
    RyLangTerritory = 2;
    // The load takes its file name from the recorded game language, so the engine's language has
    // to be recorded first.
    Language_Record(3, 0);
    LangText_Load("text", &cursor, pool.data() + pool.size(), 16);
    EXPECT_STREQ(table[1], "color");
    EXPECT_STREQ(table[2], "centre");
    EXPECT_EQ(reinterpret_cast<uintptr_t>(cursor) % 4, 0u);
    // Another region keeps the English text.
    for (const char*& t : table)
        t = nullptr;
    // The table was emptied above, so "colour" can only come from this second load, which skips
    // the American file.
    RyLangTerritory = 1;
    LangText_Load("text", &cursor, pool.data() + pool.size(), 16);
    EXPECT_STREQ(table[1], "colour");
}

TEST(SecondaryFont, ALevelWithoutItsOwnFontChangesNothing)
{
    // A world made this way starts with its members zeroed, so its secondary font is null.
    auto world = std::make_unique<WorldInfo>();
    const GUITextState before = GUIText_State();
    EXPECT_EQ(GameText_BeginSecondaryFont(world.get()), 0);
    GameText_EndSecondaryFont(world.get());
    EXPECT_EQ(GUIText_State().overrideFont, before.overrideFont);
    EXPECT_EQ(GUIText_State().horizontalScale, before.horizontalScale);
    EXPECT_EQ(GameText_BeginSecondaryFont(nullptr), 0);
    EXPECT_EQ(TextUnit_AlwaysZero(), 0);
}

// The secondary font's wide space advance holds only between the two calls; the main font's text after
// them is spaced as before.
TEST(SecondaryFont, TheWideSpaceAdvanceEndsWithTheSecondaryFont)
{
    // Both states are global and are copied whole, since the test changes the main font and the
    // space advance.
    const RyQFntState savedFont = ryQFntState;
    const GUITextState savedText = GUIText_State();
    gui::test::TestFont main(16.0f), secondary(16.0f);
    GUIText_State().mainFont = &main.font;
    // Starts from a value other than the secondary font's 24, so the check after the end can tell
    // restored from left over.
    ryQFntState.spaceWidth = 0.0f;
    auto world = std::make_unique<WorldInfo>();
    world->secondaryFont = &secondary.font;
    ASSERT_EQ(GameText_BeginSecondaryFont(world.get()), 1);
    EXPECT_EQ(ryQFntState.spaceWidth, 24.0f);
    EXPECT_EQ(GUIText_State().overrideFont, &secondary.font);
    GameText_EndSecondaryFont(world.get());
    EXPECT_EQ(ryQFntState.spaceWidth, 0.0f);
    // The end sets the main font as the override and does not clear it to null.
    EXPECT_EQ(GUIText_State().overrideFont, &main.font);
    ryQFntState = savedFont;
    GUIText_State() = savedText;
}

} // namespace
