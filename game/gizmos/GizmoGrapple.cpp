/*
 * Implements rope and bare-hook grapple points, from level data through frame updates to the
 * search that lets a character catch one. Loading fills the persistent fields, then Reset hangs
 * the hook through GizmoGrapple_Place, which probes the ground, fits the rope length to it and
 * lays out the rope points. LateUpdate then re-hangs attached hooks and moves the rope points, and
 * Draw reads the resulting state. Occupancy is not stored here: it is asked of
 * GrappleCharacter_Occupants whenever it is needed. Most free functions reach the manager through
 * GizmoGrapple_TypeId, so they find nothing until the type is registered.
 */
#include "game/gizmos/GizmoGrapple.h"
#include "game/basics/GameAngles.h"
#include "game/gizmos/GrappleCharacter.h"
#include "game/gizmos/GrappleRopeDraw.h"
#include "game/app/GameDrawing.h"

#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterTilt.h"
#include "game/gizmos/GizmoActiveVisibleProgress.h"
#include "game/gizmos/GizmoFile.h"
#include "game/gizmos/GizmoProgress.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GrappleRope.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/basics/GameMaths.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/rystring.h"
#include "game/gizmos/GizmoGameAnims.h"
#include "game/gizmos/GizmoGrappleAI.h"
#include "game/gizmos/GizmoLitDraw.h"
#include "game/specials/KuboSpecial.h"
#include "gameapi/kine/CollisionQueries.h"
#include "game/specials/SpecialHookup.h"

#include <cmath>
#include <cstring>
#include <new>

const float kGrappleHookOffset[3] = {0.0f, -0.023f, 0.169f};

int32_t GizmoGrapple_TypeId = -1;

namespace {
// One follow rate per rope point, from the point nearest the hook to the last. LateUpdate hands
// them to Vec3_LerpFrameScaled, so the count must stay equal to kGrappleRopeNodes.
constexpr float kRopeRates[kGrappleRopeNodes] = {24.0f, 12.0f, 8.0f, 6.0f, 4.5f, 3.0f};
constexpr float kProbeLength = 100.0f;

template <typename F>
void ForEachGrapple(GizmoManager* manager, F&& f)
{
    GizmoManager_ForEachOf<GizmoGrapple>(manager, f);
}

int32_t CountGrapples(GizmoManager* manager)
{
    int32_t n = 0;
    ForEachGrapple(manager, [&](GizmoGrapple*) { ++n; });
    return n;
}

// Returns null when the allocation fails. Either special may be missing from a level, which is why
// the drawing code tests each pointer before use.
GizmoManager* MakeManager(WorldInfo* level)
{
    auto* m = new (std::nothrow) GizmoGrappleManager();
    if (m) {
        m->floatSpecial = SpecialSystem_FindSpecial(Specials_OfLevel(level), "GrappleFloat", 0);
        m->propSpecial = SpecialSystem_FindSpecial(Specials_OfLevel(level), "GrappleProp", 0);
    }
    return m;
}

// Works from hookPoint, so that must be set first. On a miss only the height is replaced, by the
// kGrappleNoGround marker; the ground angles keep their earlier values.
void ProbeGround(GizmoGrapple* g)
{
    float dy = 0.0f;
    float normal[3] = {0.0f, 1.0f, 0.0f};
    if (!GizmoGrapple_CastDown(g->hookPoint, kProbeLength, &dy, normal)) {
        g->groundPoint[1] = kGrappleNoGround;
        return;
    }
    // The offset is negative and the small lift keeps the point just above the surface: a hook at
    // 5.0 with a hit 3.0 below gives 5.0 - 3.0 + 0.005 = 2.005.
    g->groundPoint[1] = g->hookPoint[1] + dy + 0.005f;
    Math_VecToAngles16Pitch(normal, &g->groundPitch, &g->groundRoll);
}

// The exact float comparison works because the marker is stored unchanged from the constant, never
// computed.
bool GroundKnown(const GizmoGrapple* g) { return g->groundPoint[1] != kGrappleNoGround; }

float Length(const float* a, const float* b)
{
    const float d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}
} // namespace

uint32_t GizmoGrapple::GetOutput(int32_t index, int32_t)
{
    // An inactive grapple reports 0 on every output, without asking for its occupants.
    if (!IsOn())
        return 0;
    if (index == 1 || index == 2)
        return GizmoGrapple_Occupants(this, nullptr) > 0 ? 1 : 0;
    return 1;
}

