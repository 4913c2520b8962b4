#include "Pellum/WorkArea.h"

#include "platform/foundation/system/Pending.h"

// The current display (GetCurrentDisplay and its rectangle) comes from the
// display layer, which this library cannot reach yet.
bool GetWorkAreaBounds(std::int32_t& left, std::int32_t& top, std::int32_t& right, std::int32_t& bottom)
{
    left = top = right = bottom = 0;
    PENDING("GetCurrentDisplay");
    return false;
}
