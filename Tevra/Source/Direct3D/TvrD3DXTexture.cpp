/*
 * Turns an image file held in memory into a texture, or into a description of the image. A DDS
 * header is tried first: its masks give the pixel format, its sizes give a byte span for each mip
 * level, and the levels are copied unconverted into the locked texture. Other files are decoded by
 * CImage and pass through D3DXLoadSurfaceFromMemory, which fills level 0. The description is made
 * before any texture exists and picks the path. When filling reports a failure the new texture is
 * released, and the caller receives a pointer only on success.
 */
#include "Tevra/Source/Direct3D/TvrD3DX.h"

#include "Tevra/Source/Direct3D/D3D9DeviceTypes.h"
#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"
#include "Tevra/Source/Direct3D/TvrDirect3DSurface.h"
#include "Tevra/Source/Direct3D/TvrDirect3DTexture9.h"
#include "Tevra/Source/Direct3D/TvrSurfaceCopy.h"
#include "platform/media/images/CImage.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <vector>

namespace Tevra {

namespace {

// Bits of the header's flags word. kDDSPixelFormat has the same value as kDDSCapsTexture below,
// which belongs to the caps word, so each must be tested against its own field.
constexpr uint32_t kDDSCaps = 0x1, kDDSHeight = 0x2, kDDSWidth = 0x4, kDDSPitch = 0x8, kDDSPixelFormat = 0x1000;
constexpr uint32_t kDDSLinearSize = 0x80000;
constexpr uint32_t kDDSCapsTexture = 0x1000;
constexpr uint32_t kDDSCaps2Cube = 0x200, kDDSCaps2Volume = 0x200000;
constexpr uint32_t kPFAlpha = 0x1, kPFFourCC = 0x4, kPFRGB = 0x40, kPFZBuffer = 0x400, kPFStencil = 0x4000,
                   kPFLuminance = 0x20000;

// Builds the value from single bytes, so it works at any alignment and on hosts of either byte
// order: 7C 00 00 00 gives 124.
uint32_t Load32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Turns a channel mask into a channel width, 0xF800 into 5. The position of the bits is lost, so
// formats that differ only in channel order need a look at the mask itself.
uint32_t Bits(uint32_t mask) { return uint32_t(std::popcount(mask)); }

// The decoded image of a non-DDS file with the format its depth gives.
struct DecodedImage {
    CImage image{0, 0, 32, 1};
    D3DFORMAT format = D3DFMT_UNKNOWN;
    DWORD fileFormat = D3DXIFF_TGA;
};

// Imports the file and derives the texture format from its depth. An image that cannot be read or
// has no area gives D3DERR_INVALIDCALL, a depth outside the switch D3DXERR_INVALIDDATA.
HRESULT Decode(const void* data, size_t size, DecodedImage& decoded)
{
    if (decoded.image.ImportFromMemory(data, size) != 0 || !decoded.image.IsValid() ||
        decoded.image.GetWidth() <= 0 || decoded.image.GetHeight() <= 0)
        return D3DERR_INVALIDCALL;
    // The natural depth wins when it is known, that is, not zero; otherwise the depth of the
    // decoded pixels is used.
    const short depth = decoded.image.GetNaturalDepth() ? decoded.image.GetNaturalDepth() : decoded.image.GetDepth();
    switch (depth) {
    // Eight-bit images get a 32-bit texture format; their pixels are widened when the surface is
    // loaded.
    case 8:
    case 32:
        decoded.format = D3DFMT_A8R8G8B8;
        break;
    case 16:
        decoded.format = D3DFMT_A1R5G5B5;
        break;
    case 24:
        decoded.format = D3DFMT_R8G8B8;
        break;
    default:
        return D3DXERR_INVALIDDATA;
    }
    const OSType type = decoded.image.GetFileType();
    // File types other than these two are reported as TGA.
    decoded.fileFormat = type == FourCharCodeOf("JPEG") ? D3DXIFF_JPG
                         : type == FourCharCodeOf("BMPf") ? D3DXIFF_BMP
                                                          : D3DXIFF_TGA;
    return D3D_OK;
}

// Works out the size of level 0 from what the header offers, in falling order of preference: pitch
// times height, the linear size, or the pixel count times the pixel size. The operands are 32-bit
// values from the file, so height times pitch is formed in 64 bits to keep it from wrapping.
uint64_t DDSFirstLevelBytes(const TvrDDSHeader& h, TvrFormat code, size_t fileSize, uint32_t fileLevels)
{
    uint64_t bytes = 0;
    if (h.flags & kDDSPitch)
        bytes = uint64_t(h.height) * h.pitchOrLinearSize;
    else if (h.flags & kDDSLinearSize)
        bytes = h.pitchOrLinearSize;
    else
        bytes = uint64_t(h.width) * h.height * TvrFormatBytesPerPixel(code);
    if (bytes)
        return bytes;
    // With a single level, everything after the header belongs to it. The subtraction relies on
    // TvrDDSLevelSpans having checked that the file is at least as long as the header.
    if (fileLevels <= 1)
        return fileSize - kTvrDDSHeaderBytes;
    const uint32_t fourCC = h.pixelFormat.fourCC;
    // DXT1 packs 4 by 4 pixels into 8 bytes, half a byte each, so 64 by 64 gives 2048. DXT3 and
    // DXT5 use 16 bytes a block, one byte per pixel, which gives 4096.
    if (fourCC == D3DFMT_DXT1)
        return uint64_t(h.width) * h.height / 2;
    if (fourCC == D3DFMT_DXT3 || fourCC == D3DFMT_DXT5)
        return uint64_t(h.width) * h.height;
    // Zero stands for an unknown size; TvrDDSLevelSpans then lists no levels.
    return 0;
}

// Takes the already halved width and height. Compressed levels are counted in blocks, at least one
// each way: 32 by 32 in DXT1 is 8 * 8 * 8 = 512 bytes, and 2 by 2 still takes 8.
uint64_t DDSNextLevelBytes(TvrFormat code, uint32_t width, uint32_t height, uint64_t previous)
{
    const uint64_t blocks = uint64_t(std::max(1u, width / 4)) * std::max(1u, height / 4);
    if (code == kTvrFormatDXT1)
        return blocks * 8;
    if (code >= kTvrFormatDXT2 && code <= kTvrFormatDXT5)
        return blocks * 16;
    // Other formats shrink to a quarter of the level before, but not below this floor. In R8G8B8 a
    // 4 by 4 level of 48 bytes is followed by 12, 3 and again 3. The result is never zero, which
    // would end the chain early.
    uint64_t least = 1;
    if (code == kTvrFormatR8G8B8)
        least = 3;
    else if (code == kTvrFormatA8R8G8B8 || code == kTvrFormatX8R8G8B8 || code == kTvrFormatA8B8G8R8 ||
             code == kTvrFormatX8B8G8R8)
        least = 4;
    else if (code == kTvrFormatR5G6B5)
        least = 2;
    return std::max(least, previous / 4);
}

// Copies each span into the texture level of the same index. Levels without a span are not
// touched, and a level that cannot be locked is skipped without failing the load.
HRESULT LoadDDSLevels(IDirect3DTexture9* texture, const uint8_t* data, const std::vector<TvrDDSLevelSpan>& spans)
{
    auto* object = dynamic_cast<TvrDirect3DTexture9*>(texture);
    // One buffer of the largest span serves all levels. Starting at 1 keeps the allocation from
    // being empty when there are no spans.
    size_t largest = 1;
    for (const TvrDDSLevelSpan& span : spans)
        largest = std::max(largest, span.bytes);
    // The non-throwing new lets a failed allocation come back as an error code instead of an
    // exception.
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[largest]);
    if (!buffer)
        return D3DERR_OUTOFVIDEOMEMORY;
    for (UINT level = 0; level < spans.size(); ++level) {
        const TvrDDSLevelSpan& span = spans[level];
        std::memcpy(buffer.get(), data + span.offset, span.bytes);
        D3DLOCKED_RECT locked{};
        if (texture->LockRect(level, &locked, nullptr, 0) != D3D_OK)
            continue;
        if (locked.pBits && locked.Pitch) {
            // Never more than the level's storage holds.
            size_t room = span.bytes;
            if (TvrDirect3DSurface9* surface = object ? object->GetSurface(level) : nullptr) {
                const auto* start = static_cast<const uint8_t*>(surface->GetStorage().GetPtr());
                // The locked pointer may lie some way into the storage, and only the rest can be
                // written. With 4096 bytes of storage and 1024 skipped, a span of 4096 is cut to
                // 3072; the comparison below keeps the unsigned difference from wrapping.
                const size_t skipped = start ? size_t(static_cast<const uint8_t*>(locked.pBits) - start) : 0;
                const size_t storage = surface->GetStorage().GetSize();
                room = std::min(room, storage > skipped ? storage - skipped : 0);
            }
            std::memcpy(locked.pBits, buffer.get(), room);
        }
        texture->UnlockRect(level);
    }
    return D3D_OK;
}

// Translates a D3DX filter into the number CopyFromMemory takes. The comparisons are for the exact
// value, so a filter combined with other flag bits ends up as 0.
uint32_t SurfaceFilter(DWORD filter)
{
    if (filter == D3DX_DEFAULT || filter == D3DX_FILTER_LINEAR)
        return 2;
    switch (filter) {
    case D3DX_FILTER_TRIANGLE:
        return 4;
    case D3DX_FILTER_BOX:
        return 3;
    case D3DX_FILTER_POINT:
        return 1;
    default:
        return 0;
    }
}

} // namespace

