#pragma once

// The framework's system members: the stack of pages imposed over the game,
// the pad checker, the screen grab, the save listener, the language-select
// page handler and the framework's boot thing.

#include "gameapi/framework/BaseThing.h"
#include "gameapi/framework/CSList.h"
#include "gameapi/framework/FrameworkEvent.h"

#include <atomic>
#include <cstdint>

// Messages an imposed state's handler receives.
enum ImposedStateCode : int32_t {
    kImposedStarted = 0,
    kImposedCurrent = 1,
    kImposedFrame = 2, // each frame while current
    kImposedNotCurrent = 3,
    kImposedTick = 4, // each frame, every listed state
    kImposedStopped = 5,
};

// Something that takes the screen and the pads from the game for a while;
// the listed state of highest priority is current.
class ImposedState : public CSListLink<ImposedState> {
public:
    explicit ImposedState(int32_t priority = 0, uint32_t kind = 0) : priority(priority), kind(kind) {}
    ImposedState(const ImposedState&) = delete;
    ImposedState& operator=(const ImposedState&) = delete;
    // Clears the owner's pointer, keeps the answer and, when accepted, sends
    // the completion event.
    virtual ~ImposedState();
    // 1 keeps the state, 0 asks for its removal.
    virtual int32_t HandleMessage(int32_t message);

    int32_t priority;
    uint32_t removal = 0; // non-zero asks for removal
    uint32_t kind = 0;    // 1: shows a GUI page
    ImposedState** ownerSlot = nullptr;
    uint32_t completionEvent = 0;
    FrameworkEventData* completionRecord = nullptr; // owned
    int32_t answer = 0;                             // 1 accepted, 2 cancelled
    uint8_t pauseFlag = 1;
    int32_t pad = -1; // the only pad that may answer; -1 any
    uint8_t anyInput = 0;
};

// The answer of the last state destroyed.
extern int32_t gImposedLastAnswer;

// Sends the event to the framework's listeners with the record (an empty
// one when null), then deletes the record.
void FrameworkEvent_SendOwned(uint32_t event, FrameworkEventData* record);

class FrameworkImposePadChecker : public IFrameworkEventListener {
public:
    static constexpr uint32_t kLost = 1u << 0; // a usable pad was reported since the ports were released
    static constexpr uint32_t kShowing = 1u << 1;
    static constexpr uint32_t kSavedGUIFlag = 1u << 2;

    FrameworkImposePadChecker() : IFrameworkEventListener(0x1040000) {}
    int32_t HandleEvent(uint32_t type, FrameworkEventData* event) override;
    // Shows the controller message once every port in use has lost its pad.
    void Check();

    int32_t lostPort = -1;
    uint32_t checkFlags = 0;
};

class FrameworkImpose : public BaseThing {
public:
    FrameworkImpose();
    ~FrameworkImpose() override;
    const char* GetName() const override { return "FrameworkImpose"; }
    int32_t HandleThingEvent(uint32_t type, FrameworkEventData* event) override;
    void Update(ThingProcessData* data, const int32_t* registration, int32_t parameter) override;
    void Render(ThingRenderData* data, const int32_t* registration, int32_t parameter) override;

    // Pushes a state; returns the dispatch result of the shown notice.
    int32_t Impose(ImposedState* state);
    // Removes a state (deleting it when asked); the next push picks a new
    // current state. Returns the dispatch result of the hidden notice.
    int32_t Remove(ImposedState* state, int32_t deleteState);

    // While the screen grab is pending no state becomes current.
    bool GrabPending() const;
    // The first state of the highest priority becomes current (when it is not).
    void PickCurrent();

    CSListHeader<ImposedState> states;
    ImposedState* current = nullptr;
    FrameworkImposePadChecker padChecker;
    uint8_t movieByte = 0;
};

