/*
 * Answers the Direct3D 9 factory's questions from the OpenGL capability table, the display layer
 * and the user's settings. Direct3DCreate9 brings up the shared system and hands out a
 * TvrDirect3D9 holding one reference. The object keeps no answers of its own, so capabilities,
 * modes and formats are looked up again on each call. Adapter 0 is the one adapter, and the format
 * and match checks share CheckAdapter for their first refusal. CreateDevice passes its arguments
 * on to TvrCreateDevice with this factory as owner.
 */
#include "Tevra/Source/Direct3D/TvrDirect3D9.h"

#include "Tevra/Source/Direct3D/GLCaps.h"
#include "Tevra/Source/Direct3D/OpenGLUtil.h"
#include "Tevra/Source/Direct3D/TvrAdapter.h"
#include "Tevra/Source/Direct3D/TvrSettings.h"
#include "Tevra/Source/Direct3D/TvrSystem.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace Tevra {

// A namespace-scope const would be local to this source file; the extern declaration in the header
// gives it external linkage, so that include has to stay.
const IID IID_IDirect3D9 = {0x81BDCBCA, 0x64D4, 0x426D, {0xAE, 0x8D, 0xAD, 0x01, 0x47, 0xF4, 0x27, 0x5C}};

namespace {

// An index for GLCapsGetFloat, not an anisotropy level.
constexpr unsigned kFloatMaxAnisotropy = 1;

// INVALIDCALL for an adapter other than 0, NOTAVAILABLE for a type other
// than the hardware one, else D3D_OK.
HRESULT CheckAdapter(UINT adapter, DWORD deviceType)
{
    // The adapter is tested before the type, so adapter 1 with a software type answers INVALIDCALL
    // rather than NOTAVAILABLE.
    if (adapter != 0)
        return D3DERR_INVALIDCALL;
    if (deviceType != D3DDEVTYPE_HAL)
        return D3DERR_NOTAVAILABLE;
    return D3D_OK;
}

// Formats accepted for both the display and the back buffer. R5G6B5 is not among them, although
// the mode list accepts it as a 16-bit filter.
bool IsDisplayFormat(D3DFORMAT format)
{
    return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8 || format == D3DFMT_X1R5G5B5 ||
           format == D3DFMT_A1R5G5B5;
}

} // namespace

HRESULT TvrDirect3D9::QueryInterface(REFIID iid, void** out)
{
    if (!out)
        return kTvrE_POINTER;
    // An unknown interface leaves *out as the caller had it and adds no reference.
    if (!(iid == IID_IDirect3D9))
        return E_NOINTERFACE;
    // The reference belongs to the caller. The cast matters because the class has two bases: a
    // void pointer must hold the address of the IDirect3D9 part for its virtual calls to work.
    AddRef();
    *out = static_cast<IDirect3D9*>(this);
    return D3D_OK;
}

HRESULT TvrDirect3D9::RegisterSoftwareDevice(void*)
{
    return D3DERR_INVALIDCALL;
}

UINT TvrDirect3D9::GetAdapterCount()
{
    return 1;
}

HRESULT TvrDirect3D9::GetAdapterIdentifier(UINT adapter, DWORD, D3DADAPTER_IDENTIFIER9* identifier)
{
    if (adapter != 0 || !identifier)
        return D3DERR_INVALIDCALL;
    // Clears the fields that the call below does not fill, such as WHQLLevel.
    std::memset(identifier, 0, sizeof(*identifier));
    FillAdapterIdentifier(identifier->Driver, sizeof(identifier->Driver), identifier->Description,
                          sizeof(identifier->Description), identifier->DeviceName, sizeof(identifier->DeviceName),
                          &identifier->VendorId, &identifier->DeviceId, &identifier->Revision,
                          &identifier->SubSysId, &identifier->DriverVersion);
    return D3D_OK;
}

UINT TvrDirect3D9::GetAdapterModeCount(UINT adapter, D3DFORMAT format)
{
    return adapter == 0 ? GetDisplayModeCount(adapter, format) : 0;
}

