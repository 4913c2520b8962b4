/*
 * Checks GUI text, string tables, fonts, assets and panels by what they record instead of by a
 * picture. In the text tests a DrawnText watches two test fonts, and Runs() moves its records into
 * a list that is read run by run, as one string or as lines. The code under test works on global
 * state, so the fixtures put known values in place beforehand and restore or reset them
 * afterwards. The object tests also write GUI files to a temporary root and load them through a
 * GameGUIThing. The panel tests read colours back from the dynamic vertex buffer.
 */
#include "gameapi/gui/GUITextPrint.h"

#include "gameapi/memory/MemoryManager.h"
#include "gameapi/gui/DrawnTextTestSupport_test.h"
#include "gameapi/gui/GUIAsset.h"
#include "sample/writers/GUIBlockWriter.h"
#include "gameapi/gui/GUIFont.h"
#include "gameapi/gui/GUIPanel.h"
#include "gameapi/gui/GUIStringTable.h"
#include "gameapi/gui/GUIText.h"
#include "gameapi/gui/GUITestFont_test.h"
#include "gameapi/gui/GUIThing.h"
#include "gameapi/gui/PlayEngine.h"
#include "ry2api/ry3d/rybuiltindata.h"
#include "ry2api/ry3d/ryqfonttext.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/rylang.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rystring.h"
#include "ry2api/rycore/rystringbank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using gui::test::TestFont;

// One recorded draw call: the font that drew it, its characters, the colour word, the position and
// the horizontal scale.
struct DrawnRun {
    RyQFnt* font;
    std::string text;
    uint32_t colour;
    float x, y, horizontal;
};
// What the quick font drew while a test runs.
gui::test::DrawnText* gDrawn = nullptr;
// Grows until a test clears it, so a test that prints twice clears it in between to see the second
// print alone.
std::vector<DrawnRun> gDrawnRuns;

// The runs drawn so far (a test may erase them).
std::vector<DrawnRun>& Runs()
{
    // Takes over the recorder's runs and empties it, so that a second call doesn't add the same
    // runs again. Clearing the returned list therefore forgets everything drawn so far.
    if (gDrawn) {
        for (const gui::test::DrawnText::Run& r : gDrawn->Runs())
            gDrawnRuns.push_back({r.font, r.text, r.colour, r.x, r.y, r.horizontal});
        gDrawn->Runs().clear();
    }
    return gDrawnRuns;
}

std::string Drawn()
{
    // Joined in drawing order with no separators, so "AB" may be one run or two; tests that care
    // about the split look at Runs().
    std::string all;
    for (const DrawnRun& r : Runs())
        all += r.text;
    return all;
}

// Lines of a box: runs grouped by their y.
std::vector<std::string> Lines()
{
    std::vector<std::pair<float, std::string>> lines;
    for (const DrawnRun& r : Runs()) {
        // Exact float equality is enough here, because the runs of one printed line all get the
        // same y. Lines come out in the order in which they were first drawn.
        auto it = std::find_if(lines.begin(), lines.end(), [&](auto& l) { return l.first == r.y; });
        if (it == lines.end())
            lines.push_back({r.y, r.text});
        else
            it->second += r.text;
    }
    std::vector<std::string> out;
    for (auto& l : lines)
        out.push_back(l.second);
    return out;
}

// Gives each test a fresh text state with a main font, a recorder on both fonts and an empty list
// of runs.
class GUITextTestBase : public testing::Test {
protected:
    void SetUp() override
    {
        // The globals are saved before anything below overwrites them.
        savedState_ = GUIText_State();
        savedQFnt_ = ryQFntState;
        savedLanguage_ = RyLangGetCurrent();
        // The reset comes before the main font is set, since it replaces the whole record.
        GUIText_State() = GUITextState_Initial();
        GUIText_State().mainFont = &main_.font;
        drawn_.Watch(main_);
        drawn_.Watch(button_);
        gDrawn = &drawn_;
        gDrawnRuns.clear();
        // A fixed language keeps the results apart from whatever was current before; the Japanese
        // box test changes it to 0.
        RyLangSetCurrent(2);
        // Screen units: lines a small step down the screen.
        ryQFntState.yUnit = -0.01f;
        ryQFntState.xUnit = 0.01f;
    }
    void TearDown() override
    {
        // The text state points at fonts that are members of this fixture, so it must be put back
        // before they are destroyed.
        GUIText_State() = savedState_;
        ryQFntState = savedQFnt_;
        RyLangSetCurrent(savedLanguage_);
        gDrawn = nullptr;
        gDrawnRuns.clear();
    }
    // The measured width of the text in the main font at scale 1.
    float Width(const char* text)
    {
        // Follows the steps of GUIText_PrintEx: expand the markup, convert to glyphs, set the
        // scale, measure. The result can so be compared with what a print or a box measures.
        char expanded[kGUITextBytes];
        GUIText_ExpandMarkup(text, expanded);
        uint16_t glyphs[kGUITextGlyphs];
        GUIText_ToGlyphs(expanded, glyphs, &main_.font);
        // The same flag word that a print pushes when digits are not of fixed width. It has to be
        // popped again, or later measurements would run under it.
        RyQFntPushFlags(2);
        RyQFntSetScale(&main_.font, 1.0f, 1.0f);
        const float w = RyQFontTextWidth(&main_.font, glyphs);
        RyQFntPopFlags();
        return w;
    }
    void Print(const char* text, int32_t limit = -1, char end = 0, float x = 0, float y = 0)
    {
        // White at alpha 128 and scale 1, with no alignment flags, so the line is centred on x.
        GUIText_PrintEx(text, x, y, 1, 1, 1, 1, 0, 255, 255, 255, 128, limit, end);
    }

