/*
 * Paints a live view of the level onto the flat face of a level special. Once a level starts, a
 * painting owns a render target whose callback fills it: the callback switches to the picture's
 * camera, draws specials, characters and particles, then puts the game's camera back. The
 * manager's draw pass later hides the special and lays the target over its corners. File scope
 * state links these steps: the kept game camera, the mark that a picture is rendering, and a
 * rebuild request that the manager's draw clears. Helpers at the end map a world point onto the
 * picture and fire bolts out of it.
 */
#include "game/gizmos/GizmoPainting.h"

#include "game/gizmos/GizmoDeleteWhere.h"
#include "game/actions/ActionIds.h"
#include "game/actions/Bolts.h"
#include "game/characters/CharacterDraw.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/gizmos/GizmoCutscene.h"
#include "game/gizmos/GizmoFile.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/cutscenes/CutscenePlay.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/specials/KuboSpecial.h"
#include "game/transitions/ScreenFade.h"
#include "gameapi/effects/objects/part/ParticleSystem.h"
#include "gameapi/scene/SceneObject.h"
#include "ry2api/ry3d/rycamerapool.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryspecial.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/ry3d/ryrendertarget.h"
#include "ry2api/ry3d/ryscenequery.h"
#include "ry2api/ry3d/rytexture.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rymaths.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

// Stays -1 until Painting_Register stores the index it is given.
int32_t gGizmoPaintingType = -1;

namespace {
// The extents calls below go through s->object, so this test has to come first. WorldBox does not
// repeat it and relies on its caller.
bool HasEngineSpecial(const KuboSpecial* s) { return s->object && s->object->HasValidSpecial(); }

// The world corners of the special's local box.
void WorldBox(KuboSpecial* s, float corners[8][3])
{
    float lo[3], hi[3];
    RySpecialGetExtents(&s->object->drawn.special, lo, hi);
    float m[16];
    std::memcpy(m, s->GetMatrix(), sizeof m);
    // The bits of k pick the low or high side per axis: k = 5 is high x, low y, high z. Points are
    // row vectors, so the translation sits in m[12] to m[14].
    for (int k = 0; k < 8; ++k) {
        const float local[3] = {(k & 1) ? hi[0] : lo[0], (k & 2) ? hi[1] : lo[1], (k & 4) ? hi[2] : lo[2]};
        for (int i = 0; i < 3; ++i)
            corners[k][i] = local[0] * m[i] + local[1] * m[4 + i] + local[2] * m[8 + i] + m[12 + i];
    }
}

// The flat shape of the special: the face across its thinnest local axis, upright along y unless
// the shape lies flat, as bottom left, bottom right, top right, top left.
bool SpecialSurface(KuboSpecial* s, float corners[4][3])
{
    if (!HasEngineSpecial(s))
        return false;
    float lo[3], hi[3];
    RySpecialGetExtents(&s->object->drawn.special, lo, hi);
    // The strict comparison keeps the lower axis on a tie, so a cube counts as thin along x.
    int thin = 0;
    for (int i = 1; i < 3; ++i)
        if (hi[i] - lo[i] < hi[thin] - lo[thin])
            thin = i;
    // A box of 2 by 3 by 0.1 is thin along z, which gives across = x and up = y. One that is thin
    // along y lies flat, so z takes the part of up.
    const int across = thin == 0 ? 2 : 0, up = thin == 1 ? 2 : 1;
    float m[16];
    std::memcpy(m, s->GetMatrix(), sizeof m);
    const bool right[4] = {false, true, true, false}, top[4] = {false, false, true, true};
    for (int c = 0; c < 4; ++c) {
        float local[3];
        // The face runs through the middle of the thickness, not along the front or back side.
        local[thin] = 0.5f * (lo[thin] + hi[thin]);
        local[across] = right[c] ? hi[across] : lo[across];
        local[up] = top[c] ? hi[up] : lo[up];
        for (int i = 0; i < 3; ++i)
            corners[c][i] = local[0] * m[i] + local[1] * m[4 + i] + local[2] * m[8 + i] + m[12 + i];
    }
    return true;
}

// The centre and half the diagonal of the special's world bounding box.
bool SpecialSphere(KuboSpecial* s, float* centre, float* radius)
{
    // On false the centre and radius are left unwritten, so callers must test the result before
    // using them.
    if (!HasEngineSpecial(s))
        return false;
    float box[8][3];
    WorldBox(s, box);
    float lo[3], hi[3];
    for (int i = 0; i < 3; ++i) {
        lo[i] = hi[i] = box[0][i];
        for (int k = 1; k < 8; ++k) {
            lo[i] = std::min(lo[i], box[k][i]);
            hi[i] = std::max(hi[i], box[k][i]);
        }
    }
    // Sums the squares of the half sizes: a world box of 2 by 4 by 4 gives 1 + 4 + 4 = 9, hence a
    // radius of 3.
    float half = 0.0f;
    for (int i = 0; i < 3; ++i) {
        centre[i] = 0.5f * (lo[i] + hi[i]);
        half += 0.25f * (hi[i] - lo[i]) * (hi[i] - lo[i]);
    }
    *radius = std::sqrt(half);
    return true;
}

// The game's camera while a picture is rendered through the painting's; made current again after.
RYCAMERA gKeptCamera{};
// True between the first SetPaintingCamera and RestoreGameCamera, while gKeptCamera holds the
// camera to return to.
bool gCameraKept = false;

// Gives mirror pictures their starting values. GizmoPainting_MirrorCamera does not write farZ, so
// the far distance of a mirror is the one copied here.
void CurrentCamera(PaintingCamera* out)
{
    const RYCAMERA& c = ryFrameState.currentCamera;
    std::memcpy(out->view, c.world, sizeof out->view);
    out->fov = c.fov;
    out->aspect = c.aspect;
    out->nearZ = c.nearDist;
    out->farZ = c.farDist;
}

void SetPaintingCamera(const PaintingCamera& camera)
{
    // Keeps the camera just once per picture. A second call before the restore would otherwise
    // save the painting's own camera as the game's.
    if (!gCameraKept) {
        gKeptCamera = ryFrameState.currentCamera;
        gCameraKept = true;
    }
    // Starts from zero, so camera fields that PaintingCamera does not carry are cleared rather
    // than inherited from the game's camera.
    RYCAMERA c{};
    std::memcpy(c.world, camera.view, sizeof c.world);
    c.fov = camera.fov;
    c.aspect = camera.aspect;
    c.nearDist = camera.nearZ;
    c.farDist = camera.farZ;
    RyCameraSet(&ryFrameState, &c, 0);
}

void RestoreGameCamera()
{
    // Without a kept camera there is nothing to put back, so a call with no matching
    // SetPaintingCamera does nothing.
    if (!gCameraKept)
        return;
    gCameraKept = false;
    RYCAMERA c = gKeptCamera;
    RyCameraSet(&ryFrameState, &c, 0);
}

// The draw state's bit of a character its zone hides from the main view.
constexpr uint32_t kZoneCulled = 0x40000000;

} // namespace

