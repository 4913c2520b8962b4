#pragma once

#include "platform/foundation/settings/CRegistry.h"

#include <cstdint>

// The shared settings store: one CRegistry for the process whose top level
// holds the Windows root keys. The Win32 layer's registry functions resolve
// their handles through it. Not locked: use it from one thread at a time.

typedef void* HKEY;
typedef std::int32_t LONG;
typedef std::uint32_t DWORD;

// The Win32 root handles, as numbers.
inline constexpr std::uintptr_t kRegistryClassesRoot = 0x80000000u;
inline constexpr std::uintptr_t kRegistryCurrentUser = 0x80000001u;
inline constexpr std::uintptr_t kRegistryLocalMachine = 0x80000002u;
inline constexpr std::uintptr_t kRegistryUsers = 0x80000003u;
inline constexpr std::uintptr_t kRegistryCurrentConfig = 0x80000005u;
inline HKEY RegistryRootHandle(std::uintptr_t root)
{
    return reinterpret_cast<HKEY>(root);
}

// Win32 results of the registry calls made here.
enum : LONG {
    kRegistrySuccess = 0,         // ERROR_SUCCESS
    kRegistryFileNotFound = 2,    // ERROR_FILE_NOT_FOUND
    kRegistryInvalidHandle = 6,   // ERROR_INVALID_HANDLE
    kRegistryInvalidParameter = 87, // ERROR_INVALID_PARAMETER
    kRegistryMoreData = 234,      // ERROR_MORE_DATA
};

// Constructed on first use; saved and closed at process exit.
CRegistry& GetSharedRegistry();
// The shared store's root key; null until it has been opened.
CRegistryKey* GetSharedRegistryRoot();

// Opens the shared store at a ':'-separated path below a special folder
// (creator '????', type 'pref') and makes sure the root keys exist.
OSStatus OpenRegistryFile(const char* path, SInt16 domain, OSType folderType);
// The store's path from the 'STR ' resource "Registry Path", else the
// Info.plist key "TKRegistryPath" (-43 when neither names one); settings kept
// under Preferences are carried over to Application Support first.
OSStatus OpenApplicationRegistry();

// The key a handle stands for: 0 the shared root, 0x80000000-0x80000005 the
// root keys, anything else a key of the shared store (a handle that is not
// one, such as a deleted key's, gives null). Opens the shared store when it
// is not open yet; null when it cannot be.
CRegistryKey* ResolveRegistryHandle(HKEY root);
// True when the key lies in the tree under the given top key.
bool RegistryTreeContains(const CRegistryKey* tree, const void* key);
// The key a backslash-separated path leads to, optionally making missing
// keys (created tells whether the last one was made).
CRegistryKey* ResolveRegistryPath(HKEY root, const char* path, bool create, bool* created);

LONG RegCloseKey(HKEY key);
LONG RegCreateKeyA(HKEY root, const char* subKey, HKEY* result);
// An empty path gives the root's key itself.
CRegistryKey* RegFindKey(HKEY root, const char* subKey);
// Reads a value of at most four bytes as a boolean (value != 0); false, and
// out untouched, when the key or value is missing or larger.
bool RegQueryBool(HKEY root, const char* subKey, const char* valueName, bool* out);

// The store's relative path as OpenApplicationRegistry finds it; empty when
// none is configured.
CString GetConfiguredRegistryPath();
