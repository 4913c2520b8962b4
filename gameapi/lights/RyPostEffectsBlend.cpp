/*
 * Blends blocks of post-effect parameters by weight, driven by one table of field rules per effect
 * type. Both routes, many records sampled at a point and two blocks mixed by a factor, feed an
 * Accumulator through Add and turn it into a block with Finish. Clear prepares the destination
 * first, and Disable takes the place of Finish when nothing contributed. A type number from 0 to 9
 * selects the rule table, the block inside a record and the bit in the masks, so these three
 * orderings must agree.
 */
#include "gameapi/lights/RyPostEffectsBlend.h"

#include "gameapi/editor/EdClassRegistry.h"
#include "gameapi/lights/PostEffectObjects.h"

#include <cmath>
#include <cstddef>
#include <cstring>

namespace {

// How a field is combined.
enum Kind : uint8_t {
    kAverage,   // weighted sum / total
    kPad,       // weighted sum, the missing weight filled with the neutral value (divided above 1)
    kSum,       // weighted sum, never divided
    kMax,       // integer maximum
    kMin,       // integer minimum, starting from the neutral value
    kOr,        // 32-bit flag word
    kOrByte,    // flag byte
    kIntAverage, // integer average: each weighted term and the quotient truncated
    kFogColour, // bytes 0 to 2 averaged as channels, the high byte 255
};

// The offset is in bytes from the start of the parameter block. The neutral value is read by kPad
// and kMin and ignored by the other kinds.
struct Rule {
    uint16_t offset;
    uint8_t kind;
    float neutral;
};

#define RULE(T, field, kind, neutral) Rule{uint16_t(offsetof(T, field)), kind, neutral}
// Addresses the i-th of a run of 4-byte values starting at the field, so it relies on the members
// after the field being contiguous and of that size.
#define RULE_AT(T, field, i, kind) Rule{uint16_t(offsetof(T, field) + 4 * (i)), kind, 0.0f}

using Bloom = RyBloomParameters;
// The two padded fields with neutral 1 drift towards 1 as weight drops: a threshold of 0.2 at
// weight 0.5 gives 0.1 + 0.5 = 0.6. The averaged fields keep the source's own value at any
// positive weight.
const Rule kBloom[] = {
    RULE(Bloom, startAngle, kAverage, 0),        RULE(Bloom, minIntensity, kAverage, 0),
    RULE(Bloom, endAngle, kAverage, 0),          RULE(Bloom, maxIntensity, kAverage, 0),
    RULE(Bloom, bloomFactor, kPad, 0),           RULE(Bloom, hideOriginal, kOr, 0),
    RULE(Bloom, fragmentGlowFactor, kAverage, 0), RULE(Bloom, threshold, kPad, 1),
    RULE(Bloom, sourceAvailable, kOr, 0),        RULE_AT(Bloom, sourceDirection, 0, kAverage),
    RULE_AT(Bloom, sourceDirection, 1, kAverage), RULE_AT(Bloom, sourceDirection, 2, kAverage),
    RULE(Bloom, sourceInnerRadius, kAverage, 0), RULE(Bloom, sourceInnerIntensity, kAverage, 0),
    RULE(Bloom, sourceOuterRadius, kAverage, 0), RULE(Bloom, sourceOuterIntensity, kAverage, 0),
    RULE(Bloom, sourceFalloffPower, kAverage, 0), RULE(Bloom, intensity, kPad, 1),
};

using Dof = RYDOFPARAMETERS;
// An fStop of 32 from a single source at weight 0.5 becomes 16 + 0.5 * 64 = 48. The integers and
// the flag byte are not scaled by weight, so a faint source affects them as much as a strong one.
const Rule kDof[] = {
    RULE(Dof, fStop, kPad, 64),       RULE(Dof, focalLength, kAverage, 0), RULE(Dof, focalPlane, kAverage, 0),
    RULE(Dof, blurPasses, kMax, 0),   RULE(Dof, technique, kMin, 1),       RULE(Dof, flag, kOrByte, 0),
};

using Exposure = RYEXPOSURECONTROLPARAMETERS;
const Rule kExposure[] = {
    RULE(Exposure, maxExposure, kPad, 1),        RULE(Exposure, minExposure, kPad, 1),
    RULE(Exposure, idealLuminance, kAverage, 0), RULE(Exposure, brightAdaptSpeed, kAverage, 0),
    RULE(Exposure, darkAdaptSpeed, kAverage, 0), RULE(Exposure, contrastControl, kAverage, 0),
};

using Colour = RYPROCESSCOLOURPARAMETERS;
// The three colour-balance fields rest at 0.5, not 0 or 1. With cyanRed at 1 and weight 0.5 the
// result is 0.5 + 0.25 = 0.75.
const Rule kColour[] = {
    RULE(Colour, brightness, kPad, 1),      RULE(Colour, contrast, kPad, 1),
    RULE(Colour, saturation, kPad, 1),      RULE(Colour, gamma, kPad, 1),
    RULE(Colour, cyanRed, kPad, 0.5f),      RULE(Colour, magentaGreen, kPad, 0.5f),
    RULE(Colour, yellowBlue, kPad, 0.5f),   RULE(Colour, filmGrainNoise, kPad, 0),
    RULE(Colour, filmGrainBoost, kPad, 0),  RULE(Colour, filmGrainSize, kAverage, 0),
    RULE(Colour, gain, kPad, 1),            RULE(Colour, flag, kOrByte, 0),
};

using Ssao = RYSSAOPARAMETERS;
// Every field is averaged, so a lone source gives its full values however small its weight; this
// effect does not fade with distance.
const Rule kSsao[] = {
    RULE(Ssao, traceRadius, kAverage, 0),      RULE(Ssao, linearAttenuation, kAverage, 0),
    RULE(Ssao, contrast, kAverage, 0),         RULE(Ssao, angleBias, kAverage, 0),
    RULE(Ssao, farFalloffStart, kAverage, 0),  RULE(Ssao, farFalloffRange, kAverage, 0),
    RULE(Ssao, nearFalloffStart, kAverage, 0), RULE(Ssao, nearFalloffRange, kAverage, 0),
};

using Ring = RyRingEffectParams;
// The 22 floats from the glass scroll speed on; the 16th is only summed.
const Rule kRing[] = {
    RULE_AT(Ring, glassScrollSpeed, 0, kAverage),  RULE_AT(Ring, glassScrollSpeed, 1, kAverage),
    RULE_AT(Ring, glassScrollSpeed, 2, kAverage),  RULE_AT(Ring, glassScrollSpeed, 3, kAverage),
    RULE_AT(Ring, glassScrollSpeed, 4, kAverage),  RULE_AT(Ring, glassScrollSpeed, 5, kAverage),
    RULE_AT(Ring, glassScrollSpeed, 6, kAverage),  RULE_AT(Ring, glassScrollSpeed, 7, kAverage),
    RULE_AT(Ring, glassScrollSpeed, 8, kAverage),  RULE_AT(Ring, glassScrollSpeed, 9, kAverage),
    RULE_AT(Ring, glassScrollSpeed, 10, kAverage), RULE_AT(Ring, glassScrollSpeed, 11, kAverage),
    RULE_AT(Ring, glassScrollSpeed, 12, kAverage), RULE_AT(Ring, glassScrollSpeed, 13, kAverage),
    RULE_AT(Ring, glassScrollSpeed, 14, kAverage), RULE_AT(Ring, glassScrollSpeed, 15, kSum),
    RULE_AT(Ring, glassScrollSpeed, 16, kAverage), RULE_AT(Ring, glassScrollSpeed, 17, kAverage),
    RULE_AT(Ring, glassScrollSpeed, 18, kAverage), RULE_AT(Ring, glassScrollSpeed, 19, kAverage),
    RULE_AT(Ring, glassScrollSpeed, 20, kAverage), RULE_AT(Ring, glassScrollSpeed, 21, kAverage),
    RULE(Ring, numAccumTextures, kMax, 0),
};
// The indexed entries of kRing name no fields, so these checks tie index 15, the summed one, and
// index 21, the last float, to their members. A member inserted between them would otherwise shift
// the rules onto the wrong fields.
static_assert(offsetof(Ring, dirSelectMaxTime) == offsetof(Ring, glassScrollSpeed) + 15 * 4);
static_assert(offsetof(Ring, colourScaleMax) == offsetof(Ring, glassScrollSpeed) + 21 * 4);

using Fog = RYFOGPARAMS;
// The first near and far distances are averaged and keep their value at low weight, while the
// second pair and the density are padded with 0 and shrink with it.
const Rule kFog[] = {
    RULE(Fog, colour, kFogColour, 0), RULE(Fog, fogNear, kAverage, 0),   RULE(Fog, fogFar, kAverage, 0),
    RULE(Fog, density, kPad, 0),      RULE(Fog, height, kAverage, 0),    RULE(Fog, multiplier, kAverage, 0),
    RULE(Fog, fogNear2, kPad, 0),     RULE(Fog, fogFar2, kPad, 0),
};

using Lens = RYLENSFILTERPARAMETERS;
const Rule kLens[] = {RULE(Lens, barrelDistortion, kPad, 0)};

using Blur = RYACCUMULATIONMOTIONBLURPARAMETERS;
// The two enabling bytes of this block have no rule here; the sampling loop copies them from the
// source itself.
const Rule kBlur[] = {
    RULE(Blur, samplesPerFrame, kIntAverage, 0), RULE(Blur, centreBias, kAverage, 0),
    RULE(Blur, shutterTime, kAverage, 0),        RULE(Blur, word, kIntAverage, 0),
};

using Water = RYWATERDISTORTIONPARAMETERS;
const Rule kWater[] = {
    RULE(Water, sinScaleX, kPad, 0), RULE(Water, sinScaleY, kPad, 0),        RULE(Water, cosScaleX, kPad, 0),
    RULE(Water, cosScaleY, kPad, 0), RULE(Water, cameraUpperBound, kPad, 0),
};

#undef RULE
#undef RULE_AT

constexpr int32_t kMotionBlurType = 8;
constexpr int32_t kRingType = 5;
// Sizes the arrays in Accumulator. The longest table, kRing, has 23 rules; Add and Finish stop at
// this limit, so rules past it would be dropped without any error.
constexpr int32_t kMaxRules = 24;

// What the shared code needs to treat a block as raw bytes: its field rules, its size for
// clearing, the class pointer to restore and the byte that decides whether a record counts.
struct TypeRules {
    const Rule* rules;
    int32_t count;
    uint32_t size;
    const RyPostFxClass* cls;
    // The byte that enables a region's block; for motion blur the second one.
    uint16_t enabledAt;
};

#define TYPE(T, table, enabled) \
    TypeRules{table, int32_t(sizeof table / sizeof table[0]), uint32_t(sizeof(T)), &T::kClass, uint16_t(enabled)}
#define HEAD_ENABLED(T) (offsetof(T, head) + offsetof(RyPostEffectParam, enabled))
// Indexed by type number, so the order must match the cases in Block. Motion blur names its flag
// byte instead of the head's enabled byte.
const TypeRules kTypes[kRyPostEffectTypes] = {
    TYPE(Bloom, kBloom, HEAD_ENABLED(Bloom)),    TYPE(Dof, kDof, HEAD_ENABLED(Dof)),
    TYPE(Exposure, kExposure, HEAD_ENABLED(Exposure)), TYPE(Colour, kColour, HEAD_ENABLED(Colour)),
    TYPE(Ssao, kSsao, HEAD_ENABLED(Ssao)),       TYPE(Ring, kRing, HEAD_ENABLED(Ring)),
    TYPE(Fog, kFog, HEAD_ENABLED(Fog)),          TYPE(Lens, kLens, HEAD_ENABLED(Lens)),
    TYPE(Blur, kBlur, offsetof(Blur, flag)),     TYPE(Water, kWater, HEAD_ENABLED(Water)),
};
#undef TYPE
#undef HEAD_ENABLED

// The four load and store helpers go through memcpy because the blocks are handled as bytes; this
// avoids aliasing and alignment problems.
float LoadF(const uint8_t* b, uint32_t at)
{
    float v;
    std::memcpy(&v, b + at, 4);
    return v;
}
int32_t LoadI(const uint8_t* b, uint32_t at)
{
    int32_t v;
    std::memcpy(&v, b + at, 4);
    return v;
}
void StoreF(uint8_t* b, uint32_t at, float v)
{
    std::memcpy(b + at, &v, 4);
}
void StoreI(uint8_t* b, uint32_t at, int32_t v)
{
    std::memcpy(b + at, &v, 4);
}


// The running combination of one type's blocks.
struct Accumulator {
    // The total is the sum of the weights added so far, and any tells the first source from later
    // ones. Entries of sum and value are matched to rules by table index; channel serves the
    // single fog colour rule.
    float total = 0.0f;
    bool any = false;
    float sum[kMaxRules] = {};
    float channel[3] = {};
    int32_t value[kMaxRules] = {};
};

// Adds one source block at weight w. Callers have already dropped disabled sources and weights
// that are not positive, which matters because maxima, minima and flags ignore w.
void Add(const TypeRules& t, Accumulator& acc, const uint8_t* src, float w)
{
    for (int32_t r = 0; r < t.count && r < kMaxRules; ++r) {
        const Rule& rule = t.rules[r];
        switch (rule.kind) {
        case kAverage:
        case kPad:
        case kSum: acc.sum[r] += w * LoadF(src, rule.offset); break;
        // Truncates each term before summing, so the order of rounding is part of the result: 5 at
        // 0.5 and 7 at 0.25 add 2 and 1, not 2.5 and 1.75.
        case kIntAverage: acc.sum[r] += float(EdFloatToInt32(w * float(LoadI(src, rule.offset)))); break;
        case kMax: {
            const int32_t v = LoadI(src, rule.offset);
            // The first source replaces the initial 0, so a set of negative values still yields
            // its own maximum: -5 and -3 give -3.
            acc.value[r] = !acc.any || v > acc.value[r] ? v : acc.value[r];
            break;
        }
        case kMin: {
            // Unlike the maximum, the first source competes with the neutral value. With neutral
            // 1, inputs 2 and 3 give 1, while 0 and 3 give 0.
            const int32_t start = acc.any ? acc.value[r] : int32_t(rule.neutral);
            const int32_t v = LoadI(src, rule.offset);
            acc.value[r] = v < start ? v : start;
            break;
        }
        case kOr: acc.value[r] |= LoadI(src, rule.offset); break;
        case kOrByte: acc.value[r] |= src[rule.offset]; break;
        case kFogColour: {
            // The source's high byte is not read; Finish supplies a fixed one.
            const uint32_t c = uint32_t(LoadI(src, rule.offset));
            for (int ch = 0; ch < 3; ++ch)
                acc.channel[ch] += float((c >> (8 * ch)) & 0xFFu) / 255.0f * w;
            break;
        }
        }
    }
    // Updated after the loop because the maximum and minimum cases need to know whether an earlier
    // source was added.
    acc.total += w;
    acc.any = true;
}

// Writes the normalised fields into a zero-filled block.
void Finish(const TypeRules& t, const Accumulator& acc, uint8_t* dst)
{
    // Must be above 0, since several kinds divide by it; both callers check this before calling.
    const float total = acc.total;
    for (int32_t r = 0; r < t.count && r < kMaxRules; ++r) {
        const Rule& rule = t.rules[r];
        switch (rule.kind) {
        case kAverage: StoreF(dst, rule.offset, acc.sum[r] / total); break;
        // Up to a total of 1 the missing share comes from the neutral value: 4 at weight 0.25 with
        // neutral 1 gives 1 + 0.75 = 1.75. Above 1 it becomes a plain average, so overlapping
        // sources do not overshoot.
        case kPad:
            StoreF(dst, rule.offset,
                   total <= 1.0f ? acc.sum[r] + (1.0f - total) * rule.neutral : acc.sum[r] / total);
            break;
        case kSum: StoreF(dst, rule.offset, acc.sum[r]); break;
        case kIntAverage: StoreI(dst, rule.offset, EdFloatToInt32(acc.sum[r] / total)); break;
        case kMax:
        case kMin:
        case kOr: StoreI(dst, rule.offset, acc.value[r]); break;
        case kOrByte: dst[rule.offset] = uint8_t(acc.value[r]); break;
        case kFogColour: {
            // Scaling by 255.99 before truncation lets a full channel return as 255 and keeps
            // rounding error from losing a step. A channel of 255 at half of the total weight
            // gives 127.995, stored as 127.
            uint32_t c = 0xFF000000u;
            for (int ch = 0; ch < 3; ++ch)
                c |= (uint32_t(EdFloatToInt32(acc.channel[ch] * 255.99f / total)) & 0xFFu) << (8 * ch);
            StoreI(dst, rule.offset, int32_t(c));
            break;
        }
        }
    }
}

// Maps a type number to its block within a record, and gives null outside 0 to 9. Callers stay in
// range and use the result unchecked.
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

const uint8_t* Bytes(const RyPostEffectSet& s, int32_t type)
{
    // The cast only lets Block serve const records too; the result is const again, so nothing is
    // written through it.
    return reinterpret_cast<const uint8_t*>(Block(const_cast<RyPostEffectSet&>(s), type));
}

// A cleared block of the type: zero-filled with its class, the depth of
// field's technique at 1.
void Clear(int32_t type, uint8_t* block)
{
    // Zeroing also clears the enabled byte, so a cleared block counts as off until a caller turns
    // it on. The class pointer must be set after the memset, which would wipe it.
    const TypeRules& t = kTypes[type];
    std::memset(block, 0, t.size);
    reinterpret_cast<RyPostEffectParam*>(block)->cls = t.cls;
    if (type == 1)
        reinterpret_cast<RYDOFPARAMETERS*>(block)->technique = 1;
}

// A block no source reached: disabled, the ring effect's scales at rest.
void Disable(int32_t type, uint8_t* block)
{
    // Expects a block that Clear has prepared. Other fields are left as they are, so padded fields
    // of a disabled block hold 0 and not their neutral value.
    reinterpret_cast<RyPostEffectParam*>(block)->enabled = 0;
    if (type == kMotionBlurType)
        reinterpret_cast<RYACCUMULATIONMOTIONBLURPARAMETERS*>(block)->flag = 0;
    if (type == kRingType) {
        auto* ring = reinterpret_cast<RyRingEffectParams*>(block);
        ring->glassMapScale = 0.0f;
        ring->smearColourScale = 1.0f;
        ring->blurLodScale = 0.0f;
        ring->normalScale = 0.0f;
        ring->tangentScale = 0.0f;
    }
}

// The type number must be the one that belongs to T, because Clear writes that type's size into a
// buffer of sizeof(T) bytes.
template <class T>
T* BlendPair(int32_t type, T* out, const T* a, const T* b, float t)
{
    if (!out)
        return out;
    t = t > 1.0f ? 1.0f : t > 0.0f ? t : 0.0f; // NaN counts as 0
    const TypeRules& rules = kTypes[type];
    // Built in a local buffer and copied out last, so out may be the same block as a or b without
    // destroying an input before it is read.
    alignas(T) uint8_t result[sizeof(T)];
    Clear(type, result);
    Accumulator acc;
    const T* sides[2] = {a, b};
    const float weights[2] = {1.0f - t, t};
    for (int i = 0; i < 2; ++i) {
        const T* s = sides[i];
        // A side at weight 0 is skipped entirely. At t = 0, for example, b would otherwise still
        // pass its flags and integer maxima into the result.
        if (!s || !s->head.enabled || !(weights[i] > 0.0f))
            continue;
        Add(rules, acc, reinterpret_cast<const uint8_t*>(s), weights[i]);
    }
    if (acc.any && acc.total > 0.0f) {
        Finish(rules, acc, result);
        reinterpret_cast<RyPostEffectParam*>(result)->enabled = 1;
    } else {
        Disable(type, result);
    }
    std::memcpy(static_cast<void*>(out), result, sizeof(T));
    return out;
}

} // namespace

