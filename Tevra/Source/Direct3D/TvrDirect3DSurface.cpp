/*
 * Backs a Direct3D 9 surface with either a block of system memory or an OpenGL render target, and
 * tracks which part of it has changed. Initialisation picks the kind of surface from the format
 * and flags, and that kind later decides where a pixel pointer comes from. A lock hands out such a
 * pointer and widens the dirty rectangle, and an unlock pushes dirty render targets back to
 * OpenGL. Conversion to 32-bit pixels goes through one separate buffer, shared by the palette, DXT
 * and cursor paths. The Direct3D 9 class at the end checks arguments and forwards reference
 * counts, leaving pixel work to the base class.
 */
#include "Tevra/Source/Direct3D/TvrDirect3DSurface.h"

#include "Tevra/Source/Direct3D/COpenGLContext.h"
#include "Tevra/Source/Direct3D/COpenGLStateCache.h"
#include "Tevra/Source/Direct3D/OpenGLUtil.h"
#include "Tevra/Source/Direct3D/TvrDirect3DDevice.h"
#include "Tevra/Source/Direct3D/TvrDXT.h"
#include "Tevra/Source/Direct3D/TvrRenderTargetFBO.h"
#include "Tevra/Source/Direct3D/TvrRenderTargetMethod.h"
#include "Tevra/Source/Direct3D/TvrSettings.h"
#include "Tevra/Source/Direct3D/TvrSurfaceCopy.h"
#include "Tevra/Source/Direct3D/TvrSystem.h"
#include "Tevra/Source/DirectInput/CCursor.h"
#include "platform/media/images/CImage.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Tevra {

namespace {

bool g_clientStorageRead = false;
bool g_clientStorage = false;

// Gives the smallest rectangle that holds both inputs, so it may cover pixels in neither: (0,0)
// size 4x4 joined with (8,8) size 4x4 gives (0,0) size 12x12.
CGRect Union(const CGRect& a, const CGRect& b)
{
    const float left = std::min(a.origin.x, b.origin.x);
    const float top = std::min(a.origin.y, b.origin.y);
    const float right = std::max(a.origin.x + a.size.width, b.origin.x + b.size.width);
    const float bottom = std::max(a.origin.y + a.size.height, b.origin.y + b.size.height);
    return CGRectMake(left, top, right - left, bottom - top);
}

} // namespace

bool TvrDirect3DSurface::GetClientStorageSetting()
{
    if (!g_clientStorageRead) {
        g_clientStorageRead = true;
        // The extension test supplies the starting value, and the config call receives its address
        // so that a setting can replace it. The result is kept for the whole process until the
        // testing reset clears it.
        g_clientStorage = GLIsExtensionSupported("GL_APPLE_client_storage");
        TvrReadConfigBool("EnableTextureClientStorage", &g_clientStorage);
    }
    return g_clientStorage;
}

void TvrDirect3DSurface::ResetClientStorageSettingForTesting()
{
    g_clientStorageRead = false;
    g_clientStorage = false;
}

TvrDirect3DSurface::TvrDirect3DSurface(TvrDirect3DDevice* device, bool renderTarget, bool attachmentFlag,
                                       TvrSurfaceContainer* container)
    : device_(device), container_(container), renderTarget_(renderTarget), attachmentFlag_(attachmentFlag)
{
    GetClientStorageSetting();
}

TvrDirect3DSurface::~TvrDirect3DSurface()
{
    ReleaseCachedTexture();
    if (renderContext_) {
        // The device must drop its reference to the context before the context is destroyed, or it
        // would be left with a dangling pointer.
        if (device_.Get())
            TvrDeviceForgetContext(device_.Get(), renderContext_);
        GLDestroyContext(renderContext_);
        renderContext_ = nullptr;
    }
    fbo_.reset();
    SetDirtyMaskTarget(nullptr, 0);
}

// Zero means that the surface cannot have storage, and callers treat it as failure. DXT1 takes
// half a byte per pixel and DXT2 to DXT5 a whole one, so 256x256 needs 32768 or 65536 bytes.
// Products are formed in 64 bits before being narrowed.
uint32_t TvrDirect3DSurface::StorageSize() const
{
    if (format_ == kTvrFormatDXT1)
        return uint32_t(uint64_t(width_) * height_ / 2);
    if (format_ >= kTvrFormatDXT2 && format_ <= kTvrFormatDXT5)
        return uint32_t(uint64_t(width_) * height_);
    if (TvrFormatIsCompressed(format_))
        return 0;
    return uint32_t(uint64_t(pitch_) * height_);
}

