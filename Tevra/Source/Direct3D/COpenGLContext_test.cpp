/*
 * Exercises context creation, sharing, multisample fallback, full-screen handling, drawables and
 * extension lookup against a real host context, with display state supplied by a shared fake. Root
 * and query contexts outlive the single test, so later tests may find them already made. Tests
 * that change the fake to full screen or to no display put it back before they end. Most contexts
 * are held by a unique_ptr and released into GLDestroyContext, so that they are deleted once.
 */
#include "Tevra/Source/Direct3D/COpenGLContext.h"

#include "Tevra/Source/Direct3D/D3DTestSupport.h"
#include "Tevra/Source/Direct3D/OpenGLUtil.h"
#include "host/gl/GLContext.h"
#include "platform/foundation/system/OpenGLHooks.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>

namespace {

using d3dtest::Fake;

GLint Integer(GLenum name)
{
    // A failed query leaves the variable untouched, so -1 stands for no answer and fails a
    // greater-than-zero check.
    GLint value = -1;
    glGetIntegerv(name, &value);
    return value;
}

TEST(COpenGLContext, CreatesACompatibilityContextWithTheRequestedFormat)
{
    std::unique_ptr<COpenGLContext> context(d3dtest::MakeCurrentContext());
    ASSERT_NE(context, nullptr) << host::gl::LastError();
    EXPECT_EQ(GetCurrentGLContext(), context.get());
    EXPECT_TRUE(COpenGLContext::IsLiveContext(context.get()));
    EXPECT_EQ(context->GetCGLContext(), context->GetAGLContext());

    GLint profile = 0;
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    EXPECT_TRUE(profile & GL_CONTEXT_COMPATIBILITY_PROFILE_BIT);
    // Fixed-function state exists only in the compatibility profile.
    EXPECT_GT(Integer(GL_MAX_LIGHTS), 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    const auto& format = context->GetAGLContext()->Format();
    EXPECT_EQ(format.depthBits, 24);
    EXPECT_EQ(format.stencilBits, 8);
    EXPECT_TRUE(format.doubleBuffer);
    EXPECT_TRUE(format.accelerated);

    // Ownership is given up first, as GLDestroyContext destroys the object. The raw pointer is
    // used afterwards only as an address to look up in the live list.
    COpenGLContext* raw = context.release();
    EXPECT_TRUE(GLDestroyContext(raw));
    EXPECT_FALSE(COpenGLContext::IsLiveContext(raw));
    EXPECT_EQ(GetCurrentGLContext(), nullptr);
}

TEST(COpenGLContext, WithoutTheAcceleratedFlagAsksForTheGenericRenderer)
{
    COpenGLContext context;
    // The flags argument, eighth in the list, is 0: no acceleration, so Create asks for the
    // generic renderer ID, and sharing stays on.
    ASSERT_NE(context.Create(8, 8, 8, 8, 0, 0, 0, 0, nullptr, false), nullptr) << host::gl::LastError();
    EXPECT_EQ(context.GetAGLContext()->Format().rendererID, host::gl::kGenericRendererID);
    EXPECT_FALSE(context.GetAGLContext()->Format().accelerated);
}

TEST(COpenGLContext, ATextureOfTheRootContextIsVisibleInASharingContext)
{
    // An invalid display reference falls back to the current display, which is why the next lookup
    // by the test display must give the same object.
    COpenGLContext* root = COpenGLContext::GetDisplayContext(CDisplayRef());
    ASSERT_NE(root, nullptr) << host::gl::LastError();
    EXPECT_EQ(COpenGLContext::GetDisplayContext(d3dtest::TestDisplay()), root) << "one root per display";
    EXPECT_EQ(root->GetFlags() & COpenGLContext::kNoSharing, COpenGLContext::kNoSharing);

    ASSERT_TRUE(GLSetCurrentContext(root));
    GLuint texture = 0;
    glGenTextures(1, &texture);
    // Generating only reserves the name; glIsTexture reports true once the name has been bound.
    glBindTexture(GL_TEXTURE_2D, texture);

    // The new context becomes current, so the glIsTexture call below asks it and not the root.
    std::unique_ptr<COpenGLContext> shared(d3dtest::MakeCurrentContext());
    ASSERT_NE(shared, nullptr) << host::gl::LastError();
    EXPECT_TRUE(glIsTexture(texture));

    // A context made without sharing does not see it.
    std::unique_ptr<COpenGLContext> alone(d3dtest::MakeCurrentContext(COpenGLContext::kNoSharing));
    ASSERT_NE(alone, nullptr);
    EXPECT_FALSE(glIsTexture(texture));
    GLDestroyContext(alone.release());
    GLDestroyContext(shared.release());
}

TEST(COpenGLContext, AMultisampleRequestTheFormatCannotMeetClearsItsFlag)
{
    // One requested sample count, and whether kMultisample should survive in the context's flags.
    struct Case {
        int samples;
        bool keepsFlag;
    };
    // The offscreen driver offers at most 4 samples; 0 samples never asks.
    ASSERT_NE(COpenGLContext::GetDisplayContext(CDisplayRef()), nullptr);
    // Both shared contexts are made before a recorder exists. Building the root with 0 samples
    // issues its own Disable, which would otherwise be counted in the first round.
    ASSERT_NE(COpenGLContext::GetDisplayQueryContext(CDisplayRef()), nullptr);
    // Each count takes a different path: 8 is refused by the format choice and retried without the
    // flag, 0 drops the flag before the first choice, and 4 is granted.
    for (const Case& c : {Case{8, false}, Case{0, false}, Case{4, true}}) {
        SCOPED_TRACE(c.samples);
        // A fresh recorder for each round, set up before Create, so the counts cover that round
        // alone.
        d3dtest::GLCallRecorder recorder;
        std::unique_ptr<COpenGLContext> context(new COpenGLContext());
        ASSERT_NE(context->Create(8, 8, 8, 8, 24, 8, c.samples,
                                  COpenGLContext::kDoubleBuffered | COpenGLContext::kAccelerated |
                                      COpenGLContext::kMultisample,
                                  nullptr, true),
                  nullptr)
            << host::gl::LastError();
        EXPECT_EQ((context->GetFlags() & COpenGLContext::kMultisample) != 0, c.keepsFlag);
        EXPECT_EQ(context->GetAGLContext()->Format().sampleBuffers, c.keepsFlag ? 1 : 0);
        const std::string multisample = std::to_string(GL_MULTISAMPLE);
        EXPECT_EQ(recorder.Count("Enable " + multisample), c.keepsFlag ? 1 : 0);
        // Only 0 samples leads to a Disable. The refused request for 8 issues neither call, so
        // both counts are 0 there.
        EXPECT_EQ(recorder.Count("Disable " + multisample), c.samples == 0 ? 1 : 0);
        GLDestroyContext(context.release());
    }
}

TEST(COpenGLContext, AFullScreenRequestOnAWindowedDisplayGetsAWindowedFormat)
{
    Fake().fullScreen = false;
    COpenGLContext context;
    ASSERT_NE(context.Create(8, 8, 8, 0, 16, 0, 0, COpenGLContext::kFullScreen | COpenGLContext::kAccelerated,
                             nullptr, false),
              nullptr);
    // The stored flags are the negotiated ones, so the refused full-screen bit must be gone.
    EXPECT_EQ(context.GetFlags() & COpenGLContext::kFullScreen, 0u);
    EXPECT_FALSE(context.GetAGLContext()->Format().fullScreen);
    // Colour sizes are passed only in the windowed branch, so 8 red bits show that this branch
    // built the request.
    EXPECT_EQ(context.GetAGLContext()->Format().redBits, 8);
}

TEST(COpenGLContext, AFullScreenRequestOnAFullScreenDisplayKeepsItsFlag)
{
    // The fake is shared by the tests, so this is set back to false before the test ends.
    Fake().fullScreen = true;
    std::unique_ptr<COpenGLContext> context(new COpenGLContext());
    ASSERT_NE(context->Create(8, 8, 8, 8, 24, 8, 0,
                              COpenGLContext::kFullScreen | COpenGLContext::kAccelerated |
                                  COpenGLContext::kDoubleBuffered,
                              nullptr, true),
              nullptr)
        << host::gl::LastError();
    EXPECT_EQ(context->GetFlags() & COpenGLContext::kFullScreen, COpenGLContext::kFullScreen);
    EXPECT_TRUE(context->GetAGLContext()->Format().fullScreen);
    // Passing true for clearNow makes Create set the new context as the framework's current one.
    EXPECT_EQ(GetCurrentGLContext(), context.get());
    // A full-screen context keeps its drawable unless forced.
    EXPECT_TRUE(context->SetDrawable(nullptr, false));
    EXPECT_TRUE(GLDetachDrawable(nullptr)) << "nothing to detach in full screen";
    GLReattachDrawable();
    Fake().fullScreen = false;
    GLDestroyContext(context.release());
}

TEST(COpenGLContext, DrawsIntoTheWindowItIsGiven)
{
    std::unique_ptr<COpenGLContext> context(d3dtest::MakeCurrentContext());
    ASSERT_NE(context, nullptr);
    // The context makes the window itself, so that the window suits its pixel format.
    SDL_Window* window = context->GetAGLContext()->CreateCompatibleWindow(32, 16);
    ASSERT_NE(window, nullptr) << host::gl::LastError();
    EXPECT_TRUE(context->SetDrawable(window, false));
    // SetDrawable also returns true when it does nothing, so the drawable is checked directly.
    EXPECT_EQ(context->GetAGLContext()->Drawable(), window);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    // The window is detached while it still exists, and destroyed only after the context is gone.
    EXPECT_TRUE(context->SetDrawable(nullptr, false));
    GLDestroyContext(context.release());
    SDL_DestroyWindow(window);
}

TEST(COpenGLContext, ExtensionTestMatchesWholeNamesAndPromotedOnes)
{
    std::unique_ptr<COpenGLContext> context(d3dtest::MakeCurrentContext());
    ASSERT_NE(context, nullptr);
    // This name is in no promotion row, so a true answer can only come from the driver's list.
    EXPECT_TRUE(context->IsExtensionSupported("GL_ARB_vertex_program"));
    EXPECT_TRUE(context->IsExtensionSupported("gl_arb_vertex_program")) << "case is ignored";
    EXPECT_FALSE(context->IsExtensionSupported("GL_ARB_vertex")) << "a prefix is not a name";
    EXPECT_FALSE(context->IsExtensionSupported("GL_APPLE_fence"));
    // Promoted into the core of Mesa's 4.5 whatever the list says.
    EXPECT_TRUE(context->IsExtensionSupported("GL_APPLE_packed_pixels"));

    // The second test is answered from the stored answers.
    d3dtest::GLCallRecorder recorder;
    EXPECT_TRUE(context->IsExtensionSupported("GL_ARB_vertex_program"));
    EXPECT_EQ(recorder.Count("GetString"), 0);
    GLDestroyContext(context.release());
}

TEST(COpenGLContext, ExtensionListAndPromotionRules)
{
    // The middle word extends a name tested below, so a plain substring search would wrongly find
    // "GL_EXT_texture_rectangle".
    const std::string list = "GL_ARB_multitexture GL_EXT_texture_rectangle_extra GL_NV_fence";
    struct Case {
        const char* name;
        bool found;
    };
    // "GL_NV_fence" ends the list with no space after it, which covers the last-word case; the
    // empty name is turned down before the search.
    for (const Case& c : {Case{"GL_ARB_multitexture", true}, Case{"GL_NV_fence", true},
                          Case{"GL_EXT_texture_rectangle", false}, Case{"GL_NV", false}, Case{"", false}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GLExtensionListContains(list, c.name), c.found);
    }

    struct Promoted {
        const char* name;
        unsigned version;
        bool promoted;
    };
    // Pairs sit on both sides of a bound: 0x1FF is still too low for point sprites and 0x200 is
    // enough. The last case is in no row, so even 0x450 does not promote it.
    for (const Promoted& c : {Promoted{"GL_ARB_point_sprite", 0x200, true},
                              Promoted{"GL_ARB_point_sprite", 0x1FF, false},
                              Promoted{"GL_ARB_texture_sRGB", 0x20F, false},
                              Promoted{"GL_ARB_texture_sRGB", 0x210, true},
                              Promoted{"GL_EXT_bgra", 0x121, true}, Promoted{"GL_EXT_bgra", 0x120, false},
                              Promoted{"GL_ARB_occlusion_query", 0x150, true},
                              Promoted{"GL_ARB_vertex_program", 0x450, false}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GLIsPromotedExtension(c.name, c.version), c.promoted) << std::hex << c.version;
    }
}

TEST(COpenGLContext, NoDisplayMeansNoRootOrQueryContext)
{
    Fake().hasDisplay = false;
    // The missing display is noticed before the map is searched, so null is expected even if an
    // earlier test already made a root.
    EXPECT_EQ(COpenGLContext::GetDisplayContext(CDisplayRef()), nullptr);
    EXPECT_EQ(COpenGLContext::GetDisplayQueryContext(CDisplayRef()), nullptr);
    EXPECT_EQ(GLGetVersion(), 0u);
    EXPECT_FALSE(GLIsExtensionSupported("GL_ARB_multitexture"));
    // Restored for the tests that follow, which need a display to create contexts.
    Fake().hasDisplay = true;
}

} // namespace
