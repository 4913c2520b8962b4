/*
 * Carries eight camera-space points through the particle matrix, takes their world bounds and puts
 * the box around the middle, all in the shared ryParticleCamera.
 */
#include "ry2api/ry3d/ryparticlebox.h"

#include "ry2api/rycore/rymaths.h"
#include "ry2api/ry3d/ryrenderstate.h"

#include <algorithm>

RyParticleCamera ryParticleCamera = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, 0, {}, {}, {}};

void RyParticleCameraBox(const float* size)
{
    if (!size) return;
    RyParticleCamera& p = ryParticleCamera;
    // Refreshed before the loop, as the points below go through this matrix.
    if (!p.frozen) RyMtxInvertRigid(p.matrix, ryRenderState.view);
    float low[3] = {0, 0, 0}, high[3] = {0, 0, 0};
    int n = 0;
    for (const float spread : {0.2f, 0.5f})
        for (const float sy : {-1.0f, 1.0f})
            for (const float sx : {-1.0f, 1.0f}) {
                const float local[3] = {sx * spread * size[0], sy * spread * size[1],
                                        (spread == 0.2f ? -0.05f : 0.8f) * size[2]};
                float world[3];
                RyVecMtxMul(world, local, p.matrix);
                for (int a = 0; a < 3; ++a) {
                    // The first point seeds both bounds, so the zero starting values don't count.
                    low[a] = n ? std::min(low[a], world[a]) : world[a];
                    high[a] = n ? std::max(high[a], world[a]) : world[a];
                }
                ++n;
            }
    for (int a = 0; a < 3; ++a) {
        p.size[a] = size[a];
        // Unturned camera at z 30, size 10: bounds 29.5 to 38, centre 33.75, origin 28.75.
        p.origin[a] = (low[a] + high[a]) * 0.5f - size[a] * 0.5f;
        p.reciprocal[a] = size[a] != 0.0f ? 1.0f / size[a] : 0.0f;
    }
}
