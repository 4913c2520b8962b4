#pragma once

#include "host/events/EventLoop.h"

// Between the loop and the event targets; not for callers outside host/events.
namespace host::events::detail {

// The handlers installed by type, newest first.
OSStatus SendToLoopHandlers(const LoopEvent& event);
// The loop's dispatch of a received or sent event: to its post target or
// the application target.
OSStatus DeliverLoopEvent(const LoopEvent& event);
// Gives an event converted from SDL its typed parameters.
void AddSDLParameters(LoopEvent& event);

// Posted events whose SDL user event holds a retained event in data1.
constexpr Uint32 kPostedCarbonMark = 0x43524246;

} // namespace host::events::detail