bool TvrDirect3DSurface::EnsureStorage()
{
    const uint32_t size = StorageSize();
    if (!size)
        return false;
    return storage_.EnsureSize(size, TvrGetClearSurfacesOnCreate() != 0);
}

bool TvrDirect3DSurface::InitColourSurface(uint32_t width, uint32_t height, uint32_t pitch, TvrFormat format,
                                           bool renderTarget)
{
    if (TvrFormatIsDepth(format))
        return false;
    format_ = format;
    if (TvrFormatIsCompressed(format)) {
        // DXT data comes in 4x4 blocks, so a 1x1 mip level is held as 4x4. The enlarged size is
        // what the surface reports from then on.
        width = std::max<uint32_t>(width, 4);
        height = std::max<uint32_t>(height, 4);
    }
    width_ = width;
    height_ = height;
    if (renderTarget) {
        kind_ = kKindRenderTarget;
        usesMemory_ = false;
        // A new render target starts out wholly dirty. The fields are set directly, so the shared
        // dirty mask is not touched.
        dirty_ = true;
        dirtyRect_ = CGRectMake(0, 0, float(width), float(height));
    } else {
        kind_ = kKindMemory;
        usesMemory_ = true;
    }
    hasAlpha_ = TvrFormatHasAlpha(format);
    bytesPerPixel_ = TvrFormatBytesPerPixel(format);
    // For DXT this is the average number of bytes per pixel row, not per block row, so that pitch
    // times height equals the storage size: 64 pixels of DXT1 give 32. LockRect works out the
    // block-row pitch separately.
    if (pitch)
        pitch_ = pitch;
    else if (format == kTvrFormatDXT1)
        pitch_ = width / 2;
    else if (format >= kTvrFormatDXT2 && format <= kTvrFormatDXT5)
        pitch_ = width;
    else if (TvrFormatIsCompressed(format))
        pitch_ = 0;
    else
        pitch_ = width * bytesPerPixel_;

    // An unknown format or an absurd size is refused rather than left without pixels.
    const bool known = format != kTvrFormatUnknown && (bytesPerPixel_ != 0 || TvrFormatIsDXT(format));
    if (!known || width == 0 || height == 0 || width > kTvrMaxSurfaceSide || height > kTvrMaxSurfaceSide)
        return false;
    // Has to follow the format, size and pitch assignments, since StorageSize reads all of them.
    if (usesMemory_ && !EnsureStorage())
        return false;
    if (renderTarget)
        CreateRenderTargetFBO();
    return true;
}

bool TvrDirect3DSurface::InitDepthSurface(uint32_t width, uint32_t height, TvrFormat format)
{
    if (!TvrFormatIsDepth(format))
        return false;
    format_ = format;
    width_ = width;
    height_ = height;
    usesMemory_ = false;
    dirty_ = true;
    dirtyRect_ = CGRectMake(0, 0, float(width), float(height));
    // Relies on the order of the format enumeration: depth formats up to D24X4S4 count as depth,
    // and later ones as data. Neither kind has memory, so GetDataPointer returns null for both.
    kind_ = format <= kTvrFormatD24X4S4 ? kKindDepth : kKindData;
    bytesPerPixel_ = TvrFormatBytesPerPixel(format);
    pitch_ = width * bytesPerPixel_;
    if (width == 0 || height == 0 || width > kTvrMaxSurfaceSide || height > kTvrMaxSurfaceSide)
        return false;
    if (renderTarget_)
        CreateRenderTargetFBO();
    return true;
}

void TvrDirect3DSurface::CreateRenderTargetFBO()
{
    // With any other method fbo_ stays null, which is why attach and detach test it first.
    if (TvrGetRenderTargetMethod() != kTvrRenderTargetFBO)
        return;
    fbo_ = std::make_unique<TvrRenderTargetFBO>();
    const GLuint texture = container_ ? container_->GetContainerGLTexture() : 0;
    const GLenum target = container_ ? container_->GetContainerGLTarget() : 0;
    fbo_->Init(this, texture, target, attachmentFlag_, GLint(level_));
}