// Reads the header fields and accepts them only if the signature, both structure sizes and the
// mandatory flags are right. The output is written on success alone and may be null when just the
// answer matters.
bool TvrParseDDSHeader(const void* data, size_t size, TvrDDSHeader* header)
{
    // Must come first: the reads below use fixed offsets, up to the last byte of the caps2 word at
    // 112.
    if (!data || size < kTvrDDSHeaderBytes)
        return false;
    const auto* b = static_cast<const uint8_t*>(data);
    if (std::memcmp(b, "DDS ", 4) != 0)
        return false;
    TvrDDSHeader h{};
    h.size = Load32(b + 4);
    h.flags = Load32(b + 8);
    h.height = Load32(b + 12);
    h.width = Load32(b + 16);
    h.pitchOrLinearSize = Load32(b + 20);
    h.depth = Load32(b + 24);
    h.mipMapCount = Load32(b + 28);
    // The pixel format's eight words fill bytes 76 to 107, which is why the caps word follows at
    // 108. The braces fill the struct in the order of its members.
    const uint8_t* pf = b + 76;
    h.pixelFormat = {Load32(pf), Load32(pf + 4), Load32(pf + 8), Load32(pf + 12),
                     Load32(pf + 16), Load32(pf + 20), Load32(pf + 24), Load32(pf + 28)};
    h.caps = Load32(b + 108);
    h.caps2 = Load32(b + 112);
    // These four bits add up to 0x1007 and all must be set. Flags of 0x1005 lack the height bit
    // and are refused.
    const uint32_t required = kDDSCaps | kDDSHeight | kDDSWidth | kDDSPixelFormat;
    if (h.size != 124 || h.pixelFormat.size != 32 || (h.flags & required) != required ||
        !(h.caps & kDDSCapsTexture))
        return false;
    if (header)
        *header = h;
    return true;
}

