#include "game/specials/SpecialHookup.h"

#include "game/gizmos/GizmoGrapple.h"
#include "game/gizmos/GizmoAIGraph.h"
#include "game/gizmos/GizmoGrappleAI.h"
#include "game/gizmos/GizmoLadderAI.h"
#include "game/gizmos/GizmoLiftAI.h"
#include "game/gizmos/GizmoLadder.h"
#include "game/gizmos/GizmoLedge.h"
#include "game/gizmos/GizmoLedgeAI.h"
#include "game/gizmos/GizmoLift.h"
#include "game/gizmos/GizmoMixer.h"
#include "game/gizmos/GizmoPlatform.h"
#include "game/gizmos/GizmoPullChain.h"
#include "game/gizmos/GizmoTeleport.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/levels/GameWorld.h"
#include "game/specials/KuboSpecial.h"
#include "game/support/SupportSteps.h"
#include "gameapi/editor/EdClassInterface.h"
#include "gameapi/editor/EdClassRegistry.h"
#include "physics/Entity.h"
#include "gameapi/framework/FrameworkEvent.h"
#include "gameapi/scene/SceneObject.h"
#include "ry2api/ry3d/ryscenelitdraw.h"
#include "ry2api/ry3d/ryspecial.h"

#include <cstring>

SpecialSystem* Specials_OfLevel(WorldInfo* level) { return level ? level->specialSystem : nullptr; }

namespace {

KuboSpecial* FindInLevel(WorldInfo* level, const char* name)
{
    return SpecialSystem_FindSpecial(Specials_OfLevel(level), name, 0);
}
KuboSpecial* InstanceInLevel(WorldInfo* level, KuboSpecial* templateSpecial, const float* matrix)
{
    return SpecialSystem_GetInstance(Specials_OfLevel(level), templateSpecial, matrix, 0);
}
void Release(KuboSpecial* s)
{
    if (s)
        s->ReleaseInstance();
}
void SetVisible(KuboSpecial* s, int32_t on)
{
    if (s)
        s->SetVisible(on);
}
void SetMatrix(KuboSpecial* s, const float* m)
{
    if (s)
        s->SetMatrix(m);
}
const float* Matrix(KuboSpecial* s) { return s ? s->GetMatrix() : nullptr; }
void Play(KuboSpecial* s, int32_t on)
{
    if (s)
        s->SetAnimFlag24(on);
}
float FrameCount(KuboSpecial* s) { return s ? s->GetAnimFrameCount() : -1.0f; }
float AnimTime(KuboSpecial* s) { return s ? s->GetAnimTime() : 0.0f; }
void MarkSaveMatrix(KuboSpecial* s)
{
    if (s)
        s->flags |= kSpecialSaveMatrix;
}

} // namespace

