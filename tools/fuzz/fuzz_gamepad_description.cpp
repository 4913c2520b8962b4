// Game-pad description files: read, applied to a record, and values stored
// through the mapping they give.
#include "Tevra/Source/DirectInput/CGamePadController.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

// Writes the input to a temporary file, reads it as a device description and applies that to a
// fresh record. Sample values are then stored through every mapped element and hat entry, and the
// file is removed.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The process id in the name keeps parallel runs from overwriting each other's file. An unset
    // or empty TMPDIR falls back to /tmp.
    static const std::string path = [] {
        const char* folder = std::getenv("TMPDIR");
        return std::string(folder && *folder ? folder : "/tmp") + "/fuzz_gamepad_" + std::to_string(getpid()) +
               ".plist";
    }();
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return 0;
    std::fwrite(data, 1, size, out);
    std::fclose(out);
    CFile file(CString(path.c_str()), kCFURLPOSIXPathStyle);
    std::unique_ptr<CFDictionary> description;
    uint32_t key = 0;
    if (Tevra::CGamePadController::ReadDeviceFile(file, description, key)) {
        Tevra::GamePadRecord record;
        uint8_t cookies = 0;
        Tevra::CGamePadController::ApplyDescription(*description, record, cookies);
        // Covers zero, both signs and the limits of the 16-bit and 32-bit signed ranges, to
        // exercise scaling and narrowing.
        const int32_t values[] = {0, 1, -1, 8, 255, 1023, 32767, -32768, INT32_MAX, INT32_MIN};
        for (const auto& [id, mapping] : record.elementMap)
            for (int32_t v : values)
                Tevra::CGamePadController::StoreValue(record, id, v, 1);
        for (const auto& [raw, direction] : record.hatMap)
            Tevra::CGamePadController::StoreValue(record, 0x10039, int32_t(raw), 2);
    }
    std::remove(path.c_str());
    return 0;
}
