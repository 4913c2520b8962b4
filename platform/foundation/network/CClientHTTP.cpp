/*
 * Runs one HTTP request at a time over an event-driven transfer and turns its callbacks into
 * broadcast messages. GetURL builds the request and OpenStream starts an attempt; the transfer
 * then reports the connection, header lines, body bytes and the end, and Complete hands the
 * collected response to the listeners. A failed or timed-out attempt goes through AttemptFailed,
 * which either opens the stream again with the next proxy choice or ends the request in Fail.
 * fActive spans the whole request, retries included, while the timer and the response buffers
 * belong to a single attempt.
 */
#include "platform/foundation/network/CClientHTTP.h"

#include "host/cf/CFString.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>

namespace {

// A response body beyond this fails the request.
constexpr int64_t kBodyCap = int64_t(256) << 20;

// The cast matters: std::tolower is undefined for a negative char, which bytes above 127 can be.
std::string Lower(std::string text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool HoldsLineBreak(const std::string& text)
{
    return text.find_first_of("\r\n") != std::string::npos;
}

// Credentials and cookies never reach the transcript.
std::string ShownValue(const std::string& name, const std::string& value)
{
    // Header names are case-insensitive, so "Cookie" and "COOKIE" must both be hidden.
    const std::string n = Lower(name);
    if (n == "authorization" || n == "proxy-authorization" || n == "cookie" || n == "set-cookie")
        return "<hidden>";
    return value;
}

// The messages carry 32-bit counts, so a larger length is pinned at INT32_MAX instead of wrapping.
SInt32 Clamp32(int64_t value)
{
    return SInt32(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

const char* StatusLine(SInt32 status)
{
    switch (status) {
    case kHTTPStatusOpeningConnection:
        return "\tStatusOpeningConnection\n";
    case kHTTPStatusConnected:
        return "\tStatusConnected\n";
    case kHTTPStatusDisconnected:
        return "\tStatusDisconnected\n";
    case kHTTPStatusSendingData:
        return "\tStatusSendingData\n";
    case kHTTPStatusReceivingData:
        return "\tStatusReceivingData\n";
    case kHTTPStatusUnexpectedDisconnect:
        return "\tStatusUnexpectedDisconnect\n";
    default:
        return "\tUnknown Status\n";
    }
}

} // namespace

CClientHTTP::CClientHTTP(const CString& userAgent)
{
    fHeaders[CString("User-Agent")] = userAgent;
}

CClientHTTP::~CClientHTTP() = default;

CString CClientHTTP::GetHeader(const CString& name) const
{
    const auto found = fHeaders.find(name);
    return found == fHeaders.end() ? CString() : found->second;
}

bool CClientHTTP::SetHeader(const CString& name, const CString& value, SInt32 mode)
{
    if (name.IsEmpty() || HoldsLineBreak(name.GetStdString(kCFStringEncodingUTF8)) ||
        HoldsLineBreak(value.GetStdString(kCFStringEncodingUTF8)))
        return false;
    // A missing header is created empty here, so the appending modes then store the value alone,
    // without a leading separator.
    CString& stored = fHeaders[name];
    if (mode == 0 || stored.IsEmpty()) {
        stored = value;
        return true;
    }
    stored = CString((stored.GetStdString(kCFStringEncodingUTF8) + (mode == 1 ? ", " : "; ") +
                      value.GetStdString(kCFStringEncodingUTF8))
                         .c_str(),
                     -1, kCFStringEncodingUTF8);
    return true;
}

CClientHTTP_CF::CClientHTTP_CF(const CString& userAgent) : CClientHTTP(userAgent) {}

CClientHTTP_CF::~CClientHTTP_CF()
{
    // Done while the members and the broadcaster base still exist: a running request stops its
    // transfer and timer, which both hold this object's address, and listeners hear of the
    // disconnect.
    Disconnect(true);
}

CString CClientHTTP_CF::GetTranscript() const
{
    return CString(fTranscript.c_str(), int(fTranscript.size()), kCFStringEncodingUTF8);
}

SInt32 CClientHTTP_CF::GetURL(const CString& url, SInt32 mode)
{
    // A request still running is abandoned first, and its listeners get the disconnected status
    // before the new request's state is set up.
    Disconnect(true);
    fProxyIndex = -1;
    fRetryWithNextProxy = true;
    fRequest = host::http::TransferRequest{};
    fRequest.url = url.GetStdString(kCFStringEncodingUTF8);
    fTranscript = "GetURL Begun...\n";
    Add("url:" + fRequest.url + "\n");
    // Set before the URL is checked because Disconnect does nothing on an idle client: a refused
    // URL is thus reported as disconnected too.
    fActive = true;

    SInt32 status = 0;
    host::http::UrlParts parts;
    if (!host::http::ParseUrl(fRequest.url, &parts) || HoldsLineBreak(fRequest.url)) {
        status = memFullErr;
    } else {
        fRequest.method = mode == 1 ? "GET" : "POST";
        Add("HTTPMethod:" + fRequest.method + "\n\n");
        Add("Headers:\n");
        for (const auto& [name, value] : GetHeaders()) {
            const std::string n = name.GetStdString(kCFStringEncodingUTF8);
            const std::string v = value.GetStdString(kCFStringEncodingUTF8);
            Add(n + "=" + ShownValue(n, v) + "\n");
            fRequest.headers.emplace_back(n, v);
        }
        // The port names the virtual host when it is not the scheme's own.
        const std::string host = parts.defaultPort ? parts.host : parts.host + ":" + std::to_string(parts.port);
        fRequest.headers.emplace_back("Host", host);
        Add("Host=" + host + "\n");
        const std::string body = GetBody().GetStdString(kCFStringEncodingUTF8);
        if (!body.empty()) {
            fRequest.body = body;
            // The length counts UTF-8 bytes, not characters.
            fRequest.headers.emplace_back("Content-Length", std::to_string(body.size()));
            Add("Content-Length=" + std::to_string(body.size()) + "\n\n");
            Add("Body:\n" + body + "\n\n");
        }
        status = OpenStream();
    }
    if (status != 0)
        Disconnect(true);
    return status;
}

// Starts one attempt with the stored request, first for GetURL and again for AttemptFailed, so
// what the previous attempt received is reset. On failure the cleanup, timer included, is left to
// the callers, which both end in Disconnect.
SInt32 CClientHTTP_CF::OpenStream()
{
    ChooseProxy();
    fStatusCode = 0;
    fResponseHeaders.clear();
    fResponseBody.clear();
    fExpectedLength = fReceivedLength = 0;
    // Only body bytes push this timer back, so connecting, sending and waiting for the body to
    // begin share one time-out.
    if (host::events::InstallTimer(double(GetTimeout()), 0, &CClientHTTP_CF::TimeoutFired, this, &fTimer) != 0) {
        fTimer = 0;
        return memFullErr;
    }
    BroadcastStatus(kHTTPStatusOpeningConnection);
    // Set before Start because OnConnected drops the event while this is false.
    fStreamOpen = true;
    if (!fTransfer.Start(fRequest, this))
        return memFullErr;
    Add("\nWe're Done with setup!\n");
    return 0;
}

// The system's proxies are the environment's proxy for the URL's scheme;
// once it has been tried, or when there is none, the connection is direct.
void CClientHTTP_CF::ChooseProxy()
{
    fRequest.proxy.clear();
    const std::string proxy = host::http::EnvironmentProxyFor(fRequest.url);
    if (proxy.empty()) {
        // Without a proxy this attempt is already the direct one, so its failure must be final.
        fRetryWithNextProxy = false;
        return;
    }
    Add("Proxy Settings:\n\tHTTPProxy=" + proxy + "\n");
    const std::vector<std::string> proxies{proxy};
    // With a proxy set, the first attempt moves the index from -1 to 0 and uses it; the second
    // gets 1, past the end of the one-entry list, so it goes direct and rules out a third.
    const SInt32 next = fProxyIndex + 1;
    fProxyIndex = next;
    if (next < SInt32(proxies.size())) {
        Add("\nChecking proxy: " + proxies[size_t(next)] + "\n");
        Add("\nProxy Selected: " + proxies[size_t(next)] + "\n");
        fRequest.proxy = proxies[size_t(next)];
        Add("\nProxy setting returned: 1\n");
        return;
    }
    fRetryWithNextProxy = false;
    Add("\nNo Proxy setting found, trying with none.\n");
}

// Drops the attempt but leaves fActive set, so the client stays busy while AttemptFailed opens the
// next one.
void CClientHTTP_CF::CloseStreams()
{
    if (!fActive)
        return;
    fTransfer.Stop();
    if (fTimer)
        host::events::RemoveTimer(fTimer);
    fTimer = 0;
    fResponseHeaders.clear();
    fResponseBody.clear();
    fStreamOpen = false;
}

void CClientHTTP_CF::Disconnect(bool really)
{
    if (!really || !fActive)
        return;
    // The streams go first, since CloseStreams does nothing once fActive is false. Clearing the
    // flag before the broadcast means a listener sees an idle client and a nested Disconnect
    // returns at once.
    CloseStreams();
    fActive = false;
    BroadcastStatus(kHTTPStatusDisconnected);
}

void CClientHTTP_CF::BroadcastStatus(SInt32 status)
{
    Add("\nMsgHTTPStatus\n");
    Add(StatusLine(status));
    HTTPStatusMessage message{this, status, 0};
    BroadcastMessage(kMsgHTTPStatus, &message);
}

void CClientHTTP_CF::BroadcastProgress()
{
    // Received bytes stop at kBodyCap, so multiplying by 100 fits 64 bits; 5 of 10 bytes give 50.
    const SInt32 percent = fExpectedLength < 1 ? 0 : Clamp32(fReceivedLength * 100 / fExpectedLength);
    HTTPProgressMessage message{this, Clamp32(fExpectedLength), Clamp32(fReceivedLength), percent};
    BroadcastMessage(kMsgHTTPProgress, &message);
}

void CClientHTTP_CF::AttemptFailed()
{
    if (!fRetryWithNextProxy) {
        Fail();
        return;
    }
    CloseStreams();
    if (OpenStream() != 0)
        Fail();
}

// Listeners get the unexpected disconnect first and then the plain one from Disconnect; no
// completion message follows.
void CClientHTTP_CF::Fail()
{
    BroadcastStatus(kHTTPStatusUnexpectedDisconnect);
    Disconnect(true);
}

void CClientHTTP_CF::TimeoutFired(host::events::TimerId, void* client)
{
    static_cast<CClientHTTP_CF*>(client)->AttemptFailed();
}

void CClientHTTP_CF::OnConnected()
{
    if (fStreamOpen)
        BroadcastStatus(kHTTPStatusConnected);
}

void CClientHTTP_CF::OnHeaderLine(const std::string& line)
{
    if (line.compare(0, 5, "HTTP/") == 0) {
        // A new response (after an interim one or a proxy's answer).
        fResponseHeaders.clear();
        const size_t space = line.find(' ');
        // In "HTTP/1.1 404 Not Found" the space is at 8, and strtol stops after 404.
        fStatusCode = space == std::string::npos ? 0 : SInt32(std::strtol(line.c_str() + space + 1, nullptr, 10));
        return;
    }
    const size_t colon = line.find(':');
    if (colon == std::string::npos || colon == 0)
        return;
    std::string name = line.substr(0, colon);
    std::string value = line.substr(colon + 1);
    value.erase(0, value.find_first_not_of(" \t"));
    // For a value of blanks the erase above has removed everything, and npos + 1 wraps to 0, so
    // this stays valid.
    value.erase(value.find_last_not_of(" \t") + 1);
    if (Lower(name) == "content-length") {
        char* end = nullptr;
        const long long length = std::strtoll(value.c_str(), &end, 10);
        // The number must run to the end of the value: "12abc" leaves the expected length as it
        // was.
        if (end && *end == 0 && length >= 0)
            fExpectedLength = length;
    }
    fResponseHeaders.emplace_back(std::move(name), std::move(value));
}

void CClientHTTP_CF::OnBodyBytes(const uint8_t* data, size_t length)
{
    if (fReceivedLength == 0 && length)
        BroadcastStatus(kHTTPStatusReceivingData);
    // A listener may have called Disconnect during the status broadcast, which leaves no request
    // to add bytes to.
    if (!fActive)
        return;
    // Tested before appending, so the buffer stays within 268435456 bytes.
    if (fReceivedLength + int64_t(length) > kBodyCap) {
        Add("\nResponse body too large\n");
        Fail();
        return;
    }
    fReceivedLength += int64_t(length);
    fResponseBody.append(reinterpret_cast<const char*>(data), length);
    if (fTimer)
        host::events::SetTimerNextFireTime(fTimer, double(GetTimeout()));
    BroadcastProgress();
}

// The status code argument is ignored because OnHeaderLine has already taken it from the status
// line.
void CClientHTTP_CF::OnFinished(bool ok, long, const std::string& error)
{
    if (!ok) {
        Add("\nAttempt failed: " + error + "\n");
        AttemptFailed();
        return;
    }
    Complete();
}

// Copies the response into CF objects before Disconnect clears the buffers. Listeners therefore
// get the disconnected status ahead of the completion, and the client is already idle when the
// completion arrives.
void CClientHTTP_CF::Complete()
{
    BroadcastProgress();
    Add("\nMsgHTTPComplete:\n");
    HTTPResponse response;
    response.client = this;
    response.statusCode = fStatusCode;
    CFMutableDictionaryRef fields =
        CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    Add("\nHeader:\n");
    for (const auto& [name, value] : fResponseHeaders) {
        CFStringRef key = CFStringCreateWithCString(nullptr, name.c_str(), kCFStringEncodingUTF8);
        CFStringRef text = CFStringCreateWithCString(nullptr, value.c_str(), kCFStringEncodingUTF8);
        // Bytes that are not valid UTF-8 give no CFString, so such a field is missing from the
        // dictionary but still logged. A repeated name keeps its last value.
        if (fields && key && text)
            CFDictionarySetValue(fields, key, text);
        if (key)
            CFRelease(key);
        if (text)
            CFRelease(text);
        Add("\t" + name + ": " + ShownValue(name, value) + "\n");
    }
    response.headerFields = fields;
    if (!fResponseBody.empty()) {
        response.body = CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(fResponseBody.data()),
                                     CFIndex(fResponseBody.size()));
        Add("\nBody:\n" + fResponseBody);
    }
    Add("\n\tResult code:" + std::to_string(fStatusCode) + "\n");
    Disconnect(true);
    BroadcastMessage(kMsgHTTPComplete, &response);
    if (response.body)
        CFRelease(response.body);
    if (response.headerFields)
        CFRelease(response.headerFields);
}
