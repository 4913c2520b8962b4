/*
 * Holds a picture as one or more frames, fills them from ports, raw pixels, files, resources or
 * memory, and draws or exports them. A frame is spread over three parallel lists (world, pixel
 * store, buffer description), and SelectFrame points the fCurrent members at one entry for the
 * other methods to work on. The store owns the bytes; world and buffer point into it. Imports pass
 * encoded bytes through a size check and SDL into surfaces, which ImportWithImporter copies into
 * frames made by CreateFromPixels. Drawing goes through CopyBits into the current port.
 */
#include "platform/media/images/CImage.h"

#include "platform/media/images/CImageFilter.h"
#include "platform/media/images/StQDSavers.h"

#include "host/rsrc/ResourceFile.h"

#include <SDL.h>
#include <SDL_image.h>
#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// One folder for the whole process, shared by all images. The first call works it out from HOME,
// or as "./Desktop" when HOME is unset; the reference lets SetExportFolder replace it.
std::string& ExportFolder()
{
    static std::string folder = [] {
        const char* home = std::getenv("HOME");
        return std::string(home ? home : ".") + "/Desktop";
    }();
    return folder;
}

// Ties together the two names of one pixel layout, the buffer's format and the world's pixel
// format, with its size in bytes.
struct Layout {
    uint32_t format;
    OSType pixelFormat;
    int bytesPerPixel;
};

// Depths other than 8, 16 and 32 give false and leave layout unset, so the result must be checked
// before layout is read.
bool LayoutForDepth(short depth, Layout& layout)
{
    switch (depth) {
    case 8:
        layout = {kPixelFormatAlpha8, k8IndexedGrayPixelFormat, 1};
        return true;
    case 16:
        layout = {kPixelFormatA1R5G5B5, k16LE555PixelFormat, 2};
        return true;
    case 32:
        layout = {kPixelFormatARGB32, k32BGRAPixelFormat, 4};
        return true;
    default:
        return false;
    }
}

// Images larger than a 16-bit rectangle can hold are refused.
constexpr int kMaxSide = 32767;

} // namespace

// The result borrows the world's memory and must not be used once the world is disposed of. An
// invalid port gives an empty buffer, and a pixel format other than the two tested for is taken as
// 32-bit ARGB.
CImageBuffer DescribeGWorld(GWorldPtr world)
{
    CImageBuffer buffer;
    if (!IsValidPort(world))
        return buffer;
    uint32_t format = kPixelFormatARGB32;
    if (world->pixelFormat == k16LE555PixelFormat)
        format = kPixelFormatA1R5G5B5;
    else if (world->pixelFormat == k8IndexedGrayPixelFormat)
        format = kPixelFormatAlpha8;
    buffer.Set(uint32_t(world->bounds.right - world->bounds.left), uint32_t(world->bounds.bottom - world->bounds.top),
               format, world->rowBytes, world->baseAddress);
    return buffer;
}

// Copies with nearest-neighbour scaling when the rectangles differ in size. A null rectangle
// stands for the whole bounds of its world, and an empty one copies nothing.
void CopyBits(GWorldPtr source, GWorldPtr destination, const Rect* sourceRect, const Rect* destinationRect,
              int16_t mode)
{
    if (!IsValidPort(source) || !IsValidPort(destination))
        return;
    const Rect s = sourceRect ? *sourceRect : source->bounds;
    const Rect d = destinationRect ? *destinationRect : destination->bounds;
    const int sw = s.right - s.left, sh = s.bottom - s.top, dw = d.right - d.left, dh = d.bottom - d.top;
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0)
        return;
    CImageBuffer from = DescribeGWorld(source);
    CImageBuffer to = DescribeGWorld(destination);
    // Visible part: the destination's bounds and clip.
    const Rect& clip = destination->clip.bounds;
    // Clipping narrows the loop and leaves d alone, because the scale below is worked out from the
    // full destination; a partly hidden picture therefore keeps its proportions.
    const int left = std::max({int(d.left), int(destination->bounds.left), int(clip.left)});
    const int top = std::max({int(d.top), int(destination->bounds.top), int(clip.top)});
    const int right = std::min({int(d.right), int(destination->bounds.right), int(clip.right)});
    const int bottom = std::min({int(d.bottom), int(destination->bounds.bottom), int(clip.bottom)});
    const RGBColor& back = destination->backColor;
    // The back colour has 16 bits a channel and the pixels 8, so the high byte is kept: 0xFFFF, 0,
    // 0xFFFF becomes 0xFFFF00FF.
    const uint32_t transparent = 0xFF000000u | uint32_t(back.red >> 8) << 16 | uint32_t(back.green >> 8) << 8 |
                                 uint32_t(back.blue >> 8);
    for (int y = top; y < bottom; ++y) {
        // The product is taken in 64 bits because two large sides can overflow an int. With sh = 2
        // and dh = 4, destination rows 0 to 3 read source rows 0, 0, 1, 1.
        const int sy = s.top + int(int64_t(y - d.top) * sh / dh) - source->bounds.top;
        for (int x = left; x < right; ++x) {
            const int sx = s.left + int(int64_t(x - d.left) * sw / dw) - source->bounds.left;
            if (sx < 0 || sy < 0)
                continue;
            const uint32_t pixel = from.GetPixel(uint32_t(sx), uint32_t(sy));
            // Alpha is forced to opaque before comparing, so a pixel of the back colour is left
            // out whatever its alpha.
            if (mode == 36 && (pixel | 0xFF000000u) == transparent)
                continue;
            to.SetPixel(uint32_t(x - destination->bounds.left), uint32_t(y - destination->bounds.top), pixel);
        }
    }
}

// A zero width or height gives frames without worlds, to be filled later. The result of Create is
// not passed on, so a caller that needs pixels checks GetGWorld for null.
CImage::CImage(int width, int height, short depth, int frameCount)
{
    Reset();
    if (width != 0 && height != 0)
        Create(CRect(0, 0, SInt16(width), SInt16(height)), depth, uint32_t(frameCount));
    else
        AllocateFrames(uint32_t(frameCount));
}

CImage::~CImage()
{
    DisposeFrames();
}

// Puts one entry in each of the three lists per frame, which keeps a single index valid for all of
// them. The world stays null until CreateFromPixels makes it. Frames held before are disposed of,
// and a count of 0 leaves nothing selected.
void CImage::AllocateFrames(uint32_t count)
{
    DisposeFrames();
    for (uint32_t i = 0; i < count; ++i) {
        fFrames.push_back(nullptr);
        fPixelStores.push_back(new CData(0, 0));
        fBuffers.push_back(new CImageBuffer());
    }
    fFrameCount = count;
    SelectFrame(0);
}

