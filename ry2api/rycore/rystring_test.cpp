/*
 * Checks the string routines mostly through tables of inputs with expected results, centred on the
 * edges: null and empty strings, bytes above 127, counts taken from a string's length, and
 * destinations that are too small. Array destinations exercise the sized overloads and a char
 * pointer the unbounded ones. The tests share no data, so each can run alone.
 */
#include "ry2api/rycore/rystring.h"

#include "ry2api/rycore/rycheck.h"

#include <gtest/gtest.h>

// Null handling is lopsided on purpose of the contract: two nulls give -1, not 0, because a is
// tested first.
TEST(RyStrICmp, FoldsAndOrders)
{
    struct Case {
        const char* a;
        const char* b;
        int32_t want;
    } cases[] = {
        {"abc", "ABD", -1},
        {"ABC", "abc", 0},
        {"\xC9t\xE9", "\xE9T\xC9", 0},  // Latin-1 letters fold too
        {"\xF7", "\xD7", 0},            // 247 folds to 215
        {"\xE9", "a", -1},              // bytes above 127 order first
        {"ab", "abc", -1},
        {"abc", "ab", 1},
        {"", "", 0},
        {nullptr, "x", -1},
        {nullptr, nullptr, -1},
        {"x", nullptr, 1},
        {"[", "a", 1},                  // '[' is not a letter: 91 against 'A' 65
    };
    // Null is replaced in the message, since streaming a null char pointer is not allowed.
    for (const Case& c : cases)
        EXPECT_EQ(RyStrICmp(c.a, c.b), c.want) << (c.a ? c.a : "null") << " / "
                                                << (c.b ? c.b : "null");
}

#include <cstring>
#include <string>

TEST(RyStr, ComparesWithTheEngineOrdering)
{
    struct Case {
        const char* a;
        const char* b;
        uint32_t n; // 0 means RyStrCmp
        bool fold;
        int32_t want;
    } cases[] = {
        {nullptr, "", 0, false, 0},
        {nullptr, "x", 0, false, -1},
        {"x", nullptr, 0, false, 1},
        {"", nullptr, 0, false, 0},
        {"\xE9", "a", 0, false, -1},
        {"abc", "abd", 0, false, -1},
        {"abc", "ABC", 0, false, 1},
        {"ab", "abc", RY_STR_LEN_A, false, 0},
        {"abc", "ab", RY_STR_LEN_B, false, 0},
        {"", "abc", RY_STR_LEN_A, false, -1},
        {"abX", "abY", 2, false, 0},
        {"ABx", "abY", 2, true, 0},
        {"\xC9", "\xE9", RY_STR_LEN_A, true, 0},
        {nullptr, "a", 3, true, -1},
        {"a", nullptr, 3, false, 1},
    };
    for (const Case& c : cases) {
        // The fold flag matters only for a nonzero n; rows with n 0 go to RyStrCmp, which is
        // case-sensitive.
        int32_t got = c.n == 0 ? RyStrCmp(c.a, c.b) : c.fold ? RyStrNICmp(c.a, c.b, c.n) : RyStrNCmp(c.a, c.b, c.n);
        EXPECT_EQ(got, c.want) << (c.a ? c.a : "null") << " / " << (c.b ? c.b : "null") << " n " << c.n;
    }
    // Tested outside the table, where an n of 0 selects RyStrCmp instead.
    EXPECT_EQ(RyStrNCmp("a", "b", 0), 0);
}

// Goes through all 256 byte values and requires that folding a changed byte back gives the
// original. Bytes a fold leaves alone are skipped.
TEST(RyStr, FoldsPairTheSameLetters)
{
    // The counter is an int because a uint8_t would wrap at 255 and never reach 256.
    for (int c = 0; c < 256; ++c) {
        uint8_t up = RyCharToUpper((uint8_t)c), down = RyCharToLower((uint8_t)c);
        if (up != c) {
            EXPECT_EQ(RyCharToLower(up), c) << c;
        }
        if (down != c) {
            EXPECT_EQ(RyCharToUpper(down), c) << c;
        }
    }
    // Both ends of the rule count: 247 and 255 fold by 32 like the letters around them.
    EXPECT_EQ(RyCharToUpper(247), 215);
    EXPECT_EQ(RyCharToUpper(255), 223);
    char text[] = "Wall\xE9x";
    // Source and destination are the same array, which covers folding in place.
    RyStrCpyUpper(text, text);
    EXPECT_STREQ(text, "WALL\xC9X");
    RyStrCpyLower(text, text);
    EXPECT_STREQ(text, "wall\xE9x");
}

