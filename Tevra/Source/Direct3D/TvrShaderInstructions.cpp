// Instruction translation: arithmetic, moves, constants, flow control,
// declarations and texture instructions.

#include "Tevra/Source/Direct3D/GLCaps.h"
#include "Tevra/Source/Direct3D/TvrShaderTranslator.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace Tevra {

namespace {

// Fields are name, ARB name, operand count, opcode and whether the operands are scalar. Rows that
// share an opcode must stay side by side in this order, because FindInstructionRow takes the first
// and steps on by a fixed number: from tex, one row on is texld with two operands and two rows on
// is texld with three. The last row, with a null name, ends the search.
const TvrInstructionRow kInstructions[] = {
    {"def", nullptr, 5, 81, false},       {"defi", nullptr, 5, 48, false},      {"defb", nullptr, 2, 47, false},
    {"dcl", nullptr, 2, 31, false},       {"add", "ADD", 3, 2, false},          {"dp3", "DP3", 3, 8, false},
    {"dp4", "DP4", 3, 9, false},          {"dst", "DST", 3, 17, false},         {"frc", "FRC", 2, 19, false},
    {"lit", "LIT", 2, 16, false},         {"mad", "MAD", 4, 4, false},          {"max", "MAX", 3, 11, false},
    {"min", "MIN", 3, 10, false},         {"mov", "MOV", 2, 1, false},          {"mul", "MUL", 3, 5, false},
    {"nop", nullptr, 0, 0, false},        {"rcp", "RCP", 2, 6, true},           {"rsq", "RSQ", 2, 7, true},
    {"sge", "SGE", 3, 13, false},         {"slt", "SLT", 3, 12, false},         {"sub", "SUB", 3, 3, false},
    {"exp", "EX2", 2, 14, true},          {"expp", "EXP", 2, 78, true},         {"log", "LG2", 2, 15, true},
    {"logp", "LOG", 2, 79, true},         {"m3x2", nullptr, 3, 24, false},      {"m3x3", nullptr, 3, 23, false},
    {"m3x4", nullptr, 3, 22, false},      {"m4x3", nullptr, 3, 21, false},      {"m4x4", nullptr, 3, 20, false},
    {"abs", "ABS", 2, 35, false},         {"break", "BRK", 0, 44, false},       {"breakp", "BRK", 1, 96, false},
    {"breakc", "BRK", 2, 45, false},      {"crs", "XPD", 3, 33, false},         {"lrp", "LRP", 4, 18, false},
    {"mova", nullptr, 2, 46, true},       {"nrm", "NRM", 2, 36, false},         {"pow", "POW", 3, 32, true},
    {"sgn", nullptr, 4, 34, false},       {"sincos", nullptr, 4, 37, false},    {"sincos", nullptr, 2, 37, false},
    {"call", "CALL", 1, 25, false},       {"callnz", "CALL", 2, 26, false},     {"else", "ELSE", 0, 42, false},
    {"endif", "ENDIF", 0, 43, false},     {"endloop", "ENDLOOP", 0, 29, false}, {"endrep", "ENDREP", 0, 39, false},
    {"if", "IF", 1, 40, false},           {"if_comp", "IF", 2, 41, false},      {"label", nullptr, 1, 30, false},
    {"loop", "LOOP", 2, 27, false},       {"rep", "REP", 1, 38, false},         {"ret", "RET", 0, 28, false},
    {"setp", nullptr, 3, 94, false},      {"bem", nullptr, 3, 89, false},       {"cmp", nullptr, 4, 88, false},
    {"cnd", nullptr, 4, 80, false},       {"dp2add", nullptr, 4, 90, false},    {"dsx", "DDX", 2, 91, false},
    {"dsy", "DDY", 2, 92, false},         {"phase", nullptr, 0, 65533, false},  {"tex", "TEX", 1, 66, false},
    {"texld", "TEX", 2, 66, false},       {"texld", "TEX", 3, 66, false},       {"texldd", nullptr, 5, 93, false},
    {"texkill", "KIL", 1, 65, false},     {"texcoord", nullptr, 1, 64, false},  {"texcrd", nullptr, 2, 64, false},
    {"texdepth", nullptr, 1, 87, false},  {"texdp3", nullptr, 2, 85, false},    {"texdp3tex", nullptr, 2, 83, false},
    {"texm3x2depth", nullptr, 2, 84, false}, {"texm3x2pad", nullptr, 2, 71, false}, {"texm3x2tex", nullptr, 2, 72, false},
    {"texm3x3", nullptr, 2, 86, false},   {"texm3x3pad", nullptr, 2, 73, false}, {"texm3x3spec", nullptr, 3, 76, false},
    {"texm3x3tex", nullptr, 2, 74, false}, {"texm3x3vspec", nullptr, 2, 77, false}, {"texreg2ar", nullptr, 2, 69, false},
    {"texreg2gb", nullptr, 2, 70, false}, {"texreg2rgb", nullptr, 2, 82, false}, {"texbem", nullptr, 2, 67, false},
    {"texbeml", nullptr, 2, 68, false},   {"texldl", "TXL", 3, 95, false},      {nullptr, nullptr, 0, 0, false},
};

// Indexed by sampler kind: 0 is 1D, 1 is 2D, 2 is RECT, 3 is 3D and 4 is CUBE. A plain look-up
// treats kinds 5 and 6 as 2D and RECT, so it reads without comparing.
const char* const kPlainTargets[] = {"1D", "2D", "RECT", "3D", "CUBE", "2D", "RECT"};
// Projective look-ups divide by w; only kinds 5 and 6 (a sampler bound to a
// depth texture) also compare, so texld and texldp can share a colour sampler.
const char* const kProjectiveTargets[] = {"1D", "2D", "RECT", "3D", "CUBE", "SHADOW2D", "SHADOWRECT"};

// result is the name written after "result." in the text, null for a usage that has no such output
// here; limit is how many indices that name takes, tested before the index is used.
struct UsageRow {
    const char* name;
    uint32_t code;
    const char* result;
    uint32_t limit;
};

const UsageRow kUsages[] = {
    {"position", 0, "position", 1}, {"blendweight", 1, nullptr, 0}, {"blendindices", 2, nullptr, 0},
    {"normal", 3, nullptr, 0},      {"psize", 4, "pointsize", 1},   {"texcoord", 5, "texcoord", 8},
    {"tangent", 6, nullptr, 0},     {"binormal", 7, nullptr, 0},    {"tessfactor", 8, nullptr, 0},
    {"positiont", 9, nullptr, 0},   {"color", 10, "color", 1},      {"fog", 11, "fogcoord", 1},
    {"depth", 12, nullptr, 0},      {"sample", 13, nullptr, 0},     {nullptr, 0, nullptr, 0},
};

// An unknown code gives the closing row, not null, so callers may read its fields but must expect
// a null name.
const UsageRow* FindUsage(uint32_t code)
{
    const UsageRow* row = kUsages;
    while (row->name && row->code != code)
        ++row;
    return row;
}

// The type is split over bits 28-30 and 11-12: sampler type 10 arrives as 2 << 28 and 8 << 8, and
// comes back as 2 | 8.
uint32_t RegisterType(uint32_t token) { return ((token >> 28) & 7) | ((token >> 8) & 0x18); }

// Six decimals, unless they lose the value (small constants such as an
// epsilon would become 0): then enough digits to give it back exactly.
std::string FormatConstant(float value)
{
    // 5e-8 prints as 0.000000 and reads back as 0, so it gets nine digits; 0.1 prints as 0.100000,
    // reads back as the same float and stays short. Infinities and NaN keep the first form.
    std::string text = FormatString("%f", double(value));
    if (float(std::strtod(text.c_str(), nullptr)) != value && std::isfinite(value))
        text = FormatString("%.9g", double(value));
    return text;
}

// A kind past the seven entries falls back to 2D instead of reading outside the table.
const char* Target(const char* const* table, uint32_t kind) { return table[kind < 7 ? kind : 1]; }

} // namespace