// An index past the end is not an error: it clears the current pointers, which is how an image
// without frames is represented. The pointers are copies of the list entries, so code that
// replaces a world must update both.
void CImage::SelectFrame(uint32_t index)
{
    if (index >= fFrameCount) {
        fCurrentFrame = 0;
        fCurrentGWorld = nullptr;
        fCurrentPixels = nullptr;
        fCurrentBuffer = nullptr;
        return;
    }
    fCurrentFrame = index;
    fCurrentGWorld = fFrames[index];
    fCurrentPixels = fPixelStores[index];
    fCurrentBuffer = fBuffers[index];
}

void CImage::DisposeFrames()
{
    for (uint32_t i = 0; i < fFrameCount; ++i) {
        // DisposeGWorld works on the selected frame, so each one is selected first. The store and
        // the buffer are deleted after the world that uses the store's memory.
        SelectFrame(i);
        DisposeGWorld();
        delete fPixelStores[i];
        delete fBuffers[i];
    }
    fFrames.clear();
    fPixelStores.clear();
    fBuffers.clear();
    // The count must be 0 before SelectFrame runs; it then takes the out-of-range branch and nulls
    // the pointers to the objects just deleted.
    fFrameCount = 0;
    SelectFrame(0);
}

// Replaces all frames by blank ones. Of bounds just the size matters, as CreateFromPixels places
// each frame at 0, 0. On failure no frames are left.
OSErr CImage::Create(const Rect& bounds, short depth, uint32_t frameCount)
{
    DisposeFrames();
    Reset();
    AllocateFrames(frameCount);
    OSErr result = 0;
    const int width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
    for (uint32_t i = 0; i < frameCount; ++i) {
        SelectFrame(i);
        result = CreateFromPixels(width, height, depth, 0, nullptr);
        if (result == 0)
            UpdateFromPixMap();
    }
    if (result != 0)
        DisposeFrames();
    return result;
}

// Copies the port's pixels into the selected frame. That frame is disposed of first, so the port
// must not be this image's own world.
OSErr CImage::CopyFromPort(CGrafPtr port)
{
    DisposeGWorld();
    Reset();
    if (!IsValidPort(port))
        return kImageParamErr;
    // The lock state is noted before locking, so that a port the caller had already locked stays
    // locked afterwards.
    const bool wasLocked = GetPixelsState(port) & kPixelsLockedBit;
    ::LockPixels(port);
    fNaturalBounds = port->bounds;
    fPixelBounds = port->bounds;
    // The port's own row bytes are handed on, so its rows are copied with their padding.
    // fNaturalBounds keeps the port's origin, while fPixelBounds is set anew to start at 0, 0.
    const OSErr result = CreateFromPixels(port->bounds.right - port->bounds.left, port->bounds.bottom - port->bounds.top,
                                          short(port->pixelSize), int(port->rowBytes), port->baseAddress);
    if (!wasLocked)
        ::UnlockPixels(port);
    return result;
}

// Makes this a one-frame image of the given size and draws the source's selected frame into it,
// scaling when the rectangles differ. Null or empty rectangles fall back to defaults. The source
// must be another image, since Create disposes of this one's frames before the drawing.
void CImage::CopyFrom(const CImage& source, const Rect* size, const Rect* destination, const Rect* sourceRect)
{
    auto empty = [](const Rect* r) { return !r || r->right <= r->left || r->bottom <= r->top; };
    const Rect a = empty(size) ? Rect(source.fPixelBounds) : *size;
    const Rect s = empty(sourceRect) ? a : *sourceRect;
    if (Create(a, source.fDepth, 1) != 0)
        return;
    StDrawInImage draw(this);
    if (!draw.IsLocked())
        return;
    // DrawToPort draws into whichever port is current, which is why the StDrawInImage object above
    // must be alive here. The cast is needed because drawing locks the source's pixels, which is
    // not a const operation.
    const_cast<CImage&>(source).DrawToPort(&s, empty(destination) ? a : *destination, 0);
}

// Clears what is known about the picture and leaves the frames, fPixelBounds and fRowBytes alone;
// callers that want the pixels gone call DisposeGWorld as well.
void CImage::Reset()
{
    fNaturalBounds = CRect();
    fDepth = 0;
    fNaturalDepth = 0;
    fPixelByteCount = 0;
    fCodecType = CString();
}

// Takes size, depth and row bytes from the selected world. The codec type and natural depth are
// kept, so an importer may set them before this call. Five rows of 40 bytes give a byte count of
// 200. Without a world nothing changes.
void CImage::UpdateFromPixMap()
{
    if (!fCurrentGWorld)
        return;
    fNaturalBounds = fCurrentGWorld->bounds;
    fPixelBounds = fCurrentGWorld->bounds;
    fDepth = short(fCurrentGWorld->pixelSize);
    fRowBytes = int(fCurrentGWorld->rowBytes);
    fPixelByteCount = uint32_t(fPixelBounds.Height()) * uint32_t(fRowBytes);
}

// Empties the selected frame but keeps its entry in the lists, so CreateFromPixels can fill it
// again.
void CImage::Clear()
{
    DisposeGWorld();
    Reset();
}

// wasLocked receives the state from before this call, so that a caller can restore it; it is not
// written when there is no world.
bool CImage::LockPixels(bool* wasLocked)
{
    if (!fCurrentGWorld)
        return false;
    if (wasLocked)
        *wasLocked = (GetPixelsState(fCurrentGWorld) & kPixelsLockedBit) != 0;
    return ::LockPixels(fCurrentGWorld);
}

void CImage::UnlockPixels()
{
    if (fCurrentGWorld)
        ::UnlockPixels(fCurrentGWorld);
}

GWorldPtr CImage::GetGWorld() const
{
    return fCurrentGWorld;
}

CString CImage::GetName() const
{
    return CString();
}

// Takes the pixels from the selected frame while its store and buffer objects live on. The buffer
// and the world are dropped before the store is emptied, because both point into its memory.
void CImage::DisposeGWorld()
{
    if (fCurrentBuffer)
        fCurrentBuffer->Clear();
    if (fCurrentGWorld) {
        ::DisposeGWorld(fCurrentGWorld);
        fCurrentGWorld = nullptr;
        // The list entry is cleared along with the current pointer; otherwise a later SelectFrame
        // would bring back the disposed world.
        if (fCurrentFrame < fFrames.size())
            fFrames[fCurrentFrame] = nullptr;
    }
    fPixelBounds = CRect();
    if (fCurrentPixels)
        fCurrentPixels->SetSize(0);
}

