/*
 * Throws beams from lamps and held hand mirrors, passes them on from receiver to receiver, hurts
 * characters in the way and draws the result. A gizmo owns one segment; a trace starts at the
 * thrower and joins the segments of the receivers it reaches through hit, source and owner.
 * PostUpdate first ages the segments of the last trace, which lights receivers and deals damage,
 * and then traces again if the thrower is marked or its path has changed. Code that moves or
 * switches a thrower therefore just marks its segment for a retrace. The character functions near
 * the end pick up, aim and put down a mirror, whose Lit bit means that it is held.
 */
#include "game/gizmos/GizmoLightBeam.h"

#include "game/gizmos/GizmoActiveVisibleProgress.h"
#include "game/gizmos/GizmoFile.h"
#include "game/gizmos/GizmoProgress.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/gizmos/LightBeamCharacter.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterTilt.h"
#include "game/characters/Players.h"
#include "game/gizmos/GizmoGround.h"
#include "game/hud/GameTimers.h"
#include "game/levels/GameWorld.h"
#include "game/specials/KuboSpecial.h"
#include "game/levels/LevelSets.h"
#include "game/levels/EffectSlots.h"
#include "game/app/GameDrawing.h"
#include "game/basics/GameMaths.h"
#include "game/sound/GameSfx.h"
#include "gameapi/framework/FrameworkWorldDraw.h"
#include "gameapi/keyword-files/EffectScript.h"
#include "gameapi/sound/SoundInterface.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryprim.h"
#include "game/basics/GameAngles.h"
#include "gameapi/kine/CollisionQueries.h"
#include "gameapi/effects/objects/part/ParticleSystem.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rymaths.h"
#include "gameapi/gui/GUIQuadVertex.h"

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

LightBeamIds gLightBeamIds = {};
// Entries may be null. An entry's index is also its player slot, which LightBeam_CharacterOf
// depends on.
LightBeamCharacter* gLightBeamCharacters[kLightCharacters] = {};
// While this is negative, ManagerOf finds no manager.
int32_t GizmoLightBeam_TypeId = -1;

namespace {
// The ground query's answer for no ground. It is compared for equality, so it has to match that
// value exactly.
constexpr float kNoGround = 2000000.0f;
constexpr float kThinCos = 0.9848152f; // cos 10 degrees
constexpr float kGroundProbe = 2.0f;
// A material's index here is its index in the manager: beams draw with 0, moon beams with 2.
const char* const kMaterialNames[3] = {"LightBeam1", "LightBeam2", "MoonBeam"};

float Dot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
void Sub(float* out, const float* a, const float* b)
{
    for (int32_t i = 0; i < 3; ++i)
        out[i] = a[i] - b[i];
}
void Normalise(float* v)
{
    // A zero vector is left as it is, which avoids a division by zero; callers then get a zero
    // direction.
    const float l = std::sqrt(Dot(v, v));
    if (l > 0.0f)
        for (int32_t i = 0; i < 3; ++i)
            v[i] /= l;
}
void Set3(float* v, float x, float y, float z)
{
    v[0] = x;
    v[1] = y;
    v[2] = z;
}

template <typename F>
void ForEachLight(GizmoManager* manager, F&& f)
{
    // The next gizmo is read after the callback returns, so a callback must not remove or delete
    // the gizmo it is given. Gizmos of other types are skipped by the cast.
    for (GizmoBase* g = manager->gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g))
        if (auto* l = dynamic_cast<GizmoLightBeam*>(g))
            f(l);
}

GizmoLightBeamManager* ManagerOf(WorldInfo* level)
{
    GizmoSys* sys = level ? GizmoWorld_GizmoSys(level) : nullptr;
    return sys && GizmoLightBeam_TypeId >= 0
               ? dynamic_cast<GizmoLightBeamManager*>(GizmoSys_GetManager(sys, GizmoLightBeam_TypeId))
               : nullptr;
}

bool Throws(const GizmoLightBeam* g) { return g->Kind() == kLightLamp || g->Kind() == kLightMirror; }
// A lamp that is not SourceOff, or a hand mirror that is held.
bool ThrowsBeam(const GizmoLightBeam* g)
{
    // For a mirror the Lit bit decides, so one that has been put down throws nothing even though
    // it is active.
    return g->Kind() == kLightMirror ? g->Has(kLightLit) : !g->Has(kLightSourceOff);
}

void Sound(int32_t id, const float* at, uint32_t* handle)
{
    if (gSoundSystem)
        GameSfx_PlayEx(id, at, handle, 0);
}

bool BuilderPlaying() { return gBuilderMode == 1; }

// The physics world's ray: true on a hit, with its distance and object.
bool CastRay(const float* start, const float* dir, float length, float* distance, intptr_t* object)
{
    // The query takes the full displacement and leaves in it the stretch up to the hit, so its
    // length afterwards is the distance.
    float displacement[3] = {dir[0] * length, dir[1] * length, dir[2] * length};
    if (!Collision_CastRay(start, displacement, 0.0f, 0.0f, 0, 0, 0xFFFFu))
        return false;
    *distance = std::sqrt(Dot(displacement, displacement));
    *object = Collision_GetLastHitObject();
    return true;
}

// The body a ray reports for the model; a model without a body matches no hit
// (a fixed wall reports -1 too).
intptr_t ModelObject(KuboSpecial* model)
{
    const intptr_t body = model ? reinterpret_cast<intptr_t>(model->GetEngineObject()) : 0;
    return body == 0 || body == -1 ? -2 : body;
}

// An instance of the level object of that name, through the level's special system.
KuboSpecial* InstanceModel(WorldInfo* level, const char* name)
{
    // Null comes back when the level, its special system or the named object is missing; the code
    // that places and shows models checks for that.
    if (!level || !level->specialSystem)
        return nullptr;
    KuboSpecial* model = KuboSpecial_FindByName(level->setList, level, name);
    return model ? SpecialSystem_GetInstance(level->specialSystem, model, nullptr, 0) : nullptr;
}

void ReleaseModel(KuboSpecial*& model)
{
    // The pointer is taken by reference and cleared at the end, so a second release does nothing.
    if (!model)
        return;
    model->ReleaseParts();
    model->ReleaseInstance();
    model = nullptr;
}

void StartSegment(GizmoLightBeam* g)
{
    // The segment's value has two meanings: the seconds left while waiting, the length reached
    // while growing. With a delay of 0.5 and a speed of 2, a beam 3 units long waits half a second
    // and then grows for 1.5. With neither it is full at once.
    if (g->startDelay > 0.0f) {
        g->segment.SetState(kLightWaiting);
        g->segment.value = g->startDelay;
    } else if (g->growSpeed > 0.0f) {
        g->segment.SetState(kLightGrowing);
        g->segment.value = 0.0f;
    } else {
        g->segment.SetState(kLightFull);
    }
}

// Receivers lit by the gizmo's beam lose the link and their light.
void DropChain(GizmoManager* manager, const GizmoLightBeam* g)
{
    if (!manager)
        return;
    // A trace writes its thrower into sourceLink of all receivers it reaches, not just the first,
    // so one pass over the list darkens the whole chain.
    ForEachLight(manager, [&](GizmoLightBeam* r) {
        if (r->sourceLink != g || r == g)
            return;
        r->sourceLink = nullptr;
        r->SetBit(kLightLit, false);
    });
}

void MarkAllThrowers(GizmoManager* manager)
{
    // Marks only; the traces themselves are made in PostUpdate.
    if (manager)
        ForEachLight(manager, [](GizmoLightBeam* l) {
            if (Throws(l))
                l->segment.SetRetrace(true);
        });
}

// What one stretch of beam from start along dir meets.
struct CastResult {
    // The defaults describe a beam that meets nothing and runs to its full reach.
    uint32_t kind = kLightHitNone;
    void* hit = nullptr;
    float length = kLightReach;
    float hitDir[3] = {};
};

// The receivers that are on, gathered once for all segments of a trace.
using Receivers = std::vector<GizmoLightBeam*>;
Receivers OnReceivers(GizmoManager* manager)
{
    Receivers out;
    if (manager)
        ForEachLight(manager, [&](GizmoLightBeam* r) {
            if (r->IsOn() && r->Kind() == kLightReceiver)
                out.push_back(r);
        });
    return out;
}

