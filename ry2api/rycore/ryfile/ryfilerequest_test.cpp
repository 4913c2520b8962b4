/*
 * Drives the one global request queue with requests that log how they were served, then checks
 * service order, states, notifications and delivered bytes. A test submits requests, and a call of
 * RyPakStreamReset serves them on the calling thread and closes the current pak, so the checks can
 * follow directly. The queue, the disc-order switch and the last-opened position are globals,
 * which the fixture puts back around its tests. The later tests swap the logging requests for the
 * animation, whole-pak and byte-reading kinds, first over loose files with a small arena and at
 * the end over mounted archives.
 */
#include "ry2api/rycore/ryfile/ryfilerequest.h"

#include "ry2api/rycore/rycompress.h"
#include "ry2api/rycore/ryfile/RyDatTestSupport_test.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/ryfile/ryfiledat.h"
#include "ry2api/rycore/ryfile/ryfiledevice.h"
#include "ry2api/rycore/ryfile/ryfilerequestkinds.h"
#include "ry2api/rycore/ryfile/rypakfile.h"
#include "ry2api/rycore/rylz2kcodec.h"
#include "ry2api/rycore/rymemorymanager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using ry::test::PutU32;

// An entry's place in the vector is its index in the pak, and the tests on service order lean on
// that.
struct PakEntry {
    std::string name, data;
};

std::string BuildPak(const std::vector<PakEntry>& entries)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const PakEntry& e : entries)
        pairs.emplace_back(e.name, e.data);
    return ry::test::PakBytes(pairs);
}

// Entry i is named "e" plus i and holds "data of entry " plus i, so the delivered bytes alone tell
// which entry was served.
std::vector<PakEntry> NumberedEntries(int n)
{
    std::vector<PakEntry> entries;
    for (int i = 0; i < n; ++i)
        entries.push_back({"e" + std::to_string(i), "data of entry " + std::to_string(i)});
    return entries;
}

// What the service did, in order.
struct ServiceLog {
    // Filled for both sorts of request, while the two lists below grow only for pak entries. With
    // a plain request in the mix, the same index in served and paks can mean different requests.
    std::vector<std::string> served;     // path or entry name
    // Bare pointers with no reference taken, meant for comparison and never followed.
    std::vector<RyRefCounted*> paks;     // the current pak at each pak-entry load
    std::vector<std::string> delivered;  // the bytes of each pak entry
};

// Stands in for a real load: it opens nothing, logs the call and returns whatever outcome the test
// has set.
class RecordingRequest : public RyFileRequest {
public:
    RecordingRequest(ServiceLog* log, const char* path, RyFileNotifier* target = nullptr)
        : RyFileRequest(path, target), log_(log)
    {
    }
    RecordingRequest(ServiceLog* log, const char* pak, const char* entry, RyFileNotifier* target = nullptr)
        : RyFileRequest(pak, entry, target), log_(log)
    {
    }
    // In disc order the next request is chosen from RyDatLastOpenedPosition, so a load that opens
    // no file has to move that position itself. The not-on-DAT mark is skipped because it is no
    // position: cast to int64_t it would store -1.
    bool Load() override
    {
        log_->served.push_back(path);
        // Serving a request opens its member, as a real load does.
        if (datPosition != RY_REQUEST_NOT_ON_DAT)
            RyDatLastOpenedPosition = int64_t(datPosition);
        return loadResult;
    }
    // The bytes are copied into the log, so a test can compare them after the service has closed
    // the pak.
    bool LoadFromMemory(const void* data, uint32_t size) override
    {
        log_->served.push_back(entryName);
        log_->paks.push_back(RyRequestQueue.currentPak);
        log_->delivered.emplace_back(static_cast<const char*>(data), size);
        return loadResult;
    }
    bool Finish() override { return finishResult; }

    // False here ends the request as RY_REQUEST_FAILED. With this true and finishResult false it
    // ends as RY_REQUEST_REFUSED instead.
    bool loadResult = true;
    bool finishResult = true;

private:
    // Not owned; the log must live until the request has been served.
    ServiceLog* log_;
};

// Each all-done stores how many requests were done by then, so an expected list of {2} proves two
// things at once: the call came exactly once, and it came after the second request.
class CountingNotifier : public RyFileNotifier {
public:
    void OnRequestDone(RyFileRequest* request) override { done.push_back(request); }
    void OnAllDone() override { allDone.push_back(done.size()); }
    std::vector<RyFileRequest*> done;
    std::vector<size_t> allDone; // requests done when each all-done came
};

class FileRequestTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RyDiscOrder = 0;
        RyDatLastOpenedPosition = 0;
        // Without its set-up the queue has no locks, so there is no point in going on.
        ASSERT_TRUE(RyRequestQueue.initialised);
    }
    void TearDown() override
    {
        // The queue links the requests themselves and owns none of them. Whatever a test left
        // queued must therefore be served before requests_ is cleared, or the list would point at
        // deleted objects. Requests that live in a test's own scope are gone by now, so those
        // tests serve the queue before they return.
        RyPakStreamReset(&RyRequestQueue);
        RyDiscOrder = 0;
        RyDatLastOpenedPosition = 0;
        requests_.clear();
    }
    // The fixture owns the request; the returned pointer stays good until TearDown.
    RecordingRequest* Plain(const char* path, RyFileNotifier* target = nullptr)
    {
        requests_.emplace_back(new RecordingRequest(&log_, path, target));
        return requests_.back().get();
    }
    RecordingRequest* Entry(const char* pak, const char* entry, RyFileNotifier* target = nullptr)
    {
        requests_.emplace_back(new RecordingRequest(&log_, pak, entry, target));
        return requests_.back().get();
    }
    void Submit(RyFileRequest* r) { RyFileRequestSubmit(&RyRequestQueue, r); }
    // Walks the links without taking the queue's lock, so it is only for tests in which no other
    // thread is submitting.
    std::vector<std::string> QueuedPaths()
    {
        std::vector<std::string> out;
        for (RyFileRequest* r = RyRequestQueue.head; r; r = r->next)
            out.push_back(r->inPak ? r->entryName : r->path);
        return out;
    }

    ry::test::FileLayerRoot root_;
    ServiceLog log_;
    std::vector<std::unique_ptr<RecordingRequest>> requests_;
};

using Paths = std::vector<std::string>;

TEST_F(FileRequestTest, WithoutDiscOrderRequestsAreServedInFoldedPathOrder)
{
    // The byte 0x90 sorts before the letters. The two slashes are not folded together: '/' is 0x2F
    // and '\' is 0x5C, so levels/x precedes LEVELS\x by key, whereas A\two and a\TWO are equal and
    // stay as submitted.
    for (const char* p : {"b\\one", "A\\two", "\x90sound", "a\\TWO", "levels/x", "LEVELS\\x"})
        Submit(Plain(p));
    // The queue holds folded order; equal keys keep submission order.
    EXPECT_EQ(QueuedPaths(), (Paths{"\x90sound", "A\\two", "a\\TWO", "b\\one", "levels/x", "LEVELS\\x"}));
    EXPECT_EQ(RyRequestQueue.count, 6u);
    RyPakStreamReset(&RyRequestQueue);
    EXPECT_EQ(log_.served, (Paths{"\x90sound", "A\\two", "a\\TWO", "b\\one", "levels/x", "LEVELS\\x"}));
    EXPECT_EQ(RyRequestQueue.count, 0u);
    EXPECT_EQ(RyRequestQueue.head, nullptr);
}

TEST_F(FileRequestTest, FoldedComparison)
{
    // Bytes from 0x80 up count as negative, so "ab\x80" comes even before its own prefix "ab",
    // whose terminator is 0. The pair 0xE0 and 0xC0 shows that case folding reaches beyond ASCII.
    struct Case {
        const char *a, *b;
        int sign;
    } cases[] = {
        {"abc", "ABC", 0},   {"abc", "abd", -1},   {"ab", "abc", -1},     {"ab\x80", "ab", -1},
        {"\xe0", "\xc0", 0}, {"a/b", "a\\b", -1},   {"Z", "\x90", 1},      {"", "", 0},
    };
    for (const Case& c : cases) {
        const int r = RyFileRequestCompareFolded(c.a, c.b);
        // Reduces the result to -1, 0 or 1, since only its sign is promised.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
    }
}

TEST_F(FileRequestTest, DiscOrderServesFromTheLastOpenedMemberUpwardsThenWraps)
{
    RyDiscOrder = 1;
    RecordingRequest* a = Plain("p500");
    RecordingRequest* b = Plain("p100");
    RecordingRequest* c = Plain("p300");
    RecordingRequest* off = Plain("nowhere");
    // The positions must be in place before Submit, because insertion sorts by them; changing one
    // on a queued request would leave the list out of order.
    a->datPosition = 500;
    b->datPosition = 100;
    c->datPosition = 300;
    ASSERT_EQ(off->datPosition, RY_REQUEST_NOT_ON_DAT);
    for (RyFileRequest* r : {a, b, c, off})
        Submit(r);
    EXPECT_EQ(QueuedPaths(), (Paths{"nowhere", "p100", "p300", "p500"}));
    // From 250 the next member upwards is 300, then 500. Nothing lies above that, so the choice
    // wraps to the head, "nowhere". That load leaves the position at 500, so the choice wraps once
    // more and takes p100.
    RyDatLastOpenedPosition = 250;
    RyPakStreamReset(&RyRequestQueue);
    // Not on the archives: sorts first, served once the elevator wraps.
    EXPECT_EQ(log_.served, (Paths{"p300", "p500", "nowhere", "p100"}));
}

