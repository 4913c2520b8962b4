/*
 * Gathers facts about the machine into two sorted maps and a set and prints them as the properties
 * section of the report. Construction runs the three gathering steps, so a new object is already
 * filled; Clear empties it without gathering again. AddSystemProperties builds a fresh object at
 * each call and appends its description and the end line to the report text.
 */
#include "platform/shell/CSystemProperties.h"

#include "Tevra/Source/Direct3D/OpenGLUtil.h"
#include "platform/foundation/system/SystemInfo.h"
#include "platform/media/display/DisplayManager.h"
#include "platform/shell/CReportGenerator.h"

namespace {

UInt64 GestaltNumber(const char (&selector)[5])
{
    // Going through UInt32 keeps a value with its top bit set from being sign-extended to 64 bits.
    return UInt64(UInt32(GetGestaltValue(FourCharCodeOf(selector))));
}

} // namespace

CSystemProperties::CSystemProperties()
{
    AddNumberProperties();
    AddStringProperties();
    AddFlags();
}

CSystemProperties::~CSystemProperties() = default;

void CSystemProperties::Clear()
{
    fNumbers.clear();
    fStrings.clear();
    fFlags.clear();
}

void CSystemProperties::AddNumberProperties()
{
    const UInt64 major = GestaltNumber("sys1"), minor = GestaltNumber("sys2"), bugFix = GestaltNumber("sys3");
    SetNumberProperty(CString("OS_version_major"), major);
    SetNumberProperty(CString("OS_version_minor"), minor);
    SetNumberProperty(CString("OS_version_bug_fix"), bugFix);
    // One number that compares in version order: 10.6.8 gives 655360 + 1536 + 8 = 656904.
    SetNumberProperty(CString("OS_version_combined"), major * 65536 + minor * 256 + bugFix);
    SetNumberProperty(CString("RAM"), GetPhysicalMemorySize());
    SetNumberProperty(CString("CPU_speed_MHz"), GestaltNumber("mclk"));
    SetNumberProperty(CString("CPU_cores"), GestaltNumber("cpus"));
    SetNumberProperty(CString("VRAM"), GetDisplayVideoMemory(CDisplayRef()));
    const unsigned version = GetOpenGLVersion();
    // The minor number sits in bits 4 to 7 and the major above bit 7, so 0x210 splits into 2 and
    // 1.
    SetNumberProperty(CString("OpenGL_version_major"), version >> 8);
    SetNumberProperty(CString("OpenGL_version_minor"), (version >> 4) & 0xF);
    SetNumberProperty(CString("OpenGL_version_combined"), version);
    SetNumberProperty(CString("OpenGL_max_texture_units"), UInt64(UInt32(GetMaxTextureUnits())));
}

void CSystemProperties::AddStringProperties()
{
    SetStringProperty(CString("OpenGL_renderer"), GetGLRendererString());
    SetStringProperty(CString("OpenGL_vendor"), GetGLVendorString());
}

void CSystemProperties::AddFlags()
{
    for (const CString& extension : GetGLExtensionList())
        AddFlag(extension.GetStdString());
}

CString CSystemProperties::Describe() const
{
    std::string text = "Number properties: ";
    for (const auto& [key, value] : fNumbers) {
        text += key.GetStdString(kCFStringEncodingUTF8) + "=";
        // Above 1 GiB the value is cut to whole Gi, so 1.5 GiB shows as 1Gi; exactly 1 GiB is
        // still printed in full, as 1073741824.
        if (value > 0x40000000ull)
            text += std::to_string(value >> 30) + "Gi";
        else
            text += std::to_string(value);
        text += "; ";
    }
    CString result(text.c_str(), int(text.size()), kCFStringEncodingUTF8);
    result += CString("\nString properties: ");
    for (const auto& [key, value] : fStrings)
        result += key + CString("=") + value + CString("; ");
    result += CString("\nFlags: ");
    for (const std::string& flag : fFlags)
        result += CString(flag.c_str(), int(flag.size())) + CString("; ");
    result += CString("\n");
    return result;
}

void CReportGenerator::AddSystemProperties()
{
    const CSystemProperties properties;
    fText += properties.Describe();
    fText += ReportSectionEndLine();
}
