#pragma once

// The shader objects as materials and the render core see them: the table of
// 2000 objects (a material's shader id is an index into it; 0 is reserved),
// each object's per-uniform register slots, and the request of a material's
// shader. The manager that fills the table is in the shader builder's unit.

#include <cstdint>

struct RYMTLDESC;
struct RYMTL;

namespace Tevra {
class IDirect3DVertexShader9;
class IDirect3DPixelShader9;
class ID3DXConstantTable;
} // namespace Tevra

constexpr int32_t RY_SHADER_OBJECTS = 2000;
// The highest id a material can hold; ids 1 to 1999 name objects.
constexpr int32_t RY_SHADER_MAX_ID = RY_SHADER_OBJECTS - 1;
constexpr int32_t RY_UNIFORM_COUNT = 149;

// Kinds and stages of a slot's packed word.
enum : uint32_t {
    RY_UNIFORM_KIND_NONE = 0,
    RY_UNIFORM_KIND_SCALAR = 1,
    RY_UNIFORM_KIND_VECTOR = 2,
    RY_UNIFORM_KIND_MATRIX = 3,
    RY_UNIFORM_KIND_SAMPLER = 4,
    RY_UNIFORM_STAGE_VERTEX = 1,
    RY_UNIFORM_STAGE_PIXEL = 2,
};
// Vertex-texture samplers are numbered from here.
constexpr int32_t RY_VERTEX_SAMPLER_BASE = 257;

// One uniform's registers in one shader object. The packed word holds the
// register count (bits 0-7), element count (8-15), uniform id (16-25), kind
// (26-28) and stage (29-31).
struct RyShaderUniformSlot {
    int16_t reg;       // -1: not used by the object
    uint16_t reserved; // always 0
    uint32_t packed;
    RyShaderUniformSlot* next; // the next used slot, by register
};
inline uint32_t RySlotRegisterCount(const RyShaderUniformSlot& s) { return s.packed & 0xFFu; }
inline uint32_t RySlotElementCount(const RyShaderUniformSlot& s) { return (s.packed >> 8) & 0xFFu; }
inline uint32_t RySlotUniformId(const RyShaderUniformSlot& s) { return (s.packed >> 16) & 0x3FFu; }
inline uint32_t RySlotKind(const RyShaderUniformSlot& s) { return (s.packed >> 26) & 7u; }
inline uint32_t RySlotStage(const RyShaderUniformSlot& s) { return (s.packed >> 29) & 7u; }
inline uint32_t RySlotPack(uint32_t registers, uint32_t elements, uint32_t id, uint32_t kind, uint32_t stage)
{
    return (registers & 0xFFu) | (elements & 0xFFu) << 8 | (id & 0x3FFu) << 16 | (kind & 7u) << 26 |
           (stage & 7u) << 29;
}
// Puts a slot into the unused state.
inline void RySlotReset(RyShaderUniformSlot& s, uint32_t id)
{
    s.reg = -1;
    s.reserved = 0;
    s.packed = RySlotPack(0, 0, id, 0, 0);
    s.next = nullptr;
}

// Object flag bits.
enum : uint32_t {
    RY_SHADER_FLAG_COLOUR = 1u << 0,    // not a shadow pass
    RY_SHADER_FLAG_NORMAL = 1u << 1,    // writes the normal target
    RY_SHADER_FLAG_B24 = 1u << 2,
    RY_SHADER_FLAG_DEFERRED = 1u << 3,
    RY_SHADER_FLAG_DEPTH = 1u << 4,     // writes the depth target
    RY_SHADER_FLAG_SHADOW = 1u << 5,
    RY_SHADER_FLAG_ALPHA = 1u << 6,     // copies alpha into the other targets
    RY_SHADER_FLAG_AMBIENT = 1u << 7,   // has an ambient colour constant
    RY_SHADER_FLAG_GLOW = 1u << 8,      // has an incandescent glow constant
};

struct RyShaderObjectPC {
    int32_t id; // the slot index while filled, -1 while empty
    union {     // holders; a slot with refCount <= 0 may be reused
        int32_t refCount;
        int32_t refs;
    };
    uint32_t keyHash; // 0: none
    RyShaderUniformSlot* usedUniforms;
    int32_t objectLevel; // 6
    int32_t reserved;    // 0
    union {
        uint32_t flags;
        uint32_t outputFlags;
    };
    RyShaderUniformSlot slots[RY_UNIFORM_COUNT];
    Tevra::IDirect3DVertexShader9* vertexShader;
    Tevra::IDirect3DPixelShader9* pixelShader;
    // The full key record the hash was made from: a hash collision must not
    // share a wrong shader.
    uint8_t key[107];

    // Filling and drawing, in the shader builder's unit.
    // Fills object as shader id from the two texts (pixelText may be null):
    // taken from the shader cache or compiled (and then cached).
    static void Create(RyShaderObjectPC* object, const uint32_t* hash, int32_t id, const char* vertexText,
                       int32_t vertexLength, const char* pixelText, int32_t pixelLength, int32_t level);
    // Records the register of every uniform the tables know (either may be null).
    static void BindConstants(RyShaderObjectPC* object, Tevra::ID3DXConstantTable* vertexTable,
                              Tevra::ID3DXConstantTable* pixelTable);
    // Sets every uniform of the object's used list that depends on the material.
    static void SetMaterialUniforms(const RyShaderObjectPC* object, const RYMTL* material);
};
using RyShaderEntry = RyShaderObjectPC;

// Puts an object into the empty state (no shaders are released).
void RyShaderObjectReset(RyShaderObjectPC* object);

struct RyShaderTable {
    RyShaderObjectPC entries[RY_SHADER_OBJECTS]; // by id
};
inline RyShaderTable ryShaderTable;

// Drops one reference of the object an id names; ids outside 1-1999 are ignored.
inline void RyShaderRelease(int32_t id)
{
    if (id >= 1 && id <= RY_SHADER_MAX_ID) --ryShaderTable.entries[id].refCount;
}

// The uniform id of the environment rotation matrix.
constexpr uint32_t RY_SEMANTIC_MTXENVROTATION = 107;
// The uniform id of the world-to-shadow-map matrix of shadow receivers.
constexpr uint32_t RY_SEMANTIC_MTXLIGHTROTATION = 76;
// The key byte set when the object's programs receive the forward shadow map
// (the matrix above is a fixed uniform, so no slot records it).
constexpr uint32_t RY_SHADER_KEY_SHADOW_RECEIVE = 47;
inline bool RyShaderReceivesShadow(const RyShaderObjectPC* object)
{
    return object && object->key[RY_SHADER_KEY_SHADOW_RECEIVE] != 0;
}

// The shader object for a material description and request flags, with one
// reference added; null when none can be made. The same service as the
// manager's GetShader with no extra word, variant, times or counter.
RyShaderEntry* RyShaderRequest(RyShaderTable* table, const RYMTLDESC* desc, RYMTL* mtl, uint32_t flags);
// Whether the object's shaders use the uniform.
bool RyShaderHasSemantic(const RyShaderEntry* shader, uint32_t semantic);
