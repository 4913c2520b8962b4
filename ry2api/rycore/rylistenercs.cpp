/*
 * Constant-initialised to 0, so it is readable before any dynamic initialiser runs.
 */
#include "ry2api/rycore/rylistenercs.h"

std::atomic<int32_t> FrameworkListenerCSIndex{0};
