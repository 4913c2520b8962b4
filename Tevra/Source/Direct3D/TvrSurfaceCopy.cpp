/*
 * Copies, scales, reads back and fills pixels between surfaces that live in memory, in OpenGL
 * framebuffers or in contexts of their own. CopyRect is the centre: it tries a framebuffer blit,
 * then a textured quad drawn in the destination's context, then a plain memory copy, and last a
 * conversion through image buffers. CopyFromMemory wraps raw pixels in a temporary surface and
 * hands it to CopyRect, and FlushToRenderTarget goes through CopyFromMemory. Memory surfaces keep
 * their rows top-down while OpenGL keeps them bottom-up, so rectangles, texture coordinates or
 * rows are flipped wherever the two meet. The OpenGL paths share the state cache and must leave
 * bindings, matrices and pixel-store values as the rest of the renderer expects them.
 */
#include "Tevra/Source/Direct3D/TvrSurfaceCopy.h"

#include "Tevra/Source/Direct3D/COpenGLContext.h"
#include "Tevra/Source/Direct3D/COpenGLStateCache.h"
#include "Tevra/Source/Direct3D/GLCaps.h"
#include "Tevra/Source/Direct3D/OpenGLUtil.h"
#include "Tevra/Source/Direct3D/TvrDirect3DDevice.h"
#include "Tevra/Source/Direct3D/TvrDirect3DSurface.h"
#include "Tevra/Source/Direct3D/TvrRenderTargetFBO.h"
#include "Tevra/Source/Direct3D/TvrSystem.h"
#include "platform/foundation/system/OpenGLHooks.h"
#include "platform/media/images/CImageFilter.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace Tevra {

