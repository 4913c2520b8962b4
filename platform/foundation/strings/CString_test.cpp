/*
 * Exercises CString, a string class built around a CFStringRef, through construction, searching,
 * editing, number and encoding conversion, and copies into raw buffers. Results are mostly read
 * back as UTF-8 and compared with literal bytes, so such checks do not lean on the comparison
 * operators under test. Plain char literals pass through the process-wide default encoding; one
 * test changes that setting and must put it back for the others. Null, empty and overlong input is
 * checked beside the ordinary cases, since it has to give an empty or clipped result.
 */
#include "platform/foundation/strings/CString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Returns an owned copy because the pointer from GetUTF8 may lie inside the CString itself, and
// many callers pass a temporary that dies at the end of the expression.
std::string U8(const CString& s)
{
    return s.GetUTF8();
}

TEST(CString, EmptyAndTheConstantEmptyString)
{
    CString empty;
    EXPECT_TRUE(empty.IsEmpty());
    // This compares pointers, not text: an empty CString hands out the constant string rather than
    // null.
    EXPECT_EQ(empty.GetCFString(), CFSTR(""));

    CString fromConstant(CFSTR(""), false);
    EXPECT_TRUE(fromConstant.IsEmpty());
    EXPECT_EQ(fromConstant.GetCFString(), CFSTR(""));

    // The cast picks the CFStringRef overload. The release flag is true here, so the constructor
    // has to cope with having nothing to release.
    CString fromNull(static_cast<CFStringRef>(nullptr), true);
    EXPECT_TRUE(fromNull.IsEmpty());
    EXPECT_STREQ(fromNull.GetUTF8(), "");
    EXPECT_EQ(fromNull.GetUnicode()[0], 0);
}

TEST(CString, ConstructionFromCFStringTakesAPrivateCopyAndReleasesOnRequest)
{
    CFStringRef source = CFStringCreateWithCString(nullptr, "abc", kCFStringEncodingASCII);
    // The constructor will release one reference. This extra one keeps the source alive so its
    // count can be read: 2 before the constructor, 1 after it.
    CFRetain(source);
    {
        CString s(source, true);
        EXPECT_EQ(CFGetRetainCount(source), 1);
        // A different pointer shows that the text was copied, not shared, so later edits of s
        // cannot reach the source.
        EXPECT_NE(s.GetCFString(), source);
        EXPECT_EQ(U8(s), "abc");
    }
    // Gives up the one remaining reference; the other was consumed by the constructor.
    CFRelease(source);
}

TEST(CString, ConstructorsFromEveryForm)
{
    // A Pascal string: the first byte is the length, 3, and no zero follows the text.
    const unsigned char pascal[] = {3, 'x', 'y', 'z'};
    HFSUniStr255 name{};
    name.length = 2;
    name.unicode[0] = u'h';
    name.unicode[1] = u'i';
    EXPECT_EQ(U8(CString(pascal)), "xyz");
    EXPECT_EQ(U8(CString(&name)), "hi");
    EXPECT_EQ(U8(CString(u"wide")), "wide");
    EXPECT_EQ(U8(CString(u"wide", 2)), "wi");
    EXPECT_EQ(U8(CString("bytes", 3)), "byt");
    EXPECT_EQ(U8(CString('q', kCFStringEncodingMacRoman)), "q");
    // The UniChar cast selects the single-character constructor; a plain integer would be
    // formatted as a number, as the -42 case below is. U+00E9 becomes the two UTF-8 bytes C3 A9.
    EXPECT_EQ(U8(CString(UniChar(0x00E9))), "\xC3\xA9");
    EXPECT_EQ(U8(CString(-42)), "-42");
    // The value is above the signed 32-bit maximum of 2147483647, so it would come out negative if
    // it passed through a signed type.
    EXPECT_EQ(U8(CString(4000000000u)), "4000000000");
    // The casts are needed to choose between the pointer overloads. Null text of either width
    // counts as empty.
    EXPECT_TRUE(CString(static_cast<const char*>(nullptr)).IsEmpty());
    EXPECT_TRUE(CString(static_cast<const UniChar*>(nullptr)).IsEmpty());
    // Bytes that are not valid UTF-8 give the empty string.
    EXPECT_TRUE(CString("\xFF\xFE", -1, kCFStringEncodingUTF8).IsEmpty());
}

