#pragma once

#include "physics/Entity.h"

struct KineClothConstraint;
class SplineGeom;
class DynamicMesh;
class RigidBody;

// A particle's contacts are looked for this far from its position, so that
// one falling up to this far in a step is caught before it passes a surface.
constexpr float kClothContactReach = 0.3f;
// The distance the particles keep from a surface.
constexpr float kClothThickness = 0.02f;
// The third mesh-vertex index of a one-particle contact.
constexpr uint16_t kNoMeshVertex = 0xFFFF;

struct ClothParticle {
    ClothParticle* next = nullptr;
    ClothParticle* prev = nullptr;
    KineVec4 velocity = KineVec(0, 0, 0, 1);
    KineVec4 position;
    KineVec4 correction;
    float mass = 1.0f;
    float inverseMass = 1.0f;
    int32_t index = 0;
    int32_t spare = -1;
};

enum KineClothLinkKind : int32_t {
    CLOTH_LINK_STRETCH = 0,
    CLOTH_LINK_BEND = 1,
};

struct ClothLink {
    ClothLink* next = nullptr;
    ClothLink* prev = nullptr;
    ClothParticle* particleA = nullptr;
    ClothParticle* particleB = nullptr;
    float restLength = 0.0f;
    float force = 0.0f;
    float rhs = 0.0f;
    int32_t kind = CLOTH_LINK_STRETCH;
    KineVec4 direction;
};

// A particle sheet or rope that deforms its own geometry.
class Cloth : public Entity {
public:
    KINE_POOL_OBJECT

    Cloth();
    ~Cloth() override;

    void SetMatrix(const KineMatrix& matrix) override;
    void SetGeom(Geom* geom) override;
    // The particles' box grown by the contact reach, so that the broad phase
    // pairs the cloth with what its particles may touch.
    void GetBounds(KineVec4& min, KineVec4& max) override;
    const char* Describe() override { return ""; }
    void IntegrateVelocity(float dt) override;
    void IntegratePosition(float dt) override;

    ClothParticle* AddParticle(const KineVec4& position, int32_t index);
    // Null when both particles are pinned.
    ClothLink* AddLink(ClothParticle* a, ClothParticle* b, int32_t kind);
    ClothParticle* FindParticle(int32_t index) const;
    // Hangs particle index from body: makes the cloth's attachment record.
    bool Attach(int32_t index, RigidBody* body);

    void BuildFromSpline(SplineGeom* spline);
    void BuildFromMesh(DynamicMesh* mesh);
    void AddBendLinks(DynamicMesh* mesh);

    ClothParticle* particles = nullptr;
    ClothLink* links = nullptr;
    KineClothConstraint* solverRecord = nullptr;
    float damping = 0.85f;
    float gravity = -19.6f;
    float stiffness = 0.2f;
    int16_t* pins = nullptr;
    int8_t pinCount = 0;
};