    // Both fonts are equally high, so the height ratio in GUIText_DrawRun is 1 and a button run's
    // recorded scale shows what the printer chose.
    TestFont main_{16.0f};
    TestFont button_{16.0f};
    gui::test::DrawnText drawn_;
    GUITextState savedState_;
    RyQFntState savedQFnt_;
    int32_t savedLanguage_ = 2;
};

using GUITextPrintTest = GUITextTestBase;

// A limit of 0 must leave the last sizes alone, any other limit ends the line with the end
// character, and positions count up to 2 on either side.
TEST_F(GUITextPrintTest, LimitsEndCharacterAndPositionRange)
{
    Print("Hello");
    const float width = GUIText_State().lastLineWidth;
    EXPECT_GT(width, 0.0f);
    Runs().clear();
    // Returns before the sizes are reset, which is why the width of "Hello" is still there.
    Print("Hi", 0);
    EXPECT_TRUE(Runs().empty());
    EXPECT_EQ(GUIText_State().lastLineWidth, width) << "a limit of 0 keeps the last line's sizes";
    // The count reaches 3 after "l", and "_" then joins the same pending run.
    Print("Hello", 3, '_');
    EXPECT_EQ(Drawn(), "Hel_");

    struct Case {
        float x, y;
        bool drawn;
    } cases[] = {{2.0f, 0, true}, {2.01f, 0, false}, {0, -2.01f, false}, {-2.0f, -2.0f, true}};
    // The limits themselves still draw: 2.0 and -2.0 pass, while 2.01 and -2.01 are refused.
    for (const Case& c : cases) {
        Runs().clear();
        Print("A", -1, 0, c.x, c.y);
        EXPECT_EQ(!Runs().empty(), c.drawn) << c.x << " " << c.y;
    }
}

TEST_F(GUITextPrintTest, ColourCodesTakeThePaletteAndCountOneCharacter)
{
    // "~1" and "~~" both change the colour word, so each closes the run before it and three runs
    // remain.
    Print("A~1B~~C");
    ASSERT_EQ(Runs().size(), 3u);
    EXPECT_EQ(Runs()[0].text, "A");
    // Each channel of 255 is shifted to 127, 0x7F, and alpha 128 stays 0x80 in the top byte.
    EXPECT_EQ(Runs()[0].colour, 0x807F7F7Fu) << "white, halved, alpha 128";
    EXPECT_EQ(Runs()[1].text, "B");
    // Red sits in the lowest byte; the palette entry is used as stored because colours are halved.
    EXPECT_EQ(Runs()[1].colour, 0x80000080u) << "palette red at half intensity";
    EXPECT_EQ(Runs()[2].colour, 0x807F7F7Fu);

    Runs().clear();
    // "A" counts 1, the code 2 and "B" 3, so the loop ends before "C".
    Print("A~1BC", 3);
    EXPECT_EQ(Drawn(), "AB") << "the code counts as one character";

    Runs().clear();
    // With all three channels at 0 both digits give the caller's own word, where alpha 100 is
    // 0x64.
    GUIText_PrintEx("A~1B~2C", 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 100, -1, 0);
    for (const DrawnRun& r : Runs())
        EXPECT_EQ(r.colour, 0x64000000u) << "black at the caller's alpha";

    Runs().clear();
    // The word after "~x" equals the current one, so the text keeps its colour and the two code
    // characters are not drawn.
    Print("A~xB");
    for (const DrawnRun& r : Runs())
        EXPECT_EQ(r.colour, 0x807F7F7Fu) << "a code outside the palette keeps the caller's colour";
    Runs().clear();
    // The lone "~" ends the loop, yet the pending "AB" is still drawn afterwards.
    Print("AB~");
    EXPECT_EQ(Drawn(), "AB");
}

TEST_F(GUITextPrintTest, ButtonTokensDrawInTheButtonFontAtTheirOwnScale)
{
    // Without a button font the button run would be drawn in the main font and the font checks
    // below would fail.
    GUIText_State().buttonFont = &button_.font;
    char expanded[kGUITextBytes];
    // The name is compared without regard to case, and surplus brackets are skipped.
    for (const char* token : {"[[logo]]", "[[LOGO]]", "[[[logo]]]"}) {
        GUIText_ExpandMarkup(token, expanded);
        EXPECT_STREQ(expanded, "\xD5\x80") << token << ": U+0540";
    }
    // The hook renames tokens before the lookup.
    GUIText_SetTokenHook([](char* name) {
        // The new name is written over the old one in the work buffer of GUIText_TokenText, so it
        // must fit there.
        if (RyStrICmp(name, "accept") == 0)
            std::strcpy(name, "logo");
    });
    const float measured = [&] {
        // The two scales, 2 and 1, differ on purpose: the button takes (2 + 1) / 2 = 1.5 and the
        // text is rescaled to fill the remaining width. Left alignment at x 0 makes the first run
        // start at 0, so run ends can be compared with the line's width.
        GUIText_PrintEx("[[accept]] go", 0, 0, 1, 2, 1, 1, GUITextAlign::kLeft, 255, 255, 255, 128, -1, 0);
        return GUIText_State().lastLineWidth;
    }();
    ASSERT_EQ(Runs().size(), 2u);
    EXPECT_EQ(Runs()[0].font, &button_.font);
    EXPECT_FLOAT_EQ(Runs()[0].horizontal, 1.5f) << "the average of the two scales";
    EXPECT_EQ(Runs()[1].font, &main_.font);
    EXPECT_EQ(Runs()[1].text, " go");
    EXPECT_NE(Runs()[1].horizontal, 2.0f) << "the text is rescaled";
    // The line keeps its measured width: the runs end where it ends.
    RyQFntPushFlags(2);
    uint16_t glyphs[8];
    GUIText_ToGlyphs(" go", glyphs, &main_.font);
    // Measures the second run under the flag word and horizontal scale it was drawn with.
    RyQFntSetScale(&main_.font, Runs()[1].horizontal, 1);
    const float textWidth = RyQFontTextWidth(&main_.font, glyphs);
    RyQFntPopFlags();
    // The second run's start plus its own width is the line's end. The small tolerance allows for
    // float rounding in the rescaling.
    EXPECT_NEAR(Runs()[1].x + textWidth, measured, 1e-3f);
    EXPECT_EQ(Runs()[1].colour, 0x807F7F7Fu);
}

