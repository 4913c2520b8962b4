// The HUD's frame with a full world-text pool (128 labels over two views) and
// a covering fade running, in µs per frame, printed through the GUI text
// printer and drawn by the quick font into batches of the bench's own; beside
// the printer drawing the same 128 strings at the same points alone.
#include "game/hud/WorldText.h"
#include "game/basics/GameMaths.h"
#include "game/transitions/FrameFx.h"
#include "game/transitions/ScreenFade.h"
#include "gameapi/framework/FrameworkText.h"
#include "gameapi/gui/DrawnTextTestSupport_test.h"
#include "gameapi/gui/GUITestFont_test.h"
#include "gameapi/gui/GUITextPrint.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/rycore/rymaths.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

size_t gGlyphRuns = 0;
size_t gQuads = 0;

// The backend: the glyph runs and the fade's 2-D quads go through the
// engine's batches and are counted between frames.
struct Backend {
    gui::test::DrawnText drawn;
    gui::test::TestFont main{16.0f};
    GUITextState savedText = GUIText_State();
    RYCAMERA savedCamera = ryFrameState.currentCamera;
    WorldTextEntry* savedPool = gWorldTextPool;
    float savedFrameTime = Game_FrameTime;
    FrameFxMaterials savedMaterials = FrameFx_Materials();
    std::vector<uint8_t> pool = std::vector<uint8_t>(sizeof(WorldTextEntry) * kWorldTextEntries + 64);
    std::vector<std::string> texts;

    Backend()
    {
        drawn.Watch(main);
        GUIText_State() = GUITextState_Initial();
        GUIText_State().mainFont = &main.font;
        // The engine's camera stands back along z and projects without change.
        std::memcpy(ryFrameState.currentCamera.world, RyMtxIdentity, sizeof(float) * 16);
        std::memcpy(ryFrameState.currentCamera.viewProj, RyMtxIdentity, sizeof(float) * 16);
        ryFrameState.currentCamera.world[14] = -5.0f;
        Game_FrameTime = 1.0f / 60.0f;
        FrameFx_Materials().fade = drawn.Material();
        uint8_t* cursor = pool.data();
        uint8_t* end = pool.data() + pool.size();
        WorldText_AllocPool(&cursor, &end);
        for (int i = 0; i < kWorldTextEntries; ++i) {
            char text[48];
            std::snprintf(text, sizeof text, "Studs %d,000 for player %d", i, 1 + i % 2);
            texts.push_back(text);
        }
    }
    ~Backend()
    {
        ScreenFade_ClearCurrent();
        gScreenFadeTable = ScreenFadeTable{};
        ryFrameState.currentCamera = savedCamera;
        GUIText_State() = savedText;
        gWorldTextPool = savedPool;
        gWorldTextCursor = 0;
        Game_FrameTime = savedFrameTime;
        FrameFx_Materials() = savedMaterials;
    }
    // Counts the frame's glyph runs and other batches and empties the list.
    void Count()
    {
        const size_t runs = drawn.Runs().size();
        gGlyphRuns += runs;
        gQuads += drawn.Batches() - runs;
        drawn.Reset();
    }
    static float X(int i) { return -0.9f + 0.014f * float(i); }
    static float Y(int i) { return -0.8f + 0.0125f * float(i); }
    // Labels that outlive the run, one per entry, half of them in each view.
    void Fill()
    {
        WorldText_Clear();
        for (int i = 0; i < kWorldTextEntries; ++i) {
            const float at[3] = {X(i), Y(i), 1.0f};
            WorldTextRequest r;
            r.text = texts[size_t(i)].c_str();
            r.position = at;
            r.size = 0.4f;
            r.duration = 1.0e9f;
            r.player = uint8_t(i % 2);
            WorldText_Add(&r);
        }
    }
};

void BM_HudFrameFullWorldTextAndFade(benchmark::State& state)
{
    Backend backend;
    backend.Fill();
    ScreenFade_RegisterKinds(&gScreenFadeTable);
    ScreenFade_StartKind(0, 2, 0.5f);
    ScreenFade_SetRate(&gScreenFadeTable, 1.0e-6f); // half covered, still covering
    gGlyphRuns = gQuads = 0;
    for (auto _ : state) {
        WorldText_Update();
        WorldText_Draw();
        WorldText_DrawView();
        if (gScreenFadeCurrent) {
            gScreenFadeCurrent->Update();
            gScreenFadeCurrent->Render();
        }
        state.PauseTiming();
        backend.Count();
        state.ResumeTiming();
    }
    state.counters["glyph_runs_per_frame"] = double(gGlyphRuns) / double(state.iterations());
    state.counters["quads_per_frame"] = double(gQuads) / double(state.iterations());
}
BENCHMARK(BM_HudFrameFullWorldTextAndFade)->Unit(benchmark::kMicrosecond);

void BM_TextPrinterSameStringsAlone(benchmark::State& state)
{
    Backend backend;
    gGlyphRuns = gQuads = 0;
    for (auto _ : state) {
        for (int i = 0; i < kWorldTextEntries; ++i)
            GUIText_PrintAlpha(backend.texts[size_t(i)].c_str(), Backend::X(i), Backend::Y(i), 1.0f, 0.4f, 0.4f,
                               0.4f, 0, 255, 255, 255, 0x80);
        state.PauseTiming();
        backend.Count();
        state.ResumeTiming();
    }
    state.counters["glyph_runs_per_frame"] = double(gGlyphRuns) / double(state.iterations());
}
BENCHMARK(BM_TextPrinterSameStringsAlone)->Unit(benchmark::kMicrosecond);

} // namespace
