/*
 * Keeps a table of open files behind 32-bit handles and carries opens, reads, writes and seeks
 * through it to host files and memory blocks. An open picks a device from the path, lets it
 * resolve the path and receives a file object whose base constructor has entered it in the table;
 * the handle calls look that object up again and return 0 when the entry is empty. Objects live in
 * blocks from recycle lists, so deleting a file clears its entry and keeps its block for the next
 * one. Entries are claimed under a lock but looked up and cleared with atomics.
 */
#include "ry2api/rycore/ryfile/ryfile.h"

#include "Pellum/CHObject.h"
#include "Pellum/FileHandle.h"
#include "Pellum/Win32FileSystem.h"
#include "ry2api/rycore/ryfile/ryfilestream.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rythread_gen.h"

#include <algorithm>
#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

// Freed blocks of one size. A popped block is reused unchecked, so whatever is pushed must have
// been allocated with this blockSize.
struct RyFileRecycler {
    RyLockFreeHead head;
    uint32_t blockSize;
};

namespace {

// Entry 0 is never filled, because handle 0 means failure; that leaves 31 usable entries.
std::atomic<RyFile*> g_table[RY_FILE_TABLE_ENTRIES];
// Changed only under the table lock.
uint32_t g_serial;
int g_tableLock;
std::once_flag g_tableOnce;

RyBlockPool g_objectPool;
std::once_flag g_poolOnce;
RyFileRecycler g_recyclers[3];
std::once_flag g_recyclerOnce[3];

int TableLock()
{
    // The lock is made on first use, and only once even when several threads arrive together.
    std::call_once(g_tableOnce, [] {
        for (auto& entry : g_table) entry.store(nullptr);
        g_tableLock = RyCriticalSectionCreate();
    });
    return g_tableLock;
}

// Stores the file at the lowest free entry; its handle, or 0 when the table is full.
uint32_t Register(RyFile* file)
{
    int lock = TableLock();
    RyCriticalSectionEnter(lock, 1);
    uint32_t handle = 0;
    for (uint32_t i = 1; i < RY_FILE_TABLE_ENTRIES; ++i) {
        if (!g_table[i].load(std::memory_order_relaxed)) {
            // Entry 3 with serial 5 gives 0x00050003. Keeping the serial to 15 bits leaves bit 31
            // clear, so a handle stays positive when held as a signed value.
            handle = i | (g_serial << 16);
            g_serial = (g_serial + 1) & 0x7FFF;
            file->m_handle = handle;
            // The handle is stored before this release store, so a thread that finds the file
            // through the acquire load in RyFileFromHandle also sees its handle.
            g_table[i].store(file, std::memory_order_release);
            break;
        }
    }
    RyCriticalSectionLeave(lock);
    return handle;
}

} // namespace

RyFileRecycler* RyFileRecyclerFor(int which, std::size_t size)
{
    // Only the first call for an index sets the block size; a size passed later is ignored, so
    // callers of one list must agree on it. Sizes round up to 16: 300 becomes 304.
    std::call_once(g_recyclerOnce[which], [which, size] {
        g_recyclers[which].head = {nullptr, 0};
        g_recyclers[which].blockSize = static_cast<uint32_t>((size + 15) & ~std::size_t(15));
    });
    return &g_recyclers[which];
}

void* RyFileObjectAlloc(RyFileRecycler* recycler)
{
    if (void* block = RyLockFreePop(&recycler->head)) return block;
    std::call_once(g_poolOnce, [] { RyBlockPoolInit(&g_objectPool, 0, 16); });
    return RyBlockPoolAlloc(&g_objectPool, recycler->blockSize);
}

void RyFileObjectFree(RyFileRecycler* recycler, void* block)
{
    // Blocks return to the list and not to the pool, so the memory stays with this size of object.
    if (block) RyLockFreePush(&recycler->head, block);
}

// ---------------------------------------------------------------------------

RyFile::RyFile(const char* name, uint32_t mode, uint32_t kind) : m_kind(kind), m_mode(mode), m_handle(0)
{
    // Names longer than 255 characters are cut, and a null name becomes an empty one.
    size_t n = name ? std::min(std::strlen(name), size_t(RY_FILE_NAME_CHARS - 1)) : 0;
    if (n) std::memcpy(m_name, name, n);
    m_name[n] = 0;
    // A constructor cannot report a full table, so whoever creates a file must check m_handle for
    // 0.
    Register(this);
}

