#include "game/gizmos/GizmoGameAnims.h"
#include "game/gizmos/GizmoWorld.h"

#include "game/chartypes/CharDefAnims.h"
#include "game/gizmos/GameAnimSet.h"
#include "game/gizmos/GizmoGround.h"
#include "game/levels/GameWorld.h"
#include "game/extras/Extras.h"
#include "game/controls/GamePads.h"
#include "physics/KineBodyState.h"
#include "physics/KineScene.h"
#include "gameapi/sound/SfxSampleTable.h"
#include "gameapi/sound/SoundInterface.h"
#include "game/gizmos/GizmoBuildIt.h"
#include "game/gizmos/GizmoDig.h"
#include "game/gizmos/GizmoFile.h"
#include "game/gizmos/GizmoMagic.h"
#include "game/gizmos/GizmoObstacle.h"
#include "game/gizmos/GizmoSpecial.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoSpellIt.h"
#include "game/gizmos/GizmoSwitch.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/PushSpheres.h"
#include "game/specials/KuboSpecial.h"
#include "game/gizmos/GizmoAnimSets.h"
#include "gameapi/scene/SceneObject.h"
#include "physics/Entity.h"
#include "ry2api/ry3d/ryscenelitdraw.h"
#include "ry2api/ry3d/ryspecial.h"

#include <array>
#include <cmath>
#include <cstring>
#include <map>

GameAnimObj* GameAnimObj_AddNamed(GameAnimSet* set, const GizmoObjectRef& ref, const char* typeName,
                                  const char* gizmoName, bool append)
{
    if (!set || !ref.name[0])
        return nullptr;
    GameAnimObj* object = GameAnimObj_CreateByName(set, ref.name, ref.a, ref.b, append ? 1 : 0, 1);
    if (!object) {
        GizmoFile_ReportMissing(ref.name, typeName, gizmoName);
        return nullptr;
    }
    object->flags = (object->flags & 0xFFFF0000u) | (static_cast<uint32_t>(ref.flags) & 0xFFFFu);
    return object;
}

void GizSwitch_AddSetObject(GameAnimSet* set, const GizmoObjectRef& ref)
{
    GameAnimObj* object = GameAnimObj_AddNamed(set, ref, "GizSwitch", nullptr, false);
    if (object && object->userData && set->userDataSize >= sizeof ref.extra)
        std::memcpy(object->userData, &ref.extra, sizeof ref.extra);
}

void GizmoDig_AddSetObject(GameAnimSet* set, const GizmoObjectRef& ref, const char* spotName)
{
    GameAnimObj_AddNamed(set, ref, "GizDig", spotName);
}

// The animated objects become the spot's pieces, moved from the pose at their
// start frame to the pose at their end frame.
void GizmoDig_ListPieces(GameAnimSet* set, std::vector<DigPiece>* out)
{
    for (GameAnimObj* o = set ? set->objects : nullptr; o; o = o->next) {
        KuboSpecial* s = o->special;
        if (!s || !s->IsAnimated())
            continue;
        DigPiece p;
        p.object = s;
        p.refused = (o->flags & 0x20) != 0;
        s->GetMatrixAtTime(o->startFrame, p.startMatrix, 0, 0, 0);
        s->GetMatrixAtTime(o->endFrame, p.endMatrix, 0, 0, 0);
        std::memcpy(p.currentMatrix, p.startMatrix, sizeof p.currentMatrix);
        if (s->object && s->object->HasValidSpecial())
            PlaceableInstance_GetBoundingSphere(s->object, p.sphere, &p.sphere[3]);
        else
            p.sphere[3] = s->object ? s->object->GetRadius() : 0.0f;
        out->push_back(p);
    }
}

// The fraction of the set's frames the strokes have earned, played to at the spot's speed.
void GizmoDig_MoveSet(GameAnimSet* set, float fraction, float speed)
{
    const float from = GameAnimSet_GetMinFrames(set), to = GameAnimSet_GetMaxFrames(set);
    GameAnimSet_PlayToFrames(set, from + (to - from) * fraction, speed, speed);
}

