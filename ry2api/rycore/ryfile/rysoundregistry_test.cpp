#include "ry2api/rycore/ryfile/rysoundregistry.h"

#include "ry2api/rycore/ryfile/RyDatTestSupport_test.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class SoundRegistryTest : public ::testing::Test {
protected:
    void SetUp() override { RySoundRegistryInit(); }
    void TearDown() override { RySoundRegistryFree(); }
    std::vector<uint16_t> Order() const
    {
        std::vector<uint16_t> out;
        for (const uint16_t* p = RySoundNames.order; *p != 0xFFFF; ++p)
            out.push_back(*p);
        return out;
    }
};

TEST_F(SoundRegistryTest, OneNumberPerName)
{
    EXPECT_EQ(RySoundRegisterFile("Sfx\\Door.wav", 1, 1), 0);
    EXPECT_EQ(RySoundRegisterFile("SFX/door.wav", 1, 0), 0);
    EXPECT_EQ(RySoundRegisterFile("sfx\\.\\door.WAV", 1, 0), 0);
    EXPECT_EQ(RySoundRegisterFile("sfx\\window.wav", 1, 0), 1);
    EXPECT_EQ(RySoundRegisterFile("", 1, 0), 2);
    EXPECT_EQ(RySoundRegisterFile("", 1, 0), 2);
    EXPECT_EQ(RySoundNames.records[0].number, 0);
    EXPECT_EQ(RySoundNames.records[0].flags, 1u);
    EXPECT_EQ(RySoundRegisterFile("music\\a.wav", 0, 0), 3);
    EXPECT_EQ(RySoundNames.records[3].number, RY_SOUND_SECOND_GROUP);
    EXPECT_EQ(RySoundRegisterFile("music\\b.wav", 0, 0), 4);
    EXPECT_EQ(RySoundNames.records[4].number, RY_SOUND_SECOND_GROUP + 1);
    EXPECT_EQ(RySoundRegisterFile("sfx\\late.wav", 1, 0), -1); // would take a second-group record
    EXPECT_EQ(RySoundRegisterFile(std::string(200, 'a').c_str(), 1, 0), -1);
    RySoundNames.locked = 1;
    EXPECT_EQ(RySoundRegisterFile("sfx\\door.wav", 1, 0), -1);
}

TEST_F(SoundRegistryTest, FullRegistryRefusesEveryCall)
{
    for (uint32_t i = 0; i < RY_SOUND_RECORDS; ++i)
        ASSERT_EQ(RySoundRegisterFile(("s" + std::to_string(i)).c_str(), 1, 0), int32_t(i));
    EXPECT_EQ(RySoundRegisterFile("s0", 1, 0), -1);
    EXPECT_EQ(RySoundRegisterFile("new", 1, 0), -1);
    EXPECT_EQ(RySoundRegisterFile(nullptr, 1, 0), -1);
}

TEST_F(SoundRegistryTest, EndingOrdersTheSecondGroupByArchivePosition)
{
    // Without archives: registration order.
    RySoundRegisterFile("sfx\\one.wav", 1, 0);
    RySoundRegisterFile("music\\b.wav", 0, 0);
    RySoundRegisterFile("music\\a.wav", 0, 0);
    EXPECT_EQ(RySoundRegisterFile(nullptr, 0, 0), 3);
    EXPECT_EQ(RySoundNames.records[3].number, -1);
    EXPECT_EQ(Order(), (std::vector<uint16_t>{1, 2}));

    // With A before B in the DAT archive: A first.
    ry::test::FileLayerRoot root;
    root.Write("GAME.DAT", ry::test::BuildDat({{"MUSIC\\A.WAV", "aaaa"}, {"MUSIC\\B.WAV", "bbbb"}}));
    std::unique_ptr<RyFileDeviceDat> dat(RyFileDeviceDatCreate(1));
    ASSERT_NE(dat, nullptr);
    const int32_t count = RyFileDeviceCount;
    RyFileDeviceRegister(dat.get());
    RyFileSetCurrentDevice(dat.get());
    RySoundRegistryInit();
    RySoundRegisterFile("music\\b.wav", 0, 0);
    RySoundRegisterFile("music\\a.wav", 0, 0);
    RySoundRegisterFile("music\\elsewhere.wav", 0, 0);
    EXPECT_EQ(RySoundRegisterFile(nullptr, 0, 0), 3);
    EXPECT_EQ(Order(), (std::vector<uint16_t>{1, 0}));
    RyFileSetCurrentDevice(&RyFileHostDevice);
    dat.reset();
    RyFileDeviceCount = count;

    // Without an order list nothing is written.
    RySoundRegistryInit(false);
    RySoundRegisterFile("music\\b.wav", 0, 0);
    EXPECT_EQ(RySoundRegisterFile(nullptr, 0, 0), 1);
}

} // namespace
