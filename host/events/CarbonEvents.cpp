/*
 * Implements reference-counted events, event targets with handler chains, and the bridge between
 * them and the application's event loop. A process-wide registry owns the targets and handlers.
 * References given out are raw addresses that are looked up there, under its lock, before use.
 * Sending an event copies the target's chain under the lock, then walks the copy unlocked:
 * handlers newest first, then the standard handling, then the parent target. Events from the loop
 * enter through DeliverLoopEvent, and AddSDLParameters turns SDL input into typed parameters.
 */
#include "host/events/CarbonEvents.h"

#include "host/events/EventDispatch.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

// Names are unique within parameters, because SetEventParameter replaces an entry it finds. The
// count starts at 1, which is the creator's own reference.
struct host::events::OpaqueEventRef {
    struct Parameter {
        OSType name;
        OSType type;
        std::vector<UInt8> bytes;
    };
    std::atomic<UInt32> refs{1};
    UInt32 eventClass = 0;
    UInt32 eventKind = 0;
    double time = 0;
    std::vector<Parameter> parameters;

    // The pointer goes into the vector, so adding or removing a parameter may invalidate it.
    Parameter* Find(OSType name)
    {
        for (Parameter& p : parameters)
            if (p.name == name)
                return &p;
        return nullptr;
    }
};

namespace host::events {

struct Target;

} // namespace host::events

struct host::events::OpaqueEventHandlerRef {
    // Weak, because the target's chain owns the handler; a strong pointer back would make a cycle
    // that keeps both alive.
    std::weak_ptr<Target> target;
    EventTargetHandlerProc proc = nullptr;
    void* userData = nullptr;
    std::vector<EventTypeSpec> types;
    // Set by RemoveEventHandler. A running dispatch walks its own copy of the chain, so erasing
    // the handler from the target would not be enough to stop a call that is still to come.
    bool removed = false;

    // Class and kind must both match one entry. There is no wildcard, so a handler with an empty
    // list gets nothing until types are added.
    bool Wants(UInt32 eventClass, UInt32 eventKind) const
    {
        for (const EventTypeSpec& t : types)
            if (t.eventClass == eventClass && t.eventKind == eventKind)
                return true;
        return false;
    }
};

namespace host::events {

using HandlerPtr = std::shared_ptr<OpaqueEventHandlerRef>;

// Owned by the registry, and for a while by any dispatch running on it. The parent is an unowned
// reference, which DisposeObjectEventTarget clears when that parent goes away.
struct Target {
    const void* object = nullptr;
    bool application = false;
    std::vector<HandlerPtr> chain;  // oldest first
    EventTargetHandlerProc standard = nullptr;
    void* standardData = nullptr;
    EventTargetRef parent = nullptr;
};

} // namespace host::events

// One running dispatch on one target.
struct host::events::OpaqueEventHandlerCallRef {
    std::shared_ptr<Target> target;
    std::vector<HandlerPtr> chain;  // newest first, as it was when the dispatch began
    // Moved on before the handler at this index is called, so a nested CallNextEventHandler starts
    // at the one after it.
    size_t next = 0;
    // This flag and parentDone are set before the step they stand for. A handler that calls the
    // next one and then returns kEventNotHandledErr therefore does not make the outer walk repeat
    // those steps.
    bool standardDone = false;
    bool parentDone = false;
    const LoopEvent* loopEvent = nullptr;  // the loop event being delivered, if any
};

