#include "Tevra/Source/Direct3D/COpenGLContext.h"
#include "Tevra/Source/Direct3D/COpenGLStateCache.h"
#include "Tevra/Source/Direct3D/GLCaps.h"
#include "Tevra/Source/Direct3D/GLDispatch.h"
#include "Tevra/Source/Direct3D/OpenGLUtil.h"
#include "Tevra/Source/Direct3D/TvrDXT.h"
#include "Tevra/Source/Direct3D/TvrDeviceWindow.h"
#include "Tevra/Source/Direct3D/TvrDirect3D9.h"
#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"
#include "Tevra/Source/Direct3D/TvrDirect3DBuffers.h"
#include "Tevra/Source/Direct3D/TvrDirect3DTexture9.h"
#include "Tevra/Source/Direct3D/TvrSettings.h"
#include "Tevra/Source/Direct3D/TvrShaderTranslator.h"
#include "Tevra/Source/Direct3D/TvrD3DX.h"
#include "Tevra/Source/Direct3D/TvrDirect3DShader.h"
#include "Tevra/Source/Direct3D/TvrShadowVolumeTestSupport.h"
#include "Pellum/Win32Registry.h"
#include "host/fs/SpecialFolders.h"
#include "host/gl/GLContext.h"
#include "platform/foundation/settings/Registry.h"
#include "platform/foundation/system/GeometryTypes.h"
#include "platform/media/display/CDMModuleCG.h"
#include "platform/media/display/DisplayManager.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstddef>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include <time.h>

namespace {

// Counts every call through the dispatch table while it lives.
uint64_t g_calls = 0;
GLDispatch g_real;

template <typename F>
struct Counted;
template <typename R, typename... A>
struct Counted<R (*)(A...)> {
    template <R (*GLDispatch::*Slot)(A...)>
    static R Call(A... args)
    {
        ++g_calls;
        return (g_real.*Slot)(args...);
    }
};

struct CallCounter {
    CallCounter()
    {
        g_real = GLCalls();
#define RY_GL_COUNT(name, ret, args) GLCalls().name = &Counted<decltype(GLCalls().name)>::Call<&GLDispatch::name>;
        RY_GL_CORE_FUNCTIONS(RY_GL_COUNT)
        RY_GL_EXTENSION_FUNCTIONS(RY_GL_COUNT)
#undef RY_GL_COUNT
    }
    ~CallCounter() { GLCalls() = g_real; }
};

std::unique_ptr<COpenGLContext> MakeContext()
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    auto context = std::make_unique<COpenGLContext>(CDisplayRef());
    if (!context->Create(8, 8, 8, 8, 24, 8, 0,
                         COpenGLContext::kDoubleBuffered | COpenGLContext::kAccelerated | COpenGLContext::kNoSharing,
                         nullptr, false) ||
        !GLSetCurrentContext(context.get()))
        return nullptr;
    GLCapsGet(0);
    return context;
}

// One material's state, as the device sets it before each draw.
struct Material {
    GLuint texture;
    bool blend;
    GLenum srcBlend, dstBlend;
    bool depthWrite;
    GLenum alphaFunction;
    GLuint buffer;
};

template <typename Apply>
void RunFrames(benchmark::State& state, Apply apply)
{
    auto context = MakeContext();
    if (!context) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    GLuint textures[4] = {};
    GLCalls().GenTextures(4, textures);
    GLuint buffers[2] = {};
    GLCalls().GenBuffers(2, buffers);
    const Material materials[4] = {
        {textures[0], false, GL_ONE, GL_ZERO, true, GL_ALWAYS, buffers[0]},
        {textures[1], true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, false, GL_GREATER, buffers[0]},
        {textures[2], false, GL_ONE, GL_ZERO, true, GL_ALWAYS, buffers[1]},
        {textures[3], true, GL_ONE, GL_ONE, false, GL_GREATER, buffers[1]},
    };
    CallCounter counter;
    g_calls = 0;
    uint64_t frames = 0;
    for (auto _ : state) {
        // 1,000 draws, the material changing every 25 draws.
        for (int draw = 0; draw < 1000; ++draw)
            apply(context->StateCache(), materials[(draw / 25) % 4]);
        ++frames;
    }
    state.counters["gl_calls_per_frame"] = frames ? double(g_calls) / double(frames) : 0.0;
    GLCalls() = g_real;
    GLCalls().DeleteTextures(4, textures);
    GLCalls().DeleteBuffers(2, buffers);
    GLSetCurrentContext(nullptr);
}

void BM_StateSequenceThroughCache(benchmark::State& state)
{
    RunFrames(state, [](COpenGLStateCache& cache, const Material& m) {
        cache.SetViewport(0, 0, 64, 64);
        cache.EnableTexture(GL_TEXTURE_2D, 0);
        cache.BindTexture(GL_TEXTURE_2D, m.texture, 0);
        cache.SetTexParameter(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, float(GL_LINEAR), 0);
        cache.SetEnable(GL_BLEND, m.blend);
        cache.SetBlendFunc(m.srcBlend, m.dstBlend, m.srcBlend, m.dstBlend);
        cache.SetDepthMask(m.depthWrite);
        cache.SetDepthFunc(GL_LEQUAL);
        cache.SetAlphaFunc(m.alphaFunction, 0.5f);
        cache.BindBuffer(GL_ARRAY_BUFFER, m.buffer);
        cache.SetClientState(GL_VERTEX_ARRAY, true);
        cache.SetColor(1.0f, 1.0f, 1.0f, 1.0f);
    });
}
BENCHMARK(BM_StateSequenceThroughCache);

