/*
 * Answers Win32 registry calls from the foundation's key tree, opening the application's store on
 * first use. KeyForHandle turns a handle into a key: root constants go to the foundation's
 * resolver, while other handles are found in a table of name paths and walked again from the top
 * key. The typed read and write helpers at the end are built on the open, query, create and set
 * calls. Table entries are added or replaced but not removed, so a handle needs no closing and
 * works for as long as its names lead to a key.
 */
#include "Pellum/Win32Registry.h"

#include "platform/foundation/settings/CRegistry.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace {

const CString& DefaultValueName()
{
    static const CString name("(Default)");
    return name;
}

CString ValueName(LPCSTR name)
{
    // Null and the empty string both mean the unnamed value, kept under a literal name. Query and
    // set share this mapping, so one finds what the other stored.
    if (!name || !*name)
        return DefaultValueName();
    return CString(name, -1, GetDefaultStringEncoding());
}

bool IsRootConstant(HKEY key)
{
    const auto value = reinterpret_cast<std::uintptr_t>(key);
    // Null counts as a root too, so it goes to the foundation's resolver and is not looked up in
    // the table. The test relies on the root constants forming one unbroken range.
    return value == 0 || (value >= kRegistryClassesRoot && value <= kRegistryCurrentConfig);
}

// Handed-out key handles and the exact names leading to each from the
// store's top key. A handle is answered by walking its names again, so a key
// deleted since answers nothing and the table never follows a stale address.
// The table is kept across saves.
struct KeyTable {
    std::mutex lock;
    // The address serves purely as a number here. An empty list of names stands for the top key
    // itself.
    std::map<std::uintptr_t, std::vector<CString>> paths;
};

KeyTable& Keys()
{
    // Not destroyed at exit, so registry calls made during static teardown still find it.
    static KeyTable* table = new KeyTable;
    return *table;
}

std::vector<CString> NamesFromTop(const CRegistryKey* key)
{
    std::vector<CString> names;
    // The climb stops at the key without a parent, whose own name is left out. Names are gathered
    // from the leaf upwards and then reversed: key C under B under the top gives C, B and ends as
    // B, C.
    for (; key && key->GetParent(); key = key->GetParent())
        names.push_back(key->GetName());
    std::reverse(names.begin(), names.end());
    return names;
}

CRegistryKey* WalkExact(CRegistryKey* top, const std::vector<CString>& names)
{
    CRegistryKey* key = top;
    // Nothing is created on the way; the first missing name ends the walk with null. Without names
    // the result is the top key.
    for (const CString& name : names) {
        if (!key)
            return nullptr;
        const auto it = key->SubKeys().find(name);
        key = it == key->SubKeys().end() ? nullptr : it->second.get();
    }
    return key;
}

// The store's top key, opening the store first when it is not open.
CRegistryKey* StoreTop()
{
    if (CRegistryKey* top = GetSharedRegistryRoot())
        return top;
    OpenApplicationRegistry();
    // Still null if the store could not be opened, which callers must check.
    return GetSharedRegistryRoot();
}

// Records a key about to be handed out and returns its handle.
HKEY Remember(CRegistryKey* key)
{
    if (!key)
        return nullptr;
    KeyTable& table = Keys();
    std::lock_guard<std::mutex> guard(table.lock);
    // Assigning replaces an older entry, which matters when a new key lands at the address of a
    // deleted one: the stale names must not survive.
    table.paths[reinterpret_cast<std::uintptr_t>(key)] = NamesFromTop(key);
    return static_cast<HKEY>(key);
}

// The store key a handle stands for, or null.
CRegistryKey* KeyForHandle(HKEY handle)
{
    CRegistryKey* top = StoreTop();
    if (!top)
        return nullptr;
    if (IsRootConstant(handle))
        return ResolveRegistryHandle(handle);
    KeyTable& table = Keys();
    {
        // The lock ends with this block because Remember, called further down, takes the same
        // mutex.
        std::lock_guard<std::mutex> guard(table.lock);
        const auto it = table.paths.find(reinterpret_cast<std::uintptr_t>(handle));
        // A handle in the table is settled here, even if the walk gives null. If the key was
        // deleted and made again under the same names, the old handle leads to the new key.
        if (it != table.paths.end())
            return WalkExact(top, it->second);
    }
    // A key of the store handed out elsewhere (the foundation's own calls).
    if (!RegistryTreeContains(top, handle))
        return nullptr;
    return static_cast<CRegistryKey*>(Remember(static_cast<CRegistryKey*>(handle)));
}

