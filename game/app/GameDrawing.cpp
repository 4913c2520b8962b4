/*
 * Places and draws single scene objects: at a character's locator, in front of the camera, at a
 * transformed position or as target markers. The draw functions follow one path: find a valid
 * special by scene index, thing number or name, build a local 4x4 matrix with the position in
 * elements 12 to 14, then hand both to the special's plain or faded draw. Where a world or scene
 * may be null, the lookups fall back to the current world. Shared state steers some draws: the
 * current camera in ryFrameState, gAttachOneShot for attachments, and gScreenObjectRoll, which
 * must be set just before the screen object it is meant for.
 */
#include "game/app/GameDrawing.h"

#include "game/characters/CharacterBody.h"
#include "ry2api/ry3d/PC/ryrndr_pc.h"
#include "game/characters/CharacterDraw.h"
#include "game/characters/CharacterInstance.h"
#include "game/chartypes/CharRecords.h"
#include "game/levels/GameWorld.h"
#include "game/levels/SpecialNames.h"
#include "game/basics/GameAngles.h"
#include "game/basics/GameMaths.h"
#include "game/app/GameServices.h"
#include "game/app/PermResources.h"
#include "game/specials/KuboSpecial.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryspecial.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/rymathsconv.h"
#include "ry2api/rycore/rysettings.h"
#include "ry2api/rycore/rystring.h"
#include "ry2api/rycore/ryvideomodes.h"

#include <cmath>
#include <cstring>

namespace {

// A zero angle leaves the matrix untouched, and an axis other than 'x' or 'y' turns about z.
void RotateAxis(float* m, char axis, int32_t angle)
{
    if (angle == 0)
        return;
    switch (axis) {
    case 'x': RyMtxRotateX(m, angle); break;
    case 'y': RyMtxRotateY(m, angle); break;
    default: RyMtxRotateZ(m, angle); break;
    }
}

// Scale, then the ordered rotations, then the position.
void BuildPlaced(float* m, const float* scale, int32_t order, int32_t x, int32_t y, int32_t z, const float* position)
{
    RyMtxSetScale(m, scale);
    Matrix_RotateOrdered(m, order, x, y, z);
    RyMtxTranslate(m, position);
}

void SetPosition(float* m, const float* p)
{
    m[12] = p[0];
    m[13] = p[1];
    m[14] = p[2];
}

// Points into the live frame state, so the result follows whichever camera is current at the time
// of the call.
const float* CameraMatrix() { return ryFrameState.currentCamera.world; }

} // namespace

// An extra offset and scale for one attached object. Attach_ComputeMatrix applies it whenever its
// object number equals the one being placed, and leaves it set; -1 matches nothing.
AttachOneShot gAttachOneShot;

// Builds the matrix in a local copy and writes out only at the very end, so out may be the same
// memory as one of the inputs and stays unchanged when the result is false. That happens without
// joint matrices, without out, or when the character has no locatorA. The steps build on each
// other, from locator to blend, yaw, one-shot, object rotation, post matrix and scale, so their
// order is part of the result.
bool Attach_ComputeMatrix(const CharRecord* record, int32_t positionOnly, int32_t normalise, int32_t extraYaw,
                          int32_t object, int32_t locatorA, int32_t locatorB, const float* matrices,
                          const float* postMatrix, const float* objectMatrix, float scale, int32_t postMultiply,
                          float* out)
{
    const CharDefinition* definition = record ? record->definition : nullptr;
    if (!matrices || !out || !CharDef_HasLocator(definition, locatorA))
        return false;
    alignas(16) float m[16];
    const float* a = matrices + 16 * locatorA;
    // Position only starts without the locator's rotation, so normalise has no effect in this
    // branch.
    if (positionOnly) {
        RyMtxSetTranslation(m, a + 12);
    } else {
        for (int i = 0; i < 16; ++i)
            m[i] = a[i];
        if (normalise)
            for (int row = 0; row < 3; ++row)
                RyVecNormalise(m + 4 * row, m + 4 * row);
    }
    // With a second locator the result lies halfway between the two, in position and rotation: x
    // of 2 and 4 gives 3. The position is set after the slerp so that it is the plain midpoint. A
    // missing second locator leaves the first one in charge.
    if (locatorB >= 0 && CharDef_HasLocator(definition, locatorB)) {
        const float* b = matrices + 16 * locatorB;
        float mid[3];
        RyVecLerp(mid, b + 12, a + 12, 0.5f);
        Matrix_SlerpRotation(m, m, b, 0.5f);
        SetPosition(m, mid);
    }
    if (extraYaw)
        RyMtxPreRotateY(m, extraYaw);
    AttachOneShot& shot = gAttachOneShot;
    if (shot.object != -1 && shot.object == object) {
        RyMtxPreTranslate(m, shot.offset);
        RyMtxScale(m, shot.scale);
    }
    // Only the rotation part of the object matrix counts; the position is saved and put back so
    // the object stays at its locator.
    if (objectMatrix) {
        float position[3];
        RyMtxGetTranslation(m, position);
        RyMtxMul3x3(m, objectMatrix, m);
        SetPosition(m, position);
    }
    // The flag picks the side: a post matrix on the right acts after the placement built so far,
    // one on the left acts before it, within the attachment's own space.
    if (postMatrix) {
        if (postMultiply)
            RyMtxMul(m, m, postMatrix);
        else
            RyMtxMul(m, postMatrix, m);
    }
    if (scale != 1.0f)
        RyMtxScaleUniform(m, scale);
    for (int i = 0; i < 16; ++i)
        out[i] = m[i];
    return true;
}

