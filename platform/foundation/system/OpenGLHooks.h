#pragma once

class COpenGLContext;

// Error-check hooks placed after OpenGL and CGL calls. They check nothing; they
// give one place where such checking would go.
void CheckGLError();
void CheckCGLError(int result);

// The OpenGL context object most recently made current by the OpenGL support
// (SetCurrentGLContext), or null when none is.
COpenGLContext* GetCurrentGLContext();
// Written only by the OpenGL support when it makes a context current.
void RecordCurrentGLContext(COpenGLContext* context);
