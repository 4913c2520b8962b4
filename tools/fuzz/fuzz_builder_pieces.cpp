// The builder's pieces file and one base-map file over arbitrary text: the
// input up to the first "%%" line is the pieces file, the rest the base map
// "m" its lines may name. The level arena is small and guarded.
#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderPieces.h"
#include "game/builder/BuilderSetsTestSupport_test.h"
#include "game/chartypes/CharList.h"
#include "game/levels/GameWorld.h"
#include "tools/fuzz/FuzzDataRoot.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 18))
        return 0;
    const std::string& root = FuzzDataRoot("/tmp/fuzz_builder_pieces_XXXXXX");
    std::filesystem::create_directories(root + "/levels/Sets");
    std::filesystem::create_directories(root + "/levels/Builder/BuilderBaseMap");
    const std::string text(reinterpret_cast<const char*>(data), size);
    const size_t split = text.find("\n%%\n");
    const std::string pieces = text.substr(0, split);
    const std::string map = split == std::string::npos ? std::string() : text.substr(split + 4);
    FuzzDataRootWrite(root + "/levels/Sets/F.txt", reinterpret_cast<const uint8_t*>(pieces.data()), pieces.size());
    FuzzDataRootWrite(root + "/levels/Builder/BuilderBaseMap/m.txt", reinterpret_cast<const uint8_t*>(map.data()),
                      map.size());

    // The builder's set list: the same set twice, its creation pass and then a merge over the same text.
    static buildertest::BuilderSets* sets = [] {
        auto* made = new buildertest::BuilderSets();
        made->push_back({"Fuzz", "levels\\Sets\\F"});
        made->push_back({"Fuzz", "levels\\Sets\\F"});
        return made;
    }();
    (void)sets;
    // A character list of four whose last entry, "a", the pieces may name.
    static CharListEntry characters[4];
    std::strcpy(characters[3].name, "a");
    gCharList = characters;
    gCharListCount = 4;
    static BuilderEditor* builder = new BuilderEditor();
    constexpr size_t kArena = 24 * 1024, kGuard = 16;
    alignas(16) static uint8_t arena[kArena + kGuard];
    std::memset(arena, 0, kArena);
    std::memset(arena + kArena, 0x5A, kGuard);
    static WorldInfo* world = new WorldInfo();
    world->bufferStart = world->bufferCursor = arena;
    world->bufferEnd = arena + kArena;
    ConfigurePieces(builder, world, nullptr);
    for (size_t i = 0; i < kGuard; ++i)
        if (arena[kArena + i] != 0x5A)
            std::abort();
    if (world->bufferEnd != arena + kArena || world->bufferCursor > world->bufferEnd)
        std::abort();
    int32_t count = 0;
    for (const BuilderPiece* p = world->builderPieces; p; p = p->next, ++count) {
        const auto* at = reinterpret_cast<const uint8_t*>(p);
        if (at < arena || at + sizeof *p > world->bufferCursor || std::strlen(p->name) >= sizeof p->name ||
            std::strlen(p->aiScript) >= sizeof p->aiScript || p->mapSizeX <= 0 || p->mapSizeZ <= 0 || !p->hintText)
            std::abort();
    }
    if (count != world->builderPieceCount)
        std::abort();
    return 0;
}
