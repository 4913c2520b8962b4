// The game's side of the push blocks: the block's special and its body, the
// ground it slides on, and the character that pushes it.
#include "game/gizmos/GizmoPushblock.h"
#include "game/gizmos/GizmoGameAnims.h"

#include "game/camera/CharacterCamera.h"
#include "game/camera/GameCamera.h"
#include "game/characters/CharacterAlert.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterServices.h"
#include "game/hud/GameTimers.h"
#include "game/levels/GameWorld.h"
#include "game/levels/Terrain.h"
#include "game/specials/KuboSpecial.h"
#include "game/controls/GamePads.h"
#include "game/sound/GameSfx.h"
#include "game/characters/GroundProbe.h"
#include "gameapi/kine/CollisionQueries.h"
#include "gameapi/scene/SceneObject.h"
#include "gameapi/scene/SceneObjectAnim.h"
#include "physics/Entity.h"
#include "physics/KineCast.h"
#include "ry2api/ry3d/PC/ryrndr_pc.h"
#include "ry2api/ry3d/ryanimlocator.h"
#include "ry2api/ry3d/rysceneupdate.h"
#include "ry2api/ry3d/ryspecial.h"

#include <cmath>
#include <cstring>

namespace {

constexpr uint32_t kLayerPush = 0x20000;      // the collision material's "push" property
constexpr uint32_t kSurfaceSlippery = 0x2;    // "pushslippy" and its kind
constexpr int32_t kMaterialCount = 17;
constexpr float kNoGround = 1.0e6f;

} // namespace

// The animation's base matrix when the special has one, else the object's own.
float* GizmoPushblock_Translation(KuboSpecial* s)
{
    SceneObject* o = s ? s->object : nullptr;
    if (!o)
        return nullptr;
    return o->anim ? &o->anim->matrix[12] : &o->matrix[12];
}

bool GizmoPushblock_SpecialBounds(KuboSpecial* s, float* min, float* max)
{
    if (!s || !s->object || !RySpecialIsValid(&s->object->drawn.special))
        return false;
    RySpecialGetExtents(&s->object->drawn.special, min, max);
    return max[0] >= min[0] && max[1] >= min[1] && max[2] >= min[2];
}

float GizmoPushblock_SphereRadius(KuboSpecial* s) { return s && s->object ? s->object->GetRadius() : 0.0f; }

void GizmoPushblock_AdvanceAnimation(KuboSpecial* s)
{
    if (s) {
        // The block's moves write the translation in place: set the matrix
        // back so that the object's body goes where the block now stands.
        s->SetMatrix(s->GetMatrix());
        s->AdvanceAnim();
        s->UpdateEngineObject();
    }
}

void GizmoPushblock_Place(KuboSpecial* s, const float* position)
{
    if (float* t = GizmoPushblock_Translation(s)) {
        t[0] = position[0], t[1] = position[1], t[2] = position[2];
        s->SetMatrix(s->GetMatrix());
    }
}

KuboSpecial* GizmoPushblock_InstanceSpecial(WorldInfo* level, KuboSpecial* s, const float* position, uint16_t angleY,
                                            int32_t owner)
{
    if (!level || !level->specialSystem || !s)
        return nullptr;
    const float a = float(angleY) * (6.2831855f / 65536.0f);
    const float c = std::cos(a), n = std::sin(a);
    const float m[16] = {c, 0, -n, 0, 0, 1, 0, 0, n, 0, c, 0, position[0], position[1], position[2], 1};
    KuboSpecial* copy = SpecialSystem_GetInstance(level->specialSystem, s, m, uintptr_t(owner));
    if (copy)
        copy->SetAnimFlag24(1);
    return copy;
}

bool GizmoPushblock_ProbeGround(const float* point, float size, float* height, int32_t* surface, uint8_t* material)
{
    const float h = Character_GetGroundHeight(nullptr, point, size, 0xFF);
    if (!(h < kNoGround))
        return false;
    *height = h;
    *surface = Collision_GetGroundSurface();
    const FirstPointCollector* hit = Collision_GetResultBlock();
    *material = hit ? hit->surfaceTag : uint8_t(255);
    return true;
}

void GizmoPushblock_DrawGhost(KuboSpecial* s, const float* position, uint16_t ax, uint16_t ay, uint16_t az,
                              float alpha)
{
    if (!s || !s->object || !position || !RySpecialIsValid(&s->object->drawn.special))
        return;
    float m[16];
    Gizmo_MatrixFromAngles(m, ax, ay, az);
    m[12] = position[0], m[13] = position[1], m[14] = position[2];
    m[15] = 1.0f;
    RySpecialDrawFaded(&s->object->drawn.special, m, alpha, nullptr);
}

// The block is known by its body.
int32_t GizmoPushblock_EngineObject(KuboSpecial* s) { return Gizmo_BodyWord(s ? s->Body() : nullptr); }

namespace {

// A special the game does not animate itself keeps its keys in the scene: the
// animated locator its scene special follows, with a curve set to sample.
const RyHSpecial* KeyedSpecial(KuboSpecial* s)
{
    if (!s || !s->object || !RySpecialIsValid(&s->object->drawn.special))
        return nullptr;
    const RyHSpecial* h = &s->object->drawn.special;
    const auto* l = static_cast<const RyAnimLocator*>(RySpecialGetLink(h));
    return l && l->playerIndex != 0xFFFF ? h : nullptr;
}

} // namespace

float GizmoPushblock_AnimFrameCount(KuboSpecial* s)
{
    if (!s)
        return 0.0f;
    if (s->Anim())
        return s->GetAnimFrameCount();
    const RyHSpecial* h = KeyedSpecial(s);
    return h ? float(static_cast<const RyAnimLocator*>(RySpecialGetLink(h))->frameCount) : 0.0f;
}

// The tracks' own move at the time: sampled over the identity, so the special's
// translation, which the targets add, is not counted twice.
bool GizmoPushblock_AnimTranslation(KuboSpecial* s, float time, float* out)
{
    if (!s)
        return false;
    float m[16];
    if (s->Anim()) {
        static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        SceneObjectAnim_SampleMatrix(s->Anim(), time, m, kIdentity, 1, 0);
    } else {
        const RyHSpecial* h = KeyedSpecial(s);
        if (!h || !RySpecialEvalAnimMatrix(h, time, m, 0))
            return false;
    }
    out[0] = m[12], out[1] = m[13], out[2] = m[14];
    return true;
}

bool GizmoPushblock_IsPushMaterial(uint8_t m) { return m < kMaterialCount && (gLayers[m].flags & kLayerPush) != 0; }

bool GizmoPushblock_SlipperySurface(int32_t surface, float* friction)
{
    if (surface < 0 || surface >= kTerrainCount)
        return false;
    *friction = gTerrain[surface].friction;
    return (gTerrain[surface].flags & kSurfaceSlippery) != 0;
}

float GizmoPushblock_Clock() { return gGameTimers.play.time; }

void GizmoPushblock_PlayLoop(int32_t sound, const float* position, float volume, uint32_t* handle)
{
    if (volume > 0.0f)
        GameSfx_PlayEx(sound, position, handle, 0);
}
