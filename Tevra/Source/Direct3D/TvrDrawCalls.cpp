#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"

#include "Tevra/Source/Direct3D/GLCaps.h"
#include "Tevra/Source/Direct3D/TvrDeviceHelpers.h"
#include "Tevra/Source/Direct3D/TvrDirect3DBuffers.h"
#include "Tevra/Source/Direct3D/TvrDirect3DVertexDeclaration9.h"
#include "Tevra/Source/Direct3D/TvrSettings.h"
#include "Tevra/Source/Direct3D/TvrSystem.h"
#include "platform/foundation/system/CDebugLog.h"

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

namespace {

uint32_t ComputeLayoutSize(DWORD fvf)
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

} // namespace

// Every draw asks several times for one code: the last answer stands.
uint32_t TvrFVFLayoutSize(DWORD fvf)
{
    thread_local DWORD lastCode = 0;
    thread_local uint32_t lastSize = ComputeLayoutSize(0);
    if (fvf != lastCode) {
        lastSize = ComputeLayoutSize(fvf);
        lastCode = fvf;
    }
    return lastSize;
}

namespace {

// A draw without buffer objects reads the whole vertex buffer through a
// lock. When the vertices are copied before any conversion (the default)
// the draw only reads them, so the lock maps for reading: a writable mapping
// makes the renderer finish its queued work on the buffer, or give the
// buffer new storage, at every draw.
uint8_t* LockForClientDraw(TvrDirect3DBuffer& buffer)
{
    const uint32_t flags = TvrGetDeviceSettings().preserveVertexState ? uint32_t(COpenGLBufferObject::kLockReadOnly) : 0u;
    return static_cast<uint8_t*>(buffer.GetBufferObject()->Lock(flags, 0, 0));
}

constexpr DWORD kPreTransformed = 0x004;
constexpr DWORD kNormal = 0x010;
constexpr DWORD kPointSize = 0x020;
constexpr DWORD kDiffuse = 0x040;
constexpr DWORD kSpecular = 0x080;

// The OpenGL mode of primitive types 1 to 6. Every dispatcher draws every
// type with one set of arrays.
constexpr GLenum kPrimitiveModes[6] = {GL_POINTS, GL_LINES, GL_LINE_STRIP, GL_TRIANGLES, GL_TRIANGLE_STRIP,
                                       GL_TRIANGLE_FAN};

// The arrays take an XYZ, XYZW or XYZRHW position followed by the optional
// normal, point size, colours and coordinate sets; blend weights (and no
// position at all) leave the later elements where the arrays cannot find them.
bool DrawableVertexType(DWORD fvf)
{
    const DWORD position = fvf & 0x400E;
    return position == 0x002 || position == kPreTransformed || position == 0x4002;
}

// Addresses are kept as integers: with buffer objects they are offsets.
uint8_t* AddressAt(uintptr_t base, uintptr_t offset)
{
    return reinterpret_cast<uint8_t*>(base + offset);
}

uintptr_t AddressOf(const void* pointer)
{
    return reinterpret_cast<uintptr_t>(pointer);
}

// A stream holds only vertex buffers, so a pointer seen before names an
// object of the same type: its cast is looked up once.
TvrDirect3DVertexBuffer9* StreamBuffer(Pellum::IUnknown* stream)
{
    thread_local Pellum::IUnknown* seen = nullptr;
    thread_local TvrDirect3DVertexBuffer9* cast = nullptr;
    if (stream != seen) {
        seen = stream;
        cast = stream ? dynamic_cast<TvrDirect3DVertexBuffer9*>(stream) : nullptr;
    }
    return cast;
}

// Whether `count` vertices from `first`, `stride` apart, each `size` bytes,
// lie inside `available` bytes.
bool VerticesFit(int64_t first, uint32_t count, uint32_t stride, uint32_t size, uint64_t available)
{
    if (first < 0)
        return false;
    if (count == 0)
        return true;
    if (size > available)
        return false;
    // Divided rather than multiplied, so a large start and stride cannot wrap.
    const uint64_t last = uint64_t(first) + count - 1;
    return stride == 0 || last <= (available - size) / stride;
}

// The buffer's bound data: the pointer of an in-memory buffer, 0 (an offset)
// for an OpenGL buffer, which is bound; in-memory data unbinds the target so
// OpenGL reads client memory.
uintptr_t BindForDrawing(TvrDirect3DBuffer& buffer, bool vertices)
{
    COpenGLBufferObject* object = buffer.GetBufferObject();
    buffer.BindGLBuffer();
    if (!object->IsOpenGLBuffer()) {
        if (vertices)
            TvrDirect3DVertexBuffer::UnbindVertexBuffers();
        else
            TvrDirect3DIndexBuffer::UnbindIndexBuffers();
    }
    return AddressOf(object->GetData());
}

// Whether the byte at `shift` of some (used) 32-bit colour is below 0xFF.
bool AnyByteBelowFull(uint32_t count, const uint8_t* used, const uint8_t* data, uint32_t stride, unsigned shift)
{
    for (uint32_t i = 0; i < count; ++i) {
        if (used && !used[i])
            continue;
        uint32_t c;
        std::memcpy(&c, data + size_t(i) * stride, 4);
        if (((c >> shift) & 0xFFu) != 0xFFu)
            return true;
    }
    return false;
}

} // namespace

