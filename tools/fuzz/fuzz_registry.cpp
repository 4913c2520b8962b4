// The settings store's XML file: whatever loads must save to text that loads
// back to the same text (save -> load -> save gives the same bytes), and must
// read the same into a store that already holds a tree.
#include "platform/foundation/settings/CRegistry.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

std::string StorePath(const char* name)
{
    static const std::string folder = [] {
        std::string t = (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + std::string("/ry_fuzz_registry_") +
                        std::to_string(getpid());
        mkdir(t.c_str(), 0700);
        return t;
    }();
    return folder + "/" + name;
}

void Write(const std::string& path, const void* data, size_t size)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(static_cast<const char*>(data), std::streamsize(size));
}

CFile FileAt(const std::string& path)
{
    return CFile(CString(path.c_str(), -1, kCFStringEncodingUTF8), kCFURLPOSIXPathStyle);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = StorePath("store.xml");
    Write(path, data, size);
    std::string first;
    {
        CRegistry store;
        store.SetSaveEnabled(false); // never move the input aside or write over it
        if (store.LoadFile(FileAt(path)) != 0 || !store.GetRootKey()) return 0;
        first = CRegistry::Serialize(*store.GetRootKey());
    }
    Write(path, first.data(), first.size());
    CRegistry again;
    again.SetSaveEnabled(false);
    if (again.LoadFile(FileAt(path)) != 0 || !again.GetRootKey()) {
        std::fprintf(stderr, "saved text does not load back\n");
        std::abort();
    }
    if (CRegistry::Serialize(*again.GetRootKey()) != first) {
        std::fprintf(stderr, "save -> load -> save changed the text\n");
        std::abort();
    }
    // The input read again into a store that holds a tree reuses that tree's
    // entries and must read as a fresh store did.
    Write(path, data, size);
    if (again.LoadFile(FileAt(path)) != 0 || !again.GetRootKey() ||
        CRegistry::Serialize(*again.GetRootKey()) != first) {
        std::fprintf(stderr, "loading into a filled store read differently\n");
        std::abort();
    }
    return 0;
}
