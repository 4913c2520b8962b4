/*
 * Draws one scene instance with its own visibility, lighting, tint, opacity and animation time.
 * The box test comes first, then the zone test; if something is visible, the lighting is evaluated
 * or decoded from the cached word and applied before the special is drawn. Values are handed to
 * the draw through global state, namely the visibility, the render parameters, the applied lights
 * and the locator's time, so the steps after the draw undo what was set before it. The zone and
 * packed colour go back through optional pointers, and the instance itself is not written.
 */
#include "ry2api/ry3d/ryscenelitdraw.h"

#include "ry2api/ry3d/PC/ryrndr_pc.h"
#include "ry2api/ry3d/ryanimlocator.h"
#include "ry2api/ry3d/rylightset.h"
#include "ry2api/ry3d/ryrenderstate.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryscenequery.h"
#include "ry2api/ry3d/ryspecial.h"
#include "ry2api/ry3d/ryview.h"

#include <cstring>

RyGScene* ryCurrentZoneScene = nullptr;
int32_t ryDrawVisibility = -1;

void RyLightDataAddColour(RyObjectLighting* data, const float c[3])
{
    // The fourth component of each vector is left alone.
    for (float* v : {data->colours[0], data->colours[1], data->colours[2], data->ambient})
        for (int i = 0; i < 3; ++i) v[i] += c[i];
}

void RyLightDataMulColour(RyObjectLighting* data, const float c[3])
{
    for (float* v : {data->colours[0], data->colours[1], data->colours[2], data->ambient})
        for (int i = 0; i < 3; ++i) v[i] *= c[i];
}

namespace {

// The special's draw distance: its farthest detail-level distance (0: the camera's far plane).
float SpecialDrawDistance(const RySpecial* sp)
{
    float d = 0.0f;
    for (uint32_t i = 0; sp->levelDistances.data && i < sp->levelDistances.count; ++i)
        if (sp->levelDistances.data[i] > d) d = sp->levelDistances.data[i];
    return d;
}

uint32_t Channel(float ambient)
{
    // The range 0 to 2 maps onto a byte: 1.0 gives 127.5 and is cut to 127, and 2.0 or more gives
    // 255. The negated test below also sends NaN to 0.
    const float v = ambient * 0.5f * 255.0f;
    if (!(v > 0.0f)) return 0;
    return v >= 255.0f ? 255u : static_cast<uint32_t>(v);
}

float Byte2(uint32_t word, int shift) { return 2.0f * static_cast<float>((word >> shift) & 0xFF) / 255.0f; }

} // namespace