namespace host::events {

namespace {

// The maps change together under the lock. byObject holds plain pointers into targets, so an entry
// must leave both at once. The application target has no byObject entry, which is why
// DisposeObjectEventTarget cannot reach it and the application pointer can be read without the
// lock.
struct Registry {
    std::mutex lock;
    std::unordered_map<const Target*, std::shared_ptr<Target>> targets;
    std::unordered_map<const void*, Target*> byObject;
    std::unordered_map<const OpaqueEventHandlerRef*, HandlerPtr> handlers;
    Target* application = nullptr;
};

// The static's initializer runs once even when threads race to it. The registry is not destroyed,
// so static destructors that still remove handlers or dispose targets find it intact.
Registry& TheRegistry()
{
    static Registry* registry = [] {
        auto* r = new Registry;  // used until exit
        auto app = std::make_shared<Target>();
        app->application = true;
        r->application = app.get();
        r->targets[app.get()] = app;
        return r;
    }();
    return *registry;
}

EventTargetRef RefOf(const Target* target)
{
    return reinterpret_cast<EventTargetRef>(const_cast<Target*>(target));
}

// The result may point to a freed target. Use it as a key for Registry::targets and do not
// dereference it.
const Target* TargetOf(EventTargetRef ref)
{
    return reinterpret_cast<const Target*>(ref);
}

// The live target of a reference; null when it is gone. Caller holds the lock.
std::shared_ptr<Target> Find(Registry& r, EventTargetRef ref)
{
    auto it = r.targets.find(TargetOf(ref));
    return it == r.targets.end() ? nullptr : it->second;
}

// The address alone is the key: the same pointer passed as a window, a control or an HIObject
// gives the same target. A target left behind would also be found again by a new object at that
// address, so owners must dispose theirs.
EventTargetRef ObjectTarget(const void* object)
{
    if (!object)
        return nullptr;
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> hold(r.lock);
    auto it = r.byObject.find(object);
    if (it != r.byObject.end())
        return RefOf(it->second);
    auto target = std::make_shared<Target>();
    target->object = object;
    r.byObject[object] = target.get();
    r.targets[target.get()] = target;
    return RefOf(target.get());
}

std::atomic<KeyCodeMapper> gKeyCodeMapper{nullptr};

OSStatus Dispatch(EventRef event, EventTargetRef target, const LoopEvent* loopEvent);

// The rest of a dispatch from where the call reference stands.
OSStatus Continue(OpaqueEventHandlerCallRef& call, EventRef event)
{
    // Stops at the first status other than kEventNotHandledErr, errors included.
    // CallNextEventHandler runs this same function on the same call reference, so the position is
    // shared between the nested and the outer walk.
    while (call.next < call.chain.size()) {
        // The local pointer keeps the handler alive even if its proc removes itself.
        HandlerPtr handler = call.chain[call.next++];
        if (handler->removed || !handler->Wants(event->eventClass, event->eventKind))
            continue;
        const OSStatus status = handler->proc(&call, event, handler->userData);
        if (status != kEventNotHandledErr)
            return status;
    }
    if (!call.standardDone) {
        call.standardDone = true;
        OSStatus status = kEventNotHandledErr;
        if (call.target->application) {
            // An event that came from the loop goes on as the original loop event, with its SDL
            // data. One sent directly has none, so a loop event is built around it.
            if (call.loopEvent) {
                status = detail::SendToLoopHandlers(*call.loopEvent);
            } else {
                LoopEvent loop;
                loop.eventClass = event->eventClass;
                loop.eventKind = event->eventKind;
                loop.time = event->time;
                loop.carbon = HeldEvent(event);
                status = detail::SendToLoopHandlers(loop);
            }
        } else if (call.target->standard) {
            // Gets the same call reference. Since standardDone is already set, a
            // CallNextEventHandler from in here goes on to the parent.
            status = call.target->standard(&call, event, call.target->standardData);
        }
        if (status != kEventNotHandledErr)
            return status;
    }
    if (!call.parentDone) {
        call.parentDone = true;
        EventTargetRef parent = call.target->parent;
        if (parent && parent != RefOf(call.target.get()))
            return Dispatch(event, parent, call.loopEvent);
    }
    return kEventNotHandledErr;
}

// Handlers installed while this runs are not in the copied chain and first see the next event. The
// shared pointer in the call keeps the target alive if a handler disposes it.
OSStatus Dispatch(EventRef event, EventTargetRef target, const LoopEvent* loopEvent)
{
    if (!event || !target)
        return kEventParamErr;
    OpaqueEventHandlerCallRef call;
    {
        // The block ends before any handler runs. Handlers may install, remove or dispose, which
        // takes this same non-recursive mutex and would deadlock if it were still held.
        Registry& r = TheRegistry();
        std::lock_guard<std::mutex> hold(r.lock);
        call.target = Find(r, target);
        if (!call.target)
            return kEventParamErr;
        call.chain.assign(call.target->chain.rbegin(), call.target->chain.rend());
    }
    call.loopEvent = loopEvent;
    // The event stays alive while its handlers run, whatever they release.
    HeldEvent keep(event);
    return Continue(call, event);
}

// Takes the data before the size, the reverse of SetEventParameter. The status can be dropped,
// since callers here pass a live event and the address of a local.
void SetParameter(EventRef event, OSType name, OSType type, const void* data, UInt32 size)
{
    SetEventParameter(event, name, type, size, data);
}

// The KMOD masks cover the left and right keys alike. Left Shift with Caps Lock gives 0x0200 |
// 0x0400 = 0x0600.
UInt32 CarbonModifiers(Uint16 mod)
{
    UInt32 flags = 0;
    if (mod & KMOD_GUI)
        flags |= cmdKey;
    if (mod & KMOD_SHIFT)
        flags |= shiftKey;
    if (mod & KMOD_CAPS)
        flags |= alphaLock;
    if (mod & KMOD_ALT)
        flags |= optionKey;
    if (mod & KMOD_CTRL)
        flags |= controlKey;
    return flags;
}

// The 8-bit character a key types, as the Mac reports it: control keys by
// their Mac codes, letters in upper case with Shift or Caps Lock.
char CharacterOfKey(const SDL_Keysym& key)
{
    // Must come before the range check below: SDL's codes for the arrows, Home, End, the page keys
    // and keypad Enter lie far above 127 and would come out as 0.
    switch (key.sym) {
    case SDLK_KP_ENTER:
        return 3;
    case SDLK_LEFT:
        return 28;
    case SDLK_RIGHT:
        return 29;
    case SDLK_UP:
        return 30;
    case SDLK_DOWN:
        return 31;
    case SDLK_HOME:
        return 1;
    case SDLK_END:
        return 4;
    case SDLK_PAGEUP:
        return 11;
    case SDLK_PAGEDOWN:
        return 12;
    case SDLK_DELETE:
        return 127;
    case SDLK_BACKSPACE:
        return 8;
    default:
        break;
    }
    if (key.sym <= 0 || key.sym >= 128)
        return 0;
    char c = char(key.sym);
    // Shift and Caps Lock cancel out: 'a' with either one gives 'A', with both it stays 'a'.
    if (c >= 'a' && c <= 'z' && ((key.mod & KMOD_SHIFT) != 0) != ((key.mod & KMOD_CAPS) != 0))
        c = char(c - 'a' + 'A');
    return c;
}

UInt16 CarbonButton(Uint8 button)
{
    // SDL counts middle as 2 and right as 3, Carbon the other way round, so those two swap.
    // Further buttons keep their SDL number, such as 4 for the first extra one.
    switch (button) {
    case SDL_BUTTON_LEFT:
        return kEventMouseButtonPrimary;
    case SDL_BUTTON_RIGHT:
        return kEventMouseButtonSecondary;
    case SDL_BUTTON_MIDDLE:
        return kEventMouseButtonTertiary;
    default:
        return button;
    }
}

// Window coordinates to global ones, through the window's position.
HIPoint GlobalPoint(Uint32 windowID, float x, float y)
{
    // For a window at (100, 50), the point (40, 30) becomes (140, 80). Without SDL video, or with
    // an ID that names no window, the point is returned unchanged.
    HIPoint p{x, y};
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        if (SDL_Window* window = SDL_GetWindowFromID(windowID)) {
            int wx = 0, wy = 0;
            SDL_GetWindowPosition(window, &wx, &wy);
            p.x += float(wx);
            p.y += float(wy);
        }
    }
    return p;
}

} // namespace

