/*
 * Converts pixels between the supported formats and 32-bit ARGB, and builds single-pixel access
 * and filling on top of those row conversions. Set stores a description of the caller's memory and
 * looks up the format's depths; IsAccessible then decides whether GetPixel, SetPixel and Fill
 * touch that memory at all. ReadPixels and WritePixels are static and make no such check, so their
 * callers must pass rows long enough for the count. Both reach the shared lookup tables through an
 * accessor that builds them on first use. The 1-bit format needs its own path in several places
 * because eight pixels share a byte.
 */
#include "platform/media/images/CImageBuffer.h"

#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

// The depths that Set copies into a buffer's fields. A format without alpha has alphaBits 0, even
// where its layout has a spare byte.
struct FormatRecord {
    uint32_t bytesPerPixel;
    uint32_t alphaBits;
    uint32_t channelBits;
};

// Indexed directly by format code, so the order must follow the constants in the header and a new
// code needs a new entry at its own position. For example, entry 9 is R5G6B5 with two bytes a
// pixel.
constexpr FormatRecord kFormats[kPixelFormatCount] = {
    {0, 0, 0},   {1, 0, 1},   {1, 8, 8}, {0, 0, 0}, {1, 0, 8}, {2, 4, 4}, {2, 4, 4},
    {2, 1, 5},   {2, 0, 5},   {2, 0, 0}, {3, 0, 8}, {4, 8, 8}, {4, 0, 8}, {4, 8, 8},
    {4, 0, 8},   {4, 8, 8},   {8, 16, 16}, {16, 32, 32}, {4, 8, 8}, {4, 0, 8}, {1, 0, 8},
};

PixelConversionTables g_tables;
// Guards g_tables: after the one build the tables are only read, so threads can share them without
// a lock.
std::once_flag g_tablesBuilt;

void BuildTables()
{
    const float unit = 1.0f / 255.0f;
    for (uint32_t v = 0; v < 256; ++v) {
        g_tables.unitFloats[v] = float(v) * unit;
        // The narrowing tables truncate instead of rounding: 128 gives 128 * 63 / 255 = 31 in six
        // bits and 128 * 31 / 255 = 15 in five.
        g_tables.to6[v] = uint8_t(v * 63 / 255);
        g_tables.to5[v] = uint8_t(v * 31 / 255);
        g_tables.to4[v] = uint8_t(v * 15 / 255);
    }
    for (uint32_t v = 0; v < 64; ++v)
        g_tables.from6[v] = uint8_t(v * 255 / 63);
    for (uint32_t v = 0; v < 32; ++v)
        g_tables.from5[v] = uint8_t(v * 255 / 31);
    // Multiplying by 17 repeats the four bits in both halves of the byte, so 15 becomes 255. Since
    // 17 * 15 / 255 is exactly 1, to4 gives back the value that from4 widened.
    for (uint32_t v = 0; v < 16; ++v)
        g_tables.from4[v] = uint8_t(v * 17);
}

// The load and store helpers go through memcpy because a row may start at any address; a direct
// cast would break alignment and aliasing rules. Values keep the native byte order.
inline uint16_t Load16(const uint8_t* p)
{
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
inline uint32_t Load32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void Store16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }
inline void Store32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

// Moves alpha from the low byte to the top, turning an RGBA value into ARGB: 0x112233FF becomes
// 0xFF112233. RotateLeft8 is the inverse, used when writing.
inline uint32_t RotateRight8(uint32_t v) { return (v >> 8) | (v << 24); }
inline uint32_t RotateLeft8(uint32_t v) { return (v << 8) | (v >> 24); }
inline uint32_t SwapBytes(uint32_t v) { return __builtin_bswap32(v); }
inline uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }

// Widens by rebuilding the bit pattern. The exponent bias grows from 15 to 127, hence the 112, and
// the 10-bit mantissa moves up 13 places to fill 23 bits. For example, 0x3C00 has exponent 15,
// which becomes 127, giving 1.0.
float HalfToFloat(uint16_t h)
{
    const uint32_t sign = uint32_t(h & 0x8000) << 16;
    const uint32_t exponent = (h >> 10) & 0x1F;
    const uint32_t mantissa = h & 0x3FF;
    // Zero and subnormal halves have no implicit leading one, so their value is just mantissa *
    // 2^-24. The sign is applied afterwards, which also keeps negative zero.
    if (exponent == 0) {
        const float value = std::ldexp(float(mantissa), -24);
        return sign ? -value : value;
    }
    uint32_t bits;
    // Exponent 31 marks infinity or NaN and must map to the all-ones float exponent; adding 112
    // would produce an ordinary large number instead.
    if (exponent == 31)
        bits = sign | 0x7F800000 | (mantissa << 13);
    else
        bits = sign | ((exponent + 112) << 23) | (mantissa << 13);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// Only values in 0..1 are written, so no overflow or negative handling is needed.
uint16_t FloatToHalf(float f)
{
    // Written as a negated comparison so that NaN, for which every ordering test is false, also
    // ends up here.
    if (!(f > 0.0f))
        return 0;
    // Subnormal halves count in steps of 2^-24, and 16777216 is 2^24. Rounding up to 1024 needs no
    // special care, because 0x0400 is the bit pattern of the smallest normal half.
    if (f < 6.103515625e-05f) // below the smallest normal half
        return uint16_t(std::lround(f * 16777216.0f));
    int exponent;
    const float fraction = std::frexp(f, &exponent); // f = fraction × 2^exponent, fraction in [0.5, 1)
    // Rescales the fraction to [1, 2), drops the implicit one and keeps ten bits. For 0.5, frexp
    // gives fraction 0.5 and exponent 0, so the mantissa is 0, the biased exponent 14 and the
    // result 0x3800.
    long mantissa = std::lround((fraction * 2.0f - 1.0f) * 1024.0f);
    int biased = exponent - 1 + 15;
    // Rounding can reach 1024, which does not fit in ten bits; the carry goes into the exponent,
    // so the value becomes the next power of two.
    if (mantissa == 1024) {
        mantissa = 0;
        ++biased;
    }
    return uint16_t(biased << 10 | mantissa);
}

// A float channel in 0..1 (clamped; NaN reads as 0) to 0..255.
inline uint32_t UnitToByte(float f)
{
    if (!(f > 0.0f))
        return 0;
    if (f >= 1.0f)
        return 255;
    // Adding a half rounds to nearest, so a byte stored as v / 255 comes back as v, even after
    // passing through a half float.
    return uint32_t(f * 255.0f + 0.5f);
}

} // namespace

const PixelConversionTables& GetPixelConversionTables()
{
    // The first caller builds the tables, and callers arriving meanwhile wait until they are
    // complete.
    std::call_once(g_tablesBuilt, BuildTables);
    return g_tables;
}

void CImageBuffer::InitPixelConversionTables()
{
    GetPixelConversionTables();
}

CImageBuffer::CImageBuffer()
{
    InitPixelConversionTables();
}

CImageBuffer::CImageBuffer(uint32_t width, uint32_t height, uint32_t format, uint32_t rowBytes, void* baseAddress,
                           uint32_t paletteCount, uint32_t* palette)
{
    Set(width, height, format, rowBytes, baseAddress, paletteCount, palette);
}

CImageBuffer::~CImageBuffer() = default;

void CImageBuffer::Set(uint32_t width, uint32_t height, uint32_t format, uint32_t rowBytes, void* baseAddress,
                       uint32_t paletteCount, uint32_t* palette)
{
    InitPixelConversionTables();
    fWidth = width;
    fHeight = height;
    fFormat = format;
    fRowBytes = rowBytes;
    fBaseAddress = baseAddress;
    fPaletteCount = paletteCount;
    fPalette = palette;
    // An unknown code gets an all-zero record instead of reading past the table. The code itself
    // is still stored, and IsAccessible later rejects it because its minimum row size is 0.
    const FormatRecord record = format < kPixelFormatCount ? kFormats[format] : FormatRecord{0, 0, 0};
    fBytesPerPixel = record.bytesPerPixel;
    fAlphaBits = record.alphaBits;
    fChannelBits = record.channelBits;
}

