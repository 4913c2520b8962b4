/*
 * Runs ARB assembly programs on a real GL driver, either to learn whether the driver accepts a
 * text or to draw with a pair of programs and read the pixels back. Both classes are reached
 * through a Get that builds the object on first use and keeps it, and the renderer borrows the
 * loader's context instead of making its own. Public calls switch to that context, work, then put
 * back whichever context was current before. Drawing goes from program load through parameters,
 * texture and vertices to an offscreen target, whose contents are copied to memory for per-pixel
 * queries.
 */
#pragma once

// Loads ARB program text into Mesa on a hidden context, for tests.

#include "host/gl/GLContext.h"

#include <SDL.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace host::cg::test {

// What the driver said about one program text. An errorPosition of -1 means no error, zero or more
// is the place in the text where parsing stopped, and the starting value -2 is one the driver does
// not report, so it shows that the query wrote nothing.
struct ArbLoad {
    bool accepted = false;
    int errorPosition = -2;
    bool underNativeLimits = false;
    std::string message;
};

class ArbProgramLoader {
public:
    // Null when no context could be made.
    static ArbProgramLoader* Get()
    {
        // The static is initialised once, so a failed attempt is remembered too and later calls
        // return null without trying again.
        static std::unique_ptr<ArbProgramLoader> loader = [] {
            // The constructor is private, which std::make_unique could not call, hence the plain
            // new.
            auto l = std::unique_ptr<ArbProgramLoader>(new ArbProgramLoader);
            l->context_ = host::gl::GLContext::Create();
            if (!l->context_ || !l->context_->MakeCurrent())
                return std::unique_ptr<ArbProgramLoader>();
            // The entry points are looked up while the context is current, because SDL ties the
            // addresses to a loaded driver and, on some platforms, to the context itself.
            l->gen_ = reinterpret_cast<PFNGLGENPROGRAMSARBPROC>(SDL_GL_GetProcAddress("glGenProgramsARB"));
            l->bind_ = reinterpret_cast<PFNGLBINDPROGRAMARBPROC>(SDL_GL_GetProcAddress("glBindProgramARB"));
            l->string_ = reinterpret_cast<PFNGLPROGRAMSTRINGARBPROC>(SDL_GL_GetProcAddress("glProgramStringARB"));
            l->getiv_ = reinterpret_cast<PFNGLGETPROGRAMIVARBPROC>(SDL_GL_GetProcAddress("glGetProgramivARB"));
            l->delete_ = reinterpret_cast<PFNGLDELETEPROGRAMSARBPROC>(SDL_GL_GetProcAddress("glDeleteProgramsARB"));
            // Released before the pointers are checked, so the success path and the
            // missing-entry-point path both leave the new context not current.
            host::gl::GLContext::ReleaseCurrent();
            if (!l->gen_ || !l->bind_ || !l->string_ || !l->getiv_ || !l->delete_)
                return std::unique_ptr<ArbProgramLoader>();
            return l;
        }();
        return loader.get();
    }

    // Get hands out a loader only when context_ is set, so the dereference needs no check.
    host::gl::GLContext& Context() { return *context_; }

    ArbLoad Load(const std::string& text)
    {
        ArbLoad result;
        host::gl::GLContext* previous = host::gl::GLContext::Current();
        context_->MakeCurrent();
        // rfind with start 0 can match only at index 0, which makes this a "starts with" test. A
        // text beginning "!!ARBfp1.0" is a fragment program; any other text, even a malformed one,
        // goes to the vertex target.
        const GLenum target = text.rfind("!!ARBfp1.0", 0) == 0 ? GL_FRAGMENT_PROGRAM_ARB : GL_VERTEX_PROGRAM_ARB;
        GLuint id = 0;
        gen_(1, &id);
        bind_(target, id);
        // Clears errors left by earlier calls, so that the glGetError check further down speaks
        // only for this load.
        while (glGetError() != GL_NO_ERROR) {
        }
        // The length is passed explicitly, so the text needs no terminator.
        string_(target, GL_PROGRAM_FORMAT_ASCII_ARB, GLsizei(text.size()), text.data());
        GLint position = -2;
        glGetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &position);
        result.errorPosition = position;
        const GLubyte* message = glGetString(GL_PROGRAM_ERROR_STRING_ARB);
        result.message = message ? reinterpret_cast<const char*>(message) : "";
        GLint native = 0;
        // A program can be accepted and still exceed what the hardware runs natively, so this is
        // reported apart from accepted. It asks about the program bound to the target and must
        // come before the unbind.
        getiv_(target, GL_PROGRAM_UNDER_NATIVE_LIMITS_ARB, &native);
        result.underNativeLimits = native != 0;
        // Both signs must agree: no GL error since the queue was emptied, and no error position.
        result.accepted = glGetError() == GL_NO_ERROR && position == -1;
        bind_(target, 0);
        delete_(1, &id);
        if (previous)
            previous->MakeCurrent();
        else
            host::gl::GLContext::ReleaseCurrent();
        return result;
    }

