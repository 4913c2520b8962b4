/*
 * Moves groups of bodies, joints and cloths in and out of a scene and keeps their members' poses
 * in step. AddToScene stores the scene pointer and RemoveFromScene clears it; the pointer stops a
 * second add and tells a destructor whether it must leave first. A contraption picks its simulated
 * members by its flags, so adding and removing must see the same flags. Its break request waits
 * for PreStep, which swaps the root for the parts.
 */
#include "physics/Cloth.h"
#include "physics/Contraption.h"
#include "physics/Entity.h"
#include "physics/Geom.h"
#include "physics/Joint.h"
#include "physics/KineBodyState.h"
#include "physics/KineRagDoll.h"
#include "physics/KineScene.h"
#include "physics/KineVecOps.h"
#include "physics/Vehicle.h"

using namespace kine;

namespace {

// Row-vector product with the fourth column (0,0,0,1).
KineMatrix Placed(const KineMatrix& a, const KineMatrix& b)
{
    KineMatrix m = Mul(a, b);
    m.row[0].w = m.row[1].w = m.row[2].w = 0.0f;
    m.row[3].w = 1.0f;
    return m;
}

template <class T>
void AddJointsToScene(KineScene* scene, KineArray<T>& joints)
{
    for (uint16_t i = 0; i < joints.count; ++i)
        if (joints.data[i])
            scene->AddJoint(joints.data[i], 0);
}

void DisableConnected(KineScene* scene, KineArray<Joint>& joints)
{
    for (uint16_t i = 0; i < joints.count; ++i) {
        Joint* j = joints.data[i];
        if (j && !j->collideConnected)
            scene->DisablePairCollision(j->bodyA, j->bodyB);
    }
}

void SetLayer(Entity* e, uint8_t layer)
{
    if (e->layer == layer)
        return;
    e->layer = layer;
    Entity::RefreshBroadPhase(e);
}

}  // namespace

void KineRemoveJoints(KineScene* scene, KineArray<Joint>& joints)
{
    for (uint16_t i = 0; i < joints.count; ++i)
        if (joints.data[i])
            scene->RemoveJoint(joints.data[i]);
}

void KineMoveGroup(KineArray<Entity>& entities, Entity* root, const KineMatrix& m, bool rootOnly)
{
    if (!root)
        return;
    // Taken once, before any member moves. With the root at x = 2, a member at 5 and m at 10, the
    // member goes to 5 - 2 + 10 = 13 and the root to 10.
    KineMatrix rootInverse = InverseRigid(root->matrix);
    uint16_t n = rootOnly ? 1 : entities.count;
    // The root moves last: every member is placed relative to its old pose.
    for (int32_t i = n - 1; i >= 0; --i) {
        Entity* e = entities.data[i];
        if (!e)
            continue;
        KineMatrix next = Mul(Mul(e->matrix, rootInverse), m);
        Orthonormalise(next);
        e->SetMatrix(next);
    }
}

// ---- groups ------------------------------------------------------------------

KineBodyGroup::~KineBodyGroup()
{
    // Joints point at the bodies, so they go while both ends still exist.
    for (uint16_t i = 0; i < joints.count; ++i)
        delete joints.data[i];
    for (uint16_t i = 0; i < entities.count; ++i)
        delete entities.data[i];
    joints.Release();
    entities.Release();
}

void KineBodyGroup::AddEntity(Entity* e)
{
    // Other entity types are dropped without a report and stay with the caller. An accepted body
    // is deleted by the group, so add it just once.
    if (!e || e->type != ENTITY_BODY)
        return;
    entities.Append(e);
    e->owner = this;
}

void KineBodyGroup::GetMatrix(KineMatrix& out)
{
    if (entities.count)
        out = entities.data[0]->matrix;
}

// Takes e out without deleting it, so the caller must look after it from here on. Joints attached
// to it are deleted, as they would point at a body outside the group. Returns false, with nothing
// changed, for a non-member.
bool KineBodyGroup::ForgetEntity(Entity* e)
{
    int32_t at = -1;
    for (uint16_t i = 0; i < entities.count && at < 0; ++i)
        if (entities.data[i] == e)
            at = i;
    if (at < 0)
        return false;
    uint16_t kept = 0;
    for (uint16_t i = 0; i < joints.count; ++i) {
        Joint* j = joints.data[i];
        if (j && (j->bodyA == e || j->bodyB == e)) {
            if (scene && j->active)
                scene->RemoveJoint(j);
            delete j;
            continue;
        }
        // Closes gaps in order: if the middle of three joints goes, the third moves to slot 1 and
        // the count becomes 2.
        joints.data[kept++] = j;
    }
    joints.count = kept;
    for (uint16_t i = uint16_t(at); i + 1 < entities.count; ++i)
        entities.data[i] = entities.data[i + 1];
    entities.data[--entities.count] = nullptr;
    if (e->owner == this)
        e->owner = nullptr;
    // A broken contraption's simulated parts start at index 1; without the root
    // they start at 0, so it goes on as a plain group of the same parts.
    if (at == 0)
        if (auto* c = dynamic_cast<Contraption*>(this); c && c->broken)
            c->broken = c->startsWhole = 0;
    return true;
}