// Looks for the nearest receiver, then for a character nearer than that, and checks the winner for
// a wall in between. If nobody is left, a plain ray along the beam gives the length. A wall is not
// reported as a kind of its own: the kind stays none and the length falls short of kLightReach,
// which is how the drawing tells a stopped beam from a free one.
CastResult CastSegment(const Receivers& receivers, WorldInfo*, const GizmoLightBeam* owner, const float* start,
                       const float* dirIn, float width, bool holderBlocks, bool scorching)
{
    CastResult out;
    float dir[3] = {dirIn[0], dirIn[1], dirIn[2]};
    Normalise(dir);
    std::memcpy(out.hitDir, dir, sizeof dir);
    // Squared distance of the best candidate so far, starting at the reach so that anything
    // further is ignored.
    float best = kLightReach * kLightReach;
    GizmoLightBeam* receiver = nullptr;
    float receiverDir[3] = {};
    for (GizmoLightBeam* r : receivers) {
        // A beam leaving a receiver must not find that receiver again.
        if (r == owner)
            continue;
        float d[3];
        Sub(d, r->origin, start);
        const float dd = Dot(d, d);
        if (dd >= best)
            continue;
        const float along = Dot(d, dir);
        float n[3] = {d[0], d[1], d[2]};
        Normalise(n);
        // A beam with width takes receivers in front of it whose origin lies within that width of
        // its axis. A thin beam takes those within 10 degrees of its direction, so its tolerance
        // grows with distance: about 1.76 units to the side at 10 units along.
        if (width > 0.0f) {
            if (along <= 0.0f)
                continue;
            float side[3];
            for (int32_t i = 0; i < 3; ++i)
                side[i] = d[i] - dir[i] * along;
            if (Dot(side, side) > width * width)
                continue;
        } else if (Dot(n, dir) <= kThinCos) {
            continue;
        }
        // The face has to look against the beam, which gives a negative product. For rear-facing
        // receivers handlePoint holds the face direction, as ReceivingDirection sets it.
        if (Dot(n, r->Has(kLightRearFacing) ? r->handlePoint : r->aimDir) >= 0.0f)
            continue;
        best = dd;
        receiver = r;
        // The direction to the receiver's origin is kept, so the beam bends to meet its middle
        // instead of passing beside it.
        std::memcpy(receiverDir, n, sizeof n);
    }
    LightBeamCharacter* character = nullptr;
    float characterDir[3] = {};
    float characterLength = 0.0f;
    for (LightBeamCharacter* c : gLightBeamCharacters) {
        if (!c)
            continue;
        // A mirror's own holder does not block its beam. Holders of other mirrors block only where
        // the segment's owner asks for it.
        if (c->holdsMirror && (c->heldMirror == owner || !holderBlocks))
            continue;
        const float centre[3] = {c->position[0], c->position[1] + c->centreHeight, c->position[2]};
        float d[3];
        Sub(d, centre, start);
        const float along = Dot(d, dir);
        if (along <= 0.0f)
            continue;
        const float dd = Dot(d, d);
        // The expression below is r squared minus the squared distance of the centre from the
        // beam's axis, so it is positive when the beam passes through a sphere of radius r.
        // Scorching beams also take a near miss: with r = 0.5 the limit to the side grows from 0.5
        // to about 0.62, the root of 0.25 + 0.13.
        const float threshold = scorching ? -0.13f : 0.0f;
        const float r = c->centreHeight;
        if (along * along - (dd - r * r) <= threshold)
            continue;
        // The second sphere uses the body's radius plus the beam's width. Both tests must pass, so
        // the smaller of the two radii decides.
        const float wide = c->bodyRadius + width;
        if (along * along - (dd - wide * wide) <= threshold)
            continue;
        float n[3] = {d[0], d[1], d[2]};
        Normalise(n);
        float measure = dd;
        // A wide beam is measured to a point a quarter of the body radius before the centre, along
        // the line to the centre: with along = 4 and a radius of 0.4 that is 3.9 over the cosine.
        // The test for a tiny cosine avoids dividing by almost nothing.
        if (width > 0.0f) {
            const float cosine = Dot(dir, n);
            const float front = along - c->bodyRadius / 4.0f;
            measure = std::fabs(cosine) < 0.00001f ? (front < 0.0f ? 0.0f : front * front)
                                                  : (front / cosine) * (front / cosine);
        }
        if (measure < best) {
            best = measure;
            character = c;
            std::memcpy(characterDir, n, sizeof n);
            characterLength = along;
            // One candidate at most is left, so best belongs to the receiver whenever a receiver
            // survives. The square root taken from it below relies on this.
            receiver = nullptr;
        }
    }
    // A candidate behind a wall is dropped.
    if (receiver || character) {
        const float* towards = receiver ? receiverDir : characterDir;
        const float distance = receiver ? std::sqrt(best) : characterLength;
        float at = 0.0f;
        intptr_t object = -1;
        // The ray stops 0.25 short, so that what stands right at the candidate does not count as a
        // wall. A candidate nearer than that is accepted without a ray.
        const float reach = distance - 0.25f;
        if (reach > 0.0f && CastRay(start, towards, reach, &at, &object)) {
            // The receiver's own two models may lie in the ray's way and do not shadow it.
            const bool own = receiver && (object == ModelObject(receiver->baseModel) ||
                                          object == ModelObject(receiver->receiverModel));
            if (!own) {
                receiver = nullptr;
                character = nullptr;
            }
        }
        if (receiver) {
            out.kind = kLightHitReceiver;
            out.hit = receiver;
            out.length = distance;
            std::memcpy(out.hitDir, receiverDir, sizeof receiverDir);
            return out;
        }
        if (character) {
            out.kind = kLightHitCharacter;
            out.hit = character;
            out.length = distance;
            std::memcpy(out.hitDir, characterDir, sizeof characterDir);
            return out;
        }
    }
    float at = 0.0f;
    intptr_t object = -1;
    // Cast along the beam's original direction, also after a candidate was dropped for a wall, so
    // the length is right for the straight beam.
    if (CastRay(start, dir, kLightReach, &at, &object)) {
        out.length = at;
        // Obstacles have no burnable sort: a beam stops on whatever it hits, burning nothing.
    }
    return out;
}

// A segment's start: its owner's origin.
const float* SegmentStart(const LightSegment* s) { return s->owner ? s->owner->origin : nullptr; }

void ReceivingDirection(GizmoLightBeam* g)
{
    // For lamps and receivers handlePoint is a direction; for mirrors PlaceMirror stores a point
    // in the same field.
    Set3(g->handlePoint, 0.0f, 0.0f, 1.0f);
    if (g->Has(kLightRearFacing)) {
        RyVecRotateX(g->handlePoint, g->handlePoint, g->tiltX);
        RyVecRotateY(g->handlePoint, g->handlePoint, g->tiltY);
    }
}

// The head's placement: yaw, then pitch, then the gizmo's (or its object's) rotation, at the position.
void HeadMatrix(const GizmoLightBeam* g, float* placed)
{
    float m[16];
    // A gizmo riding on an object takes its turn from the object instead of its own angles.
    if (g->objectLink && (g->objectLink->linkFlags & kObjectLinkInUse)) {
        // The object's turn on the identity: the product reads the matrix it is given.
        RyMtxSetIdentity(m);
        GizmoBase::GetObjectMatrix(const_cast<GizmoLightBeam*>(g), m, nullptr, true);
    } else {
        Gizmo_MatrixFromAngles(m, g->angleX, g->angleY, g->AngleZ());
    }
    // RotationY(beamYaw) x RotationX(beamPitch): the yaw first, then the pitch.
    float head[16];
    RyMtxSetRotationY(head, g->beamYaw);
    RyMtxRotateX(head, g->beamPitch);
    std::memset(placed, 0, sizeof(float) * 16);
    // Head turn times gizmo turn, rotation only. The position is written afterwards and is not
    // rotated.
    for (int32_t r = 0; r < 3; ++r)
        for (int32_t c = 0; c < 3; ++c)
            placed[r * 4 + c] = head[r * 4] * m[c] + head[r * 4 + 1] * m[4 + c] + head[r * 4 + 2] * m[8 + c];
    placed[12] = g->position[0];
    placed[13] = g->position[1];
    placed[14] = g->position[2];
    placed[15] = 1.0f;
}

void PlaceHead(GizmoLightBeam* g)
{
    float placed[16];
    HeadMatrix(g, placed);
    // (0, 0, -1) through the head.
    for (int32_t i = 0; i < 3; ++i)
        g->aimDir[i] = -placed[8 + i];
    Normalise(g->aimDir);
    // The beam starts 0.1 units ahead of the position along the aim, so at position (0, 0, 0) with
    // aim (0, 0, -1) the origin is (0, 0, -0.1).
    for (int32_t i = 0; i < 3; ++i)
        g->origin[i] = g->position[i] + 0.1f * g->aimDir[i];
    for (KuboSpecial* model : {g->baseModel, g->receiverModel})
        if (model)
            model->SetMatrix(placed);
    ReceivingDirection(g);
}

