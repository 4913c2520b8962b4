/*
 * Runs the narrow phase for two bodies and keeps their contact joints from step to step. Collide
 * filters the pair, has an agent fill the shared contact list, and hands the reduced list to
 * UpdateContactJoints, which matches it against the existing joints. The solver then takes rows
 * from those joints in SetupConstraints and returns its impulses through ReadBack, so Collide must
 * come first.
 */
#include "physics/EntityPair.h"

#include "physics/Entity.h"
#include "physics/Geom.h"
#include "physics/Joint.h"
#include "physics/KineScene.h"
#include "physics/KineUtil.h"


bool EntityPair::BeganTouching(const EntityPair* pair)
{
    return pair && pair->touching && !pair->touchedLastStep;
}

// One static list serves all callers. Its contents last only until the next pair collides, and two
// pairs must not collide at the same time.
KineContactList& KinePairContacts()
{
    static KineContact storage[KINE_PAIR_CONTACT_CAPACITY];
    static KineContactList list = {0, KINE_PAIR_CONTACT_CAPACITY, storage};
    return list;
}

BodyPair::~BodyPair()
{
    delete agent;
    agent = nullptr;
    while (contacts) {
        Joint* j = contacts;
        contacts = j->next;
        delete j;
    }
}

// Drops only the agent; the contact joints stay, and the next Collide that passes the filter
// creates a new agent.
void BodyPair::Sleep()
{
    delete agent;
    agent = nullptr;
}

void BodyPair::Reset()
{
    if (agent)
        agent->Reset();
}

void BodyPair::Collide(KineScene* scene)
{
    Entity* a = entityA;
    Entity* b = entityB;
    // A missing entity counts as asleep. When both sides sleep, the function returns before
    // touching the joints, so a resting pair keeps its contacts.
    bool asleepA = !a || KineIsSleepingBody(a);
    bool asleepB = !b || KineIsSleepingBody(b);
    if (asleepA && asleepB)
        return;
    KineCallBacks* listener = KineGetCallBacks();
    bool noResponse = !KineIsDynamicBody(a) && !KineIsDynamicBody(b);
    // The null tests come first because the later ones dereference both entities. Layers are bit
    // positions: a body on layer 3 is ignored when bit 3, value 8, is set. The listener is asked
    // only when the other tests pass.
    bool filtered = !a || !b || noResponse || (a->ignoreLayers & (1u << b->layer)) ||
                    (b->ignoreLayers & (1u << a->layer)) ||
                    (scene && !(scene->layerMasks[a->layer] & (1u << b->layer))) ||
                    (listener && !listener->AllowContact(a, b));

    KineContactList& list = KinePairContacts();
    // Cleared even for a filtered pair, which still reaches UpdateContactJoints; the empty list is
    // what removes its old joints.
    list.count = 0;
    if (!filtered) {
        if (!agent) {
            agent = (a->geom && b->geom) ? KineCreateAgent(a->geom, b->geom) : nullptr;
            // Alternative geometries are tried only when the main ones yield no agent, and only if
            // at least one differs, since repeating the same two would be pointless.
            if (!agent) {
                Geom* ga = a->geom;
                Geom* gb = b->geom;
                if (a->type == ENTITY_BODY && static_cast<RigidBody*>(a)->altGeom)
                    ga = static_cast<RigidBody*>(a)->altGeom;
                if (b->type == ENTITY_BODY && static_cast<RigidBody*>(b)->altGeom)
                    gb = static_cast<RigidBody*>(b)->altGeom;
                if (ga && gb && (ga != a->geom || gb != b->geom))
                    agent = KineCreateAgent(ga, gb);
            }
        }
        if (agent) {
            agent->Collide(a->matrix, b->matrix, list);
            KineReduceContacts(list);
            if (list.count > 0 && listener)
                listener->OnContacts(this, &list);
        }
    }
    UpdateContactJoints(this, list);
}

void BodyPair::SetupConstraints(KineSolver& solver)
{
    for (Joint* j = contacts; j; j = j->next)
        if (j->solve)
            j->AddRows(solver);
}

void BodyPair::ReadBack(KineSolver& solver)
{
    for (Joint* j = contacts; j; j = j->next)
        if (j->solve)
            j->StoreImpulses(solver);
}

void BodyPair::UpdateContactJoints(BodyPair* pair, KineContactList& list)
{
    if (!pair)
        return;
    Joint* fresh = nullptr;
    for (int32_t i = 0; i < list.count; ++i) {
        const KineContact& c = list.contacts[i];
        // The mask keeps each material index within 0 to 15.
        const KineMaterial& m = g_KineMaterials[c.materialA & 15][c.materialB & 15];
        ContactJoint* found = nullptr;
        for (Joint* j = pair->contacts; j; j = j->next) {
            ContactJoint* cj = static_cast<ContactJoint*>(j);
            // Both geometries and the contact id must match for a joint to carry over. The cast
            // relies on this list holding nothing but contact joints.
            if (cj->geometryA == c.geomA && cj->geometryB == c.geomB &&
                cj->userWord == c.contactId) {
                found = cj;
                break;
            }
        }
        if (found) {
            // Unlinking keeps a reused joint out of the deletion below, and stops a second contact
            // with the same key from claiming it.
            KineListUnlink(pair->contacts, static_cast<Joint*>(found));
            found->restitution = m.restitution;
        } else {
            found = new ContactJoint(pair->entityA, pair->entityB, m.friction, c.contactId);
            found->geometryA = c.geomA;
            found->geometryB = c.geomB;
        }
        found->friction = m.friction;
        // The depth travels in the point's w.
        found->point = KineVec(c.pointA.x, c.pointA.y, c.pointA.z, c.depth);
        found->normal = KineVec(c.normal.x, c.normal.y, c.normal.z, 1.0f);
        found->solve = 1;
        g_KinePenetrationCorrection = m.correction;
        KineListPush(fresh, static_cast<Joint*>(found));
    }
    // What remains in the old list matched no contact this step, so those joints are deleted.
    while (pair->contacts) {
        Joint* j = pair->contacts;
        pair->contacts = j->next;
        delete j;
    }
    pair->contacts = fresh;
}
