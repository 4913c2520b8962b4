/*
 * Prepares source text and options for the compiler.
 */
#include "host/cg/EngineDialect.h"

namespace host::cg {

std::string EngineProgramText(const std::string& extraLines, const std::string& source)
{
    std::string text = "#pragma pack_matrix (column_major)\n" + extraLines + source;
    static const char from[] = "TEXCOORD8";
    const size_t length = sizeof from - 1;
    // The search resumes 4 characters on, just past the inserted "FOGC".
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + 4))
        text.replace(at, length, "FOGC");
    return text;
}

EngineCompileOptions::EngineCompileOptions(const std::string& profile) : model_("tvr_shader_model=" + profile)
{
    // Nine options and the closing null fill the array. The model entry points into model_, which
    // is why the class cannot be copied.
    options_ = {"NumTemps=64",
                "NumInstructionSlots=4096",
                "NumTexInstructionSlots=2048",
                "NumMathInstructionSlots=2048",
                "MaxTexIndirections=2048",
                "MaxLocalParams=1024",
                "MaxDrawBuffers=4",
                "ATI_draw_buffers=0",
                model_.c_str(),
                nullptr};
}

} // namespace host::cg
