/*
 * Allocates the bytes of a D3DX buffer and gives the finished object to the caller, or deletes it
 * when the allocation failed.
 */
#include "Tevra/Source/Direct3D/TvrDirect3DXBuffer.h"

namespace Tevra {

TvrDirect3DXBuffer::TvrDirect3DXBuffer(DWORD size) : data_(0, 16), valid_(true)
{
    // Size 0 allocates nothing and still counts as valid.
    if (size)
        valid_ = data_.SetSize(size);
}

HRESULT D3DXCreateBuffer(DWORD size, ID3DXBuffer** buffer)
{
    if (!buffer)
        return D3DERR_INVALIDCALL;
    auto* created = new TvrDirect3DXBuffer9(size);
    if (!created->IsValid()) {
        delete created;
        *buffer = nullptr;
        return E_OUTOFMEMORY;
    }
    created->AddRef();
    *buffer = created;
    return D3D_OK;
}

} // namespace Tevra
