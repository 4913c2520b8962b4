#pragma once

#include <cstdint>
#include <chrono>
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

// The renderer id of the generic software renderer. Every renderer here is
// Mesa's, so asking for it changes nothing.
constexpr uint32_t kGenericRendererID = 0x20200;

// The context parameter of the swap interval.
constexpr int kSwapIntervalParameter = 222;

// The version this layer reports for the context interface it stands in for.
constexpr int kContextInterfaceMajor = 3;
constexpr int kContextInterfaceMinor = 0;

// A pixel-format request in the terms of the context interface the framework
// was written for: colour, depth and stencil sizes, multisampling and
// renderer selection.
struct PixelFormatRequest {
    bool doubleBuffer = false;
    bool fullScreen = false;
    int redBits = 0;
    int greenBits = 0;
    int blueBits = 0;
    int alphaBits = 0;
    int sampleBuffers = 0;
    int samples = 0;
    bool accelerated = false;
    bool noRecovery = false;
    uint32_t rendererID = 0;    // 0: any renderer
    int depthBits = 0;
    int stencilBits = 0;

    bool operator==(const PixelFormatRequest&) const = default;
};

// A chosen pixel format. Choosing one creates the hidden window whose surface
// has that format; a context created from it takes that window as its own.
class PixelFormat {
public:
    // Null when no surface of that format can be made (LastError() says why).
    static std::unique_ptr<PixelFormat> Choose(const PixelFormatRequest& request);
    ~PixelFormat();

    PixelFormat(const PixelFormat&) = delete;
    PixelFormat& operator=(const PixelFormat&) = delete;

    const PixelFormatRequest& Request() const { return request_; }

private:
    explicit PixelFormat(const PixelFormatRequest& request) : request_(request) {}

    PixelFormatRequest request_;
    SDL_Window* window_ = nullptr;

    friend class GLContext;
};

// A window that can later be the drawable of contexts of this pixel format
// (a window's configuration is fixed when it is made), owned by the caller.
// For windows made before any context, such as a program's own window;
// it is placed at 0, 0; windowFlags are SDL window flags, SDL_WINDOW_OPENGL
// is added.
SDL_Window* CreateWindowForFormat(const PixelFormatRequest& format, int width, int height, uint32_t windowFlags);

// An OpenGL context on an SDL window of its own. Headless runs use
// SDL_VIDEODRIVER=offscreen, where Mesa renders through EGL.
class GLContext {
public:
    // Null on failure; LastError() then says why.
    static std::unique_ptr<GLContext> Create(const GLContextConfig& config = {});
    // A context of the chosen format, sharing objects with `shareWith` when
    // given. The calling thread's current context is left as it was.
    // A parked context of the same format is taken over when nothing is shared.
    static std::unique_ptr<GLContext> Create(PixelFormat& format, GLContext* shareWith);
    ~GLContext();

    // Keeps a context no one holds any more for the next Create of its pixel
    // format without sharing, so a context made early (to read the renderer's
    // facts) serves as the display's first context instead of costing a second
    // driver start. One context is kept; parking another destroys the last.
    static void Park(std::unique_ptr<GLContext> context);

    GLContext(const GLContext&) = delete;
    GLContext& operator=(const GLContext&) = delete;

    // Makes this context current on the calling thread, drawing into its
    // drawable when it has one, else into its own hidden window.
    bool MakeCurrent();
    // Leaves the calling thread with no current context.
    static void ReleaseCurrent();
    // The context current on the calling thread, or null.
    static GLContext* Current();

    // With a swap interval of n > 0 that the driver cannot keep (no vertical
    // blank, as on a virtual X server), the swap itself waits out n refresh
    // periods of the window's display (60 Hz when it reports none).
    void SwapBuffers();
    bool SetSwapInterval(int interval);

    // The window the context draws into; null when detached. A drawable must
    // have been made with this context's pixel format (CreateCompatibleWindow).
    SDL_Window* Drawable() const { return drawable_; }
    bool SetDrawable(SDL_Window* drawable);
    // A hidden window with this context's pixel format, owned by the caller.
    SDL_Window* CreateCompatibleWindow(int width, int height) const;

    // Shows the context's own window over the whole display and draws into it.
    bool SetFullScreen();
    // The swap interval is the one context parameter with a meaning here;
    // the others answer false and change nothing.
    bool SetParameter(int parameter, int value);
    bool GetParameter(int parameter, int* value) const;

    SDL_Window* Window() const { return window_; }
    void* NativeContext() const { return context_; }
    const GLContextConfig& Config() const { return config_; }
    const PixelFormatRequest& Format() const { return format_; }

    // GL_EXTENSIONS, GL_RENDERER and GL_VERSION as read when the context was
    // made, so they can be answered without making it current.
    const std::string& Extensions() const { return extensions_; }
    const std::string& Renderer() const { return renderer_; }
    const std::string& Version() const { return version_; }

private:
    GLContext(SDL_Window* window, void* context, const GLContextConfig& config);
    static std::unique_ptr<GLContext> CreateOnWindow(SDL_Window* window, const GLContextConfig& config,
                                                     const PixelFormatRequest& format, GLContext* shareWith);

    SDL_Window* window_;
    void* context_;
    GLContextConfig config_;
    PixelFormatRequest format_;
    SDL_Window* drawable_ = nullptr;
    int pacedInterval_ = 0;                           // kept by SwapBuffers, not the driver
    std::chrono::steady_clock::time_point nextSwap_;  // when a paced swap may return
    std::string extensions_;
    std::string renderer_;
    std::string version_;
};

// True when the current context lists the extension.
bool HasExtension(const char* name);

// Looks up an OpenGL entry point (core or extension) by name.
void* GetProcAddress(const char* name);

// Why the last failing call of this layer on the calling thread failed.
const std::string& LastError();

} // namespace host::gl
