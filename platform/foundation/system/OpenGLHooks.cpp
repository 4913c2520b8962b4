#include "platform/foundation/system/OpenGLHooks.h"

#include <atomic>

namespace {
std::atomic<COpenGLContext*> g_currentContext{nullptr};
}

void CheckGLError()
{
}

void CheckCGLError(int)
{
}

COpenGLContext* GetCurrentGLContext()
{
    return g_currentContext.load(std::memory_order_acquire);
}

void RecordCurrentGLContext(COpenGLContext* context)
{
    g_currentContext.store(context, std::memory_order_release);
}
