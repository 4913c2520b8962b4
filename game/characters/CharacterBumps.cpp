/*
 * Finds overlapping characters and turns each contact into new horizontal velocities.
 * Characters_BumpSolve filters the pairs by links, exclusions, boxes and distance and hands the
 * overlapping ones to a callback of the signature Characters_BumpPair has. That function marks the
 * contact in both masks and picks a response: stacking, no velocity change, a steady separation or
 * a first bounce. The masks carry state from one frame to the next: the solver clears them when a
 * pair parts, which makes the next touch count as new.
 */
#include "game/characters/CharacterBumps.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/basics/GameAngles.h"
#include "ry2api/rycore/ryrandom.h"

#include <algorithm>
#include <cmath>

// While this is null, Characters_BumpPair skips the stacking rule and treats a stacked pair like
// any other.
CharacterBumpBlendFn gCharacterBumpBlend = nullptr;

namespace {

constexpr uint32_t kStateNotBumped = 0x4;         // state bit 2
constexpr uint32_t kSideTouchingInScene = 0x80;   // side bit 7
constexpr uint32_t kSideOnTopOfCharacter = 0x100000; // side bit 20

// A fixed character keeps its velocity when the other one is free; the free one then takes a
// doubled change.
bool Fixed(const CharacterInstance* c)
{
    return (c->stateFlags & kStateNotBumped) != 0;
}

// Looks one way only, so Characters_BumpPair asks in both directions.
bool Touches(const CharacterInstance* a, const CharacterInstance* b)
{
    return (a->contactMask & b->identity) != 0;
}

// Leaves the vertical velocity alone, so a bump does not disturb a jump or a fall.
void SetVelocity(CharacterInstance* c, float x, float z)
{
    c->velocity[0] = x;
    c->velocity[2] = z;
}

// Runs after the final velocities are set, because it copies them. A character whose velocity did
// not change gets its push refreshed too.
void KeepPushes(CharacterInstance* a, CharacterInstance* b)
{
    for (CharacterInstance* c : {a, b}) {
        c->push[0] = c->velocity[0];
        c->push[2] = c->velocity[2];
    }
}

uint32_t RandomAngle()
{
    // The mask keeps the angle in 16 bits, turning 65536 into 0; a random 0.25 gives 16384.
    return uint32_t(RyRandFloat() * 65536.0f) & 0xFFFFu;
}

// The 16-bit heading of (dx, dz): 0 along +z, 16384 along +x.
uint32_t HeadingOf(float dx, float dz)
{
    // No direction exists between equal points, so a random one is used and the pair can still
    // part.
    if (dx == 0.0f && dz == 0.0f)
        return RandomAngle();
    if (dx == 0.0f)
        return dz >= 0.0f ? 0u : 32768u;
    // atan2 takes x first, so that 0 points along +z. The cast goes through a signed integer
    // because converting a negative float straight to unsigned is undefined; -16384 then wraps to
    // 49152.
    return uint32_t(int32_t(std::atan2(dx, dz) * kAngleUnitsPerRadian)) & 0xFFFFu;
}

bool NearZero(float v)
{
    return std::fabs(v) < 0.0001f;
}

// The two previous centre points and drifts all but equal: the pair has no
// direction to part in.
bool OnOneSpot(const CharacterInstance* a, const CharacterInstance* b, float dx, float dz)
{
    return NearZero(dx) && NearZero(dz) && NearZero(a->drift[0]) && NearZero(a->drift[2]) && NearZero(b->drift[0]) &&
           NearZero(b->drift[2]);
}

// The stacking rule: each side blends towards 1.5 along the line between the feet.
void Stack(CharacterInstance* a, CharacterInstance* b)
{
    // One heading serves both sides. Even a random one, drawn when the feet coincide, sends the
    // two in opposite directions.
    const uint32_t heading = HeadingOf(b->position[0] - a->position[0], b->position[2] - a->position[2]);
    const float tx = 1.5f * Angle_Sin16(heading), tz = 1.5f * Angle_Cos16(heading);
    // Calls gCharacterBumpBlend without a check; Characters_BumpPair comes here only when it is
    // set.
    auto blend = [](CharacterInstance* c, float x, float z) {
        if (Fixed(c) || Character_TestStateBit20(c))
            return;
        SetVelocity(c, gCharacterBumpBlend(c->velocity[0], x, 10.0f), gCharacterBumpBlend(c->velocity[2], z, 10.0f));
        c->push[0] = c->velocity[0];
        c->push[2] = c->velocity[2];
    };
    blend(b, tx, tz);
    blend(a, -tx, -tz);
}

void Separate(CharacterInstance* a, CharacterInstance* b)
{
    const float dx = b->previousCentre[0] - a->previousCentre[0];
    const float dz = b->previousCentre[2] - a->previousCentre[2];
    if (OnOneSpot(a, b, dx, dz)) {
        Characters_BumpApart(a, b);
        return;
    }
    // Reached when the centres coincide but a drift is not near zero. Leaving here avoids a
    // division by zero and keeps the velocities as they are.
    if (dx == 0.0f && dz == 0.0f)
        return;
    const float length = std::sqrt(dx * dx + dz * dz);
    const float nx = dx / length, nz = dz / length;
    const float mx = 0.5f * (a->drift[0] + b->drift[0]);
    const float mz = 0.5f * (a->drift[2] + b->drift[2]);
    // The mean drift speed sets how fast they part, within limits: at rest 0.333 x 1.4285715 =
    // 0.4757, and from 0.666 upwards 0.9514.
    const float s = std::clamp(std::sqrt(mx * mx + mz * mz), 0.333f, 0.666f) * 1.4285715f;
    const float ex = nx * s, ez = nz * s;
    // The free side takes both halves of the separation, so the pair still parts by 2s. These
    // velocities replace the old ones, whereas Bounce adds to them.
    if (Fixed(a) && !Fixed(b)) {
        SetVelocity(b, mx + 2.0f * ex, mz + 2.0f * ez);
    } else if (Fixed(b) && !Fixed(a)) {
        SetVelocity(a, mx - 2.0f * ex, mz - 2.0f * ez);
    } else {
        SetVelocity(a, mx - ex, mz - ez);
        SetVelocity(b, mx + ex, mz + ez);
    }
    KeepPushes(a, b);
}

void Bounce(CharacterInstance* a, CharacterInstance* b, float wa, float wb)
{
    const float dx = b->previousCentre[0] - a->previousCentre[0];
    const float dz = b->previousCentre[2] - a->previousCentre[2];
    if (OnOneSpot(a, b, dx, dz)) {
        Characters_BumpApart(a, b);
        return;
    }
    const float length = std::sqrt(dx * dx + dz * dz);
    // A zero length gives a zero normal, so the changes below come to nothing instead of dividing
    // by zero.
    const float nx = length > 0.0f ? dx / length : 0.0f, nz = length > 0.0f ? dz / length : 0.0f;
    const float da = a->drift[0] * nx + a->drift[2] * nz;
    const float db = b->drift[0] * nx + b->drift[2] * nz;
    // The difference of the drifts along the normal, turned back into a vector. With equal masses
    // both weights are 1 and the two swap their normal drifts. With masses 3 and 1, wa is 1.5 and
    // wb 0.5, so the heavy one changes by a third as much as the light one.
    const float px = nx * (db - da), pz = nz * (db - da); // pb - pa
    if (Fixed(b) && !Fixed(a)) {
        SetVelocity(a, a->velocity[0] + 2.0f * wb * px, a->velocity[2] + 2.0f * wb * pz);
    } else if (Fixed(a) && !Fixed(b)) {
        SetVelocity(b, b->velocity[0] - 2.0f * wa * px, b->velocity[2] - 2.0f * wa * pz);
    } else {
        SetVelocity(a, a->velocity[0] + wb * px, a->velocity[2] + wb * pz);
        SetVelocity(b, b->velocity[0] - wa * px, b->velocity[2] - wa * pz);
    }
    KeepPushes(a, b);
}

} // namespace

