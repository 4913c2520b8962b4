/*
 * Keeps track of which OpenGL context is current and runs queries, entry point wrappers, drawable
 * hand-over and framebuffer reads on top of that. A query that needs a display's own context
 * switches to it with GLMakeDisplayContextCurrent, reads, and ends with GLEndDisplayContextSwitch,
 * which goes back to the saved context. The saved context, the nesting depth and the detached
 * drawable are plain globals with no locking, so these calls have to stay on one thread at a time.
 * GLDestroyContext clears the globals that point at a context before deleting it.
 */
#include "Tevra/Source/Direct3D/OpenGLUtil.h"

#include "Tevra/Source/Direct3D/COpenGLContext.h"
#include "Tevra/Source/Direct3D/COpenGLStateCache.h"
#include "host/gl/GLContext.h"
#include "platform/foundation/system/OpenGLHooks.h"
#include "platform/foundation/system/SystemInfo.h"
#include "platform/media/images/CImage.h"

#include <SDL.h>

#include <algorithm>

namespace {

// Where the outermost switch returns to. Null means there is nothing to go back to, and ending the
// switch then selects the display's root context.
COpenGLContext* g_savedContext = nullptr;
// Switches nest: a query made inside another query's switch must not hand the
// context back before the outer one is done.
int g_switchDepth = 0;
// Set by GLDetachDrawable and used by GLReattachDrawable and by reads that pass a null context. It
// does not own the context, so it is checked with IsLiveContext before use.
COpenGLContext* g_detachedContext = nullptr;
SDL_Window* g_detachedDrawable = nullptr;
// Separates a drawable that was really taken off from the full-screen case, where GLDetachDrawable
// succeeds and remembers the context but leaves its drawable attached.
bool g_hasDetachedDrawable = false;

// The ATI anti-aliasing context parameter.
constexpr int kATIAntialiasingParameter = 510;

// The text is fetched and turned into a CString before the switch ends, while the context it came
// from is still current. A failed switch or a null text gives an empty string, and a failed switch
// must not be ended, since it was not counted.
CString DisplayString(const CDisplayRef& display, GLenum name)
{
    if (!GLMakeDisplayContextCurrent(display))
        return CString();
    const GLubyte* text = GLCalls().GetString(name);
    CheckGLError();
    CString result(text ? reinterpret_cast<const char*>(text) : "", -1, kCFStringEncodingUTF8);
    GLEndDisplayContextSwitch();
    return result;
}

// The slot is a reference into the GLCalls() table, so an address found once is stored there and
// later calls skip the search. A null result leaves the slot empty.
template <typename F>
F Lookup(F& slot, const char* name)
{
    if (!slot)
        slot = reinterpret_cast<F>(GLGetFunction(name));
    return slot;
}

} // namespace

void GLSetEnable(GLenum capability, bool on)
{
    if (COpenGLStateCache* cache = GLGetStateCache())
        cache->SetEnable(capability, on);
    else if (on)
        GLCalls().Enable(capability);
    else
        GLCalls().Disable(capability);
}

// A context is recorded as current after its MakeCurrent has succeeded, so a failure leaves the
// previous record in place. With null, the record becomes null even though the root context may be
// the one that GL is using; GLGetStateCache relies on this pairing.
bool GLSetCurrentContext(COpenGLContext* context)
{
    if (context) {
        if (!context->MakeCurrent())
            return false;
        RecordCurrentGLContext(context);
        return true;
    }
    COpenGLContext* root = COpenGLContext::GetDisplayContext(GetCurrentDisplay());
    bool result = true;
    if (root)
        result = root->MakeCurrent();
    else
        host::gl::GLContext::ReleaseCurrent();  // nothing stale stays current
    RecordCurrentGLContext(nullptr);
    return result;
}

bool SetCurrentGLContext(COpenGLContext* context)
{
    return GLSetCurrentContext(context);
}

