/*
 * Finds the game controllers, lists them to the game and creates devices from their GUIDs. Scan
 * turns the HID list into linked records held in process-wide state, giving each an instance GUID
 * and loading its stored calibration. EnumDevices reports the system mouse and keyboard, then the
 * records, then virtual devices, and CreateDevice reads the same GUID fields to choose a class.
 * The destructor saves calibrations, releases the HID devices and empties the state, so the next
 * object starts from a new scan.
 */
#include "Tevra/Source/DirectInput/TvrDirectInput8.h"

#include "Pellum/Win32Registry.h"
#include "Tevra/Source/DirectInput/TvrDirectInputDeviceKeyboard.h"
#include "Tevra/Source/DirectInput/TvrDirectInputDeviceMouse.h"
#include "Tevra/Source/DirectInput/TvrVirtualDevices.h"
#include "host/hid/HIDDevices.h"
#include "platform/foundation/system/Clock.h"
#include "platform/foundation/system/SystemInfo.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <new>
#include <vector>

namespace Tevra {

namespace {

constexpr DWORD kHIDTag = 0x48494444; // "DDIH"
// Marks the GUIDs of the system mouse and keyboard. CreateDevice tells these from HID devices by
// this first field.
constexpr DWORD kSystemTag = 0xDEADBEEF;
constexpr const char* kCalibrationsKey = "Software\\Tevra\\DirectInput\\Calibrations";
constexpr const char* kCalibrations2Key = "Software\\Tevra\\DirectInput\\Calibrations2";
constexpr const char* kSelectedKey = "Software\\Tevra\\DirectInput\\SelectedController";
constexpr size_t kMaxKeyPath = 127;

// One list serves every TvrDirectInput8 object in the process; the objects share these fields and
// hold no copies. Destroying any of them while inUse is set empties the list for all.
struct ProcessState {
    TvrDeviceRecord* records = nullptr;
    DWORD count = 0;
    bool inUse = false;
    // Set only when a scan has gone through the whole list; until the destructor clears it, later
    // scans return at once and find no new devices.
    bool enumerated = false;
    DWORD lastScan = 0;
    bool scanned = false; // a scan attempt has been made
    bool selectedRead = false;
    bool selectedFound = false;
    GUID selected{};
};
ProcessState gState;

// The instance numbers of the records that exist (cleared with the records).
std::map<GUID, uint16_t>& InstanceNumbers()
{
    // Allocated once and never destroyed, so the map is still usable if an input object is
    // destroyed while the process's statics are being torn down.
    static auto* numbers = new std::map<GUID, uint16_t>;
    return *numbers;
}

// One buffer shared by all wide enumerations. Each report overwrites it, so a callback must copy
// what it wants to keep.
DIDEVICEINSTANCEW gWideInstance;

GUID MakeGUID(DWORD d1, WORD d2, WORD d3)
{
    GUID g{};
    g.Data1 = d1;
    g.Data2 = d2;
    g.Data3 = d3;
    return g;
}

// Fixes the byte order whatever the machine: 0x00001234 is stored as 34 12 00 00.
void StoreLE32(BYTE* out, uint32_t v)
{
    out[0] = BYTE(v);
    out[1] = BYTE(v >> 8);
    out[2] = BYTE(v >> 16);
    out[3] = BYTE(v >> 24);
}

// Cuts a long name to kDINameChars - 1 bytes and always terminates it. The text goes through "%s"
// so that a percent sign in a product name is not read as a format.
void CopyName(char* out, const char* text)
{
    std::snprintf(out, kDINameChars, "%s", text);
}

void SystemInstance(DIDEVICEINSTANCEA& out, bool mouse)
{
    std::memset(&out, 0, sizeof(out));
    out.dwSize = sizeof(DIDEVICEINSTANCEA);
    // CreateDevice recognises exactly these Data3 values, 0xFFFF for the mouse and 0xFFFE for the
    // keyboard, so the two places must change together.
    out.guidInstance = MakeGUID(kSystemTag, 1, mouse ? 0xFFFF : 0xFFFE);
    out.guidProduct = mouse ? GUID_SysMouse : GUID_SysKeyboard;
    out.dwDevType = mouse ? 18 : 19;
    CopyName(out.tszInstanceName, mouse ? "Topolino" : "QWERTY");
    CopyName(out.tszProductName, mouse ? "Mouse" : "Keyboard");
    out.guidFFDriver = MakeGUID(kSystemTag, 0, 0);
}

// Bytes of the default encoding widened unit by unit (the names are cleaned
// to ASCII by the device list).
void Widen(char16_t* out, const char* in)
{
    int i = 0;
    // The step through uint8_t stops sign extension where char is signed: byte 0xE9 becomes
    // 0x00E9, not 0xFFE9.
    for (; in[i] && i < kDINameChars - 1; ++i)
        out[i] = char16_t(uint8_t(in[i]));
    out[i] = 0;
}

const DIDEVICEINSTANCEW& WideInstance(const DIDEVICEINSTANCEA& in)
{
    std::memset(&gWideInstance, 0, sizeof(gWideInstance));
    gWideInstance.dwSize = sizeof(DIDEVICEINSTANCEW);
    gWideInstance.guidInstance = in.guidInstance;
    gWideInstance.guidProduct = in.guidProduct;
    gWideInstance.dwDevType = in.dwDevType;
    Widen(gWideInstance.tszInstanceName, in.tszInstanceName);
    Widen(gWideInstance.tszProductName, in.tszProductName);
    gWideInstance.guidFFDriver = in.guidFFDriver;
    gWideInstance.wUsagePage = in.wUsagePage;
    gWideInstance.wUsage = in.wUsage;
    return gWideInstance;
}

// Casts the untyped callback back to the type it had in the adapter, which is why wide must come
// from the same T. False means that the game asked to stop.
bool Report(void* callback, bool wide, const DIDEVICEINSTANCEA& instance, void* ref)
{
    if (wide)
        return reinterpret_cast<LPDIENUMDEVICESCALLBACKW>(callback)(&WideInstance(instance), ref) != DIENUM_STOP;
    return reinterpret_cast<LPDIENUMDEVICESCALLBACKA>(callback)(&instance, ref) != DIENUM_STOP;
}

bool SelectedControllerFilter(GUID& out)
{
    if (!gState.selectedRead) {
        // Set before the query, so a missing value is remembered as well and the store is read
        // once until ResetProcessState.
        gState.selectedRead = true;
        gState.selectedFound = RegQuery16Bytes(HKEY_CURRENT_USER, kSelectedKey, "SelectedController", &gState.selected);
    }
    out = gState.selected;
    return gState.selectedFound;
}

// Fills a record already linked into the list. It fails only when the record has no device.
bool FillRecord(TvrDeviceRecord& record)
{
    host::hid::HIDDeviceRecord* device = record.device;
    if (!device)
        return false;
    record.forceFeedbackService = host::hid::FindHIDServiceByLocation(device);
    if (record.forceFeedbackService && host::hid::FFIsForceFeedback(record.forceFeedbackService))
        record.forceFeedback = 1;

    DIDEVICEINSTANCEA& in = record.instance;
    std::memset(&in, 0, sizeof(in));
    in.dwSize = sizeof(DIDEVICEINSTANCEA);
    GUID instance = MakeGUID(kHIDTag, 1, 0);
    StoreLE32(instance.Data4, uint32_t(device->vendorID));
    StoreLE32(instance.Data4 + 4, uint32_t(device->productID));
    // The GUID is the map key while its Data3 is still zero, so it stands for vendor and product
    // alone. Two equal sticks therefore get 1 and 2 in Data3, in the order they are found.
    const uint16_t number = ++InstanceNumbers()[instance];
    instance.Data3 = number;
    in.guidInstance = instance;
    switch (device->usage) {
    case 4: in.guidProduct = GUID_Joystick; in.dwDevType = DIDEVTYPE_HID | DI8DEVTYPE_JOYSTICK; break;
    case 5: in.guidProduct = GUID_Joystick; in.dwDevType = DIDEVTYPE_HID | DI8DEVTYPE_GAMEPAD; break;
    case 2: in.guidProduct = GUID_SysMouse; in.dwDevType = DIDEVTYPE_HID | DI8DEVTYPE_MOUSE; break;
    case 6: in.guidProduct = GUID_SysKeyboard; in.dwDevType = DIDEVTYPE_HID | DI8DEVTYPE_KEYBOARD; break;
    default: in.guidProduct = MakeGUID(kSystemTag, 0, 0); in.dwDevType = 0; break;
    }
    CopyName(in.tszInstanceName, device->product);
    CopyName(in.tszProductName, device->product);
    // Scan raises the count before calling, so the first record gets 1 here.
    in.guidFFDriver = MakeGUID(kSystemTag, 2, WORD(gState.count));
    in.wUsagePage = WORD(device->usagePage);
    in.wUsage = WORD(device->usage);
    return true;
}

// Accepts the seven usages 0x30 to 0x36 of page 1. Loading and saving both use this test, so they
// cover the same elements.
bool IsCalibratedAxis(const host::hid::HIDElementRecord& e)
{
    return e.usagePage == 1 && e.usage >= 0x30 && e.usage <= 0x36;
}

bool ElementKey(char* out, size_t size, const char* base, const char* deviceKey, uint32_t cookie)
{
    const int n = std::snprintf(out, size, "%s\\%s\\%08X", base, deviceKey, unsigned(cookie));
    // snprintf returns the length it wanted to write, so a result of size or more means the key
    // was cut. Callers then skip that element instead of using a wrong key.
    return n > 0 && size_t(n) < size && size_t(n) <= kMaxKeyPath;
}

// A stored value taken only as a 32-bit number.
bool ReadCalibration(const char* key, const char* name, int32_t& field)
{
    DWORD value = 0;
    // On a miss the field is left alone, so the element keeps the value it already had.
    if (!RegQueryDWORD(HKEY_CURRENT_USER, key, name, &value))
        return false;
    // Undoes the cast made when saving: -128 is stored as 0xFFFFFF80 and comes back as -128.
    field = int32_t(value);
    return true;
}

// An unplugged device leaves its record without a device; the record is
// skipped from then on.
void ForgetHIDDevice(host::hid::HIDDeviceRecord* device)
{
    for (TvrDeviceRecord* r = gState.records; r; r = r->next)
        if (r->device == device)
            r->device = nullptr;
}

} // namespace

TvrDirectInput8::TvrDirectInput8()
{
    // The callback is process-wide and works on the shared list, so it makes no difference which
    // object registers it.
    host::hid::SetHIDDeviceReleasedCallback(ForgetHIDDevice);
}

TvrDirectInput8::~TvrDirectInput8()
{
    ReleaseVirtualDeviceSources();
    // Must come before the HID devices are released: the elements hold the calibration, and
    // SaveCalibrations skips a record whose device is gone.
    if (gState.enumerated)
        for (TvrDeviceRecord* r = gState.records; r; r = r->next)
            SaveCalibrations(*r);
    if (gState.inUse) {
        // The records are still linked here because the release callback walks them.
        host::hid::ReleaseAllHIDDevices();
        gState.inUse = false;
        while (gState.records) {
            // Read before the delete, since the link lives in the record being freed.
            TvrDeviceRecord* next = gState.records->next;
            // The interface semantic enumeration made on the record.
            if (gState.records->interface)
                gState.records->interface->Release();
            delete gState.records;
            gState.records = next;
        }
        gState.count = 0;
        gState.enumerated = false;
        // The next object numbers its devices afresh, so an instance GUID names a
        // device by vendor, product and order among equal devices in every object.
        InstanceNumbers().clear();
    }
}

TvrDeviceRecord* TvrDirectInput8::GetFirstDeviceRecord()
{
    return gState.records;
}

DWORD TvrDirectInput8::GetDeviceRecordCount()
{
    return gState.count;
}

// Forgets the cached controller choice and lifts the scan limit, but leaves the records and their
// numbering in place.
void TvrDirectInput8::ResetProcessState()
{
    gState.selectedRead = false;
    gState.selectedFound = false;
    gState.scanned = false;
}

// Looks for the stored GUID itself first, then for the matching place among devices of equal
// vendor and product. With two such devices listed, a stored number 5 gives (5 - 1) % 2 + 1 = 1
// and a stored 4 gives 2. The index is written only when the result is true.
bool TvrDirectInput8::MatchStoredController(const GUID& stored, const GUID* listed, size_t count, size_t& index)
{
    for (size_t i = 0; i < count; ++i)
        if (SameGUID(listed[i], stored)) {
            index = i;
            return true;
        }
    if (stored.Data1 != kHIDTag || stored.Data2 != 1 || stored.Data3 == 0)
        return false;
    // Data3 is left out of the comparison, because it is the number being translated.
    auto equal = [&](const GUID& g) {
        return g.Data1 == kHIDTag && g.Data2 == 1 && std::memcmp(g.Data4, stored.Data4, sizeof g.Data4) == 0;
    };
    size_t equals = 0;
    for (size_t i = 0; i < count; ++i)
        equals += equal(listed[i]) ? 1 : 0;
    // Also keeps the remainder below from dividing by zero.
    if (equals == 0)
        return false;
    // Every earlier object numbered the same devices in the same order.
    const WORD place = WORD((stored.Data3 - 1u) % equals + 1u);
    for (size_t i = 0; i < count; ++i)
        if (equal(listed[i]) && listed[i].Data3 == place) {
            index = i;
            return true;
        }
    return false;
}

// Gives the key text under which LoadCalibrations and SaveCalibrations meet, so any change of
// format would cut off stored values. At most 32 digits result, which fit the callers' 40 bytes.
void TvrDirectInput8::FormatGUIDKey(const GUID& g, char* out, size_t size)
{
    // The second Data4 byte has no zero fill.
    std::snprintf(out, size, "%08x%04hx%04hx%02hhx%0hhx%02hhx%02hhx%02hhx%02hhx%02hhx%02hhx", unsigned(g.Data1),
                  g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6],
                  g.Data4[7]);
}

