/*
 * Declares the structures, error codes and state numbers that pass between a Direct3D 9 caller and
 * the emulated device. It is data only and builds on the base types of D3D9Types.h. Field order,
 * field widths and numeric values form the binary interface, so fields must not be reordered or
 * resized, nor constants renumbered.
 */
#pragma once

#include "Pellum/GdiObjects.h"
#include "Tevra/Source/Direct3D/D3D9Types.h"

// The published Direct3D 9 device types the emulated device serves.

struct D3DPRESENT_PARAMETERS {
    UINT BackBufferWidth;
    UINT BackBufferHeight;
    D3DFORMAT BackBufferFormat;
    UINT BackBufferCount;
    DWORD MultiSampleType;
    DWORD MultiSampleQuality;
    DWORD SwapEffect;
    HWND hDeviceWindow;
    BOOL Windowed;
    BOOL EnableAutoDepthStencil;
    D3DFORMAT AutoDepthStencilFormat;
    DWORD Flags;
    UINT FullScreen_RefreshRateInHz;
    UINT PresentationInterval;
};

struct D3DVIEWPORT9 {
    DWORD X;
    DWORD Y;
    DWORD Width;
    DWORD Height;
    float MinZ;
    float MaxZ;
};

// Holds two corners, unlike D3DVIEWPORT9 with its origin and size: x1 = 10 and x2 = 30 span a
// width of 20.
struct D3DRECT {
    LONG x1;
    LONG y1;
    LONG x2;
    LONG y2;
};

// Direct3D multiplies row vectors from the left, so m is indexed row first and a translation sits
// in m[3][0] to m[3][2].
struct D3DMATRIX {
    float m[4][4];
};

struct D3DCOLORVALUE {
    float r, g, b, a;
};

struct D3DVECTOR {
    float x, y, z;
};

struct D3DMATERIAL9 {
    D3DCOLORVALUE Diffuse;
    D3DCOLORVALUE Ambient;
    D3DCOLORVALUE Specular;
    D3DCOLORVALUE Emissive;
    float Power;
};

struct D3DLIGHT9 {
    DWORD Type;
    D3DCOLORVALUE Diffuse;
    D3DCOLORVALUE Specular;
    D3DCOLORVALUE Ambient;
    D3DVECTOR Position;
    D3DVECTOR Direction;
    float Range;
    float Falloff;
    float Attenuation0;
    float Attenuation1;
    float Attenuation2;
    float Theta;
    float Phi;
};

// One 16-bit output per 8-bit input level and channel: 3 x 256 x 2 = 1536 bytes.
struct D3DGAMMARAMP {
    WORD red[256];
    WORD green[256];
    WORD blue[256];
};

struct D3DRASTER_STATUS {
    BOOL InVBlank;
    UINT ScanLine;
};

struct D3DCLIPSTATUS9 {
    DWORD ClipUnion;
    DWORD ClipIntersection;
};

struct D3DDEVICE_CREATION_PARAMETERS {
    UINT AdapterOrdinal;
    DWORD DeviceType;
    HWND hFocusWindow;
    DWORD BehaviorFlags;
};

// Declared by name only, which is enough for pointers; code that reads fields or takes the size
// needs the full definitions.
struct D3DVERTEXELEMENT9;
struct D3DRECTPATCH_INFO;
struct D3DTRIPATCH_INFO;

// The literals exceed the positive range of a 32-bit LONG, so the casts are needed to keep them as
// negative failure codes.
constexpr LONG D3DERR_OUTOFVIDEOMEMORY = (LONG)0x8876017C;
constexpr LONG D3DERR_DEVICELOST = (LONG)0x88760868;
constexpr LONG D3DERR_CONFLICTINGRENDERSTATE = (LONG)0x88760821;
constexpr LONG kTvrE_OUTOFMEMORY = (LONG)0x80000002;
constexpr LONG kTvrE_INVALIDARG = (LONG)0x80000003;

// Single bits meant to be combined: 1 | 2 | 4 = 7 selects all three buffers.
enum : DWORD {
    D3DCLEAR_TARGET = 1,
    D3DCLEAR_ZBUFFER = 2,
    D3DCLEAR_STENCIL = 4,
};

