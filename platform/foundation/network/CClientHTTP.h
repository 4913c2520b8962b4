#pragma once

// An HTTP client that fetches one URL at a time with GET or POST, tries the
// system's proxy and then none, fails a request after a time-out of silence,
// and reports progress and the result as broadcast messages.

#include "host/cf/CFCollections.h"
#include "host/cf/CFData.h"
#include "host/events/EventLoop.h"
#include "host/http/HttpTransfer.h"
#include "platform/foundation/strings/CData.h"
#include "platform/foundation/strings/CString.h"
#include "platform/foundation/system/CMsgBroadcaster.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CClientHTTP;

inline constexpr UInt32 kMsgHTTPStatus = FourCharCodeOf("htst");
inline constexpr UInt32 kMsgHTTPProgress = FourCharCodeOf("htpr");
inline constexpr UInt32 kMsgHTTPComplete = FourCharCodeOf("htcm");

enum : SInt32 {
    kHTTPStatusOpeningConnection = 0,
    kHTTPStatusConnected = 1,
    kHTTPStatusDisconnected = 2,
    kHTTPStatusSendingData = 3,
    kHTTPStatusReceivingData = 4,
    kHTTPStatusUnexpectedDisconnect = 5,
};

// 'htst'.
struct HTTPStatusMessage {
    CClientHTTP* client;
    SInt32 status;
    SInt32 value; // always 0
};

// 'htpr': percent is done x 100 / total, 0 while the total is below 1.
struct HTTPProgressMessage {
    CClientHTTP* client;
    SInt32 total;
    SInt32 done;
    SInt32 percent;
};

// 'htcm', and the completion of a waited-for request. The client releases
// body and header fields after the broadcast: a receiver that keeps them
// retains them.
struct HTTPResponse {
    CClientHTTP* client = nullptr;
    SInt32 statusCode = 0;
    CString statusText; // always empty
    UInt32 reserved = 0;
    CFDataRef body = nullptr;               // none when the response has no body
    CFDictionaryRef headerFields = nullptr; // name -> value, both strings
};

class CClientHTTP : public CMsgBroadcaster {
public:
    using Headers = std::map<CString, CString>;

    explicit CClientHTTP(const CString& userAgent);
    ~CClientHTTP() override;

    // GET (mode 1) and wait; the body is appended to the buffer. 0 for status
    // 200, else the status, -1 for a failure without one, or GetURL's status.
    virtual SInt32 SendRequest(const CString& url, CData& body) = 0;
    // Starts a request: GET for mode 1, POST otherwise; 0 when under way.
    virtual SInt32 GetURL(const CString& url, SInt32 mode) = 0;
    virtual bool IsBusy() = 0;
    virtual void Disconnect(bool really) = 0;

    CString GetHeader(const CString& name) const;
    // Mode 0 replaces; 1 appends to a non-empty value after ", ", any other
    // mode after "; ". A name or value holding a line break is refused (false).
    bool SetHeader(const CString& name, const CString& value, SInt32 mode);
    Headers GetHeaders() const { return fHeaders; }
    void SetBody(const CString& body) { fBody = body; }
    CString GetBody() const { return fBody; }
    // Seconds of silence after which a request fails.
    void SetTimeout(UInt32 seconds) { fTimeout = seconds; }
    UInt32 GetTimeout() const { return fTimeout; }

    // Starts the request and pumps events until it ends; the response (with
    // its body and header fields, now the caller's to release) fills the record.
    static SInt32 SendAndWait(CClientHTTP* client, const CString& url, HTTPResponse& response, SInt32 mode);

private:
    Headers fHeaders;
    CString fBody;
    UInt32 fTimeout = 0xFFFFFFFF;
};

class CClientHTTP_CF : public CClientHTTP, private host::http::TransferClient {
public:
    explicit CClientHTTP_CF(const CString& userAgent);
    ~CClientHTTP_CF() override;

    SInt32 SendRequest(const CString& url, CData& body) override;
    SInt32 GetURL(const CString& url, SInt32 mode) override;
    bool IsBusy() override { return fActive; }
    void Disconnect(bool really) override;
    CString GetTranscript() const;

private:
    SInt32 OpenStream();
    void ChooseProxy();
    void CloseStreams();
    void AttemptFailed();
    void Fail();
    void Complete();
    void BroadcastStatus(SInt32 status);
    void BroadcastProgress();
    void Add(const std::string& text) { fTranscript += text; }
    static void TimeoutFired(host::events::TimerId timer, void* client);

    void OnConnected() override;
    void OnHeaderLine(const std::string& line) override;
    void OnBodyBytes(const uint8_t* data, size_t length) override;
    void OnFinished(bool ok, long statusCode, const std::string& error) override;

    bool fActive = false;
    bool fStreamOpen = false;
    host::http::Transfer fTransfer;
    // The response being assembled.
    SInt32 fStatusCode = 0;
    std::vector<std::pair<std::string, std::string>> fResponseHeaders;
    std::string fResponseBody;
    int64_t fExpectedLength = 0;
    int64_t fReceivedLength = 0;
    host::events::TimerId fTimer = 0;
    std::string fTranscript;
    host::http::TransferRequest fRequest;
    SInt32 fProxyIndex = -1;
    bool fRetryWithNextProxy = true;
};
