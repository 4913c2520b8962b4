/*
 * Moves an AI character across a navigation link in two phases and keeps the per-character state
 * both work on. LinkTraversal_Begin filters the link's flags by side and ability and hands over to
 * the first matching row of the installed table, whose handler enters a mode through
 * LinkTraversal_StartMode. LinkTraversal_Update then runs that mode's handler and passes the
 * steering point to the brain until LinkTraversal_Stop ends it. Both may instead warp the
 * character when its landing point is out of view. The tables must be installed first, since
 * without them no handler is found.
 */
#include "game/characters/LinkTraversal.h"

#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterMove.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterRelease.h"
#include "game/aiscript/AIGameHooks.h"
#include "game/actions/FixedActionIds.h"
#include "game/basics/GameMaths.h"

#include <cstring>

LinkTraversalTables gLinkTraversalTables;
// Starts at zero, so until it is raised only a character with warpAlways at 1.0 or more passes the
// allowance test in LinkTraversal_WarpIfUnseen.
float gAIWarpAllowance = 0.0f;
float gLastWarpPoint[3] = {};

namespace {
LinkTraversalState gStates[kCharacterPoolSize];
const LinkTraversalTables& T() { return gLinkTraversalTables; }

bool LinkState(CharacterInstance* c, AILinkState* out) { return c->brain && LinkTraversal_GetLinkState(c, out); }

void Steer(CharacterInstance* c, const float* point)
{
    LinkTraversal_SetBrainSteering(c, point);
}

void SteerToSelf(CharacterInstance* c, LinkTraversalState* t)
{
    std::memcpy(t->steeringPoint, c->position, sizeof(float) * 3);
    t->steeringPoint[3] = 0.0f;
    t->requests |= kRequestBeginSteered;
}

// The side rule: a link for the other side reads as blocked.
uint32_t SideRule(uint32_t flags, uint32_t capabilities)
{
    // An unregistered side bit is 0 and turns its test off. Otherwise the whole word is replaced:
    // with forBaddies 0x100, flags 0x20000100 and capabilities 0x20000000 give 0x40000000, so the
    // plain bit no longer matches a row.
    if (T().forBaddies && (flags & T().forBaddies) && !(capabilities & T().forBaddies))
        flags = kLinkBlocked;
    if (T().forGoodies && (flags & T().forGoodies) && !(capabilities & T().forGoodies))
        flags = kLinkBlocked;
    return flags;
}
} // namespace

LinkTraversalState* LinkTraversal_State(const CharacterInstance* c)
{
    if (!c || !gCharacterInstances || c < gCharacterInstances || c >= gCharacterInstances + kCharacterPoolSize)
        return nullptr;
    return &gStates[c - gCharacterInstances];
}

uint32_t LinkTraversal_EffectiveFlags(CharacterInstance* c, const AILinkState& state)
{
    LinkTraversalState* t = LinkTraversal_State(c);
    if (!t)
        return 0;
    uint32_t flags = state.link ? state.flags : 0;
    // In a mode other than 0 the flags come from the link the traversal began on, as the navigator
    // may have moved on to another. Mode 0, idle or airborne, goes by the navigator.
    if (t->mode != 0 && t->link)
        flags = LinkTraversal_LinkFlags(t->link);
    return SideRule(flags, t->capabilities);
}

int32_t Character_IsFreeForLink(const CharacterInstance* c) { return !c || c->typeBlock.action.id == -1 ? 1 : 0; }

void LinkTraversal_Stop(CharacterInstance* c)
{
    LinkTraversalState* t = LinkTraversal_State(c);
    if (!t)
        return;
    t->brainFlags &= ~kBrainTraversing;
    std::memset(t->target, 0, sizeof t->target);
    t->link = nullptr;
    t->active = 0;
    t->mode = 0;
    t->subState = 0;
    // The timer runs down in LinkTraversal_Update even while idle, so from 1.0 it measures the
    // time since the last traversal for handlers that wait between two.
    t->timer = 1.0f;
    t->startRecorded = 0;
}

void LinkTraversal_StartMode(CharacterInstance* c, int32_t mode, const float* target, const float* start)
{
    LinkTraversalState* t = LinkTraversal_State(c);
    if (!t)
        return;
    // A change of mode within one traversal keeps its link; a null target likewise keeps the old
    // one.
    if (!t->active)
        t->link = LinkTraversal_LinkAt(c);
    if (target && target != t->target)
        std::memcpy(t->target, target, sizeof t->target);
    t->active = 1;
    t->brainFlags |= kBrainTraversing;
    t->mode = static_cast<int8_t>(mode);
    t->subState = 0;
    t->timer = 0.0f;
    if (start)
        std::memcpy(t->startPoint, start, sizeof t->startPoint);
    else
        std::memset(t->startPoint, 0, sizeof t->startPoint);
    t->startRecorded = start ? 1 : 0;
}

