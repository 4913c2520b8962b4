/*
 * Answers adapter questions from the current display, the display layer's mode list and a fixed
 * table of texture formats. The mode count and the lookup by index both rebuild their list through
 * ListDisplayModes, so an index belongs to the filter it was counted with. Nothing is cached
 * between calls, so a change in the display layer's modes can shift the indexes. The depth test
 * combines a configuration value with the amount of video memory.
 */
#include "Tevra/Source/Direct3D/TvrAdapter.h"

#include "Tevra/Source/Direct3D/OpenGLUtil.h"
#include "Tevra/Source/Direct3D/TvrSettings.h"

#include <algorithm>
#include <cstring>

namespace Tevra {

namespace {

// Indexes 6 and 7 hold 0 yet are read successfully, so a caller walking the list must not take 0
// as its end.
constexpr TvrFormat kSupportedTextureFormats[20] = {
    6, 5, 8, 7, 3, 2, 0, 0, 36, 38, 40, 24, 10, 60, 58, 53, 16, 17, 44, 47,
};

// At most size bytes; no terminator when the text fills the buffer.
void CopyText(char* out, size_t size, const char* text)
{
    if (!out || !size)
        return;
    // The added 1 takes the terminator along: "HAL" fills 4 bytes, or 3 without it in a 3-byte
    // buffer.
    const size_t length = std::min(std::strlen(text) + 1, size);
    std::memcpy(out, text, length);
}

} // namespace

void FillAdapterIdentifier(char* driver, size_t driverSize, char* description, size_t descriptionSize,
                           char* deviceName, size_t deviceNameSize, DWORD* vendorID, DWORD* deviceID,
                           DWORD* revision, DWORD* subSysID, int64_t* driverVersion)
{
    DisplayGPUInfo info;
    GetDisplayGPUInfo(GetCurrentDisplay(), info);
    CopyText(driver, driverSize, "HAL");
    CopyText(description, descriptionSize, "Accelerator Name");
    CopyText(deviceName, deviceNameSize, info.name.c_str());
    if (vendorID)
        *vendorID = info.vendorID;
    if (deviceID)
        *deviceID = info.deviceID;
    if (revision)
        *revision = info.revisionID;
    if (subSysID)
        *subSysID = info.subsystemID;
    if (driverVersion) {
        const unsigned version = GLGetVersion();
        // Bits 8-15 become the upper word and bits 4-7 the lower: 0x0210 gives 0x00020001. The low
        // half of the result keeps the caller's value, so the caller must set it beforehand.
        const uint64_t high = (uint64_t((version >> 8) & 0xFF) << 16) | ((version >> 4) & 0xF);
        *driverVersion = int64_t((high << 32) | (uint64_t(*driverVersion) & 0xFFFFFFFFu));
    }
}

uint32_t ListDisplayModes(UINT, D3DFORMAT filter, std::vector<DisplayModeRecord>& list)
{
    const int32_t bits = int32_t(TvrFormatBytesPerPixel(TvrFormatFromD3D(filter)) * 8);
    const uint32_t count = DisplayLayerGetModeCount();
    for (uint32_t i = 0; i < count; ++i) {
        DisplayModeRecord record;
        // A mode that cannot be read is skipped but still counted in the return value, which is
        // why GetDisplayModeCount uses the list's size.
        if (!DisplayLayerGetMode(i, record))
            continue;
        if (filter == D3DFMT_UNKNOWN || record.depth == bits)
            list.push_back(record);
    }
    return count;
}

uint32_t GetDisplayModeCount(UINT adapter, D3DFORMAT filter)
{
    std::vector<DisplayModeRecord> list;
    ListDisplayModes(adapter, filter, list);
    return uint32_t(list.size());
}

int32_t GetListedDisplayMode(UINT adapter, uint32_t index, D3DFORMAT filter, DisplayModeRecord* out)
{
    if (!out)
        return -50;
    // Tested before the range check, which would refuse this index.
    if (index == 0xFFFFFFFFu)
        return DisplayLayerGetCurrentMode(*out);
    std::vector<DisplayModeRecord> list;
    ListDisplayModes(adapter, filter, list);
    if (index >= list.size())
        return -50;
    *out = list[index];
    return 0;
}

bool GetSupportedTextureFormat(uint32_t index, TvrFormat* format)
{
    if (index >= 20)
        return false;
    if (format)
        *format = kSupportedTextureFormats[index];
    return true;
}

bool IsSupportedTextureFormat(TvrFormat format)
{
    if (format == kTvrFormatUnknown)
        return false;
    TvrFormat entry = 0;
    for (uint32_t i = 0; GetSupportedTextureFormat(i, &entry); ++i)
        if (entry == format)
            return true;
    return false;
}

bool IsDepthFormatSupported(TvrFormat format)
{
    if (format == kTvrFormatUnknown)
        return false;
    uint32_t forced = 0;
    // A forced depth only adds an acceptance: 24 admits D24X8 on a small display, while other
    // formats go on to the memory test.
    if (TvrReadConfigDWORD("ForceZDepth", &forced)) {
        if ((forced == 32 && format == kTvrFormatD32) || (forced == 24 && format == kTvrFormatD24X8) ||
            (forced == 16 && format == kTvrFormatD16))
            return true;
    }
    // From 12 MB (0xC00000) up, any format but the unknown one passes; below that, D16 alone does.
    if (GetDisplayVideoMemory(GetCurrentDisplay()) > 0xBFFFFFu)
        return true;
    return format == kTvrFormatD16;
}

} // namespace Tevra
