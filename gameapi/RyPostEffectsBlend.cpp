/*
 * Mixes the post-effect objects around a position into one output set, one effect type after
 * another. An object's weight comes from its distance to the position, and the objects of a type
 * are then summed field by field. The field tables behind kClasses say which bytes of a block are
 * floats or colours, so the mixing works on raw memory. Block, BlockSize and kClasses are indexed
 * by the same type number and must keep the same order.
 */
#include "gameapi/RyPostEffectsBlend.h"

#include <cmath>
#include <cstring>

namespace {

// The block of a type inside a set (the types' order of RyPostEffectSet).
RyPostEffectParam* Block(RyPostEffectSet& s, int32_t type)
{
    switch (type) {
    case 0: return &s.bloom.head;
    case 1: return &s.dof.head;
    case 2: return &s.exposure.head;
    case 3: return &s.colour.head;
    case 4: return &s.ssao.head;
    case 5: return &s.ring.head;
    case 6: return &s.fog.head;
    case 7: return &s.lens.head;
    case 8: return &s.motionBlur.head;
    case 9: return &s.water.head;
    default: return nullptr;
    }
}

uint32_t BlockSize(int32_t type)
{
    static constexpr uint32_t kSizes[kRyPostEffectTypes] = {
        sizeof(RyBloomParameters),     sizeof(RYDOFPARAMETERS),     sizeof(RYEXPOSURECONTROLPARAMETERS),
        sizeof(RYPROCESSCOLOURPARAMETERS), sizeof(RYSSAOPARAMETERS), sizeof(RyRingEffectParams),
        sizeof(RYFOGPARAMS),           sizeof(RYLENSFILTERPARAMETERS), sizeof(RYACCUMULATIONMOTIONBLURPARAMETERS),
        sizeof(RYWATERDISTORTIONPARAMETERS)};
    return type >= 0 && type < kRyPostEffectTypes ? kSizes[type] : 0;
}

const RyPostFxClass* const kClasses[kRyPostEffectTypes] = {
    &RyBloomParameters::kClass,     &RYDOFPARAMETERS::kClass,     &RYEXPOSURECONTROLPARAMETERS::kClass,
    &RYPROCESSCOLOURPARAMETERS::kClass, &RYSSAOPARAMETERS::kClass, &RyRingEffectParams::kClass,
    &RYFOGPARAMS::kClass,           &RYLENSFILTERPARAMETERS::kClass, &RYACCUMULATIONMOTIONBLURPARAMETERS::kClass,
    &RYWATERDISTORTIONPARAMETERS::kClass};

} // namespace

float RyPostEffectWeight(const RyPostEffectSet& o, const float p[3])
{
    if (!o.enabled || !p)
        return 0.0f;
    const float dx = p[0] - o.position[0], dy = p[1] - o.position[1], dz = p[2] - o.position[2];
    const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    // The negated test also catches a NaN distance: d == d is false only for NaN, which then
    // weighs 0. A distance exactly equal to the inner radius weighs 1.
    if (!(d > o.innerRadius))
        return d == d ? 1.0f : 0.0f;
    // An outer radius not above the inner one gives a hard edge, and the division below never
    // meets a zero or negative divisor.
    if (!(o.outerRadius > o.innerRadius) || d >= o.outerRadius)
        return 0.0f;
    // With radii 10 and 30, a distance of 15 gives (30 - 15) / 20 = 0.75.
    return (o.outerRadius - d) / (o.outerRadius - o.innerRadius);
}

uint32_t RyPostEffectsBlend(const RyPostEffectSet* objects, int32_t count, const float position[3],
                            RyPostEffectSet* out)
{
    if (!out)
        return 0;
    if (!objects || count < 0)
        count = 0;
    // The weights array has a fixed size, so objects past the limit are ignored.
    if (count > kRyPostEffectObjectsMax)
        count = kRyPostEffectObjectsMax;
    float weights[kRyPostEffectObjectsMax] = {};
    for (int32_t i = 0; i < count; ++i)
        weights[i] = RyPostEffectWeight(objects[i], position);

    uint32_t reached = 0;
    for (int32_t type = 0; type < kRyPostEffectTypes; ++type) {
        RyPostEffectParam* dst = Block(*out, type);
        const uint32_t size = BlockSize(type);
        // The block is cleared before any object is read, so out must not be one of the objects.
        std::memset(static_cast<void*>(dst), 0, size);
        float total = 0.0f;
        int32_t heaviest = -1;
        for (int32_t i = 0; i < count; ++i) {
            if (objects[i].type != type || !(weights[i] > 0.0f))
                continue;
            total += weights[i];
            // The strict comparison keeps the lowest index when two weights are equal.
            if (heaviest < 0 || weights[i] > weights[heaviest])
                heaviest = i;
        }
        if (heaviest < 0)
            continue;
        reached |= 1u << type;
        RyPostEffectSet& source = const_cast<RyPostEffectSet&>(objects[heaviest]);
        // Fields that are neither float nor colour cannot be averaged and keep the values copied
        // here.
        std::memcpy(static_cast<void*>(dst), Block(source, type), size);
        const RyPostFxClass* cls = kClasses[type];
        // Weights 0.75 and 0.75 total 1.5, so each object counts for half. A lone weight of 0.5 is
        // not scaled up, and a value of 4 fades to 2.
        const float scale = total > 1.0f ? 1.0f / total : 1.0f;
        auto* bytes = reinterpret_cast<uint8_t*>(dst);
        for (uint32_t f = 0; f < cls->fieldCount; ++f) {
            const RyPostFxField& field = cls->fields[f];
            if (field.type != RY_POSTFX_FLOAT && field.type != RY_POSTFX_COLOUR)
                continue;
            for (uint32_t k = 0; k < field.count; ++k) {
                const uint32_t at = field.offset + 4u * k;
                // Elements that would reach past the end of the block are left alone.
                if (at + 4 > size)
                    break;
                float sum[4] = {};
                for (int32_t i = 0; i < count; ++i) {
                    if (objects[i].type != type || !(weights[i] > 0.0f))
                        continue;
                    const auto* src = reinterpret_cast<const uint8_t*>(Block(const_cast<RyPostEffectSet&>(objects[i]), type));
                    if (field.type == RY_POSTFX_FLOAT) {
                        float v;
                        std::memcpy(&v, src + at, 4);
                        sum[0] += weights[i] * v;
                    } else {
                        uint32_t c;
                        std::memcpy(&c, src + at, 4);
                        // Each byte of a colour is summed on its own, so no channel carries into
                        // its neighbour.
                        for (int ch = 0; ch < 4; ++ch)
                            sum[ch] += weights[i] * float((c >> (8 * ch)) & 0xFFu);
                    }
                }
                if (field.type == RY_POSTFX_FLOAT) {
                    const float v = sum[0] * scale;
                    std::memcpy(bytes + at, &v, 4);
                } else {
                    uint32_t c = 0;
                    for (int ch = 0; ch < 4; ++ch) {
                        float v = std::floor(sum[ch] * scale + 0.5f);
                        // Clamped before the cast, since a value above 255 would spill into the
                        // next channel and a negative float cannot be converted to unsigned.
                        v = v < 0.0f ? 0.0f : v > 255.0f ? 255.0f : v;
                        c |= uint32_t(v) << (8 * ch);
                    }
                    std::memcpy(bytes + at, &c, 4);
                }
            }
        }
    }
    return reached;
}
