/*
 * Works out where a carried item sits against its carrier, which way the carrier turns in each
 * phase, and when two prompts show. SuperCarry_ChooseCarryTurn picks a quarter turn and the hold
 * offsets; the hold point and tilt routines read the character's turn and offsets and add the hand
 * anchor or a lean. The globals defined here are shared with the controller, which raises
 * pickupPrompt, so the per-frame clear has to come before the characters update. Yaws are 16-bit
 * with 65536 to the circle, so 16384 is a quarter turn.
 */
#include "game/actions/SuperCarry.h"

#include "game/characters/Players.h"
#include "game/hud/Hints.h"
#include "game/actions/SuperCarryInternal.h"
#include "game/actions/ActionYaw.h"
#include "game/characters/CharacterBody.h"

using namespace supercarry;

SuperCarryIds gSuperCarryIds;
SuperCarrySettings gSuperCarry;
SuperCarryServices gSuperCarryServices;

bool SuperCarry_InAction(const CharacterInstance* character) { return InCarry(character); }

// ---- switches, phases and queries ----

void SuperCarry_BeginFrame() { gSuperCarry.pickupPrompt = 0; }

int32_t SuperCarry_PickupPromptCondition(HintRecord*) { return gSuperCarry.pickupPrompt ? 1 : 0; }

// Answers 1 as soon as one player-controlled carrier has no item, holds one of another type than
// the socket's, or is already throwing or putting down. It stays 0 while no player carries, or
// while every carrying player just holds an item of the socket type.
int32_t SuperCarry_PlugPromptCondition(HintRecord* hint)
{
    if ((hint && hint->state != kHintPending) || CarryId() < 0)
        return 0;
    for (CharacterInstance* c : PlayerSlots) {
        if (!PlayerControlled(c) || !InCarry(c))
            continue;
        if (!gSuperCarry.socketType)
            return 1;
        const GizItem* item = Item(A(c).object);
        if (!item || item->type != gSuperCarry.socketType || Phase(c) == kCarryThrow || Phase(c) == kCarryPutDown)
            return 1;
    }
    return 0;
}

// ---- the hold frame ----

namespace {

bool HasLocator(const CharacterInstance* c, int32_t id)
{
    // Hand ids come as signed bytes, so a negative one is turned away here before it can index the
    // locators.
    return id >= 0 && id < 64 && Character_HasLocator(c, id) != 0;
}

const float* LocatorPoint(const CharacterInstance* c, int32_t id) { return c->typeBlock.locators[id] + 12; }

bool Levitates(const CharacterInstance* c) { return S().levitateCarry && S().levitateCarry(c); }

} // namespace

// Falls back to the body centre when a locator is missing. The older animations use the midpoint
// between both hands, or the first hand alone if the second is absent; the newer ones use a single
// locator.
void SuperCarry_GetAnchor(const CharacterInstance* character, float out[3], float forward)
{
    const CharacterInstance* c = character;
    std::memcpy(out, c->centre, 3 * sizeof(float));
    if (!NewAnims()) {
        int8_t hands[2];
        HandLocators(c, hands);
        if (HasLocator(c, hands[0])) {
            std::memcpy(out, LocatorPoint(c, hands[0]), 3 * sizeof(float));
            if (HasLocator(c, hands[1])) {
                const float* b = LocatorPoint(c, hands[1]);
                for (int k = 0; k < 3; ++k)
                    out[k] += (b[k] - out[k]) * 0.5f;
            }
        }
    } else {
        const int32_t id = Levitates(c) ? 7 : 0;
        if (HasLocator(c, id))
            std::memcpy(out, LocatorPoint(c, id), 3 * sizeof(float));
    }
    if (forward != 0.0f) {
        out[0] += Angle_Sin16(c->yaw) * forward;
        out[2] += Angle_Cos16(c->yaw) * forward;
    }
}

void SuperCarry_GetHoldPoints(const CharacterInstance* character, float first[3], float* second)
{
    float anchor[3], o[3];
    SuperCarry_GetAnchor(character, anchor, 0.0f);
    TurnY(o, FirstOffset(character), character->yaw);
    for (int k = 0; k < 3; ++k)
        first[k] = anchor[k] + o[k];
    if (second) {
        TurnY(o, SecondOffset(character), character->yaw);
        for (int k = 0; k < 3; ++k)
            second[k] = anchor[k] + o[k];
    }
}

