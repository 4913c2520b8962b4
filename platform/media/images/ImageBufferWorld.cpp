/*
 * Wraps an image buffer's pixels in a QuickDraw world without copying them, so that memory must
 * outlive the world.
 */
#include "platform/media/images/ImageBufferWorld.h"

#include "platform/foundation/system/Geometry.h"
#include "platform/media/images/CImageBuffer.h"

GWorldPtr NewGWorldForImageBuffer(CImageBuffer& buffer)
{
    // Rect coordinates are signed 16-bit, so a longer side would not survive the casts below.
    if (buffer.GetWidth() > 0x7FFF || buffer.GetHeight() > 0x7FFF || buffer.GetRowBytes() > 0x7FFFFFFF)
        return nullptr;
    const Rect bounds{0, 0, SInt16(buffer.GetHeight()), SInt16(buffer.GetWidth())};
    GWorldPtr world = nullptr;
    if (NewGWorldFromPtr(&world, GetGWorldPixelFormat(int(buffer.GetPixelFormat())), &bounds, nullptr, nullptr,
                         kNativeEndianPixMap, buffer.GetBaseAddress(), SInt32(buffer.GetRowBytes())) != 0)
        return nullptr;
    return world;
}
