/*
 * Checks condition evaluation, the symbol table, the fixed capacities and the statement walk
 * through the public interface of PreInterpretor. Condition tests parse a text into a tree and
 * evaluate it against symbols defined by hand. Walk tests build a graph from source text, run it
 * one or more times on one object and inspect the output, the declaration records or the symbols.
 * Limits are tested through FatalText, which supplies the failure message to search.
 */
#include "ry2api/shaderbuilder/ShaderBuilderTestSupport_test.h"

#include <gtest/gtest.h>

namespace ry::test {
namespace {

struct Def {
    const char* name;
    const char* value;
};

// value is compared only when valid is true, so the 0 in the invalid cases is a filler.
struct ConditionCase {
    std::vector<Def> symbols;
    const char* condition;
    bool valid;
    int32_t value;
};

TEST(PreInterpretorTest, ConditionsAgainstTheSymbolTable)
{
    const ConditionCase cases[] = {
        {{{"X", "20"}}, "X >= 20", true, 1},
        {{{"X", "20"}}, "X > 20", true, 0},
        {{{"X", "20"}}, "X != 20 || X < 21", true, 1},
        {{{"X", nullptr}}, "defined(X)", true, 1},
        {{{"X", nullptr}}, "X == 1", false, 0},
        {{}, "defined(X)", true, 0},
        {{{"B", "2"}}, "A == 1 || B == 2", true, 1},
        {{}, "2 || 0", true, 2},
        {{}, "0 || 0", true, 0},
        {{{"A", "B"}, {"B", "5"}}, "A == 5", true, 1},
        // && and || share one level, left to right: (A || B) && C.
        {{{"A", "1"}, {"B", "0"}, {"C", "0"}}, "A || B && C", true, 0},
        {{{"A", "1"}, {"B", "0"}, {"C", "0"}}, "A || (B && C)", true, 1},
        // ! binds tighter than a comparison: (!A) == B.
        {{{"A", "0"}, {"B", "2"}}, "!A == B", true, 0},
        {{{"A", "1"}}, "defined(A) && !defined(B)", true, 1},
        {{{"X", "half3"}}, "X == 1", false, 0},
        {{{"X", "0"}}, "X && Y", false, 0},
        {{{"X", "1"}}, "!X", true, 0},
        {{}, "UNKNOWN", false, 0},
        // Symbols naming each other end as an invalid operand.
        {{{"A", "B"}, {"B", "A"}}, "A == 1", false, 0},
        {{{"A", "A"}}, "A", false, 0},
    };
    for (const ConditionCase& c : cases) {
        SCOPED_TRACE(c.condition);
        SmallGraph g;
        // A new object for each case keeps the symbols of one from deciding the next.
        PreInterpretor in(1);
        for (const Def& d : c.symbols)
            in.Define(d.name, d.value, 0);
        // No case expects -99, so a successful evaluation that forgot to store its result would be
        // noticed.
        int32_t value = -99;
        const bool valid = in.Evaluate(Condition(g, c.condition), &value);
        EXPECT_EQ(valid, c.valid);
        if (c.valid) {
            EXPECT_EQ(value, c.value);
        }
    }
}

// Fixes the tree layout that Evaluate depends on: equal level for && and ||, the 0x80 node for
// parentheses, and "defined" with its name two levels below.
TEST(PreInterpretorTest, TreeShapesFollowPrecedence)
{
    SmallGraph g;
    const CondNode* root = Condition(g, "A || B && C");
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->value, "&&");
    EXPECT_STREQ(root->lc->value, "||");
    EXPECT_STREQ(root->rc->value, "C");
    root = Condition(g, "!A == B");
    EXPECT_STREQ(root->value, "==");
    EXPECT_STREQ(root->lc->value, "!");
    root = Condition(g, "(A)");
    EXPECT_EQ(static_cast<unsigned char>(root->value[0]), 0x80);
    EXPECT_STREQ(root->lc->value, "A");
    root = Condition(g, "defined(X)");
    EXPECT_STREQ(root->value, "defined");
    EXPECT_EQ(static_cast<unsigned char>(root->lc->value[0]), 0x80);
    EXPECT_STREQ(root->lc->lc->value, "X");
    // The parse ends at the first character that yields no token.
    root = Condition(g, "1.5 == 1");
    EXPECT_STREQ(root->value, "1");
    // Text without a token gives no tree at all, which Evaluate answers with false.
    EXPECT_EQ(Condition(g, "   "), nullptr);
}

TEST(PreInterpretorTest, DefineAddsAndReplacesValuesAndShownFlags)
{
    PreInterpretor in(1);
    in.Define("A", "1", 1);
    in.Define("B", nullptr, 0);
    in.Define("A", "2", 0);
    // The second definition of A reuses its slot, so the count stays at 2.
    ASSERT_EQ(in.symbolsCount, 2);
    EXPECT_STREQ(in.FindSymbol("A")->value, "2");
    EXPECT_EQ(in.FindSymbol("A")->shown, 0);
    in.Define("A", nullptr, 1);
    EXPECT_EQ(in.FindSymbol("A")->value, nullptr);
    EXPECT_EQ(in.FindSymbol("A")->shown, 1);
    // Symbol names are case-sensitive.
    EXPECT_EQ(in.FindSymbol("a"), nullptr);

    StringBuffer out{};
    StringBufferCreate(&out, 16);
    in.Define("C", "x y", 1);
    in.WriteDefines(&out);
    // B is missing because it is not shown. A stays ahead of C although it was changed later, and
    // a symbol without a value still gets the space after its name.
    EXPECT_EQ(Text(out), "#define A \r\n#define C x y\r\n");
    StringBufferDestroy(&out);

    in.ResetSymbols();
    EXPECT_EQ(in.FindSymbol("A"), nullptr);
}

TEST(PreInterpretorTest, FixedCapacitiesAreFatalNamingTheLimit)
{
    PreInterpretor in(1);
    // Filling the table to exactly MAX_SYMBOLS has to work; only the next new name may fail.
    for (int i = 0; i < MAX_SYMBOLS; ++i)
        in.Define(("S" + std::to_string(i)).c_str(), nullptr, 0);
    EXPECT_NE(FatalText([&] { in.Define("ONE_MORE", nullptr, 0); }).find("symbolsCount < MAX_SYMBOLS"),
              std::string::npos);

    PreInterpretor values(1);
    const std::string longValue(2000, 'v');
    EXPECT_NE(FatalText([&] {
                  // Nine values of 2000 characters already exceed the 16384 bytes, so the arena
                  // fails long before the symbol count could.
                  for (int i = 0; i < 20; ++i)
                      values.Define(("V" + std::to_string(i)).c_str(), longValue.c_str(), 0);
              }).find("symbol arena full (16384 bytes)"),
              std::string::npos);

    // The symbol table of this object is full by now, but the array limits have a table of their
    // own.
    for (int i = 0; i < MAX_UNIFORMARRAYLIMITS; ++i)
        in.AddUniformArrayLimit(("u" + std::to_string(i)).c_str(), i);
    EXPECT_EQ(in.UniformArrayLimit("u3"), 3);
    EXPECT_NE(FatalText([&] { in.AddUniformArrayLimit("more", 1); }).find("uniformArrayLimitsCount < MAX_UNIFORMARRAYLIMITS"),
              std::string::npos);
    PreInterpretor other(1);
    // The name has 16 characters and needs a 17th byte for its terminator. A separate object is
    // used because the limit table of the first is full and would fail on the count instead.
    EXPECT_NE(FatalText([&] { other.AddUniformArrayLimit("sixteen_chars_xx", 1); }).find("len < sizeof(this->uniformName)"),
              std::string::npos);
}

class RunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UniformTableInitAt(6);
        StringBufferCreate(&out, 8);
    }
    void TearDown() override { StringBufferDestroy(&out); }

    // Returns the text of this run alone, since the length is set back first. Symbols and
    // declarations in the interpretor carry over from earlier runs.
    std::string RunOnce(SmallGraph& g, PreInterpretor& in)
    {
        out.length = 0;
        in.Run(g.head, &out);
        return Text(out);
    }

    StringBuffer out{};
};