void Characters_BumpSolve(int32_t count, CharacterInstance** characters, const float (*boxMin)[3],
                          const float (*boxMax)[3], CharacterBumpPairFn pairCallback)
{
    if (!pairCallback || count < 2 || !characters || !boxMin || !boxMax)
        return;
    // The inner index stays below the outer one, so each pair comes up once and no character meets
    // itself.
    for (int32_t i = 1; i < count; ++i) {
        CharacterInstance* I = characters[i];
        for (int32_t j = 0; j < i; ++j) {
            CharacterInstance* J = characters[j];
            // A link or an exclusion on either side is enough to drop the pair, which then goes to
            // the branch that clears the masks.
            bool contact = J->bumpLink != I && I->bumpLink != J && !(J->bumpExclusion & I->identity) &&
                           !(I->bumpExclusion & J->identity);
            for (int axis = 0; contact && axis < 3; ++axis)
                contact = boxMin[j][axis] <= boxMax[i][axis] && boxMin[i][axis] <= boxMax[j][axis];
            if (contact) {
                const float r = I->halfWidth + J->halfWidth;
                const float dx = I->centre[0] - J->centre[0];
                float dy = I->centre[1] - J->centre[1];
                const float dz = I->centre[2] - J->centre[2];
                // Taller than wide: tested as ellipsoids, the height scaled to the radii.
                if (!(I->halfWidth == I->halfHeight && J->halfWidth == J->halfHeight))
                    dy *= r / (I->halfHeight + J->halfHeight);
                // Compares squares to save the root. Exactly touching shapes do not count, though
                // touching boxes pass the test above.
                contact = r * r > dx * dx + dy * dy + dz * dz;
            }
            if (contact) {
                pairCallback(J, I);
            } else {
                // Both directions are cleared, or the next touch would be taken for a continued
                // contact and get no bounce.
                J->contactMask &= ~I->identity;
                I->contactMask &= ~J->identity;
            }
        }
    }
}

