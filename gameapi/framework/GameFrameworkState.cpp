/*
 * Forwards the framework's update and render passes to the overlays held in a fixed slot array, in
 * slot order, skipping empty slots and overlays whose active byte is clear; the pass arguments go
 * unused.
 */
#include "gameapi/framework/GameFrameworkState.h"

FrameworkPostEffectSet::FrameworkPostEffectSet() = default;

void OverlaySystem::Update(ThingProcessData* data, const int32_t* registration, int32_t parameter)
{
    (void)data;
    (void)registration;
    (void)parameter;
    for (FrameworkOverlay* overlay : overlays)
        if (overlay && overlay->active)
            overlay->Update();
}

void OverlaySystem::Render(ThingRenderData* data, const int32_t* registration, int32_t parameter)
{
    (void)data;
    (void)registration;
    (void)parameter;
    for (FrameworkOverlay* overlay : overlays)
        if (overlay && overlay->active)
            overlay->Render();
}
