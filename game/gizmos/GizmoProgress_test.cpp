/*
 * Checks the typed arrays at their edges, the calls they make on a stream and which gizmo types
 * receive a record. The item tests look straight at data and byteSize, so they fix the bit layout
 * (lowest bit first within a byte) as well as the accessors. The stream test swaps in a recorder,
 * and the last test uses the shared gizmo fixture's world and types.
 */
#include "game/gizmos/GizmoTestSupport_test.h"
#include "gameapi/editor/EdStream.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace {
using namespace gizmo_test;

// An output stream that records each array it is handed.
class RecordingSerialiser : public EdStream {
public:
    // Output mode makes Move end in Write, which here notes the call and reports the whole count
    // as written.
    RecordingSerialiser() : EdStream(ED_STREAM_OUTPUT) {}
    int32_t Write(const void* data, int32_t elementSize, int32_t count) override
    {
        calls.emplace_back(const_cast<void*>(data), elementSize, count);
        return count;
    }
    std::vector<std::tuple<void*, int32_t, int32_t>> calls;
};

TEST(GizmoProgressItemTest, BitsAreBoundedByTheirBytes)
{
    GizmoProgressItem item;
    item.AllocBits(9);
    EXPECT_EQ(item.byteSize, 2);
    EXPECT_EQ(item.count, 9);
    EXPECT_EQ(item.kind, kProgressBits);
    item.SetBit(15, 1);
    EXPECT_EQ(static_cast<uint8_t*>(item.data)[1], 0x80);
    EXPECT_EQ(item.GetBit(15), 1);
    // Bit 16 needs a third byte and -1 lies before the first; both writes must vanish.
    item.SetBit(16, 1);
    item.SetBit(-1, 1);
    EXPECT_EQ(static_cast<uint8_t*>(item.data)[0], 0);
    EXPECT_EQ(item.GetBit(16), 0);
    item.SetAll(1);
    EXPECT_EQ(static_cast<uint8_t*>(item.data)[0], 0xFF);
}

TEST(GizmoProgressItemTest, ElementsOutsideTheArrayReadAsZero)
{
    GizmoProgressItem floats;
    floats.AllocFloats(3);
    EXPECT_EQ(floats.byteSize, 12);
    floats.FillFloats(2.5f);
    EXPECT_EQ(floats.GetFloat(2), 2.5f);
    EXPECT_EQ(floats.GetFloat(3), 0.0f);
    floats.SetFloat(3, 9.0f);
    EXPECT_EQ(floats.GetFloat(3), 0.0f);
    GizmoProgressItem shorts;
    shorts.AllocShorts(2);
    shorts.SetShort(1, -7);
    EXPECT_EQ(shorts.GetShort(1), -7);
    EXPECT_EQ(shorts.byteSize, 4);
    // Element access of another kind stays inside the item's bytes.
    GizmoProgressItem bits;
    // Two bytes hold no int, so the int calls do nothing, while one short fits and sets both
    // bytes.
    bits.AllocBits(9);
    bits.SetInt(1, -1);
    bits.FillInts(-1);
    EXPECT_EQ(bits.GetInt(0), 0);
    bits.FillShorts(-1);
    EXPECT_EQ(static_cast<uint8_t*>(bits.data)[1], 0xFF);
    GizmoProgressItem none;
    none.AllocInts(0);
    EXPECT_EQ(none.data, nullptr);
    EXPECT_EQ(none.GetInt(0), 0);
}

TEST(GizmoProgressItemTest, ItemsSerialiseByElementSize)
{
    GizmoProgress progress(5);
    ASSERT_EQ(progress.count, 5);
    progress.items[0]->AllocBits(9);
    progress.items[1]->AllocBytes(3);
    progress.items[2]->AllocShorts(4);
    progress.items[3]->AllocInts(2);
    progress.items[4]->AllocFloats(6);
    RecordingSerialiser s;
    progress.Serialise(&s);
    using Call = std::tuple<void*, int32_t, int32_t>;
    // The pointers are compared as well, so each call must hand over the item's own block, in item
    // order; the nine bits appear as 2 single bytes.
    const std::vector<Call> expected = {
        Call{progress.items[0]->data, 1, 2}, Call{progress.items[1]->data, 1, 3}, Call{progress.items[2]->data, 2, 4},
        Call{progress.items[3]->data, 4, 2}, Call{progress.items[4]->data, 4, 6},
    };
    EXPECT_EQ(s.calls, expected);

    // No items means no table, and serialising must cope with the null pointer.
    GizmoProgress empty(0);
    RecordingSerialiser none;
    empty.Serialise(&none);
    EXPECT_TRUE(none.calls.empty());
    EXPECT_EQ(empty.items, nullptr);
}

using GizmoSysProgressTest = GizmoFixture;

TEST_F(GizmoSysProgressTest, OwnProgressTypesGetNoRecord)
{
    GizmoProgress** records = GizmoSys_CreateProgress(&world);
    ASSERT_NE(records, nullptr);
    EXPECT_NE(records[kTypeA], nullptr);
    EXPECT_NE(records[kTypeB], nullptr);
    EXPECT_EQ(records[kTypeData], nullptr);  // data-only
    EXPECT_EQ(records[kTypeGroup], nullptr); // makes none
    EXPECT_EQ(records[kTypeOwn], nullptr);   // keeps its own
    EXPECT_EQ(records[kTypeA]->items[0]->byteSize, 2);
    GizmoSys_FreeProgress(records);
    // Freeing null must be accepted.
    GizmoSys_FreeProgress(nullptr);
}

} // namespace
