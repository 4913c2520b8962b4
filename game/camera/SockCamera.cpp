// The game's side of the sock camera: which players are framed, their focus
// points, the sock evaluation, and the adjustments made after it.
#include "game/camera/CameraUpdate.h"
#include "game/camera/CameraPlayers.h"
#include "game/camera/SockRules.h"
#include "game/basics/GameAngles.h"
#include "game/basics/GameMaths.h"
#include "gameapi/kine/CollisionQueries.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rymaths.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace {

// The thrown object last followed for each player slot. The pointers are only compared, to notice
// a change, and are not dereferenced here.
const void* gFollowedObjects[8] = {};
constexpr float kPi = 3.14159265f;
constexpr float kHalfPi = kPi / 2.0f;

} // namespace

// After this, a player whose object is still being followed counts as having a new one, and the
// next focus query starts a blend again.
void GameCam_ClearFocusTargets() { std::fill(std::begin(gFollowedObjects), std::end(gFollowedObjects), nullptr); }

// Starts from a point half the scaled body height above the position, then moves it towards a
// second point if there is one. This is more than a query: a change of thrown object starts a
// blend on the default camera. A null referenceEye is allowed, but then a second point without a
// weight is ignored.
void GameCam_CharacterFocusPoint(const CamPlayer& p, float* out, const float* referenceEye)
{
    const float h = (p.heightAbove + p.heightBelow) * p.scale * 0.5f;
    out[0] = p.position[0];
    out[1] = p.position[1] + h;
    out[2] = p.position[2];
    if (p.hidden || p.action == 42) {
        // A free-roam hop carries the point along the travel vector, easing in and out.
        if (GameCam_FreeRoam() && p.present && p.hopTimer > 0.0f) {
            // The timer runs from 2 down to 0, so u runs from 0 to 1. The factor f climbs to 1 at
            // half time and falls back to 0: a timer of 1.5 gives 0.707, 1.0 gives 1 and 0.5 gives
            // 0.5.
            const float u = 1.0f - p.hopTimer / 2.0f;
            const float f = u < 0.5f ? std::sin(2.0f * u * kHalfPi)
                                     : (1.0f + std::sin(2.0f * (u - 0.5f) * kPi + kHalfPi)) / 2.0f;
            out[0] += f * p.travel[0];
            out[2] += f * p.travel[2];
        }
        return;
    }
    const float* secondary = nullptr;
    float w = 0.0f;
    if (p.hasSecondary) {
        secondary = p.secondary;
        w = p.secondaryWeight;
    } else if (p.slot >= 0 && p.slot < 8) {
        // A new followed object, or none any more: the default camera eases over.
        if (p.thrownObject != gFollowedObjects[p.slot]) {
            // Stored even when null, so that losing the object starts one blend and not one on
            // every call.
            gFollowedObjects[p.slot] = p.thrownObject;
            GameCam_StartBlend(nullptr, 0.5f, 0.0f, 1);
        }
        if (p.thrownObject)
            secondary = p.thrownPoint;
    }
    if (!secondary)
        return;
    float t = w;
    if (!(w > 0.0f)) {
        if (!referenceEye)
            return;
        // Without a weight the share comes from the distances to the eye, and the nearer point
        // counts for more. With the body point 10 away and the second point 30 away, t is 10 / 40
        // = 0.25. The sum is tested first to avoid dividing by zero when both points lie on the
        // eye.
        const float a = RyVecDist(referenceEye, out, nullptr), b = RyVecDist(referenceEye, secondary, nullptr);
        t = a + b > 0.0f ? a / (a + b) : 0.0f;
    }
    for (int i = 0; i < 3; ++i)
        out[i] += (secondary[i] - out[i]) * t;
}

