#pragma once

// The engine file layer as the engine core calls it: file objects, the open-file
// table, devices, the serialisation archive, the platform suffix table and the
// file system's development-host state.

#include <cstdint>

// An open engine file. Virtual operations in slot order after the two destructors.
class RyFile {
public:
    virtual ~RyFile() = default;
    virtual int Close() = 0;
    virtual uint32_t Read(void* buffer, uint32_t size) = 0; // bytes read, 0 at the end
    virtual uint32_t Write(const void* buffer, uint32_t size) = 0;
    virtual int64_t Seek(int64_t offset, int origin) = 0; // origin 0 start, 1 current, 2 end
    virtual int64_t Tell() = 0;
    virtual int64_t GetSize() = 0;

    uint32_t m_handle = 0; // low byte: index in the open-file table; 0 when not open
};

class RyFileDevice;

// Opens a path through its device (mode 0 read, 1 write, 2 append); null or an
// object whose handle is 0 when the open failed.
RyFile* RyFileOpenObj(const char* path, int mode);
// Closes a handle through the open-file table; an empty entry does nothing.
void RyFileClose(uint32_t handle);
// The open file of a handle (its low byte indexes the 32-entry table), or null.
RyFile* RyFileFromHandle(uint32_t handle);
// The device named by a "name:" prefix of the path, else the current default device.
RyFileDevice* RyFileDeviceFind(const char* path);
// The device's size of a file; 0 or less when it is missing or empty.
int64_t RyFileDeviceFileSize(RyFileDevice* device, const char* path);
// Wraps a memory block as a file (mode 0 read, 1 read-write) entered in the
// open-file table; null when no object or table entry is free.
RyFile* RyFileMemCreate(void* block, uint32_t size, int mode);
// The engine's user-data folder, ending in a separator (at most 1024 bytes).
void RyUserDataPath(char* out);
// Makes a device the file system's current device.
void RyFileSetCurrentDevice(RyFileDevice* device);

// Completes a name with the platform tag (null: "RUV") and the extension unless
// it already carries them or ends in a separator. 0 on failure, else 1.
int RyFileBuildPlatformName(char* out, const char* name, const char* extension, int outSize, const char* tag);

// Buffered serialisation archive over an open file (numbers big-endian).
struct RyMemArena;
struct RyArchiveEntry {
    void* object;
    uint32_t count;                 // elements, for arrays
};
constexpr uint32_t RY_ARCHIVE_PAGE_ENTRIES = 1024;
constexpr uint32_t RY_ARCHIVE_PAGES = 32;
struct RyArchive {
    uint32_t file;                  // engine file handle
    uint32_t versionStack[16];
    int32_t versionDepth;
    RyArchiveEntry* registry[RY_ARCHIVE_PAGES]; // pages of the objects and arrays read so far
    uint32_t registryCount;
    RyMemArena* arena;              // arrays come from here when set
    uint8_t mainMemory;             // the engine's main archive memory: heap 2
};

// Reads size bytes into destination (null skips them); returns the bytes read.
uint32_t RyArchiveRead(RyArchive* archive, void* destination, uint32_t size);
// Bytes left to read in the archive's file.
uint32_t RyArchiveBytesLeft(RyArchive* archive);

// Platform file-suffix table: suffix stored reversed and in lower case.
struct RyFilePlatformExt {
    char suffix[13];
    int8_t kind;
    uint8_t platform;
    int8_t length;
};
constexpr int RY_FILE_PLATFORM_EXT_ROWS = 96;
extern RyFilePlatformExt RyFilePlatformExtTable[RY_FILE_PLATFORM_EXT_ROWS];

// Fills the suffix table (once). Two names for the one set-up.
void RyFileBuildPlatformExtTable();
inline void RyResSuffixTableInit(int /*selector*/)
{
    RyFileBuildPlatformExtTable();
}

// Path rules sent by the development host.
struct RyFilePathRule {
    int32_t kind;
    char* text;
    int32_t length;
};
constexpr int RY_FILE_PATH_RULES = 32;
extern RyFilePathRule RyFilePathRules[RY_FILE_PATH_RULES];
extern int32_t RyFilePathRuleCount;
// Set when the development host's version is older than the engine accepts.
extern uint8_t RyFileHostTooOld;
