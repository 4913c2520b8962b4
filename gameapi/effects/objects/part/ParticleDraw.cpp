// Layer drawing: each chain of a layer's draw list that is in view goes to
// the block drawing routine with its type's prepared data, its shader and a
// transform. Drawing takes no particle lock.
#include "gameapi/effects/objects/part/ParticleSystem.h"

#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryscenequery.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/rycore/rymaths.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace {

ParticleModule& M = particleModule;
ParticleSystemState& S = particleSystem;

float Distance(const float* a, const float* b)
{
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Points at the translation row of the live camera matrix, so the result follows the current
// camera and is not a copy.
const float* CameraPosition() { return &ryFrameState.currentCamera.world[12]; }

// The emitter's bounds under its orientation at its position, from the
// type's prepared box.
void UpdateBounds(const ParticleType* t, ParticleEmitter* e)
{
    // The rotation comes from emitMatrix, and the next lines overwrite the translation row with
    // the position, so the prepared box stays in the type's local space and can be shared by its
    // emitters.
    std::memcpy(e->boundsMatrix, e->emitMatrix, sizeof e->boundsMatrix);
    e->boundsMatrix[12] = e->position[0];
    e->boundsMatrix[13] = e->position[1];
    e->boundsMatrix[14] = e->position[2];
    e->boundsMatrix[15] = 1.0f;
    if (t->prepared) {
        std::memcpy(e->boundsMin, t->prepared->boxMin, sizeof e->boundsMin);
        std::memcpy(e->boundsMax, t->prepared->boxMax, sizeof e->boundsMax);
    }
    float r = e->boundsMax[0];
    r = std::fmax(r, e->boundsMax[1]);
    r = std::fmax(r, e->boundsMax[2]);
    r = std::fmax(r, -e->boundsMin[1]);
    e->radius = r;
}

void DefaultDraw(const RyPartBlock* first, RyPartRenderDef* def, RYMTL* shader, float time, const float* transform,
                 int32_t mode, float paramC, float paramD, float emitFar, float paramB)
{
    if (!shader)
        return;
    // The float's bits travel unchanged in an integer parameter; a value conversion here would
    // alter them, since 1.0f has to arrive as 0x3F800000 and not as 1.
    RyPartDraw(first, def, shader, time, transform, mode, paramC, paramD, std::bit_cast<uint32_t>(emitFar), paramB);
}

} // namespace

void Particles_SetSuppression(uint32_t on) { S.suppression = on; }

