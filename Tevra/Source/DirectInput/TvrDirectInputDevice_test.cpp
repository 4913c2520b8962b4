/*
 * Tests what the base device does on its own: the event queue, acquisition, cooperative levels and
 * the property store. Events are put in directly with QueueEvent, so no hook or real input takes
 * part. Whether the application is in front is simulated by a flag behind a replaceable test
 * function. Most queue tests start with Buffered, because reading needs an acquired device.
 */
#include "Tevra/Source/DirectInput/TvrDirectInputDevice.h"

#include "Tevra/Source/DirectInput/DirectInputTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Tevra::TvrDirectInputDevice;

// An invented handle; the tests only need a value that is not null.
HWND const kWindow = reinterpret_cast<HWND>(uintptr_t(0x1000));

// Builds a property block with both sizes filled in, as SetProperty and GetProperty expect, and
// with object and how left at zero.
DIPROPDWORD DwordBlock(DWORD value)
{
    DIPROPDWORD block{};
    block.diph.dwSize = sizeof(DIPROPDWORD);
    block.diph.dwHeaderSize = sizeof(DIPROPHEADER);
    block.dwData = value;
    return block;
}

class DeviceBase : public ::testing::Test {
protected:
    void SetUp() override
    {
        ditest::gInFront = true;
        // The front test is static and shared by all devices, so TearDown resets it for the tests
        // that follow.
        TvrDirectInputDevice::SetFrontProcessTest(ditest::FrontTest);
    }
    void TearDown() override { TvrDirectInputDevice::SetFrontProcessTest(nullptr); }
    // Uses a background level, so the queue tests do not depend on the front flag.
    void Buffered(DWORD size)
    {
        const DIPROPDWORD block = DwordBlock(size);
        ASSERT_EQ(device.SetProperty(DIPROP_BUFFERSIZE, &block.diph), DI_OK);
        ASSERT_EQ(device.SetCooperativeLevel(kWindow, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND), DI_OK);
        ASSERT_EQ(device.Acquire(), DI_OK);
    }
    std::vector<DIDEVICEOBJECTDATA> Read(DWORD count, DWORD flags, HRESULT expected)
    {
        // At least one record is allocated, so that a count of zero still passes a non-null array;
        // a null one has a meaning of its own.
        std::vector<DIDEVICEOBJECTDATA> records(count ? count : 1);
        DWORD inOut = count;
        EXPECT_EQ(device.GetDeviceData(sizeof(DIDEVICEOBJECTDATA), records.data(), &inOut, flags), expected);
        records.resize(inOut);
        return records;
    }

    TvrDirectInputDevice device;
};

// Six events go into a queue of four, so events 0 and 1 are lost. The records left have offsets 8,
// 12, 16 and 20 and the sequence numbers first + 2 to first + 5, which shows that dropped events
// still use up their numbers.
TEST_F(DeviceBase, AFullQueueDropsTheOldestAndReportsTheOverflowOnce)
{
    Buffered(4);
    const DWORD first = TvrDirectInputDevice::GetSequenceCounter();
    for (DWORD i = 0; i < 6; ++i)
        device.QueueEvent(i * 4, 0x80, i);
    auto records = Read(10, 0, DI_BUFFEROVERFLOW);
    ASSERT_EQ(records.size(), 4u);
    for (DWORD i = 0; i < 4; ++i) {
        EXPECT_EQ(records[i].dwSequence, first + 2 + i);
        EXPECT_EQ(records[i].dwOfs, (2 + i) * 4);
        EXPECT_EQ(records[i].uAppData, 2 + i);
    }
    // The first read returned the overflow code and cleared it, so an empty second read is plain
    // DI_OK.
    EXPECT_EQ(Read(10, 0, DI_OK).size(), 0u);
}

