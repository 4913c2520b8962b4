/*
 * Creates and binds shaders, stores their float constants and issues the draws that run through a
 * vertex shader. A draw goes from DrawProgrammable or a direct call into DrawIndexedProgrammable,
 * which sets up the vertex program and its attributes, then the fragment side, issues the OpenGL
 * call and cleans up. Set-up may replace the indices, index type and first vertex, so the draw
 * call must use the values it leaves. Buffers locked on the way collect in drawBuffers_ and are
 * released by CleanUpProgrammableDraw, on failed set-up too.
 */
#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"

#include "Tevra/Source/Direct3D/TvrDeviceHelpers.h"
#include "Tevra/Source/Direct3D/TvrDirect3DBuffers.h"
#include "Tevra/Source/Direct3D/TvrDirect3DShader.h"
#include "Tevra/Source/Direct3D/TvrDirect3DTexture.h"
#include "Tevra/Source/Direct3D/TvrDirect3DVertexDeclaration9.h"
#include "Tevra/Source/Direct3D/TvrSettings.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace Tevra {

using namespace device;

namespace {

// Constructs, loads and hands out a shader object; the out pointer is null on failure.
template <typename Shader, typename Interface>
HRESULT CreateShader(TvrDirect3DDevice9* device, const DWORD* code, Interface** out)
{
    // Cleared before the other checks, so a caller that passes a valid out pointer but no code
    // still gets null.
    if (out)
        *out = nullptr;
    if (!code || !out)
        return D3DERR_INVALIDCALL;
    auto* shader = new (std::nothrow) Shader(device);
    if (!shader)
        return kTvrE_OUTOFMEMORY;
    // This reference passes to the caller on success; when the code is rejected, the Release below
    // gives it back.
    shader->AddRef();
    if (!shader->SetFunction(code)) {
        shader->Release();
        return D3DERR_INVALIDCALL;
    }
    *out = shader;
    return D3D_OK;
}

} // namespace

HRESULT TvrDirect3DDevice9::CreateVertexShader(const DWORD* code, IDirect3DVertexShader9** out)
{
    return CreateShader<TvrDirect3DVertexShader9>(this, code, out);
}

HRESULT TvrDirect3DDevice9::CreatePixelShader(const DWORD* code, IDirect3DPixelShader9** out)
{
    return CreateShader<TvrDirect3DPixelShader9>(this, code, out);
}

// Must run again whenever the vertex shader changes. Without a vertex shader, or with FVF bit
// 0x004 set (as in D3DFVF_XYZRHW), the programmable path is off. Otherwise a declaration decides
// by whether its positions are pre-transformed, and with no declaration the path is on.
void TvrDirect3DDevice9::UpdateProgrammablePath()
{
    if (!vertexShader_ || (fvf_ != 0 && (fvf_ & 0x004)))
        useProgrammablePath_ = false;
    else if (declaration_)
        useProgrammablePath_ = !declarationPreTransformed_;
    else
        useProgrammablePath_ = true;
}


HRESULT TvrDirect3DDevice9::SetVertexShader(IDirect3DVertexShader9* shader)
{
    auto* object = shader ? dynamic_cast<TvrDirect3DVertexShader*>(shader) : nullptr;
    if (shader && !object)
        return D3DERR_INVALIDCALL;
    // Compared before the assignment, while vertexShader_ still holds the old shader; binding the
    // same one again adds no dirty mark.
    dirty_.programFog |= vertexShader_ != object;
    // No reference is taken here, so the pointer is valid only until the shader goes away;
    // ForgetShader is what clears it.
    vertexShader_ = object;
    vertexShaderSet_ = object != nullptr;
    UpdateProgrammablePath();
    return D3D_OK;
}

HRESULT TvrDirect3DDevice9::GetVertexShader(IDirect3DVertexShader9** out)
{
    if (!out)
        return D3DERR_INVALIDCALL;
    // The member is the implementation part of the object, so a dynamic_cast crosses over to the
    // interface the caller expects. With no shader bound the result is null and still D3D_OK.
    IDirect3DVertexShader9* shader = vertexShader_ ? dynamic_cast<IDirect3DVertexShader9*>(vertexShader_) : nullptr;
    if (shader)
        shader->AddRef();
    *out = shader;
    return D3D_OK;
}

