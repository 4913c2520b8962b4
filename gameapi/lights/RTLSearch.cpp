// The search for the placed lights that reach a point.
#include "gameapi/lights/RTLSearch.h"

#include "ry2api/rycore/ryprofile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

// Weighs placed lights against a point and turns the survivors into values that drawing code
// reads. RTL_LightObject drives one run: it prepares the result, searches the engine's list and
// then the block, and passes the result through a replaceable function pointer, by default to
// RTL_ApplyLights. Both searches rank into the same lists, so preparation has to come first and
// lights of both sources compete for the same places. A light that ties and finds no place raises
// a program-wide flag, which this code sets but does not clear. LightSet_Evaluate is a separate
// path: it takes a set whose lights are already chosen and computes their colours, directions and
// ambient sum in place.
int32_t gRTLTooManyLights = 0;
float gRTLModifiers[33] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                           1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
uint16_t gRTLLightClock = 0;
float gRTLWobbleAmplitude = 0.0f;

namespace {

// Weight by distance: 1 up to the inner radius, then a straight line down to 0 at the outer one.
// With inner 1 and outer 4, a distance of 2.5 is 1.5 past inner out of a span of 3, giving 0.5.
float Falloff(const RTLRecord& r, float d)
{
    // A light without a fading zone has full weight here, so its callers have to reject distances
    // beyond the outer radius themselves.
    if (r.inner >= r.outer)
        return 1.0f;
    const float span = r.outer - r.inner;
    const float past = d - r.inner;
    if (span == 0.0f || past == 0.0f)
        return 1.0f;
    // Inside the inner radius past is negative and the raw value exceeds 1; the clamp brings it
    // back to full weight.
    return std::clamp(1.0f - past / span, 0.0f, 1.0f);
}

// Table factor of a light. A light linked on either side of a chain ignores the table, and an id
// outside 0 to 32 counts as 1, so a bad id neither darkens the light nor reads past the table.
float Modifier(const RTLRecord& r)
{
    if (r.chainPrev != kRTLChainNone || r.chainNext != kRTLChainNone)
        return 1.0f;
    const int32_t id = r.modifierId;
    return (id >= 0 && id < int32_t(std::size(gRTLModifiers))) ? gRTLModifiers[id] : 1.0f;
}

// Puts the light before the first entry it outweighs; false when it fits nowhere.
template <int N>
bool RankedInsert(const RTLRecord* (&lights)[N], float (&weights)[N], const RTLRecord* light, float weight)
{
    // The comparison is strict, so among equal weights the light found first stays ahead. An empty
    // entry is taken whatever the weight, which relies on the lists being filled from the front
    // without gaps.
    for (int i = 0; i < N; ++i) {
        if (!lights[i] || weight > weights[i]) {
            // Shifting runs from the back so that no entry is overwritten before it is copied. The
            // last entry falls off, and the result is still true: only a new light that finds no
            // place reports false.
            for (int j = N - 1; j > i; --j) {
                lights[j] = lights[j - 1];
                weights[j] = weights[j - 1];
            }
            lights[i] = light;
            weights[i] = weight;
            return true;
        }
    }
    return false;
}

// Row-vector product with the translation in elements 12 to 14. The input w is taken as 1, and out
// receives four values, so it needs room for w as well.
void Transform(const float* m, const float* p, float* out)
{
    for (int i = 0; i < 4; ++i)
        out[i] = p[0] * m[i] + p[1] * m[4 + i] + p[2] * m[8 + i] + m[12 + i];
}

// A conservative sphere test: the centre through the first matrix, then
// through the second into clip space, with the radius as a margin.
bool SphereSeen(const float* first, const float* second, const float* centre, float radius)
{
    float view[4], clip[4];
    Transform(first, centre, view);
    Transform(second, view, clip);
    // The radius enters three times in total: twice here and once more in the comparisons. With a
    // clip w of 10 and a radius of 2, w becomes 14 and x or y pass up to 16. There is no test
    // against a far limit.
    const float w = std::fabs(clip[3]) + radius * 2.0f;
    return std::fabs(clip[0]) <= w + radius && std::fabs(clip[1]) <= w + radius && clip[2] >= -w - radius;
}

// Writes the record indexes worth testing to out, which must hold kRTLRecordCount entries, and
// returns how many there are. The grid narrows the walk only when there is a point and it lies
// inside the grid; otherwise every record is a candidate.
int32_t Candidates(const RTLBlock* block, const float* point, int32_t* out)
{
    const RTLGrid* grid = block->grid;
    if (grid && point && grid->cells && grid->width > 0 && grid->depth > 0) {
        const float fx = (point[0] + grid->xOffset) * grid->inverseCellSize;
        const float fz = (point[2] + grid->zOffset) * grid->inverseCellSize;
        // The range is tested on the floats, before the conversion: truncation would turn -0.5
        // into 0 and put a point outside the grid into its first cell.
        if (fx >= 0.0f && fz >= 0.0f && fx < float(grid->width) && fz < float(grid->depth)) {
            // Cells lie row by row along z. With a width of 2, an inverse cell size of 0.5 and no
            // offsets, x = 2.5 gives fx = 1.25 and so column 1.
            const int8_t* cell = grid->cells[int32_t(fz) * grid->width + int32_t(fx)];
            if (!cell) {
                int32_t n = 0;
                // A null cell does not mean an empty one: it stands for all records but the first.
                for (int32_t i = 1; i < kRTLRecordCount; ++i)
                    out[n++] = i;
                return n;
            }
            int32_t n = 0;
            // The first byte of a cell is its count and the indexes follow. Indexes outside the
            // record range are passed over, so the caller can use the output without checking it.
            for (int32_t i = 0; i < cell[0] && n < kRTLRecordCount; ++i)
                if (cell[1 + i] >= 0 && cell[1 + i] < kRTLRecordCount)
                    out[n++] = cell[1 + i];
            return n;
        }
    }
    for (int32_t i = 0; i < kRTLRecordCount; ++i)
        out[i] = i;
    return kRTLRecordCount;
}

} // namespace

