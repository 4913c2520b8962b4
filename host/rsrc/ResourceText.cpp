/*
 * Compiles line-based resource text into ResourceWriter entries. CompileResourceText reads one
 * line at a time and puts a Cursor on it, which hands out words, quoted codes and quoted strings
 * from left to right. Data bytes gather in one buffer from a 'resource' line until its 'end',
 * which passes them to the writer. The first error stops the run, and resources already ended by
 * then remain in the writer.
 */
#include "host/rsrc/ResourceFile.h"

#include <cctype>
#include <cstdlib>
#include <sstream>

namespace host::rsrc {
namespace {

// Holds a reference to the line, not a copy, so it must not outlive that line or be used after the
// next one is read into it.
struct Cursor {
    const std::string& line;
    size_t at = 0;

    void SkipSpace()
    {
        while (at < line.size() && std::isspace(uint8_t(line[at])))
            ++at;
    }
    // Skips blanks first, so # starts a comment only where a new token could begin; inside a word
    // or quotes it is ordinary.
    bool AtEnd()
    {
        SkipSpace();
        return at >= line.size() || line[at] == '#';
    }
    // A four-character code in single quotes; spaces count as characters.
    std::string Code()
    {
        // Six characters are taken at once, so 'STR ' keeps its space. Anything else falls back to
        // Word, which lets number lists mix codes and plain numbers.
        SkipSpace();
        if (at + 6 > line.size() || line[at] != '\'' || line[at + 5] != '\'')
            return Word();
        at += 6;
        return line.substr(at - 6, 6);
    }
    std::string Word()
    {
        SkipSpace();
        const size_t start = at;
        while (at < line.size() && !std::isspace(uint8_t(line[at])))
            ++at;
        return line.substr(start, at - start);
    }
    // A double-quoted string with \" \\ \n \r \t \xHH escapes.
    bool Quoted(std::string& out)
    {
        SkipSpace();
        if (at >= line.size() || line[at] != '"')
            return false;
        ++at;
        out.clear();
        while (at < line.size()) {
            char ch = line[at++];
            if (ch == '"')
                return true;
            if (ch != '\\') {
                out.push_back(ch);
                continue;
            }
            if (at >= line.size())
                return false;
            ch = line[at++];
            switch (ch) {
            case 'n': out.push_back('\n'); break;
            case 'r': out.push_back('\r'); break;
            case 't': out.push_back('\t'); break;
            case 'x': {
                if (at + 2 > line.size() || !std::isxdigit(uint8_t(line[at])) ||
                    !std::isxdigit(uint8_t(line[at + 1])))
                    return false;
                // Exactly two digits are taken, so \x41B gives A followed by B.
                out.push_back(char(std::strtoul(line.substr(at, 2).c_str(), nullptr, 16)));
                at += 2;
                break;
            }
            default: out.push_back(ch); break;
            }
        }
        return false;
    }
};

// A number: decimal, 0x hex, negative decimal, or a four-character code in quotes.
bool ParseNumber(const std::string& word, int64_t& value)
{
    if (word.size() == 6 && word.front() == '\'' && word.back() == '\'') {
        value = (int64_t(uint8_t(word[1])) << 24) | (int64_t(uint8_t(word[2])) << 16) |
                (int64_t(uint8_t(word[3])) << 8) | int64_t(uint8_t(word[4]));
        return true;
    }
    if (word.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X'))
        value = int64_t(std::strtoull(word.c_str() + 2, &end, 16));
    else
        value = std::strtoll(word.c_str(), &end, 10);
    // The whole word must be used up and fit: 12x fails on its leftover x, and an oversized value
    // fails through errno, which is why errno is cleared first.
    return errno == 0 && end && *end == '\0';
}

// Keeps the low bytes of v, so a negative number comes out in two's complement: -2 in two bytes is
// FF FE.
void PutBig(std::vector<uint8_t>& out, uint64_t v, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(uint8_t(v >> (8 * i)));
}

} // namespace

bool CompileResourceText(const std::string& text, ResourceWriter& out, std::string* message)
{
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    bool open = false;
    ResType type = 0;
    int16_t id = 0;
    std::string name;
    std::vector<uint8_t> data;
    size_t countAt = 0;     // position of a pending 'strings' count
    bool counting = false;
    uint32_t counted = 0;

    auto error = [&](const std::string& what) {
        if (message)
            *message = "line " + std::to_string(lineNo) + ": " + what;
        return false;
    };
    // The number of strings is not known when 'strings' is read, so two zero bytes hold its place
    // and are patched here, high byte first. This must run before the data is handed over or a new
    // count begins.
    auto finishCount = [&] {
        if (counting) {
            data[countAt] = uint8_t(counted >> 8);
            data[countAt + 1] = uint8_t(counted);
            counting = false;
        }
    };

    while (std::getline(in, line)) {
        ++lineNo;
        Cursor c{line};
        if (c.AtEnd())
            continue;
        const std::string keyword = c.Word();
        if (keyword == "resource") {
            if (open)
                return error("resource inside a resource");
            const std::string typeWord = c.Code();
            if (typeWord.size() != 6 || typeWord.front() != '\'' || typeWord.back() != '\'')
                return error("type must be four characters in single quotes");
            int64_t t = 0, n = 0;
            // The form was checked above, so this cannot fail and its result is not tested.
            ParseNumber(typeWord, t);
            if (!ParseNumber(c.Word(), n) || n < -32768 || n > 32767)
                return error("bad resource id");
            type = ResType(t);
            id = int16_t(n);
            name.clear();
            if (!c.AtEnd() && (!c.Quoted(name) || name.size() > 255))
                return error("bad resource name");
            data.clear();
            open = true;
        } else if (!open) {
            return error("'" + keyword + "' outside a resource");
        } else if (keyword == "end") {
            finishCount();
            out.Add(type, id, data, name);
            open = false;
        } else if (keyword == "string" || keyword == "cstring") {
            std::string s;
            if (!c.Quoted(s))
                return error("expected a quoted string");
            if (keyword == "string") {
                if (s.size() > 255)
                    return error("string longer than 255 bytes");
                data.push_back(uint8_t(s.size()));
                // A cstring has no length byte and is not counted.
                if (counting)
                    ++counted;
            }
            data.insert(data.end(), s.begin(), s.end());
        } else if (keyword == "strings") {
            finishCount();
            countAt = data.size();
            data.push_back(0);
            data.push_back(0);
            counting = true;
            counted = 0;
        } else if (keyword == "byte" || keyword == "word" || keyword == "long") {
            const int bytes = keyword == "byte" ? 1 : keyword == "word" ? 2 : 4;
            while (!c.AtEnd()) {
                int64_t v = 0;
                if (!ParseNumber(c.Code(), v))
                    return error("bad number");
                // Signed and unsigned spellings are both accepted: a byte takes -128 to 255 and a
                // word -32768 to 65535, so -1 and 255 both store FF in a byte.
                const int64_t lo = bytes == 4 ? INT32_MIN : -(int64_t(1) << (8 * bytes - 1));
                const int64_t hi = bytes == 4 ? int64_t(UINT32_MAX) : (int64_t(1) << (8 * bytes)) - 1;
                if (v < lo || v > hi)
                    return error("number out of range");
                PutBig(data, uint64_t(v), bytes);
            }
        } else if (keyword == "hex") {
            std::string digits;
            while (!c.AtEnd())
                digits += c.Word();
            // Words are joined before pairing, so 00ff 10 gives three bytes, and the number of
            // digits must be even over the whole line.
            if (digits.size() % 2)
                return error("odd number of hex digits");
            for (size_t i = 0; i < digits.size(); i += 2) {
                if (!std::isxdigit(uint8_t(digits[i])) || !std::isxdigit(uint8_t(digits[i + 1])))
                    return error("bad hex digit");
                data.push_back(uint8_t(std::strtoul(digits.substr(i, 2).c_str(), nullptr, 16)));
            }
        } else {
            return error("unknown item '" + keyword + "'");
        }
    }
    // Ending the text inside a resource is an error, and that resource is not added.
    if (open)
        return error("missing 'end'");
    return true;
}

} // namespace host::rsrc