TEST_F(GUITextPrintTest, ButtonGlyphTextIsColouredExceptForTheBareGlyphs)
{
    char out[16];
    // Code 6 is 0x53D in the pad table, put between "~0" and "~~".
    EXPECT_EQ(GUIText_ButtonGlyphText(6, out, sizeof out), 1);
    EXPECT_STREQ(out, "~0\xD4\xBD~~") << "U+053D";
    // Code 8 has a 0 in the table. The text must come back empty, not with the previous call's
    // bytes.
    EXPECT_EQ(GUIText_ButtonGlyphText(8, out, sizeof out), 0);
    EXPECT_STREQ(out, "");
    // 0x541 + (257 - 256) is 0x542, written without colour codes.
    EXPECT_EQ(GUIText_ButtonGlyphText(257, out, sizeof out), 1);
    EXPECT_STREQ(out, "\xD5\x82");
    // A capacity of 4 holds three bytes and the terminator.
    EXPECT_EQ(GUIText_ButtonGlyphText(129, out, 4), 1);
    EXPECT_EQ(std::strlen(out), 3u) << "cut to the capacity";
}

TEST_F(GUITextPrintTest, ExpansionStopsShortOfTheBuffer)
{
    // Far longer than the buffer, so the expansion stops before it gets to the token at the end.
    std::string text(2000, 'x');
    text += "[[logo]]";
    char expanded[kGUITextBytes];
    GUIText_ExpandMarkup(text.c_str(), expanded);
    // Each step adds one byte here, so the text ends exactly at the stop.
    EXPECT_EQ(std::strlen(expanded), kGUITextExpandStop);
    std::string marks;
    // Each mark becomes four bytes with its space, so the stop at 480 is reached after 120 of the
    // 400 marks.
    for (int i = 0; i < 400; ++i)
        marks += "\xE3\x80\x82"; // U+3002 gains a space after it
    GUIText_ExpandMarkup(marks.c_str(), expanded);
    EXPECT_LT(std::strlen(expanded), kGUITextBytes);
    EXPECT_EQ(std::string(expanded).substr(0, 4), "\xE3\x80\x82 ");
}

using GUITextBoxTest = GUITextTestBase;

TEST_F(GUITextBoxTest, LinesFollowTheBoxWidthTheMaximumAndTheBreaks)
{
    const char* text = "aaaa bbbb cccc dddd";
    const float width = Width(text);
    // The text fills 95% of this box and still breaks in two, while at 85% it stays on one line;
    // the usable width lies between the two.
    GUIText_PrintBoxSimple(text, 0, 0, 1, 1, 1, 1, 0, 255, 255, 255, width / 0.95f, 0);
    EXPECT_EQ(Lines().size(), 2u);
    Runs().clear();
    GUIText_PrintBoxSimple(text, 0, 0, 1, 1, 1, 1, 0, 255, 255, 255, width / 0.85f, 0);
    EXPECT_EQ(Lines().size(), 1u);

    std::string longText;
    for (int i = 0; i < 40; ++i)
        longText += "word ";
    const float longWidth = Width(longText.c_str());
    // The box is a thirtieth of the text's width, so the words need more lines than are allowed.
    // Asking for 20 still gives 15, the value of kGUITextBoxLines.
    for (int32_t max : {15, 20}) {
        Runs().clear();
        GUIText_PrintBoxSimple(longText.c_str(), 0, 0, 1, 1, 1, 1, 0, 255, 255, 255, longWidth / 30, max);
        EXPECT_EQ(Lines().size(), 15u) << max;
    }

    Runs().clear();
    // The break is a backslash and the letter n, two characters, not a line feed. It starts a new
    // line even with a maximum of 1, and the limit of 7 runs across lines: 5 characters for
    // "Hello" and 2 for "Wo".
    GUIText_PrintBoxEx("Hello\\nWorld", 0, 0, 1, 1, 1, 1, 0, 255, 255, 255, 10, 1, nullptr, false, 128, 7, 0, false);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Hello", "Wo"}));

    Runs().clear();
    // A break at the very end adds no empty line.
    GUIText_PrintBoxSimple("Alone\\n", 0, 0, 1, 1, 1, 1, 0, 255, 255, 255, 10, 0);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Alone"}));
}

TEST_F(GUITextBoxTest, ShrinksToFitAndMeasuresWithoutDrawing)
{
    // One word without a place to break, so a box of half its width can't be met by wrapping.
    const float width = Width("Unbreakable");
    GUITextBoxMetrics metrics{};
    // Measuring reports through the metrics and the text state and draws no runs. The text state
    // gets the box's width, while the metrics keep the word's full width.
    GUIText_PrintBoxEx("Unbreakable", 0.5f, 0.25f, 1, 1, 1, 1, GUITextAlign::kLeft, 255, 255, 255, width / 2, 1,
                       &metrics, true, 128, -1, 0, true);
    EXPECT_TRUE(Runs().empty());
    EXPECT_FLOAT_EQ(GUIText_State().lastBoxWidth, width / 2);
    EXPECT_FLOAT_EQ(metrics.x, 0.5f);
    EXPECT_FLOAT_EQ(metrics.y, 0.25f);
    EXPECT_FLOAT_EQ(metrics.width, width) << "one line: the width as first measured";
    GUIText_PrintBoxEx("Unbreakable", 0, 0, 1, 1, 1, 1, GUITextAlign::kLeft, 255, 255, 255, width / 2, 1, nullptr,
                       false, 128, -1, 0, false);
    ASSERT_EQ(Runs().size(), 1u);
    // A word twice as wide as the box is drawn at half scale.
    EXPECT_FLOAT_EQ(Runs()[0].horizontal, 0.5f);
    // The shrinking must not leak into later prints: the shared scale is back at 1 and carry is
    // off.
    EXPECT_EQ(GUIText_State().horizontalScale, 1.0f);
    EXPECT_EQ(GUIText_State().carry, 0);
}

