#pragma once

// The GUI's event delivery to draw objects (at once or after a delay, to one
// object or down its tree), the display slots pages are shown in, the input
// focus, the platform the GUI shows, and the object whose world matrix the
// draw walk records.

#include "gameapi/gui/GUIEventData.h"

#include <cstdint>
#include <vector>

class GUIDrawObject;
class GUIObject;
struct RyPadRecord;
class GUIPage;
class PageCollection;

// This system's platform number.
constexpr int32_t kGUIPlatformPc = 5;

struct GUITrackedMatrix {
    const GUIDrawObject* object = nullptr;
    float matrix[16] = {};
    bool valid = false;
};

class PlayEngine {
public:
    static constexpr int32_t kSlots = 16;
    static constexpr int32_t kFadeRoot = 16, kSystemRoot = 17, kModalRoot = 18, kRoots = 19;
    static constexpr int32_t kHistory = 63;

    // Delivers the event now when the delay is 0 or less and returns the
    // object's answer; otherwise queues a clone of the record (an EventData,
    // never null) and returns 0. With `visibleOnly` a hidden object gets nothing.
    static uint8_t PostEvent(GUIDrawObject* object, uint32_t code, void* record, float delay, bool visibleOnly);
    // Posts to the object and, below every object that accepts, to its
    // children depth first; the object's own answer.
    static uint8_t PostEventToTree(GUIDrawObject* object, uint32_t code, void* record, float delay,
                                   bool visibleOnly);
    // Posts to each child's tree.
    static void PostToChildTrees(GUIDrawObject* object, uint32_t code, void* record, float delay,
                                 bool visibleOnly);
    // Delivers every queued event due by `now` (framework seconds), in posting
    // order, stamped with the frame's delta.
    static void DeliverDelayed(float now, float frameDelta);
    // Drops the queued events and focus entries of an object going away.
    static void Forget(const GUIObject* object);
    static uint32_t DelayedCount();

    static void PauseObject(GUIDrawObject* object, bool toChildren, uint32_t force, float delay);
    static void StartPlay(GUIDrawObject* object, bool toChildren, uint32_t force, float delay, float toFrame,
                          int32_t direction);

    // Shows the object in its page's layer; the slot when skip-if-same held, else 0.
    static int32_t SetDisplay(GUIDrawObject* object, bool recordHistory, int32_t resetMode, bool skipIfSame);
    // One slot, or every slot for -1.
    static void ClearDisplay(int32_t slot);
    // The first page of that name in the collections, shown at once or held
    // until the paused page in its slot finishes.
    static GUIPage* ShowPage(const char* name, bool recordHistory, bool immediate, int32_t resetMode,
                             bool skipIfSame);
    static void PageFinished(GUIPage* page);
    // The first object of that name in the pages of every collection, each
    // page searched breadth first.
    static GUIDrawObject* FindInCollections(const char* name);
    static GUIPage* FindPage(const char* name);

    static void SetInputFocus(GUIDrawObject* object);
    static GUIDrawObject* CurrentFocus();
    // Unlinks the object's entries from the focus lists when it holds the focus.
    static void ReleaseFocus(GUIObject* object);
    // Removes the object's entries wherever they stand.
    static void RemoveFromFocusLists(const GUIObject* object);
    // Gives focus loss to each object of the main list and empties it.
    static void ClearFocus();

    // The GUI frame: the focus takes its pending input state, a queued input
    // reaches an enabled focus (else the pads are read), the time events run
    // and the requested menu sounds play.
    static void Update(const RyPadRecord* pads, int32_t padCount, float frameTime);
    // The input codes of the pads' new presses and held directions, sent to the focus.
    static void ProcessInput(const RyPadRecord* pads, int32_t padCount, float frameTime);
    // To an enabled focus (and the handler of its page), kept while it is
    // queued, dropped while disabled.
    static void SendInput(uint32_t code, int32_t pad);
    // The per-frame time events to the occupied roots, then their keyframes.
    static void UpdateTime();
    // Holds a page shown at an action's frame (even actions) or runs it on
    // from there (odd ones, the page's answer to "resume").
    static int32_t DoPageAction(GUIPage* page, int32_t action);
    // Posts a "gotoframe" 0 and an "init" to each page of a collection just read.
    static void ResetPageCollection(PageCollection* collection);
    // Empties the slots, pending pages, history, focus and queue.
    static void Reset();

    static int32_t CurrentPlatform() { return platform; }
    // Records the world matrix when the object is the tracked one.
    static void TrackMatrix(const GUIDrawObject* object, const float* world);

    struct PendingPage {
        GUIPage* page = nullptr;
        bool recordHistory = false;
        int32_t resetMode = 0;
        bool skipIfSame = false;
    };

    static int32_t platform;
    static GUITrackedMatrix tracked;
    static GUIDrawObject* roots[kRoots];
    static PendingPage pending[kSlots];
    static GUIDrawObject* history[kHistory];
    static int32_t historyCount;
    static uint32_t engineFlags; // bit 1: time events on
    static float frameworkTime;  // seconds, as the GUI's frames advance it
    static std::vector<GUIDrawObject*> mainFocus, modalFocus; // the focus first
    // The GUI thing owns them until the process ends; the list outlives static destruction with them.
    static std::vector<PageCollection*>& collections;
    static constexpr int32_t kPads = 4;
    static float repeatCountdown[kPads]; // seconds to a held direction's next input
    static uint32_t queuedCode;          // 0: none
    static int32_t queuedPad;
    // Bits 0-3: "MenuSelect", "MenuNoEntry", "MenuMove", "MenuBack" to play this frame.
    static uint32_t menuSoundRequests;
    static int32_t menuSoundIds[4]; // -1 until resolved
    // The event functions of the fade page and the system page, as the
    // framework registered them; null until then.
    static int32_t (*fadePageFunction)(GUIObject* object, uint32_t code, void* data);
    static int32_t (*systemPageFunction)(GUIObject* object, uint32_t code, void* data);
};
