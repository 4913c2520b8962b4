/*
 * Turns shader source with includes into compiled program text, then into C++ arrays. ExpandSource
 * flattens the files into one text and records an origin for each line; ReadRequests finds the
 * program lines in that text; CompileRequest compiles the whole text once per request and uses the
 * origins to turn the compiler's line numbers back into file and line. HeaderText and BodyText
 * write the results out as C++. The steps run in that order, and text and origins must stay in
 * step, since line lookup is by position alone.
 */
#include "tools/shaderc/ShaderProgramSet.h"

#include "host/cg/EngineDialect.h"
#include "host/cg/ShaderCompiler.h"

#include <dirent.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

namespace ry::shaderc {
namespace {

// Counts open files, the source itself included: the source and 31 levels of includes below it
// fit.
constexpr int kMaxIncludeDepth = 32;

bool ReadFile(const std::string& path, std::string* text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream s;
    s << in.rdbuf();
    *text = s.str();
    return !in.bad();
}

// The folder part without its slash, except at the root: "a/b.hlsl" gives "a", "/b.hlsl" gives
// "/", and a bare "b.hlsl" gives ".", so a folder can always be joined with a name.
std::string Folder(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
}

std::string BaseName(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Compares byte by byte. The casts matter because std::tolower is undefined for negative values,
// which a plain char above 0x7F can have.
bool SameNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Include names match file names without regard to case, as the shader
// builder's own include table does; an exact match wins.
std::string FindInFolder(const std::string& folder, const std::string& name)
{
    const std::string exact = folder + "/" + name;
    if (std::ifstream(exact).good())
        return exact;
    // The scan compares bare entry names, so a name with a folder in it, such as "sub/a.hlsl", can
    // only be found by the exact attempt above. When several entries differ only in case, the
    // first one readdir returns is taken.
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return {};
    std::string found;
    while (dirent* entry = readdir(dir)) {
        if (SameNoCase(entry->d_name, name)) {
            found = folder + "/" + entry->d_name;
            break;
        }
    }
    closedir(dir);
    return found;
}

// The quoted name of an `#include "name"` line, or false.
bool IncludeName(const std::string& line, std::string* name)
{
    size_t i = 0;
    auto blanks = [&] { while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i; };
    blanks();
    if (i >= line.size() || line[i] != '#')
        return false;
    ++i;
    blanks();
    // Here i is at most line.size(), which compare accepts; a lone "#" compares an empty tail and
    // fails to match.
    if (line.compare(i, 7, "include") != 0)
        return false;
    i += 7;
    blanks();
    if (i >= line.size() || line[i] != '"')
        return false;
    const size_t end = line.find('"', i + 1);
    if (end == std::string::npos || end == i + 1)
        return false;
    *name = line.substr(i + 1, end - i - 1);
    return true;
}

// The state of one expansion, shared by the recursive Expand calls. It holds references and
// pointers to the caller's arguments, so it must not outlive them; stack lists the files now open,
// outermost first.
struct Expander {
    const std::vector<std::string>& includeDirs;
    const std::vector<std::string>& emptyIncludes;
    ExpandedSource* out;
    std::string* error;
    std::vector<std::string> stack;

    bool Expand(const std::string& path, const std::string& from, int fromLine)
    {
        // Only files still open count as a cycle; a file included twice in succession is expanded
        // twice. Paths are compared as strings.
        for (const std::string& open : stack)
            if (open == path) {
                *error = from + ":" + std::to_string(fromLine) + ": \"" + BaseName(path) + "\" includes itself";
                return false;
            }
        if (int(stack.size()) >= kMaxIncludeDepth) {
            *error = from + ":" + std::to_string(fromLine) + ": includes nest deeper than " +
                     std::to_string(kMaxIncludeDepth);
            return false;
        }
        std::string text;
        if (!ReadFile(path, &text)) {
            *error = from.empty() ? path + ": cannot be read"
                                  : from + ":" + std::to_string(fromLine) + ": \"" + path + "\" cannot be read";
            return false;
        }
        // The expanded text is later handed to the compiler as a C string, which would end at the
        // first zero byte.
        if (text.find('\0') != std::string::npos) {
            *error = path + ": holds a zero byte";
            return false;
        }
        out->files.push_back(path);
        stack.push_back(path);
        int number = 0;
        size_t start = 0;
        // A final newline does not start another line: "a\nb\n" and "a\nb" both give two lines,
        // and an empty file gives none.
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
            start = end == std::string::npos ? text.size() : end + 1;
            ++number;
            // Lines ending in CR LF give the same text as those ending in LF.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            std::string name;
            if (IncludeName(line, &name)) {
                bool empty = false;
                for (const std::string& e : emptyIncludes)
                    empty = empty || SameNoCase(e, name);
                // Checked before any folder is searched, so a real file of that name is not
                // opened. The blank line stands in for the include line and keeps an origin of its
                // own.
                if (empty) {
                    Append("", path, number);
                    continue;
                }
                // The search starts beside the file holding the include, which may differ from the
                // folder of the main source; the include folders follow in order until one has a
                // match.
                std::string found = FindInFolder(Folder(path), name);
                for (size_t d = 0; found.empty() && d < includeDirs.size(); ++d)
                    found = FindInFolder(includeDirs[d], name);
                if (found.empty()) {
                    *error = path + ":" + std::to_string(number) + ": include \"" + name + "\" is not found";
                    return false;
                }
                // The included file's lines take the place of the include line, which adds no line
                // itself. On failure the error already names the innermost place and is passed up
                // unchanged.
                if (!Expand(found, path, number))
                    return false;
                continue;
            }
            Append(line, path, number);
        }
        stack.pop_back();
        return true;
    }

    // Adds one newline and one origin together, which is what keeps origins[i] describing line i
    // of the text.
    void Append(const std::string& line, const std::string& file, int number)
    {
        out->text += line;
        out->text += '\n';
        out->origins.push_back({file, number});
    }
};

// Names that pass can be written unquoted into #define lines and C++ declarations. The empty
// string and a leading digit are refused.
bool IsIdentifier(const std::string& s)
{
    if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0])))
        return false;
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
            return false;
    return true;
}

