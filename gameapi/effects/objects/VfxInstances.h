#pragma once

// Running placed effects: the 128 instance slots of an effect set, started,
// moved and stopped by id, whose elements fire once as the effect's clock
// passes their start times, and the nodes that tie an instance to the
// emitters, timed effects and specials it started. Main thread only.

#include "gameapi/framework/CSList.h"
#include "gameapi/keyword-files/EffectScript.h"
#include "ry2api/rycore/rylist.h"

#include <cstdint>

class VfxThing;
struct VfxPlacedGroup;
struct RyHSpecial;

constexpr int32_t kVfxInstanceSlots = 128;
constexpr uint8_t kVfxNodeFinished = 255;
constexpr float kVfxStartStep = 1.0f / 30.0f;

// Instance state: flag bits, the refresh mode in bits 3-4 and the frames
// since the last refresh in bits 8-15.
enum : uint32_t {
    kVfxRunning = 1u << 0,
    kVfxOwned = 1u << 1, // moved by its caller: dormant when finished, stopped when not refreshed
    kVfxMoved = 1u << 2, // the matrix changed this frame
    kVfxRefreshModeShift = 3,
    kVfxRefreshModeMask = 3u << kVfxRefreshModeShift,
    kVfxRefreshCountShift = 8,
    kVfxRefreshCountMask = 0xFFu << kVfxRefreshCountShift,
};

enum VfxNodeKind : int32_t { kVfxNodeEmitter = 0, kVfxNodeTimedFx = 1, kVfxNodeSpecial = 2 };

struct VfxElementNode : CSListLink<VfxElementNode> {
    int32_t handle = -1;                 // emitter or timed-effect instance
    const RyHSpecial* special = nullptr; // a special's handle (the data's own)
    uint8_t element = 0;                 // kVfxNodeFinished once done
    int32_t nodeKind = kVfxNodeEmitter;
};

struct VfxInstance {
    float matrix[16]; // world, or relative to the parent
    int32_t definition = -1; // -1: a free slot
    int32_t id = -1;
    int32_t parent = -1;
    float time = 0.0f;
    uint32_t state = 0;
    CSListHeader<VfxElementNode> nodes;

    uint32_t RefreshMode() const { return (state & kVfxRefreshModeMask) >> kVfxRefreshModeShift; }
    uint32_t RefreshCount() const { return (state & kVfxRefreshCountMask) >> kVfxRefreshCountShift; }
};

struct VfxSet {
    CSListHeader<VfxPlacedGroup> placedGroups;
    VfxPlacedGroup* currentGroup = nullptr; // the group added last
    VfxPlacedGroup* loadingGroup = nullptr; // the group whose file is being read
    float cullDistance = 30.0f;
    float cullDistanceSq = 900.0f;
    float cullCentre[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    VfxInstance instances[kVfxInstanceSlots];
    RyList beams;              // running beams (Beam records), in start order
    struct Beam* lastBeam = nullptr; // started last; cleared at every update
};

// The slot of the running or dormant instance with the id; null when none.
VfxInstance* VfxInstance_Find(VfxSet* set, int32_t id);
// Frees a slot and everything its nodes hold.
void VfxInstance_Reset(VfxInstance* instance);

// Starts the definition at the matrix; the new id, or -1 (no data, an index
// out of range, a definition without elements, all slots taken). A refresh
// mode above 0 makes the instance owned.
int32_t Vfx_Start(VfxThing* thing, int32_t definition, const float* matrix, int32_t parent, int32_t refreshMode);
// A negative id starts an owned instance (refresh mode 1); otherwise the
// instance moves to the matrix and counts as refreshed (an unknown id turns
// into -1).
void Vfx_StartOrMove(VfxThing* thing, int32_t* id, int32_t definition, const float* matrix);
int32_t Vfx_StartByName(VfxThing* thing, const char* name, const float* matrix);
// Stops the instance; its children keep their world place as roots.
void Vfx_Stop(VfxThing* thing, int32_t id);

// Fires the definition's elements whose start lies in [time, time + dt).
void Vfx_RunElements(VfxThing* thing, const VfxDef* definition, const float* world, VfxInstance* instance, float dt);
// One frame of the set: scene, placed groups, beams, instances, end of frame.
void VfxSet_Update(VfxThing* thing, float dt);
// 1 while the node's element still runs.
int32_t VfxElementNode_Tick(VfxElementNode* node, VfxInstance* instance);
// The world matrix of an instance: its own, times its running parents'.
void VfxInstance_WorldMatrix(VfxSet* set, const VfxInstance* instance, float* out);