int32_t Characters_BumpPair(CharacterInstance* a, CharacterInstance* b)
{
    if (!a || !b)
        return 0;
    // Must be read before the masks are set below, or every contact would look like an old one.
    const bool already = Touches(a, b) || Touches(b, a);
    a->contactMask |= b->identity;
    b->contactMask |= a->identity;
    // Equal weights stand when the masses do not add up to more than zero. Otherwise the two
    // weights sum to 2, each following its own character's share of the mass.
    float wa = 1.0f, wb = 1.0f;
    const float total = a->scaledMass + b->scaledMass;
    if (total > 0.0f) {
        wa = 2.0f * a->scaledMass / total;
        wb = 2.0f - wa;
    }
    // Tested before the scene contact, so stacking wins when both bits are present.
    if (((a->sideFlags | b->sideFlags) & kSideOnTopOfCharacter) && gCharacterBumpBlend) {
        Stack(a, b);
        return already ? 1 : 2;
    }
    // The contact is already in the masks, so the return value stays right although no velocity
    // changes.
    if ((a->sideFlags | b->sideFlags) & kSideTouchingInScene)
        return already ? 1 : 2;
    if (already) {
        Separate(a, b);
        return 1;
    }
    Bounce(a, b, wa, wb);
    return 2;
}

void Characters_BumpApart(CharacterInstance* a, CharacterInstance* b)
{
    if (!a || !b)
        return;
    const uint32_t heading = RandomAngle();
    const float ux = Angle_Sin16(heading), uz = Angle_Cos16(heading);
    // The pair parts at a relative speed of 4 either way: all of it on the one free character, or
    // 2 on each side.
    if (Fixed(a) && !Fixed(b)) {
        SetVelocity(b, 4.0f * ux, 4.0f * uz);
    } else if (Fixed(b) && !Fixed(a)) {
        SetVelocity(a, 4.0f * ux, 4.0f * uz);
    } else {
        SetVelocity(a, 2.0f * ux, 2.0f * uz);
        SetVelocity(b, -2.0f * ux, -2.0f * uz);
    }
    KeepPushes(a, b);
}

void Character_UpdateSpeeds(CharacterInstance* c)
{
    if (!c)
        return;
    const float x = c->velocity[0], y = c->velocity[1], z = c->velocity[2];
    // Without horizontal movement the speed is just the size of the vertical part, so a fall gives
    // a positive speed and no root is needed.
    if (x == 0.0f && z == 0.0f) {
        c->horizontalSpeed = 0.0f;
        c->speed = std::fabs(y);
        return;
    }
    c->horizontalSpeed = std::sqrt(x * x + z * z);
    c->speed = y == 0.0f ? c->horizontalSpeed : std::sqrt(x * x + y * y + z * z);
}
