#include "game/chartypes/CharText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Clean(std::string s)
{
    Text_CleanChars(s.data(), uint32_t(s.size()));
    return s;
}

TEST(CharText, CommentsAndSeparatorsBecomeBlanks)
{
    EXPECT_EQ(Clean("speed=2.0 ; fast\nname \"Bob\",x"), "speed 2.0       \nname  Bob  x");
    EXPECT_EQ(Clean("a # b\nc // d\ne / f"), "a    \nc     \ne / f") << "a single slash stays";
    EXPECT_EQ(Clean("//\n;x\r\nk"), "  \n  \r\nk");
}

TEST(CharText, TheRedirectScanNamesTheFileAndSaysWhetherTheOwnTextFollows)
{
    struct Case {
        const char* text;
        int32_t result;
        const char* name;
    } cases[] = {
        {"speed 2\n", 0, ""},
        {"; first\ntxt_file = \"other\"\n", 1, "other"},
        {"txt_file base\ntxt_file second\n", 1, "base"}, // further redirects are ignored
        {"walk_speed 3\ntxt_file base\nrun_speed 4\n", 2, "base"},
        {"txt_file\n", 0, ""},
    };
    for (const Case& c : cases) {
        char name[64] = "x";
        EXPECT_EQ(CharText_FindRedirect(c.text, uint32_t(std::string(c.text).size()), name, sizeof name), c.result)
            << c.text;
        EXPECT_STREQ(name, c.name) << c.text;
    }
    const std::string tooLong = "txt_file " + std::string(64, 'n') + "\n";
    char name[80];
    EXPECT_EQ(CharText_FindRedirect(tooLong.c_str(), uint32_t(tooLong.size()), name, sizeof name), 0)
        << "a name of 64 characters is no redirect";
}

} // namespace
