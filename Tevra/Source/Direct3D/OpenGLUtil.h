#pragma once

#include "Tevra/Source/Direct3D/GLDispatch.h"
#include "host/cf/MacTypes.h"
#include "platform/foundation/strings/CData.h"
#include "platform/foundation/strings/CString.h"

#include <cstdint>
#include <string>
#include <vector>

class CDisplayRef;
class CImage;
class COpenGLContext;
class COpenGLStateCache;
struct SDL_Window;

// Current context. With null, the current display's root context is made
// current and the framework's current context becomes null.
bool GLSetCurrentContext(COpenGLContext* context);
bool SetCurrentGLContext(COpenGLContext* context);
// Accepts null; leaves no current context behind when it was the current one.
bool GLDestroyContext(COpenGLContext* context);
// The current context's state cache, or the current display's root context's.
COpenGLStateCache* GLGetStateCache();
// Switches a capability through the current state cache (directly without one).
void GLSetEnable(GLenum capability, bool on);
COpenGLStateCache* GetGLStateCache();
// The state cache a context object holds (null for null).
COpenGLStateCache* GetGLStateCache(COpenGLContext* context);
// Deletes a texture and every binding and record the cache keeps of it.
void ForgetGLTexture(COpenGLStateCache* cache, uint32_t texture);

// Temporary switch to a display's query context; each successful switch is
// ended with GLEndDisplayContextSwitch, which makes the saved context current.
bool GLMakeDisplayContextCurrent(const CDisplayRef& display);
void GLEndDisplayContextSwitch();
// The context a switch will return to, or null.
COpenGLContext* GLGetSavedContext();

// Queries.
int32_t GLGetInteger(GLenum name);
// The OpenGL version as major x 256 + minor x 16 + release.
unsigned GLGetVersion();
unsigned GetOpenGLVersion();
// The same, read from the context current at the moment, with no switch.
unsigned GLCurrentContextVersion();
// Encodes the leading digits of a version text: "2.1 Vendor" gives 0x210.
unsigned GLParseVersion(const char* text);
CString GLGetDisplayRendererString(const CDisplayRef& display);
CString GetRendererName(const CDisplayRef& display);
CString GLGetVendorString();
CString GetGLVendorString();
CString GLGetRendererString();
CString GetGLRendererString();
std::vector<CString> GLGetExtensionList();
std::vector<CString> GetGLExtensionList();
bool GLIsExtensionSupported(const CString& name);
int32_t GLGetMaxTextureUnits();
int32_t GetMaxTextureUnits();
bool GLIsAGLVersionAtLeast(int major, int minor);

// Entry points looked up by name; each wrapper does nothing while its
// function is absent and looks for it again at the next call.
void* GLGetFunction(const char* name);
void GLVertexAttribDivisorARB(GLuint index, GLuint divisor);
void GLDrawElementsInstancedARB(GLenum mode, GLsizei count, GLenum type, const void* indices, GLsizei instances);
void GLDrawArraysInstancedARB(GLenum mode, GLint first, GLsizei count, GLsizei instances);
void GLEnableIndexedEXT(GLenum target, GLuint index);
void GLDisableIndexedEXT(GLenum target, GLuint index);
void GLColorMaskIndexedEXT(GLuint index, GLboolean r, GLboolean g, GLboolean b, GLboolean a);
void GLClampColorARB(GLenum target, GLenum clamp);
void GLCompressedTexImage2D(GLenum target, GLint level, GLenum format, GLsizei width, GLsizei height, GLint border,
                            GLsizei size, const void* data);
void GLCompressedTexSubImage2D(GLenum target, GLint level, GLint x, GLint y, GLsizei width, GLsizei height,
                               GLenum format, GLsizei size, const void* data);

// Drawable hand-over around foreign drawing.
bool GLDetachDrawable(SDL_Window* expected);
void GLReattachDrawable();
bool GLSetATIAntialiasing(int samples);

// Reads the rectangle {top, left, bottom, right} as 32-bit BGRA rows from top to bottom, alpha opaque.
// Null means the context of the last GLDetachDrawable. False, with the pixels
// untouched, when there is no such context or it has no drawable.
bool GLReadFramebufferPixels(COpenGLContext* context, const Rect& rect, bool swapFirst,
                             std::vector<uint32_t>& pixels);
void GLReadFramebuffer(COpenGLContext* context, const Rect& rect, CImage& image, bool swapFirst);
void GLSetDockTileFromFramebuffer(int width, int height, COpenGLContext* context, bool swapFirst);
OSStatus SetDockTileFromGL(int width, int height, COpenGLContext* context, bool swapFirst);
void GLRestoreDockTile();
void RestoreDockTile();

// Every state change goes through the state cache, so there is nothing to
// save around foreign drawing.
class StOpenGLUtilStateSaver {
public:
    StOpenGLUtilStateSaver(bool resetToDefaults, uint32_t groups);
    virtual ~StOpenGLUtilStateSaver();

private:
    CData buffers_[3];
};

bool GLAllowRectangleTextures();
void GLCheckpoint();