const RTLBlock* gRTLEngineLights = nullptr;
uint8_t gRTLSearchEngineLights = 1;
RTLApplyLights gRTLApplyLights = RTL_ApplyLights;

// The old key light is read here before anything is cleared, so a result must be zeroed once
// before its first preparation; after that it can be reused from search to search.
void RTL_PrepareResult(RTLLightResult* r)
{
    if (!r)
        return;
    const RTLRecord* key = r->keyLight;
    const uint32_t serial = r->keySerial;
    const float weight = r->keyWeight;
    // This also clears keyChanged and keyDirection. A surviving key light therefore starts the
    // next search as unchanged and gets its direction again when that search reaches it.
    std::memset(static_cast<void*>(r), 0, sizeof *r);
    if (key && key->serial == (serial & 0xFFFF)) {
        r->keyLight = key;
        r->keySerial = serial;
        r->keyWeight = weight;
    }
    for (float* d : r->directions)
        d[0] = 1.0f;
    r->specularDirection[0] = 1.0f;
}

void RTL_LightObject(const float* objectPosition, RTLLightResult* result, const float* point, const RTLBlock* block,
                     const float* first, const float* second, int32_t selector, int32_t mode)
{
    // The profile start and stop form a pair, so a return added between them would have to stop
    // the profile too.
    RyProfileStart();
    RTLLightResult scratch{};
    RTLLightResult* r = result ? result : &scratch;
    RTL_PrepareResult(r);
    // The engine's list goes first, so its lights win ties against those of the block. The null
    // block argument is what makes RTL_FindLights choose that list.
    if (gRTLEngineLights && gRTLSearchEngineLights)
        RTL_FindLights(nullptr, r, point, first, second, selector, mode, 0);
    if (block)
        RTL_FindLights(block, r, point, first, second, selector, mode, 0);
    if (gRTLApplyLights)
        gRTLApplyLights(r, objectPosition);
    RyProfileStop();
}

