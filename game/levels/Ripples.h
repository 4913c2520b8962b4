#pragma once

// Ripples: flat textured rings that grow and fade (water rings round a wading
// character, force-field rings). One game-wide pool of live ripples, built
// once at start-up; a full pool restarts its oldest ripple.

#include <cstdint>

struct RYMTL;

constexpr uint16_t kRippleGrows = 0x1;
constexpr uint16_t kRippleFades = 0x2;
constexpr uint16_t kRippleBlendsColour = 0x4;
constexpr uint16_t kRippleMoves = 0x8;
constexpr int32_t kRipplePoolMax = 64;
constexpr float kRippleMinLife = 0.4f;

struct Ripple {
    float matrix[16];
    float velocity[3];
    RYMTL* material;
    float radius;
    float startRadius;
    float endRadius;
    uint8_t colour[4];
    uint8_t startColour[4];
    uint8_t endColour[4];
    float elapsed;
    float life;
    float delay;
    uint16_t flags;
    Ripple* next;
    Ripple* previous;
};

struct RipplePool {
    uint16_t capacity;
    uint16_t activeCount;
    Ripple* ripples;
    Ripple* freeHead;
    Ripple* activeHead;
    Ripple* oldest;
};

// The game's pool (null before the start-up) and the expired-ripple scratch list.
extern RipplePool* gRipplePool;
extern Ripple** gRippleScratch;

// Takes the header, the ripples (128-aligned) and the scratch list from the
// region, each aligned for its type; false (nothing taken) when they do not fit. Capacity is clamped to 0..64.
bool Ripples_InitPool(RipplePool** out, uint8_t** cursor, uint8_t* end, int32_t capacity);
void Ripples_Reset(RipplePool* pool);
// Nothing without a pool or a material.
void Ripple_Add(RipplePool* pool, const float* matrix, float startRadius, float endRadius, float life, float delay,
                const uint8_t* startColour, const uint8_t* endColour, uint16_t flags, RYMTL* material,
                const float* velocity);
// One frame of every active ripple; the expired go back to the free list.
void Ripples_UpdatePool(RipplePool* pool, float frameTime);