constexpr DWORD D3DPRESENT_INTERVAL_IMMEDIATE = 0x80000000;

// Render states by number.
enum : DWORD {
    D3DRS_ZENABLE = 7,
    D3DRS_FILLMODE = 8,
    D3DRS_SHADEMODE = 9,
    D3DRS_ZWRITEENABLE = 14,
    D3DRS_ALPHATESTENABLE = 15,
    D3DRS_LASTPIXEL = 16,
    D3DRS_SRCBLEND = 19,
    D3DRS_DESTBLEND = 20,
    D3DRS_CULLMODE = 22,
    D3DRS_ZFUNC = 23,
    D3DRS_ALPHAREF = 24,
    D3DRS_ALPHAFUNC = 25,
    D3DRS_DITHERENABLE = 26,
    D3DRS_ALPHABLENDENABLE = 27,
    D3DRS_FOGENABLE = 28,
    D3DRS_SPECULARENABLE = 29,
    D3DRS_FOGCOLOR = 34,
    D3DRS_FOGTABLEMODE = 35,
    D3DRS_FOGSTART = 36,
    D3DRS_FOGEND = 37,
    D3DRS_FOGDENSITY = 38,
    D3DRS_RANGEFOGENABLE = 48,
    D3DRS_STENCILENABLE = 52,
    // Numbers 54 to 58 have no name here, so a switch over these names needs a default or numeric
    // ranges to catch them.
    D3DRS_STENCILFAIL = 53,
    D3DRS_STENCILWRITEMASK = 59,
    D3DRS_TEXTUREFACTOR = 60,
    D3DRS_LIGHTING = 137,
    D3DRS_AMBIENT = 139,
    D3DRS_FOGVERTEXMODE = 140,
    D3DRS_COLORVERTEX = 141,
    D3DRS_LOCALVIEWER = 142,
    D3DRS_NORMALIZENORMALS = 143,
    D3DRS_DIFFUSEMATERIALSOURCE = 145,
    D3DRS_SPECULARMATERIALSOURCE = 146,
    D3DRS_CLIPPLANEENABLE = 152,
    D3DRS_COLORWRITEENABLE = 168,
    D3DRS_SCISSORTESTENABLE = 174,
    D3DRS_ADAPTIVETESS_X = 180,
    D3DRS_ADAPTIVETESS_Z = 182,
    D3DRS_ADAPTIVETESS_W = 183,
    D3DRS_TWOSIDEDSTENCILMODE = 185,
    D3DRS_CCW_STENCILFAIL = 186,
    D3DRS_CCW_STENCILFUNC = 189,
    // 191 lies unnamed between these two, one number per render target from 1 to 3.
    D3DRS_COLORWRITEENABLE1 = 190,
    D3DRS_COLORWRITEENABLE3 = 192,
    D3DRS_SEPARATEALPHABLENDENABLE = 206,
};

// Texture-stage and sampler state types by number.
enum : DWORD {
    D3DTSS_COLOROP = 1,
    D3DTSS_COLORARG1 = 2,
    D3DTSS_COLORARG2 = 3,
    D3DTSS_ALPHAOP = 4,
    D3DTSS_ALPHAARG1 = 5,
    D3DTSS_ALPHAARG2 = 6,
    D3DTSS_TEXCOORDINDEX = 11,
    D3DTSS_TEXTURETRANSFORMFLAGS = 24,
    D3DTSS_COLORARG0 = 26,
    D3DTSS_ALPHAARG0 = 27,
    D3DTSS_RESULTARG = 28,
};
// Sampler numbers overlap the texture-stage numbers: 1 is both D3DTSS_COLOROP and
// D3DSAMP_ADDRESSU. A bare number is therefore ambiguous, and the two kinds must not share one
// table.
enum : DWORD {
    D3DSAMP_ADDRESSU = 1,
    D3DSAMP_BORDERCOLOR = 4,
    D3DSAMP_MAGFILTER = 5,
    D3DSAMP_MINFILTER = 6,
    D3DSAMP_MIPFILTER = 7,
    D3DSAMP_MIPMAPLODBIAS = 8,
    D3DSAMP_MAXMIPLEVEL = 9,
    D3DSAMP_MAXANISOTROPY = 10,
    D3DSAMP_SRGBTEXTURE = 11,
};
