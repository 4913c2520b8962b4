#pragma once

// Writes ".cu2" images in the layout the loader reads (CutScenePlayer.h,
// SceneObjSample.h): the header, the actor and camera tables with their
// names and track blocks, and light curves. Every offset is from a
// relocation base at the start of the image; there are no events, sounds or
// path points, and no work memory is asked for.

#include <cstdint>
#include <string>
#include <vector>

struct CutSceneActorKey {
    float frame = 1.0f;
    float position[3] = {};
    float heading = 0.0f; // radians about y
    uint8_t show = 1;     // 0 hidden, 1 shown, 2 shown without the special draw mode
    uint8_t action = 0;   // 0 the actor's own animation; n the character's animation n - 1
    float startFrame = 1.0f;
    float blendTime = 0.0f;
    float speed = 1.0f;
    float opacity = 1.0f;
    uint32_t meshMask = 0;
};

struct CutSceneCameraKey {
    float frame = 1.0f;
    float eye[3] = {};
    float target[3] = {};
    float focalLength = 0.0f; // millimetres; 0 is 35
};

struct CutSceneActorDesc {
    std::string name;
    uint8_t flags = 0x1; // the actor record's flag byte (visible)
    float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::vector<CutSceneActorKey> keys; // in frame order; none: the matrix holds
};

struct CutSceneCameraDesc {
    std::string name;
    std::vector<CutSceneCameraKey> keys; // in frame order
};

// A light curve: thresholds (frames, in order) and the value from each.
struct CutSceneLightDesc {
    std::vector<float> thresholds;
    std::vector<uint8_t> values;
};

struct CutSceneFileDesc {
    uint32_t version = 12;
    std::vector<CutSceneActorDesc> actors;
    std::vector<CutSceneCameraDesc> cameras;
    std::vector<CutSceneLightDesc> lights;
};

// The image's bytes; empty when a table would not fit its count field (more
// than 65535 actors, cameras or keys, a light curve's lists of two lengths).
std::string CutScene_WriteFile(const CutSceneFileDesc& desc);
