#pragma once

#include <atomic>

class COpenGLContext;

// Error-check hooks placed after OpenGL and CGL calls. They check nothing; they
// give one place where such checking would go.
void CheckGLError();
void CheckCGLError(int result);

namespace opengl_hooks {
extern std::atomic<COpenGLContext*> g_currentContext;
}

// The OpenGL context object most recently made current by the OpenGL support
// (SetCurrentGLContext), or null when none is. Inline: every draw asks often.
inline COpenGLContext* GetCurrentGLContext()
{
    return opengl_hooks::g_currentContext.load(std::memory_order_acquire);
}
// Written only by the OpenGL support when it makes a context current.
void RecordCurrentGLContext(COpenGLContext* context);