const char* GizmoGrapple::GetOutputName(int32_t index)
{
    static const char* const kNames[] = {"Active", "Occupied", "Occupied By 2"};
    return index >= 0 && index < 3 ? kNames[index] : nullptr;
}

// Switching on restarts the one-second delay even if the grapple was already active. LateUpdate
// counts it down, and only while the grapple is on.
void GizmoGrapple::SetActive(int32_t on)
{
    SetFlag(kGizmoActive, on);
    if (flags & kGizmoActive)
        regrabDelay = 1.0f;
}

void GizmoGrapple_Place(GizmoGrapple* g, const float* position, int32_t, const float* offset)
{
    if (!g || !position)
        return;
    // The hook is worked out in a local before any field is written, so a caller may pass the
    // gizmo's own position.
    float hook[3] = {position[0], position[1], position[2]};
    if (offset) {
        float v[3];
        // The offset is tilted about X first and then turned about Y. Rotations do not commute, so
        // swapping the two would move the hook of any gizmo that has both angles.
        RyVecRotateX(v, offset, g->angleX);
        RyVecRotateY(v, v, g->angleY);
        for (int32_t k = 0; k < 3; ++k)
            hook[k] = v[k] + position[k];
    }
    for (int32_t k = 0; k < 3; ++k) {
        g->position[k] = position[k];
        g->hookPoint[k] = hook[k];
        g->ropeTop[k] = hook[k];
    }
    // ropeTop sits 0.1 below the hook and is the upper height limit for a normal catch in
    // GizmoGrapple_FindForCharacter.
    g->ropeTop[1] -= 0.1f;
    g->groundPoint[0] = hook[0];
    g->groundPoint[2] = hook[2];
    // The probe comes last because it starts from the hookPoint stored above.
    ProbeGround(g);
}

void GizmoGrapple::Reset(WorldInfo*)
{
    // The game installs no placing veto: hooks are placed at every reset.
    // The level records have no grapple-level flag: hooks are placed with the hook offset.
    const bool grappleLevel = false;
    const float at[3] = {position[0], position[1], position[2]};
    // Only fixed, non-whip hooks get the offset; dynamic and whip hooks hang exactly at the
    // position. Dynamic() has to be read here, before the dynamic byte is cleared near the end of
    // Reset.
    GizmoGrapple_Place(this, at, 0, !Dynamic() && !WhipHook() && !grappleLevel ? kGrappleHookOffset : nullptr);
    if (WhipHook() && ropeLength > kGrappleMaxWhip)
        ropeLength = kGrappleMaxWhip;
    float l = ropeLength;
    // Keeps the rope end 0.1 above the ground, but never shorter than kGrappleMinRope. With the
    // hook at 3.0, ground at 1.5 and a length of 2.0, the room is 1.4 and the rope becomes 1.4.
    // With room for only 0.4 it becomes 0.7 and reaches below that margin. The shortened value
    // replaces ropeLength, so later saves and steps start from it.
    if (GroundKnown(this) && hookPoint[1] - (groundPoint[1] + 0.1f) < l) {
        l = hookPoint[1] - (groundPoint[1] + 0.1f);
        if (l < kGrappleMinRope)
            l = kGrappleMinRope;
        ropeLength = l;
    }
    // Points are spaced evenly from one step below the hook to the rope end: a length of 1.2 gives
    // steps of 0.2, with the sixth point 1.2 down. Positions and targets start equal, so the rope
    // begins at rest.
    const float s = l / kGrappleRopeNodes;
    for (int32_t k = 0; k < kGrappleRopeNodes; ++k) {
        for (int32_t c = 0; c < 3; ++c)
            ropeTargets[k][c] = ropeNodes[k].position[c] = hookPoint[c];
        ropeTargets[k][1] = ropeNodes[k].position[1] = hookPoint[1] - s * static_cast<float>(k + 1);
        ropeNodes[k].colour = 0xFFFFFFFF;
    }
    flags |= kGizmoVisible | kGizmoActive;
    grappleFlags &= ~kGrappleDynamicMask;
    regrabDelay = 0.0f;
    resetWord = 0;
}

