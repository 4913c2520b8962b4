/*
 * Drives the save core's functions against an in-memory core and checks the ring, the staging
 * buffer, the error word and the events sent to listeners. The fixture resets the global RySave
 * state and registers one recording callback, so a test can compare the event codes in the order
 * they were sent. Most tests post a request, take the command back out of the ring by hand and
 * look at it. The later ones skip the ring and call the load check, the after-write step or the
 * command runner directly. Expected sizes and offsets rest on a 12-byte prefix in front of each
 * payload.
 */
#include "ry2api/rycore/rysavecore.h"

#include "ry2api/rycore/rypad.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A core without files: the item steps only count.
class MemoryCore : public RySaveCore {
public:
    // The item steps move no bytes, so what a load finds in the staging buffer is what the test
    // put there beforehand.
    void ReadItem(const RySaveCommand&) override { ++reads; }
    void WriteItem(const RySaveCommand&) override { ++writes; }
    // Switches the load check between two sources for the expected hash: the staged prefix when
    // true, ComputeHash when false.
    bool HasPrefix() override { return prefix; }
    uint32_t ComputeHash(const RySaveCommand&) override { return expected; }
    void ScanFiles() override { ++fileScans; }
    int reads = 0, writes = 0, fileScans = 0;
    bool prefix = true;
    uint32_t expected = 0;
};

// One recorded notification. The last three fields stay 0 for every code except
// RY_EVENT_SAVE_FINISHED.
struct Event {
    uint32_t code;
    int32_t command, fileSet, fileIndex;
};
// Global because the callback is a plain function with no context argument. SetUp empties it so
// that events do not carry over between tests.
std::vector<Event> g_events;

void Record(uint32_t code, RyApiEventData* data)
{
    Event e{code, 0, 0, 0};
    // The cast depends on the code: only the finished event is read as
    // RyApiEventFinishedSerialisingData, and for other codes data is left alone.
    if (code == RY_EVENT_SAVE_FINISHED) {
        auto* f = static_cast<RyApiEventFinishedSerialisingData*>(data);
        e = {code, f->command, f->fileSet, f->fileIndex};
    }
    g_events.push_back(e);
}

// Reduces the log to its codes, so one comparison checks the number, kind and order of events.
std::vector<uint32_t> Codes()
{
    std::vector<uint32_t> codes;
    for (const Event& e : g_events)
        codes.push_back(e.code);
    return codes;
}

class SaveCoreTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Equal indices mean an empty ring, so commands left over from an earlier test are
        // forgotten here.
        RySave.readIndex = 0;
        RySave.writeIndex = 0;
        RySave.error = 0;
        RySave.core = &core_;
        // The listeners are cleared before Record is added. Otherwise a callback left from before
        // could log the same event a second time and break the counts.
        RyApiEventListeners = {};
        RyAddEventCallback(Record);
        g_events.clear();
        // Set 0 has 2 files of 8 bytes and set 1 has 3 files of 20 bytes. The different numbers
        // let the tests tell the sets apart in sizes and totals.
        const RySaveFileSet kinds[2] = {{0, 2, "Progress", 0, 8, 8, 1}, {1, 3, "Extra", 0, 20, 20, 1}};
        RySaveCoreSetKinds(&core_, &kinds[0], &kinds[1]);
        // The order matters: the sizes come from the kinds, and the staging reservation needs the
        // largest size.
        core_.ComputeSizes();
        // The start is pushed 3 bytes off on purpose, so an aligned staging pointer can only come
        // from rounding up in ReserveMemory.
        uintptr_t cursor = reinterpret_cast<uintptr_t>(memory_.data()) + 3;
        core_.ReserveMemory(&cursor);
    }
    void TearDown() override
    {
        RyApiEventListeners = {};
        // core_ is destroyed with the fixture, so the global pointer must not outlive it.
        RySave.core = nullptr;
    }
    // Takes the oldest entry out of the ring, as the save thread does.
    RySaveCommand Take()
    {
        // Reads at readIndex and then advances it modulo 4, so index 3 is followed by 0. It does
        // not check for an empty ring; a test must have posted a command first.
        const uint32_t read = RySave.readIndex;
        RySaveCommand c = RySave.ring[read];
        RySave.readIndex = (read + 1) % 4;
        return c;
    }
    MemoryCore core_;
    // Must hold the 3-byte offset, the alignment gap and the largest staged file of 32 bytes; 256
    // leaves ample room.
    std::vector<uint8_t> memory_ = std::vector<uint8_t>(256, 0xEE);
};