TEST(CString, Substrings)
{
    CString s("abcdef");
    EXPECT_EQ(U8(CString(s, 2, 2)), "cd");
    EXPECT_EQ(U8(CString(s, 2)), "cdef");
    // Only two characters remain from index 4 of six, so the count of 10 is cut to 2.
    EXPECT_EQ(U8(CString(s, 4, 10)), "ef");
    EXPECT_TRUE(CString(CString(), 0, 3).IsEmpty());
    EXPECT_EQ(U8(s.Left(2)), "ab");
    EXPECT_EQ(U8(CString("abc").Right(10)), "abc");
    EXPECT_EQ(U8(s.Right(2)), "ef");
    CString d("abc");
    // A count beyond the length empties the string instead of failing.
    d.DeleteRight(10);
    EXPECT_TRUE(d.IsEmpty());
    CString e("abcdef");
    e.DeleteLeft(2);
    // The second deletion works on what the first one left: "abcdef" becomes "cdef", then "cde".
    e.DeleteRight(1);
    EXPECT_EQ(U8(e), "cde");
}

TEST(CString, ComparisonUsesCharacterCodesAndEmptyStringsSortFirst)
{
    struct Case { const char* a; const char* b; int compare; int noCase; };
    // "B" is 0x42 and "a" is 0x61, so "B" sorts first by code, but after "a" once case is ignored.
    // The results must be exactly -1, 0 or 1, because they are checked for equality and not just
    // for sign.
    const Case cases[] = {
        {"", "a", -1, -1}, {"a", "", 1, 1}, {"", "", 0, 0},
        {"B", "a", -1, 1}, {"a", "B", 1, -1}, {"abc", "ABC", 1, 0},
        {"ab", "abc", -1, -1}, {"abc", "abc", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(CString(c.a).Compare(CString(c.b)), c.compare);
        EXPECT_EQ(CString(c.a).CompareNoCase(CString(c.b)), c.noCase);
        // The operators must agree with Compare, or sorting and equality tests would contradict
        // each other.
        EXPECT_EQ(CString(c.a) == CString(c.b), c.compare == 0);
        EXPECT_EQ(CString(c.a) < CString(c.b), c.compare < 0);
        EXPECT_EQ(CString(c.a).EqualsNoCase(CString(c.b)), c.noCase == 0);
    }
    // An empty but allocated string is treated like null.
    CString cleared("x");
    cleared.Clear();
    EXPECT_TRUE(cleared == CString());
    // U+00C9 and U+00E9 differ only in case, so folding has to reach beyond ASCII.
    EXPECT_EQ(CString("\xC3\x89", -1, kCFStringEncodingUTF8).CompareNoCase(CString("\xC3\xA9", -1, kCFStringEncodingUTF8)), 0);
}

TEST(CString, SearchIgnoresCase)
{
    EXPECT_EQ(CString("abc").Find(CString("B")), 1);
    // The second argument is the index to start from: the "c" at 2 is passed over and the one at 5
    // is found. The result still counts from the start of the string.
    EXPECT_EQ(CString("abcabc").Find(CString("c"), 3), 5);
    EXPECT_EQ(CString("abc").Find(CString("z")), -1);
    EXPECT_EQ(CString().Find(CString("a")), -1);
    // For FindLast, -1 means no upper bound. A bound of 2 shuts out the character at index 2,
    // leaving the match at 0, and a bound past the end acts like none.
    EXPECT_EQ(CString("aXa").FindLast(CString("A"), -1), 2);
    EXPECT_EQ(CString("aXa").FindLast(CString("A"), 2), 0);
    EXPECT_EQ(CString("aXa").FindLast(CString("A"), 99), 2);
    EXPECT_EQ(CString().FindLast(CString("A")), -1);
    EXPECT_TRUE(CString("Hello").Contains(CString("hELL"), true));
    EXPECT_TRUE(CString("Hello").Contains(CString("hELL"), false));
    EXPECT_FALSE(CString("Hello").Contains(CString("help"), true));

    // Starts with nonzero values so that the reset to 0, 0 after a failed search can be seen.
    CFRange range{5, 5};
    EXPECT_FALSE(CString().FindRange(CString("a"), 0, 0, kCFCompareCaseInsensitive, &range));
    EXPECT_EQ(range.location, 0);
    EXPECT_EQ(range.length, 0);
    // The two numbers are a start and a length, and a length of 0 searches to the end. That is why
    // "AB" is found at 2 here.
    EXPECT_TRUE(CString("xxab").FindRange(CString("AB"), 1, 0, kCFCompareCaseInsensitive, &range));
    EXPECT_EQ(range.location, 2);
    // A length of 3 covers only "xxa", so the two-character match no longer fits.
    EXPECT_FALSE(CString("xxab").FindRange(CString("AB"), 0, 3, kCFCompareCaseInsensitive, &range));
    // Options of 0 make the search case-sensitive, unlike Find.
    EXPECT_FALSE(CString("xxab").FindRange(CString("AB"), 0, 0, 0, &range));
}

TEST(CString, ReplaceAllRepeatsOnlyWhileTheTextShrinks)
{
    struct Case { const char* text; const char* find; const char* with; const char* result; };
    // Passes repeat while the text gets shorter: "aaaa" becomes "aa" and then "a", and "&amp;amp;"
    // becomes "&amp;" and then "&". With "a" to "A" the length stays the same, so one pass is
    // made; since matching ignores case, the new text would match again without end.
    const Case cases[] = {
        {"aaaa", "aa", "a", "a"},
        {"&amp;amp;", "&amp;", "&", "&"},
        {"abab", "b", "bb", "abbabb"},     // would never end if repeated
        {"Abc abc", "ABC", "x", "x x"},
        {"aaa", "a", "A", "AAA"},
        {"none", "z", "y", "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CString s(c.text);
        s.ReplaceAll(CString(c.find), CString(c.with));
        EXPECT_EQ(U8(s), c.result);
    }
    CString first("a-b-c");
    first.ReplaceFirst(CString("-"), CString());
    EXPECT_EQ(U8(first), "ab-c");
    // "B" matches the lowercase "b", so Replace ignores case as the searches do.
    first.Replace(CString("B"), CString("Z"));
    EXPECT_EQ(U8(first), "aZ-c");
    // The positional form takes a start and a length: the two characters "Z-" at index 1 give way
    // to "yy".
    first.Replace(1, 2, CString("yy"));
    EXPECT_EQ(U8(first), "ayyc");
}

TEST(CString, InsertAppendAndJoin)
{
    CString s;
    // An insert position past the end is clipped to the end, so 7 in an empty string simply sets
    // the text.
    s.Insert(7, CString("mid"));
    EXPECT_EQ(U8(s), "mid");
    s.Insert(0, CString("<"));
    s.Insert(99, CString(">"));
    EXPECT_EQ(U8(s), "<mid>");
    CString a;
    a += CString("x");
    a += CString("y");
    EXPECT_EQ(U8(a + CString("z")), "xyz");
    // The operand is the object being changed, so its text has to be read in full before or
    // independently of the append.
    a += a;
    EXPECT_EQ(U8(a), "xyxy");

    // An empty element still gets its separators, which is why two commas meet. Split does the
    // reverse and keeps the empty part between them.
    EXPECT_EQ(U8(CString::Join({CString("a"), CString(), CString("b")}, CString(","))), "a,,b");
    EXPECT_TRUE(CString::Join({}, CString(",")).IsEmpty());
    EXPECT_EQ(U8(CString::Join({CString("a")}, CString(", "))), "a");
    // Separators go only between elements, so a single empty element yields nothing at all.
    EXPECT_TRUE(CString::Join({CString()}, CString("--")).IsEmpty());

    std::vector<CString> parts = CString("a,b,,c").Split(CString(","));
    // ASSERT rather than EXPECT, because the lines below index up to 3 and must not run on a
    // shorter vector.
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_EQ(U8(parts[0]), "a");
    EXPECT_TRUE(parts[2].IsEmpty());
    EXPECT_EQ(U8(parts[3]), "c");
}

TEST(CString, TrimWithUnitsAndSets)
{
    CString s("x x y");
    // The argument is a set of characters, not a prefix: "x", space, "x", space are each removed
    // until "y", which is not in the set.
    s.TrimLeft(CString(" x"));
    EXPECT_EQ(U8(s), "y");
    CString t("--a--");
    t.TrimLeft(u'-');
    EXPECT_EQ(U8(t), "a--");
    t.TrimRight(u'-');
    EXPECT_EQ(U8(t), "a");
    CString u(" \tword\t ");
    u.Trim(CString(" \t"));
    EXPECT_EQ(U8(u), "word");
    CString v("keep");
    // An empty set matches no character, so the text stays as it was.
    v.Trim(CString());
    EXPECT_EQ(U8(v), "keep");
    CString w("xxx");
    w.TrimRight(CString("x"));
    EXPECT_TRUE(w.IsEmpty());
}

TEST(CString, CaseMapping)
{
    // Holds accented letters in both cases, so the mapping must cover more than ASCII and keep the
    // UTF-8 result well formed.
    CString s("MiXed \xC3\x89t\xC3\xA9", -1, kCFStringEncodingUTF8);
    EXPECT_EQ(U8(s.ToLower()), "mixed \xC3\xA9t\xC3\xA9");
    EXPECT_EQ(U8(s.ToUpper()), "MIXED \xC3\x89T\xC3\x89");
    s.MakeLower();
    EXPECT_EQ(U8(s), "mixed \xC3\xA9t\xC3\xA9");
}

TEST(CString, NumbersAndIntegerText)
{
    struct Case { const char* text; SInt32 value; };
    // Decimal is tried first, and hexadecimal only where that gives 0. "12ab" therefore stays 12,
    // while "ff" and "0ff" both become 255. Text that is a number in neither form gives 0, and a
    // value too large is held at the signed maximum.
    const Case cases[] = {
        {"42", 42}, {"0x1F", 31}, {"ff", 255}, {"0ff", 255}, {"12ab", 12},
        {"zz", 0}, {"", 0}, {"-7", -7}, {"  9", 9}, {"99999999999", 2147483647},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CString(c.text).GetIntValue(), c.value);
    }
    EXPECT_EQ(CString("ffffffff").GetUIntValue(), 0xFFFFFFFFu);
    EXPECT_DOUBLE_EQ(CString("2.5").GetDoubleValue(), 2.5);
    EXPECT_DOUBLE_EQ(CString().GetDoubleValue(), 0.0);

    struct IntCase { const char* text; bool integer; };
    // A lone minus passes, an empty string does not, and a minus is accepted only in front.
    const IntCase ints[] = {{"-", true}, {"-12", true}, {"1.5", false}, {"", false}, {"007", true}, {"1-", false}};
    for (const IntCase& c : ints)
        EXPECT_EQ(CString(c.text).IsInteger(), c.integer) << c.text;

    CString n;
    n.SetFloat(1.5);
    // Six decimals are written, as printf does for %f.
    EXPECT_EQ(U8(n), "1.500000");
    n.SetUnsigned(4294967295u);
    EXPECT_EQ(U8(n), "4294967295");
    n.SetInt(-3);
    EXPECT_EQ(U8(n), "-3");
    // The first four characters are packed with the first in the highest byte. "abc" is filled up
    // with a space (0x20), and the fifth character of "rprmX" is dropped.
    EXPECT_EQ(CString("abc").ToOSType(), 0x61626320u);
    EXPECT_EQ(CString("rprmX").ToOSType(), 0x7270726Du);
}

TEST(CString, Formatting)
{
    CString s;
    // %@ takes a CF object among ordinary C arguments, so the formatter has to handle both kinds
    // in one list.
    s.Format("%d-%s-%@-%.2f", 7, "txt", CFSTR("cf"), 1.25);
    EXPECT_EQ(U8(s), "7-txt-cf-1.25");
    s.Format(CString("[%5s|%-3d]"), "ab", 4);
    EXPECT_EQ(U8(s), "[   ab|4  ]");
    s.FormatCF(CFSTR("%@ and %@"), CFSTR("x"), CString("y").GetCFString());
    EXPECT_EQ(U8(s), "x and y");
    s.FormatUnicode(u"%u%%", 50u);
    EXPECT_EQ(U8(s), "50%");
    // An empty format must replace the earlier text, not leave it standing.
    s.Format(CString());
    EXPECT_TRUE(s.IsEmpty());
    // 1LL << 40 does not fit in 32 bits, so the length modifiers have to be honoured for the value
    // to survive.
    s.Format("%lld %lu %zu %hd %X %p", 1LL << 40, 5ul, size_t(6), short(-2), 255u, nullptr);
    EXPECT_EQ(U8(s), "1099511627776 5 6 -2 FF (nil)");
}

TEST(CString, ByteConversionUsesTheInlineBufferUpTo238Bytes)
{
    // 238 and 239 bytes sit on either side of the inline buffer's limit, so the two strings must
    // take different storage.
    std::string text238(238, 'a');
    std::string text239(239, 'b');
    CString a(text238.c_str());
    CString b(text239.c_str());
    const char* pa = a.GetCString(kCFStringEncodingMacRoman);
    const char* pb = b.GetCString(kCFStringEncodingMacRoman);
    EXPECT_EQ(std::string(pa), text238);
    EXPECT_EQ(std::string(pb), text239);
    // The inline buffer lies inside the object; the byte buffer does not.
    auto inside = [](const CString& s, const void* p) {
        // Treats the object as a byte range of sizeof(CString): an address within it can only be
        // storage held in the object itself.
        auto base = reinterpret_cast<const char*>(&s);
        auto q = static_cast<const char*>(p);
        return q >= base && q < base + sizeof(CString);
    };
    EXPECT_TRUE(inside(a, pa));
    EXPECT_FALSE(inside(b, pb));
    // Long conversions reuse and grow their buffer; short ones go back inline.
    CString c(std::string(500, 'c').c_str());
    EXPECT_EQ(std::strlen(c.GetUTF8()), 500u);
    // The same object is converted again with longer text, so the buffer sized for 500 bytes has
    // to grow.
    c = CString(std::string(900, 'd').c_str());
    EXPECT_EQ(std::strlen(c.GetUTF8()), 900u);
    // The bytes are copied into a std::string within the expression, while the temporary CString
    // still exists.
    EXPECT_EQ(std::string(CString("short").GetUTF8()), "short");
}

TEST(CString, EncodingsRoundTrip)
{
    // "café" with a euro sign: each encoding that holds it gives the same text back.
    const char* utf8 = "caf\xC3\xA9 \xE2\x82\xAC";
    CString s(utf8, -1, kCFStringEncodingUTF8);
    struct Case { CFStringEncoding encoding; std::string bytes; };
    // ISO Latin-1 has no euro sign and ASCII has neither special character, so each one missing
    // becomes a single "?".
    const Case cases[] = {
        {kCFStringEncodingUTF8, utf8},
        {kCFStringEncodingMacRoman, "caf\x8E \xDB"},
        {kCFStringEncodingWindowsLatin1, "caf\xE9 \x80"},
        {kCFStringEncodingISOLatin1, "caf\xE9 ?"},
        {kCFStringEncodingASCII, "caf? ?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.encoding);
        EXPECT_EQ(std::string(s.GetCString(c.encoding)), c.bytes);
        // The length counts bytes in the target encoding, without a terminating zero.
        EXPECT_EQ(s.GetByteLength(c.encoding), c.bytes.size());
        // Rows with a "?" have lost text, so only the others can be converted back to the
        // original.
        if (c.bytes.find('?') == std::string::npos) {
            EXPECT_EQ(U8(CString(c.bytes.c_str(), -1, c.encoding)), utf8);
        }
    }
    CString jp("\xE6\x97\xA5\xE6\x9C\xAC", -1, kCFStringEncodingUTF8); // "Japan" in kanji
    EXPECT_EQ(std::string(jp.GetCString(kCFStringEncodingMacJapanese)), "\x93\xFA\x96\x7B");
    // Equality here is that of CString. Both Japanese encodings give these two characters the same
    // four bytes, so each must decode to the same string.
    EXPECT_EQ(CString("\x93\xFA\x96\x7B", -1, kCFStringEncodingMacJapanese), jp);
    EXPECT_EQ(CString("\x93\xFA\x96\x7B", -1, kCFStringEncodingShiftJIS), jp);
}

TEST(CString, DefaultEncodingIsMacRomanUntilSet)
{
    // Holds only if nothing earlier in the process has changed the default, so any test that sets
    // it must restore it.
    EXPECT_EQ(GetDefaultStringEncoding(), kCFStringEncodingMacRoman);
    EXPECT_EQ(U8(CString("\x8E")), "\xC3\xA9");
    SetDefaultStringEncoding(kCFStringEncodingWindowsLatin1);
    EXPECT_EQ(U8(CString("\xE9")), "\xC3\xA9");
    // EXPECT failures do not stop the test, so this restore is reached even when a check above
    // fails.
    SetDefaultStringEncoding(kCFStringEncodingMacRoman);
}

TEST(CString, UTF16Forms)
{
    CString s(u"A\U0001F600z");
    // Length counts UTF-16 units, not characters. U+1F600 needs the pair D83D DE00, so three
    // characters make four units and "z" lies at index 3.
    EXPECT_EQ(s.GetLength(), 4u);
    const UniChar* units = s.GetUTF16();
    EXPECT_EQ(units[0], u'A');
    EXPECT_EQ(units[1], 0xD83D);
    EXPECT_EQ(units[3], u'z');
    EXPECT_EQ(units[4], 0);
    const UniChar* copy = s.GetUnicode();
    EXPECT_EQ(std::u16string(copy), std::u16string(u"A\U0001F600z"));
    EXPECT_EQ(std::string(s.GetUTF8()), "A\xF0\x9F\x98\x80z");

    std::u16string longText(300, u'w');
    CString l(longText.c_str());
    EXPECT_EQ(std::u16string(l.GetUnicode()), longText);
    EXPECT_EQ(l.GetCharAt(299), u'w');
    // Reading at the index equal to the length gives 0 instead of failing.
    EXPECT_EQ(l.GetCharAt(300), 0);
    EXPECT_EQ(l[0], u'w');
}

TEST(CString, CopyToBufferDoesNotTerminateAFullBuffer)
{
    CString s("abcd");
    // The "x" filling shows which bytes a copy left alone.
    char four[6] = {'x', 'x', 'x', 'x', 'x', 'x'};
    EXPECT_EQ(s.CopyToBuffer(four, 4, kCFStringEncodingMacRoman), 4u);
    EXPECT_EQ(std::string(four, 6), "abcdxx");

    char five[6] = {'x', 'x', 'x', 'x', 'x', 'x'};
    s.CopyToBuffer(five, 5, kCFStringEncodingMacRoman);
    // An explicit length of 6 keeps the zero inside the compared text. With room for five bytes
    // the terminator is written, and the sixth byte is untouched.
    EXPECT_EQ(std::string(five, 6), std::string("abcd\0x", 6));

    char cut[3] = {'x', 'x', 'x'};
    EXPECT_EQ(s.GetBytes(cut, 2, kCFStringEncodingMacRoman), 2u);
    EXPECT_EQ(std::string(cut, 3), "abx");

    char empty[2] = {'x', 'x'};
    // Empty text writes a single zero and does not clear the rest of the buffer.
    CString().CopyToBuffer(empty, 2, kCFStringEncodingMacRoman);
    EXPECT_EQ(empty[0], 0);
    EXPECT_EQ(empty[1], 'x');

    // The terminating form always ends in a zero and leaves out what it cannot hold.
    char term[4];
    // One of the four bytes is kept for the zero, so three characters fit; the returned count
    // leaves the zero out.
    EXPECT_EQ(s.CopyToBytes(term, 4, kCFStringEncodingMacRoman), 3u);
    EXPECT_STREQ(term, "abc");
    char ascii[8];
    // A character the encoding lacks is skipped here, whereas GetCString puts a "?" in its place.
    CString("a\xC3\xA9z", -1, kCFStringEncodingUTF8).CopyToBytes(ascii, 8, kCFStringEncodingASCII);
    EXPECT_STREQ(ascii, "az");
}

TEST(CString, UnicodeAndPascalCopies)
{
    CString s(u"hello");
    UniChar buf[8];
    std::fill(std::begin(buf), std::end(buf), u'#');
    // Exactly five units fit, so no zero is added and buf[5] keeps its filler. With room for
    // eight, the same call terminates the text.
    EXPECT_EQ(s.CopyToUnicodeBuffer(buf, 5), 5u);
    EXPECT_EQ(buf[5], u'#');
    EXPECT_EQ(s.CopyToUnicodeBuffer(buf, 8), 5u);
    EXPECT_EQ(buf[5], 0);
    // This form always reserves a unit for the zero: a capacity of 3 yields two units of text.
    EXPECT_EQ(s.CopyToUnicode(buf, 3), 2u);
    EXPECT_EQ(std::u16string(buf), u"he");
    std::fill(std::begin(buf), std::end(buf), u'#');
    CString().CopyToUnicodeBuffer(buf, 4);
    EXPECT_EQ(buf[0], 0);
    EXPECT_EQ(buf[1], u'#');

    Str255 pascal;
    CString(std::string(100, 'p').c_str()).GetPascalString(pascal, kCFStringEncodingMacRoman);
    // The copy stops at 63 characters although a Str255 could hold 255.
    EXPECT_EQ(pascal[0], 63);
    CString("name").GetPascalString(pascal, kCFStringEncodingMacRoman);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(pascal + 1), pascal[0]), "name");

    HFSUniStr255 record;
    CString(std::u16string(300, u'n').c_str()).GetHFSUniStr255(&record);
    // The record holds at most 255 units, so the last 45 of the 300 are cut off.
    EXPECT_EQ(record.length, 255);
    CString back(&record);
    EXPECT_EQ(back.GetLength(), 255u);
}