// Takes over the context and deletes it. The order matters: the current context is switched away
// from first, and the saved and detached references are dropped, so that neither
// GLEndDisplayContextSwitch nor GLReattachDrawable can reach a deleted object.
bool GLDestroyContext(COpenGLContext* context)
{
    if (!context)
        return true;
    if (GetCurrentGLContext() == context)
        GLSetCurrentContext(nullptr);
    if (g_savedContext == context)
        g_savedContext = nullptr;
    if (g_detachedContext == context) {
        g_detachedContext = nullptr;
        g_hasDetachedDrawable = false;
    }
    delete context;
    return true;
}

// With no recorded context it falls back to the root context, the same one
// GLSetCurrentContext(nullptr) makes current, so state changes are noted in the cache of the
// context they act on.
COpenGLStateCache* GLGetStateCache()
{
    COpenGLContext* current = GetCurrentGLContext();
    if (!current)
        current = COpenGLContext::GetDisplayContext(GetCurrentDisplay());
    return COpenGLContext::GetStateCache(current);
}

COpenGLStateCache* GetGLStateCache()
{
    return GLGetStateCache();
}

COpenGLStateCache* GetGLStateCache(COpenGLContext* context)
{
    return COpenGLContext::GetStateCache(context);
}

void ForgetGLTexture(COpenGLStateCache* cache, uint32_t texture)
{
    COpenGLStateCache::DeleteTexture(cache, texture);
}

bool GLMakeDisplayContextCurrent(const CDisplayRef& display)
{
    // Taken before the query context is looked up: making it may make the
    // display's root context current on the way.
    COpenGLContext* before = GetCurrentGLContext();
    COpenGLContext* query = COpenGLContext::GetDisplayQueryContext(display);
    if (!query)
        return false;
    // If the query context is already current, nothing is switched and the saved context stays as
    // it is; just the depth goes up.
    if (query != before) {
        // Moving from one display's query context to another's keeps the context saved earlier, so
        // the application's own context is not replaced by an intermediate one.
        if (!COpenGLContext::IsDisplayQueryContext(before))
            g_savedContext = before;
        if (!GLSetCurrentContext(query))
            return false;
    }
    ++g_switchDepth;
    return true;
}

// With two open switches, the first call lowers the depth from 2 to 1 and returns, and the second
// reaches 0 and restores the saved context. Called at depth 0 it goes straight to the restore,
// which GLIsExtensionSupported makes use of. The saved pointer is cleared before the switch back,
// so GLGetSavedContext answers null afterwards.
void GLEndDisplayContextSwitch()
{
    if (g_switchDepth > 0 && --g_switchDepth > 0)
        return;
    COpenGLContext* saved = g_savedContext;
    g_savedContext = nullptr;
    GLSetCurrentContext(saved);
}

COpenGLContext* GLGetSavedContext()
{
    return g_savedContext;
}

// Uses the current context if there is one and otherwise switches to the default display's query
// context. The value starts at 0, so a name that GL rejects answers 0, and the errors are drained
// so that they do not turn up in a later check by the caller.
int32_t GLGetInteger(GLenum name)
{
    GLint value = 0;
    if (GetCurrentGLContext()) {
        GLCalls().GetIntegerv(name, &value);
        CheckGLError();
        GLDrainErrors();
        return value;
    }
    if (!GLMakeDisplayContextCurrent(CDisplayRef()))
        return 0;
    GLCalls().GetIntegerv(name, &value);
    CheckGLError();
    GLDrainErrors();
    GLEndDisplayContextSwitch();
    return value;
}

// Dots are skipped without being counted and the first three digits land at bits 8, 4 and 0. For
// "2.1.10" that is 0x200 + 0x10 + 0x1 = 0x211, and the final 0 is dropped. The first character
// that is neither digit nor dot ends the scan, so text that starts with a letter gives 0, as null
// does.
unsigned GLParseVersion(const char* text)
{
    if (!text)
        return 0;
    unsigned value = 0;
    int digit = 0;
    for (const char* p = text; *p; ++p) {
        if (*p == '.')
            continue;
        if (*p < '0' || *p > '9')
            break;
        static const int kShift[] = {8, 4, 0};
        if (digit < 3)
            value += unsigned(*p - '0') << kShift[digit];
        ++digit;
    }
    return value;
}