// The characters in play in front of the picture's camera and inside its view, drawn into it.
void GizmoPainting_DrawCharacters(GizmoPainting*, const PaintingCamera& camera)
{
    // A reference to the frame state's current camera, so the sphere test below works against
    // whichever camera is set at the time. Call this between SetPaintingCamera and
    // RestoreGameCamera.
    const RYCAMERA& current = ryFrameState.currentCamera;
    for (int32_t i = 0; gCharacterInstances && i < gCharacterCount; ++i) {
        CharacterInstance* c = &gCharacterInstances[i];
        // Takes part only if the full set of kCharStateMask bits is present, the top byte of the
        // state is zero and the character is not in the taken over action.
        if ((c->stateFlags & kCharStateMask) != kCharStateMask || (c->stateFlags >> 24) != 0 ||
            c->typeBlock.action.id == kActionBeenTakenOver)
            continue;
        const float* eye = camera.view + 12;
        const float* forward = camera.view + 8;
        float ahead = 0.0f;
        for (int k = 0; k < 3; ++k)
            ahead += (c->position[k] - eye[k]) * forward[k];
        if (ahead <= 0.0f)
            continue;
        // The larger radius is used, so a character scaled below its base size is not culled too
        // early.
        const float radius = std::max(c->scaledRadius, c->baseRadius);
        if (RyViewCullSphere(&current, c->position, radius, nullptr))
            continue;
        // The main view's culling does not hold in the picture: drawn whatever the world's draw pass
        // decided, the not-visible bit given back afterwards.
        const uint32_t notVisible = c->sideFlags & kCharNotVisible;
        c->sideFlags &= ~kCharNotVisible;
        c->flags4532 &= ~kZoneCulled;
        Character_Draw(c);
        c->sideFlags |= notVisible;
    }
}

