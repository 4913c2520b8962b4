/*
 * Keeps vertex or index bytes together with the offsets, stride and enables needed to draw from
 * them. Callers get an object from a factory function and use it through the virtual interface,
 * without knowing whether memory or an OpenGL buffer is behind it. Data is written between Lock
 * and Unlock, and each successful Lock needs its own Unlock. Layout values are only stored by the
 * setters; some getters combine them, and the OpenGL classes override part of that arithmetic.
 */
#pragma once

#include "Tevra/Source/Direct3D/GLDispatch.h"

#include "platform/foundation/strings/CData.h"

#include <cstdint>
#include <vector>

// Vertex and index data for the emulated buffers. The base class keeps the
// bytes in memory; COpenGLVBO and COpenGLIBO keep them in OpenGL buffer
// objects. Locks nest and share one mapping.
class COpenGLBufferObject {
public:
    // Separate bits that may be combined. When an OpenGL buffer is mapped, read-only wins over
    // discard in choosing the access, and no-overwrite matters only for write-only access.
    enum : uint32_t { kLockReadOnly = 1, kLockDiscard = 2, kLockNoOverwrite = 4 };

    // The caller owns the returned object and deletes it through this base type. The in-memory
    // variant ignores both arguments and starts empty, so call Allocate before locking it.
    static COpenGLBufferObject* CreateIndexBuffer(uint32_t size, GLenum usage);
    static COpenGLBufferObject* CreateVertexBuffer(uint32_t size, GLenum usage);
    // Affects only buffers created afterwards; existing objects keep their class.
    static void SetUseBufferObjects(bool flag);

    COpenGLBufferObject() = default;
    virtual ~COpenGLBufferObject();
    // A copied OpenGL buffer would share its name with the original, and both destructors would
    // delete it.
    COpenGLBufferObject(const COpenGLBufferObject&) = delete;
    COpenGLBufferObject& operator=(const COpenGLBufferObject&) = delete;

    virtual bool Allocate(uint32_t size, bool dynamic, bool zeroFill);
    virtual void FillSequentialIndices(uint32_t start, uint32_t count);
    virtual uint32_t GetSize() const;
    virtual void* Lock(uint32_t flags, uint32_t offset, uint32_t size);
    virtual bool Unlock();
    virtual void* GetData();
    virtual void Bind();
    virtual void SetStride(uint32_t value) { stride_ = value; }
    virtual uint32_t GetStride() const { return stride_; }
    virtual void SetStreamOffset(uint32_t value) { streamOffset_ = value; }
    virtual uint32_t GetStreamOffset() const { return streamOffset_; }
    virtual bool IsOpenGLBuffer() const { return isOpenGLBuffer_; }
    virtual void SetElementBase(uint32_t value) { elementBase_ = value; }
    virtual uint32_t GetElementBase() const { return elementBase_; }
    virtual void SetBaseVertexIndex(uint32_t value) { baseVertexIndex_ = value; }
    virtual uint32_t GetBaseVertexIndex() const { return baseVertexIndex_; }
    virtual void SetWordE(uint32_t value) { wordE_ = value; }
    virtual uint32_t GetWordE() const { return wordE_; }
    // Counts two bytes per 16-bit index, so a base of 7 gives byte offset 14.
    virtual uint32_t GetIndexDataOffset() const { return baseVertexIndex_ * 2; }
    virtual bool GetFSet() const { return fSet_; }
    // Stores the value and derives the flag from it in one step, so writing 0 also clears fSet_.
    virtual void SetWordF(uint32_t value) { wordF_ = value, fSet_ = value != 0; }
    virtual uint32_t GetWordF() const { return wordF_; }
    virtual void SetAttributeOffset0(uint32_t value) { attributeOffsets_[0] = value; }
    // The setter stores the raw offset while the getter adds the element base. Writing a value
    // read here back through the setter would add the base twice.
    virtual uint32_t GetAttributeOffset0() const { return Effective(attributeOffsets_[0]); }
    virtual bool GetAttribute1Enable() const { return attributeEnables_[1]; }
    virtual void SetAttribute1Enable(bool value) { attributeEnables_[1] = value; }
    virtual void SetAttributeOffset1(uint32_t value) { attributeOffsets_[1] = value; }
    virtual uint32_t GetAttributeOffset1() const { return Effective(attributeOffsets_[1]); }
    virtual bool GetAttribute2Enable() const { return attributeEnables_[2]; }
    virtual void SetAttribute2Enable(bool value) { attributeEnables_[2] = value; }
    virtual void SetAttributeOffset2(uint32_t value) { attributeOffsets_[2] = value; }
    virtual uint32_t GetAttributeOffset2() const { return Effective(attributeOffsets_[2]); }
    virtual bool GetAttribute3Enable() const { return attributeEnables_[3]; }
    virtual void SetAttribute3Enable(bool value) { attributeEnables_[3] = value; }
    virtual void SetAttributeOffset3(uint32_t value) { attributeOffsets_[3] = value; }
    virtual uint32_t GetAttributeOffset3() const { return Effective(attributeOffsets_[3]); }
    virtual bool GetGSet() const { return gSet_; }
    virtual void SetWordG(uint32_t value) { wordG_ = value, gSet_ = value != 0; }
    virtual uint32_t GetWordG() const { return wordG_; }
    // Valid sets are 0 to 7. Writes to a higher set are dropped and reads return 0.
    virtual void SetTexCoordOffset(uint32_t set, uint32_t value);
    virtual uint32_t GetTexCoordOffset(uint32_t set, bool addBase) const;
    virtual void SetTexCoordWord(uint32_t set, uint32_t value);
    virtual uint32_t GetTexCoordWord(uint32_t set) const;

protected:
    // The stored offset plus the element-base term.
    virtual uint32_t Effective(uint32_t offset) const;