// Reads fields in file order, each behind the section version that introduced it. A read must
// happen only when its bytes exist, or every later field shifts; older data gets a default
// instead. SaveData has to keep the same order as the newest path here.
bool GizmoGrapple::LoadData(WorldInfo* level, int32_t v)
{
    // Older data holds a fixed 16-byte name that may fill the whole field, so the last byte is
    // forced to zero.
    if (v < 12) {
        GizmoFile_ReadBytes(name, 16);
        name[15] = 0;
    } else {
        GizmoFile_ReadString(name);
    }
    GizmoFile_ReadVec3(position);
    // This value is read and dropped purely to keep the file position right for the angle that
    // follows.
    if (v < 2)
        (void)GizmoFile_ReadU16();
    angleY = GizmoFile_ReadU16();
    swingFactor = v >= 3 ? GizmoFile_ReadFloat() : 1.0f;
    SetFlagBit(kGrappleHasRope, false);
    ropeLength = 2.0f;
    if (v >= 4) {
        SetFlagBit(kGrappleHasRope, GizmoFile_ReadU8() != 0);
        ropeLength = GizmoFile_ReadFloat();
    }
    angleX = v >= 5 ? GizmoFile_ReadU16() : 0;
    // The short circuit matters: the byte is consumed only from version 6 on, and earlier data
    // leaves the flag clear.
    SetFlagBit(kGrappleFixedPosition, v >= 6 && GizmoFile_ReadU8() != 0);
    attachedSpecial = nullptr;
    if (v >= 7) {
        // The length byte is at most 255, so this zeroed 256-byte buffer keeps a terminating zero
        // even for the longest name.
        char attached[256] = {};
        const uint8_t n = GizmoFile_ReadU8();
        // The attached object is one of the level's own specials, not an instance.
        if (n > 0 && GizmoFile_ReadBytes(attached, n))
            attachedSpecial = SpecialSystem_FindSpecial(Specials_OfLevel(level), attached, 1);
    }
    if (v >= 8)
        SetFlagBit(kGrappleShowMarker, (GizmoFile_ReadU8() & 1) != 0);
    else
        SetFlagBit(kGrappleShowMarker, attachedSpecial == nullptr);
    ropeType = v >= 9 ? GizmoFile_ReadU8() : 0;
    std::memset(linkedName, 0, sizeof linkedName);
    if (v >= 12) {
        GizmoFile_ReadString(linkedName);
    } else if (v >= 10) {
        GizmoFile_ReadBytes(linkedName, 16);
        linkedName[15] = 0;
    }
    const uint8_t shade = v >= 11 ? GizmoFile_ReadU8() : 128;
    // The shade occupies bits 20 to 27 of grappleFlags and is masked out first so the other flags
    // survive. The default of 128 is stored as 0x08000000.
    grappleFlags = (grappleFlags & ~(0xFFu << kGrappleShadeShift)) | (static_cast<uint32_t>(shade) << kGrappleShadeShift);
    if (v >= 13)
        kindBits = GizmoFile_ReadU8();
    return v > 13;
}

bool GizmoGrapple::SaveData(WorldInfo*)
{
    GizmoFile_WriteString(name);
    GizmoFile_WriteVec3(position);
    // The cast changes only the sign reading, not the bits: 0xC000 is written as -16384 and
    // LoadData reads it back as 49152.
    GizmoFile_WriteS16(static_cast<int16_t>(angleY));
    GizmoFile_WriteFloat(swingFactor);
    GizmoFile_WriteU8(HasRope() ? 1 : 0);
    GizmoFile_WriteFloat(ropeLength);
    GizmoFile_WriteS16(static_cast<int16_t>(angleX));
    GizmoFile_WriteU8((grappleFlags & kGrappleFixedPosition) ? 1 : 0);
    // The length byte is the name cut to 255 characters, and exactly that many bytes follow.
    const char* attached = attachedSpecial ? attachedSpecial->Name() : nullptr;
    size_t n = attached ? std::strlen(attached) : 0;
    if (n > 255)
        n = 255;
    GizmoFile_WriteU8(static_cast<uint8_t>(n));
    if (n > 0)
        GizmoFile_WriteBytes(attached, static_cast<int32_t>(n));
    GizmoFile_WriteU8((grappleFlags & kGrappleShowMarker) ? 1 : 0);
    GizmoFile_WriteU8(ropeType);
    GizmoFile_WriteString(linkedName);
    GizmoFile_WriteU8(RopeShade());
    GizmoFile_WriteU8(kindBits);
    return true;
}

// The length read here replaces the one from LoadData. The version test must match the one in
// SaveExtraData, otherwise one side would handle four bytes the other does not.
void GizmoGrapple::LoadExtraData(WorldInfo*, int32_t version)
{
    if (version > 14)
        ropeLength = GizmoFile_ReadFloat();
}

void GizmoGrapple::SaveExtraData(WorldInfo*)
{
    if (manager && manager->GetSectionVersion() > 14)
        GizmoFile_WriteFloat(ropeLength);
}

