/*
 * Backs the engine's file functions with a map from path to bytes, so that code which opens, reads
 * and writes files can run against memory. Opening copies the bytes into a MemoryFile and enters
 * it in a table whose slot index becomes the handle that later calls look up. Written bytes stay
 * in the open object and reach the map on close, so a second open before that sees the old
 * contents. The map, table, counter and switches are shared by the whole process and last until a
 * reset.
 */
#include "ry2api/rycore/ryfile/testdata/RyFileDouble.h"

#include "Pellum/GamePath.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

namespace ry::test {
namespace {

// Built on the first call, so static initialisers elsewhere can add files whatever the order of
// initialisation.
std::map<std::string, std::string>& Files()
{
    static std::map<std::string, std::string> files;
    return files;
}
// Slot 0 stays empty because registration starts at 1. Handle 0 can therefore mean failure, and 31
// files fit at once.
RyFile* g_table[32];
int g_opens;
RyFileDevice* g_current;
// Its address serves as the device pointer. There is no device object behind it, so the pointer is
// for comparing and passing on, not for dereferencing.
char g_deviceToken;
bool g_hostFiles;
std::string g_userDataPath;

// The bytes of a path: added files first, then the host's disk when allowed.
bool Lookup(const char* path, std::string* bytes)
{
    auto it = Files().find(path ? path : "");
    // An added file hides a host file of the same path.
    if (it != Files().end()) {
        if (bytes) *bytes = it->second;
        return true;
    }
    if (!g_hostFiles || !path) return false;
    // Game paths resolve as the engine's devices resolve them.
    std::string posix;
    if (!Pellum::ResolveGamePath(CString(path), posix)) return false;
    std::ifstream in(posix, std::ios::binary);
    if (!in) return false;
    std::ostringstream all;
    all << in.rdbuf();
    if (bytes) *bytes = all.str();
    return true;
}

} // namespace

uint32_t MemoryFile::Read(void* buffer, uint32_t size)
{
    int64_t left = static_cast<int64_t>(m_bytes.size()) - m_position;
    // With 10 bytes and the position at 7, a read of 5 gives 3. A null buffer still moves the
    // position.
    uint32_t n = static_cast<uint32_t>(std::clamp<int64_t>(left, 0, size));
    if (n && buffer) std::memcpy(buffer, m_bytes.data() + m_position, n);
    m_position += n;
    return n;
}

uint32_t MemoryFile::Write(const void* buffer, uint32_t size)
{
    // Grows when the write runs past the end: 10 bytes with a write of 4 at position 8 become 12.
    // A write inside the data keeps the size.
    if (m_bytes.size() < static_cast<size_t>(m_position) + size) m_bytes.resize(static_cast<size_t>(m_position) + size);
    std::memcpy(m_bytes.data() + m_position, buffer, size);
    m_position += size;
    return size;
}

int64_t MemoryFile::Seek(int64_t offset, int origin)
{
    int64_t base = origin == 1 ? m_position : origin == 2 ? static_cast<int64_t>(m_bytes.size()) : 0;
    // Clamping keeps the position within the data: 100 bytes back from the end of a 40-byte file
    // lands on 0.
    m_position = std::clamp<int64_t>(base + offset, 0, static_cast<int64_t>(m_bytes.size()));
    return m_position;
}

std::string FileDoubleContents(const std::string& path)
{
    auto it = Files().find(path);
    return it == Files().end() ? std::string() : it->second;
}

bool FileDoubleHas(const std::string& path)
{
    return Files().count(path) != 0;
}

void FileDoubleUseHostFiles(bool on)
{
    g_hostFiles = on;
}

void FileDoubleSetUserDataPath(const std::string& path)
{
    g_userDataPath = path;
}

void FileDoubleAdd(const std::string& path, const std::string& bytes)
{
    Files()[path] = bytes;
}

// On success the table owns the file, and close or reset deletes it. On 0 it still belongs to the
// caller, which is why the functions below delete it themselves.
uint32_t FileDoubleRegister(RyFile* file)
{
    for (uint32_t i = 1; i < 32; ++i) {
        if (!g_table[i]) {
            g_table[i] = file;
            file->m_handle = i;
            return i;
        }
    }
    return 0;
}

void FileDoubleReset()
{
    Files().clear();
    // Deletes directly instead of going through RyFileClose, which would put written bytes back
    // into the map just cleared.
    for (RyFile*& f : g_table) {
        delete f;
        f = nullptr;
    }
    g_opens = 0;
    g_current = nullptr;
    g_hostFiles = false;
    g_userDataPath.clear();
}

int FileDoubleOpens()
{
    return g_opens;
}

int FileDoubleOpenFiles()
{
    return static_cast<int>(std::count_if(std::begin(g_table), std::end(g_table), [](RyFile* f) { return f != nullptr; }));
}

RyFileDevice* FileDoubleCurrentDevice()
{
    return g_current;
}

RyFileDevice* FileDoubleDevice()
{
    return reinterpret_cast<RyFileDevice*>(&g_deviceToken);
}

} // namespace ry::test

using namespace ry::test;

RyFilePlatformExt RyFilePlatformExtTable[RY_FILE_PLATFORM_EXT_ROWS];
RyFilePathRule RyFilePathRules[RY_FILE_PATH_RULES];
int32_t RyFilePathRuleCount;
uint8_t RyFileHostTooOld;