    CData storage_;
    uint32_t stride_ = 0;
    uint32_t streamOffset_ = 0;
    uint32_t elementBase_ = 0;
    uint32_t baseVertexIndex_ = 0;
    uint32_t wordE_ = 0;
    uint32_t wordF_ = 0;
    uint32_t wordG_ = 0;
    uint32_t attributeOffsets_[4] = {};
    uint32_t texCoordOffsets_[8] = {};
    uint32_t texCoordWords_[8] = {};
    bool fSet_ = false;
    bool attributeEnables_[4] = {};
    bool gSet_ = false;
    bool isOpenGLBuffer_ = false;
};

// The shared part of the two OpenGL buffer classes: one buffer object on one
// target, mapped while locks are open.
class COpenGLMappedBuffer : public COpenGLBufferObject {
public:
    ~COpenGLMappedBuffer() override;
    bool Allocate(uint32_t size, bool dynamic, bool zeroFill) override;
    uint32_t GetSize() const override { return size_; }
    void* Lock(uint32_t flags, uint32_t offset, uint32_t size) override;
    bool Unlock() override;
    // There is no lasting memory pointer to an OpenGL buffer's contents; use Lock instead.
    void* GetData() override { return nullptr; }
    void Bind() override;

    GLuint GetBufferName() const { return name_; }
    uint32_t GetLockCount() const { return uint32_t(locks_.size()); }

protected:
    COpenGLMappedBuffer(GLenum target, uint32_t size, GLenum usage);

    // What Unlock needs to finish one lock: the range to flush and whether there is anything to
    // flush at all.
    struct LockRecord {
        uint32_t offset;
        uint32_t size;
        uint32_t flags;
        void* pointer;
        bool readOnly;
    };

    GLenum target_;
    GLuint name_ = 0;
    // Can differ from allocated_ once COpenGLIBO records a sequential run, which changes only this
    // value.
    uint32_t size_;            // as reported
    // Fixed at construction and used for the range checks and for mapping.
    uint32_t allocated_;       // bytes of the OpenGL buffer
    // Used when a lock asks for neither read-only nor discard.
    GLenum defaultAccess_;
    // Non-null exactly while locks_ holds at least one record.
    uint8_t* mapped_ = nullptr;
    bool mappedReadOnly_ = false;
    // A stack of open locks, with the innermost at the back.
    std::vector<LockRecord> locks_;
};

class COpenGLVBO : public COpenGLMappedBuffer {
public:
    COpenGLVBO(uint32_t size, GLenum usage);

protected:
    // Leaves the element base out, so attribute getters return the offsets as they were stored.
    uint32_t Effective(uint32_t offset) const override { return offset; }

public:
    uint32_t GetTexCoordOffset(uint32_t set, bool addBase) const override;
};

// An index buffer that can also stand for a run of consecutive indices, described by a start value
// and the reported size instead of stored bytes.
class COpenGLIBO : public COpenGLMappedBuffer {
public:
    COpenGLIBO(uint32_t size, GLenum usage);
    void FillSequentialIndices(uint32_t start, uint32_t count) override;
    uint32_t GetIndexDataOffset() const override { return 0; }

    bool IsSequential() const { return sequential_; }
    uint32_t GetSequentialStart() const { return sequentialStart_; }

private:
    uint32_t sequentialStart_ = 0;
    bool sequential_ = false;
};