TEST_F(FileRequestTest, PlatformSuffixesAndOverlongNames)
{
    // The rewriting depends on the name: of the two .ghg paths the _wii one turns into _ruv and
    // the _ruv one stays as it is, and a .pak without a suffix gains _pc.
    struct Case {
        const char *in, *out;
    } cases[] = {{"chars\\walk_ps3.an3", "chars\\walk_ps3.an3"},
                 {"sfx\\door.XMA", "sfx\\door.wav"},
                 {"levels\\town_ruv.ghg", "levels\\town_ruv.ghg"},
                 {"levels\\town_wii.ghg", "levels\\town_ruv.ghg"},
                 {"levels\\x.pak", "levels\\x_pc.pak"},
                 {"readme.txt", "readme.txt"}};
    for (const Case& c : cases)
        EXPECT_STREQ(Plain(c.in)->path, c.out) << c.in;
    // The pak-entry form keeps its names.
    EXPECT_STREQ(Entry("chars_360.pak", "door.xma")->entryName, "door.xma");
    // Entry appended its request last, so back() is the one made on the line above.
    EXPECT_STREQ(requests_.back()->path, "chars_360.pak");

    // One character too many: a 260-byte field holds 259 characters and the terminator.
    const std::string longName(260, 'n');
    CountingNotifier target;
    RecordingRequest* tooLong = Plain(longName.c_str(), &target);
    RecordingRequest* longEntry = Entry("x.pak", longName.c_str(), &target);
    EXPECT_EQ(tooLong->path[0], 0);
    Submit(tooLong);
    Submit(longEntry);
    RyPakStreamReset(&RyRequestQueue);
    EXPECT_EQ(tooLong->state, RY_REQUEST_FAILED);
    EXPECT_EQ(longEntry->state, RY_REQUEST_FAILED);
    // Neither load function is reached for a name that did not fit, yet both requests still count
    // down their notifier, which is why the all-done comes after two.
    EXPECT_TRUE(log_.served.empty());
    EXPECT_EQ(target.allDone, (std::vector<size_t>{2}));
}

TEST_F(FileRequestTest, EntriesOfOnePakAreServedInEntryOrderThroughOneOpening)
{
    // Submitted as 7, 2, 5 and served as 2, 5, 7: a single forward pass over the pak. The same pak
    // pointer at all three loads shows that it was opened once.
    const std::vector<PakEntry> entries = NumberedEntries(9);
    root_.Write("data\\group.pak", BuildPak(entries));
    for (const char* e : {"e7", "e2", "e5"})
        Submit(Entry("data\\group.pak", e));
    RyPakStreamReset(&RyRequestQueue);
    EXPECT_EQ(log_.served, (Paths{"e2", "e5", "e7"}));
    EXPECT_EQ(log_.delivered, (Paths{entries[2].data, entries[5].data, entries[7].data}));
    ASSERT_EQ(log_.paks.size(), 3u);
    EXPECT_NE(log_.paks[0], nullptr);
    EXPECT_EQ(log_.paks[1], log_.paks[0]);
    EXPECT_EQ(log_.paks[2], log_.paks[0]);
    // Closed at the end of the service.
    EXPECT_EQ(RyRequestQueue.currentPak, nullptr);
    EXPECT_EQ(RyRequestQueue.currentEntry, RY_REQUEST_NO_ENTRY);
}

// The request that is served first of a pak keeps the opening alive, so a
// reopening is seen as a different pak object.
class HoldingRequest : public RecordingRequest {
public:
    using RecordingRequest::RecordingRequest;
    ~HoldingRequest() override { RyRefPtrRelease(&held); }
    bool LoadFromMemory(const void* data, uint32_t size) override
    {
        // The reference has to be taken during the load, while currentPak is set. Without it the
        // first pak could be freed and the next opening could land at the same address, and two
        // openings would then compare as equal.
        if (!held)
            RyRefPtrAssign(&held, RyRequestQueue.currentPak);
        return RecordingRequest::LoadFromMemory(data, size);
    }
    // A counted reference, given back by the destructor.
    RyRefCounted* held = nullptr;
};

