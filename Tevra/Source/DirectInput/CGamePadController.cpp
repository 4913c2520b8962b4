#include "Tevra/Source/DirectInput/CGamePadController.h"

#include "host/hid/HIDDevices.h"
#include "platform/foundation/files/BundleFiles.h"
#include "platform/foundation/files/CFileList.h"
#include "platform/foundation/threads/CPThread.h"

#include <atomic>
#include <cmath>
#include <filesystem>
#include <new>
#include <system_error>

namespace Tevra {

namespace {

const char* const kElementNames[kPadElementCount] = {
    "LeftAxisX",     "LeftAxisY",    "LeftTrigger",  "RightAxisX",   "RightAxisY",  "RightTrigger",
    "ButtonA",       "ButtonB",      "ButtonX",      "ButtonY",      "LeftShoulder", "RightShoulder",
    "LeftThumb",     "RightThumb",   "ButtonStart",  "ButtonBack",   "ButtonDevice", "DPadUp",
    "DPadDown",      "DPadLeft",     "DPadRight",    "Hatswitch",
};

// Target ranges of the "Standard" type, by element index.
const int32_t kTargetRange[kPadElementCount][2] = {
    {-32768, 32767}, {32767, -32768}, {0, 255}, {-32768, 32767}, {32767, -32768}, {0, 255},
    {0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1},
    {0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 0},
};

const char* const kHatKeys[9] = {
    "HSValueRest", "HSValueUp",   "HSValueUpRight", "HSValueRight",  "HSValueDownRight",
    "HSValueDown", "HSValueDownLeft", "HSValueLeft", "HSValueUpLeft",
};

const char* const kCategories[] = {"GamePad", "Wheel", "ArcadeStick", "FlightStick", "DancePad"};
const char* const kTypes[] = {"XBox",          "Rumble2",   "MadCatz",    "DualAction", "PS3",     "Extreme3D",
                              "Precision",     "FirestormDual", "XBoxWheel", "MomoWheel", "Standard"};

// Description files are small property lists; anything larger is no description.
constexpr std::uintmax_t kMaxDescriptionBytes = 256 * 1024;

constexpr int32_t kTypeStandard = 11;

std::atomic<CGamePadController*> gOverride{nullptr};

int32_t TruncToInt(float value)
{
    if (!(value == value))
        return 0;
    if (value >= 2147483520.0f)
        return INT32_MAX;
    if (value <= -2147483648.0f)
        return INT32_MIN;
    return int32_t(value);
}

int32_t IndexOf(const CString& text, const char* const* names, int count)
{
    for (int i = 0; i < count; ++i)
        if (text.EqualsNoCase(CString(names[i])))
            return i;
    return -1;
}

// A string holding a number, or the number itself.
int32_t ReadNumberText(const CFDictionary& d, const CString& key)
{
    const CString text = d.GetString(key);
    if (text.IsNotEmpty())
        return text.GetIntValue();
    return d.GetInt(key);
}

} // namespace

uint32_t CGamePadController::MakeDeviceKey(int32_t vendorID, int32_t productID)
{
    return (uint32_t(vendorID) & 0xFFFFu) | ((uint32_t(productID) & 0xFFFFu) << 16);
}

uint32_t CGamePadController::ParseElementId(const CString& text, bool useCookies)
{
    if (useCookies)
        return uint32_t(text.GetIntValue());
    const SInt32 colon = text.Find(CString(":"));
    if (colon < 0)
        return 0;
    const uint32_t page = uint32_t(CString(text, 0, UInt32(colon)).GetIntValue());
    const uint32_t usage = uint32_t(CString(text, UInt32(colon) + 1).GetIntValue());
    return (page << 16) | usage;
}

bool CGamePadController::ReadDeviceFile(CFile& file, std::unique_ptr<CFDictionary>& description, uint32_t& key)
{
    key = 0;
    description.reset();
    if (!file.IsFile())
        return false;
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file.GetPath(kCFURLPOSIXPathStyle).GetUTF8(), error);
    if (error || size > kMaxDescriptionBytes)
        return false;
    auto loaded = std::make_unique<CFDictionary>();
    if (loaded->LoadFromFile(file) != noErr)
        return false;
    const int32_t vendor = uint16_t(loaded->GetShort(CString("VendorID")));
    const int32_t product = uint16_t(loaded->GetShort(CString("ProductID")));
    if (vendor == 0 || product == 0)
        return false;
    key = MakeDeviceKey(vendor, product);
    description = std::move(loaded);
    return true;
}

