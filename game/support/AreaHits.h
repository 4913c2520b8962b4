#pragma once

// The game's ring of area hits: blasts and other hits that cover a sphere,
// queued where they happen for the hit code to share out. Eight entries; a
// ninth overwrites the oldest.

#include <cstdint>

constexpr int32_t kAreaHits = 8;

struct AreaHit {
    float position[3] = {};
    float radius = 0.0f;
    float strength = 0.0f;
    void* source = nullptr; // the attacker or object that caused it, null none
    int32_t sourceIndex = -1;
    int32_t kind = 0;
    int32_t extra = -1;
    bool used = false;
};

struct AreaHitRing {
    AreaHit entries[kAreaHits];
    int32_t next = 0; // the entry the next hit takes
};
extern AreaHitRing gAreaHits;

// Queues a hit (position, radius, strength, source, source index, kind,
// extra); the entry it took.
AreaHit* AreaHit_Add(const float* position, float radius, float strength, void* source, int32_t sourceIndex,
                     int32_t kind, int32_t extra);
void AreaHits_Clear();
