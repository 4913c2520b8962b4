#pragma once

// Which engine pad record a game pad slot reads this frame.

#include <cstdint>

struct RyPadRecord;

// The slot's engine record, a port's own record standing for the device that
// feeds the port now (null: none, or a slot outside the table).
RyPadRecord* GamePad_EngineRecord(int32_t port);
