/*
 * Takes CImage through creating frames, importing and exporting pictures, and drawing into the
 * current port. Input is made on the spot: Tga assembles colour-mapped files byte by byte, PNG and
 * JPEG files come from exporting an image to a temporary folder, and resources from a resource
 * file built in memory. Failed imports are checked for their error and, in many cases, for leaving
 * the image without pixels. The last two tests change the current port and its colours, which the
 * whole process shares, and check that the scope objects put them back.
 */
#include "platform/media/images/CImage.h"

#include "platform/media/images/StQDSavers.h"
#include "tools/testmain/TestSupport.h"
#include "host/rsrc/ResourceFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

// Builds an 18-byte header, the colour map at 32 bits an entry, then one index byte per pixel.
// Entries are stored low byte first, so 0x80112233 becomes 33 22 11 80 with alpha last. Only the
// low byte of each dimension is set, which limits pictures to 255 pixels a side. The index count
// is not compared with the dimensions, which lets a test build a truncated file. Header bytes left
// at 0 include the one for the row order, so the first row stored is the bottom one.
std::string Tga(int width, int height, const std::vector<uint32_t>& map, const std::vector<uint8_t>& indices)
{
    std::string data(18, '\0');
    data[1] = 1;
    data[2] = 1;
    data[5] = char(map.size() & 255);
    data[6] = char(map.size() >> 8);
    data[7] = 32;
    data[12] = char(width);
    data[14] = char(height);
    for (uint32_t entry : map)
        for (int i = 0; i < 4; ++i)
            data.push_back(char(entry >> (8 * i)));
    data.append(indices.begin(), indices.end());
    return data;
}

TEST(CImageTest, CreatesFramesOfTheThreeDepths)
{
    struct Case {
        short depth;
        uint32_t format;
        int rowBytes;
    };
    // Five pixels at 1, 2 and 4 bytes each: rows carry no padding.
    for (const Case& c : {Case{8, kPixelFormatAlpha8, 5}, Case{16, kPixelFormatA1R5G5B5, 10}, Case{32, kPixelFormatARGB32, 20}}) {
        CImage image(5, 3, c.depth, 1);
        ASSERT_TRUE(image.IsValid());
        EXPECT_EQ(image.GetDepth(), c.depth);
        EXPECT_EQ(image.GetRowBytes(), c.rowBytes);
        EXPECT_EQ(image.GetImageBuffer()->GetPixelFormat(), c.format);
    }
    // After creation the last frame is current, so frame 0 has to be selected to show that it was
    // filled with white too.
    CImage white(2, 2, 32, 2);
    EXPECT_EQ(white.GetFrameCount(), 2u);
    EXPECT_EQ(white.GetCurrentFrame(), 1u);
    white.SelectFrame(0);
    EXPECT_EQ(white.GetImageBuffer()->GetPixel(1, 1), 0xFFFFFFFFu);

    // An image of no size has no world. The refused calls that follow, with an unsupported depth
    // of 24 and then 8 row bytes where four pixels need 16, must leave it that way.
    CImage empty(0, 0, 32, 1);
    EXPECT_FALSE(empty.IsValid());
    EXPECT_EQ(empty.CreateFromPixels(4, 4, 24, 0, nullptr), kImageDepthErr);
    EXPECT_EQ(empty.CreateFromPixels(4, 4, 32, 8, nullptr), kImageParamErr); // row bytes below a row
    EXPECT_EQ(empty.GetGWorld(), nullptr);
}

TEST(CImageTest, SetPixelsCopiesTheBytes)
{
    const uint32_t pixels[6] = {1, 2, 3, 4, 5, 6};
    CImage image(0, 0, 32, true);
    ASSERT_EQ(image.SetPixels(3, 2, kPixelFormatARGB32, 12, pixels), 0);
    EXPECT_EQ(image.GetWidth(), 3);
    EXPECT_EQ(image.GetImageBuffer()->GetPixel(2, 1), 6u);
    // A refused format also drops the picture set just before, so the image ends up invalid and
    // does not keep its old pixels.
    EXPECT_EQ(image.SetPixels(3, 2, kPixelFormatRGB24, 9, pixels), kImageDepthErr);
    EXPECT_FALSE(image.IsValid());

    // Each row holds two pixels and a padding word, 0xEE. A copy that ignored the 12 row bytes
    // would read 0xEE as the first pixel of the second row, where 3 belongs.
    std::vector<uint32_t> wide = {1, 2, 0xEE, 3, 4, 0xEE};
    CImageBuffer buffer(2, 2, kPixelFormatARGB32, 12, wide.data());
    ASSERT_EQ(image.CreateFromImageBuffer(buffer), 0);
    EXPECT_EQ(image.GetImageBuffer()->GetPixel(0, 1), 3u);
    EXPECT_EQ(image.GetImageBuffer()->GetPixel(1, 1), 4u);
    // The copy has no padding, so index 2 is the start of the second row. The block belongs to the
    // caller, who releases it with std::free.
    void* packed = image.CopyPixels();
    ASSERT_NE(packed, nullptr);
    EXPECT_EQ(static_cast<uint32_t*>(packed)[2], 3u);
    std::free(packed);
}

