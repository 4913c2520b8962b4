// The free display queries: the current display, memory figures and the
// graphics adapter. They sit apart from the manager so that a test double of
// them can stand in without the manager itself.

#include "platform/media/display/DisplayManager.h"

#include "host/gl/GLContext.h"
#include "platform/foundation/system/SystemInfo.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

CDisplayRef GetCurrentDisplay()
{
    CDMModule* m = CDisplayManager::GetCurrentModule();
    return m ? m->GetDisplay() : CDisplayRef();
}

bool IsDisplayFullScreen()
{
    return CDisplayManager::IsFullScreen();
}

namespace {

struct RendererFacts {
    bool known = false;
    uint64_t videoMemory = 0;
    std::string vendor;
    std::string renderer;
};

// Read once from a context of our own; the figure of GL_NVX_gpu_memory_info
// where the driver offers it, else the RY_VIDEO_MEMORY_MB setting (1024 by default).
// The context has the format of a display's root context (single-buffered
// 8-bit RGBA, accelerated, no depth or stencil) and is parked afterwards,
// so the root takes it over instead of starting the driver a second time.
RendererFacts& Renderer()
{
    static RendererFacts facts;
    if (facts.known)
        return facts;
    facts.known = true;
    uint64_t fallback = 1024;
    if (const char* setting = std::getenv("RY_VIDEO_MEMORY_MB")) {
        const long long mb = std::atoll(setting);
        if (mb > 0)
            fallback = uint64_t(mb);
    }
    facts.videoMemory = fallback << 20;
    host::gl::PixelFormatRequest request;
    request.redBits = request.greenBits = request.blueBits = request.alphaBits = 8;
    request.accelerated = true;
    request.noRecovery = true;
    host::gl::GLContext* previous = host::gl::GLContext::Current();
    std::unique_ptr<host::gl::GLContext> context;
    if (auto format = host::gl::PixelFormat::Choose(request))
        context = host::gl::GLContext::Create(*format, nullptr);
    if (context && context->MakeCurrent()) {
        const char* vendor = reinterpret_cast<const char*>(glGetString(GL_VENDOR));
        facts.vendor = vendor ? vendor : "";
        facts.renderer = context->Renderer();
        if (host::gl::HasExtension("GL_NVX_gpu_memory_info")) {
            GLint kib = 0;
            glGetIntegerv(0x9048 /* GPU_MEMORY_INFO_TOTAL_AVAILABLE_MEMORY_NVX */, &kib);
            if (kib > 0)
                facts.videoMemory = uint64_t(kib) * 1024;
        }
    }
    if (previous)
        previous->MakeCurrent();
    else
        host::gl::GLContext::ReleaseCurrent();
    if (context)
        host::gl::GLContext::Park(std::move(context));
    return facts;
}

uint32_t Saturate(uint64_t bytes)
{
    return bytes > 0x7FFFFFFF ? 0x7FFFFFFFu : uint32_t(bytes);
}

bool ReadHex(const std::filesystem::path& path, uint32_t& value)
{
    std::ifstream in(path);
    std::string text;
    if (!(in >> text) || text.size() > 18)
        return false;
    char* end = nullptr;
    const unsigned long v = std::strtoul(text.c_str(), &end, 16);
    if (!end || *end)
        return false;
    value = uint32_t(v);
    return true;
}

} // namespace

uint64_t GetDisplayVideoMemory64(const CDisplayRef& display)
{
    if (display.GetDisplayID() == 0)
        return 0;
    return Renderer().videoMemory;
}

uint32_t GetDisplayVideoMemory(const CDisplayRef& display)
{
    return Saturate(GetDisplayVideoMemory64(display));
}

uint32_t GetDisplayTextureMemory(const CDisplayRef& display)
{
    return Saturate(GetDisplayVideoMemory64(display));
}

uint32_t CDisplayManager::GetDisplayTextureMemory(const CDisplayRef& display)
{
    return ::GetDisplayTextureMemory(display);
}

bool DisplayHasRadeonX1000Renderer(const CDisplayRef& display)
{
    static std::map<uint32_t, bool> answers;
    const auto found = answers.find(display.GetDisplayID());
    if (found != answers.end())
        return found->second;
    // Every renderer here is Mesa's, whose renderer id is the generic one.
    uint32_t rendererID = host::gl::kGenericRendererID;
    const bool answer = (rendererID & 0xFE7F00) == 0x21900;
    answers[display.GetDisplayID()] = answer;
    return answer;
}

void CDisplayManager::GetGraphicsAdapterInfo(DisplayAdapterInfo& info)
{
    info = DisplayAdapterInfo();
    if (!IsMacOSX())
        return;
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<fs::path> cards;
    for (fs::directory_iterator it("/sys/class/drm", ec), end; !ec && it != end; it.increment(ec)) {
        const std::string leaf = it->path().filename().string();
        if (leaf.rfind("card", 0) == 0 && leaf.find('-') == std::string::npos)
            cards.push_back(it->path());
    }
    std::sort(cards.begin(), cards.end());
    for (const fs::path& card : cards) {
        uint32_t classCode = 0;
        if (!ReadHex(card / "device" / "class", classCode) || (classCode & 0xFF0000) != 0x30000)
            continue;
        const fs::path driver = fs::read_symlink(card / "device" / "driver", ec);
        info.name = ec ? card.filename().string() : driver.filename().string();
        ReadHex(card / "device" / "vendor", info.vendorID);
        ReadHex(card / "device" / "device", info.deviceID);
        ReadHex(card / "device" / "revision", info.revisionID);
        ReadHex(card / "device" / "subsystem_device", info.subsystemID);
        if (!Renderer().renderer.empty())
            info.model = Renderer().renderer;
        return;
    }
    // No adapter listed: the OpenGL vendor and renderer strings.
    if (!Renderer().vendor.empty())
        info.name = Renderer().vendor;
    if (!Renderer().renderer.empty())
        info.model = Renderer().renderer;
}

void GetDisplayGPUInfo(const CDisplayRef&, DisplayGPUInfo& info)
{
    CDisplayManager::GetGraphicsAdapterInfo(info);
}
