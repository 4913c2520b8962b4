/*
 * Checks the vertex and index buffer classes: how usage and lock flags are translated, how locks
 * are bounded, and how stream words, creation hints and descriptions are kept. The BufferUsage
 * tests call pure translation functions, while the Buffers tests run twice, with OpenGL buffer
 * objects switched off and then on, so both kinds of storage have to give the same answers. The
 * storage switch and the hint word are shared by the whole process. The fixture therefore sets
 * them before a test body makes a buffer and turns the switch back on afterwards.
 */
#include "Tevra/Source/Direct3D/TvrDirect3DBuffers.h"

#include "Tevra/Source/Direct3D/COpenGLStateCache.h"
#include "Tevra/Source/Direct3D/TvrTestSupport.h"
#include "Tevra/Source/Direct3D/OpenGLUtil.h"
#include "Tevra/Source/Direct3D/TvrSystem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

using namespace Tevra;

D3DVERTEXBUFFER_DESC VertexDesc(DWORD usage, UINT size)
{
    // The FVF word 0x112 is what the description test expects back from GetDesc, so the two change
    // together.
    return {D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, usage, D3DPOOL_DEFAULT, size, 0x112};
}

D3DINDEXBUFFER_DESC IndexDesc(D3DFORMAT format, DWORD usage, UINT size)
{
    return {format, D3DRTYPE_INDEXBUFFER, usage, D3DPOOL_DEFAULT, size};
}

class Buffers : public d3dtest::GLContextTest, public testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        GLContextTest::SetUp();
        // The switch is static and has to be set before the test body constructs a buffer.
        COpenGLBufferObject::SetUseBufferObjects(GetParam());
        // Clears what an earlier test may have left, since the next vertex buffer to be built
        // would take up a hint that is still set.
        TvrHintSet(kTvrHintColoursInGLOrder | kTvrHintNoRHWFixup, false);
    }
    void TearDown() override
    {
        COpenGLBufferObject::SetUseBufferObjects(true);
        GLContextTest::TearDown();
    }
};

TEST(BufferUsage, StaticVertexBuffersStreamAndStaticIndexBuffersStayStatic)
{
    struct Case {
        DWORD usage;
        GLenum index;
        GLenum vertex;
    };
    // WRITEONLY picks a DRAW hint and its absence a COPY hint. Without DYNAMIC, usage 0 gives
    // GL_STATIC_COPY for an index buffer but GL_STREAM_COPY for a vertex buffer.
    const Case cases[] = {
        {DWORD(D3DUSAGE_DYNAMIC) | DWORD(D3DUSAGE_WRITEONLY), GL_DYNAMIC_DRAW, GL_DYNAMIC_DRAW},
        {D3DUSAGE_DYNAMIC, GL_DYNAMIC_COPY, GL_DYNAMIC_COPY},
        {D3DUSAGE_WRITEONLY, GL_STATIC_DRAW, GL_STREAM_DRAW},
        {0, GL_STATIC_COPY, GL_STREAM_COPY},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TvrBufferUsageHint(c.usage, false), c.index) << c.usage;
        EXPECT_EQ(TvrBufferUsageHint(c.usage, true), c.vertex) << c.usage;
    }
}

TEST(BufferUsage, LockFlagsTranslateAndOthersDrop)
{
    // NOSYSLOCK adds nothing to the result, so the word is that of DISCARD alone.
    EXPECT_EQ(TvrTranslateLockFlags(D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK), 2u);
    EXPECT_EQ(TvrTranslateLockFlags(D3DLOCK_NOOVERWRITE), 4u);
    EXPECT_EQ(TvrTranslateLockFlags(D3DLOCK_NO_DIRTY_UPDATE), 32u);
    // This one flag sets two bits of the result, 16 and 1.
    EXPECT_EQ(TvrTranslateLockFlags(D3DLOCK_READONLY), 16u | 1u);
    // 1 and 4 occur as result bits above, but as input they are no known lock flags and are
    // dropped.
    EXPECT_EQ(TvrTranslateLockFlags(0x1 | 0x4), 0u);
}

