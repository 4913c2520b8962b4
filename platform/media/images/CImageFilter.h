#pragma once

#include "host/qd/CGGeometry.h"
#include "platform/foundation/strings/CData.h"

#include <cstdint>

class CImageBuffer;

// The resampling kinds of CImageFilter::Resample.
inline constexpr uint32_t kImageFilterCopy = 0;
inline constexpr uint32_t kImageFilterNearest = 1;
inline constexpr uint32_t kImageFilterHermite = 2;
inline constexpr uint32_t kImageFilterBox = 3;
inline constexpr uint32_t kImageFilterTriangle = 4;
inline constexpr uint32_t kImageFilterBell = 5;
inline constexpr uint32_t kImageFilterBSpline = 6;
inline constexpr uint32_t kImageFilterUnused = 7;
inline constexpr uint32_t kImageFilterLanczos3 = 8;
inline constexpr uint32_t kImageFilterMitchell = 9;
inline constexpr uint32_t kImageFilterDitherAlpha = 10;
inline constexpr uint32_t kImageFilterDither = 11;
inline constexpr uint32_t kImageFilterFlip = 12;
inline constexpr uint32_t kImageFilterBlur = 13;

// The rescaling kernels; x is the distance in source pixels.
float HermiteFilter(float x);
float BoxFilter(float x);
float TriangleFilter(float x);
float BellFilter(float x);
float BSplineFilter(float x);
float Lanczos3Filter(float x);
float MitchellFilter(float x);

// Copies, converts, rescales, dithers and blurs a rectangle of one buffer into
// a rectangle of another. Rectangles are x, y, width, height in pixels;
// fractions are dropped and negative values count as 0. Buffers that cannot
// be touched and destination rectangles outside their buffer are refused
// (nothing is written); operations that read whole rows refuse source
// rectangles outside their buffer too.
class CImageFilter {
public:
    CImageFilter();
    virtual ~CImageFilter();
    CImageFilter(const CImageFilter&) = delete;
    CImageFilter& operator=(const CImageFilter&) = delete;

    void Resample(uint32_t kind, const CImageBuffer& source, const CGRect& sourceRect, CImageBuffer& destination,
                  const CGRect& destinationRect);
    void Scale(uint32_t kind, const CImageBuffer& source, const CGRect& sourceRect, CImageBuffer& destination,
               const CGRect& destinationRect)
    {
        Resample(kind, source, sourceRect, destination, destinationRect);
    }

    void Copy(const CImageBuffer& source, const CGRect& sourceRect, CImageBuffer& destination,
              const CGRect& destinationRect, bool flipped = false);
    void CopyFlipped(const CImageBuffer& source, const CGRect& sourceRect, CImageBuffer& destination,
                     const CGRect& destinationRect)
    {
        Copy(source, sourceRect, destination, destinationRect, true);
    }
    void ResampleNearest(const CImageBuffer& source, const CGRect& sourceRect, CImageBuffer& destination,
                         const CGRect& destinationRect);
    void ResampleFiltered(float (*kernel)(float), float support, const CImageBuffer& source, const CGRect& sourceRect,
                          CImageBuffer& destination, const CGRect& destinationRect);
    void HalveBox(const CImageBuffer& source, const CGRect& sourceRect, CImageBuffer& destination,
                  const CGRect& destinationRect);
    void Dither(const CImageBuffer& source, const CGRect& sourceRect, CImageBuffer& destination,
                const CGRect& destinationRect, bool quantiseAlpha);
    // A k × k convolution; k = 5 with the blur kernel from Resample.
    void Convolve(uint32_t side, const float* kernel, const CImageBuffer& source, const CGRect& sourceRect,
                  CImageBuffer& destination, const CGRect& destinationRect);

    static const float kBlurKernel[25];

    // A rectangle in whole pixels.
    struct PixelRectRef {
        uint32_t x, y, width, height;
    };

private:
    uint32_t* Scratch(size_t count);
    bool ConvolveAccelerated(uint32_t side, const float* kernel, const CImageBuffer& source, const PixelRectRef& s,
                             CImageBuffer& destination, const PixelRectRef& d);

    CData fScratch;
};
