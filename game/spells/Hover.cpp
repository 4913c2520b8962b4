/*
 * Keeps a magically carried object floating at an anchor point that the player steers with the
 * pad. Hover_Steer turns stick or character movement into input held in HoverState, Hover_Update
 * integrates it into velocity and anchor, and Hover_PullForce, Hover_Damp and Hover_UprightTorque
 * work out how the physics body follows that anchor and stays upright. The anchor lives in the
 * space of the state's matrix, and Hover_GetWorldAnchor adds bounce and wobble on the way to world
 * space. Several bits last for one update: Hover_Steer sets the steered and idle marks,
 * Hover_Update uses them up and leaves the was-steered mark for Hover_UpdateHum. The debug drawing
 * helpers show the circling mode's geometry.
 */
#include "game/spells/Hover.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/ActionBlock.h"
#include "game/actions/ActionYaw.h"
#include "game/basics/GameAngles.h"
#include "game/basics/GameMaths.h"
#include "game/extras/Extras.h"
#include "game/controls/GamePads.h"
#include "game/sound/GameSfx.h"
#include "game/levels/LevelLightPool.h"
#include "gameapi/kine/CollisionQueries.h"
#include "gameapi/sound/SfxPlayer.h"
#include "gameapi/sound/SoundInterface.h"
#include "physics/Entity.h"
#include "physics/KineScene.h"
#include "physics/KineBodyState.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/ryrandom.h"

#include <cmath>
#include <cstring>

// Shared by all hovers and not constant, because Hover_UprightTorque raises it to 400 while the
// fast magic extra is on.
float gHoverUprightStrength = 250.0f;

namespace {

// The hum loops on its own handle, its volume and pitch following the level.
void PlayHum(uint32_t* handle, const float* at, float level)
{
    // A negative id means there is no such sound, and the handle is then left untouched.
    const int32_t sample = GameSfx_GetSoundId(kHoverHumSound);
    if (sample >= 0)
        Sfx_Play(gSoundSystem, sample, at, handle, level, level, -1, 0, 8);
}


// Row-vector transform: translation in the fourth row.
void ToWorld(const float* m, const float* p, float* out)
{
    // The result is built in a local first, so that p and out may be the same array; Hover_Steer
    // converts its vectors in place this way.
    float r[3];
    for (int i = 0; i < 3; ++i)
        r[i] = p[0] * m[i] + p[1] * m[4 + i] + p[2] * m[8 + i] + m[12 + i];
    std::memcpy(out, r, sizeof r);
}
// The inverse of a rigid matrix: the translation removed, then the transposed rotation.
void ToObject(const float* m, const float* p, float* out, bool withTranslation = true)
{
    // Directions such as the steering input pass withTranslation false, since only a point may be
    // shifted by the matrix's origin. The transpose undoes the rotation only while the axes have
    // unit length, so a scaled matrix would give wrong results.
    const float d[3] = {p[0] - (withTranslation ? m[12] : 0.0f), p[1] - (withTranslation ? m[13] : 0.0f),
                        p[2] - (withTranslation ? m[14] : 0.0f)};
    float r[3];
    for (int i = 0; i < 3; ++i)
        r[i] = d[0] * m[i * 4] + d[1] * m[i * 4 + 1] + d[2] * m[i * 4 + 2];
    std::memcpy(out, r, sizeof r);
}

float Clamp(float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; }
// Zero counts as positive, so the result is never 0.
float Sign(float v) { return v < 0.0f ? -1.0f : 1.0f; }

// Gives each axis as -1 to 1, with up positive, or zero without a pad. The stick bytes centre on
// 127.5: 255 gives 1, 160 gives about 0.255 and counts, 159 gives about 0.247 and falls into the
// dead zone.
void StickInput(GamePadState* pad, float* x, float* y)
{
    *x = *y = 0.0f;
    if (!pad)
        return;
    if (pad->enginePad) {
        *x = (pad->enginePad->stickX - 127.5f) / 127.5f;
        *y = -(pad->enginePad->stickY - 127.5f) / 127.5f;
    }
    if (std::fabs(*x) < 0.25f)
        *x = 0.0f;
    if (std::fabs(*y) < 0.25f)
        *y = 0.0f;
    // The direction buttons stand in only when the stick rests on both axes. Opposite buttons held
    // together cancel out.
    if (*x == 0.0f && *y == 0.0f) {
        const uint32_t held = pad->words[1];
        *x = ((held & kPadRight) ? 1.0f : 0.0f) - ((held & kPadLeft) ? 1.0f : 0.0f);
        *y = ((held & kPadUp) ? 1.0f : 0.0f) - ((held & kPadDown) ? 1.0f : 0.0f);
    }
}

// Half the box's size along an axis. The height is halved too, so the soft limits on y run from
// minus to plus half the height, unlike the hard box, which runs from 0 to the full height.
float BoxAxis(int axis, const HoverSettings* s)
{
    return axis == 0 ? s->halfWidth : axis == 1 ? s->height * 0.5f : s->halfDepth;
}
float Softness(int axis, const HoverSettings* s) { return axis == 0 ? s->softX : axis == 1 ? s->softY : s->softZ; }

} // namespace