void GameCam_ApplyArenaBounds(float* eye, float* eyeSeekRate)
{
    float minX, maxX;
    int32_t code = 0;
    if (GameCam_IsBuilderLevel() && gGameCamNeighbours.builderArena &&
        gGameCamNeighbours.builderArena(&minX, &maxX, &code)) {
        // Angles with 65536 units to the turn: the yaws are 0, +45 and -45 degrees, the pitches
        // about 0, +20, +40 and -20.
        static const uint16_t kYaw[3] = {0, 0x2000, 0xE000};
        static const uint16_t kPitch[4] = {0, 0xE38, 0x1C71, 0xF1C8};
        uint16_t yaw = 0, pitch = 0;
        if (code == 1 || code == 2) {
            yaw = kYaw[code];
        } else if (code >= 3 && code <= 11) {
            // Codes from 3 up combine both tables. Code 7 has remainder 1 and quotient 2, which
            // gives yaw 0x2000 and pitch 0x1C71. Codes outside 1 to 11 leave both angles at 0.
            yaw = kYaw[code % 3];
            pitch = kPitch[code / 3];
        }
        const float base[3] = {0.0f, 2.0f, -3.75f};
        float a[3], offset[3];
        // Pitch goes first, while the offset still lies in the YZ plane. After the yaw, a turn
        // about X would no longer be a pure pitch.
        RyVecRotateX(a, base, pitch);
        RyVecRotateY(offset, a, yaw);
        if (gGameCamNeighbours.builderSetCameraOffset)
            gGameCamNeighbours.builderSetCameraOffset(offset);
        // Keeps one unit clear of either side: an arena from -4 to 6 allows -3 to 5. In an arena
        // narrower than two units the outer max decides, and the eye lands on minX + 1.
        eye[0] = std::max(minX + 1.0f, std::min(maxX - 1.0f, eye[0]));
    }
    for (int32_t slot = 0; slot < 2; ++slot) {
        CamPlayer p;
        if (GameCamN_GetPlayer(slot, &p) && p.action == 135)
            *eyeSeekRate = 5.0f;
    }
    // Keep the eye above the ground under it.
    const float start[3] = {eye[0], eye[1] + 10.0f, eye[2]};
    float d[3] = {0.0f, -30.0f, 0.0f};
    // On a hit, d has been shortened to the stopping point. With the eye at y 0 the cast starts at
    // 10, and a d of -8 stops at 2, so the eye rises to 2. The eye is never lowered here.
    if (Collision_CastRay(start, d, kGameCamRadius, 1.0f, 0, 0, 0xFF1F)) {
        const float stop = start[1] + d[1];
        if (stop > eye[1])
            eye[1] = stop;
    }
}

// Moves the eye a fifth of the way to the target for certain menus or a certain player action. A
// negative player checks all present players; otherwise just that slot is checked, and it need not
// be present.
void GameCam_PullEyeIn(float* eye, const float* target, int32_t player)
{
    const int32_t menu = GameCamN_TopMenuId();
    bool pull = menu >= 27 && menu <= 31;
    // Every slot: the count is of active players, not the highest slot.
    for (int32_t slot = 0; !pull && slot < 8; ++slot) {
        if (player >= 0 && slot != player)
            continue;
        CamPlayer p;
        if (GameCamN_GetPlayer(slot, &p) && (player >= 0 || p.present) && p.action == 105 &&
            (p.abilityBits & 0x400000u))
            pull = true;
    }
    if (pull)
        for (int a = 0; a < 3; ++a)
            eye[a] += (target[a] - eye[a]) * 0.2f;
}

