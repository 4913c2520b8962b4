#pragma once

#include "Tevra/Source/Direct3D/COpenGLBufferObject.h"
#include "Tevra/Source/Direct3D/TvrDirect3DObject.h"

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
    TvrDirect3DIndexBuffer(uint32_t length, DWORD usage, D3DFORMAT format);

    uint32_t GetIndexSize() const { return indexSize_; }
    void SetBaseVertexIndex(uint32_t value) { GetBufferObject()->SetBaseVertexIndex(value); }
    uint32_t GetBaseVertexIndex() const { return GetBufferObject()->GetBaseVertexIndex(); }
    // Binds buffer 0 to GL_ELEMENT_ARRAY_BUFFER.
    static void UnbindIndexBuffers();

private:
    uint32_t indexSize_;
};

class TvrDirect3DIndexBuffer9 : public TvrDirect3DIndexBuffer, public IDirect3DIndexBuffer9 {
public:
    TvrDirect3DIndexBuffer9(TvrDirect3DDevice* device, uint32_t length, const D3DINDEXBUFFER_DESC& desc);

    ULONG AddRef() override { return TvrDirect3DIndexBuffer::AddRef(); }
    ULONG Release() override { return TvrDirect3DIndexBuffer::Release(); }
    HRESULT QueryInterface(REFIID iid, void** out) override { return TvrDirect3DIndexBuffer::QueryInterface(iid, out); }

    HRESULT GetDevice(IDirect3DDevice9** device) override;
    HRESULT SetPrivateData(REFGUID, const void*, DWORD, DWORD) override { return kTvrIndexBufferAnswers.privateData; }
    HRESULT GetPrivateData(REFGUID, void*, DWORD*) override { return kTvrIndexBufferAnswers.privateData; }
    HRESULT FreePrivateData(REFGUID) override { return kTvrIndexBufferAnswers.privateData; }
    DWORD SetPriority(DWORD) override { return kTvrIndexBufferAnswers.priority; }
    DWORD GetPriority() override { return kTvrIndexBufferAnswers.priority; }
    void PreLoad() override {}
    DWORD GetType() override { return kTvrIndexBufferAnswers.type; }
    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override
    {
        return LockForD3D(offset, size, data, flags);
    }
    HRESULT Unlock() override { return UnlockForD3D(); }
    HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) override;

private:
    TvrDeviceReference device_;
    D3DINDEXBUFFER_DESC desc_;
};

class TvrDirect3DVertexBuffer : public Pellum::IUnknown, public TvrDirect3DBuffer {
public:
    // Consumes the one-shot hint bits 2 and 4.
    TvrDirect3DVertexBuffer(uint32_t length, DWORD usage);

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

class TvrDirect3DVertexBuffer9 : public TvrDirect3DVertexBuffer, public IDirect3DVertexBuffer9 {
public:
    TvrDirect3DVertexBuffer9(TvrDirect3DDevice* device, uint32_t length, const D3DVERTEXBUFFER_DESC& desc);

    ULONG AddRef() override { return TvrDirect3DVertexBuffer::AddRef(); }
    ULONG Release() override { return TvrDirect3DVertexBuffer::Release(); }
    HRESULT QueryInterface(REFIID iid, void** out) override { return TvrDirect3DVertexBuffer::QueryInterface(iid, out); }

    HRESULT GetDevice(IDirect3DDevice9** device) override;
    HRESULT SetPrivateData(REFGUID, const void*, DWORD, DWORD) override { return kTvrVertexBufferAnswers.privateData; }
    HRESULT GetPrivateData(REFGUID, void*, DWORD*) override { return kTvrVertexBufferAnswers.privateData; }
    HRESULT FreePrivateData(REFGUID) override { return kTvrVertexBufferAnswers.privateData; }
    DWORD SetPriority(DWORD) override { return kTvrVertexBufferAnswers.priority; }
    DWORD GetPriority() override { return kTvrVertexBufferAnswers.priority; }
    void PreLoad() override {}
    DWORD GetType() override { return kTvrVertexBufferAnswers.type; }
    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override
    {
        return LockForD3D(offset, size, data, flags);
    }
    HRESULT Unlock() override { return UnlockForD3D(); }
    HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) override;

private:
    TvrDeviceReference device_;
    D3DVERTEXBUFFER_DESC desc_;
};

} // namespace Tevra