void DebugDraw_ArrowHead(const float* tip, const float* direction, uint32_t colour)
{
    const float len = RyVecLength(direction);
    if (!tip || len <= 0.0f || !gDebugLineHook)
        return;
    // Normalised so that the head keeps its size whatever the length of the arrow.
    const float d[3] = {direction[0] / len, direction[1] / len, direction[2] / len};
    // Two axes across the direction: the spokes leave the tip backwards at 45 degrees.
    float a[3] = {d[1] * 0.0f - d[2] * 1.0f, d[2] * 0.0f - d[0] * 0.0f, d[0] * 1.0f - d[1] * 0.0f};
    // The first cross axis vanishes when the direction is vertical, so x is used instead; dividing
    // by its zero length would spoil every spoke.
    if (RyVecLength(a) < 1e-4f)
        a[0] = 1.0f, a[1] = a[2] = 0.0f;
    const float la = RyVecLength(a);
    for (float& v : a)
        v /= la;
    const float b[3] = {d[1] * a[2] - d[2] * a[1], d[2] * a[0] - d[0] * a[2], d[0] * a[1] - d[1] * a[0]};
    // Each spoke goes this far back and equally far sideways, which makes it 0.3 long in all.
    const float s = 0.3f * 0.70710678f;
    for (int k = 0; k < 8; ++k) {
        const float t = static_cast<float>(k) * 0.78539816f;
        const float ca = std::cos(t), sa = std::sin(t);
        const float end[3] = {tip[0] - d[0] * s + (a[0] * ca + b[0] * sa) * s,
                              tip[1] - d[1] * s + (a[1] * ca + b[1] * sa) * s,
                              tip[2] - d[2] * s + (a[2] * ca + b[2] * sa) * s};
        gDebugLineHook(tip, end, colour);
    }
}

// The vector is relative to the start, not an end point. A zero vector gets no head, as
// DebugDraw_ArrowHead turns it away.
void DebugDraw_Arrow(const float* from, const float* vector, uint32_t colour)
{
    if (!from || !vector || !gDebugLineHook)
        return;
    const float tip[3] = {from[0] + vector[0], from[1] + vector[1], from[2] + vector[2]};
    gDebugLineHook(from, tip, colour);
    DebugDraw_ArrowHead(tip, vector, colour);
}

void DebugDraw_Circle(const float* centre, float radius, uint32_t colour)
{
    if (!centre || !gDebugLineHook)
        return;
    // The circle lies flat at the centre's height, made of 32 straight pieces.
    for (int k = 0; k < 32; ++k) {
        const float a0 = static_cast<float>(k) * (6.2831853f / 32.0f), a1 = static_cast<float>(k + 1) * (6.2831853f / 32.0f);
        const float p0[3] = {centre[0] + std::sin(a0) * radius, centre[1], centre[2] + std::cos(a0) * radius};
        const float p1[3] = {centre[0] + std::sin(a1) * radius, centre[1], centre[2] + std::cos(a1) * radius};
        gDebugLineHook(p0, p1, colour);
    }
}

// The live physics state comes first, then the body's own matrix, then the plain object matrix.
// With no source at all the result is the world origin, which callers cannot tell from a real
// position there.
void Hover_BodyPosition(const HoverBody* b, float* out)
{
    out[0] = out[1] = out[2] = 0.0f;
    if (!b)
        return;
    if (b->body && b->body->state) {
        const KineVec4& p = b->body->state->position;
        out[0] = p.x, out[1] = p.y, out[2] = p.z;
    } else if (b->body) {
        out[0] = b->body->matrix.row[3].x, out[1] = b->body->matrix.row[3].y, out[2] = b->body->matrix.row[3].z;
    } else if (b->matrix) {
        out[0] = b->matrix[12], out[1] = b->matrix[13], out[2] = b->matrix[14];
    }
}

