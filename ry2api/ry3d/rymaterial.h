#pragma once

// Materials: the engine-wide pool of material records, their creation,
// update (draw opcode, textured byte, shader selection), binding and release,
// and the attribute readers the scene reader calls.

#include <cstddef>
#include <cstdint>

struct RYDLISTMTL;
struct RyArchive;

// One texture layer of a material description: the U and V mode bytes, then
// U amplitude, V amplitude, U speed and V speed (read as big-endian words).
struct RYMTLTEXLAYER {
    uint8_t modeU;
    uint8_t modeV;
    float amplitudeU;
    float amplitudeV;
    float speedU;
    float speedV;
};

// The material description.
struct RYMTLDESC {
    uint32_t word0;            // default 2
    uint32_t word1;            // bit set, default 4096; bit 9 clears stateA bits 16-19
    int32_t diffuseMapTID[4];
    uint32_t diffuseColour;    // red in the low byte, then green, blue, alpha
    uint32_t words3[3];
    float floatA;              // default 1.0
    uint32_t words4[3];
    int16_t specularMapTID2;
    int16_t normalMapTID2;
    uint32_t words2a[2];
    uint8_t bytes4[4];         // bytes 0-2: the draw-group description
    int16_t specularMapTID;
    int16_t normalMapTID;
    int16_t envMapCubicTID;
    int16_t shineMapPS2TID;
    int16_t envMapPS2TID;
    int16_t vtfHeightMapTID;
    int16_t vtfNormalMapTID;
    uint32_t words2b[2];
    float surface[7];          // [4] surfaceA, [5] surfaceB (percent)
    float shading[9];          // [1]..[4] shadingA..shadingD
    uint8_t layerCount;
    uint8_t bytes6[6];
    uint32_t words20[20];
    uint32_t words3b[3];
    int32_t layerIds[4];       // per texture layer; -1 = no texture on the layer
    float layerOffsets[8];     // current U, V offset of layers 0-3, then four words
    uint32_t bitsA;
    RYMTLTEXLAYER layers[4];
    uint32_t wordL;
    int16_t diffEnvMapCubicTID;
    uint32_t words4c[4];
    uint32_t words2c[2];
    uint8_t textured;
    uint8_t flags[8];          // flag n: bit (n % 8) of byte (n / 8)
    float compare[9];          // [6] cmpA, [7] cmpB, [8] cmpC
    int16_t texAnimMapTID;
    int16_t texAnimCurvesTID;
    uint32_t words6[6];
    uint32_t wordUnread;       // not read from scene files
    uint32_t wordZ;
    uint8_t bytes3[3];         // defaults 1, 1, 0
    uint8_t variantFlag;
    uint8_t variantSize;
};

// The material record.
struct RYMTL {
    uint32_t leading[4];       // cleared at creation
    uint32_t paramA[2];
    uint32_t paramB[2];
    uint32_t paramC;
    int16_t extraIds[3];
    int16_t shaderId;
    int16_t shaderIdDepth;
    int16_t shaderId2;
    int16_t shaderId3;
    uint32_t shaderRequest;    // 0 means 16
    uint8_t layer;
    uint8_t drawOpcode;        // 136, 182 or 159
    uint8_t bytes2[2];
    uint32_t words4[4];
    RYMTLDESC desc;
    int32_t valueA;
    int32_t valueB;
    uint32_t depthVariant;
    uint32_t stateA;
    uint32_t stateB;
    uint32_t stateC;
    RYDLISTMTL* dlistRecord;
    float colour[3];
    uint32_t words4b[4];
    float colourScale;         // default 1.0
    int32_t textureId;         // sampled instead of diffuseMapTID[0] when non-zero
    uint32_t colourMask;
    uint8_t kind;              // 168 and 151 force the blended opcode
    uint8_t kindSecond;
    uint16_t order;
    // Run-time forms of a scene material's links (valueA and valueB hold the
    // stored indices) and the scene material set that owns it.
    RYMTL* linkA;
    RYMTL* linkB;
    struct RyMaterialSet* owner;
    // Read by the shader builder: bit 0 keeps the colour alpha out of the
    // other render targets; blur sample count (0 means 1); the motion-blur pass
    // computes the previous world position; bit 4 2-D w coordinate for raw
    // vertices, bit 5 perspective divide in the vertex shader.
    uint8_t noTargetAlphaBlend;
    uint8_t motionBlurSamples;
    uint8_t prevWorldPosition;
    uint8_t vertexFlags;
    // Read by the mesh draws: pass-flag bit value 2 picks the shadow-map
    // pass's second shader family; draw-flag bit value 4 refreshes the
    // material before each of its draws; the shadow-map pass uploads the
    // shadow-pass colour as pixel constant 65.
    uint8_t passFlags;
    uint8_t drawFlags;
    float shadowPassColour[4];
    // Read by object submission: the material's slot in the material remap
    // table (0 = none).
    uint8_t remapSlot;
    // Written by the particle batches: the low byte of the particle type's
    // flags (bit 0 lit, bits 1-3 the options passed on to the material).
    uint8_t particleFlags;
};

// stateA
constexpr uint32_t RY_MTL_A_INUSE = 1u << 0;
constexpr uint32_t RY_MTL_A_ALPHA_SHIFT = 8;    // bits 8-11: alpha mode
constexpr uint32_t RY_MTL_A_TEXMODE_SHIFT = 28; // bits 28-30: texture mode
constexpr uint32_t RY_MTL_A_FILTER = 1u << 16;  // first 2-bit field of bits 16-23: filtered
// stateB
constexpr uint32_t RY_MTL_B_ALPHA_MASK = 0xFFu;
// stateC
constexpr uint32_t RY_MTL_C_UNLISTED = 1u << 1;

