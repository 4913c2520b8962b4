// The shader compiler: dialect programs for every profile accepted by Mesa,
// the text's comment form, register and texture-unit layout, the form of
// texture lookups, and refusals that name the source line.

#include "host/cg/ShaderCompiler.h"

#include "host/cg/ArbBackEnd.h"
#include "host/cg/ArbProgramLoader_test.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace host::cg {
namespace {

// Compiles short shaders through the real compiler and checks the program text, mostly line by
// line, and for several tests also by loading it into Mesa. CompileFor is the usual way in: it
// puts the matrix-packing line in front of the source, builds the option list and calls
// CompileProgram, and the line helpers then take the result apart. The later tests watch the front
// end's helper processes through /proc. Those helpers outlive a single compile and so are shared
// between tests, which is why these tests note what is running before they act and compare with
// that afterwards.
const char kPrefix[] = "#pragma pack_matrix (column_major)\n";

// Owns the option strings together with the null-ended pointer array that CompileProgram takes.
// The pointers aim into `strings`, so the object must outlive the compile, and a copy would still
// point at the strings of the object it was copied from.
struct OptionList {
    std::vector<std::string> strings;
    std::vector<const char*> pointers;
    explicit OptionList(const std::string& profile, std::vector<std::string> overrides = {})
    {
        strings = {"NumTemps=64",         "NumInstructionSlots=4096", "NumTexInstructionSlots=2048",
                   "NumMathInstructionSlots=2048", "MaxTexIndirections=2048", "MaxLocalParams=1024",
                   "MaxDrawBuffers=4",    "ATI_draw_buffers=0"};
        // Replaces a default by name: "NumTemps=1" gives the name "NumTemps", which is matched
        // with its '=' against each string, so "NumTemps=64" becomes "NumTemps=1". The '=' keeps a
        // name from matching a longer one that begins alike. An override whose name is not among
        // the defaults has no effect.
        for (const std::string& o : overrides) {
            const std::string name = o.substr(0, o.find('='));
            for (std::string& s : strings)
                if (s.compare(0, name.size() + 1, name + "=") == 0)
                    s = o;
        }
        // Added after the overrides have been applied, so an override cannot change the profile
        // name.
        strings.push_back("tvr_shader_model=" + profile);
        // The pointers are taken once the last string is in place. A push_back after this could
        // move the strings to new storage and leave the earlier pointers dangling.
        for (const std::string& s : strings)
            pointers.push_back(s.c_str());
        pointers.push_back(nullptr);
    }
};

// `profile` is just the name echoed through tvr_shader_model; the profile really compiled for is
// LatestProfile(stage). An empty name stands for vs_2_0 or ps_2_0 according to the stage.
CompileResult CompileFor(const std::string& body, Stage stage, const std::string& profile = "",
                         std::vector<std::string> overrides = {}, const char* entry = "main")
{
    // The prefix is one whole line, so line n of `body` is line n + 1 in the compiler's messages.
    // It also fixes the matrix packing that the register checks rely on: one register per column.
    const std::string source = kPrefix + body;
    OptionList options(profile.empty() ? (stage == Stage::Vertex ? "vs_2_0" : "ps_2_0") : profile, overrides);
    return CompileProgram(source.c_str(), LatestProfile(stage), entry, options.pointers.data());
}

// Splits at '\n' and drops it. Empty lines in the middle are kept as empty strings, while the
// newline that ends the text adds no extra entry.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Compares whole lines, so a check for a line ending in ": 1" cannot be met by a longer line that
// merely contains it, and a stray blank at the end of a line counts as a difference.
bool HasLine(const std::string& text, const std::string& line)
{
    for (const std::string& l : Lines(text))
        if (l == line)
            return true;
    return false;
}

int CountPrefix(const std::string& text, const std::string& prefix)
{
    int n = 0;
    // The comparison adds 0 or 1. A line shorter than the prefix is compared at its own length, is
    // unequal, and adds 0.
    for (const std::string& l : Lines(text))
        n += l.compare(0, prefix.size(), prefix) == 0;
    return n;
}

// Reads 'R' and at least one digit at `at` and leaves `at` just behind them: for "R12.x" from 0 it
// ends at 3. On failure `at` may already have moved past the 'R', so the caller must give up
// rather than try another form from there.
bool IsRegister(const std::string& s, size_t& at)
{
    if (at >= s.size() || s[at] != 'R')
        return false;
    size_t start = ++at;
    // The cast matters because isdigit is undefined for negative values, which a plain char above
    // 127 can have.
    while (at < s.size() && std::isdigit(static_cast<unsigned char>(s[at])))
        ++at;
    return at > start;
}

// "TEX|TXP R<n>, R<m>[.swizzle], texture[<u>], <target>;"
bool IsLookupLine(const std::string& line)
{
    // The line is read from left to right with `at` as the position. For "TEX R0, R1.xy,
    // texture[3], 2D;" it goes 4, 6 after R0, 8 after the comma, 10 after R1, 13 after the
    // swizzle, 23 after the bracket, and the target starts at 27. `at` moves only over characters
    // that were matched, so it never passes the end, where compare would throw.
    if (line.compare(0, 4, "TEX ") != 0 && line.compare(0, 4, "TXP ") != 0)
        return false;
    size_t at = 4;
    if (!IsRegister(line, at) || line.compare(at, 2, ", ") != 0)
        return false;
    at += 2;
    if (!IsRegister(line, at))
        return false;
    // The swizzle is optional, but a dot must be followed by one to four of x, y, z and w. A sign,
    // a fragment attribute or a constant in place of the register has already failed in
    // IsRegister.
    if (at < line.size() && line[at] == '.') {
        size_t start = ++at;
        // strchr also finds the terminating zero of "xyzw", so the second test of the character is
        // what stops the scan at a zero inside the line.
        while (at < line.size() && std::strchr("xyzw", line[at]) && line[at])
            ++at;
        if (at == start || at - start > 4)
            return false;
    }
    if (line.compare(at, 10, ", texture[") != 0)
        return false;
    at += 10;
    size_t digits = at;
    while (at < line.size() && std::isdigit(static_cast<unsigned char>(line[at])))
        ++at;
    if (at == digits || line.compare(at, 3, "], ") != 0)
        return false;
    // The rest of the line must be exactly a target and its semicolon, so anything after the
    // target fails too.
    const std::string target = line.substr(at + 3);
    return target == "1D;" || target == "2D;" || target == "3D;" || target == "CUBE;" || target == "RECT;";
}

// Programs in the form the shader builder generates.
const char kTransformVS[] =
    "uniform float4 reserve[4] : c0;\r\n"
    "uniform float4x4 World : c4;\r\n"
    "uniform float4x4 ViewProj : c8;\r\n"
    "uniform float3x3 NormalMatrix : c12;\r\n"
    "uniform float4 LightDir;\r\n"
    "#define SCALE 0.5\r\n"
    "struct VSOUT { float4 pos : POSITION; float4 col : COLOR0; float2 uv : TEXCOORD0; float3 n : TEXCOORD1;"
    " float fog : FOG; };\r\n"
    "VSOUT main(float4 p : ATTR0, float3 nrm : ATTR2, float4 c : ATTR3, float2 uv : ATTR7)\r\n"
    "{\r\n"
    "  VSOUT o;\r\n"
    "  float4 w = mul(p, World);\r\n"
    "  o.pos = mul(w, ViewProj);\r\n"
    "  o.n = normalize(mul(nrm, NormalMatrix));\r\n"
    "  float lit = dot(o.n, LightDir.xyz);\r\n"
    "  if (lit > 0) o.col = c * lit; else o.col = c * SCALE;\r\n"
    "  o.uv = uv;\r\n"
    "  o.fog = w.z;\r\n"
    "  return o;\r\n"
    "}\r\n";

// Reads constants through an index known only at run time, which needs the address register. A
// bone takes three registers: an index of 2 in `bi` becomes 6 and reads Bones[6] to Bones[8],
// which are c26 to c28. The static struct `s` carries the inputs into the loop, and reserve[0]
// takes no register, so ViewProj can sit at c0.
const char kSkinVS[] =
    "uniform float4 reserve[0] : c0;\n"
    "uniform float4 Bones[24] : c20;\n"
    "uniform float4x4 ViewProj : c0;\n"
    "struct Weights { float4 w; float4 i; };\n"
    "static Weights s;\n"
    "float4 main(float4 p : ATTR0, float4 bw : ATTR1, float4 bi : ATTR4, out float4 col : COLOR1) : POSITION\n"
    "{\n"
    "  s.w = bw; s.i = bi * 3;\n"
    "  float4 acc = 0;\n"
    "  for (int k = 0; k < 2; k++) {\n"
    "    int b = (int)s.i[k];\n"
    "    float3 q = float3(dot(p, Bones[b]), dot(p, Bones[b + 1]), dot(p, Bones[b + 2]));\n"
    "    acc.xyz += q * s.w[k];\n"
    "  }\n"
    "  acc.w = 1;\n"
    "  col = float4(sin(p.x), cos(p.y), abs(p.z), frac(p.w));\n"
    "  return mul(acc, ViewProj);\n"
    "}\n";

// The loop count is fixed, so its four passes can be written out with constant indices: the
// directions come from Lights[0], [2], [4] and [6] and the colours from the odd entries between
// them. The last assignments pack in many of the built-in functions, and the fog output uses the
// FOGC spelling where kTransformVS uses FOG.
const char kLoopVS[] =
    "uniform float4 reserve[2] : c0;\n"
    "uniform float4 Lights[8] : c10;\n"
    "uniform float4 Ambient;\n"
    "struct VOut { float4 pos : POSITION; float4 c0 : COLOR0; float4 t3 : TEXCOORD3; float f : FOGC; };\n"
    "VOut main(float4 p : ATTR0)\n"
    "{\n"
    "  VOut o;\n"
    "  o.pos = p;\n"
    "  float4 acc = Ambient;\n"
    "  for (int i = 0; i < 4; ++i) {\n"
    "    float d = max(0, dot(p.xyz, Lights[i * 2].xyz));\n"
    "    if (d > 0.25) acc += Lights[i * 2 + 1] * d; else acc -= 0.01;\n"
    "  }\n"
    "  o.c0 = saturate(acc);\n"
    "  o.t3 = lerp(p, acc, 0.25) + step(0.5, p) + smoothstep(0, 1, p.x) + pow(abs(p), 2.2) + exp(p.y) + log(2 + p.z);\n"
    "  o.f = length(p.xyz) + distance(p.xy, acc.xy) + fmod(p.x, 0.3) + floor(p.y) + ceil(p.z) + round(p.w);\n"
    "  return o;\n"
    "}\n";

// Mixes bound and unbound constants and samplers, so the layout checks have gaps to fill: Tint
// holds c3 and Detail unit 3, and the rest go around them. The cube lookup sits under a uniform
// condition, and its instruction must be there whichever way the condition goes. Tests count these
// lookups, so adding or removing one changes the numbers they expect.
const char kTexturePS[] =
    "uniform float4 reserve[1] : c0;\r\n"
    "uniform float4 Tint : c3;\r\n"
    "uniform float4 Fog;\r\n"
    "uniform bool UseEnv;\r\n"
    "sampler2D Diffuse;\r\n"
    "sampler2D Detail : TEXUNIT3;\r\n"
    "samplerCUBE Env;\r\n"
    "struct PSIN { float4 col : COLOR0; float4 uv : TEXCOORD0; float3 n : TEXCOORD1; float fog : FOG; };\r\n"
    "float4 main(PSIN i) : COLOR\r\n"
    "{\r\n"
    "  float4 t = tex2D(Diffuse, i.uv.xy);\r\n"
    "  t *= tex2Dproj(Detail, i.uv);\r\n"
    "  clip(t.a - 0.1);\r\n"
    "  if (UseEnv) t.rgb += texCUBE(Env, i.n).rgb * 0.5;\r\n"
    "  float4 c = t * i.col * Tint;\r\n"
    "  return lerp(Fog, c, saturate(i.fog));\r\n"
    "}\r\n";

// Nested branches with a discard in one arm and a lookup in another, followed by a second discard
// that depends on the merged value. The struct `l` and the unrolled loop pass values through local
// variables, and reserve[0] shares c0 with Params without taking a register from it.
const char kBranchPS[] =
    "uniform float4 reserve[0] : c0;\n"
    "uniform float4 Params[4] : c0;\n"
    "sampler2D Base;\n"
    "struct Local { float4 a; float b; };\n"
    "float4 main(float4 col : COLOR0, float2 uv : TEXCOORD2, float4 spec : COLOR1) : COLOR0\n"
    "{\n"
    "  Local l;\n"
    "  l.a = col; l.b = Params[1].x;\n"
    "  float4 r = 0;\n"
    "  [unroll] for (int k = 0; k < 3; k++) r += Params[k] * l.b;\n"
    "  if (col.r > 0.5) {\n"
    "    if (col.g > 0.5) { r.x = 1; discard; } else r.y = 2;\n"
    "  } else {\n"
    "    r = tex2D(Base, uv) * spec;\n"
    "  }\n"
    "  if (r.w < 0) discard;\n"
    "  return r * rsqrt(col.a + 1) + sqrt(col.b) * l.a + cross(col.xyz, spec.xyz).xyzz + reflect(col, spec);\n"
    "}\n";

// Writes three colours and depth in one program. The draw-buffer test relies on the count of
// three: it passes the default limit of 4 and is refused at 2.
const char kMrtPS[] =
    "uniform float4 reserve[0] : c0;\n"
    "struct POut { float4 c0 : COLOR0; float4 c1 : COLOR1; float4 c2 : COLOR2; float d : DEPTH; };\n"
    "POut main(float4 col : COLOR0, float4 t : TEXCOORD5)\n"
    "{\n"
    "  POut o;\n"
    "  o.c0 = col; o.c1 = t; o.c2 = col * t; o.d = t.z;\n"
    "  return o;\n"
    "}\n";

struct DialectProgram {
    const char* name;
    Stage stage;
    const char* source;
};

// A program added here is compiled for every listed profile of its stage, loaded into Mesa and
// checked for repeatable text. A fragment program must also keep to plain and projected lookups,
// as the lookup test accepts no other form.
const DialectProgram kPrograms[] = {
    {"transform", Stage::Vertex, kTransformVS}, {"skin", Stage::Vertex, kSkinVS},
    {"loop", Stage::Vertex, kLoopVS},           {"texture", Stage::Fragment, kTexturePS},
    {"branch", Stage::Fragment, kBranchPS},     {"mrt", Stage::Fragment, kMrtPS},
};

// Three vertex programs with three profile names and three fragment programs with five give 24
// compiles. The names differ only in the echoed option, so this mainly shows that none of them
// upsets the compile or the header.
TEST(ShaderCompiler, DialectProgramsCompileForEveryProfileAndMesaAcceptsThem)
{
    auto* loader = test::ArbProgramLoader::Get();
    ASSERT_NE(loader, nullptr) << host::gl::LastError();
    const std::vector<std::string> vertexProfiles = {"vs_2_0", "vs_2_a", "vs_3_0"};
    const std::vector<std::string> fragmentProfiles = {"ps_1_4", "ps_2_0", "ps_2_a", "ps_2_b", "ps_3_0"};
    for (const DialectProgram& p : kPrograms) {
        for (const std::string& profile : p.stage == Stage::Vertex ? vertexProfiles : fragmentProfiles) {
            SCOPED_TRACE(std::string(p.name) + " " + profile);
            CompileResult r = CompileFor(p.source, p.stage, profile);
            ASSERT_TRUE(r.ok) << r.error;
            // rfind with position 0 can match only at the start, so this asks whether the text
            // begins with the header, without searching the rest.
            EXPECT_EQ(r.text.rfind(p.stage == Stage::Vertex ? "!!ARBvp1.0\n" : "!!ARBfp1.0\n", 0), 0u);
            // Must stop the test when it fails: with fewer than four characters the subtraction
            // below would wrap around and substr would throw.
            ASSERT_GE(r.text.size(), 4u);
            EXPECT_EQ(r.text.substr(r.text.size() - 4), "END\n");
            EXPECT_NE(r.text.find("\n# cgc version "), std::string::npos);
            EXPECT_NE(r.text.find("tvr_shader_model=" + profile), std::string::npos);
            test::ArbLoad load = loader->Load(r.text);
            EXPECT_TRUE(load.accepted) << load.errorPosition << ": " << load.message << "\n" << r.text;
            // OpenGL reports an error position of -1 when a program string loaded without error.
            EXPECT_EQ(load.errorPosition, -1);
            EXPECT_TRUE(load.underNativeLimits) << r.text;
        }
    }
}

// Loops and breaks of every shape: each compiles to a program Mesa accepts or
// is refused with one line that names its source line, never a crash.
TEST(ShaderCompiler, LoopsWithBreaksCompileOrAreRefusedClearly)
{
    auto* loader = test::ArbProgramLoader::Get();
    ASSERT_NE(loader, nullptr) << host::gl::LastError();
    // `p` is the input and `a` the running sum of the function wrapped around each body. The
    // bodies vary the place of the break: before or after the work, in an inner loop, inside a
    // switch, together with continue, and in loops with no condition of their own.
    const char* const bodies[] = {
        "for (int i = 0; i < 4; i++) { if (p[i] > 0.5) break; a += p; }",
        "for (int i = 0; i < 4; i++) { a += p; break; a -= p; }",
        "for (int i = 0; i < 3; i++) { for (int j = 0; j < 3; j++) { if (j > i) break; a.x += 1; } "
        "if (a.x > p.w) break; }",
        "int i = 0; do { a += p; if (a.y > 1) break; i++; } while (i < 5);",
        "for (int i = 0; i < 4; i++) { switch (i) { case 1: a += 1; break; default: a -= p; break; } "
        "if (a.x > 3) break; }",
        "for (int i = 0; i < 4; i++) { if (p.x > 0) { if (p.y > i) break; else a += 2; } a += p; }",
        "for (int i = 0; i < 8; i++) { for (int j = 0; j < 8; j++) { a += p * j; if (a.x > 1e6) break; } }",
        "for (int i = 0; i < 4; i++) { if (p[i] > 0.5) break; if (p[i] < -0.5) continue; a += p; }",
        "for (int i = 0;; i++) { if (i > 3) break; a += p; }",
        "while (a.x < 10) { a += p; if (a.y > 2) break; }",
        "[loop] for (int i = 0; i < 4; i++) { if (p[i] > 0.5) break; a += p; }",
        "for (int i = 0; i < 4; i++) { if (p[i] > 0.5) break; } a += 1;",
    };
    for (Stage stage : {Stage::Vertex, Stage::Fragment}) {
        for (const char* body : bodies) {
            SCOPED_TRACE(std::string(stage == Stage::Vertex ? "vertex: " : "fragment: ") + body);
            const std::string source =
                stage == Stage::Vertex
                    ? std::string("float4 main(float4 p : ATTR0) : POSITION\n{\n  float4 a = 0;\n  ") + body +
                          "\n  return a;\n}\n"
                    : std::string("float4 main(float4 p : TEXCOORD0) : COLOR\n{\n  float4 a = 0;\n  ") + body +
                          "\n  return a;\n}\n";
            CompileResult r = CompileFor(source, stage);
            // Both outcomes pass, so a body may move from refused to accepted without a change
            // here. A refusal must leave the text empty and give a single line that starts with
            // the source line; an accepted program has to load.
            if (!r.ok) {
                EXPECT_TRUE(r.text.empty());
                EXPECT_EQ(r.error.rfind("line ", 0), 0u) << r.error;
                EXPECT_EQ(r.error.find('\n'), std::string::npos) << r.error;
                continue;
            }
            test::ArbLoad load = loader->Load(r.text);
            EXPECT_TRUE(load.accepted) << load.errorPosition << ": " << load.message << "\n" << r.text;
        }
    }
}

TEST(ShaderCompiler, VarLinesNameEveryParameter)
{
    CompileResult vs = CompileFor(kTransformVS, Stage::Vertex, "vs_3_0");
    ASSERT_TRUE(vs.ok) << vs.error;
    // After the name come the semantic, the register, an index and a flag. The flag is 1 for a
    // parameter the code uses and 0 for one it does not, such as `reserve`. The index counts the
    // inputs from 0 and is -1 for uniforms and outputs. World, ViewProj and NormalMatrix fill c4
    // to c14, so the unbound LightDir lands on c15.
    const char* const vertexLines[] = {
        "#var float4 reserve[0] :  : c[0] : -1 : 0",
        "#var float4 reserve[3] :  : c[3] : -1 : 0",
        "#var float4x4 World :  : c[4], 4 : -1 : 1",
        "#var float4x4 ViewProj :  : c[8], 4 : -1 : 1",
        "#var float3x3 NormalMatrix :  : c[12], 3 : -1 : 1",
        "#var float4 LightDir :  : c[15] : -1 : 1",
        "#var float4 p : $vin.ATTR0 : ATTR0 : 0 : 1",
        "#var float3 nrm : $vin.ATTR2 : ATTR2 : 1 : 1",
        "#var float4 main.pos : $vout.POSITION : HPOS : -1 : 1",
        "#var float4 main.col : $vout.COLOR0 : COL0 : -1 : 1",
    };
    for (const char* line : vertexLines)
        EXPECT_TRUE(HasLine(vs.text, line)) << line << "\n" << vs.text;
    EXPECT_EQ(CountPrefix(vs.text, "#var float4 reserve["), 4);
    // The fog output is written.
    bool fog = false;
    // The output's name and register are left open here; the type, the semantic and the end of the
    // line are fixed. The blank after "float" keeps float4 lines out, and the prefix test runs
    // first, so the line is known to be longer than the nine characters cut from its end.
    for (const std::string& line : Lines(vs.text))
        fog = fog || (line.rfind("#var float ", 0) == 0 && line.find(" : $vout.FOG : ") != std::string::npos &&
                      line.substr(line.size() - 9) == " : -1 : 1");
    EXPECT_TRUE(fog) << vs.text;
    EXPECT_NE(vs.text.find("$vout.POSITION"), std::string::npos);

    CompileResult ps = CompileFor(kTexturePS, Stage::Fragment);
    ASSERT_TRUE(ps.ok) << ps.error;
    // c0 belongs to `reserve` and c3 to Tint, so Fog and UseEnv take c1 and c2 in the order of
    // their declaration. Samplers work the same way: Detail is bound to unit 3, and Diffuse and
    // Env get 0 and 1.
    const char* const fragmentLines[] = {
        "#var float4 reserve[0] :  : c[0] : -1 : 0", "#var float4 Tint :  : c[3] : -1 : 1",
        "#var float4 Fog :  : c[1] : -1 : 1",        "#var bool UseEnv :  : c[2] : -1 : 1",
        "#var sampler2D Diffuse :  : texunit 0 : -1 : 1", "#var sampler2D Detail :  : texunit 3 : -1 : 1",
        "#var samplerCUBE Env :  : texunit 1 : -1 : 1",
    };
    for (const char* line : fragmentLines)
        EXPECT_TRUE(HasLine(ps.text, line)) << line << "\n" << ps.text;
    EXPECT_NE(ps.text.find(" : $vin.TEXCOORD0 : "), std::string::npos);
    // A value returned directly has no member name, so its line carries the name of the entry
    // function.
    EXPECT_TRUE(HasLine(ps.text, "#var float4 main : $vout.COLOR : COL : -1 : 1")) << ps.text;
}

TEST(ShaderCompiler, StructMembersAndRunTimeIndexedArraysHaveALineEach)
{
    // L starts at c2, so its members follow as pos in c2 and m in c3 to c6. Table is indexed by a
    // value from the input, so any element may be read and its three lines are all marked as used.
    // Unused is bound and keeps its register in its line, though its flag is 0.
    CompileResult r = CompileFor("uniform float4 reserve[0] : c0;\n"
                                 "struct Light { float4 pos; float4x4 m; };\n"
                                 "uniform Light L : c2;\n"
                                 "uniform float4 Table[3] : c10;\n"
                                 "uniform float4 Unused : c20;\n"
                                 "float4 main(float4 p : ATTR0) : POSITION\n"
                                 "{ return mul(p + L.pos, L.m) + Table[(int)p.w]; }\n",
                                 Stage::Vertex);
    ASSERT_TRUE(r.ok) << r.error;
    const char* const lines[] = {
        "#var float4 L.pos :  : c[2] : -1 : 1",  "#var float4x4 L.m :  : c[3], 4 : -1 : 1",
        "#var float4 Table[0] :  : c[10] : -1 : 1", "#var float4 Table[1] :  : c[11] : -1 : 1",
        "#var float4 Table[2] :  : c[12] : -1 : 1", "#var float4 Unused :  : c[20] : -1 : 0",
    };
    for (const char* line : lines)
        EXPECT_TRUE(HasLine(r.text, line)) << line << "\n" << r.text;
    // The array ends at the highest register the code can read, which is c12, the last of Table.
    // Unused at c20 does not lengthen it.
    EXPECT_TRUE(HasLine(r.text, "PARAM c[13] = { program.local[0..12] };")) << r.text;
    EXPECT_TRUE(HasLine(r.text, "ADDRESS A0;"));
    // The start of Table is folded into the offset, so the address register holds just the index.
    EXPECT_NE(r.text.find("c[A0.x + 10]"), std::string::npos) << r.text;
    auto* loader = test::ArbProgramLoader::Get();
    ASSERT_NE(loader, nullptr);
    EXPECT_TRUE(loader->Load(r.text).accepted) << r.text;
}

TEST(ShaderCompiler, DeclarationsSharingRegistersAreReferencedApart)
{
    // World, Row and the upper half of `reserve` all cover c4 to c7, and only World is read. The
    // flag therefore has to follow the declaration and not the register; otherwise the other two
    // would be marked as used as well.
    CompileResult r = CompileFor("uniform float4 reserve[8] : c0;\nuniform float4x4 World : c4;\n"
                                 "uniform float4 Row[4] : c4;\n"
                                 "float4 main(float4 p : ATTR0) : POSITION { return mul(p, World); }\n",
                                 Stage::Vertex);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(HasLine(r.text, "#var float4x4 World :  : c[4], 4 : -1 : 1")) << r.text;
    EXPECT_TRUE(HasLine(r.text, "#var float4 reserve[4] :  : c[4] : -1 : 0")) << r.text;
    EXPECT_TRUE(HasLine(r.text, "#var float4 Row[0] :  : c[4] : -1 : 0")) << r.text;
}

TEST(ShaderCompiler, RegistersFollowBindingsAndDeclarationOrder)
{
    // The function below reads A, B and C. In the first case c0, c1 and c3 are taken, so B fits in
    // c2, while C needs four registers in a row and starts at c4. In the third, C is bound to c1
    // to c4 behind the reserved c0, so B gets c5. In the last, Unread and Other take nothing and C
    // starts at c0.
    struct Case {
        const char* declarations;
        const char* expected[3];
    } cases[] = {
        // Unbound uniforms take the lowest free registers, around bound ones.
        {"uniform float4 reserve[2] : c0;\nuniform float4 A : c3;\nuniform float4 B;\nuniform float4x4 C;\n",
         {"#var float4 A :  : c[3] : -1 : 1", "#var float4 B :  : c[2] : -1 : 1",
          "#var float4x4 C :  : c[4], 4 : -1 : 1"}},
        {"uniform float4 reserve[0] : c0;\nuniform float4 A;\nuniform float4 B : c1;\nuniform float4x4 C;\n",
         {"#var float4 A :  : c[0] : -1 : 1", "#var float4 B :  : c[1] : -1 : 1",
          "#var float4x4 C :  : c[2], 4 : -1 : 1"}},
        {"uniform float4 reserve[1] : c0;\nuniform float4 A : c40;\nuniform float4 B;\nuniform float4x4 C : c1;\n",
         {"#var float4 A :  : c[40] : -1 : 1", "#var float4 B :  : c[5] : -1 : 1",
          "#var float4x4 C :  : c[1], 4 : -1 : 1"}},
        // Unbound uniforms the code does not read take no register.
        {"uniform float4 reserve[0] : c0;\nuniform float4 Unread;\nuniform float4x4 C;\nuniform float4 A;\n"
         "uniform float4 B;\nuniform float4 Other[3];\n",
         {"#var float4 Unread :  :  : -1 : 0", "#var float4x4 C :  : c[0], 4 : -1 : 1",
          "#var float4 Other[2] :  :  : -1 : 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.declarations);
        CompileResult r = CompileFor(std::string(c.declarations) +
                                         "float4 main(float4 p : ATTR5) : POSITION { return mul(p, C) + A + B; }\n",
                                     Stage::Vertex);
        ASSERT_TRUE(r.ok) << r.error;
        for (const char* line : c.expected)
            EXPECT_TRUE(HasLine(r.text, line)) << line << "\n" << r.text;
        // The number in ATTR5 chooses the vertex attribute directly; it is not renumbered to 0 for
        // being the first input.
        EXPECT_NE(r.text.find("vertex.attrib[5]"), std::string::npos);
        EXPECT_EQ(r.text.find("# dcl_"), std::string::npos);
    }
}

TEST(ShaderCompiler, HighRegistersBelowMaxLocalParamsLoad)
{
    auto* loader = test::ArbProgramLoader::Get();
    ASSERT_NE(loader, nullptr);
    // c1023 is the last register allowed by MaxLocalParams=1024. One high constant makes the array
    // reach from 0 up to it, so both stages must load a program with all 1024 entries. The refusal
    // test below covers c1024, the first one past the end.
    struct Case {
        Stage stage;
        const char* body;
    } cases[] = {
        {Stage::Vertex, "uniform float4 reserve[251] : c0;\nuniform float4 High : c1023;\n"
                        "float4 main(float4 p : ATTR0) : POSITION { return p * High; }\n"},
        {Stage::Fragment, "uniform float4 Colour : c1023;\nfloat4 main() : COLOR { return Colour; }\n"},
    };
    for (const Case& c : cases) {
        CompileResult r = CompileFor(c.body, c.stage);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_TRUE(HasLine(r.text, "PARAM c[1024] = { program.local[0..1023] };")) << r.text;
        test::ArbLoad load = loader->Load(r.text);
        EXPECT_TRUE(load.accepted) << load.message;
        EXPECT_TRUE(load.underNativeLimits);
    }
}

TEST(ShaderCompiler, MatrixTimesVectorIsOneDotPerColumnRegister)
{
    CompileResult r = CompileFor("uniform float4 reserve[0] : c0;\nuniform float4x4 M : c6;\n"
                                 "uniform float3x3 R : c12;\n"
                                 "struct O { float4 p : POSITION; float3 t : TEXCOORD0; };\n"
                                 "O main(float4 p : ATTR0) { O o; o.p = mul(p, M); o.t = mul(p.xyz, R); return o; }\n",
                                 Stage::Vertex);
    ASSERT_TRUE(r.ok) << r.error;
    // With column-major packing a register holds one column, so each component of the product is a
    // single dot product with no transposing: for i = 0 the text must hold "DP4 R0.x, c[6],
    // vertex.attrib[0];".
    for (int i = 0; i < 4; ++i)
        EXPECT_NE(r.text.find("DP4 R0." + std::string(1, "xyzw"[i]) + ", c[" + std::to_string(6 + i) +
                              "], vertex.attrib[0];"),
                  std::string::npos)
            << r.text;
    // The exact counts show that neither product does additional dot products: four for the 4x4
    // matrix and three for the 3x3 one.
    EXPECT_EQ(CountPrefix(r.text, "DP4 "), 4);
    EXPECT_EQ(CountPrefix(r.text, "DP3 "), 3);
    EXPECT_TRUE(HasLine(r.text, "PARAM c[15] = { program.local[0..14] };")) << r.text;
    // Direct3D's depth range: z' = 2z - w.
    EXPECT_NE(r.text.find("MAD result.position.z, R0.z, "), std::string::npos) << r.text;
}

TEST(ShaderCompiler, TextureLookupsAreSingleLinesOnBareRegisters)
{
    for (const DialectProgram& p : kPrograms) {
        if (p.stage != Stage::Fragment)
            continue;
        SCOPED_TRACE(p.name);
        CompileResult r = CompileFor(p.source, p.stage);
        ASSERT_TRUE(r.ok) << r.error;
        for (const std::string& line : Lines(r.text)) {
            // Comment lines are left out because the "#var" lines name semantics such as
            // TEXCOORD0, which would count as a mention of TEX. For an empty line, line[0] is the
            // string's terminating zero, so it needs no check of its own.
            if (line[0] == '#')
                continue;
            // Looks for any trace of a lookup and then demands the one accepted form. A TXL line
            // is caught here too, and always fails, as IsLookupLine takes just TEX and TXP.
            const bool mentions = line.find("TEX") != std::string::npos || line.find("TXP") != std::string::npos ||
                                  line.find("TXL") != std::string::npos ||
                                  line.find("texture[") != std::string::npos;
            if (mentions) {
                EXPECT_TRUE(IsLookupLine(line)) << line;
            }
            EXPECT_EQ(line.find("TXB"), std::string::npos) << line;
            EXPECT_EQ(line.find("ARB_fog"), std::string::npos) << line;
        }
    }
    CompileResult r = CompileFor(kTexturePS, Stage::Fragment);
    ASSERT_TRUE(r.ok);
    // Diffuse and Env make the two TEX lines, and the projected Detail lookup makes the TXP.
    EXPECT_EQ(CountPrefix(r.text, "TEX "), 2);
    EXPECT_EQ(CountPrefix(r.text, "TXP "), 1);
    EXPECT_NE(r.text.find(", texture[3], 2D;"), std::string::npos);
    EXPECT_NE(r.text.find(", texture[1], CUBE;"), std::string::npos);
}

TEST(ShaderCompiler, DrawBuffersAndDepthOutputs)
{
    CompileResult r = CompileFor(kMrtPS, Stage::Fragment);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(HasLine(r.text, "OPTION ARB_draw_buffers;"));
    EXPECT_NE(r.text.find("result.color[2]"), std::string::npos);
    EXPECT_NE(r.text.find("MOV result.depth.z, "), std::string::npos);
    // The same source as above with a limit below its three colours. It must be refused with the
    // option's name rather than lose an output.
    CompileResult few = CompileFor(kMrtPS, Stage::Fragment, "ps_2_0", {"MaxDrawBuffers=2"});
    EXPECT_FALSE(few.ok);
    EXPECT_NE(few.error.find("MaxDrawBuffers"), std::string::npos) << few.error;
}

TEST(ShaderCompiler, SourcesOutsideTheDialectAreRefusedWithTheirLine)
{
    struct Case {
        const char* name;
        Stage stage;
        const char* body;        // after the prefix line, so its line 1 is line 2
        std::vector<std::string> overrides;
        const char* reason;
        int line;                // 0: any
    } cases[] = {
        {"loop with a uniform bound", Stage::Vertex,
         "uniform float4 N;\nfloat4 main(float4 p : ATTR0) : POSITION\n{\n  float4 a = 0;\n"
         "  for (int i = 0; i < (int)N.x; i++) a += p;\n  return a;\n}\n",
         {}, "loop", 6},
        {"loop whose only way out is a break", Stage::Vertex,
         "float4 main(float4 p : ATTR0) : POSITION\n{\n  float4 a = 0;\n"
         "  while (true) { a += p; if (a.x > 4) break; }\n  return a;\n}\n",
         {}, "loop", 5},
        {"for loop whose only way out is a break", Stage::Fragment,
         "float4 main(float4 p : TEXCOORD0) : COLOR\n{\n  float4 a = 0;\n"
         "  for (int i = 0;; i++) { if (p[i & 3] > 0.5) break; a += p; }\n  return a;\n}\n",
         {}, "loop", 5},
        {"loop without a way out", Stage::Vertex,
         "float4 main(float4 p : ATTR0) : POSITION\n{\n  float4 a = 0;\n"
         "  while (true) { a += p; }\n  return a;\n}\n",
         {}, "never ends", 5},
        {"loop with a break and a count known only when it runs", Stage::Vertex,
         "uniform float4 N;\nfloat4 main(float4 p : ATTR0) : POSITION\n{\n  float4 a = 0;\n"
         "  for (int i = 0; i < (int)N.x; i++) { if (a.x > 2) break; a += p; }\n  return a;\n}\n",
         {}, "loop", 6},
        {"run-time index in the fragment stage", Stage::Fragment,
         "uniform float4 T[4];\nfloat4 main(float2 uv : TEXCOORD0) : COLOR\n{\n  return T[(int)uv.x];\n}\n", {},
         "run-time", 5},
        {"derivative", Stage::Fragment,
         "float4 main(float2 uv : TEXCOORD0) : COLOR\n{\n  return ddx(uv).xyxy;\n}\n", {}, "derivative", 4},
        {"explicit level", Stage::Fragment,
         "sampler2D S;\nfloat4 main(float4 uv : TEXCOORD0) : COLOR\n{\n  return tex2Dlod(S, uv);\n}\n", {},
         "explicit-level", 5},
        {"bias", Stage::Fragment,
         "sampler2D S;\nfloat4 main(float4 uv : TEXCOORD0) : COLOR\n{\n  return tex2Dbias(S, uv);\n}\n", {},
         "bias", 5},
        {"vertex texture fetch", Stage::Vertex,
         "sampler2D S;\nfloat4 main(float4 p : ATTR0) : POSITION\n{\n  return tex2D(S, p.xy);\n}\n", {},
         "vertex stage", 5},
        {"discard in the vertex stage", Stage::Vertex,
         "float4 main(float4 p : ATTR0) : POSITION\n{\n  if (p.x < 0) discard;\n  return p;\n}\n", {},
         "Fragment", 0},
        {"register at MaxLocalParams", Stage::Vertex,
         "uniform float4 Far : c1024;\nfloat4 main(float4 p : ATTR0) : POSITION\n{\n  return p * Far;\n}\n", {},
         "MaxLocalParams", 0},
        {"register below a lowered MaxLocalParams", Stage::Vertex,
         "uniform float4 Near : c9;\nfloat4 main(float4 p : ATTR0) : POSITION\n{\n  return p * Near;\n}\n",
         {"MaxLocalParams=8"}, "MaxLocalParams", 0},
        {"more temporaries than NumTemps", Stage::Fragment,
         "float4 main(float4 a : TEXCOORD0, float4 b : TEXCOORD1) : COLOR\n{\n"
         "  float4 x = a * b, y = a + b, z = a - b;\n  return x * y + z * (x - y);\n}\n",
         {"NumTemps=1"}, "NumTemps", 0},
        {"more instructions than the slots", Stage::Vertex,
         "float4 main(float4 p : ATTR0) : POSITION\n{\n  return sin(p) + cos(p);\n}\n",
         {"NumInstructionSlots=10"}, "NumInstructionSlots", 0},
        {"more texture instructions than the slots", Stage::Fragment,
         "sampler2D S;\nfloat4 main(float4 uv : TEXCOORD0) : COLOR\n{\n  return tex2D(S, uv.xy) * tex2D(S, uv.zw);\n}\n",
         {"NumTexInstructionSlots=1"}, "NumTexInstructionSlots", 0},
        {"more arithmetic instructions than the slots", Stage::Fragment,
         "float4 main(float4 uv : TEXCOORD0) : COLOR\n{\n  return sin(uv) * cos(uv);\n}\n",
         {"NumMathInstructionSlots=4"}, "NumMathInstructionSlots", 0},
        {"register binding", Stage::Fragment,
         "// register(c1) in a comment is fine\nuniform float4 A : register(c5);\nfloat4 main() : COLOR\n{\n"
         "  return A;\n}\n",
         {}, "register(", 3},
        {"packoffset binding", Stage::Fragment,
         "cbuffer B { float4 A : packoffset(c2); };\nfloat4 main() : COLOR\n{\n  return A;\n}\n", {},
         "packoffset(", 2},
        {"syntax error", Stage::Fragment, "float4 main(float2 uv : TEXCOORD0) : COLOR\n{\n  return uv.xyxy +;\n}\n",
         {}, "", 4},
        {"undeclared name", Stage::Vertex, "float4 main(float4 p : ATTR0) : POSITION\n{\n  return p * Missing;\n}\n",
         {}, "Missing", 4},
        {"integer division", Stage::Vertex,
         "uniform int4 N;\nfloat4 main(float4 p : ATTR0) : POSITION\n{\n  int k = N.x / N.y;\n  return p * k;\n}\n",
         {}, "integer", 0},
        {"vertex input without ATTRn", Stage::Vertex, "float4 main(float4 p : NORMAL) : POSITION\n{\n  return p;\n}\n",
         {}, "ATTR", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The empty profile picks the stage's default name, and the overrides lower one limit at a
        // time, so a refusal can be put down to that limit.
        CompileResult r = CompileFor(c.body, c.stage, "", c.overrides);
        EXPECT_FALSE(r.ok) << r.text;
        EXPECT_TRUE(r.text.empty());
        EXPECT_NE(r.error.find(c.reason), std::string::npos) << r.error;
        if (c.line > 0) {
            EXPECT_EQ(r.error.rfind("line " + std::to_string(c.line) + ": ", 0), 0u) << r.error;
        }
        EXPECT_EQ(r.error.find('\n'), std::string::npos) << r.error;
    }
}

TEST(ShaderCompiler, SourceThatStopsTheFrontEndIsAFailure)
{
    // The front end stops on this array redeclared after a syntax error.
    CompileResult r = CompileFor("float4 a[2];\nfloat4 b[8 a[2];\nfloat4 main() : COLOR { return 1; }\n", Stage::Fragment);
    // Any message will do here; unlike the refusals above, no source line is asked for.
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.empty());
    // And the next compile is unaffected.
    EXPECT_TRUE(CompileFor("float4 main() : COLOR { return 1; }\n", Stage::Fragment).ok);
}

// The process ids of this process's front-end helpers.
std::vector<pid_t> FrontEndHelpers()
{
    // Walks /proc and reads each process's stat line, which begins "pid (name) state parent". A
    // helper is a process with the right name whose parent is this one. The parent test also keeps
    // out a helper's own child if it goes by the same name.
    std::vector<pid_t> out;
    for (const auto& e : std::filesystem::directory_iterator("/proc")) {
        const std::string name = e.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        // A process can end between the listing and this read. The line then stays empty, no ')'
        // is found and the entry is skipped.
        std::ifstream stat(e.path() / "stat");
        std::string line;
        std::getline(stat, line);
        // Searches from the end because a process name may itself contain a ')'. The state letter
        // begins two characters further on, after the bracket and a blank.
        const size_t close = line.rfind(')');
        if (line.find("(ry_cgfront)") == std::string::npos || close == std::string::npos)
            continue;
        std::istringstream rest(line.substr(close + 2));
        char state;
        pid_t parent = 0;
        rest >> state >> parent;
        if (parent == getpid())
            out.push_back(pid_t(std::stol(name)));
    }
    return out;
}

TEST(ShaderCompiler, CompilesFinishWhileOtherThreadsAllocate)
{
    // A child forked from a process whose other threads hold the allocator's
    // locks can wait on them for ever; the front end runs in the helper.
    // Compiles one after another share one helper.
    const size_t helpersBefore = std::max<size_t>(FrontEndHelpers().size(), 1);
    std::atomic<bool> stop{false};
    std::vector<std::thread> busy;
    // Six threads allocate and free blocks of 32 to 1544 characters without pause, so at almost
    // any moment one of them may be holding an allocator lock.
    for (int t = 0; t < 6; ++t)
        busy.emplace_back([&stop] {
            while (!stop.load()) {
                std::vector<std::string> churn;
                for (int i = 0; i < 64; ++i) churn.emplace_back(size_t(32 + i * 24), 'x');
            }
        });
    int compiled = 0;
    // Counts successes instead of asserting in the loop. A failed ASSERT would return while the
    // threads are still joinable, and destroying a joinable std::thread ends the whole process.
    for (int i = 0; i < 40; ++i)
        compiled += CompileFor("float4 main() : COLOR { return " + std::to_string(i) + "; }\n", Stage::Fragment).ok;
    // Must come before the joins, as the threads run until they see it.
    stop.store(true);
    for (std::thread& t : busy) t.join();
    EXPECT_EQ(compiled, 40);
    EXPECT_GE(FrontEndHelpers().size(), 1u);
    EXPECT_LE(FrontEndHelpers().size(), helpersBefore);
}

TEST(ShaderCompiler, CompilesOnSeveralThreadsMatchTheSameCompilesOneByOne)
{
    // Each thread's front end runs in a helper of its own; a source that
    // stops the front end on one thread leaves the others' compiles whole.
    const std::string stops = "float4 a[2];\nfloat4 b[8 a[2];\nfloat4 main() : COLOR { return 1; }\n";
    std::vector<std::string> sources;
    // Sources 3, 7 and 11 are the ones that stop the front end. The threads below take every
    // fourth source from their own number, so all three fall to thread 3 while threads 0 to 2 get
    // just good ones.
    for (int i = 0; i < 12; ++i)
        sources.push_back(i % 4 == 3 ? stops
                                     : "float4 main(float4 c : COLOR0) : COLOR { return c * " + std::to_string(i) +
                                           "; }\n");
    std::vector<CompileResult> alone;
    for (const std::string& s : sources) alone.push_back(CompileFor(s, Stage::Fragment));
    // Sized in advance so that each thread writes to elements of its own. Nothing is reallocated
    // while they run, and no lock is needed.
    std::vector<CompileResult> together(sources.size());
    std::vector<std::thread> threads;
    // `t` is captured by value because the loop goes on changing it. The rest is captured by
    // reference, which holds because the threads are joined before any of it goes out of scope.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (size_t i = size_t(t); i < sources.size(); i += 4) together[i] = CompileFor(sources[i], Stage::Fragment);
        });
    for (std::thread& t : threads) t.join();
    for (size_t i = 0; i < sources.size(); ++i) {
        EXPECT_EQ(together[i].ok, alone[i].ok) << i;
        // Checks against the known outcome as well, since the comparison above would also pass if
        // both runs failed alike.
        EXPECT_EQ(together[i].ok, i % 4 != 3) << i;
        EXPECT_EQ(together[i].text, alone[i].text) << i;
        EXPECT_EQ(together[i].error, alone[i].error) << i;
    }
}

TEST(ShaderCompiler, AHelperThatWentAwayIsStartedAgain)
{
    // Makes sure there is at least one helper to kill, even when this test runs alone.
    ASSERT_TRUE(CompileFor("float4 main() : COLOR { return 1; }\n", Stage::Fragment).ok);
    const std::vector<pid_t> helpers = FrontEndHelpers();
    ASSERT_FALSE(helpers.empty());
    for (pid_t helper : helpers) {
        kill(helper, SIGKILL);
        // The wait reaps the helper. Until then a killed process keeps its entry in /proc and
        // would still be listed as a helper. A wait broken off by a signal is tried again.
        while (waitpid(helper, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    // The first compile meets a helper that is gone and must still succeed, not report the loss as
    // an error; the second shows that the replacement keeps working.
    EXPECT_TRUE(CompileFor("float4 main() : COLOR { return 2; }\n", Stage::Fragment).ok);
    EXPECT_TRUE(CompileFor("float4 main() : COLOR { return 3; }\n", Stage::Fragment).ok);
    const std::vector<pid_t> again = FrontEndHelpers();
    ASSERT_FALSE(again.empty());
    for (pid_t helper : again)
        EXPECT_EQ(std::find(helpers.begin(), helpers.end(), helper), helpers.end());
}

// The processes whose parent is one of the given ones.
std::vector<pid_t> ChildrenOf(const std::vector<pid_t>& parents)
{
    // Reads the stat lines as FrontEndHelpers does but filters by parent alone, whatever the
    // process is called. A child that has ended still counts until its parent has reaped it.
    std::vector<pid_t> out;
    for (const auto& e : std::filesystem::directory_iterator("/proc")) {
        const std::string name = e.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream stat(e.path() / "stat");
        std::string line;
        std::getline(stat, line);
        const size_t close = line.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream rest(line.substr(close + 2));
        char state;
        pid_t parent = 0;
        rest >> state >> parent;
        if (std::find(parents.begin(), parents.end(), parent) != parents.end())
            out.push_back(pid_t(std::stol(name)));
    }
    // Callers pass the result to std::includes and std::set_difference, which need sorted ranges,
    // and compare two lists with ==.
    std::sort(out.begin(), out.end());
    return out;
}

TEST(ShaderCompiler, OneChildOfTheHelperCompilesSourcesUntilOneFails)
{
    const std::string refused = "float4 main() : COLOR { return undefinedThing; }\n";
    const std::string stops = "float4 a[2];\nfloat4 b[8 a[2];\nfloat4 main() : COLOR { return 1; }\n";
    ASSERT_TRUE(CompileFor("float4 main() : COLOR { return 1; }\n", Stage::Fragment).ok);
    const std::vector<pid_t> helpers = FrontEndHelpers();
    const std::vector<pid_t> children = ChildrenOf(helpers);
    ASSERT_FALSE(children.empty());
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE(CompileFor("float4 main() : COLOR { return " + std::to_string(i) + "; }\n", Stage::Fragment).ok);
    // The same process ids after eight more compiles show that neither the helper nor its child is
    // replaced while sources succeed.
    EXPECT_EQ(FrontEndHelpers(), helpers);
    EXPECT_EQ(ChildrenOf(helpers), children);

    // A refused source and a stopped one each end the child that had them;
    // the next source gets a new one.
    for (const std::string& failing : {refused, stops}) {
        SCOPED_TRACE(failing);
        const std::vector<pid_t> before = ChildrenOf(helpers);
        EXPECT_FALSE(CompileFor(failing, Stage::Fragment).ok);
        // Taken straight after the failed compile with no waiting, so the child must be ended and
        // reaped by the time the failure is returned.
        const std::vector<pid_t> after = ChildrenOf(helpers);
        // The 1 is added on the left because subtracting it from an empty list's size would wrap
        // around.
        EXPECT_EQ(after.size() + 1, before.size());
        // With one process fewer and no new one among them, exactly one of the old children has
        // gone and has not been replaced yet.
        EXPECT_TRUE(std::includes(before.begin(), before.end(), after.begin(), after.end()));
        ASSERT_TRUE(CompileFor("float4 main() : COLOR { return 9; }\n", Stage::Fragment).ok);
        const std::vector<pid_t> again = ChildrenOf(helpers);
        ASSERT_EQ(again.size(), before.size());
        std::vector<pid_t> fresh;
        std::set_difference(again.begin(), again.end(), before.begin(), before.end(), std::back_inserter(fresh));
        // The list is back to its old size with a single unfamiliar id, so the replacement is made
        // for the next source and the other children are left alone.
        EXPECT_EQ(fresh.size(), 1u);
    }
    EXPECT_EQ(FrontEndHelpers(), helpers);
}

TEST(ShaderCompiler, HelpersStartedAheadServeTheNextCompiles)
{
    const std::vector<pid_t> before = FrontEndHelpers();
    StartFrontEnd();
    std::vector<pid_t> started = FrontEndHelpers();
    std::sort(started.begin(), started.end());
    ASSERT_GE(started.size(), 2u);
    // Each started helper makes its compiling child before any request.
    for (pid_t helper : started)
        if (std::find(before.begin(), before.end(), helper) == before.end()) {
            // The helper makes its child in its own time, so the test polls once a millisecond and
            // gives up after 30 seconds. The steady clock keeps a change of the system time from
            // stretching or cutting the wait.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (ChildrenOf({helper}).empty() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            EXPECT_EQ(ChildrenOf({helper}).size(), 1u) << helper;
        }
    // A second call must find the started helpers still ready and add none. Both lists are sorted
    // first so that the comparison does not depend on the order of /proc.
    StartFrontEnd();
    std::vector<pid_t> again = FrontEndHelpers();
    std::sort(again.begin(), again.end());
    EXPECT_EQ(again, started);

    // A vertex and a fragment program at once, as a shader object compiles
    // them, take two of the started helpers and start no other.
    CompileResult vertex, fragment;
    // Runs beside the vertex compile so that two helpers are wanted at once. `fragment` belongs to
    // this thread until the join, and may be read here only after it.
    std::thread other([&] { fragment = CompileFor(kTexturePS, Stage::Fragment); });
    vertex = CompileFor(kTransformVS, Stage::Vertex);
    other.join();
    EXPECT_TRUE(vertex.ok) << vertex.error;
    EXPECT_TRUE(fragment.ok) << fragment.error;
    std::vector<pid_t> after = FrontEndHelpers();
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, started);
}

TEST(ShaderCompiler, AFrontEndThatCompiledOtherSourcesGivesTheSameText)
{
    // Each program compiled by a fresh child (after a source that stopped the
    // last one), after a refused source, and after every other program.
    const std::string refused = "float4 main() : COLOR { return undefinedThing; }\n";
    const std::string stops = "float4 a[2];\nfloat4 b[8 a[2];\nfloat4 main() : COLOR { return 1; }\n";
    // One child serves many sources, so anything the front end keeps from an earlier source could
    // show in a later program's text. The text from a fresh child is the reference for the other
    // two compiles.
    for (const DialectProgram& p : kPrograms) {
        SCOPED_TRACE(p.name);
        ASSERT_FALSE(CompileFor(stops, Stage::Fragment).ok);
        const CompileResult fresh = CompileFor(p.source, p.stage);
        ASSERT_TRUE(fresh.ok) << fresh.error;
        ASSERT_FALSE(CompileFor(refused, Stage::Fragment).ok);
        EXPECT_EQ(CompileFor(p.source, p.stage).text, fresh.text);
        // The loop includes the program itself, so the last comparison also follows an earlier
        // compile of the same source in this child.
        for (const DialectProgram& other : kPrograms)
            ASSERT_TRUE(CompileFor(other.source, other.stage).ok) << other.name;
        EXPECT_EQ(CompileFor(p.source, p.stage).text, fresh.text);
    }
}

TEST(ShaderCompiler, ModulesAreValidatedBeforeTheBackEndReadsThem)
{
    std::vector<uint32_t> words;
    std::string error;
    // The intact module must translate first; otherwise the failures below could come from the
    // module itself and not from the damage done to it.
    ASSERT_TRUE(CompileToModule((std::string(kPrefix) + kTexturePS).c_str(), Stage::Fragment, "main", &words, &error))
        << error;
    std::string text;
    ASSERT_TRUE(TranslateModule(words, Stage::Fragment, ArbLimits{}, &text, &error)) << error;
    EXPECT_EQ(text.rfind("!!ARBfp1.0\n", 0), 0u);

    // Each case damages a copy of the good module. A SPIR-V module starts with a five-word header,
    // with the magic number in word 0 and the id bound in word 3, so "header only" has no
    // instructions. Word 5 is the first instruction, whose upper half is its length: setting those
    // bits claims 65535 words.
    struct Case {
        const char* name;
        std::vector<uint32_t> words;
    } cases[] = {
        {"empty", {}},
        {"header only", std::vector<uint32_t>(words.begin(), words.begin() + 5)},
        {"cut in the middle", std::vector<uint32_t>(words.begin(), words.begin() + long(words.size() / 2))},
        {"bad magic", [&] { auto w = words; w[0] ^= 1; return w; }()},
        {"bound too small", [&] { auto w = words; w[3] = 2; return w; }()},
        {"instruction longer than the module", [&] { auto w = words; w[5] |= 0xffff0000u; return w; }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        text.clear();
        // Cleared for each case, so that a message left by the one before cannot pass for this
        // one's.
        error.clear();
        EXPECT_FALSE(TranslateModule(c.words, Stage::Fragment, ArbLimits{}, &text, &error));
        EXPECT_FALSE(error.empty());
    }
    // The stage must match the module's.
    EXPECT_FALSE(TranslateModule(words, Stage::Vertex, ArbLimits{}, &text, &error));
}

TEST(ShaderCompiler, RuntimeInterfaceKeepsTheLastErrorPerThread)
{
    Context* context = CreateContext();
    ASSERT_NE(context, nullptr);
    SetDeferredParameterSetting(context);
    OptionList options("ps_2_0");
    const std::string bad = std::string(kPrefix) + "float4 main() : COLOR { return undefinedThing; }\n";
    Program* program = CreateProgram(context, bad.c_str(), LatestProfile(Stage::Fragment), "main",
                                     options.pointers.data());
    // A failed compile still gives a program, which has to be destroyed like a good one; the
    // failure shows in IsProgramCompiled and in the null text.
    ASSERT_NE(program, nullptr);
    EXPECT_FALSE(IsProgramCompiled(program));
    EXPECT_EQ(ProgramText(program), nullptr);
    EXPECT_NE(std::string(LastErrorString()).find("undefinedThing"), std::string::npos) << LastErrorString();
    DestroyProgram(program);

    // Starts as a value the compiler would not return, so the empty string below proves that the
    // other thread really asked. That thread has compiled nothing and must not see this thread's
    // error.
    std::string otherThread = "unset";
    std::thread([&] { otherThread = LastErrorString(); }).join();
    EXPECT_EQ(otherThread, "");

    const std::string good = std::string(kPrefix) + "float4 main() : COLOR { return 1; }\n";
    program = CreateProgram(context, good.c_str(), LatestProfile(Stage::Fragment), "main", options.pointers.data());
    ASSERT_TRUE(IsProgramCompiled(program));
    EXPECT_EQ(std::string(ProgramText(program)).rfind("!!ARBfp1.0", 0), 0u);
    // The good compile has to clear the error left by the failed one on this same thread.
    EXPECT_STREQ(LastErrorString(), "");
    DestroyProgram(program);

    // The later vendor profiles are not produced.
    program = CreateProgram(context, good.c_str(), Profile::Fp40, "main", options.pointers.data());
    EXPECT_FALSE(IsProgramCompiled(program));
    DestroyProgram(program);
    DestroyContext(context);
    EXPECT_EQ(CreateProgram(nullptr, good.c_str(), Profile::ArbFp1, "main", nullptr), nullptr);
}

TEST(ShaderCompiler, VersionNamesAllThreeStages)
{
    const std::string version = VersionText();
    EXPECT_NE(version.find("glslang"), std::string::npos);
    EXPECT_NE(version.find("SPIRV-Tools"), std::string::npos);
    EXPECT_NE(version.find("back end"), std::string::npos);
    CompileResult r = CompileFor("float4 main() : COLOR { return 0.5; }\n", Stage::Fragment);
    ASSERT_TRUE(r.ok) << r.error;
    // The whole version string must appear in the program text, so a saved program shows which
    // compiler made it.
    EXPECT_NE(r.text.find(version), std::string::npos);
}

TEST(ShaderCompiler, SourceIsReadOnlyToItsTerminatingZero)
{
    // The text past the zero would not compile.
    const char source[] = "float4 main() : COLOR { return 0.25; }\n\0garbage that is not shader text {";
    OptionList options("ps_2_0");
    CompileResult r = CompileProgram(source, Profile::ArbFp1, "main", options.pointers.data());
    EXPECT_TRUE(r.ok) << r.error;
    // A null source gives a failed result instead of a crash, and null options are accepted in
    // place of an empty list.
    EXPECT_FALSE(CompileProgram(nullptr, Profile::ArbFp1, "main", nullptr).ok);
    // Entry points other than main.
    r = CompileProgram("float4 fragmentProgram() : COLOR { return 1; }\n", Profile::ArbFp1, "fragmentProgram",
                       nullptr);
    EXPECT_TRUE(r.ok) << r.error;
    // The source is valid, but it has no function with the requested name, and the compiler must
    // not take the one it finds instead.
    EXPECT_FALSE(CompileProgram("float4 other() : COLOR { return 1; }\n", Profile::ArbFp1, "main", nullptr).ok);
}

}  // namespace
}  // namespace host::cg