TEST(SaveHashes, PayloadHashAndCheckWord)
{
    // The same value serves as the expected hash in WithoutAPrefixTheCoreGivesTheHash, where "abc"
    // is the staged payload.
    EXPECT_EQ(RySavePayloadHash(reinterpret_cast<const uint8_t*>("abc"), 3), 0x03D7A96Eu);
    EXPECT_EQ(RySavePayloadHash(reinterpret_cast<const uint8_t*>("abc"), 0), 0u);
    // A null pointer gives 0 even with a positive length, and a negative length gives 0 even with
    // real data.
    EXPECT_EQ(RySaveChecksum(nullptr, 5), 0u);
    EXPECT_EQ(RySaveChecksum(reinterpret_cast<const uint8_t*>("abc"), -1), 0u);
    // The check word of 1.0f (bytes 00 00 80 3F) from the basis 0x811C9DC5.
    uint32_t h = 0x00u ^ 0x811C9DC5u;
    // The first byte is only XORed into the basis. Each of the other three multiplies first and
    // then XORs, so no multiplication follows the last byte, and the result is inverted at the
    // end.
    for (uint8_t b : {0x00, 0x80, 0x3F})
        h = h * 16777619u ^ b;
    EXPECT_EQ(RySaveCheckWord(1.0f), ~h);
    EXPECT_NE(RySaveCheckWord(1.0f), RySaveCheckWord(2.0f));
}

TEST(SaveCoreConstruction, StartsWithNothingKnown)
{
    // Built without the fixture, so no kinds are set and the constructor's own values are visible.
    MemoryCore core;
    for (const RySaveFileSet& set : core.fileSets) {
        EXPECT_EQ(set.number, 0xFFFFFFFFu);
        EXPECT_EQ(set.fileCount, 0xFFFFFFFFu);
        EXPECT_EQ(set.readSize, 0xFFFFFFFFu);
        EXPECT_EQ(set.writeSize, 0xFFFFFFFFu);
        EXPECT_EQ(set.valid, 0);
    }
    for (float v : core.slotValues)
        EXPECT_EQ(v, -1.0f);
    EXPECT_EQ(core.selectedSlot, -1);
    EXPECT_EQ(core.mostRecentSlot, -1);
    EXPECT_FALSE(core.IsIdle());
    // Slot -1 is accepted by the query and answers 0 rather than shifting by a negative count.
    EXPECT_EQ(RySaveCoreSlotDamaged(&core, -1), 0u);
    EXPECT_EQ(RySaveCoreNoSlotPresent(&core), 1u);
}

TEST_F(SaveCoreTest, KindsSizesAndStagingMemory)
{
    EXPECT_EQ(core_.fileSets[0].writeSize, 20u); // 8 + the prefix
    EXPECT_EQ(core_.fileSets[1].writeSize, 32u);
    EXPECT_EQ(core_.largestWriteSize, 32u);
    // 2 files of 20 bytes and 3 of 32 give 40 + 96 = 136 bytes, prefixes included.
    EXPECT_EQ(core_.totalBytes, 2 * 20u + 3 * 32u);
    EXPECT_EQ(core_.totalFileCount, 5u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(core_.staging) % 32, 0u);
    EXPECT_GT(core_.staging, memory_.data());
    // Upper bound for the reservation: the 3-byte offset, up to 32 bytes of alignment and 64 for
    // the buffer.
    EXPECT_LE(core_.staging + core_.largestWriteSize, memory_.data() + 3 + 32 + 64);
    // A descriptor without its valid flag is not taken.
    const RySaveFileSet unset = {0, 9, "Other", 0, 1, 1, 0};
    // The null second descriptor is accepted too, and set 0 keeps the name it got in SetUp.
    RySaveCoreSetKinds(&core_, &unset, nullptr);
    EXPECT_STREQ(core_.fileSets[0].baseName, "Progress");
}

