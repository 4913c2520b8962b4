/*
 * Attaches render-target and depth surfaces to one framebuffer object that all records share, and
 * copies their pixels back to memory. Constructing a record builds the shared state if needed;
 * Init must then settle where the pixels live before Attach, Detach or a read can work. Attach and
 * Detach bind the shared framebuffer, change its attachment points and keep a process-wide draw
 * buffer list in step with the colour slots. Work that may leave the shared framebuffer bound
 * while the device draws to its window ends by binding the device's own framebuffer again. The
 * shared state lasts until its device is forgotten, after which the next constructor builds it
 * anew.
 */
#include "Tevra/Source/Direct3D/TvrRenderTargetFBO.h"

#include "Tevra/Source/Direct3D/COpenGLStateCache.h"
#include "Tevra/Source/Direct3D/GLCaps.h"
#include "Tevra/Source/Direct3D/OpenGLUtil.h"
#include "Tevra/Source/Direct3D/TvrDirect3DDevice.h"
#include "Tevra/Source/Direct3D/TvrDirect3DSurface.h"

#include <algorithm>

namespace Tevra {

namespace {


// The device pointer is borrowed and must be cleared through ForgetDevice before it dangles. Until
// BuildSharedState runs the list is empty, so SetDrawBuffer ignores every index.
struct SharedState {
    bool built = false;
    GLuint framebuffer = 0;
    TvrDirect3DDevice* device = nullptr;
    bool drawBuffersSupported = false;
    std::vector<GLenum> drawBuffers;
};

// Being local to the function, the state is created at first use and does not depend on the order
// in which static objects are initialised.
SharedState& Shared()
{
    static SharedState state;
    return state;
}

// Goes through the state cache when there is one, so that its record of the bound framebuffer
// stays true.
void BindFramebuffer(GLuint framebuffer)
{
    if (COpenGLStateCache* cache = GLGetStateCache())
        cache->BindFramebuffer(GL_FRAMEBUFFER_EXT, framebuffer);
    else
        GLCalls().BindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer);
}

// Generates a GL name and queries limits, so a GL context must be current when the first record is
// constructed.
void BuildSharedState()
{
    SharedState& s = Shared();
    if (s.built)
        return;
    s.built = true;
    GLCalls().GenFramebuffersEXT(1, &s.framebuffer);
    s.drawBuffersSupported = GLCapsGet(kGLCapDrawBuffers) != 0;
    int32_t count = s.drawBuffersSupported ? GLGetInteger(GL_MAX_DRAW_BUFFERS_ARB) : 1;
    // At least one entry must exist because entry 0 is written next; a driver answer of 0 becomes
    // 1 and one of 32 becomes 16.
    count = std::clamp<int32_t>(count, 1, 16);
    s.drawBuffers.assign(size_t(count), GL_NONE);
    // Entry 0 starts at the window's back buffer, which is where drawing goes until a colour
    // target is attached.
    s.drawBuffers[0] = GL_BACK_LEFT;
}

// Skips the GL call when the entry already holds the value. An index past the list, such as 4 in a
// list of 4, is ignored too.
void SetDrawBuffer(unsigned index, GLenum value)
{
    SharedState& s = Shared();
    if (index >= s.drawBuffers.size() || s.drawBuffers[index] == value)
        return;
    s.drawBuffers[index] = value;
    // glDrawBuffers replaces the whole list and acts on the bound framebuffer, so the full vector
    // is sent and callers bind first.
    GLCalls().DrawBuffersARB(GLsizei(s.drawBuffers.size()), s.drawBuffers.data());
}

} // namespace

TvrRenderTargetFBO::TvrRenderTargetFBO()
{
    BuildSharedState();
}

// Deletes just the renderbuffers this record generated; a texture passed to Init still belongs to
// its owner.
TvrRenderTargetFBO::~TvrRenderTargetFBO()
{
    if (renderbuffer_) {
        GLCalls().BindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
        GLCalls().DeleteRenderbuffersEXT(1, &renderbuffer_);
    }
    if (stencilRenderbuffer_) {
        GLCalls().BindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
        GLCalls().DeleteRenderbuffersEXT(1, &stencilRenderbuffer_);
    }
}