uint32_t CImageBuffer::GetBitsPerPixel() const
{
    return fFormat == kPixelFormat1Bit ? 1 : fBytesPerPixel * 8;
}

// Works from the record's bytes per pixel, not PixelStride, so the two differ for the 1-bit and
// Grey8 formats. With x at 0 the result is the row start for every format.
const uint8_t* CImageBuffer::GetPixelAddress(uint32_t x, uint32_t y) const
{
    return static_cast<const uint8_t*>(fBaseAddress) + size_t(y) * fRowBytes + size_t(x) * fBytesPerPixel;
}

uint8_t* CImageBuffer::GetPixelAddress(uint32_t x, uint32_t y)
{
    return static_cast<uint8_t*>(fBaseAddress) + size_t(y) * fRowBytes + size_t(x) * fBytesPerPixel;
}

uint32_t CImageBuffer::PixelStride(uint32_t format)
{
    if (format == kPixelFormatGrey8)
        return 1; // the record says 0, but the rows hold one byte a pixel
    if (format == kPixelFormat1Bit || format >= kPixelFormatCount)
        return 0;
    return kFormats[format].bytesPerPixel;
}

size_t CImageBuffer::MinimumRowBytes(uint32_t format, uint32_t width)
{
    // The width is widened before 7 is added, so with a 64-bit size_t the sum cannot wrap. Nine
    // pixels take (9 + 7) / 8 = 2 bytes.
    if (format == kPixelFormat1Bit)
        return (size_t(width) + 7) / 8;
    return size_t(PixelStride(format)) * width;
}

bool CImageBuffer::IsAccessible() const
{
    if (!fBaseAddress || fWidth == 0 || fHeight == 0)
        return false;
    // A minimum of 0 means the format has no layout. Only the length of a row is compared here;
    // that the memory really holds fHeight such rows is up to whoever called Set.
    const size_t minimum = MinimumRowBytes(fFormat, fWidth);
    return minimum != 0 && fRowBytes >= minimum;
}

