// The builder's pieces loader over a synthetic 500-piece file whose pieces
// each read a base-map file of their own, through the real file layer, beside
// a bare pass of the engine's keyword tokenizer over the same bytes (the
// floor); both in bytes per second.
#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderPieces.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelSets.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/ryfile/ryfilehostroot.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/rythread_gen.h"

#include "bench/BenchGameFiles.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// Times the loader and the tokenizer on one shared fixture, which is built on first use and
// removes its files when the program exits. The fixture writes the generated text to a temporary
// directory and keeps a copy in memory. The loader benchmark reads the directory through the
// engine's file layer, while the floor parses the copies, and both base their rate on the same
// byte total.
constexpr int kPieces = 500;

struct PiecesLevel {
    std::filesystem::path root;
    std::vector<std::string> texts; // the pieces file, then every base map
    size_t bytes = 0;
    std::vector<uint8_t> arena = std::vector<uint8_t>(16u << 20);
    WorldInfo world;
    LevelSet set;
    // The node points at the set and the list at the node, all inside this object, so it must stay
    // at one address and can't be copied or moved.
    LevelSetNode node{nullptr, nullptr, &set};
    LevelSetList levelSets{&node, &node, 1, nullptr};
    LevelSetList builderSets;
    std::unique_ptr<BuilderEditor> builder = std::make_unique<BuilderEditor>();

    void Write(const std::string& gamePath, const std::string& text)
    {
        Bench_WriteGameFile(root, gamePath, text);
        texts.push_back(text);
        bytes += text.size();
    }

    PiecesLevel()
    {
        char pattern[] = "/tmp/builder_pieces_bench_XXXXXX";
        // mkdtemp replaces the X's in place, so pattern then holds the new directory's path; on
        // failure it returns null and a fixed path is used.
        root = mkdtemp(pattern) ? pattern : "/tmp/builder_pieces_bench";
        RyMemInit();
        RyThreadInitMain();
        RyFileUseHostRoot(root.c_str());
        std::string pieces;
        char line[256];
        for (int i = 0; i < kPieces; ++i) {
            // Piece 123, for example, gets cost 23 (123 % 50), cat 4 (123 % 7), unlock 124 and
            // Map123. As 511 is above the piece count, no two pieces share an unlock value.
            std::snprintf(line, sizeof line,
                          "giz Piece%03d cost %d menu prop cat %d carry 2 3 1 yshift 2 unlock %d map Map%03d\n", i,
                          i % 50, i % 7, i % 511 + 1, i);
            pieces += line;
        }
        Write("levels\\Sets\\Bench.txt", pieces);
        for (int i = 0; i < kPieces; ++i) {
            std::snprintf(line, sizeof line, "levels\\Builder\\BuilderBaseMap\\Map%03d.txt", i);
            Write(line, "mapx 4 mapz 4 studsnap 2 ty_offset 3\nbasemap\n0 0 0 0\n0 t1 t1 0\n0 0 0 0\n0 0 0 0\n"
                        "heightmap\n3 3 3 3\n3 5 5 3\n3 3 3 3\n3 3 3 3\n");
        }
        std::snprintf(set.name, sizeof set.name, "Bench");
        std::snprintf(set.basePath, sizeof set.basePath, "levels\\Sets\\Bench");
        world.setList = &levelSets;
        gBuilderSetList = &builderSets;
    }
    ~PiecesLevel()
    {
        // builderSets dies with this object, so the global pointer to it is cleared first.
        gBuilderSetList = nullptr;
        RyFileSetRootDir(nullptr);
        std::error_code ignored;
        // The error_code overload keeps a failed delete from throwing out of the destructor.
        std::filesystem::remove_all(root, ignored);
    }
    void Load()
    {
        // Rewinding the cursor gives each load the whole 16 MiB arena again, so memory use doesn't
        // grow with the iteration count.
        world.bufferCursor = arena.data();
        world.bufferEnd = arena.data() + arena.size();
        ConfigurePieces(builder.get(), &world, nullptr);
    }
};

PiecesLevel& Level()
{
    static PiecesLevel level;
    return level;
}

void BM_ConfigurePieces(benchmark::State& state)
{
    PiecesLevel& level = Level();
    for (auto _ : state) {
        level.Load();
        benchmark::DoNotOptimize(level.world.builderPieceCount);
    }
    // A loader that stopped early would seem fast, since the rate below counts the bytes of all
    // the files whatever was read.
    if (level.world.builderPieceCount != kPieces)
        state.SkipWithError("not every piece was read");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(level.bytes));
}
BENCHMARK(BM_ConfigurePieces)->Unit(benchmark::kMillisecond);

// The tokenizer alone: every word of every file, from memory.
void BM_TokenizerFloor(benchmark::State& state)
{
    PiecesLevel& level = Level();
    std::vector<std::vector<char>> copies;
    for (const std::string& t : level.texts)
        copies.emplace_back(t.begin(), t.end());
    int64_t words = 0;
    for (auto _ : state) {
        for (std::vector<char>& text : copies) {
            RyParser* parser = RyParOpenMem("bench", text.data(), static_cast<uint32_t>(text.size()));
            if (!parser)
                continue;
            while (RyParNextLine(parser) > 0)
                while (RyParNextWord(parser) > 0)
                    ++words;
            RyParCloseFile(parser);
        }
    }
    benchmark::DoNotOptimize(words);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(level.bytes));
}
BENCHMARK(BM_TokenizerFloor)->Unit(benchmark::kMillisecond);

} // namespace
