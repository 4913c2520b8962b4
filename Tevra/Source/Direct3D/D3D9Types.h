/*
 * Supplies the base vocabulary of the Direct3D 9 emulation: result codes, pixel formats, resource
 * and lock flags, vertex format bits, and the structures that describe surfaces, display modes,
 * adapters and capabilities. There is no logic beyond MAKEFOURCC. Values and layouts match what
 * callers were built against, and static_assert pins the sizes of the two largest structures.
 */
#pragma once

#include "Pellum/WinTypes.h"
#include "platform/foundation/system/GeometryTypes.h"

#include <cstdint>

// The published Direct3D 9 types and constants the emulation serves.

#define MAKEFOURCC(a, b, c, d) \
    ((DWORD)(BYTE)(a) | ((DWORD)(BYTE)(b) << 8) | ((DWORD)(BYTE)(c) << 16) | ((DWORD)(BYTE)(d) << 24))

constexpr LONG D3D_OK = 0;
// The top bit marks failure, the next bits name the facility (0x876) and the low word holds the
// code, here 0x086A. D3D_OK is 0, so failures can be told by their sign in a 32-bit LONG.
constexpr LONG D3DERR_NOTAVAILABLE = (LONG)0x8876086A;
constexpr LONG D3DERR_INVALIDCALL = (LONG)0x8876086C;
constexpr LONG D3DERR_NOTFOUND = (LONG)0x88760866;
constexpr LONG D3D_E_POINTER = (LONG)0x80000005;

// A plain DWORD, not the enumeration, so a variable can hold codes without a name here and the
// compiler does not reject unknown ones.
typedef DWORD D3DFORMAT;
enum : DWORD {
    D3DFMT_UNKNOWN = 0,
    D3DFMT_R8G8B8 = 20,
    // Names run from the highest bits down: the 32-bit word is 0xAARRGGBB, which lies in
    // little-endian memory as B, G, R, A.
    D3DFMT_A8R8G8B8 = 21,
    D3DFMT_X8R8G8B8 = 22,
    D3DFMT_R5G6B5 = 23,
    D3DFMT_X1R5G5B5 = 24,
    D3DFMT_A1R5G5B5 = 25,
    D3DFMT_A4R4G4B4 = 26,
    D3DFMT_R3G3B2 = 27,
    D3DFMT_A8 = 28,
    D3DFMT_A8R3G3B2 = 29,
    D3DFMT_X4R4G4B4 = 30,
    D3DFMT_A2B10G10R10 = 31,
    // Red and blue trade places against D3DFMT_A8R8G8B8, so little-endian memory holds R, G, B, A.
    D3DFMT_A8B8G8R8 = 32,
    D3DFMT_X8B8G8R8 = 33,
    D3DFMT_G16R16 = 34,
    D3DFMT_A2R10G10B10 = 35,
    D3DFMT_A16B16G16R16 = 36,
    D3DFMT_A8P8 = 40,
    D3DFMT_P8 = 41,
    D3DFMT_L8 = 50,
    D3DFMT_A8L8 = 51,
    D3DFMT_A4L4 = 52,
    D3DFMT_V8U8 = 60,
    D3DFMT_L6V5U5 = 61,
    D3DFMT_X8L8V8U8 = 62,
    D3DFMT_Q8W8V8U8 = 63,
    D3DFMT_V16U16 = 64,
    D3DFMT_A2W10V10U10 = 67,
    D3DFMT_D16_LOCKABLE = 70,
    D3DFMT_D32 = 71,
    D3DFMT_D15S1 = 73,
    D3DFMT_D24S8 = 75,
    D3DFMT_D24X8 = 77,
    D3DFMT_D24X4S4 = 79,
    D3DFMT_D16 = 80,
    // These three describe the contents of vertex and index buffers, not pixels.
    D3DFMT_VERTEXDATA = 100,
    D3DFMT_INDEX16 = 101,
    D3DFMT_INDEX32 = 102,
    D3DFMT_R16F = 111,
    D3DFMT_G16R16F = 112,
    D3DFMT_A16B16G16R16F = 113,
    D3DFMT_R32F = 114,
    D3DFMT_G32R32F = 115,
    D3DFMT_A32B32G32R32F = 116,
    D3DFMT_CxV8U8 = 117,
    // The first character lands in the lowest byte, giving 0x31545844 here. Such codes lie far
    // above the numbered formats, which end at 117, so the two groups cannot collide.
    D3DFMT_DXT1 = MAKEFOURCC('D', 'X', 'T', '1'),
    // DXT2 and DXT4 share the block layouts of DXT3 and DXT5; they differ only in declaring the
    // colours premultiplied by alpha.
    D3DFMT_DXT2 = MAKEFOURCC('D', 'X', 'T', '2'),
    D3DFMT_DXT3 = MAKEFOURCC('D', 'X', 'T', '3'),
    D3DFMT_DXT4 = MAKEFOURCC('D', 'X', 'T', '4'),
    D3DFMT_DXT5 = MAKEFOURCC('D', 'X', 'T', '5'),
    D3DFMT_UYVY = MAKEFOURCC('U', 'Y', 'V', 'Y'),
    D3DFMT_YUY2 = MAKEFOURCC('Y', 'U', 'Y', '2'),
    D3DFMT_DF16 = MAKEFOURCC('D', 'F', '1', '6'),
    D3DFMT_DF24 = MAKEFOURCC('D', 'F', '2', '4'),
    D3DFMT_INTZ = MAKEFOURCC('I', 'N', 'T', 'Z'),
    D3DFMT_NVDB = MAKEFOURCC('N', 'V', 'D', 'B'),
    D3DFMT_NULL = MAKEFOURCC('N', 'U', 'L', 'L'),
};

