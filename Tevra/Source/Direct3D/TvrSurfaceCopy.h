#pragma once

#include "Tevra/Source/Direct3D/TvrFormat.h"
#include "host/qd/CGGeometry.h"

#include <cstdint>

// Moving pixels between surfaces and between memory and OpenGL. Rectangles
// are x, y, width, height in pixels; null means the whole surface.
namespace Tevra {

class TvrDirect3DSurface;

bool CopyRect(TvrDirect3DSurface* destination, TvrDirect3DSurface* source, const CGRect* sourceRect,
              const CGRect* destinationRect, uint32_t filter);
bool BlitFramebuffers(TvrDirect3DSurface* destination, TvrDirect3DSurface* source, const CGRect* sourceRect,
                      const CGRect* destinationRect, uint32_t filter);
// Reads a render target's image into its storage, rows top first; the
// storage address, or null for other surfaces.
void* ReadBackRenderTarget(TvrDirect3DSurface* surface);
// Writes a locked render-target surface's storage back to OpenGL.
void FlushToRenderTarget(TvrDirect3DSurface* surface);
bool CopyFromMemory(TvrDirect3DSurface* destination, const void* pixels, uint32_t width, uint32_t height,
                    uint32_t pitch, TvrFormat format, const CGRect* sourceRect, const CGRect* destinationRect,
                    uint32_t filter);
void FillRect(TvrDirect3DSurface* surface, const CGRect* rect, uint8_t red, uint8_t green, uint8_t blue,
              uint8_t alpha);

// Swaps row i with row height - 1 - i.
void FlipRows(void* pixels, uint32_t pitch, uint32_t height);

} // namespace Tevra
