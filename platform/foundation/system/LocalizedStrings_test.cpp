/*
 * Exercises string lookup by list id and index, together with the text helpers around it. The
 * BundleStrings fixture writes a small application bundle to a temporary folder and makes it the
 * process bundle. Its tests then read .strings tables first and STR# resources behind them. The
 * remaining tests need no bundle and check placeholders, Pascal copies, character codes, wildcards
 * and splitting on plain values.
 */
#include "platform/foundation/system/LocalizedStrings.h"

#include "host/cf/LocalizedStrings.h"
#include "host/fs/Process.h"
#include "host/rsrc/ResourceFile.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::string U8(const CString& s)
{
    return s.GetUTF8();
}

// A bundle with string tables in English and French and a resource file.
class BundleStrings : public ::testing::Test {
protected:
    // The old bundle path is saved before anything is replaced. The files must exist before the
    // bundle path is switched, and the resource chain is reset after the switch so that it starts
    // afresh for the new bundle.
    void SetUp() override
    {
        savedBundle = host::fs::ProcessBundlePath();
        const auto resources = dir / "Game.app" / "Contents" / "Resources";
        ry::test::WriteFile(dir / "Game.app" / "Contents" / "Info.plist",
                            "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                            "<key>CFBundleDevelopmentRegion</key><string>English</string></dict></plist>");
        ry::test::WriteFile(resources / "English.lproj" / "GenericUI.strings",
                            "\"12\" = \"Quit <<gameapptitle>>\";\n\"13\" = \"notfound\";\n\"14\" = \"Only English\";\n");
        ry::test::WriteFile(resources / "fr.lproj" / "GenericUI.strings", "\"12\" = \"Quitter <<GameAppTitle>>\";\n");
        ry::test::WriteFile(resources / "English.lproj" / "1500.strings", "\"3\" = \"Numbered table\";\n");
        host::rsrc::ResourceWriter writer;
        // List 1004 shares its id with the GenericUI table but holds only three strings, so a test
        // can tell by the index which source answered.
        writer.Add(host::rsrc::MakeType("STR#"), 1004, host::rsrc::MakeStringList({"one", "two", "three"}));
        writer.Add(host::rsrc::MakeType("STR#"), 1099, host::rsrc::MakeStringList({"caf\x8E"})); // Mac Roman é
        writer.Add(host::rsrc::MakeType("STR "), 1200, host::rsrc::MakePString("single"));
        ASSERT_TRUE(writer.WriteTo((resources / "Game.rsrc").string()));
        host::fs::SetProcessBundlePath((dir / "Game.app").string());
        host::rsrc::ResetResourceChain();
        host::cf::SetPreferredLanguages({"en_US.UTF-8"});
        SetStringPlaceholder(CString("GameAppTitle"), CString("Dovan"), true);
    }
    // Bundle path, languages and resource chain are process-wide, so they are put back here to
    // keep one test from affecting the next.
    void TearDown() override
    {
        host::cf::SetPreferredLanguages({});
        host::rsrc::ResetResourceChain();
        host::fs::SetProcessBundlePath(savedBundle);
        SetResourceStringEncoding(kCFStringEncodingMacRoman);
    }
    ry::test::TempDir dir;
    std::string savedBundle;
};

TEST_F(BundleStrings, TablesByListIdAndIndex)
{
    // Ids 1004 and 2004 map to named tables, while 1500 becomes its own table name, which is why
    // SetUp writes 1500.strings.
    EXPECT_EQ(GetStringTableName(1004), CString("GenericUI"));
    EXPECT_EQ(GetStringTableName(2004), CString("Game"));
    EXPECT_EQ(GetStringTableName(1500), CString("1500"));
    // Placeholders match without regard to case.
    EXPECT_EQ(U8(GetBundleString(1004, 12)), "Quit Dovan");
    EXPECT_EQ(U8(GetBundleString(1500, 3)), "Numbered table");
    EXPECT_TRUE(GetBundleString(1004, 13).IsEmpty()); // "notfound" reads as missing
    EXPECT_TRUE(GetBundleString(1004, 99).IsEmpty());
    // Key 99 is absent, so the caller's default comes back. The next check shows that this
    // function returns the raw text, with the placeholder left unfilled, unlike GetBundleString.
    EXPECT_EQ(U8(CopyLocalizedString(nullptr, CString("99"), CString("dflt"), CString("GenericUI"))), "dflt");
    EXPECT_EQ(U8(CopyLocalizedString(nullptr, CString("12"), CString(), CString("GenericUI"))), "Quit <<gameapptitle>>");

    // Only key 12 is in the French table, so 12 comes back in French while 14 has to come from the
    // English one.
    host::cf::SetPreferredLanguages({"fr_FR"});
    EXPECT_EQ(U8(GetBundleString(1004, 12)), "Quitter Dovan");
    EXPECT_EQ(U8(GetBundleString(1004, 14)), "Only English"); // the development region fills gaps
}

TEST_F(BundleStrings, ResourcesServeAsFallback)
{
    // Index 12 lies beyond the three strings of list 1004, so this text can only come from the
    // table. Index 2 is missing from the table and is served by the list, whose indexes start at
    // 1.
    EXPECT_EQ(U8(GetIndexedString(1004, 12)), "Quit Dovan");
    EXPECT_EQ(U8(GetIndexedString(1004, 2)), "two");
    // The single Mac Roman byte 8E must arrive as the two UTF-8 bytes C3 A9.
    EXPECT_EQ(U8(GetIndexedString(1099, 1)), "caf\xC3\xA9");
    EXPECT_TRUE(GetIndexedString(1004, 9).IsEmpty());
    Str255 pascal;
    GetIndexedPString(pascal, 1004, 3);
    // Byte 0 of a Pascal string holds the length and the text starts at byte 1, so the string is
    // built from pointer and count rather than from a terminator.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(pascal + 1), pascal[0]), "three");
    GetIndexedPString(pascal, 1004, 12);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(pascal + 1), pascal[0]), "Quit Dovan");
    // The current chain alone, once the main file is open.
    host::rsrc::OpenMainBundleResourceMap();
    // With index 1 the id names a STR# list. With index 0, as in the next check, it names a single
    // 'STR ' resource.
    EXPECT_EQ(U8(GetResourceString(1004, 1)), "one");
    EXPECT_EQ(U8(GetResourceString(1200, 0)), "single");
    EXPECT_TRUE(GetResourceString(1201, 0).IsEmpty());
}