// Gives the selected frame a new world, making one frame first if there are none. rowBytes 0 means
// rows without padding. If pixels is given it must hold rowBytes * height bytes; if it is null the
// frame starts blank.
OSErr CImage::CreateFromPixels(int width, int height, short depth, int rowBytes, const void* pixels)
{
    DisposeGWorld();
    if (fFrameCount == 0)
        AllocateFrames(1);
    Layout layout;
    if (!LayoutForDepth(depth, layout))
        return kImageDepthErr;
    // A given row length must hold a full row: 100 pixels at 16 bits need at least 200 bytes.
    if (width < 0 || height < 0 || width > kMaxSide || height > kMaxSide || rowBytes < 0 ||
        (rowBytes != 0 && rowBytes < width * layout.bytesPerPixel))
        return kImageParamErr;
    fDepth = depth;
    if (rowBytes == 0)
        rowBytes = width * layout.bytesPerPixel;
    // Worked out in 64 bits, since sides within the limit can still pass 32 bits: 32767 by 32767
    // at 4 bytes is over 4 thousand million. Anything above 0x7FFFFFFF is refused.
    const uint64_t byteCount = uint64_t(rowBytes) * uint64_t(height);
    if (byteCount > 0x7FFFFFFF)
        return kImageMemFullErr;
    fPixelByteCount = uint32_t(byteCount);
    if (!fCurrentPixels->SetSize(fPixelByteCount))
        return kImageMemFullErr;
    fPixelBounds = CRect(0, 0, SInt16(width), SInt16(height));
    GWorldPtr world = nullptr;
    // The world is laid over the store's memory and does not get its own. The store must therefore
    // not be resized while the world exists, which is why DisposeGWorld comes first above.
    const OSErr made = NewGWorldFromPtr(&world, layout.pixelFormat, &fPixelBounds, nullptr, nullptr,
                                        kNativeEndianPixMap, fCurrentPixels->GetPtr(0), rowBytes);
    if (made != 0) {
        fCurrentPixels->SetSize(0);
        fPixelBounds = CRect();
        return made;
    }
    fFrames[fCurrentFrame] = world;
    fCurrentGWorld = world;
    fRowBytes = rowBytes;
    fCurrentBuffer->Set(uint32_t(width), uint32_t(height), layout.format, uint32_t(rowBytes),
                        fCurrentPixels->GetPtr(0));
    // One block copy is enough because the frame has taken over the row bytes of the source.
    if (pixels && fPixelByteCount)
        std::memcpy(fCurrentPixels->GetPtr(0), pixels, fPixelByteCount);
    else if (!pixels && fCurrentFrame == 0)
        Erase();
    else if (!pixels)
        FillWithColour(1.0f, 1.0f, 1.0f, 0.0f);
    return 0;
}

// Copies the bytes as they are and keeps just the depth of format. The pixels must therefore
// already have the layout that LayoutForDepth gives for that depth.
OSErr CImage::CopyFromBuffer(int width, int height, uint32_t format, int rowBytes, const void* pixels)
{
    DisposeGWorld();
    Reset();
    // A throwaway 1 by 1 buffer without memory serves to ask how many bits the format takes.
    const uint32_t bits = CImageBuffer(1, 1, format, 0, nullptr).GetBitsPerPixel();
    if (bits != 8 && bits != 16 && bits != 32)
        return kImageDepthErr;
    const OSErr result = CreateFromPixels(width, height, short(bits), rowBytes, pixels);
    if (result != 0)
        DisposeGWorld();
    else
        UpdateFromPixMap();
    return result;
}

OSErr CImage::CreateFromImageBuffer(const CImageBuffer& buffer)
{
    const short depth = short(buffer.GetBytesPerPixel() * 8);
    // The sides are capped before they are narrowed to 16 bits; 40000 would otherwise turn into
    // -25536. A larger buffer loses its right and bottom parts.
    if (Create(CRect(0, 0, SInt16(std::min<uint32_t>(buffer.GetWidth(), kMaxSide)),
                     SInt16(std::min<uint32_t>(buffer.GetHeight(), kMaxSide))),
               depth, 1) != 0)
        return 0;
    UpdateFromPixMap();
    // Row by row, so buffers with other row bytes copy correctly too.
    if (!buffer.IsAccessible() || !fCurrentPixels->GetPtr(0))
        return 0;
    // The shorter of the two row lengths keeps both the read and the write inside their rows: a
    // 12-byte frame row and a 16-byte buffer row copy 12 bytes, and each side then advances by its
    // own row length.
    const size_t rowLength = std::min<size_t>(size_t(fRowBytes), buffer.GetRowBytes());
    for (int y = 0; y < GetHeight(); ++y)
        std::memcpy(static_cast<uint8_t*>(fCurrentPixels->GetPtr(0)) + size_t(y) * fRowBytes,
                    static_cast<const uint8_t*>(buffer.GetBaseAddress()) + size_t(y) * buffer.GetRowBytes(), rowLength);
    return 0;
}

// Fills with opaque white directly through the buffer, so it does not depend on a drawing context,
// which CreateBitmapContext refuses for 8-bit frames.
void CImage::Erase()
{
    if (fCurrentBuffer)
        fCurrentBuffer->Fill(0xFFFFFFFFu);
}

// Components run from 0 to 1. Where CreateBitmapContext gives no context, the frame is left as it
// was.
void CImage::FillWithColour(float red, float green, float blue, float alpha)
{
    CGContextRef context = CreateBitmapContext();
    if (!context)
        return;
    CGContextSetRGBFillColor(context, red, green, blue, alpha);
    CGContextFillRect(context, CGRectMake(0, 0, float(GetWidth()), float(GetHeight())));
    CGContextRelease(context);
}

// The context draws straight into the selected frame's memory, so it must be released before that
// frame is disposed of or replaced. The caller owns it and calls CGContextRelease. The alpha byte
// is skipped, so the context treats the frame as opaque.
CGContextRef CImage::CreateBitmapContext()
{
    if (!fCurrentGWorld || !fCurrentPixels->GetPtr(0) || (fDepth != 16 && fDepth != 32))
        return nullptr;
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    // Little byte order: the frame's pixels are native-endian B, G, R, A.
    const uint32_t order = fDepth == 32 ? uint32_t(kCGBitmapByteOrder32Little) : uint32_t(kCGBitmapByteOrder16Little);
    CGContextRef context = CGBitmapContextCreate(fCurrentPixels->GetPtr(0), size_t(GetWidth()), size_t(GetHeight()),
                                                 size_t(fDepth / 4), size_t(fRowBytes), space,
                                                 kCGImageAlphaNoneSkipFirst | order);
    // The context holds its own reference to the colour space, so this one can go at once.
    CGColorSpaceRelease(space);
    return context;
}

