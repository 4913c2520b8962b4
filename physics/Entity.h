#pragma once

#include "physics/KineAlloc.h"
#include "physics/KineTypes.h"

class Controller;
struct KineRay;
struct ShapeRay;
class CastCollector;
struct KineIsland;
struct KineBodyState;
struct KineProxy;

enum KineEntityType : uint8_t {
    ENTITY_BODY = 1,
    ENTITY_CHARACTER = 2,
    ENTITY_WATER = 4,
    ENTITY_CLOTH = 8,
};

enum KineMotion : uint8_t {
    MOTION_FIXED = 1,
    MOTION_DYNAMIC = 2,
};

// Everything a physics scene holds: identity, filtering, geometry and pose.
class Entity : public ListNode<Entity> {
public:
    Entity(uint8_t type);
    virtual ~Entity();

    virtual void SetPosition(const KineVec4& position);
    virtual void SetMatrix(const KineMatrix& matrix);
    virtual void SetGeom(Geom* geom);
    virtual void GetBounds(KineVec4& min, KineVec4& max);
    virtual const char* Describe();
    virtual void Reserved();
    virtual void IntegrateVelocity(float dt);
    virtual void IntegratePosition(float dt);

    // Type byte, layer, motion kind and ignored layers packed as one word:
    // type bits 0-7, layer 8-11, motion 13-14, halfStep 15, ignoreLayers 16-31.
    uint32_t TypeWord() const;
    bool IsFixed() const { return motion == MOTION_FIXED; }
    // Updates the broad-phase proxy from the current bounds.
    void RefreshProxy();
    // Re-runs the pair reports of the entity's proxy.
    static void RefreshBroadPhase(Entity* entity);

    // The per-body tests of the scene casts: the cast moved into the body's frame.
    static bool CastRay(Entity* entity, const KineRay& ray, CastCollector& collector);
    static bool CastShape(Entity* entity, const ShapeRay& ray, CastCollector& collector);

    // Character bodies: a capsule or ellipsoid that casts skip; sets the foot offset.
    static void SetCapsuleGeom(Entity* body, float radius, float height);
    static void SetEllipsoidGeom(Entity* body, float radius, float heightFactor);
    // Places the body with its feet at foot, turned by a 16-bit yaw.
    static void SetFootPose(Entity* entity, const KineVec4& foot, uint16_t yaw);
    // Changes a capsule body's size, keeping its feet where they are.
    static void ResizeCapsule(Entity* body, float radius, float height);

    uint8_t type;
    uint8_t layer : 4;
    uint8_t spare : 1;
    uint8_t motion : 2;
    uint8_t halfStep : 1;
    uint16_t ignoreLayers = 0;
    const char* name = nullptr;
    KineProxy* proxy = nullptr;
    Geom* geom = nullptr;
    void* user = nullptr;
    KineScene* scene = nullptr;
    Controller* owner = nullptr;
    KineIsland* island = nullptr;
    KineMatrix matrix;
    // A float the owner keeps on the body (a vehicle's character saves it).
    float userValue = 0.0f;

    float GetUserValue() const { return userValue; }
    void SetUserValue(float value) { userValue = value; }

    // The owner's contact-group word; the library does not read it.
    uint32_t contactGroup = 0xFFFFFFFFu;

    uint32_t GetContactGroup() const { return contactGroup; }
    void SetContactGroup(uint32_t word) { contactGroup = word; }
};

enum KineBodyFlags : uint8_t {
    BODY_SLEEPING = 0x01,
    BODY_CONTINUOUS = 0x02,
    BODY_DEBRIS = 0x08,
    BODY_GRAVITY = 0x10,
    BODY_NO_RESPONSE = 0x20,
    BODY_FACTORY_6 = 0x40,
    BODY_FACTORY_7 = 0x80,
};

// A simulated solid; without a motion state it is fixed.
class RigidBody : public Entity {
public:
    KINE_POOL_OBJECT

    RigidBody(KineBodyState* state, Geom* geom);
    explicit RigidBody(int32_t motion);
    ~RigidBody() override;

    void SetPosition(const KineVec4& position) override;
    void SetMatrix(const KineMatrix& matrix) override;
    void GetBounds(KineVec4& min, KineVec4& max) override;
    const char* Describe() override;
    void IntegrateVelocity(float dt) override;
    void IntegratePosition(float dt) override;

    RigidBody* Clone();
    void Wake();
    void WakeIfMoving();
    void Sleep();
    void ComputeMassProperties(float mass);
    // Sets the velocities that carry the body to the target pose in 1 / invDt.
    void MoveTo(const KineMatrix& target, float invDt);

    bool IsSleeping() const { return (flags & BODY_SLEEPING) != 0; }
    // A body is dynamic when it has a motion state and responds to collisions.
    bool IsDynamic() const { return state && !(flags & BODY_NO_RESPONSE); }

    uint8_t flags = BODY_GRAVITY;
    uint8_t sleepCounter = 0;
    KineBodyState* state = nullptr;
    Geom* altGeom = nullptr;
};

// Whether an entity is a BODY that is dynamic.
bool KineIsDynamicBody(const Entity* e);
// Whether an entity is a BODY that is asleep.
bool KineIsSleepingBody(const Entity* e);