void BM_StateSequenceDirect(benchmark::State& state)
{
    RunFrames(state, [](COpenGLStateCache&, const Material& m) {
        GLDispatch& gl = GLCalls();
        gl.Viewport(0, 0, 64, 64);
        gl.Enable(GL_TEXTURE_2D);
        gl.ActiveTextureARB(GL_TEXTURE0);
        gl.BindTexture(GL_TEXTURE_2D, m.texture);
        gl.TexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, float(GL_LINEAR));
        if (m.blend)
            gl.Enable(GL_BLEND);
        else
            gl.Disable(GL_BLEND);
        gl.BlendFuncSeparateEXT(m.srcBlend, m.dstBlend, m.srcBlend, m.dstBlend);
        gl.DepthMask(m.depthWrite);
        gl.DepthFunc(GL_LEQUAL);
        gl.AlphaFunc(m.alphaFunction, 0.5f);
        gl.BindBuffer(GL_ARRAY_BUFFER, m.buffer);
        gl.EnableClientState(GL_VERTEX_ARRAY);
        gl.Color4f(1.0f, 1.0f, 1.0f, 1.0f);
    });
}
BENCHMARK(BM_StateSequenceDirect);

// DXT compression of a 1024 x 1024 A8R8G8B8 image for each compression
// setting (-1: absent); the argument's second value picks DXT1 or DXT5.
void BM_CompressDXT(benchmark::State& state)
{
    constexpr uint32_t kSide = 1024;
    std::vector<uint32_t> pixels(size_t(kSide) * kSide);
    uint32_t seed = 12345;
    for (uint32_t y = 0; y < kSide; ++y)
        for (uint32_t x = 0; x < kSide; ++x) {
            seed = seed * 1664525u + 1013904223u;
            // Smooth gradients with a little noise, like a painted texture.
            pixels[size_t(y) * kSide + x] =
                0xFF000000u | ((x >> 2) << 16) | ((y >> 2) << 8) | ((((x + y) >> 3) & 0xFF) ^ (seed >> 29));
        }
    const TvrFormat format = state.range(1) ? kTvrFormatDXT5 : kTvrFormatDXT1;
    std::vector<uint8_t> blocks(size_t(kSide) * kSide);
    for (auto _ : state) {
        Tevra::TvrCompressDXT(format, pixels.data(), kSide * 4, kTvrFormatA8R8G8B8, kSide, kSide, blocks.data(),
                              int(state.range(0)));
        benchmark::DoNotOptimize(blocks.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSide * kSide);
}
BENCHMARK(BM_CompressDXT)
    ->ArgsProduct({{-1, 0, 1, 3, 4, 5, 6, 7, 8}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// Upload of a 2048 x 2048 A8R8G8B8 level after a change: the whole level
// (argument 0) against a 64 x 64 dirty rectangle (argument 1).
void BM_TextureUpload(benchmark::State& state)
{
    auto context = MakeContext();
    if (!context) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    constexpr UINT kSide = 2048;
    auto* texture = new Tevra::TvrDirect3DTexture9(nullptr, kSide, kSide, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    texture->GetGLTexture();
    const RECT rect = {512, 512, 576, 576};
    uint32_t colour = 0;
    for (auto _ : state) {
        D3DLOCKED_RECT locked = {};
        texture->LockRect(0, &locked, state.range(0) ? &rect : nullptr, 0);
        static_cast<uint32_t*>(locked.pBits)[0] = ++colour;
        texture->UnlockRect(0);
        benchmark::DoNotOptimize(texture->GetGLTexture());
        glFinish();
    }
    delete texture;
}
BENCHMARK(BM_TextureUpload)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The device on a hidden window of the given size, or null.
namespace device_bench {

SDL_Window* g_window = nullptr;
const HWND kHandle = reinterpret_cast<HWND>(uintptr_t(0x4000));

SDL_Window* LookUp(HWND window)
{
    return window == kHandle ? g_window : nullptr;
}

struct Device {
    Tevra::IDirect3D9* d3d = nullptr;
    Tevra::IDirect3DDevice9* device = nullptr;

    Device(int width, int height)
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        SDL_InitSubSystem(SDL_INIT_VIDEO);
        // The device draws on the display manager's current display.
        if (!CDisplayManager::GetCurrentModule()) {
            CDisplayManager::AddModule(2, new CDMModuleCG());
            const int16_t indices[7] = {};
            CDisplayManager::Initialise(CDisplayRef::MainDisplay(), 0, indices);
        }
        // Made for the device's default format, whatever context was made last.
        host::gl::PixelFormatRequest format;
        format.doubleBuffer = true;
        format.redBits = format.greenBits = format.blueBits = format.alphaBits = 8;
        format.depthBits = 24;
        format.stencilBits = 8;
        g_window = host::gl::CreateWindowForFormat(format, width, height, SDL_WINDOW_HIDDEN);
        Tevra::TvrSetWindowLookup(LookUp);
        d3d = Direct3DCreate9(32);
        D3DPRESENT_PARAMETERS p{};
        p.BackBufferFormat = D3DFMT_X8R8G8B8;
        p.Windowed = TRUE;
        p.hDeviceWindow = kHandle;
        p.EnableAutoDepthStencil = TRUE;
        p.AutoDepthStencilFormat = D3DFMT_D24S8;
        p.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
        if (!g_window || !d3d || d3d->CreateDevice(0, D3DDEVTYPE_HAL, kHandle, 0, &p, &device) != D3D_OK) {
            if (device)
                device->Release();
            device = nullptr;
        }
    }
    ~Device()
    {
        if (device)
            device->Release();
        if (d3d)
            d3d->Release();
        Tevra::TvrSetWindowLookup(nullptr);
        if (g_window)
            SDL_DestroyWindow(g_window);
        g_window = nullptr;
    }
};

// A settings store of the benchmark's own in a fresh folder, with the
// device settings read again from it.
void UseSettings(const char* name, DWORD value)
{
    static bool opened = false;
    if (!opened) {
        static char folder[] = "/tmp/tevra-bench-XXXXXX";
        if (mkdtemp(folder)) {
            setenv("HOME", folder, 1);
            setenv("XDG_CONFIG_HOME", (std::string(folder) + "/config").c_str(), 1);
            std::filesystem::create_directories(std::string(folder) + "/config");
            std::atexit([] {
                std::error_code ignored;
                std::filesystem::remove_all(folder, ignored);
            });
        }
        opened = OpenRegistryFile("Tevra Bench:Registry.xml", host::fs::kUserDomain, host::fs::FourCC("asup")) == 0;
        GetSharedRegistry().SetSaveEnabled(false);
    }
    RegWriteDWORD(HKEY_CURRENT_USER, Tevra::kTvrDirect3DConfigKey, name, value);
    Tevra::TvrResetSettingsForTesting();
}

} // namespace device_bench

// One frame: a full clear of colour, depth and stencil, then Present.
void BM_DeviceClearPresent(benchmark::State& state)
{
    device_bench::Device d(1280, 720);
    if (!d.device) {
        state.SkipWithError("no device (the display manager has no current display)");
        return;
    }
    for (auto _ : state) {
        if (d.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF336699, 1.0f, 0) !=
                D3D_OK ||
            d.device->Present(nullptr, nullptr, nullptr, nullptr) != D3D_OK) {
            state.SkipWithError("the frame failed");
            return;
        }
        // The software renderer defers its work; the frame ends when it is done.
        GLCalls().Finish();
    }
}
BENCHMARK(BM_DeviceClearPresent)->Unit(benchmark::kMillisecond);

// SetRenderState alternating two values of a state applied at once and of
// one only marked for the next draw.
void BM_DeviceSetRenderState(benchmark::State& state)
{
    device_bench::Device d(64, 64);
    if (!d.device) {
        state.SkipWithError("no device (the display manager has no current display)");
        return;
    }
    DWORD value = 0;
    for (auto _ : state) {
        value ^= 1;
        d.device->SetRenderState(D3DRS_ZWRITEENABLE, value);
        d.device->SetRenderState(D3DRS_CULLMODE, value ? 2 : 3);
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_DeviceSetRenderState);

struct BatchVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};

// Two triangles (FVF 0x142) over the middle quarter of the 64 x 64 target,
// wound so that the default culling keeps them: every draw fills pixels.
constexpr BatchVertex kBatchQuad[6] = {
    {-0.5f, -0.5f, 0.5f, 0xFFFF0000u, 0, 0}, {-0.5f, 0.5f, 0.5f, 0xFFFF0000u, 0, 1},
    {0.5f, 0.5f, 0.5f, 0xFFFF0000u, 1, 1},   {-0.5f, -0.5f, 0.5f, 0xFFFF0000u, 0, 0},
    {0.5f, 0.5f, 0.5f, 0xFFFF0000u, 1, 1},   {0.5f, -0.5f, 0.5f, 0xFFFF0000u, 1, 0},
};

// Whether the target's middle pixel is lit once all drawing is done (the
// target was cleared to black).
bool MiddleLit()
{
    GLCalls().Finish();
    uint8_t pixel[4] = {};
    GLCalls().ReadPixels(32, 32, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    return std::max({pixel[0], pixel[1], pixel[2]}) >= 200;
}

// The draw is measured with the software renderer's own work: every 256
// draws wait for it, so that its queue does not grow without bound.
template <typename Draw>
void MeasureDraws(benchmark::State& state, Draw draw)
{
    uint64_t draws = 0;
    for (auto _ : state) {
        draw();
        if (++draws % 256 == 0)
            GLCalls().Finish();
    }
    GLCalls().Finish();
    state.SetItemsProcessed(state.iterations());
}

// A device with the quad in a managed vertex buffer on stream 0, ready to
// draw with lighting off; null buffer when something failed.
struct BatchScene {
    device_bench::Device d{64, 64};
    Tevra::IDirect3DVertexBuffer9* buffer = nullptr;

    BatchScene()
    {
        void* bytes = nullptr;
        if (!d.device ||
            d.device->CreateVertexBuffer(sizeof kBatchQuad, 0, 0x142, D3DPOOL_MANAGED, &buffer, nullptr) != D3D_OK)
            return;
        if (buffer->Lock(0, 0, &bytes, 0) != D3D_OK) {
            buffer->Release();
            buffer = nullptr;
            return;
        }
        std::memcpy(bytes, kBatchQuad, sizeof kBatchQuad);
        buffer->Unlock();
        d.device->SetRenderState(D3DRS_LIGHTING, FALSE);
        d.device->SetFVF(0x142);
        d.device->SetStreamSource(0, buffer, 0, sizeof(BatchVertex));
        d.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    }
    ~BatchScene()
    {
        if (buffer) {
            d.device->SetStreamSource(0, nullptr, 0, 0);
            buffer->Release();
        }
    }
};

// Six-vertex batches from a vertex buffer through the fixed-function path,
// with the buffer drawn from a buffer object (argument 1) or, as the default
// settings have it, from its memory (argument 0).
void BM_DeviceDrawBatches(benchmark::State& state)
{
    device_bench::UseSettings("UseVBO", DWORD(state.range(0)));
    BatchScene scene;
    if (!scene.buffer) {
        state.SkipWithError("no device or no vertex buffer");
        return;
    }
    scene.d.device->DrawPrimitive(4, 0, 2);
    if (!MiddleLit())
        state.SkipWithError("the quad drew no pixel");
    else
        MeasureDraws(state, [&] { scene.d.device->DrawPrimitive(4, 0, 2); });
}
BENCHMARK(BM_DeviceDrawBatches)->Arg(0)->Arg(1)->UseRealTime();

// The peer: after one device draw has set the context's state, the same quad
// drawn again and again with OpenGL client arrays and nothing else, so both
// do the same work in the renderer.
void BM_RawGLClientArrayDraw(benchmark::State& state)
{
    device_bench::UseSettings("UseVBO", 0);
    BatchScene scene;
    if (!scene.buffer) {
        state.SkipWithError("no device or no vertex buffer");
        return;
    }
    scene.d.device->DrawPrimitive(4, 0, 2);
    GLCalls().BindBuffer(GL_ARRAY_BUFFER, 0);
    GLCalls().EnableClientState(GL_VERTEX_ARRAY);
    GLCalls().EnableClientState(GL_COLOR_ARRAY);
    GLCalls().VertexPointer(3, GL_FLOAT, sizeof(BatchVertex), &kBatchQuad[0].x);
    GLCalls().ColorPointer(4, GL_UNSIGNED_BYTE, sizeof(BatchVertex), &kBatchQuad[0].colour);
    GLCalls().DrawArrays(GL_TRIANGLES, 0, 6);
    if (!MiddleLit())
        state.SkipWithError("the quad drew no pixel");
    else
        MeasureDraws(state, [] { GLCalls().DrawArrays(GL_TRIANGLES, 0, 6); });
    // The device's state cache knows nothing of these calls: leave the
    // context as it found it.
    if (COpenGLStateCache* cache = GLGetStateCache()) {
        GLCalls().BindBuffer(GL_ARRAY_BUFFER, cache->GetBoundBuffer(GL_ARRAY_BUFFER));
        cache->ForgetArrayPointers();
    }
}
BENCHMARK(BM_RawGLClientArrayDraw)->UseRealTime();

// Small draws, submit only: the calling thread's CPU time (the renderer's
// own threads are not counted), two triangles on the 64 x 64 target, the
// device beside raw OpenGL doing what the draw needs on the same context.

// A batch scene under the UseVBO setting; `prepare` (given the scene) returns
// the draw to measure, which is made once and must light the target first.
template <typename Prepare>
void MeasureSmallDraw(benchmark::State& state, DWORD useVBO, Prepare prepare)
{
    device_bench::UseSettings("UseVBO", useVBO);
    BatchScene scene;
    if (!scene.buffer) {
        state.SkipWithError("no device or no vertex buffer");
        return;
    }
    scene.d.device->DrawPrimitive(4, 0, 2);
    auto draw = prepare(scene);
    draw();
    if (!MiddleLit())
        state.SkipWithError("the quad drew no pixel");
    else
        MeasureDraws(state, draw);
}

// DrawPrimitiveUP of the quad from memory (default settings).
void BM_DeviceDrawUP(benchmark::State& state)
{
    MeasureSmallDraw(state, 0, [](BatchScene& scene) {
        scene.d.device->SetStreamSource(0, nullptr, 0, 0);
        return [device = scene.d.device] { device->DrawPrimitiveUP(4, 2, kBatchQuad, sizeof(BatchVertex)); };
    });
}
BENCHMARK(BM_DeviceDrawUP);

// The peer: client arrays pointed at the caller's memory for every draw.
void BM_RawGLClientArraySubmit(benchmark::State& state)
{
    MeasureSmallDraw(state, 0, [](BatchScene&) {
        GLCalls().BindBuffer(GL_ARRAY_BUFFER, 0);
        GLCalls().EnableClientState(GL_VERTEX_ARRAY);
        GLCalls().EnableClientState(GL_COLOR_ARRAY);
        return [] {
            GLCalls().VertexPointer(3, GL_FLOAT, sizeof(BatchVertex), &kBatchQuad[0].x);
            GLCalls().ColorPointer(4, GL_UNSIGNED_BYTE, sizeof(BatchVertex), &kBatchQuad[0].colour);
            GLCalls().DrawArrays(GL_TRIANGLES, 0, 6);
        };
    });
    // The device's state cache knows nothing of the peer's binding and pointers.
    if (COpenGLStateCache* cache = GLGetStateCache()) {
        GLCalls().BindBuffer(GL_ARRAY_BUFFER, cache->GetBoundBuffer(GL_ARRAY_BUFFER));
        cache->ForgetArrayPointers();
    }
}
BENCHMARK(BM_RawGLClientArraySubmit);

// DrawPrimitive from a vertex buffer drawn as a buffer object.
void BM_DeviceDrawBufferObject(benchmark::State& state)
{
    MeasureSmallDraw(state, 1, [](BatchScene& scene) {
        return [device = scene.d.device] { device->DrawPrimitive(4, 0, 2); };
    });
}
BENCHMARK(BM_DeviceDrawBufferObject);

// The peer: a GL buffer object of the quad, bound and pointed at for every draw.
void BM_RawGLBufferObjectSubmit(benchmark::State& state)
{
    GLuint object = 0;
    MeasureSmallDraw(state, 1, [&object](BatchScene&) {
        GLCalls().GenBuffers(1, &object);
        GLCalls().BindBuffer(GL_ARRAY_BUFFER, object);
        GLCalls().BufferData(GL_ARRAY_BUFFER, sizeof kBatchQuad, kBatchQuad, GL_STATIC_DRAW);
        GLCalls().EnableClientState(GL_VERTEX_ARRAY);
        GLCalls().EnableClientState(GL_COLOR_ARRAY);
        return [object] {
            GLCalls().BindBuffer(GL_ARRAY_BUFFER, object);
            GLCalls().VertexPointer(3, GL_FLOAT, sizeof(BatchVertex),
                                    reinterpret_cast<void*>(offsetof(BatchVertex, x)));
            GLCalls().ColorPointer(4, GL_UNSIGNED_BYTE, sizeof(BatchVertex),
                                   reinterpret_cast<void*>(offsetof(BatchVertex, colour)));
            GLCalls().DrawArrays(GL_TRIANGLES, 0, 6);
        };
    });
    if (object)
        GLCalls().DeleteBuffers(1, &object);
    if (COpenGLStateCache* cache = GLGetStateCache()) {
        GLCalls().BindBuffer(GL_ARRAY_BUFFER, cache->GetBoundBuffer(GL_ARRAY_BUFFER));
        cache->ForgetArrayPointers();
    }
}
BENCHMARK(BM_RawGLBufferObjectSubmit);

// The device's small draw and its raw OpenGL peer side by side: rounds of a
// batch of each in turn on the same context, so both see the same load, each
// batch timed as the calling thread's CPU time. The counters give the medians
// per draw over the rounds and their ratio (arg 0 from memory, 1 from a buffer).
double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double MedianOf(std::vector<double> v)
{
    if (v.empty())
        return 0.0;
    std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
    return v[v.size() / 2];
}

void BM_SmallDrawBesideRawGL(benchmark::State& state)
{
    const bool fromBuffer = state.range(0) != 0;
    device_bench::UseSettings("UseVBO", fromBuffer ? 1 : 0);
    BatchScene scene;
    if (!scene.buffer) {
        state.SkipWithError("no device or no vertex buffer");
        return;
    }
    Tevra::IDirect3DDevice9* device = scene.d.device;
    if (!fromBuffer)
        device->SetStreamSource(0, nullptr, 0, 0);
    auto deviceDraw = [device, fromBuffer] {
        if (fromBuffer)
            device->DrawPrimitive(4, 0, 2);
        else
            device->DrawPrimitiveUP(4, 2, kBatchQuad, sizeof(BatchVertex));
    };
    GLuint object = 0;
    if (fromBuffer) {
        GLCalls().GenBuffers(1, &object);
        GLCalls().BindBuffer(GL_ARRAY_BUFFER, object);
        GLCalls().BufferData(GL_ARRAY_BUFFER, sizeof kBatchQuad, kBatchQuad, GL_STATIC_DRAW);
    }
    auto peerDraw = [object] {
        GLCalls().BindBuffer(GL_ARRAY_BUFFER, object);
        // Offsets into the buffer object, else addresses in the caller's memory.
        const uintptr_t base = object ? 0 : reinterpret_cast<uintptr_t>(kBatchQuad);
        GLCalls().VertexPointer(3, GL_FLOAT, sizeof(BatchVertex),
                                reinterpret_cast<const void*>(base + offsetof(BatchVertex, x)));
        GLCalls().ColorPointer(4, GL_UNSIGNED_BYTE, sizeof(BatchVertex),
                               reinterpret_cast<const void*>(base + offsetof(BatchVertex, colour)));
        GLCalls().DrawArrays(GL_TRIANGLES, 0, 6);
    };
    // The device's state cache knows nothing of the peer's binding and pointers.
    auto giveBack = [] {
        if (COpenGLStateCache* cache = GLGetStateCache()) {
            GLCalls().BindBuffer(GL_ARRAY_BUFFER, cache->GetBoundBuffer(GL_ARRAY_BUFFER));
            cache->ForgetArrayPointers();
        }
    };
    deviceDraw();
    if (!MiddleLit()) {
        state.SkipWithError("the quad drew no pixel");
        return;
    }
    constexpr int kBatch = 256;
    std::vector<double> devicePerDraw, peerPerDraw;
    for (auto _ : state) {
        double t = ThreadSeconds();
        for (int i = 0; i < kBatch; ++i)
            deviceDraw();
        devicePerDraw.push_back((ThreadSeconds() - t) / kBatch);
        GLCalls().Finish();
        GLCalls().EnableClientState(GL_VERTEX_ARRAY);
        GLCalls().EnableClientState(GL_COLOR_ARRAY);
        t = ThreadSeconds();
        for (int i = 0; i < kBatch; ++i)
            peerDraw();
        peerPerDraw.push_back((ThreadSeconds() - t) / kBatch);
        GLCalls().Finish();
        giveBack();
    }
    if (object)
        GLCalls().DeleteBuffers(1, &object);
    giveBack();
    const double deviceMedian = MedianOf(devicePerDraw), peerMedian = MedianOf(peerPerDraw);
    state.counters["device_ns"] = deviceMedian * 1e9;
    state.counters["raw_gl_ns"] = peerMedian * 1e9;
    state.counters["ratio"] = peerMedian > 0 ? deviceMedian / peerMedian : 0.0;
    state.counters["rounds"] = double(devicePerDraw.size());
}
BENCHMARK(BM_SmallDrawBesideRawGL)->Arg(0)->Arg(1)->Iterations(400)->Unit(benchmark::kMicrosecond);

// ---- Pre-transformed draws and the stencil shadow pass -------------------

namespace pretransformed_bench {

struct ScreenVertex {
    float x, y, z, rhw;
    uint32_t colour;
};

// 64 triangles (XYZRHW | DIFFUSE, rhw 2) tiling the 64 x 64 target in
// 8 x 4 cells of two triangles.
std::vector<ScreenVertex> Triangles()
{
    std::vector<ScreenVertex> v;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 8; ++column) {
            const float x0 = float(column) * 8, x1 = x0 + 8, y0 = float(row) * 16, y1 = y0 + 16;
            for (const auto& [x, y] : {std::pair{x0, y0}, std::pair{x1, y0}, std::pair{x0, y1}, std::pair{x1, y0},
                                       std::pair{x1, y1}, std::pair{x0, y1}})
                v.push_back({x, y, 0.5f, 2.0f, 0xFFFF0000u});
        }
    return v;
}

} // namespace pretransformed_bench

// One 64-triangle pre-transformed draw: from memory with DrawPrimitiveUP
// (argument 0), from a vertex buffer drawn from its memory (1) or through a
// buffer object (2).
void BM_DevicePreTransformedDraw(benchmark::State& state)
{
    const int64_t source = state.range(0);
    device_bench::UseSettings("UseVBO", source == 2 ? 1 : 0);
    device_bench::Device d(64, 64);
    if (!d.device) {
        state.SkipWithError("no device (the display manager has no current display)");
        return;
    }
    const std::vector<pretransformed_bench::ScreenVertex> vertices = pretransformed_bench::Triangles();
    const UINT bytes = UINT(vertices.size() * sizeof(vertices[0]));
    Tevra::IDirect3DVertexBuffer9* buffer = nullptr;
    if (source != 0) {
        void* data = nullptr;
        if (d.device->CreateVertexBuffer(bytes, 0, 0x044, D3DPOOL_MANAGED, &buffer, nullptr) != D3D_OK ||
            buffer->Lock(0, 0, &data, 0) != D3D_OK) {
            state.SkipWithError("no vertex buffer");
            return;
        }
        std::memcpy(data, vertices.data(), bytes);
        buffer->Unlock();
        d.device->SetStreamSource(0, buffer, 0, sizeof(vertices[0]));
    }
    d.device->SetRenderState(D3DRS_LIGHTING, FALSE);
    d.device->SetFVF(0x044);
    d.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    auto draw = [&] {
        if (buffer)
            d.device->DrawPrimitive(4, 0, 64);
        else
            d.device->DrawPrimitiveUP(4, 64, vertices.data(), sizeof(vertices[0]));
    };
    draw();
    if (!MiddleLit())
        state.SkipWithError("the triangles drew no pixel");
    else
        MeasureDraws(state, draw);
    if (buffer) {
        d.device->SetStreamSource(0, nullptr, 0, 0);
        buffer->Release();
    }
}
BENCHMARK(BM_DevicePreTransformedDraw)->Arg(0)->Arg(1)->Arg(2)->UseRealTime();

// A 640 x 480 frame: clear, a pre-transformed floor, then (argument 1) the
// stencil shadow pass over 100 boxes' volumes, or (0) nothing more.
void BM_DeviceStencilShadowFrame(benchmark::State& state)
{
    constexpr UINT kWidth = 640, kHeight = 480;
    device_bench::Device d{int(kWidth), int(kHeight)};
    if (!d.device) {
        state.SkipWithError("no device (the display manager has no current display)");
        return;
    }
    std::vector<float> volumes;
    for (int row = 0; row < 10; ++row)
        for (int column = 0; column < 10; ++column)
            d3dtest::AppendBoxVolume(volumes, -0.9f + 0.2f * float(column), -0.9f + 0.2f * float(row), 0.06f, 0.3f,
                                     0.9f);
    Tevra::IDirect3DVertexBuffer9* buffer = d3dtest::MakeVolumeBuffer(d.device, volumes);
    if (!buffer) {
        state.SkipWithError("no vertex buffer");
        return;
    }
    const bool shadows = state.range(0) != 0;
    const pretransformed_bench::ScreenVertex floor[4] = {{0, 0, 0.5f, 1, 0xFFFFFFFFu},
                                                         {float(kWidth), 0, 0.5f, 1, 0xFFFFFFFFu},
                                                         {0, float(kHeight), 0.5f, 1, 0xFFFFFFFFu},
                                                         {float(kWidth), float(kHeight), 0.5f, 1, 0xFFFFFFFFu}};
    d.device->SetRenderState(D3DRS_LIGHTING, FALSE);
    for (auto _ : state) {
        d.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000u, 1.0f, 0);
        d.device->SetRenderState(D3DRS_ZENABLE, 1);
        d.device->SetRenderState(D3DRS_ZWRITEENABLE, 1);
        d.device->SetFVF(0x044);
        d.device->DrawPrimitiveUP(5, 2, floor, sizeof(floor[0]));
        if (shadows &&
            !d3dtest::DrawStencilShadowPass(d.device, buffer, UINT(volumes.size() / 3), kWidth, kHeight)) {
            state.SkipWithError("the device refused the shadow pass");
            break;
        }
        d.device->Present(nullptr, nullptr, nullptr, nullptr);
        GLCalls().Finish();
    }
    buffer->Release();
}
BENCHMARK(BM_DeviceStencilShadowFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- Shader translation ------------------------------------------------

namespace shader_bench {

constexpr uint32_t Reg(uint32_t type, uint32_t n)
{
    return 0x80000000u | ((type & 7) << 28) | ((type & 0x18) << 8) | n;
}
constexpr uint32_t Dst(uint32_t type, uint32_t n, uint32_t mask = 0xF) { return Reg(type, n) | (mask << 16); }
constexpr uint32_t Src(uint32_t type, uint32_t n, uint32_t swizzle = 0xE4) { return Reg(type, n) | (swizzle << 16); }

void Op(std::vector<uint32_t>& t, uint32_t opcode, std::initializer_list<uint32_t> operands)
{
    t.push_back(opcode | (uint32_t(operands.size()) << 24));
    t.insert(t.end(), operands.begin(), operands.end());
}

// 60 instructions of the kinds the engine's programs use.
std::vector<uint32_t> Program(bool pixel)
{
    std::vector<uint32_t> t = {pixel ? 0xFFFF0200u : 0xFFFE0200u};
    if (pixel) {
        Op(t, 31, {0x80000000u, Dst(3, 0)});
        Op(t, 31, {0x80000000u | (2u << 27), Dst(10, 0)});
        Op(t, 66, {Dst(0, 0), Src(3, 0), Src(10, 0)});
    } else {
        Op(t, 31, {0x80000000u, Dst(1, 0)});
        Op(t, 31, {0x80000003u, Dst(1, 1)});
        for (uint32_t r = 0; r < 4; ++r)
            Op(t, 9, {Dst(4, 0, 1u << r), Src(1, 0), Src(2, r)});
    }
    size_t instructions = pixel ? 3 : 6;
    for (uint32_t n = 0; instructions < 59; ++n, ++instructions) {
        switch (n % 8) {
        case 0: Op(t, 4, {Dst(0, 1), Src(0, 0), Src(2, 4), Src(2, 5)}); break;
        case 1: Op(t, 8, {Dst(0, 2, 1), Src(0, 1), Src(2, 6)}); break;
        case 2: Op(t, 6, {Dst(0, 3, 1), Src(0, 2, 0x00)}); break;
        case 3: Op(t, 5, {Dst(0, 1), Src(0, 1), Src(0, 3, 0x00)}); break;
        case 4: Op(t, 11, {Dst(0, 4), Src(0, 1), Src(2, 7)}); break;
        case 5: Op(t, 2, {Dst(0, 0), Src(0, 0), Src(0, 4)}); break;
        case 6: Op(t, 18, {Dst(0, 5), Src(0, 2, 0x00), Src(0, 0), Src(0, 1)}); break;
        default: Op(t, 7, {Dst(0, 6, 1), Src(0, 5, 0x55)}); break;
        }
    }
    Op(t, 1, {Dst(pixel ? 8 : 5, 0), Src(0, 0)});
    t.push_back(0x0000FFFF);
    return t;
}

} // namespace shader_bench

// Translations per second of a 60-instruction program (vertex 0, pixel 1),
// a fresh translator context each, beside OpenGL's compile of the same text.
void BM_ShaderTranslateAndCompile(benchmark::State& state)
{
    auto context = MakeContext();
    if (!context) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    const bool pixel = state.range(0) != 0;
    const GLenum target = pixel ? GL_FRAGMENT_PROGRAM_ARB : GL_VERTEX_PROGRAM_ARB;
    const std::vector<uint32_t> code = shader_bench::Program(pixel);
    GLuint program = 0;
    GLCalls().GenProgramsARB(1, &program);
    GLCalls().BindProgramARB(target, program);
    double translateSeconds = 0, compileSeconds = 0;
    uint64_t runs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        char* const text = Tevra::TranslateShaderToARB(code.data(), 0, nullptr, nullptr, nullptr, nullptr, code.size() * 4);
        const auto translated = std::chrono::steady_clock::now();
        if (!text) {
            state.SkipWithError("translation failed");
            break;
        }
        GLCalls().ProgramStringARB(target, GL_PROGRAM_FORMAT_ASCII_ARB, GLsizei(std::strlen(text)), text);
        const auto compiled = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(text);
        delete[] text;
        translateSeconds += std::chrono::duration<double>(translated - start).count();
        compileSeconds += std::chrono::duration<double>(compiled - translated).count();
        ++runs;
    }
    GLint position = 0;
    GLCalls().GetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &position);
    if (position != -1)
        state.SkipWithError("OpenGL refused the program");
    GLCalls().BindProgramARB(target, 0);
    GLCalls().DeleteProgramsARB(1, &program);
    if (runs && translateSeconds > 0) {
        state.counters["translations_per_s"] = double(runs) / translateSeconds;
        state.counters["compiles_per_s"] = compileSeconds > 0 ? double(runs) / compileSeconds : 0.0;
        state.counters["compile_over_translate"] = compileSeconds / translateSeconds;
    }
    GLSetCurrentContext(nullptr);
}
BENCHMARK(BM_ShaderTranslateAndCompile)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// ---- Programmable draw set-up and DDS loads ------------------------------

