/*
 * Checks event and occlusion queries against a real OpenGL context: which types are supported, how
 * many samples a known quad yields, and what short buffers and wrong flags get. The fixture draws
 * the quad whose sample count is known in advance. The pending state cannot be caught reliably on
 * a real renderer, so the last test swaps two entries of the GL dispatch table for the length of a
 * scope.
 */
#include "Tevra/Source/Direct3D/TvrDirect3DQuery9.h"

#include "Tevra/Source/Direct3D/TvrTestSupport.h"
#include "Tevra/Source/Direct3D/OpenGLUtil.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace Tevra;

class Queries : public d3dtest::GLContextTest {
protected:
    // An 8x8 quad in window pixels, depth and stencil tests off.
    static void DrawQuad()
    {
        glViewport(0, 0, 8, 8);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_STENCIL_TEST);
        // With multisampling off each pixel counts as one sample, which the expected total of 64
        // depends on.
        glDisable(GL_MULTISAMPLE);
        glMatrixMode(GL_PROJECTION);
        // With both matrices at identity, the corners from -1 to 1 span the whole viewport, so the
        // quad covers 8 * 8 = 64 pixels.
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glBegin(GL_QUADS);
        glVertex2f(-1, -1);
        glVertex2f(1, -1);
        glVertex2f(1, 1);
        glVertex2f(-1, 1);
        glEnd();
    }
};

TEST_F(Queries, SupportFollowsTheExtensions)
{
    EXPECT_EQ(TvrDirect3DQuery9::IsQueryTypeSupported(D3DQUERYTYPE_EVENT), GLIsExtensionSupported("GL_ARB_sync"));
    EXPECT_EQ(TvrDirect3DQuery9::IsQueryTypeSupported(D3DQUERYTYPE_OCCLUSION),
              GLIsExtensionSupported("GL_ARB_occlusion_query"));
    EXPECT_TRUE(TvrDirect3DQuery9::IsQueryTypeSupported(D3DQUERYTYPE_EVENT)); // Mesa offers both
    EXPECT_TRUE(TvrDirect3DQuery9::IsQueryTypeSupported(D3DQUERYTYPE_OCCLUSION));
    // 7 and 10 sit on either side of the two supported values, 8 and 9, and would catch a range
    // check that is one off.
    for (D3DQUERYTYPE type : {0u, 4u, 7u, 10u, 0xFFFFFFFFu})
        EXPECT_FALSE(TvrDirect3DQuery9::IsQueryTypeSupported(type)) << type;
}

TEST_F(Queries, OcclusionCountsTheSamplesOfADrawnQuad)
{
    TvrDirect3DQuery9 query(nullptr, D3DQUERYTYPE_OCCLUSION);
    ASSERT_NE(query.GetGLName(), 0u);
    EXPECT_EQ(query.GetDataSize(), 4u);
    EXPECT_EQ(query.GetType(), DWORD(D3DQUERYTYPE_OCCLUSION));
    EXPECT_EQ(query.Issue(D3DISSUE_BEGIN), D3D_OK);
    DrawQuad();
    EXPECT_EQ(query.Issue(D3DISSUE_END), D3D_OK);
    glFinish();

    DWORD samples = 0;
    HRESULT result = D3D_S_FALSE;
    // The poll is bounded, so a query that never finishes fails the test instead of hanging it.
    for (int i = 0; i < 1000 && result == D3D_S_FALSE; ++i)
        result = query.GetData(&samples, sizeof(samples), D3DGETDATA_FLUSH);
    EXPECT_EQ(result, D3D_OK);
    EXPECT_EQ(samples, 64u);

    // A buffer too small for the count only hears whether it is there.
    uint16_t small = 0xBEEF;
    // Two bytes cannot hold the four-byte count, so the marker 0xBEEF must survive while the
    // status is still reported.
    EXPECT_EQ(query.GetData(&small, 2, 0), D3D_OK);
    EXPECT_EQ(small, 0xBEEF);
    EXPECT_EQ(query.GetData(nullptr, 0, 0), D3D_OK);
    EXPECT_EQ(query.Issue(0), D3DERR_INVALIDCALL);
    // 3 is BEGIN and END combined, which matches neither flag.
    EXPECT_EQ(query.Issue(3), D3DERR_INVALIDCALL);
}

