/*
 * Keeps a texture as one surface per face and level in client memory or OpenGL, and brings a
 * single OpenGL texture up to date from them. Init chooses the target and level count and creates
 * the surfaces, while the OpenGL name is not made until Upload runs, from GetGLTexture or
 * UpdatePalette. Surfaces report changes as level bits in the shared dirtyMask_ and as their own
 * dirty rectangles, which UploadSurfaces uses to limit what it sends. The OpenGL calls that have a
 * counterpart in the state cache go through it when there is one, so that its record stays in
 * step.
 */
#include "Tevra/Source/Direct3D/TvrDirect3DTexture.h"

#include "Tevra/Source/Direct3D/COpenGLContext.h"
#include "Tevra/Source/Direct3D/COpenGLStateCache.h"
#include "Tevra/Source/Direct3D/GLCaps.h"
#include "Tevra/Source/Direct3D/OpenGLUtil.h"
#include "Tevra/Source/Direct3D/TvrPendingTexture.h"
#include "Tevra/Source/Direct3D/TvrRenderTargetMethod.h"
#include "Tevra/Source/Direct3D/TvrSettings.h"
#include "Tevra/Source/Direct3D/TvrSurfaceCopy.h"
#include "platform/foundation/system/OpenGLHooks.h"
#include "platform/media/display/DisplayManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace Tevra {

namespace {

// Pixel-store name from GL_APPLE_client_storage. It is passed on only where that extension is
// reported, since OpenGL raises an error for a name it does not know.
constexpr GLenum kUnpackClientStorageApple = 0x85B2;
// Filter codes for CopyRect: linear when a level is shrunk to power-of-two sides, box when a mip
// level is built from the larger one.
constexpr uint32_t kFilterLinear = 1;
constexpr uint32_t kFilterBox = 3;

// A negative unit means whichever texture unit is active now, which the cache has its own marker
// for.
uint32_t CacheUnit(int unit)
{
    return unit < 0 ? COpenGLStateCache::kActiveUnit : uint32_t(unit);
}

// OpenGL binds to the active unit, so a given unit is made active first, and it stays active
// afterwards. Binding past the cache would leave it with an outdated idea of what is bound.
void BindTexture(GLenum target, GLuint name, int unit)
{
    if (COpenGLStateCache* cache = GLGetStateCache()) {
        if (unit >= 0)
            cache->SetActiveTexture(uint32_t(unit));
        cache->BindTexture(target, name, CacheUnit(unit));
    } else {
        if (unit >= 0)
            GLCalls().ActiveTextureARB(GL_TEXTURE0 + GLenum(unit));
        GLCalls().BindTexture(target, name);
    }
}

// Without a cache the unit is ignored and the parameter lands on whatever is bound to the target
// on the active unit, so the texture must be bound before this is called.
void TexParameter(GLenum target, GLenum parameter, float value, int unit)
{
    if (COpenGLStateCache* cache = GLGetStateCache())
        cache->SetTexParameter(target, parameter, value, CacheUnit(unit));
    else
        GLCalls().TexParameterf(target, parameter, value);
}

void PixelStore(GLenum parameter, GLint value)
{
    if (COpenGLStateCache* cache = GLGetStateCache())
        cache->SetPixelStore(parameter, value);
    else
        GLCalls().PixelStorei(parameter, value);
}

// The largest power of two not above the value.
uint32_t LowerPowerOfTwo(uint32_t value)
{
    uint32_t result = 1;
    // Comparing with half the value keeps the doubling from overflowing for values of 2^31 and
    // above. For 300 the loop stops at 256, because 256 is more than 150; 0 and 1 both give 1.
    while (result <= value / 2)
        result *= 2;
    return result;
}

// Sides halve, rounding down, and stop at 1: a side of 5 gives 5, 2, 1, 1. Shifting a 32-bit value
// by 32 or more is undefined, so such levels are handled apart.
uint32_t LevelSide(uint32_t side, uint32_t level)
{
    return std::max<uint32_t>(level < 32 ? side >> level : 0, 1);
}

// Every pixel as the bytes R, G, B, A; opaque when the image has no alpha.
void ExpandToRGBA(const uint8_t* source, uint32_t pitch, uint32_t code, uint32_t width, uint32_t height,
                  bool hasAlpha, std::vector<uint8_t>& out)
{
    out.resize(size_t(width) * 4 * height);
    std::vector<uint32_t> row(width);
    for (uint32_t y = 0; y < height; ++y) {
        // The converted row holds 0xAARRGGBB words. Writing them out byte by byte gives R, G, B, A
        // whatever the host's byte order, so 0x80102030 becomes 10 20 30 80, as GL_RGBA with
        // GL_UNSIGNED_BYTE expects.
        ConvertPixelRow(source + size_t(y) * pitch, code, width, row.data());
        uint8_t* target = out.data() + size_t(y) * width * 4;
        for (uint32_t x = 0; x < width; ++x) {
            uint32_t v = row[x];
            if (!hasAlpha)
                v |= 0xFF000000u;
            target[4 * x + 0] = uint8_t(v >> 16);
            target[4 * x + 1] = uint8_t(v >> 8);
            target[4 * x + 2] = uint8_t(v);
            target[4 * x + 3] = uint8_t(v >> 24);
        }
    }
}

// Drops the padding after each row: three 2-byte pixels at a pitch of 8 become rows of 6 bytes.
// The source must hold pitch * (height - 1) + rowBytes bytes, which UploadSurfaces checks before
// calling.
void RepackRows(const uint8_t* source, uint32_t pitch, uint32_t rowBytes, uint32_t height, std::vector<uint8_t>& out)
{
    out.resize(size_t(rowBytes) * height);
    for (uint32_t y = 0; y < height; ++y)
        std::memcpy(out.data() + size_t(y) * rowBytes, source + size_t(y) * pitch, rowBytes);
}

} // namespace

