/*
 * Creates, binds and fills one OpenGL texture per object. The owner describes the image through
 * the setters and calls Prepare, which on first use picks a target and generates the name and
 * later just binds it again. Upload then defines the whole image once and afterwards updates parts
 * of it; defineOnNextUpload_ carries that choice between the two. Both act on the active unit
 * through the current context's state cache, and Upload binds nothing itself, so Prepare has to
 * come before it.
 */
#include "Tevra/Source/Direct3D/COpenGLTexture.h"

#include "Tevra/Source/Direct3D/COpenGLContext.h"
#include "Tevra/Source/Direct3D/COpenGLStateCache.h"
#include "Tevra/Source/Direct3D/OpenGLUtil.h"
#include "platform/foundation/system/OpenGLHooks.h"

#include <algorithm>

namespace {

bool IsPowerOfTwo(uint32_t value)
{
    // A power of two shares no bit with its predecessor: 64 & 63 is 0, but 300 & 299 is 296. Zero
    // would pass that test, hence the separate check.
    return value != 0 && (value & (value - 1)) == 0;
}

constexpr GLenum kTextureStorageHintApple = 0x85BC;
constexpr GLenum kStorageSharedApple = 0x85BE;
constexpr GLenum kUnpackClientStorageApple = 0x85B2;

} // namespace

COpenGLTexture::~COpenGLTexture()
{
    // Deleting needs a current context; without one only the member is cleared.
    if (name_ != 0 && GetCurrentGLContext())
        COpenGLStateCache::DeleteTexture(GLGetStateCache(), name_);
    name_ = 0;
}

void COpenGLTexture::SetFormat(GLenum internalFormat, GLenum format, GLenum type)
{
    internalFormat_ = internalFormat;
    format_ = format;
    type_ = type;
}

GLsizei COpenGLTexture::CompressedDataSize(GLsizei width, GLsizei height, uint32_t elementSize)
{
    // Whole 4 x 4 blocks, rounded up for sizes that are not a multiple of 4.
    GLsizei blocksWide = (std::max<GLsizei>(width, 1) + 3) / 4;
    GLsizei blocksHigh = (std::max<GLsizei>(height, 1) + 3) / 4;
    // An element size of 1 means 8-byte blocks and 2 means 16-byte blocks. A 6 x 4 image with size
    // 1 is 2 blocks wide and 1 high, so 16 bytes.
    return blocksWide * GLsizei(elementSize * 8) * blocksHigh;
}

void COpenGLTexture::Prepare()
{
    COpenGLStateCache* cache = GLGetStateCache();
    if (!cache)
        return;
    if (name_ == 0) {
        defineOnNextUpload_ = true;
        clientStorage_ = true;
        compressed_ = format_ == GL_COMPRESSED_RGBA_S3TC_DXT1_EXT || format_ == GL_COMPRESSED_RGBA_S3TC_DXT3_EXT ||
                      format_ == GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
        // Clamped images with one level and one face take the rectangle target even at
        // power-of-two sizes, so this test comes before the size test. The target is chosen only
        // while there is no name; setters called later do not change it.
        if (mipLevels_ == 1 && faces_ == 1 && wrapS_ == GL_CLAMP_TO_EDGE && wrapT_ == GL_CLAMP_TO_EDGE)
            target_ = GL_TEXTURE_RECTANGLE_ARB;
        else if (faces_ > 1)
            target_ = GL_TEXTURE_CUBE_MAP;
        else if (IsPowerOfTwo(width_) && IsPowerOfTwo(height_))
            target_ = GL_TEXTURE_2D;
        else
            target_ = GL_TEXTURE_RECTANGLE_ARB;
        // Compressed images cannot live in rectangle textures.
        if (compressed_ && target_ == GL_TEXTURE_RECTANGLE_ARB)
            target_ = GL_TEXTURE_2D;
        GLCalls().GenTextures(1, &name_);
        CheckGLError();
        if (name_ == 0)
            return;
    } else {
        // Any Prepare after the first marks the image as defined, so the defining Upload belongs
        // between the first and second Prepare.
        defineOnNextUpload_ = false;
    }
    cache->EnableTexture(target_, COpenGLStateCache::kActiveUnit);
    cache->BindTexture(target_, name_, COpenGLStateCache::kActiveUnit);
}

