#pragma once

#include "host/qd/QuickDraw.h"
#include "platform/foundation/strings/CString.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CMsgBroadcaster;

// Status codes of the display layer.
inline constexpr OSStatus kDisplayNoModuleErr = -6227;
inline constexpr OSStatus kDisplayNoModeErr = -9083;

// Broadcast messages: full screen suspended and resumed.
inline constexpr UInt32 kMsgDisplaySuspended = FourCharCodeOf("dmsf");
inline constexpr UInt32 kMsgDisplayResumed = FourCharCodeOf("dmrf");

// A reference to one display by ID, with its device resolved again whenever
// the display configuration changed since the last lookup.
class CDisplayRef {
public:
    CDisplayRef();
    CDisplayRef(const CDisplayRef& other);
    explicit CDisplayRef(GDHandle device);
    // A reference with both parts given, as test doubles make them.
    CDisplayRef(GDHandle device, uint32_t displayID);
    CDisplayRef& operator=(const CDisplayRef& other);
    virtual ~CDisplayRef();

    void SetGDevice(GDHandle device);
    uint32_t GetDisplayID() const { return fDisplayID; }
    GDHandle GetGDevice() const;
    bool IsValid() const { return GetGDevice() != nullptr; }
    bool IsNull() const { return GetGDevice() == nullptr; }
    bool IsInvalid() const { return IsNull(); }
    bool IsMainDisplay() const;
    Rect GetRect() const;
    int GetWidth() const;
    int GetHeight() const;
    int GetDepth() const;
    bool operator==(const CDisplayRef& other) const { return fDisplayID == other.fDisplayID; }
    bool operator!=(const CDisplayRef& other) const { return fDisplayID != other.fDisplayID; }

    // The device of a display ID (null when absent) and the reverse.
    static GDHandle DeviceForID(uint32_t displayID);
    static uint32_t IDForDevice(GDHandle device);
    static CDisplayRef MainDisplay();

private:
    void Refresh() const;

    mutable GDHandle fGDevice = nullptr;
    uint32_t fDisplayID = 0;
    mutable uint32_t fStamp = 0;
};

// A mode as requested and selected.
struct DisplayModeSpec {
    uint8_t useCurrentSize = 0;
    uint8_t useCurrentDepth = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t depth = 0;
    uint32_t refresh = 0; // 16.16 fixed point
    uint32_t flags = 0;
};
bool operator==(const DisplayModeSpec& a, const DisplayModeSpec& b);

// A mode as listed.
struct DisplayModeRecord {
    float refresh = 0;
    int32_t height = 0;
    int32_t width = 0;
    int32_t depth = 0;
    uint32_t flags = 0; // bit 0 stretched, bit 1 interlaced
    uint8_t safeForHardware = 0;
    unsigned char name[32] = {0}; // Pascal string
};
bool operator<(const DisplayModeRecord& a, const DisplayModeRecord& b);

struct GammaTable {
    float red[256];
    float green[256];
    float blue[256];
    uint32_t count;
};

// What is known of the graphics adapter.
struct DisplayGPUInfo {
    std::string name = "unknown";
    std::string model = "unknown";
    uint32_t vendorID = 0;
    uint32_t deviceID = 0;
    uint32_t revisionID = 0;
    uint32_t subsystemID = 0;
};
using DisplayAdapterInfo = DisplayGPUInfo;

// A display module: modes, capture, fades and gamma of one display.
class CDMModule {
public:
    CDMModule();
    virtual ~CDMModule();
    CDMModule(const CDMModule&) = delete;
    CDMModule& operator=(const CDMModule&) = delete;

