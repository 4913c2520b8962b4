// A generated UTF-16 language text file of 5000 lines read into an id table,
// in lines per second, beside the engine's parser reading the same lines and
// words without storing them.
#include "game/front-end/LangText.h"
#include "ry2api/rycore/ryparse.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Builds one numbered text in memory on first use, then times two readers over it. Both benchmarks
// take their own copy before timing starts and open, walk and close a parser in each iteration, so
// parser setup counts in both rates. Both report kLines items per iteration, which makes the
// figures directly comparable.
constexpr int kLines = 5000;

const std::string& Utf16File()
{
    static const std::string bytes = [] {
        std::u16string text;
        for (int i = 1; i <= kLines; ++i) {
            const std::string line = std::to_string(i) + " \"Line " + std::to_string(i) + " of the game's text ";
            for (char c : line)
                text.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
            text += u"\u00e9\u20ac\"\r\n";
        }
        // The byte order mark FF FE announces little-endian units, so the loop writes the low byte
        // first: the euro sign 0x20AC becomes AC 20.
        std::string out = "\xFF\xFE";
        for (char16_t c : text) {
            out.push_back(static_cast<char>(c & 0xFF));
            out.push_back(static_cast<char>(c >> 8));
        }
        return out;
    }();
    return bytes;
}

void BM_LangTextRead(benchmark::State& state)
{
    std::string file = Utf16File();
    // Ids run from 1 to kLines, so index 5000 needs 5001 slots.
    std::vector<const char*> table(kLines + 1);
    std::vector<uint8_t> pool(kLines * 64);
    for (auto _ : state) {
        // Rewinding the cursor reuses the pool; otherwise later iterations would run out of room.
        uint8_t* cursor = pool.data();
        RyParser* p = RyParOpenMem("lang.txt", file.data(), static_cast<uint32_t>(file.size()));
        LangText_Read(p, &cursor, pool.data() + pool.size(), table.data(), kLines + 1);
        RyParCloseFile(p);
        benchmark::DoNotOptimize(table.data());
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_LangTextRead);

void BM_ParserLinesAndWords(benchmark::State& state)
{
    std::string file = Utf16File();
    for (auto _ : state) {
        RyParser* p = RyParOpenMem("lang.txt", file.data(), static_cast<uint32_t>(file.size()));
        int64_t words = 0;
        while (RyParNextLine(p) > 0)
            while (RyParNextWord(p) > 0)
                ++words;
        RyParCloseFile(p);
        benchmark::DoNotOptimize(words);
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_ParserLinesAndWords);

} // namespace