// Each angle stays with its axis and order only decides the sequence: order 2 is "yzx", so y turns
// first, then z, then x. An order outside 0 to 3 leaves the matrix unrotated.
void Matrix_RotateOrdered(float* matrix, int32_t order, int32_t x, int32_t y, int32_t z)
{
    static const char kOrders[4][4] = {"xyz", "yxz", "yzx", "zxy"};
    if (order < 0 || order > 3)
        return;
    for (int i = 0; i < 3; ++i) {
        const char axis = kOrders[order][i];
        RotateAxis(matrix, axis, axis == 'x' ? x : axis == 'y' ? y : z);
    }
}

// Clears out before the lookup, so a caller that wants to keep an earlier special must look up
// into a copy.
bool Scene_GetSpecial(RyGScene* scene, int32_t index, RyHSpecial* out)
{
    *out = {};
    if (!scene && gCurrentWorld)
        scene = gCurrentWorld->levelScene;
    RySpecialFromIndex(out, scene, index);
    return RySpecialIsValid(out) != 0;
}

// Index -1 means there is nothing to draw and counts as success. An invalid special gives 0, and
// so does a scale that is zero on all three axes; one or two zero axes still draw.
int32_t Special_DrawTransformed(RyGScene* scene, int32_t index, const float* position, int32_t x, int32_t y,
                                int32_t z, float scaleX, float scaleY, float scaleZ, int32_t order, float opacity)
{
    if (index == -1)
        return 1;
    RyHSpecial special;
    if (!Scene_GetSpecial(scene, index, &special) || (scaleX == 0.0f && scaleY == 0.0f && scaleZ == 0.0f))
        return 0;
    alignas(16) float m[16];
    const float scale[3] = {scaleX, scaleY, scaleZ};
    BuildPlaced(m, scale, order, x, y, z, position);
    RySpecialDrawFaded(&special, m, opacity, nullptr);
    return 1;
}

int32_t Scene_DrawSpecial(RyGScene* scene, int32_t index, const float* matrix)
{
    if (index == -1)
        return 1;
    RyHSpecial special;
    if (!Scene_GetSpecial(scene, index, &special))
        return 0;
    // The copy gives the draw call a 16-byte aligned matrix whatever the alignment of the caller's
    // array.
    alignas(16) float m[16];
    for (int i = 0; i < 16; ++i)
        m[i] = matrix[i];
    RySpecialDraw(&special, m, nullptr);
    return 1;
}

namespace {
// Common gate for thing numbers: the number must lie within the special names, and the handle must
// be both resolved and valid. The pointer leads into the world's own handle table, so it must not
// be kept beyond that table.
const SpecialHandle* LoadedThing(const WorldInfo* world, int32_t thing)
{
    if (!world)
        world = gCurrentWorld;
    if (!world || !world->specialHandles || thing < 0 || thing >= SpecialNames_Count())
        return nullptr;
    const SpecialHandle* h = &world->specialHandles[thing];
    return h->resolved && RySpecialIsValid(&h->special) ? h : nullptr;
}
} // namespace