void Hover_Reset(HoverState* h, const float* worldPoint, const float* objectMatrix)
{
    if (!h)
        return;
    // The matrix has to be in place before the world point is converted, because the anchor is
    // stored relative to it. Either argument may be null, which keeps the old matrix or anchor.
    if (objectMatrix)
        std::memcpy(h->matrix, objectMatrix, sizeof h->matrix);
    if (worldPoint)
        ToObject(h->matrix, worldPoint, h->anchor);
    h->anchor[3] = 1.0f;
    h->bouncePhase = h->secondPhase = h->bounceAmplitude = h->hoverTime = 0.0f;
    h->velocity[0] = h->velocity[1] = h->velocity[2] = 0.0f;
    // Drops the low sixteen bits and the idle mark but keeps the other high bits. The steered mark
    // is then set, so the first update keeps the input and plays the hum.
    h->bits &= ~(0xFFFFu | kHoverIdle);
    h->bits |= kHoverSteered;
    h->slowLimit = 0.9f;
    h->fastLimit = 3.6f;
    h->gain = 0.18f;
    h->fourth = 3.6f;
}

void Hover_SetAnchorOffset(HoverState* h, const float* offset)
{
    // Copies the whole anchor including its fourth component, so the offset must hold as many
    // floats as the anchor.
    if (h && offset)
        std::memcpy(h->anchor, offset, sizeof h->anchor);
}

// The point the body is really pulled to. Bounce and wobble are added here and never stored in the
// anchor, so they cannot pile up from frame to frame.
void Hover_GetWorldAnchor(const HoverState* h, float* out)
{
    const float p[3] = {h->anchor[0] + h->bounce[0] + h->wobble[0], h->anchor[1] + h->bounce[1] + h->wobble[1],
                        h->anchor[2] + h->bounce[2] + h->wobble[2]};
    ToWorld(h->matrix, p, out);
}