TEST_F(FileRequestTest, EntryBehindTheReadPositionAndPlainRequestsReopenThePak)
{
    root_.Write("g_pc.pak", BuildPak(NumberedEntries(8)));
    HoldingRequest first(&log_, "g_pc.pak", "e5");
    Submit(&first);
    // Served after e5 although submitted now: the queue is served in one call,
    // so submit e3 from within the service, as another caller would.
    struct Late : RecordingRequest {
        using RecordingRequest::RecordingRequest;
        RyFileRequest* late = nullptr;
        bool LoadFromMemory(const void* d, uint32_t s) override
        {
            // Submitting from inside a load is allowed, and the running RyPakStreamReset call
            // still serves the new request.
            if (late)
                RyFileRequestSubmit(&RyRequestQueue, late);
            // Cleared so that a further load by this object could not link the same request into
            // the queue twice.
            late = nullptr;
            return RecordingRequest::LoadFromMemory(d, s);
        }
    };
    RecordingRequest* e3 = Entry("g_pc.pak", "e3");
    Late second(&log_, "g_pc.pak", "e6");
    // When e6 loads and submits e3, the pak has been read past index 3. Going back means a new
    // opening, so paks[2] differs from the pointer that e5 and e6 shared.
    second.late = e3;
    Submit(&second);
    RyPakStreamReset(&RyRequestQueue);
    EXPECT_EQ(log_.served, (Paths{"e5", "e6", "e3"}));
    ASSERT_EQ(log_.paks.size(), 3u);
    EXPECT_EQ(log_.paks[1], log_.paks[0]);
    EXPECT_NE(log_.paks[2], log_.paks[0]); // reopened

    // A plain request between two entries of one pak closes it.
    log_ = ServiceLog{};
    // All three requests carry the same path, and the plain one keeps its place between the two
    // entries. It logs no pak, so paks has two elements for three served requests. Holding the
    // opening used for e1 keeps its address from being reused for e4.
    HoldingRequest a(&log_, "g_pc.pak", "e1");
    Submit(&a);
    Submit(Plain("g_pc.pak"));
    Submit(Entry("g_pc.pak", "e4"));
    RyPakStreamReset(&RyRequestQueue);
    EXPECT_EQ(log_.served, (Paths{"e1", "g_pc.pak", "e4"}));
    ASSERT_EQ(log_.paks.size(), 2u);
    EXPECT_NE(log_.paks[1], log_.paks[0]);
}

TEST_F(FileRequestTest, StatesAndNotifications)
{
    root_.Write("s.pak", BuildPak(NumberedEntries(3)));
    CountingNotifier two, zero;
    RecordingRequest* ok = Plain("a", &two);
    RecordingRequest* refused = Plain("b", &two);
    refused->finishResult = false;
    // The count goes up when a request is constructed, not when it is submitted. A notifier
    // therefore knows its full batch before the first request is served and cannot report all-done
    // early.
    EXPECT_EQ(two.m_outstanding, 2);
    RecordingRequest* silent = Plain("c", &zero);
    // With the count already at zero the service makes neither call on the notifier, although the
    // request itself still ends as done.
    zero.m_outstanding = 0; // already counted down by someone else
    RecordingRequest* failing = Plain("d");
    failing->loadResult = false;
    // An entry the pak lacks and a pak that does not exist end the same way, as RY_REQUEST_FAILED,
    // and do not stop the requests around them.
    RecordingRequest* missingEntry = Entry("s.pak", "absent");
    RecordingRequest* missingPak = Entry("none.pak", "e1");
    for (RyFileRequest* r : {static_cast<RyFileRequest*>(ok), static_cast<RyFileRequest*>(refused),
                             static_cast<RyFileRequest*>(silent), static_cast<RyFileRequest*>(failing),
                             static_cast<RyFileRequest*>(missingEntry), static_cast<RyFileRequest*>(missingPak)})
        Submit(r);
    RyPakStreamReset(&RyRequestQueue);
    EXPECT_EQ(ok->state, RY_REQUEST_DONE);
    EXPECT_EQ(refused->state, RY_REQUEST_REFUSED);
    EXPECT_EQ(silent->state, RY_REQUEST_DONE);
    EXPECT_EQ(failing->state, RY_REQUEST_FAILED);
    EXPECT_EQ(missingEntry->state, RY_REQUEST_FAILED);
    EXPECT_EQ(missingPak->state, RY_REQUEST_FAILED);
    // A refused request is reported like a finished one; the notifier has to look at the state to
    // tell them apart.
    EXPECT_EQ(two.done, (std::vector<RyFileRequest*>{ok, refused}));
    EXPECT_EQ(two.allDone, (std::vector<size_t>{2}));
    EXPECT_EQ(two.m_outstanding, 0);
    EXPECT_TRUE(zero.done.empty());
    EXPECT_TRUE(zero.allDone.empty());
}

