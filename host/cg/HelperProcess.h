#pragma once

// A helper program run beside the calling process and spoken to over a
// socket: one request out, one reply back. It is started with posix_spawn,
// which is safe from a process that runs many threads (a plain fork there
// can leave the child waiting for a lock another thread held), and started
// again when it has gone.

#include <chrono>
#include <string>
#include <sys/types.h>

namespace host::cg {

class HelperProcess {
public:
    explicit HelperProcess(std::string path) : path_(std::move(path)) {}
    ~HelperProcess();
    HelperProcess(const HelperProcess&) = delete;
    HelperProcess& operator=(const HelperProcess&) = delete;

    // Sends the request as one length-prefixed message and reads the reply
    // the same way, by the deadline. False when the helper cannot be started
    // or did not answer; the next call starts it again.
    bool Call(const std::string& request, std::string* reply, std::chrono::seconds limit);

    // Starts the helper now rather than at the first call, or again when it
    // has gone; true when it runs.
    bool Prepare();

private:
    bool Start();
    void Stop();

    std::string path_;
    int socket_ = -1;
    pid_t pid_ = -1;
};

// The helper's side: reads requests from the socket on standard input until
// it closes, answering each with serve(request).
int HelperProcess_Serve(std::string (*serve)(const std::string& request));

// Length-prefixed messages over a socket; false on end of stream, error or
// (for reads) the deadline.
bool HelperProcess_Send(int fd, const std::string& message);
bool HelperProcess_Receive(int fd, std::string* message, std::chrono::steady_clock::time_point deadline);

}  // namespace host::cg
