/*
 * Creates OpenGL contexts and windows through SDL and keeps track of which context each thread has
 * current. Creation runs under one recursive mutex, because the attributes, the last window made
 * and the parked context are shared by the whole process. A PixelFormat holds a hidden window made
 * for a request; GLContext::Create takes over that window, or makes a new one, and CreateOnWindow
 * adds the context and restores the thread's former one. A context may draw to its own window or
 * to a separate drawable. Failures leave their text in a string belonging to the calling thread.
 */
#include "host/gl/GLContext.h"

#include <SDL.h>
#include <GL/gl.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <thread>

namespace host::gl {

namespace {

thread_local std::string t_lastError;
// Changed together with SDL's own binding by MakeCurrent and ReleaseCurrent. It describes the
// calling thread alone; a context current on another thread cannot be seen from here.
thread_local GLContext* t_current = nullptr;

// SDL's GL attributes are process-wide state read at window creation, and the
// EGL configuration SDL uses for a new context is the one chosen for the most
// recently created GL window.
std::recursive_mutex g_createMutex;
// Compared by address in GLContext::Create, so DestroyGLWindow clears it: a later window could be
// given the same address.
SDL_Window* g_lastGLWindow = nullptr;
// Reachable for the whole process when no one takes it over.
GLContext* g_parked = nullptr;

void SetError(const std::string& text)
{
    t_lastError = text;
}

// Video and the GL library stay loaded for the rest of the process once the
// first context is made: unloading them at every last window would reload the
// driver each time and leave its allocations unaccounted for.
bool EnsureVideo()
{
    // Runs once per process, so a failed start is remembered and not tried again.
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
    // The lambda's error text went to the thread that ran it; another thread meeting the same
    // failure gets this general text instead.
    if (!ready && t_lastError.empty())
        SetError("SDL video could not be started");
    return ready;
}

void SetAttributes(const GLContextConfig& config, const PixelFormatRequest& format)
{
    // Resetting first keeps values set for an earlier window from carrying over. This also resets
    // the sharing attribute, which CreateOnWindow sets after the window exists.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, config.majorVersion);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, config.minorVersion);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, format.redBits);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, format.greenBits);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, format.blueBits);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, format.alphaBits);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, format.depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, format.stencilBits);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, format.doubleBuffer ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, format.sampleBuffers);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, format.sampleBuffers ? format.samples : 0);
}

// Callers hold g_createMutex, as the attributes must not change between being set and being read
// by SDL_CreateWindow.
SDL_Window* CreateGLWindow(const GLContextConfig& config, const PixelFormatRequest& format, bool hidden,
                           Uint32 moreFlags = 0, int x = SDL_WINDOWPOS_UNDEFINED, int y = SDL_WINDOWPOS_UNDEFINED)
{
    SetAttributes(config, format);
    Uint32 flags = SDL_WINDOW_OPENGL | (hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN) | moreFlags;
    SDL_Window* window = SDL_CreateWindow("", x, y, config.width, config.height, flags);
    if (!window) {
        SetError(std::string("SDL window: ") + SDL_GetError());
        return nullptr;
    }
    g_lastGLWindow = window;
    return window;
}

void DestroyGLWindow(SDL_Window* window)
{
    if (!window)
        return;
    if (g_lastGLWindow == window)
        g_lastGLWindow = nullptr;
    SDL_DestroyWindow(window);
}

PixelFormatRequest FormatOf(const GLContextConfig& config)
{
    PixelFormatRequest format;
    format.doubleBuffer = config.doubleBuffer;
    // colorBits is the size of one channel, not of the whole pixel: 8 asks for 8 bits each of red,
    // green and blue.
    format.redBits = format.greenBits = format.blueBits = config.colorBits;
    format.alphaBits = config.alphaBits;
    format.depthBits = config.depthBits;
    format.stencilBits = config.stencilBits;
    return format;
}

std::string ReadString(GLenum name)
{
    const GLubyte* text = glGetString(name);
    // glGetString returns null on an error or without a current context; a std::string must not be
    // built from that.
    return text ? reinterpret_cast<const char*>(text) : "";
}

} // namespace

std::unique_ptr<PixelFormat> PixelFormat::Choose(const PixelFormatRequest& request)
{
    std::lock_guard<std::recursive_mutex> lock(g_createMutex);
    if (!EnsureVideo())
        return nullptr;
    std::unique_ptr<PixelFormat> format(new PixelFormat(request));
    // Making the window now shows whether SDL accepts the request, and the window is kept for
    // GLContext::Create. If it fails, the destructor of the format takes the mutex a second time,
    // which the recursive type allows.
    format->window_ = CreateGLWindow(GLContextConfig{}, request, true);
    if (!format->window_)
        return nullptr;
    return format;
}

PixelFormat::~PixelFormat()
{
    std::lock_guard<std::recursive_mutex> lock(g_createMutex);
    DestroyGLWindow(window_);
}

std::unique_ptr<GLContext> GLContext::Create(const GLContextConfig& config)
{
    std::lock_guard<std::recursive_mutex> lock(g_createMutex);
    if (!EnsureVideo())
        return nullptr;
    PixelFormatRequest format = FormatOf(config);
    SDL_Window* window = CreateGLWindow(config, format, config.hidden);
    if (!window)
        return nullptr;
    // CreateOnWindow owns the window from here on and destroys it if the context cannot be made.
    return CreateOnWindow(window, config, format, config.shareWith);
}

std::unique_ptr<GLContext> GLContext::Create(PixelFormat& format, GLContext* shareWith)
{
    std::lock_guard<std::recursive_mutex> lock(g_createMutex);
    if (!EnsureVideo())
        return nullptr;
    // A parked context is reused only when no sharing is asked for and its format equals the
    // request. It brings its own window, so the one held by the format is destroyed. The caller
    // gets it as it was left, with its GL objects and state, and not made current.
    if (!shareWith && g_parked && g_parked->format_ == format.request_) {
        std::unique_ptr<GLContext> parked(g_parked);
        g_parked = nullptr;
        DestroyGLWindow(format.window_);
        format.window_ = nullptr;
        return parked;
    }
    // A format used before, or chosen before another window was made, gets a
    // fresh window so SDL picks its configuration again.
    SDL_Window* window = format.window_;
    // Detached before use so that the format's destructor does not destroy a window that now
    // belongs to a context. A second call with the same format finds null here and makes a new
    // window.
    format.window_ = nullptr;
    if (!window || window != g_lastGLWindow) {
        DestroyGLWindow(window);
        window = CreateGLWindow(GLContextConfig{}, format.request_, true);
        if (!window)
            return nullptr;
    }
    return CreateOnWindow(window, GLContextConfig{}, format.request_, shareWith);
}

std::unique_ptr<GLContext> GLContext::CreateOnWindow(SDL_Window* window, const GLContextConfig& config,
                                                     const PixelFormatRequest& format, GLContext* shareWith)
{
    // Sharing in SDL goes through the current context at creation time.
    GLContext* previous = t_current;
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, shareWith ? 1 : 0);
    if (shareWith && !shareWith->MakeCurrent()) {
        DestroyGLWindow(window);
        return nullptr;
    }