uint32_t TvrDirect3DDevice9::DrawLayoutSize(DWORD fvf) const
{
    const uint32_t layout = TvrFVFLayoutSize(fvf);
    return layout && DrawWidePosition(fvf) ? layout + 4 : layout;
}

bool TvrFixedFunctionAccepts(unsigned kind, DWORD type, DWORD fvf)
{
    return kind <= 2 && type >= 1 && type <= 6 && DrawableVertexType(fvf);
}

HRESULT TvrDirect3DDevice9::RunHandler(DrawKind, DrawRecord& record)
{
    if (record.type < 1 || record.type > 6)
        return D3D_OK;
    if (!DrawableVertexType(record.fvf)) {
        // Refused, and said once per vertex type, however the warnings are set.
        if (refusedVertexTypes_.insert(record.fvf).second)
            CDebugLog::GetInstance()->Log("Direct3D", kLogWarning, "Unsupported vertex type 0x%X refused",
                                          unsigned(record.fvf));
        return D3DERR_INVALIDCALL;
    }
    const GLenum mode = kPrimitiveModes[record.type - 1];
    const DWORD fvf = record.fvf;
    record.widePosition = DrawWidePosition(fvf);
    if (record.stride == 0)
        record.stride = DrawLayoutSize(fvf);
    // The start vertex moves the base by whole strides.
    const uintptr_t base = AddressOf(record.data) + uintptr_t(record.startVertex) * record.stride;
    const bool preTransformed = (fvf & kPreTransformed) != 0;
    uintptr_t offset = preTransformed || record.widePosition ? 16 : 12;
    uint8_t* normal = nullptr;
    uint8_t* diffuse = nullptr;
    uint8_t* specular = nullptr;
    uint8_t* coordinates = nullptr;
    if (fvf & kNormal) {
        normal = AddressAt(base, offset);
        offset += 12;
    }
    if (fvf & kPointSize)
        offset += 4;
    if (fvf & kDiffuse) {
        diffuse = AddressAt(base, offset);
        offset += 4;
    }
    if (fvf & kSpecular) {
        specular = AddressAt(base, offset);
        offset += 4;
    }
    if ((fvf >> 8) & 0xF)
        coordinates = AddressAt(base, offset);
    SetUpArraysAndDraw(record, mode, preTransformed, AddressAt(base, 0), normal, coordinates, diffuse,
                       specular);
    return D3D_OK;
}