TEST_F(GUITextBoxTest, JapaneseSplitsNearTheEvenPoint)
{
    RyLangSetCurrent(0);
    std::string text;
    // There are no spaces, so the line has to break between characters.
    for (int i = 0; i < 40; ++i)
        text += "\xE3\x81\x82"; // U+3042
    const float width = Width(text.c_str());
    // The box holds about 40 / 1.5, or 26, characters, so filling the first line would leave the
    // second short.
    GUIText_PrintBoxSimple(text.c_str(), 0, 0, 1, 1, 1, 1, 0, 255, 255, 255, width / 1.5f, 2);
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    const int32_t first = RyUtf8Length(lines[0].c_str());
    // An even split is 20 and 20; the bounds allow 10 characters on either side of it.
    EXPECT_GE(first, 10);
    EXPECT_LE(first, 30);
    // Both lines together hold all 40 characters, so the split neither drops nor repeats one.
    EXPECT_EQ(first + RyUtf8Length(lines[1].c_str()), 40);
}

TEST_F(GUITextBoxTest, BreakSearchesKeepNumbersEllipsesAndCodesWhole)
{
    const char* text = "abc 1.5 x...y ~1z";
    // Offset 5 is the point in "1.5", so the search goes on to the space at 7.
    EXPECT_EQ(GUIText_FindBreakAfter(text, 5), 7) << "no break inside 1.5";
    // Offset 3 is already a space and is returned as it is.
    EXPECT_EQ(GUIText_FindBreakNear(text, 3), 3);
    // Offset 9 is the first point of the ellipsis.
    EXPECT_NE(GUIText_FindBreakNear(text, 9), 9) << "no break inside ...";
    const int32_t at = GUIText_FindBreakAfter(text, 15);
    // The code starts at 14, so a break at 15 would part "~" from its digit.
    EXPECT_NE(text[at - 1], '~');
}

TEST_F(GUITextBoxTest, WrapLinesReplacesBreaksByLineFeeds)
{
    char text[32] = "aaa bbb";
    // A width that isn't positive is refused before the text is touched.
    EXPECT_EQ(GUIText_WrapLines(text, 0), -1);
    EXPECT_STREQ(text, "aaa bbb");
    RyQFntPushFlags(2);
    // The wrapping measures at the font's current scale and flags, so both are set to those that
    // Width uses.
    RyQFntSetScale(&main_.font, 1, 1);
    // The extra 1 keeps the text clearly under the width, as a line must measure less than it.
    EXPECT_EQ(GUIText_WrapLines(text, Width("aaa bbb") + 1), 1);
    EXPECT_STREQ(text, "aaa bbb");
    // The last "b" doesn't fit, so the space before the word becomes a line feed. The length stays
    // the same, which lets the text be changed in place.
    EXPECT_EQ(GUIText_WrapLines(text, Width("aaa bb")), 2);
    EXPECT_STREQ(text, "aaa\nbbb");
    char three[32] = "aaa bbb ccc";
    // No two of the three words fit together, so both spaces are replaced.
    EXPECT_EQ(GUIText_WrapLines(three, Width("aaa bb")), 3);
    EXPECT_STREQ(three, "aaa\nbbb\nccc");
    RyQFntPopFlags();
}

class GUIStringTableTest : public testing::Test {
protected:
    void TearDown() override
    {
        // Both banks are global and hold rows from the test. They are loaded again from a name
        // that no test writes, and bank 0 is left current, as later tests expect.
        for (int32_t bank : {0, 3}) {
            RyStringBankSetCurrent(bank);
            RyStringBankLoad("none", "LABEL", "ENGLISH");
        }
        RyStringBankSetCurrent(0);
        RyLangSetCurrent(saved_);
        // These table names are globals too and would otherwise point later loads at files that
        // are gone.
        gGUIFrameworkStringTables[0] = gGUIFrameworkStringTables[1] = nullptr;
        ry::test::TestFilesClear();
    }
    ry::test::FileLayerRoot files_;
    // Read when the fixture is constructed, before the test body changes the language.
    int32_t saved_ = RyLangGetCurrent();
};

TEST_F(GUIStringTableTest, TablesTakeTheLanguageColumnAndFallBackToTheId)
{
    // The two languages have different words for GEN_OK, so the result shows which column was
    // read.
    ry::test::TestFileWrite("labels.txt", "LABEL PLATFORM TYPE ENGLISH AMERICAN\n"
                                          "GEN_OK All t \"OK\" \"Okay\"\n");
    ry::test::TestFileWrite("system.txt", "LABEL PLATFORM TYPE ENGLISH AMERICAN\n"
                                          "PAD_REMOVED All t \" \" \" \"\n"
                                          "GEN_OK All t \"OK\" \"Okay\"\n");
    // Slot 0 names the system table and slot 1 the label table.
    gGUIFrameworkStringTables[0] = "system.txt";
    gGUIFrameworkStringTables[1] = "labels.txt";
    // Language 3 takes the second column, while 25 has none in these files and gets the English
    // text.
    struct Case {
        int32_t language;
        const char* ok;
    } cases[] = {{3, "Okay"}, {25, "OK"}};
    GameGUIThing gui;
    for (const Case& c : cases) {
        RyLangSetCurrent(c.language);
        // Run again after each language change, since the tables hold the texts found at the last
        // call.
        gui.FixUpStringTableText();
        EXPECT_STREQ(FrameworkLabelTable[2], c.ok) << c.language;
        EXPECT_STREQ(SystemTextTable[70], c.ok) << c.language;
        EXPECT_STREQ(SystemTextTable[56], "PAD_REMOVED") << "a blank row shows the id";
        // Two entries of the system table share one text.
        EXPECT_STREQ(SystemTextTable[53], SystemTextTable[61]);
        // An entry may have no text at all, which is null, whereas an id that the files lack gives
        // the placeholder RyStringBankMissing.
        EXPECT_EQ(FrameworkLabelTable[56], nullptr);
        EXPECT_STREQ(FrameworkLabelTable[0], RyStringBankMissing);
    }
}