void PlaceMirror(GizmoLightBeam* g)
{
    WorldInfo* level = GizmoManager_GetLevel(g->manager);
    std::memcpy(g->handlePoint, g->position, sizeof g->handlePoint);
    // The probe starts 0.2 above the position, so that a mirror lying exactly on the ground, or
    // slightly in it, still finds it.
    const float probe[3] = {g->position[0], g->position[1] + 0.2f, g->position[2]};
    uint16_t pitch = 0, roll = 0;
    const float ground =
        GizmoLightBeam_GroundHeight(level, probe, &pitch, &roll);
    const float rise = g->Has(kLightMoonBeam) ? 0.26f : 0.42f;
    // Without ground the mirror keeps its own height and its old tilt.
    if (ground != kNoGround) {
        g->handlePoint[1] = ground;
        g->tiltX = pitch;
        g->tiltY = roll;
    }
    // The origin is taken before handlePoint gets its small lift. With ground at 2.0 an ordinary
    // mirror throws from 2.42, and handlePoint, where the use marker is drawn, ends at 2.005.
    Set3(g->origin, g->handlePoint[0], g->handlePoint[1] + rise, g->handlePoint[2]);
    if (ground != kNoGround)
        g->handlePoint[1] += 0.005f;
}

void AimByYaw(GizmoLightBeam* g, float z, uint16_t yaw)
{
    // The aim is level, whatever the ground's tilt. A z of -1 with the mirror's angle and a z of 1
    // with that angle plus half a turn give the same direction; the held mirror uses the second
    // form.
    const float v[3] = {0.0f, 0.0f, z};
    RyVecRotateY(g->aimDir, v, yaw);
}
} // namespace

// ---- the gizmo ---------------------------------------------------------------

GizmoLightBeam::~GizmoLightBeam()
{
    ReleaseModel(baseModel);
    ReleaseModel(receiverModel);
}

uint32_t GizmoLightBeam::GetOutput(int32_t index, int32_t force)
{
    // Lamps have no output. For the other kinds a gizmo that is not on gives 0 unless force is
    // set.
    if (Kind() == kLightLamp || index != 0 || (!force && !IsOn()))
        return 0;
    return Has(kLightLit) ? 1 : 0;
}

const char* GizmoLightBeam::GetOutputName(int32_t index)
{
    return Kind() != kLightLamp && index == 0 ? "Got Beam" : nullptr;
}

uint32_t GizmoLightBeam::SetDisabled(int32_t value, int32_t query)
{
    const bool active = (flags & kGizmoActive) != 0;
    // The query answers whether the call would change anything: 1 for disabling an active gizmo or
    // enabling an inactive one, and nothing is written.
    if (query)
        return active ? (value ? 1 : 0) : (value ? 0 : 1);
    SetActive(value ? 0 : 1);
    return 1;
}

void GizmoLightBeam::Place()
{
    switch (Kind()) {
    case kLightMirror:
        PlaceMirror(this);
        break;
    // A passive gizmo has no head and no ground point to work out.
    case kLightPassive:
        break;
    default:
        PlaceHead(this);
        break;
    }
}

void GizmoLightBeam::SetActive(int32_t on)
{
    const bool wasActive = (flags & kGizmoActive) != 0;
    SetFlag(kGizmoActive, on);
    // Switching on a gizmo that is already on must not restart its beam. One that is fading out
    // does go on, and is relit.
    if (on && wasActive && fadeTimer <= 0.0f && IsOn())
        return;
    if (!IsOn()) {
        // The active flag has been cleared by now and is set again for the length of the fade,
        // because updating and drawing both need it. UpdateSegments clears it when the timer runs
        // out, at four a second, so after a quarter of a second.
        if (!on && Has(kLightFadeOff) && (flags & kGizmoVisible) && wasActive) {
            fadeTimer = 1.0f;
            flags |= kGizmoActive;
            return;
        }
        // Its beam goes out: whatever it lit goes dark with it.
        DropChain(manager, this);
        sourceLink = nullptr;
        SetBit(kLightLit, false);
        segment.SetState(kLightOff);
        return;
    }
    // What the gizmo had from an earlier beam is forgotten; a receiver becomes lit again when a
    // beam reaches it.
    sourceLink = nullptr;
    SetBit(kLightLit, false);
    fadeTimer = 0.0f;
    switch (Kind()) {
    case kLightLamp:
        if (!Has(kLightSourceOff)) {
            SetBit(kLightLit, true);
            StartSegment(this);
        }
        PlaceHead(this);
        break;
    case kLightReceiver:
        PlaceHead(this);
        break;
    case kLightMirror:
        PlaceMirror(this);
        if (!Has(kLightLit))
            AimByYaw(this, -1.0f, angleY);
        break;
    default:
        break;
    }
    // The origin or aim may be new, so the old chain no longer counts.
    segment.SetRetrace(true);
}

void GizmoLightBeam::SetVisible(int32_t on)
{
    const bool was = (flags & kGizmoVisible) != 0;
    SetFlag(kGizmoVisible, on);
    for (KuboSpecial* model : {baseModel, receiverModel})
        if (model)
            model->SetVisible(on && !Has(kLightHideModels));
    // A gizmo that appears may stand in a beam, so all throwers look again, not just this one.
    if (on && !was && (flags & kGizmoActive))
        MarkAllThrowers(manager);
}

void GizmoLightBeam::Reset(WorldInfo* level)
{
    // The models come first, because SetVisible and SetActive below show and place them.
    GizmoLightBeam_ResolveModels(this, level);
    fadeTimer = 0.0f;
    glow = 0.0f;
    std::memset(soundHandle, 0, sizeof soundHandle);
    // With the visible flag set beforehand, SetVisible sees no change and does not mark all the
    // level's throwers for each gizmo that is reset.
    flags |= kGizmoVisible;
    SetVisible(1);
    // Cleared so that SetActive does not take its early return for a gizmo that is already on.
    flags &= ~kGizmoActive;
    SetActive(1);
}

void GizmoLightBeam::OnPlacementChanged() { Place(); }

namespace {
// Flag bits as the file versions keep them.
uint32_t FlagsFromFile13(uint32_t f)
{
    // The low eight bits are the same in both layouts and the pairs are file bit, memory bit. File
    // word 0x2101 becomes 0x301: bit 0 stays, bit 8 moves to 9 and bit 13 moves to 8.
    uint32_t out = f & 0xFF;
    const int32_t map[7][2] = {{8, 9}, {9, 10}, {10, 11}, {11, 12}, {12, 13}, {13, 8}, {14, 16}};
    for (const auto& m : map)
        if (f & (1u << m[0]))
            out |= 1u << m[1];
    return out;
}
uint32_t FlagsToFile13(uint32_t flags)
{
    // The same table read the other way; the two must stay equal or saved flags come back changed.
    // Memory bits that are in neither the low byte nor the table are dropped.
    uint32_t out = flags & 0xFF;
    const int32_t map[7][2] = {{8, 9}, {9, 10}, {10, 11}, {11, 12}, {12, 13}, {13, 8}, {14, 16}};
    for (const auto& m : map)
        if (flags & (1u << m[1]))
            out |= 1u << m[0];
    return out;
}
} // namespace

