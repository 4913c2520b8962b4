#include "sample/SampleCellarLamp.h"

#include "gameapi/lights/DeferredLights.h"
#include "ry2api/ry3d/rydynamiclight_gen.h"

#include <algorithm>

namespace sample {
namespace {

// A new directional light of the manager shining down the lamp's way, its
// shadow maps nested squares about the crate; null when the manager makes none.
RyDynamicLight* NewLampLight(DynamicLightManager* manager, void** object)
{
    *object = manager ? manager->CreateObject(nullptr, 0, 0, 0, nullptr) : nullptr;
    if (!*object)
        return nullptr;
    RyDynamicLight& l = static_cast<DynamicLightObject*>(static_cast<Placeable*>(*object))->light;
    l.type = 0;
    l.shadowKind = 1; // "Centered on character": nested squares about the position
    l.orientationMode = 0;
    // The squares are centred on the crate's foot.
    l.position[0] = kCellarCrate[0];
    l.position[1] = 0.0f;
    l.position[2] = kCellarCrate[2];
    std::copy(kCellarLampDirection, kCellarLampDirection + 3, l.direction);
    l.up[0] = 0.0f;
    l.up[1] = 1.0f;
    l.up[2] = 0.0f;
    std::fill(l.colour, l.colour + 3, 0.6f);
    l.diffuseIntensity = 1.0f;
    l.ambientIntensity = 0.0f;
    l.specularIntensity = 0.0f;
    std::copy(kCellarLampSplits, kCellarLampSplits + 4, l.splitSizes);
    l.distanceJ = 100.0f;
    l.shadowDistance = 110.0f;
    l.softShadows = 0;
    return &l;
}

} // namespace

void* SampleCellar_ShadowLamp(DynamicLightManager* manager)
{
    void* object = nullptr;
    RyDynamicLight* l = NewLampLight(manager, &object);
    if (!l)
        return nullptr;
    l->wordB = 0;      // "Gameplay": the view's main directional light, drawn forward
    l->viewClass = 0;  // "Forward"
    l->shadowMode = 1; // "Additive With Shadows"
    l->shadowStrength = 1.0f;
    RyLightNormaliseCascades(l, 0.0f);
    return object;
}

void* SampleCellar_DeferredShadowLamp(DynamicLightManager* manager)
{
    void* object = nullptr;
    RyDynamicLight* l = NewLampLight(manager, &object);
    if (!l)
        return nullptr;
    l->wordB = 2;      // "Incidental": listed with the view's lights
    l->viewClass = 1;  // "Deferred"
    l->shadowMode = 2; // "Modulative Shadows Only"
    l->shadowStrength = kCellarDeferredShadowStrength;
    RyLightNormaliseCascades(l, 0.0f);
    return object;
}

} // namespace sample