TEST_F(RunTest, BranchesDefinesUndefsAndTextInOrder)
{
    SmallGraph g;
    g.Build("#define X 1\n#if X == 1\nyes\n#else\nno\n#endif\n#undef X\n#if X\nstill defined\n#endif\n"
            "#pragma ry2_showDefine false\n#define HIDDEN 2\n#pragma ry2_showDefine true\n#define SEEN\n"
            "#if HIDDEN == 2\nhidden is defined\n#endif\n");
    PreInterpretor in(1);
    // The #undef line is copied to the output but does not remove the symbol, so the following #if
    // X still sees 1. HIDDEN is absent from the text yet satisfies its condition.
    EXPECT_EQ(RunOnce(g, in), "#define X 1\r\nyes\n#undef X\r\nstill defined\n#define SEEN \r\nhidden is defined\n");
    // Without an output nothing is written but symbols are still defined.
    PreInterpretor silent(1);
    silent.Run(g.head, nullptr);
    EXPECT_NE(silent.FindSymbol("SEEN"), nullptr);
    EXPECT_EQ(silent.output, nullptr);
}

// The repeated vs_local d and the second run add no records, while the fs_local d differs in kind
// and gets its own. The order follows component counts, 16 for float4x4, then 4, then 1, with the
// sampler last; equal counts keep their order of declaration.
TEST_F(RunTest, DeclarationsAreRecordedOnceAndKeptLargestTypeFirst)
{
    SmallGraph g;
    g.Build("#pragma ry2_declare(vs_local, float, a, default)\n"
            "#pragma ry2_declare(vs_local, float4x4, b, default)\n"
            "#pragma ry2_declare(vs_local, sampler2D, c, default)\n"
            "#pragma ry2_declare(vs_local, float4, d, default)\n"
            "#pragma ry2_declare(vs_local, half, e, default)\n"
            "#pragma ry2_declare(vs_local, float4, d, default)\n"
            "#pragma ry2_declare(fs_local, float4, d, default)\n");
    PreInterpretor in(1);
    in.Run(g.head, nullptr);
    in.Run(g.head, nullptr);
    std::vector<std::string> names;
    // Bit 0x20 marks uniforms, which are skipped because the walk can bring in declarations that
    // are not in this source.
    for (int32_t i = 0; i < in.variablesCount; ++i)
        if (!(in.variables[i]->kind & 0x20))
            names.push_back(std::string(in.variables[i]->name) + "/" + std::to_string(in.variables[i]->kind));
    const std::vector<std::string> expected = {"b/8194", "d/8194", "d/4100", "a/8194", "e/8194", "c/8194"};
    EXPECT_EQ(names, expected);
}

