#pragma once

// Singly linked element queues whose insert and remove are safe against
// another thread doing the same.

#include "host/cf/MacTypes.h"

struct QElem {
    QElem* qLink;
    SInt16 qType;
};

struct QHdr {
    SInt16 qFlags;
    QElem* qHead;
    QElem* qTail;
};

enum : OSErr { qErr = -1 };

// Appends the element at the tail.
void Enqueue(QElem* element, QHdr* header);
// Unlinks the element; qErr when it is not in the queue.
OSErr Dequeue(QElem* element, QHdr* header);
