/*
 * Turns an OpenGL renderer string into a class number and answers questions from it. The low byte
 * of the class is the vendor; the chip number sits above it, from bit 20 for NVIDIA and from bit 8
 * for the others. The quirk tests combine that class with the system version. The antialiasing
 * test instead asks the display's own context, which it makes current and must switch back
 * afterwards.
 */
#include "Tevra/Source/Direct3D/GLRenderer.h"

#include "Tevra/Source/Direct3D/COpenGLContext.h"
#include "Tevra/Source/Direct3D/OpenGLUtil.h"
#include "host/gl/GLContext.h"
#include "platform/foundation/system/SystemInfo.h"
#include "platform/media/display/DisplayManager.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr uint32_t kNVIDIA = 1;
constexpr uint32_t kATI = 2;
constexpr uint32_t kIntel = 3;

// Only part is lower-cased here; text must already be lower case, or nothing with a capital in it
// will match.
bool Has(const std::string& text, const char* part)
{
    std::string lower = part;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return text.find(lower) != std::string::npos;
}

// The first match wins. An unknown chip gives 0, which is in none of the quirk lists.
uint32_t NVIDIAChip(const std::string& r)
{
    if (Has(r, "geforce2")) return 1;
    if (Has(r, "geforce3")) return 2;
    if (Has(r, "geforce4")) return Has(r, "mx") ? 4 : 3;
    if (Has(r, "geforce fx")) return Has(r, "5200 ultra") ? 6 : 5;
    if (Has(r, "NVIDIA NV34MAP OpenGL Engine")) return 5;
    static const struct { const char* name; uint32_t chip; } kChips[] = {
        {"8400", 19}, {"8600", 9}, {"8800", 10}, {"9400", 11}, {"7300", 17}, {"7600", 18},
    };
    for (const auto& chip : kChips)
        if (Has(r, chip.name))
            return chip.chip;
    return 0;
}

uint32_t IntelChip(const std::string& r)
{
    if (Has(r, "gma")) {
        if (Has(r, "950")) return 2;
        if (Has(r, "x3100")) return 3;
        return 1;
    }
    return Has(r, "HD Graphics 3000") ? 4 : 1;
}

uint32_t RadeonChip(const std::string& r)
{
    static const struct { const char* name; uint32_t chip; } kBefore[] = {
        {"7000", 3}, {"8500", 6}, {"9000", 10}, {"9200", 11},
    };
    for (const auto& chip : kBefore)
        if (Has(r, chip.name))
            return chip.chip;
    if (Has(r, "9600")) {
        // The name alone does not separate chips 5 and 8, so the device ID decides. It is read
        // from the current display, whichever display the string came from.
        DisplayGPUInfo info;
        GetDisplayGPUInfo(GetCurrentDisplay(), info);
        return info.deviceID == 0x4E50 ? 8 : 5;
    }
    static const struct { const char* name; uint32_t chip; } kAfter[] = {
        {"9700", 7}, {"9800", 4}, {"X800 XT", 9}, {"2600", 12}, {"4850", 13}, {"4870", 14},
        {"2400", 15}, {"X1600", 16}, {"X1900", 17}, {"ATI Radeon OpenGL Engine", 1},
    };
    for (const auto& chip : kAfter)
        if (Has(r, chip.name))
            return chip.chip;
    return 2;
}

} // namespace

uint32_t GLGetRendererClass(const CString& renderer)
{
    std::string r = renderer.GetStdString(kCFStringEncodingUTF8);
    std::transform(r.begin(), r.end(), r.begin(), [](unsigned char c) { return std::tolower(c); });
    // Worked values: a GeForce FX 5200 Ultra gives (6 << 20) + 1 = 0x600001, an Intel GMA 950
    // gives 2 * 256 + 3 = 0x203, and a Radeon 9800 gives 4 * 256 + 2 = 0x402.
    if (Has(r, "nvidia"))
        return (NVIDIAChip(r) << 20) + kNVIDIA;
    if (Has(r, "intel"))
        return IntelChip(r) * 256 + kIntel;
    if (Has(r, "radeon"))
        return RadeonChip(r) * 256 + kATI;
    // An unrecognised or empty string counts as ATI with chip 0, so GLIsATIClassRenderer answers
    // true for it.
    return kATI;
}

