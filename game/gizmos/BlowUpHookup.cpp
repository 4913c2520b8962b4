// The game's own answers to what the destroyable objects ask: the frame
// counter and clock, the bolt rules' bounce, the tint and the default break
// effect they call by name; and the hook entries the start-up fills: the
// physics ray and the ground, the ghost draw, the pads and camera; and the
// aiming sight test.
#include "game/gizmos/BlowUpHookup.h"

#include "game/actions/Bolts.h"
#include "game/camera/GameCamera.h"
#include "game/characters/CharacterInstance.h"
#include "game/gizmos/GizmoBlowUp.h"
#include "game/levels/GameWorld.h"
#include "game/specials/KuboSpecial.h"
#include "game/app/GameRules.h"
#include "game/combat/AreaHits.h"
#include "game/levels/EffectSlots.h"
#include "game/controls/GamePads.h"
#include "game/sound/GameSfx.h"
#include "game/characters/GroundProbe.h"
#include "gameapi/effects/objects/part/ParticleSystem.h"
#include "gameapi/effects/objects/part/ParticleTypes.h"
#include "gameapi/effects/objects/part/TimedFx.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/kine/CollisionQueries.h"
#include "gameapi/scene/SceneObject.h"
#include "gameapi/sound/SfxSampleTable.h"
#include "gameapi/sound/SoundInterface.h"
#include "ry2api/ry3d/ryscenelitdraw.h"

#include <cmath>
#include <cstring>

namespace {

// Ground below the point, looked for this far down.
constexpr float kGroundRange = 100.0f;

} // namespace

bool BlowUp_CastRay(const float* from, const float* to, float* hit, float* normal, const void** body)
{
    float along[3] = {to[0] - from[0], to[1] - from[1], to[2] - from[2]};
    if (!Collision_CastRay(from, along, 0.0f, 1.0f, 0, 0, 0xFFFF))
        return false;
    for (int i = 0; i < 3; ++i)
        hit[i] = from[i] + along[i];
    Collision_GetLastHitNormal(normal);
    if (body) {
        const intptr_t object = Collision_GetLastHitObject();
        *body = object == -1 ? nullptr : reinterpret_cast<const void*>(object);
    }
    return true;
}

float BlowUp_GroundHeight(const float* at)
{
    const float h = Character_GetGroundHeight(nullptr, at, kGroundRange, 0xFF);
    return h == kNoGroundHeight ? kBlowUpNoGround : h;
}


bool BlowUp_BoltNoBounce(void* bolt)
{
    const auto* b = static_cast<const Bolt*>(bolt);
    return b && (b->flags & kBoltNoBounce);
}

void BlowUp_BounceBolt(void* bolt, BlowUp* from)
{
    auto* b = static_cast<Bolt*>(bolt);
    if (!b || !b->type || !from)
        return;
    float n[3] = {b->position[0] - from->centre[0], b->position[1] - from->centre[1], b->position[2] - from->centre[2]};
    const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (!(length > 0.0f))
        return;
    for (float& v : n)
        v /= length;
    Bolt_Ricochet(b, b->direction, n);
}

uint32_t BlowUp_FrameCounter() { return gGameFramework ? gGameFramework->frame.frameCount : 0u; }

float BlowUp_Clock() { return gGameFramework ? gGameFramework->frame.totalTime : 0.0f; }

void BlowUp_TintSpecial(KuboSpecial* s, uint8_t grey, uint8_t alpha)
{
    if (!s || !s->object)
        return;
    RySceneInstance& drawn = s->object->drawn;
    drawn.tint = uint32_t(grey) | uint32_t(grey) << 8 | uint32_t(grey) << 16;
    drawn.zoneWord |= RY_INSTANCE_TINT_MULTIPLY;
    drawn.opacity = alpha;
}

void BlowUp_DrawSpecialFaded(KuboSpecial* s, const float* m, uint8_t alpha)
{
    if (!s || !s->object || !m)
        return;
    // A copy, so that the object's own draw keeps its opacity and caches.
    RySceneInstance ghost = s->object->drawn;
    ghost.opacity = alpha;
    SceneInstance_DrawLit(&ghost, m, RY_DRAWLIT_NO_PREVIOUS, nullptr, nullptr);
}


void BlowUp_RumbleAndJolt(void* character, float strength)
{
    auto* c = static_cast<CharacterInstance*>(character);
    if (!c || !(c->stateFlags & kCharPlayerControlled))
        return;
    Character_RumblePattern(c, strength, 0);
    if (gGameCamDefault)
        GameCam_JoltSmall(gGameCamDefault);
}

void BlowUp_PlayDefaultEffectAt(const float* at)
{
    if (!at)
        return;
    // The game effect table's default debris type, with a full orientation.
    const EffectRef ref{gEffectDefaultDebrisType >= 0 ? uint16_t(gEffectDefaultDebrisType) : kEffectNone, 0};
    if (ref.index != kEffectNone)
        Effect_SpawnRef(ref, at, 1);
}

// A sight ray from the point to the object's centre that stops on something
// the object's own hit test does not take hides it.
bool BlowUp_AimBlocked(WorldInfo*, const float* from, BlowUp* target)
{
    float hit[3] = {}, normal[3] = {};
    const void* body = nullptr;
    if (!from || !target || !BlowUp_CastRay(from, target->centre, hit, normal, &body))
        return false;
    return !target->IsHitBy(nullptr, hit, body);
}

