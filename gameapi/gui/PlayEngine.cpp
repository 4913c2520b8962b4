/*
 * Runs the GUI's pages: it posts events to objects at once or after a delay, decides which page
 * each display slot shows, and routes pad input to the focused object. Update is the per-frame
 * step: it settles the focus's input state, sends input, passes time to the root trees and plays
 * the requested menu sounds. Delayed events are separate and go out through DeliverDelayed. All
 * state is static and holds plain pointers to objects owned elsewhere, so Forget has to run before
 * an object goes away.
 */
#include "gameapi/gui/PlayEngine.h"

#include "gameapi/framework/FrameworkEvent.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/gui/GUIClip.h"
#include "gameapi/gui/GUIKeyframes.h"
#include "gameapi/sound/SfxPlayer.h"
#include "gameapi/sound/SfxSampleTable.h"
#include "gameapi/sound/SoundInterface.h"
#include "ry2api/rycore/rypad.h"

#include <algorithm>
#include <cstring>
#include <list>

float gGUIFrameDelta = 0.0f;

// By code; the placeholder at 32 (the call-function kind) matches no file text.
const char* const kGUITriggerNames[] = {
    "none",        "timelinepause", "init",          "time",         "timereset",       "abouttoplay",
    "play",        "pause",         "resume",        "reset",        "finished",        "inputup",
    "inputdown",   "inputleft",     "inputright",    "inputselect",  "inputstart",      "inputa",
    "inputb",      "inputx",        "inputy",        "timelinejump", "timelinelabel",   "gotoevent",
    "gotoframe",   "user",          "gotopage",      "setinputfocus", "gainedinputfocus", "timelineplayclip",
    "timelinesetvisibility", "timelineresume", "\x01", "lostinputfocus", "pagedisplayfinished", nullptr};

int32_t PlayEngine::platform = kGUIPlatformPc;
GUITrackedMatrix PlayEngine::tracked;
GUIDrawObject* PlayEngine::roots[kRoots] = {};
int32_t (*PlayEngine::fadePageFunction)(GUIObject*, uint32_t, void*) = nullptr;
int32_t (*PlayEngine::systemPageFunction)(GUIObject*, uint32_t, void*) = nullptr;
PlayEngine::PendingPage PlayEngine::pending[kSlots];
GUIDrawObject* PlayEngine::history[kHistory] = {};
int32_t PlayEngine::historyCount = 0;
uint32_t PlayEngine::engineFlags = 0;
float PlayEngine::frameworkTime = 0.0f;
std::vector<GUIDrawObject*> PlayEngine::mainFocus, PlayEngine::modalFocus;
// Allocated once and never freed, so the list is still usable while other static objects are being
// destroyed at exit.
std::vector<PageCollection*>& PlayEngine::collections = *new std::vector<PageCollection*>;
// Time left per pad until a held direction repeats; 0 means no repeat is running.
float PlayEngine::repeatCountdown[kPads] = {};
uint32_t PlayEngine::queuedCode = 0;
int32_t PlayEngine::queuedPad = 0;
uint32_t PlayEngine::menuSoundRequests = 0;
// -1 marks a sound whose sample index has not been looked up yet.
int32_t PlayEngine::menuSoundIds[4] = {-1, -1, -1, -1};

namespace {

// The record is a copy owned by the queue, while the target is not owned. The due time is on the
// frameworkTime clock.
struct DelayedEvent {
    GUIDrawObject* target;
    uint32_t code;
    EventData* record;
    float due;
};

// Created at first use and never freed, so posting works during static construction and
// destruction too.
std::list<DelayedEvent>& Queue()
{
    static auto* queue = new std::list<DelayedEvent>;
    return *queue;
}

// The override decides first: 0 hides the object, -1 leaves it to the visible value, and anything
// else shows it.
bool Hidden(const GUIDrawObject* object)
{
    const int32_t override = object->VisibilityOverride();
    return override == 0 || (override == -1 && object->visible == 0.0f);
}

constexpr float kNoFrame = -1.0f;

} // namespace