bool GizmoLightBeam::LoadData(WorldInfo*, int32_t v)
{
    // Version 1 keeps name and position in the record itself. The return value tells the caller
    // which form was read: true from version 2 on.
    if (v < 2) {
        GizmoFile_ReadString(name);
        GizmoFile_ReadVec3(position);
    }
    if (v > 2) {
        angleX = GizmoFile_ReadU16();
        angleY = GizmoFile_ReadU16();
        StoreAngleZ(GizmoFile_ReadU16());
    } else {
        // Old records hold the yaw before the pitch and have no third angle.
        angleY = GizmoFile_ReadU16();
        angleX = GizmoFile_ReadU16();
    }
    beamPitch = GizmoFile_ReadU16();
    beamYaw = GizmoFile_ReadU16();
    if (v > 8) {
        tiltX = GizmoFile_ReadU16();
        tiltY = GizmoFile_ReadU16();
    } else {
        tiltX = tiltY = 0;
    }
    // Records without these fields get a beam that starts at once, is full length at once and is
    // thin.
    startDelay = growSpeed = beamWidth = 0.0f;
    if (v > 6) {
        startDelay = GizmoFile_ReadFloat();
        growSpeed = GizmoFile_ReadFloat();
    }
    if (v > 7)
        beamWidth = GizmoFile_ReadFloat();
    mirrorSize = v > 13 ? GizmoFile_ReadFloat() : 1.0f;
    uint32_t f = 0;
    if (v >= 13) {
        f = FlagsFromFile13(GizmoFile_ReadU16());
    } else if (v == 12) {
        const uint32_t w = GizmoFile_ReadU16();
        // Version 12 has no file bit for memory bit 8, so its upper five bits move up by one:
        // 0x0101 becomes 0x0201.
        f = (w & 0xFF) | (((w >> 8) & 0x1F) << 9);
    } else if (v == 11) {
        const uint32_t w = GizmoFile_ReadU16();
        // In version 11 bit 0 is stored inverted, bits 1 to 6 move to 2 to 7, and bits 7 to 11
        // move to 9 to 13. The word 0x83 gives 0x204, and 0 gives 1.
        f = ((w & 1) ? 0u : 1u) | (((w >> 1) & 0x3F) << 2) | (((w >> 7) & 0x1F) << 9);
    } else {
        // Older records hold one byte for each flag. The byte is read whether or not the flag is
        // set, so the order of the calls below is the file's layout and must not change.
        auto bit = [&](int32_t b) {
            if (GizmoFile_ReadU8())
                f |= 1u << b;
        };
        // Stored inverted: zero marks a receiver.
        if (GizmoFile_ReadU8() == 0)
            f |= kLightReceiver;
        bit(2);
        bit(3);
        if (v > 3) {
            bit(5);
            bit(6);
        } else {
            // Versions up to 3 have no byte for this flag and are read as having it set.
            f |= 1u << 5;
        }
        if (v > 4)
            bit(9);
        if (v < 6) {
            // The string is not used, but it has to be read so that the fields after it are found.
            char skipped[32];
            GizmoFile_ReadString(skipped);
        }
        if (v > 8) {
            bit(10);
            bit(11);
            bit(12);
        }
        if (v == 10)
            bit(7);
    }
    // Moon beams exist from version 13 on, so the bit is cleared whatever an older word produced.
    if (v < 13)
        f &= ~kLightMoonBeam;
    lightFlags = f;
    return v >= 2;
}

bool GizmoLightBeam::SaveData(WorldInfo*)
{
    // The order here is the one LoadData follows for versions above 13; a field added to one has
    // to be added to the other at the same place.
    GizmoFile_WriteU16(angleX);
    GizmoFile_WriteU16(angleY);
    GizmoFile_WriteU16(AngleZ());
    GizmoFile_WriteU16(beamPitch);
    GizmoFile_WriteU16(beamYaw);
    GizmoFile_WriteU16(tiltX);
    GizmoFile_WriteU16(tiltY);
    GizmoFile_WriteFloat(startDelay);
    GizmoFile_WriteFloat(growSpeed);
    GizmoFile_WriteFloat(beamWidth);
    GizmoFile_WriteFloat(mirrorSize);
    // Lit and ReachesGoal are run-time state.
    GizmoFile_WriteU16(static_cast<uint16_t>(FlagsToFile13(lightFlags & ~(kLightLit | kLightReachesGoal))));
    return true;
}

void GizmoLightBeam_ResolveModels(GizmoLightBeam* g, WorldInfo* level)
{
    if (!g)
        return;
    const uint32_t kind = g->Kind();
    // Can be called again at any time: a model that exists is kept, and one the kind has no use
    // for is released, so a gizmo whose kind has changed ends up with the right set. Lamps have
    // the base, receivers have both models, mirrors and passive gizmos have none.
    if ((kind == kLightLamp || kind == kLightReceiver) && !g->baseModel)
        g->baseModel = InstanceModel(level, "LightBase");
    if (kind == kLightReceiver && !g->receiverModel)
        g->receiverModel = InstanceModel(level, "LightReceiver");
    if (kind != kLightReceiver)
        ReleaseModel(g->receiverModel);
    if (kind == kLightMirror || kind == kLightPassive)
        ReleaseModel(g->baseModel);
}

// ---- tracing, growth and hits --------------------------------------------------

LightSegment* GizmoLightBeam_NextSegment(const LightSegment* s)
{
    if (!s || s->HitKind() != kLightHitReceiver || !s->hit)
        return nullptr;
    if (s->ChainEnd())
        return nullptr;
    auto* r = static_cast<GizmoLightBeam*>(s->hit);
    // A receiver has a single segment, which another thrower's trace may have taken over.
    // Comparing the sources ends the walk there instead of carrying on along the other beam.
    // Terminal receivers end it as well, since they pass nothing on.
    return r->segment.source == s->source && !r->Has(kLightTerminal) ? &r->segment : nullptr;
}

void* LightBeam_FollowHitChain(const LightSegment* s)
{
    // A chain has at most ten segments; a loop cannot run on for ever.
    for (int32_t step = 0; s && step <= kLightMaxSegments; ++step) {
        // The result is the character at the end of the chain, or null when the chain ends on
        // anything else.
        if (s->HitKind() == kLightHitCharacter)
            return s->hit;
        if (s->HitKind() != kLightHitReceiver)
            return nullptr;
        s = GizmoLightBeam_NextSegment(s);
    }
    return nullptr;
}

namespace {
void TraceChain(GizmoLightBeamManager* manager, WorldInfo* level, GizmoLightBeam* g);
} // namespace

void GizmoLightBeam_Trace(GizmoLightBeamManager* manager, WorldInfo* level, GizmoLightBeam* g)
{
    if (!manager || !g)
        return;
    // Looked up again here in case it was not found when the manager was created.
    if (!manager->materials[0])
        manager->materials[0] = GizmoLightBeam_FindMaterial(level, kMaterialNames[0]);
    // Receivers the new trace reaches again keep their light: a held mirror is
    // traced every frame, and its receivers would otherwise go dark each time.
    std::vector<GizmoLightBeam*> before;
    ForEachLight(manager, [&](GizmoLightBeam* r) {
        if (r != g && r->sourceLink == g) {
            // The links must be cleared before tracing, because TraceChain takes a receiver
            // already linked to this thrower for a loop. Old links would end the new chain at its
            // first receiver.
            r->sourceLink = nullptr;
            before.push_back(r);
        }
    });
    TraceChain(manager, level, g);
    // What the new trace did not reach goes dark; what it did reach has kept its Lit bit
    // throughout.
    for (GizmoLightBeam* r : before)
        if (r->sourceLink != g)
            r->SetBit(kLightLit, false);
}

namespace {
void TraceChain(GizmoLightBeamManager* manager, WorldInfo* level, GizmoLightBeam* g)
{
    const Receivers receivers = OnReceivers(manager);
    // The mark is cleared before the work, also for a gizmo that throws nothing, so the trace is
    // not repeated each frame without cause.
    g->segment.SetRetrace(false);
    g->segment.SetChainEnd(true);
    if (!ThrowsBeam(g)) {
        // No beam: its segment goes out, so that nothing is lit, hit or drawn by it.
        g->segment.SetState(kLightOff);
        g->segment.SetHitKind(kLightHitNone);
        g->segment.hit = nullptr;
        g->segment.length = 0.0f;
        return;
    }
    const float* start = g->origin;
    float dir[3] = {g->aimDir[0], g->aimDir[1], g->aimDir[2]};
    float width = g->beamWidth;
    bool holderBlocks = g->Has(kLightHolderBlocks);
    GizmoLightBeam* owner = g;
    LightSegment* s = &g->segment;
    for (int32_t count = 1;; ++count) {
        Normalise(dir);
        // The old result is read before it is overwritten; the growth decision below compares the
        // two.
        const uint32_t prevKind = s->HitKind();
        void* prevHit = s->hit;
        const float prevLength = s->length;
        // Width and blocking come from the segment's owner, but scorching comes from the thrower
        // and holds for the whole chain.
        const CastResult c = CastSegment(receivers, level, owner, start, dir, width, holderBlocks, g->Has(kLightScorching));
        s->SetHitKind(c.kind);
        std::memcpy(s->aim, dir, sizeof dir);
        std::memcpy(s->hitDir, c.hitDir, sizeof c.hitDir);
        s->length = c.length;
        s->source = g;
        s->owner = owner;
        s->hit = c.hit;
        s->SetChainEnd(true);
        const bool sameReceiver = c.kind == kLightHitReceiver && prevKind == kLightHitReceiver && prevHit == c.hit;
        // While the same receiver stays hit, small changes in length do not disturb the growth.
        if (!sameReceiver) {
            // A growing beam that has already passed its new end is full. A full one whose end has
            // moved away grows on from where it was: from 3 to 8 units at speed 2 takes 2.5
            // seconds. Without a growth speed it is at the new length at once.
            if (s->State() == kLightGrowing && s->value >= c.length) {
                s->SetState(kLightFull);
            } else if (s->State() == kLightFull && c.length > prevLength && owner->growSpeed > 0.0f) {
                s->SetState(kLightGrowing);
                s->value = prevLength;
            }
        }
        if (c.kind != kLightHitReceiver)
            return;
        auto* r = static_cast<GizmoLightBeam*>(c.hit);
        // Read before the link is written. True means this trace has been here already, and going
        // on would overwrite a segment that is in use further up the chain.
        const bool loop = r->sourceLink == g;
        r->sourceLink = g;
        // Its own segment is cut loose too, so that nothing left from an earlier beam is followed
        // from here.
        if (r->Has(kLightTerminal)) {
            r->segment.SetHitKind(kLightHitNone);
            r->segment.source = nullptr;
            return;
        }
        if (loop || count >= kLightMaxSegments)
            return;
        // Every step begins as the chain's end, and this is changed only once it is certain that
        // another segment follows.
        s->SetChainEnd(false);
        // The light has not arrived at the receiver yet, so its segment stays off until
        // UpdateSegments gets there.
        if (s->State() != kLightFull)
            r->segment.SetState(kLightOff);
        start = r->origin;
        width = r->beamWidth;
        holderBlocks = r->Has(kLightHolderBlocks);
        if (r->Has(kLightRedirect)) {
            std::memcpy(dir, r->aimDir, sizeof dir);
        } else {
            // A reflection about the receiver's aim. Light going (1, 0, 0) on to a face looking
            // (-0.71, 0, 0.71) leaves as (0, 0, 1). The bent direction to the receiver's middle is
            // used, not the original aim.
            const float* n = r->aimDir;
            const float vn = Dot(c.hitDir, n);
            for (int32_t i = 0; i < 3; ++i)
                dir[i] = c.hitDir[i] - 2.0f * vn * n[i];
        }
        owner = r;
        s = &r->segment;
    }
}
} // namespace