void CImageBuffer::ReadPixels(const void* sourceRow, uint32_t format, uint32_t count, uint32_t* out,
                              uint32_t paletteCount, const uint32_t* palette)
{
    const PixelConversionTables& t = GetPixelConversionTables();
    const uint8_t* s = static_cast<const uint8_t*>(sourceRow);
    switch (format) {
    case kPixelFormat1Bit: {
        // The palette counts only when it has exactly two entries: entry 0 colours set bits and
        // entry 1 clear bits. Otherwise set bits read as white and clear bits as black. Pixel 10,
        // for instance, is bit 5 of byte 1.
        const bool two = paletteCount == 2 && palette;
        const uint32_t set = two ? palette[0] : 0xFFFFFFFFu;
        const uint32_t clear = two ? palette[1] : 0xFF000000u;
        for (uint32_t i = 0; i < count; ++i)
            out[i] = (s[i >> 3] >> (7 - (i & 7))) & 1 ? set : clear;
        break;
    }
    case kPixelFormatAlpha8:
        for (uint32_t i = 0; i < count; ++i)
            out[i] = uint32_t(s[i]) << 24;
        break;
    case kPixelFormatGrey8:
    case kPixelFormatLuminance8:
        for (uint32_t i = 0; i < count; ++i)
            out[i] = Argb(255, s[i], s[i], s[i]);
        break;
    case kPixelFormatIndexed8:
        // An index beyond the palette reads as transparent black.
        for (uint32_t i = 0; i < count; ++i)
            out[i] = palette && s[i] < paletteCount ? palette[s[i]] : 0;
        break;
    case kPixelFormatA4R4G4B4:
    case kPixelFormatX4R4G4B4: {
        const bool alpha = format == kPixelFormatA4R4G4B4;
        for (uint32_t i = 0; i < count; ++i) {
            const uint16_t p = Load16(s + 2 * i);
            out[i] = Argb(alpha ? t.from4[p >> 12] : 0, t.from4[(p >> 8) & 15], t.from4[(p >> 4) & 15], t.from4[p & 15]);
        }
        break;
    }
    case kPixelFormatA1R5G5B5:
    case kPixelFormatX1R5G5B5: {
        const bool alpha = format == kPixelFormatA1R5G5B5;
        for (uint32_t i = 0; i < count; ++i) {
            const uint16_t p = Load16(s + 2 * i);
            // The single alpha bit widens to fully opaque or fully transparent; the X variant
            // ignores that bit and reads as opaque.
            const uint32_t a = alpha ? ((p & 0x8000) ? 255 : 0) : 255;
            out[i] = Argb(a, t.from5[(p >> 10) & 31], t.from5[(p >> 5) & 31], t.from5[p & 31]);
        }
        break;
    }
    case kPixelFormatR5G6B5:
        for (uint32_t i = 0; i < count; ++i) {
            const uint16_t p = Load16(s + 2 * i);
            out[i] = Argb(0, t.from5[p >> 11], t.from6[(p >> 5) & 63], t.from5[p & 31]);
        }
        break;
    case kPixelFormatRGB24:
        for (uint32_t i = 0; i < count; ++i)
            out[i] = Argb(255, s[3 * i + 2], s[3 * i + 1], s[3 * i]);
        break;
    case kPixelFormatARGB32:
        // The row is already in the target layout. memmove also allows source and destination to
        // overlap.
        std::memmove(out, s, size_t(count) * 4);
        break;
    case kPixelFormatXRGB32:
        for (uint32_t i = 0; i < count; ++i)
            out[i] = Load32(s + 4 * i) | 0xFF000000u;
        break;
    case kPixelFormatRGBA32:
        for (uint32_t i = 0; i < count; ++i)
            out[i] = RotateRight8(Load32(s + 4 * i));
        break;
    case kPixelFormatRGBX32:
        for (uint32_t i = 0; i < count; ++i)
            out[i] = RotateRight8(Load32(s + 4 * i)) | 0xFF000000u;
        break;
    case kPixelFormatARGB32Reversed:
        for (uint32_t i = 0; i < count; ++i)
            out[i] = SwapBytes(Load32(s + 4 * i));
        break;
    case kPixelFormatABGR32:
    case kPixelFormatXBGR32: {
        const bool alpha = format == kPixelFormatABGR32;
        for (uint32_t i = 0; i < count; ++i) {
            const uint8_t* p = s + 4 * i;
            out[i] = Argb(alpha ? p[3] : 255, p[0], p[1], p[2]);
        }
        break;
    }
    case kPixelFormatRGBA16F:
        for (uint32_t i = 0; i < count; ++i) {
            const uint8_t* p = s + 8 * i;
            // Alpha is the fourth half in memory, at byte 6, but goes first in the ARGB value.
            // UnitToByte clamps, so channels above 1 read as 255 and negative ones as 0.
            out[i] = Argb(UnitToByte(HalfToFloat(Load16(p + 6))), UnitToByte(HalfToFloat(Load16(p))),
                          UnitToByte(HalfToFloat(Load16(p + 2))), UnitToByte(HalfToFloat(Load16(p + 4))));
        }
        break;
    case kPixelFormatRGBA32F:
        for (uint32_t i = 0; i < count; ++i) {
            float c[4];
            std::memcpy(c, s + 16 * i, 16);
            out[i] = Argb(UnitToByte(c[3]), UnitToByte(c[0]), UnitToByte(c[1]), UnitToByte(c[2]));
        }
        break;
    default:
        // Codes without a reader still fill the output, so callers never see uninitialised values.
        std::memset(out, 0, size_t(count) * 4);
        break;
    }
}