bool GizmoGrapple::GetPropertyPosition(int32_t index, float* out)
{
    if (index != 0 || !out)
        return false;
    out[0] = position[0];
    out[1] = hookPoint[1] - ropeLength;
    out[2] = position[2];
    return true;
}

void GizmoGrapple::SetProperty(int32_t index, float value)
{
    if (index == 0)
        ropeLength = value;
}

// Moves the length by 0.1 per call and clamps it, comparing with the old value to report a real
// change. From 0.75, a step down gives 0.65, is clamped to 0.7 and returns true; a further step
// down ends at 0.7 again and returns false.
bool GizmoGrapple::Step(bool up, bool down)
{
    const float before = ropeLength;
    if (down) {
        ropeLength -= 0.1f;
        if (ropeLength < kGrappleMinRope)
            ropeLength = kGrappleMinRope;
    } else if (up) {
        const float top = WhipHook() ? kGrappleMaxWhip : kGrappleMaxRope;
        ropeLength += 0.1f;
        if (ropeLength > top)
            ropeLength = top;
    }
    return ropeLength != before;
}

// Only the sign of the direction counts, not its size; zero changes nothing and returns false.
bool GizmoGrapple::StepProperty(int32_t index, float direction)
{
    return index == 0 && Step(direction > 0.0f, direction < 0.0f);
}

// The count is clamped to 0 to 2 before anything is copied. The output may be null when only the
// count is wanted; otherwise it needs room for two, and entries past the count are left untouched.
int32_t GizmoGrapple_Occupants(GizmoGrapple* grapple, void** out)
{
    void* found[2] = {};
    const int32_t n = grapple ? GrappleCharacter_Occupants(grapple, found) : 0;
    const int32_t kept = n < 0 ? 0 : n > 2 ? 2 : n;
    for (int32_t i = 0; out && i < kept; ++i)
        out[i] = found[i];
    return kept;
}

int32_t GizmoGrapple_HasRoom(GizmoGrapple* grapple)
{
    if (!grapple || !grapple->IsOn())
        return 0;
    // A bare hook answers before occupants are counted, so it reports room even while someone
    // hangs from it.
    if (!grapple->HasRope())
        return 1;
    return GizmoGrapple_Occupants(grapple, nullptr) < 2 ? 1 : 0;
}

// If the given character is not on the grapple at all, the first occupant, the upper one, is
// returned.
void* GizmoGrapple_FindOtherOccupant(GizmoGrapple* grapple, void* character)
{
    void* on[2] = {};
    const int32_t n = GizmoGrapple_Occupants(grapple, on);
    for (int32_t i = 0; i < n; ++i)
        if (on[i] != character)
            return on[i];
    return nullptr;
}

GizmoGrappleManager* GizmoGrapple_Manager(WorldInfo* level)
{
    // The type index is checked first so that the unregistered value -1 is never used to look up a
    // manager.
    GizmoSys* sys = level && GizmoGrapple_TypeId >= 0 ? GizmoWorld_GizmoSys(level) : nullptr;
    return sys ? dynamic_cast<GizmoGrappleManager*>(GizmoSys_GetManager(sys, GizmoGrapple_TypeId)) : nullptr;
}

