#include "platform/foundation/system/SmallServices.h"

#include "host/cf/Bundle.h"

OSType GetProcessSignature()
{
    const host::cf::Bundle* bundle = host::cf::Bundle::Main();
    const std::string signature = bundle ? bundle->GetInfoString("CFBundleSignature") : std::string();
    if (signature.size() != 4)
        return 0x3F3F3F3F;  // '????'
    return (OSType(uint8_t(signature[0])) << 24) | (OSType(uint8_t(signature[1])) << 16) |
           (OSType(uint8_t(signature[2])) << 8) | OSType(uint8_t(signature[3]));
}