int32_t GizmoSpellIt_SetObjectCount(GameAnimSet* set)
{
    int32_t n = 0;
    for (GameAnimObj* o = set ? set->objects : nullptr; o; o = o->next)
        ++n;
    return n;
}

bool GizmoSpellIt_SetObject(GameAnimSet* set, int32_t index, SpellItAnimObject* out)
{
    GameAnimObj* o = GizmoGameAnims_ObjectAt(set, index);
    if (!o || !out)
        return false;
    *out = {o->special, o->startFrame, o->endFrame};
    return true;
}

void GizmoSpellIt_AddSetObject(GameAnimSet* set, const GizmoObjectRef& ref)
{
    GameAnimObj_AddNamed(set, ref, "GizSpellIt", nullptr);
}

// A built pile stands as the animation's end shows it, on its own.
void GizmoSpellIt_FinishSet(GameAnimSet* set)
{
    if (!set)
        return;
    GameAnimSet_SetObjectsFlagB(set, 0);
    GameAnimSet_JumpToEnd(set);
    GameAnimSet_SyncObjects(set);
    GameAnimSet_ForEachObjectCall(set, 1);
    GameAnimSet_SetObjectsEngineField(set, 0);
}

namespace {
// The offset a magic target's set carries now (stack lift, hold jiggle): the
// set's objects are moved by the change, so that a new offset replaces the
// old one instead of adding to it.
std::map<const GameAnimSet*, std::array<float, 3>>& MagicOffsets()
{
    static std::map<const GameAnimSet*, std::array<float, 3>> offsets;
    return offsets;
}

void MagicMoveBy(GameAnimSet* set, const float* to)
{
    std::array<float, 3>& now = MagicOffsets()[set];
    const float by[3] = {to[0] - now[0], to[1] - now[1], to[2] - now[2]};
    if (by[0] != 0.0f || by[1] != 0.0f || by[2] != 0.0f)
        GameAnimSet_Translate(set, by);
    now = {to[0], to[1], to[2]};
    if (to[0] == 0.0f && to[1] == 0.0f && to[2] == 0.0f)
        MagicOffsets().erase(set);
}

KuboSpecial* MagicSpecialAt(GameAnimSet* set, int32_t index)
{
    GameAnimObj* o = GizmoGameAnims_ObjectAt(set, index);
    return o ? o->special : nullptr;
}

// An object's sphere: its position and its scene object's radius.
bool MagicSphere(GameAnimSet* set, int32_t index, float* centre, float* radius)
{
    KuboSpecial* s = MagicSpecialAt(set, index);
    if (!s)
        return false;
    std::memcpy(centre, s->GetPosition(), 3 * sizeof(float));
    *radius = s->object ? s->object->GetRadius() : 0.0f;
    return true;
}
} // namespace

KuboSpecial* GizmoMagic_ObjectSpecial(GameAnimSet* set, int32_t index) { return MagicSpecialAt(set, index); }

bool GizmoMagic_ObjectBox(GameAnimSet* set, int32_t index, float* min, float* max)
{
    float c[3], r = 0.0f;
    if (!MagicSphere(set, index, c, &r))
        return false;
    for (int k = 0; k < 3; ++k) {
        min[k] = c[k] - r;
        max[k] = c[k] + r;
    }
    return true;
}

// The target keeps its objects' collision tags itself; the objects carry no record.
GameAnimSet* GizmoMagic_CreateSet(WorldInfo* level) { return GameAnimSet_Create(level, 0); }

void GizmoMagic_DestroySet(GameAnimSet* set)
{
    MagicOffsets().erase(set);
    GameAnimSet_Destroy(set);
}

void GizmoMagic_AddSetObject(GameAnimSet* set, const GizmoObjectRef& ref) { GameAnimObj_AddNamed(set, ref, "GizMagic", nullptr); }

