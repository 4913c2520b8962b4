// The grapple hang: the rope climbing of the hanging action is not built yet.

#include "game/support/GrappleHang.h"

#include "platform/foundation/system/Pending.h"

void Grapple_UpdateHang(CharacterInstance* character)
{
    (void)character;
    PENDING("Grapple_UpdateHang");
}