namespace {


// The stride of both client arrays in DrawnCopy is the size of this struct, with x to z read as
// the position and u, v as the texture coordinate.
struct Vertex {
    float x, y, z, u, v;
};
constexpr GLubyte kQuadIndices[4] = {0, 1, 2, 3};

COpenGLStateCache* Cache()
{
    return GLGetStateCache();
}

// Goes through the state cache when there is one, so that its record of the active unit matches
// what OpenGL has bound; a direct call is the fallback only when no cache exists.
void BindTexture(GLenum target, GLuint texture)
{
    if (COpenGLStateCache* cache = Cache())
        cache->BindTexture(target, texture, COpenGLStateCache::kActiveUnit);
    else
        GLCalls().BindTexture(target, texture);
}

// Acts on the texture bound to the target, so BindTexture must come first. The minifying filter
// has to be set because the default for 2D textures wants mipmaps, and a texture with level 0
// alone would then be incomplete and sample as if texturing were off.
void SetLinear(GLenum target, GLenum filter = GL_LINEAR)
{
    GLCalls().TexParameteri(target, GL_TEXTURE_MIN_FILTER, GLint(filter));
    GLCalls().TexParameteri(target, GL_TEXTURE_MAG_FILTER, GLint(filter));
}

// A null rectangle stands for the whole surface. The comparison is exact, so a rectangle that is
// off by a fraction counts as partial and keeps CopyRect off its plain memory path.
bool IsWholeRect(const CGRect* rect, uint32_t width, uint32_t height)
{
    return !rect || (rect->origin.x == 0 && rect->origin.y == 0 && rect->size.width == float(width) &&
                     rect->size.height == float(height));
}

// Null passes, and so does an empty rectangle. The far edges may touch the limit: on a surface 64
// wide, x = 60 with width 4 passes (64 <= 64) and width 5 fails.
bool RectInside(const CGRect* rect, uint32_t width, uint32_t height)
{
    if (!rect)
        return true;
    return rect->origin.x >= 0 && rect->origin.y >= 0 && rect->size.width >= 0 && rect->size.height >= 0 &&
           rect->origin.x + rect->size.width <= float(width) && rect->origin.y + rect->size.height <= float(height);
}

CGRect Whole(const TvrDirect3DSurface* surface)
{
    return CGRectMake(0, 0, float(surface->GetWidth()), float(surface->GetHeight()));
}

// The pixels a copy reads or writes: storage of memory surfaces, read-back
// storage of render targets, else null.
uint8_t* SurfacePixels(TvrDirect3DSurface* surface)
{
    if (surface->GetKind() == TvrDirect3DSurface::kKindMemory) {
        if (!surface->GetStorage().GetSize())
            return nullptr;
        // The wait comes before the pointer is handed out, so the caller touches the memory only
        // once it has returned.
        surface->WaitForClientStorage();
        return static_cast<uint8_t*>(surface->GetStorage().GetPtr());
    }
    // This reads the target back from OpenGL on each call, so it costs a pipeline stall and
    // overwrites what the storage held.
    if (surface->IsRenderTargetSurface())
        return static_cast<uint8_t*>(ReadBackRenderTarget(surface));
    return nullptr;
}

// Picks the glReadPixels arguments that make OpenGL write pixels in the surface's own memory
// layout, so that no conversion follows the read. The alignment becomes GL_PACK_ALIGNMENT. Formats
// without a case of their own are read as 32-bit BGRA.
void ReadFormat(TvrFormat format, GLenum* pixelFormat, GLenum* type, GLint* alignment)
{
    switch (format) {
    case 1: *pixelFormat = GL_RGB; *type = GL_UNSIGNED_BYTE; *alignment = 1; break;
    case 4: *pixelFormat = GL_RGB; *type = GL_UNSIGNED_SHORT_5_6_5; *alignment = 2; break;
    case 9: *pixelFormat = GL_RGB; *type = GL_UNSIGNED_BYTE_3_3_2; *alignment = 1; break;
    case 2:
    // BGRA with the reversed packed type puts blue in the lowest byte and alpha in the highest, so
    // a pixel read as a 32-bit integer is 0xAARRGGBB on either byte order.
    case 3: *pixelFormat = GL_BGRA; *type = GL_UNSIGNED_INT_8_8_8_8_REV; *alignment = 4; break;
    case 5:
    case 6: *pixelFormat = GL_BGRA; *type = GL_UNSIGNED_SHORT_1_5_5_5_REV; *alignment = 2; break;
    case 7:
    case 8: *pixelFormat = GL_BGRA; *type = GL_UNSIGNED_SHORT_4_4_4_4_REV; *alignment = 2; break;
    case 13: *pixelFormat = GL_BGRA; *type = GL_UNSIGNED_INT_2_10_10_10_REV; *alignment = 4; break;
    case 10: *pixelFormat = GL_ALPHA; *type = GL_UNSIGNED_BYTE; *alignment = 1; break;
    case 14:
    // RGBA with the same packed type puts red in the lowest byte instead, which gives 0xAABBGGRR.
    case 15: *pixelFormat = GL_RGBA; *type = GL_UNSIGNED_INT_8_8_8_8_REV; *alignment = 4; break;
    // Eight bytes a pixel: half floats, not floats, fit the storage.
    case 58: *pixelFormat = GL_RGBA; *type = GL_HALF_FLOAT_ARB; *alignment = 8; break;
    case 60: *pixelFormat = GL_RGBA; *type = GL_FLOAT; *alignment = 8; break;
    default: *pixelFormat = GL_BGRA; *type = GL_UNSIGNED_INT_8_8_8_8_REV; *alignment = 4; break;
    }
}

// Puts the remembered context back when it goes out of scope.
class StContextSwitch {
public:
    // Remembers the current context before switching, and skips the switch when the target is
    // current already, as changing contexts is costly.
    explicit StContextSwitch(COpenGLContext* target) : saved_(GetCurrentGLContext())
    {
        if (target != saved_)
            GLSetCurrentContext(target);
    }
    // Compares with the context current now, not with the constructor's target, so the remembered
    // one comes back even if code in the scope switched again. Nested switches unwind in reverse
    // order, as DrawnCopy needs.
    ~StContextSwitch()
    {
        if (GetCurrentGLContext() != saved_)
            GLSetCurrentContext(saved_);
    }
    // A copy would put the context back a second time, at the end of some other scope.
    StContextSwitch(const StContextSwitch&) = delete;
    StContextSwitch& operator=(const StContextSwitch&) = delete;

private:
    // Borrowed, not owned: the context has to outlive this object.
    COpenGLContext* saved_;
};

// Rounds up, so 300 gives 512 and 512 stays 512. Zero gives 1. The second loop condition stops at
// the top bit; without it a larger value would shift p to zero and the loop would never end.
uint32_t NextPowerOfTwo(uint32_t value)
{
    uint32_t p = 1;
    while (p < value && p < 0x80000000u)
        p <<= 1;
    return p;
}

// Draws the source into a render-target destination through its render context.
bool DrawnCopy(TvrDirect3DSurface* destination, TvrDirect3DSurface* source, const CGRect& sourceRect,
               const CGRect& destinationRect)
{
    GLint viewport[4] = {};
    GLCalls().GetIntegerv(GL_VIEWPORT, viewport);
    // From here on OpenGL calls reach the destination's context, until the destructor puts the
    // caller's context back on return.
    StContextSwitch contextSwitch(destination->GetRenderContext());
    const uint32_t needW = uint32_t(sourceRect.size.width);
    const uint32_t needH = uint32_t(sourceRect.size.height);
    // Rectangle textures take the exact size of the source rectangle. Otherwise a square
    // power-of-two texture is used: a 300 by 200 rectangle needs 512 by 512.
    const bool rectangle = GLAllowRectangleTextures();
    const GLenum target = rectangle ? GL_TEXTURE_RECTANGLE_ARB : GL_TEXTURE_2D;
    const uint32_t texW = rectangle ? needW : NextPowerOfTwo(std::max(needW, needH));
    const uint32_t texH = rectangle ? needH : texW;

    // Clamped to at least one unit and to no more than the cache tracks, since the loops below
    // index the cache by unit.
    const int32_t units = std::clamp<int32_t>(GLGetMaxTextureUnits(), 1, int32_t(COpenGLStateCache::kUnitCount));
    std::vector<uint8_t> enabled(static_cast<size_t>(units));
    COpenGLStateCache* cache = Cache();
    for (int32_t unit = 0; unit < units; ++unit) {
        // Notes which units had this target enabled before turning them off, so that
        // fixed-function texturing combines nothing but the quad's own texture on unit 0.
        enabled[size_t(unit)] = cache && cache->GetEnabledTexture(uint32_t(unit)) == target;
        if (cache)
            cache->DisableTexture(uint32_t(unit));
    }
    if (cache) {
        // Both selectors have to name unit 0: the server one decides where the texture is bound
        // and enabled, the client one which unit TexCoordPointer feeds.
        cache->SetActiveTexture(0);
        cache->SetClientActiveTexture(0);
    }
    // Has to run on each way out from here on, or the caller's units would stay disabled.
    auto restoreEnables = [&] {
        for (int32_t unit = 0; unit < units; ++unit)
            if (enabled[size_t(unit)] && cache)
                cache->EnableTexture(target, uint32_t(unit));
    };

    // The texture stays with the source surface between copies. It serves again only if it is
    // large enough both ways; otherwise it is released and a new one is made.
    bool reuse = source->cachedTexture && source->cachedTextureWidth >= texW && source->cachedTextureHeight >= texH;
    if (!reuse) {
        source->ReleaseCachedTexture();
        GLuint name = 0;
        GLCalls().GenTextures(1, &name);
        if (!name) {
            restoreEnables();
            GLCalls().Viewport(viewport[0], viewport[1], viewport[2], viewport[3]);
            return false;
        }
        source->cachedTexture = name;
        source->cachedTextureWidth = texW;
        source->cachedTextureHeight = texH;
    }
    const GLuint texture = source->cachedTexture;

    if (source->IsRenderTargetSurface()) {
        if (!source->GetRenderContext()) {
            restoreEnables();
            return false;
        }
        // The texture name was generated in the destination's context but is filled here in the
        // source's, which works only if the two contexts share objects. The inner switch ends with
        // this block, so the drawing below is back in the destination's context.
        StContextSwitch sourceSwitch(source->GetRenderContext());
        BindTexture(target, texture);
        SetLinear(target);
        GLCalls().ReadBuffer(GL_BACK);
        // OpenGL counts rows from the bottom. For a source 480 high and a rectangle at y = 10 with
        // height 100, the lower edge is 480 - 10 - 100 = 370.
        const GLint y = GLint(source->GetHeight()) - GLint(sourceRect.origin.y) - GLint(needH);
        if (reuse)
            GLCalls().CopyTexSubImage2D(target, 0, 0, 0, GLint(sourceRect.origin.x), y, GLsizei(needW),
                                        GLsizei(needH));
        else
            GLCalls().CopyTexImage2D(target, 0, GL_RGBA8, GLint(sourceRect.origin.x), y, GLsizei(texW),
                                     GLsizei(texH), 0);
        GLCalls().ReadBuffer(GL_FRONT);
        GLSetEnable(target, false);
    } else {
        BindTexture(target, texture);
        SetLinear(target);
        // A cached texture whose source has not changed since the last upload is drawn as it is.
        // SetDirty(false) after the upload is what lets the next copy skip this block.
        if (!reuse || source->HasDirtyRect()) {
            GLenum internal = 0, format = 0, type = 0;
            uint32_t blockFactor = 0;
            const TvrFormat f = source->GetFormat();
            TvrFormatToGL(f, &internal, &format, &type, &blockFactor, nullptr, false);
            const void* pixels = source->GetStorage().GetSize() ? source->GetStorage().GetPtr() : nullptr;
            // Compressed data is sized in blocks of 4 by 4 pixels, rounded up, at 8 * blockFactor
            // bytes each. With a factor of 1, 64 by 64 pixels take 8 * 16 * 16 = 2048 bytes, and 6
            // by 6 pixels still take four blocks, 32 bytes.
            if (TvrFormatIsCompressed(f)) {
                const GLsizei size =
                    GLsizei(8 * blockFactor * ((source->GetWidth() + 3) / 4) * ((source->GetHeight() + 3) / 4));
                if (reuse)
                    GLCalls().CompressedTexSubImage2DARB(target, 0, 0, 0, GLsizei(source->GetWidth()),
                                                         GLsizei(source->GetHeight()), internal, size, pixels);
                else
                    GLCalls().CompressedTexImage2DARB(target, 0, internal, GLsizei(source->GetWidth()),
                                                      GLsizei(source->GetHeight()), 0, size, pixels);
            } else {
                // The power-of-two texture is usually larger than the pixels to upload, so it is
                // first created at full size from zeros. Sixteen bytes a texel cover even four
                // 32-bit floats, so OpenGL cannot read past the buffer. Setting reuse then sends
                // the real pixels down the sub-image path.
                if (!reuse && target == GL_TEXTURE_2D) {
                    std::vector<uint8_t> zeros(size_t(texW) * texH * 16);
                    GLCalls().TexImage2D(target, 0, GLint(internal), GLsizei(texW), GLsizei(texH), 0, format, type,
                                         zeros.data());
                    reuse = true;
                }
                const uint32_t bpp = std::max<uint32_t>(source->GetBytesPerPixel(), 1);
                // The row length is counted in pixels, not bytes, hence the division: a pitch of
                // 1024 at 4 bytes a pixel gives 256. This lets OpenGL step over padding at the end
                // of each row.
                GLCalls().PixelStorei(GL_UNPACK_ROW_LENGTH, GLint(source->GetPitch() / bpp));
                GLCalls().PixelStorei(GL_UNPACK_ALIGNMENT, 1);
                if (reuse)
                    GLCalls().TexSubImage2D(target, 0, 0, 0, GLsizei(needW), GLsizei(needH), format, type, pixels);
                else
                    GLCalls().TexImage2D(target, 0, GLint(internal), GLsizei(needW), GLsizei(needH), 0, format,
                                         type, pixels);
                // Zero and 4 are OpenGL's defaults. Pixel-store state is global to the context, so
                // a leftover row length would skew later uploads.
                GLCalls().PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
                GLCalls().PixelStorei(GL_UNPACK_ALIGNMENT, 4);
            }
            source->SetDirty(false);
        }
    }

    // Pixel coordinates with the origin at the top left.
    const float w = float(destination->GetWidth());
    const float h = float(destination->GetHeight());
    BindTexture(target, texture);
    GLSetEnable(target, true);
    // The default texture environment multiplies the texel by the current colour, so white keeps
    // the source colours unchanged.
    GLCalls().Color4f(1, 1, 1, 1);
    GLCalls().MatrixMode(GL_PROJECTION);
    GLCalls().PushMatrix();
    GLCalls().LoadIdentity();
    GLCalls().MatrixMode(GL_MODELVIEW);
    GLCalls().PushMatrix();
    GLCalls().LoadIdentity();
    // The translation applies to a vertex first, then the scale, whose negative y turns the image
    // so that y grows downwards. On a 640 by 480 target, (0, 0) becomes (-1, 1), the top left, and
    // (640, 480) becomes (1, -1).
    GLCalls().Scalef(2 / w, -2 / h, 1);
    GLCalls().Translatef(-w / 2, -h / 2, 0);
    GLCalls().Viewport(0, 0, GLsizei(w), GLsizei(h));
    GLSetEnable(GL_LIGHTING, false);
    // Rectangle textures are addressed in texels, so the size is used as it stands. A 2D texture
    // needs fractions: 300 of 512 texels gives u = 0.586.
    float u = sourceRect.size.width;
    float v = sourceRect.size.height;
    if (target == GL_TEXTURE_2D) {
        u /= float(texW);
        v /= float(texH);
    }
    // Uploaded pixels begin with their top row at v = 0. Pixels copied from a framebuffer begin
    // with the bottom row, so the two ends are swapped to keep the image upright.
    float v0 = 0, v1 = v;
    if (source->IsRenderTargetSurface())
        std::swap(v0, v1);
    const CGRect& d = destinationRect;
    const Vertex quad[4] = {
        {d.origin.x, d.origin.y, 0, 0, v0},
        {d.origin.x + d.size.width, d.origin.y, 0, u, v0},
        {d.origin.x + d.size.width, d.origin.y + d.size.height, 0, u, v1},
        {d.origin.x, d.origin.y + d.size.height, 0, 0, v1},
    };
    if (cache) {
        cache->SetClientState(GL_VERTEX_ARRAY, true);
        cache->SetClientState(GL_TEXTURE_COORD_ARRAY, true);
        // With a buffer bound, the array pointers and the index pointer would be taken as offsets
        // into it. Unbinding both makes OpenGL read quad and kQuadIndices from client memory.
        cache->BindBuffer(GL_ARRAY_BUFFER, 0);
        cache->BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    if (cache)
        cache->SetVertexPointer(3, GL_FLOAT, sizeof(Vertex), &quad[0].x);
    else
        GLCalls().VertexPointer(3, GL_FLOAT, sizeof(Vertex), &quad[0].x);
    GLCalls().TexCoordPointer(2, GL_FLOAT, sizeof(Vertex), &quad[0].u);
    GLCalls().DrawElements(GL_QUADS, 4, GL_UNSIGNED_BYTE, kQuadIndices);
    GLCalls().MatrixMode(GL_PROJECTION);
    GLCalls().PopMatrix();
    GLCalls().MatrixMode(GL_MODELVIEW);
    GLCalls().PopMatrix();
    GLSetEnable(target, false);
    restoreEnables();
    GLCalls().Viewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    return true;
}

// One buffer serves every conversion, so its contents hold only until the next use and two copies
// must not use it at the same time.
CData& ScratchImage()
{
    static CData scratch;
    return scratch;
}

} // namespace

// Swaps row i with row height - 1 - i through a one-row buffer, so it works in place. Of five
// rows, 0 and 4 then 1 and 3 change places and the middle one stays. The pitch includes padding,
// which moves along with its row.
void FlipRows(void* pixels, uint32_t pitch, uint32_t height)
{
    if (!pixels || !pitch)
        return;
    std::vector<uint8_t> row(pitch);
    auto* bytes = static_cast<uint8_t*>(pixels);
    for (uint32_t i = 0; i < height / 2; ++i) {
        uint8_t* a = bytes + size_t(i) * pitch;
        uint8_t* b = bytes + size_t(height - 1 - i) * pitch;
        std::memcpy(row.data(), a, pitch);
        std::memcpy(a, b, pitch);
        std::memcpy(b, row.data(), pitch);
    }
}

// Copies between two surfaces that both have a framebuffer record, and returns false without one
// so that CopyRect can try its other ways. Null surfaces are accepted and null rectangles mean the
// whole surface. Fractions in the rectangles are cut off by the integer conversion.
bool BlitFramebuffers(TvrDirect3DSurface* destination, TvrDirect3DSurface* source, const CGRect* sourceRect,
                      const CGRect* destinationRect, uint32_t filter)
{
    TvrRenderTargetFBO* sourceFBO = source ? source->GetRenderTargetFBO() : nullptr;
    TvrRenderTargetFBO* destinationFBO = destination ? destination->GetRenderTargetFBO() : nullptr;
    if (!sourceFBO || !destinationFBO)
        return false;
    const CGRect s = sourceRect ? *sourceRect : Whole(source);
    const CGRect d = destinationRect ? *destinationRect : Whole(destination);
    GLint sx = GLint(s.origin.x), sy = GLint(s.origin.y), sw = GLint(s.size.width), sh = GLint(s.size.height);
    GLint dx = GLint(d.origin.x), dy = GLint(d.origin.y), dw = GLint(d.size.width), dh = GLint(d.size.height);
    const GLenum glFilter = filter == 1 ? GL_LINEAR : GL_NEAREST;
    const bool sourceWindow = sourceFBO->IsWindow();
    const bool destinationWindow = destinationFBO->IsWindow();
    const GLint sourceHeight = GLint(source->GetHeight());
    const GLint destinationHeight = GLint(destination->GetHeight());

    // Every target, the window too, holds OpenGL's bottom-up image: both
    // rectangles move to lower-left origins alike.
    sy = sourceHeight - sy - sh;
    dy = destinationHeight - dy - dh;

    // The current binding is kept because the work below rebinds both the read and the draw
    // framebuffer.
    GLint saved = 0;
    GLCalls().GetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &saved);
    COpenGLStateCache* cache = Cache();
    // The scissor test clips blits as well as draws, so it would cut the copy to the caller's
    // scissor rectangle.
    GLSetEnable(GL_SCISSOR_TEST, false);
    GLuint framebuffers[2] = {0, 0};
    GLCalls().GenFramebuffersEXT(2, framebuffers);
    // Hangs the surface's texture level or renderbuffer on whichever of the two temporary
    // framebuffers is bound to the target, so that one must be bound first.
    auto attach = [](GLenum target, const TvrRenderTargetFBO* record) {
        const GLenum point = GL_COLOR_ATTACHMENT0_EXT;
        if (record->IsTexture())
            GLCalls().FramebufferTexture2DEXT(target, point, record->GetTextureTarget(), record->GetTexture(),
                                              record->GetLevel());
        else
            GLCalls().FramebufferRenderbufferEXT(target, point, GL_RENDERBUFFER_EXT, record->GetRenderbuffer());
    };
    // A window surface has no attachment to hang on a temporary framebuffer, so it is read or
    // drawn through the device's default framebuffer, or through the one bound on entry if there
    // is no device.
    const GLuint deviceFramebuffer = TvrRenderTargetFBO::GetDevice()
                                         ? TvrDeviceGetDefaultFramebuffer(TvrRenderTargetFBO::GetDevice())
                                         : GLuint(saved);
    const GLuint readFramebuffer = sourceWindow ? deviceFramebuffer : framebuffers[0];
    const GLuint drawFramebuffer = destinationWindow ? deviceFramebuffer : framebuffers[1];
    GLuint resolve = 0;
    const bool blit = GLCapsGet(kGLCapFramebufferBlit) != 0;
    bool copied = false;
    if (!sourceWindow) {
        GLCalls().BindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, framebuffers[0]);
        attach(GL_READ_FRAMEBUFFER_EXT, sourceFBO);
        // A multisampled source cannot be scaled or moved while it is being resolved. It is first
        // blitted one to one into a single-sampled renderbuffer, which then takes the source's
        // place on the read framebuffer for the real blit.
        if (!sourceFBO->IsTexture() && destinationFBO->IsTexture() && source->GetMultiSampleType() != 0 && blit) {
            GLCalls().GenRenderbuffersEXT(1, &resolve);
            GLCalls().BindRenderbufferEXT(GL_RENDERBUFFER_EXT, resolve);
            GLCalls().RenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_RGBA, GLsizei(source->GetWidth()),
                                             GLsizei(source->GetHeight()));
            GLCalls().BindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
            GLCalls().BindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, framebuffers[1]);
            GLCalls().FramebufferRenderbufferEXT(GL_DRAW_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT,
                                                 GL_RENDERBUFFER_EXT, resolve);
            GLCalls().BlitFramebufferEXT(0, 0, GLint(source->GetWidth()), GLint(source->GetHeight()), 0, 0,
                                         GLint(source->GetWidth()), GLint(source->GetHeight()),
                                         GL_COLOR_BUFFER_BIT, GL_NEAREST);
            GLCalls().FramebufferRenderbufferEXT(GL_READ_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT,
                                                 GL_RENDERBUFFER_EXT, resolve);
        }
    }
    if (!destinationWindow) {
        // Attaching the destination here also replaces the resolve buffer, which may have used the
        // same framebuffer as its drawing side.
        GLCalls().BindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, framebuffers[1]);
        attach(GL_DRAW_FRAMEBUFFER_EXT, destinationFBO);
    }
    if (blit) {
        GLCalls().BindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, readFramebuffer);
        GLCalls().BindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, drawFramebuffer);
        GLCalls().BlitFramebufferEXT(sx, sy, sx + sw, sy + sh, dx, dy, dx + dw, dy + dh, GL_COLOR_BUFFER_BIT,
                                     glFilter);
        copied = true;
        if (resolve)
            GLCalls().DeleteRenderbuffersEXT(1, &resolve);
    } else if (destinationFBO->IsTexture() && sw == dw && sh == dh) {
        GLCalls().BindFramebufferEXT(GL_FRAMEBUFFER_EXT, readFramebuffer);
        BindTexture(destinationFBO->GetTextureTarget(), destinationFBO->GetTexture());
        GLCalls().CopyTexSubImage2D(destinationFBO->GetTextureTarget(), destinationFBO->GetLevel(), dx, dy, sx,
                                    sy, dw, dh);
        copied = true;
    }
    // The binds above went straight to OpenGL. The entry binding is therefore put back the same
    // way and then named to the cache too, so that the two agree.
    GLCalls().BindFramebufferEXT(GL_FRAMEBUFFER_EXT, GLuint(saved));
    if (cache)
        cache->BindFramebuffer(GL_FRAMEBUFFER_EXT, GLuint(saved));
    // Deleted only after the rebind, because deleting a bound framebuffer would drop the binding
    // to zero.
    GLCalls().DeleteFramebuffersEXT(2, framebuffers);
    // The test was switched off without saving it, so the device's own setting decides whether it
    // comes back on.
    if (TvrRenderTargetFBO::GetDevice() && TvrDeviceGetScissorEnabled(TvrRenderTargetFBO::GetDevice()))
        GLSetEnable(GL_SCISSOR_TEST, true);
    // Without a blit only a same-size copy into a texture is possible.
    return copied;
}

