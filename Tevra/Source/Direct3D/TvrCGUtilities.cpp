/*
 * Reads compiler-written ARB program text into a constant table and rewrites programs whose
 * textures must be flipped. The constructor copies the text and finds the fragment and fog flags.
 * BuildConstantTable then pulls "#var" lines through NextVarLine, splits them into fields and
 * turns type and resource texts into descriptions. PatchFragmentProgram walks the same text line
 * by line. Both use the one cursor and start by resetting it, so they can run in either order but
 * not in the middle of a caller's own NextVarLine loop. TvrFlipVertexProgramOutputs is separate
 * and works on the string it is given.
 */
#include "Tevra/Source/Direct3D/TvrCGUtilities.h"

#include "Tevra/Source/Direct3D/TvrD3DXConstantTable.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

namespace Tevra {

namespace {

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// The decimal number at pos (leading digits only), saturating; 0 when none.
uint32_t NumberAt(const std::string& text, size_t pos)
{
    // The 64-bit value is checked after each digit, so it cannot overflow: "99999999999" stops at
    // 0xFFFFFFFF.
    uint64_t value = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        value = value * 10 + uint32_t(text[pos] - '0');
        if (value > 0xFFFFFFFFu)
            return 0xFFFFFFFFu;
        ++pos;
    }
    return uint32_t(value);
}

// A missing marker gives otherwise, while a marker with no digit after it gives 0. With ", " as
// marker, "c[21], 4" gives 4.
uint32_t NumberAfter(const std::string& text, const char* marker, uint32_t otherwise)
{
    const size_t at = text.find(marker);
    return at == std::string::npos ? otherwise : NumberAt(text, at + std::strlen(marker));
}

bool IsNumericType(const std::string& type)
{
    static const char* const kNumeric[] = {"bool", "half", "short", "long", "int", "char", "double", "fixed", "float"};
    // The name may stand anywhere in the type, so "float4x4" matches through "float". "sampler2D"
    // contains none of them and counts as an object.
    for (const char* name : kNumeric)
        if (Contains(type, name))
            return true;
    return false;
}

size_t FirstDimensionDigit(const std::string& type) { return type.find_first_of("1234"); }

// Gives the text's length, not npos, when no stop is found, so callers can add to the result and
// pass it on. A start past the end is accepted too.
size_t FindEnd(const std::string& text, size_t from, const char* stops)
{
    if (from >= text.size())
        return text.size();
    const size_t at = text.find_first_of(stops, from);
    return at == std::string::npos ? text.size() : at;
}

std::string Slice(const std::string& text, size_t from, size_t to)
{
    // substr would throw for a start past the end; a line cut short gives empty fields instead.
    if (from >= text.size() || to <= from)
        return std::string();
    return text.substr(from, std::min(to, text.size()) - from);
}

} // namespace

TvrCGUtilities::TvrCGUtilities(const char* text) : text_(text ? text : "")
{
    const size_t arb = text_.find("!!ARB");
    // The letter after "!!ARB" tells the kinds apart: 'f' in "!!ARBfp1.0" marks a fragment
    // program.
    if (arb != std::string::npos && arb + 5 < text_.size() && text_[arb + 5] == 'f')
        fragment_ = 1;
    const size_t fog = text_.find("$vout.FOG");
    if (fog != std::string::npos) {
        const size_t end = FindEnd(text_, fog, "\n\r");
        // The line's last character is its referenced mark, so a FOG output that is declared but
        // ends in 0 does not count as written.
        if (end > fog && text_[end - 1] == '1')
            writesFog_ = 1;
    }
}

TvrCGUtilities::~TvrCGUtilities() = default;

bool TvrCGUtilities::HasShaderModel3() const { return Contains(text_, "tvr_shader_model=vs_3"); }

