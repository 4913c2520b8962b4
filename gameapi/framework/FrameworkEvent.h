#pragma once

// Framework events: the record family, the type codes, the listener base and
// the delivery of an event to a listener list.

#include "gameapi/framework/CSList.h"
#include "gameapi/editor/EdClassInterface.h"
#include "ry2api/rycore/ryapievent.h"

#include <cstdint>

class LevelContainer;
class LevelContainerManager;

// Event type codes; the high bits name the category a listener's mask selects.
enum FrameworkEventType : uint32_t {
    kEventAILinksBuilding = 0x101,
    kEventAILinksBuilt = 0x102,
    kEventAIReset = 0x103,
    kEventAIRespawn = 0x104,
    kEventEditorDataLoadBegin = 0x1001,
    kEventEditorDataLoadEnd = 0x1002,
    kEventSaveRequestStart = 0x1003,
    kEventSaveResult = 0x1005,
    kEventSaveCancel = 0x1006,
    kEventLevelWorldLoaded = 0x4001,
    kEventGameLoading = 0x4003,
    kEventLevelStarted = 0x4004,
    kEventLevelEnding = 0x4005,
    kEventContainerUnloading = 0x4006,
    kEventLanguageChosen = 0x4007,
    kEventVideoSettingsChanged = 0x4009,
    kEventEffectsSettingsChanged = 0x400A,
    kEventStartupFinished = 0x400B,
    kEventInGameFrame = 0x400E,
    kEventObjectCreated = 0x8001,
    kEventObjectDestroying = 0x8003,
    kEventObjectNamed = 0x8008,
    kEventAIConvexLocator = 0x800B,
    kEventAnimationUpdated = 0x800C,
    kEventCutSceneUpdate = 0x800E,
    kEventSceneTableChanged = 0x8018,
    kEventSceneAdded = 0x801F,
    kEventSceneRemoving = 0x8020,
    kEventSceneVisibility = 0x8023,
    kEventGUIClip = 0x20001,
    kEventSystemUI = 0x20002,
    kEventNewOrLoadGame = 0x40003,
    kEventGameStartsSaving = 0x40004,
    kEventGameStartsWithoutSaving = 0x40005,
    kEventTrailerChosen = 0x40006,
    kEventLevelChosen = 0x40007,
    kEventStartPressedRequest = 0x40008,
    kEventMenuFade = 0x40009,
    kEventMenuFlowExists = 0x4000A,
    kEventFrontEndMovie = 0x4000B,
    kEventControllerMessageClosed = 0x4000C,
    kEventMenuStateEntered = 0x4000D,
    kEventSaveErrorAcknowledged = 0x4000E,
    kEventControlsMenu = 0x4000F,
    kEventSplashAccepted = 0x40010,
    kEventSaveCoreFinished = 0x1000001,
    kEventSaveSystemNotice = 0x1000006,
    kEventLostControllerCleared = 0x100000A,
    kEventPadDisconnected = 0x100000B,
    kEventPortLostPad = 0x100000C,
    kEventSystemOverlay = 0x100000E,
};

// The container filter bit: events with it carry a container number.
constexpr uint32_t kEventContainerBit = 0x4000;

// Kind 1, the scene slot an object belongs to, 0.
using FrameworkContextRecord = EdCreationContext;

struct FrameworkEventData : RyApiEventData {};

struct ThingEventData : FrameworkEventData {
    int32_t container = -1; // -1 every container
    LevelContainer* levelContainer = nullptr;
};

struct ThingProcessData : ThingEventData {
    float frameTime = 0.0f;
    int32_t paused = 0;
    void** pads = nullptr;
    int32_t padCount = 4;
};

struct ThingRenderData : ThingEventData {
    int32_t paused = 0;
    int32_t renderOverride = 0; // non-zero: an override draw, no late pass
};

struct ThingLevelData : ThingEventData {
    uint32_t words[2] = {};
    const char* sceneName = nullptr; // set by the world-loaded event only
};

struct FrameworkEventObjectClassData : FrameworkEventData {
    int32_t classNumber = 0;
    void* object = nullptr;
};

struct FrameworkEventCreateData : FrameworkEventObjectClassData {
    int32_t eighth = 0; // the creator's extra word
    const void* parameters = nullptr; // the parameter block the object was made from
    int32_t parameterSize = 0;
    int32_t objectId = 0;
    uint32_t flags = 0;
    FrameworkContextRecord* context = nullptr;
};

