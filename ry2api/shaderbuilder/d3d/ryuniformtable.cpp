/*
 * Gives the shared table its single storage.
 */
#include "ry2api/shaderbuilder/d3d/ryuniformtable.h"

// Starts zeroed, so an unfilled id reads 0, not -1.
RyUniformRecord ryUniformTable[RY_UNIFORM_COUNT];
