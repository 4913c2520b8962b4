/*
 * Copies the ids to show into the one shared menu record, and searches the externally supplied
 * message table by name; null pointers make either an empty operation.
 */
#include "game/front-end/ContentUnlockedMenu.h"

#include "ry2api/rycore/rystring.h"

const UnlockMessage* gUnlockMessages = nullptr;
int32_t gUnlockMessageCount = 0;
ContentUnlockedMenu gContentUnlockedMenu;

void ContentUnlockedMenu_Show(const uint16_t* textIds, int32_t count)
{
    ContentUnlockedMenu& m = gContentUnlockedMenu;
    m.count = 0;
    for (int32_t i = 0; textIds && i < count && m.count < kContentUnlockedMax; ++i)
        m.textIds[m.count++] = textIds[i];
    m.shown = 1;
}

int32_t UnlockMessage_FindByName(const char* name)
{
    // The search reads at most 67 entries, even when gUnlockMessageCount is larger.
    const int32_t n = gUnlockMessageCount < kUnlockMessages ? gUnlockMessageCount : kUnlockMessages;
    for (int32_t i = 0; name && gUnlockMessages && i < n; ++i)
        if (gUnlockMessages[i].name && RyStrICmp(gUnlockMessages[i].name, name) == 0)
            return gUnlockMessages[i].textId;
    return -1;
}
