#pragma once

// The engine file layer: file objects behind 32-bit handles, the open-file
// table, host and memory files, and the path-level calls that go straight to
// a file device (ryfiledevice.h).

#include <cstddef>
#include <cstdint>

class RyFileDevice;
struct RyFileInfo;

enum : uint32_t {
    RY_FILE_KIND_HOST = 1,
    RY_FILE_KIND_MEMORY = 2,
    RY_FILE_KIND_ARCHIVE = 3,
    RY_FILE_KIND_TM = 4,
    RY_FILE_KIND_STREAM = 5,
};

constexpr int RY_FILE_TABLE_ENTRIES = 32;
constexpr int RY_FILE_NAME_CHARS = 256;

// An open engine file. Constructing one registers it in the open-file table
// (m_handle stays 0 when the table is full); destroying it clears its entry.
// Objects come from per-class recycle lists (class operator new returns null
// when no memory can be had), so `delete` is how a file is closed.
class RyFile {
public:
    RyFile(const char* name, uint32_t mode, uint32_t kind);
    virtual ~RyFile();
    RyFile(const RyFile&) = delete;
    RyFile& operator=(const RyFile&) = delete;

    virtual int Release() = 0;
    virtual int32_t Read(void* buffer, int32_t size) = 0; // bytes read, 0 at the end
    virtual int32_t Write(const void* buffer, int32_t size) = 0;
    virtual int64_t Seek(int64_t offset, int origin) = 0; // origin 0 start, 1 current, 2 end
    virtual int64_t Tell();
    virtual int64_t GetSize();
    virtual void Hint(int64_t position);
    // Reads until size bytes arrived; false when the file ends or fails first.
    bool ReadAll(void* buffer, uint32_t size);

    // The engine core's name for Release.
    int Close() { return Release(); }

    uint32_t m_kind;
    uint32_t m_mode;   // 0 read, 1 write (create or truncate), 2 append
    uint32_t m_handle; // bits 0-7 table index 1-31, bits 16-30 serial; 0 when not registered
    char m_name[RY_FILE_NAME_CHARS];
};

// A file of the host file system, opened through the Win32 layer.
class RyFilePC : public RyFile {
public:
    RyFilePC(const char* name, uint32_t mode, void* hostHandle);
    ~RyFilePC() override;
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* block);

    int Release() override;
    int32_t Read(void* buffer, int32_t size) override;
    int32_t Write(const void* buffer, int32_t size) override;
    int64_t Seek(int64_t offset, int origin) override;
    int64_t Tell() override;
    int64_t GetSize() override;

    void* m_hostHandle;
};

// A file over a caller's memory block; never grows it.
class RyFileMem : public RyFile {
public:
    RyFileMem(const char* name, uint32_t mode, uint8_t* start, int64_t size);
    ~RyFileMem() override;
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* block);

    int Release() override { return 1; }
    int32_t Read(void* buffer, int32_t size) override;
    int32_t Write(const void* buffer, int32_t size) override;
    int64_t Seek(int64_t offset, int origin) override;
    int64_t Tell() override { return m_cursor; }
    int64_t GetSize() override { return m_end - m_start; }

    uint8_t* m_start;
    uint8_t* m_end;
    int64_t m_cursor; // offset from m_start; may lie outside the block after a seek
    uint32_t m_memMode;

private:
    // Bytes that can move at the cursor, 0 when it lies outside the block.
    int32_t Available(int32_t size) const;
};

// Opens a path through its device (mode 0 read, 1 write, 2 append); null when
// the open failed.
RyFile* RyFileOpenObj(const char* path, int mode);
uint32_t RyFileOpen(const char* path, int mode);
// The path opened and wrapped in a read-ahead stream; the plain file's handle
// when no stream can be made; 0 when the open failed.
uint32_t RyFileOpenStream(const char* path, int mode);
// Closes a handle through the open-file table; an empty entry does nothing.
void RyFileClose(uint32_t handle);
// The open file of a handle (its low byte indexes the table), or null.
RyFile* RyFileFromHandle(uint32_t handle);
// Number of files open now.
int RyFileOpenCount();

int32_t RyFileRead(uint32_t handle, void* buffer, int32_t size);
int32_t RyFileWrite(uint32_t handle, const void* buffer, int32_t size);
int64_t RyFileSeek(uint32_t handle, int64_t offset, int origin);
int64_t RyFileGetPos(uint32_t handle);
int64_t RyFileGetSize(uint32_t handle);

// Path-level calls through the path's device.
int32_t RyFileLoad(const char* path, void* buffer, int32_t maximum);
int RyFileGetInfo(const char* path, RyFileInfo* info);
int64_t RyFilePathSize(const char* path);
// 1 when the file exists and is not empty.
int RyFilePathExists(const char* path);
// The default device's root folder; a separator is appended when missing.
void RyFileSetRootDir(const char* path);
const char* RyFileGetRootDir();

// Wraps a memory block as a file (mode 0 read, 1 read-write) entered in the
// open-file table; null for another mode or when no object or table entry is free.
RyFile* RyFileMemCreate(void* block, uint32_t size, int mode);
uint32_t RyFileMemOpen(void* block, uint32_t size, int mode);

// The engine's user-data folder, ending in a separator (at most 1024 bytes):
// the user's documents or application-data folder, then the company and the
// game folder when they are set; empty when the folder cannot be had.
void RyUserDataPath(char* out);
// The save identity's folder names and folder choice (1 documents, 0
// application data); "Vendrel", "GameTitle" and documents until set.
void RyUserDataSetIdentity(const char* company, const char* title, int documents);
const char* RyUserDataCompany();
const char* RyUserDataTitle();
int RyUserDataDocuments();

#include "ry2api/rycore/ryfile/ryarchive_gen.h"
#include "ry2api/rycore/ryfile/ryfiledevice.h"
#include "ry2api/rycore/ryfile/rypath.h"

// Recycle list of one file class: closed objects, last in first out, taken
// before the file-object pool is asked for a new block.
struct RyLockFreeHead;
struct RyFileRecycler;
void* RyFileObjectAlloc(RyFileRecycler* recycler);
void RyFileObjectFree(RyFileRecycler* recycler, void* block);
// The list of a class with objects of the given size (made on first use).
RyFileRecycler* RyFileRecyclerFor(int which, std::size_t size);
enum : int { RY_RECYCLE_SMALL = 0, RY_RECYCLE_STREAM = 1, RY_RECYCLE_TM = 2 };
