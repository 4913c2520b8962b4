#pragma once

// An actor object's tracks sampled at a time: its root matrix, show mode,
// requested action with its start frame and blend time, action speed,
// opacity and visible mesh-part mask, alone or blended with a source
// object; and the joint output of an instance (one root per actor).
//
// Track block in the image (little-endian), named by word 68 of the actor
// record as an offset from the relocation base (0: no tracks):
//   0 key count (1..65535), 4 spare, then 44-byte keys in frame order:
//   0 frame, 4 position x y z, 16 heading (radians about y),
//   20 show mode byte, 21 action byte, 22 spare, 24 start frame,
//   28 blend time (frames), 32 speed, 36 opacity, 40 mesh mask.
// Position, heading, speed and opacity run linearly between keys; the other
// values hold from the last key at or before the time.
//
// A camera's track block, named the same way by word 76 of its record:
//   0 key count, 4 spare, then 32-byte keys in frame order: 0 frame,
//   4 eye x y z, 16 target x y z, 28 focal length (millimetres; 0: 35).
// Every value runs linearly between keys.

#include "gameapi/cutscene/CutScenePlayer.h"

#include <cstdint>

constexpr uint32_t kActorTrackField = 68;
constexpr uint32_t kActorTrackHeader = 8;
constexpr uint32_t kActorTrackKeyBytes = 44;
constexpr uint32_t kCameraTrackField = 76;
constexpr uint32_t kCameraTrackKeyBytes = 32;

struct SceneObjActorValues {
    float root[16];
    uint8_t show;      // 0 hidden, 1 shown, 2 shown without the special draw mode
    uint8_t action;    // 0: the object's own cutscene animation
    float startFrame;
    float blendTime;
    float speed;
    float opacity;
    uint32_t meshMask; // 0: the model's default mask
};

// An actor without tracks keeps its record's matrix, shown, with action 0
// from frame 1, no blend, speed 1, opaque and the default mask. With a
// source and a weight above 0 the root and the running values are blended
// towards the source's; the held values stay the object's.
void SceneObj_SampleActor(const CutSceneActor* object, float time, SceneObjActorValues* out,
                          const CutSceneActor* source = nullptr, float sourceTime = 0.0f, float weight = 0.0f);

// The joint output of an instance: one root matrix per actor.
struct SceneObjJointOutput {
    uint32_t count;
    float (*roots)[16];
};
// Samples every actor of the instance's scene at the frame into its joint
// output (the instance's jointOutput); the number of roots written.
uint32_t SceneObj_SampleJoints(CutScenePlayer* instance, float frame);

// The camera at a time into the lens: its matrix looking from the eye at the
// target (rows right, up, forward, position; y up), the target and the focal
// length, marked tracked. False, the lens untouched, without tracks.
bool SceneObj_SampleCamera(const CutSceneCamera* camera, float time, SceneAnimCameraLens* out);

// Whether a track block of the image is well formed: the header and keys
// (keyBytes each) inside the block, a key count of 1..65535, frames in order
// and every float word finite (floatWords: bit n for word n of a key).
bool SceneObj_CheckTracks(const uint8_t* block, uint64_t size, uint64_t at, uint32_t keyBytes, uint32_t floatWords);
// The float words of the two kinds of key.
constexpr uint32_t kActorTrackFloats = 0x7FFu & ~(1u << 5) & ~(1u << 10);
constexpr uint32_t kCameraTrackFloats = 0xFFu;
