// The start-up cutscene file over arbitrary text into a fresh object.
#include "game/cutscenes/StartUpCutscene.h"
#include "ry2api/rycore/ryparse.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Parses the input into a new object, checks its characters and passes it to StartUpCutscene_Free.
// The reader is called even when p is null.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > (1u << 20))
        return 0;
    std::vector<char> text(data, data + size);
    auto* o = new StartUpCutscene();
    RyParser* p = RyParOpenMem("startcutscene.txt", text.data(), static_cast<uint32_t>(text.size()));
    StartUpCutscene_ReadFile(o, p);
    if (p)
        RyParCloseFile(p);
    for (const StartUpCutsceneChar& c : o->characters)
        if (!c.dir && !c.file && c.layerMask == 0xFFFFFFFFu)
            __builtin_trap();
    StartUpCutscene_Free(o);
    return 0;
}
