#include "game/specials/KuboSpecial.h"

#include "game/specials/SpecialProgress.h"
#include "game/specials/SpecialHookup.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/PushSpheres.h"
#include "game/gizmos/GizmoPainting.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelSets.h"
#include "game/sound/SpecialSfx.h"
#include "game/basics/GameMaths.h"
#include "gameapi/editor/EdClassManager.h"
#include "gameapi/kine/KineObjects.h"
#include "gameapi/scene/SceneObject.h"
#include "gameapi/scene/SceneObjectAnim.h"
#include "physics/Entity.h"
#include "physics/KineBodyState.h"
#include "ry2api/rycore/rystring.h"
#include "gameapi/levels/LevelContainer.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
constexpr uint8_t kBodyOff = BODY_NO_RESPONSE;
constexpr uint8_t kBodyLight = BODY_DEBRIS;
// A body moves when a velocity's squared length reaches this.
constexpr float kMovingSquared = 0.001f;

SceneObject* DefaultClone(SceneObject* source, const uintptr_t*, uint32_t)
{
    // A not-owner copy shares the source's scene special: an instance object.
    SceneObject* copy = nullptr;
    // The copy is made through its class's helper in its level's manager of
    // that class, which draws it (and steps a physics object) as it does its source.
    const EdCreationContext context{1, source->GetSceneSlot(), 0};
    if (auto* water = dynamic_cast<WaterObject*>(source))
        copy = static_cast<SceneObject*>(static_cast<Placeable*>(WaterObjectHelper_Get()->CreateObject(
            static_cast<Placeable*>(water), 0, kKineCopyMode, 0, &context)));
    else if (auto* rigid = dynamic_cast<RigidObject*>(source))
        copy = static_cast<SceneObject*>(static_cast<Placeable*>(RigidObjectHelper_Get()->CreateObject(
            static_cast<Placeable*>(rigid), 0, kKineCopyMode, 0, &context)));
    else
        copy = static_cast<SceneObject*>(static_cast<Placeable*>(SceneObjectHelper_Get()->CreateObject(
            static_cast<Placeable*>(source), 0, kKineCopyMode, 0, &context)));
    // Without the level's manager the copy stands on its own.
    if (!copy) {
        if (auto* water = dynamic_cast<WaterObject*>(source))
            copy = new (std::nothrow) WaterObject(nullptr, water);
        else if (auto* rigid = dynamic_cast<RigidObject*>(source))
            copy = new (std::nothrow) RigidObject(nullptr, rigid);
        else
            copy = new (std::nothrow) SceneObject(nullptr, source);
    }
    if (copy) {
        std::memcpy(copy->matrix, source->matrix, sizeof copy->matrix);
        // The copy lives in its source's level: a rigid copy's body enters
        // that level's physics scene when the copy is shown.
        copy->SetSceneSlot(source->GetSceneSlot());
    }
    if (copy && source->anim) {
        copy->anim = new (std::nothrow) SceneObjectAnim(*source->anim);
        if (copy->anim)
            copy->anim->owner = copy;
    }
    return copy;
}

bool VelocityMoves(const KineVec4& v) { return v.x * v.x + v.y * v.y + v.z * v.z >= kMovingSquared; }

void ApplyStartMatrix(SceneObject* object, const float* matrix)
{
    SceneObject_SetBaseMatrix(object, matrix);
}

} // namespace

SpecialHooks gSpecialHooks;

void KuboSpecial_DestroyObject(SceneObject* object)
{
    if (!object)
        return;
    // Physics objects: their class's helper frees them, in a level's physics manager or not.
    if (dynamic_cast<RigidObject*>(object) || dynamic_cast<WaterObject*>(object))
        return object->DestroySelf();
    auto* manager = dynamic_cast<SceneObjectManager*>(LevelContainer_GetManager(
        EdContainer_ForSceneSlot(object->GetSceneSlot()), SceneObjectHelper_Get()->managedSlot));
    for (SceneObject* held = manager ? manager->first : nullptr; held; held = held->next)
        if (held == object)
            return object->DestroySelf();
    delete object;
}
int32_t gSpecialRigidClass = -1, gSpecialWaterClass = -1, gSpecialSceneClass = -1;
uint32_t gSpecialRenameCounter = 0;

