#pragma once

// Super counters: the counted goals the configuration file defines in
// "supercounter_start" ... "supercounter_end" blocks.

#include <cstdint>

struct RyParser;

struct SuperCounterRecord {
    uint32_t flags = 0;
    int32_t words[15] = {};
};
constexpr uint32_t kSuperCounterConfigured = 0x1000000;

// The array the configuration file set up (null: none) and its count.
extern SuperCounterRecord* gSuperCounters;
extern int32_t gSuperCounterCount;

void SuperCounter_Init(SuperCounterRecord* record);
// One line of a block, its first word already read: 0 keeps the block open,
// 1 closes it without an entry, 2 closes it after at least one entry.
int32_t SuperCounter_ParseLine(RyParser* parser, SuperCounterRecord* record);
