/*
 * Checks CBValue's conversions, equality, sizes and ownership, then CBString ordering and
 * CBDebugObject tracing. Small makers build a value of one kind, and the tests compare it with, or
 * read it back as, another kind. Failed checks are seen by capturing stderr, and ownership by
 * watching CFGetRetainCount before, inside and after a scope. The tracing state is static, so its
 * tests go through a fixture that puts it back.
 */
#include "CoreBindings/Core/CBDebugObject.h"
#include "CoreBindings/Core/CBString.h"
#include "CoreBindings/Core/CBValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace {

CBValue MakeFloat64(double v)
{
    CBValue value;
    value.SetFloat64(v);
    return value;
}
CBValue MakeUInt32(::UInt32 v)
{
    CBValue value;
    value.SetUInt32(v);
    return value;
}
CBValue MakeSInt32(::SInt32 v)
{
    CBValue value;
    value.SetSInt32(v);
    return value;
}
CBValue MakeSInt64(::SInt64 v)
{
    CBValue value;
    value.SetSInt64(v);
    return value;
}
CBValue MakeUInt64(::UInt64 v)
{
    CBValue value;
    value.SetUInt64(v);
    return value;
}
CBValue MakeBoolean(bool v)
{
    CBValue value;
    value.SetBoolean(v);
    return value;
}
CBValue MakePoint(float x, float y)
{
    CBValue value;
    value.SetPoint(CBPoint{x, y});
    return value;
}
// Passes adopt as false, so the value takes its own reference and the caller still has to release
// s. A null s is allowed here and is used for the empty-string case.
CBValue MakeString(CFStringRef s)
{
    CBValue value;
    value.SetString(s, false);
    return value;
}

// The two sides are functions, not values, so they are built inside the loop, one case at a time.
struct EqualityCase {
    const char* name;
    std::function<CBValue()> a;
    std::function<CBValue()> b;
    bool equal;
};

// Numbers compare by a 64-bit pattern, not by mathematical value. Both 0.25 and 0.75 truncate to 0
// and match; -1.0 and SInt32 -1 both become 64 one-bits. UInt32 4294967295 becomes
// 0x00000000FFFFFFFF, so it differs from SInt32 -1 although their 32-bit patterns agree.
TEST(CBValue, EqualityFollowsTheConversionTable)
{
    // Becomes a float coordinate in MakePoint. NaN is expected to match 5.0, which a plain == on
    // the coordinates would deny, so rewriting the point comparison that way breaks the case.
    const double nan = std::nan("");
    int dummy = 0;
    const EqualityCase cases[] = {
        {"float64 0.25 and 0.75 truncate alike", [] { return MakeFloat64(0.25); }, [] { return MakeFloat64(0.75); }, true},
        {"float64 2 and uint32 2", [] { return MakeFloat64(2.0); }, [] { return MakeUInt32(2); }, true},
        {"float64 2 and sint64 2", [] { return MakeFloat64(2.0); }, [] { return MakeSInt64(2); }, true},
        {"uint32 max and sint32 -1", [] { return MakeUInt32(4294967295u); }, [] { return MakeSInt32(-1); }, false},
        {"float64 -1 and sint32 -1", [] { return MakeFloat64(-1.0); }, [] { return MakeSInt32(-1); }, true},
        {"float64 -1 and sint64 -1", [] { return MakeFloat64(-1.0); }, [] { return MakeSInt64(-1); }, true},
        {"true and uint32 1", [] { return MakeBoolean(true); }, [] { return MakeUInt32(1); }, true},
        {"true and float64 1", [] { return MakeBoolean(true); }, [] { return MakeFloat64(1.0); }, true},
        {"true and uint32 2", [] { return MakeBoolean(true); }, [] { return MakeUInt32(2); }, false},
        {"float64 2^63 and uint64 bit 63", [] { return MakeFloat64(9223372036854775808.0); },
         [] { return MakeUInt64(::UInt64(1) << 63); }, true},
        {"two empty strings", [] { return MakeString(nullptr); }, [] { return MakeString(nullptr); }, false},
        {"two empty dates",
         [] {
             // Two values set from null dates must differ, whereas two values that were never set
             // are equal.
             CBValue v;
             v.SetDate(nullptr, false);
             return v;
         },
         [] {
             CBValue v;
             v.SetDate(nullptr, false);
             return v;
         },
         false},
        {"two invalid values", [] { return CBValue(); }, [] { return CBValue(); }, true},
        {"string and pointer", [] { return MakeString(CFSTR("a")); },
         [&] {
             // The address of the local is enough, since the lambda runs while dummy is still in
             // scope. The kinds differ, so the contents must not matter.
             CBValue v;
             v.SetPointer(&dummy);
             return v;
         },
         false},
        {"equal strings", [] { return MakeString(CFSTR("abc")); }, [] { return MakeString(CFSTR("abc")); }, true},
        {"strings differ in case", [] { return MakeString(CFSTR("abc")); }, [] { return MakeString(CFSTR("ABC")); }, false},
        {"NaN coordinate equals any", [&] { return MakePoint(nan, 2.0f); }, [] { return MakePoint(5.0f, 2.0f); }, true},
        {"points differ", [] { return MakePoint(1.0f, 2.0f); }, [] { return MakePoint(1.0f, 3.0f); }, false},
        {"number and invalid", [] { return MakeUInt32(0); }, [] { return CBValue(); }, false},
    };
    for (const EqualityCase& c : cases) {
        CBValue a = c.a();
        CBValue b = c.b();
        EXPECT_EQ(a == b, c.equal) << c.name;
        // operator== is a member that works from its left operand, so the swapped order is a
        // separate path when the kinds differ.
        EXPECT_EQ(b == a, c.equal) << c.name << " (reversed)";
    }
}

