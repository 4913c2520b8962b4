/*
 * Stores the current context with release order, pairing with the acquire load in
 * GetCurrentGLContext.
 */
#include "platform/foundation/system/OpenGLHooks.h"

namespace opengl_hooks {
std::atomic<COpenGLContext*> g_currentContext{nullptr};
}

void CheckGLError()
{
}

void CheckCGLError(int)
{
}

void RecordCurrentGLContext(COpenGLContext* context)
{
    opengl_hooks::g_currentContext.store(context, std::memory_order_release);
}
