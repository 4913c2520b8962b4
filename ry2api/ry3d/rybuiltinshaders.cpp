/*
 * Assembles small Direct3D 9 shader programs at compile time as arrays of 32-bit tokens, and works
 * out how many built-in programs a shader level and render quality call for. Each array opens with
 * a version token and closes with END; between them, each instruction token is followed by its
 * operands. The length in an instruction must match its operand count, since a reader steps by it.
 */
#include "ry2api/ry3d/rybuiltinshaders.h"

namespace {

// Version tokens.
constexpr uint32_t VS_2_0 = 0xFFFE0200u;
constexpr uint32_t PS_2_0 = 0xFFFF0200u;
constexpr uint32_t END = 0x0000FFFFu;

// Instruction tokens: opcode with the count of tokens that follow.
constexpr uint32_t Op(uint32_t opcode, uint32_t length)
{
    return opcode | (length << 24);
}
constexpr uint32_t MOV = Op(0x01, 2);
constexpr uint32_t MAD = Op(0x04, 4);
constexpr uint32_t DP4 = Op(0x09, 3);
constexpr uint32_t DCL = Op(0x1F, 2);
constexpr uint32_t DEF = Op(0x51, 5);

// Register tokens: type in bits 28-30 and 11-12, number in bits 0-10.
constexpr uint32_t Reg(uint32_t type, uint32_t number)
{
    // Type 8 does not fit the three bits at 28, so its high bit lands in bit 11: COLOROUT 0 gives
    // 0x80000800.
    return 0x80000000u | ((type & 7u) << 28) | ((type & 0x18u) << 8) | number;
}
constexpr uint32_t TEMP = 0, INPUT = 1, CONST = 2, RASTOUT = 4, ATTROUT = 5, TEXCRDOUT = 6, COLOROUT = 8;

constexpr uint32_t Dst(uint32_t type, uint32_t number, uint32_t mask)
{
    return Reg(type, number) | (mask << 16);
}
// Swizzle: the source component read for x, y, z and w.
constexpr uint32_t Src(uint32_t type, uint32_t number, uint32_t x = 0, uint32_t y = 1, uint32_t z = 2, uint32_t w = 3)
{
    // The default order packs to 0xE4; (2, 3, 2, 3) packs to 0xEE and reads z, w, z, w.
    return Reg(type, number) | ((x | y << 2 | z << 4 | w << 6) << 16);
}
// Usage tokens of dcl.
constexpr uint32_t Usage(uint32_t usage, uint32_t index = 0)
{
    return 0x80000000u | usage | (index << 16);
}
constexpr uint32_t POSITION = 0, TEXCOORD = 5, COLOR = 10;
constexpr uint32_t XY = 0x3, ZW = 0xC, XYZW = 0xF;
constexpr uint32_t ONE = 0x3F800000u;

} // namespace

extern const uint32_t kRyFlatScreenVS[] = {
    VS_2_0,
    DCL, Usage(POSITION), Dst(INPUT, 0, XYZW),
    DEF, Dst(CONST, 1, XYZW), 0, ONE, 0, 0,
    // oPos.xy = v0.xy * scale + bias; oPos.zw = (0, 1)
    MAD, Dst(RASTOUT, 0, XY), Src(INPUT, 0), Src(CONST, 0), Src(CONST, 0, 2, 3, 2, 3),
    MOV, Dst(RASTOUT, 0, ZW), Src(CONST, 1, 0, 0, 0, 1),
    END,
};

// Each dp4 yields one component, so r0 needs all four world-space ones before the second group
// reads it.
extern const uint32_t kRyFlatWorldVS[] = {
    VS_2_0,
    DCL, Usage(POSITION), Dst(INPUT, 0, XYZW),
    DP4, Dst(TEMP, 0, 0x1), Src(INPUT, 0), Src(CONST, 0),
    DP4, Dst(TEMP, 0, 0x2), Src(INPUT, 0), Src(CONST, 1),
    DP4, Dst(TEMP, 0, 0x4), Src(INPUT, 0), Src(CONST, 2),
    DP4, Dst(TEMP, 0, 0x8), Src(INPUT, 0), Src(CONST, 3),
    DP4, Dst(RASTOUT, 0, 0x1), Src(TEMP, 0), Src(CONST, 4),
    DP4, Dst(RASTOUT, 0, 0x2), Src(TEMP, 0), Src(CONST, 5),
    DP4, Dst(RASTOUT, 0, 0x4), Src(TEMP, 0), Src(CONST, 6),
    DP4, Dst(RASTOUT, 0, 0x8), Src(TEMP, 0), Src(CONST, 7),
    END,
};

extern const uint32_t kRyFlatColourPS[] = {
    PS_2_0,
    MOV, Dst(COLOROUT, 0, XYZW), Src(CONST, 0),
    END,
};

extern const uint32_t kRyPassThroughVS[] = {
    VS_2_0,
    DCL, Usage(POSITION), Dst(INPUT, 0, XYZW),
    DCL, Usage(COLOR), Dst(INPUT, 1, XYZW),
    DCL, Usage(TEXCOORD), Dst(INPUT, 2, XYZW),
    MOV, Dst(RASTOUT, 0, XYZW), Src(INPUT, 0),
    MOV, Dst(ATTROUT, 0, XYZW), Src(INPUT, 1),
    MOV, Dst(TEXCRDOUT, 0, XYZW), Src(INPUT, 2),
    END,
};

extern const uint32_t kRyPassThroughPS[] = {
    PS_2_0,
    DCL, 0x80000000u, Dst(INPUT, 0, XYZW),
    MOV, Dst(COLOROUT, 0, XYZW), Src(INPUT, 0),
    END,
};

int32_t RyBuiltInProgramCount(int32_t shaderLevel, int32_t renderQuality)
{
    // The steps add up: level 6 with quality 3 gives 18 + 7 + 9 + 6 = 40, while quality 4 stays at
    // 34.
    int32_t n = 17 + 1;
    if (shaderLevel > 1)
        n += 7;
    if (shaderLevel > 5) {
        n += 9;
        if (renderQuality >= 1 && renderQuality <= 3)
            n += 6;
    }
    return n;
}
