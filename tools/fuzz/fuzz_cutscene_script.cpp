// A cutscene script over arbitrary text into one object, with subtitles
// built in a region of limited room.
#include "game/cutscenes/LevelCutscene.h"
#include "ry2api/rycore/ryparse.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > (1u << 20))
        return 0;
    // The cue samples are a small double; the script's other names are looked up for real, and with no
    // world, gizmo types or character list they find nothing.
    CutsceneScriptServices& s = gCutsceneScriptServices;
    s.soundFind = [](const char* n) { return n[0] == 's' ? atoi(n + 1) : -1; };
    std::vector<char> text(data, data + size);
    for (size_t room : {size_t(1) << 20, size_t(100)}) {
        std::vector<uint8_t> arena(room);
        uint8_t* cursor = arena.data();
        uint8_t* const end = arena.data() + arena.size();
        auto* lists = new CutsceneScratchLists();
        LevelCutscene c;
        LevelCutscene_SetDefaults(&c, false);
        RyParser* p = RyParOpenMem("script.txt", text.data(), static_cast<uint32_t>(text.size()));
        CutsceneScript_Read(p, &c, lists, nullptr, &cursor, end);
        if (p)
            RyParCloseFile(p);
        CutsceneScript_Finish(&c, lists, &cursor, end);
        if (cursor < arena.data() || cursor > end)
            __builtin_trap();
        for (uint16_t i = 0; i < c.subtitleCount; ++i)
            if (reinterpret_cast<uint8_t*>(c.subtitles + i + 1) > end || !(c.subtitles[i].endTime > c.subtitles[i].startTime))
                __builtin_trap();
        if (c.eventBitCount > 4 || c.fadeWindowCount > 2 || c.playerObjectCount > 32 || c.hiddenGizmoCount > 64)
            __builtin_trap();
        delete lists;
    }
    gCutsceneScriptServices = CutsceneScriptServices_Defaults();
    return 0;
}