KuboSpecial* KuboSpecial_OfObject(SceneObject* object)
{
    return object ? static_cast<KuboSpecial*>(object->special) : nullptr;
}

KuboSpecial::KuboSpecial(SceneObject* wrapped) : object(wrapped)
{
    flags = kSpecialWakeOnEnable;
    if (!object) {
        flags |= kSpecialStartVisible;
        std::memcpy(startMatrix, kIdentity, sizeof startMatrix);
        return;
    }
    object->special = this;
    if (dynamic_cast<RigidObject*>(object))
        flags |= kSpecialRigid;
    RigidBody* body = Body();
    if (body && body->state && body->state->GetMass() < 1.0f)
        body->flags |= kBodyLight;
    SceneObject_GetBaseMatrix(object, startMatrix);
    if (object->IsVisible())
        flags |= kSpecialStartVisible;
    if (BodyEnabled())
        flags |= kSpecialStartEnabled;
    startAlpha = GetAlpha();
    if (SceneObjectAnim* anim = object->anim) {
        anim->baseSpeed = anim->speed;
        if (anim->flags & kAnimPlaying)
            flags |= kSpecialStartPlaying;
        if (anim->flags & kAnimLeadIn)
            flags |= kSpecialStartLeadIn;
        if (anim->flags & kAnimLoop)
            flags |= kSpecialStartLooping;
        startAnimTime = anim->time;
        startAnimSpeed = anim->speed;
        flags |= kSpecialAnimated;
    }
}

KuboSpecial::~KuboSpecial()
{
    // A special that goes pushes no one for the rest of the frame.
    PushSpheres_Forget(this);
    // The current level's paintings forget a special that goes.
    GizmoSys* sys = gCurrentWorld && gGizmoPaintingType >= 0 ? GizmoWorld_GizmoSys(gCurrentWorld) : nullptr;
    if (GizmoManager* paintings = sys ? GizmoSys_GetManager(sys, gGizmoPaintingType) : nullptr)
        GizmoPainting_ForgetSpecial(paintings, this);
    if (system && (next || prev || system->specials.first == LinkOf(this)))
        system->specials.Unlink(this);
    if (object) {
        object->special = nullptr;
        // A rigid object only destroys its instance copies; the original goes with its physics file.
        if (!IsRigid() || IsInstanceObject()) {
            KuboSpecial_DestroyObject(object);
        }
        object = nullptr;
    }
}

SceneObjectAnim* KuboSpecial::Anim() const { return object ? object->anim : nullptr; }

RigidBody* KuboSpecial::Body() const
{
    if (!IsRigid() || !object)
        return nullptr;
    auto* rigid = static_cast<RigidObject*>(object);
    return rigid->body && rigid->body->type == ENTITY_BODY ? static_cast<RigidBody*>(rigid->body) : nullptr;
}

bool KuboSpecial::BodyEnabled() const
{
    RigidBody* body = Body();
    return body && body->state && !(body->flags & kBodyOff);
}

bool KuboSpecial::IsInstanceObject() const { return object && !object->IsOwner(); }

ControllerObject* KuboSpecial::PartController() const
{
    if (!IsRigid() || !object)
        return nullptr;
    return Specials_PartController(object);
}

float KuboSpecial::GetAlpha() const { return object ? float(object->drawn.opacity) / 255.0f : 1.0f; }

void KuboSpecial::SetAlpha(float alpha)
{
    if (!object)
        return;
    float v = alpha < 0.0f ? 0.0f : alpha > 1.0f ? 1.0f : alpha;
    object->drawn.opacity = uint8_t(v * 255.0f + 0.5f);
}

const char* KuboSpecial::Name() const { return object ? object->GetName() : nullptr; }

