#pragma once

#include "Tevra/Source/Direct3D/GLDispatch.h"
#include "Tevra/Source/Direct3D/TvrDirect3DObject.h"

#include <cstdint>
#include <vector>

// One vertex element as the application supplies it (8 bytes).
struct D3DVERTEXELEMENT9 {
    WORD Stream;      // 0xFF marks the end element
    WORD Offset;
    BYTE Type;
    BYTE Method;
    BYTE Usage;
    BYTE UsageIndex;
};
static_assert(sizeof(D3DVERTEXELEMENT9) == 8);

enum : BYTE {
    D3DDECLTYPE_FLOAT1 = 0,
    D3DDECLTYPE_FLOAT2 = 1,
    D3DDECLTYPE_FLOAT3 = 2,
    D3DDECLTYPE_FLOAT4 = 3,
    D3DDECLTYPE_D3DCOLOR = 4,
    D3DDECLTYPE_UBYTE4 = 5,
    D3DDECLTYPE_SHORT2 = 6,
    D3DDECLTYPE_SHORT4 = 7,
    D3DDECLTYPE_UBYTE4N = 8,
    D3DDECLTYPE_SHORT2N = 9,
    D3DDECLTYPE_SHORT4N = 10,
    D3DDECLTYPE_USHORT2N = 11,
    D3DDECLTYPE_USHORT4N = 12,
    D3DDECLTYPE_UDEC3 = 13,
    D3DDECLTYPE_DEC3N = 14,
    D3DDECLTYPE_FLOAT16_2 = 15,
    D3DDECLTYPE_FLOAT16_4 = 16,
    D3DDECLTYPE_UNUSED = 17,
};

enum : BYTE {
    D3DDECLUSAGE_POSITION = 0,
    D3DDECLUSAGE_BLENDWEIGHT = 1,
    D3DDECLUSAGE_BLENDINDICES = 2,
    D3DDECLUSAGE_NORMAL = 3,
    D3DDECLUSAGE_PSIZE = 4,
    D3DDECLUSAGE_TEXCOORD = 5,
    D3DDECLUSAGE_TANGENT = 6,
    D3DDECLUSAGE_BINORMAL = 7,
    D3DDECLUSAGE_TESSFACTOR = 8,
    D3DDECLUSAGE_POSITIONT = 9,
    D3DDECLUSAGE_COLOR = 10,
};

namespace Tevra {

class IDirect3DVertexDeclaration9 : public Pellum::IUnknown {
public:
    virtual HRESULT GetDevice(IDirect3DDevice9** device) = 0;
    virtual HRESULT GetDeclaration(D3DVERTEXELEMENT9* elements, UINT* count) = 0;
};

// A vertex declaration: the application's element list kept unchanged, with
// the flexible-vertex-format code the fixed-function path derives from it.
class TvrDirect3DVertexDeclaration9 : public IDirect3DVertexDeclaration9 {
public:
    // Elements read before giving up on a list without an end element
    // (64 elements and the end).
    static constexpr uint32_t kMaxElements = 65;

    explicit TvrDirect3DVertexDeclaration9(TvrDirect3DDevice* device);
    ~TvrDirect3DVertexDeclaration9() override;

    // Copies the elements up to and including the end element and derives
    // the code; false for a null list or one without an end element within
    // kMaxElements entries.
    bool SetElements(const D3DVERTEXELEMENT9* elements);

    HRESULT GetDevice(IDirect3DDevice9** device) override;
    HRESULT GetDeclaration(D3DVERTEXELEMENT9* elements, UINT* count) override;

    DWORD GetDeclarationFVF() const { return fvf_; }
    const D3DVERTEXELEMENT9* GetElements() const { return elements_.data(); }
    uint32_t GetElementCount() const { return uint32_t(elements_.size()); }
    bool IsPreTransformed() const { return preTransformed_; }
    // An untransformed position of four floats: the derived code says XYZ,
    // but the elements after it start 16 bytes in.
    bool HasFourFloatPosition() const { return fourFloatPosition_; }

    // OpenGL array format of an element type. The component count of a
    // D3DCOLOR element is GL_BGRA while colour arrays may be given in BGRA order.
    static void GetGLArrayFormat(BYTE type, GLenum* glType, GLint* components, bool* normalised);

    // The code derived from a list of elements (without the end element).
    static DWORD DeriveFVF(const D3DVERTEXELEMENT9* elements, uint32_t count, bool* preTransformed);

private:
    TvrDeviceReference device_;
    std::vector<D3DVERTEXELEMENT9> elements_;
    DWORD fvf_ = 0;
    bool preTransformed_ = false;
    bool fourFloatPosition_ = false;
};

} // namespace Tevra
