#include "game/support/LoadingCauldron.h"

#include "platform/foundation/system/Pending.h"

CauldronDisplay gLoadingCauldron;

// The lighting, glow and builder scene it draws with are not built yet.
int32_t Cauldron_Draw(CauldronDisplay*)
{
    PENDING("Cauldron_Draw");
    return 0;
}