uint32_t GizmoGrappleManager_DrawAt(GizmoBase* gizmo, const float* position, uint16_t angleX, uint16_t angleY,
                                    uint16_t angleZ, float, uint32_t, uint32_t alpha, uint32_t flags)
{
    auto* g = dynamic_cast<GizmoGrapple*>(gizmo);
    if (!g || !position)
        return 0;
    WorldInfo* level = GizmoWorld_CurrentLevel();
    GizmoGrappleManager* m = GizmoGrapple_Manager(level);
    float at[3] = {position[0], position[1], position[2]};
    // A pull switch's grapple hangs off the switch's front.
    if (g->attachedSpecial && RyStrICmp(g->name, "PullSwitchGrapple") == 0) {
        const float shift[3] = {0.0f, 0.02f, -0.17f};
        float turned[3];
        // Only the yaw turns this shift; the other two placement angles affect the marker matrix
        // but not where it hangs.
        RyVecRotateY(turned, shift, angleY);
        for (int32_t i = 0; i < 3; ++i)
            at[i] += turned[i];
    }
    float m4[16];
    // No level is a grapple level (the level records have no such flag): no float or prop is drawn.
    const bool grappleLevel = false;
    if (m && grappleLevel) {
        RyMtxSetRotationY(m4, angleY);
        RyMtxTranslate(m4, at);
        if (m->floatSpecial)
            Gizmo_DrawLit(m->floatSpecial, m4);
        if (m->propSpecial)
            Gizmo_DrawLit(m->propSpecial, m4);
    }
    Gizmo_MatrixFromAngles(m4, angleX, angleY, angleZ);
    RyMtxTranslate(m4, at);
    // The top byte of alpha becomes an opacity from 0 to 1: 0x80000000 gives 128 / 255, about 0.5.
    GizmoGrapple_DrawMarkerFaded(g, g->WhipHook() ? "whip_hook" : "grapple_point", m4,
                                 static_cast<float>((alpha >> 24) & 255) / 255.0f);
    if (g->HasRope() && (flags & 2)) {
        float hook[3] = {at[0], at[1], at[2]};
        if (!g->WhipHook()) {
            float turned[3];
            RyVecMtxRotate(turned, kGrappleHookOffset, m4);
            for (int32_t i = 0; i < 3; ++i)
                hook[i] += turned[i];
        }
        // The points are computed from the placement instead of taken from ropeNodes, because the
        // gizmo may be drawn somewhere other than where it hangs. Its simulated rope is left
        // alone.
        float points[kGrappleRopeNodes][3];
        for (int32_t k = 0; k < kGrappleRopeNodes; ++k) {
            points[k][0] = hook[0];
            points[k][1] = hook[1] - g->ropeLength / kGrappleRopeNodes * static_cast<float>(k + 1);
            points[k][2] = hook[2];
        }
        GrappleRope_DrawHeld(g, hook, points, kGrappleRopeNodes, g->ropeType);
    }
    return 1;
}

GizmoGrapple* DynamicGrapple_FindNearest(WorldInfo* level, const float* point, int32_t onlyActive)
{
    GizmoGrappleManager* m = GizmoGrapple_Manager(level);
    if (!m || !point)
        return nullptr;
    GizmoGrapple* best = nullptr;
    // Distances are compared squared, so this starting value limits the search to about 31,600
    // units. On a tie the grapple met first wins.
    float bestD = 1.0e9f;
    ForEachGrapple(m, [&](GizmoGrapple* g) {
        if (!g->Dynamic() || (onlyActive && !(g->flags & kGizmoActive)))
            return;
        float d = 0.0f;
        for (int32_t k = 0; k < 3; ++k)
            d += (g->hookPoint[k] - point[k]) * (g->hookPoint[k] - point[k]);
        if (d < bestD) {
            bestD = d;
            best = g;
        }
    });
    return best;
}

GizmoGrapple* GizmoGrapple_FindNearestRopeCentre(WorldInfo* level, const float* position)
{
    GizmoGrappleManager* m = GizmoGrapple_Manager(level);
    if (!m || !position)
        return nullptr;
    GizmoGrapple* best = nullptr;
    float bestD = 1.0e9f;
    ForEachGrapple(m, [&](GizmoGrapple* g) {
        float d = 0.0f;
        for (int32_t k = 0; k < 3; ++k) {
            // Measures to the midpoint between hook and ground, with or without a rope. Where no
            // ground was found the marker height puts that midpoint about 1,000,000 up, whose
            // square of 1e12 exceeds the starting limit, so such a grapple is not chosen for
            // ordinary positions.
            const float mid = (g->groundPoint[k] + g->hookPoint[k]) * 0.5f - position[k];
            d += mid * mid;
        }
        if (d < bestD) {
            bestD = d;
            best = g;
        }
    });
    return best;
}