bool TvrCGUtilities::NextVarLine(std::string& line)
{
    if (cursor_ >= text_.size())
        return false;
    const size_t at = text_.find("#var", cursor_);
    // With no line left, the cursor moves to the end so that later calls return at once. The
    // caller's line is not touched.
    if (at == std::string::npos) {
        cursor_ = text_.size();
        return false;
    }
    const size_t end = FindEnd(text_, at, "\n\r");
    line = text_.substr(at, end - at);
    cursor_ = end;
    return true;
}

// Walks the line by fixed gaps: 5 skips "#var ", and 3 skips " : ". In "#var float4x4 mvp :  :
// c[0], 4 : 1 : 1" the type ends at 13 and the name at 17. The semantic is empty, because position
// 20 is already a space, so the resource starts at 23.
void TvrCGUtilities::SplitVarLine(const std::string& line, TvrCGVarFields& fields)
{
    const size_t typeEnd = FindEnd(line, 5, " ");
    fields.type = Slice(line, 5, typeEnd);
    const size_t nameEnd = FindEnd(line, typeEnd + 1, " :");
    fields.name = Slice(line, typeEnd + 1, nameEnd);
    const size_t semanticEnd = FindEnd(line, nameEnd + 3, " :");
    fields.semantic = Slice(line, nameEnd + 3, semanticEnd);
    // The resource may contain a space, as in "c[0], 4", so only a colon ends it. The space before
    // that colon is then dropped, and the length test keeps the end from falling before the start.
    const size_t resourceEnd = FindEnd(line, semanticEnd + 3, ":");
    fields.resource = resourceEnd > semanticEnd + 3 ? Slice(line, semanticEnd + 3, resourceEnd - 1) : std::string();
}

void TvrCGUtilities::ParseResource(const std::string& resource, uint32_t& index, uint32_t& count)
{
    // "c[21], 4" gives index 21 and count 4, and "texunit 2" gives 2 and 1. A resource with
    // neither marker gives index 0.
    if (Contains(resource, "c["))
        index = NumberAfter(resource, "c[", 0);
    else if (Contains(resource, "texunit "))
        index = NumberAfter(resource, "texunit ", 0);
    else
        index = 0;
    count = NumberAfter(resource, ", ", 1);
}

uint32_t TvrCGUtilities::ParameterClass(const std::string& type)
{
    if (!IsNumericType(type))
        return D3DXPC_OBJECT;
    const size_t digit = FirstDimensionDigit(type);
    if (digit == std::string::npos)
        return D3DXPC_SCALAR;
    // An 'x' after the first digit makes a matrix: "float3x4" is one, "float3" is a vector, and
    // "float", with no digit, is a scalar.
    return digit + 1 < type.size() && type[digit + 1] == 'x' ? D3DXPC_MATRIX_COLUMNS : D3DXPC_VECTOR;
}

uint32_t TvrCGUtilities::ParameterType(const std::string& type)
{
    static const struct {
        const char* prefix;
        uint32_t type;
    } kPrefixes[] = {
        {"float", D3DXPT_FLOAT},         {"bool", D3DXPT_BOOL},           {"int", D3DXPT_INT},
        {"sampler1D", D3DXPT_SAMPLER1D}, {"sampler2D", D3DXPT_SAMPLER2D}, {"sampler3D", D3DXPT_SAMPLER3D},
        {"samplerCUBE", D3DXPT_SAMPLERCUBE}, {"sampler", D3DXPT_SAMPLER}, {"texture", D3DXPT_TEXTURE},
        {"pixelshader", D3DXPT_PIXELSHADER}, {"vertexshader", D3DXPT_VERTEXSHADER},
    };
    // The first match wins, so the plain "sampler" has to follow the longer sampler names;
    // "samplerRECT" falls through to it. The match is at the start of the type, and "half4"
    // matches nothing and becomes D3DXPT_VOID although it is numeric.
    for (const auto& entry : kPrefixes)
        if (type.compare(0, std::strlen(entry.prefix), entry.prefix) == 0)
            return entry.type;
    return D3DXPT_VOID;
}