TEST_F(FileRequestTest, RequestsTakenOutBeforeServiceAreNotServed)
{
    CountingNotifier target;
    RecordingRequest* a = Plain("a", &target);
    RecordingRequest* b = Plain("b", &target);
    RecordingRequest* c = Plain("c", &target);
    for (RyFileRequest* r : {a, b, c})
        Submit(r);
    EXPECT_TRUE(RyFileRequestQueueRemove(&RyRequestQueue, b));
    // A second removal reports false and leaves the list and its count alone. The request stays in
    // the waiting state, as it was never served.
    EXPECT_FALSE(RyFileRequestQueueRemove(&RyRequestQueue, b));
    // Taking out the last element also has to move the queue's tail back to a.
    EXPECT_TRUE(RyFileRequestQueueRemove(&RyRequestQueue, c)); // the tail
    EXPECT_EQ(RyRequestQueue.count, 1u);
    RyPakStreamReset(&RyRequestQueue);
    EXPECT_EQ(log_.served, (Paths{"a"}));
    EXPECT_EQ(b->state, RY_REQUEST_WAITING);
    EXPECT_FALSE(RyFileRequestQueueRemove(&RyRequestQueue, a)); // served already
}

TEST_F(FileRequestTest, SubmissionsFromAnotherThreadWhileServing)
{
    constexpr int kCount = 300;
    std::vector<std::unique_ptr<RecordingRequest>> mine;
    ServiceLog log;
    // All requests are built before the thread starts, so the threads share only the queue and the
    // counter. The log needs no lock, because loads run inside RyPakStreamReset and only this
    // thread calls it.
    for (int i = 0; i < kCount; ++i)
        mine.emplace_back(new RecordingRequest(&log, ("f" + std::to_string(i)).c_str()));
    std::atomic<int> submitted{0};
    std::thread producer([&] {
        for (auto& r : mine) {
            RyFileRequestSubmit(&RyRequestQueue, r.get());
            submitted.fetch_add(1);
        }
    });
    while (submitted.load() < kCount)
        RyPakStreamReset(&RyRequestQueue);
    producer.join();
    // The last submissions may have come after the loop's final pass had emptied the queue, so one
    // more pass is needed once the producer has finished.
    RyPakStreamReset(&RyRequestQueue);
    EXPECT_EQ(log.served.size(), size_t(kCount));
    for (auto& r : mine)
        EXPECT_EQ(r->state, RY_REQUEST_DONE);
}

// ---- animation and pak requests ----

// A little-endian (or big-endian) version-6 animation block of one node and
// one channel: channel codes at 72, key values at 76.
std::string AnimBlock(bool big)
{
    std::string b(96, '\0');
    // The low byte goes to the second place for big-endian: u16(4, 1) writes 00 01, or 01 00 for
    // little-endian.
    auto u16 = [&](size_t at, uint16_t v) {
        b[at + (big ? 1 : 0)] = char(v);
        b[at + (big ? 0 : 1)] = char(v >> 8);
    };
    auto u32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + size_t(big ? 3 - i : i)] = char(v >> (8 * i));
    };
    u32(0, 0x414E4936);
    u16(4, 1);
    u16(6, 2);
    u16(12, 1);
    // The offsets count from the start of the block. One 16-bit code sits at 72 and two 32-bit
    // values at 76 and 80, which ends at 84, inside the 96 bytes.
    u32(44, 72);
    u32(48, 76);
    u16(72, 8);
    // All four bytes differ, so a missed or doubled swap shows: 0x01020304 would read back as
    // 0x04030201.
    u32(76, 0x01020304);
    u32(80, 0x05060708);
    return b;
}

// Puts the value together byte by byte, so it reads little-endian at any alignment.
uint32_t U32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

std::string Lz2k(const std::string& raw)
{
    return ry::test::Lz2kBlock(raw);
}

class AnimRequestTest : public FileRequestTest {
protected:
    std::vector<uint8_t> arena_ = std::vector<uint8_t>(4096);
    // Starts one byte in on purpose, so that the raising of the cursor to a multiple of 4 can be
    // seen. Requests get the addresses of cursor_ and end_, and so move the fixture's own cursor.
    uint8_t* cursor_ = arena_.data() + 1;
    uint8_t* end_ = arena_.data() + arena_.size();
};

