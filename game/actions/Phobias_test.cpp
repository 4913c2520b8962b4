// Phobias over a small character array: fear sources and safe circles
// gathered each frame, fear by volume and by source, and when a phobia ends.
#include "game/actions/Phobias.h"

#include "game/actions/ActionTypes.h"
#include "game/actions/SpecialMoves.h"
#include "game/characters/AnimationNames.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/chartypes/CharRecords.h"
#include "game/levels/Terrain.h"
#include "game/extras/Extras.h"
#include "game/basics/GameMaths.h"
#include "game/hud/Hints.h"
#include "game/characters/SocialActions.h"
#include "game/sound/GameSoundTestSupport_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

namespace {



class Phobias : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedServices = gPhobiaServices;
        savedIds = gPhobiaIds;
        savedMoves = gSpecialMoveActions;
        savedInstances = gCharacterInstances;
        savedCount = gCharacterCount;
        for (int32_t i = 0; i < kLayerCount; ++i)
            savedBits[i] = gLayers[i].phobiaBits;
        gLayers[12].phobiaBits = 8;
        gLayers[13].phobiaBits = 1;
        gLayers[14].phobiaBits = 2;
        gLayers[15].phobiaBits = 4;
        gSpecialMoveActions.phobia = 96;
        gSpecialMoveActions.phobia2 = 157;
        gPhobiaIds = PhobiaIds{};
        gPhobiaIds.animIdle = 50;
        gPhobiaIds.animIdle3 = 53;
        savedBuilderMode = gBuilderMode;
        gBuilderMode = 0;
        characters = std::make_unique<CharacterInstance[]>(4);
        gCharacterInstances = characters.get();
        gCharacterCount = 4;
        for (int32_t i = 0; i < 4; ++i) {
            CharacterInstance& c = characters[i];
            c.stateFlags = kCharInUse | kCharActive;
            c.playerIndex = -1;
            c.onGround = 1;
            c.terrain = 255;
            c.typeBlock.action.id = -1;
            // Each its own type: what it fears and frightens with are the type's.
            entries[i].params = &params[i];
            c.entry = &entries[i];
            Place(c, 10.0f * i, 0.0f);
        }
        gPhobiaServices = PhobiaServices{};
    }
    void TearDown() override
    {
        gPhobiaServices = savedServices;
        gPhobiaIds = savedIds;
        gSpecialMoveActions = savedMoves;
        gCharacterInstances = savedInstances;
        gCharacterCount = savedCount;
        for (int32_t i = 0; i < kLayerCount; ++i)
            gLayers[i].phobiaBits = savedBits[i];
        PhobiaNames_SetIndex(0);
        gBuilderMode = savedBuilderMode;
    }
    // Position, centre and bottom point at (x, y, 0); the body's top 1.0 higher.
    static void Place(CharacterInstance& c, float x, float y)
    {
        c.position[0] = c.centre[0] = c.bottomPoint[0] = x;
        c.position[1] = c.bottomPoint[1] = y;
        c.centre[1] = y + 0.5f;
        c.topPoint[1] = y + 1.0f;
        c.position[2] = c.centre[2] = c.bottomPoint[2] = 0.0f;
    }
    bool Afraid(int32_t i) { return characters[i].typeBlock.action.id == 96; }
    void Frame()
    {
        Phobia_GatherSources();
        for (int32_t i = 0; i < 4; ++i)
            Phobia_Update(&characters[i]);
    }

    int32_t savedBuilderMode = 0;
    CharListEntry entries[4];
    CharacterParams params[4];
    std::unique_ptr<CharacterInstance[]> characters;
    PhobiaServices savedServices;
    PhobiaIds savedIds;
    SpecialMoveActionIds savedMoves;
    CharacterInstance* savedInstances = nullptr;
    int32_t savedCount = 0;
    uint8_t savedBits[kLayerCount] = {};
};

