/*
 * Backs Direct3D index and vertex buffers with OpenGL buffer objects. The constructor turns the
 * Direct3D usage into an OpenGL hint and allocates the storage. Locks arrive either from Direct3D,
 * with flags translated here, or from the draw path through LockRange with flags already in
 * buffer-object form; both end in the same buffer object.
 */
#include "Tevra/Source/Direct3D/TvrDirect3DBuffers.h"

#include "Tevra/Source/Direct3D/OpenGLUtil.h"
#include "Tevra/Source/Direct3D/COpenGLStateCache.h"
#include "Tevra/Source/Direct3D/TvrSystem.h"

namespace Tevra {

namespace {

// Goes through the state cache when there is one; a direct call would leave the cache believing
// the old buffer is still bound.
void BindBufferZero(GLenum target)
{
    if (COpenGLStateCache* cache = GLGetStateCache())
        cache->BindBuffer(target, 0);
    else
        GLCalls().BindBuffer(target, 0);
}

// Takes one hint bit if it is set.
bool ConsumeHint(uint32_t bit)
{
    if (!TvrHintTest(bit))
        return false;
    // Cleared on reading, so that the hint applies to one buffer and not the next.
    TvrHintSet(bit, false);
    return true;
}

} // namespace

GLenum TvrBufferUsageHint(DWORD usage, bool vertexBuffer)
{
    const bool dynamic = (usage & D3DUSAGE_DYNAMIC) != 0;
    const bool writeOnly = (usage & D3DUSAGE_WRITEONLY) != 0;
    // Tested first, so dynamic index and vertex buffers get the same hints.
    if (dynamic)
        return writeOnly ? GL_DYNAMIC_DRAW : GL_DYNAMIC_COPY;
    if (vertexBuffer)
        return writeOnly ? GL_STREAM_DRAW : GL_STREAM_COPY;
    return writeOnly ? GL_STATIC_DRAW : GL_STATIC_COPY;
}

uint32_t TvrTranslateLockFlags(DWORD flags)
{
    // Flags without a counterpart, such as D3DLOCK_NOSYSLOCK, are dropped; discard with
    // no-overwrite gives 2 | 4 = 6.
    uint32_t out = 0;
    if (flags & D3DLOCK_DISCARD)
        out |= kTvrBufferLockDiscard;
    if (flags & D3DLOCK_NOOVERWRITE)
        out |= kTvrBufferLockNoOverwrite;
    if (flags & D3DLOCK_NO_DIRTY_UPDATE)
        out |= kTvrBufferLockNoDirtyUpdate;
    if (flags & D3DLOCK_READONLY)
        out |= kTvrBufferLockReadOnlyAsked | uint32_t(COpenGLBufferObject::kLockReadOnly);
    return out;
}

TvrDirect3DBuffer::TvrDirect3DBuffer(uint32_t length, DWORD usage, bool vertexBuffer)
{
    const GLenum hint = TvrBufferUsageHint(usage, vertexBuffer);
    buffer_.reset(vertexBuffer ? COpenGLBufferObject::CreateVertexBuffer(length, hint)
                               : COpenGLBufferObject::CreateIndexBuffer(length, hint));
    buffer_->Allocate(length, (usage & D3DUSAGE_DYNAMIC) != 0, vertexBuffer);
}

TvrDirect3DBuffer::~TvrDirect3DBuffer() = default;

void* TvrDirect3DBuffer::LockRange(uint32_t offset, uint32_t size, uint32_t flags)
{
    // The mask leaves out kLockReadOnly, which TvrTranslateLockFlags adds for Direct3D's read-only
    // locks.
    return buffer_->Lock(flags & (kTvrBufferLockDiscard | kTvrBufferLockNoOverwrite | kTvrBufferLockReadOnlyAsked |
                                  kTvrBufferLockNoDirtyUpdate),
                         offset, size);
}

bool TvrDirect3DBuffer::UnlockRange()
{
    return buffer_->Unlock();
}

void TvrDirect3DBuffer::BindGLBuffer()
{
    buffer_->Bind();
}

HRESULT TvrDirect3DBuffer::LockForD3D(UINT offset, UINT size, void** data, DWORD flags)
{
    if (!data)
        return D3DERR_INVALIDCALL;
    // The result is stored even on failure, so the caller then finds null.
    void* pointer = buffer_->Lock(TvrTranslateLockFlags(flags), offset, size);
    *data = pointer;
    return pointer ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT TvrDirect3DBuffer::UnlockForD3D()
{
    return buffer_->Unlock() ? D3D_OK : D3DERR_INVALIDCALL;
}

TvrDirect3DIndexBuffer::TvrDirect3DIndexBuffer(uint32_t length, const D3DINDEXBUFFER_DESC& desc)
    : TvrDirect3DBuffer(length, desc.Usage, false), indexSize_(desc.Format == D3DFMT_INDEX16 ? 2 : 4)
{
}

void TvrDirect3DIndexBuffer::UnbindIndexBuffers()
{
    BindBufferZero(GL_ELEMENT_ARRAY_BUFFER);
}

TvrDirect3DVertexBuffer::TvrDirect3DVertexBuffer(uint32_t length, const D3DVERTEXBUFFER_DESC& desc)
    : TvrDirect3DBuffer(length, desc.Usage, true)
{
    // Set the hints just before creating the vertex buffer they describe; index buffers do not
    // consume them.
    coloursPrepared_ = ConsumeHint(kTvrHintColoursInGLOrder);
    positionsPrepared_ = ConsumeHint(kTvrHintNoRHWFixup);
}

void TvrDirect3DVertexBuffer::UnbindVertexBuffers()
{
    BindBufferZero(GL_ARRAY_BUFFER);
}

} // namespace Tevra