void TvrDirect3DDevice9::SetUpArraysAndDraw(DrawRecord& record, GLenum mode, bool preTransformed,
                                            uint8_t* position, uint8_t* normal, uint8_t* coordinates,
                                            uint8_t* diffuse, uint8_t* specular)
{
    COpenGLStateCache* cache = GLGetStateCache();
    if (!cache)
        return;
    cache->SetEnable(GL_VERTEX_PROGRAM_ARB, false);
    cache->SetEnable(GL_FRAGMENT_PROGRAM_ARB, false);
    // Client pointers are read as offsets while a buffer object is bound.
    if (!record.buffer) {
        cache->BindBuffer(GL_ARRAY_BUFFER, 0);
        cache->BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }

    const TvrDeviceSettings& settings = TvrGetDeviceSettings();
    const bool lighting = renderStates_[D3DRS_LIGHTING] != 0;
    const bool colourVertex = renderStates_[D3DRS_COLORVERTEX] != 0;
    if (!diffuseUseMask_)
        diffuse = specular = nullptr;
    if (lighting) {
        if (renderStates_[D3DRS_DIFFUSEMATERIALSOURCE] == 0)
            diffuse = nullptr;
        if (renderStates_[D3DRS_SPECULARMATERIALSOURCE] == 0)
            specular = nullptr;
    }
    if (exchangeColours_)
        std::swap(diffuse, specular);

    // Colour arrays handed over in BGRA order keep the Direct3D byte order.
    const bool bgra = ColoursDrawnAsBGRA();
    const uint32_t colourMode = bgra ? 0 : settings.drawPrimitiveColourFormat;
    const uint32_t stride = record.stride;
    const uint32_t count = record.vertexCount;
    bool specularNeeded = specular != nullptr;
    // The conversion's report on the specular colours, read where nothing is
    // converted: from the byte the exchange would have put lowest.
    const unsigned reportShift = bgra && !TvrHintTest(kTvrHintBGRAColourArrays) ? 16 : 0;
    auto convertSpecular = [&](uint8_t* colours, const uint8_t* used) {
        if (colourMode)
            ConvertVertexColours(count, used, colours, colourMode, stride, &specularNeeded);
        else
            specularNeeded = AnyByteBelowFull(count, used, colours, stride, reportShift);
    };
    if (!record.buffer) {
        if (preTransformed)
            ConvertReciprocalW(count, record.used, position, stride);
        if (diffuse && colourMode)
            ConvertVertexColours(count, record.used, diffuse, colourMode, stride, nullptr);
        if (specular)
            convertSpecular(specular, record.used);
    } else {
        TvrDirect3DVertexBuffer* buffer = record.buffer;
        const bool positions = preTransformed && !buffer->PositionsPrepared();
        const bool colours = !bgra && !buffer->ColoursPrepared() && (diffuse || specular);
        // Converted in the draw's own copy: the buffer keeps the bytes as
        // written, so every draw of them converts the same values once.
        if ((positions || colours) && StageBufferVertices(*buffer, record, position)) {
            uint8_t* staged = stagedVertices_.data();
            const uintptr_t first = AddressOf(position);
            auto moved = [&](uint8_t* pointer) { return pointer ? staged + (AddressOf(pointer) - first) : nullptr; };
            normal = moved(normal);
            coordinates = moved(coordinates);
            diffuse = moved(diffuse);
            specular = moved(specular);
            position = staged;
            TvrDirect3DVertexBuffer::UnbindVertexBuffers();
            if (positions)
                ConvertReciprocalW(count, record.used, position, stride);
            if (colours && diffuse && colourMode)
                ConvertVertexColours(count, record.used, diffuse, colourMode, stride, nullptr);
            if (colours && specular)
                convertSpecular(specular, record.used);
        }
    }

    const bool colourArray = diffuse && colourVertex;
    // Arrays the last fixed-function draw left on stay on if needed here;
    // the same ones, untouched since, need no call at all.
    const uint32_t arrays = 1u | (normal ? 2u : 0u) | (colourArray ? 4u : 0u);
    const bool arraysOn = cache->ArraysLeftOn(arrays, vertexAttributeCount_);
    cache->UseLeftClientStates(true, normal != nullptr, colourArray);
    if (!arraysOn) {
        cache->DisableVertexAttribArrays(vertexAttributeCount_);
        cache->SetClientState(GL_VERTEX_ARRAY, true);
        if (normal)
            cache->SetClientState(GL_NORMAL_ARRAY, true);
        if (colourArray)
            cache->SetClientState(GL_COLOR_ARRAY, true);
    }
    cache->SetVertexPointer(preTransformed || record.widePosition ? 4 : 3, GL_FLOAT, GLsizei(stride), position);
    if (normal)
        cache->SetNormalPointer(GL_FLOAT, GLsizei(stride), normal);
    uint32_t coordinateStages = 0;
    if (coordinates) {
        const uint32_t stages = std::min<uint32_t>(caps_.MaxSimultaneousTextures, kMaxUnits);
        for (uint32_t stage = 0; stage < stages; ++stage) {
            if (!stageActive_[stage] || !stageTextures_[stage])
                continue;
            uint32_t coordinateStride = stride;
            SetUpTextureCoordinates(stage, record.fvf, count, position, normal, coordinates, coordinateStride,
                                    record.used);
            coordinateStages |= 1u << stage;
        }
    }
    if (colourArray)
        cache->SetColorPointer(bgra ? GL_BGRA : 4, GL_UNSIGNED_BYTE, GLsizei(stride), diffuse);

    bool separateSpecular = false;
    bool constantSecondary = false;
    bool secondaryArray = false;
    bool fogCoordinates = false;
    if (!specular) {
        if (lighting && renderStates_[D3DRS_SPECULARMATERIALSOURCE] == 0) {
            GLCalls().LightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
            separateSpecular = true;
        } else if (colourSum_) {
            cache->SetEnable(GL_COLOR_SUM, true);
            GLCalls().LightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
            GLCalls().SecondaryColor3fvEXT(glMaterial_[2]);
            separateSpecular = true;
            constantSecondary = true;
        }
    } else if (specularNeeded) {
        // Fog coordinates are written over the specular colours, which only
        // client memory allows; buffer data takes the secondary colour.
        const bool vertexFog = renderStates_[D3DRS_FOGENABLE] && renderStates_[D3DRS_FOGTABLEMODE] == 0;
        if (vertexFog && !record.buffer) {
            SetFogCoordinates(count, record.used, specular, stride);
            fogCoordinates = true;
        } else if (colourVertex && GLCapsGet(kGLCapSecondaryColour)) {
            cache->SetEnable(GL_COLOR_SUM, true);
            cache->SetClientState(GL_SECONDARY_COLOR_ARRAY, true);
            GLCalls().SecondaryColorPointerEXT(bgra ? GL_BGRA : 3, GL_UNSIGNED_BYTE, GLsizei(stride), specular);
            separateSpecular = true;
            secondaryArray = true;
        }
    }

    if (record.indexCount)
        GLCalls().DrawElements(mode, GLsizei(record.indexCount), record.indexType, record.indices);
    else
        GLCalls().DrawArrays(mode, 0, GLsizei(count));

    for (uint32_t stage = 0; coordinateStages >> stage; ++stage) {
        if (!(coordinateStages & (1u << stage)) || !SelectClientTextureUnit(stage))
            continue;
        // Generation is per texture unit, which the cache does not track:
        // it goes off where this draw turned it on.
        if ((generatingUnits_ & (1u << stage)) && SelectTextureUnit(stage)) {
            GLCalls().Disable(GL_TEXTURE_GEN_S);
            GLCalls().Disable(GL_TEXTURE_GEN_T);
            GLCalls().Disable(GL_TEXTURE_GEN_R);
        }
        cache->SetClientState(GL_TEXTURE_COORD_ARRAY, false);
    }
    generatingUnits_ = 0;
    if (coordinateStages) {
        SelectClientTextureUnit(0);
        SelectTextureUnit(0);
    }
    // Left on once the coordinate arrays are off, which would turn them off;
    // fog coordinates and secondary colours going off turn them off too.
    cache->LeaveClientStatesOn(arrays);
    if (fogCoordinates)
        DisableFogCoordinates();
    if (separateSpecular) {
        cache->SetEnable(GL_COLOR_SUM, false);
        GLCalls().LightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SINGLE_COLOR);
        if (constantSecondary) {
            static const GLfloat kBlack[3] = {0.0f, 0.0f, 0.0f};
            GLCalls().SecondaryColor3fvEXT(kBlack);
        } else if (secondaryArray) {
            cache->SetClientState(GL_SECONDARY_COLOR_ARRAY, false);
        }
    }
}

