#pragma once

// Handle objects, events, mutexes, semaphores, waits and sleeps of the Win32
// layer, in one include.

#include "Pellum/CHEvent.h"
#include "Pellum/CHMutex.h"
#include "Pellum/CHObject.h"
#include "Pellum/CHSemaphore.h"
#include "Pellum/CHSyncObject.h"
