// DAT archives: the pre-header and directory of both formats read from a
// memory file, then lookups and a read of every member the directory names.
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/ryfile/ryfiledat.h"
#include "ry2api/rycore/rymemorymanager.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) return 0;
    RyMemInit();
    std::vector<uint8_t> bytes(data, data + size);
    uint8_t none = 0;
    RyFile* file = RyFileMemCreate(bytes.empty() ? &none : bytes.data(), static_cast<uint32_t>(bytes.size()), 0);
    if (!file) return 0;
    RyFileDeviceDat device;
    RyDatArchive* archive = RyDatArchiveRead(&device, file, "GAME.DAT", 0);
    if (!archive) return 0;
    device.m_archives[device.m_archiveCount++] = archive;
    static const char* const names[] = {"A.TXT", "levels/a.txt", "B\\C.TXT", "@abcX", "F0.BIN", "", "\\", "a\\\\b"};
    for (const char* name : names) RyDatFindEntry(&device, archive, name);
    // Read members through the mount handle (stored data only: no decoder here).
    for (RyDatEntry& e : archive->entries) e.compression = e.compression == 2 ? 0 : e.compression;
    std::vector<uint8_t> buffer(4096);
    for (const char* name : names) {
        if (RyFileDat* member = RyDatOpenMember(&device, name, 0)) {
            while (member->Read(buffer.data(), int32_t(buffer.size())) > 0) {}
            member->Seek(-5, 2);
            member->Read(buffer.data(), 100);
            delete member;
        }
    }
    return 0;
}