// The handle to pass to the foundation's path walk for a validated key.
HKEY WalkStart(HKEY handle, CRegistryKey* key)
{
    // A root constant is passed on as it is. For other handles the key just walked to is used,
    // since the address in the handle may be out of date.
    return IsRootConstant(handle) ? handle : static_cast<HKEY>(key);
}

CString PathText(LPCSTR path)
{
    return path ? CString(path, -1, GetDefaultStringEncoding()) : CString();
}

// Type and size a value reports; REG_NONE for booleans and missing values.
DWORD ReportedType(const CRegistryValue* value, DWORD& size)
{
    size = 0;
    if (!value)
        return REG_NONE;
    switch (value->GetType()) {
    case kRegistryTypeInteger:
        size = 4;
        return REG_DWORD;
    case kRegistryTypeDouble:
        size = 8;
        return REG_PELLUM_DOUBLE;
    case kRegistryTypeString:
        // Counts UTF-16 units plus one for the terminating zero, so "abc" reports 4.
        size = value->GetString().GetLength() + 1;
        return REG_SZ;
    case kRegistryTypeBinary: {
        UInt32 length = 0;
        value->GetBinary(length);
        size = length;
        return REG_BINARY;
    }
    default:
        return REG_NONE;
    }
}

// Reads a value of at most `capacity` bytes into a zeroed buffer.
bool ReadSmall(HKEY root, LPCSTR subKey, LPCSTR valueName, void* out, DWORD capacity)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, subKey, 0, 0, &key) != 0)
        return false;
    // The value is read into a local buffer first, so out stays untouched on failure. A shorter
    // value is padded with zeros: 2 stored bytes read with capacity 4 give two zero bytes at the
    // end. A longer one fails, and capacity must not exceed 16.
    UInt8 bytes[16] = {};
    DWORD size = capacity;
    if (RegQueryValueExA(key, valueName, nullptr, nullptr, bytes, &size) != 0)
        return false;
    std::memcpy(out, bytes, capacity);
    return true;
}

} // namespace

CRegistryKey* RegResolveKey(HKEY root, const CString& path)
{
    CRegistryKey* key = KeyForHandle(root);
    // An empty path means the key of the handle itself; otherwise the path is walked without
    // creating keys.
    if (!key || path.IsEmpty())
        return key;
    const std::string text = path.GetStdString(GetDefaultStringEncoding());
    return ResolveRegistryPath(WalkStart(root, key), text.c_str(), false, nullptr);
}

LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, REGSAM, PHKEY result)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    if (!subKey || !*subKey) {
        // The handle itself; it is checked when it is used.
        *result = key;
        return ERROR_SUCCESS;
    }
    CRegistryKey* found = RegResolveKey(key, PathText(subKey));
    // A missing key and a handle that no longer works give the same code.
    if (!found)
        return ERROR_CANTOPEN;
    *result = Remember(found);
    return ERROR_SUCCESS;
}

LONG RegOpenKeyA(HKEY key, LPCSTR subKey, PHKEY result)
{
    return RegOpenKeyExA(key, subKey, 0, 0, result);
}

LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD, LPSTR, DWORD, REGSAM, LPSECURITY_ATTRIBUTES, PHKEY result,
                     LPDWORD disposition)
{
    // A null result is accepted here, unlike in RegOpenKeyExA, for callers that only want the key
    // to exist.
    if (result)
        *result = nullptr;
    CRegistryKey* start = KeyForHandle(key);
    if (!start)
        return ERROR_CANTOPEN;
    std::string path = subKey ? subKey : "";
    // One trailing backslash is dropped, so "Software\Game\" and "Software\Game" name the same
    // key.
    if (!path.empty() && path.back() == '\\')
        path.pop_back();
    bool created = false;
    CRegistryKey* made = ResolveRegistryPath(WalkStart(key, start), path.c_str(), true, &created);
    if (!made)
        return ERROR_CANNOT_MAKE;
    if (disposition)
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    // When the path leads back to the starting key, the caller's own handle is returned, so a root
    // constant stays a constant and gets no table entry.
    const HKEY handle = made == start ? key : Remember(made);
    if (result)
        *result = handle;
    return ERROR_SUCCESS;
}

