/*
 * Chooses which file device handles a path and implements the device that works on Windows files.
 * Devices sit in a global table; RyFileDeviceFind picks one by the path's device prefix and then
 * lets the path rules override that choice. The base class supplies loading, sizing and path
 * resolution, plus stubs that report failure for operations a device does not override. Directory
 * searches of all devices share one table of numbered slots, where 0 stands for no search.
 * RyFileSystemInit fills the table and creates the locks, the decoder and the request queue once,
 * then publishes that setup is done.
 */
#include "ry2api/rycore/ryfile/ryfiledevice.h"
#include "ry2api/rycore/ryfile/ryfilerequest.h"

#include "Pellum/CHObject.h"
#include "Pellum/FileHandle.h"
#include "Pellum/Win32FileSystem.h"
#include "Pellum/Win32Time.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/ryfile/ryfiledecode.h"
#include "ry2api/rycore/ryfile/ryfiletm.h"
#include "ry2api/rycore/ryfile/rypath.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rythread_gen.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <string>

RyFileDevicePC RyFileHostDevice;
// Entries below the count can be null, because a destroyed device clears its place without moving
// the others. Loops over the table must skip them.
RyFileDevice* RyFileDevices[RY_DEVICE_TABLE_ENTRIES];
int32_t RyFileDeviceCount;
RyFileDevice* RyFileDefaultDevice = &RyFileHostDevice;
RyFileDevice* RyFileWritableDevice = &RyFileHostDevice;
uint8_t RyDiscOrder;
// LoadFile sets this to 0 at the start, to -3 when opening or reading fails, and to -1 when the
// size is not acceptable.
int32_t RyFileLastError;
int32_t RyFileSystemLock;
RyFilePathRule RyFilePathRules[RY_FILE_PATH_RULES];
int32_t RyFilePathRuleCount;
uint8_t RyFileHostTooOld;

namespace {

// Counts the first read too, so a failing load is repeated at most three times.
constexpr int kLoadAttempts = 4;

std::atomic<bool> g_setUp{false};
std::mutex g_setUpLock;

// A null owner marks the slot as free. The pattern is the slot's own copy and is released with it.
struct FindSlot {
    RyFileDevice* owner;
    char* pattern;
};
FindSlot g_findSlots[RY_FIND_SLOTS];
std::atomic<int> g_findLock{-1}; // taken by the first search
std::once_flag g_findOnce;
// The host device's listing of each slot.
WIN32_FIND_DATAA g_findData[RY_FIND_SLOTS];
// Valid only while the slot belongs to the host device; FindClose closes the handle before giving
// the slot back.
HANDLE g_findHandles[RY_FIND_SLOTS];

int FindLock()
{
    // call_once makes threads that start their first searches together share a single lock.
    std::call_once(g_findOnce, [] { g_findLock = RyCriticalSectionCreate(); });
    return g_findLock;
}

int g_hostOpenLock;
std::once_flag g_hostOpenOnce;

inline uint8_t FoldUpper(uint8_t c)
{
    // Bytes 224 to 255 are folded as well as a to z: 233 becomes 201, just as 97 becomes 65.
    return (c >= 'a' && c <= 'z') || c >= 224 ? static_cast<uint8_t>(c - 32) : c;
}

inline bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

// Compares the start of text with prefix for n characters, folding case; also
// succeeds when both end at the same place.
bool PrefixMatches(const char* text, const char* prefix, size_t n)
{
    // With n equal to 0 the loop does not run and every text matches; the path rules rely on this
    // for their catch-all.
    for (size_t i = 0; i < n; ++i) {
        if (FoldUpper(static_cast<uint8_t>(text[i])) != FoldUpper(static_cast<uint8_t>(prefix[i]))) return false;
        // Both characters are equal at this point, so the prefix has ended too and reading must
        // not go past either terminator.
        if (!text[i]) return true;
    }
    return true;
}

// Index of a ':' among the first 8 characters, -1 when none.
int DeviceColon(const char* path)
{
    // "System:a" gives 6. A colon at index 8 or later is not found, so a device name can have at
    // most seven characters before it.
    for (int i = 0; i < 8 && path[i]; ++i)
        if (path[i] == ':') return i;
    return -1;
}

void ToDateTime(const FILETIME& time, RyFileDateTime* out, bool local)
{
    FILETIME t = time;
    // FindNext asks for local time, while GetFileInfo leaves the times in UTC.
    if (local) FileTimeToLocalFileTime(&time, &t);
    SYSTEMTIME s{};
    FileTimeToSystemTime(&t, &s);
    out->second = static_cast<uint8_t>(s.wSecond);
    out->minute = static_cast<uint8_t>(s.wMinute);
    out->hour = static_cast<uint8_t>(s.wHour);
    out->day = static_cast<uint8_t>(s.wDay);
    out->month = static_cast<uint8_t>(s.wMonth);
    out->year = s.wYear;
}

void CopyName(char* out, size_t capacity, const char* name)
{
    // A name that is too long is cut to leave room for the terminator: with a capacity of 5,
    // "folder" becomes "fold". The capacity must be at least 1.
    size_t n = std::min(std::strlen(name), capacity - 1);
    std::memcpy(out, name, n);
    out[n] = 0;
}

} // namespace

