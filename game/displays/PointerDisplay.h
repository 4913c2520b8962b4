#pragma once

// A display the players steer a pointer across; the pointer is drawn to the
// nearest enabled hotspot within the snap radius, which becomes the
// selection the display's owner acts on.

#include "game/displays/InteractiveDisplay.h"
#include "gameapi/framework/CSList.h"
#include "ry2api/ry3d/ryscene.h"

#include <cstdint>

struct PointerHotspot : CSListLink<PointerHotspot> {
    char name[128] = {};
    float position[4] = {};
    float colour[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float scale = 1.0f;
    uint32_t enabled = 1;
    uint32_t userValue = 0;
};

constexpr uint32_t kPointerEngaged = 0x1;
constexpr uint32_t kPointerSnap = 0x2;
constexpr uint32_t kPointerDarkBackground = 0x8;

class PointerDisplay : public InteractiveDisplay {
public:
    const char* GetTypeName() const override { return "PointerDisplay"; }
    const char* GetShortName() const override { return "PD"; }
    void Init(const char* configName, uint8_t** cursor, uint8_t* const* end) override;
    void Update(float dt) override;
    // The dark background and the pointer.
    void DrawWorld() override;
    bool ShouldUpdate() const override;
    bool IsVisible() const override { return IsEngaged(); }
    void SetEngaged(bool on) override { flags = on ? flags | kPointerEngaged : flags & ~kPointerEngaged; }
    bool IsEngaged() const override { return flags & kPointerEngaged; }
    ~PointerDisplay() override;
    virtual void ClampInput(float* x, float* y) const;

    // Appends a hotspot (null when memory runs out).
    PointerHotspot* AddHotspot(const char* name, const float* position, uint32_t userValue);
    void FreeHotspots();
    void UpdatePointer(float dt);

    CSListHeader<PointerHotspot> hotspots;
    uint32_t flags = 0;
    uint32_t pointerStyle = 1;
    float pointer[4] = {0.5f, 0.5f, 0.0f, 0.0f};
    float velocity[4] = {};
    PointerHotspot* selectedHotspot = nullptr;
    float drag = 1.0f;
    float maxSpeed = 0.5f;
    float snapRadius = 0.1f;
    float responseRate = 10.0f;
    float pointerSize = 0.1f;
    float pointerHeight = 0.1f;
    float pointerWidth = 0.1f;
    uint32_t pointerObjectCount = 0;
    RyHSpecial pointerObject{};
    RYMTL* pointerMaterial = nullptr;
};