enum : DWORD {
    D3DDEVTYPE_HAL = 1,
    D3DDEVTYPE_REF = 2,
    D3DDEVTYPE_SW = 3,
};

enum : DWORD {
    D3DRTYPE_SURFACE = 1,
    D3DRTYPE_VOLUME = 2,
    D3DRTYPE_TEXTURE = 3,
    D3DRTYPE_VOLUMETEXTURE = 4,
    D3DRTYPE_CUBETEXTURE = 5,
    D3DRTYPE_VERTEXBUFFER = 6,
    D3DRTYPE_INDEXBUFFER = 7,
};

enum : DWORD {
    D3DUSAGE_RENDERTARGET = 1,
    D3DUSAGE_DEPTHSTENCIL = 2,
    D3DUSAGE_DYNAMIC = 0x200,
};

// These are alternatives, not bits. Because the default pool is 0, a zeroed descriptor already
// names it.
enum : DWORD {
    D3DPOOL_DEFAULT = 0,
    D3DPOOL_MANAGED = 1,
    D3DPOOL_SYSTEMMEM = 2,
    D3DPOOL_SCRATCH = 3,
};

enum : DWORD {
    D3DLOCK_READONLY = 0x10,
    D3DLOCK_NO_DIRTY_UPDATE = 0x8000,
};

// Fixed-function vertex format bits.
enum : DWORD {
    // Position kinds are values of one field, not separate flags: D3DFVF_XYZB1 (6) contains the
    // bits of both D3DFVF_XYZ (2) and D3DFVF_XYZRHW (4). Mask first and compare for equality;
    // testing single bits mistakes one kind for another.
    D3DFVF_POSITION_MASK = 0x400E,
    D3DFVF_XYZ = 0x002,
    D3DFVF_XYZRHW = 0x004,
    D3DFVF_XYZB1 = 0x006,
    D3DFVF_XYZB2 = 0x008,
    D3DFVF_XYZB3 = 0x00A,
    D3DFVF_XYZB4 = 0x00C,
    D3DFVF_XYZB5 = 0x00E,
    D3DFVF_XYZW = 0x4002,
    D3DFVF_NORMAL = 0x010,
    D3DFVF_PSIZE = 0x020,
    D3DFVF_DIFFUSE = 0x040,
    D3DFVF_SPECULAR = 0x080,
    // The count is (format & 0xF00) >> 8. For example, 0x212 means position, normal and two
    // texture coordinate sets.
    D3DFVF_TEXCOUNT_MASK = 0xF00,
    D3DFVF_TEXCOUNT_SHIFT = 8,
    D3DFVF_TEX1 = 0x100,
    D3DFVF_TEX2 = 0x200,
};

struct D3DSURFACE_DESC {
    D3DFORMAT Format;
    DWORD Type;
    DWORD Usage;
    DWORD Pool;
    DWORD MultiSampleType;
    DWORD MultiSampleQuality;
    UINT Width;
    UINT Height;
};

// Pitch is the byte distance between rows and may exceed the pixel data of a row, so row y starts
// at pBits + y * Pitch bytes. For DXT formats a row is a row of 4 x 4 blocks.
struct D3DLOCKED_RECT {
    INT Pitch;
    void* pBits;
};

