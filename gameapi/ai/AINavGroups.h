#pragma once

// Named groups of the navigation graph that gameplay switches as a whole:
// edge groups set or clear edge-flag bits of their edges, node groups switch
// their cells on and off, mark them as jump cells and move them between
// zones. Either kind may own one evaluator that picks its state each frame.

#include "gameapi/ai/AIData.h"
#include "gameapi/ai/AIEvaluators.h"
#include "gameapi/framework/CSList.h"

#include <cstdint>
#include <vector>

// What an edge group's state does: edge-flag bits of its members.
struct EdgeGroupPacket : EvaluatorPacket {
    uint32_t mask = 0;
};

// What a node group's state does; `present` says which fields are given.
struct NodeGroupPacket : EvaluatorPacket {
    static constexpr uint8_t kFlags = 0x1;
    static constexpr uint8_t kZone = 0x2;
    static constexpr uint8_t kActivate = 0x4;
    uint32_t flags = 0; // cell-flag bits
    uint32_t zone = 0;  // zone table index
    uint8_t activate = 0;
    uint8_t present = 0;
};

class EdgeGroup : public Evaluatorable, public CSListLink<EdgeGroup> {
public:
    EdgeGroup() = default;
    // Frees the name and the member entries (the edges stay in their graphs).
    ~EdgeGroup() override;
    // Sets the apply packet's bits on every member, then clears the undo
    // packet's (a bit in both ends clear); each edge's timed cost raises end.
    void Apply(EvaluatorPacket* apply, EvaluatorPacket* undo) override;
    // Replaces the name with a copy (null: no name).
    void SetName(const char* text);

    std::vector<ConvexEdge*> edges; // in the order added
    uint8_t* name = nullptr;        // heap short string
    uint32_t isAuto = 0;
    AIManager* manager = nullptr;
};

class AutoEdgeGroup : public EdgeGroup {
public:
    AutoEdgeGroup() { isAuto = 1; }
    // Re-checks its links (AIGraphLinks.h) instead of running an evaluator.
    void Update(float timeStep) override;
    float jumpRadius = 0.0f;
    uint8_t checks = 0; // bit 0 jump, 1 double jump, 2 big jump, 3 near and level
};

class NodeGroup : public Evaluatorable, public CSListLink<NodeGroup> {
public:
    NodeGroup() = default;
    ~NodeGroup() override;
    // Withdraws the undo packet's flags and activation, then applies the
    // apply packet's flags, zone and activation.
    void Apply(EvaluatorPacket* apply, EvaluatorPacket* undo) override;
    void SetName(const char* text);

    std::vector<ConvexNode*> nodes; // in the order added; repeats allowed
    uint8_t* name = nullptr;
    uint8_t modes[2] = {}; // the locomote modes of gizmo states 0 and 1
};

// A new group appended to the manager's list: an auto group (isAuto 1,
// checks as given) when autoGroup is set, else a plain one; unnamed, empty.
EdgeGroup* ConvexGraph_NewEdgeGroup(AIManager* manager, uint32_t autoGroup, uint8_t checks);
// The first group of that name (any case), or null.
EdgeGroup* AIManager_FindEdgeGroup(AIManager* manager, const char* name);
NodeGroup* AIManager_FindNodeGroup(AIManager* manager, const char* name);
// Adds the cell to the group of that name, made when missing (null name: nothing).
void ConvexGraph_AddToNodeGroup(AIManager* manager, const char* name, ConvexNode* node);
// Deletes the node groups and makes them again from the cells' group names.
void AIManager_RebuildNodeGroups(AIManager* manager);
// Adds every cell with a group name to the group of that name.
void AIManager_GroupNamedNodes(AIManager* manager);
// Runs every edge group's evaluator, then every node group's.
void AIManager_EvaluateGroups(AIManager* manager, float timeStep);
// Takes an edge about to be deleted out of every edge group.
void AIManager_DropEdgeFromGroups(AIManager* manager, const ConvexEdge* edge);
// Deletes every edge group (saved edge records forget them), every node
// group, or both.
void AIManager_DeleteEdgeGroups(AIManager* manager);
void AIManager_DeleteNodeGroups(AIManager* manager);
void AIManager_DeleteGroups(AIManager* manager);

// Gameplay switches.
void EdgeGroup_SetEdgeFlags(EdgeGroup* group, uint32_t mask);
void EdgeGroup_ClearEdgeFlags(EdgeGroup* group, uint32_t mask);
// Sets then clears the bits on every member (a bit in both ends clear); a
// change to any member's flags releases the manager's cached routes.
void EdgeGroup_ChangeEdgeFlags(EdgeGroup* group, uint32_t set, uint32_t clear);
void NodeGroup_EnableNodes(NodeGroup* group);
void NodeGroup_DisableNodes(NodeGroup* group);
// The locomote mode of gizmo state 0 or 1: bits 0-3 with a value from 2 to 10
// put the cells in zone (value - 1); bit 5 enables them, else bit 4 disables.
void NodeGroup_ApplyMode(NodeGroup* group, int32_t state);

// The "NodeGroup" script action: names a group ("name=" or the whole word)
// and sets its cells' zone, cost, enabled and jump bits. Always 1.
int32_t NodeGroup_Command(AIManager* manager, char** args, int32_t count);

// The animation evaluator for a watched object: inactive without an object
// or with 0 frames; a bit set of (n + 7) / 8 bytes for n frames; active and
// empty for an object whose frame count is unknown (< 0).
AnimEvaluator* AnimEvaluator_Create(const EvaluatorFrameSource* object);
// Marks (on) or clears frames first to last; first above last wraps over the
// end of the animation. Frames outside the bit set are skipped.
void AnimEvaluator_SetFrames(AnimEvaluator* evaluator, int32_t first, int32_t last, bool on);

// Finds the scene object of that name whose frame an evaluator watches.
using AIEvaluatorObjectLookup = const EvaluatorFrameSource* (*)(AIManager* manager, const char* name);
extern AIEvaluatorObjectLookup gAIEvaluatorFindObject;
// Builds a custom kind of evaluator from its name and the arguments (or null).
using AICustomEvaluatorHook = Evaluator* (*)(const char* kind, char** args, int32_t count);
extern AICustomEvaluatorHook gAICustomEvaluatorHook;

// "AddEvaluator": builds and installs an evaluator with its two packets on
// the named group. Script values may name the script's parameters (params:
// the four values, paramNames: their names; either may be null). Always 1.
int32_t AIScript_AddEvaluator(AIManager* manager, void* context, char** args, int32_t count,
                              const float* params = nullptr, const char* const* paramNames = nullptr);
// "Evaluator": deletes, disables or enables the named group's evaluator. Always 1.
int32_t AIScript_Evaluator(AIManager* manager, void* context, char** args, int32_t count);
// 1 when the cell is a member of the named node group, else 0.
float AIScript_NodeIsInNodeGroup(AIManager* manager, const char* name, const ConvexNode* node);

// The 32-bit key of a locator's position and sizes (0 for an all-zero key).
uint32_t AILocator_Key(const float* position, float s1, float s2);
