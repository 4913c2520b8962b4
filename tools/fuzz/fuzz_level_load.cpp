// The whole load of a level, as the game does it: the sample set written by its
// own writer, its level and area lists, every gizmo type the game registers
// (the flock type among them) and the editor classes a level's editor data
// holds; each input replaces one file of the sample level's folder or of the
// arena's (the first byte picks which, in the set's writing order, the
// sample's first; the rest are its bytes), the game's level load job reads
// that file's level into a world with the game's own load services, the
// unload gives everything back and the file is written back as it was.
#include "tools/fuzz/FuzzSampleSet.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 18))
        return 0;
    static const std::vector<size_t> sample = FuzzSampleSet_Under("levels\\sample\\");
    static const std::vector<size_t> arena = FuzzSampleSet_Under("levels\\arena\\");
    const int32_t levels[2] = {FuzzSampleSet_Level(), FuzzSampleSet_LevelNamed("arena")};
    if (levels[0] < 0 || levels[1] < 0 || sample.empty() || arena.empty())
        return 0;
    FuzzSampleSet_DefineEditorClasses();
    const size_t pick = data[0] % (sample.size() + arena.size());
    const bool inArena = pick >= sample.size();
    const size_t file = inArena ? arena[pick - sample.size()] : sample[pick];
    FuzzSampleSet_Replace(file, data + 1, size - 1);
    FuzzSampleSet_LoadAndUnload(levels[inArena ? 1 : 0]);
    FuzzSampleSet_Replace(file, nullptr, 0);
    return 0;
}