void KuboSpecial::SetVisible(int32_t on)
{
    if (PartController()) {
        SetPartsVisible(on);
        return;
    }
    if (object)
        object->SetVisible(on);
}

void KuboSpecial::SetPartsVisible(int32_t on)
{
    ControllerObject* controller = PartController();
    if (!controller || !system || system->partSetId == 0)
        return;
    if (gSpecialHooks.showPartSet)
        gSpecialHooks.showPartSet(controller, system->partSetId, on);
    if ((object->IsVisible() != 0) == (on != 0))
        return;
    const int32_t parts = Specials_PartCount(controller);
    for (int32_t i = 0; i < parts; ++i)
        if (SceneObject* part = Specials_PartObject(controller, i))
            part->SetVisible(on);
}

const float* KuboSpecial::GetMatrix()
{
    static float buffer[16];
    if (object)
        SceneObject_GetBaseMatrix(object, buffer);
    else
        std::memcpy(buffer, kIdentity, sizeof buffer);
    return buffer;
}

void KuboSpecial::SetMatrix(const float* matrix)
{
    if (object && matrix)
        SceneObject_SetBaseMatrix(object, matrix);
}

const float* KuboSpecial::GetPosition()
{
    static float buffer[4];
    float m[16];
    std::memcpy(m, kIdentity, sizeof m);
    if (object)
        SceneObject_GetBaseMatrix(object, m);
    std::memcpy(buffer, m + 12, sizeof buffer);
    return buffer;
}

void KuboSpecial::SetPosition(const float* position)
{
    if (!object || !position)
        return;
    float m[16];
    SceneObject_GetBaseMatrix(object, m);
    m[12] = position[0];
    m[13] = position[1];
    m[14] = position[2];
    m[15] = 1.0f;
    SceneObject_SetBaseMatrix(object, m);
}

void KuboSpecial::GetMatrixAtTime(float time, float* out, int32_t relative, int32_t keepRotation, int32_t useStart)
{
    if (!out)
        return;
    SceneObjectAnim* anim = Anim();
    if (!anim) {
        if (relative && object)
            object->GetMatrix(out);
        else
            std::memcpy(out, kIdentity, sizeof kIdentity);
        return;
    }
    float base[16];
    if (useStart)
        std::memcpy(base, startMatrix, sizeof base);
    else
        SceneObject_GetBaseMatrix(object, base);
    SceneObjectAnim_SampleMatrix(anim, time, out, relative ? base : nullptr, relative, keepRotation);
}

float KuboSpecial::GetAnimTime() { return Anim() ? Anim()->time : 0.0f; }

void KuboSpecial::SetAnimTime(float time)
{
    if (SceneObjectAnim* anim = Anim(); anim && anim->time != time) {
        anim->time = time;
        SceneObjectAnim_SetActive(anim, 1);
    }
}

void KuboSpecial::GotoAnimTime(float time) { SceneObjectAnim_GotoTime(Anim(), time); }

float KuboSpecial::GetAnimFrameCount()
{
    SceneObjectAnim* anim = Anim();
    return anim ? float(anim->frameCount) : -1.0f;
}

float KuboSpecial::GetAnimSpeed() { return Anim() ? Anim()->speed : 0.0f; }

void KuboSpecial::SetAnimSpeed(float speed)
{
    if (Anim())
        Anim()->speed = speed;
}

float KuboSpecial::GetAnimBaseSpeed() { return Anim() ? Anim()->baseSpeed : 0.0f; }

int32_t KuboSpecial::GetAnimDirection()
{
    SceneObjectAnim* anim = Anim();
    if (!anim || anim->speed == 0.0f)
        return -1;
    return anim->speed < 0.0f ? 1 : 0;
}

namespace {
void SetAnimBit(SceneObjectAnim* anim, uint32_t bit, int32_t on)
{
    if (anim)
        anim->flags = on ? anim->flags | bit : anim->flags & ~bit;
}
} // namespace

