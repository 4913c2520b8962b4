#pragma once

// The constant table of a shader program as the D3DX interface publishes it.

#include "Pellum/IUnknown.h"
#include "Tevra/Source/Direct3D/D3D9Types.h"

namespace Tevra {

typedef const char* D3DXHANDLE;

enum D3DXREGISTER_SET : DWORD {
    D3DXRS_BOOL = 0,
    D3DXRS_INT4 = 1,
    D3DXRS_FLOAT4 = 2,
    D3DXRS_SAMPLER = 3,
};

struct D3DXCONSTANTTABLE_DESC {
    LPCSTR Creator;
    DWORD Version;
    UINT Constants;
};

struct D3DXCONSTANT_DESC {
    LPCSTR Name;
    DWORD RegisterSet;
    UINT RegisterIndex;
    UINT RegisterCount;
    DWORD Class;
    DWORD Type;
    UINT Rows;
    UINT Columns;
    UINT Elements;
    UINT StructMembers;
    UINT Bytes;
    LPCVOID DefaultValue;
};

class ID3DXConstantTable : public Pellum::IUnknown {
public:
    virtual LPCVOID GetBufferPointer() = 0;
    virtual DWORD GetBufferSize() = 0;
    virtual HRESULT GetDesc(D3DXCONSTANTTABLE_DESC* desc) = 0;
    virtual HRESULT GetConstantDesc(D3DXHANDLE constant, D3DXCONSTANT_DESC* desc, UINT* count) = 0;
    virtual UINT GetSamplerIndex(D3DXHANDLE constant) = 0;
    virtual D3DXHANDLE GetConstant(D3DXHANDLE parent, UINT index) = 0;
    virtual D3DXHANDLE GetConstantByName(D3DXHANDLE parent, LPCSTR name) = 0;
    virtual D3DXHANDLE GetConstantElement(D3DXHANDLE parent, UINT index) = 0;
};

// The constant table of a byte-code program, with a reference the caller
// releases.
HRESULT D3DXGetShaderConstantTable(const DWORD* function, ID3DXConstantTable** table);

} // namespace Tevra
