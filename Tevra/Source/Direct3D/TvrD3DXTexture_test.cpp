// Textures from image files in memory: DDS files written here from the
// header layout, BMP and JPEG files written by the image code, on Mesa.

#include "Tevra/Source/Direct3D/TvrD3DX.h"

#include "Tevra/Source/Direct3D/OpenGLUtil.h"
#include "Tevra/Source/Direct3D/TvrDeviceTestSupport.h"
#include "Tevra/Source/Direct3D/TvrDirect3DTexture9.h"
#include "platform/media/images/CImage.h"
#include "tools/testmain/TestSupport.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <squish.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

using Tevra::D3DXIMAGE_INFO;
using Tevra::IDirect3DTexture9;

// Writes v at byte offset at, lowest byte first, whatever the byte order of the host: 124 at
// offset 4 becomes 7C 00 00 00. The vector must already reach at + 4 bytes, because operator[]
// neither grows it nor checks the range.
void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// Header fields of a DDS file. The defaults describe a 64 x 64 DXT1 texture with a full chain, so
// DDS(DDSOptions{}, chain) gives a valid file and a test changes just the fields it is about.
struct DDSOptions {
    uint32_t width = 64, height = 64, levels = 7;
    // Caps, height, width, pixel format, mip count and linear size are declared present. An
    // uncompressed file swaps the last bit, 0x80000, for the pitch bit 0x8.
    uint32_t flags = 0x1 | 0x2 | 0x4 | 0x1000 | 0x20000 | 0x80000;
    // Bytes of level 0: 16 x 16 blocks of 8 bytes make 2048.
    uint32_t pitchOrLinear = 2048;
    // Flag 0x4 says that fourCC names the format, so the bit count and the masks stay zero.
    uint32_t pfFlags = 0x4, fourCC = D3DFMT_DXT1, bits = 0, r = 0, g = 0, b = 0, a = 0;
    uint32_t caps = 0x1000, caps2 = 0;
};

// A DDS file: the header, then the given level bytes.
std::vector<uint8_t> DDS(const DDSOptions& o, const std::vector<uint8_t>& pixels)
{
    // The magic takes 4 bytes and the header 124, so pixel data starts at 128. Zero filling covers
    // the depth and reserved fields, which are not written below.
    std::vector<uint8_t> file(128, 0);
    std::memcpy(file.data(), "DDS ", 4);
    Put32(file, 4, 124);
    Put32(file, 8, o.flags);
    Put32(file, 12, o.height);
    Put32(file, 16, o.width);
    Put32(file, 20, o.pitchOrLinear);
    Put32(file, 28, o.levels);
    // The pixel format is a structure of 32 bytes inside the header with a size field of its own.
    // It fills bytes 76 to 107, and the caps follow at 108.
    Put32(file, 76, 32);
    Put32(file, 80, o.pfFlags);
    Put32(file, 84, o.fourCC);
    Put32(file, 88, o.bits);
    Put32(file, 92, o.r);
    Put32(file, 96, o.g);
    Put32(file, 100, o.b);
    Put32(file, 104, o.a);
    Put32(file, 108, o.caps);
    Put32(file, 112, o.caps2);
    file.insert(file.end(), pixels.begin(), pixels.end());
    return file;
}

// DXT1 blocks of a 64 x 64 chain: every level's bytes distinct.
std::vector<uint8_t> DXT1Chain(std::vector<size_t>& sizes)
{
    // DXT1 stores 8 bytes for each 4 x 4 block and at least one block for a level, so the 4, 2 and
    // 1 pixel levels take 8 bytes each. The levels start at 0, 2048, 2560, 2688, 2720, 2728 and
    // 2736, and the whole chain is 2744 bytes.
    sizes = {2048, 512, 128, 32, 8, 8, 8};
    std::vector<uint8_t> bytes;
    // A fixed seed gives the same bytes on each run, so the expected values can be cut from the
    // returned chain.
    uint32_t seed = 12345;
    for (size_t size : sizes)
        for (size_t i = 0; i < size; ++i) {
            // The unsigned product wraps modulo 2^32 by definition. The byte is taken from bit 16
            // upwards because the lowest bits of such a generator repeat after very few steps.
            seed = seed * 1103515245u + 12345u;
            bytes.push_back(uint8_t(seed >> 16));
        }
    return bytes;
}

