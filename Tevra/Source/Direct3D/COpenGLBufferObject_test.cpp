/*
 * Exercises the buffer classes against a live OpenGL context, checking both the calls they issue
 * and the bytes that end up in the buffer. The fixture makes a context current and switches buffer
 * objects on before each test. A call recorder then shows how often mapping, flushing and
 * unmapping happen and with which arguments. Other cases cover ranges, sequential indices, offset
 * arithmetic, the choice of class and destruction.
 */
#include "Tevra/Source/Direct3D/COpenGLBufferObject.h"

#include "Tevra/Source/Direct3D/COpenGLStateCache.h"
#include "Tevra/Source/Direct3D/D3DTestSupport.h"
#include "Tevra/Source/Direct3D/OpenGLUtil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <numeric>

namespace {

using d3dtest::GLCallRecorder;

class BufferObjects : public testing::Test {
protected:
    void SetUp() override
    {
        context_.reset(d3dtest::MakeCurrentContext());
        ASSERT_NE(context_, nullptr);
        // The flag is process-wide and one test turns it off, so it is set again each time. It
        // also needs the current context, because the first call queries the extensions.
        COpenGLBufferObject::SetUseBufferObjects(true);
    }
    // release() gives up ownership before the context is destroyed, so the unique_ptr does not
    // delete it a second time. Buffers local to a test body are already gone by then, while the
    // context was still current.
    void TearDown() override { GLDestroyContext(context_.release()); }

    // The buffer's bytes as OpenGL holds them.
    std::vector<uint8_t> ReadBack(COpenGLMappedBuffer& buffer, GLenum target)
    {
        auto getData = reinterpret_cast<PFNGLGETBUFFERSUBDATAPROC>(GLGetFunction("glGetBufferSubData"));
        std::vector<uint8_t> bytes(buffer.GetSize());
        // Binds through the cache, so its record stays right for the code under test. The buffer
        // must be unlocked here, because OpenGL refuses this read from a buffer mapped this way.
        GLGetStateCache()->BindBuffer(target, buffer.GetBufferName());
        getData(target, 0, GLsizeiptr(bytes.size()), bytes.data());
        return bytes;
    }