TEST(CImageTest, ReadsColourMappedTgaBottomUp)
{
    CImage image(0, 0, 32, 1);
    // With alpha 0 in every map entry the picture is taken as opaque, and its pixels come out with
    // alpha 0xFF.
    const std::string opaque = Tga(2, 2, {0x00112233, 0x00445566}, {0, 1, 1, 0});
    ASSERT_TRUE(image.ImportTGA(opaque.data(), opaque.size()));
    EXPECT_EQ(image.GetImageBuffer()->GetPixel(0, 1), 0xFF112233u); // first stored row is the bottom
    EXPECT_EQ(image.GetImageBuffer()->GetPixel(0, 0), 0xFF445566u);
    // Offset 18 + 3 is the alpha byte of the first entry. It must still be 0, so the importer may
    // not set the opaque alpha in the caller's data.
    EXPECT_EQ(opaque[18 + 3], 0) << "the caller's colour map is left alone";

    // One entry with a nonzero alpha is enough for the map's alpha to count. The pixel uses the
    // other entry and keeps its alpha of 0.
    const std::string alpha = Tga(1, 1, {0x80112233, 0x00445566}, {1});
    ASSERT_TRUE(image.ImportTGA(alpha.data(), alpha.size()));
    EXPECT_EQ(image.GetImageBuffer()->GetPixel(0, 0), 0x00445566u);

    const std::string outside = Tga(1, 1, {0x80112233}, {7}); // index past the map
    ASSERT_TRUE(image.ImportTGA(outside.data(), outside.size()));
    EXPECT_EQ(image.GetImageBuffer()->GetPixel(0, 0), 0u);

    // A 4 × 4 picture needs 16 indices, but only three follow.
    std::string truncated = Tga(4, 4, {1, 2}, {0, 1, 0});
    EXPECT_FALSE(image.ImportTGA(truncated.data(), truncated.size()));
    std::string lyingMap = Tga(1, 1, {1}, {0});
    // The header now promises 200 entries, 800 bytes, while the data holds a single one.
    lyingMap[5] = char(200);
    EXPECT_FALSE(image.ImportTGA(lyingMap.data(), lyingMap.size()));
    std::string wrongType = Tga(1, 1, {1}, {0});
    wrongType[2] = 2;
    EXPECT_FALSE(image.ImportTGA(wrongType.data(), wrongType.size()));
    // Ten bytes end inside the 18-byte header.
    EXPECT_FALSE(image.ImportTGA(wrongType.data(), 10));
}

TEST(CImageTest, GuessesExtensionsFromTheFirstBytes)
{
    struct Case {
        std::vector<uint8_t> bytes;
        std::string extension;
    };
    // The first two bytes are not enough for a bitmap: 0x38 as the third is accepted, 0x36 is not.
    // The TGA pattern needs all four bytes, and PNG data gets no extension.
    const Case cases[] = {{{0x42, 0x4D, 0x38}, ".bmp"}, {{0x42, 0x4D, 0x36}, ""}, {{0xFF, 0xD8}, ".jpg"},
                          {{0, 1, 1, 0}, ".tga"},       {{0, 1, 1}, ""},          {{0x89, 'P', 'N', 'G'}, ""}};
    for (const Case& c : cases) {
        // Starts out non-empty to show that a failed guess clears the string.
        std::string extension = "x";
        CImage::GuessExtension(c.bytes.data(), c.bytes.size(), extension);
        EXPECT_EQ(extension, c.extension);
    }
}