// Gives an image over the frame or a part of it, or null for other depths than 32. The pixels are
// shared and not copied, so the image must be released before the frame goes. The caller owns the
// result.
CGImageRef CImage::CreateCGImage(const CGRect* rect)
{
    if (!fCurrentGWorld || !fCurrentPixels->GetPtr(0) || fDepth != 32)
        return nullptr;
    // Fractions are cut off and negative values become 0, so 2.9 gives 2 and an origin of -5
    // starts at the edge. The test also keeps a negative float from being converted to unsigned,
    // which is undefined.
    auto whole = [](float v) { return v > 0 ? uint32_t(v) : 0u; };
    uint32_t x = 0, y = 0, width = uint32_t(GetWidth()), height = uint32_t(GetHeight());
    if (rect) {
        x = whole(rect->origin.x);
        y = whole(rect->origin.y);
        width = whole(rect->size.width);
        height = whole(rect->size.height);
    }
    // The rectangle must lie inside the frame.
    if (width == 0 || height == 0 || uint64_t(x) + width > uint32_t(GetWidth()) ||
        uint64_t(y) + height > uint32_t(GetHeight()))
        return nullptr;
    // The part keeps the row bytes of the whole frame, so moving the start is enough to cut it
    // out. With 16-byte rows, x = 1 and y = 2 start at 2 * 16 + 4 = 36.
    const size_t start = size_t(y) * size_t(fRowBytes) + size_t(x) * 4;
    CGDataProviderRef provider = CGDataProviderCreateWithData(
        nullptr, static_cast<uint8_t*>(fCurrentPixels->GetPtr(0)) + start, fPixelByteCount - start, nullptr);
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGImageRef image = CGImageCreate(width, height, 8, size_t(fDepth), size_t(fRowBytes), space,
                                     kCGBitmapByteOrder32Little | kCGImageAlphaFirst, provider, nullptr, false, 0);
    CGDataProviderRelease(provider);
    CGColorSpaceRelease(space);
    return image;
}

// Draws the selected frame into the port that is current at the time of the call; a null
// sourceRect means the whole frame. Without a frame or a valid port nothing is drawn.
void CImage::DrawToPort(const Rect* sourceRect, const Rect& destinationRect, int16_t transferMode)
{
    StImageLocker locker(this);
    if (!locker.IsLocked())
        return;
    CGrafPtr port = nullptr;
    ::GetGWorld(&port, nullptr);
    if (!IsValidPort(port))
        return;
    // Taken before the colours are changed, since the lines below overwrite those of the caller's
    // port.
    StSaveQDColours colours(nullptr, nullptr);
    SetDefaultQDColours();
    // In this mode CopyBits leaves out pixels of the destination's back colour, so setting it to
    // magenta makes the magenta parts of a picture see-through.
    if (transferMode == 36) {
        const RGBColor magenta = {0xFFFF, 0, 0xFFFF};
        RGBBackColor(&magenta);
    }
    CopyBits(fCurrentGWorld, port, sourceRect ? sourceRect : &fCurrentGWorld->bounds, &destinationRect, transferMode);
}

void CImage::DrawAt(int x, int y, int width, int height, int sourceX, int sourceY)
{
    // A Rect lists top, left, bottom, right, hence y before x. Both rectangles have the same size,
    // so nothing is scaled.
    const Rect destination = {SInt16(y), SInt16(x), SInt16(y + height), SInt16(x + width)};
    const Rect source = {SInt16(sourceY), SInt16(sourceX), SInt16(sourceY + height), SInt16(sourceX + width)};
    DrawToPort(&source, destination, 0);
}

// Returns a copy without row padding, or null when there are no pixels or no memory. It comes from
// malloc, so the caller frees it with free, as DisposePtrIfNotNull does.
void* CImage::CopyPixels()
{
    const size_t packed = size_t(GetWidth()) * size_t(fDepth / 8);
    const size_t total = packed * size_t(GetHeight());
    if (!fCurrentGWorld || total == 0)
        return nullptr;
    auto* out = static_cast<uint8_t*>(std::malloc(total));
    if (!out)
        return nullptr;
    StImageLocker locker(this);
    const auto* from = static_cast<const uint8_t*>(fCurrentPixels->GetPtr(0));
    for (int y = 0; y < GetHeight(); ++y)
        std::memcpy(out + packed * size_t(y), from + size_t(fRowBytes) * size_t(y), packed);
    return out;
}

OSType CImage::GetFileType() const
{
    char code[5] = "    ";
    const char* text = fCodecType.GetMacRoman();
    for (int i = 0; i < 4 && text && text[i]; ++i)
        code[i] = text[i];
    const std::string c(code);
    if (c == "gif ")
        return FourCharCodeOf("GIFf");
    if (c == "WRLE")
        return FourCharCodeOf("BMPf");
    if (c == "jpeg")
        return FourCharCodeOf("JPEG");
    if (c == "qdrw")
        return FourCharCodeOf("PICT");
    return FourCharCodeOf("????");
}

// Looks at the first bytes for data that comes without a name. An empty result is fine for most
// formats, as the decoder recognises them itself; TGA has no signature at its start and must be
// named to be read.
void CImage::GuessExtension(const void* data, size_t size, std::string& extension)
{
    extension.clear();
    const auto* b = static_cast<const uint8_t*>(data);
    if (!b)
        return;
    if (size >= 3 && b[0] == 0x42 && b[1] == 0x4D && b[2] == 0x38)
        extension = ".bmp";
    else if (size >= 2 && b[0] == 0xFF && b[1] == 0xD8)
        extension = ".jpg";
    else if (size >= 4 && b[0] == 0 && b[3] == 0)
        extension = ".tga";
}