// Float reads clamp to the target's range, while integer reads keep the low bits: 5e9 as UInt32
// gives 4294967295, but the integer 2^32 gives 0.
TEST(CBValue, NumericReadsConvertByTheTable)
{
    EXPECT_EQ(MakeFloat64(-5.0).GetUInt32(), 0u);
    EXPECT_EQ(MakeFloat64(5e9).GetUInt32(), 4294967295u);
    EXPECT_EQ(MakeFloat64(3.9).GetUInt32(), 3u);
    EXPECT_EQ(MakeFloat64(-2.7).GetSInt32(), -2);
    EXPECT_EQ(MakeFloat64(2.7).GetSInt32(), 2);
    // NaN != 0 is true in C++, so the conversion needs its own rule to give false here.
    EXPECT_FALSE(MakeFloat64(std::nan("")).GetBoolean());
    // Truth is tested before truncation; -0.1 cut to an integer would be 0 and read as false.
    EXPECT_TRUE(MakeFloat64(-0.1).GetBoolean());
    EXPECT_FALSE(MakeFloat64(0.0).GetBoolean());
    // The low 32 bits are zero, so this holds only if the full 64 bits are tested.
    EXPECT_TRUE(MakeSInt64(::SInt64(1) << 32).GetBoolean());
    EXPECT_EQ(MakeSInt64(::SInt64(1) << 32).GetUInt32(), 0u);
    EXPECT_EQ(MakeSInt32(-1).GetUInt32(), 4294967295u);
    EXPECT_EQ(MakeSInt32(-1).GetUInt64(), UINT64_MAX);
    EXPECT_EQ(MakeUInt32(4294967295u).GetSInt64(), 4294967295LL);
    EXPECT_EQ(MakeUInt32(4294967295u).GetFloat64(), 4294967295.0);
    EXPECT_EQ(MakeSInt32(-3).GetFloat64(), -3.0);
    EXPECT_EQ(MakeBoolean(true).GetFloat64(), 1.0);
    // A negative float keeps its signed 64-bit pattern here, unlike the UInt32 read of -5.0, which
    // clamps to 0. Equality between -1.0 and SInt64 -1 agrees with this.
    EXPECT_EQ(MakeFloat64(-1.0).GetUInt64(), UINT64_MAX);
    // 1e19 lies above INT64_MAX (about 9.2e18) but below UINT64_MAX, so a conversion through
    // SInt64 alone would lose it.
    EXPECT_EQ(MakeFloat64(1e19).GetUInt64(), 10000000000000000000ull);
    // Out-of-range and NaN reads saturate instead of being undefined.
    EXPECT_EQ(MakeFloat64(1e30).GetSInt32(), INT32_MAX);
    EXPECT_EQ(MakeFloat64(-1e30).GetSInt64(), INT64_MIN);
    EXPECT_EQ(MakeFloat64(1e30).GetUInt64(), UINT64_MAX);
    EXPECT_EQ(MakeFloat64(std::nan("")).GetUInt32(), 0u);
}