void COpenGLTexture::Upload(uint32_t, GLint level, GLint x, GLint y, GLsizei width, GLsizei height,
                            GLint rowLength, const void* pixels)
{
    COpenGLStateCache* cache = GLGetStateCache();
    if (!cache || name_ == 0)
        return;
    const uint32_t unit = COpenGLStateCache::kActiveUnit;
    // Row length is context state, not texture state, so each upload sets its own. It counts
    // pixels, and 0 means rows as wide as the upload.
    cache->SetPixelStore(GL_UNPACK_ROW_LENGTH, rowLength);
    unpackRowLength_ = rowLength;
    GLsizei dataSize = compressed_ ? CompressedDataSize(width, height, elementSize_) : 0;

    if (defineOnNextUpload_) {
        // The storage hint and client storage exist only with their extensions.
        if (target_ == GL_TEXTURE_RECTANGLE_ARB && GLIsExtensionSupported("GL_APPLE_texture_range"))
            cache->SetTexParameter(target_, kTextureStorageHintApple, float(kStorageSharedApple), unit);
        bool clientStorage = clientStorage_ && GLIsExtensionSupported("GL_APPLE_client_storage");
        // With client storage on, OpenGL may keep reading the caller's memory, so the pixels must
        // outlive the texture. The switch is context-wide and goes back to 0 after the definition.
        if (clientStorage)
            cache->SetPixelStore(kUnpackClientStorageApple, 1);
        // Rectangle textures allow neither mipmaps nor repeat wrapping, so wrapS_, wrapT_ and
        // mipLevels_ are not consulted here.
        if (target_ == GL_TEXTURE_RECTANGLE_ARB) {
            cache->SetTexParameter(target_, GL_TEXTURE_MIN_FILTER, float(GL_NEAREST), unit);
            cache->SetTexParameter(target_, GL_TEXTURE_MAG_FILTER, float(GL_NEAREST), unit);
            cache->SetTexParameter(target_, GL_TEXTURE_WRAP_S, float(GL_CLAMP_TO_EDGE), unit);
            cache->SetTexParameter(target_, GL_TEXTURE_WRAP_T, float(GL_CLAMP_TO_EDGE), unit);
        } else {
            cache->SetTexParameter(target_, GL_TEXTURE_MAG_FILTER, float(GL_NEAREST), unit);
            // OpenGL's default minifying filter expects mipmaps; a single-level texture left with
            // it would be incomplete.
            cache->SetTexParameter(target_, GL_TEXTURE_MIN_FILTER,
                                   float(mipLevels_ > 1 ? GL_NEAREST_MIPMAP_LINEAR : GL_NEAREST), unit);
            cache->SetTexParameter(target_, GL_TEXTURE_WRAP_S, float(wrapS_), unit);
            cache->SetTexParameter(target_, GL_TEXTURE_WRAP_T, float(wrapT_), unit);
        }
        // The defining upload ignores x and y. Uncompressed images are defined at the full width_
        // x height_, so pixels must cover all of it, whatever region was passed.
        if (compressed_)
            GLCompressedTexImage2D(target_, level, format_, width, height, 0, dataSize, pixels);
        else
            GLCalls().TexImage2D(target_, level, GLint(internalFormat_), GLsizei(width_), GLsizei(height_), 0,
                                 format_, type_, pixels);
        CheckGLError();
        if (clientStorage)
            cache->SetPixelStore(kUnpackClientStorageApple, 0);
        defineOnNextUpload_ = false;
    } else if (compressed_) {
        GLCompressedTexSubImage2D(target_, level, x, y, width, height, format_, dataSize, pixels);
        CheckGLError();
    } else {
        GLCalls().TexSubImage2D(target_, level, x, y, width, height, format_, type_, pixels);
        CheckGLError();
    }
    GLDrainErrors();
}