int32_t GizmoLightBeam_PathChanged(GizmoLightBeamManager* manager, GizmoLightBeam* g)
{
    if (!manager || !g)
        return 0;
    // Tests one segment of the chain in a call and moves on to the next for the following call, so
    // the cost in a frame stays at one cast however long the chain is. A change further along may
    // thus be noticed some frames late.
    LightSegment* chain[kLightMaxSegments];
    int32_t n = 0;
    for (LightSegment* s = &g->segment; s && n < kLightMaxSegments; s = GizmoLightBeam_NextSegment(s)) {
        chain[n++] = s;
        if (s->HitKind() == kLightHitReceiver && static_cast<GizmoLightBeam*>(s->hit)->Has(kLightTerminal))
            break;
    }
    const int32_t limit = g->segment.HitKind() == kLightHitReceiver ? kLightMaxSegments : 1;
    int32_t k = g->pathCounter & 0x3F;
    // The chain may have become shorter since the last call, so the counter goes back to the start
    // when it points past the end.
    if (k >= limit || k >= n)
        k = 0;
    LightSegment* s = chain[k];
    const GizmoLightBeam* owner = s->owner ? s->owner : g;
    const float* start = SegmentStart(s) ? SegmentStart(s) : g->origin;
    // A beam that ends on a receiver or character has two directions, the aim and the line to the
    // middle of what it hit. The calls switch between them.
    const bool alternate = (g->pathAlternate ^= 1) != 0;
    const bool endsOnSomething = s->HitKind() == kLightHitReceiver || s->HitKind() == kLightHitCharacter;
    const float* dir = endsOnSomething && alternate ? s->hitDir : s->aim;
    // The width, blocking and scorching values are chosen as in TraceChain; other values could
    // report a change where there is none.
    const CastResult c = CastSegment(OnReceivers(manager), GizmoManager_GetLevel(manager), owner, start, dir,
                                     owner->beamWidth, owner->Has(kLightHolderBlocks), g->Has(kLightScorching));
    g->pathCounter = static_cast<uint8_t>((k + 1) & 0x3F);
    if (c.kind == kLightHitCharacter && s->HitKind() != kLightHitCharacter)
        return 1;
    if (s->HitKind() == kLightHitCharacter && (c.kind != kLightHitCharacter || c.hit != s->hit))
        return 1;
    // A thousandth of a unit is allowed, so that rounding in the ray does not cause a new trace.
    if (c.kind != s->HitKind() || c.hit != s->hit || std::fabs(c.length - s->length) > 0.001f)
        return 1;
    return 0;
}

void GizmoLightBeam_UpdateSegments(GizmoLightBeamManager* manager, GizmoLightBeam* g, float dt)
{
    if (!g)
        return;
    if (g->fadeTimer > 0.0f) {
        // The fade starts at 1 and takes a quarter of a second. When it ends, the switching-off
        // that SetActive put off is done here.
        g->fadeTimer -= 4.0f * dt;
        if (g->fadeTimer <= 0.0f) {
            g->fadeTimer = 0.0f;
            g->flags &= ~kGizmoActive;
            DropChain(manager, g);
            g->sourceLink = nullptr;
            g->SetBit(kLightLit, false);
            g->segment.SetState(kLightOff);
            return;
        }
    }
    if (!(g->flags & kGizmoActive))
        return;
    // Worked out afresh each time, so it must not survive from the frame before.
    g->SetBit(kLightReachesGoal, false);
    // A lit gizmo whose segment was turned off starts its beam over, with delay and growth.
    if (g->Has(kLightLit) && g->segment.State() == kLightOff)
        StartSegment(g);
    // A mirror put down (or a lamp with no beam) lights and hits nothing, whatever its segment still holds.
    if (!ThrowsBeam(g))
        return;
    LightSegment* s = &g->segment;
    for (int32_t i = 0; i < kLightMaxSegments && s; ++i) {
        const GizmoLightBeam* owner = s->owner ? s->owner : g;
        if (s->State() == kLightWaiting) {
            s->value -= dt;
            // The wait also ends when the owner's delay has since been set to zero.
            if (s->value <= 0.0f || owner->startDelay <= 0.0f) {
                s->value = 0.0f;
                s->SetState(owner->growSpeed > 0.0f ? kLightGrowing : kLightFull);
            }
        } else if (s->State() == kLightGrowing) {
            s->value += owner->growSpeed * dt;
            if (s->value >= s->length || owner->growSpeed <= 0.0f)
                s->SetState(kLightFull);
        }
        const uint32_t kind = s->HitKind();
        if (s->State() == kLightWaiting || s->State() == kLightGrowing) {
            if (kind == kLightHitReceiver && static_cast<GizmoLightBeam*>(s->hit)->Has(kLightGoal))
                g->SetBit(kLightReachesGoal, true);
            // Nothing behind a segment that is still waiting or growing is touched, so the light
            // runs through the chain one stretch after another.
            return;
        }
        if (s->State() != kLightFull)
            return;
        if (kind == kLightHitReceiver) {
            auto* r = static_cast<GizmoLightBeam*>(s->hit);
            if (!r->Has(kLightLit)) {
                r->SetBit(kLightLit, true);
                // litOnce limits the sound to the first time the receiver is lit; later beams
                // light it silently.
                if (!r->litOnce) {
                    r->litOnce = 1;
                    Sound(kLightSoundLit, r->position, nullptr);
                }
            }
            LightSegment* next = GizmoLightBeam_NextSegment(s);
            // A segment that is off begins with its receiver's delay and is handled in the next
            // pass of this same loop. With no delay and no growth speed a whole chain can
            // therefore light in one call.
            if (next && next->State() == kLightOff) {
                next->SetState(kLightWaiting);
                next->value = r->startDelay;
            }
            s = next;
            continue;
        }
        if (kind == kLightHitCharacter) {
            auto* c = static_cast<LightBeamCharacter*>(s->hit);
            const bool scorching = g->Has(kLightScorching);
            const uint32_t damage = scorching ? kLightScorchDamage : kLightDamage;
            // The linked partner is hit along with the character and may be null. Scorching beams
            // spare whoever is in a barrel.
            for (LightBeamCharacter* victim : {c, c->linkedPartner}) {
                if (!victim || (scorching && victim->inBarrel))
                    continue;
                LightBeam_HitCharacter(victim, damage);
            }
            if (!c->hasAction && !c->lockFacing) {
                const float* from = SegmentStart(s) ? SegmentStart(s) : g->origin;
                const float dx = from[0] - c->position[0], dz = from[2] - c->position[2];
                // Turns the character towards the beam's start. Half a turn is 32768, so a beam
                // coming from the +x side gives atan2(1, 0) and a yaw of 16384.
                c->yaw = static_cast<uint16_t>(static_cast<int32_t>(std::atan2(dx, dz) * (32768.0f / 3.14159265f)));
            }
            Sound(kLightSoundHurt, c->position, nullptr);
            return;
        }
        // An obstacle hit burns nothing: obstacles have no burnable sort.
        return;
    }
}