// Copies the buffer vertices a draw reads from `position` (an offset into
// the buffer object) into the staging copy; false when none can be read.
bool TvrDirect3DDevice9::StageBufferVertices(TvrDirect3DBuffer& buffer, const DrawRecord& record,
                                             const uint8_t* position)
{
    COpenGLBufferObject* object = buffer.GetBufferObject();
    const uintptr_t first = AddressOf(position) - AddressOf(object->GetData());
    const uint64_t size = object->GetSize();
    if (!record.vertexCount || first >= size)
        return false;
    const uint32_t layout = DrawLayoutSize(record.fvf);
    const uint64_t wanted = uint64_t(record.vertexCount - 1) * record.stride + (layout ? layout : record.stride);
    if (wanted > size - first)
        return false;
    const size_t bytes = size_t(wanted);
    try {
        stagedVertices_.resize(bytes);
    } catch (const std::bad_alloc&) {
        return false;
    }
    const auto* mapped = static_cast<const uint8_t*>(object->Lock(COpenGLBufferObject::kLockReadOnly, 0, 0));
    if (!mapped)
        return false;
    std::memcpy(stagedVertices_.data(), mapped + first, bytes);
    object->Unlock();
    return true;
}

// OpenGL reads Direct3D's byte order itself where it takes BGRA arrays: the
// hint, or the red-blue exchange the colour format asks for done by OpenGL.
bool TvrDirect3DDevice9::ColoursDrawnAsBGRA() const
{
    return TvrHintTest(kTvrHintBGRAColourArrays) ||
           (GLCapsGet(kGLCapVertexArrayBGRA) && TvrGetDeviceSettings().drawPrimitiveColourFormat == 1);
}

// Whether the fixed-function arrays write into this draw's vertices: the
// 1/W of pre-transformed positions, the colours' byte order, or fog
// coordinates over the specular colours.
bool TvrDirect3DDevice9::DrawConvertsVertices(DWORD fvf) const
{
    if ((fvf & 0x400E) == kPreTransformed)
        return true;
    if (!(fvf & (kDiffuse | kSpecular)))
        return false;
    if (!ColoursDrawnAsBGRA() && TvrGetDeviceSettings().drawPrimitiveColourFormat != 0)
        return true;
    return (fvf & kSpecular) && renderStates_[D3DRS_FOGENABLE] && renderStates_[D3DRS_FOGTABLEMODE] == 0;
}

// Prepares a client or locked draw's vertices and indices into the record;
// false skips the draw.
bool TvrDirect3DDevice9::PrepareRecord(DrawRecord& record, uint8_t* data, uint32_t vertexCount, uint32_t startVertex,
                                       uint32_t stride, uint32_t indexCount, uint32_t minIndex, const void* indices,
                                       GLenum indexType)
{
    const uint8_t* used = nullptr;
    if (!PrepareVertices(0, record.fvf, stride, used, vertexCount, startVertex, data, indexCount, minIndex, indices,
                         indexType))
        return false;
    record.vertexCount = vertexCount;
    record.data = data;
    record.stride = stride;
    record.used = used;
    record.indexCount = indexCount;
    record.indices = indices;
    record.indexType = indexType;
    record.startVertex = startVertex;
    return true;
}

HRESULT TvrDirect3DDevice9::DispatchNonIndexed(DWORD type, DWORD fvf, uint32_t vertexCount, const uint8_t* data,
                                               uint32_t startVertex, uint32_t stride,
                                               TvrDirect3DVertexBuffer* buffer)
{
    DrawRecord record;
    record.type = type;
    record.fvf = fvf;
    record.buffer = buffer;
    if (buffer) {
        record.vertexCount = vertexCount;
        record.data = data;
        record.stride = stride;
        record.startVertex = startVertex;
    } else {
        // Client memory: the vertices are drawn in order, without indices.
        if (!PrepareRecord(record, const_cast<uint8_t*>(data), vertexCount, startVertex, stride, 0, 0, nullptr,
                           GL_UNSIGNED_SHORT))
            return D3D_OK;
    }
    SetUpDraw(record);
    const HRESULT result = RunHandler(DrawKind::NonIndexed, record);
    PresentAfterPrimitive();
    return result;
}

