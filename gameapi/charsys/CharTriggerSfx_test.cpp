// Sound triggers of a character played through the real player.
#include "gameapi/charsys/CharTriggerSfx.h"

#include "gameapi/charsys/CharSysClasses.h"
#include "gameapi/sound/SfxTestSupport_test.h"
#include "gameapi/levels/Resources.h"
#include "ry2api/ry3d/ryanimjoints.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Sound triggers of a character whose sample references are real sound
// resources (type 4) naming samples of the table.
class TriggerSoundTest : public ry::test::SoundPlayerTest {
protected:
    void SetUp() override
    {
        SoundPlayerTest::SetUp();
        // The order fixes the numbers given to Use: 0 is "hit", 1 is "loop" and 2 is "far".
        for (const char* name : {"hit", "loop", "far"}) {
            SFXResourceInfo info(name);
            auto resource = std::make_unique<SFXResource>(nullptr, &info);
            resource->sampleIndex = Index(name);
            resources_.push_back(std::move(resource));
        }
    }
    void TearDown() override
    {
        // The reference is cleared before the resources it points to are destroyed, and the player
        // is taken down last, in the reverse order of SetUp.
        trigger_.sample.resource = nullptr;
        // Frees the tracked entry that a looping sound leaves on the character.
        CharInst_ClearTrackedSFX(&character_);
        resources_.clear();
        SoundPlayerTest::TearDown();
    }
    void Use(int which) { trigger_.sample.resource = resources_[which].get(); }
    void Fire()
    {
        CharTriggerContext context;
        context.character = &character_;
        context.trigger = &trigger_;
        CharTrigger_PlaySFX(&context);
    }

    // Held by pointer, so growing the vector does not move a resource that a reference points to.
    std::vector<std::unique_ptr<SFXResource>> resources_;
    CharInst character_;
    CharTriggerSfxData trigger_;
};

TEST_F(TriggerSoundTest, ChanceRootAndLocatorsDecideHowOftenItPlays)
{
    Use(0);
    trigger_.atRoot = 1;
    // Bit 40 lies beyond 32 bits, so a mask or shift cut to 32 would lose a play.
    trigger_.locatorMask = (uint64_t(1) << 0) | (uint64_t(1) << 40);
    trigger_.chance = 0.0f;
    // Repeated, because a single miss could be luck at a chance just above 0.
    for (int i = 0; i < 20; ++i)
        Fire();
    EXPECT_EQ(manager_->count, 0);
    trigger_.chance = 100.0f;
    Fire();
    // One play for the root and one each for locators 0 and 40, after a single roll.
    EXPECT_EQ(manager_->count, 3);
    // Without "Monitor" every play is without a position.
    for (SoundObject* o = manager_->first; o; o = o->next)
        EXPECT_EQ(o->nonPositional, 1);
}

TEST_F(TriggerSoundTest, AMonitoredSoundPlaysWhereTheCharacterAndItsOffsetPutIt)
{
    Use(0);
    trigger_.atRoot = 1;
    trigger_.flags = kCharSfxMonitor | kCharSfxAtTerrainHeight;
    Listen();
    trigger_.offset[12] = 1.0f;
    character_.world[12] = 3.0f;
    character_.world[13] = 5.0f;
    character_.terrainHeight = -2.0f;
    trigger_.volume = 50.0f;
    Fire();
    ASSERT_EQ(manager_->count, 1);
    SoundObject* o = manager_->first;
    EXPECT_EQ(o->nonPositional, 0);
    // The offset's 1 is added to the character's 3. The height below is the terrain's -2 and not
    // the character's 5.
    EXPECT_EQ(o->matrix[12], 4.0f);
    EXPECT_EQ(o->matrix[13], -2.0f);
    EXPECT_EQ(o->currentVolume, 8191);

    // At a skinned model's locator: offset, then the locator, then the world.
    RyJointLocator locator{};
    // Elements 0, 5, 10 and 15 are the diagonal, so the locator is an identity matrix until its z
    // translation is set to 2.
    for (int i = 0; i < 4; ++i)
        locator.local[i * 5] = 1.0f;
    locator.local[14] = 2.0f;
    locator.parent = 255;
    CharModel model;
    model.kind = kCharModelSkinned;
    model.locatorCount = 1;
    model.locators = &locator;
    const float joints[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    character_.model = &model;
    character_.pose = joints;
    character_.jointCount = 1;
    trigger_.atRoot = 0;
    trigger_.locatorMask = 1;
    // Without the terrain flag the height comes from the matrices again.
    trigger_.flags = kCharSfxMonitor;
    Fire();
    ASSERT_EQ(manager_->count, 2);
    // x is 1 from the offset plus 3 from the world, y is the world's 5 and z is the locator's 2.
    EXPECT_EQ(manager_->last->matrix[12], 4.0f);
    EXPECT_EQ(manager_->last->matrix[13], 5.0f);
    EXPECT_EQ(manager_->last->matrix[14], 2.0f);
    // The model is a local of this case while the character belongs to the fixture, so the pointer
    // must not outlive it.
    character_.model = nullptr;
}

TEST_F(TriggerSoundTest, TheCharactersOwnSampleReplacesTheTriggersInCharacterMode)
{
    Use(0);
    CharSFX defs[2];
    // The trigger itself names "hit"; the character's entry 1 names "far", so the sample asked for
    // tells which one was used.
    defs[1].sampleRef.resource = resources_[2].get();
    CharDefinition definition;
    definition.sfxTable = {&defs[0], &defs[1]};
    character_.charDef = &definition;
    trigger_.atRoot = 1;
    trigger_.mode = kCharSfxCharacterSpecific;
    trigger_.soundIndex = 1;
    Fire();
    ASSERT_EQ(manager_->count, 1);
    EXPECT_EQ(manager_->first->sampleAsked, Index("far"));
    // The reference and the definition are dropped while the resources and the locals still exist.
    defs[1].sampleRef.resource = nullptr;
    character_.charDef = nullptr;
}

TEST_F(TriggerSoundTest, ACharacterTracksOneLoopingTriggerSoundAndRefreshesIt)
{
    Use(1);
    trigger_.atRoot = 1;
    Fire();
    ASSERT_EQ(character_.trackedSfx.count, 1);
    ASSERT_EQ(manager_->count, 1);
    SoundObject* object = manager_->first;
    // Lowered by hand so that the second Fire has a visible effect: the value returns to 8, the
    // last argument given to Sfx_Play.
    object->keepAlive = 1;
    Fire();
    EXPECT_EQ(manager_->count, 1);
    EXPECT_EQ(object->keepAlive, 8);
    // Another looping sound (another locator) is not played while one is tracked.
    trigger_.atRoot = 0;
    // The sample is unchanged, but the tracked entry was made for the root, locator -1. Locator 0
    // therefore finds no match and is dropped.
    trigger_.locatorMask = 1;
    Fire();
    EXPECT_EQ(character_.trackedSfx.count, 1);
    EXPECT_EQ(manager_->count, 1);
}

} // namespace
