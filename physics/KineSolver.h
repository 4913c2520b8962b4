#pragma once

#include "physics/KineTypes.h"

class Cloth;
class RigidBody;
struct ClothParticle;
struct KineBodyState;
struct KineClothConstraint;

// One constraint row: a Jacobian over two motion states, force bounds and the
// warm-started force. Each group of four floats is a vector and a parameter.
struct alignas(16) KineSolverRow {
    float linearA[3];
    float lowerBound;
    float angularA[3];
    float upperBound;
    float linearB[3];
    float effectiveMass;
    float angularB[3];
    float friction;
    KineVec4 invMassLinearA;
    KineVec4 invInertiaAngularA;
    KineVec4 invMassLinearB;
    KineVec4 invInertiaAngularB;
    float rhs;
    float target;
    float force;
    float velocityTerm;
    KineBodyState* stateA;
    KineBodyState* stateB;
    KineSolverRow* owner;
    float softness;
};

// A cloth contact or attachment record, kept in the solver's cloth constraint
// list and prepared with the rows.
struct KineClothConstraint {
    KineClothConstraint* next = nullptr;
    KineClothConstraint* prev = nullptr;
    Cloth* cloth = nullptr;
    KineBodyState* state = nullptr;
    float particleFactor = 0.0f;
    float w0 = 0.0f, w1 = 0.0f, w2 = 0.0f;
    float inverseWeightNorm = 0.0f;
    ClothParticle* p0 = nullptr;
    ClothParticle* p1 = nullptr;
    ClothParticle* p2 = nullptr;
    uint8_t stale = 0;
    uint32_t kind = 0;
    KineVec4 point;
    KineVec4 direction;
    KineVec4 negDirection;
    KineVec4 particleGroup;
    KineVec4 bodyLinearGroup;
    KineVec4 angularTerm;
    KineVec4 bodyAngularGroup;
    float effectiveMass = 0.0f;
    float rhs = 0.0f;
    float bias = 0.0f;
    float velocityTerm = 0.0f;
    float force = 0.0f;
    RigidBody* body = nullptr;
    // A friction record's (kind 2 or 3) normal record, whose force bounds it;
    // both are filled in the same step, so neither outlives the other.
    const KineClothConstraint* normalRecord = nullptr;

    // Stores the point and particles, clears the stale flag and computes the
    // weights of the point over the particles (p2 null: two particles).
    static void SetParticles(KineClothConstraint* r, const KineVec4& point, ClothParticle* p0,
                             ClothParticle* p1, ClothParticle* p2);
    // A contact record of cloth against body (kind 0), biased by the depth.
    static void InitContact(KineClothConstraint* r, Cloth* cloth, ClothParticle* const* particles,
                            const struct KineContact& contact, RigidBody* body);
};

constexpr int32_t KINE_SOLVER_ROW_CAPACITY = 2867;

// The one constraint solver of the library, shared by every scene.
struct KineSolver {
    struct {
        int32_t count;
        int32_t capacity;
        Cloth* items[128];
    } cloths;
    int32_t rowCount;
    int32_t rowCapacity;
    KineSolverRow* rows;
    KineClothConstraint* clothConstraints;

    // Creates the solver and stores it in the global pointer (once).
    static void Create();
    // Releases the solver and clears the global pointer.
    static void Destroy();
    static KineSolver* instance;

    // n consecutive rows; past the capacity the first rows are handed out again.
    KineSolverRow* AllocRows(int32_t n);
    // Makes room for `count` rows before a step adds its rows (the rows then
    // held are dropped); false when the larger block cannot be had.
    bool ReserveRows(int32_t count);
    // Effective masses, right-hand sides and warm start of every row.
    void Prepare(float invDt);
    // One projected Gauss-Seidel sweep over the rows.
    void Iterate();

    // Adds a cloth to the cloth list once; refuses past 128.
    void AddCloth(Cloth* cloth);
    // Drops stale cloth records, pushes the cloths' attachments, then prepares
    // the rows, the cloth records and the cloth links.
    void PrepareCloth(float invDt);
    // Unlinks a cloth's own attachment record from the cloth constraint list.
    void DetachClothRecord(KineClothConstraint* record);
    // Frees the contact records of a cloth that goes away: they point at its
    // particles.
    void DropClothRecords(const Cloth* cloth);
    // Prepares the cloth constraint records (marks each stale again).
    void PrepareClothConstraints(float invDt);
    // Prepares the links of one cloth: direction, right-hand side and warm start.
    void PrepareClothLinks(Cloth* cloth, float invDt);
    // One projected Gauss-Seidel sweep over the cloths' links and the cloth
    // constraint records, after the rows' sweep; their forces are stored in
    // them, so the next step's preparation warm-starts from them.
    void IterateCloth();
};

// Fills a row's Jacobian: linear A = dir, angular A = rA x dir, linear B =
// -dir, angular B = dir x rB; bounds, target and warm-start force.
void KineRowLinear(KineSolverRow& row, const KineVec4& dir, const KineVec4& rA,
                   const KineVec4& rB, float lower, float upper, float target, float force);
// An angular row: angular A = -axisA, angular B = +axisB, linear parts zero.
void KineRowAngular(KineSolverRow& row, const KineVec4& axisA, const KineVec4& axisB, float lower,
                    float upper, float target, float force);