// Objects that moved take their bodies' bounds along, and the shown ones push characters out of their way
// this frame.
void GizmoMagic_RefreshBounds(GameAnimSet* set)
{
    for (GameAnimObj* o = set ? set->objects : nullptr; o; o = o->next) {
        if (!o->special)
            continue;
        o->special->UpdateEngineObject();
        if (o->special->object && o->special->object->IsVisible())
            PushSpheres_AddSpecial(o->special);
    }
}

int32_t GizmoMagic_SetObjectCount(GameAnimSet* set) { return set ? static_cast<int32_t>(set->objectCount) : 0; }

const char* GizmoMagic_ObjectName(GameAnimSet* set, int32_t index)
{
    KuboSpecial* s = MagicSpecialAt(set, index);
    return s ? s->Name() : nullptr;
}

// The finished model lives in the scene that holds the object.
bool GizmoMagic_FindInObjectScene(GameAnimSet* set, int32_t index, const char* name, RyHSpecial* out)
{
    KuboSpecial* s = MagicSpecialAt(set, index);
    RyGScene* scene = s && s->object ? s->object->drawn.special.scene : nullptr;
    return scene && RySpecialFind(scene, out, name) != 0;
}

// An object's collision tag is its body, as the collision queries name what they hit.
intptr_t GizmoMagic_EngineObject(GameAnimSet* set, int32_t index)
{
    KuboSpecial* s = MagicSpecialAt(set, index);
    RigidBody* body = s ? s->GetEngineObject() : nullptr;
    if (!body || body == reinterpret_cast<RigidBody*>(intptr_t(-1)))
        return -1;
    return reinterpret_cast<intptr_t>(static_cast<Entity*>(body));
}

int32_t GizmoMagic_SetState(GameAnimSet* set)
{
    if (!set)
        return kGameAnimAtStart;
    GameAnimSet_UpdatePlayState(set);
    return set->state;
}

// The word that starts with the two counts: the objects, the animated
// objects (the finish test's "second byte"), then the set's flags from bit 16.
uint32_t GizmoMagic_SetFlagWord(GameAnimSet* set)
{
    if (!set)
        return 0;
    return static_cast<uint32_t>(set->objectCount) | static_cast<uint32_t>(set->animatedCount) << 8 |
           static_cast<uint32_t>(set->flags) << 16;
}

void GizmoMagic_SetOffset(GameAnimSet* set, const float* offset) { MagicMoveBy(set, offset); }

void GizmoMagic_RemoveOffset(GameAnimSet* set)
{
    static const float kNone[3] = {};
    MagicMoveBy(set, kNone);
}

float GizmoMagic_ObjectsHeight(GameAnimSet* set)
{
    float top = -1e9f, bottom = 1e9f;
    for (int32_t i = 0; set && i < set->objectCount; ++i) {
        float c[3], r = 0.0f;
        if (!MagicSphere(set, i, c, &r))
            continue;
        top = std::fmax(top, c[1] + r);
        bottom = std::fmin(bottom, c[1] - r);
    }
    return top < bottom ? -2e9f : top - bottom;
}

bool GizmoMagic_ObjectPosition(GameAnimSet* set, int32_t index, float* out)
{
    KuboSpecial* s = MagicSpecialAt(set, index);
    if (!s)
        return false;
    std::memcpy(out, s->GetPosition(), 3 * sizeof(float));
    return true;
}

bool GizmoMagic_ObjectSphere(GameAnimSet* set, int32_t index, float* centre, float* radius)
{
    return MagicSphere(set, index, centre, radius);
}

bool GizmoMagic_ObjectHidden(GameAnimSet* set, int32_t index)
{
    KuboSpecial* s = MagicSpecialAt(set, index);
    return !s || !s->object || !s->object->IsVisible();
}

// A per-object target's frame mark on its object nodes.
void GizmoMagic_ClearObjectMarks(GameAnimSet* set)
{
    for (GameAnimObj* o = set ? set->objects : nullptr; o; o = o->next)
        o->flags &= ~0x10000u;
}

