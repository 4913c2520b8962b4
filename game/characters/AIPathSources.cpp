// The kind table of the path controllers' sources.

#include "game/characters/AIPathSources.h"

#include "game/gizmos/GizmoBase.h"
#include "game/specials/KuboSpecial.h"

#include "gameapi/ai/AIPathControl.h"

AIPathTimer gAIPathTimer;
AIPathSourceReaders gAIPathSourceReaders;

namespace {

// The order gives each kind its number, from kSpecial at 0 to kLift at 13. The same numbers reach
// the installed readers, so inserting a name in the middle would renumber the kinds after it for
// them too.
enum : int32_t {
    kSpecial = 0, kCutscene, kBuildIt, kGizmo, kBlowUp, kTimer, kFlowBox, kMagic, kObstacle, kObject, kGrapple,
    kDig, kNever, kLift,
};

// A null source or a reader that is not installed reads as 0, so the callers' comparisons with 2
// and their bit tests then answer 0.
uint32_t State(int32_t kind, void* source)
{
    return source && gAIPathSourceReaders.state ? gAIPathSourceReaders.state(kind, source) : 0;
}

} // namespace

void* AIGame_PathSourceFind(int32_t kind, const char* name)
{
    return name && gAIPathSourceReaders.find ? gAIPathSourceReaders.find(kind, name) : nullptr;
}

// Unknown kinds answer 1, and a special or gizmo without a source does too, while kinds that rest
// on State or magicPassable answer 0 without one. A gizmo source must really be a GizmoBase,
// because the cast is unchecked.
int32_t AIGame_PathSourceTest(int32_t kind, void* source, int16_t index, uint8_t options)
{
    switch (kind) {
    case kSpecial:
        if (!source || !(options & 1))
            return 1;
        return gAIPathSourceReaders.attachedPasses && gAIPathSourceReaders.attachedPasses(source) ? 1 : 0;
    case kGizmo:
        if (!source || index < 0)
            return 1;
        return static_cast<GizmoBase*>(source)->GetOutput(index, 1) != 0 ? 1 : 0;
    case kCutscene:
    case kTimer:
    case kBlowUp:
        return 1;
    case kBuildIt:
    case kObstacle:
        return State(kind, source) == 2 ? 1 : 0;
    case kLift:
        return source && State(kind, source) == 2 ? 1 : 0;
    case kFlowBox:
        return (State(kind, source) & 0x2) ? 1 : 0;
    case kMagic:
        return source && gAIPathSourceReaders.magicPassable && gAIPathSourceReaders.magicPassable(source) ? 1 : 0;
    case kObject:
        // Both bits must be set: a state of 0x40 alone answers 0, and 0xC0 answers 1.
        return (State(kind, source) & 0xC0) == 0xC0 ? 1 : 0;
    case kGrapple:
        return (State(kind, source) & 0x30000) == 0x30000 ? 1 : 0;
    case kDig:
        return (State(kind, source) & 0x80) ? 1 : 0;
    case kNever:
        return 0;
    default:
        return 1;
    }
}

float AIGame_PathSourceFrame(int32_t kind, void* source)
{
    const AIPathSourceReaders& r = gAIPathSourceReaders;
    switch (kind) {
    case kSpecial: return source ? static_cast<KuboSpecial*>(source)->GetAnimTime() : 0.0f;
    case kCutscene: return source && r.cutsceneFrame ? r.cutsceneFrame(source) : 0.0f;
    case kGizmo: return source && r.gizmoFrame ? r.gizmoFrame(source) : 0.0f;
    case kTimer: return gAIPathTimer.current;
    default: return 0.0f;
    }
}

// A missing source counts as one frame, except for a cutscene, which gives 0, so a caller that
// divides by the count must allow for zero. The timer ignores its source and reads gAIPathTimer.
float AIGame_PathSourceFrameCount(int32_t kind, void* source)
{
    const AIPathSourceReaders& r = gAIPathSourceReaders;
    switch (kind) {
    case kSpecial: return source ? static_cast<KuboSpecial*>(source)->GetAnimFrameCount() : 1.0f;
    case kCutscene: return source && r.cutsceneLength ? r.cutsceneLength(source) : 0.0f;
    case kGizmo: return source && r.gizmoFrameCount ? r.gizmoFrameCount(source) : 1.0f;
    case kTimer: return gAIPathTimer.length;
    default: return 1.0f;
    }
}

void AIGame_InstallPathSources()
{
    gAIPathTargetHooks.find = AIGame_PathSourceFind;
    gAIPathTargetHooks.test = AIGame_PathSourceTest;
    gAIPathTargetHooks.frame = AIGame_PathSourceFrame;
    gAIPathTargetHooks.frameCount = AIGame_PathSourceFrameCount;
}
