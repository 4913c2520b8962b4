#pragma once

// Waiting for an HTTP request on the thread that started it: the waiter
// listens to the client and stays pending until completion or failure.

#include "platform/foundation/network/CClientHTTP.h"
#include "platform/foundation/system/CMutex.h"

class CSynchronousWait : public CMsgListener {
public:
    CSynchronousWait();
    ~CSynchronousWait() override;

    // 'htst' 5 ends the wait with result 0; 'htcm' with the status code and
    // the body; every other message leaves it pending.
    void ListenToMessage(UInt32 message, void* parameter) override;
    bool IsPending() const { return fLock.IsLocked(); }
    // Pumps events while pending, then appends the body and returns the result.
    SInt32 Wait(CData& body);
    // Pumps events while pending.
    void PumpWhilePending();
    SInt32 GetResult() const { return fResult; }
    // The completion; the waiter keeps its own references to body and fields.
    const HTTPResponse& GetCompletion() const { return fCompletion; }

private:
    void Finish();

    CMutex fLock{kMutexRecursive, true};
    SInt32 fResult = 0;
    CData fBody;
    HTTPResponse fCompletion;
};
