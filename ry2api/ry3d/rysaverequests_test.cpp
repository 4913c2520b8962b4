/*
 * Exercises the request ring, the operation steps and the load verification against a fake save
 * core. The fixture clears the shared request state before each test and registers one callback
 * that logs event codes, so a test can check the status, the core's fields and the events
 * together. The load tests build a buffer with a 12-byte header in front of the payload and then
 * damage or replace parts of it.
 */
#include "ry2api/ry3d/rysaverequests.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A save core whose queries answer as set and record the notifications.
class RecordingCore : public RySaveSystem::RySaveCore_pc {
public:
    uint8_t IsAvailable() override { return available; }
    uint32_t OnOperationChanged() override
    {
        ++notifications;
        // A distinctive value, so a test can tell that StartPending passes this result on
        // unchanged.
        return 77;
    }
    bool HasHeader() override { return header; }
    uint32_t ExpectedChecksum(const RySaveSystem::RySaveRequest*) override { return expected; }
    uint8_t available = 1;
    bool header = true;
    uint32_t expected = 0;
    int notifications = 0;
};

std::vector<uint32_t> g_events;
uint32_t RecordEvent(uint32_t code, RyApiEventData*)
{
    g_events.push_back(code);
    // Becomes the result of RyEngineEventSend, since this is the one callback registered.
    return 5;
}

class SaveRequestsTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The request state is global, so the status and write index left by an earlier test would
        // otherwise carry over.
        std::memset(&rySaveRequests, 0, sizeof rySaveRequests);
        rySaveRequests.core = &core_;
        ryEngineEvents.count = 1;
        ryEngineEvents.callbacks[0] = RecordEvent;
        g_events.clear();
    }
    // The callback table is global too; a count of 0 stops later code from reaching RecordEvent.
    void TearDown() override { ryEngineEvents.count = 0; }
    RecordingCore core_;
};

TEST(SaveChecksum, KnownValues)
{
    EXPECT_EQ(RySaveChecksum(reinterpret_cast<const uint8_t*>("abc"), 3), 0x03D7A96Eu);
    // An empty or null input gives 0 without touching the data.
    EXPECT_EQ(RySaveChecksum(reinterpret_cast<const uint8_t*>("abc"), 0), 0u);
    EXPECT_EQ(RySaveChecksum(nullptr, 5), 0u);
}

TEST_F(SaveRequestsTest, RequestsWrapAroundTheRing)
{
    // The index returned is the next slot to write, so the fourth request gives 0 and the fifth,
    // stored in slot 0, gives 1.
    const int32_t expectedIndex[] = {1, 2, 3, 0, 1};
    for (int i = 0; i < 5; ++i) {
        core_.pendingOperation = 2;
        EXPECT_EQ(RySaveQueueRequest9(&core_), expectedIndex[i]);
        EXPECT_EQ(core_.pendingOperation, -1);
        const RySaveRequestSlot& slot = rySaveRequests.ring[i % 4];
        EXPECT_EQ(slot.code, 9);
        EXPECT_EQ(slot.word, -1);
        rySaveRequests.ring[i % 4].code = 0; // taken by the core
    }
    EXPECT_EQ(rySaveRequests.writeIndex, 1);
    rySaveRequests.status = RY_SAVE_STATUS_CHECKSUM;
    RySaveQueueRequest7();
    EXPECT_EQ(rySaveRequests.status, 0u);
    // The write index was 1 after five requests, so request 7 lands in slot 1.
    EXPECT_EQ(rySaveRequests.ring[1].code, 7);
}

TEST_F(SaveRequestsTest, StartClearAndActivity)
{
    core_.pendingOperation = -1;
    EXPECT_EQ(RySaveCoreStartPending(&core_), 0u);
    EXPECT_EQ(core_.currentOperation, -1);
    // With nothing pending the core must not be notified.
    EXPECT_EQ(core_.notifications, 0);
    core_.pendingOperation = 2;
    EXPECT_EQ(RySaveCoreStartPending(&core_), 77u);
    EXPECT_EQ(core_.currentOperation, 2);
    EXPECT_EQ(RySaveCoreClearOperation(&core_), 0u);
    EXPECT_EQ(core_.currentOperation, -1);
    EXPECT_EQ(RySaveCoreIsActive(&core_), 1u);
    core_.available = 0;
    // Inactive needs both conditions: not available and no allowed bits. Setting a bit below makes
    // the core active again although it is still unavailable.
    EXPECT_EQ(RySaveCoreIsActive(&core_), 0u);
    core_.allowedBits = 4;
    EXPECT_EQ(RySaveCoreIsActive(&core_), 1u);
}

TEST_F(SaveRequestsTest, DropUnallowed)
{
    EXPECT_EQ(RySaveCoreDropUnallowed(&core_), 0u); // no operation
    core_.currentOperation = 3;
    core_.allowedBits = 1u << 3;
    core_.progress[0] = 9;
    // The result is the matching bit, 1 << 3 = 8, and the operation and its progress stay as they
    // were.
    EXPECT_EQ(RySaveCoreDropUnallowed(&core_), 8u);
    EXPECT_EQ(core_.currentOperation, 3);
    EXPECT_EQ(core_.progress[0], 9u);
    EXPECT_TRUE(g_events.empty());

    core_.allowedBits = 1u << 1;
    // Operation 3 is no longer allowed, so the result is now the 5 returned by RecordEvent.
    EXPECT_EQ(RySaveCoreDropUnallowed(&core_), 5u);
    EXPECT_EQ(core_.currentOperation, -1);
    EXPECT_EQ(core_.progress[0], 0u);
    EXPECT_EQ(rySaveRequests.status, RY_SAVE_STATUS_DROPPED);
    EXPECT_EQ(g_events, std::vector<uint32_t>{RY_EVENT_SAVE_ERROR});
}

