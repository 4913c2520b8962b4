#pragma once

// Test support of the OpenGL support classes: controls of the test doubles
// that stand for the display manager and the system services, a context
// fixture and a recorder of OpenGL calls.

#include "Tevra/Source/Direct3D/COpenGLContext.h"
#include "Tevra/Source/Direct3D/GLDispatch.h"

#include <cstdint>
#include <string>
#include <vector>

namespace d3dtest {

// What the doubles answer.
struct Doubles {
    bool hasDisplay = true;
    bool fullScreen = false;
    uint32_t gpuDeviceID = 0;
    bool radeonX1000 = false;
};
Doubles& Fake();
// The display the double reports.
CDisplayRef TestDisplay();

// A double-buffered context with depth and stencil, made the framework's
// current context.
COpenGLContext* MakeCurrentContext(uint32_t extraFlags = 0);

// Records every call through the dispatch table ("Name arg arg ...") and
// forwards it, for as long as it lives.
class GLCallRecorder {
public:
    GLCallRecorder();
    ~GLCallRecorder();
    GLCallRecorder(const GLCallRecorder&) = delete;
    GLCallRecorder& operator=(const GLCallRecorder&) = delete;

    static std::vector<std::string>& Calls();
    void Clear() { Calls().clear(); }
    // Calls whose text starts with the prefix ("Enable", "BindTexture 3553").
    int Count(const std::string& prefix) const;
};

} // namespace d3dtest