std::vector<std::string> Words(const std::string& line)
{
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

std::string Where(const LineOrigin& origin)
{
    return origin.file + ":" + std::to_string(origin.line);
}

}  // namespace

bool ExpandSource(const std::string& path, const std::vector<std::string>& includeDirs,
                  const std::vector<std::string>& emptyIncludes, ExpandedSource* out, std::string* error)
{
    *out = ExpandedSource();
    Expander expander{includeDirs, emptyIncludes, out, error, {}};
    // The empty `from` marks the outermost file, so a failed read is reported without an including
    // line.
    return expander.Expand(path, "", 0);
}

bool ReadRequests(const ExpandedSource& source, std::vector<ProgramRequest>* out, std::string* error)
{
    out->clear();
    std::set<std::string> names;
    size_t start = 0;
    // Counts every line, not just program lines, so that index also selects the line's origin. The
    // text is not preprocessed here: a program line counts even inside an #if that is off, and one
    // in an included file counts too.
    for (size_t index = 0; start < source.text.size(); ++index) {
        size_t end = source.text.find('\n', start);
        const std::string line = source.text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        start = end == std::string::npos ? source.text.size() : end + 1;
        const std::vector<std::string> words = Words(line);
        if (words.size() < 2 || words[0] != "//!" || words[1] != "program")
            continue;
        const LineOrigin origin = index < source.origins.size() ? source.origins[index] : LineOrigin{"?", 0};
        if (words.size() < 5) {
            *error = Where(origin) + ": a program line gives a name, a profile and an entry point";
            return false;
        }
        ProgramRequest request;
        request.name = words[2];
        request.profile = words[3];
        request.entry = words[4];
        request.line = int(index) + 1;
        if (!IsIdentifier(request.name) || !IsIdentifier(request.entry) || !IsIdentifier(request.profile)) {
            *error = Where(origin) + ": the name, profile and entry point are identifiers";
            return false;
        }
        // Splits at the first "=", so "A=B=C" defines A as "B=C" and "A=" defines it as nothing. A
        // value cannot hold blanks, since Words has already split the line at them.
        for (size_t w = 5; w < words.size(); ++w) {
            const size_t eq = words[w].find('=');
            if (eq == std::string::npos || !IsIdentifier(words[w].substr(0, eq))) {
                *error = Where(origin) + ": \"" + words[w] + "\" is not SYMBOL=value";
                return false;
            }
            request.symbols.push_back({words[w].substr(0, eq), words[w].substr(eq + 1)});
        }
        if (!names.insert(request.name).second) {
            *error = Where(origin) + ": program " + request.name + " is declared twice";
            return false;
        }
        out->push_back(request);
    }
    if (out->empty()) {
        *error = (source.files.empty() ? std::string("?") : source.files[0]) + ": declares no program";
        return false;
    }
    return true;
}