HRESULT TvrDirect3DDevice9::SetPixelShader(IDirect3DPixelShader9* shader)
{
    auto* object = shader ? dynamic_cast<TvrDirect3DPixelShader*>(shader) : nullptr;
    if (shader && !object)
        return D3DERR_INVALIDCALL;
    pixelShader_ = object;
    pixelShaderActive_ = object != nullptr;
    return D3D_OK;
}

HRESULT TvrDirect3DDevice9::GetPixelShader(IDirect3DPixelShader9** out)
{
    if (!out)
        return D3DERR_INVALIDCALL;
    IDirect3DPixelShader9* shader = pixelShader_ ? dynamic_cast<IDirect3DPixelShader9*>(pixelShader_) : nullptr;
    if (shader)
        shader->AddRef();
    *out = shader;
    return D3D_OK;
}

// Drops the device's unowned pointers to a shader. The argument is compared as a raw address, so
// it must be the address of the TvrDirect3DVertexShader or TvrDirect3DPixelShader part; another
// base of the same object may have a different address and would not match.
void TvrDirect3DDevice9::ForgetShader(const void* shader)
{
    if (shader && static_cast<const void*>(vertexShader_) == shader) {
        dirty_.programFog = true;
        vertexShader_ = nullptr;
        vertexShaderSet_ = false;
        UpdateProgrammablePath();
    }
    if (shader && static_cast<const void*>(pixelShader_) == shader) {
        pixelShader_ = nullptr;
        pixelShaderActive_ = false;
    }
}


namespace {

// Copies count registers from start; nothing is written unless all fit.
HRESULT StoreConstants(std::vector<float>& registers, std::vector<uint32_t>& serials, uint32_t& serial,
                       uint32_t& highWater, UINT start, const float* data, UINT count)
{
    if (!data)
        return D3DERR_INVALIDCALL;
    // Added in 64 bits so the sum cannot wrap: start 0xFFFFFFFF with count 2 gives 0x100000001 and
    // is refused, where 32 bits would give 1 and pass.
    const uint64_t end = uint64_t(start) + count;
    if (end > registers.size() / 4)
        return D3DERR_INVALIDCALL;
    if (count == 0)
        return D3D_OK;
    // A register is four floats, or 16 bytes. With start 4 and count 3, floats 16 to 27 are
    // written, serials 4 to 6 are stamped and the high-water mark rises to at least 7.
    std::memcpy(registers.data() + size_t(start) * 4, data, size_t(count) * 16);
    serials.resize(registers.size() / 4);
    // The whole block gets one new serial. The counter is shared by vertex and pixel constants, so
    // a later store in either set has a higher number until the counter wraps.
    std::fill(serials.begin() + start, serials.begin() + long(end), ++serial);
    highWater = std::max(highWater, uint32_t(end));
    return D3D_OK;
}

} // namespace

HRESULT TvrDirect3DDevice9::SetVertexShaderConstantF(UINT start, const float* data, UINT count)
{
    return StoreConstants(vertexConstants_, vertexConstantSerials_, constantSerial_, vertexConstantsHighWater_, start,
                          data, count);
}

HRESULT TvrDirect3DDevice9::SetPixelShaderConstantF(UINT start, const float* data, UINT count)
{
    return StoreConstants(pixelConstants_, pixelConstantSerials_, constantSerial_, pixelConstantsHighWater_, start,
                          data, count);
}


// Packs the kind of texture on each sampler into three bits, 0 for none, so that programs can be
// chosen by it. A cube texture on sampler 1 alone gives 4 << 3 = 32. Callers split the key into
// two 32-bit halves, and sampler 10 straddles the split with bits 30 to 32.
uint64_t TvrDirect3DDevice9::GetSamplerKey() const
{
    uint64_t key = 0;
    for (uint32_t sampler = 0; sampler < kMaxUnits; ++sampler) {
        const TvrDirect3DTexture* texture = stageTextures_[sampler];
        if (!texture)
            continue;
        uint64_t type = 0;
        switch (texture->GetResourceType()) {
        case D3DRTYPE_TEXTURE:
            // Depth textures take the comparing kinds (5, 6) for projective look-ups.
            type = (texture->IsRectangleTexture() ? 2 : 1) + (texture->IsDepthStencil() ? 4 : 0);
            break;
        case D3DRTYPE_VOLUMETEXTURE:
            type = 3;
            break;
        case D3DRTYPE_CUBETEXTURE:
            type = 4;
            break;
        default:
            break;
        }
        key |= type << (3 * sampler);
    }
    return key;
}