TEST(RyStr, CopiesAndAppendsWithinBounds)
{
    char small[8];
    // Size 8 leaves room for seven characters and the terminator.
    EXPECT_EQ(RyStrNCpy(small, "abcdefghij", 8), 7);
    EXPECT_STREQ(small, "abcdefg");
    EXPECT_EQ(RyStrNCpy(small, "abc", 1), 0);
    EXPECT_STREQ(small, "");

    char buf[16] = "ab";
    // The count includes the terminator, so 2 appends just "x".
    EXPECT_EQ(RyStrNCat(buf, "xyz", 2), 2);
    EXPECT_STREQ(buf, "abx");
    std::strcpy(buf, "ab");
    // "xyz" fits within 8, and the result 4 is its three letters plus the terminator.
    EXPECT_EQ(RyStrNCat(buf, "xyz", 8), 4);
    EXPECT_STREQ(buf, "abxyz");
    EXPECT_EQ(RyStrNCat(buf, nullptr, 8), 0);

    // Array destinations take the sized forms.
    char four[4];
    // The array's size, 4, is deduced from its type, so three letters are kept.
    EXPECT_EQ(RyStrCpy(four, "abcdef"), 3);
    EXPECT_STREQ(four, "abc");
    RyClearCheckReport();
    char cat[6] = "ab";
    RyStrCat(cat, "cdefgh");
    EXPECT_STREQ(cat, "abcde");
    // A variable of type char* selects the unbounded overload, although it points at the same
    // array.
    char* pointer = buf;
    EXPECT_EQ(RyStrCpy(pointer, ""), 0);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(RyStrCpy(pointer, nullptr), 0);
    RyStrCat(pointer, "q");
    RyStrCat(pointer, nullptr);
    EXPECT_STREQ(buf, "q");
    EXPECT_EQ(RyStrLen(nullptr), 0);
    const uint16_t wide[] = {'h', 0x20AC, 0};
    // Counts 16-bit units: 'h' and 0x20AC make 2.
    EXPECT_EQ(RyStrLenW(wide), 2);
}

TEST(RyStr, Searches)
{
    const char* abc = "abc";
    // The backward search begins on the terminator, so it can find 0; the forward one on the next
    // line ends before it.
    EXPECT_EQ(RyStrRChr(abc, 0), abc + 3);
    EXPECT_EQ(RyStrChr(abc, 0), nullptr);
    EXPECT_EQ(RyStrChr("", 'a'), nullptr);
    const char* abca = "abca";
    EXPECT_EQ(RyStrChr(abca, 'a'), abca);
    EXPECT_EQ(RyStrRChr(abca, 'a'), abca + 3);
    EXPECT_EQ(RyStrStr("", ""), nullptr);
    EXPECT_EQ(RyStrStr(abc, ""), abc);
    EXPECT_EQ(RyStrStr(abc, "bc"), abc + 1);
    EXPECT_EQ(RyStrStr(abc, "BC"), nullptr);
    EXPECT_EQ(RyStrIStr(abc, "BC"), abc + 1);
    EXPECT_EQ(RyStrStr(abc, "cd"), nullptr); // no match past the terminator
}

// The integer rows pin the wrap modulo 2^32: 2147483648 becomes INT32_MIN and 4294967297 becomes
// 1. The float rows show that an exponent is not read, so "1e5" is 1.
TEST(RyStr, NumbersConvertAsTheEngineDoes)
{
    struct IntCase {
        const char* text;
        int32_t want;
    } ints[] = {{"-12x", -12}, {"+5", 0}, {" 5", 0}, {"-", 0}, {"", 0}, {"2147483648", INT32_MIN},
                {"4294967297", 1}, {"-2147483648", INT32_MIN}};
    for (const IntCase& c : ints)
        EXPECT_EQ(RyStrToInt(c.text), c.want) << c.text;
    struct FloatCase {
        const char* text;
        float want;
    } floats[] = {{"3.25", 3.25f}, {"-.5", -0.5f}, {"5.", 5.0f}, {"1e5", 1.0f}, {"x", 0.0f}, {"-0", -0.0f}};
    for (const FloatCase& c : floats)
        EXPECT_EQ(RyStrToFloat(c.text), c.want) << c.text;

    // Twelve bytes are exactly enough for "-2147483648": a sign, ten digits and the terminator.
    char text[12];
    EXPECT_STREQ(RyIntToStr(-305, text, 10), "-305");
    EXPECT_STREQ(RyIntToStr(0, text, 10), "0");
    EXPECT_STREQ(RyIntToStr(INT32_MIN, text, 10), "-2147483648");
    EXPECT_STREQ(RyIntToStr(5, text, 2), "101");
    char tiny[3];
    // Three bytes hold two characters, so the text is cut after "-3".
    EXPECT_STREQ(RyIntToStr(-305, tiny, 10), "-3");
}

