/*
 * Opens and closes edge groups by the state of the targets tied to them. A controller is created
 * into a system's list, may get a frame range, and is then decided on every update, which rewrites
 * its group's edge flags. Targets are reached only through the global hook table, so the hooks
 * must be installed before a target is looked up by name and before frame ranges are set. A
 * separate registry of systems lets a deleted edge group be dropped from the controllers that
 * point at it.
 */
#include "gameapi/ai/AIPathControl.h"

#include "gameapi/ai/AIData.h"
#include "gameapi/ai/AINavGroups.h"
#include "ry2api/rycore/rylist.h"

#include <algorithm>
#include <new>
#include <vector>

AIPathTargetHooks gAIPathTargetHooks;

namespace {

bool HasFrames(int32_t kind)
{
    return kind == kAIPathSpecial || kind == kAIPathCutscene || kind == kAIPathGizmo || kind == kAIPathTimer;
}

int32_t FrameCount(const AIPathController* c)
{
    if (!HasFrames(c->kind) || !gAIPathTargetHooks.frameCount)
        return 0;
    const float n = gAIPathTargetHooks.frameCount(c->kind, c->target);
    // The float is compared before the cast, so a count of 5000 becomes 1024 and NaN or a negative
    // becomes 0 instead of an undefined conversion.
    return n >= float(kAIPathMaxFrames) ? kAIPathMaxFrames : (n > 0.0f ? int32_t(n) : 0);
}

// min(frame, count, 1024) - 1, not below 0; bit 0 without frames.
int32_t FrameBit(const AIPathController* c)
{
    const int32_t count = FrameCount(c);
    if (count <= 0)
        return 0;
    const float f = gAIPathTargetHooks.frame ? gAIPathTargetHooks.frame(c->kind, c->target) : 0.0f;
    const int32_t frame = f >= float(kAIPathMaxFrames) ? kAIPathMaxFrames : (f > 0.0f ? int32_t(f) : 0);
    // Frames count from 1 and bits from 0: frame 5.9 of 10 truncates to 5 and reads bit 4, while
    // frame 0 shares bit 0 with frame 1.
    return std::max(std::min(frame, count) - 1, 0);
}

bool Test(const AIPathController* c)
{
    return gAIPathTargetHooks.test && gAIPathTargetHooks.test(c->kind, c->target, c->index, c->options) != 0;
}

bool MaskHolds(const AIPathController* c)
{
    // A controller without a mask has no frame condition, so this part of its rule holds.
    return !c->frameMask || c->frameMask->Test(FrameBit(c));
}

} // namespace

AIPathController::~AIPathController()
{
    delete frameMask;
    frameMask = nullptr;
}

namespace {
// The systems that hold controllers: a deleted edge group must leave them.
std::vector<AIPathControlSys*>& Holders()
{
    // Never destroyed: a system may outlive static destruction.
    static auto* holders = new std::vector<AIPathControlSys*>;
    return *holders;
}
} // namespace

AIPathControlSys::~AIPathControlSys()
{
    AIPathControlSys_Clear(this);
    // Later group deletions walk the registry, so a destroyed system must not stay in it.
    std::erase(Holders(), this);
}

void AIPathControl_ForgetEdgeGroup(const EdgeGroup* group)
{
    for (AIPathControlSys* system : Holders())
        for (AIPathControlSys::Node* n = system->head; n; n = n->next)
            if (n->controller->edgeGroup == group)
                n->controller->edgeGroup = nullptr;
}

AIPathControlSys* AIPathControlSys_Create() { return new (std::nothrow) AIPathControlSys(); }