// Matches the total bit count and channel widths, and looks at the blue mask where the widths
// alone do not settle the order. The first kind flag found decides: with the RGB bit set, the
// luminance, depth and four-character branches are never reached.
TvrFormat TvrFormatFromDDSPixelFormat(const TvrDDSPixelFormat& f)
{
    // The alpha mask counts only if the flags announce alpha. A 32-bit image with a filled alpha
    // mask but no flag therefore becomes an X format.
    const uint32_t a = (f.flags & kPFAlpha) ? Bits(f.alphaMask) : 0;
    const uint32_t r = Bits(f.redMask), g = Bits(f.greenMask), b = Bits(f.blueMask);
    const uint32_t bits = f.rgbBitCount;
    if (f.flags & kPFRGB) {
        const bool eights = r == 8 && g == 8 && b == 8;
        if (a == 0) {
            // Blue in the lowest byte means red comes above it; a blue mask of 0xFF0000, tested
            // further down, means the reverse order with the same widths.
            if (bits == 24 && eights && f.blueMask == 0xFF)
                return kTvrFormatR8G8B8;
            if (bits == 32 && eights && f.blueMask == 0xFF)
                return kTvrFormatX8R8G8B8;
            if (bits == 32 && eights && f.blueMask == 0xFF0000)
                return kTvrFormatX8B8G8R8;
            if (bits == 16 && r == 5 && g == 6 && b == 5)
                return kTvrFormatR5G6B5;
            if (bits == 16 && r == 5 && g == 5 && b == 5)
                return kTvrFormatX1R5G5B5;
            if (bits == 16 && r == 4 && g == 4 && b == 4)
                return kTvrFormatX4R4G4B4;
        } else if (a == 1) {
            if (bits == 16 && r == 5 && g == 5 && b == 5)
                return kTvrFormatA1R5G5B5;
        } else if (a == 4) {
            if (bits == 16 && r == 4 && g == 4 && b == 4)
                return kTvrFormatA4R4G4B4;
        } else if (a == 8) {
            if (bits == 16 && r == 3 && g == 3 && b == 2)
                return 11;
            if (bits == 32 && eights && f.blueMask == 0xFF)
                return kTvrFormatA8R8G8B8;
            if (bits == 32 && eights && f.blueMask == 0xFF0000)
                return kTvrFormatA8B8G8R8;
        } else if (a == 2) {
            if (bits == 32 && r == 10 && g == 10 && b == 10 && f.blueMask == 0x3FF)
                return kTvrFormatA2B10G10R10;
        }
        return kTvrFormatUnknown;
    }
    if (f.flags & kPFLuminance) {
        if (bits == 8 && a == 8)
            return 22;
        if (bits == 8 && a == 0)
            return kTvrFormatL8;
        return kTvrFormatUnknown;
    }
    // For depth formats the field of the red mask holds the number of stencil bits, so it is
    // compared as a plain number, 1 or 8, and not counted with Bits.
    if (f.flags & kPFZBuffer) {
        if (!(f.flags & kPFStencil)) {
            if (bits == 16)
                return kTvrFormatD16;
            if (bits == 24)
                return kTvrFormatD24X8;
            if (bits == 32)
                return kTvrFormatD32;
            return kTvrFormatUnknown;
        }
        if (bits == 16 && f.redMask == 1)
            return kTvrFormatD15S1;
        if (bits == 32 && f.redMask == 8)
            return kTvrFormatD24S8;
        return kTvrFormatUnknown;
    }
    if (f.flags & kPFFourCC) {
        switch (f.fourCC) {
        case D3DFMT_DXT1: return kTvrFormatDXT1;
        case D3DFMT_DXT2: return kTvrFormatDXT2;
        case D3DFMT_DXT3: return kTvrFormatDXT3;
        case D3DFMT_DXT4: return kTvrFormatDXT4;
        case D3DFMT_DXT5: return kTvrFormatDXT5;
        default: return kTvrFormatUnknown;
        }
    }
    return kTvrFormatUnknown;
}