// With no delay the handler runs inside this call and its answer, narrowed to a byte, is returned.
// A delayed post is queued and answers 0. Visibility is tested when posting, not again at
// delivery.
uint8_t PlayEngine::PostEvent(GUIDrawObject* object, uint32_t code, void* record, float delay, bool visibleOnly)
{
    if (!object || (visibleOnly && Hidden(object)))
        return 0;
    if (0.0f >= delay)
        return uint8_t(object->HandleEvent(code, record));
    if (!record)
        return 0; // a delayed post keeps a copy of its record
    // The copy lets callers keep their record on the stack. A delay of 0.5 posted at time 2.0 is
    // due at 2.5.
    Queue().push_back({object, code, static_cast<EventData*>(record)->Clone(), delay + frameworkTime});
    return 0;
}

void PlayEngine::PostToChildTrees(GUIDrawObject* object, uint32_t code, void* record, float delay,
                                  bool visibleOnly)
{
    // The next sibling is read after the child's tree has handled the event, so a handler has to
    // leave its object linked in the list.
    for (ISerialise* child = object->children.First(); child; child = ISerialiseList::Next(child))
        PostEventToTree(static_cast<GUIDrawObject*>(child), code, record, delay, visibleOnly);
}

// An answer of 0 ends the descent. A hidden object therefore shields its whole branch when
// visibleOnly is set, and a delayed post is queued for the object alone.
uint8_t PlayEngine::PostEventToTree(GUIDrawObject* object, uint32_t code, void* record, float delay,
                                    bool visibleOnly)
{
    const uint8_t answer = PostEvent(object, code, record, delay, visibleOnly);
    if (answer)
        PostToChildTrees(object, code, record, delay, visibleOnly);
    return answer;
}

// Delivers each event whose due time has been reached, in the order of posting rather than of due
// time. The time passed in must be on the same clock as frameworkTime, which the due times were
// built from.
void PlayEngine::DeliverDelayed(float now, float frameDelta)
{
    std::list<DelayedEvent>& queue = Queue();
    for (auto it = queue.begin(); it != queue.end();) {
        if (it->due > now) {
            ++it;
            continue;
        }
        DelayedEvent event = *it;
        it = queue.erase(it); // taken out first: the handler may post or forget
        // The copy still holds the frame delta from when it was posted; handlers need that of the
        // delivering frame.
        event.record->frameDelta = frameDelta;
        PostEvent(event.target, event.code, event.record, 0.0f, false);
        delete event.record;
    }
}

// Drops each pointer to the object held here: queued events, focus, roots, waiting pages, history
// and the tracked matrix. Nothing is posted to the object, so this can be called while it is being
// destroyed.
void PlayEngine::Forget(const GUIObject* object)
{
    std::list<DelayedEvent>& queue = Queue();
    for (auto it = queue.begin(); it != queue.end();) {
        if (it->target == object) {
            delete it->record;
            it = queue.erase(it);
        } else {
            ++it;
        }
    }
    RemoveFromFocusLists(object);
    for (GUIDrawObject*& root : roots)
        if (root == object)
            root = nullptr;
    for (PendingPage& page : pending)
        if (static_cast<const GUIObject*>(page.page) == object)
            page = PendingPage{};
    // The entry is blanked rather than removed, so the count and the other positions stay; readers
    // of the history must expect null.
    for (int32_t i = 0; i < historyCount; ++i)
        if (history[i] == object)
            history[i] = nullptr;
    if (tracked.object == object)
        tracked = GUITrackedMatrix{};
}

uint32_t PlayEngine::DelayedCount()
{
    return uint32_t(Queue().size());
}

void PlayEngine::PauseObject(GUIDrawObject* object, bool toChildren, uint32_t force, float delay)
{
    EventPlayData record(force, kNoFrame, -1);
    if (PostEvent(object, kGUIEventPause, &record, delay, false) && toChildren)
        PostToChildTrees(object, kGUIEventPause, &record, delay, false);
}

// The codes form the outer loop, so the tree hears about-to-play before the object gets its play
// event. Each code has its own answer: refusing the first does not hold back the second.
void PlayEngine::StartPlay(GUIDrawObject* object, bool toChildren, uint32_t force, float delay, float toFrame,
                           int32_t direction)
{
    EventPlayData record(force, toFrame, direction);
    for (uint32_t code : {uint32_t(kGUIEventAboutToPlay), uint32_t(kGUIEventPlay)})
        if (PostEvent(object, code, &record, delay, false) && toChildren)
            PostToChildTrees(object, code, &record, delay, false);
}

