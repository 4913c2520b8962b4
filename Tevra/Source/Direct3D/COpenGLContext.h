#pragma once

#include "Tevra/Source/Direct3D/COpenGLStateCache.h"
#include "platform/foundation/strings/CString.h"
#include "platform/media/display/DisplayManager.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

struct SDL_Window;
namespace host::gl {
class GLContext;
}

// The context interface's context; the same object stands for the CGL context behind it.
using AGLContext = host::gl::GLContext*;
using CGLContextObj = host::gl::GLContext*;

// The framework's OpenGL context: one context of the host layer, the display
// and window it belongs to, its state cache and its extension answers.
class COpenGLContext {
public:
    enum : uint32_t {
        kDoubleBuffered = 1,
        kAccelerated = 2,
        kMultisample = 4,
        kFullScreen = 8,
        kNoSharing = 16,
        kMultithreadedEngine = 32,
        kEngineParameter = 64,
    };

    COpenGLContext();
    explicit COpenGLContext(const CDisplayRef& display);
    ~COpenGLContext();
    COpenGLContext(const COpenGLContext&) = delete;
    COpenGLContext& operator=(const COpenGLContext&) = delete;

    // Builds the pixel format and the context; null on failure (the caller
    // then destroys the object).
    AGLContext Create(int redBits, int greenBits, int blueBits, int alphaBits, int depthBits, int stencilBits,
                      int samples, uint32_t flags, const CDisplayRef* display, bool clearNow);
    bool SetDrawable(SDL_Window* drawable, bool force);
    bool MakeCurrent();

    SDL_Window* GetWindow() const { return window_; }
    void SetWindow(SDL_Window* window) { window_ = window; }
    // Adopts the context: it is destroyed with this object.
    void SetAGLContext(AGLContext context);
    AGLContext GetAGLContext() const { return aglContext_.get(); }
    CGLContextObj GetCGLContext() const { return aglContext_.get(); }
    const CDisplayRef& GetDisplay() const { return display_; }
    uint32_t GetFlags() const { return flags_; }
    COpenGLStateCache& StateCache() { return stateCache_; }

    bool IsExtensionSupported(const CString& name);

    static bool IsLiveContext(const COpenGLContext* context);
    static size_t GetLiveContextCount();
    static COpenGLContext* GetDisplayContext(const CDisplayRef& display);
    static COpenGLContext* GetDisplayQueryContext(const CDisplayRef& display);
    static bool IsDisplayQueryContext(const COpenGLContext* context);
    static COpenGLStateCache* GetStateCache(COpenGLContext* context)
    {
        return context ? &context->stateCache_ : nullptr;
    }

private:
    void Register();
    static COpenGLContext* DisplayContext(std::map<uint32_t, COpenGLContext*>& contexts, const CDisplayRef& display,
                                          uint32_t flags, bool root);
    // Makes this context current for a drawable change and puts the
    // framework's current context back afterwards.
    bool AttachDrawable(SDL_Window* drawable);

    std::unique_ptr<host::gl::GLContext> aglContext_;
    SDL_Window* window_ = nullptr;
    CDisplayRef display_;
    COpenGLStateCache stateCache_;
    uint32_t flags_ = 0;
    std::map<CString, bool> extensionAnswers_;
    CString extensionString_;
};

// True when the extension list (names separated by spaces) holds the name as
// a whole word, compared without regard to case.
bool GLExtensionListContains(const std::string& list, const std::string& name);
// True when the name is one of the extensions promoted into the core of that
// encoded OpenGL version.
bool GLIsPromotedExtension(const std::string& name, unsigned version);