// Supports the usual two-step use: a call with null data reports type and size, and a second one
// with a large enough buffer fetches the bytes.
LONG RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD, LPDWORD type, BYTE* data, LPDWORD size)
{
    CRegistryKey* store = KeyForHandle(key);
    if (!store)
        return ERROR_CANTOPEN;
    const CRegistryValue* value = nullptr;
    if (!store->FindValue(ValueName(valueName), value))
        value = nullptr;
    DWORD needed = 0;
    const DWORD reported = ReportedType(value, needed);
    // Must be read before *size is overwritten with the needed size below.
    const DWORD capacity = size ? *size : 0;
    if (type)
        *type = reported;
    if (size)
        *size = needed;
    // Covers missing values and stored booleans. Type and size have already been set to REG_NONE
    // and 0 by then.
    if (reported == REG_NONE)
        return ERROR_CANTOPEN;
    if (!size || !data)
        return ERROR_SUCCESS;
    // *size already holds the needed count, so the caller can enlarge the buffer and retry: "abcd"
    // with 4 bytes of room fails and reports 5.
    if (capacity < needed)
        return ERROR_MORE_DATA;
    switch (value->GetType()) {
    case kRegistryTypeInteger: {
        const SInt32 v = value->GetDWORD();
        // Copied bytewise because the caller's buffer need not be aligned for the type.
        std::memcpy(data, &v, 4);
        break;
    }
    case kRegistryTypeDouble: {
        const double v = value->GetDouble();
        std::memcpy(data, &v, 8);
        break;
    }
    case kRegistryTypeString:
        value->GetString().GetBytes(data, capacity, kCFStringEncodingMacRoman);
        break;
    case kRegistryTypeBinary: {
        UInt32 length = 0;
        const UInt8* bytes = value->GetBinary(length);
        // An empty value may have no bytes to point at, so the copy is skipped.
        if (length)
            std::memcpy(data, bytes, length);
        break;
    }
    }
    return ERROR_SUCCESS;
}

LONG RegSetValueExA(HKEY key, LPCSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD size)
{
    CRegistryKey* store = KeyForHandle(key);
    if (!store)
        return ERROR_CANTOPEN;
    // Null data counts as zero bytes whatever size was passed, so nothing below reads through it.
    if (!data)
        size = 0;
    const CString name = ValueName(valueName);
    switch (type) {
    case REG_BINARY:
        store->SetBinaryValue(name, size, data);
        break;
    case REG_SZ: {
        // The text ends at its terminating zero: a zero counted in the size
        // must not become part of the stored text.
        const char* text = reinterpret_cast<const char*>(data);
        const size_t length = text ? strnlen(text, size) : 0;
        store->SetStringValue(name, CString(text ? text : "", int(length), GetDefaultStringEncoding()));
        break;
    }
    case REG_DWORD: {
        SInt32 v = 0;
        // At most 4 bytes are copied over a zeroed number, so short data leaves the rest zero: on
        // a little-endian host the two bytes 34 12 give 0x1234. With null data the size is 0, and
        // &v merely gives memcpy a valid pointer.
        std::memcpy(&v, data ? data : reinterpret_cast<const BYTE*>(&v), std::min<DWORD>(size, 4));
        store->SetDWORDValue(name, v);
        break;
    }
    case REG_PELLUM_DOUBLE: {
        double v = 0;
        std::memcpy(&v, data ? data : reinterpret_cast<const BYTE*>(&v), std::min<DWORD>(size, 8));
        store->SetDoubleValue(name, v);
        break;
    }
    default:
        break;
    }
    return ERROR_SUCCESS;
}

LONG RegDeleteValueA(HKEY key, LPCSTR valueName)
{
    CRegistryKey* store = KeyForHandle(key);
    if (!store)
        return ERROR_CANTOPEN;
    store->DeleteValue(valueName ? CString(valueName, -1, GetDefaultStringEncoding()) : CString());
    return ERROR_SUCCESS;
}

