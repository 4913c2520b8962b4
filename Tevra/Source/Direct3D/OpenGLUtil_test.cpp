/*
 * Tests the context switching, queries, framebuffer reads, drawable hand-over and entry point
 * wrappers on real contexts and windows, with a few calls recorded or replaced through the
 * GLCalls() table. Tests that need an application context create one with MakeCurrentContext and
 * finish by releasing it to GLDestroyContext, before any window it drew to is destroyed. Many
 * checks look at two things separately: the framework's recorded context and the native one from
 * host::gl::GLContext::Current(). The exact version and unit counts expected here are those of
 * Mesa's llvmpipe.
 */
#include "Tevra/Source/Direct3D/OpenGLUtil.h"

#include "Tevra/Source/Direct3D/COpenGLContext.h"
#include "Tevra/Source/Direct3D/D3DTestSupport.h"
#include "host/gl/GLContext.h"
#include "platform/foundation/system/OpenGLHooks.h"
#include "platform/media/images/CImage.h"

#include <SDL.h>
#include "platform/foundation/system/SystemInfo.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using d3dtest::Fake;

TEST(OpenGLUtil, ParsesVersionStrings)
{
    struct Case {
        const char* text;
        unsigned version;
    };
    // "2.1.10 NVIDIA" has four digits and keeps three, giving 0x211; "2.1" leaves the release
    // digit at 0, giving 0x210. "Mesa 4.5" gives 0 because the scan stops at its first letter.
    for (const Case& c : {Case{"4.5 (Compatibility Profile) Mesa 22.3.6", 0x450}, Case{"2.1.10 NVIDIA", 0x211},
                          Case{"1.5.8", 0x158}, Case{"2.1", 0x210}, Case{"", 0}, Case{"Mesa 4.5", 0}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(GLParseVersion(c.text), c.version);
    }
    EXPECT_EQ(GLParseVersion(nullptr), 0u);
}

TEST(OpenGLUtil, ReadsVersionAndStringsOfTheQueryContext)
{
    EXPECT_EQ(GLGetVersion(), 0x450u) << "Mesa llvmpipe offers OpenGL 4.5 compatibility";
    EXPECT_EQ(GetOpenGLVersion(), GLGetVersion());
    EXPECT_TRUE(GLGetRendererString().Contains(CString("llvmpipe")));
    EXPECT_EQ(GLGetDisplayRendererString(d3dtest::TestDisplay()), GLGetRendererString());
    EXPECT_TRUE(GLGetVendorString().IsNotEmpty());
    std::vector<CString> extensions = GLGetExtensionList();
    EXPECT_GT(extensions.size(), 50u);
    EXPECT_NE(std::find(extensions.begin(), extensions.end(), CString("GL_ARB_vertex_program")), extensions.end());
    // An empty name would come from a trailing space in the extension text, which
    // GLGetExtensionList has to remove.
    for (const CString& name : extensions)
        EXPECT_TRUE(name.IsNotEmpty());
    EXPECT_EQ(GLGetMaxTextureUnits(), 8);
    EXPECT_TRUE(GLIsAGLVersionAtLeast(1, 0));
    EXPECT_FALSE(GLIsAGLVersionAtLeast(host::gl::kContextInterfaceMajor + 1, 0));
    EXPECT_EQ(GetCurrentGLContext(), nullptr) << "queries leave no framework context current";
}

// Covers three situations in turn: a plain query from the application's context, a query nested
// inside an open switch, and a switch begun while the query context is already current.
TEST(OpenGLUtil, AQueryRestoresTheApplicationsContext)
{
    std::unique_ptr<COpenGLContext> app(d3dtest::MakeCurrentContext());
    ASSERT_NE(app, nullptr);
    COpenGLContext* query = COpenGLContext::GetDisplayQueryContext(CDisplayRef());
    ASSERT_NE(query, nullptr);
    EXPECT_TRUE(COpenGLContext::IsDisplayQueryContext(query));

    EXPECT_EQ(GLGetVersion(), 0x450u);
    EXPECT_EQ(GetCurrentGLContext(), app.get());
    // The native context is checked as well, because the framework's record alone could be right
    // while GL still draws to the query context.
    EXPECT_EQ(host::gl::GLContext::Current(), app->GetAGLContext());

    // A query made while the query context is current keeps the saved context.
    ASSERT_TRUE(GLMakeDisplayContextCurrent(CDisplayRef()));
    EXPECT_EQ(GLGetSavedContext(), app.get());
    EXPECT_EQ(GetCurrentGLContext(), query);
    // This query opens and closes a switch of its own, taking the depth from 1 to 2 and back, so
    // the query context must still be current afterwards.
    EXPECT_TRUE(GLGetRendererString().IsNotEmpty());
    EXPECT_EQ(GetCurrentGLContext(), query) << "an inner query does not end the outer switch";
    GLEndDisplayContextSwitch();
    EXPECT_EQ(GetCurrentGLContext(), app.get());
    EXPECT_EQ(GLGetSavedContext(), nullptr);

    // The query context made current by hand is not saved.
    ASSERT_TRUE(GLSetCurrentContext(query));
    GLint direct = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &direct);
    EXPECT_EQ(GLGetInteger(GL_MAX_TEXTURE_SIZE), direct);
    ASSERT_TRUE(GLMakeDisplayContextCurrent(CDisplayRef()));
    // The query context was already current when the switch began, so there was nothing to save,
    // and ending it falls back to the root context.
    EXPECT_EQ(GLGetSavedContext(), nullptr);
    GLEndDisplayContextSwitch();
    // GLDestroyContext deletes what it is given, so the unique_ptr has to let go first or the
    // context would be deleted twice.
    GLDestroyContext(app.release());
}

