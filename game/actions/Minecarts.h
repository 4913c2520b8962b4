#pragma once

// Minecarts: characters seated on a rail laid out as the animation of a
// level object. Each frame the rider's place is read from the rail at a frame
// that lags behind the rail's own by an amount the rider controls; the rider
// leans with the stick, clunks back upright, sparks and squeals when leaning
// or pushing hard, and can leave the rail in launch mode.

#include "game/chartypes/CharRecords.h"
#include "ry2api/ry3d/ryscene.h"

#include <cstdint>

struct CharacterInstance;
struct WorldInfo;
struct RySceneSpline;

constexpr uint32_t kMinecartUsed = 0x1;
constexpr uint32_t kMinecartLaunch = 0x2;
constexpr uint32_t kMinecartAirborne = 0x4;
constexpr int32_t kMinecartPoseBytes = 1024;

struct MinecartRecord {
    RyHSpecial segment = {};
    RyHSpecial previousSegment = {};
    // The animation controllers of the rider's own type and of the cart type (their engine
    // states made at seating, released when the record is cleared).
    CharAnimController riderAnim;
    CharAnimController cartAnim;
    uint8_t riderPose[kMinecartPoseBytes] = {};
    uint8_t cartPose[kMinecartPoseBytes] = {};
    RySceneSpline* rail = nullptr; // the level object "rail_<n>"
    int32_t character = -1;
    int32_t riderType = -1; // the rider's own type
    int32_t cartType = -1;
    float lean = 0.0f;
    float leanTarget = 0.0f;
    float lag = 0.0f; // frames behind the rail's current frame
    float lagPush = 0.0f;
    uint32_t flags = 0;
    float railPoint[3] = {}; // where the visible rail last put the rider
    // The two animation channels the cart's hook drives, each its current,
    // previous and requested animation (-1 none), and the channel the rider's
    // own requests go to (-1 the first).
    int16_t channelAnims[2][3] = {{-1, -1, -1}, {-1, -1, -1}};
    int8_t riderChannel = -1;
};

struct MinecartTable {
    MinecartRecord* records = nullptr;
    int16_t count = 0;
    int16_t usedCount = 0; // one past the highest record ever used
    uint32_t riderType = 0; // the type a seated character becomes
};

// The pad rumble the carts give (a device). A null hook gives none.
struct MinecartServices {
    void (*rumble)(CharacterInstance* c, float strength) = nullptr;
};
extern MinecartServices gMinecartServices;
// Puts the game's routines into the entries still empty (start-up).
void MinecartServices_Install();

// Takes the table from the level's bump region when its record has carts;
// the world's cart-table pointer holds it (null without carts).
MinecartTable* Minecart_CreateTable(WorldInfo* world, int32_t riderType);
// The character type a seated rider becomes, that level load hands the table
// (-1 until the game's character types set it).
extern int32_t gMinecartRiderType;
void Minecart_Reset(MinecartTable* table);
// Releases the records' animation states (the level is going).
void Minecart_ReleaseTable(MinecartTable* table);
void Minecart_UpdateAnims(MinecartTable* table);
// The record index, or -1 (no table, no character, none free).
int32_t Minecart_Seat(MinecartTable* table, CharacterInstance* character, int32_t cartType);
// 1 when the cart handled the character's movement, 0 when the current
// world has no carts or the character's type does not ride them.
int32_t Minecart_Move(CharacterInstance* character);
void Minecart_SetLaunchMode(MinecartTable* table, int32_t index, int32_t on);
void Minecart_SetSegment(MinecartTable* table, int32_t index, const RyHSpecial* segment);
int32_t Minecart_FindByCharacter(MinecartTable* table, const CharacterInstance* character);
int32_t Minecart_GetType(MinecartTable* table, int32_t index, int32_t cart);
CharAnimController* Minecart_GetAnimController(MinecartTable* table, int32_t index, int32_t cart);
uint8_t* Minecart_GetPoseBuffer(MinecartTable* table, int32_t index, int32_t cart);
void Minecart_CameraHook();

// The rail system's names of the same steps: a creature seated on a free rail
// record (the rail, or -1), and a rail attached to its segment special.
inline int32_t Rails_AddCreature(MinecartTable* rails, CharacterInstance* character, int32_t passengerType)
{
    return Minecart_Seat(rails, character, passengerType);
}
inline void RailSystem_Attach(MinecartTable* rails, int32_t rail, const RyHSpecial* special)
{
    Minecart_SetSegment(rails, rail, special);
}