void GizmoGrappleManager::LateUpdate(WorldInfo*, float dt)
{
    const float time = GizmoGrapple_Clock();
    int32_t index = 0;
    ForEachGrapple(this, [&](GizmoGrapple* g) {
        // The index advances before any early return, so a grapple keeps its own sway phase when
        // others are switched on or off.
        const int32_t i = index++;
        float at[3];
        // A visible grapple with an attached special takes its position from the translation part
        // of that object's matrix each frame, without the hook offset. This runs before the IsOn
        // test, so an inactive grapple still follows, and Place also renews the ground probe.
        if (const float* m = (g->flags & kGizmoVisible) && g->attachedSpecial ? g->attachedSpecial->GetMatrix() : nullptr) {
            at[0] = m[12];
            at[1] = m[13];
            at[2] = m[14];
            GizmoGrapple_Place(g, at, 0, nullptr);
        }
        if (!g->IsOn())
            return;
        if (g->regrabDelay > 0.0f)
            g->regrabDelay -= dt;
        // A failed probe is retried every frame until ground is found under the hook.
        if (!GroundKnown(g))
            ProbeGround(g);
        if (!g->HasRope())
            return;
        const float l = g->ropeLength;
        // A full turn is 65536 units, so the time within the period maps to an angle: 0.75 s of
        // 1.5 s gives 32768, half a turn. The unequal periods keep the x and z sways from moving
        // in step, and the index offset (an eighth of a turn in x) keeps neighbouring ropes apart.
        const int32_t ax = static_cast<int32_t>(std::fmod(time, 1.5f) / 1.5f * 65536.0f) + i * 0x2000;
        const int32_t az = static_cast<int32_t>(std::fmod(time, 1.217f) / 1.217f * 65536.0f) + i * 9830;
        void* on[2] = {};
        const int32_t n = GizmoGrapple_Occupants(g, on);
        // With nobody holding on, the rope is led by a point a third of the way down that sways by
        // up to 1/80 of the length. For a length of 2.0 that is 0.666 down and 0.025 sideways.
        float e[3] = {g->hookPoint[0] + RySinAngle(ax) * l * 0.0125f, g->hookPoint[1] - l * 0.333f,
                      g->hookPoint[2] + RySinAngle(az) * l * 0.0125f};
        if (n > 0)
            GrappleCharacter_LowerHand(g, on[n - 1], e);
        const float d = Length(g->hookPoint, e);
        float u[3] = {};
        float slack = 0.0f;
        float s = 0.0f;
        // The unused length continues in a straight line past the led point. With a length of 2.0
        // and the point 0.8 from the hook, slack is 1.2 and the step 0.2, so the last target lies
        // 2.0 from the hook. The test on d also prevents a division by zero. If the point is at or
        // beyond the rope's length, direction and step stay zero and all targets fall on it.
        if (d < l && d > 0.0f) {
            for (int32_t k = 0; k < 3; ++k)
                u[k] = (e[k] - g->hookPoint[k]) / d;
            slack = l - d;
            s = slack / kGrappleRopeNodes;
        }
        for (int32_t k = 0; k < kGrappleRopeNodes; ++k) {
            float* t = g->ropeTargets[k];
            for (int32_t c = 0; c < 3; ++c)
                t[c] = e[c] + u[c] * static_cast<float>(k + 1) * s;
            // Below a holder the loose end sways more the lower the point is: with 1.2 of slack
            // the first target moves by up to 0.02 and the last by up to 0.12.
            if (n > 0 && slack > 0.0f) {
                const float f = static_cast<float>(k + 1) / kGrappleRopeNodes * slack * 0.1f;
                t[0] += RySinAngle(ax) * f;
                t[2] += RySinAngle(az) * f;
            }
            Vec3_LerpFrameScaled(g->ropeNodes[k].position, g->ropeNodes[k].position, t, kRopeRates[k]);
        }
    });
}

void GizmoGrappleManager::Draw(WorldInfo*, float)
{
    // The level records have no grapple-level flag.
    const bool grappleLevel = false;
    ForEachGrapple(this, [&](GizmoGrapple* g) {
        if (!(g->flags & kGizmoVisible) || (g->flags & kGizmoObjectsParam))
            return;
        float m[16];
        if (grappleLevel) {
            RyMtxSetRotationY(m, g->angleY);
            m[12] = g->position[0];
            m[13] = g->position[1];
            m[14] = g->position[2];
            if (floatSpecial)
                Gizmo_DrawLit(floatSpecial, m);
            if (propSpecial) {
                const float clock = GizmoGrapple_Clock();
                RyMtxRotateY(m, static_cast<int32_t>(std::fmod(clock, 1.0f) * 65536.0f));
                Gizmo_DrawLit(propSpecial, m);
            }
        }
        if ((g->grappleFlags & kGrappleShowMarker)) {
            const char* thing = !g->WhipHook() ? "grapple_point" : (g->kindBits & kGrappleAltHook) ? "whip_hook1" : "whip_hook";
            // A pending matrix serves one marker draw only; after that the gizmo's own matrix is
            // used until the flag is set again.
            if (g->markerMatrixPending) {
                g->markerMatrixPending = 0;
                GizmoGrapple_DrawMarker(g, thing, g->markerMatrix);
            } else {
                g->GetMatrix(m);
                GizmoGrapple_DrawMarker(g, thing, m);
            }
        }
        // A whip hook shows its rope only while a built level is played.
        const bool whip = g->WhipHook();
        // Leaving here also skips the ground shadow further down, not just the rope.
        if (whip && gBuilderMode != 1)
            return;
        const bool active = (g->flags & kGizmoActive) != 0;
        // A rope with anyone on it is not drawn by this pass.
        if (g->HasRope() && GizmoGrapple_Occupants(g, nullptr) == 0)
            GrappleRope_DrawHanging(g, whip ? kRopeWhip : g->ropeType, whip);
        // The point's own shadow: always without a rope, with one only while
        // the game's shadows are on; a moving point only when it asks for it.
        const bool roped = g->HasRope() && gGameShadowSwitch == 0;
        const bool still = !g->Dynamic() || (g->grappleFlags & kGrappleGroundShadow);
        // The ground test keeps the shadow from being placed at the marker height when the probe
        // found nothing.
        if (active && !roped && still && GroundKnown(g))
            GizmoGrapple_DrawGroundShadow(g->groundPoint, g->groundPitch, g->groundRoll, 1.0f);
    });
}

