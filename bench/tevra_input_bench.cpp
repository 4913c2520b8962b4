// The keyboard's state read and the mouse's buffered data read, beside a
// plain copy of SDL's keyboard state.

#include "Tevra/Source/DirectInput/TvrDirectInputDeviceKeyboard.h"
#include "Tevra/Source/DirectInput/TvrDirectInputDeviceMouse.h"

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

namespace {

HWND const kWindow = reinterpret_cast<HWND>(uintptr_t(0x1000));

bool Video()
{
    static const bool ready = [] {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    }();
    return ready;
}

void BM_CopySDLKeyboardState(benchmark::State& state)
{
    if (!Video()) {
        state.SkipWithError("no video");
        return;
    }
    int count = 0;
    const Uint8* keys = SDL_GetKeyboardState(&count);
    Uint8 out[512];
    for (auto _ : state) {
        std::memcpy(out, keys, size_t(count) < sizeof(out) ? size_t(count) : sizeof(out));
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_CopySDLKeyboardState);

void BM_KeyboardGetDeviceState(benchmark::State& state)
{
    if (!Video()) {
        state.SkipWithError("no video");
        return;
    }
    Tevra::TvrDirectInputDeviceKeyboard keyboard;
    keyboard.SetDataFormat(&c_dfDIKeyboard);
    BYTE keys[256];
    for (auto _ : state) {
        keyboard.GetDeviceState(sizeof(keys), keys);
        benchmark::DoNotOptimize(keys);
    }
}
BENCHMARK(BM_KeyboardGetDeviceState);

// Sixteen queued events read out at a time.
void BM_MouseGetDeviceData(benchmark::State& state)
{
    Tevra::TvrDirectInputDeviceMouse mouse;
    DIPROPDWORD block{};
    block.diph.dwSize = sizeof(block);
    block.diph.dwHeaderSize = sizeof(DIPROPHEADER);
    block.dwData = 16;
    mouse.SetProperty(DIPROP_BUFFERSIZE, &block.diph);
    mouse.SetCooperativeLevel(kWindow, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND);
    mouse.Acquire();
    DIDEVICEOBJECTDATA records[16];
    for (auto _ : state) {
        for (DWORD i = 0; i < 16; ++i)
            mouse.QueueEvent(i & 1 ? DIMOFS_Y : DIMOFS_X, i, 0);
        DWORD count = 16;
        mouse.GetDeviceData(sizeof(DIDEVICEOBJECTDATA), records, &count, 0);
        benchmark::DoNotOptimize(records);
    }
    state.SetItemsProcessed(state.iterations() * 16);
}
BENCHMARK(BM_MouseGetDeviceData);

} // namespace
