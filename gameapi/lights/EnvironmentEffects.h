#pragma once

// Level and effect data that the framework fills or animates: beam
// definitions of the effect definition file, the effect file's special
// references, animated light channels, the bloom zones that steer the bloom
// filter, the recording of physics contact sounds and segment points.
// Main thread only.

#include "ry2api/ry3d/ryscene.h"
#include "ry2api/rycore/rylist.h"
#include "ry2api/rycore/ryparse.h"
#include "ry2api/ry3d/rypostfxparams.h"

#include <cstdint>

class Geom;
class PhysicsEffects;
struct KineBodyState;
struct RyGScene;
struct RYMTL;

// ---- beam definitions

struct EffectBeamType {
    EffectBeamType* next;
    EffectBeamType* prev;
    int32_t type = 1;
    char* name = nullptr;
    float fadeOut = 0.01f;
    float maxSectionLength = 0.8f;
    float minSectionLength = 0.5f;
    float deviation = 0.0f;
    float deviationCap = 0.0f;
    float startWidth = 0.2f;
    float endWidth = 0.2f;
    float driftTimeMin = 0.0f;
    float driftTimeMax = 0.0f;
    char* materialSpecial = nullptr;
    int32_t materialSpecialWord = 0; // kept for the effects library
    char* materialScene = nullptr;
    int32_t materialSceneWord = 0; // kept for the effects library
    float unitsPerRepeatU = 1.0f;
    float textureScrollSpeed = 0.0f;
    float traceLength = 5.0f;
    uint32_t colour = 0xFFFFFFFF;
    float sineWavelength = 10.0f;
    float sineFrequency = 8.0f;
    float minAlpha = 0.5f;
    float maxAlpha = 1.0f;
    float alphaSeekSpeed = 0.0f;
    RYMTL* resolvedPart = nullptr; // the material special's first drawn part
    RyGScene* scene = nullptr;     // the scene the material special is found in
};

struct EffectBeamTypeList {
    EffectBeamType* first = nullptr;
    EffectBeamType* last = nullptr;
    EffectBeamType* current = nullptr; // the definition the keywords act on
};
extern EffectBeamTypeList beamDefinitions;

// The beam keywords, in the effect definition file's order, ending in a null entry.
extern const RyParCommand beamCommands[];
void Beam_BeginCommand(RyParser* parser);
void Beam_TypeCommand(RyParser* parser);
void Beam_MaterialSceneCommand(RyParser* parser);
void Beam_MaterialSpecialCommand(RyParser* parser);
void Beam_EndCommand(RyParser* parser);
// Frees every definition and its strings.
void BeamDefinitions_Release();

// ---- live beams

struct BeamNode {
    RyListNode link;
    int32_t words[2];
    float point[4]; // w = 1.0
    float distance; // along the beam
};

// The node pool of a beam system: released nodes go back on its free list.
// A growing pool takes a new node from the global heap when the list is
// empty; its nodes are the owner's to free (BeamSystem_FreeNodes).
struct BeamSystem {
    RyList freeNodes;
    uint8_t grows = 0;
};
// Puts count nodes of storage on the system's free list.
void BeamSystem_Init(BeamSystem* system, BeamNode* nodes, int32_t count);
// A node from the pool at the point with the distance; null when none is left.
BeamNode* BeamNode_Take(BeamSystem* system, const float* point, float distance);
// Frees every node of a growing pool to the global heap.
void BeamSystem_FreeNodes(BeamSystem* system);

struct Beam {
    RyListNode link;
    BeamSystem* system;
    int32_t word0;
    float start[4];
    float previousStart[4];
    float end[4];
    float previousEnd[4];
    float controlBefore[4];
    float controlAfter[4];
    uint8_t curved;
    uint8_t restarted; // set when the effects module places or restarts the beam
    float length;
    float lastTraceTime;
    float lastTraceDistance;
    float traceDistance;
    uint32_t seed;
    float driftTimer;
    float life; // seconds left
    float age;
    RyList nodes;
    float axisA[4];
    float axisB[4];
    const EffectBeamType* definition;
    float smoothedAlpha;
    float waveAmplitude;
    int32_t word1;
    float reference[4];
    float offset[4];
    int32_t words2[2];
    float texturePhase;
    int32_t word3;
    float alphaSeek;
    float targetAlpha;
    float outputAlpha;
    int32_t subdivisions; // calls of the jagged subdivision since the last reset
    // Run by a thing's effect set: its id (-1 free), the beam continuing it
    // in a chain, and the drawn part of its length.
    int32_t id;
    Beam* chainNext;
    float startFraction;
    float endFraction;
    // Written by the drawing: the edge pairs and texture coordinates of the
    // first and last segments and the caps to draw (bit 1 first, bit 2 last).
    float firstQuad[4][4];
    float lastQuad[4][4];
    float firstU[2];
    float lastU[2];
    uint8_t hasFirstQuad;
    uint8_t hasLastQuad;
    uint32_t drawn;
    uint32_t capFlags;
};

constexpr int32_t BEAM_MAX_SUBDIVISIONS = 128;