TEST_F(SaveCoreTest, TheRingWrapsAndRefusesAFourthOutstandingCommand)
{
    // The return value is the write index after posting. Five posts from 0 give 1, 2, 3, then the
    // wrap to 0, then 1.
    const int32_t expected[] = {1, 2, 3, 0, 1};
    for (int i = 0; i < 5; ++i) {
        // Set again on each pass, so the -1 checked below must come from the request itself.
        core_.mostRecentSlot = 2;
        EXPECT_EQ(RySaveQueueRequest9(&core_), expected[i]);
        EXPECT_EQ(core_.mostRecentSlot, -1);
        // Taking each command at once keeps the ring empty between posts, so the loop tests
        // wrapping without ever filling it.
        const RySaveCommand c = Take();
        EXPECT_EQ(c.command, 9);
        EXPECT_EQ(c.word1, -1);
    }
    EXPECT_EQ(RySave.writeIndex.load(), 1u);
    EXPECT_TRUE(g_events.empty());

    // Both indices stand at 1 here. Three posts move the write index to 2, 3 and 0; a fourth would
    // bring it back to 1, equal to the read index, so four entries hold at most three commands.
    EXPECT_TRUE(RySaveRequestCommand6());
    EXPECT_TRUE(core_.IsBusy());
    EXPECT_TRUE(RySaveRequestCommand8(&core_, 1));
    EXPECT_TRUE(RySaveRequestPrepare(&core_, 0, 2));
    EXPECT_FALSE(RySaveRequestCommand6()); // would make the ring look empty
    EXPECT_EQ(RySave.error.load(), RY_SAVE_ERROR_FAILED);
    EXPECT_EQ(Codes(), std::vector<uint32_t>{RY_EVENT_SAVE_ERROR});
    // Commands come out in posting order, and the refused one left no entry behind.
    EXPECT_EQ(Take().command, 6);
    const RySaveCommand eight = Take();
    EXPECT_EQ(eight.command, 8);
    EXPECT_EQ(eight.word1, 1);
    const RySaveCommand prepare = Take();
    EXPECT_EQ(prepare.fileSet, nullptr); // file set 2 does not exist
    EXPECT_EQ(prepare.buffer, core_.staging);
    // Busy follows the ring here: it ends once the last of the three commands is taken.
    EXPECT_FALSE(core_.IsBusy());

    // Sync clears the error word before it posts.
    EXPECT_TRUE(RySaveRequestSync());
    EXPECT_EQ(RySave.error.load(), 0u);
    EXPECT_EQ(Take().command, 7);
}

TEST_F(SaveCoreTest, SavePostingFillsThePrefix)
{
    core_.currentSlotValue = 42.5f;
    // A known fill pattern shows which staging bytes the request writes and which it leaves.
    std::memset(core_.staging, 0x5A, core_.largestWriteSize);
    EXPECT_TRUE(RySaveRequestSave(&core_, reinterpret_cast<const uint8_t*>("progress"), 0, 1));
    const RySaveCommand c = Take();
    EXPECT_EQ(c.command, 3);
    EXPECT_EQ(c.fileSet, &core_.fileSets[0]);
    EXPECT_EQ(c.fileIndex, 1);
    EXPECT_EQ(c.payloadHash, RySavePayloadHash(reinterpret_cast<const uint8_t*>("progress"), 8));
    float value;
    uint32_t check, hash;
    // Staged layout for set 0: bytes 0 to 3 the slot value, 4 to 7 its check word, 8 to 11 the
    // payload hash, and the payload from byte 12.
    std::memcpy(&value, core_.staging, 4);
    std::memcpy(&check, core_.staging + 4, 4);
    std::memcpy(&hash, core_.staging + 8, 4);
    EXPECT_EQ(value, 42.5f);
    EXPECT_EQ(check, RySaveCheckWord(42.5f));
    EXPECT_EQ(hash, c.payloadHash);
    EXPECT_EQ(std::memcmp(core_.staging + 12, "progress", 8), 0);

    // File set 1 leaves bytes 0 to 7 as the staging buffer held them.
    std::memset(core_.staging, 0x5A, core_.largestWriteSize);
    // Exactly the 20 bytes set 1 expects, so the request reads to the end of the string and no
    // further.
    const std::string twenty(20, 'x');
    EXPECT_TRUE(RySaveRequestSave(&core_, reinterpret_cast<const uint8_t*>(twenty.data()), 1, 0));
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(core_.staging[i], 0x5A);

    // A set that grew after the sizes were taken does not fit the staging buffer.
    core_.fileSets[1].readSize = 200;
    // 200 bytes plus the prefix exceed the 32-byte staging buffer. Only one command is
    // outstanding, so the refusal comes from the size and not from a full ring.
    EXPECT_FALSE(RySaveRequestSave(&core_, reinterpret_cast<const uint8_t*>(twenty.data()), 1, 0));
    EXPECT_EQ(RySave.error.load(), RY_SAVE_ERROR_FAILED);
}

