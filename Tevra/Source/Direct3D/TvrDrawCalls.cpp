#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"

#include "Tevra/Source/Direct3D/GLCaps.h"
#include "Tevra/Source/Direct3D/TvrDeviceHelpers.h"
#include "Tevra/Source/Direct3D/TvrDirect3DBuffers.h"
#include "Tevra/Source/Direct3D/TvrDirect3DVertexDeclaration9.h"
#include "Tevra/Source/Direct3D/TvrSettings.h"
#include "platform/foundation/system/Pending.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace Tevra {

using namespace device;

uint32_t TvrVertexCountForPrimitives(DWORD type, uint32_t count)
{
    switch (type) {
    case 1:
        return count;
    case 2:
        return count * 2;
    case 3:
        return count + 1;
    case 4:
        return count * 3;
    case 5:
    case 6:
        return count + 2;
    default:
        return 0;
    }
}

uint32_t TvrFVFLayoutSize(DWORD fvf)
{
    uint32_t size = 0;
    switch (fvf & 0x400E) {
    case 0x002: size = 12; break;
    case 0x004: size = 16; break;
    case 0x006: size = 16; break;
    case 0x008: size = 20; break;
    case 0x00A: size = 24; break;
    case 0x00C: size = 28; break;
    case 0x00E: size = 32; break;
    case 0x4002: size = 16; break;
    default: return 0;
    }
    if (fvf & 0x010)
        size += 12;
    if (fvf & 0x020)
        size += 4;
    if (fvf & 0x040)
        size += 4;
    if (fvf & 0x080)
        size += 4;
    const uint32_t sets = std::min<uint32_t>((fvf >> 8) & 0xF, 8);
    for (uint32_t i = 0; i < sets; ++i) {
        static const uint32_t kFloats[4] = {2, 3, 4, 1};
        size += 4 * kFloats[(fvf >> (16 + 2 * i)) & 3];
    }
    return size;
}

namespace {

// The vertex layouts the fixed-function path draws.
bool IsSupportedFVF(DWORD fvf)
{
    switch (fvf) {
    case 0x002:
    case 0x012:
    case 0x042:
    case 0x102:
    case 0x112:
    case 0x142:
    case 0x152:
    case 0x1C2:
    case 0x202:
    case 0x212:
    case 0x242:
    case 0x252:
        return true;
    default:
        return IsPreTransformed(fvf);
    }
}

} // namespace

HRESULT TvrDirect3DDevice9::DrawFixedFunction(DrawRecord& record)
{
    if (!IsSupportedFVF(record.fvf)) {
        if (TvrGetDeviceSettings().warnOnUnimplemented)
            LogDeviceMessage("Unsupported vertex type");
        return D3D_OK;
    }
    const uint32_t stride = record.stride;
    const size_t bytes = size_t(record.vertexCount - 1) * stride + TvrFVFLayoutSize(record.fvf);
    // Conversions happen on a copy so the caller's vertices stay as they were.
    std::vector<uint8_t>& copy = conversionBuffers_[0];
    copy.assign(record.data, record.data + bytes);
    uint8_t* vertices = copy.data();
    const bool rhw = (record.fvf & 0x00E) == 0x004;
    uint32_t offset = rhw ? 16 : 12;
    if (rhw)
        ConvertReciprocalW(record.vertexCount, nullptr, vertices, stride);
    SetUpDraw(record);
    COpenGLStateCache* cache = GLGetStateCache();
    if (!cache)
        return D3D_OK;
    cache->BindBuffer(GL_ARRAY_BUFFER, 0);
    cache->SetClientState(GL_VERTEX_ARRAY, true);
    GLCalls().VertexPointer(rhw ? 4 : 3, GL_FLOAT, GLsizei(stride), vertices);
    const bool normal = (record.fvf & 0x010) != 0;
    cache->SetClientState(GL_NORMAL_ARRAY, normal);
    if (normal) {
        GLCalls().NormalPointer(GL_FLOAT, GLsizei(stride), vertices + offset);
        offset += 12;
    }
    const bool diffuse = (record.fvf & 0x040) != 0;
    cache->SetClientState(GL_COLOR_ARRAY, diffuse);
    if (diffuse) {
        ConvertVertexColours(record.vertexCount, nullptr, vertices + offset,
                             TvrGetDeviceSettings().drawPrimitiveColourFormat, stride, nullptr);
        GLCalls().ColorPointer(4, GL_UNSIGNED_BYTE, GLsizei(stride), vertices + offset);
        offset += 4;
    }
    if (record.fvf & 0x080)
        offset += 4;
    const uint32_t sets = (record.fvf >> 8) & 0xF;
    for (uint32_t unit = 0; unit < 8; ++unit) {
        cache->SetClientActiveTexture(unit);
        cache->SetClientState(GL_TEXTURE_COORD_ARRAY, unit < sets);
        if (unit < sets) {
            GLCalls().TexCoordPointer(2, GL_FLOAT, GLsizei(stride), vertices + offset);
            offset += 8;
        }
    }
    cache->SetClientActiveTexture(0);
    if (record.indexCount) {
        cache->BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        GLCalls().DrawElements(record.mode, GLsizei(record.indexCount), record.indexType, record.indices);
    } else {
        GLCalls().DrawArrays(record.mode, 0, GLsizei(record.vertexCount));
    }
    return D3D_OK;
}