uint32_t GLGetDisplayRendererClass(const CDisplayRef& display)
{
    return GLGetRendererClass(GLGetDisplayRendererString(display));
}

uint32_t GetRendererID(const CDisplayRef& display)
{
    return GLGetDisplayRendererClass(display);
}

bool GLIsATIClassRenderer(const CDisplayRef& display)
{
    return (GLGetDisplayRendererClass(display) & 0xFF) == kATI;
}

bool GLRendererClassHasQuirk(uint32_t rendererClass, uint32_t s, unsigned index)
{
    bool nvidia = (rendererClass & 0xFF) == kNVIDIA;
    uint32_t nv = nvidia ? rendererClass >> 20 : 0xFFFFFFFF;
    bool ati5 = rendererClass == 5 * 256 + kATI;
    auto isNV = [&](std::initializer_list<uint32_t> chips) {
        return nvidia && std::find(chips.begin(), chips.end(), nv) != chips.end();
    };
    // The version bounds are inclusive. Class 0x600001 at version 0x1034, for example, has quirks
    // 5, 6 and 7, but not 0, which ends at 0x1033.
    switch (index) {
    case 0: return isNV({2, 3, 5, 6}) && s <= 0x1033;
    case 1: return isNV({2, 3}) && s <= 0x1033;
    case 2: return isNV({3}) && s >= 0x1030 && s <= 0x1033;
    case 3: return s <= 0x102F && isNV({1, 2, 3, 4});
    case 4: return ati5;
    case 5: return isNV({6}) && s >= 0x1030 && s <= 0x1034;
    case 6: return (isNV({3}) && s >= 0x1030) || (isNV({5, 6}) && s <= 0x1035);
    case 7: return isNV({3}) || (isNV({5, 6}) && s <= 0x1035);
    default: return false;
    }
}

bool GLHasRendererQuirk(unsigned index)
{
    // Leaves before the display is queried, since no quirk lies above 7.
    if (index > 7)
        return false;
    return GLRendererClassHasQuirk(GLGetDisplayRendererClass(GetCurrentDisplay()), GetSystemVersion(), index);
}

bool GLIsAntialiasingSupported(const CDisplayRef& display, int mode)
{
    if (mode < 0 || mode > 2)
        return false;
    // Once this succeeds, each path must reach GLEndDisplayContextSwitch below, so do not return
    // early in between.
    if (!GLMakeDisplayContextCurrent(display))
        return false;
    bool answer = false;
    // Mode 1 asks only about multisampling and mode 2 only about the Radeon path; mode 0 accepts
    // either and tries the second only if the first fails.
    if (mode == 0 || mode == 1) {
        const GLubyte* text = GLCalls().GetString(GL_EXTENSIONS);
        std::string extensions = text ? reinterpret_cast<const char*>(text) : "";
        answer = GetSystemVersion() > 0x100F &&
                 (GLExtensionListContains(extensions, "GL_ARB_multisample") || GLCurrentContextVersion() > 0x11F);
    }
    if (mode == 2 || (mode == 0 && !answer)) {
        const GLubyte* text = GLCalls().GetString(GL_RENDERER);
        std::string renderer = text ? reinterpret_cast<const char*>(text) : "";
        std::transform(renderer.begin(), renderer.end(), renderer.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        answer = false;
        if (Has(renderer, "radeon") || Has(renderer, "ati r-200 opengl engine")) {
            COpenGLContext* query = COpenGLContext::GetDisplayQueryContext(display);
            int value = 0;
            // A zero result from GetParameter means yes; the value it stores is not used.
            if (query && query->GetAGLContext())
                answer = !query->GetAGLContext()->GetParameter(510, &value);
        }
    }
    GLEndDisplayContextSwitch();
    return answer;
}

bool DisplaySupportsGLFeature(const CDisplayRef& display, uint32_t index)
{
    // The bound is tested while index is still unsigned, so a huge value cannot turn negative in
    // the cast.
    return index <= 2 && GLIsAntialiasingSupported(display, int(index));
}