// Advances the state by dt and moves only the anchor, never the body. It clears the one-frame bits
// as it goes, so Hover_Steer has to come before it in a frame for its marks to count.
void Hover_Update(HoverState* h, float dt, const HoverSettings* s)
{
    if (!h || !s)
        return;
    h->nearDistance = kHoverNear;
    h->farDistance = kHoverFar;
    h->thirdDistance = kHoverLeash;
    if (h->bits & kHoverIdle) {
        h->bounceAmplitude = std::fmax(0.0f, h->bounceAmplitude - dt * 0.6f);
    } else {
        // The input's share of the gain, 1 for a full push in one direction. The bounce grows only
        // above a quarter push; at full push it gains 1.1 per second and so reaches its limit of 1
        // in about 0.9 seconds.
        const float strength = h->gain > 0.0f ? RyVecLength(h->input) / h->gain : 0.0f;
        if (strength > 0.25f)
            h->bounceAmplitude += dt * 1.1f * (strength - 0.25f) / 0.75f;
        h->bounceAmplitude = std::fmin(1.0f, h->bounceAmplitude);
    }
    h->bits &= ~kHoverIdle;
    h->bouncePhase = std::fmod(h->bouncePhase + dt / 3.0f, 1.0f);
    h->bounce[0] = h->bounce[2] = 0.0f;
    // One bounce takes three seconds. The phase covers half a turn, so the sine goes from 0 up to
    // 1 and back, and the offset from -0.05 to 0.05 and back at full amplitude.
    h->bounce[1] = (h->bits & kHoverNoBounce)
                       ? 0.0f
                       : h->bounceAmplitude * (0.1f * Angle_Sin16(static_cast<uint32_t>(h->bouncePhase * 32768.0f)) - 0.05f);

    // Without steering the old input fades out instead of stopping at once, so the anchor glides
    // to rest.
    if (!(h->bits & kHoverSteered)) {
        const float zero[3] = {};
        Vec3_LerpFrameScaled(h->input, h->input, zero, 5.0f);
    }
    // The input is added once per call without dt, so it is a step in speed and not an
    // acceleration per second. With the reset values a full push adds 0.18 each call until the
    // limit of 0.9 holds it; the damping below then leaves 0.81.
    for (int i = 0; i < 3; ++i)
        h->velocity[i] += h->input[i];
    const float limit = (h->bits & kHoverFast) ? h->fastLimit : h->slowLimit;
    const float speed = RyVecLength(h->velocity);
    if (speed > limit && speed > 0.0f)
        for (int i = 0; i < 3; ++i)
            h->velocity[i] *= limit / speed;
    // The fast mark counts for one update and has to be set again for the next. Hover_Damp reads
    // it too, so it sees the mark only before this point.
    h->bits &= ~kHoverFast;
    for (int i = 0; i < 3; ++i) {
        h->velocity[i] *= 0.9f * h->axisFactors[i];
        h->anchor[i] += h->velocity[i] * dt;
        h->secondPosition[i] += h->secondVelocity[i] * dt;
    }

    if (!(h->bits & kHoverWobbleHeld))
        h->wobbleAmount = Math_LerpFrameScaled(h->wobbleAmount, 0.0f, 1.0f);
    h->secondPhase = std::fmod(h->secondPhase + dt / 3.0f, 1.0f);
    // A negative amount restarts the wobble at full strength.
    if (h->wobbleAmount < 0.0f)
        h->wobbleAmount = 1.0f;
    h->wobble[0] = (2.0f * RyRandFloat() - 1.0f) * h->wobbleAmount;
    h->wobble[1] = (2.0f * RyRandFloat() - 1.0f) * h->wobbleAmount;
    h->wobble[2] = 0.0f;
    h->bits &= ~kHoverWobbleHeld;

    if (s->flags & kHoverBoxLimits) {
        for (int axis = 0; axis < 3; ++axis) {
            const float size = BoxAxis(axis, s);
            const float soft = Softness(axis, s);
            if (size == 0.0f || soft == 0.0f)
                continue;
            const float u = h->anchor[axis] / size;
            // Past the box edge the velocity is pushed back inwards, more strongly the further out
            // the anchor is. The anchor has already moved in this call, so the push shows from the
            // next one.
            if (std::fabs(u) > 1.0f)
                h->velocity[axis] -= Sign(u) * 0.02f * limit * Angle_SinQuarter((std::fabs(u) - 1.0f) / soft);
        }
    }

    if (h->bits & kHoverSteered) {
        const float v = RyVecLength(h->velocity);
        const float target = h->slowLimit > 0.0f ? Angle_SinQuarter(std::fmin(v / h->slowLimit, 1.0f)) : 0.0f;
        h->humLevel = Math_LerpFrameScaled(h->humLevel, target, 1.0f);
        float at[3];
        Hover_GetWorldAnchor(h, at);
        // The hum never drops below 0.8 while steered, and rises towards 1 as the speed nears the
        // slow limit.
        PlayHum(&h->humHandle, at, 0.8f + 0.2f * h->humLevel);
    }

    float* a = h->anchor;
    // The box clamps come after the movement, so the anchor ends the update inside them. If both
    // bits are set the hard box wins; the soft one lets the anchor overshoot by the softness
    // share, so a half width of 2 with softness 0.5 allows 3.
    if (s->flags & (kHoverHardBox | kHoverSoftBox)) {
        if (s->flags & kHoverHardBox) {
            a[0] = Clamp(a[0], -s->halfWidth, s->halfWidth);
            a[2] = Clamp(a[2], -s->halfDepth, s->halfDepth);
            a[1] = Clamp(a[1], 0.0f, s->height);
        } else {
            const float x = s->halfWidth * (1.0f + s->softX), z = s->halfDepth * (1.0f + s->softZ);
            const float y = s->height * 0.5f * (1.0f + s->softY);
            a[0] = Clamp(a[0], -x, x);
            a[2] = Clamp(a[2], -z, z);
            a[1] = Clamp(a[1], -y, y);
        }
        if (s->mode == 0)
            a[1] = 0.0f;
        else if (s->mode == 1)
            a[2] = 0.0f;
    } else {
        // Without a box only the axis that the mode does not steer is held: y in mode 0, z in mode
        // 1. Other modes leave the anchor free.
        const int axis = s->mode == 0 ? 1 : s->mode == 1 ? 2 : -1;
        if (axis >= 0) {
            const float clamped = axis == 1 ? Clamp(a[1], 0.0f, s->height) : Clamp(a[2], -s->halfDepth, s->halfDepth);
            const float d = clamped - a[axis];
            // A small error is closed at once and a larger one in steps of 0.1, which avoids a
            // visible jump. With a height of 1, a y of 1.05 goes to 1 and a y of 1.5 to 1.4,
            // before the approach towards zero.
            a[axis] += std::fabs(d) <= 0.075f ? d : Sign(d) * 0.1f;
            a[axis] = Math_Approach(a[axis], 0.0f, 0.075f);
        }
    }

    // Hands the steered mark on as was-steered and clears it, so a frame without Hover_Steer is
    // noticed by the next update.
    h->bits = (h->bits & ~(kHoverSteered | kHoverWasSteered)) | ((h->bits & kHoverSteered) ? kHoverWasSteered : 0);
    h->hoverTime += dt;
}

