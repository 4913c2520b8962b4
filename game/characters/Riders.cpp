/*
 * Ties a rider to a locator on a host character and moves it along with the host.
 * Character_AttachRider fills in both ends of the link, and Character_UpdateRider then takes the
 * place of the rider's own movement for the frame: it copies the host's ground state, places the
 * rider, steers it and clears its velocities. Character_PlaceRiderForDraw shifts the model matrix
 * and locators to the host's locator for drawing, leaving the rider's position alone. Yaws are
 * 16-bit, with 65536 to a turn.
 */
#include "game/characters/Riders.h"

#include "game/actions/CharFacing.h"
#include "game/actions/SpecialMoves.h"
#include "game/characters/Tagging.h"
#include "game/actions/TakeOver.h"
#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterDeath.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/chartypes/CharText.h"
#include "game/characters/ActionBlock.h"
#include "game/actions/ActionYaw.h"
#include "game/basics/GameAngles.h"
#include "game/basics/GameMaths.h"
#include "game/controls/GamePads.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

RiderServices gRiderServices;

namespace {

const RiderServices& R() { return gRiderServices; }

// The rider's look-at point: the one its pad holds.
bool LookAt(const CharacterInstance* c, float out[3])
{
    const float* p = c->typeBlock.control ? c->typeBlock.control->lookAtPoint : nullptr;
    if (!p)
        return false;
    std::memcpy(out, p, 3 * sizeof(float));
    return true;
}

// Guards the locator array: LocatorPosition does no checking of its own, so an index needs to be
// tested for the range 0 to 63 before it is used there.
bool HasLocator(const CharacterInstance* c, int32_t locator)
{
    return c && locator >= 0 && locator < 64 && Character_HasLocator(c, locator);
}
const float* LocatorPosition(const CharacterInstance* c, int32_t locator) { return &c->typeBlock.locators[locator][12]; }
bool Locked(const CharacterInstance* c) { return Character_YawLocked(c); }
bool Player(const CharacterInstance* c) { return Character_IsPlayerControlled(c) != 0; }

// Where a rider stands so its own locator lands on the host locator's vertical
// line at the rider's height: H - |o| u, u the direction from P - o to H.
void RiderPoint(const float position[3], const float offset[3], const float host[3], float out[3])
{
    // With the rider at the origin, its locator 1 ahead in z and the host's at z = 5, u is (0, 1)
    // and the rider goes to z = 4, which puts its locator on 5. If q falls on the host point, u
    // stays zero and the rider is put there.
    const float q[2] = {position[0] - offset[0], position[2] - offset[2]};
    float u[2] = {host[0] - q[0], host[2] - q[1]};
    const float len = std::sqrt(u[0] * u[0] + u[1] * u[1]);
    if (len > 0.0f) {
        u[0] /= len;
        u[1] /= len;
    } else {
        u[0] = u[1] = 0.0f;
    }
    const float o = std::sqrt(offset[0] * offset[0] + offset[2] * offset[2]);
    out[0] = host[0] - o * u[0];
    out[1] = position[1];
    out[2] = host[2] - o * u[1];
}

void RotateY(float m[16], uint16_t yaw)
{
    const float s = Angle_Sin16(yaw), c = Angle_Cos16(yaw);
    // The fourth row, the translation, is left out, so the matrix turns in place.
    for (int row = 0; row < 3; ++row) {
        const float x = m[row * 4 + 0], z = m[row * 4 + 2];
        m[row * 4 + 0] = x * c - z * s;
        m[row * 4 + 2] = x * s + z * c;
    }
}

void ApproachFacing(CharacterInstance* c)
{
    int32_t diff = 0;
    c->facingYaw = static_cast<uint16_t>(Angle_Approach16(c->facingYaw, c->targetYaw, 24576, &diff));
}

// Handles three cases: a rider without a player on a host that does not aim, such a rider on a
// host that aims at the look-at point, and a player steering with the stick. A locked yaw keeps
// targetYaw unchanged in all three, but the facing still approaches it.
void Steer(CharacterInstance* c, CharacterInstance* host, const GamePadState* pad)
{
    CharRiderLink& link = c->attachment;
    c->controlYaw = pad ? pad->stickAngle : c->controlYaw;
    if (!Player(c)) {
        int32_t aimLocator = -1;
        uint16_t arc = 0;
        if (!(R().hostAims && R().hostAims(host, &aimLocator, &arc))) {
            if (!Locked(c))
                c->targetYaw = HasLocator(c, link.hostLocator) ? 0 : host->targetYaw;
            ApproachFacing(c);
            return;
        }
        float point[3];
        uint16_t yaw = 0;
        if (LookAt(c, point) && HasLocator(host, aimLocator)) {
            const float* from = LocatorPosition(host, aimLocator);
            int32_t rel = Angle_Diff16(host->facingYaw, Action_YawTowards(point[0] - from[0], point[2] - from[2]));
            // An arc of zero means no limit. Otherwise it is the full width: 0x4000 allows 0x2000,
            // or 45 degrees, to either side of the host's facing.
            if (arc) {
                const int32_t half = arc / 2;
                rel = rel > half ? half : (rel < -half ? -half : rel);
            }
            yaw = static_cast<uint16_t>(rel);
        }
        if (!Locked(c))
            c->targetYaw = yaw;
        ApproachFacing(c);
        return;
    }
    const bool rest = !pad || pad->stickMagnitude == 0.0f;
    // The stick is taken relative to the host's target yaw. At rest the wanted yaw is the present
    // one, so d and k are 0 and turning stops at once, while turnSpeed winds down.
    const uint16_t wanted = rest ? c->facingYaw : static_cast<uint16_t>(c->controlYaw - host->targetYaw);
    const int32_t d = Angle_Diff16(c->facingYaw, wanted);
    // The turn slows near its goal. From 2730 units, about 15 degrees, s is 1 and k a quarter turn
    // a second; at 1365 they are 0.5 and 8192.
    float s = float(d) / 2730.0f;
    s = s > 1.0f ? 1.0f : (s < -1.0f ? -1.0f : s);
    const float k = std::abs(d) < 2730 ? float(std::abs(d)) / 2730.0f * 0.25f * 65536.0f : 16384.0f;
    link.turnSpeed = Math_Approach(link.turnSpeed, s, 3.0f * Game_FrameTime);
    if (!Locked(c))
        c->targetYaw = static_cast<uint16_t>(c->targetYaw + static_cast<int32_t>(k * link.turnSpeed * Game_FrameTime));
    ApproachFacing(c);
}

} // namespace

