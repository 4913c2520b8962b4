/*
 * Checks both evaluators against tables of short texts and then at their edges: division by zero,
 * wrapping, null input, overlong names, deep nesting and random bytes. Most tests call the
 * evaluation functions, which build their own lexer record; the last one drives the separate steps
 * on a record of its own. Names is the resolver shared by the tables and the random test.
 */
#include "ry2api/rycore/ryexpr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

// Serves both evaluators, each of which passes null for the result it does not want, hence the two
// checks. The values differ, 4.5 and 45, so a mix-up of the pointers would show. An unknown name
// writes nothing and stays 0.
int32_t Names(const char* name, float* f, int32_t* i)
{
    if (std::strcmp(name, "half_nine") == 0) {
        if (f)
            *f = 4.5f;
        if (i)
            *i = 45;
    } else if (std::strcmp(name, "true") == 0) {
        if (f)
            *f = 1.0f;
        if (i)
            *i = 1;
    }
    return 0;
}

TEST(RyExprEval, Cases)
{
    // Malformed texts have fixed results too: the second point in 1.2.3 starts the tenths again,
    // giving 1.5, and 2*(3 needs no closing parenthesis to give 6.
    struct Case {
        const char* text;
        float value;
    } cases[] = {
        {"1+2*3", 7},       {"(1+2)*3", 9},    {"8/2/2", 2},      {"2-3-4", -5},        {"-2*3", -6},
        {"--3", 3},         {"0.25", 0.25f},   {".25", 0.25f},    {"1.5 + 2", 3.5f},    {"\t1.5\t+ 2 ", 3.5f},
        {"3;4", 3},         {"", 1},           {")", 0},          {"+", 1},             {"2*", 2},
        {"half_nine*2", 9}, {"unknown+1", 1},  {"1.2.3", 1.5f},   {"(1+2", 3},          {"true*-(2-5)", 3},
        {"2*(3", 6},        {"10 20", 10},     {"1 ; 2+2", 1},    {"  ", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RyExprEval(c.text, Names), c.value) << '"' << c.text << '"';
}

TEST(RyExprEval, DivisionByZeroIsIEEE)
{
    EXPECT_EQ(RyExprEval("1/0", nullptr), std::numeric_limits<float>::infinity());
    EXPECT_TRUE(std::isnan(RyExprEval("0/0", nullptr)));
}

TEST(RyExprEval, NullResolverAndNullText)
{
    EXPECT_EQ(RyExprEval("half_nine+1", nullptr), 1.0f);
    EXPECT_EQ(RyExprEval(nullptr, nullptr), 1.0f);
}

TEST(RyExprEval, LongNamesReachTheResolverCut)
{
    // Static so that the lambda can use it without a capture; a lambda with captures would not
    // convert to the plain function pointer the resolver type is.
    static size_t seen;
    seen = 0;
    auto resolver = [](const char* name, float* f, int32_t*) -> int32_t {
        seen = std::strlen(name);
        *f = 2.0f;
        return 0;
    };
    // The result 2*3 = 6 shows that the whole name was skipped, although the resolver received
    // only 255 characters of it.
    const std::string text = std::string(5000, 'a') + "*3";
    EXPECT_EQ(RyExprEval(text.c_str(), resolver), 6.0f);
    EXPECT_EQ(seen, 255u);
}

TEST(RyExprEval, DeepNestingEnds)
{
    // 200000 levels are far past the limit of 256. What matters is that the call returns; the
    // value is held only to the size of an operand, with either sign.
    for (char c : {'(', '-'}) {
        const std::string text(200000, c);
        const float v = RyExprEval((text + "2").c_str(), nullptr);
        EXPECT_TRUE(v == 1.0f || v == -1.0f || v == 2.0f || v == -2.0f) << c << " " << v;
    }
    // Within the limit nesting still works.
    const std::string nested = std::string(100, '(') + "4" + std::string(100, ')') + "*2";
    EXPECT_EQ(RyExprEval(nested.c_str(), nullptr), 8.0f);
}

TEST(RyExprEval, GarbageInputEnds)
{
    // The fixed seed repeats the same texts on each run with the same library.
    std::mt19937 rng(31);
    // Starts at 1 because a zero byte would end the text early.
    std::uniform_int_distribution<int> byte(1, 255);
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        // Lengths run from 0 to 63, so the empty text is included.
        const int len = round % 64;
        for (int i = 0; i < len; ++i)
            text.push_back(static_cast<char>(byte(rng)));
        (void)RyExprEval(text.c_str(), Names);
        (void)RyExprIntEval(text.c_str(), Names);
    }
    // The comma, and < in the float evaluator, belong to no token and end the expression after the
    // first number.
    EXPECT_EQ(RyExprEval("1,5", nullptr), 1.0f);
    EXPECT_EQ(RyExprEval("2<3", nullptr), 2.0f);
}

