// The link traversal on the AI framework's brains: the link state comes from
// the brain's route (its current point and the graph link it crosses), and
// the framework's external-control hooks run the free check, the begin hook
// and the update hook.
#include "game/characters/LinkTraversal.h"

#include "game/aiscript/AIGameHooks.h"
#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterMove.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterRelease.h"
#include "game/gizmos/GizmoAIGraph.h"
#include "game/gizmos/GizmoGrapple.h"
#include "game/gizmos/GizmoLedge.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/gizmos/GrappleCharacter.h"
#include "game/gizmos/LedgeCharacter.h"
#include "gameapi/ai/AICharacterUpdate.h"
#include "gameapi/ai/AIClearPath.h"
#include "gameapi/ai/AIData.h"
#include "gameapi/ai/AIRoute.h"
#include "gameapi/ai/Brain.h"
#include "gameapi/framework/FrameworkGameHooks.h"
#include "gameapi/splitview/VirtualSplitScreen.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryview.h"

#include <cmath>
#include <cstring>

namespace {

Brain* BrainOf(const CharacterInstance* c)
{
    if (!c)
        return nullptr;
    return c->brain ? c->brain : c->ai.creature.brain;
}

bool IsLinkItem(const AStarItem* e) { return e && (e->Kind() == kConvexLink || e->Kind() == kConvexDynamicLink); }

AIRoutePoint* Current(const CharacterInstance* c)
{
    Brain* b = BrainOf(c);
    AIRoutePoint* p = b && b->route ? b->route->current : nullptr;
    return p && p->item && p->item->Kind() != kTempItem ? p : nullptr;
}

float Horizontal(const float* a, const float* b)
{
    const float dx = a[0] - b[0], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dz * dz);
}

// A link is stood at within its start circle (the route point's radius when
// the link has none); an edge within its route point's radius.
bool StandsAt(const CharacterInstance* c, const AIRoutePoint* p)
{
    if (IsLinkItem(p->item)) {
        const auto* link = static_cast<const ConvexLink*>(p->item);
        float root[3];
        ConvexLink_RootPoint(link, root);
        return Horizontal(c->position, root) <= (link->rootRadius > 0.0f ? link->rootRadius : p->radius);
    }
    return Horizontal(c->position, p->position) <= p->radius;
}

} // namespace

bool LinkTraversal_GetLinkState(CharacterInstance* c, AILinkState* out)
{
    const AIRoutePoint* p = Current(c);
    if (!p)
        return false;
    *out = AILinkState{};
    const AStarItem* e = p->item;
    out->link = e;
    out->flags = StandsAt(c, p) ? e->required : 0;
    if (IsLinkItem(e)) {
        const auto* link = static_cast<const ConvexLink*>(e);
        ConvexLink_RootPoint(link, out->start);
        ConvexLink_DestPoint(link, out->dest);
        out->startRadius = link->rootRadius;
        out->destRadius = link->destRadius;
        out->height = link->destHeight;
        out->objectBound = 1;
        out->movingEnd = (e->source && e->source->isDynamic) || (e->destination && e->destination->isDynamic);
    } else {
        // A plain graph edge: its crossing point and no height.
        std::memcpy(out->start, p->position, sizeof out->start);
        AIRoutePoint_GetAimPoint(p, out->dest);
        out->startRadius = out->destRadius = p->radius;
    }
    LinkTraversal_LinkGizmos(e, &out->gizmo, &out->ledgeGizmo);
    return true;
}

