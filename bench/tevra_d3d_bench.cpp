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
#include "Pellum/Win32Registry.h"
#include "host/fs/SpecialFolders.h"
#include "platform/foundation/settings/Registry.h"
#include "platform/foundation/system/GeometryTypes.h"
#include "platform/media/display/CDMModuleCG.h"
#include "platform/media/display/DisplayManager.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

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
        g_window = SDL_CreateWindow("bench", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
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

// Six-vertex batches (two triangles, FVF 0x142) from a vertex buffer through
// the fixed-function path, with the buffer drawn from a buffer object
// (argument 1) or from memory (argument 0). The triangles cover no pixel, but
// the software renderer's own set-up of each draw (some tens of microseconds
// on llvmpipe, also for a bare glDrawArrays) is part of the figure.
void BM_DeviceDrawBatches(benchmark::State& state)
{
    device_bench::UseSettings("UseVBO", DWORD(state.range(0)));
    device_bench::Device d(64, 64);
    if (!d.device) {
        state.SkipWithError("no device (the display manager has no current display)");
        return;
    }
    const BatchVertex quad[6] = {
        {-0.01f, -0.01f, 0.5f, 0xFFFFFFFFu, 0, 0}, {0.01f, -0.01f, 0.5f, 0xFFFFFFFFu, 1, 0},
        {0.01f, 0.01f, 0.5f, 0xFFFFFFFFu, 1, 1},   {-0.01f, -0.01f, 0.5f, 0xFFFFFFFFu, 0, 0},
        {0.01f, 0.01f, 0.5f, 0xFFFFFFFFu, 1, 1},   {-0.01f, 0.01f, 0.5f, 0xFFFFFFFFu, 0, 1},
    };
    Tevra::IDirect3DVertexBuffer9* buffer = nullptr;
    void* bytes = nullptr;
    if (d.device->CreateVertexBuffer(sizeof quad, 0, 0x142, D3DPOOL_MANAGED, &buffer, nullptr) != D3D_OK ||
        buffer->Lock(0, 0, &bytes, 0) != D3D_OK) {
        state.SkipWithError("no vertex buffer");
        return;
    }
    std::memcpy(bytes, quad, sizeof quad);
    buffer->Unlock();
    d.device->SetRenderState(D3DRS_LIGHTING, FALSE);
    d.device->SetFVF(0x142);
    d.device->SetStreamSource(0, buffer, 0, sizeof(BatchVertex));
    uint64_t draws = 0;
    for (auto _ : state) {
        d.device->DrawPrimitive(4, 0, 2);
        // Let the software renderer catch up now and then, outside the measure.
        if (++draws % 4096 == 0) {
            state.PauseTiming();
            GLCalls().Finish();
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
    d.device->SetStreamSource(0, nullptr, 0, 0);
    buffer->Release();
}
BENCHMARK(BM_DeviceDrawBatches)->Arg(0)->Arg(1);

} // namespace