void TvrDirect3DSurface::SetDirtyMaskTarget(uint32_t* mask, uint32_t level)
{
    dirtyMask_ = mask;
    // Each level owns one bit, so level 3 sets 0x8. Levels 32 apart share a bit. The mask belongs
    // to the caller and must outlive this link, or be unlinked by passing null.
    dirtyBit_ = mask ? (1u << (level % 32)) : 0;
}

void TvrDirect3DSurface::UnionDirtyRect(const CGRect& rect)
{
    // Marking a surface clean leaves the old rectangle in place, so it may only be merged while
    // dirty_ is set; otherwise stale areas would come back.
    dirtyRect_ = dirty_ ? Union(dirtyRect_, rect) : rect;
    dirty_ = true;
    if (dirtyMask_)
        *dirtyMask_ |= dirtyBit_;
}

void TvrDirect3DSurface::SetDirty(bool dirty)
{
    if (dirty) {
        UnionDirtyRect(CGRectMake(0, 0, float(width_), float(height_)));
    } else {
        dirty_ = false;
        if (dirtyMask_)
            *dirtyMask_ &= ~dirtyBit_;
    }
}

void TvrDirect3DSurface::AttachRenderContext(COpenGLContext* context)
{
    // The destructor destroys this context, so the caller must not destroy it as well.
    renderContext_ = context;
    usesMemory_ = false;
}

void TvrDirect3DSurface::AttachRenderTargetFBO(unsigned index)
{
    if (fbo_)
        fbo_->Attach(index);
}

void TvrDirect3DSurface::DetachRenderTargetFBO(unsigned index)
{
    if (fbo_)
        fbo_->Detach(index);
}

void TvrDirect3DSurface::ReleaseCachedTexture()
{
    if (!cachedTexture)
        return;
    // Deleting through the state cache, when there is one, lets it learn that the name is gone;
    // OpenGL may hand the same name out again for another texture.
    if (COpenGLStateCache* cache = GLGetStateCache())
        cache->DeleteTexture(cachedTexture);
    else
        GLCalls().DeleteTextures(1, &cachedTexture);
    cachedTexture = 0;
    cachedTextureWidth = cachedTextureHeight = 0;
}

void TvrDirect3DSurface::WaitForClientStorage()
{
    // OpenGL copies client pixels at upload here, so there is nothing to wait for.
    clientStorageInUse = false;
}

uint8_t* TvrDirect3DSurface::GetDataPointer(uint32_t offset)
{
    if (kind_ == kKindMemory && storage_.GetSize()) {
        if (clientStorageInUse)
            WaitForClientStorage();
        if (offset >= storage_.GetSize())
            return nullptr;
        return static_cast<uint8_t*>(storage_.GetPtr(offset));
    }
    if (kind_ == kKindRenderTarget)
        return static_cast<uint8_t*>(ReadBackRenderTarget(this));
    return nullptr;
}

bool TvrDirect3DSurface::EnsureConvertedImage()
{
    if (!width_ || !height_)
        return false;
    const uint64_t bytes = uint64_t(width_) * height_ * 4;
    // The 64-bit product catches sizes that would wrap: 32768x32768 at 4 bytes is 4294967296, one
    // more than the limit.
    if (bytes > 0xFFFFFFFFu || !conversion_.EnsureSize(uint32_t(bytes)))
        return false;
    // Repeated on every call because growing the buffer may have moved it.
    convertedImage_.Set(width_, height_, kPixelFormatARGB32, width_ * 4, conversion_.GetPtr());
    return true;
}

CCursor* TvrDirect3DSurface::GetCursor(const float hotSpot[2])
{
    // The first successful call fixes both image and hot spot; later calls return the same cursor
    // whatever they pass. Failures are not cached, so the next call tries again.
    if (cursor_)
        return cursor_.get();
    CImageBuffer* converted = GetConvertedImage();
    if (!converted)
        return nullptr;
    CImage image(0, 0, 32, 1);
    if (image.CreateFromImageBuffer(*converted) != 0)
        return nullptr;
    cursor_ = std::make_unique<CCursor>(image, hotSpot, nullptr);
    return cursor_.get();
}