private:
    ArbProgramLoader() = default;
    std::unique_ptr<host::gl::GLContext> context_;
    PFNGLGENPROGRAMSARBPROC gen_ = nullptr;
    PFNGLBINDPROGRAMARBPROC bind_ = nullptr;
    PFNGLPROGRAMSTRINGARBPROC string_ = nullptr;
    PFNGLGETPROGRAMIVARBPROC getiv_ = nullptr;
    PFNGLDELETEPROGRAMSARBPROC delete_ = nullptr;
};

// Draws with a vertex and fragment program into a 16 x 16 float colour
// buffer with depth, on the loader's context.
class ArbRenderer {
public:
    static constexpr int kSize = 16;
    using Vec4 = std::array<float, 4>;
    // One vertex as a list of attribute settings. The entry for attribute 0 is the position, and
    // its place in the list does not matter because drawing sends it last.
    struct Vertex {
        std::vector<std::pair<int, Vec4>> attributes;   // generic attribute, value
    };
    // One program local parameter: its index in the program.local array and the four floats to
    // store there.
    struct Local {
        int index;
        Vec4 value;
    };

    // Null when the context or an entry point is missing.
    static ArbRenderer* Get()
    {
        // Init fetches the loader inside this initialiser, so the loader's static is complete
        // first and is destroyed after the renderer. That keeps the raw loader_ pointer valid for
        // the renderer's whole life.
        static std::unique_ptr<ArbRenderer> renderer = [] {
            auto r = std::unique_ptr<ArbRenderer>(new ArbRenderer);
            return r->Init() ? std::move(r) : std::unique_ptr<ArbRenderer>();
        }();
        return renderer.get();
    }

    // Written only on failure and not cleared by a later success, so read it only after Draw has
    // returned false.
    std::string lastError;

    // Loads both programs, uploads the local parameters, binds a texture of
    // RGBA8 texels on units 0-3 (when given), clears to (0, 0, 0, 0) and depth 1,
    // and draws the triangles. False with lastError when a program is refused.
    bool Draw(const std::string& vertexText, const std::string& fragmentText, const std::vector<Local>& vertexLocals,
              const std::vector<Local>& fragmentLocals, const std::vector<Vertex>& triangles,
              const std::vector<uint32_t>& texels = {}, int texWidth = 1, int texHeight = 1)
    {
        host::gl::GLContext* previous = host::gl::GLContext::Current();
        loader_->Context().MakeCurrent();
        bool ok = DrawCurrent(vertexText, fragmentText, vertexLocals, fragmentLocals, triangles, texels, texWidth,
                              texHeight);
        if (previous)
            previous->MakeCurrent();
        else
            host::gl::GLContext::ReleaseCurrent();
        return ok;
    }

    // Needs an earlier Draw whose programs both loaded, since the buffers are empty until then,
    // and x and y from 0 to 15. Rows count from the bottom, as glReadPixels delivers them:
    // Pixel(3, 2) is element 2 * 16 + 3 = 35.
    Vec4 Pixel(int x, int y) const { return colour_[size_t(y * kSize + x)]; }
    float Depth(int x, int y) const { return depth_[size_t(y * kSize + x)]; }