// DI_OK does not mean that devices were found: it is also the answer on another system, for a scan
// refused as too early and for a list that could not be built.
HRESULT TvrDirectInput8::Scan()
{
    if (!IsMacOSX())
        return DI_OK;
    // Set before the search, so the destructor releases the HID devices even if the scan stops
    // halfway.
    gState.inUse = true;
    if (gState.enumerated)
        return DI_OK;
    const DWORD now = DWORD(GetMilliseconds());
    // Unsigned subtraction survives a wrap of the counter: from 0xFFFFFF00 to 0x100 is 0x200, or
    // 512 ms, which is still too soon.
    const bool tooSoon = gState.scanned && now - gState.lastScan < 1000;
    // Refused attempts move the time as well, so calls less than a second apart go on being
    // refused.
    gState.lastScan = now;
    gState.scanned = true;
    if (tooSoon)
        return DI_OK;
    const uint32_t pages[2] = {1, 1};
    const uint32_t usages[2] = {4, 5};
    if (!host::hid::BuildHIDDeviceList(pages, usages, 2))
        return DI_OK;
    for (host::hid::HIDDeviceRecord* d = host::hid::GetFirstHIDDevice(); d; d = host::hid::GetNextHIDDevice(d)) {
        bool known = false;
        // A scan that returned early leaves its records behind with enumerated still false; this
        // keeps the next attempt from adding those devices twice.
        for (TvrDeviceRecord* r = gState.records; r && !known; r = r->next)
            known = r->device == d;
        if (known)
            continue;
        auto* record = new (std::nothrow) TvrDeviceRecord;
        if (!record)
            return E_OUTOFMEMORY;
        record->device = d;
        // Added at the head, so devices are listed in the reverse of the order in which they were
        // found and numbered.
        record->next = gState.records;
        gState.records = record;
        ++gState.count;
        if (!FillRecord(*record))
            return E_INVALIDARG;
        LoadCalibrations(*record);
    }
    gState.enumerated = true;
    return DI_OK;
}

