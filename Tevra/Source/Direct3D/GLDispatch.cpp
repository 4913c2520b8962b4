/*
 * Builds the OpenGL call table on the first GLCalls() and keeps it for the life of the process.
 * Extension names are looked up only in that one pass, so a function not found then stays a no-op
 * unless a caller replaces its entry.
 */
#include "Tevra/Source/Direct3D/GLDispatch.h"

#include "host/gl/GLContext.h"

namespace {

template <typename F>
struct Noop;
template <typename R, typename... A>
struct Noop<R (*)(A...)> {
    static R Call(A...) { return R(); }
};

template <typename F>
void Resolve(F& slot, const char* name)
{
    slot = reinterpret_cast<F>(host::gl::GetProcAddress(name));
    if (!slot)
        slot = &Noop<F>::Call;
}

GLDispatch Load()
{
    // The braces null the whole table; the runtime group is in neither list below and so stays
    // null.
    GLDispatch table{};
#define RY_GL_CORE(name, ret, args) table.name = &gl##name;
    RY_GL_CORE_FUNCTIONS(RY_GL_CORE)
#undef RY_GL_CORE
#define RY_GL_EXT(name, ret, args) Resolve(table.name, "gl" #name);
    RY_GL_EXTENSION_FUNCTIONS(RY_GL_EXT)
#undef RY_GL_EXT
    return table;
}

} // namespace

GLDispatch& GLCalls()
{
    static GLDispatch table = Load();
    return table;
}

void GLDrainErrors()
{
    // A bounded loop: without a current context some libraries keep answering.
    for (int i = 0; i < 32 && GLCalls().GetError() != GL_NO_ERROR; ++i) {
    }
}
