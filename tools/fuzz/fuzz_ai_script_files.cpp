// AI script files: "ai.pak" images, "script.txt" lists and ".scp" scripts
// over arbitrary bytes, read from a pack, derived, bound and run for a few
// frames, every record freed afterwards. The first byte picks what the rest
// is: 0 a whole pack, 1 a script named by a fixed list, 2 a list naming
// fixed scripts.
#include "gameapi/ai/AIBuiltInTables.h"
#include "gameapi/ai/AIScriptLoader.h"

#include "ry2api/rycore/ryfile/RyDatTestSupport_test.h"
#include "ry2api/rycore/ryfile/rypakfile.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

const char* const kBase = "STATE Base\n{\n CONDITIONS\n {\n  IF Timer > 1 goto Other\n }\n"
                          " ACTIONS\n {\n  Idle 0.5\n  SetParam P inc=1\n }\n}\n"
                          "STATE Other\n{\n}\n";

void Run(AILevelData* data)
{
    AIScript_BindAll(data);
    AISystem system{};
    system.levelData = data;
    for (AIScript* s = data->scripts.first; s; s = s->next) {
        AIScriptInstance instance{};
        AIScript_Assign(data, &instance, &instance, nullptr, nullptr, nullptr, 0, s, nullptr);
        for (int frame = 0; frame < 4; ++frame)
            AIScript_Update(&system, nullptr, nullptr, &instance, 0.7f, 1);
        AIScript_GotoState(&system, nullptr, nullptr, &instance, "Base");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    if (size < 1 || size > (1u << 20))
        return 0;
    AIScript_ResetTables();
    AIScript_RegisterActionTable(gAIDefaultActionTable);
    AIScript_RegisterConditionTable(gAIDefaultConditionTable);
    AIScript_ResetParser();
    const std::string rest(reinterpret_cast<const char*>(bytes) + 1, size - 1);
    std::string image;
    switch (bytes[0] % 3) {
    case 0:
        image = rest;
        break;
    case 1:
        image = ry::test::PakBytes({{"script.txt", "a\nb\n"}, {"a.scp", rest}, {"b.scp", kBase}});
        break;
    default:
        image = ry::test::PakBytes({{"script.txt", rest}, {"a.scp", kBase}, {"b.scp", "DERIVEFROMSCRIPT\n{\n Script=a\n Source=Level\n}\n"}});
        break;
    }
    // The pack's reader takes an aligned image of its own.
    std::vector<uint64_t> aligned(image.size() / 8 + 1);
    std::memcpy(aligned.data(), image.data(), image.size());
    RYPAKFILE* pak = RyPakLoadStaticImage(reinterpret_cast<uint8_t*>(aligned.data()), int64_t(image.size()), nullptr, 0);
    AILevelData* data = new AILevelData();
    AIScripts_ReadList(pak ? &pak : nullptr, "fz", data);
    Run(data);
    AILevelData_Free(data);
    if (pak)
        RyPakRelease(&pak);
    AIScript_ResetParser();
    AIScript_ResetTables();
    return 0;
}
