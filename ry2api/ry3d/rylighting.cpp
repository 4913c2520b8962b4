/*
 * Defines the one shared lighting state, with both words starting at zero.
 */
#include "ry2api/ry3d/rylighting.h"

RyLightingState ryLightingState = {};