// Draw opcodes.
constexpr uint8_t RY_MTL_OP_OPAQUE = 136;
constexpr uint8_t RY_MTL_OP_BLENDED = 159;
constexpr uint8_t RY_MTL_OP_SPECIAL = 182;

inline bool RyMtlFlag(const RYMTLDESC& d, unsigned n) { return (d.flags[n >> 3] >> (n & 7)) & 1u; }
inline void RyMtlSetFlag(RYMTLDESC& d, unsigned n, bool on)
{
    if (on)
        d.flags[n >> 3] = static_cast<uint8_t>(d.flags[n >> 3] | (1u << (n & 7)));
    else
        d.flags[n >> 3] = static_cast<uint8_t>(d.flags[n >> 3] & ~(1u << (n & 7)));
}
inline uint32_t RyMtlAlphaMode(const RYMTL& m) { return (m.stateA >> RY_MTL_A_ALPHA_SHIFT) & 15u; }
inline void RyMtlSetAlphaMode(RYMTL& m, uint32_t mode)
{
    m.stateA = (m.stateA & ~(15u << RY_MTL_A_ALPHA_SHIFT)) | ((mode & 15u) << RY_MTL_A_ALPHA_SHIFT);
}
// The 16-bit texture ids that texture-animation channels 5 to 9 set
// (channel 10 sets the same one as 5): index 0 to 4.
inline int16_t* RyMtlAnimParam(RYMTL& m, int index)
{
    int16_t* ids[5] = {&m.desc.specularMapTID, &m.desc.normalMapTID, &m.desc.envMapCubicTID,
                       &m.desc.shineMapPS2TID, &m.desc.envMapPS2TID};
    return ids[index < 0 || index > 4 ? 0 : index];
}
inline uint32_t RyMtlTextureMode(const RYMTL& m) { return (m.stateA >> RY_MTL_A_TEXMODE_SHIFT) & 7u; }

// The pool: allocated once at start-up, every record set up by RyMtlInit.
struct RyMtlPool {
    RYMTL* records = nullptr;
    int32_t count = 0;
};
extern RyMtlPool ryMtlPool;
// Points the pool at count records and puts each into the empty state.
void RyMtlPoolSet(RYMTL* records, int32_t count);

// The layer quick-font materials are created in.
constexpr uint8_t RY_MTL_LAYER_TEXT = 1;

extern uint8_t ryMtlDefaultLayer;
extern int32_t ryScreenCopyTexId;
extern int32_t ryShaderLevel;         // 1 to 6
extern uint32_t ryShaderOptionFlags;  // bit 5 keeps the full shader request flags
extern uint8_t ryDepthVariantSwitch;
extern uint8_t ryMtlReferenceLevel;   // written by the shader selection

// The depth-variant cache: 8 rows of 19 shader ids, 0x7FFFFFFF = empty.
constexpr int32_t RY_MTL_VARIANT_EMPTY = 0x7FFFFFFF;
struct RyMtlVariantCache {
    int32_t cells[8 * 19];
    uint8_t invalid = 1;
};
extern RyMtlVariantCache ryMtlVariantCache;

// Takes count free records, gives each the creation defaults and returns the
// last one; null when the pool has no free record (or count < 1). listed
// non-zero queues each for a display-list record.
RYMTL* RyMtlCreate(int32_t count, uint8_t layer, int32_t listed, uint16_t order);
RYMTL* RyMtlCreateBlend(int32_t count, uint8_t layer);
RYMTL* RyMtlCreateEx(int32_t count, uint8_t layer, uint16_t order, int32_t listed);
RYMTL* RyMtlCreateDefault(int32_t count);
RYMTL* RyMtlCreatePlain(int32_t count, uint8_t layer);
RYMTL* RyMtlCreatePlainDefault(int32_t count);
// Puts a record into the empty state.
void RyMtlInit(RYMTL* mtl);
// Re-derives the draw opcode, the textured byte and the shaders.
void RyMtlUpdate(RYMTL* mtl);
// The update's last step: drops the material's shader references and fetches
// its main and velocity-pass shader objects.
void RyMtlFetchShaders(RYMTL* mtl);
// Stores mtl in *slot and points it at the current screen-copy texture.
void RyMtlBind(RYMTL** slot, RYMTL* mtl);
// Gives the record back to the pool (its display-list registration is dropped
// at the next queue processing).
void RyMtlRelease(RYMTL* mtl);

// Attribute readers of the scene reader: one byte per field through
// RyArchiveRead; the scene file's version is the archive's innermost one. A
// short archive leaves the missing fields 0.
void RyMtlDescReadBits(uint32_t* word, RyArchive* archive);
void RyMtlDescReadFlags(uint8_t flags[8], RyArchive* archive);
void RyMtlDescReadLayer(RYMTLTEXLAYER* layer, RyArchive* archive);
void RyMtlReadStateBits(RYMTL* mtl, RyArchive* archive);

// Reads the texture stored in the rest of an open engine file; its id, or -1.
int RyTexReadFile(void* unused, uint32_t fileHandle, int flags);

// The material record under its older name.
using RyMaterial = RYMTL;