GizmoBase* GizmoGrappleManager::NewGizmo(WorldInfo*, const float*, uint16_t)
{
    auto* g = new (std::nothrow) GizmoGrapple();
    if (g) {
        g->swingFactor = 1.0f;
        g->ropeLength = 2.0f;
        // Starts with the middle shade and a visible marker, which makes 0x08080000; no rope and
        // no dynamic bits are set.
        g->grappleFlags = (128u << kGrappleShadeShift) | kGrappleShowMarker;
    }
    return g;
}

GizmoBase* GizmoGrappleManager::CloneGizmo(WorldInfo* level, GizmoBase* templateGizmo, const float* position,
                                           uint16_t, uint16_t angleY, uint16_t, int32_t)
{
    auto* from = dynamic_cast<GizmoGrapple*>(templateGizmo);
    if (!level || !from)
        return nullptr;
    auto* g = dynamic_cast<GizmoGrapple*>(GizmoManager::CreateGizmo(this, level, position, angleY, 0));
    if (!g)
        return nullptr;
    g->grappleFlags = from->grappleFlags;
    g->kindBits = from->kindBits;
    g->ropeType = from->ropeType;
    g->swingFactor = from->swingFactor;
    g->ropeLength = from->ropeLength;
    g->attachedSpecial = from->attachedSpecial;
    std::memcpy(g->linkedName, from->linkedName, sizeof g->linkedName);
    // Reset must follow the copies because it reads the flags, kind and rope length. It may then
    // shorten the clone's rope for the ground at its own position, leaving the template unchanged.
    g->Reset(level);
    return g;
}

GizmoProgress* GizmoGrappleManager::CreateProgress(WorldInfo*)
{
    return GizmoProgress_CreateActiveVisible(CountGrapples(this));
}

void GizmoGrappleManager::SaveProgress(WorldInfo*, GizmoProgress* progress)
{
    // Saving and loading pass the same walk over the manager that CreateProgress counted, so all
    // three cover the same grapples.
    GizmoProgress_SaveActiveVisible(progress, [this](auto&& f) { ForEachGrapple(this, f); });
}

void GizmoGrappleManager::LoadProgress(WorldInfo* level, GizmoProgress* progress)
{
    GizmoProgress_LoadActiveVisible(progress, level, [this](auto&& f) { ForEachGrapple(this, f); });
}

void GizmoGrappleManager::OnGraphBuilt(uint32_t graph)
{
    ForEachGrapple(this, [&](GizmoGrapple* g) {
        GizmoGrapple_BuildAIEdges(graph, g);
    });
}

void GizmoGrappleManager::OnGraphBuildDone(uint32_t graph)
{
    GizmoGrapple_AssignAIOwners(graph, this);
}

void GizmoGrapple_ProgressDefaults(WorldInfo*, GizmoProgress* progress)
{
    GizmoProgress_DefaultActiveVisibleBytes(progress);
}

void GizmoGrapple_RegisterType(uint32_t typeIndex, GizmoTypeDescriptor* descriptor)
{
    GizmoTypes_Describe(descriptor, "Grapple", "", MakeManager);
    descriptor->hooks.resetProgress = GizmoGrapple_ProgressDefaults;
    descriptor->hooks.flags = 0x1C2;
    // From here on GizmoGrapple_Manager can find this type's manager; before this it returns null.
    GizmoGrapple_TypeId = static_cast<int32_t>(typeIndex);
}

void Grapple_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor)
{
    GizmoGrapple_RegisterType(typeIndex, descriptor);
}

