#pragma once

#include "Pellum/IUnknown.h"
#include "Tevra/Source/Direct3D/D3D9Types.h"

// The shape every emulated Direct3D object shares: the reference-counted
// base and the resource interface. A two-part object derives from its
// implementation part first and its published interface second; the
// interface's AddRef and Release act on the implementation part's count.
typedef void* HDC;

namespace Tevra {

class IDirect3DDevice9;
class TvrDirect3DDevice;

inline constexpr HRESULT kTvrE_POINTER = (HRESULT)0x80000005;

class TvrDirect3DObject : public Pellum::IUnknown {
public:
    ~TvrDirect3DObject() override = default;
    ULONG AddRef() override { return Pellum::IUnknown::AddRef(); }
    ULONG Release() override { return Pellum::IUnknown::Release(); }
    HRESULT QueryInterface(REFIID iid, void** out) override { return Pellum::IUnknown::QueryInterface(iid, out); }
};

class IDirect3DResource9 : public Pellum::IUnknown {
public:
    virtual HRESULT GetDevice(IDirect3DDevice9** device) = 0;
    virtual HRESULT SetPrivateData(REFGUID guid, const void* data, DWORD size, DWORD flags) = 0;
    virtual HRESULT GetPrivateData(REFGUID guid, void* data, DWORD* size) = 0;
    virtual HRESULT FreePrivateData(REFGUID guid) = 0;
    virtual DWORD SetPriority(DWORD priority) = 0;
    virtual DWORD GetPriority() = 0;
    virtual void PreLoad() = 0;
    virtual DWORD GetType() = 0;
};

class IDirect3DSurface9 : public IDirect3DResource9 {
public:
    virtual HRESULT GetContainer(REFIID iid, void** container) = 0;
    virtual HRESULT GetDesc(D3DSURFACE_DESC* desc) = 0;
    virtual HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) = 0;
    virtual HRESULT UnlockRect() = 0;
    virtual HRESULT GetDC(HDC* dc) = 0;
    virtual HRESULT ReleaseDC(HDC dc) = 0;
};

// The fixed answers of the resource methods the emulation does not keep.
struct TvrResourceAnswers {
    HRESULT privateData;   // Set-, Get- and FreePrivateData
    DWORD priority;        // Set- and GetPriority
    DWORD type;            // GetType
};
inline constexpr TvrResourceAnswers kTvrIndexBufferAnswers = {D3DERR_INVALIDCALL, DWORD(D3DERR_INVALIDCALL), D3DRTYPE_INDEXBUFFER};
inline constexpr TvrResourceAnswers kTvrVertexBufferAnswers = {D3D_OK, 0, D3DRTYPE_VERTEXBUFFER};
inline constexpr TvrResourceAnswers kTvrSurfaceAnswers = {D3DERR_INVALIDCALL, 0, D3DRTYPE_SURFACE};
inline constexpr TvrResourceAnswers kTvrTextureAnswers = {D3DERR_INVALIDCALL, DWORD(D3DERR_INVALIDCALL), D3DRTYPE_TEXTURE};
inline constexpr TvrResourceAnswers kTvrCubeTextureAnswers = {D3DERR_INVALIDCALL, DWORD(D3DERR_INVALIDCALL), D3DRTYPE_CUBETEXTURE};

// GetDevice of a resource: INVALIDCALL without a device (out untouched),
// else one more device reference and its interface.
HRESULT TvrResourceGetDevice(TvrDirect3DDevice* device, IDirect3DDevice9** out);

// The counted device reference a resource holds (null allowed).
class TvrDeviceReference {
public:
    explicit TvrDeviceReference(TvrDirect3DDevice* device);
    ~TvrDeviceReference();
    TvrDeviceReference(const TvrDeviceReference&) = delete;
    TvrDeviceReference& operator=(const TvrDeviceReference&) = delete;
    TvrDirect3DDevice* Get() const { return device_; }

private:
    TvrDirect3DDevice* device_;
};

} // namespace Tevra
