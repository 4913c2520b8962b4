#pragma once

#include "Pellum/CHObject.h"
#include "Pellum/IUnknown.h"
#include "Pellum/WinTypes.h"
#include "platform/foundation/files/FileTypes.h"
#include "platform/foundation/settings/Registry.h"
#include "platform/foundation/strings/CString.h"

// The Win32 registry over the settings store. A key handle is a root
// constant or the address of a key of the store; every other handle is
// checked against the table of handed-out keys (and the store itself) before
// use, so a stale or foreign value answers ERROR_CANTOPEN instead of being
// followed. Keys belong to the store; RegCloseKey has no effect. No lock: the
// main thread calls these.

#define HKEY_CLASSES_ROOT ((HKEY)(std::uintptr_t)0x80000000u)
#define HKEY_CURRENT_USER ((HKEY)(std::uintptr_t)0x80000001u)
#define HKEY_LOCAL_MACHINE ((HKEY)(std::uintptr_t)0x80000002u)
#define HKEY_USERS ((HKEY)(std::uintptr_t)0x80000003u)
#define HKEY_PERFORMANCE_DATA ((HKEY)(std::uintptr_t)0x80000004u)
#define HKEY_CURRENT_CONFIG ((HKEY)(std::uintptr_t)0x80000005u)

#define REG_NONE 0u
#define REG_SZ 1u
#define REG_EXPAND_SZ 2u
#define REG_BINARY 3u
#define REG_DWORD 4u
#define REG_MULTI_SZ 7u
// The store's 64-bit reals.
#define REG_PELLUM_DOUBLE 1000u

#define REG_CREATED_NEW_KEY 1u
#define REG_OPENED_EXISTING_KEY 2u

#define ERROR_CANNOT_MAKE 82
#define ERROR_MORE_DATA 234
#define ERROR_CANTOPEN 1011
// Deleting a key that has no parent.
#define ERROR_REGISTRY_NO_PARENT 8329

typedef DWORD REGSAM;
typedef HKEY* PHKEY;

LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM access, PHKEY result);
LONG RegOpenKeyA(HKEY key, LPCSTR subKey, PHKEY result);
LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR keyClass, DWORD options, REGSAM access,
                     LPSECURITY_ATTRIBUTES security, PHKEY result, LPDWORD disposition);
LONG RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type, BYTE* data, LPDWORD size);
LONG RegSetValueExA(HKEY key, LPCSTR valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
LONG RegDeleteValueA(HKEY key, LPCSTR valueName);
LONG RegDeleteKeyA(HKEY key, LPCSTR subKey);

// The store key a (handle, path) pair names, or null; opens the store first.
CRegistryKey* RegResolveKey(HKEY root, const CString& path);

// Convenience calls by (root, subkey path, value name): readers open the
// key, writers create every missing key on the way; none closes anything.
BOOL RegQueryDWORD(HKEY root, LPCSTR subKey, LPCSTR valueName, DWORD* out);
DWORD RegGetDWORD(HKEY root, LPCSTR subKey, LPCSTR valueName);
BOOL RegGetBool(HKEY root, LPCSTR subKey, LPCSTR valueName);
BOOL RegQuery8Bytes(HKEY root, LPCSTR subKey, LPCSTR valueName, void* out);
BOOL RegQuery16Bytes(HKEY root, LPCSTR subKey, LPCSTR valueName, void* out);
// The 16 stored bytes, or the null GUID.
GUID RegGet16Bytes(HKEY root, LPCSTR subKey, LPCSTR valueName);
BOOL RegQueryData(HKEY root, LPCSTR subKey, LPCSTR valueName, void* buffer, DWORD* size);
BOOL RegValueExists(HKEY root, LPCSTR subKey, LPCSTR valueName);
// The out string is emptied first; TRUE when a string value was read.
BOOL RegQueryString(HKEY root, LPCSTR subKey, LPCSTR valueName, CString& out);
CString RegGetString(HKEY root, LPCSTR subKey, LPCSTR valueName);
void RegGetString(HKEY root, LPCSTR subKey, LPCSTR valueName, CString& out);
LONG RegWriteDWORD(HKEY root, LPCSTR subKey, LPCSTR valueName, DWORD value);
LONG RegWriteBool(HKEY root, LPCSTR subKey, LPCSTR valueName, bool value);
LONG RegWrite8Bytes(HKEY root, LPCSTR subKey, LPCSTR valueName, DWORD first, DWORD second);
LONG RegWrite16Bytes(HKEY root, LPCSTR subKey, LPCSTR valueName, const void* bytes);
LONG RegWriteData(HKEY root, LPCSTR subKey, LPCSTR valueName, const void* data, DWORD size, DWORD type);
LONG RegWriteString(HKEY root, LPCSTR subKey, LPCSTR valueName, const CString& value);

// Writes the store to its file when it is loaded. Handles stay valid.
LONG RegSaveAndCloseAll();
// The store's file; cleared when the store cannot be loaded.
void RegGetStoreFileSpec(FSSpec* spec);
// The folder that holds the store's file; cleared when it cannot be loaded.
void GetSettingsFolderSpec(FSSpec* spec);