namespace {

// Types whose light comes from a place rather than along a direction.
bool IsPositional(uint8_t type) { return type == 2 || type == 3 || type == 6 || type == 8 || type == 9; }

// Gives one light's direction as seen from a place, and its colour scaled by multiplier and
// weight. With no place given, a positional light also keeps its stored direction.
void LightDirectionAndColour(const RTLRecord& r, float weight, const float* at, float direction[3], float colour[3])
{
    std::memcpy(direction, r.direction, 3 * sizeof(float));
    if (at && IsPositional(r.type)) {
        const float d[3] = {r.position[0] - at[0], r.position[1] - at[1], r.position[2] - at[2]};
        const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        // A light exactly at the point keeps its stored direction.
        if (length > 0.0f)
            for (int i = 0; i < 3; ++i)
                direction[i] = d[i] / length;
    }
    for (int i = 0; i < 3; ++i)
        colour[i] = r.colour[i] * r.multiplier * weight;
}

} // namespace

// Directions are taken from the object's position, which may differ from the point the search
// used. List C plays no part in this step.
void RTL_ApplyLights(RTLLightResult* r, const float* objectPosition)
{
    if (!r)
        return;
    struct Lit {
        const RTLRecord* light;
        // Room for the three of list A, the spot and the five of list D, the most that can be
        // gathered below.
        float weight;
    } lit[3 + 1 + 5];
    int32_t count = 0;
    // The gathering order decides who gets the three directional places. A mode 0 search fills
    // list A; the other modes leave it alone and use the spot and list D, so there the spot comes
    // first and at most two or three of list D follow.
    for (int i = 0; i < 3; ++i)
        if (r->listA[i])
            lit[count++] = {r->listA[i], r->weightA[i]};
    if (r->spot)
        lit[count++] = {r->spot, r->spotWeight};
    for (int i = 0; i < r->countD && i < 5; ++i)
        if (r->listD[i])
            lit[count++] = {r->listD[i], r->weightD[i]};
    for (int k = 0; k < 3; ++k) {
        if (k < count) {
            LightDirectionAndColour(*lit[k].light, lit[k].weight, objectPosition, r->directions[k], r->colours[k]);
            continue;
        }
        // Places without a light are written as well, so calling this step again on a result
        // leaves no direction or colour from the earlier call.
        const float unitX[3] = {1.0f, 0.0f, 0.0f};
        std::memcpy(r->directions[k], unitX, sizeof unitX);
        std::memset(r->colours[k], 0, sizeof r->colours[k]);
    }
    std::memset(r->ambient, 0, sizeof r->ambient);
    // The ambient is a plain sum with no upper limit, so several strong lights can take it above
    // 1.
    for (int i = 0; i < 3; ++i) {
        const RTLRecord* light = r->listB[i];
        if (!light)
            continue;
        for (int c = 0; c < 3; ++c)
            r->ambient[c] += light->colour[c] * light->multiplier * r->weightB[i];
    }
}

void RTL_SearchLights(const RTLBlock* source, LightData* out, const float* position, const float* matrix,
                      int32_t selector, float brightness, int32_t mode)
{
    if (!out)
        return;
    // The position serves as both object place and search point. The second matrix is null, so
    // without a position no visibility test runs and ranged lights count as being at distance 0.
    RTL_LightObject(position, out, position, source, matrix, nullptr, selector, mode);
    // Scaling comes after the lighting step because that step writes the colours from scratch.
    if (brightness == 1.0f)
        return;
    for (auto& colour : out->colours)
        for (float& v : colour)
            v *= brightness;
    for (float& v : out->ambient)
        v *= brightness;
}