// Fixture for the loader tests. The drawing base supplies device_, and Level() reads a loaded
// level back so that it can be compared with the bytes that went into the file.
class TextureFromMemory : public d3dtest::DrawTest {
protected:
    // A level's bytes as the texture keeps them.
    std::vector<uint8_t> Level(IDirect3DTexture9* texture, UINT level, size_t size)
    {
        // A failed lock leaves the vector empty, so a comparison with expected bytes fails instead
        // of reading a null pointer. The copy takes size bytes in one run and ignores Pitch, so it
        // suits levels whose rows lie packed, or a size that stays within the first row.
        D3DLOCKED_RECT locked{};
        std::vector<uint8_t> bytes;
        if (texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY) == D3D_OK && locked.pBits) {
            bytes.assign(static_cast<uint8_t*>(locked.pBits), static_cast<uint8_t*>(locked.pBits) + size);
            texture->UnlockRect(level);
        }
        return bytes;
    }
};

TEST_F(TextureFromMemory, DXT1ChainLoadsEveryLevelAndSamplesAsDecoded)
{
    std::vector<size_t> sizes;
    const std::vector<uint8_t> chain = DXT1Chain(sizes);
    const std::vector<uint8_t> file = DDS(DDSOptions{}, chain);

    // The information call reads the header without making a texture, so its answers are checked
    // before the device is involved.
    D3DXIMAGE_INFO info{};
    ASSERT_EQ(Tevra::D3DXGetImageInfoFromFileInMemory(file.data(), UINT(file.size()), &info), D3D_OK);
    EXPECT_EQ(info.Width, 64u);
    EXPECT_EQ(info.MipLevels, 7u);
    EXPECT_EQ(info.Format, DWORD(D3DFMT_DXT1));
    EXPECT_EQ(info.ResourceType, DWORD(D3DRTYPE_TEXTURE));
    EXPECT_EQ(info.ImageFileFormat, DWORD(Tevra::D3DXIFF_DDS));

    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(Tevra::D3DXCreateTextureFromFileInMemory(device_, file.data(), UINT(file.size()), &texture), D3D_OK);
    ASSERT_NE(texture, nullptr);
    ASSERT_EQ(texture->GetLevelCount(), 7u);
    size_t offset = 0;
    for (UINT level = 0; level < 7; ++level) {
        // offset runs over the levels before this one: level 2 is compared with bytes 2560 to 2687
        // of the chain. A loader that advanced by a wrong level size would fail from the next
        // level on.
        const std::vector<uint8_t> expected(chain.begin() + ptrdiff_t(offset),
                                            chain.begin() + ptrdiff_t(offset + sizes[level]));
        EXPECT_EQ(Level(texture, level, sizes[level]), expected) << level;
        offset += sizes[level];
    }

    // Level 0 as OpenGL holds it, against libsquish's decoding of the same blocks.
    std::vector<uint8_t> decoded(64 * 64 * 4);
    squish::DecompressImage(decoded.data(), 64, 64, chain.data(), squish::kDxt1);
    // GetGLTexture belongs to the implementing class and not to the interface, hence the cast. The
    // check after it stops the test if the object is of another type.
    auto* object = dynamic_cast<Tevra::TvrDirect3DTexture*>(texture);
    ASSERT_NE(object, nullptr);
    GLCalls().BindTexture(GL_TEXTURE_2D, object->GetGLTexture());
    std::vector<uint8_t> texels(64 * 64 * 4, 0);
    GLCalls().GetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    int differing = 0;
    // Decoders may round the interpolated colours of a block differently, so each channel, alpha
    // included, may differ by up to 8 of 255. Counting the misses gives one result instead of up
    // to 16384 failure messages.
    for (size_t i = 0; i < texels.size(); ++i)
        if (std::abs(int(texels[i]) - int(decoded[i])) > 8)
            ++differing;
    EXPECT_EQ(differing, 0);
    texture->Release();
}