    SDL_GLContext context = SDL_GL_CreateContext(window);
    // Switched off at once so that a later context does not share by accident.
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
    if (!context) {
        SetError(std::string("SDL GL context: ") + SDL_GetError());
        DestroyGLWindow(window);
        // shareWith may have become current above, so the thread goes back to its former context,
        // or to none.
        if (previous)
            previous->MakeCurrent();
        else
            ReleaseCurrent();
        return nullptr;
    }

    std::unique_ptr<GLContext> result(new GLContext(window, context, config));
    // Kept for matching a parked context with a later request and for CreateCompatibleWindow.
    result->format_ = format;

    // SDL_GL_CreateContext makes the new context current: read its strings,
    // then put back what the thread had before.
    t_current = result.get();
    result->extensions_ = ReadString(GL_EXTENSIONS);
    result->renderer_ = ReadString(GL_RENDERER);
    result->version_ = ReadString(GL_VERSION);
    if (previous)
        previous->MakeCurrent();
    else
        ReleaseCurrent();
    return result;
}

// Keeps one context for reuse by a later Create with an equal format. Passing null just empties
// the slot.
void GLContext::Park(std::unique_ptr<GLContext> context)
{
    std::lock_guard<std::recursive_mutex> lock(g_createMutex);
    if (context && t_current == context.get())
        ReleaseCurrent();
    // The context parked before is destroyed when this goes out of scope, which happens before the
    // lock is released; its destructor therefore locks the mutex again on the same thread.
    std::unique_ptr<GLContext> previous(g_parked);
    g_parked = context.release();
}

SDL_Window* CreateWindowForFormat(const PixelFormatRequest& format, int width, int height, uint32_t windowFlags)
{
    std::lock_guard<std::recursive_mutex> lock(g_createMutex);
    if (!EnsureVideo())
        return nullptr;
    GLContextConfig config;
    config.width = width;
    config.height = height;
    // The headless driver gives a window its drawing surface once, at the
    // size it is made, and never resizes it: a window made small and grown
    // later would draw and read back only its first pixels. Its surface is
    // made as large as the display (or the window, if larger) and the window
    // then takes its own size.
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool fixedSurface = driver && std::strcmp(driver, "offscreen") == 0;
    if (fixedSurface) {
        SDL_DisplayMode mode{};
        if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
            // With a 1920x1080 display, a 640x480 request is created at 1920x1080 and then set to
            // 640x480 below. If the display mode cannot be read, the requested size is used
            // directly.
            config.width = std::max(width, mode.w);
            config.height = std::max(height, mode.h);
        }
    }
    // CreateGLWindow adds the shown or hidden flag itself, so the caller's flag is turned into the
    // bool and removed from the rest.
    bool hidden = (windowFlags & SDL_WINDOW_SHOWN) == 0;
    SDL_Window* window = CreateGLWindow(config, format, hidden, windowFlags & ~Uint32(SDL_WINDOW_SHOWN), 0, 0);
    if (window && fixedSurface && (config.width != width || config.height != height))
        SDL_SetWindowSize(window, width, height);
    return window;
}