// Adds the lights of one block to the result. It does not clear the lists, which lets successive
// calls rank their lights together; only the specular weight starts anew with each call.
void RTL_FindLights(const RTLBlock* block, RTLLightResult* result, const float* point, const float* first,
                    const float* second, int32_t selector, int32_t mode, int32_t pass)
{
    if (!result)
        return;
    result->specularWeight = 0.0f;
    if (!block)
        block = gRTLEngineLights;
    if (!block)
        return;
    // The low four bits of the selector name a group and bit 16 asks for grouped lights only: 19
    // means group 3 with that demand. A negative selector switches the group tests off.
    const int32_t group = selector >= 0 ? (selector & 15) : -1;
    const bool groupOnly = selector >= 0 && (selector & 16) != 0;
    int32_t order[kRTLRecordCount];
    const int32_t count = Candidates(block, point, order);
    for (int32_t c = 0; c < count; ++c) {
        const RTLRecord& r = block->records[order[c]];
        // Type 0 ends the whole walk rather than skipping one record, so records in use must stand
        // before the first unused one, and a cell must not list an unused record ahead of used
        // ones.
        if (r.type == 0)
            break;
        // In a chain only the record without a next link is weighed.
        if (r.chainNext != kRTLChainNone)
            continue;
        if (pass == 2 && !(r.flags & kRTLFlagSpecular))
            continue;
        // Type 7 ignores the groups altogether. For the others an exclusion wins over an
        // association.
        if (group >= 0 && r.type != 7) {
            const uint16_t bit = uint16_t(1u << group);
            if (r.excludeIds & bit)
                continue;
            if (r.type == 5 && r.associateIds != 0 && !(r.associateIds & bit))
                continue;
            if (mode == 0 && groupOnly && r.associateIds == 0)
                continue;
        }
        if ((r.flags & kRTLFlagMarked) || r.type > 9)
            continue;

        float weight = 0.0f;
        bool ranged = false; // passed a range test of the point-like types
        float toPoint[3] = {0, 0, 0};
        if (r.type == 5) {
            // A fixed weight of 2 lies above the 1 that falloff reaches, so this type ranks ahead
            // of ranged lights unless a modifier lifts them. It needs no point and has no range.
            weight = 2.0f;
            if (!(mode == 0 ? RankedInsert(result->listA, result->weightA, &r, weight)
                            : RankedInsert(result->listD, result->weightD, &r, weight)))
                gRTLTooManyLights = 1;
            // The count also rises when the insert failed, but that happens only with five lights
            // listed already, where the limit holds it at 5.
            if (mode != 0)
                result->countD = std::min(result->countD + 1, 5);
            continue;
        }
        if (r.type == 7) {
            if (!point)
                continue;
            const float d = std::sqrt((point[0] - r.position[0]) * (point[0] - r.position[0]) +
                                      (point[1] - r.position[1]) * (point[1] - r.position[1]) +
                                      (point[2] - r.position[2]) * (point[2] - r.position[2]));
            if (d >= r.outer)
                continue;
            weight = Falloff(r, d) * Modifier(r);
            // The first three found stay, whatever their weight; later ones are dropped without
            // raising the flag.
            if (weight != 0.0f && result->countC < 3) {
                result->listC[result->countC] = &r;
                result->weightC[result->countC++] = weight;
            }
            continue;
        }
        if (r.type == 1) {
            // Without a point the distance stays 0 and the light counts at full falloff.
            float d = 0.0f;
            if (point)
                d = std::sqrt((point[0] - r.position[0]) * (point[0] - r.position[0]) +
                              (point[1] - r.position[1]) * (point[1] - r.position[1]) +
                              (point[2] - r.position[2]) * (point[2] - r.position[2]));
            if (d >= r.outer)
                continue;
            weight = Falloff(r, d) * Modifier(r);
            // The last weight is 0 until the list is full, so early lights always get in. Once it
            // is full, a weaker light is dropped silently, while one that equals the weakest
            // raises the flag.
            if (weight != 0.0f && weight >= result->weightB[2]) {
                if (result->listB[2] && weight == result->weightB[2])
                    gRTLTooManyLights = 1;
                else
                    RankedInsert(result->listB, result->weightB, &r, weight);
            }
            continue;
        }
        // Types 2, 3, 4, 6, 8 and 9.
        float d2 = 0.0f;
        if (point) {
            for (int i = 0; i < 3; ++i) {
                // The vector runs from the light to the point, the opposite of what
                // LightDirectionAndColour computes.
                toPoint[i] = point[i] - r.position[i];
                d2 += toPoint[i] * toPoint[i];
            }
        } else if (first && second) {
            const float radius = std::max(r.inner, r.outer);
            float centre[3] = {r.position[0], r.position[1], r.position[2]};
            // A cone reaches to one side only, so its test sphere is moved half the radius along
            // the light's direction.
            if (r.type == 9)
                for (int i = 0; i < 3; ++i)
                    centre[i] += r.direction[i] * radius * 0.5f;
            // The value is a squared distance: an unseen light counts as 100 units away, which
            // fails the range test for any outer radius up to 100.
            d2 = SphereSeen(first, second, centre, radius) ? 0.0f : 10000.0f;
        }
        if (d2 >= r.outer * r.outer) {
            // A key light out of range keeps its place with a tiny weight, so the next shadow
            // light of any real weight takes over, and if there is none the key does not change.
            if (result->keyLight == &r)
                result->keyWeight = 1e-7f;
            continue;
        }
        ranged = true;
        const float d = std::sqrt(d2);
        weight = Falloff(r, d);
        if (r.type == 9) {
            float cone = 1.0f;
            if (point && d > 0.0f) {
                const float dot = (toPoint[0] * r.direction[0] + toPoint[1] * r.direction[1] +
                                   toPoint[2] * r.direction[2]) / d;
                // The cone rises from 0 at the spot cosine to 1 on the axis: with a spot cosine of
                // 0.5, a dot of 0.75 gives 0.5. A spot cosine of 1 would divide by zero, so it
                // lights the exact axis only.
                cone = r.spotCosine < 1.0f ? std::clamp((dot - r.spotCosine) / (1.0f - r.spotCosine), 0.0f, 1.0f)
                                           : (dot >= 1.0f ? 1.0f : 0.0f);
            }
            weight *= cone;
        }
        weight *= Modifier(r);

        const bool off = r.colour[0] == 0.0f && r.colour[1] == 0.0f && r.colour[2] == 0.0f;
        // Despite its name, kept is true for a light that is kept out of the lists: one of no
        // weight, one weaker than a full list A or the present spot, or a black specular-only
        // light in pass 0. Such a light still goes on to the specular and key light steps below.
        const bool kept = weight == 0.0f || (mode == 0 && result->listA[2] && weight < result->weightA[2]) ||
                          (mode == 1 && r.type == 9 && weight < result->spotWeight) ||
                          (pass == 0 && (r.flags & kRTLFlagSpecularOnly) && off);
        if (!kept) {
            bool placed = true;
            if (mode == 0) {
                placed = RankedInsert(result->listA, result->weightA, &r, weight);
            } else if (r.type == 9) {
                // Only one spot is held, and an equal one found later does not replace it.
                if (weight > result->spotWeight || !result->spot) {
                    result->spot = &r;
                    result->spotWeight = weight;
                    result->spotCount = 1;
                }
            } else {
                placed = RankedInsert(result->listD, result->weightD, &r, weight);
                result->countD = std::min(result->countD + 1, 5);
            }
            if (!placed)
                gRTLTooManyLights = 1;
        }

        if (point && ranged) {
            if (r.flags & kRTLFlagSpecular) {
                // Each specular light pulls the shared direction towards its own in proportion to
                // its weight; the sum gets its unit length after the loop.
                for (int i = 0; i < 3; ++i)
                    result->specularDirection[i] += weight * r.direction[i];
                result->specularWeight += weight;
                if (r.multiplier > 16.0f) {
                    // Above 16 the multiplier also carries a wobble: the part above the low four
                    // bits is the speed and those four bits the size. For 35 the speed is 2 and
                    // the size 3, so a clock of 16384 gives 32768, half a turn. The 16-bit wrap
                    // keeps the angle within one turn.
                    const int32_t m = int32_t(r.multiplier);
                    const float angle = float(uint16_t((m >> 4) * gRTLLightClock)) * (6.28318530718f / 65536.0f);
                    const float amount = weight * float(m & 15) * gRTLWobbleAmplitude;
                    result->specularDirection[0] += amount * std::sin(angle);
                    result->specularDirection[1] += amount * std::cos(angle);
                    result->specularDirection[2] += amount * std::cos(angle);
                }
            }
            if (r.flags & kRTLFlagCastShadows) {
                const bool isKey = result->keyLight == &r;
                // The present key is refreshed even when its weight has fallen, possibly to 0;
                // otherwise its old weight would keep stronger lights out. Another light has to be
                // strictly stronger to replace it.
                if (isKey || (weight != 0.0f && weight > result->keyWeight)) {
                    if (!isKey) {
                        result->keyLight = &r;
                        result->keySerial = r.serial;
                        result->keyChanged = 1.0f;
                    }
                    result->keyWeight = weight;
                    // The key direction points away from the light. Type 4 stores the direction
                    // towards it, hence the sign; a light exactly at the point leaves the
                    // direction as it was.
                    if (r.type == 4) {
                        for (int i = 0; i < 3; ++i)
                            result->keyDirection[i] = -r.direction[i];
                    } else if (d > 0.0f) {
                        for (int i = 0; i < 3; ++i)
                            result->keyDirection[i] = toPoint[i] / d;
                    }
                }
            }
        }
    }
    if (result->specularWeight != 0.0f) {
        float* s = result->specularDirection;
        const float len = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
        // Opposed directions can cancel out even when the weight is not 0, so the length is tested
        // before dividing.
        if (len > 0.0f)
            for (int i = 0; i < 3; ++i)
                s[i] /= len;
    }
}

