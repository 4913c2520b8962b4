// The keyword-file parser over arbitrary text (8-bit, UTF-8 or 16-bit by its
// leading bytes), with a command table whose handlers read numbers and words.
#include "ry2api/rycore/ryparse.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

void ReadNumbers(RyParser* p)
{
    RyParGetInt(p);
    RyParGetFloat(p);
}
void ReadWords(RyParser* p)
{
    while (RyParNextWord(p)) {
    }
}
const RyParCommand kCommands[] = {{"INT", ReadNumbers}, {"WORDS", ReadWords}, {nullptr, nullptr}};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > (1u << 20)) return 0;
    std::vector<uint8_t> text(data, data + size);
    RyParser* p = RyParOpenMem("fuzz", text.data(), static_cast<uint32_t>(text.size()));
    if (!p) return 0;
    if (RyParPushCommands(p, kCommands)) {
        for (int lines = 0; lines < 100000 && RyParDoCommand(p); ++lines) {
        }
        RyParPopCommands(p);
    }
    RyParCloseFile(p);
    return 0;
}