TEST_F(TextureFromMemory, DDSFilesCutShortOrMalformed)
{
    std::vector<size_t> sizes;
    const std::vector<uint8_t> chain = DXT1Chain(sizes);
    const std::vector<uint8_t> whole = DDS(DDSOptions{}, chain);
    // The pointer starts as a non-null dummy, so the null check after the failed call proves that
    // the loader cleared it. It must not be used or released before a call succeeds.
    IDirect3DTexture9* texture = reinterpret_cast<IDirect3DTexture9*>(uintptr_t(1));
    // Data ending inside the first level.
    EXPECT_EQ(Tevra::D3DXCreateTextureFromFileInMemory(device_, whole.data(), 128 + 2000, &texture),
              D3DXERR_INVALIDDATA);
    EXPECT_EQ(texture, nullptr);
    // Data ending inside a later level: the levels before it load.
    ASSERT_EQ(Tevra::D3DXCreateTextureFromFileInMemory(device_, whole.data(), 128 + 2048 + 100, &texture), D3D_OK);
    ASSERT_NE(texture, nullptr);
    // Level 1 needs 512 bytes and the cut file has 100 of them, yet the call succeeds. Sixteen
    // bytes, the first two blocks, are enough to show that level 0 came from the file.
    EXPECT_EQ(Level(texture, 0, 16), std::vector<uint8_t>(chain.begin(), chain.begin() + 16));
    texture->Release();

    // One header field to overwrite in a valid file: its byte offset, the bad value and a name for
    // the failure message.
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
    };
    // Flags 0x1006 keep height, width and pixel format but lack the caps bit 0x1. The huge linear
    // size tests the arithmetic: 0xFFFFFFF0 plus the 128 header bytes wraps to 112 in 32 bits,
    // which would look as if it fitted in the file.
    const Case cases[] = {
        {"header size", 4, 123}, {"pixel format size", 76, 31}, {"no caps flag", 8, 0x1006},
        {"no texture caps", 108, 0}, {"huge linear size", 20, 0xFFFFFFF0u},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh copy, so one spoilt field cannot hide the effect of the
        // next.
        std::vector<uint8_t> spoilt = whole;
        Put32(spoilt, c.at, c.value);
        texture = nullptr;
        const HRESULT result =
            Tevra::D3DXCreateTextureFromFileInMemory(device_, spoilt.data(), UINT(spoilt.size()), &texture);
        EXPECT_NE(result, D3D_OK) << c.what;
        EXPECT_EQ(texture, nullptr) << c.what;
    }
    D3DXIMAGE_INFO info{};
    // One hundred bytes end inside the 128 byte header. The information call reports this, a null
    // pointer and unknown data with the same code, while the texture call above gives
    // D3DXERR_INVALIDDATA for missing pixels.
    EXPECT_EQ(Tevra::D3DXGetImageInfoFromFileInMemory(whole.data(), 100, &info), D3DERR_INVALIDCALL);
    EXPECT_EQ(Tevra::D3DXGetImageInfoFromFileInMemory(nullptr, 100, &info), D3DERR_INVALIDCALL);
    const char garbage[] = "not an image at all";
    EXPECT_EQ(Tevra::D3DXGetImageInfoFromFileInMemory(garbage, sizeof(garbage), &info), D3DERR_INVALIDCALL);
}

TEST_F(TextureFromMemory, SkippedLevelsShortenTheChainFromTheFilesStart)
{
    std::vector<size_t> sizes;
    const std::vector<uint8_t> chain = DXT1Chain(sizes);
    const std::vector<uint8_t> file = DDS(DDSOptions{}, chain);
    IDirect3DTexture9* texture = nullptr;
    D3DXIMAGE_INFO info{};
    // The number of levels to skip travels inside the mip filter argument. With 2 skipped, 7 - 2 =
    // 5 levels are made.
    ASSERT_EQ(Tevra::D3DXCreateTextureFromFileInMemoryEx(
                  device_, file.data(), UINT(file.size()), Tevra::D3DX_DEFAULT, Tevra::D3DX_DEFAULT,
                  Tevra::D3DX_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, Tevra::D3DX_DEFAULT,
                  Tevra::D3DX_SKIP_DDS_MIP_LEVELS(2, Tevra::D3DX_FILTER_BOX), 0, &info, nullptr, &texture),
              D3D_OK);
    ASSERT_NE(texture, nullptr);
    // The information describes the file, so it still counts 7 levels although the texture has 5.
    EXPECT_EQ(info.MipLevels, 7u);
    EXPECT_EQ(texture->GetLevelCount(), 5u);
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(texture->GetLevelDesc(0, &desc), D3D_OK);
    // Level 0 keeps the full 64 x 64 size, so the skipped levels come off the small end of the
    // chain. Level 4 is therefore the file's own 4 x 4 level, whose 8 bytes start at 2720.
    EXPECT_EQ(desc.Width, 64u);
    EXPECT_EQ(desc.Height, 64u);
    EXPECT_EQ(Level(texture, 4, 8), std::vector<uint8_t>(chain.begin() + 2720, chain.begin() + 2728));
    texture->Release();
}

