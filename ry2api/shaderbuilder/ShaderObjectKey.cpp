/*
 * Packs a filtered shader request into a fixed record of bytes and hashes it into a 32-bit key;
 * two helpers derive object flags from shader constants and set sampler states through a cache.
 * Compute has Fill write the record, then hashes it, and gives motion blur requests key 0. The
 * build stamp is worked out once during start-up and goes into records of variant 0, which ties
 * their keys to the shader sources and compiler. Requests that should share a shader need
 * identical bytes, so Fill leaves fields at 0 where the pass doesn't use them.
 */
#include "ry2api/shaderbuilder/ShaderObjectKey.h"

#include "ry2api/ry3d/PC/rystatecache_pc.h"
#include "ry2api/ry3d/ryshadermanager.h"
#include "ry2api/rycore/ryassert.h"
#include "ry2api/shaderbuilder/ShaderBuilderGen.h"
#include "ry2api/shaderbuilder/d3d/ryshadercg_pc.h"
#include "Tevra/Source/Direct3D/TvrD3DXConstantTable.h"
#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"

#include <array>
#include <cstring>

namespace {

// Raised whenever the builder's own output for the same sources changes.
constexpr const char* kBuilderRevision = "shader builder 1";

// Two 64-bit FNV-1a sums over the builder revision, the built-in sources and
// the compiler's version: they change whenever generated or compiled shaders
// could, so that programs of an older build are never taken for current ones.
const std::array<uint8_t, 16>& BuildStamp()
{
    static const std::array<uint8_t, 16> stamp = [] {
        // Both sums take the same bytes from different start values. b also takes each block's
        // length, so it tells "ab" + "c" from "a" + "bc", which a can't.
        uint64_t a = 0xCBF29CE484222325ull, b = 0x84222325CBF29CE4ull;
        const auto mix = [&](const char* bytes, size_t n) {
            for (size_t i = 0; i < n; ++i) {
                a = (a ^ static_cast<uint8_t>(bytes[i])) * 0x100000001B3ull;
                b = (b ^ static_cast<uint8_t>(bytes[i])) * 0x100000001B3ull;
            }
            b = (b ^ n) * 0x100000001B3ull;
        };
        mix(kBuilderRevision, std::strlen(kBuilderRevision));
        mix(RyEmbeddedShaderSource, static_cast<size_t>(RyEmbeddedShaderSourceLength));
        for (int32_t i = 0; i < ryEmbeddedShaderIncludeCount; ++i) {
            const RyEmbeddedShaderFile& f = ryEmbeddedShaderIncludes[i];
            mix(f.name, std::strlen(f.name));
            // An include without text still counts through its name.
            if (f.text)
                mix(f.text, static_cast<size_t>(f.length));
        }
        const char* compiler = RyShaderCompilerVersion();
        mix(compiler, std::strlen(compiler));
        std::array<uint8_t, 16> out{};
        // Shifting fixes the byte order on any processor: a fills bytes 0 to 7 and b bytes 8 to
        // 15, low byte first.
        for (int i = 0; i < 8; ++i) {
            out[size_t(i)] = static_cast<uint8_t>(a >> (8 * i));
            out[size_t(8 + i)] = static_cast<uint8_t>(b >> (8 * i));
        }
        return out;
    }();
    return stamp;
}

} // namespace

// Filled by dynamic initialisation, so a static initialiser in another source file may run earlier
// and must not rely on it.
const uint8_t ryShaderBuildStamp[16] = {BuildStamp()[0],  BuildStamp()[1],  BuildStamp()[2],  BuildStamp()[3],
                                        BuildStamp()[4],  BuildStamp()[5],  BuildStamp()[6],  BuildStamp()[7],
                                        BuildStamp()[8],  BuildStamp()[9],  BuildStamp()[10], BuildStamp()[11],
                                        BuildStamp()[12], BuildStamp()[13], BuildStamp()[14], BuildStamp()[15]};

namespace {

bool Bit(uint32_t word, unsigned n) { return (word >> n) & 1u; }

// Entry i is what i in the top byte leaves after eight shifts with polynomial 0x1021. For i = 1,
// seven shifts take 0x0100 to 0x8000, and the eighth carries out and leaves 0x1021.
const std::array<uint16_t, 256>& CrcTable()
{
    static const std::array<uint16_t, 256> table = [] {
        std::array<uint16_t, 256> t{};
        for (unsigned i = 0; i < 256; ++i) {
            uint16_t c = static_cast<uint16_t>(i << 8);
            for (int k = 0; k < 8; ++k)
                c = static_cast<uint16_t>((c & 0x8000u) ? (c << 1) ^ 0x1021u : c << 1);
            t[i] = c;
        }
        return t;
    }();
    return table;
}

} // namespace

