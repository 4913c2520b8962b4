// The shader compiler: one generated vertex and pixel pair compiled (front
// end, optimiser and back end timed apart, and the cost of running the first
// two in a child process), beside Mesa's own glProgramStringARB of the
// resulting texts, and their ratio.

#include "host/cg/ShaderCompiler.h"
#include "host/gl/GLContext.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

// The array and matrices with registers fill c0 to c19 without a gap: reserve takes c0 to c3,
// World c4 to c7, ViewProj c8 to c11 and Lights c12 to c19. The loop uses the lights in pairs,
// direction then colour, so its last round, i = 3, reads entries 6 and 7. ARB vertex programs have
// no loops or branches, so the compiler must unroll the loop and flatten the if.
const char kVertex[] =
    "#pragma pack_matrix (column_major)\n"
    "uniform float4 reserve[4] : c0;\n"
    "uniform float4x4 World : c4;\n"
    "uniform float4x4 ViewProj : c8;\n"
    "uniform float4 Lights[8] : c12;\n"
    "uniform float4 Ambient;\n"
    "struct VOut { float4 pos : POSITION; float4 col : COLOR0; float2 uv : TEXCOORD0; float fog : FOG; };\n"
    "VOut main(float4 p : ATTR0, float3 n : ATTR1, float4 c : ATTR2, float2 uv : ATTR5)\n"
    "{\n"
    "  VOut o;\n"
    "  float4 w = mul(p, World);\n"
    "  o.pos = mul(w, ViewProj);\n"
    "  float4 acc = Ambient;\n"
    "  for (int i = 0; i < 4; i++) {\n"
    "    float d = dot(n, Lights[i * 2].xyz);\n"
    "    if (d > 0) acc += Lights[i * 2 + 1] * d;\n"
    "  }\n"
    "  o.col = c * saturate(acc);\n"
    "  o.uv = uv;\n"
    "  o.fog = w.z;\n"
    "  return o;\n"
    "}\n";

// Exercises two texture reads, a discard and a blend. Alphas of 0.5 and 0.1 multiply to 0.05, so
// clip gets -0.05 and drops the pixel. A fog of 0 gives FogColour alone and 1 the lit colour.
const char kPixel[] =
    "#pragma pack_matrix (column_major)\n"
    "uniform float4 reserve[0] : c0;\n"
    "uniform float4 Tint;\n"
    "uniform float4 FogColour;\n"
    "sampler2D Diffuse;\n"
    "sampler2D Detail;\n"
    "float4 main(float4 col : COLOR0, float2 uv : TEXCOORD0, float fog : FOG) : COLOR\n"
    "{\n"
    "  float4 t = tex2D(Diffuse, uv) * tex2D(Detail, uv * 4);\n"
    "  clip(t.a - 0.1);\n"
    "  return lerp(FogColour, t * col * Tint, saturate(fog));\n"
    "}\n";

// The list is passed without a count, so the closing nullptr marks its end and new options belong
// before it.
const char* const kOptions[] = {"NumTemps=64", "NumInstructionSlots=4096", "NumTexInstructionSlots=2048",
                                "NumMathInstructionSlots=2048", "MaxTexIndirections=2048", "MaxLocalParams=1024",
                                "MaxDrawBuffers=4", "ATI_draw_buffers=0", "tvr_shader_model=vs_3_0", nullptr};

// Holds the GL context and the ARB entry points. Init must have returned true before Load is
// called, since the pointers are null until then.
struct Mesa {
    std::unique_ptr<host::gl::GLContext> context;
    PFNGLGENPROGRAMSARBPROC gen = nullptr;
    PFNGLBINDPROGRAMARBPROC bind = nullptr;
    PFNGLPROGRAMSTRINGARBPROC string = nullptr;
    PFNGLDELETEPROGRAMSARBPROC del = nullptr;

