#include "host/cg/ShaderCompiler.h"

#include "host/cg/ArbBackEnd.h"

#include <glslang/SPIRV/spirv.hpp>

#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <glslang/MachineIndependent/localintermediate.h>
#include <glslang/SPIRV/GlslangToSpv.h>
#include <glslang/build_info.h>
#include <spirv-tools/libspirv.hpp>
#include <spirv-tools/optimizer.hpp>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace host::cg {
namespace {

// Generated shaders are a few tens of kilobytes.
constexpr size_t kMaxSourceLength = 1u << 20;

// The front end keeps process-wide state; one compile at a time.
std::mutex& CompileMutex()
{
    static std::mutex mutex;
    return mutex;
}

void InitialiseOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { glslang::InitializeProcess(); });
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

bool IsWord(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// "uniform <type> <name>[0] [: <binding>];" on one line declares no register;
// the front end refuses empty arrays, so such a line is blanked.
bool IsEmptyUniformArray(const std::string& line)
{
    size_t i = 0;
    auto blanks = [&] { while (i < line.size() && IsBlank(line[i])) ++i; };
    auto word = [&] {
        size_t start = i;
        while (i < line.size() && IsWord(line[i])) ++i;
        return line.substr(start, i - start);
    };
    blanks();
    if (word() != "uniform")
        return false;
    blanks();
    if (word().empty())
        return false;
    blanks();
    if (word().empty())
        return false;
    blanks();
    if (i >= line.size() || line[i++] != '[')
        return false;
    blanks();
    if (word() != "0")
        return false;
    blanks();
    if (i >= line.size() || line[i++] != ']')
        return false;
    blanks();
    if (i < line.size() && line[i] == ':') {
        ++i;
        blanks();
        if (word().empty())
            return false;
        blanks();
    }
    if (i >= line.size() || line[i++] != ';')
        return false;
    blanks();
    return i == line.size();
}

std::string PrepareSource(const char* source)
{
    std::string text(source);
    std::string out;
    out.reserve(text.size());
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        out += IsEmptyUniformArray(line) ? std::string() : line;
        if (end == std::string::npos)
            break;
        out += '\n';
        start = end + 1;
    }
    return out;
}

// The first error of a front-end log as "line N: reason".
std::string FirstError(const char* log)
{
    std::string text = log ? log : "";
    size_t at = text.find("ERROR: ");
    if (at == std::string::npos)
        return text.empty() ? "the front end refused the source" : text;
    size_t end = text.find('\n', at);
    std::string line = text.substr(at + 7, end == std::string::npos ? std::string::npos : end - at - 7);
    // "<string>:<line>: <reason>"
    size_t colon1 = line.find(':');
    size_t colon2 = colon1 == std::string::npos ? std::string::npos : line.find(':', colon1 + 1);
    if (colon2 != std::string::npos) {
        std::string number = line.substr(colon1 + 1, colon2 - colon1 - 1);
        bool digits = !number.empty() && number.find_first_not_of("0123456789") == std::string::npos;
        if (digits) {
            size_t reason = colon2 + 1;
            while (reason < line.size() && line[reason] == ' ')
                ++reason;
            return "line " + number + ": " + line.substr(reason);
        }
    }
    return line;
}

// A tool message on one line.
std::string OneLine(const char* message)
{
    std::string out;
    bool blank = false;
    for (const char* c = message ? message : ""; *c; ++c) {
        const bool space = *c == '\n' || *c == '\r' || *c == '\t' || *c == ' ';
        if (space) {
            blank = !out.empty();
            continue;
        }
        if (blank)
            out += ' ';
        blank = false;
        out += *c;
    }
    return out;
}

