/*
 * Exercises COpenGLTexture against a live OpenGL context made afresh for each test. The tests
 * describe a texture, run Prepare and Upload, and then check the result from three sides: the
 * state cache, the calls seen by a GLCallRecorder, and pixels or sizes read back from OpenGL.
 * Textures are locals of the test bodies, so they are destroyed while the fixture's context still
 * exists.
 */
#include "Tevra/Source/Direct3D/COpenGLTexture.h"

#include "Tevra/Source/Direct3D/COpenGLStateCache.h"
#include "Tevra/Source/Direct3D/D3DTestSupport.h"
#include "Tevra/Source/Direct3D/OpenGLUtil.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using d3dtest::GLCallRecorder;

class Textures : public testing::Test {
protected:
    void SetUp() override
    {
        context_.reset(d3dtest::MakeCurrentContext());
        ASSERT_NE(context_, nullptr);
    }
    // The context is released from the pointer because GLDestroyContext has to end it, not a plain
    // delete.
    void TearDown() override { GLDestroyContext(context_.release()); }

    std::unique_ptr<COpenGLContext> context_;
};

TEST_F(Textures, ChoosesTheTarget)
{
    struct Case {
        uint32_t width, height, levels, faces;
        GLenum wrap;
        GLenum format;
        GLenum target;
    };
    // Rows one and three differ only in wrapping, which alone moves a 256 x 256 image from
    // rectangle to 2D. In row six, four levels do the same for a clamped image.
    const Case cases[] = {
        {256, 256, 1, 1, GL_CLAMP_TO_EDGE, GL_BGRA, GL_TEXTURE_RECTANGLE_ARB},
        {300, 200, 1, 1, GL_CLAMP_TO_EDGE, GL_BGRA, GL_TEXTURE_RECTANGLE_ARB},
        {256, 256, 1, 1, GL_REPEAT, GL_BGRA, GL_TEXTURE_2D},
        {300, 200, 1, 1, GL_REPEAT, GL_BGRA, GL_TEXTURE_RECTANGLE_ARB},
        {64, 64, 1, 6, GL_REPEAT, GL_BGRA, GL_TEXTURE_CUBE_MAP},
        {256, 256, 4, 1, GL_CLAMP_TO_EDGE, GL_BGRA, GL_TEXTURE_2D},
        // Compressed images never get a rectangle target.
        {256, 256, 1, 1, GL_CLAMP_TO_EDGE, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, GL_TEXTURE_2D},
        {300, 200, 1, 1, GL_REPEAT, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, GL_TEXTURE_2D},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " levels " << c.levels << " faces "
                                        << c.faces << " format " << c.format);
        // Each case needs a new object, since the target is settled only on the first Prepare.
        COpenGLTexture texture;
        texture.SetFormat(GL_RGBA8, c.format, GL_UNSIGNED_BYTE);
        texture.SetSize(c.width, c.height);
        texture.SetMipLevels(c.levels);
        texture.SetFaceCount(c.faces);
        texture.SetWrap(c.wrap, c.wrap);
        texture.Prepare();
        // Without a name Prepare returns before it enables or binds anything, so the checks below
        // would mean nothing.
        ASSERT_NE(texture.GetName(), 0u);
        EXPECT_EQ(texture.GetTarget(), c.target);
        EXPECT_EQ(GLGetStateCache()->GetEnabledTexture(COpenGLStateCache::kActiveUnit), c.target);
        EXPECT_EQ(GLGetStateCache()->GetBoundTexture(c.target, COpenGLStateCache::kActiveUnit), texture.GetName());
    }
}

TEST_F(Textures, CompressedDataSizes)
{
    // 2 x 2 still takes one 8-byte block; 64 x 64 with size 2 is 16 x 16 blocks of 16 bytes, or
    // 4096.
    EXPECT_EQ(COpenGLTexture::CompressedDataSize(2, 2, 1), 8);
    EXPECT_EQ(COpenGLTexture::CompressedDataSize(64, 64, 2), 4096);
    EXPECT_EQ(COpenGLTexture::CompressedDataSize(6, 4, 1), 16) << "partial blocks count whole";
}

