// The operand stage of a shader assembler: one operand word of listing
// syntax into its parameter token.

#include "Tevra/Source/Direct3D/TvrShaderReader.h"
#include "Tevra/Source/Direct3D/TvrShaderTranslator.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace Tevra {

namespace {

struct SourceModifier {
    const char* name;
    uint32_t value;
};

// Matched against the text after an operand's underscore, with '-' or '!' appended when the
// operand began with that sign: -r0_bias looks up "bias-" and gets 0x3000000. The null name ends
// the search.
const SourceModifier kSourceModifiers[] = {
    {"-", 0x1000000},   {"bias", 0x2000000}, {"bias-", 0x3000000}, {"bx2", 0x4000000}, {"bx2-", 0x5000000},
    {"1-", 0x6000000},  {"x2", 0x7000000},   {"x2-", 0x8000000},   {"dz", 0x9000000},  {"db", 0x9000000},
    {"dw", 0xA000000},  {"da", 0xA000000},   {"abs", 0xB000000},   {"abs-", 0xC000000}, {"!", 0xD000000},
    {nullptr, 0},
};

bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
// The test for zero is needed because strchr also finds the string's terminator.
bool IsComponent(char c) { return c && std::strchr("xyzwrgba", c) != nullptr; }

uint32_t ComponentIndex(char c)
{
    switch (c) {
    case 'y': case 'g': return 1;
    case 'z': case 'b': return 2;
    case 'w': case 'a': return 3;
    default: return 0;
    }
}

} // namespace

// Without a closing bracket the rest of the word counts as the contents.
std::string BracketContents(const std::string& word)
{
    const size_t open = word.find('[');
    if (open == std::string::npos)
        return std::string();
    const size_t close = word.rfind(']');
    if (close == std::string::npos || close < open)
        return word.substr(open + 1);
    return word.substr(open + 1, close - open - 1);
}

// Takes the component letters after the last dot and stops at the first other character, so
// "a0.x+5" gives "x".
std::string SwizzleLetters(const std::string& word)
{
    const size_t dot = word.rfind('.');
    if (dot == std::string::npos)
        return std::string();
    size_t end = dot + 1;
    while (end < word.size() && IsComponent(word[end]))
        ++end;
    return word.substr(dot + 1, end - dot - 1);
}

std::string LeadingLetters(const std::string& word)
{
    size_t n = 0;
    while (n < word.size() && std::isalpha(static_cast<unsigned char>(word[n])))
        ++n;
    return word.substr(0, n);
}

// Returns everything from the first digit on, not just digits: "c12_bx2" gives "12_bx2", and
// strtol later stops at the underscore.
std::string LeadingDigits(const std::string& word)
{
    const size_t digit = word.find_first_of("0123456789");
    return digit == std::string::npos ? std::string() : word.substr(digit);
}

// Splits at '_' or '.' and moves the position past the separator. The position becomes npos once
// the word is used up, after which each call returns an empty field.
std::string NextField(const std::string& word, size_t& position)
{
    if (position == std::string::npos || position >= word.size()) {
        position = std::string::npos;
        return std::string();
    }
    const size_t end = word.find_first_of("_.", position);
    std::string field = word.substr(position, end == std::string::npos ? std::string::npos : end - position);
    position = end == std::string::npos ? std::string::npos : end + 1;
    return field;
}

void TvrShaderReader::SkipBlanksAndComments()
{
    const size_t size = text.size();
    auto skipLine = [&] {
        while (position < size && text[position] != '\n' && text[position] != '\r')
            ++position;
        while (position < size && (text[position] == '\n' || text[position] == '\r'))
            ++position;
    };
    while (position < size) {
        const char c = text[position];
        const char next = position + 1 < size ? text[position + 1] : '\0';
        if (IsBlank(c) || c == ',') {
            ++position;
        } else if (c == ';' || c == '#' || (c == '/' && next == '/')) {
            skipLine();
        } else if (c == '/' && next == '*') {
            // An unclosed block comment swallows the rest of the text.
            const size_t end = text.find("*/", position + 2);
            position = end == std::string::npos ? uint32_t(size) : uint32_t(end + 2);
        } else {
            return;
        }
    }
}

// Blanks inside brackets are dropped instead of ending the word, so "c[ a0.x ]" arrives as
// "c[a0.x]". The separator that ends a word stays unread, and at the end of the text the word is
// empty.
void TvrShaderReader::ReadWord(std::string& word)
{
    SkipBlanksAndComments();
    word.clear();
    bool inside = false;
    while (position < text.size()) {
        const char c = text[position];
        const bool separator = IsBlank(c) || c == ';' || c == ',' || c == '#' || c == '/';
        if (separator && !inside)
            break;
        ++position;
        if (c == '[')
            inside = true;
        else if (c == ']')
            inside = false;
        else if (separator)
            continue;
        word += c;
    }
}

