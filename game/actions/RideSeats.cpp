/*
 * Runs the seats on level machines, from offering one through mounting, riding and working it to
 * leaving. RideObject_Update is the per-frame entry: an idle character is matched to a free seat,
 * while one already in the ride action is handed to Seated, which steps the action's subState from
 * 0 (mount) through 1 and 2 (riding) to 3 (dismount). A seat and its rider are tied both ways, by
 * the seat's occupant and by the action's object, so both are set on taking a seat. The drive
 * values are kept per player slot, not per seat.
 */
#include "game/actions/RideSeats.h"
#include "game/hud/Hints.h"
#include "game/chartypes/CharDefAnims.h"

#include "game/actions/ActionAsks.h"
#include "game/actions/SpecialMoves.h"
#include "game/gizmos/GizmoObstacle.h"
#include "game/sound/GameSfx.h"
#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/characters/ActionBlock.h"
#include "game/basics/GameAngles.h"
#include "game/basics/GameMaths.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/ry3d/ryspecial.h"

#include <cmath>
#include <cstring>

RideSeat gRideSeats[kRideSeats];
float gRideDrive[2] = {};
uint32_t gRideSeatPromptsSuppressed = 0;
RideSeatServices gRideSeatServices;

namespace {
RideSeatServices& S() { return gRideSeatServices; }
CharActionBlock& Action(CharacterInstance* c) { return c->typeBlock.action; }
int16_t RideId() { return gSpecialMoveActions.rideObject; }
bool Player(const CharacterInstance* c) { return (c->stateFlags & kCharPlayerControlled) != 0; }

// Without the list hook nobody is admitted, so no seat is offered at all.
bool Admits(const RideSeat& s, const CharacterInstance* c)
{
    return S().targetListHolds && S().targetListHolds(s.object, c);
}

// The machine is an obstacle: its first output says it has finished.
bool FirstOutput(const RideSeat& s) { return s.object && s.object->GetOutput(0, 0) != 0; }

float Distance(const float* a, const float* b)
{
    const float d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

// Gives the index into gRideDrive, or -1 for a character in neither of the first two slots;
// callers must test for -1 before indexing.
int32_t PlayerSlot(const CharacterInstance* c)
{
    for (int32_t i = 0; i < 2; ++i)
        if (PlayerSlots[i] == c)
            return i;
    return -1;
}

float AnimLength(CharacterInstance* c, int32_t anim)
{
    const float t = CharDef_GetAnimTime(c->typeId, anim, 0.0f, 0.0f, 1);
    // An animation without a length counts as half a second, so mounting and dismounting still
    // take time.
    return t > 0.0f ? t : 0.5f;
}

void MakeCurrent(CharacterInstance* c, int32_t anim)
{
    // Called on each riding frame, so an animation that is already current must not be started
    // again.
    if (Action(c).animation == anim)
        return;
    Action(c).animation = static_cast<int16_t>(anim);
    CharAnim_SetNow(&c->animation, anim);
}

void Drive(const RideSeat& s, int32_t slot, float target, float dt)
{
    if (slot < 0)
        return;
    // The step is 2.5 a second: at 30 frames a second about 0.083 a frame, or some 12 frames from
    // 0 to 1.
    gRideDrive[slot] = Math_Approach(gRideDrive[slot], target, dt * 2.5f);
    GizmoObstacle_Drive(s.object, gRideDrive[slot]);
}

// The game's polynomial sine of a 16-bit angle given as a float.
float Sin16(float angle) { return Angle_Sin16(static_cast<uint32_t>(static_cast<int32_t>(angle))); }

// Rumble and camera shake grow with the drive.
void Feedback(CharacterInstance* c, float drive, bool pedalling)
{
    float strength = Sin16(drive * 16384.0f + 16384.0f);
    if (pedalling && drive < 0.4f)
        strength = std::fmax(strength, Sin16(0x1999));
    ActionAsk_Rumble(c, pedalling ? strength : 0.4f);
    float shake = Sin16(drive * 16384.0f + 16384.0f);
    if (drive < 0.7f)
        shake = Sin16(0xECCC);
    if (S().shake)
        S().shake(1.0f + shake);
}

// The other player helps when it is admitted by the machine or stands in its area.
bool Pedalling(CharacterInstance* c, const RideSeat& s)
{
    // For a rider in slot 0 this is slot 1; for anybody else it is slot 0.
    CharacterInstance* other = PlayerSlots[0] == c ? PlayerSlots[1] : PlayerSlots[0];
    const bool jumpHeld = c->typeBlock.control && (c->typeBlock.control->words[1] & S().jumpButton);
    const bool bothPlayers = PlayerSlots[0] && PlayerSlots[1];
    const bool listEmpty = S().targetListEmpty && S().targetListEmpty(s.object);
    const bool otherAdmitted = other && Admits(s, other);
    const bool otherInArea = bothPlayers && other && S().inArea && S().inArea(s.object, other);
    // Alone, holding jump is enough. With two players, jump counts only if the machine's list is
    // empty or admits the other one, but the other one standing in the area works the machine
    // without any button.
    return (jumpHeld && (!bothPlayers || listEmpty || otherAdmitted)) || otherInArea;
}

void Seated(CharacterInstance* c, RideSeat& s)
{
    CharActionBlock& a = Action(c);
    const float dt = Game_FrameTime;
    c->movementMode = 5;
    // Identity stands in when the seat has no special, which leaves the offset alone as the seat
    // point.
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The seat special's animated matrix at its current frame.
    if (const float* seat = s.special && s.special->special ? RySpecialGetMatrix(s.special) : nullptr)
        std::memcpy(m, seat, sizeof m);
    RyMtxPreRotateY(m, s.angle);
    float point[3];
    Seats_Point(&s, point);
    if (a.subState <= 1) {
        // While mounting, height closes ten times faster than the sideways axes, so the character
        // is level with the seat almost at once and slides across to it.
        const float rates[3] = {10.0f, 100.0f, 10.0f};
        for (int32_t k = 0; k < 3; ++k)
            c->centre[k] = Math_LerpFrameScaled(c->centre[k], point[k], rates[k]);
    } else {
        Vec3_LerpFrameScaled(c->centre, c->centre, point, 100.0f);
    }
    // The centre is held at the seat point and the position lies half a body below it: centre 1.5
    // with a body height of 0.8 gives 1.1.
    const float half = c->bodyHeight * 0.5f;
    const float body[3] = {c->centre[0], c->centre[1] - half, c->centre[2]};
    Character_SetPosition(c, body);
    // The seat's matrix gives only the rotation; its translation is replaced by the eased centre,
    // so the model moves with the body during the mount.
    std::memcpy(m + 12, c->centre, sizeof(float) * 3);
    std::memcpy(c->model, m, sizeof m);

    const int32_t slot = PlayerSlot(c);
    switch (a.subState) {
    case 0:
        MakeCurrent(c, s.mountAnim);
        a.remaining = AnimLength(c, s.mountAnim);
        a.subState = 1;
        break;
    case 1:
        // The drive value belongs to the player slot, so what an earlier ride left in it is
        // cleared before this one starts.
        if (slot >= 0)
            gRideDrive[slot] = 0.0f;
        a.remaining -= dt;
        if (!(a.remaining > 0.0f))
            a.subState = 2;
        break;
    case 2: {
        // This bit stays set for as long as the character rides; the dismount clears it.
        c->flags4548 |= 0x1;
        MakeCurrent(c, s.ridingAnim);
        // A character that is not player controlled just holds the riding pose. The break for a
        // running linked machine likewise skips everything below, including the ways of leaving.
        if (!Player(c))
            break;
        // The obstacles have no pause of their own: a linked one still running only holds the seat back.
        if (s.linked && RideSeat_AnimState(s.linked) != 2)
            break;
        if (Pedalling(c, s)) {
            // Winding up starts from 0 at the lowest: from -0.6 the first pedalled frame goes to
            // about 0.083 instead of climbing back through the negative values.
            if (slot >= 0 && gRideDrive[slot] < 0.0f)
                gRideDrive[slot] = 0.0f;
            Hint_MarkSeen(S().seatHint);
            GameSfx_Play(166, c->centre, 0);
            Drive(s, slot, 1.0f, dt);
            Feedback(c, slot >= 0 ? gRideDrive[slot] : 0.0f, true);
        } else {
            // The seat button is read only on frames without pedalling, so a rider who holds the
            // machine wound up does not leave by it.
            if (c->typeBlock.control && (c->typeBlock.control->requested & S().seatButton))
                a.subState = 3;
            Drive(s, slot, -1.0f, dt);
            Feedback(c, slot >= 0 ? gRideDrive[slot] : 0.0f, false);
        }
        if (s.autoDismount && FirstOutput(s))
            a.subState = 3;
        break;
    }
    default: {
        c->flags4548 &= ~0x1u;
        // The animation differs only on the first dismount frame, so the time is loaded once and
        // then counts down.
        if (a.animation != s.dismountAnim) {
            MakeCurrent(c, s.dismountAnim);
            a.remaining = AnimLength(c, s.dismountAnim);
        }
        // A finished machine is no longer driven back, so it stays where it ended while the rider
        // gets off; an unfinished one runs down.
        const bool finished = FirstOutput(s);
        if (Player(c) && !finished)
            Drive(s, slot, -1.0f, dt);
        a.remaining -= dt;
        if (a.remaining > 0.0f)
            break;
        // Action and occupant are released together: an occupant left behind would keep the seat
        // from being offered again.
        Character_SetAction(&a, -1);
        s.occupant = nullptr;
        // The obstacles have no pause, restart or arming of their own: an unfinished machine's linked one is
        // left as it is.
        if (Player(c) && finished)
            s.enabled = 0; // a finished machine is not worked again
        Character_SetPosition(c, point);
        break;
    }
    }
}
} // namespace

void Seats_Clear()
{
    // Resets the slots alone; the drive values and the prompt switch keep what they hold.
    for (RideSeat& s : gRideSeats)
        s = RideSeat{};
}

void Seats_Point(const RideSeat* seat, float* out)
{
    const float* m = seat && seat->special ? RySpecialGetMatrix(seat->special) : nullptr;
    // Elements 12 to 14 are the matrix's translation. The offset is added along the world axes,
    // not turned with the special: translation (4, 1, -2) with offset (0, 0.5, 0) gives (4, 1.5,
    // -2).
    for (int32_t k = 0; k < 3; ++k)
        out[k] = (m ? m[12 + k] : 0.0f) + (seat ? seat->offset[k] : 0.0f);
}

RideSeat* RideObject_FindNearest(const CharacterInstance* c, int32_t)
{
    if (!c)
        return nullptr;
    RideSeat* best = nullptr;
    float bestD = 0.0f;
    for (RideSeat& s : gRideSeats) {
        // Occupied and disabled seats count too, and there is no distance limit; at equal
        // distances the earlier slot wins.
        if (!s.object || s.state != 1)
            continue;
        float point[3];
        Seats_Point(&s, point);
        const float d = Distance(c->centre, point);
        if (!best || d < bestD) {
            best = &s;
            bestD = d;
        }
    }
    return best;
}

void RideObject_Update(WorldInfo*, CharacterInstance* c)
{
    // An id of -1 also means "no action", so without a ride action there is nothing to start or
    // continue.
    if (!c || RideId() == -1)
        return;
    CharActionBlock& a = Action(c);
    if (a.id == -1) {
        RideSeat* seat = nullptr;
        // The first slot that fits is the only one tested for reach; a later one is not tried when
        // this one is too far away.
        for (RideSeat& s : gRideSeats)
            if (s.object && s.state == 1 && !s.occupant && s.enabled && Admits(s, c)) {
                seat = &s;
                break;
            }
        if (!seat || !Player(c))
            return;
        float point[3];
        Seats_Point(seat, point);
        if (!(Distance(c->centre, point) < seat->radius))
            return;
        if (!c->typeBlock.control || !(c->typeBlock.control->requested & S().seatButton)) {
            if (!gRideSeatPromptsSuppressed && S().prompt)
                S().prompt(c, 0.75f, 1.0f);
            return;
        }
        // Taking the seat only sets up the action; the mount itself begins on the next call, when
        // the id matches the ride action.
        Character_SetAction(&a, RideId());
        a.object = seat->object;
        a.remaining = 0.0f;
        a.subState = 0;
        seat->occupant = c;
        return;
    }
    if (a.id != RideId())
        return;
    // The seat is found again through the machine stored in the action, so that object must stay
    // set for the whole ride.
    for (RideSeat& s : gRideSeats)
        if (s.object && s.object == a.object) {
            Seated(c, s);
            return;
        }
}

RideSeat* Seats_TakeSeat(CharacterInstance* c, GizmoObstacle* object)
{
    if (!c || !object)
        return nullptr;
    for (RideSeat& s : gRideSeats) {
        // Only the machine and a free place matter here: state, enabled, the list and the distance
        // are not tested.
        if (s.object != object || s.occupant)
            continue;
        CharActionBlock& a = Action(c);
        Character_SetAction(&a, RideId());
        a.object = object;
        a.remaining = 0.0f;
        // Starts in the riding state with no mount, so centre, position and saved position are all
        // moved to the seat point at once.
        a.subState = 2;
        float point[3];
        Seats_Point(&s, point);
        std::memcpy(c->centre, point, sizeof point);
        std::memcpy(c->position, point, sizeof point);
        std::memcpy(c->savedPosition, point, sizeof point);
        s.occupant = c;
        return &s;
    }
    return nullptr;
}

RideSeat* Seats_FindByOccupant(const CharacterInstance* c)
{
    // The test on the character matters because a free seat's occupant is null and would match a
    // null argument.
    for (RideSeat& s : gRideSeats)
        if (c && s.object && s.occupant == c)
            return &s;
    return nullptr;
}

RideSeat* Seats_FindFreeFor(const CharacterInstance* c, int32_t needsEnabled)
{
    for (RideSeat& s : gRideSeats)
        if (c && s.object && s.state == 1 && !s.occupant && (!needsEnabled || s.enabled) && Admits(s, c))
            return &s;
    return nullptr;
}

int32_t Seats_IsNearFree(void*, const CharacterInstance* c)
{
    // Applies the tests RideObject_Update uses before showing its prompt, but changes nothing.
    if (!c || !Player(c) || gRideSeatPromptsSuppressed)
        return 0;
    const RideSeat* s = Seats_FindFreeFor(c, 1);
    if (!s)
        return 0;
    float point[3];
    Seats_Point(s, point);
    return Distance(c->centre, point) < s->radius ? 1 : 0;
}
