#pragma once

// min(b, max(a, a + r (b - a + 0.1))) for the engine's random r in [0, 1).
float AI_RandomRange(float a, float b);