// Reads only the Calibrations2 branch, keyed by instance GUID. Each value is optional, so a partly
// filled key changes just the fields it holds.
void TvrDirectInput8::LoadCalibrations(TvrDeviceRecord& record)
{
    char deviceKey[40];
    FormatGUIDKey(record.instance.guidInstance, deviceKey, sizeof(deviceKey));
    for (auto* e = host::hid::GetFirstHIDElement(record.device, host::hid::kMaskInput); e;
         e = host::hid::GetNextHIDElement(e, host::hid::kMaskInput)) {
        if (!IsCalibratedAxis(*e))
            continue;
        char key[160];
        if (!ElementKey(key, sizeof(key), kCalibrations2Key, deviceKey, e->cookie))
            continue;
        ReadCalibration(key, "CalMin", e->calMin);
        ReadCalibration(key, "CalMax", e->calMax);
        if (e->hasCentre) {
            ReadCalibration(key, "CalCentre", e->centre);
            ReadCalibration(key, "CalCentreMin", e->deadZoneLow);
            ReadCalibration(key, "CalCentreMax", e->deadZoneHigh);
        }
        int32_t calibrated = 0;
        // The two flags are kept opposite. Without a stored value neither is touched.
        if (ReadCalibration(key, "CalIsCalibrated", calibrated)) {
            e->calibrated = calibrated != 0;
            e->autoCalibrate = !e->calibrated;
        }
    }
}