    std::unique_ptr<COpenGLContext> context_;
};

TEST_F(BufferObjects, NestedLocksMapOnceAndFlushTheirOwnRanges)
{
    // A copy usage is not one of the three draw usages, so plain locks map for both reading and
    // writing.
    std::unique_ptr<COpenGLBufferObject> object(COpenGLBufferObject::CreateVertexBuffer(64, GL_DYNAMIC_COPY));
    ASSERT_TRUE(object->IsOpenGLBuffer());
    auto& buffer = static_cast<COpenGLVBO&>(*object);
    ASSERT_NE(buffer.GetBufferName(), 0u);
    EXPECT_TRUE(buffer.Allocate(64, true, true));
    EXPECT_EQ(buffer.GetData(), nullptr);

    GLCallRecorder recorder;
    auto* outer = static_cast<uint8_t*>(buffer.Lock(0, 0, 0));
    ASSERT_NE(outer, nullptr);
    // Offset 16 lies inside the outer lock, so the result points into the same mapping and no
    // second map call is made.
    auto* inner = static_cast<uint8_t*>(buffer.Lock(0, 16, 8));
    ASSERT_EQ(inner, outer + 16);
    EXPECT_EQ(recorder.Count("MapBufferRange"), 1);
    const std::string readWrite = std::to_string(GL_MAP_READ_BIT | GL_MAP_WRITE_BIT | GL_MAP_FLUSH_EXPLICIT_BIT);
    EXPECT_EQ(recorder.Count("MapBufferRange " + std::to_string(GL_ARRAY_BUFFER) + " 0 64 " + readWrite), 1);

    std::iota(outer, outer + 64, uint8_t(0));
    // Written after the outer fill, so bytes 16 to 23 must end up as 0xAA and the others keep
    // their own index.
    std::memset(inner, 0xAA, 8);
    EXPECT_TRUE(buffer.Unlock());
    // The inner lock closes first, so its 8 bytes at offset 16 are flushed while the mapping stays
    // open.
    EXPECT_EQ(recorder.Count("FlushMappedBufferRange " + std::to_string(GL_ARRAY_BUFFER) + " 16 8"), 1);
    EXPECT_EQ(recorder.Count("UnmapBuffer"), 0);
    EXPECT_TRUE(buffer.Unlock());
    EXPECT_EQ(recorder.Count("FlushMappedBufferRange " + std::to_string(GL_ARRAY_BUFFER) + " 0 64"), 1)
        << "size 0 flushes the whole buffer";
    EXPECT_EQ(recorder.Count("UnmapBuffer"), 1);
    EXPECT_FALSE(buffer.Unlock()) << "no lock is open";

    std::vector<uint8_t> bytes = ReadBack(buffer, GL_ARRAY_BUFFER);
    for (size_t i = 0; i < bytes.size(); ++i)
        EXPECT_EQ(bytes[i], (i >= 16 && i < 24) ? 0xAA : uint8_t(i)) << i;
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(BufferObjects, WriteOnlyMapsAndReadOnlyLocks)
{
    std::unique_ptr<COpenGLBufferObject> object(COpenGLBufferObject::CreateIndexBuffer(32, GL_STATIC_DRAW));
    auto& buffer = static_cast<COpenGLIBO&>(*object);
    GLCallRecorder recorder;

    // Write-only usage; no-overwrite adds the unsynchronized bit.
    auto* data = static_cast<uint16_t*>(buffer.Lock(COpenGLBufferObject::kLockNoOverwrite, 0, 32));
    ASSERT_NE(data, nullptr);
    // Sixteen 16-bit values fill the 32 bytes exactly, and element 5 becomes 105, which the
    // read-only lock checks below.
    for (uint16_t i = 0; i < 16; ++i)
        data[i] = uint16_t(100 + i);
    EXPECT_TRUE(buffer.Unlock());
    const std::string writeBits =
        std::to_string(GL_MAP_WRITE_BIT | GL_MAP_FLUSH_EXPLICIT_BIT | GL_MAP_UNSYNCHRONIZED_BIT);
    EXPECT_EQ(recorder.Count("MapBufferRange " + std::to_string(GL_ELEMENT_ARRAY_BUFFER) + " 0 32 " + writeBits), 1);

    recorder.Clear();
    auto* read = static_cast<const uint16_t*>(buffer.Lock(COpenGLBufferObject::kLockReadOnly, 0, 0));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read[5], 105);
    EXPECT_EQ(buffer.Lock(0, 0, 4), nullptr) << "a writing lock inside a read-only one";
    // The refused lock left no record, so a single Unlock is enough to close the mapping.
    EXPECT_EQ(buffer.GetLockCount(), 1u);
    EXPECT_TRUE(buffer.Unlock());
    EXPECT_EQ(recorder.Count("MapBufferRange " + std::to_string(GL_ELEMENT_ARRAY_BUFFER) + " 0 32 " +
                             std::to_string(GL_MAP_READ_BIT)),
              1);
    // A read-only lock has nothing to write back, so it must not flush.
    EXPECT_EQ(recorder.Count("FlushMappedBufferRange"), 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // Discard orphans the storage before mapping.
    recorder.Clear();
    ASSERT_NE(buffer.Lock(COpenGLBufferObject::kLockDiscard, 0, 0), nullptr);
    EXPECT_TRUE(buffer.Unlock());
    // The buffer was created with static usage, but a discard allocates the storage again as
    // dynamic.
    EXPECT_EQ(recorder.Count("BufferData " + std::to_string(GL_ELEMENT_ARRAY_BUFFER) + " 32 * " +
                             std::to_string(GL_DYNAMIC_DRAW)),
              1);
}

TEST_F(BufferObjects, RangesOutsideTheBufferGetNoPointer)
{
    std::unique_ptr<COpenGLBufferObject> vbo(COpenGLBufferObject::CreateVertexBuffer(16, GL_STREAM_DRAW));
    // 8 + 16 = 24 bytes would end past the 16 available.
    EXPECT_EQ(vbo->Lock(0, 8, 16), nullptr);
    // Size 0 asks for the rest of the buffer, and nothing is left at offset 16.
    EXPECT_EQ(vbo->Lock(0, 16, 0), nullptr);
    // In 32 bits 0xFFFFFFF0 + 32 wraps to 16, which would pass a check against 16 bytes, so this
    // needs the 64-bit sum.
    EXPECT_EQ(vbo->Lock(0, 0xFFFFFFF0u, 32), nullptr);

    COpenGLBufferObject memory;
    memory.Allocate(16, false, true);
    EXPECT_NE(memory.Lock(0, 8, 8), nullptr);
    EXPECT_EQ(memory.Lock(0, 8, 16), nullptr);
    EXPECT_TRUE(memory.Unlock());
}

TEST_F(BufferObjects, SequentialIndices)
{
    COpenGLBufferObject memory;
    // Three 16-bit indices take 6 bytes, and the in-memory buffer really stores 10, 11 and 12.
    memory.FillSequentialIndices(10, 3);
    ASSERT_EQ(memory.GetSize(), 6u);
    uint16_t values[3];
    std::memcpy(values, memory.GetData(), 6);
    EXPECT_EQ(values[0], 10);
    EXPECT_EQ(values[1], 11);
    EXPECT_EQ(values[2], 12);

    // Created with 64 bytes, yet it reports 6 after the fill, because the size follows the
    // recorded run.
    COpenGLIBO ibo(64, GL_STATIC_DRAW);
    ibo.FillSequentialIndices(10, 3);
    EXPECT_EQ(ibo.GetSize(), 6u);
    EXPECT_TRUE(ibo.IsSequential());
    EXPECT_EQ(ibo.GetSequentialStart(), 10u);
    ibo.FillSequentialIndices(5, 0);
    EXPECT_EQ(ibo.GetSequentialStart(), 10u) << "a count of 0 changes nothing";
}

TEST_F(BufferObjects, EffectiveOffsets)
{
    COpenGLBufferObject memory;
    COpenGLVBO vbo(16, GL_DYNAMIC_DRAW);
    COpenGLIBO ibo(16, GL_DYNAMIC_DRAW);
    // Gives the three classes identical settings, so differences in the results below come from
    // their overrides alone.
    for (COpenGLBufferObject* object : {static_cast<COpenGLBufferObject*>(&memory),
                                        static_cast<COpenGLBufferObject*>(&vbo),
                                        static_cast<COpenGLBufferObject*>(&ibo)}) {
        object->SetStride(20);
        object->SetElementBase(3);
        object->SetAttributeOffset2(4);
        object->SetTexCoordOffset(1, 8);
        // Set 8 is one past the last valid set, so this write must be dropped; reading it back
        // below gives 0.
        object->SetTexCoordOffset(8, 99);
        object->SetBaseVertexIndex(7);
        object->SetWordF(0);
        object->SetWordG(5);
    }
    // 4 + 3 * 20 = 64: the stored offset plus three elements of 20 bytes. The vertex buffer object
    // returns the plain 4.
    EXPECT_EQ(memory.GetAttributeOffset2(), 64u);
    EXPECT_EQ(ibo.GetAttributeOffset2(), 64u);
    EXPECT_EQ(vbo.GetAttributeOffset2(), 4u);
    EXPECT_EQ(memory.GetTexCoordOffset(1, true), 68u);
    EXPECT_EQ(memory.GetTexCoordOffset(1, false), 8u);
    EXPECT_EQ(vbo.GetTexCoordOffset(1, true), 8u);
    EXPECT_EQ(memory.GetTexCoordOffset(8, true), 0u);
    // A base vertex index of 7 is 14 bytes into 16-bit indices; the index buffer object reports 0
    // instead.
    EXPECT_EQ(memory.GetIndexDataOffset(), 14u);
    EXPECT_EQ(vbo.GetIndexDataOffset(), 14u);
    EXPECT_EQ(ibo.GetIndexDataOffset(), 0u);
    EXPECT_FALSE(memory.GetFSet());
    EXPECT_TRUE(memory.GetGSet());
    // With no element base the stride no longer counts, and the stored offset comes back
    // unchanged.
    memory.SetElementBase(0);
    EXPECT_EQ(memory.GetAttributeOffset2(), 4u);
}

TEST_F(BufferObjects, TheUseVBOSettingChoosesTheClass)
{
    COpenGLBufferObject::SetUseBufferObjects(false);
    std::unique_ptr<COpenGLBufferObject> vertices(COpenGLBufferObject::CreateVertexBuffer(16, GL_DYNAMIC_DRAW));
    std::unique_ptr<COpenGLBufferObject> indices(COpenGLBufferObject::CreateIndexBuffer(16, GL_DYNAMIC_DRAW));
    EXPECT_FALSE(vertices->IsOpenGLBuffer());
    EXPECT_FALSE(indices->IsOpenGLBuffer());
    // Memory buffers start empty, so the size and the data pointer are checked only after
    // Allocate.
    EXPECT_TRUE(vertices->Allocate(16, true, true));
    EXPECT_EQ(vertices->GetSize(), 16u);
    EXPECT_NE(vertices->GetData(), nullptr);
    COpenGLBufferObject::SetUseBufferObjects(true);
    std::unique_ptr<COpenGLBufferObject> vbo(COpenGLBufferObject::CreateVertexBuffer(16, GL_DYNAMIC_DRAW));
    EXPECT_TRUE(vbo->IsOpenGLBuffer());
}

TEST_F(BufferObjects, DestructionDeletesTheBuffer)
{
    // Kept outside the inner scope so the name can still be tested after the buffer is destroyed.
    GLuint name = 0;
    {
        COpenGLVBO vbo(16, GL_DYNAMIC_DRAW);
        name = vbo.GetBufferName();
        // The lock is left open on purpose, so the destructor also has to unmap.
        ASSERT_NE(vbo.Lock(0, 0, 0), nullptr);
        vbo.Bind();
        EXPECT_EQ(GLGetStateCache()->GetBoundBuffer(GL_ARRAY_BUFFER), name);
    }
    // Deleting through the cache must clear its recorded binding too; otherwise a later bind of a
    // reused name could be skipped as redundant.
    EXPECT_EQ(GLGetStateCache()->GetBoundBuffer(GL_ARRAY_BUFFER), 0u);
    auto isBuffer = reinterpret_cast<PFNGLISBUFFERPROC>(GLGetFunction("glIsBuffer"));
    EXPECT_FALSE(isBuffer(name));
}

} // namespace
