/*
 * Gives the four icon calls placeholder bodies that report their own names through PENDING; the
 * validity query then answers 0, for no icon.
 */
#include "game/chartypes/CharIcon.h"

#include "platform/foundation/system/Pending.h"

void CharIcon_Draw(int32_t, int32_t, float, float, float, float, int32_t) { PENDING("CharIcon_Draw"); }
void CharIcon_DrawSlot(int32_t, float, float, float, float) { PENDING("CharIcon_DrawSlot"); }
void CharIcon_PrepareSlot(const CharacterInstance*, int32_t) { PENDING("CharIcon_PrepareSlot"); }
int32_t CharIcon_IsValid(int32_t, int32_t)
{
    PENDING("CharIcon_IsValid");
    return 0;
}