namespace {

// The evaluation is handed a pointer to this same location, so a call after it sees what it left
// there. A missing table or an index out of range counts as no.
bool InMisc2Sock(const GameCamera* c)
{
    return gGameSocks && c->sock.sock >= 0 && c->sock.sock < SOCK_COUNT &&
           (gGameSocks[c->sock.sock].flags & SOCK_MISC_2);
}

// Parallel arrays packed from 0 to count - 1. The index is the order of framing, not the player
// slot, which is kept in slot. Entries from count on are not filled in.
struct Framed {
    CamPlayer player[8];
    int32_t slot[8];
    float focus[8][3];
    float position[8][3];
    SockLocation* location[8];
    int32_t count = 0;
};

void ChoosePlayers(const GameCamera* c, int32_t only, Framed* f)
{
    const int32_t count = GameCamN_PlayerCount();
    const bool firstFrame = GameCamN_FrameCounter() == 0;
    for (int32_t slot = 0; slot < 8 && f->count < count; ++slot) {
        CamPlayer p;
        if (!GameCamN_GetPlayer(slot, &p) || !p.present)
            continue;
        // Both restrictions apply together: if only and the global filter name different slots,
        // nobody is framed.
        if ((only >= 0 && slot != only) || (gGameCamPlayerFilter != -1 && gGameCamPlayerFilter != slot))
            continue;
        if (!firstFrame && !p.inPlay)
            continue;
        const int32_t k = f->count++;
        f->player[k] = p;
        f->slot[k] = slot;
        // Uses the eye as it stands before this step's evaluation. This call may also start a
        // blend on the default camera.
        GameCam_CharacterFocusPoint(p, f->focus[k], c->eye);
        std::memcpy(f->position[k], p.position, sizeof f->position[k]);
        f->location[k] = p.sock;
    }
}

int32_t YawOffset(const CamPlayer& p) { return p.flying ? Angle_Diff16(0, p.flightYaw) : 0; }

// The sock evaluation between switching off the socks that do not apply and
// switching them back on, then the arena bounds and the blend stretch. With
// frameAlone set, a player no sock holds is framed all the same: its focus
// seen from the offset the level's camera has without a sock, so a player's
// own camera follows it through a level without socks.
int32_t EvaluateSocksFor(GameCamera* c, int32_t previousMode, const Framed& f, int32_t split,
                         int32_t pullbackOffset, SockStepResult* r, bool frameAlone = false)
{
    int32_t list[SOCK_COUNT];
    const int32_t n = Socks_ListForPlayers(list);
    // Must be paired with the switch-on below, with no return in between. The list leaves out
    // socks that were already off, so switching it back on does not revive them.
    Socks_SwitchOffList(list, n);
    SockCameraQuery q{};
    q.cameraEye = c->eye;
    q.modeChanged = c->mode != previousMode;
    q.focus = f.focus;
    q.positions = f.position;
    q.locations = f.location;
    q.playerCount = f.count;
    q.split = split;
    q.pullbackUsesOffset = pullbackOffset;
    q.cameraLocation = &c->sock;
    q.overrideSock = gGameCamSockOverride;
    // The result is input as well: the caller has to fill in the eye, target, blend time and seek
    // rates beforehand.
    std::memcpy(q.eye, r->eye, sizeof q.eye);
    std::memcpy(q.target, r->target, sizeof q.target);
    q.blendTime = r->blendTime;
    q.eyeSeekRate = r->eyeSeekRate;
    q.aimSeekRate = r->aimSeekRate;
    for (int32_t i = 0; i < f.count; ++i)
        q.facingYaws[i] = f.player[i].facingYaw;
    const int32_t flags = gGameCamNeighbours.evaluateSocks ? gGameCamNeighbours.evaluateSocks(&q)
                                                                 : Socks_EvaluateCamera(gGameSocks, &q);
    Socks_SwitchOnList(list, n);
    std::memcpy(r->eye, q.eye, sizeof r->eye);
    std::memcpy(r->target, q.target, sizeof r->target);
    if (frameAlone && f.count > 0 && !(flags & SOCK_CAMERA_FRAMED)) {
        float offset[3];
        // Keeps the evaluated view direction and distance but moves them to the player. An eye at
        // (0, 3, -6) from its target and a focus at (5, 0.5, 0) give an eye at (5, 3.5, -6).
        RyVecSub(offset, r->eye, r->target);
        std::memcpy(r->target, f.focus[0], sizeof r->target);
        RyVecAdd(r->eye, r->target, offset);
    }
    r->blendTime = q.blendTime * 1.5f;
    r->eyeSeekRate = q.eyeSeekRate;
    r->aimSeekRate = q.aimSeekRate;
    r->shakeBase = q.shakeBase;
    // Comes last, because framing a player alone replaces the eye and would undo the limits.
    GameCam_ApplyArenaBounds(r->eye, &r->eyeSeekRate);
    return flags;
}

// Pull-back and sideways nudges; lateralWeight 0 lets nudge B fall back to 0.
void Nudge(GameCamera* c, const Framed& f, float lateralWeight, SockStepResult* r)
{
    const GameCamLevel level = GameCam_LevelSettings();
    // Leaves the stored nudges as they are; they do not ease back to 0 meanwhile.
    if (level.camPullback == 0.0f && level.camLateral == 0.0f)
        return;
    float d[3] = {r->eye[0] - r->target[0], 0.0f, r->eye[2] - r->target[2]};
    RyVecNormalise(d, d);
    const uint16_t viewYaw = static_cast<uint16_t>(GameCam_TruncAngle(
        std::atan2(r->target[0] - r->eye[0], r->target[2] - r->eye[2]) * kAngleUnitsPerRadian));
    int32_t flyers = 0;
    uint16_t reference = 0;
    for (int32_t i = 0; i < f.count; ++i)
        flyers += f.player[i].flying != 0;
    if (f.count >= 2) {
        const CamPlayer &a = f.player[0], &b = f.player[1];
        // Half the signed difference is added because a plain average fails at the wrap: 0xF000
        // and 0x1000 would average to 0x8000, the opposite direction.
        if (a.flying && b.flying)
            reference = static_cast<uint16_t>(a.facingYaw + Angle_Diff16(a.facingYaw, b.facingYaw) / 2);
        else
            reference = a.flying ? a.facingYaw : b.facingYaw;
    } else if (f.count == 1) {
        reference = f.player[0].facingYaw;
    }
    const int32_t a = flyers > 0 ? Angle_Diff16(viewYaw, reference) : 0;
    const int32_t absA = std::abs(a);
    const bool misc2 = InMisc2Sock(c);
    // Zero until the flyer has turned more than a quarter turn from the view direction, then
    // rising to 1 when it faces the camera. A difference of 0x6000 gives 0.5.
    const float goalA = flyers > 0 && absA > 0x4000 && !misc2 ? static_cast<float>(absA - 0x4000) / 16384.0f : 0.0f;
    const float dt = Game_FrameTime;
    c->nudgeA = Math_Approach(c->nudgeA, goalA, dt);
    c->nudgeASmoothed = Math_LerpFrameScaled(c->nudgeASmoothed, c->nudgeA, 3.0f);
    // Nudge B: the camera slides sideways while the player moves across the view.
    float goalB = 0.0f;
    if (lateralWeight > 0.0f && !misc2) {
        float v[3] = {}, speed = 0.0f;
        for (int32_t i = 0; i < f.count; ++i) {
            RyVecAdd(v, v, f.player[i].velocity);
            speed += f.player[i].moveSpeed;
        }
        const float len = RyVecLength(v);
        // The share of the movement that players have in common. Two players running apart with
        // velocities 4 and -4 give 0 / 8 = 0, so the camera does not slide for either.
        const float m = len > 0.0f && speed > 0.0f ? std::min(len / speed, 1.0f) : 0.0f;
        const int32_t aa = Angle_Diff16(viewYaw, f.count ? f.player[0].facingYaw : 0);
        // Largest when the first player faces square across the view and zero when facing straight
        // along it: 0x4000 gives the full m, 0x2000 half of it.
        const float mag = m * (1.0f - static_cast<float>(std::abs(0x4000 - std::abs(aa))) / 16384.0f);
        goalB = (aa < 0 ? -mag : mag) * lateralWeight;
    }
    c->nudgeB = Math_Approach(c->nudgeB, goalB, dt);
    c->nudgeBSmoothed = Math_LerpFrameScaled(c->nudgeBSmoothed, c->nudgeB, 3.0f);
    const float back = level.camPullback * c->nudgeASmoothed;
    float side[3];
    RyVecRotateY(side, d, 0x4000);
    const float lateral = -c->nudgeBSmoothed * 0.5f * level.camLateral;
    for (int i = 0; i < 3; ++i) {
        // Eye and target get the same move, so the camera slides without changing its view angle
        // or its distance.
        const float move = d[i] * back + side[i] * lateral;
        r->eye[i] += move;
        r->target[i] += move;
    }
}

} // namespace

