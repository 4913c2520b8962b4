// Bolts are drawn from the frame's draw pass, before the world update moves them.

#include "game/actions/Bolts.h"

#include "game/levels/GameWorld.h"
#include "game/app/DovanConfig.h"
#include "game/basics/GameMaths.h"
#include "gameapi/framework/FrameworkGameHooks.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/splitview/VirtualSplitScreen.h"
#include "gameapi/effects/objects/VfxInstances.h"
#include "gameapi/effects/objects/VfxThing.h"
#include "gameapi/levels/LevelContainer.h"
#include "ry2api/ry3d/PC/ryrndr_pc.h"

#include <cmath>
#include <cstring>

namespace {
// The result tells whether anything was drawn, which Bolts_Draw uses to decide if a bolt is on
// screen.
int DrawSpecial(const RyHSpecial* handle, const float* matrix) { return RySpecialDraw(handle, matrix, nullptr); }
// The level's placed-effect player, null while no level container has one.
VfxThing* LevelEffects()
{
    const WorldInfo* world = gCurrentWorld;
    return world && world->container ? world->container->vfxThing : nullptr;
}
} // namespace

// Gives the position of a placed effect. On a negative handle, a missing effect set or an instance
// that is gone it returns 0 and leaves out untouched, so a caller can preload a fallback.
int32_t Bolt_TracePosition(int32_t handle, float* out)
{
    VfxThing* effects = LevelEffects();
    VfxInstance* instance = effects && effects->set && handle >= 0 ? VfxInstance_Find(effects->set, handle) : nullptr;
    if (!instance)
        return 0;
    float m[16];
    VfxInstance_WorldMatrix(effects->set, instance, m);
    out[0] = m[12], out[1] = m[13], out[2] = m[14];
    return 1;
}

BoltDrawServices BoltDrawServices_Defaults()
{
    return BoltDrawServices{};
}
BoltDrawServices gBoltDrawServices = BoltDrawServices_Defaults();

// Builds the matrix a bolt is drawn with: its model matrix, scaled, with the position replaced.
// The optional lengthScale receives the Y scale, which the shadow reuses.
void Bolt_WorldMatrix(const Bolt* b, float* m, float* lengthScale)
{
    const BoltType* type = b->type;
    std::memcpy(m, b->modelMatrix, sizeof(float) * 16);
    float sx = b->scale, sy = b->scale, sz = b->scale;
    // The model's long axis is its Y axis: it stretches out after launch.
    if (b->age < type->scaleTime) {
        // With scale 2, scaleTime 0.2 and age 0.05 the length is 2 * 0.05 / 0.2 = 0.5 while the
        // width stays 2. A scaleTime of 0 does not get here, as the age is not below it, so
        // nothing is divided by zero.
        sy = (type->flags & kBoltNoScale) ? b->scale : b->scale * b->age / type->scaleTime;
        if (type->flags & kBoltSingle)
            sx = sz = sy;
    }
    // A fully grown bolt of scale 1 needs no scaling.
    if (b->age < type->scaleTime || b->scale != 1.0f) {
        const float s[3] = {sx, sy, sz};
        for (int row = 0; row < 3; ++row)
            for (int i = 0; i < 3; ++i)
                m[row * 4 + i] *= s[row];
    }
    // The bolt's own position stays in use when the trace effect cannot be found.
    float at[3] = {b->position[0], b->position[1], b->position[2]};
    if (b->flags2 & kBolt2Streaks)
        Bolt_TracePosition(b->traceHandle, at);
    m[12] = at[0], m[13] = at[1], m[14] = at[2], m[15] = 1.0f;
    if (lengthScale)
        *lengthScale = sy;
}

void Bolts_Draw()
{
    if (!gBolts)
        return;
    const BoltDrawServices& s = gBoltDrawServices;
    // The view the framework draws now: 0 in the main pass, 1 for a split screen's second view.
    const int32_t pass = gGameFramework ? gGameFramework->currentView : s.firstPass;
    const VirtualSplitScreen* screen = Framework_GetSplitScreen();
    const bool split = screen && VirtualSplitScreen_IsSplit(screen);
    for (int32_t slot = 0; slot < kBoltSlots; ++slot) {
        Bolt* b = &gBolts[slot];
        if (!(b->state & kBoltLive))
            continue;
        const BoltType* type = b->type;
        if (pass == s.firstPass)
            b->state &= ~kBoltDrawn;
        float m[16], sy = 1.0f;
        Bolt_WorldMatrix(b, m, &sy);
        // The trail follows the bolt even when no model of it is drawn.
        if (type->trailEffect >= 0)
            if (VfxThing* effects = LevelEffects())
                Vfx_StartOrMove(effects, &b->trailHandle, type->trailEffect, m);
        // Only the model and its glow count as drawn; reflections and shadows do not keep a bolt
        // alive.
        int drew = 0;
        if (type->model.special)
            drew |= DrawSpecial(&type->model, m);
        if (type->glowModel.special)
            drew |= DrawSpecial(&type->glowModel, m);
        if (b->reflectionHeight != kBoltNoHeight) {
            float r[16];
            std::memcpy(r, m, sizeof r);
            // Mirrors the matrix in the horizontal plane at reflectionHeight: with the plane at 1,
            // a bolt at height 3 is drawn at 2 * 1 - 3 = -1.
            for (int row = 0; row < 3; ++row)
                r[row * 4 + 1] = -r[row * 4 + 1];
            r[13] = 2.0f * b->reflectionHeight - r[13];
            if (type->reflectionModel.special)
                DrawSpecial(&type->reflectionModel, r);
            if (type->reflectionGlowModel.special)
                DrawSpecial(&type->reflectionGlowModel, r);
        }
        if (b->shadowHeight != kBoltNoHeight && type->shadowModel.special) {
            float shadow[16], z[16];
            // About Z by the second ground angle, then about X by the first.
            const float a = b->shadowAngles[1] * (3.14159265f / 32768.0f);
            std::memset(z, 0, sizeof z);
            z[0] = std::cos(a), z[1] = std::sin(a), z[4] = -std::sin(a), z[5] = std::cos(a), z[10] = z[15] = 1;
            Bolt_PitchYawMatrix(shadow, b->shadowAngles[0], 0);
            float out[16] = {};
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    out[i * 4 + j] = sy * (z[i * 4] * shadow[j] + z[i * 4 + 1] * shadow[4 + j] + z[i * 4 + 2] * shadow[8 + j]);
            // The shadow lies under the bolt, raised by 0.005 so that it does not coincide with
            // the ground surface.
            out[12] = b->position[0], out[13] = b->shadowHeight + 0.005f, out[14] = b->position[2], out[15] = 1;
            DrawSpecial(&type->shadowModel, out);
        }
        if (drew) {
            b->state |= kBoltDrawn | kBoltSeen;
            b->offscreenTime = 0.0f;
            continue;
        }
        b->state &= ~kBoltDrawn;
        // A bolt seen in either split view counts as seen: time runs once per frame.
        if (!split || pass == s.secondPass)
            b->offscreenTime += Game_FrameTime;
        // The framework keeps no hold state that would spare an off-screen bolt.
        const bool simple = gDovanMagic.simpleTargeting != 0;
        // A bolt that has never been drawn is not ended here, however long it stays out of view.
        // Simple targeting drops the one-second wait.
        if ((b->offscreenTime > 1.0f || simple) && (b->state & kBoltSeen) && !(type->flags & kBoltNoOffscreenCull))
            Bolt_End(b, 0);
    }
}