bool Game_ThingLoaded(const WorldInfo* world, int32_t thing) { return LoadedThing(world, thing) != nullptr; }

// Compares with the name stored in the loaded special, ignoring case. Things are tried in number
// order and the first match wins; out is written only on success.
bool Game_FindThingByName(const char* name, RyHSpecial* out)
{
    if (!name || !out)
        return false;
    const int32_t count = SpecialNames_Count();
    for (int32_t thing = 0; thing < count; ++thing) {
        const SpecialHandle* h = LoadedThing(nullptr, thing);
        const char* own = h ? RySpecialGetName(&h->special) : nullptr;
        if (own && RyStrICmp(own, name) == 0) {
            *out = h->special;
            return true;
        }
    }
    return false;
}

const RyHSpecial* Game_ThingObject(const WorldInfo* world, int32_t thing)
{
    const SpecialHandle* h = LoadedThing(world, thing);
    return h ? &h->special : nullptr;
}

// 255 is the byte's way of saying no thing, so it is never looked up.
const RyHSpecial* Thing_Lookup(uint8_t thing) { return thing == 255 ? nullptr : Game_ThingObject(nullptr, thing); }

bool Game_DrawThing(const WorldInfo* world, int32_t thing, const float* matrix)
{
    const SpecialHandle* h = LoadedThing(world, thing);
    if (!h || !matrix)
        return false;
    alignas(16) float m[16];
    for (int i = 0; i < 16; ++i)
        m[i] = matrix[i];
    RySpecialDraw(&h->special, m, nullptr);
    return true;
}

namespace {
// The special at the matrix, and its image in the character's reflection plane when mirrored.
void DrawWithImage(const CharacterInstance* c, const RyHSpecial* special, const float* m, int32_t mirror)
{
    RySpecialDraw(special, m, nullptr);
    alignas(16) float mirrored[16];
    // A failed mirror computation leaves just the plain draw.
    if (mirror && Matrix_MirrorAxis(m, c->mirrorAxis, c->reflectionPlane, kNoCoordinate, mirrored))
        RySpecialDraw(special, mirrored, nullptr);
}
} // namespace

// A thing number of 0 or more takes precedence over object. If that thing is not loaded nothing is
// drawn, and object is not used in its place.
void Game_DrawObjectMirrored(const WorldInfo* world, const CharacterInstance* c, int32_t thing,
                             const RyHSpecial* object, int32_t locator, const float* joints, int32_t mirror,
                             const float* extra, float scale)
{
    if (!c)
        return;
    const RyHSpecial* special = object;
    if (thing >= 0) {
        const SpecialHandle* h = LoadedThing(world, thing);
        if (!h)
            return;
        special = &h->special;
    }
    if (!special || !RySpecialIsValid(special))
        return;
    alignas(16) float m[16];
    // The thing number goes in as the object, which is how gAttachOneShot finds its target; a
    // thing of -1 never matches it. A scale of zero or less counts as 1.
    if (!Attach_ComputeMatrix(c->record, 0, 0, 0, thing, locator, -1, joints, extra, nullptr,
                              scale > 0.0f ? scale : 1.0f, 0, m))
        return;
    DrawWithImage(c, special, m, mirror);
}

// The character's own mirrorValid decides about the image here, not a parameter as in
// Game_DrawObjectMirrored.
void Game_DrawSpecialMirrored(const CharacterInstance* c, const RyHSpecial* special, const float* matrix)
{
    if (c && special && RySpecialIsValid(special))
        DrawWithImage(c, special, matrix, c->mirrorValid);
}