void CGamePadController::ApplyDescription(const CFDictionary& d, GamePadRecord& record, uint8_t& useCookies)
{
    record.elementMap.clear();
    const CString category = d.GetString(CString("CGPDeviceCategory"));
    if (category.IsNotEmpty()) {
        const int32_t i = IndexOf(category, kCategories, int(sizeof(kCategories) / sizeof(kCategories[0])));
        record.deviceCategory = i < 0 ? 1 : i + 1;
    }
    useCookies = d.GetBool(CString("UseCookies")) ? 1 : 0;
    for (int32_t index = 0; index < kPadElementCount; ++index) {
        const CString name(kElementNames[index]);
        const uint32_t id = ParseElementId(d.GetString(name), useCookies != 0);
        if (id == 0)
            continue;
        CString minKey(name), maxKey(name);
        minKey += CString("-Min");
        maxKey += CString("-Max");
        record.elementMap[id] = GamePadElementMapping{index, ReadNumberText(d, minKey), ReadNumberText(d, maxKey)};
    }
    for (int direction = 0; direction < 9; ++direction) {
        const CString key(kHatKeys[direction]);
        if (d.HasKey(key))
            record.hatMap[uint32_t(d.GetInt(key))] = direction;
    }
    record.initialX = d.GetInt(CString("XAxisInitValue"));
    record.initialY = d.GetInt(CString("YAxisInitValue"));
    const CString type = d.GetString(CString("CGPDeviceType"));
    if (type.IsNotEmpty()) {
        const int32_t i = IndexOf(type, kTypes, int(sizeof(kTypes) / sizeof(kTypes[0])));
        record.deviceType = i < 0 ? 0 : i + 1;
    }
}

void CGamePadController::StoreValue(GamePadRecord& record, uint32_t elementId, int32_t value, uint64_t timeStamp)
{
    const auto found = record.elementMap.find(elementId);
    if (found == record.elementMap.end() || found->second.index < 0 || found->second.index >= kPadElementCount)
        return;
    const GamePadElementMapping& m = found->second;
    if (m.index == kPadHatswitch) {
        const auto hat = record.hatMap.find(uint32_t(value));
        if (hat != record.hatMap.end()) {
            int32_t* v = record.values;
            v[kPadDPadUp] = v[kPadDPadDown] = v[kPadDPadLeft] = v[kPadDPadRight] = 0;
            const int32_t d = hat->second;
            v[kPadDPadUp] = d == 1 || d == 2 || d == 8;
            v[kPadDPadRight] = d == 2 || d == 3 || d == 4;
            v[kPadDPadDown] = d == 4 || d == 5 || d == 6;
            v[kPadDPadLeft] = d == 6 || d == 7 || d == 8;
        }
    } else {
        int32_t v = value;
        // A mapping whose minimum equals its maximum has no span to scale by.
        if ((m.minimum || m.maximum) && record.deviceType == kTypeStandard && m.minimum != m.maximum) {
            const float from = float(kTargetRange[m.index][0]);
            const float to = float(kTargetRange[m.index][1]);
            const float f = (float(v) - float(m.minimum)) / float(int64_t(m.maximum) - m.minimum);
            const int32_t t = TruncToInt(f * (to - from));
            v = TruncToInt(float(t) + from);
        }
        record.values[m.index] = v;
    }
    record.timeStamp = timeStamp;
}

CGamePadController::CGamePadController()
{
    LoadDeviceTable();
    fManager = host::hid::HIDManagerCreate();
    SetUpMatching();
    // Named before it runs: a running thread keeps a name given from outside
    // without applying it.
    fThread = new (std::nothrow) CPThread(GamePadThreadMain, this, true, 0);
    if (fThread && fThread->HasThread()) {
        fThread->SetName("Orvex CGamePadController");
        fThread->Resume();
    }
}

CGamePadController::~CGamePadController()
{
    host::hid::HIDRunLoop* loop = nullptr;
    {
        std::lock_guard<std::mutex> guard(fRunLoopLock);
        fStopping = true;
        loop = fRunLoop;
    }
    if (loop)
        host::hid::HIDRunLoopStop(loop);
    // No callback may run once the records go.
    if (fThread && fThread->HasThread())
        fThread->Wait(CPThread::kWaitForever);
    delete fThread;
    fThread = nullptr;
    host::hid::HIDManagerClose(fManager);
    host::hid::HIDManagerRelease(fManager);
    fManager = nullptr;
    {
        StMutexLock lock(fRecordLock);
        for (GamePadRecord*& record : fSlots) {
            if (!record)
                continue;
            ReleaseForceFeedback(*record);
            delete record;
            record = nullptr;
        }
    }
    {
        StMutexLock lock(fTableLock);
        fDeviceTable.clear();
    }
    host::hid::HIDRunLoopRelease(fRunLoop);
    fRunLoop = nullptr;
}

