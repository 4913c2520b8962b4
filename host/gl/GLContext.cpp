#include "host/gl/GLContext.h"

#include <SDL.h>
#include <GL/gl.h>

#include <cstring>
#include <mutex>

namespace host::gl {

namespace {

thread_local std::string t_lastError;
thread_local GLContext* t_current = nullptr;

// SDL's GL attributes are process-wide state read at window creation.
std::mutex g_createMutex;

void SetError(const std::string& text)
{
    t_lastError = text;
}

// Video and the GL library stay loaded for the rest of the process once the
// first context is made: unloading them at every last window would reload the
// driver each time and leave its allocations unaccounted for.
bool EnsureVideo()
{
    static const bool ready = [] {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            SetError(std::string("SDL video: ") + SDL_GetError());
            return false;
        }
        if (SDL_GL_LoadLibrary(nullptr) != 0) {
            SetError(std::string("SDL GL library: ") + SDL_GetError());
            return false;
        }
        return true;
    }();
    if (!ready && t_lastError.empty())
        SetError("SDL video could not be started");
    return ready;
}

} // namespace

std::unique_ptr<GLContext> GLContext::Create(const GLContextConfig& config)
{
    std::lock_guard<std::mutex> lock(g_createMutex);

    if (!EnsureVideo())
        return nullptr;

    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, config.majorVersion);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, config.minorVersion);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, config.colorBits);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, config.colorBits);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, config.colorBits);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, config.alphaBits);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, config.depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, config.stencilBits);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, config.doubleBuffer ? 1 : 0);

    // Sharing in SDL goes through the current context at creation time.
    GLContext* previous = t_current;
    if (config.shareWith) {
        SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
        if (!config.shareWith->MakeCurrent())
            return nullptr;
    }

    Uint32 flags = SDL_WINDOW_OPENGL | (config.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
    SDL_Window* window = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                          config.width, config.height, flags);
    if (!window) {
        SetError(std::string("SDL window: ") + SDL_GetError());
        return nullptr;
    }

    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        SetError(std::string("SDL GL context: ") + SDL_GetError());
        SDL_DestroyWindow(window);
        return nullptr;
    }

    std::unique_ptr<GLContext> result(new GLContext(window, context, config));

    // SDL_GL_CreateContext makes the new context current; put back what the
    // thread had before.
    t_current = result.get();
    if (previous)
        previous->MakeCurrent();
    else
        ReleaseCurrent();
    return result;
}

GLContext::GLContext(SDL_Window* window, void* context, const GLContextConfig& config)
    : window_(window), context_(context), config_(config)
{
}

GLContext::~GLContext()
{
    if (t_current == this)
        ReleaseCurrent();
    SDL_GL_DeleteContext(context_);
    SDL_DestroyWindow(window_);
}

bool GLContext::MakeCurrent()
{
    if (SDL_GL_MakeCurrent(window_, context_) != 0) {
        SetError(std::string("make current: ") + SDL_GetError());
        return false;
    }
    t_current = this;
    return true;
}

void GLContext::ReleaseCurrent()
{
    if (t_current)
        SDL_GL_MakeCurrent(t_current->window_, nullptr);
    t_current = nullptr;
}

GLContext* GLContext::Current()
{
    return t_current;
}

void GLContext::SwapBuffers()
{
    SDL_GL_SwapWindow(window_);
}

bool GLContext::SetSwapInterval(int interval)
{
    if (t_current != this && !MakeCurrent())
        return false;
    if (SDL_GL_SetSwapInterval(interval) != 0) {
        SetError(std::string("swap interval: ") + SDL_GetError());
        return false;
    }
    return true;
}

bool HasExtension(const char* name)
{
    return t_current && SDL_GL_ExtensionSupported(name) == SDL_TRUE;
}

void* GetProcAddress(const char* name)
{
    return SDL_GL_GetProcAddress(name);
}

const std::string& LastError()
{
    return t_lastError;
}

} // namespace host::gl
