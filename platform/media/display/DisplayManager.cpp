/*
 * Keeps the display modules and one shared state, and passes display requests on to the current
 * module. A module has to be added before Initialise or SetDisplay can succeed; these reset the
 * selection, read the video memory and let the module build its mode list. Suspending and resuming
 * tell listeners through the broadcaster and hold the state in one flag. CDisplayRef ties a
 * display ID to a device handle made from a token's address, and the mode names and refresh codes
 * used by the modules are formed here too.
 */
#include "platform/media/display/DisplayManager.h"

#include "host/display/Display.h"
#include "platform/foundation/system/CMsgBroadcaster.h"
#include "platform/foundation/system/LocalizedStrings.h"
#include "platform/foundation/system/SystemInfo.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

// Nothing advances the display-configuration stamp; references still check it.
uint32_t g_configurationStamp = 0;

// One device token per display ID; the token's address is the handle.
constexpr uint32_t kMaxDisplays = 64;
// One slot more than the limit, so that IDs 1 to 64 index it directly; slot 0 stays unused because
// ID 0 means no display.
char g_deviceTokens[kMaxDisplays + 1];

// The map owns its modules. A currentKey of 0, the starting value, means that none has been chosen
// yet; modeIndex, depthChoice and modeFlags hold the user's selection.
struct ManagerState {
    std::map<int32_t, std::unique_ptr<CDMModule>> modules;
    int32_t currentKey = 0;
    bool suspended = false;
    uint32_t videoMemory = 0;
    uint32_t modeIndex = 0;
    uint32_t depthChoice = 0;
    uint32_t modeFlags = 0;
    int16_t listID = 0;
    int16_t indices[7] = {0, 0, 0, 0, 0, 0, 0};
    std::vector<std::pair<uint8_t, CDisplayRef>> screens;
    std::unique_ptr<CMsgBroadcaster> broadcaster;
    CDisplayManager::StringLookup lookup = nullptr;
};

ManagerState& State()
{
    // Built on first use, so it is ready even for calls made while other statics are being
    // initialised.
    static ManagerState state;
    return state;
}

GLFeatureTest g_glFeatureTest = nullptr;

void Broadcast(UInt32 message)
{
    CDisplayManager::GetBroadcaster()->BroadcastMessage(message, nullptr);
}

// An installed lookup replaces the indexed string list completely; there is no fallback when it
// returns an empty text.
CString Text(int16_t index)
{
    ManagerState& s = State();
    if (s.lookup)
        return s.lookup(s.listID, index);
    return GetIndexedString(s.listID, index);
}

bool DisplayExists(uint32_t id)
{
    const std::vector<uint32_t> displays = host::display::GetBackend().GetDisplays();
    return std::find(displays.begin(), displays.end(), id) != displays.end();
}

} // namespace

// ---- CDisplayRef

CDisplayRef::CDisplayRef() : fStamp(g_configurationStamp) {}

CDisplayRef::CDisplayRef(const CDisplayRef& other) : fDisplayID(other.fDisplayID), fStamp(g_configurationStamp)
{
    if (fDisplayID)
        fGDevice = other.fGDevice ? other.fGDevice : DeviceForID(fDisplayID);
}

CDisplayRef::CDisplayRef(GDHandle device)
{
    SetGDevice(device);
}

CDisplayRef::CDisplayRef(GDHandle device, uint32_t displayID)
    : fGDevice(device), fDisplayID(displayID), fStamp(g_configurationStamp)
{
}

CDisplayRef& CDisplayRef::operator=(const CDisplayRef& other)
{
    fDisplayID = other.fDisplayID;
    fGDevice = other.fGDevice;
    fStamp = g_configurationStamp;
    return *this;
}

CDisplayRef::~CDisplayRef() = default;

void CDisplayRef::SetGDevice(GDHandle device)
{
    fGDevice = device;
    fStamp = g_configurationStamp;
    // A handle outside the token table gives ID 0, although the reference keeps the handle.
    fDisplayID = device ? IDForDevice(device) : 0;
}

// Const because the getters call it: the device is only a cache derived from the ID.
void CDisplayRef::Refresh() const
{
    if (fStamp != g_configurationStamp) {
        fGDevice = DeviceForID(fDisplayID);
        fStamp = g_configurationStamp;
    }
}

GDHandle CDisplayRef::GetGDevice() const
{
    Refresh();
    return fGDevice;
}

bool CDisplayRef::IsMainDisplay() const
{
    // The main display is the one with ID 1. The null test matters because DeviceForID(1) is null
    // when that display is absent, and an empty reference would then compare equal.
    return GetGDevice() != nullptr && GetGDevice() == DeviceForID(1);
}

