/*
 * Ties level objects to physics entities, so that moving, hiding, copying or destroying an object
 * also acts on its body, and simulated motion can be read back into the object's matrix. An
 * entity's user field holds the object as a Placeable pointer, and the object's body field points
 * the other way; both links are cleared when one side goes away first. An object deletes its body
 * unless a controller owns it, in which case the body dies with the controller. Matrices are
 * sixteen floats with the axes in rows 0 to 2 and the position in row 3. Object matrices may carry
 * scale, which is mostly stripped on the way to a body and put back on the way out. The property
 * references at the end expose the same state as raw bytes, including a twelve-float motion block
 * that can be written back and blended in.
 */
#include "gameapi/kine/KineObjects.h"

#include "gameapi/framework/FrameworkEvent.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/levels/LevelEditor.h"
#include "physics/Contraption.h"
#include "physics/Controller.h"
#include "physics/Entity.h"
#include "physics/Geom.h"
#include "physics/KineBodyState.h"
#include "physics/KineScene.h"
#include "physics/Water.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/ryquat.h"
#include "ry2api/ry3d/ryspecial.h"

#include <cmath>
#include <cstring>

// Blend weights and velocity multipliers read by RigidObject_ApplyDynamicState; one set serves all
// bodies.
KineFollowFactors gKineFollowFactors;

