#pragma once

// The framework thing that runs a level container's placed effects: it owns
// the container's effect set, advances it in its update pass, draws it in
// two render passes, and loads, starts and stops the level's placed effects
// on the container's level events. It also pools its set's beam records.

#include "gameapi/framework/BaseThing.h"
#include "gameapi/framework/FrameworkEvent.h"
#include "gameapi/lights/EnvironmentEffects.h"
#include "ry2api/rycore/rylist.h"

#include <cstddef>
#include <cstdint>

struct VfxSet;

constexpr int32_t kVfxThingUpdatePass = 35;
constexpr int32_t kVfxThingDrawPass = 1675;     // render mode 0
constexpr int32_t kVfxThingLateDrawPass = 4050; // render mode 2

class VfxThing : public BaseThing, public IFrameworkEventListener {
public:
    explicit VfxThing(LevelContainer* container);
    ~VfxThing() override;
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* block);

    const char* GetName() const override { return "VfxThing"; }
    int32_t HandleThingEvent(uint32_t type, FrameworkEventData* event) override { return HandleEvent(type, event); }
    void Update(ThingProcessData* data, const int32_t* registration, int32_t parameter) override;
    void Render(ThingRenderData* data, const int32_t* registration, int32_t parameter) override;
    int32_t HandleEvent(uint32_t type, FrameworkEventData* event) override;

    VfxSet* set = nullptr;
    int32_t placedGroupId = -1;
    RyList beamPool;      // free Beam records, already reset
    BeamSystem pointPool; // free beam points
};

// The framework's placed-effect switch (on without a framework).
bool Framework_VfxOn();

// Frees everything the set holds: instances, beams, the placed group, both pools.
void VfxThing_Clear(VfxThing* thing);
// Resets every instance, releases the running beams and starts the placed
// group again as at level start.
void VfxThing_Restart(VfxThing* thing);
// The level scripts' name for the restart of the level's effect player.
inline void Vfx_ResetLevelPlayer(VfxThing* player) { VfxThing_Restart(player); }
// The set's own allocation: zero-filled, 16-byte aligned, cull distance 30.
VfxSet* VfxSet_Create();
void VfxSet_Destroy(VfxSet* set);
// The level's placed-effect file: the text of the level path before its
// last backslash, then "\VFX_Placed.cfg".
void VfxThing_PlacedFilePath(const char* levelPath, char* out, int32_t size);