float RyPostEffectWeight(const RyPostEffectSet& o, const float p[3])
{
    if (!o.enabled || !p)
        return 0.0f;
    const float dx = p[0] - o.position[0], dy = p[1] - o.position[1], dz = p[2] - o.position[2];
    const float d2 = dx * dx + dy * dy + dz * dz;
    // The negated comparison also turns a NaN distance into weight 0.
    if (!(d2 < o.outerRadius * o.outerRadius))
        return 0.0f;
    // Runs before the division below, so with equal radii a point inside gets 1 here and never
    // reaches a division by zero.
    if (d2 <= o.innerRadius * o.innerRadius)
        return 1.0f;
    // The square root is needed only in the band between the radii. With radii 4 and 8, distance 6
    // gives 1 - 2/4 = 0.5 and distance 7 gives 0.25.
    return 1.0f - (std::sqrt(d2) - o.innerRadius) / (o.outerRadius - o.innerRadius);
}

uint32_t PostEffect_SampleRecords(const RyPostEffectSet* records, const uint8_t* used, int32_t count, uint32_t mask,
                                  const float position[3], RyPostEffectSet* out)
{
    if (!out)
        return 0;
    // The output is wiped before any record is read, so out must not be one of the records. This
    // differs from the pairwise blends.
    std::memset(static_cast<void*>(out), 0, sizeof *out);
    for (int32_t type = 0; type < kRyPostEffectTypes; ++type)
        Clear(type, reinterpret_cast<uint8_t*>(Block(*out, type)));
    // With no records the function still runs to its end, so the caller gets cleared blocks and
    // the requested types go through Disable.
    if (!records || count < 0)
        count = 0;
    if (count > kRyPostEffectObjectsMax)
        count = kRyPostEffectObjectsMax;

    // One accumulator per type lets records of different types come in any order in a single pass.
    Accumulator acc[kRyPostEffectTypes];
    for (int32_t i = 0; i < count; ++i) {
        const RyPostEffectSet& r = records[i];
        // The range test on the type comes before the shift and the table lookups, which are valid
        // only for 0 to 9.
        if ((used && !used[i]) || r.type < 0 || r.type >= kRyPostEffectTypes || !(mask & (1u << r.type)))
            continue;
        const TypeRules& rules = kTypes[r.type];
        // A record has a block for every type, but just the one its type number selects is read.
        const uint8_t* src = Bytes(r, r.type);
        const float w = RyPostEffectWeight(r, position);
        if (!(w > 0.0f) || !src[rules.enabledAt])
            continue;
        RyPostEffectParam* dst = Block(*out, r.type);
        // Both motion blur bytes are copied from the source, so the last contributing record
        // decides them. Other types are simply switched on.
        if (r.type == kMotionBlurType) {
            out->motionBlur.head.enabled = r.motionBlur.head.enabled;
            out->motionBlur.flag = r.motionBlur.flag;
        } else {
            dst->enabled = 1;
        }
        Add(rules, acc[r.type], src, w);
    }

    uint32_t reached = 0;
    for (int32_t type = 0; type < kRyPostEffectTypes; ++type) {
        // A type outside the mask keeps its cleared block and does not pass through Disable, so an
        // unrequested ring block has a smearColourScale of 0, not 1.
        if (!(mask & (1u << type)))
            continue;
        uint8_t* dst = reinterpret_cast<uint8_t*>(Block(*out, type));
        if (!acc[type].any || !(acc[type].total > 0.0f)) {
            Disable(type, dst);
            continue;
        }
        // The enabled bytes set above survive the fields' normalisation.
        const uint8_t enabled = dst[offsetof(RyPostEffectParam, enabled)];
        const uint8_t second = type == kMotionBlurType ? out->motionBlur.flag : 0;
        Finish(kTypes[type], acc[type], dst);
        dst[offsetof(RyPostEffectParam, enabled)] = enabled;
        if (type == kMotionBlurType)
            out->motionBlur.flag = second;
        reached |= 1u << type;
    }
    return reached;
}

