#include "ry2api/rycore/PC/rysavecore_pc.h"

#include <gtest/gtest.h>

namespace {

TEST(SaveCorePc, ExpectedChecksumIsThePrefixsPayloadHash)
{
    RySaveSystem::RySaveCore_pc core;
    const RySaveSystem::RySaveRequest request{2, 4};
    EXPECT_EQ(core.ExpectedChecksum(&request), 0u); // no data
    uint8_t data[16] = {1, 2, 3, 4, 5, 6, 7, 8, 0x78, 0x56, 0x34, 0x12, 9, 9, 9, 9};
    core.data = data;
    core.dataCapacity = 11; // too short for the prefix
    EXPECT_EQ(core.ExpectedChecksum(&request), 0u);
    core.dataCapacity = sizeof data;
    EXPECT_EQ(core.ExpectedChecksum(&request), 0x12345678u);
    EXPECT_TRUE(core.HasHeader());
    EXPECT_EQ(core.IsAvailable(), 1);
}

} // namespace
