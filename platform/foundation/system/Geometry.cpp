/*
 * Converts between floating-point and integer rectangles, points and colours, and supplies small
 * helpers for 4x4 matrices and integer arithmetic. Conversions from float coordinates pass through
 * one clamping truncation, while narrowing from 32-bit to 16-bit integers is a plain cast.
 * Matrices are sixteen floats used with row vectors, so the translation lies in elements 12 to 14.
 * Results go to caller-supplied pointers, which are written without a null check.
 */
#include "platform/foundation/system/Geometry.h"

#include "platform/foundation/system/TAssert.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Truncates towards zero into [lo, hi]; NaN gives 0.
int64_t ClampTruncate(float f, int64_t lo, int64_t hi)
{
    // NaN fails every comparison below and would reach the cast, whose result is then undefined.
    if (std::isnan(f))
        return 0;
    // A double holds every 32-bit limit exactly; as a float, INT32_MAX would round up to 2^31.
    // With the 16-bit limits, 40000.7 gives 32767 and -1.9 gives -1.
    const double t = std::trunc(double(f));
    if (t <= double(lo))
        return lo;
    if (t >= double(hi))
        return hi;
    return int64_t(t);
}

int32_t ToInt32(float f)
{
    return int32_t(ClampTruncate(f, INT32_MIN, INT32_MAX));
}

int16_t ToInt16(float f)
{
    return int16_t(ClampTruncate(f, INT16_MIN, INT16_MAX));
}

} // namespace

void SetCGRect(CGRect* rect, float x, float y, float width, float height)
{
    *rect = CGRect{{x, y}, {width, height}};
}

void SetCGRectSize(CGRect* rect, float width, float height)
{
    *rect = CGRect{{0.0f, 0.0f}, {width, height}};
}

void SetCGPoint(CGPoint* point, float x, float y)
{
    *point = CGPoint{x, y};
}

void SetCGSize(CGSize* size, float width, float height)
{
    *size = CGSize{width, height};
}

void AddCGPoints(CGPoint* result, const CGPoint& a, const CGPoint& b)
{
    *result = CGPoint{a.x + b.x, a.y + b.y};
}

void SubtractCGPoints(CGPoint* result, const CGPoint& a, const CGPoint& b)
{
    *result = CGPoint{a.x - b.x, a.y - b.y};
}

bool EqualCGRects(const CGRect& a, const CGRect& b)
{
    // Compares exactly, with no tolerance; a NaN in either rectangle makes them unequal.
    return a.origin.x == b.origin.x && a.origin.y == b.origin.y && a.size.width == b.size.width &&
           a.size.height == b.size.height;
}

void InsetCGRect(CGRect* rect, float dx, float dy)
{
    // Negative insets enlarge the rectangle. The size is not held at zero: a width of 10 inset by
    // 6 becomes -2, which IsEmptyCGRect does not count as empty.
    rect->origin.x += dx;
    rect->origin.y += dy;
    rect->size.width -= 2.0f * dx;
    rect->size.height -= 2.0f * dy;
}

bool IsEmptyCGRect(const CGRect& rect)
{
    return rect.size.width == 0.0f || rect.size.height == 0.0f;
}

bool CGRectContainsCGPoint(const CGPoint& point, const CGRect& rect)
{
    // All four edges belong to the rectangle, so x = 10 lies within an origin of 0 and a width of
    // 10. CGRectContainsPoint leaves out the far edges.
    return point.x >= rect.origin.x && point.y >= rect.origin.y &&
           point.x <= rect.origin.x + rect.size.width && point.y <= rect.origin.y + rect.size.height;
}

void RECTToCGRect(const RECT& rect, CGRect* result)
{
    // The differences are taken in 64 bits, so extreme edges cannot overflow.
    *result = CGRect{{float(rect.left), float(rect.top)},
                     {float(int64_t(rect.right) - rect.left), float(int64_t(rect.bottom) - rect.top)}};
}

void RECTToRect(const RECT& rect, Rect* result)
{
    // Keeps the low 16 bits without clamping: 40000 becomes -25536, where CGRectToRect would stop
    // at 32767.
    result->top = int16_t(rect.top);
    result->left = int16_t(rect.left);
    result->bottom = int16_t(rect.bottom);
    result->right = int16_t(rect.right);
}

void RectToRECT(const Rect& rect, RECT* result)
{
    *result = RECT{rect.left, rect.top, rect.right, rect.bottom};
}

void RectToCGRect(const Rect& rect, CGRect* result)
{
    RECT r;
    RectToRECT(rect, &r);
    RECTToCGRect(r, result);
}