// ---- events

EventRef RetainEvent(EventRef event)
{
    // Relaxed order is enough, because the caller already holds a reference and nothing is read on
    // the strength of the new count.
    if (event)
        event->refs.fetch_add(1, std::memory_order_relaxed);
    return event;
}

void ReleaseEvent(EventRef event)
{
    // fetch_sub gives the count before the decrement, so 1 means this was the last reference. The
    // acquire-release order makes other threads' writes to the event visible before it is deleted.
    if (event && event->refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete event;
}

// On success the caller owns the single reference and gives it up with ReleaseEvent. On a refused
// class the output is null, not left as it was.
OSStatus CreateEvent(const void*, UInt32 eventClass, UInt32 eventKind, double when, UInt32, EventRef* outEvent)
{
    if (!outEvent)
        return kEventParamErr;
    *outEvent = nullptr;
    if (eventClass == 0)
        return kEventParamErr;
    EventRef event = new OpaqueEventRef;
    event->eventClass = eventClass;
    event->eventKind = eventKind;
    event->time = when;
    *outEvent = event;
    return noErr;
}

EventRef CopyEvent(EventRef event)
{
    if (!event)
        return nullptr;
    // The copy starts with its own count of 1, whatever the source's count is, and later changes
    // to either event's parameters leave the other alone.
    EventRef copy = new OpaqueEventRef;
    copy->eventClass = event->eventClass;
    copy->eventKind = event->eventKind;
    copy->time = event->time;
    copy->parameters = event->parameters;
    return copy;
}

UInt32 GetEventRetainCount(EventRef event)
{
    return event ? event->refs.load(std::memory_order_relaxed) : 0;
}

UInt32 GetEventClass(EventRef event)
{
    return event ? event->eventClass : 0;
}

UInt32 GetEventKind(EventRef event)
{
    return event ? event->eventKind : 0;
}

double GetEventTime(EventRef event)
{
    return event ? event->time : 0;
}

OSStatus SetEventParameter(EventRef event, OSType name, OSType type, UInt32 size, const void* data)
{
    if (!event || (size > 0 && !data))
        return kEventParamErr;
    const UInt8* bytes = static_cast<const UInt8*>(data);
    // Copied before the old value is touched, so data may point into the bytes being replaced.
    // Size 0 with null data stores an empty value.
    std::vector<UInt8> value(bytes, bytes + size);
    if (OpaqueEventRef::Parameter* p = event->Find(name)) {
        p->type = type;
        p->bytes = std::move(value);
    } else {
        event->parameters.push_back({name, type, std::move(value)});
    }
    return noErr;
}

OSStatus GetEventParameter(EventRef event, OSType name, OSType desiredType, OSType* outActualType,
                           UInt32 bufferSize, UInt32* outActualSize, void* outData)
{
    // Clears every output that was passed, so a caller that ignores the status reads zeros and not
    // stale memory.
    auto fail = [&](OSStatus status) {
        if (outData && bufferSize > 0)
            std::memset(outData, 0, bufferSize);
        if (outActualSize)
            *outActualSize = 0;
        if (outActualType)
            *outActualType = 0;
        return status;
    };
    if (!event)
        return fail(kEventParamErr);
    const OpaqueEventRef::Parameter* p = event->Find(name);
    // A wrong type is reported just like a missing name, with no hint of the stored type.
    if (!p || p->type != desiredType)
        return fail(kEventParameterNotFoundErr);
    // The match is exact: for 4 stored bytes, buffers of 2 and of 8 both fail, and the whole
    // buffer is zeroed.
    if (outData && bufferSize != p->bytes.size())
        return fail(kEventParamErr);
    if (outActualType)
        *outActualType = p->type;
    if (outActualSize)
        *outActualSize = UInt32(p->bytes.size());
    if (outData && bufferSize > 0)
        std::memcpy(outData, p->bytes.data(), bufferSize);
    return noErr;
}

bool HasEventParameter(EventRef event, OSType name)
{
    return event && event->Find(name) != nullptr;
}

OSStatus RemoveEventParameter(EventRef event, OSType name)
{
    if (!event)
        return kEventParamErr;
    auto& list = event->parameters;
    auto it = std::find_if(list.begin(), list.end(), [&](const OpaqueEventRef::Parameter& p) { return p.name == name; });
    if (it == list.end())
        return kEventParameterNotFoundErr;
    list.erase(it);
    return noErr;
}

// ---- targets

EventTargetRef GetApplicationEventTarget()
{
    return RefOf(TheRegistry().application);
}

EventTargetRef GetWindowEventTarget(WindowRef window)
{
    return ObjectTarget(window);
}

EventTargetRef GetControlEventTarget(ControlRef control)
{
    return ObjectTarget(control);
}

EventTargetRef HIObjectGetEventTarget(HIObjectRef object)
{
    return ObjectTarget(object);
}

// Handlers of the target stay in the registry's handler map, so their references remain valid for
// RemoveEventHandler afterwards. A second call for the same object does nothing.
void DisposeObjectEventTarget(const void* object)
{
    std::shared_ptr<Target> gone;  // freed outside the lock, after any dispatch holding it ends
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> hold(r.lock);
    auto it = r.byObject.find(object);
    if (it == r.byObject.end())
        return;
    auto t = r.targets.find(it->second);
    if (t != r.targets.end()) {
        gone = t->second;
        r.targets.erase(t);
    }
    r.byObject.erase(it);
    // Other targets may still name this one as parent. A reference left there would make their
    // unhandled events end in kEventParamErr instead of kEventNotHandledErr.
    for (auto& entry : r.targets)
        if (entry.second->parent == RefOf(gone.get()))
            entry.second->parent = nullptr;
}

bool IsEventTargetValid(EventTargetRef target)
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> hold(r.lock);
    return Find(r, target) != nullptr;
}