// The load check as the second step of a load, over a staged prefix and payload.
class LoadCheckTest : public SaveCoreTest {
protected:
    // Lays out a loaded file as the check expects it: the hash at byte 8 and the payload at 12.
    // Bytes 0 to 7 are not set. The payload may be at most 20 bytes, since the staging buffer
    // holds 32.
    void Stage(const std::string& payload, uint32_t hash)
    {
        core_.fileSets[0].readSize = uint32_t(payload.size());
        std::memcpy(core_.staging + 8, &hash, 4);
        std::memcpy(core_.staging + 12, payload.data(), payload.size());
        // Four extra bytes of 0xAA follow the payload, so a copy that runs too far, or one that
        // should not happen, shows up.
        destination_.assign(payload.size() + 4, 0xAA);
        core_.destination = destination_.data();
        // A valid selection lets the tests see whether the check keeps it or drops it to -1.
        core_.selectedSlot = 1;
        command_ = {2, -1, core_.staging, &core_.fileSets[0], 0, 0};
    }
    std::vector<uint8_t> destination_;
    RySaveCommand command_{};
};

TEST_F(LoadCheckTest, AMatchingHashCopiesThePayload)
{
    Stage("progress", RySaveChecksum(reinterpret_cast<const uint8_t*>("progress"), 8));
    RySaveCoreVerifyLoad(&core_, command_);
    EXPECT_EQ(std::memcmp(destination_.data(), "progress", 8), 0);
    // The first guard byte is intact, so exactly 8 bytes were copied.
    EXPECT_EQ(destination_[8], 0xAA);
    EXPECT_EQ(RySave.error.load(), 0u);
    EXPECT_EQ(core_.selectedSlot, 1);
}

TEST_F(LoadCheckTest, OneChangedByteStopsTheLoad)
{
    Stage("progress", RySaveChecksum(reinterpret_cast<const uint8_t*>("progress"), 8));
    // Flips the lowest bit of the fourth payload byte, turning 'g' into 'f', while the stored hash
    // stays that of the unchanged text.
    core_.staging[12 + 3] ^= 1;
    RySaveLoadCheck(&core_, command_);
    // The hash is compared before anything is copied, so a failed load leaves the destination as
    // it was.
    EXPECT_EQ(destination_[0], 0xAA);
    EXPECT_EQ(RySave.error.load(), RY_SAVE_ERROR_HASH);
    // The argument is a bit number: bit 3 is the mask 0x8.
    EXPECT_TRUE(RySaveTestError(3));
    EXPECT_EQ(Codes(), std::vector<uint32_t>{RY_EVENT_SAVE_ERROR});
    EXPECT_EQ(core_.selectedSlot, -1);
    // Until the error word is cleared no further check runs.
    core_.selectedSlot = 1;
    RySaveLoadCheck(&core_, command_);
    // The staged data are still wrong, so an unchanged event count and selection show that the
    // call returned early.
    EXPECT_EQ(g_events.size(), 1u);
    EXPECT_EQ(core_.selectedSlot, 1);
    RySaveClearErrors();
    EXPECT_FALSE(RySaveTestError(3));
}

TEST_F(LoadCheckTest, WithoutAPrefixTheCoreGivesTheHash)
{
    core_.prefix = false;
    core_.expected = 0x03D7A96Eu;
    // Stage must run before the next lines because it sets readSize to 0 here. Its four guard
    // bytes are the whole destination, enough for the three bytes copied.
    Stage("", 0);
    core_.fileSets[0].readSize = 3;
    // Without a prefix the payload starts at byte 0 of the staging buffer instead of byte 12.
    std::memcpy(core_.staging, "abc", 3);
    RySaveLoadCheck(&core_, command_);
    EXPECT_EQ(std::memcmp(destination_.data(), "abc", 3), 0);
    EXPECT_EQ(RySave.error.load(), 0u);
}

TEST_F(LoadCheckTest, ASizeBeyondTheStagingBufferFails)
{
    Stage("progress", RySaveChecksum(reinterpret_cast<const uint8_t*>("progress"), 8));
    // Changed after staging, so the hash and payload are right and only the size is wrong. The
    // destination has 12 bytes, so a copy of 4000 would run far past it.
    core_.fileSets[0].readSize = 4000;
    RySaveLoadCheck(&core_, command_);
    EXPECT_EQ(RySave.error.load(), RY_SAVE_ERROR_HASH);
    EXPECT_EQ(destination_[0], 0xAA);
}