// Finds the row by opcode, then moves on to the form of this shader model: tex has one operand
// before 1.4, two in 1.4 and three from 2.0; sincos drops from four to two in 3.0. For an unknown
// opcode the closing row comes back, with a null name and no operands.
const TvrInstructionRow* FindInstructionRow(uint32_t opcode, bool isPixel, uint32_t major, uint32_t minor)
{
    const TvrInstructionRow* row = kInstructions;
    while (row->name && row->opcode != opcode)
        ++row;
    if (!row->name)
        return row;
    const bool ps14 = isPixel && major == 1 && minor == 4;
    if (opcode == 66) {
        if (ps14)
            row += 1;
        else if (major >= 2)
            row += 2;
    } else if (opcode == 64 && ps14) {
        row += 1;
    } else if (opcode == 37 && major == 3) {
        row += 1;
    }
    return row;
}

// Adds the option line only to a fragment program that may use it; the result tells the caller
// whether instructions of that option can be written.
bool TvrARBTranslator::WithFragmentOption()
{
    if (isPixel && hasFragmentProgram2) {
        AddOption("NV_fragment_program2");
        return true;
    }
    return false;
}

// False comes with a recorded error, not with an end to translation. Callers then write the
// construct as a comment or leave its name out, but still read its operands so that pos stays
// right.
bool TvrARBTranslator::FlowControlOption(const TvrInstructionRow* row)
{
    if (WithFragmentOption())
        return true;
    // Without the option the text would run both branches or be refused.
    RecordError(FormatString("%s requires NV_fragment_program2", row->name ? row->name : "?"));
    return false;
}

// Returns the position of the next token that isn't a comment. A comment's length sits in bits
// 16-30, so one of length 3 moves pos by 4. overrun_ ends the loop once the stream has run out.
uint32_t TvrARBTranslator::NextInstruction(uint32_t pos)
{
    for (;;) {
        const uint32_t token = TokenAt(pos);
        if ((token & 0xFFFF) != kTvrShaderCommentOpcode || overrun_)
            return pos;
        pos += 1 + ((token >> 16) & 0x7FFF);
    }
}

// Formats the destination operand and moves pos past it. Where a saturated write can't stand on
// the instruction itself, it returns rSAT and puts the real destination in clampInto; the caller
// must then run ClampSaturate after the instruction's text. An empty clampInto means that nothing
// is left to do.
std::string TvrARBTranslator::Destination(uint32_t& pos, bool scalar, std::string& clampInto)
{
    clampInto.clear();
    const uint32_t token = TokenAt(pos);
    if (isVertex && !hasVertexProgram3 && (token & 0x80000000u) && (token & 0x100000) && pos < reader.tokens.size()) {
        // Bit 0x100000 is the saturate flag. It is taken out just while FormatOperand reads the
        // token, so clampInto gets the plain register, and is put back so that later reads see the
        // stream unchanged.
        reader.tokens[pos] = token & ~0x100000u;
        const uint32_t at = pos;
        clampInto = FormatOperand(pos, pre_, post_, false, 0, scalar, true, false);
        reader.tokens[at] = token;
        AddTemp("rSAT");
        needsCoordConstants = true;
        return " rSAT";
    }
    return FormatOperand(pos, pre_, post_, false, 0, scalar, true, false);
}

// rSAT is written without a mask; the real write mask is part of clampInto and takes effect in the
// MIN. Callers add post_ after this, so those lines see the clamped value.
void TvrARBTranslator::ClampSaturate(const std::string& clampInto)
{
    if (clampInto.empty())
        return;
    body += "MAX rSAT, rSAT, cTexCoordConsts.z;\n";
    body += FormatString("MIN%s, rSAT, cTexCoordConsts.w;\n", clampInto.c_str());
}