// reverse changes the order of the bytes, not of the bits within them. Empty input returns the
// start value 0xFFFF.
uint16_t RyCrc16Ccitt(const uint8_t* data, size_t size, bool reverse)
{
    const auto& table = CrcTable();
    uint16_t crc = 0xFFFF;
    for (size_t i = 0; i < size; ++i) {
        const uint8_t byte = data[reverse ? size - 1 - i : i];
        crc = static_cast<uint16_t>((crc << 8) ^ table[((crc >> 8) ^ byte) & 0xFFu]);
    }
    return crc;
}

// Reads the description and material through the filter's pointers, so both must still be alive. A
// null material is accepted and leaves the bytes taken from it at 0.
void ShaderObjectKey::Fill(const ShaderMtlDescFilter& f, uint8_t variant)
{
    // Hash covers the whole record, so bytes that no branch below writes must have a fixed value.
    std::memset(bytes, 0, sizeof bytes);
    const RYMTLDESC& d = *f.desc;
    const uint32_t b = RyMtlDescFeatureB(d);
    const uint32_t dw = RyMtlDescFeatureD(d);
    const uint32_t env = RyMtlDescEnvFlags(d);
    const uint32_t pass = RyMtlDescPassFlags(d);
    const bool shadow = f.shadowPass != 0;
    const bool shadowAlpha = RyMtlDescShadowAlphaTest(d) != 0;
    const bool plainShadow = shadow && !shadowAlpha;
    // An id must exceed the lod level: at lod level 2, id 2 counts as absent and id 3 as present.
    const auto present = [&](int32_t tid) { return tid > f.lodLevel; };

    const uint32_t mask = VertexInputMask(&f);
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<uint8_t>(mask >> (8 * i));

    if (!shadow) {
        // Layer presence is recorded through bytes 28 to 30, so bits 14 to 16 are masked out of B.
        // Otherwise a layer removed by its combine operation would get another key than one that
        // was never switched on.
        const uint32_t layerBits = (1u << 14) | (1u << 15) | (1u << 16);
        const uint32_t bk = b & ~layerBits;
        bytes[4] = static_cast<uint8_t>(bk >> 8);
        bytes[5] = static_cast<uint8_t>(bk >> 16);
        bytes[6] = static_cast<uint8_t>(bk >> 24);
        for (int i = 0; i < 4; ++i)
            bytes[7 + i] = static_cast<uint8_t>(dw >> (8 * i));
        bytes[11] = static_cast<uint8_t>(env);
    } else {
        bytes[5] = 0x10;
    }
    // Copies the first half of the stamp, which is sum a.
    if (variant == 0)
        std::memcpy(bytes + 12, ryShaderBuildStamp, 8);
    bytes[20] = 1;
    bytes[21] = !shadow && (Bit(b, 8) || Bit(b, 9)) ? RyMtlDescTexCoord(d, RY_TC_NORMAL) : 0;
    bytes[22] = !shadow && present(d.specularMapTID) ? RyMtlDescTexCoord(d, RY_TC_SPECULAR) : 0;
    // The material's own texture can stand in for layer 0 and must pass the same lod test. A plain
    // shadow pass leaves 0, so differing layer 0 textures don't split its keys.
    if (!plainShadow)
        bytes[23] = present(d.diffuseMapTID[0]) || (f.material && f.lodLevel < RyMtlAuxTexture(*f.material));
    const RyMtlDescTC layerTC[3] = {RY_TC_DIFFUSE2, RY_TC_DIFFUSE3, RY_TC_DIFFUSE4};
    for (int i = 0; i < 3; ++i)
        bytes[24 + i] = f.level >= 2 && !plainShadow && present(d.diffuseMapTID[1 + i])
                            ? RyMtlDescTexCoord(d, layerTC[i])
                            : 0;
    bytes[27] = !shadow && (Bit(b, 21) || Bit(b, 22)) ? RyMtlDescTexCoord(d, RY_TC_VTF) : 0;
    for (int i = 1; i <= 3; ++i)
        bytes[27 + i] = LayerPresent(&f, i) ? RyMtlDescBlendOp(d, i) : 0;
    const uint8_t uvAnimations = 1;
    RY_ASSERT_AT("ShaderObjectKey", uvAnimations == 1);
    bytes[31] = uvAnimations;
    bytes[32] = 1;
    bytes[33] = f.normalOutput;
    bytes[34] = f.motionBlur;
    bytes[35] = f.depthOutput;
    // Bit 8 wins if both bits are set; a map with neither bit leaves 0.
    if (!shadow && present(d.normalMapTID2))
        bytes[36] = Bit(b, 8) ? 2 : Bit(b, 9) ? 1 : 0;
    // 0 without bit 28, 1 with the bit alone, 2 when its map is present too.
    if (!shadow && Bit(b, 28))
        bytes[37] = present(d.specularMapTID2) ? 2 : 1;
    bytes[38] = d.texAnimMapTID > 0;
    bytes[39] = d.texAnimCurvesTID > 0;
    bytes[40] = 0;
    bytes[41] = !shadow && Bit(b, 29);
    bytes[42] = f.shadowPass;
    bytes[43] = Bit(dw, 19);
    bytes[44] = f.alphaOutput;
    bytes[45] = Bit(pass, 2) || Bit(pass, 3);
    bytes[46] = Bit(pass, 28);
    bytes[RY_SHADER_KEY_SHADOW_RECEIVE] = f.shadowMapReceive;
    bytes[48] = shadow && Bit(f.requestFlags, 1);
    bytes[49] = shadow && Bit(f.requestFlags, 3);
    bytes[50] = shadow && shadowAlpha;
    bytes[51] = static_cast<uint8_t>(RyMtlDescHeader0(d));
    bytes[52] = f.forwardLights;
    for (int i = 0; i < 3; ++i)
        bytes[53 + i] = RyMtlDescForwardLight(d, i);
    // Environment bits 0 and 1 give 2 for (1, 0), 1 for (0, 1) and 3 for (1, 1). Neither bit
    // becomes 4, because 0 is kept for materials that aren't skinned.
    if (((pass >> 16) & 3u) != 0) {
        const uint32_t code = 2u * (env & 1u) + ((env >> 1) & 1u);
        bytes[56] = static_cast<uint8_t>(code == 0 ? 4 : code);
    }
    // Taken from the global, while byte 62 and the layer tests use the level stored in the filter.
    // The global must not change between building the filter and this call if the two are to
    // agree.
    bytes[57] = static_cast<uint8_t>(ryShaderLevel);
    bytes[58] = f.lowCost;
    const uint32_t blend = f.material ? RyMtlBlendMode(*f.material) : 0;
    bytes[59] = blend != 0;
    const uint8_t vertexFlags = f.material ? f.material->vertexFlags : 0;
    bytes[60] = Bit(vertexFlags, 4);
    bytes[61] = Bit(vertexFlags, 5);
    // Set only at level 5 or below, for an opaque material without skinning whose layer 2 is
    // present.
    bytes[62] = f.level <= 5 && f.material && ShaderMtlOpaque(*f.material) && ((pass >> 16) & 3u) == 0 &&
                LayerPresent(&f, 2);
}

