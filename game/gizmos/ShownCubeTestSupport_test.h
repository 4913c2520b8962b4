#pragma once

// A level object drawn as a cube of half size 1 about its origin, as its
// scene special gives it, and shown, as the level's scene shows it; and the
// push a character standing beside it gets from this frame's push spheres.

#include "game/characters/CharacterInstance.h"
#include "game/characters/PushSpheres.h"
#include "game/specials/KuboSpecial.h"
#include "gameapi/scene/SceneObject.h"
#include "ry2api/ry3d/ryscenefile.h"

#include <cstring>

struct ShownCube {
    RyGScene scene{};
    RySpecial shape{};
    explicit ShownCube(KuboSpecial* s)
    {
        for (int k = 0; k < 3; ++k) {
            shape.extentA[k] = -1.0f;
            shape.extentB[k] = 1.0f;
        }
        shape.sphereRadius = 1.0f;
        s->object->drawn.special = RyHSpecial{&scene, &shape};
        s->object->SetVisible(1);
    }
    ShownCube(const ShownCube&) = delete;
    ShownCube& operator=(const ShownCube&) = delete;
};

// The x push-out velocity of a character of radius 0.3 standing dx along x
// from the object's origin (0.5 above it), where the object stands now.
inline float PushOutBeside(KuboSpecial* s, float dx)
{
    CharacterInstance beside{};
    beside.scaledRadius = 0.3f;
    beside.groundObjectId = -1;
    float m[16];
    s->object->GetMatrix(m);
    const float at[3] = {m[12] + dx, m[13] + 0.5f, m[14]};
    std::memcpy(beside.centre, at, sizeof at);
    for (int k = 0; k < 3; ++k) {
        beside.boxMin[k] = at[k] - 0.3f;
        beside.boxMax[k] = at[k] + 0.3f;
    }
    Character_ApplyPushSpheres(&beside);
    return beside.pushOutVelocity[0];
}
