#pragma once

#include <cstdint>

// Base of every engine and framework event record: the dispatcher writes
// the type code; senders set the channel mask (all ones: every channel).
struct RyApiEventData {
    RyApiEventData() = default;
    RyApiEventData(const RyApiEventData&) = default;
    RyApiEventData& operator=(const RyApiEventData&) = default;
    virtual ~RyApiEventData() = default;

    uint32_t type = 0;
    uint32_t channelMask = 0xFFFFFFFFu;
};

// An engine event callback: (event code, event record).
using RyEventCallbackFn = void (*)(uint32_t code, RyApiEventData* event);