void Hover_Steer(HoverState* h, CharacterInstance* c, HoverBody* b, const HoverSettings* s, const float* impulse,
                 float k)
{
    if (!h || !s)
        return;
    // The matrix and the steered mark are set before the early return, so a hover without a pad or
    // in pull mode still follows the object's matrix and keeps humming.
    std::memcpy(h->matrix, s->matrix, sizeof h->matrix);
    h->bits |= kHoverSteered;
    h->nearDistance = kHoverNear;
    GamePadState* pad = c ? c->typeBlock.control : nullptr;
    if (!c || !pad || (h->bits & kHoverPullMode))
        return;
    if (impulse)
        for (int i = 0; i < 3; ++i)
            h->velocity[i] += impulse[i];
    float x, y;
    StickInput(pad, &x, &y);
    x *= k;
    y *= k;
    h->bits &= ~kHoverFast;
    // Comparing with exactly zero works because StickInput has already flattened the dead zone.
    if (x == 0.0f && y == 0.0f && !(h->bits & kHoverNeverIdle))
        h->bits |= kHoverIdle;

    float P[3];
    Hover_BodyPosition(b, P);
    const float g = h->gain;
    float in[3] = {};
    switch (s->mode) {
    case 0:
        in[0] = x * g, in[2] = y * g;
        break;
    case 1:
        in[0] = x * g, in[1] = y * g;
        break;
    case 2: {
        // Mode 2 follows the character's facing instead of the stick: the goal lies at the
        // character's control yaw, as far from the object's origin as the character stands. Only
        // the direction to it is used, so the input always has the length of the gain, or zero at
        // the goal.
        const float dx = c->position[0] - s->matrix[12], dz = c->position[2] - s->matrix[14];
        const float d = std::sqrt(dx * dx + dz * dz);
        const uint16_t yaw = c->controlYaw;
        const float p[3] = {Angle_Sin16(yaw) * d - h->anchor[0], 0.0f - h->anchor[1], Angle_Cos16(yaw) * d - h->anchor[2]};
        const float len = RyVecLength(p);
        if (len > 0.0f)
            for (int i = 0; i < 3; ++i)
                in[i] = p[i] / len * g;
        break;
    }
    case 3: {
        // The anchor circles the object's origin in steps of five degrees.
        float st[3] = {x, 0.0f, y};
        ToWorld(h->matrix, st, st);
        // Taking the translation off again leaves the stick as a pure direction in world space.
        st[0] -= h->matrix[12], st[1] -= h->matrix[13], st[2] -= h->matrix[14];
        const bool any = std::fabs(st[0]) > 0.05f || std::fabs(st[2]) > 0.05f;
        float A[3];
        ToWorld(s->matrix, h->anchor, A);
        const uint16_t a = Action_YawTowards(A[0] - c->position[0], A[2] - c->position[2]);
        uint16_t turn = a;
        in[1] = h->anchor[1] > 0.0f ? -9.81f : 0.0f;
        if (any) {
            const uint16_t bYaw = Action_YawTowards(st[0], st[2]);
            // The cast to 16 bits wraps the difference, so the turn takes the shorter way round.
            // From 0xF000 to 0x1000 it gives 0x2000, an eighth of a turn forwards, not seven
            // eighths back.
            const int16_t delta = static_cast<int16_t>(bYaw - a);
            turn = static_cast<uint16_t>(a + (delta > 0 ? 910 : -910));
            const int32_t ad = delta < 0 ? -delta : delta;
            // With the stick within 45 degrees of the anchor's direction, the vertical input
            // depends on how well they line up: a full stick gives -1 when aligned, -0.5 at 22.5
            // degrees and 0 at the edge. It replaces the downward value chosen above.
            if (ad < 0x2000)
                in[1] = RyVecLength(st) * static_cast<float>(ad - 8192) / 8192.0f;
        }
        float w[3] = {Angle_Sin16(turn), 0.0f, Angle_Cos16(turn)};
        ToWorld(h->matrix, w, w);
        w[0] -= h->matrix[12], w[2] -= h->matrix[14];
        // The goal lies one unit from the origin, and the input is the way left to it, so it
        // shrinks as the anchor arrives. Unlike the other modes this one does not use the gain.
        in[0] = w[0] - h->anchor[0];
        in[2] = w[2] - h->anchor[2];
        if (RyVecLength(in) < 0.01f)
            in[0] = in[1] = in[2] = 0.0f;
        for (float& v : in)
            v *= 3.0f;
        // Where the anchor circles, the step it takes and the stick's pull.
        const float origin[3] = {s->matrix[12], s->matrix[13], s->matrix[14]};
        DebugDraw_Circle(origin, 1.0f, 0x40006000u);
        const float next[3] = {origin[0] + w[0], origin[1] + w[1], origin[2] + w[2]};
        Debug_DrawCross(next, 0.1f, any ? 0xFF00FF00u : 0xFF0000FFu);
        const float sl = RyVecLength(st);
        if (sl > 0.0f) {
            float unitStick[3] = {st[0] / sl, st[1] / sl, st[2] / sl};
            ToWorld(h->matrix, unitStick, unitStick);
            Debug_DrawCross(unitStick, 0.1f, 0xFFFFFFFFu);
        }
        const float forward[3] = {h->matrix[8] * 2.0f, h->matrix[9] * 2.0f, h->matrix[10] * 2.0f};
        DebugDraw_Arrow(origin, forward, 0xFF00FF00u);
        break;
    }
    default:
        break;
    }
    // The translation is left out, since the input is a direction.
    if (s->flags & kHoverObjectFrame)
        ToObject(s->matrix, in, in, false);
    std::memcpy(h->input, in, sizeof in);
    if (s->mode == 0)
        h->anchor[1] = s->height;

    float W[3];
    Hover_GetWorldAnchor(h, W);
    const float d[3] = {W[0] - P[0], W[1] - P[1], W[2] - P[2]};
    const float dist = RyVecLength(d);
    // Keeps the anchor within reach of the body, so one that is stuck or lagging does not leave it
    // behind. The anchor is put back on the line between them, at the leash length.
    if (dist > kHoverLeash) {
        const float q[3] = {P[0] + d[0] / dist * kHoverLeash, P[1] + d[1] / dist * kHoverLeash,
                            P[2] + d[2] / dist * kHoverLeash};
        ToObject(h->matrix, q, h->anchor);
        // The bounce and wobble ride on top of the anchor.
        for (int i = 0; i < 3; ++i)
            h->anchor[i] -= h->bounce[i] + h->wobble[i];
    }

    // Reset on each steering call, so a slowdown near the edge lasts only while the tests below
    // still find one. Hover_Update multiplies them into the velocity.
    for (float& f : h->axisFactors)
        f = 1.0f;
    if (s->flags & kHoverBoxLimits) {
        const float* A = h->anchor;
        if (s->mode == 0) {
            for (int axis : {2, 0}) {
                const float size = BoxAxis(axis, s), soft = Softness(axis, s);
                if (soft == 0.0f || size == 0.0f || std::fabs(A[axis]) <= size)
                    continue;
                const float f = std::fmin(std::fabs(A[axis]) / size, 1.0f + soft) - 1.0f;
                // The factor falls from 1 at the edge to 0 at the end of the soft zone. With size
                // 2, softness 0.5 and the anchor at 2.5, f is 0.25 and the factor 0.5.
                h->axisFactors[axis] = 1.0f - f / soft;
            }
        } else if (s->mode == 1) {
            for (int axis : {0, 1}) {
                const float size = BoxAxis(axis, s), soft = Softness(axis, s);
                if (soft == 0.0f || size == 0.0f)
                    continue;
                // Mode 1 slows only movement further out, so steering back in keeps its full
                // input. An outward push is dropped and the factor falls no lower than 0.7.
                const bool outwards = (h->input[axis] > 0.0f && A[axis] > size) || (h->input[axis] < 0.0f && A[axis] < -size);
                if (!outwards)
                    continue;
                const float f = (std::fmin(std::fabs(A[axis]) / size, 1.0f + soft) - 1.0f) * 0.3f;
                h->axisFactors[axis] = 1.0f - f / soft;
                h->input[axis] = 0.0f;
            }
        }
    }

    if (s->leash > 0.0f) {
        // This leash measures only z, between body and character. With a leash of 5, a character
        // at z 10 and a body at z 18, the anchor drifts towards z 15 and the character's x.
        const float D = P[2] - c->position[2];
        if (std::fabs(D) > s->leash) {
            const float q[3] = {c->position[0], 0.0f, c->position[2] + s->leash * Sign(D)};
            float local[3];
            ToObject(h->matrix, q, local);
            h->anchor[0] = Math_LerpFrameScaled(h->anchor[0], local[0], 5.0f);
            h->anchor[2] = Math_LerpFrameScaled(h->anchor[2], local[2], 5.0f);
        }
    }
    // With the stick at rest the anchor drifts to where the body is, so the pull dies away and the
    // object stays put.
    if (h->bits & kHoverIdle) {
        float local[3];
        ToObject(h->matrix, P, local);
        Vec3_LerpFrameScaled(h->anchor, h->anchor, local, 5.0f);
    }
    if (b)
        b->flags |= 0x1;
}