// An empty rectangle stands for no device or failed bounds, so GetWidth and GetHeight give 0 in
// those cases.
Rect CDisplayRef::GetRect() const
{
    Rect bounds = {0, 0, 0, 0};
    if (GetGDevice() && !host::display::GetBackend().GetBounds(fDisplayID, bounds))
        bounds = Rect{0, 0, 0, 0};
    return bounds;
}

int CDisplayRef::GetWidth() const
{
    const Rect r = GetRect();
    return r.right - r.left;
}

int CDisplayRef::GetHeight() const
{
    const Rect r = GetRect();
    return r.bottom - r.top;
}

int CDisplayRef::GetDepth() const
{
    host::display::Mode mode;
    if (!GetGDevice() || !host::display::GetBackend().GetCurrentMode(fDisplayID, mode))
        return 0;
    return mode.bitsPerPixel;
}

// The handle is the address of the ID's token: ID 3 gives the address of slot 3, and IDForDevice
// turns that back into 3. IDs that are 0, above the limit or not connected give null.
GDHandle CDisplayRef::DeviceForID(uint32_t displayID)
{
    if (displayID == 0 || displayID > kMaxDisplays || !DisplayExists(displayID))
        return nullptr;
    return reinterpret_cast<GDHandle>(&g_deviceTokens[displayID]);
}

uint32_t CDisplayRef::IDForDevice(GDHandle device)
{
    const char* token = reinterpret_cast<const char*>(device);
    // Only the address range is checked, not whether the display still exists.
    if (token <= &g_deviceTokens[0] || token > &g_deviceTokens[kMaxDisplays])
        return 0;
    return uint32_t(token - &g_deviceTokens[0]);
}

CDisplayRef CDisplayRef::MainDisplay()
{
    return CDisplayRef(DeviceForID(1));
}

bool operator==(const DisplayModeSpec& a, const DisplayModeSpec& b)
{
    return a.useCurrentSize == b.useCurrentSize && a.useCurrentDepth == b.useCurrentDepth && a.width == b.width &&
           a.height == b.height && a.depth == b.depth && a.refresh == b.refresh && a.flags == b.flags;
}

// Sorts by width, height, depth, whole refresh rate and flags, in that order. Sizes compare as
// unsigned and rates lose their fraction, so 60.2 and 60.7 Hz count as equal and the flags decide.
bool operator<(const DisplayModeRecord& a, const DisplayModeRecord& b)
{
    if (uint32_t(a.width) != uint32_t(b.width))
        return uint32_t(a.width) < uint32_t(b.width);
    if (uint32_t(a.height) != uint32_t(b.height))
        return uint32_t(a.height) < uint32_t(b.height);
    if (uint32_t(a.depth) != uint32_t(b.depth))
        return uint32_t(a.depth) < uint32_t(b.depth);
    const uint32_t ra = a.refresh > 0 ? uint32_t(a.refresh) : 0, rb = b.refresh > 0 ? uint32_t(b.refresh) : 0;
    if (ra != rb)
        return ra < rb;
    return a.flags < b.flags;
}

// ---- CDMModule

CDMModule::CDMModule() : fDisplay(CDisplayRef::MainDisplay()) {}

CDMModule::~CDMModule() = default;

bool CDMModule::GetMode(uint32_t index, DisplayModeRecord& record) const
{
    if (index >= fModes.size())
        return false;
    record = fModes[index];
    return true;
}

bool CDMModule::HasCapability(uint32_t index)
{
    if (index > 2)
        return false;
    // Asked once and then remembered, even when the answer is no because no test is installed.
    // CDMModuleCG::Initialise clears the memory for a new display.
    if (!fCapabilityKnown[index]) {
        fCapabilityKnown[index] = true;
        const CDisplayRef display = GetDisplay();
        fCapability[index] = g_glFeatureTest && g_glFeatureTest(display, index);
    }
    return fCapability[index];
}

void SetDisplayGLFeatureTest(GLFeatureTest test)
{
    g_glFeatureTest = test;
}

// ---- CDisplayManager

CDisplayManager& CDisplayManager::GetInstance()
{
    static CDisplayManager instance;
    return instance;
}

CDisplayManager::~CDisplayManager() = default;

// Null when currentKey names no module, which is why the callers test the result.
CDMModule* CDisplayManager::GetCurrentModule()
{
    ManagerState& s = State();
    const auto found = s.modules.find(s.currentKey);
    return found == s.modules.end() ? nullptr : found->second.get();
}