const char* KineBodyGroup::GetName() { return entities.count ? entities.data[0]->name : nullptr; }

// ---- Vehicle ----------------------------------------------------------------

void Vehicle::AddToScene(KineScene* s)
{
    if (!s || scene || entities.count == 0)
        return;
    scene = s;
    DisableConnected(s, joints);
    AddJointsToScene(s, joints);
    for (uint16_t i = 0; i < entities.count; ++i)
        s->AddEntity(entities.data[i]);
}

void Vehicle::RemoveFromScene(KineScene* s)
{
    if (!s || !scene)
        return;
    // Joints leave before the bodies they connect. Pass the scene the group was added to; it is
    // not compared with the stored one.
    KineRemoveJoints(s, joints);
    for (uint16_t i = 0; i < entities.count; ++i)
        s->RemoveEntity(entities.data[i]);
    scene = nullptr;
}

void Vehicle::SetMatrix(const KineMatrix& m) { KineMoveGroup(entities, entities.At(0), m, false); }

void Vehicle::DebugDraw()
{
    for (uint16_t i = 0; i < entities.count; ++i)
        if (entities.data[i]->scene)
            entities.data[i]->Describe();
}


// ---- Contraption ------------------------------------------------------------

Contraption::~Contraption()
{
    // The base destructor deletes the joints and bodies, so they must leave the scene before it
    // runs.
    if (scene)
        RemoveFromScene(scene);
}

void Contraption::AddEntity(Entity* e)
{
    uint16_t before = entities.count;
    KineBodyGroup::AddEntity(e);
    if (entities.count == before)
        return;
    // Until the break, a part's matrix is relative to the root, and PreStep multiplies it back.
    // With the root at x = 10, a part at 13 stores 3; if the root is at 20 when it breaks, the
    // part appears at 23.
    if (IsWhole() && !breakRequested && entities.count >= 2)
        e->SetMatrix(Placed(e->matrix, InverseRigid(entities.data[0]->matrix)));
}

void Contraption::AddToScene(KineScene* s)
{
    if (!s || scene || entities.count == 0)
        return;
    scene = s;
    if (IsWhole()) {
        s->AddEntity(entities.data[0]);
        return;
    }
    AddJointsToScene(s, joints);
    // The flag doubles as the start index: 0 for a plain group, 1 to skip the root once broken.
    for (uint16_t i = broken; i < entities.count; ++i)
        s->AddEntity(entities.data[i]);
}

void Contraption::RemoveFromScene(KineScene* s)
{
    if (!s || !scene)
        return;
    if (IsWhole()) {
        s->RemoveEntity(entities.data[0]);
    } else {
        KineRemoveJoints(s, joints);
        for (uint16_t i = broken; i < entities.count; ++i)
            s->RemoveEntity(entities.data[i]);
    }
    scene = nullptr;
}

void Contraption::SetMatrix(const KineMatrix& m)
{
    // While whole, the parts hold root-relative matrices, which a move in world space would spoil.
    KineMoveGroup(entities, entities.At(0), m, startsWhole != 0);
}

void Contraption::DebugDraw()
{
    uint16_t first = IsWhole() && !breakRequested ? 0 : broken;
    uint16_t last = IsWhole() && !breakRequested ? 1 : entities.count;
    for (uint16_t i = first; i < last && i < entities.count; ++i)
        if (entities.data[i]->scene)
            entities.data[i]->Describe();
}


void Contraption::PreStep(KineScene*, float)
{
    if (!breakRequested || entities.count == 0)
        return;
    KineScene* s = scene;
    // Must run while broken is still 0, so that the root is what gets removed. It also clears
    // scene, hence the copy in s. Without a scene the parts are still placed, but nothing is
    // added.
    RemoveFromScene(s);
    Entity* root = entities.data[0];
    KineVec4 v = KineVec(0, 0, 0);
    if (root->type == ENTITY_BODY && static_cast<RigidBody*>(root)->state)
        v = static_cast<RigidBody*>(root)->state->velocity;
    for (uint16_t k = 1; k < entities.count; ++k) {
        Entity* part = entities.data[k];
        part->SetMatrix(Placed(part->matrix, root->matrix));
        RigidBody* b = part->type == ENTITY_BODY ? static_cast<RigidBody*>(part) : nullptr;
        // Copies x, y and z and keeps the part's own w. A root without a state passes on zero
        // velocity.
        if (inheritVelocity && b && b->state)
            b->state->velocity = KineVec(v.x, v.y, v.z, b->state->velocity.w);
    }
    broken = 1;
    AddToScene(s);
    breakRequested = 0;
}

