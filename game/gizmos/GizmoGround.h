#pragma once

// The ground under a gizmo's use or stand point, as the gizmo types that put
// a marker or a character there probe it.

#include <cstdint>

// The ground height below the point within the probe distance over every layer (2000000.0 when
// there is none), with the ground's normal when found.
float Gizmo_GroundBelow(const float* point, float probe, float* normal);
// The way a slope faces (yaw) and how far it leans from level (pitch), in 16-bit angle units.
void Gizmo_NormalAngles(const float* normal, uint16_t* yaw, uint16_t* pitch);
