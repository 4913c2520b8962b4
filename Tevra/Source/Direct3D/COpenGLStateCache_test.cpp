/*
 * Runs the OpenGL state cache against a live context and checks which calls get through to OpenGL.
 * The fixture makes a context current for each test, which then drives a cache, normally the
 * context's own, and compares what a GLCallRecorder logged with the calls expected. Some tests
 * also query OpenGL directly, to show that a value arrived and was not just recorded. State set
 * behind the cache's back has to be put back by hand, because the cache decides what to skip from
 * its own records.
 */
#include "Tevra/Source/Direct3D/COpenGLStateCache.h"

#include "Tevra/Source/Direct3D/D3DTestSupport.h"
#include "Tevra/Source/Direct3D/GLCaps.h"
#include "Tevra/Source/Direct3D/OpenGLUtil.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

using d3dtest::GLCallRecorder;

// The cast is not checked against the name, so F must be the exact function pointer type of the
// entry point asked for.
template <typename F>
F Function(const char* name)
{
    return reinterpret_cast<F>(GLGetFunction(name));
}

// The recorder logs arguments as decimal text, so expected entries are built the same way:
// GL_BLEND is 0x0BE2, which gives "Enable 3042".
std::string N(unsigned value)
{
    return std::to_string(value);
}

// Owns one context per test. The asserts in SetUp stop a test before its body if there is no
// context or if the current cache is not the one inside that context.
class StateCache : public testing::Test {
protected:
    void SetUp() override
    {
        context_.reset(d3dtest::MakeCurrentContext());
        ASSERT_NE(context_, nullptr);
        cache_ = GLGetStateCache();
        ASSERT_EQ(cache_, &context_->StateCache());
        GLCapsGet(0);   // fill the table before counting
    }
    // release() hands the pointer over, so the unique_ptr does not delete a context that
    // GLDestroyContext has already taken.
    void TearDown() override { GLDestroyContext(context_.release()); }

    std::unique_ptr<COpenGLContext> context_;
    // Borrowed from context_, so it must not be used once TearDown has destroyed the context.
    COpenGLStateCache* cache_ = nullptr;
};