uint32_t PostEffect_Sample(const PostEffectManager* manager, uint32_t mask, const float position[3],
                           PostEffectData* out)
{
    // A null manager still clears out and returns 0, so callers can read the blocks either way.
    if (!manager)
        return PostEffect_SampleRecords(nullptr, nullptr, 0, mask, position, out);
    return PostEffect_SampleRecords(manager->records, manager->inUse, kPostEffectPoolSize, mask, position, out);
}

uint32_t RyPostEffectsBlend(const RyPostEffectSet* objects, int32_t count, const float position[3],
                            RyPostEffectSet* out)
{
    return PostEffect_SampleRecords(objects, nullptr, count, kRyPostEffectAllTypes, position, out);
}

RyBloomParameters* PostEffect_BlendBloom(RyBloomParameters* out, const RyBloomParameters* a,
                                         const RyBloomParameters* b, float t)
{
    return BlendPair(0, out, a, b, t);
}

RYDOFPARAMETERS* PostEffect_BlendDOF(RYDOFPARAMETERS* out, const RYDOFPARAMETERS* a, const RYDOFPARAMETERS* b,
                                     float t)
{
    // The minimum starts at 1 here too, so a technique of 3 on the one enabled side comes out as
    // 1.
    return BlendPair(1, out, a, b, t);
}