// The GUI thing, a font list with a default font, and GUI files read from a
// temporary data root.
class GUITextObjectTest : public GUITextTestBase {
protected:
    void SetUp() override
    {
        // The base goes first because it resets the text state; the GUI thing is then created on
        // top of known settings.
        GUITextTestBase::SetUp();
        PlayEngine_SetLanguagePlatform(2, kGUIPlatformPc);
        gui_ = new GameGUIThing;
    }
    void TearDown() override
    {
        // The GUI thing goes before the assets, because its objects let go of their fonts and
        // bitmaps as they are destroyed and need them alive until then.
        delete gui_;
        GUI_Fonts().assets.DeleteAll();
        GUI_Bitmaps().assets.DeleteAll();
        GUI_PendingAssets().clear();
        // A plain pointer to an asset that has just been deleted, so it is cleared by hand.
        gGUIDefaultFont = nullptr;
        PlayEngine_SetLanguagePlatform(2, kGUIPlatformPc);
        RyStringBankSetCurrent(0);
        RyStringBankLoad("none", "LABEL", "ENGLISH");
        ry::test::TestFilesClear();
        GUITextTestBase::TearDown();
    }
    // One project file with the blocks (asset blocks and a page of objects).
    PageCollection* Load(const std::string& assets, const std::string& objects)
    {
        // Nests the objects in a page, the page in a collection and the collection in the gui
        // block. The assets are written ahead of them, so the objects can find fonts and bitmaps
        // by name.
        const std::string page = GUIBlock("page", {{"Name", "\"P\""}}, "begin\nobjects\n" + objects + "end\n");
        const std::string collection = GUIBlock("collection", {{"Name", "\"C\""}}, "begin\nPages\n" + page + "end\n");
        files_.Write("gui\\t.gix", "FileVersion 40\nbegin\ngui\n" + assets + "begin\nPageCollections\n" + collection +
                                       "end\nend\n");
        return gui_->LoadGUIFile("gui\\t.gix", false, false);
    }
    static std::string Font(const char* name, int32_t platforms, bool isDefault)
    {
        // Platforms is a bit mask: -1 sets each bit, and 1 << 2 stands for platform 2 alone.
        // Language -1 ties the block to no single language.
        return GUIBlock("font", {{"Name", std::string("\"") + name + "\""},
                                 {"FullPath", std::string("\"") + name + ".ft2\""},
                                 {"Platforms", std::to_string(platforms)},
                                 {"DefaultFont", isDefault ? "1" : "0"}, {"EditorOnly", "0"}, {"ForExport", "1"},
                                 {"Language", "-1"}});
    }
    static std::string Text(const char* name, const char* text, const char* font)
    {
        std::string block = GUIBlock("text", {{"Name", std::string("\"") + name + "\""},
                                              {"Text", std::string("\"") + text + "\""}});
        if (!font) {
            // An empty "Font" line: no font named.
        } else {
            // Searching with the line feed in front matches the start of a line. The replacement
            // runs from "Font" up to, but not including, the next line feed. The block must
            // contain such a line.
            const size_t at = block.find("\nFont ");
            block.replace(at + 1, block.find('\n', at + 1) - at - 1, std::string("Font \"") + font + "\"");
        }
        return block;
    }
    // Null both for an unknown name and for an object of another type.
    GUIText* Find(const char* name) { return dynamic_cast<GUIText*>(gui_->FindDrawObject(name)); }

    ry::test::FileLayerRoot files_;
    GameGUIThing* gui_ = nullptr;
};

TEST_F(GUITextObjectTest, TextObjectsTakeTheirFontOrTheDefault)
{
    // The bank must be loaded before the GUI file, because the id's text is expected right after
    // the file is read.
    ry::test::TestFileWrite("bank.txt", "LABEL PLATFORM TYPE ENGLISH\nGEN_OK All t \"Fine\"\n");
    RyStringBankSetCurrent(0);
    ASSERT_EQ(RyStringBankLoad("bank.txt", "LABEL", "ENGLISH"), 1);
    // "Ps2Only" exists for platform 2 alone.
    ASSERT_NE(Load(Font("Main", -1, true) + Font("Ps2Only", 1 << 2, false),
                   Text("other", "GEN_OK", "Ps2Only") + Text("plain", "hello", nullptr)),
              nullptr);
    // "Main" is marked as the default font, so it should serve the object that names no font as
    // well as the one whose font was not created.
    auto* main = static_cast<GameGUI::GUIFont*>(GUI_Fonts().Find("Main"));
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(gGUIDefaultFont, main);
    EXPECT_EQ(GUI_Fonts().Find("Ps2Only"), nullptr) << "a block for another platform creates nothing";
    GUIText* plain = Find("plain");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->font, main);
    // The values a text object has when its block says nothing about them.
    EXPECT_EQ(plain->smartText, 1);
    EXPECT_EQ(plain->smartTextMaxLines, 1);
    EXPECT_FLOAT_EQ(plain->smartTextMaxWidth, 0.5f);
    EXPECT_STREQ(plain->DisplayText(), "hello") << "no id: the own text";
    GUIText* other = Find("other");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->font, main);
    EXPECT_STREQ(other->DisplayText(), "Fine") << "an id's text right after reading";

    GUIText bare("bare");
    GUIText copy(bare);
    EXPECT_EQ(copy.font, main) << "a copy of an object without a font takes the default";
    // Counted after the two extra objects have taken the font, so the checks below see just the
    // moves of "plain" and "other".
    const int32_t uses = main->useCount;

    // Deleting the font moves its users to the default font asset.
    GameGUI::GUIFont* second = static_cast<GameGUI::GUIFont*>(GUI_Fonts().FindOrCreate("Second", "s", nullptr));
    // Each move takes one use from the main font, and deleting the second font gives both back.
    plain->SetFont(second);
    other->SetFont(second);
    EXPECT_EQ(main->useCount, uses - 2);
    second->Delete();
    EXPECT_EQ(plain->font, main);
    EXPECT_EQ(other->font, main);
    EXPECT_EQ(main->useCount, uses);
    // Reads the font after Delete, which relies on the asset outliving that call.
    EXPECT_EQ(second->useCount, 0);
}

