/*
 * Provides the multimedia timer calls on top of the host event loop's timers. timeSetEvent fills a
 * slot in a shared table and installs a host timer that carries the slot's id. FireTimer looks the
 * id up again at each firing, then calls the callback or sets the event, and timeKillEvent removes
 * the timer and frees the slot. One lock guards the table, and it is released before user code
 * runs.
 */
#include "Pellum/Win32Time.h"

#include "Pellum/CHEvent.h"
#include "host/events/EventLoop.h"
#include "platform/foundation/threads/CTimerTask.h"

#include <mutex>
#include <new>
#include <vector>

namespace {

// Ids are slot numbers offset past the error results.
constexpr UINT kFirstTimerId = 16;

enum : UInt32 { kCallFunction = 0, kSetEvent = 16 };

struct TimerRecord {
    LPTIMECALLBACK callback = nullptr; // or the event handle
    DWORD_PTR user = 0;
    UInt32 kind = kCallFunction;
    host::events::TimerId timer = 0;
    bool oneShot = false;
    bool active = false;
};

struct TimerTable {
    std::mutex lock;
    std::vector<TimerRecord> records; // by slot
    // The slot freed last is taken first, so a killed timer's id is the next one handed out.
    std::vector<size_t> freeSlots;    // newest last
};

TimerTable& Timers()
{
    // Never deleted, so the table is still usable while static objects are destroyed at exit.
    static TimerTable* table = new TimerTable;
    return *table;
}

// The caller must hold the lock, and the pointer holds only until records grows.
TimerRecord* RecordOf(TimerTable& table, UINT id)
{
    if (id < kFirstTimerId || id - kFirstTimerId >= table.records.size())
        return nullptr;
    TimerRecord* record = &table.records[id - kFirstTimerId];
    return record->active ? record : nullptr;
}

void FireTimer(host::events::TimerId timer, void* userData)
{
    UINT id = static_cast<UINT>(reinterpret_cast<uintptr_t>(userData));
    TimerTable& table = Timers();
    TimerRecord fired;
    {
        std::lock_guard<std::mutex> guard(table.lock);
        TimerRecord* record = RecordOf(table, id);
        // Ids are reused, so the host timer must match as well; a late firing of a killed timer
        // would otherwise reach the slot's new owner.
        if (!record || record->timer != timer)
            return;
        fired = *record;
    }
    if (IsAppSuspended() && GetPauseTimersOnSuspend()) {
        // A periodic timer loses this firing; a one-shot one tries again later.
        if (fired.oneShot)
            host::events::SetTimerNextFireTime(timer, 1.0);
        return;
    }
    // Called unlocked: the callback may set or kill timers itself.
    if (fired.kind == kSetEvent)
        SetEvent(reinterpret_cast<HANDLE>(fired.callback));
    else if (fired.callback)
        fired.callback(id, 0, fired.user, 0, 0);
}

} // namespace

MMRESULT timeSetEvent(UINT delay, UINT, LPTIMECALLBACK callback, DWORD_PTR user, UINT flags)
{
    UINT type = flags & 0x30u;
    if (type == TIME_CALLBACK_EVENT_PULSE)
        return MMSYSERR_INVALFLAG;
    TimerTable& table = Timers();
    std::lock_guard<std::mutex> guard(table.lock);
    size_t slot;
    if (!table.freeSlots.empty()) {
        slot = table.freeSlots.back();
        table.freeSlots.pop_back();
    } else {
        try {
            table.records.emplace_back();
        } catch (const std::bad_alloc&) {
            return MMSYSERR_NOMEM;
        }
        slot = table.records.size() - 1;
    }
    // Taken only after emplace_back, which may move the records.
    TimerRecord& record = table.records[slot];
    record = TimerRecord{};
    record.callback = callback;
    record.user = user;
    record.kind = type == TIME_CALLBACK_EVENT_SET ? kSetEvent : kCallFunction;
    record.oneShot = !(flags & TIME_PERIODIC);
    UINT id = static_cast<UINT>(slot) + kFirstTimerId;
    // Milliseconds to seconds: a delay of 100 gives 0.1. A periodic delay of 0 first fires at
    // once, then every 0.001.
    double seconds = delay * 0.001;
    // A periodic timer needs a positive interval, or it would be one-shot.
    double interval = record.oneShot ? 0.0 : (delay ? seconds : 0.001);
    host::events::TimerId timer = 0;
    if (host::events::InstallTimer(seconds, interval, &FireTimer, reinterpret_cast<void*>(uintptr_t(id)), &timer) !=
        noErr) {
        // The record is not yet active here, so the slot can go straight back.
        table.freeSlots.push_back(slot);
        return MMSYSERR_ERROR;
    }
    // Still under the lock FireTimer takes, so a firing cannot see the record before its timer is
    // stored.
    record.timer = timer;
    record.active = true;
    return id;
}

MMRESULT timeKillEvent(UINT id)
{
    TimerTable& table = Timers();
    std::lock_guard<std::mutex> guard(table.lock);
    TimerRecord* record = RecordOf(table, id);
    if (!record)
        return TIMERR_NOCANDO;
    host::events::RemoveTimer(record->timer);
    *record = TimerRecord{};
    table.freeSlots.push_back(id - kFirstTimerId);
    return TIMERR_NOERROR;
}