namespace {

float Length3(const float* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// A zero-length vector is left as it is, so a collapsed axis gives no division by zero but also
// stays non-unit.
void Normalise3(float* v)
{
    const float length = Length3(v);
    if (length > 0.0f) {
        v[0] /= length;
        v[1] /= length;
        v[2] /= length;
    }
}

// The result is built in locals first, so out may be the same array as a or b.
void Cross3(float* out, const float* a, const float* b)
{
    const float x = a[1] * b[2] - a[2] * b[1];
    const float y = a[2] * b[0] - a[0] * b[2];
    const float z = a[0] * b[1] - a[1] * b[0];
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

KineMatrix ToKine(const float* m)
{
    KineMatrix k;
    std::memcpy(k.Data(), m, sizeof(float) * 16);
    return k;
}

// Rows compare as points: the fourth words of the two sides are kept differently.
float RowDistanceSqr(const float* a, const float* b)
{
    float sum = 0.0f;
    for (int i = 0; i < 3; ++i)
        sum += (a[i] - b[i]) * (a[i] - b[i]);
    return sum;
}

// The limit applies to a squared distance, so a row counts as moved beyond about 0.0032 units: an
// offset of 0.003 gives 0.000009 and is ignored, while 0.004 gives 0.000016 and is seen.
bool AnyRowDiffers(const float* a, const float* b)
{
    for (int r = 0; r < 4; ++r)
        if (RowDistanceSqr(a + 4 * r, b + 4 * r) > 0.00001f)
            return true;
    return false;
}

// Dereferences state without a test, so the caller must have checked it.
void ClearVelocities(KineBodyState* state)
{
    state->velocity = KineVec(0, 0, 0, 1.0f);
    state->angularVelocity = KineVec(0, 0, 0, 1.0f);
}

// A new body of the same kind with a clone of the geometry; null for kinds
// the level objects do not copy.
Entity* CloneEntity(Entity* source)
{
    if (!source)
        return nullptr;
    if (source->type == ENTITY_BODY)
        return static_cast<RigidBody*>(source)->Clone();
    if (source->type == ENTITY_WATER) {
        auto* from = static_cast<Water*>(source);
        auto* water = new Water;
        water->layer = from->layer;
        water->motion = from->motion;
        water->ignoreLayers = from->ignoreLayers;
        // Only the pointer is copied here, so both waters share one text until the copying
        // EntityObject points the clone's name at its own buffer.
        water->name = from->name;
        water->parameter = from->parameter;
        water->density = from->density;
        if (from->geom)
            water->SetGeom(from->geom->Clone());
        // The geometry is in place before the matrix is set, so the clone is positioned as a
        // complete entity. It joins no scene here; SetCollision does that.
        water->SetMatrix(from->matrix);
        return water;
    }
    return nullptr;
}

} // namespace

// ---- entity objects

EntityObject::EntityObject(const EdCreationContext* context, const RyHSpecial& special, uint8_t classIndex)
    : SceneObject(context, special, classIndex)
{
}

// Copies placement, template name and body. The copy never shares the source's body: it gets a
// clone of its own, or none when CloneEntity returns null.
EntityObject::EntityObject(const EdCreationContext* context, EntityObject* source) : SceneObject(context, source)
{
    if (!source)
        return;
    std::memcpy(matrix, source->matrix, sizeof matrix);
    if (source->templateName) {
        std::memcpy(templateText, source->templateText, sizeof templateText);
        // Points at this object's own buffer. Copying the source's pointer would leave it dangling
        // once the source is destroyed.
        templateName = templateText;
    }
    if (Entity* clone = CloneEntity(source->body)) {
        body = clone;
        body->user = static_cast<Placeable*>(this);
        if (templateName)
            body->name = templateText;
    }
}

// The back pointer is cleared before the ownership test, because a body owned by a controller
// outlives this object and must not keep a pointer to it.
EntityObject::~EntityObject()
{
    if (!body)
        return;
    if (body->user == static_cast<Placeable*>(this))
        body->user = nullptr;
    if (body->owner)
        return; // the controller deletes its bodies
    // A body leaves its scene before it is deleted, or the scene would keep a dangling entry.
    if (body->scene)
        body->scene->RemoveEntity(body);
    delete body;
    body = nullptr;
}

// Strips scale by bringing the three axes to unit length, without making them perpendicular;
// PushToBody does that as well. The work is done on a copy, so the caller's matrix keeps its
// scale.
void EntityObject::PushMatrix(const float* m)
{
    if (!body)
        return;
    float copy[16];
    std::memcpy(copy, m, sizeof copy);
    for (int r = 0; r < 3; ++r) {
        Normalise3(copy + 4 * r);
        copy[4 * r + 3] = 1.0f;
    }
    body->SetMatrix(ToKine(copy));
}

void EntityObject::SetMatrix(const float* in)
{
    if (!in)
        return;
    SceneObject::SetMatrix(in);
    // Pushes the stored member, not the argument, so the body follows whatever the base class has
    // kept.
    PushMatrix(matrix);
}

// The qualified call bypasses virtual dispatch, so an override of SetMatrix in a derived class is
// not entered from here.
void EntityObject::SetMatrixTimed(const float* m, float, float) { EntityObject::SetMatrix(m); }

void EntityObject::SetVisible(int visible)
{
    // Collision follows visibility unless keepInScene is set; then a hidden object leaves its body
    // in the scene as it was.
    SceneObject::SetVisible(visible);
    if (keepInScene == 0)
        SetCollision(visible);
}

int EntityObject::GetCollision() { return body && body->scene ? 1 : 0; }

// Null when the object's slot has no physics manager; SetCollision then does nothing.
KineScene* EntityObject::SlotPhysicsScene()
{
    KineManager* manager = KineManager_ForSlot(GetSceneSlot());
    return manager ? manager->scene : nullptr;
}

void EntityObject::SetCollision(int enabled)
{
    // A controller's bodies enter and leave the scene with their controller.
    if (!body || body->owner)
        return;
    KineScene* scene = SlotPhysicsScene();
    if (!scene)
        return;
    // Calling this twice with the same value is harmless: a body already in a scene is not added
    // again, and one is removed only from the scene of this object's own slot.
    if (enabled) {
        if (!body->scene)
            scene->AddEntity(body);
    } else if (body->scene == scene) {
        scene->RemoveEntity(body);
    }
}

void EntityObject::DestroySelf() { SceneObject::DestroySelf(); }

// Builds an orthonormal frame from the stored matrix. The x axis keeps its direction, z is made
// perpendicular to x and y, and y is rebuilt from those two. With x (1,0,0) and a skewed y
// (1,1,0), z becomes (0,0,1) and y becomes (0,1,0).
void EntityObject::PushToBody(float)
{
    if (!body)
        return;
    float m[16];
    std::memcpy(m, matrix, sizeof m);
    float* x = m;
    float* y = m + 4;
    float* z = m + 8;
    Normalise3(x);
    Cross3(z, x, y);
    Normalise3(z);
    Cross3(y, z, x);
    m[3] = m[7] = m[11] = 0.0f;
    m[15] = 1.0f;
    body->SetMatrix(ToKine(m));
}

// Copies the simulated placement into the object. Kinematic bodies are skipped because there the
// object drives the body, and sleeping ones because they have not moved, unless force is non-zero.
// Bodies that are not rigid are always read.
void EntityObject::PullFromBody(int force)
{
    if (!body)
        return;
    if (body->type == ENTITY_BODY) {
        auto* rigid = static_cast<RigidBody*>(body);
        if (!rigid->state || (rigid->flags & kBodyKinematic) || (force == 0 && rigid->IsSleeping()))
            return;
    }
    // The axis lengths are saved before the copy overwrites them, since the body's rows do not
    // carry the object's scale. An object row of length 2 and a body row (0,1,0) give (0,2,0).
    float lengths[3];
    for (int r = 0; r < 3; ++r)
        lengths[r] = Length3(matrix + 4 * r);
    std::memcpy(matrix, body->matrix.Data(), sizeof matrix);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            matrix[4 * r + c] *= lengths[r];
    ForceFourthColumn();
}

// Links this object to an existing body, or just clears the link when given null. The previous
// body is neither deleted nor unlinked here, so the caller must have dealt with it.
void EntityObject::AttachBody(Entity* newBody)
{
    body = newBody;
    if (!body)
        return;
    SetName(body->name);
    templateName = nullptr;
    if (body->name) {
        std::strncpy(templateText, body->name, sizeof templateText - 1);
        templateName = templateText;
        // A controller's bodies live and die with its physics file.
        if (!body->owner)
            body->name = templateText;
    }
    body->user = static_cast<Placeable*>(this);
    // An object that does not own its scene special (a second rig's part)
    // stands where its body stands, not where the special's owner does.
    if (!HasValidSpecial() || !IsOwner()) {
        std::memcpy(matrix, body->matrix.Data(), sizeof matrix);
        ForceFourthColumn();
    }
    // Must be zero before SetVisible, which adds the body to the physics scene only in that case.
    keepInScene = 0;
    SetVisible(1);
    drawn.opacity = 255;
}

// ---- rigid objects

RigidBody* RigidObject::Body() const
{
    // The type is tested before the cast, so callers get null both for a missing body and for one
    // of another kind, such as water.
    return body && body->type == ENTITY_BODY ? static_cast<RigidBody*>(body) : nullptr;
}

// Kinematic bodies are driven towards the new matrix by PushToBody, which ignores dynamic ones.
// Dynamic bodies with a state are therefore placed directly below, and a time step of zero places
// any rigid body directly.
void RigidObject::SetMatrixTimed(const float* m, float timeStep, float)
{
    if (!m)
        return;
    SceneObject::SetMatrix(m);
    PushToBody(timeStep);
    RigidBody* rigid = Body();
    if (rigid && ((rigid->state && !(rigid->flags & kBodyKinematic)) || timeStep == 0.0f))
        rigid->SetMatrix(ToKine(m));
}

// Moves a kinematic body to where its object stands. With a time step it is driven there, so that
// it has a velocity on the way; without one it is placed at once and left at rest.
void RigidObject::PushToBody(float dt)
{
    RigidBody* rigid = Body();
    if (!rigid || !rigid->state || !(rigid->flags & kBodyKinematic))
        return;
    // Capping the step puts a lower bound on the rate 1/dt given to MoveTo after a long frame.
    if (dt > kKineMaxDriveStep)
        dt = kKineMaxDriveStep;
    float m[16];
    GetMatrix(m);
    float b[16];
    std::memcpy(b, rigid->matrix.Data(), sizeof b);

    KineVec4 scale;
    // Geometry that reports a scale is resized when an axis length differs by more than 0.0001.
    // Flag 0x40 is set on a call that changes the scale and cleared on the next call that finds it
    // unchanged.
    if (rigid->geom && rigid->geom->GetScale(scale)) {
        const KineVec4 wanted = KineVec(Length3(m), Length3(m + 4), Length3(m + 8), 1.0f);
        if (std::fabs(wanted.x - scale.x) > 0.0001f || std::fabs(wanted.y - scale.y) > 0.0001f ||
            std::fabs(wanted.z - scale.z) > 0.0001f) {
            rigid->geom->SetScale(wanted);
            rigid->geom->AddFlags(0x40);
            rigid->Wake();
        } else {
            rigid->geom->ClearFlags(0x40);
        }
    }

    float t[16];
    std::memcpy(t, m, sizeof t);
    // The first twelve floats are the three axis rows, so such a body keeps its own rotation and
    // takes only the position from the object.
    if (rigid->flags & kBodyKeepRotation)
        std::memcpy(t, b, sizeof(float) * 12);
    const bool differs = AnyRowDiffers(t, b);
    // While gSceneObjectsShowHidden is set the body is placed directly even with a time step, as
    // if dt were zero.
    if (dt != 0.0f && !gSceneObjectsShowHidden) {
        if (differs)
            rigid->MoveTo(ToKine(t), 1.0f / dt);
        else
            ClearVelocities(rigid->state);
        return;
    }
    if (differs) {
        rigid->SetMatrix(ToKine(t));
        rigid->Wake();
    }
    // Direct placement must not leave the velocity of an earlier drive, or the body would carry on
    // moving.
    ClearVelocities(rigid->state);
}

// Does nothing for an object that owns its scene special. Otherwise the destroy event goes out
// first, while the object still exists to be named in it, and the helper then destroys it.
void RigidObject::DestroySelf()
{
    if (IsOwner())
        return;
    RigidObjectHelper* helper = RigidObjectHelper_Get();
    FrameworkContextRecord context{1, GetSceneSlot(), 0};
    if (gGameFramework)
        gGameFramework->SendDestroyEvent(static_cast<Placeable*>(this), SceneObject_ClassNumber(helper), 0, 0, 0,
                                         &context);
    // The flag is raised only for the length of the helper's call. Nothing after that call may
    // touch this object.
    gLevelEditor.destroying = 1;
    helper->DestroyObject(static_cast<Placeable*>(this), 0, 0, 0);
    gLevelEditor.destroying = 0;
}

// Takes 0 for fixed, 1 for dynamic and 2 for kinematic, and ignores other values. Kinematic is not
// a motion of its own but MOTION_DYNAMIC plus a flag, so both have to be kept in step;
// kRigidMotionType in GetValue decodes the same pair.
void RigidObject::SetMotionType(int32_t type)
{
    RigidBody* rigid = Body();
    if (!rigid || type < 0 || type > 2)
        return;
    const bool wasKinematic = (rigid->flags & kBodyKinematic) != 0;
    if (type == 0) {
        rigid->motion = MOTION_FIXED;
    } else {
        if (rigid->motion != MOTION_DYNAMIC) {
            if (rigid->scene)
                Entity::RefreshBroadPhase(rigid);
            rigid->motion = MOTION_DYNAMIC;
        }
    }
    if (type == 2) {
        rigid->flags |= kBodyKinematic;
        if (!wasKinematic)
            Entity::RefreshBroadPhase(rigid);
    } else {
        // Also reached for type 0, so a fixed body never keeps the kinematic flag.
        rigid->flags &= uint8_t(~kBodyKinematic);
        if (wasKinematic)
            Entity::RefreshBroadPhase(rigid);
    }
    rigid->RefreshProxy();
}

// Moves a dynamic body towards a received motion block: small errors are blended away by the
// follow factors, large ones are corrected at once. Bodies that are not dynamic or not in a scene
// are left alone.
void RigidObject_ApplyDynamicState(RigidObject* object, const KineDynamicState& block)
{
    RigidBody* rigid = object ? object->Body() : nullptr;
    if (!rigid || rigid->motion != MOTION_DYNAMIC || !rigid->scene)
        return;
    const KineFollowFactors& f = gKineFollowFactors;
    const float* o = block.orientation;
    // The block holds only x, y and z of a unit quaternion, so w is recovered from the unit
    // length: (0,0,0.6) leaves 0.64 and gives w = 0.8. Rounding can push the sum above 1; w is
    // then taken as 0 and the rest normalised, which avoids the root of a negative number.
    const float wSqr = 1.0f - (o[0] * o[0] + o[1] * o[1] + o[2] * o[2]);
    float target[4] = {o[0], o[1], o[2], wSqr < 0.0f ? 0.0f : std::sqrt(wSqr)};
    if (wSqr < 0.0f)
        RyQuatNormalise(target, target);
    float current[4];
    RyMtxToQuat(rigid->matrix.Data(), current);
    float q[4];
    // The dot product of two unit quaternions is the cosine of half the angle between them, so
    // below 0.9848 the rotations are more than about 20 degrees apart and the target is taken
    // whole. The absolute value is needed because q and -q are the same rotation.
    if (std::fabs(RyQuatDot(current, target)) < 0.9848f)
        std::memcpy(q, target, sizeof q);
    else
        RyQuatSlerp(q, current, target, f.rotation);

    const float* now = rigid->matrix.row[3].Data();
    float position[3];
    float distanceSqr = 0.0f;
    for (int i = 0; i < 3; ++i)
        distanceSqr += (block.position[i] - now[i]) * (block.position[i] - now[i]);
    // The choice rests on the whole distance, not on the single axis: from about 0.45 units (0.2
    // squared) all three coordinates jump. Closer in, with a factor of 0.5, a body at 1.0 and a
    // target at 1.2 give 1.1.
    for (int i = 0; i < 3; ++i)
        position[i] = distanceSqr >= 0.2f ? block.position[i] : now[i] + (block.position[i] - now[i]) * f.position;
    if (rigid->state) {
        rigid->state->velocity = KineVec(block.linearVelocity[0] * f.linearVelocity,
                                         block.linearVelocity[1] * f.linearVelocity,
                                         block.linearVelocity[2] * f.linearVelocity, 1.0f);
        rigid->state->angularVelocity = KineVec(block.angularVelocity[0] * f.angularVelocity,
                                                block.angularVelocity[1] * f.angularVelocity,
                                                block.angularVelocity[2] * f.angularVelocity, 1.0f);
    }
    float m[16];
    RyQuatToMtx(q, m);
    m[3] = m[7] = m[11] = 0.0f;
    m[12] = position[0];
    m[13] = position[1];
    m[14] = position[2];
    m[15] = 1.0f;
    rigid->SetMatrix(ToKine(m));
    rigid->Wake();
}

// ---- water objects

void WaterObject::DestroySelf()
{
    WaterObjectHelper* helper = WaterObjectHelper_Get();
    FrameworkContextRecord context{1, GetSceneSlot(), 0};
    if (gGameFramework)
        gGameFramework->SendDestroyEvent(static_cast<Placeable*>(this), SceneObject_ClassNumber(helper), 0, 0, 0,
                                         &context);
    gLevelEditor.destroying = 1;
    helper->DestroyObject(static_cast<Placeable*>(this), 0, 0, 0);
    gLevelEditor.destroying = 0;
}

// ---- controller objects

ControllerObject::ControllerObject(const EdCreationContext* context, Controller* rig, uint8_t classIndex)
    : Placeable(context ? context->sceneSlot : -1), controller(rig)
{
    classId = classIndex;
    if (!controller)
        return;
    if (const char* text = controller->GetName()) {
        std::strncpy(nameText, text, sizeof nameText - 1);
        controllerName = nameText;
    }
    SetName(controllerName);
}

// Deletes the rig and, with it, the bodies. The links from the objects must be cut first: an
// EntityObject still holding its body would later reach into freed memory from its own destructor.
ControllerObject::~ControllerObject()
{
    if (!controller)
        return;
    // The rig's bodies die with it: their objects let go of them.
    for (int32_t i = 0, n = controller->GetEntityCount(); i < n; ++i)
        if (Entity* entity = controller->GetEntity(i); entity && entity->user) {
            // The user field was stored as a Placeable pointer, so it has to be read back as
            // exactly that type before the dynamic cast can look for an EntityObject.
            auto* object = dynamic_cast<EntityObject*>(static_cast<PlaceableBase*>(static_cast<Placeable*>(entity->user)));
            if (object && object->body == entity)
                object->body = nullptr;
            entity->user = nullptr;
        }
    KineManager* manager = KineManager_ForSlot(GetSceneSlot());
    if (manager && manager->scene)
        manager->scene->RemoveController(controller);
    delete controller;
    controller = nullptr;
}

// Gives the identity when there is no rig, so out is always filled unless it is null.
void ControllerObject::GetMatrix(float* out)
{
    if (!out)
        return;
    KineMatrix m = KineIdentity();
    if (controller)
        controller->GetMatrix(m);
    std::memcpy(out, m.Data(), sizeof(float) * 16);
}

// Moves the whole rig by carrying its parts along: each part's placement is expressed relative to
// the rig's present matrix and then applied to the new one. With the rig at x = 10, a part at 12
// and a target of 50, the part ends at 52.
void ControllerObject::SetMatrix(const float* in)
{
    if (!in || !controller)
        return;
    // Taken once before the loop, so that all parts are measured from the same old placement while
    // they are being moved.
    float c[16];
    GetMatrix(c);
    // The rigid inverse: transposed rotation, translation -t R^T.
    float inverse[16] = {};
    // A transpose inverts a rotation only, so this relies on the rig's matrix having unit,
    // perpendicular axes.
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            inverse[4 * r + k] = c[4 * k + r];
    for (int k = 0; k < 3; ++k)
        inverse[12 + k] = -(c[12] * inverse[k] + c[13] * inverse[4 + k] + c[14] * inverse[8 + k]);
    inverse[15] = 1.0f;

    int32_t count = controller->GetEntityCount();
    if (controller->GetType() == 5) {
        // A contraption still whole moves through its first body.
        auto* rig = static_cast<Contraption*>(controller);
        if (rig->startsWhole && !rig->broken && !rig->breakRequested && count > 1)
            count = 1;
    }
    for (int32_t i = 0; i < count; ++i) {
        Entity* entity = controller->GetEntity(i);
        auto* owner = entity ? static_cast<Placeable*>(entity->user) : nullptr;
        // Parts without an object are passed over, since the move goes through the object, which
        // hands it on to the body.
        if (!owner)
            continue;
        float b[16], local[16], n[16];
        owner->GetMatrix(b);
        RyMtxMul(local, b, inverse);
        RyMtxMul(n, local, in);
        // Repeated multiplication lets the axes drift, so they are squared up again as in
        // EntityObject::PushToBody. This also drops any scale the part's object had.
        Normalise3(n);
        Cross3(n + 8, n, n + 4);
        Normalise3(n + 8);
        Cross3(n + 4, n + 8, n);
        n[3] = n[7] = n[11] = 0.0f;
        n[15] = 1.0f;
        owner->SetMatrix(n);
    }
}

// ---- property references

namespace {

// The pointer must have been stored as a Placeable and must really be a RigidObject; neither cast
// checks this.
RigidObject* AsRigid(void* object) { return static_cast<RigidObject*>(static_cast<Placeable*>(object)); }

} // namespace

// Writes the chosen property to destination. A result of 0 means there was nothing to give or the
// member is not known.
int32_t EdRefRigidObject::GetValue(void* object, int32_t typeId, void* destination, int32_t limit) const
{
    if (!object || !destination)
        return 0;
    RigidObject* o = AsRigid(object);
    RigidBody* rigid = o->Body();
    KineBodyState* state = rigid ? rigid->state : nullptr;
    switch (memberOffset) {
    case kRigidSpecial:
        std::memcpy(destination, &o->drawn.special, sizeof(RyHSpecial));
        return int32_t(sizeof(RyHSpecial));
    case kRigidMass:
        return WriteFloat(destination, state ? state->GetMass() : 0.0f);
    case kRigidBaseName: {
        const char* name = o->HasValidSpecial() ? RySpecialGetName(&o->drawn.special) : nullptr;
        return CopyText(name, destination, limit);
    }
    case kRigidLinVel: {
        const KineVec4 v = state ? state->velocity : KineVec(0, 0, 0, 1.0f);
        std::memcpy(destination, v.Data(), sizeof(float) * 4);
        return 16;
    }
    case kRigidLayer:
        // The layer is bits 8 to 11 of the type word, so 0x0300 reads as 3; without a body or
        // geometry it is -1.
        return WriteInt(typeId, destination, o->body && o->body->geom ? int32_t((o->body->TypeWord() >> 8) & 0xF) : -1);
    case kRigidMotionType: {
        if (!o->body)
            return 0;
        auto* byte = static_cast<uint8_t*>(destination);
        if (o->body->motion == MOTION_FIXED)
            *byte = 0;
        else if (o->body->motion == MOTION_DYNAMIC)
            *byte = rigid && (rigid->flags & kBodyKinematic) ? 2 : 1;
        return 1;
    }
    case kRigidVisible:
        *static_cast<uint8_t*>(destination) = uint8_t(o->IsVisible());
        return 1;
    case kRigidAlpha:
        return WriteFloat(destination, float(o->drawn.opacity) / 255.0f);
    case kRigidDynamicState: {
        if (!o->body || o->body->motion != MOTION_DYNAMIC)
            return 0;
        // A limit of zero or less means that no size was given, so only a positive limit that is
        // too small is refused.
        if (limit > 0 && limit < int32_t(sizeof(KineDynamicState)))
            return 0;
        // Cleared first, so a body without a state reports zero velocities.
        KineDynamicState block{};
        const KineMatrix& m = o->body->matrix;
        for (int i = 0; i < 3; ++i)
            block.position[i] = m.row[3][i];
        float q[4];
        if (state)
            std::memcpy(q, state->orientation.Data(), sizeof q);
        else
            RyMtxToQuat(m.Data(), q);
        if (std::fabs(RyQuatLengthSqr(q) - 1.0f) > 0.001f)
            RyQuatNormalise(q, q);
        // Only x, y and z are stored, and the reader takes the positive root for w. Negating keeps
        // the rotation and makes w positive: (0,0,0.6,-0.8) becomes (0,0,-0.6,0.8). Without this
        // the reader would rebuild a different rotation.
        if (q[3] < 0.0f)
            RyQuatNegate(q, q);
        std::memcpy(block.orientation, q, sizeof block.orientation);
        if (state) {
            std::memcpy(block.linearVelocity, state->velocity.Data(), sizeof block.linearVelocity);
            std::memcpy(block.angularVelocity, state->angularVelocity.Data(), sizeof block.angularVelocity);
        }
        std::memcpy(destination, &block, sizeof block);
        return int32_t(sizeof block);
    }
    default:
        return 0;
    }
}

// Only motion type, mass and the motion block can be written. A result of 1 means the member was
// handled, not that the body changed: an out-of-range motion type or a non-finite mass is dropped
// and still returns 1.
int32_t EdRefRigidObject::SetValue(void* object, int32_t typeId, const void* source, int32_t limit)
{
    if (!object || !source)
        return 0;
    RigidObject* o = AsRigid(object);
    switch (memberOffset) {
    case kRigidMotionType:
        o->SetMotionType(ReadInt(typeId, source));
        return 1;
    case kRigidMass:
        if (RigidBody* rigid = o->Body(); rigid && rigid->state) {
            const float mass = ReadFloat(typeId, source);
            if (std::isfinite(mass))
                rigid->state->SetMass(mass);
        }
        return 1;
    case kRigidDynamicState: {
        if (limit > 0 && limit < int32_t(sizeof(KineDynamicState)))
            return 0;
        KineDynamicState block;
        std::memcpy(&block, source, sizeof block);
        // Values from level files: a non-finite one would reach the solver.
        float words[12];
        // Ties the check to the layout: a field added to the block stops the build until the array
        // grows to cover it.
        static_assert(sizeof words == sizeof block);
        std::memcpy(words, &block, sizeof words);
        for (float v : words)
            if (!std::isfinite(v))
                return 0;
        RigidObject_ApplyDynamicState(o, block);
        return 1;
    }
    default:
        return 0;
    }
}

// Gives the rig's name as kept by the object, whichever member is asked for.
int32_t EdRefControllerObject::GetValue(void* object, int32_t, void* destination, int32_t limit) const
{
    if (!object || !destination)
        return 0;
    auto* o = static_cast<ControllerObject*>(static_cast<Placeable*>(object));
    return CopyText(o->controllerName, destination, limit);
}