TEST_F(DeviceBase, PeekLeavesEventsAndANullArrayRemovesNothing)
{
    Buffered(8);
    device.QueueEvent(0, 1, 0);
    device.QueueEvent(4, 2, 0);
    auto peeked = Read(1, DIGDD_PEEK, DI_OK);
    ASSERT_EQ(peeked.size(), 1u);
    DWORD inOut = 5;
    // With a null array the call succeeds but leaves both events queued, even though the count
    // would have covered them.
    EXPECT_EQ(device.GetDeviceData(sizeof(DIDEVICEOBJECTDATA), nullptr, &inOut, 0), DI_OK);
    EXPECT_EQ(device.GetQueuedCount(), 2u);
    auto taken = Read(8, 0, DI_OK);
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0].dwSequence, peeked[0].dwSequence);
    EXPECT_EQ(taken[1].dwData, 2u);
    EXPECT_EQ(device.GetQueuedCount(), 0u);
}

TEST_F(DeviceBase, RecordsAreSteppedByTheCallersRecordSize)
{
    Buffered(8);
    device.QueueEvent(8, 5, 0);
    device.QueueEvent(12, 6, 0);
    // A record longer than the structure, as a caller with its own trailing data would use.
    // Stepping by the plain structure size would put the second event inside the first record, and
    // records[1] would not read 12.
    struct Wide {
        DIDEVICEOBJECTDATA data;
        DWORD extra[3];
    } records[2]{};
    DWORD inOut = 2;
    ASSERT_EQ(device.GetDeviceData(sizeof(Wide), &records[0].data, &inOut, 0), DI_OK);
    ASSERT_EQ(inOut, 2u);
    EXPECT_EQ(records[1].data.dwOfs, 12u);
    // A record smaller than the structure is refused and nothing is read.
    device.QueueEvent(0, 1, 0);
    inOut = 1;
    EXPECT_EQ(device.GetDeviceData(16, &records[0].data, &inOut, 0), E_INVALIDARG);
    EXPECT_EQ(device.GetQueuedCount(), 1u);
}

TEST_F(DeviceBase, BufferSizeZeroKeepsNothing)
{
    Buffered(4);
    device.QueueEvent(0, 1, 0);
    const DIPROPDWORD zero = DwordBlock(0);
    ASSERT_EQ(device.SetProperty(DIPROP_BUFFERSIZE, &zero.diph), DI_OK);
    device.QueueEvent(0, 2, 0);
    device.QueueEvent(0, 3, 0);
    // Only the event queued before the change is left: a size of zero stops new events but does
    // not discard waiting ones.
    EXPECT_EQ(device.GetQueuedCount(), 1u);
}

TEST_F(DeviceBase, AcquisitionAndCooperativeLevels)
{
    EXPECT_EQ(device.Unacquire(), DI_NOEFFECT);
    // A level needs one flag of each pair, exclusive or not and foreground or background, plus a
    // window. The last case must be the accepted foreground one, since the rest of the test builds
    // on that level.
    struct Case {
        HWND window;
        DWORD flags;
        HRESULT expected;
    } cases[] = {
        {kWindow, DISCL_EXCLUSIVE, E_INVALIDARG},
        {kWindow, DISCL_FOREGROUND, E_INVALIDARG},
        {kWindow, 0, E_INVALIDARG},
        {nullptr, DISCL_EXCLUSIVE | DISCL_FOREGROUND, E_HANDLE},
        {kWindow, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND, DI_OK},
        {kWindow, DISCL_EXCLUSIVE | DISCL_FOREGROUND, DI_OK},
    };
    for (const Case& c : cases)
        EXPECT_EQ(device.SetCooperativeLevel(c.window, c.flags), c.expected) << c.flags;
    EXPECT_EQ(device.GetCooperativeFlags(), DISCL_EXCLUSIVE | DISCL_FOREGROUND);
    EXPECT_EQ(device.Acquire(), DI_OK);
    EXPECT_EQ(device.Acquire(), DI_NOEFFECT);
    EXPECT_EQ(device.Poll(), DI_NOEFFECT);
    // A foreground device loses acquisition while the application is behind.
    ditest::gInFront = false;
    DWORD inOut = 0;
    DIDEVICEOBJECTDATA record{};
    EXPECT_EQ(device.GetDeviceData(sizeof(record), &record, &inOut, 0), DIERR_NOTACQUIRED);
    ditest::gInFront = true;
    // Coming back to the front does not restore a lost acquisition; the application has to call
    // Acquire again.
    EXPECT_EQ(device.Poll(), DIERR_NOTACQUIRED);
    EXPECT_EQ(device.Acquire(), DI_OK);
    EXPECT_EQ(device.Unacquire(), DI_OK);
    EXPECT_EQ(device.GetDeviceData(sizeof(record), &record, &inOut, 0), DIERR_NOTACQUIRED);
}