int RyFileFindSlotTake(RyFileDevice* owner, const char* pattern)
{
    int lock = FindLock();
    RyCriticalSectionEnter(lock, 1);
    int slot = 0;
    // Starts at 1 because callers take 0 to mean that no slot was free.
    for (int i = 1; i < RY_FIND_SLOTS && !slot; ++i)
        if (!g_findSlots[i].owner) slot = i;
    if (slot) {
        // The owner is written under the lock, so two searches starting together cannot take the
        // same slot.
        g_findSlots[slot].owner = owner;
        g_findSlots[slot].pattern = RyStrDup(0, pattern, "FindPattern");
    }
    RyCriticalSectionLeave(lock);
    return slot;
}

RyFileDevice* RyFileFindSlotOwner(int slot)
{
    return slot >= 1 && slot < RY_FIND_SLOTS ? g_findSlots[slot].owner : nullptr;
}

void RyFileFindSlotFree(int slot)
{
    if (slot < 1 || slot >= RY_FIND_SLOTS) return;
    // Before any search made the lock the table is used without one.
    const int lock = g_findLock;
    if (lock > 0) RyCriticalSectionEnter(lock, 1);
    g_findSlots[slot].owner = nullptr;
    if (g_findSlots[slot].pattern) RyMemFree(0, g_findSlots[slot].pattern);
    // Cleared so that freeing an already free slot does not release the pattern twice.
    g_findSlots[slot].pattern = nullptr;
    if (lock > 0) RyCriticalSectionLeave(lock);
}

int RyFileFindLockSlot()
{
    // Stays -1 until a search has created the lock.
    return g_findLock;
}

// ---------------------------------------------------------------------------

RyFileDevice::RyFileDevice(uint32_t type, uint32_t flags, const char* description)
    : m_type(type), m_flags(flags), m_description(description)
{
}

RyFileDevice::~RyFileDevice()
{
    // The identity check matters: only a device that really holds its table place may clear it.
    // The count is left alone, so the indices of the other devices stay valid.
    if (m_index >= 0 && m_index < RY_DEVICE_TABLE_ENTRIES && RyFileDevices[m_index] == this)
        RyFileDevices[m_index] = nullptr;
    if (RyFileDefaultDevice == this) RyFileDefaultDevice = &RyFileHostDevice;
    if (RyFileWritableDevice == this) RyFileWritableDevice = &RyFileHostDevice;
}

int64_t RyFileDevice::FileSize(const char* path)
{
    if (!path || !*path) return -1;
    RyFile* file = RyFileOpenObj(path, 0);
    if (!file) return -1;
    // Seeking to the end makes Tell return the size.
    file->Seek(0, 2);
    int64_t size = file->Tell();
    delete file;
    return size;
}