TEST_F(AnimRequestTest, KindsAndSourcesGiveANativeBlockInTheArena)
{
    // An animation block padded so its compressed form is small.
    std::string padded = AnimBlock(true) + std::string(400, '\0');
    root_.Write("anims\\plain.bin", AnimBlock(true));
    root_.Write("anims\\packed.bin", Lz2k(padded));
    root_.Write("anims\\set.pak", BuildPak({{"walk", Lz2k(padded)}, {"run", AnimBlock(false)}}));
    struct Case {
        const char* path;
        const char* entry;
        int32_t kind;
        // With 0 a packed block is kept in its packed form and storedKind keeps the compression
        // kind; with 1 it is unpacked and storedKind becomes 0.
        uint8_t unpackNow;
        int32_t storedKind;
        // Left at 0 in the two cases that stay packed, where the expected size is that of the
        // compressed block instead.
        uint32_t used;
    } cases[] = {
        {"anims\\plain.bin", nullptr, 0, 0, 0, 96},  {"anims\\packed.bin", nullptr, 1, 1, 0, uint32_t(padded.size())},
        {"anims\\set.pak", "run", 0, 0, 0, 96},      {"anims\\set.pak", "walk", 1, 1, 0, uint32_t(padded.size())},
        {"anims\\packed.bin", nullptr, 1, 0, 1, 0},  {"anims\\set.pak", "walk", 1, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + (c.entry ? std::string(":") + c.entry : "") + " kind " +
                     std::to_string(c.kind) + " now " + std::to_string(c.unpackNow));
        // Each case starts from the same odd address, and the block of the case before is
        // overwritten.
        cursor_ = arena_.data() + 1;
        CountingNotifier target;
        std::unique_ptr<RyAnimFileRequest> r(
            c.entry ? new RyAnimFileRequest(c.path, c.entry, &cursor_, &end_, c.kind, 0, c.unpackNow, &target)
                    : new RyAnimFileRequest(c.path, &cursor_, &end_, c.kind, 0, c.unpackNow, &target));
        Submit(r.get());
        RyPakStreamReset(&RyRequestQueue);
        ASSERT_EQ(r->state, RY_REQUEST_DONE);
        ASSERT_NE(r->result, nullptr);
        EXPECT_EQ(r->result, arena_.data() + 4); // the cursor raised to 4
        EXPECT_EQ(r->storedKind, c.storedKind);
        EXPECT_FALSE(r->resultOnHeap);
        // Only an unpacked block has fields to read. The same values are expected from the
        // big-endian sources and from the little-endian "run", so this also covers the byte-order
        // conversion.
        if (c.storedKind == 0) {
            EXPECT_EQ(U32(r->result), 0x414E4936u);
            EXPECT_EQ(U32(r->result + 76), 0x01020304u);
            // The 3 bytes skipped in going from offset 1 to 4 count as used, so plain.bin gives 96
            // + 3 = 99.
            EXPECT_EQ(r->GetBytesUsed(), c.used + 3);
        } else {
            EXPECT_EQ(std::string(reinterpret_cast<char*>(r->result), 4), "LZ2K");
            EXPECT_EQ(r->GetBytesUsed(), uint32_t(Lz2k(padded).size()));
        }
        EXPECT_EQ(target.allDone, (std::vector<size_t>{1}));
    }
}

TEST_F(AnimRequestTest, BadBlocksAndFullArenasFail)
{
    std::string broken = AnimBlock(false);
    // Together the two bytes turn the offset at 44 from 72 into 0x7FF0, which is 32752 in a block
    // of 96 bytes.
    broken[44] = char(0xF0); // channel codes far outside the block
    broken[45] = char(0x7F);
    root_.Write("bad.bin", broken);
    std::string block = Lz2k(AnimBlock(false) + std::string(400, '\0'));
    root_.Write("packed.bin", block);
    std::string lying = block;
    lying[4] = char(0xFF); // claims a huge unpacked size
    lying[5] = char(0xFF);
    root_.Write("lying.bin", lying);
    struct Case {
        const char* path;
        int32_t kind;
        size_t room;
    } cases[] = {{"bad.bin", 0, 4096}, {"packed.bin", 1, 100}, {"lying.bin", 1, 4096}, {"missing.bin", 0, 4096}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        cursor_ = arena_.data();
        // Bringing the end nearer makes the arena small: packed.bin unpacks to 96 + 400 = 496
        // bytes and gets room for 100.
        end_ = arena_.data() + c.room;
        std::unique_ptr<RyAnimFileRequest> r(new RyAnimFileRequest(c.path, &cursor_, &end_, c.kind, 0, 1, nullptr));
        Submit(r.get());
        RyPakStreamReset(&RyRequestQueue);
        EXPECT_EQ(r->state, RY_REQUEST_FAILED);
        // A failed request must leave the cursor where it was, so that the arena loses no room to
        // it.
        EXPECT_EQ(cursor_, arena_.data());
    }
}

TEST_F(AnimRequestTest, WithoutAnArenaTheBlockIsTheCallersHeapBlock)
{
    root_.Write("packed.bin", Lz2k(AnimBlock(false) + std::string(400, '\0')));
    std::unique_ptr<RyAnimFileRequest> r(new RyAnimFileRequest("packed.bin", nullptr, nullptr, 1, 0, 1, nullptr));
    Submit(r.get());
    RyPakStreamReset(&RyRequestQueue);
    ASSERT_EQ(r->state, RY_REQUEST_DONE);
    EXPECT_TRUE(r->resultOnHeap);
    // Passes ownership to the caller. The request is destroyed before the block is freed below, so
    // if it still owned the block, the memory would be freed twice.
    uint8_t* block = r->TakeResult();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(U32(block + 76), 0x01020304u);
    r.reset();
    RyMemFree(0, block);
}

