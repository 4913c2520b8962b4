/*
 * Sets the global language id and checks the name and the table row that follow from it, including
 * ids without a row. A second test checks that the id range and the table agree.
 */
#include "ry2api/rycore/rylang.h"

#include <gtest/gtest.h>

#include <string>

TEST(RyLang, NamesAndFrontEndRows)
{
    struct Case {
        int32_t id;
        const char* name;
        const char* folder;
        const char* font;
        float scale;
    } cases[] = {
        {3, "AMERICAN", "english", "font", 1.0f},
        {0, "JAPANESE", "japanese", "font_jpn", 2.0f},
        {1, "KOREAN", "korean", "font_kor", 2.0f},
        {20, "HUNGARIAN", "hungarian", "font_hun", 1.0f},
        {5, "FRENCH", "french", "font", 1.0f},
    };
    // RyLangFindRow takes no argument, so the id has to be set before each lookup.
    for (const Case& c : cases) {
        RyLangSetCurrent(c.id);
        EXPECT_STREQ(RyLangGetName(), c.name);
        const RyLanguageRow* row = RyLangFindRow();
        EXPECT_EQ(row->id, c.id);
        EXPECT_STREQ(row->folder, c.folder);
        EXPECT_STREQ(row->font, c.font);
        for (float s : row->scales)
            EXPECT_EQ(s, c.scale);
    }
    RyLangSetCurrent(5);
    EXPECT_EQ(std::string(RyLangFindRow()->displayName), "Fran\xC3\xA7" "ais");
    // 22 lies past the named ids and is not the end marker either, so both fallbacks are seen.
    RyLangSetCurrent(22);
    EXPECT_STREQ(RyLangGetName(), "ENGLISH");
    EXPECT_EQ(RyLangFindRow()->id, RY_LANG_NONE);
    EXPECT_EQ(RyLangGetCurrent(), RY_LANG_NONE); // no row: the language becomes 23
    RyLangSetCurrent(-1);
    EXPECT_STREQ(RyLangGetName(), "ENGLISH");
    // The id outlives this test, so it is left at English.
    RyLangSetCurrent(2);
}

TEST(RyLang, EveryNamedLanguageHasOneRow)
{
    for (int32_t id = 0; id < RY_LANG_COUNT; ++id) {
        int rows = 0;
        for (const RyLanguageRow* r = RyLanguageTable; r->id != RY_LANG_NONE; ++r)
            rows += r->id == id;
        // A second row with the same id could never be found, since the search returns the first
        // match.
        EXPECT_EQ(rows, 1) << id;
    }
}