namespace {

// Used for empty slots, for entries of the wrong type and for a light exactly at the object's
// place.
constexpr float kDefaultDirection[3] = {0.0f, 0.0f, 1.0f};

void Rotate(const float* m, const float* v, float* out)
{
    // The result is built in a local array because callers pass the same array as input and
    // output; TransformPoint does the same.
    float r[3];
    for (int i = 0; i < 3; ++i)
        r[i] = v[0] * m[i] + v[1] * m[4 + i] + v[2] * m[8 + i];
    std::memcpy(out, r, sizeof r);
}

void TransformPoint(const float* m, const float* v, float* out)
{
    float r[3];
    for (int i = 0; i < 3; ++i)
        r[i] = v[0] * m[i] + v[1] * m[4 + i] + v[2] * m[8 + i] + m[12 + i];
    std::memcpy(out, r, sizeof r);
}

// Overlapping occluders do not add up, the strongest counts: 0.3 and 0.5 give 0.5. A light without
// associate ids is shadowed only by occluders whose mask is 0.
float ShadowFor(const LightSetRecord& set, const RTLRecord& light)
{
    float shadow = 0.0f;
    const int32_t n = std::clamp(set.occluderCount, 0, kLightSetOccluders);
    for (int32_t i = 0; i < n; ++i) {
        const LightSetOccluder& o = set.occluders[i];
        if (o.mask == 0 || (o.mask & light.associateIds))
            shadow = std::max(shadow, o.amount);
    }
    return shadow;
}

// Fills one point or spot entry from its light. An empty entry or one of the wrong type turns
// black, while its range and spot cosine stay as they were.
void FillPoint(LightSetPoint& p, const float* view, bool spot)
{
    const RTLRecord* l = p.light;
    const bool kind = l && (spot ? l->type == 9 : l->type == 2);
    if (!kind) {
        std::memset(p.colour, 0, sizeof p.colour);
        std::memset(p.position, 0, sizeof p.position);
        std::memcpy(p.direction, kDefaultDirection, sizeof p.direction);
        return;
    }
    std::memcpy(p.position, l->position, sizeof p.position);
    p.range = std::max(l->inner, l->outer);
    p.spotCosine = l->spotCosine;
    for (int i = 0; i < 3; ++i)
        p.colour[i] = l->colour[i] * l->multiplier * p.weight;
    if (spot)
        std::memcpy(p.direction, l->direction, sizeof p.direction);
    if (view) {
        // The range is not touched by the view transform, so it stays in the units of the light
        // record.
        TransformPoint(view, p.position, p.position);
        if (spot)
            Rotate(view, p.direction, p.direction);
    }
}

} // namespace