namespace {

// Gives an index that is valid for both roots and pending: objects that are not pages and layers
// out of range fall back to slot 0.
int32_t SlotOf(const GUIDrawObject* object)
{
    const auto* page = dynamic_cast<const GUIPage*>(object);
    const int32_t slot = page ? page->layer : 0;
    return slot >= 0 && slot < PlayEngine::kSlots ? slot : 0;
}

void PostToTreeOf(GUIDrawObject* object, uint32_t code, void* record)
{
    PlayEngine::PostEventToTree(object, code, record, 0.0f, false);
}

} // namespace

// Swaps the object shown in a slot. The order matters: the old tree is told while it is still the
// root, then the new one is installed, reset and started, so its handlers already find it on
// display.
int32_t PlayEngine::SetDisplay(GUIDrawObject* object, bool recordHistory, int32_t resetMode, bool skipIfSame)
{
    if (!object)
        return 0;
    const int32_t slot = SlotOf(object);
    if (skipIfSame && roots[slot] == object)
        return slot;
    // Once the history is full, further pages are shown but not recorded.
    if (recordHistory && historyCount < kHistory)
        history[historyCount++] = object;
    if (GUIDrawObject* old = roots[slot]) {
        EventDisplayFinished finished(object);
        PostToTreeOf(old, kGUIEventDisplayFinished, &finished);
    }
    roots[slot] = object;
    // Mode 2 resets the whole tree, mode 1 the object alone, and other values leave it in its last
    // state.
    EventData reset(gGUIFrameDelta);
    if (resetMode == 2)
        PostToTreeOf(object, kGUIEventReset, &reset);
    else if (resetMode == 1)
        PostEvent(object, kGUIEventReset, &reset, 0.0f, false);
    EventPlayData play(0, kNoFrame, -1);
    PostToTreeOf(object, kGUIEventAboutToPlay, &play);
    PostToTreeOf(object, kGUIEventPlay, &play);
    // This bit lets UpdateTime send time events; until something has been displayed, none go out.
    engineFlags |= 2;
    return 0;
}

// A negative slot clears all display slots. The finished event carries null because no page
// follows.
void PlayEngine::ClearDisplay(int32_t slot)
{
    const int32_t first = slot < 0 ? 0 : slot, last = slot < 0 ? kSlots - 1 : slot;
    if (first >= kSlots)
        return;
    for (int32_t i = first; i <= last; ++i) {
        if (GUIDrawObject* occupant = roots[i]) {
            EventDisplayFinished finished(nullptr);
            PostToTreeOf(occupant, kGUIEventDisplayFinished, &finished);
            roots[i] = nullptr;
        }
    }
}

GUIPage* PlayEngine::FindPage(const char* name)
{
    if (!name)
        return nullptr;
    // If two collections hold a page of the same name, the earlier collection wins.
    for (PageCollection* collection : collections)
        for (ISerialise* page = collection->pages.First(); page; page = ISerialiseList::Next(page))
            if (GUIName_Equals(page->Name(), name))
                return static_cast<GUIPage*>(page);
    return nullptr;
}

GUIDrawObject* PlayEngine::FindInCollections(const char* name)
{
    if (!name)
        return nullptr;
    // Searches the pages themselves and everything below them, in collection order, and stops at
    // the first match.
    for (PageCollection* collection : collections)
        for (ISerialise* page = collection->pages.First(); page; page = ISerialiseList::Next(page))
            if (GUIDrawObject* found = GUIDrawObject_FindInTree(static_cast<GUIPage*>(page), name))
                return found;
    return nullptr;
}

// Shows the named page, or parks the request if the slot's current page is paused. A page is
// returned in both cases, so a non-null result means it was found, not that it is on display yet.
GUIPage* PlayEngine::ShowPage(const char* name, bool recordHistory, bool immediate, int32_t resetMode,
                              bool skipIfSame)
{
    GUIPage* page = FindPage(name);
    if (!page)
        return nullptr;
    const int32_t slot = SlotOf(page);
    auto* shown = dynamic_cast<GUIPage*>(roots[slot]);
    if (!immediate && shown && shown->playState == kGUIPaused) {
        // There is one place per slot, so a later request replaces an earlier one. PageFinished
        // picks it up.
        pending[slot] = {page, recordHistory, resetMode, skipIfSame};
        return page;
    }
    SetDisplay(page, recordHistory, resetMode, skipIfSame);
    return page;
}

