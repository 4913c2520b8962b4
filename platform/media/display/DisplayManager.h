#pragma once

#include <cstdint>
#include <string>

// The screen device of a display, as the display manager resolves it.
using GDHandle = struct OpaqueGDevice*;

// A reference to one display: its device (null when the display is absent)
// and its display ID (0 for none).
class CDisplayRef {
public:
    CDisplayRef() = default;
    CDisplayRef(GDHandle device, uint32_t displayID) : device_(device), displayID_(displayID) {}
    CDisplayRef(const CDisplayRef&) = default;
    CDisplayRef& operator=(const CDisplayRef&) = default;
    virtual ~CDisplayRef() = default;

    uint32_t GetDisplayID() const { return displayID_; }
    GDHandle GetGDevice() const { return device_; }
    bool IsValid() const { return device_ != nullptr; }
    bool IsInvalid() const { return device_ == nullptr; }
    bool operator==(const CDisplayRef& other) const { return displayID_ == other.displayID_; }

private:
    GDHandle device_ = nullptr;
    uint32_t displayID_ = 0;
};

// What the display manager knows of a display's graphics card.
struct DisplayGPUInfo {
    std::string name = "unknown";
    std::string model = "unknown";
    uint32_t vendorID = 0;
    uint32_t deviceID = 0;
    uint32_t revisionID = 0;
    uint32_t subsystemID = 0;
};

// The display the game uses; an empty reference when there is none.
CDisplayRef GetCurrentDisplay();
// True while the game's display is switched to a full-screen mode.
bool IsDisplayFullScreen();
// Bytes of video and of texture memory of the display's accelerated renderer; 0 when unknown.
uint32_t GetDisplayVideoMemory(const CDisplayRef& display);
uint32_t GetDisplayTextureMemory(const CDisplayRef& display);
// Fills the record from the display's graphics card; leaves it preset when unknown.
void GetDisplayGPUInfo(const CDisplayRef& display, DisplayGPUInfo& info);