LONG RegDeleteKeyA(HKEY key, LPCSTR subKey)
{
    // A null or empty subKey selects the key of the handle itself.
    CRegistryKey* target = RegResolveKey(key, PathText(subKey));
    if (!target)
        return ERROR_CANTOPEN;
    CRegistryKey* parent = target->GetParent();
    // Deleting goes through the parent, so the top key cannot be removed.
    if (!parent)
        return ERROR_REGISTRY_NO_PARENT;
    // target must not be used after this. Handles to it stay in the table, but their walk now ends
    // in null.
    parent->DeleteSubKey(target->GetName());
    return ERROR_SUCCESS;
}

BOOL RegQueryDWORD(HKEY root, LPCSTR subKey, LPCSTR valueName, DWORD* out)
{
    DWORD word = 0;
    // The caller's variable is written only on success, so a default placed there survives a
    // failed read.
    if (!out || !ReadSmall(root, subKey, valueName, &word, 4))
        return FALSE;
    *out = word;
    return TRUE;
}

DWORD RegGetDWORD(HKEY root, LPCSTR subKey, LPCSTR valueName)
{
    DWORD word = 0;
    // A missing value and a stored 0 look the same here; RegQueryDWORD tells them apart.
    return RegQueryDWORD(root, subKey, valueName, &word) ? word : 0;
}

BOOL RegGetBool(HKEY root, LPCSTR subKey, LPCSTR valueName)
{
    // Any non-zero number is true and a missing value is false.
    return RegGetDWORD(root, subKey, valueName) != 0;
}

BOOL RegQuery8Bytes(HKEY root, LPCSTR subKey, LPCSTR valueName, void* out)
{
    // A shorter value also succeeds, with the remaining bytes zero; a longer one fails.
    return out && ReadSmall(root, subKey, valueName, out, 8);
}

BOOL RegQuery16Bytes(HKEY root, LPCSTR subKey, LPCSTR valueName, void* out)
{
    return out && ReadSmall(root, subKey, valueName, out, 16);
}

GUID RegGet16Bytes(HKEY root, LPCSTR subKey, LPCSTR valueName)
{
    UInt8 bytes[16] = {};
    // Stays all zero when the value cannot be read.
    GUID guid = {};
    if (RegQuery16Bytes(root, subKey, valueName, bytes)) {
        // The stored bytes in memory order, as the value was written from a GUID.
        std::memcpy(&guid.Data1, bytes, 4);
        std::memcpy(&guid.Data2, bytes + 4, 2);
        std::memcpy(&guid.Data3, bytes + 6, 2);
        std::memcpy(guid.Data4, bytes + 8, 8);
    }
    return guid;
}

BOOL RegQueryData(HKEY root, LPCSTR subKey, LPCSTR valueName, void* buffer, DWORD* size)
{
    HKEY key = nullptr;
    if (!size || RegOpenKeyExA(root, subKey, 0, 0, &key) != 0)
        return FALSE;
    // On entry *size is the room in the buffer, on return the size of the value. A null buffer
    // asks for the size alone and still returns TRUE.
    return RegQueryValueExA(key, valueName, nullptr, nullptr, static_cast<BYTE*>(buffer), size) == 0;
}

BOOL RegValueExists(HKEY root, LPCSTR subKey, LPCSTR valueName)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, subKey, 0, 0, &key) != 0)
        return FALSE;
    DWORD type = 0;
    DWORD size = 0;
    // Null data ends the query before anything is copied. A stored boolean is answered as absent,
    // because the query reports no type for it.
    return RegQueryValueExA(key, valueName, nullptr, &type, nullptr, &size) == 0;
}

