// The whole load of a level, as the game does it: the sample set written by its
// own writer, its level and area lists, every gizmo type the game registers
// (the flock type among them) and the editor classes a level's editor data
// holds; each input replaces one file of the sample level's folder, the
// arena's, the cellar's or the workshop's (the first byte picks which, in the set's writing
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
    // Each level's folder and the level it holds, in the set's writing order.
    struct Level {
        std::vector<size_t> files;
        int32_t index;
    };
    static const std::vector<Level> levels = {
        {FuzzSampleSet_Under("levels\\sample\\"), FuzzSampleSet_Level()},
        {FuzzSampleSet_Under("levels\\arena\\"), FuzzSampleSet_LevelNamed("arena")},
        {FuzzSampleSet_Under("levels\\cellar\\"), FuzzSampleSet_LevelNamed("cellar")},
        {FuzzSampleSet_Under("levels\\workshop\\"), FuzzSampleSet_LevelNamed("workshop")},
    };
    size_t total = 0;
    for (const Level& l : levels) {
        if (l.index < 0 || l.files.empty())
            return 0;
        total += l.files.size();
    }
    FuzzSampleSet_DefineEditorClasses();
    size_t pick = data[0] % total;
    const Level* level = &levels[0];
    while (pick >= level->files.size())
        pick -= (level++)->files.size();
    const size_t file = level->files[pick];
    FuzzSampleSet_Replace(file, data + 1, size - 1);
    FuzzSampleSet_LoadAndUnload(level->index);
    FuzzSampleSet_Replace(file, nullptr, 0);
    return 0;
}