int32_t Hover_GravityForce(const HoverBody* b, float* force, const WorldInfo* world)
{
    (void)world;
    // The physics scene's own gravity, which the hover cancels.
    const KineScene* scene = Collision_GetWorld();
    // On failure the force is left as it was, so callers have to check the result before using it.
    if (!scene || !b || !force)
        return 0;
    const float g = scene->GetGravity();
    force[0] = force[2] = 0.0f;
    // The sign is turned so that a downward, negative gravity gives a lift: -9.81 with a mass of 2
    // gives 19.62.
    force[1] = -g * b->mass;
    return 1;
}

void Hover_PullForce(HoverState* h, const HoverBody* b, const float* objectMatrix, float* force, float* rawForce,
                     const WorldInfo* world)
{
    if (!h || !b || !force)
        return;
    float P[3], W[3];
    Hover_BodyPosition(b, P);
    Hover_GetWorldAnchor(h, W);
    const float d[3] = {W[0] - P[0], W[1] - P[1], W[2] - P[2]};
    const float dist = RyVecLength(d);
    const float m = b->mass;
    float f;
    // The force grows gently to 0.1 times the mass at the near distance, then in a straight line
    // to 20 times the mass at the far one; halfway between it is 10.05 times. Scaling by mass
    // makes light and heavy objects follow alike. The far distance comes from the state, so
    // Hover_Update must have run before.
    if (dist < h->nearDistance)
        f = dist / kHoverNear * 0.1f * m;
    else if (dist >= h->farDistance)
        f = 20.0f * m;
    else
        f = 0.1f * m + (20.0f * m - 0.1f * m) * (dist - kHoverNear) / (kHoverFar - kHoverNear);
    for (int i = 0; i < 3; ++i)
        force[i] = dist > 0.0f ? d[i] / dist * f : 0.0f;
    // Below the object's origin the sideways pull is dropped and the body is drawn only up or
    // down.
    if ((h->bits & kHoverNoPullBelow) && objectMatrix && P[1] < objectMatrix[13])
        force[0] = force[2] = 0.0f;
    // Copied here so that the raw force holds the pull alone, before the lift against gravity is
    // added and before pull mode overwrites the force.
    if (rawForce)
        std::memcpy(rawForce, force, sizeof(float) * 3);
    if (b->body) {
        float gravity[3] = {};
        if (Hover_GravityForce(b, gravity, world))
            force[1] += gravity[1];
    }
    // Pull mode throws away the force worked out above, the lift included. Only with the drive bit
    // does the body head for the pull target, and within 0.05 of it no force is given.
    if (h->bits & kHoverPullMode) {
        force[0] = force[1] = force[2] = 0.0f;
        if (!(h->bits & kHoverPullDrive))
            return;
        const float t[3] = {h->pullTarget[0] - P[0], h->pullTarget[1] - P[1], h->pullTarget[2] - P[2]};
        const float len = RyVecLength(t);
        for (int i = 0; i < 3; ++i)
            h->velocity[i] = len > 0.0f ? t[i] / len * h->pullStrength : 0.0f;
        if (len > 0.05f)
            std::memcpy(force, h->velocity, sizeof(float) * 3);
    }
}