// Takes ownership of the module and destroys one already stored under the key.
void CDisplayManager::AddModule(int32_t key, CDMModule* module)
{
    ManagerState& s = State();
    s.modules.erase(key);
    s.modules[key].reset(module);
    if (s.currentKey == 0 || !GetCurrentModule()) {
        // System versions below 0x1020 accept only key 1. Adding key 2 there leaves the current
        // key alone unless module 1 exists.
        const int32_t k = GetSystemVersion() > 0x101F ? key : 1;
        if (s.modules.count(k))
            s.currentKey = k;
    }
}

bool CDisplayManager::SetCurrentModule(int32_t key)
{
    // The same limit as in AddModule: on older systems the requested key is replaced by 1.
    if (GetSystemVersion() < 0x1020)
        key = 1;
    ManagerState& s = State();
    if (!s.modules.count(key))
        return false;
    s.currentKey = key;
    return true;
}

OSStatus CDisplayManager::Initialise(const CDisplayRef& display, int16_t listID, const int16_t index[7])
{
    ManagerState& s = State();
    // The string list and indices go in before SetDisplay, because CDMModuleCG names its modes
    // through DescribeMode while it initialises.
    s.listID = listID;
    for (int i = 0; i < 7; ++i)
        s.indices[i] = index ? index[i] : 0;
    return SetDisplay(display);
}

OSStatus CDisplayManager::SetDisplay(const CDisplayRef& display)
{
    ManagerState& s = State();
    // Cleared before the module test, so a failure does not leave the old display's memory size
    // and selection behind.
    s.videoMemory = 0;
    s.modeIndex = s.depthChoice = s.modeFlags = 0;
    CDMModule* module = GetCurrentModule();
    if (!module)
        return kDisplayNoModuleErr;
    s.videoMemory = GetDisplayVideoMemory(display);
    return module->Initialise(display);
}

bool CDisplayManager::IsFullScreen()
{
    CDMModule* m = GetCurrentModule();
    return m && m->IsFullScreen();
}

bool CDisplayManager::IsCapturedForDrawing()
{
    CDMModule* m = GetCurrentModule();
    return m && m->IsCapturedForDrawing();
}

bool CDisplayManager::InterceptsSwitchKeys()
{
    return GetCurrentModule() != nullptr;
}

// Answers 1 only when a module exists and agreed to switch out, else 0.
int CDisplayManager::HandleSwitchKeys()
{
    return InterceptsSwitchKeys() && SwitchOut() ? 1 : 0;
}

bool CDisplayManager::CanSwitchApplications()
{
    CDMModule* m = GetCurrentModule();
    return m && m->CanSwitchApplications();
}

bool CDisplayManager::ModuleHandlesMouse()
{
    CDMModule* m = GetCurrentModule();
    return m && m->HandlesMouse();
}

bool CDisplayManager::ModuleHasCapability()
{
    const CDMModule* m = GetCurrentModule();
    // Asks AnswersMenuBarQuery; the indexed features are answered by HasCapability instead.
    return m && m->AnswersMenuBarQuery();
}

uint32_t CDisplayManager::GetModeCount()
{
    CDMModule* m = GetCurrentModule();
    return m ? m->GetModeCount() : 0;
}

bool CDisplayManager::GetMode(uint32_t index, DisplayModeRecord& record)
{
    CDMModule* m = GetCurrentModule();
    return m && m->GetMode(index, record);
}

OSStatus CDisplayManager::GetCurrentMode(DisplayModeRecord& record)
{
    CDMModule* m = GetCurrentModule();
    return m ? m->GetCurrentMode(record) : kDisplayNoModuleErr;
}

bool CDisplayManager::HasCapability(uint32_t index)
{
    CDMModule* m = GetCurrentModule();
    return m && m->HasCapability(index);
}

OSStatus CDisplayManager::GetGammaTable(const CDisplayRef& display, GammaTable& table)
{
    CDMModule* m = GetCurrentModule();
    return m ? m->GetGammaTable(display, table) : kDisplayNoModuleErr;
}

OSStatus CDisplayManager::SetGammaTable(const CDisplayRef& display, const GammaTable& table)
{
    CDMModule* m = GetCurrentModule();
    return m ? m->SetGammaTable(display, table) : kDisplayNoModuleErr;
}