struct FrameworkEventDestroyData : FrameworkEventObjectClassData {
    int32_t destroyParam = 0;
    int32_t caller = 0;
    uint32_t destroyFlags = 0;
    FrameworkContextRecord* context = nullptr;
    // The object's owner when the destroyer names one (an edge's node).
    void* owner = nullptr;
};

struct SceneSlot;

struct FrameworkEventSceneData : FrameworkEventData {
    SceneSlot* slots = nullptr;
    int32_t inUse = 0;
    int32_t lastLoaded = -1;
};

struct FrameworkEventAddSceneData : FrameworkEventData {
    FrameworkContextRecord* context = nullptr;
    const char* path = nullptr;
};

struct FrameworkEventRemoveSceneData : FrameworkEventData {
    FrameworkContextRecord* context = nullptr;
};

struct FrameworkEventDataSceneVisibility : FrameworkEventData {
    SceneSlot* slot = nullptr;
};

struct FrameworkEventDataStartPressedRequest : FrameworkEventData {
    int32_t value = 0;
    int32_t four = 4;
    int32_t answer = 0;
    int32_t minusOne = -1;
};

struct FrameworkEventMovieData : FrameworkEventData {
    int32_t value = 0;
};

struct FrameworkEventControlsMenuData : FrameworkEventData {
    uint8_t open = 0;
};

// Records with one leading value set by their senders.
struct FrameworkEventValueData : FrameworkEventData {
    intptr_t value = 0;
    uint32_t words[4] = {};
};
struct FrameworkEventAPIMenuData : FrameworkEventValueData {};
struct FrameworkEventAPIMenuFadeData : FrameworkEventValueData {};
struct FrameworkEventDataUser : FrameworkEventValueData {};
struct FrameworkEventGUIData : FrameworkEventValueData {};
struct FrameworkEventAnimationUpdateData : FrameworkEventValueData {};
struct FrameworkEventCutSceneUpdateData : FrameworkEventValueData {};
struct AIEventData : FrameworkEventValueData {};
// What the game fills before a save-core operation: the file's data, its
// size (file 1's owner sets it) and, for file 0, the progress shown in the slot list.
struct FrameworkEventSaveLoadData : FrameworkEventData {
    void* buffer = nullptr;
    int32_t file = -1;
    int32_t size = -1;
    uint32_t spare[2] = {};
    float progress = -1.0f;
};

struct FrameworkEventUserSystemUIData : FrameworkEventData {
    uint8_t shown = 0;
};

// The shared record of events whose code says everything.
extern FrameworkEventData gFrameworkEventData;

// Receives framework events whose type shares a bit with its mask, on its
// channel. Classes that are also things put the listener part after the
// thing part.
class IFrameworkEventListener {
public:
    IFrameworkEventListener() = default;
    explicit IFrameworkEventListener(uint32_t mask, uint32_t channel = 0) : eventMask(mask), channel(channel) {}
    IFrameworkEventListener(const IFrameworkEventListener&) = delete;
    IFrameworkEventListener& operator=(const IFrameworkEventListener&) = delete;
    // Unregisters from the framework's list and every level container's list.
    virtual ~IFrameworkEventListener();
    virtual int32_t HandleEvent(uint32_t type, FrameworkEventData* event) = 0;

    uint32_t reserved = 0;
    uint32_t eventMask = 0;
    uint32_t channel = 0;
    uint8_t flag = 0;
};

// Delivers the event to every matching listener under the framework-listener
// lock; returns the AND of their answers (1 when none matched). Listeners
// removed during the walk are skipped and their nodes freed when the
// outermost dispatch ends.
int32_t FrameworkListenerList_Dispatch(CMListBase* list, uint32_t type, FrameworkEventData* event);

// Removes the listener from the listener lists of the manager's containers.
void FrameworkEventRegistry_RemoveListener(LevelContainerManager* manager, IFrameworkEventListener* listener);

// Takes the first node holding the listener out of a listener list (cleared
// and left for the dispatch to free while one is walking).
bool FrameworkListenerList_Remove(CMListBase* list, IFrameworkEventListener* listener);

// Sends the start-pressed request and returns the answer a listener wrote.
int32_t PressStartScreen_SendStartPressedRequest(int32_t value);
