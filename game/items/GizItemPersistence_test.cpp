/*
 * Checks how carry-over records are stored and read back, using an edit stream that works on a
 * byte vector. Bytes from an output stream are copied into an input stream, so the round trip
 * needs no file. The fixture makes the table's entries before each of its tests, which then fill
 * the records directly. Short input is tried for a single record and for the whole table, and
 * neither may take anything from it.
 */
#include "game/items/GizItemPersistence.h"
#include "game/items/ItemTestSupport_test.h"

#include "gameapi/editor/EdStream.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ry::items_test;

namespace {

// An edit stream over a byte vector, either direction.
class VectorStream : public EdStream {
public:
    explicit VectorStream(int32_t direction) : EdStream(direction) {}
    int32_t Write(const void* data, int32_t size, int32_t count) override
    {
        const auto* b = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), b, b + size * count);
        return size * count;
    }
    int32_t Read(void* data, int32_t size, int32_t count) override
    {
        const size_t n = static_cast<size_t>(size) * static_cast<size_t>(count);
        if (at + n > bytes.size()) {
            // A request is met whole or not at all: with 12 bytes left and 13 asked for, nothing
            // is copied and `at` stays where it was.
            MarkFailed();
            return 0;
        }
        std::memcpy(data, bytes.data() + at, n);
        at += n;
        return static_cast<int32_t>(n);
    }
    std::vector<uint8_t> bytes;
    size_t at = 0;
};

GizItemPlacement Placement(uint16_t level, uint8_t ordinal)
{
    GizItemPlacement p;
    p.persistent = 1;
    p.level = level;
    p.ordinal = ordinal;
    return p;
}

TEST(GizItemPersistence, RecordSerialisesInTheStoredLayout)
{
    GizitemPersistency r;
    r.flags = kItemRecordInUse | kItemRecordHidden;
    r.typeId = 3;
    r.owner = 0xFFFF;
    r.placement = Placement(5, 2);
    VectorStream out(ED_STREAM_OUTPUT);
    r.Serialise(&out);
    // Flags 0x3 are stored as 0x0C, so the first byte is not the in-memory value. After it come
    // the time (4 bytes), type 3 and owner 0xFFFF (2 each) and the placement word 0x20502 (4), low
    // byte first.
    const std::vector<uint8_t> expected = {0x0C, 0, 0, 0, 0, 3, 0, 0xFF, 0xFF, 0x02, 0x05, 0x02, 0x00};
    EXPECT_EQ(out.bytes, expected);
    EXPECT_EQ(r.placement.Pack(), (1u << 17) | (5u << 8) | 2u);

    VectorStream in(ED_STREAM_INPUT);
    in.bytes = expected;
    in.bytes[12] = 0xFF; // bits above 17 are ignored
    GizitemPersistency back;
    back.Serialise(&in);
    EXPECT_EQ(back.flags, r.flags);
    EXPECT_EQ(back.typeId, 3);
    EXPECT_EQ(back.owner, 0xFFFF);
    EXPECT_TRUE(back.placement.SameItem(r.placement));
    // A short read changes nothing.
    VectorStream shortIn(ED_STREAM_INPUT);
    shortIn.bytes.assign(expected.begin(), expected.begin() + 12);
    GizitemPersistency untouched;
    untouched.Serialise(&shortIn);
    EXPECT_TRUE(shortIn.Failed());
    EXPECT_EQ(untouched.flags, 0);
}

class PersistenceFixture : public ItemTypesFixture {
protected:
    void SetUp() override
    {
        ItemTypesFixture::SetUp();
        GizItemPersistence::CreateEntries(&p_);
        level_.levelIndex = 5;
    }
    GizItemPersistence p_;
};

TEST_F(PersistenceFixture, ClearThenRestoreGivesNothingAndTheTableRoundTrips)
{
    p_.carryOverOff = 0;
    GizitemPersistency* r = GizItemPersistence::FreeRecord(&p_);
    r->flags = kItemRecordInUse;
    r->owner = 0;
    r->typeId = 0;
    VectorStream out(ED_STREAM_OUTPUT);
    p_.Serialise(&out);
    // 256 records of 13 bytes: free records are written too.
    EXPECT_EQ(out.bytes.size(), 3328u);
    GizItemPersistence::Clear(&p_);
    EXPECT_EQ(p_.carryOverOff, 1);
    GizItemPersistence::Restore(&p_, Level());
    // Clear keeps the record objects, so r still points into the table.
    EXPECT_EQ(r->flags, 0) << "cleared: nothing to give back";
    VectorStream in(ED_STREAM_INPUT);
    in.bytes = out.bytes;
    p_.Serialise(&in);
    EXPECT_EQ(p_.records[0]->flags, kItemRecordInUse);
    // A table cut short is refused whole.
    VectorStream cut(ED_STREAM_INPUT);
    // The 3327 bytes left still hold record 0 complete and in use, so applying records one by one
    // would show up here.
    cut.bytes.assign(out.bytes.begin(), out.bytes.end() - 1);
    GizItemPersistence::Clear(&p_);
    p_.Serialise(&cut);
    EXPECT_EQ(p_.records[0]->flags, 0);
}

} // namespace