// Null also comes back for a target that is gone; IsEventTargetValid tells that apart from the
// application.
const void* GetEventTargetObject(EventTargetRef target)
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> hold(r.lock);
    auto t = Find(r, target);
    return t ? t->object : nullptr;
}

// A target has one standard handler, so a second call replaces the first and a null proc takes it
// away. A dead target is ignored. On the application target Continue goes to the loop's handlers
// and does not use this proc.
void SetEventTargetStandardHandler(EventTargetRef target, EventTargetHandlerProc proc, void* userData)
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> hold(r.lock);
    if (auto t = Find(r, target)) {
        t->standard = proc;
        t->standardData = userData;
    }
}

void SetEventTargetParent(EventTargetRef target, EventTargetRef parent)
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> hold(r.lock);
    // A target named as its own parent gets none, since it would otherwise dispatch to itself
    // without end.
    if (auto t = Find(r, target))
        t->parent = parent == target ? nullptr : parent;
}

OSStatus InstallEventHandler(EventTargetRef target, EventTargetHandlerProc proc, UInt32 count,
                             const EventTypeSpec* types, void* userData, EventHandlerRef* outRef)
{
    if (outRef)
        *outRef = nullptr;
    if (!proc || (count > 0 && !types))
        return kEventParamErr;
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> hold(r.lock);
    auto t = Find(r, target);
    if (!t)
        return kEventParamErr;
    auto handler = std::make_shared<OpaqueEventHandlerRef>();
    handler->target = t;
    handler->proc = proc;
    handler->userData = userData;
    if (count > 0)
        handler->types.assign(types, types + count);
    // The chain and the handler map share ownership. The raw pointer given to the caller is a key
    // into that map, good until RemoveEventHandler.
    t->chain.push_back(handler);
    r.handlers[handler.get()] = handler;
    if (outRef)
        *outRef = handler.get();
    return noErr;
}