void CGRectToRECT(const CGRect& rect, RECT* result)
{
    result->left = ToInt32(rect.origin.x);
    result->top = ToInt32(rect.origin.y);
    // The far edge is truncated after the addition, so the integer width can differ from the
    // truncated one: origin 0.6 and width 1.6 give the edges 0 and 2.
    result->right = ToInt32(rect.origin.x + rect.size.width);
    result->bottom = ToInt32(rect.origin.y + rect.size.height);
}

void CGRectToRect(const CGRect& rect, Rect* result)
{
    result->left = ToInt16(rect.origin.x);
    result->top = ToInt16(rect.origin.y);
    result->right = ToInt16(rect.origin.x + rect.size.width);
    result->bottom = ToInt16(rect.origin.y + rect.size.height);
}

void PointToCGPoint(const Point& point, CGPoint* result)
{
    *result = CGPoint{float(point.h), float(point.v)};
}

void CGPointToPoint(const CGPoint& point, Point* result)
{
    result->h = ToInt16(point.x);
    result->v = ToInt16(point.y);
}

void PackedRGBToRGBColor(uint32_t rgb, RGBColor* result)
{
    // Multiplying by 257 repeats the byte in both halves, 0xAB to 0xABAB, so 0xFF reaches the full
    // 0xFFFF. RGBColorToPackedARGB takes the high byte back, which makes the round trip exact. The
    // top byte of the input is ignored.
    result->red = uint16_t(((rgb >> 16) & 0xFF) * 257);
    result->green = uint16_t(((rgb >> 8) & 0xFF) * 257);
    result->blue = uint16_t((rgb & 0xFF) * 257);
}

void RGBColorToPackedARGB(const RGBColor& color, uint32_t* result)
{
    *result = 0xFF000000u | (uint32_t(color.red >> 8) << 16) | (uint32_t(color.green >> 8) << 8) |
              uint32_t(color.blue >> 8);
}

void FloatRGBToRGBColor(float red, float green, float blue, RGBColor* result)
{
    // Values outside 0 to 1 are clamped; 0.5 gives 32767, since the fraction is cut off and not
    // rounded.
    result->red = uint16_t(ClampTruncate(red * 65535.0f, 0, 65535));
    result->green = uint16_t(ClampTruncate(green * 65535.0f, 0, 65535));
    result->blue = uint16_t(ClampTruncate(blue * 65535.0f, 0, 65535));
}

void FloatRGBAToPackedARGB(float red, float green, float blue, float alpha, uint32_t* result)
{
    // Only the low eight bits are kept, so the channels expect 0 to 1: an input of 1.5 gives 382,
    // which is stored as 0x7E.
    const uint32_t r = uint32_t(ToInt32(red * 255.0f)) & 0xFF;
    const uint32_t g = uint32_t(ToInt32(green * 255.0f)) & 0xFF;
    const uint32_t b = uint32_t(ToInt32(blue * 255.0f)) & 0xFF;
    // No mask is needed, because the shift by 24 pushes out all higher bits.
    const uint32_t a = uint32_t(ToInt32(alpha * 255.0f));
    *result = (a << 24) | (r << 16) | (g << 8) | b;
}

const float* GetByteToFloatTable()
{
    // Filled once, on the first call; C++ makes that initialisation thread-safe, and the pointer
    // stays valid for the rest of the run.
    static const struct Table {
        float values[256];
        Table()
        {
            for (int i = 0; i < 256; ++i)
                values[i] = float(i) * 0.003921569f;
        }
    } table;
    return table.values;
}

void RGBColorToFloatRGBA(const RGBColor& color, float* rgba)
{
    const float* t = GetByteToFloatTable();
    rgba[0] = t[color.red >> 8];
    rgba[1] = t[color.green >> 8];
    rgba[2] = t[color.blue >> 8];
    // RGBColor has no alpha, so it is opaque, taken from the table to match what
    // PackedARGBToFloatRGBA gives for alpha 0xFF.
    rgba[3] = t[255];
}

void PackedARGBToFloatRGBA(uint32_t argb, float* rgba)
{
    const float* t = GetByteToFloatTable();
    rgba[0] = t[(argb >> 16) & 0xFF];
    rgba[1] = t[(argb >> 8) & 0xFF];
    rgba[2] = t[argb & 0xFF];
    rgba[3] = t[argb >> 24];
}

OSStatus GetThemeBrushColor(int16_t brush, RGBColor* result)
{
    struct Entry {
        int16_t brush;
        RGBColor color;
    };
    // The standard brushes of the light appearance the program draws with.
    static const Entry kBrushes[] = {
        {1, {0xEDED, 0xEDED, 0xEDED}},   // dialog background, active
        {2, {0xEDED, 0xEDED, 0xEDED}},   // dialog background, inactive
        {3, {0xB5B5, 0xD5D5, 0xFFFF}},   // alert background, active
        {4, {0xEDED, 0xEDED, 0xEDED}},   // alert background, inactive
        {15, {0x0000, 0x0000, 0x0000}},  // black
        {16, {0xFFFF, 0xFFFF, 0xFFFF}},  // white
        {-3, {0xB5B5, 0xD5D5, 0xFFFF}},  // primary highlight colour
        {-4, {0xB5B5, 0xD5D5, 0xFFFF}},  // secondary highlight colour
    };
    for (const Entry& e : kBrushes)
        if (e.brush == brush) {
            *result = e.color;
            return 0;
        }
    // This is paramErr; the caller's colour is left unchanged for an unknown brush.
    return -50;
}