// Tries the cheapest way first and falls through to the next when one does not apply. Null
// rectangles mean whole surfaces; rectangles reaching outside a surface are refused once the blit
// has been ruled out. Ways that write into storage mark the destination dirty so that its texture
// is uploaded again.
bool CopyRect(TvrDirect3DSurface* destination, TvrDirect3DSurface* source, const CGRect* sourceRect,
              const CGRect* destinationRect, uint32_t filter)
{
    if (!destination)
        return false;
    if (source && source->GetRenderTargetFBO() && destination->GetRenderTargetFBO() &&
        BlitFramebuffers(destination, source, sourceRect, destinationRect, filter)) {
        // The pixels are in OpenGL's texture already: marking the surface
        // dirty would upload its older, top-down storage over them.
        return true;
    }
    if (!source)
        return false;
    if (!RectInside(destinationRect, destination->GetWidth(), destination->GetHeight()) ||
        !RectInside(sourceRect, source->GetWidth(), source->GetHeight()))
        return false;
    // Rectangles that cover everything are turned into null, so that the plain memory path below
    // is also open to callers who pass the full size.
    if (IsWholeRect(destinationRect, destination->GetWidth(), destination->GetHeight()))
        destinationRect = nullptr;
    if (IsWholeRect(sourceRect, source->GetWidth(), source->GetHeight()))
        sourceRect = nullptr;
    const CGRect s = sourceRect ? *sourceRect : Whole(source);
    const CGRect d = destinationRect ? *destinationRect : Whole(destination);

    // A target OpenGL draws through a context of its own is drawn into; one
    // without (the memory-transfer method) takes the pixels into its storage
    // below, which the texture uploads from.
    if (destination->IsRenderTargetSurface() && !destination->GetRenderTargetFBO() &&
        destination->GetRenderContext()) {
        if (!DrawnCopy(destination, source, s, d))
            return false;
        destination->SetDirty(true);
        return true;
    }

    // Fetching the pixels of a render target reads its present contents back, so the parts outside
    // the destination rectangle keep their image when only some of it is written.
    uint8_t* destinationPixels = SurfacePixels(destination);
    uint8_t* sourcePixels = SurfacePixels(source);
    if (!destinationPixels || !sourcePixels)
        return false;
    const TvrFormat df = destination->GetFormat();
    const TvrFormat sf = source->GetFormat();
    // Same format, size and pitch with no partial rectangle means the bytes can move unchanged.
    // The count is held to the smaller of the two storages, and memmove allows both surfaces to
    // share memory.
    if (df == sf && source->GetWidth() == destination->GetWidth() &&
        source->GetHeight() == destination->GetHeight() && !sourceRect && !destinationRect &&
        source->GetPitch() == destination->GetPitch() && filter <= 9) {
        const size_t bytes = std::min<size_t>(destination->GetStorage().GetSize(),
                                              size_t(source->GetHeight()) * source->GetPitch());
        std::memmove(destinationPixels, sourcePixels,
                     std::min<size_t>(bytes, source->GetStorage().GetSize()));
        destination->SetDirty(true);
        return true;
    }

    // Through image buffers; compressed surfaces through their 32-bit images.
    const bool destinationCompressed = TvrFormatIsCompressed(df);
    const bool sourceCompressed = TvrFormatIsCompressed(sf);
    CImageBuffer sourceImage;
    CImageBuffer destinationImage;
    // sourceImage is laid over this vector's memory rather than holding pixels of its own, so the
    // vector has to live until Scale has run.
    std::vector<uint32_t> opaque;
    if (sourceCompressed) {
        CImageBuffer* image = source->GetConvertedImage();
        if (!image)
            return false;
        sourceImage = *image;
    } else if (TvrGetFormatInfo(sf).alpha == 0) {
        // Formats without alpha are read as opaque colours first.
        if (!TvrFormatRowConversionCode(sf))
            return false;
        opaque.resize(size_t(source->GetWidth()) * source->GetHeight());
        for (uint32_t y = 0; y < source->GetHeight(); ++y)
            TvrConvertRowTo32(sourcePixels + size_t(y) * source->GetPitch(), sf, source->GetWidth(),
                              opaque.data() + size_t(y) * source->GetWidth());
        sourceImage.Set(source->GetWidth(), source->GetHeight(), kPixelFormatARGB32, source->GetWidth() * 4,
                        opaque.data());
    } else {
        const uint32_t code = TvrFormatRowConversionCode(sf);
        if (!code)
            return false;
        sourceImage.Set(source->GetWidth(), source->GetHeight(), code, source->GetPitch(), sourcePixels);
    }
    if (destinationCompressed) {
        CImageBuffer* image = destination->GetConvertedImage();
        if (!image)
            return false;
        destinationImage = *image;
    } else {
        const uint32_t code = TvrFormatRowConversionCode(df);
        if (!code)
            return false;
        destinationImage.Set(destination->GetWidth(), destination->GetHeight(), code, destination->GetPitch(),
                             destinationPixels);
    }
    // Converts at the source's full size and leaves scaling to the filter below. A 256 by 128
    // source going to 2 bytes a pixel needs rows of 512 bytes, 65536 in all.
    if (sourceCompressed && !destinationCompressed && destination->GetBytesPerPixel() < 4) {
        // The decompressed source first takes the destination's depth.
        CData& scratch = ScratchImage();
        const uint32_t rowBytes = source->GetWidth() * destination->GetBytesPerPixel();
        if (!scratch.EnsureSize(rowBytes * source->GetHeight()))
            return false;
        CImageBuffer converted(source->GetWidth(), source->GetHeight(), destinationImage.GetPixelFormat(), rowBytes,
                               scratch.GetPtr());
        CImageFilter copier;
        copier.Scale(0, sourceImage, Whole(source), converted, Whole(source));
        sourceImage = converted;
    }
    CImageFilter imageFilter;
    imageFilter.Scale(filter, sourceImage, s, destinationImage, d);
    // The filter wrote into the 32-bit image, so the blocks are encoded again from it. The whole
    // surface is encoded, not just the rectangle, and the image is dropped afterwards.
    if (destinationCompressed) {
        destination->CompressDXT(destinationImage.GetBaseAddress(), destinationImage.GetRowBytes(),
                                 kTvrFormatA8R8G8B8, destination->GetWidth(), destination->GetHeight());
        destination->DiscardConvertedImage();
    }
    if (sourceCompressed)
        source->DiscardConvertedImage();
    destination->SetDirty(true);
    return true;
}

