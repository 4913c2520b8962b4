#pragma once

// The climbing gizmos' AI passes on the level's real navigation graph: the
// routines the ledge, grapple, lift and ladder passes call, and the graph
// routines of the platforms' link builder, answered by the AI manager of the level.
//
// The passes name a graph by a 32-bit word and their owners by 32-bit owner
// words (the words the graph's cells and links keep): both are small numbers
// standing for the manager or the gizmo, never the pointer itself.

#include <cstdint>

class AIManager;
class AStarItem;
class Evaluator;
class GizmoBase;
class GizmoDoor;
class GizmoLedge;
class GizmoLift;
class GizmoPushblock;
class GizmoTeleport;
class KuboSpecial;
class PlaceableBase;
struct LinkSidesArgs;
struct WorldInfo;

// The word of the graph an AI event names (0 for none). The link-type bits
// the passes use are read from the AI's registry as it stands each time.
uint32_t GizmoAIGraph_Begin(AIManager* manager);
// The manager a word stands for; null for 0 or an unknown word.
AIManager* GizmoAIGraph_Manager(uint32_t graph);
// The AI manager of the level's container, or null.
AIManager* GizmoAIGraph_LevelManager(WorldInfo* level);
// Doors within the level: the cell 1000 units below a point (null when none; the point is moved onto
// it), a locator of a size by name (null when not made), and the "Door" link between two locators,
// owned by the door.
void* GizmoAIGraph_DoorNodeBelow(uint32_t graph, float* point);
void* GizmoAIGraph_DoorLocator(uint32_t graph, const char* name, const float* point, float size, float height);
void GizmoAIGraph_DoorLink(void* from, void* to, GizmoDoor* owner);
// The owner word of a gizmo (0 for null); the same gizmo always gets the same word.
uint32_t GizmoAIGraph_OwnerId(const GizmoBase* gizmo);
// Sets (off) or clears (on) the disabled bit of the locator links the gizmo owns.
void GizmoAIGraph_SwitchOwnedLocatorLinks(GizmoBase* gizmo, int32_t on);
// The gizmo an owner word stands for, as an address to compare with (never to
// follow: the gizmo may be gone); null for 0 or an unknown word.
const void* GizmoAIGraph_Owner(uint32_t owner);

// The live gizmo of the level an owner word stands for: null for 0, a word of
// no gizmo, or a gizmo no longer in the level's managers.
GizmoBase* GizmoAIGraph_LiveOwner(WorldInfo* level, uint32_t owner);
// The gizmo a graph link belongs to and, when its destination is a ledge's
// spline, that ledge (null each where there is none).
void GizmoAIGraph_LinkGizmos(WorldInfo* level, const AStarItem* link, GizmoBase** gizmo, GizmoLedge** ledge);
// The first link of the level's graph of that kind with any of the flag bits
// that belongs to the gizmo, with its two ends; null for none or no AI data.
const AStarItem* GizmoAIGraph_OwnedLink(WorldInfo* level, const GizmoBase* gizmo, uint32_t flag, uint32_t kind,
                                        float* start, float* dest);

// The moving-platform links of a scene object's dynamic cell: the platforms'
// side links from the object's cell (the base point, when given, as centre)
// into the edge group of the slot, made when the slot is empty.
void Gizmo_BuildNodeJumpLinks(uint32_t graph, GizmoBase* gizmo, void** edgeGroup, PlaceableBase* object,
                              const LinkSidesArgs& args);

// The first cell of the graph below the point within the length (null for
// none), with the point moved onto it when asked.
void* GizmoAIGraph_NodeBelow(uint32_t graph, const float* from, float length, float* point);
// A locator of the graph at the point (null without the graph).
void* GizmoAIGraph_CreateLocator(uint32_t graph, const float* point, float size, float rise, const char* name);
// The link between two locators with the link-type bits and cost, owned by the gizmo.
void GizmoAIGraph_LinkLocators(uint32_t graph, void* from, void* to, uint32_t bits, float cost,
                               const GizmoBase* owner);

// A named edge group of the graph (null without the graph).
void* GizmoAIGraph_NewEdgeGroup(uint32_t graph, const char* name);

// Ledges: a spline of the points owned by the ledge; a node into the graph's
// node group of that name; the graph's splines one by one with their owner
// (an address to compare, never to follow) and position (null past the
// last); the gizmo a spline belongs to (null for other nodes); a dynamic link
// owned by the gizmo (none for null), into the group when given; the AI's step
// height; and the links and node group of the ledge switched off or on again.
void* GizmoAIGraph_CreateSpline(uint32_t graph, const float (*points)[3], int32_t count, const char* name,
                                const GizmoBase* owner);
void GizmoAIGraph_AddToNodeGroup(uint32_t graph, const char* group, void* node);
void* GizmoAIGraph_Spline(uint32_t graph, int32_t index, void** owner, float* position);
void* GizmoAIGraph_SplineOwner(void* node);
void GizmoAIGraph_Link(uint32_t graph, void* from, void* to, const float* fromPoint, const float* toPoint, float width,
                       uint32_t bits, float lifetime, const GizmoBase* owner, void* group);
float GizmoAIGraph_StepHeight(uint32_t graph);
void GizmoAIGraph_SwitchOwned(GizmoLedge* ledge, int32_t on);

