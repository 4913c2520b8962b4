#pragma once

#include "physics/Entity.h"

class Agent;
struct KineContactList;
struct KineContact;

// The kinematic capsule of a walking character. It never joins an island;
// the scene gives it one collision agent per overlapping body.
class Character : public Entity {
public:
    KINE_POOL_OBJECT

    Character();
    ~Character() override;

    void SetPosition(const KineVec4& position) override;
    void SetMatrix(const KineMatrix& matrix) override;
    const char* Describe() override;

    // Sweeps the capsule by dt times the velocity: slides, steps up, finds the
    // ground and pushes bodies. False when the character rested.
    bool Move(float dt, KineContactList* contacts);

    void SetVelocity(const KineVec4& v);
    void GetFootPosition(KineVec4& out) const;
    float GetFootOffset() const { return footOffset; }
    void SetFootOffset(float offset) { footOffset = offset; }
    void SetPassThrough(uint8_t value) { passThrough = value; }
    bool IsTouchingAwakeBody() const;
    // Casts the capsule along d against every agent not flagged; lowers fraction
    // to the first hit. True when fraction changed.
    bool Sweep(const KineVec4& d, const KineVec4& other, KineContact& contact, float& fraction);

    // Slope limits given in degrees: the walkable slope, then the wall slope.
    static void SetSlopeLimits(Character* character, float first, float second);

    // Moves the proxy to the capsule's bounds swept by dt times the velocity.
    void UpdateSweptBounds(float dt);

    // Deletes the agent for (geometry a, geometry b), if there is one.
    void RemoveAgent(Geom* a, Geom* b);

private:
    bool SlideMove(KineVec4& v, float& t, KineContactList* contacts, int mode);
    void FindGround(KineContactList* contacts, float dt);
    void ResolveBodies(float dt, KineContactList* contacts);

public:

    KineVec4 velocity = KineVec(0, 0, 0, 1);
    uint32_t flags = 15;
    Agent* agents = nullptr;
    Controller* ignoredOwner = nullptr;
    int16_t restCounter = 0;
    float tuning1 = 5.0f;
    float tuning2 = 8.0f;
    float tuning3 = 0.5f;
    float footOffset = 0.0f;
    float stepHeight = 0.05f;
    float cosWall = 0.342f;
    float cosWalk = 0.819f;
    float supportHeight = 0.0f;
    Entity* ground = nullptr;
    KineVec4 groundNormal;
    uint8_t groundMaterial = 0;
    uint8_t groundTag = 0;
    uint16_t groundFlags = 0;
    KineVec4 groundPoint;
    uint8_t passThrough = 0;
    // Kept for the game's body hold, which reads it back.
    uint8_t awake = 0;
};