    // A full-target quad: generic attribute 0 is the position; `extra` are
    // given at the four corners (-1,-1), (1,-1), (1,1), (-1,1).
    static std::vector<Vertex> Quad(int attribute = -1, std::array<Vec4, 4> corners = {}, float z = 0.0f)
    {
        // With w = 1, a vertex program that passes the position through covers the whole target. z
        // = 0 then gives a depth of 0.5 under the default depth range.
        const Vec4 positions[4] = {{-1, -1, z, 1}, {1, -1, z, 1}, {1, 1, z, 1}, {-1, 1, z, 1}};
        // Two triangles that share the diagonal from corner 0 to corner 2, so the result has six
        // vertices and corners 0 and 2 appear twice.
        const int order[6] = {0, 1, 2, 0, 2, 3};
        std::vector<Vertex> out;
        for (int i : order) {
            Vertex v;
            // The default of -1 gives a quad with positions only. Attribute 0 is taken by the
            // position, so an extra attribute needs an index of 1 or more.
            if (attribute >= 0)
                v.attributes.push_back({attribute, corners[size_t(i)]});
            v.attributes.push_back({0, positions[i]});
            out.push_back(v);
        }
        return out;
    }

private:
    // Resolves the entry points first, since the object setup below already calls through them,
    // then builds the offscreen target once for all draws.
    bool Init()
    {
        loader_ = ArbProgramLoader::Get();
        if (!loader_)
            return false;
        loader_->Context().MakeCurrent();
// The macro turns the GL name into the lookup string and adds an underscore to get the member, so
// a new entry needs a member called exactly that. The first missing function ends Init with false.
#define RY_LOAD(name, type) name##_ = reinterpret_cast<type>(SDL_GL_GetProcAddress(#name)); if (!name##_) return false;
        RY_LOAD(glGenProgramsARB, PFNGLGENPROGRAMSARBPROC)
        RY_LOAD(glBindProgramARB, PFNGLBINDPROGRAMARBPROC)
        RY_LOAD(glProgramStringARB, PFNGLPROGRAMSTRINGARBPROC)
        RY_LOAD(glProgramLocalParameter4fvARB, PFNGLPROGRAMLOCALPARAMETER4FVARBPROC)
        RY_LOAD(glVertexAttrib4fvARB, PFNGLVERTEXATTRIB4FVARBPROC)
        RY_LOAD(glGenFramebuffers, PFNGLGENFRAMEBUFFERSPROC)
        RY_LOAD(glBindFramebuffer, PFNGLBINDFRAMEBUFFERPROC)
        RY_LOAD(glFramebufferTexture2D, PFNGLFRAMEBUFFERTEXTURE2DPROC)
        RY_LOAD(glGenRenderbuffers, PFNGLGENRENDERBUFFERSPROC)
        RY_LOAD(glBindRenderbuffer, PFNGLBINDRENDERBUFFERPROC)
        RY_LOAD(glRenderbufferStorage, PFNGLRENDERBUFFERSTORAGEPROC)
        RY_LOAD(glFramebufferRenderbuffer, PFNGLFRAMEBUFFERRENDERBUFFERPROC)
        RY_LOAD(glCheckFramebufferStatus, PFNGLCHECKFRAMEBUFFERSTATUSPROC)
        RY_LOAD(glActiveTexture, PFNGLACTIVETEXTUREPROC)
#undef RY_LOAD
        glGenTextures(1, &colourTexture_);
        glBindTexture(GL_TEXTURE_2D, colourTexture_);
        // Float storage keeps fractions and values outside 0 to 1 that an 8-bit buffer would lose.
        // The null pointer allocates without filling, as each draw clears first.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, kSize, kSize, 0, GL_RGBA, GL_FLOAT, nullptr);
        // Only level 0 exists, and the default minifying filter expects mipmaps, so both filters
        // are set to ones that need none.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glGenTextures(1, &sampled_);
        glGenRenderbuffers_(1, &depth_buffer_);
        glBindRenderbuffer_(GL_RENDERBUFFER, depth_buffer_);
        glRenderbufferStorage_(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, kSize, kSize);
        glGenFramebuffers_(1, &framebuffer_);
        glBindFramebuffer_(GL_FRAMEBUFFER, framebuffer_);
        glFramebufferTexture2D_(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colourTexture_, 0);
        glFramebufferRenderbuffer_(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_buffer_);
        // The status describes the bound framebuffer, so it is read before the unbind.
        const bool complete = glCheckFramebufferStatus_(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer_(GL_FRAMEBUFFER, 0);
        host::gl::GLContext::ReleaseCurrent();
        return complete;
    }

    // Leaves the program bound on success, which the later parameter uploads and the draw rely on.
    // On refusal lastError gets the position, the driver's message and the whole text, so a
    // failing test shows what was sent.
    bool LoadProgram(GLenum target, GLuint id, const std::string& text)
    {
        glBindProgramARB_(target, id);
        glProgramStringARB_(target, GL_PROGRAM_FORMAT_ASCII_ARB, GLsizei(text.size()), text.data());
        GLint position = -2;
        glGetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &position);
        if (position != -1) {
            const GLubyte* message = glGetString(GL_PROGRAM_ERROR_STRING_ARB);
            lastError = "refused at " + std::to_string(position) + ": " +
                        (message ? reinterpret_cast<const char*>(message) : "") + "\n" + text;
            return false;
        }
        return true;
    }

