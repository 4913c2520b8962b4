// Test doubles of the display queries and system services, linked
// into the tests in place of the bodies those subsystems do not have yet.

#include "Tevra/Source/Direct3D/D3DTestSupport.h"
#include "Tevra/Source/Direct3D/OpenGLUtil.h"
#include "platform/foundation/system/SystemInfo.h"
#include "platform/media/display/DisplayManager.h"

#include <cstring>
#include <sstream>
#include <type_traits>

namespace d3dtest {

Doubles& Fake()
{
    // Built on the first call and shared by the whole test program, so a value one test sets stays
    // until something sets it back.
    static Doubles doubles;
    return doubles;
}

CDisplayRef TestDisplay()
{
    // The address of a static gives a handle that is non-null and the same on each call.
    static int device;
    return CDisplayRef(reinterpret_cast<GDHandle>(&device), 0x42);
}

COpenGLContext* MakeCurrentContext(uint32_t extraFlags)
{
    auto* context = new COpenGLContext();
    // A context that fails to create is deleted here, so the caller gets a created one or null.
    if (!context->Create(8, 8, 8, 8, 24, 8, 0, COpenGLContext::kDoubleBuffered | COpenGLContext::kAccelerated | extraFlags,
                         nullptr, true)) {
        delete context;
        return nullptr;
    }
    return context;
}

namespace {

// The table the stubs forward to and the destructor restores. It holds one level: a second
// recorder made while one is alive would save the stubs here, and they would call themselves.
GLDispatch g_saved;

template <typename T>
void Append(std::ostringstream& out, T value)
{
    // Pointers are logged as "*" because addresses differ between runs. One-byte integers go
    // through int, since a stream would print them as characters.
    if constexpr (std::is_pointer_v<T>)
        out << " *";
    else if constexpr (std::is_integral_v<T> && sizeof(T) == 1)
        out << ' ' << int(value);
    else
        out << ' ' << value;
}

template <typename F>
struct Recorder;
// Splits the slot's type into result and arguments, so Call has exactly the slot's signature. Slot
// and name are template arguments because a plain function pointer carries no state.
template <typename R, typename... A>
struct Recorder<R (*)(A...)> {
    template <R (*GLDispatch::*Slot)(A...), const char* Name>
    static R Call(A... args)
    {
        std::ostringstream out;
        out << Name;
        (Append(out, args), ...);
        GLCallRecorder::Calls().push_back(out.str());
        return (g_saved.*Slot)(args...);
    }
};

// Named arrays, because a string literal cannot be a template argument.
#define RY_GL_NAME(name, ret, args) constexpr char k##name[] = #name;
RY_GL_CORE_FUNCTIONS(RY_GL_NAME)
RY_GL_EXTENSION_FUNCTIONS(RY_GL_NAME)
RY_GL_RUNTIME_FUNCTIONS(RY_GL_NAME)
#undef RY_GL_NAME

} // namespace

GLCallRecorder::GLCallRecorder()
{
    GLDispatch& table = GLCalls();
#define RY_GL_RESOLVE(name, ret, args) \
    if (!table.name)                   \
        table.name = reinterpret_cast<decltype(table.name)>(GLGetFunction("gl" #name));
    // Must come before the copy to g_saved, or a stub would forward to an entry that was still
    // null.
    RY_GL_RUNTIME_FUNCTIONS(RY_GL_RESOLVE)
#undef RY_GL_RESOLVE
    g_saved = table;
    Calls().clear();
#define RY_GL_RECORD(name, ret, args) \
    table.name = &Recorder<decltype(table.name)>::Call<&GLDispatch::name, k##name>;
    RY_GL_CORE_FUNCTIONS(RY_GL_RECORD)
    RY_GL_EXTENSION_FUNCTIONS(RY_GL_RECORD)
    RY_GL_RUNTIME_FUNCTIONS(RY_GL_RECORD)
#undef RY_GL_RECORD
}

GLCallRecorder::~GLCallRecorder()
{
    GLCalls() = g_saved;
}

std::vector<std::string>& GLCallRecorder::Calls()
{
    static std::vector<std::string> calls;
    return calls;
}

int GLCallRecorder::Count(const std::string& prefix) const
{
    int count = 0;
    // The prefix must end at the name's end or at a space: "Enable" counts "Enable 5" but not
    // "EnableClientState 5".
    for (const std::string& call : Calls())
        if (call.compare(0, prefix.size(), prefix) == 0 &&
            (call.size() == prefix.size() || call[prefix.size()] == ' '))
            ++count;
    return count;
}

} // namespace d3dtest

CDisplayRef GetCurrentDisplay()
{
    return d3dtest::Fake().hasDisplay ? d3dtest::TestDisplay() : CDisplayRef();
}

bool IsDisplayFullScreen()
{
    // A test that installs a display module asks the manager.
    return d3dtest::Fake().fullScreen || CDisplayManager::IsFullScreen();
}

uint32_t GetDisplayVideoMemory(const CDisplayRef&)
{
    // 268435456 bytes, above the 0xBFFFFF limit in IsDepthFormatSupported.
    return 256u << 20;
}

uint32_t GetDisplayTextureMemory(const CDisplayRef&)
{
    return 256u << 20;
}

bool DisplayHasRadeonX1000Renderer(const CDisplayRef&)
{
    return d3dtest::Fake().radeonX1000;
}

void GetDisplayGPUInfo(const CDisplayRef&, DisplayGPUInfo& info)
{
    info.deviceID = d3dtest::Fake().gpuDeviceID;
}

