// One display surface drawn as a frame: 200 quads, 50 sprites and 20 texts
// wrapped at 24 characters (lines broken and placed; no font is loaded, so
// no glyphs), into the render core's primitive batches, beside the same 250
// quads handed to the batches directly with their corners already in place.
#include "game/displays/InteractiveDisplayManager.h"
#include "game/displays/PointerDisplay.h"
#include "game/displays/ScreenObjectTestSupport_test.h"
#include "ry2api/ry3d/rydlist_gen.h"
#include "ry2api/ry3d/rycamerapool.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryprim.h"
#include "ry2api/ry3d/ryprim_gen.h"
#include "ry2api/ry3d/ryrenderstate.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rymesh/ryrendermesh.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Draws frames through an interactive display and, for comparison, feeds ready-placed quads
// straight to the primitive batches. Batches lends its own memory to the renderer's globals and
// takes it back when destroyed; Surface sets the camera and prepares a display on a flat screen
// object. A benchmark builds both, then calls NewFrame before drawing each frame, because only
// NewFrame installs the mesh arena. The direct run still uses the display's corner conversion and
// world matrix, but converts its corners before timing starts.
const float kScreenBox[2][3] = {{-1.0f, -0.5f, 0.0f}, {1.0f, 0.5f, 0.0f}};
// The sentence has 58 characters, more than two lines of 24 can hold, so wrapping at 24 needs at
// least three lines.
const char* const kText = "the quick brown fox jumps over the lazy dog near the board";

// The primitive batches over a private arena and vertex buffer, emptied
// before each frame.
struct Batches {
    Batches()
    {
        RyPrimInitFormats();
        material.kind = 168;
        ryPrimDefaultMaterial3D = ryPrimDefaultMaterial2D = &material;
        // The buffer's old memory is released before its descriptor is reset, or the pointer would
        // be lost. The replacement comes from calloc because the destructor returns it with free.
        std::free(ryDynamicVertexBuffer.base);
        ryDynamicVertexBuffer = RyDynamicVertexBuffer{};
        ryDynamicVertexBuffer.base = static_cast<uint8_t*>(std::calloc(1 << 20, 1));
        ryDynamicVertexBuffer.capacity = 1 << 20;
    }
    ~Batches()
    {
        // These globals point into this object or at memory it allocated, so they are cleared
        // before its members go away.
        ryFrameMeshArena = nullptr;
        std::free(ryDynamicVertexBuffer.base);
        ryDynamicVertexBuffer = RyDynamicVertexBuffer{};
        ryPrimDefaultMaterial2D = ryPrimDefaultMaterial3D = nullptr;
    }
    // Rewinds the arena and the vertex buffer together with the state built on them: the mesh
    // lists, the primitive contexts and the immediate display list. Rewinding the memory alone
    // would leave that state referring to the previous frame's contents.
    void NewFrame()
    {
        arenaCursor = arenaBytes.data();
        // The arena keeps the address of the member cursor, so a Batches object must stay where it
        // is after this call.
        arena = RyMemArena{&arenaCursor, arenaBytes.data() + arenaBytes.size()};
        ryFrameMeshArena = &arena;
        ryFramePrimMeshes[0] = ryFramePrimMeshes[1] = nullptr;
        ryDynamicVertexBuffer.used = 0;
        for (auto& c : g_PrimContext)
            c = RyPrimContext{};
        ryDListImmediate.Reset();
    }
    std::vector<uint8_t> arenaBytes = std::vector<uint8_t>(1 << 20);
    uint8_t* arenaCursor = nullptr;
    RyMemArena arena{};
    RYMTL material{};
};