TvrDirect3DTexture::TvrDirect3DTexture(TvrDirect3DDevice* device, DWORD resourceType, DWORD usage, D3DFORMAT format,
                                       DWORD pool)
    : device_(device), resourceType_(resourceType), usage_(usage), d3dFormat_(format), pool_(pool)
{
    // The method is chosen before Init can run, because Init reads it to pick the texture target.
    TvrChooseRenderTargetMethod();
    if (const char* name = TvrGetPendingTextureName()) {
        debugName_ = CString(name);
        // The pending name belongs to one texture, so it is cleared once copied and the next
        // texture does not pick it up. The pending sRGB state is read below but not cleared here.
        TvrSetPendingTextureName(nullptr);
    }
    sRGB_ = TvrGetPendingTextureSRGB() != 0;
}

TvrDirect3DTexture::~TvrDirect3DTexture()
{
    if (name_) {
        // OpenGL may hand a deleted name out again. Deleting through the cache lets it forget the
        // name, so that a later texture with the same number is not taken for one already bound.
        if (COpenGLStateCache* cache = GLGetStateCache())
            cache->DeleteTexture(name_);
        else
            GLCalls().DeleteTextures(1, &name_);
        name_ = 0;
    }
    for (TvrDirect3DSurface9*& surface : surfaces_) {
        if (!surface)
            continue;
        // A surface the engine still holds must not reach back into this texture.
        surface->SetDirtyMaskTarget(nullptr, 0);
        surface->SetContainerObject(nullptr);
        // This drops the hold taken in Init, on the implementation part's own count. The published
        // Release is avoided because it counts on the container, the very texture being destroyed,
        // for as long as one is set.
        surface->TvrDirect3DSurface::Release();
        surface = nullptr;
    }
    surfaces_.clear();
    renderTarget_ = false;
}

