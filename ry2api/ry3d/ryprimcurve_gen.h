#pragma once

// Primitive curves: a smooth band through world points, drawn as one 2-D
// batch of screen-space quads whose width narrows with distance.

#include <cstdint>

struct RYMTL;

// The render core's curve values.
struct RyPrimCurveState {
    uint8_t wireframe = 0;           // draw the raw polyline instead
    uint32_t context = 0;            // curve context word, passed through
    float depthScale = 1.0f;         // applied to projected z
};
extern RyPrimCurveState ryPrimCurve;

// The segment state carried from one piece to the next.
struct RyCurveSegmentState {
    float plus[4];
    float minus[4];
    float length;
    float uPlus, uMinus;
    float v;
};
extern RyCurveSegmentState ryCurveSegment;

// The screen aspect (width / height) of the engine's aspect setting.
float RyPrimCurveAspect();

// Extends the band by one piece; 1 when the segment state was updated.
int32_t RyPrimCurveSegment(int32_t state, uint32_t context, const float a[4], const float b[4], float startWidth,
                           float endWidth, float band, float* v, int32_t lastPiece, float pieceLength, RYMTL* material,
                           uint32_t colour, float runningLength, float distance1, float distance2, float endParameter,
                           int32_t* vertexCount);

// points: count points of four floats. 1 when the curve produced vertices.
int32_t RyPrimCurveDraw(const float* points, int32_t count, int32_t pieces, float startWidth, float endWidth,
                        float band, RYMTL* material, uint32_t colour, float distance1, float distance2,
                        float endParameter);
int32_t RyPrimCurveDrawWithMatrix(const float* viewProjection, uint32_t context, const float* points, int32_t count,
                                  int32_t pieces, float startWidth, float endWidth, float band, RYMTL* material,
                                  uint32_t colour, float distance1, float distance2, float endParameter);
