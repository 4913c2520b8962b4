#pragma once

// The super counters, their saved counts and the save record's block as a
// test found them, put back when it ends.

#include "game/levels/SuperCounter.h"
#include "game/progress/SaveData.h"

#include <cstring>

struct SuperCountersKept {
    SuperCounterRecord* const counters = gSuperCounters;
    const int32_t count = gSuperCounterCount;
    uint8_t* const block = gSaveData.superCounters;
    SuperCounterSaved saved[kGlobalSuperCounters];
    SuperCountersKept() { std::memcpy(saved, gSuperCounterSaved, sizeof saved); }
    ~SuperCountersKept()
    {
        gSaveData.superCounters = block;
        gSuperCounters = counters;
        gSuperCounterCount = count;
        std::memcpy(gSuperCounterSaved, saved, sizeof saved);
    }
    SuperCountersKept(const SuperCountersKept&) = delete;
    SuperCountersKept& operator=(const SuperCountersKept&) = delete;
};