// Returns false when a side is zero or too large, or when any surface is missing or invalid. In
// the second case the loop still finishes, so the table has its full size and may contain null
// entries. Nothing is created in OpenGL here.
bool TvrDirect3DTexture::Init(uint32_t width, uint32_t height, uint32_t levels, Kind kind, TvrFormat format)
{
    kind_ = kind;
    width_ = width;
    height_ = height;
    format_ = format;
    renderTarget_ = kind == kKindRenderTarget || kind == kKindCubeRenderTarget;
    depthStencil_ = kind == kKindDepthStencil || kind == kKindCubeDepthStencil;
    cube_ = kind == kKindCube || kind == kKindCubeRenderTarget || kind == kKindCubeDepthStencil;
    volume_ = kind == kKindVolume;
    faceCount_ = cube_ ? 6 : 1;
    restrictedNPOT_ = false;
    resample_ = false;
    if (width == 0 || height == 0 || width > kTvrMaxSurfaceSide || height > kTvrMaxSurfaceSide)
        return false;

    const uint32_t method = TvrGetRenderTargetMethod();
    const bool powerOfTwo = TvrIsPowerOfTwo(width) && TvrIsPowerOfTwo(height);
    bool fixedLevels = false;
    // Cube and volume textures have a fixed target whatever their sides. For the others the order
    // is: real non-power-of-two support, then rectangle textures, then plain 2-D with shrinking at
    // upload.
    if (cube_) {
        target_ = GL_TEXTURE_CUBE_MAP;
    } else if (volume_) {
        target_ = GL_TEXTURE_3D;
    } else if (GLCapsGet(kGLCapNonPowerOfTwo) && (!renderTarget_ || method == kTvrRenderTargetFBO)) {
        target_ = GL_TEXTURE_2D;
        if (!powerOfTwo && DisplayHasRadeonX1000Renderer(GetCurrentDisplay())) {
            // These renderers take other sizes only without mipmaps and with edge clamping, so the
            // chain is cut to one level here and SetParameters fixes the wrap and filter modes.
            restrictedNPOT_ = true;
            levels = 1;
            fixedLevels = true;
        }
    } else if (GLCapsGet(kGLCapRectangleTextures)) {
        if ((renderTarget_ && (method == kTvrRenderTargetPBuffer || method == kTvrRenderTargetFBO)) || !powerOfTwo) {
            target_ = GL_TEXTURE_RECTANGLE_ARB;
            // Rectangle textures cannot have mipmaps, so a request for more levels, or for the
            // full chain with 0, is overridden.
            levels = 1;
            fixedLevels = true;
        } else {
            target_ = GL_TEXTURE_2D;
        }
    } else {
        target_ = GL_TEXTURE_2D;
        // The texture keeps reporting its requested size, and UploadSurfaces sends a smaller copy:
        // 300x200 goes up as 256x128.
        resample_ = !powerOfTwo;
    }

    // A chain never goes on past the 1x1 level.
    const uint32_t fullChain = TvrMipLevelCount(width, height);
    if (!fixedLevels && levels == 0)
        levels = renderTarget_ || depthStencil_ ? 1 : fullChain;
    // A request for more levels than exist is cut down: 16x4 has the five levels 16x4, 8x2, 4x1,
    // 2x1 and 1x1, so asking for 9 gives 5.
    levelCount_ = std::min(levels, fullChain);

    for (TvrDirect3DSurface9* surface : surfaces_)
        if (surface)
            surface->TvrDirect3DSurface::Release();
    // The table runs through all levels of one face before the next. With 4 levels, face 2 level 1
    // is entry 2 * 4 + 1 = 9, and the other methods use the same formula.
    surfaces_.assign(size_t(faceCount_) * levelCount_, nullptr);
    bool valid = true;
    for (uint32_t face = 0; face < faceCount_; ++face) {
        for (uint32_t level = 0; level < levelCount_; ++level) {
            TvrDirect3DSurface9* surface = CreateSurface(LevelSide(width, level), LevelSide(height, level), level);
            if (!surface) {
                valid = false;
                continue;
            }
            // The hold uses the implementation part's count. The published AddRef counts on the
            // container, so the texture would be holding a reference to itself and could never
            // reach zero.
            surface->TvrDirect3DSurface::AddRef();
            surfaces_[size_t(face) * levelCount_ + level] = surface;
            valid = valid && surface->IsValid();
            // A mask bit stands for a level and is shared by all faces, so it says that some face
            // changed at that level but not which one; the surface's own dirty rectangle tells
            // that. Cube render targets do not report to the mask.
            if (kind != kKindCubeRenderTarget)
                surface->SetDirtyMaskTarget(&dirtyMask_, level);
        }
    }
    framebufferBacked_ = method == kTvrRenderTargetFBO && (renderTarget_ || depthStencil_);
    return valid;
}

// Cube kinds get null here, because a level alone does not name one of their surfaces;
// GetCubeSurface takes the face as well.
TvrDirect3DSurface9* TvrDirect3DTexture::GetSurface(uint32_t level) const
{
    if (kind_ != kKind2D && kind_ != kKindRenderTarget && kind_ != kKindDepthStencil && kind_ != kKindVolume)
        return nullptr;
    return level < levelCount_ && level < surfaces_.size() ? surfaces_[level] : nullptr;
}