// Reads one kind of TGA: uncompressed, with 8-bit indices into a colour map of 32-bit entries. For
// other data it returns false before touching the image, and the callers go on to the general
// decoder.
bool CImage::ImportTGA(const void* data, size_t size)
{
    const auto* b = static_cast<const uint8_t*>(data);
    if (!b || size < 18 || b[1] != 1 || b[2] != 1 || b[7] != 32)
        return false;
    const size_t idLength = b[0];
    const size_t mapLength = size_t(b[5] | b[6] << 8);
    const int width = b[12] | b[13] << 8;
    const int height = b[14] | b[15] << 8;
    // The header takes 18 bytes, then come the id text and the map. With no id and 256 entries the
    // indices start at 18 + 1024 = 1042. Testing indexStart against size first keeps the
    // subtraction below from wrapping.
    const size_t mapStart = 18 + idLength;
    const size_t indexStart = mapStart + mapLength * 4;
    // Every count is checked against the data before anything is read.
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide || indexStart > size ||
        size - indexStart < size_t(width) * size_t(height))
        return false;
    if (CreateFromPixels(width, height, 32, 0, nullptr) != 0)
        return false;
    StImageLocker locker(this);
    if (!locker.IsLocked())
        return false;
    // The colour map is read into a copy; the caller's data is never written.
    std::vector<uint32_t> map(mapLength);
    bool anyAlpha = false;
    for (size_t i = 0; i < mapLength; ++i) {
        const uint8_t* e = b + mapStart + 4 * i;
        // Entries are stored blue, green, red, alpha, so the lowest byte first gives a 32-bit ARGB
        // value.
        map[i] = uint32_t(e[0]) | uint32_t(e[1]) << 8 | uint32_t(e[2]) << 16 | uint32_t(e[3]) << 24;
        anyAlpha = anyAlpha || e[3] != 0;
    }
    // A map whose alpha bytes are all 0 carries no transparency, so it is made opaque; taken
    // literally, the picture would be invisible. One non-zero alpha is enough to keep the map as
    // stored.
    if (!anyAlpha)
        for (uint32_t& entry : map)
            entry |= 0xFF000000u;
    const uint8_t* indices = b + indexStart;
    for (int row = 0; row < height; ++row) {
        const uint32_t y = uint32_t(height - 1 - row); // stored bottom row first
        for (int x = 0; x < width; ++x) {
            const uint8_t index = indices[size_t(row) * width + x];
            // An index past the end of the map gives a fully transparent pixel instead of a read
            // outside it.
            fCurrentBuffer->SetPixel(uint32_t(x), y, index < map.size() ? map[index] : 0);
        }
    }
    fCodecType = CString("tga ");
    UpdateFromPixMap();
    return true;
}

namespace {

// Names the format by its signature. Whatever matches none is called TGA, so the answer means
// something only once decoding has worked; ImportWithImporter stores it after that check. Empty
// data is fine, as the size is tested before any byte is read.
CString CodecForData(const uint8_t* b, size_t size)
{
    if (size >= 3 && b[0] == 0xFF && b[1] == 0xD8)
        return CString("jpeg");
    if (size >= 8 && std::memcmp(b, "\x89PNG", 4) == 0)
        return CString("png ");
    if (size >= 3 && std::memcmp(b, "GIF", 3) == 0)
        return CString("gif ");
    if (size >= 2 && b[0] == 'B' && b[1] == 'M')
        return CString("WRLE");
    return CString("tga ");
}

uint32_t BE16(const uint8_t* p) { return uint32_t(p[0]) << 8 | p[1]; }
uint32_t LE16(const uint8_t* p) { return uint32_t(p[1]) << 8 | p[0]; }
uint32_t BE32(const uint8_t* p) { return BE16(p) << 16 | BE16(p + 2); }
uint32_t LE32(const uint8_t* p) { return LE16(p + 2) << 16 | LE16(p); }

// The size the data's header declares; false when it says none the reader can find.
bool DeclaredSize(const uint8_t* b, size_t size, uint64_t& width, uint64_t& height)
{
    if (size >= 24 && std::memcmp(b, "\x89PNG", 4) == 0) {
        // Width and height follow the 8-byte signature and the length and name of the first chunk,
        // 4 bytes each.
        width = BE32(b + 16);
        height = BE32(b + 20);
        return true;
    }
    if (size >= 26 && b[0] == 'B' && b[1] == 'M') {
        // A negative BMP height marks rows stored from the top. It is negated in 64 bits because
        // the lowest 32-bit value has no positive counterpart in 32.
        const int32_t h = int32_t(LE32(b + 22));
        width = LE32(b + 18);
        height = h < 0 ? uint64_t(-int64_t(h)) : uint64_t(h);
        return true;
    }
    if (size >= 10 && std::memcmp(b, "GIF", 3) == 0) {
        width = LE16(b + 6);
        height = LE16(b + 8);
        return true;
    }
    if (size >= 4 && b[0] == 0xFF && b[1] == 0xD8) {
        size_t at = 2;
        // Walks the segments up to the frame header. A segment is a 2-byte marker and a length
        // that counts itself, so an APP0 of length 16 at offset 2 leads to 2 + 2 + 16 = 20. Each
        // step advances by at least 2, so the loop ends, and the 9-byte test covers the furthest
        // byte read.
        while (at + 9 <= size && b[at] == 0xFF) {
            const uint8_t marker = b[at + 1];
            // C4, C8 and CC lie in the range of the frame headers but are not frame headers, so
            // they are stepped over.
            if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
                height = BE16(b + at + 5);
                width = BE16(b + at + 7);
                return true;
            }
            at += 2 + BE16(b + at + 2);
        }
        return false;
    }
    if (size >= 18) { // TGA
        width = LE16(b + 12);
        height = LE16(b + 14);
        return true;
    }
    return false;
}

// Pictures past what a frame can hold are refused before any decoder sees
// them, so a header that lies about its size cannot make one allocate.
constexpr uint64_t kMaxPixels = uint64_t(64) << 20;

bool AcceptableSize(const uint8_t* b, size_t size)
{
    uint64_t width = 0, height = 0;
    // Data that declares no size is let through and left for the decoder to judge.
    if (!DeclaredSize(b, size, width, height))
        return true;
    // The sides are tested first, so the product cannot overflow. 8192 by 8192 is just allowed;
    // 10000 by 10000 has acceptable sides but too many pixels.
    return width <= uint64_t(kMaxSide) && height <= uint64_t(kMaxSide) && width * height <= kMaxPixels;
}

