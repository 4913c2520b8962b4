// Shader source text through the compiler: the first byte picks the stage,
// the rest is the source (read to its first zero).
#include "host/cg/ShaderCompiler.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const host::cg::Stage stage = (data[0] & 1) ? host::cg::Stage::Fragment : host::cg::Stage::Vertex;
    const std::string source(reinterpret_cast<const char*>(data + 1), size - 1);
    const char* const options[] = {"NumTemps=64", "MaxLocalParams=1024", "tvr_shader_model=vs_3_0", nullptr};
    host::cg::CompileProgram(source.c_str(), host::cg::LatestProfile(stage), "main", options);
    return 0;
}
