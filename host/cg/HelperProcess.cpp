/*
 * Runs a helper executable and exchanges length-prefixed messages with it over a socket pair. Call
 * starts the helper when there is none, sends the request and waits for the reply; on failure it
 * stops the helper, so the next call begins with a new one. The serving loop at the end is the
 * other side, run inside the helper on descriptor 0.
 */
#include "host/cg/HelperProcess.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

extern char** environ;

namespace host::cg {
namespace {

// 256 MiB, or 268435456 bytes.
constexpr uint64_t kMaxMessage = uint64_t(256) << 20;

bool SendAll(int fd, const void* data, size_t size)
{
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that would
        // end the process. A send may take only part of the data, hence the loop.
        const ssize_t n = send(fd, p, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

bool ReceiveAll(int fd, void* data, size_t size, std::chrono::steady_clock::time_point deadline)
{
    auto* p = static_cast<char*>(data);
    const bool forever = deadline == std::chrono::steady_clock::time_point::max();
    while (size > 0) {
        long long left = 1000;
        if (!forever) {
            left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                       .count();
            if (left <= 0)
                return false;
        }
        pollfd ready{fd, POLLIN, 0};
        // Waits at most one second at a time; a timeout or a signal goes round again and rechecks
        // the deadline.
        const int polled = poll(&ready, 1, int(left < 1000 ? left : 1000));
        if (polled < 0 && errno != EINTR)
            return false;
        if (polled <= 0)
            continue;
        const ssize_t n = recv(fd, p, size, 0);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero is end of stream, here before the full size arrived.
        if (n <= 0)
            return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

}  // namespace

bool HelperProcess_Send(int fd, const std::string& message)
{
    const uint64_t length = message.size();
    return SendAll(fd, &length, sizeof length) && SendAll(fd, message.data(), message.size());
}

bool HelperProcess_Receive(int fd, std::string* message, std::chrono::steady_clock::time_point deadline)
{
    uint64_t length = 0;
    // The length is checked before the resize, so a corrupt prefix cannot ask for a huge
    // allocation.
    if (!ReceiveAll(fd, &length, sizeof length, deadline) || length > kMaxMessage)
        return false;
    message->resize(size_t(length));
    return ReceiveAll(fd, message->data(), message->size(), deadline);
}

HelperProcess::~HelperProcess() { Stop(); }

bool HelperProcess::Start()
{
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The helper's standard input is its end of the socket; it keeps the
    // caller's output and error streams and nothing else of its files.
    posix_spawn_file_actions_adddup2(&actions, ends[1], 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    char* argv[] = {path_.data(), nullptr};
    const int spawned = posix_spawn(&pid_, path_.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // With this copy closed, the helper's exit shows up as end of stream on our side.
    close(ends[1]);
    if (spawned != 0) {
        close(ends[0]);
        pid_ = -1;
        return false;
    }
    socket_ = ends[0];
    return true;
}

// Kills the helper and reaps it so that no zombie stays. Resetting both fields makes a repeated
// call harmless.
void HelperProcess::Stop()
{
    if (socket_ >= 0)
        close(socket_);
    socket_ = -1;
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    pid_ = -1;
}

bool HelperProcess::Prepare()
{
    // Zero from waitpid means the child is still running.
    if (socket_ >= 0 && waitpid(pid_, nullptr, WNOHANG) != 0) {
        // Gone, and waited for (here or by someone else): its id may already
        // be another process's, so it is not signalled.
        close(socket_);
        socket_ = -1;
        pid_ = -1;
    }
    return socket_ >= 0 || Start();
}

bool HelperProcess::Call(const std::string& request, std::string* reply, std::chrono::seconds limit)
{
    if (socket_ < 0 && !Start())
        return false;
    // Taken after Start, so launching does not use up the limit.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    if (HelperProcess_Send(socket_, request) && HelperProcess_Receive(socket_, reply, deadline))
        return true;
    // A late reply left in the stream would be read as the answer to the next request, so the
    // connection is dropped.
    Stop();
    return false;
}

int HelperProcess_Serve(std::string (*serve)(const std::string& request))
{
    signal(SIGPIPE, SIG_IGN);
    const auto never = std::chrono::steady_clock::time_point::max();
    // Waits for requests without a limit. The caller closing its end finishes the loop with 0, and
    // a reply that cannot be sent gives 1.
    for (std::string request; HelperProcess_Receive(0, &request, never);)
        if (!HelperProcess_Send(0, serve(request)))
            return 1;
    return 0;
}

}  // namespace host::cg