int32_t RyFileDevice::LoadFile(const char* path, void* buffer, int32_t maximum)
{
    RyFileLastError = 0;
    RyFile* file = RyFileOpenObj(path, 0);
    if (!file) {
        RyFileLastError = -3;
        return 0;
    }
    int64_t size64 = file->GetSize();
    // A size above 2147483647 does not fit the result and becomes -1, which the next check refuses
    // together with empty files.
    int32_t size = size64 > 0x7FFFFFFF ? -1 : static_cast<int32_t>(size64);
    // Nothing is read unless the whole file fits: a 1001-byte file with a maximum of 1000 leaves
    // the buffer untouched.
    if (size > maximum || size <= 0) {
        RyFileLastError = -1;
        delete file;
        return 0;
    }
    int32_t got = file->Read(buffer, size);
    // A failed read is tried again from the start, a few times.
    for (int attempt = 1; got < 0 && attempt < kLoadAttempts; ++attempt) {
        file->Seek(0, 0);
        got = file->Read(buffer, size);
    }
    delete file;
    if (got < 0) {
        RyFileLastError = -3;
        return 0;
    }
    return size;
}

int RyFileDevice::GetFileInfo(const char*, RyFileInfo*)
{
    // In the base class 0 means failure, so a device without this operation need not override it.
    return 0;
}

int RyFileDevice::DeleteFile(const char*)
{
    return 0;
}

int RyFileDevice::FindFirst(const char*)
{
    return 0;
}

void RyFileDevice::FindClose(int) {}

int RyFileDevice::FindNext(int, RyFileInfo*)
{
    return 0;
}

int RyFileDevice::MakeDir(const char*)
{
    return 0;
}

int RyFileDevice::ResolvePath(char* output, int outputSize, const char* path)
{
    // Builds the result from a prefix and a remainder that are kept apart until the end. The
    // prefix is the mount if set, else the device's name prefix, else the one in the path; case
    // folding and separator changes touch only the remainder.
    if (!output || outputSize <= 0 || !path) return 0;
    int colon = DeviceColon(path);
    std::string out;
    const char* rest = path;
    if (colon >= 0) rest = path + colon + 1;
    if (m_mount && *m_mount)
        out = m_mount;
    else if (m_namePrefix && *m_namePrefix)
        out = m_namePrefix;
    else if (colon >= 0)
        out.assign(path, static_cast<size_t>(colon + 1));

    // A path that keeps its own prefix (a volume such as "System:") with no
    // root folder to apply is already whole: a separator after the prefix
    // would name another place.
    const bool ownPrefixOnly = colon >= 0 && !(m_mount && *m_mount) && !(m_namePrefix && *m_namePrefix) &&
                               !m_rootDir[0];
    std::string work;
    // A path that starts with a separator after its prefix counts as absolute, so the root folder
    // is not added.
    if (IsSeparator(rest[0]) || ownPrefixOnly) {
        work = rest;
    } else {
        // With prefix "X:", root "data\", separator "\" and path "a.txt", the remainder becomes
        // "\data\a.txt". Without this separator the root would run straight into the prefix.
        if (!out.empty() && !IsSeparator(m_rootDir[0])) work += m_separator[0];
        work += m_rootDir;
        work += rest;
    }
    if (m_flags & RY_DEVICE_UPPER_CASE)
        for (char& c : work) c = static_cast<char>(FoldUpper(static_cast<uint8_t>(c)));
    // Remembers where the remainder begins, so the slash replacement below leaves the prefix as it
    // was.
    size_t prefix = out.size();
    if (!work.empty()) {
        std::string normal(work.size() + 2, '\0');
        RyPathNormalise(normal.data(), static_cast<int>(normal.size()), work.c_str());
        // c_str stops at the first terminator, which drops the unused tail of the work buffer.
        out += normal.c_str();
    }
    if (m_separator[0] == '/')
        std::replace(out.begin() + static_cast<std::ptrdiff_t>(prefix), out.end(), '\\', '/');
    // A path that does not fit the caller's buffer is refused, not cut.
    if (out.size() >= static_cast<size_t>(outputSize)) return 0;
    // The extra byte is the terminator, so a 256-byte buffer holds a result of up to 255
    // characters.
    std::memcpy(output, out.c_str(), out.size() + 1);
    return 1;
}

