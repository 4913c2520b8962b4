#pragma once

#include <atomic>
#include <cstdint>

// The index of the engine critical section that guards the game framework's
// listener work; 0 until the engine creates that section.
extern std::atomic<int32_t> FrameworkListenerCSIndex;
