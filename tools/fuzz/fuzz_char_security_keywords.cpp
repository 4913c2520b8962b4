// The character text's variant and security keywords over arbitrary text,
// with a door-type table and a take-over class table installed.
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterSecurity.h"
#include "game/chartypes/CharTextSecurity.h"
#include "game/gizmos/GizmoSecurityDoorTypes.h"
#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/rystring.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Opens the input as an in-memory text, installs the two lookup tables as globals, then takes the
// first word of each line and lets the pushed keyword table act on it, with results going into one
// params object. The tables are set before the loop so that they are in place when a keyword
// handler runs.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > (1u << 20))
        return 0;
    std::vector<uint8_t> text(data, data + size);
    RyParser* p = RyParOpenMem("type.txt", text.data(), static_cast<uint32_t>(text.size()));
    if (!p)
        return 0;
    static SecurityDoorType doors[4];
    static const char* const kDoors[4] = {"Boy", "Girl", "Snake", "Key"};
    for (int32_t i = 0; i < 4; ++i)
        RyStrNCpy(doors[i].name, kDoors[i], sizeof doors[i].name);
    securityDoorTypes.records = doors;
    securityDoorTypes.count = 4;
    // The comparison ignores case: "PIRATE" gives class 3, and a name that doesn't match gives -1.
    gTakeOverClassIndex = [](const char* name) -> int32_t { return RyStrICmp(name, "pirate") == 0 ? 3 : -1; };
    CharacterParams params;
    RyParPushCommandsEx(p, kCharTextSecurityKeywords);
    while (RyParNextLine(p)) {
        RyParNextWord(p);
        RyParDoCommandEx(p, &params);
    }
    RyParCloseFile(p);
    return 0;
}
