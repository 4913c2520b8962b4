/*
 * Declares the table of OpenGL function pointers and the lists it is generated from. Each list
 * applies a macro X to a name without its gl prefix, a return type and a parenthesised parameter
 * list. GLDispatch expands the three lists into fields, and the loader expands the first two again
 * to fill them, so one added line gives both the field and its value. Callers reach the table
 * through GLCalls(), which returns a reference they can also write through, as a test does to put
 * its own function in an entry.
 */
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>

// Every OpenGL call of the OpenGL support classes goes through this table, so
// a missing entry point is a harmless no-op and a test can count calls.
// Core 1.1 functions come from the library itself; the others are looked up
// by name when the table is first used.
#define RY_GL_CORE_FUNCTIONS(X)                                   \
    X(Enable, void, (GLenum))                                     \
    X(Disable, void, (GLenum))                                    \
    X(BindTexture, void, (GLenum, GLuint))                        \
    X(GenTextures, void, (GLsizei, GLuint*))                      \
    X(DeleteTextures, void, (GLsizei, const GLuint*))             \
    X(TexParameterf, void, (GLenum, GLenum, GLfloat))             \
    X(TexParameterfv, void, (GLenum, GLenum, const GLfloat*))     \
    X(TexParameteri, void, (GLenum, GLenum, GLint))               \
    X(TexEnvf, void, (GLenum, GLenum, GLfloat))                   \
    X(TexEnvfv, void, (GLenum, GLenum, const GLfloat*))           \
    X(PixelStorei, void, (GLenum, GLint))                         \
    X(EnableClientState, void, (GLenum))                          \
    X(DisableClientState, void, (GLenum))                         \
    X(BlendFunc, void, (GLenum, GLenum))                          \
    X(AlphaFunc, void, (GLenum, GLclampf))                        \
    X(DepthRange, void, (GLclampd, GLclampd))                     \
    X(DepthFunc, void, (GLenum))                                  \
    X(DepthMask, void, (GLboolean))                               \
    X(StencilMask, void, (GLuint))                                \
    X(FrontFace, void, (GLenum))                                  \
    X(PolygonMode, void, (GLenum, GLenum))                        \
    X(Viewport, void, (GLint, GLint, GLsizei, GLsizei))           \
    X(Scissor, void, (GLint, GLint, GLsizei, GLsizei))            \
    X(Color4f, void, (GLfloat, GLfloat, GLfloat, GLfloat))        \
    X(ClearColor, void, (GLclampf, GLclampf, GLclampf, GLclampf)) \
    X(ColorMask, void, (GLboolean, GLboolean, GLboolean, GLboolean)) \
    X(TexImage2D, void, (GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*)) \
    X(TexSubImage2D, void, (GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, const void*)) \
    X(GetIntegerv, void, (GLenum, GLint*))                        \
    X(GetFloatv, void, (GLenum, GLfloat*))                        \
    X(GetString, const GLubyte*, (GLenum))                        \
    X(GetError, GLenum, ())                                       \
    X(Clear, void, (GLbitfield))                                  \
    X(Hint, void, (GLenum, GLenum))                               \
    X(ShadeModel, void, (GLenum))                                 \
    X(Materialfv, void, (GLenum, GLenum, const GLfloat*))         \
    X(Materiali, void, (GLenum, GLenum, GLint))                   \
    X(LightModelfv, void, (GLenum, const GLfloat*))               \
    X(LightModeli, void, (GLenum, GLint))                         \
    X(ClearDepth, void, (GLdouble))                               \
    X(ClearStencil, void, (GLint))                                \
    X(ReadPixels, void, (GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*)) \
    X(ReadBuffer, void, (GLenum))                                 \
    X(Finish, void, ())                                           \
    X(Flush, void, ())                                            \
    X(GetTexImage, void, (GLenum, GLint, GLenum, GLenum, void*))  \
    X(CopyTexImage2D, void, (GLenum, GLint, GLenum, GLint, GLint, GLsizei, GLsizei, GLint)) \
    X(CopyTexSubImage2D, void, (GLenum, GLint, GLint, GLint, GLint, GLint, GLsizei, GLsizei)) \
    X(GetTexLevelParameteriv, void, (GLenum, GLint, GLenum, GLint*)) \
    X(MatrixMode, void, (GLenum))                                 \
    X(PushMatrix, void, ())                                       \
    X(PopMatrix, void, ())                                        \
    X(LoadIdentity, void, ())                                     \
    X(Scalef, void, (GLfloat, GLfloat, GLfloat))                  \
    X(Translatef, void, (GLfloat, GLfloat, GLfloat))              \
    X(VertexPointer, void, (GLint, GLenum, GLsizei, const void*)) \
    X(TexCoordPointer, void, (GLint, GLenum, GLsizei, const void*)) \
    X(DrawElements, void, (GLenum, GLsizei, GLenum, const void*)) \
    X(DrawArrays, void, (GLenum, GLint, GLsizei))                 \
    X(ColorPointer, void, (GLint, GLenum, GLsizei, const void*))  \
    X(NormalPointer, void, (GLenum, GLsizei, const void*))        \
    X(LoadMatrixf, void, (const GLfloat*))                        \
    X(MultMatrixf, void, (const GLfloat*))                        \
    X(ClipPlane, void, (GLenum, const GLdouble*))                 \
    X(Fogf, void, (GLenum, GLfloat))                              \
    X(Fogi, void, (GLenum, GLint))                                \
    X(Fogfv, void, (GLenum, const GLfloat*))                      \
    X(Lightf, void, (GLenum, GLenum, GLfloat))                    \
    X(Lightfv, void, (GLenum, GLenum, const GLfloat*))            \
    X(StencilFunc, void, (GLenum, GLint, GLuint))                 \
    X(StencilOp, void, (GLenum, GLenum, GLenum))                  \
    X(PolygonOffset, void, (GLfloat, GLfloat))                    \
    X(TexImage1D, void, (GLenum, GLint, GLint, GLsizei, GLint, GLenum, GLenum, const void*)) \
    X(IsTexture, GLboolean, (GLuint))                             \
    X(TexGeni, void, (GLenum, GLenum, GLint))                     \
    X(TexGenfv, void, (GLenum, GLenum, const GLfloat*))