namespace {
// The level scene's "PaintingTEX" special shows the picture through its first part's material.
void BindMaterial(WorldInfo* level, GizmoPainting* p, int32_t useSceneMaterial)
{
    // The tests run left to right, so the scene is searched only when the painting asks for it and
    // has a texture to show. If one fails, the scene's material keeps its own texture.
    RyHSpecial s{};
    if (!useSceneMaterial || !level || !level->levelScene || !p || !p->target || !p->target->texture ||
        !RySpecialFind(level->levelScene, &s, "PaintingTEX"))
        return;
    if (RYMTL* m = RySpecialGetPart(&s, 0)) {
        m->textureId = p->target->texture->id;
        RyMtlUpdate(m);
    }
}

bool SpecialVisible(KuboSpecial* s) { return s->object && s->object->IsVisible() != 0; }

// Asks the engine special, while SpecialVisible asks the owning object. The picture filters on
// this one and then overrides the other.
bool SpecialShown(KuboSpecial* s) { return HasEngineSpecial(s) && RySpecialIsShown(&s->object->drawn.special) != 0; }

void DrawSpecial(KuboSpecial* s)
{
    if (s->object)
        s->object->Draw(nullptr, 0);
}

// The current effects' particles, and the world layers 1 and 0 when the painting asks for them.
void DrawParticles(int32_t layers)
{
    // Layer 1 goes before layer 0, and the effects' own particles come last whether or not the
    // layers were asked for.
    if (layers) {
        Particles_RenderLayer(0, 1);
        Particles_RenderLayer(0, 0);
    }
    Particles_RenderLayer2();
}

// The level record's special draw distance; 0 (unset) leaves the picture its 7.0.
float ViewDistance(WorldInfo* level)
{
    return level && level->level ? static_cast<float>(level->level->specialDrawDistance) : 0.0f;
}

int16_t FindZone(WorldInfo* level, const float* point)
{
    return static_cast<int16_t>(level && level->levelScene ? RySceneFindZone(level->levelScene, point) : -1);
}

// Every special of the level's special system, in list order.
template <typename Visit>
void ForEachSpecial(WorldInfo* level, Visit visit)
{
    if (!level || !level->specialSystem)
        return;
    for (KuboSpecial* s = level->specialSystem->specials.First(); s;) {
        // The next link is read before the visit, so a visitor may take the current special out of
        // the list.
        KuboSpecial* next = CSListHeader<KuboSpecial>::Next(s);
        visit(s);
        s = next;
    }
}

// The level's zone visibility table as the pickups read it: no table shows every zone.
bool ZoneVisible(WorldInfo* level, int16_t zone)
{
    // Once a table exists, a negative zone or one past its end counts as hidden. ZoneShown lets
    // negative zones through before asking here.
    return !level || !level->zoneVisibility ||
           (zone >= 0 && zone < level->zoneVisibilityCount && level->zoneVisibility[zone] != 0);
}
} // namespace

bool GizmoPainting_SpecialSphere(KuboSpecial* s, float* centre, float* radius) { return SpecialSphere(s, centre, radius); }
bool GizmoPainting_SpecialCorners(KuboSpecial* s, float corners[4][3]) { return SpecialSurface(s, corners); }