OSStatus CDisplayManager::SetGamma(const CDisplayRef& display, float exponent)
{
    GammaTable table;
    // The factor is 1 / 255, so entry 128 with exponent 2 gives about 0.252 and exponent 1 gives a
    // straight ramp. The minimum caps rounding above 1 at entry 255 and the infinity that a
    // negative exponent gives at entry 0.
    for (int i = 0; i < 256; ++i)
        table.red[i] = table.green[i] = table.blue[i] = std::min(1.0f, powf(float(i) * 0.003921569f, exponent));
    table.count = 256;
    return SetGammaTable(display, table);
}

void CDisplayManager::SelectMode(const DisplayModeSpec& spec)
{
    ManagerState& s = State();
    // Without a module the earlier selection stays as it is.
    if (CDMModule* m = GetCurrentModule())
        m->FindSelectionForSpec(spec, &s.modeIndex, &s.depthChoice, &s.modeFlags);
}

void CDisplayManager::GetSelectedMode(DisplayModeSpec& spec)
{
    ManagerState& s = State();
    if (CDMModule* m = GetCurrentModule())
        m->GetSpecForSelection(spec, s.modeIndex, s.depthChoice, s.modeFlags);
}

OSStatus CDisplayManager::EnterFullScreen(const CDisplayRef& display, int16_t width, int16_t height, int32_t depth,
                                          uint32_t refreshCode, uint8_t captureAll, uint8_t fade, uint32_t extra)
{
    CDMModule* m = GetCurrentModule();
    if (!m)
        return kDisplayNoModuleErr;
    // Set before the switch, so the module knows the choice while it changes the mode.
    m->SetFadeEnabled(fade != 0);
    const OSStatus result = m->SwitchToMode(display, width, height, depth, refreshCode, captureAll, extra);
    ManagerState& s = State();
    // A suspension ends here even if the switch failed. ResumeCapture runs after the switch, so
    // CDMModuleCG captures the display it has just switched to.
    if (s.suspended) {
        m->ResumeCapture();
        Broadcast(kMsgDisplayResumed);
        s.suspended = false;
    }
    return result;
}

void CDisplayManager::LeaveFullScreen(uint8_t flag)
{
    CDMModule* m = GetCurrentModule();
    if (!m)
        return;
    // The order hides the change: fade out, suspend, restore the desktop mode, fade in. The
    // suspended flag stays set, so the next EnterFullScreen sends the resumed message.
    m->FadeOut(nullptr);
    Suspend();
    m->Release(flag);
    m->FadeIn();
}

void CDisplayManager::Suspend()
{
    ManagerState& s = State();
    CDMModule* m = GetCurrentModule();
    // A second call does nothing, so listeners hear one message per suspension.
    if (s.suspended || !m)
        return;
    m->FadeOut(nullptr);
    // Listeners are told while the display is still captured, before the module gives it up.
    Broadcast(kMsgDisplaySuspended);
    m->SuspendCapture();
    s.suspended = true;
}

void CDisplayManager::Resume()
{
    ManagerState& s = State();
    CDMModule* m = GetCurrentModule();
    if (!s.suspended || !m)
        return;
    m->ResumeCapture();
    // Sent after the capture is back, the mirror of the order in Suspend.
    Broadcast(kMsgDisplayResumed);
    s.suspended = false;
}

bool CDisplayManager::SwitchOut()
{
    CDMModule* m = GetCurrentModule();
    if (!m || !m->CanSwitchApplications())
        return false;
    // Outside full screen there is nothing to release, yet the answer is still true.
    if (m->IsFullScreen())
        Suspend();
    // No synthetic Command-Tab exists here: the window system's own switcher
    // takes over once the display is released.
    return true;
}

// Counts two buffers with one byte per pixel on top of the colour depth: 640 × 480 at 16 bits
// needs 2 × 640 × 480 × 3 = 1843200 bytes plus extra.
bool CDisplayManager::HasVideoMemoryFor(int16_t width, int16_t height, int16_t depth, int32_t extra)
{
    // 64-bit arithmetic: 2 × 32767² × 5 does not fit 32 bits.
    const int64_t needed = 2 * int64_t(width) * height * (depth / 8 + 1) + extra;
    // The size was read by SetDisplay and is 0 before that, so a real mode does not fit until a
    // display is set.
    return int64_t(State().videoMemory) >= needed;
}

