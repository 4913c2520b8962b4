#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"

#include "Tevra/Source/Direct3D/TvrDeviceHelpers.h"
#include "platform/foundation/system/Pending.h"

namespace Tevra {

using namespace device;

HRESULT TvrDirect3DDevice9::CreateVertexShader(const DWORD* code, IDirect3DVertexShader9** out)
{
    if (out)
        *out = nullptr;
    if (!code || !out)
        return D3DERR_INVALIDCALL;
    PENDING("TvrDirect3DVertexShader9");
    return D3DERR_INVALIDCALL;
}

HRESULT TvrDirect3DDevice9::CreatePixelShader(const DWORD* code, IDirect3DPixelShader9** out)
{
    if (out)
        *out = nullptr;
    if (!code || !out)
        return D3DERR_INVALIDCALL;
    PENDING("TvrDirect3DPixelShader9");
    return D3DERR_INVALIDCALL;
}


void TvrDirect3DDevice9::UpdateProgrammablePath()
{
    // No vertex shader can be set yet, so every draw takes the fixed-function path.
    const bool vertexShader = false;
    if (!vertexShader || (fvf_ != 0 && (fvf_ & 0x004)))
        useProgrammablePath_ = false;
    else if (declaration_)
        useProgrammablePath_ = !declarationPreTransformed_;
    else
        useProgrammablePath_ = true;
}


HRESULT TvrDirect3DDevice9::SetVertexShader(IDirect3DVertexShader9*)
{
    PENDING("TvrDirect3DDevice9::SetVertexShader");
    return D3DERR_INVALIDCALL;
}

HRESULT TvrDirect3DDevice9::GetVertexShader(IDirect3DVertexShader9** out)
{
    return StoreNone(out);
}

HRESULT TvrDirect3DDevice9::SetPixelShader(IDirect3DPixelShader9*)
{
    PENDING("TvrDirect3DDevice9::SetPixelShader");
    return D3DERR_INVALIDCALL;
}

HRESULT TvrDirect3DDevice9::GetPixelShader(IDirect3DPixelShader9** out)
{
    return StoreNone(out);
}

HRESULT TvrDirect3DDevice9::SetVertexShaderConstantF(UINT, const float*, UINT)
{
    PENDING("TvrDirect3DDevice9::SetVertexShaderConstantF");
    return D3DERR_INVALIDCALL;
}

HRESULT TvrDirect3DDevice9::SetPixelShaderConstantF(UINT, const float*, UINT)
{
    PENDING("TvrDirect3DDevice9::SetPixelShaderConstantF");
    return D3DERR_INVALIDCALL;
}

HRESULT TvrDirect3DDevice9::DrawProgrammable(DWORD, DWORD, uint32_t, const uint8_t*, uint32_t)
{
    return D3D_OK;
}

void TvrDirect3DDevice9::DrawIndexedProgrammable(GLenum, uint32_t, uint32_t, uint32_t, int32_t, const void*, GLenum)
{
}

} // namespace Tevra