// Each star in a use follows one symbol: **PICK goes from PICK to SLOT and from there to uvA. The
// use of *NOT_DEFINED resolves to nothing and is passed over without a failure.
TEST_F(RunTest, UsesFollowIndirectionsCountAndDefineGuards)
{
    SmallGraph g;
    g.Build("#pragma ry2_declare(varying, float2, uvA, default)\n"
            "#pragma ry2_declare(attribute, float4, pos, semantic_position)\n"
            "#pragma ry2_declare(shared uniform, float4, sharedThing, x)\n"
            "#define SLOT uvA\n#define PICK SLOT\n"
            "#pragma ry2_use(varying, **PICK)\n"
            "#pragma ry2_use(attribute, pos)\n"
            "#pragma ry2_use(uniform, world)\n"
            "#pragma ry2_use(uniform, fog_color)\n"
            "#pragma ry2_use(uniform, sharedThing)\n"
            "#pragma ry2_use(varying, *NOT_DEFINED)\n"
            "#if defined(USE_uvA) && defined(USE_attribute_pos) && defined(USE_uniform_world)\nall guards\n#endif\n");
    PreInterpretor in(1);
    // Counts add up over runs on the same object, so three passes give 3 for whatever is declared
    // in the source itself.
    for (int pass = 0; pass < 3; ++pass)
        in.Run(g.head, nullptr);
    const auto useCount = [&](int32_t kind, const char* name) {
        const PreDeclaration* d = in.FindDeclaration(kind, name);
        return d ? d->useCount : -1;
    };
    EXPECT_EQ(useCount(0x3008, "uvA"), 3);
    EXPECT_EQ(useCount(0x2010, "pos"), 3);
    // Uniform uses fall back to the engine's shared declarations, which stand
    // after the source: the first run does not know them yet.
    EXPECT_EQ(useCount(0x6020, "world"), 2);
    EXPECT_EQ(useCount(0x5020, "fog_color"), 2);
    EXPECT_EQ(useCount(0x7020, "sharedThing"), 3);
    EXPECT_NE(in.FindSymbol("USE_uniform_fog_color"), nullptr);
    EXPECT_EQ(RunOnce(g, in), "#define SLOT uvA\r\n#define PICK SLOT\r\nall guards\n");
}