void KuboSpecial::SetAnimFlag24(int32_t on)
{
    SetAnimBit(Anim(), kAnimPlaying, on);
    SceneObjectAnim_SetActive(Anim(), 1);
}
int32_t KuboSpecial::IsAnimFlag24() { return Anim() && (Anim()->flags & kAnimPlaying) ? 1 : 0; }
void KuboSpecial::SetAnimFlag26(int32_t on) { SetAnimBit(Anim(), kAnimLeadIn, on); }
void KuboSpecial::SetAnimFlag27(int32_t on) { SetAnimBit(Anim(), kAnimLoop, on); }
int32_t KuboSpecial::IsAnimFlag27() { return Anim() && (Anim()->flags & kAnimLoop) ? 1 : 0; }
void KuboSpecial::SetAnimFlag29(int32_t on) { SetAnimBit(Anim(), kAnimHeldByPhysics, on); }
int32_t KuboSpecial::IsAnimRunning() const { return Anim() && Anim()->active ? 1 : 0; }
void KuboSpecial::SetAnimRunning(int32_t on) { SceneObjectAnim_SetActive(Anim(), on); }

void KuboSpecial::AdvanceAnim()
{
    SceneObjectAnim_Advance(Anim(), Game_FrameTime);
}

RigidBody* KuboSpecial::GetEngineObject()
{
    RigidBody* body = Body();
    return body ? body : reinterpret_cast<RigidBody*>(intptr_t(-1));
}

int32_t KuboSpecial::EnableObject(int32_t on)
{
    const int32_t current = BodyEnabled() ? 1 : 0;
    RigidBody* body = Body();
    if (current == (on ? 1 : 0) || !body || !body->state)
        return current;
    const bool wasOff = (body->flags & kBodyOff) != 0;
    if (!on) {
        SetAnimBit(Anim(), kAnimHeldByPhysics, 0);
        body->state->velocity = KineVec4{};
        body->state->angularVelocity = KineVec4{};
        body->flags |= kBodyOff;
        if (!wasOff && body->scene)
            Entity::RefreshBroadPhase(body);
        body->Sleep();
    } else {
        SetAnimBit(Anim(), kAnimHeldByPhysics, 1);
        body->flags &= uint8_t(~kBodyOff);
        if (wasOff && body->scene)
            Entity::RefreshBroadPhase(body);
        if (flags & kSpecialWakeOnEnable)
            body->Wake();
    }
    return current;
}

void KuboSpecial::UpdateEngineObject()
{
    if (RigidBody* body = Body())
        body->Wake();
}

int32_t KuboSpecial::IsInPhysicsScene()
{
    if (!IsRigid() || !object)
        return 1;
    return object->GetCollision();
}

void KuboSpecial::SetSimulated(int32_t on)
{
    if (IsRigid() && object)
        object->SetCollision(on);
}

void KuboSpecial::SetKeepBody(uint32_t word)
{
    if (!IsRigid() || !object)
        return;
    static_cast<RigidObject*>(object)->keepInScene = word;
    if (word == 0)
        SetSimulated(0);
}

uint32_t KuboSpecial::GetKeepBody()
{
    return IsRigid() && object ? static_cast<RigidObject*>(object)->keepInScene : 0;
}

void KuboSpecial::AddForce(const float* force)
{
    RigidBody* body = Body();
    if (body && body->state && force)
        body->state->AddForce(KineVec4{force[0], force[1], force[2], 1.0f});
}

void KuboSpecial::AddForceAtPoint(const float* force, const float* point)
{
    RigidBody* body = Body();
    if (body && body->state && force && point)
        body->state->AddForceAtPoint(KineVec4{force[0], force[1], force[2], 1.0f},
                                     KineVec4{point[0], point[1], point[2], 1.0f});
}

namespace {
void WakeWhenMoving(RigidBody* body)
{
    if (VelocityMoves(body->state->velocity) || VelocityMoves(body->state->angularVelocity))
        body->Wake();
}
void CopyOut(const KineVec4& v, float* out)
{
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
    out[3] = v.w;
}
} // namespace