CGamePadController& CGamePadController::GetInstance()
{
    if (CGamePadController* other = gOverride.load())
        return *other;
    static CGamePadController* instance = new CGamePadController;
    return *instance;
}

void CGamePadController::SetInstance(CGamePadController* controller)
{
    gOverride.store(controller);
}

int32_t InitGamePadController()
{
    CGamePadController::GetInstance();
    return 0;
}

void CGamePadController::LoadDeviceTable()
{
    {
        StMutexLock lock(fTableLock);
        fDeviceTable.clear();
    }
    CFile folder(GetBundleResourcesFolder(), CString("InputDevices"));
    if (!folder.IsFolder())
        return;
    CFileList files(folder, false);
    for (CFile& file : files)
        LoadDeviceFile(file);
}

void CGamePadController::LoadDeviceFile(CFile& file)
{
    std::unique_ptr<CFDictionary> description;
    uint32_t key = 0;
    if (!ReadDeviceFile(file, description, key))
        return;
    StMutexLock lock(fTableLock);
    fDeviceTable.emplace(key, std::move(description)); // the first file for a key stays
}

size_t CGamePadController::GetDescriptionCount()
{
    StMutexLock lock(fTableLock);
    return fDeviceTable.size();
}

host::hid::HIDRunLoop* CGamePadController::GetRunLoop()
{
    std::lock_guard<std::mutex> guard(fRunLoopLock);
    return fRunLoop;
}

void CGamePadController::SetUpMatching()
{
    const host::hid::HIDMatch matches[2] = {{1, 5}, {1, 4}};
    host::hid::HIDManagerSetDeviceMatchingMultiple(fManager, matches, 2);
    host::hid::HIDManagerRegisterDeviceMatchingCallback(fManager, OnDeviceMatched, this);
    host::hid::HIDManagerRegisterDeviceRemovalCallback(fManager, OnDeviceRemoved, this);
    host::hid::HIDManagerRegisterInputValueCallback(fManager, OnInputValue, this);
}

UInt32 CGamePadController::GamePadThreadMain(void* argument)
{
    auto* self = static_cast<CGamePadController*>(argument);
    host::hid::HIDRunLoop* loop = host::hid::HIDRunLoopGetCurrent();
    {
        std::lock_guard<std::mutex> guard(self->fRunLoopLock);
        if (self->fStopping)
            return 0;
        host::hid::HIDRunLoopRetain(loop);
        self->fRunLoop = loop;
    }
    host::hid::HIDManagerScheduleWithRunLoop(self->fManager, loop);
    if (host::hid::HIDManagerOpen(self->fManager) == 0)
        host::hid::HIDRunLoopRun(loop);
    return 0;
}

void CGamePadController::OnDeviceMatched(void* context, int32_t, void*, host::hid::HIDDevice* device)
{
    if (context && device)
        static_cast<CGamePadController*>(context)->DeviceMatched(device);
}

void CGamePadController::OnDeviceRemoved(void* context, int32_t, void*, host::hid::HIDDevice* device)
{
    if (context && device)
        static_cast<CGamePadController*>(context)->DeviceRemoved(device);
}

void CGamePadController::OnInputValue(void* context, int32_t, void*, const host::hid::HIDValue* value)
{
    if (context && value)
        static_cast<CGamePadController*>(context)->InputValue(*value);
}

void CGamePadController::ApplyDeviceDescription(GamePadRecord& record)
{
    StMutexLock lock(fTableLock);
    const auto found = fDeviceTable.find(record.deviceKey);
    if (found == fDeviceTable.end())
        return;
    ApplyDescription(*found->second, record, fUseCookies);
}

void CGamePadController::AttachForceFeedback(GamePadRecord& record)
{
    record.forceFeedbackDevice = nullptr;
    int32_t location = 0;
    if (!host::hid::HIDDeviceGetIntProperty(record.device, "LocationID", &location))
        return;
    const uintptr_t service = host::hid::HIDServiceMatchingLocation(location);
    if (service && host::hid::FFIsForceFeedback(service)) {
        host::hid::FFDeviceObjectReference device = nullptr;
        if (host::hid::FFCreateDevice(service, &device) == host::hid::FF_OK)
            record.forceFeedbackDevice = device;
    }
}

