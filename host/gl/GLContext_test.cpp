/*
 * Runs the context layer against the real driver and checks the results by reading pixels back.
 * Contexts come either straight from a config or from a chosen pixel format, and are then made
 * current, drawn with and released. The current context belongs to the thread and outlives a test
 * body, so a test that expects Current() to be null depends on earlier ones having released
 * theirs. The parked context is likewise shared by the whole process. Windows the tests make
 * themselves are detached from the context before they are destroyed.
 */
#include "host/gl/GLContext.h"

#include <SDL.h>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <thread>

namespace host::gl {
namespace {

// A window's usual format: double-buffered 8-bit colour with alpha, 24-bit
// depth and 8-bit stencil.
PixelFormatRequest WindowFormat()
{
    // Fields not set here keep their defaults: no multisampling and any renderer. Callers alter
    // the returned copy to get a neighbouring format.
    PixelFormatRequest request;
    request.doubleBuffer = true;
    request.redBits = request.greenBits = request.blueBits = request.alphaBits = 8;
    request.depthBits = 24;
    request.stencilBits = 8;
    return request;
}

// Needs a current context, and reads the lower left pixel of whichever buffer is selected for
// reading. Callers pass channels of 0 or 1, which become exactly 0 or 255 in an 8-bit buffer, so
// the bytes can be compared without a tolerance.
std::array<unsigned char, 4> ClearAndReadPixel(float r, float g, float b, float a)
{
    glClearColor(r, g, b, a);
    glClear(GL_COLOR_BUFFER_BIT);
    glFinish();
    std::array<unsigned char, 4> pixel{};
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
    return pixel;
}

// A context can be current on one thread at a time, so this hands one from the worker to the main
// thread and draws on both.
TEST(GLContext, ClearsAndReadsBackOnAnotherThread)
{
    auto context = GLContext::Create();
    ASSERT_NE(context, nullptr) << LastError();
    EXPECT_EQ(GLContext::Current(), nullptr);

    std::array<unsigned char, 4> pixel{};
    bool current = false;
    std::thread worker([&] {
        // A fatal assertion in here would leave just the lambda, so the outcome is stored and
        // asserted after the join.
        current = context->MakeCurrent();
        if (current) {
            // The buffer selection is state of the context, not of the thread, so the main
            // thread's later read uses the back buffer as well.
            glDrawBuffer(GL_BACK);
            glReadBuffer(GL_BACK);
            pixel = ClearAndReadPixel(1.0f, 0.0f, 1.0f, 1.0f);
            // Without this release the context would still belong to the worker, and the main
            // thread could not take it.
            GLContext::ReleaseCurrent();
        }
    });
    // The join also orders the worker's writes to current and pixel before the reads below.
    worker.join();

    ASSERT_TRUE(current) << LastError();
    EXPECT_EQ(pixel, (std::array<unsigned char, 4>{255, 0, 255, 255}));

    // Back on this thread, after the worker released it.
    ASSERT_TRUE(context->MakeCurrent()) << LastError();
    EXPECT_EQ(ClearAndReadPixel(0.0f, 1.0f, 0.0f, 1.0f), (std::array<unsigned char, 4>{0, 255, 0, 255}));
    context->SwapBuffers();
    GLContext::ReleaseCurrent();
    EXPECT_EQ(GLContext::Current(), nullptr);
}

TEST(GLContext, OffersTheProgramAndFramebufferExtensions)
{
    auto context = GLContext::Create();
    ASSERT_NE(context, nullptr) << LastError();
    ASSERT_TRUE(context->MakeCurrent()) << LastError();

    // Expectations rather than assertions, so one run reports all the missing names.
    for (const char* name : {"GL_ARB_vertex_program", "GL_ARB_fragment_program", "GL_ARB_framebuffer_object"})
        EXPECT_TRUE(HasExtension(name)) << "missing OpenGL extension " << name;
    EXPECT_NE(GetProcAddress("glProgramStringARB"), nullptr);
    GLContext::ReleaseCurrent();
    // The lookup asks the current context, so the same name that was found above is now answered
    // with false.
    EXPECT_FALSE(HasExtension("GL_ARB_vertex_program")) << "no context is current";
}

TEST(GLContext, SharedContextSeesTheSameTextures)
{
    auto root = GLContext::Create();
    ASSERT_NE(root, nullptr) << LastError();
    ASSERT_TRUE(root->MakeCurrent());
    GLuint texture = 0;
    glGenTextures(1, &texture);
    // glGenTextures just reserves a name; the texture object exists from its first bind. Without
    // this line glIsTexture would answer false even in a context that shares objects.
    glBindTexture(GL_TEXTURE_2D, texture);
    // Released before the second context is made, so that the check for null below tells whether
    // creation left a context current.
    GLContext::ReleaseCurrent();

    GLContextConfig config;
    config.shareWith = root.get();
    auto shared = GLContext::Create(config);
    ASSERT_NE(shared, nullptr) << LastError();
    EXPECT_EQ(GLContext::Current(), nullptr) << "creation leaves the thread as it was";

    ASSERT_TRUE(shared->MakeCurrent());
    // The name was made in the root context, so it is known here only if the two really share
    // objects.
    EXPECT_TRUE(glIsTexture(texture));
    EXPECT_TRUE(shared->SetSwapInterval(0)) << LastError();
    GLContext::ReleaseCurrent();
}

} // namespace
} // namespace host::gl