// Handles instructions that map onto a single ARB instruction with the operands in the same order.
// The operands are formatted before body is touched, because FormatOperand may fill pre_ and
// post_, the lines that have to stand before and after the instruction.
void TvrARBTranslator::TranslateTable(uint32_t token, uint32_t& pos)
{
    const uint32_t opcode = token & 0xFFFF;
    const TvrInstructionRow* row = FindInstructionRow(opcode, isPixel, major, minor);
    // Loop ends, breaks and derivatives need NV_fragment_program2. The other opcodes pass the
    // first test, so FlowControlOption isn't called for them and can't record an error.
    const bool withName = !(opcode == 29 || opcode == 39 || opcode == 44 || opcode == 91 || opcode == 92) || FlowControlOption(row);
    instruction_ = withName && row->arbName ? row->arbName : "";
    std::string clampInto;
    for (uint32_t i = 0; i < row->operands; ++i) {
        if (i > 0)
            instruction_ += ",";
        if (i == 0)
            instruction_ += Destination(pos, row->scalar, clampInto);
        else
            instruction_ += FormatOperand(pos, pre_, post_, false, i, row->scalar, false, false);
    }
    body += pre_ + instruction_ + ";\n";
    ClampSaturate(clampInto);
    body += post_;
}

// Writes the text for one instruction whose opcode token has been read already. pos is at its
// first operand and must end after its last, or an operand would be taken for the next opcode.
// False is returned only after Fatal; RecordError notes a problem and lets translation go on.
bool TvrARBTranslator::TranslateInstruction(uint32_t token, uint32_t& pos)
{
    const uint32_t opcode = token & 0xFFFF;
    const TvrInstructionRow* row = FindInstructionRow(opcode, isPixel, major, minor);
    std::string clampInto;
    // Each call moves pos, so sources have to be fetched in stream order, in separate declarators
    // and not as arguments of one call, whose order of evaluation isn't fixed.
    auto source = [&](uint32_t index, bool scalar) { return FormatOperand(pos, pre_, post_, false, index, scalar, false, false); };
    switch (opcode) {
    case 0:
    case 0xFFFD:
        return true;
    case 1: {
        std::string dst = Destination(pos, false, clampInto);
        // A mov to a0 is sent to the temporary rAddr. pos - 1 is the destination token just read,
        // whose write mask is put back on the new name.
        if (dst.find("a0") != std::string::npos) {
            AddTemp("rAddr");
            AddTemp("rAddrExtra");
            MarkRegisterUsed(3, 0);
            dst = " rAddr" + FormatWriteMask(TokenAt(pos - 1));
            addressComponent = -1;
            addressBase = 0;
        }
        const std::string src = source(1, false);
        body += pre_ + FormatString("MOV%s,%s;\n", dst.c_str(), src.c_str());
        ClampSaturate(clampInto);
        body += post_;
        return true;
    }
    case 2: case 3: case 4: case 5: case 8: case 9: case 10: case 11: case 12: case 13:
    case 14: case 15: case 16: case 17: case 19: case 32: case 33: case 35:
        TranslateTable(token, pos);
        return true;
    case 78:
    case 79:
        if (isPixel) {
            // Fragment programs have no EXP or LOG.
            const std::string dst = Destination(pos, true, clampInto);
            const std::string src = source(1, true);
            body += pre_ + FormatString("%s%s,%s;\n", opcode == 78 ? "EX2" : "LG2", dst.c_str(), src.c_str()) + post_;
        } else {
            TranslateTable(token, pos);
        }
        return true;
    case 6:
    case 7: {
        AddTemp("rScalarHelper");
        // The guard below compares with cTexCoordConsts.z, so the program needs that constant.
        needsCoordConstants = true;
        const std::string dst = Destination(pos, true, clampInto);
        const std::string src = source(1, true);
        body += pre_;
        body += FormatString("ABS rScalarHelper.x,%s;\n", src.c_str());
        // y is 1 only when -|x| >= 0, that is for x = 0, and then 0.0000001 is added: rcp(0) gives
        // 10000000 and not infinity. For other inputs y is 0 and x goes through unchanged, sign
        // included.
        body += "SGE rScalarHelper.y, -rScalarHelper.x, cTexCoordConsts.z;\n";
        body += FormatString("MAD rScalarHelper.x, rScalarHelper.y, 0.0000001,%s;\n", src.c_str());
        body += FormatString("%s%s, rScalarHelper.x;\n", row->arbName, dst.c_str());
        ClampSaturate(clampInto);
        body += post_;
        return true;
    }
    case 18: {
        const std::string dst = Destination(pos, false, clampInto);
        const std::string s1 = source(1, false), s2 = source(2, false), s3 = source(3, false);
        body += pre_;
        if (isPixel) {
            body += FormatString("LRP%s,%s,%s,%s;\n", dst.c_str(), s1.c_str(), s2.c_str(), s3.c_str());
        } else {
            // Vertex programs have no LRP, so it is written as s1 * (s2 - s3) + s3. With s1 =
            // 0.25, s2 = 8 and s3 = 4 that is 0.25 * 4 + 4 = 5.
            AddTemp("rLRP");
            body += FormatString("SUB rLRP,%s,%s;\n", s2.c_str(), s3.c_str());
            body += FormatString("MAD%s,%s, rLRP,%s;\n", dst.c_str(), s1.c_str(), s3.c_str());
        }
        ClampSaturate(clampInto);
        body += post_;
        return true;
    }
    case 20: case 21: case 22: case 23: case 24:
        EmitMatrixMultiply(opcode, pos);
        return true;
    case 36: {
        AddTemp("rNorm");
        const std::string dst = Destination(pos, false, clampInto);
        const std::string src = source(1, false);
        body += pre_;
        // Divides by the length: (3, 0, 4) gives 25, then 0.2, then (0.6, 0, 0.8). The factor sits
        // in a temporary of its own, so dst may be the same register as the source.
        body += FormatString("DP3 rNorm.x,%s,%s;\n", src.c_str(), src.c_str());
        body += "RSQ rNorm.x, rNorm.x;\n";
        body += FormatString("MUL%s, rNorm.x,%s;\n", dst.c_str(), src.c_str());
        ClampSaturate(clampInto);
        body += post_;
        return true;
    }
    case 37: {
        const std::string dst = Destination(pos, true, clampInto);
        const std::string src = source(1, true);
        // Before 3.0 sincos carries two more constant operands. The text built here doesn't use
        // them, so they are stepped over.
        if (major < 3)
            pos += 2;
        body += pre_;
        if (isPixel) {
            // SCS gives the cosine in x and the sine in y. The two vertex paths below keep that
            // layout in rSCS0, so the write mask of dst works the same way.
            body += FormatString("SCS%s,%s;\n", dst.c_str(), src.c_str());
        } else if (hasVertexProgram3) {
            AddOption("NV_vertex_program3");
            AddTemp("rSCS0");
            body += FormatString("COS rSCS0.x,%s;\n", src.c_str());
            body += FormatString("SIN rSCS0.y,%s;\n", src.c_str());
            body += FormatString("MOV%s, rSCS0;\n", dst.c_str());
        } else {
            AddTemp("rSCS0");
            // The constants go in once per program, however many sincos it has; a repeated PARAM
            // name would be refused.
            if (!sincosDeclared_) {
                sincosDeclared_ = true;
                declarations += "PARAM scs0 = { -1.5500992e-06, -2.1701389e-05, 2.6041667e-03, 2.6041668e-04 };\n";
                declarations += "PARAM scs1 = { -2.0833334e-02, -0.125, 1.0, 0.5 };\n";
            }
            const char* s = src.c_str();
            // z is s squared. The three MADs evaluate two polynomials in it side by side, for half
            // the angle: x becomes sin(s/2) / s, with constant term 0.5, and y becomes cos(s/2),
            // with constant term 1.0.
            body += FormatString("MUL rSCS0.z, %s, %s;\n", s, s);
            body += "MAD rSCS0.xy, rSCS0.z, scs0, scs0.wzzz;\n";
            body += "MAD rSCS0.xy, rSCS0, rSCS0.z, scs1;\n";
            body += "MAD rSCS0.xy, rSCS0, rSCS0.z, scs1.wzzz;\n";
            // With h = s/2, x is now sin(h). Multiplying both by x gives sin(h) squared and sin(h)
            // * cos(h); doubled, y is sin(s), and one minus the doubled square leaves cos(s) in x.
            // For s = 0.5 the result is about 0.8776 and 0.4794.
            body += FormatString("MUL rSCS0.x, rSCS0.x, %s;\n", s);
            body += "MUL rSCS0.xy, rSCS0, rSCS0.x;\n";
            body += "ADD rSCS0.xy, rSCS0, rSCS0;\n";
            body += "ADD rSCS0.x, -rSCS0.x, scs1.z;\n";
            body += FormatString("MOV%s, rSCS0;\n", dst.c_str());
        }
        ClampSaturate(clampInto);
        body += post_;
        return true;
    }
    case 46: {
        AddTemp("rAddr");
        AddTemp("rAddrExtra");
        // The destination is read as a bare token, because its register name is replaced by rAddr
        // and just its write mask is used.
        const uint32_t dstToken = TokenAt(pos++);
        MarkRegisterUsed(3, 0);
        const std::string dst = "rAddr" + FormatWriteMask(dstToken);
        const std::string src = source(1, true);
        body += pre_ + FormatString("MOV %s,%s;\n", dst.c_str(), src.c_str()) + post_;
        addressComponent = -1;
        addressBase = 0;
        return true;
    }
    case 48:
    case 81: {
        const uint32_t dstToken = TokenAt(pos);
        const std::string dst = FormatOperand(pos, pre_, post_, true, 0, false, true, opcode == 48);
        // The four values follow the destination as raw 32-bit words. For def they are float bits,
        // copied with memcpy; for defi they are signed integers.
        uint32_t v[4];
        for (uint32_t& value : v)
            value = TokenAt(pos++);
        std::string values;
        if (opcode == 81) {
            float f[4];
            std::memcpy(f, v, sizeof(f));
            values = "{ " + FormatConstant(f[0]) + ", " + FormatConstant(f[1]) + ", " + FormatConstant(f[2]) + ", " +
                     FormatConstant(f[3]) + " }";
            definedConstants_[dstToken & 0x7FF] = values;
        } else {
            values = FormatString("{ %d, %d, %d, %d }", int32_t(v[0]), int32_t(v[1]), int32_t(v[2]), int32_t(v[3]));
        }
        // FormatOperand can put a blank before the name; it is skipped here because the format has
        // its own.
        declarations += FormatString("PARAM %s = %s;\n", dst.c_str() + (dst[0] == ' ' ? 1 : 0), values.c_str());
        return true;
    }
    case 27: {
        const bool option = FlowControlOption(row);
        // The first operand is passed over: LOOP is written with the second one alone.
        pos += 1;
        instruction_ = option ? "LOOP" : "";
        instruction_ += source(1, row->scalar);
        body += pre_ + instruction_ + ";\n" + post_;
        return true;
    }
    case 29: case 39: case 44: case 91: case 92:
        TranslateTable(token, pos);
        return true;
    case 38:
        if (FlowControlOption(row)) {
            const std::string count = source(1, row->scalar);
            body += pre_ + FormatString("REP%s;\n", count.c_str()) + post_;
        } else {
            // The count isn't used here, but reading it moves pos past the operand.
            source(1, row->scalar);
            body += "# REP\n";
        }
        return true;
    case 40:
    case 41:
    case 45: {
        // The operands are read before the option is tested, so pos ends at the same place on both
        // paths. A plain if has just one.
        const std::string s1 = source(1, true);
        const std::string s2 = opcode == 40 ? std::string() : source(2, true);
        const std::string comparison = ComparisonName((token >> 16) & 7);
        if (FlowControlOption(row)) {
            AddTemp("rTempCond");
            // The C forms set the condition code: from s1 itself for if, from s1 - s2 for a
            // comparison. The IF or BRK then tests that result against zero, so r0.x > r1.x is
            // seen as a positive difference.
            instruction_ = opcode == 40 ? "MOVC rTempCond, " + s1 : "SUBC rTempCond," + s1 + "," + s2;
            body += pre_ + instruction_ + ";\n" + post_;
            body += (opcode == 45 ? "BRK " : "IF ") + comparison + ".x;\n";
        } else if (opcode == 40) {
            body += FormatString("# IF (%s %s)\n", s1.c_str(), comparison.c_str());
        } else {
            body += FormatString(opcode == 41 ? "# IF (%s %s %s)\n" : "# BREAKC (%s %s %s)\n", s1.c_str(), comparison.c_str(), s2.c_str());
        }
        // Counted even when the IF is written as a comment, so that else and endif still find
        // their partner. breakc opens no block.
        if (opcode != 45)
            ++ifDepth_;
        return true;
    }
    case 42:
        if (ifDepth_ == 0)
            RecordError("Encountered D3DSIO_ELSE with no matching IF");
        else
            body += FlowControlOption(row) ? "ELSE;\n" : "# ELSE\n";
        return true;
    case 43:
        if (ifDepth_ == 0) {
            RecordError("Encountered D3DSIO_ENDIF with no matching IF");
        } else {
            body += FlowControlOption(row) ? "ENDIF;\n" : "# ENDIF\n";
            --ifDepth_;
        }
        return true;
    case 31:
        TranslateDeclaration(pos);
        return true;
    case 80: {
        const std::string dst = Destination(pos, false, clampInto);
        std::string s1;
        if (isPixel && major == 1 && minor < 4) {
            // Pixel shaders before 1.4 take the condition from r0.a, so the operand token is
            // skipped and not formatted.
            s1 = " r0.a";
            ++pos;
        } else {
            s1 = source(1, false);
        }
        const std::string s2 = source(2, false), s3 = source(3, false);
        AddTemp("rCND");
        body += pre_;
        // rCND is 0.5 - s1, and CMP takes its second operand when the first is negative: s1 = 0.75
        // gives -0.25 and picks s2, s1 = 0.5 gives 0 and picks s3.
        body += FormatString("ADD rCND, -%s, 0.5;\n", s1.c_str());
        body += FormatString("CMP%s, rCND,%s,%s;\n", dst.c_str(), s2.c_str(), s3.c_str());
        ClampSaturate(clampInto);
        body += post_;
        return true;
    }
    case 88: {
        const std::string dst = Destination(pos, false, clampInto);
        const std::string s1 = source(1, false), s2 = source(2, false), s3 = source(3, false);
        // s3 and s2 change places: cmp picks s2 for s1 >= 0, whereas ARB CMP picks its second
        // operand for s1 < 0. With s1 = 0 the result is s2, as it should be.
        body += pre_ + FormatString("CMP%s,%s,%s,%s;\n", dst.c_str(), s1.c_str(), s3.c_str(), s2.c_str());
        ClampSaturate(clampInto);
        body += post_;
        return true;
    }
    case 90: {
        const std::string dst = Destination(pos, false, clampInto);
        const std::string s1 = source(1, false), s2 = source(2, false), s3 = source(3, false);
        AddTemp("rTemp1");
        AddTemp("rTemp2");
        body += pre_;
        // Builds (s1.x, s1.y, 1) and (s2.x, s2.y, s3), so that one DP3 gives the two-component
        // product plus s3: (1, 2), (3, 4) and 5 give 3 + 8 + 5 = 16.
        body += FormatString("MOV rTemp1.xy,%s;\n", s1.c_str());
        body += FormatString("MOV rTemp2.xy,%s;\n", s2.c_str());
        body += "MOV rTemp1.z, 1.0;\n";
        body += FormatString("MOV rTemp2.z,%s;\n", s3.c_str());
        body += FormatString("DP3%s, rTemp1, rTemp2;\n", dst.c_str());
        ClampSaturate(clampInto);
        body += post_;
        return true;
    }
    case 64: case 65: case 66: case 87: case 95:
        return TranslateTexture(token, pos);
    case 71:
    case 73:
        return TranslateTexturePad(opcode, pos);
    // TranslateTexturePad consumes these closing instructions together with their pads, so meeting
    // one here means that no pad came before it.
    case 72: Fatal("D3DSIO_TEXM3x2TEX must be preceded by D3DSIO_TEXM3x2PAD"); return false;
    case 84: Fatal("D3DSIO_TEXM3x2DEPTH must be preceded by D3DSIO_TEXM3x2PAD"); return false;
    case 86: Fatal("D3DSIO_TEXM3x3 must be preceded by D3DSIO_TEXM3x3PAD"); return false;
    case 74: Fatal("D3DSIO_TEXM3x3TEX must be preceded by D3DSIO_TEXM3x3PAD"); return false;
    case 76: Fatal("D3DSIO_TEXM3x3SPEC must be preceded by D3DSIO_TEXM3x3PAD"); return false;
    case 77: Fatal("D3DSIO_TEXM3x3VSPEC must be preceded by D3DSIO_TEXM3x3PAD"); return false;
    case 25: case 26: case 28: case 30: case 34: case 47: case 67: case 68: case 69: case 70:
    case 82: case 83: case 85: case 89: case 93: case 94: case 96:
        // The row's operand count keeps pos in step, so the rest of the shader is still translated
        // and further problems are recorded too.
        RecordError(FormatString("Unimplemented opocde '%s'", row->name));
        pos += row->operands;
        return true;
    default:
        Fatal(FormatString("Unknown opcode: %08x", opcode));
        return false;
    }
}

