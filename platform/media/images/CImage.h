#pragma once

#include "host/qd/CGGeometry.h"
#include "host/qd/QuickDraw.h"
#include "platform/media/images/CoreGraphics.h"
#include "platform/foundation/strings/CData.h"
#include "platform/foundation/strings/CString.h"
#include "platform/foundation/system/CRect.h"
#include "platform/media/images/CImageBuffer.h"

#include <cstdint>
#include <string>
#include <vector>

// Status codes of the image class.
inline constexpr OSErr kImageDepthErr = -157;     // depth other than 8, 16 or 32
inline constexpr OSErr kImageMemFullErr = -108;   // no memory for pixels or data
inline constexpr OSErr kImageResNotFoundErr = -192;
inline constexpr OSErr kImageParamErr = -50;
inline constexpr OSErr kImageFileNotFoundErr = -43;
inline constexpr OSErr kImageBadDataErr = -8969;   // not an image, truncated or lying about its size
inline constexpr OSErr kImageNoExporterErr = -2003; // no exporter for the file type
inline constexpr OSErr kImageNoImporterErr = -2003; // no importer for the data

// File types of the exporters.
inline constexpr OSType kImageFileTypePNG = FourCharCodeOf("PNGf");
inline constexpr OSType kImageFileTypeJPEG = FourCharCodeOf("JPEG");

// The platform's picture: one or more frames, each a pixel world over memory
// the image owns, described by an image buffer. Depth 8 is grey (buffer
// format 2), 16 is 1-5-5-5 (format 7), 32 is B, G, R, A (format 11).
class CImage {
public:
    // Callers make an empty image with (0, 0, 32, 1).
    CImage(int width, int height, short depth, int frameCount);
    virtual ~CImage();
    CImage(const CImage&) = delete;
    CImage& operator=(const CImage&) = delete;

    virtual OSErr CopyFromPort(CGrafPtr port);
    // Empty rectangles: the source's bounds for the size, the size for the
    // source rectangle and destination.
    virtual void CopyFrom(const CImage& source, const Rect* size, const Rect* destination, const Rect* sourceRect);
    // Imports an image file (PNG, JPEG, BMP, GIF, TGA); with readPixels false
    // only the natural size, depth and codec type are read.
    virtual OSErr ImportFromFile(const std::string& path, bool readPixels = true, int width = 0, int height = 0,
                                 bool fit = false, int rotation = 0, short depth = 0);
    // Imports a resource of the open resource files the same way; -192 when
    // there is none. A 'PICT' at rotation 0 goes to ImportFromPicture.
    virtual OSErr ImportFromResource(OSType type, int16_t id, bool readPixels = true, int width = 0, int height = 0,
                                     bool fit = false, int rotation = 0, short depth = 0);
    virtual void Reset();
    virtual void UpdateFromPixMap();
    virtual void Clear();
    // PNG ('PNGf') or JPEG ('JPEG'); quality 0 to 1023 (JPEG only).
    virtual OSErr ExportToFile(const std::string& path, OSType fileType, OSType creator = 0, uint32_t quality = 0x300);
    virtual bool LockPixels(bool* wasLocked = nullptr);
    virtual void UnlockPixels();
    virtual GWorldPtr GetGWorld() const;
    virtual CString GetName() const;
    virtual OSErr CreateFromPixels(int width, int height, short depth, int rowBytes, const void* pixels);
    virtual void DisposeGWorld();

    void AllocateFrames(uint32_t count);
    void DisposeFrames();
    OSErr Create(const Rect& bounds, short depth, uint32_t frameCount = 1);
    void SelectFrame(uint32_t index);
    uint32_t GetFrameCount() const { return fFrameCount; }
    uint32_t GetCurrentFrame() const { return fCurrentFrame; }

    int GetWidth() const { return fPixelBounds.Width(); }
    int GetHeight() const { return fPixelBounds.Height(); }
    int GetNaturalWidth() const { return fNaturalBounds.Width(); }
    int GetNaturalHeight() const { return fNaturalBounds.Height(); }
    short GetDepth() const { return fDepth; }
    // Bits per pixel of the decoded file before conversion to the image's depth.
    short GetNaturalDepth() const { return fNaturalDepth; }
    int GetRowBytes() const { return fRowBytes; }
    const CString& GetCodecType() const { return fCodecType; }
    bool IsValid() const { return fPixelBounds.right > fPixelBounds.left && fPixelBounds.bottom > fPixelBounds.top; }
    CImageBuffer* GetImageBuffer() const { return fCurrentBuffer; }