// Decodes every image of the data; an empty list when it is not an image.
std::vector<SDL_Surface*> Decode(const void* data, size_t size, const std::string& extension)
{
    std::vector<SDL_Surface*> frames;
    // SDL takes the size as an int, hence the upper limit.
    if (!data || size == 0 || size > 0x7FFFFFFF || !AcceptableSize(static_cast<const uint8_t*>(data), size))
        return frames;
    const auto* b = static_cast<const uint8_t*>(data);
    if (size >= 3 && std::memcmp(b, "GIF", 3) == 0) {
        SDL_RWops* rw = SDL_RWFromConstMem(data, int(size));
        // The 1 makes the loader close rw, also when it fails, so nothing here has to free it.
        if (IMG_Animation* animation = rw ? IMG_LoadAnimation_RW(rw, 1) : nullptr) {
            for (int i = 0; i < animation->count; ++i)
                frames.push_back(SDL_ConvertSurfaceFormat(animation->frames[i], SDL_PIXELFORMAT_ARGB8888, 0));
            IMG_FreeAnimation(animation);
            // One frame that could not be converted discards the whole animation; the data is then
            // tried again below as a single picture.
            if (std::find(frames.begin(), frames.end(), nullptr) == frames.end() && !frames.empty())
                return frames;
            for (SDL_Surface* f : frames)
                SDL_FreeSurface(f);
            frames.clear();
        }
    }
    SDL_RWops* rw = SDL_RWFromConstMem(data, int(size));
    if (!rw)
        return frames;
    const std::string type = extension.size() > 1 ? extension.substr(1) : std::string();
    // The type is given for TGA because SDL_image cannot recognise it from its contents. The
    // comparison is in lower case, so callers pass a lower-case extension.
    SDL_Surface* surface = type == "tga" ? IMG_LoadTyped_RW(rw, 1, "TGA") : IMG_Load_RW(rw, 1);
    if (surface)
        frames.push_back(surface);
    return frames;
}

// False means the file could not be opened. An empty file gives true and no bytes, which Decode
// then turns into an empty list.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

} // namespace

// Takes over the surfaces in frames and turns them into image frames. The description (natural
// size, depth, codec) is filled in first, so with readPixels false the caller learns about the
// picture without any frame being made.
OSErr CImage::ImportWithImporter(std::vector<SDL_Surface*>& frames, const CString& codec, bool readPixels,
                                 short depth, int width, int height, bool fit, int rotation)
{
    // Frees the surfaces on each way out, including the early error returns. The caller's vector
    // still holds the old pointers afterwards and must not be used again.
    struct Free {
        std::vector<SDL_Surface*>& list;
        ~Free()
        {
            for (SDL_Surface* s : list)
                SDL_FreeSurface(s);
        }
    } freeFrames{frames};
    if (frames.empty() || !frames[0] || frames[0]->w <= 0 || frames[0]->h <= 0 || frames[0]->w > kMaxSide ||
        frames[0]->h > kMaxSide)
        return kImageBadDataErr;
    const int naturalWidth = frames[0]->w, naturalHeight = frames[0]->h;
    fNaturalBounds = CRect(0, 0, SInt16(naturalWidth), SInt16(naturalHeight));
    fCodecType = codec;
    const int sourceDepth = frames[0]->format->BitsPerPixel;
    fNaturalDepth = short(sourceDepth);
    // A row's bits are rounded up to whole bytes: 10 pixels at 1 bit take (10 + 7) / 8 = 2 bytes.
    fPixelByteCount = uint32_t((naturalWidth * sourceDepth + 7) / 8) * uint32_t(naturalHeight);
    // Depth 0 lets the picture decide: 16 bits stay 16, and everything else, palettes included,
    // becomes 32.
    if (depth == 0)
        depth = sourceDepth == 16 ? 16 : 32;
    fDepth = depth;
    if (!readPixels)
        return 0;
    Layout layout;
    if (!LayoutForDepth(depth, layout))
        return kImageDepthErr;

    if (width == 0)
        width = naturalWidth;
    if (height == 0)
        height = naturalHeight;
    if (fit) {
        CRect fitted(0, 0, SInt16(naturalWidth), SInt16(naturalHeight));
        fitted.FitInside(SInt16(width), SInt16(height));
        width = fitted.Width();
        height = fitted.Height();
    }
    // A quarter turn swaps the sides: 40 by 20 becomes 20 by 40.
    const bool quarter = rotation == 90 || rotation == 270;
    const int targetWidth = quarter ? height : width, targetHeight = quarter ? width : height;

    const CRect natural = fNaturalBounds;
    const CString keptCodec = fCodecType;
    AllocateFrames(uint32_t(frames.size()));
    fNaturalBounds = natural;
    fCodecType = keptCodec;
    OSErr result = 0;
    for (uint32_t i = 0; i < frames.size(); ++i) {
        SelectFrame(i);
        SDL_Surface* argb = frames[i] ? SDL_ConvertSurfaceFormat(frames[i], SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
        if (!argb) {
            result = kImageBadDataErr;
            continue;
        }
        result = CreateFromPixels(targetWidth, targetHeight, depth, 0, nullptr);
        if (result == 0) {
            CImageBuffer decoded(uint32_t(argb->w), uint32_t(argb->h), kPixelFormatARGB32, uint32_t(argb->pitch),
                                 argb->pixels);
            // Drawn at natural size: a different requested size crops or pads.
            for (int y = 0; y < targetHeight; ++y)
                for (int x = 0; x < targetWidth; ++x) {
                    // The loop runs over the target and asks which source pixel belongs there, so
                    // no target pixel is missed. At 90 with a 40 by 20 source, target (19, 0)
                    // reads source (0, 0): the top left corner moves to the top right, a clockwise
                    // turn. Angles other than 90, 180 and 270 leave the picture unturned.
                    int sx = x, sy = y;
                    if (rotation == 90) {
                        sx = y;
                        sy = targetWidth - 1 - x;
                    } else if (rotation == 180) {
                        sx = targetWidth - 1 - x;
                        sy = targetHeight - 1 - y;
                    } else if (rotation == 270) {
                        sx = targetHeight - 1 - y;
                        sy = x;
                    }
                    // Target pixels that have no source pixel keep what CreateFromPixels put
                    // there.
                    if (sx < argb->w && sy < argb->h && sx >= 0 && sy >= 0)
                        fCurrentBuffer->SetPixel(uint32_t(x), uint32_t(y), decoded.GetPixel(uint32_t(sx), uint32_t(sy)));
                }
        }
        SDL_FreeSurface(argb);
    }
    SelectFrame(0);
    if (result != 0)
        DisposeGWorld();
    else {
        fPixelBounds = CRect(0, 0, SInt16(targetWidth), SInt16(targetHeight));
        fRowBytes = int(fCurrentGWorld->rowBytes);
    }
    return result;
}

// Reads the whole file and decodes it by contents, with the extension as a hint for TGA. A width,
// height or depth of 0 means the picture's own.
OSErr CImage::ImportFromFile(const std::string& path, bool readPixels, int width, int height, bool fit, int rotation,
                             short depth)
{
    DisposeGWorld();
    Reset();
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, bytes))
        return kImageFileNotFoundErr;
    std::string extension = std::filesystem::path(path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return std::tolower(c); });
    // The colour-mapped reader gets the first try. What it accepts comes in at natural size and 32
    // bits; what it refuses goes on to the general decoder.
    if (extension == ".tga" && readPixels && ImportTGA(bytes.data(), bytes.size()))
        return 0;
    std::vector<SDL_Surface*> frames = Decode(bytes.data(), bytes.size(), extension);
    return ImportWithImporter(frames, CodecForData(bytes.data(), bytes.size()), readPixels, depth, width, height,
                              fit, rotation);
}

