/*
 * Translates between the pixel formats used here and libsquish, which wants packed R, G, B, A
 * bytes. Compression first turns the setting into flags and a colour metric, then converts the
 * source row by row into one temporary image and hands that over. Decompression goes the other way
 * and needs no metric. Bad arguments and unsupported formats return false before any output is
 * written.
 */
#include "Tevra/Source/Direct3D/TvrDXT.h"


#include <squish.h>

#include <vector>

namespace Tevra {

namespace {

// The metric the library once applied by default.
float g_perceptualMetric[3] = {0.2126f, 0.7152f, 0.0722f};

// The libsquish format flags are non-zero bits, so 0 can stand for a format it does not handle.
int SquishFormat(TvrFormat format)
{
    switch (format) {
    case kTvrFormatDXT1: return squish::kDxt1;
    case kTvrFormatDXT3: return squish::kDxt3;
    case kTvrFormatDXT5: return squish::kDxt5;
    default: return 0;
    }
}

} // namespace

// Starts from the format flag and the perceptual metric, then lets the setting change either. On
// failure *options is left untouched. The metric points at static storage, so the caller must not
// free it.
bool TvrDXTCompressionOptions(TvrFormat target, int setting, TvrDXTOptions* options)
{
    const int format = SquishFormat(target);
    if (!format || !options)
        return false;
    int flags = format;
    const float* metric = g_perceptualMetric;
    switch (setting) {
    case 1: flags |= squish::kColourRangeFit; break;
    case 3: flags |= squish::kColourClusterFit; break;
    case 4: flags |= squish::kColourClusterFit | squish::kWeightColourByAlpha; break;
    case 5: flags |= squish::kColourRangeFit; metric = nullptr; break;
    // Perceptual and uniform together: uniform wins.
    case 6: metric = nullptr; break;
    case 7: flags |= squish::kColourClusterFit; metric = nullptr; break;
    case 8: flags |= squish::kColourClusterFit | squish::kWeightColourByAlpha; metric = nullptr; break;
    // Any other value, -1 included, adds no fit flag and leaves the choice of fit to libsquish,
    // with the perceptual metric.
    default: break;
    }
    options->flags = flags;
    options->metric = metric;
    return true;
}

bool TvrCompressDXT(TvrFormat target, const void* source, uint32_t sourcePitch, TvrFormat sourceFormat,
                    uint32_t width, uint32_t height, void* blocks, int setting)
{
    TvrDXTOptions options;
    if (!source || !blocks || !width || !height || !TvrDXTCompressionOptions(target, setting, &options))
        return false;
    // The code serves only as a test here: zero means that the rows cannot be converted.
    const uint32_t code = TvrFormatRowConversionCode(sourceFormat);
    if (!code)
        return false;
    // libsquish reads bytes R, G, B, A; ARGB colours are B, G, R, A in memory.
    std::vector<uint32_t> row(width);
    // Widening first keeps the product from wrapping in 32 bits: 32768 x 32768 x 4 would come out
    // as 0.
    std::vector<uint8_t> rgba(size_t(width) * height * 4);
    const auto* bytes = static_cast<const uint8_t*>(source);
    for (uint32_t y = 0; y < height; ++y) {
        TvrConvertRowTo32(bytes + size_t(y) * sourcePitch, sourceFormat, width, row.data());
        uint8_t* out = rgba.data() + size_t(y) * width * 4;
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t argb = row[x];
            // The colour 0xFF102030 becomes the bytes 10 20 30 FF.
            out[x * 4 + 0] = uint8_t(argb >> 16);
            out[x * 4 + 1] = uint8_t(argb >> 8);
            out[x * 4 + 2] = uint8_t(argb);
            out[x * 4 + 3] = uint8_t(argb >> 24);
        }
    }
    // The caller's blocks must hold 8 bytes for each started 4 x 4 block in DXT1 and 16 in the
    // others: 5 x 5 pixels in DXT1 need 2 x 2 x 8 = 32 bytes.
    squish::CompressImage(rgba.data(), int(width), int(height), blocks, options.flags,
                          const_cast<float*>(options.metric));
    return true;
}

bool TvrDecompressDXT(TvrFormat format, const void* blocks, uint32_t width, uint32_t height, uint32_t* pixels)
{
    const int flags = SquishFormat(format);
    if (!flags || !blocks || !pixels || !width || !height)
        return false;
    std::vector<uint8_t> rgba(size_t(width) * height * 4);
    squish::DecompressImage(rgba.data(), int(width), int(height), blocks, flags);
    for (size_t i = 0; i < size_t(width) * height; ++i) {
        const uint8_t* p = &rgba[i * 4];
        // Packs R, G, B, A bytes back into ARGB, with rows following each other without padding.
        // The casts come first because shifting a promoted int by 24 could reach its sign bit.
        pixels[i] = (uint32_t(p[3]) << 24) | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
    }
    return true;
}

} // namespace Tevra
