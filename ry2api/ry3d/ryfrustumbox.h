#pragma once

// Classification of a bounding box against a camera frustum.

#include <cstdint>

struct RYCAMERA;

// Flags of RyFrustumClassifyBox.
constexpr uint32_t RY_FRUSTUM_STOP_AT_CROSSING = 0x1;
constexpr uint32_t RY_FRUSTUM_NO_NEAR_TEST = 0x2;

// 0 outside, 1 inside, 2 crossing. The box (min, max) is placed by the object
// matrix (null or RyMtxIdentity: none) and viewed through the camera's view
// matrix; nearestDepth receives the smallest view z of its corners. A
// non-zero farOverride replaces the camera's far distance. The side test uses
// the camera's slopes (tangents 0 and 1); unless flags stop at the first
// crossing, a crossing box is tested again with the second slopes (tangents
// 2 and 3), and counts as inside unless it still crosses them.
uint32_t RyFrustumClassifyBox(const RYCAMERA* camera, const float* min, const float* max, float* nearestDepth,
                              float farOverride, const float* objectMatrix, uint32_t flags);