HRESULT TvrDirect3D9::EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* out)
{
    if (adapter != 0 || !out)
        return D3DERR_INVALIDCALL;
    DisplayModeRecord record;
    // Any nonzero status, such as an index past the end or no display module, becomes INVALIDCALL,
    // and *out stays unwritten.
    if (GetListedDisplayMode(adapter, mode, format, &record) != 0)
        return D3DERR_INVALIDCALL;
    out->Width = UINT(record.width);
    out->Height = UINT(record.height);
    // Packed, the rate carries the low eight mode flags as well; unpacked, the fraction is
    // dropped, so 59.94 gives 59, and a rate of zero or less gives 0.
    if (TvrGetPackRefreshRate())
        out->RefreshRate = DisplayPackRefreshRate(record.refresh, record.flags & 0xFF);
    else
        out->RefreshRate = record.refresh > 0 ? UINT(record.refresh) : 0;
    // Every depth other than 32 is reported as X1R5G5B5, 8-bit modes included.
    out->Format = record.depth == 32 ? D3DFMT_X8R8G8B8 : D3DFMT_X1R5G5B5;
    return D3D_OK;
}

HRESULT TvrDirect3D9::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* out)
{
    // The index 0xFFFFFFFF asks for the current mode instead of a listed one. Null and adapter
    // checks are left to EnumAdapterModes.
    return EnumAdapterModes(adapter, D3DFMT_X8R8G8B8, 0xFFFFFFFFu, out);
}

