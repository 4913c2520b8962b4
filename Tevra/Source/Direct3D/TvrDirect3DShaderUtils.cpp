/*
 * Turns shader tokens into readable assembly text and describes the data blocks held in their
 * comment instructions. FormatShaderListing walks the token vector once, has FormatListingOperand
 * write each register, and offers comment blocks first to DumpConstantTable and then to
 * DumpPreshader. DumpPreshader walks a token stream of its own and passes its nested blocks to the
 * dump functions by way of DumpIndentedBlock. Each dump function checks the block's four-character
 * code first and returns false with the output untouched when the code is not its own, so callers
 * can try them in turn. Text is appended to a string the caller owns, and no state is kept between
 * calls.
 */
#include "Tevra/Source/Direct3D/TvrDirect3DShaderUtils.h"

#include "Tevra/Source/Direct3D/TvrD3DNames.h"
#include "Tevra/Source/Direct3D/TvrShaderTranslator.h"

#include <cstring>

namespace Tevra {

namespace {

const char kDashes[] = ";------------------------------------------------------------------------\n";

// The value is the 4-bit shift field of a destination token read as two's complement: 1 to 3
// multiply by 2, 4 or 8, while 15, 14 and 13 stand for -1, -2 and -3 and divide. The row with the
// null name ends the search loop.
struct ShiftName {
    const char* name;
    uint32_t value;
};
const ShiftName kShiftNames[] = {{"x2", 1}, {"x4", 2}, {"x8", 3}, {"d2", 15}, {"d4", 14}, {"d8", 13}, {nullptr, 0}};

// Indexed by the usage number of a dcl token. There are 14 names but the field has 4 bits, so the
// index has to be tested against 14 before use.
const char* const kUsageNames[] = {"position", "blendweight", "blendindices", "normal", "psize", "texcoord", "tangent",
                                   "binormal", "tessfactor", "positiont", "color", "fog", "depth", "sample"};

// The register type is split in the token: bits 28 to 30 give its low three bits and bits 11 and
// 12 its high two. For 0xA00F0800 the parts are 2 and 8, which makes type 10, a sampler.
uint32_t RegisterType(uint32_t token) { return ((token >> 28) & 7) | ((token >> 8) & 0x18); }

// Copying the bytes keeps them in memory order, so the result compares equal to a token that holds
// the same four characters on a machine of either byte order.
uint32_t FourCC(const char* code)
{
    uint32_t value;
    std::memcpy(&value, code, 4);
    return value;
}

// A null pointer from GetUTF8 becomes an empty string, since a std::string must not be built from
// null.
std::string Utf8(const CString& text)
{
    const char* bytes = text.GetUTF8();
    return bytes ? bytes : "";
}

// A bounded view of a comment block's bytes after its code.
struct Block {
    const uint8_t* bytes;
    size_t size;