namespace {
// Makes GizmoPainting_UpdateNearby rebuild even when the eye has not moved. It stays set until
// GizmoPaintingManager::Draw, so paintings rendered before that draw see the same request.
bool gRebuildRequested = false;

float Dot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
void Sub(float* out, const float* a, const float* b)
{
    for (int i = 0; i < 3; ++i)
        out[i] = a[i] - b[i];
}
void Mid(float* out, const float* a, const float* b)
{
    for (int i = 0; i < 3; ++i)
        out[i] = 0.5f * (a[i] + b[i]);
}
float Length(const float* v) { return std::sqrt(Dot(v, v)); }
void Normalise(float* v)
{
    const float n = Length(v);
    // A zero vector is left as it is, which avoids a division by zero.
    if (n > 0.0f)
        for (int i = 0; i < 3; ++i)
            v[i] /= n;
}
void Cross(float* out, const float* a, const float* b)
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// Rows of a frame whose z axis is the unit direction z: x across it (level with the ground where it can be),
// y completing the frame; the translation row is at.
void FrameAlong(float* m, const float* z, const float* at)
{
    const float up[3] = {0.0f, 1.0f, 0.0f};
    float x[3], y[3];
    Cross(x, up, z);
    // Straight up or down, the cross product vanishes and x falls back to the world x axis. For z
    // = (0, 1, 0) the frame becomes x = (1, 0, 0) and y = (0, 0, -1).
    if (Length(x) == 0.0f)
        x[0] = 1.0f, x[1] = x[2] = 0.0f;
    Normalise(x);
    Cross(y, z, x);
    const float rows[16] = {x[0], x[1], x[2], 0, y[0], y[1], y[2], 0, z[0], z[1], z[2], 0, at[0], at[1], at[2], 1};
    std::memcpy(m, rows, sizeof rows);
}

// The angle at the eye between two points.
float AngleAt(const float* eye, const float* a, const float* b)
{
    float u[3], v[3];
    Sub(u, a, eye);
    Sub(v, b, eye);
    Normalise(u);
    Normalise(v);
    // Rounding can push the dot product of two unit vectors just past 1, where acos would return
    // NaN.
    return std::acos(std::clamp(Dot(u, v), -1.0f, 1.0f));
}

// Corners from the special, left and right swapped when the picture is flipped.
bool Corners(const GizmoPainting* p, float corners[4][3])
{
    if (!p->special || !SpecialSurface(p->special, corners))
        return false;
    // Swapping each left corner with its right one also reverses the winding, so a normal taken
    // from these corners points the other way.
    if (p->flip) {
        for (int i = 0; i < 3; ++i) {
            std::swap(corners[0][i], corners[1][i]);
            std::swap(corners[2][i], corners[3][i]);
        }
    }
    return true;
}

void ReadLongName(char* out, size_t size)
{
    std::memset(out, 0, size);
    const uint32_t n = GizmoFile_ReadU32();
    if (n == 0 || GizmoFile_Overrun())
        return;
    const auto left = GizmoFile_ReadLeft();
    // At most size - 1 bytes are taken, so the zeroed buffer keeps its terminator. A length of 100
    // read into 64 bytes takes 63 and skips 37, which leaves the reader at the next field.
    const int64_t take = std::min<int64_t>(std::min<int64_t>(n, static_cast<int64_t>(size) - 1), left);
    if (take > 0 && !GizmoFile_ReadBytes(out, static_cast<int32_t>(take)))
        std::memset(out, 0, size);
    if (static_cast<int64_t>(n) > take)
        GizmoFile_Skip(static_cast<int64_t>(n) - take);
}

// The next link is read after the visit, so the visitor must not delete or unlink the painting it
// is given. A null manager visits nothing.
template <typename Visit>
void ForEachPainting(GizmoManager* m, Visit visit)
{
    for (GizmoBase* g = m ? m->gizmos.First() : nullptr; g; g = CSListHeader<GizmoBase>::Next(g))
        if (auto* p = dynamic_cast<GizmoPainting*>(g))
            visit(p);
}

bool ZoneShown(WorldInfo* level, int16_t zone)
{
    // A negative zone means the point was found in no zone, and such a painting is shown whatever
    // the table says.
    return zone < 0 || ZoneVisible(level, zone);
}

void ReleaseTarget(GizmoPainting* p)
{
    RyRenderTargetRelease(p->target);
    // Shutdown and the destructor both come through here, and clearing the pointer keeps the
    // second from releasing the same target again.
    p->target = nullptr;
}

void DrawOne(WorldInfo* level, GizmoPainting* p)
{
    if (!(p->flags & kGizmoVisible) || !p->special || !p->target || !ZoneShown(level, p->zone))
        return;
    float corners[4][3];
    if (!Corners(p, corners))
        return;
    // The picture takes the place of the special, so the special itself is hidden. This waits
    // until the corners are known, so a painting that cannot be drawn keeps its special as it was.
    p->special->SetVisible(0);
    // The special's alpha still counts while it is hidden: it becomes the opacity of the picture,
    // so fading the special fades the painting.
    const float opacity = p->special->GetAlpha();
    if (p->quadMode)
        RyRenderTargetDrawMatrix(p->target, nullptr, corners, opacity, p->blend, p->flip ? 1 : 0);
    else
        RyRenderTargetDrawCorners(p->target, nullptr, corners, opacity, p->blend);
}
} // namespace

GizmoPainting::~GizmoPainting() { ReleaseTarget(this); }

