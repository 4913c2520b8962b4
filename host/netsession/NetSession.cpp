/*
 * Runs a multiplayer session over TCP in which players talk through the host. Each Game has one io
 * thread in Run that accepts connections, cuts the byte streams into frames with DecodeFrame and
 * passes the messages to Received; the host screens or routes them, a player queues them. Callers
 * send from their own threads and fetch queued messages with ReceiveMessage. A game begins with
 * HostGame or JoinGame and ends with DisposeGame, which joins the thread. The game's lock covers
 * peers, queue and counters; each peer's sendLock covers writes to its socket.
 */
#include "host/netsession/NetSession.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace host::netsession {

namespace {

constexpr int kConnectTimeoutMs = 3000;
constexpr size_t kFlagsAt = 0;
constexpr size_t kSerialAt = 16;
constexpr size_t kWhenAt = 20;
constexpr size_t kHeaderWords = kMessageHeaderSize / 4;

// One screen for all games in the process; atomic because io threads read it while a caller may
// replace it.
std::atomic<JoinScreen> gScreen{nullptr};

void Log(const char* what)
{
    std::fprintf(stderr, "netsession: %s\n", what);
}

uint32_t Load(const uint8_t* p, size_t at)
{
    uint32_t v;
    std::memcpy(&v, p + at, 4);
    return v;
}

void Store(uint8_t* p, size_t at, uint32_t v)
{
    std::memcpy(p + at, &v, 4);
}

// A field is one length byte and up to 31 bytes of text; 40 characters are cut to 31. Bytes after
// the text stay as they were.
void StorePascal(uint8_t* p, size_t at, const std::string& text)
{
    const size_t n = std::min<size_t>(text.size(), 31);
    p[at] = uint8_t(n);
    std::memcpy(p + at + 1, text.data(), n);
}

bool ReadPascal(const uint8_t* p, size_t at, std::string* out)
{
    if (p[at] > 31)
        return false;
    out->assign(reinterpret_cast<const char*>(p + at + 1), p[at]);
    return true;
}

// Time from a steady clock of arbitrary origin, wrapping after 2^32 ms, about 49.7 days.
uint32_t Milliseconds()
{
    using namespace std::chrono;
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// send may take only part of the data, so the loop goes on from there. MSG_NOSIGNAL turns a closed
// connection into an error instead of a SIGPIPE that would end the process.
bool SendAll(int fd, const uint8_t* data, size_t length)
{
    while (length) {
        const ssize_t sent = send(fd, data, length, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        data += sent;
        length -= size_t(sent);
    }
    return true;
}

// One connection: on the host a player or someone waiting to be admitted, on a player the host.
// input holds received bytes until they form a whole frame, and fd is -1 once closed.
struct Peer {
    int fd = -1;
    int32_t id = 0;
    uint32_t type = 0;
    bool admitted = false;
    std::string name;
    std::string address;
    std::vector<uint8_t> input;
    std::mutex sendLock;

    // A host-order message as a frame: length, big-endian header, body.
    bool Write(const uint8_t* message)
    {
        const uint32_t total = Load(message, kMessageLengthAt);
        std::vector<uint8_t> frame(4 + total);
        Store(frame.data(), 0, htonl(total));
        // Only the header is converted to network order; body bytes go out as they are.
        for (size_t w = 0; w < kHeaderWords; ++w)
            Store(frame.data(), 4 + w * 4, htonl(Load(message, w * 4)));
        std::memcpy(frame.data() + 4 + kMessageHeaderSize, message + kMessageHeaderSize, total - kMessageHeaderSize);
        // Keeps frames sent by different threads from mixing. Dropped closes the socket under the
        // same lock, so a late write finds -1 and not a reused descriptor.
        std::lock_guard<std::mutex> held(sendLock);
        return fd >= 0 && SendAll(fd, frame.data(), frame.size());
    }
};

using PeerRef = std::shared_ptr<Peer>;

} // namespace

// State of one session, shared by the io thread and the callers. The plain settings are written
// before the thread starts and only read afterwards; peers, queue, serial, nextId and terminated
// need the lock. Queued messages belong to the game until ReceiveMessage takes them out or
// DisposeGame releases them.
class Game {
public:
    bool isHost = false;
    int listener = -1;
    int wake[2] = {-1, -1};
    uint16_t port = 0;
    std::thread io;
    std::atomic<bool> stopping{false};

    std::mutex lock; // peers, queue, ids
    std::vector<PeerRef> peers;
    std::deque<uint8_t*> queue;
    // 0 on a player until the host's approval brings the assigned ID.
    std::atomic<int32_t> myId{0};
    int32_t nextId = kHostPlayerId + 1;
    uint32_t serial = 0;
    // Set once a player has been told of the game's end, so that it is told only once.
    bool terminated = false;

    int32_t maxPlayers = 0;
    std::string gameName, password, myName;
    uint32_t myType = 0;

    // Builds a host-order message that the caller must release or hand over; null when allocation
    // fails. It takes the lock for the serial number, so it must not be called with the lock held.
    uint8_t* Make(int32_t code, int32_t from, int32_t to, const void* body, uint32_t length, uint32_t flags)
    {
        uint8_t* m = AllocateMessage(uint32_t(kMessageHeaderSize + length), code, from, to);
        if (!m)
            return nullptr;
        Store(m, kFlagsAt, flags);
        Store(m, kWhenAt, Milliseconds());
        {
            std::lock_guard<std::mutex> held(lock);
            Store(m, kSerialAt, ++serial);
        }
        if (length)
            std::memcpy(m + kMessageHeaderSize, body, length);
        return m;
    }

    // Takes over the message.
    void Deliver(uint8_t* message)
    {
        if (!message)
            return;
        std::lock_guard<std::mutex> held(lock);
        if (queue.size() >= kMaxQueuedMessages) {
            Log("receive queue full; message dropped");
            ReleaseMessage(this, message);
            return;
        }
        queue.push_back(message);
    }

    std::vector<PeerRef> Admitted(const Peer* except = nullptr)
    {
        // Copies the references, so callers can write to sockets without holding the lock, and a
        // peer dropped meanwhile stays alive.
        std::lock_guard<std::mutex> held(lock);
        std::vector<PeerRef> out;
        for (const PeerRef& p : peers)
            if (p->admitted && p.get() != except)
                out.push_back(p);
        return out;
    }

    PeerRef PeerById(int32_t id)
    {
        std::lock_guard<std::mutex> held(lock);
        for (const PeerRef& p : peers)
            if (p->admitted && p->id == id)
                return p;
        return nullptr;
    }

    int32_t PlayerCount()
    {
        // The host has no peer of its own, hence the 1: three admitted players give 4.
        return int32_t(Admitted().size()) + 1;
    }

    // A player event (joined or left) to the host's queue and every player but one.
    void PlayerEvent(uint32_t code, int32_t id, const Peer* except)
    {
        uint8_t body[8];
        Store(body, 0, uint32_t(PlayerCount()));
        Store(body, 4, uint32_t(id));
        // Each player gets a message of its own, as receiver and serial number differ.
        for (const PeerRef& p : Admitted(except)) {
            uint8_t* m = Make(int32_t(code), kHostPlayerId, p->id, body, sizeof body, kSendRegistered);
            if (m)
                p->Write(m);
            ReleaseMessage(this, m);
        }
        Deliver(Make(int32_t(code), kHostPlayerId, kHostPlayerId, body, sizeof body, kSendRegistered));
    }

    void Screen(const PeerRef& peer, uint8_t* request, uint32_t total);
    void Route(const PeerRef& from, uint8_t* message);
    void Received(const PeerRef& peer, uint8_t* message);
    void Dropped(const PeerRef& peer);
    void Run();
};

// Decides on a join request, on the io thread. A request that passes gets an ID, an optional reply
// and the approval; then the others hear of the new player. The request stays with the caller,
// which releases it.
void Game::Screen(const PeerRef& peer, uint8_t* request, uint32_t total)
{
    std::string name, given;
    // The size is checked before fields are read, and the custom length is compared by
    // subtraction, which cannot wrap after that check: 40 bytes beyond kJoinCustomAt allow a
    // custom length of up to 40.
    const bool wellFormed = Load(request, kMessageCodeAt) == kMessageJoinRequest && total >= kJoinCustomAt &&
                            ReadPascal(request, kJoinNameAt, &name) && ReadPascal(request, kJoinPasswordAt, &given) &&
                            Load(request, kJoinCustomLengthAt) <= total - kJoinCustomAt;
    if (!wellFormed) {
        Log("malformed join request; peer disconnected");
        // Only shuts down: recv in Run then reports the end, and Dropped does the closing and the
        // removal.
        shutdown(peer->fd, SHUT_RDWR);
        return;
    }
    auto response = std::make_unique<uint8_t[]>(kJoinResponseSize);
    std::memset(response.get(), 0, kJoinResponseSize);
    // The limit includes the host: with 4 and three players admitted, the next is denied, since 4
    // is not below 4. 0 or less means no limit.
    bool admit = PlayerCount() < maxPlayers || maxPlayers <= 0;
    if (admit) {
        // Asked only when there is room, and without the lock held. The response starts zeroed, so
        // a screen that writes nothing there causes no reply.
        if (JoinScreen screen = gScreen.load())
            admit = screen(this, request, total, response.get());
    }
    if (!admit) {
        uint8_t* denied = Make(int32_t(kMessageJoinDenied), kHostPlayerId, 0, nullptr, 0, kSendRegistered);
        peer->Write(denied);
        ReleaseMessage(this, denied);
        shutdown(peer->fd, SHUT_RDWR);
        return;
    }
    {
        std::lock_guard<std::mutex> held(lock);
        peer->id = nextId++;
    }
    peer->name = name;
    peer->type = Load(request, kJoinTypeAt);
    // The screen leaves a byte count and then the bytes. 0 sends no reply, 10 sends 14 body bytes,
    // and -1 sends just a zero count.
    const int32_t count = int32_t(Load(response.get(), kMessageHeaderSize));
    if (count != 0) {
        // A negative count is sent as 0.
        const uint32_t copied = count > 0 ? std::min<uint32_t>(uint32_t(count), kJoinReplyMax) : 0;
        uint8_t* reply = Make(int32_t(kMessageJoinReply), kHostPlayerId, peer->id,
                              response.get() + kMessageHeaderSize, 4 + copied, kSendRegistered);
        if (reply && count < 0)
            Store(reply, kMessageHeaderSize, 0);
        peer->Write(reply);
        ReleaseMessage(this, reply);
    }
    uint8_t* approved = Make(int32_t(kMessageJoinApproved), kHostPlayerId, peer->id, nullptr, 0, kSendRegistered);
    peer->Write(approved);
    ReleaseMessage(this, approved);
    PlayerEvent(kMessagePlayerJoined, peer->id, peer.get());
    {
        // Set last: until now Admitted and PeerById skip this peer, so it gets its reply and
        // approval before any other traffic, and its name and type are complete when others can
        // find it.
        std::lock_guard<std::mutex> held(lock);
        peer->admitted = true;
    }
}

// Passes on a player's message, on the host, and takes it over. A message to all also reaches the
// host, and returns to the sender only with kSendSelf; one to an unknown ID is dropped.
void Game::Route(const PeerRef& from, uint8_t* message)
{
    const int32_t to = int32_t(Load(message, kMessageToAt));
    const uint32_t flags = Load(message, kFlagsAt);
    std::vector<PeerRef> targets;
    bool local = false;
    if (to == kAllPlayers) {
        local = true;
        targets = Admitted((flags & kSendSelf) ? nullptr : from.get());
    } else if (to == kHostOnly || to == kHostPlayerId) {
        local = true;
    } else if (PeerRef p = PeerById(to)) {
        targets.push_back(p);
    }
    // Written before Deliver, which gives the message up: after that another thread may receive
    // and release it.
    for (const PeerRef& p : targets)
        p->Write(message);
    if (local)
        Deliver(message);
    else
        ReleaseMessage(this, message);
}

void Game::Received(const PeerRef& peer, uint8_t* message)
{
    const uint32_t total = Load(message, kMessageLengthAt);
    const uint32_t code = Load(message, kMessageCodeAt);
    if (isHost) {
        if (!peer->admitted) {
            Screen(peer, message, total);
            ReleaseMessage(this, message);
            return;
        }
        // Codes with the top bit set are kept for session events, which a player may not send:
        // 0x80000001 is dropped, 0x7FFFFFFF passes.
        if (code & 0x80000000u) {
            Log("session event from a player dropped");
            ReleaseMessage(this, message);
            return;
        }
        Store(message, kMessageFromAt, uint32_t(peer->id)); // a player speaks only for itself
        Route(peer, message);
        return;
    }
    if (!MessageIsWhole(message)) {
        Log("session event shorter than its contents dropped");
        ReleaseMessage(this, message);
        return;
    }
    // The host addresses the approval to the new ID. Storing it before Deliver means that whoever
    // receives the approval already gets that ID from MyPlayerId.
    if (code == kMessageJoinApproved)
        myId = int32_t(Load(message, kMessageToAt));
    if (code == kMessageGameTerminated) {
        std::lock_guard<std::mutex> held(lock);
        terminated = true;
    }
    Deliver(message);
}

// Ends a connection, on the io thread. The peer leaves the list first, so the events below no
// longer count or address it. The two locks are taken one after the other, not nested.
void Game::Dropped(const PeerRef& peer)
{
    {
        std::lock_guard<std::mutex> held(lock);
        peers.erase(std::remove(peers.begin(), peers.end(), peer), peers.end());
    }
    {
        std::lock_guard<std::mutex> held(peer->sendLock);
        close(peer->fd);
        peer->fd = -1;
    }
    if (stopping)
        return;
    if (isHost) {
        // A peer that was never admitted leaves silently, as nobody heard of it joining.
        if (peer->admitted)
            PlayerEvent(kMessagePlayerLeft, peer->id, nullptr);
        return;
    }
    // For a player a lost connection is the end of the game. If the host announced it, Received
    // has set terminated already and no second message is queued.
    bool told;
    {
        std::lock_guard<std::mutex> held(lock);
        told = terminated;
        terminated = true;
    }
    if (!told)
        Deliver(Make(int32_t(kMessageGameTerminated), kHostPlayerId, myId, nullptr, 0, kSendRegistered));
}

// The io thread. Slot 0 is the wake pipe, then comes the listener on the host, then the peers in
// the order of polled; the walk over the results relies on that order.
void Game::Run()
{
    while (!stopping) {
        std::vector<pollfd> fds{{wake[0], POLLIN, 0}};
        if (listener >= 0)
            fds.push_back({listener, POLLIN, 0});
        std::vector<PeerRef> polled;
        {
            std::lock_guard<std::mutex> held(lock);
            polled = peers;
        }
        for (const PeerRef& p : polled)
            fds.push_back({p->fd, POLLIN, 0});
        if (poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR)
            return;
        if (stopping || (fds[0].revents & POLLIN))
            return;
        size_t at = 1;
        if (listener >= 0) {
            if (fds[at].revents & POLLIN) {
                sockaddr_in from{};
                socklen_t length = sizeof from;
                const int fd = accept4(listener, reinterpret_cast<sockaddr*>(&from), &length, SOCK_CLOEXEC);
                if (fd >= 0) {
                    const int on = 1;
                    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
                    auto peer = std::make_shared<Peer>();
                    peer->fd = fd;
                    char text[INET_ADDRSTRLEN] = {};
                    inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
                    peer->address = text;
                    std::lock_guard<std::mutex> held(lock);
                    // Not in polled, so the slots of this pass still match; it is polled from the
                    // next pass on.
                    peers.push_back(peer);
                }
            }
            ++at;
        }
        for (const PeerRef& peer : polled) {
            const short events = fds[at++].revents;
            if (!events)
                continue;
            uint8_t buffer[16384];
            const ssize_t got = recv(peer->fd, buffer, sizeof buffer, 0);
            if (got <= 0) {
                Dropped(peer);
                continue;
            }
            peer->input.insert(peer->input.end(), buffer, buffer + got);
            bool malformed = false;
            // One recv may bring several frames or part of one. Whole frames are used up here, and
            // the rest waits in input for more bytes.
            for (;;) {
                uint8_t* message = nullptr;
                size_t consumed = 0;
                const FrameStatus status = DecodeFrame(peer->input.data(), peer->input.size(), &message, &consumed);
                if (status == FrameStatus::kNeedMore)
                    break;
                if (status == FrameStatus::kMalformed) {
                    malformed = true;
                    break;
                }
                peer->input.erase(peer->input.begin(), peer->input.begin() + ptrdiff_t(consumed));
                Received(peer, message);
            }
            if (malformed) {
                Log("malformed frame; peer disconnected");
                Dropped(peer);
            }
        }
    }
}

// Reads one frame from the start of the data: a 4-byte length, then a message of that many bytes.
// With a length of 1000 it needs 1004 bytes and consumes as many. Fewer gives kNeedMore, and the
// caller tries again with more; on kMessage the caller owns the message.
FrameStatus DecodeFrame(const uint8_t* data, size_t size, uint8_t** message, size_t* consumed)
{
    *message = nullptr;
    *consumed = 0;
    if (size < 4)
        return FrameStatus::kNeedMore;
    const uint32_t total = ntohl(Load(data, 0));
    // Checked before waiting for the body, so a huge length is refused at once and not buffered.
    if (total < kMessageHeaderSize || total > kMaxFrame)
        return FrameStatus::kMalformed;
    if (size < 4 + size_t(total))
        return FrameStatus::kNeedMore;
    const uint8_t* frame = data + 4;
    // The header repeats the length, and later code relies on that copy, so the two must agree.
    if (ntohl(Load(frame, kMessageLengthAt)) != total)
        return FrameStatus::kMalformed;
    uint8_t* m = AllocateMessage(total, 0, 0, 0);
    if (!m)
        return FrameStatus::kMalformed;
    for (size_t w = 0; w < kHeaderWords; ++w)
        Store(m, w * 4, ntohl(Load(frame, w * 4)));
    std::memcpy(m + kMessageHeaderSize, frame + kMessageHeaderSize, total - kMessageHeaderSize);
    *message = m;
    *consumed = 4 + size_t(total);
    return FrameStatus::kMessage;
}

bool MessageIsWhole(const uint8_t* message)
{
    const uint32_t total = Load(message, kMessageLengthAt);
    const uint32_t code = Load(message, kMessageCodeAt);
    if (code == kMessagePlayerJoined || code == kMessagePlayerLeft)
        return total >= kMessageHeaderSize + 8;
    // The count word must be there before it is read. The count is capped as in Screen, and a
    // count of 10 needs 14 body bytes.
    if (code == kMessageJoinReply)
        return total >= kMessageHeaderSize + 4 &&
               std::min<uint32_t>(Load(message, kMessageHeaderSize), kJoinReplyMax) <= total - kMessageHeaderSize - 4;
    return true;
}

namespace {

// The pipe comes before the thread, which polls it from the start. The thread keeps a raw pointer,
// so the game must outlive it.
bool StartThread(Game* game)
{
    if (pipe2(game->wake, O_CLOEXEC) != 0)
        return false;
    game->io = std::thread([game] { game->Run(); });
    return true;
}

} // namespace

void SetJoinScreen(JoinScreen screen)
{
    gScreen.store(screen);
}

int32_t HostGame(Game** out, uint16_t port, int32_t maxPlayers, const std::string& gameName,
                 const std::string& password, const std::string& playerName, uint32_t playerType)
{
    *out = nullptr;
    auto game = std::make_unique<Game>();
    game->isHost = true;
    game->myId = kHostPlayerId;
    game->maxPlayers = maxPlayers;
    game->gameName = gameName.substr(0, 31);
    game->password = password.substr(0, 31);
    game->myName = playerName;
    game->myType = playerType;
    game->listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (game->listener < 0)
        return kSessionHostFailed;
    const int on = 1;
    setsockopt(game->listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_ANY);
    at.sin_port = htons(port);
    socklen_t length = sizeof at;
    if (bind(game->listener, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || listen(game->listener, 16) != 0 ||
        getsockname(game->listener, reinterpret_cast<sockaddr*>(&at), &length) != 0) {
        close(game->listener);
        return kSessionHostFailed;
    }
    // With port 0 the system chose the port; this is the real one.
    game->port = ntohs(at.sin_port);
    if (!StartThread(game.get())) {
        close(game->listener);
        return kSessionNoMemory;
    }
    *out = game.release();
    return kSessionNoError;
}

// Success means connected with the request sent, not admitted: approval or denial arrives later
// through ReceiveMessage. The address must be dotted IPv4, as names are not looked up.
int32_t JoinGame(Game** out, const std::string& address, uint16_t port, const std::string& playerName,
                 const std::string& password, uint32_t playerType, const void* custom, uint32_t customLength)
{
    *out = nullptr;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    if (inet_pton(AF_INET, address.c_str(), &to.sin_addr) != 1)
        return kSessionBadAddress;
    if (customLength > kMaxFrame - kJoinCustomAt)
        return kSessionJoinFailed;
    // Non-blocking, so that the wait for the connection can be limited to 3 seconds.
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return kSessionJoinFailed;
    int status = connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to);
    if (status != 0 && errno == EINPROGRESS) {
        pollfd wait{fd, POLLOUT, 0};
        int error = 0;
        socklen_t length = sizeof error;
        // Writable only means that the attempt has ended; SO_ERROR tells whether it succeeded.
        status = poll(&wait, 1, kConnectTimeoutMs) == 1 &&
                         getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0
                     ? 0
                     : -1;
    }
    if (status != 0) {
        close(fd);
        return kSessionJoinFailed;
    }
    // Blocking again, as SendAll would take a full send buffer for a failure.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);

    auto game = std::make_unique<Game>();
    game->myName = playerName;
    game->myType = playerType;
    auto host = std::make_shared<Peer>();
    host->fd = fd;
    host->id = kHostPlayerId;
    host->admitted = true;
    host->address = address;
    game->peers.push_back(host);

    std::vector<uint8_t> body(kJoinCustomAt - kMessageHeaderSize + customLength);
    uint8_t* request = AllocateMessage(uint32_t(kMessageHeaderSize + body.size()), int32_t(kMessageJoinRequest), 0,
                                       kHostPlayerId);
    if (!request) {
        close(fd);
        return kSessionNoMemory;
    }
    StorePascal(request, kJoinNameAt, playerName);
    StorePascal(request, kJoinPasswordAt, password);
    Store(request, kJoinTypeAt, playerType);
    Store(request, kJoinCustomLengthAt, customLength);
    if (customLength)
        std::memcpy(request + kJoinCustomAt, custom, customLength);
    // Sent before the thread starts and before the caller has the game, so it is the first frame
    // the host sees.
    const bool sent = host->Write(request);
    ReleaseMessage(game.get(), request);
    if (!sent || !StartThread(game.get())) {
        close(fd);
        return kSessionJoinFailed;
    }
    *out = game.release();
    return kSessionNoError;
}

// Ends the game and frees it. The caller must have no other call on it in progress and must not be
// inside a join screen, whose thread is joined here.
void DisposeGame(Game* game, bool terminate)
{
    if (!game)
        return;
    if (terminate && game->isHost) {
        for (const PeerRef& p : game->Admitted()) {
            uint8_t* m = game->Make(int32_t(kMessageGameTerminated), kHostPlayerId, p->id, nullptr, 0, kSendRegistered);
            p->Write(m);
            ReleaseMessage(game, m);
        }
    }
    // Set before the wake-up, so the thread leaves its loop and reports no more departures.
    game->stopping = true;
    if (game->wake[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t ignored = write(game->wake[1], &byte, 1);
    }
    if (game->io.joinable())
        game->io.join();
    for (const PeerRef& p : game->peers) {
        std::lock_guard<std::mutex> held(p->sendLock);
        if (p->fd >= 0)
            close(p->fd);
        p->fd = -1;
    }
    if (game->listener >= 0)
        close(game->listener);
    for (int fd : game->wake)
        if (fd >= 0)
            close(fd);
    for (uint8_t* m : game->queue)
        ReleaseMessage(game, m);
    delete game;
}

uint16_t PortOf(Game* game)
{
    return game ? game->port : 0;
}

int32_t SendMessage(Game* game, int32_t to, int32_t code, const void* body, uint32_t length, uint32_t flags)
{
    if (!game)
        return kSessionSendFailed;
    if (length > kMaxFrame - kMessageHeaderSize)
        return kSessionSendFailed;
    const int32_t me = game->myId;
    uint8_t* message = game->Make(code, me, to, body, length, flags);
    if (!message)
        return kSessionNoMemory;
    const bool self = (flags & kSendSelf) != 0;
    if (!game->isHost) {
        // Through the host, which routes it (back to this player too with self-send).
        if (to == me) {
            game->Deliver(message);
            return kSessionNoError;
        }
        PeerRef host = game->PeerById(kHostPlayerId);
        const bool ok = host && host->Write(message);
        ReleaseMessage(game, message);
        return ok ? kSessionNoError : kSessionSendFailed;
    }
    std::vector<PeerRef> targets;
    bool local = false;
    // The host's own copy of a message to all needs kSendSelf here, while in Route the host always
    // gets one.
    if (to == kAllPlayers) {
        targets = game->Admitted();
        local = self;
    } else if (to == kHostOnly || to == kHostPlayerId) {
        local = true;
    } else if (PeerRef p = game->PeerById(to)) {
        targets.push_back(p);
    } else {
        ReleaseMessage(game, message);
        return kSessionNoSuchPlayer;
    }
    bool ok = true;
    // Write stands before ok, so one failed player does not keep the message from the rest.
    for (const PeerRef& p : targets)
        ok = p->Write(message) && ok;
    if (local)
        game->Deliver(message);
    else
        ReleaseMessage(game, message);
    return ok ? kSessionNoError : kSessionSendFailed;
}

// Does not wait: null means nothing is queued. The caller owns the message and must release it.
uint8_t* ReceiveMessage(Game* game)
{
    if (!game)
        return nullptr;
    std::lock_guard<std::mutex> held(game->lock);
    if (game->queue.empty())
        return nullptr;
    uint8_t* m = game->queue.front();
    game->queue.pop_front();
    return m;
}

int32_t MyPlayerId(Game* game)
{
    return game ? game->myId.load() : 0;
}

bool GetGameInfo(Game* game, uint8_t* info)
{
    if (!game || !game->isHost)
        return false;
    // Cleared first, as StorePascal leaves the bytes after the text alone.
    std::memset(info, 0, kGameInfoSize);
    Store(info, 0, uint32_t(game->maxPlayers));
    Store(info, 4, uint32_t(game->PlayerCount()));
    Store(info, 12, 1);
    StorePascal(info, kGameInfoNameAt, game->gameName);
    StorePascal(info, kGameInfoPasswordAt, game->password);
    return true;
}

int32_t RemovePlayer(Game* game, int32_t player)
{
    if (!game || !game->isHost)
        return kSessionNoSuchPlayer;
    PeerRef p = game->PeerById(player);
    if (!p)
        return kSessionNoSuchPlayer;
    shutdown(p->fd, SHUT_RDWR); // the session thread sees the end and tells the others
    return kSessionNoError;
}

bool GetPlayerInfo(Game* game, int32_t player, PlayerRecord* record)
{
    if (!game)
        return false;
    if (player == game->myId) {
        record->id = player;
        record->type = game->myType;
        record->name = game->myName;
        record->address = "127.0.0.1";
        return true;
    }
    // Players can ask only about themselves: on their side the host's peer has no name or type
    // filled in.
    PeerRef p = game->PeerById(player);
    if (!p || (!game->isHost))
        return false;
    record->id = p->id;
    record->type = p->type;
    record->name = p->name;
    record->address = p->address;
    return true;
}

} // namespace host::netsession