// Lists where each level lies in the file, at most as many as asked for. It fails only if the
// header or the first level does not fit; a later level that is cut off just ends the list. In
// DXT1 at 64 by 64, level 0 takes 2048 bytes and level 1 needs 512, so with 2300 bytes after the
// header only level 0 is listed.
bool TvrDDSLevelSpans(const TvrDDSHeader& h, size_t fileSize, uint32_t levels, std::vector<TvrDDSLevelSpan>& spans)
{
    spans.clear();
    if (fileSize < kTvrDDSHeaderBytes)
        return false;
    TvrFormat code = TvrFormatFromDDSPixelFormat(h.pixelFormat);
    // D3DXCreateTextureFromFileInMemoryEx makes the same substitution for the texture's format.
    // Both must change together, or the spans no longer match the texture.
    if (code == kTvrFormatUnknown)
        code = kTvrFormatA8R8G8B8;
    const uint32_t fileLevels = h.mipMapCount ? h.mipMapCount : 1;
    const uint64_t first = DDSFirstLevelBytes(h, code, fileSize, fileLevels);
    if (first > fileSize - kTvrDDSHeaderBytes)
        return false;
    uint32_t width = h.width, height = h.height;
    uint64_t offset = kTvrDDSHeaderBytes, bytes = first;
    for (uint32_t level = 0; level < levels && offset < fileSize; ++level) {
        // A level that runs past the file ends the chain.
        if (bytes == 0 || bytes > fileSize - offset)
            break;
        spans.push_back({size_t(offset), size_t(bytes)});
        offset += bytes;
        width = std::max(1u, width / 2);
        height = std::max(1u, height / 2);
        bytes = DDSNextLevelBytes(code, width, height, bytes);
    }
    return true;
}

