#pragma once

#include "physics/Entity.h"

// A water volume: bodies in it float and are slowed.
class Water : public Entity {
public:
    KINE_POOL_OBJECT

    Water() : Entity(ENTITY_WATER) {}

    float parameter = 10.0f;  // kept for the game
    float density = 998.2f;   // kg per cubic metre
};
