/*
 * Turns SDL joystick and controller events into device and value callbacks that run on a
 * HIDRunLoop. Watch receives each event on the thread that adds it to SDL's queue, takes SDL's
 * joystick lock and then gLock, and Dispatch offers it to the open managers. A manager with an
 * interest posts a closure to its loop, and the thread running that loop makes the callback with
 * neither lock held by this code. Matches, callbacks and the loop should be set before
 * HIDManagerOpen, which reports the devices already present. HIDDevice pointers given to callbacks
 * last until HIDManagerRelease.
 */
#include "host/hid/HIDManager.h"

#include "host/hid/HIDDevices.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace host::hid {

// A queue of work that other threads may fill. The count starts at one for the creating thread's
// LoopHolder; each scheduled manager adds its own.
struct HIDRunLoop {
    std::mutex lock;
    std::condition_variable wake;
    std::deque<std::function<void()>> work;
    bool stop = false;
    std::atomic<int> references{1};
};

// One SDL device as one manager sees it. The object outlives unplugging and closing, with attached
// turned false, because queued callbacks and clients still hold its address.
struct HIDDevice {
    HIDManager* manager = nullptr;
    SDL_JoystickID id = -1;
    SDL_Joystick* joystick = nullptr;
    SDL_GameController* controller = nullptr;
    int32_t vendorID = 0;
    int32_t productID = 0;
    int32_t usage = 0;
    int32_t location = 0;
    int axes = 0;
    int buttons = 0;
    int hats = 0;
    bool attached = false;
};

struct HIDManager {
    std::vector<HIDMatch> matches;
    HIDDeviceCallback matched = nullptr;
    void* matchedContext = nullptr;
    HIDDeviceCallback removed = nullptr;
    void* removedContext = nullptr;
    HIDValueCallback value = nullptr;
    void* valueContext = nullptr;
    // A counted reference, so the loop outlives the thread that created it for as long as the
    // manager is scheduled on it.
    HIDRunLoop* loop = nullptr;
    bool open = false;
    std::vector<std::unique_ptr<HIDDevice>> devices;
};

namespace {

// Guards the open managers and their device lists. Taken after SDL's
// joystick lock, never before it.
// Recursive: opening a device inside the watch can report events at once.
// Both live as long as the process: a pad thread's run loop can still reach
// them while static objects are destroyed at exit.
std::recursive_mutex& gLock = *new std::recursive_mutex;
// Managers between open and close, not owned. HIDManagerClose takes an entry out before the
// manager is freed.
std::vector<HIDManager*>& gOpen = *new std::vector<HIDManager*>;

// Gives up the thread's own reference when the thread ends; the loop is deleted then unless
// someone else retained it.
struct LoopHolder {
    HIDRunLoop* loop = nullptr;
    ~LoopHolder()
    {
        if (loop)
            HIDRunLoopRelease(loop);
    }
};
thread_local LoopHolder tLoop;

void Post(HIDRunLoop* loop, std::function<void()> work)
{
    {
        std::lock_guard<std::mutex> guard(loop->lock);
        loop->work.push_back(std::move(work));
    }
    // Waking after the lock is released spares the woken thread from blocking on it at once.
    loop->wake.notify_one();
}

uint64_t Now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    // Nanoseconds on the monotonic clock. The seconds are widened before multiplying, so 2 s and 5
    // ns give 2000000005 even where time_t is narrow.
    return uint64_t(t.tv_sec) * 1000000000u + uint64_t(t.tv_nsec);
}

// The comparison is exact, with no wildcard, so an empty match list lets no device in.
bool Matches(const HIDManager& m, int32_t page, int32_t usage)
{
    for (const HIDMatch& match : m.matches)
        if (match.usagePage == uint32_t(page) && match.usage == uint32_t(usage))
            return true;
    return false;
}

// Detached entries are skipped: they stay in the list with their old id but must receive no more
// events.
HIDDevice* FindAttached(HIDManager& m, SDL_JoystickID id)
{
    for (auto& d : m.devices)
        if (d->attached && d->id == id)
            return d.get();
    return nullptr;
}

