#pragma once

#include "Tevra/Source/Direct3D/GLDispatch.h"
#include "Tevra/Source/Direct3D/TvrFormat.h"

#include <cstdint>
#include <vector>

namespace Tevra {

class TvrDirect3DDevice;
class TvrDirect3DSurface;

// Where a render-target or depth surface's pixels live (a texture level, a
// renderbuffer of its own, or the window's back buffer) and how they are
// attached to the one framebuffer object all targets share.
class TvrRenderTargetFBO {
public:
    TvrRenderTargetFBO();
    virtual ~TvrRenderTargetFBO();
    TvrRenderTargetFBO(const TvrRenderTargetFBO&) = delete;
    TvrRenderTargetFBO& operator=(const TvrRenderTargetFBO&) = delete;

    bool Init(TvrDirect3DSurface* surface, GLuint texture, GLenum textureTarget, bool window, GLint level);
    void Attach(unsigned index);
    void Detach(unsigned index);
    // The device's depth-stencil surface became null.
    static void DetachDepth();
    // Reads a texture target's level 0 into memory.
    bool ReadBack(void* destination, TvrFormat format) const;
    // A texture level's pixels, or a colour renderbuffer's (width x height),
    // bottom row first; false when they do not fit `size` bytes.
    bool ReadPixels(void* destination, uint32_t size, TvrFormat format, uint32_t width, uint32_t height) const;

    bool IsTexture() const { return textureTargetFlag_; }
    bool IsDepth() const { return depth_; }
    bool HasStencil() const { return stencil_; }
    bool IsWindow() const { return window_; }
    GLenum GetAttachment() const { return attachment_; }
    GLenum GetTextureTarget() const { return textureTarget_; }
    GLuint GetTexture() const { return texture_; }
    GLint GetLevel() const { return level_; }
    GLuint GetRenderbuffer() const { return renderbuffer_; }
    GLuint GetStencilRenderbuffer() const { return stencilRenderbuffer_; }

    // Process-wide state.
    static GLuint GetSharedFramebuffer();
    static TvrDirect3DDevice* GetDevice();
    static const std::vector<GLenum>& GetDrawBufferList();
    static bool DrawBuffersSupported();
    // A device going away takes the shared framebuffer with its context.
    static void ForgetDevice(const TvrDirect3DDevice* device);
    static void ResetForTesting();

private:
    bool ReadRenderbuffer(void* destination, uint32_t size, TvrFormat format, uint32_t width, uint32_t height) const;
    // Binds the device's own framebuffer when its render target 0 is absent,
    // not a framebuffer target or the window.
    static void RebindDeviceFramebufferIfWindow();
    void AttachAt(GLenum point) const;

    bool textureTargetFlag_ = false;
    bool depth_ = false;
    bool stencil_ = false;
    bool window_ = false;
    GLenum attachment_ = GL_AUX1;
    GLenum textureTarget_ = GL_TEXTURE_1D;
    GLuint texture_ = 0;
    GLint level_ = 0;
    GLuint renderbuffer_ = 0;
    GLuint stencilRenderbuffer_ = 0;
};

// The attachment point of the window's back buffer.
inline constexpr GLenum kTvrWindowAttachment = GL_BACK_LEFT;

} // namespace Tevra