TEST_F(StateCache, RepeatedChangesMakeNoCall)
{
    // Created after SetUp, so the calls that made the context and filled the capability table are
    // not in the log.
    GLCallRecorder recorder;
    // The first pass may reach OpenGL; the second and third repeat the same values and must add
    // nothing to the log.
    for (int pass = 0; pass < 3; ++pass) {
        cache_->SetEnable(GL_BLEND, true);
        cache_->SetDepthFunc(GL_LEQUAL);
        cache_->SetDepthMask(false);
        cache_->SetAlphaFunc(GL_GREATER, 0.5f);
        cache_->SetClearColor(0.1f, 0.2f, 0.3f, 0.4f);
        cache_->SetColor(0.5f, 0.5f, 0.5f, 1.0f);
        cache_->SetStencilMask(0xFF);
        cache_->SetFrontFace(GL_CW);
        cache_->SetPolygonMode(GL_LINE);
        cache_->SetDepthRange(0.25, 0.75);
        cache_->SetViewport(0, 0, 64, 64);
        cache_->SetScissor(1, 2, 3, 4);
        cache_->BindProgram(GL_VERTEX_PROGRAM_ARB, 0);
        cache_->BindBuffer(GL_ARRAY_BUFFER, 0);
        cache_->BindFramebuffer(GL_FRAMEBUFFER_EXT, 0);
        cache_->SetPixelStore(GL_UNPACK_ALIGNMENT, 1);
        cache_->SetClientState(GL_VERTEX_ARRAY, true);
        cache_->SetVertexAttribArray(3, true);
        cache_->SetTexEnv(GL_TEXTURE_ENV_MODE, float(GL_MODULATE), COpenGLStateCache::kActiveUnit);
        cache_->SetTexEnvColor(1, 0, 0, 1, COpenGLStateCache::kActiveUnit);
        cache_->SetTextureLODBias(0.5f, COpenGLStateCache::kActiveUnit);
        cache_->SetBlendEquation(GL_FUNC_ADD, GL_MAX);
        cache_->SetClampVertexColor(GL_FALSE);
    }
    // Programs and buffers start at 0, so those binds are skipped from the start;
    // everything else reaches OpenGL once.
    EXPECT_EQ(recorder.Calls().size(), 20u);
    EXPECT_EQ(recorder.Count("Enable " + N(GL_BLEND)), 1);
    EXPECT_EQ(recorder.Count("BlendEquationSeparateEXT"), 1);
    EXPECT_EQ(recorder.Count("ClampColorARB"), 1);
    EXPECT_EQ(recorder.Count("BindProgramARB"), 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // Starts as the opposite of the expected value, so a query that wrote nothing would fail the
    // check.
    GLboolean depthMask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    EXPECT_EQ(depthMask, GL_FALSE) << "the values reach OpenGL";
}

TEST_F(StateCache, BlendFunctionUsesTheSeparateCallWhenOffered)
{
    GLCallRecorder recorder;
    cache_->SetBlendFunc(GL_ONE, GL_ZERO, GL_ONE, GL_ZERO);
    EXPECT_TRUE(recorder.Calls().empty()) << "the initial value";
    // Only the alpha destination factor differs from the call before, which shows that all four
    // factors take part in the comparison. GL_ONE and GL_ZERO are 1 and 0, hence "1 0 1 1" in the
    // log.
    cache_->SetBlendFunc(GL_ONE, GL_ZERO, GL_ONE, GL_ONE);
    EXPECT_EQ(recorder.Count("BlendFuncSeparateEXT 1 0 1 1"), 1);

    // With this entry at 0 the cache falls back to the two-factor call, which carries the colour
    // factors and drops the alpha pair. The entry goes back to 1 at the end of the test.
    GLCapsSet(51, 0);
    cache_->SetBlendFunc(GL_SRC_ALPHA, GL_ONE, GL_ONE, GL_ONE);
    EXPECT_EQ(recorder.Count("BlendFunc " + N(GL_SRC_ALPHA) + " 1"), 1);
    GLCapsSet(51, 1);
}

TEST_F(StateCache, EnablingALowerTextureTargetDisablesTheHigherOnes)
{
    GLCallRecorder recorder;
    cache_->EnableTexture(GL_TEXTURE_CUBE_MAP, 0);
    cache_->EnableTexture(GL_TEXTURE_2D, 0);
    // Order matters here: the new target is enabled first, then the targets that outrank it are
    // disabled. Fixed-function texturing uses the highest enabled target, so a cube map left on
    // would hide the 2D texture.
    std::vector<std::string> expected = {
        "Enable " + N(GL_TEXTURE_CUBE_MAP),       "Enable " + N(GL_TEXTURE_2D),
        "Disable " + N(GL_TEXTURE_RECTANGLE_ARB), "Disable " + N(GL_TEXTURE_3D),
        "Disable " + N(GL_TEXTURE_CUBE_MAP),
    };
    EXPECT_EQ(recorder.Calls(), expected);

    recorder.Clear();
    cache_->EnableTexture(GL_TEXTURE_CUBE_MAP, 0);
    EXPECT_EQ(recorder.Calls(), std::vector<std::string>{"Enable " + N(GL_TEXTURE_CUBE_MAP)}) << "a higher one disables nothing";
    // kActiveUnit resolves to unit 0 here, where the cube map is already enabled, so the log stays
    // at one entry.
    cache_->EnableTexture(GL_TEXTURE_CUBE_MAP, COpenGLStateCache::kActiveUnit);
    EXPECT_EQ(recorder.Calls().size(), 1u);

    recorder.Clear();
    cache_->DisableTexture(0);
    cache_->DisableTexture(0);
    // Two calls with five targets each give 10, although the second call changes nothing.
    EXPECT_EQ(recorder.Count("Disable"), 10) << "never skipped";
    EXPECT_EQ(cache_->GetEnabledTexture(0), 0u);
}

TEST_F(StateCache, BindingOnAnotherUnitSwitchesAndReturns)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    GLCallRecorder recorder;
    // Unit 0 is active, so the bind needs a switch to unit 3 and a switch back. Callers can
    // therefore rely on the active unit being unchanged.
    cache_->BindTexture(GL_TEXTURE_2D, texture, 3);
    std::vector<std::string> expected = {"ActiveTextureARB " + N(GL_TEXTURE0 + 3),
                                         "BindTexture " + N(GL_TEXTURE_2D) + " " + N(texture),
                                         "ActiveTextureARB " + N(GL_TEXTURE0)};
    EXPECT_EQ(recorder.Calls(), expected);
    recorder.Clear();
    cache_->BindTexture(GL_TEXTURE_2D, texture, 3);
    EXPECT_TRUE(recorder.Calls().empty());
    EXPECT_EQ(cache_->GetActiveTexture(), 0u);

    // This goes around the cache, which still believes unit 0 is active. The unit must be set back
    // to 0 below or later binds would land on the wrong one.
    glActiveTexture(GL_TEXTURE3);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLuint(bound), texture);
    glActiveTexture(GL_TEXTURE0);

    // Parameters are cached per texture; without a binding they always go through.
    recorder.Clear();
    cache_->SetTexParameter(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, float(GL_NEAREST), 3);
    cache_->SetTexParameter(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, float(GL_NEAREST), 3);
    EXPECT_EQ(recorder.Count("TexParameterf"), 1);
    // The first call switches to unit 3 and back, which makes two; the second is skipped before
    // any switch.
    EXPECT_EQ(recorder.Count("ActiveTextureARB"), 2);
    cache_->SetTexParameter(GL_TEXTURE_3D, GL_TEXTURE_MIN_FILTER, float(GL_NEAREST), 0);
    cache_->SetTexParameter(GL_TEXTURE_3D, GL_TEXTURE_MIN_FILTER, float(GL_NEAREST), 0);
    // Nothing is bound to the 3D target on unit 0, so there is no record to compare with and both
    // calls go out: 1 + 2 = 3.
    EXPECT_EQ(recorder.Count("TexParameterf"), 3);

    cache_->SetTextureBorderColor(GL_TEXTURE_2D, 0xFF000080, 3);
    cache_->SetTextureBorderColor(GL_TEXTURE_2D, 0xFF000080, 3);
    EXPECT_EQ(recorder.Count("TexParameterfv"), 1);

    // Deleting forgets the bindings and the record, so the name binds again.
    cache_->DeleteTexture(texture);
    EXPECT_FALSE(cache_->HasTextureRecord(texture));
    EXPECT_EQ(cache_->GetBoundTexture(GL_TEXTURE_2D, 3), 0u);
    recorder.Clear();
    cache_->BindTexture(GL_TEXTURE_2D, texture, 3);
    EXPECT_EQ(recorder.Count("BindTexture"), 1);
    // The static form takes the cache as an argument; name 0 must not lead to a delete call.
    COpenGLStateCache::DeleteTexture(cache_, 0);
    EXPECT_EQ(recorder.Count("DeleteTextures"), 0);
}