HRESULT TvrDirect3DDevice9::DispatchIndexedClient(DWORD type, DWORD fvf, uint32_t vertexCount, const uint8_t* data,
                                                  uint32_t startVertex, uint32_t stride, uint32_t indexCount,
                                                  const void* indices, GLenum indexType)
{
    DrawRecord record;
    record.type = type;
    if (useProgrammablePath_) {
        record.vertexCount = vertexCount;
        SetUpDraw(record);
        DrawIndexedProgrammable(record.mode, vertexCount, 0, indexCount, 0, indices, indexType);
        PresentAfterPrimitive();
        return D3D_OK;
    }
    // Vertex i of the draw is data[startVertex + i]; index v names vertex v.
    record.fvf = fvf;
    if (!PrepareRecord(record, const_cast<uint8_t*>(data), vertexCount, startVertex, stride, indexCount, 0, indices,
                       indexType))
        return D3D_OK;
    SetUpDraw(record);
    const HRESULT result = RunHandler(DrawKind::IndexedClient, record);
    PresentAfterPrimitive();
    return result;
}

HRESULT TvrDirect3DDevice9::DispatchIndexedBuffer(DWORD type, uint32_t vertexCount, uint32_t firstVertex,
                                                  uint32_t stride, uint32_t indexCount, uint32_t minIndex,
                                                  const void* indexBase, GLenum indexType)
{
    TvrDirect3DVertexBuffer9* buffer = StreamBuffer(streams_[0]);
    if (!buffer)
        return D3DERR_INVALIDCALL;
    static_cast<TvrDirect3DVertexBuffer*>(buffer)->AddRef();
    DrawRecord record;
    record.type = type;
    if (useProgrammablePath_) {
        record.vertexCount = vertexCount;
        SetUpDraw(record);
        DrawIndexedProgrammable(record.mode, vertexCount, firstVertex, indexCount, int32_t(minIndex), indexBase,
                                indexType);
        PresentAfterPrimitive();
        static_cast<TvrDirect3DVertexBuffer*>(buffer)->Release();
        return D3D_OK;
    }
    D3DVERTEXBUFFER_DESC desc{};
    buffer->GetDesc(&desc);
    const DWORD fvf = DrawFVF() ? DrawFVF() : desc.FVF;
    const bool vbo = TvrGetDeviceSettings().useVBO;
    const uintptr_t offset = buffer->GetStreamOffset();
    uint8_t* locked = nullptr;
    uintptr_t base;
    if (vbo) {
        base = BindForDrawing(*buffer, true) + offset;
    } else {
        locked = LockForClientDraw(*buffer);
        if (!locked) {
            static_cast<TvrDirect3DVertexBuffer*>(buffer)->Release();
            return D3D_OK;
        }
        base = AddressOf(locked) + offset;
    }
    auto finish = [&] {
        if (locked)
            buffer->UnlockRange();
        static_cast<TvrDirect3DVertexBuffer*>(buffer)->Release();
        return D3D_OK;
    };
    record.fvf = fvf;
    record.used = nullptr;
    if (vbo) {
        record.vertexCount = vertexCount;
        record.data = AddressAt(base, 0);
        record.stride = stride;
        record.indexCount = indexCount;
        record.indices = indexBase;
        record.indexType = indexType;
        record.startVertex = minIndex;
        record.buffer = buffer;
    } else {
        if (!PrepareRecord(record, AddressAt(base, 0), vertexCount, firstVertex, stride, indexCount, minIndex,
                           indexBase, indexType))
            return finish();
    }
    SetUpDraw(record);
    const HRESULT result = RunHandler(DrawKind::IndexedBuffer, record);
    PresentAfterPrimitive();
    finish();
    return result;
}

