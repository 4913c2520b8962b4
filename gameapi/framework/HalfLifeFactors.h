#pragma once

// The shared frame-rate independent smoothing factors: entry k is
// 1 - 1/2^(dt/h(k)) for a fixed list of half-lives h, entry 0 is 0.

constexpr int kHalfLifeFactorCount = 19;

// The half-lives of entries 1 to 18, in seconds.
extern const float kHalfLives[kHalfLifeFactorCount];
// The current factors; components keep a pointer to the entry they want.
extern float gHalfLifeFactors[kHalfLifeFactorCount];

// Recomputes the table for a frame time; run at start-up and every frame.
void HalfLifeFactors_Update(float frameTime);
// The names other callers use for the same table.
inline void Framework_BuildDampingTable(float frameTime) { HalfLifeFactors_Update(frameTime); }
inline void RyUpdateDampingFactors(float frameTime) { HalfLifeFactors_Update(frameTime); }
