/*
 * Implements vertex and index buffers either as plain memory or as OpenGL buffer objects, chosen
 * in the two factory functions by one process-wide flag. Memory buffers hand out pointers straight
 * into their storage. OpenGL buffers map the whole object on the first Lock, serve nested locks
 * from that mapping, flush each writable range on its Unlock and unmap after the last one. Binding
 * goes through the state cache when there is one, so the cache's record agrees with OpenGL.
 */
#include "Tevra/Source/Direct3D/COpenGLBufferObject.h"

#include "Tevra/Source/Direct3D/COpenGLStateCache.h"
#include "Tevra/Source/Direct3D/OpenGLUtil.h"
#include "platform/foundation/system/OpenGLHooks.h"

#include <cstring>

namespace {

// Tells whether g_useBufferObjects already holds an answer, so the extension query runs at most
// once.
bool g_useBufferObjectsKnown = false;
bool g_useBufferObjects = false;

bool UseBufferObjects()
{
    if (!g_useBufferObjectsKnown) {
        g_useBufferObjects = GLIsExtensionSupported("GL_ARB_vertex_buffer_object");
        g_useBufferObjectsKnown = true;
    }
    return g_useBufferObjects;
}

void BindThroughCache(GLenum target, GLuint name)
{
    if (COpenGLStateCache* cache = GLGetStateCache())
        cache->BindBuffer(target, name);
    else
        GLCalls().BindBuffer(target, name);
}

} // namespace

COpenGLBufferObject* COpenGLBufferObject::CreateIndexBuffer(uint32_t size, GLenum usage)
{
    if (UseBufferObjects())
        return new COpenGLIBO(size, usage);
    return new COpenGLBufferObject();
}

COpenGLBufferObject* COpenGLBufferObject::CreateVertexBuffer(uint32_t size, GLenum usage)
{
    if (UseBufferObjects())
        return new COpenGLVBO(size, usage);
    return new COpenGLBufferObject();
}

void COpenGLBufferObject::SetUseBufferObjects(bool flag)
{
    // Run for its side effect: it marks the answer as known, so a later first query cannot
    // overwrite the flag set here.
    UseBufferObjects();
    g_useBufferObjects = flag;
}

COpenGLBufferObject::~COpenGLBufferObject() = default;

bool COpenGLBufferObject::Allocate(uint32_t size, bool, bool zeroFill)
{
    return storage_.SetSize(size, zeroFill);
}

void COpenGLBufferObject::FillSequentialIndices(uint32_t start, uint32_t count)
{
    if (!storage_.SetSize(count * 2, false))
        return;
    auto* bytes = static_cast<uint8_t*>(storage_.GetPtr());
    for (uint32_t i = 0; i < count; ++i) {
        // Indices are 16 bits wide, so values wrap past 65535: start 65535 with count 2 stores
        // 65535 and 0.
        uint16_t value = uint16_t(start + i);
        std::memcpy(bytes + size_t(i) * 2, &value, 2);
    }
}

uint32_t COpenGLBufferObject::GetSize() const
{
    return storage_.GetSize();
}

// Flags have no effect on plain memory, and size 0 is taken literally instead of meaning the rest
// of the buffer. The 64-bit sum keeps a large offset from wrapping around and passing the range
// check.
void* COpenGLBufferObject::Lock(uint32_t, uint32_t offset, uint32_t size)
{
    // A range outside the storage gets no pointer.
    if (uint64_t(offset) + size > storage_.GetSize())
        return nullptr;
    return storage_.GetPtr(offset);
}

bool COpenGLBufferObject::Unlock()
{
    return true;
}

void* COpenGLBufferObject::GetData()
{
    return storage_.GetPtr();
}

void COpenGLBufferObject::Bind()
{
}

uint32_t COpenGLBufferObject::Effective(uint32_t offset) const
{
    // Moves an offset forward by whole elements: offset 12 with element base 2 and stride 32 gives
    // 12 + 2 * 32 = 76.
    return elementBase_ ? offset + elementBase_ * stride_ : offset;
}

void COpenGLBufferObject::SetTexCoordOffset(uint32_t set, uint32_t value)
{
    if (set < 8)
        texCoordOffsets_[set] = value;
}

uint32_t COpenGLBufferObject::GetTexCoordOffset(uint32_t set, bool addBase) const
{
    if (set >= 8)
        return 0;
    return addBase ? Effective(texCoordOffsets_[set]) : texCoordOffsets_[set];
}

void COpenGLBufferObject::SetTexCoordWord(uint32_t set, uint32_t value)
{
    if (set < 8)
        texCoordWords_[set] = value;
}

uint32_t COpenGLBufferObject::GetTexCoordWord(uint32_t set) const
{
    return set < 8 ? texCoordWords_[set] : 0;
}

COpenGLMappedBuffer::COpenGLMappedBuffer(GLenum target, uint32_t size, GLenum usage)
    : target_(target), size_(size), allocated_(size)
{
    isOpenGLBuffer_ = true;
    // Draw usages are written by the program and not read back, so their locks map write-only
    // unless the flags ask for reading.
    defaultAccess_ = (usage == GL_DYNAMIC_DRAW || usage == GL_STATIC_DRAW || usage == GL_STREAM_DRAW)
                         ? GL_WRITE_ONLY
                         : GL_READ_WRITE;
    GLCalls().GenBuffers(1, &name_);
    CheckGLError();
    // BufferData acts on whatever is bound to the target, so the new name has to be bound first.
    BindThroughCache(target_, name_);
    GLCalls().BufferData(target_, GLsizeiptr(size), nullptr, usage);
    CheckGLError();
    GLDrainErrors();
}

