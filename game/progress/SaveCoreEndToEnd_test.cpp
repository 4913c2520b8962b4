#include "game/progress/ProgressStore.h"
#include "game/progress/SaveData.h"
#include "gameapi/editor/EdStream.h"
#include "game/progress/SaveCoreTestSupport_test.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class LevelState : public Serialisable {
public:
    void Serialise(EdStream* stream) override
    {
        stream->Move(&opened, 4, 1);
        stream->Move(collected, 1, static_cast<int32_t>(sizeof collected));
    }
    int32_t opened = 0;
    uint8_t collected[32] = {};
};

// A level's record stored into region 0 as it is left, the whole save data block written into a save
// slot of a private profile folder by the save core on its own thread, read back into a fresh block,
// and the level entered again from it.
TEST(SaveCoreEndToEnd, ALevelRecordSurvivesASaveSlotRoundTrip)
{
    const SaveData saved = gSaveData;
    std::vector<uint8_t> first(kSaveDataBytes + 32), second;
    uint8_t* cursor = first.data();
    ASSERT_TRUE(SaveData_Allocate(&cursor, first.data() + first.size()));
    ProgressStore store;
    ProgressStore_TakeSaveRegion(&store);

    LevelState played;
    played.opened = 3;
    played.collected[31] = 0x5C;
    uint8_t* block = Progress_FindOrStore(&store, 0, "Y2Greenhouse", kProgressKindLevel, &played, 0);
    ASSERT_NE(block, nullptr);
    played.opened = 11; // the state at departure
    Progress_WriteBlock(block, &played);

    SaveCore_RoundTrip(&second);

    ProgressStore again;
    ProgressStore_TakeSaveRegion(&again);
    LevelState entered;
    EXPECT_NE(Progress_FindOrStore(&again, 0, "Y2Greenhouse", kProgressKindLevel, &entered, 0), nullptr);
    EXPECT_EQ(entered.opened, 11);
    EXPECT_EQ(entered.collected[31], 0x5C);

    gSaveData = saved;
}

} // namespace
