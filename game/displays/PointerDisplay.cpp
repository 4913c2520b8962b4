/*
 * Steers a pointer over a display whose coordinates run from 0 to 1 on both axes, turning the
 * manager's input into a capped velocity and then a position. Update runs the base display first
 * and then, while engaged, UpdatePointer, which selects the nearest enabled hotspot and pulls the
 * pointer towards it. The display owns its hotspots, so pointers returned by AddHotspot die with
 * FreeHotspots or the destructor. Init clears the engaged flag, so SetEngaged has to come after
 * it.
 */
#include "game/displays/PointerDisplay.h"

#include "game/displays/DisplaySurface.h"
#include "game/displays/InteractiveDisplayManager.h"
#include "game/levels/GameWorld.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/rycore/rymemorymanager.h"

#include <cmath>
#include <cstring>
#include <new>

void PointerDisplay::Init(const char* configName, uint8_t** cursor, uint8_t* const* end)
{
    flags &= ~kPointerEngaged;
    pointer[0] = pointer[1] = 0.5f;
    pointer[2] = 0.0f;
    velocity[0] = velocity[1] = velocity[2] = 0.0f;
    pointerMaterial = Display_GetCachedMaterial(nullptr, nullptr, 1);
    if (pointerMaterial) {
        pointerMaterial->stateB |= 1u << 5;
        RyMtlUpdate(pointerMaterial);
    }
    InteractiveDisplay::Init(configName, cursor, end);
    pointerStyle = 1;
    pointerSize = pointerHeight = pointerWidth = 0.1f;
    snapRadius = 0.1f;
    maxSpeed = 0.5f;
    drag = 1.0f;
    responseRate = 10.0f;
    flags |= kPointerSnap | kPointerDarkBackground;
}

PointerDisplay::~PointerDisplay() { FreeHotspots(); }

bool PointerDisplay::ShouldUpdate() const
{
    return Level_IsNoChangePending() != 0;
}

void PointerDisplay::Update(float dt)
{
    InteractiveDisplay::Update(dt);
    if (IsEngaged())
        UpdatePointer(dt);
}

void PointerDisplay::ClampInput(float* x, float* y) const
{
    if (x && ((*x < 0.0f && pointer[0] < 0.1f) || (*x > 0.0f && pointer[0] > 0.9f)))
        *x = 0.0f;
    if (y && ((*y < 0.0f && pointer[1] < 0.1f) || (*y > 0.0f && pointer[1] > 0.9f)))
        *y = 0.0f;
}

PointerHotspot* PointerDisplay::AddHotspot(const char* name, const float* position, uint32_t userValue)
{
    void* block = RyMemAlloc(0, sizeof(PointerHotspot), 16, "PointerHotspot");
    if (!block)
        return nullptr;
    auto* h = new (block) PointerHotspot;
    // At most 127 characters are copied into the zeroed array, so a longer name is cut but still
    // terminated.
    std::strncpy(h->name, name ? name : "", sizeof h->name - 1);
    if (position)
        std::memcpy(h->position, position, sizeof h->position);
    h->userValue = userValue;
    hotspots.Append(h);
    return h;
}

void PointerDisplay::FreeHotspots()
{
    while (PointerHotspot* h = hotspots.First()) {
        // The links live inside the hotspot, so it must leave the list before its memory goes.
        hotspots.Unlink(h);
        h->~PointerHotspot();
        RyMemFree(0, h);
    }
    selectedHotspot = nullptr;
}

void PointerDisplay::UpdatePointer(float dt)
{
    // Chosen afresh on each call, so a disengaged or swooping display has no selection and the
    // snap below is skipped.
    selectedHotspot = nullptr;
    if (IsEngaged() && !InTransition()) {
        float in[2] = {theInteractiveDisplayManager.inputX, -theInteractiveDisplayManager.inputY};
        ClampInput(&in[0], &in[1]);
        // Velocity eases towards input / drag. From rest with input 1 and dt 1/60, the first step
        // gives 10/60, about 0.167.
        for (int i = 0; i < 2; ++i)
            velocity[i] += dt * responseRate * (in[i] - drag * velocity[i]);
        velocity[2] = 0.0f;
        const float speed = std::sqrt(velocity[0] * velocity[0] + velocity[1] * velocity[1]);
        // Both axes shrink by one factor to keep the direction: (0.6, 0.8) at a cap of 0.5 becomes
        // (0.3, 0.4).
        if (speed > maxSpeed && speed > 0.0f)
            for (int i = 0; i < 2; ++i)
                velocity[i] *= maxSpeed / speed;
        for (int i = 0; i < 2; ++i) {
            pointer[i] += dt * velocity[i];
            pointer[i] = pointer[i] < 0.0f ? 0.0f : pointer[i] > 1.0f ? 1.0f : pointer[i];
        }
        pointer[2] = 0.0f;
        const float aspect = GetAspect();
        float best = snapRadius * snapRadius;
        for (PointerHotspot* h = hotspots.First(); h; h = CSListHeader<PointerHotspot>::Next(h)) {
            if (!h->enabled)
                continue;
            // Only the horizontal gap is scaled, so the snap radius is measured in units of the
            // display's height.
            const float du = aspect * (h->position[0] - pointer[0]);
            const float dv = h->position[1] - pointer[1];
            const float d2 = du * du + dv * dv;
            if (d2 <= best) { // the later of equal distances wins
                best = d2;
                selectedHotspot = h;
            }
        }
    }
    if (selectedHotspot && (flags & kPointerSnap))
        for (int i = 0; i < 2; ++i)
            pointer[i] += 1.2f * dt * (selectedHotspot->position[i] - pointer[i]);
}

void PointerDisplay::DrawWorld()
{
    depthLayer = 0.0f;
    if (flags & kPointerDarkBackground) {
        fillAlpha = 0.9f;
        DrawFill(0, 0, 32, nullptr);
    }
    // The pointer gets a different depth layer from the background fill. Styles other than 1 and 3
    // draw no pointer.
    depthLayer = 0.05f;
    if (pointerStyle == 1)
        DrawSprite(pointer, pointerWidth, pointerHeight, 128u | 64u << 8 | 64u << 16 | 64u << 24, pointerMaterial,
                   depthLayer);
    else if (pointerStyle == 3)
        DrawSceneObject(pointer, pointerSize, &pointerObject, pointerObjectCount);
}