    virtual int32_t GetKind() const = 0;
    virtual OSStatus SwitchToMode(const CDisplayRef& display, int16_t width, int16_t height, int32_t depth,
                                  uint32_t refreshCode, uint8_t captureAll, uint32_t extra) = 0;
    virtual bool IsFullScreen() const { return fFullScreen; }
    virtual void Release(uint8_t flag) = 0;
    virtual void SuspendCapture() {}
    virtual void ResumeCapture() {}
    virtual void Unused() = 0;
    virtual OSStatus Initialise(const CDisplayRef& display) = 0;
    virtual CDisplayRef GetDisplay() const { return fDisplay; }
    virtual void GetSpecForSelection(DisplayModeSpec& spec, uint32_t index, uint32_t depthChoice, uint32_t flags) = 0;
    virtual void FindSelectionForSpec(const DisplayModeSpec& spec, uint32_t* index, uint32_t* depthChoice,
                                      uint32_t* flags) = 0;
    virtual bool HasCapability(uint32_t index);
    virtual uint32_t GetModeCount() const { return uint32_t(fModes.size()); }
    virtual bool GetMode(uint32_t index, DisplayModeRecord& record) const;
    virtual OSStatus GetCurrentMode(DisplayModeRecord& record) = 0;
    virtual void BuildModeList() = 0;
    virtual OSStatus GetGammaTable(const CDisplayRef& display, GammaTable& table) = 0;
    virtual OSStatus SetGammaTable(const CDisplayRef& display, const GammaTable& table) = 0;
    virtual bool CanSwitchApplications() const = 0;
    virtual bool IsCapturedForDrawing() const = 0;
    virtual bool HasSafeModes() const = 0;
    virtual void FadeOut(const RGBColor* colour) = 0;
    virtual void FadeIn() = 0;
    virtual void SetFadeEnabled(bool enabled) { fFadeEnabled = enabled; }
    virtual bool IsFadeEnabled() const { return fFadeEnabled; }
    virtual void SetHandlesMouse(bool handles) { fHandlesMouse = handles; }
    virtual bool HandlesMouse() const { return fHandlesMouse; }
    // The query the menu bar set-up asks (whether the Command-H shortcut is
    // the module's to take).
    virtual bool AnswersMenuBarQuery() const { return false; }

protected:
    bool fFullScreen = false;
    bool fFadedOut = false;
    bool fFadeEnabled = true;
    RGBColor fFadeColour = {0, 0, 0};
    bool fHandlesMouse = false;
    std::vector<DisplayModeRecord> fModes;
    uint32_t fCurrentModeIndex = 0;
    bool fHasSafeModes = false;
    CDisplayRef fDisplay;
    bool fCapabilityKnown[3] = {false, false, false};
    bool fCapability[3] = {false, false, false};
};

// The OpenGL capability test the modules ask (index 0 multisample or the
// renderer-specific anti-aliasing path, 1 multisample, 2 that path). The
// Direct3D layer installs its test at start-up; until then every answer is false.
using GLFeatureTest = bool (*)(const CDisplayRef& display, uint32_t index);
void SetDisplayGLFeatureTest(GLFeatureTest test);

// The one place that knows which display the game uses and switches it.
class CDisplayManager {
public:
    static CDisplayManager& GetInstance();
    virtual ~CDisplayManager();

    static void AddModule(int32_t key, CDMModule* module);
    static bool SetCurrentModule(int32_t key);
    static bool SelectModule(int32_t key) { return SetCurrentModule(key); }
    static CDMModule* GetCurrentModule();
    static OSStatus Initialise(const CDisplayRef& display, int16_t listID, const int16_t index[7]);
    static OSStatus SetGameDisplay(const CDisplayRef& display, int16_t listID, const int16_t index[7])
    {
        return Initialise(display, listID, index);
    }
    static OSStatus SetDisplay(const CDisplayRef& display);

    static bool IsFullScreen();
    static bool IsDisplayCaptured() { return IsFullScreen(); }
    static bool IsCaptured() { return IsFullScreen(); }
    static bool IsCapturedForDrawing();
    static bool CanSwitchApplications();
    // Whether Command-Tab and Command-H are the manager's to take (a module is
    // current); and taking one: a captured display is released. 1 when taken.
    static bool InterceptsSwitchKeys();
    static int HandleSwitchKeys();
    static bool ModuleHandlesMouse();
    // The current module's answer to the menu bar set-up's query; false
    // without a module.
    static bool ModuleHasCapability();
    static uint32_t GetModeCount();
    static bool GetMode(uint32_t index, DisplayModeRecord& record);
    static OSStatus GetCurrentMode(DisplayModeRecord& record);
    static bool HasCapability(uint32_t index);
    static OSStatus GetGammaTable(const CDisplayRef& display, GammaTable& table);
    static OSStatus SetGammaTable(const CDisplayRef& display, const GammaTable& table);
    static OSStatus SetGamma(const CDisplayRef& display, float exponent);

    static void SelectMode(const DisplayModeSpec& spec);
    static void GetSelectedMode(DisplayModeSpec& spec);
    static void SetRequestedMode(const DisplayModeSpec& spec) { SelectMode(spec); }
    static void GetChosenMode(DisplayModeSpec& spec) { GetSelectedMode(spec); }

