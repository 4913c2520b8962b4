/*
 * Checks the value readers on one-line texts, looking both at the value returned and at which word
 * the parser delivers next.
 */
#include "ry2api/rycore/ryparvalues.h"

#include "ry2api/rycore/ryparse.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A parser over text, positioned after the line's first word.
struct Line {
    std::vector<uint8_t> bytes;
    RyParser* parser;
    explicit Line(const std::vector<uint8_t>& b) : bytes(b)
    {
        parser = RyParOpenMem("values", bytes.data(), static_cast<uint32_t>(bytes.size()));
        EXPECT_NE(parser, nullptr);
        RyParNextLine(parser);
        RyParNextWord(parser);
    }
    explicit Line(const std::string& text) : Line(std::vector<uint8_t>(text.begin(), text.end())) {}
    // RyParClose is enough here, since the memory file made by RyParOpenMem is closed along with
    // its parser.
    ~Line() { RyParClose(parser); }
    std::string Word()
    {
        RyParNextWord(parser);
        char text[64];
        RyParWordText(parser, text, sizeof text);
        return text;
    }
};

TEST(ParValues, Expressions)
{
    {
        Line l("Brightness 1.5-0.25 (2+1)*3 \n");
        EXPECT_FLOAT_EQ(RyParGetFloatExpr(l.parser), 1.25f);
        EXPECT_EQ(RyParGetIntExpr(l.parser), 9);
        EXPECT_EQ(RyParGetIntExpr(l.parser), 0); // no word left
        EXPECT_EQ(RyParGetFloatExpr(l.parser), 0.0f);
    }
    // A wide file: the words are narrowed before they are evaluated.
    std::vector<uint8_t> wide = {0xFF, 0xFE};
    // Every character gets a zero high byte, which makes low-byte-first 16-bit text to go with the
    // FF FE mark.
    for (char c : std::string("Brightness 1.5-0.25\n")) {
        wide.push_back(static_cast<uint8_t>(c));
        wide.push_back(0);
    }
    Line w(wide);
    EXPECT_FLOAT_EQ(RyParGetFloatExpr(w.parser), 1.25f);
}

TEST(ParValues, OptionalIntegers)
{
    // A 0 and a word without digits are both handed back and read again as next. "-12x" counts as
    // a value and is consumed whole, including the x.
    struct Case {
        const char* line;
        int32_t want;
        const char* next; // the word read after the value
    } cases[] = {
        {"cmd 0 next\n", 0, "0"},
        {"cmd -12x next\n", -12, "next"},
        {"cmd 42 next\n", 42, "next"},
        {"cmd word next\n", 0, "word"},
        {"cmd - next\n", 0, "-"},
    };
    for (const Case& c : cases) {
        Line l(c.line);
        // 99 is a value no case expects, so an output left unwritten shows up.
        int32_t out = 99;
        RyParGetOptInt(l.parser, &out);
        EXPECT_EQ(out, c.want) << c.line;
        EXPECT_EQ(l.Word(), c.next) << c.line;
    }
    Line empty("cmd\n");
    int32_t out = 99;
    RyParGetOptInt(empty.parser, &out);
    EXPECT_EQ(out, 99);
}

} // namespace
