/*
 * Builds text tables from small string-bank files written by the tests and checks which text,
 * placeholder or font each id and language gives. The usual path is to write a file, load it into
 * bank 0, build the table in the fixture's buffer and then ask by id. The bank has to be loaded
 * before the build, because the table stores the text pointers found at that moment. Language,
 * fonts and banks are global, so the fixture puts the first two back and empties the banks around
 * every test.
 */
#include "game/hud/KuboapiText.h"

#include "gameapi/framework/FrameworkText.h"
#include "gameapi/gui/GUIAsset.h"
#include "gameapi/gui/GUIString.h"
#include "ry2api/ry3d/rybuiltindata.h"
#include "ry2api/rycore/ryqfnt.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/ryframe.h"
#include "ry2api/rycore/rylang.h"
#include "ry2api/rycore/rystringbank.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

class KuboapiTextTest : public ::testing::Test {
protected:
    ry::test::FileLayerRoot files_;
    // One mebibyte shared by whatever a test builds. The cursor moves on with each table or font
    // taken, while the end stays. The buffer is declared first because the two pointers below are
    // initialised from it.
    std::vector<uint8_t> buffer_ = std::vector<uint8_t>(1 << 20); // room for a real font
    uint8_t* cursor_ = buffer_.data();
    uint8_t* end_ = buffer_.data() + buffer_.size();
    KuboapiText text_;
    // These saved values are member initialisers, so they are read before SetUp or a test body can
    // change anything.
    int32_t savedLanguage_ = RyLangGetCurrent();
    RyQFnt* savedFont_ = gKuboCurrentFont;
    const void* savedRyFont_ = RyCurrentFont;
    RyQFnt* savedMainFont_ = gFrameworkFonts.mainFont;
    RyQFnt* savedButtonFont_ = gFrameworkFonts.buttonFont;
    float savedFontScale_ = gFrameworkFonts.fontScale;

    void SetUp() override
    {
        ry::test::TestFilesClear();
        ClearBanks();
    }
    void TearDown() override
    {
        ClearBanks();
        ry::test::TestFilesClear();
        RyLangSetCurrent(savedLanguage_);
        gKuboCurrentFont = savedFont_;
        RyCurrentFont = savedRyFont_;
        gFrameworkFonts.mainFont = savedMainFont_;
        gFrameworkFonts.buttonFont = savedButtonFont_;
        gFrameworkFonts.fontScale = savedFontScale_;
        // The slot points at text of the bank just emptied, so it is dropped and not restored.
        SystemMenuTextSlot = nullptr;
    }
    static void ClearBanks()
    {
        // Loading a file that does not exist is what empties a bank. Bank 0 and a null context
        // name are left selected, which is what the tests start from.
        for (int b = 0; b < RY_STRING_BANKS; ++b) {
            RyStringBankSetCurrent(b);
            RyStringBankLoad("none", "LABEL", "ENGLISH");
        }
        RyStringBankSetCurrent(0);
        RySetContextName(nullptr);
    }
    // A bank of the API keys (typed for the text table's context) and the
    // extra keys, as the game's data has them.
    static void LoadBank(const std::string& rows)
    {
        ry::test::TestFileWrite("text.txt", "LABEL PLATFORM TYPE ENGLISH\n" + rows);
        RyStringBankSetCurrent(0);
        // An ASSERT in a helper returns from the helper only, so a failed load is reported but the
        // calling test still runs on.
        ASSERT_GT(RyStringBankLoad("text.txt", "LABEL", "ENGLISH"), 0);
    }
    void Build(int32_t count)
    {
        // This order matters: the first call allocates and fills the table, and the second returns
        // at once when there is none. The first also leaves the context name null, so the extra
        // keys are looked up without one.
        text_.InitWithCount(count, &cursor_, &end_);
        text_.AddNamedIds(kKuboExtraKeys);
    }
};

