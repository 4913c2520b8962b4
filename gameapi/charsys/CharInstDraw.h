#pragma once

// Evaluation and drawing of character instances: the queued states sampled
// into one pose once per frame, restricted to the joints the definition
// asks for, then the model drawn in up to three passes with its attachments.
// The engine's skeleton sampler, model draw and view state are reached
// through a table of services the engine glue installs.

#include "gameapi/charsys/CharInstance.h"

#include <cstdint>

struct ResourceRef;

constexpr int32_t kCharMaxJoints = 256;

// What drawing and evaluation read of one scene of a model's detail chain.
struct CharSysSceneInfo {
    int32_t jointCount = 0;
    const uint16_t* remap = nullptr; // to the first scene's joints (detail levels only)
    int32_t firstSceneJointCount = 0;
    float boundsMin[3] = {};
    float boundsMax[3] = {};
    int32_t chainLength = 1;
    int32_t layerCount = 0;
    const uint8_t* renderIndex = nullptr; // per joint, jointCount entries
    int32_t blendShapeCount = 0;
    // The model's locators at this level (null: the engine knows none).
    const struct CharModel* charModel = nullptr;
};

// One model draw: the scene at `lod` drawn at `world` with the layers, the
// joint matrices, optional blend-shape buffers and velocity matrices.
struct CharSysModelDraw {
    const ResourceRef* model = nullptr;
    int32_t lod = 0;
    const float* world = nullptr;
    int32_t layerCount = 0;
    const uint16_t* layerIds = nullptr;
    const float* jointMatrices = nullptr;
    float** blendShapeBuffers = nullptr;
    const float* prevWorld = nullptr;
    const float* prevJoints = nullptr;
    const void* materials = nullptr;
    int32_t materialCount = 0;
    uint8_t shadowOff = 0;
    int32_t pass = 1; // 0 depth, 1 colour, 2 override
};

// A colour-pass draw of the scene at the level with the layers and joints.
CharSysModelDraw CharSysModelDraw_Make(const ResourceRef* model, int32_t lod, const float* world, int32_t layerCount,
                                       const uint16_t* layerIds, const float* jointMatrices);

struct CharSysRenderServices {
    // The scene of the model at the level (the first scene when the chain
    // is shorter); false without a loaded model.
    bool (*scene)(const ResourceRef* model, int32_t lod, CharSysSceneInfo* out);
    // The engine's distance-based level for the model at the matrix.
    int32_t (*selectLod)(const ResourceRef* model, const float* world);
    uint32_t (*frameCounter)();
    int32_t (*currentView)();    // 0 to 2
    uint8_t (*isMainView)();
    uint8_t (*velocityAllowed)(); // render mode on and neither velocity-off flag
    // True when the sphere fails the current scene's visibility zones.
    bool (*zoneCulled)(const float* centre, float radius);
    float (*cameraDistance)(const float* position);
    // Sampling: a context for the joints of the mask over the skeleton of the
    // model at the level (the sampler applies the instance's joint
    // modifiers), the states sampled into it, then the pose built (or the
    // rest pose) and the context ended.
    void* (*beginSampling)(const ResourceRef* model, int32_t lod, CharInst* instance, int32_t jointCount,
                           const uint8_t* mask);
    int32_t (*sampleSkeleton)(void* context, const CharAnimState* state, const void* anim, float frame, float weight);
    void (*sampleBlendShapes)(const CharAnimState* state, const void* anim, float frame, float weight,
                              float** buffers, int32_t layerCount, const uint16_t* layerIds);
    void (*buildJoints)(void* context, const uint8_t* mask, float* out, int32_t jointCount);
    void (*restPose)(const ResourceRef* model, int32_t lod, float* out, int32_t jointCount);
    void (*endSampling)(void* context);
    // The animation of an entry's resource (through the decompressed cache).
    const void* (*animation)(const ResourceRef* resource, int32_t* frameCount);
    int32_t (*drawModel)(const CharSysModelDraw* draw);
    void (*setRenderParams)(int32_t mode, float value);
    void (*beginNode)();
    void (*endNode)();
    void (*beginOverride)(int32_t mode);
    void (*endOverride)();
    void (*selectJoint)(int32_t renderIndex); // -1 clears
    // Per-frame scratch memory (null when exhausted).
    void* (*scratch)(uint32_t bytes);
    // Lights of its own for a draw at the position: the current lighting
    // kept and replaced by lights derived there (false: nothing changed),
    // then given back.
    bool (*beginOwnLighting)(const float* position);
    void (*endOwnLighting)();
    // Whether the loaded model has the locator (false without a model).
    bool (*hasLocator)(const ResourceRef* model, int32_t locator);
};
// Replaces the services (null: none, which draws and samples nothing).
const CharSysRenderServices* CharSys_SetRenderServices(const CharSysRenderServices* services);
const CharSysRenderServices& CharSys_RenderServices();

void CharInst_UpdateLod(CharInst* instance);
void CharInst_Evaluate(CharInst* instance);
int32_t CharAnimState_Sample(CharAnimState* state, void* context, float** buffers, int32_t layerCount,
                             const uint16_t* layerIds);
// Whether the colour pass drew the model.
int32_t CharInst_Draw(CharInst* instance, const float* world, const float* overrideMatrix, const float* alpha);

// The instance's joint buffers freed (count 0).
void CharInst_FreeJointBuffers(CharInst* instance);
// The per-frame modifiers deleted.
void CharInst_DeleteModifiers(CharInst* instance);
// Builds the per-joint evaluation mask; the number of joints evaluated.
int32_t CharInst_BuildJointMask(const CharInst* instance, const CharSysSceneInfo& scene, uint8_t* mask);