TvrDirect3DSurface9* TvrDirect3DTexture::GetCubeSurface(uint32_t face, uint32_t level) const
{
    if (!cube_ || face >= faceCount_ || level >= levelCount_)
        return nullptr;
    const size_t index = size_t(face) * levelCount_ + level;
    return index < surfaces_.size() ? surfaces_[index] : nullptr;
}

COpenGLContext* TvrDirect3DTexture::GetSharedContext() const
{
    return device_.Get() ? COpenGLContext::GetDisplayContext(GetCurrentDisplay()) : nullptr;
}

GLenum TvrDirect3DTexture::FaceTarget(uint32_t face) const
{
    // OpenGL numbers the six face targets consecutively as +X, -X, +Y, -Y, +Z, -Z, so face 3 is
    // the negative Y target.
    return cube_ ? GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face) : target_;
}

// When UploadedName yields a name it is returned with no bind, while Upload binds the texture on
// the way. Callers therefore cannot count on the texture being bound afterwards, and they get 0 if
// no name could be made.
GLuint TvrDirect3DTexture::GetGLTexture(int unit)
{
    if (const GLuint name = UploadedName())
        return name;
    Upload(unit);
    return name_;
}

void TvrDirect3DTexture::SetParameters()
{
    // OpenGL expects levels down to 1x1 unless told otherwise, and a shorter chain would leave the
    // texture incomplete under a mipmapping filter. Three levels give a maximum of 2. The texture
    // has to be bound already, as Upload sees to.
    TexParameter(target_, GL_TEXTURE_MAX_LEVEL, float(levelCount_ ? levelCount_ - 1 : 0), kNoUnit);
    if (format_ == kTvrFormatD16 || format_ == kTvrFormatD24X8 || format_ == kTvrFormatD32 ||
        format_ == kTvrFormatD24S8) {
        // Sampling one of these depth formats returns the result of comparing the third texture
        // coordinate with the stored depth, spread over the colour channels as luminance, rather
        // than the depth itself.
        TexParameter(target_, GL_DEPTH_TEXTURE_MODE, float(GL_LUMINANCE), kNoUnit);
        TexParameter(target_, GL_TEXTURE_COMPARE_MODE, float(GL_COMPARE_R_TO_TEXTURE), kNoUnit);
        TexParameter(target_, GL_TEXTURE_COMPARE_FUNC, float(GL_LEQUAL), kNoUnit);
    }
    const bool npot = !TvrIsPowerOfTwo(width_) || !TvrIsPowerOfTwo(height_);
    // GL_TEXTURE_2D can be named outright because Init sets restrictedNPOT_ only in the branch
    // that chose that target.
    if (restrictedNPOT_ && npot) {
        TexParameter(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, float(GL_CLAMP_TO_EDGE), kNoUnit);
        TexParameter(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, float(GL_CLAMP_TO_EDGE), kNoUnit);
        TexParameter(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, float(GL_LINEAR), kNoUnit);
        TexParameter(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, float(GL_LINEAR), kNoUnit);
    }
}

void TvrDirect3DTexture::Upload(int unit)
{
    uploading_ = true;
    // IsTexture is false for a name that OpenGL no longer knows, for instance after deletion
    // elsewhere. A new name is then made and the texture is defined again from the start.
    const bool existing = name_ && GLCalls().IsTexture(name_);
    if (!existing) {
        name_ = 0;
        GLCalls().GenTextures(1, &name_);
        CheckGLError();
        if (!name_) {
            // This early return leaves dirtyMask_ untouched, so the recorded changes are still
            // there for the next attempt.
            uploading_ = false;
            return;
        }
    }
    BindTexture(target_, name_, unit);
    if (!existing)
        SetParameters();

    // With framebuffer objects OpenGL draws into the texture itself, so the first pass only
    // reserves its levels. Later passes update the existing levels from the surfaces.
    if (TvrGetRenderTargetMethod() == kTvrRenderTargetFBO && (renderTarget_ || depthStencil_)) {
        if (existing)
            UploadSurfaces(true);
        else
            AllocateEmpty();
    } else if (!TvrResolveRenderTarget(renderTarget_ || depthStencil_)) {
        UploadSurfaces(existing);
    }
    uploading_ = false;
    dirtyMask_ = 0;
}

