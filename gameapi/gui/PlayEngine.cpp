#include "gameapi/gui/PlayEngine.h"

#include "gameapi/framework/FrameworkEvent.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/gui/GUIClip.h"
#include "gameapi/gui/GUIKeyframes.h"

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
PlayEngine::PendingPage PlayEngine::pending[kSlots];
GUIDrawObject* PlayEngine::history[kHistory] = {};
int32_t PlayEngine::historyCount = 0;
uint32_t PlayEngine::engineFlags = 0;
float PlayEngine::frameworkTime = 0.0f;
std::vector<GUIDrawObject*> PlayEngine::mainFocus, PlayEngine::modalFocus;
std::vector<PageCollection*> PlayEngine::collections;

namespace {

struct DelayedEvent {
    GUIDrawObject* target;
    uint32_t code;
    EventData* record;
    float due;
};

std::list<DelayedEvent>& Queue()
{
    static auto* queue = new std::list<DelayedEvent>;
    return *queue;
}

bool Hidden(const GUIDrawObject* object)
{
    const int32_t override = object->VisibilityOverride();
    return override == 0 || (override == -1 && object->visible == 0.0f);
}

constexpr float kNoFrame = -1.0f;

} // namespace

uint8_t PlayEngine::PostEvent(GUIDrawObject* object, uint32_t code, void* record, float delay, bool visibleOnly)
{
    if (!object || (visibleOnly && Hidden(object)))
        return 0;
    if (0.0f >= delay)
        return uint8_t(object->HandleEvent(code, record));
    if (!record)
        return 0; // a delayed post keeps a copy of its record
    Queue().push_back({object, code, static_cast<EventData*>(record)->Clone(), delay + frameworkTime});
    return 0;
}

void PlayEngine::PostToChildTrees(GUIDrawObject* object, uint32_t code, void* record, float delay,
                                  bool visibleOnly)
{
    for (ISerialise* child = object->children.First(); child; child = ISerialiseList::Next(child))
        PostEventToTree(static_cast<GUIDrawObject*>(child), code, record, delay, visibleOnly);
}

uint8_t PlayEngine::PostEventToTree(GUIDrawObject* object, uint32_t code, void* record, float delay,
                                    bool visibleOnly)
{
    const uint8_t answer = PostEvent(object, code, record, delay, visibleOnly);
    if (answer)
        PostToChildTrees(object, code, record, delay, visibleOnly);
    return answer;
}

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
        event.record->frameDelta = frameDelta;
        PostEvent(event.target, event.code, event.record, 0.0f, false);
        delete event.record;
    }
}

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

void PlayEngine::StartPlay(GUIDrawObject* object, bool toChildren, uint32_t force, float delay, float toFrame,
                           int32_t direction)
{
    EventPlayData record(force, toFrame, direction);
    for (uint32_t code : {uint32_t(kGUIEventAboutToPlay), uint32_t(kGUIEventPlay)})
        if (PostEvent(object, code, &record, delay, false) && toChildren)
            PostToChildTrees(object, code, &record, delay, false);
}

namespace {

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

int32_t PlayEngine::SetDisplay(GUIDrawObject* object, bool recordHistory, int32_t resetMode, bool skipIfSame)
{
    if (!object)
        return 0;
    const int32_t slot = SlotOf(object);
    if (skipIfSame && roots[slot] == object)
        return slot;
    if (recordHistory && historyCount < kHistory)
        history[historyCount++] = object;
    if (GUIDrawObject* old = roots[slot]) {
        EventDisplayFinished finished(object);
        PostToTreeOf(old, kGUIEventDisplayFinished, &finished);
    }
    roots[slot] = object;
    EventData reset(gGUIFrameDelta);
    if (resetMode == 2)
        PostToTreeOf(object, kGUIEventReset, &reset);
    else if (resetMode == 1)
        PostEvent(object, kGUIEventReset, &reset, 0.0f, false);
    EventPlayData play(0, kNoFrame, -1);
    PostToTreeOf(object, kGUIEventAboutToPlay, &play);
    PostToTreeOf(object, kGUIEventPlay, &play);
    engineFlags |= 2;
    return 0;
}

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
    for (PageCollection* collection : collections)
        for (ISerialise* page = collection->pages.First(); page; page = ISerialiseList::Next(page))
            if (GUIDrawObject* found = GUIDrawObject_FindInTree(static_cast<GUIPage*>(page), name))
                return found;
    return nullptr;
}