COpenGLMappedBuffer::~COpenGLMappedBuffer()
{
    if (name_ == 0)
        return;
    if (COpenGLStateCache* cache = GLGetStateCache()) {
        if (mapped_) {
            cache->BindBuffer(target_, name_);
            GLCalls().UnmapBuffer(target_);
        }
        cache->DeleteBuffer(name_);
    }
}

// The constructor has already sized the OpenGL storage, so this accepts the request without
// touching the buffer.
bool COpenGLMappedBuffer::Allocate(uint32_t, bool, bool)
{
    return true;
}

void* COpenGLMappedBuffer::Lock(uint32_t flags, uint32_t offset, uint32_t size)
{
    if (name_ == 0)
        return nullptr;
    // Size 0 means the rest of the buffer: offset 16 of 64 bytes gives 48. At or past the end it
    // stays 0 and is refused below.
    if (size == 0)
        size = offset < allocated_ ? allocated_ - offset : 0;
    // A range outside the buffer gets no pointer.
    if (size == 0 || uint64_t(offset) + size > allocated_)
        return nullptr;
    bool readOnly = (flags & kLockReadOnly) != 0;

    // Only the outermost lock maps, so its flags decide the access for every lock nested inside
    // it.
    if (locks_.empty()) {
        BindThroughCache(target_, name_);
        if (flags & kLockDiscard) {
            // Passing no data gives the buffer fresh storage, so the driver need not wait for
            // draws that still use the old contents.
            GLCalls().BufferData(target_, GLsizeiptr(allocated_), nullptr, GL_DYNAMIC_DRAW);
            CheckGLError();
        }
        GLenum access = readOnly ? GL_READ_ONLY : (flags & kLockDiscard) ? GL_WRITE_ONLY : defaultAccess_;
        // Explicit flushing of each locked range stands in for the unmapping
        // flush; unsynchronized maps are only allowed without read access.
        GLbitfield bits = 0;
        if (access == GL_READ_ONLY)
            bits = GL_MAP_READ_BIT;
        else if (access == GL_WRITE_ONLY)
            bits = GL_MAP_WRITE_BIT | GL_MAP_FLUSH_EXPLICIT_BIT |
                   ((flags & kLockNoOverwrite) ? GL_MAP_UNSYNCHRONIZED_BIT : 0);
        else
            bits = GL_MAP_READ_BIT | GL_MAP_WRITE_BIT | GL_MAP_FLUSH_EXPLICIT_BIT;
        // Mapping from offset 0 lets each lock's offset serve directly as the flush offset, which
        // OpenGL counts from the start of the mapping.
        mapped_ = static_cast<uint8_t*>(GLCalls().MapBufferRange(target_, 0, GLsizeiptr(allocated_), bits));
        CheckGLError();
        GLDrainErrors();
        if (!mapped_)
            return nullptr;
        mappedReadOnly_ = readOnly;
    } else if (mappedReadOnly_ && !readOnly) {
        // The open mapping cannot be written through.
        return nullptr;
    }

    void* result = mapped_ + offset;
    // Stores the resolved size, so a lock taken with size 0 later flushes its real byte count.
    locks_.push_back({offset, size, flags, result, readOnly});
    return result;
}

bool COpenGLMappedBuffer::Unlock()
{
    if (name_ == 0 || locks_.empty())
        return false;
    // Locks close in reverse order: this always ends the most recent one, whichever pointer the
    // caller has finished with.
    LockRecord lock = locks_.back();
    locks_.pop_back();
    BindThroughCache(target_, name_);
    if (!lock.readOnly) {
        // With explicit flushing, written bytes are only guaranteed to reach the buffer if they
        // are flushed before the unmap.
        GLCalls().FlushMappedBufferRange(target_, GLintptr(lock.offset), GLsizeiptr(lock.size));
        CheckGLError();
    }
    if (!locks_.empty())
        return true;
    GLCalls().UnmapBuffer(target_);
    CheckGLError();
    GLDrainErrors();
    mapped_ = nullptr;
    mappedReadOnly_ = false;
    return true;
}

void COpenGLMappedBuffer::Bind()
{
    if (name_ != 0)
        BindThroughCache(target_, name_);
}

COpenGLVBO::COpenGLVBO(uint32_t size, GLenum usage) : COpenGLMappedBuffer(GL_ARRAY_BUFFER, size, usage)
{
}

uint32_t COpenGLVBO::GetTexCoordOffset(uint32_t set, bool) const
{
    return set < 8 ? texCoordOffsets_[set] : 0;
}

COpenGLIBO::COpenGLIBO(uint32_t size, GLenum usage) : COpenGLMappedBuffer(GL_ELEMENT_ARRAY_BUFFER, size, usage)
{
}

// Writes no indices; it only records the run and its reported size. Start 10 with count 3 reports
// 6 bytes, while Lock still checks ranges against allocated_.
void COpenGLIBO::FillSequentialIndices(uint32_t start, uint32_t count)
{
    if (count * 2 == 0)
        return;
    size_ = count * 2;
    sequentialStart_ = start;
    sequential_ = true;
}