TEST_F(Phobias, NamesGiveTheirVolumesBitsOnlyWithTheFourNameIndex)
{
    PhobiaNames_SetIndex(0);
    EXPECT_EQ(TypeTable_IdByName("spider"), 0u);
    PhobiaNames_SetIndex(1);
    EXPECT_EQ(TypeTable_IdByName("SPIDER"), 1u);
    EXPECT_EQ(TypeTable_IdByName("bat"), 8u);
    EXPECT_EQ(gPhobiaFourthBit, 8);
    EXPECT_EQ(TypeTable_IdByName("nothing"), 0u);
    EXPECT_EQ(TypeTable_IdByName(nullptr), 0u);
}

TEST_F(Phobias, SourcesFrightenOnlyCreaturesOfAnotherKindBelowTheirFeet)
{
    params[1].phobiaArea = 8; // a bit-8 creature next to two that fear bit 8
    params[0].phobia = 8;
    params[2].phobia = 8;
    params[2].phobiaArea = 8; // ... one of which is a bit-8 creature itself
    Place(characters[0], 0.0f, 0.0f);
    Place(characters[1], 0.3f, 0.0f);
    Place(characters[2], 0.6f, 0.0f);
    Frame();
    EXPECT_EQ(gPhobiaLists.sourceCount, 2);
    EXPECT_EQ(gPhobiaLists.sources[0].radius, 0.75f);
    EXPECT_TRUE(Afraid(0));
    EXPECT_FALSE(Afraid(2)) << "its own kind never frightens it";
    characters[0].typeBlock.action.id = -1;
    Phobia_Update(&characters[0]);
    EXPECT_TRUE(characters[1].flags4548 & kCharFrightening);

    // A source standing more than 0.1 above the character's top is no cause.
    characters[0].typeBlock.action.id = -1;
    Place(characters[1], 0.0f, 1.2f); // within reach of the centre, its feet 0.2 above the top
    Frame();
    EXPECT_FALSE(Afraid(0));
}

TEST_F(Phobias, ASafeCircleEndsAPhobiaAtOnce)
{
    params[0].phobia = 8;
    characters[0].terrain = 12; // a bit-8 volume
    Frame();
    ASSERT_TRUE(Afraid(0));
    EXPECT_EQ(characters[0].typeBlock.action.animation, 53);
    characters[3].typeBlock.items.carriedAbilities = kAntiFearAbility;
    Place(characters[3], 0.9f, 0.0f);
    Frame();
    EXPECT_EQ(gPhobiaLists.circleCount, 1);
    EXPECT_FALSE(Afraid(0));
    // Outside the circle's 1.0 the fear comes back.
    Place(characters[3], 1.1f, 0.0f);
    Frame();
    EXPECT_TRUE(Afraid(0));
}

TEST_F(Phobias, NobodyFearsTerrainInBuilderPlay)
{
    params[0].phobia = 1;
    characters[0].terrain = 13;
    gBuilderMode = 1; // the builder's play
    Frame();
    EXPECT_FALSE(Afraid(0));
    gBuilderMode = 0;
    Frame();
    EXPECT_TRUE(Afraid(0));
}

// The game's action table installs the phobias' action and animation ids by name.
TEST_F(Phobias, TheActionTableInstallResolvesTheIds)
{
    const SocialActionIds social = gSocialActions;
    gPhobiaIds = PhobiaIds{};
    ActionTypes_Install();
    gSocialActions = social;
    EXPECT_EQ(gPhobiaIds.inPot, 132);
    EXPECT_EQ(gPhobiaIds.alterEgo, 142);
    EXPECT_EQ(gPhobiaIds.animFall, 5);
    const struct {
        int32_t id;
        const char* name;
    } anims[] = {{gPhobiaIds.animIdle, "phobia_idle"},   {gPhobiaIds.animWalk, "phobia_walk"},
                 {gPhobiaIds.animIdle2, "phobia_idle2"}, {gPhobiaIds.animIdle3, "phobia_idle3"},
                 {gPhobiaIds.animWalk3, "phobia_walk3"}};
    for (const auto& a : anims) {
        ASSERT_GE(a.id, 0) << a.name;
        EXPECT_STREQ(AnimationNames_Name(a.id), a.name);
    }
}

