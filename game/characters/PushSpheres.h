#pragma once

// Push-away spheres: moving level objects register their bounding spheres
// each frame; each character tests itself against them during its movement
// step and, when an object's collision shape overlaps it, gets a push-out
// velocity away from the object's centre. The sphere, the matrix and the body
// are the special's own (the queries the locomote pieces use).

#include <cstdint>

struct CharacterInstance;
class KuboSpecial;

// Triangles in the geometry's own space.
struct CollisionGeometry {
    const float* vertices = nullptr; // x, y, z per vertex
    int32_t vertexCount = 0;
    const uint16_t* indices = nullptr; // three per triangle
    int32_t triangleCount = 0;
};

// Whether the box (min, max, world space) widened by margin touches the
// geometry placed by the matrix (rows, translation in the fourth); the
// contact point, in the geometry's space, is the triangle point nearest the
// box centre. 0 without contact or for bad input (an index past the vertices).
int32_t Collision_TestBoxAgainstGeometry(const float boxMin[3], const float boxMax[3], const CollisionGeometry* geometry,
                                         const float matrix[16], float margin, float contact[3]);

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