void Specials_InstallHooks()
{
    gGizmoWorld.findSpecial = FindInLevel;
    gGizmoWorld.specialName = [](KuboSpecial* s) { return s ? s->Name() : nullptr; };
    gGizmoWorld.specialMatrix = Matrix;
    gGizmoWorld.specialEnable = [](KuboSpecial* s, int32_t on) {
        if (s)
            s->EnableObject(on);
    };
    gGizmoWorld.specialPlay = Play;
    gGizmoWorld.specialFrameCount = FrameCount;
    gGizmoWorld.specialAnimTime = AnimTime;
    gGizmoWorld.specialFlag = MarkSaveMatrix;
    gGizmoWorld.specialQueryState = [](KuboSpecial* s, uint32_t q) { return s ? s->QueryState(q) : 0u; };
    gGizmoWorld.hasSpecialSystem = [](WorldInfo* level) { return Specials_OfLevel(level) != nullptr; };
    // Looking a special up by its name gives it its progress number.
    gGizmoWorld.specialTrackProgress = [](WorldInfo* level, KuboSpecial* s) {
        if (s && s->useNumber == 0 && s->Name())
            SpecialSystem_FindSpecial(Specials_OfLevel(level), s->Name(), 0);
    };

    gGizmoPlatform.releaseSpecial = Release;
    gGizmoPlatform.specialSetVisible = SetVisible;
    gGizmoPlatform.specialSetMatrix = [](KuboSpecial* s, const float* m, bool stored) {
        if (!s || !m)
            return;
        s->SetMatrix(m);
        if (stored)
            for (int i = 0; i < 16; ++i)
                s->startMatrix[i] = m[i];
    };
    gGizmoPlatform.specialSetSaveMatrix = MarkSaveMatrix;

    gGizmoLedge.findPieceSpecial = FindInLevel;
    // Lit, flags 0; the builder's fade is not applied to lit pieces.
    gGizmoLedge.drawSpecial = [](KuboSpecial* s, const float* m, float) {
        if (s && s->object && m)
            SceneInstance_DrawLit(&s->object->drawn, m, 0, nullptr, nullptr);
    };

    // The ledge passes over the AI graph; they wait for the graph's own hooks.
    GizmoLedgeAI_Install();
    GizmoGrappleAI_Install();
    GizmoLiftAI_Install();
    GizmoLadderAI_Install();
    GizmoAIGraph_Install();

    gGizmoLadder.findSpecial = FindInLevel;
    gGizmoLadder.drawPiece = gGizmoLedge.drawSpecial;

    gGizmoLift.findSpecial = FindInLevel;
    gGizmoLift.instancePart = [](WorldInfo* level, const RyHSpecial* h) -> KuboSpecial* {
        const char* name = RySpecialGetName(h);
        KuboSpecial* s = name ? FindInLevel(level, name) : nullptr;
        return s ? InstanceInLevel(level, s, nullptr) : nullptr;
    };
    gGizmoLift.releasePart = Release;
    gGizmoLift.setVisible = SetVisible;
    // A moved part's body is woken, so what stands on the platform rides with it.
    gGizmoLift.setMatrix = [](KuboSpecial* s, const float* m) {
        SetMatrix(s, m);
        if (RigidBody* body = s ? s->Body() : nullptr)
            body->Wake();
    };
    gGizmoLift.getUserByte = [](KuboSpecial* s) { return s ? ClassObject_GetUserByte(s->object) : uint8_t{0}; };
    gGizmoLift.setUserByte = [](KuboSpecial* s, uint8_t v) {
        if (s)
            ClassObject_SetUserByte(s->object, v);
    };

    gGizmoGrapple.findSpecial = FindInLevel;
    gGizmoGrapple.findAttached = [](WorldInfo* level, const char* name) {
        return SpecialSystem_FindSpecial(Specials_OfLevel(level), name, 1);
    };
    gGizmoGrapple.specialName = [](KuboSpecial* s) { return s ? s->Name() : nullptr; };
    gGizmoGrapple.specialTranslation = [](KuboSpecial* s, float* out) {
        const float* m = Matrix(s);
        if (!m)
            return false;
        out[0] = m[12];
        out[1] = m[13];
        out[2] = m[14];
        return true;
    };

    gGizmoMixer.findSpecial = FindInLevel;
    gGizmoMixer.instanceSpecial = InstanceInLevel;
    gGizmoMixer.releaseSpecial = Release;
    gGizmoMixer.setVisible = SetVisible;
    gGizmoMixer.isVisible = [](KuboSpecial* s) { return s && s->object && s->object->IsVisible() != 0; };
    gGizmoMixer.setPlaying = Play;
    gGizmoMixer.setLooping = [](KuboSpecial* s, int32_t on) {
        if (s)
            s->SetAnimFlag27(on);
    };
    gGizmoMixer.setMatrix = SetMatrix;
    gGizmoMixer.setLayer = [](KuboSpecial* s, int32_t layer) {
        if (s && s->object)
            s->object->SetDisplayFlags(uint8_t(layer));
    };

    gGizmoPullChain.findObject = FindInLevel;
    gGizmoPullChain.objectMatrix = Matrix;
    gGizmoPullChain.animSpeed = [](KuboSpecial* s) { return s ? s->GetAnimSpeed() : 0.0f; };
    gGizmoPullChain.animFrameCount = FrameCount;
    gGizmoPullChain.animTime = AnimTime;
    gGizmoPullChain.setAnimTime = [](KuboSpecial* s, float t) {
        if (s)
            s->SetAnimTime(t);
    };
    gGizmoPullChain.matrixAtTime = [](KuboSpecial* s, float t, float* out) {
        if (s)
            s->GetMatrixAtTime(t, out, 1, 0, 1);
    };

    gGizmoTeleport.findTemplate = FindInLevel;
    gGizmoTeleport.instanceOf = [](WorldInfo* level, KuboSpecial* t) { return InstanceInLevel(level, t, nullptr); };
    gGizmoTeleport.showInstance = SetVisible;
}

namespace {
// The created object as a scene object. Every class's objects are announced
// (character-system files, projects and definitions too); only those of a
// placeable class are placeables, so no other object is looked at as one.
SceneObject* EventObject(FrameworkEventData* event)
{
    auto* e = static_cast<FrameworkEventObjectClassData*>(event);
    if (!e || !e->object)
        return nullptr;
    const EdClassRecord* record = EdClassRegistry_GetClass(&gEdClassRegistry, e->classNumber);
    if (record && (!record->helper || record->helper->placeableNumber < 0))
        return nullptr;
    return dynamic_cast<SceneObject*>(static_cast<Placeable*>(e->object));
}
} // namespace

void Specials_OnObjectCreated(FrameworkEventData* event)
{
    auto* e = static_cast<FrameworkEventCreateData*>(event);
    SceneObject* object = EventObject(event);
    // The creation data is four words; only a level's own objects (kind 2) make specials.
    if (!object || !e->parameters || e->parameterSize != int32_t(4 * sizeof(uintptr_t)))
        return;
    uintptr_t words[4];
    std::memcpy(words, e->parameters, sizeof words);
    SpecialSystem_OnObjectCreated(object, e->classNumber, words, 4);
}

void Specials_OnObjectDestroyed(FrameworkEventData* event)
{
    SceneObject* object = EventObject(event);
    KuboSpecial* special = KuboSpecial_OfObject(object);
    if (!special)
        return;
    if (special->PartController()) {
        special->ReleaseParts();
        return;
    }
    // An object destroyed from outside leaves its special without an object
    // rather than with a dangling one.
    special->object = nullptr;
    object->special = nullptr;
}
