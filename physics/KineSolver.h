#pragma once

#include "physics/KineTypes.h"

class Cloth;
struct KineClothConstraint;

// The one constraint solver of the library, shared by every scene.
struct KineSolver {
    struct {
        int32_t count;
        int32_t capacity;
        Cloth* items[128];
    } cloths;
    int32_t rowCount;
    int32_t rowCapacity;
    struct KineSolverRow* rows;
    KineClothConstraint* clothConstraints;

    // Creates the solver and stores it in the global pointer.
    static void Create();
    static KineSolver* instance;

    // Adds a cloth to the cloth list once; refuses past 128.
    void AddCloth(Cloth* cloth);
    void PrepareCloth(float invDt);
    // Unlinks a cloth's own attachment record from the cloth constraint list.
    void DetachClothRecord(KineClothConstraint* record);
    void Iterate();
    // Prepares the links of one cloth: direction, right-hand side and warm start.
    void PrepareClothLinks(Cloth* cloth, float invDt);
};