void GizmoLightBeam_DrawBeam(GizmoLightBeamManager* manager, GizmoLightBeam* g)
{
    // Only lamps and mirrors are drawn from. Their receivers' stretches are drawn as part of the
    // thrower's chain.
    if (!manager || !g || !(g->flags & kGizmoActive) || !Throws(g) || BuilderPlaying())
        return;
    RYMTL* material = g->Has(kLightMoonBeam) ? manager->materials[2] : manager->materials[0];
    const float clock = GizmoLightBeam_Clock();
    // The brightness swings between 170 and 250, and a fade scales it down to nothing.
    float alpha = 210.0f + 40.0f * RySinAngle(static_cast<int32_t>(clock * 250.0f));
    if (g->fadeTimer > 0.0f)
        alpha *= g->fadeTimer;
    const uint32_t a = static_cast<uint32_t>(std::fmin(255.0f, std::fmax(0.0f, alpha)));
    const bool moon = g->Has(kLightMoonBeam);
    // The game keeps no moon colour: moon beams draw white too.
    const uint32_t rgb = 0xFFFFFF;
    const uint32_t colour = (a << 24) | rgb;
    const LightSegment* s = &g->segment;
    for (int32_t i = 0; i < kLightMaxSegments && s; ++i) {
        // A segment that is off or waiting has no light yet, and neither has anything after it.
        if (s->State() != kLightGrowing && s->State() != kLightFull)
            return;
        const float* from = SegmentStart(s) ? SegmentStart(s) : g->origin;
        const float length = s->State() == kLightGrowing ? std::fmin(s->value, s->length) : s->length;
        float to[3];
        // Drawn along hitDir, so the beam runs to the middle of the receiver, where the next
        // stretch starts.
        for (int32_t k = 0; k < 3; ++k)
            to[k] = from[k] + s->hitDir[k] * length;
        GizmoLightBeam_DrawQuad(from, to, 0.125f, colour, material);
        if (s->State() != kLightFull)
            return;
        // A length short of the reach with no hit means a wall, so end effects are shown there
        // too. A beam that fades out at full reach gets none.
        const bool stopped = s->HitKind() == kLightHitCharacter || s->HitKind() == kLightHitObstacle ||
                             (s->HitKind() == kLightHitNone && s->length < kLightReach);
        if (stopped) {
            GizmoLightBeam_BeamEnd(to, 0, 16, moon);
            GizmoLightBeam_BeamEnd(to, 1, 50, moon);
            if (s->tailLength > 0.0f) {
                float tail[3];
                for (int32_t k = 0; k < 3; ++k)
                    tail[k] = from[k] + s->hitDir[k] * (s->tailLength + 0.05f);
                GizmoLightBeam_BeamEnd(tail, 0, 16, moon);
                GizmoLightBeam_BeamEnd(tail, 1, 50, moon);
            }
        }
        s = GizmoLightBeam_NextSegment(s);
    }
}

void GizmoLightBeam_RetraceAll(WorldInfo* level) { MarkAllThrowers(ManagerOf(level)); }

GizmoLightBeam* GizmoLightBeam_FindNearest(GizmoManager* manager, const float* point, bool onOnly,
                                           float* outSquaredDistance)
{
    GizmoLightBeam* best = nullptr;
    // When nothing qualifies the result is null, and this starting value is what comes back as the
    // distance.
    float bestD = 1e9f;
    if (manager && point)
        ForEachLight(manager, [&](GizmoLightBeam* l) {
            if (onOnly && !l->IsOn())
                return;
            float d[3];
            Sub(d, l->position, point);
            const float dd = Dot(d, d);
            if (dd < bestD) {
                bestD = dd;
                best = l;
            }
        });
    if (outSquaredDistance)
        *outSquaredDistance = bestD;
    return best;
}

void GizmoLightBeam_DrawBeamQuad(const float* from, const float* to, float startWidth, float endWidth,
                                 uint32_t colour, float vStart, float vEnd, RYMTL* material)
{
    constexpr uint32_t kQuadFormat = 37; // position, colour, second colour, texture coordinates
    const float* eye = ryFrameState.currentCamera.world + 12;
    float along[3], view[3], side[3];
    Sub(along, to, from);
    for (int32_t k = 0; k < 3; ++k)
        view[k] = 0.5f * (from[k] + to[k]) - eye[k];
    // The cross product of the view line and the beam gives a side at right angles to both, so the
    // flat quad is turned towards the camera. Seen exactly end on, the side is zero and the quad
    // has no width.
    Set3(side, view[1] * along[2] - view[2] * along[1], view[2] * along[0] - view[0] * along[2],
         view[0] * along[1] - view[1] * along[0]);
    Normalise(side);
    float corners[4][3];
    for (int32_t k = 0; k < 3; ++k) {
        corners[0][k] = from[k] - side[k] * 0.5f * startWidth;
        corners[1][k] = from[k] + side[k] * 0.5f * startWidth;
        corners[2][k] = to[k] + side[k] * 0.5f * endWidth;
        corners[3][k] = to[k] - side[k] * 0.5f * endWidth;
    }
    const float u[4] = {0.0f, 1.0f, 1.0f, 0.0f}, v[4] = {vStart, vStart, vEnd, vEnd};
    RyPrimBegin(0, kQuadFormat, material, RyMtxIdentity, 6, 0, 0, nullptr);
    // After the begin: the batch decides whether colours are halved.
    const uint32_t stored = RyPrimColour(colour, g_PrimContext[0].halveColours);
    // Alpha is doubled and capped: 100 becomes 200, and anything from 128 up becomes 255.
    const uint32_t doubled = (colour >> 24) * 2;
    const uint8_t alpha = static_cast<uint8_t>(doubled > 255 ? 255 : doubled);
    // Two triangles sharing the diagonal from corner 0 to corner 2.
    for (int32_t i : {0, 1, 2, 0, 2, 3})
        GUIQuad_Corner(corners[i], stored, alpha, u[i], v[i]);
    RyPrimEnd(0);
}

namespace {
// A beam material: the level scene's object of that name, else the effects scene's.
RYMTL* FindMaterial(WorldInfo* level, const char* name)
{
    // The level's own object goes first, so a level can replace the common material. Null comes
    // back when neither scene has it.
    RYMTL* m = level ? EffectScene_FindSpecialPart(level->levelScene, name) : nullptr;
    return m ? m : EffectScene_FindSpecialPart(gEffectScripts ? gEffectScripts->scene : nullptr, name);
}

float GroundHeight(WorldInfo*, const float* point, uint16_t* pitch, uint16_t* roll)
{
    float normal[3] = {0.0f, 1.0f, 0.0f};
    const float h = Gizmo_GroundBelow(point, kGroundProbe, normal);
    // Without ground the angles are left untouched, so callers set them beforehand or check the
    // height first.
    if (h != kNoGround)
        Math_VecToAngles16Pitch(normal, pitch, roll);
    return h;
}
} // namespace

void GizmoLightBeam_DrawQuad(const float* from, const float* to, float width, uint32_t colour, RYMTL* material)
{
    // The texture runs from -10 to 1 over the whole length, so it is stretched on long beams and
    // squeezed on short ones.
    GizmoLightBeam_DrawBeamQuad(from, to, width, width, colour, -10.0f, 1.0f, material);
}

void GizmoLightBeam_BeamEnd(const float* at, int32_t effect, int32_t count, bool moon)
{
    static const char* const kKeys[2][2] = {{"GizLightBeam_LightBeam1", "GizLightBeam_LightBeam2"},
                                            {"GizLightBeam_MoonBeam1", "GizLightBeam_MoonBeam2"}};
    // An effect number other than 0 or 1 gives no slot, and with it no particles.
    const int32_t slot = effect == 0 || effect == 1 ? EffectSlot_FindByKey(kKeys[moon ? 1 : 0][effect]) : -1;
    const EffectRef ref = slot >= 0 && slot < kEffectSlots ? gEffectSlots[slot] : EffectRef{kEffectNone, 0};
    // References marked as VFX are not particle effects by index, so they are left out here.
    if (at && ref.index != kEffectNone && !(ref.flags & kEffectRefVfx))
        Particles_EmitAngled(ref.index, at, count, Game_FrameTime, 0, 0, nullptr);
}

// ---- the manager ---------------------------------------------------------------

GizmoManager* GizmoLightBeamManager_Create(WorldInfo* level)
{
    auto* m = new (std::nothrow) GizmoLightBeamManager();
    if (m)
        for (int32_t i = 0; i < 3; ++i)
            m->materials[i] = GizmoLightBeam_FindMaterial(level, kMaterialNames[i]);
    return m;
}

