#pragma once

// The constant table of a shader program as the D3DX interface publishes it.

#include "Pellum/IUnknown.h"
#include "Tevra/Source/Direct3D/D3D9DeviceTypes.h"
#include "Tevra/Source/Direct3D/D3D9Types.h"

#include <map>
#include <memory>
#include <vector>

constexpr LONG D3DXERR_INVALIDDATA = (LONG)0x88760B59;

namespace Tevra {

class IDirect3DDevice9;

typedef const char* D3DXHANDLE;

struct D3DXVECTOR4 {
    float x, y, z, w;
};
typedef D3DMATRIX D3DXMATRIX;

enum D3DXREGISTER_SET : DWORD {
    D3DXRS_BOOL = 0,
    D3DXRS_INT4 = 1,
    D3DXRS_FLOAT4 = 2,
    D3DXRS_SAMPLER = 3,
};

enum : DWORD {
    D3DXPC_SCALAR = 0,
    D3DXPC_VECTOR = 1,
    D3DXPC_MATRIX_ROWS = 2,
    D3DXPC_MATRIX_COLUMNS = 3,
    D3DXPC_OBJECT = 4,
    D3DXPC_STRUCT = 5,
};

enum : DWORD {
    D3DXPT_VOID = 0,
    D3DXPT_BOOL = 1,
    D3DXPT_INT = 2,
    D3DXPT_FLOAT = 3,
    D3DXPT_STRING = 4,
    D3DXPT_TEXTURE = 5,
    D3DXPT_SAMPLER = 10,
    D3DXPT_SAMPLER1D = 11,
    D3DXPT_SAMPLER2D = 12,
    D3DXPT_SAMPLER3D = 13,
    D3DXPT_SAMPLERCUBE = 14,
    D3DXPT_PIXELSHADER = 15,
    D3DXPT_VERTEXSHADER = 16,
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
    virtual HRESULT SetDefaults(IDirect3DDevice9* device) = 0;
    virtual HRESULT SetValue(IDirect3DDevice9* device, D3DXHANDLE constant, LPCVOID data, UINT bytes) = 0;
    virtual HRESULT SetBool(IDirect3DDevice9* device, D3DXHANDLE constant, BOOL value) = 0;
    virtual HRESULT SetBoolArray(IDirect3DDevice9* device, D3DXHANDLE constant, const BOOL* values, UINT count) = 0;
    virtual HRESULT SetInt(IDirect3DDevice9* device, D3DXHANDLE constant, INT value) = 0;
    virtual HRESULT SetIntArray(IDirect3DDevice9* device, D3DXHANDLE constant, const INT* values, UINT count) = 0;
    virtual HRESULT SetFloat(IDirect3DDevice9* device, D3DXHANDLE constant, float value) = 0;
    virtual HRESULT SetFloatArray(IDirect3DDevice9* device, D3DXHANDLE constant, const float* values, UINT count) = 0;
    virtual HRESULT SetVector(IDirect3DDevice9* device, D3DXHANDLE constant, const D3DXVECTOR4* vector) = 0;
    virtual HRESULT SetVectorArray(IDirect3DDevice9* device, D3DXHANDLE constant, const D3DXVECTOR4* vectors,
                                   UINT count) = 0;
    virtual HRESULT SetMatrix(IDirect3DDevice9* device, D3DXHANDLE constant, const D3DXMATRIX* matrix) = 0;
    virtual HRESULT SetMatrixArray(IDirect3DDevice9* device, D3DXHANDLE constant, const D3DXMATRIX* matrices,
                                   UINT count) = 0;
    virtual HRESULT SetMatrixPointerArray(IDirect3DDevice9* device, D3DXHANDLE constant,
                                          const D3DXMATRIX** matrices, UINT count) = 0;
    virtual HRESULT SetMatrixTranspose(IDirect3DDevice9* device, D3DXHANDLE constant, const D3DXMATRIX* matrix) = 0;
    virtual HRESULT SetMatrixTransposeArray(IDirect3DDevice9* device, D3DXHANDLE constant,
                                            const D3DXMATRIX* matrices, UINT count) = 0;
    virtual HRESULT SetMatrixTransposePointerArray(IDirect3DDevice9* device, D3DXHANDLE constant,
                                                   const D3DXMATRIX** matrices, UINT count) = 0;
};

typedef ID3DXConstantTable* LPD3DXCONSTANTTABLE;

// The emulation's table. It owns every description, both copies of every
// name (the description's and the handle) and, for byte code, the copy of
// the constant-table block the creator text and default values point into.
class TvrD3DXConstantTable : public ID3DXConstantTable {
public:
    TvrD3DXConstantTable();
    ~TvrD3DXConstantTable() override;
    TvrD3DXConstantTable(const TvrD3DXConstantTable&) = delete;
    TvrD3DXConstantTable& operator=(const TvrD3DXConstantTable&) = delete;