void GizmoPainting::OnLevelStarted(int32_t)
{
    WorldInfo* level = GizmoManager_GetLevel(manager);
    nearbyValid = 0;
    // A target that survived from an earlier start is reused. If creation fails, target stays
    // null, and both rendering and drawing skip this painting.
    if (!target)
        target = RyRenderTargetCreate(1, kPaintingTargetSize, kPaintingTargetSize);
    if (target) {
        RyRenderTargetSetCallback(target, GizmoPainting_Render, this);
        BindMaterial(level, this, static_cast<int32_t>(paintingMaterial));
    }
    if (cutsceneName[0]) {
        GizmoManager* m = gGizmoCutsceneType >= 0 ? GizmoSys_GetManager(GizmoWorld_GizmoSys(level), gGizmoCutsceneType)
                                                  : nullptr;
        cutscene = m ? dynamic_cast<GizmoCutscene*>(GizmoManager::FindGizmo(m, cutsceneName)) : nullptr;
        // A linked cutscene gizmo gives the picture its playing clip's camera.
        if (cutscene)
            GizmoCutscene_PrepareForPicture(cutscene, 0);
        // The name is spent once it has been looked up. A later start then skips the search and
        // keeps the pointer, and SaveData takes the name from the gizmo instead.
        cutsceneName[0] = 0;
    }
    // Relies on position, which LoadData refreshed from the special through GetSurfacePosition.
    zone = FindZone(level, position);
}

void GizmoPainting::Shutdown()
{
    // The list holds plain pointers to the level's specials, so it is dropped here, and the
    // cleared flag forces a fresh search before its next use.
    nearby.clear();
    nearbyValid = 0;
    std::memset(lastViewPosition, 0, sizeof lastViewPosition);
    ReleaseTarget(this);
}

const float* GizmoPainting::GetSurfacePosition()
{
    // Follows the special if there is one. After it is forgotten, the last known position remains
    // in use.
    if (special)
        std::memcpy(position, special->GetMatrix() + 12, sizeof position);
    return position;
}

bool GizmoPainting::LoadData(WorldInfo* level, int32_t v)
{
    // The file holds three floats per row. The fourth column is filled in as 0, 0, 0, 1 to
    // complete the matrix.
    for (int row = 0; row < 4; ++row) {
        GizmoFile_ReadVec3(camera.view + 4 * row);
        camera.view[4 * row + 3] = row == 3 ? 1.0f : 0.0f;
    }
    camera.fov = GizmoFile_ReadFloat();
    ReadLongName(specialName, sizeof specialName);
    special = specialName[0] ? Gizmo_FindSpecialReported(level, specialName, GizmoWorld_GizmoSys(level), "Painting", name)
                             : nullptr;
    blend = GizmoFile_ReadU32();
    // Fields appear in the order of the version that added them, so the reads must stay in this
    // order. A field newer than the section keeps the value it already had.
    if (v >= 4)
        roll = GizmoFile_ReadU16();
    if (v >= 2)
        mirror = GizmoFile_ReadU32();
    if (v >= 3) {
        char text[32];
        if (GizmoFile_ReadString(text))
            std::memcpy(cutsceneName, text, sizeof cutsceneName);
    }
    if (v >= 5)
        fixedView = GizmoFile_ReadU32();
    if (v >= 6)
        flip = GizmoFile_ReadU32();
    if (v >= 7)
        quadMode = GizmoFile_ReadU32();
    if (v >= 8)
        paintingMaterial = GizmoFile_ReadU32();
    if (v >= 9)
        particles = GizmoFile_ReadU32();
    // Older sections kept a plain picture's mirroring in the blend word.
    if (v < 6 && !mirror) {
        // A version 5 section with blend 1 and no mirror thus loads as flip 1 and blend 0. Flip is
        // not read before version 6, so nothing is overwritten.
        flip = blend;
        blend = 0;
    }
    GetSurfacePosition();
    return true;
}

bool GizmoPainting::SaveData(WorldInfo*)
{
    // Writes the full newest layout whatever version was loaded. The order has to match LoadData
    // field by field.
    for (int row = 0; row < 4; ++row)
        GizmoFile_WriteVec3(camera.view + 4 * row);
    GizmoFile_WriteFloat(camera.fov);
    // The length leaves out the terminator, as ReadLongName supplies its own.
    const auto n = static_cast<uint32_t>(std::strlen(specialName));
    GizmoFile_WriteU32(n);
    GizmoFile_WriteBytes(specialName, static_cast<int32_t>(n));
    GizmoFile_WriteU32(blend);
    GizmoFile_WriteU16(roll);
    GizmoFile_WriteU32(mirror);
    GizmoFile_WriteString(cutscene ? cutscene->name : cutsceneName);
    // In the order LoadData reads them for versions 5 to 9.
    for (uint32_t word : {fixedView, flip, quadMode, paintingMaterial, particles})
        GizmoFile_WriteU32(word);
    return true;
}

