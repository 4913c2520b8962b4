#pragma once

#include "host/cf/MacTypes.h"
#include "platform/foundation/threads/CTimerTask.h"

// The framework's own event class and its kinds (no parameters).
constexpr UInt32 kEventClassFramework = FourCharCodeOf("Tapp");
constexpr UInt32 kEventFrameworkSuspended = FourCharCodeOf("Tapq");
constexpr UInt32 kEventFrameworkResumed = FourCharCodeOf("Tapr");

// Pauses sound and movies once per suspension, as the pause settings say.
void PauseMediaForSuspend();
// Blocks in a restricted event loop until ResumeFromSuspend (normally from
// the activation handler it dispatches). Only activation, quit, mouse-down
// and the framework's resume events are taken; everything else stays
// queued. Timeout in seconds, null to wait without limit.
void WaitWhileSuspended(const double* timeout);
// Ends the suspension, resumes what was paused and sends the resume event.
void ResumeFromSuspend();
