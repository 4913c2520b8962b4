// The progress store's block walk over a region of arbitrary bytes, as a save
// slot gives them back: lookups that read, overwrite and add blocks.
#include "game/progress/ProgressStore.h"
#include "gameapi/editor/EdStream.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {
class Record : public Serialisable {
public:
    void Serialise(EdStream* stream) override
    {
        stream->Move(&value, 4, 1);
        stream->Move(bytes, 1, static_cast<int32_t>(sizeof bytes));
    }
    int32_t value = 1;
    uint8_t bytes[40] = {};
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > (1u << 20))
        return 0;
    // One byte more than the input, so the region starts unaligned as region 0 does.
    std::vector<uint8_t> memory(size + 1);
    std::copy(data, data + size, memory.begin() + 1);
    ProgressStore store;
    store.regions[0] = {memory.data() + 1, memory.data() + 1, memory.data() + 1 + size};
    Record record;
    Progress_FindOrStore(&store, 0, "Level", kProgressKindLevel, &record, 0);
    Progress_FindOrStore(&store, 0, "Level", kProgressKindLevel, &record, 1);
    if (uint8_t* block = Progress_FindOrStore(&store, 0, "Area", kProgressKindArea, &record, 0))
        Progress_WriteBlock(block, &record);
    return 0;
}