// Turns one dcl into ATTRIB, OUTPUT or TEMP lines and notes what other steps need: vertexInputs,
// positionOutput, the coordinate maps and the sampler kinds. A sampler's dcl must come before its
// look-ups, as TranslateTexture reads requestedKinds_ when it writes them.
void TvrARBTranslator::TranslateDeclaration(uint32_t& pos)
{
    const uint32_t usageToken = TokenAt(pos++);
    const uint32_t regToken = TokenAt(pos++);
    const uint32_t type = RegisterType(regToken);
    const uint32_t n = regToken & 0x7FF;
    const uint32_t usage = usageToken & 0xF;
    const uint32_t index = (usageToken >> 16) & 0xF;
    const UsageRow* row = FindUsage(usage);
    // Usage codes 14 and 15 have no row, so an empty string stands in for the null name in the
    // messages.
    const char* usageName = row->name ? row->name : "";
    switch (type) {
    case 1:
        MarkRegisterUsed(1, n);
        if (isPixel && major < 3)
            return;
        if (isVertex) {
            // ParseText looks for comment lines of this form, for example "# dcl_position0 v0", so
            // wording and spacing matter here.
            body += FormatString("# dcl_%s%d v%d\n", usageName, int(index), int(n));
            vertexInputs[n] = TvrVertexInput{n, usage, index};
        } else if (usage == 10) {
            if (index > 1)
                RecordError(FormatString("DCL: Unsupported input 'color%d'", int(index)));
            declarations += FormatString("ATTRIB v%d = fragment.color.%s;\n", int(n), index == 0 ? "primary" : "secondary");
        } else if (usage == 11) {
            if (index != 0)
                RecordError(FormatString("DCL: Unsupported input 'fog%d'", int(index)));
            declarations += FormatString("ATTRIB v%d = fragment.fogcoord;\n", int(n));
        } else if (usage == 5) {
            // Indices 0-7 have texture coordinates of their own; 8 and up read the fog coordinate.
            if (index < 8)
                declarations += FormatString("ATTRIB v%d = fragment.texcoord[%d];\n", int(n), int(index));
            else
                declarations += FormatString("ATTRIB v%d = fragment.fogcoord;\n", int(n));
        } else {
            RecordError(FormatString("DCL: Unsupported input '%s%d'", usageName, int(index)));
        }
        return;
    case 3:
        MarkRegisterUsed(3, n);
        return;
    case 6:
        if (row->result && index < row->limit) {
            // Position gets a temporary and not result.position, with its register number kept in
            // positionOutput, so the value can still be changed before it is written out.
            if (usage == 0) {
                positionOutput = int32_t(n);
                declarations += FormatString("TEMP o%d; # result.position\n", int(n));
            } else if (row->limit == 1) {
                declarations += FormatString("OUTPUT o%d = result.%s;\n", int(n), row->result);
            } else {
                declarations += FormatString("OUTPUT o%d = result.%s[%d];\n", int(n), row->result, int(index));
                // The two maps go opposite ways: from coordinate index to register, and from
                // register to coordinate index.
                texCoordOutput[index] = int32_t(n);
                outputCoordIndex[n] = int32_t(index);
            }
        } else if (usage == 10 && index == 1) {
            // "color" has limit 1 in kUsages, so color1 fails the first test and ends up here.
            declarations += FormatString("OUTPUT o%d = result.color.secondary;\n", int(n));
        } else if (usage == 5 && index >= 8) {
            declarations += FormatString("OUTPUT o%d = result.fogcoord;\n", int(n));
        } else {
            RecordError(FormatString("DCL: Unsupported output '%s%d'", usageName, int(index)));
        }
        return;
    case 10: {
        MarkRegisterUsed(10, n);
        // Each sampler has three bits, and 7 means that its kind is left to the shader; another
        // value wins over the declaration. The test on n comes first, since a shift by 3 * n would
        // pass 63 for large n.
        if (n >= 16 || ((requestedKinds_ >> (3 * n)) & 7) != 7)
            return;
        const uint32_t textureType = (usageToken >> 27) & 0xF;
        uint32_t kind = 0;
        const char* name = nullptr;
        if (textureType == 2) {
            kind = 1;
            name = "2d";
        } else if (textureType == 4) {
            kind = 3;
            name = "3d";
        } else if (textureType == 3) {
            kind = 4;
            name = "cube";
        }
        if (name) {
            // For a cube map on s2 this clears bits 6-8 and sets them to 4, leaving the other
            // samplers alone.
            requestedKinds_ = (requestedKinds_ & ~(uint64_t(7) << (3 * n))) | (uint64_t(kind) << (3 * n));
            body += FormatString("# dcl_%s s%d\n", name, int(n));
        }
        return;
    }
    case 17:
        MarkRegisterUsed(17, n);
        // vFace depends on the extension; without it, register 1 ends in the last error below.
        if (n == 1 && hasFragmentProgram2) {
            declarations += "ATTRIB vFace = fragment.facing;\n";
            AddOption("NV_fragment_program2");
        } else if (n == 0) {
            RecordError("DCL: vPos unsupported");
        } else {
            RecordError(FormatString("DCL: Unsupported ps special input '%d'", int(n)));
        }
        return;
    default:
        RecordError(FormatString("DCL: Unknown register type '%d'", int(type)));
        return;
    }
}