void CImageBuffer::WritePixels(void* destinationRow, uint32_t format, uint32_t count, const uint32_t* in,
                               uint32_t paletteCount, const uint32_t* palette)
{
    const PixelConversionTables& t = GetPixelConversionTables();
    uint8_t* d = static_cast<uint8_t*>(destinationRow);
    switch (format) {
    case kPixelFormat1Bit: {
        // This must stay in step with the clear colour in ReadPixels and the same choice in
        // SetPixel. Just an exact match, alpha included, clears the bit; every other colour sets
        // it.
        const uint32_t black = paletteCount == 2 && palette ? palette[1] : 0xFF000000u;
        for (uint32_t i = 0; i < count; ++i) {
            const uint8_t bit = uint8_t(0x80 >> (i & 7));
            if (in[i] == black)
                d[i >> 3] &= uint8_t(~bit);
            else
                d[i >> 3] |= bit;
        }
        break;
    }
    case kPixelFormatAlpha8:
        for (uint32_t i = 0; i < count; ++i)
            d[i] = uint8_t(in[i]);
        break;
    case kPixelFormatLuminance8:
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t v = in[i];
            // The weights 77, 150 and 29 add up to 256, so the shift by 8 divides by their sum and
            // 128 rounds. White stays 255, and pure red gives (77 * 255 + 128) >> 8 = 77.
            d[i] = uint8_t((77 * ((v >> 16) & 255) + 150 * ((v >> 8) & 255) + 29 * (v & 255) + 128) >> 8);
        }
        break;
    case kPixelFormatIndexed8:
        if (!palette)
            break;
        // Looks for exact matches, with no nearest-colour search. A pixel matching no entry keeps
        // the byte it had, and where the palette holds a colour twice the higher index wins, since
        // later passes overwrite earlier ones.
        for (uint32_t j = 0; j < paletteCount && j < 256; ++j)
            for (uint32_t i = 0; i < count; ++i)
                if (in[i] == palette[j])
                    d[i] = uint8_t(j);
        break;
    case kPixelFormatA4R4G4B4:
    case kPixelFormatX4R4G4B4: {
        const bool alpha = format == kPixelFormatA4R4G4B4;
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t v = in[i];
            const uint32_t a = alpha ? t.to4[v >> 24] : 0;
            Store16(d + 2 * i, uint16_t(a << 12 | t.to4[(v >> 16) & 255] << 8 | t.to4[(v >> 8) & 255] << 4 |
                                        t.to4[v & 255]));
        }
        break;
    }
    case kPixelFormatA1R5G5B5:
    case kPixelFormatX1R5G5B5: {
        const bool alpha = format == kPixelFormatA1R5G5B5;
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t v = in[i];
            // Any non-zero alpha sets the bit, so even alpha 1 reads back as 255.
            const uint32_t a = alpha && (v >> 24) ? 0x8000 : 0;
            Store16(d + 2 * i, uint16_t(a | t.to5[(v >> 16) & 255] << 10 | t.to5[(v >> 8) & 255] << 5 |
                                        t.to5[v & 255]));
        }
        break;
    }
    case kPixelFormatR5G6B5:
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t v = in[i];
            Store16(d + 2 * i, uint16_t(t.to5[(v >> 16) & 255] << 11 | t.to6[(v >> 8) & 255] << 5 | t.to5[v & 255]));
        }
        break;
    case kPixelFormatRGB24:
        for (uint32_t i = 0; i < count; ++i) {
            d[3 * i] = uint8_t(in[i]);
            d[3 * i + 1] = uint8_t(in[i] >> 8);
            d[3 * i + 2] = uint8_t(in[i] >> 16);
        }
        break;
    case kPixelFormatARGB32:
        std::memmove(d, in, size_t(count) * 4);
        break;
    case kPixelFormatXRGB32:
        for (uint32_t i = 0; i < count; ++i)
            Store32(d + 4 * i, in[i] & 0x00FFFFFFu);
        break;
    case kPixelFormatRGBA32:
        for (uint32_t i = 0; i < count; ++i)
            Store32(d + 4 * i, RotateLeft8(in[i]));
        break;
    case kPixelFormatRGBX32:
        for (uint32_t i = 0; i < count; ++i)
            Store32(d + 4 * i, RotateLeft8(in[i]) & 0xFFFFFF00u);
        break;
    case kPixelFormatABGR32:
    case kPixelFormatXBGR32: {
        const bool alpha = format == kPixelFormatABGR32;
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t v = in[i];
            uint8_t* p = d + 4 * i;
            p[0] = uint8_t(v >> 16);
            p[1] = uint8_t(v >> 8);
            p[2] = uint8_t(v);
            p[3] = alpha ? uint8_t(v >> 24) : 0;
        }
        break;
    }
    case kPixelFormatRGBA16F:
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t v = in[i];
            uint8_t* p = d + 8 * i;
            Store16(p, FloatToHalf(t.unitFloats[(v >> 16) & 255]));
            Store16(p + 2, FloatToHalf(t.unitFloats[(v >> 8) & 255]));
            Store16(p + 4, FloatToHalf(t.unitFloats[v & 255]));
            Store16(p + 6, FloatToHalf(t.unitFloats[v >> 24]));
        }
        break;
    case kPixelFormatRGBA32F:
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t v = in[i];
            const float c[4] = {t.unitFloats[(v >> 16) & 255], t.unitFloats[(v >> 8) & 255], t.unitFloats[v & 255],
                                t.unitFloats[v >> 24]};
            std::memcpy(d + 16 * i, c, 16);
        }
        break;
    default:
        break; // 0, 3, 15 and unknown codes: nothing is written
    }
}