TEST_F(GUITextObjectTest, AssetsAreSharedByNameAndPathAndReleasedLate)
{
    auto bitmap = [](const char* name, const char* path) {
        return GUIBlock("bitmap", {{"Name", std::string("\"") + name + "\""},
                                   {"FullPath", std::string("\"") + path + "\""},
                                   {"EditorOnly", "0"}, {"ForExport", "1"}, {"Language", "-1"}, {"Platforms", "-1"}});
    };
    const std::string panel = GUIBlock("panel", {{"Name", "\"p1\""}, {"Bitmap", "\"B\""}}) +
                              GUIBlock("panel", {{"Name", "\"p2\""}, {"Bitmap", "\"B\""}});
    // The same name and path share one bitmap; the same name with another path makes a second one.
    // Three blocks therefore give two assets.
    ASSERT_NE(Load(bitmap("B", "a") + bitmap("B", "a") + bitmap("B", "other"), panel), nullptr);
    ASSERT_EQ(GUI_Bitmaps().assets.count, 2);
    EXPECT_TRUE(GUI_PendingAssets().empty()) << "the file's load loads its assets";
    auto* b = static_cast<GUIBitmap*>(GUI_Bitmaps().assets.First());
    auto* p1 = dynamic_cast<GUIPanel*>(gui_->FindDrawObject("p1"));
    auto* p2 = dynamic_cast<GUIPanel*>(gui_->FindDrawObject("p2"));
    ASSERT_TRUE(p1 && p2);
    // Of two bitmaps named "B" the panels get the first in the list.
    EXPECT_EQ(p1->bitmap, b);
    EXPECT_EQ(b->useCount, 2);
    EXPECT_FLOAT_EQ(p1->scale[0], 0.1f);

    GUIAsset* other = static_cast<GUIAsset*>(ISerialiseList::Next(b));
    // Puts both assets in the pending list by hand, to show what becomes of it when one of them is
    // destroyed.
    GUI_PendingAssets() = {b, other}; // as a load in progress holds them
    b->Delete();
    // Unlike a deleted font, a deleted bitmap has no default to hand over, so its panels end up
    // with none.
    EXPECT_EQ(p1->bitmap, nullptr);
    EXPECT_EQ(p2->bitmap, nullptr);
    EXPECT_EQ(GUI_Bitmaps().assets.count, 1);
    // The asset leaves the list of bitmaps at once but waits among the deferred deletes. The count
    // is still 1 before each of the four updates and falls to 0 after the last.
    for (int update = 1; update <= 4; ++update) {
        ASSERT_EQ(gui_->deferredDeletes.count, 1) << update;
        gui_->UpdateFrame(0.0f);
    }
    EXPECT_EQ(gui_->deferredDeletes.count, 0) << "destroyed on the fourth update";
    ASSERT_EQ(GUI_PendingAssets().size(), 1u) << "a destroyed asset leaves the pending loads";
    EXPECT_EQ(GUI_PendingAssets()[0], other);
    GUI_LoadPendingAssets(); // reaches only the living asset
    EXPECT_TRUE(GUI_PendingAssets().empty());

    GUIDrawObject** found = nullptr;
    // Objects are collected by type name. The array is allocated for the caller, who frees it.
    EXPECT_EQ(gui_->CollectDrawObjects("ClipPage", &found, nullptr, false), 1);
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found[0]->Name(), "P");
    RyMemFree(0, found);
    // A pointer that isn't null, so the check below proves that the call itself writes null when
    // it finds nothing.
    found = reinterpret_cast<GUIDrawObject**>(&found);
    EXPECT_EQ(gui_->CollectDrawObjects("nothing", &found, nullptr, false), 0);
    EXPECT_EQ(found, nullptr);
    // Without a place for the array the call just counts, here the two panels.
    EXPECT_EQ(gui_->CollectDrawObjects("panel", nullptr, nullptr, false), 2);
}

TEST(GUIMemPoolTest, SmallBlocksGoToTheirSizeClassAtEightBytesOrMore)
{
    // The pool carves its blocks out of this range, which is given by the addresses of a start and
    // an end pointer.
    alignas(16) static uint8_t buffer[4096];
    uint8_t* cursor = buffer;
    uint8_t* end = buffer + sizeof buffer;
    MemoryManager pool("gui test pool");
    MemoryManager_SetRange(&pool, &cursor, &end);
    void* block = MemoryManager_Alloc(&pool, 8, 4);
    ASSERT_NE(block, nullptr);
    // Frees an 8-byte block with the size 3. The size is rounded up to 8 for the filing, so the
    // block goes to class 1 and the next request for 8 bytes finds it.
    GUIMemPool_Free(&pool, block, 3, 0);
    EXPECT_EQ(pool.poolCounts[1], 1) << "3 bytes are filed at the aligned size 8, class 1";
    EXPECT_EQ(pool.poolCounts[0], 0);
    EXPECT_EQ(MemoryManager_Alloc(&pool, 8, 4), block) << "the next 8-byte block comes from that class";
    GUIMemPool_Free(nullptr, block, 3, 0); // no pool: nothing
}

