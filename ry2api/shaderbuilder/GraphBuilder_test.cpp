/*
 * Checks how shader source becomes a graph of nodes, from single directives up to sources with
 * includes. The first tests build through SmallGraph, which pairs a GraphBuilder with an arena,
 * and compare the resulting list node by node. Sources that must stop the build run inside
 * FatalText, and the message it returns is searched for an expected part. The later tests go
 * mostly through HLSLShaderBuilder, with files laid out under a FileLayerRoot, and cover the copy
 * made of the source and the order in which includes are looked up.
 */
#include "ry2api/shaderbuilder/ShaderBuilderTestSupport_test.h"

#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/shaderbuilder/ShaderBuilderGen.h"

#include <gtest/gtest.h>

namespace ry::test {
namespace {

class GraphBuilderTest : public ::testing::Test {
protected:
    // Building a graph also declares the engine's uniforms after the source, so their table is set
    // up before each test body.
    void SetUp() override { UniformTableInitAt(6); }
};

// Uses EXPECT because the ASSERT macros need a function that returns void. A wrong node is
// therefore reported but still cast and returned, and the caller goes on with it.
const PreNodeConditional* AsIf(const PreNode* n)
{
    EXPECT_TRUE(n && n->type == PRE_NODE_CONDITIONAL);
    return static_cast<const PreNodeConditional*>(n);
}

TEST_F(GraphBuilderTest, DirectivesWithBlanksAroundTheHashAndTextBetweenThem)
{
    SmallGraph g;
    // Eight lines give six nodes: the lone "#" and "#unknown" leave nothing behind, and "last"
    // becomes text although no newline ends it.
    const auto nodes = Nodes(g.Build("  #  define A 1\nplain text\n\t#define B\n#define X half3(1, 2, 3)\n#\n#unknown\n"
                                     "#undef A\nlast"));
    ASSERT_EQ(nodes.size(), 6u);
    ASSERT_EQ(nodes[0]->type, PRE_NODE_DEFINE);
    EXPECT_EQ(Str(static_cast<const PreNodeDefine*>(nodes[0])->name), "A");
    EXPECT_EQ(Str(static_cast<const PreNodeDefine*>(nodes[0])->value), "1");
    EXPECT_EQ(NodeText(nodes[1]), "plain text\n");
    // A define without a value has a null value, not an empty string.
    EXPECT_EQ(static_cast<const PreNodeDefine*>(nodes[2])->value, nullptr);
    // Only the first token after the name is the value.
    EXPECT_EQ(Str(static_cast<const PreNodeDefine*>(nodes[3])->value), "half3");
    ASSERT_EQ(nodes[4]->type, PRE_NODE_UNDEF);
    EXPECT_EQ(Str(static_cast<const PreNodeUndef*>(nodes[4])->name), "A");
    EXPECT_EQ(NodeText(nodes[5]), "last");
}

TEST_F(GraphBuilderTest, IfElifElifElseChainHangsEachBranchInTheFalseListOfTheOneBefore)
{
    SmallGraph g;
    const auto nodes = Nodes(g.Build("#if A\na\n#elif B\nb\n#elif C\nc\n#else\nd\n#endif\nafter\n"));
    // The whole chain is one node in the top-level list; the second node is the text after the
    // #endif.
    ASSERT_EQ(nodes.size(), 2u);
    const auto* ifA = AsIf(nodes[0]);
    EXPECT_EQ(Str(PreNodeCondition(ifA)->value), "A");
    EXPECT_EQ(NodeText(ifA->trueList), "a\n");
    const auto* elifB = AsIf(ifA->falseList);
    EXPECT_EQ(Str(PreNodeCondition(elifB)->value), "B");
    EXPECT_EQ(NodeText(elifB->trueList), "b\n");
    const auto* elifC = AsIf(elifB->falseList);
    EXPECT_EQ(NodeText(elifC->trueList), "c\n");
    EXPECT_EQ(NodeText(elifC->falseList), "d\n");
    // The #elif nodes have no successor of their own. What follows the #endif is linked behind the
    // first #if, otherwise "after" would appear only when the earlier conditions are false.
    EXPECT_EQ(elifB->next, nullptr);
    EXPECT_EQ(elifC->next, nullptr);
    EXPECT_EQ(NodeText(nodes[1]), "after\n");
    EXPECT_EQ(g.builder.graphStackSize, 0);
    EXPECT_EQ(g.builder.firstIfStackSize, 0);
}

TEST_F(GraphBuilderTest, EndifOfANestedChainRestoresBothStacksToTheirSizesBefore)
{
    SmallGraph g;
    // The builder is set up by hand and fed through ParseText, because Build fails when
    // conditionals are still open at the end of its source, and this test looks at the stacks in
    // just that state.
    StringBufferCreate(&g.text, 64);
    g.builder.arena = &g.arena;
    g.builder.active = 1;
    g.builder.tail = &g.builder.head;
    const auto parse = [&](const char* text) {
        // The buffer is emptied so that each call parses its new piece alone, while the builder's
        // stacks carry over from call to call.
        g.text.length = 0;
        StringBufferAppendChecked(&g.text, text);
        g.builder.ParseText(&g.text, 0, "test.fx");
    };
    parse("#if OUTER\n");
    EXPECT_EQ(g.builder.graphStackSize, 1);
    EXPECT_EQ(g.builder.firstIfStackSize, 1);
    parse("#if A\n#elif B\n#elif C\n");
    // The graph stack grows with each #if and #elif: 1 for OUTER plus 3 for this chain. The other
    // stack grows once per chain, so it stands at 2.
    EXPECT_EQ(g.builder.graphStackSize, 4);
    EXPECT_EQ(g.builder.firstIfStackSize, 2);
    parse("#else\nx\n#endif\n");
    // One #endif has to take off all three entries of the inner chain and leave the one of OUTER.
    EXPECT_EQ(g.builder.graphStackSize, 1);
    EXPECT_EQ(g.builder.firstIfStackSize, 1);
    parse("tail text\n#endif\n");
    EXPECT_EQ(g.builder.graphStackSize, 0);
    const auto* outer = AsIf(g.builder.head);
    const auto* inner = AsIf(outer->trueList);
    // If the #endif had taken off too few or too many entries, this text would hang in a branch of
    // the inner chain or outside OUTER.
    EXPECT_EQ(NodeText(inner->next), "tail text\n");
}

TEST_F(GraphBuilderTest, IfdefAndIfndefBuildConditionsOnDefined)
{
    SmallGraph g;
    const auto nodes = Nodes(g.Build("#if OUTER\n#ifdef A\na\n#endif\n#ifndef B\nb\n#endif\nrest\n#endif\n"));
    ASSERT_EQ(nodes.size(), 1u);
    const auto* outer = AsIf(nodes[0]);
    const auto* ifdef = AsIf(outer->trueList);
    EXPECT_EQ(Str(PreNodeCondition(ifdef)->value), "defined");
    // The first lc is the group node made for the parentheses, the second the name, so #ifdef A
    // has the same tree as "#if defined(A)".
    EXPECT_EQ(Str(PreNodeCondition(ifdef)->lc->lc->value), "A");
    const auto* ifndef = AsIf(ifdef->next);
    // #ifndef B matches "#if !defined(B)": the negation is the root and "defined" is its operand.
    EXPECT_EQ(Str(PreNodeCondition(ifndef)->value), "!");
    EXPECT_EQ(Str(PreNodeCondition(ifndef)->lc->value), "defined");
    // The endif of each closes only its own node, so the text stays in the outer branch.
    EXPECT_EQ(NodeText(ifndef->next), "rest\n");
}

TEST_F(GraphBuilderTest, IncludeIsSplicedIntoTheBranchItStandsInWhateverTheCaseOfItsName)
{
    SmallGraph g;
    g.builder.sources.Add("inc.hlsl", "from include\n", 13);
    // The include sits inside the #if, so its text has to land in the true list. The missing file
    // adds no node and is not fatal, which leaves two nodes in all.
    const auto nodes = Nodes(g.Build("#if A\n#include \"INC.HLSL\"\n#endif\n#include \"missing.hlsl\"\nend\n"));
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(NodeText(AsIf(nodes[0])->trueList), "from include\n");
    EXPECT_EQ(NodeText(nodes[1]), "end\n");
}

TEST_F(GraphBuilderTest, EngineUniformsAreDeclaredAfterTheSourceInIdOrder)
{
    SmallGraph g;
    std::vector<const PreNodeDeclaration*> declared;
    // Walks the raw list, because the counts in the other tests show that Nodes leaves the
    // engine's declarations out.
    for (const PreNode* n = g.Build("text\n"); n; n = n->next)
        if (n->type == PRE_NODE_DECLARATION)
            declared.push_back(static_cast<const PreNodeDeclaration*>(n));
    ASSERT_FALSE(declared.empty());
    // Id 0 first: ambientColor, fixed, pixel stage only.
    EXPECT_EQ(Str(declared[0]->name), "ambientColor");
    // 0x5020 is made of the shared bit 0x4000, the pixel bit 0x1000 and the uniform bit 0x20,
    // which fits the missing vertex register.
    EXPECT_EQ(declared[0]->kind, 0x5020);
    EXPECT_EQ(declared[0]->pixelRegister, 15);
    EXPECT_EQ(declared[0]->vertexRegister, -1);
    EXPECT_EQ(Str(declared[0]->semanticText), "SEMANTIC_AMBIENTCOLOR");
    // Without this flag the test would pass when skinMatrix is not declared at all, since the
    // checks in the loop would never run.
    bool sawSkin = false;
    for (const auto* d : declared)
        if (Str(d->name) == "skinMatrix") {
            sawSkin = true;
            // Vertex bit 0x2000 plus uniform bit 0x20: skinMatrix is declared for the vertex stage
            // alone.
            EXPECT_EQ(d->kind, 0x2020);
            EXPECT_EQ(d->arraySize, 24);
            EXPECT_EQ(d->vertexRegister, 72);
        }
    EXPECT_TRUE(sawSkin);
}

struct PragmaCase {
    const char* line;
    int32_t type;       // node type, -1 for no node
    int32_t kind;
    int32_t valueType;  // declaration type or use indirections
    int32_t arraySize;
    const char* name;
    int32_t semanticId;
    const char* semanticText;
    int32_t vreg;
    int32_t freg;
};

TEST_F(GraphBuilderTest, PragmasMakeOneNodeOrNone)
{
    // In the kinds, 0x2000 is the vertex stage, 0x1000 the pixel stage and 0x4000 shared, and the
    // low byte tells uniform (0x20), varying (0x08) and the rest apart. So "uniform freg3 vreg4"
    // expects 0x2000 + 0x1000 + 0x20 = 0x3020. Without registers a uniform gets both stages.
    const PragmaCase cases[] = {
        {"#pragma ry2_use(varying, **LAYER0_UVSET);", PRE_NODE_USE, 0x3008, 2, 0, "LAYER0_UVSET", 0, nullptr, 0, 0},
        {"#pragma ry2_use(uniform, world)", PRE_NODE_USE, 0x3020, 0, 0, "world", 0, nullptr, 0, 0},
        {"#pragma ry2_declare(varying, float2, uv, default)", PRE_NODE_DECLARATION, 0x3008, 3, -1, "uv", 1, nullptr, -1, -1},
        {"#pragma ry2_declare(attribute, half4, bw, semantic_blendWeight0)", PRE_NODE_DECLARATION, 0x2010, 12, -1, "bw", 23,
         nullptr, -1, -1},
        {"#pragma ry2_declare(uniform vreg12, float4, c, SEMANTIC_WORLDVIEW)", PRE_NODE_DECLARATION, 0x2020, 5, -1, "c", 0,
         "SEMANTIC_WORLDVIEW", 12, -1},
        {"#pragma ry2_declare(uniform freg3 vreg4, float4, c, x)", PRE_NODE_DECLARATION, 0x3020, 5, -1, "c", 0, "x", 4, 3},
        {"#pragma ry2_declare(shared uniform freg3, float4, c, x)", PRE_NODE_DECLARATION, 0x5020, 5, -1, "c", 0, "x", -1, 3},
        {"#pragma ry2_declare(shared uniform, float4, c, x)", PRE_NODE_DECLARATION, 0x7020, 5, -1, "c", 0, "x", -1, -1},
        {"#pragma ry2_declare(uniform, float4x4[], m, x)", PRE_NODE_DECLARATION, 0x3020, 7, -2, "m", 0, "x", -1, -1},
        {"#pragma ry2_declare(uniform, float4x4[4], m, x)", PRE_NODE_DECLARATION, 0x3020, 7, 4, "m", 0, "x", -1, -1},
        {"#pragma ry2_declare(vs_local, 3, p, semantic_texcoord8)", PRE_NODE_DECLARATION, 0x2002, 4, -1, "p", 0,
         "semantic_texcoord8", -1, -1},
        {"#pragma ry2_declare(fs_local, float, p, Semantic_position)", PRE_NODE_DECLARATION, 0x1004, 1, -1, "p", 0,
         "Semantic_position", -1, -1},
        {"#pragma ry2_declare(varying, double, p, default)", -1, 0, 0, 0, nullptr, 0, nullptr, 0, 0},
        {"#pragma ry2_declare(output, float, p, default)", -1, 0, 0, 0, nullptr, 0, nullptr, 0, 0},
        {"#pragma ry2_use(output, p)", -1, 0, 0, 0, nullptr, 0, nullptr, 0, 0},
        {"#pragma ry2_use(varying, p", -1, 0, 0, 0, nullptr, 0, nullptr, 0, 0},
        {"#pragma ry2_anchorPoint(varying)", PRE_NODE_ANCHOR, 0x3008, 0, 0, nullptr, 0, nullptr, 0, 0},
        {"#pragma ry2_anchorPoint(uniform)", PRE_NODE_ANCHOR, 0x3020, 0, 0, nullptr, 0, nullptr, 0, 0},
        {"#pragma ry2_showDefine false", PRE_NODE_SHOW_DEFINES, 0, 0, 0, nullptr, 0, nullptr, 0, 0},
        {"#pragma ry2_showDefine maybe", -1, 0, 0, 0, nullptr, 0, nullptr, 0, 0},
        {"#pragma ry2_debug", -1, 0, 0, 0, nullptr, 0, nullptr, 0, 0},
        {"#pragma once", -1, 0, 0, 0, nullptr, 0, nullptr, 0, 0},
    };
    for (const PragmaCase& c : cases) {
        SCOPED_TRACE(c.line);
        // A new graph for each row, so that no node or stack entry carries over from the row
        // before.
        SmallGraph g;
        const auto nodes = Nodes(g.Build(std::string(c.line) + "\n"));
        if (c.type < 0) {
            EXPECT_TRUE(nodes.empty());
            continue;
        }
        ASSERT_EQ(nodes.size(), 1u);
        ASSERT_EQ(nodes[0]->type, c.type);
        if (c.type == PRE_NODE_USE) {
            const auto* u = static_cast<const PreNodeUse*>(nodes[0]);
            EXPECT_EQ(u->kind, c.kind);
            EXPECT_EQ(u->indirections, c.valueType);
            EXPECT_EQ(Str(u->name), c.name);
        } else if (c.type == PRE_NODE_DECLARATION) {
            const auto* d = static_cast<const PreNodeDeclaration*>(nodes[0]);
            EXPECT_EQ(d->kind, c.kind);
            EXPECT_EQ(d->declType, c.valueType);
            EXPECT_EQ(d->arraySize, c.arraySize);
            EXPECT_EQ(Str(d->name), c.name);
            EXPECT_EQ(d->semanticId, c.semanticId);
            // For a known semantic the text is null on both sides, so both go through Str before
            // they are compared.
            EXPECT_EQ(Str(d->semanticText), Str(c.semanticText));
            EXPECT_EQ(d->vertexRegister, c.vreg);
            EXPECT_EQ(d->pixelRegister, c.freg);
        } else if (c.type == PRE_NODE_ANCHOR) {
            EXPECT_EQ(static_cast<const PreNodeAnchor*>(nodes[0])->kind, c.kind);
        } else {
            // The one row that reaches this branch says "false", hence the fixed 0.
            EXPECT_EQ(static_cast<const PreNodeShowDefines*>(nodes[0])->flag, 0);
        }
    }
}

TEST_F(GraphBuilderTest, SourcesThatBreakTheRulesStopNamingFileAndLine)
{
    std::string deep;
    for (int i = 0; i < 101; ++i)
        deep += "#if A\n";
    // The expected text may be any part of the message. The row with the unclosed #if names no
    // line, because that error shows only after the source has been read to its end.
    const struct {
        std::string source;
        const char* expected;
    } cases[] = {
        {"#elif A\n", "test.fx(1): graphStackSize > 0"},
        {"x\n#else\n", "test.fx(2): graphStackSize > 0"},
        {"#endif\n", "test.fx(1): graphStackSize > 0"},
        {"#if A\n#else\n#else\n#endif\n", "test.fx(3): #else after #else"},
        {"#if A\n#else\n#elif B\n#endif\n", "test.fx(3): #elif after #else"},
        {"#if A\ntext\n", "this->graphStackSize == 0"},
        {"\n\n#if defined X\n#endif\n", "test.fx(3): defined without parentheses"},
        {"#if A )\n#endif\n", "unmatched ')'"},
        {"#if (A\n#endif\n", "unmatched '('"},
        {"#if !!A\n#endif\n", "two prefix operators"},
        {"#if A ==\n#endif\n", "operand expected"},
        {"#ifdef\n#endif\n", "#ifdef without a name"},
        {"#if A" + [] {
             std::string chain;
             // One name and 3000 further pairs would make 6001 nodes. The limit of 4096 is passed
             // at the operand of the 2048th "||", and the depth limit does not interfere because a
             // chain is parsed in a loop.
             for (int i = 0; i < 3000; ++i)
                 chain += " || A";
             return chain;
         }() + "\n#endif\n",
         "test.fx(1): condition too long"},
        {deep, "test.fx(101): graphStackSize < 100"},
        {"#pragma ry2_declare(uniform vreg1 vreg2, float4, c, x)\n", "test.fx(1): vreg == -1"},
        {"#pragma ry2_declare(uniform freg1 freg2, float4, c, x)\n", "freg == -1"},
        {"#pragma ry2_declare(uniform vreg, float4, c, x)\n", "offset < length"},
        {"#pragma ry2_declare(uniform c5, float4, c, x)\n", "register token"},
        {"#pragma ry2_declare(uniform, float4[3 x, c, x)\n", "']' expected"},
        {"#pragma ry2_declare(uniform, float4[3] c, x)\n", "',' expected"},
        {"#pragma ry2_anchorPoint(bogus)\n", "anchor point kind"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        SmallGraph g;
        const std::string text = FatalText([&] { g.Build(c.source); });
        EXPECT_NE(text.find(c.expected), std::string::npos) << text;
    }
}

TEST_F(GraphBuilderTest, FatalMessageOfABrokenIncludeNamesTheIncludedFileAndItsLine)
{
    SmallGraph g;
    g.builder.sources.Add("broken.hlsl", "ok\n#endif\n", 10);
    const std::string text = FatalText([&] { g.Build("line one\n#include \"broken.hlsl\"\n"); });
    EXPECT_NE(text.find("broken.hlsl(2): graphStackSize > 0"), std::string::npos) << text;
}

TEST_F(GraphBuilderTest, AFileIncludingItselfStopsInsteadOfRecursingForever)
{
    SmallGraph g;
    // The file is found again at each level, so without a limit on the nesting this build would
    // not end.
    g.builder.sources.Add("self.hlsl", "#include \"self.hlsl\"\n", 21);
    const std::string text = FatalText([&] { g.Build("#include \"self.hlsl\"\n"); });
    EXPECT_NE(text.find("includes nested too deep"), std::string::npos) << text;
}

TEST_F(GraphBuilderTest, AGraphLargerThanItsArenaIsFatalNamingTheArena)
{
    // The arena is kept small on purpose: 200 define nodes with their copied names and values do
    // not fit into 4096 bytes.
    SmallGraph g(4096);
    std::string big;
    for (int i = 0; i < 200; ++i)
        big += "#define NAME" + std::to_string(i) + " 1\n";
    const std::string text = FatalText([&] { g.Build(big); });
    EXPECT_NE(text.find("test arena full (4096 bytes)"), std::string::npos) << text;
}

// ---------------------------------------------------------------------------
// Sources and includes through the builder

TEST(ShaderSourceTest, SourceIsCopiedBehindAReserveOfSpacesWithANewlineEveryHundredBytes)
{
    HLSLShaderBuilder builder(0, 1);
    const std::string text = "#define FIRST 1\nbody\n";
    // With -1 as the second argument the text is taken up to its terminator, as the length check
    // below confirms.
    builder.Parse(text.c_str(), -1);
    ASSERT_EQ(builder.source.length, SHADER_SOURCE_RESERVE + static_cast<int32_t>(text.size()));
    // Mismatches are counted and checked once, so a broken reserve gives one failure instead of
    // one for each byte. Newlines are expected at 0, 100, 200 and so on, spaces elsewhere.
    int wrong = 0;
    for (int32_t i = 0; i < SHADER_SOURCE_RESERVE; ++i)
        wrong += builder.source.buffer[i] != (i % 100 == 0 ? '\n' : ' ');
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(std::string(builder.source.buffer + SHADER_SOURCE_RESERVE, text.size()), text);
    const auto nodes = Nodes(builder.graph);
    // The blank reserve in front must not turn up as a text node, so the define comes first.
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes[0]->type, PRE_NODE_DEFINE);
    EXPECT_EQ(NodeText(nodes[1]), "body\n");
}

TEST(ShaderSourceTest, EmbeddedIncludesAreRegisteredInOrderAndWinOverFilesOnDisk)
{
    FileLayerRoot root;
    // A file with the same name, reachable through the search path, makes sure that the embedded
    // text is chosen over it and not just found for lack of another.
    root.Write("shaders\\hdr.hlsl", "from disk\n");
    HLSLShaderBuilder builder(0, 1);
    builder.SetSearchPaths("shaders");
    builder.Parse("#include \"HDR.HLSL\"\n#include \"VertexShaderSemantics.fx\"\n", -1);
    const auto nodes = Nodes(builder.graph);
    // The second include is known but has a null text, so it adds no node and the hdr text stands
    // alone.
    ASSERT_EQ(nodes.size(), 1u);
    const RyEmbeddedShaderFile& hdr = ryEmbeddedShaderIncludes[4];
    EXPECT_STREQ(hdr.name, "hdr.hlsl");
    EXPECT_EQ(NodeText(nodes[0]), std::string(hdr.text, static_cast<size_t>(hdr.length)) + "\n");

    const char* const order[] = {"deferredFilterCommon.hlsl", "deferredFilterShadows.hlsl",
                                 "deferredFilterLighting.hlsl", "fog.hlsl", "hdr.hlsl", "VertexShaderSemantics.fx"};
    ASSERT_EQ(ryEmbeddedShaderIncludeCount, 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_STREQ(ryEmbeddedShaderIncludes[i].name, order[i]);
    EXPECT_EQ(ryEmbeddedShaderIncludes[5].text, nullptr);
    EXPECT_EQ(ryEmbeddedShaderIncludes[5].length, 1);
}

TEST(ShaderSourceTest, SearchFoldersAreTriedInListOrderWithTheEmptyFolderToo)
{
    // The rows take away the winning file one at a time: with all three present "a" wins, then the
    // root, then "b", and with none the include leaves nothing.
    const struct {
        bool inA, inRoot, inB;
        const char* expected;
    } cases[] = {
        {true, true, true, "a\n"},
        {false, true, true, "root\n"},
        {false, false, true, "b\n"},
        {false, false, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        // Created anew for each row, so that files written for an earlier row cannot be found.
        FileLayerRoot root;
        if (c.inA)
            root.Write("a\\inc.hlsl", "a\n");
        if (c.inRoot)
            root.Write("inc.hlsl", "root\n");
        if (c.inB)
            root.Write("b\\inc.hlsl", "b\n");
        HLSLShaderBuilder builder(0, 1);
        // The empty entry between the two semicolons stands for the root itself and is tried in
        // its place, after "a" and before "b".
        builder.SetSearchPaths("a;;b");
        builder.Parse("#include \"inc.hlsl\"\n", -1);
        const auto nodes = Nodes(builder.graph);
        EXPECT_EQ(nodes.empty() ? std::string() : NodeText(nodes[0]), c.expected);
    }
}

TEST(ShaderSourceTest, ZeroLengthFileOnDiskResolvesToNothingAndSearchPathsAfterTheParseChangeNothing)
{
    FileLayerRoot root;
    root.Write("s\\empty.hlsl", "");
    root.Write("later\\late.hlsl", "late\n");
    HLSLShaderBuilder builder(0, 1);
    builder.SetSearchPaths("s");
    // late.hlsl lies in a folder that is not yet searched, so both includes come to nothing during
    // this call, and the later change of paths does not bring the text back.
    builder.Parse("#include \"empty.hlsl\"\n#include \"late.hlsl\"\n", -1);
    builder.SetSearchPaths("later");
    EXPECT_TRUE(Nodes(builder.graph).empty());

    // The second half asks the builder's sources directly, where a failed look-up can be seen as a
    // null pointer.
    GraphBuilder g;
    std::snprintf(g.searchPaths, sizeof g.searchPaths, "s");
    EXPECT_EQ(g.sources.ResolveInclude("empty.hlsl"), nullptr);
    // The new folder takes effect at the next look-up, so the paths are read when an include is
    // resolved. The name is then asked for in another case than the file has on disk.
    std::snprintf(g.searchPaths, sizeof g.searchPaths, "later");
    StringBuffer* late = g.sources.ResolveInclude("LATE.hlsl");
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(Text(*late), "late\n");
    // The second look-up finds the registered entry.
    EXPECT_EQ(g.sources.ResolveInclude("late.hlsl"), late);
}

} // namespace
} // namespace ry::test
