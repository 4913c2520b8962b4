#pragma once

#include "Tevra/Source/Direct3D/COpenGLBufferObject.h"
#include "Tevra/Source/Direct3D/TvrDirect3DObject.h"
#include "Tevra/Source/Direct3D/TvrResourceMethods.h"

#include <cstdint>
#include <memory>

struct D3DINDEXBUFFER_DESC {
    D3DFORMAT Format;
    DWORD Type;
    DWORD Usage;
    DWORD Pool;
    UINT Size;
};

struct D3DVERTEXBUFFER_DESC {
    D3DFORMAT Format;
    DWORD Type;
    DWORD Usage;
    DWORD Pool;
    UINT Size;
    DWORD FVF;
};

enum : DWORD {
    D3DUSAGE_WRITEONLY = 0x8,
};
enum : DWORD {
    D3DLOCK_NOOVERWRITE = 0x1000,
    D3DLOCK_DISCARD = 0x2000,
    D3DLOCK_NOSYSLOCK = 0x800,
};

namespace Tevra {

class IDirect3DIndexBuffer9 : public IDirect3DResource9 {
public:
    virtual HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) = 0;
    virtual HRESULT Unlock() = 0;
    virtual HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) = 0;
};

class IDirect3DVertexBuffer9 : public IDirect3DResource9 {
public:
    virtual HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) = 0;
    virtual HRESULT Unlock() = 0;
    virtual HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) = 0;
};

// Buffer-object flags of the draw path's locks: 2 discard, 4 no overwrite,
// 16 read-only (as Direct3D asked), 32 no dirty update.
enum : uint32_t {
    kTvrBufferLockDiscard = 2,
    kTvrBufferLockNoOverwrite = 4,
    kTvrBufferLockReadOnlyAsked = 16,
    kTvrBufferLockNoDirtyUpdate = 32,
};

// The buffer-object usage hint for a Direct3D usage. Static vertex buffers
// get the stream hints, static index buffers the static ones.
GLenum TvrBufferUsageHint(DWORD usage, bool vertexBuffer);
// Direct3D lock flags in buffer-object form. A read-only lock also carries
// the buffer object's own read-only bit, so it maps the range for reading.
uint32_t TvrTranslateLockFlags(DWORD flags);

// What both buffers share: the buffer object that holds the bytes.
class TvrDirect3DBuffer {
public:
    TvrDirect3DBuffer(uint32_t length, DWORD usage, bool vertexBuffer);
    ~TvrDirect3DBuffer();

    COpenGLBufferObject* GetBufferObject() const { return buffer_.get(); }
    // Locks with flags in buffer-object form (bits 2, 4, 16 and 32 kept).
    void* LockRange(uint32_t offset, uint32_t size, uint32_t flags);
    bool UnlockRange();
    void BindGLBuffer();

protected:
    HRESULT LockForD3D(UINT offset, UINT size, void** data, DWORD flags);
    HRESULT UnlockForD3D();

private:
    std::unique_ptr<COpenGLBufferObject> buffer_;
};

class TvrDirect3DIndexBuffer : public Pellum::IUnknown, public TvrDirect3DBuffer {
public:
    TvrDirect3DIndexBuffer(uint32_t length, const D3DINDEXBUFFER_DESC& desc);

    uint32_t GetIndexSize() const { return indexSize_; }
    void SetBaseVertexIndex(uint32_t value) { GetBufferObject()->SetBaseVertexIndex(value); }
    uint32_t GetBaseVertexIndex() const { return GetBufferObject()->GetBaseVertexIndex(); }
    // Binds buffer 0 to GL_ELEMENT_ARRAY_BUFFER.
    static void UnbindIndexBuffers();

private:
    uint32_t indexSize_;
};

class TvrDirect3DVertexBuffer : public Pellum::IUnknown, public TvrDirect3DBuffer {
public:
    // Consumes the one-shot hint bits 2 and 4.
    TvrDirect3DVertexBuffer(uint32_t length, const D3DVERTEXBUFFER_DESC& desc);

    void SetStreamOffset(uint32_t value) { GetBufferObject()->SetStreamOffset(value); }
    uint32_t GetStreamOffset() const { return GetBufferObject()->GetStreamOffset(); }
    void SetStreamStride(uint32_t value) { GetBufferObject()->SetStride(value); }
    uint32_t GetStreamStride() const { return GetBufferObject()->GetStride(); }
    // Colours already in OpenGL's byte order; positions need no 1/W fix-up.
    bool ColoursPrepared() const { return coloursPrepared_; }
    bool PositionsPrepared() const { return positionsPrepared_; }
    // Binds buffer 0 to GL_ARRAY_BUFFER.
    static void UnbindVertexBuffers();

private:
    bool coloursPrepared_ = false;
    bool positionsPrepared_ = false;
};

// A published buffer: the implementation part, the interface part, then the
// device reference and the description the device supplied.
template <class Implementation, class Interface, class Description, const TvrResourceAnswers& Answers>
class TvrDirect3DPublishedBuffer : public Implementation, public TvrFixedResourceMethods<Interface, Answers> {
public:
    TvrDirect3DPublishedBuffer(TvrDirect3DDevice* device, uint32_t length, const Description& desc)
        : Implementation(length, desc), device_(device), desc_(desc)
    {
    }

    ULONG AddRef() override { return Implementation::AddRef(); }
    ULONG Release() override { return Implementation::Release(); }
    HRESULT QueryInterface(REFIID iid, void** out) override { return Implementation::QueryInterface(iid, out); }

    HRESULT GetDevice(IDirect3DDevice9** device) override { return TvrResourceGetDevice(device_.Get(), device); }
    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override
    {
        return this->LockForD3D(offset, size, data, flags);
    }
    HRESULT Unlock() override { return this->UnlockForD3D(); }
    HRESULT GetDesc(Description* desc) override
    {
        if (!desc)
            return D3DERR_INVALIDCALL;
        *desc = desc_;
        return D3D_OK;
    }

private:
    TvrDeviceReference device_;
    Description desc_;
};

class TvrDirect3DIndexBuffer9 : public TvrDirect3DPublishedBuffer<TvrDirect3DIndexBuffer, IDirect3DIndexBuffer9,
                                                                  D3DINDEXBUFFER_DESC, kTvrIndexBufferAnswers> {
public:
    using TvrDirect3DPublishedBuffer::TvrDirect3DPublishedBuffer;
};

class TvrDirect3DVertexBuffer9 : public TvrDirect3DPublishedBuffer<TvrDirect3DVertexBuffer, IDirect3DVertexBuffer9,
                                                                   D3DVERTEXBUFFER_DESC, kTvrVertexBufferAnswers> {
public:
    using TvrDirect3DPublishedBuffer::TvrDirect3DPublishedBuffer;
};

} // namespace Tevra