TEST_F(StateCache, ForgettingATextureClearsEveryUnitBeforeDeletingIt)
{
    GLuint bound = 0, unrecorded = 0;
    GLCalls().GenTextures(1, &bound);
    GLCalls().GenTextures(1, &unrecorded);
    // The same texture sits on three units with gaps between them, so clearing just the active
    // unit, or stopping at the first empty one, would be caught.
    for (uint32_t unit : {0u, 2u, 5u})
        cache_->BindTexture(GL_TEXTURE_2D, bound, unit);
    cache_->SetTexParameter(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, float(GL_NEAREST), 5);
    ASSERT_TRUE(cache_->HasTextureRecord(bound));

    ForgetGLTexture(cache_, bound);
    for (uint32_t unit : {0u, 2u, 5u})
        EXPECT_EQ(cache_->GetBoundTexture(GL_TEXTURE_2D, unit), 0u) << "unit " << unit;
    EXPECT_FALSE(cache_->HasTextureRecord(bound));
    EXPECT_FALSE(glIsTexture(bound));

    // A texture the cache never saw is still deleted.
    ASSERT_FALSE(cache_->HasTextureRecord(unrecorded));
    // A generated name becomes a texture object once it is bound. Binding it past the cache makes
    // it real without leaving a record, so the glIsTexture check at the end means something.
    // Binding 0 afterwards brings unit 0 back in line with the cache.
    GLCalls().BindTexture(GL_TEXTURE_2D, unrecorded);
    GLCalls().BindTexture(GL_TEXTURE_2D, 0);
    ForgetGLTexture(cache_, unrecorded);
    EXPECT_FALSE(glIsTexture(unrecorded));
}

