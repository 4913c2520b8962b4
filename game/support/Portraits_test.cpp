/*
 * Tests the portrait slots with services that log their calls instead of making real models and
 * textures. The log's exact order shows when models are created, released and advanced. The
 * fixture saves the globals it replaces and puts them back after each test.
 */
#include "game/support/Portraits.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/support/SupportSteps.h"
#include "gameapi/framework/FrameworkGlobals.h"
#include "ry2api/ry3d/rymaterial.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The service lambdas cannot capture the fixture, so they reach its log through this pointer,
// which is valid only between SetUp and TearDown.
std::vector<std::string>* gLog = nullptr;
// Only the addresses are used, as non-null handles.
int gModel = 0, gTexture = 0;

// The portraits over recording models and textures, with the shader level
// and the players given back afterwards.
class Portraits : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedServices_ = gPortraitServices;
        savedLevel_ = ryShaderLevel;
        for (int32_t i = 0; i < kMaxPlayers; ++i)
            savedSlots_[i] = PlayerSlots[i];
        savedCount_ = gPlayerCount;
        gLog = &log_;
        PortraitServices& s = gPortraitServices;
        s.createModel = [](int32_t id) -> void* {
            gLog->push_back("model " + std::to_string(id));
            // Id 99 stands for a character whose model cannot be created.
            return id == 99 ? nullptr : &gModel;
        };
        s.releaseModel = [](void*) { gLog->push_back("release"); };
        s.advanceModel = [](void*, float) { gLog->push_back("advance"); };
        s.createTexture = [](PortraitSlot*) -> void* { return &gTexture; };
        s.releaseTexture = [](void*) { gLog->push_back("texture off"); };
        gPortraits = PortraitState{};
    }
    void TearDown() override
    {
        // Plain assignment drops the fake handles without calling a release service, so none
        // reaches the real services restored next.
        gPortraits = PortraitState{};
        gPortraitServices = savedServices_;
        ryShaderLevel = savedLevel_;
        for (int32_t i = 0; i < kMaxPlayers; ++i)
            PlayerSlots[i] = savedSlots_[i];
        gPlayerCount = savedCount_;
        gLog = nullptr;
    }
    void SwitchOn(int32_t level)
    {
        ryShaderLevel = level;
        Portraits_Init();
    }
    std::vector<std::string> log_;
    PortraitServices savedServices_;
    int32_t savedLevel_ = 0;
    CharacterInstance* savedSlots_[kMaxPlayers] = {};
    int32_t savedCount_ = 0;
};

TEST_F(Portraits, AtShaderLevelFiveOrBelowNoSlotGetsAModel)
{
    // Five is the highest level that keeps portraits off, the edge of the test in Portraits_Init.
    SwitchOn(5);
    Portrait_SetCharacterInSlot(3, 0);
    EXPECT_EQ(gPortraits.slots[0].model, nullptr);
    EXPECT_TRUE(log_.empty());
}

TEST_F(Portraits, TheSameCharacterKeepsItsModelAndAnotherReplacesIt)
{
    SwitchOn(6);
    Portrait_SetCharacterInSlot(3, 1);
    // The repeated call must add nothing to the log.
    Portrait_SetCharacterInSlot(3, 1);
    EXPECT_EQ(gPortraits.slots[1].characterId, 3);
    EXPECT_EQ(gPortraits.slots[1].texture, &gTexture);
    Portrait_SetCharacterInSlot(4, 1);
    Portrait_SetCharacterInSlot(7, 4); // no such slot
    // No "texture off" appears between the two models, so the texture was kept across the swap.
    EXPECT_EQ((std::vector<std::string>{"model 3", "release", "model 4"}), log_);

    // A character that gets no model leaves the slot without a texture.
    log_.clear();
    Portrait_SetCharacterInSlot(99, 1);
    EXPECT_EQ(gPortraits.slots[1].model, nullptr);
    EXPECT_EQ(gPortraits.slots[1].texture, nullptr);
    // The old model goes before the new one is tried, and the texture goes last, once no model is
    // left.
    EXPECT_EQ((std::vector<std::string>{"release", "model 99", "texture off"}), log_);
}

TEST_F(Portraits, InPlayTheFirstTwoSlotsFollowThePlayersAndTheirMounts)
{
    KuboGameThing* thing = KuboGameThing_Instance();
    ASSERT_NE(thing, nullptr);
    const int32_t savedMode = thing->mode;
    SwitchOn(6);
    auto hero = std::make_unique<CharacterInstance>();
    auto rider = std::make_unique<CharacterInstance>();
    auto mount = std::make_unique<CharacterInstance>();
    hero->typeId = 5;
    rider->typeId = 6;
    mount->typeId = 40;
    // Both the low bit and a controller are needed before the mount's type is shown.
    rider->riding = 1;
    rider->typeBlock.controller = mount.get();
    PlayerSlots[0] = hero.get();
    PlayerSlots[1] = rider.get();
    gPlayerCount = 2;

    thing->mode = 7; // the front end: nothing
    Support_FrameStep();
    EXPECT_TRUE(log_.empty());
    thing->mode = 12;
    Support_FrameStep();
    EXPECT_EQ(gPortraits.slots[0].characterId, 5);
    EXPECT_EQ(gPortraits.slots[1].characterId, 40);
    // Both models are made before the first advance, and the slots without a model add no entry.
    EXPECT_EQ((std::vector<std::string>{"model 5", "model 40", "advance", "advance"}), log_);

    Portraits_Clear();
    EXPECT_EQ(gPortraits.slots[0].model, nullptr);
    EXPECT_EQ(gPortraits.slots[1].characterId, -1);
    // The fixture does not save the mode, so the test puts it back itself.
    thing->mode = savedMode;
}

} // namespace
