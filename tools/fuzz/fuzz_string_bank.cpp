// A string table over arbitrary bytes, loaded into a bank through the file
// layer as the GUI's start-up loads the framework's tables, then looked up.
#include "ry2api/rycore/rystringbank.h"
#include "tools/fuzz/FuzzDataRoot.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    const std::string& root = FuzzDataRoot("/tmp/fuzz_string_bank_XXXXXX");
    FuzzDataRootWrite(root + "/text.csv", data, size);
    RyStringBankSetCurrent(0);
    RyStringBankSetPlatform(nullptr);
    const int32_t count = RyStringBankLoad("text.csv", "LABEL", "ENGLISH");
    if (count < 0)
        __builtin_trap();
    RyStringBankSetPlatform("PC");
    for (const char* label : {"GEN_OK", "SAVE_GAME_SLOT_NUM", "A", ""}) {
        const char* found = nullptr;
        const char* text = RyStringBankFind(label, &found);
        if (!text || std::strlen(text) > 32768)
            __builtin_trap();
    }
    return 0;
}