// A null data pointer makes OpenGL reserve the level with undefined contents. All levels of all
// faces are defined, since a missing one would leave the texture incomplete.
void TvrDirect3DTexture::AllocateEmpty()
{
    GLenum internalFormat = 0, format = 0, type = 0;
    TvrFormatToGL(format_, &internalFormat, &format, &type, nullptr, nullptr, sRGB_);
    for (uint32_t face = 0; face < faceCount_; ++face) {
        for (uint32_t level = 0; level < levelCount_; ++level) {
            GLCalls().TexImage2D(FaceTarget(face), GLint(level), GLint(internalFormat),
                                 GLsizei(LevelSide(width_, level)), GLsizei(LevelSide(height_, level)), 0, format,
                                 type, nullptr);
            CheckGLError();
        }
    }
}

// With existing set, levels are updated in place through the sub-image calls; otherwise they are
// defined anew. The texture must be bound to target_. Levels go from large to small because a
// clean level is derived from the one before it, which has to be current by then.
void TvrDirect3DTexture::UploadSurfaces(bool existing)
{
    const bool npot = !TvrIsPowerOfTwo(width_) || !TvrIsPowerOfTwo(height_);
    const bool clientStorage = GLIsExtensionSupported("GL_APPLE_client_storage");
    std::vector<uint8_t> scratch;
    // Rows are packed as the surfaces keep them, however narrow.
    PixelStore(GL_UNPACK_ALIGNMENT, 1);
    for (uint32_t face = 0; face < faceCount_; ++face) {
        for (uint32_t level = 0; level < levelCount_; ++level) {
            TvrDirect3DSurface9* surface = surfaces_[size_t(face) * levelCount_ + level];
            // A missing surface ends this face, as the smaller levels may need it as their source.
            if (!surface)
                break;
            uint32_t width = LevelSide(width_, level);
            uint32_t height = LevelSide(height_, level);
            const GLenum faceTarget = FaceTarget(face);

            // A clean upper level is rebuilt from the level above it.
            if (level > 0 && !surface->HasDirtyRect())
                CopyRect(surface, surfaces_[size_t(face) * levelCount_ + level - 1], nullptr, nullptr, kFilterBox);

            // The reference is held to the end of the loop body. No path between here and the
            // matching Release leaves the iteration, and an added continue or break would leak it.
            surface->TvrDirect3DSurface::AddRef();
            TvrDirect3DSurface* source = surface;
            std::unique_ptr<TvrDirect3DSurface> resampled;
            // Each level is shrunk on its own, and the results still form a proper chain: 300, 150
            // and 75 become 256, 128 and 64.
            if (resample_ && (!TvrIsPowerOfTwo(width) || !TvrIsPowerOfTwo(height))) {
                width = TvrIsPowerOfTwo(width) ? width : LowerPowerOfTwo(width);
                height = TvrIsPowerOfTwo(height) ? height : LowerPowerOfTwo(height);
                resampled = std::make_unique<TvrDirect3DSurface>(nullptr, false, false, nullptr);
                if (resampled->InitColourSurface(width, height, 0, format_, false) &&
                    CopyRect(resampled.get(), surface, nullptr, nullptr, kFilterLinear))
                    source = resampled.get();
            }

            GLenum internalFormat = 0, format = 0, type = 0;
            uint32_t blockFactor = 0;
            TvrFormatToGL(format_, &internalFormat, &format, &type, &blockFactor, nullptr, sRGB_);
            bool compressed = TvrFormatIsCompressed(format_);
            const uint8_t* data = source->GetDataPointer(0);
            uint32_t pitch = source->GetPitch();
            uint32_t bytesPerPixel = source->GetBytesPerPixel();
            size_t available = data ? source->GetStorage().GetSize() : 0;
            bool converted = false;
            // Palette indexes, and compressed data whose base size is not a power of two, go up as
            // the surface's 32-bit image. Every variable describing the pixels changes together,
            // because the size check and the upload below rely on all of them agreeing.
            if (format_ == kTvrFormatP8 || (compressed && npot)) {
                CImageBuffer* image = source->GetConvertedImage();
                data = image ? static_cast<const uint8_t*>(image->GetBaseAddress()) : nullptr;
                pitch = image ? image->GetRowBytes() : 0;
                available = image ? size_t(pitch) * image->GetHeight() : 0;
                bytesPerPixel = 4;
                internalFormat = GL_RGBA8;
                format = GL_BGRA;
                type = GL_UNSIGNED_INT_8_8_8_8_REV;
                compressed = false;
                converted = true;
            }
            // With client storage off, OpenGL copies the pixels before the upload call returns.
            // That matters because scratch is reused for the next level and resampled is freed at
            // the end of this one.
            if (clientStorage)
                PixelStore(kUnpackClientStorageApple, 0);

            if (!data) {
                // Without pixels an image of the right size is still made.
                if (!existing && !compressed) {
                    GLCalls().TexImage2D(faceTarget, GLint(level), GLint(internalFormat), GLsizei(width),
                                         GLsizei(height), 0, format, type, nullptr);
                    CheckGLError();
                }
            } else if (compressed) {
                // Sides are rounded up to whole blocks, at least one each way: a width of 6 takes
                // 2 blocks and a width of 2 takes 1. With a blockFactor of 2, 16x8 needs 4 * 2
                // blocks of 16 bytes, 128 in all.
                const uint32_t blocksWide = (std::max<uint32_t>(width, 4) + 3) / 4;
                const uint32_t blocksHigh = (std::max<uint32_t>(height, 4) + 3) / 4;
                const size_t bytes = size_t(8) * blockFactor * blocksWide * blocksHigh;
                // If the storage is smaller than that, the level is left out, since OpenGL would
                // otherwise read past its end.
                if (bytes <= available) {
                    if (volume_ && existing)
                        GLCalls().CompressedTexSubImage3DARB(faceTarget, GLint(level), 0, 0, 0, GLsizei(width),
                                                             GLsizei(height), GLsizei(volumeDepth_), internalFormat,
                                                             GLsizei(bytes), data);
                    else if (volume_)
                        GLCalls().CompressedTexImage3DARB(faceTarget, GLint(level), internalFormat, GLsizei(width),
                                                          GLsizei(height), GLsizei(volumeDepth_), 0, GLsizei(bytes),
                                                          data);
                    else if (existing)
                        GLCalls().CompressedTexSubImage2DARB(faceTarget, GLint(level), 0, 0, GLsizei(width),
                                                             GLsizei(height), internalFormat, GLsizei(bytes), data);
                    else
                        GLCalls().CompressedTexImage2DARB(faceTarget, GLint(level), internalFormat, GLsizei(width),
                                                          GLsizei(height), 0, GLsizei(bytes), data);
                    CheckGLError();
                }
            } else if (bytesPerPixel && size_t(pitch) * (height - 1) + size_t(width) * bytesPerPixel <= available) {
                // Reached only if the storage covers all rows, the last one counted without its
                // padding: 3x2 pixels of 4 bytes at a pitch of 16 need 16 + 12 = 28 bytes. Rows of
                // this packed type count as padded when the pitch holds more pixels than the
                // width, as 16 bytes do for a width of 6.
                const bool padded = type == GL_UNSIGNED_SHORT_4_4_4_4_REV && pitch / bytesPerPixel != width;
                const uint32_t code = TvrFormatRowConversionCode(format_);
                // Expansion comes before repacking and already gives tight rows. A converted image
                // is excluded because its pixels are no longer in format_, which is what the
                // conversion code describes.
                if (TvrGetExpandTextures() && !converted && code) {
                    ExpandToRGBA(data, pitch, code, width, height, source->HasAlpha(), scratch);
                    data = scratch.data();
                    pitch = width * 4;
                    bytesPerPixel = 4;
                    internalFormat = GL_RGBA8;
                    format = GL_RGBA;
                    type = GL_UNSIGNED_BYTE;
                } else if (TvrGetRepackTextures() || padded) {
                    RepackRows(data, pitch, width * bytesPerPixel, height, scratch);
                    data = scratch.data();
                    pitch = width * bytesPerPixel;
                }
                // The row length is in pixels, not bytes: a pitch of 64 at 4 bytes per pixel is
                // 16. It also lets a partial update below step over the rest of each row.
                PixelStore(GL_UNPACK_ROW_LENGTH, GLint(pitch / bytesPerPixel));
                if (existing) {
                    int32_t x = 0, y = 0, w = int32_t(width), h = int32_t(height);
                    // A volume's dirty rectangle spans its stacked slices:
                    // the whole level goes up again.
                    if (source->HasDirtyRect() && !volume_) {
                        // Only the changed rectangle, kept inside the level.
                        const CGRect rect = source->GetDirtyRect();
                        // Edges are rounded outwards and then clamped. In a level 16 wide, a
                        // rectangle from 12.5 to 18.5 gives x = 12 and a right edge of 19 cut to
                        // 16, so w = 4. Using x as the lower bound for the right edge keeps w from
                        // going negative.
                        x = std::clamp(int32_t(std::floor(rect.origin.x)), 0, int32_t(width));
                        y = std::clamp(int32_t(std::floor(rect.origin.y)), 0, int32_t(height));
                        w = std::clamp(int32_t(std::ceil(rect.origin.x + rect.size.width)), x, int32_t(width)) - x;
                        h = std::clamp(int32_t(std::ceil(rect.origin.y + rect.size.height)), y, int32_t(height)) - y;
                    }
                    // The first changed pixel: x = 4, y = 4 at a pitch of 64 and 4 bytes per pixel
                    // is 272 bytes in.
                    const uint8_t* start = data + size_t(y) * pitch + size_t(x) * bytesPerPixel;
                    if (w > 0 && h > 0) {
                        if (volume_)
                            GLCalls().TexSubImage3D(faceTarget, GLint(level), x, y, 0, w, h, GLsizei(volumeDepth_),
                                                    format, type, start);
                        else
                            GLCalls().TexSubImage2D(faceTarget, GLint(level), x, y, w, h, format, type, start);
                        CheckGLError();
                    }
                } else {
                    if (volume_)
                        GLCalls().TexImage3D(faceTarget, GLint(level), GLint(internalFormat), GLsizei(width),
                                             GLsizei(height), GLsizei(volumeDepth_), 0, format, type, data);
                    else
                        GLCalls().TexImage2D(faceTarget, GLint(level), GLint(internalFormat), GLsizei(width),
                                             GLsizei(height), 0, format, type, data);
                    CheckGLError();
                }
                // Pixel-store state outlives this function, so it is put back to OpenGL's default;
                // a later upload with another width would otherwise step through its rows wrongly.
                PixelStore(GL_UNPACK_ROW_LENGTH, 0);
            }

            // What OpenGL holds now matches the surface.
            if (surface->GetKind() == TvrDirect3DSurface::kKindMemory)
                surface->SetDirty(false);
            // The data pointer may lead into this copy, so it must live until the upload calls are
            // done.
            resampled.reset();
            surface->TvrDirect3DSurface::Release();
        }
    }
    PixelStore(GL_UNPACK_ALIGNMENT, 4);
}