// Fills the description only once the file has been recognised, so a failed call leaves it
// untouched. Data that fails the DDS check goes on to the image decoder, whose error is then the
// one returned.
HRESULT D3DXGetImageInfoFromFileInMemory(const void* data, UINT size, D3DXIMAGE_INFO* info)
{
    if (!data || size == 0 || !info)
        return D3DERR_INVALIDCALL;
    TvrDDSHeader h{};
    if (TvrParseDDSHeader(data, size, &h)) {
        const TvrFormat code = TvrFormatFromDDSPixelFormat(h.pixelFormat);
        info->Width = h.width;
        info->Height = h.height;
        info->Depth = h.depth ? h.depth : 1;
        info->MipLevels = h.mipMapCount ? h.mipMapCount : 1;
        info->Format = code ? TvrD3DFormatFromFormat(code) : D3DFMT_UNKNOWN;
        info->ResourceType = (h.caps2 & kDDSCaps2Cube)     ? DWORD(D3DRTYPE_CUBETEXTURE)
                             : (h.caps2 & kDDSCaps2Volume) ? DWORD(D3DRTYPE_VOLUMETEXTURE)
                                                           : DWORD(D3DRTYPE_TEXTURE);
        info->ImageFileFormat = D3DXIFF_DDS;
        return D3D_OK;
    }
    DecodedImage decoded;
    const HRESULT result = Decode(data, size, decoded);
    if (result != D3D_OK)
        return result;
    info->Width = UINT(decoded.image.GetWidth());
    info->Height = UINT(decoded.image.GetHeight());
    info->Depth = 1;
    // A decoded image counts as one level, which also limits the textures made from it to one.
    info->MipLevels = 1;
    info->Format = decoded.format;
    info->ResourceType = D3DRTYPE_TEXTURE;
    info->ImageFileFormat = decoded.fileFormat;
    return D3D_OK;
}