GizmoBase* GizmoLightBeamManager::NewGizmo(WorldInfo*, const float*, uint16_t)
{
    return new (std::nothrow) GizmoLightBeam();
}

GizmoBase* GizmoLightBeamManager::CloneGizmo(WorldInfo* level, GizmoBase* templateGizmo, const float* position,
                                             uint16_t, uint16_t angleY, uint16_t, int32_t)
{
    auto* from = dynamic_cast<GizmoLightBeam*>(templateGizmo);
    auto* g = dynamic_cast<GizmoLightBeam*>(CreateGizmo(this, level, position, angleY, 0));
    // If the template is of another type the new gizmo is returned with its defaults.
    if (!g || !from)
        return g;
    g->beamPitch = from->beamPitch;
    g->beamYaw = from->beamYaw;
    g->tiltX = from->tiltX;
    g->tiltY = from->tiltY;
    // The kind and option bits and the scorching bit are copied. Lit is taken out, so the copy of
    // a held mirror is not held itself.
    const uint32_t copied = 0x3FFFu | kLightScorching;
    g->lightFlags = (g->lightFlags & ~copied) | (from->lightFlags & copied & ~kLightLit);
    return g;
}

void GizmoLightBeamManager::PostUpdate(WorldInfo* level, float dt)
{
    const bool builder = BuilderPlaying();
    ForEachLight(this, [&](GizmoLightBeam* g) {
        // A fading gizmo is still updated when it is hidden, or its fade would never end.
        const bool fading = g->fadeTimer > 0.0f;
        if (!((g->flags & kGizmoVisible) || fading) || !(g->flags & kGizmoActive))
            return;
        if (g->objectLink && GizmoBase::UpdateObjectPosition(g)) {
            g->Place();
            // A moved thrower needs just its own trace. A moved receiver marks all throwers: those
            // later in this walk trace in the same frame, those already passed in the next.
            if (Throws(g))
                g->segment.SetRetrace(true);
            else // a moved receiver may now sit in any beam of the level
                GizmoLightBeam_RetraceAll(level);
        }
        if (g->Kind() == kLightLamp || (g->Kind() == kLightMirror && g->Has(kLightLit)))
            Sound(kLightSoundHum, g->position, g->soundHandle);
        // An unheld mirror glows for a character with the light ability, unless one of the first
        // two characters already has it as candidate. The glow moves by four a second towards its
        // target, so it takes a quarter of a second, and the min and max stop it from
        // overshooting.
        if (g->Kind() == kLightMirror) {
            float target = 0.0f;
            bool targeted = false;
            for (int32_t i = 0; i < 2; ++i)
                targeted |= gLightBeamCharacters[i] && gLightBeamCharacters[i]->useCandidate == g;
            if (!g->Has(kLightLit) && !targeted) {
                LightBeamCharacter* first = gLightBeamCharacters[0] ? gLightBeamCharacters[0] : gLightBeamCharacters[1];
                target = first && first->lightAbility ? 1.0f : 0.0f;
            }
            const float step = 4.0f * dt;
            g->glow = g->glow < target ? std::fmin(target, g->glow + step) : std::fmax(target, g->glow - step);
        }
        if (!Throws(g) || builder)
            return;
        // The segments age along the chain of the last trace before a new one is made. The active
        // flag is tested again afterwards, because a fade can end in this call.
        GizmoLightBeam_UpdateSegments(this, g, dt);
        if (!(g->flags & kGizmoActive))
            return;
        // The path test runs only for a beam that is thrown.
        if (g->segment.Retrace() || (ThrowsBeam(g) && GizmoLightBeam_PathChanged(this, g)))
            GizmoLightBeam_Trace(this, level, g);
    });
}

void GizmoLightBeamManager::Draw(WorldInfo*, float)
{
    ForEachLight(this, [&](GizmoLightBeam* g) {
        if (!(g->flags & kGizmoVisible) || (g->flags & kGizmoObjectsParam))
            return;
        if (!g->Has(kLightHideModels)) {
            // The use marker belongs to active mirrors and goes with the models, so hiding the
            // models hides it too. The beam is drawn either way.
            if (g->Kind() == kLightMirror && (g->flags & kGizmoActive))
                GizmoLightBeam_DrawUseMarker(g->handlePoint, g->tiltX, g->tiltY, g->mirrorSize);
            // The game keeps no lamp-head model, nor a mirror highlight model below.
        }
        GizmoLightBeam_DrawBeam(this, g);
    });
}

GizmoProgress* GizmoLightBeamManager::CreateProgress(WorldInfo*)
{
    int32_t n = 0;
    // Counted by the same walk that saving and loading use, so that entries and gizmos stay in
    // step.
    ForEachLight(this, [&](GizmoLightBeam*) { ++n; });
    return GizmoProgress_CreateActiveVisible(n);
}

void GizmoLightBeamManager::SaveProgress(WorldInfo*, GizmoProgress* progress)
{
    GizmoProgress_SaveActiveVisible(progress, [this](auto&& f) { ForEachLight(this, f); });
}

void GizmoLightBeamManager::LoadProgress(WorldInfo* level, GizmoProgress* progress)
{
    GizmoProgress_LoadActiveVisible(progress, level, [this](auto&& f) { ForEachLight(this, f); });
    // A gizmo whose loaded flags say hidden still has its models showing, so SetVisible is called
    // to bring them into line. Where the models are hidden by option there is nothing to do.
    ForEachLight(this, [](GizmoLightBeam* g) {
        if (!(g->flags & kGizmoVisible) && !g->Has(kLightHideModels))
            g->SetVisible(0);
    });
}

void GizmoLightBeamManager::PreloadSounds(WorldInfo* level, int32_t, int32_t, int32_t)
{
    if (!gizmos.count || !level)
        return;
    for (int32_t sound : {kLightSoundHum, kLightSoundLit, kLightSoundHurt}) {
        const int32_t sample = GameSfx_GetSoundId(sound);
        // A negative id means the sound has no sample, and there is nothing to preload.
        if (sample >= 0)
            LevelSfxList_Add(&level->levelSfx, nullptr, nullptr, sample);
    }
}

void GizmoLightBeamManager::OnGizmoRemoved(GizmoBase* gizmo)
{
    ForEachLight(this, [&](GizmoLightBeam* l) {
        if (l == gizmo)
            return;
        LightSegment& s = l->segment;
        // A segment naming the removed gizmo in any role loses its hit and is marked. The pointers
        // are cleared before the thrower is marked, so the mark goes to a thrower that remains and
        // not to the removed one.
        if (s.hit == gizmo || s.source == gizmo || s.owner == gizmo) {
            s.hit = nullptr;
            s.SetHitKind(kLightHitNone);
            if (s.source == gizmo)
                s.source = nullptr;
            if (s.owner == gizmo)
                s.owner = nullptr;
            s.SetRetrace(true);
            if (s.source)
                s.source->segment.SetRetrace(true);
        }
        // A receiver lit by the removed thrower goes dark at once.
        if (l->sourceLink == gizmo) {
            l->sourceLink = nullptr;
            l->SetBit(kLightLit, false);
        }
    });
    for (LightBeamCharacter* c : gLightBeamCharacters)
        if (c && (c->actionObject == gizmo || c->heldMirror == gizmo || c->useCandidate == gizmo)) {
            // With actionObject null, the next Character_LightBeamUpdate ends the character's
            // action.
            if (c->actionObject == gizmo)
                c->actionObject = nullptr;
            if (c->heldMirror == gizmo)
                c->heldMirror = nullptr;
            if (c->useCandidate == gizmo)
                c->useCandidate = nullptr;
        }
}

void GizmoLightBeam_ResetProgressDefaults(WorldInfo*, GizmoProgress* progress)
{
    if (!progress)
        return;
    // Entries may be null. The rest are set to 1, so gizmos without saved progress start out on
    // and showing.
    for (int32_t i = 0; i < progress->count; ++i)
        if (progress->items[i])
            progress->items[i]->SetAll(1);
}

void LightBeam_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor)
{
    GizmoTypes_Describe(descriptor, "LightBeam", "", GizmoLightBeamManager_Create);
    descriptor->hooks.resetProgress = GizmoLightBeam_ResetProgressDefaults;
    descriptor->hooks.flags = 0x69C0;
    GizmoLightBeam_TypeId = static_cast<int32_t>(typeIndex);
}

// ---- the hand-mirror action ----------------------------------------------------