// Decides what follows a finished page: listeners are told first, then a parked request wins over
// the page's own next screen.
void PlayEngine::PageFinished(GUIPage* page)
{
    if (!page)
        return;
    if (page->finishEventCode && gGameFramework)
        FrameworkListenerList_Dispatch(&gGameFramework->listeners, page->finishEventCode, &gFrameworkEventData);
    const int32_t slot = SlotOf(page);
    if (PendingPage next = pending[slot]; next.page) {
        // Emptied before the page is shown, so a request made by one of its handlers is kept and
        // not wiped afterwards.
        pending[slot] = PendingPage{};
        SetDisplay(next.page, next.recordHistory, next.resetMode, false);
        return;
    }
    // An empty name leaves the page where it is, the <NOSCREEN> marker empties the slot, and a
    // known page name is shown with a full reset and recorded in the history.
    const char* screen = GUIString_Text(page->nextScreen);
    if (!*screen)
        return;
    if (GUIName_Equals(screen, "<NOSCREEN>"))
        ClearDisplay(slot);
    else if (GUIPage* next = FindPage(screen))
        SetDisplay(next, true, 2, false);
}

namespace {

// The object is the root or lies in its tree (a ring of 256 pending objects).
bool InTree(GUIDrawObject* root, const GUIDrawObject* object)
{
    return GUIDrawObject_SearchTree(
               root, [](const GUIDrawObject* candidate, const void* wanted) { return candidate == wanted; },
               object) != nullptr;
}

void EraseFirst(std::vector<GUIDrawObject*>& list)
{
    if (!list.empty())
        list.erase(list.begin());
}

} // namespace

GUIDrawObject* PlayEngine::CurrentFocus()
{
    // An occupied modal root switches to the modal list even when that list is empty; the answer
    // is then null and the main focus gets no input.
    const std::vector<GUIDrawObject*>& list = roots[kModalRoot] ? modalFocus : mainFocus;
    return list.empty() ? nullptr : list.front();
}

// Puts the object at the front of its list, which is where the current focus lives. An object
// already there gets no events.
void PlayEngine::SetInputFocus(GUIDrawObject* object)
{
    if (!object)
        return;
    GUIDrawObject* modal = roots[kModalRoot];
    std::vector<GUIDrawObject*>& list = modal && InTree(modal, object) ? modalFocus : mainFocus;
    if (!list.empty() && list.front() == object)
        return;
    if (!list.empty()) {
        // The old holder is told before it leaves its list, and the new one only after it has been
        // inserted.
        PostEvent(list.front(), kGUIEventLostFocus, nullptr, 0.0f, false);
        EraseFirst(mainFocus);
        EraseFirst(modalFocus);
    }
    list.insert(list.begin(), object);
    PostEvent(object, kGUIEventGainedFocus, nullptr, 0.0f, false);
}

void PlayEngine::RemoveFromFocusLists(const GUIObject* object)
{
    for (std::vector<GUIDrawObject*>* list : {&mainFocus, &modalFocus})
        list->erase(std::remove(list->begin(), list->end(), object), list->end());
}

// Acts only for the current holder and sends no lost-focus event.
void PlayEngine::ReleaseFocus(GUIObject* object)
{
    if (object && CurrentFocus() == object)
        RemoveFromFocusLists(object);
}

void PlayEngine::ClearFocus()
{
    std::vector<GUIDrawObject*> old;
    // The list is emptied before the events go out, so a handler can set a new focus without
    // disturbing this loop.
    old.swap(mainFocus);
    for (GUIDrawObject* object : old)
        PostEvent(object, kGUIEventLostFocus, nullptr, 0.0f, false);
}

// Sends time to each root's tree and then applies its keyframes, so the keyframes see the time
// just set. Hidden objects, and whatever lies below them, get no time event.
void PlayEngine::UpdateTime()
{
    for (int32_t i = 0; i < kRoots; ++i) {
        GUIDrawObject* root = roots[i];
        if (!root)
            continue;
        if (engineFlags & 2) {
            EventData time(gGUIFrameDelta);
            PostEventToTree(root, kGUIEventTime, &time, 0.0f, true);
        }
        // A time handler may have swapped or forgotten this root; the old pointer must not be used
        // then.
        if (roots[i] == root)
            GUIKeyframes_UpdateTree(root);
    }
}

