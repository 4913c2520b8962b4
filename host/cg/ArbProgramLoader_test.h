#pragma once

// Loads ARB program text into Mesa on a hidden context, for tests.

#include "host/gl/GLContext.h"

#include <SDL.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <memory>
#include <string>

namespace host::cg::test {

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
        static std::unique_ptr<ArbProgramLoader> loader = [] {
            auto l = std::unique_ptr<ArbProgramLoader>(new ArbProgramLoader);
            l->context_ = host::gl::GLContext::Create();
            if (!l->context_ || !l->context_->MakeCurrent())
                return std::unique_ptr<ArbProgramLoader>();
            l->gen_ = reinterpret_cast<PFNGLGENPROGRAMSARBPROC>(SDL_GL_GetProcAddress("glGenProgramsARB"));
            l->bind_ = reinterpret_cast<PFNGLBINDPROGRAMARBPROC>(SDL_GL_GetProcAddress("glBindProgramARB"));
            l->string_ = reinterpret_cast<PFNGLPROGRAMSTRINGARBPROC>(SDL_GL_GetProcAddress("glProgramStringARB"));
            l->getiv_ = reinterpret_cast<PFNGLGETPROGRAMIVARBPROC>(SDL_GL_GetProcAddress("glGetProgramivARB"));
            l->delete_ = reinterpret_cast<PFNGLDELETEPROGRAMSARBPROC>(SDL_GL_GetProcAddress("glDeleteProgramsARB"));
            host::gl::GLContext::ReleaseCurrent();
            if (!l->gen_ || !l->bind_ || !l->string_ || !l->getiv_ || !l->delete_)
                return std::unique_ptr<ArbProgramLoader>();
            return l;
        }();
        return loader.get();
    }

    host::gl::GLContext& Context() { return *context_; }

    ArbLoad Load(const std::string& text)
    {
        ArbLoad result;
        host::gl::GLContext* previous = host::gl::GLContext::Current();
        context_->MakeCurrent();
        const GLenum target = text.rfind("!!ARBfp1.0", 0) == 0 ? GL_FRAGMENT_PROGRAM_ARB : GL_VERTEX_PROGRAM_ARB;
        GLuint id = 0;
        gen_(1, &id);
        bind_(target, id);
        while (glGetError() != GL_NO_ERROR) {
        }
        string_(target, GL_PROGRAM_FORMAT_ASCII_ARB, GLsizei(text.size()), text.data());
        GLint position = -2;
        glGetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &position);
        result.errorPosition = position;
        const GLubyte* message = glGetString(GL_PROGRAM_ERROR_STRING_ARB);
        result.message = message ? reinterpret_cast<const char*>(message) : "";
        GLint native = 0;
        getiv_(target, GL_PROGRAM_UNDER_NATIVE_LIMITS_ARB, &native);
        result.underNativeLimits = native != 0;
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

}  // namespace host::cg::test
