#pragma once

#include "platform/foundation/system/GeometryTypes.h"

#include <cstdint>

// Conversions between the Win32, QuickDraw and CoreGraphics rectangles,
// points and colours, and a few 4x4 matrix and integer functions.
// Float-to-integer conversions truncate towards zero, clamp to the target's
// range and give 0 for a NaN.

void SetCGRect(CGRect* rect, float x, float y, float width, float height);
void SetCGRectSize(CGRect* rect, float width, float height);
void SetCGPoint(CGPoint* point, float x, float y);
void SetCGSize(CGSize* size, float width, float height);
void AddCGPoints(CGPoint* result, const CGPoint& a, const CGPoint& b);
void SubtractCGPoints(CGPoint* result, const CGPoint& a, const CGPoint& b);
bool EqualCGRects(const CGRect& a, const CGRect& b);
void InsetCGRect(CGRect* rect, float dx, float dy);
bool IsEmptyCGRect(const CGRect& rect);
// All edges inclusive.
bool CGRectContainsCGPoint(const CGPoint& point, const CGRect& rect);

void RECTToCGRect(const RECT& rect, CGRect* result);
void RECTToRect(const RECT& rect, Rect* result);  // each value cut to 16 bits
void RectToRECT(const Rect& rect, RECT* result);
void RectToCGRect(const Rect& rect, CGRect* result);
void CGRectToRECT(const CGRect& rect, RECT* result);
void CGRectToRect(const CGRect& rect, Rect* result);
void PointToCGPoint(const Point& point, CGPoint* result);
void CGPointToPoint(const CGPoint& point, Point* result);

// Colours.
void PackedRGBToRGBColor(uint32_t rgb, RGBColor* result);
void RGBColorToPackedARGB(const RGBColor& color, uint32_t* result);
void FloatRGBToRGBColor(float red, float green, float blue, RGBColor* result);
void FloatRGBAToPackedARGB(float red, float green, float blue, float alpha, uint32_t* result);
void RGBColorToFloatRGBA(const RGBColor& color, float* rgba);
void PackedARGBToFloatRGBA(uint32_t argb, float* rgba);

// The appearance colours. There is no theme here: brushes answer from a small
// table of the standard light appearance; unknown brushes give -50.
OSStatus GetThemeBrushColor(int16_t brush, RGBColor* result);
void GetThemeHighlightColor(RGBColor* result);

// Byte-to-float table: entry i is i * 0.003921569 (i / 255). Filled once; the
// image-buffer code shares it.
const float* GetByteToFloatTable();

// The offscreen pixel format for an image buffer's format code: 1 the
// monochrome format, 4 8-bit indexed, 7 and 8 'L555', 10 '24BG', any other
// 'BGRA'.
uint32_t GetGWorldPixelFormat(int imageFormat);

// Matrices: 16 floats, row-major, for row vectors (translation in 12-14).
void TransformPoint(float x, float y, float z, const float* matrix, float* result);
void MultiplyMatrices(const float* a, const float* b, float* result);
void MakeIdentityMatrix(float* matrix);
void MakeTranslationMatrix(float* matrix, float x, float y, float z);

// (a * b + c / 2) / c with a 64-bit product, truncating; 0 when c is 0.
int32_t MulDivRound(int32_t a, int32_t b, int32_t c);
// Smallest power of two >= n for 1 <= n <= 2^31; 0 for 0 and above 2^31.
uint32_t NextPowerOfTwo(uint32_t n);
bool IsPowerOfTwo(uint32_t n);
void SphericalToCartesian(float r, float theta, float phi, float* result);
float FloatIdentity(float f);
