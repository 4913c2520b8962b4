// Owner: SC
#pragma once

// What the render core's submission reads of a loaded scene: the scene
// geometry block (static instances, their levels of detail and the block's
// specials), the scene record with its zones and portals, and the blend
// animations. The scene loader builds these from the scene file; the render
// core only reads them (and the per-frame words it owns).

#include "ry2api/ry3d/rydlist_gen.h"
#include "ry2api/ry3d/ryscene.h"
#include "ry2api/ry3d/ryscenefile.h"

#include <cstdint>

struct RYMTL;
struct RyRenderState;
struct RySceneRecord;

// Instance flag bytes.
constexpr uint8_t RY_INST_PRESENT = 0x01;
constexpr uint8_t RY_INST_NO_BOX_TEST = 0x08;
constexpr uint8_t RY_INST_CASTER = 0x20; // takes part in shadows without being hidden
constexpr uint8_t RY_INST_FADE = 0x40;
constexpr uint8_t RY_INST_HIDDEN = 0x80;
constexpr uint8_t RY_INST_SHADOW = 0xA0;

// Block flags.
constexpr uint32_t RY_BLOCK_HAS_ITEMS = 1u << 1;
constexpr uint32_t RY_BLOCK_DRAWN = 1u << 2;
constexpr uint32_t RY_BLOCK_SHADOW_RANGE = 1u << 5;
constexpr uint32_t RY_BLOCK_NO_SPECIALS = 1u << 6;

// Blend animations: per track, per channel, a list of keys.
struct RyBlendKey {
    uint16_t first;
    uint16_t second;
    uint8_t weight;  // / 256
    uint8_t spare;
};
struct RyBlendChannel {
    const RyBlendKey* keys;
    int32_t count;
};
struct RyBlendTrack {
    const RyBlendChannel* channels;
    int32_t channelCount;
};
struct RyBlendAnimSet {
    const RyBlendTrack* tracks;
    int32_t trackCount;
};
// Number of keys of the track's channel; 0 when empty or out of range.
int32_t RyBlendAnimGetLength(const RyBlendAnimSet* set, int32_t track, int32_t channel);

// The scene geometry block. Level entries are RySceneLevel records: item
// count, level flags (bit 0 lit by light sets, bits 1-15 group index),
// material indices and item indices.
struct RySceneGeometry {
    const RyDListCmd* items;         // the scene's converted item commands
    int32_t itemCount;
    const float (*fadePairs)[2];     // {near, far} per instance, or null
    int32_t levelCount;              // flattened level entries
    const RySceneLevel* levels;
    const float* thresholds;         // flattened; each instance's list ends with 0
    const float* drawDistances;      // per flattened entry; 0 = the view's far distance
    const float (*boxes)[8];         // per instance: centre (4), half-size (4)
    uint8_t* instanceFlags;
    int32_t instanceCount;
    const uint8_t* alwaysVisible;    // one bit per instance, or null
    RYMTL** materials;
    int32_t materialCount;
    uint32_t* usedMaterials;         // bit m: material m received items this frame
    int32_t specialCount;
    RySpecial* specials;
    uint32_t flags;
    RySceneRecord* scene;            // owning scene record, or null
    RyRenderState* stateCopy;        // render state taken when the block is drawn
    int16_t shadowFirst;             // shadow range: first and last flattened index,
    int16_t shadowLast;              // first instance; -1 = none
    int16_t shadowFirstInstance;
    const RyBlendAnimSet* blendAnims;
};

// A zone: a convex cell of the level.
struct RySceneZone {
    const int16_t* instances;
    const float (*planes)[4];        // inside: n.p + d >= 0
    const int16_t* portals;
    int16_t instanceCount;
    uint8_t planeCount;
    uint8_t portalCount;
    uint8_t spare;
    uint8_t visited;
    uint8_t priority;
};

// A portal: a polygon joining two zones.
struct RyScenePortal {
    const float (*vertices)[3];
    int16_t vertexCount;
    float plane[4];
    int16_t firstZone;
    int16_t secondZone;
    uint32_t word;
    uint8_t flags;                   // bit 0 open
};

struct RyPortalRegion;
constexpr int32_t RY_SCENE_REGIONS = 16;

// The scene record: the scene a handle names and the visibility state of its
// geometry block.
struct RySceneRecord {
    RyGScene* file;                  // the loaded scene, or null
    uint32_t frame;                  // last drawn frame
    RySceneGeometry* geometry;
    int32_t view;                    // the view it was last drawn for
    // Zone visibility.
    int32_t currentZone;
    const int32_t* zoneSource;       // zone reference, or null
    int32_t defaultZone;
    uint8_t zoneSet;
    uint8_t* visible;                // visible-instance bit array
    int32_t counters[2];
    uint32_t visFlags;               // bit 0: draw no static instances
    RyScenePortal* portals;
    int32_t portalCount;
    RySceneZone* zones;
    int32_t zoneCount;
    uint32_t visWord;
    uint32_t maxDepth;
    RyPortalRegion* regions[RY_SCENE_REGIONS];
    int32_t regionCount;
    int32_t cameraZone;
};

// Builds an empty record in place / tears it down.
void RySceneRecordInit(RySceneRecord* record);
void RySceneRecordFree(RySceneRecord* record);

// The scene record of a loaded scene, as the scene loader binds it: handles
// carry the loaded scene, the render core reads its record. Bind with null
// to drop the binding; false when the table is full.
bool RySceneRecordBind(RyGScene* scene, RySceneRecord* record);
RySceneRecord* RySceneRecordOf(const RyGScene* scene);

// The drawable geometry of a loaded scene's display record: its commands are
// the item table and each of its detail levels is one static instance drawn
// at every distance, with the display's materials and specials. Made on the
// heap and bound as the scene's record when the scene is registered with the
// render core, so a scene handle reaches the scene draw; a scene with no
// display commands or levels gets none. Unmake drops the binding first.
bool RySceneGeometryMake(RyGScene* scene);
void RySceneGeometryUnmake(RyGScene* scene);

// The kind-specific shadow tests of the light layer: write the mask of the
// splits the box touches.
class RyDynamicLight;
void RyShadowTestBoxSub5(uint32_t* mask, RyDynamicLight* light, const float low[4], const float high[4],
                         int32_t update);
void RyShadowTestBoxKind1(uint32_t* mask, RyDynamicLight* light, const float low[4], const float high[4]);