OSErr CImage::ImportFromResource(OSType type, int16_t id, bool readPixels, int width, int height, bool fit,
                                 int rotation, short depth)
{
    DisposeGWorld();
    Reset();
    // The shared pointer is held to the end of the method, which keeps the bytes alive while they
    // are decoded.
    const std::shared_ptr<const host::rsrc::Resource> resource = host::rsrc::GetResource(type, id);
    if (!resource)
        return kImageResNotFoundErr;
    if (type == FourCharCodeOf("PICT") && rotation == 0)
        return ImportFromPicture(&resource->data);
    const std::vector<uint8_t>& bytes = resource->data;
    std::string extension;
    // A resource has no file name to take an extension from, so it is guessed from the data.
    GuessExtension(bytes.data(), bytes.size(), extension);
    std::vector<SDL_Surface*> frames = Decode(bytes.data(), bytes.size(), extension);
    return ImportWithImporter(frames, CodecForData(bytes.data(), bytes.size()), readPixels, depth, width, height,
                              fit, rotation);
}

// Checks the picture's header and draws nothing: a sound picture ends in kImageNoImporterErr, a
// damaged one in kImageBadDataErr, so the caller can tell the two apart.
OSErr CImage::ImportFromPicture(const std::vector<uint8_t>* picture)
{
    DisposeGWorld();
    if (!picture)
        return kImageMemFullErr;
    // The picture's size word and its frame rectangle (top, left, bottom,
    // right, big-endian) open every picture.
    const std::vector<uint8_t>& p = *picture;
    if (p.size() < 10)
        return kImageBadDataErr;
    // The value is signed, as frame coordinates may be negative: 0xFFF6 is -10.
    auto word = [&p](size_t at) { return int16_t(uint16_t(p[at] << 8 | p[at + 1])); };
    if (word(6) <= word(2) || word(8) <= word(4))
        return kImageBadDataErr;
    return kImageNoImporterErr;
}

// name is an extension with its dot, such as ".tga", in either case; Decode drops the first
// character without looking at it. An empty name has the extension guessed from the data.
OSErr CImage::ImportFromMemory(const void* data, size_t size, const std::string& name)
{
    std::string extension = name;
    if (extension.empty())
        GuessExtension(data, size, extension);
    std::string lower = extension;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (lower == ".tga" && ImportTGA(data, size))
        return 0;
    DisposeGWorld();
    Reset();
    if (!data || size == 0)
        return kImageMemFullErr;
    std::vector<SDL_Surface*> frames = Decode(data, size, lower);
    return ImportWithImporter(frames, CodecForData(static_cast<const uint8_t*>(data), size), true, 0, 0, 0, false,
                              0);
}

