/*
 * Exercises number conversion, dictionary ownership and property-list parsing through the C-style
 * functions. Each test creates its own objects and releases what it created, while values fetched
 * with a Get function stay owned by their container. Retain counts are read at chosen points to
 * show when a container takes or drops a reference, so the order of those statements matters.
 */
#include "host/cf/CFCollections.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

TEST(CFNumber, ConversionsReportWhetherTheyAreExact)
{
    // Rows cover both edges of a conversion: 70000 exceeds the 16-bit maximum of 32767 while
    // -32768 is exactly the minimum, and 2.5 loses its fraction as an integer while 3.0 does not.
    // 16777217 is 2^24 + 1, one more than a float's 24-bit significand can hold without rounding.
    struct Case {
        double stored;
        bool isFloat;
        CFNumberType asked;
        bool exact;
    };
    const Case cases[] = {
        {70000, false, kCFNumberSInt32Type, true}, {70000, false, kCFNumberSInt16Type, false},
        {-32768, false, kCFNumberSInt16Type, true}, {2.5, true, kCFNumberSInt32Type, false},
        {3.0, true, kCFNumberSInt32Type, true},    {1e10, true, kCFNumberSInt32Type, false},
        {0.1, true, kCFNumberFloat32Type, false},  {0.5, true, kCFNumberFloat32Type, true},
        {16777217, false, kCFNumberFloat32Type, false},
    };
    for (const Case& c : cases) {
        CFNumberRef n;
        if (c.isFloat) {
            const double v = c.stored;
            n = CFNumberCreate(nullptr, kCFNumberFloat64Type, &v);
        } else {
            const SInt64 v = SInt64(c.stored);
            n = CFNumberCreate(nullptr, kCFNumberSInt64Type, &v);
        }
        // Eight bytes hold the widest type any row asks for.
        UInt8 out[8] = {1, 1, 1, 1, 1, 1, 1, 1};
        EXPECT_EQ(bool(CFNumberGetValue(n, c.asked, out)), c.exact) << c.stored << " as " << c.asked;
        CFRelease(n);
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    CFNumberRef n = CFNumberCreate(nullptr, kCFNumberDoubleType, &nan);
    // Starts nonzero so that the 0 expected below must have been written by the failed conversion.
    SInt32 i = 7;
    EXPECT_FALSE(CFNumberGetValue(n, kCFNumberSInt32Type, &i));
    EXPECT_EQ(i, 0);
    CFRelease(n);
    EXPECT_EQ(CFNumberCreate(nullptr, 999, &i), nullptr);
}

TEST(CFDictionaryObject, RetainsKeysAndValuesAndComparesKeysByContent)
{
    CFMutableDictionaryRef d =
        CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    CFStringRef key = CFStringCreateWithCString(nullptr, "Key", kCFStringEncodingUTF8);
    const SInt32 one = 1;
    CFNumberRef value = CFNumberCreate(nullptr, kCFNumberSInt32Type, &one);
    CFDictionarySetValue(d, key, value);
    // One reference belongs to this test and one to the dictionary.
    EXPECT_EQ(CFGetRetainCount(value), 2);
    EXPECT_TRUE(CFDictionaryContainsKey(d, CFSTR("Key")));
    EXPECT_EQ(CFDictionaryGetValue(d, CFSTR("Key")), value);
    EXPECT_EQ(CFDictionaryGetValue(d, CFSTR("key")), nullptr);
    CFDictionarySetValue(d, CFSTR("Key"), kCFBooleanTrue); // replaces, releasing the number
    EXPECT_EQ(CFGetRetainCount(value), 1);
    EXPECT_EQ(CFDictionaryGetCount(d), 1);
    // The copy holds its own entries, so removing the key from d below leaves it with one and the
    // two stop being equal.
    CFDictionaryRef copy = CFDictionaryCreateCopy(nullptr, d);
    EXPECT_TRUE(CFEqual(copy, d));
    CFDictionaryRemoveValue(d, CFSTR("Key"));
    EXPECT_EQ(CFDictionaryGetCount(d), 0);
    EXPECT_FALSE(CFEqual(copy, d));
    CFRelease(copy);
    CFRelease(d);
    // Read only after both dictionaries are gone, since either could still hold a reference to the
    // key.
    EXPECT_EQ(CFGetRetainCount(key), 1);
    CFRelease(key);
    CFRelease(value);
}

TEST(CFPropertyList, BuildsObjectsFromXml)
{
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\"><dict><key>n</key><integer>-3</integer><key>s</key><string>caf\xC3\xA9</string>"
        "<key>d</key><date>2001-01-01T00:01:00Z</date><key>f</key><false/><key>a</key><array><dict/></array>"
        "</dict></plist>";
    CFDataRef data = CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(xml.data()), CFIndex(xml.size()));
    CFPropertyListRef list = CFPropertyListCreateFromXMLData(nullptr, data, kCFPropertyListImmutable, nullptr);
    ASSERT_EQ(CFGetTypeID(list), kCFTypeIDDictionary);
    auto* d = static_cast<CFDictionaryRef>(list);
    SInt32 n = 0;
    EXPECT_TRUE(CFNumberGetValue(static_cast<CFNumberRef>(CFDictionaryGetValue(d, CFSTR("n"))), kCFNumberSInt32Type, &n));
    EXPECT_EQ(n, -3);
    // The é takes two bytes in UTF-8 but counts as one character, so five bytes give length 4.
    EXPECT_EQ(CFStringGetLength(static_cast<CFStringRef>(CFDictionaryGetValue(d, CFSTR("s")))), 4);
    // Comparing addresses is enough because false is a single process-wide object.
    EXPECT_EQ(CFDictionaryGetValue(d, CFSTR("f")), kCFBooleanFalse);
    EXPECT_EQ(CFGetTypeID(static_cast<CFTypeRef>(CFDictionaryGetValue(d, CFSTR("d")))), kCFTypeIDDate);
    EXPECT_EQ(CFArrayGetCount(static_cast<CFArrayRef>(CFDictionaryGetValue(d, CFSTR("a")))), 1);
    CFRelease(list);
    CFRelease(data);

    std::string error;
    // Seven is the length of the text without its terminator; the element is never closed, so
    // parsing must fail.
    CFDataRef junk = CFDataCreate(nullptr, reinterpret_cast<const UInt8*>("<plist>"), 7);
    EXPECT_EQ(CFPropertyListCreateFromXMLData(nullptr, junk, kCFPropertyListImmutable, &error), nullptr);
    EXPECT_FALSE(error.empty());
    CFRelease(junk);
}

} // namespace