// Lifts: the platform object's dynamic cell; an automatic edge group of the
// kind and checks, with its jump radius; the first cell within the length
// below the point, moving ones included, with the point moved onto it; the
// platform's drawn box extents in x and z (false without a drawn object); and
// the moving-platform jump links of its cell from the base point into the group.
void GizmoAIGraph_DynamicNode(uint32_t graph, KuboSpecial* platform);
void* GizmoAIGraph_NewAutoEdgeGroup(uint32_t graph, uint32_t autoGroup, uint8_t checks, float jumpRadius,
                                    const char* name);
void* GizmoAIGraph_NodeAt(uint32_t graph, const float* from, float length, float* point);
bool GizmoAIGraph_PlatformExtents(KuboSpecial* platform, float* x, float* z);
void GizmoAIGraph_NodeJumpLinks(uint32_t graph, void* edgeGroup, GizmoLift* lift, KuboSpecial* platform,
                                const float* basePoint);

// Teleport hatches: the "UseHatch" link from the cell in front of one hatch to
// the cell in front of the other (null without both); a hatch link barred or open again.
void* GizmoAIGraph_TeleportLink(uint32_t graph, GizmoTeleport* from, GizmoTeleport* to);
void GizmoAIGraph_SetTeleportLinkDisabled(void* link, bool disabled);

// A node keeps this position from now on (tubes' ring cells).
void GizmoAIGraph_SetNodePosition(void* node, const float* point);
// A dynamic navigation link with the flags, owned by the gizmo.
void GizmoAIGraph_NavLink(uint32_t graph, void* from, void* to, float widthFrom, float widthTo, const GizmoBase* owner,
                          uint32_t flags);

// Grapple points: the first cell along the direction from the point; the point
// a later grapple link from or to the cell starts at (moved onto the cell); the
// "Grapple" link (a whip hook's "WhipSwing") owned by the grapple, into the
// group when given; the graph's grapple and whip-swing links one by one with
// their two ends (null past the last); and a link's owner.
void* GizmoAIGraph_NodeAlong(uint32_t graph, const float* from, const float* direction);
void GizmoAIGraph_SetProbePoint(void* node, const float* point);
void GizmoAIGraph_GrappleLink(uint32_t graph, void* from, void* to, float width, bool whipSwing,
                              const GizmoBase* owner, void* group);
void* GizmoAIGraph_GrappleLinkAt(uint32_t graph, int32_t index, float* a, float* b, bool* owned);
void GizmoAIGraph_SetLinkOwner(void* link, const GizmoBase* owner);

// The builder pieces' navigation on the graph. A moving piece's group gets a
// path controller on its animation object (the level's path control, when
// the graph is the level's). A piece's node is the dynamic node of its scene
// object: the given special's, else the gizmo's own. The object nodes are
// those of the objects of the gizmo's animation set, in set order; the ledge
// nodes the splines of the ledges among a complex piece's parts; the moving
// parts the object nodes, at most max (the count written is returned).
void GizmoAIGraph_PathController(uint32_t graph, void* animObject, void* edgeGroup);
void* GizmoAIGraph_PieceNode(uint32_t graph, GizmoBase* gizmo, void* object);
void GizmoAIGraph_ForEachObjectNode(uint32_t graph, GizmoBase* gizmo, void (*visit)(void* node, void* context),
                                    void* context);
void GizmoAIGraph_ForEachLedgeNode(uint32_t graph, GizmoBase* gizmo, void (*visit)(void* node, void* context),
                                   void* context);
int32_t GizmoAIGraph_MovingPartNodes(uint32_t graph, GizmoBase* gizmo, void** nodes, int32_t max);
// The dynamic links of the named group find their ends again.
void GizmoAIGraph_RefreshGroup(uint32_t graph, const char* name);
// A node's centre (null for none) and whether it takes links (enabled).
const float* GizmoAIGraph_NodeCentre(void* node);
bool GizmoAIGraph_NodeLinkable(void* node);
// The node under the point within the extent downwards, dynamic nodes
// included with the search flag.
void* GizmoAIGraph_FindNodeAt(uint32_t graph, const float* point, float extent, int32_t searchFlag);
// A temporary group of links, outside the graph's lists; whether a group has a link from or to the node.
void* GizmoAIGraph_NewSideGroup(uint32_t graph);
void GizmoAIGraph_FreeSideGroup(void* group);
bool GizmoAIGraph_GroupHasNode(void* group, void* node);
// A dynamic link between the centres of two nodes, owned by the gizmo (null when refused).
void* GizmoAIGraph_DynamicLink(uint32_t graph, void* from, void* to, float widthFrom, float widthTo, uint32_t flags,
                               float lifetime, GizmoBase* owner, int32_t lineTest);
void GizmoAIGraph_AddLinkToGroup(void* group, void* link);
// The group's switching handed to the evaluator, which it takes over (deleted without a group).
void GizmoAIGraph_AttachEvaluator(void* edgeGroup, Evaluator* evaluator);

// Push blocks on the level's graph: the links a block owns opened or barred,
// and their ends taken along as it moves; the dynamic node of the block's
// scene object; the area a downward probe from the start crosses within the
// depth (null when none), and a dynamic link from that area to a point beside
// the block, owned by the block and of the two named link types.
void GizmoAIGraph_SetBlockLinksOpen(GizmoPushblock* block, int32_t open);
void GizmoAIGraph_FollowBlock(WorldInfo* level, GizmoPushblock* block);
void GizmoAIGraph_MarkBlockNode(uint32_t graph, GizmoPushblock* block);
void* GizmoAIGraph_AreaBelow(uint32_t graph, const float* start, float depth);
void GizmoAIGraph_BlockLink(uint32_t graph, void* area, const float* point, int32_t areaFirst, GizmoPushblock* block,
                            const char* linkType, const char* secondLinkType);
