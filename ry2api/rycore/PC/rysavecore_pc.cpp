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

uint32_t RySaveCore_pc::ExpectedChecksum(const RySaveRequest*)
{
    PENDING("RySaveCore_pc::ExpectedChecksum");
    return 0;
}

} // namespace RySaveSystem