namespace {

// The row start and the first pixel's index within that row's run, for one
// pixel: the 1-bit format addresses bits, the others whole pixels.
inline uint8_t* PixelRun(uint8_t* base, uint32_t rowBytes, uint32_t format, uint32_t x, uint32_t y, uint32_t& index)
{
    uint8_t* row = base + size_t(y) * rowBytes;
    if (format == kPixelFormat1Bit) {
        index = x & 7;
        return row + x / 8;
    }
    index = 0;
    return row + size_t(x) * CImageBuffer::PixelStride(format);
}

} // namespace

uint32_t CImageBuffer::GetPixel(uint32_t x, uint32_t y) const
{
    if (x >= fWidth || y >= fHeight || !IsAccessible())
        return 0;
    uint32_t index;
    const uint8_t* p = PixelRun(static_cast<uint8_t*>(fBaseAddress), fRowBytes, fFormat, x, y, index);
    uint32_t run[8];
    // ReadPixels begins at bit 7 of a byte, so a 1-bit pixel is reached by reading all pixels
    // before it in that byte. For x = 13 the byte is 1, index is 5, six pixels are read and run[5]
    // is returned. The index is at most 7, so eight slots suffice.
    ReadPixels(p, fFormat, index + 1, run, fPaletteCount, fPalette);
    return run[index];
}

void CImageBuffer::SetPixel(uint32_t x, uint32_t y, uint32_t argb)
{
    if (x >= fWidth || y >= fHeight || !IsAccessible())
        return;
    uint32_t index;
    uint8_t* p = PixelRun(static_cast<uint8_t*>(fBaseAddress), fRowBytes, fFormat, x, y, index);
    // WritePixels would begin at bit 7 and change the wrong pixel, so the one bit is changed here
    // and its seven neighbours are kept.
    if (fFormat == kPixelFormat1Bit) {
        const uint32_t black = fPaletteCount == 2 && fPalette ? fPalette[1] : 0xFF000000u;
        const uint8_t bit = uint8_t(0x80 >> index);
        *p = argb == black ? uint8_t(*p & ~bit) : uint8_t(*p | bit);
        return;
    }
    WritePixels(p, fFormat, 1, &argb, fPaletteCount, fPalette);
}

void CImageBuffer::Fill(uint32_t argb)
{
    if (!IsAccessible())
        return;
    std::vector<uint32_t> row;
    try {
        // One row of the colour is prepared and converted again for each line. If it cannot be
        // allocated, the slower per-pixel path gives the same result without extra memory.
        row.assign(fWidth, argb);
    } catch (const std::bad_alloc&) {
        for (uint32_t y = 0; y < fHeight; ++y)
            for (uint32_t x = 0; x < fWidth; ++x)
                SetPixel(x, y, argb);
        return;
    }
    // Steps by fRowBytes but writes fWidth pixels, so any padding at the end of a row stays
    // untouched.
    for (uint32_t y = 0; y < fHeight; ++y)
        WritePixels(static_cast<uint8_t*>(fBaseAddress) + size_t(y) * fRowBytes, fFormat, fWidth, row.data(),
                    fPaletteCount, fPalette);
}
