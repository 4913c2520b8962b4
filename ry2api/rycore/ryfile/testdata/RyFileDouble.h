#pragma once

// A recording stand-in for the engine file layer in tests: files live in
// memory, handles index a 32-entry table, devices are tokens.

#include "ry2api/rycore/ryfile/ryfile.h"

#include <string>

namespace ry::test {

// A file object over bytes in memory.
class MemoryFile : public RyFile {
public:
    explicit MemoryFile(std::string bytes) : m_bytes(std::move(bytes)) {}
    int Close() override { return 1; }
    uint32_t Read(void* buffer, uint32_t size) override;
    uint32_t Write(const void* buffer, uint32_t size) override;
    int64_t Seek(int64_t offset, int origin) override;
    int64_t Tell() override { return m_position; }
    int64_t GetSize() override { return static_cast<int64_t>(m_bytes.size()); }

    std::string m_bytes;
    int64_t m_position = 0;
    std::string m_writePath; // files opened for writing keep their bytes under this path when closed
};

// The bytes last stored under a path (written files appear when closed); empty when none.
std::string FileDoubleContents(const std::string& path);
bool FileDoubleHas(const std::string& path);
// Paths not added are read from the host's disk while this is on (off after a
// reset), resolved as game paths by the Win32 layer.
void FileDoubleUseHostFiles(bool on);
// What RyUserDataPath answers ("" after a reset).
void FileDoubleSetUserDataPath(const std::string& path);
// Makes a path openable with the given contents.
void FileDoubleAdd(const std::string& path, const std::string& bytes);
// Enters a file object in the open-file table; returns its handle (0 when full).
uint32_t FileDoubleRegister(RyFile* file);
// Forgets every file, handle, open and device record.
void FileDoubleReset();
// Opens that succeeded, and files now open.
int FileDoubleOpens();
int FileDoubleOpenFiles();
// The device last made current (null when none).
RyFileDevice* FileDoubleCurrentDevice();
// The device token RyFileDeviceFind hands out.
RyFileDevice* FileDoubleDevice();

} // namespace ry::test