// Mode 0 needs an existing path. Mode 1 starts empty; mode 2 keeps the old bytes and starts at
// their end, so adding 4 bytes to a 10-byte file closes as 14.
RyFile* RyFileOpenObj(const char* path, int mode)
{
    std::string bytes;
    bool found = Lookup(path, &bytes);
    if (!found && mode == 0) return nullptr;
    auto* file = new MemoryFile(mode == 1 ? std::string() : bytes);
    if (mode != 0) file->m_writePath = path ? path : "";
    if (mode == 2) file->m_position = file->GetSize();
    if (!FileDoubleRegister(file)) {
        delete file;
        return nullptr;
    }
    ++g_opens;
    return file;
}

void RyFileClose(uint32_t handle)
{
    // The low byte is the slot, so 0x105 and 5 name the same file. Handle 0 finds the empty slot
    // and does nothing.
    uint32_t index = handle & 0xFF;
    if (index < 32 && g_table[index]) {
        auto* memory = dynamic_cast<MemoryFile*>(g_table[index]);
        if (memory && !memory->m_writePath.empty()) Files()[memory->m_writePath] = memory->m_bytes;
        delete g_table[index];
        g_table[index] = nullptr;
    }
}

RyFile* RyFileFromHandle(uint32_t handle)
{
    uint32_t index = handle & 0xFF;
    return index < 32 ? g_table[index] : nullptr;
}

RyFileDevice* RyFileDeviceFind(const char*)
{
    return FileDoubleDevice();
}

int64_t RyFileDeviceFileSize(RyFileDevice*, const char* path)
{
    std::string bytes;
    // A missing file and an empty one both give 0.
    return Lookup(path, &bytes) ? static_cast<int64_t>(bytes.size()) : 0;
}

RyFile* RyFileMemCreate(void* block, uint32_t size, int)
{
    if (!block) return nullptr;
    // The block is copied, so later changes to it do not show in the file. Without a write path,
    // bytes written here are dropped on close.
    auto* file = new MemoryFile(std::string(static_cast<const char*>(block), size));
    if (!FileDoubleRegister(file)) {
        delete file;
        return nullptr;
    }
    return file;
}

void RyUserDataPath(char* out)
{
    // The caller's buffer must hold 1024 bytes, as the last one is written even for a short path.
    std::memcpy(out, g_userDataPath.c_str(), std::min<size_t>(g_userDataPath.size() + 1, 1024));
    out[1023] = 0;
}

void RyFileSetCurrentDevice(RyFileDevice* device)
{
    g_current = device;
}

int RyFileBuildPlatformName(char* out, const char* name, const char* extension, int outSize, const char* tag)
{
    std::string full = std::string(name) + "_" + (tag ? tag : "RUV") + "." + extension;
    // The terminator needs room too: "a_RUV.tex" has 9 characters and needs an outSize of 10. On
    // failure the output is untouched.
    if (static_cast<int>(full.size()) >= outSize) return 0;
    std::memcpy(out, full.c_str(), full.size() + 1);
    return 1;
}

uint32_t RyArchiveRead(RyArchive* archive, void* destination, uint32_t size)
{
    RyFile* file = RyFileFromHandle(archive->file);
    if (!file) return 0;
    if (destination) return file->Read(destination, size);
    // A null destination skips bytes. The clamped seek gives the true count: skipping 10 with 3
    // left returns 3.
    int64_t before = file->Tell();
    return static_cast<uint32_t>(file->Seek(size, 1) - before);
}

uint32_t RyArchiveBytesLeft(RyArchive* archive)
{
    RyFile* file = RyFileFromHandle(archive->file);
    return file ? static_cast<uint32_t>(file->GetSize() - file->Tell()) : 0;
}

void RyFileBuildPlatformExtTable()
{
    // The rows of this program's platform (4) and the platform-free endings.
    struct Row {
        const char* suffix;
        int kind;
        int platform;
    };
    static const Row rows[] = {
        {"_ps3.an3", 0, 4}, {"_pc.cu2", 5, 4}, {"_ruv.gsc", 3, 4}, {"_ruv.ghg", 2, 4}, {".cbs", 1, 4},
        {"_ruv.tex", 4, 4}, {".wav", 6, 4},   {".ogg", 7, 4},     {".bik", 8, 4},     {"_pc.pak", 9, 4},
        {".gsc", 3, 0},     {"_ps2.pak", 9, 0}, {".an3", 0, 255}, {".ca3", 0, 255},   {".cu2", 5, 255},
        {".pak", 9, 255},
    };
    std::memset(RyFilePlatformExtTable, 0, sizeof RyFilePlatformExtTable);
    int i = 0;
    for (const Row& row : rows) {
        RyFilePlatformExt& e = RyFilePlatformExtTable[i++];
        int n = static_cast<int>(std::strlen(row.suffix));
        // Suffixes are stored back to front, ".pak" as "kap.", which lets a path be compared from
        // its last character.
        for (int k = 0; k < n; ++k) e.suffix[k] = row.suffix[n - 1 - k];
        e.kind = static_cast<int8_t>(row.kind);
        e.platform = static_cast<uint8_t>(row.platform);
        e.length = static_cast<int8_t>(n);
    }
}
