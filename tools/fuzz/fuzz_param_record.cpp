// Parameter records read from every line of a text block.
#include "gameapi/framework/FrameworkRecordAccess.h"

#include "ry2api/rycore/ryparse.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Creates a parameter record from each line under one owner, stopping after 4096 lines or when the
// parser has no more, then frees the owner's records before closing the parser.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 70000)
        return 0;
    std::vector<uint8_t> text(data, data + size);
    RyParser* parser = RyParOpenMem("fuzz", text.data(), uint32_t(text.size()));
    if (!parser)
        return 0;
    ParamRecordOwner owner{};
    for (int lines = 0; lines < 4096 && RyParNextLine(parser) > 0; ++lines)
        ParamRecord_Create(&owner, parser);
    ParamRecord_Free(&owner);
    RyParCloseFile(parser);
    return 0;
}
