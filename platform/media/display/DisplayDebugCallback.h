#pragma once

#include "host/qd/QuickDraw.h"

// A filter of the displays the user may choose: non-zero for a display that
// may be chosen.
using DisplayFilterProc = Boolean (*)(GDHandle display, UInt32 displayID, void* userData);

// The display manager's debug filter, handed out by the application as its
// 'dclb' function property: every display may be chosen.
Boolean DisplayManagerDebugCallback(GDHandle display, UInt32 displayID, void* userData);
