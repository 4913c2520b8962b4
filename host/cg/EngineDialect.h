#pragma once

// How the engine's programs are handed to the compiler, the same for the
// run-time bridge and the build-time tool: matrices column-major, fog
// coordinates (written TEXCOORD8) read as the fog register, and the limits
// of the emulated device's program profiles.

#include <array>
#include <string>

namespace host::cg {

// The one line put before every program.
constexpr int kEngineProgramPrefixLines = 1;
// The text to compile: the prefix, then extra lines (definitions), then the source.
std::string EngineProgramText(const std::string& extraLines, const std::string& source);

// The option list (null-terminated) for a program of the given shader-model
// profile ("vs_3_0", "ps_2_0", ...).
class EngineCompileOptions {
public:
    explicit EngineCompileOptions(const std::string& profile);
    EngineCompileOptions(const EngineCompileOptions&) = delete;
    EngineCompileOptions& operator=(const EngineCompileOptions&) = delete;
    const char* const* Get() const { return options_.data(); }

private:
    std::string model_;
    std::array<const char*, 10> options_;
};

} // namespace host::cg
