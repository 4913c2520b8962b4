/*
 * Finds or makes the shader object for a filtered material description. A request becomes a key
 * and hash; a table entry matching both is shared, otherwise a free slot is emptied and built from
 * generated source. Reference counts decide which slots are free, and an unreferenced object can
 * still be found until its slot is reused.
 */
#include "ry2api/shaderbuilder/d3d/ryshadermanager_pc.h"

#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/shaderbuilder/ShaderObjectKey.h"
#include "ry2api/shaderbuilder/d3d/ryshadergenerate_pc.h"
#include "ry2api/shaderbuilder/d3d/ryshaderobject_pc.h"

#include "Pellum/Win32Time.h"

#include <cstring>


namespace {

bool Bit(uint32_t word, unsigned n) { return (word >> n) & 1u; }

float Seconds(const LARGE_INTEGER& a, const LARGE_INTEGER& b)
{
    LARGE_INTEGER f{};
    QueryPerformanceFrequency(&f);
    const auto value = [](const LARGE_INTEGER& v) {
        return float(uint32_t(v.HighPart)) * 4294967296.0f + float(v.LowPart);
    };
    const float freq = value(f);
    // A zero frequency yields 0 seconds instead of a division by zero.
    return freq > 0.0f ? (value(b) - value(a)) / freq : 0.0f;
}

} // namespace

// Fills an emptied slot; a non-null times must hold two floats, generation seconds first and
// object creation seconds second.
bool BuildShader(RyShaderManagerPC* manager, const ShaderMtlDescFilter& filter, uint8_t variant,
                 RyShaderObjectPC* object, int32_t slot, float* times)
{
    ShaderObjectKey key;
    uint32_t hash = 0;
    key.Compute(&hash, filter, variant);
    // The full key stays in the object because GetShader compares it after the hash matches.
    std::memcpy(object->key, key.bytes, sizeof object->key);

    LARGE_INTEGER t0{}, t1{}, t2{};
    QueryPerformanceCounter(&t0);
    RyShaderSources sources{};
    RyShaderGenerateSources(manager, filter, variant, &sources);
    QueryPerformanceCounter(&t1);
    if (times)
        times[0] = Seconds(t0, t1);
    RyShaderObjectPC::Create(object, &hash, slot, sources.vertexText, sources.vertexLength, sources.pixelText,
                             sources.pixelLength, RyShaderBuilderLevel(manager));
    QueryPerformanceCounter(&t2);
    if (times)
        times[1] = Seconds(t1, t2);

    const uint32_t B = RyMtlDescFeatureB(*filter.desc);
    // Only the low seven bits are rebuilt; higher bits survive. A shadow pass with no other output
    // gives 0x20, since it keeps bits 0 and 2 clear.
    uint32_t f = object->flags & ~0x7Fu;
    f |= uint32_t(!filter.shadowPass) << 0;
    f |= uint32_t(filter.normalOutput != 0) << 1;
    f |= uint32_t(!filter.shadowPass && Bit(B, 24)) << 2;
    f |= uint32_t(filter.deferred != 0) << 3;
    f |= uint32_t(filter.depthOutput != 0) << 4;
    f |= uint32_t(filter.shadowPass != 0) << 5;
    f |= uint32_t(filter.alphaOutput != 0) << 6;
    object->flags = f;
    return true;
}

RyShaderObjectPC* GetShader(RyShaderManagerPC* manager, RYMTLDESC* desc, RYMTL* material, uint32_t requestFlags,
                            int32_t extra, uint8_t variant, float* times, int32_t* created)
{
    if (!manager || !desc || !manager->objects)
        return nullptr;
    // Must precede the filter and key, so that descriptions differing only in features the level
    // drops share one object.
    manager->AdjustDesc(desc, material);
    const ShaderMtlDescFilter filter(desc, material, requestFlags, extra);
    ShaderObjectKey key;
    uint32_t hash = 0;
    key.Compute(&hash, filter, variant);
    if (RyMtlDescBlendOp(*desc, 1) == RY_REMOVED_BLEND)
        return nullptr;

    RyShaderObjectPC* objects = manager->objects;
    // Emptied slots carry hash 0, so a zero hash is not searched for. A match with no references
    // left is revived without a rebuild.
    if (hash != 0)
        for (int32_t i = 0; i < RY_SHADER_OBJECTS; ++i)
            if (objects[i].keyHash == hash && std::memcmp(objects[i].key, key.bytes, sizeof key.bytes) == 0) {
                ++objects[i].refCount;
                return &objects[i];
            }

    int32_t slot = -1;
    // Slots above the cursor are tried first, then those below. With cursor 5, slots 6 and up in
    // use and slot 2 free, the second loop picks 2.
    for (int32_t i = manager->cursor + 1; i < RY_SHADER_OBJECTS && slot < 0; ++i)
        if (objects[i].refCount <= 0)
            slot = i;
    if (slot < 0 && manager->cursor >= 1)
        for (int32_t i = 0; i < manager->cursor && slot < 0; ++i)
            if (objects[i].refCount <= 0)
                slot = i;
    if (slot < 0)
        return nullptr;
    manager->cursor = slot;

    RyShaderObjectPC* object = &objects[slot];
    // Otherwise current would still name an object whose shaders are released next.
    if (manager->current == object)
        manager->current = nullptr;
    RyShaderObjectReleaseShaders(object);
    object->keyHash = 0;
    object->refCount = 0;
    object->id = -1;

    BuildShader(manager, filter, variant, object, slot, times);
    if (created)
        ++*created;
    // The caller's reference, matching the one added when an object is shared.
    ++object->refCount;
    return object;
}

RyShaderEntry* RyShaderRequest(RyShaderTable*, const RYMTLDESC* desc, RYMTL* mtl, uint32_t flags)
{
    // The description is the material's own; the level adjustment changes it in place.
    return GetShader(ryShaderManager, const_cast<RYMTLDESC*>(desc), mtl, flags, 0, 0, nullptr, nullptr);
}

bool RyShaderHasSemantic(const RyShaderEntry* shader, uint32_t semantic)
{
    if (!shader || semantic >= uint32_t(RY_UNIFORM_COUNT))
        return false;
    // Bounds the walk even if the links form a loop.
    int guard = 0;
    for (const RyShaderUniformSlot* s = shader->usedUniforms; s && guard < RY_UNIFORM_COUNT; s = s->next, ++guard)
        if (RySlotUniformId(*s) == semantic)
            return true;
    return false;
}
