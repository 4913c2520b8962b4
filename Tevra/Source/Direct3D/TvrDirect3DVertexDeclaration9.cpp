/*
 * Keeps the vertex element list an application supplies and translates it for the rest of the
 * renderer. SetElements copies the list, has DeriveFVF turn it into a flexible-vertex-format code
 * and notes whether the position has four floats; GetDeclaration later gives back the same list.
 * GetGLArrayFormat is independent of any object and maps one element type to the arguments of an
 * OpenGL vertex array.
 */
#include "Tevra/Source/Direct3D/TvrDirect3DVertexDeclaration9.h"

#include "Tevra/Source/Direct3D/GLCaps.h"
#include "Tevra/Source/Direct3D/TvrDirect3DDevice.h"
#include "Tevra/Source/Direct3D/TvrSystem.h"

#include <algorithm>

namespace Tevra {

TvrDirect3DVertexDeclaration9::TvrDirect3DVertexDeclaration9(TvrDirect3DDevice* device) : device_(device)
{
}

// A declaration made without a device has nobody to tell. Otherwise the device is told while this
// object's address is still valid.
TvrDirect3DVertexDeclaration9::~TvrDirect3DVertexDeclaration9()
{
    if (device_.Get())
        TvrDeviceForgetVertexDeclaration(device_.Get(), this);
}

bool TvrDirect3DVertexDeclaration9::SetElements(const D3DVERTEXELEMENT9* elements)
{
    if (!elements)
        return false;
    uint32_t count = 0;
    // The count is tested first, so entry kMaxElements is never read. An end element at index 64
    // is still found and leaves count at 64; later than that, the list is refused and the previous
    // contents stay as they were.
    while (count < kMaxElements && elements[count].Stream != 0xFF)
        ++count;
    if (count == kMaxElements)
        return false;
    // The end element is stored too, so the stored size is one more than the count given to
    // DeriveFVF.
    elements_.assign(elements, elements + count + 1);
    fvf_ = DeriveFVF(elements_.data(), count, &preTransformed_);
    fourFloatPosition_ = false;
    for (uint32_t i = 0; i < count; ++i)
        if (elements_[i].Usage == D3DDECLUSAGE_POSITION && elements_[i].UsageIndex == 0)
            fourFloatPosition_ = elements_[i].Type == D3DDECLTYPE_FLOAT4;
    return true;
}

// Builds the code element by element, so the order matters for some usages. Position, normal and
// one FLOAT2 texture coordinate give 0x2, 0x10 and 0x100, together 0x112.
DWORD TvrDirect3DVertexDeclaration9::DeriveFVF(const D3DVERTEXELEMENT9* elements, uint32_t count,
                                               bool* preTransformed)
{
    DWORD code = 0;
    DWORD blend = 6;
    DWORD textures = 0x100;
    bool transformed = false;
    for (uint32_t i = 0; i < count; ++i) {
        const D3DVERTEXELEMENT9& element = elements[i];
        switch (element.Usage) {
        case D3DDECLUSAGE_POSITION:
            code |= 0x2;
            break;
        case D3DDECLUSAGE_BLENDWEIGHT:
            code |= 0x4;
            break;
        case D3DDECLUSAGE_BLENDINDICES:
            // The first element adds 0x6, the next 0x8 and so on up to 0xE. Since the values are
            // combined by OR, two elements already give 0xE.
            code |= blend;
            blend = std::min<DWORD>(blend + 2, 0xE);
            break;
        case D3DDECLUSAGE_NORMAL:
            code |= 0x10;
            break;
        case D3DDECLUSAGE_TEXCOORD:
            switch (element.Type) {
            case D3DDECLTYPE_FLOAT2:
                // The texture count is a number within the mask 0xF00, so it replaces the old one:
                // combining 0x100 and 0x200 by OR would claim three sets. It stops at 0x500.
                code = (code & ~DWORD(0xF00)) | textures;
                textures = std::min<DWORD>(textures + 0x100, 0x500);
                break;
            case D3DDECLTYPE_FLOAT4:
                code |= 0x4;
                break;
            case D3DDECLTYPE_FLOAT3:
                // A three-float texture coordinate fills the first free place, position and then
                // normal; a third one changes nothing.
                if (!(code & 0x2))
                    code |= 0x2;
                else if (!(code & 0x10))
                    code |= 0x10;
                break;
            case D3DDECLTYPE_D3DCOLOR:
                if (!(code & 0x40))
                    code |= 0x40;
                else if (!(code & 0x80))
                    code |= 0x80;
                break;
            default:
                break;
            }
            break;
        case D3DDECLUSAGE_POSITIONT:
            code |= 0x4;
            transformed = true;
            break;
        case D3DDECLUSAGE_COLOR:
            code |= element.UsageIndex ? 0x80 : 0x40;
            break;
        default:
            break;
        }
    }
    if (preTransformed)
        *preTransformed = transformed;
    return code;
}

HRESULT TvrDirect3DVertexDeclaration9::GetDevice(IDirect3DDevice9** device)
{
    return TvrResourceGetDevice(device_.Get(), device);
}

HRESULT TvrDirect3DVertexDeclaration9::GetDeclaration(D3DVERTEXELEMENT9* elements, UINT* count)
{
    if (!elements && !count)
        return D3DERR_INVALIDCALL;
    // The caller's array must hold the end element as well; asking for the count alone first gives
    // the size needed.
    if (elements)
        std::copy(elements_.begin(), elements_.end(), elements);
    if (count)
        *count = UINT(elements_.size());
    return D3D_OK;
}

void TvrDirect3DVertexDeclaration9::GetGLArrayFormat(BYTE type, GLenum* glType, GLint* components, bool* normalised)
{
    struct Format {
        GLenum type;
        GLint components;
        bool normalised;
    };
    // Indexed by the D3DDECLTYPE value, so the rows must stay in the order of 0 to 16.
    static constexpr Format kFormats[] = {
        {GL_FLOAT, 1, false},          {GL_FLOAT, 2, false},          {GL_FLOAT, 3, false},
        {GL_FLOAT, 4, false},          {GL_UNSIGNED_BYTE, 4, true},   {GL_UNSIGNED_BYTE, 4, false},
        {GL_SHORT, 2, false},          {GL_SHORT, 4, false},          {GL_UNSIGNED_BYTE, 4, true},
        {GL_SHORT, 2, true},           {GL_SHORT, 4, true},           {GL_UNSIGNED_SHORT, 2, true},
        {GL_UNSIGNED_SHORT, 4, true},  {GL_FLOAT, 4, false},          {GL_FLOAT, 4, false},
        {GL_HALF_FLOAT, 2, false},     {GL_HALF_FLOAT, 4, false},
    };
    Format format = type < std::size(kFormats) ? kFormats[type] : Format{GL_FLOAT, 4, false};
    // D3DCOLOR bytes are B, G, R, A in memory: a shader reads them in that
    // order whenever OpenGL can take BGRA arrays, whatever the hint says for
    // the fixed-function colour arrays (set only with buffer objects on).
    if (type == D3DDECLTYPE_D3DCOLOR && (TvrHintTest(kTvrHintBGRAColourArrays) || GLCapsGet(kGLCapVertexArrayBGRA)))
        format.components = GL_BGRA;
    if (glType)
        *glType = format.type;
    if (components)
        *components = format.components;
    if (normalised)
        *normalised = format.normalised;
}

} // namespace Tevra