void Hover_Damp(HoverState* h, HoverBody* b)
{
    if (!h || !b || !b->body || !b->body->IsDynamic())
        return;
    const bool fast = h->bits & kHoverFast;
    const float ra = fast ? 9.0f : 8.1f, rb = fast ? 16.2f : 4.5f;
    float P[3];
    Hover_BodyPosition(b, P);
    const float d3[3] = {P[0] - h->secondPosition[0], P[1] - h->secondPosition[1], P[2] - h->secondPosition[2]};
    const float d = RyVecLength(d3);
    // The damping depends on the distance to the second position, not to the anchor. Normally it
    // eases from 8.1 near to 4.5 far away; in fast mode it rises from 9 to 16.2 instead.
    const float rate = d < h->nearDistance ? ra : d >= h->farDistance ? rb : ra + (rb - ra) * (d - kHoverNear) / (kHoverFar - kHoverNear);
    b->body->Wake();
    KineVec4& v = b->body->state->velocity;
    // The rate is per second: a frame of 1/60 at rate 8.1 keeps about 0.865 of the velocity.
    const float scale = 1.0f - Game_FrameTime * rate;
    v.x *= scale, v.y *= scale, v.z *= scale;
}

void Hover_UprightTorque(HoverState*, const HoverBody* b, float* torque, float timeFactor, const float* q)
{
    if (!b || !torque || !q)
        return;
    if (gExtras.mask & kExtraFastMagic)
        gHoverUprightStrength = 400.0f;
    // Upright at the body's yaw: a turn about y by half the yaw.
    const float half = static_cast<float>(b->yaw) * (3.14159265f / 65536.0f);
    const float t[4] = {0.0f, std::sin(half), 0.0f, std::cos(half)};
    float c[4] = {q[0], q[1], q[2], q[3]};
    // A quaternion and its negative are the same rotation. Flipping the one on the far side makes
    // the torque turn the body the shorter way.
    if (t[0] * c[0] + t[1] * c[1] + t[2] * c[2] + t[3] * c[3] < 0.0f)
        for (float& v : c)
            v = -v;
    // target x inverse(current); the inverse of a unit quaternion is its conjugate.
    const float ix = -c[0], iy = -c[1], iz = -c[2], iw = c[3];
    float e[4] = {t[3] * ix + t[0] * iw + t[1] * iz - t[2] * iy, t[3] * iy - t[0] * iz + t[1] * iw + t[2] * ix,
                  t[3] * iz + t[0] * iy - t[1] * ix + t[2] * iw, t[3] * iw - t[0] * ix - t[1] * iy - t[2] * iz};
    const float len = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2] + e[3] * e[3]);
    // The vector part of the error is the turning axis times the sine of half the angle, so the
    // torque fades to zero as the body comes upright. A tilt of 90 degrees gives about 0.707 of
    // the full strength.
    for (int i = 0; i < 3; ++i)
        torque[i] = (len > 0.0f ? e[i] / len : 0.0f) * gHoverUprightStrength * timeFactor;
}

