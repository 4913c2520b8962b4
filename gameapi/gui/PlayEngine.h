#pragma once

// The GUI's event delivery to draw objects.

#include <cstdint>

class GUIDrawObject;

class PlayEngine {
public:
    // Delivers the event now when the delay is 0 or less and returns the
    // object's answer; otherwise queues it and returns 0.
    static uint8_t PostEvent(GUIDrawObject* object, uint32_t code, void* record, float delay, bool visibleOnly);
};