TEST_F(SaveCoreTest, SlotStepsAndQueries)
{
    // The selected-slot check after a scan.
    EXPECT_EQ(RySaveCoreDropUnallowed(&core_), 0u); // nothing selected
    core_.selectedSlot = 3;
    core_.slotPresent = 1u << 3;
    core_.filePresent[0] = 9;
    // The result is the selected slot's bit out of the presence mask: slot 3 gives 8.
    EXPECT_EQ(RySaveSlotCheck(&core_), 8u);
    EXPECT_EQ(core_.selectedSlot, 3);
    EXPECT_EQ(core_.filePresent[0], 9u);
    EXPECT_TRUE(g_events.empty());
    // Now only slot 1 is present. Mask 2 and bit 8 share nothing, so the selection and the file
    // presence are dropped and the error is raised.
    core_.slotPresent = 1u << 1;
    EXPECT_EQ(RySaveSlotCheck(&core_), 0u);
    EXPECT_EQ(core_.selectedSlot, -1);
    EXPECT_EQ(core_.filePresent[0], 0u);
    EXPECT_EQ(RySave.error.load(), RY_SAVE_ERROR_SLOT_VANISHED);
    EXPECT_EQ(Codes(), std::vector<uint32_t>{RY_EVENT_SAVE_ERROR});

    // The end of an erase clears the slot's damaged bit, or reports no slot.
    RySaveClearErrors();
    core_.selectedSlot = 2;
    core_.slotDamaged = 0xF;
    RySaveCoreFinishOperation(&core_);
    // 0xF without bit 2 is 0xB, so only the erased slot is no longer damaged.
    EXPECT_EQ(core_.slotDamaged, 0xBu);
    EXPECT_EQ(RySaveCoreSlotDamaged(&core_, 2), 0u);
    EXPECT_EQ(RySaveCoreSlotDamaged(&core_, 3), 1u);
    // The values just outside the valid range of slots 0 to 3.
    for (int32_t slot : {-1, 4}) {
        RySaveClearErrors();
        core_.selectedSlot = slot;
        RySaveEraseFinish(&core_);
        EXPECT_EQ(RySave.error.load(), RY_SAVE_ERROR_FAILED);
    }
    // One event from the vanished slot and one from each of the two refused slots.
    EXPECT_EQ(g_events.size(), 3u);

    // Selecting the most recent slot looks up its files.
    core_.mostRecentSlot = -1;
    // The loop left selectedSlot at 4, so the -1 below shows that the call copies mostRecentSlot
    // even when there is none. It then skips the file scan.
    EXPECT_EQ(RySaveCoreStartPending(&core_), 0u);
    EXPECT_EQ(core_.selectedSlot, -1);
    EXPECT_EQ(core_.fileScans, 0);
    core_.mostRecentSlot = 2;
    EXPECT_EQ(RySaveCoreStartPending(&core_), 0u);
    EXPECT_EQ(core_.selectedSlot, 2);
    EXPECT_EQ(core_.fileScans, 1);
    EXPECT_EQ(RySaveCoreClearOperation(&core_), 0u);
    EXPECT_EQ(core_.selectedSlot, -1);
    EXPECT_EQ(RySaveCoreIsActive(&core_), 1u);
}

TEST_F(SaveCoreTest, ErasingWithoutASelectedSlotIsRefused)
{
    // Stale presence bits are set first, to show that even a refused erase clears them.
    core_.filePresent[0] = core_.filePresent[1] = 3;
    EXPECT_FALSE(RySaveRequestEraseSlot(&core_));
    EXPECT_EQ(RySave.writeIndex.load(), 0u);
    EXPECT_EQ(core_.filePresent[0] | core_.filePresent[1], 0u);
    EXPECT_EQ(RySave.error.load(), RY_SAVE_ERROR_FAILED);
    EXPECT_EQ(Codes(), std::vector<uint32_t>{RY_EVENT_SAVE_ERROR});

    core_.selectedSlot = 1;
    core_.slotPresent = 3;
    EXPECT_TRUE(RySaveRequestEraseSlot(&core_));
    // Mask 3 loses bit 1 and becomes 1. The slot counts as gone when the erase is posted, before
    // command 4 has run.
    EXPECT_EQ(core_.slotPresent, 1u);
    EXPECT_EQ(Take().command, 4);
}