// Brings a render target's pixels into its storage, top row first, and returns that storage. It
// returns null for other surfaces or when the storage cannot be made. The memory belongs to the
// surface.
void* ReadBackRenderTarget(TvrDirect3DSurface* surface)
{
    if (!surface || !surface->IsRenderTargetSurface())
        return nullptr;
    if (!surface->EnsureStorage())
        return nullptr;
    void* storage = surface->GetStorage().GetPtr();
    const uint32_t width = surface->GetWidth();
    const uint32_t height = surface->GetHeight();
    if (COpenGLContext* context = surface->GetRenderContext()) {
        StContextSwitch contextSwitch(context);
        GLCalls().Flush();
        GLenum format = 0, type = 0;
        GLint alignment = 4;
        ReadFormat(surface->GetFormat(), &format, &type, &alignment);
        int windowHeight = 0;
        SDL_Window* window = surface->GetRenderWindow() ? surface->GetRenderWindow() : context->GetWindow();
        if (window)
            SDL_GetWindowSize(window, nullptr, &windowHeight);
        GLCalls().PixelStorei(GL_PACK_ALIGNMENT, alignment);
        GLCalls().PixelStorei(GL_PACK_ROW_LENGTH, GLint(surface->GetPitch() / std::max<uint32_t>(surface->GetBytesPerPixel(), 1)));
        // The surface sits at the top left of its window, while OpenGL counts from the bottom. In
        // a window 600 high a surface 480 high starts at y = 120.
        GLCalls().ReadPixels(0, windowHeight - GLint(height), GLsizei(width), GLsizei(height), format, type, storage);
        GLCalls().PixelStorei(GL_PACK_ROW_LENGTH, 0);
        GLCalls().PixelStorei(GL_PACK_ALIGNMENT, 4);
        FlipRows(storage, surface->GetPitch(), height);
    } else if (TvrRenderTargetFBO* fbo = surface->GetRenderTargetFBO()) {
        // Always from OpenGL: draws into a target that stays bound, and copies
        // into it, reach the texture without passing through SetRenderTarget.
        if (fbo->ReadPixels(storage, surface->GetStorage().GetSize(), surface->GetFormat(), width, height))
            FlipRows(storage, surface->GetPitch(), height);
        if (TvrSurfaceContainer* container = surface->GetContainerObject())
            container->ClearRenderedFlag();
    }
    return storage;
}

