#pragma once

#include "Tevra/Source/Direct3D/GLDispatch.h"
#include "Tevra/Source/Direct3D/TvrDirect3DObject.h"
#include "Tevra/Source/Direct3D/TvrResourceMethods.h"
#include "Tevra/Source/Direct3D/TvrFormat.h"
#include "host/qd/CGGeometry.h"
#include "platform/foundation/strings/CData.h"
#include "platform/media/images/CImageBuffer.h"

class CCursor;

#include <cstdint>
#include <memory>

class COpenGLContext;
struct SDL_Window;

namespace Tevra {

class TvrRenderTargetFBO;

// What a surface asks of the texture that holds it.
class TvrSurfaceContainer {
public:
    virtual ~TvrSurfaceContainer() = default;
    // The container's OpenGL texture name and target (0 when none yet).
    virtual GLuint GetContainerGLTexture() = 0;
    virtual GLenum GetContainerGLTarget() = 0;
    // Whether OpenGL drew into the container since the flag was cleared.
    virtual bool GetRenderedFlag() = 0;
    virtual void ClearRenderedFlag() = 0;
    // The object the published references of the surface count on (a
    // texture lives while any of its surfaces is held); null for none.
    virtual Pellum::IUnknown* GetCountedContainer() { return nullptr; }
};

// The surface's implementation part: one 2-D image in client memory or, for
// render targets and depth buffers, in OpenGL.
class TvrDirect3DSurface : public Pellum::IUnknown {
public:
    enum Kind : uint32_t {
        kKindData = 0,          // vertex or index data formats
        kKindMemory = 1,
        kKindRenderTarget = 2,
        kKindDepth = 3,
    };

    TvrDirect3DSurface(TvrDirect3DDevice* device, bool renderTarget, bool attachmentFlag,
                       TvrSurfaceContainer* container);
    ~TvrDirect3DSurface() override;
    TvrDirect3DSurface(const TvrDirect3DSurface&) = delete;
    TvrDirect3DSurface& operator=(const TvrDirect3DSurface&) = delete;

    virtual DWORD GetMultiSampleType() { return 0; }

    // False for the depth codes 43-51, or when the size or format cannot be
    // stored (storage then stays empty).
    bool InitColourSurface(uint32_t width, uint32_t height, uint32_t pitch, TvrFormat format, bool renderTarget);
    // False unless the format is 43-51.
    bool InitDepthSurface(uint32_t width, uint32_t height, TvrFormat format);

    TvrDirect3DDevice* GetDevice() const { return device_.Get(); }
    TvrFormat GetFormat() const { return format_; }
    uint32_t GetWidth() const { return width_; }
    uint32_t GetHeight() const { return height_; }
    uint32_t GetPitch() const { return pitch_; }
    uint32_t GetBytesPerPixel() const { return bytesPerPixel_; }
    uint32_t GetLevel() const { return level_; }
    void SetLevel(uint32_t level) { level_ = level; }
    Kind GetKind() const { return kind_; }
    bool IsRenderTargetSurface() const { return kind_ == kKindRenderTarget; }
    bool IsDepthSurface() const { return kind_ == kKindDepth; }
    bool UsesMemory() const { return usesMemory_; }
    bool HasAlpha() const { return hasAlpha_; }
    TvrSurfaceContainer* GetContainerObject() const { return container_; }
    // A container going away detaches the surfaces that outlive it.
    void SetContainerObject(TvrSurfaceContainer* container) { container_ = container; }
    TvrRenderTargetFBO* GetRenderTargetFBO() const { return fbo_.get(); }
    CData& GetStorage() { return storage_; }

    bool HasDirtyRect() const { return dirty_; }
    CGRect GetDirtyRect() const { return dirtyRect_; }
    void SetDirtyMaskTarget(uint32_t* mask, uint32_t level);
    void UnionDirtyRect(const CGRect& rect);
    void SetDirty(bool dirty);

    SDL_Window* GetRenderWindow() const { return renderWindow_; }
    void SetRenderWindow(SDL_Window* window) { renderWindow_ = window; }
    COpenGLContext* GetRenderContext() const { return renderContext_; }
    // The surface takes the context (destroyed with it) and stops using memory.
    void AttachRenderContext(COpenGLContext* context);
    void AttachRenderTargetFBO(unsigned index);
    void DetachRenderTargetFBO(unsigned index);