TEST_F(RunTest, MoreThanTheDeclarationLimitIsFatal)
{
    std::string source;
    // One declaration more than the limit, with distinct names, because repeated ones would share
    // a record.
    for (int i = 0; i < MAX_VARIABLES + 1; ++i)
        source += "#pragma ry2_declare(vs_local, float, v" + std::to_string(i) + ", default)\n";
    SmallGraph g;
    g.Build(source);
    PreInterpretor in(1);
    EXPECT_NE(FatalText([&] { in.Run(g.head, nullptr); }).find("variablesCount < MAX_VARIABLES"), std::string::npos);
}

TEST_F(RunTest, DeclarationStringsLiveInTheDeclarationArenaAcrossRuns)
{
    SmallGraph first, second;
    first.Build("#pragma ry2_declare(vs_local, float, alpha, default)\n");
    second.Build("#pragma ry2_declare(fs_local, float2, beta, default)\n");
    PreInterpretor in(1);
    in.Run(first.head, nullptr);
    // Marks where the strings of the first run end, for the comparison with beta below.
    const uint8_t* afterFirst = in.declarationArena.current;
    in.Run(second.head, nullptr);
    const PreDeclaration* alpha = in.FindDeclaration(0x2002, "alpha");
    const PreDeclaration* beta = in.FindDeclaration(0x1004, "beta");
    ASSERT_NE(alpha, nullptr);
    ASSERT_NE(beta, nullptr);
    EXPECT_STREQ(alpha->name, "alpha");
    EXPECT_STREQ(beta->name, "beta");
    EXPECT_EQ(alpha->pass, 1); // the naming mode
    for (const PreDeclaration* d : {alpha, beta}) {
        EXPECT_GE(reinterpret_cast<const uint8_t*>(d->name), in.declarationArena.base);
        EXPECT_LT(reinterpret_cast<const uint8_t*>(d->name), in.declarationArena.current);
    }
    // The second run must allocate behind the first, otherwise alpha's name would have been
    // overwritten.
    EXPECT_GE(reinterpret_cast<const uint8_t*>(beta->name), afterFirst);

    // A full arena is fatal and names it.
    in.declarationArena.current = in.declarationArena.end;
    SmallGraph third;
    third.Build("#pragma ry2_declare(vs_local, float, gamma, default)\n");
    EXPECT_NE(FatalText([&] { in.Run(third.head, nullptr); }).find("declaration arena full"), std::string::npos);
}

TEST_F(RunTest, MalformedOperandIsFatal)
{
    // A tree whose operand begins with an operator character cannot come from
    // the parser; build it by hand.
    char text[] = "+";
    // "+" matches none of the operators Evaluate handles, so the node is taken for an operand and
    // reaches the check on its first character.
    CondNode operand{nullptr, nullptr, text};
    PreInterpretor in(1);
    int32_t value = 0;
    EXPECT_NE(FatalText([&] { in.Evaluate(&operand, &value); }).find("!tokenizer.isOperator(root->value)"),
              std::string::npos);
}

} // namespace
} // namespace ry::test
