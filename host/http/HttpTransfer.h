#pragma once

// One HTTP exchange over libcurl's multi interface, driven by a timer of the
// event loop, so that every callback runs on the loop's thread and never
// from inside libcurl: what libcurl reports is queued and handed on after
// each step.

#include "host/events/EventLoop.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace host::http {

struct TransferRequest {
    std::string url;
    std::string method; // "GET" or "POST"
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;  // sent when not empty
    std::string proxy; // "host:port" or a proxy URL; empty: a direct connection
};

class TransferClient {
public:
    virtual ~TransferClient() = default;
    virtual void OnConnected() = 0;
    // One header line of the response, without its line end.
    virtual void OnHeaderLine(const std::string& line) = 0;
    virtual void OnBodyBytes(const uint8_t* data, size_t length) = 0;
    // The exchange ended: complete (ok) or failed, with libcurl's reason.
    virtual void OnFinished(bool ok, long statusCode, const std::string& error) = 0;
};

class Transfer {
public:
    Transfer();
    ~Transfer();
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    // Starts the exchange; false when it cannot be made (the URL is not one
    // libcurl takes, no memory, no timer).
    bool Start(const TransferRequest& request, TransferClient* client);
    // Ends the exchange; no callback follows. Callbacks may call it.
    void Stop();
    bool IsRunning() const { return fRunning; }

private:
    struct Impl;
    static void Step(events::TimerId timer, void* transfer);
    void Dispatch();

    std::unique_ptr<Impl> fImpl;
    TransferClient* fClient = nullptr;
    bool fRunning = false;
};

// The parts of an absolute http or https URL; false when it is not one.
struct UrlParts {
    std::string scheme, host;
    int port = 0;
    bool defaultPort = true;
};
bool ParseUrl(const std::string& url, UrlParts* parts);

// The environment's proxy for the URL ("<scheme>_proxy", then "all_proxy",
// either case except "HTTP_PROXY"), empty when there is none or "no_proxy"
// names the host.
std::string EnvironmentProxyFor(const std::string& url);

} // namespace host::http
