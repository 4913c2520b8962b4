// Effect-script files (scripts, their commands, specials and beam types),
// kept and compacted by turns, bound again, saved and read back, then the
// same text as an effect instance list over the scripts read; everything
// freed afterwards.
#include "gameapi/effects/objects/EffectInstanceList.h"
#include "gameapi/keyword-files/EffectScript.h"
#include "ry2api/rycore/ryparse.h"
#include "tools/fuzz/FuzzDataRoot.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > (1u << 20))
        return 0;
    std::vector<uint8_t> text(data, data + size);
    EffectScript_Init(false);
    if (RyParser* p = RyParOpenMem("fuzz", text.data(), uint32_t(text.size()))) {
        EffectScript_LoadFrom(p, "fuzz", (data[0] & 1) != 0);
        RyParClose(p);
    }
    gEffectScriptLoads = 1;
    for (int16_t i = 0; gEffectScripts && gEffectScripts->scripts && i < gEffectScripts->scriptCount; ++i) {
        EffectScript_Find(gEffectScripts->scripts[i].name);
        for (int32_t k = 0; k < gEffectScripts->scripts[i].commandCount; ++k)
            VfxElement_GetName(&gEffectScripts->scripts[i].commands[k]);
    }
    VfxData_Rebind();
    // What the save writes reads back.
    FuzzDataRoot("/tmp/fuzz_effect_scripts_XXXXXX");
    if (VfxData_Save("saved.cfg")) {
        EffectScript_Release();
        EffectScript_Init(false);
        EffectScript_Load("saved.cfg", false);
        gEffectScriptLoads = 1;
    }
    EffectInstanceList list;
    if (RyParser* p = RyParOpenMem("fuzz", text.data(), uint32_t(text.size()))) {
        EffectInstances_Read(p, &list);
        RyParClose(p);
    }
    EffectInstances_Free(&list);
    EffectScript_Release();
    BeamDefinitions_Release();
    return 0;
}
