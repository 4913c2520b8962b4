#pragma once

#include "platform/foundation/strings/CString.h"

#include <cstdint>

class CDisplayRef;

// Renderer class code: vendor in the low byte (1 NVIDIA, 2 ATI or unknown,
// 3 Intel), the chip at bit 20 for NVIDIA and at bit 8 otherwise.
uint32_t GLGetRendererClass(const CString& renderer);
uint32_t GLGetDisplayRendererClass(const CDisplayRef& display);
uint32_t GetRendererID(const CDisplayRef& display);
bool GLIsATIClassRenderer(const CDisplayRef& display);
// The quirk for a class code and system version (BCD); false above index 7.
bool GLRendererClassHasQuirk(uint32_t rendererClass, uint32_t systemVersion, unsigned index);
bool GLHasRendererQuirk(unsigned index);
// Mode 0 any method, 1 ARB multisampling, 2 the vendor parameter.
bool GLIsAntialiasingSupported(const CDisplayRef& display, int mode);
// The same question as the display manager asks it (index 0 to 2).
bool DisplaySupportsGLFeature(const CDisplayRef& display, uint32_t index);
