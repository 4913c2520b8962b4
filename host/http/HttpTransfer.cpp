/*
 * Carries out one HTTP exchange at a time on a libcurl multi handle that a timer steps. Start
 * builds the handles and installs the timer; Step lets libcurl work, and its callbacks only append
 * events to a queue, which Dispatch then empties into the client in order. Stop tears everything
 * down and is also how Start begins and how a finished exchange ends. Start does not consult the
 * environment for a proxy: a caller who wants that one puts the result of EnvironmentProxyFor into
 * the request.
 */
#include "host/http/HttpTransfer.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>

namespace host::http {

namespace {

constexpr double kStepInterval = 0.005;

// libcurl needs its global set-up before other use, and call_once makes simultaneous first callers
// wait for it. ParseUrl calls this too, since it may run before any transfer.
void GlobalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A variable that is set but empty counts as unset, so an empty lower-case one still falls through
// to the upper-case name. Pass null for upper to skip that name. The result points into the
// environment and is not to be freed.
const char* Environment(const char* lower, const char* upper)
{
    const char* value = std::getenv(lower);
    if ((!value || !*value) && upper)
        value = std::getenv(upper);
    return value && *value ? value : nullptr;
}

// Entries match whole domain labels: "example.com" and ".example.com" both cover example.com and
// api.example.com, but not badexample.com.
bool NoProxyNames(const std::string& host)
{
    const char* list = Environment("no_proxy", "NO_PROXY");
    if (!list)
        return false;
    const std::string name = Lower(host);
    std::string entries = list;
    size_t at = 0;
    while (at <= entries.size()) {
        size_t end = entries.find(',', at);
        if (end == std::string::npos)
            end = entries.size();
        std::string entry = entries.substr(at, end - at);
        at = end + 1;
        // A blank entry becomes empty here; the next line then erases from npos + 1, which is 0,
        // and stays harmless.
        entry.erase(0, entry.find_first_not_of(" \t"));
        entry.erase(entry.find_last_not_of(" \t") + 1);
        const size_t colon = entry.find(':');
        // Exactly one colon marks a port, so "example.com:8080" becomes "example.com". Two or more
        // mean an IPv6 address, which is left whole.
        if (colon != std::string::npos && entry.find(':', colon + 1) == std::string::npos)
            entry.erase(colon); // a port does not narrow the match here
        if (entry.empty())
            continue;
        if (entry == "*")
            return true;
        if (entry[0] == '.')
            entry.erase(0, 1);
        entry = Lower(entry);
        if (name == entry ||
            (name.size() > entry.size() && name.compare(name.size() - entry.size(), entry.size(), entry) == 0 &&
             name[name.size() - entry.size() - 1] == '.'))
            return true;
    }
    return false;
}

} // namespace

// What libcurl reported during one step, handed on after it.
struct Event {
    enum Kind { Connected, Header, Body, Finished } kind;
    // The header line, the body chunk or, for a failed Finished, the reason. The two fields below
    // count only for Finished.
    std::string bytes;
    bool ok = false;
    long status = 0;
};

struct Transfer::Impl {
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    // libcurl does not copy the POST data, so it must stay here unchanged while the easy handle
    // lives. The error buffer below is likewise only pointed to.
    std::string body;
    events::TimerId timer = 0;
    std::deque<Event> events;
    char error[CURL_ERROR_SIZE] = {};

    // The blank line that ends the headers arrives as an empty string. Returning any number but
    // the full size would make libcurl abort the transfer.
    static size_t Header(char* data, size_t size, size_t count, void* self)
    {
        auto* impl = static_cast<Impl*>(self);
        std::string line(data, size * count);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        impl->events.push_back({Event::Header, std::move(line)});
        return size * count;
    }
    static size_t Write(char* data, size_t size, size_t count, void* self)
    {
        static_cast<Impl*>(self)->events.push_back({Event::Body, std::string(data, size * count)});
        return size * count;
    }
    static int Connected(void* self, char*, char*, int, int)
    {
        static_cast<Impl*>(self)->events.push_back({Event::Connected, {}});
        return CURL_PREREQFUNC_OK;
    }