TEST_F(StateCache, DeletedBuffersAndProgramsBindAgain)
{
    GLuint buffer = 0;
    GLCalls().GenBuffers(1, &buffer);
    // One buffer is bound to two targets, and deleting it has to clear both records.
    cache_->BindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
    cache_->BindBuffer(GL_ARRAY_BUFFER, buffer);
    cache_->DeleteBuffer(buffer);
    EXPECT_EQ(cache_->GetBoundBuffer(GL_ELEMENT_ARRAY_BUFFER), 0u);
    EXPECT_EQ(cache_->GetBoundBuffer(GL_ARRAY_BUFFER), 0u);
    // OpenGL may hand out the name just deleted. Had the cache kept the old binding, binding the
    // new buffer would be skipped as a repeat.
    GLCalls().GenBuffers(1, &buffer);
    GLCallRecorder recorder;
    cache_->BindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
    EXPECT_EQ(recorder.Count("BindBuffer"), 1);
    cache_->DeleteBuffer(buffer);

    GLuint program = 0;
    Function<PFNGLGENPROGRAMSARBPROC>("glGenProgramsARB")(1, &program);
    cache_->BindProgram(GL_FRAGMENT_PROGRAM_ARB, program);
    cache_->DeleteProgram(program);
    EXPECT_EQ(cache_->GetBoundProgram(GL_FRAGMENT_PROGRAM_ARB), 0u);
    EXPECT_EQ(recorder.Count("DeleteProgramsARB"), 1);
}

// A pointer into a bound buffer that the array already has makes no call;
// anything that may have changed what the array reads makes one.
TEST_F(StateCache, ArrayPointersIntoABufferAreMadeWhenTheyChange)
{
    GLuint buffers[2] = {};
    GLCalls().GenBuffers(2, buffers);
    const void* offset = reinterpret_cast<const void*>(uintptr_t(16));
    static const float kClient[8] = {};
    GLCallRecorder recorder;
    // Clears the log, runs one step and checks how many VertexPointer calls it made. The steps
    // build on each other: each starts from the pointer and binding left by the one before, so
    // they cannot be reordered freely.
    auto made = [&](const char* what, auto step, int calls) {
        recorder.Clear();
        step();
        EXPECT_EQ(recorder.Count("VertexPointer"), calls) << what;
    };
    auto bind = [&](GLuint buffer) { cache_->BindBuffer(GL_ARRAY_BUFFER, buffer); };
    auto point = [&](GLint size, GLsizei stride, const void* pointer) {
        cache_->SetVertexPointer(size, GL_FLOAT, stride, pointer);
    };
    made("first", [&] { bind(buffers[0]); point(3, 24, offset); }, 1);
    made("again", [&] { point(3, 24, offset); }, 0);
    made("other size", [&] { point(4, 24, offset); }, 1);
    made("other stride", [&] { point(4, 28, offset); }, 1);
    // With a buffer bound, a null pointer is simply offset 0, a valid value that differs from 16.
    made("other offset", [&] { point(4, 28, nullptr); }, 1);
    // The arguments are the same as in the step before, but OpenGL ties the array to the buffer
    // bound when the pointer is set. The buffer is therefore part of what must be compared.
    made("other buffer", [&] { bind(buffers[1]); point(4, 28, nullptr); }, 1);
    // Pointers into client memory are sent each time, even when repeated with equal arguments.
    made("client memory, twice", [&] { bind(0); point(3, 12, kClient); point(3, 12, kClient); }, 2);
    made("back to the buffer", [&] { bind(buffers[1]); point(4, 28, nullptr); }, 1);
    made("forgotten", [&] { cache_->ForgetArrayPointers(); point(4, 28, nullptr); }, 1);
    // A deleted name bound again names a new buffer, which the array has not.
    made("deleted and bound again",
         [&] {
             cache_->DeleteBuffer(buffers[1]);
             bind(buffers[1]);
             point(4, 28, nullptr);
         },
         1);

    // The normal and colour arrays keep their own records.
    recorder.Clear();
    // buffers[1] is still bound, so these are buffer offsets and the second pass can be skipped.
    // VertexPointer stays at 0 because setting the other arrays must not touch its record.
    for (int pass = 0; pass < 2; ++pass) {
        cache_->SetNormalPointer(GL_FLOAT, 28, offset);
        cache_->SetColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, 28, offset);
    }
    EXPECT_EQ(recorder.Count("NormalPointer"), 1);
    EXPECT_EQ(recorder.Count("ColorPointer"), 1);
    EXPECT_EQ(recorder.Count("VertexPointer"), 0);
    void* pointer = nullptr;
    glGetPointerv(GL_VERTEX_ARRAY_POINTER, &pointer);
    EXPECT_EQ(pointer, nullptr);
    glGetPointerv(GL_COLOR_ARRAY_POINTER, &pointer);
    EXPECT_EQ(pointer, offset) << "the values reach OpenGL";

    cache_->BindBuffer(GL_ARRAY_BUFFER, 0);
    cache_->DeleteBuffer(buffers[0]);
    cache_->DeleteBuffer(buffers[1]);
}

