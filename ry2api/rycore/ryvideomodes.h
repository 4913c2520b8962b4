#pragma once

// The video options: the offered display modes, the chosen one, the device
// start and the options screen's stepping and change test.

#include "Tevra/Source/Direct3D/D3D9DeviceTypes.h"
#include "Tevra/Source/Direct3D/D3D9Types.h"

#include <cstdint>

namespace Tevra {
class IDirect3D9;
class IDirect3DVertexDeclaration9;
} // namespace Tevra

struct RyVideoOptions {
    Tevra::IDirect3D9* d3d;
    D3DPRESENT_PARAMETERS* presentParameters;
    int32_t modeCount;
    D3DDISPLAYMODE* modes; // sorted; refresh rates in whole hertz
    int32_t appliedIndex;
    int32_t currentIndex;
    uint8_t windowed;
    uint8_t pendingVerticalSync, appliedVerticalSync;
    int32_t pendingFsaa, appliedFsaa;
    uint16_t pendingOption, appliedOption;
    Tevra::IDirect3DVertexDeclaration9* declarations[2];
    int32_t appliedAspectRatio; // taken at the mode choice and each apply
    // The settings in force before the last apply; revert brings them back.
    struct RevertPoint {
        uint8_t valid, windowed, verticalSync;
        int32_t modeIndex, fsaa, aspectRatio;
    } revert;
};

extern RyVideoOptions RyVideo;

// The refresh word of the Direct3D layer in whole hertz.
uint32_t RyRefreshHertz(uint32_t packed);
int RyVideoModeCompare(const void* a, const void* b);
// Steps 1 to 9: the list, the chosen mode and the pending values.
void RyVideoModesChoose(RyVideoOptions* options);
// The list and choice, then the device and the options screen's states.
void RyVideoModesBuild(RyVideoOptions* options);
void RyVideoModeNextSize(RyVideoOptions* options);
void RyVideoModePrevSize(RyVideoOptions* options);
void RyVideoModeNextRefresh(RyVideoOptions* options);
void RyVideoModePrevRefresh(RyVideoOptions* options);
int RyVideoOptionsChanged(const RyVideoOptions* options);
// The same steps under the display object's names.
inline void RyDisplayNextResolution(RyVideoOptions* options) { RyVideoModeNextSize(options); }
inline void RyDisplayPrevResolution(RyVideoOptions* options) { RyVideoModePrevSize(options); }
inline void RyDisplayNextRefresh(RyVideoOptions* options) { RyVideoModeNextRefresh(options); }
inline void RyDisplayPrevRefresh(RyVideoOptions* options) { RyVideoModePrevRefresh(options); }
inline int RyDisplayIsChangePending(const RyVideoOptions* options) { return RyVideoOptionsChanged(options); }
// Makes pending the mode nearest in width, then in height among those, then
// in refresh rate (when not 0); the last in the list wins a tie. Windowed,
// the chosen mode takes the requested size.
void RyDisplayFindMode(RyVideoOptions* options, uint32_t width, uint32_t height, uint32_t refresh);
// Resets the device with the pending settings, records those in force
// before as the revert point, writes the settings file and refreshes the
// options screens' copy. The flag is passed through to the device reset.
void RyDisplayApply(RyVideoOptions* options, int flag);
// Makes the revert point pending again and applies it; nothing without one.
void RyDisplayRevert(RyVideoOptions* options);
float RyGetAspectRatio();
// The ratio the display layer measured (aspect setting 3).
extern float RyDisplayMeasuredRatio;