// The set-up of a programmable draw on a cached variant (BindProgram, then
// UploadConstants of both shaders), against the same draw with a fixed ARB
// pair bound and its constants loaded directly (range 1).
void BM_ShaderDrawSetUp(benchmark::State& state)
{
    device_bench::Device d(64, 64);
    if (!d.device) {
        state.SkipWithError("no device (the display manager has no current display)");
        return;
    }
    const std::vector<uint32_t> vs = shader_bench::Program(false), ps = shader_bench::Program(true);
    Tevra::IDirect3DVertexShader9* vertex = nullptr;
    Tevra::IDirect3DPixelShader9* pixel = nullptr;
    if (d.device->CreateVertexShader(vs.data(), &vertex) != D3D_OK ||
        d.device->CreatePixelShader(ps.data(), &pixel) != D3D_OK) {
        state.SkipWithError("shaders not created");
        return;
    }
    std::vector<float> constants(16 * 4, 0.5f);
    d.device->SetVertexShaderConstantF(0, constants.data(), 16);
    d.device->SetPixelShaderConstantF(0, constants.data(), 16);
    auto* v = dynamic_cast<Tevra::TvrDirect3DVertexShader*>(vertex);
    auto* p = dynamic_cast<Tevra::TvrDirect3DPixelShader*>(pixel);
    const bool direct = state.range(0) != 0;
    if (!v->BindProgram(1, 0, 0) || !p->BindProgram(1, 0, 0)) {
        state.SkipWithError("programs did not load");
        return;
    }
    const GLuint vertexProgram = v->GetCurrentProgram(), fragmentProgram = p->GetCurrentProgram();
    auto* device = Tevra::TvrDeviceFromInterface(d.device);
    COpenGLStateCache* cache = GLGetStateCache();
    for (auto _ : state) {
        if (direct) {
            cache->BindProgram(GL_VERTEX_PROGRAM_ARB, vertexProgram);
            cache->SetEnable(GL_VERTEX_PROGRAM_ARB, true);
            GLCalls().ProgramLocalParameters4fvEXT(GL_VERTEX_PROGRAM_ARB, 0, 8, device->GetVertexConstants());
            cache->BindProgram(GL_FRAGMENT_PROGRAM_ARB, fragmentProgram);
            cache->SetEnable(GL_FRAGMENT_PROGRAM_ARB, true);
            GLCalls().ProgramLocalParameters4fvEXT(GL_FRAGMENT_PROGRAM_ARB, 0, 8, device->GetPixelConstants());
        } else {
            v->BindProgram(1, 0, 0);
            v->UploadConstants();
            p->BindProgram(1, 0, 0);
            p->UploadConstants();
        }
    }
    cache->BindProgram(GL_VERTEX_PROGRAM_ARB, 0);
    cache->BindProgram(GL_FRAGMENT_PROGRAM_ARB, 0);
    vertex->Release();
    pixel->Release();
}
BENCHMARK(BM_ShaderDrawSetUp)->Arg(0)->Arg(1);