TEST_F(SaveCoreTest, AfterWriteBookkeeping)
{
    core_.currentSlotValue = 7.0f;
    // The two commands differ in set and index, so their effects can be told apart: set 0 with
    // file 1, and set 1 with file 2.
    const RySaveCommand save0 = {3, -1, core_.staging, &core_.fileSets[0], 1, 0};
    const RySaveCommand save1 = {3, -1, core_.staging, &core_.fileSets[1], 2, 0};
    RySaveAfterWrite(&core_, save0); // no slot selected
    EXPECT_EQ(RySave.error.load(), RY_SAVE_ERROR_FAILED);
    RySaveAfterWrite(&core_, save0); // the error word stops it
    // The second call adds no event, so it stopped at the error word before checking the slot.
    EXPECT_EQ(g_events.size(), 1u);
    RySaveClearErrors();
    core_.selectedSlot = 2;
    RySaveAfterWrite(&core_, save1);
    // Only set 0 carries the slot value, so writing set 1 leaves it at -1.
    EXPECT_EQ(core_.slotValues[2], -1.0f);
    // File index 2 sets bit 2, which is 4. Index 1 of set 0 gives 2 further down.
    EXPECT_EQ(core_.filePresent[1], 4u);
    EXPECT_EQ(core_.mostRecentSlot, 2);
    RySaveAfterWrite(&core_, save0);
    EXPECT_EQ(core_.slotValues[2], 7.0f);
    EXPECT_EQ(core_.filePresent[0], 2u);
    EXPECT_TRUE(RySaveIsFilePresent(&core_, 0, 1));
    EXPECT_FALSE(RySaveIsFilePresent(&core_, 0, 0));
    // Only sets 0 and 1 exist; a set number beyond them answers false.
    EXPECT_FALSE(RySaveIsFilePresent(&core_, 2, 1));
}

TEST_F(SaveCoreTest, CommandsRunTheirStepsAndNotify)
{
    // The save's bookkeeping raises an error without a selected slot, which would add an event to
    // the count.
    core_.selectedSlot = 0;
    // A save: write, bookkeeping, finished event with set and index.
    RySaveRunCommand(&core_, {3, -1, core_.staging, &core_.fileSets[1], 2, 0});
    // A load of staged data that fail their hash: bit 0x8, then finished.
    std::memset(core_.staging, 0, core_.largestWriteSize);
    // Gives a stored hash of 1 over a payload of zero bytes. The check fails before it would copy,
    // which matters because this test sets no destination.
    core_.staging[8] = 1;
    RySaveRunCommand(&core_, {2, -1, core_.staging, &core_.fileSets[0], 1, 0});
    // Sync and prepare without a file set; a scan ends with its own event.
    RySaveRunCommand(&core_, {7, -1, nullptr, nullptr, 0, 0});
    // The failed load dropped the selection, so it is set again to give the scan a slot to lose.
    core_.selectedSlot = 1;
    RySaveRunCommand(&core_, {9, -1, nullptr, nullptr, 0, 0});
    EXPECT_EQ(core_.writes, 1);
    EXPECT_EQ(core_.reads, 1);
    // One event from the save, two from the load, one from sync and two from the scan.
    ASSERT_EQ(g_events.size(), 6u);
    EXPECT_EQ(g_events[0].code, RY_EVENT_SAVE_FINISHED);
    EXPECT_EQ(g_events[0].command, 3);
    EXPECT_EQ(g_events[0].fileSet, 1);
    EXPECT_EQ(g_events[0].fileIndex, 2);
    EXPECT_EQ(g_events[1].code, RY_EVENT_SAVE_ERROR);
    // A finished event follows even a failed load, so a listener has to look at the error as well.
    EXPECT_EQ(g_events[2].code, RY_EVENT_SAVE_FINISHED);
    EXPECT_EQ(g_events[2].command, 2);
    EXPECT_EQ(g_events[2].fileSet, 0);
    EXPECT_EQ(g_events[2].fileIndex, 1);
    EXPECT_EQ(g_events[3].command, 7);
    // A command without a file set reports -1, which cannot be mistaken for set 0.
    EXPECT_EQ(g_events[3].fileSet, -1);
    // The scan found no slot present, so the selected slot vanished.
    EXPECT_EQ(g_events[4].code, RY_EVENT_SAVE_ERROR);
    EXPECT_EQ(g_events[5].code, RY_EVENT_SAVE_SCAN_DONE);

    // Without listeners the notifier answers the command number.
    RyApiEventListeners = {};
    EXPECT_EQ(RySaveFinishedNotify(0, {7, -1, nullptr, nullptr, 0, 0}), 7u);
}

} // namespace