void FlushToRenderTarget(TvrDirect3DSurface* surface)
{
    if (!surface)
        return;
    CopyFromMemory(surface, surface->GetStorage().GetSize() ? surface->GetStorage().GetPtr() : nullptr,
                   surface->GetWidth(), surface->GetHeight(), surface->GetPitch(), surface->GetFormat(), nullptr,
                   nullptr, 0);
    // The copy can mark the surface dirty on its way through CopyRect, so the flag is cleared
    // after the call, not before it.
    surface->SetDirty(false);
}

// Builds a temporary surface around a copy of the caller's pixels, so the caller's memory is not
// needed after the return, and lets CopyRect do conversion and scaling. Both rectangles and the
// filter are passed on unchanged.
bool CopyFromMemory(TvrDirect3DSurface* destination, const void* pixels, uint32_t width, uint32_t height,
                    uint32_t pitch, TvrFormat format, const CGRect* sourceRect, const CGRect* destinationRect,
                    uint32_t filter)
{
    if (!pixels || !destination)
        return false;
    TvrDirect3DSurface temporary(nullptr, false, false, nullptr);
    if (TvrFormatIsDepth(format)) {
        temporary.InitDepthSurface(width, height, format);
    } else {
        if (!temporary.InitColourSurface(width, height, 0, format, false))
            return false;
        const uint32_t rowBytes = temporary.GetPitch();
        // Compressed pixels are stored in rows of blocks, each four pixels high: 64 pixel rows
        // make 16 block rows. The surface's pitch covers a single pixel row, so four of them make
        // one block row.
        const uint32_t rows = TvrFormatIsCompressed(format) ? (temporary.GetHeight() + 3) / 4 : height;
        const uint32_t sourceRowBytes = TvrFormatIsCompressed(format) ? rowBytes * 4 : rowBytes;
        auto* out = static_cast<uint8_t*>(temporary.GetStorage().GetPtr());
        const auto* in = static_cast<const uint8_t*>(pixels);
        // A pitch of zero means the rows are packed without gaps.
        const uint32_t stride = pitch ? pitch : sourceRowBytes;
        if (stride == sourceRowBytes) {
            std::memcpy(out, in, std::min<size_t>(temporary.GetStorage().GetSize(), size_t(rows) * sourceRowBytes));
        } else {
            // With differing strides each row is copied by itself, up to the shorter one. If the
            // surface's rows take 400 bytes and the caller's 512, the last 112 of each are
            // skipped.
            for (uint32_t y = 0; y < rows; ++y)
                std::memcpy(out + size_t(y) * sourceRowBytes, in + size_t(y) * stride,
                            std::min(sourceRowBytes, stride));
        }
    }
    return CopyRect(destination, &temporary, sourceRect, destinationRect, filter);
}

