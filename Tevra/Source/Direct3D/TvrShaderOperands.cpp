// The operand emitter: parameter tokens become ARB operand text.

#include "Tevra/Source/Direct3D/TvrShaderTranslator.h"

namespace Tevra {

namespace {

// Row order carries meaning: FindRegisterRow takes the first match and then steps forward by fixed
// amounts, so the type 3 rows must stay in the order a, t, T, and o must directly follow oT. A
// fixedNumber of -1 matches any register number, while other values tie the row to one number, as
// type 4 with number 1 gives oFog. A null arbName marks a type that FormatOperand rejects. The
// last row, with a null listingName, ends the searches.
const TvrRegisterRow kRegisterRows[] = {
    {"r", 0, -1, "r"},       {"v", 1, -1, "v"},          {"c", 2, -1, "c"},        {"a", 3, -1, "a"},
    {"t", 3, -1, "t"},       {"t", 3, -1, "T"},          {"oPos", 4, 0, "oPos"},   {"oFog", 4, 1, "oFog"},
    {"oPts", 4, 2, "oPts"},  {"oD", 5, -1, "oD"},        {"oT", 6, -1, "oT"},      {"o", 6, -1, "o"},
    {"i", 7, -1, "i"},       {"oC", 8, -1, "oC"},        {"oDepth", 9, 0, "oDepth"}, {"s", 10, -1, nullptr},
    {"b", 14, -1, nullptr},  {"aL", 15, 0, "a0"},        {"vFace", 17, 1, "vFace"}, {"vPos", 17, 0, "vPos"},
    {"l", 18, -1, nullptr},  {"p", 19, -1, nullptr},     {nullptr, 0x7FFFFFFF, 0, nullptr},
};

struct ResultModifierRow {
    const char* name;
    const char* arbSuffix;
    uint32_t mask;
};

// The mask is compared with the whole modifier value that is left over, not bit by bit. Rows with
// a null suffix add nothing to the text.
const ResultModifierRow kResultModifiers[] = {
    {"sat", "SAT", 0x100000},
    {"pp", nullptr, 0x200000},
    {"centroid", nullptr, 0x400000},
    {nullptr, nullptr, 0},
};

const char kComponents[] = "xyzw";

// The five-bit type is split: bits 28-30 hold its low three bits and bits 11-12 the upper two. For
// type 10 these are 2 and 0x800, which give 2 | 8.
uint32_t RegisterType(uint32_t token) { return ((token >> 28) & 7) | ((token >> 8) & 0x18); }

// The field is a signed four-bit power of two: 1 to 3 scale up, and 13 to 15 stand for -3 to -1,
// so 13 gives 2^-3 = 0.125.
const char* ShiftFactor(uint32_t m)
{
    switch (m) {
    case 1: return "2.0";
    case 2: return "4.0";
    case 3: return "8.0";
    case 13: return "0.125";
    case 14: return "0.25";
    case 15: return "0.5";
    default: return "";
    }
}

} // namespace

// Returns the closing row, not null, when nothing matches, so callers must test listingName or
// arbName before using a name.
const TvrRegisterRow* FindRegisterRow(uint32_t type, uint32_t number, bool isPixel, uint32_t major, uint32_t minor)
{
    const TvrRegisterRow* row = kRegisterRows;
    while (row->listingName && !(row->type == type && (row->fixedNumber == -1 || uint32_t(row->fixedNumber) == number)))
        ++row;
    if (!row->listingName)
        return row;
    // The search stops at the a row for type 3, which suits vertex shaders. Pixel shaders 1.0 to
    // 1.3 step one row to t; 1.4 and later step two rows to T.
    if (isPixel && row->type == 3)
        row += (major < 2 && minor < 4) ? 1 : 2;
    // Version 3 names these outputs o, one row below oT.
    if (row->type == 6 && major == 3)
        row += 1;
    return row;
}

// Matches the listing name exactly. Two rows share the name t and the first wins. Unlike
// FindRegisterRow, a miss gives null.
const TvrRegisterRow* FindRegisterRowByName(const std::string& name)
{
    for (const TvrRegisterRow* row = kRegisterRows; row->listingName; ++row)
        if (name == row->listingName)
            return row;
    return nullptr;
}

// Each component takes two bits, the selector for x lowest. 0xE4 selects xyzw in order and needs
// no text, 0x55 shortens to .y, and 0x1B gives .wzyx.
std::string FormatSwizzle(uint32_t token)
{
    const uint32_t s = (token >> 16) & 0xFF;
    if (s == 0xE4)
        return {};
    std::string text = ".";
    const uint32_t c0 = s & 3;
    text += kComponents[c0];
    if (((s >> 2) & 3) == c0 && ((s >> 4) & 3) == c0 && ((s >> 6) & 3) == c0)
        return text;
    for (int i = 1; i < 4; ++i)
        text += kComponents[(s >> (2 * i)) & 3];
    return text;
}

std::string FormatCoordSwizzle(uint32_t token, bool dropXyzz)
{
    std::string text = FormatSwizzle(token);
    if (dropXyzz && text == ".xyzz")
        return {};
    return text;
}

// Bits 16-19 stand for x, y, z and w, so mask 0x9 gives .xw. A full mask needs no suffix.
std::string FormatWriteMask(uint32_t token)
{
    const uint32_t mask = (token >> 16) & 0xF;
    if (mask == 0xF)
        return {};
    std::string text = ".";
    for (int i = 0; i < 4; ++i)
        if (mask & (1u << i))
            text += kComponents[i];
    return text;
}

// Decodes the parameter token at pos and moves pos past it, and past an address token if one
// follows. Lines added to pre must run before the instruction and those in post after it. Source
// text starts with a space; destination text starts with any opcode suffix, such as _SAT, because
// the caller joins it straight to the mnemonic. Errors are recorded rather than returned, so
// Translate fails in the end.
std::string TvrARBTranslator::FormatOperand(uint32_t& pos, std::string& pre, std::string& post, bool isDefinition,
                                            uint32_t operandIndex, bool scalar, bool isDestination, bool isInteger)
{
    const uint32_t token = TokenAt(pos++);
    // Parameter tokens have bit 31 set. The end token that TokenAt hands out past the end lacks
    // it, so an overrun stops here too.
    if (!(token & 0x80000000u)) {
        RecordError("Invalid operand found");
        return {};
    }
    const uint32_t t = RegisterType(token);
    const uint32_t n = token & 0x7FF;
    int32_t k = -1;
    // For coordinate outputs k is the texture coordinate index. In version 3 it comes from
    // outputCoordIndex, because the register number may differ from it. -1 means no coordinate.
    if (t == 6)
        k = major == 3 ? outputCoordIndex[n] : int32_t(n);

    // The mark 128 sets constants defined in the program apart: they print as c5 rather than c[5],
    // and MarkRegisterUsed then leaves them out of the constant range. Outputs gather their
    // write-mask bits instead, from which FinishProgram learns which components were written.
    if (isDefinition) {
        Use(isInteger ? 7 : 2, n) = 128;
    } else if (t == 4 || t == 5 || t == 6 || t == 8 || t == 9) {
        Use(t, n) |= uint8_t((token >> 16) & 0xF);
        WidenRange(t, n);
    } else {
        MarkRegisterUsed(t, n);
    }

    const TvrRegisterRow* row = FindRegisterRow(t, n, reader.isPixel, reader.major, reader.minor);
    const uint32_t m = (token >> 24) & 0xF;
    std::string text;

    if (isDestination) {
        std::string suffix;
        uint32_t modifiers = token & 0xF00000;
        if (modifiers & 0x200000) {
            if (isPixel && hasFragmentProgram2) {
                AddOption("NV_fragment_program2");
                suffix += "H";
            }
            // Cleared even when no H was added, since the table search compares the whole value:
            // 0x300000 would match no row and lose the saturation.
            modifiers &= ~0x200000u;
        }
        modifiers &= ~0x400000u;
        // A vertex program can clamp a result here only under the NV_vertex_program3 option;
        // without it the modifier is dropped.
        if ((modifiers & 0x100000) && isVertex) {
            if (!hasVertexProgram3)
                modifiers &= ~0x100000u;
            else
                AddOption("NV_vertex_program3");
        }
        if (modifiers) {
            for (const ResultModifierRow* r = kResultModifiers; r->name; ++r)
                if (r->mask == modifiers && r->arbSuffix) {
                    suffix += "_";
                    suffix += r->arbSuffix;
                }
        }
        // With a shift the suffix belongs to the multiply in post, so clamping follows scaling:
        // 0.75 times 2.0 is 1.5 and clamps to 1. Clamping first would leave 1.5.
        if (m != 0)
            post.append("MUL").append(suffix);
        else
            text += suffix;
    }

    text += " ";
    uint32_t number = n;
    bool redirected = false;
    // A coordinate whose flag bit is set goes to a temporary named by k, not n. FinishProgram then
    // rescales it and writes the real output.
    if (isDestination && k >= 0 && k <= 15 && isVertex && ((flags >> k) & 1)) {
        text += "rTexCoord";
        number = uint32_t(k);
        redirected = true;
    }
    if (!redirected) {
        // Modifiers 1, 3, 5 and 8 are the negated forms. The sign is put on the register here and
        // the arithmetic below builds on it: 5 computes -x * 2.0 + 1.0, which is -(2x - 1).
        if (!isDestination && (m == 1 || m == 3 || m == 5 || m == 8))
            text += "-";
        // The closing table row has a null arbName as well, so an unknown type is caught here.
        if (!row->arbName) {
            RecordError(FormatString("Unsupported register type '%s'", row->listingName ? row->listingName : "?"));
            return {};
        }
        text += row->arbName;
    }

    if (row->fixedNumber == -1 || redirected) {
        if (!(token & 0x2000) || redirected) {
            if (t == 2 && Use(2, n) != 128) {
                if (n >= mMaxSupportedConst)
                    RecordError(FormatString("c[%d] exceeds mMaxSupportedConst (%d)", int(n), int(mMaxSupportedConst)));
                text += FormatString("[%d]", int(n));
            } else {
                text += FormatString("%d", int(number));
            }
        } else {
            std::string address;
            uint32_t component = 0;
            // Version 1 implies a0 and has no address token. Later versions carry one, which must
            // be consumed or it would be taken for the next operand.
            if (major < 2) {
                address = "a0.";
            } else {
                const uint32_t rel = TokenAt(pos++);
                const uint32_t relType = RegisterType(rel);
                const TvrRegisterRow* relRow = FindRegisterRow(relType, rel & 0x7FF, reader.isPixel, reader.major, reader.minor);
                const char* name = relRow->listingName ? relRow->listingName : "";
                if (relType == 3)
                    address = FormatString("%s%d.", name, int(rel & 0x7FF));
                else
                    address = name;
                component = (rel >> 16) & 3;
            }
            // ARB address offsets run from -64 to 63, so far registers go through a base that is
            // added before the load. From base 0, n = 100 sets the base to 100 and reads offset 0;
            // a following n = 70 uses offset -30 without new setup. n = 20 would then need -80, so
            // the base returns to 0. addressBase and addressComponent persist between operands and
            // must match what a0.x holds.
            int32_t offset = int32_t(n) - addressBase;
            if (offset < -64 || offset > 63) {
                // -1 forces a fresh ARL, since a0.x was loaded from the old base.
                addressComponent = -1;
                addressBase = n > 63 ? int32_t(n) : 0;
                offset = int32_t(n) - addressBase;
                if (addressBase != 0)
                    pre += FormatString("ADD rAddrExtra, rAddr, %d;\n", addressBase);
            }
            if (addressComponent != int32_t(component)) {
                pre += FormatString("ARL a0.x, %s.%c;\n", addressBase != 0 ? "rAddrExtra" : "rAddr", kComponents[component]);
                addressComponent = int32_t(component);
            }
            // ARL put the chosen component into a0.x, so the read uses x whichever component the
            // source named.
            address += "x";
            if (offset < 0)
                text += FormatString("[%s - %d]", address.c_str(), -offset);
            else
                text += FormatString("[%s + %d]", address.c_str(), offset);
        }
    }

    if (isDestination) {
        // The multiply reads the register without its write mask. Destination r0.xy with shift 1
        // gives MUL r0.xy, r0, 2.0.
        const std::string base = text;
        text += FormatWriteMask(token);
        if (m != 0)
            post.append(text).append(",").append(base).append(", ").append(ShiftFactor(m)).append(";\n");
        return text;
    }

    // These modifiers need arithmetic, done in a temporary numbered by operand so that two sources
    // of one instruction don't share it. Modifier 1 is already covered by the sign.
    if (m != 0 && m != 1) {
        const std::string orig = text;
        text = FormatString(" rTemp%u", operandIndex);
        AddTemp(FormatString("rTemp%u", operandIndex).c_str());
        const std::string& op = text;
        switch (m) {
        case 2: pre += FormatString("ADD %s, %s, -0.5;\n", op.c_str(), orig.c_str()); break;
        case 3: pre += FormatString("ADD %s, %s, 0.5;\n", op.c_str(), orig.c_str()); break;
        case 4: pre += FormatString("MAD %s, %s, 2.0, -1.0;\n", op.c_str(), orig.c_str()); break;
        case 5: pre += FormatString("MAD %s, %s, 2.0, 1.0;\n", op.c_str(), orig.c_str()); break;
        case 7:
        case 8: pre += FormatString("ADD %s, %s, %s;\n", op.c_str(), orig.c_str(), orig.c_str()); break;
        case 11: pre += FormatString("ABS%s,%s;\n", op.c_str(), orig.c_str()); break;
        case 12:
            pre += FormatString("ABS%s,%s;\n", op.c_str(), orig.c_str());
            pre += FormatString("MOV%s,-%s;\n", op.c_str(), op.c_str());
            break;
        case 6: RecordError("Source register modifier D3DSPSM_COMP not implemented"); break;
        case 9: RecordError("Source register modifier D3DSPSM_DZ not implemented"); break;
        case 10: RecordError("Source register modifier D3DSPSM_DW not implemented"); break;
        case 13: RecordError("Source register modifier D3DSPSM_NOT not implemented"); break;
        default: RecordError("Source register modifier not supported!"); break;
        }
    }
    // The swizzle is applied last, to the temporary when there is one, as the modifier worked on
    // the whole register. Scalar operands need a single component, so an identity swizzle becomes
    // .x.
    if (((token >> 16) & 0xFF) != 0xE4)
        text += FormatSwizzle(token);
    else if (scalar)
        text += ".x";
    return text;
}

// A shorter form of FormatOperand that emits no setup lines and writes no modifiers, so a relative
// read uses a0.x as it was last loaded. pos moves on for each version, but 1.0 to 1.3 get empty
// text.
std::string TvrARBTranslator::FormatSourceRegister(uint32_t& pos)
{
    const uint32_t token = TokenAt(pos++);
    if (!(token & 0x80000000u)) {
        RecordError("Invalid operand found");
        return {};
    }
    const uint32_t t = RegisterType(token);
    const uint32_t n = token & 0x7FF;
    const uint32_t m = (token >> 24) & 0xF;
    std::string relative;
    if (token & 0x2000) {
        if (major >= 2)
            TokenAt(pos++);
        relative = FormatString("[a0.x + %d]", int(n));
    }
    if (major == 1 && minor == 4) {
        MarkRegisterUsed(t, n);
        std::string text = FormatString(" %s%d%s", t == 3 ? "T" : "r", int(n), relative.c_str());
        text.append(FormatCoordSwizzle(token, !(m == 9 || m == 10)));
        return text;
    }
    if (major >= 2) {
        std::string text;
        if (t == 2 && Use(2, n) == 128) {
            text = FormatString(" c%d", int(n));
        } else {
            MarkRegisterUsed(t, n);
            switch (t) {
            case 0: text = FormatString(" r%d", int(n)); break;
            case 1: text = FormatString(" v%d", int(n)); break;
            case 2: text = FormatString(" c[%d]", int(n)); break;
            case 3: text = FormatString(" T%d", int(n)); break;
            default: text.assign(1, ' '); break;
            }
        }
        text.append(relative).append(FormatSwizzle(token));
        return text;
    }
    return {};
}

// Expands a matrix product to one dot product per row. Opcode 21 with matrix c4 gives three DP4
// lines that write x, y and z and read c4, c5 and c6. Each pass patches the tokens in place and
// parses them again from start, so FormatOperand does its usual marking and address setup for
// every row.
void TvrARBTranslator::EmitMatrixMultiply(uint32_t opcode, uint32_t& pos)
{
    uint32_t rows = 0;
    const char* name = "DP4";
    switch (opcode) {
    case 20: rows = 4; break;
    case 21: rows = 3; break;
    case 22: rows = 4; name = "DP3"; break;
    case 23: rows = 3; name = "DP3"; break;
    case 24: rows = 2; name = "DP3"; break;
    default: return;
    }
    const uint32_t start = pos;
    uint32_t end = pos;
    for (uint32_t i = 0; i < rows; ++i) {
        std::string pre, post;
        uint32_t p = start;
        const uint32_t dstToken = TokenAt(p);
        // Narrows the write mask to this row's component; row 2 sets bit 18, which is z.
        if (p < reader.tokens.size())
            reader.tokens[p] = (dstToken & ~0xF0000u) | (1u << (16 + i));
        const std::string dst = FormatOperand(p, pre, post, false, 0, false, true, false);
        // The token must be put back, because the next row starts from it and later steps read the
        // program from the same tokens.
        if (start < reader.tokens.size())
            reader.tokens[start] = dstToken;
        const std::string vec = FormatOperand(p, pre, post, false, 1, false, false, false);
        const uint32_t matrixAt = p;
        const uint32_t matrixToken = TokenAt(matrixAt);
        // Just the eleven number bits may change; a carry into bit 11 would alter the register
        // type.
        if (matrixAt < reader.tokens.size())
            reader.tokens[matrixAt] = (matrixToken & ~0x7FFu) | (((matrixToken & 0x7FF) + i) & 0x7FF);
        const std::string mat = FormatOperand(p, pre, post, false, 2, false, false, false);
        if (matrixAt < reader.tokens.size())
            reader.tokens[matrixAt] = matrixToken;
        end = p;
        body += pre;
        body += FormatString("%s%s,%s,%s;\n", name, dst.c_str(), vec.c_str(), mat.c_str());
        body += post;
    }
    // Each pass reads the same tokens, so the last p is the end of the operands.
    pos = end;
}

} // namespace Tevra
