/*
 * Draws the item a super-carrying character holds, working out afresh on each call where it goes
 * from the carry phase, the action timer and the hold tilt. A pick-up blends from the item's own
 * matrix towards the carrying pose and returns early. After it, a levitated item hangs at the hold
 * points with a slow spin and a glow, while any other hangs from the hand locators.
 */
#include "game/actions/SuperCarry.h"

#include "game/actions/SuperCarryInternal.h"
#include "game/characters/CharacterBody.h"
#include "game/items/GizItem.h"
#include "game/specials/KuboSpecial.h"
#include "gameapi/scene/SceneObject.h"
#include "ry2api/ry3d/ryscenelitdraw.h"
#include "ry2api/rycore/ryquat.h"

using namespace supercarry;

void SuperCarry_DrawItem(void* item, const float m[16])
{
    const KuboSpecial* special = item ? static_cast<GizItem*>(item)->special : nullptr;
    if (special && special->object)
        SceneInstance_DrawLit(&special->object->drawn, m, 0, nullptr, nullptr);
}

namespace {

bool Levitates(const CharacterInstance* c) { return S().levitateCarry && S().levitateCarry(c); }
// The range test comes first, so an id of -1, meaning no locator, never reaches the lookup.
bool HasLocator(const CharacterInstance* c, int32_t id)
{
    return id >= 0 && id < 64 && Character_HasLocator(c, id) != 0;
}

// The rotation parts of both matrices blended spherically (t 0 gives a).
void BlendRotation(const float a[16], const float b[16], float t, float out[16])
{
    float qa[4], qb[4], q[4];
    RyMtxToQuat(a, qa);
    RyMtxToQuat(b, qb);
    RyQuatSlerp(q, qa, qb, t);
    RyQuatNormalise(q, q);
    RyQuatToMtx(q, out);
}

// Vectors are rows, so the turn acts after m's own rotation. Mul3x3 builds its result aside, which
// lets m be both input and output, and m's translation is kept.
void SpinY(float m[16], uint32_t angle)
{
    float r[16];
    SetMatrixRotateY(r, angle);
    Mul3x3(m, m, r);
}

uint32_t SpinAngle()
{
    // One turn takes 2 units of the clock: at 0.5 the angle is 0.25 * 65536 = 16384, a quarter
    // turn.
    const float clock = SuperCarry_Clock();
    return static_cast<uint32_t>(static_cast<int32_t>(std::fmod(clock, 2.0f) * 0.5f * 65536.0f)) & 0xFFFF;
}

bool Drawn(const CharacterInstance* c)
{
    // The flag reads both ways: a pick-up shows the item once it is set, a put-down or bash only
    // while it is clear.
    const bool inHands = (A(c).flags & kCarryInHands) != 0;
    switch (Phase(c)) {
    case kCarryPickUp: return inHands;
    case kCarryStand: case kCarryWalk: case kCarryJump: case kCarryLand: return true;
    case kCarryPutDown: case kCarryBash: return !inHands;
    case kCarryThrow: return !inHands || (c->flags4536 & kCarryThrowRelease);
    default: return false;
    }
}

void Glow(CharacterInstance* c, const GizItem* v, const float at[3])
{
    if (gSuperCarry.carriedGlowId != -1 && S().drawGlow)
        S().drawGlow(at, 1.25f * v->radius, gSuperCarry.carriedGlowId, 1.0f, c);
}

// The locator's world matrix with o in its own axes and M before its rotation.
void AttachMatrix(const CharacterInstance* c, int32_t locator, const float M[16], const float o[3], float out[16])
{
    const float* L = c->typeBlock.locators[locator];
    float shift[3];
    Rotate(shift, o, L);
    float r[16];
    Mul3x3(r, M, L);
    // Mul3x3 carried over M's translation, so the locator's position plus the turned offset
    // replaces it.
    r[12] = L[12] + shift[0];
    r[13] = L[13] + shift[1];
    r[14] = L[14] + shift[2];
    std::memcpy(out, r, sizeof r);
}

} // namespace

