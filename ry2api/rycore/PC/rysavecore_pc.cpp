#include "ry2api/rycore/PC/rysavecore_pc.h"

#include "platform/foundation/system/Pending.h"

namespace RySaveSystem {

RySaveCore_pc::~RySaveCore_pc() = default;

uint8_t RySaveCore_pc::IsAvailable()
{
    return 1;
}

uint32_t RySaveCore_pc::OnOperationChanged()
{
    PENDING("RySaveCore_pc::OnOperationChanged");
    return 0;
}

bool RySaveCore_pc::HasHeader()
{
    return true;
}

// The payload hash the data prefix carries (its third word).
uint32_t RySaveCore_pc::ExpectedChecksum(const RySaveRequest*)
{
    if (!data || dataCapacity < 12)
        return 0;
    return uint32_t(data[8]) | uint32_t(data[9]) << 8 | uint32_t(data[10]) << 16 | uint32_t(data[11]) << 24;
}

} // namespace RySaveSystem
