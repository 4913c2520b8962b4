// Script rows on the floating counters of the real world-text pool, the
// default game camera's roll and a character's collection and tag switch.

#include "game/aiscript/AIGameScriptSupport_test.h"
#include "game/aiscript/AIGameTables.h"
#include "game/camera/GameCamera.h"
#include "game/characters/CharacterInstance.h"
#include "game/hud/WorldText.h"
#include "game/app/GameFlow.h"
#include "gameapi/ai/AIScript.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Runs rows by name through the script test support and checks what they leave in global or
// character state, not their return value. Each call gets a fresh zeroed script instance, so
// nothing carries over between calls except through that state. The tests therefore swap in their
// own pool, camera or autosave records and put the old ones back at the end.
int32_t Row(const char* row, std::vector<std::string> words, AICreature* creature = nullptr, int32_t first = 1)
{
    AIScriptInstance instance{};
    return AIGameTest_RunRow(row, std::move(words), &instance, creature, first);
}

class AIGameCounterRows : public ::testing::Test {
protected:
    void SetUp() override
    {
        uint8_t* cursor = buffer_.data();
        uint8_t* end = buffer_.data() + buffer_.size();
        // A fatal failure here skips the test body, so no row runs without a pool; TearDown still
        // runs.
        ASSERT_EQ(WorldText_AllocPool(&cursor, &end), 1);
    }
    void TearDown() override
    {
        // Must happen before the fixture is destroyed, since buffer_ holds the pool's memory and
        // the global would be left pointing into freed storage.
        gWorldTextPool = savedPool_;
        gWorldTextCursor = 0;
    }
    // Finds entries by exact text across the whole pool. The pointers lead into the pool, so they
    // are good only until TearDown.
    std::vector<const WorldTextEntry*> Shown(const char* text) const
    {
        std::vector<const WorldTextEntry*> out;
        for (int32_t i = 0; i < kWorldTextEntries; ++i)
            if (std::strcmp(gWorldTextPool[i].text, text) == 0)
                out.push_back(&gWorldTextPool[i]);
        return out;
    }
    std::vector<uint8_t> buffer_ = std::vector<uint8_t>(sizeof(WorldTextEntry) * kWorldTextEntries + 64);
    // Initialised when the fixture is constructed, before SetUp replaces the global, so it holds
    // the earlier pool.
    WorldTextEntry* savedPool_ = gWorldTextPool;
};

TEST_F(AIGameCounterRows, ACountUpToItsTotalFloatsInItsColour)
{
    Row("AddGameMsgCount", {"count=0", "total=5"});
    Row("AddGameMsgCount", {"count=6", "total=5"});
    // The count of 2 is within its total, so only the cleared first flag can hold it back.
    Row("AddGameMsgCount", {"count=2", "total=5"}, nullptr, 0);
    EXPECT_TRUE(Shown("0/5").empty());
    EXPECT_TRUE(Shown("6/5").empty()) << "above its total";
    EXPECT_TRUE(Shown("2/5").empty()) << "first call only";

    // The total comes before the count to show that order is free; red and blue lie outside 0 to
    // 255 to reach both clamps.
    Row("AddGameMsgCount", {"total=5", "count=5", "Red=300", "Green=10", "Blue=-4"});
    const auto shown = Shown("5/5");
    // Fatal, because the lines below read shown[0].
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->red, 255);
    EXPECT_EQ(shown[0]->green, 10);
    EXPECT_EQ(shown[0]->blue, 0);
    EXPECT_FLOAT_EQ(shown[0]->clampRadius, 0.75f);
    EXPECT_FALSE(shown[0]->flags & kWTWorldPosition) << "\"mypos\" without a character: the default place";
}

TEST(AIGameCameraRollRow, SpeedAndAmplitudeAndNoWordsStop)
{
    GameCamera* kept = gGameCamDefault;
    GameCamera camera{};
    gGameCamDefault = &camera;
    Row("CameraRoll", {"speed=0.5", "amp=4"});
    EXPECT_FLOAT_EQ(camera.swayRate, 0.5f);
    EXPECT_FLOAT_EQ(camera.swayAmplitude, 4.0f);
    // Having no words would zero both fields if the row ran, so an amplitude still at 4 proves it
    // was skipped.
    Row("CameraRoll", {}, nullptr, 0);
    EXPECT_FLOAT_EQ(camera.swayAmplitude, 4.0f) << "first call only";
    Row("CameraRoll", {});
    EXPECT_FLOAT_EQ(camera.swayRate, 0.0f);
    EXPECT_FLOAT_EQ(camera.swayAmplitude, 0.0f);
    // EXPECT failures don't leave the test, so this is reached even then, and the global never
    // outlives the local camera.
    gGameCamDefault = kept;
}

TEST(AIGameCollectedRow, TaggableClearsTheNotTaggableBitOfTheTarget)
{
    AIGameTestCharacterPool characters(true);
    CharacterInstance* self = characters.Add("Hero", kCharInUse | kCharActive);
    CharacterInstance* guard = characters.Add("Guard", kCharInUse | kCharActive);
    ASSERT_NE(guard, nullptr);
    // Both start with the bit set, so a change to the wrong character would show.
    self->tagByte = guard->tagByte = 2;
    // Without "taggable" the row leaves the tag bit alone.
    Row("SetCollected", {}, &self->ai.creature);
    EXPECT_EQ(self->tagByte, 2);
    // The creature is self but the name picks guard, whose 2 becomes 0 while self keeps its bit.
    Row("SetCollected", {"character=Guard", "taggable"}, &self->ai.creature);
    EXPECT_EQ(guard->tagByte, 0);
    EXPECT_EQ(self->tagByte, 2);
    Row("SetCollected", {"character=Nobody", "taggable"}, &self->ai.creature);
    EXPECT_EQ(self->tagByte, 2) << "an unknown name is nobody";
}

TEST(AIGameAutoSaveCommand, TheFlowCommandAsksTheAutosaveCheck)
{
    const AutosaveRecord kept = gAutosave;
    const AutosaveInputs keptInputs = gAutosaveInputs;
    // Both records start empty, so the state of 1 checked below comes from this command and not
    // from an earlier test.
    gAutosave = AutosaveRecord{};
    gAutosaveInputs = AutosaveInputs{};
    gAutosaveInputs.creditsLevel = 1; // the credits level always saves
    EXPECT_TRUE(AIGameTest_RunFlowCommand(nullptr, "TriggerAutoSave", {}));
    EXPECT_EQ(gAutosave.state, 1);
    gAutosaveInputs = keptInputs;
    gAutosave = kept;
}

} // namespace
