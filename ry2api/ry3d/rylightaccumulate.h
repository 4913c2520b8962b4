// Owner: CV
#pragma once

// The accumulation routines of the three kinds of light-list entries: each
// adds the entry's contribution at the point to the three directional
// colours and the ambient colour; non-zero when the entry contributed.

int RyLightAccumulateFirst(const void* entry, const float point[4], float* colour0, float* colour1, float* colour2,
                           float* ambient);
int RyLightAccumulateSecond(const void* entry, const float point[4], float* colour0, float* colour1, float* colour2,
                            float* ambient);
int RyLightAccumulateThird(const void* entry, const float point[4], float* colour0, float* colour1, float* colour2,
                           float* ambient);
