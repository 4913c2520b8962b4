#pragma once

// The engine's pad layer on a test's own input context, as the input start-up
// sets it: built-in descriptions reset, the context current, the pad records
// cleared, one port and the window active; and one frame of its polling.

#include "ry2api/rycore/rypad.h"

namespace ry::test {

inline void UsePadContext(RyPadInputContext* context)
{
    RyPadResetBuiltInDescriptions();
    RyPadContextInit(context);
    RyPadContext = context;
    RyPadRecordsReset();
    RyPadMultiPort = 0;
    RyPadWindowActive = 1;
}

inline void PadFrame(RyPadInputContext* context)
{
    RyPadInputLatchContext(context);
    RyPadPollLearn(context);
    RyPadUpdateFrame();
}

} // namespace ry::test