    // The easy handle leaves the multi handle before either is destroyed, and the header list is
    // freed after the handle that refers to it. Clearing the pointers makes repeated calls
    // harmless, and half-built states from Start are accepted too.
    void Release()
    {
        if (timer)
            events::RemoveTimer(timer);
        timer = 0;
        if (multi && easy)
            curl_multi_remove_handle(multi, easy);
        if (easy)
            curl_easy_cleanup(easy);
        if (multi)
            curl_multi_cleanup(multi);
        curl_slist_free_all(headers);
        multi = nullptr;
        easy = nullptr;
        headers = nullptr;
        events.clear();
    }
};

Transfer::Transfer() : fImpl(std::make_unique<Impl>()) {}

Transfer::~Transfer()
{
    Stop();
}

// Ends an exchange still running, without an OnFinished for it, even when the new request is then
// refused. The request may be destroyed after the call, but the client is not owned and must live
// until OnFinished or Stop.
bool Transfer::Start(const TransferRequest& request, TransferClient* client)
{
    Stop();
    GlobalInit();
    UrlParts parts;
    if (!client || !ParseUrl(request.url, &parts))
        return false;
    Impl& d = *fImpl;
    d.multi = curl_multi_init();
    d.easy = curl_easy_init();
    if (!d.multi || !d.easy) {
        d.Release();
        return false;
    }
    CURL* e = d.easy;
    curl_easy_setopt(e, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, d.error);
    // Always explicit, so libcurl never picks a proxy of its own.
    curl_easy_setopt(e, CURLOPT_PROXY, request.proxy.c_str());
    // POSTFIELDS alone would turn the request into a POST, so another method with a body has its
    // name set explicitly. Without a body it goes out as libcurl's default, GET.
    if (request.method == "POST") {
        curl_easy_setopt(e, CURLOPT_POST, 1L);
    } else if (!request.body.empty()) {
        curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }
    // An empty POST still needs its fields set, or libcurl would try to read a body from its read
    // callback. The explicit size lets the body contain zero bytes.
    if (!request.body.empty() || request.method == "POST") {
        d.body = request.body;
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, d.body.data());
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(d.body.size()));
    }
    for (const auto& [name, value] : request.headers) {
        // libcurl reads "Name;" as a header with an empty value, whereas "Name:" would remove the
        // header.
        const std::string line = value.empty() ? name + ";" : name + ": " + value;
        // On failure the old list remains intact, so it is overwritten only after the check and
        // Release can still free it.
        curl_slist* grown = curl_slist_append(d.headers, line.c_str());
        if (!grown) {
            d.Release();
            return false;
        }
        d.headers = grown;
    }
    // libcurl adds none of its own that the caller did not ask for.
    for (const char* suppressed : {"Accept:", "Expect:", "Content-Type:"}) {
        // A bare "Accept:" in the list removes that header. The comparison ignores case, so a
        // caller's "content-type" is kept.
        bool given = false;
        for (const auto& header : request.headers)
            given = given || Lower(header.first + ":") == Lower(suppressed);
        if (!given)
            d.headers = curl_slist_append(d.headers, suppressed);
    }
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, d.headers);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Impl::Header);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &d);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Impl::Write);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &d);
    curl_easy_setopt(e, CURLOPT_PREREQFUNCTION, &Impl::Connected);
    curl_easy_setopt(e, CURLOPT_PREREQDATA, &d);
    if (curl_multi_add_handle(d.multi, e) != CURLM_OK ||
        events::InstallTimer(0, kStepInterval, &Transfer::Step, this, &d.timer) != 0) {
        d.Release();
        return false;
    }
    fClient = client;
    fRunning = true;
    return true;
}

void Transfer::Stop()
{
    // Cleared first and checked by Dispatch's loop, which is how a callback that calls Stop ends
    // the delivery.
    fRunning = false;
    fClient = nullptr;
    fImpl->Release();
}