// ---------------------------------------------------------------------------

RyFileDevicePC::RyFileDevicePC() : RyFileDevice(RY_DEVICE_HOST, 8, "Host pc filesystem") {}

RyFileDevicePC::~RyFileDevicePC() = default;

int RyFileDevicePC::GetFileInfo(const char* path, RyFileInfo* info)
{
    // Cleared first, so a caller sees zeros rather than old values when the lookup fails.
    std::memset(info, 0, sizeof *info);
    char resolved[256];
    if (!ResolvePath(resolved, sizeof resolved, path)) return 0;
    // Sharing for reading only means this fails while another handle has the file open for
    // writing.
    HANDLE h = CreateFileA(resolved, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0x08000000u, nullptr);
    if (h == INVALID_HANDLE_VALUE || !h) return 0;
    BY_HANDLE_FILE_INFORMATION record{};
    BOOL ok = GetFileInformationByHandle(h, &record);
    if (ok) {
        // These values differ from the ones FindNext gives: a writable file is 3 here and 2 there,
        // and a directory adds 8 here but replaces the value there.
        info->flags = (record.dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? 1 : 3;
        if (record.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) info->flags += 8;
        info->size = record.nFileSizeLow;
        ToDateTime(record.ftCreationTime, &info->created, false);
        ToDateTime(record.ftLastWriteTime, &info->modified, false);
        // Stores the full resolved path, whereas FindNext stores only the entry's own name.
        CopyName(info->name, sizeof info->name, resolved);
    }
    CloseHandle(h);
    return ok ? 1 : 0;
}

int RyFileDevicePC::DeleteFile(const char* path)
{
    // The path goes to Windows as given, without ResolvePath, so the caller must pass a host path.
    return DeleteFileA(path) ? 1 : 0;
}

int RyFileDevicePC::MakeDir(const char* path)
{
    if (CreateDirectoryA(path, nullptr)) return 1;
    // CreateDirectoryA fails when the name exists. An existing directory still counts as success,
    // an existing file does not, and missing parent folders are not created.
    DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) ? 1 : 0;
}

int RyFileDevicePC::FindFirst(const char* path)
{
    char pattern[RY_DEVICE_MAX_PATH];
    // The two bytes held back are for the separator and the star added below; the terminator's
    // place is already counted.
    if (!ResolvePath(pattern, sizeof pattern - 2, path)) return 0;
    size_t n = std::strlen(pattern);
    if (n == 0 || !IsSeparator(pattern[n - 1])) pattern[n++] = '\\';
    pattern[n++] = '*';
    pattern[n] = 0;

    int slot = RyFileFindSlotTake(this, pattern);
    if (!slot) return 0;

    std::memset(&g_findData[slot], 0, sizeof g_findData[slot]);
    // The first entry found is kept in the slot, and the first FindNext call hands it out.
    HANDLE h = FindFirstFileA(pattern, &g_findData[slot]);
    if (h == INVALID_HANDLE_VALUE || !h) {
        RyFileFindSlotFree(slot);
        return 0;
    }
    g_findHandles[slot] = h;
    return slot;
}