TEST(StringPlaceholders, ValueHoldingItsOwnPlaceholderEnds)
{
    // The value contains its own placeholder in another case. Filling must continue after the
    // inserted text, because scanning that text again would never end.
    SetStringPlaceholder(CString("Loop"), CString("a <<LOOP>> b"), true);
    // With false the key stands in the text as it is, without the angle brackets, and still
    // matches %N in either case.
    SetStringPlaceholder(CString("%n"), CString("2"), false);
    CString text("<<loop>>, <<Loop>> %N");
    FillStringPlaceholders(text);
    EXPECT_EQ(U8(text), "a <<LOOP>> b, a <<LOOP>> b 2");
}

TEST(PascalStrings, CopiesAreCutToTheirCapacity)
{
    Str31 s31;
    Str255 s255;
    // A Str31 has one length byte and room for 31 bytes of text, so 31 of the 40 characters
    // remain.
    CopyToStr31(CString(std::string(40, 'x').c_str()), s31, kCFStringEncodingMacRoman);
    EXPECT_EQ(s31[0], 31);
    // 20 two-byte characters: the first 31 bytes.
    std::string wide;
    for (int i = 0; i < 20; ++i)
        wide += "\xC3\xA9";
    // The cut counts bytes, not characters: 15 characters take 30 bytes, and byte 31 is the first
    // half of the sixteenth.
    CopyToStr31(CString(wide.c_str(), -1, kCFStringEncodingUTF8), s31, kCFStringEncodingUTF8);
    EXPECT_EQ(s31[0], 31);
    EXPECT_EQ(std::memcmp(s31 + 1, wide.data(), 31), 0);
    // The first character has no Mac Roman equivalent and becomes one question mark.
    CopyToStr255(CString("\xE2\x98\xBA ok", -1, kCFStringEncodingUTF8), s255, kCFStringEncodingMacRoman);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(s255 + 1), s255[0]), "? ok");
    CopyToStr255(CString(), s255, kCFStringEncodingMacRoman);
    EXPECT_EQ(s255[0], 0);
}

