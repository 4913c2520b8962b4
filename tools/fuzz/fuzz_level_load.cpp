// The whole load of a level, as the game does it: the sample set written by its
// own writer, its level and area lists and every gizmo type the game registers
// (the flock type among them); each input replaces one file of the sample
// level's folder (the first byte picks which, in the set's writing order; the
// rest are its bytes), the game's level load job
// reads the sample level into a world with the game's own load services, the
// unload gives everything back and the file is written back as it was.
#include "tools/fuzz/FuzzSampleSet.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 18))
        return 0;
    static const std::vector<size_t> files = FuzzSampleSet_Under("levels\\sample\\");
    const int32_t level = FuzzSampleSet_Level();
    if (level < 0 || files.empty())
        return 0;
    const size_t file = files[data[0] % files.size()];
    FuzzSampleSet_Replace(file, data + 1, size - 1);
    FuzzSampleSet_LoadAndUnload(level);
    FuzzSampleSet_Replace(file, nullptr, 0);
    return 0;
}