// The ids the status screen, its pages, the closing menu and the pause page
// print answer the keys those screens name.
TEST_F(KuboapiTextTest, TheScreensIdsAnswerTheirOwnKeys)
{
    struct Case {
        int32_t id;
        const char* key;
    } cases[] = {{78, "LEVEL_COMPLETE"},     {77, "FREEPLAY_UNLOCKED"}, {86, "BESTTIME_NEW"},
                 {89, "SUPERHERO"},          {90, "SUPERVILLAIN"},      {92, "CHALLENGE_COMPLETE"},
                 {98, "STUDENT_IN_PERIL"},   {109, "UNLOCKED"},         {108, "LOCKED"},
                 {204, "SHIELD_TOKEN"},      {205, "BEGIN_E1"},         {208, "BEGIN_E4"},
                 {43, "QUIT_HUB_CONFIRM"},   {54, "QUIT_STORY"},        {59, "CONTINUE_STORY"},
                 {63, "FINISH_STORY"},       {40, "QUIT_TO_HUB"},       {68, "FINAL_CHAPTER_LOCKED"},
                 {215, "GOLDBRICK"},         {216, "GOLDBRICKS"},       {248, "EPISODE2_UNLOCKED"},
                 {249, "EPISODE3_UNLOCKED"}, {274, "PERIL"},            {275, "HOUSE_TOKEN"},
                 {33, "RESUME"},             {34, "OPTIONS"},           {36, "EXTRAS"},
                 {37, "DROP_OUT"}};
    std::string rows;
    // Ids below 209 are looked up under the KuboAPI context and need rows of that type; the extras
    // need an empty type. So id 78 becomes a KuboAPI row reading "text 78" and id 215 an untyped
    // row reading "text 215".
    for (const Case& c : cases)
        rows += std::string(c.key) + (c.id < kKuboTextFirstExtra ? " All KuboAPI" : " All \"\"") + " \"text " +
                std::to_string(c.id) + "\"\n";
    RyLangSetCurrent(2);
    LoadBank(rows);
    Build(kKuboTextCount);
    for (const Case& c : cases)
        EXPECT_EQ(std::string(text_.GetText(c.id)), "text " + std::to_string(c.id)) << c.key;
}

TEST_F(KuboapiTextTest, IdsAnswerTheirKeysAndThePlaceholders)
{
    RyLangSetCurrent(2);
    LoadBank("STUD_TOTAL All KuboAPI \"Stud Total\"\n"
             "CANCEL All KuboAPI Cancel\n"
             "HOUSE_TOKEN All \"\" \"Last extra\"\n");
    Build(kKuboTextCount);

    EXPECT_STREQ(text_.GetText(93), "Stud Total");
    // Compares addresses: the slot is filled from GetText at the end of the build, not with a copy
    // of the characters.
    EXPECT_EQ(SystemMenuTextSlot, text_.GetText(93)) << "the system menus share the pointer";
    EXPECT_STREQ(text_.GetText(9), "Cancel");
    EXPECT_STREQ(text_.GetText(100), "Cancel") << "a key at two ids fills both";
    EXPECT_STREQ(text_.GetText(275), "Last extra");
    // Valid ids run from 0 to 275, so 276 is the first one past the end.
    for (int32_t id : {-1, kKuboTextCount, 100000})
        EXPECT_STREQ(text_.GetText(id), "INVALID ID - OUT OF INDEX ARRAY RANGE") << id;
    // The out-of-range text is the one stored at id 3, and only the texts of ids 0 to 2 and the
    // bank's own not-found text count as missing.
    EXPECT_EQ(text_.IsMissingText(text_.GetText(-1)), 0) << "out of range is not a missing text";

    // A key no bank holds.
    EXPECT_STREQ(text_.GetText(7), "INVALID STRING ID");
    EXPECT_EQ(text_.IsMissingText(text_.GetText(7)), 1);
    EXPECT_EQ(text_.IsMissingTextId(7), 1);
    EXPECT_EQ(text_.IsMissingTextId(93), 0);
    EXPECT_EQ(text_.IsMissingText(RyStringBankMissing), 1);
    // Pointers are compared, not characters.
    EXPECT_EQ(text_.IsMissingText("INVALID STRING ID"), 0);
    // The bit records that a lookup was made, not that it found a text, so id 7 has it. Id 3 is a
    // placeholder written straight into the table and has none. Bits are packed 32 to a word: id
    // 93 would be bit 29 of word 2.
    EXPECT_EQ(text_.WasLookedUp(7), 1);
    EXPECT_EQ(text_.WasLookedUp(3), 0);

    const char* fixed[7] = {"#",
                            "?*?",
                            "INVALID STRING ID",
                            "INVALID ID - OUT OF INDEX ARRAY RANGE",
                            "***TEXT STRING ERROR*** Please update the text string in the DevAduz Editor",
                            "***TEXT STRING ERROR*** No valid name entry in character text file",
                            " "};
    for (int32_t id = 0; id < 7; ++id)
        EXPECT_STREQ(text_.GetText(id), fixed[id]) << id;
    // The address must match too, because missing texts are recognised by pointer.
    EXPECT_EQ(text_.GetText(6), RyStringBankMissing);
}

