#pragma once

// Ride-object seats: places on a level machine where a character sits and
// works it by pressing jump again and again (a crank, pedal or pump). Each
// press winds the machine's drive value up, doing nothing lets it run down.

#include "ry2api/ry3d/ryscene.h"

#include <cstdint>

struct CharacterInstance;
struct WorldInfo;
class GizmoObstacle;

struct RideSeat {
    GizmoObstacle* object = nullptr;  // the machine; null: no seat
    GizmoObstacle* linked = nullptr;  // paused and restarted with the seat
    CharacterInstance* occupant = nullptr;
    float radius = 0.0f;              // a player may take the seat within it
    const RyHSpecial* special = nullptr; // its animation carries the seat
    int32_t ridingAnim = -1;
    int32_t mountAnim = -1;
    int32_t dismountAnim = -1;
    uint8_t state = 0;                // 1: in use as a seat
    uint8_t enabled = 0;              // may be taken
    int16_t angle = 0;                // turn of the seated character's matrix
    uint8_t autoDismount = 0;         // leave when the machine's first output is set
    float offset[3] = {};             // added to the special's translation
};
constexpr int32_t kRideSeats = 4;
extern RideSeat gRideSeats[kRideSeats];
// The drive value of player slots 0 and 1, -1 to 1.
extern float gRideDrive[2];
// Non-zero: no seat prompt is shown.
extern uint32_t gRideSeatPromptsSuppressed;

// What the seats reach of the machines, the pads, the animations and the
// feedback; a null hook answers as the neighbour being absent.
struct RideSeatServices {
    // The machine's allowed-character list: whether it holds the character, and whether it is empty.
    bool (*targetListHolds)(GizmoObstacle* object, const CharacterInstance* c) = nullptr;
    bool (*targetListEmpty)(GizmoObstacle* object) = nullptr;
    // Whether the character stands in the machine's AI area.
    bool (*inArea)(GizmoObstacle* object, const CharacterInstance* c) = nullptr;
    uint32_t seatButton = 0; // pad mask
    uint32_t jumpButton = 0; // pad mask
    int32_t seatHint = -1;
    void (*shake)(float amplitude) = nullptr;
    void (*prompt)(CharacterInstance* c, float size, float scale) = nullptr;
};
extern RideSeatServices gRideSeatServices;
// Its former entries, called directly.
int32_t RideSeat_AnimState(GizmoObstacle* object);

void Seats_Clear();
// The seated character's frame, or offering the seat within reach.
void RideObject_Update(WorldInfo* world, CharacterInstance* c);
// Seats the character on the machine's free seat: the slot, or null.
RideSeat* Seats_TakeSeat(CharacterInstance* c, GizmoObstacle* object);
RideSeat* Seats_FindByOccupant(const CharacterInstance* c);
// The ride record (of the four seats) the character rides, or null.
inline RideSeat* Character_FindRideRecord(const CharacterInstance* c) { return Seats_FindByOccupant(c); }
// The first seat in use and free (and enabled, when asked) whose list admits the character.
RideSeat* Seats_FindFreeFor(const CharacterInstance* c, int32_t needsEnabled);
// 1 when a player-controlled character stands within reach of such a free, enabled seat.
int32_t Seats_IsNearFree(void* ignored, const CharacterInstance* c);
// The seat point: the special's translation plus the slot's offset.
void Seats_Point(const RideSeat* seat, float* out);
// The ride object (a seat in use) whose mount point is nearest the
// character's centre, or null; the second argument is not used.
RideSeat* RideObject_FindNearest(const CharacterInstance* character, int32_t unused);