void Character_AttachRider(CharacterInstance* host, CharacterInstance* rider, int16_t hostLocator, int16_t riderLocator)
{
    if (!host || !rider || !HasLocator(host, hostLocator))
        return;
    host->attachment.mode = kAttachHost;
    host->attachment.partner = rider;
    host->attachment.hostLocator = -1;
    CharRiderLink& r = rider->attachment;
    // Rewrites just the no-steer bit from the rider's type; the other flags, such as the one
    // choosing the host's pad, carry over.
    r.flags = static_cast<uint8_t>((r.flags & ~kAttachNoSteer) |
                                   (rider->entry && CharText_HasFlag(rider->entry, "dont_rotate_coupled") ? kAttachNoSteer : 0));
    r.mode = kAttachRider;
    r.partner = host;
    r.hostLocator = hostLocator;
    r.offset[0] = r.offset[1] = r.offset[2] = 0.0f;
    r.riderLocator = -1;
    if (riderLocator >= 0 && riderLocator < 64) {
        r.riderLocator = riderLocator;
        const float* p = LocatorPosition(rider, riderLocator);
        r.offset[0] = rider->centre[0] - p[0];
        r.offset[2] = rider->centre[2] - p[2];
    }
}

// Clears one side of the link. The partner's own attachment still points here until it is cleared
// as well.
void Character_ClearAttachment(CharacterInstance* c)
{
    if (!c)
        return;
    CharRiderLink& r = c->attachment;
    r.partner = nullptr;
    r.mode = kAttachNone;
    r.hostLocator = r.riderLocator = -1;
    r.offset[0] = r.offset[1] = r.offset[2] = 0.0f;
    r.flags &= static_cast<uint8_t>(~0x7u);
}