// The Phobia row moves a cowering character by its phobia rules: walking off
// along its facing at the type's walk speed, standing in the second idle.
TEST_F(Phobias, ThePhobiaRowMovesTheCharacterByItsAnimation)
{
    const SocialActionIds social = gSocialActions;
    ActionTypes_Install();
    gSocialActions = social;
    const ActionType* row = ActionType_Get(ActionType_FindByName("Phobia"));
    ASSERT_NE(row->handler, nullptr);
    CharacterInstance& c = characters[0];
    params[0].walkSpeed = 1.5f;
    params[0].tiptoeSpeed = 0.5f;
    c.facingYaw = 0x4000; // along +x
    float rates[3] = {};
    c.typeBlock.action.animation = static_cast<int16_t>(gPhobiaIds.animWalk);
    EXPECT_EQ(row->handler(&c, 0, nullptr, 0.0f, rates), 1u);
    EXPECT_NEAR(c.desiredVelocity[0], 1.5f, 1e-4f);
    EXPECT_NEAR(c.desiredVelocity[2], 0.0f, 1e-4f);
    c.typeBlock.action.animation = static_cast<int16_t>(gPhobiaIds.animIdle3);
    EXPECT_EQ(row->handler(&c, 0, nullptr, 0.0f, rates), 1u);
    EXPECT_NEAR(c.desiredVelocity[0], 0.5f, 1e-4f) << "other animations creep at the tiptoe speed";
    c.typeBlock.action.animation = static_cast<int16_t>(gPhobiaIds.animIdle2);
    EXPECT_EQ(row->handler(&c, 0, nullptr, 0.0f, rates), 0u) << "the second idle stands";
}

// What a type fears and its scared sound come from its own record: a fright
// plays the "sfx_phobia" sample; a type without one is silent.
TEST_F(Phobias, AFrightPlaysTheTypesScaredSound)
{
    GameSoundBeside sound;
    uint16_t sounds[24];
    std::fill(std::begin(sounds), std::end(sounds), uint16_t(0xFFFF));
    sounds[16] = uint16_t(sound.Index("hit")); // "sfx_phobia"
    params[0].sounds = sounds;
    params[0].phobia = 1;
    params[1].phobia = 1;
    characters[0].terrain = 13; // a bit-1 volume
    characters[1].terrain = 13;
    Frame();
    EXPECT_TRUE(Afraid(0));
    EXPECT_TRUE(Afraid(1));
    EXPECT_EQ(sound.Voices("hit"), 1) << "only the first type has a scared sound";
    EXPECT_EQ(sound.Busy(), 1);
}

// Kept safe by a circle while standing on a phobia-killing ground that it
// fears: the phobia hint counts as seen.
TEST_F(Phobias, ASafeCircleOnAPhobiaKillGroundMarksTheHint)
{
    const TerrainEntry savedGround = gTerrain[15];
    const HintSystem savedHints = gHints;
    const int32_t savedHint = gPhobiaServices.phobiaHint;
    HintRecord hint{};
    hint.name = "phobia";
    hint.id = 7;
    hint.state = kHintPending;
    gHints.records = &hint;
    gHints.count = 1;
    gHints.doneBits = nullptr;
    gPhobiaServices.phobiaHint = 7;
    gTerrain[15].flags = 0x80000; // "phobiakill"
    params[0].phobia = 8;
    characters[0].terrain = 12; // a bit-8 volume
    characters[3].typeBlock.items.carriedAbilities = kAntiFearAbility;
    Place(characters[3], 0.5f, 0.0f);

    characters[0].surface = 0;
    Frame();
    EXPECT_FALSE(Afraid(0));
    EXPECT_EQ(hint.state, kHintPending) << "an ordinary ground";
    characters[0].surface = 15;
    Frame();
    EXPECT_FALSE(Afraid(0));
    EXPECT_EQ(hint.state, kHintDone);

    gTerrain[15] = savedGround;
    gHints = savedHints;
    gPhobiaServices.phobiaHint = savedHint;
}

} // namespace