// Works one entry ahead: it reports the entry already stored, then fetches the following one. For
// three entries, three calls return a name length and the fourth returns 0. Entries such as "."
// and ".." are reported like the rest.
int RyFileDevicePC::FindNext(int slot, RyFileInfo* info)
{
    if (slot < 1 || slot >= RY_FIND_SLOTS || g_findSlots[slot].owner != this) return 0;
    WIN32_FIND_DATAA& data = g_findData[slot];
    if (data.dwFileAttributes == 0xFFFFFFFFu) return 0;
    std::memset(info, 0, sizeof *info);
    CopyName(info->name, sizeof info->name, data.cFileName);
    info->flags = (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? 1 : 2;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) info->flags = 8;
    info->size = data.nFileSizeLow;
    ToDateTime(data.ftCreationTime, &info->created, true);
    ToDateTime(data.ftLastWriteTime, &info->modified, true);
    if (!FindNextFileA(g_findHandles[slot], &data)) {
        (void)GetLastError();
        // Marks the end for the next call, as the entry just copied still has to be returned. The
        // search handle stays open until FindClose.
        data.dwFileAttributes = 0xFFFFFFFFu;
    }
    return static_cast<int>(std::strlen(info->name));
}

void RyFileDevicePC::FindClose(int slot)
{
    if (slot < 1 || slot >= RY_FIND_SLOTS || g_findSlots[slot].owner != this) return;
    ::FindClose(g_findHandles[slot]);
    // The handle is dealt with before the slot is freed, because another search may take the slot
    // as soon as it has no owner.
    g_findHandles[slot] = nullptr;
    RyFileFindSlotFree(slot);
}

RyFile* RyFileDevicePC::Open(const char* resolvedPath, int mode)
{
    std::call_once(g_hostOpenOnce, [] { g_hostOpenLock = RyCriticalSectionCreate(); });
    DWORD access = 0;
    DWORD disposition = 0;
    // Mode 0 reads an existing file, mode 1 creates or empties one for writing, and mode 2 writes
    // while keeping existing contents. Another mode leaves both values zero, which CreateFileA
    // refuses, so the result is null.
    if (mode == 0) {
        access = GENERIC_READ;
        disposition = OPEN_EXISTING;
    } else if (mode == 1) {
        access = GENERIC_WRITE;
        disposition = CREATE_ALWAYS;
    } else if (mode == 2) {
        access = GENERIC_WRITE;
        disposition = OPEN_ALWAYS;
    }
    RyCriticalSectionEnter(g_hostOpenLock, 1);
    RyFile* result = nullptr;
    HANDLE h = CreateFileA(resolvedPath, access, FILE_SHARE_READ, nullptr, disposition, 0, nullptr);
    if (h && h != INVALID_HANDLE_VALUE) {
        // From here the file object owns the handle. A null m_handle afterwards means it found no
        // place in its table.
        auto* file = new RyFilePC(resolvedPath, static_cast<uint32_t>(mode), h);
        if (!file) {
            CloseHandle(h);
        } else if (!file->m_handle) {
            delete file; // the table is full: closes the host handle, recycles the object
        } else {
            result = file;
        }
    }
    RyCriticalSectionLeave(g_hostOpenLock);
    return result;
}

void RyFileDevicePC::ReplaceFile(const char* target, const char* source)
{
    char resolvedTarget[256];
    char resolvedSource[256];
    // Both names are resolved before anything is deleted, so a path that does not fit leaves the
    // target in place.
    if (!ResolvePath(resolvedTarget, sizeof resolvedTarget, target) ||
        !ResolvePath(resolvedSource, sizeof resolvedSource, source))
        return;
    // MoveFileA does not overwrite an existing file, so the target has to go first.
    DeleteFileA(resolvedTarget);
    MoveFileA(resolvedSource, resolvedTarget);
}

// ---------------------------------------------------------------------------

int RyFileDeviceRegister(RyFileDevice* device)
{
    if (!device || RyFileDeviceCount >= RY_DEVICE_TABLE_ENTRIES) return -1;
    // The destructor uses this index to find and clear the device's table entry.
    device->m_index = RyFileDeviceCount;
    RyFileDevices[RyFileDeviceCount++] = device;
    return device->m_index;
}