void Particles_RenderLayer(int32_t, int32_t layer)
{
    if (!S.ready || S.paused || layer < 0 || layer >= PARTICLE_LAYERS)
        return;
    const ParticleDrawBlocksFn draw = S.drawBlocks ? S.drawBlocks : DefaultDraw;
    bool drew = false;
    for (ParticleDrawEntry* r = M.layers[layer]; r; r = r->next) {
        ParticleType* t = Particles_TypeAt(Particles_TypeIndex(r->type));
        if (!r->firstBlock || !t || (S.suppression && t->suppressible))
            continue;
        // Prepared data is made on first draw and may have been evicted since, so it is checked
        // for each entry. When the slots are full, one eviction is asked for first. A type that
        // still has none is skipped and tried again at the next draw.
        if (!t->prepared) {
            if (S.preparedUsed >= S.preparedCount && PARTICLE_TYPE_SLOTS > 1)
                Particles_EvictPrepared();
            Particles_PrepareType(t);
            if (!t->prepared)
                continue;
        }
        ParticleEmitter* e = r->emitter;
        float transform[16];
        const float* position;
        // Without an emitter the entry draws from its own saved matrix and position and measures
        // its distance here. A range of zero or less, or flag bit 1, means no limit, and a
        // distance equal to the range still draws.
        if (!e) {
            const float d = Distance(r->savedPosition, CameraPosition());
            if (!(t->soundRange[0] <= 0.0f || (t->flags & 1) || d <= t->soundRange[0]))
                continue;
            std::memcpy(transform, r->matrix, sizeof transform);
            position = r->savedPosition;
        } else {
            // Burst emitters pass the range test at any distance, but e->visible can still hide
            // them.
            const bool burst = ParticleEmitter_IsBurst(e, t);
            bool visible = burst || !(t->soundRange[0] > 0.0f && !(t->flags & 1) && t->soundRange[0] < e->cameraDistance);
            if (!e->visible)
                continue;
            if (layer < 4) {
                if (!visible)
                    continue;
                // Only plain, non-burst emitters are culled by zone and box. The box describes
                // particles around the emitter's position, while burst emitters get theirs from
                // Particles_Emit at world positions with the emitter at the origin.
                if (t->spawnKind == 0 && !(t->flags & 1) && !burst) {
                    // A radius of zero means the bounds are not built yet. Otherwise the old ones
                    // are reused unless a rebuild is forced.
                    if (e->radius == 0.0f || S.alwaysRebuildBounds)
                        UpdateBounds(t, e);
                    if (e->zoneScene && e->zone != -1 &&
                        RySceneZoneTestSphere(e->zoneScene, e->position, e->radius, e->zone) == 0)
                        visible = false;
                    float lo[4] = {e->boundsMin[0], e->boundsMin[1], e->boundsMin[2], 1.0f};
                    float hi[4] = {e->boundsMax[0], e->boundsMax[1], e->boundsMax[2], 1.0f};
                    if (!RyViewCullBox(lo, hi, e->boundsMatrix, 0.0f))
                        continue;
                }
            }
            if (!visible)
                continue;
            std::memcpy(transform, e->matrix, sizeof transform);
            position = e->position;
        }
        RyMtxTranslate(transform, position);
        float clock;
        if (layer >= 4) {
            // Layer 4 is placed relative to the camera, so its transform is taken through the
            // camera's world matrix. Other layers from 4 up share its clock but skip this step.
            if (layer == 4) {
                float moved[16];
                RyMtxMulFull(moved, transform, ryFrameState.currentCamera.world);
                std::memcpy(transform, moved, sizeof transform);
            }
            clock = S.drawClocks[1];
            t->lastDrawTime = M.clocks[1];
        } else {
            clock = S.drawClocks[0];
            t->lastDrawTime = M.clocks[0];
        }
        // The emitter's own matrix wins over the type's choice. The setting is made for every
        // entry, null included, so that none keeps the facing of the entry before it.
        if (e && e->ownQuadMatrix)
            RyPartSetFacingMatrix(e->quadMatrix);
        else if (t->facingMatrix)
            RyPartSetFacingMatrix(S.quadMatrix);
        else
            RyPartSetFacingMatrix(nullptr);
        RYMTL* shader;
        int32_t mode;
        if (t->kind == PARTICLE_KIND_SMALL) {
            shader = S.shaders[t->kind];
            mode = 4;
        } else {
            // An unknown or absent variant falls back to variant 0. The table is laid out variant
            // by variant: kind 3 in variant 2 is entry 3 + 2 * PARTICLE_SHADER_KINDS. A kind past
            // the table gets no shader, and DefaultDraw then draws nothing.
            int32_t v = t->drawVariant;
            if (v < 0 || v >= PARTICLE_SHADER_VARIANTS || !S.variantPresent[v])
                v = 0;
            shader = t->kind < PARTICLE_SHADER_KINDS ? S.shaders[t->kind + PARTICLE_SHADER_KINDS * v] : nullptr;
            mode = 0;
            if (t->flags & 1) {
                RyPartSetWrapBox(t->screenVec);
                mode = 6;
            }
        }
        draw(r->firstBlock, &t->prepared->def, shader, clock, transform, mode, t->drawParamC, t->drawParamD,
             t->farDistance, t->drawParamB);
        drew = true;
    }
    RyPartSetFacingMatrix(nullptr);
    // Flips once per call however many entries were drawn, and stays as it was when every entry
    // was skipped.
    if (drew)
        S.frameParity ^= 1u;
}

void Particles_RenderLayer2()
{
    if (S.smallMaterialReady && M.small.used > 0)
        Particles_RenderLayer(0, 2);
}