// Texture binding changes are counted, and only changes.
TEST_F(StateCache, TextureBindingChangesAreCounted)
{
    GLuint texture = 0;
    GLCalls().GenTextures(1, &texture);
    uint32_t before = cache_->GetTextureBindingChanges();
    // Steps run in table order and depend on it: "same bind" needs the bind before it, and
    // "delete" counts because the texture is still bound on unit 1.
    struct {
        const char* what;
        std::function<void()> step;
        bool counted;
    } steps[] = {
        {"bind", [&] { cache_->BindTexture(GL_TEXTURE_2D, texture, 1); }, true},
        {"same bind", [&] { cache_->BindTexture(GL_TEXTURE_2D, texture, 1); }, false},
        {"enable", [&] { cache_->EnableTexture(GL_TEXTURE_2D, 0); }, true},
        {"same enable", [&] { cache_->EnableTexture(GL_TEXTURE_2D, 0); }, false},
        {"disable", [&] { cache_->DisableTexture(0); }, true},
        {"delete", [&] { cache_->DeleteTexture(texture); }, true},
    };
    for (const auto& s : steps) {
        s.step();
        const uint32_t after = cache_->GetTextureBindingChanges();
        // Checks whether the counter moved, not by how much; one step may add more than one.
        EXPECT_EQ(after != before, s.counted) << s.what;
        before = after;
    }
}

TEST_F(StateCache, ColorMasksAndIndexedState)
{
    GLCallRecorder recorder;
    cache_->SetColorMask(true, true, true, true);
    EXPECT_EQ(recorder.Count("ColorMask"), 0);
    cache_->SetColorMaskIndexed(2, false, true, true, true);
    // These values equal the last global mask, but buffer 2 now has red switched off, so the call
    // must go out. Count matches whole call names, so the ColorMaskIndexedEXT entry does not add
    // to ColorMask.
    cache_->SetColorMask(true, true, true, true);
    EXPECT_EQ(recorder.Count("ColorMaskIndexedEXT"), 1);
    EXPECT_EQ(recorder.Count("ColorMask"), 1) << "the global call resets every per-buffer mask";
    cache_->SetColorMask(true, true, true, true);
    EXPECT_EQ(recorder.Count("ColorMask"), 1);

    cache_->SetIndexedEnable(GL_BLEND, 1, true);
    cache_->SetIndexedEnable(GL_BLEND, 1, true);
    EXPECT_EQ(recorder.Count("EnableIndexedEXT"), 1);
}

