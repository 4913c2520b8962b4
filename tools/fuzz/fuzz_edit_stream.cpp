// Editor object streams: the stream header, the type list, property
// descriptions, strings and chunks as a loader walks them.
#include "gameapi/editor/EdStream.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/rymemorymanager.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > (1u << 20)) return 0;
    std::vector<uint8_t> bytes(data, data + size);
    uint32_t handle = RyFileMemOpen(bytes.data(), static_cast<uint32_t>(bytes.size()), 0);
    if (!handle) return 0;
    {
        EdFileInputStream in(handle);
        EdTypeListEntry types[32];
        EdClassRegistry_ReadTypeList(&in, types, 32);
        EdRefDescriptor descriptor;
        for (int i = 0; i < 64 && !in.Failed() && EdRef_ReadDescriptor(&descriptor, &in); ++i) {
        }
        char text[16];
        in.ReadString(text, sizeof text);
        char* allocated = nullptr;
        in.ReadStringAlloc(&allocated);
        if (allocated) RyMemFree(0, allocated);
        // Chunks as a class-object loader meets them, nested.
        for (int i = 0; i < 64 && !in.Failed(); ++i) {
            if (!in.BeginChunk(nullptr)) break;
            uint32_t word = 0;
            in.Read(&word, 4, 1);
            if (in.BeginChunk("MOBJ")) {
                in.Skip(1, static_cast<int32_t>(word & 0xFF));
                in.EndChunk();
            }
            in.EndChunk();
        }
    }
    RyFileClose(handle);
    return 0;
}
