/*
 * Fills a TvrShaderDeclarations with the semantics a shader declares and the register each one
 * uses, from token streams and from program text alike. ParseShaderDeclarations empties the
 * tables, then picks the reader by the first token: a vertex shader version leads to
 * ParseByteCode, other input is read as text by ParseText. Both readers add entries through Enter,
 * which keeps the semantic and register vectors in step. They differ when nothing is declared:
 * byte code fails, while text gets the entries of kDefaultInputs.
 */
#include "Tevra/Source/Direct3D/TvrDirect3DShader.h"

#include <cstring>

namespace Tevra {

namespace {

// The position in this table is the usage number, so the order must not change: "texcoord" is 5,
// "color" is 10.
const char* const kUsageNames[] = {"position", "blendweight", "blendindices", "normal",   "psize",
                                   "texcoord", "tangent",     "binormal",     "tessfactor", "positiont",
                                   "color",    "fog",         "depth",        "sample"};

struct DefaultInput {
    uint32_t usage, usageIndex, reg;
};

// The inputs of program text that declares none, as the text programs
// address their vertex attributes.
const DefaultInput kDefaultInputs[] = {
    {0, 0, 0}, {0, 1, 14}, {1, 0, 10}, {2, 0, 9}, {3, 0, 1},  {5, 0, 5},  {5, 1, 7},
    {5, 6, 12}, {5, 7, 13}, {6, 0, 3}, {6, 1, 11}, {10, 0, 2}, {10, 1, 4},
};

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Entry i of the semantics belongs to entry i of the registers, so both vectors have to grow
// together.
void Enter(TvrShaderDeclarations& tables, bool input, uint32_t usage, uint32_t usageIndex, uint32_t reg)
{
    if (input) {
        tables.inputSemantics.push_back({usage, usageIndex});
        tables.inputRegisters.push_back(reg);
    } else {
        tables.outputSemantics.push_back({usage, usageIndex});
        tables.outputRegisters.push_back(reg);
    }
}

HRESULT ParseByteCode(const uint32_t* code, size_t maxBytes, TvrShaderDeclarations& tables)
{
    const size_t tokens = TvrShaderTokenCount(code, maxBytes);
    bool any = false;
    for (size_t pos = 1; pos < tokens;) {
        const uint32_t token = code[pos++];
        if (token == kTvrShaderEndToken)
            break;
        const uint32_t opcode = token & 0xFFFF;
        if (opcode == kTvrShaderCommentOpcode) {
            pos += (token >> 16) & 0x7FFF;
        } else if (opcode == 81 || opcode == 48) {
            // The four values after a def or defi can be any bit pattern: 1.0f is 0x3F800000 with
            // bit 31 clear, so the bit-31 walk below would stop inside them.
            pos += 5;
        } else if (opcode == 47) {
            pos += 2;
        } else if (opcode == 31) {
            // A declaration cut off by the end of the stream is dropped; entries already made
            // stay.
            if (pos + 2 > tokens)
                break;
            const uint32_t usage = code[pos], reg = code[pos + 1];
            pos += 2;
            const uint32_t type = (reg >> 28) & 7;
            if (type == 1 || type == 6) {
                Enter(tables, type == 1, usage & 0xF, (usage >> 16) & 0xF, reg & 0x7FF);
                any = true;
            }
        } else if ((token >> 24) & 0xF) {
            pos += (token >> 24) & 0xF;
        } else {
            // Without a length in bits 24-27, operands are known by their set top bit.
            while (pos < tokens && (code[pos] & 0x80000000u))
                ++pos;
        }
    }
    return any ? D3D_OK : D3DERR_INVALIDCALL;
}

// A run of at most limit characters passing test, from p; its length.
template <typename Test>
size_t Run(const char* p, const char* end, size_t limit, Test test)
{
    size_t n = 0;
    while (p + n < end && n < limit && test(p[n]))
        ++n;
    return n;
}

uint32_t Decimal(const char* p, size_t n)
{
    uint32_t value = 0;
    for (size_t i = 0; i < n; ++i)
        value = value * 10 + uint32_t(p[i] - '0');
    return value;
}

HRESULT ParseText(const char* text, size_t length, TvrShaderDeclarations& tables)
{
    const char* end = text + length;
    bool any = false;
    for (const char* line = text; line < end;) {
        const char* next = static_cast<const char*>(std::memchr(line, '\n', size_t(end - line)));
        const char* lineEnd = next ? next : end;
        // For "# dcl_texcoord1 v7" the steps below give usage 5, index 1, file 'v' and register 7.
        // The translator writes its vertex input lines in this form, so the two must agree.
        if (lineEnd - line >= 6 && std::memcmp(line, "# dcl_", 6) == 0) {
            const char* p = line + 6;
            const size_t nameLength = Run(p, lineEnd, 31, IsLetter);
            const int32_t usage = TvrDeclarationUsage(p, nameLength);
            p += nameLength;
            // At most three digits are read, so Decimal can't overflow; with no digits it gives 0,
            // which makes "# dcl_position v0" index 0.
            const size_t indexLength = Run(p, lineEnd, 3, IsDigit);
            const uint32_t usageIndex = Decimal(p, indexLength);
            p += indexLength;
            p += Run(p, lineEnd, size_t(-1), [](char c) { return c == ' ' || c == '\t'; });
            if (p < lineEnd) {
                const char file = *p++;
                const size_t regLength = Run(p, lineEnd, 3, IsDigit);
                Enter(tables, file == 'v', uint32_t(usage), usageIndex, Decimal(p, regLength));
                any = true;
            }
        }
        line = next ? next + 1 : end;
    }
    if (!any)
        for (const DefaultInput& input : kDefaultInputs)
            Enter(tables, true, input.usage, input.usageIndex, input.reg);
    return D3D_OK;
}

} // namespace

int32_t TvrDeclarationUsage(const char* name, size_t length)
{
    // Lengths are compared first, so "position" doesn't match "positiont" and name needs no
    // terminator.
    for (size_t i = 0; i < sizeof(kUsageNames) / sizeof(kUsageNames[0]); ++i)
        if (std::strlen(kUsageNames[i]) == length && std::memcmp(kUsageNames[i], name, length) == 0)
            return int32_t(i);
    return -1;
}

HRESULT ParseShaderDeclarations(const DWORD* function, TvrShaderDeclarations& tables, size_t maxBytes)
{
    // Cleared before the checks, so a refused call leaves empty tables and not those of the last
    // shader.
    tables.inputSemantics.clear();
    tables.inputRegisters.clear();
    tables.outputSemantics.clear();
    tables.outputRegisters.clear();
    if (!function)
        return D3DERR_INVALIDCALL;
    if (maxBytes >= 4 && TvrIsVertexShaderVersion(function[0]))
        return ParseByteCode(function, maxBytes, tables);
    const char* text = reinterpret_cast<const char*>(function);
    // Without a length the text must end in a NUL; with one, strnlen stops at maxBytes.
    const size_t length = maxBytes == kTvrShaderNoLength ? std::strlen(text) : strnlen(text, maxBytes);
    return ParseText(text, length, tables);
}

} // namespace Tevra