struct Surface {
    Surface()
    {
        RYCAMERA camera{};
        // Identity rotation with the eye at z = -5. At a 90 degree field of view the half extent
        // five units away is 5 * tan(45°) = 5, so the 2 by 1 screen fits well inside the view,
        // between the near and far distances.
        const float eye[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -5, 1};
        std::memcpy(camera.world, eye, sizeof eye);
        camera.fov = 1.5707964f;
        camera.aspect = 1.0f;
        camera.nearDist = 0.5f;
        camera.farDist = 200.0f;
        RyCameraSet(&ryFrameState, &camera, 0);
        display.screenObject = screen; // two units wide, one high, at the origin
        display.Init("", nullptr, nullptr);
        display.ComputeSurface();
    }
    // Declared before the display that uses it, so it is destroyed after it.
    displaytest::ScreenObject screen{kScreenBox[0], kScreenBox[1]};
    PointerDisplay display;
};

void BM_DisplaySurfaceFrame(benchmark::State& state)
{
    Batches batches;
    Surface surface;
    InteractiveDisplay& d = surface.display;
    for (auto _ : state) {
        batches.NewFrame();
        for (int i = 0; i < 200; ++i) {
            // Twenty columns by ten rows. Quads are 0.06 wide but step by 0.05, so neighbours
            // overlap, and the first column runs from -0.02 to 0.04, across u = 0.
            const float u = float(i % 20) * 0.05f - 0.02f, v = float(i / 20) * 0.1f;
            d.DrawQuad(DisplayPoint{u, v, 0.0f, 0.0f}, DisplayPoint{u + 0.06f, v + 0.08f, 1.0f, 1.0f}, 0x80FFFFFFu,
                       nullptr, 1.0f, 0);
        }
        for (int i = 0; i < 50; ++i) {
            const float at[2] = {float(i % 10) * 0.1f + 0.05f, float(i / 10) * 0.2f + 0.1f};
            d.DrawSprite(at, 0.05f, 0.05f, 0x80FFFFFFu, nullptr, 2.0f);
        }
        int32_t lines = 0;
        for (int i = 0; i < 20; ++i) {
            const float at[2] = {0.05f, float(i) * 0.05f};
            lines += d.DrawText(kText, at, 0.02f, 0, 255, 255, 255, 128, 24, false);
        }
        benchmark::DoNotOptimize(lines);
    }
    // 200 quads, 50 sprites and 20 texts; a whole wrapped text counts as one item.
    state.SetItemsProcessed(state.iterations() * 270);
}
BENCHMARK(BM_DisplaySurfaceFrame)->Unit(benchmark::kMicrosecond);

void BM_DirectQuadsFrame(benchmark::State& state)
{
    Batches batches;
    Surface surface;
    const InteractiveDisplay& d = surface.display;
    // The corners as the display would place them, computed once.
    std::vector<float> corners(250 * 6 * 3);
    for (int q = 0; q < 250; ++q) {
        const float u = float(q % 20) * 0.05f, v = float(q / 20) * 0.08f;
        // Two triangles sharing the diagonal from (u, v) to the opposite corner. Each quad takes
        // 18 floats, so vertex k of quad q starts at q * 18 + k * 3.
        const float uv[6][2] = {{u, v}, {u + 0.05f, v}, {u + 0.05f, v + 0.05f}, {u, v}, {u + 0.05f, v + 0.05f},
                                {u, v + 0.05f}};
        for (int k = 0; k < 6; ++k)
            d.DisplayToLocal(uv[k][0], uv[k][1], 1.0f, &corners[size_t(q * 18 + k * 3)]);
    }
    for (auto _ : state) {
        batches.NewFrame();
        for (int q = 0; q < 250; ++q) {
            // The corners are in the display's local space, so the world matrix goes with them.
            // The count of 6 matches the vertices sent before RyPrimEnd.
            RyPrimBegin(0, 37, nullptr, d.worldMatrix, 6, 0, 0, nullptr);
            for (int k = 0; k < 6; ++k)
                RyPrimVertex(0, &corners[size_t(q * 18 + k * 3)], 0x80FFFFFFu);
            RyPrimEnd(0);
        }
    }
    state.SetItemsProcessed(state.iterations() * 250);
}
BENCHMARK(BM_DirectQuadsFrame)->Unit(benchmark::kMicrosecond);

} // namespace