// Writes each axis twice: under vendor, product and location in Calibrations, and under the
// instance GUID in Calibrations2. An unplugged device has no elements left to read and is skipped.
void TvrDirectInput8::SaveCalibrations(const TvrDeviceRecord& record)
{
    if (!record.device)
        return;
    char deviceKey2[40];
    FormatGUIDKey(record.instance.guidInstance, deviceKey2, sizeof(deviceKey2));
    char deviceKey1[48];
    std::snprintf(deviceKey1, sizeof(deviceKey1), "%ld-%ld-%ld", long(record.device->vendorID),
                  long(record.device->productID), long(record.device->locationID));
    for (auto* e = host::hid::GetFirstHIDElement(record.device, host::hid::kMaskInput); e;
         e = host::hid::GetNextHIDElement(e, host::hid::kMaskInput)) {
        if (!IsCalibratedAxis(*e))
            continue;
        for (int which = 0; which < 2; ++which) {
            char key[160];
            // A key that is too long loses only its own copy; the other is still written.
            if (!ElementKey(key, sizeof(key), which ? kCalibrations2Key : kCalibrationsKey,
                            which ? deviceKey2 : deviceKey1, e->cookie))
                continue;
            RegWriteDWORD(HKEY_CURRENT_USER, key, "CalMin", DWORD(e->calMin));
            RegWriteDWORD(HKEY_CURRENT_USER, key, "CalMax", DWORD(e->calMax));
            if (e->hasCentre) {
                RegWriteDWORD(HKEY_CURRENT_USER, key, "CalCentre", DWORD(e->centre));
                RegWriteDWORD(HKEY_CURRENT_USER, key, "CalCentreMin", DWORD(e->deadZoneLow));
                RegWriteDWORD(HKEY_CURRENT_USER, key, "CalCentreMax", DWORD(e->deadZoneHigh));
            }
            RegWriteDWORD(HKEY_CURRENT_USER, key, "CalIsCalibrated", e->calibrated ? 1 : 0);
        }
    }
    RegSaveAndCloseAll();
}

