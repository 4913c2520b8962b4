/*
 * Runs the platform save core against real files and checks both the bytes on disk and the core's
 * bookkeeping. The fixture gives each test a fresh profile folder, a new core and an empty command
 * ring. Most tests queue a request and then run it on the test's own thread, so its effects can be
 * checked as soon as the call returns. Two tests start the save thread instead, and there the test
 * must wait for events or poll the core before it looks at results. Engine events reach the shared
 * log through a callback, whichever thread raises them.
 */
#include "ry2api/rycore/PC/rysavecore_pc.h"

#include "ry2api/rycore/RyTestSupport_test.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/ryinithardware.h"
#include "ry2api/rycore/rypad.h"
#include "ry2api/rycore/rypadmappings.h"

#include "Pellum/GamePath.h"
#include "platform/foundation/strings/CString.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The three numbers stay 0 unless the code is RY_EVENT_SAVE_FINISHED.
struct Event {
    uint32_t code;
    int32_t command, fileSet, fileIndex;
};

// Events arrive on the save thread.
struct EventLog {
    // Guards events; changed is signalled after an event has been added.
    std::mutex lock;
    std::condition_variable changed;
    std::vector<Event> events;

    void Clear()
    {
        std::lock_guard<std::mutex> guard(lock);
        events.clear();
    }
    // Returns a copy, so the caller can walk it without the lock while the save thread goes on
    // adding events.
    std::vector<Event> Snapshot()
    {
        std::lock_guard<std::mutex> guard(lock);
        return events;
    }
    // Waits (at most five seconds) until count events have arrived.
    bool WaitFor(size_t count)
    {
        // The count is the total since the last Clear, not the number of new events. The condition
        // is tested under the lock before sleeping, so events that came before the call count too;
        // false means the time ran out.
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, std::chrono::seconds(5), [&] { return events.size() >= count; });
    }
};
EventLog g_log;

// The callback has no context argument, so it writes to the global log. The data is read only for
// the finished event, the one code whose data type is known here.
void Record(uint32_t code, RyApiEventData* data)
{
    Event e{code, 0, 0, 0};
    if (code == RY_EVENT_SAVE_FINISHED) {
        auto* f = static_cast<RyApiEventFinishedSerialisingData*>(data);
        e = {code, f->command, f->fileSet, f->fileIndex};
    }
    {
        // The inner block ends the lock before the notify, so a woken waiter does not run straight
        // into a held mutex.
        std::lock_guard<std::mutex> guard(g_log.lock);
        g_log.events.push_back(e);
    }
    g_log.changed.notify_all();
}

std::vector<uint32_t> Codes()
{
    std::vector<uint32_t> codes;
    for (const Event& e : g_log.Snapshot())
        codes.push_back(e.code);
    return codes;
}

// A file that cannot be opened gives an empty vector, not an error.
std::vector<uint8_t> ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    // Makes the slot folder too, so a test can place an item in a slot that does not exist yet.
    // Truncating matters when a shorter file replaces a longer one: no old tail remains.
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Low byte first and without a bounds check: the vector must hold at least at + 4 bytes, so check
// its size before calling.
uint32_t Load32(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// The counterpart of Load32: 8232 is 0x2028 and is stored as the bytes 28 20 00 00.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = uint8_t(v >> (8 * i));
}

// Reads two-byte units, low byte first, up to a zero unit or the end of the vector. A unit above
// 0xFF becomes '?', so unexpected text shows up as a mismatch.
std::string Text16(const std::vector<uint8_t>& b, size_t at)
{
    std::string text;
    for (size_t i = at; i + 1 < b.size() && (b[i] || b[i + 1]); i += 2)
        text += b[i + 1] ? '?' : char(b[i]);
    return text;
}