TEST(DDSPixelFormats, TheTableOfCodes)
{
    // The pixel format fields in header order and the format code expected for them. Code 0 means
    // that no format matches.
    struct Case {
        uint32_t flags, fourCC, bits, r, g, b, a;
        TvrFormat code;
    };
    // Formats of equal depth are told apart by their masks: 32 bits with red at 0xFF0000 gives 3,
    // with red at 0xFF gives 15. In the 0x4400 rows the red field holds a small number, 1 or 8,
    // that separates the codes. The last three rows, an unlisted fourCC, an 8 bit colour layout
    // and an empty description, must give 0.
    const Case cases[] = {
        {0x40, 0, 24, 0xFF0000, 0xFF00, 0xFF, 0, 1},
        {0x40, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0, 3},
        {0x40, 0, 32, 0xFF, 0xFF00, 0xFF0000, 0, 15},
        {0x40, 0, 16, 0xF800, 0x7E0, 0x1F, 0, 4},
        {0x40, 0, 16, 0x7C00, 0x3E0, 0x1F, 0, 6},
        {0x40, 0, 16, 0xF00, 0xF0, 0xF, 0, 8},
        {0x41, 0, 16, 0x7C00, 0x3E0, 0x1F, 0x8000, 5},
        {0x41, 0, 16, 0xF00, 0xF0, 0xF, 0xF000, 7},
        {0x41, 0, 16, 0xE0, 0x1C, 0x3, 0xFF00, 11},
        {0x41, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, 2},
        {0x41, 0, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000, 14},
        {0x41, 0, 32, 0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000, 13},
        // An alpha mask without the alpha flag does not count.
        {0x40, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, 3},
        {0x20001, 0, 8, 0xFF, 0, 0, 0xFF, 22},
        {0x20000, 0, 8, 0xFF, 0, 0, 0, 20},
        {0x400, 0, 16, 0, 0, 0, 0, 43},
        {0x400, 0, 24, 0, 0, 0, 0, 44},
        {0x400, 0, 32, 0, 0, 0, 0, 45},
        {0x4400, 0, 16, 1, 0, 0, 0, 46},
        {0x4400, 0, 32, 8, 0, 0, 0, 47},
        {0x4, D3DFMT_DXT1, 0, 0, 0, 0, 0, 36},
        {0x4, D3DFMT_DXT5, 0, 0, 0, 0, 0, 40},
        {0x4, MAKEFOURCC('A', 'T', 'I', '2'), 0, 0, 0, 0, 0, 0},
        {0x40, 0, 8, 0xE0, 0x1C, 0x3, 0, 0},
        {0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // The leading 32 is the structure's own size field, the same value that DDS() writes at
        // offset 76.
        const Tevra::TvrDDSPixelFormat f{32, c.flags, c.fourCC, c.bits, c.r, c.g, c.b, c.a};
        EXPECT_EQ(Tevra::TvrFormatFromDDSPixelFormat(f), c.code) << std::hex << c.flags << " " << c.bits;
    }
}

TEST_F(TextureFromMemory, UncompressedDDSLevels)
{
    // 4 x 4 X8R8G8B8 with its pitch, three levels: 64, 16 and 4 bytes.
    DDSOptions o;
    o.width = o.height = 4;
    o.levels = 3;
    o.flags = 0x1 | 0x2 | 0x4 | 0x8 | 0x1000 | 0x20000;
    o.pitchOrLinear = 16;
    o.pfFlags = 0x40;
    // The default fourCC has to be cleared along with the 0x4 flag, so that the masks alone
    // describe the format.
    o.fourCC = 0;
    o.bits = 32;
    o.r = 0xFF0000;
    o.g = 0xFF00;
    o.b = 0xFF;
    // The 84 bytes count up in steps of 3 and end at 249, so no value repeats and a level read
    // from a wrong offset cannot match.
    std::vector<uint8_t> pixels(64 + 16 + 4);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint8_t(i * 3);
    const std::vector<uint8_t> file = DDS(o, pixels);
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(Tevra::D3DXCreateTextureFromFileInMemory(device_, file.data(), UINT(file.size()), &texture), D3D_OK);
    ASSERT_NE(texture, nullptr);
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(texture->GetLevelDesc(0, &desc), D3D_OK);
    EXPECT_EQ(desc.Format, DWORD(D3DFMT_X8R8G8B8));
    EXPECT_EQ(texture->GetLevelCount(), 3u);
    // Level 1 follows the 64 bytes of level 0 and level 2 starts at 64 + 16 = 80, with no padding
    // between the levels.
    EXPECT_EQ(Level(texture, 1, 16), std::vector<uint8_t>(pixels.begin() + 64, pixels.begin() + 80));
    EXPECT_EQ(Level(texture, 2, 4), std::vector<uint8_t>(pixels.begin() + 80, pixels.end()));
    texture->Release();
}

// Reads a whole file into memory. Binary mode keeps line end bytes unchanged, and a file that
// cannot be opened gives an empty vector, which the callers check for.
std::vector<uint8_t> ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(TextureFromMemory, BmpOfTwentyFourBits)
{
    ry::test::TempDir folder;
    SDL_Surface* image = SDL_CreateRGBSurfaceWithFormat(0, 3, 2, 24, SDL_PIXELFORMAT_BGR24);
    ASSERT_NE(image, nullptr);
    const uint8_t colours[6][3] = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}, {100, 110, 120}, {130, 140, 150}, {160, 170, 180}};
    // Rows are placed by the surface's pitch, since three pixels take 9 bytes and a row may be
    // padded beyond that.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            std::memcpy(static_cast<uint8_t*>(image->pixels) + y * image->pitch + x * 3, colours[y * 3 + x], 3);
    const std::string path = (folder / "picture.bmp").string();
    ASSERT_EQ(SDL_SaveBMP(image, path.c_str()), 0);
    SDL_FreeSurface(image);
    const std::vector<uint8_t> file = ReadAll(path);
    // The two BMP headers take 14 + 40 bytes, so a longer file has pixel data too.
    ASSERT_GT(file.size(), 54u);

    D3DXIMAGE_INFO info{};
    ASSERT_EQ(Tevra::D3DXGetImageInfoFromFileInMemory(file.data(), UINT(file.size()), &info), D3D_OK);
    EXPECT_EQ(info.Format, DWORD(D3DFMT_R8G8B8));
    EXPECT_EQ(info.ImageFileFormat, DWORD(Tevra::D3DXIFF_BMP));
    EXPECT_EQ(info.Width, 3u);
    EXPECT_EQ(info.Height, 2u);
    IDirect3DTexture9* texture = nullptr;
    // A BMP file holds a single image, so asking for the file's own level count gives one level.
    // Format and size are left to the file as well.
    ASSERT_EQ(Tevra::D3DXCreateTextureFromFileInMemoryEx(device_, file.data(), UINT(file.size()), 0, 0,
                                                         Tevra::D3DX_FROM_FILE, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                                                         Tevra::D3DX_FILTER_NONE, Tevra::D3DX_DEFAULT, 0, nullptr,
                                                         nullptr, &texture),
              D3D_OK);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetLevelCount(), 1u);
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(texture->GetLevelDesc(0, &desc), D3D_OK);
    EXPECT_EQ(desc.Format, DWORD(D3DFMT_R8G8B8));
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            // Rows are compared at the same y as in the source, so a picture loaded upside down
            // would fail. Blue is the first byte and red the third: pixel 0,0 must give 10 and 30,
            // and swapped channels would show.
            const uint8_t* p = static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch + x * 3;
            EXPECT_EQ(p[0], colours[y * 3 + x][0]) << x << " " << y;
            EXPECT_EQ(p[2], colours[y * 3 + x][2]) << x << " " << y;
        }
    texture->UnlockRect(0);
    texture->Release();
}