    // Copies the bytes as they are; formats of other than 8, 16 or 32 bits fail with -157.
    OSErr CopyFromBuffer(int width, int height, uint32_t format, int rowBytes, const void* pixels);
    // The name the Direct3D layer uses for the copy above.
    OSErr SetPixels(int width, int height, uint32_t format, int rowBytes, const void* pixels)
    {
        return CopyFromBuffer(width, height, format, rowBytes, pixels);
    }
    // A one-frame image of the buffer's size and depth with its rows copied.
    OSErr CreateFromImageBuffer(const CImageBuffer& buffer);
    OSErr SetFromImageBuffer(const CImageBuffer& buffer) { return CreateFromImageBuffer(buffer); }

    // Uncompressed colour-mapped TGA with a 32-bit colour map.
    bool ImportTGA(const void* data, size_t size);
    OSErr ImportFromMemory(const void* data, size_t size, const std::string& name = std::string());
    // A QuickDraw picture (its bytes; null for none: -108). Pictures are not
    // played back here: a well-formed one answers -2003 (no importer), a
    // malformed one -8969, and the image is left empty.
    OSErr ImportFromPicture(const std::vector<uint8_t>* picture);
    static void GuessExtension(const void* data, size_t size, std::string& extension);

    void Erase();
    void FillWithColour(float red, float green, float blue, float alpha);
    // Draws into the current port; transfer mode 36 leaves out magenta.
    void DrawToPort(const Rect* sourceRect, const Rect& destinationRect, int16_t transferMode);
    void DrawAt(int x, int y, int width, int height, int sourceX, int sourceY);
    // width × height × depth / 8 packed bytes from malloc; the caller frees them.
    void* CopyPixels();
    OSType GetFileType() const;
    // A bitmap context over the frame's pixels; the caller releases it.
    CGContextRef CreateBitmapContext();
    // An image of the frame (or of the rectangle x, y, width, height within
    // it) over the pixel store; the caller releases it.
    CGImageRef CreateCGImage(const CGRect* rect = nullptr);

    static void SetExportFolder(const std::string& posixPath);
    static void SetScreenshotFolder(const std::string& posixPath) { SetExportFolder(posixPath); }
    static std::string GetExportFolder();
    // Writes "<name>.jpg" (a unique variant when taken) into the export
    // folder, at quality 0.95, with the text fields in its Exif record.
    // The path written, empty when nothing was.
    std::string SaveJPEG(const CString& name, const CString& documentName, const CString& description,
                         const CString& copyright, const CString& software);
    std::string ExportScreenshot(const CString& name, const CString& documentName, const CString& description,
                                 const CString& copyright, const CString& software)
    {
        return SaveJPEG(name, documentName, description, copyright, software);
    }

private:
    // The decoded frames stand for the graphics importer.
    OSErr ImportWithImporter(std::vector<struct SDL_Surface*>& frames, const CString& codec, bool readPixels,
                             short depth, int width, int height, bool fit, int rotation);

    std::vector<GWorldPtr> fFrames;
    GWorldPtr fCurrentGWorld = nullptr;
    uint32_t fFrameCount = 0;
    uint32_t fCurrentFrame = 0;
    std::vector<CData*> fPixelStores;
    CData* fCurrentPixels = nullptr;
    std::vector<CImageBuffer*> fBuffers;
    CImageBuffer* fCurrentBuffer = nullptr;
    CRect fNaturalBounds;
    CRect fPixelBounds;
    short fDepth = 0;
    short fNaturalDepth = 0;
    uint32_t fPixelByteCount = 0;
    CString fCodecType;
    int fRowBytes = 0;
};

// Copies pixels between worlds (scaled by nearest neighbour when the
// rectangles differ), clipped to the destination's clip and bounds. Mode 36
// leaves out source pixels equal to the destination's background colour.
void CopyBits(GWorldPtr source, GWorldPtr destination, const Rect* sourceRect, const Rect* destinationRect,
              int16_t mode);
// The buffer that describes a world's pixels.
CImageBuffer DescribeGWorld(GWorldPtr world);
