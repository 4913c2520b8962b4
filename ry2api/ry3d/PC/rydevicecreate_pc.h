#pragma once

// The display device's life: creation with retries and a 640 x 480 fallback,
// resets after a settings change or a loss, the restore of what a reset
// destroys, and Present with its loss handling. Runs on the main thread
// (creation, reset) and the render thread (Present), under the render
// critical section and an OpenGL-context section.

#include "ry2api/ry3d/PC/rydevice_pc.h"

#include "Pellum/IUnknown.h"
#include "Pellum/WinTypes.h"

#include <cstdint>

namespace Tevra {
class IDirect3DVertexBuffer9;
}

constexpr int RY_DISPLAY_MODES_MAX = 128;
constexpr int RY_DYNAMIC_VB_SLOTS = 32;
constexpr uint32_t RY_SHADOW_VOLUME_VB_BYTES = 240000;

// One entry of the display-mode table.
struct RyDisplayMode {
    uint32_t width;
    uint32_t height;
    uint32_t refreshRate;
    D3DFORMAT format;
};

// The requested settings and the copy saved at each create or reset.
struct RyDeviceSettings {
    uint8_t windowed = 1;
    int32_t modeIndex = 0;
    uint8_t verticalSync = 0;
    int32_t multisampleIndex = 0;
    uint16_t extra = 0;
    int32_t aspectSetting = 0; // saved copy only
};

// A dynamic vertex buffer that a reset re-creates with its recorded size.
struct RyDynamicVBSlot {
    uint8_t inUse = 0;
    uint32_t bytes = 0;
    Tevra::IDirect3DVertexBuffer9* buffer = nullptr;
};

// What device creation keeps beside the device record: the fields of the
// display device that the target and binding code does not use.
struct RyDisplayDevice {
    uint32_t creatingThreadId = 0;
    D3DCAPS9 caps = {};
    D3DPRESENT_PARAMETERS presentParameters = {};
    uint32_t adapter = 0;
    alignas(8) D3DADAPTER_IDENTIFIER9 identifier = {}; // its driver version is written as a 64-bit word
    uint32_t deviceType = 1; // HAL
    uint32_t behaviourFlags = 0;
    uint8_t forceSoftwareVertexProcessing = 0;
    HRESULT lastPresentResult = 0;
    uint32_t presentCount = 0;
    HWND window = nullptr;   // Present's window when the caller gives none; the game window
    uint8_t verticalSync = 0;
    int32_t modeCount = 0;
    RyDisplayMode modes[RY_DISPLAY_MODES_MAX] = {};
    int32_t modeInUse = 0;
    float aspectRatio = 4.0f / 3.0f; // the class is the device record's aspectClass
    uint8_t multisampleProbed = 0;
    int32_t multisampleTable[RY_MULTISAMPLE_LEVELS] = {}; // highest quality, -1 unsupported
    RyDeviceSettings requested;
    RyDeviceSettings saved;
    int32_t surfaceFormat[6] = {};
    char message[1024] = {};

    // Engine words read here.
    uint8_t resetAllowed = 1;       // 0: later calls reset nothing
    uint8_t forceVerticalSync = 0;  // the settings-override object reports on
    int32_t multiGpuCount = 0;
    uint8_t fresh = 0;              // the last create or reset counts as fresh

    Tevra::IDirect3DVertexBuffer9* shadowVolumeBuffer = nullptr;
    RyDynamicVBSlot dynamicBuffers[RY_DYNAMIC_VB_SLOTS];
    // A windowed request's size while the mode table holds no mode to carry it.
    uint32_t windowedSize[2] = {};
};

extern RyDisplayDevice ryDisplayDevice;

// The engine's effective aspect (0 4:3, 1 16:9, 2 16:10): the AspectRatio
// setting, or the detected class when the setting is 3.
extern int32_t ryEffectiveAspect;

// Sleeps between refused creations (500 ms); tests replace it.
extern void (*ryDeviceRetrySleep)(uint32_t milliseconds);

// Creates the device on the first call and resets it on later ones. Returns
// false when no device could be made (after the fatal report).
bool RyDeviceCreateOrReset(RYDEVICE* record, int placement);
inline bool RyDeviceCreate(RYDEVICE* record, int placement) { return RyDeviceCreateOrReset(record, placement); }
inline bool RyDeviceReset(RYDEVICE* record, int placement) { return RyDeviceCreateOrReset(record, placement); }

// Re-creates what a reset destroyed; full is 1 after a reset that followed a
// successful cooperative-level test.
void RyDeviceRestore(int full);
// Tells the size-dependent targets the new screen size.
void RyDeviceNotifyResize();
// Copies the saved settings back and resets.
void RyDeviceRevertSettings(RYDEVICE* record);
// Picks the nearest display mode and resets.
void RyDeviceSetMode(uint32_t width, uint32_t height, uint32_t refresh, int windowed, int placement);
// Presents; a lost device is reset when it can be, other failures close the game window.
void RyDevicePresent(RYDEVICE* record, const RECT* source, const RECT* destination, HWND window,
                     const void* dirty);
inline void RyRenderPresent(RYDEVICE* record, const RECT* source, const RECT* destination, HWND window,
                            const void* dirty)
{
    RyDevicePresent(record, source, destination, window, dirty);
}

// The multisample index chosen for a request: the request when its entry is
// supported, else the index in use when supported, else 0.
int32_t RyDeviceChooseMultisample(const int32_t table[RY_MULTISAMPLE_LEVELS], int32_t requested, int32_t inUse);
// The mode nearest a width, then a height, then (when refresh is non-zero) a
// refresh; later entries win ties. 0 for an empty table.
int32_t RyDeviceNearestMode(const RyDisplayMode* modes, int32_t count, uint32_t width, uint32_t height,
                            uint32_t refresh);