// Writes look-ups, coordinate copies, kills and depth output. Where the operands lie depends on
// the shader model, so the register names and the sampler number are worked out before the
// instruction is put together.
bool TvrARBTranslator::TranslateTexture(uint32_t token, uint32_t& pos)
{
    const uint32_t opcode = token & 0xFFFF;
    const uint32_t low = uint32_t(requestedKinds_), high = uint32_t(requestedKinds_ >> 32);
    const bool ps13 = isPixel && major == 1 && minor < 4;
    const bool ps14 = isPixel && major == 1 && minor == 4;
    switch (opcode) {
    case 66: {
        // Bits 16-23 tell the forms apart: 1 is the projective look-up, 2 the biased one. Before
        // 2.0 they have no effect.
        const uint32_t controls = (token >> 16) & 0xFF;
        const bool projective = major >= 2 && controls == 1;
        const bool bias = major >= 2 && controls == 2;
        const uint32_t dstToken = TokenAt(pos++);
        const uint32_t n = dstToken & 0x7FF;
        const uint32_t dstType = RegisterType(dstToken);
        std::string dst, coord;
        // Before 2.0 the sampler has no operand, and its number is that of the destination
        // register. From 2.0 on it is read from the stream after the coordinate.
        uint32_t sampler = n;
        if (ps14) {
            MarkRegisterUsed(0, n);
            dst = FormatString("r%d%s", int(n), FormatWriteMask(dstToken).c_str());
            coord = FormatSourceRegister(pos);
        } else if (ps13) {
            MarkRegisterUsed(3, n);
            dst = FormatString("t%d%s", int(n), FormatWriteMask(dstToken).c_str());
            // tN is the register that receives the texel, TN the interpolated coordinate: tex t1
            // reads T1 and writes t1.
            coord = FormatString("T%d", int(n));
        } else {
            if (dstType == 0) {
                MarkRegisterUsed(0, n);
                dst = FormatString("r%d", int(n));
            } else {
                // A colour output is written by the look-up itself. All four components are
                // marked, since the text has no write mask here.
                Use(dstType, n) |= 0xF;
                WidenRange(dstType, n);
                dst = FormatString("oC%d", int(n));
            }
            coord = FormatSourceRegister(pos);
            sampler = TokenAt(pos++) & 0x7FF;
        }
        MarkRegisterUsed(10, sampler);
        const uint32_t kind = ResolveSamplerTarget(sampler, low, high, 1, resolvedKinds_, usedSamplers_);
        const char* target = Target(projective ? kProjectiveTargets : kPlainTargets, kind);
        EmitTexCoordScale(sampler, coord, projective);
        const std::string unit = FormatString("texture[%d]", int(sampler));
        const char* form = "TEX %s, %s, %s, %s;\n";
        if (bias) {
            form = "TXB %s, %s, %s, %s;\n";
        } else if (projective) {
            // Kinds 5 and 6 use the SHADOW targets, which a fragment program may name only with
            // this option.
            if ((kind == 5 || kind == 6) && GLCapsGet(kGLCapFragmentProgramShadow))
                AddOption("ARB_fragment_program_shadow");
            form = "TXP %s, %s, %s, %s;\n";
        }
        body += pre_ + FormatString(form, dst.c_str(), coord.c_str(), unit.c_str(), target);
        return true;
    }
    case 95: {
        // A missing extension is recorded as an error, but the operands are still read and the TXL
        // written, so pos stays in step. TXL takes the mipmap level from the coordinate's w.
        if (isPixel) {
            if (!hasFragmentProgram2)
                RecordError("TXL requires NV_fragment_program2");
            else
                AddOption("NV_fragment_program2");
        } else {
            if (!hasVertexProgram3)
                RecordError("TXL (VS) requires NV_vertex_program3");
            else
                AddOption("NV_vertex_program3");
        }
        const uint32_t dstToken = TokenAt(pos++);
        const uint32_t n = dstToken & 0x7FF;
        MarkRegisterUsed(0, n);
        const std::string dst = FormatString("r%d%s", int(n), FormatWriteMask(dstToken).c_str());
        std::string coord = FormatSourceRegister(pos);
        const uint32_t sampler = TokenAt(pos++) & 0x7FF;
        MarkRegisterUsed(10, sampler);
        const uint32_t kind = ResolveSamplerTarget(sampler, low, high, 1, resolvedKinds_, usedSamplers_);
        EmitTexCoordScale(sampler, coord, false);
        body += pre_ + FormatString("TXL %s, %s, texture[%d], %s;\n", dst.c_str(), coord.c_str(), int(sampler), Target(kPlainTargets, kind));
        return true;
    }
    case 64: {
        const uint32_t dstToken = TokenAt(pos++);
        const uint32_t n = dstToken & 0x7FF;
        const std::string mask = FormatWriteMask(dstToken);
        // In 1.4 the source register has its own operand and the value is copied as it is.
        // Otherwise texcoord reads the coordinate with its own number, and MOV_SAT clamps it to
        // the range 0 to 1.
        if (ps14) {
            MarkRegisterUsed(0, n);
            const uint32_t m = TokenAt(pos++) & 0x7FF;
            MarkRegisterUsed(3, m);
            body += FormatString("MOV r%d%s, T%d;\n", int(n), mask.c_str(), int(m));
        } else {
            MarkRegisterUsed(3, n);
            body += FormatString("MOV_SAT t%d%s, T%d;\n", int(n), mask.c_str(), int(n));
        }
        return true;
    }
    case 65: {
        const uint32_t operand = TokenAt(pos);
        if (ps13) {
            // These models test the texture coordinate of the register.
            ++pos;
            MarkRegisterUsed(3, operand & 0x7FF);
            body += FormatString("KIL T%d;\n", int(operand & 0x7FF));
            return true;
        }
        // The register whole, or a swizzle of the written components: never
        // a partial write mask.
        const uint32_t mask = (operand >> 16) & 0xF;
        const uint32_t at = pos;
        // With the mask set to all four, FormatOperand gives the bare register name. The token is
        // put back afterwards, and the mask is added below as a swizzle.
        if (pos < reader.tokens.size())
            reader.tokens[pos] = operand | 0xF0000;
        std::string text = FormatOperand(pos, pre_, post_, false, 0, false, true, false);
        if (at < reader.tokens.size())
            reader.tokens[at] = operand;
        if (mask != 0xF && mask != 0) {
            std::string swizzle = ".";
            char last = 'x';
            for (int i = 0; i < 4; ++i)
                if (mask & (1u << i))
                    swizzle += (last = "xyzw"[i]);
            // A swizzle needs one letter or four: mask 0x3 gives ".xy" and is filled up to
            // ".xyyy", 0x4 gives ".z" and stays. Repeating a written component adds no new test.
            while (swizzle.size() < 5 && swizzle.size() > 2)
                swizzle += last;
            text += swizzle;
        }
        body += pre_ + FormatString("KIL%s;\n", text.c_str());
        return true;
    }
    case 87:
        ++pos;
        MarkRegisterUsed(0, 5);
        // Depth is r5.r / r5.g, formed with a reciprocal; r5.g is overwritten on the way.
        body += "RCP r5.g, r5.g;\n";
        body += "MUL result.depth.z, r5.r, r5.g;\n";
        return true;
    default:
        return true;
    }
}