// Sets bit n when sampler n reads a render target or depth texture whose content is
// framebuffer-backed. Callers merge the mask with other fields from bit 16 or 18 upwards, so
// sampler bits must stay below those.
uint32_t TvrDirect3DDevice9::GetFramebufferTextureMask() const
{
    uint32_t mask = 0;
    for (uint32_t sampler = 0; sampler < kMaxUnits; ++sampler) {
        const TvrDirect3DTexture* texture = stageTextures_[sampler];
        if (texture && (texture->IsRenderTarget() || texture->IsDepthStencil()) && texture->IsFramebufferBacked())
            mask |= 1u << sampler;
    }
    return mask;
}


HRESULT TvrDirect3DDevice9::DrawProgrammable(DWORD type, DWORD, uint32_t vertexCount, const uint8_t*,
                                             uint32_t startVertex)
{
    const bool vbo = TvrGetDeviceSettings().useVBO;
    if (vertexCount == 0)
        return D3D_OK;
    // Without buffer objects the draw goes through DrawElements, so one index per vertex is asked
    // of the vertex preparation; with them a count of 0 selects DrawArrays.
    const uint32_t indexCount = vbo ? 0 : vertexCount;
    DrawRecord record;
    record.type = type;
    record.vertexCount = vertexCount;
    record.startVertex = vbo ? startVertex : 0;
    SetUpDraw(record);
    DrawIndexedProgrammable(record.mode, vertexCount, startVertex, indexCount, 0, nullptr, GL_UNSIGNED_SHORT);
    PresentAfterPrimitive();
    return D3D_OK;
}

void TvrDirect3DDevice9::DrawIndexedProgrammable(GLenum mode, uint32_t vertexCount, uint32_t firstVertex,
                                                 uint32_t indexCount, int32_t baseVertex, const void* indices,
                                                 GLenum indexType)
{
    if (!vertexShader_)
        return;
    bool draw = true;
    uint32_t instances = 0;
    // indices, indexType, firstVertex and instances can be rewritten by this call, which is why it
    // comes before the choice of draw call.
    if (!SetUpVertexProgram(draw, vertexCount, firstVertex, indexCount, baseVertex, indices, indexType, instances)) {
        // A failure can come after some streams were locked, so the clean-up is needed here as
        // well.
        CleanUpProgrammableDraw();
        return;
    }
    SetUpFragmentProgram();
    if (draw) {
        if (TvrGetDeviceSettings().useVBO) {
            if (indexCount) {
                // A nonzero instance count comes from the stream frequencies and selects the
                // instanced variant.
                if (instances)
                    GLDrawElementsInstancedARB(mode, GLsizei(indexCount), indexType, indices, GLsizei(instances));
                else
                    GLCalls().DrawElements(mode, GLsizei(indexCount), indexType, indices);
            } else if (instances) {
                GLDrawArraysInstancedARB(mode, GLint(firstVertex), GLsizei(vertexCount), GLsizei(instances));
            } else {
                GLCalls().DrawArrays(mode, GLint(firstVertex), GLsizei(vertexCount));
            }
        } else {
            // The prepared indices are in client memory.
            TvrDirect3DIndexBuffer::UnbindIndexBuffers();
            GLCalls().DrawElements(mode, GLsizei(indexCount), indexType, indices);
        }
    }
    // Without a pixel shader, SetUpFragmentProgram may have enabled colour sum for the secondary
    // colour; it is turned off again so that it does not leak into later draws.
    if (pixelShader_)
        pixelShader_->EndDraw();
    else if (vertexShader_->GetFixedFunctionFlags() & kTvrShaderOutputSecondaryColour)
        if (COpenGLStateCache* cache = Cache())
            cache->SetEnable(GL_COLOR_SUM, false);
    CleanUpProgrammableDraw();
}

