/*
 * Keeps the links, head and tail of caller-owned elements consistent under one process-wide lock,
 * allocating nothing.
 */
#include "host/sound/OSQueue.h"

#include <mutex>

namespace {

std::mutex& QueueLock()
{
    static std::mutex lock;
    return lock;
}

} // namespace

void Enqueue(QElem* element, QHdr* header)
{
    if (!element || !header) return;
    std::lock_guard<std::mutex> held(QueueLock());
    // The new element ends the list, so a stale link here would lead a later walk past the tail.
    element->qLink = nullptr;
    if (header->qTail)
        header->qTail->qLink = element;
    else
        header->qHead = element;
    header->qTail = element;
}

OSErr Dequeue(QElem* element, QHdr* header)
{
    if (!element || !header) return qErr;
    std::lock_guard<std::mutex> held(QueueLock());
    QElem* previous = nullptr;
    for (QElem* e = header->qHead; e; previous = e, e = e->qLink) {
        if (e != element) continue;
        if (previous)
            previous->qLink = e->qLink;
        else
            header->qHead = e->qLink;
        // For a sole element previous is null, which leaves head and tail both null.
        if (header->qTail == e) header->qTail = previous;
        e->qLink = nullptr;
        return noErr;
    }
    return qErr;
}