uint16_t SuperCarry_ChooseCarryTurn(const CharacterInstance* character, void* item, uint16_t objectYaw, float* first,
                                    float* second, uint16_t* carryTurn)
{
    GizItem* g = Item(item);
    if (!character || !g || !first || !second || !carryTurn)
        return 0;
    float mn[3], mx[3];
    Box(g, mn, mx);
    const float sx = mx[0] - mn[0], sz = mx[2] - mn[2];
    // The difference is rounded to the nearest quarter: 5000 gives 0, 20000 gives 16384, -20000
    // gives 49152 and 30000 gives 32768.
    const int32_t d = Angle_Diff16(character->facingYaw, objectYaw);
    uint32_t turn;
    if (d >= -8191 && d <= 8191)
        turn = 0;
    else if (d >= -24576 && d <= 24576)
        turn = d > 0 ? 16384 : 49152;
    else
        turn = 32768;
    const bool quarter = turn == 16384 || turn == 49152;
    // Brings the longer side across the carrier's front. A box 1 wide and 2 deep at turn 0 has 1 <
    // 1.6 and goes on to 16384; from 49152 the sum wraps to 0. Boxes within the 0.8 ratio keep the
    // nearest turn.
    if ((quarter && sz < 0.8f * sx) || (!quarter && sx < 0.8f * sz))
        turn = (turn + 16384) & 0xFFFF;
    switch (turn) {
    // Each case pushes the item forward by the extent of the side that now faces the carrier, so
    // that side and not the item's origin lies at the anchor. Taking off mn[1] likewise puts the
    // bottom at anchor height.
    case 0:
        first[0] = 0.0f, first[1] = -mn[1], first[2] = -mn[2];
        break;
    case 32768:
        first[0] = 0.0f, first[1] = -mn[1], first[2] = mx[2];
        break;
    case 49152:
        first[0] = 0.0f, first[1] = -mn[1], first[2] = mx[0];
        break;
    default:
        turn = 16384;
        first[0] = 0.0f, first[1] = -mn[1], first[2] = -mn[0];
        break;
    }
    second[0] = first[0];
    second[1] = first[1] + HoldHeight(g);
    second[2] = first[2];
    *carryTurn = static_cast<uint16_t>(turn);
    return objectYaw;
}

void SuperCarry_GetHoldTilt(const CharacterInstance* character, float matrix[16], float offset[3])
{
    const CharacterInstance* c = character;
    const uint16_t turn = CarryTurn(c);
    if (NewAnims()) {
        std::memcpy(offset, FirstOffset(c), 3 * sizeof(float));
        SetMatrixRotateY(matrix, turn);
        return;
    }
    TurnY(offset, FirstOffset(c), c->yaw);
    float h[3] = {0.5f, 0.5f, 0.5f};
    if (const GizItem* g = Item(A(c).object)) {
        float mn[3], mx[3];
        Box(g, mn, mx);
        for (int k = 0; k < 3; ++k)
            h[k] = (mx[k] - mn[k]) * 0.5f;
    }
    // A flat item leans much further: half sizes 1, 0.1, 1 give 0.2 > 0.1 and so 70 degrees, or
    // 12743 yaw units, while a cube gets 10 degrees.
    const int32_t degrees = (h[0] + h[2]) * 0.1f > h[1] ? 70 : 10;
    const int32_t tilt = degrees * 65536 / 360;
    float corner[3];
    uint32_t spin;
    switch (turn) {
    case 0:
        RyMtxSetRotateX(matrix, -tilt);
        corner[0] = h[0], corner[1] = h[1], corner[2] = h[2];
        spin = c->yaw;
        break;
    case 16384:
        RyMtxSetRotateZ(matrix, -tilt);
        corner[0] = -h[0], corner[1] = h[1], corner[2] = -h[2];
        spin = c->yaw - 49152u;
        break;
    case 32768:
        RyMtxSetRotateX(matrix, tilt);
        corner[0] = -h[0], corner[1] = h[1], corner[2] = -h[2];
        spin = c->yaw - 32768u;
        break;
    default:
        RyMtxSetRotateZ(matrix, tilt);
        corner[0] = h[0], corner[1] = h[1], corner[2] = h[2];
        spin = c->yaw - 16384u;
        break;
    }
    // Adding the corner's movement to the offset cancels the movement of the opposite corner, so a
    // box centred on its origin leans about that corner instead of its middle.
    float moved[3], shift[3];
    Rotate(moved, corner, matrix);
    for (int k = 0; k < 3; ++k)
        moved[k] -= corner[k];
    // In every case spin equals the yaw plus the carry turn modulo 65536; subtracting 49152, for
    // instance, is adding 16384.
    TurnY(shift, moved, spin & 0xFFFF);
    for (int k = 0; k < 3; ++k)
        offset[k] += shift[k];
}

int32_t SuperCarry_UpdateFacing(CharacterInstance* character, uint16_t stickYaw)
{
    CharacterInstance* c = character;
    if (!c)
        return 1;
    switch (Phase(c)) {
    case kCarryPickUp:
        c->targetYaw = static_cast<uint16_t>(Angle_LerpFrameScaled(c->targetYaw, c->facingYaw, 12.0f));
        c->yaw = c->targetYaw;
        break;
    case kCarryBash:
        if (const CharacterInstance* t = A(c).target)
            FaceTo(c, Action_YawTowards(t->centre[0] - c->centre[0], t->centre[2] - c->centre[2]));
        c->targetYaw = static_cast<uint16_t>(Angle_LerpFrameScaled(c->targetYaw, c->facingYaw, 8.0f));
        c->yaw = c->targetYaw;
        break;
    case kCarryStand:
    case kCarryWalk:
    case kCarryJump:
        // Without stick input targetYaw is left alone, yet the body goes on easing towards it
        // below.
        if (Stick(c) > 0.0f)
            c->targetYaw = static_cast<uint16_t>(Angle_Approach16(
                c->targetYaw, stickYaw, static_cast<int32_t>(16384.0f * A(c).value * 8.0f), nullptr));
        c->yaw = static_cast<uint16_t>(Angle_LerpFrameScaled(c->yaw, c->targetYaw, 10.0f));
        FaceTo(c, c->targetYaw);
        break;
    default:
        break;
    }
    return 1;
}
