/*
 * Builds Direct3D shader byte code for tests out of plain integers. Reg, Dst, Src and Usage pack
 * one token each, and Program strings tokens together behind a version token, adding instruction
 * lengths where the version has them. Finish closes the program and hands out its tokens, so it
 * comes last in a chain of calls.
 */
#pragma once

// Writing shader byte code in tests from the published token layout.

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace shadertest {

// kAddr and kTexture share 3, and kTexCrdOut and kOutput share 6: the shader kind or version
// decides which is meant.
enum RegisterType : uint32_t {
    kTemp = 0, kInput = 1, kConst = 2, kAddr = 3, kTexture = 3, kRastOut = 4, kAttrOut = 5, kTexCrdOut = 6,
    kOutput = 6, kConstInt = 7, kColorOut = 8, kDepthOut = 9, kSampler = 10, kMisc = 17,
};

constexpr uint32_t VS(uint32_t major, uint32_t minor) { return 0xFFFE0000u | (major << 8) | minor; }
constexpr uint32_t PS(uint32_t major, uint32_t minor) { return 0xFFFF0000u | (major << 8) | minor; }
constexpr uint32_t kEnd = 0x0000FFFF;

constexpr uint32_t Reg(uint32_t type, uint32_t n)
{
    // Bit 31 marks a parameter token. The type is split, its low three bits going to bit 28 and
    // the upper two to bit 11, so type 10 with number 2 becomes 0xA0000802.
    return 0x80000000u | ((type & 7) << 28) | ((type & 0x18) << 8) | (n & 0x7FF);
}
// Destination: write mask bits 16-19, result modifier 20-23, shift 24-27.
constexpr uint32_t Dst(uint32_t type, uint32_t n, uint32_t mask = 0xF, uint32_t modifier = 0, uint32_t shift = 0)
{
    return Reg(type, n) | (mask << 16) | (modifier << 20) | (shift << 24);
}
// Source: swizzle bits 16-23 (0xE4 identity), modifier 24-27.
constexpr uint32_t Src(uint32_t type, uint32_t n, uint32_t swizzle = 0xE4, uint32_t modifier = 0)
{
    return Reg(type, n) | (swizzle << 16) | (modifier << 24);
}
constexpr uint32_t kRelative = 0x2000;
constexpr uint32_t kSaturate = 1;
// One selector repeated four times: 0x55 is 01 in each pair of bits, which picks y throughout.
constexpr uint32_t kSwizzleX = 0x00, kSwizzleY = 0x55;

// Gives the bit pattern of the value, not its integer part, as def stores it.
uint32_t Float(float value);

// A program: the version token, instructions, and the end token on Finish.
// From shader model 2 on every instruction carries its length.
struct Program {
    explicit Program(uint32_t version) : lengths(((version >> 8) & 0xFF) >= 2) { tokens.push_back(version); }
    Program& Op(uint32_t opcode, std::initializer_list<uint32_t> operands, uint32_t controls = 0)
    {
        // kAdd with three operands is 0x03000002 from version 2 on and 0x00000002 before.
        tokens.push_back(opcode | (controls << 16) | (lengths ? uint32_t(operands.size()) << 24 : 0));
        tokens.insert(tokens.end(), operands.begin(), operands.end());
        return *this;
    }
    Program& Def(uint32_t n, float x, float y, float z, float w);
    Program& Comment(std::initializer_list<uint32_t> words)
    {
        tokens.push_back(0xFFFEu | (uint32_t(words.size()) << 16));
        tokens.insert(tokens.end(), words.begin(), words.end());
        return *this;
    }
    const uint32_t* Finish()
    {
        // A second call adds no second end token. The returned pointer goes stale once tokens
        // grows or the Program is destroyed.
        if (tokens.back() != kEnd)
            tokens.push_back(kEnd);
        return tokens.data();
    }
    std::vector<uint32_t> tokens;
    bool lengths;
};

// Opcodes.
enum : uint32_t {
    kNop = 0, kMov = 1, kAdd = 2, kSub = 3, kMad = 4, kMul = 5, kRcp = 6, kRsq = 7, kDp3 = 8, kDp4 = 9, kMin = 10,
    kMax = 11, kSlt = 12, kSge = 13, kExp = 14, kLog = 15, kLit = 16, kDst = 17, kLrp = 18, kFrc = 19, kM4x4 = 20,
    kM4x3 = 21, kM3x4 = 22, kM3x3 = 23, kM3x2 = 24, kCall = 25, kLoop = 27, kRet = 28, kEndLoop = 29, kLabel = 30,
    kDcl = 31, kPow = 32, kCrs = 33, kSgn = 34, kAbs = 35, kNrm = 36, kSinCos = 37, kRep = 38, kEndRep = 39, kIf = 40,
    kIfc = 41, kElse = 42, kEndIf = 43, kBreak = 44, kBreakc = 45, kMova = 46, kDefi = 48, kTexcoord = 64,
    kTexkill = 65, kTex = 66, kTexbem = 67, kTexm3x2pad = 71, kTexm3x2tex = 72, kTexm3x3pad = 73, kTexm3x3tex = 74,
    kTexm3x3spec = 76, kTexm3x3vspec = 77, kExpp = 78, kLogp = 79, kCnd = 80, kDef = 81, kTexm3x3 = 86,
    kTexdepth = 87, kCmp = 88, kDp2add = 90, kDsx = 91, kTexldl = 95,
};

// Declaration usage token: usage bits 0-3, index 16-19, texture type 27-30.
constexpr uint32_t Usage(uint32_t usage, uint32_t index = 0, uint32_t textureType = 0)
{
    return 0x80000000u | usage | (index << 16) | (textureType << 27);
}

} // namespace shadertest
