/*
 * Runs the remote-file device against a small host on a loopback socket, served by a thread of the
 * test process. The host keeps files in a map and logs each open, read, write and close it
 * receives, so tests can check both the bytes that arrive and the exact requests that carried
 * them. A mutex guards the map and the log, which both threads use. A test creates the host first,
 * then calls Connect, which creates and registers the device; TearDown puts the global file-layer
 * state back for the next test.
 */
#include "ry2api/rycore/ryfile/ryfiletm.h"

#include "ry2api/rycore/RyTestSupport_test.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/ryfile/ryfilestream.h"
#include "ry2api/rynet/rysocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// A development host on loopback that serves files from memory and logs the
// requests it receives, one connection at a time.
class FakeHost {
public:
    explicit FakeHost(std::string version, std::string rules) : m_version(std::move(version)), m_rules(std::move(rules))
    {
        m_listen = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(m_listen, 4);
        socklen_t n = sizeof a;
        // The address was bound with port 0, so the system picked a free port; this reads it back
        // for Connect.
        getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &n);
        m_port = ntohs(a.sin_port);
        // Started in the body because m_lock, m_files and m_log are declared after m_thread: a
        // thread started from the initialiser list could use them before they are constructed.
        m_thread = std::thread([this] { Serve(); });
    }
    ~FakeHost()
    {
        // The serving loops wait at most 50 ms per poll before looking at this flag, so the join
        // ends soon even with a client still connected. The socket is closed only after the thread
        // has stopped using it.
        m_stop = true;
        m_thread.join();
        close(m_listen);
    }
    int Port() const { return m_port; }
    void Put(const std::string& path, const std::string& bytes)
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_files[path] = bytes;
    }
    std::string File(const std::string& path)
    {
        std::lock_guard<std::mutex> g(m_lock);
        return m_files[path];
    }
    std::vector<std::string> Log()
    {
        std::lock_guard<std::mutex> g(m_lock);
        return m_log;
    }
    void ClearLog()
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_log.clear();
    }
    // Set by the test thread while the serving thread reads it, hence atomic.
    std::atomic<bool> oversizeReads{false};