TEST_F(TextureFromMemory, JpegMakesOneLevel)
{
    ry::test::TempDir folder;
    CImage image(0, 0, 32, 1);
    // The sides are top, left, bottom, right: this is 128 high and 256 wide, as the width and
    // height checks below confirm.
    const Rect bounds{0, 0, 128, 256};
    ASSERT_EQ(image.Create(bounds, 32), 0);
    image.FillWithColour(0.2f, 0.6f, 0.9f, 1.0f);
    const std::string path = (folder / "picture.jpg").string();
    ASSERT_EQ(image.ExportToFile(path, kImageFileTypeJPEG), 0);
    const std::vector<uint8_t> file = ReadAll(path);
    ASSERT_FALSE(file.empty());
    D3DXIMAGE_INFO info{};
    ASSERT_EQ(Tevra::D3DXGetImageInfoFromFileInMemory(file.data(), UINT(file.size()), &info), D3D_OK);
    EXPECT_EQ(info.ImageFileFormat, DWORD(Tevra::D3DXIFF_JPG));
    EXPECT_EQ(info.Width, 256u);
    EXPECT_EQ(info.Height, 128u);
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(Tevra::D3DXCreateTextureFromFileInMemory(device_, file.data(), UINT(file.size()), &texture), D3D_OK);
    ASSERT_NE(texture, nullptr);
    // A 256 x 128 picture has room for nine levels, but the short form of the call makes just one
    // for this file.
    EXPECT_EQ(texture->GetLevelCount(), 1u);
    texture->Release();
}