BOOL RegQueryString(HKEY root, LPCSTR subKey, LPCSTR valueName, CString& out)
{
    // Cleared before the first check, so out is empty whenever FALSE is returned.
    out.Clear();
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, subKey, 0, 0, &key) != 0)
        return FALSE;
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExA(key, valueName, nullptr, &type, nullptr, &size) != 0 || type != REG_SZ)
        return FALSE;
    // Four zero bytes beyond the reported size keep the text terminated: "abc" reports 4 and gets
    // 8.
    std::vector<BYTE> bytes(size_t(size) + 4, 0);
    DWORD capacity = DWORD(bytes.size());
    if (RegQueryValueExA(key, valueName, nullptr, &type, bytes.data(), &capacity) != 0)
        return FALSE;
    // The length stops at the first zero, so the terminator does not become part of the text. Mac
    // Roman is the encoding in which the query wrote the bytes.
    out = CString(reinterpret_cast<const char*>(bytes.data()), int(strnlen(reinterpret_cast<const char*>(bytes.data()), size)),
                  kCFStringEncodingMacRoman);
    return TRUE;
}

CString RegGetString(HKEY root, LPCSTR subKey, LPCSTR valueName)
{
    CString text;
    // The result can be ignored, since a failure leaves the text empty.
    RegQueryString(root, subKey, valueName, text);
    return text;
}

void RegGetString(HKEY root, LPCSTR subKey, LPCSTR valueName, CString& out)
{
    RegQueryString(root, subKey, valueName, out);
}

LONG RegWriteData(HKEY root, LPCSTR subKey, LPCSTR valueName, const void* data, DWORD size, DWORD type)
{
    HKEY key = nullptr;
    // Keys missing along the path are made first. If that fails, its code is returned and no value
    // is written.
    const LONG created = RegCreateKeyExA(root, subKey, 0, nullptr, 0, 0, nullptr, &key, nullptr);
    if (created != 0)
        return created;
    return RegSetValueExA(key, valueName, 0, type, static_cast<const BYTE*>(data), size);
}

LONG RegWriteDWORD(HKEY root, LPCSTR subKey, LPCSTR valueName, DWORD value)
{
    return RegWriteData(root, subKey, valueName, &value, 4, REG_DWORD);
}

LONG RegWriteBool(HKEY root, LPCSTR subKey, LPCSTR valueName, bool value)
{
    // Stored as a number and not as the store's own boolean, which the query call would not
    // report.
    return RegWriteDWORD(root, subKey, valueName, value ? 1 : 0);
}

LONG RegWrite8Bytes(HKEY root, LPCSTR subKey, LPCSTR valueName, DWORD first, DWORD second)
{
    // The words are stored in memory order, first before second, and RegQuery8Bytes returns them
    // in that order.
    const DWORD words[2] = {first, second};
    return RegWriteData(root, subKey, valueName, words, 8, REG_BINARY);
}

LONG RegWrite16Bytes(HKEY root, LPCSTR subKey, LPCSTR valueName, const void* bytes)
{
    // A null pointer writes an empty binary value.
    return RegWriteData(root, subKey, valueName, bytes, bytes ? 16 : 0, REG_BINARY);
}

LONG RegWriteString(HKEY root, LPCSTR subKey, LPCSTR valueName, const CString& value)
{
    const std::string bytes = value.GetStdString(GetDefaultStringEncoding());
    // The size leaves out the terminating zero; RegSetValueExA accepts text with or without it.
    return RegWriteData(root, subKey, valueName, bytes.c_str(), DWORD(bytes.size()), REG_SZ);
}

LONG RegSaveAndCloseAll()
{
    // Unlike the other calls, this does not open the store: with no root key there is nothing to
    // flush.
    if (GetSharedRegistry().GetRootKey())
        GetSharedRegistry().Flush();
    return ERROR_SUCCESS;
}

namespace {

// Clears the record, then fills it with the store's file or its folder.
void StoreSpec(FSSpec* spec, bool folder)
{
    if (!spec)
        return;
    *spec = FSSpec{};
    // The store must be open before its file or folder is asked for; if it cannot be opened, the
    // record stays cleared.
    if (!StoreTop())
        return;
    const CFile item = folder ? GetSharedRegistry().GetFolder() : GetSharedRegistry().GetFile();
    // Filled separately, so a failed conversion cannot leave a half-written record with the
    // caller.
    FSSpec found;
    if (item.GetFSSpec(found) == noErr)
        *spec = found;
}

} // namespace

void RegGetStoreFileSpec(FSSpec* spec)
{
    StoreSpec(spec, false);
}

void GetSettingsFolderSpec(FSSpec* spec)
{
    StoreSpec(spec, true);
}