GUIPage* PlayEngine::ShowPage(const char* name, bool recordHistory, bool immediate, int32_t resetMode,
                              bool skipIfSame)
{
    GUIPage* page = FindPage(name);
    if (!page)
        return nullptr;
    const int32_t slot = SlotOf(page);
    auto* shown = dynamic_cast<GUIPage*>(roots[slot]);
    if (!immediate && shown && shown->playState == kGUIPaused) {
        pending[slot] = {page, recordHistory, resetMode, skipIfSame};
        return page;
    }
    SetDisplay(page, recordHistory, resetMode, skipIfSame);
    return page;
}

void PlayEngine::PageFinished(GUIPage* page)
{
    if (!page)
        return;
    if (page->finishEventCode && gGameFramework)
        FrameworkListenerList_Dispatch(&gGameFramework->listeners, page->finishEventCode, &gFrameworkEventData);
    const int32_t slot = SlotOf(page);
    if (PendingPage next = pending[slot]; next.page) {
        pending[slot] = PendingPage{};
        SetDisplay(next.page, next.recordHistory, next.resetMode, false);
        return;
    }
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
    constexpr uint32_t kRing = 256;
    GUIDrawObject* ring[kRing];
    uint32_t head = 0, tail = 0;
    ring[tail++] = root;
    while (head != tail) {
        GUIDrawObject* current = ring[head++ % kRing];
        if (current == object)
            return true;
        for (ISerialise* child = current->children.First(); child; child = ISerialiseList::Next(child)) {
            if (tail - head >= kRing)
                break;
            ring[tail++ % kRing] = static_cast<GUIDrawObject*>(child);
        }
    }
    return false;
}

void EraseFirst(std::vector<GUIDrawObject*>& list)
{
    if (!list.empty())
        list.erase(list.begin());
}

} // namespace

GUIDrawObject* PlayEngine::CurrentFocus()
{
    const std::vector<GUIDrawObject*>& list = roots[kModalRoot] ? modalFocus : mainFocus;
    return list.empty() ? nullptr : list.front();
}

void PlayEngine::SetInputFocus(GUIDrawObject* object)
{
    if (!object)
        return;
    GUIDrawObject* modal = roots[kModalRoot];
    std::vector<GUIDrawObject*>& list = modal && InTree(modal, object) ? modalFocus : mainFocus;
    if (!list.empty() && list.front() == object)
        return;
    if (!list.empty()) {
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

void PlayEngine::ReleaseFocus(GUIObject* object)
{
    if (object && CurrentFocus() == object)
        RemoveFromFocusLists(object);
}

void PlayEngine::ClearFocus()
{
    std::vector<GUIDrawObject*> old;
    old.swap(mainFocus);
    for (GUIDrawObject* object : old)
        PostEvent(object, kGUIEventLostFocus, nullptr, 0.0f, false);
}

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
        if (roots[i] == root)
            GUIKeyframes_UpdateTree(root);
    }
}

void PlayEngine::ResetPageCollection(PageCollection* collection)
{
    if (!collection)
        return;
    EventGoToFrameData start(0.0f);
    for (ISerialise* page = collection->pages.First(); page; page = ISerialiseList::Next(page))
        PostToTreeOf(static_cast<GUIPage*>(page), kGUIEventGoToFrame, &start);
    for (ISerialise* page = collection->pages.First(); page; page = ISerialiseList::Next(page)) {
        PostToTreeOf(static_cast<GUIPage*>(page), kGUIEventInit, nullptr);
        GUIKeyframes_UpdateTree(static_cast<GUIPage*>(page));
    }
}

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
}

void PlayEngine::TrackMatrix(const GUIDrawObject* object, const float* world)
{
    if (!object || object != tracked.object)
        return;
    memcpy(tracked.matrix, world, sizeof tracked.matrix);
    tracked.valid = true;
}
