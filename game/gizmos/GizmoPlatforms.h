#pragma once

// Gizmos on the AI navigation graph: the evaluator that switches a group
// from a gizmo's output or active state, and the generic platform table
// whose level-builder pieces get navigation links when the graph is built.

#include "gameapi/ai/AIEvaluators.h"

#include <cstdint>

class GizmoBase;
class GizmoManager;
class KuboSpecial;

class GizmoEvaluator : public Evaluator {
public:
    GizmoEvaluator(EvaluatorPacket* a, EvaluatorPacket* b, GizmoBase* gizmo, uint32_t outputIndex)
        : Evaluator(a, b), gizmo(gizmo), outputIndex(outputIndex)
    {
    }
    void Evaluate(Evaluatorable* target, float timeStep) override;
    // Outputs 0 to 9 read with argument 1, 10 the active flag, above 0.
    bool Value() const;

    GizmoBase* gizmo;
    uint32_t outputIndex;
};

// A gizmo's level-builder piece (null when not builder-placed) and the
// piece's name; an object of the gizmo's animation set by name, and the set's
// first (null each without).
void* GizmoPlatform_Piece(GizmoBase* gizmo);
const char* GizmoPlatform_PieceName(void* piece);
void* GizmoPlatform_AnimObject(GizmoBase* gizmo, const char* name);
void* GizmoPlatform_FirstAnimObject(GizmoBase* gizmo);
// The fix-ups: the flag off in every object of the animation set, or in those whose name ends in "_ob".
void GizmoPlatform_ClearAnimSetFlag(GizmoBase* gizmo, uint32_t flag);
void GizmoPlatform_ClearObPartsFlag(GizmoBase* gizmo, uint32_t flag);
// The flags of the platforms' links: the game's jump and double-jump link bits combined.
uint32_t GizmoPlatform_LinkFlags();

struct LinkSidesArgs {
    float baseHeight, step, lateral;
    int32_t maxSteps;
    float toWidth, fromWidth;
    uint32_t toFlags, fromFlags;
    const float* centre; // null: the own node's centre
    int32_t lineTest;
    float heightLimit;
    uint32_t sideMask;
    int32_t maxLinks, searchFlag, sameGroupTest, firstStep;
};
// The static platform's two passes.
LinkSidesArgs GizmoPlatform_StaticPass(int32_t pass);
// Dynamic links both ways between two nodes (widths, the game's flags, the piece as owner), into the group.
void GizmoPlatform_LinkBoth(uint32_t graph, GizmoBase* gizmo, void* group, void* a, void* b, float width);

using GizmoNavBuilder = void (*)(uint32_t graph, void* piece, GizmoBase* gizmo, void* animObject);
struct GenericPlatformRow {
    const char* pieceName;
    const char* animName;
    GizmoNavBuilder build;
    GizmoNavBuilder second;
    uint8_t fixUp;
};
constexpr int32_t kGenericPlatformRows = 23;
extern const GenericPlatformRow kGenericPlatforms[kGenericPlatformRows];

// The row of a piece name (case-insensitive), -1 when none.
int32_t GizmoPlatform_FindRow(const char* pieceName);
void* GizmoPlatform_LinkSides(uint32_t graph, GizmoBase* gizmo, void** edgeGroup, void* ownNode,
                              const LinkSidesArgs& args);
// A builder-placed platform's top as a moving platform: linked round its node
// and to the platform node group it can reach; nothing without a top.
void GizmoPlatform_LinkPlatformEdges(uint32_t graph, GizmoBase* platform, KuboSpecial* top);
void GizmoPlatform_AddToNodeGroup(uint32_t graph, void* piece, GizmoBase* gizmo, void* animObject);
void GizmoPlatform_FixUp(GizmoBase* gizmo, const char* pieceName);
// The managers' graph event handlers: builders, then fix-ups; the second callbacks.
void GizmoPlatform_OnGraphBuilt(GizmoManager* manager, uint32_t graph);
void GizmoPlatform_OnGraphEvent103(GizmoManager* manager, uint32_t graph);
