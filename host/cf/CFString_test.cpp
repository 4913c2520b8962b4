/*
 * Checks CFString and CFData through their public C functions, so conversions are tested the way
 * callers reach them. Text enters as literal bytes, constants or formats and is read back mostly
 * through Utf8 or CFStringGetBytes. The tests share no objects other than constants, and each
 * releases what it creates.
 */
#include "host/cf/CFData.h"
#include "host/cf/CFString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// The text and its terminator must fit in 512 bytes, which is why the long format result is
// checked by its length instead.
std::string Utf8(CFStringRef s)
{
    char buffer[512];
    EXPECT_TRUE(CFStringGetCString(s, buffer, sizeof(buffer), kCFStringEncodingUTF8));
    return buffer;
}

TEST(CFString, ConstantStringsAreSharedAndImmortal)
{
    CFStringRef a = CFSTR("key");
    EXPECT_EQ(a, CFSTR("key"));
    EXPECT_NE(a, CFSTR("other"));
    // Neither release has a matching retain; a constant must survive both and still be readable.
    CFRelease(a);
    CFRelease(a);
    EXPECT_EQ(Utf8(a), "key");
    EXPECT_EQ(CFStringGetLength(CFSTR("")), 0);
}

TEST(CFString, RetainAndRelease)
{
    CFStringRef s = CFStringCreateWithCString(nullptr, "x", kCFStringEncodingASCII);
    EXPECT_EQ(CFGetRetainCount(s), 1);
    CFRetain(s);
    EXPECT_EQ(CFGetRetainCount(s), 2);
    CFRelease(s);
    EXPECT_EQ(CFGetTypeID(s), kCFTypeIDString);
    EXPECT_TRUE(CFEqual(s, CFSTR("x")));
    // The two are separate objects with the same text, and equal strings must have equal hashes.
    EXPECT_EQ(CFHash(s), CFHash(CFSTR("x")));
    CFRelease(s);
}

TEST(CFString, GetBytesCountsStopsAndReplaces)
{
    // The literal is split before b because b is a hex digit and would otherwise be read as part
    // of the \xAC escape. The string is three units long: a, the euro sign and b.
    CFStringRef s = CFStringCreateWithCString(nullptr, "a\xE2\x82\xAC" "b", kCFStringEncodingUTF8);
    CFIndex used = 0;
    // Counting only.
    EXPECT_EQ(CFStringGetBytes(s, CFRangeMake(0, 3), kCFStringEncodingUTF8, 0, false, nullptr, 0, &used), 3);
    // The return value counts UTF-16 units and used counts bytes: 1 + 3 + 1 = 5 for three units.
    EXPECT_EQ(used, 5);
    // A loss byte of 0 stops before the first unconvertible character.
    UInt8 out[8] = {};
    // The euro sign is U+20AC, above Latin-1's limit of 0xFF, so just the a is converted.
    EXPECT_EQ(CFStringGetBytes(s, CFRangeMake(0, 3), kCFStringEncodingISOLatin1, 0, false, out, 8, &used), 1);
    EXPECT_EQ(used, 1);
    EXPECT_EQ(CFStringGetBytes(s, CFRangeMake(0, 3), kCFStringEncodingISOLatin1, '?', false, out, 8, &used), 3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), size_t(used)), "a?b");
    // A full buffer ends the conversion at a whole character.
    EXPECT_EQ(CFStringGetBytes(s, CFRangeMake(0, 3), kCFStringEncodingUTF8, 0, false, out, 3, &used), 1);
    // After a, the euro sign would bring the total to 4 bytes of 3, so the two bytes left stay
    // unused.
    EXPECT_EQ(used, 1);
    // The same through iconv (Mac Roman has the euro sign at 0xDB).
    EXPECT_EQ(CFStringGetBytes(s, CFRangeMake(0, 3), kCFStringEncodingMacRoman, '?', false, out, 2, &used), 2);
    // a and the euro sign take one byte each in Mac Roman and fill the buffer, so b is left out.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), size_t(used)), "a\xDB");
    // The text needs five bytes plus a terminator.
    char small[3];
    EXPECT_FALSE(CFStringGetCString(s, small, sizeof(small), kCFStringEncodingUTF8));
    CFRelease(s);
}

