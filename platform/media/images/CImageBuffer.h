#pragma once

#include <cstddef>
#include <cstdint>

// Pixel-format codes. Every conversion goes through 32-bit ARGB values
// (alpha in bits 24-31, red 16-23, green 8-15, blue 0-7, native byte order).
inline constexpr uint32_t kPixelFormatNone = 0;
inline constexpr uint32_t kPixelFormat1Bit = 1; // eight pixels a byte, first pixel in bit 7
inline constexpr uint32_t kPixelFormatAlpha8 = 2; // one byte of alpha (or grey mask)
inline constexpr uint32_t kPixelFormatGrey8 = 3; // one byte of grey, readable only
inline constexpr uint32_t kPixelFormatIndexed8 = 4; // one byte of palette index
inline constexpr uint32_t kPixelFormatA4R4G4B4 = 5;
inline constexpr uint32_t kPixelFormatX4R4G4B4 = 6;
inline constexpr uint32_t kPixelFormatA1R5G5B5 = 7;
inline constexpr uint32_t kPixelFormatX1R5G5B5 = 8;
inline constexpr uint32_t kPixelFormatR5G6B5 = 9;
inline constexpr uint32_t kPixelFormatRGB24 = 10; // memory order blue, green, red
inline constexpr uint32_t kPixelFormatARGB32 = 11;
inline constexpr uint32_t kPixelFormatXRGB32 = 12;
inline constexpr uint32_t kPixelFormatRGBA32 = 13; // value red 24-31 ... alpha 0-7
inline constexpr uint32_t kPixelFormatRGBX32 = 14;
inline constexpr uint32_t kPixelFormatARGB32Reversed = 15; // memory order alpha, red, green, blue; readable only
inline constexpr uint32_t kPixelFormatRGBA16F = 16; // four half floats in memory order red, green, blue, alpha
inline constexpr uint32_t kPixelFormatRGBA32F = 17; // four floats in memory order red, green, blue, alpha
inline constexpr uint32_t kPixelFormatABGR32 = 18; // value alpha 24-31, blue 16-23, green 8-15, red 0-7 (memory R, G, B, A)
inline constexpr uint32_t kPixelFormatXBGR32 = 19; // as 18 with the alpha byte unused
inline constexpr uint32_t kPixelFormatLuminance8 = 20; // one byte of luminance, readable and writable
inline constexpr uint32_t kPixelFormatCount = 21;

// A description of pixels owned by somebody else: size, format, row bytes,
// start address and an optional palette. It never allocates or frees them.
class CImageBuffer {
public:
    CImageBuffer();
    CImageBuffer(uint32_t width, uint32_t height, uint32_t format, uint32_t rowBytes, void* baseAddress,
                 uint32_t paletteCount = 0, uint32_t* palette = nullptr);
    CImageBuffer(const CImageBuffer&) = default;
    CImageBuffer& operator=(const CImageBuffer&) = default;
    virtual ~CImageBuffer();

    void Set(uint32_t width, uint32_t height, uint32_t format, uint32_t rowBytes, void* baseAddress,
             uint32_t paletteCount = 0, uint32_t* palette = nullptr);
    void Clear() { Set(0, 0, 0, 0, nullptr); }

    uint32_t GetWidth() const { return fWidth; }
    uint32_t GetHeight() const { return fHeight; }
    uint32_t GetPixelFormat() const { return fFormat; }
    uint32_t GetRowBytes() const { return fRowBytes; }
    const void* GetBaseAddress() const { return fBaseAddress; }
    void* GetBaseAddress() { return fBaseAddress; }
    uint32_t GetPaletteCount() const { return fPaletteCount; }
    const uint32_t* GetPalette() const { return fPaletteCount ? fPalette : nullptr; }
    uint32_t GetBytesPerPixel() const { return fBytesPerPixel; }
    uint32_t GetAlphaBits() const { return fAlphaBits; }
    uint32_t GetChannelBits() const { return fChannelBits; }
    bool HasAlphaBits(uint32_t n) const { return fAlphaBits > n; }
    bool AlphaDepthAbove(uint32_t n) const { return HasAlphaBits(n); }
    // 1 for the 1-bit format, else bytes per pixel × 8.
    uint32_t GetBitsPerPixel() const;
    // base + y × row bytes + x × bytes per pixel; no range check.
    const uint8_t* GetPixelAddress(uint32_t x, uint32_t y) const;
    uint8_t* GetPixelAddress(uint32_t x, uint32_t y);
    const uint8_t* GetPixelPointer(uint32_t x, uint32_t y) const { return GetPixelAddress(x, y); }
    uint8_t* GetPixelPointer(uint32_t x, uint32_t y) { return GetPixelAddress(x, y); }