HRESULT TvrDirect3D9::CheckDeviceType(UINT adapter, DWORD deviceType, D3DFORMAT adapterFormat,
                                      D3DFORMAT backBufferFormat, BOOL)
{
    if (HRESULT result = CheckAdapter(adapter, deviceType); result != D3D_OK)
        return result;
    return IsDisplayFormat(adapterFormat) && IsDisplayFormat(backBufferFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT TvrDirect3D9::CheckDeviceFormat(UINT adapter, DWORD deviceType, D3DFORMAT, DWORD usage,
                                        DWORD resourceType, D3DFORMAT checkFormat)
{
    if (HRESULT result = CheckAdapter(adapter, deviceType); result != D3D_OK)
        return result;
    const TvrFormat code = TvrFormatFromD3D(checkFormat);
    if (resourceType == D3DRTYPE_SURFACE) {
        // Usage is compared as a whole, not bit by bit: RENDERTARGET combined with DYNAMIC misses
        // this branch and is refused below.
        if (usage == D3DUSAGE_RENDERTARGET || usage == D3DUSAGE_DEPTHSTENCIL)
            return IsDepthFormatSupported(code) ? D3D_OK : D3DERR_NOTAVAILABLE;
        // With other usages a surface passes for NVDB alone, and then just when the depth-bounds
        // capability is set.
        return checkFormat == D3DFMT_NVDB && GLCapsGet(kGLCapDepthBounds) ? D3D_OK : D3DERR_NOTAVAILABLE;
    }
    if (resourceType == D3DRTYPE_TEXTURE)
        return IsSupportedTextureFormat(code) ? D3D_OK : D3DERR_NOTAVAILABLE;
    return D3DERR_NOTAVAILABLE;
}

HRESULT TvrDirect3D9::CheckDeviceMultiSampleType(UINT adapter, DWORD deviceType, D3DFORMAT, BOOL, DWORD, DWORD*)
{
    return CheckAdapter(adapter, deviceType);
}

HRESULT TvrDirect3D9::CheckDepthStencilMatch(UINT adapter, DWORD deviceType, D3DFORMAT, D3DFORMAT, D3DFORMAT)
{
    return CheckAdapter(adapter, deviceType);
}

HRESULT TvrDirect3D9::CheckDeviceFormatConversion(UINT, DWORD, D3DFORMAT, D3DFORMAT)
{
    // Answers yes without looking at its arguments, even the adapter.
    return D3D_OK;
}

HRESULT TvrDirect3D9::GetDeviceCaps(UINT adapter, DWORD deviceType, D3DCAPS9* caps)
{
    if (adapter != 0 || !caps)
        return D3DERR_INVALIDCALL;
    // Zeroing first makes every capability not assigned below read as unsupported.
    std::memset(caps, 0, sizeof(*caps));
    // The device type is echoed without a check, unlike in the Check methods.
    caps->DeviceType = deviceType;
    caps->Caps2 = 0;
    caps->Caps3 = 0x20;
    caps->PresentationIntervals = 0x8000000F;
    caps->DevCaps = 0x91000;
    caps->PrimitiveMiscCaps = 0x280;
    caps->RasterCaps = 0x7732191;
    caps->SrcBlendCaps = 0x7FF;
    caps->DestBlendCaps = 0x7FF;
    caps->TextureCaps = 0x14805;
    caps->TextureFilterCaps = 0x1F031F00;
    uint32_t maxSize = 0;
    // The setting replaces OpenGL's limit outright; it is not clamped to it.
    if (!TvrReadConfigDWORD("MaxTextureSize", &maxSize))
        maxSize = uint32_t(GLGetInteger(GL_MAX_TEXTURE_SIZE));
    caps->MaxTextureWidth = maxSize;
    caps->MaxTextureHeight = maxSize;
    const float anisotropy = GLCapsGetFloat(kFloatMaxAnisotropy);
    // Guards the conversion, since turning a negative float into an unsigned integer is undefined.
    caps->MaxAnisotropy = anisotropy > 0 ? DWORD(anisotropy) : 0;
    caps->StencilCaps = 0xFF | (GLCapsGet(kGLCapSeparateStencil) ? 0x100 : 0);
    caps->TextureOpCaps = 0x208BBFF;
    if (GLIsExtensionSupported("GL_ATI_texture_env_combine3"))
        caps->TextureOpCaps |= 0x1000000;
    bool setting = false;
    // Runs after the extension test so that the setting wins both ways: true gives 0x308BBFF even
    // without the extension, false gives 0x208BBFF even with it.
    if (TvrReadConfigBool("ATI_texture_env_combine3", &setting)) {
        if (setting)
            caps->TextureOpCaps |= 0x1000000;
        else
            caps->TextureOpCaps &= ~0x1000000u;
    }
    caps->MaxTextureBlendStages = 8;
    // Clamped before the cast, as -1 would otherwise become 4294967295 units.
    caps->MaxSimultaneousTextures = DWORD(std::max<int32_t>(GLGetMaxTextureUnits(), 0));
    // This setting can only take units away; true leaves the count alone.
    if (TvrReadConfigBool("GL_ARB_multitexture", &setting) && !setting)
        caps->MaxSimultaneousTextures = 0;
    caps->MaxPrimitiveCount = 0x7FFF;
    caps->MaxVertexIndex = 0x7FFF;
    caps->MaxStreamStride = 0x7FFF;
    caps->MaxStreams = 8;
    caps->VertexShaderVersion = 0xFFFE0300;
    // The default is stored first and the setting written over it, so the default remains when
    // there is no setting.
    TvrReadConfigDWORD("D3DVertexShaderVersion", &caps->VertexShaderVersion);
    caps->MaxVertexShaderConst = 256;
    caps->PixelShaderVersion = 0xFFFF0300;
    TvrReadConfigDWORD("D3DPixelShaderVersion", &caps->PixelShaderVersion);
    caps->DevCaps2 = 0x51;
    caps->DeclTypes = 0x3F | (GLCapsGet(kGLCapHalfFloatVertex) ? 0x300 : 0);
    caps->NumSimultaneousRTs = DWORD(std::max<int32_t>(GLCapsGetInt(kGLLimitMaxDrawBuffers), 0));
    caps->StretchRectFilterCaps = 0x3000300;
    caps->PS20Caps.NumInstructionSlots = 128;
    return D3D_OK;
}

HANDLE TvrDirect3D9::GetAdapterMonitor(UINT)
{
    return nullptr;
}

HRESULT TvrDirect3D9::CreateDevice(UINT adapter, DWORD deviceType, HWND focusWindow, DWORD behaviorFlags,
                                   D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device)
{
    // The one argument checked here; the others go to TvrCreateDevice as they are.
    if (!device)
        return D3DERR_INVALIDCALL;
    return TvrCreateDevice(this, adapter, deviceType, focusWindow, behaviorFlags, parameters, device);
}

} // namespace Tevra

Tevra::IDirect3D9* Direct3DCreate9(UINT sdkVersion)
{
    // Tested before the system is touched, so a wrong version has no side effects.
    if (sdkVersion != 32)
        return nullptr;
    Tevra::TvrGetSystem();
    auto* object = new (std::nothrow) Tevra::TvrDirect3D9();
    if (!object)
        return nullptr;
    // A new object counts zero references; this one is the caller's, and the matching Release
    // brings the count back to zero.
    object->AddRef();
    return object;
}