RyFileDevice* RyFileDeviceFind(const char* path)
{
    RyFileDevice* device = RyFileDefaultDevice;
    if (!path) return device;
    if (DeviceColon(path) >= 0) {
        // The first match wins, so registration order matters: a device without a prefix takes
        // every path with a colon that reaches it.
        for (int i = 0; i < RyFileDeviceCount; ++i) {
            RyFileDevice* d = RyFileDevices[i];
            if (!d) continue;
            if (!d->m_namePrefix || d->m_prefixLength == 0) {
                device = d;
                break;
            }
            // 255 compares as many characters as the path has, 254 the whole prefix, and another
            // value just that many. With "System:" and 254, seven characters are compared and
            // "system:a" matches.
            size_t n = d->m_prefixLength == 255   ? std::strlen(path)
                       : d->m_prefixLength == 254 ? std::strlen(d->m_namePrefix)
                                                  : d->m_prefixLength;
            if (PrefixMatches(path, d->m_namePrefix, n)) {
                device = d;
                break;
            }
        }
    }
    if (RyFilePathRuleCount > 0) {
        char normal[512];
        RyPathNormalise(normal, sizeof normal, path);
        // The loop goes on after a match, so the last matching rule decides. Rules also apply to
        // paths without a device prefix.
        for (int r = 0; r < RyFilePathRuleCount && r < RY_FILE_PATH_RULES; ++r) {
            const RyFilePathRule& rule = RyFilePathRules[r];
            // A rule that climbs folders is not honoured.
            if (!rule.text || std::strstr(rule.text, "..")) continue;
            // -1 uses the path's length and -2 the rule text's length. Length 0, or another
            // negative value, compares nothing and so matches every path.
            size_t n = rule.length == 0    ? 0
                       : rule.length == -1 ? std::strlen(normal)
                       : rule.length == -2 ? std::strlen(rule.text)
                                           : static_cast<size_t>(std::max(rule.length, 0));
            if (!PrefixMatches(normal, rule.text, n)) continue;
            if (rule.kind == static_cast<int32_t>(RY_DEVICE_DEFAULT_RULE)) {
                device = RyFileDefaultDevice;
                continue;
            }
            // If no registered device has the wanted type, the result stays null unless a later
            // rule matches, so callers must expect null.
            device = nullptr;
            for (int i = 0; i < RyFileDeviceCount; ++i)
                if (RyFileDevices[i] && RyFileDevices[i]->m_type == static_cast<uint32_t>(rule.kind)) {
                    device = RyFileDevices[i];
                    break;
                }
        }
    }
    return device;
}

int64_t RyFileDeviceFileSize(RyFileDevice* device, const char* path)
{
    return device ? device->FileSize(path) : -1;
}

void RyFileSetCurrentDevice(RyFileDevice* device)
{
    if (device) RyFileDefaultDevice = device;
}

bool RyFileSystemIsSetUp()
{
    // Pairs with the release store in RyFileSystemInit: a thread that sees true also sees the
    // finished tables and locks.
    return g_setUp.load(std::memory_order_acquire);
}

void RyFileSystemInit(uint32_t hostType)
{
    std::lock_guard<std::mutex> guard(g_setUpLock);
    // Tested under the lock, so a second caller waits for a running setup and then returns without
    // repeating it.
    if (g_setUp.load()) return;
    if (RyFileHostDevice.m_index < 0) {
        RyFileHostDevice.m_index = 0;
        RyFileDevices[0] = &RyFileHostDevice;
        // Keeps a higher count when devices were registered before setup.
        RyFileDeviceCount = std::max(RyFileDeviceCount, 1);
    }
    if (RyFileHostDevice.m_type == hostType) RyFileDefaultDevice = &RyFileHostDevice;
    if (RyFileTMEnabled()) {
        if (RyFileDevice* tm = RyFileDeviceTMCreate()) RyFileDeviceRegister(tm);
    }
    RyFileSystemLock = RyCriticalSectionCreate();
    RyFileBuildPlatformExtTable();
    // A null decoder does not stop the setup; the decoder's entry points accept null and do
    // nothing.
    if (!RyFileDecoder) RyFileDecoder = RyFileDecodeInit();
    RyFileRequestQueueInit(&RyRequestQueue);
    // Must stay last, since readers of this flag do not take the setup lock.
    g_setUp.store(true, std::memory_order_release);
}