// Reading the wrong kind is reported on stderr and still returns a zero or null result, so callers
// carry on.
TEST(CBValue, NonNumbersReportAndReadAsZero)
{
    CBValue text = MakeString(CFSTR("x"));
    testing::internal::CaptureStderr();
    EXPECT_EQ(text.GetUInt32(), 0u);
    EXPECT_FALSE(text.GetBoolean());
    EXPECT_EQ(MakeUInt32(7).GetString(), nullptr);
    std::string log = testing::internal::GetCapturedStderr();
    // Only fragments are matched, which keeps the test independent of file paths and line numbers.
    EXPECT_NE(log.find(", line "), std::string::npos);
    EXPECT_NE(log.find(": IsNumber()\n"), std::string::npos);
    EXPECT_NE(log.find(": IsString()\n"), std::string::npos);
}

TEST(CBValue, TypeChangesAndSizes)
{
    CBValue value;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(value.SetType(CBValue::kTypeInvalid));
    // An unknown type is reported yet stored, and the call still returns true; false is kept for a
    // failed allocation.
    EXPECT_TRUE(value.SetType(40));
    EXPECT_EQ(value.GetType(), 40u);
    value.Clear();
    EXPECT_EQ(CBValue::GetTypeSize(13), 0u);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find(": theType != kTypeInvalid\n"), std::string::npos);
    EXPECT_NE(log.find(": Unknown type: 40\n"), std::string::npos);
    EXPECT_NE(log.find(": Unknown type: 13\n"), std::string::npos);
    EXPECT_FALSE(value.IsValid());

    // Indexed by type number. Pointer, date and string expect 4 whatever sizeof(void*) is on the
    // host, so these sizes cannot be used to reserve room for a real pointer.
    const UInt32 sizes[] = {0, 1, 4, 4, 8, 8, 8, 4, 4, 4, 8, 8, 16};
    for (UInt32 type = 0; type <= CBValue::kTypeRect; ++type)
        EXPECT_EQ(CBValue::GetTypeSize(type), sizes[type]) << type;

    // Moves one value from kind to kind without clearing it in between, over the range that
    // IsNumber accepts.
    for (UInt32 type = 1; type <= CBValue::kTypeFloat64; ++type) {
        EXPECT_TRUE(value.SetType(type));
        EXPECT_TRUE(value.IsNumber()) << type;
    }
}