TEST(OpenGLUtil, ExtensionTestWithoutACurrentContextAsksTheQueryContextInPlace)
{
    ASSERT_TRUE(GLSetCurrentContext(nullptr));
    COpenGLContext* query = COpenGLContext::GetDisplayQueryContext(CDisplayRef());
    ASSERT_NE(query, nullptr);
    // Repeated because getting the query context may itself change what is current. The assertion
    // below then confirms the starting point, without which the last check would prove nothing.
    ASSERT_TRUE(GLSetCurrentContext(nullptr));
    ASSERT_NE(host::gl::GLContext::Current(), query->GetAGLContext());

    d3dtest::GLCallRecorder recorder;
    EXPECT_TRUE(GLIsExtensionSupported("GL_EXT_texture_filter_anisotropic"));
    EXPECT_FALSE(GLIsExtensionSupported("GL_APPLE_client_storage"));
    EXPECT_EQ(GetCurrentGLContext(), nullptr);
    EXPECT_NE(host::gl::GLContext::Current(), query->GetAGLContext()) << "never made current for the test";
}

TEST(OpenGLUtil, GetIntegerRunsOnTheQueryContextWhenNoneIsCurrent)
{
    ASSERT_TRUE(GLSetCurrentContext(nullptr));
    EXPECT_GE(GLGetInteger(GL_MAX_TEXTURE_SIZE), 2048);
    // 0x1234 is not a name GL accepts, so the result stays at its starting value of 0.
    EXPECT_EQ(GLGetInteger(0x1234), 0) << "a rejected query answers 0";
}

