/*
 * Wraps one host-layer OpenGL context per object and keeps process-wide registers of the live
 * objects, of one root context per display and of one query context per display. Create negotiates
 * a pixel format, builds the host context, shares it with the display's root unless told not to,
 * and then attaches, clears and sets multisampling. Construction only registers the object, so a
 * host context exists after Create succeeds or SetAGLContext hands one over. Extension tests
 * combine the context's own list with a table of names promoted into core versions, and remember
 * their answers per object.
 */
#include "Tevra/Source/Direct3D/COpenGLContext.h"

#include "Tevra/Source/Direct3D/GLRenderer.h"
#include "Tevra/Source/Direct3D/OpenGLUtil.h"
#include "host/gl/GLContext.h"
#include "platform/foundation/system/OpenGLHooks.h"
#include "platform/foundation/system/SystemInfo.h"

#include <algorithm>
#include <strings.h>
#include <vector>

namespace {

// Context parameters of the engine options; they have no meaning on the host
// layer, which refuses them.
constexpr int kEngineParameter = 1314;
constexpr int kMultithreadedEngine = 313;

std::vector<COpenGLContext*>& LiveContexts()
{
    // Never destroyed: root and query contexts live to the end of the process.
    static auto* contexts = new std::vector<COpenGLContext*>();
    return *contexts;
}

// Keyed by display ID. DisplayContext fills both maps, and the destructor removes an object from
// them.
std::map<uint32_t, COpenGLContext*>& RootContexts()
{
    static auto* contexts = new std::map<uint32_t, COpenGLContext*>();
    return *contexts;
}

std::map<uint32_t, COpenGLContext*>& QueryContexts()
{
    static auto* contexts = new std::map<uint32_t, COpenGLContext*>();
    return *contexts;
}

// The OpenGL version the extension test reads once per process.
unsigned ExtensionTestVersion()
{
    // The first call fixes the value for the whole process, so later context switches do not
    // change it.
    static const unsigned version = GLGetVersion();
    return version;
}

// One row of the promotion table: the names count as core for versions strictly greater than the
// bound.
struct Promotion {
    unsigned above;
    std::vector<const char*> names;
};

const std::vector<Promotion>& Promotions()
{
    // Bounds ending in F make the next minor version the first to qualify: 0x1FF lets 0x200
    // through. The first row is bounded by 0x120 itself, so 0x121 is its lowest match.
    static const std::vector<Promotion> table = {
        {0x120, {"GL_APPLE_packed_pixel", "GL_APPLE_packed_pixels", "GL_EXT_bgra", "GL_EXT_rescale_normal",
                 "GL_EXT_texture3D", "GL_SGIS_texture_edge_clamp", "GL_SGIS_texture_lod",
                 "GL_EXT_separate_specular_color"}},
        {0x12F, {"GL_ARB_multisample", "GL_ARB_multitexture", "GL_ARB_texture_border_clamp",
                 "GL_ARB_texture_compression", "GL_ARB_texture_cube_map", "GL_ARB_texture_env_add",
                 "GL_ARB_texture_env_combine", "GL_ARB_texture_env_dot3", "GL_ARB_transpose_matrix"}},
        {0x13F, {"GL_ARB_depth_texture", "GL_ARB_point_parameters", "GL_ARB_shadow", "GL_ARB_texture_env_crossbar",
                 "GL_ARB_texture_mirrored_repeat", "GL_ARB_window_pos", "GL_EXT_blend_func_separate",
                 "GL_EXT_multi_draw_arrays", "GL_EXT_secondary_color", "GL_EXT_stencil_wrap",
                 "GL_EXT_texture_lod_bias", "GL_NV_blend_square", "GL_SGIS_generate_mipmap", "GL_EXT_fog_coord"}},
        {0x14F, {"GL_ARB_vertex_buffer_object", "GL_ARB_occlusion_query", "GL_EXT_shadow_funcs"}},
        {0x1FF, {"GL_ARB_shader_objects", "GL_ARB_vertex_shader", "GL_ARB_fragment_shader",
                 "GL_ARB_shading_language_100", "GL_ARB_draw_buffers", "GL_ARB_texture_non_power_of_two",
                 "GL_ARB_point_sprite", "GL_EXT_blend_equation_separate", "GL_ATI_separate_stencil"}},
        {0x20F, {"GL_ARB_pixel_buffer_object", "GL_ARB_texture_sRGB"}},
    };
    return table;
}

} // namespace

