/*
 * Answers two fixed profiler command lines with a text report built in-process, and returns an
 * empty string for any other command. The text grows section by section in one buffer: software,
 * hardware, then graphics. Its facts come from uname, small system text files, the host's
 * processor queries and the OpenGL strings. Facts that can't be read from uname or the files lose
 * their line, while the headings stay.
 */
#include "platform/shell/CReportGenerator.h"

#include "Tevra/Source/Direct3D/OpenGLUtil.h"
#include "host/system/Gestalt.h"

#include <sys/utsname.h>

#include <fstream>
#include <string>

namespace {

// The value of the first "key : value" or key=value line of a small text
// file; empty when the file or the key is missing.
std::string ReadKeyedValue(const char* path, const std::string& key, char separator)
{
    // A file that can't be opened makes the first getline fail, so the loop is skipped and the
    // result is empty.
    std::ifstream in(path);
    std::string line;
    for (int lines = 0; lines < 4096 && std::getline(in, line); ++lines) {
        // Only the start of the line is compared, so a longer key with the same beginning matches
        // too.
        if (line.compare(0, key.size(), key) != 0)
            continue;
        // The search starts after the key, so "MemTotal:   2048 kB" gives "   2048 kB" here and
        // "2048 kB" once trimmed.
        const size_t at = line.find(separator, key.size());
        if (at == std::string::npos)
            continue;
        std::string value = line.substr(at + 1);
        const size_t start = value.find_first_not_of(" \t\"");
        const size_t end = value.find_last_not_of(" \t\"");
        return start == std::string::npos ? std::string() : value.substr(start, end - start + 1);
    }
    return std::string();
}

void AddLine(std::string& out, const char* label, const std::string& value)
{
    out += "      ";
    out += label;
    out += ": ";
    out += value;
    out += "\n";
}

} // namespace

CString RunSystemProfiler(const CString& command)
{
    // Both detail levels answer with the same overview here.
    if (command != CString("/usr/sbin/system_profiler -detailLevel 1") &&
        command != CString("/usr/sbin/system_profiler -detailLevel basic"))
        return CString();

    std::string out = "Software:\n\n    System Software Overview:\n\n";
    struct utsname names;
    const bool haveNames = uname(&names) == 0;
    // When uname fails, names stays unset, so this flag also guards the Machine line further down.
    if (haveNames) {
        AddLine(out, "Kernel Version", std::string(names.sysname) + " " + names.release + " " + names.version);
        AddLine(out, "Computer Name", names.nodename);
    }
    const std::string distribution = ReadKeyedValue("/etc/os-release", "PRETTY_NAME", '=');
    if (!distribution.empty())
        AddLine(out, "Distribution", distribution);

    out += "\nHardware:\n\n    Hardware Overview:\n\n";
    if (haveNames)
        AddLine(out, "Machine", names.machine);
    const std::string model = ReadKeyedValue("/proc/cpuinfo", "model name", ':');
    if (!model.empty())
        AddLine(out, "Processor Name", model);
    AddLine(out, "Processor Speed", std::to_string(host::system::ProcessorMHz()) + " MHz");
    AddLine(out, "Number Of Processors", std::to_string(host::system::ProcessorCount()));
    const std::string memory = ReadKeyedValue("/proc/meminfo", "MemTotal", ':');
    if (!memory.empty())
        AddLine(out, "Memory", memory);

    out += "\nGraphics/Displays:\n\n    OpenGL:\n\n";
    AddLine(out, "Vendor", GetGLVendorString().GetStdString(kCFStringEncodingUTF8));
    AddLine(out, "Renderer", GetGLRendererString().GetStdString(kCFStringEncodingUTF8));
    const unsigned version = GetOpenGLVersion();
    // The major version sits above the low byte and the minor in bits 4 to 7: 0x0210 prints as
    // "2.1".
    AddLine(out, "Version", std::to_string(version >> 8) + "." + std::to_string((version >> 4) & 0xF));
    out += "\n";
    return CString(out.c_str(), int(out.size()), kCFStringEncodingUTF8);
}
