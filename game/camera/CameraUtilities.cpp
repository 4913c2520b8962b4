/*
 * Projects world points, derives a lens's field of view and tests ground points against a game
 * camera. These work from the values passed in, plus the shared screen ratio for the lens. Two
 * further functions change shared state: one resets the current light record before setting the
 * lights again, the other builds the footprint system in bump-allocated memory and publishes it in
 * gFootMarks.
 */
#include "game/camera/CameraUtilities.h"

#include "game/characters/FootMarks.h"
#include "game/basics/PermBuffer.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/rylightset.h"
#include "ry2api/ry3d/ryspecial.h"
#include "ry2api/rycore/rymaths.h"

#include <new>

#include <cmath>

int32_t Camera_ProjectWorldPoint(const float* point, float radius, float* out, float* size, const RYCAMERA* camera)
{
    if (!point || !camera)
        return 0;
    float scratch[3];
    float* p = out ? out : scratch;
    float projected[3];
    // Written as a negated test so that a NaN depth is refused along with zero and negative ones,
    // before out is touched.
    if (!(RyVecTransformProject(projected, point, camera->viewProj) > 0.0f))
        return 0;
    p[0] = projected[0], p[1] = projected[1], p[2] = projected[2];
    if (size) {
        float side[3], q[3];
        RyVecMulAdd(side, point, camera->world, radius); // along the right axis
        RyVecTransformProject(q, side, camera->viewProj);
        *size = std::fabs(p[0] - q[0]) * 0.525f;
    }
    return 1;
}

float Camera_FovFromLens(CameraLens* lens, const RYCAMERA* camera)
{
    if (!lens)
        return 0.0f;
    if (lens->focalLength == 0.0f)
        lens->focalLength = 35.0f;
    const float f = lens->focalLength;
    const float a = camera && camera->aspect != 0.0f ? camera->aspect : 1.0f;
    const float s = ryFrameState.screenRatio;
    const float d = lens->fitMode < 2 ? a * lens->verticalAperture : lens->horizontalAperture * s * a;
    if (d == 0.0f)
        return 0.0f;
    // 12.7 is half an inch in millimetres, since the apertures are in inches. With f 35 and d 1.0
    // the result is 2 * atan(12.7 / 35), about 0.696 radians.
    return 2.0f * std::atan(12.7f / (f / d));
}

int32_t GameCam_IsPointOffScreenXZ(float x, float z, GameCamera* camera)
{
    const GameCamera* c = GameCam_Resolve(camera);
    if (!c)
        return 1;
    const float dx = x - c->eye[0], dz = z - c->eye[2];
    const float* forward = &c->axes[6];
    if (!(dx * forward[0] + dz * forward[2] > 0.0f))
        return 1;
    // Dropping the height and normalising makes the 7.5 limit a sideways distance along the
    // ground, not one shortened by camera roll.
    float r[3] = {c->axes[0], 0.0f, c->axes[2]};
    RyVecNormalise(r, r);
    return std::fabs(dx * r[0] + dz * r[2]) > 7.5f ? 1 : 0;
}

void GameCam_RefreshLighting()
{
    ryCurrentLights.flag = 1;
    ryCurrentLights.snapshot = nullptr;
    RyLightSetPositional(nullptr, nullptr);
}

FootMarkSystem* FootPrint_InitPerm(uint8_t** cursor, uint8_t* end, RyGScene* permanentScene)
{
    uint8_t* const* e = &end;
    void* block = Game_BumpAlloc(cursor, e, sizeof(FootMarkSystem));
    if (!block)
        return nullptr;
    auto* t = new (block) FootMarkSystem{};
    RyHSpecial special{};
    if (permanentScene && RySpecialFind(permanentScene, &special, "DefaultFootPrint")) {
        t->kinds[0] = {special, 0};
        t->kindCount = 1;
    }
    t->defaultKind = 0;
    gFootMarks = t;
    return t;
}