// One frame of a beam; 0 when it has ended (no life left or no definition).
int32_t Beam_Update(Beam* beam, float frameTime);
void Beam_SubdivideJagged(Beam* beam, BeamNode* a, BeamNode* b);
void Beam_SubdivideWave(Beam* beam, BeamNode* a, BeamNode* b);
// Gives every node of the beam back to its system.
void Beam_ReleaseNodes(Beam* beam);

// ---- effect special references

constexpr int32_t VFX_SPECIAL_REFS = 350;
struct VfxSpecialRefs {
    RyHSpecial handles[VFX_SPECIAL_REFS];
    uint16_t handleCount;
    int32_t instances[VFX_SPECIAL_REFS];
    uint16_t instanceCount;
    RyGScene* scene; // the effect scene
};
extern VfxSpecialRefs vfxSpecialRefs;
// The new instance record count, or the lookup result when no record was handed out.
int32_t VfxDefs_FindOrAddSpecial(const char* name, RyHSpecial** handle, int32_t** instance);

// ---- light channels

constexpr int32_t LIGHT_CHANNELS = 11;
enum : int32_t { LIGHT_CHANNEL_OFF = 0, LIGHT_CHANNEL_FLICKER = 3, LIGHT_CHANNEL_FADE = 6, LIGHT_CHANNEL_PULSE = 8 };

struct LightChannel {
    float direction[3];
    float current[3];
    float a[3];
    float b[3];
    float onMin, onRange;
    float offMin, offRange;
    float timer;
    int32_t mode;
    float fadeDuration;
    float pulseRate;
    float pulsePhase;
    uint8_t parent = 255;
    uint8_t root = 255;
    uint8_t weightIndex = 0;
    LightChannel* siblings = nullptr;
    uint8_t groupMask = 0;
};

struct LightChannelObject {
    LightChannel channels[LIGHT_CHANNELS];
};

// The module's globals: a list of channels updated first, its switch, the
// group mask and the weight table of the sibling sums.
struct LightChannelGlobals {
    LightChannel** list;
    int32_t listCount;
    int32_t enabled;
    uint8_t groupMask;
    const float* weights;
    int32_t weightCount;
    float frameTime;
};
extern LightChannelGlobals lightChannels;

void LightChannels_Update(LightChannelObject* object, float frameTime);
void LightChannel_Update(LightChannel* channel, float frameTime);

// ---- bloom zones

struct BloomZone {
    int32_t active;
    float position[3];
    float values[3]; // V1, V2, V3
    float innerRadius;
    float fadeRange;
};

constexpr int32_t BLOOM_ZONES = 32;
struct BloomZoneSettings {
    RyBloomParameters bloom; // V1, V2 and V3 default to its minIntensity, bloomFactor and maxIntensity
    float current[3];
    uint32_t flareUp;
    uint32_t flareDown;
    uint32_t settling;
    uint32_t snap;
    float approachRate;
    float flareRate;
    float flareThreshold;
    float flareOvershoot;
    float flareMax;
    float flareMin;
    BloomZone zones[BLOOM_ZONES];
};

// The level's settings, used for a null settings pointer.
void BloomZones_SetDefault(BloomZoneSettings* settings);
void BloomZones_Update(BloomZoneSettings* settings, float* v1, float* v2, float* v3, const float* position,
                       float frameTime);
void BloomZones_Apply(BloomZoneSettings* settings, RyBloomParameters* out, const float* position, float frameTime);

// ---- physics contact sounds

// The effect settings of a physics material.
struct PhysicsMaterialEffects {
    int32_t hardSound = -1;
    int32_t softSound = -1;
    int32_t slideSound = -1;
    float hardScale = 1.0f;
    float softScale = 1.0f;
    float slideScale = 1.0f;
    float hardSpeedThreshold = 0.0f;
};

// The settings each of the 16 physics materials carries, by the material index
// a geometry names; null outside the table. They start with no sounds: which
// sound plays for a material is the game's to set.
constexpr int32_t PHYSICS_MATERIAL_EFFECTS = 16;
PhysicsMaterialEffects* PhysicsMaterialEffects_Of(int32_t material);

// What a physics contact passes to the framework's contact sounds.
struct PhysicsContactBody {
    const PhysicsMaterialEffects* material;
    Geom* shape;
    float position[3];
    const KineBodyState* state; // null: not moving
};
struct PhysicsContactPoint {
    PhysicsContactPoint* next;
    float position[3];
    float depth;
    float normal[3];
};
struct PhysicsContactRecord {
    uint8_t kind; // 1 collision, 2 entry
    uint8_t begin;
    uint8_t end;
    PhysicsContactBody a;
    PhysicsContactBody b;
    PhysicsContactPoint* points;
};


// ---- segment points and curves

struct SegmentRecord {
    float start[3];
    float end[3];
    float firstDirection[3];
    float firstScale;
    float secondDirection[3];
    float secondScale;
    uint16_t tag;
};
void SegmentPoint_Get(const SegmentRecord* segment, float* out, float s, float t);
uint16_t SegmentPoint_Random(const SegmentRecord* segment, float* out, uint16_t* tag);
void Spline_CatmullRomPoint(float* out, const float* p0, const float* p1, const float* p2, const float* p3, float t,
                            int32_t mode);
