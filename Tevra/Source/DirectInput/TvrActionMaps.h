#pragma once

// Action maps: the game's actions and the object ids mapped to them,
// remembered per device and user in the settings store.

#include "Tevra/Source/DirectInput/DirectInputTypes.h"

#include <cstdint>
#include <string>

// Pointers are native: both records take their 64-bit sizes.
struct DIACTIONA {
    uintptr_t uAppData;
    DWORD dwSemantic;
    DWORD dwFlags;
    const char* lptszActionName;
    GUID guidInstance;
    DWORD dwObjID;
    DWORD dwHow;
};

struct DIFILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};

struct DIACTIONFORMATA {
    DWORD dwSize;
    DWORD dwActionSize;
    DWORD dwDataSize;
    DWORD dwNumActions;
    DIACTIONA* rgoAction;
    GUID guidActionMap;
    DWORD dwGenre;
    DWORD dwBufferSize;
    LONG lAxisMin;
    LONG lAxisMax;
    HINSTANCE hInstString;
    DIFILETIME ftTimeStamp;
    DWORD dwCRC;
    char tszActionMap[kDINameChars];
};

constexpr DWORD DIA_APPMAPPED = 0x02;
constexpr DWORD DIA_APPNOMAP = 0x04;
constexpr DWORD DIA_APPFIXED = 0x10;
constexpr DWORD DIAH_USERCONFIG = 1;
constexpr DWORD DIVIRTUAL_DRIVING_RACE = 0x01000000;
constexpr DWORD DIEDBSFL_THISUSER = 0x10;
constexpr DWORD DIEDBS_MAPPEDPRI1 = 0x01;
constexpr DWORD DIEDBS_MAPPEDPRI2 = 0x02;
constexpr DWORD DIEDBS_RECENTDEVICE = 0x10;
constexpr DWORD DIEDBS_NEWDEVICE = 0x20;
// This system's flag: enumerate game controllers by semantics at all.
constexpr DWORD kDIEDBSFL_CONTROLLERS = 0x40000;

namespace Tevra {

// The user name storing uses when the game gives none.
constexpr const char* kDefaultActionMapUser = "User";

// "Software\Tevra\DirectInput\ActionMaps" followed by the device subkey
// ("\%ld-%ld" of vendor and product, or a virtual device's GUID).
std::string ActionMapHIDDeviceKey(int32_t vendorID, int32_t productID);
std::string ActionMapVirtualDeviceKey(const GUID& instance);
// Writes the user (or the default) as "CurrentUser", replaces the user's
// values by one per entry, named by the eight upper-case hex digits of the
// application data's low 32 bits, and writes the store.
struct ActionMapValue {
    uintptr_t appData;
    DWORD objectID;
};
void StoreActionMap(const std::string& deviceKey, const char* user, const ActionMapValue* values, size_t count);
// Maps the format's free actions from the user's stored values (the device
// key itself without a user; a trailing backslash for HID devices).
void ReadActionMap(const std::string& deviceKey, const char* user, bool hidDevice, DIACTIONFORMATA* format);
// Whether the device's stored map belongs to the user.
bool IsActionMapForUser(const std::string& deviceKey, const char* user);

} // namespace Tevra