// A given matrix replaces the locator and joints entirely, but the character is still needed for
// its reflection plane. Gives 0 when the type has no record or the locator cannot be used,
// otherwise the model draw's own result.
int32_t Game_DrawCharTypeAtLocator(CharacterInstance* c, int32_t type, int32_t locator, const float* joints,
                                   CharInst* instance, const float* matrix, int32_t mirror, float scale,
                                   uint32_t layerMask)
{
    CharRecord* record = c && gCharTypeRecord ? gCharTypeRecord(type) : nullptr;
    if (!record)
        return 0;
    alignas(16) float m[16];
    if (matrix) {
        std::memcpy(m, matrix, sizeof m);
    } else {
        if (locator < 0 || locator >= 64 || !joints || !Character_HasLocator(c, locator))
            return 0;
        std::memcpy(m, joints + locator * 16, sizeof m);
    }
    // Scales the x, y and z parts of the three axis rows and skips elements 3, 7 and 11. Stopping
    // at 12 leaves the position alone, so at scale 2 the model doubles in size around its
    // attachment point.
    if (scale != 1.0f)
        for (int32_t i = 0; i < 12; ++i)
            if (i % 4 != 3)
                m[i] *= scale;
    alignas(16) float mirrored[16];
    // Mirroring the already scaled matrix keeps the image the same size as the model.
    const float* image =
        mirror && Matrix_MirrorAxis(m, c->mirrorAxis, c->reflectionPlane, kNoCoordinate, mirrored) ? mirrored : nullptr;
    return scale == 1.0f
               ? CharRecord_DrawModel(record, instance, m, nullptr, image, nullptr, nullptr, layerMask, 0, nullptr)
               : CharRecord_DrawModelTested(record, instance, m, nullptr, image, nullptr, nullptr, layerMask, 0,
                                            nullptr);
}

// The matrix is relative to the camera; multiplying by the camera's world matrix turns it into a
// world placement, so the object keeps its place in the view as the camera moves.
void Game_DrawCameraObject(const RyHSpecial* special, const float* matrix)
{
    if (!RySpecialIsValid(special) || !matrix)
        return;
    alignas(16) float m[16];
    RyMtxMul(m, matrix, CameraMatrix());
    RySpecialDraw(special, m, nullptr);
}

void Game_DrawCameraObjectAlpha(const RyHSpecial* special, const float* matrix, float opacity)
{
    // Written as a negated comparison so that a NaN opacity is rejected as well.
    if (!(opacity > 0.0f) || !RySpecialIsValid(special) || !matrix)
        return;
    alignas(16) float m[16];
    RyMtxMul(m, matrix, CameraMatrix());
    RySpecialDrawFaded(special, m, opacity, nullptr);
}

// A shift along the object's own z axis for the next Game_DrawScreenObject call, which sets it
// back to 0.
float gScreenObjectRoll = 0.0f;

namespace {

bool ScreenMatrix(float x, float y, float z, float sx, float sy, float sz, int32_t ax, int32_t ay, int32_t az,
                  const RyHSpecial* special, int32_t order, float* out)
{
    if (!RySpecialIsValid(special) || (sx == 0.0f && sy == 0.0f && sz == 0.0f))
        return false;
    const RYCAMERA& camera = ryFrameState.currentCamera;
    alignas(16) float m[16];
    const float scale[3] = {sx, sy, sz};
    // x and y are scaled by the camera's tangents while z is used as given: x of 0.5 with a
    // tangent of 0.8 lands 0.4 units from the camera's axis.
    const float place[3] = {x * camera.tangents[0], y * camera.tangents[1], z};
    BuildPlaced(m, scale, order, ax, ay, az, place);
    RyMtxMul(out, m, CameraMatrix());
    return true;
}

} // namespace

void Game_DrawScreenObject(float x, float y, float z, float sx, float sy, float sz, int32_t ax, int32_t ay, int32_t az,
                           const RyHSpecial* special, int32_t order)
{
    // Taken and cleared before the checks, so a draw that is refused does not pass its shift on to
    // the next object.
    const float roll = gScreenObjectRoll;
    gScreenObjectRoll = 0.0f;
    alignas(16) float m[16];
    if (!ScreenMatrix(x, y, z, sx, sy, sz, ax, ay, az, special, order, m))
        return;
    if (roll != 0.0f) {
        const float along[3] = {0.0f, 0.0f, roll};
        RyMtxPreTranslate(m, along);
    }
    RySpecialDraw(special, m, nullptr);
}

// Neither reads nor clears gScreenObjectRoll; a pending shift waits for the next
// Game_DrawScreenObject.
void Game_DrawScreenObjectAlpha(float x, float y, float z, float sx, float sy, float sz, int32_t ax, int32_t ay,
                                int32_t az, const RyHSpecial* special, int32_t order, float opacity)
{
    alignas(16) float m[16];
    if (!(opacity > 0.0f) || !ScreenMatrix(x, y, z, sx, sy, sz, ax, ay, az, special, order, m))
        return;
    RySpecialDrawFaded(special, m, opacity, nullptr);
}