TEST_F(DeviceBase, PropertiesAreStoredByKeyAndCopiedBackWithinTheCallersBlock)
{
    DIPROPDWORD out = DwordBlock(0);
    EXPECT_EQ(device.GetProperty(DIPROP_DEADZONE, &out.diph), DIERR_NOTFOUND);
    DIPROPDWORD in = DwordBlock(77);
    in.diph.dwObj = 3;
    ASSERT_EQ(device.SetProperty(DIPROP_DEADZONE, &in.diph), DI_OK);
    ASSERT_EQ(device.GetProperty(DIPROP_DEADZONE, &out.diph), DI_OK);
    EXPECT_EQ(out.dwData, 77u);
    // The whole stored block comes back, header included: the caller asked with object 0 and
    // receives the 3 it was stored with.
    EXPECT_EQ(out.diph.dwObj, 3u);
    // A property GUID by address is its own key.
    const GUID custom = {0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
    EXPECT_EQ(device.GetProperty(&custom, &out.diph), DIERR_NOTFOUND);
    ASSERT_EQ(device.SetProperty(&custom, &in.diph), DI_OK);
    EXPECT_EQ(device.GetProperty(&custom, &out.diph), DI_OK);
    // A caller's smaller block is not written past.
    struct {
        DIPROPHEADER header;
        DWORD guard;
    } small{{sizeof(DIPROPHEADER), sizeof(DIPROPHEADER), 0, 0}, 0xA5A5A5A5};
    // The caller's block is just a header, so only 16 bytes are copied and the guard right behind
    // them keeps its value.
    EXPECT_EQ(device.GetProperty(DIPROP_DEADZONE, &small.header), DI_OK);
    EXPECT_EQ(small.guard, 0xA5A5A5A5u);
    // Blocks whose size is below the header or beyond any property are refused.
    DIPROPDWORD bad = DwordBlock(1);
    // The header is 16 bytes, so 0 and 8 are too short, and the last size would make the store
    // read far past the block.
    for (DWORD size : {DWORD(0), DWORD(8), DWORD(0x7FFFFFFF)}) {
        bad.diph.dwSize = size;
        EXPECT_EQ(device.SetProperty(DIPROP_SATURATION, &bad.diph), E_INVALIDARG) << size;
    }
    EXPECT_EQ(device.SetProperty(DIPROP_SATURATION, nullptr), E_INVALIDARG);
}

// State, capabilities and object enumeration are left to derived devices, while the data format is
// already remembered and compared by the base class.
TEST_F(DeviceBase, APlainDeviceAnswersNotImplemented)
{
    BYTE state[16];
    DIDEVCAPS caps{};
    EXPECT_EQ(device.GetDeviceState(sizeof(state), state), E_NOTIMPL);
    EXPECT_EQ(device.GetCapabilities(&caps), E_NOTIMPL);
    EXPECT_EQ(device.EnumObjectsA(nullptr, nullptr, 0), E_NOTIMPL);
    EXPECT_EQ(device.SetDataFormat(&c_dfDIJoystick), DI_OK);
    EXPECT_TRUE(device.IsDataFormat(&c_dfDIJoystick));
    EXPECT_FALSE(device.IsDataFormat(&c_dfDIJoystick2));
}

} // namespace
