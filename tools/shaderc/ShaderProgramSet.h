#pragma once

// The build-time program compiler: a source in the engine's shader dialect
// that names the programs it holds on lines of the form
//
//   //! program <Name> <profile> <entry> [SYMBOL=value ...]
//
// becomes ARB program text held as constant data, one word array per
// program, declared in a generated header. <profile> is a shader model
// ("vs_2_0", "ps_3_0", ...): "ps" compiles for the fragment stage, anything
// else for the vertex stage. The symbols are defined before the source.
// `#include "file"` lines are expanded from the source's own folder, then the
// include folders, in order.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ry::shaderc {

struct ProgramRequest {
    std::string name;
    std::string profile;
    std::string entry;
    std::vector<std::pair<std::string, std::string>> symbols;
    int line = 0;   // of the declaring line in the source
};

// One source line of the expanded text: which file and line it came from.
struct LineOrigin {
    std::string file;
    int line = 0;
};

struct ExpandedSource {
    std::string text;
    std::vector<LineOrigin> origins;   // one per line of text
    std::vector<std::string> files;    // every file read, the source first
};

// Reads `path` and expands its includes (names match files without regard
// to case; a name in `emptyIncludes` stands for an empty file). False with
// `error` as "file:line: reason" on an unreadable file, an include that is
// not found, an include cycle or nesting deeper than 32.
bool ExpandSource(const std::string& path, const std::vector<std::string>& includeDirs,
                  const std::vector<std::string>& emptyIncludes, ExpandedSource* out, std::string* error);

// The program lines of an expanded source. False with `error` on a malformed
// line (a name that is not an identifier, a missing entry, a symbol without
// '=') or a name declared twice.
bool ReadRequests(const ExpandedSource& source, std::vector<ProgramRequest>* out, std::string* error);

struct CompiledProgram {
    std::string name;
    std::string text;   // ARB program text
};

// Compiles one request over the expanded source. False with `error` as
// "file:line: reason", naming the line of the source the compiler refused
// (or the declaring line when the compiler names none).
bool CompileRequest(const ExpandedSource& source, const ProgramRequest& request, CompiledProgram* out,
                    std::string* error);

// The generated C++: `header` declares `extern const uint32_t <Name>[];` for
// each program, `body` defines the words (the text and its terminating zero,
// little-endian, zero-padded to a whole word).
std::string HeaderText(const std::vector<CompiledProgram>& programs, const std::string& sourceName);
std::string BodyText(const std::vector<CompiledProgram>& programs, const std::string& sourceName,
                     const std::string& headerInclude);

// The words a program's text is held in, as BodyText writes them.
std::vector<uint32_t> TextWords(const std::string& text);

}  // namespace ry::shaderc