#define RY_GL_EXTENSION_FUNCTIONS(X)                                                  \
    X(ActiveTextureARB, void, (GLenum))                                               \
    X(ClientActiveTextureARB, void, (GLenum))                                         \
    X(SecondaryColorPointerEXT, void, (GLint, GLenum, GLsizei, const void*))          \
    X(SecondaryColor3fvEXT, void, (const GLfloat*))                                   \
    X(BindProgramARB, void, (GLenum, GLuint))                                         \
    X(DeleteProgramsARB, void, (GLsizei, const GLuint*))                              \
    X(GetProgramivARB, void, (GLenum, GLenum, GLint*))                                \
    X(GenProgramsARB, void, (GLsizei, GLuint*))                                       \
    X(ProgramStringARB, void, (GLenum, GLenum, GLsizei, const void*))                 \
    X(ProgramEnvParameter4fvARB, void, (GLenum, GLuint, const GLfloat*))              \
    X(ProgramLocalParameter4fvARB, void, (GLenum, GLuint, const GLfloat*))            \
    X(ProgramLocalParameters4fvEXT, void, (GLenum, GLuint, GLsizei, const GLfloat*))  \
    X(GetProgramLocalParameterfvARB, void, (GLenum, GLuint, GLfloat*))                \
    X(GetProgramEnvParameterfvARB, void, (GLenum, GLuint, GLfloat*))                  \
    X(VertexAttribPointerARB, void, (GLuint, GLint, GLenum, GLboolean, GLsizei, const void*)) \
    X(VertexAttrib1fvARB, void, (GLuint, const GLfloat*))                             \
    X(VertexAttrib2fvARB, void, (GLuint, const GLfloat*))                             \
    X(VertexAttrib3fvARB, void, (GLuint, const GLfloat*))                             \
    X(VertexAttrib4fvARB, void, (GLuint, const GLfloat*))                             \
    X(VertexAttrib2svARB, void, (GLuint, const GLshort*))                             \
    X(VertexAttrib4svARB, void, (GLuint, const GLshort*))                             \
    X(VertexAttrib4NsvARB, void, (GLuint, const GLshort*))                            \
    X(VertexAttrib4ubvARB, void, (GLuint, const GLubyte*))                            \
    X(VertexAttrib4NubvARB, void, (GLuint, const GLubyte*))                           \
    X(VertexAttrib4usvARB, void, (GLuint, const GLushort*))                           \
    X(VertexAttrib4NusvARB, void, (GLuint, const GLushort*))                          \
    X(GetVertexAttribfvARB, void, (GLuint, GLenum, GLfloat*))                         \
    X(BindBuffer, void, (GLenum, GLuint))                                             \
    X(GenBuffers, void, (GLsizei, GLuint*))                                           \
    X(DeleteBuffers, void, (GLsizei, const GLuint*))                                  \
    X(BufferData, void, (GLenum, GLsizeiptr, const void*, GLenum))                    \
    X(MapBufferRange, void*, (GLenum, GLintptr, GLsizeiptr, GLbitfield))              \
    X(FlushMappedBufferRange, void, (GLenum, GLintptr, GLsizeiptr))                   \
    X(UnmapBuffer, GLboolean, (GLenum))                                               \
    X(BindFramebufferEXT, void, (GLenum, GLuint))                                     \
    X(BlendFuncSeparateEXT, void, (GLenum, GLenum, GLenum, GLenum))                   \
    X(BlendEquationSeparateEXT, void, (GLenum, GLenum))                               \
    X(BlendEquation, void, (GLenum))                                                  \
    X(EnableVertexAttribArrayARB, void, (GLuint))                                     \
    X(DisableVertexAttribArrayARB, void, (GLuint))                                    \
    X(CompressedTexImage2DARB, void, (GLenum, GLint, GLenum, GLsizei, GLsizei, GLint, GLsizei, const void*)) \
    X(CompressedTexSubImage2DARB, void, (GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLsizei, const void*)) \
    X(GetCompressedTexImageARB, void, (GLenum, GLint, void*))                         \
    X(GenFramebuffersEXT, void, (GLsizei, GLuint*))                                   \
    X(DeleteFramebuffersEXT, void, (GLsizei, const GLuint*))                          \
    X(FramebufferTexture2DEXT, void, (GLenum, GLenum, GLenum, GLuint, GLint))         \
    X(FramebufferRenderbufferEXT, void, (GLenum, GLenum, GLenum, GLuint))             \
    X(CheckFramebufferStatusEXT, GLenum, (GLenum))                                    \
    X(GenRenderbuffersEXT, void, (GLsizei, GLuint*))                                  \
    X(DeleteRenderbuffersEXT, void, (GLsizei, const GLuint*))                         \
    X(BindRenderbufferEXT, void, (GLenum, GLuint))                                    \
    X(RenderbufferStorageEXT, void, (GLenum, GLenum, GLsizei, GLsizei))               \
    X(RenderbufferStorageMultisampleEXT, void, (GLenum, GLsizei, GLenum, GLsizei, GLsizei)) \
    X(BlitFramebufferEXT, void, (GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLbitfield, GLenum)) \
    X(DrawBuffersARB, void, (GLsizei, const GLenum*))                                 \
    X(GenerateMipmapEXT, void, (GLenum))                                              \
    X(TexImage3D, void, (GLenum, GLint, GLint, GLsizei, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*)) \
    X(TexSubImage3D, void, (GLenum, GLint, GLint, GLint, GLint, GLsizei, GLsizei, GLsizei, GLenum, GLenum, const void*)) \
    X(CompressedTexImage3DARB, void, (GLenum, GLint, GLenum, GLsizei, GLsizei, GLsizei, GLint, GLsizei, const void*)) \
    X(CompressedTexSubImage3DARB, void, (GLenum, GLint, GLint, GLint, GLint, GLsizei, GLsizei, GLsizei, GLenum, GLsizei, const void*)) \
    X(GenQueries, void, (GLsizei, GLuint*))                                           \
    X(DeleteQueries, void, (GLsizei, const GLuint*))                                  \
    X(BeginQuery, void, (GLenum, GLuint))                                             \
    X(EndQuery, void, (GLenum))                                                       \
    X(GetQueryObjectiv, void, (GLuint, GLenum, GLint*))                               \
    X(FenceSync, GLsync, (GLenum, GLbitfield))                                        \
    X(GetSynciv, void, (GLsync, GLenum, GLsizei, GLsizei*, GLint*))                   \
    X(DeleteSync, void, (GLsync))                                                     \
    X(FogCoordPointerEXT, void, (GLenum, GLsizei, const void*))                       \
    X(StencilFuncSeparate, void, (GLenum, GLenum, GLint, GLuint))                     \
    X(StencilOpSeparate, void, (GLenum, GLenum, GLenum, GLenum))                      \
    X(DepthBoundsEXT, void, (GLclampd, GLclampd))