void PostMatched(HIDManager& m, HIDDevice* device)
{
    if (!m.matched || !m.loop)
        return;
    // Callback and context are copied now, so a later registration does not alter a call already
    // queued.
    HIDDeviceCallback callback = m.matched;
    void* context = m.matchedContext;
    HIDManager* sender = &m;
    Post(m.loop, [=] { callback(context, 0, sender, device); });
}

// Opens the device at an SDL index for the manager; called with SDL's
// joystick lock and gLock held.
void AddDevice(HIDManager& m, int index)
{
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
    // A device may turn up both in the scan of HIDManagerOpen and in an added event; this keeps it
    // to one entry and one callback.
    if (id < 0 || FindAttached(m, id))
        return;
    const bool standard = SDL_IsGameController(index) == SDL_TRUE;
    // A device can be of SDL's controller type and yet have no mapping. It still counts as a game
    // pad, usage 5, but keeps its own ids and raw element counts.
    const int32_t usage = standard || SDL_JoystickGetDeviceType(index) == SDL_JOYSTICK_TYPE_GAMECONTROLLER ? 5 : 4;
    if (!Matches(m, 1, usage))
        return;
    auto device = std::make_unique<HIDDevice>();
    device->manager = &m;
    device->controller = standard ? SDL_GameControllerOpen(index) : nullptr;
    device->joystick = device->controller ? SDL_GameControllerGetJoystick(device->controller) : SDL_JoystickOpen(index);
    if (!device->joystick)
        return;
    device->id = SDL_JoystickInstanceID(device->joystick);
    device->usage = usage;
    device->vendorID = standard ? kSyntheticControllerVendorID : SDL_JoystickGetDeviceVendor(index);
    device->productID = standard ? kSyntheticControllerProductID : SDL_JoystickGetDeviceProduct(index);
    // SDL instance ids start at 0, and 0 must stand for no location, so id 0 becomes location 1.
    device->location = int32_t(device->id) + 1;
    if (standard) {
        // The hat count stays 0, because the standard layout reports the directional pad as
        // buttons.
        device->axes = kSyntheticControllerAxes;
        device->buttons = kSyntheticControllerButtons;
    } else {
        device->axes = std::max(0, SDL_JoystickNumAxes(device->joystick));
        device->buttons = std::max(0, SDL_JoystickNumButtons(device->joystick));
        device->hats = std::max(0, SDL_JoystickNumHats(device->joystick));
    }
    device->attached = true;
    // Taken before the move empties the pointer. The address stays good as the vector grows, since
    // the vector holds pointers and not the devices themselves.
    HIDDevice* raw = device.get();
    m.devices.push_back(std::move(device));
    PostMatched(m, raw);
}

// A controller handle owns the joystick obtained from it, so just one of the two is closed.
// Clearing both makes a second close harmless, as when a manager is closed, opened and closed
// again.
void CloseHandles(HIDDevice& d)
{
    if (d.controller)
        SDL_GameControllerClose(d.controller);
    else if (d.joystick)
        SDL_JoystickClose(d.joystick);
    d.controller = nullptr;
    d.joystick = nullptr;
}

void PostValue(HIDManager& m, HIDDevice* device, int32_t page, int32_t usage, uint32_t cookie, int32_t integer)
{
    if (!m.value || !m.loop)
        return;
    // Stamped when the event arrives, not when the loop gets to it. The closure owns the value, so
    // the pointer handed to the callback is good for that call alone.
    const HIDValue value{device, page, usage, cookie, integer, Now()};
    HIDValueCallback callback = m.value;
    void* context = m.valueContext;
    HIDManager* sender = &m;
    Post(m.loop, [=] { callback(context, 0, sender, &value); });
}

SDL_JoystickID EventDevice(const SDL_Event& e)
{
    switch (e.type) {
    case SDL_CONTROLLERAXISMOTION: return e.caxis.which;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: return e.cbutton.which;
    case SDL_JOYAXISMOTION: return e.jaxis.which;
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP: return e.jbutton.which;
    case SDL_JOYHATMOTION: return e.jhat.which;
    default: return -1;
    }
}