namespace {
// Sets (or adds to) one of the body's velocities, then wakes it when it moves.
void ChangeVelocity(RigidBody* body, KineVec4 KineBodyState::*which, const float* v, bool add)
{
    if (!body || !body->state || !v)
        return;
    KineVec4& target = body->state->*which;
    if (add) {
        target.x += v[0];
        target.y += v[1];
        target.z += v[2];
    } else {
        target = KineVec4{v[0], v[1], v[2], v[3]};
    }
    WakeWhenMoving(body);
}
void ReadVelocity(RigidBody* body, KineVec4 KineBodyState::*which, float* out)
{
    if (out)
        CopyOut(body && body->state ? body->state->*which : KineVec4{}, out);
}
} // namespace

void KuboSpecial::SetLinearVelocity(const float* v) { ChangeVelocity(Body(), &KineBodyState::velocity, v, false); }
void KuboSpecial::GetLinearVelocity(float* out) { ReadVelocity(Body(), &KineBodyState::velocity, out); }
void KuboSpecial::SetAngularVelocity(const float* v)
{
    ChangeVelocity(Body(), &KineBodyState::angularVelocity, v, false);
}
void KuboSpecial::GetAngularVelocity(float* out) { ReadVelocity(Body(), &KineBodyState::angularVelocity, out); }
void KuboSpecial::AddVelocity(const float* v) { ChangeVelocity(Body(), &KineBodyState::velocity, v, true); }
void KuboSpecial::AddAngularVelocity(const float* v)
{
    ChangeVelocity(Body(), &KineBodyState::angularVelocity, v, true);
}

void KuboSpecial::SetCollision(int32_t on)
{
    if (object)
        object->SetCollision(on);
}

void KuboSpecial::SetCollisionOverride(int32_t value)
{
    if (!object)
        return;
    if (value == 1 && collisionOverride != 1)
        ownCollision = object->GetCollision();
    collisionOverride = value;
    if (value == 0)
        object->SetCollision(ownCollision);
}

int32_t KuboSpecial::GetCollisionOverride() const { return object ? collisionOverride : 0; }

int32_t KuboSpecial::IsCollisionOn() const { return object ? (object->GetCollision() ? 1 : 0) : 1; }

uint32_t KuboSpecial::QueryState(uint32_t query)
{
    if (query == 0)
        return 1;
    if (query == 2)
        return (flags & kSpecialStartEnabled) ? 1 : 0;
    return 0;
}

void KuboSpecial::Restore(KuboSpecialProgress* record)
{
    if (record) {
        record->Restore(this);
        return;
    }
    flags |= kSpecialWakeOnEnable;
    const int32_t visible = (flags & kSpecialStartVisible) ? 1 : 0;
    const bool multiPart = PartController() != nullptr;
    if (multiPart)
        SetPartsVisible(visible);
    else if (object)
        object->SetVisible(visible);
    SetAlpha(startAlpha);
    if (!multiPart && object) {
        ApplyStartMatrix(object, startMatrix);
        if (SceneObjectAnim* anim = Anim()) {
            anim->flags &= ~kAnimHeldByPhysics;
            SetAnimBit(anim, kAnimPlaying, (flags & kSpecialStartPlaying) != 0);
            SceneObjectAnim_SetActive(anim, 1);
            SetAnimBit(anim, kAnimLeadIn, (flags & kSpecialStartLeadIn) != 0);
            SetAnimBit(anim, kAnimLoop, (flags & kSpecialStartLooping) != 0);
            SetAnimTime(startAnimTime);
            anim->speed = startAnimSpeed;
        }
    }
    // A builder level being played keeps whatever the player did to the bodies.
    if (gBuilderMode != 1)
        EnableObject((flags & kSpecialStartEnabled) ? 1 : 0);
}