TEST(CString, CopiesAreIndependent)
{
    CString a("one");
    CString b(a);
    CString c;
    c = a;
    // Changing b and c after copying must leave a alone, which the distinct CF objects checked
    // below make possible.
    b += CString("!");
    c.MakeUpper();
    EXPECT_EQ(U8(a), "one");
    EXPECT_EQ(U8(b), "one!");
    EXPECT_EQ(U8(c), "ONE");
    EXPECT_NE(a.GetCFString(), b.GetCFString());
    CString moved(std::move(b));
    EXPECT_EQ(U8(moved), "one!");
    // Self-assignment must not release the string before it has been read.
    c = c;
    EXPECT_EQ(U8(c), "ONE");
    EXPECT_EQ(a.Hash(), CString("one").Hash());
    EXPECT_EQ(CString().Hash(), 0u);

    CString set;
    set.SetCFString(a.GetCFString(), false);
    EXPECT_EQ(U8(set), "one");
    // The argument is the object's own string, so it has to be copied before the old one is let
    // go.
    set.SetCFString(set.GetCFString(), false);
    EXPECT_EQ(U8(set), "one");
    set.SetCString(std::string("std"), kCFStringEncodingUTF8);
    EXPECT_EQ(set.GetStdString(kCFStringEncodingUTF8), "std");
}

TEST(CString, EscapeXMLTextAndWideComparison)
{
    // Each input character is escaped once: the ampersand that begins "&lt;" is not escaped again.
    EXPECT_EQ(U8(EscapeXMLText(CString("a<b & 'c'"))), "a&lt;b &amp; &apos;c&apos;");
    EXPECT_EQ(U8(EscapeXMLText(CString("\"x\">\n"))), "&quot;x&quot;&gt;\n");
    EXPECT_TRUE(EscapeXMLText(CString()).IsEmpty());

    // The last argument limits how many characters are compared. With 2 the difference at the
    // third is not reached; 0 sets no limit.
    EXPECT_EQ(CompareWideStrings(L"abc", L"abd", 2), 0);
    EXPECT_LT(CompareWideStrings(L"abc", L"abd", 0), 0);
    EXPECT_GT(CompareWideStrings(L"b", L"a", 0), 0);
}

} // namespace
