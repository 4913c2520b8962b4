#include "platform/foundation/system/CMsgBroadcaster.h"

#include <algorithm>

CMsgListener::CMsgListener() = default;

CMsgListener::~CMsgListener()
{
    // RemoveListener edits our list, so work from a copy.
    const std::list<CMsgBroadcaster*> attached = fBroadcasters;
    for (CMsgBroadcaster* broadcaster : attached)
        broadcaster->RemoveListener(this);
    fBroadcasters.clear();
}

void CMsgListener::AddBroadcaster(CMsgBroadcaster* broadcaster)
{
    if (broadcaster)
        broadcaster->AddListener(this);
}

void CMsgListener::RemoveBroadcaster(CMsgBroadcaster* broadcaster)
{
    if (broadcaster)
        broadcaster->RemoveListener(this);
}

CMsgBroadcaster::CMsgBroadcaster() = default;

CMsgBroadcaster::~CMsgBroadcaster()
{
    // The goodbye runs as a broadcast of its own, nested in any broadcast
    // in progress; listeners drop their pointers to us.
    BroadcastMessage(kMsgBroadcasterDied, this);
    bool* const enclosing = fDestroyedMark;
    for (CMsgListener* listener : fListeners)
        listener->fBroadcasters.remove(this);
    if (enclosing)
        *enclosing = true;
    fListeners.clear();
}

void CMsgBroadcaster::AddListener(CMsgListener* listener)
{
    if (!listener)
        return;
    fListeners.push_back(listener);
    ++fChangeCount;
    listener->fBroadcasters.push_back(this);
}

void CMsgBroadcaster::RemoveListener(CMsgListener* listener)
{
    if (!listener)
        return;
    fListeners.remove(listener);
    ++fChangeCount;
    listener->fBroadcasters.remove(this);
}

void CMsgBroadcaster::BroadcastMessage(UInt32 message, void* parameter)
{
    if (!fBroadcasting)
        return;

    bool destroyed = false;
    bool* const outer = fDestroyedMark;
    fDestroyedMark = &destroyed;
    UInt32 changes = fChangeCount;

    std::list<CMsgListener*> pending = fListeners;
    std::list<CMsgListener*> done;
    while (!pending.empty()) {
        CMsgListener* listener = pending.front();
        pending.pop_front();
        done.push_back(listener);
        if (listener->IsListening())
            listener->ListenToMessage(message, parameter);

        if (destroyed) {
            // The broadcaster is gone: touch nothing of it, and end every
            // enclosing broadcast on it as well.
            if (outer)
                *outer = true;
            return;
        }
        if (fChangeCount != changes) {
            // Each delivered attachment uses up the first entry of its listener.
            changes = fChangeCount;
            pending = fListeners;
            for (CMsgListener* heard : done) {
                auto at = std::find(pending.begin(), pending.end(), heard);
                if (at != pending.end())
                    pending.erase(at);
            }
        }
    }
    fDestroyedMark = outer;
}
