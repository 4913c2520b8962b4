// The mesh readers of scene archives over a memory file: the MESH block with
// its buffers, blend shapes and stream merge, or the console mesh block. The
// first byte picks the block ('W' the console one); malformed data must be refused, never read past.
// Meshes that were read are blended and copied as a draw would, with weights
// for every record.
#include "ry2api/rymesh/rymeshread.h"
#include "ry2api/rymesh/rymeshfunc_blendshape.h"

#include "ry2api/rycore/ryarchiveregistry.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/ryfile/ryarchive_gen.h"
#include "ry2api/rycore/ryfile/ryfile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 20)) return 0;
    static bool started = false;
    if (!started) {
        RyFramePoolsInit();
        started = true;
    }
    std::vector<uint8_t> bytes(data + 1, data + size);
    uint32_t handle = RyFileMemOpen(bytes.data(), static_cast<uint32_t>(bytes.size()), 0);
    if (!handle) return 0;
    // Records come from a linear arena over one block, given back in one piece.
    std::vector<uint8_t> memory(8u << 20);
    uint8_t* cursor = memory.data();
    RyMemArena arena{&cursor, memory.data() + memory.size()};
    static RyArchive archive;
    archive = RyArchive{};
    RyArchiveInitFile(&archive, handle);
    archive.arena = &arena;
    if (data[0] == 'W') {
        RyWiiMeshBlock block;
        RyRenderMeshWiiBlockRead(&block, &archive);
    } else {
        RyMeshSceneBlock block;
        if (RyMeshSceneBlockRead(&block, &archive)) {
            RyMemInit();
            static uint32_t weights[2 + 64];
            weights[1] = 64;
            for (uint32_t i = 0; i < 64; ++i)
                weights[2 + i] = 0x3F800000u; // 1.0
            for (uint32_t i = 0; i < block.count && block.data; ++i)
                if (block.data[i].blendShapes) {
                    RyBlendShapeApply(&block.data[i], reinterpret_cast<const RyBlendWeightSet*>(weights));
                    RyBlendShapeCopyBase(&block.data[i]);
                }
        }
        // The copies hold the meshes' streams: the two frame steps give them back first.
        RyMeshEndFrame();
        RyMeshEndFrame();
        for (uint32_t i = 0; i < block.count && block.data; ++i)
            RyRenderMeshRelease(&block.data[i], &arena);
    }
    RyVertexFormatSweep();
    RyVertexFormatSweep();
    RyFramePoolsUpload();
    RyArchiveRegistryFree(&archive);
    RyFileClose(handle);
    return 0;
}