RyFile::~RyFile()
{
    uint32_t index = m_handle & 0xFF;
    // A file that never got an entry has handle 0 and skips this. The exchange clears the entry
    // only while it still points to this object, so another file's entry is left alone.
    if (index && index < RY_FILE_TABLE_ENTRIES) {
        RyFile* self = this;
        g_table[index].compare_exchange_strong(self, nullptr);
    }
    m_handle = 0;
}

int64_t RyFile::Tell()
{
    return Seek(0, 1);
}

int64_t RyFile::GetSize()
{
    // Moves the cursor to the end and back, so nothing else may use the file meanwhile. Host and
    // memory files override this with versions that leave the cursor still.
    int64_t at = Seek(0, 1);
    int64_t size = Seek(0, 2);
    Seek(at, 0);
    return size;
}

void RyFile::Hint(int64_t) {}

bool RyFile::ReadAll(void* buffer, uint32_t size)
{
    uint32_t done = 0;
    // One Read may deliver less than asked: 10 bytes can arrive as 6 and then 4. Size 0 succeeds
    // without reading, and on failure the bytes already read stay in the buffer.
    while (done < size) {
        const int32_t got = Read(static_cast<uint8_t*>(buffer) + done, int32_t(size - done));
        if (got <= 0)
            return false;
        done += uint32_t(got);
    }
    return true;
}

// ---------------------------------------------------------------------------

namespace {

RyFileRecycler* SmallList()
{
    // Host and memory files share this list, so its blocks take the larger of the two sizes and a
    // block freed by one class fits the other.
    return RyFileRecyclerFor(RY_RECYCLE_SMALL, std::max(sizeof(RyFilePC), sizeof(RyFileMem)));
}

} // namespace

RyFilePC::RyFilePC(const char* name, uint32_t mode, void* hostHandle)
    : RyFile(name, mode, RY_FILE_KIND_HOST), m_hostHandle(hostHandle)
{
}

RyFilePC::~RyFilePC()
{
    // Runs before the base destructor, so the host handle closes while the table entry is still
    // set.
    Release();
}

// Being noexcept matters: when this returns null, the new expression yields null and skips the
// constructor.
void* RyFilePC::operator new(std::size_t) noexcept
{
    return RyFileObjectAlloc(SmallList());
}

void RyFilePC::operator delete(void* block)
{
    RyFileObjectFree(SmallList(), block);
}

int RyFilePC::Release()
{
    if (!m_hostHandle || m_hostHandle == INVALID_HANDLE_VALUE) return 0;
    BOOL ok = CloseHandle(m_hostHandle);
    // Marks the handle as closed, so the destructor can call this again after an explicit Release
    // without closing it twice.
    m_hostHandle = INVALID_HANDLE_VALUE;
    return ok ? 1 : 0;
}

int32_t RyFilePC::Read(void* buffer, int32_t size)
{
    if (size <= 0) return 0;
    DWORD count = 0;
    // The result is not examined: a failure that moved nothing returns 0, just like the end of the
    // file.
    ReadFile(m_hostHandle, buffer, static_cast<DWORD>(size), &count, nullptr);
    return static_cast<int32_t>(count);
}

int32_t RyFilePC::Write(const void* buffer, int32_t size)
{
    if (size <= 0) return 0;
    DWORD count = 0;
    if (!WriteFile(m_hostHandle, buffer, static_cast<DWORD>(size), &count, nullptr)) return 0;
    return static_cast<int32_t>(count);
}

int64_t RyFilePC::Seek(int64_t offset, int origin)
{
    LARGE_INTEGER distance;
    distance.QuadPart = offset;
    LARGE_INTEGER position;
    position.QuadPart = 0;
    // An origin other than 0 or 1 counts from the end here, while RyFileMem::Seek takes unknown
    // origins as the start.
    DWORD method = origin == 0 ? FILE_BEGIN : origin == 1 ? FILE_CURRENT : FILE_END;
    if (!SetFilePointerEx(m_hostHandle, distance, &position, method)) return -1;
    return position.QuadPart;
}

int64_t RyFilePC::Tell()
{
    LARGE_INTEGER distance;
    distance.QuadPart = 0;
    LARGE_INTEGER position;
    position.QuadPart = 0;
    if (!SetFilePointerEx(m_hostHandle, distance, &position, FILE_CURRENT)) return -1;
    return position.QuadPart;
}

int64_t RyFilePC::GetSize()
{
    LARGE_INTEGER size;
    size.QuadPart = 0;
    if (!GetFileSizeEx(m_hostHandle, &size)) return -1;
    return size.QuadPart;
}

// ---------------------------------------------------------------------------