TEST_P(Buffers, LocksWriteTheBytesAndRangesPastTheEndAreRefused)
{
    auto* buffer = new TvrDirect3DVertexBuffer9(nullptr, 64, VertexDesc(D3DUSAGE_DYNAMIC, 64));
    IDirect3DVertexBuffer9* vb = buffer;
    // The first AddRef answers 1, so a new buffer starts with no reference and whoever creates it
    // has to take one.
    EXPECT_EQ(vb->AddRef(), 1u);
    EXPECT_EQ(buffer->GetBufferObject()->IsOpenGLBuffer(), GetParam());

    void* data = nullptr;
    ASSERT_EQ(vb->Lock(0, 64, &data, D3DLOCK_DISCARD), D3D_OK);
    ASSERT_NE(data, nullptr);
    std::memset(data, 0x5A, 64);
    EXPECT_EQ(vb->Unlock(), D3D_OK);

    void* read = nullptr;
    // 60 + 4 = 64 ends exactly on the end of the buffer, the last range that is still accepted.
    ASSERT_EQ(vb->Lock(60, 4, &read, D3DLOCK_READONLY), D3D_OK);
    uint8_t bytes[4];
    std::memcpy(bytes, read, 4);
    EXPECT_EQ(bytes[3], 0x5A);
    EXPECT_EQ(vb->Unlock(), D3D_OK);

    // 60 + 8 = 68 passes the end and 64 + 1 begins at it. 0xFFFFFFF0 + 0x20 wraps to 0x10 in 32
    // bits, so a check of the plain sum against 64 would let it through.
    for (const auto& range : {std::pair<UINT, UINT>{60, 8}, {64, 1}, {0xFFFFFFF0u, 0x20}}) {
        // Starts as a non-null pointer, so the null seen below must have been written by the
        // refused Lock.
        void* past = &data;
        EXPECT_EQ(vb->Lock(range.first, range.second, &past, 0), D3DERR_INVALIDCALL) << range.first;
        EXPECT_EQ(past, nullptr);
    }
    EXPECT_EQ(vb->Lock(0, 4, nullptr, 0), D3DERR_INVALIDCALL);
    // An Unlock with no open lock is expected to fail for buffer objects; for client memory the
    // answer is left unchecked.
    if (GetParam()) {
        EXPECT_EQ(vb->Unlock(), D3DERR_INVALIDCALL); // nothing open
    }

    EXPECT_EQ(vb->Release(), 0u);
}

TEST_P(Buffers, DrawPathLocksKeepTheirFlagsAndStreamWordsLiveInTheBufferObject)
{
    TvrDirect3DVertexBuffer9 buffer(nullptr, 32, VertexDesc(D3DUSAGE_WRITEONLY, 32));
    void* data = buffer.LockRange(0, 32, 0xFF);
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(buffer.UnlockRange());
    buffer.SetStreamOffset(12);
    buffer.SetStreamStride(24);
    EXPECT_EQ(buffer.GetStreamOffset(), 12u);
    EXPECT_EQ(buffer.GetStreamStride(), 24u);
    // The stride set on the vertex buffer is also read through its buffer object, so code that
    // holds just that object sees the same 24.
    EXPECT_EQ(buffer.GetBufferObject()->GetStride(), 24u);

    TvrDirect3DIndexBuffer9 indices(nullptr, 16, IndexDesc(D3DFMT_INDEX16, 0, 16));
    indices.SetBaseVertexIndex(7);
    EXPECT_EQ(indices.GetBaseVertexIndex(), 7u);

    if (GetParam()) {
        // The binding is read from the state cache, so BindGLBuffer has to go through it. The
        // unbind calls are static and clear the target without knowing which buffer was bound.
        buffer.BindGLBuffer();
        EXPECT_NE(GLGetStateCache()->GetBoundBuffer(GL_ARRAY_BUFFER), 0u);
        TvrDirect3DVertexBuffer::UnbindVertexBuffers();
        EXPECT_EQ(GLGetStateCache()->GetBoundBuffer(GL_ARRAY_BUFFER), 0u);
        indices.BindGLBuffer();
        EXPECT_NE(GLGetStateCache()->GetBoundBuffer(GL_ELEMENT_ARRAY_BUFFER), 0u);
        TvrDirect3DIndexBuffer::UnbindIndexBuffers();
        EXPECT_EQ(GLGetStateCache()->GetBoundBuffer(GL_ELEMENT_ARRAY_BUFFER), 0u);
    }
}