// Picks one of three homes for the pixels: the window, the given texture, or a new renderbuffer. A
// null surface is the one case that fails.
bool TvrRenderTargetFBO::Init(TvrDirect3DSurface* surface, GLuint texture, GLenum textureTarget, bool window,
                              GLint level)
{
    if (!surface)
        return false;
    SharedState& s = Shared();
    // The first surface's device is kept for all records; later surfaces do not replace it.
    if (!s.device)
        s.device = surface->GetDevice();
    window_ = window;
    level_ = level;
    textureTargetFlag_ = texture != 0;
    // Returns before the format is looked at, so a window record reports neither depth nor
    // stencil.
    if (window_) {
        attachment_ = kTvrWindowAttachment;
        return true;
    }
    const TvrFormat format = surface->GetFormat();
    // The range test relies on the depth formats standing together in TvrFormat; a colour format
    // placed between the two ends would be taken for depth.
    depth_ = format >= kTvrFormatD16 && format <= kTvrFormatD24X4S4;
    stencil_ = TvrFormatHasStencil(format);
    attachment_ = depth_ ? GL_DEPTH_ATTACHMENT_EXT : GL_COLOR_ATTACHMENT0_EXT;
    if (texture) {
        texture_ = texture;
        textureTarget_ = textureTarget;
        return true;
    }
    GLenum internalFormat = 0;
    TvrFormatToGL(format, &internalFormat, nullptr, nullptr, nullptr, nullptr, false);
    const GLsizei width = GLsizei(surface->GetWidth());
    const GLsizei height = GLsizei(surface->GetHeight());
    GLCalls().GenRenderbuffersEXT(1, &renderbuffer_);
    GLCalls().BindRenderbufferEXT(GL_RENDERBUFFER_EXT, renderbuffer_);
    const DWORD samples = surface->GetMultiSampleType();
    // Sample counts 0 and 1 mean ordinary storage. With 4 samples and the extension the storage is
    // multisampled; without the extension it falls back to single-sampled.
    if (GLCapsGet(kGLCapFramebufferMultisample) && samples >= 2)
        GLCalls().RenderbufferStorageMultisampleEXT(GL_RENDERBUFFER_EXT, GLsizei(samples), internalFormat, width,
                                                    height);
    else
        GLCalls().RenderbufferStorageEXT(GL_RENDERBUFFER_EXT, internalFormat, width, height);
    GLCalls().BindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
    // Without packed depth-stencil the main renderbuffer cannot hold stencil bits, so stencil gets
    // a second one of the same size.
    if (stencil_ && !GLCapsGet(kGLCapPackedDepthStencil)) {
        GLCalls().GenRenderbuffersEXT(1, &stencilRenderbuffer_);
        GLCalls().BindRenderbufferEXT(GL_RENDERBUFFER_EXT, stencilRenderbuffer_);
        GLCalls().RenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_STENCIL_INDEX8_EXT, width, height);
        GLCalls().BindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
    }
    return true;
}

// Expects the shared framebuffer to be bound already. A stencil format fills a second point from
// its separate renderbuffer if there is one, otherwise from the same image as the depth.
void TvrRenderTargetFBO::AttachAt(GLenum point) const
{
    if (textureTargetFlag_)
        GLCalls().FramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, point, textureTarget_, texture_, level_);
    else
        GLCalls().FramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, point, GL_RENDERBUFFER_EXT, renderbuffer_);
    if (!stencil_)
        return;
    if (stencilRenderbuffer_)
        GLCalls().FramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_STENCIL_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT,
                                             stencilRenderbuffer_);
    else if (!textureTargetFlag_)
        GLCalls().FramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_STENCIL_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT,
                                             renderbuffer_);
    else
        GLCalls().FramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_STENCIL_ATTACHMENT_EXT, textureTarget_, texture_,
                                          level_);
}

