#pragma once

// An engine pad record as a connected pad at rest reports it.

#include "ry2api/rycore/rypad.h"

#include <cstdint>

inline void GamePadsTest_PresentPad(RyPadRecord& record)
{
    record.flags = RY_PAD_FLAG_ACTIVE;
    for (uint8_t& b : record.sticks)
        b = 128;
}