unsigned GLGetVersion()
{
    if (host::gl::kContextInterfaceMajor < 1)
        return 0;
    if (!GLMakeDisplayContextCurrent(CDisplayRef()))
        return 0;
    unsigned version = GLCurrentContextVersion();
    GLEndDisplayContextSwitch();
    return version;
}

unsigned GLCurrentContextVersion()
{
    const GLubyte* text = GLCalls().GetString(GL_VERSION);
    CheckGLError();
    unsigned version = GLParseVersion(reinterpret_cast<const char*>(text));
    // A missing or unreadable version text falls back to the context interface's own version in
    // the same encoding: major 1 and minor 2 would give 0x120. The masks keep each part within one
    // hex digit.
    if (version == 0)
        version = (unsigned(host::gl::kContextInterfaceMinor) & 15) * 16 +
                  (unsigned(host::gl::kContextInterfaceMajor) & 15) * 256;
    return version;
}

unsigned GetOpenGLVersion()
{
    return GLGetVersion();
}

CString GLGetDisplayRendererString(const CDisplayRef& display)
{
    return DisplayString(display, GL_RENDERER);
}

CString GetRendererName(const CDisplayRef& display)
{
    return GLGetDisplayRendererString(display);
}

CString GLGetVendorString()
{
    return DisplayString(GetCurrentDisplay(), GL_VENDOR);
}

CString GetGLVendorString()
{
    return GLGetVendorString();
}

CString GLGetRendererString()
{
    return DisplayString(GetCurrentDisplay(), GL_RENDERER);
}

CString GetGLRendererString()
{
    return GLGetRendererString();
}

std::vector<CString> GLGetExtensionList()
{
    CString list = DisplayString(GetCurrentDisplay(), GL_EXTENSIONS);
    if (list.IsEmpty())
        return {};
    std::vector<CString> names = list.Split(CString(" "));
    // The list ends with a space on some renderers.
    if (!names.empty() && names.back().IsEmpty())
        names.pop_back();
    return names;
}

std::vector<CString> GetGLExtensionList()
{
    return GLGetExtensionList();
}

// A current context answers for itself. Otherwise the query context is asked directly, without
// being made current.
bool GLIsExtensionSupported(const CString& name)
{
    if (COpenGLContext* current = GetCurrentGLContext())
        return current->IsExtensionSupported(name);
    COpenGLContext* query = COpenGLContext::GetDisplayQueryContext(GetCurrentDisplay());
    if (!query)
        return false;
    bool answer = query->IsExtensionSupported(name);
    // No switch was counted above. At depth 0 this makes the saved context current, or the root
    // context if none is saved, which settles the current context again after the query context
    // lookup, since that may have changed it.
    GLEndDisplayContextSwitch();
    return answer;
}

// The limit is read after the extension has been confirmed, as the name is not valid without it; a
// renderer without multitexturing reports 0 units.
int32_t GLGetMaxTextureUnits()
{
    return GLIsExtensionSupported("GL_ARB_multitexture") ? GLGetInteger(GL_MAX_TEXTURE_UNITS_ARB) : 0;
}

int32_t GetMaxTextureUnits()
{
    return GLGetMaxTextureUnits();
}

bool GLIsAGLVersionAtLeast(int major, int minor)
{
    return host::gl::kContextInterfaceMajor > major ||
           (host::gl::kContextInterfaceMajor == major && host::gl::kContextInterfaceMinor >= minor);
}

void* GLGetFunction(const char* name)
{
    return host::gl::GetProcAddress(name);
}

void GLVertexAttribDivisorARB(GLuint index, GLuint divisor)
{
    if (auto f = Lookup(GLCalls().VertexAttribDivisorARB, "glVertexAttribDivisorARB"))
        f(index, divisor);
}

void GLDrawElementsInstancedARB(GLenum mode, GLsizei count, GLenum type, const void* indices, GLsizei instances)
{
    if (auto f = Lookup(GLCalls().DrawElementsInstancedARB, "glDrawElementsInstancedARB"))
        f(mode, count, type, indices, instances);
}

void GLDrawArraysInstancedARB(GLenum mode, GLint first, GLsizei count, GLsizei instances)
{
    if (auto f = Lookup(GLCalls().DrawArraysInstancedARB, "glDrawArraysInstancedARB"))
        f(mode, first, count, instances);
}