TEST_F(KuboapiTextTest, CountsAndTheBufferBoundTheTable)
{
    LoadBank("EXTRA_TEXT_209 All \"\" Bonus\nSTUD_TOTAL All KuboAPI Studs\n");
    // With a count of 209 the last id is 208, and AddNamedIds returns before reading a key, so the
    // bank's row for 209 is never asked for.
    Build(209);
    EXPECT_STREQ(text_.GetText(208), "INVALID STRING ID");
    EXPECT_STREQ(text_.GetText(209), "INVALID ID - OUT OF INDEX ARRAY RANGE") << "a count of 209 adds no extras";

    // At or below id 93 the menu slot takes the out-of-range text.
    KuboapiText small;
    // A count of 93 gives ids 0 to 92, so the build's own request for id 93 is already out of
    // range.
    small.InitWithCount(93, &cursor_, &end_);
    EXPECT_STREQ(SystemMenuTextSlot, "INVALID ID - OUT OF INDEX ARRAY RANGE");
    EXPECT_STREQ(small.GetText(93), "INVALID ID - OUT OF INDEX ARRAY RANGE");

    // A full buffer leaves no table, yet every lookup still answers.
    uint8_t* full = end_;
    KuboapiText none;
    // The cursor starts at the end, so not even the pointer array fits. A table of 276 ids needs
    // that many pointers plus (276 + 31) / 32 = 9 words of lookup bits; if either part fails, both
    // are left null.
    none.InitWithCount(kKuboTextCount, &full, &end_);
    EXPECT_STREQ(none.GetText(93), "INVALID ID - OUT OF INDEX ARRAY RANGE");
    EXPECT_EQ(none.IsMissingTextId(93), 1);
    // Without a table this must return before it writes.
    none.AddNamedIds(kKuboExtraKeys);
}

TEST_F(KuboapiTextTest, UnknownLanguageFallsBackToTheFirstRecordsFont)
{
    // The engine's own font, under the Russian record's name and as the button glyphs.
    const std::string font(reinterpret_cast<const char*>(kRyBuiltInFont), kRyBuiltInFontSize);
    // LoadFont asks for the record's bare name, here font_rus; the _RUV.ft2 ending belongs to the
    // file that the font loader opens for it.
    ry::test::TestFileWrite("gui\\font\\font_rus_RUV.ft2", font);
    ry::test::TestFileWrite("stuff\\text\\buttons_PC_RUV.ft2", font);
    // Starting values that differ from the expected ones, so the checks below prove that loading
    // the glyph set wrote both.
    gFrameworkFonts.buttonFont = nullptr;
    gFrameworkFonts.fontScale = 0.5f;

    RyLangSetCurrent(17); // Russian: its own font folder
    EXPECT_EQ(text_.AttachLoadedFont(), 0) << "no GUI font resource named FONT";
    text_.LoadFont(&cursor_, &end_);
    ASSERT_NE(gKuboCurrentFont, nullptr) << "gui\\font\\font_rus";
    EXPECT_EQ(gFrameworkFonts.mainFont, gKuboCurrentFont) << "the game's font is the text module's default";
    EXPECT_NE(gFrameworkFonts.buttonFont, nullptr) << "stuff\\text\\buttons_PC";
    EXPECT_EQ(gFrameworkFonts.fontScale, 1.0f);

    // Only the first record's font is there now: a language not in the table loads it.
    ry::test::TestFilesClear();
    ry::test::TestFileWrite("gui\\font\\font_RUV.ft2", font);
    RyLangSetCurrent(17);
    text_.LoadFont(&cursor_, &end_);
    // LoadFont stores the loader's result even when it is null, so a failed load does not keep the
    // earlier font here.
    EXPECT_EQ(gKuboCurrentFont, nullptr) << "the Russian font is gone";
    RyLangSetCurrent(22); // not in the table
    text_.LoadFont(&cursor_, &end_);
    EXPECT_EQ(RyLangGetCurrent(), RY_LANG_NONE);
    EXPECT_NE(gKuboCurrentFont, nullptr) << "gui\\font\\font";
    // Set again because LoadFont has already replaced the unknown language; the build makes the
    // same choice by itself and must reach record 0 too.
    RyLangSetCurrent(22);
    Build(kKuboTextCount);
    EXPECT_EQ(RyLangGetCurrent(), RY_LANG_NONE);
    EXPECT_EQ(text_.languageRecord, 0);

    // A full buffer loads nothing.
    gKuboCurrentFont = nullptr;
    // A copy of the end pointer serves as the cursor, so LoadFont sees no room and returns before
    // it picks a language or opens a file.
    uint8_t* full = end_;
    text_.LoadFont(&full, &end_);
    EXPECT_EQ(gKuboCurrentFont, nullptr);
}

