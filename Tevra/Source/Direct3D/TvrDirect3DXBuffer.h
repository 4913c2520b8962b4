#pragma once

// The D3DX byte buffer: compiled shader code and saved images come back in one.

#include "Pellum/IUnknown.h"
#include "Tevra/Source/Direct3D/D3D9Types.h"
#include "platform/foundation/strings/CData.h"

#ifndef E_OUTOFMEMORY
#define E_OUTOFMEMORY ((HRESULT)0x8007000E)
#endif

namespace Tevra {

class ID3DXBuffer : public Pellum::IUnknown {
public:
    // The aligned start of the bytes; null when the size is 0.
    virtual LPVOID GetBufferPointer() = 0;
    virtual DWORD GetBufferSize() = 0;
};

typedef ID3DXBuffer* LPD3DXBUFFER;

// The implementation part: the bytes, 16-byte aligned.
class TvrDirect3DXBuffer : public Pellum::IUnknown {
public:
    explicit TvrDirect3DXBuffer(DWORD size);

    LPVOID GetBytes() const { return data_.GetPtr(); }
    DWORD GetSize() const { return data_.GetSize(); }
    // False when the bytes asked for at construction could not be had.
    bool IsValid() const { return valid_; }

private:
    CData data_;
    bool valid_;
};

// The published buffer: the implementation part followed by the interface
// part, which forwards to it; one reference count serves both.
class TvrDirect3DXBuffer9 : public TvrDirect3DXBuffer, public ID3DXBuffer {
public:
    explicit TvrDirect3DXBuffer9(DWORD size) : TvrDirect3DXBuffer(size) {}

    ULONG AddRef() override { return TvrDirect3DXBuffer::AddRef(); }
    ULONG Release() override { return TvrDirect3DXBuffer::Release(); }
    HRESULT QueryInterface(REFIID iid, void** out) override { return TvrDirect3DXBuffer::QueryInterface(iid, out); }
    LPVOID GetBufferPointer() override { return GetBytes(); }
    DWORD GetBufferSize() override { return GetSize(); }
};

// A new buffer of exactly size bytes (contents not initialised) with one
// reference for the caller. A null result pointer gives D3DERR_INVALIDCALL;
// bytes that cannot be had give E_OUTOFMEMORY and a null buffer.
HRESULT D3DXCreateBuffer(DWORD size, ID3DXBuffer** buffer);

} // namespace Tevra