namespace {

// Carries the arguments of EnumDevices through the single ref pointer that the virtual device
// visitor receives.
struct VirtualVisit {
    void* callback;
    bool wide;
    void* ref;
    bool filter;
    GUID selected;
    bool stopped;
};

bool VisitVirtual(const DIDEVICEINSTANCEA& instance, void* ref)
{
    auto* v = static_cast<VirtualVisit*>(ref);
    // True here means go on to the next device; false is kept for a callback that wants to stop.
    if (v->filter && !SameGUID(instance.guidInstance, v->selected))
        return true;
    if (!Report(v->callback, v->wide, instance, v->ref)) {
        v->stopped = true;
        return false;
    }
    return true;
}

} // namespace

// The scan comes before the arguments are checked, so a scan error wins over E_INVALIDARG. When
// the callback stops the listing, the result is still DI_OK and the later groups are not visited.
HRESULT TvrDirectInput8::EnumDevices(DWORD devType, void* callback, void* ref, DWORD flags, bool wide)
{
    // Static, so the definitions are loaded once per process and not once per object.
    static bool virtualLoaded = false;
    const bool macOSX = IsMacOSX();
    if (macOSX) {
        const HRESULT scan = Scan();
        if (scan != DI_OK)
            return scan;
        if (!virtualLoaded) {
            LoadVirtualDeviceDefinitions();
            virtualLoaded = true;
        }
    }
    bool mouse = false, keyboard = false, controllers = false;
    switch (devType) {
    case DI8DEVCLASS_ALL: mouse = keyboard = controllers = true; break;
    case DI8DEVCLASS_POINTER: mouse = true; break;
    case DI8DEVCLASS_KEYBOARD: keyboard = true; break;
    case DI8DEVCLASS_GAMECTRL: controllers = true; break;
    default: return E_INVALIDARG;
    }
    if (!callback)
        return E_INVALIDARG;
    controllers = controllers && macOSX;
    const bool forceFeedback = (flags & DIEDFL_FORCEFEEDBACK) != 0;
    // The system mouse and keyboard never count as force feedback devices.
    if (forceFeedback)
        mouse = keyboard = false;

    DIDEVICEINSTANCEA system;
    if (mouse) {
        SystemInstance(system, true);
        if (!Report(callback, wide, system, ref))
            return DI_OK;
    }
    if (keyboard) {
        SystemInstance(system, false);
        if (!Report(callback, wide, system, ref))
            return DI_OK;
    }
    if (!controllers)
        return DI_OK;
    GUID selected{};
    // Without a stored choice the filter stays off and every controller is listed.
    const bool filter = !(flags & DIEDFL_ALLCONTROLLERS) && SelectedControllerFilter(selected);
    if (filter) {
        std::vector<GUID> listed;
        for (TvrDeviceRecord* r = gState.records; r; r = r->next)
            if (r->device)
                listed.push_back(r->instance.guidInstance);
        size_t at = 0;
        // The stored number may come from an object that numbered the devices differently, so it
        // is translated to a listed GUID. Without a match the stored GUID stays, which can still
        // name a virtual device.
        if (MatchStoredController(selected, listed.data(), listed.size(), at))
            selected = listed[at];
    }
    for (TvrDeviceRecord* r = gState.records; r; r = r->next) {
        // An unplugged record gets usage 0 and so fails the test below.
        const int usage = r->device ? r->device->usage : 0;
        if (usage != 4 && usage != 5)
            continue;
        // No Xbox 360 driver class exists here, so every joystick is listed.
        if (forceFeedback && !r->forceFeedback)
            continue;
        if (filter && !SameGUID(r->instance.guidInstance, selected))
            continue;
        if (!Report(callback, wide, r->instance, ref))
            return DI_OK;
    }
    VirtualVisit visit{callback, wide, ref, filter, selected, false};
    VisitVirtualDevices((flags & DIEDFL_ATTACHEDONLY) != 0, VisitVirtual, &visit);
    return DI_OK;
}