    // Expects the loader's context to be current, which Draw sees to.
    bool DrawCurrent(const std::string& vertexText, const std::string& fragmentText,
                     const std::vector<Local>& vertexLocals, const std::vector<Local>& fragmentLocals,
                     const std::vector<Vertex>& triangles, const std::vector<uint32_t>& texels, int texWidth,
                     int texHeight)
    {
        while (glGetError() != GL_NO_ERROR) {
        }
        GLuint programs[2] = {0, 0};
        glGenProgramsARB_(2, programs);
        // A refused vertex program stops here, so the fragment text is not tried and lastError
        // names the first failure.
        bool ok = LoadProgram(GL_VERTEX_PROGRAM_ARB, programs[0], vertexText) &&
                  LoadProgram(GL_FRAGMENT_PROGRAM_ARB, programs[1], fragmentText);
        if (ok) {
            // Local parameters belong to the program bound at the time of the call, so they can be
            // set only after both loads.
            for (const Local& l : vertexLocals)
                glProgramLocalParameter4fvARB_(GL_VERTEX_PROGRAM_ARB, GLuint(l.index), l.value.data());
            for (const Local& l : fragmentLocals)
                glProgramLocalParameter4fvARB_(GL_FRAGMENT_PROGRAM_ARB, GLuint(l.index), l.value.data());
            if (!texels.empty()) {
                glActiveTexture_(GL_TEXTURE0);
                glBindTexture(GL_TEXTURE_2D, sampled_);
                // Needs at least texWidth * texHeight texels. Bytes are read in memory order, so
                // on a little-endian machine 0xFF0000FF is opaque red, with red in the lowest
                // byte.
                glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texWidth, texHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                             texels.data());
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
                // The same texture on the first four units.
                for (GLenum unit = 1; unit < 4; ++unit) {
                    // Bindings are kept per unit, but the filter and wrap settings belong to the
                    // texture and need no repeat.
                    glActiveTexture_(GL_TEXTURE0 + unit);
                    glBindTexture(GL_TEXTURE_2D, sampled_);
                }
                glActiveTexture_(GL_TEXTURE0);
            }
            glBindFramebuffer_(GL_FRAMEBUFFER, framebuffer_);
            glViewport(0, 0, kSize, kSize);
            // The state is set in full on every draw. Without culling the winding does not matter,
            // and without blending the fragment output is stored as it is.
            glDisable(GL_CULL_FACE);
            glDisable(GL_BLEND);
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GL_LESS);
            // The depth mask also governs glClear, so it has to be on before the clear.
            glDepthMask(GL_TRUE);
            glClearColor(0, 0, 0, 0);
            glClearDepth(1.0);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glEnable(GL_VERTEX_PROGRAM_ARB);
            glEnable(GL_FRAGMENT_PROGRAM_ARB);
            glBegin(GL_TRIANGLES);
            for (const Vertex& v : triangles) {
                // Attribute 0 last: it issues the vertex.
                for (const auto& [index, value] : v.attributes)
                    if (index != 0)
                        glVertexAttrib4fvARB_(GLuint(index), value.data());
                // A vertex without attribute 0 is never issued. Other attributes it omits keep the
                // value from the vertex before.
                for (const auto& [index, value] : v.attributes)
                    if (index == 0)
                        glVertexAttrib4fvARB_(0, value.data());
            }
            glEnd();
            glDisable(GL_VERTEX_PROGRAM_ARB);
            glDisable(GL_FRAGMENT_PROGRAM_ARB);
            glDisable(GL_DEPTH_TEST);
            glFinish();
            // glReadPixels writes through a bare pointer, so both vectors must have their 256
            // elements beforehand.
            colour_.assign(size_t(kSize * kSize), Vec4{});
            depth_.assign(size_t(kSize * kSize), 0.0f);
            glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_FLOAT, colour_.data());
            glReadPixels(0, 0, kSize, kSize, GL_DEPTH_COMPONENT, GL_FLOAT, depth_.data());
            glBindFramebuffer_(GL_FRAMEBUFFER, 0);
            // Checked after the read-back so that it covers the draw and both copies; the pixel
            // buffers have been replaced even when this fails.
            const GLenum error = glGetError();
            if (error != GL_NO_ERROR) {
                lastError = "GL error " + std::to_string(error);
                ok = false;
            }
        }
        // Reached after a refusal as well, so the two program names are released on either path.
        glBindProgramARB_(GL_VERTEX_PROGRAM_ARB, 0);
        glBindProgramARB_(GL_FRAGMENT_PROGRAM_ARB, 0);
        glDeleteProgramsARB(2, programs);
        return ok;
    }

    // Looks the function up on each call, so the context must still be current.
    static void glDeleteProgramsARB(GLsizei n, const GLuint* ids)
    {
        auto del = reinterpret_cast<PFNGLDELETEPROGRAMSARBPROC>(SDL_GL_GetProcAddress("glDeleteProgramsARB"));
        if (del)
            del(n, ids);
    }

    ArbProgramLoader* loader_ = nullptr;
    // GL names that belong to the loader's context, zero until Init. The image of sampled_ is
    // replaced by each draw that brings texels.
    GLuint colourTexture_ = 0, sampled_ = 0, depth_buffer_ = 0, framebuffer_ = 0;
    std::vector<Vec4> colour_;
    std::vector<float> depth_;
    PFNGLGENPROGRAMSARBPROC glGenProgramsARB_ = nullptr;
    PFNGLBINDPROGRAMARBPROC glBindProgramARB_ = nullptr;
    PFNGLPROGRAMSTRINGARBPROC glProgramStringARB_ = nullptr;
    PFNGLPROGRAMLOCALPARAMETER4FVARBPROC glProgramLocalParameter4fvARB_ = nullptr;
    PFNGLVERTEXATTRIB4FVARBPROC glVertexAttrib4fvARB_ = nullptr;
    PFNGLGENFRAMEBUFFERSPROC glGenFramebuffers_ = nullptr;
    PFNGLBINDFRAMEBUFFERPROC glBindFramebuffer_ = nullptr;
    PFNGLFRAMEBUFFERTEXTURE2DPROC glFramebufferTexture2D_ = nullptr;
    PFNGLGENRENDERBUFFERSPROC glGenRenderbuffers_ = nullptr;
    PFNGLBINDRENDERBUFFERPROC glBindRenderbuffer_ = nullptr;
    PFNGLRENDERBUFFERSTORAGEPROC glRenderbufferStorage_ = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC glFramebufferRenderbuffer_ = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC glCheckFramebufferStatus_ = nullptr;
    PFNGLACTIVETEXTUREPROC glActiveTexture_ = nullptr;
};

}  // namespace host::cg::test
