#pragma once

#include "Tevra/Source/Direct3D/GLDispatch.h"
#include "Tevra/Source/Direct3D/TvrFormat.h"
#include "Tevra/Source/Direct3D/TvrRenderTargetMethod.h"
#include "Tevra/Source/Direct3D/TvrDirect3DSurface.h"
#include "platform/foundation/strings/CString.h"

#include <cstdint>
#include <vector>

class COpenGLContext;

namespace Tevra {

// The OpenGL side of the 2-D, cube and volume textures: the texture object,
// one surface per level and face, the mask of changed levels and the upload
// that turns surface memory into OpenGL images.
class TvrDirect3DTexture : public Pellum::IUnknown, public TvrSurfaceContainer {
public:
    enum Kind : uint32_t {
        kKindNone = 0,
        kKind2D = 1,
        kKindRenderTarget = 2,
        kKindDepthStencil = 3,
        kKindCube = 4,
        kKindVolume = 5,
        kKindCubeRenderTarget = 6,
        kKindCubeDepthStencil = 7,
    };
    static constexpr int kNoUnit = -1;

    TvrDirect3DTexture(TvrDirect3DDevice* device, DWORD resourceType, DWORD usage, D3DFORMAT format, DWORD pool);
    ~TvrDirect3DTexture() override;

    // A level's surface, holding no reference yet; null when it cannot be made.
    virtual TvrDirect3DSurface9* CreateSurface(uint32_t width, uint32_t height, uint32_t level) = 0;

    // Chooses the target and the level count and makes the surfaces; false
    // when a surface could not be made.
    bool Init(uint32_t width, uint32_t height, uint32_t levels, Kind kind, TvrFormat format);

    // The OpenGL name, uploading first what changed.
    GLuint GetGLTexture(int unit = kNoUnit);
    // The name GetGLTexture gives without uploading, or 0 when an upload is due.
    GLuint UploadedName() const
    {
        const bool clean = dirtyMask_ == 0 || format_ == kTvrFormatP8;
        return clean && (!renderTarget_ || TvrGetRenderTargetMethod() == kTvrRenderTargetFBO) ? name_ : 0;
    }
    void Upload(int unit = kNoUnit);
    // Sends the P8 levels again through a palette of 256 colours.
    void UpdatePalette(uint32_t key, const uint32_t* palette);

    TvrDirect3DSurface9* GetSurface(uint32_t level) const;
    TvrDirect3DSurface9* GetCubeSurface(uint32_t face, uint32_t level) const;

    Kind GetKind() const { return kind_; }
    TvrFormat GetFormat() const { return format_; }
    uint32_t GetWidth() const { return width_; }
    uint32_t GetHeight() const { return height_; }
    GLenum GetGLTarget() const { return target_; }
    GLuint GetGLName() const { return name_; }
    uint32_t GetLevelCount() const { return levelCount_; }
    uint32_t GetFaceCount() const { return faceCount_; }
    bool IsRenderTarget() const { return renderTarget_; }
    bool IsDepthStencil() const { return depthStencil_; }
    bool IsFramebufferBacked() const { return framebufferBacked_; }
    bool NeedsResample() const { return resample_; }
    bool IsRestrictedNPOT() const { return restrictedNPOT_; }
    bool IsSRGB() const { return sRGB_; }
    uint32_t GetDirtyMask() const { return dirtyMask_; }
    const CString& GetDebugName() const { return debugName_; }
    void SetVolumeDepth(uint32_t depth) { volumeDepth_ = depth; }
    uint32_t GetVolumeDepth() const { return volumeDepth_; }
    bool IsRectangleTexture() const { return target_ == GL_TEXTURE_RECTANGLE_ARB; }
    bool NeedsClampedAddressing() const { return restrictedNPOT_ || IsRectangleTexture(); }
    void SetRendered(bool rendered) { rendered_ = rendered; }
    // The root context of the current display, or null without a device.
    COpenGLContext* GetSharedContext() const;

    TvrDirect3DDevice* GetTextureDevice() const { return device_.Get(); }
    DWORD GetResourceType() const { return resourceType_; }
    DWORD GetUsage() const { return usage_; }
    D3DFORMAT GetD3DFormat() const { return d3dFormat_; }
    DWORD GetPool() const { return pool_; }

    // The surface's view of its container.
    GLuint GetContainerGLTexture() override { return GetGLTexture(kNoUnit); }
    GLenum GetContainerGLTarget() override { return target_; }
    bool GetRenderedFlag() override { return rendered_; }
    void ClearRenderedFlag() override { rendered_ = false; }
    Pellum::IUnknown* GetCountedContainer() override { return this; }

private:
    bool IsCube() const { return cube_; }
    GLenum FaceTarget(uint32_t face) const;
    void AllocateEmpty();
    void UploadSurfaces(bool existing);
    void SetParameters();

    Kind kind_ = kKindNone;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    bool renderTarget_ = false;
    bool depthStencil_ = false;
    bool rendered_ = false;
    bool cube_ = false;
    bool volume_ = false;
    bool framebufferBacked_ = false;
    bool resample_ = false;
    GLuint name_ = 0;
    bool uploading_ = false;
    uint32_t dirtyMask_ = 0;
    GLenum target_ = GL_TEXTURE_2D;
    TvrFormat format_ = 0;
    uint32_t faceCount_ = 1;
    uint32_t levelCount_ = 0;
    uint32_t volumeDepth_ = 1;
    std::vector<TvrDirect3DSurface9*> surfaces_;
    GLenum wrapS_ = GL_CLAMP_TO_EDGE;
    GLenum wrapT_ = GL_CLAMP_TO_EDGE;
    bool sRGB_ = false;
    bool restrictedNPOT_ = false;
    TvrDeviceReference device_;
    DWORD resourceType_;
    DWORD usage_;
    D3DFORMAT d3dFormat_;
    DWORD pool_;
    CString debugName_;
};

// Whether a size is a power of two (0 is not).
inline bool TvrIsPowerOfTwo(uint32_t value) { return value && !(value & (value - 1)); }

} // namespace Tevra