TEST_F(GUITextObjectTest, ButtonFontsFollowThePlatformAndThePad)
{
    char file[256];
    GUIButtonFonts_DefaultFileName(file, sizeof file);
    EXPECT_STREQ(file, "framework-data\\gui\\Font\\buttons_PC");
    // The sets are global and are put back at the end. The checks in this test are all EXPECT, so
    // a failed one doesn't skip that step.
    GUIButtonFontSet saved[kButtonSets];
    for (int32_t s = 0; s < kButtonSets; ++s)
        saved[s] = GUIButtonFonts_Set(s);
    TestFont logitech(16), standard(16);
    // The tests use slot 3 throughout, and a set with nothing in that slot falls back to the
    // default set.
    GUIButtonFonts_Set(kButtonSetDefault).copies[3] = &standard.font;
    GUIButtonFonts_Set(kButtonSetLogitech).copies[3] = &logitech.font;
    EXPECT_EQ(GUIButtonFonts_ForDevice(7, 3), &logitech.font) << "Precision";
    EXPECT_EQ(GUIButtonFonts_ForDevice(1, 3), &standard.font) << "XBox";
    EXPECT_EQ(GUIButtonFonts_ForDevice(0, 3), &standard.font) << "no pad";
    EXPECT_EQ(GUIButtonFonts_ForDevice(5, 3), &standard.font) << "the PS set has no copy";

    // Widths: a GUI font twice the button font's height.
    TestFont big(32);
    auto* font = static_cast<GameGUI::GUIFont*>(GUI_Fonts().FindOrCreate("F", "f", nullptr));
    font->layerFonts[3] = &big.font;
    GUIButtonFonts_Load(0);
    float advance;
    // The advance is a float kept in a word of the glyph record, so its bits are copied out
    // instead of being converted.
    std::memcpy(&advance, &big.glyphs[128].words[2], 4);
    EXPECT_FLOAT_EQ(advance, 40.0f);
    // The big font lives on this test's stack, while the asset stays in the list until TearDown.
    // The pointer has to be cleared before the test returns.
    font->layerFonts[3] = nullptr;
    for (int32_t s = 0; s < kButtonSets; ++s)
        GUIButtonFonts_Set(s) = saved[s];
}

TEST_F(GUITextObjectTest, BoxedObjectsDrawInTheirLayerFontWithHalfTheColourAlpha)
{
    GameGUI::GUIFont asset; // outlives the object, which lets go of its font as it goes
    GUIText object("t");
    GUIString_Assign(&object.text, "A~1B", 4);
    object.SetFont(&asset);
    uint32_t colour = 0xFE204080u; // alpha 254, blue 0x20, green 0x40, red 0x80

    object.Draw(RyMtxIdentity, colour);
    EXPECT_TRUE(Runs().empty()) << "a font without a copy for the layer draws nothing";

    // The slot is worked out from the object's own render order, so the test doesn't depend on the
    // default order.
    asset.layerFonts[GUIFont_Layer(object.RenderOrder())] = &main_.font;
    object.Draw(RyMtxIdentity, colour);
    ASSERT_EQ(Runs().size(), 2u);
    EXPECT_EQ(Drawn(), "AB") << "markup is read in boxed text";
    for (const DrawnRun& r : Runs())
        EXPECT_EQ(r.font, &main_.font) << "the object's font stands in for the current one";
    // Alpha 254 is halved to 127, 0x7F. The channels are halved as well: red 0x80 to 0x40, green
    // 0x40 to 0x20, blue 0x20 to 0x10.
    EXPECT_EQ(Runs()[0].colour, 0x7F102040u) << "the caller's colour at half the colour word's alpha";
    EXPECT_NE(Runs()[1].colour & 0xFFFFFFu, Runs()[0].colour & 0xFFFFFFu) << "the palette colour";
    // Drawing borrows the override slot to put the object's font in place, so it must be null
    // again afterwards.
    EXPECT_EQ(GUIText_State().overrideFont, nullptr) << "the override font is given back";
    EXPECT_EQ(ryQFntState.mode, 4) << "the 3-D text mode stays";
    EXPECT_EQ(ryQFntState.flagCount, savedQFnt_.flagCount) << "the flag word is popped";

    Runs().clear();
    // With the list empty and the default cleared, there is no font left for the object to take.
    object.SetFont(nullptr);
    ASSERT_EQ(GUI_Fonts().assets.First(), nullptr);
    gGUIDefaultFont = nullptr;
    object.Draw(RyMtxIdentity, colour);
    EXPECT_TRUE(Runs().empty()) << "no font asset anywhere: nothing drawn";
}

TEST_F(GUITextObjectTest, FontLoadsTheNameWithoutItsExtension)
{
    GameGUI::GUIFont font;
    // A missing file: the built-in font stands in, so the texts still show.
    EXPECT_EQ(font.Load("gui\\font\\missing.ext"), 1);
    EXPECT_NE(font.baseFont, nullptr);
    EXPECT_NE(font.layerFonts[0], nullptr);
    // The built-in font's bytes are written under the requested name with "_RUV.ft2" in place of
    // its extension. The size is passed because font data can contain zero bytes.
    files_.Write("gui\\font\\main_RUV.ft2",
                 std::string(reinterpret_cast<const char*>(kRyBuiltInFont), kRyBuiltInFontSize));
    EXPECT_EQ(font.Load("gui\\font\\main.ext"), 1);
    // The path is kept as it was given, extension included.
    EXPECT_STREQ(font.fullPath.Text(), "gui\\font\\main.ext");
    EXPECT_NE(font.baseFont, nullptr);
    EXPECT_EQ(gui_->skipCounter, 6);
}

} // namespace

