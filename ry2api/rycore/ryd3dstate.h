#pragma once

// The engine's Direct3D state: the Direct3D object, the device, what the
// adapter reports, and the desktop and current screen shapes.

#include "Tevra/Source/Direct3D/D3D9DeviceTypes.h"
#include "Tevra/Source/Direct3D/D3D9Types.h"

#include <cstdint>

namespace Tevra {
class IDirect3D9;
class IDirect3DDevice9;
} // namespace Tevra

struct RyD3DState {
    Tevra::IDirect3D9* d3d;
    Tevra::IDirect3DDevice9* device;
    D3DCAPS9 caps;
    D3DPRESENT_PARAMETERS presentParameters;
    // 8-aligned: its 64-bit driver version is read in place.
    alignas(8) D3DADAPTER_IDENTIFIER9 identifier;
    D3DDISPLAYMODE displayMode;
    // Shape classes: 0 4:3, 1 16:9, 2 16:10.
    int32_t desktopAspectClass;
    float desktopAspectRatio;
    int32_t aspectClass; // follows the window's client size
    float aspectRatio;
    int32_t adapter;
};

extern RyD3DState RyD3D;

// Clears the state: no object, no device, adapter -1, both shape pairs (4/3, 0).
void RyD3DStateInit(RyD3DState* state);

// 1 shader model 1.1, 2 1.4, 3 2.0, 4 2.a, 5 2.b, 6 3.0; 0 before the check.
extern int32_t RyShaderModelLevel;
extern uint8_t RyIntelWorkaround;
extern uint8_t RyAtiWorkaround;
extern uint8_t RyShaderModelChecked;
// Set by start-up when the level is above 5.
extern uint8_t RyShaderModel3;

// The screen shape of a width and height: 0 4:3, 1 16:9, 2 16:10.
int32_t RyAspectClassOf(uint32_t width, uint32_t height);