HRESULT TvrDirectInput8::GetDeviceStatus(const GUID& instance)
{
    // Only virtual devices are really looked up; any other GUID, even an unknown one, is reported
    // as attached.
    if (instance.Data1 == kHIDTag && instance.Data2 == 4)
        return IsVirtualDeviceAttached(instance) ? DI_OK : DI_NOTATTACHED;
    return DI_OK;
}

// Tests the GUID from the most specific form to the least: the product GUIDs, the system
// instances, the HID records, then virtual devices. GUID_Joystick names no particular stick, so it
// works only together with a record.
TvrDirectInputDevice* TvrDirectInput8::CreateDevice(const GUID& guid, TvrDeviceRecord* record)
{
    if (SameGUID(guid, GUID_SysMouse))
        return new (std::nothrow) TvrDirectInputDeviceMouse;
    if (SameGUID(guid, GUID_SysKeyboard))
        return new (std::nothrow) TvrDirectInputDeviceKeyboard;
    if (SameGUID(guid, GUID_Joystick) && record)
        return new (std::nothrow) TvrDirectInputDeviceHID(record);
    if (guid.Data2 == 1 && guid.Data1 == kSystemTag && guid.Data3 == 0xFFFE)
        return new (std::nothrow) TvrDirectInputDeviceKeyboard;
    if (guid.Data2 == 1 && guid.Data1 == kSystemTag && guid.Data3 == 0xFFFF)
        return new (std::nothrow) TvrDirectInputDeviceMouse;
    if (guid.Data2 == 1 && guid.Data1 == kHIDTag) {
        // A record given by the caller is used as it is; the list is searched only without one.
        if (!record)
            for (TvrDeviceRecord* r = gState.records; r && !record; r = r->next)
                if (SameGUID(r->instance.guidInstance, guid))
                    record = r;
        if (record)
            return new (std::nothrow) TvrDirectInputDeviceHID(record);
    }
    // Null from the virtual factory is not an error here but leads on to the plain device below.
    if (guid.Data2 == 4 && guid.Data1 == kHIDTag)
        if (TvrDirectInputDevice* device = CreateVirtualDevice(guid))
            return device;
    // An unmatched GUID still gets a device of the base class, so failing to recognise it does not
    // by itself produce null.
    return new (std::nothrow) TvrDirectInputDevice;
}

HRESULT TvrDirectInput8::ConfigureDevices(LPDICONFIGUREDEVICESCALLBACK, void* parameters, DWORD flags, void* ref)
{
    // Exactly one of three flag values is accepted; combined flags are refused. The callback is
    // not passed on.
    if (flags != 0x10000 && flags != 0x20000 && flags != 0x40000)
        return E_NOTIMPL;
    return ConfigureVirtualDevices(flags, parameters, ref);
}

} // namespace Tevra
