#pragma once

// The exposure overlay's pieces: screen rectangles and lines in fractions of
// the screen, legend entries, and the values the overlay derives.

#include <cstdint>

struct RYMTL;
class RyMainFilter;
struct RyExposureView;

// The reference histogram of an ideal screen image (32 bins).
extern const float kRyExposureReference[32];

// A filled rectangle from (x, y) to (x + width, y + height); colour ARGB.
void RyScreenRectDraw(float x, float y, float z, float width, float height, uint32_t colour, RYMTL* material);
void RyScreenLineDraw(float x0, float y0, float x1, float y1, uint32_t colour, RYMTL* material);
void RyExposureLegendEntry(float x, float y, uint32_t colour, const char* text, bool withSwatch);
// The five luminance groups of a complete 32-bin histogram; false when the
// histogram is not complete or not of 32 bins.
bool RyExposureStatistics(const RyMainFilter& filter, const RyExposureView& view, float groups[5]);
// The graph's luminance range: mode 1 the current exposure's (2 / E), mode 2
// the widest the minimum exposure allows; 0 for other modes (nothing drawn).
float RyExposureAxisRange(int32_t mode, float exposure, float minimumExposure);