namespace {

constexpr uint32_t kPadUp = 0x1000, kPadRight = 0x2000, kPadDown = 0x4000, kPadLeft = 0x8000;
constexpr uint32_t kPadDirections = kPadUp | kPadRight | kPadDown | kPadLeft;
constexpr float kRepeatFirst = 0.5f, kRepeatNext = 0.1f;
uint32_t gMenuVoice = 0;

// Boils one pad's input down to a single code. Up and down win over left and right, a button wins
// over a direction, and of several buttons the later table row wins: left with up gives 11, and
// adding 0x40 gives 17.
uint32_t InputCode(uint32_t directions, uint32_t pressed)
{
    uint32_t code = 0;
    if (directions & kPadLeft)
        code = 13;
    else if (directions & kPadRight)
        code = 14;
    if (directions & kPadUp)
        code = 11;
    else if (directions & kPadDown)
        code = 12;
    static const struct {
        uint32_t bit, code;
    } kButtons[] = {{0x40, 17}, {0x20, 18}, {0x10, 20}, {0x80, 19}, {0x100, 15}, {0x800, 16}, {0x4, 39}, {0x8, 40}};
    for (const auto& button : kButtons)
        if (pressed & button.bit)
            code = button.code;
    // Some button outside the table was pressed, with nothing else to report.
    if (!code && pressed)
        code = 41;
    return code;
}

} // namespace

// Sends at most one code per pad and frame to the focused object, with repeats for held
// directions. Without a focus it returns before touching the countdowns.
void PlayEngine::ProcessInput(const RyPadRecord* pads, int32_t padCount, float frameTime)
{
    if (!CurrentFocus() || !pads)
        return;
    for (int32_t i = 0; i < padCount && i < kPads; ++i) {
        const RyPadRecord& pad = pads[i];
        if (!pad.connected)
            continue;
        uint32_t directions = (pad.pressed | pad.newStickDirections) & kPadDirections;
        const uint32_t held = (pad.buttons | pad.stickDirections) & kPadDirections;
        if (!directions) {
            // A held direction with no countdown had no fresh press seen here, so it does not
            // start repeating by itself.
            if (!held || repeatCountdown[i] == 0.0f) {
                repeatCountdown[i] = 0.0f;
            } else {
                // A press sets 0.5. With frames of 0.25 the second held frame reaches 0 and
                // repeats the direction, and from then on the wait is 0.1.
                repeatCountdown[i] -= frameTime;
                if (repeatCountdown[i] <= 0.0f) {
                    directions = held;
                    repeatCountdown[i] = kRepeatNext;
                }
            }
        } else {
            repeatCountdown[i] = kRepeatFirst;
        }
        if (uint32_t code = InputCode(directions, pad.pressed & ~kPadDirections))
            SendInput(code, i);
    }
}

// The focus's input state decides: enabled delivers now, queued keeps only the latest code for
// Update to send later, and any other state drops it.
void PlayEngine::SendInput(uint32_t code, int32_t pad)
{
    GUIDrawObject* focus = CurrentFocus();
    if (!focus)
        return;
    switch (focus->InputState()) {
    case kGUIInputEnabled: {
        EventInputData record(pad);
        PostEvent(focus, code, &record, 0.0f, false);
        // An object inside a page also reports to the page's handler, after its own event. A page
        // that holds the focus itself gets only the event.
        if (!dynamic_cast<GUIPage*>(focus))
            if (GUIPage* page = GUIObject_FindPage(focus); page && page->handler)
                page->handler->Handle(focus, code, &record);
        break;
    }
    case kGUIInputQueued:
        queuedCode = code;
        queuedPad = pad;
        break;
    default:
        break;
    }
}

