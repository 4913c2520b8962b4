#pragma once

#include "physics/KineTypes.h"

// Small operations the game calls directly.

// Parameters s, t in [0, 1] of the closest points p1 + s d1 and p2 + t d2 of
// two segments; a segment of squared length at most 0.0001 counts as a point.
void KineSegmentClosestParams(const KineVec4& p1, const KineVec4& d1, const KineVec4& p2,
                              const KineVec4& d2, float& s, float& t);

struct KineMatrixNode {
    KineMatrixNode* next;
    KineMatrixNode* prev;
    void* user;
    KineMatrix matrix;
};

// Pushes a copy of the matrix with its user at the front of the list.
KineMatrixNode* KineMatrixListPush(KineMatrixNode** list, const KineMatrix& matrix, void* user);
// Returns every node of the list to the pool.
void KineMatrixListFree(KineMatrixNode** list);

// Library-wide values the collision code reads.
extern float g_KineCollisionDistance;        // 0.04
extern float g_KineCollisionDistance2;       // 0.02
extern float g_KineTolerance;                // 0.001
extern float g_KineTinyTolerance;            // 1.0e-6
extern KineVec4 g_KineSpareVector;           // (0, 10, 0, 1)
extern float g_KineAllowedPenetration;       // 0.003
extern float g_KinePenetrationCorrection;    // 0.3, replaced at every body-pair contact update
extern float g_KineApproachCutOff;           // 1/30
extern bool g_KineFrictionAxisSwitch;        // off
