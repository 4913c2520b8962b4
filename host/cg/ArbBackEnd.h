#pragma once

// SPIR-V (as the front end and optimiser leave it) to ARB program text.

#include "host/cg/ShaderCompiler.h"

#include <cstdint>
#include <string>
#include <vector>

namespace host::cg {

// The compile options honoured as limits.
struct ArbLimits {
    int numTemps = 64;
    int numInstructionSlots = 4096;
    int numTexInstructionSlots = 2048;
    int numMathInstructionSlots = 2048;
    int maxTexIndirections = 2048;
    int maxLocalParams = 1024;
    int maxDrawBuffers = 4;
};

// `header` is placed after the program's first line (comment lines). On
// failure `error` is "line N: reason" or the reason alone. The module must
// have passed the validator.
bool TranslateToArb(const std::vector<uint32_t>& words, Stage stage, const ArbLimits& limits,
                    const std::string& header, std::string* text, std::string* error);

// The optimised module of a source, as the back end receives it (in this
// process; for tools and tests).
bool CompileToModule(const char* source, Stage stage, const char* entry, std::vector<uint32_t>* words,
                     std::string* error);

// A module from elsewhere: validated, then translated with an empty header.
bool TranslateModule(const std::vector<uint32_t>& words, Stage stage, const ArbLimits& limits, std::string* text,
                     std::string* error);

// The back end's own version number, part of VersionText; raised whenever
// the programs it writes change, so that cached programs are rebuilt.
constexpr int kArbBackEndVersion = 2;

}  // namespace host::cg