int32_t LinkTraversal_WarpIfUnseen(CharacterInstance* c, const float* p, LinkWarpCallback callback)
{
    LinkTraversalState* t = LinkTraversal_State(c);
    AILinkState state;
    if (!t || !p || (gFixedActions.superCarry != -1 && c->typeBlock.action.id == gFixedActions.superCarry))
        return 0;
    if (!LinkState(c, &state) || !state.link || !state.objectBound || (t->flags2 & kCharNeverWarp))
        return 0;
    if (t->warpAlways < 1.0f && (t->shown || (t->hidden & 2) || !(gAIWarpAllowance > 0.0f)))
        return 0;
    // Only where nobody looks: a body-sized sphere standing on the point must be out of view.
    const float h = AIGame_GetCharacterHeight(c);
    // Centre h above the point with radius h: for p at height 2 and h of 1.5 the sphere spans 2 to
    // 5.
    const float centre[3] = {p[0], p[1] + h, p[2]};
    if (LinkTraversal_SphereInView(centre, h))
        return 0;
    // The link's ends are read afresh from the route each time: nothing to refresh.
    if (callback && callback(c)) {
        // p may point into t->target, which Stop clears, so nothing may read p after this.
        LinkTraversal_Stop(c);
        return 1;
    }
    for (int32_t k = 0; k < 3; ++k) {
        // Old and new positions are made equal, leaving no distance between them that could pass
        // for movement.
        c->position[k] = c->centre[k] = c->previousCentre[k] = c->previousPosition[k] = p[k];
        gLastWarpPoint[k] = p[k];
        c->velocity[k] = 0.0f;
    }
    // Standing where it was put: the ground under the new place, then onto it.
    Character_AlignToGround(c);
    Character_PlaceOnGround(c, 0, 1);
    // The body goes too: the next move step reads the position back from it.
    Character_SetPosition(c, c->position);
    t->timer = 0.0f;
    t->mode = 0;
    t->subState = 0;
    t->jumpApproach = 0;
    // A rider keeps its action: the controller it rides moves it.
    if (!AIGame_GetRiddenController(c)) {
        Character_DetachFromGizmos(c, 0);
        Character_ResetActionState(c);
    }
    return 1;
}

int32_t LinkTraversal_Begin(CharacterInstance* c, int32_t flag)
{
    LinkTraversalState* t = LinkTraversal_State(c);
    AILinkState state;
    if (!t || !LinkState(c, &state))
        return 0;
    for (const LinkPreBegin* pre = T().preBegin; pre && *pre; ++pre)
        if ((*pre)(c))
            return 0;
    const uint32_t flags = LinkTraversal_EffectiveFlags(c, state);
    if (flags && flags != kLinkBlocked) {
        const uint32_t usable = flags & t->capabilities;
        if (!usable) {
            SteerToSelf(c, t);
            return 0;
        }
        if (flags & kLinkPassiveKinds) {
            SteerToSelf(c, t);
            Steer(c, t->steeringPoint);
            return 1;
        }
        if (state.movingEnd)
            LinkTraversal_SnapToNearerEnd(c);
        // Only the first matching row gets a try; if it returns 0 the loop ends and the unseen
        // warp is considered.
        for (const LinkBeginRow* row = T().begin; row && row->handler; ++row) {
            if (!(row->mask & usable))
                continue;
            if (row->handler(c, flag)) {
                Steer(c, t->steeringPoint);
                return 1;
            }
            break;
        }
    }
    // Nobody sees it: straight to the link's end, when the framework has let it go.
    if (!(t->brainFlags & kBrainLinkFree) || (t->hidden & 2) || !(gAIWarpAllowance > 0.0f))
        return 0;
    // Read again because the handler may have started a mode, which changes where the flags come
    // from.
    const uint32_t again = LinkTraversal_EffectiveFlags(c, state);
    if (again == kLinkBlocked || (again & (kLinkPassiveKinds | kLinkBlocked)))
        return 0;
    LinkTraversal_WarpIfUnseen(c, state.dest, nullptr);
    return 0;
}

int32_t LinkTraversal_Update(void* word, CharacterInstance* c)
{
    LinkTraversalState* t = LinkTraversal_State(c);
    AILinkState state;
    if (!t || !LinkState(c, &state))
        return 0;
    t->timer -= Game_FrameTime;
    if (!t->active)
        return 0;
    if (LinkTraversal_WarpIfUnseen(c, t->target, LinkTraversal_LedgeWarp)) {
        LinkTraversal_Stop(c);
        return 0;
    }
    if (state.movingEnd)
        LinkTraversal_SnapToNearerEnd(c);
    // The range test also turns away modes of -1, and the list itself may hold null entries.
    const LinkUpdateHandler handler = t->mode >= 0 && t->mode < T().updateCount ? T().update[t->mode] : nullptr;
    if (!handler || !handler(word, c))
        return 0;
    Steer(c, t->steeringPoint);
    return 1;
}