    bool HasPaletteKey(uint32_t key) const { return key != 0 && key == paletteKey_; }
    // The storage at an offset; a render target reads its image back first.
    // Null for other kinds and for memory surfaces without storage.
    uint8_t* GetDataPointer(uint32_t offset);
    // The 32-bit image (image code 11) built from the pixels, or null.
    CImageBuffer* GetConvertedImage();
    // The cursor made from the pixels on first use, kept with the surface;
    // null when no image can be made.
    CCursor* GetCursor(const float hotSpot[2]);
    CImageBuffer* ConvertPalettedImage(uint32_t key, const uint32_t* palette, bool force);
    void DiscardConvertedImage() { convertedValid_ = false; }
    // Compresses uncompressed pixels into this DXT surface's storage.
    void CompressDXT(const void* source, uint32_t sourcePitch, TvrFormat sourceFormat, uint32_t width,
                     uint32_t height);
    // Decompresses DXT1/3/5 storage into the 32-bit image.
    bool DecompressDXT();

    // Bytes of storage the surface's pixels need.
    uint32_t StorageSize() const;
    // Makes sure the storage holds StorageSize bytes (zeroed when surfaces are
    // cleared on creation).
    bool EnsureStorage();

    // The OpenGL texture a drawn copy keeps for this surface as its source.
    GLuint cachedTexture = 0;
    uint32_t cachedTextureWidth = 0;
    uint32_t cachedTextureHeight = 0;
    bool clientStorageInUse = false;

    // Deletes the cached texture (through the state cache when there is one).
    void ReleaseCachedTexture();
    // Waits until OpenGL no longer reads the storage as client storage.
    void WaitForClientStorage();

    // The process-wide client-storage setting (read with the first surface).
    static bool GetClientStorageSetting();
    static void ResetClientStorageSettingForTesting();

private:
    bool EnsureConvertedImage();
    // Under the framebuffer-object method, the record of a render-target or depth surface.
    void CreateRenderTargetFBO();

    TvrDeviceReference device_;
    Kind kind_ = kKindMemory;
    TvrFormat format_ = 0;
    TvrSurfaceContainer* container_ = nullptr;
    std::unique_ptr<TvrRenderTargetFBO> fbo_;
    bool renderTarget_ = false;
    bool attachmentFlag_ = false;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    uint32_t level_ = 0;
    CData storage_;
    uint32_t pitch_ = 0;
    uint32_t bytesPerPixel_ = 0;
    bool usesMemory_ = false;
    bool dirty_ = false;
    CGRect dirtyRect_ = {};
    bool hasAlpha_ = false;
    CData conversion_;
    CImageBuffer convertedImage_;
    bool convertedValid_ = false;
    std::unique_ptr<CCursor> cursor_;
    uint32_t paletteKey_ = 0;
    SDL_Window* renderWindow_ = nullptr;
    COpenGLContext* renderContext_ = nullptr;
    uint32_t* dirtyMask_ = nullptr;
    uint32_t dirtyBit_ = 0;
};

// The published surface: the implementation part, then the interface part,
// then the description its creator supplied.
class TvrDirect3DSurface9 : public TvrDirect3DSurface,
                            public TvrFixedResourceMethods<IDirect3DSurface9, kTvrSurfaceAnswers> {
public:
    TvrDirect3DSurface9(TvrDirect3DDevice* device, const D3DSURFACE_DESC& desc, uint32_t level, bool renderTarget,
                        bool attachmentFlag, TvrSurfaceContainer* container);
    ~TvrDirect3DSurface9() override = default;

    // Whether construction gave the surface usable pixels (or an OpenGL image).
    bool IsValid() const { return valid_; }

    // Published references count on the container while there is one, as
    // Direct3D's do; the emulation's own holds use the implementation part's
    // count (TvrDirect3DSurface::AddRef and Release).
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT QueryInterface(REFIID iid, void** out) override { return TvrDirect3DSurface::QueryInterface(iid, out); }
    DWORD GetMultiSampleType() override { return desc_.MultiSampleType; }

    HRESULT GetDevice(IDirect3DDevice9** device) override;
    HRESULT GetContainer(REFIID, void**) override { return D3DERR_INVALIDCALL; }
    HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
    HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect() override;
    HRESULT GetDC(HDC*) override { return D3DERR_INVALIDCALL; }
    HRESULT ReleaseDC(HDC) override { return D3DERR_INVALIDCALL; }

    const D3DSURFACE_DESC& Desc() const { return desc_; }

private:
    D3DSURFACE_DESC desc_;
    bool valid_ = false;
};

// Surfaces larger than this on a side are refused.
inline constexpr uint32_t kTvrMaxSurfaceSide = 16384;

} // namespace Tevra
