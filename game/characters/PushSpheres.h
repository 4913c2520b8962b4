#pragma once

// Push-away spheres: moving level objects register their bounding spheres
// each frame; each character tests itself against them during its movement
// step and, when an object's collision shape overlaps it, gets a push-out
// velocity away from the object's centre. The sphere, the matrix and the body
// are the special's own (the queries the locomote pieces use).

#include "gameapi/kine/CollisionBoxGeometry.h"

#include <cstdint>

struct CharacterInstance;
class KuboSpecial;

struct PushSphere {
    KuboSpecial* special = nullptr;
    float centre[3] = {};
    float radius = 0.0f;
    uint32_t word = 0;
};
constexpr int32_t kPushSphereCapacity = 16;
struct PushSphereList {
    PushSphere entries[kPushSphereCapacity];
    int32_t count = 0;
};
extern PushSphereList gPushSpheres;

// A special's collision shape for the push: the box of its scene special in its own frame, twelve triangles
// over the eight corners in `corners`; false without a scene special.
bool PushSpheres_SpecialGeometry(KuboSpecial* special, float corners[24], CollisionGeometry* out);

// The character's exemption bit (state word) and what the push writes.
constexpr uint32_t kCharPushExempt = 0x80;

void PushSpheres_Clear();
void PushSpheres_AddSpecial(KuboSpecial* special);
// Drops the special's entries (it is going away), keeping the others in order.
void PushSpheres_Forget(const KuboSpecial* special);
void Character_ApplyPushSpheres(CharacterInstance* character);