// The pending input state is applied first, so a focus enabled this frame can already take input.
// A queued code then goes ahead of the pads, which are not read in that frame.
void PlayEngine::Update(const RyPadRecord* pads, int32_t padCount, float frameTime)
{
    if (GUIDrawObject* focus = CurrentFocus(); focus && focus->PendingInputState() != focus->InputState())
        focus->SetInputState(focus->PendingInputState());
    // Fetched again, because the change of input state may have moved the focus.
    GUIDrawObject* focus = CurrentFocus();
    if (queuedCode && focus && focus->InputState() == kGUIInputEnabled) {
        const uint32_t code = queuedCode;
        // Cleared before sending, so a code queued during delivery survives.
        queuedCode = 0;
        SendInput(code, queuedPad);
    } else if (pads) {
        ProcessInput(pads, padCount, frameTime);
    }
    UpdateTime();
    static const char* const kMenuSounds[4] = {"MenuSelect", "MenuNoEntry", "MenuMove", "MenuBack"};
    // Bit n of the requests plays name n of the table, once per frame however often it was asked
    // for.
    for (int32_t bit = 0; bit < 4; ++bit) {
        if (!(menuSoundRequests >> bit & 1) || !gSoundSystem)
            continue;
        if (menuSoundIds[bit] == -1)
            menuSoundIds[bit] = Sfx_FindSampleIndex(gSoundSystem, kMenuSounds[bit]);
        Sfx_Play(gSoundSystem, menuSoundIds[bit], nullptr, &gMenuVoice, 1.0f, 1.0f, -1, 0, 8);
    }
    // Cleared even when there is no sound system, so old requests do not play later.
    menuSoundRequests = 0;
}

// Actions 0, 2 and 4 pause the page at frames 0, 15 and 30; actions 1 and 3 resume it from frames
// 0 and 15. Actions 0, 1 and 4 also put it on display first. Only the odd ones return the page's
// answer, the rest return 0.
int32_t PlayEngine::DoPageAction(GUIPage* page, int32_t action)
{
    if (!page || action < 0)
        return 0;
    if (action == 0 || action == 1 || action == 4)
        SetDisplay(page, false, 2, false);
    if (action > 4)
        return 0;
    static const float kFrames[5] = {0, 0, 15, 15, 30};
    const float frame = kFrames[action];
    auto holdAt = [&] {
        // Page time is in seconds: frame 15 at 30 frames per second is 0.5.
        page->time = frame / page->fps;
        page->SetChildrenFrame(frame);
    };
    if (action % 2 == 0) {
        // A page that stops before the wanted frame keeps its current time.
        if (page->stopFrame >= frame)
            holdAt();
        PauseObject(page, true, 1, 0.0f);
        return 0;
    }
    if (page->stopFrame >= frame)
        holdAt();
    EventData resume(gGUIFrameDelta);
    return PostEvent(page, kGUIEventResume, &resume, 0.0f, false);
}

void PlayEngine::ResetPageCollection(PageCollection* collection)
{
    if (!collection)
        return;
    EventGoToFrameData start(0.0f);
    // Two passes, so that each page is already back at frame 0 when the first init handler runs
    // and may look at another page.
    for (ISerialise* page = collection->pages.First(); page; page = ISerialiseList::Next(page))
        PostToTreeOf(static_cast<GUIPage*>(page), kGUIEventGoToFrame, &start);
    for (ISerialise* page = collection->pages.First(); page; page = ISerialiseList::Next(page)) {
        PostToTreeOf(static_cast<GUIPage*>(page), kGUIEventInit, nullptr);
        GUIKeyframes_UpdateTree(static_cast<GUIPage*>(page));
    }
}

// Drops everything without posting events. Only the queued records are owned here, so they are
// deleted, while the objects and collections are merely let go.
void PlayEngine::Reset()
{
    for (DelayedEvent& event : Queue())
        delete event.record;
    Queue().clear();
    std::fill(roots, roots + kRoots, nullptr);
    std::fill(pending, pending + kSlots, PendingPage{});
    historyCount = 0;
    engineFlags = 0;
    frameworkTime = 0.0f;
    mainFocus.clear();
    modalFocus.clear();
    collections.clear();
    std::fill(repeatCountdown, repeatCountdown + kPads, 0.0f);
    queuedCode = 0;
    queuedPad = 0;
    menuSoundRequests = 0;
    std::fill(menuSoundIds, menuSoundIds + 4, -1);
}

// Keeps the world matrix of the one tracked object and ignores the others. The values are copied,
// so the caller's array need not outlive the call, but it must hold a full matrix.
void PlayEngine::TrackMatrix(const GUIDrawObject* object, const float* world)
{
    if (!object || object != tracked.object)
        return;
    memcpy(tracked.matrix, world, sizeof tracked.matrix);
    tracked.valid = true;
}