TEST_F(AnimRequestTest, PakRequestsLoadIntoTheArenaAndHoldTheirPak)
{
    const std::vector<PakEntry> entries = NumberedEntries(4);
    root_.Write("whole_pc.pak", BuildPak(entries));
    CountingNotifier target;
    std::unique_ptr<PakFileRequest> r(new PakFileRequest("whole_pc.pak", &cursor_, &end_, &target));
    std::unique_ptr<PakFileRequest> missing(new PakFileRequest("none.pak", &cursor_, &end_, &target));
    Submit(r.get());
    Submit(missing.get());
    RyPakStreamReset(&RyRequestQueue);
    ASSERT_EQ(r->state, RY_REQUEST_DONE);
    EXPECT_EQ(missing->state, RY_REQUEST_FAILED);
    ASSERT_NE(r->pak, nullptr);
    EXPECT_EQ(r->pak->GetFileCount(), 4u);
    const void* data = nullptr;
    uint32_t size = 0;
    // The pointer leads into the arena, as the range checks below show, and it is good only while
    // the arena lives. The request holds the pak, so r must outlive the use of r->pak.
    ASSERT_TRUE(r->pak->GetFileData(r->pak->FindFile("e3"), &data, &size));
    EXPECT_EQ(std::string(static_cast<const char*>(data), size), entries[3].data);
    EXPECT_GE(static_cast<const uint8_t*>(data), arena_.data());
    EXPECT_LT(static_cast<const uint8_t*>(data), end_);
    EXPECT_EQ(target.allDone, (std::vector<size_t>{2}));
}

// ---- end to end: archives on disk, the decoder's threads, every kind ----

// Reads its file (or takes its pak entry) whole, in odd-sized pieces.
class BytesRequest : public RyFileRequest {
public:
    using RyFileRequest::RyFileRequest;
    bool Load() override
    {
        RyFile* f = RyFileOpenObj(path, 0);
        if (!f)
            return false;
        char piece[777];
        // 777 does not divide the file sizes used here, so the last piece is short: 150000 is 193
        // pieces and 39 bytes. The loop stops at zero or a negative count, and Load then returns
        // true with what it has, leaving the test to compare the bytes.
        for (int32_t got; (got = f->Read(piece, int32_t(sizeof piece))) > 0;)
            bytes.append(piece, size_t(got));
        delete f;
        return true;
    }
    bool LoadFromMemory(const void* data, uint32_t size) override
    {
        bytes.assign(static_cast<const char*>(data), size);
        return true;
    }
    std::string bytes;
};

// Repeatable text of runs of 1 to 12 equal letters from a to h, which gives a compressor something
// to work on. Seed 7 starts with "ee": the first x is 3429651764, whose upper half 52332 leaves 4
// modulo 8, and the run length is 1 + 1. The last run is cut at size.
std::string Pattern(size_t size, uint32_t seed)
{
    std::string s(size, '\0');
    uint32_t x = seed;
    for (size_t i = 0; i < size;) {
        x = x * 1103515245u + 12345u;
        const char c = char('a' + (x >> 16) % 8);
        for (size_t n = 1 + (x >> 8) % 12; n-- && i < size;)
            s[i++] = c;
    }
    return s;
}

