/*
 * Runs the mapping file code against a temporary directory and the slot functions against a
 * context owned by the fixture. File tests build an image or write a table, load it into the
 * fixture's buffer and compare bytes. The last test goes from a slot's mapping to a description
 * and back to another slot.
 */
#include "ry2api/rycore/rypadmappings.h"

#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

struct PadMappings : ::testing::Test {
    std::unique_ptr<RyPadInputContext> context = std::make_unique<RyPadInputContext>();
    ry::test::TempDir temp;
    uint8_t buffer[RY_PAD_MAPPINGS_BYTES];

    void SetUp() override
    {
        RyPadResetBuiltInDescriptions();
        RyPadContextInit(context.get());
        RyPadInitKeyboardSlots(context.get());
        // The setters, the getter and the hash take no context argument, so the global must point
        // at this one. The flag is reset too, as a test that stopped early could leave it set.
        RyPadContext = context.get();
        RyPadMappingsNoWrite = 0;
    }
    // Cleared before the fixture frees the context, so the global does not dangle.
    void TearDown() override { RyPadContext = nullptr; }
    std::string Path() const { return (temp.path() / "Mappings.dat").string(); }
    void WriteFile(const std::vector<uint8_t>& bytes) const
    {
        std::ofstream(Path(), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    static std::vector<uint8_t> Image(const char* tag, uint32_t version, size_t dataBytes, uint8_t fill)
    {
        std::vector<uint8_t> out(tag, tag + 4);
        for (int i = 0; i < 4; ++i)
            out.push_back(uint8_t(version >> (8 * i)));
        // The vector already holds the 8 header bytes here, so the fill value reaches just the
        // data.
        out.resize(8 + dataBytes, fill);
        return out;
    }
};

TEST_F(PadMappings, OnlyTaggedVersion21FilesFillTheBuffer)
{
    const struct {
        const char* tag;
        uint32_t version;
        size_t data;
        // The expected bytes taken: one row, a file 500 bytes too long that is cut, then a wrong
        // version, two wrong tags and a header without data.
        size_t taken;
    } cases[] = {{"VPAM", 21, 156, 156},
                 {"VPAM", 21, 9984 + 500, 9984},
                 {"VPAM", 20, 156, 0},
                 {"MAPV", 21, 156, 0},
                 {"XXXX", 21, 20000, 0},
                 {"VPAM", 21, 0, 0}};
    for (const auto& k : cases) {
        WriteFile(Image(k.tag, k.version, k.data, 0xA5));
        // 0x11 is neither the fill value nor zero, so bytes that the load left untouched would
        // show up below.
        std::memset(buffer, 0x11, sizeof buffer);
        RyPadMappingsLoad(nullptr, buffer, temp.path().c_str());
        size_t filled = 0;
        while (filled < sizeof buffer && buffer[filled] == 0xA5)
            ++filled;
        EXPECT_EQ(filled, k.taken) << k.tag << " " << k.version << " " << k.data;
        for (size_t i = filled; i < sizeof buffer; ++i)
            ASSERT_EQ(buffer[i], 0) << i;
    }
    // No file: cleared.
    std::filesystem::remove(Path());
    std::memset(buffer, 0x11, sizeof buffer);
    RyPadMappingsLoad(nullptr, buffer, temp.path().c_str());
    EXPECT_EQ(buffer[0], 0);
}

TEST_F(PadMappings, RowsSurviveAWriteAndLoad)
{
    // The first and last rows are used so that both ends of the file are covered; row 63 starts at
    // data offset 63 * 156 = 9,828.
    context->userDescriptions[0] = RyPadBuiltInDescriptions[1];
    context->userDescriptions[0].variant = 3;
    context->userDescriptions[63] = RyPadBuiltInDescriptions[7];
    RyPadMappingsWrite(context.get(), context->userDescriptions, RY_PAD_DESCRIPTIONS, temp.path().c_str());
    EXPECT_EQ(std::filesystem::file_size(Path()), 8u + RY_PAD_MAPPINGS_BYTES);
    EXPECT_FALSE(std::filesystem::exists(Path() + ".tmp"));
    RyPadMappingsLoad(nullptr, buffer, temp.path().c_str());
    auto loaded = std::make_unique<RyPadInputContext>();
    RyPadUserTableFromBuffer(loaded.get(), buffer);
    uint8_t a[RY_PAD_ROW_BYTES], b[RY_PAD_ROW_BYTES];
    // Rows are compared in their stored form, which leaves struct padding out of the comparison.
    for (int i = 0; i < RY_PAD_DESCRIPTIONS; ++i) {
        RyPadDescriptionToBytes(context->userDescriptions[i], a);
        RyPadDescriptionToBytes(loaded->userDescriptions[i], b);
        EXPECT_EQ(std::memcmp(a, b, sizeof a), 0) << i;
    }
    EXPECT_EQ(loaded->userDescriptions[0].variant, 3);
    EXPECT_STREQ(loaded->userDescriptions[0].name, "XBOX 360 For Windows (Controller)");

    // With the no-write flag nothing is written or read.
    RyPadMappingsNoWrite = 1;
    // A write of one row would shrink the file to 8 + 156 = 164 bytes, so the unchanged size shows
    // that nothing was written.
    RyPadMappingsWrite(context.get(), context->userDescriptions, 1, temp.path().c_str());
    EXPECT_EQ(std::filesystem::file_size(Path()), 8u + RY_PAD_MAPPINGS_BYTES);
    RyPadMappingsNoWrite = 0;
}

TEST_F(PadMappings, DeviceBytes)
{
    // Slot 9 is not a keyboard slot and 12 is, so the same call stores 0 in one and the value in
    // the other.
    RyPadSetMouseSensitivity(9, 1);
    EXPECT_EQ(RyPadGetMouseSensitivity(9), 0);
    RyPadSetMouseSensitivity(12, 7);
    EXPECT_EQ(RyPadGetMouseSensitivity(12), 7);
    RyPadSetDeadZone(11, 40);
    EXPECT_EQ(context->devices[11].deadZone, 0);
    RyPadSetDeadZone(4, 40);
    EXPECT_EQ(RyPadGetDeadZone(4), 40u);
}

TEST_F(PadMappings, SwappedEntriesChangeTheHash)
{
    context->portMappings[2].entries[3] = {KEYDIGITAL, 0x1E};
    context->portMappings[2].entries[4] = {PADDIGITAL, 5};
    const uint32_t before = RyPadPortMappingsHash();
    // The set of entries stays the same and just their order changes, which a plain sum or XOR
    // would miss.
    std::swap(context->portMappings[2].entries[3], context->portMappings[2].entries[4]);
    EXPECT_NE(RyPadPortMappingsHash(), before);
}

TEST_F(PadMappings, DescriptionFromAKeyboardSlot)
{
    RyPadControllerDescription d{};
    RyPadMakeDescription(context.get(), 10, &d, 0, 0, 2);
    EXPECT_EQ(d.axisEntries[0].kind, KEYANALOGUEPAIR);
    EXPECT_EQ(d.axisEntries[0].first, 0x1E);
    EXPECT_EQ(d.axisEntries[0].second, 0x20);
    EXPECT_EQ(d.productId, 1u);
    EXPECT_EQ(d.variant, 2);
    EXPECT_STREQ(d.name, "KeyboardMouse1");
    EXPECT_EQ(d.buttonEntries[6].kind, MOUSEDIGITAL); // cross on the left button
    // Only one half mapped: the entry ends up empty.
    context->devices[10].mapping.entries[3] = {NOTSET, 0};
    RyPadMakeDescription(context.get(), 10, &d, 0, 0, 0);
    // Control 2 still supplies its half, but the other stays at 255, so the whole entry is
    // cleared.
    EXPECT_EQ(d.axisEntries[1].kind, 0);
    // Rebuilding from the made description gives the buttons and left X back.
    RyPadBuildMapping(context.get(), &d, 5, 0, 0);
    // Controls 2 and 3 are left out because their shared axis was dropped above.
    for (int c : {0, 1, 8, 9, 10, 11, 12, 13, 14, 15, 20, 21, 22, 23})
        EXPECT_EQ(context->devices[5].mapping.entries[c], context->devices[10].mapping.entries[c]) << c;
    // Still mapped in slot 10, but lost on the way through the description.
    EXPECT_EQ(context->devices[5].mapping.entries[2].kind, NOTSET);
}

} // namespace
