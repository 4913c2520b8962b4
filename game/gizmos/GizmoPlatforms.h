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

// What the navigation links need of the AI graph and the level builder;
// their owners install them. A missing hook answers as an absent neighbour.
struct GizmoNavHooks {
    // The level-builder piece of a gizmo (null when not builder-placed) and its name.
    void* (*piece)(GizmoBase* gizmo);
    const char* (*pieceName)(void* piece);
    // An object of the gizmo's animation set by name, and the set's first.
    void* (*animObject)(GizmoBase* gizmo, const char* name);
    void* (*firstAnimObject)(GizmoBase* gizmo);
    // The fix-ups: flag 0x80000 off in every object of the animation set, or in the gizmo's parts named "*_ob".
    void (*clearAnimSetFlag)(GizmoBase* gizmo, uint32_t flag);
    void (*clearObPartsFlag)(GizmoBase* gizmo, uint32_t flag);

    // The graph. A piece's node: the dynamic node of its scene object, the
    // row's animation object when it names one, else the gizmo's own special.
    void* (*pieceNode)(uint32_t graph, GizmoBase* gizmo, void* object);
    const float* (*nodeCentre)(void* node);
    bool (*nodeLinkable)(void* node);
    void* (*findNodeAt)(uint32_t graph, const float* point, float extent, int32_t searchFlag);
    void* (*newEdgeGroup)(uint32_t graph, const char* name);
    void* (*newSideGroup)(uint32_t graph);
    void (*freeSideGroup)(void* group);
    bool (*groupHasNode)(void* group, void* node);
    void* (*dynamicLink)(uint32_t graph, void* from, void* to, float widthFrom, float widthTo, uint32_t flags,
                         float lifetime, GizmoBase* owner, int32_t lineTest);
    void (*addLinkToGroup)(void* group, void* link);
    void (*addToNodeGroup)(uint32_t graph, const char* name, void* node);
    // Calls visit for each node of the named node group.
    void (*forEachInNodeGroup)(uint32_t graph, const char* name, void (*visit)(void* node, void* context), void* context);
    bool (*reachable)(uint32_t graph, void* from, void* to);
    uint32_t linkFlags; // the game's two navigation link flag values combined

    // The moving pieces' builders: a path controller for an animation object
    // over a group; the spline nodes of the ledges among a complex piece's
    // parts and the nodes of the objects of the gizmo's animation set; the nodes of a moving platform's parts (count
    // written, at most max).
    void (*pathController)(uint32_t graph, void* animObject, void* edgeGroup);
    void (*forEachLedgeNode)(uint32_t graph, GizmoBase* gizmo, void (*visit)(void* node, void* context),
                             void* context);
    void (*forEachObjectNode)(uint32_t graph, GizmoBase* gizmo, void (*visit)(void* node, void* context),
                              void* context);
    int32_t (*movingPartNodes)(uint32_t graph, GizmoBase* gizmo, void* animObject, void** nodes, int32_t max);
    // A group's switching handed to the graph: an evaluator (taken over), or
    // the frames of a moving part's animation.
    void (*attachEvaluator)(uint32_t graph, void* edgeGroup, Evaluator* evaluator);
    void (*followAnimation)(uint32_t graph, void* edgeGroup, void* animObject, int32_t part);
    // The graph looks at a named group's links again (the pieces' refresh).
    void (*refreshGroup)(uint32_t graph, const char* name);
    uint32_t closedLinkFlag; // edge flag of links a shut gate blocks
    // The builder's marker of a placed piece.
    void (*drawMarker)(const float* position, uint16_t angleY);
};
extern GizmoNavHooks gGizmoNav;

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
