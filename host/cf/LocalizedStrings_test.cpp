/*
 * Checks the strings-file parser on in-memory text: the accepted forms, the refused ones, and
 * damaged input. Bundle look-ups and the cache are not exercised here.
 */
#include "host/cf/LocalizedStrings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using host::cf::ParseStringsFile;
using host::cf::StringTable;

// Six statements give five entries, because the second "1" overwrites the first in place. The
// others cover escapes, bare words and a key without a value.
TEST(StringsFile, ParsesTheTextForm)
{
    const std::string text =
        "/* A comment */\n"
        "\"1\" = \"Hello\";\n"
        "// line comment\n"
        "\"2\"=\"Tab\\there \\\"quoted\\\" back\\\\slash\\nline\";\n"
        "bare_key = bare.value;\n"
        "\"3\" = \"\\U00e9\\u263A\";\n"
        "\"self\";\n"
        "\"1\" = \"Again\";\n";
    StringTable table;
    ASSERT_TRUE(ParseStringsFile(text.data(), text.size(), table));
    ASSERT_EQ(table.size(), 5u);
    EXPECT_EQ(table[0], (std::pair<std::string, std::string>{"1", "Again"}));
    EXPECT_EQ(table[1].second, "Tab\there \"quoted\" back\\slash\nline");
    EXPECT_EQ(table[2], (std::pair<std::string, std::string>{"bare_key", "bare.value"}));
    EXPECT_EQ(table[3].second, "\xC3\xA9\xE2\x98\xBA");
    EXPECT_EQ(table[4], (std::pair<std::string, std::string>{"self", "self"}));
}

TEST(StringsFile, ReadsUTF16WithByteOrderMarkAndPropertyLists)
{
    const std::u16string units = u"\"k\" = \"v\u00e9\";";
    std::string le = "\xFF\xFE";
    // Writes each unit low byte first, to match the FF FE mark above.
    for (char16_t u : units) {
        le.push_back(char(u & 0xFF));
        le.push_back(char(u >> 8));
    }
    StringTable table;
    ASSERT_TRUE(ParseStringsFile(le.data(), le.size(), table));
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table[0].second, "v\xC3\xA9");

    const std::string plist = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key><string>b</string>"
                              "<key>n</key><integer>1</integer></dict></plist>";
    // Reuses the filled table on purpose: success must replace its content, not add to it. The
    // integer entry is dropped, which leaves one pair.
    ASSERT_TRUE(ParseStringsFile(plist.data(), plist.size(), table));
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table[0].second, "b");
}

TEST(StringsFile, MalformedInputIsRefusedWithAReason)
{
    const char* const bad[] = {
        "\"a\" = \"b\"", "\"a\" = ;", "\"a\" = \"unterminated;", "/* open comment", "= \"x\";", "\"a\" \"b\";",
        "\"a\" = \"\\U\";",
    };
    for (const char* text : bad) {
        // The preset entry shows that a refused parse leaves the caller's table alone.
        StringTable table = {{"keep", "me"}};
        std::string error;
        EXPECT_FALSE(ParseStringsFile(text, std::strlen(text), table, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
        EXPECT_EQ(table.size(), 1u) << text;
    }
}

TEST(StringsFile, EveryTruncationAndByteFlipIsHandled)
{
    const std::string text = "/* c */ \"1\" = \"a\\U00e9\\n\\\"\"; key = value; \"x\";\n";
    StringTable table;
    // The undamaged text must parse first, otherwise the damaged variants would say little about
    // the later constructs.
    ASSERT_TRUE(ParseStringsFile(text.data(), text.size(), table));
    for (size_t n = 0; n <= text.size(); ++n) {
        StringTable out;
        // The result is ignored, since some prefixes are valid, such as the empty one. The full
        // text lies behind the pointer, so only the size tells the parser where to stop.
        ParseStringsFile(text.data(), n, out); // must not crash or read past n bytes
        std::string flipped = text;
        if (n < flipped.size()) {
            // XOR with a non-zero value guarantees that the byte really changes.
            flipped[n] = char(flipped[n] ^ 0x5A);
            ParseStringsFile(flipped.data(), flipped.size(), out);
        }
    }
}

} // namespace