void KuboSpecial::ReleaseParts()
{
    ControllerObject* controller = PartController();
    if (!IsInstanceObject() || !controller)
        return;
    const int32_t parts = Specials_PartCount(controller);
    KuboSpecial* partSpecials[64];
    int32_t n = 0;
    for (int32_t i = 0; i < parts && n < 64; ++i) {
        SceneObject* part = Specials_PartObject(controller, i);
        if (KuboSpecial* s = KuboSpecial_OfObject(part)) {
            if (s->useCount > 0)
                --s->useCount;
            partSpecials[n++] = s;
        }
    }
    if (useCount != 0)
        return;
    for (int32_t i = 0; i < n; ++i)
        if (partSpecials[i]->useCount == 0)
            delete partSpecials[i];
    // A controller is no scene object: it goes through its own class.
    Specials_DestroyController(controller);
    SpecialSfx_DropDeadBindings(gCurrentWorld);
}

void KuboSpecial::ReleaseInstance()
{
    if (!IsInstanceObject())
        return;
    if (PartController()) {
        ReleaseParts();
        return;
    }
    if (useCount > 0)
        --useCount;
    if (useCount == 0) {
        delete this;
        // Gizmos give their instances back in play too, not only as they go:
        // no sound trigger may keep one that went.
        SpecialSfx_DropDeadBindings(gCurrentWorld);
    }
}

void* KuboSpecial::GetOwnerSfxTable() { return system ? SpecialSystem_GetSpecialSfxTable(system) : nullptr; }

// --- the system ------------------------------------------------------------

void SpecialSystem_Init(SpecialSystem* system)
{
    if (!system)
        return;
    system->systemId = -1;
    system->specials = CSListHeader<KuboSpecial>{};
    system->useCounter = 1;
}

int32_t SpecialSystem_IsSpecialClass(int32_t classId)
{
    return classId >= 0 && (classId == gSpecialRigidClass || classId == gSpecialWaterClass || classId == gSpecialSceneClass)
               ? 1
               : 0;
}

KuboSpecial* SpecialSystem_CreateSpecial(SpecialSystem* system, SceneObject* object, int32_t classId)
{
    if (!system || !object || !SpecialSystem_IsSpecialClass(classId))
        return nullptr;
    auto* special = new (std::nothrow) KuboSpecial(object);
    if (!special)
        return nullptr;
    special->system = system;
    system->specials.Append(special);
    return special;
}

KuboSpecial* SpecialSystem_OnObjectCreated(SceneObject* object, int32_t classId, const uintptr_t* creation,
                                           int32_t words)
{
    if (!creation || words != 4 || creation[0] != 2)
        return nullptr;
    return SpecialSystem_CreateSpecial(reinterpret_cast<SpecialSystem*>(creation[3]), object, classId);
}

namespace {
template <class Test>
KuboSpecial* FirstWhere(SpecialSystem* system, Test test)
{
    if (!system)
        return nullptr;
    for (KuboSpecial* s = system->specials.First(); s; s = CSListHeader<KuboSpecial>::Next(s))
        if (test(s))
            return s;
    return nullptr;
}
bool NameIs(KuboSpecial* s, const char* name)
{
    const char* own = s->Name();
    return own && RyStrICmp(own, name) == 0;
}
void Number(KuboSpecial* s, SpecialSystem* system)
{
    if (s->useNumber == 0 && system)
        s->useNumber = system->useCounter++;
}
} // namespace

KuboSpecial* SpecialSystem_FindSpecial(SpecialSystem* system, const char* name, int32_t skipInstances)
{
    if (!name)
        return nullptr;
    KuboSpecial* found = FirstWhere(system, [&](KuboSpecial* s) {
        return s->object && !(skipInstances && s->IsInstanceObject()) && NameIs(s, name);
    });
    if (found)
        Number(found, system);
    return found;
}

KuboSpecial* SpecialSystem_FindByObject(SpecialSystem* system, SceneObject* object)
{
    return object ? FirstWhere(system, [&](KuboSpecial* s) { return s->object == object; }) : nullptr;
}

