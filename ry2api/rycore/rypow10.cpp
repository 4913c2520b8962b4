/*
 * Splits x into a whole part and a fraction, looks the fraction up in a table built once on first
 * use, and scales the result: -1.5 becomes 10^0.5 times 0.1 twice.
 */
#include "ry2api/rycore/rypow10.h"

#include <cfloat>
#include <cmath>
#include <mutex>

namespace {

constexpr int kSteps = 10000;
float g_table[kSteps + 1]; // the last entry closes the decade (10.0)
std::once_flag g_built;

void Build()
{
    for (int i = 0; i <= kSteps; ++i)
        g_table[i] = (float)std::pow(10.0, (double)i / kSteps);
}

} // namespace

float RyPow10(float x)
{
    if (x == FLT_MAX || std::isnan(x)) return x;
    std::call_once(g_built, Build);
    // Beyond 45 decades either way a float is 0 or infinite anyway.
    if (x > 45.0f) return INFINITY;
    if (x < -50.0f) return 0.0f;
    const float whole = std::floor(x);
    const float position = (x - whole) * kSteps;
    int k = (int)position;
    // For a tiny negative x the fraction rounds to 1, which would index past the last step.
    if (k >= kSteps) k = kSteps - 1;
    const float t = position - (float)k;
    float v = g_table[k] + (g_table[k + 1] - g_table[k]) * t;
    for (int n = (int)whole; n > 0; --n) v *= 10.0f;
    for (int n = (int)whole; n < 0; ++n) v *= 0.1f;
    return v;
}