AIPathController* AIPathController_Create(AIPathControlSys* system, AILevelData* data, uint32_t, uint32_t,
                                          const char* edgeGroupName, int32_t kind, const char* targetName,
                                          int32_t rawValue, int32_t index, void* target)
{
    if (!system || !data || !edgeGroupName)
        return nullptr;
    EdgeGroup* group = AIManager_FindEdgeGroup(data->world, edgeGroupName);
    if (!group)
        return nullptr;
    if (kind == kAIPathTimer) {
        // The timer is the game's single one: only raw value 0 names it.
        if (rawValue != 0)
            return nullptr;
        target = nullptr;
    } else if (kind != kAIPathNever && !target) {
        // A target passed in is used as it is; the name is looked up only when there is none.
        target = gAIPathTargetHooks.find && targetName ? gAIPathTargetHooks.find(kind, targetName) : nullptr;
        if (!target)
            return nullptr;
    }
    auto* node = new (std::nothrow) AIPathControlSys::Node{};
    auto* c = node ? new (std::nothrow) AIPathController() : nullptr;
    if (!c) {
        delete node;
        return nullptr;
    }
    c->edgeGroup = group;
    c->target = target;
    c->index = int16_t(index);
    c->kind = uint8_t(kind);
    node->controller = c;
    RyLinkAppend(system->head, system->tail, node);
    ++system->count;
    // A system is registered once, at its first controller, and clearing it later doesn't remove
    // the entry.
    if (std::find(Holders().begin(), Holders().end(), system) == Holders().end())
        Holders().push_back(system);
    return c;
}

void AIPathController_SetFrameRange(AIPathController* c, int32_t first, int32_t last)
{
    if (!c)
        return;
    const int32_t n = FrameCount(c);
    if (n <= 0)
        return;
    auto resolve = [n](int32_t f) { return f == -1 ? n : (f == -2 ? n - 1 : f); };
    first = resolve(first);
    last = resolve(last);
    if (!c->frameMask) {
        c->frameMask = new (std::nothrow) AIFrameMask{};
        if (!c->frameMask)
            return;
    }
    // Bits are only added, so repeated calls join their ranges. With 10 frames, 3..4 sets bits 2
    // and 3, -2..-1 sets bits 8 and 9, and 0..20 is cut to bits 0 to 9.
    for (int32_t bit = std::max(first - 1, 0); bit <= std::min(last, n) - 1; ++bit)
        c->frameMask->Set(bit);
}

bool AIPathController_Decide(const AIPathController* c)
{
    switch (c->kind) {
    case kAIPathSpecial:
    case kAIPathGizmo:
        // Both conditions must hold: a passing test on a frame outside the mask still leaves the
        // group closed.
        return Test(c) && MaskHolds(c);
    case kAIPathCutscene:
    case kAIPathTimer:
        return MaskHolds(c);
    case kAIPathBlowup:
        return true;
    case kAIPathNever:
        return false;
    case kAIPathBrickPile:
    case kAIPathFlowBox:
    case kAIPathMagic:
    case kAIPathObstacle:
    case kAIPathObject:
    case kAIPathGrapple:
    case kAIPathDigSpot:
    case kAIPathLift:
        return Test(c);
    default:
        return true;
    }
}

void AIPathControlSys_Update(AIPathControlSys* system)
{
    if (!system)
        return;
    for (AIPathControlSys::Node* n = system->head; n; n = n->next) {
        AIPathController* c = n->controller;
        c->state &= ~kAIPathOpenState;
        if (AIPathController_Decide(c)) {
            c->state |= kAIPathOpenState;
            // Clearing comes before setting, so a bit present in both masks ends up set in either
            // state.
            EdgeGroup_ClearEdgeFlags(c->edgeGroup, c->closedMask);
            EdgeGroup_SetEdgeFlags(c->edgeGroup, c->openMask);
        } else {
            EdgeGroup_ClearEdgeFlags(c->edgeGroup, c->openMask);
            EdgeGroup_SetEdgeFlags(c->edgeGroup, c->closedMask);
        }
    }
}

void AIPathControlSys_Clear(AIPathControlSys* system)
{
    if (!system)
        return;
    for (AIPathControlSys::Node* n = system->head; n;) {
        // The next link is read before the node that holds it is deleted.
        AIPathControlSys::Node* next = n->next;
        delete n->controller;
        delete n;
        n = next;
    }
    system->head = system->tail = nullptr;
    system->count = 0;
}

void AIPathControlSys_Delete(AIPathControlSys* system) { delete system; }

int32_t AIPathControlSys_IsFollowing(const AIPathControlSys* system)
{
    return system && system->followMode == 1 && system->following ? 1 : 0;
}