namespace dds_bench {

// A 256 x 256 DXT5 file with its nine levels.
std::vector<uint8_t> DXT5Chain()
{
    std::vector<uint8_t> file(128, 0);
    auto put = [&file](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            file[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    std::memcpy(file.data(), "DDS ", 4);
    put(4, 124);
    put(8, 0x1 | 0x2 | 0x4 | 0x1000 | 0x20000 | 0x80000);
    put(12, 256);
    put(16, 256);
    put(20, 256 * 256);
    put(28, 9);
    put(76, 32);
    put(80, 0x4);
    put(84, D3DFMT_DXT5);
    put(108, 0x1000);
    for (uint32_t side = 256; side; side /= 2) {
        const size_t blocks = size_t(std::max(1u, side / 4)) * std::max(1u, side / 4);
        for (size_t i = 0; i < blocks * 16; ++i)
            file.push_back(uint8_t(i * 13));
    }
    return file;
}

} // namespace dds_bench

// DDS loads per second from memory (range 0), beside a plain copy of the
// same bytes (range 1).
void BM_DDSLoadFromMemory(benchmark::State& state)
{
    device_bench::Device d(64, 64);
    if (!d.device) {
        state.SkipWithError("no device (the display manager has no current display)");
        return;
    }
    const std::vector<uint8_t> file = dds_bench::DXT5Chain();
    std::vector<uint8_t> copy(file.size());
    const bool plain = state.range(0) != 0;
    for (auto _ : state) {
        if (plain) {
            std::memcpy(copy.data(), file.data(), file.size());
            benchmark::DoNotOptimize(copy.data());
            benchmark::ClobberMemory();
            continue;
        }
        Tevra::IDirect3DTexture9* texture = nullptr;
        if (Tevra::D3DXCreateTextureFromFileInMemory(d.device, file.data(), UINT(file.size()), &texture) != D3D_OK) {
            state.SkipWithError("load failed");
            break;
        }
        texture->Release();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
}
BENCHMARK(BM_DDSLoadFromMemory)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