RyFileMem::RyFileMem(const char* name, uint32_t mode, uint8_t* start, int64_t size)
    : RyFile(name, mode, RY_FILE_KIND_MEMORY), m_start(start), m_end(start + size), m_cursor(0), m_memMode(mode)
{
}

RyFileMem::~RyFileMem() = default;

void* RyFileMem::operator new(std::size_t) noexcept
{
    return RyFileObjectAlloc(SmallList());
}

void RyFileMem::operator delete(void* block)
{
    RyFileObjectFree(SmallList(), block);
}

int32_t RyFileMem::Available(int32_t size) const
{
    int64_t length = m_end - m_start;
    // A cursor sought before the start (or past the end) moves nothing.
    if (size <= 0 || m_cursor < 0 || m_cursor >= length) return 0;
    // With a 10-byte block, the cursor at 8 and a size of 3, only 2 bytes can move.
    return static_cast<int32_t>(std::min<int64_t>(size, length - m_cursor));
}

int32_t RyFileMem::Read(void* buffer, int32_t size)
{
    int32_t n = Available(size);
    if (n > 0) {
        std::memcpy(buffer, m_start + m_cursor, static_cast<size_t>(n));
        m_cursor += n;
    }
    return n;
}

int32_t RyFileMem::Write(const void* buffer, int32_t size)
{
    int32_t n = Available(size);
    if (n > 0) {
        std::memcpy(m_start + m_cursor, buffer, static_cast<size_t>(n));
        m_cursor += n;
    }
    return n;
}

int64_t RyFileMem::Seek(int64_t offset, int origin)
{
    // The result is not clamped. Seeking to -5 leaves the cursor there, and a further +3 from the
    // current position gives -2; Available then refuses to move bytes until the cursor is back
    // inside.
    if (origin == 1)
        m_cursor += offset;
    else if (origin == 2)
        m_cursor = (m_end - m_start) + offset;
    else
        m_cursor = offset;
    return m_cursor;
}

RyFile* RyFileMemCreate(void* buffer, uint32_t size, int mode)
{
    if (mode < 0 || mode > 1) return nullptr;
    char name[40];
    std::snprintf(name, sizeof name, "memfile(0x%" PRIxPTR ")", reinterpret_cast<uintptr_t>(buffer));
    auto* file = new RyFileMem(name, static_cast<uint32_t>(mode), static_cast<uint8_t*>(buffer), size);
    // A zero handle means the table was full; the delete hands the block back to the small list.
    if (file && !file->m_handle) {
        delete file;
        return nullptr;
    }
    return file;
}

uint32_t RyFileMemOpen(void* buffer, uint32_t size, int mode)
{
    RyFile* file = RyFileMemCreate(buffer, size, mode);
    return file ? file->m_handle : 0;
}

// ---------------------------------------------------------------------------

RyFile* RyFileOpenObj(const char* path, int mode)
{
    // The first open sets the file system up with the host device if nobody has done so yet.
    if (!RyFileSystemIsSetUp()) RyFileSystemInit(RY_DEVICE_HOST);
    RyFileDevice* device = RyFileDeviceFind(path);
    // Writing or appending to a path on a read-only device goes to the writable device, which then
    // resolves the path itself.
    if (device && (device->m_flags & RY_DEVICE_READ_ONLY) && (mode == 1 || mode == 2)) device = RyFileWritableDevice;
    if (!device || !path || !*path) return nullptr;
    char resolved[RY_DEVICE_MAX_PATH];
    if (!device->ResolvePath(resolved, sizeof resolved, path)) return nullptr;
    RyFile* file = device->Open(resolved, mode);
    // Append files start at their end, so the first write follows the existing contents.
    if (file && mode == 2) file->Seek(0, 2);
    return file;
}

uint32_t RyFileOpen(const char* path, int mode)
{
    RyFile* file = RyFileOpenObj(path, mode);
    return file ? file->m_handle : 0;
}

uint32_t RyFileOpenStream(const char* path, int mode)
{
    RyFile* file = RyFileOpenObj(path, mode);
    if (!file) return 0;
    // A stream is a RyFile as well and needs a table entry besides the one the plain file holds.
    // If it cannot be made, the caller gets the plain file and may not notice the difference.
    RyFile* stream = RyFileStreamCreate(file, false);
    return stream ? stream->m_handle : file->m_handle;
}

RyFile* RyFileFromHandle(uint32_t handle)
{
    uint32_t index = handle & 0xFF;
    // Only the low byte names the entry; indexes beyond the table name nothing.
    return index < RY_FILE_TABLE_ENTRIES ? g_table[index].load(std::memory_order_acquire) : nullptr;
}

