// The effect-script reader over a generated file of 150 scripts, beside the
// engine parser walking the same lines with no handlers; the split view's
// ellipse vertices, beside a copy of the same vertex bytes.
#include "gameapi/keyword-files/EffectScript.h"
#include "gameapi/splitview/SplitViewShapes.h"
#include "ry2api/rycore/ryparse.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Filled in by the first call of ScriptFile, so it holds zero until then. Both benchmarks call
// that first and read this after their loops.
int64_t gLines = 0;

const std::string& ScriptFile()
{
    static const std::string text = [] {
        std::string t;
        int64_t lines = 0;
        for (int s = 0; s < 150; ++s) {
            t += "Begin Script" + std::to_string(s) + "\n";
            for (int c = 0; c < 16; ++c) {
                t += "Wait 0.25\nFlags 4\n";
                t += c % 2 ? "SFX boom 1.5\n" : "Particle spark 0 0 0.75\n";
                t += "Matrix 1 0 0 0 0 1 0 0 0 0 1 0 0.5 1 2 1\n";
                // Each of the 16 rounds writes four lines, and Begin and End add two: 66 lines a
                // script, 9900 in the file.
                lines += 4;
            }
            t += "End\n";
            lines += 2;
        }
        gLines = lines;
        return t;
    }();
    return text;
}

void EffectScript_Load(benchmark::State& state)
{
    // A copy of the shared text, since the parser is handed a pointer to writable characters.
    std::string text = ScriptFile();
    for (auto _ : state) {
        // Set-up and release are inside the timed loop, so each turn loads into a fresh set of
        // scripts and the figure includes both.
        EffectScript_Init(false);
        RyParser* p = RyParOpenMem("bench.vfx", text.data(), uint32_t(text.size()));
        EffectScript_LoadFrom(p, "bench.vfx", false);
        RyParClose(p);
        benchmark::DoNotOptimize(gEffectScripts->scriptCount);
        gEffectScriptLoads = 1;
        EffectScript_Release();
    }
    state.SetItemsProcessed(state.iterations() * gLines);
    state.SetBytesProcessed(state.iterations() * int64_t(text.size()));
}
BENCHMARK(EffectScript_Load)->Unit(benchmark::kMillisecond);

void EffectScript_ParserOnly(benchmark::State& state)
{
    std::string text = ScriptFile();
    for (auto _ : state) {
        RyParser* p = RyParOpenMem("bench.vfx", text.data(), uint32_t(text.size()));
        int64_t words = 0;
        while (RyParNextLine(p))
            while (RyParNextWord(p))
                ++words;
        RyParClose(p);
        benchmark::DoNotOptimize(words);
    }
    state.SetItemsProcessed(state.iterations() * gLines);
    state.SetBytesProcessed(state.iterations() * int64_t(text.size()));
}
BENCHMARK(EffectScript_ParserOnly)->Unit(benchmark::kMillisecond);

// A write position that moves forward four floats per vertex. It carries no end, so the buffer
// behind it must have room for the whole shape.
struct Sink {
    float* out;
};
void Write(void* context, const float* position, const float* uv)
{
    auto* s = static_cast<Sink*>(context);
    s->out[0] = position[0], s->out[1] = position[1], s->out[2] = uv[0], s->out[3] = uv[1];
    s->out += 4;
}

SplitViewRecord EllipseRecord(bool cut)
{
    SplitViewRecord view{};
    view.active = 1;
    view.centre[0] = view.centre[1] = 0.5f;
    view.size[0] = view.size[1] = 0.5f;
    view.texture[0] = view.texture[1] = 1.0f;
    // The divider lives in a global, not in the returned record, so this call must come before the
    // vertices are made. Resetting the frame drops what an earlier run left there.
    gSplitViewFrame = SplitViewFrame{};
    // The two points share one x, which makes the divider vertical. At 0.1375 it cuts the ellipse;
    // at 10 it lies far outside the view and leaves it whole.
    const float a[3] = {cut ? 0.1375f : 10.0f, 0.0f, 0.0f}, b[3] = {cut ? 0.1375f : 10.0f, 0.25f, 0.0f};
    std::memcpy(gSplitViewFrame.dividerA, a, sizeof a);
    std::memcpy(gSplitViewFrame.dividerB, b, sizeof b);
    return view;
}

void SplitView_DrawEllipse(benchmark::State& state)
{
    const SplitViewRecord view = EllipseRecord(state.range(0) != 0);
    // Room for 64 * 6 = 384 vertices of four floats each.
    std::vector<float> buffer(64 * 6 * 4);
    int64_t vertices = 0;
    for (auto _ : state) {
        // A new sink each turn goes back to the start of the buffer; one kept across turns would
        // run off the end.
        Sink sink{buffer.data()};
        // The count is summed from the return value because it can differ between the cut and the
        // whole shape.
        vertices += SplitView_EllipseVertices(&view, 16.0f / 9.0f, Write, &sink);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetItemsProcessed(vertices);
    state.SetBytesProcessed(vertices * 16);
}
BENCHMARK(SplitView_DrawEllipse)->Arg(0)->Arg(1);

void SplitView_VertexCopy(benchmark::State& state)
{
    const SplitViewRecord view = EllipseRecord(state.range(0) != 0);
    std::vector<float> source(64 * 6 * 4), target(64 * 6 * 4);
    Sink sink{source.data()};
    // The vertices are made once, outside the timing, and their count sets how many bytes each
    // turn copies.
    const int32_t count = SplitView_EllipseVertices(&view, 16.0f / 9.0f, Write, &sink);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), size_t(count) * 16);
        benchmark::DoNotOptimize(target.data());
        // Makes the compiler treat the copied bytes as read, so it cannot drop the copy.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.SetBytesProcessed(state.iterations() * count * 16);
}
BENCHMARK(SplitView_VertexCopy)->Arg(0)->Arg(1);

} // namespace