void TvrCGUtilities::ParameterDimensions(const std::string& type, uint32_t& rows, uint32_t& columns)
{
    // Zero rows mark an object type, and BuildConstantTable relies on that. "float3x4" gives 3 by
    // 4, "float3" 1 by 3 and "float" 1 by 1.
    rows = columns = 0;
    if (!IsNumericType(type))
        return;
    const size_t digit = FirstDimensionDigit(type);
    if (digit == std::string::npos) {
        rows = columns = 1;
        return;
    }
    const uint32_t d = uint32_t(type[digit] - '0');
    if (digit + 1 < type.size() && type[digit + 1] == 'x') {
        rows = d;
        columns = NumberAt(type, digit + 2);
    } else {
        rows = 1;
        columns = d;
    }
}

uint32_t TvrCGUtilities::ArrayElementIndex(const std::string& name) { return NumberAfter(name, "[", 0); }

std::string TvrCGUtilities::StructName(const std::string& line)
{
    // Whichever comes first decides: a dot before the first colon lies in the name, so
    // "light.frame" gives "light". A dot in a later field, as in "$vin.POSITION", does not make
    // the line a member.
    const size_t mark = line.find_first_of(":.");
    if (mark == std::string::npos || line[mark] != '.')
        return std::string();
    const size_t space = line.rfind(' ', mark);
    const size_t start = space == std::string::npos ? 0 : space + 1;
    return line.substr(start, mark - start);
}

namespace {

bool IsReferenced(const std::string& line)
{
    const size_t last = line.find_last_not_of(" \t");
    // The mark must be a lone 1 after a space, so a line ending in "-1" or "11" is not referenced.
    return last != std::string::npos && last >= 1 && line[last] == '1' && line[last - 1] == ' ';
}

D3DXCONSTANT_DESC* NewDescription(TvrD3DXConstantTable* table, const std::string& name)
{
    return TvrAddConstantDesc(table, name.data(), name.size());
}

} // namespace