TEST(RyExprInt, Cases)
{
    // A few results rest on the operator levels and fallbacks: 1+2==3 is 1+(2==3) = 1, and a lone
    // * is 0*1 = 0.
    struct Case {
        const char* text;
        int32_t value;
    } cases[] = {
        {"7&3", 3},   {"1|4", 5},       {"5%3", 2},     {"$1F", 31},     {"$1f", 31},      {"!0", 1},
        {"!5", 0},    {"~0", -1},       {"2<3", 1},     {"3<2", 0},      {"1+2==3", 1},    {"10-2-3", 5},
        {"6^3", 5},   {"1||0", 1},      {"0||0", 0},    {"1&&2", 1},     {"1&&0", 0},      {"3!=3", 0},
        {"3=3", 1},   {"2<=2", 1},      {"3>=4", 0},    {"4>3", 1},      {"-5*2", -10},    {"(1+2)*3", 9},
        {"", 1},      {"*", 0},         {"2*", 2},      {"1;2", 1},      {"half_nine+5", 50}, {"true", 1},
        {"$", 0},     {"$ff+1", 256},   {"1+2*3", 7},   {"-(3)", -3},    {"(2", 2},        {"  8 / 2 ", 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RyExprIntEval(c.text, Names), c.value) << '"' << c.text << '"';
}

// Results are kept to 32 bits: 65536*65536 is 2 to the power 32 and leaves 0. Negating the minimum
// value, or dividing it by -1, gives the same value back.
TEST(RyExprInt, WrappingAndDivisionEdges)
{
    EXPECT_EQ(RyExprIntEval("2147483647+1", nullptr), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(RyExprIntEval("4294967296", nullptr), 0);
    EXPECT_EQ(RyExprIntEval("$FFFFFFFF", nullptr), -1);
    EXPECT_EQ(RyExprIntEval("65536*65536", nullptr), 0);
    EXPECT_EQ(RyExprIntEval("5/0", nullptr), 0);
    EXPECT_EQ(RyExprIntEval("5%0", nullptr), 0);
    EXPECT_EQ(RyExprIntEval("$80000000/-1", nullptr), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(RyExprIntEval("$80000000%-1", nullptr), 0);
    EXPECT_EQ(RyExprIntEval("-$80000000", nullptr), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(RyExprIntEval("-7/2", nullptr), -3);
    EXPECT_EQ(RyExprIntEval("-7%2", nullptr), -1);
}

TEST(RyExprInt, DeepNestingEnds)
{
    // The results are dropped; the test is that each run of openings or unary operators returns.
    for (char c : {'(', '-', '~', '!'}) {
        const std::string text(200000, c);
        (void)RyExprIntEval((text + "2").c_str(), nullptr);
    }
    const std::string nested = std::string(100, '(') + "4" + std::string(100, ')') + "*2";
    EXPECT_EQ(RyExprIntEval(nested.c_str(), nullptr), 8);
}

TEST(RyExprInt, InnerStepsOnACallerRecord)
{
    RyExprIntLexer lexer{kRyExprIntEnd, 0, "3*4 rest", 0, nullptr, 0};
    // The steps work on the current token, so the first one must be read before RyExprIntExpr is
    // called.
    RyExprIntNextToken(&lexer);
    EXPECT_EQ(lexer.kind, kRyExprIntNumber);
    EXPECT_EQ(RyExprIntExpr(&lexer), 12);
    EXPECT_EQ(lexer.kind, kRyExprIntNumber); // "rest" was read as a name
    // The kind 6 is the end in the float numbering, where the integer one has 7.
    RyExprLexer f{6, 0.0f, "2*3)", 0, nullptr, 0};
    RyExprNextToken(&f);
    EXPECT_EQ(RyExprTerm(&f), 6.0f);
    EXPECT_EQ(f.kind, 5); // stopped at the closing parenthesis
}

} // namespace