TEST_F(Queries, EventsFinishAfterTheirFence)
{
    TvrDirect3DQuery9 query(nullptr, D3DQUERYTYPE_EVENT);
    EXPECT_EQ(query.GetDataSize(), 4u);
    EXPECT_EQ(query.Issue(D3DISSUE_BEGIN), D3DERR_INVALIDCALL);

    // 7 is neither possible answer, so reading 1 afterwards proves that GetData wrote the buffer.
    BOOL done = 7;
    EXPECT_EQ(query.GetData(&done, sizeof(done), 0), D3D_OK); // never set
    EXPECT_EQ(done, 1);

    EXPECT_EQ(query.Issue(D3DISSUE_END), D3D_OK);
    glFinish();
    done = 7;
    HRESULT result = D3D_S_FALSE;
    for (int i = 0; i < 1000 && result == D3D_S_FALSE; ++i)
        result = query.GetData(&done, sizeof(done), 0);
    EXPECT_EQ(result, D3D_OK);
    EXPECT_EQ(done, 1);

    // Setting it again replaces the fence; a short buffer is left alone.
    EXPECT_EQ(query.Issue(D3DISSUE_END), D3D_OK);
    glFinish();
    uint16_t small = 0xBEEF;
    while (query.GetData(&small, 2, 0) == D3D_S_FALSE) {
    }
    EXPECT_EQ(small, 0xBEEF);
}

TEST_F(Queries, OtherTypesHaveNoDataAndRefuseEverything)
{
    TvrDirect3DQuery9 query(nullptr, 4);
    EXPECT_EQ(query.GetType(), 4u);
    EXPECT_EQ(query.GetDataSize(), 0u);
    EXPECT_EQ(query.GetGLName(), 0u);
    EXPECT_EQ(query.Issue(D3DISSUE_END), D3DERR_INVALIDCALL);
    DWORD data = 0;
    EXPECT_EQ(query.GetData(&data, 4, 0), D3DERR_INVALIDCALL);
    // Starts out non-null, so the null check below proves that the refused QueryInterface cleared
    // it.
    void* out = &data;
    EXPECT_EQ(query.QueryInterface(GUID{}, &out), HRESULT(0x80000004));
    EXPECT_EQ(out, nullptr);
}

} // namespace

namespace {

// OpenGL answers "not yet" for as long as it lives; a real renderer finishes
// too fast to catch a query pending.
class StillPending {
public:
    StillPending() : sync_(GLCalls().GetSynciv), query_(GLCalls().GetQueryObjectiv)
    {
        GLCalls().GetSynciv = [](GLsync, GLenum, GLsizei, GLsizei*, GLint* value) { *value = GL_UNSIGNALED; };
        // Availability is answered with 0 and any other name with 99, so a count read too early
        // would show up as 99.
        GLCalls().GetQueryObjectiv = [](GLuint, GLenum name, GLint* value) {
            *value = name == GL_QUERY_RESULT_AVAILABLE ? 0 : 99;
        };
    }
    ~StillPending()
    {
        GLCalls().GetSynciv = sync_;
        GLCalls().GetQueryObjectiv = query_;
    }

private:
    decltype(GLDispatch::GetSynciv) sync_;
    decltype(GLDispatch::GetQueryObjectiv) query_;
};

TEST_F(Queries, PendingQueriesAnswerSFalse)
{
    TvrDirect3DQuery9 event(nullptr, D3DQUERYTYPE_EVENT);
    TvrDirect3DQuery9 occlusion(nullptr, D3DQUERYTYPE_OCCLUSION);
    ASSERT_EQ(event.Issue(D3DISSUE_END), D3D_OK);
    ASSERT_EQ(occlusion.Issue(D3DISSUE_BEGIN), D3D_OK);
    ASSERT_EQ(occlusion.Issue(D3DISSUE_END), D3D_OK);

    // Created after the queries were issued, so only the polling below sees the replaced
    // functions.
    StillPending pending;
    BOOL done = 7;
    EXPECT_EQ(event.GetData(&done, sizeof(done), D3DGETDATA_FLUSH), D3D_S_FALSE);
    // A pending event still writes its answer, 0, whereas a pending occlusion query leaves the
    // buffer at 5.
    EXPECT_EQ(done, 0);
    DWORD samples = 5;
    EXPECT_EQ(occlusion.GetData(&samples, sizeof(samples), 0), D3D_S_FALSE);
    EXPECT_EQ(samples, 5u);
}

} // namespace