namespace {

void PutLE16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void PutLE32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

struct ExifField {
    uint16_t tag;
    std::string text;
};

// An Exif APP1 body: "Exif\0\0" and a little-endian TIFF block with one IFD of ASCII fields.
std::vector<uint8_t> BuildExif(std::vector<ExifField> fields)
{
    // TIFF wants the entries of a directory in ascending tag order, so the caller may add fields
    // in any order.
    std::sort(fields.begin(), fields.end(), [](const ExifField& a, const ExifField& b) { return a.tag < b.tag; });
    for (ExifField& f : fields)
        if (f.text.size() > 8000)
            f.text.resize(8000); // the whole segment must stay under 64 KiB
    std::vector<uint8_t> out = {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0};
    PutLE32(out, 8);
    PutLE16(out, uint16_t(fields.size()));
    // Offsets count from the "II", not from the start of out, which has 6 bytes before it. Header,
    // entry count, 12 bytes an entry and the closing link come first: two fields give 8 + 2 + 24 +
    // 4 = 38.
    uint32_t dataOffset = 8 + 2 + uint32_t(fields.size()) * 12 + 4;
    std::vector<uint8_t> data;
    for (const ExifField& f : fields) {
        const uint32_t count = uint32_t(f.text.size() + 1);
        PutLE16(out, f.tag);
        PutLE16(out, 2); // ASCII
        PutLE32(out, count);
        // A value of up to 4 bytes, terminator included, sits in the entry itself where an offset
        // would be: "abc" fits, "abcd" does not.
        if (count <= 4) {
            uint8_t inline4[4] = {0, 0, 0, 0};
            std::memcpy(inline4, f.text.data(), f.text.size());
            out.insert(out.end(), inline4, inline4 + 4);
        } else {
            PutLE32(out, dataOffset + uint32_t(data.size()));
            data.insert(data.end(), f.text.begin(), f.text.end());
            data.push_back(0);
            // Padding to an even length keeps the next offset even, as TIFF requires; the pad byte
            // is not part of count.
            if (data.size() & 1)
                data.push_back(0);
        }
    }
    // A zero link says that no further directory follows.
    PutLE32(out, 0);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// Writes the pixels as RGB without their alpha; exif may be null. On a compression error it
// returns false and removes the partly written file.
bool WriteJPEG(const std::string& path, const CImageBuffer& pixels, int quality, const std::vector<uint8_t>* exif)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    // The error handler must be in place before jpeg_create_compress, which may already report
    // through it.
    cinfo.err = jpeg_std_error(&jerr);
    jerr.error_exit = [](j_common_ptr info) {
        // Abort the compression without leaving the process.
        (*info->err->output_message)(info);
        throw std::runtime_error("jpeg");
    };
    bool ok = true;
    try {
        jpeg_create_compress(&cinfo);
        jpeg_stdio_dest(&cinfo, file);
        cinfo.image_width = pixels.GetWidth();
        cinfo.image_height = pixels.GetHeight();
        cinfo.input_components = 3;
        cinfo.in_color_space = JCS_RGB;
        jpeg_set_defaults(&cinfo);
        jpeg_set_quality(&cinfo, quality, TRUE);
        jpeg_start_compress(&cinfo, TRUE);
        // libjpeg accepts extra markers between the start of compression and the first row, so the
        // Exif block has to go here.
        if (exif)
            jpeg_write_marker(&cinfo, JPEG_APP0 + 1, exif->data(), unsigned(exif->size()));
        std::vector<uint32_t> argb(pixels.GetWidth());
        std::vector<uint8_t> rgb(size_t(pixels.GetWidth()) * 3);
        for (uint32_t y = 0; y < pixels.GetHeight(); ++y) {
            // Each row is brought to 32-bit ARGB first, so frames of other depths go through the
            // same packing: 0xFF112233 becomes 0x11, 0x22, 0x33.
            CImageBuffer::ReadPixels(pixels.GetPixelAddress(0, y), pixels.GetPixelFormat(), pixels.GetWidth(),
                                     argb.data());
            for (uint32_t x = 0; x < pixels.GetWidth(); ++x) {
                rgb[3 * x] = uint8_t(argb[x] >> 16);
                rgb[3 * x + 1] = uint8_t(argb[x] >> 8);
                rgb[3 * x + 2] = uint8_t(argb[x]);
            }
            JSAMPROW row = rgb.data();
            jpeg_write_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_compress(&cinfo);
    } catch (const std::runtime_error&) {
        ok = false;
    }
    jpeg_destroy_compress(&cinfo);
    std::fclose(file);
    if (!ok)
        std::remove(path.c_str());
    return ok;
}

// Tries the plain name and then adds " 1", " 2" and so on while the file exists. An error during
// the test counts as not existing, and the write that follows then shows the problem.
std::string UniqueName(const std::filesystem::path& folder, const std::string& base, const std::string& extension)
{
    std::error_code ec;
    std::filesystem::path candidate = folder / (base + extension);
    for (long n = 1; std::filesystem::exists(candidate, ec) && n < 100000; ++n) {
        const std::string suffix = std::string(" ").append(std::to_string(n));
        std::string stem = base;
        // Numbered names are kept to 31 bytes by shortening the stem, never the number: " 12" and
        // ".jpg" leave 31 - 3 - 4 = 24 for it.
        const size_t limit = 31 > suffix.size() + extension.size() ? 31 - suffix.size() - extension.size() : 0;
        if (stem.size() > limit)
            stem.resize(limit);
        candidate = folder / (stem + suffix + extension);
    }
    return candidate.string();
}

} // namespace

OSErr CImage::ExportToFile(const std::string& path, OSType fileType, OSType, uint32_t quality)
{
    if (!fCurrentGWorld || !fCurrentBuffer || !fCurrentBuffer->IsAccessible())
        return kImageParamErr;
    StImageLocker locker(this);
    if (fileType == kImageFileTypeJPEG) {
        // Maps a quality of 0 to 1023 onto 1 to 100: 512 gives 50, 1023 and above give 100, and 0
        // is raised to 1 below.
        const int q = int(std::min<uint32_t>(quality, 1023) * 100 / 1023);
        return WriteJPEG(path, *fCurrentBuffer, std::max(q, 1), nullptr) ? 0 : OSErr(-36);
    }
    if (fileType != kImageFileTypePNG)
        return kImageNoExporterErr;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, GetWidth(), GetHeight(), 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface)
        return kImageMemFullErr;
    // out describes the surface's own memory, so the copy below fills the surface and brings
    // frames of any depth to the 32-bit layout being saved.
    CImageBuffer out(uint32_t(surface->w), uint32_t(surface->h), kPixelFormatARGB32, uint32_t(surface->pitch),
                     surface->pixels);
    CImageFilter().Resample(kImageFilterCopy, *fCurrentBuffer, CGRectMake(0, 0, float(GetWidth()), float(GetHeight())),
                            out, CGRectMake(0, 0, float(GetWidth()), float(GetHeight())));
    const int saved = IMG_SavePNG(surface, path.c_str());
    SDL_FreeSurface(surface);
    return saved == 0 ? 0 : OSErr(-36);
}

void CImage::SetExportFolder(const std::string& posixPath)
{
    ExportFolder() = posixPath;
}

std::string CImage::GetExportFolder()
{
    return ExportFolder();
}

// Saves the selected frame in the export folder under a name not yet taken and returns the path,
// or an empty string on failure. Empty texts are left out of the Exif data, and an empty name
// becomes "Picture".
std::string CImage::SaveJPEG(const CString& name, const CString& documentName, const CString& description,
                             const CString& copyright, const CString& software)
{
    if (!fCurrentBuffer || !fCurrentBuffer->IsAccessible())
        return std::string();
    std::error_code ec;
    const std::filesystem::path folder = ExportFolder();
    // Failure is not tested here; without the folder WriteJPEG cannot open the file and the result
    // is empty.
    std::filesystem::create_directories(folder, ec);
    const std::string base = name.IsEmpty() ? std::string("Picture") : std::string(name.GetUTF8());
    // The name becomes one leaf inside the folder, whatever it holds.
    std::string leaf = base;
    // Done before the path is built, so "a/b" becomes the file "a:b.jpg" and not b.jpg in a folder
    // a.
    std::replace(leaf.begin(), leaf.end(), '/', ':');
    const std::string path = UniqueName(folder, leaf, ".jpg");

    std::vector<ExifField> fields;
    auto add = [&fields](uint16_t tag, const CString& text) {
        if (!text.IsEmpty())
            fields.push_back({tag, text.GetUTF8()});
    };
    add(0x010D, documentName);
    add(0x010E, description);
    add(0x8298, copyright);
    add(0x0131, software);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    // Exif dates have this fixed form of 19 characters, with colons in the date as well.
    std::snprintf(stamp, sizeof stamp, "%04u:%02u:%02u %02u:%02u:%02u", unsigned(local.tm_year + 1900),
                  unsigned(local.tm_mon + 1), unsigned(local.tm_mday), unsigned(local.tm_hour), unsigned(local.tm_min),
                  unsigned(local.tm_sec));
    fields.push_back({0x0132, stamp});
    const std::vector<uint8_t> exif = BuildExif(fields);
    StImageLocker locker(this);
    return WriteJPEG(path, *fCurrentBuffer, 95, &exif) ? path : std::string();
}