// Entry points whose wrappers look them up again on every call while absent.
#define RY_GL_RUNTIME_FUNCTIONS(X)                                      \
    X(VertexAttribDivisorARB, void, (GLuint, GLuint))                   \
    X(DrawElementsInstancedARB, void, (GLenum, GLsizei, GLenum, const void*, GLsizei)) \
    X(DrawArraysInstancedARB, void, (GLenum, GLint, GLsizei, GLsizei))  \
    X(EnableIndexedEXT, void, (GLenum, GLuint))                         \
    X(DisableIndexedEXT, void, (GLenum, GLuint))                        \
    X(ColorMaskIndexedEXT, void, (GLuint, GLboolean, GLboolean, GLboolean, GLboolean)) \
    X(ClampColorARB, void, (GLenum, GLenum))

// Holds one plain function pointer per listed function. The fields have no initialisers, so a
// table made elsewhere, for example in a test, should be created with empty braces as the loader
// does; otherwise the runtime entries hold garbage instead of null. That null matters, because it
// is how a wrapper knows it still has to look the function up. Core and extension entries can be
// called directly once GLCalls() has returned, but a runtime entry must be checked for null first.
// The names share one scope, so listing a function in two groups fails to compile.
struct GLDispatch {
// Turns a list line into a pointer member: X(Enable, void, (GLenum)) becomes void(*Enable)
// (GLenum); and X(MapBufferRange, void*, ...) becomes a pointer to a function returning void*. The
// parameter list keeps its own parentheses so that its commas do not split it into several macro
// arguments, and those same parentheses then serve as the declarator's. The field macro is
// undefined again after use, while the list macros stay defined because the loader needs them.
#define RY_GL_FIELD(name, ret, args) ret(*name) args;
    // The list chosen for a new function decides how its entry is filled. A core line takes the
    // address of the gl function itself, so the name must be declared in the GL headers and
    // exported by the linked library, and the compiler checks the signature. An extension line
    // needs neither, since the address is found by name at run time, but its signature goes
    // unchecked. A runtime line only creates the field: the loader does not touch it, and a
    // wrapper has to fill it before the first call through it.
    RY_GL_CORE_FUNCTIONS(RY_GL_FIELD)
    RY_GL_EXTENSION_FUNCTIONS(RY_GL_FIELD)
    RY_GL_RUNTIME_FUNCTIONS(RY_GL_FIELD)
#undef RY_GL_FIELD
};

// The process's table, filled on first use. Entries of the last group stay
// null until their wrapper finds them.
GLDispatch& GLCalls();

// Reads and discards pending OpenGL errors (left by queries a renderer rejects).
void GLDrainErrors();