TEST_F(TextureFromMemory, LoadSurfaceFromMemoryConvertsIntoItsRectangle)
{
    Tevra::IDirect3DSurface9* surface = nullptr;
    ASSERT_EQ(device_->CreateOffscreenPlainSurface(4, 4, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &surface, nullptr), D3D_OK);
    const uint32_t source[4] = {0xFF112233u, 0xFF445566u, 0xFF778899u, 0xFFAABBCCu};
    const RECT from{0, 0, 2, 2};
    const RECT into{1, 1, 3, 3};
    // The source pitch is 8 because a row is two pixels of 4 bytes. Both rectangles are 2 x 2, so
    // pixels are copied one to one, moved by 1,1.
    EXPECT_EQ(Tevra::D3DXLoadSurfaceFromMemory(surface, nullptr, &into, source, D3DFMT_A8R8G8B8, 8, nullptr, &from,
                                               Tevra::D3DX_FILTER_NONE, 0),
              D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    const auto* rows = static_cast<const uint8_t*>(locked.pBits);
    // source[0] lands at column 1 of row 1 and source[3] at column 2 of row 2. Rows are found by
    // Pitch in bytes before the cast to pixels.
    EXPECT_EQ(reinterpret_cast<const uint32_t*>(rows + locked.Pitch)[1], source[0]);
    EXPECT_EQ(reinterpret_cast<const uint32_t*>(rows + 2 * locked.Pitch)[2], source[3]);
    surface->UnlockRect();
    // Raw memory carries no size of its own, so a missing source rectangle is refused. A missing
    // surface gives a different code, D3DXERR_INVALIDDATA, even with a valid source rectangle.
    EXPECT_EQ(Tevra::D3DXLoadSurfaceFromMemory(surface, nullptr, nullptr, source, D3DFMT_A8R8G8B8, 8, nullptr,
                                               nullptr, 0, 0),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(Tevra::D3DXLoadSurfaceFromMemory(nullptr, nullptr, nullptr, source, D3DFMT_A8R8G8B8, 8, nullptr, &from,
                                               0, 0),
              D3DXERR_INVALIDDATA);
    surface->Release();
}

} // namespace