// Clears through OpenGL when the surface has a render context, and otherwise writes packed pixels
// straight into memory storage. Null and compressed surfaces are left alone.
void FillRect(TvrDirect3DSurface* surface, const CGRect* rect, uint8_t red, uint8_t green, uint8_t blue,
              uint8_t alpha)
{
    if (!surface || TvrFormatIsCompressed(surface->GetFormat()))
        return;
    if (surface->IsRenderTargetSurface() && surface->GetRenderContext()) {
        StContextSwitch contextSwitch(surface->GetRenderContext());
        GLint box[4] = {};
        GLfloat clear[4] = {};
        // The scissor box and the clear colour belong to the context, so both are saved here and
        // put back after the clear.
        GLCalls().GetIntegerv(GL_SCISSOR_BOX, box);
        GLCalls().GetFloatv(GL_COLOR_CLEAR_VALUE, clear);
        const bool scissorWasOn = glIsEnabled(GL_SCISSOR_TEST);
        // A clear ignores the viewport but obeys the scissor box, so the box is what limits the
        // fill to the rectangle.
        GLCalls().Enable(GL_SCISSOR_TEST);
        if (rect) {
            const GLint y = GLint(surface->GetHeight()) - GLint(rect->origin.y) - GLint(rect->size.height);
            GLCalls().Scissor(GLint(rect->origin.x), y, GLsizei(rect->size.width), GLsizei(rect->size.height));
        } else {
            GLCalls().Scissor(0, 0, GLsizei(surface->GetWidth()), GLsizei(surface->GetHeight()));
        }
        GLCalls().ClearColor(red / 255.0f, green / 255.0f, blue / 255.0f, alpha / 255.0f);
        GLCalls().Clear(GL_COLOR_BUFFER_BIT);
        GLCalls().ClearColor(clear[0], clear[1], clear[2], clear[3]);
        GLCalls().Scissor(box[0], box[1], box[2], box[3]);
        if (!scissorWasOn)
            GLCalls().Disable(GL_SCISSOR_TEST);
        return;
    }
    if (surface->GetKind() != TvrDirect3DSurface::kKindMemory || !surface->GetStorage().GetSize())
        return;
    surface->WaitForClientStorage();
    const size_t count = size_t(surface->GetWidth()) * surface->GetHeight();
    void* base = surface->GetStorage().GetPtr();
    const TvrFormat format = surface->GetFormat();
    const size_t capacity = surface->GetStorage().GetSize() / std::max<uint32_t>(surface->GetBytesPerPixel(), 1);
    // Never writes more pixels than the storage can hold, even if width times height asks for
    // more.
    const size_t n = std::min(count, capacity);
    switch (format) {
    case kTvrFormatA8R8G8B8:
    case kTvrFormatX8R8G8B8: {
        // The format without alpha gets a full top byte, so the pixels read as opaque if they are
        // later taken as having alpha. Red 0x10, green 0x20, blue 0x30 give 0xFF102030.
        const uint8_t a = format == kTvrFormatX8R8G8B8 ? 0xFF : alpha;
        const uint32_t value = (uint32_t(a) << 24) | (uint32_t(red) << 16) | (uint32_t(green) << 8) | blue;
        std::fill_n(static_cast<uint32_t*>(base), n, value);
        break;
    }
    case kTvrFormatA8B8G8R8:
    case kTvrFormatX8B8G8R8: {
        const uint8_t a = format == kTvrFormatX8B8G8R8 ? 0xFF : alpha;
        // Red and blue trade places compared with the case above: the same colour gives 0xFF302010
        // when opaque.
        const uint32_t value = (uint32_t(a) << 24) | (uint32_t(blue) << 16) | (uint32_t(green) << 8) | red;
        std::fill_n(static_cast<uint32_t*>(base), n, value);
        break;
    }
    case kTvrFormatA1R5G5B5:
    case kTvrFormatX1R5G5B5: {
        // Keeps the top five bits of each colour and the top bit of alpha, so alpha counts as set
        // from 128 up. Red 255, green 128, blue 0, alpha 255 give 0xFE00.
        const uint16_t value = uint16_t(((alpha >> 7) << 15) | ((red >> 3) << 10) | ((green >> 3) << 5) | (blue >> 3));
        std::fill_n(static_cast<uint16_t*>(base), n, value);
        break;
    }
    case kTvrFormatA4R4G4B4:
    case kTvrFormatX4R4G4B4: {
        // Keeps the top four bits of each channel: the same colour gives 0xFF80.
        const uint16_t value = uint16_t(((alpha >> 4) << 12) | ((red >> 4) << 8) | ((green >> 4) << 4) | (blue >> 4));
        std::fill_n(static_cast<uint16_t*>(base), n, value);
        break;
    }
    // Other formats keep their contents.
    default:
        break;
    }
}

} // namespace Tevra