class FrameworkScreenGrabThing : public BaseThing {
public:
    static constexpr int32_t kNoGrab = -1;
    static constexpr int32_t kGrabRequested = 0;
    static constexpr int32_t kGrabbing = 1;
    static constexpr int32_t kGrabbed = 2;

    FrameworkScreenGrabThing();
    ~FrameworkScreenGrabThing() override;
    const char* GetName() const override { return "FrameworkScreenGrabThing"; }
    void Render(ThingRenderData* data, const int32_t* registration, int32_t parameter) override;

    int32_t state = kNoGrab;
    uint8_t grabMode = 0;
    void* material = nullptr;
    uint32_t captureTarget = 0;
    uint8_t suppressRequest = 0;
};

// The framework's one door to saving and loading: a request goes to the
// saving page at once or first through the device and slot pages, and one
// that failed under a menu is retried when the menu closes.
class FrameworkSave : public IFrameworkEventListener {
public:
    static constexpr uint32_t kRetryOnClose = 1u << 1;
    static constexpr uint32_t kRetryDue = 1u << 2;
    static constexpr uint32_t kPlayWithoutSaving = 1u << 3;
    static constexpr uint32_t kSavingOff = 1u << 4;
    static constexpr uint32_t kNoDevice = 1u << 5;
    static constexpr uint32_t kCheckDevice = 1u << 6;
    static constexpr uint32_t kBlocked = 1u << 7;

    FrameworkSave();
    int32_t HandleEvent(uint32_t type, FrameworkEventData* event) override;
    // Brings up the engine's save core with the framework's save area, waits
    // until it is ready and starts listening.
    void Start(int32_t first, int32_t second);
    // Active 1: a request of the running game. Kind 3 save, 4 load (0 keeps
    // the flow's operation). 1 when a page was requested.
    int32_t Request(int32_t active, int32_t argument, int32_t kind);
    // A save or a load the game makes.
    int32_t RequestKind3(int32_t argument);
    int32_t RequestLoad(int32_t argument);
    // Once per frame, first in the flow's frame: the retry when it is due.
    void Update();
    // Lets the game fill the record, then queues the flow's operation.
    void IssueIO();
    // Neither saving off nor playing without saving, and the core is idle.
    bool Free() const;

    FrameworkEventSaveLoadData saveData;
    uint32_t words[2] = {};
    int32_t pendingRequest = -1; // the last request's file, -1 none
    uint32_t saveFlags = 0;
    float progress = -1.0f;
    uint32_t pageWords[4] = {};
    int32_t state = 0; // 1: a request the running game made
};

// The save core's finish record: the operation, its file set (-1 none) and file.
struct FrameworkSaveFinishedData : FrameworkEventData {
    int32_t operation = 0;
    int32_t fileSet = -1;
    int32_t fileIndex = 0;
};

// A pad event: port in the fourth word, pad index in the fifth.
struct FrameworkPadEventData : FrameworkEventData {
    uint32_t words[2] = {};
    int32_t port = 0;
    int32_t pad = 0;
};

class GUIDrawObject;
struct PopupRecord;

// The base of the system menus' page handlers. A GUI page named like the
// handler binds to it when read and tells it of every event it handles.
class GUIPageHandler : public CSListLink<GUIPageHandler> {
public:
    explicit GUIPageHandler(const char* pageName) : pageName(pageName) {}
    GUIPageHandler(const GUIPageHandler&) = delete;
    GUIPageHandler& operator=(const GUIPageHandler&) = delete;
    virtual ~GUIPageHandler() = default;
    // Which page comes next (1 lets a pending request be replaced).
    virtual int32_t NextPage() { return 0; }
    // How the flow enters the page for the state: 0 through the menu fade, else directly.
    virtual int32_t GetTransition(int32_t state) { return (void)state, 2; }
    virtual void Handle(GUIDrawObject* object, uint32_t code, void* data) { (void)object, (void)code, (void)data; }