void TvrRenderTargetFBO::Attach(unsigned index)
{
    SharedState& s = Shared();
    GLenum drawBuffer;
    if (window_) {
        BindFramebuffer(s.device ? TvrDeviceGetDefaultFramebuffer(s.device) : 0);
        drawBuffer = attachment_;
    } else {
        // Colour slots are consecutive enums, so index 2 gives GL_COLOR_ATTACHMENT2_EXT. There is
        // one depth point, and index plays no part in it.
        const GLenum point = depth_ ? GLenum(GL_DEPTH_ATTACHMENT_EXT) : GLenum(GL_COLOR_ATTACHMENT0_EXT + index);
        drawBuffer = point;
        BindFramebuffer(s.framebuffer);
        AttachAt(point);
        // Attaching depth had to bind the shared framebuffer; if render target 0 is the window,
        // drawing must go back to the device's framebuffer.
        if (depth_)
            RebindDeviceFramebufferIfWindow();
    }
    // Depth has no entry in the draw buffer list. This runs after the bind because the list
    // applies to the bound framebuffer.
    if (s.drawBuffersSupported && !depth_)
        SetDrawBuffer(index, drawBuffer);
}

// Has nothing to undo for the window, which was never attached to the shared framebuffer.
void TvrRenderTargetFBO::Detach(unsigned index)
{
    if (window_)
        return;
    SharedState& s = Shared();
    const GLenum point = depth_ ? GLenum(GL_DEPTH_ATTACHMENT_EXT) : GLenum(GL_COLOR_ATTACHMENT0_EXT + index);
    BindFramebuffer(s.framebuffer);
    // Attaching renderbuffer 0 empties the point whether it held a renderbuffer or a texture.
    GLCalls().FramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, point, GL_RENDERBUFFER_EXT, 0);
    if (stencil_)
        GLCalls().FramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_STENCIL_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, 0);
    // Entry 0 keeps its value on detach, so reattaching a target there costs no draw buffer call;
    // higher slots go to GL_NONE so that nothing is drawn to an empty point.
    if (s.drawBuffersSupported && !depth_ && index != 0)
        SetDrawBuffer(index, GL_NONE);
    RebindDeviceFramebufferIfWindow();
}

// Static because no record is left to ask, so it clears both the depth and stencil points without
// knowing which were in use.
void TvrRenderTargetFBO::DetachDepth()
{
    SharedState& s = Shared();
    if (!s.framebuffer || !s.device)
        return;
    BindFramebuffer(s.framebuffer);
    GLCalls().FramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, 0);
    GLCalls().FramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_STENCIL_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, 0);
    RebindDeviceFramebufferIfWindow();
}

void TvrRenderTargetFBO::RebindDeviceFramebufferIfWindow()
{
    TvrDirect3DDevice* device = Shared().device;
    if (!device)
        return;
    TvrDirect3DSurface* target = TvrDeviceGetRenderTarget(device, 0);
    if (!target)
        return;
    const TvrRenderTargetFBO* record = target->GetRenderTargetFBO();
    // If target 0 has a record that is not the window, the shared framebuffer is the right one and
    // stays bound.
    if (!record || record->IsWindow())
        BindFramebuffer(TvrDeviceGetDefaultFramebuffer(device));
    // Gives back the reference obtained with the target; an early return added above this line
    // would leak it.
    target->Release();
}

// Checks no sizes: the destination must hold the whole level, which ReadPixels verifies before
// calling. The texture stays bound afterwards.
bool TvrRenderTargetFBO::ReadBack(void* destination, TvrFormat format) const
{
    if (!destination || !textureTargetFlag_ || window_)
        return false;
    GLenum pixelFormat = 0, type = 0;
    TvrFormatToGL(format, nullptr, &pixelFormat, &type, nullptr, nullptr, false);
    if (COpenGLStateCache* cache = GLGetStateCache())
        cache->BindTexture(textureTarget_, texture_, COpenGLStateCache::kActiveUnit);
    else
        GLCalls().BindTexture(textureTarget_, texture_);
    GLCalls().GetTexImage(textureTarget_, 0, pixelFormat, type, destination);
    return true;
}