bool CompileRequest(const ExpandedSource& source, const ProgramRequest& request, CompiledProgram* out,
                    std::string* error)
{
    // The match is case-sensitive and needs just the first two letters.
    const bool fragment = request.profile.size() >= 2 && request.profile[0] == 'p' && request.profile[1] == 's';
    const host::cg::Stage stage = fragment ? host::cg::Stage::Fragment : host::cg::Stage::Vertex;
    const LineOrigin declared = request.line >= 1 && size_t(request.line) <= source.origins.size()
                                    ? source.origins[size_t(request.line - 1)]
                                    : LineOrigin{source.files.empty() ? "?" : source.files[0], 0};

    std::string definitions;
    for (const auto& [name, value] : request.symbols)
        definitions += "#define " + name + " " + value + "\n";
    // Lines that come before the source in the compiled text: the fixed prefix plus one #define
    // line per symbol. This must match how definitions is built, or errors name the wrong line.
    const int prefixLines = host::cg::kEngineProgramPrefixLines + int(request.symbols.size());
    const std::string text = host::cg::EngineProgramText(definitions, source.text);

    // The limits the run-time bridge compiles with.
    const host::cg::EngineCompileOptions options(request.profile);
    // The compiler's profile depends on the stage alone; the requested profile takes effect
    // through the options.
    const host::cg::CompileResult result = host::cg::CompileProgram(text.c_str(), host::cg::LatestProfile(stage),
                                                                    request.entry.c_str(), options.Get());
    if (result.ok && !result.text.empty()) {
        out->name = request.name;
        out->text = result.text;
        return true;
    }

    // "line N: reason" names a line of the text compiled.
    std::string reason = result.error.empty() ? "the compiler refused the program" : result.error;
    LineOrigin where = declared;
    if (reason.compare(0, 5, "line ") == 0) {
        char* end = nullptr;
        const long n = std::strtol(reason.c_str() + 5, &end, 10);
        if (end && *end == ':') {
            // With two symbols, line kEngineProgramPrefixLines + 3 gives index 0, the first line
            // of the expanded source. A line within the prefix or the symbols gives a negative
            // index and leaves the declaring line as the place.
            const long index = n - 1 - prefixLines;
            if (index >= 0 && size_t(index) < source.origins.size())
                where = source.origins[size_t(index)];
            // `end` points into reason itself, so it must not be used after this assignment.
            reason = end + 1;
            while (!reason.empty() && reason[0] == ' ')
                reason.erase(0, 1);
        }
    }
    *error = Where(where) + ": " + reason + " (program " + request.name + ", entry " + request.entry + ", " +
             request.profile + ")";
    return false;
}

std::vector<uint32_t> TextWords(const std::string& text)
{
    // Room for the text and its zero, rounded up to whole words: 3 characters give 7 / 4 = 1 word,
    // 4 give 8 / 4 = 2. Words start at zero, so the terminator and padding need no writing.
    std::vector<uint32_t> words((text.size() + 1 + 3) / 4, 0u);
    // Shifting puts the first character in the lowest byte whatever the byte order of the building
    // machine; "ab" becomes 0x00006261.
    for (size_t i = 0; i < text.size(); ++i)
        words[i / 4] |= uint32_t(static_cast<unsigned char>(text[i])) << (8 * (i % 4));
    return words;
}

std::string HeaderText(const std::vector<CompiledProgram>& programs, const std::string& sourceName)
{
    std::string out = "#pragma once\n\n// Generated from " + sourceName + "; edit the source there.\n"
                      "// Each program is ARB program text, ended by a zero, held in words.\n\n"
                      "#include <cstdint>\n\n";
    for (const CompiledProgram& p : programs)
        out += "extern const uint32_t " + p.name + "[];\n";
    return out;
}

std::string BodyText(const std::vector<CompiledProgram>& programs, const std::string& sourceName,
                     const std::string& headerInclude)
{
    std::string out = "// Generated from " + sourceName + "; edit the source there.\n\n#include \"" + headerInclude +
                      "\"\n";
    // Each word prints as 12 characters, such as "0x64636261u,", plus the terminating zero.
    char number[16];
    for (const CompiledProgram& p : programs) {
        const std::vector<uint32_t> words = TextWords(p.text);
        // A const at namespace scope is otherwise local to its file; extern lets other files link
        // to the array.
        out += "\nextern const uint32_t " + p.name + "[" + std::to_string(words.size()) + "] = {";
        for (size_t i = 0; i < words.size(); ++i) {
            std::snprintf(number, sizeof number, "0x%08xu,", words[i]);
            // Starts a new row every eight words.
            out += i % 8 == 0 ? "\n    " : " ";
            out += number;
        }
        out += "\n};\n";
    }
    return out;
}

}  // namespace ry::shaderc
