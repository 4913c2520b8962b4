// The build-time compile of the fixed program sets (include expansion, the
// program lines and every program's compile), per source and for all of
// them, beside Mesa's own glProgramStringARB of the resulting texts.

#include "tools/shaderc/ShaderProgramSet.h"

#include "host/cg/ArbProgramLoader_test.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The sources the build compiles, from the project root.
const char* const kSources[] = {
    "ry2api/rymesh/ryscreenprograms.hlsl",
    "ry2api/ry3d/PC/rydeferredprograms.hlsl",
    "ry2api/ry3d/PC/rypostfxprograms.hlsl",
    "ry2api/ry3d/PC/rymainfilterprograms.hlsl",
};

// Cuts the path the compiler was given for this file at its last "/bench/":
// "/src/ry/bench/shaderc_bench.cpp" gives "/src/ry". The build has to pass a path with a directory
// before bench, since otherwise rfind finds nothing and the whole name comes back.
std::string Root()
{
    std::string file = __FILE__;
    return file.substr(0, file.rfind("/bench/"));
}

// Compiles every program of one source; false (and the error) on a refusal.
bool CompileSource(const std::string& path, std::vector<ry::shaderc::CompiledProgram>* out, std::string* error)
{
    using namespace ry::shaderc;
    ExpandedSource source;
    std::vector<ProgramRequest> requests;
    // The order matters: the expansion fills source, which ReadRequests then reads, and || stops
    // at the first step that fails.
    if (!ExpandSource(path, {Root() + "/ry2api/shaderbuilder/shaders"}, {"VertexShaderSemantics.fx"}, &source,
                      error) ||
        !ReadRequests(source, &requests, error))
        return false;
    for (const ProgramRequest& r : requests) {
        CompiledProgram p;
        if (!CompileRequest(source, r, &p, error))
            return false;
        // Appends, so that Compile can gather several sources in one vector. Programs compiled
        // before a refusal stay in it.
        out->push_back(std::move(p));
    }
    return true;
}

void Compile(benchmark::State& state, const std::vector<std::string>& paths)
{
    // Kept outside the loop because compiled dies with each iteration, while the counters below
    // need the last count.
    size_t programs = 0;
    for (auto _ : state) {
        std::vector<ry::shaderc::CompiledProgram> compiled;
        for (const std::string& p : paths) {
            std::string error;
            if (!CompileSource(p, &compiled, &error)) {
                state.SkipWithError(error.c_str());
                return;
            }
        }
        programs = compiled.size();
        benchmark::DoNotOptimize(compiled.data());
    }
    state.counters["programs"] = double(programs);
    // Seconds per program: the rate is programs times iterations over the elapsed time, and
    // kInvert takes its reciprocal. 200 programs in one pass of 4 s make 50 a second, given as
    // 0.02 s.
    state.counters["per program"] =
        benchmark::Counter(double(programs), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_CompileSource(benchmark::State& state)
{
    Compile(state, {Root() + "/" + kSources[state.range(0)]});
    state.SetLabel(kSources[state.range(0)]);
}
// Both ends of DenseRange are included, so 0 to 3 covers the four entries of kSources; a source
// added there needs a higher end here.
BENCHMARK(BM_CompileSource)->DenseRange(0, 3)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_CompileWholeSet(benchmark::State& state)
{
    std::vector<std::string> all;
    for (const char* s : kSources)
        all.push_back(Root() + "/" + s);
    Compile(state, all);
}
BENCHMARK(BM_CompileWholeSet)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// Mesa's parse of the same texts, the run-time cost of the data.
void BM_MesaLoadWholeSet(benchmark::State& state)
{
    // Set first because SDL reads the variable when its video starts; the 0 keeps a driver already
    // named in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    // Compiled before the timed loop, so that the loads alone are measured.
    std::vector<ry::shaderc::CompiledProgram> compiled;
    for (const char* s : kSources) {
        std::string error;
        if (!CompileSource(Root() + "/" + s, &compiled, &error)) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
    host::cg::test::ArbProgramLoader* loader = host::cg::test::ArbProgramLoader::Get();
    if (!loader) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    for (auto _ : state)
        for (const auto& p : compiled)
            if (!loader->Load(p.text).accepted) {
                state.SkipWithError(("Mesa refused " + p.name).c_str());
                return;
            }
    state.counters["programs"] = double(compiled.size());
    state.counters["per program"] = benchmark::Counter(double(compiled.size()),
                                                       benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
}
BENCHMARK(BM_MesaLoadWholeSet)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