TEST(CFString, InvalidBytesGiveNoString)
{
    // The length is explicit, so rows may end in mid-sequence without depending on a terminator.
    struct Case { const char* bytes; size_t n; CFStringEncoding encoding; bool valid; };
    // Most rows hit a different check: 0x28 is no continuation byte, ED A0 80 decodes to 0xD800,
    // C0 AF to 0x2F, and 0x81 is unassigned in Windows Latin 1. The Mac Roman row shows that a
    // high byte is not an error in itself.
    const Case cases[] = {
        {"\xC3\x28", 2, kCFStringEncodingUTF8, false},
        {"\xED\xA0\x80", 3, kCFStringEncodingUTF8, false},   // encoded surrogate
        {"\xC0\xAF", 2, kCFStringEncodingUTF8, false},       // overlong
        {"\xF0\x9F\x98", 3, kCFStringEncodingUTF8, false},   // cut short
        {"\x80", 1, kCFStringEncodingASCII, false},
        {"abc", 3, kCFStringEncodingUnicode, false},         // odd byte count
        {"\x81\x20", 2, kCFStringEncodingShiftJIS, false},
        {"\x81", 1, kCFStringEncodingWindowsLatin1, false},
        {"\xFF", 1, kCFStringEncodingMacRoman, true},
        {"x", 1, 0x7777, false},                             // unknown encoding
    };
    for (const Case& c : cases) {
        // Adds the row's bytes to a failure message, which would otherwise not tell which row
        // failed.
        SCOPED_TRACE(c.bytes);
        CFStringRef s = CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(c.bytes), CFIndex(c.n), c.encoding, false);
        EXPECT_EQ(s != nullptr, c.valid);
        if (s)
            CFRelease(s);
    }
}

TEST(CFString, UnicodeFormsAndByteOrderMarks)
{
    const UInt8 be[] = {0xFE, 0xFF, 0x00, 'h', 0x00, 'i'};
    CFStringRef s = CFStringCreateWithBytes(nullptr, be, sizeof(be), kCFStringEncodingUnicode, true);
    // The mark selects big-endian order and is dropped, leaving two units.
    EXPECT_EQ(Utf8(s), "hi");
    UInt8 out[16];
    CFIndex used = 0;
    CFStringGetBytes(s, CFRangeMake(0, 2), kCFStringEncodingUTF16BE, 0, false, out, 16, &used);
    // The length 4 is needed because the expected bytes contain zeros, where a C string would end.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), size_t(used)), std::string("\0h\0i", 4));
    CFStringGetBytes(s, CFRangeMake(0, 2), kCFStringEncodingUTF32LE, 0, false, out, 16, &used);
    // Two characters of four bytes each, with no mark because external is false.
    EXPECT_EQ(used, 8);
    CFStringGetBytes(s, CFRangeMake(0, 2), kCFStringEncodingUnicode, 0, true, out, 16, &used);
    // Two bytes of mark plus two units of two bytes.
    EXPECT_EQ(used, 6);
    UniChar bom;
    // Read back as a host unit, the mark is 0xFEFF on either byte order, because it is written in
    // host order.
    std::memcpy(&bom, out, 2);
    EXPECT_EQ(bom, 0xFEFF);
    CFRelease(s);
}

TEST(CFString, SearchAndEdit)
{
    // A maximum length of 0 means no limit.
    CFMutableStringRef s = CFStringCreateMutableCopy(nullptr, 0, CFSTR("Hello World"));
    CFRange r;
    EXPECT_TRUE(CFStringFindWithOptions(s, CFSTR("o"), CFRangeMake(0, 11), kCFCompareBackwards, &r));
    // There is an o at 4 and at 7; searching backwards finds the later one first.
    EXPECT_EQ(r.location, 7);
    EXPECT_FALSE(CFStringFindWithOptions(s, CFSTR("world"), CFRangeMake(0, 11), 0, &r));
    EXPECT_TRUE(CFStringFindWithOptions(s, CFSTR("world"), CFRangeMake(0, 11), kCFCompareCaseInsensitive, &r));
    // An anchored search matches just at the start of the range, and World begins at 6.
    EXPECT_FALSE(CFStringFindWithOptions(s, CFSTR("World"), CFRangeMake(0, 11), kCFCompareAnchored, &r));
    EXPECT_EQ(CFStringFind(s, CFSTR("zz"), 0).location, kCFNotFound);
    EXPECT_TRUE(CFStringHasPrefix(s, CFSTR("Hell")));
    EXPECT_TRUE(CFStringHasSuffix(s, CFSTR("rld")));
    CFStringReplace(s, CFRangeMake(0, 5), CFSTR("Bye"));
    // Source and target are the same object, so the append must cope with its own text growing: 9
    // units become 18.
    CFStringAppend(s, s);
    // The range runs far past the end and is cut to it, which removes the second copy.
    CFStringDelete(s, CFRangeMake(9, 100));
    EXPECT_EQ(Utf8(s), "Bye World");
    CFStringInsert(s, 3, CFSTR(","));
    CFStringUppercase(s, nullptr);
    EXPECT_EQ(Utf8(s), "BYE, WORLD");
    // Leading space is skipped and parsing ends at the first character that is not a digit.
    EXPECT_EQ(CFStringGetIntValue(CFSTR(" -12x")), -12);
    EXPECT_EQ(CFStringGetIntValue(CFSTR("x")), 0);
    EXPECT_DOUBLE_EQ(CFStringGetDoubleValue(CFSTR("3.25e1")), 32.5);
    CFRelease(s);
}

