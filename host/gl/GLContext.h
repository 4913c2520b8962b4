#pragma once

#include <memory>
#include <string>

struct SDL_Window;

namespace host::gl {

// What a new context asks for. Contexts are always of the compatibility
// profile, since the ARB program and fixed-function paths need it.
struct GLContextConfig {
    int majorVersion = 2;
    int minorVersion = 1;
    int width = 64;
    int height = 64;
    int colorBits = 8;          // per channel
    int alphaBits = 8;
    int depthBits = 24;
    int stencilBits = 8;
    bool doubleBuffer = true;
    bool hidden = true;         // root and query contexts live on hidden windows
    class GLContext* shareWith = nullptr;
};

// An OpenGL context on an SDL window of its own. Headless runs use
// SDL_VIDEODRIVER=offscreen, where Mesa renders through EGL.
class GLContext {
public:
    // Null on failure; LastError() then says why.
    static std::unique_ptr<GLContext> Create(const GLContextConfig& config = {});
    ~GLContext();

    GLContext(const GLContext&) = delete;
    GLContext& operator=(const GLContext&) = delete;

    // Makes this context current on the calling thread.
    bool MakeCurrent();
    // Leaves the calling thread with no current context.
    static void ReleaseCurrent();
    // The context current on the calling thread, or null.
    static GLContext* Current();

    void SwapBuffers();
    bool SetSwapInterval(int interval);

    SDL_Window* Window() const { return window_; }
    void* NativeContext() const { return context_; }
    const GLContextConfig& Config() const { return config_; }

private:
    GLContext(SDL_Window* window, void* context, const GLContextConfig& config);

    SDL_Window* window_;
    void* context_;
    GLContextConfig config_;
};

// True when the current context lists the extension.
bool HasExtension(const char* name);

// Looks up an OpenGL entry point (core or extension) by name.
void* GetProcAddress(const char* name);

// Why the last failing call of this layer on the calling thread failed.
const std::string& LastError();

} // namespace host::gl