HRESULT TvrDirect3DDevice9::DrawPrimitive(DWORD type, UINT start, UINT count)
{
    auto* buffer = streams_[0] ? dynamic_cast<TvrDirect3DVertexBuffer9*>(streams_[0]) : nullptr;
    if (!buffer)
        return D3DERR_INVALIDCALL;
    D3DVERTEXBUFFER_DESC desc{};
    if (buffer->GetDesc(&desc) != D3D_OK)
        return D3DERR_INVALIDCALL;
    DrawRecord record;
    record.type = type;
    record.vertexCount = TvrVertexCountForPrimitives(type, count);
    record.fvf = fvf_ ? fvf_ : desc.FVF;
    const uint32_t vertexSize = TvrFVFLayoutSize(record.fvf);
    record.stride = buffer->GetStreamStride() ? buffer->GetStreamStride() : vertexSize;
    if (record.vertexCount == 0)
        return D3D_OK;
    if (record.stride == 0 || record.stride < vertexSize)
        return D3D_OK;
    // The whole range the draw reads must lie inside the buffer.
    const uint64_t first = uint64_t(buffer->GetStreamOffset()) + uint64_t(start) * record.stride;
    const uint64_t length = uint64_t(record.vertexCount - 1) * record.stride + vertexSize;
    if (first + length > desc.Size)
        return D3D_OK;
    void* bytes = nullptr;
    if (buffer->Lock(UINT(first), UINT(length), &bytes, D3DLOCK_READONLY) != D3D_OK || !bytes)
        return D3DERR_INVALIDCALL;
    record.data = static_cast<const uint8_t*>(bytes);
    const HRESULT result = DrawFixedFunction(record);
    buffer->Unlock();
    return result;
}

HRESULT TvrDirect3DDevice9::DrawIndexedPrimitive(DWORD, INT, UINT, UINT, UINT, UINT)
{
    PENDING("TvrDirect3DDevice9::DrawIndexedPrimitive");
    return D3DERR_INVALIDCALL;
}

HRESULT TvrDirect3DDevice9::DrawPrimitiveUP(DWORD type, UINT count, const void* data, UINT stride)
{
    if (!data)
        return D3DERR_INVALIDCALL;
    DrawRecord record;
    record.type = type;
    record.vertexCount = TvrVertexCountForPrimitives(type, count);
    record.data = static_cast<const uint8_t*>(data);
    record.fvf = fvf_;
    record.stride = stride;
    if (record.vertexCount == 0 || stride == 0)
        return D3D_OK;
    return DrawFixedFunction(record);
}

HRESULT TvrDirect3DDevice9::DrawIndexedPrimitiveUP(DWORD type, UINT minIndex, UINT vertexCount, UINT count,
                                                   const void* indices, D3DFORMAT format, const void* data,
                                                   UINT stride)
{
    if (!indices || !data || (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32))
        return D3DERR_INVALIDCALL;
    DrawRecord record;
    record.type = type;
    record.indexCount = TvrVertexCountForPrimitives(type, count);
    record.indices = indices;
    record.indexType = format == D3DFMT_INDEX32 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
    record.data = static_cast<const uint8_t*>(data);
    record.fvf = fvf_;
    record.stride = stride;
    const uint64_t limit = uint64_t(minIndex) + vertexCount;
    if (record.indexCount == 0 || vertexCount == 0 || limit > 0xFFFFFFFFu || stride == 0 ||
        stride < TvrFVFLayoutSize(fvf_))
        return D3D_OK;
    // Every index must name one of the vertices the caller handed over.
    for (uint32_t i = 0; i < record.indexCount; ++i) {
        uint32_t index;
        if (format == D3DFMT_INDEX32)
            std::memcpy(&index, static_cast<const uint8_t*>(indices) + size_t(i) * 4, 4);
        else
            index = static_cast<const uint16_t*>(indices)[i];
        if (index >= limit)
            return D3D_OK;
    }
    record.vertexCount = uint32_t(limit);
    return DrawFixedFunction(record);
}