namespace {

// The framework's bits in, the capability mask from the AI record; the
// traversal bit back out to the brain's status after the hook.
LinkTraversalState* Enter(CharacterInstance* c, Brain* b)
{
    LinkTraversalState* t = LinkTraversal_State(c);
    if (!t || !b)
        return nullptr;
    t->brainFlags = (t->brainFlags & ~kBrainLinkFree) | ((b->status & kBrainControlAvailable) ? kBrainLinkFree : 0);
    t->capabilities = c->ai.creature.capability | kLinkPlain;
    return t;
}

void Leave(const LinkTraversalState* t, Brain* b)
{
    b->status = (b->status & ~kBrainStatusTraversing) | ((t->brainFlags & kBrainTraversing) ? kBrainStatusTraversing : 0);
}

int32_t ControlFree(AICreature* owner) { return Character_IsFreeForLink(LinkTraversal_CharacterOf(owner)); }

// The hold hook: the update while the route stands at a graph link, non-zero
// while the game drives the crossing.
int32_t DrivesLink(AIManager*, AICreature* owner)
{
    CharacterInstance* c = LinkTraversal_CharacterOf(owner);
    Brain* b = BrainOf(c);
    const AIRoutePoint* p = Current(c);
    if (!b || !p || !IsLinkItem(p->item))
        return 0;
    LinkTraversalState* t = Enter(c, b);
    if (!t)
        return 0;
    const int32_t going = LinkTraversal_Update(b, c);
    Leave(t, b);
    return going;
}

// The begin hook, with the update hook's timer step first where the route's
// point is not a link (the link-control hook has not run this frame).
int32_t ControlTaken(AICreature* owner, int32_t onGround)
{
    CharacterInstance* c = LinkTraversal_CharacterOf(owner);
    Brain* b = BrainOf(c);
    LinkTraversalState* t = Enter(c, b);
    const AIRoutePoint* p = Current(c);
    if (!t || !p)
        return 0;
    int32_t taken = 0;
    if (!IsLinkItem(p->item))
        taken = LinkTraversal_Update(b, c);
    // Only a flagged link the brain stands at is the game's to cross.
    AILinkState state;
    if (!taken && (IsLinkItem(p->item) || p->item->required) && LinkTraversal_GetLinkState(c, &state) && state.flags)
        taken = LinkTraversal_Begin(c, onGround);
    Leave(t, b);
    return taken;
}

} // namespace

bool LinkTraversal_ClearPath(CharacterInstance* c, const float* from, const float* to, float forward, float height)
{
    const uint8_t flags = Character_HideFromQueries(c);
    const bool clear = AI_IsPathClear(from, to, forward, height) != 0;
    Character_ShowToQueries(c, flags);
    return clear;
}

bool LinkTraversal_SphereInView(const float* centre, float radius)
{
    VirtualSplitScreen* split = Framework_GetSplitScreen();
    const bool off = split ? VirtualSplitScreen_IsSphereOffScreen(split, -1, centre, radius, nullptr) != 0
                           : RyViewCullSphere(&ryFrameState.currentCamera, centre, radius, nullptr) != 0;
    return !off;
}

CharacterInstance* LinkTraversal_CharacterOf(const AICreature* creature)
{
    for (int32_t i = 0; creature && gCharacterInstances && i < gCharacterCount; ++i)
        if (&gCharacterInstances[i].ai.creature == creature)
            return &gCharacterInstances[i];
    return nullptr;
}

const AIRoutePoint* Character_GetLinkState(const CharacterInstance* c) { return Current(c); }

const void* LinkTraversal_LinkAt(CharacterInstance* c)
{
    const AIRoutePoint* p = Current(c);
    return p && StandsAt(c, p) ? p->item : nullptr;
}

uint32_t LinkTraversal_LinkFlags(const void* link) { return link ? static_cast<const AStarItem*>(link)->required : 0u; }

void LinkTraversal_SnapToNearerEnd(CharacterInstance* c) { AIRoutePoint_SnapToNearerLinkEnd(Current(c)); }

void LinkTraversal_SetBrainSteering(CharacterInstance* c, const float* point)
{
    if (Brain* b = BrainOf(c)) {
        const float* at = b->Position();
        for (int32_t k = 0; k < 3; ++k)
            b->desired[k] = point[k] - at[k];
    }
}

bool LinkTraversal_InDestinationNode(CharacterInstance* c)
{
    const Brain* b = BrainOf(c);
    const AIRoutePoint* p = Current(c);
    return b && p && b->currentNode && b->currentNode == p->item->destination;
}

void LinkTraversal_LinkGizmos(const void* link, void** gizmo, void** ledge)
{
    GizmoBase* owner = nullptr;
    GizmoLedge* onto = nullptr;
    GizmoAIGraph_LinkGizmos(GizmoWorld_CurrentLevel(), static_cast<const AStarItem*>(link), &owner, &onto);
    *gizmo = owner;
    *ledge = onto;
}

CharacterInstance* LinkTraversal_GrappleOtherUser(const void* gizmo, const CharacterInstance* c)
{
    return static_cast<CharacterInstance*>(GizmoGrapple_FindOtherOccupant(
        const_cast<GizmoGrapple*>(static_cast<const GizmoGrapple*>(gizmo)), const_cast<CharacterInstance*>(c)));
}

float LinkTraversal_GrappleHeight(const CharacterInstance* c)
{
    float at[3] = {c->position[0], c->position[1], c->position[2]};
    Character_GetGrapplePoint(const_cast<CharacterInstance*>(c), at);
    return at[1];
}

void LinkTraversal_InstallBrainHooks()
{
    gAIBrainHooks.controlFree = ControlFree;
    gAIBrainHooks.controlTaken = ControlTaken;
    gAIBrainHooks.hold = DrivesLink;
}