void GizmoPainting_MirrorCamera(const GizmoPainting* p, const float* eye, const float corners[4][3], PaintingCamera* out)
{
    float e1[3], e2[3], n[3], toEye[3];
    Sub(e1, corners[1], corners[0]);
    Sub(e2, corners[3], corners[0]);
    Cross(n, e1, e2);
    Normalise(n);
    Sub(toEye, eye, corners[0]);
    if (Dot(n, toEye) < 0.0f)
        for (float& x : n)
            x = -x;
    // The distance from the eye to the painting's plane. With the plane at z = 0 and the eye at z
    // = 3, d is 3 and the reflected eye lands at z = 3 - 6 = -3.
    const float d = Dot(toEye, n);
    float reflected[3];
    for (int i = 0; i < 3; ++i)
        reflected[i] = eye[i] - 2.0f * d * n[i];
    // Look from the reflected eye at the painting: row vectors x, y, z (z points back to the eye).
    float z[3];
    Sub(z, reflected, p->position);
    Normalise(z);
    FrameAlong(out->view, z, reflected);
    float top[3], bottom[3], left[3], right[3];
    Mid(bottom, corners[0], corners[1]);
    Mid(top, corners[2], corners[3]);
    Mid(left, corners[0], corners[3]);
    Mid(right, corners[1], corners[2]);
    // The angle the painting's height fills as seen from the reflected eye, so the picture covers
    // the painting and little else. The limits keep the projection usable when the eye is very far
    // away or almost touching.
    out->fov = std::clamp(AngleAt(reflected, top, bottom), 0.05f, 3.0f);
    const float across = AngleAt(reflected, left, right);
    // Aspect here is height over width: 0.5 radians high and 1.0 across gives 0.5.
    out->aspect = across > 0.0f ? out->fov / across : 1.0f;
    float gap[3];
    Sub(gap, reflected, p->position);
    // Puts the near plane at the painting's distance, so what stands between the reflected eye and
    // the painting is cut away.
    out->nearZ = Length(gap);
}

bool GizmoPainting_UpdateNearby(WorldInfo* level, GizmoPainting* p, const float* at)
{
    float moved[3];
    Sub(moved, at, p->lastViewPosition);
    // Compares squared lengths: a move of 0.04 gives 0.0016, below 0.0025, and the list is kept.
    // The return value tells whether it was rebuilt.
    if (p->nearbyValid && !gRebuildRequested && Dot(moved, moved) <= 0.05f * 0.05f)
        return false;
    p->nearby.clear();
    struct Search {
        GizmoPainting* p;
        const float* at;
    } search{p, at};
    ForEachSpecial(level, [&search](KuboSpecial* s) {
        float centre[3], radius = 0.0f;
        if (!SpecialSphere(s, centre, &radius))
            return;
        float d[3];
        Sub(d, centre, search.at);
        // Uses camera.farZ, so the caller must set that first. The extra 0.05 matches the drift
        // allowed before a rebuild, which keeps the list complete while the eye moves that little.
        // With farZ 7 and radius 2, the reach is 9.05.
        const float reach = search.p->camera.farZ + 0.05f + radius;
        if (Dot(d, d) < reach * reach)
            search.p->nearby.push_back(s);
    });
    std::memcpy(p->lastViewPosition, at, 3 * sizeof(float));
    p->lastViewPosition[3] = 1.0f;
    p->nearbyValid = 1;
    return true;
}

void GizmoPainting_RequestRebuild() { gRebuildRequested = true; }

namespace {
bool gRendering = false;

// Marks the picture's rendering for its duration, whichever way it returns.
struct RenderingMark {
    RenderingMark() { gRendering = true; }
    ~RenderingMark() { gRendering = false; }
    RenderingMark(const RenderingMark&) = delete;
    RenderingMark& operator=(const RenderingMark&) = delete;
};
} // namespace

bool GizmoPainting_Rendering() { return gRendering; }