TEST_F(SaveRequestsTest, FinishOperation)
{
    core_.currentOperation = 2;
    core_.operationBits = 0xF;
    RySaveCoreFinishOperation(&core_);
    // Finishing operation 2 clears bit 2: 0xF & ~0x4 = 0xB.
    EXPECT_EQ(core_.operationBits, 0xBu);
    EXPECT_TRUE(g_events.empty());
    // The values just outside the accepted range of 0 to 3; each one sets the status and sends one
    // event.
    for (int32_t op : {-1, 4}) {
        rySaveRequests.status = 0;
        core_.currentOperation = op;
        RySaveCoreFinishOperation(&core_);
        EXPECT_EQ(rySaveRequests.status, RY_SAVE_STATUS_NO_OPERATION);
    }
    EXPECT_EQ(g_events.size(), 2u);
}

class VerifyLoadTest : public SaveRequestsTest {
protected:
    void Load(const std::string& payload, uint32_t checksum)
    {
        data_.assign(12 + payload.size(), 0);
        // Stores the checksum in bytes 8 to 11, lowest byte first, the order in which the
        // verification reads it.
        for (int i = 0; i < 4; ++i) data_[8 + i] = (uint8_t)(checksum >> (8 * i));
        std::memcpy(data_.data() + 12, payload.data(), payload.size());
        // The 0xAA fill shows whether anything was copied. The four extra bytes also give the test
        // with an empty payload room for its three bytes.
        destination_.assign(payload.size() + 4, 0xAA);
        core_.data = data_.data();
        core_.dataCapacity = (uint32_t)data_.size();
        core_.destination = destination_.data();
        core_.currentOperation = 1;
    }
    std::vector<uint8_t> data_, destination_;
};

TEST_F(VerifyLoadTest, AMatchingChecksumCopiesTheData)
{
    Load("progress", RySaveChecksum(reinterpret_cast<const uint8_t*>("progress"), 8));
    RySaveSystem::RySaveRequest request{2, 8};
    RySaveCoreVerifyLoad(&core_, &request);
    EXPECT_EQ(std::memcmp(destination_.data(), "progress", 8), 0);
    EXPECT_EQ(rySaveRequests.status, 0u);
    EXPECT_EQ(core_.currentOperation, 1);
}

TEST_F(VerifyLoadTest, OneChangedByteStopsTheLoad)
{
    Load("progress", RySaveChecksum(reinterpret_cast<const uint8_t*>("progress"), 8));
    // Flips one bit in the fourth payload byte, behind the header, while the stored checksum stays
    // the same.
    data_[12 + 3] ^= 1;
    RySaveSystem::RySaveRequest request{2, 8};
    RySaveCoreVerifyLoad(&core_, &request);
    EXPECT_EQ(destination_[0], 0xAA);
    EXPECT_EQ(rySaveRequests.status, RY_SAVE_STATUS_CHECKSUM);
    EXPECT_EQ(g_events, std::vector<uint32_t>{RY_EVENT_SAVE_ERROR});
    EXPECT_EQ(core_.currentOperation, -1);
    // Until the status is cleared no further verification runs.
    core_.currentOperation = 1;
    RySaveCoreVerifyLoad(&core_, &request);
    EXPECT_EQ(g_events.size(), 1u);
    EXPECT_EQ(core_.currentOperation, 1);
}

TEST_F(VerifyLoadTest, WithoutAHeaderTheCoreGivesTheChecksum)
{
    Load("", 0);
    // Replacing the vector's contents may move or shrink them, so the core's pointer and capacity
    // are set again below.
    data_ = {'a', 'b', 'c'};
    core_.data = data_.data();
    core_.dataCapacity = 3;
    core_.header = false;
    // The checksum of "abc" from the known values above.
    core_.expected = 0x03D7A96Eu;
    RySaveSystem::RySaveRequest request{2, 3};
    RySaveCoreVerifyLoad(&core_, &request);
    EXPECT_EQ(std::memcmp(destination_.data(), "abc", 3), 0);
}

TEST_F(VerifyLoadTest, ASizeBeyondTheBufferFailsAsAChecksumFailure)
{
    Load("progress", RySaveChecksum(reinterpret_cast<const uint8_t*>("progress"), 8));
    // 12 + 4000 bytes exceed the 20-byte buffer, so the load is refused before any checksum is
    // computed.
    RySaveSystem::RySaveRequest request{2, 4000};
    RySaveCoreVerifyLoad(&core_, &request);
    EXPECT_EQ(rySaveRequests.status, RY_SAVE_STATUS_CHECKSUM);
    EXPECT_EQ(destination_[0], 0xAA);
}

} // namespace