TEST(CImageTest, PngAndJpegFilesRoundTrip)
{
    ry::test::TempDir dir;
    CImage image(4, 3, 32, 1);
    image.GetImageBuffer()->Fill(0xFF204080);
    // A half-transparent pixel in the last corner shows on reading back that alpha survives and
    // that rows and columns keep their order.
    image.GetImageBuffer()->SetPixel(3, 2, 0x80FF0000);
    const std::string png = (dir / "a.png").string();
    ASSERT_EQ(image.ExportToFile(png, kImageFileTypePNG), 0);
    EXPECT_EQ(image.ExportToFile((dir / "a.tif").string(), FourCharCodeOf("TIFF")), kImageNoExporterErr);

    CImage back(0, 0, 32, 1);
    ASSERT_EQ(back.ImportFromFile(png), 0);
    EXPECT_EQ(back.GetWidth(), 4);
    EXPECT_EQ(back.GetDepth(), 32);
    EXPECT_EQ(back.GetImageBuffer()->GetPixel(0, 0), 0xFF204080u);
    EXPECT_EQ(back.GetImageBuffer()->GetPixel(3, 2), 0x80FF0000u);

    // Passing false reads the dimensions only: the natural width is known, yet there are no
    // pixels.
    CImage sizeOnly(0, 0, 32, 1);
    ASSERT_EQ(sizeOnly.ImportFromFile(png, false), 0);
    EXPECT_EQ(sizeOnly.GetNaturalWidth(), 4);
    EXPECT_FALSE(sizeOnly.IsValid());

    // A quarter turn swaps the sides, so 4 × 3 becomes 3 × 4.
    CImage rotated(0, 0, 32, 1);
    ASSERT_EQ(rotated.ImportFromFile(png, true, 0, 0, false, 90), 0);
    EXPECT_EQ(rotated.GetWidth(), 3);
    EXPECT_EQ(rotated.GetHeight(), 4);

    const std::string jpg = (dir / "a.jpg").string();
    ASSERT_EQ(image.ExportToFile(jpg, kImageFileTypeJPEG, 0, 1023), 0);
    CImage photo(0, 0, 32, 1);
    ASSERT_EQ(photo.ImportFromFile(jpg), 0);
    EXPECT_EQ(photo.GetFileType(), FourCharCodeOf("JPEG"));
    // JPEG is lossy, so the channels are compared with a margin of 6 and alpha is left out.
    const uint32_t p = photo.GetImageBuffer()->GetPixel(0, 0);
    EXPECT_NEAR(int((p >> 16) & 255), 0x20, 6);
    EXPECT_NEAR(int(p & 255), 0x80, 6);
}

TEST(CImageTest, ResourcesImportAsTheirFilesDoAndPicturesAreRefused)
{
    ry::test::TempDir dir;
    CImage source(5, 2, 32, 1);
    source.GetImageBuffer()->Fill(0xFF102030);
    const std::string png = (dir / "r.png").string();
    ASSERT_EQ(source.ExportToFile(png, kImageFileTypePNG), 0);
    // The resource gets the exact bytes of the exported file, so both import paths see the same
    // data.
    std::ifstream in(png, std::ios::binary);
    const std::vector<uint8_t> pngBytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    host::rsrc::ResourceWriter writer;
    writer.Add(host::rsrc::MakeType("PNGf"), 128, pngBytes);
    // Size word, then the frame (top 0, left 0, bottom 2, right 5), then an end opcode.
    writer.Add(host::rsrc::MakeType("PICT"), 128, {0, 12, 0, 0, 0, 0, 0, 2, 0, 5, 0, 0xFF});
    // Four bytes cannot hold the size word and the frame. This counts as bad data, whereas the
    // complete picture above is refused for want of an importer.
    writer.Add(host::rsrc::MakeType("PICT"), 129, {0, 4, 0, 0});
    int error = 0;
    auto file = host::rsrc::ResourceFile::Parse(writer.Build(), &error);
    ASSERT_NE(file, nullptr);
    // Ownership of the file moves to the list of open resource files; refNum is what closes it
    // again at the end of the test.
    const int refNum = host::rsrc::AddResourceFile(std::move(file));

    CImage image(0, 0, 32, 1);
    ASSERT_EQ(image.ImportFromResource(FourCharCodeOf("PNGf"), 128), 0);
    EXPECT_EQ(image.GetWidth(), 5);
    EXPECT_EQ(image.GetHeight(), 2);
    ASSERT_EQ(image.ImportFromResource(FourCharCodeOf("PNGf"), 128, true, 0, 0, false, 90), 0);
    EXPECT_EQ(image.GetWidth(), 2);
    // The id does not exist, and the failed import also discards the picture loaded before it.
    EXPECT_EQ(image.ImportFromResource(FourCharCodeOf("PNGf"), 200), kImageResNotFoundErr);
    EXPECT_FALSE(image.IsValid());
    EXPECT_EQ(image.ImportFromResource(FourCharCodeOf("PICT"), 128), kImageNoImporterErr);
    EXPECT_EQ(image.ImportFromResource(FourCharCodeOf("PICT"), 129), kImageBadDataErr);
    EXPECT_FALSE(image.IsValid());
    EXPECT_EQ(image.ImportFromPicture(nullptr), kImageMemFullErr);
    host::rsrc::CloseResourceFile(refNum);
}

