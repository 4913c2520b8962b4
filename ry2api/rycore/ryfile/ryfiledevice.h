#pragma once

// File devices: what turns an engine path into something that can be opened.
// The device table with its default and writable devices, the choice of a
// device for a path, path resolution, and the host device.

#include <cstdint>

class RyFile;

enum : uint32_t {
    RY_DEVICE_HOST = 1,
    RY_DEVICE_TM = 5,
    RY_DEVICE_DAT = 6,
    RY_DEVICE_DEFAULT_RULE = 7, // a path rule's name for the default device
};

enum : uint32_t {
    RY_DEVICE_READ_ONLY = 1u << 0,
    RY_DEVICE_UPPER_CASE = 1u << 1,
};

constexpr int RY_DEVICE_TABLE_ENTRIES = 16;
constexpr int RY_FIND_SLOTS = 8; // slot 0 is never given out
constexpr int RY_DEVICE_MAX_PATH = 1024;

struct RyFileDateTime {
    uint8_t second, minute, hour, day, month;
    uint16_t year;
};

struct RyFileInfo {
    uint32_t flags; // 1 read-only; 2 writable (listing) or 3 (file info); 8 directory
    uint32_t size;  // low 32 bits
    RyFileDateTime created;
    RyFileDateTime modified;
    char name[256];
};

class RyFileDevice {
public:
    RyFileDevice(uint32_t type, uint32_t flags, const char* description);
    RyFileDevice(const RyFileDevice&) = delete;
    RyFileDevice& operator=(const RyFileDevice&) = delete;

    virtual int64_t FileSize(const char* path);
    virtual int32_t LoadFile(const char* path, void* buffer, int32_t maximum);
    virtual int Reserved0() { return 0; }
    virtual int GetFileInfo(const char* path, RyFileInfo* info);
    virtual int DeleteFile(const char* path);
    virtual int FindFirst(const char* path);
    virtual void FindClose(int slot);
    virtual int FindNext(int slot, RyFileInfo* info);
    virtual int MakeDir(const char* path);
    virtual int Reserved1() { return 0; }
    virtual int ResolvePath(char* output, int outputSize, const char* path);
    virtual void MarkDirty() { m_state = 1; }
    virtual RyFile* Open(const char* resolvedPath, int mode) = 0;
    // Both clear the device's table entry.
    virtual ~RyFileDevice();

    int32_t m_index = -1;
    uint32_t m_type;
    uint32_t m_flags;
    uint32_t m_state = 0;
    const char* m_separator = "\\";
    uint32_t m_maxPath = RY_DEVICE_MAX_PATH;
    const char* m_namePrefix = nullptr;
    uint8_t m_prefixLength = 0;
    const char* m_mount = nullptr;
    const char* m_description;
    char m_rootDir[RY_DEVICE_MAX_PATH] = {};
};

// The host file system through the Win32 layer.
class RyFileDevicePC : public RyFileDevice {
public:
    RyFileDevicePC();
    ~RyFileDevicePC() override;

    int GetFileInfo(const char* path, RyFileInfo* info) override;
    int DeleteFile(const char* path) override;
    int FindFirst(const char* path) override;
    void FindClose(int slot) override;
    int FindNext(int slot, RyFileInfo* info) override;
    int MakeDir(const char* path) override;
    RyFile* Open(const char* resolvedPath, int mode) override;
    void ReplaceFile(const char* target, const char* source);
};

// The static host device, the default and writable device from the start.
extern RyFileDevicePC RyFileHostDevice;
extern RyFileDevice* RyFileDevices[RY_DEVICE_TABLE_ENTRIES];
extern int32_t RyFileDeviceCount;
extern RyFileDevice* RyFileDefaultDevice;
extern RyFileDevice* RyFileWritableDevice;
// Set by start-up when the file "__DISC__" has a size on its device: file
// requests are then served in disc order.
extern uint8_t RyDiscOrder;
// Written by RyFileDevice::LoadFile: 0 success, -1 empty or too large, -3 not opened.
extern int32_t RyFileLastError;

// Find slots shared by every device: takes the lowest free slot 1-7 for the
// device with a copy of its search pattern (0 when all are taken); frees one.
int RyFileFindSlotTake(RyFileDevice* owner, const char* pattern);
void RyFileFindSlotFree(int slot);
// The find slots' lock: -1 until the first search takes it.
int RyFileFindLockSlot();
RyFileDevice* RyFileFindSlotOwner(int slot);

// Puts a device at the next table index (its index is set); -1 when full.
int RyFileDeviceRegister(RyFileDevice* device);
// The device that serves a path; null when a path rule names a missing type.
RyFileDevice* RyFileDeviceFind(const char* path);
// The device's size of a file; -1 for a null device.
int64_t RyFileDeviceFileSize(RyFileDevice* device, const char* path);
// Makes a device the default device.
void RyFileSetCurrentDevice(RyFileDevice* device);

// The one-time set-up run by the first open: registers the host device (the
// default when its type is hostType) and, when enabled, the development-host
// device; builds the suffix table.
void RyFileSystemInit(uint32_t hostType);
bool RyFileSystemIsSetUp();
// The file system's critical section (taken at set-up).
extern int32_t RyFileSystemLock;

// Path rules sent by the development host: the last matching rule decides.
struct RyFilePathRule {
    int32_t kind;
    char* text;
    int32_t length; // 0 any path, -1 the path's length, -2 the rule's length
};
constexpr int RY_FILE_PATH_RULES = 32;
extern RyFilePathRule RyFilePathRules[RY_FILE_PATH_RULES];
extern int32_t RyFilePathRuleCount;
// Set when the development host's version is older than the engine accepts.
extern uint8_t RyFileHostTooOld;
