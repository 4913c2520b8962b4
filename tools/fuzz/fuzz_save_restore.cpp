// A save block patched and restored over a level: the sample level is loaded
// once through the game's load job, started, and its played state written by
// the game's own progress writer into the save data's region (what a save
// slot holds) as it unloads. Each input patches that region (records of a
// little-endian u16 offset, a length byte and that many bytes, each cut to
// the region), the level is loaded again, its record restored from the
// patched block over the level's gizmos, specials and flow, started and
// unloaded; the region is then put back as it was written.
#include "tools/fuzz/FuzzSampleSet.h"

#include "game/progress/LevelProgress.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {
struct Region {
    uint8_t* start = nullptr;
    std::vector<uint8_t> written;
};

const Region& Written(int32_t level)
{
    static Region region = [level] {
        Region r;
        // The sample level as a "keep_progress" level, whose record has a block.
        gLevels[level].flags2 |= 1u << 17;
        FuzzSampleSet_LoadAndUnload(level, true);
        if (gProgressStore && gProgressStore->regions[0].start) {
            const ProgressRegion& p = gProgressStore->regions[0];
            r.start = p.start;
            r.written.assign(p.start, p.end);
        }
        return r;
    }();
    return region;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    const int32_t level = FuzzSampleSet_Level();
    if (level < 0)
        return 0;
    const Region& region = Written(level);
    if (!region.start || region.written.empty())
        return 0;
    const size_t room = region.written.size();
    for (size_t at = 0; at + 3 <= size;) {
        const size_t offset = (data[at] | size_t(data[at + 1]) << 8) % room;
        size_t n = data[at + 2];
        at += 3;
        n = std::min({n, size - at, room - offset});
        std::memcpy(region.start + offset, data + at, n);
        at += n;
    }
    FuzzSampleSet_LoadAndUnload(level, true);
    std::memcpy(region.start, region.written.data(), room);
    return 0;
}