TEST_F(StateCache, DivisorsAndFramebufferSlots)
{
    GLCallRecorder recorder;
    // A divisor on attribute 0 is kept in the record but not sent to OpenGL, so the getter and the
    // log differ on purpose.
    cache_->SetVertexAttribDivisor(0, 1);
    EXPECT_EQ(recorder.Count("VertexAttribDivisorARB"), 0);
    EXPECT_EQ(cache_->GetVertexAttribDivisor(0), 1u) << "recorded even so";
    cache_->SetVertexAttribDivisor(5, 2);
    cache_->SetVertexAttribDivisor(5, 2);
    EXPECT_EQ(recorder.Count("VertexAttribDivisorARB 5 2"), 1);

    GLuint framebuffer = 0;
    Function<PFNGLGENFRAMEBUFFERSPROC>("glGenFramebuffers")(1, &framebuffer);
    // Fills the read slot only. GL_FRAMEBUFFER_EXT covers both read and draw, so the next bind
    // still has to go out for the draw slot; after that both slots match and the last two binds
    // are skipped, leaving 2 calls.
    cache_->BindFramebuffer(GL_READ_FRAMEBUFFER_EXT, framebuffer);
    cache_->BindFramebuffer(GL_FRAMEBUFFER_EXT, framebuffer);
    cache_->BindFramebuffer(GL_DRAW_FRAMEBUFFER_EXT, framebuffer);
    cache_->BindFramebuffer(GL_FRAMEBUFFER_EXT, framebuffer);
    EXPECT_EQ(recorder.Count("BindFramebufferEXT"), 2);
    cache_->BindFramebuffer(GL_FRAMEBUFFER_EXT, 0);
    Function<PFNGLDELETEFRAMEBUFFERSPROC>("glDeleteFramebuffers")(1, &framebuffer);
}

TEST_F(StateCache, IndexesBeyondTheArraysAreRefused)
{
    // Indexes 16 and above for units and attributes, and 8 for draw buffers, must neither reach
    // OpenGL nor change the records. Reading divisor 16 gives 0.
    GLCallRecorder recorder;
    cache_->BindTexture(GL_TEXTURE_2D, 1, 16);
    cache_->EnableTexture(GL_TEXTURE_2D, 31);
    cache_->SetActiveTexture(16);
    cache_->SetClientActiveTexture(20);
    cache_->SetVertexAttribDivisor(16, 1);
    cache_->SetColorMaskIndexed(8, false, false, false, false);
    cache_->SetIndexedEnable(GL_BLEND, 8, true);
    cache_->SetTexEnv(GL_TEXTURE_ENV_MODE, float(GL_ADD), 16);
    EXPECT_TRUE(recorder.Calls().empty());
    EXPECT_EQ(cache_->GetActiveTexture(), 0u);
    EXPECT_EQ(cache_->GetVertexAttribDivisor(16), 0u);
}

TEST_F(StateCache, TexCoordArraysAreKeyedByTheClientUnit)
{
    GLCallRecorder recorder;
    // OpenGL keeps this array's switch per client texture unit. Enabling it on unit 0 and then on
    // unit 1 takes two calls, and the repeat on unit 1 takes none.
    cache_->SetClientState(GL_TEXTURE_COORD_ARRAY, true);
    cache_->SetClientActiveTexture(1);
    cache_->SetClientState(GL_TEXTURE_COORD_ARRAY, true);
    cache_->SetClientState(GL_TEXTURE_COORD_ARRAY, true);
    EXPECT_EQ(recorder.Count("EnableClientState"), 2);
    EXPECT_EQ(recorder.Count("ClientActiveTextureARB " + N(GL_TEXTURE1)), 1);
}

TEST_F(StateCache, TheFirstViewportAlwaysReachesOpenGL)
{
    // A separate cache with no history. An all-zero rectangle could equal zeroed records, so the
    // cache must tell "not set yet" from 0, 0, 0, 0.
    COpenGLStateCache fresh;
    GLCallRecorder recorder;
    fresh.SetViewport(0, 0, 0, 0);
    fresh.SetScissor(0, 0, 0, 0);
    EXPECT_EQ(recorder.Count("Viewport"), 1);
    EXPECT_EQ(recorder.Count("Scissor"), 1);
}

} // namespace