void SuperCarry_DrawCarried(CharacterInstance* character)
{
    CharacterInstance* c = character;
    if (!InCarry(c))
        return;
    void* item = A(c).object;
    GizItem* v = Item(item);
    if (!v || !Drawn(c))
        return;
    float M[16], o[3];
    SuperCarry_GetHoldTilt(c, M, o);
    if (!NewAnims())
        SpinY(M, static_cast<uint32_t>(CarryTurn(c)) + c->yaw);
    const bool levitates = Levitates(c);
    const bool finished = (A(c).flags2 & kCarryPickupDone) != 0;
    // With the new animations a finished pick-up is neither case and is drawn as held below, even
    // though the phase is still pick-up.
    const bool pickUp = Phase(c) == kCarryPickUp && (!NewAnims() || (!finished && (A(c).flags & kCarryGrabAtOnce)));
    const bool grab = Phase(c) == kCarryPickUp && NewAnims() && !finished && !(A(c).flags & kCarryGrabAtOnce);
    if (pickUp || grab) {
        float R0[16];
        Matrix(v, R0);
        const float start[3] = {R0[12], R0[13], R0[14]};
        R0[12] = R0[13] = R0[14] = 0.0f;
        const float length = Scratch(c, 5);
        float blended[16], glowOffset[3] = {};
        if (pickUp) {
            float t = 1.0f;
            bool arc = false;
            // The timer runs down: 0.2 left of 0.8 gives t = 0.75. A zero length or a timer below
            // zero keeps t at 1 without the arc.
            if (length > 0.0f && 1.0f - A(c).timer / length <= 1.0f) {
                t = 1.0f - A(c).timer / length;
                arc = true;
            }
            // Half a turn over the whole move, so the sine lifts the path by 0.1 midway and by
            // nothing at either end.
            const int32_t a = arc ? static_cast<int32_t>(t * 32768.0f) : 32768;
            float T[3];
            if (!levitates) {
                SuperCarry_GetAnchor(c, T, 0.0f);
                for (int k = 0; k < 3; ++k)
                    T[k] += o[k];
            } else {
                float G[3];
                SuperCarry_GetHoldPoints(c, T, G);
                // Taken before T is raised, so at t = 1 item and glow both sit 0.1 above their
                // hold points, just as in the held drawing.
                for (int k = 0; k < 3; ++k)
                    glowOffset[k] = G[k] - T[k];
                T[1] += 0.1f;
                SpinY(M, SpinAngle());
            }
            BlendRotation(R0, M, t, blended);
            blended[12] = start[0] + (T[0] - start[0]) * t;
            blended[13] = start[1] + (T[1] - start[1]) * t + 0.1f * Angle_Sin16(static_cast<uint32_t>(a));
            blended[14] = start[2] + (T[2] - start[2]) * t;
        } else {
            const float grabTime = Scratch(c, 3), endTime = Scratch(c, 4);
            float t = 1.0f;
            if (endTime != grabTime) {
                // Length less timer is the time elapsed: with length 1, timer 0.4, grab 0.5 and
                // end 0.7, t is 0.1 / 0.2 = 0.5. Equal times skip the division and leave t at 1.
                t = (length - A(c).timer - grabTime) / (endTime - grabTime);
                if (t > 1.0f)
                    t = 1.0f;
            }
            const int32_t locator = levitates ? 7 : 0;
            float target[16];
            if (HasLocator(c, locator)) {
                AttachMatrix(c, locator, M, o, target);
            } else {
                // Without the locator the anchor point stands in, written straight into the
                // matrix's translation.
                std::memcpy(target, M, sizeof target);
                SuperCarry_GetAnchor(c, target + 12, 0.0f);
                for (int k = 0; k < 3; ++k)
                    target[12 + k] += o[k];
            }
            BlendRotation(R0, target, t, blended);
            for (int k = 0; k < 3; ++k)
                blended[12 + k] = start[k] + (target[12 + k] - start[k]) * t;
        }
        SuperCarry_DrawItem(item, blended);
        if (levitates) {
            const float at[3] = {blended[12] + glowOffset[0], blended[13] + glowOffset[1], blended[14] + glowOffset[2]};
            Glow(c, v, at);
        }
        return;
    }
    // Called before the levitation spin and position go into M, so those affect only the drawing.
    SuperCarry_SetSpecialMatrix(item, M);
    if (levitates) {
        float F[3], G[3];
        SuperCarry_GetHoldPoints(c, F, G);
        F[1] += 0.1f;
        G[1] += 0.1f;
        SpinY(M, SpinAngle());
        M[12] = F[0], M[13] = F[1], M[14] = F[2];
        SuperCarry_DrawItem(item, M);
        Glow(c, v, G);
        return;
    }
    int8_t hands[2];
    HandLocators(c, hands);
    if (!HasLocator(c, hands[0]))
        return;
    // Only the old animations pass a second hand, and -1 stands for one the character lacks.
    if (!NewAnims())
        SuperCarry_DrawMirrored(c, item, hands[0], HasLocator(c, hands[1]) ? hands[1] : -1, M, o, false, true);
    else
        SuperCarry_DrawMirrored(c, item, hands[0], -1, M, o, true, false);
}