// Describes the file, settles the number of levels, then takes the DDS or the decoder path. The
// unnamed format and colour key arguments have no effect; the texture's format comes from the
// file.
HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice9* device, const void* data, UINT size, UINT width,
                                            UINT height, UINT mipLevels, DWORD usage, D3DFORMAT, DWORD pool,
                                            DWORD filter, DWORD mipFilter, DWORD, D3DXIMAGE_INFO* info,
                                            PALETTEENTRY* palette, IDirect3DTexture9** texture)
{
    if (!device || !texture)
        return D3DERR_INVALIDCALL;
    *texture = nullptr;
    D3DXIMAGE_INFO file{};
    HRESULT result = D3DXGetImageInfoFromFileInMemory(data, size, &file);
    if (result != D3D_OK)
        return result;
    // Filled in before the texture is made, so the caller has the description even if a later step
    // fails.
    if (info)
        *info = file;

    // The number of levels to skip sits in the upper bits of the mip filter. The default value has
    // all bits set and would read as 31, so it is excluded. The mask keeps the number below 32, as
    // the shifts of the 32-bit sizes below require.
    uint32_t skip = mipFilter != D3DX_DEFAULT ? (mipFilter >> D3DX_SKIP_DDS_MIP_LEVELS_SHIFT) & 0x1F : 0;
    if (skip >= file.MipLevels)
        skip = 0;
    if (width == 0 || width == D3DX_DEFAULT || width == D3DX_DEFAULT_NONPOW2)
        width = std::max(1u, file.Width >> skip);
    if (height == 0 || height == D3DX_DEFAULT || height == D3DX_DEFAULT_NONPOW2)
        height = std::max(1u, file.Height >> skip);
    const bool dds = file.ImageFileFormat == D3DXIFF_DDS;
    // Zero and the default both ask for a full chain, so zero is folded into the default before
    // that is resolved. The final minimum holds the count to what the file has: asking for 9 of a
    // file with 4 levels gives 4.
    if (mipLevels == 0)
        mipLevels = D3DX_DEFAULT;
    if (mipLevels == D3DX_FROM_FILE)
        mipLevels = dds ? file.MipLevels : 1;
    if (mipLevels == D3DX_DEFAULT)
        mipLevels = TvrGetMipLevelCount(width, height);
    mipLevels = std::min(mipLevels, file.MipLevels);

    if (dds) {
        TvrDDSHeader h{};
        // The result can be ignored, as the same bytes have just been described as a DDS file,
        // which takes a successful parse.
        TvrParseDDSHeader(data, size, &h);
        TvrFormat code = TvrFormatFromDDSPixelFormat(h.pixelFormat);
        if (code == kTvrFormatUnknown)
            code = kTvrFormatA8R8G8B8;
        // The whole first level must be in the file before anything is made.
        std::vector<TvrDDSLevelSpan> spans;
        if (!TvrDDSLevelSpans(h, size, mipLevels, spans))
            return D3DXERR_INVALIDDATA;
        IDirect3DTexture9* created = nullptr;
        result = device->CreateTexture(h.width, h.height, mipLevels, usage, TvrD3DFormatFromFormat(code), pool,
                                       &created, nullptr);
        if (result != D3D_OK)
            return result;
        if (!created)
            return D3DERR_INVALIDCALL;
        result = LoadDDSLevels(created, static_cast<const uint8_t*>(data), spans);
        if (result != D3D_OK) {
            created->Release();
            return result;
        }
        *texture = created;
        return D3D_OK;
    }

    // This path needs the library's own device; the loader it uses likewise accepts only
    // TvrDirect3DSurface9 targets.
    if (!TvrDeviceFromInterface(device))
        return D3DERR_INVALIDCALL;
    // The description call dropped its decoded image, so the file is decoded again here, this time
    // to use the pixels.
    DecodedImage decoded;
    if (Decode(data, size, decoded) != D3D_OK)
        return D3DERR_INVALIDCALL;
    const UINT imageWidth = UINT(decoded.image.GetWidth()), imageHeight = UINT(decoded.image.GetHeight());
    IDirect3DTexture9* created = nullptr;
    if (device->CreateTexture(imageWidth, imageHeight, mipLevels, usage, decoded.format, pool, &created, nullptr) !=
            D3D_OK ||
        !created)
        return D3DERR_INVALIDCALL;
    IDirect3DSurface9* surface = nullptr;
    CImageBuffer* pixels = decoded.image.GetImageBuffer();
    const short depth = decoded.image.GetDepth();
    // Follows the depth of the pixels in memory, not the natural depth that chose the texture's
    // format. A 24-bit file decoded to 32-bit pixels is read as A8R8G8B8 and stored as R8G8B8.
    const D3DFORMAT sourceFormat = depth == 16 ? D3DFMT_A1R5G5B5 : depth == 8 ? D3DFMT_L8 : D3DFMT_A8R8G8B8;
    const RECT whole{0, 0, LONG(imageWidth), LONG(imageHeight)};
    bool loaded = false;
    if (pixels && pixels->GetBaseAddress() && created->GetSurfaceLevel(0, &surface) == D3D_OK && surface) {
        loaded = D3DXLoadSurfaceFromMemory(surface, palette, &whole, pixels->GetBaseAddress(), sourceFormat,
                                           UINT(pixels->GetRowBytes()), palette, &whole, filter, 0) == D3D_OK;
    }
    // GetSurfaceLevel handed out a reference of its own, which has to go back whether or not the
    // load worked.
    if (surface)
        surface->Release();
    if (!loaded) {
        created->Release();
        return D3DERR_INVALIDCALL;
    }
    *texture = created;
    return D3D_OK;
}