// Needs a colour renderbuffer, which ReadPixels ensures before calling.
bool TvrRenderTargetFBO::ReadRenderbuffer(void* destination, uint32_t size, TvrFormat format, uint32_t width,
                                          uint32_t height) const
{
    uint32_t bytes = 0;
    GLenum pixelFormat = 0, type = 0;
    TvrFormatToGL(format, nullptr, &pixelFormat, &type, &bytes, nullptr, false);
    // The product is formed in 64 bits, since 65536 x 65536 would wrap to 0 in 32. A 4 x 4 image
    // at 4 bytes needs 64, so a size of 63 is refused.
    if (TvrFormatIsCompressed(format) || !bytes || uint64_t(width) * uint64_t(height) * bytes > size)
        return false;
    // Read through a framebuffer of its own, so the bound targets stay as they are.
    GLDispatch& gl = GLCalls();
    // The calls below bypass the state cache; putting the same binding back at the end keeps the
    // cache's record correct.
    const GLuint previous = GLuint(GLGetInteger(GL_FRAMEBUFFER_BINDING_EXT));
    GLuint framebuffer = 0;
    gl.GenFramebuffersEXT(1, &framebuffer);
    gl.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer);
    gl.FramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_RENDERBUFFER_EXT, renderbuffer_);
    const bool complete = gl.CheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT) == GL_FRAMEBUFFER_COMPLETE_EXT;
    if (complete) {
        gl.ReadBuffer(GL_COLOR_ATTACHMENT0_EXT);
        // Rows must be packed tightly to match the size check: three 16-bit pixels take 6 bytes,
        // but an alignment of 4 would write 8. GL's default of 4 is restored afterwards.
        gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
        gl.ReadPixels(0, 0, GLsizei(width), GLsizei(height), pixelFormat, type, destination);
        gl.PixelStorei(GL_PACK_ALIGNMENT, 4);
    }
    gl.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, previous);
    gl.DeleteFramebuffersEXT(1, &framebuffer);
    return complete;
}

// Sends colour renderbuffers to ReadRenderbuffer and textures to ReadBack. Window targets and
// depth renderbuffers give false.
bool TvrRenderTargetFBO::ReadPixels(void* destination, uint32_t size, TvrFormat format, uint32_t width,
                                    uint32_t height) const
{
    if (destination && !textureTargetFlag_ && !window_ && !depth_ && renderbuffer_)
        return ReadRenderbuffer(destination, size, format, width, height);
    if (!destination || !textureTargetFlag_ || window_)
        return false;
    // glGetTexImage writes the whole level: make sure it fits.
    GLint levelWidth = 0, levelHeight = 0;
    if (COpenGLStateCache* cache = GLGetStateCache())
        cache->BindTexture(textureTarget_, texture_, COpenGLStateCache::kActiveUnit);
    else
        GLCalls().BindTexture(textureTarget_, texture_);
    // The level's real size decides, not the width and height passed in: an 8 x 8 level at 4 bytes
    // needs 256 bytes even if the caller says 4 x 4.
    GLCalls().GetTexLevelParameteriv(textureTarget_, 0, GL_TEXTURE_WIDTH, &levelWidth);
    GLCalls().GetTexLevelParameteriv(textureTarget_, 0, GL_TEXTURE_HEIGHT, &levelHeight);
    uint32_t bytes = 0;
    TvrFormatToGL(format, nullptr, nullptr, nullptr, &bytes, nullptr, false);
    if (TvrFormatIsCompressed(format) || uint64_t(levelWidth) * uint64_t(levelHeight) * bytes > size)
        return false;
    return ReadBack(destination, format);
}

GLuint TvrRenderTargetFBO::GetSharedFramebuffer()
{
    return Shared().framebuffer;
}

TvrDirect3DDevice* TvrRenderTargetFBO::GetDevice()
{
    return Shared().device;
}

const std::vector<GLenum>& TvrRenderTargetFBO::GetDrawBufferList()
{
    return Shared().drawBuffers;
}

bool TvrRenderTargetFBO::DrawBuffersSupported()
{
    return Shared().drawBuffersSupported;
}

// Ignores a device other than the remembered one, so destroying a second device leaves the shared
// state alone. Makes no GL calls.
void TvrRenderTargetFBO::ForgetDevice(const TvrDirect3DDevice* device)
{
    if (device && Shared().device == device)
        Shared() = SharedState();
}

void TvrRenderTargetFBO::ResetForTesting()
{
    Shared() = SharedState();
}

} // namespace Tevra
