#pragma once

#include "Tevra/Source/Direct3D/D3D9Types.h"
#include "Tevra/Source/Direct3D/TvrFormat.h"
#include "platform/media/display/DisplayManager.h"

#include <cstdint>
#include <vector>

// The routines behind the factory's adapter queries. The adapter is always
// the display the game uses; the adapter arguments select nothing.
namespace Tevra {

void FillAdapterIdentifier(char* driver, size_t driverSize, char* description, size_t descriptionSize,
                           char* deviceName, size_t deviceNameSize, DWORD* vendorID, DWORD* deviceID,
                           DWORD* revision, DWORD* subSysID, int64_t* driverVersion);
// Appends the display layer's modes of the filter's depth (every mode for
// D3DFMT_UNKNOWN); the number of modes the display layer reports.
uint32_t ListDisplayModes(UINT adapter, D3DFORMAT filter, std::vector<DisplayModeRecord>& list);
uint32_t GetDisplayModeCount(UINT adapter, D3DFORMAT filter);
// 0, or -50 when the index is not below the count; index 0xFFFFFFFF is the
// current mode whatever the filter, with the display layer's status.
int32_t GetListedDisplayMode(UINT adapter, uint32_t index, D3DFORMAT filter, DisplayModeRecord* out);
// Index 0-19 of the supported texture formats (two entries are 0).
bool GetSupportedTextureFormat(uint32_t index, TvrFormat* format);
// Whether a texture format is supported: an entry of the list other than 0.
bool IsSupportedTextureFormat(TvrFormat format);
// The depth and render-target test. The unknown format is never accepted.
bool IsDepthFormatSupported(TvrFormat format);

} // namespace Tevra