#include "gameapi/framework/FrameworkWorldDraw.h"
#include "ry2api/ry3d/PC/rydevice_pc.h"
#include "ry2api/ry3d/RyRenderCoreSupport_test.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryprim.h"
#include "ry2api/ry3d/ryrenderstate.h"
#include "ry2api/rymesh/ryrendermesh.h"
#include "ry2api/ry3d/RyPrimBatchTest_test.h"
#include "ry2api/ry3d/ryviewstack.h"

namespace {

class GUIPanelDrawTest : public ry::test::PrimBatchTest {
protected:
    void SetUp() override
    {
        PrimBatchTest::SetUp();
        // Turned off so that halved colours in the vertices come from the panel and not from the
        // primitive code.
        g_PrimContext[0].halveColours = 0;
        // There is one material per layer, 16 in all, so a panel finds one whichever layer it
        // draws in.
        for (int i = 0; i < 16; ++i) {
            GUI_DrawResources().quadMaterials[i] = &material_;
            GUI_DrawResources().alphaMaskMaterials[i] = &material_;
        }
    }
    void TearDown() override
    {
        // The resources point at the fixture's material and must not keep it after the test.
        GUI_DrawResources() = GUIDrawResources{};
        gGUIDrawLayer = 0;
        PrimBatchTest::TearDown();
    }
    // The colour (or normal) words of the vertices written, in the render core's order.
    static std::vector<uint32_t> Colours(uint32_t format, bool normals = false)
    {
        const PrimVertexFormat& f = g_PrimVertexFormats[format];
        std::vector<uint32_t> out;
        // Steps through the bytes written so far one vertex at a time; an incomplete vertex at the
        // end is left out. The format must be the one the panel drew with, or the offsets would be
        // wrong.
        for (uint32_t at = 0; at + f.stride <= ryDynamicVertexBuffer.used; at += f.stride) {
            uint32_t c;
            std::memcpy(&c, ryDynamicVertexBuffer.base + at + (normals ? f.normal : f.colour), 4);
            out.push_back(c);
        }
        return out;
    }
    ry::test::FrameMemory memory_;
};

TEST_F(GUIPanelDrawTest, FlatAndBitmapPanelsPassTheirColours)
{
    GUIPanel panel;
    EXPECT_FLOAT_EQ(panel.scale[1], 0.1f);
    // The colour word has red in its lowest byte, whereas the vertex word has blue there, so the
    // same colour reads 0xC8FF8040 below.
    uint32_t colour = 200u << 24 | 64u << 16 | 128u << 8 | 255u;
    panel.Draw(RyMtxIdentity, colour);
    auto flat = Colours(5);
    ASSERT_EQ(flat.size(), 4u);
    EXPECT_EQ(flat[0], 0xC8FF8040u) << "alpha 200, red 255, green 128, blue 64";
    // Twice 200 is 400, which is held at 255.
    EXPECT_EQ(Colours(5, true)[0], 0xFF000000u) << "the normal word's alpha: twice 200, at most 255";
    EXPECT_EQ(RyViewStackDepth(2), 0) << "the view state is popped again";

    // Empties the buffer so that the next check sees the vertices of the next draw alone.
    ryDynamicVertexBuffer.used = 0;
    GUIBitmap bitmap;
    bitmap.texture = 1;
    for (RYMTL*& m : bitmap.layerMaterials)
        m = &material_;
    panel.SetBitmap(&bitmap);
    panel.Draw(RyMtxIdentity, colour);
    auto textured = Colours(37);
    ASSERT_EQ(textured.size(), 4u);
    // With a bitmap the channels are halved: 255 to 127, 128 to 64 and 64 to 32.
    EXPECT_EQ(textured[0] & 0xFFFFFFu, 0x7F4020u) << "red 127, green 64, blue 32";
    colour = 100u << 24 | 0xFFFFFFu;
    ryDynamicVertexBuffer.used = 0;
    panel.Draw(RyMtxIdentity, colour);
    // Here the doubling stays under 255, so it shows without the cap.
    EXPECT_EQ(Colours(37, true)[3], 200u << 24) << "alpha 100 doubled";
    colour = 200u << 24 | 64u << 16 | 128u << 8 | 255u;
    panel.SetBitmap(nullptr);
    for (RYMTL*& m : bitmap.layerMaterials)
        m = nullptr;
    bitmap.texture = 0;

    ryDynamicVertexBuffer.used = 0;
    // Clears the alpha byte and keeps the channels.
    colour &= 0xFFFFFFu;
    panel.Draw(RyMtxIdentity, colour);
    EXPECT_EQ(ryDynamicVertexBuffer.used, 0u) << "alpha 0 draws nothing";
    panel.panelFlags = 2;
    panel.Draw(RyMtxIdentity, colour);
    EXPECT_GT(ryDynamicVertexBuffer.used, 0u) << "unless the alpha mask is on";
}

TEST_F(GUIPanelDrawTest, TheCurrentLayerChoosesTheMaterials)
{
    // A copy with the same content at another address, so the check below can tell which slot was
    // used.
    RYMTL layer3 = material_;
    GUI_DrawResources().quadMaterials[3] = &layer3;
    GUIPanel panel;
    // Sets the whole render-order byte. With that value the panel takes the current draw layer, 3
    // here, in place of an order of its own.
    panel.flags |= 0xFFu << GUIFlags::kRenderOrderShift;
    gGUIDrawLayer = 3;
    uint32_t colour = 0xFFFFFFFFu;
    panel.Draw(RyMtxIdentity, colour);
    EXPECT_EQ(g_PrimContext[0].material, &layer3);
    // Orders outside 0 to 15 are held at the nearest end, which keeps them within the 16
    // materials.
    EXPECT_EQ(GUIQuad_RenderOrder(40), 15);
    EXPECT_EQ(GUIQuad_RenderOrder(-7), 0);
}

} // namespace