HRESULT TvrDirect3DDevice9::DrawPrimitive(DWORD type, UINT start, UINT primitives)
{
    TvrDirect3DVertexBuffer9* buffer = StreamBuffer(streams_[0]);
    if (!buffer || !buffer->GetBufferObject())
        return D3DERR_INVALIDCALL;
    const bool vbo = TvrGetDeviceSettings().useVBO;
    const DWORD fvf = DrawFVF();
    const uint32_t count = TvrVertexCountForPrimitives(type, primitives);
    const uint32_t stride = buffer->GetStreamStride();
    const uintptr_t offset = buffer->GetStreamOffset();
    uint8_t* locked = nullptr;
    uintptr_t base;
    if (vbo) {
        base = BindForDrawing(*buffer, true) + offset;
        TvrDirect3DIndexBuffer::UnbindIndexBuffers();
    } else {
        // The programmable path locks the buffer again for itself.
        locked = useProgrammablePath_ ? static_cast<uint8_t*>(buffer->LockRange(0, 0, 0)) : LockForClientDraw(*buffer);
        if (!locked)
            return D3DERR_INVALIDCALL;
        base = AddressOf(locked) + offset;
    }
    HRESULT result = D3D_OK;
    if (useProgrammablePath_) {
        result = DrawProgrammable(type, fvf, count, AddressAt(base, 0), start);
    } else {
        // The draw reads only vertices inside the buffer.
        const uint32_t layout = DrawLayoutSize(fvf);
        const uint32_t step = stride ? stride : (vbo ? layout : TvrFVFVertexSize(fvf));
        const uint64_t size = buffer->GetBufferObject()->GetSize();
        if (count && offset <= size && VerticesFit(start, count, step, layout ? layout : step, size - offset))
            result = DispatchNonIndexed(type, fvf, count, AddressAt(base, 0), start, stride, vbo ? buffer : nullptr);
    }
    if (locked)
        buffer->UnlockRange();
    return result;
}

HRESULT TvrDirect3DDevice9::DrawIndexedPrimitive(DWORD type, INT baseVertex, UINT minIndex, UINT vertices,
                                                 UINT startIndex, UINT primitives)
{
    // The index binding holds only index buffers: the cast of a pointer seen before stands.
    thread_local Pellum::IUnknown* seen = nullptr;
    thread_local TvrDirect3DIndexBuffer9* cast = nullptr;
    if (indices_ != seen) {
        seen = indices_;
        cast = indices_ ? dynamic_cast<TvrDirect3DIndexBuffer9*>(indices_) : nullptr;
    }
    auto* indexBuffer = cast;
    if (!indexBuffer)
        return D3DERR_INVALIDCALL;
    const uint32_t indexSize = indexBuffer->GetIndexSize();
    const GLenum indexType = indexSize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
    TvrDirect3DVertexBuffer9* stream = StreamBuffer(streams_[0]);
    const uint32_t stride = stream ? stream->GetStreamStride() : 0;
    const uint32_t indexCount = TvrVertexCountForPrimitives(type, primitives);
    const bool vbo = TvrGetDeviceSettings().useVBO;
    COpenGLBufferObject* indexObject = indexBuffer->GetBufferObject();

    // The indices read must lie inside the index buffer, and, on the
    // fixed-function path, name vertices inside the stream-0 buffer.
    const uint64_t firstByte = uint64_t(startIndex) * indexSize;
    const uint64_t indexBytes = uint64_t(indexCount) * indexSize;
    if (indexCount == 0 || firstByte + indexBytes > indexObject->GetSize())
        return D3D_OK;
    // Vertex numbers below 0 cannot be drawn from the fixed-function arrays.
    if (!useProgrammablePath_ && baseVertex < 0)
        return D3D_OK;
    if (!useProgrammablePath_ && stream) {
        D3DVERTEXBUFFER_DESC desc{};
        stream->GetDesc(&desc);
        // The current FVF or declaration describes the vertices; a buffer's
        // own code only stands in when neither is set.
        const DWORD fvf = DrawFVF() ? DrawFVF() : desc.FVF;
        const uint32_t layout = DrawLayoutSize(fvf);
        const uint32_t step = stride ? stride : (vbo ? layout : TvrFVFVertexSize(fvf));
        const uint64_t size = stream->GetBufferObject()->GetSize();
        const uint64_t offset = stream->GetStreamOffset();
        const uint32_t vertexSize = layout ? layout : step;
        if (offset > size || size - offset < vertexSize)
            return D3D_OK;
        const uint64_t available = (size - offset - vertexSize) / std::max<uint32_t>(step, 1) + 1;
        // The vertices the draw names (and converts) lie inside the buffer.
        if (!VerticesFit(int64_t(baseVertex) + minIndex, vertices, step, vertexSize, size - offset))
            return D3D_OK;
        const auto* read = static_cast<const uint8_t*>(
            indexObject->Lock(COpenGLBufferObject::kLockReadOnly, uint32_t(firstByte), uint32_t(indexBytes)));
        if (!read)
            return D3D_OK;
        bool inside = true;
        for (uint32_t i = 0; i < indexCount && inside; ++i) {
            const int64_t vertex = int64_t(baseVertex) + ReadIndex(read, indexSize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, i);
            inside = vertex >= 0 && uint64_t(vertex) < available;
        }
        indexObject->Unlock();
        if (!inside)
            return D3D_OK;
    }

    HRESULT result;
    if (vbo) {
        const uintptr_t indexBase = BindForDrawing(*indexBuffer, false) + uintptr_t(firstByte);
        // The fixed-function arrays start at BaseVertexIndex, so their
        // conversions cover the vertices up to MinVertexIndex + NumVertices.
        const uint32_t count = useProgrammablePath_ ? vertices : vertices + minIndex;
        result = DispatchIndexedBuffer(type, count, uint32_t(baseVertex), stride, indexCount, uint32_t(baseVertex),
                                       AddressAt(indexBase, 0), indexType);
    } else {
        void* locked = indexBuffer->LockRange(uint32_t(firstByte), uint32_t(indexBytes), 0);
        if (!locked)
            return D3D_OK;
        result = DispatchIndexedBuffer(type, vertices, uint32_t(baseVertex) + minIndex, stride, indexCount,
                                       uint32_t(baseVertex), locked, indexType);
        indexBuffer->UnlockRange();
    }
    return result;
}

