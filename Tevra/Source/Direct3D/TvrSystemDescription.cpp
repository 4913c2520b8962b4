/*
 * Turns raw figures and names into the pieces of a one-line system description and joins them. The
 * formatters work only on their arguments; the host name alone is asked of the running system,
 * through uname.
 */
#include "Tevra/Source/Direct3D/TvrSystemDescription.h"

#include <sys/utsname.h>

#include <cstdio>

namespace Tevra {

namespace {

// "%.3f" without trailing zeros, keeping one digit after the point.
std::string ThreeDecimals(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", value);
    std::string result = text;
    // Stops at the point, so digits before it are kept: 2.660 becomes 2.66, and 2.000 becomes "2."
    // and then 2.0.
    while (!result.empty() && result.back() == '0')
        result.pop_back();
    if (!result.empty() && result.back() == '.')
        result.push_back('0');
    return result;
}

void RemoveFirst(std::string& text, const std::string& part)
{
    const size_t at = text.find(part);
    if (at != std::string::npos)
        text.erase(at, part.size());
}

} // namespace

std::string TvrFormatProcessorClock(int32_t megahertz)
{
    // 999 stays "999" in megahertz, while 2660 becomes "2.66" in gigahertz; no unit is written.
    if (megahertz > 999)
        return ThreeDecimals(double(megahertz) * 0.001);
    return std::to_string(megahertz);
}

std::string TvrFormatMemory(uint64_t bytes)
{
    // The shift drops any part of a megabyte. From 1024 megabytes on the figure is in gigabytes,
    // so 1536 gives "1.5".
    const uint64_t megabytes = bytes >> 20;
    if (megabytes > 1023)
        return ThreeDecimals(double(megabytes) * 0.0009765625);
    return std::to_string(megabytes);
}

std::string TvrTrimRendererName(std::string renderer)
{
    RemoveFirst(renderer, "ATI ");
    RemoveFirst(renderer, "NVIDIA ");
    RemoveFirst(renderer, " OpenGL Engine");
    // Cut after the words are removed, so the 31 bytes go to the name itself.
    if (renderer.size() > 31)
        renderer.resize(31);
    return renderer;
}

std::string TvrHostSystemName()
{
    utsname names{};
    if (uname(&names) != 0)
        return "unknown";
    return std::string(names.sysname) + " " + names.release;
}

std::string TvrBuildSystemDescription(const std::string& product, const std::string& version,
                                      const std::string& system, const std::string& clock,
                                      const std::string& memory, const std::string& graphics)
{
    // The host's system name and release stand where the Mac version stood.
    std::string line = product;
    if (!version.empty())
        line += "/" + version;
    // The graphics part brings its own leading "; ", so an empty one leaves no stray separator.
    line += " (" + system + "; " + clock + "; " + memory + graphics + ")";
    return line;
}

} // namespace Tevra