namespace host::gl {
namespace {

// First a request that must fail, then one that must succeed, built from the same struct. The
// first half relies on the driver having no 16-sample surface.
TEST(PixelFormat, AFormatTheDriverCannotMeetIsNotChosen)
{
    PixelFormatRequest request;
    request.doubleBuffer = true;
    request.redBits = request.greenBits = request.blueBits = request.alphaBits = 8;
    request.sampleBuffers = 1;
    request.samples = 16;
    EXPECT_EQ(PixelFormat::Choose(request), nullptr);
    EXPECT_FALSE(LastError().empty());

    // Drops the multisampling that made the request fail; colour and double buffering stay as they
    // were.
    request.sampleBuffers = 0;
    request.samples = 0;
    request.depthBits = 24;
    auto format = PixelFormat::Choose(request);
    ASSERT_NE(format, nullptr) << LastError();
    auto context = GLContext::Create(*format, nullptr);
    ASSERT_NE(context, nullptr) << LastError();
    EXPECT_EQ(context->Format().depthBits, 24);
    // The strings are examined with no context current, as the check of Current() below confirms.
    EXPECT_NE(context->Extensions().find("GL_ARB_vertex_program"), std::string::npos);
    EXPECT_NE(context->Version().find("Compatibility"), std::string::npos);
    EXPECT_FALSE(context->Renderer().empty());
    EXPECT_EQ(GLContext::Current(), nullptr) << "creation leaves the thread as it was";

    // A format is good for more than one context.
    auto second = GLContext::Create(*format, context.get());
    ASSERT_NE(second, nullptr) << LastError();
}

// A parked context is handed to the next unshared context of its format,
// drawing as a new one would; another format or a shared context gets its own.
TEST(GLContext, AParkedContextServesTheNextUnsharedContextOfItsFormat)
{
    PixelFormatRequest request;
    request.redBits = request.greenBits = request.blueBits = request.alphaBits = 8;
    request.accelerated = true;
    auto format = PixelFormat::Choose(request);
    ASSERT_NE(format, nullptr) << LastError();
    auto early = GLContext::Create(*format, nullptr);
    ASSERT_NE(early, nullptr) << LastError();
    // Parked while current on purpose: Park has to take it off this thread, which the check after
    // it verifies.
    ASSERT_TRUE(early->MakeCurrent());
    // Park takes ownership, so the bare address is kept to recognise the object later. It is
    // compared and not dereferenced.
    GLContext* parked = early.get();
    GLContext::Park(std::move(early));
    EXPECT_EQ(GLContext::Current(), nullptr) << "a parked context is current nowhere";

    // Differs from the parked format in depth alone, which must be enough to keep the parked
    // context from being used.
    PixelFormatRequest deeper = request;
    deeper.depthBits = 24;
    auto otherFormat = PixelFormat::Choose(deeper);
    ASSERT_NE(otherFormat, nullptr) << LastError();
    auto other = GLContext::Create(*otherFormat, nullptr);
    ASSERT_NE(other, nullptr) << LastError();
    EXPECT_NE(other.get(), parked);
    EXPECT_EQ(other->Format().depthBits, 24);

    auto again = PixelFormat::Choose(request);
    ASSERT_NE(again, nullptr) << LastError();
    // The format matches the parked one this time, so sharing is the sole reason for a new
    // context.
    auto shared = GLContext::Create(*again, other.get());
    ASSERT_NE(shared, nullptr) << LastError();
    EXPECT_NE(shared.get(), parked) << "a shared context is made afresh";

    auto third = PixelFormat::Choose(request);
    ASSERT_NE(third, nullptr) << LastError();
    auto taken = GLContext::Create(*third, nullptr);
    // The same address shows that the parked object itself came back, after the two creations
    // above passed it over.
    ASSERT_EQ(taken.get(), parked);
    EXPECT_TRUE(taken->Format() == request);
    ASSERT_TRUE(taken->MakeCurrent());
    // The format is single-buffered, where drawing and reading use the front buffer by default, so
    // no buffer is selected first.
    EXPECT_EQ(ClearAndReadPixel(0.0f, 1.0f, 0.0f, 1.0f), (std::array<unsigned char, 4>{0, 255, 0, 255}));
    GLContext::ReleaseCurrent();

    // Taken once: the next context of the format is a new one.
    auto fourth = PixelFormat::Choose(request);
    ASSERT_NE(fourth, nullptr) << LastError();
    auto fresh = GLContext::Create(*fourth, nullptr);
    ASSERT_NE(fresh, nullptr) << LastError();
    // The context in taken is still alive, so its address cannot have been reused and a different
    // address proves a different object.
    EXPECT_NE(fresh.get(), taken.get());
}

TEST(GLContext, DrawsIntoACompatibleWindowAndBack)
{
    auto context = GLContext::Create();
    ASSERT_NE(context, nullptr) << LastError();
    SDL_Window* window = context->CreateCompatibleWindow(16, 8);
    ASSERT_NE(window, nullptr) << LastError();
    // Current before the drawable is set, so SetDrawable has to switch the surface under a context
    // in use.
    ASSERT_TRUE(context->MakeCurrent());
    ASSERT_TRUE(context->SetDrawable(window));
    EXPECT_EQ(context->Drawable(), window);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(ClearAndReadPixel(0.0f, 0.0f, 1.0f, 1.0f), (std::array<unsigned char, 4>{0, 0, 255, 255}));
    ASSERT_TRUE(context->SetDrawable(nullptr));
    EXPECT_EQ(context->Drawable(), nullptr);
    // Going back to its own window must leave the context current, not merely detach it.
    EXPECT_EQ(GLContext::Current(), context.get());

    // Parameters that have no meaning here are refused.
    int value = 0;
    EXPECT_FALSE(context->SetParameter(510, 4));
    EXPECT_FALSE(context->GetParameter(510, &value));
    // The swap interval asked for is kept, by the driver or by the swap itself.
    for (const int interval : {1, 0}) {
        // Runs with 1 and then 0, so the context ends up without a wait between swaps. The value
        // must read back the same whether the driver or SwapBuffers keeps the interval.
        EXPECT_TRUE(context->SetParameter(kSwapIntervalParameter, interval));
        EXPECT_TRUE(context->GetParameter(kSwapIntervalParameter, &value));
        EXPECT_EQ(value, interval);
        context->SwapBuffers();
    }
    GLContext::ReleaseCurrent();
    // The caller owns this window. It goes last, when it is no longer the drawable and the context
    // is released.
    SDL_DestroyWindow(window);
}

TEST(GLContext, AWindowMadeBeforeTheContextForItsFormatIsItsDrawable)
{
    PixelFormatRequest request = WindowFormat();
    SDL_Window* window = CreateWindowForFormat(request, 16, 8, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << LastError();
    // Other windows made in between do not change what this one accepts.
    request.depthBits = 16;
    request.stencilBits = 0;
    SDL_Window* other = CreateWindowForFormat(request, 4, 4, SDL_WINDOW_HIDDEN);
    ASSERT_NE(other, nullptr) << LastError();
    // Back to the values the first window was made with, since a drawable must have the pixel
    // format of its context.
    request.depthBits = 24;
    request.stencilBits = 8;
    auto format = PixelFormat::Choose(request);
    ASSERT_NE(format, nullptr) << LastError();
    auto context = GLContext::Create(*format, nullptr);
    ASSERT_NE(context, nullptr) << LastError();
    // Set while the context is not current, the reverse of the order in the test above;
    // MakeCurrent then has to pick up the window.
    ASSERT_TRUE(context->SetDrawable(window));
    ASSERT_TRUE(context->MakeCurrent()) << LastError();
    EXPECT_EQ(ClearAndReadPixel(0.0f, 1.0f, 0.0f, 1.0f), (std::array<unsigned char, 4>{0, 255, 0, 255}));
    GLContext::ReleaseCurrent();
    // Detached first, so the context does not hold a pointer to a destroyed window.
    context->SetDrawable(nullptr);
    SDL_DestroyWindow(other);
    SDL_DestroyWindow(window);
}

// A program's window is made small and given its size later, as the window
// layer makes its windows: what is drawn over the grown window reads back in
// full, to its far corner, not only where the first small window stood.
TEST(GLContext, AWindowGrownAfterItIsMadeDrawsOverItsWholeSize)
{
    PixelFormatRequest request = WindowFormat();
    SDL_Window* window = CreateWindowForFormat(request, 1, 1, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << LastError();
    int width = 0, height = 0;
    // Confirms that the window really starts at 1 by 1. Had it been enlarged at creation, the
    // growth below would prove less.
    SDL_GetWindowSize(window, &width, &height);
    EXPECT_EQ(width, 1);
    EXPECT_EQ(height, 1);
    // Resized before any context has drawn into it, so the surface must follow the size the window
    // has by then.
    SDL_SetWindowSize(window, 320, 240);
    auto format = PixelFormat::Choose(request);
    ASSERT_NE(format, nullptr) << LastError();
    auto context = GLContext::Create(*format, nullptr);
    ASSERT_NE(context, nullptr) << LastError();
    ASSERT_TRUE(context->SetDrawable(window));
    ASSERT_TRUE(context->MakeCurrent()) << LastError();
    // The viewport does not limit glClear, which fills the whole drawable; the far pixels
    // therefore test the real size of the surface.
    glViewport(0, 0, 320, 240);
    glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glFinish();
    // The first corner, the middle and the last pixel: in a 320 by 240 window the coordinates end
    // at 319 and 239.
    for (const auto& [x, y] : {std::array<int, 2>{0, 0}, {160, 120}, {319, 239}}) {
        std::array<unsigned char, 4> pixel{};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
        EXPECT_EQ(pixel, (std::array<unsigned char, 4>{255, 0, 255, 255})) << x << ", " << y;
    }
    GLContext::ReleaseCurrent();
    context->SetDrawable(nullptr);
    SDL_DestroyWindow(window);
}

} // namespace
} // namespace host::gl