// An item file written from the layout: header, extra block, prefix, payload.
std::vector<uint8_t> ItemFile(float value, const std::string& payload, uint32_t extra = 0)
{
    // With a 16-byte payload and no extra block this is 8232 + 12 + 16 = 8260 bytes. Header fields
    // not set below stay zero, and the scan test still expects such a file to be valid.
    std::vector<uint8_t> b(8232 + extra + 12 + payload.size(), 0);
    std::memcpy(b.data(), "HMGR", 4);
    Put32(b, 4, 1);
    Put32(b, 8, 8232);
    Put32(b, 20, extra);
    const size_t data = 8232 + extra;
    // The prefix is three 4-byte words at the data offset: the value, its check word and the
    // payload's hash. The check word covers the value and the hash covers the payload, so a test
    // can break one and leave the other intact.
    std::memcpy(b.data() + data, &value, 4);
    Put32(b, data + 4, RySaveCheckWord(value));
    Put32(b, data + 8, RySavePayloadHash(reinterpret_cast<const uint8_t*>(payload.data()), uint32_t(payload.size())));
    std::memcpy(b.data() + data + 12, payload.data(), payload.size());
    return b;
}

void SetTime(const fs::path& path, time_t seconds, long nanoseconds = 0)
{
    // Sets access and modification time alike. A failed ASSERT here leaves only this helper; the
    // calling test runs on.
    const timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// A private company folder in the user's documents, the "Progress" and
// "Extra" file sets, the platform core as the engine's, events recorded.
class PlatformSaveTest : public testing::Test {
protected:
    // The temporary home is static, so it lasts until the process ends. The environment has to
    // point there before the first user-folder lookup; when RY_SAVE_TEST_HOME is already set, the
    // caller's folders are kept.
    static void SetUpTestSuite()
    {
        static ry::test::TempDir home;
        if (!getenv("RY_SAVE_TEST_HOME")) {
            setenv("RY_SAVE_TEST_HOME", home.path().c_str(), 1);
            setenv("HOME", home.path().c_str(), 1);
            setenv("XDG_DATA_HOME", (home.path() / "data").c_str(), 1);
            setenv("XDG_CONFIG_HOME", (home.path() / "config").c_str(), 1);
        }
        ry::test::EnsureMainThread();
    }
    void SetUp() override
    {
        static int serial = 0;
        // Process id and serial keep tests apart even when several processes share one home:
        // process 4711's third test uses "RySaveTest4711_3".
        company_ = "RySaveTest" + std::to_string(::getpid()) + "_" + std::to_string(++serial);
        RyUserDataSetIdentity(company_.c_str(), "My Game", 1);
        // The item-file test looks for these 16 bytes at header offset 24.
        std::memcpy(RyBuildId, "0123456789ABCDEF", 16);
        char folder[1024];
        RyUserDataPath(folder);
        ASSERT_TRUE(folder[0]);
        profileGame_ = folder;
        // This call also creates the folder, which the directory check below depends on.
        ASSERT_FALSE(RySaveProfileFolder().empty());
        std::string posix;
        ASSERT_TRUE(RySavePosixPath(folder, posix));
        profile_ = posix;
        companyFolder_ = profile_.parent_path();
        ASSERT_EQ(companyFolder_.filename(), company_);
        ASSERT_TRUE(fs::is_directory(profile_));

        // The ring and the error bits are global and outlive a test, so what an earlier test left
        // behind is dropped here.
        RySave.readIndex = 0;
        RySave.writeIndex = 0;
        RySave.error = 0;
        RySaveSetExtraData(nullptr, 0);
        // Listeners are emptied before Record is added, so an event is logged once however many
        // tests ran before.
        RyApiEventListeners = {};
        RyAddEventCallback(Record);
        g_log.Clear();
        // The cast holds only while RySaveCoreCreate builds the platform core.
        core_ = static_cast<RySaveCore_pc*>(RySaveCoreCreate());
        ASSERT_NE(core_, nullptr);
        const RySaveFileSet kinds[2] = {{0, 2, "Progress", 0, 16, 16, 1}, {1, 3, "Extra", 0, 64 * 1024, 64 * 1024, 1}};
        RySaveCoreSetKinds(core_, &kinds[0], &kinds[1]);
        // Room for the largest payload (64 KiB), its 12-byte prefix and 64 bytes more; the
        // end-to-end test checks that starting the core takes exactly this much.
        memory_.assign(64 * 1024 + 12 + 64, 0);
    }
    void TearDown() override
    {
        // The core goes first, while memory_, which can hold its staging block, is still alive.
        delete core_;
        RyApiEventListeners = {};
        RySaveSetExtraData(nullptr, 0);
        RyUserDataSetIdentity("Vendrel", "GameTitle", 1);
        // With an error code, a failed removal does not throw out of the teardown.
        std::error_code error;
        fs::remove_all(companyFolder_, error);
    }
    // Sizes and staging memory without the thread.
    void Prepare()
    {
        // The sizes come first, because the memory to reserve depends on them. The cursor is a
        // local copy, so how far it moved is dropped.
        core_->ComputeSizes();
        uintptr_t cursor = reinterpret_cast<uintptr_t>(memory_.data());
        core_->ReserveMemory(&cursor);
    }
    // Slot and index count from 0 but the names count from 1: Item(2, "Extra", 1) is
    // Slot3/Extra2.My_GameSaveGameData.
    fs::path Item(int slot, const char* base, int index) const
    {
        return profile_ / "SavedGames" / ("Slot" + std::to_string(slot + 1)) /
               (std::string(base) + std::to_string(index + 1) + ".My_GameSaveGameData");
    }
    // Stands in for the save thread: queues the request, runs the entry at the read index, then
    // moves that index around the four-entry ring. The request takes no length, so the payload
    // must fill the file set's size: 16 bytes for set 0, 64 KiB for set 1.
    void Save(int set, int index, const std::string& payload)
    {
        ASSERT_TRUE(RySaveRequestSave(core_, reinterpret_cast<const uint8_t*>(payload.data()), set, index));
        RySaveRunCommand(core_, RySave.ring[RySave.readIndex]);
        RySave.readIndex = (RySave.readIndex + 1) % 4;
    }
    void Scan()
    {
        // Goes past the ring, so the read and write indices do not move.
        RySaveRunCommand(core_, {9, -1, nullptr, nullptr, 0, 0});
    }

    std::string company_;
    std::string profileGame_;
    fs::path profile_;
    fs::path companyFolder_;
    RySaveCore_pc* core_ = nullptr;
    std::vector<uint8_t> memory_;
};

TEST_F(PlatformSaveTest, FolderAndItemNames)
{
    const RySaveFileSet set = {0, 1, "Progress", 0, 4, 4, 1};
    EXPECT_EQ(RySaveItemPath(0, set, 0), profileGame_ + "SavedGames\\Slot1\\Progress1.My_GameSaveGameData");
    EXPECT_EQ(RySaveSlotFolder(3), profileGame_ + "SavedGames\\Slot4");
    // Spaces of the item name only; the folders keep the settings' text.
    const RySaveFileSet spaced = {1, 1, "My Save", 0, 4, 4, 1};
    EXPECT_EQ(RySaveItemPath(1, spaced, 9), profileGame_ + "SavedGames\\Slot2\\My_Save10.My_GameSaveGameData");
    EXPECT_NE(profileGame_.find("My Game"), std::string::npos);
}

TEST_F(PlatformSaveTest, AnItemFileHasTheHeaderThePrefixAndThePayload)
{
    Prepare();
    core_->selectedSlot = 0;
    core_->currentSlotValue = 3.25f;
    const std::string payload = "sixteen bytes!!!";
    const uint8_t extra[5] = {1, 2, 3, 4, 5};
    // Five extra bytes push the data from 8232 to 8237, which puts the check word at 8241, the
    // hash at 8245 and the payload at 8249.
    RySaveSetExtraData(const_cast<uint8_t*>(extra), 5);
    Save(0, 0, payload);
    // Cleared before the load further down, which therefore has to take the block's length from
    // the file.
    RySaveSetExtraData(nullptr, 0);
    EXPECT_EQ(RySave.error.load(), 0u);

    const std::vector<uint8_t> b = ReadBytes(Item(0, "Progress", 0));
    ASSERT_EQ(b.size(), 8232u + 5 + 12 + 16);
    EXPECT_EQ(std::memcmp(b.data(), "HMGR", 4), 0);
    EXPECT_EQ(Load32(b, 4), 1u);
    EXPECT_EQ(Load32(b, 8), 8232u);
    EXPECT_EQ(Load32(b, 12) | Load32(b, 16), 0u);
    EXPECT_EQ(Load32(b, 20), 5u);
    EXPECT_EQ(std::memcmp(b.data() + 24, "0123456789ABCDEF", 16), 0);
    // The four text fields start 2048 bytes apart (1024 two-byte units): 40, 2088, 4136 and 6184,
    // and the last one ends at 8232, the header's size.
    EXPECT_EQ(Text16(b, 40), RyTitlePointer);
    EXPECT_EQ(Text16(b, 2088), "Progress1.My_GameSaveGameData");
    EXPECT_EQ(Text16(b, 4136), "");
    EXPECT_NE(Text16(b, 6184).find(' '), std::string::npos); // date, a space, time
    EXPECT_EQ(b[8232 + 4], 5);
    float value;
    std::memcpy(&value, b.data() + 8237, 4);
    EXPECT_EQ(value, 3.25f);
    EXPECT_EQ(Load32(b, 8241), RySaveCheckWord(3.25f));
    EXPECT_EQ(Load32(b, 8245), RySavePayloadHash(reinterpret_cast<const uint8_t*>(payload.data()), 16));
    EXPECT_EQ(std::string(b.begin() + 8249, b.end()), payload);
    EXPECT_FALSE(fs::exists(Item(0, "Progress", 0).string() + ".tmp"));

    // After-write bookkeeping.
    EXPECT_EQ(core_->slotPresent, 1u);
    EXPECT_EQ(core_->slotValues[0], 3.25f);
    EXPECT_TRUE(RySaveIsFilePresent(core_, 0, 0));
    EXPECT_EQ(core_->mostRecentSlot, 0);
    ASSERT_EQ(g_log.Snapshot().size(), 1u);
    EXPECT_EQ(g_log.Snapshot()[0].command, 3);

    // Loaded back past the extra block.
    std::vector<uint8_t> out(16, 0);
    ASSERT_TRUE(RySaveRequestLoad(core_, out.data(), 0, 0));
    // Wipes prefix and payload (12 + 16 bytes) left in staging by the save, so the loaded text can
    // only come from the file.
    std::memset(core_->staging, 0, 28);
    RySaveRunCommand(core_, RySave.ring[RySave.readIndex]);
    EXPECT_EQ(std::string(out.begin(), out.end()), payload);
    EXPECT_EQ(RySave.error.load(), 0u);
}

TEST_F(PlatformSaveTest, ASaveOfFileSetOneRefreshesTheSlotsTime)
{
    Prepare();
    core_->selectedSlot = 1;
    Save(0, 0, std::string(16, 'a'));
    // An old date makes the refresh visible. The later comparison is "not before" because the save
    // can finish within the same second.
    SetTime(Item(1, "Progress", 0), 946684800); // 2000
    const time_t before = ::time(nullptr);
    Save(1, 2, std::string(64 * 1024, 'b'));
    EXPECT_EQ(RySave.error.load(), 0u);
    struct stat st;
    ASSERT_EQ(::stat(Item(1, "Progress", 0).c_str(), &st), 0);
    EXPECT_GE(st.st_mtim.tv_sec, before);
    EXPECT_TRUE(RySaveIsFilePresent(core_, 1, 2));
    EXPECT_EQ(fs::file_size(Item(1, "Extra", 2)), 8232u + 12 + 64 * 1024);

    // Without the slot's first file-set-0 file the refresh fails.
    fs::remove(Item(1, "Progress", 0));
    // The failed refresh is reported as an error of the save, although the file being written is a
    // different one.
    Save(1, 0, std::string(64 * 1024, 'c'));
    EXPECT_EQ(RySave.error.load(), RY_SAVE_ERROR_FAILED);
}

TEST_F(PlatformSaveTest, ScanningSlots)
{
    Prepare();
    // Slot 0: a folder without its first file. Slots 1 and 2: valid, written
    // within one second. Slot 3: missing.
    fs::create_directories(profile_ / "SavedGames" / "Slot1");
    WriteBytes(Item(1, "Progress", 0), ItemFile(11.0f, std::string(16, 'x')));
    WriteBytes(Item(2, "Progress", 0), ItemFile(12.0f, std::string(16, 'y')));
    // Only the nanoseconds differ. Times are compared in whole seconds and a tie keeps the lower
    // slot, so slot 1 stays the most recent although slot 2 is newer.
    SetTime(Item(1, "Progress", 0), 1700000000, 100);
    SetTime(Item(2, "Progress", 0), 1700000000, 900000000);
    core_->selectedSlot = 3;
    Scan();
    // Bits 0 to 2: a folder alone makes slot 0 present, and its missing first file makes it
    // damaged as well.
    EXPECT_EQ(core_->slotPresent, 0x7u);
    EXPECT_EQ(core_->slotDamaged, 0x1u);
    EXPECT_EQ(RySaveCoreSlotDamaged(core_, 0), 1u);
    EXPECT_EQ(RySaveCoreNoSlotPresent(core_), 0u);
    EXPECT_EQ(core_->mostRecentSlot, 1);
    EXPECT_EQ(core_->slotValues[2], 12.0f);
    EXPECT_EQ(core_->slotDates[1].year, 2023u);
    // Slot 3 was selected and is gone.
    EXPECT_EQ(core_->selectedSlot, -1);
    EXPECT_EQ(RySave.error.load(), RY_SAVE_ERROR_SLOT_VANISHED);
    // The order counts: the error about the vanished slot comes before the end of the scan.
    EXPECT_EQ(Codes(), (std::vector<uint32_t>{RY_EVENT_SAVE_ERROR, RY_EVENT_SAVE_SCAN_DONE}));

    // A later second wins; selecting it looks up its files.
    SetTime(Item(2, "Progress", 0), 1700000001);
    WriteBytes(Item(2, "Extra", 1), ItemFile(0.0f, ""));
    Scan();
    EXPECT_EQ(core_->mostRecentSlot, 2);
    EXPECT_EQ(RySaveCoreStartPending(core_), 0u);
    EXPECT_EQ(core_->selectedSlot, 2);
    EXPECT_EQ(core_->filePresent[0], 1u);
    // Bit 1 stands for index 1. Presence does not depend on content, as this file has an empty
    // payload.
    EXPECT_EQ(core_->filePresent[1], 2u);
}

TEST_F(PlatformSaveTest, MalformedItemFilesMarkTheSlotDamaged)
{
    Prepare();
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    std::vector<uint8_t> good = ItemFile(5.0f, std::string(16, 'p'));
    cases.push_back({"short header", std::vector<uint8_t>(good.begin(), good.begin() + 8000)});
    std::vector<uint8_t> size = good;
    Put32(size, 8, 8228);
    cases.push_back({"header size", size});
    std::vector<uint8_t> tag = good;
    tag[0] = 'X';
    cases.push_back({"tag", tag});
    std::vector<uint8_t> newer = good;
    Put32(newer, 4, RySaveSystem::RY_SAVE_HEADER_VERSION + 1);
    cases.push_back({"header of a later version", newer});
    std::vector<uint8_t> extra = good;
    // Added to 8232 in 32 bits this wraps to 8216, which lies inside the 8260-byte file. The sum
    // has to be made in a wider type for the block to be refused.
    Put32(extra, 20, 0xFFFFFFF0u);
    cases.push_back({"extra block past the file", extra});
    std::vector<uint8_t> check = good;
    check[8232 + 4] ^= 1;
    cases.push_back({"check word", check});
    // Two bytes behind the header, too few even for the value.
    cases.push_back({"no data", std::vector<uint8_t>(good.begin(), good.begin() + 8234)});
    // The prefix is whole here and one payload byte is missing, so the scan has to look beyond the
    // check word.
    cases.push_back({"data cut short", std::vector<uint8_t>(good.begin(), good.end() - 1)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(Item(0, "Progress", 0), c.bytes);
        Scan();
        EXPECT_EQ(core_->slotDamaged, 1u);
        // A damaged slot still counts as present.
        EXPECT_EQ(core_->slotPresent, 1u);
    }

    // A payload shorter than the read size, or a payload that fails its
    // hash: the load fails with bit 0x8 and the destination stays as it was.
    std::vector<uint8_t> shortPayload(good.begin(), good.end() - 1);
    std::vector<uint8_t> badHash = good;
    // The length stays right, so the hash alone can reveal the change.
    badHash.back() ^= 1;
    for (const auto& bytes : {shortPayload, badHash}) {
        WriteBytes(Item(0, "Progress", 0), bytes);
        // The error bits add up until cleared, and the check below wants exactly one of them.
        RySaveClearErrors();
        core_->selectedSlot = 0;
        // A fill other than zero tells an untouched destination from one that was cleared.
        std::vector<uint8_t> out(16, 0xAA);
        ASSERT_TRUE(RySaveRequestLoad(core_, out.data(), 0, 0));
        RySaveRunCommand(core_, RySave.ring[RySave.readIndex]);
        RySave.readIndex = (RySave.readIndex + 1) % 4;
        EXPECT_EQ(RySave.error.load(), RY_SAVE_ERROR_HASH);
        EXPECT_EQ(out, std::vector<uint8_t>(16, 0xAA));
    }
}

TEST_F(PlatformSaveTest, ErasingASlot)
{
    Prepare();
    WriteBytes(Item(2, "Progress", 0), ItemFile(1.0f, std::string(16, 'e')));
    WriteBytes(Item(2, "Extra", 2), ItemFile(1.0f, ""));
    // Without a selected slot nothing is touched.
    EXPECT_FALSE(RySaveRequestEraseSlot(core_));
    EXPECT_EQ(RySave.error.load(), RY_SAVE_ERROR_FAILED);
    EXPECT_EQ(Codes(), std::vector<uint32_t>{RY_EVENT_SAVE_ERROR});
    EXPECT_TRUE(fs::exists(Item(2, "Progress", 0)));

    RySaveClearErrors();
    core_->selectedSlot = 2;
    // Bit 2, slot 2's damage mark, is set by hand to show that the erase clears it.
    core_->slotDamaged = 4;
    ASSERT_TRUE(RySaveRequestEraseSlot(core_));
    RySaveRunCommand(core_, RySave.ring[RySave.readIndex]);
    EXPECT_FALSE(fs::exists(Item(2, "Progress", 0)));
    EXPECT_FALSE(fs::exists(Item(2, "Extra", 2)));
    EXPECT_EQ(core_->slotDamaged, 0u);
    EXPECT_EQ(RySave.error.load(), 0u);
}

// A save over a used slot asks for the slot's erase first; the old items
// stay until the new save is whole, so a process killed in between still
// finds the old game, and once written the new save is all the slot holds.
TEST_F(PlatformSaveTest, ASaveOverAUsedSlotKeepsTheOldGameUntilTheNewSaveIsWhole)
{
    Prepare();
    const std::vector<uint8_t> old = ItemFile(1.0f, std::string(16, 'o'));
    WriteBytes(Item(2, "Progress", 0), old);
    WriteBytes(Item(2, "Extra", 2), ItemFile(1.0f, ""));
    core_->selectedSlot = 2;
    core_->slotPresent = 4;
    ASSERT_TRUE(RySaveRequestReplaceSlot(core_));
    // The slot stops counting as present at the request, before the command runs and while its
    // files are still on disk.
    EXPECT_EQ(core_->slotPresent, 0u);
    RySaveRunCommand(core_, RySave.ring[RySave.readIndex]);
    RySave.readIndex = (RySave.readIndex + 1) % 4;
    EXPECT_EQ(ReadBytes(Item(2, "Progress", 0)), old);
    EXPECT_TRUE(fs::exists(Item(2, "Extra", 2)));
    EXPECT_TRUE(RySaveValidateSlot(core_, 2)) << "the old game still loads";

    core_->currentSlotValue = 2.0f;
    // Rewriting the first file of set 0 completes the replace: the old Extra item goes and the
    // slot's bit (1 << 2 = 4) returns.
    Save(0, 0, std::string(16, 'n'));
    EXPECT_EQ(RySave.error.load(), 0u);
    EXPECT_FALSE(fs::exists(Item(2, "Extra", 2)));
    EXPECT_EQ(core_->slotPresent, 4u);
    std::vector<uint8_t> out(16, 0);
    ASSERT_TRUE(RySaveRequestLoad(core_, out.data(), 0, 0));
    RySaveRunCommand(core_, RySave.ring[RySave.readIndex]);
    RySave.readIndex = (RySave.readIndex + 1) % 4;
    EXPECT_EQ(std::string(out.begin(), out.end()), std::string(16, 'n'));

    // A later write keeps the slot's other items: the replace was used up.
    WriteBytes(Item(2, "Extra", 2), ItemFile(1.0f, ""));
    Save(0, 0, std::string(16, 'm'));
    EXPECT_TRUE(fs::exists(Item(2, "Extra", 2)));
}

TEST_F(PlatformSaveTest, EndToEndOnTheSaveThread)
{
    uintptr_t cursor = reinterpret_cast<uintptr_t>(memory_.data());
    RySaveCoreStart(core_, &cursor, 0);
    EXPECT_EQ(cursor, reinterpret_cast<uintptr_t>(memory_.data()) + 64 * 1024 + 12 + 64);
    ASSERT_TRUE(ry::test::Eventually([&] { return core_->running.load() != 0; }));
    EXPECT_TRUE(core_->IsIdle());

    std::string progress(16, 0);
    std::string extra(64 * 1024, 0);
    // The bytes run 7, 138, 13 and so on, repeating after 256, so shifted or missing data would
    // show.
    for (size_t i = 0; i < extra.size(); ++i)
        extra[i] = char(i * 131 + 7);
    progress = "level 3, 7 lives";
    core_->selectedSlot = 0;
    core_->currentSlotValue = 0.75f;
    ASSERT_TRUE(RySaveRequestSave(core_, reinterpret_cast<const uint8_t*>(progress.data()), 0, 0));
    // The save thread does the work now, so the test waits for the running total of events. After
    // a load this wait is also what makes it right to read the output buffer.
    ASSERT_TRUE(g_log.WaitFor(1));
    ASSERT_TRUE(RySaveRequestSave(core_, reinterpret_cast<const uint8_t*>(extra.data()), 1, 1));
    ASSERT_TRUE(g_log.WaitFor(2));

    std::vector<uint8_t> out(64 * 1024, 0);
    ASSERT_TRUE(RySaveRequestLoad(core_, out.data(), 1, 1));
    ASSERT_TRUE(g_log.WaitFor(3));
    EXPECT_EQ(std::string(out.begin(), out.end()), extra);
    ASSERT_TRUE(RySaveRequestLoad(core_, out.data(), 0, 0));
    ASSERT_TRUE(g_log.WaitFor(4));
    EXPECT_EQ(std::string(out.begin(), out.begin() + 16), progress);

    RySaveRequestScan(core_);
    ASSERT_TRUE(g_log.WaitFor(5));
    // The scan's event can arrive while its command is still finishing, so the idle state is
    // polled for.
    ASSERT_TRUE(ry::test::Eventually([&] { return !core_->IsBusy(); }));
    const std::vector<Event> events = g_log.Snapshot();
    ASSERT_EQ(events.size(), 5u);
    // Command 3 is a write and 2 a load; the events must match the order of the requests.
    const Event expected[4] = {{RY_EVENT_SAVE_FINISHED, 3, 0, 0},
                               {RY_EVENT_SAVE_FINISHED, 3, 1, 1},
                               {RY_EVENT_SAVE_FINISHED, 2, 1, 1},
                               {RY_EVENT_SAVE_FINISHED, 2, 0, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(events[i].code, expected[i].code);
        EXPECT_EQ(events[i].command, expected[i].command);
        EXPECT_EQ(events[i].fileSet, expected[i].fileSet);
        EXPECT_EQ(events[i].fileIndex, expected[i].fileIndex);
    }
    EXPECT_EQ(events[4].code, RY_EVENT_SAVE_SCAN_DONE);
    EXPECT_EQ(RySave.error.load(), 0u);
    EXPECT_EQ(core_->mostRecentSlot, 0);
    EXPECT_EQ(core_->slotValues[0], 0.75f);
    RySaveCoreStop(core_);
    EXPECT_EQ(core_->running.load(), 0);
}

TEST_F(PlatformSaveTest, TheEnginesOneCoreStartsOnceWithStagingFromTheEngineHeap)
{
    RySaveCore* core = RySaveCoreStartEngine(5);
    ASSERT_EQ(core, core_);
    EXPECT_EQ(core_->started, 1);
    ASSERT_NE(core_->staging, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(core_->staging) % 32, 0u);
    // The whole largest write fits the staging block: writing it is clean under the sanitizers.
    std::memset(core_->staging, 0x5A, core_->largestWriteSize);
    const uint32_t thread = core_->threadId;
    EXPECT_NE(thread, 0u);
    // A second start returns the running core and leaves its thread alone.
    EXPECT_EQ(RySaveCoreStartEngine(5), core_);
    EXPECT_EQ(core_->threadId, thread); // no second thread
    // The thread must be up before the stop, for the reason given further down.
    ASSERT_TRUE(ry::test::Eventually([&] { return core_->running.load() != 0 && !RySaveCoreBusy(); }));
    RySaveCoreStop(core_);

    // Without an engine core one is made.
    RySave.core = nullptr;
    EXPECT_FALSE(RySaveCoreBusy());
    RySaveCore* made = RySaveCoreStartEngine(0);
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made, core_);
    EXPECT_EQ(RySave.core, made);
    EXPECT_EQ(made->started, 1);
    // A stop before the thread runs would be undone by its start.
    ASSERT_TRUE(ry::test::Eventually([&] { return made->running.load() != 0; }));
    RySaveCoreStop(made);
    delete made;
    RySave.core = core_;
}

TEST_F(PlatformSaveTest, AFailedWriteKeepsThePreviousFile)
{
    Prepare();
    core_->selectedSlot = 0;
    Save(0, 0, std::string(16, 'o'));
    Save(1, 0, std::string(64 * 1024, 'o'));
    const std::vector<uint8_t> before = ReadBytes(Item(0, "Extra", 0));
    // Drops the two finished events of the good saves, so the final check sees the failing save's
    // events alone.
    g_log.Clear();

    // A full disk: the file-size limit stops the write part-way.
    void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    // More than the 8232-byte header and less than the full 73,780 bytes, so the write breaks off
    // inside the data. Only the soft limit is lowered, which allows it to be raised again.
    small.rlim_cur = 20000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    Save(1, 0, std::string(64 * 1024, 'n'));
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);

    EXPECT_EQ(ReadBytes(Item(0, "Extra", 0)), before);
    EXPECT_FALSE(fs::exists(Item(0, "Extra", 0).string() + ".tmp"));
    EXPECT_EQ(RySave.error.load(), RY_SAVE_ERROR_FAILED);
    // The finished event follows even after a failure, so a listener has to look at the error to
    // tell the two apart.
    EXPECT_EQ(Codes(), (std::vector<uint32_t>{RY_EVENT_SAVE_ERROR, RY_EVENT_SAVE_FINISHED}));
}

TEST_F(PlatformSaveTest, OpeningAProfileFileMakesTheFolderChainOnce)
{
    fs::remove_all(companyFolder_);
    FILE* missing = RySaveOpenProfileFile(profileGame_ + "Options.dat", "rb");
    EXPECT_EQ(missing, nullptr); // nothing to read, even with the folders back
    EXPECT_TRUE(fs::is_directory(profile_));

    fs::remove_all(companyFolder_);
    FILE* made = RySaveOpenProfileFile(profileGame_ + "Options.dat", "wb");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(std::fputs("set", made), 1);
    std::fclose(made);
    FILE* again = RySaveOpenProfileFile(profileGame_ + "Options.dat", "rb");
    ASSERT_NE(again, nullptr);
    char text[4] = {};
    EXPECT_EQ(std::fread(text, 1, 3, again), 3u);
    std::fclose(again);
    EXPECT_STREQ(text, "set");
    // A null mode is refused with a null result, although the file exists.
    EXPECT_EQ(RySaveOpenProfileFile(profileGame_ + "Options.dat", nullptr), nullptr);
}

TEST_F(PlatformSaveTest, TheMappingFileLivesInTheProfileFolder)
{
    auto context = std::make_unique<RyPadInputContext>();
    RyPadContextInit(context.get());
    std::strcpy(context->userDescriptions[3].name, "Stored Pad");
    context->userDescriptions[3].productId = 0x0BADF00D;
    RyPadInputContext* const saved = RyPadContext;
    // Saving takes no context argument and works on the global one, so the test's context stands
    // in for the call and the old one is put back right after.
    RyPadContext = context.get();
    RyPadMappingsSave();
    RyPadContext = saved;
    EXPECT_EQ(fs::file_size(profile_ / "Mappings.dat"), 8u + 9984u);
    // Wipes the context, so the name and id checked below can only have come from the file.
    RyPadContextInit(context.get());
    RyPadMappingsLoadProfile(context.get());
    EXPECT_STREQ(context->userDescriptions[3].name, "Stored Pad");
    EXPECT_EQ(context->userDescriptions[3].productId, 0x0BADF00Du);
}

} // namespace