private:
    // Collects exactly n bytes, however the stream splits them. It gives up when the client
    // disconnects or the host is stopping; a poll timeout alone just waits again.
    bool Recv(int c, void* out, size_t n)
    {
        auto* p = static_cast<uint8_t*>(out);
        while (n) {
            pollfd f{c, POLLIN, 0};
            if (poll(&f, 1, 50) <= 0) {
                if (m_stop) return false;
                continue;
            }
            ssize_t got = recv(c, p, n, 0);
            if (got <= 0) return false;
            p += got;
            n -= static_cast<size_t>(got);
        }
        return true;
    }
    bool RecvText(int c, std::string& out)
    {
        // Reads one byte at a time up to the terminating zero, so that no byte of the following
        // message is consumed.
        for (char ch; Recv(c, &ch, 1);) {
            if (!ch) return true;
            out += ch;
        }
        return false;
    }
    // A request's handle byte, u64 position and u32 length.
    bool RecvRange(int c, uint8_t* handle, uint64_t* pos, uint32_t* len)
    {
        // 1 handle byte + 8 position bytes + 4 length bytes = 13. The numbers sit at offsets 1 and
        // 9, unaligned, so they are copied out with memcpy.
        uint8_t b[13];
        if (!Recv(c, b, 13)) return false;
        *handle = b[0];
        std::memcpy(pos, b + 1, 8);
        std::memcpy(len, b + 9, 4);
        return true;
    }
    static void Put32(std::string& m, uint32_t v)
    {
        // Lowest byte first: 1696 (0x6A0) goes out as A0 06 00 00.
        for (int i = 0; i < 4; ++i) m += static_cast<char>(v >> (8 * i));
    }
    static void Put64(std::string& m, uint64_t v)
    {
        for (int i = 0; i < 8; ++i) m += static_cast<char>(v >> (8 * i));
    }
    void Note(const std::string& entry)
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_log.push_back(entry);
    }
    void Serve()
    {
        while (!m_stop) {
            pollfd f{m_listen, POLLIN, 0};
            if (poll(&f, 1, 50) <= 0) continue;
            int c = accept(m_listen, nullptr, nullptr);
            if (c < 0) continue;
            Session(c);
            close(c);
        }
    }
    void Session(int c)
    {
        // Handle bytes are chosen by the client and mean something only within one connection, so
        // the map starts empty for each session.
        std::map<uint8_t, std::string> open;
        char tag[5] = {};
        while (Recv(c, tag, 4)) {
            std::string t(tag, 4), reply;
            if (t == "__PC") {
                char v[4];
                // The four bytes after the tag are read only to keep the stream in step; the reply
                // is the version text directly followed by the rules.
                if (!Recv(c, v, 4)) return;
                reply = m_version + m_rules;
            } else if (t == "OPN2") {
                // The first byte is the handle that later requests name, the second the mode. Mode
                // 0 needs an existing file, while any other mode is accepted for a new one and
                // mode 1 also empties it.
                uint8_t hm[2];
                std::string path;
                if (!Recv(c, hm, 2) || !RecvText(c, path)) return;
                Note("OPN2 " + path);
                // Note takes the same non-recursive mutex, so it has to run before this lock, not
                // under it.
                std::lock_guard<std::mutex> g(m_lock);
                bool ok = m_files.count(path) || hm[1] != 0;
                if (hm[1] == 1) m_files[path].clear();
                reply = "FHD2";
                reply += static_cast<char>(ok ? 1 : 0);
                reply += '\0';
                Put64(reply, ok ? m_files[path].size() : 0);
                Put64(reply, 0);
                Put64(reply, ok ? hm[0] + 100u : 0);
                Put64(reply, 0);
                Put32(reply, 0);
                if (ok) open[hm[0]] = path;
            } else if (t == "READ") {
                uint8_t handle;
                uint64_t pos;
                uint32_t len;
                if (!RecvRange(c, &handle, &pos, &len)) return;
                Note("READ " + std::to_string(len));
                std::string data = File(open[handle]);
                // substr throws when the position lies beyond the end, so such reads are answered
                // with no data.
                std::string part = pos < data.size() ? data.substr(pos, len) : "";
                // The length field below counts the 64 extra bytes too, so the message stays well
                // formed and only the comparison with the requested length can reveal the excess.
                if (oversizeReads) part += std::string(64, 'x');
                reply = "RDAT";
                reply += '\1';
                Put32(reply, static_cast<uint32_t>(part.size()));
                reply += part;
            } else if (t == "WRIT") {
                uint8_t handle;
                uint64_t pos;
                uint32_t len;
                if (!RecvRange(c, &handle, &pos, &len)) return;
                std::string data(len, 0);
                if (!Recv(c, data.data(), len)) return;
                Note("WRIT " + std::to_string(len));
                {
                    std::lock_guard<std::mutex> g(m_lock);
                    std::string& f = m_files[open[handle]];
                    // Grows the file to fit the chunk: the second 1003-byte chunk, at position
                    // 1003, extends it from 1003 to 2006 bytes. The replace then swaps equal
                    // lengths, so the size no longer changes.
                    if (f.size() < pos + len) f.resize(pos + len);
                    f.replace(pos, len, data);
                }
                reply = "WDAT";
                reply += '\1';
                Put32(reply, len);
            } else if (t == "CLOS") {
                uint8_t h;
                if (!Recv(c, &h, 1)) return;
                Note("CLOS");
                // A close gets no reply, so this skips the send at the bottom of the loop.
                continue;
            } else if (t == "GDIR") {
                uint8_t cap[4];
                std::string path;
                if (!Recv(c, cap, 4) || !RecvText(c, path)) return;
                std::string listing;
                std::lock_guard<std::mutex> g(m_lock);
                for (const auto& [name, bytes] : m_files) {
                    // The backslash is added here, so the path has to arrive without a trailing
                    // one: "dir" matches "dir\one".
                    if (name.rfind(path + "\\", 0) != 0) continue;
                    Put32(listing, 2);
                    Put32(listing, static_cast<uint32_t>(bytes.size()));
                    // Two 7-byte times, created then modified, each ending in the year with its
                    // low byte first: E8 07 is 0x07E8, 2024, and E9 07 is 2025.
                    listing += std::string("\1\2\3\4\5\xE8\x07", 7) + std::string("\1\2\3\4\5\xE9\x07", 7);
                    listing += name.substr(path.size() + 1) + '\0';
                }
                reply = "WDIR";
                reply += '\1';
                Put32(reply, static_cast<uint32_t>(listing.size()));
                reply += listing;
            } else {
                return;
            }
            // MSG_NOSIGNAL turns a write to a client that has gone into an error; otherwise
            // SIGPIPE could end the whole test process.
            if (send(c, reply.data(), reply.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(reply.size())) return;
        }
    }

    std::string m_version, m_rules;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    std::mutex m_lock;
    std::map<std::string, std::string> m_files;
    std::vector<std::string> m_log;
};

std::string Pattern(size_t n)
{
    std::string s(n, 0);
    // i * 31 alone repeats every 256 bytes, and a 32768-byte chunk is a multiple of that, so all
    // full chunks would look alike. The i / 1000 term makes them differ (byte 0 is 0, byte 32768
    // is 32), so a swapped or repeated chunk is noticed.
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 31 + i / 1000);
    return s;
}

// One rule: every path goes to the development host (type byte 4 = device 5).
const std::string kAllToHost = std::string("RULE") + '\4' + '\0' + '\0';