// Every loop asks to be unrolled, so the optimiser unrolls all it can.
void MarkLoopsUnroll(std::vector<uint32_t>& words)
{
    size_t i = 5;
    while (i < words.size()) {
        uint32_t count = words[i] >> 16;
        uint32_t op = words[i] & 0xffff;
        if (count == 0 || i + count > words.size())
            return;
        if (op == spv::OpLoopMerge && count >= 4) {
            words[i + 3] &= ~uint32_t(spv::LoopControlDontUnrollMask);
            words[i + 3] |= spv::LoopControlUnrollMask;
        }
        i += count;
    }
}

struct Options {
    ArbLimits limits;
    std::string echo;
};

Options ReadOptions(const char* const* options)
{
    Options out;
    if (!options)
        return out;
    for (int i = 0; options[i] && i < 256; ++i) {
        std::string option = options[i];
        out.echo += " -po " + option;
        size_t eq = option.find('=');
        if (eq == std::string::npos)
            continue;
        std::string name = option.substr(0, eq);
        const char* value = option.c_str() + eq + 1;
        char* end = nullptr;
        long number = std::strtol(value, &end, 10);
        if (end == value || *end != '\0' || number < 0 || number > (1 << 20))
            continue;
        int v = int(number);
        if (name == "NumTemps")
            out.limits.numTemps = v;
        else if (name == "NumInstructionSlots")
            out.limits.numInstructionSlots = v;
        else if (name == "NumTexInstructionSlots")
            out.limits.numTexInstructionSlots = v;
        else if (name == "NumMathInstructionSlots")
            out.limits.numMathInstructionSlots = v;
        else if (name == "MaxTexIndirections")
            out.limits.maxTexIndirections = v;
        else if (name == "MaxLocalParams")
            out.limits.maxLocalParams = v;
        else if (name == "MaxDrawBuffers")
            out.limits.maxDrawBuffers = v;
    }
    return out;
}

bool FrontEnd(const std::string& source, Stage stage, const char* entry, std::vector<uint32_t>* words,
              std::string* error)
{
    EShLanguage language = stage == Stage::Fragment ? EShLangFragment : EShLangVertex;
    glslang::TShader shader(language);
    const char* text = source.c_str();
    const int length = int(source.size());
    const char* name = "shader";
    shader.setStringsWithLengthsAndNames(&text, &length, &name, 1);
    shader.setEntryPoint(entry);
    shader.setSourceEntryPoint(entry);
    shader.setEnvInput(glslang::EShSourceHlsl, language, glslang::EShClientOpenGL, 100);
    shader.setEnvClient(glslang::EShClientOpenGL, glslang::EShTargetOpenGL_450);
    shader.setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_0);
    shader.setEnvTargetHlslFunctionality1();
    shader.setAutoMapBindings(true);
    shader.setAutoMapLocations(true);
    const auto messages = EShMessages(EShMsgReadHlsl | EShMsgHlslDX9Compatible | EShMsgSpvRules);
    if (!shader.parse(GetDefaultResources(), 100, false, messages)) {
        *error = FirstError(shader.getInfoLog());
        return false;
    }
    glslang::TProgram program;
    program.addShader(&shader);
    if (!program.link(messages)) {
        *error = FirstError(program.getInfoLog());
        return false;
    }
    glslang::TIntermediate* intermediate = program.getIntermediate(language);
    if (!intermediate || intermediate->getEntryPointMangledName().empty()) {
        *error = std::string("the entry point '") + entry + "' is not defined";
        return false;
    }
    glslang::SpvOptions spvOptions;
    spvOptions.disableOptimizer = true;
    spvOptions.validate = false;
    spvOptions.generateDebugInfo = true;
    spv::SpvBuildLogger logger;
    glslang::GlslangToSpv(*intermediate, *words, &logger, &spvOptions);
    if (words->size() < 5) {
        *error = "no code for the entry point";
        return false;
    }
    return true;
}