void TvrDirect3DTexture::UpdatePalette(uint32_t key, const uint32_t* palette)
{
    if (!palette)
        return;
    // The sub-image calls below can only replace pixels in levels that exist, so a texture without
    // a name is first uploaded in full.
    if (!name_)
        Upload(kNoUnit);
    if (!name_)
        return;
    uploading_ = true;
    if (COpenGLStateCache* cache = GLGetStateCache())
        cache->EnableTexture(target_, COpenGLStateCache::kActiveUnit);
    BindTexture(target_, name_, kNoUnit);
    // Read before the mask is cleared at the end. A set bit means that indexes changed, so the
    // images must be converted again even when the palette key is the same.
    const bool dirty = dirtyMask_ != 0;
    PixelStore(GL_UNPACK_ALIGNMENT, 1);
    for (uint32_t face = 0; face < faceCount_; ++face) {
        for (uint32_t level = 0; level < levelCount_; ++level) {
            TvrDirect3DSurface9* surface = cube_ ? GetCubeSurface(face, level) : GetSurface(level);
            if (!surface)
                break;
            // A level that already shows this palette ends its face, on the footing that the
            // levels of a face are converted together. Key 0 never matches, so it converts every
            // time.
            if (surface->HasPaletteKey(key) && !dirty)
                break;
            CImageBuffer* image = surface->ConvertPalettedImage(key, palette, dirty);
            if (!image)
                continue;
            PixelStore(GL_UNPACK_ROW_LENGTH, GLint(image->GetRowBytes() / 4));
            GLCalls().TexSubImage2D(FaceTarget(face), GLint(level), 0, 0, GLsizei(LevelSide(width_, level)),
                                    GLsizei(LevelSide(height_, level)), GL_BGRA, GL_UNSIGNED_INT_8_8_8_8,
                                    image->GetBaseAddress());
            CheckGLError();
        }
    }
    PixelStore(GL_UNPACK_ROW_LENGTH, 0);
    PixelStore(GL_UNPACK_ALIGNMENT, 4);
    uploading_ = false;
    dirtyMask_ = 0;
}

} // namespace Tevra