// Makes one pass over the "#var" lines, adding a description per constant and folding array
// elements into one, then adds a description per struct. The table's own description comes last
// because it needs the final count.
void TvrCGUtilities::BuildConstantTable(TvrD3DXConstantTable* table)
{
    if (!table)
        return;
    cursor_ = 0;
    UINT constants = 0;
    // These pointers are written through after further descriptions have been added, so the table
    // must keep its descriptions at fixed addresses.
    std::map<std::string, D3DXCONSTANT_DESC*> arrays;
    std::map<std::string, uint32_t> structTotals;
    std::vector<std::string> structNames;

    std::string line;
    TvrCGVarFields fields;
    while (NextVarLine(line)) {
        // A '$' marks a program input or output such as "$vin.POSITION", which takes no constant
        // register.
        if (line.find('$') != std::string::npos)
            continue;
        const std::string structName = StructName(line);
        // An unreferenced member gets no description, but its registers still count towards the
        // struct's total. Other unreferenced lines are dropped.
        if (!IsReferenced(line)) {
            if (!structName.empty()) {
                SplitVarLine(line, fields);
                uint32_t index = 0, count = 0;
                ParseResource(fields.resource, index, count);
                structTotals[structName] += count;
            }
            continue;
        }
        SplitVarLine(line, fields);
        std::string name = fields.name;
        const size_t bracket = name.find('[');
        const bool element = bracket != std::string::npos;
        uint32_t k = 0;
        // "arr[2]" becomes name "arr" with k = 2, so the elements of an array share one key.
        if (element) {
            k = ArrayElementIndex(name);
            name.resize(bracket);
        }
        D3DXCONSTANT_DESC* desc = nullptr;
        if (!element) {
            desc = NewDescription(table, name);
        } else {
            auto found = arrays.find(name);
            if (found == arrays.end()) {
                desc = NewDescription(table, name);
                arrays.emplace(name, desc);
            } else {
                desc = found->second;
                // Otherwise the element rewrites the shared description, so with elements in
                // rising order the last one leaves the full size. One is skipped when more
                // registers are already recorded than four per element up to it: for k = 1, that
                // is more than 8.
                if (uint64_t(k + 1) * 4 < desc->RegisterCount)
                    continue;
                // The array was counted at its first element, so this cancels the increment at the
                // end of the loop.
                --constants;
            }
        }
        uint32_t index = 0, count = 0;
        ParseResource(fields.resource, index, count);
        desc->RegisterSet = Contains(fields.type, "sampler") || Contains(fields.type, "shadow") ? D3DXRS_SAMPLER
                                                                                                : D3DXRS_FLOAT4;
        desc->RegisterIndex = index;
        desc->RegisterCount = count;
        desc->Class = ParameterClass(fields.type);
        desc->Type = ParameterType(fields.type);
        ParameterDimensions(fields.type, desc->Rows, desc->Columns);
        desc->StructMembers = 0;
        desc->DefaultValue = nullptr;
        // Samplers and other objects have no dimensions. They are given 1 by 1 with one element
        // and no bytes, which also avoids dividing by zero rows below.
        if (desc->Rows == 0) {
            desc->Rows = desc->Columns = desc->Elements = 1;
            desc->Bytes = 0;
        } else {
            // A register holds 16 bytes: a float4x4 in 4 registers is 4 / 4 = 1 element of 64
            // bytes.
            desc->Elements = count / desc->Rows;
            desc->Bytes = count * 16;
        }
        if (element) {
            // Works back from the element to the array's start: arr[2] at c[12] with one register
            // gives 12 - 2 = 10, then 3 registers, 3 elements and 48 bytes. The min stops the
            // index from going below zero.
            desc->RegisterIndex = index - std::min(index, k * count);
            desc->RegisterCount = count * (k + 1);
            desc->Bytes *= k + 1;
            desc->Elements = k + 1;
        }
        if (!structName.empty()) {
            // One entry per referenced member line, so names repeat here. A struct with no
            // referenced member is not entered and gets no description.
            structNames.push_back(structName);
            structTotals[structName] += desc->RegisterCount;
        }
        ++constants;
    }

    // One description per struct, in the order the structs first appear.
    std::vector<std::string> seen;
    for (const std::string& name : structNames) {
        if (std::find(seen.begin(), seen.end(), name) != seen.end())
            continue;
        seen.push_back(name);
        D3DXCONSTANT_DESC* desc = NewDescription(table, name);
        desc->RegisterSet = D3DXRS_FLOAT4;
        // Includes the unreferenced members: parts of 1, 4 and 2 registers give 7, or 112 bytes.
        desc->RegisterCount = structTotals[name];
        desc->Class = D3DXPC_STRUCT;
        desc->Type = D3DXPT_VOID;
        desc->Rows = desc->Columns = desc->Elements = 1;
        desc->Bytes = desc->RegisterCount * 16;
        ++constants;
    }

    // The count covers constants and structs alike and must match the number of descriptions added
    // above.
    const D3DXCONSTANTTABLE_DESC tableDesc{nullptr, 0, constants};
    table->SetDesc(&tableDesc);
    table->SetPixelShader(fragment_);
}