TEST(CImageTest, BadFilesFailWithoutPixels)
{
    ry::test::TempDir dir;
    CImage image(2, 2, 32, 1);
    ASSERT_EQ(image.ExportToFile((dir / "good.png").string(), kImageFileTypePNG), 0);
    const std::string good = ry::test::ReadFile(dir / "good.png");
    // Half a PNG, plain text, three zero bytes and a JPEG that stops after its first markers.
    const std::string inputs[] = {good.substr(0, good.size() / 2), "not an image at all", std::string(3, '\0'),
                                  std::string("\xFF\xD8\xFF\xE0", 4)};
    int n = 0;
    for (const std::string& bytes : inputs) {
        const auto path = dir / ("bad" + std::to_string(n++) + ".png");
        ry::test::WriteFile(path, bytes);
        CImage bad(0, 0, 32, 1);
        // n was already incremented for the path, so a message ending in 1 refers to bad0.png.
        EXPECT_NE(bad.ImportFromFile(path.string()), 0) << n;
        EXPECT_FALSE(bad.IsValid());
        EXPECT_NE(bad.ImportFromMemory(bytes.data(), bytes.size()), 0) << n;
    }
    // Headers that claim pictures far larger than their data.
    std::string bmp = "BM" + std::string(52, '\0');
    // Numbers are stored low byte first: 0x30, 0x75 is 0x7530 = 30000. At 32 bits a pixel the
    // header claims 3.6 billion bytes, and nothing follows it.
    bmp[10] = 54;
    bmp[14] = 40;
    bmp[18] = char(0x30);
    bmp[19] = char(0x75); // 30000 wide
    bmp[22] = char(0x30);
    bmp[23] = char(0x75); // 30000 high
    bmp[26] = 1;
    bmp[28] = 32;
    // The length of 12 is needed because the literal contains a zero byte. JPEG stores the high
    // byte first, so EA 60 claims 60000 pixels each way.
    std::string jpeg("\xFF\xD8\xFF\xC0\x00\x11\x08\xEA\x60\xEA\x60\x03", 12);
    jpeg.append(20, '\0');
    for (const std::string& lie : {bmp, jpeg}) {
        CImage liar(0, 0, 32, 1);
        // The expected error is bad data and not lack of memory: the claimed size has to be
        // refused for what it is.
        EXPECT_EQ(liar.ImportFromMemory(lie.data(), lie.size(), ".x"), kImageBadDataErr);
        EXPECT_FALSE(liar.IsValid());
    }
    CImage missing(0, 0, 32, 1);
    EXPECT_EQ(missing.ImportFromFile((dir / "none.png").string()), kImageFileNotFoundErr);
}

TEST(CImageTest, SaveJpegWritesExifFieldsUnderAUniqueName)
{
    ry::test::TempDir dir;
    CImage::SetExportFolder((dir / "shots").string());
    CImage image(8, 8, 32, 1);
    const std::string first = image.SaveJPEG(CString(), CString("Doc"), CString("A machine"), CString(), CString("Game"));
    // Picture.jpg exists by now, so this save has to pick a new name by adding a number instead of
    // overwriting the first file.
    const std::string second = image.SaveJPEG(CString(), CString(), CString(), CString(), CString());
    EXPECT_EQ(first, (dir / "shots" / "Picture.jpg").string());
    EXPECT_EQ(second, (dir / "shots" / "Picture 1.jpg").string());
    const std::string bytes = ry::test::ReadFile(first);
    ASSERT_GT(bytes.size(), 100u);
    // The explicit length keeps the two zero bytes in the search text. II marks the EXIF block as
    // little-endian.
    EXPECT_NE(bytes.find(std::string("Exif\0\0II", 8)), std::string::npos);
    EXPECT_NE(bytes.find("A machine"), std::string::npos);
    EXPECT_NE(bytes.find("Doc"), std::string::npos);
    EXPECT_EQ(bytes.find("Copyright"), std::string::npos);
    CImage back(0, 0, 32, 1);
    EXPECT_EQ(back.ImportFromFile(first), 0);
    EXPECT_EQ(back.GetWidth(), 8);
}