bool TvrDirect3DDevice9::SetUpVertexProgram(bool& draw, uint32_t vertexCount, uint32_t& firstVertex,
                                            uint32_t indexCount, int32_t baseVertex, const void*& indices,
                                            GLenum& indexType, uint32_t& instances)
{
    if (!HasVertexPrograms() || !vertexShader_)
        return false;
    const uint64_t key = GetSamplerKey();
    const uint32_t mask =
        pixelShader_ && pixelShader_->NeedsNoFramebufferTextureMask() ? 0 : GetFramebufferTextureMask();
    // The six clip-plane bits sit at 18 to 23 above the framebuffer mask: plane 0 enabled and
    // sampler 2 framebuffer-backed give 0x40000 | 4 = 0x40004.
    const uint32_t extra = ((renderStates_[D3DRS_CLIPPLANEENABLE] & 63) << 18) | mask;
    if (!vertexShader_->BindProgram(uint32_t(key), uint32_t(key >> 32), extra)) {
        draw = false;
        return false;
    }
    if (!SetUpVertexAttributes(baseVertex, firstVertex, indexCount, vertexCount, indices, indexType, instances))
        return false;
    // Constants are uploaded last, so a draw refused by the attribute set-up skips that work.
    vertexShader_->UploadConstants();
    return true;
}

void TvrDirect3DDevice9::SetUpFragmentProgram()
{
    if (!pixelShader_) {
        // With no pixel shader, fixed-function texturing follows the vertex program, and OpenGL
        // adds the secondary colour only while GL_COLOR_SUM is enabled.
        if (vertexShader_)
            if (COpenGLStateCache* cache = Cache())
                cache->SetEnable(GL_COLOR_SUM, (vertexShader_->GetFixedFunctionFlags() & kTvrShaderOutputSecondaryColour) != 0);
        return;
    }
    const uint64_t key = GetSamplerKey();
    // The pixel shader always gets the flips: a byte-code shader flips its own lookups.
    const uint32_t extra = ((fogPath_ & 3) << 16) | GetFramebufferTextureMask();
    // Here the field above the mask is the fog path in bits 16 and 17, unlike the vertex program's
    // clip planes: fog path 2 with sampler 0 set gives 0x20001.
    pixelShader_->BindProgram(uint32_t(key), uint32_t(key >> 32), extra);
    pixelShader_->UploadConstants();
}

void TvrDirect3DDevice9::CleanUpProgrammableDraw()
{
    if (vertexShader_)
        vertexShader_->EndDraw();
    // The arrays point at data unlocked or released right after the draw
    // (the temporary buffer of a client-memory draw, a conversion buffer);
    // none may stay enabled for a later draw to read.
    if (COpenGLStateCache* cache = Cache())
        cache->DisableVertexAttribArrays(vertexAttributeCount_);
    // Each entry stands for one successful LockRange, so a buffer bound to two streams can appear,
    // and be unlocked, twice.
    for (TvrDirect3DVertexBuffer* buffer : drawBuffers_)
        buffer->UnlockRange();
    drawBuffers_.clear();
}