TEST_F(Textures, UploadsDefineThenUpdate)
{
    std::vector<uint32_t> pixels(4 * 4, 0x11223344u);
    COpenGLTexture texture;
    texture.SetFormat(GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV);
    texture.SetSize(4, 4);
    texture.SetMipLevels(1);
    texture.SetFaceCount(1);
    texture.SetElementSize(4);
    // Clamping with one level and one face selects the rectangle target, which the read-back below
    // relies on.
    texture.SetWrap(GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE);

    GLCallRecorder recorder;
    texture.Prepare();
    texture.Upload(0, 0, 0, 0, 4, 4, 4, pixels.data());
    EXPECT_EQ(recorder.Count("TexImage2D"), 1);
    EXPECT_EQ(recorder.Count("PixelStorei " + std::to_string(0x85B2)), 0) << "no client storage on Mesa";
    EXPECT_EQ(recorder.Count("TexParameterf " + std::to_string(GL_TEXTURE_RECTANGLE_ARB) + " " +
                             std::to_string(0x85BC)),
              0)
        << "no storage hint on Mesa";
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    std::vector<uint32_t> update(2 * 2, 0xAABBCCDDu);
    texture.Prepare();
    EXPECT_FALSE(texture.DefinesOnNextUpload());
    // A 2 x 2 update at (1, 1) in rows of 4 replaces pixels 5, 6, 9 and 10, so 0 and 15 must keep
    // the first colour.
    texture.Upload(0, 0, 1, 1, 2, 2, 2, update.data());
    EXPECT_EQ(recorder.Count("TexSubImage2D"), 1);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // Pack row length 0 makes the read-back use rows as wide as the image, so 16 words are enough.
    GLCalls().PixelStorei(GL_PACK_ROW_LENGTH, 0);
    std::vector<uint32_t> read(16);
    glGetTexImage(GL_TEXTURE_RECTANGLE_ARB, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, read.data());
    EXPECT_EQ(read[0], 0x11223344u);
    EXPECT_EQ(read[5], 0xAABBCCDDu);
    EXPECT_EQ(read[10], 0xAABBCCDDu);
    EXPECT_EQ(read[15], 0x11223344u);
}

TEST_F(Textures, UploadsDXTData)
{
    // One DXT1 block: colour 0 white, colour 1 black, every index 0.
    const uint8_t block[8] = {0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    COpenGLTexture texture;
    // The second argument decides whether the texture counts as compressed. The pixel type is
    // unused for compressed uploads, hence 0.
    texture.SetFormat(GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0);
    texture.SetSize(4, 4);
    texture.SetMipLevels(1);
    texture.SetFaceCount(1);
    texture.SetElementSize(1);
    texture.SetWrap(GL_REPEAT, GL_REPEAT);
    texture.Prepare();
    ASSERT_TRUE(texture.IsCompressed());

    GLCallRecorder recorder;
    texture.Upload(0, 0, 0, 0, 4, 4, 4, block);
    // The recorded arguments are target, level, format, width, height, border and data size; 8 is
    // the one block that a 4 x 4 image needs.
    EXPECT_EQ(recorder.Count("CompressedTexImage2DARB " + std::to_string(GL_TEXTURE_2D) + " 0 " +
                             std::to_string(GL_COMPRESSED_RGBA_S3TC_DXT1_EXT) + " 4 4 0 8"),
              1);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    GLint compressedSize = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_COMPRESSED_IMAGE_SIZE, &compressedSize);
    EXPECT_EQ(compressedSize, 8);
    GLCalls().PixelStorei(GL_PACK_ROW_LENGTH, 0);
    std::vector<uint32_t> read(16);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, read.data());
    // With all indices 0 every pixel takes colour 0, opaque white, so checking the first and last
    // is enough.
    EXPECT_EQ(read[0], 0xFFFFFFFFu);
    EXPECT_EQ(read[15], 0xFFFFFFFFu);
}

TEST_F(Textures, DestructionDeletesThroughTheCache)
{
    GLuint name = 0;
    {
        COpenGLTexture texture;
        texture.SetFormat(GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE);
        texture.SetSize(8, 8);
        texture.SetMipLevels(1);
        texture.SetFaceCount(1);
        texture.SetWrap(GL_REPEAT, GL_REPEAT);
        texture.Prepare();
        // The name is copied out because the texture dies at the end of this scope.
        name = texture.GetName();
    }
    // OpenGL resets the binding of a deleted texture to 0, and the cache has to agree with it. The
    // next check shows that the object itself is gone.
    EXPECT_EQ(GLGetStateCache()->GetBoundTexture(GL_TEXTURE_2D, COpenGLStateCache::kActiveUnit), 0u);
    EXPECT_FALSE(glIsTexture(name));
}

} // namespace