    static OSStatus EnterFullScreen(const CDisplayRef& display, int16_t width, int16_t height, int32_t depth,
                                    uint32_t refreshCode, uint8_t captureAll, uint8_t fade, uint32_t extra);
    static void LeaveFullScreen(uint8_t flag);
    static void Suspend();
    static void Resume();
    static bool SwitchOut();

    static bool HasVideoMemoryFor(int16_t width, int16_t height, int16_t depth, int32_t extra);
    static CString DescribeMode(int32_t width, int32_t height, int32_t depth, uint32_t refreshCode);
    static uint32_t PackRefreshCode(float rate, uint32_t flags);
    static void UnpackRefreshCode(uint32_t code, float& rate, uint32_t& flags);

    static void GetGraphicsAdapterInfo(DisplayAdapterInfo& info);
    static uint32_t GetDisplayTextureMemory(const CDisplayRef& display);
    static bool IsDisplayActive(const CDisplayRef& display);
    static CDisplayRef GetDisplayAtPoint(Point point);
    static uint32_t RefreshScreenList();
    static uint32_t GetDisplayCount() { return RefreshScreenList(); }

    // The description strings' texts; a list ID and index give "%d"-style keys.
    using StringLookup = CString (*)(int16_t listID, int16_t index);
    static void SetStringLookup(StringLookup lookup);

    static CMsgBroadcaster* GetBroadcaster();

    // Forgets every module and the state; for tests.
    static void ResetForTesting();

private:
    CDisplayManager() = default;
};

// The display the game uses; an empty reference when there is none.
CDisplayRef GetCurrentDisplay();
// True while the game's display is switched to a full-screen mode.
bool IsDisplayFullScreen();
// Bytes of video and texture memory of the display's renderer, at most 0x7FFFFFFF.
uint32_t GetDisplayVideoMemory(const CDisplayRef& display);
uint32_t GetDisplayTextureMemory(const CDisplayRef& display);
// The same as 64-bit counts.
uint64_t GetDisplayVideoMemory64(const CDisplayRef& display);
// Fills the record from the graphics adapter; leaves it preset when unknown.
void GetDisplayGPUInfo(const CDisplayRef& display, DisplayGPUInfo& info);
bool DisplayHasRadeonX1000Renderer(const CDisplayRef& display);

// The names other layers use for the manager's mode services.
inline uint32_t DisplayLayerGetModeCount() { return CDisplayManager::GetModeCount(); }
inline bool DisplayLayerGetMode(uint32_t index, DisplayModeRecord& record) { return CDisplayManager::GetMode(index, record); }
inline OSStatus DisplayLayerGetCurrentMode(DisplayModeRecord& record) { return CDisplayManager::GetCurrentMode(record); }
inline uint32_t DisplayPackRefreshRate(float rate, uint32_t extra) { return CDisplayManager::PackRefreshCode(rate, extra); }
inline CMsgBroadcaster* GetDisplayBroadcaster() { return CDisplayManager::GetBroadcaster(); }
inline bool DisplayModuleHandlesMouse() { return CDisplayManager::ModuleHandlesMouse(); }
inline bool DisplayModeFitsVideoMemory(int16_t width, int16_t height, int16_t depth, int32_t extra)
{
    return CDisplayManager::HasVideoMemoryFor(width, height, depth, extra);
}
inline void GetGraphicsCardInfo(const CDisplayRef& display, DisplayGPUInfo& info) { GetDisplayGPUInfo(display, info); }
inline bool IsActiveScreen(const CDisplayRef& display) { return CDisplayManager::IsDisplayActive(display); }
inline OSStatus SwitchDisplayMode(const CDisplayRef& display, int16_t width, int16_t height, int32_t depth,
                                  uint8_t captureAll, uint8_t fade)
{
    return CDisplayManager::EnterFullScreen(display, width, height, depth, 0, captureAll, fade, 0);
}
inline OSStatus DisplaySwitchToFullScreen(CDisplayManager&, const CDisplayRef& display, int16_t width, int16_t height,
                                          int32_t depth, uint32_t refreshCode, uint8_t captureAll, uint8_t fade,
                                          uint32_t extra)
{
    return CDisplayManager::EnterFullScreen(display, width, height, depth, refreshCode, captureAll, fade, extra);
}
inline void DisplayReleaseFullScreen(CDisplayManager&, uint8_t flag) { CDisplayManager::LeaveFullScreen(flag); }