// Reads a whole group, pads and closing instruction, in one go; pos starts just after the first
// pad's opcode token. Each member adds one row of a matrix product to rPad, and their registers
// have to be m, m + 1 and, for 3x3, m + 2. The closing opcode then decides what rPad is used for.
bool TvrARBTranslator::TranslateTexturePad(uint32_t opcode, uint32_t& pos)
{
    AddTemp("rPad");
    const uint32_t low = uint32_t(requestedKinds_), high = uint32_t(requestedKinds_ >> 32);
    // One row: the dot product of coordinate T(expected) and the source goes into one component of
    // rPad. Passing true for first turns the write mask test off; closing instructions pass false,
    // because their result is written without a mask.
    auto member = [&](uint32_t expected, char component, const char* maskError, const char* usageError, bool first) -> bool {
        const uint32_t dstToken = TokenAt(pos++);
        if (!first && ((dstToken >> 16) & 0xF) != 0xF) {
            Fatal(maskError);
            return false;
        }
        if ((dstToken & 0x7FF) != expected) {
            Fatal(usageError);
            return false;
        }
        MarkRegisterUsed(3, expected);
        std::string pre, post;
        const std::string src = FormatOperand(pos, pre, post, false, 1, false, false, false);
        body += pre + FormatString("DP3 rPad.%c, T%d,%s;\n", component, int(expected), src.c_str());
        return true;
    };
    const uint32_t m = TokenAt(pos) & 0x7FF;
    if (opcode == 71) {
        if (!member(m, 'x', "", "illegal usage in tex3x2xxx", true))
            return false;
        // Comments may stand between the members, so they are skipped before the opcode is looked
        // at.
        pos = NextInstruction(pos);
        const uint32_t next = TokenAt(pos) & 0xFFFF;
        if (next != 72 && next != 84) {
            Fatal("texm3x2pad must be followed by texm3x2tex or texm3x2depth");
            return false;
        }
        ++pos;
        if (!member(m + 1, 'y', "writemask not supported in texm3x2xxx", "illegal usage in tex3x2xxx", false))
            return false;
        if (next == 72) {
            // The look-up uses the sampler with the number of the closing register, m + 1, and
            // writes its texel to that register.
            MarkRegisterUsed(10, m + 1);
            const uint32_t kind = ResolveSamplerTarget(m + 1, low, high, 1, resolvedKinds_, usedSamplers_);
            std::string coord = "rPad";
            EmitTexCoordScale(m + 1, coord, false);
            body += FormatString("TEX t%d, %s, texture[%d], %s;\n", int(m + 1), coord.c_str(), int(m + 1), Target(kPlainTargets, kind));
        } else {
            // Depth is the first product divided by the second: rPad.x = 1 and rPad.y = 4 give
            // 0.25.
            body += "RCP rPad.y, rPad.y;\nMUL result.depth.z, rPad.x, rPad.y;\n";
        }
        return true;
    }
    if (!member(m, 'x', "", "illegal usage in tex3x3pad", true))
        return false;
    pos = NextInstruction(pos);
    if ((TokenAt(pos) & 0xFFFF) != 73) {
        Fatal("texm3x3pad must be repeated");
        return false;
    }
    ++pos;
    if (!member(m + 1, 'y', "", "illegal usage in tex3x3pad", true))
        return false;
    pos = NextInstruction(pos);
    const uint32_t next = TokenAt(pos) & 0xFFFF;
    if (next != 86 && next != 74 && next != 76 && next != 77) {
        Fatal("texm3x3pad must be followed by texm3x3, texm3x3spec, texm3x3vspec, or texm3x3tex");
        return false;
    }
    ++pos;
    if (!member(m + 2, 'z', "writemask not supported in texm3x3xxx", "illegal usage in tex3x3xxx", false))
        return false;
    const int t = int(m + 2);
    if (next == 86) {
        // texm3x3 hands out the product itself, with no look-up, and sets w to 1.
        body += FormatString("MOV t%d, rPad;\nMOV t%d.w, 1.0;\n", t, t);
        return true;
    }
    std::string coord = "rPad";
    if (next == 76 || next == 77) {
        AddTemp("rEye");
        AddTemp("rRFL");
        if (next == 76) {
            if (RegisterType(TokenAt(pos)) != 2) {
                Fatal("third parameter must be a constant register in texm3x3spec");
                return false;
            }
            std::string pre, post;
            const std::string eye = FormatOperand(pos, pre, post, false, 2, false, false, false);
            body += pre + FormatString("MOV rEye.xyz,%s;\nMOV rEye.w, 1.0;\n", eye.c_str());
        } else {
            MarkRegisterUsed(3, m + 2);
            // This form has no operand for the eye vector; it is gathered from the w components of
            // the three coordinates.
            body += FormatString("MOV rEye.x, T%d.w;\nMOV rEye.y, T%d.w;\nMOV rEye.z, T%d.w;\n", int(m), int(m + 1), t);
        }
        // Reflects the eye vector E about the normal N in rPad: 2 * (N . E) / (N . N) * N - E, so
        // N needn't have length 1. N = (0, 0, 2) and E = (1, 0, 1) give N . N = 4 and N . E = 2;
        // doubled and divided that is 1, and the result is (-1, 0, 1).
        body += "DP3 rRFL.w, rPad, rPad;\n";
        body += "DP3 rRFL.x, rPad, rEye;\n";
        body += "ADD rRFL.x, rRFL.x, rRFL.x;\n";
        body += "RCP rRFL.w, rRFL.w;\n";
        body += "MUL rRFL.x, rRFL.x, rRFL.w;\n";
        body += "MAD rRFL.xyz, rRFL.x, rPad, -rEye;\n";
        coord = "rRFL";
    }
    MarkRegisterUsed(10, m + 2);
    // 4 is passed where the other look-ups pass 1: in the target tables that is CUBE and not 2D,
    // which suits a direction with three components.
    const uint32_t kind = ResolveSamplerTarget(m + 2, low, high, 4, resolvedKinds_, usedSamplers_);
    body += FormatString("TEX t%d, %s, texture[%d], %s;\n", t, coord.c_str(), t, Target(kPlainTargets, kind));
    return true;
}

} // namespace Tevra