void GLEnableIndexedEXT(GLenum target, GLuint index)
{
    if (auto f = Lookup(GLCalls().EnableIndexedEXT, "glEnableIndexedEXT"))
        f(target, index);
}

void GLDisableIndexedEXT(GLenum target, GLuint index)
{
    if (auto f = Lookup(GLCalls().DisableIndexedEXT, "glDisableIndexedEXT"))
        f(target, index);
}

void GLColorMaskIndexedEXT(GLuint index, GLboolean r, GLboolean g, GLboolean b, GLboolean a)
{
    if (auto f = Lookup(GLCalls().ColorMaskIndexedEXT, "glColorMaskIndexedEXT"))
        f(index, r, g, b, a);
}

void GLClampColorARB(GLenum target, GLenum clamp)
{
    if (auto f = Lookup(GLCalls().ClampColorARB, "glClampColorARB"))
        f(target, clamp);
}

void GLCompressedTexImage2D(GLenum target, GLint level, GLenum format, GLsizei width, GLsizei height, GLint border,
                            GLsizei size, const void* data)
{
    GLCalls().CompressedTexImage2DARB(target, level, format, width, height, border, size, data);
}

void GLCompressedTexSubImage2D(GLenum target, GLint level, GLint x, GLint y, GLsizei width, GLsizei height,
                               GLenum format, GLsizei size, const void* data)
{
    GLCalls().CompressedTexSubImage2DARB(target, level, x, y, width, height, format, size, data);
}

// State from an earlier detach is dropped first, so a false result leaves nothing to reattach. A
// null expected accepts whatever drawable the context has, while a different window makes the call
// fail with the drawable still attached. In full screen it returns true without detaching
// anything, but the context is remembered so that a read with a null context can find it.
bool GLDetachDrawable(SDL_Window* expected)
{
    g_detachedContext = nullptr;
    g_detachedDrawable = nullptr;
    g_hasDetachedDrawable = false;
    COpenGLContext* current = GetCurrentGLContext();
    if (!current || !current->GetAGLContext())
        return false;
    g_detachedContext = current;
    if (IsDisplayFullScreen())
        return true;
    SDL_Window* drawable = current->GetAGLContext()->Drawable();
    if (expected && drawable != expected) {
        g_detachedContext = nullptr;
        return false;
    }
    g_detachedDrawable = drawable;
    g_hasDetachedDrawable = true;
    current->GetAGLContext()->SetDrawable(nullptr);
    return true;
}

// The context may have been deleted since the detach, hence the liveness test before it is
// touched. The records are cleared whether or not anything was attached, so a second call does
// nothing.
void GLReattachDrawable()
{
    if (!IsDisplayFullScreen() && g_detachedContext && g_hasDetachedDrawable &&
        COpenGLContext::IsLiveContext(g_detachedContext) && g_detachedContext->GetAGLContext()) {
        g_detachedContext->GetAGLContext()->SetDrawable(g_detachedDrawable);
        GLCalls().ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }
    g_detachedContext = nullptr;
    g_detachedDrawable = nullptr;
    g_hasDetachedDrawable = false;
}

// Needs system version 0x1020 or later and a current context. Success also clears the colour and
// depth buffers, so call it before drawing a frame, not during one.
bool GLSetATIAntialiasing(int samples)
{
    COpenGLContext* current = GetCurrentGLContext();
    if (GetSystemVersion() < 0x1020 || !current || !current->GetAGLContext())
        return false;
    current->GetAGLContext()->SetParameter(kATIAntialiasingParameter, samples);
    GLCalls().Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return true;
}

