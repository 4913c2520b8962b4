#pragma once

#include "host/ui/Controls.h"

// Window features a definition reports.
constexpr UInt32 kWindowCanGetWindowRegion = 1u << 4;
constexpr UInt32 kWindowCanDrawInCurrentPort = 1u << 9;
constexpr UInt32 kWindowCanSetupProxyDragImage = 1u << 10;
constexpr UInt32 kWindowIsOpaque = 1u << 14;
constexpr UInt32 kWindowDefSupportsColorGrafPort = 0x40000002u;

// The definition of windows without a frame: their structure, content and
// opaque regions are the content rectangle, and every point is content.
intptr_t FramelessWindowDefProc(SInt16 variant, WindowRef window, SInt16 message, intptr_t parameter);
// The process's one record of that definition, for CreateCustomWindow.
const host::ui::WindowDefSpec* GetCustomWindowDefSpec();