// The box around the objects as they stand now; without objects the caller's sphere stays.
bool GizmoMagic_BoundSet(GameAnimSet* set, float* centre, float* radius)
{
    float c[3], extent = 0.0f;
    if (!GameAnimSet_GetBounds(set, c, &extent, nullptr, 3, 1, 1, 0))
        return false;
    std::memcpy(centre, c, sizeof c);
    *radius = extent;
    return true;
}

bool GizmoMagic_AveragePosition(GameAnimSet* set, int32_t frameChoice, uint32_t excludeMask, float* out)
{
    return GameAnimSet_GetAveragePosition(set, out, frameChoice, 1, 1, excludeMask) == 1;
}

// The finished model stands where the set's first object stands; its shadow
// is the model flattened onto the plane below it.
void GizmoMagic_DrawSwapModel(const RyHSpecial& special, GameAnimSet* from, int32_t shadow, float offset)
{
    KuboSpecial* first = MagicSpecialAt(from, 0);
    if (!first || !RySpecialIsValid(&special))
        return;
    RySceneInstance drawn{};
    drawn.special = special;
    drawn.opacity = 255;
    drawn.zoneWord = 0xFFFF;
    float m[16];
    std::memcpy(m, first->GetMatrix(), sizeof m);
    SceneInstance_DrawLit(&drawn, m, 0, nullptr, nullptr);
    if (shadow) {
        const float plane = m[13] + offset;
        for (int r = 0; r < 3; ++r)
            m[4 * r + 1] = -m[4 * r + 1];
        m[13] = 2.0f * plane - m[13];
        SceneInstance_DrawLit(&drawn, m, 0, nullptr, nullptr);
    }
}

void GizmoBuildIt_AddSetObject(GameAnimSet* set, const GizmoObjectRef& ref, const char* pileName)
{
    GameAnimObj_AddNamed(set, ref, "GizBuildit", pileName);
}

// The bricks are the set's animated objects (every object for a cauldron
// pile): loose at the pose of their start frame, in place at their end frame.
void GizmoBuildIt_ListBricks(GameAnimSet* set, bool all, std::vector<GizBuildItItem>* out)
{
    for (GameAnimObj* o = set ? set->objects : nullptr; o; o = o->next) {
        KuboSpecial* s = o->special;
        if (!s || (!all && !s->IsAnimated()))
            continue;
        GizBuildItItem b;
        b.object = s;
        b.hasRecord = true;
        b.startTime = o->startFrame;
        b.endTime = o->endFrame;
        // Relative to the object's own placement: a still object keeps its own.
        s->GetMatrixAtTime(o->startFrame, b.startMatrix, 1, 0, 0);
        s->GetMatrixAtTime(o->endFrame, b.endMatrix, 1, 0, 0);
        std::memcpy(b.currentMatrix, b.startMatrix, sizeof b.currentMatrix);
        out->push_back(b);
    }
}

// A placed brick rests at the end of its animation, which then holds it
// there (the type moved it by its matrix while it flew).
void GizmoBuildIt_SettleBrick(KuboSpecial* object, float endTime)
{
    if (!object || !object->IsAnimated())
        return;
    object->SetAnimFlag24(0);
    object->SetAnimTime(endTime);
    float m[16];
    std::memcpy(m, object->GetMatrix(), sizeof m);
    object->SetMatrix(m);
    object->SetAnimFlag29(0);
    object->GotoAnimTime(endTime);
}

int32_t Gizmo_BodyWord(const Entity* body)
{
    return body ? int32_t((reinterpret_cast<uintptr_t>(body) >> 4) & 0x7FFFFFFFu) : -1;
}

GameAnimObj* GizmoGameAnims_ObjectAt(GameAnimSet* set, int32_t index)
{
    GameAnimObj* o = set && index >= 0 ? set->objects : nullptr;
    for (; o && index > 0; --index)
        o = o->next;
    return o;
}

// The speed-up extra.
bool GizmoMagic_BoostExtra()
{
    return Extras_MaskFlags(0x800000u, 0) != 0;
}