HRESULT TvrDirect3DDevice9::SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration)
{
    if (!declaration)
        return D3DERR_INVALIDCALL;
    auto* object = dynamic_cast<TvrDirect3DVertexDeclaration9*>(declaration);
    declaration_ = declaration;
    declarationPreTransformed_ = object && object->IsPreTransformed();
    UpdateProgrammablePath();
    return D3D_OK;
}


HRESULT TvrDirect3DDevice9::GetVertexDeclaration(IDirect3DVertexDeclaration9** out)
{
    return StoreNone(out);
}

HRESULT TvrDirect3DDevice9::SetFVF(DWORD fvf)
{
    fvf_ = fvf;
    UpdateProgrammablePath();
    return D3D_OK;
}

HRESULT TvrDirect3DDevice9::GetFVF(DWORD* fvf)
{
    if (!fvf)
        return D3DERR_INVALIDCALL;
    *fvf = fvf_;
    return D3D_OK;
}


HRESULT TvrDirect3DDevice9::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride)
{
    if (stream > 7)
        return D3D_OK;
    auto* object = buffer ? dynamic_cast<TvrDirect3DVertexBuffer9*>(buffer) : nullptr;
    if (buffer && !object)
        return D3DERR_INVALIDCALL;
    Pellum::IUnknown* held = object ? static_cast<TvrDirect3DVertexBuffer*>(object) : nullptr;
    if (held != streams_[stream]) {
        if (object)
            object->AddRef();
        Pellum::IUnknown* old = streams_[stream];
        streams_[stream] = held;
        if (old)
            old->Release();
    }
    if (object) {
        object->SetStreamStride(stride);
        object->SetStreamOffset(offset);
    }
    return D3D_OK;
}

HRESULT TvrDirect3DDevice9::GetStreamSource(UINT stream, IDirect3DVertexBuffer9** out, UINT* offset, UINT* stride)
{
    if (!out || !offset || !stride)
        return D3DERR_INVALIDCALL;
    *out = nullptr;
    *offset = 0;
    *stride = 0;
    auto* object = stream < 8 && streams_[stream] ? dynamic_cast<TvrDirect3DVertexBuffer9*>(streams_[stream]) : nullptr;
    if (object) {
        object->AddRef();
        *out = object;
        *offset = object->GetStreamOffset();
        *stride = object->GetStreamStride();
    }
    return D3D_OK;
}

HRESULT TvrDirect3DDevice9::SetStreamSourceFreq(UINT stream, UINT setting)
{
    constexpr UINT kBit30 = 1u << 30, kBit31 = 1u << 31;
    if (stream >= 8)
        return D3DERR_INVALIDCALL;
    StreamFrequency& frequency = streamFrequencies_[stream];
    if ((setting & (kBit30 | kBit31)) == 0) {
        frequency.setting = setting;
        if (setting == 1) {
            frequency.indexedDataCount = 0;
            frequency.instanceDataCount = 0;
        }
        return D3D_OK;
    }
    if (!GLCapsGet(kCapInstancedArrays))
        return D3DERR_INVALIDCALL;
    if (setting & kBit30)
        frequency.instanceDataCount = setting & 0x3FFFFFFFu;
    else
        frequency.indexedDataCount = setting & 0x7FFFFFFFu;
    return D3D_OK;
}

HRESULT TvrDirect3DDevice9::SetIndices(IDirect3DIndexBuffer9* buffer)
{
    auto* object = buffer ? dynamic_cast<TvrDirect3DIndexBuffer9*>(buffer) : nullptr;
    if (buffer && !object)
        return D3DERR_INVALIDCALL;
    if (object)
        object->AddRef();
    Pellum::IUnknown* old = indices_;
    indices_ = object ? static_cast<TvrDirect3DIndexBuffer*>(object) : nullptr;
    if (old)
        old->Release();
    return D3D_OK;
}