TEST(CImageTest, DrawingCopiesIntoTheCurrentWorldAndRestoresState)
{
    CImage source(2, 2, 32, 1);
    source.GetImageBuffer()->Fill(0xFFFF00FF); // magenta
    source.GetImageBuffer()->SetPixel(0, 0, 0xFF00FF00);
    CImage target(4, 4, 32, 1);
    {
        StDrawInImage draw(&target);
        ASSERT_TRUE(draw.IsLocked());
        const Rect whole = {0, 0, 4, 4};
        // The 2 × 2 source is doubled to fill the target, so (1, 1) comes from the green pixel at
        // (0, 0). (3, 3) falls on magenta, is skipped and keeps the target's initial white.
        source.DrawToPort(nullptr, whole, 36); // magenta is left out
        RGBColor fore;
        GetForeColor(&fore);
        EXPECT_EQ(fore.red, 0); // the colours of the port came back
    }
    // With draw gone, the target's world must no longer be the current port.
    CGrafPtr port = nullptr;
    GetGWorld(&port, nullptr);
    EXPECT_NE(port, target.GetGWorld());
    EXPECT_EQ(target.GetImageBuffer()->GetPixel(1, 1), 0xFF00FF00u);
    EXPECT_EQ(target.GetImageBuffer()->GetPixel(3, 3), 0xFFFFFFFFu);

    CImage copy(0, 0, 32, 1);
    // The empty image takes on the size of the source. Unlike the drawing above, this copies
    // magenta like any other colour.
    copy.CopyFrom(source, nullptr, nullptr, nullptr);
    EXPECT_EQ(copy.GetWidth(), 2);
    EXPECT_EQ(copy.GetImageBuffer()->GetPixel(1, 1), 0xFFFF00FFu);
}

TEST(CImageTest, SaversNestAndRestoreInReverse)
{
    CImage a(2, 2, 32, 1), b(2, 2, 32, 1);
    SetGWorld(a.GetGWorld(), nullptr);
    const RGBColor red = {0xFFFF, 0, 0}, green = {0, 0xFFFF, 0};
    {
        // Saves the colours of a's port and sets red, which has to hold until the end of this
        // block.
        StSaveQDColours outer(&red, nullptr);
        {
            // Destruction runs in reverse: the clip saver ends first, while b is still the current
            // port, and then the world saver returns to a. Swapping the two lines would break that
            // order.
            StSaveQDGWorld world(b.GetGWorld());
            StSaveQDClip clip(nullptr);
            // Green goes to b's port. Reading red after the block shows that a is current again
            // with its own colour.
            RGBForeColor(&green);
            Rect bounds;
            ASSERT_TRUE(GetPortBounds(b.GetGWorld(), &bounds));
            // A null clip opens the clipping to the widest bounds, well beyond the 2 × 2 image.
            EXPECT_EQ(b.GetGWorld()->clip.bounds.left, -32767);
        }
        CGrafPtr port = nullptr;
        GetGWorld(&port, nullptr);
        EXPECT_EQ(port, a.GetGWorld());
        RGBColor now;
        GetForeColor(&now);
        EXPECT_EQ(now.red, 0xFFFF);
    }
    RGBColor now;
    GetForeColor(&now);
    EXPECT_EQ(now.red, 0);
    {
        // Covers an explicit Restore followed by the destructor, and a saver that is given no
        // colours to set.
        StSaveQDColours none;
        none.Restore();
        StSaveQDColours partial(nullptr, nullptr);
    }
    // A locker on pixels that were locked already leaves them locked.
    ASSERT_TRUE(a.LockPixels());
    { StImageLocker locker(&a); }
    EXPECT_TRUE(GetPixelsState(a.GetGWorld()) & kPixelsLockedBit);
    // Once unlocked by hand, the pixels are locked by the next locker itself, so that one must
    // unlock them when it ends.
    a.UnlockPixels();
    { StImageLocker locker(&a); }
    EXPECT_FALSE(GetPixelsState(a.GetGWorld()) & kPixelsLockedBit);
    // There are no pixels to lock here, and the scope object has to report that through IsLocked.
    CImage none(0, 0, 32, 1);
    StDrawInImage nothing(&none);
    EXPECT_FALSE(nothing.IsLocked());
    // Moves the current port away from a, whose world ends together with this scope.
    SetGWorld(nullptr, nullptr);
}

} // namespace
