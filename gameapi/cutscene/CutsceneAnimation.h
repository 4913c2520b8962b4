#pragma once

// What the level-object layer does with a cut-scene's animation data:
// channel values of animated entries and objects evaluated at a time, alone
// or blended with a second animation, the camera record's values, the file
// name of a long cut-scene's next part, whether an object is shown with
// its fade, and the references of an object resolved once its scene loads.
//
// Raw channel values come from the engine's samplers, reached through the
// sampler each animation record carries; nothing here reads file bytes
// except the camera record, which is read through a checked block.

#include "ry2api/rycore/ryaccessors.h"
#include "ry2api/rycore/ryblockoffset.h"

#include <cstddef>
#include <cstdint>

// Radians to 16-bit angle units, truncated (pi/2 gives 16383).
int32_t Cutscene_AngleFromRadians(float radians);
// The data's opposite z handedness: negates (0,2), (1,2), (2,0), (2,1), (2,3), (3,2).
void Cutscene_MirrorZ(float* m);

// The file of part (counter + 1): the text before the first "." of the data
// file name, the part number, then the rest from that "." on. False (and
// nothing written past the buffer) when the number has more than two digits
// or the name does not fit.
bool Cutscene_PartFileName(const char* dataName, int32_t partCounter, char* out, size_t size);

// The animation of an entry or object: channel values at a time.
struct CutsceneAnimData {
    int32_t version = 10;
    uint32_t flags = 0; // bit 0 rotations animated, bit 3 scale animated
    int32_t channelCount = 0;
    // Writes channelCount values at the time; a channel the sampler marks
    // as an integer sets its bit in integerMask.
    void (*sample)(const CutsceneAnimData* data, float time, float* channels, uint32_t* integerMask) = nullptr;
    const void* user = nullptr;
};

constexpr int32_t kCutsceneEntryChannels = 13;

