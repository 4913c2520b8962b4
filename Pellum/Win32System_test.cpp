/*
 * Checks the text, settings and language calls of the Win32 layer against fixed expected values.
 * Buffers and outputs are filled with a marker value before most calls, so a unit the call should
 * have left alone, or one it failed to write, shows up in the comparison. The region test goes
 * through process-wide state: it adds a resource file, has the flag read again, and closes the
 * file before the next round.
 */
#include "Pellum/Win32System.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

TEST(WideStringId, EqualTextsGiveOnePointer)
{
    // The hex escape takes all five digits, so the last unit is 0x10041, which fits a 32-bit
    // wchar_t but not a WCHAR. Cut to 16 bits it becomes 0x0041, the letter A.
    std::wstring first = L"Device\x10041";
    std::wstring second = first; // another address, same text
    const WCHAR* a = Pellum_WideStringId(first.c_str());
    const WCHAR* b = Pellum_WideStringId(second.c_str());
    EXPECT_EQ(a, b);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(std::u16string(a), u"Device\x0041"); // units cut to 16 bits
    EXPECT_NE(Pellum_WideStringId(L"Other"), a);
    // Null is accepted and shares the pointer of the empty text.
    EXPECT_EQ(Pellum_WideStringId(nullptr), Pellum_WideStringId(L""));
    EXPECT_EQ(Pellum_WideStringId(L"")[0], 0);
}

TEST(WideStringId, CallersStringMayGoAway)
{
    const WCHAR* first = nullptr;
    {
        // The string dies with this block, so the pointer is only usable afterwards if the text
        // was copied.
        std::wstring transient(L"A transient text longer than any inline buffer");
        first = Pellum_WideStringId(transient.c_str());
    }
    std::wstring again(L"A transient text longer than any inline buffer");
    EXPECT_EQ(Pellum_WideStringId(again.c_str()), first);
    EXPECT_EQ(std::u16string(first), u"A transient text longer than any inline buffer");
}

TEST(WideStringId, ThreadsAgreeOnThePointer)
{
    static const wchar_t kText[] = L"Shared from threads";
    std::vector<const WCHAR*> seen(8);
    std::vector<std::thread> threads;
    // Each thread writes its own element of a vector that is already at full size, so the writes
    // need no lock. The index is captured by value because the loop goes on changing it.
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&, i] { seen[i] = Pellum_WideStringId(kText); });
    for (auto& t : threads)
        t.join();
    for (const WCHAR* p : seen)
        EXPECT_EQ(p, seen[0]);
}

TEST(MultiByteToWideChar, SizeRules)
{
    WCHAR buffer[8];
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, nullptr, 0), 4);

    std::fill(std::begin(buffer), std::end(buffer), WCHAR(0x7777));
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, buffer, 8), 3);
    // The explicit length 4 makes the terminating zero part of the comparison; without it the
    // literal would end at the c.
    EXPECT_EQ(std::u16string(buffer, 4), std::u16string(u"abc\0", 4));
    EXPECT_EQ(buffer[4], 0x7777);

    std::fill(std::begin(buffer), std::end(buffer), WCHAR(0x7777));
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, buffer, 3), 3);
    EXPECT_EQ(std::u16string(buffer, 3), u"abc");
    EXPECT_EQ(buffer[3], 0x7777); // no terminator

    std::fill(std::begin(buffer), std::end(buffer), WCHAR(0x7777));
    // The result 6 is the whole text's length although only two units fit, so it cannot be used as
    // the count of units written.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abcdef", 2, buffer, 2), 6); // byte count not used
    EXPECT_EQ(buffer[2], 0x7777);
}

TEST(MultiByteToWideChar, DecodesTheDefaultEncoding)
{
    WCHAR buffer[4] = {};
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "\x8A", -1, buffer, 4), 1); // Mac Roman a-umlaut
    EXPECT_EQ(buffer[0], 0x00E4);
}

TEST(SystemParametersInfo, AnswersWithoutChangingAnything)
{
    // Starts with all bits set, so reading 0 proves that the call wrote the answer.
    DWORD word = 0xFFFFFFFF;
    EXPECT_TRUE(SystemParametersInfo(SPI_GETSCREENSAVEACTIVE, 0, &word, 0));
    EXPECT_EQ(word, 0u);

    struct {
        DWORD size;
        DWORD flags;
    } keys = {8, 0x1234};
    for (UINT action : {SPI_SETSCREENSAVEACTIVE, SPI_GETFILTERKEYS, SPI_SETFILTERKEYS, SPI_GETTOGGLEKEYS,
                        SPI_SETTOGGLEKEYS, SPI_GETSTICKYKEYS, SPI_SETSTICKYKEYS}) {
        EXPECT_TRUE(SystemParametersInfo(action, sizeof keys, &keys, 0)) << action;
        EXPECT_EQ(keys.flags, 0x1234u) << action; // left as the caller filled it
    }
    EXPECT_FALSE(SystemParametersInfo(0x0070, 0, &word, 0));
    EXPECT_FALSE(SystemParametersInfo(0, 0, nullptr, 0));
}

TEST(LanguageIds, TableAndUnknownCodes)
{
    const struct {
        SInt32 code;
        // English shows how an id is built: primary language 9 with sublanguage 1 gives 0x0400 + 9
        // = 0x0409, with sublanguage 2 gives 0x0809. Ids such as 0x000C carry sublanguage 0.
        LANGID id;
    } cases[] = {{0, 0}, {1, 0x0409}, {2, 0x0809}, {37, 0x000C}, {30, 0x000A}, {26, 0x0007},
                 {55, 0x0010}, {85, 0x0013}, {93, 0x0016}, {57, 0x0011}, {3, 0}, {-1, 0}, {1000, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(LangIdFromLanguageCode(c.code), c.id) << c.code;
        EXPECT_EQ(GetLangIDForLanguage(c.code), c.id) << c.code;
    }
}

} // namespace


#include "Pellum/WorkArea.h"
#include "host/rsrc/ResourceFile.h"

namespace {

TEST(JapaneseRegion, ReadsTheVersionResourcesRegionCode)
{
    // Region 14 comes first so that the following 0 and 3 must clear a flag that was set.
    for (const int region : {14, 0, 3}) {
        host::rsrc::ResourceWriter writer;
        // The region code sits in bytes 4 and 5, high byte first: 14 is stored as 0, 14.
        writer.Add(host::rsrc::MakeType("vers"), 1, {1, 0, 0x80, 0, UInt8(region >> 8), UInt8(region), 0, 0});
        int error = 0;
        auto file = host::rsrc::ResourceFile::Parse(writer.Build(), &error);
        ASSERT_NE(file, nullptr);
        const int refNum = host::rsrc::AddResourceFile(std::move(file));
        SetJapaneseRegionFlag();
        EXPECT_EQ(IsJapaneseRegion(), region == 14) << region;
        host::rsrc::CloseResourceFile(refNum);
    }
    SetJapaneseRegionFlag(); // no version resource
    EXPECT_FALSE(IsJapaneseRegion());
}

} // namespace

namespace {

TEST(SystemParametersInfoWorkArea, FillsTheRectangle)
{
    RECT area = {-1, -1, -1, -1};
    EXPECT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0));
    RECT expected = {};
    GetWorkAreaBounds(expected.left, expected.top, expected.right, expected.bottom);
    EXPECT_EQ(area.left, expected.left);
    EXPECT_EQ(area.top, expected.top);
    EXPECT_EQ(area.right, expected.right);
    EXPECT_EQ(area.bottom, expected.bottom);
}

} // namespace