void GameCam_SockStep(GameCamera* c, int32_t previousMode, SockStepResult* r)
{
    r->rollOverride = 0;
    r->hasRollSource = 0;
    Framed f;
    ChoosePlayers(c, -1, &f);
    r->framed = f.count;
    if (f.count == 0)
        return;
    EvaluateSocksFor(c, previousMode, f, 0, 0, r);
    Nudge(c, f, 0.0f, r);
    GameCam_PullEyeIn(r->eye, r->target, -1);
    const GameCamLevel level = GameCam_LevelSettings();
    // Skipped on the frame the mode changes, so no roll source is given then.
    if (level.camTilt != 0.0f && c->mode == previousMode) {
        const float fx = RySinAngle(static_cast<int32_t>(c->yaw & 0xFFFFu));
        const float fz = RyCosAngle(static_cast<int32_t>(c->yaw & 0xFFFFu));
        int64_t sum = 0;
        for (int32_t i = 0; i < f.count; ++i) {
            const float v = static_cast<float>(-YawOffset(f.player[i])) *
                            (fx * f.player[i].velocity[0] + fz * f.player[i].velocity[2]);
            // Converting a float outside the int64 range is undefined, so such a value counts as
            // 0. NaN fails the comparison too and is also dropped.
            sum += std::fabs(v) < 9.0e18f ? static_cast<int64_t>(v) : 0;
        }
        float roll = static_cast<float>(sum) * level.camTilt;
        if (f.count > 1)
            roll /= static_cast<float>(f.count);
        r->rollSource = static_cast<uint16_t>(GameCam_TruncAngle(roll));
        r->hasRollSource = 1;
        r->rollOverride = -1;
    }
    if (gGameCamPlayerFilter != -1)
        for (int a = 0; a < 3; ++a)
            r->eye[a] = r->target[a] + (r->eye[a] - r->target[a]) * 0.666f;
    // The override lasts for one evaluation. With nobody framed the function has already returned,
    // and the override waits for a later step.
    gGameCamSockOverride = -1;
}