// An animated entry (light, effect and the like) with its fixed values.
struct CutsceneEntry {
    const CutsceneAnimData* data = nullptr;
    uint32_t flags = 0;
    uint8_t index = 255;
    uint8_t byteA = 0;
    uint8_t byteC = 0;
    uint32_t wordB = 0;
    float base[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

struct CutsceneEntryValues {
    float matrix[16];
    int32_t state;
    uint8_t index;
    uint32_t wordB;
    float valueA;
    float valueC;
    int32_t valueD;
    float valueE;
};

// The entry's channels at a time; with a second entry whose data exist the
// two are blended by the weight (CutsceneEntry_EvaluateBlended).
void CutsceneEntry_Evaluate(const CutsceneEntry* entry, float time, CutsceneEntryValues* out,
                            const CutsceneEntry* second = nullptr, float secondTime = 0.0f, float weight = 0.0f);
void CutsceneEntry_EvaluateBlended(const CutsceneEntry* a, float ta, const CutsceneEntry* b, float tb, float weight,
                                   CutsceneEntryValues* out);

// An animated object: position, rotation, scale and alpha channels (0-2,
// 3-5, 6-8, 9) placed by its base translation.
struct CutsceneObject {
    const CutsceneAnimData* data = nullptr;
    float staticMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float baseTranslation[3] = {};
};

void CutsceneObject_Evaluate(const CutsceneObject* object, float time, float* out);
// Packed ("ANI") data go through the same evaluation (the sampler tells the
// two forms apart); the data sampled, or null.
inline const CutsceneAnimData* CutsceneObject_EvaluatePacked(const CutsceneObject* object, float* out, float time)
{
    CutsceneObject_Evaluate(object, time, out);
    return object ? object->data : nullptr;
}
// The object at ta blended with b at tb by w; the alpha reported is 1.01 x
// alpha clamped to 0..1 for data above version 9, else 1.0.
void CutsceneObject_EvaluateBlended(const CutsceneObject* a, float ta, float* out, float* alpha,
                                    const CutsceneObject* b, float tb, float w);
float Cutscene_ReportedAlpha(float alpha, int32_t version);

// The values of a shot's camera record: 80-byte records before data version
// 10, 128-byte records from it; a lens of 0 is 35.
struct CutsceneCameraValues {
    float lens;
    float focus;
};
bool CutsceneCamera_ReadRecord(const RyLoadedBlock& block, uint32_t offset, int32_t version,
                               CutsceneCameraValues* out);

// One shot of the camera: its camera record in the block, an optional
// target object, and a blend in from the previous shot (flag 2).
struct CutsceneShot {
    uint32_t recordOffset = 0;
    const CutsceneObject* target = nullptr;
    uint32_t flags = 0;
    float blendTime = 0.0f;
};

struct CutsceneCameraEvent {
    float time = 0.0f;
    uint8_t flags = 0; // bit 1: fired
    uint32_t cursor = 0; // the cursor position when it was passed
};

// The camera of a cut-scene with its per-evaluation values.
struct CutsceneCamera {
    RyLoadedBlock block;
    int32_t version = 10;
    RyThresholdTable shotTable{};
    uint8_t shotIndex = 0;
    uint8_t shotValue = 0; // the shot in use
    const CutsceneShot* shots = nullptr;
    uint32_t shotCount = 0;
    float shotLength = 0.0f; // the time loops by it when above 0
    CutsceneCameraEvent* events = nullptr;
    uint32_t eventCount = 0;
    uint32_t eventCursor = 0;
    float aspect = 0.0f; // 0: 16/9
    // Animated values: channels 0 lens, 1-3 tint, 4 roll, 5-7 position, 8-10 rotation.
    const CutsceneAnimData* packed = nullptr;
    float staticMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float* transform = nullptr; // the cut-scene's own transform, or null
    uint32_t cutsceneFlags = 0;       // bit 0x1000: a cut happened
    float shotStart = 0.0f;
    uint8_t blendingIn = 0; // the shot blends in from the previous orientation
    alignas(16) float previousOrientation[4] = {0, 0, 0, 1};
    // Blending with a second camera.
    CutsceneCamera* blendSource = nullptr;
    float blendWeight = 0.0f;
    // Per evaluation.
    float lens = 0.0f;
    float focus = 0.0f;
    uint32_t flags = 0;
    uint8_t targetFlag = 1;
    float focusDistance = 64.0f;
    float tint[3] = {};
    float roll = 0.0f;
    alignas(16) float matrix[16] = {};
};

// The engine's aspect ratio and camera-cut flag the camera sets.
extern float gCutsceneAspect;
extern uint8_t gCutsceneCameraCut;

// The camera at a time: shot, events, record values, matrix, target and the
// blend in from the previous shot; the orientation quaternion when asked.
void CutsceneCamera_Evaluate(CutsceneCamera* camera, float* orientation, float time);
// With a blend weight, the camera combined with its blend source.
void CutsceneCamera_EvaluateBlended(CutsceneCamera* camera, float* orientation, float time);

// A cut-scene object's visibility source: none, a packed ("ANI") block or
// key tracks, with a channel-layout code.
struct CutObjectAnim {
    bool packed = false;
    uint16_t layout = 0;
    // The channel's value at the frame (keys, else the channel's constant).
    float (*channel)(const CutObjectAnim* anim, int32_t channel, float frame) = nullptr;
    const void* user = nullptr;
};

enum : int32_t {
    kCutChannelValue = 0, // layout 4: the one value
    kCutChannelVisibility = 0,
    kCutChannelFade = 1,
    kCutChannelScale = 2,
};

struct CutObject {
    const CutObjectAnim* anim = nullptr;
    uint8_t flags = 0; // bit 3: shown without an animation block
    float defaultFade = 1.0f;
};

int32_t CutObject_SampleVisibility(const CutObject* object, float frame, float* fade, float* scale);

// References of a cut-scene object resolved into 1-based indices.
struct CutsceneReferenceScene {
    const uint8_t* partMap = nullptr;
    uint16_t partCount = 0;
    const uint8_t* materialIds = nullptr; // the id byte of each scene material
    uint16_t materialCount = 0;
    const uint16_t* textureMaterials = nullptr; // material indices of the texture-material list
    uint16_t textureMaterialCount = 0;
};

struct CutsceneReferenceDescriptor {
    uint8_t sceneId;
    uint8_t partId;
    uint8_t materialA;
    uint8_t materialB;
    uint8_t materialC;
};

struct CutscenePendingReferences {
    const CutsceneReferenceScene* scene = nullptr;
    uint16_t sceneSlot = 0;
    uint16_t materialA = 0;
    uint16_t materialAListPosition = 0;
    uint16_t materialB = 0;
    uint16_t materialC = 0;
    uint16_t part = 0;
    const CutsceneReferenceDescriptor* pending = nullptr;
};

struct CutsceneReferenceContext {
    const uint8_t* sceneTable = nullptr; // 16-byte entries starting with the scene id
    uint32_t sceneCount = 0;
};

// The game's scene look-up for a slot (null: not installed).
extern const CutsceneReferenceScene* (*gCutsceneSceneLookup)(int32_t slot);

void CutObject_ResolveReferences(const CutsceneReferenceContext* context, CutscenePendingReferences* pending);
