/*
 * Serves a split screen of two slots: tests a sphere against the cameras in use, turns a value
 * into a split angle and gives each view the point it follows. Slots lead to views by index, and
 * that index is checked before a view is read. The last routine stands apart and fetches one
 * joint's matrix from an animated object.
 */
#include "gameapi/ai/SplitViewRoutines.h"

#include "gameapi/framework/VirtualSplitScreen.h"
#include "ry2api/ry3d/ryanimjoints.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryview.h"

#include <cmath>

namespace {

bool ValidView(const VirtualSplitScreen* s, int32_t view) { return view >= 0 && view < s->viewCount && view < kSplitViews; }

uint32_t Cull(const RYCAMERA* camera, const float* centre, float radius, const float* matrix)
{
    return RyViewCullSphere(camera, centre, radius, matrix) ? 1u : 0u;
}

int32_t SlotCount(const VirtualSplitScreen* s) { return s->activeSlots < kSplitSlots ? s->activeSlots : kSplitSlots; }

} // namespace

int32_t SplitView_CullSphere(VirtualSplitScreen* s, const float* centre, float radius, const float* matrix,
                             int32_t player)
{
    const float r = radius * 2.0f;
    const RYCAMERA* main = &ryFrameState.currentCamera;
    // A null screen, any slot count but two, or the splitting state leaves the test to the main
    // camera.
    if (!s || s->activeSlots != 2 || s->transitionState == kSplitStateSplitting)
        return static_cast<int32_t>(Cull(main, centre, r, matrix));
    bool shared = false;
    for (int32_t k = 0; k < 2; ++k) {
        const int32_t v = s->slots[k].view;
        shared = shared || (ValidView(s, v) && s->views[v].splitWeight != 0.0f);
    }
    // One view with a non-zero weight is enough to go on to the per-view test; with none, the main
    // camera decides.
    if (!shared)
        return static_cast<int32_t>(Cull(main, centre, r, matrix));
    // The results are ANDed, so a single view answering 0 makes the whole answer 0. When no slot
    // matches the player the starting 1 is returned.
    uint32_t result = 1;
    for (int32_t k = 0; k < SlotCount(s); ++k) {
        const int32_t v = s->slots[k].view;
        if (!ValidView(s, v) || (player != -1 && s->slots[k].player != player))
            continue;
        result &= Cull(&s->views[v].camera, centre, r, matrix);
    }
    return static_cast<int32_t>(result);
}

uint16_t SplitView_SplitAngle(float x)
{
    // The arcsine's series to x^9, in 16-bit angle units.
    const float x2 = x * x;
    // For x = 0.5 the series is about 0.5236, or 5461 units, which leaves 10922, a sixth of a
    // turn; x = 0 gives the quarter turn 16384.
    const float series = x * (1.0f + x2 * (1.0f / 6.0f + x2 * (3.0f / 40.0f + x2 * (5.0f / 112.0f + x2 * 35.0f / 1152.0f))));
    return static_cast<uint16_t>(static_cast<int32_t>(16384.0f - series * 10430.378f));
}

void SplitView_PlaceSplit(VirtualSplitScreen* s, float frameTime, const float* first, const float* second)
{
    (void)frameTime;
    if (!s || s->activeSlots != 2 || !first || !second)
        return;
    const float in[6] = {first[0], first[1], first[2], second[0], second[1], second[2]};
    float out[6];
    RyViewProjectPoints(&ryFrameState.currentCamera, out, in, nullptr, 2);
    // Only the projected x and y count towards the separation; the third component is left out.
    const float dx = out[3] - out[0], dy = out[4] - out[1];
    s->separation = std::sqrt(dx * dx + dy * dy);
    const float* positions[2] = {first, second};
    for (int32_t k = 0; k < 2; ++k) {
        const int32_t v = s->slots[k].view;
        if (!ValidView(s, v))
            continue;
        for (int32_t i = 0; i < 3; ++i)
            s->views[v].target[i] = positions[k][i];
        s->views[v].target[3] = 1.0f;
    }
}

int32_t SceneObject_GetJointMatrix(const AnimatedObject* object, int32_t index, float* out)
{
    if (!object || !out || object->resourceState != kModelResourceLoaded || !object->model)
        return 0;
    const AnimatedModel* model = object->model;
    // A variant that is out of range or empty falls back to the object's base model instead of
    // failing.
    if (object->variant != -1 && object->variant >= 0 && object->variant < model->variantCount && model->variants &&
        model->variants[object->variant])
        model = model->variants[object->variant];
    if (index < 0 || static_cast<uint32_t>(index) >= model->mapSize || !model->indexMap)
        return 0;
    if (!object->joints)
        return 0;
    // The map turns the caller's index into a locator number, which has a limit of its own and so
    // needs a second check.
    const uint8_t locator = model->indexMap[index];
    if (!model->locators || locator >= model->locatorCount)
        return 0;
    RyLocatorGetMatrix(model->locators, model->locatorCount, locator, object->joints, object->jointCount, out);
    return 1;
}