CImageBuffer* TvrDirect3DSurface::GetConvertedImage()
{
    if (!EnsureConvertedImage())
        return nullptr;
    if (kind_ == kKindRenderTarget)
        ReadBackRenderTarget(this);
    if (kind_ == kKindData)
        return &convertedImage_;
    if (TvrFormatIsCompressed(format_)) {
        DecompressDXT();
    } else if (format_ == kTvrFormatP8) {
        // Palette indices have no colour by themselves, so the image is opaque white until
        // ConvertPalettedImage has recorded a nonzero key. After that, the colours it wrote are
        // left alone.
        if (paletteKey_ == 0)
            convertedImage_.Fill(0xFFFFFFFFu);
    } else {
        if (TvrFormatRowConversionCode(format_) && storage_.GetSize() >= StorageSize() && StorageSize()) {
            const uint8_t* source = static_cast<const uint8_t*>(storage_.GetPtr());
            for (uint32_t y = 0; y < height_; ++y)
                TvrConvertRowTo32(source + size_t(y) * pitch_, format_, width_,
                                  reinterpret_cast<uint32_t*>(convertedImage_.GetPixelAddress(0, y)));
        }
    }
    convertedValid_ = true;
    return &convertedImage_;
}

CImageBuffer* TvrDirect3DSurface::ConvertPalettedImage(uint32_t key, const uint32_t* palette, bool force)
{
    if (!EnsureConvertedImage())
        return nullptr;
    // The key stands for the palette contents. A caller that changes palette entries or pixels
    // under the same key must pass force, or it gets the earlier image.
    if (key == paletteKey_ && !force && convertedValid_)
        return &convertedImage_;
    // The key and valid flag stay as they were, so this return does not count as a finished
    // conversion.
    if (!palette || storage_.GetSize() < uint64_t(pitch_) * height_)
        return &convertedImage_;
    const uint8_t* source = static_cast<const uint8_t*>(storage_.GetPtr());
    for (uint32_t y = 0; y < height_; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(convertedImage_.GetPixelAddress(0, y));
        // Indices are bytes, so the palette needs an entry for every value from 0 to 255 that the
        // pixels use.
        for (uint32_t x = 0; x < width_; ++x)
            row[x] = palette[source[size_t(y) * pitch_ + x]];
    }
    paletteKey_ = key;
    convertedValid_ = true;
    return &convertedImage_;
}

bool TvrDirect3DSurface::DecompressDXT()
{
    if (!EnsureConvertedImage() || storage_.GetSize() < StorageSize() || !StorageSize())
        return false;
    return TvrDecompressDXT(format_, storage_.GetPtr(), width_, height_,
                            static_cast<uint32_t*>(convertedImage_.GetBaseAddress()));
}

void TvrDirect3DSurface::CompressDXT(const void* source, uint32_t sourcePitch, TvrFormat sourceFormat,
                                     uint32_t width, uint32_t height)
{
    if (!source || !width || !height)
        return;
    // Only the storage is rounded up to a whole block; the compressor gets the true size. A 2x2
    // DXT1 image reserves 4 * 4 / 2 = 8 bytes, one block.
    const uint32_t w = std::max<uint32_t>(width, 4);
    const uint32_t h = std::max<uint32_t>(height, 4);
    const uint64_t size = format_ == kTvrFormatDXT1 ? uint64_t(w) * h / 2 : uint64_t(w) * h;
    if (!TvrFormatIsDXT(format_) || format_ == kTvrFormatDXT2 || format_ == kTvrFormatDXT4)
        return;
    if (size > 0xFFFFFFFFu || !storage_.EnsureSize(uint32_t(size)))
        return;
    uint32_t setting = 0;
    const bool present = TvrReadConfigDWORD("DXTCompressionSetting", &setting);
    // Passing -1 tells the compressor that no setting was found, which keeps that case apart from
    // a stored 0.
    TvrCompressDXT(format_, source, sourcePitch, sourceFormat, width, height, storage_.GetPtr(),
                   present ? int(setting) : -1);
}

ULONG TvrDirect3DSurface9::AddRef()
{
    // A surface inside a counted container shares the container's count, so holding the surface
    // keeps the container alive. Release must choose the same path, or the two counts drift apart.
    if (TvrSurfaceContainer* container = GetContainerObject())
        if (Pellum::IUnknown* counted = container->GetCountedContainer())
            return counted->AddRef();
    return TvrDirect3DSurface::AddRef();
}

ULONG TvrDirect3DSurface9::Release()
{
    if (TvrSurfaceContainer* container = GetContainerObject())
        if (Pellum::IUnknown* counted = container->GetCountedContainer())
            return counted->Release();
    return TvrDirect3DSurface::Release();
}