    LPCVOID GetBufferPointer() override { return nullptr; }
    DWORD GetBufferSize() override { return 0; }
    HRESULT GetDesc(D3DXCONSTANTTABLE_DESC* desc) override;
    HRESULT GetConstantDesc(D3DXHANDLE constant, D3DXCONSTANT_DESC* desc, UINT* count) override;
    UINT GetSamplerIndex(D3DXHANDLE) override { return 0; }
    D3DXHANDLE GetConstant(D3DXHANDLE parent, UINT index) override;
    D3DXHANDLE GetConstantByName(D3DXHANDLE parent, LPCSTR name) override;
    D3DXHANDLE GetConstantElement(D3DXHANDLE, UINT) override { return nullptr; }
    HRESULT SetDefaults(IDirect3DDevice9*) override { return D3D_OK; }
    HRESULT SetValue(IDirect3DDevice9*, D3DXHANDLE, LPCVOID, UINT) override { return D3D_OK; }
    HRESULT SetBool(IDirect3DDevice9*, D3DXHANDLE, BOOL) override { return D3D_OK; }
    HRESULT SetBoolArray(IDirect3DDevice9*, D3DXHANDLE, const BOOL*, UINT) override { return D3D_OK; }
    HRESULT SetInt(IDirect3DDevice9*, D3DXHANDLE, INT) override { return D3D_OK; }
    HRESULT SetIntArray(IDirect3DDevice9*, D3DXHANDLE, const INT*, UINT) override { return D3D_OK; }
    HRESULT SetFloat(IDirect3DDevice9*, D3DXHANDLE, float) override { return D3D_OK; }
    HRESULT SetFloatArray(IDirect3DDevice9*, D3DXHANDLE, const float*, UINT) override { return D3D_OK; }
    HRESULT SetVector(IDirect3DDevice9* device, D3DXHANDLE constant, const D3DXVECTOR4* vector) override;
    HRESULT SetVectorArray(IDirect3DDevice9* device, D3DXHANDLE constant, const D3DXVECTOR4* vectors,
                           UINT count) override;
    HRESULT SetMatrix(IDirect3DDevice9* device, D3DXHANDLE constant, const D3DXMATRIX* matrix) override;
    HRESULT SetMatrixArray(IDirect3DDevice9* device, D3DXHANDLE constant, const D3DXMATRIX* matrices,
                           UINT count) override;
    HRESULT SetMatrixPointerArray(IDirect3DDevice9*, D3DXHANDLE, const D3DXMATRIX**, UINT) override { return D3D_OK; }
    HRESULT SetMatrixTranspose(IDirect3DDevice9*, D3DXHANDLE, const D3DXMATRIX*) override { return D3D_OK; }
    HRESULT SetMatrixTransposeArray(IDirect3DDevice9*, D3DXHANDLE, const D3DXMATRIX*, UINT) override
    {
        return D3D_OK;
    }
    HRESULT SetMatrixTransposePointerArray(IDirect3DDevice9*, D3DXHANDLE, const D3DXMATRIX**, UINT) override
    {
        return D3D_OK;
    }

    // Takes the handle's name copy (new[]) and the description (new, with
    // its own new[] name) into the table; a null description is ignored
    // (the name is then freed).
    void AddConstant(char* handle, D3DXCONSTANT_DESC* desc);
    // Copies the three fields; null changes nothing.
    void SetDesc(const D3DXCONSTANTTABLE_DESC* desc);
    void SetPixelShader(DWORD flag) { pixelShader_ = flag; }
    DWORD IsPixelShader() const { return pixelShader_; }
    // Keeps a block the descriptions point into for the table's lifetime.
    void KeepBlock(std::unique_ptr<uint8_t[]> block) { block_ = std::move(block); }

private:
    HRESULT Upload(IDirect3DDevice9* device, D3DXHANDLE constant, const float* data, UINT count, bool perConstant);

    D3DXCONSTANTTABLE_DESC desc_{};
    std::map<D3DXHANDLE, D3DXCONSTANT_DESC*> constants_;
    std::vector<D3DXHANDLE> handles_;
    DWORD pixelShader_ = 0;
    std::unique_ptr<uint8_t[]> block_;
};

// Makes a description named name: a zero-filled record, two copies of the
// name (one in it, one as the handle), entered into the table. The filled
// description is returned for the caller to complete.
D3DXCONSTANT_DESC* TvrAddConstantDesc(TvrD3DXConstantTable* table, const char* name, size_t nameLength);

// The constant table of a shader function (byte code with a constant-table
// comment, compiler-written program text, or text with a register listing),
// with one reference the caller releases.
HRESULT D3DXGetShaderConstantTable(const DWORD* function, ID3DXConstantTable** table);
// The same, reading no more than maxBytes of the function.
HRESULT TvrGetShaderConstantTable(const DWORD* function, size_t maxBytes, ID3DXConstantTable** table);

} // namespace Tevra