bool GLExtensionListContains(const std::string& list, const std::string& name)
{
    // An empty name would otherwise match the empty word between two adjacent spaces.
    if (name.empty())
        return false;
    size_t start = 0;
    while (start < list.size()) {
        size_t end = list.find(' ', start);
        if (end == std::string::npos)
            end = list.size();
        // Lengths are compared first, so a prefix cannot match: "GL_NV" has 5 characters and the
        // word "GL_NV_fence" has 11. The length also bounds the comparison, since words inside the
        // list are not null-terminated.
        if (end - start == name.size() && strncasecmp(list.data() + start, name.data(), name.size()) == 0)
            return true;
        // Steps over the space. After the last word this lands past the list's size and ends the
        // loop.
        start = end + 1;
    }
    return false;
}

bool GLIsPromotedExtension(const std::string& name, unsigned version)
{
    for (const Promotion& row : Promotions()) {
        // Rows add up: version 0x150 passes the first four bounds, up to 0x14F, and is stopped by
        // 0x1FF and 0x20F. Names are compared with exact case here, unlike in the list search.
        if (version <= row.above)
            continue;
        for (const char* promoted : row.names)
            if (name == promoted)
                return true;
    }
    return false;
}

COpenGLContext::COpenGLContext() : display_(GetCurrentDisplay())
{
    Register();
}

COpenGLContext::COpenGLContext(const CDisplayRef& display) : display_(display)
{
    Register();
}

void COpenGLContext::Register()
{
    LiveContexts().push_back(this);
}

COpenGLContext::~COpenGLContext()
{
    // The object leaves the live list and both display maps before its host context goes, so no
    // lookup can hand out a pointer to it afterwards.
    auto& live = LiveContexts();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    for (auto* map : {&RootContexts(), &QueryContexts()})
        for (auto it = map->begin(); it != map->end();)
            it = it->second == this ? map->erase(it) : std::next(it);
    // The record must never name a destroyed context.
    if (GetCurrentGLContext() == this)
        RecordCurrentGLContext(nullptr);
    // A windowed context lets go of its window before it is destroyed; a full-screen one is left
    // as it is.
    if (aglContext_ && !(flags_ & kFullScreen))
        aglContext_->SetDrawable(nullptr);
    aglContext_.reset();
}

void COpenGLContext::SetAGLContext(AGLContext context)
{
    // The host context held before, if there was one, is destroyed here.
    aglContext_.reset(context);
}

bool COpenGLContext::AttachDrawable(SDL_Window* drawable)
{
    // The host layer changes a drawable without a current-context switch.
    return aglContext_->SetDrawable(drawable);
}

bool COpenGLContext::SetDrawable(SDL_Window* drawable, bool force)
{
    // Having nothing to do counts as success, so true does not prove that the drawable changed.
    // This test also keeps AttachDrawable from dereferencing a null context.
    if (!aglContext_ || ((flags_ & kFullScreen) && !force))
        return true;
    return AttachDrawable(drawable);
}

bool COpenGLContext::MakeCurrent()
{
    return aglContext_ && aglContext_->MakeCurrent();
}