// Builds the result in two parts: head takes the header, options and declarations, and body takes
// the instructions. A declaration can thus be added when the first flipped lookup turns up, well
// after the header was read.
std::string TvrCGUtilities::PatchFragmentProgram(uint32_t flags)
{
    if ((flags & (kTvrPatchFlipMask | kTvrPatchFogMask)) == 0)
        return text_;
    static const char* const kFogOptions[] = {"", "OPTION ARB_fog_exp;\n", "OPTION ARB_fog_exp2;\n",
                                              "OPTION ARB_fog_linear;\n"};
    std::string head, body;
    bool declared = false;
    bool first = true;
    cursor_ = 0;
    while (cursor_ < text_.size()) {
        size_t end = FindEnd(text_, cursor_, "\n\r");
        // The line takes its line ends and any blank lines after them with it. It therefore has at
        // least one character, which the line[0] test below needs.
        while (end < text_.size() && (text_[end] == '\n' || text_[end] == '\r'))
            ++end;
        const std::string line = text_.substr(cursor_, end - cursor_);
        cursor_ = end;
        if (first) {
            first = false;
            head += line;
            // The fog option goes directly behind the header, as the ARB syntax wants options
            // before other statements. Mode 0 adds an empty string.
            head += kFogOptions[(flags & kTvrPatchFogMask) >> kTvrPatchFogShift];
            continue;
        }
        // Dropped before the lookup test, which would otherwise match a comment containing "TEX".
        if (line[0] == '#')
            continue;
        if (Contains(line, "TEX") || Contains(line, "TXP") || Contains(line, "TXL")) {
            const bool projective = Contains(line, "TXP") && !Contains(line, "TEX");
            const size_t unitAt = line.find("texture[");
            // 16 stands for a line without a texture unit and fails the range test below.
            const uint32_t unit = unitAt == std::string::npos ? 16 : NumberAt(line, unitAt + 8);
            const std::string firstPart = unitAt == std::string::npos ? std::string() : line.substr(0, unitAt);
            // The coordinate lies between the last comma before "texture[" and the space before
            // it. In "TEX R0, fragment.texcoord[0], texture[0], 2D;" that is
            // "fragment.texcoord[0]".
            const size_t comma = firstPart.rfind(',');
            const size_t space = comma == std::string::npos || comma == 0 ? std::string::npos
                                                                          : firstPart.rfind(' ', comma - 1);
            // The range is tested before the shift, since units 16 and 17 would read the fog bits.
            // A line whose coordinate cannot be found is copied unchanged.
            if (unit > 15 || !(flags & (1u << unit)) || space == std::string::npos) {
                body += line;
                continue;
            }
            // Declared once, at the first flipped lookup, so a program without one gains no extra
            // names.
            if (!declared) {
                declared = true;
                head += "PARAM texFlipParam = { 1.0, -1.0, 0.0, 0.0 };\n";
                head += "TEMP texCoord;\n";
            }
            const std::string coordinate = firstPart.substr(space + 1, comma - space - 1);
            // The swizzle xyxx is (1, -1, 1, 1). A projective lookup divides by q afterwards, so t
            // must become q - t, which the division turns into 1 - t/q.
            if (projective) {
                body += "MUL texCoord, " + coordinate + ", texFlipParam.xyxx;\n";
                body += "ADD texCoord.y, texCoord, texCoord.w;\n";
            } else {
                // Adding zxzz, which is (0, 1, 0, 0), makes t into 1 - t: 0.25 becomes 0.75.
                body += "MAD texCoord, " + coordinate + ", texFlipParam.xyxx, texFlipParam.zxzz;\n";
            }
            body += firstPart.substr(0, space + 1) + "texCoord, " + line.substr(unitAt);
            continue;
        }
        // Kept in the head, so that the program's own options stay ahead of its instructions.
        if (line.compare(0, 6, "OPTION") == 0) {
            head += line;
            continue;
        }
        body += line;
    }
    return head + body;
}