    // True when the description can be touched safely: pixels present, a
    // non-zero size, a format with a layout and row bytes that hold a row.
    bool IsAccessible() const;
    // Bytes one row of width pixels of the format takes (bits rounded up);
    // 0 for a format without a layout.
    static size_t MinimumRowBytes(uint32_t format, uint32_t width);
    // Distance between pixels in memory (0 for the 1-bit and layout-less formats).
    static uint32_t PixelStride(uint32_t format);

    // Row conversions: count pixels of the format to and from ARGB values.
    static void ReadPixels(const void* source, uint32_t format, uint32_t count, uint32_t* destination,
                           uint32_t paletteCount = 0, const uint32_t* palette = nullptr);
    static void WritePixels(void* destination, uint32_t format, uint32_t count, const uint32_t* source,
                            uint32_t paletteCount = 0, const uint32_t* palette = nullptr);

    // 0 outside the buffer (or when it cannot be touched).
    uint32_t GetPixel(uint32_t x, uint32_t y) const;
    // Nothing outside the buffer.
    void SetPixel(uint32_t x, uint32_t y, uint32_t argb);
    void Fill(uint32_t argb);

    // The developers' inspection aid: shows the pixels, with the alpha beside
    // them, in a window until a click, and writes them to the raw file
    // "<address>_<width>x<height>.raw" in the current folder. Buffers under
    // 128 pixels a side are magnified first.
    void DebugShow(bool showWindow, bool writeRawFile, bool flipVertically) const;

    static void InitPixelConversionTables();

private:
    uint32_t fWidth = 0;
    uint32_t fHeight = 0;
    uint32_t fFormat = 0;
    void* fBaseAddress = nullptr;
    uint32_t* fPalette = nullptr;
    uint32_t fPaletteCount = 0;
    uint32_t fRowBytes = 0;
    uint32_t fBytesPerPixel = 0;
    uint32_t fAlphaBits = 0;
    uint32_t fChannelBits = 0;
};

// The shared conversion tables, built once.
struct PixelConversionTables {
    float unitFloats[256];   // v / 255
    uint8_t to6[256];
    uint8_t to5[256];
    uint8_t to4[256];
    uint8_t from6[64];
    uint8_t from5[32];
    uint8_t from4[16];
};
const PixelConversionTables& GetPixelConversionTables();

// One row to 32-bit ARGB (format 11) and back; the names other layers use
// for the two row conversions.
inline void ConvertPixelRow(const void* source, uint32_t format, uint32_t count, uint32_t* destination,
                            uint32_t paletteCount = 0, const uint32_t* palette = nullptr)
{
    CImageBuffer::ReadPixels(source, format, count, destination, paletteCount, palette);
}
inline void ConvertRowTo32(const void* source, uint32_t format, uint32_t count, uint32_t* destination,
                           uint32_t paletteCount = 0, const uint32_t* palette = nullptr)
{
    CImageBuffer::ReadPixels(source, format, count, destination, paletteCount, palette);
}
inline void ConvertRowFrom32(const uint32_t* source, void* destination, uint32_t format, uint32_t count,
                             uint32_t paletteCount = 0, const uint32_t* palette = nullptr)
{
    CImageBuffer::WritePixels(destination, format, count, source, paletteCount, palette);
}
inline void InitPixelConversionTables()
{
    CImageBuffer::InitPixelConversionTables();
}