// ---- KineRagDoll --------------------------------------------------------------

KineRagDoll::KineRagDoll() { matrix = KineIdentity(); }

KineRagDoll::~KineRagDoll()
{
    if (scene)
        RemoveFromScene(scene);
    for (uint16_t i = 0; i < cloths.count; ++i)
        delete cloths.data[i];
    for (uint16_t i = 0; i < bodies.count; ++i)
        delete bodies.data[i];
    for (uint16_t i = 0; i < joints.count; ++i)
        delete joints.data[i];
    for (uint16_t i = 0; i < extraJoints.count; ++i)
        delete extraJoints.data[i];
    for (KineArray<KineMatrix>* a : {&bindMatrices, &boneMatrices}) {
        for (uint16_t i = 0; i < a->count; ++i)
            if (a->data[i])
                KineMatrixDelete(a->data[i]);
        a->Release();
    }
    cloths.Release();
    bodies.Release();
    joints.Release();
    extraJoints.Release();
    list.Release();
}

void KineRagDoll::AddEntity(Entity* e)
{
    if (!e)
        return;
    if (e->type == ENTITY_BODY) {
        RigidBody* b = static_cast<RigidBody*>(e);
        if (b->geom) {
            b->geom->SetGroupBits(0x8000);
            b->geom->AddFlags(4);
        }
        if (b->state) {
            b->state->stateFlags = 2;
            // Halving the inverse inertia doubles the inertia, so the body is harder to spin: 0.4
            // becomes 0.2. Adding the same body again would halve it again.
            for (float& i : b->state->inverseInertia)
                i *= 0.5f;
        }
        b->owner = this;
        SetLayer(b, 15);
        bodies.Append(b);
    } else if (e->type == ENTITY_CLOTH) {
        SetLayer(e, 15);
        e->owner = this;
        cloths.Append(static_cast<Cloth*>(e));
    }
}

// Checked: joint indices from a file reach it.
Entity* KineRagDoll::GetEntity(int32_t index) { return bodies.At(index); }

const char* KineRagDoll::GetName() { return bodies.count ? bodies.data[0]->name : nullptr; }

void KineRagDoll::AddToScene(KineScene* s)
{
    if (!s || scene)
        return;
    scene = s;
    DisableConnected(s, joints);
    for (uint16_t i = 0; i < cloths.count; ++i)
        s->AddEntity(cloths.data[i]);
    AddJointsToScene(s, joints);
    for (uint16_t i = 0; i < bodies.count; ++i)
        s->AddEntity(bodies.data[i]);
}

void KineRagDoll::RemoveFromScene(KineScene* s)
{
    if (!s || !scene)
        return;
    // Extra joints last for one stay in a scene and do not return with the next AddToScene.
    // Clearing the slots and the count keeps the destructor from deleting them again.
    for (uint16_t i = 0; i < extraJoints.count; ++i) {
        if (Joint* j = extraJoints.data[i]) {
            scene->RemoveJoint(j);
            delete j;
        }
        extraJoints.data[i] = nullptr;
    }
    extraJoints.count = 0;
    for (uint16_t i = 0; i < cloths.count; ++i)
        s->RemoveEntity(cloths.data[i]);
    KineRemoveJoints(s, joints);
    for (uint16_t i = 0; i < bodies.count; ++i)
        s->RemoveEntity(bodies.data[i]);
    scene = nullptr;
}

void KineRagDoll::GetMatrix(KineMatrix& out)
{
    // If the root bone lacks a matrix or a body, out keeps the caller's value.
    if (rootBone < 0 || rootBone >= boneMatrices.count || rootBone >= bodies.count ||
        !boneMatrices.data[rootBone])
        return;
    // Row vectors apply left to right: first the bone's matrix, then the world pose of the body at
    // the same index.
    out = Placed(*boneMatrices.data[rootBone], bodies.data[rootBone]->matrix);
}

void KineRagDoll::DebugDraw()
{
    for (uint16_t i = 0; i < bodies.count; ++i)
        if (bodies.data[i]->geom && bodies.data[i]->geom->kind != 0)
            bodies.data[i]->geom->DebugDraw(bodies.data[i]->matrix);
    for (uint16_t i = 0; i < cloths.count; ++i)
        cloths.data[i]->Describe();
}