int SceneInstance_DrawLit(RySceneInstance* object, const float* matrix, uint32_t flags, uint32_t* colourOut,
                          float* zoneOut)
{
    // Nothing global has been changed yet, so this early return has nothing to restore.
    if (!object || !object->special.special || !object->special.scene || !matrix) return 0;
    RySpecial* sp = object->special.special;
    const float opacity = static_cast<float>(object->opacity) / 255.0f;
    // A nonzero distance on the instance overrides the one from the special's detail levels.
    const float distance = object->drawDistance ? static_cast<float>(object->drawDistance) : SpecialDrawDistance(sp);

    float mn[4] = {sp->extentA[0], sp->extentA[1], sp->extentA[2], 0.0f};
    float mx[4] = {sp->extentB[0], sp->extentB[1], sp->extentB[2], 0.0f};
    uint32_t visibility = RyViewCullBox(mn, mx, matrix, distance);
    const float* t = matrix + 12;
    // The comparison is exact, so the smallest change of position counts as movement and bypasses
    // the cached light and zone.
    const bool moved = t[0] != object->cachedPosition[0] || t[1] != object->cachedPosition[1] ||
                       t[2] != object->cachedPosition[2];

    if (visibility && !(object->zoneWord & RY_INSTANCE_NO_ZONE_TEST) && ryCurrentZoneScene) {
        float c[3];
        const float* s = sp->sphereCentre;
        // Brings the sphere centre into world space: rows 0 to 2 of the matrix turn it and row 3
        // moves it.
        for (int j = 0; j < 3; ++j) c[j] = s[0] * matrix[j] + s[1] * matrix[4 + j] + s[2] * matrix[8 + j] + t[j];
        // The low 16 bits hold a signed zone index, so 0xFFFF reads as -1 and forces a search.
        int32_t zone = static_cast<int16_t>(object->zoneWord & 0xFFFF);
        if (moved || zone == -1) {
            zone = RySceneFindZone(ryCurrentZoneScene, c);
            if (zoneOut) *zoneOut = static_cast<float>(zone);
        }
        // The zone result replaces the box result, so the draw sees the zone test's value.
        visibility = static_cast<uint32_t>(RySceneZoneTestSphere(ryCurrentZoneScene, c, sp->sphereRadius, zone));
    }

    uint8_t lighting = 0;
    // Declared out here because the draw call further down still reads it through previousMatrix.
    float previous[20];
    const float* previousMatrix = nullptr;
    if (visibility == 0) {
        ryDrawVisibility = 0;
    } else {
        // The returned byte decides whether lighting is handled at all; when it is zero, the
        // lights are not touched and the flag is not set back to 1 at the end.
        lighting = RyRenderSetFlagByte(0);
        if (lighting) {
            if (!(flags & RY_DRAWLIT_KEEP_LIGHTS)) RyLightingPush();
            RyObjectLighting data{};
            if (moved || object->cachedLight == 0) {
                const uint8_t valid = RyLightsEvaluateAt(&ryLightSets, t, &data, 0, 0);
                data.lit = valid;
                // Top byte 0xFF marks a valid result, so black light packs to 0xFF000000 and stays
                // distinct from 0, which the test above takes as nothing cached.
                if (colourOut)
                    *colourOut = valid ? 0xFF000000u | Channel(data.ambient[2]) << 16 | Channel(data.ambient[1]) << 8 |
                                             Channel(data.ambient[0])
                                       : 0u;
            } else {
                // The cached word restores only the ambient colour; the three directional colours
                // stay zero from the initialisation.
                const uint32_t w = object->cachedLight;
                data.lit = 1;
                data.ambient[0] = Byte2(w, 0);
                data.ambient[1] = Byte2(w, 8);
                data.ambient[2] = Byte2(w, 16);
                data.ambient[3] = Byte2(w, 24);
            }
            // Tint bytes also span 0 to 2, so 0x80 gives about 1.004 and hardly changes anything
            // when multiplied. If both tint bits are set, adding wins.
            const float tint[3] = {Byte2(object->tint, 0), Byte2(object->tint, 8), Byte2(object->tint, 16)};
            if (object->zoneWord & RY_INSTANCE_TINT_ADD) RyLightDataAddColour(&data, tint);
            else if (object->zoneWord & RY_INSTANCE_TINT_MULTIPLY) RyLightDataMulColour(&data, tint);
            RyLightingApply(&data);
        }
        ryDrawVisibility = static_cast<int32_t>(visibility);
        const float* cp = object->cachedPosition;
        // An all-zero cached position counts as no earlier position, so no previous matrix is
        // passed for it.
        if (!(flags & RY_DRAWLIT_NO_PREVIOUS) && moved && (cp[0] != 0.0f || cp[1] != 0.0f || cp[2] != 0.0f)) {
            // Only the position is taken from the earlier draw; the rotation rows are the current
            // ones, so a pure turn is not represented.
            std::memcpy(previous, matrix, sizeof(float) * 12);
            previous[12] = cp[0];
            previous[13] = cp[1];
            previous[14] = cp[2];
            previous[15] = 1.0f;
            previous[16] = cp[0];
            previous[17] = cp[1];
            previous[18] = cp[2];
            previous[19] = 1.0f;
            previousMatrix = previous;
        }
    }

    RyAnimLocator* locator = static_cast<RyAnimLocator*>(sp->linkPtr);
    const bool timed = object->animSource && object->animSource->timing && locator;
    float savedTime = 0.0f;
    if (timed) {
        savedTime = locator->time;
        // The locator belongs to the special, not to this instance, so its time is swapped in for
        // this draw and put back afterwards.
        locator->time = object->animSource->timing->time;
    }

    int result;
    // Opacity 255 is exactly 1.0 and takes the plain path; 128 gives about 0.502 and sets the
    // parameter, which is reset right after the draw.
    if (opacity < 1.0f) {
        RySetRenderParams(1, opacity);
        result = RySpecialDrawEx(&object->special, matrix, previousMatrix);
        RySetRenderParams(0, 0.0f);
    } else {
        result = RySpecialDrawEx(&object->special, matrix, previousMatrix);
    }

    if (timed) locator->time = savedTime;

    if (lighting) {
        if (!(flags & RY_DRAWLIT_KEEP_LIGHTS)) {
            RyLightingPop();
            // After the pop, the ambient and directional lights are set again from the shared copy
            // and the positional ones are cleared. With the keep flag, this instance's lights stay
            // applied for the caller.
            const RyLightSetCopy& s = ryLightSetCopy;
            RyLightSetAmbient(s.ambient);
            RyLightSetDirectional(s.directions[0], s.colours[0], s.directions[1], s.colours[1], s.directions[2],
                                  s.colours[2]);
            RyLightSetPositional(nullptr, nullptr);
        }
        RyRenderSetFlagByte(1);
    }
    // Back to the value the global starts with, so this instance's result does not carry over to
    // later draws.
    ryDrawVisibility = -1;
    return result;
}