    // Reads a word at a byte offset that need not be aligned. On failure it returns false and
    // leaves value as it was. The size is compared by subtraction because offset + 4 could wrap
    // for a huge offset taken from the data.
    bool Word(size_t offset, uint32_t& value) const
    {
        if (offset > size || size - offset < 4)
            return false;
        std::memcpy(&value, bytes + offset, 4);
        return true;
    }
    // Gives 0 for a word outside the block, so use Word where a missing value must be told apart
    // from a stored 0.
    uint32_t U32(size_t offset) const
    {
        uint32_t value = 0;
        Word(offset, value);
        return value;
    }
    uint16_t U16(size_t offset) const
    {
        uint16_t value = 0;
        if (offset <= size && size - offset >= 2)
            std::memcpy(&value, bytes + offset, 2);
        return value;
    }
    // The string ends at its null byte or at the end of the block, whichever comes first. An
    // offset outside the block gives an empty string.
    std::string Text(size_t offset) const
    {
        if (offset >= size)
            return {};
        const char* start = reinterpret_cast<const char*>(bytes + offset);
        return std::string(start, strnlen(start, size - offset));
    }
};

void DumpTypeInfo(const Block& table, uint32_t typeOffset, const char* prefix, const char* tabs, std::string& out, int depth);

// Each member is an 8-byte pair of name offset and type offset. This function and DumpTypeInfo
// call each other, and the depth limit stops the recursion when a type's offsets lead back to
// itself.
std::string DumpStructMembers(const Block& table, uint32_t count, uint32_t infoOffset, const char* prefix, int depth)
{
    std::string out;
    if (count < 1 || depth > 16)
        return out;
    for (uint32_t i = 0; i < count; ++i) {
        const size_t entry = size_t(infoOffset) + size_t(i) * 8;
        uint32_t nameOffset, typeOffset;
        // The count comes from the data, so the loop ends at the first entry that does not lie
        // wholly inside the block.
        if (!table.Word(entry, nameOffset) || !table.Word(entry + 4, typeOffset))
            break;
        out += FormatString("%s;\tStructMember %d: \"%s\"\n", prefix, int(i), table.Text(nameOffset).c_str());
        DumpTypeInfo(table, typeOffset, prefix, "\t\t", out, depth + 1);
    }
    return out;
}

// Reads a 16-byte type record: six 16-bit fields, then at byte 12 the offset of the member table.
// Fields outside the block read as 0.
void DumpTypeInfo(const Block& table, uint32_t typeOffset, const char* prefix, const char* tabs, std::string& out, int depth)
{
    const uint16_t cls = table.U16(typeOffset), type = table.U16(typeOffset + 2);
    const uint16_t rows = table.U16(typeOffset + 4), columns = table.U16(typeOffset + 6);
    const uint16_t elements = table.U16(typeOffset + 8), members = table.U16(typeOffset + 10);
    out += FormatString("%s;%sClass: %s  Type: %s\n", prefix, tabs, Utf8(TvrParameterClassName(cls)).c_str(),
                        Utf8(TvrParameterTypeName(type)).c_str());
    out += FormatString("%s;%sRows: %d  Columns: %d  Elements: %d  StructMembers: %d\n", prefix, tabs, rows, columns,
                        elements, members);
    // Class 5 is a struct, the one class whose member table is followed.
    if (cls == 5)
        out += DumpStructMembers(table, members, table.U32(typeOffset + 12), prefix, depth);
}

// Offsets in a block count from the byte after its code. Call HasCode first: it ensures words is
// at least 1, without which words - 1 would wrap to a huge size.
Block BlockAfterCode(const uint32_t* data, size_t words)
{
    return Block{reinterpret_cast<const uint8_t*>(data + 1), (words - 1) * 4};
}

bool HasCode(const uint32_t* data, size_t words, const char* code)
{
    return data && words >= 1 && data[0] == FourCC(code);
}

// The block carries one code, so at most one of these functions writes, and the chain stops there.
// False means that none of them knows the code.
bool DumpIndentedBlock(const uint32_t* data, size_t words, std::string& out)
{
    return DumpConstantTable(data, words, out, true) || DumpPreshaderInfo(data, words, out, true) ||
           DumpPreshaderLiterals(data, words, out, true) || DumpPreshaderCode(data, words, out, true);
}

// Takes the upper 16 bits of an instruction word. The names ending in S have the code of the plain
// operation with 0x8000 added, as 0x2040 for add and 0xA040 for addS. Null for an unknown code
// lets the caller print the number instead.
const char* PreshaderOpcodeName(uint32_t opcode)
{
    switch (opcode) {
    case 0x1000: return "mov";
    case 0x1010: return "neg";
    case 0x1030: return "rcp";
    case 0x1040: return "frc";
    case 0x1050: return "exp";
    case 0x1060: return "log";
    case 0x1070: return "rsq";
    case 0x1080: return "sin";
    case 0x1090: return "cos";
    case 0x2010: return "max";
    case 0x2020: return "lt";
    case 0x2030: return "ge";
    case 0x2040: return "add";
    case 0x2050: return "mul";
    case 0x3000: return "cmpz3";
    case 0x5000: return "dot";
    case 0xA010: return "maxS";
    case 0xA020: return "ltS";
    case 0xA030: return "geS";
    case 0xA040: return "addS";
    case 0xA050: return "mulS";
    case 0xD000: return "dotS";
    default: return nullptr;
    }
}

const char* PreshaderSetName(uint32_t set)
{
    switch (set) {
    case 1: return "c (literal)";
    case 2: return "c";
    case 4: return "c (result)";
    case 7: return "r";
    default: return "<? reg set>";
    }
}

} // namespace

// Writes suffixes, a space, then the register. The caller puts the result straight after the
// instruction name, so "mul" and "_x2_sat r0" join into one valid line. next is the token after
// this one and matters only for relative addressing from shader model 2 on; usedAddressToken,
// which may be null, then tells the caller to skip it.
std::string FormatListingOperand(const TvrShaderReader& reader, uint32_t token, uint32_t next, bool isDestination,
                                 bool* usedAddressToken)
{
    if (usedAddressToken)
        *usedAddressToken = false;
    const uint32_t type = RegisterType(token);
    const uint32_t n = token & 0x7FF;
    const TvrRegisterRow* row = FindRegisterRow(type, n, reader.isPixel, reader.major, reader.minor);
    const char* name = row->listingName ? row->listingName : "?";
    // The same four bits hold the result shift of a destination and the modifier of a source.
    const uint32_t m = (token >> 24) & 0xF;
    std::string text;
    if (isDestination) {
        if (m)
            for (const ShiftName* s = kShiftNames; s->name; ++s)
                if (s->value == m)
                    text += std::string("_") + s->name;
        static const char* const kModifiers[] = {"sat", "pp", "centroid"};
        // Bits 20, 21 and 22 are independent flags, so several suffixes can follow one another.
        for (int i = 0; i < 3; ++i)
            if (token & (0x100000u << i))
                text += std::string("_") + kModifiers[i];
    }
    text += " ";
    if (!isDestination) {
        // A source modifier may need text on both sides of the register. Modifier 5 writes "-"
        // here and "_bx2" after the name, and 11 and 12 open a bracket that is closed after the
        // swizzle.
        switch (m) {
        case 1: case 3: case 5: case 8: text += "-"; break;
        case 6: text += "1-"; break;
        case 11: text += "abs("; break;
        case 12: text += "-abs("; break;
        case 13: text += "!"; break;
        default: break;
        }
    }
    text += name;
    // Only a row with fixedNumber -1 shows the number from the token; for other rows the name
    // stands alone.
    if (row->fixedNumber == -1) {
        if (!(token & 0x2000)) {
            text += FormatString("%d", int(n));
        } else {
            std::string address;
            // Before shader model 2 a relative operand has no address token and a0.x is implied.
            // Later models name the address register and its component in the next token.
            if (reader.major < 2) {
                address = "a0.x";
            } else {
                const uint32_t relType = RegisterType(next);
                const TvrRegisterRow* relRow = FindRegisterRow(relType, next & 0x7FF, reader.isPixel, reader.major, reader.minor);
                address = relRow->listingName ? relRow->listingName : "?";
                if (relType == 3)
                    address += FormatString("%d", int(next & 0x7FF));
                address += FormatSwizzle(next);
                if (usedAddressToken)
                    *usedAddressToken = true;
            }
            // These types print as c5[a0.x], with the number before the bracket. Other types print
            // it as an offset inside the bracket, as in [aL + 2].
            if (type == 2 || type == 7 || type == 1)
                text += FormatString("%d[%s]", int(n), address.c_str());
            else
                text += FormatString("[%s + %d]", address.c_str(), int(n));
        }
    }
    if (isDestination)
        return text + FormatWriteMask(token);
    switch (m) {
    case 2: case 3: text += "_bias"; break;
    case 4: case 5: text += "_bx2"; break;
    case 7: case 8: text += "_x2"; break;
    case 9: text += "_dz"; break;
    case 10: text += "_dw"; break;
    default: break;
    }
    // 0xE4 selects x, y, z, w in order (two bits each, lowest first), which is the default and is
    // left out.
    if (((token >> 16) & 0xFF) != 0xE4)
        text += FormatSwizzle(token);
    if (m == 11 || m == 12)
        text += ")";
    return text;
}

// Every branch of the loop moves pos on by at least one token, which a new branch must do too. The
// listing stops at the end token or at the end of the vector.
std::string FormatShaderListing(const TvrShaderReader& reader, bool withComments)
{
    std::string out;
    const std::vector<uint32_t>& tokens = reader.tokens;
    const size_t size = tokens.size();
    // Reads beyond the vector give the end token, so an instruction cut off at the end can still
    // be formatted.
    auto at = [&](size_t i) -> uint32_t { return i < size ? tokens[i] : kTvrShaderEndToken; };
    int depth = 0;
    size_t pos = 0;
    while (pos < size) {
        const uint32_t token = tokens[pos];
        if (token == kTvrShaderEndToken)
            break;
        // Bit 16 tells a pixel shader from a vertex shader, and the low two bytes are major and
        // minor: 0xFFFF0300 prints ps_3_0.
        if (TvrIsShaderVersion(token)) {
            out += (token >> 16) & 1 ? "ps_" : "vs_";
            out += FormatString("%ld_%ld", long((token >> 8) & 0xFF), long(token & 0xFF));
            out += "\n";
            ++pos;
            continue;
        }
        const uint32_t opcode = token & 0xFFFF;
        if (opcode == kTvrShaderCommentOpcode) {
            // The 15-bit length counts the words after the comment token, including the
            // four-character code. It is cut to what is left so that pos cannot pass the end.
            const size_t length = (token >> 16) & 0x7FFF;
            const size_t available = size - pos - 1;
            const size_t words = length < available ? length : available;
            if (withComments) {
                out += kDashes;
                char code[5] = {};
                if (words >= 1)
                    std::memcpy(code, &tokens[pos + 1], 4);
                out += FormatString("; Comment FourCC('%.4s'), size: %d\n", code, int(length));
                // The header line shows the stated length, but the contents are described only
                // when the whole block is present and holds more than its code.
                if (length > 1 && words == length) {
                    if (!DumpConstantTable(&tokens[pos + 1], words, out, false))
                        DumpPreshader(&tokens[pos + 1], words, out);
                }
            }
            out += "\n";
            pos += 1 + words;
            continue;
        }
        // A declaration is three tokens: opcode, usage and register. The usage token describes a
        // texture kind for samplers and a semantic for other registers.
        if (opcode == 31) {
            const uint32_t usage = at(pos + 1), reg = at(pos + 2);
            const uint32_t type = RegisterType(reg);
            out += "dcl";
            if (type == 10) {
                const uint32_t textureType = (usage >> 27) & 0xF;
                out += textureType == 3 ? "_cube" : textureType == 4 ? "_volume" : textureType == 2 ? "_2d" : "";
            } else if (!(type == 3 || type == 17 || (type == 1 && reader.isPixel && reader.major == 2))) {
                if ((usage & 0xF) < 14)
                    out += FormatString("_%s%d", kUsageNames[usage & 0xF], int((usage >> 16) & 0xF));
            }
            out += FormatListingOperand(reader, reg, at(pos + 3), true, nullptr) + "\n";
            pos += 3;
            continue;
        }
        // The four tokens after the register are raw values. These opcodes must be taken before
        // the general path, which would read the values as registers.
        if (opcode == 81 || opcode == 48) {
            const std::string dst = FormatListingOperand(reader, at(pos + 1), at(pos + 2), true, nullptr);
            uint32_t v[4] = {at(pos + 2), at(pos + 3), at(pos + 4), at(pos + 5)};
            if (opcode == 81) {
                float f[4];
                // The bits are copied, not converted, so 0x3F800000 prints as 1.000000.
                std::memcpy(f, v, sizeof(f));
                out += FormatString("def%s, %f, %f, %f, %f\n", dst.c_str(), double(f[0]), double(f[1]), double(f[2]), double(f[3]));
            } else {
                out += FormatString("defi%s, %d, %d, %d, %d\n", dst.c_str(), int32_t(v[0]), int32_t(v[1]), int32_t(v[2]), int32_t(v[3]));
            }
            pos += 6;
            continue;
        }
        if (opcode == 47) {
            const std::string dst = FormatListingOperand(reader, at(pos + 1), at(pos + 2), true, nullptr);
            out += FormatString("defb%s, %s\n", dst.c_str(), at(pos + 2) ? "true" : "false");
            pos += 3;
            continue;
        }
        const TvrInstructionRow* row = FindInstructionRow(opcode, reader.isPixel, reader.major, reader.minor);
        // Block ends and else step out before the indent is written, and else (42) steps in again
        // below, so it lines up with its if while its body stays indented. An end without a start
        // keeps the depth at 0.
        if (opcode == 39 || opcode == 43 || opcode == 29 || opcode == 42)
            depth = depth > 0 ? depth - 1 : 0;
        for (int i = 0; i < depth; ++i)
            out += "  ";
        // Marks an instruction that is issued together with the one before it.
        if (token & 0x40000000)
            out += "+";
        std::string name = row->name ? row->name : "";
        const uint32_t controls = (token >> 16) & 0xFF;
        static const char* const kComparisons[] = {"gt", "eq", "ge", "lt", "ne", "le"};
        // For if and break with a comparison, bits 16 to 18 choose the operator: 1 is gt and 6 is
        // le. With 0 or 7 the name from the table stays.
        const uint32_t comparison = (token >> 16) & 7;
        if (opcode == 66 && reader.major >= 2 && controls == 1)
            name = "texldp";
        else if (opcode == 66 && reader.major >= 2 && controls == 2)
            name = "texldb";
        else if ((opcode == 41 || opcode == 45) && comparison >= 1 && comparison <= 6)
            name = std::string(opcode == 41 ? "if_" : "break_") + kComparisons[comparison - 1];
        out += name;
        if (opcode == 40 || opcode == 41 || opcode == 42 || opcode == 27 || opcode == 38)
            ++depth;
        // Instruction tokens hold no length before shader model 2, so the table gives the operand
        // count. Later the count is in bits 24 to 27 and includes address tokens.
        const uint32_t count = reader.major < 2 ? row->operands : (token >> 24) & 0xF;
        // The block openers and the conditional break take only sources, so their first operand
        // must be written with modifiers and swizzle, not with a write mask.
        const bool firstIsDestination = !(opcode == 40 || opcode == 41 || opcode == 45 || opcode == 27 || opcode == 38);
        ++pos;
        for (uint32_t i = 0; i < count && pos < size; ++i) {
            bool usedAddress = false;
            if (i > 0)
                out += ",";
            out += FormatListingOperand(reader, at(pos), at(pos + 1), i == 0 && firstIsDestination, &usedAddress);
            ++pos;
            // The address token was already printed as part of the operand. It is stepped over and
            // also counted in i, because the token count includes it.
            if (usedAddress) {
                ++pos;
                ++i;
            }
        }
        out += "\n";
    }
    return out;
}

// The constant count is at byte 12 and the offset of the 20-byte records at byte 16. Once the code
// matches the result is true, even when the records are cut short.
bool DumpConstantTable(const uint32_t* data, size_t words, std::string& out, bool indent)
{
    if (!HasCode(data, words, "CTAB"))
        return false;
    const char* p = indent ? "\t" : "";
    const Block table = BlockAfterCode(data, words);
    const uint32_t count = table.U32(12);
    const uint32_t infoOffset = table.U32(16);
    out += FormatString("%s; Constants: %d\n", p, int(count));
    for (uint32_t i = 0; i < count; ++i) {
        const size_t entry = size_t(infoOffset) + size_t(i) * 20;
        uint32_t nameOffset;
        uint32_t defaultOffset;
        // The default value's offset is the last word of a record. It is not printed; reading it
        // proves that the whole record is inside the block.
        if (!table.Word(entry, nameOffset) || !table.Word(entry + 16, defaultOffset))
            break;
        const uint16_t set = table.U16(entry + 4), index = table.U16(entry + 6), registers = table.U16(entry + 8);
        const uint32_t typeOffset = table.U32(entry + 12);
        out += FormatString("%s; Constant %d: \"%s\"\n", p, int(i), table.Text(nameOffset).c_str());
        out += FormatString("%s;\tRegisterSet: %s  RegisterIndex: %d  RegisterCount: %d\n", p,
                            Utf8(TvrRegisterSetName(set)).c_str(), index, registers);
        DumpTypeInfo(table, typeOffset, p, "\t", out, 0);
    }
    return true;
}

// Word 0 is the block's code and word 1 must be a preshader version, so the walk starts at 1.
// After that the result is true however the stream ends.
bool DumpPreshader(const uint32_t* data, size_t words, std::string& out)
{
    if (!HasCode(data, words, "PRES") || words < 2 || !TvrIsPreshaderVersion(data[1]))
        return false;
    size_t pos = 1;
    while (pos < words) {
        const uint32_t token = data[pos];
        if (TvrIsPreshaderVersion(token)) {
            out += FormatString("\t;fx_%d_%d", int((token >> 8) & 0xFF), int(token & 0xFF));
            out += "\n";
            ++pos;
        } else if (token == kTvrShaderEndToken) {
            out += "\t; [end of PRES shader]";
            out += "\n";
            break;
        } else if ((token & 0xFFFF) == kTvrShaderCommentOpcode) {
            const size_t length = (token >> 16) & 0x7FFF;
            // A nested block that claims more words than are left ends the walk, whereas the
            // shader listing shortens such a comment.
            if (length > words - pos - 1)
                break;
            out += "\t";
            out += kDashes;
            char code[5] = {};
            if (length >= 1)
                std::memcpy(code, &data[pos + 1], 4);
            out += FormatString("\t; Comment FourCC('%.4s'), size: %d\n", code, int(length));
            if (length > 1)
                DumpIndentedBlock(&data[pos + 1], length, out);
            out += "\n";
            pos += 1 + length;
        } else {
            // Nothing else belongs in a preshader stream.
            break;
        }
    }
    return true;
}

// Seven words of header come first, the last being the number of ranges, followed by 8-byte ranges
// and two closing words. With 2 ranges the closing words are at bytes 44 and 48.
bool DumpPreshaderInfo(const uint32_t* data, size_t words, std::string& out, bool indent)
{
    if (!HasCode(data, words, "PRSI"))
        return false;
    const char* p = indent ? "\t" : "";
    const Block b = BlockAfterCode(data, words);
    out += FormatString("%s; input RegisterIndex: %3d  Unknown: %08x %08x\n", p, int(b.U32(0)), b.U32(4), b.U32(8));
    out += FormatString("%s; input RegisterCount: %3d  Unknown: %08x %08x\n", p, int(b.U32(12)), b.U32(16), b.U32(20));
    const uint32_t ranges = b.U32(24);
    out += FormatString("%s; output ranges: %d\n", p, int(ranges));
    size_t offset = 28;
    for (uint32_t i = 0; i < ranges; ++i, offset += 8) {
        uint32_t index, count;
        if (!b.Word(offset, index) || !b.Word(offset + 4, count))
            break;
        out += FormatString("%s;\tRange %d: RegisterIndex: %3d  RegisterCount: %3d\n", p, int(i), int(index), int(count));
    }
    out += FormatString("%s; Unknown: %08x %08x\n", p, b.U32(offset), b.U32(offset + 4));
    return true;
}

// The count is followed by doubles from byte 4 on. They are copied out because that offset need
// not be aligned for a double.
bool DumpPreshaderLiterals(const uint32_t* data, size_t words, std::string& out, bool indent)
{
    if (!HasCode(data, words, "CLIT"))
        return false;
    const char* p = indent ? "\t" : "";
    const Block b = BlockAfterCode(data, words);
    const uint32_t count = b.U32(0);
    out += FormatString("%s; Count: %d\n", p, int(count));
    for (uint32_t i = 0; i < count; ++i) {
        const size_t offset = 4 + size_t(i) * 8;
        if (offset > b.size || b.size - offset < 8)
            break;
        double value;
        std::memcpy(&value, b.bytes + offset, 8);
        // Four values share a row, and the row number is the register index. With a count of 6,
        // row 0 ends after value 3 and row 1 after value 5.
        if (i % 4 == 0)
            out += FormatString("%s;%4d: %10lg", p, int(i / 4), value);
        else
            out += FormatString("  %12lg", value);
        if (i % 4 == 3 || i + 1 == count)
            out += "\n";
    }
    return true;
}

// Each instruction is two words, then one 12-byte operand more than its input count. With 2 inputs
// it takes 8 + 36 = 44 bytes, so instructions can only be found by walking from the start.
bool DumpPreshaderCode(const uint32_t* data, size_t words, std::string& out, bool indent)
{
    if (!HasCode(data, words, "FXLC"))
        return false;
    const char* p = indent ? "\t" : "";
    const Block b = BlockAfterCode(data, words);
    const uint32_t count = b.U32(0);
    out += FormatString("%s; Count: %d\n", p, int(count));
    size_t offset = 4;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t instruction, inputs;
        // An input count above 64 is taken as damaged data and ends the dump.
        if (!b.Word(offset, instruction) || !b.Word(offset + 4, inputs) || inputs > 64)
            break;
        offset += 8;
        const uint32_t opcode = instruction >> 16;
        const char* name = PreshaderOpcodeName(opcode);
        const std::string opcodeText = name ? name : FormatString("<? opcode %04x>", opcode);
        out += FormatString("%s; %3d: %s(%d)", p, int(i), opcodeText.c_str(), int(instruction & 0xFF));
        for (uint32_t k = 0; k <= inputs; ++k, offset += 12) {
            uint32_t set, registerOffset;
            if (!b.Word(offset + 4, set) || !b.Word(offset + 8, registerOffset))
                break;
            // The offset counts single components, four to a register: 9 is register 2, component
            // y. The first word of an operand is not printed.
            out += FormatString("%s%s[%d].%c", k == 0 ? " " : ", ", PreshaderSetName(set), int(registerOffset / 4),
                                "xyzw"[registerOffset % 4]);
        }
        out += "\n";
    }
    return true;
}

} // namespace Tevra