bool InDeviceList(SDL_JoystickID id)
{
    const int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) == id)
            return true;
    return false;
}

void Dispatch(const SDL_Event& e)
{
    // SDL recentres a leaving device's controls after it left its list; a
    // pad that is unplugged keeps its last values.
    const bool device = e.type == SDL_JOYDEVICEADDED || e.type == SDL_JOYDEVICEREMOVED;
    // Added and removed events skip the check: a removed device has already left SDL's list, and
    // its event must still get through.
    if (!device && !InDeviceList(EventDevice(e)))
        return;
    for (HIDManager* m : gOpen) {
        switch (e.type) {
        // For an added device SDL puts a device index in which; for a removed one it is the
        // instance id.
        case SDL_JOYDEVICEADDED: AddDevice(*m, e.jdevice.which); break;
        case SDL_JOYDEVICEREMOVED:
            if (HIDDevice* d = FindAttached(*m, e.jdevice.which)) {
                d->attached = false;
                if (m->removed && m->loop) {
                    HIDDeviceCallback callback = m->removed;
                    void* context = m->removedContext;
                    Post(m->loop, [=] { callback(context, 0, m, d); });
                }
            }
            break;
        case SDL_CONTROLLERAXISMOTION:
            // SDL reports a mapped pad's motion twice, as controller and as raw joystick events.
            // Testing d->controller here and its absence in the joystick cases lets one of them
            // through.
            if (HIDDevice* d = FindAttached(*m, e.caxis.which); d && d->controller && e.caxis.axis < d->axes)
                PostValue(*m, d, 1, 0x30 + e.caxis.axis, uint32_t(e.caxis.axis) + 1, e.caxis.value);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            // Cookies run on from the axes, starting at 1: button 14 of a pad has usage 15 and
            // cookie 6 + 14 + 1 = 21. Buttons beyond the fifteen of the layout are dropped.
            if (HIDDevice* d = FindAttached(*m, e.cbutton.which); d && d->controller && e.cbutton.button < d->buttons)
                PostValue(*m, d, 9, e.cbutton.button + 1, uint32_t(d->axes + e.cbutton.button) + 1,
                          e.cbutton.state == SDL_PRESSED ? 1 : 0);
            break;
        case SDL_JOYAXISMOTION:
            // Axes from the seventh on share usage 0x36 and differ by cookie alone: axis 7 gives
            // usage 0x36, cookie 8.
            if (HIDDevice* d = FindAttached(*m, e.jaxis.which); d && !d->controller && e.jaxis.axis < d->axes)
                PostValue(*m, d, 1, e.jaxis.axis < 6 ? 0x30 + e.jaxis.axis : 0x36, uint32_t(e.jaxis.axis) + 1,
                          e.jaxis.value);
            break;
        case SDL_JOYBUTTONDOWN:
        case SDL_JOYBUTTONUP:
            if (HIDDevice* d = FindAttached(*m, e.jbutton.which); d && !d->controller && e.jbutton.button < d->buttons)
                PostValue(*m, d, 9, e.jbutton.button + 1, uint32_t(d->axes + e.jbutton.button) + 1,
                          e.jbutton.state == SDL_PRESSED ? 1 : 0);
            break;
        case SDL_JOYHATMOTION:
            // Hats follow axes and buttons: with 7 axes and 3 buttons, the first hat has cookie
            // 11.
            if (HIDDevice* d = FindAttached(*m, e.jhat.which); d && !d->controller && e.jhat.hat < d->hats)
                PostValue(*m, d, 1, 0x39, uint32_t(d->axes + d->buttons + e.jhat.hat) + 1,
                          HIDHatValueFromSDL(e.jhat.value));
            break;
        default: break;
        }
    }
}

int SDLCALL Watch(void*, SDL_Event* event)
{
    switch (event->type) {
    case SDL_JOYDEVICEADDED:
    case SDL_JOYDEVICEREMOVED:
    case SDL_CONTROLLERAXISMOTION:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
    case SDL_JOYAXISMOTION:
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
    case SDL_JOYHATMOTION: {
        // SDL may already hold its joystick lock when it calls a watcher, so that lock has to come
        // before gLock here and wherever both are taken.
        SDL_LockJoysticks();
        {
            std::lock_guard<std::recursive_mutex> guard(gLock);
            Dispatch(*event);
        }
        SDL_UnlockJoysticks();
        break;
    }
    default: break;
    }
    return 1;
}

} // namespace