// Works on the set in place. Slots are computed first, because the ambient sum at the end needs
// the shadow factors and weights they leave behind.
void LightSet_Evaluate(const float* m, const float* view, LightSetRecord* set, float b)
{
    if (!set)
        return;
    float shadowed[kLightSetDirectional] = {};
    for (int k = 0; k < kLightSetDirectional; ++k) {
        LightSetSlot& slot = set->directional[k];
        const RTLRecord* l = slot.light;
        if (!l) {
            std::memset(slot.colour, 0, sizeof slot.colour);
            std::memcpy(slot.direction, kDefaultDirection, sizeof slot.direction);
            continue;
        }
        switch (l->type) {
        case 2:
        case 3:
        case 6:
        case 8:
        case 9: {
            // Without an object matrix a positional light has no direction to offer, so its slot
            // goes black. Its shadow factor stays 0, which keeps it out of the ambient sum too.
            if (!m) {
                std::memset(slot.colour, 0, sizeof slot.colour);
                continue;
            }
            const float d[3] = {l->position[0] - m[12], l->position[1] - m[13], l->position[2] - m[14]};
            const float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            for (int i = 0; i < 3; ++i)
                slot.direction[i] = len > 0.0f ? d[i] / len : kDefaultDirection[i];
            break;
        }
        case 4:
            std::memcpy(slot.direction, l->direction, sizeof slot.direction);
            break;
        default:
            Rotate(set->cameraMatrix, l->direction, slot.direction);
            // The weight is written back to the set, so the ambient sum below also sees 1 in place
            // of the caller's value.
            slot.weight = 1.0f;
            break;
        }
        const float keep = 1.0f - ShadowFor(*set, *l);
        shadowed[k] = keep;
        for (int i = 0; i < 3; ++i)
            slot.colour[i] = l->colour[i] * l->multiplier * slot.weight * keep;
        if (view)
            Rotate(view, slot.direction, slot.direction);
    }
    const int32_t points = std::clamp(set->pointCount, 0, kLightSetPoints);
    const int32_t spots = std::clamp(set->spotCount, 0, kLightSetSpots);
    for (int32_t i = 0; i < points; ++i)
        FillPoint(set->points[i], view, false);
    for (int32_t i = 0; i < spots; ++i)
        FillPoint(set->spots[i], view, true);
    if (b != 1.0f) {
        // The ambient terms are scaled where they stand, so a second evaluation would scale them
        // again unless the caller refills them. Point and spot colours are computed anew on each
        // call.
        for (auto& a : set->ambient)
            for (float& c : a)
                c *= b;
        for (int32_t i = 0; i < points; ++i)
            for (float& c : set->points[i].colour)
                c *= b;
        for (int32_t i = 0; i < spots; ++i)
            for (float& c : set->spots[i].colour)
                c *= b;
    }
    for (int k = 0; k < kLightSetDirectional; ++k) {
        const LightSetSlot& slot = set->directional[k];
        if (!slot.light)
            continue;
        for (int i = 0; i < 3; ++i) {
            float add = slot.light->colour[i] * slot.light->multiplier * slot.weight * shadowed[k];
            if (b != 1.0f)
                add *= b;
            // The sum builds on what the caller left in it, and each channel stops at 1.
            set->ambientSum[i] = std::min(set->ambientSum[i] + add, 1.0f);
        }
    }
    float* f = set->fillDirection;
    const float len = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
    if (len > 0.0f)
        for (int i = 0; i < 3; ++i)
            f[i] /= len;
}