GizmoGrapple* GizmoGrapple_FindForCharacter(GizmoGrappleManager* manager, const float* point, const GrappleSeeker& ch)
{
    if (!manager || !point)
        return nullptr;
    // Squared reach, later tightened to the best match so far: a hang distance of 0.75 gives 1.0.
    float range = (ch.hangDistance + 0.25f) * (ch.hangDistance + 0.25f);
    GizmoGrapple* best = nullptr;
    ForEachGrapple(manager, [&](GizmoGrapple* g) {
        // A dynamic grapple without its object cannot be caught, even when it is on.
        if (!g->IsOn() || (g->Dynamic() && !g->dynamicObject))
            return;
        float d = 0.0f;
        bool direct = false;
        if (g->HasRope()) {
            void* on[2] = {};
            const int32_t n = GizmoGrapple_Occupants(g, on);
            if (n >= 2)
                return;
            if (g->WhipHook()) {
                // An unoccupied whip hook needs a seeker that can whip-swing and is not blocked
                // from it.
                if (n == 0 && (!ch.canWhipSwing || ch.whipBlocked))
                    return;
                if (n == 1) {
                    float other[3];
                    if (!GrappleCharacter_Eye(on[0], other))
                        return;
                    float mine = 0.0f, theirs = 0.0f;
                    for (int32_t c = 0; c < 3; ++c) {
                        mine += (ch.eye[c] - g->hookPoint[c]) * (ch.eye[c] - g->hookPoint[c]);
                        theirs += (other[c] - g->hookPoint[c]) * (other[c] - g->hookPoint[c]);
                    }
                    // Joining a whip hook that has one holder requires the seeker's eye to be no
                    // farther from the hook than the holder's.
                    if (mine > theirs)
                        return;
                }
                // For a player, a free whip hook is judged by full 3D distance from the given
                // point, and the movement, height and camera tests below are skipped.
                if (n == 0 && ch.player) {
                    direct = true;
                    for (int32_t c = 0; c < 3; ++c)
                        d += (point[c] - g->hookPoint[c]) * (point[c] - g->hookPoint[c]);
                }
            }
        }
        if (!direct) {
            if (ch.player) {
                // A player must be airborne and not rising, unless already having let go. The
                // action and early-jump test that follows applies in either case.
                if ((ch.onGround || ch.velocityY > 0.0f) && !ch.letGo)
                    return;
                if (ch.inAction || (ch.jumping && ch.jumpTime < 0.1f))
                    return;
            }
            // The eye must be below the top limit and, with a rope, above its end less a 0.1
            // margin. For a hook at 5.0 and a length of 2.0 that means between 2.9 and 4.9, or up
            // to 5.0 after letting go.
            if (ch.eye[1] >= (ch.letGo ? g->hookPoint[1] : g->ropeTop[1]))
                return;
            if (g->HasRope() && ch.eye[1] <= g->hookPoint[1] - (g->ropeLength + 0.1f))
                return;
            // Where no ground was found the stored height is 2,000,000, so a bare hook there fails
            // this test for any ordinary character height.
            if (!g->HasRope() && ch.centreY <= g->groundPoint[1])
                return;
            // Into the camera's frame: the depth must be small, the sideways distance counts.
            const float v[3] = {ch.eye[0] - g->hookPoint[0], 0.0f, ch.eye[2] - g->hookPoint[2]};
            float t[3];
            RyVecRotateY(t, v, -static_cast<int32_t>(ch.cameraYaw));
            if (std::fabs(t[2]) >= 0.5f)
                return;
            // Only the sideways part is scored. With a reach of 1.0, an offset of 0.6 sideways and
            // 0.3 in depth scores 0.36, so a later grapple must be less than 0.6 to the side to
            // replace it.
            d = t[0] * t[0];
        }
        if (d < range) {
            range = d;
            best = g;
        }
    });
    return best;
}

void GizmoGrapple_DrawGroundShadow(const float* position, uint16_t pitch, uint16_t roll, float opacity)
{
    // The game's shadow marker on the ground, size 1.
    TargetMarkers_Draw(nullptr, position, pitch, roll, opacity, 1.0f, -1, -1);
}

bool GizmoGrapple_CastDown(const float* from, float length, float* hitOffsetY, float* normal)
{
    // The ray vector is passed in at full length and read back after a hit as the offset to the
    // hit point. On a miss neither output is written.
    float along[3] = {0.0f, -length, 0.0f};
    if (!Collision_CastRay(from, along, 0.0f, 0.0f, 0, 0, 0xFFFF))
        return false;
    *hitOffsetY = along[1];
    // The normal belongs to the most recent hit, so it must be fetched before any other ray is
    // cast.
    Collision_GetLastHitNormal(normal);
    return true;
}