TEST_F(KuboapiTextTest, ALoadedFontResourceIsAttached)
{
    // A GUI font resource named "FONT" whose layer copy is the one attached (for
    // every platform and language: the filter is off).
    const uint8_t savedFilter = gGUIAssetFilter;
    gGUIAssetFilter = 0;
    ASSERT_EQ(GUI_Fonts().Find("FONT"), nullptr);
    // Static because the font globals keep this address until TearDown, which runs after the test
    // body's locals are gone.
    static RyQFnt layer;
    auto* resource = static_cast<GameGUI::GUIFont*>(GUI_Fonts().FindOrCreate("FONT", "font", nullptr));
    ASSERT_NE(resource, nullptr);
    GUIString_Assign(&resource->name, "FONT", 4);
    // Layer 1 is preferred over the resource's base font, so this is the pointer that must come
    // out.
    resource->layerFonts[1] = &layer;
    EXPECT_EQ(text_.AttachLoadedFont(), 1);
    EXPECT_EQ(gKuboCurrentFont, &layer);
    EXPECT_EQ(gFrameworkFonts.mainFont, &layer);
    // The static font is not the resource's to free, so it is unhooked before the assets are
    // deleted. The deletion matters to the font test above, which expects no resource named FONT.
    resource->layerFonts[1] = nullptr;
    GUI_Fonts().assets.DeleteAll();
    gGUIAssetFilter = savedFilter;
}

TEST_F(KuboapiTextTest, TheGlobalTableAnswersInTheCurrentLanguage)
{
    ry::test::TestFileWrite("text.txt", "LABEL PLATFORM TYPE ENGLISH FRENCH\n"
                                        "LOADING All KuboAPI Loading Chargement\n");
    RyStringBankSetCurrent(0);
    ASSERT_GT(RyStringBankLoad("text.txt", "LABEL", "FRENCH"), 0);
    // Must come before the build, which picks the record: language 5 sits at index 4 of the
    // language table. The French text itself comes from the column named when the bank was loaded.
    RyLangSetCurrent(5);
    Build(kKuboTextCount);
    EXPECT_STREQ(text_.GetText(16), "Chargement");
    EXPECT_EQ(text_.languageRecord, 4);
}

TEST_F(KuboapiTextTest, KeysNoIdNamesAreLookedUpInTheCurrentLanguage)
{
    ry::test::TestFileWrite("text.txt", "LABEL PLATFORM TYPE ENGLISH FRENCH\n"
                                        "HUB All \"\" Hub Centre\n");
    RyStringBankSetCurrent(0);
    ASSERT_GT(RyStringBankLoad("text.txt", "LABEL", "FRENCH"), 0);
    // GameText_GetByKey goes straight to the banks and needs no table; the build is for
    // IsMissingText below, which compares against the table's entries.
    Build(kKuboTextCount);
    EXPECT_STREQ(GameText_GetByKey("HUB"), "Centre");
    EXPECT_STREQ(GameText_GetByKey("Hub"), "Centre") << "case differs only off the hashed positions";
    // The first key is searched for and not found, while the empty and null ones never reach the
    // bank. All three give the placeholder that the table also holds at id 2, so the pointer
    // comparison recognises it.
    for (const char* key : {"NO_SUCH_KEY", "", static_cast<const char*>(nullptr)}) {
        const char* text = GameText_GetByKey(key);
        EXPECT_STREQ(text, "INVALID STRING ID");
        EXPECT_EQ(text_.IsMissingText(text), 1) << "callers can print a default instead";
    }
}

} // namespace
