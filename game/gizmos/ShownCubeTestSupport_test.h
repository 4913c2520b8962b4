#pragma once

// A level object drawn as a cube of half size 1 about its origin, as its
// scene special gives it, and shown, as the level's scene shows it.

#include "game/specials/KuboSpecial.h"
#include "gameapi/scene/SceneObject.h"
#include "ry2api/ry3d/ryscenefile.h"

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