void GizmoPainting_Render(void* owner)
{
    const RenderingMark mark;
    // The owner is the painting that OnLevelStarted handed over together with this callback.
    auto* p = static_cast<GizmoPainting*>(owner);
    WorldInfo* level = GizmoWorld_CurrentLevel();
    if (!p || !level || !p->target || !p->special || !(p->flags & kGizmoVisible) || !ZoneShown(level, p->zone))
        return;
    // Leaves the target's content alone while the screen is mostly faded. This and the other early
    // returns come before SetPaintingCamera, so there is no camera to restore on those paths.
    if (ScreenFade_CurrentLevel() > 0.8f)
        return;
    float corners[4][3];
    if (!Corners(p, corners))
        return;
    if (p->mirror) {
        PaintingCamera eye;
        CurrentCamera(&eye);
        p->camera = eye;
        GizmoPainting_MirrorCamera(p, eye.view + 12, corners, &p->camera);
        SetPaintingCamera(p->camera);
        // A mirror moves with the viewer, so it goes through the whole special list instead of the
        // nearby one, and it does not force hidden objects on.
        ForEachSpecial(level, [](KuboSpecial* s) {
            if (SpecialShown(s))
                DrawSpecial(s);
        });
    } else {
        float matrix[16], focal = 0.0f, nearZ = 0.0f;
        // With fixedView set, or when the cutscene has no camera to give, the view already stored
        // in the painting is used.
        if (p->cutscene && !p->fixedView && GizmoCutscene_GetPictureCamera(p->cutscene, matrix, &focal, &nearZ)) {
            std::memcpy(p->camera.view, matrix, sizeof matrix);
            // A focal length of 12.7 gives 2 * atan(1), a field of view of 90 degrees. Zero or
            // less keeps the previous one.
            if (focal > 0.0f)
                p->camera.fov = 2.0f * std::atan(12.7f / focal);
            if (nearZ > 0.0f)
                p->camera.nearZ = nearZ;
        }
        float distance = ViewDistance(level);
        if (distance <= 0.0f)
            distance = 7.0f;
        // Keeps the far plane at least 1 beyond the near one: a distance of 7 with nearZ 10 gives
        // 11.
        p->camera.farZ = std::max(distance, p->camera.nearZ + 1.0f);
        float across[3], up[3];
        Sub(across, corners[1], corners[0]);
        Sub(up, corners[3], corners[0]);
        const float width = Length(across);
        // Height over width again, so a surface 4 wide and 3 high gives 0.75.
        p->camera.aspect = width > 0.0f ? Length(up) / width : 1.0f;
        // The roll turns a copy. Applied to the stored camera, it would add up with each picture
        // rendered.
        PaintingCamera shown = p->camera;
        if (p->roll)
            RyMtxPreRotateZ(shown.view, p->roll);
        SetPaintingCamera(shown);
        GizmoPainting_UpdateNearby(level, p, shown.view + 12);
        for (KuboSpecial* s : p->nearby) {
            if (!SpecialShown(s))
                continue;
            // Forced on for the picture only: a special the game hides stays hidden in the world.
            const bool wasVisible = SpecialVisible(s);
            s->SetVisible(1);
            DrawSpecial(s);
            if (!wasVisible)
                s->SetVisible(0);
        }
    }
    // Characters are left out while a cutscene is active or when the painting is linked to one.
    if (!p->cutscene && !Cutscene_IsActive())
        GizmoPainting_DrawCharacters(p, p->camera);
    DrawParticles(p->particles ? 1 : 0);
    RestoreGameCamera();
}

bool Painting_ProjectPoint(GizmoPainting* p, const float* point, float* out)
{
    float corners[4][3];
    if (!p || !Corners(p, corners))
        return false;
    // The point in the painting camera's axes, projected onto its picture.
    const float* m = p->camera.view;
    float d[3];
    Sub(d, point, m + 12);
    // The camera looks along its negative z axis, so the sign is turned to make z the depth in
    // front of it. Points at or behind the eye are refused, which also avoids dividing by zero
    // below.
    const float x = Dot(d, m), y = Dot(d, m + 4), z = -Dot(d, m + 8);
    if (z <= 0.0f)
        return false;
    const float halfHeight = std::tan(0.5f * p->camera.fov) * z;
    const float halfWidth = p->camera.aspect > 0.0f ? halfHeight / p->camera.aspect : halfHeight;
    // With a 90 degree view, depth 2 and aspect 0.5, the half height is 2 and the half width 4, so
    // x = 2 gives u = 0.75. Values outside 0 to 1 miss the picture.
    const float u = 0.5f + 0.5f * x / halfWidth, v = 0.5f + 0.5f * y / halfHeight;
    if (u < 0.0f || u > 1.0f || v < 0.0f || v > 1.0f)
        return false;
    // Goes along the bottom and top edges by u, then between them by v, so the result lies on the
    // painting's surface. On false, out is not written.
    for (int i = 0; i < 3; ++i) {
        const float bottom = corners[0][i] + (corners[1][i] - corners[0][i]) * u;
        const float top = corners[3][i] + (corners[2][i] - corners[3][i]) * u;
        out[i] = bottom + (top - bottom) * v;
    }
    return true;
}

