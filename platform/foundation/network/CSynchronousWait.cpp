/*
 * Blocks a caller until an HTTP request has ended, by pumping events on the calling thread while a
 * mutex serves as the pending flag. The constructor locks it, the client's messages reach
 * ListenToMessage during the pumping, and Finish unlocks it. The two client functions at the end
 * add a waiter before they start the request, then turn its result into a status where 0 means
 * success.
 */
#include "platform/foundation/network/CSynchronousWait.h"

#include "platform/foundation/threads/PumpEvents.h"

CSynchronousWait::CSynchronousWait()
{
    fLock.Lock();
}

CSynchronousWait::~CSynchronousWait()
{
    if (fCompletion.body)
        CFRelease(fCompletion.body);
    if (fCompletion.headerFields)
        CFRelease(fCompletion.headerFields);
    Finish();
}

void CSynchronousWait::Finish()
{
    if (fLock.IsLocked())
        fLock.Unlock();
}

void CSynchronousWait::ListenToMessage(UInt32 message, void* parameter)
{
    // The first ending wins: a message that comes after Finish changes neither the result nor the
    // references held.
    if (!IsPending())
        return;
    if (message == kMsgHTTPStatus) {
        const auto* status = static_cast<const HTTPStatusMessage*>(parameter);
        if (status->status != kHTTPStatusUnexpectedDisconnect)
            return;
        fCompletion.statusCode = 0;
        fResult = status->value;
        Finish();
    } else if (message == kMsgHTTPComplete) {
        const auto* response = static_cast<const HTTPResponse*>(parameter);
        fCompletion = *response;
        if (fCompletion.body) {
            // This is the waiter's own reference, which the destructor gives back.
            CFRetain(fCompletion.body);
            fBody.Append(UInt32(CFDataGetLength(fCompletion.body)), CFDataGetBytePtr(fCompletion.body));
        }
        if (fCompletion.headerFields)
            CFRetain(fCompletion.headerFields);
        fResult = response->statusCode;
        Finish();
    }
}

void CSynchronousWait::PumpWhilePending()
{
    // Each pump lets the client's timers run for a few milliseconds.
    while (IsPending())
        PumpEvents(kPumpAll, 0, 0.01, kNoThreadID, 0);
}

SInt32 CSynchronousWait::Wait(CData& body)
{
    PumpWhilePending();
    if (fBody.GetSize())
        body.Append(fBody.GetSize(), fBody.GetPtr());
    return fResult;
}

namespace {

// A result of 200 gives 0 and 404 stays 404, while 0, the mark of a lost connection, becomes -1 so
// that it cannot pass for success.
SInt32 Outcome(SInt32 result)
{
    if (result == 200)
        return 0;
    return result == 0 ? -1 : result;
}

} // namespace

SInt32 CClientHTTP::SendAndWait(CClientHTTP* client, const CString& url, HTTPResponse& response, SInt32 mode)
{
    CSynchronousWait waiter;
    client->AddListener(&waiter);
    const SInt32 status = client->GetURL(url, mode);
    if (status != 0)
        return status;
    waiter.PumpWhilePending();
    response = waiter.GetCompletion();
    // The caller owns these references and must release them; the waiter drops its own on return.
    if (response.body)
        CFRetain(response.body);
    if (response.headerFields)
        CFRetain(response.headerFields);
    return Outcome(waiter.GetResult());
}

SInt32 CClientHTTP_CF::SendRequest(const CString& url, CData& body)
{
    CSynchronousWait waiter;
    AddListener(&waiter);
    const SInt32 status = GetURL(url, 1);
    if (status != 0)
        return status;
    return Outcome(waiter.Wait(body));
}