KuboSpecial* SpecialSystem_FindByBody(SpecialSystem* system, const RigidBody* body)
{
    return body ? FirstWhere(system, [&](KuboSpecial* s) { return s->Body() == body; }) : nullptr;
}

KuboSpecial* SpecialSystem_FindInstance(SpecialSystem* system, KuboSpecial* templateSpecial, uintptr_t ownerId)
{
    if (!templateSpecial)
        return nullptr;
    return FirstWhere(system, [&](KuboSpecial* s) {
        return s->templateSpecial == templateSpecial && (ownerId == 0 || s->ownerId == ownerId);
    });
}

KuboSpecial* SpecialSystem_FindInstanceByName(SpecialSystem* system, const char* templateName, uintptr_t ownerId)
{
    if (!templateName)
        return nullptr;
    return FirstWhere(system, [&](KuboSpecial* s) {
        return s->templateSpecial && NameIs(s->templateSpecial, templateName) &&
               (ownerId == 0 || s->ownerId == ownerId);
    });
}

void KuboSpecial_RenameUnique(SceneObject* object)
{
    if (!object)
        return;
    char text[64];
    const char* name = object->GetName();
    std::snprintf(text, sizeof text, "%s", name ? name : "");
    size_t n = std::strlen(text);
    while (n > 0 && std::isdigit(static_cast<unsigned char>(text[n - 1])))
        --n;
    // Keep room for the counter's digits.
    if (n > sizeof text - 12)
        n = sizeof text - 12;
    std::snprintf(text + n, sizeof text - n, "%u", gSpecialRenameCounter++);
    object->Placeable::SetName(text);
}

KuboSpecial* KuboSpecial_Clone(KuboSpecial* templateSpecial, SpecialSystem* system, int32_t systemId,
                               const float* matrix)
{
    if (!templateSpecial || !templateSpecial->object)
        return nullptr;
    const uintptr_t creation[4] = {1, uintptr_t(intptr_t(systemId)), 0, reinterpret_cast<uintptr_t>(system)};
    SceneObject* copy = DefaultClone(templateSpecial->object, creation, kSpecialCloneFlag);
    if (!copy)
        return nullptr;
    auto* clone = new (std::nothrow) KuboSpecial(nullptr);
    if (!clone) {
        KuboSpecial_DestroyObject(copy);
        return nullptr;
    }
    clone->flags = templateSpecial->flags;
    clone->startAnimTime = templateSpecial->startAnimTime;
    clone->startAnimSpeed = templateSpecial->startAnimSpeed;
    clone->startAlpha = templateSpecial->startAlpha;
    std::memcpy(clone->startMatrix, templateSpecial->startMatrix, sizeof clone->startMatrix);
    clone->system = system;
    clone->templateSpecial = templateSpecial;
    clone->ownerId = 0;
    clone->flags = (clone->flags | kSpecialWakeOnEnable) & ~kSpecialSaveMatrix;
    clone->useNumber = 0;
    clone->object = copy;
    copy->special = clone;
    KuboSpecial_RenameUnique(copy);
    clone->flags = (clone->flags & ~kSpecialRigid) | (templateSpecial->flags & kSpecialRigid);

    float start[16];
    std::memcpy(start, kIdentity, sizeof start);
    if (matrix) {
        if (templateSpecial->IsAnimated()) {
            start[12] = matrix[12];
            start[13] = matrix[13];
            start[14] = matrix[14];
        } else {
            std::memcpy(start, matrix, sizeof start);
        }
    }
    std::memcpy(clone->startMatrix, start, sizeof start);
    ApplyStartMatrix(copy, start);
    if (clone->PartController())
        clone->SetPartsVisible(1);
    else
        copy->SetVisible(1);
    clone->flags &= ~(kSpecialStartVisible | kSpecialStartEnabled);
    if (copy->IsVisible())
        clone->flags |= kSpecialStartVisible;
    if (clone->BodyEnabled())
        clone->flags |= kSpecialStartEnabled;
    clone->startAlpha = clone->GetAlpha();
    Number(clone, system);
    return clone;
}