TEST(CFString, FormatDirectives)
{
    struct Case { const char* expected; CFStringRef result; };
    const char* latin = "\xE9t\xE9"; // not UTF-8: read as Mac Roman
    // The rows create their strings while the table is built, and the loop releases them. Unknown
    // or unfinished directives are copied as they stand, a negative * width aligns left, n$ picks
    // arguments by position, and %hhd narrows 255 to -1.
    const Case cases[] = {
        {"[  7|7  |007]", CFStringCreateWithFormat(nullptr, nullptr, CFSTR("[%3d|%-3d|%03d]"), 7, 7, 7)},
        {"ab|abc| ab", CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%.2s|%s|%*s"), "abc", "abc", 3, "ab")},
        {"x=obj y=(null)", CFStringCreateWithFormat(nullptr, nullptr, CFSTR("x=%@ y=%@"), CFSTR("obj"), nullptr)},
        {"\xC3\x88t\xC3\x88", CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%s"), latin)},
        {"wide!", CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%S%C"), u"wide", int(u'!'))},
        {"100% 1.5e+00", CFStringCreateWithFormat(nullptr, nullptr, CFSTR("100%% %.1e"), 1.5)},
        {"-1 4294967295 ff", CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%qd %u %lx"), -1LL, 0xFFFFFFFFu, 255ul)},
        {"%y end", CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%y end"))},
        {"trail %", CFStringCreateWithFormat(nullptr, nullptr, CFSTR("trail %"))},
        {"b a 2", CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%2$@ %1$@ %3$d"), CFSTR("a"), CFSTR("b"), 2)},
        {"[  x] 3.5", CFStringCreateWithFormat(nullptr, nullptr, CFSTR("[%2$*1$s] %3$.1f"), 3, "x", 3.5)},
        {"[-4  ]", CFStringCreateWithFormat(nullptr, nullptr, CFSTR("[%*d]"), -4, -4)},
        {"wide \xC3\xA9\xF0\x9F\x98\x80", CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%ls %lc%lc"), L"wide", wint_t(0xE9), wint_t(0x1F600))},
        {"-1 255 -32768", CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%hhd %hhu %hd"), 255, 255, 32768)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf8(c.result), c.expected);
        CFRelease(c.result);
    }
    // Long results are not cut.
    std::string big(3000, 'z');
    CFStringRef s = CFStringCreateWithFormat(nullptr, nullptr, CFSTR("<%s>"), big.c_str());
    // 3000 letters plus the two angle brackets.
    EXPECT_EQ(CFStringGetLength(s), 3002);
    CFRelease(s);
}

TEST(CFString, ConversionsFromManyThreads)
{
    // Each thread opens its own converters.
    std::vector<std::thread> threads;
    // Workers just count mismatches; the check itself runs on the main thread after the joins.
    std::atomic<int> failures{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&failures] {
            for (int i = 0; i < 200; ++i) {
                // Both bytes are above 0x7F, so the ASCII shortcut does not apply and iconv runs
                // in both directions. 8E and DB in Mac Roman are é and the euro sign, which
                // Windows Latin 1 holds as E9 and 80.
                CFStringRef s = CFStringCreateWithCString(nullptr, "\x8E\xDB", kCFStringEncodingMacRoman);
                char out[16];
                if (!s || !CFStringGetCString(s, out, sizeof(out), kCFStringEncodingWindowsLatin1) || std::string(out) != "\xE9\x80")
                    ++failures;
                if (s)
                    CFRelease(s);
            }
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(failures.load(), 0);
}

TEST(CFData, LengthBytesAndEdits)
{
    CFMutableDataRef d = CFDataCreateMutable(nullptr, 0);
    // A data object that holds no bytes gives a null pointer.
    EXPECT_EQ(CFDataGetBytePtr(d), nullptr);
    CFDataAppendBytes(d, reinterpret_cast<const UInt8*>("hello"), 5);
    // Growing from 5 to 8 fills the new bytes with zero, which the check of byte 7 confirms.
    CFDataSetLength(d, 8);
    EXPECT_EQ(CFDataGetLength(d), 8);
    EXPECT_EQ(CFDataGetBytePtr(d)[7], 0);
    // Four bytes give way to three, so the length becomes 8 - 4 + 3 = 7 and the zero tail moves
    // down.
    CFDataReplaceBytes(d, CFRangeMake(1, 4), reinterpret_cast<const UInt8*>("ipp"), 3);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(CFDataGetBytePtr(d)), 4), "hipp");
    EXPECT_EQ(CFDataGetLength(d), 7);
    CFDataDeleteBytes(d, CFRangeMake(0, 1));
    EXPECT_EQ(CFDataGetBytePtr(d)[0], 'i');
    // The range 5 to 15 passes the end at 6. The call changes nothing, whereas CFStringDelete
    // above cuts such a range to fit.
    CFDataReplaceBytes(d, CFRangeMake(5, 10), nullptr, 0); // out of range: ignored
    EXPECT_EQ(CFDataGetLength(d), 6);
    CFDataRef copy = CFDataCreate(nullptr, CFDataGetBytePtr(d), CFDataGetLength(d));
    // Equality goes by content, so a fixed copy equals the mutable object it was made from.
    EXPECT_TRUE(CFEqual(copy, d));
    CFRelease(copy);
    CFRelease(d);
}

} // namespace