OSStatus AddEventTypesToHandler(EventHandlerRef handler, UInt32 count, const EventTypeSpec* types)
{
    if (count > 0 && !types)
        return kEventParamErr;
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> hold(r.lock);
    // Looks the pointer up by value first, so a removed handler is refused without being
    // dereferenced.
    if (!r.handlers.count(handler))
        return kEventParamErr;
    handler->types.insert(handler->types.end(), types, types + count);
    return noErr;
}

OSStatus RemoveEventTypesFromHandler(EventHandlerRef handler, UInt32 count, const EventTypeSpec* types)
{
    if (count > 0 && !types)
        return kEventParamErr;
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> hold(r.lock);
    if (!r.handlers.count(handler))
        return kEventParamErr;
    // Takes out one entry for each type given. A type that was added twice must be removed twice
    // before the handler stops wanting it; a type not in the list is skipped without an error.
    for (UInt32 i = 0; i < count; ++i) {
        auto& list = handler->types;
        auto it = std::find_if(list.begin(), list.end(), [&](const EventTypeSpec& t) {
            return t.eventClass == types[i].eventClass && t.eventKind == types[i].eventKind;
        });
        if (it != list.end())
            list.erase(it);
    }
    return noErr;
}

OSStatus RemoveEventHandler(EventHandlerRef handler)
{
    HandlerPtr gone;  // a running dispatch may still hold it
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> hold(r.lock);
    auto it = r.handlers.find(handler);
    if (it == r.handlers.end())
        return kEventParamErr;
    gone = it->second;
    r.handlers.erase(it);
    gone->removed = true;
    // Null when the target was disposed first; then there is no chain left to clean.
    if (auto t = gone->target.lock()) {
        auto& chain = t->chain;
        chain.erase(std::remove(chain.begin(), chain.end(), gone), chain.end());
    }
    return noErr;
}