// Creates the calling thread's loop on first use. The result is borrowed; whoever keeps it beyond
// the life of this thread must retain it.
HIDRunLoop* HIDRunLoopGetCurrent()
{
    if (!tLoop.loop)
        tLoop.loop = new HIDRunLoop;
    return tLoop.loop;
}

void HIDRunLoopRetain(HIDRunLoop* loop)
{
    if (loop)
        loop->references.fetch_add(1);
}

void HIDRunLoopRelease(HIDRunLoop* loop)
{
    // fetch_sub returns the count before the decrement, so 1 means this was the last reference.
    if (loop && loop->references.fetch_sub(1) == 1)
        delete loop;
}

// Runs work in posting order until stopped. A stop goes ahead of queued work, which stays for the
// next run.
void HIDRunLoopRun(HIDRunLoop* loop)
{
    if (!loop)
        return;
    for (;;) {
        std::function<void()> work;
        {
            std::unique_lock<std::mutex> guard(loop->lock);
            loop->wake.wait(guard, [loop] { return loop->stop || !loop->work.empty(); });
            if (loop->stop) {
                // Clearing the flag makes one stop end one run. A stop made before the run starts
                // is not lost: that run returns at once.
                loop->stop = false;
                return;
            }
            work = std::move(loop->work.front());
            loop->work.pop_front();
        }
        // The lock is free here, so the work may post to this loop or stop it.
        work();
    }
}

size_t HIDRunLoopRunPending(HIDRunLoop* loop)
{
    if (!loop)
        return 0;
    std::deque<std::function<void()>> work;
    {
        std::lock_guard<std::mutex> guard(loop->lock);
        // Taking the whole queue at once means that work posted by these callbacks waits for the
        // next call, so the loop here is bound to end. The stop flag is not looked at.
        work.swap(loop->work);
    }
    for (auto& w : work)
        w();
    return work.size();
}

// The call is queued even when made on the loop's own thread, so the argument must stay valid
// until the loop reaches it.
void HIDRunLoopPerform(HIDRunLoop* loop, void (*function)(void*), void* argument)
{
    if (loop && function)
        Post(loop, [=] { function(argument); });
}

void HIDRunLoopStop(HIDRunLoop* loop)
{
    if (!loop)
        return;
    {
        std::lock_guard<std::mutex> guard(loop->lock);
        // Set under the lock so that a runner cannot miss it between testing its condition and
        // going to sleep.
        loop->stop = true;
    }
    loop->wake.notify_all();
}