TEST_P(Buffers, HintsApplyOnceToTheNextVertexBuffer)
{
    // A hint lasts for one construction: first takes it and clears it, so second is built without
    // it.
    TvrHintSet(kTvrHintColoursInGLOrder, true);
    TvrDirect3DVertexBuffer9 first(nullptr, 16, VertexDesc(0, 16));
    TvrDirect3DVertexBuffer9 second(nullptr, 16, VertexDesc(0, 16));
    EXPECT_TRUE(first.ColoursPrepared());
    EXPECT_FALSE(first.PositionsPrepared());
    EXPECT_FALSE(second.ColoursPrepared());

    TvrHintSet(kTvrHintNoRHWFixup, true);
    TvrDirect3DVertexBuffer9 third(nullptr, 16, VertexDesc(0, 16));
    EXPECT_TRUE(third.PositionsPrepared());
    EXPECT_FALSE(third.ColoursPrepared());
    EXPECT_FALSE(TvrHintTest(kTvrHintColoursInGLOrder | kTvrHintNoRHWFixup));
}

TEST_P(Buffers, DescriptionsIndexSizesAndFixedAnswers)
{
    struct Case {
        D3DFORMAT format;
        uint32_t size;
    };
    // An unknown format counts as 32-bit indices, so just INDEX16 gives 2 bytes.
    for (const Case& c : {Case{D3DFMT_INDEX16, 2}, Case{D3DFMT_INDEX32, 4}, Case{D3DFMT_UNKNOWN, 4}}) {
        TvrDirect3DIndexBuffer9 buffer(nullptr, 8, IndexDesc(c.format, 0, 8));
        EXPECT_EQ(buffer.GetIndexSize(), c.size) << c.format;
    }

    auto* vertices = new TvrDirect3DVertexBuffer9(nullptr, 48, VertexDesc(D3DUSAGE_DYNAMIC, 48));
    IDirect3DVertexBuffer9* vb = vertices;
    vb->AddRef();
    EXPECT_EQ(vb->AddRef(), 2u);
    D3DVERTEXBUFFER_DESC vdesc = {};
    EXPECT_EQ(vb->GetDesc(&vdesc), D3D_OK);
    EXPECT_EQ(vdesc.Format, D3DFMT_VERTEXDATA);
    EXPECT_EQ(vdesc.Type, DWORD(D3DRTYPE_VERTEXBUFFER));
    EXPECT_EQ(vdesc.Size, 48u);
    EXPECT_EQ(vdesc.FVF, 0x112u);
    EXPECT_EQ(vb->GetType(), DWORD(D3DRTYPE_VERTEXBUFFER));
    // The two classes differ here: a vertex buffer answers 0 to SetPriority, while an index buffer
    // answers the invalid-call code as a DWORD.
    EXPECT_EQ(vb->SetPriority(3), 0u);
    EXPECT_EQ(vb->SetPrivateData(GUID{}, nullptr, 0, 0), D3D_OK);
    // Set to a real pointer first, to show that a failing QueryInterface clears it.
    void* out = vb;
    EXPECT_EQ(vb->QueryInterface(GUID{}, &out), HRESULT(0x80000004));
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(vb->Release(), 1u);
    EXPECT_EQ(vb->Release(), 0u);

    auto* indices = new TvrDirect3DIndexBuffer9(nullptr, 12, IndexDesc(D3DFMT_INDEX16, D3DUSAGE_WRITEONLY, 12));
    IDirect3DIndexBuffer9* ib = indices;
    ib->AddRef();
    D3DINDEXBUFFER_DESC idesc = {};
    EXPECT_EQ(ib->GetDesc(&idesc), D3D_OK);
    EXPECT_EQ(idesc.Format, D3DFMT_INDEX16);
    EXPECT_EQ(idesc.Size, 12u);
    EXPECT_EQ(ib->GetType(), DWORD(D3DRTYPE_INDEXBUFFER));
    EXPECT_EQ(ib->SetPriority(3), DWORD(D3DERR_INVALIDCALL));
    EXPECT_EQ(ib->GetPrivateData(GUID{}, nullptr, nullptr), D3DERR_INVALIDCALL);
    IDirect3DDevice9* device = nullptr;
    // A buffer made without a device reports an error here instead of success with a null device.
    EXPECT_EQ(ib->GetDevice(&device), D3DERR_INVALIDCALL);
    EXPECT_EQ(ib->Release(), 0u);
}

// The names end up in the test names, as in
// Storage/Buffers.HintsApplyOnceToTheNextVertexBuffer/ClientMemory for false.
INSTANTIATE_TEST_SUITE_P(Storage, Buffers, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "BufferObjects" : "ClientMemory";
                         });

} // namespace
