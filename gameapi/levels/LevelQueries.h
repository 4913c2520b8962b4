#pragma once

// Small services characters, scripts and level objects share: movement along
// rail paths, control-glyph texts of pad buttons and re-centring a segment.

#include <cstdint>

struct RySpline;

// One segment entry of a path without a point list: the start (point i) and
// directly after it the end (point i + 1).
struct RailSegment {
    float start[3];
    float end[3];
};

struct RailPath {
    const RySpline* points;         // or null: the segment table holds the points
    const RailSegment* segments;
    uint16_t pointCount;
    uint8_t loop;                   // non-zero: the path is closed
    const int16_t (*anglesA)[2];    // one pair of 16-bit angles per point
    const int16_t (*anglesB)[2];
};

struct RailPathTable {
    const RailPath* paths;
    int32_t count;
};

struct RailPosition {
    uint8_t byte0;
    uint8_t path;            // 255: not on a path
    int16_t index;
    float fraction;
    float position[3];
    float interpolated[3];
    uint32_t word;
    int16_t angles[4];
    int16_t next;
    float pointPosition;     // index + fraction
    float progress;          // 0 to 1 over the whole path
};

// Moves the rail position by distance d along its path (backwards for a
// negative d) into out; out is the input unchanged when there is nothing to do.
void RailPath_Advance(const RailPathTable* table, const RailPosition* in, float d, RailPosition* out);
// Fills the interpolated members of the position.
void RailPath_Interpolate(const RailPathTable* table, RailPosition* position);

// Keeps the midpoint and the direction of a-b and gives it length L (x, y, z only).
void Segment_SetLength(float* a, float* b, float length);

// The glyph text of a control code: the length written, or code - 128 for a
// code without a glyph (the text is then empty). The text needs 16 bytes.
int32_t ControlGlyph_GetText(int32_t code, char* text);

// The "Trigger Layers" handler: the set mask's bits are set in the target's
// layer word, then the clear mask's bits are cleared.
void TriggerLayers_Apply(uint32_t setMask, uint32_t clearMask, uint32_t* layerWord);

// The emission terms of a particle emitter definition that bound its particles.
struct ParticleEmissionTerms {
    float direction[3];
    float speed;
    float speedSpread;
    float velocity[3];
    float lifetime;
    float offset[3];
    float particleSize;
    float gravity;
};

// The box a particle emission can reach, rotated by the matrix (row vectors;
// only its rotation rows are used) and centred on the emitter.
void ParticleEmission_GetExtent(const ParticleEmissionTerms* terms, const float* matrix, float* min, float* max);
