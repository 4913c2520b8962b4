// Compiled programs run on Mesa and compared with the same computation on
// the CPU: predicated selections, kills, the vertex-stage sine series,
// indexed uniforms, matrices and the library functions.

#include "host/cg/ShaderCompiler.h"

#include "host/cg/ArbProgramLoader_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace host::cg {
namespace {

using Vec4 = test::ArbRenderer::Vec4;
using Local = test::ArbRenderer::Local;

// Lets a fragment program run alone. Attribute 1 arrives as texture coordinate 0, which is where
// FragmentProgram reads `a`. The position goes through unchanged, so the quad must already be in
// clip space.
const char kPassVertex[] =
    "!!ARBvp1.0\n"
    "MOV result.position, vertex.attrib[0];\n"
    "MOV result.texcoord[0], vertex.attrib[1];\n"
    "MOV result.texcoord[1], vertex.attrib[2];\n"
    "END\n";

// Copies the interpolated coordinate to the colour. A vertex program's TEXCOORD0 output can then
// be read back as a pixel, negative values and values above 1 included, which the cases rely on.
const char kPassFragment[] =
    "!!ARBfp1.0\n"
    "MOV result.color, fragment.texcoord[0];\n"
    "END\n";

// A failed compile is recorded here without stopping the test, so callers check for empty text
// before they draw.
std::string Compile(const std::string& body, Stage stage)
{
    // Puts one matrix column in each register, the layout TableLocals and boneColumn fill. Read as
    // rows, the same registers would give other products.
    const std::string source = "#pragma pack_matrix (column_major)\n" + body;
    CompileResult r = CompileProgram(source.c_str(), LatestProfile(stage), "main", nullptr);
    EXPECT_TRUE(r.ok) << r.error << "\n" << body;
    return r.text;
}

// Runs the program on a full-target quad whose attribute 1 (fragment stage:
// texture coordinate 0) is `a` everywhere; the colour at the centre.
bool RunOnQuad(Stage stage, const std::string& body, const Vec4& a, const std::vector<Local>& locals, Vec4* out,
         const std::vector<uint32_t>& texels = {})
{
    // A missing renderer counts as a failure, not as a skipped test.
    auto* renderer = test::ArbRenderer::Get();
    if (!renderer) {
        ADD_FAILURE() << "no renderer";
        return false;
    }
    const std::string text = Compile(body, stage);
    if (text.empty())
        return false;
    // The program under test takes its own stage and a pass-through program takes the other. The
    // locals follow the tested program, and the other stage gets an empty list.
    const bool vertex = stage == Stage::Vertex;
    // The four corners carry the same `a`, so interpolation yields `a` across the whole quad and
    // the choice of pixel doesn't affect the result.
    const bool drawn = renderer->Draw(vertex ? text : kPassVertex, vertex ? kPassFragment : text,
                                      vertex ? locals : std::vector<Local>{}, vertex ? std::vector<Local>{} : locals,
                                      test::ArbRenderer::Quad(1, {a, a, a, a}), texels);
    EXPECT_TRUE(drawn) << renderer->lastError;
    *out = renderer->Pixel(8, 8);
    // `out` has been written even when the draw failed, so callers use it only after a true
    // return.
    return drawn;
}

// The tolerance is relative above magnitude 1 and absolute below it: with 1e-4, a wanted 100
// allows 0.01 and a wanted 0.2 allows 1e-4. A tolerance of 0 demands equality.
void ExpectNear(const Vec4& got, const Vec4& want, float tolerance, const std::string& what)
{
    for (size_t i = 0; i < 4; ++i) {
        const float allowed = tolerance * std::max(1.0f, std::fabs(want[i]));
        EXPECT_NEAR(got[i], want[i], allowed) << what << " component " << i;
    }
}

// One computation written twice, as shader text in `body` and as C++ in `expected`. A change to
// one needs the same change in the other. Each input is a separate draw.
struct Case {
    const char* name;
    const char* body;                            // computes r from a (and uniforms)
    std::vector<Vec4> inputs;
    std::function<Vec4(const Vec4&)> expected;
    // Register numbers and values for the uniforms the body reads. Cases that read none leave this
    // empty.
    std::vector<Local> locals = {};
    float tolerance = 1e-4f;
};

// `r` starts at zero, and several expected results rely on that for components the body never
// writes. ATTR1 must stay the attribute that RunOnQuad fills.
std::string VertexProgram(const std::string& declarations, const std::string& body)
{
    return declarations +
           "struct O { float4 pos : POSITION; float4 r : TEXCOORD0; };\n"
           "O main(float4 p : ATTR0, float4 a : ATTR1)\n{\n  O o;\n  o.pos = p;\n  float4 r = 0;\n" +
           body + "\n  o.r = r;\n  return o;\n}\n";
}

// Uses the same names `a` and `r` as VertexProgram, so one body compiles for both stages.
std::string FragmentProgram(const std::string& declarations, const std::string& body)
{
    return declarations + "float4 main(float4 a : TEXCOORD0) : COLOR\n{\n  float4 r = 0;\n" + body +
           "\n  return r;\n}\n";
}

// M takes c4 to c7, Table c10 to c15 and R c20 to c22. TableLocals writes to these numbers, so a
// moved register has to move there too.
const char kHelpers[] =
    "uniform float4 reserve[0] : c0;\n"
    "uniform float4 Table[6] : c10;\n"
    "uniform float4x4 M : c4;\n"
    "uniform float3x3 R : c20;\n"
    "float twice_or_negate(float x) { if (x > 0) return x * 2; return -x; }\n";

// Three matrices of four columns take c30 to c41, clear of the registers in kHelpers.
const char kBones[] = "uniform float4x4 Bones[3] : c30;\n";

// Table[2], for example, is {2, 20, -2, 2.5}: its components differ, so a wrong register or
// swizzle shows in the result. The formulas are repeated in MulM and in the expected lambdas, and
// must change together.
std::vector<Local> TableLocals()
{
    std::vector<Local> locals;
    for (int i = 0; i < 6; ++i)
        locals.push_back({10 + i, {float(i), float(i) * 10, -float(i), 0.5f + float(i)}});
    // M's columns in c4..c7, R's in c20..c22.
    for (int j = 0; j < 4; ++j)
        locals.push_back({4 + j, {1.0f + float(j), 0.5f * float(j), -1.0f, float(j * j)}});
    // A float3x3 column still occupies a whole register; its fourth component is filled with 0.
    for (int j = 0; j < 3; ++j)
        locals.push_back({20 + j, {float(j), 1.0f, 2.0f - float(j), 0.0f}});
    return locals;
}

// Row vector times matrix: component j is the dot product of `v` with column j. {1, 2, 3, 4} gives
// {-2, 4, 18, 40}.
Vec4 MulM(const Vec4& v)
{
    Vec4 r{};
    for (int j = 0; j < 4; ++j) {
        const Vec4 column = {1.0f + float(j), 0.5f * float(j), -1.0f, float(j * j)};
        r[size_t(j)] = v[0] * column[0] + v[1] * column[1] + v[2] * column[2] + v[3] * column[3];
    }
    return r;
}

// Bodies here run in both stages, so they may use nothing beyond `a`, `r` and kHelpers. The sine
// inputs reach 100, far outside one period, so that reduction to a period is tested as well.
std::vector<Case> SharedCases()
{
    return {
        {"if and else", "if (a.x > 0.5) r = a * 2; else r = a.yxzw;", {{0.7f, 0.2f, 3, 4}, {0.2f, 0.9f, -3, 1}},
         [](const Vec4& a) { return a[0] > 0.5f ? Vec4{a[0] * 2, a[1] * 2, a[2] * 2, a[3] * 2}
                                                : Vec4{a[1], a[0], a[2], a[3]}; }},
        {"nested selections",
         "if (a.x > 0) { if (a.y > 0) r = float4(1, 2, 3, 4); else r.x = 5; } else if (a.z > 0) r = a; "
         "else r.w = -1;",
         {{1, 1, 0, 0}, {1, -1, 0, 0}, {-1, 0, 1, 2}, {-1, 0, -1, 2}},
         [](const Vec4& a) {
             // An arm that writes one component must leave the others at zero: {1, -1, 0, 0} gives
             // {5, 0, 0, 0}, and {-1, 0, -1, 2} gives {0, 0, 0, -1}.
             if (a[0] > 0)
                 return a[1] > 0 ? Vec4{1, 2, 3, 4} : Vec4{5, 0, 0, 0};
             return a[2] > 0 ? a : Vec4{0, 0, 0, -1};
         }},
        {"select", "r = a.x > 0 ? a.yyyy : a.zzzz; r.w = (a.w < 1) ? 7 : 8;", {{1, 2, 3, 0}, {-1, 2, 3, 4}},
         [](const Vec4& a) {
             const float v = a[0] > 0 ? a[1] : a[2];
             return Vec4{v, v, v, a[3] < 1 ? 7.0f : 8.0f};
         }},
        {"early return in a function", "r = float4(twice_or_negate(a.x), twice_or_negate(a.y), 0, 1);",
         {{3, -2, 0, 0}}, [](const Vec4& a) {
             // Two calls in one expression take different returns: 3 gives 6 and -2 gives 2. The
             // return taken in one call must not affect the other.
             auto f = [](float x) { return x > 0 ? x * 2 : -x; };
             return Vec4{f(a[0]), f(a[1]), 0, 1};
         }},
        {"sine and cosine", "r = float4(sin(a.x), cos(a.x), sin(a.y), cos(a.z));",
         {{0.3f, -2.9f, 10.5f, 0}, {3.14159f, 100.0f, -7.0f, 0}, {0, 1.5707963f, 6.2831853f, 0}},
         [](const Vec4& a) { return Vec4{std::sin(a[0]), std::cos(a[0]), std::sin(a[1]), std::cos(a[2])}; },
         {}, 2e-4f},
        {"float4x4 and float3x3 products", "r = mul(a, M) + mul(a.xyz, R).xyzz;", {{1, 2, 3, 4}, {-0.5f, 0, 2, 1}},
         [](const Vec4& a) {
             Vec4 m = MulM(a);
             // The .xyzz swizzle adds the third product to w as well. For {1, 2, 3, 4} the
             // products with R are 8, 6 and 4, so the sum is {6, 10, 22, 44}.
             for (int j = 0; j < 3; ++j) {
                 const float column[3] = {float(j), 1.0f, 2.0f - float(j)};
                 const float d = a[0] * column[0] + a[1] * column[1] + a[2] * column[2];
                 m[size_t(j)] += d;
                 if (j == 2)
                     m[3] += d;
             }
             return m;
         },
         TableLocals()},
        {"library functions",
         "r.x = abs(a.x) + sign(a.y) + floor(a.z) + ceil(a.w) + frac(a.z) + round(a.w) + fmod(a.z, 0.75);\n"
         "  r.y = min(a.x, a.y) + max(a.z, a.w) + clamp(a.x, -0.5, 0.5) + saturate(a.z) + lerp(a.x, a.y, 0.25);\n"
         "  r.z = step(0.5, a.z) + smoothstep(0, 2, a.z) + pow(abs(a.z), 1.5) + exp(a.x) + log(abs(a.w) + 1);\n"
         "  r.w = sqrt(abs(a.w)) + rsqrt(abs(a.z) + 1) + length(a.xyz) + distance(a.xy, a.zw) + "
         "dot(normalize(a.xyz), a.zyx) + cross(a.xyz, a.wzy).y + reflect(a.xyz, normalize(a.zxy)).z + exp2(a.y) + "
         "log2(abs(a.z) + 2) + (int)a.w;",
         {{-1.25f, 0.5f, 1.6f, -2.7f}, {0.3f, -0.8f, 0.2f, 3.4f}},
         [](const Vec4& a) {
             auto sign = [](float v) { return v > 0 ? 1.0f : v < 0 ? -1.0f : 0.0f; };
             // Truncates the quotient towards zero: fmod(1.6, 0.75) is 1.6 - 0.75 * 2 = 0.1.
             auto fmodHlsl = [](float x, float y) { return x - y * std::trunc(x / y); };
             auto sat = [](float v) { return std::min(1.0f, std::max(0.0f, v)); };
             auto smooth = [&](float e0, float e1, float x) {
                 float t = sat((x - e0) / (e1 - e0));
                 return t * t * (3 - 2 * t);
             };
             Vec4 r{};
             // frac is written as v - floor(v) and round as floor(v + 0.5), so -2.7 rounds to -3.
             // The inputs avoid exact halves, where rounding rules differ.
             r[0] = std::fabs(a[0]) + sign(a[1]) + std::floor(a[2]) + std::ceil(a[3]) + (a[2] - std::floor(a[2])) +
                    std::floor(a[3] + 0.5f) + fmodHlsl(a[2], 0.75f);
             r[1] = std::min(a[0], a[1]) + std::max(a[2], a[3]) + std::min(0.5f, std::max(-0.5f, a[0])) + sat(a[2]) +
                    (a[0] + (a[1] - a[0]) * 0.25f);
             r[2] = (a[2] >= 0.5f ? 1.0f : 0.0f) + smooth(0, 2, a[2]) + std::pow(std::fabs(a[2]), 1.5f) +
                    std::exp(a[0]) + std::log(std::fabs(a[3]) + 1);
             const float len = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
             const float n[3] = {a[0] / len, a[1] / len, a[2] / len};
             const float dx = a[0] - a[2], dy = a[1] - a[3];
             // cross(a.xyz, a.wzy).y = a.z * a.w - a.x * a.y
             const float crossY = a[2] * a[3] - a[0] * a[1];
             const float nl = std::sqrt(a[2] * a[2] + a[0] * a[0] + a[1] * a[1]);
             // normalize(a.zxy) reorders the components, so m[2] holds a.y / nl, and that is the
             // factor the z of the reflection needs.
             const float m[3] = {a[2] / nl, a[0] / nl, a[1] / nl};
             const float di = m[0] * a[0] + m[1] * a[1] + m[2] * a[2];
             const float reflectZ = a[2] - 2 * di * m[2];
             r[3] = std::sqrt(std::fabs(a[3])) + 1 / std::sqrt(std::fabs(a[2]) + 1) + len + std::sqrt(dx * dx + dy * dy) +
                    (n[0] * a[2] + n[1] * a[1] + n[2] * a[0]) + crossY + reflectZ + std::exp2(a[1]) +
                    std::log2(std::fabs(a[2]) + 2) + std::trunc(a[3]);
             return r;
         },
         {}, 2e-3f},
        {"break out of a counted loop",
         "for (int i = 0; i < 4; i++) { if (a[i] > 0.5) break; r += a * (i + 1); }",
         {{0.2f, 0.7f, 0.1f, 0.9f}, {0.1f, 0.2f, 0.3f, 0.4f}, {0.9f, 0, 0, 0}},
         [](const Vec4& a) {
             // The test comes before the addition. {0.2, 0.7, 0.1, 0.9} stops at i = 1 and returns
             // itself; {0.1, 0.2, 0.3, 0.4} never stops and is scaled by 1 + 2 + 3 + 4 = 10.
             Vec4 r{};
             for (int i = 0; i < 4; i++) {
                 if (a[size_t(i)] > 0.5f)
                     break;
                 for (size_t k = 0; k < 4; ++k)
                     r[k] += a[k] * float(i + 1);
             }
             return r;
         }},
        {"breaks in nested loops, with work after them",
         "for (int i = 0; i < 3; i++) {\n"
         "    for (int j = 0; j < 3; j++) { r.x += 1; if (j >= i) break; r.y += a.x; }\n"
         "    if (r.x > a.w) break;\n    r.z += 1;\n  }\n  r.w = a.y;",
         {{0.5f, 1, 0, 2.5f}, {0.25f, 2, 0, 10}, {1, 3, 0, 0}},
         [](const Vec4& a) {
             // The inner break must not end the outer loop, and r.w is set after either exit.
             // {0.5, 1, 0, 2.5} leaves the outer loop at i = 1 with {3, 0.5, 1, 1}; {0.25, 2, 0,
             // 10} runs to the end with {6, 0.75, 3, 2}.
             Vec4 r{};
             for (int i = 0; i < 3; i++) {
                 for (int j = 0; j < 3; j++) {
                     r[0] += 1;
                     if (j >= i)
                         break;
                     r[1] += a[0];
                 }
                 if (r[0] > a[3])
                     break;
                 r[2] += 1;
             }
             r[3] = a[1];
             return r;
         }},
        {"fmod and % keep the sign of x",
         "r = float4(fmod(a.x, a.y), fmod(a.z, a.w), a.x % a.w, fmod(a.x, -2.0) + fmod(-a.z, 0.75) * 10);",
         {{-5.5f, 2, 7.25f, -2}, {5.5f, -2, -7.25f, 2}, {0.3f, 0.25f, -0.1f, 0.25f}},
         [](const Vec4& a) {
             // The result takes the sign of x whatever the sign of y: f(-5.5, 2) is -1.5 and
             // f(7.25, -2) is 1.25.
             auto f = [](float x, float y) { return x - y * std::trunc(x / y); };
             return Vec4{f(a[0], a[1]), f(a[2], a[3]), f(a[0], a[3]), f(a[0], -2.0f) + f(-a[2], 0.75f) * 10};
         },
         {}, 1e-4f},
        {"the arm not taken gives no infinity or NaN",
         "float t = 1 / a.x;\n  float n = t * 0;\n"
         "  if (a.x != 0) r.x = t; else r.x = 5;\n  r.y = a.x != 0 ? n + 2 : 3;\n"
         "  r.z = a.y > 0 ? a.y : -t;\n  r.w = 1;",
         {{0, 1, 0, 0}, {4, -2, 0, 0}, {4, 2, 0, 0}},
         [](const Vec4& a) {
             // With a.x zero, t has no finite value and neither has n, yet both feed arms that
             // aren't taken. A selection done by multiplying the unwanted arm by zero would let a
             // NaN through.
             if (a[0] == 0)
                 return Vec4{5, 3, a[1], 1};
             const float t = 1 / a[0];
             return Vec4{t, 2, a[1] > 0 ? a[1] : -t, 1};
         },
         {}, 1e-4f},
    };
}

TEST(ArbExecution, VertexStageMatchesTheCpu)
{
    std::vector<Case> cases = SharedCases();
    // Kept out of SharedCases because ARB fragment programs have no address register. The index is
    // truncated, so 5.5 reads Table[5], and a.y = 2 reaches 2 * 2 + 1 = 5, the last element.
    cases.push_back({"uniform array indexed at run time", "r = Table[(int)a.x] + Table[(int)a.y * 2 + 1];",
                     {{2, 1, 0, 0}, {5.5f, 0, 0, 0}, {0, 2, 0, 0}},
                     [](const Vec4& a) {
                         auto t = [](int i) { return Vec4{float(i), float(i) * 10, -float(i), 0.5f + float(i)}; };
                         Vec4 x = t(int(a[0])), y = t(int(a[1]) * 2 + 1);
                         return Vec4{x[0] + y[0], x[1] + y[1], x[2] + y[2], x[3] + y[3]};
                     },
                     TableLocals()});
    // Bone k's column j in c[30 + 4k + j].
    auto boneColumn = [](int k, int j) { return Vec4{float(k + 1), float(j), 0.5f, -float(k) + float(j)}; };
    std::vector<Local> boneLocals;
    for (int k = 0; k < 3; ++k)
        for (int j = 0; j < 4; ++j)
            boneLocals.push_back({30 + 4 * k + j, boneColumn(k, j)});
    // a.w picks the matrix. {-1, 0.5, 2, 1} uses bone 1 and gives {-2, -0.5, 1, 2.5}. The lambda
    // holds a reference to boneColumn, so this case must not outlive the test body.
    cases.push_back({"float4x4 array indexed at run time", "r = mul(float4(a.xyz, 1), Bones[(int)a.w]);",
                     {{1, 2, 3, 0}, {-1, 0.5f, 2, 1}, {0.25f, -2, 1, 2}},
                     [&](const Vec4& a) {
                         const Vec4 v = {a[0], a[1], a[2], 1};
                         Vec4 r{};
                         for (int j = 0; j < 4; ++j) {
                             const Vec4 c = boneColumn(int(a[3]), j);
                             r[size_t(j)] = v[0] * c[0] + v[1] * c[1] + v[2] * c[2] + v[3] * c[3];
                         }
                         return r;
                     },
                     boneLocals});
    for (const Case& c : cases) {
        for (const Vec4& input : c.inputs) {
            SCOPED_TRACE(std::string(c.name) + " at (" + std::to_string(input[0]) + ", " + std::to_string(input[1]) +
                         ", " + std::to_string(input[2]) + ", " + std::to_string(input[3]) + ")");
            Vec4 got{};
            // The failure is already recorded by then, so the loop goes on to the remaining
            // inputs.
            if (!RunOnQuad(Stage::Vertex, VertexProgram(std::string(kHelpers) + kBones, c.body), input, c.locals,
                           &got))
                continue;
            ExpectNear(got, c.expected(input), c.tolerance, c.name);
        }
    }
}

TEST(ArbExecution, FragmentStageMatchesTheCpu)
{
    std::vector<Local> fragmentLocals = TableLocals();
    for (const Case& c : SharedCases()) {
        for (const Vec4& input : c.inputs) {
            SCOPED_TRACE(std::string(c.name) + " at (" + std::to_string(input[0]) + ", " + std::to_string(input[1]) +
                         ", " + std::to_string(input[2]) + ", " + std::to_string(input[3]) + ")");
            Vec4 got{};
            if (!RunOnQuad(Stage::Fragment, FragmentProgram(kHelpers, c.body), input, c.locals, &got))
                continue;
            ExpectNear(got, c.expected(input), c.tolerance, c.name);
        }
    }
}

TEST(ArbExecution, DiscardAndClipKillOnlyTheirFragments)
{
    // clip kills when any component is negative: 0.1 - 0.25 is enough in the third case. In the
    // last one a.z > 0 holds but the outer branch isn't taken, so the discard must not act.
    struct KillCase {
        const char* body;
        Vec4 input;
        bool killed;
    } cases[] = {
        {"clip(a.x); r = 1;", {0.5f, 0, 0, 0}, false},
        {"clip(a.x); r = 1;", {-0.5f, 0, 0, 0}, true},
        {"clip(a.xyz - 0.25); r = 1;", {0.5f, 0.5f, 0.1f, 0}, true},
        {"if (a.y > 0) { if (a.z > 0) discard; r = 2; } else r = 3;", {0, 1, 1, 0}, true},
        {"if (a.y > 0) { if (a.z > 0) discard; r = 2; } else r = 3;", {0, 1, -1, 0}, false},
        {"if (a.y > 0) { if (a.z > 0) discard; r = 2; } else r = 3;", {0, -1, 1, 0}, false},
    };
    for (const KillCase& c : cases) {
        SCOPED_TRACE(c.body);
        Vec4 got{};
        if (!RunOnQuad(Stage::Fragment, FragmentProgram("", c.body), c.input, {}, &got))
            continue;
        if (c.killed) {
            // A killed quad leaves the cleared target exactly as it was. The depth check shows
            // that the depth write was stopped along with the colour.
            ExpectNear(got, {0, 0, 0, 0}, 0, "cleared");
            EXPECT_EQ(test::ArbRenderer::Get()->Depth(8, 8), 1.0f);
        } else {
            // Surviving bodies write 1, 2 or 3, well clear of the cleared 0.
            EXPECT_GT(got[0], 0.5f);
        }
    }
}

TEST(ArbExecution, TextureLookupsSampleTheBoundUnit)
{
    // A 2 x 2 texture: red, green / blue, white (rows from the bottom).
    const std::vector<uint32_t> texels = {0xff0000ffu, 0xff00ff00u, 0xffff0000u, 0xffffffffu};
    // Coordinates 0.25 and 0.75 are texel centres, so neighbours don't blend in. The projective
    // case divides by w first: (1.5, 0.5) / 2 is (0.75, 0.25), the green texel.
    struct LookupCase {
        const char* body;
        Vec4 input;
        Vec4 expected;
    } cases[] = {
        {"r = tex2D(S, a.xy);", {0.25f, 0.25f, 0, 1}, {1, 0, 0, 1}},
        {"r = tex2D(S, a.xy);", {0.75f, 0.25f, 0, 1}, {0, 1, 0, 1}},
        {"r = tex2D(S, a.xy);", {0.25f, 0.75f, 0, 1}, {0, 0, 1, 1}},
        {"r = tex2Dproj(S, a);", {1.5f, 0.5f, 0, 2}, {0, 1, 0, 1}},
        {"r = tex2D(S, a.yx) * 0.5;", {0.25f, 0.75f, 0, 1}, {0, 0.5f, 0, 0.5f}},
    };
    for (const LookupCase& c : cases) {
        SCOPED_TRACE(c.body);
        auto* renderer = test::ArbRenderer::Get();
        ASSERT_NE(renderer, nullptr);
        const std::string text = Compile(FragmentProgram("sampler2D S;\n", c.body), Stage::Fragment);
        ASSERT_FALSE(text.empty());
        ASSERT_TRUE(renderer->Draw(kPassVertex, text, {}, {}, test::ArbRenderer::Quad(1, {c.input, c.input, c.input, c.input}),
                                   texels, 2, 2))
            << renderer->lastError;
        // Allows one step of an 8-bit channel.
        ExpectNear(renderer->Pixel(8, 8), c.expected, 1.0f / 255, c.body);
    }
}

TEST(ArbExecution, PositionKeepsTheDirect3DDepthRange)
{
    auto* renderer = test::ArbRenderer::Get();
    ASSERT_NE(renderer, nullptr);
    const std::string text = Compile("float4 main(float4 p : ATTR0) : POSITION { return p; }\n", Stage::Vertex);
    // OpenGL clips z from -w, not from 0, so with w = 1 a depth of 0.25 has to leave the program
    // as 2 * 0.25 - 1 = -0.5 to be stored as 0.25.
    for (float z : {0.0f, 0.25f, 0.75f}) {
        ASSERT_TRUE(renderer->Draw(text, kPassFragment, {}, {}, test::ArbRenderer::Quad(-1, {}, z)))
            << renderer->lastError;
        // Direct3D's depth is z / w, and z = 0 is the near plane.
        EXPECT_NEAR(renderer->Depth(8, 8), z, 1e-5f);
    }
    // Behind the near plane: clipped.
    ASSERT_TRUE(renderer->Draw(text, kPassFragment, {}, {}, test::ArbRenderer::Quad(-1, {}, -0.25f)));
    // The cleared depth remains because nothing was drawn. Without the change of range, z = -0.25
    // would lie inside OpenGL's clip volume and be stored as 0.375.
    EXPECT_EQ(renderer->Depth(8, 8), 1.0f);
}

}  // namespace
}  // namespace host::cg
