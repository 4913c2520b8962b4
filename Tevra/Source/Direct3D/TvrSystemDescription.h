#pragma once

#include "platform/foundation/strings/CString.h"

#include <cstdint>
#include <string>

class CDisplayRef;

namespace Tevra {

// The line stored with a screenshot: product, version, system, clock,
// memory and, with a display, video memory and renderer.
CString& GetSystemDescription(CString& result, const CString& product, const CString& version,
                              const CDisplayRef* display);

// The parts, given their inputs.
std::string TvrFormatProcessorClock(int32_t megahertz);
std::string TvrFormatMemory(uint64_t bytes);
std::string TvrTrimRendererName(std::string renderer);
// The host's system name and release ("Linux 6.1.0-18-amd64").
std::string TvrHostSystemName();
std::string TvrBuildSystemDescription(const std::string& product, const std::string& version,
                                      const std::string& system, const std::string& clock,
                                      const std::string& memory, const std::string& graphics);

} // namespace Tevra
