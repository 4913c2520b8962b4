// The build-time program compiler: program lines, include expansion, errors
// that name the refused line, the word form of the text, and the worked
// example compiled by the build and drawn in Mesa.

#include "tools/shaderc/ShaderProgramSet.h"

#include "host/cg/ArbProgramLoader_test.h"
#include "tools/shaderc/example/example_programs.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace ry::shaderc {
namespace {

namespace fs = std::filesystem;

// Reads the words back as characters up to the terminating zero. This gives the text in order only
// on a little-endian machine, since TextWords puts the first character in the lowest byte.
std::string TextOf(const uint32_t* words)
{
    return std::string(reinterpret_cast<const char*>(words));
}

// Gives each test a temporary folder of its own, with an "inc" subfolder, and removes it
// afterwards.
class ShaderProgramSetFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and test name keep tests that run at the same time out of each other's
        // files.
        dir_ = fs::temp_directory_path() /
               ("ry_shaderc_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_ / "inc");
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Write(const std::string& name, const std::string& text)
    {
        const fs::path path = dir_ / name;
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before its path is returned.
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    fs::path dir_;
};

// Follows a two-level include through all three steps. main.hlsl includes local.hlsl, which sits
// beside it; local.hlsl asks for "common.HLSL", found as inc/Common.hlsl, and for "Empty.fx",
// which the list names as "empty.fx".
TEST_F(ShaderProgramSetFiles, IncludesExpandFromTheSourceFolderThenTheIncludeFoldersWithoutRegardToCase)
{
    Write("inc/Common.hlsl", "float4 half4of(float4 v) { return v * 0.5; }\n");
    Write("local.hlsl", "#include \"common.HLSL\"\n#include \"Empty.fx\"\nstatic const float k = 2;\n");
    const std::string main = Write("main.hlsl", "//! program kA ps_2_0 pixel\n"
                                                "  # include \"local.hlsl\"\n"
                                                "uniform float4 c : c3;\n"
                                                "float4 pixel() : COLOR { return half4of(c) * k; }\n");
    ExpandedSource source;
    std::string error;
    ASSERT_TRUE(ExpandSource(main, {(dir_ / "inc").string()}, {"empty.fx"}, &source, &error)) << error;
    // Files are listed in the order they are opened, so local.hlsl comes before the Common.hlsl it
    // includes. Empty.fx is missing from the list because it is never opened.
    ASSERT_EQ(source.files.size(), 3u);
    EXPECT_EQ(fs::path(source.files[1]).filename(), "local.hlsl");
    EXPECT_EQ(fs::path(source.files[2]).filename(), "Common.hlsl");
    // Every line knows where it came from, includes and blanked lines alike.
    ASSERT_EQ(source.origins.size(), 6u);
    const struct {
        size_t index;
        const char* file;
        int line;
    } origins[] = {{0, "main.hlsl", 1}, {1, "Common.hlsl", 1}, {2, "local.hlsl", 2},
                   {3, "local.hlsl", 3}, {4, "main.hlsl", 3},  {5, "main.hlsl", 4}};
    for (const auto& o : origins) {
        EXPECT_EQ(fs::path(source.origins[o.index].file).filename(), o.file) << o.index;
        EXPECT_EQ(source.origins[o.index].line, o.line) << o.index;
    }
    std::vector<ProgramRequest> requests;
    ASSERT_TRUE(ReadRequests(source, &requests, &error)) << error;
    CompiledProgram program;
    ASSERT_TRUE(CompileRequest(source, requests[0], &program, &error)) << error;
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(program.text.rfind("!!ARBfp1.0", 0), 0u);
    // The register c3 given in the source has to survive as parameter 3 of the program text.
    EXPECT_NE(program.text.find("c[3]"), std::string::npos);
}

// Runs each bad source through expansion, request reading and compiling, and checks that the first
// step to fail gives the right place and reason.
TEST_F(ShaderProgramSetFiles, BadSourcesNameTheFileAndLine)
{
    Write("loop.hlsl", "// loops\n#include \"loop.hlsl\"\n");
    Write("bad.hlsl", "float4 one() { return 1; }\n"
                      "float4 two() { return undefinedName; }\n");
    const struct {
        const char* name;
        std::string text;
        const char* where;   // "file:line:" expected at the start of the message
        const char* says;
    } cases[] = {
        {"missing include", "//! program kA ps_2_0 p\n#include \"nowhere.hlsl\"\n", "main.hlsl:2:", "not found"},
        {"include cycle", "//! program kA ps_2_0 p\n#include \"loop.hlsl\"\n", "loop.hlsl:2:", "includes itself"},
        {"no programs", "float4 p() : COLOR { return 0; }\n", "main.hlsl:", "declares no program"},
        {"short program line", "\n//! program kA ps_2_0\n", "main.hlsl:2:", "entry point"},
        {"name not an identifier", "//! program 9A ps_2_0 p\n", "main.hlsl:1:", "identifiers"},
        {"symbol without value", "//! program kA ps_2_0 p FLAG\n", "main.hlsl:1:", "SYMBOL=value"},
        {"name twice", "//! program kA ps_2_0 p\n//! program kA vs_2_0 v\n", "main.hlsl:2:", "twice"},
        // The compiler's line is mapped back through the symbols and includes.
        {"refused in an include", "//! program kA ps_2_0 p X=1 Y=2\n#include \"bad.hlsl\"\n"
                                  "float4 p() : COLOR { return two(); }\n",
         "bad.hlsl:2:", "undefinedName"},
        {"refused in the source", "//! program kA ps_2_0 p\n\nfloat4 p() : COLOR { return nothing; }\n",
         "main.hlsl:3:", "nothing"},
        {"missing entry", "//! program kA ps_2_0 absent\nfloat4 p() : COLOR { return 0; }\n", "main.hlsl:", "absent"},
    };
    for (const auto& c : cases) {
        // Each case overwrites the same main.hlsl, which the next one reads afresh.
        const std::string main = Write("main.hlsl", c.text);
        ExpandedSource source;
        std::vector<ProgramRequest> requests;
        std::string error;
        // The && stops at the first failure, so error keeps the message of the step that failed.
        bool ok = ExpandSource(main, {}, {}, &source, &error) && ReadRequests(source, &requests, &error);
        for (size_t i = 0; ok && i < requests.size(); ++i) {
            CompiledProgram program;
            ok = CompileRequest(source, requests[i], &program, &error);
        }
        EXPECT_FALSE(ok) << c.name;
        // Messages hold the full temporary path; cutting it to the file name lets the table say
        // just "main.hlsl:2:".
        const std::string file = fs::path(error.substr(0, error.find(':'))).filename().string();
        // find gives npos when there is no colon, and substr throws for a start beyond the end;
        // the min turns that case into an empty rest, so the checks below fail with a message
        // instead.
        const std::string rest = error.substr(std::min(error.size(), error.find(':')));
        EXPECT_EQ((file + rest).rfind(c.where, 0), 0u) << c.name << ": " << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
    }
}

// Checks symbols and word packing without touching the disk: the expanded source is built by hand.
TEST(ShaderProgramSet, SymbolsSelectCodeAndWordsHoldTheTextWithItsZero)
{
    ExpandedSource source;
    source.text = "uniform float4 a : c1;\nfloat4 p() : COLOR {\n#if defined(DOUBLE) && SCALE == 3\n"
                  "  return a * 2;\n#else\n  return a;\n#endif\n}\n";
    // One origin for each of the eight lines of text, as ExpandSource would leave them.
    for (int i = 1; i <= 8; ++i)
        source.origins.push_back({"s.hlsl", i});
    CompiledProgram plain, doubled;
    std::string error;
    ProgramRequest request{"kP", "ps_2_0", "p", {}, 1};
    ASSERT_TRUE(CompileRequest(source, request, &plain, &error)) << error;
    // Both symbols are needed to reach the doubling branch, and SCALE must carry its value, not
    // merely be defined.
    request.symbols = {{"DOUBLE", "1"}, {"SCALE", "3"}};
    ASSERT_TRUE(CompileRequest(source, request, &doubled, &error)) << error;
    // The MUL instruction tells the branches apart: returning a as it is needs none, while a * 2
    // is expected to use one.
    EXPECT_EQ(plain.text.find("MUL"), std::string::npos) << plain.text;
    EXPECT_NE(doubled.text.find("MUL"), std::string::npos) << doubled.text;

    // 'a' is 0x61 and lands in the lowest byte. "abc" leaves the top byte free for the zero;
    // "abcd" fills its word, so the zero needs a second one; in "abcde" the second word holds 'e'
    // and three zero bytes. The empty text still takes one word.
    const struct {
        std::string text;
        std::vector<uint32_t> words;
    } cases[] = {
        {"", {0u}},
        {"abc", {0x00636261u}},
        {"abcd", {0x64636261u, 0u}},
        {"abcde", {0x64636261u, 0x65u}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextWords(c.text), c.words) << c.text;
    const std::string body = BodyText({{"kX", "abcd"}}, "s.hlsl", "s_programs.h");
    EXPECT_NE(body.find("#include \"s_programs.h\""), std::string::npos);
    // Pins the exact layout: the array size counts the word holding the zero, and both words share
    // one row.
    EXPECT_NE(body.find("extern const uint32_t kX[2] = {\n    0x64636261u, 0x00000000u,\n};"), std::string::npos)
        << body;
    EXPECT_NE(HeaderText({{"kX", "abcd"}}, "s.hlsl").find("extern const uint32_t kX[];"), std::string::npos);
}

// The worked example, compiled by the build: a texture of one texel scaled by
// the tint (and by its square in the second variant).
TEST(ShaderProgramSet, TheBuildsExampleDrawsItsTintInMesa)
{
    // The opening marker shows which stage each program was compiled for: vp for vertex, fp for
    // fragment.
    EXPECT_EQ(TextOf(kExamplePassVS).rfind("!!ARBvp1.0", 0), 0u);
    EXPECT_EQ(TextOf(kExampleTintPS).rfind("!!ARBfp1.0", 0), 0u);
    host::cg::test::ArbRenderer* renderer = host::cg::test::ArbRenderer::Get();
    ASSERT_NE(renderer, nullptr);
    // All four corners get the same coordinate, the middle of the single texel, so the colour
    // should not vary across the quad.
    const host::cg::test::ArbRenderer::Vec4 uv = {0.5f, 0.5f, 0.0f, 1.0f};
    const auto quad = host::cg::test::ArbRenderer::Quad(5, {uv, uv, uv, uv});
    const std::vector<host::cg::test::ArbRenderer::Local> vertexLocals = {{57, {1, 1, 0, 0}}};
    const std::vector<host::cg::test::ArbRenderer::Local> pixelLocals = {{30, {0.5f, 1.0f, 0.25f, 1.0f}}};
    const std::vector<uint32_t> texel = {0xFF80C0FFu};   // RGBA (255, 192, 128, 255) in memory order
    // Expected colours are texel times tint, channel by channel. Red is 1 * 0.5, and 0.25 once the
    // tint is squared; blue is 128/255 * 0.25, about 0.125, then about 0.031. The green tint is 1,
    // so squaring leaves green at 192/255 in both.
    const struct {
        const uint32_t* pixel;
        float r, g, b;
    } cases[] = {
        {kExampleTintPS, 0.5f, 192 / 255.0f, 0.25f * 128 / 255.0f},
        {kExampleTintSquaredPS, 0.25f, 192 / 255.0f, 0.0625f * 128 / 255.0f},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(renderer->Draw(TextOf(kExamplePassVS), TextOf(c.pixel), vertexLocals, pixelLocals, quad, texel))
            << renderer->lastError;
        const auto p = renderer->Pixel(8, 8);
        // Allows two steps of an 8-bit channel for rounding, far less than the gap of 0.25 in red
        // between the two variants.
        EXPECT_NEAR(p[0], c.r, 2 / 255.0f);
        EXPECT_NEAR(p[1], c.g, 2 / 255.0f);
        EXPECT_NEAR(p[2], c.b, 2 / 255.0f);
        EXPECT_NEAR(p[3], 1.0f, 2 / 255.0f);
    }
}

}  // namespace
}  // namespace ry::shaderc