TEST(FileRequestEndToEnd, MixedBatchFromMountedArchives)
{
    ry::test::FileLayerRoot root;
    RyDiscOrder = 1;
    RyDatLastOpenedPosition = 0;
    const std::string big = Pattern(150000, 7);
    const std::string stored = Pattern(5000, 8);
    const std::string anim = AnimBlock(true) + std::string(300, '\0');
    const std::vector<PakEntry> entries = {{"run", AnimBlock(false)}, {"a.txt", Pattern(3000, 9)},
                                           {"b.txt", Pattern(7000, 10)}, {"c.txt", "last"}};
    const std::string pak = BuildPak(entries);
    root.Write("GAME.DAT", ry::test::BuildDat({{"DATA\\BIG.BIN", big, 2, false, true},
                                               {"DATA\\STORED.BIN", stored},
                                               {"TEX\\OLD.BIN", "the game's copy"},
                                               {"ANIMS\\WALK.AN", Lz2k(anim)},
                                               {"PAKS\\SET_PC.PAK", pak}},
                                              -3));
    // The same member name as in GAME.DAT with other contents; the patched read below expects this
    // copy to win.
    ry::test::WriteFile(root.root().parent_path() / "upd" / "PATCH.DAT",
                        ry::test::BuildDat({{"TEX\\OLD.BIN", "the patch's copy"}}, -3));
    std::unique_ptr<RyFileDeviceDat> dat(RyFileDeviceDatCreate(1));
    ASSERT_NE(dat, nullptr);
    // Remembered so that the registration can be undone at the end by cutting the table back to
    // this length.
    const int32_t tableSize = RyFileDeviceCount;
    RyFileDeviceRegister(dat.get());
    RyFileSetCurrentDevice(dat.get());

    std::vector<uint8_t> arena(64 * 1024);
    // Shared by walk, run and wholePak. They are served in another order than they are submitted,
    // so the checks use each request's own result and assume no fixed place in the arena.
    uint8_t* cursor = arena.data();
    uint8_t* end = arena.data() + arena.size();
    CountingNotifier target;
    std::vector<std::unique_ptr<RyFileRequest>> batch;
    // The batch takes ownership and the request is queued at once, but nothing is served before
    // the reset below. All nine are therefore sorted together.
    auto add = [&](RyFileRequest* r) {
        batch.emplace_back(r);
        RyFileRequestSubmit(&RyRequestQueue, r);
        return r;
    };
    // Upper case here and the forward slash in the next request check that names are matched to
    // the stored ones regardless of case and slash.
    auto* entryC = static_cast<BytesRequest*>(add(new BytesRequest("paks\\set_pc.pak", "C.TXT", &target)));
    auto* bigRead = static_cast<BytesRequest*>(add(new BytesRequest("data/big.bin", &target)));
    auto* entryA = static_cast<BytesRequest*>(add(new BytesRequest("paks\\set_pc.pak", "a.txt", &target)));
    auto* walk = static_cast<RyAnimFileRequest*>(
        add(new RyAnimFileRequest("anims\\walk.an", &cursor, &end, RY_COMPRESS_LZ2K, 0, 1, &target)));
    auto* run = static_cast<RyAnimFileRequest*>(
        add(new RyAnimFileRequest("paks\\set_pc.pak", "run", &cursor, &end, 0, 0, 0, &target)));
    auto* patched = static_cast<BytesRequest*>(add(new BytesRequest("tex\\old.bin", &target)));
    auto* storedRead = static_cast<BytesRequest*>(add(new BytesRequest("DATA\\STORED.BIN", &target)));
    auto* wholePak = static_cast<PakFileRequest*>(add(new PakFileRequest("paks\\set_pc.pak", &cursor, &end, &target)));
    auto* missing = static_cast<BytesRequest*>(add(new BytesRequest("paks\\set_pc.pak", "absent", &target)));
    EXPECT_EQ(target.m_outstanding, 9);
    // Shows that the lower-case path was found in the mounted archive, so the request takes part
    // in disc order.
    EXPECT_NE(walk->datPosition, RY_REQUEST_NOT_ON_DAT);

    RyPakStreamReset(&RyRequestQueue);

    EXPECT_EQ(target.done.size(), 9u);
    EXPECT_EQ(target.allDone, (std::vector<size_t>{9}));
    EXPECT_EQ(bigRead->bytes, big);
    EXPECT_EQ(storedRead->bytes, stored);
    EXPECT_EQ(patched->bytes, "the patch's copy");
    EXPECT_EQ(entryA->bytes, entries[1].data);
    EXPECT_EQ(entryC->bytes, entries[3].data);
    EXPECT_EQ(missing->state, RY_REQUEST_FAILED);
    ASSERT_EQ(walk->state, RY_REQUEST_DONE);
    EXPECT_EQ(U32(walk->result), 0x414E4936u);
    EXPECT_EQ(U32(walk->result + 80), 0x05060708u);
    ASSERT_EQ(run->state, RY_REQUEST_DONE);
    EXPECT_EQ(U32(run->result + 76), 0x01020304u);
    ASSERT_EQ(wholePak->state, RY_REQUEST_DONE);
    const void* data = nullptr;
    uint32_t size = 0;
    ASSERT_TRUE(wholePak->pak->GetFileData(wholePak->pak->FindFile("B.TXT"), &data, &size));
    EXPECT_EQ(std::string(static_cast<const char*>(data), size), entries[2].data);
    // The entries of the pak came in entry order.
    std::vector<RyFileRequest*> pakOrder;
    // Failed requests are reported too, so the absent entry has to be left out by hand. The
    // whole-pak request is a plain one and drops out through inPak.
    for (RyFileRequest* r : target.done)
        if (r->inPak && r != missing)
            pakOrder.push_back(r);
    // Indices 0, 1 and 3 of the pak, although they were submitted as c.txt, a.txt, run.
    EXPECT_EQ(pakOrder, (std::vector<RyFileRequest*>{run, entryA, entryC}));

    // The order matters: the requests go first, while the arena and the archive device still
    // exist. The host device then becomes current again before the archive device is deleted, so
    // that no later open goes through a deleted object.
    batch.clear();
    RyDiscOrder = 0;
    RyFileSetCurrentDevice(&RyFileHostDevice);
    dat.reset();
    RyFileDeviceCount = tableSize;
}

} // namespace
