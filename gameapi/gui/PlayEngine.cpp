#include "gameapi/gui/PlayEngine.h"

#include "platform/foundation/system/Pending.h"

#include <cstring>

int32_t PlayEngine::platform = kGUIPlatformPc;
GUITrackedMatrix PlayEngine::tracked;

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

void PlayEngine::ReleaseFocus(GUIObject* object)
{
    (void)object;
    PENDING("PlayEngine::ReleaseFocus");
}

void PlayEngine::TrackMatrix(const GUIDrawObject* object, const float* world)
{
    if (!object || object != tracked.object)
        return;
    memcpy(tracked.matrix, world, sizeof tracked.matrix);
    tracked.valid = true;
}
