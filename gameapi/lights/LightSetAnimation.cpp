#include "gameapi/lights/LightSetAnimation.h"

#include "platform/foundation/system/Pending.h"

void LightSet_Animate(LightSet*, float) { PENDING("LightSet_Animate"); }
