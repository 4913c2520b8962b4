#pragma once

// The GUI's event delivery to draw objects, the platform the GUI shows, and the
// object whose world matrix the draw walk records.

#include <cstdint>

class GUIDrawObject;
class GUIObject;

// Sent to an object leaving its display slot.
constexpr uint32_t kGUIEventDisplayFinished = 34;

// This system's platform number.
constexpr int32_t kGUIPlatformPc = 5;

struct GUITrackedMatrix {
    const GUIDrawObject* object = nullptr;
    float matrix[16] = {};
    bool valid = false;
};

class PlayEngine {
public:
    // Delivers the event now when the delay is 0 or less and returns the
    // object's answer; otherwise queues it and returns 0.
    static uint8_t PostEvent(GUIDrawObject* object, uint32_t code, void* record, float delay, bool visibleOnly);
    // Unlinks the object's entries from the focus lists when it holds the focus.
    static void ReleaseFocus(GUIObject* object);

    static int32_t CurrentPlatform() { return platform; }
    // Records the world matrix when the object is the tracked one.
    static void TrackMatrix(const GUIDrawObject* object, const float* world);

    static int32_t platform;
    static GUITrackedMatrix tracked;
};