void GizmoPainting_ForgetSpecial(GizmoManager* m, KuboSpecial* special)
{
    ForEachPainting(m, [&](GizmoPainting* p) {
        // Both the nearby list and the painting's own link are plain pointers that rendering
        // follows, so a special must be removed from both. A painting that loses its own special
        // is no longer drawn.
        p->nearby.erase(std::remove(p->nearby.begin(), p->nearby.end(), special), p->nearby.end());
        if (p->special == special)
            p->special = nullptr;
    });
}

void GizmoPainting_DrawAll(GizmoManager* m, WorldInfo* level)
{
    // Unlike the manager's Draw, this checks the fade and leaves the rebuild request pending.
    if (ScreenFade_CurrentLevel() > 0.8f)
        return;
    ForEachPainting(m, [&](GizmoPainting* p) { DrawOne(level, p); });
}

void GizmoPaintingManager::Draw(WorldInfo* level, float)
{
    ForEachPainting(this, [&](GizmoPainting* p) { DrawOne(level, p); });
    // Cleared after the paintings are drawn, so the request lasts until the end of this pass.
    gRebuildRequested = false;
}

void GizmoPaintingManager::SaveGizmos(WorldInfo* level, int32_t fileVersion)
{
    // Saving changes the live list: paintings without a special are deleted first and do not reach
    // the file.
    GizmoManager_DeleteWhere(this, [](GizmoBase* g) {
        auto* p = dynamic_cast<GizmoPainting*>(g);
        return p && !p->special;
    });
    GizmoManager::SaveGizmos(level, fileVersion);
}

GizmoBase* GizmoPaintingManager::NewGizmo(WorldInfo*, const float*, uint16_t)
{
    // Callers must expect null, both at the limit per level and when the allocation fails.
    if (gizmos.count >= static_cast<uint32_t>(kPaintingsPerLevel))
        return nullptr;
    return new (std::nothrow) GizmoPainting();
}

GizmoManager* GizmoPaintingManager_Create(WorldInfo*) { return new (std::nothrow) GizmoPaintingManager(); }

void Painting_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor)
{
    GizmoTypes_Describe(descriptor, "Painting", "", GizmoPaintingManager_Create);
    descriptor->spare = 0;
    descriptor->hooks.flags = 0xC0;
    gGizmoPaintingType = static_cast<int32_t>(typeIndex);
}

Bolt* Painting_ShootBoltFrom(GizmoPainting* p, const float* source, const float* target, int32_t boltType)
{
    if (!p || !target || boltType < 0)
        return nullptr;
    float start[3];
    // Starts where the source point appears on the picture. Without a source, or when it falls
    // outside the view, the bolt leaves from the painting's position.
    if (!source || !Painting_ProjectPoint(p, source, start))
        std::memcpy(start, p->position, sizeof start);
    float z[3];
    Sub(z, target, start);
    // A target exactly at the start point gives no direction, so no bolt is fired.
    if (Length(z) == 0.0f)
        return nullptr;
    Normalise(z);
    // Along the direction, from the start point moved 0.01 along it.
    const float from[3] = {start[0] + 0.01f * z[0], start[1] + 0.01f * z[1], start[2] + 0.01f * z[2]};
    float m[16];
    // One matrix serves both arguments of the call below: its z row points at the target and its
    // last row is the start position.
    FrameAlong(m, z, from);
    Bolt* b = Bolt_Fire(nullptr, m + 12, m, boltType, 0x800, 0);
    if (b)
        b->flags |= 0x10;
    return b;
}

Bolt* Painting_ShootBolt(GizmoPainting* p, const char* sourceName, const float* target, int32_t boltType)
{
    if (!p)
        return nullptr;
    WorldInfo* level = GizmoManager_GetLevel(p->manager);
    // A missing name or a special that is not found still fires, from the painting's own position.
    KuboSpecial* s = sourceName ? GizmoWorld_FindLevelSpecial(level, sourceName) : nullptr;
    if (s)
        return Painting_ShootBoltFrom(p, s->GetMatrix() + 12, target, boltType);
    return Painting_ShootBoltFrom(p, nullptr, target, boltType);
}