bool Optimise(std::vector<uint32_t>& words, std::string* error)
{
    MarkLoopsUnroll(words);
    spvtools::Optimizer optimizer(SPV_ENV_UNIVERSAL_1_0);
    std::string messages;
    optimizer.SetMessageConsumer([&](spv_message_level_t level, const char*, const spv_position_t&, const char* m) {
        if (level <= SPV_MSG_ERROR && messages.empty())
            messages = OneLine(m);
    });
    optimizer.RegisterPerformancePasses();
    optimizer.RegisterPass(spvtools::CreateLoopUnrollPass(true));
    optimizer.RegisterPerformancePasses();
    std::vector<uint32_t> out;
    if (!optimizer.Run(words.data(), words.size(), &out)) {
        *error = messages.empty() ? "the optimiser failed" : "the optimiser failed: " + messages;
        return false;
    }
    spvtools::SpirvTools tools(SPV_ENV_UNIVERSAL_1_0);
    std::string invalid;
    tools.SetMessageConsumer([&](spv_message_level_t, const char*, const spv_position_t&, const char* m) {
        if (invalid.empty())
            invalid = OneLine(m);
    });
    if (!tools.Validate(out)) {
        *error = "invalid intermediate code: " + invalid;
        return false;
    }
    words.swap(out);
    return true;
}

const char* ProfileName(Profile profile)
{
    switch (profile) {
    case Profile::ArbVp1: return "arbvp1";
    case Profile::ArbFp1: return "arbfp1";
    case Profile::Vp40: return "vp40";
    case Profile::Fp40: return "fp40";
    default: return "unknown";
    }
}

}  // namespace

const char* VersionText()
{
    static const std::string text = [] {
        spv_target_env env = SPV_ENV_UNIVERSAL_1_0;
        (void)env;
        std::string s = "glslang " + std::to_string(GLSLANG_VERSION_MAJOR) + "." +
                        std::to_string(GLSLANG_VERSION_MINOR) + "." + std::to_string(GLSLANG_VERSION_PATCH) +
                        ", " + spvSoftwareVersionDetailsString() + ", ARB back end " +
                        std::to_string(kArbBackEndVersion);
        return s;
    }();
    return text.c_str();
}

CompileResult CompileProgram(const char* source, Profile profile, const char* entry, const char* const* options)
{
    CompileResult result;
    if (!source) {
        result.error = "no source";
        return result;
    }
    if (std::strlen(source) > kMaxSourceLength) {
        result.error = "the source is longer than " + std::to_string(kMaxSourceLength) + " bytes";
        return result;
    }
    if (profile != Profile::ArbVp1 && profile != Profile::ArbFp1) {
        result.error = std::string("profile ") + ProfileName(profile) + " is not supported";
        return result;
    }
    const Stage stage = profile == Profile::ArbFp1 ? Stage::Fragment : Stage::Vertex;
    const char* entryName = entry && *entry ? entry : "main";
    const Options parsedOptions = ReadOptions(options);

    std::lock_guard<std::mutex> lock(CompileMutex());
    InitialiseOnce();
    using Clock = std::chrono::steady_clock;
    auto seconds = [](Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); };
    std::vector<uint32_t> words;
    Clock::time_point start = Clock::now();
    const bool parsed = FrontEnd(PrepareSource(source), stage, entryName, &words, &result.error);
    result.frontEndSeconds = seconds(start);
    if (!parsed)
        return result;
    start = Clock::now();
    const bool optimised = Optimise(words, &result.error);
    result.optimiserSeconds = seconds(start);
    if (!optimised)
        return result;

    std::string header = std::string("# cgc version ") + VersionText() + "\n";
    header += std::string("# command line args: -profile ") + ProfileName(profile) + " -entry " + entryName +
              parsedOptions.echo + "\n";
    header += std::string("#profile ") + ProfileName(profile) + "\n";
    header += std::string("#program ") + entryName + "\n";
    start = Clock::now();
    const bool translated = TranslateToArb(words, stage, parsedOptions.limits, header, &result.text, &result.error);
    result.backEndSeconds = seconds(start);
    if (!translated) {
        result.text.clear();
        return result;
    }
    result.ok = true;
    return result;
}

}  // namespace host::cg
