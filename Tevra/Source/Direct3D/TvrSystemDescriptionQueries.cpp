#include "Tevra/Source/Direct3D/TvrSystemDescription.h"

#include "Tevra/Source/Direct3D/OpenGLUtil.h"
#include "platform/foundation/system/SystemInfo.h"
#include "platform/media/display/DisplayManager.h"

// The queries of the running system, apart from the formatting so that the
// formatting can be tested against the display and system doubles.
namespace Tevra {

CString& GetSystemDescription(CString& result, const CString& product, const CString& version,
                              const CDisplayRef* display)
{
    std::string graphics;
    if (display) {
        const uint32_t videoMegabytes = uint32_t(GetDisplayVideoMemory64(*display) >> 20);
        const std::string renderer = TvrTrimRendererName(GLGetDisplayRendererString(*display).GetStdString(
            kCFStringEncodingUTF8));
        graphics = "; " + std::to_string(videoMegabytes) + "; " + renderer;
    }
    const int32_t speed = GetProcessorSpeed();
    const std::string line = TvrBuildSystemDescription(
        product.GetStdString(kCFStringEncodingUTF8), version.GetStdString(kCFStringEncodingUTF8), TvrHostSystemName(),
        TvrFormatProcessorClock(speed > 0 ? speed : 0), TvrFormatMemory(GetPhysicalMemorySize()), graphics);
    result.SetCString(line, kCFStringEncodingUTF8);
    return result;
}

} // namespace Tevra