namespace {

uint32_t ComponentBytes(GLenum type)
{
    switch (type) {
    case GL_UNSIGNED_BYTE:
        return 1;
    case GL_SHORT:
    case GL_UNSIGNED_SHORT:
    case GL_HALF_FLOAT:
        return 2;
    default:
        return 4;
    }
}

// One value for every vertex. Missing components take OpenGL's defaults
// (0, 0, 1), so a two-component value never reads past its element.
void SetConstantAttribute(GLuint location, GLenum type, GLint size, bool normalised, const uint8_t* value)
{
    GLDispatch& gl = GLCalls();
    switch (type) {
    case GL_SHORT: {
        // Normalised 32767 stands for 1.0, so a two-component value still gets w = 1. The
        // normalised entry points take four components, hence the filled array.
        GLshort v[4] = {0, 0, 0, GLshort(normalised ? 32767 : 1)};
        if (size != 2 && size != 4)
            return;
        std::memcpy(v, value, size_t(size) * 2);
        if (normalised)
            gl.VertexAttrib4NsvARB(location, v);
        else if (size == 2)
            gl.VertexAttrib2svARB(location, v);
        else
            gl.VertexAttrib4svARB(location, v);
        return;
    }
    case GL_UNSIGNED_BYTE: {
        GLubyte v[4];
        std::memcpy(v, value, 4);
        // GL_BGRA arrives in place of a component count. The bytes lie as blue, green, red, alpha,
        // and this call expects red first: 33 22 11 FF becomes 11 22 33 FF.
        if (size == GL_BGRA) {
            std::swap(v[0], v[2]);
            gl.VertexAttrib4NubvARB(location, v);
        } else if (normalised) {
            gl.VertexAttrib4NubvARB(location, v);
        } else {
            gl.VertexAttrib4ubvARB(location, v);
        }
        return;
    }
    case GL_UNSIGNED_SHORT: {
        // OpenGL has no two-component unsigned short call, so both sizes go through the
        // four-component one and rely on these defaults.
        GLushort v[4] = {0, 0, 0, GLushort(normalised ? 65535 : 1)};
        if (size != 2 && size != 4)
            return;
        std::memcpy(v, value, size_t(size) * 2);
        if (normalised)
            gl.VertexAttrib4NusvARB(location, v);
        else
            gl.VertexAttrib4usvARB(location, v);
        return;
    }
    case GL_FLOAT: {
        GLfloat v[4] = {};
        if (size < 1 || size > 4)
            return;
        std::memcpy(v, value, size_t(size) * 4);
        switch (size) {
        case 1:
            gl.VertexAttrib1fvARB(location, v);
            break;
        case 2:
            gl.VertexAttrib2fvARB(location, v);
            break;
        case 3:
            gl.VertexAttrib3fvARB(location, v);
            break;
        default:
            gl.VertexAttrib4fvARB(location, v);
            break;
        }
        return;
    }
    default:
        return;
    }
}

// What the attribute set-up knows of a stream once its first element is met.
struct StreamSetUp {
    // Keeps the set-up of a stream to its first element; later elements reuse the result. A stream
    // that is seen but not usable has no buffer, and its elements are skipped without failing the
    // draw.
    bool seen = false;
    bool usable = false;
    TvrDirect3DVertexBuffer* buffer = nullptr;
    const uint8_t* base = nullptr;   // a pointer, or an offset into the bound buffer
    uint32_t stride = 0;
    GLuint divisor = 0;
    // Bytes from the stream base to the end of the data, and the vertices
    // and instances read from it (rows 0 when the indices are not known here).
    uint64_t available = 0;
    uint64_t rows = 0;
    // Rows read by attributes that advance per instance; these differ from rows, which counts
    // vertices.
    uint64_t instanceRows = 0;
};

} // namespace