struct TMTest : ::testing::Test {
    ry::test::FileLayerRoot files;
    RyFileDevice* device = nullptr;

    void Connect(FakeHost& host)
    {
        // Port and connect routine must be set before the device is created, since creation is
        // what brings up the link.
        RyFileTMSetPortForTests(host.Port());
        RyFileTMEnable("127.0.0.1", &RyHostLinkConnect);
        device = RyFileDeviceTMCreate();
        ASSERT_NE(device, nullptr);
        ASSERT_NE(RyFileTMLink(), nullptr);
        // The link is null until a device exists, so its retry settings cannot be shortened any
        // earlier.
        RyFileTMLink()->connectAttempts = 2;
        RyFileTMLink()->retryDelayMs = 10;
        RyFileDeviceRegister(device);
    }
    void TearDown() override
    {
        // The host is a local of the test body and is already destroyed here, so this clean-up
        // cannot count on replies. Open files are closed while their device still exists; handle 0
        // is skipped because it stands for a failed open.
        for (uint32_t i = 1; i < RY_FILE_TABLE_ENTRIES; ++i) RyFileClose(i);
        // The socket is dropped before the reset frees the link that holds it.
        if (RyFileTMLink()) RyHostLinkDrop(RyFileTMLink());
        RyFileTMResetForTests();
        delete device;
        RyFileTMEnable(nullptr, nullptr);
        RyFileTMSetPortForTests(0);
        RyFilePathRuleCount = 0;
        RyFileHostTooOld = 0;
        // Both pointers may still refer to the device just deleted, so they return to the local
        // one before another test uses them.
        RyFileSetCurrentDevice(&RyFileHostDevice);
        RyFileWritableDevice = &RyFileHostDevice;
    }
};

} // namespace

TEST_F(TMTest, HelloRulesAndStreamedReadsInChunks)
{
    FakeHost host("0304", kAllToHost);
    const std::string data = Pattern(100000);
    host.Put("remote.bin", data);
    Connect(host);
    EXPECT_EQ(RyFileWritableDevice, device);
    ASSERT_EQ(RyFilePathRuleCount, 1);
    EXPECT_EQ(RyFileDeviceFind("remote.bin"), device);

    uint32_t h = RyFileOpen("remote.bin", 0);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(RyFileFromHandle(h)->m_kind, RY_FILE_KIND_STREAM); // reads are read ahead
    EXPECT_EQ(RyFileGetSize(h), 100000);
    std::string out(100000, 0);
    int32_t total = 0;
    // One call may return less than asked, so the loop carries on from the bytes received until a
    // read gives 0.
    for (int32_t n; (n = RyFileRead(h, out.data() + total, 100000 - total)) > 0;) total += n;
    EXPECT_EQ(total, 100000);
    EXPECT_TRUE(out == data);
    std::vector<std::string> reads;
    for (const std::string& e : host.Log())
        if (e.rfind("READ", 0) == 0) reads.push_back(e);
    // 3 * 32768 = 98304 leaves 1696 of the 100000 bytes, so the last request is cut to what
    // remains and none is sent past the end.
    EXPECT_EQ(reads, (std::vector<std::string>{"READ 32768", "READ 32768", "READ 32768", "READ 1696"}));
    RyFileClose(h);

    // A direct read of a remote file goes in chunks of 32 KiB too.
    host.ClearLog();
    RyFile* file = RyFileTMOpen("remote.bin", 0);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->Read(out.data(), 70000), 70000);
    EXPECT_TRUE(out.substr(0, 70000) == data.substr(0, 70000));
    // The closed stream's remote file goes out with the next request.
    EXPECT_EQ(host.Log(),
              (std::vector<std::string>{"CLOS", "OPN2 remote.bin", "READ 32768", "READ 32768", "READ 4464"}));
    delete file;
    EXPECT_EQ(RyFileTMOpen("absent.bin", 0), nullptr);
}

TEST_F(TMTest, SeeksAreLocalAndClamped)
{
    FakeHost host("0304", kAllToHost);
    host.Put("k.bin", std::string(1000, 'k'));
    Connect(host);
    RyFile* file = RyFileTMOpen("k.bin", 0);
    ASSERT_NE(file, nullptr);
    // The cases run in order on one file of 1000 bytes, so origin 1 builds on the row before: 5 +
    // 20 = 25, then 25 - 100 is held at 0. Origin 2 subtracts the offset from the end: 10 gives
    // 990, while -10 would give 1010 and is held at 1000.
    struct Case {
        int64_t offset;
        int origin;
        int64_t at;
    } cases[] = {{10, 2, 990}, {-10, 2, 1000}, {5, 0, 5}, {20, 1, 25}, {-100, 1, 0}, {5000, 0, 1000}};
    for (const Case& c : cases) EXPECT_EQ(file->Seek(c.offset, c.origin), c.at) << c.offset << " " << c.origin;
    EXPECT_EQ(file->Tell(), 1000);
    delete file;
}

