#pragma once

// Animated nodes of a scene animation: evaluating their visibility, matrix
// and alpha at a time (with the blend source's matching node), and drawing
// the instance: its nodes' render objects, the node hook, the actor objects
// through the draw hook, and the effects of nodes and of the scene.

#include "gameapi/cutscene/SceneAnimInstance.h"

#include <cstdint>

struct CutsceneObject;
struct CutObject;
class SpecialObject;

// Node record flag bits.
constexpr uint8_t kSceneNodeVisible = 1u << 0;
constexpr uint8_t kSceneNodeTrackDriven = 1u << 1;
constexpr uint8_t kSceneNodeAnimated = 1u << 2;
constexpr uint8_t kSceneNodeHookMask = (1u << 3) | (1u << 4);
constexpr uint8_t kSceneNodeNoEffect = 255;

struct SceneAnimNode {
    float matrix[16];                       // static
    const CutsceneObject* transform;        // null: none
    const CutObject* visibility;            // null: none
    uint8_t flags;
    uint8_t effectCount;
    uint8_t firstEffect;                    // 255 none
};

struct SceneAnimNodeState {
    RyHSpecial special;     // the render object
    SpecialObject* object;  // attached game object, or null
    uint8_t changed;
    uint8_t visible;
    uint8_t alpha;          // 0..255
    float matrix[16];       // the render object's matrix
};

// The node's matrix and alpha at t, blended with the source node (null: none).
void SceneAnim_SampleNode(const SceneAnimInstance* instance, const SceneAnimNode* node, const SceneAnimNode* source,
                          float t, float* matrix, float* alpha);
void SceneAnim_EvalNodes(SceneAnimInstance* instance, int32_t frozen, int32_t atEnds, float t);
// Every animated node's render object shown or hidden as its state says
// (finishing and rewinding leave them so).
void SceneAnim_ApplyNodeVisibility(SceneAnimInstance* instance);
void SceneAnim_Draw(SceneAnimInstance* instance, int32_t frozen);
