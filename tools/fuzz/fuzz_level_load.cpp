// The whole load of a level, as the game does it: the sample set written by its
// own writer, its level and area lists, every gizmo type the game registers
// (the flock type among them) and the editor classes a level's editor data
// holds; each input replaces one file of the sample level's folder, the
// arena's or the workshop's (the first byte picks which, in the set's writing
// order, the sample's first; the rest are its bytes), the game's level load job reads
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
    static const std::vector<size_t> folders[3] = {FuzzSampleSet_Under("levels\\sample\\"),
                                                   FuzzSampleSet_Under("levels\\arena\\"),
                                                   FuzzSampleSet_Under("levels\\workshop\\")};
    const int32_t levels[3] = {FuzzSampleSet_Level(), FuzzSampleSet_LevelNamed("arena"),
                               FuzzSampleSet_LevelNamed("workshop")};
    size_t total = 0;
    for (int i = 0; i < 3; ++i) {
        if (levels[i] < 0 || folders[i].empty())
            return 0;
        total += folders[i].size();
    }
    FuzzSampleSet_DefineEditorClasses();
    size_t pick = data[0] % total;
    int level = 0;
    while (pick >= folders[level].size())
        pick -= folders[level++].size();
    const size_t file = folders[level][pick];
    FuzzSampleSet_Replace(file, data + 1, size - 1);
    FuzzSampleSet_LoadAndUnload(levels[level]);
    FuzzSampleSet_Replace(file, nullptr, 0);
    return 0;
}