OSStatus SendEventToEventTarget(EventRef event, EventTargetRef target)
{
    return Dispatch(event, target, nullptr);
}

// The call reference lives on Dispatch's stack, so it must not be kept after the handler returns.
// Handlers further down are matched against the event passed here.
OSStatus CallNextEventHandler(EventHandlerCallRef call, EventRef event)
{
    if (!call || !event)
        return kEventParamErr;
    return Continue(*call, event);
}

// ---- the queue

EventQueueRef GetMainEventQueue()
{
    // The address serves as the queue's identity; the number itself is not read.
    static int queue;
    return reinterpret_cast<EventQueueRef>(&queue);
}

EventQueueRef GetCurrentEventQueue()
{
    return GetMainEventQueue();
}

// The priority is not read. The loop event holds its own reference, so the caller may release the
// event after posting.
OSStatus PostEventToQueue(EventQueueRef queue, EventRef event, EventPriority)
{
    if (!event || queue != GetMainEventQueue())
        return kEventParamErr;
    LoopEvent loop;
    loop.eventClass = event->eventClass;
    loop.eventKind = event->eventKind;
    loop.time = event->time;
    loop.carbon = HeldEvent(event);
    return PostEvent(loop) ? noErr : kEventInternalErr;
}

// The created event's one reference passes to the loop event, so the result lives as long as that
// holds it. Class 0 cannot make an event and gives null.
EventRef GetLoopEventRef(LoopEvent& event)
{
    if (!event.carbon) {
        EventRef made = nullptr;
        if (CreateEvent(nullptr, event.eventClass, event.eventKind, event.time, 0, &made) == noErr)
            event.carbon.Adopt(made);
    }
    return event.carbon.Get();
}

// Null brings back the plain scancode. The release store pairs with the acquire load in
// AddSDLParameters, so whatever the mapper relies on is visible to the thread that calls it.
void SetKeyCodeMapper(KeyCodeMapper mapper)
{
    gKeyCodeMapper.store(mapper, std::memory_order_release);
}

// ---- the loop's side

OSStatus detail::DeliverLoopEvent(const LoopEvent& event)
{
    Registry& r = TheRegistry();
    EventTargetRef target = RefOf(r.application);
    if (EventRef carbon = event.carbon.Get()) {
        EventTargetRef post = nullptr;
        if (GetEventParameter(carbon, kEventParamPostTarget, typeEventTargetRef, nullptr, sizeof(post), nullptr,
                              &post) == noErr) {
            // The event is dropped here and does not fall back to the application, whose handlers
            // were not its destination.
            if (!IsEventTargetValid(post))
                return kEventNotHandledErr;  // its target went away while it was queued
            target = post;
        }
    }
    // With an empty application chain the event goes straight to the loop's handlers, and no event
    // object has to be made for it. The lock is held just for the check, as those handlers may
    // call back into the registry.
    if (target == RefOf(r.application)) {
        bool chainEmpty;
        {
            std::lock_guard<std::mutex> hold(r.lock);
            chainEmpty = r.application->chain.empty();
        }
        if (chainEmpty)
            return SendToLoopHandlers(event);
    }
    // The input is const and GetLoopEventRef may have to add an event to it. The copy must outlive
    // the dispatch, which keeps a pointer to it.
    LoopEvent copy = event;
    EventRef carbon = GetLoopEventRef(copy);
    if (!carbon)
        return SendToLoopHandlers(event);
    return Dispatch(carbon, target, &copy);
}