// Joins size, refresh rate and stretching with spaces and puts the depth after a comma. A part
// whose input is 0 is left out, and with nothing but a depth the result is one of two fixed texts.
CString CDisplayManager::DescribeMode(int32_t width, int32_t height, int32_t depth, uint32_t refreshCode)
{
    ManagerState& s = State();
    CString result;
    if (width != 0 && height != 0)
        result.Format(Text(s.indices[1]), int(width), int(height));
    // Shifts the flags out of the top byte and leaves the rate in 16.16 form: code 0x01003C00
    // becomes 0x003C0000, which is 60.
    const uint32_t r = refreshCode << 8;
    CString refresh;
    if (r != 0) {
        const int whole = int(r >> 16);
        // Cut, not rounded: 59.94 Hz reads 59.9, and 60.05 has no tenths and reads 60.
        const int tenths = int(double(r & 0xFFFF) / 65536.0 * 10.0);
        char number[32];
        if (int16_t(tenths) != 0)
            std::snprintf(number, sizeof number, "%d.%d", whole, tenths);
        else
            std::snprintf(number, sizeof number, "%d", whole);
        refresh.Format(Text(s.indices[2]), number);
    }
    CString stretched;
    // Bit 24 is bit 0 of the flags, which GetModeInfo sets for a stretched mode.
    if (refreshCode & (1u << 24))
        stretched = Text(s.indices[3]);
    for (const CString* part : {&refresh, &stretched}) {
        if (part->IsEmpty())
            continue;
        if (!result.IsEmpty())
            result += CString(" ");
        result += *part;
    }
    if (depth != 0) {
        if (result.IsEmpty()) {
            result = Text(depth == 16 ? s.indices[5] : s.indices[6]);
        } else {
            // A second string, because result is an argument of the format and must stay intact
            // while it is read.
            CString withDepth;
            withDepth.Format("%s, %d", result.GetUTF8(), int(depth));
            result = withDepth;
        }
    }
    return result;
}

// Flags fill the top 8 bits, the whole rate the next 16 and its fraction the last 8. 60 Hz with
// flag 1 gives 0x01003C00; fractions finer than 1/256 Hz are lost.
uint32_t CDisplayManager::PackRefreshCode(float rate, uint32_t flags)
{
    const uint32_t fixed = rate > 0 ? uint32_t(int64_t(double(rate) * 65536.0)) : 0;
    return (flags << 24) | (fixed >> 8);
}

void CDisplayManager::UnpackRefreshCode(uint32_t code, float& rate, uint32_t& flags)
{
    flags = code >> 24;
    // The shift drops the flags and restores 16.16 form, so 0x01003C00 gives 60.
    rate = float(double(code << 8) / 65536.0);
}

bool CDisplayManager::IsDisplayActive(const CDisplayRef& display)
{
    return display.GetGDevice() != nullptr && DisplayExists(display.GetDisplayID());
}

CDisplayRef CDisplayManager::GetDisplayAtPoint(Point point)
{
    for (uint32_t id : host::display::GetBackend().GetDisplays()) {
        Rect b;
        // Left and top belong to the display, right and bottom do not. With displays at 0 to 1024
        // and 1024 to 2048, h = 1024 lies in the second only.
        if (host::display::GetBackend().GetBounds(id, b) && point.h >= b.left && point.h < b.right &&
            point.v >= b.top && point.v < b.bottom)
            return CDisplayRef(CDisplayRef::DeviceForID(id));
    }
    // A point on no display gives an empty reference with ID 0.
    return CDisplayRef();
}

// Rebuilds the list from the connected displays and returns its length; displays without a token,
// such as IDs above 64, are left out.
uint32_t CDisplayManager::RefreshScreenList()
{
    ManagerState& s = State();
    s.screens.clear();
    for (uint32_t id : host::display::GetBackend().GetDisplays())
        if (GDHandle device = CDisplayRef::DeviceForID(id))
            s.screens.push_back({0, CDisplayRef(device)});
    return uint32_t(s.screens.size());
}

void CDisplayManager::SetStringLookup(StringLookup lookup)
{
    State().lookup = lookup;
}

CMsgBroadcaster* CDisplayManager::GetBroadcaster()
{
    ManagerState& s = State();
    // Created on first request and owned by the state, so callers must not delete it.
    if (!s.broadcaster)
        s.broadcaster = std::make_unique<CMsgBroadcaster>();
    return s.broadcaster.get();
}

// Destroys the modules and clears the selection, but keeps the broadcaster with its listeners and
// the string list with its indices.
void CDisplayManager::ResetForTesting()
{
    ManagerState& s = State();
    s.modules.clear();
    s.currentKey = 0;
    s.suspended = false;
    s.videoMemory = 0;
    s.modeIndex = s.depthChoice = s.modeFlags = 0;
    s.screens.clear();
    s.lookup = nullptr;
}

// ---- Free queries

