// The scripted override of every item's throw speed.

#include "game/items/ItemUse.h"

namespace {
float gThrowSpeed = -1.0f;
}

void Items_SetThrowSpeed(float speed) { gThrowSpeed = speed; }
float Items_ThrowSpeed() { return gThrowSpeed; }