TEST(SmallStringHelpers, FourCharCodesAndUnicodeCopies)
{
    // Short text is padded with spaces (0x20) up to four bytes, so empty text gives four spaces,
    // and longer text is cut after the fourth character.
    EXPECT_EQ(StringToOSType(CString("gif")), 0x67696620u);
    EXPECT_EQ(StringToOSType(CString("")), 0x20202020u);
    EXPECT_EQ(StringToOSType(CString("abcdef")), 0x61626364u);
    EXPECT_EQ(UniCharLength(nullptr), 0u);
    EXPECT_EQ(UniCharLength(u""), 0u);
    EXPECT_EQ(UniCharLength(u"abc"), 3u);
    UniChar buffer[8];
    // The filler makes both a missing terminator and a write past the limit visible.
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    EXPECT_EQ(UniCharCopy(buffer, u"hello", 8), buffer);
    EXPECT_EQ(std::u16string(buffer), u"hello");
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    // When the text is longer than the limit, all four units are used for text and no terminator
    // is added, so the result must be read with an explicit length. Unit 4 keeps its filler.
    UniCharCopy(buffer, u"toolongtext", 4);
    EXPECT_EQ(std::u16string(buffer, 4), u"tool");
    EXPECT_EQ(buffer[4], u'#');
}

TEST(WildcardMatch, StarStandsForOneOrMoreCharacters)
{
    struct Case {
        const char* pattern;
        const char* text;
        bool caseSensitive;
        bool match;
    };
    // Each star takes at least one character, so "**" needs two and "a*" does not match "a". An
    // empty pattern matches nothing, not even empty text, and "?" is not a wildcard.
    const Case cases[] = {
        {"*.txt", "a.txt", true, true},     {"*.txt", ".txt", true, false},  {"A*", "abc", false, true},
        {"A*", "abc", true, false},          {"a*", "a", true, false},         {"a*", "ab", true, true},
        {"", "", true, false},               {"", "x", true, false},           {"abc", "abc", true, true},
        {"abc", "abcd", true, false},        {"a*b*c", "axbyc", true, true},  {"a*b*c", "abc", true, false},
        {"**", "x", true, false},            {"**", "xy", true, true},         {"?", "x", true, false},
        {"*a*", "bab", true, true},          {"*x", "abcx", true, true},       {"*", "", true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WildcardMatch(CString(c.pattern), CString(c.text), c.caseSensitive), c.match)
            << c.pattern << " ~ " << c.text;
    // No exponential backtracking on a hostile pattern.
    const std::string many = std::string(30, 'a');
    // The text holds no b, so the match must fail, but a matcher that retries every way of sharing
    // the letters among the stars would take far too long to find out.
    const std::string pattern = "*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*b";
    EXPECT_FALSE(WildcardMatch(CString(pattern.c_str()), CString(many.c_str()), true));
}

TEST(SplitString, PiecesBetweenSeparators)
{
    auto split = [](const char* text, const char* separator) {
        std::vector<std::string> out;
        for (const CString& piece : SplitString(CString(text), CString(separator)))
            out.push_back(piece.GetUTF8());
        return out;
    };
    using V = std::vector<std::string>;
    // Two adjacent separators give an empty piece between them, and a leading one gives an empty
    // first piece. A trailing separator adds nothing, and empty text gives no pieces at all.
    EXPECT_EQ(split("a  b", " "), (V{"a", "", "b"}));
    EXPECT_EQ(split(" a", " "), (V{"", "a"}));
    EXPECT_EQ(split("a ", " "), (V{"a"}));
    EXPECT_EQ(split("", " "), V{});
    // The separator matches in either case, so X splits as well as x.
    EXPECT_EQ(split("aXbxc", "x"), (V{"a", "b", "c"}));
    EXPECT_EQ(split("abc", ","), (V{"abc"}));
}

} // namespace
