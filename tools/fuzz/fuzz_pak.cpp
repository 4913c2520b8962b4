// Pak files: loaded whole from a memory image (with and without a key) and
// streamed from a memory file, then every entry found, addressed and copied.
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/ryfile/rypakfile.h"
#include "ry2api/rycore/rymemorymanager.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// Loads the input as a static image twice, without a key and then with a four-byte one, and opens
// it once as a streaming file. Each result goes to Exercise, which accepts null, works through at
// most 64 entries and releases the pak.
void Exercise(RYPAKFILE* pak)
{
    if (!pak) return;
    std::vector<uint8_t> out(1 << 16);
    const uint32_t count = pak->GetFileCount();
    for (uint32_t i = 0; i < count && i < 64; ++i) {
        const char* name = pak->GetFileName(i);
        if (name) pak->FindFile(name);
        const void* data = nullptr;
        uint32_t size = 0;
        if (pak->GetFileData(i, &data, &size) && size) {
            // Touching the last byte tests the end of the reported range; volatile keeps the read
            // from being optimised away.
            volatile uint8_t sink = static_cast<const uint8_t*>(data)[size - 1];
            (void)sink;
        }
        pak->CopyFileData(i, out.data(), uint32_t(out.size()), &size);
    }
    pak->FindFile("levels/a.txt");
    RyPakRelease(&pak);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) return 0;
    RyMemInit();
    static const uint8_t key[] = {'k', '3', 'y', '!'};
    for (const uint8_t* k : {static_cast<const uint8_t*>(nullptr), key}) {
        // A fresh copy for each pass keeps changes made in place from reaching the next one.
        std::vector<uint8_t> image(data, data + size);
        Exercise(RyPakLoadStaticImage(image.data(), int64_t(image.size()), k, k ? 4 : 0));
    }
    std::vector<uint8_t> bytes(data, data + size);
    // An empty vector may return a null pointer, so this byte supplies a real address.
    uint8_t none = 0;
    Exercise(RyPakOpenStreamingFile(
        RyFileMemCreate(bytes.empty() ? &none : bytes.data(), static_cast<uint32_t>(bytes.size()), 0)));
    return 0;
}