GLContext::GLContext(SDL_Window* window, void* context, const GLContextConfig& config)
    : window_(window), context_(context), config_(config)
{
}

GLContext::~GLContext()
{
    std::lock_guard<std::recursive_mutex> lock(g_createMutex);
    // The binding is released first so that t_current does not point to a destroyed object. The
    // context is then deleted before its window.
    if (t_current == this)
        ReleaseCurrent();
    SDL_GL_DeleteContext(context_);
    DestroyGLWindow(window_);
}

// Binds to the drawable if one is set, otherwise to the context's own window. t_current changes
// only on success.
bool GLContext::MakeCurrent()
{
    if (SDL_GL_MakeCurrent(drawable_ ? drawable_ : window_, context_) != 0) {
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

// Shows the finished frame and, if the driver refused the swap interval, sleeps to imitate it.
void GLContext::SwapBuffers()
{
    SDL_Window* window = drawable_ ? drawable_ : window_;
    SDL_GL_SwapWindow(window);
    if (pacedInterval_ <= 0)
        return;
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(window);
    // 60 stands in when the display or its refresh rate is unknown.
    const int hertz = display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0
                          ? mode.refresh_rate
                          : 60;
    using Clock = std::chrono::steady_clock;
    // Interval 1 at 60 Hz gives about 16.7 ms, interval 2 about 33.3 ms.
    const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(pacedInterval_) / hertz);
    const auto now = Clock::now();
    // A late frame starts the count afresh rather than rushing to catch up.
    nextSwap_ = nextSwap_ + period < now ? now : nextSwap_ + period;
    // Sleeping until a fixed point, not for a fixed time, takes the drawing time into account.
    // After a late frame nextSwap_ equals now and there is no wait.
    std::this_thread::sleep_until(nextSwap_);
}

// Leaves this context current, as SDL applies the interval to the current context; SetParameter
// restores the former one. Apart from a failed MakeCurrent it reports success, since a refused
// positive interval is handled by pacing.
bool GLContext::SetSwapInterval(int interval)
{
    if (t_current != this && !MakeCurrent())
        return false;
    // Cleared first, so that an interval the driver accepts, or 0, ends any earlier pacing.
    pacedInterval_ = 0;
    // A driver without swap control has no vertical sync to turn off either.
    if (SDL_GL_SetSwapInterval(interval) != 0 && interval > 0) {
        pacedInterval_ = interval;
        nextSwap_ = std::chrono::steady_clock::now();
    }
    return true;
}

bool GLContext::SetDrawable(SDL_Window* drawable)
{
    SDL_Window* old = drawable_;
    drawable_ = drawable;
    // A context that is not current picks up the new drawable at its next MakeCurrent. If binding
    // fails, the old drawable is put back and bound again.
    if (t_current == this && !MakeCurrent()) {
        drawable_ = old;
        MakeCurrent();
        return false;
    }
    return true;
}

SDL_Window* GLContext::CreateCompatibleWindow(int width, int height) const
{
    std::lock_guard<std::recursive_mutex> lock(g_createMutex);
    GLContextConfig config = config_;
    config.width = width;
    config.height = height;
    // The new window becomes the last one made, so a PixelFormat chosen earlier will get a fresh
    // window when its context is created.
    return CreateGLWindow(config, format_, true);
}

bool GLContext::SetFullScreen()
{
    if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        SetError(std::string("full screen: ") + SDL_GetError());
        return false;
    }
    SDL_ShowWindow(window_);
    // Drawing returns to the context's own window. If the context is current it must be bound
    // again, or it would go on drawing to the former drawable.
    drawable_ = nullptr;
    return t_current != this || MakeCurrent();
}

bool GLContext::SetParameter(int parameter, int value)
{
    if (parameter != kSwapIntervalParameter)
        return false;
    GLContext* previous = t_current;
    bool result = SetSwapInterval(value);
    // SetSwapInterval may have switched contexts, so the thread's former one, or none, is restored
    // whether or not it succeeded.
    if (previous != this) {
        if (previous)
            previous->MakeCurrent();
        else
            ReleaseCurrent();
    }
    return result;
}

bool GLContext::GetParameter(int parameter, int* value) const
{
    // SDL reports the interval of the thread's current context, so the question can be answered
    // only while this one is current.
    if (parameter != kSwapIntervalParameter || !value || t_current != this)
        return false;
    *value = pacedInterval_ > 0 ? pacedInterval_ : SDL_GL_GetSwapInterval();
    return true;
}

bool HasExtension(const char* name)
{
    // The extension list belongs to a context, so without a current one the answer is false.
    return t_current && SDL_GL_ExtensionSupported(name) == SDL_TRUE;
}

void* GetProcAddress(const char* name)
{
    // The GL library must be loaded before a function can be looked up. No current context is
    // checked for here.
    if (!EnsureVideo())
        return nullptr;
    return SDL_GL_GetProcAddress(name);
}

const std::string& LastError()
{
    // The reference is to the calling thread's own string. A later error on that thread replaces
    // the text, while a success does not clear it, so it is meaningful only after a reported
    // failure.
    return t_lastError;
}

} // namespace host::gl