HRESULT D3DXCreateTextureFromFileInMemory(IDirect3DDevice9* device, const void* data, UINT size,
                                          IDirect3DTexture9** texture)
{
    return D3DXCreateTextureFromFileInMemoryEx(device, data, size, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                               D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                               nullptr, nullptr, texture);
}

// Copies a rectangle of pixels from memory into a surface, converting the format on the way. The
// palettes and the last argument are unused. A missing source rectangle gives D3DERR_INVALIDCALL,
// the other refusals D3DXERR_INVALIDDATA.
HRESULT D3DXLoadSurfaceFromMemory(IDirect3DSurface9* surface, const PALETTEENTRY*, const RECT* surfaceRect,
                                  const void* bits, D3DFORMAT format, UINT pitch, const PALETTEENTRY*,
                                  const RECT* rect, DWORD filter, DWORD)
{
    if (!rect)
        return D3DERR_INVALIDCALL;
    auto* target = surface ? dynamic_cast<TvrDirect3DSurface9*>(surface) : nullptr;
    if (!target || !bits)
        return D3DXERR_INVALIDDATA;
    const TvrFormat code = TvrFormatFromD3D(format);
    // The difference is taken in 64 bits because negative edges are refused only afterwards, and
    // right minus left could overflow a LONG. A reversed rectangle becomes 0 and is refused with
    // the empty ones.
    const int64_t width = std::max<int64_t>(0, int64_t(rect->right) - rect->left);
    const int64_t height = std::max<int64_t>(0, int64_t(rect->bottom) - rect->top);
    if (width == 0 || height == 0 || rect->left < 0 || rect->top < 0 || code == kTvrFormatUnknown)
        return D3DXERR_INVALIDDATA;
    // The source rectangle is where the pixels start; compressed data only from the origin.
    const auto* start = static_cast<const uint8_t*>(bits);
    if (rect->left || rect->top) {
        const uint32_t bytes = TvrFormatBytesPerPixel(code);
        if (TvrFormatIsCompressed(code) || bytes == 0)
            return D3DXERR_INVALIDDATA;
        // For left 2, top 3, a pitch of 64 and 4 bytes a pixel the start moves by 3 * 64 + 2 * 4 =
        // 200 bytes. Negative edges are already ruled out, so the casts keep their values.
        start += size_t(rect->top) * pitch + size_t(rect->left) * bytes;
    }
    CGRect destination{};
    if (surfaceRect)
        destination = CGRectMake(float(surfaceRect->left), float(surfaceRect->top),
                                 float(surfaceRect->right - surfaceRect->left),
                                 float(surfaceRect->bottom - surfaceRect->top));
    const bool ok = CopyFromMemory(target, start, uint32_t(width), uint32_t(height), pitch, code, nullptr,
                                   surfaceRect ? &destination : nullptr, SurfaceFilter(filter));
    // Only a copy that worked changed the surface, so a failed one leaves the dirty mark alone.
    if (ok)
        target->SetDirty(true);
    return ok ? D3D_OK : D3DXERR_INVALIDDATA;
}

} // namespace Tevra