AGLContext COpenGLContext::Create(int redBits, int greenBits, int blueBits, int alphaBits, int depthBits,
                                  int stencilBits, int samples, uint32_t flags, const CDisplayRef* display,
                                  bool clearNow)
{
    // Must come before the root lookup, which goes by display_.
    if (display)
        display_ = *display;
    // On a display without a root yet, this builds one and makes it current, so a sharing Create
    // can switch contexts even when clearNow is false.
    COpenGLContext* root = (flags & kNoSharing) ? nullptr : GetDisplayContext(display_);

    // The full-screen decision of the first attempt stands for the retry.
    if ((flags & kFullScreen) && !IsDisplayFullScreen())
        flags &= ~kFullScreen;

    std::unique_ptr<host::gl::PixelFormat> format;
    // Runs at most twice: a second pass happens only after a multisample request failed, and it
    // starts with that flag cleared. With 8 samples on a driver that offers 4, the first pass
    // fails and the second asks for the same format without sample buffers.
    for (;;) {
        host::gl::PixelFormatRequest request;
        request.doubleBuffer = (flags & kDoubleBuffered) != 0;
        if (flags & kFullScreen) {
            // Colour sizes are left out of a full-screen request; depth and stencil sizes are
            // still passed below.
            request.fullScreen = true;
        } else {
            request.redBits = redBits;
            request.greenBits = greenBits;
            request.blueBits = blueBits;
            request.alphaBits = alphaBits;
        }
        if (flags & kMultisample) {
            if (samples == 0) {
                flags &= ~kMultisample;
            } else if (GLIsAntialiasingSupported(display_, 1)) {
                request.sampleBuffers = 1;
                request.samples = samples;
            } else {
                flags &= ~kMultisample;
            }
        }
        if (flags & kAccelerated) {
            request.accelerated = true;
            request.noRecovery = true;
        } else {
            request.rendererID = host::gl::kGenericRendererID;
        }
        request.depthBits = depthBits;
        request.stencilBits = stencilBits;

        format = host::gl::PixelFormat::Choose(request);
        if (format)
            break;
        if (!(flags & kMultisample))
            return nullptr;
        flags &= ~kMultisample;
    }

    host::gl::GLContext* share = nullptr;
    // The lookup replaces an invalid display with the current one, so the root found may belong to
    // another display; the ID comparison rules that out. Without a usable root the context is
    // still made, but shares nothing.
    if (root && root != this && root->aglContext_ && root->display_.GetDisplayID() == display_.GetDisplayID())
        share = root->aglContext_.get();
    std::unique_ptr<host::gl::GLContext> context = host::gl::GLContext::Create(*format, share);
    format.reset();
    if (!context)
        return nullptr;

    // Nothing but display_ has changed up to here, so a failed call leaves any earlier host
    // context and its flags in place.
    aglContext_ = std::move(context);
    // Stores the flags as negotiated, not as requested: full screen and multisample may have been
    // cleared above.
    flags_ = flags;

    // Only buffers that were asked for are cleared: 24 depth bits and 0 stencil bits give colour
    // plus depth.
    GLbitfield clearMask = GL_COLOR_BUFFER_BIT | (depthBits ? GL_DEPTH_BUFFER_BIT : 0) |
                           (stencilBits ? GL_STENCIL_BUFFER_BIT : 0);
    if (flags & kFullScreen) {
        if (clearNow) {
            GLSetCurrentContext(this);
            aglContext_->SetFullScreen();
            GLCalls().Clear(clearMask);
        } else {
            aglContext_->SetFullScreen();
        }
    } else {
        // The window is attached before the clear so that the clear reaches it. Without a window
        // the context becomes current but nothing is cleared.
        if (window_)
            AttachDrawable(window_);
        if (clearNow) {
            GLSetCurrentContext(this);
            if (window_)
                GLCalls().Clear(clearMask);
        }
    }

    // Only this context's own multisampling is touched: another context that
    // happens to be current keeps its state.
    bool isCurrent = host::gl::GLContext::Current() == aglContext_.get();
    // Tests the requested count, not the flag. After 8 samples were refused, samples is still 8,
    // so multisampling is not disabled and the ATI path below gets its chance.
    if (samples == 0) {
        if (isCurrent)
            GLCalls().Disable(GL_MULTISAMPLE);
    } else if (clearNow && isCurrent) {
        if (flags_ & kMultisample) {
            GLCalls().Enable(GL_MULTISAMPLE);
            if (IsExtensionSupported("GL_NV_multisample_filter_hint"))
                GLCalls().Hint(GL_MULTISAMPLE_FILTER_HINT_NV, GL_NICEST);
        } else if (GLIsAntialiasingSupported(display_, 2)) {
            GLSetATIAntialiasing(samples);
        }
    }
    GLDrainErrors();

    if ((flags_ & kEngineParameter) && GetProcessorCount() > 1 && GetSystemVersion() > 0x1063)
        aglContext_->SetParameter(kEngineParameter, 1);
    else if ((flags_ & kMultithreadedEngine) && GetProcessorCount() > 1 && GetSystemVersion() > 0x1046)
        aglContext_->SetParameter(kMultithreadedEngine, 1);

    return aglContext_.get();
}