void Character_PlaceRiderForDraw(CharacterInstance* rider, CharacterInstance* host)
{
    if (!rider || !host || !HasLocator(host, rider->attachment.hostLocator))
        return;
    const float* c = LocatorPosition(host, rider->attachment.hostLocator);
    float t[3] = {c[0], c[1], c[2]};
    const int16_t own = rider->attachment.riderLocator;
    if (own >= 0 && own < 64) {
        const float* l = LocatorPosition(rider, own);
        const float o[3] = {l[0] - rider->position[0], 0.0f, l[2] - rider->position[2]};
        const float h[3] = {c[0], rider->position[1], c[2]};
        RiderPoint(rider->position, o, h, t);
    }
    // The shift has to be taken before the model's translation is overwritten, because the
    // locators below are moved by the same amount.
    const float d[3] = {t[0] - rider->model[12], t[1] - rider->model[13], t[2] - rider->model[14]};
    rider->model[12] = t[0];
    rider->model[13] = t[1];
    rider->model[14] = t[2];
    for (int i = 0; i < 16; ++i)
        for (int k = 0; k < 3; ++k)
            rider->typeBlock.locators[i][12 + k] += d[k];
}

// Returns 0 when the character is not riding, and 1 when the frame has been dealt with here, which
// includes the rider being killed because its host is no longer active.
int32_t Character_UpdateRider(CharacterInstance* c)
{
    if (!c || c->attachment.mode != kAttachRider || !c->attachment.partner || c->attachment.hostLocator < 0)
        return 0;
    CharacterInstance* host = c->attachment.partner;
    CharRiderLink& link = c->attachment;
    const GamePadState* pad = (link.flags & kAttachHostPad) ? host->typeBlock.control : c->typeBlock.control;
    if (!(host->stateFlags & kCharActive)) {
        Character_Killed(c, 5, nullptr, 0, 1, 0.0f, 0); // with the drop flag set
        return 1;
    }
    if (host->stateFlags >> 24)
        c->dontDrawFrames = 3;
    // Saved before the placing below, so the previous position is really last frame's.
    std::memcpy(c->previousPosition, c->position, sizeof c->position);
    std::memcpy(c->previousCentre, c->centre, sizeof c->centre);
    c->onGround = c->previousOnGround = host->onGround;
    c->groundHeight = c->previousGroundHeight = host->groundHeight;
    // No riding-link routine is given: the ride prompt link is not refreshed.
    SpecialMove_UpdateVictim(c);
    Character_UpdateTagging(c);
    if (HasLocator(host, link.hostLocator)) {
        const float* h = LocatorPosition(host, link.hostLocator);
        // Without a locator of its own, the rider takes the host locator's position and whole
        // matrix, and the matrix is then turned by the rider's yaw plus half a turn.
        if (link.riderLocator < 0) {
            std::memcpy(c->position, h, sizeof c->position);
            std::memcpy(c->model, host->typeBlock.locators[link.hostLocator], sizeof c->model);
            RotateY(c->model, static_cast<uint16_t>(c->yaw + 0x8000u));
        } else {
            const float* l = LocatorPosition(c, link.riderLocator);
            const float o[3] = {l[0] - c->position[0], 0.0f, l[2] - c->position[2]};
            const float hh[3] = {h[0], c->position[1], h[2]};
            float t[3];
            RiderPoint(c->position, o, hh, t);
            // Needs the old position, so it is worked out before the new one is copied in.
            const uint16_t yaw = Action_YawTowards(hh[0] - (c->position[0] - o[0]), hh[2] - (c->position[2] - o[2]));
            std::memcpy(c->position, t, sizeof t);
            c->yaw = c->facingYaw = yaw;
            if (!Locked(c))
                c->targetYaw = yaw;
        }
    }
    if (!(link.flags & kAttachNoSteer))
        Steer(c, host, pad);
    c->yaw = static_cast<uint16_t>(Angle_LerpFrameScaled(c->yaw, c->facingYaw, 10.0f));
    if (!Locked(c))
        c->targetYaw = c->facingYaw;
    c->contactCount = -1;
    // The host decides where the rider is, so no speed may be left over to move it a second time.
    for (int i = 0; i < 3; ++i)
        c->velocity[i] = c->desiredVelocity[i] = 0.0f;
    c->horizontalSpeed = c->speed = 0.0f;
    // Comes last because the position has changed since the centre was last worked out.
    Character_UpdateCentrePoint(c);
    return 1;
}

// Riding in a take-over chain on a carrier no player steers.
int32_t Character_IsRidingNonPlayerCarrier(const CharacterInstance* c)
{
    // The partner is read below without a null check, so this test must fail for a character that
    // has none.
    if (!TakeOver_DefaultChainTest(c))
        return 0;
    return (c->attachment.partner->stateFlags & kCharPlayerControlled) ? 0 : 1;
}