KuboSpecial* SpecialSystem_InstanceParts(SpecialSystem* system, KuboSpecial* templatePart, const float* matrix,
                                         uintptr_t ownerId)
{
    ControllerObject* from = templatePart ? templatePart->PartController() : nullptr;
    if (!system || !from)
        return nullptr;
    const int32_t templateParts = Specials_PartCount(from);
    if (templateParts <= 0)
        return nullptr;
    const uintptr_t creation[4] = {1, uintptr_t(intptr_t(system->systemId)), 0, reinterpret_cast<uintptr_t>(system)};
    ControllerObject* made = Specials_CopyController(from, creation);
    if (!made)
        return nullptr;
    if (matrix)
        made->SetMatrix(matrix);
    const int32_t parts = Specials_PartCount(made);
    KuboSpecial* result = nullptr;
    for (int32_t i = 0; i < parts; ++i) {
        SceneObject* part = Specials_PartObject(made, i);
        if (!part)
            continue;
        auto* special = new (std::nothrow) KuboSpecial(part);
        if (!special)
            continue;
        KuboSpecial_RenameUnique(part);
        special->ownerId = ownerId;
        special->system = system;
        // Every part takes the system's counter, so no two share a number.
        Number(special, system);
        system->specials.Append(special);
        special->useCount = 1;
        if (parts == templateParts) {
            SceneObject* templateObject = Specials_PartObject(from, i);
            special->templateSpecial = KuboSpecial_OfObject(templateObject);
            if (templateObject && templateObject == templatePart->object)
                result = special;
        }
    }
    if (result) {
        result->SetVisible(1);
        return result;
    }
    if (gSpecialHooks.showPartSet)
        gSpecialHooks.showPartSet(made, system->partSetId, 1);
    return nullptr;
}

KuboSpecial* SpecialSystem_GetInstance(SpecialSystem* system, KuboSpecial* templateSpecial, const float* matrix,
                                       uintptr_t ownerId)
{
    if (!system || !templateSpecial)
        return nullptr;
    if (ownerId != 0) {
        if (KuboSpecial* found = SpecialSystem_FindInstance(system, templateSpecial, ownerId)) {
            ++found->useCount;
            return found;
        }
    }
    if (templateSpecial->PartController())
        if (KuboSpecial* parts = SpecialSystem_InstanceParts(system, templateSpecial, matrix, ownerId))
            return parts;
    KuboSpecial* clone = KuboSpecial_Clone(templateSpecial, system, system->systemId, matrix);
    if (!clone)
        return nullptr;
    clone->ownerId = ownerId;
    clone->system = system;
    system->specials.Append(clone);
    clone->useCount = 1;
    return clone;
}

void SpecialSystem_DeleteAll(SpecialSystem* system)
{
    if (!system)
        return;
    while (KuboSpecial* s = system->specials.First())
        delete s;
    system->specials = CSListHeader<KuboSpecial>{};
}

void* SpecialSystem_GetSpecialSfxTable(SpecialSystem* system)
{
    // The sound-effect slot of the world's level (owner kind 0) or of a level set (kind 1).
    if (!system || !system->owner || system->ownerKind > 1)
        return nullptr;
    if (system->ownerKind == 1)
        return static_cast<LevelSet*>(system->owner)->sfx;
    return static_cast<WorldInfo*>(system->owner)->sfxSlot;
}

void SpecialSystem_RefreshFlaggedLayers(SpecialSystem*)
{
    // The game keeps no current layer table: no layer is flagged, so no special is re-placed by its layer.
}

void KuboSpecial_SetAnimFraction(KuboSpecial* special, float fraction)
{
    if (!special || !special->Anim())
        return;
    const float frames = special->GetAnimFrameCount();
    special->SetAnimTime(1.0f + fraction * (frames > 1.0f ? frames - 1.0f : 0.0f));
}

void Specials_Step()
{
    if (WorldInfo* world = gCurrentWorld)
        SpecialSystem_RefreshFlaggedLayers(world->specialSystem);
}