// SDL types without a case below still get an event, just without parameters. Each value is stored
// from a variable of the exact width readers must ask for: clicks, one byte in SDL, becomes four.
void detail::AddSDLParameters(LoopEvent& event)
{
    EventRef made = nullptr;
    if (CreateEvent(nullptr, event.eventClass, event.eventKind, event.time, 0, &made) != noErr)
        return;
    event.carbon.Adopt(made);
    const SDL_Event& sdl = event.sdl;
    switch (sdl.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const UInt32 modifiers = CarbonModifiers(sdl.key.keysym.mod);
        KeyCodeMapper mapper = gKeyCodeMapper.load(std::memory_order_acquire);
        const SInt32 mapped = mapper ? mapper(int(sdl.key.keysym.scancode)) : SInt32(sdl.key.keysym.scancode);
        // Any negative result means no Mac code and becomes 0xFFFFFFFF, so -1 and -5 look the same
        // to a reader.
        const UInt32 code = mapped < 0 ? 0xFFFFFFFFu : UInt32(mapped);
        const char character = CharacterOfKey(sdl.key.keysym);
        SetParameter(made, kEventParamKeyModifiers, typeUInt32, &modifiers, sizeof(modifiers));
        SetParameter(made, kEventParamKeyCode, typeUInt32, &code, sizeof(code));
        SetParameter(made, kEventParamKeyMacCharCodes, typeChar, &character, sizeof(character));
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const HIPoint where = GlobalPoint(sdl.button.windowID, float(sdl.button.x), float(sdl.button.y));
        const UInt16 button = CarbonButton(sdl.button.button);
        const UInt32 clicks = sdl.button.clicks;
        // SDL's mouse events carry no modifiers, so this takes the keyboard state at the time of
        // the call.
        const UInt32 modifiers = CarbonModifiers(SDL_GetModState());
        SetParameter(made, kEventParamMouseLocation, typeHIPoint, &where, sizeof(where));
        SetParameter(made, kEventParamMouseButton, typeMouseButton, &button, sizeof(button));
        SetParameter(made, kEventParamClickCount, typeUInt32, &clicks, sizeof(clicks));
        SetParameter(made, kEventParamKeyModifiers, typeUInt32, &modifiers, sizeof(modifiers));
        break;
    }
    case SDL_MOUSEMOTION: {
        const HIPoint where = GlobalPoint(sdl.motion.windowID, float(sdl.motion.x), float(sdl.motion.y));
        const HIPoint delta{float(sdl.motion.xrel), float(sdl.motion.yrel)};
        const UInt32 modifiers = CarbonModifiers(SDL_GetModState());
        SetParameter(made, kEventParamMouseLocation, typeHIPoint, &where, sizeof(where));
        SetParameter(made, kEventParamMouseDelta, typeHIPoint, &delta, sizeof(delta));
        SetParameter(made, kEventParamKeyModifiers, typeUInt32, &modifiers, sizeof(modifiers));
        break;
    }
    case SDL_MOUSEWHEEL: {
        int x = 0, y = 0;
        // The position is asked for now and not taken from the wheel event, then shifted by the
        // window's origin like the other mouse positions.
        SDL_GetMouseState(&x, &y);
        const HIPoint where = GlobalPoint(sdl.wheel.windowID, float(x), float(y));
        SInt32 delta = sdl.wheel.y;
        // SDL marks reversed scrolling here; undoing it turns a y of -3 into 3.
        if (sdl.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
            delta = -delta;
        const UInt32 modifiers = CarbonModifiers(SDL_GetModState());
        SetParameter(made, kEventParamMouseLocation, typeHIPoint, &where, sizeof(where));
        SetParameter(made, kEventParamMouseWheelDelta, typeSInt32, &delta, sizeof(delta));
        SetParameter(made, kEventParamKeyModifiers, typeUInt32, &modifiers, sizeof(modifiers));
        break;
    }
    default:
        break;
    }
}

} // namespace host::events
