#include "gameapi/gui/PlayEngine.h"

#include "platform/foundation/system/Pending.h"

uint8_t PlayEngine::PostEvent(GUIDrawObject* object, uint32_t code, void* record, float delay, bool visibleOnly)
{
    (void)object;
    (void)code;
    (void)record;
    (void)delay;
    (void)visibleOnly;
    PENDING("PlayEngine::PostEvent");
    return 0;
}