// Checks the context and rectangle, makes the context current, reads into a local buffer and then
// puts the rows in top-down order. The flip swaps pairs from the outside in: with height 3 it runs
// once, exchanging rows 0 and 2 and leaving row 1 alone. The caller's vector is replaced at the
// very end, which is why an early false leaves it unchanged.
bool GLReadFramebufferPixels(COpenGLContext* context, const Rect& rect, bool swapFirst,
                             std::vector<uint32_t>& pixels)
{
    if (!context)
        context = g_detachedContext;
    if (!context || !COpenGLContext::IsLiveContext(context) || !context->GetAGLContext() ||
        !context->GetAGLContext()->Drawable())
        return false;
    int width = rect.right - rect.left;
    int height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0)
        return false;

    std::vector<uint32_t> buffer(size_t(width) * size_t(height));
    COpenGLContext* remembered = GetCurrentGLContext();
    if (!GLSetCurrentContext(context))
        return false;

    GLint readBuffer = GL_BACK;
    GLCalls().GetIntegerv(GL_READ_BUFFER, &readBuffer);
    // The read buffer was queried before the swap. When it is the back buffer, the pixels are
    // taken from the front one, where the finished picture is after a swap, and the selection is
    // put back to GL_BACK after the read.
    if (swapFirst)
        context->GetAGLContext()->SwapBuffers();
    if (readBuffer == GL_BACK) {
        GLCalls().ReadBuffer(GL_FRONT);
        GLCalls().Finish();
    }
    // A pack row length or pack buffer left set would write past the buffer.
    COpenGLStateCache& cache = context->StateCache();
    // These go through the cache and not directly to GL, so that its record of the pack state
    // still matches the context afterwards. They are not put back after the read.
    cache.SetPixelStore(GL_PACK_ROW_LENGTH, 0);
    cache.SetPixelStore(GL_PACK_SKIP_ROWS, 0);
    cache.SetPixelStore(GL_PACK_SKIP_PIXELS, 0);
    cache.BindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    GLCalls().ReadPixels(rect.left, rect.top, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, buffer.data());
    CheckGLError();
    if (readBuffer == GL_BACK)
        GLCalls().ReadBuffer(GL_BACK);
    GLDrainErrors();

    // OpenGL's rows run bottom to top.
    for (int row = 0; row < height / 2; ++row)
        std::swap_ranges(buffer.begin() + size_t(row) * width, buffer.begin() + size_t(row + 1) * width,
                         buffer.begin() + size_t(height - 1 - row) * width);
    // In this format each pixel is a word of the form 0xAARRGGBB, so setting the top byte makes it
    // opaque and leaves the colour alone.
    for (uint32_t& pixel : buffer)
        pixel |= 0xFF000000u;
    pixels = std::move(buffer);

    // If no context was recorded before, this passes null and the root context becomes current.
    GLSetCurrentContext(remembered);
    return true;
}

// A failed read returns before SetPixels, so the image keeps what it had. Rows are packed without
// padding, 4 bytes per pixel.
void GLReadFramebuffer(COpenGLContext* context, const Rect& rect, CImage& image, bool swapFirst)
{
    std::vector<uint32_t> pixels;
    if (!GLReadFramebufferPixels(context, rect, swapFirst, pixels))
        return;
    int width = rect.right - rect.left;
    int height = rect.bottom - rect.top;
    image.SetPixels(width, height, 11, width * 4, pixels.data());
}

void GLSetDockTileFromFramebuffer(int width, int height, COpenGLContext* context, bool swapFirst)
{
    // There is no Dock here: the picture is read so a caller sees the same
    // context switches, and then let go.
    CImage image(0, 0, 32, true);
    if (COpenGLContext::IsLiveContext(context)) {
        Rect rect = {0, 0, SInt16(height), SInt16(width)};
        GLReadFramebuffer(context, rect, image, swapFirst);
    }
}

// Returns noErr whether or not the read succeeded.
OSStatus SetDockTileFromGL(int width, int height, COpenGLContext* context, bool swapFirst)
{
    GLSetDockTileFromFramebuffer(width, height, context, swapFirst);
    return noErr;
}

void GLRestoreDockTile()
{
}

void RestoreDockTile()
{
    GLRestoreDockTile();
}

StOpenGLUtilStateSaver::StOpenGLUtilStateSaver(bool, uint32_t)
{
}

StOpenGLUtilStateSaver::~StOpenGLUtilStateSaver() = default;

bool GLAllowRectangleTextures()
{
    return true;
}

void GLCheckpoint()
{
}