// For the reference cameras: one player framed alone.
int32_t GameCam_SockStepForPlayer(GameCamera* c, int32_t previousMode, int32_t player, const AreaSplitEntry* entry,
                                  SockStepResult* r)
{
    Framed f;
    ChoosePlayers(c, player, &f);
    r->framed = f.count;
    if (f.count == 0)
        return 0;
    EvaluateSocksFor(c, previousMode, f, entry ? entry->splitSockSettings : 0,
                     entry ? entry->sockPullbackUseOffset : 0, r, true);
    Nudge(c, f, 1.0f, r);
    const CamPlayer& p = f.player[0];
    // In a vehicle, a vehicle value of 0 or less falls back to the character value. Without an
    // entry there is no extra pull-back.
    const float extra = entry ? (p.inVehicleState && entry->vehicleExtraPullback > 0.0f
                                     ? entry->vehicleExtraPullback
                                     : entry->characterExtraPullback)
                              : 0.0f;
    if (extra > 0.0f) {
        float d[3];
        RyVecSub(d, r->eye, r->target);
        RyVecNormalise(d, d);
        RyVecMulAdd(r->eye, r->eye, d, extra);
    }
    // Follows the extra pull-back and so shortens the total: 6 plus an extra 2 is 8, pulled in to
    // 6.4.
    GameCam_PullEyeIn(r->eye, r->target, player);
    if (gGameCamPlayerFilter != -1)
        for (int a = 0; a < 3; ++a)
            r->eye[a] = r->target[a] + (r->eye[a] - r->target[a]) * 0.666f;
    gGameCamSockOverride = -1;
    return 1;
}