// Points each declared element that the shader reads at its stream data and returns false if the
// draw must be dropped. With buffer objects the streams are used in place; without them each
// stream is locked and passed through PrepareVertices. Before a pointer is set, the rows known to
// be read are checked against the bytes the stream has.
bool TvrDirect3DDevice9::SetUpVertexAttributes(int32_t baseVertex, uint32_t& firstVertex, uint32_t indexCount,
                                               uint32_t vertexCount, const void*& indices, GLenum& indexType,
                                               uint32_t& instances)
{
    COpenGLStateCache* cache = Cache();
    // The fixed-function arrays a draw left on would feed the program too;
    // where attribute 0 shares the position array, its pointer moves here.
    if (cache) {
        cache->UseLeftClientStates(false, false, false);
        cache->ForgetArrayPointers();
    }
    const bool vbo = TvrGetDeviceSettings().useVBO;
    instances = 0;
    // Drawing stays free of allocations: the attribute flags fit on the stack.
    uint8_t usedFlags[64] = {};
    const uint32_t attributeCount = std::min<uint32_t>(vertexAttributeCount_, 64);
    const TvrDirect3DVertexDeclaration9* declaration = declaration_ ? declarationObject_ : nullptr;
    const D3DVERTEXELEMENT9* elements = declaration ? declaration->GetElements() : nullptr;
    // The count includes the closing D3DDECL_END element, which is left out here; the test for
    // zero keeps the subtraction from wrapping.
    const uint32_t elementCount = declaration && declaration->GetElementCount() ? declaration->GetElementCount() - 1 : 0;

    auto streamBuffer = [this](uint32_t stream) -> TvrDirect3DVertexBuffer* {
        // The streams hold their buffers by this part (SetStreamSource).
        return static_cast<TvrDirect3DVertexBuffer*>(streams_[stream]);
    };
    auto location = [this](const D3DVERTEXELEMENT9& element) {
        return vertexShader_->GetInputRegister(element.Usage, element.UsageIndex);
    };

    // Instancing is decided before any stream is set up, so every stream of
    // the draw gets its divisor whatever order the elements come in.
    if (vbo) {
        // The first stream that the shader reads and that has a nonzero instance count sets the
        // count for the whole draw.
        for (uint32_t i = 0; i < elementCount && !instances; ++i) {
            const D3DVERTEXELEMENT9& element = elements[i];
            if (element.Stream < 8 && location(element) >= 0 && streamBuffer(element.Stream))
                instances = streamFrequencies_[element.Stream].instanceDataCount;
        }
    }

    // The vertices an indexed draw reads, when its indices are in client memory.
    uint64_t indexedRows = 0;
    // With an element buffer bound, indices is an offset and not readable memory, so the scan is
    // limited to client indices. Indices 0, 5 and 2 give 6 rows.
    if (vbo && indexCount && indices && cache && cache->GetBoundBuffer(GL_ELEMENT_ARRAY_BUFFER) == 0) {
        uint32_t highest = 0;
        for (uint32_t i = 0; i < indexCount; ++i)
            highest = std::max(highest, ReadIndex(indices, indexType, i));
        indexedRows = uint64_t(highest) + 1;
    }

    StreamSetUp streams[8];
    bool stream0Prepared = false;
    for (uint32_t i = 0; i < elementCount; ++i) {
        const D3DVERTEXELEMENT9& element = elements[i];
        const int found = location(element);
        if (found < 0 || element.Stream >= 8)
            continue;
        const GLuint attribute = GLuint(found);
        StreamSetUp& stream = streams[element.Stream];
        if (!stream.seen) {
            stream.seen = true;
            TvrDirect3DVertexBuffer* buffer = streamBuffer(element.Stream);
            if (!buffer)
                continue;
            COpenGLBufferObject* object = buffer->GetBufferObject();
            const uint64_t size = object->GetSize();
            const uint32_t offset = buffer->GetStreamOffset();
            stream.buffer = buffer;
            stream.stride = buffer->GetStreamStride();
            // Also guarantees that size - offset below is positive.
            if (offset >= size)
                return false;
            if (stream.stride == 0) {
                // Constant data: one value read now for every vertex.
                auto* locked = static_cast<uint8_t*>(buffer->LockRange(0, uint32_t(size), kTvrBufferLockReadOnlyAsked));
                if (!locked)
                    return false;
                // Recorded right after the lock, so that each later return false still leaves the
                // buffer for the clean-up to unlock.
                drawBuffers_.push_back(buffer);
                stream.base = locked + offset;
                stream.available = size - offset;
                stream.rows = 1;
            } else if (vbo) {
                const StreamFrequency& frequency = streamFrequencies_[element.Stream];
                stream.divisor = instances ? frequency.indexedDataCount : 0;
                // Signed 64-bit, because a negative base vertex is valid while it stays in the
                // buffer: offset 64, stride 16 and base -2 give 32, but base -5 gives -16 and is
                // refused.
                const int64_t start = int64_t(offset) + int64_t(baseVertex) * int64_t(stream.stride);
                if (start < 0 || uint64_t(start) >= size)
                    return false;
                stream.base = static_cast<const uint8_t*>(object->GetData()) + start;
                stream.available = size - uint64_t(start);
                // Rows are the instances divided by the divisor, rounded up: 5 instances with
                // divisor 2 read (5 - 1) / 2 + 1 = 3 rows.
                if (stream.divisor)
                    stream.instanceRows = (uint64_t(instances) - 1) / stream.divisor + 1;
                // DrawArrays starts at firstVertex from an unshifted base, so the vertices before
                // it count towards the range too.
                if (!indexCount)
                    stream.rows = uint64_t(firstVertex) + vertexCount;
                else
                    stream.rows = indexedRows;
            } else {
                // The base vertex is handed on as an unsigned value below, so a negative one
                // cannot be expressed.
                if (baseVertex < 0)
                    return false;
                auto* locked = static_cast<uint8_t*>(
                    buffer->LockRange(offset, uint32_t(size - offset), kTvrBufferLockReadOnlyAsked));
                if (!locked)
                    return false;
                drawBuffers_.push_back(buffer);
                // The preparation reads whole strides of the vertices from the first.
                if ((uint64_t(firstVertex) + vertexCount) * stream.stride > size - offset)
                    return false;
                // Only stream 0 receives the index list, and its resulting indices, type and first
                // vertex become those of the draw; other streams are prepared with no indices.
                const bool first = element.Stream == 0;
                uint32_t stride = stream.stride;
                const uint8_t* usedMask = nullptr;
                uint32_t count = vertexCount;
                uint32_t start = firstVertex;
                uint8_t* data = locked;
                const void* streamIndices = first ? indices : nullptr;
                GLenum streamIndexType = indexType;
                if (!PrepareVertices(element.Stream, 0, stride, usedMask, count, start, data, first ? indexCount : 0,
                                     first ? uint32_t(baseVertex) : 0, streamIndices, streamIndexType))
                    return false;
                stream.base = data + size_t(start) * stride;
                stream.available = uint64_t(vertexCount) * stride;
                stream.rows = vertexCount;
                if (first) {
                    indices = streamIndices;
                    indexType = streamIndexType;
                    firstVertex = start;
                    stream0Prepared = true;
                }
            }
            stream.usable = true;
        }
        if (!stream.usable)
            continue;

        GLenum type = GL_FLOAT;
        GLint components = 4;
        bool normalised = false;
        TvrDirect3DVertexDeclaration9::GetGLArrayFormat(element.Type, &type, &components, &normalised);
        // GL_BGRA is a large enum value and not a count, so it has to be replaced by 4 before
        // multiplying.
        const uint64_t bytes = uint64_t(ComponentBytes(type)) * (components == GL_BGRA ? 4 : uint32_t(components));
        // Every vertex the draw reads must lie inside the stream's data.
        const GLuint divisor = attribute != 0 ? stream.divisor : 0;
        // At least one row is assumed, which keeps rows - 1 below from wrapping when the count is
        // unknown.
        const uint64_t rows = std::max<uint64_t>(divisor ? stream.instanceRows : stream.rows, 1);
        if (stream.stride && element.Offset + bytes > stream.stride)
            return false;
        // The last row needs just the element and not a full stride: 10 rows of stride 16 with 4
        // bytes at offset 12 need 9 * 16 + 12 + 4 = 160 bytes.
        if ((rows - 1) * stream.stride + element.Offset + bytes > stream.available)
            return false;
        const uint8_t* pointer = stream.base + element.Offset;
        if (stream.stride == 0) {
            // The attribute's flag stays 0, so the loop at the end turns its array off and OpenGL
            // reads this constant instead.
            SetConstantAttribute(attribute, type, components, normalised, pointer);
            continue;
        }
        if (attribute >= attributeCount)
            continue;
        // OpenGL ties the pointer to the array buffer bound at the time of the call, so the
        // binding must be right first: an offset needs its buffer bound, a client address needs
        // none.
        if (vbo && stream.buffer->GetBufferObject()->IsOpenGLBuffer())
            stream.buffer->BindGLBuffer();
        else
            TvrDirect3DVertexBuffer::UnbindVertexBuffers();
        GLCalls().VertexAttribPointerARB(attribute, components, type, normalised, GLsizei(stream.stride), pointer);
        if (cache) {
            cache->SetVertexAttribDivisor(attribute, divisor);
            cache->SetVertexAttribArray(attribute, true);
        }
        usedFlags[attribute] = 1;
    }
    // Also turns off arrays left enabled by an earlier draw, which would otherwise be read through
    // old pointers.
    if (cache)
        for (uint32_t attribute = 0; attribute < attributeCount; ++attribute)
            cache->SetVertexAttribArray(attribute, usedFlags[attribute] != 0);
    // Without buffer objects the draw's indices come from the preparation of stream 0.
    if (!vbo && !stream0Prepared)
        return false;
    return true;
}

} // namespace Tevra