// Stops the spin of a dynamic body but does not turn it. The result tells whether the body already
// stands nearly upright, within about 26 degrees.
int32_t Hover_MatchOrientation(HoverState*, HoverBody* b)
{
    if (!b || !b->body)
        return 0;
    if (b->body->IsDynamic())
        b->body->state->angularVelocity = KineVec(0, 0, 0, 0);
    return b->body->matrix.row[1].y > 0.9f ? 1 : 0;
}

int32_t Hover_IsMovingTowards(const HoverState* h, const float* point, const float* matrix, const HoverBody* b)
{
    if (!h || !point)
        return 0;
    float in[3] = {h->input[0], h->input[1], h->input[2]};
    // Rotates the input only, without the matrix's translation, so that it can be compared with a
    // world direction.
    if (matrix) {
        float r[3];
        for (int i = 0; i < 3; ++i)
            r[i] = in[0] * matrix[i] + in[1] * matrix[4 + i] + in[2] * matrix[8 + i];
        std::memcpy(in, r, sizeof r);
    }
    float P[3];
    Hover_BodyPosition(b, P);
    const float d[3] = {point[0] - P[0], point[1] - P[1], point[2] - P[2]};
    const float li = RyVecLength(in), ld = RyVecLength(d);
    if (li <= 0.0f || ld <= 0.0f)
        return 0;
    // The cosine limit of 0.707 accepts a point within about 45 degrees of the input. This tests
    // where the steering aims, not how the body actually moves.
    return (in[0] * d[0] + in[1] * d[1] + in[2] * d[2]) / (li * ld) > 0.707f ? 1 : 0;
}

void Hover_UpdateHum(HoverState* h)
{
    if (!h)
        return;
    h->humLevel = Math_LerpFrameScaled(h->humLevel, 0.0f, 1.0f);
    // The mark stays until the next Hover_Update, so repeated calls before then play the sound
    // again.
    if (h->bits & kHoverWasSteered) {
        float at[3];
        Hover_GetWorldAnchor(h, at);
        GameSfx_Play(kHoverSound, at, 0);
    }
}

// Gives a position in half sizes of the box, so 1 or -1 is an edge: with a half width of 2, x 1
// becomes 0.5. An axis without size gives 0 instead of a division by zero.
void Hover_ScaleToBox(const float* v, float* out, const HoverSettings* s)
{
    const float hy = s->height * 0.5f;
    out[0] = s->halfWidth != 0.0f ? v[0] / s->halfWidth : 0.0f;
    out[1] = hy != 0.0f ? v[1] / hy : 0.0f;
    out[2] = s->halfDepth != 0.0f ? v[2] / s->halfDepth : 0.0f;
}
