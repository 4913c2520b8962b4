#pragma once

// Which engine pad record a game pad slot reads this frame.

#include <cstdint>

struct RyPadRecord;
struct GamePadState;

// The slot's engine record, a port's own record standing for the device that
// feeds the port now (null: none, or a slot outside the table).
RyPadRecord* GamePad_EngineRecord(int32_t port);
// The record a character's pad slot reads this frame: a port's slot as above,
// any other slot its own record (null: none).
RyPadRecord* GamePad_SlotRecord(const GamePadState* slot);
// Whether a player-controlled character of the player slots reads the record.
bool GamePads_PlayerReads(const RyPadRecord* record);
