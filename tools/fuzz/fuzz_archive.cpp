// The engine's archive reader over a memory file: reads of the sizes the input
// chooses, never past the file's end.
#include "ry2api/rycore/ryarchiveregistry.h"
#include "ry2api/rycore/ryfile/ryarchive_gen.h"
#include "ry2api/rycore/ryfile/ryfile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Uses the input twice, as the memory file's contents and as the list of read sizes, taken two
// bytes at a time until it runs out or the archive fails.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 20)) return 0;
    std::vector<uint8_t> bytes(data, data + size);
    uint32_t handle = RyFileMemOpen(bytes.data(), static_cast<uint32_t>(bytes.size()), 0);
    if (!handle) return 0;
    static RyArchive archive;
    // The archive is static, so a failure left by the previous input would stop the loop at once.
    archive = RyArchive{};
    RyArchiveInitFile(&archive, handle);
    std::vector<uint8_t> into(20000);
    for (size_t i = 0; i < size && !archive.failed; i += 2) {
        // Low byte first, reduced below the buffer's size: 0x21 0x4E is 20001, giving 1.
        uint32_t want = (data[i] | (i + 1 < size ? data[i + 1] << 8 : 0)) % into.size();
        RyArchiveRead(&archive, (data[i] & 1) ? nullptr : into.data(), want);
        RyArchiveBytesLeft(&archive);
        RyArchiveRegister(&archive, into.data(), want, 1);
    }
    RyArchiveFinish(&archive);
    RyArchiveRegistryFree(&archive);
    RyFileClose(handle);
    return 0;
}