// Paints each framebuffer row in its own shade and checks that the read returns them in reverse
// order, first as raw pixels and then through a CImage.
TEST(OpenGLUtil, ReadsTheFramebufferTopRowFirstAndOpaque)
{
    std::unique_ptr<COpenGLContext> context(d3dtest::MakeCurrentContext());
    ASSERT_NE(context, nullptr);
    SDL_Window* window = context->GetAGLContext()->CreateCompatibleWindow(2, 3);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(context->SetDrawable(window, true));

    // Row y of the framebuffer gets red = 10 * (y + 1), alpha 0.
    glEnable(GL_SCISSOR_TEST);
    // The scissor box limits each clear to one row. Counted from the bottom, the rows get red 10,
    // 20 and 30, all with alpha 0 so that the forced opacity shows in the result.
    for (int y = 0; y < 3; ++y) {
        glScissor(0, y, 2, 1);
        glClearColor(float(10 * (y + 1)) / 255.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glDisable(GL_SCISSOR_TEST);
    glFinish();

    const Rect rect = {0, 0, 3, 2};
    std::vector<uint32_t> pixels;
    ASSERT_TRUE(GLReadFramebufferPixels(context.get(), rect, false, pixels));
    ASSERT_EQ(pixels.size(), 6u);
    // Row 0 of the result is the top of the framebuffer: 10 * (3 - 0) = 30, so 0xFF1E0000. Row 2
    // is the bottom one, with red 10, so 0xFF0A0000.
    for (int row = 0; row < 3; ++row)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(pixels[size_t(row) * 2 + x], 0xFF000000u | (uint32_t(10 * (3 - row)) << 16))
                << "row " << row << " x " << x;
    EXPECT_EQ(GetCurrentGLContext(), context.get());

    CImage image(0, 0, 32, true);
    GLReadFramebuffer(context.get(), rect, image, false);
    ASSERT_EQ(image.GetWidth(), 2);
    ASSERT_EQ(image.GetHeight(), 3);
    const CImageBuffer* buffer = image.GetImageBuffer();
    std::vector<uint32_t> read;
    for (uint32_t y = 0; y < 3; ++y)
        for (uint32_t x = 0; x < 2; ++x)
            read.push_back(buffer->GetPixel(x, y));
    EXPECT_EQ(read, pixels);

    // Without a drawable nothing is read.
    context->SetDrawable(nullptr, true);
    // The marker value 7 shows that a refused read leaves the caller's vector alone, neither
    // cleared nor resized.
    std::vector<uint32_t> untouched{7};
    EXPECT_FALSE(GLReadFramebufferPixels(context.get(), rect, false, untouched));
    EXPECT_EQ(untouched, std::vector<uint32_t>{7});
    GLDestroyContext(context.release());
    SDL_DestroyWindow(window);
}

// Answers GL_BACK for the read buffer, as a double-buffered window would.
void (*g_realGetIntegerv)(GLenum, GLint*) = nullptr;
// Passes other names on through g_realGetIntegerv, so that pointer has to be set before this
// function is put in the table.
void GetIntegervWithBackReadBuffer(GLenum name, GLint* value)
{
    if (name == GL_READ_BUFFER)
        *value = GL_BACK;
    else
        g_realGetIntegerv(name, value);
}

TEST(OpenGLUtil, ReadsTheFrontBufferWhenTheBackOneIsSelected)
{
    std::unique_ptr<COpenGLContext> context(d3dtest::MakeCurrentContext());
    ASSERT_NE(context, nullptr);
    SDL_Window* window = context->GetAGLContext()->CreateCompatibleWindow(4, 4);
    ASSERT_TRUE(context->SetDrawable(window, true));
    glClearColor(0.0f, 1.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);

    d3dtest::GLCallRecorder recorder;
    // The previous entry is kept so that it can serve the other queries during the read and be put
    // back straight after it.
    g_realGetIntegerv = GLCalls().GetIntegerv;
    GLCalls().GetIntegerv = &GetIntegervWithBackReadBuffer;
    const Rect rect = {0, 0, 4, 4};
    std::vector<uint32_t> pixels;
    ASSERT_TRUE(GLReadFramebufferPixels(context.get(), rect, true, pixels));
    GLCalls().GetIntegerv = g_realGetIntegerv;

    // Keeps just the calls whose order matters: the front buffer is selected and GL finished
    // before the pixels are read, and the back buffer is selected again afterwards.
    std::vector<std::string> reads;
    for (const std::string& call : recorder.Calls())
        if (call.rfind("ReadBuffer", 0) == 0 || call.rfind("ReadPixels", 0) == 0 || call.rfind("Finish", 0) == 0)
            reads.push_back(call);
    const std::vector<std::string> expected = {"ReadBuffer " + std::to_string(GL_FRONT), "Finish",
                                               "ReadPixels 0 0 4 4 " + std::to_string(GL_BGRA) + " " +
                                                   std::to_string(GL_UNSIGNED_INT_8_8_8_8_REV) + " *",
                                               "ReadBuffer " + std::to_string(GL_BACK)};
    EXPECT_EQ(reads, expected);
    // The clear colour was full green with alpha 0, so the word is 0x0000FF00 with the alpha byte
    // then set to FF.
    EXPECT_EQ(pixels[0], 0xFF00FF00u);
    GLDestroyContext(context.release());
    SDL_DestroyWindow(window);
}

// Goes through a refused detach, a successful one with its reattach, and then the version limit of
// GLSetATIAntialiasing.
TEST(OpenGLUtil, DetachesAndReattachesTheExpectedDrawable)
{
    std::unique_ptr<COpenGLContext> context(d3dtest::MakeCurrentContext());
    ASSERT_NE(context, nullptr);
    SDL_Window* window = context->GetAGLContext()->CreateCompatibleWindow(8, 8);
    SDL_Window* other = context->GetAGLContext()->CreateCompatibleWindow(8, 8);
    ASSERT_TRUE(context->SetDrawable(window, true));

    // Asking for the wrong window must fail and leave no record, so the reattach that follows has
    // nothing to do.
    EXPECT_FALSE(GLDetachDrawable(other));
    GLReattachDrawable();
    EXPECT_EQ(context->GetAGLContext()->Drawable(), window) << "nothing was detached";

    EXPECT_TRUE(GLDetachDrawable(window));
    EXPECT_EQ(context->GetAGLContext()->Drawable(), nullptr);
    GLReattachDrawable();
    EXPECT_EQ(context->GetAGLContext()->Drawable(), window);
    // The reattach also turns on all four colour write masks, whatever was set while the drawable
    // was away.
    GLboolean mask[4] = {};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_TRUE(mask[0] && mask[1] && mask[2] && mask[3]);

    EXPECT_TRUE(GLSetATIAntialiasing(4));
    // 0x1019 lies just below the 0x1020 that the function requires, so the same call now fails.
    // The version is set back to 0 so that other tests do not inherit it.
    SetSystemVersion(0x1019);
    EXPECT_FALSE(GLSetATIAntialiasing(4));
    SetSystemVersion(0);
    GLDestroyContext(context.release());
    SDL_DestroyWindow(window);
    SDL_DestroyWindow(other);
}

TEST(OpenGLUtil, WrappersPassTheirArgumentsOn)
{
    std::unique_ptr<COpenGLContext> context(d3dtest::MakeCurrentContext());
    ASSERT_NE(context, nullptr);
    GLClampColorARB(GL_CLAMP_VERTEX_COLOR_ARB, GL_FALSE);
    // Starts at -1 because GL_FALSE is 0: a query that wrote nothing would otherwise look like a
    // pass.
    GLint clamp = -1;
    glGetIntegerv(GL_CLAMP_VERTEX_COLOR_ARB, &clamp);
    EXPECT_EQ(clamp, GL_FALSE);
    GLColorMaskIndexedEXT(1, GL_FALSE, GL_TRUE, GL_TRUE, GL_TRUE);
    // The colour mask is checked by the absence of a GL error, which shows that the indexed call
    // was accepted.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_NE(GLGetFunction("glVertexAttribDivisorARB"), nullptr);
    GLDestroyContext(context.release());
}

} // namespace