HIDManager* HIDManagerCreate()
{
    // Pads report whichever window has the focus, as HID devices do. Set
    // here, on the creating thread, where SDL's hints are safe to change.
    SDL_SetHintWithPriority(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1", SDL_HINT_DEFAULT);
    return new HIDManager;
}

void HIDManagerSetDeviceMatchingMultiple(HIDManager* m, const HIDMatch* matches, size_t count)
{
    if (!m)
        return;
    std::lock_guard<std::recursive_mutex> guard(gLock);
    // Null matches give an empty list. Devices already in the manager are not tested again.
    m->matches.assign(matches, matches + (matches ? count : 0));
}

void HIDManagerRegisterDeviceMatchingCallback(HIDManager* m, HIDDeviceCallback callback, void* context)
{
    if (!m)
        return;
    // Devices already reported are not reported again to a new callback, so it belongs before
    // HIDManagerOpen.
    std::lock_guard<std::recursive_mutex> guard(gLock);
    m->matched = callback;
    m->matchedContext = context;
}

void HIDManagerRegisterDeviceRemovalCallback(HIDManager* m, HIDDeviceCallback callback, void* context)
{
    if (!m)
        return;
    std::lock_guard<std::recursive_mutex> guard(gLock);
    m->removed = callback;
    m->removedContext = context;
}

void HIDManagerRegisterInputValueCallback(HIDManager* m, HIDValueCallback callback, void* context)
{
    if (!m)
        return;
    std::lock_guard<std::recursive_mutex> guard(gLock);
    m->value = callback;
    m->valueContext = context;
}

void HIDManagerScheduleWithRunLoop(HIDManager* m, HIDRunLoop* loop)
{
    if (!m)
        return;
    std::lock_guard<std::recursive_mutex> guard(gLock);
    // Retaining first matters when the same loop is set again: releasing first could drop its last
    // reference. A null loop unschedules the manager.
    HIDRunLoopRetain(loop);
    HIDRunLoopRelease(m->loop);
    m->loop = loop;
}

int32_t HIDManagerOpen(HIDManager* m)
{
    if (!m || !m->loop)
        return kIOReturnBadArgument;
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0 && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        return kIOReturnUnsupported;
    // SDL forgets its watchers when its event loop stops, so it is set anew.
    SDL_DelEventWatch(Watch, nullptr);
    SDL_AddEventWatch(Watch, nullptr);
    // Held over both the registration and the scan, so no event is dispatched in between. The
    // manager joins gOpen first because opening a device can report events at once.
    SDL_LockJoysticks();
    {
        std::lock_guard<std::recursive_mutex> guard(gLock);
        if (!m->open) {
            m->open = true;
            gOpen.push_back(m);
            const int count = SDL_NumJoysticks();
            for (int i = 0; i < count; ++i)
                AddDevice(*m, i);
        }
    }
    SDL_UnlockJoysticks();
    return 0;
}

// Posts no removal callbacks. The device objects stay in the list as detached, so their addresses
// hold until release; closing twice does nothing more.
void HIDManagerClose(HIDManager* m)
{
    if (!m)
        return;
    SDL_LockJoysticks();
    {
        std::lock_guard<std::recursive_mutex> guard(gLock);
        if (m->open) {
            m->open = false;
            gOpen.erase(std::remove(gOpen.begin(), gOpen.end(), m), gOpen.end());
            for (auto& d : m->devices) {
                CloseHandles(*d);
                d->attached = false;
            }
        }
    }
    SDL_UnlockJoysticks();
}

void HIDManagerRelease(HIDManager* m)
{
    if (!m)
        return;
    // Closing takes the manager out of gOpen under the locks, so Watch can no longer reach it when
    // it is deleted. Its HIDDevice objects go with it.
    HIDManagerClose(m);
    HIDRunLoopRelease(m->loop);
    delete m;
}

// Needs no lock, as these fields are set before the device is reported and do not change
// afterwards. An unknown key returns false and leaves out untouched.
bool HIDDeviceGetIntProperty(const HIDDevice* d, const char* key, int32_t* out)
{
    if (!d || !key || !out)
        return false;
    int32_t value = 0;
    if (std::strcmp(key, "VendorID") == 0)
        value = d->vendorID;
    else if (std::strcmp(key, "ProductID") == 0)
        value = d->productID;
    else if (std::strcmp(key, "LocationID") == 0)
        value = d->location;
    else if (std::strcmp(key, "PrimaryUsage") == 0)
        value = d->usage;
    else if (std::strcmp(key, "PrimaryUsagePage") == 0)
        value = 1;
    else
        return false;
    *out = value;
    return true;
}

bool HIDDeviceIsAttached(const HIDDevice* d)
{
    if (!d)
        return false;
    // An SDL event can clear the flag on another thread, hence the lock.
    std::lock_guard<std::recursive_mutex> guard(gLock);
    return d->attached;
}

uintptr_t HIDServiceMatchingLocation(int32_t location)
{
    if (location <= 0)
        return 0;
    SDL_LockJoysticks();
    uintptr_t service = 0;
    const int count = SDL_NumJoysticks();
    // Location 5 is present when SDL lists instance id 4. The location itself then serves as the
    // service, and 0 means the device is gone.
    for (int i = 0; i < count && !service; ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) == location - 1)
            service = uintptr_t(location);
    SDL_UnlockJoysticks();
    return service;
}

} // namespace host::hid
