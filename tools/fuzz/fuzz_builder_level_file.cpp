// A builder level file (a premade ".sav" file) read as the builder reads it,
// into an editor, a builder terrain and a level of every gizmo type the game
// registers. An accepted block packs; the packed block unpacks into a fresh
// level and packs again to the same bytes. Seeds are the builder's own
// writer's files: with RY_FUZZ_WRITE_SEED set to a path, the target writes a
// small level through Builder_PackLevel and Builder_WritePremadeFile there.
#include "tools/fuzz/FuzzDataRoot.h"
#include "tools/fuzz/FuzzGizmoLevel.h"

#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderLevelFile.h"
#include "game/builder/BuilderModes.h"
#include "game/builder/terrain/BuilderTerrain.h"
#include "game/gizmos/GameGizmoTypes.h"
#include "game/gizmos/GizmoFlow.h"
#include "game/gizmos/GizmoManager.h"
#include "game/levels/GameWorld.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// A level for the builder: the gizmo level, its terrain, its record and the editor.
struct BuilderLevel {
    FuzzGizmoLevel gizmos;
    BuilderTerrain terrain{};
    BuilderLevelRecord record;
    std::unique_ptr<BuilderEditor> builder = std::make_unique<BuilderEditor>();
    BuilderLevel()
    {
        const float origin[4] = {-9.7536f, -0.005f, 9.7536f, 1.0f};
        BuilderTerrain_Init(&terrain, nullptr, kTerrainDefaultGrid, 4, origin);
        gizmos.world.builderTerrain = &terrain;
        gizmos.world.builderRecord = &record;
        gizmos.world.gizmoSys = gizmos.sys;
        theBuilderEditor = builder.get();
    }
    ~BuilderLevel()
    {
        delete gizmos.world.flow; // as the level's unload lets it go
        theBuilderEditor = nullptr;
        BuilderTerrain_Release(&terrain);
    }
    uint32_t Pack(std::vector<uint8_t>& block, std::vector<uint8_t>& image)
    {
        block.assign(kBuilderBlockBytes, 0);
        return Builder_PackLevel(builder.get(), &gizmos.world, block.data(), image.data());
    }
};

void WriteSeed(const char* path, std::vector<uint8_t>& image)
{
    auto level = std::make_unique<BuilderLevel>();
    std::strcpy(level->record.levelName, "SEED");
    std::strcpy(level->record.player1Name, "Hero");
    level->record.setTheme = 2;
    level->terrain.target[3][4][1] = level->terrain.shown[3][4][1] = 5;
    level->terrain.target[5][2][0] = level->terrain.shown[5][2][0] = 2;
    std::vector<uint8_t> block;
    if (level->Pack(block, image))
        Builder_WritePremadeFile(block.data(), path);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > kBuilderBlockBytes + 8)
        return 0;
    static std::vector<uint8_t> image(kBuilderImageBytes);
    static const std::string root = FuzzDataRoot("/tmp/fuzz_builder_XXXXXX");
    if (!FuzzGizmo_Register(GameGizmoTypes_Table()))
        return 0;
    static const bool seeded = [] {
        if (const char* seed = std::getenv("RY_FUZZ_WRITE_SEED"))
            WriteSeed(seed, image);
        return true;
    }();
    (void)seeded;
    FuzzDataRootWrite(root + "/level.sav", data, size);

    std::vector<uint8_t> first, second;
    uint32_t length = 0;
    {
        auto level = std::make_unique<BuilderLevel>();
        std::vector<uint8_t> buffer(kBuilderBlockBytes);
        if (!Builder_ReadPremadeFile(level->builder.get(), buffer.data(), uint32_t(buffer.size()), "level.sav"))
            return 0;
        if (Builder_UnpackLevelBlock(level->builder.get(), &level->gizmos.world, buffer.data(),
                                     uint32_t(buffer.size()), image.data()) != BuilderBlockFault::None)
            return 0;
        length = level->Pack(first, image);
        if (!length)
            std::abort();
    }
    {
        auto level = std::make_unique<BuilderLevel>();
        if (Builder_UnpackLevelBlock(level->builder.get(), &level->gizmos.world, first.data(),
                                     uint32_t(first.size()), image.data()) != BuilderBlockFault::None)
            std::abort();
        if (level->Pack(second, image) != length || std::memcmp(first.data(), second.data(), length + 4) != 0)
            std::abort();
    }
    return 0;
}
