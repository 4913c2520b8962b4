// The security door type file over arbitrary text, read from a temporary
// data root into a small permanent region.
#include "game/gizmos/GizmoSecurityDoorTypes.h"
#include "tools/fuzz/FuzzDataRoot.h"

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 100000)
        return 0;
    const std::string& root = FuzzDataRoot("/tmp/fuzz_security_doors_XXXXXX");
    mkdir((root + "/Stuff").c_str(), 0700);
    FuzzDataRootWrite(root + "/Stuff/SecurityDoorTypes.txt", data, size);
    std::vector<uint8_t> region(sizeof(SecurityDoorType) * kSecurityDoorMaxTypes + 64);
    uint8_t* cursor = region.data();
    uint8_t* end = region.data() + region.size();
    SecurityDoorSys_Init("SecurityDoorTypes.txt", &cursor, &end);
    for (int32_t i = 0; i < securityDoorTypes.count; ++i)
        SecurityDoorType_FindByName(securityDoorTypes.records[i].name);
    SecurityDoorTypes_UpdateLevelValues();
    securityDoorTypes = SecurityDoorTypeTable{};
    return 0;
}