void Transfer::Step(events::TimerId, void* self)
{
    auto* transfer = static_cast<Transfer*>(self);
    Impl& d = *transfer->fImpl;
    if (!transfer->fRunning || !d.multi)
        return;
    // While bytes keep coming, a step goes on for a few milliseconds.
    int running = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(4);
    do {
        const size_t before = d.events.size();
        curl_multi_perform(d.multi, &running);
        // Nothing new was queued or the transfer is over, so further turns would only hold up the
        // event loop.
        if (d.events.size() == before || !running)
            break;
        // Waits up to 1 ms for the socket instead of spinning.
        curl_multi_poll(d.multi, nullptr, 0, 1, nullptr);
    } while (std::chrono::steady_clock::now() < until);
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(d.multi, &left)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        long status = 0;
        curl_easy_getinfo(message->easy_handle, CURLINFO_RESPONSE_CODE, &status);
        // Tells only whether the exchange completed: a 404 answer gives ok with status 404. The
        // status is 0 when no response came.
        const bool ok = message->data.result == CURLE_OK;
        d.events.push_back(
            {Event::Finished, ok ? std::string() : std::string(d.error[0] ? d.error : curl_easy_strerror(message->data.result)),
             ok, status});
    }
    transfer->Dispatch();
}

void Transfer::Dispatch()
{
    // Each callback may stop the transfer, which empties the queue.
    while (fRunning && !fImpl->events.empty()) {
        // Taken out of the queue before the callback, since a Stop there clears the queue and
        // would destroy the event in use.
        Event event = std::move(fImpl->events.front());
        fImpl->events.pop_front();
        TransferClient* client = fClient;
        switch (event.kind) {
        case Event::Connected:
            client->OnConnected();
            break;
        case Event::Header:
            client->OnHeaderLine(event.bytes);
            break;
        case Event::Body:
            client->OnBodyBytes(reinterpret_cast<const uint8_t*>(event.bytes.data()), event.bytes.size());
            break;
        case Event::Finished:
            // Stopping first lets OnFinished start the next exchange at once. Nothing of the
            // transfer is touched after that call, unlike the other callbacks, after which the
            // loop reads fRunning again; those must not destroy the transfer.
            Stop();
            client->OnFinished(event.ok, event.status, event.bytes);
            return;
        }
    }
}

// When this returns false, parts may already be partly filled, for example with the scheme and
// host of an ftp URL.
bool ParseUrl(const std::string& url, UrlParts* parts)
{
    GlobalInit();
    CURLU* u = curl_url();
    if (!u)
        return false;
    bool ok = curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK;
    // These start as null so that the frees below hold even when the chain of reads stops early.
    char* scheme = nullptr;
    char* host = nullptr;
    char* port = nullptr;
    ok = ok && curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
         curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
         curl_url_get(u, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK;
    if (ok) {
        parts->scheme = Lower(scheme);
        parts->host = host;
        parts->port = std::atoi(port);
        ok = (parts->scheme == "http" || parts->scheme == "https") && !parts->host.empty();
        char* given = nullptr;
        parts->defaultPort = curl_url_get(u, CURLUPART_PORT, &given, 0) != CURLUE_OK ||
                             std::atoi(given) == (parts->scheme == "https" ? 443 : 80);
        curl_free(given);
    }
    curl_free(scheme);
    curl_free(host);
    curl_free(port);
    curl_url_cleanup(u);
    return ok;
}

std::string EnvironmentProxyFor(const std::string& url)
{
    UrlParts parts;
    if (!ParseUrl(url, &parts) || NoProxyNames(parts.host))
        return {};
    const char* proxy = parts.scheme == "https" ? Environment("https_proxy", "HTTPS_PROXY")
                                                : Environment("http_proxy", nullptr);
    if (!proxy)
        proxy = Environment("all_proxy", "ALL_PROXY");
    // A null pointer cannot become a std::string, so no proxy is returned as empty, which Start
    // takes as a direct connection.
    return proxy ? proxy : std::string();
}

} // namespace host::http
