// stringsc: the bundle's strings files from their readable sources.
//
//   stringsc [-D NAME=value]... <source.txt> <output.strings>
//
// A source holds one entry a line, "<key> = <text>"; blank lines and lines
// starting with "#" are skipped. The key is a decimal index; the text runs to
// the end of the line, its outer blanks dropped. In the text "\n", "\r", "\t"
// and "\\" stand for a line break, a return, a tab and a backslash, and
// "@NAME@" (capitals) for the value given with -D; another "@" is itself.
// Anything else that is not a plain UTF-8 line (a missing key, a repeated
// key, a bad escape, an unknown name, bad UTF-8) stops the build with the
// file and line.
#include "host/cf/UTF8.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string Trim(const std::string& s)
{
    const size_t first = s.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    const size_t last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

// An "@NAME@" (capitals and "_") starts at the position; any other "@" is itself.
bool IsName(const std::string& text, size_t at)
{
    const size_t end = text.find('@', at + 1);
    if (end == std::string::npos || end == at + 1)
        return false;
    for (size_t k = at + 1; k < end; ++k)
        if (!((text[k] >= 'A' && text[k] <= 'Z') || text[k] == '_'))
            return false;
    return true;
}

// The text in the strings file's quoted form.
bool Escape(const std::string& text, const std::map<std::string, std::string>& names, std::string& out,
            std::string& error)
{
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\') {
            const char next = i + 1 < text.size() ? text[i + 1] : '\0';
            if (next != 'n' && next != 'r' && next != 't' && next != '\\') {
                error = "unknown escape";
                return false;
            }
            out += '\\';
            out += next;
            ++i;
        } else if (c == '"') {
            out += "\\\"";
        } else if (c == '@' && IsName(text, i)) {
            const size_t end = text.find('@', i + 1);
            const auto found = names.find(text.substr(i + 1, end - i - 1));
            if (found == names.end()) {
                error = "unknown @NAME@";
                return false;
            }
            std::string value;
            if (!Escape(found->second, {}, value, error))
                return false;
            out += value;
            i = end;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            error = "control character";
            return false;
        } else {
            out += c;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::map<std::string, std::string> names;
    std::vector<std::string> paths;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "-D" && i + 1 < argc) {
            const std::string definition = argv[++i];
            const size_t equals = definition.find('=');
            if (equals == std::string::npos || equals == 0) {
                std::fprintf(stderr, "stringsc: -D wants NAME=value\n");
                return 2;
            }
            names[definition.substr(0, equals)] = definition.substr(equals + 1);
        } else {
            paths.push_back(argument);
        }
    }
    if (paths.size() != 2) {
        std::fprintf(stderr, "usage: stringsc [-D NAME=value]... <source.txt> <output.strings>\n");
        return 2;
    }
    std::ifstream in(paths[0], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "%s: cannot be read\n", paths[0].c_str());
        return 1;
    }

    std::ostringstream body;
    std::set<long> keys;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        auto fail = [&](const char* what) {
            std::fprintf(stderr, "%s:%d: %s\n", paths[0].c_str(), number, what);
            return 1;
        };
        if (!host::cf::IsValidUTF8(line.data(), line.size()))
            return fail("not UTF-8");
        const std::string trimmed = Trim(line);
        if (trimmed.empty() || trimmed[0] == '#')
            continue;
        const size_t equals = trimmed.find('=');
        const std::string key = Trim(trimmed.substr(0, equals == std::string::npos ? 0 : equals));
        if (equals == std::string::npos || key.empty())
            return fail("an entry wants \"<index> = <text>\"");
        if (key.find_first_not_of("0123456789") != std::string::npos || key.size() > 9)
            return fail("the key is not a decimal index");
        const long index = std::stol(key);
        if (!keys.insert(index).second)
            return fail("the key is given twice");
        std::string text;
        std::string error;
        if (!Escape(Trim(trimmed.substr(equals + 1)), names, text, error))
            return fail(error.c_str());
        if (text.empty())
            return fail("the text is empty");
        body << '"' << index << "\" = \"" << text << "\";\n";
    }

    std::ofstream out(paths[1], std::ios::binary | std::ios::trunc);
    out << "/* Made from " << paths[0].substr(paths[0].find_last_of('/') + 1) << "; edit that file instead. */\n"
        << body.str();
    out.close();
    if (!out) {
        std::fprintf(stderr, "%s: cannot be written\n", paths[1].c_str());
        std::remove(paths[1].c_str());
        return 1;
    }
    return 0;
}