HRESULT TvrDirect3DDevice9::DrawPrimitiveUP(DWORD type, UINT primitives, const void* data, UINT stride)
{
    if (!data)
        return D3DERR_INVALIDCALL;
    const uint32_t count = TvrVertexCountForPrimitives(type, primitives);
    const DWORD fvf = DrawFVF();
    const auto* vertices = static_cast<const uint8_t*>(data);
    // The fixed-function arrays unbind the buffers themselves before pointing at client memory.
    if (useProgrammablePath_) {
        if (TvrGetDeviceSettings().useVBO) {
            TvrDirect3DVertexBuffer::UnbindVertexBuffers();
            TvrDirect3DIndexBuffer::UnbindIndexBuffers();
        }
        const bool made = MakeTemporaryVertexBuffer(data, stride, count);
        const HRESULT result = DrawProgrammable(type, fvf, count, vertices, 0);
        if (made)
            ReleaseTemporaryVertexBuffer();
        return result;
    }
    if (count == 0)
        return D3D_OK;
    // Client memory is prepared like any client draw, with buffer objects or without.
    return DispatchNonIndexed(type, fvf, count, vertices, 0, stride, nullptr);
}

HRESULT TvrDirect3DDevice9::DrawIndexedPrimitiveUP(DWORD type, UINT minIndex, UINT vertexCount, UINT primitives,
                                                   const void* indices, D3DFORMAT format, const void* data,
                                                   UINT stride)
{
    // The caller's memory is drawn with buffer objects on too: nothing may
    // stay bound that would turn its pointers into buffer offsets.
    if (TvrGetDeviceSettings().useVBO) {
        TvrDirect3DVertexBuffer::UnbindVertexBuffers();
        TvrDirect3DIndexBuffer::UnbindIndexBuffers();
    }
    if (!indices || !data || (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32))
        return D3DERR_INVALIDCALL;
    const uint32_t indexCount = TvrVertexCountForPrimitives(type, primitives);
    if (indexCount == 0 || vertexCount == 0)
        return D3D_OK;
    const GLenum indexType = format == D3DFMT_INDEX32 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
    const auto* vertices = static_cast<const uint8_t*>(data);
    if (useProgrammablePath_) {
        // The temporary buffer starts at vertex 0, so the indices keep their meaning.
        const uint64_t total = uint64_t(minIndex) + vertexCount;
        if (total > 0xFFFFFFFFu)
            return D3D_OK;
        const bool made = MakeTemporaryVertexBuffer(data, stride, uint32_t(total));
        const HRESULT result = DispatchIndexedClient(type, DrawFVF(), uint32_t(total), vertices, 0, stride,
                                                     indexCount, indices, indexType);
        if (made)
            ReleaseTemporaryVertexBuffer();
        return result;
    }
    return DispatchIndexedClient(type, DrawFVF(), vertexCount, vertices, minIndex, stride, indexCount, indices,
                                 indexType);
}

bool TvrDirect3DDevice9::MakeTemporaryVertexBuffer(const void* data, uint32_t stride, uint32_t count)
{
    if (!useProgrammablePath_ || StreamBuffer(streams_[0]) || temporaryVertexBuffer_)
        return false;
    const uint64_t bytes = uint64_t(count) * stride;
    if (bytes == 0 || bytes > 0xFFFFFFFFu)
        return false;
    IDirect3DVertexBuffer9* buffer = nullptr;
    if (CreateVertexBuffer(UINT(bytes), 0, 0, 0, &buffer, nullptr) != D3D_OK || !buffer)
        return false;
    void* target = nullptr;
    if (buffer->Lock(0, 0, &target, 0) != D3D_OK || !target) {
        buffer->Release();
        return false;
    }
    std::memcpy(target, data, size_t(bytes));
    buffer->Unlock();
    SetStreamSource(0, buffer, 0, stride);
    temporaryVertexBuffer_ = buffer;
    return true;
}

void TvrDirect3DDevice9::ReleaseTemporaryVertexBuffer()
{
    IDirect3DVertexBuffer9* buffer = temporaryVertexBuffer_;
    if (!buffer)
        return;
    temporaryVertexBuffer_ = nullptr;
    // Stream 0 lets go of it too, so the next client draw makes its own.
    if (StreamBuffer(streams_[0]) == dynamic_cast<TvrDirect3DVertexBuffer9*>(buffer))
        SetStreamSource(0, nullptr, 0, 0);
    buffer->Release();
}