void GetThemeHighlightColor(RGBColor* result)
{
    static const RGBColor kHighlight = {0xB5B5, 0xD5D5, 0xFFFF};
    *result = kHighlight;
}

uint32_t GetGWorldPixelFormat(int imageFormat)
{
    switch (imageFormat) {
    case 1: return 0x00000001;   // k1MonochromePixelFormat
    case 4: return 0x00000008;   // k8IndexedPixelFormat
    case 7:
    case 8: return 0x4C353535;   // 'L555'
    case 10: return 0x32344247;  // '24BG'
    default: return 0x42475241;  // 'BGRA'
    }
}

void TransformPoint(float x, float y, float z, const float* m, float* result)
{
    const float rx = x * m[0] + y * m[4] + z * m[8] + m[12];
    const float ry = x * m[1] + y * m[5] + z * m[9] + m[13];
    const float rz = x * m[2] + y * m[6] + z * m[10] + m[14];
    const float w = x * m[3] + y * m[7] + z * m[11] + m[15];
    // Affine matrices give exactly 1 here and skip the division. A w of zero is not caught, so the
    // results are then infinite or NaN.
    if (w == 1.0f) {
        result[0] = rx;
        result[1] = ry;
        result[2] = rz;
    } else {
        result[0] = rx / w;
        result[1] = ry / w;
        result[2] = rz / w;
    }
}

void MultiplyMatrices(const float* a, const float* b, float* result)
{
    // Built aside and copied at the end, so `result` may be the same array as `a` or `b`. With row
    // vectors the product applies `a` first and then `b`.
    float product[16];
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            product[row * 4 + col] = a[row * 4 + 0] * b[0 * 4 + col] + a[row * 4 + 1] * b[1 * 4 + col] +
                                     a[row * 4 + 2] * b[2 * 4 + col] + a[row * 4 + 3] * b[3 * 4 + col];
    std::memcpy(result, product, sizeof product);
}

void MakeIdentityMatrix(float* matrix)
{
    // The diagonal of a 4x4 array lies at 0, 5, 10 and 15, the multiples of 5.
    for (int i = 0; i < 16; ++i)
        matrix[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

void MakeTranslationMatrix(float* matrix, float x, float y, float z)
{
    MakeIdentityMatrix(matrix);
    matrix[12] = x;
    matrix[13] = y;
    matrix[14] = z;
}

int32_t MulDivRound(int32_t a, int32_t b, int32_t c)
{
    if (c == 0) {
#ifndef NDEBUG
        TAssert::LogMessage(__FILE__, __LINE__, "MulDivRound(%d, %d, 0): division by zero", a, b);
#endif
        return 0;
    }
    // The product of two 32-bit values always fits 64 bits. Adding half the divisor rounds
    // positive operands to the nearest: 7 * 3 / 2 is (21 + 1) / 2 = 11. Quotients outside 32 bits
    // are clamped below.
    const int64_t q = (int64_t(a) * int64_t(b) + c / 2) / c;
    if (q > INT32_MAX)
        return INT32_MAX;
    if (q < INT32_MIN)
        return INT32_MIN;
    return int32_t(q);
}

uint32_t NextPowerOfTwo(uint32_t n)
{
    // Above 2^31 the next power does not fit 32 bits; the shift would bring p to 0 and the loop
    // would never end. A power of two returns itself: 8 gives 8, 5 gives 8.
    if (n == 0 || n > 0x80000000u)
        return 0;
    uint32_t p = 1;
    while (p < n)
        p <<= 1;
    return p;
}

bool IsPowerOfTwo(uint32_t n)
{
    // n & (n - 1) clears the lowest set bit, so only a single-bit number leaves zero: 8 & 7 is 0,
    // 12 & 11 is 8. Zero needs its own test.
    return n != 0 && (n & (n - 1)) == 0;
}

void SphericalToCartesian(float r, float theta, float phi, float* result)
{
    // Angles are in radians: phi is measured from the z axis and theta around it from the x axis,
    // so phi = 0 gives (0, 0, r) for any theta.
    result[0] = r * std::sin(phi) * std::cos(theta);
    result[1] = r * std::sin(phi) * std::sin(theta);
    result[2] = r * std::cos(phi);
}

float FloatIdentity(float f)
{
    return f;
}