namespace {
void EndAction(LightBeamCharacter* ch)
{
    // Clearing Lit stops the mirror from throwing, the mark lets the next trace turn its segment
    // off, and DropChain darkens its receivers without waiting for that. If the mirror has been
    // removed, only the character's own fields are left to clear.
    if (GizmoLightBeam* m = ch->actionObject) {
        m->SetBit(kLightLit, false);
        m->segment.SetRetrace(true);
        DropChain(m->manager, m);
    }
    ch->inLightBeam = false;
    ch->holdsMirror = false;
    ch->heldMirror = nullptr;
    ch->actionObject = nullptr;
}
} // namespace

void Character_StartLightBeamAction(WorldInfo* level, LightBeamCharacter* ch, GizmoLightBeam* mirror)
{
    if (!ch || !mirror)
        return;
    ch->inLightBeam = true;
    ch->holdsMirror = true;
    ch->heldMirror = mirror;
    ch->actionObject = mirror;
    ch->actionAnim = gLightBeamIds.animPose;
    ch->actionTimer = 0.0f;
    // The point Character_LightBeamMove draws the character to for as long as the mirror is held.
    std::memcpy(ch->actionPoint, mirror->handlePoint, sizeof ch->actionPoint);
    ch->turn = 0;
    // Half a turn from the mirror's angle. Together with a z of 1 in AimByYaw this keeps the
    // beam's resting direction, and the character's yaw and the beam then share one angle.
    ch->baseYaw = static_cast<uint16_t>(mirror->angleY - 32768);
    if (!ch->lockFacing)
        ch->yaw = ch->baseYaw;
    const bool wasLit = mirror->Has(kLightLit);
    mirror->SetBit(kLightLit, false);
    PlaceMirror(mirror);
    if (!wasLit)
        AimByYaw(mirror, -1.0f, mirror->angleY);
    // Set before the trace, because an unlit mirror throws nothing. Tracing here makes the beam's
    // path known at once and not a frame later.
    mirror->SetBit(kLightLit, true);
    mirror->segment.SetRetrace(true);
    if (GizmoLightBeamManager* m = ManagerOf(level))
        GizmoLightBeam_Trace(m, level, mirror);
}

void Character_StopLightBeamAction(LightBeamCharacter* ch)
{
    if (ch && ch->inLightBeam)
        EndAction(ch);
}

void Character_LightBeamUpdate(WorldInfo* level, LightBeamCharacter* ch, float dt)
{
    if (!ch)
        return;
    if (!ch->inLightBeam) {
        if (!ch->player || !ch->hasPoseAnim || !ch->inputRequest || !ch->actionAllowsUse || !ch->notUsingGizmo ||
            !ch->lightAbility)
            return;
        GizmoLightBeamManager* manager = ManagerOf(level);
        if (!manager)
            return;
        GizmoLightBeam* best = nullptr;
        float bestD = 1e9f;
        ForEachLight(manager, [&](GizmoLightBeam* m) {
            // A lit mirror is already in someone's hands.
            if (m->Kind() != kLightMirror || !m->IsOn() || m->Has(kLightLit))
                return;
            // Height is tested apart from the distance, which is measured on the flat, so a mirror
            // on another floor is not picked up.
            if (std::fabs(m->handlePoint[1] - ch->position[1]) > 0.2f)
                return;
            const float dx = m->handlePoint[0] - ch->centrePoint[0], dz = m->handlePoint[2] - ch->centrePoint[2];
            const float d = dx * dx + dz * dz;
            // The reach follows the mirror's size: 0.4 units at size 1, 0.6 at size 1.5.
            const float reach = 0.4f * m->mirrorSize;
            if (d <= reach * reach && d < bestD) {
                bestD = d;
                best = m;
            }
        });
        // Written also when it is null, so a character who walks away stops being the mirror's
        // candidate.
        ch->useCandidate = best;
        if (best && ch->dropPressed)
            Character_StartLightBeamAction(level, ch, best);
        return;
    }
    GizmoLightBeam* m = ch->actionObject;
    // The mirror is put down when it is gone, when its beam is on the way to a goal, or when the
    // character leaves the conditions for holding it.
    if (!m || ch->behindBoundary || m->Has(kLightReachesGoal) || ch->cutscene || ch->dropHeld || !ch->lightAbility) {
        EndAction(ch);
        Character_GlowLightBeamWand(ch);
        return;
    }
    Character_GlowLightBeamWand(ch);
    ch->actionTimer = std::fmin(1.0f, ch->actionTimer + dt);
    // For the first 0.7 seconds the beam keeps its starting direction and the stick is ignored.
    if (ch->actionTimer <= 0.7f)
        return;
    if (ch->stickInput) {
        // The cast to 16 signed bits takes the short way round: control 1000 against base 65000
        // gives 1536, not -64000.
        const int32_t wanted = static_cast<int16_t>(static_cast<uint16_t>(ch->controlYaw - ch->baseYaw));
        int32_t turn = static_cast<int16_t>(
            Angle_LerpFrameScaled(static_cast<uint16_t>(ch->turn), static_cast<uint16_t>(wanted), 1.5f));
        // At most a quarter turn to either side of the resting direction.
        turn = turn > 16384 ? 16384 : turn < -16384 ? -16384 : turn;
        ch->turn = static_cast<int16_t>(turn);
        // The turning animations play while more than 546, about three degrees, is left to go.
        // Nearer than that the character holds the pose.
        const int32_t left = wanted - turn;
        ch->actionAnim = left > 546 ? gLightBeamIds.animTurnLeft : left < -546 ? gLightBeamIds.animTurnRight
                                                                                 : gLightBeamIds.animPose;
    }
    AimByYaw(m, 1.0f, static_cast<uint16_t>(ch->baseYaw + ch->turn));
    // Marked on each frame of aiming, as the beam may have swung to something else.
    m->segment.SetRetrace(true);
}

int32_t Character_LightBeamMove(LightBeamCharacter* ch)
{
    if (!ch || ch->lockFacing)
        return 1;
    // The pull grows from 5 to 15 a second as the timer goes from 0 to 1. A character 0.2 units
    // off moves at 1 unit a second at first and at 3 in the end. The vertical speed is left alone.
    const float k = 10.0f * ch->actionTimer + 5.0f;
    ch->moveVelocity[0] = (ch->actionPoint[0] - ch->position[0]) * k;
    ch->moveVelocity[2] = (ch->actionPoint[2] - ch->position[2]) * k;
    return 1;
}

void Character_AimLightBeam(LightBeamCharacter* ch, const float* direction)
{
    if (!ch || !ch->actionObject || !direction)
        return;
    // Replaces the aim directly and leaves the turn as it was. Once the action is past its first
    // 0.7 seconds, Character_LightBeamUpdate writes the aim from the turn again.
    std::memcpy(ch->actionObject->aimDir, direction, sizeof ch->actionObject->aimDir);
    Normalise(ch->actionObject->aimDir);
    ch->actionObject->segment.SetRetrace(true);
}

void Character_SetLightBeamTurn(LightBeamCharacter* ch, int16_t, int16_t turn)
{
    if (!ch || !ch->actionObject)
        return;
    // Stored as well as applied, so later updates carry on from this turn. The quarter-turn limit
    // is not applied here.
    ch->turn = turn;
    AimByYaw(ch->actionObject, 1.0f, static_cast<uint16_t>(ch->baseYaw + turn));
    ch->actionObject->segment.SetRetrace(true);
}

// The game keeps no item glow, so the wand shows nothing of the beam.
void Character_GlowLightBeamWand(LightBeamCharacter*) {}

void LightBeam_DrawCharacter(LightBeamCharacter* character) { Character_GlowLightBeamWand(character); }

LightBeamCharacter* LightBeam_CharacterOf(const CharacterInstance* c)
{
    // The player slot and the character table share their index, so both limits apply. A null
    // instance gives null without looking at the slots, which may hold null too.
    for (int32_t i = 0; c && i < kMaxPlayers && i < kLightCharacters; ++i)
        if (PlayerSlots[i] == c)
            return gLightBeamCharacters[i];
    return nullptr;
}

RYMTL* GizmoLightBeam_FindMaterial(WorldInfo* level, const char* name)
{
    return FindMaterial(level, name);
}

float GizmoLightBeam_GroundHeight(WorldInfo* level, const float* point, uint16_t* pitch, uint16_t* roll)
{
    return GroundHeight(level, point, pitch, roll);
}

float GizmoLightBeam_Clock()
{
    return gGameTimers.play.time;
}

// The game's use marker, tilted, at full opacity and the mirror's size.
void GizmoLightBeam_DrawUseMarker(const float* at, uint16_t tiltX, uint16_t tiltY, float scale)
{
    TargetMarkers_Draw(nullptr, at, tiltX, tiltY, 1.0f, scale, -1, -1);
}