    const char* pageName;
    uint32_t zero = 0;
    GUIDrawObject* page = nullptr; // the page bound to the handler
};

class FrameworkLanguageSelect : public GUIPageHandler {
public:
    FrameworkLanguageSelect() : GUIPageHandler("LanguageSelect") {}
    // The menu's count and rows are the selectable languages; choosing one
    // makes it current, releases the page's collection and tells the framework.
    void Handle(GUIDrawObject* object, uint32_t code, void* data) override;
    // The shown name of a language id (its display name, else its upper-case name).
    static const char* LanguageName(int32_t language);

    void* project = nullptr; // the language-select file's page collection
    const int32_t* languages = nullptr;
    int32_t languageCount = 0;
};

// The start-up stage word: written by the start-up job on the background
// thread and by the main thread; a waiter wakes as soon as it changes.
class StartupStage {
public:
    constexpr StartupStage() = default;
    int32_t load() const { return word_.load(); }
    void store(int32_t stage)
    {
        word_.store(stage);
        word_.notify_all();
    }
    bool compare_exchange_strong(int32_t& expected, int32_t desired)
    {
        const bool swapped = word_.compare_exchange_strong(expected, desired);
        if (swapped)
            word_.notify_all();
        return swapped;
    }
    // Returns once the word is at least the stage.
    void WaitUntilAtLeast(int32_t stage) const
    {
        for (int32_t now = word_.load(); now < stage; now = word_.load())
            word_.wait(now);
    }

private:
    std::atomic<int32_t> word_{-1};
};

// The framework's boot thing; its start-up state is written by the start-up
// job on the background thread and by the main thread.
class FrameworkThing : public FrameworkThingBase {
public:
    FrameworkThing() = default;
    // Shows the next queued pop-up and, while the framework takes GUI
    // input, steps the GUI from the first pad and the blink flag.
    void Update(ThingProcessData* data, const int32_t* registration, int32_t parameter) override;
    // While the framework takes GUI input, draws the active screen record in stage 3.
    void Render(ThingRenderData* data, const int32_t* registration, int32_t parameter) override;

    StartupStage startupState;
    void* guiProject = nullptr;
    uint32_t pageWords[2] = {};
    CSListHeader<PopupRecord> popups;
    GUIDrawObject* popupMessage = nullptr;    // the popup clip
    GUIDrawObject* subtitleMessage = nullptr; // the alternate popup clip
    uint32_t word = 0;
    void* block = nullptr;
    PopupRecord* shownPopup = nullptr;
};

// A text waiting to pop up, on the normal or the alternate clip.
struct PopupRecord : CSListLink<PopupRecord> {
    PopupRecord() = default;
    PopupRecord(const PopupRecord&) = delete;
    PopupRecord& operator=(const PopupRecord&) = delete;
    ~PopupRecord();
    struct GUIString* text = nullptr;
    uint8_t alternate = 0;
};

// Queues a copy of the text.
void PopupQueue_Add(FrameworkThing* thing, const char* text, uint8_t alternate);
// With none shown, shows the first queued text on its clip over the pages;
// a record whose clip or "PopupText" is missing is dropped.
void PopupQueue_ShowNext(FrameworkThing* thing);
// The system page's event function: at the shown popup clip's
// "PopupFinished" label the clip leaves the system page and the popup is
// freed. Answers 1 for every event.
int32_t OnGUIEventSystemPage(class GUIObject* object, uint32_t code, void* data);

extern FrameworkThing gFrameworkThing;
// Set while the engine time is in the first half of each 0.2 s.
extern uint8_t gFrameworkBlink;
// Published beside the framework thing: the save member and the start-request block.
extern FrameworkSave* gFrameworkSave;
extern uint32_t* gFrameworkStartRequest;
extern FrameworkImpose* gFrameworkImpose;
extern FrameworkLanguageSelect* gFrameworkLanguageSelect;
extern FrameworkScreenGrabThing* gFrameworkScreenGrab;