// Looks in the stored answers first, then in the extension list, then in the promotion table. The
// list is read once and kept for the object's life.
bool COpenGLContext::IsExtensionSupported(const CString& name)
{
    auto found = extensionAnswers_.find(name);
    if (found != extensionAnswers_.end())
        return found->second;

    unsigned version = ExtensionTestVersion();

    if (extensionString_.IsEmpty()) {
        // A context that is not current answers from the list its renderer
        // gave at creation rather than from whichever context is current.
        if (aglContext_ && host::gl::GLContext::Current() != aglContext_.get()) {
            extensionString_ = CString(aglContext_->Extensions().c_str(), -1, kCFStringEncodingUTF8);
        } else {
            const GLubyte* text = GLCalls().GetString(GL_EXTENSIONS);
            CheckGLError();
            // On null the list stays empty, the answer rests on promotion alone, and the next call
            // reads the list again.
            if (text)
                extensionString_ = CString(reinterpret_cast<const char*>(text), -1, kCFStringEncodingUTF8);
        }
    }

    const std::string wanted = name.GetStdString(kCFStringEncodingUTF8);
    bool answer = GLExtensionListContains(extensionString_.GetStdString(kCFStringEncodingUTF8), wanted) ||
                  GLIsPromotedExtension(wanted, version);
    // The quirk can only withdraw a positive answer, and is looked up for this one name only.
    if (answer && wanted == "GL_ATI_texture_env_combine3" && GLHasRendererQuirk(0))
        answer = false;
    // An answer given without an extension list is not kept.
    if (extensionString_.IsNotEmpty())
        extensionAnswers_[name] = answer;
    return answer;
}

bool COpenGLContext::IsLiveContext(const COpenGLContext* context)
{
    const auto& live = LiveContexts();
    // Compares addresses and never dereferences the argument, so a pointer to a destroyed context
    // may be passed.
    return context && std::find(live.begin(), live.end(), context) != live.end();
}

// The display's context in the map, made on first request with those flags.
COpenGLContext* COpenGLContext::DisplayContext(std::map<uint32_t, COpenGLContext*>& contexts,
                                               const CDisplayRef& display, uint32_t flags, bool root)
{
    CDisplayRef target = display.IsValid() ? display : GetCurrentDisplay();
    if (!target.IsValid())
        return nullptr;
    auto found = contexts.find(target.GetDisplayID());
    // An existing context is returned whatever flags are passed; they matter only on the first
    // request for a display.
    if (found != contexts.end())
        return found->second;
    auto* context = new COpenGLContext(target);
    // The root is made current and cleared; the query context shares with it.
    if (!context->Create(8, 8, 8, 8, 0, 0, 0, flags, root ? nullptr : &target, root)) {
        // Deleting also takes the object off the live list. Since the map is filled only on
        // success, a later request tries again.
        delete context;
        return nullptr;
    }
    contexts[target.GetDisplayID()] = context;
    return context;
}

size_t COpenGLContext::GetLiveContextCount()
{
    return LiveContexts().size();
}

COpenGLContext* COpenGLContext::GetDisplayContext(const CDisplayRef& display)
{
    // kNoSharing is essential: without it Create would ask for the display's root while building
    // that root, and recurse without end.
    return DisplayContext(RootContexts(), display, kAccelerated | kNoSharing, true);
}

COpenGLContext* COpenGLContext::GetDisplayQueryContext(const CDisplayRef& display)
{
    // Without kNoSharing, Create fetches the root first, so asking for a query context also brings
    // the display's root into being.
    return DisplayContext(QueryContexts(), display, kAccelerated, false);
}

bool COpenGLContext::IsDisplayQueryContext(const COpenGLContext* context)
{
    if (!context)
        return false;
    for (const auto& entry : QueryContexts())
        if (entry.second == context)
            return true;
    return false;
}

