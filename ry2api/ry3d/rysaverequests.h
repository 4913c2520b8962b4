#pragma once

// The save requests the render core's callers post, the load verification
// and the slot steps are the save core's own (RySaveQueueRequest9,
// RySaveQueueRequest7, RySaveCoreStartPending, RySaveCoreClearOperation,
// RySaveCoreIsActive, RySaveCoreDropUnallowed, RySaveCoreVerifyLoad,
// RySaveCoreFinishOperation, RySaveChecksum).

#include "ry2api/rycore/PC/rysavecore_pc.h"
#include "ry2api/rycore/rysavecore.h"