struct D3DDISPLAYMODE {
    UINT Width;
    UINT Height;
    UINT RefreshRate;
    D3DFORMAT Format;
};

#pragma pack(push, 4)
// The fields add up to 1100 bytes. With natural 8-byte alignment, DriverVersion would force the
// total up to 1104, so the packing of 4 is what keeps the size.
struct D3DADAPTER_IDENTIFIER9 {
    char Driver[512];
    char Description[512];
    char DeviceName[32];
    int64_t DriverVersion;
    DWORD VendorId;
    DWORD DeviceId;
    DWORD SubSysId;
    DWORD Revision;
    BYTE DeviceIdentifier[16];
    DWORD WHQLLevel;
};
#pragma pack(pop)
static_assert(sizeof(D3DADAPTER_IDENTIFIER9) == 1100);

struct D3DVSHADERCAPS2_0 {
    DWORD Caps;
    INT DynamicFlowControlDepth;
    INT NumTemps;
    INT StaticFlowControlDepth;
};

struct D3DPSHADERCAPS2_0 {
    DWORD Caps;
    INT DynamicFlowControlDepth;
    INT NumTemps;
    INT StaticFlowControlDepth;
    INT NumInstructionSlots;
};

// Made of 4-byte fields throughout: 62 before the nested structures, 16 and 20 bytes in those, and
// 5 fields after them, 304 bytes in all.
struct D3DCAPS9 {
    DWORD DeviceType;
    UINT AdapterOrdinal;
    DWORD Caps;
    DWORD Caps2;
    DWORD Caps3;
    DWORD PresentationIntervals;
    DWORD CursorCaps;
    DWORD DevCaps;
    DWORD PrimitiveMiscCaps;
    DWORD RasterCaps;
    DWORD ZCmpCaps;
    DWORD SrcBlendCaps;
    DWORD DestBlendCaps;
    DWORD AlphaCmpCaps;
    DWORD ShadeCaps;
    DWORD TextureCaps;
    DWORD TextureFilterCaps;
    DWORD CubeTextureFilterCaps;
    DWORD VolumeTextureFilterCaps;
    DWORD TextureAddressCaps;
    DWORD VolumeTextureAddressCaps;
    DWORD LineCaps;
    DWORD MaxTextureWidth;
    DWORD MaxTextureHeight;
    DWORD MaxVolumeExtent;
    DWORD MaxTextureRepeat;
    DWORD MaxTextureAspectRatio;
    DWORD MaxAnisotropy;
    float MaxVertexW;
    float GuardBandLeft;
    float GuardBandTop;
    float GuardBandRight;
    float GuardBandBottom;
    float ExtentsAdjust;
    DWORD StencilCaps;
    DWORD FVFCaps;
    DWORD TextureOpCaps;
    DWORD MaxTextureBlendStages;
    DWORD MaxSimultaneousTextures;
    DWORD VertexProcessingCaps;
    DWORD MaxActiveLights;
    DWORD MaxUserClipPlanes;
    DWORD MaxVertexBlendMatrices;
    DWORD MaxVertexBlendMatrixIndex;
    float MaxPointSize;
    DWORD MaxPrimitiveCount;
    DWORD MaxVertexIndex;
    DWORD MaxStreams;
    DWORD MaxStreamStride;
    // Shader versions carry a tag in the high word, then major and minor bytes: vertex shader 3.0
    // is 0xFFFE0300, pixel shader 3.0 is 0xFFFF0300. Within one kind, a larger number is a later
    // version.
    DWORD VertexShaderVersion;
    DWORD MaxVertexShaderConst;
    DWORD PixelShaderVersion;
    float PixelShader1xMaxValue;
    DWORD DevCaps2;
    float MaxNpatchTessellationLevel;
    // Keeps its place at offset 220 so that the fields after it stay where callers read them.
    DWORD Reserved5;
    UINT MasterAdapterOrdinal;
    UINT AdapterOrdinalInGroup;
    UINT NumberOfAdaptersInGroup;
    DWORD DeclTypes;
    DWORD NumSimultaneousRTs;
    DWORD StretchRectFilterCaps;
    D3DVSHADERCAPS2_0 VS20Caps;
    D3DPSHADERCAPS2_0 PS20Caps;
    DWORD VertexTextureFilterCaps;
    DWORD MaxVShaderInstructionsExecuted;
    DWORD MaxPShaderInstructionsExecuted;
    DWORD MaxVertexShader30InstructionSlots;
    DWORD MaxPixelShader30InstructionSlots;
};
static_assert(sizeof(D3DCAPS9) == 304);