TEST(CBValue, CopiesAreDeepAndBalanceRetains)
{
    CBValue rect;
    rect.SetRect(CBRect{1, 2, 3, 4});
    {
        CBValue copy(rect);
        EXPECT_TRUE(copy == rect);
        // Had the copy shared its heap block with rect, rect would now read 9s, or freed memory
        // after the Clear.
        copy.SetRect(CBRect{9, 9, 9, 9});
        copy.Clear();
    }
    CBRect kept = rect.GetRect();
    EXPECT_EQ(kept.x, 1);
    EXPECT_EQ(kept.height, 4);

    CFStringRef text = CFStringCreateWithCString(nullptr, "bound", kCFStringEncodingUTF8);
    ASSERT_EQ(CFGetRetainCount(text), 1);
    {
        // The count settles at 2, one for the test and one for a. A temporary made while returning
        // from MakeString drops its reference again.
        CBValue a = MakeString(text);
        EXPECT_EQ(CFGetRetainCount(text), 2);
        CBValue b;
        b = a;
        EXPECT_EQ(CFGetRetainCount(text), 3);
        CBValue c(b);
        EXPECT_EQ(CFGetRetainCount(text), 4);
        // Source and target are the same object, so an assignment that cleared the target first
        // would lose the string before copying it.
        c = c;
        EXPECT_EQ(CFGetRetainCount(text), 4);
    }
    EXPECT_EQ(CFGetRetainCount(text), 1);

    CFStringRef adopted = CFStringCreateWithCString(nullptr, "adopted", kCFStringEncodingUTF8);
    CFRetain(adopted); // the test's own hold, to watch the count
    {
        CBValue value;
        value.SetString(adopted, true);
        // The create and the CFRetain make 2. Adopting takes over one of them without adding a
        // third, and the end of the scope releases it.
        EXPECT_EQ(CFGetRetainCount(adopted), 2);
    }
    EXPECT_EQ(CFGetRetainCount(adopted), 1);
    CFRelease(adopted);
    CFRelease(text);

    CFDateRef date = CFDateCreate(nullptr, 100.0);
    CFDateRef sameTime = CFDateCreate(nullptr, 100.0);
    {
        CBValue a;
        a.SetDate(date, false);
        CBValue b;
        b.SetDate(sameTime, false);
        // Two separate date objects with the same time are equal, so dates compare by content and
        // not by address.
        EXPECT_TRUE(a == b);
        CBValue copy = a;
        // Held by the test, a and copy; b holds the other date object.
        EXPECT_EQ(CFGetRetainCount(date), 3);
    }
    EXPECT_EQ(CFGetRetainCount(date), 1);
    CFRelease(date);
    CFRelease(sameTime);
}

// A string that is a prefix of another sorts before it. The \x01 and \xff pair requires unsigned
// bytes: as signed char, 0xff is -1 and would sort first.
TEST(CBString, OrdersBytewiseShorterFirst)
{
    EXPECT_TRUE(CBString("ab") < CBString("abc"));
    EXPECT_FALSE(CBString("abc") < CBString("ab"));
    EXPECT_TRUE(CBString("abc") < CBString("abd"));
    EXPECT_TRUE(CBString("") < CBString("a"));
    EXPECT_FALSE(CBString("a") < CBString("a"));
    EXPECT_TRUE(CBString("\x01") < CBString("\xff"));
    EXPECT_EQ(CBString("key") + CBString(".path"), CBString("key.path"));
    EXPECT_FALSE(CBString().IsNotEmpty());
    EXPECT_STREQ(CBString(nullptr).GetCString(), "");
}

// Logging and the indent level are static, so a value left behind would change later tests in the
// same process. TearDown runs even when the test body fails.
class TraceTest : public testing::Test {
protected:
    void TearDown() override
    {
        CBDebugObject::SetLogging(false);
        CBDebugObject::mIndent = 0;
    }
};

TEST_F(TraceTest, LinesAreIndentedFourSpacesPerLevelAboveOne)
{
    CBDebugObject::Log("silent %d", 1);
    CBDebugObject::SetLogging(true);
    testing::internal::CaptureStderr();
    CBDebugObject::Log("top");
    // Level 3 gives (3 - 1) * 4 = 8 spaces after the "CB: " prefix; levels 0 and 1 give none.
    CBDebugObject::mIndent = 3;
    CBDebugObject::Log("deep %s", "x");
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log, "CB: top\nCB:         deep x\n");
}

// An unmatched Outdent fails its check and leaves the level at 0 rather than stepping below it.
TEST_F(TraceTest, OutdentAtZeroReportsAndStays)
{
    testing::internal::CaptureStderr();
    CBDebugObject::Outdent();
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find(": mIndent >= 1\n"), std::string::npos);
    EXPECT_EQ(CBDebugObject::mIndent, 0u);
}

TEST(CBDebugObject, DescriptionIsTheAddress)
{
    CBDebugObject object;
    char expected[32];
    // The precision of 8 pads short addresses with zeros, so 0x1234 prints as 0x00001234, and
    // longer ones print in full.
    std::snprintf(expected, sizeof expected, "0x%.8lX", (unsigned long)(uintptr_t)&object);
    EXPECT_STREQ(object.GetDescription().GetCString(), expected);
}

} // namespace
