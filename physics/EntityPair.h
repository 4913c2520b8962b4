#pragma once

#include "physics/Agent.h"
#include "physics/KineAlloc.h"
#include "physics/KineTypes.h"

struct KineSolver;
class Joint;
class Cloth;
class RigidBody;

enum KinePairKind : uint8_t {
    PAIR_BODY = 1,
    PAIR_WATER_BODY = 2,
    PAIR_CLOTH_BODY = 16,
};

// Two entities whose bounds overlap: the narrow phase's unit of work.
class EntityPair : public ListNode<EntityPair> {
public:
    EntityPair(Entity* a, Entity* b, uint8_t k) : entityA(a), entityB(b), kind(k) {}
    virtual ~EntityPair() = default;
    virtual void Sleep() = 0;
    virtual void Reset() = 0;
    virtual void Collide(KineScene* scene) = 0;
    virtual void SetupConstraints(KineSolver& solver) = 0;
    virtual void ReadBack(KineSolver& solver) = 0;

    // Touching now and not at the previous update.
    static bool BeganTouching(const EntityPair* pair);

    Entity* entityA;
    Entity* entityB;
    uint8_t kind;
    uint8_t touching = 0;
    uint8_t touchedLastStep = 0;
};

// Two rigid bodies: an agent finds their contacts, which become contact joints.
class BodyPair : public EntityPair {
public:
    KINE_POOL_OBJECT

    BodyPair(Entity* a, Entity* b) : EntityPair(a, b, PAIR_BODY) {}
    ~BodyPair() override;
    void Sleep() override;
    void Reset() override;
    void Collide(KineScene* scene) override;
    void SetupConstraints(KineSolver& solver) override;
    void ReadBack(KineSolver& solver) override;

    // Turns the reduced contact list into the pair's contact joints.
    static void UpdateContactJoints(BodyPair* pair, KineContactList& contacts);

    Agent* agent = nullptr;
    Joint* contacts = nullptr;  // contact joints, linked through their list links
};

// The contact list every body pair shares (512 records, made on first use).
KineContactList& KinePairContacts();

// A water volume (entityA) and a dynamic body.
class WaterBodyPair : public EntityPair {
public:
    KINE_POOL_OBJECT

    WaterBodyPair(Entity* water, Entity* body) : EntityPair(water, body, PAIR_WATER_BODY) {}
    void Sleep() override {}
    void Reset() override {}
    void Collide(KineScene* scene) override;
    void SetupConstraints(KineSolver& solver) override;
    void ReadBack(KineSolver&) override {}
};

// A cloth and an entity; large, so it comes from the pool's callback.
class ClothBodyPair : public EntityPair {
public:
    KINE_POOL_OBJECT

    ClothBodyPair(Entity* a, Entity* b);
    void Sleep() override {}
    void Reset() override {}
    void Collide(KineScene* scene) override;
    void SetupConstraints(KineSolver& solver) override;
    void ReadBack(KineSolver&) override {}
    // Contacts of the cloth's particles with the body's surface, appended.
    void CollideParticles();

    struct {
        int32_t count;
        int32_t capacity;
        KineContact* records;
    } contactArray;
    KineContact contactStorage[256];
    Cloth* cloth = nullptr;
    RigidBody* body = nullptr;
};