// Joins two 16-bit sums of the same record, the backward one in the upper half and the forward one
// in the lower.
uint32_t ShaderObjectKey::Hash() const
{
    const uint32_t high = RyCrc16Ccitt(bytes, kSize, true);
    const uint32_t low = RyCrc16Ccitt(bytes, kSize, false);
    return high << 16 | low;
}

void ShaderObjectKey::Compute(uint32_t* key, const ShaderMtlDescFilter& filter, uint8_t variant)
{
    Fill(filter, variant);
    *key = Hash();
    // Tests the request bit instead of filter.motionBlur, so shadow, deferred and raw requests
    // carrying it also end with a cleared record and key 0.
    if (filter.requestFlags & RY_SHADER_REQ_MOTION_BLUR) {
        std::memset(bytes, 0, sizeof bytes);
        *key = 0;
    }
}

// Recomputes bits 7 and 8 and keeps the other flags. Both are cleared first so that flags from
// earlier tables don't linger. One table naming the constant is enough, and a null table counts as
// naming none.
void RyShaderObjectFlagsFromConstants(uint32_t* objectFlags, Tevra::ID3DXConstantTable* vertexTable,
                                      Tevra::ID3DXConstantTable* pixelTable)
{
    const auto has = [](Tevra::ID3DXConstantTable* table, const char* name) {
        return table && table->GetConstantByName(nullptr, name) != nullptr;
    };
    *objectFlags &= ~((1u << 7) | (1u << 8));
    if (has(vertexTable, "vs_ambientColor") || has(pixelTable, "ambientColor"))
        *objectFlags |= 1u << 7;
    if (has(vertexTable, "vs_incandescentGlow") || has(pixelTable, "incandescentGlow"))
        *objectFlags |= 1u << 8;
}

void RySetSamplerStateCached(uint32_t stage, uint32_t state, uint32_t value)
{
    // Done before either early return, so the packed entry is dropped even when there is no device
    // or the value is a repeat.
    RyPackedSamplerInvalidate(stage);
    if (!ryDevice)
        return;
    // State 4, the border colour, goes to the device each time. The lower bound keeps state - 1
    // from wrapping round for state 0.
    if (ryStateCacheEnabled && stage < RY_CACHED_SAMPLER_STAGES && state < 14 && state != 4 && state >= 1) {
        // The cache holds sampler states 1-14 at slots 0-13.
        uint32_t& cached = ryDeviceCache.samplerStates[stage][state - 1];
        // A skipped call leaves ryLastResult as the previous device call set it.
        if (cached == value)
            return;
        cached = value;
    }
    ryLastResult = ryDevice->SetSamplerState(stage, state, value);
}
