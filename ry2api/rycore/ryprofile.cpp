/*
 * Empty timing stubs that keep no state, so calls need no pairing.
 */
#include "ry2api/rycore/ryprofile.h"

void RyProfileStart() {}

int32_t RyProfileStop() { return 0; }