    bool Init()
    {
        // The last argument, 0, keeps a driver already chosen in the environment.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        context = host::gl::GLContext::Create();
        // The context has to be current before any program call, and it stays current for the
        // whole run.
        if (!context || !context->MakeCurrent())
            return false;
        gen = reinterpret_cast<PFNGLGENPROGRAMSARBPROC>(SDL_GL_GetProcAddress("glGenProgramsARB"));
        bind = reinterpret_cast<PFNGLBINDPROGRAMARBPROC>(SDL_GL_GetProcAddress("glBindProgramARB"));
        string = reinterpret_cast<PFNGLPROGRAMSTRINGARBPROC>(SDL_GL_GetProcAddress("glProgramStringARB"));
        del = reinterpret_cast<PFNGLDELETEPROGRAMSARBPROC>(SDL_GL_GetProcAddress("glDeleteProgramsARB"));
        return gen && bind && string && del;
    }

    bool Load(GLenum target, const std::string& text)
    {
        GLuint id = 0;
        gen(1, &id);
        bind(target, id);
        string(target, GL_PROGRAM_FORMAT_ASCII_ARB, GLsizei(text.size()), text.data());
        // GL reports -1 for an accepted text and an offset for a refused one. Starting at -2,
        // which is neither, makes a query that writes nothing count as a failure.
        GLint position = -2;
        glGetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &position);
        // Binds the default program again before the delete, so the target is not left on the
        // program being removed.
        bind(target, 0);
        del(1, &id);
        return position == -1;
    }
};

void BM_CompilePairBesideMesaLoad(benchmark::State& state)
{
    Mesa mesa;
    if (!mesa.Init()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    double frontEnd = 0, optimiser = 0, backEnd = 0, load = 0, compile = 0;
    for (auto _ : state) {
        const auto compileStart = std::chrono::steady_clock::now();
        host::cg::CompileResult vs = host::cg::CompileProgram(kVertex, host::cg::Profile::ArbVp1, "main", kOptions);
        host::cg::CompileResult ps = host::cg::CompileProgram(kPixel, host::cg::Profile::ArbFp1, "main", kOptions);
        // Wall time around both compiles, read before the results are checked. It covers the
        // stages and everything around them, which is why the isolation cost can be had by
        // subtraction below.
        compile += std::chrono::duration<double>(std::chrono::steady_clock::now() - compileStart).count();
        if (!vs.ok || !ps.ok) {
            state.SkipWithError("compile failed");
            return;
        }
        // The stage times come from the compiler itself, and each sum covers the vertex and the
        // pixel program together.
        frontEnd += vs.frontEndSeconds + ps.frontEndSeconds;
        optimiser += vs.optimiserSeconds + ps.optimiserSeconds;
        backEnd += vs.backEndSeconds + ps.backEndSeconds;
        const auto start = std::chrono::steady_clock::now();
        // A refused vertex program skips the pixel one. The time includes creating, binding and
        // deleting each program, not just parsing its text.
        const bool loaded = mesa.Load(GL_VERTEX_PROGRAM_ARB, vs.text) && mesa.Load(GL_FRAGMENT_PROGRAM_ARB, ps.text);
        load += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!loaded) {
            state.SkipWithError("Mesa refused a program");
            return;
        }
    }
    const double n = double(state.iterations());
    // Sums are in seconds: 0.5 s over 100 iterations becomes 5000 microseconds.
    state.counters["front_end_us"] = frontEnd / n * 1e6;
    state.counters["optimiser_us"] = optimiser / n * 1e6;
    state.counters["back_end_us"] = backEnd / n * 1e6;
    state.counters["mesa_load_us"] = load / n * 1e6;
    // The front end and optimiser run in a child process: what that costs
    // beyond the stages themselves.
    state.counters["isolation_us"] = (compile - frontEnd - optimiser - backEnd) / n * 1e6;
    // This ratio leaves the child process out and the next one includes it. With 3 ms in the
    // stages, 5 ms for the whole compile and 2 ms to load, they are 1.5 and 2.5. A zero load time
    // gives 0 instead of a division by zero.
    state.counters["compile_to_load"] = load > 0 ? (frontEnd + optimiser + backEnd) / load : 0;
    state.counters["whole_compile_to_load"] = load > 0 ? compile / load : 0;
    // Released while mesa still owns the context, which is destroyed only when the function
    // returns.
    host::gl::GLContext::ReleaseCurrent();
}
BENCHMARK(BM_CompilePairBesideMesaLoad)->Unit(benchmark::kMillisecond);

}  // namespace
