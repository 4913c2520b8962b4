/*
 * Runs the file value functions on small files written through the fixture's root, then compares
 * return values and the bytes left on disk. Most tests open a handle, read or write through it and
 * close it before looking at the file. The result-name function is defined here, which makes the
 * expected warning lines fixed text. The number formatting tests need no file and so use no
 * fixture.
 */
#include "ry2api/ry3d/ryfilevalues.h"

#include "Tevra/Source/Direct3D/TvrResultCodeName.h"

#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/ryfile/ryfile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

// The Direct3D result-code names, standing in with one name.
namespace Tevra {
// Every code but 0x8876086C, including 0, reads as D3D_OK.
CString TvrResultCodeName(int32_t result)
{
    return CString(result == (int32_t)0x8876086C ? "D3DERR_INVALIDCALL" : "D3D_OK");
}
} // namespace Tevra

namespace {

class FileValuesTest : public testing::Test {
protected:
    // The swap flag is process-wide, so one left set would reverse the bytes read by later tests.
    void TearDown() override { RyFileSetByteSwap(0); }
    // Each call rewrites the same file name, so the loops close one handle before asking for the
    // next.
    uint32_t OpenWith(const std::string& bytes)
    {
        root_.Write("values.bin", bytes);
        return RyFileOpen("values.bin", 0);
    }
    // Puts a zero byte after each character, giving little-endian 16-bit text. An embedded zero
    // character survives because the string carries its own length.
    static std::string Wide(const std::string& text)
    {
        std::string out;
        for (char c : text) {
            out.push_back(c);
            out.push_back('\0');
        }
        return out;
    }
    ry::test::FileLayerRoot root_;
};

TEST_F(FileValuesTest, BinaryReadersHonourTheSwapFlag)
{
    // The table holds readers of one signature; the unsigned 32-bit and float readers return other
    // types and are tested separately.
    struct Case {
        uint32_t swap;
        std::string bytes;
        int32_t (*read)(uint32_t);
        int32_t expected;
    };
    const Case cases[] = {
        {1, "\x12\x34", RyFileReadU16, 0x1234},
        {0, "\x12\x34", RyFileReadU16, 0x3412},
        {0, "\xFF\xFE", RyFileReadS16, -257},
        {1, "\xFF\xFE", RyFileReadS16, -2},
        {0, "\x80", RyFileReadS8, -128},
        {0, "\x80", RyFileReadByte, 128},
        {0, std::string("\x01\x02\x03\x04", 4), RyFileReadS32, 0x04030201},
        {1, std::string("\x01\x02\x03\x04", 4), RyFileReadS32, 0x01020304},
        {0, "\x34", RyFileReadU16, 0x34}, // short read: the missing byte is 0
    };
    for (const Case& c : cases) {
        RyFileSetByteSwap(c.swap);
        const uint32_t h = OpenWith(c.bytes);
        ASSERT_NE(h, 0u);
        EXPECT_EQ(c.read(h), c.expected);
        RyFileClose(h);
    }
}

TEST_F(FileValuesTest, FloatsAndUnsignedWordsAndThePeek)
{
    const float f = 1.5f;
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    std::string bytes(4, '\0');
    // Shifting lays the float out low byte first whatever the byte order of the host.
    for (int i = 0; i < 4; ++i) bytes[i] = (char)(bits >> (8 * i));
    // The four bytes form a word with its top bit set, and 0x85 is -123 when signed but 133 when
    // unsigned, which tells the peek from the byte read.
    bytes += "\xF0\xFF\xFF\xFF\x85";
    const uint32_t h = OpenWith(bytes);
    EXPECT_FLOAT_EQ(RyFileReadF32(h), 1.5f);
    EXPECT_EQ(RyFileReadU32(h), 0xFFFFFFF0u);
    EXPECT_EQ(RyFilePeekS8(h), (int8_t)0x85);
    EXPECT_EQ(RyFilePeekS8(h), (int8_t)0x85); // not consumed
    EXPECT_EQ(RyFileReadByte(h), 0x85);
    EXPECT_EQ(RyFilePeekS8(h), -1); // at the end
    RyFileClose(h);
}

TEST_F(FileValuesTest, AnEmptySlotReadsZeroAndWritesNothing)
{
    // The low byte 0x17 alone picks the entry. Reads then give 0, while the peek gives -1.
    const uint32_t empty = 0x00010017u; // table entry 23, never opened
    EXPECT_EQ(RyFileReadU16(empty), 0);
    EXPECT_EQ(RyFileReadU32(empty), 0u);
    EXPECT_EQ(RyFileReadF32(empty), 0.0f);
    EXPECT_EQ(RyFilePeekS8(empty), -1);
    EXPECT_EQ(RyFilePadTo(empty, 15), 0);
    EXPECT_EQ(RyFilePrintf(empty, "%d", 5), 0);
    uint16_t line[8];
    EXPECT_EQ(RyFileReadLineW(line, 8, empty), 0);
}

TEST_F(FileValuesTest, PaddingWritesFEUpToTheMask)
{
    const uint32_t h = RyFileOpen("pad.bin", 1);
    ASSERT_NE(h, 0u);
    ASSERT_EQ(RyFileWrite(h, std::string(0x23, 'x').data(), 0x23), 0x23);
    // 0x23 is 35 and the next multiple of 16 is 48, hence 13 bytes; the second call already stands
    // on a multiple.
    EXPECT_EQ(RyFilePadTo(h, 15), 13);
    EXPECT_EQ(RyFilePadTo(h, 15), 0);
    RyFileClose(h);
    const std::string written = root_.Read("pad.bin");
    ASSERT_EQ(written.size(), 0x30u);
    EXPECT_EQ(written.substr(0x23), std::string(13, '\xFE'));
}

TEST_F(FileValuesTest, PaddingAFileThatTakesNoWritesEnds)
{
    const uint32_t h = OpenWith("abc"); // opened for reading
    // Moves to position 1, where padding is due; at position 0 the loop would never try to write.
    ASSERT_EQ(RyFileReadByte(h), 'a');
    EXPECT_EQ(RyFilePadTo(h, 15), 0);
    RyFileClose(h);
    EXPECT_EQ(root_.Read("values.bin"), "abc");
}

TEST_F(FileValuesTest, PrintfCutsLongTextAtItsBuffer)
{
    const uint32_t h = RyFileOpen("print.txt", 1);
    EXPECT_EQ(RyFilePrintf(h, "%s=%d\r\n", "speed", 12), 10);
    const std::string big(5000, 'a');
    // The 2104-byte buffer less its terminator.
    EXPECT_EQ(RyFilePrintf(h, "%s", big.c_str()), 2103);
    RyFileClose(h);
    EXPECT_EQ(root_.Read("print.txt").size(), 10u + 2103u);
}

TEST_F(FileValuesTest, WideLinesSkipBlanksCommentsAndEmptyLines)
{
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    // The first case skips a comment line and an empty one, then cuts "a;b" at the semicolon. The
    // second keeps a semicolon inside quotes and accepts a last line with no line end. In the
    // fourth a 0 unit ends one line, and the next call carries on behind it.
    const Case cases[] = {
        {"  ; note\r\n\r\na;b\r\n", {"a"}},
        {"\t\"x;y\" z\nlast", {"\"x;y\" z", "last"}},
        {"one\rtwo\n", {"one", "wo"}}, // a carriage return takes one more character
        {std::string("ab\0cd", 5), {"ab", "cd"}},
    };
    for (const Case& c : cases) {
        const uint32_t h = OpenWith(Wide(c.text));
        for (const std::string& expected : c.lines) {
            uint16_t buffer[64];
            const int32_t n = RyFileReadLineW(buffer, 64, h);
            std::string got;
            for (int i = 0; i < n; ++i) got.push_back((char)buffer[i]);
            EXPECT_EQ(got, expected) << c.text;
            EXPECT_EQ(buffer[n], 0);
        }
        RyFileClose(h);
    }
}

TEST_F(FileValuesTest, LongWideLinesAreCutToTheBuffer)
{
    const uint32_t h = OpenWith(Wide("abcdefghij\nnext\n"));
    // Room for four characters and the terminator.
    uint16_t buffer[5];
    EXPECT_EQ(RyFileReadLineW(buffer, 5, h), 4);
    EXPECT_EQ(buffer[3], 'd');
    EXPECT_EQ(buffer[4], 0);
    EXPECT_EQ(RyFileReadLineW(buffer, 5, h), 4); // the rest of the long line was consumed
    EXPECT_EQ(buffer[0], 'n');
    RyFileClose(h);
}

TEST_F(FileValuesTest, CopyReadsInBufferSizedPieces)
{
    // 2500 bytes need three rounds of the 1024-byte buffer, the last one partly filled.
    std::string data(2500, '\0');
    for (size_t i = 0; i < data.size(); ++i) data[i] = (char)(i * 7);
    root_.Write("from.bin", data);
    EXPECT_EQ(RyFileCopySmall("to.bin", "from.bin"), 2500);
    EXPECT_EQ(root_.Read("to.bin"), data);
    EXPECT_EQ(RyFileCopySmall("none.bin", "missing.bin"), 0);
    // The destination must not be created when the source fails to open.
    EXPECT_FALSE(root_.Has("none.bin"));
}

TEST(FormatGrouped, GroupsAndCutsToWidth)
{
    struct Case {
        int32_t value, width;
        const char* expected;
    };
    // Width 0 gives the whole text and other widths give width - 1 characters. INT32_MIN has four
    // digits of millions, which widen the three-column first group instead of being cut.
    const Case cases[] = {
        {-1234567, 0, "-  1,234,567"},
        {5, 0, "   5"},
        {1234, 4, "234"},
        {1234, 0, "   1,234"},
        {1234, 12, "      1,234"},
        {-5, 0, "-  5"},
        {1000000, 0, "   1,000,000"},
        {INT32_MIN, 0, "-2147,483,648"},
    };
    for (const Case& c : cases) {
        char buffer[32];
        RyFormatGrouped(c.value, buffer, c.width);
        EXPECT_STREQ(buffer, c.expected)
            << c.value << " " << c.width;
    }
}

TEST_F(FileValuesTest, TheWarningLineGoesToTheLogAndTheConsole)
{
    const uint32_t logFile = RyFileOpen("d3d.log", 1);
    RyDeviceLog log{logFile, 1};
    testing::internal::CaptureStdout();
    ryConsoleEcho = 1;
    RyD3DWarning(&log, (int32_t)0x8876086C, "Failed to create d3d device!");
    ryConsoleEcho = 0;
    const std::string console = testing::internal::GetCapturedStdout();
    // A null format reuses the message but takes the new result, so the line now ends in D3D_OK.
    // With no log and the echo off, neither the file nor the captured output gains a second line.
    RyD3DWarning(nullptr, 0, nullptr); // keeps the last message
    RyFileClose(logFile);
    const std::string line = RyD3DWarningLastLine();
    EXPECT_EQ(line, "RYD3DWARNING: Failed to create d3d device!, DirectDescription: D3D_OK, \r\n");
    EXPECT_EQ(line.substr(line.size() - 4), ", \r\n"); // no platform description
    // Both outputs receive the same bytes, line break included.
    EXPECT_EQ(console, root_.Read("d3d.log"));
    EXPECT_EQ(console, "RYD3DWARNING: Failed to create d3d device!, DirectDescription: D3DERR_INVALIDCALL, \r\n");

    const uint32_t quiet = RyFileOpen("quiet.log", 1);
    // A valid file handle alone is not enough; the enabled byte must be set too.
    RyDeviceLog off{quiet, 0};
    RyD3DWarning(&off, 0, "x");
    RyFileClose(quiet);
    EXPECT_EQ(root_.Read("quiet.log"), "");
}

} // namespace
