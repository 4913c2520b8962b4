// The kind table of the path controllers' sources.

#include "game/aiscript/AIPathSources.h"

#include "game/cutscenes/CutsceneLookups.h"
#include "game/gizmos/GizmoBase.h"
#include "game/gizmos/GizmoBuildIt.h"
#include "game/gizmos/GizmoDig.h"
#include "game/gizmos/GizmoFlow.h"
#include "game/gizmos/GizmoGrapple.h"
#include "game/gizmos/GizmoLift.h"
#include "game/gizmos/GizmoMagic.h"
#include "game/gizmos/GizmoObstacle.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoTypes.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/levels/GameWorld.h"
#include "game/specials/KuboSpecial.h"

#include "gameapi/ai/AIPathControl.h"
#include "gameapi/cutscene/CutScenePlayer.h"
#include "ry2api/rycore/rystring.h"

// Finds the objects an AI path edge can depend on by kind and name, then answers whether the edge
// passes and which animation frame its source is at. The kind chooses both the search and the cast
// of the untyped pointer, so a source must be handed back with the same kind it was found under.
// Searches run on the current level, while the timer kind has no object and reads this global pair
// instead. AIGame_InstallPathSources hands the four entry points to the path controllers.
AIPathTimer gAIPathTimer;
namespace {

enum : int32_t {
    // Callers pass these as plain numbers, counted from 0, so kTimer is 5 and kLift is 13.
    // Inserting or reordering a name would shift the kinds after it.
    kSpecial = 0, kCutscene, kBuildIt, kGizmo, kBlowUp, kTimer, kFlowBox, kMagic, kObstacle, kObject, kGrapple,
    kDig, kNever, kLift,
};

// The gizmo type a kind's source is, by its registered name (null: not a gizmo type's).
const char* GizmoTypeOf(int32_t kind)
{
    switch (kind) {
    case kBuildIt: return "GizBuildit";
    case kBlowUp: return "Blowup";
    case kMagic: return "Magic";
    case kObstacle: return "GizObstacle";
    case kGrapple: return "Grapple";
    case kLift: return "Lift";
    default: return nullptr;
    }
}

// A kind's source in the current level by name.
void* FindSource(int32_t kind, const char* name)
{
    WorldInfo* w = gCurrentWorld;
    if (!w)
        return nullptr;
    switch (kind) {
    case kSpecial: return SpecialSystem_FindSpecial(w->specialSystem, name, 1);
    case kCutscene: return ObjList_FindInstanceByName(w->cutscenes, name);
    // This kind has no gizmo type of its own, so it passes -1 where the typed kinds below pass a
    // type index.
    case kGizmo: return GizmoSys_FindManagedGizmo(GizmoWorld_GizmoSys(w), -1, name);
    case kFlowBox: return w->flow ? GIZFLOW_FindBoxByName(w->flow, name) : nullptr;
    case kDig: return GizmoDig_FindByName(w, name);
    case kObject:
        // The object of this kind is one of the level's zip-up points.
        for (int32_t i = 0; w->zipUpPoints && i < w->zipUpPointCount; ++i)
            if (RyStrICmp(w->zipUpPoints[i].name, name) == 0)
                return &w->zipUpPoints[i];
        return nullptr;
    default: break;
    }
    const char* type = GizmoTypeOf(kind);
    const int32_t index = type ? GizmoTypes_FindByName(type) : -1;
    // A kind without a type, or a type that is not registered, has to stop here: passing its -1 on
    // would turn the search into the kGizmo one.
    return index >= 0 ? GizmoSys_FindManagedGizmo(GizmoWorld_GizmoSys(w), index, name) : nullptr;
}

// The word each kind's rule reads, from the source's own type.
uint32_t SourceState(int32_t kind, void* source)
{
    // The casts are unchecked and trust the kind. Kinds not listed read as 0; kMagic is tested on
    // its own field instead.
    switch (kind) {
    case kBuildIt: return static_cast<GizmoBuildIt*>(source)->state;
    case kObstacle: return uint32_t(static_cast<GizmoObstacle*>(source)->PlayState());
    case kLift: return static_cast<GizmoLift*>(source)->state;
    case kFlowBox: return static_cast<FLOWBOX*>(source)->flags;
    case kGrapple: return static_cast<GizmoGrapple*>(source)->grappleFlags;
    case kDig: return static_cast<GizmoDig*>(source)->digState;
    case kObject: return static_cast<ZipUpPoint*>(source)->flags;
    default: return 0;
    }
}

// A missing source reads as 0, which fails the state and flag tests that use this word.
uint32_t State(int32_t kind, void* source) { return source ? SourceState(kind, source) : 0; }

} // namespace

