/*
 * Keeps action mappings in the settings store under one key per device, with a subkey per user.
 * The two key builders name the device, StoreActionMap replaces a user's mapping, and
 * ReadActionMap fills a format from it. The device key also records the last stored user, which
 * IsActionMapForUser compares. Paths over the length limit are skipped silently.
 */
#include "Tevra/Source/DirectInput/TvrActionMaps.h"

#include "Pellum/Win32Registry.h"
#include "platform/foundation/settings/CRegistryKey.h"
#include "platform/foundation/settings/Registry.h"

#include <cstdio>

namespace Tevra {

namespace {

constexpr const char* kActionMapsKey = "Software\\Tevra\\DirectInput\\ActionMaps";
constexpr size_t kMaxKeyPath = 127;

// Only the low 32 bits count: 0x1A and 0x10000001A both give "0000001A".
std::string ValueName(uintptr_t appData)
{
    char name[16];
    std::snprintf(name, sizeof(name), "%08X", unsigned(uint32_t(appData)));
    return name;
}

// The user's key path; empty when it would pass the store's limit.
std::string UserKey(const std::string& deviceKey, const char* user)
{
    std::string path = deviceKey + "\\" + user;
    return path.size() <= kMaxKeyPath ? path : std::string();
}

} // namespace

std::string ActionMapHIDDeviceKey(int32_t vendorID, int32_t productID)
{
    char key[48];
    std::snprintf(key, sizeof(key), "\\%ld-%ld", long(vendorID), long(productID));
    return std::string(kActionMapsKey) + key;
}

std::string ActionMapVirtualDeviceKey(const GUID& g)
{
    char key[64];
    // The fields have no zero fill, so a Data2 of 0x0004 adds just "4". Stored maps are found by
    // this exact text.
    std::snprintf(key, sizeof(key), "\\%lx%hx%hx%hhx%hhx%hhx%hhx%hhx%hhx%hhx%hhx", (unsigned long)g.Data1, g.Data2,
                  g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6],
                  g.Data4[7]);
    return std::string(kActionMapsKey) + key;
}

void StoreActionMap(const std::string& deviceKey, const char* user, const ActionMapValue* values, size_t count)
{
    if (!user || !*user)
        user = kDefaultActionMapUser;
    const std::string userKey = UserKey(deviceKey, user);
    // Tested before the first write, so a path that is too long leaves the store untouched.
    if (deviceKey.size() > kMaxKeyPath || userKey.empty())
        return;
    RegWriteString(HKEY_CURRENT_USER, deviceKey.c_str(), "CurrentUser", CString(user));
    // Removing the old subkey first keeps actions absent from the new map from surviving in it.
    if (CRegistryKey* device = RegFindKey(HKEY_CURRENT_USER, deviceKey.c_str()))
        device->DeleteSubKey(CString(user));
    for (size_t i = 0; i < count; ++i)
        RegWriteDWORD(HKEY_CURRENT_USER, userKey.c_str(), ValueName(values[i].appData).c_str(), values[i].objectID);
    RegSaveAndCloseAll();
}

void ReadActionMap(const std::string& deviceKey, const char* user, bool hidDevice, DIACTIONFORMATA* format)
{
    if (!format || !format->rgoAction)
        return;
    std::string key = user && *user ? UserKey(deviceKey, user) : deviceKey + (hidDevice ? "\\" : "");
    // The backslash added for HID devices may take the path one past the limit, hence the extra
    // character.
    if (key.empty() || key.size() > kMaxKeyPath + 1)
        return;
    for (DWORD i = 0; i < format->dwNumActions; ++i) {
        DIACTIONA& a = format->rgoAction[i];
        if (a.dwFlags & (DIA_APPFIXED | DIA_APPNOMAP))
            continue;
        // A mapping the application made itself wins, but only if it names an object.
        if ((a.dwFlags & DIA_APPMAPPED) && a.dwObjID != 0)
            continue;
        DWORD object = 0;
        // A stored zero counts as no mapping and leaves the action as it was.
        if (RegQueryDWORD(HKEY_CURRENT_USER, key.c_str(), ValueName(a.uAppData).c_str(), &object) && object != 0) {
            a.dwObjID = object;
            a.dwHow = DIAH_USERCONFIG;
        }
    }
}

bool IsActionMapForUser(const std::string& deviceKey, const char* user)
{
    if (!user || !*user)
        return false;
    CString stored;
    if (!RegQueryString(HKEY_CURRENT_USER, deviceKey.c_str(), "CurrentUser", stored) || stored != CString(user))
        return false;
    // The name alone is not enough; the user's subkey must exist too.
    const std::string userKey = UserKey(deviceKey, user);
    return !userKey.empty() && RegFindKey(HKEY_CURRENT_USER, userKey.c_str()) != nullptr;
}

} // namespace Tevra
