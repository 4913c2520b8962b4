#include "Tevra/Source/Direct3D/TvrDirect3DShader.h"

#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"
#include "platform/foundation/system/Pending.h"

namespace Tevra {

namespace {

void ForgetShader(TvrDirect3DDevice* device, const void* shader)
{
    if (auto* published = device ? dynamic_cast<TvrDirect3DDevice9*>(device) : nullptr)
        published->ForgetShader(shader);
}

} // namespace

TvrDirect3DVertexShader::TvrDirect3DVertexShader(TvrDirect3DDevice* device) : device_(device)
{
}

TvrDirect3DVertexShader::~TvrDirect3DVertexShader()
{
    ForgetShader(device_.Get(), this);
}

TvrDirect3DPixelShader::TvrDirect3DPixelShader(TvrDirect3DDevice* device) : device_(device)
{
}

TvrDirect3DPixelShader::~TvrDirect3DPixelShader()
{
    ForgetShader(device_.Get(), this);
}

// The translation of shader code into programs belongs to the shader
// subsystem; until it exists no code loads, so no shader object survives
// its creation and the program operations are never reached.

TvrDirect3DVertexShader9::TvrDirect3DVertexShader9(TvrDirect3DDevice* device) : TvrDirect3DVertexShader(device)
{
}

bool TvrDirect3DVertexShader9::Load(const DWORD*)
{
    PENDING("TvrDirect3DVertexShader9::Load");
    return false;
}

HRESULT TvrDirect3DVertexShader9::GetDevice(IDirect3DDevice9** device)
{
    return TvrResourceGetDevice(GetShaderDevice(), device);
}

HRESULT TvrDirect3DVertexShader9::GetFunction(void*, UINT*)
{
    PENDING("TvrDirect3DVertexShader9::GetFunction");
    return D3DERR_INVALIDCALL;
}

uint32_t TvrDirect3DVertexShader9::GetOutputFlags() const
{
    PENDING("TvrDirect3DVertexShader9::GetOutputFlags");
    return 0;
}

int TvrDirect3DVertexShader9::GetAttributeLocation(uint32_t, uint32_t) const
{
    PENDING("TvrDirect3DVertexShader9::GetAttributeLocation");
    return -1;
}

bool TvrDirect3DVertexShader9::SelectProgramVariant(uint32_t, uint32_t, uint32_t)
{
    PENDING("TvrDirect3DVertexShader9::SelectProgramVariant");
    return false;
}

void TvrDirect3DVertexShader9::BindProgram()
{
    PENDING("TvrDirect3DVertexShader9::BindProgram");
}

void TvrDirect3DVertexShader9::DrawEnded()
{
    PENDING("TvrDirect3DVertexShader9::DrawEnded");
}

TvrDirect3DPixelShader9::TvrDirect3DPixelShader9(TvrDirect3DDevice* device) : TvrDirect3DPixelShader(device)
{
}

bool TvrDirect3DPixelShader9::Load(const DWORD*)
{
    PENDING("TvrDirect3DPixelShader9::Load");
    return false;
}

HRESULT TvrDirect3DPixelShader9::GetDevice(IDirect3DDevice9** device)
{
    return TvrResourceGetDevice(GetShaderDevice(), device);
}

HRESULT TvrDirect3DPixelShader9::GetFunction(void*, UINT*)
{
    PENDING("TvrDirect3DPixelShader9::GetFunction");
    return D3DERR_INVALIDCALL;
}

bool TvrDirect3DPixelShader9::NeedsNoFramebufferTextureMask() const
{
    PENDING("TvrDirect3DPixelShader9::NeedsNoFramebufferTextureMask");
    return false;
}

bool TvrDirect3DPixelShader9::SelectProgramVariant(uint32_t, uint32_t, uint32_t)
{
    PENDING("TvrDirect3DPixelShader9::SelectProgramVariant");
    return false;
}

void TvrDirect3DPixelShader9::BindProgram()
{
    PENDING("TvrDirect3DPixelShader9::BindProgram");
}

void TvrDirect3DPixelShader9::DrawEnded()
{
    PENDING("TvrDirect3DPixelShader9::DrawEnded");
}

} // namespace Tevra