void* AIGame_PathSourceFind(int32_t kind, const char* name)
{
    return name ? FindSource(kind, name) : nullptr;
}

// Returns 1 to let the edge pass and 0 to keep it closed. A missing source passes for kSpecial and
// kGizmo but closes the build-it, obstacle, lift, flow-box, magic, object, grapple and dig kinds.
// An unknown kind passes.
int32_t AIGame_PathSourceTest(int32_t kind, void* source, int16_t index, uint8_t options)
{
    switch (kind) {
    case kSpecial:
        if (!source || !(options & 1))
            return 1;
        // Our specials carry no attached object with a test of its own: an edge that asks for one stays closed.
        return 0;
    case kGizmo:
        // A negative index selects no output, so there is nothing to wait for and the edge passes.
        if (!source || index < 0)
            return 1;
        return static_cast<GizmoBase*>(source)->GetOutput(index, 1) != 0 ? 1 : 0;
    case kCutscene:
    case kTimer:
    case kBlowUp:
        return 1;
    case kBuildIt:
    case kObstacle:
        // Only state 2 passes; a higher state closes the edge just as 0 or 1 does.
        return State(kind, source) == 2 ? 1 : 0;
    case kLift:
        return source && State(kind, source) == 2 ? 1 : 0;
    case kFlowBox:
        return (State(kind, source) & 0x2) ? 1 : 0;
    case kMagic:
        return source && (static_cast<GizmoMagic*>(source)->magicState & kMagicFinished) ? 1 : 0;
    case kObject:
        // Both bits must be set: 0x40 alone masks to 0x40, not 0xC0, and stays closed. The grapple
        // test below works the same way with its two bits.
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

// A cut-scene's clock counts frames; its length is its frame count.
float AIGame_PathSourceFrame(int32_t kind, void* source)
{
    switch (kind) {
    case kSpecial: return source ? static_cast<KuboSpecial*>(source)->GetAnimTime() : 0.0f;
    case kCutscene: return source ? static_cast<CutScenePlayer*>(source)->time : 0.0f;
    case kGizmo: return source ? static_cast<GizmoBase*>(source)->GetAnimTime() : 0.0f;
    case kTimer: return gAIPathTimer.current;
    default: return 0.0f;
    }
}

float AIGame_PathSourceFrameCount(int32_t kind, void* source)
{
    switch (kind) {
    // A missing special or gizmo counts as one frame long, but a missing cut-scene as 0, and the
    // timer's length also starts at 0, so callers can't count on a non-zero result.
    case kSpecial: return source ? static_cast<KuboSpecial*>(source)->GetAnimFrameCount() : 1.0f;
    case kCutscene: return source ? static_cast<CutScenePlayer*>(source)->frames : 0.0f;
    case kGizmo: return source ? static_cast<GizmoBase*>(source)->GetAnimFrameCount() : 1.0f;
    case kTimer: return gAIPathTimer.length;
    default: return 1.0f;
    }
}

void AIGame_InstallPathSources()
{
    // The four belong together: the pointer that find hands out is understood only by the other
    // three.
    gAIPathTargetHooks.find = AIGame_PathSourceFind;
    gAIPathTargetHooks.test = AIGame_PathSourceTest;
    gAIPathTargetHooks.frame = AIGame_PathSourceFrame;
    gAIPathTargetHooks.frameCount = AIGame_PathSourceFrameCount;
}