RYEXPOSURECONTROLPARAMETERS* PostEffect_BlendExposure(RYEXPOSURECONTROLPARAMETERS* out,
                                                      const RYEXPOSURECONTROLPARAMETERS* a,
                                                      const RYEXPOSURECONTROLPARAMETERS* b, float t)
{
    return BlendPair(2, out, a, b, t);
}

RYPROCESSCOLOURPARAMETERS* PostEffect_BlendProcessColour(RYPROCESSCOLOURPARAMETERS* out,
                                                         const RYPROCESSCOLOURPARAMETERS* a,
                                                         const RYPROCESSCOLOURPARAMETERS* b, float t)
{
    return BlendPair(3, out, a, b, t);
}

RyRingEffectParams* PostEffect_BlendRing(RyRingEffectParams* out, const RyRingEffectParams* a,
                                         const RyRingEffectParams* b, float t)
{
    // If one side is disabled, dirSelectMaxTime shrinks with the other's weight while the averaged
    // fields stay whole.
    return BlendPair(kRingType, out, a, b, t);
}

RYFOGPARAMS* PostEffect_BlendFog(RYFOGPARAMS* out, const RYFOGPARAMS* a, const RYFOGPARAMS* b, float t)
{
    return BlendPair(6, out, a, b, t);
}

RYWATERDISTORTIONPARAMETERS* PostEffect_BlendWater(RYWATERDISTORTIONPARAMETERS* out,
                                                   const RYWATERDISTORTIONPARAMETERS* a,
                                                   const RYWATERDISTORTIONPARAMETERS* b, float t)
{
    // All fields pad with 0, so against a disabled side the distortion fades out: sinScaleX of 4
    // in a at t = 0.75 gives 1.
    return BlendPair(9, out, a, b, t);
}