TvrDirect3DSurface9::TvrDirect3DSurface9(TvrDirect3DDevice* device, const D3DSURFACE_DESC& desc, uint32_t level,
                                         bool renderTarget, bool attachmentFlag, TvrSurfaceContainer* container)
    : TvrDirect3DSurface(device, renderTarget, attachmentFlag, container), desc_(desc)
{
    // Must come before initialisation, because creating the framebuffer object passes the level
    // on.
    SetLevel(level);
    const TvrFormat format = TvrFormatFromD3D(desc.Format);
    // A constructor cannot return failure, so the outcome is kept in valid_.
    if (TvrFormatIsDepth(format))
        valid_ = InitDepthSurface(desc.Width, desc.Height, format);
    else
        valid_ = InitColourSurface(desc.Width, desc.Height, 0, format, (desc.Usage & D3DUSAGE_RENDERTARGET) != 0);
}

HRESULT TvrDirect3DSurface9::GetDevice(IDirect3DDevice9** device)
{
    return TvrResourceGetDevice(TvrDirect3DSurface::GetDevice(), device);
}

HRESULT TvrDirect3DSurface9::GetDesc(D3DSURFACE_DESC* desc)
{
    if (!desc)
        return D3DERR_INVALIDCALL;
    *desc = desc_;
    return D3D_OK;
}

HRESULT TvrDirect3DSurface9::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    if (!locked)
        return D3DERR_INVALIDCALL;
    const TvrFormat format = TvrFormatFromD3D(desc_.Format);
    const uint32_t surfaceWidth = GetWidth();
    const uint32_t surfaceHeight = GetHeight();
    // 64-bit values keep the subtraction of extreme RECT edges from overflowing.
    int64_t left = 0, top = 0, width = surfaceWidth, height = surfaceHeight;
    if (rect) {
        left = rect->left;
        top = rect->top;
        width = int64_t(rect->right) - rect->left;
        height = int64_t(rect->bottom) - rect->top;
        if (left < 0 || top < 0 || width <= 0 || height <= 0)
            return D3DERR_INVALIDCALL;
    }
    // Compressed surfaces can only be locked whole. A 2x2 rectangle on a level enlarged to 4x4 is
    // rounded up and accepted, then handled as if no rectangle had been given.
    if (TvrFormatIsCompressed(format) && rect) {
        width = std::max<int64_t>(width, 4);
        height = std::max<int64_t>(height, 4);
        if (width != surfaceWidth || height != surfaceHeight)
            return D3DERR_INVALIDCALL;
        rect = nullptr;
        left = top = 0;
    }
    if (TvrFormatIsDepth(format) && format != kTvrFormatD16)
        return D3DERR_INVALIDCALL;
    if (rect) {
        if (left + width > surfaceWidth || top + height > surfaceHeight)
            return D3DERR_INVALIDCALL;
        uint8_t* data = GetDataPointer(0);
        if (!data)
            return D3DERR_INVALIDCALL;
        // With a pitch of 256 and 4 bytes per pixel, left 3 and top 2 give an offset of 2 * 256 +
        // 3 * 4 = 524.
        locked->pBits = data + size_t(top) * GetPitch() + size_t(left) * GetBytesPerPixel();
        locked->Pitch = INT(GetPitch());
    } else {
        // Direct3D expects the bytes in one row of blocks: a DXT1 surface 64 wide gives 8 * 16 =
        // 128, four times the stored pitch of 32.
        if (TvrFormatIsCompressed(format))
            locked->Pitch = INT((desc_.Format == D3DFMT_DXT1 ? 8 : 16) * ((surfaceWidth + 3) / 4));
        else
            locked->Pitch = INT(GetPitch());
        locked->pBits = GetDataPointer(0);
    }
    // These flags leave the dirty state as it was, so such a lock gives UnlockRect no new reason
    // to flush.
    if (flags & (D3DLOCK_READONLY | D3DLOCK_NO_DIRTY_UPDATE))
        return D3D_OK;
    if (rect)
        UnionDirtyRect(CGRectMake(float(left), float(top), float(width), float(height)));
    else
        SetDirty(true);
    return D3D_OK;
}

HRESULT TvrDirect3DSurface9::UnlockRect()
{
    if (!HasDirtyRect())
        return D3D_OK;
    // Memory surfaces need no work here; their dirty state simply remains set for whoever uploads
    // the pixels.
    if (IsRenderTargetSurface())
        FlushToRenderTarget(this);
    return D3D_OK;
}

} // namespace Tevra