void CGamePadController::ReleaseForceFeedback(GamePadRecord& record)
{
    for (auto& effect : record.rumbleEffects) {
        if (effect)
            host::hid::FFDeviceReleaseEffect(record.forceFeedbackDevice, effect);
        effect = nullptr;
    }
    if (record.forceFeedbackDevice)
        host::hid::FFReleaseDevice(record.forceFeedbackDevice);
    record.forceFeedbackDevice = nullptr;
}

void CGamePadController::DeviceMatched(host::hid::HIDDevice* device)
{
    int32_t vendor = 0, product = 0;
    uint32_t key = 0;
    if (host::hid::HIDDeviceGetIntProperty(device, "VendorID", &vendor) &&
        host::hid::HIDDeviceGetIntProperty(device, "ProductID", &product))
        key = MakeDeviceKey(vendor, product);
    {
        StMutexLock lock(fTableLock);
        if (fDeviceTable.find(key) == fDeviceTable.end())
            return;
    }
    {
        StMutexLock lock(fRecordLock);
        for (GamePadRecord* record : fSlots) {
            if (record && record->deviceKey == key && !record->connected) {
                record->device = device;
                record->connected = 1;
                AttachForceFeedback(*record);
                return;
            }
        }
    }
    auto* record = new (std::nothrow) GamePadRecord;
    if (!record)
        return;
    record->device = device;
    record->deviceKey = key;
    ApplyDeviceDescription(*record);
    for (int32_t& v : record->values)
        v = 0;
    record->values[kPadLeftAxisX] = record->values[kPadRightAxisX] = record->initialX;
    record->values[kPadLeftAxisY] = record->values[kPadRightAxisY] = record->initialY;
    AttachForceFeedback(*record);
    record->timeStamp = 0;
    record->connected = 1;
    StMutexLock lock(fRecordLock);
    int free = -1;
    for (int i = 0; i < kPadSlots; ++i) {
        if (fSlots[i] && fSlots[i]->device == device)
            free = kPadSlots;
        else if (!fSlots[i] && free < 0)
            free = i;
    }
    if (free >= 0 && free < kPadSlots) {
        fSlots[free] = record;
    } else {
        ReleaseForceFeedback(*record);
        delete record;
    }
}

void CGamePadController::DeviceRemoved(host::hid::HIDDevice* device)
{
    StMutexLock lock(fRecordLock);
    for (GamePadRecord* record : fSlots) {
        if (record && record->device == device) {
            record->connected = 0;
            ReleaseForceFeedback(*record);
            return;
        }
    }
}

void CGamePadController::InputValue(const host::hid::HIDValue& value)
{
    const int32_t page = value.usagePage;
    if (page != 1 && page != 9 && page <= 0xFEFF)
        return;
    const uint32_t id = fUseCookies ? value.cookie : (uint32_t(page) << 16) | uint32_t(value.usage & 0xFFFF);
    StMutexLock lock(fRecordLock);
    for (GamePadRecord* record : fSlots) {
        if (record && record->device == value.device) {
            StoreValue(*record, id, value.integerValue, value.timestamp);
            return;
        }
    }
}

void CGamePadController::GetPadState(uint32_t slot, int32_t* values, uint64_t* timeStamp)
{
    StMutexLock lock(fRecordLock);
    if (slot >= kPadSlots || !fSlots[slot] || !fSlots[slot]->connected)
        return;
    if (values)
        for (int i = 0; i < kPadElementCount; ++i)
            values[i] = fSlots[slot]->values[i];
    if (timeStamp)
        *timeStamp = fSlots[slot]->timeStamp;
}

int32_t CGamePadController::GetDeviceType(uint32_t slot)
{
    StMutexLock lock(fRecordLock);
    return slot < kPadSlots && fSlots[slot] ? fSlots[slot]->deviceType : 0;
}

bool CGamePadController::IsConnected(uint32_t slot)
{
    StMutexLock lock(fRecordLock);
    return slot < kPadSlots && fSlots[slot] && fSlots[slot]->connected;
}

host::hid::FFDeviceObjectReference CGamePadController::GetForceFeedbackDevice(uint32_t slot)
{
    StMutexLock lock(fRecordLock);
    return slot < kPadSlots && fSlots[slot] ? fSlots[slot]->forceFeedbackDevice : nullptr;
}

bool CGamePadController::IsAnyButtonDown()
{
    static const int kButtons[] = {kPadButtonA, kPadButtonB, kPadButtonX, kPadButtonY,
                                   kPadButtonStart, kPadButtonBack, kPadButtonDevice};
    StMutexLock lock(fRecordLock);
    for (GamePadRecord* record : fSlots) {
        if (!record || !record->connected)
            continue;
        for (int i : kButtons)
            if (record->values[i])
                return true;
    }
    return false;
}

} // namespace Tevra