bool TvrShaderReader::ParseSuffix(std::string& word, bool isDestination, uint32_t& token)
{
    std::string letters = SwizzleLetters(word);
    if (letters.empty()) {
        // With no suffix, a destination writes all four components and a source uses the identity
        // order: 0, 1, 2, 3 in two-bit fields from bit 16 make 0xE40000.
        token |= isDestination ? 0xF0000u : 0xE40000u;
        return false;
    }
    word.resize(word.find('.'));
    if (isDestination) {
        // A write mask has one bit per component, so ".xz" gives 0x50000 whatever the order of the
        // letters.
        for (size_t k = 0; k < letters.size() && k < 4; ++k)
            token |= 0x10000u << ComponentIndex(letters[k]);
    } else {
        // A short swizzle repeats its last letter: ".xy" becomes "xyyy", which packs to 0x540000.
        while (letters.size() < 4)
            letters += letters.back();
        for (uint32_t k = 0; k < 4; ++k)
            token |= ComponentIndex(letters[k]) << (16 + 2 * k);
    }
    return true;
}

// Consumes one operand and appends its token. The word is taken apart in stages, sign, then
// bracket, then suffix, so that the name, modifier and number are looked up on what remains.
void TvrShaderReader::AssembleOperand(bool isDestination, uint32_t extra)
{
    uint32_t token = 0x80000000u;
    bool hasAddress = false;
    uint32_t address = 0;
    std::string word;
    ReadWord(word);
    bool negate = false, logicalNot = false;
    if (!word.empty() && (word[0] == '-' || word[0] == '!' || word[0] == '+')) {
        negate = word[0] == '-';
        logicalNot = word[0] == '!';
        word.erase(0, 1);
        // A sign may stand apart from its operand, in which case the operand is the next word.
        if (word.empty())
            ReadWord(word);
    }

    const std::string bracket = BracketContents(word);
    if (!bracket.empty()) {
        const size_t open = word.find('[');
        const size_t close = word.rfind(']');
        // The bracket goes before the suffix is parsed, or the dot inside "c5[a0.x]" would be
        // taken for the operand's own swizzle.
        word.erase(open, close == std::string::npos || close < open ? std::string::npos : close - open + 1);
        const std::string component = SwizzleLetters(bracket);
        if (!component.empty()) {
            hasAddress = true;
            // Bit 31 marks a parameter token, type 3 sits in bits 28 to 30 and the component
            // starts at bit 16, so a0.w gives 0xB0030000.
            address = 0xB0000000u | (ComponentIndex(component[0]) << 16);
            token |= 0x2000u;
        }
    }
    ParseSuffix(word, isDestination, token);

    const TvrRegisterRow* row = FindRegisterRowByName(LeadingLetters(word));
    const uint32_t type = row ? row->type : 0x1Fu;
    const int32_t fixed = row ? row->fixedNumber : -1;

    size_t field = 0;
    NextField(word, field);
    std::string modifier = NextField(word, field);
    if (negate)
        modifier += '-';
    else if (logicalNot)
        modifier += '!';
    for (const SourceModifier* m = kSourceModifiers; m->name; ++m)
        if (modifier == m->name) {
            token |= m->value;
            break;
        }

    // The register type is split: its low three bits go to bits 28 to 30 and the next two to bits
    // 11 and 12. Type 10 becomes 0x20000000 plus 0x800; an unknown name uses 0x1F, which fills
    // both fields.
    token |= ((type & 7) << 28) | ((type & 0x18) << 8);
    uint32_t number = uint32_t(fixed);
    // A row's fixed number wins over digits in the word; -1 means the word supplies the number, or
    // 0 if it has no digits.
    if (fixed == -1) {
        const std::string digits = LeadingDigits(word);
        errno = 0;
        const long value = digits.empty() ? 0 : std::strtol(digits.c_str(), nullptr, 10);
        number = uint32_t(value);
    }
    token |= number & 0x7FF;
    if (isDestination)
        token |= extra;
    tokens.push_back(token);
    // The address token must directly follow its operand. For major version 1 the 0x2000 flag
    // stands alone.
    if (major > 1 && hasAddress)
        tokens.push_back(address);
}

} // namespace Tevra