TEST(RyStr, HashPadsAndCuts)
{
    // "abc" is hashed as 'A', 'B', 'C' and one space, starting from 5381 and multiplying by 79
    // before each addition, modulo 2^32.
    EXPECT_EQ(RyStrHash("abc"), 3464420419u);
    EXPECT_EQ(RyStrHash("ABC"), 3464420419u);
    EXPECT_EQ(RyStrHash(""), RyStrHash("    "));
    EXPECT_EQ(RyStrHash("abcde"), RyStrHash("abcde   "));
    // Nine characters pad to 12 instead of 8, so four trailing spaces do change the hash.
    EXPECT_NE(RyStrHash("abcde"), RyStrHash("abcde    "));
    std::string longer(200, 'q');
    // Characters after the first 128 do not count.
    EXPECT_EQ(RyStrHash(longer.c_str()), RyStrHash(longer.substr(0, 128).c_str()));
    EXPECT_EQ(RyStrHash(nullptr), 0u);
}

TEST(RyStr, FormatsAndReplaces)
{
    char out[64];
    EXPECT_EQ(RyStrFormat(out, "%s-%d", "ab", 7), 4);
    EXPECT_STREQ(out, "ab-7");
    EXPECT_EQ(RyStrFormat(out, "%s", ""), 0);
    char small[5];
    RyClearCheckReport();
    // 123456 needs six characters but only four fit; the result is the length written, not the
    // length needed.
    EXPECT_EQ(RyStrFormat(small, "%d", 123456), 4);
    EXPECT_STREQ(small, "1234");

    char name[] = "Wall_LR_top";
    // Replaces in place, which works because the replacement is shorter than the match.
    RyStrReplace(name, name, "_lr", "");
    EXPECT_STREQ(name, "Wall_top");
    RyStrReplace(out, "a_lr_lr", "_LR", nullptr);
    EXPECT_STREQ(out, "a");
    RyStrReplace(out, "abab", "b", "xyz");
    EXPECT_STREQ(out, "axyzaxyz");
    // An empty find matches nowhere, so the text is copied unchanged.
    RyStrReplace(out, "abc", "", "x");
    EXPECT_STREQ(out, "abc");
    // The pattern runs past the end of the source and must not match.
    RyStrReplace(out, "ab", "abc", "x");
    EXPECT_STREQ(out, "ab");
    char cut[6];
    // The full result "axyzaxyz" is cut to five characters in six bytes, in the middle of the
    // second replacement.
    RyStrReplace(cut, "abab", "b", "xyz");
    EXPECT_STREQ(cut, "axyza");
}

TEST(RyStr, Utf8)
{
    char bytes[4] = {};
    EXPECT_EQ(RyUtf8Encode(bytes, 0x20AC), bytes + 3);
    EXPECT_EQ(std::string(bytes, 3), "\xE2\x82\xAC");
    uint16_t unit = 0;
    EXPECT_EQ(RyUtf8Decode(&unit, bytes), bytes + 3);
    EXPECT_EQ(unit, 0x20AC);
    EXPECT_EQ(RyUtf8Length("a\xE2\x82\xAC"), 2);
    // "a" takes one byte and U+20AC three, so character 2 starts at byte 4.
    EXPECT_EQ(RyUtf8Offset("a\xE2\x82\xAC" "b", 2), 4);
    EXPECT_EQ(RyUtf8Offset("ab", 5), 2);
    EXPECT_EQ(RyUtf8Offset("ab", 0), 0);
    char two[3] = {};
    EXPECT_EQ(RyUtf8Encode(two, 0xE9), two + 2);
    EXPECT_EQ(RyUtf8Decode(&unit, two), two + 2);
    EXPECT_EQ(unit, 0xE9);
    // A marker value, to show that a stray continuation byte leaves the output untouched.
    unit = 7;
    const char* continuation = "\x80x";
    EXPECT_EQ(RyUtf8Decode(&unit, continuation), continuation + 1);
    EXPECT_EQ(unit, 7);
    const char* cutShort = "\xE2";
    EXPECT_EQ(RyUtf8Decode(&unit, cutShort), cutShort + 1); // never reads past the terminator
}