HRESULT TvrDirect3DDevice9::SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration)
{
    if (!declaration)
        return D3DERR_INVALIDCALL;
    auto* object = dynamic_cast<TvrDirect3DVertexDeclaration9*>(declaration);
    declaration_ = declaration;
    declarationObject_ = object;
    declarationPreTransformed_ = object && object->IsPreTransformed();
    declarationFVF_ = object ? object->GetDeclarationFVF() : 0;
    declarationFourFloatPosition_ = object && object->HasFourFloatPosition();
    UpdateProgrammablePath();
    return D3D_OK;
}


HRESULT TvrDirect3DDevice9::GetVertexDeclaration(IDirect3DVertexDeclaration9** out)
{
    if (!out)
        return D3DERR_INVALIDCALL;
    if (declaration_)
        declaration_->AddRef();
    *out = declaration_;
    return D3D_OK;
}

HRESULT TvrDirect3DDevice9::SetFVF(DWORD fvf)
{
    fvf_ = fvf;
    // A vertex code takes the place of the declaration set before it: a draw
    // after SetFVF reads the vertices the code describes.
    if (fvf) {
        declaration_ = nullptr;
        declarationFVF_ = 0;
        declarationPreTransformed_ = false;
        declarationFourFloatPosition_ = false;
    }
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
    if (!GLCapsGet(kGLCapInstancedArrays))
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
    if (object) {
        object->AddRef();
        object->SetBaseVertexIndex(0);
    }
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
                                         uint32_t indexCount, uint32_t minIndex, const void*& indices,
                                         GLenum& indexType)
{
    used = nullptr;
    if (buffer >= 8)
        return false;
    if (stride == 0)
        stride = TvrFVFVertexSize(fvf);
    if (stride == 0)
        return false;
    const bool given = indices != nullptr && indexCount != 0;
    if (!given && !indices)
        indexType = indexCount > 0x10000 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
    const size_t indexSize = indexType == GL_UNSIGNED_INT ? 4 : 2;
    // Client indices need not be aligned to their size.
    auto indexAt = [&](uint32_t i) -> int64_t { return ReadIndex(indices, indexType, i); };
    const size_t maskBytes = given ? (size_t(vertexCount) & ~size_t(15)) + 16 : 0;
    // A draw that converts its vertices converts a copy, never the caller's
    // data or a buffer's bytes, which a later draw would convert again.
    const bool copy = TvrGetDeviceSettings().preserveVertexState || DrawConvertsVertices(fvf);
    // The draw reads the last vertex up to the end of its layout, which may
    // lie before a whole stride or, with a short stride, after it: the copy
    // has room for it.
    const uint32_t layout = DrawLayoutSize(fvf);
    const size_t read = vertexCount ? size_t(vertexCount - 1) * stride + (layout ? layout : stride) : 0;
    size_t vertexBytes = copy ? (std::max(size_t(vertexCount) * stride, read) + 15) & ~size_t(15) : 0;
    const bool rebase = startVertex != 0 || minIndex != 0;
    const size_t indexBytes =
        !indices ? size_t(indexCount) * indexSize : (given && rebase ? size_t(indexCount) * indexSize : 0);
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
    uint8_t* rebased = vertices + vertexBytes;
    auto store = [&](uint32_t i, int64_t value) {
        if (indexSize == 2) {
            const uint16_t v = uint16_t(value);
            std::memcpy(rebased + size_t(i) * 2, &v, 2);
        } else {
            const uint32_t v = uint32_t(value);
            std::memcpy(rebased + size_t(i) * 4, &v, 4);
        }
    };

    // Every index must name one of the vertices handed over, whether or not
    // the mask is sampled this frame.
    const int64_t delta = int64_t(minIndex) - int64_t(startVertex);
    if (given) {
        for (uint32_t i = 0; i < indexCount; ++i) {
            const int64_t vertex = indexAt(i) + delta;
            if (vertex < 0 || vertex >= int64_t(vertexCount))
                return false;
        }
    }
    uint8_t* mark = nullptr;
    if (maskBytes && GetVertexUsageSampling()) {
        std::memset(mask, 0, maskBytes);
        uint32_t marked = 0;
        for (uint32_t i = 0; i < indexCount; ++i) {
            uint8_t& flag = mask[size_t(indexAt(i) + delta)];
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
                store(i, indexAt(i) + delta);
        } else {
            // Without a copy the data moves to the start vertex instead of the
            // indices carrying it, so start + i never wraps.
            if (!vertexBytes && startVertex) {
                data += size_t(startVertex) * stride;
                startVertex = 0;
            }
            for (uint32_t i = 0; i < indexCount; ++i)
                store(i, i);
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
            // The caller's data ends at the last vertex's stride or layout,
            // whichever comes first; what the draw reads past that is zero.
            const size_t tail = layout ? std::min<size_t>(layout, stride) : stride;
            const size_t bytes = size_t(vertexCount - 1) * stride + tail;
            const size_t end = size_t(vertexCount - 1) * stride + (layout ? layout : stride);
            std::memcpy(vertices, data + size_t(startVertex) * stride, bytes);
            std::memset(vertices + bytes, 0, end - bytes);
        }
        data = vertices;
        startVertex = 0;
    }
    used = mark;
    return true;
}

} // namespace Tevra