namespace {

// The text with each "result.texcoord[n]" (or plain "result.texcoord",
// coordinate 0) of a flipped n named by its temporary instead, and each
// OUTPUT naming of one made an ALIAS of that temporary.
std::string RenameFlippedOutputs(const std::string& body, uint32_t flips)
{
    static const char kOutput[] = "result.texcoord";
    const size_t length = sizeof kOutput - 1;
    std::string out;
    size_t at = 0;
    while (true) {
        const size_t found = body.find(kOutput, at);
        if (found == std::string::npos)
            break;
        size_t next = found + length;
        uint32_t n = 0;
        size_t open = next;
        while (open < body.size() && body[open] == ' ')
            ++open;
        if (open < body.size() && body[open] == '[') {
            size_t digit = open + 1;
            while (digit < body.size() && body[digit] == ' ')
                ++digit;
            n = 0;
            size_t digits = 0;
            // Three digits at most, so n cannot overflow; a fourth fails the bracket test below.
            while (digit < body.size() && body[digit] >= '0' && body[digit] <= '9' && digits < 3)
                n = n * 10 + uint32_t(body[digit++] - '0'), ++digits;
            while (digit < body.size() && body[digit] == ' ')
                ++digit;
            // 8 is outside the eight coordinates, so a malformed index leaves the name as it was.
            if (digits == 0 || digit >= body.size() || body[digit] != ']')
                n = 8;
            next = digit + 1;
        }
        if (n >= 8 || !(flips & (1u << n))) {
            // Copies up to the end of the name; the index behind it goes out with the next piece.
            out.append(body, at, found + length - at);
            at = found + length;
            continue;
        }
        // An OUTPUT naming on this line becomes an ALIAS of the temporary.
        size_t lineStart = body.rfind('\n', found);
        lineStart = lineStart == std::string::npos ? 0 : lineStart + 1;
        size_t keyword = lineStart;
        while (keyword < found && (body[keyword] == ' ' || body[keyword] == '\t'))
            ++keyword;
        // A temporary cannot be bound by OUTPUT, so "OUTPUT o = result.texcoord[0];" becomes
        // "ALIAS o = texFlipOut0;". The keyword must not lie before at, because text before at has
        // already been copied out.
        if (keyword >= at && body.compare(keyword, 6, "OUTPUT") == 0) {
            out.append(body, at, keyword - at);
            out += "ALIAS";
            out.append(body, keyword + 6, found - keyword - 6);
        } else {
            out.append(body, at, found - at);
        }
        out += "texFlipOut" + std::to_string(n);
        at = next;
    }
    out.append(body, at, std::string::npos);
    return out;
}

} // namespace

std::string TvrFlipVertexProgramOutputs(const std::string& text, uint32_t flips)
{
    flips &= 0xFF;
    const size_t header = text.find('\n');
    if (flips == 0 || header == std::string::npos)
        return text;
    // Declarations go after the header and its options; the outputs are
    // written from temporaries just before the final END.
    size_t bodyAt = header + 1;
    // The declarations must follow the options. A program that ends within them is returned
    // unchanged.
    while (text.compare(bodyAt, 6, "OPTION") == 0) {
        const size_t end = text.find('\n', bodyAt);
        if (end == std::string::npos)
            return text;
        bodyAt = end + 1;
    }
    const size_t endAt = text.rfind("END");
    if (endAt == std::string::npos || endAt < bodyAt)
        return text;
    std::string head, tail;
    for (uint32_t n = 0; n < 8; ++n) {
        if (!(flips & (1u << n)))
            continue;
        const std::string temp = "texFlipOut" + std::to_string(n);
        const std::string out = "result.texcoord[" + std::to_string(n) + "]";
        // Starting from {0, 0, 0, 1} gives defined values to components the program does not
        // write, with q = 1. The temporary is needed because a vertex result cannot be read back.
        head += "TEMP " + temp + ";\nMOV " + temp + ", {0, 0, 0, 1};\n";
        tail += "MOV " + out + ", " + temp + ";\n";
        // Replaces t after the whole coordinate has been copied: with q = 1, height 256 and t = 10
        // it becomes 246.
        tail += "MAD " + out + ".y, " + temp + ".w, program.env[" + std::to_string(n) + "].y, -" + temp + ".y;\n";
    }
    // Only the body is renamed. The tail writes the real outputs and must keep their names.
    return text.substr(0, bodyAt) + head + RenameFlippedOutputs(text.substr(bodyAt, endAt - bodyAt), flips) + tail +
           text.substr(endAt);
}

bool IsCgProgramText(const char* text) { return text && std::strstr(text, "# cgc version") != nullptr; }

} // namespace Tevra
