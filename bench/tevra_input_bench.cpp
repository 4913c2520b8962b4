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

// Starts SDL video once and keeps the outcome, so both keyboard benchmarks share one start and a
// failed start is not tried again.
bool Video()
{
    static const bool ready = [] {
        // The driver has to be named before SDL_InitSubSystem, which chooses it; the last argument
        // of 1 replaces a value already in the environment.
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
    // SDL owns this array and keeps it for the whole run, so the pointer is fetched once and the
    // loop times the copy alone.
    const Uint8* keys = SDL_GetKeyboardState(&count);
    Uint8 out[512];
    for (auto _ : state) {
        // The smaller size wins: a count of 300 copies 300 bytes, a count of 600 stops at 512.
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
    // dwSize covers the whole block and dwHeaderSize the header alone. The zeroed dwObj and dwHow
    // address the device as a whole.
    block.diph.dwSize = sizeof(block);
    block.diph.dwHeaderSize = sizeof(DIPROPHEADER);
    // Room for 16 events, the number queued on each pass below. It is set ahead of Acquire, since
    // DirectInput refuses a new buffer size on an acquired device.
    block.dwData = 16;
    mouse.SetProperty(DIPROP_BUFFERSIZE, &block.diph);
    mouse.SetCooperativeLevel(kWindow, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND);
    mouse.Acquire();
    DIDEVICEOBJECTDATA records[16];
    for (auto _ : state) {
        // Even numbers go to the X axis and odd ones to Y, eight each. Queuing is inside the timed
        // loop, so the result covers writing the events as well as reading them.
        for (DWORD i = 0; i < 16; ++i)
            mouse.QueueEvent(i & 1 ? DIMOFS_Y : DIMOFS_X, i, 0);
        // GetDeviceData takes the capacity in count and leaves the number of records there, so it
        // must be set again on each pass.
        DWORD count = 16;
        mouse.GetDeviceData(sizeof(DIDEVICEOBJECTDATA), records, &count, 0);
        benchmark::DoNotOptimize(records);
    }
    state.SetItemsProcessed(state.iterations() * 16);
}
BENCHMARK(BM_MouseGetDeviceData);

} // namespace

// Pad states read through the pad interface while the controller's thread
// stores values, beside SDL's own reads of the same controls.

#include "Tevra/Source/DirectInput/CGamePadController.h"
#include "Tevra/Source/DirectInput/XInput.h"
#include "host/fs/Process.h"
#include "host/hid/HIDManager.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>
#include <unistd.h>

namespace {

struct PadBench {
    SDL_Joystick* joystick = nullptr;
    SDL_GameController* controller = nullptr;
    std::unique_ptr<Tevra::CGamePadController> pads;
    std::filesystem::path folder;
};

// Builds the virtual pad on first use and hands the same one to both benchmarks. A failed step
// returns early with controller or pads still null, so callers test those fields. The object is
// never deleted, which keeps pads valid for jobs still queued when a benchmark ends.
PadBench* Pad()
{
    static PadBench* bench = [] {
        auto* b = new PadBench;
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
            return b;
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = 6;
        desc.nbuttons = 15;
        desc.name = "Bench Pad";
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        if (index < 0)
            return b;
        b->controller = SDL_GameControllerOpen(index);
        b->joystick = SDL_GameControllerGetJoystick(b->controller);
        b->folder = std::filesystem::temp_directory_path() / ("pad_bench_" + std::to_string(getpid()));
        std::filesystem::create_directories(b->folder / "InputDevices");
        std::ofstream(b->folder / "InputDevices" / "Standard.plist")
            << "<plist version=\"1.0\"><dict><key>VendorID</key><integer>21316</integer>"
               "<key>ProductID</key><integer>18243</integer><key>CGPDeviceType</key><string>Standard</string>"
               "<key>LeftAxisX</key><string>1:48</string><key>LeftAxisX-Min</key><string>-32768</string>"
               "<key>LeftAxisX-Max</key><string>32767</string><key>LeftTrigger</key><string>1:52</string>"
               "<key>LeftTrigger-Min</key><string>0</string><key>LeftTrigger-Max</key><string>32767</string>"
               "<key>ButtonA</key><string>9:1</string></dict></plist>";
        // The profile is on disk and the bundle path set before the controller is built. The
        // folder goes only after the wait below, which lasts at most 500 times 10 ms, or five
        // seconds.
        host::fs::SetProcessBundlePath(b->folder.string());
        b->pads = std::make_unique<Tevra::CGamePadController>();
        Tevra::CGamePadController::SetInstance(b->pads.get());
        for (int i = 0; i < 500 && !b->pads->IsConnected(0); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::filesystem::remove_all(b->folder);
        return b;
    }();
    return bench;
}

void BM_SDLGameControllerGetAxis(benchmark::State& state)
{
    PadBench* b = Pad();
    if (!b->controller) {
        state.SkipWithError("no virtual controller");
        return;
    }
    for (auto _ : state) {
        int sum = 0;
        for (int axis = 0; axis < SDL_CONTROLLER_AXIS_MAX; ++axis)
            sum += SDL_GameControllerGetAxis(b->controller, SDL_GameControllerAxis(axis));
        sum += SDL_GameControllerGetButton(b->controller, SDL_CONTROLLER_BUTTON_A);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_SDLGameControllerGetAxis);

void BM_XInputGetState(benchmark::State& state)
{
    PadBench* b = Pad();
    if (!b->pads || !b->pads->IsConnected(0)) {
        state.SkipWithError("no pad");
        return;
    }
    // Values stored on the controller's thread all the while.
    std::atomic<bool> stop{false};
    std::thread feeder([&] {
        struct Store {
            Tevra::CGamePadController* pads;
            int32_t value;
        };
        for (int32_t v = 0; !stop; ++v) {
            // Each job is its own heap copy, freed by the unique_ptr in the callback, so it needs
            // nothing from this function's stack when it runs.
            auto* job = new Store{b->pads.get(), v};
            host::hid::HIDRunLoopPerform(
                b->pads->GetRunLoop(),
                [](void* p) {
                    std::unique_ptr<Store> s(static_cast<Store*>(p));
                    s->pads->WithConnectedRecord(0, [&](Tevra::GamePadRecord& r) {
                        // 0x10030 is 1 in the upper half and 48 in the lower, the profile's 1:48
                        // for LeftAxisX. The mask keeps values within 0 to 32767, so 32768 wraps
                        // to 0.
                        Tevra::CGamePadController::StoreValue(r, 0x10030, s->value & 0x7FFF, uint64_t(s->value));
                    });
                },
                job);
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    });
    XINPUT_STATE pad{};
    for (auto _ : state) {
        XInputGetState(0, &pad);
        benchmark::DoNotOptimize(pad);
    }
    // The feeder reads stop by reference, so it has to be joined before this function returns.
    stop = true;
    feeder.join();
}
BENCHMARK(BM_XInputGetState);

} // namespace