void RyFileClose(uint32_t handle)
{
    if (RyFile* file = RyFileFromHandle(handle)) delete file;
}

int RyFileOpenCount()
{
    int n = 0;
    for (uint32_t i = 1; i < RY_FILE_TABLE_ENTRIES; ++i) n += g_table[i].load() != nullptr;
    return n;
}

int32_t RyFileRead(uint32_t handle, void* buffer, int32_t size)
{
    RyFile* file = RyFileFromHandle(handle);
    // An empty entry reads as 0 bytes, which a caller cannot tell from the end of a file.
    return file ? file->Read(buffer, size) : 0;
}

int32_t RyFileWrite(uint32_t handle, const void* buffer, int32_t size)
{
    RyFile* file = RyFileFromHandle(handle);
    return file ? file->Write(buffer, size) : 0;
}

int64_t RyFileSeek(uint32_t handle, int64_t offset, int origin)
{
    RyFile* file = RyFileFromHandle(handle);
    // An empty entry gives 0, also a valid position, whereas a failed host seek gives -1.
    return file ? file->Seek(offset, origin) : 0;
}

int64_t RyFileGetPos(uint32_t handle)
{
    RyFile* file = RyFileFromHandle(handle);
    return file ? file->Tell() : 0;
}

int64_t RyFileGetSize(uint32_t handle)
{
    RyFile* file = RyFileFromHandle(handle);
    return file ? file->GetSize() : 0;
}

int32_t RyFileLoad(const char* path, void* buffer, int32_t maximum)
{
    RyFileDevice* device = RyFileDeviceFind(path);
    return device ? device->LoadFile(path, buffer, maximum) : 0;
}

int RyFileGetInfo(const char* path, RyFileInfo* info)
{
    RyFileDevice* device = RyFileDeviceFind(path);
    return device ? device->GetFileInfo(path, info) : 0;
}

int64_t RyFilePathSize(const char* path)
{
    return RyFileDeviceFileSize(RyFileDeviceFind(path), path);
}

int RyFilePathExists(const char* path)
{
    // A size of 0 and the -1 of a missing file both count as not existing.
    return RyFilePathSize(path) > 0 ? 1 : 0;
}

void RyFileSetRootDir(const char* path)
{
    RyFileDevice* device = RyFileDefaultDevice;
    if (!device) return;
    size_t capacity = std::min<size_t>(device->m_maxPath, sizeof device->m_rootDir);
    // Two bytes are held back, one for a separator and one for the terminator. "data" gains the
    // device's separator, "data/" stays as it is, and null or empty text clears the root.
    size_t n = path ? std::min(std::strlen(path), capacity - 2) : 0;
    if (n) std::memcpy(device->m_rootDir, path, n);
    device->m_rootDir[n] = 0;
    if (n && path[n - 1] != '\\' && path[n - 1] != '/') {
        device->m_rootDir[n] = device->m_separator[0];
        device->m_rootDir[n + 1] = 0;
    }
}

const char* RyFileGetRootDir()
{
    return RyFileDefaultDevice ? RyFileDefaultDevice->m_rootDir : "";
}

namespace {

char g_company[64] = "Vendrel";
char g_title[64] = "GameTitle";
int g_documents = 1;

void CopyText(char* out, size_t capacity, const char* text)
{
    size_t n = text ? std::min(std::strlen(text), capacity - 1) : 0;
    if (n) std::memcpy(out, text, n);
    out[n] = 0;
}

} // namespace

void RyUserDataSetIdentity(const char* company, const char* title, int documents)
{
    CopyText(g_company, sizeof g_company, company);
    CopyText(g_title, sizeof g_title, title);
    g_documents = documents ? 1 : 0;
}

const char* RyUserDataCompany()
{
    return g_company;
}

const char* RyUserDataTitle()
{
    return g_title;
}

int RyUserDataDocuments()
{
    return g_documents;
}

void RyUserDataPath(char* out)
{
    char folder[1024] = {};
    out[0] = 0;
    // g_documents picks 5 for the documents folder or 26 for application data. A negative result
    // is a failure and leaves out empty, as set above.
    if (SHGetFolderPathA(nullptr, g_documents ? 5 : 26, nullptr, 0, folder) < 0 || !folder[0]) return;
    std::string path = folder;
    for (const char* name : {g_company, g_title})
        if (name[0]) path = path + name + "\\";
    // A path of 1024 characters or more is dropped, not cut, leaving out empty. The buffer must
    // hold 1024 bytes.
    if (path.size() < 1024) std::memcpy(out, path.c_str(), path.size() + 1);
}
