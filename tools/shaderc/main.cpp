// ry_shaderc: compiles the programs a dialect source declares into constant
// data at build time.
//
//   ry_shaderc <source> <out.h> <out.cpp> [-I <folder>]... [-E <include name>]...
//              [--include-as <header path>] [--name <shown name>] [--depfile <file>]
//
// -I adds an include folder (after the source's own); -E names an include
// that stands for an empty file; --include-as is how the body includes the
// header (default: the header's file name); --name is the source's name in
// messages of the generated files; --depfile writes the files read, for the
// build's dependency scan. Fails on the first program the compiler refuses,
// naming the file and line.

#include "tools/shaderc/ShaderProgramSet.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Writes only when the contents change, so dependants are not rebuilt.
bool WriteIfChanged(const std::string& path, const std::string& text)
{
    {
        std::ifstream in(path, std::ios::binary);
        if (in) {
            std::ostringstream s;
            s << in.rdbuf();
            if (s.str() == text)
                return true;
        }
    }
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        out << text;
        if (!out.flush())
            return false;
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

std::string DepfileEscape(const std::string& path)
{
    std::string out;
    for (char c : path) {
        if (c == ' ' || c == '#' || c == '\\')
            out += '\\';
        if (c == '$')
            out += '$';
        out += c;
    }
    return out;
}

int Usage()
{
    std::fprintf(stderr, "usage: ry_shaderc <source> <out.h> <out.cpp> [-I folder]... [-E include]... "
                         "[--include-as header] [--name shown] [--depfile file]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> positional;
    std::vector<std::string> includeDirs;
    std::vector<std::string> emptyIncludes;
    std::string includeAs, shownName, depfile;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "-I" && hasValue)
            includeDirs.push_back(argv[++i]);
        else if (a == "-E" && hasValue)
            emptyIncludes.push_back(argv[++i]);
        else if (a == "--include-as" && hasValue)
            includeAs = argv[++i];
        else if (a == "--name" && hasValue)
            shownName = argv[++i];
        else if (a == "--depfile" && hasValue)
            depfile = argv[++i];
        else if (!a.empty() && a[0] == '-')
            return Usage();
        else
            positional.push_back(a);
    }
    if (positional.size() != 3)
        return Usage();
    const std::string& source = positional[0];
    const std::string& header = positional[1];
    const std::string& body = positional[2];
    if (shownName.empty())
        shownName = source;
    if (includeAs.empty()) {
        const size_t slash = header.rfind('/');
        includeAs = slash == std::string::npos ? header : header.substr(slash + 1);
    }

    using namespace ry::shaderc;
    std::string error;
    ExpandedSource expanded;
    std::vector<ProgramRequest> requests;
    if (!ExpandSource(source, includeDirs, emptyIncludes, &expanded, &error) ||
        !ReadRequests(expanded, &requests, &error)) {
        std::fprintf(stderr, "%s: error: %s\n", argv[0], error.c_str());
        return 1;
    }
    std::vector<CompiledProgram> programs;
    for (const ProgramRequest& request : requests) {
        CompiledProgram program;
        if (!CompileRequest(expanded, request, &program, &error)) {
            std::fprintf(stderr, "%s: error: %s\n", argv[0], error.c_str());
            return 1;
        }
        programs.push_back(std::move(program));
    }

    if (!WriteIfChanged(header, HeaderText(programs, shownName)) ||
        !WriteIfChanged(body, BodyText(programs, shownName, includeAs))) {
        std::fprintf(stderr, "%s: error: cannot write %s\n", argv[0], body.c_str());
        return 1;
    }
    if (!depfile.empty()) {
        std::string deps = DepfileEscape(body) + ":";
        for (const std::string& f : expanded.files)
            deps += " \\\n  " + DepfileEscape(f);
        deps += "\n";
        if (!WriteIfChanged(depfile, deps)) {
            std::fprintf(stderr, "%s: error: cannot write %s\n", argv[0], depfile.c_str());
            return 1;
        }
    }
    return 0;
}
