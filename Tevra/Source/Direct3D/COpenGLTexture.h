#pragma once

#include "Tevra/Source/Direct3D/GLDispatch.h"

#include <cstdint>

// A texture for images the framework draws itself: described by its owner,
// created and bound by Prepare, defined or updated by Upload.
class COpenGLTexture {
public:
    COpenGLTexture() = default;
    virtual ~COpenGLTexture();
    COpenGLTexture(const COpenGLTexture&) = delete;
    COpenGLTexture& operator=(const COpenGLTexture&) = delete;

    void SetFormat(GLenum internalFormat, GLenum format, GLenum type);
    void SetMipLevels(uint32_t count) { mipLevels_ = count; }
    void SetFaceCount(uint32_t count) { faces_ = count; }
    void SetElementSize(uint32_t value) { elementSize_ = value; }
    void SetSize(uint32_t width, uint32_t height) { width_ = width, height_ = height; }
    void SetWrap(GLenum wrapS, GLenum wrapT) { wrapS_ = wrapS, wrapT_ = wrapT; }

    void Prepare();
    void Upload(uint32_t unused, GLint level, GLint x, GLint y, GLsizei width, GLsizei height, GLint rowLength,
                const void* pixels);

    GLuint GetName() const { return name_; }
    GLenum GetTarget() const { return target_; }
    bool IsCompressed() const { return compressed_; }
    bool DefinesOnNextUpload() const { return defineOnNextUpload_; }

    // Bytes of S3TC data for a width x height image with this element size.
    static GLsizei CompressedDataSize(GLsizei width, GLsizei height, uint32_t elementSize);

private:
    GLuint name_ = 0;
    GLenum target_ = GL_TEXTURE_2D;
    GLenum internalFormat_ = 0;
    GLenum format_ = 0;
    GLenum type_ = 0;
    bool defineOnNextUpload_ = true;
    bool clientStorage_ = false;
    bool compressed_ = false;
    GLenum wrapS_ = 0;
    GLenum wrapT_ = 0;
    GLint unpackRowLength_ = 0;
    uint32_t elementSize_ = 0;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    uint32_t mipLevels_ = 0;
    uint32_t faces_ = 0;
};