TEST_F(TMTest, WritesGoInChunksAndClosesAreBatched)
{
    FakeHost host("0304", kAllToHost);
    Connect(host);
    const std::string data = Pattern(2500);
    uint32_t w = RyFileOpen("out.bin", 1);
    ASSERT_NE(w, 0u);
    EXPECT_EQ(RyFileFromHandle(w)->m_kind, RY_FILE_KIND_TM);
    EXPECT_EQ(RyFileWrite(w, data.data(), 2500), 2500);
    // Each chunk is acknowledged by the host, so the whole file is there before the handle is
    // closed.
    EXPECT_TRUE(host.File("out.bin") == data);
    RyFileClose(w);

    host.Put("a", "1");
    RyFile* three[3];
    for (RyFile*& f : three) {
        f = RyFileTMOpen("a", 0);
        ASSERT_NE(f, nullptr);
    }
    auto closes = [&] {
        int n = 0;
        for (const std::string& e : host.Log()) n += e == "CLOS";
        return n;
    };
    EXPECT_EQ(closes(), 1); // the written file's, sent with the first open
    for (RyFile* f : three) delete f;
    EXPECT_EQ(RyFileTMPendingCloses(), 3);
    EXPECT_EQ(closes(), 1); // nothing sent at once
    RyFile* next = RyFileTMOpen("a", 0);
    ASSERT_NE(next, nullptr);
    // The host handles one connection in order and the open waited for its reply, so the closes
    // sent ahead of it are already in the log.
    std::vector<std::string> log = host.Log();
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(log.end() - 4, log.end()),
              (std::vector<std::string>{"CLOS", "CLOS", "CLOS", "OPN2 a"}));
    std::vector<std::string> writes;
    for (const std::string& e : log)
        if (e.rfind("WRIT", 0) == 0) writes.push_back(e);
    // 1003 + 1003 + 494 = 2500.
    EXPECT_EQ(writes, (std::vector<std::string>{"WRIT 1003", "WRIT 1003", "WRIT 494"}));

    // Without further requests the close goes out after 30 frames.
    delete next;
    for (int frame = 0; frame < 29; ++frame) RyFileTMUpdate();
    EXPECT_EQ(RyFileTMPendingCloses(), 1);
    RyFileTMUpdate();
    EXPECT_EQ(RyFileTMPendingCloses(), 0);
    // 1 close for the written file, 3 for the batch and 1 from the countdown make 5. As nothing
    // answers a close, the log has to be polled until the last one arrives.
    EXPECT_TRUE(ry::test::Eventually([&] { return closes() == 5; }));
}

TEST_F(TMTest, ListingsAndRepliesLongerThanAsked)
{
    FakeHost host("0304", kAllToHost);
    host.Put("dir\\one", "1");
    host.Put("dir\\three", "333");
    Connect(host);
    int slot = device->FindFirst("dir\\");
    ASSERT_GT(slot, 0);
    RyFileInfo info;
    // FindNext returns the length of the name, 3 for "one" and 5 for "three", and 0 at the end.
    // The host's map is sorted, which fixes the order.
    ASSERT_EQ(device->FindNext(slot, &info), 3);
    EXPECT_STREQ(info.name, "one");
    EXPECT_EQ(info.created.year, 2024);
    EXPECT_EQ(info.modified.year, 2025);
    ASSERT_EQ(device->FindNext(slot, &info), 5);
    EXPECT_EQ(info.size, 3u);
    EXPECT_EQ(device->FindNext(slot, &info), 0);
    device->FindClose(slot);

    // A host that sends more than was asked for gets nothing copied.
    host.oversizeReads = true;
    RyFile* file = RyFileTMOpen("dir\\one", 0);
    ASSERT_NE(file, nullptr);
    char out[4] = {};
    // One byte is asked for and 65 are announced, so the read counts as 0 bytes.
    EXPECT_EQ(file->Read(out, 1), 0);
    delete file;
}

TEST_F(TMTest, AnOldHostLeavesTheDeviceRegisteredButNotWritable)
{
    FakeHost host("0303", kAllToHost);
    Connect(host);
    // The version is one below the "0304" the other tests use, which is enough to have the host
    // refused as the writable device.
    EXPECT_EQ(RyFileHostTooOld, 1);
    EXPECT_GE(device->m_index, 0);
    EXPECT_EQ(RyFileWritableDevice, &RyFileHostDevice);
}

TEST_F(TMTest, OffUnlessEnabled)
{
    // Holds after other tests too, because TearDown disables the device and frees the shared link.
    EXPECT_FALSE(RyFileTMEnabled());
    EXPECT_EQ(RyFileTMOpen("\\x", 0), nullptr); // no link
}