float Game_DistanceFade(const float* point, float nearDistance, float farDistance, float value)
{
    if (!(value > 0.0f) || !point)
        return 0.0f;
    const float d = RyVecDist(point, CameraMatrix() + 12, nullptr);
    // Testing the far limit first also protects the division below: reaching it means near <= d <
    // far, so the divisor is above zero even if a caller passes equal limits. With near 10, far 20
    // and value 0.8, a distance of 15 gives 0.4.
    if (d >= farDistance)
        return 0.0f;
    if (d < nearDistance)
        return value;
    return value * (1.0f - (d - nearDistance) / (farDistance - nearDistance));
}

// The stored aspect is the inverse of the measured ratio: 1.6 gives 0.625, the same as setting 2.
// Only the current camera is changed, so call this again after another camera or setting takes
// over.
void Camera_SetAspect()
{
    float aspect = 0.75f;
    switch (RyEngineSettings.aspectRatio) {
    case 1: aspect = 0.5625f; break;
    case 2: aspect = 0.625f; break;
    case 3: {
        // A display that measured nothing keeps the square-pixel default.
        const float ratio = RyGetAspectRatio();
        if (ratio > 0.0f)
            aspect = 1.0f / ratio;
        break;
    }
    default: break;
    }
    ryFrameState.currentCamera.aspect = aspect;
}

void TargetMarkers_Draw(RyGScene* scene, const float* position, int32_t x, int32_t z, float opacity, float scale,
                        int32_t first, int32_t second)
{
    if (!position || position[1] == kNoCoordinate || !(scale > 0.0f))
        return;
    const TargetMarkers& t = gTargetMarkers;
    // A period of 0 holds the phase at 0, which gives a steady brightness of 0.8 times opacity.
    // Otherwise it swings between 0.6 and 1.0: a timer of 0.5 in a period of 2 is phase 0.25,
    // angle 16384, the peak of the sine.
    const float phase = t.pulsePeriod != 0.0f ? t.pulseTimer / t.pulsePeriod : 0.0f;
    const auto angle = static_cast<uint32_t>(RyTruncToInt64(phase * 65536.0f));
    const float brightness = (0.8f + 0.2f * Angle_Sin16(angle)) * opacity;
    const float uniform[3] = {scale, scale, scale};
    const int32_t indices[2] = {first, second};
    for (int i = 0; i < 2; ++i) {
        // Starts from the marker's stored special, which index -1 keeps. An index that finds
        // nothing skips this marker only, and the other one is still drawn.
        RyHSpecial special = t.markers[i].special;
        if (indices[i] != -1 && !Scene_GetSpecial(scene, indices[i], &special))
            continue;
        if (!RySpecialIsValid(&special))
            continue;
        alignas(16) float m[16];
        RyMtxSetIdentity(m);
        // The spin comes first so that the marker turns about its own y axis before z and x tilt
        // it.
        RotateAxis(m, 'y', t.markers[i].spin);
        RotateAxis(m, 'z', z);
        RotateAxis(m, 'x', x);
        if (scale != 1.0f)
            RyMtxScaleAxes(m, uniform);
        RyMtxTranslate(m, position);
        RySpecialDrawFaded(&special, m, brightness, nullptr);
    }
}

void Game_SetSpecialMatrix(WorldInfo*, const float* position, uint16_t yaw, uint16_t pitch, float scale, float factor,
                           KuboSpecial* special, int32_t)
{
    if (!special || !position)
        return;
    float m[16];
    RyMtxSetIdentity(m);
    RyMtxPreRotateY(m, yaw);
    RyMtxPreRotateX(m, pitch);
    RyMtxScaleUniform(m, scale * factor);
    // Written after the scaling, so scale and factor change the size but not the place.
    m[12] = position[0];
    m[13] = position[1];
    m[14] = position[2];
    special->SetMatrix(m);
}

// Needs an explicit world; null is refused instead of meaning the current one. True says the name
// was found, even if an alpha or scale of zero then draws nothing.
bool Game_DrawSceneSpecialAlpha(WorldInfo* world, const char* name, float x, float y, float z, float scale, float alpha)
{
    RyHSpecial special = {};
    if (!world || !world->levelScene || !name || !RySpecialFind(world->levelScene, &special, name))
        return false;
    Game_DrawScreenObjectAlpha(x, y, z, scale, scale, scale, 0, 0, 0, &special, 2, alpha);
    return true;
}
