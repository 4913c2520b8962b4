/*
 * Blends baked cell colours around a world point, from four cells in the flat grids and eight in
 * the volume. The point is first transformed into cell units and tested against the extents; each
 * axis then yields a lower cell index and a weight towards the next cell. Blend gathers the
 * weighted colours and remembers whether an index fell outside the array. The outputs are written
 * only at the very end, so a rejected point leaves them as they were.
 */
#include "ry2api/ry3d/rylightgrid.h"

#include <emmintrin.h>

#include <cmath>

namespace {

// The four components of a packed colour, each / 255.
__m128 Unpack(uint32_t c)
{
    const __m128i bytes = _mm_cvtsi32_si128(static_cast<int32_t>(c));
    const __m128i zero = _mm_setzero_si128();
    // Interleaving with zeros twice widens each byte to 32 bits and puts the lowest byte in lane
    // 0.
    const __m128i lanes = _mm_unpacklo_epi16(_mm_unpacklo_epi8(bytes, zero), zero);
    return _mm_div_ps(_mm_cvtepi32_ps(lanes), _mm_set1_ps(255.0f));
}

// p x M over four components.
void Transform(float* out, const float* p, const float* m)
{
    // Each matrix row is scaled by one component, so the translation in the last row takes full
    // effect only when p[3] is 1.
    __m128 r = _mm_mul_ps(_mm_set1_ps(p[0]), _mm_loadu_ps(m));
    r = _mm_add_ps(r, _mm_mul_ps(_mm_set1_ps(p[1]), _mm_loadu_ps(m + 4)));
    r = _mm_add_ps(r, _mm_mul_ps(_mm_set1_ps(p[2]), _mm_loadu_ps(m + 8)));
    r = _mm_add_ps(r, _mm_mul_ps(_mm_set1_ps(p[3]), _mm_loadu_ps(m + 12)));
    _mm_storeu_ps(out, r);
}

// The negated test also rejects NaN. A value equal to the extent passes, and Cell pulls it back
// inside.
bool Out(float v, float extent) { return !(v >= 0.0f) || v > extent; }

// q - 0.5 limited to [0, extent - 1.01]; the cell index and the blend weight.
void Cell(float v, float extent, int64_t* f, float* t)
{
    // Cell centres lie at i + 0.5. With extent 4, v = 4 gives 3.5, limited to 2.99: cell 2 with
    // weight 0.99 towards cell 3, the last one.
    float q = v - 0.5f;
    if (q > extent - 1.01f)
        q = extent - 1.01f;
    // Comes after the upper limit, which is negative for an extent of 1 and would otherwise give
    // cell -1.
    if (!(q >= 0.0f))
        q = 0.0f;
    const float fl = std::floor(q);
    *f = static_cast<int64_t>(fl);
    *t = q - fl;
}

struct Blend {
    __m128 sum[4] = {_mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps()};
    bool ok = true;
    void Add(const RyLightGrid* grid, int64_t index, float weight)
    {
        // Applies even to a corner of weight zero, so one index outside the array rejects the
        // whole sample.
        if (index < 0 || index >= static_cast<int64_t>(grid->cellCount)) {
            ok = false;
            return;
        }
        const __m128 w = _mm_set1_ps(weight);
        const RyLightGridCell& cell = grid->cells[index];
        for (int k = 0; k < 4; ++k)
            sum[k] = _mm_add_ps(sum[k], _mm_mul_ps(Unpack(cell.colour[k]), w));
    }
    int32_t Write(float* a, float* b, float* c, float* d) const
    {
        if (!ok)
            return 0;
        _mm_storeu_ps(a, sum[0]);
        _mm_storeu_ps(b, sum[1]);
        _mm_storeu_ps(c, sum[2]);
        _mm_storeu_ps(d, sum[3]);
        return 1;
    }
};

int32_t SampleFlat(const RyLightGrid* grid, const float* point, float zExtent, float rowLength, float* a, float* b,
                   float* c, float* d)
{
    if (!grid || !grid->cells)
        return 0;
    float p[4];
    Transform(p, point, grid->worldToGrid);
    if (Out(p[0], grid->extent[0]) || Out(p[2], zExtent))
        return 0;
    int64_t fx, fz;
    float tx, tz;
    Cell(p[0], grid->extent[0], &fx, &tx);
    Cell(p[2], zExtent, &fz, &tz);
    const float sx = 1.0f - tx, sz = 1.0f - tz;
    const int64_t i = fx * static_cast<int64_t>(rowLength) + fz;
    const int64_t step = grid->step;
    Blend blend;
    // The four weights add up to 1. With fx = fz = 1 and a row length and step of 3, the cells are
    // 4, 7, 5 and 8.
    blend.Add(grid, i, sx * sz);
    blend.Add(grid, i + step, tx * sz);
    blend.Add(grid, i + 1, sx * tz);
    blend.Add(grid, i + step + 1, tx * tz);
    return blend.Write(a, b, c, d);
}

} // namespace

int32_t RyLightGridSampleXZ(const RyLightGrid* grid, const float* point, float* a, float* b, float* c, float* d)
{
    return grid ? SampleFlat(grid, point, grid->extent[2], grid->extent[2], a, b, c, d) : 0;
}

int32_t RyLightGridSampleXZ2(const RyLightGrid* grid, const float* point, float* a, float* b, float* c, float* d)
{
    return grid ? SampleFlat(grid, point, grid->extent[1], grid->extent[1], a, b, c, d) : 0;
}

int32_t RyLightGridSampleXYZ(const RyLightGrid* grid, const float* point, float* a, float* b, float* c, float* d)
{
    if (!grid || !grid->cells)
        return 0;
    float p[4];
    Transform(p, point, grid->worldToGrid);
    if (Out(p[0], grid->extent[0]) || Out(p[1], grid->extent[1]) || Out(p[2], grid->extent[2]))
        return 0;
    int64_t f[3];
    float t[3];
    for (int k = 0; k < 3; ++k)
        Cell(p[k], grid->extent[k], &f[k], &t[k]);
    const int64_t ey = static_cast<int64_t>(grid->extent[1]), ez = static_cast<int64_t>(grid->extent[2]);
    const int64_t base = (f[0] * ey + f[1]) * ez + f[2];
    // The base index comes from the extents but these steps from the cell counts, so the two must
    // agree. For 3 x 4 x 5 cells, f = (0, 2, 0) gives base 10 with steps 20 and 5.
    const int64_t stepX = static_cast<int64_t>(grid->cellsY) * grid->cellsZ, stepY = grid->cellsZ;
    Blend blend;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            for (int k = 0; k < 2; ++k) {
                const float w = (i ? t[0] : 1.0f - t[0]) * (j ? t[1] : 1.0f - t[1]) * (k ? t[2] : 1.0f - t[2]);
                blend.Add(grid, base + i * stepX + j * stepY + k, w);
            }
    return blend.Write(a, b, c, d);
}