HRESULT TvrDirect3DDevice9::GetIndices(IDirect3DIndexBuffer9** out)
{
    if (!out)
        return D3DERR_INVALIDCALL;
    auto* object = indices_ ? dynamic_cast<TvrDirect3DIndexBuffer9*>(indices_) : nullptr;
    if (object)
        object->AddRef();
    *out = object;
    return D3D_OK;
}

bool TvrDirect3DDevice9::PrepareVertices(unsigned buffer, DWORD fvf, uint32_t& stride, const uint8_t*& used,
                                         uint32_t& vertexCount, uint32_t& startVertex, uint8_t*& data,
                                         uint32_t indexCount, uint32_t minIndex, const uint16_t*& indices)
{
    used = nullptr;
    if (buffer >= 8)
        return false;
    if (stride == 0)
        stride = TvrFVFVertexSize(fvf);
    if (stride == 0)
        return false;
    const bool given = indices != nullptr && indexCount != 0;
    // Generated indices are 16-bit, so they reach 65,536 vertices at most.
    if (!indices && indexCount > 0x10000)
        return false;
    const size_t maskBytes = given ? (size_t(vertexCount) & ~size_t(15)) + 16 : 0;
    const bool copy = TvrGetDeviceSettings().preserveVertexState;
    size_t vertexBytes = copy ? (size_t(vertexCount) * stride + 15) & ~size_t(15) : 0;
    const bool rebase = startVertex != 0 || minIndex != 0;
    const size_t indexBytes = !indices ? size_t(indexCount) * 2 : (given && rebase ? size_t(indexCount) * 2 : 0);
    std::vector<uint8_t>& scratch = conversionBuffers_[buffer];
    const size_t total = maskBytes + vertexBytes + indexBytes;
    if (scratch.size() < total) {
        try {
            scratch.resize(total);
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    uint8_t* mask = scratch.data();
    uint8_t* vertices = mask + maskBytes;
    auto* rebased = reinterpret_cast<uint16_t*>(vertices + vertexBytes);

    // Every index must name one of the vertices handed over, whether or not
    // the mask is sampled this frame.
    const int64_t delta = int64_t(minIndex) - int64_t(startVertex);
    if (given) {
        for (uint32_t i = 0; i < indexCount; ++i) {
            const int64_t vertex = int64_t(indices[i]) + delta;
            if (vertex < 0 || vertex >= int64_t(vertexCount))
                return false;
        }
    }
    uint8_t* mark = nullptr;
    if (maskBytes && GetVertexUsageSampling()) {
        std::memset(mask, 0, maskBytes);
        uint32_t marked = 0;
        for (uint32_t i = 0; i < indexCount; ++i) {
            uint8_t& flag = mask[size_t(int64_t(indices[i]) + delta)];
            if (!flag) {
                flag = 1;
                ++marked;
            }
        }
        CountVertexUsage(marked, vertexCount);
        if (marked != vertexCount)
            mark = mask;
    }

    if (indexBytes) {
        if (given) {
            for (uint32_t i = 0; i < indexCount; ++i)
                rebased[i] = uint16_t(int64_t(indices[i]) + delta);
        } else {
            // Without a copy the data moves to the start vertex instead of the
            // indices carrying it, so start + i never wraps at 16 bits.
            if (!vertexBytes && startVertex) {
                data += size_t(startVertex) * stride;
                startVertex = 0;
            }
            for (uint32_t i = 0; i < indexCount; ++i)
                rebased[i] = uint16_t(i);
        }
        indices = rebased;
    }

    if (vertexBytes) {
        if (mark) {
            uint32_t last = vertexCount;
            while (last > 0 && !mark[last - 1])
                --last;
            vertexCount = last;
        }
        if (vertexCount) {
            // The last vertex may end before a whole stride does.
            const uint32_t layout = TvrFVFLayoutSize(fvf);
            const size_t tail = layout ? std::min(layout, stride) : stride;
            const size_t bytes = size_t(vertexCount - 1) * stride + tail;
            std::memcpy(vertices, data + size_t(startVertex) * stride, bytes);
        }
        data = vertices;
        startVertex = 0;
    }
    used = mark;
    return true;
}

} // namespace Tevra
