// Shrugging, greeting and congratulating over a small character array: who
// counts as a greeting partner, how the greet and shrug actions run down,
// and the congratulation's animation choice.
#include "game/characters/SocialActions.h"

#include "game/actions/ActionTypes.h"
#include "game/characters/AnimationNames.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/characters/ActionBlock.h"
#include "game/basics/GameMaths.h"

#include "game/actions/TypeAnimsTestSupport_test.h"

#include "game/basics/GameRandom.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {


class SocialActions : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedIds = gSocialActions;
        savedSeed = Game_GetRandomSeed();
        savedInstances = gCharacterInstances;
        savedCount = gCharacterCount;
        savedFrame = Game_FrameTime;
        for (int32_t i = 0; i < kMaxPlayers; ++i) {
            savedSlots[i] = PlayerSlots[i];
            PlayerSlots[i] = nullptr;
        }
        Game_FrameTime = 0.1f;
        gSocialActions = SocialActionIds{};
        gSocialActions.shrug = 144;
        gSocialActions.greet = 143;
        gSocialActions.congratulate = 137;
        gSocialActions.animShrug = 20;
        gSocialActions.animGreet = 21;
        gSocialActions.animIdle = 1;
        gSocialActions.animCongratulate[0] = 30;
        gSocialActions.animCongratulate[2] = 32;
        gSocialActions.animCommiserate[1] = 41;
        // The characters' type has these animations, each half a second long.
        for (int32_t a : {1, 20, 21, 30, 32})
            typeAnims.Add(a, 0.5f);
        // The greeter is of a greeter type (bit 0x1000 of its sixth flag word).
        greeterParams.flagWords[kFlagWordF] |= 0x1000u;
        greeterType.params = &greeterParams;
        characters = std::make_unique<CharacterInstance[]>(4);
        gCharacterInstances = characters.get();
        gCharacterCount = 4;
        for (int32_t i = 0; i < 4; ++i) {
            CharacterInstance& c = characters[i];
            c.stateFlags = kCharInUse | kCharActive;
            c.playerIndex = -1;
            c.typeBlock.action.id = -1;
            typeAnims.Give(&c);
        }
        greeter().stateFlags |= kCharPlayerControlled;
        greeter().playerIndex = 0;
        greeter().entry = &greeterType;
        greeter().model[10] = 1.0f; // third row (0, 0, 1)
        Place(greeter(), 0.0f, 0.0f, 0.0f);
        for (int32_t i = 1; i < 4; ++i)
            Place(characters[i], 0.0f, 0.0f, -5.0f); // far away
    }
    void TearDown() override
    {
        gSocialActions = savedIds;
        Game_SetRandomSeed(savedSeed);
        gCharacterInstances = savedInstances;
        gCharacterCount = savedCount;
        Game_FrameTime = savedFrame;
        for (int32_t i = 0; i < kMaxPlayers; ++i)
            PlayerSlots[i] = savedSlots[i];
    }
    static void Place(CharacterInstance& c, float x, float y, float z)
    {
        c.position[0] = c.centre[0] = x;
        c.position[1] = c.centre[1] = y;
        c.position[2] = c.centre[2] = z;
    }
    CharacterInstance& greeter() { return characters[0]; }
    // One frame of the greeter: the frame's routines first drop the use offer
    // of the frame before, as in play.
    void Greet(int32_t pressed)
    {
        greeter().typeBlock.useLink.requestedObject = nullptr;
        Character_UpdateGreet(&greeter(), pressed);
    }

    actiontest::TypeAnims typeAnims;
    CharacterParams greeterParams;
    CharListEntry greeterType;
    uint32_t savedSeed = 0;
    std::unique_ptr<CharacterInstance[]> characters;
    SocialActionIds savedIds;
    CharacterInstance* savedInstances = nullptr;
    int32_t savedCount = 0;
    float savedFrame = 0.0f;
    CharacterInstance* savedSlots[kMaxPlayers] = {};
};

TEST_F(SocialActions, APartnerMustBeInRangeLevelAndLinedUp)
{
    CharacterInstance& a = characters[1];
    // The vector from the candidate to the greeter runs along the greeter's third row.
    struct Case {
        float z, y;
        bool greeted;
    };
    for (const Case& k : {Case{-1.25f, 0.0f, false}, Case{-1.2f, 0.0f, true}, Case{-1.0f, 0.2f, true},
                          Case{-1.0f, 0.21f, false}, Case{1.0f, 0.0f, false}}) {
        Place(a, 0.0f, k.y, k.z);
        a.centre[1] = 0.0f; // the centres stay level; only the positions' heights differ
        EXPECT_EQ(Character_FindGreetPartner(&greeter()) == &a, k.greeted) << k.z << " " << k.y;
    }
    // Of two lined-up creatures the nearer wins, whatever the list order.
    Place(characters[1], 0.1f, 0.0f, -1.0f);
    Place(characters[2], 0.0f, 0.0f, -0.6f);
    EXPECT_EQ(Character_FindGreetPartner(&greeter()), &characters[2]);
    // Dead ones, and players not under control, are passed over.
    characters[2].stateFlags = kCharInUse;
    EXPECT_EQ(Character_FindGreetPartner(&greeter()), &characters[1]);
    characters[1].playerIndex = 1;
    EXPECT_EQ(Character_FindGreetPartner(&greeter()), nullptr);
}

TEST_F(SocialActions, PressingGreetsThePartnerWhoSeesItsGreeter)
{
    CharacterInstance& a = characters[1];
    Place(a, 0.0f, 0.0f, -1.0f);
    Greet(0);
    EXPECT_EQ(greeter().typeBlock.action.id, -1);
    Greet(1);
    ASSERT_EQ(greeter().typeBlock.action.id, 143);
    EXPECT_EQ(greeter().typeBlock.action.target, &a);
    EXPECT_EQ(greeter().typeBlock.action.animation, 21);
    Greet(0);
    EXPECT_EQ(a.greeter, &greeter());
    // The greeting runs into two seconds of idle, then ends.
    for (int32_t i = 0; i < 40 && greeter().typeBlock.action.id == 143; ++i)
        Greet(0);
    EXPECT_EQ(greeter().typeBlock.action.id, -1);
    EXPECT_EQ(greeter().greeter, nullptr);
    // Being greeted: the partner's own start turns it, phase 1.
    EXPECT_EQ(Character_StartGreet(&a, &greeter()), 1);
    EXPECT_EQ(a.typeBlock.action.subState, 1);
    EXPECT_EQ(Character_StartGreet(&a, &greeter()), 0);
}

// The game's permission: only a player's idle character of a greeter type
// (bit 0x1000 of its sixth flag word) looks for someone to greet.
TEST_F(SocialActions, OnlyAPlayersIdleGreeterLooksForAPartner)
{
    CharacterParams params;
    CharListEntry type;
    type.params = &params;
    greeter().entry = &type;
    CharacterInstance& a = characters[1];
    Place(a, 0.0f, 0.0f, -1.0f);
    Character_UpdateGreet(&greeter(), 1);
    EXPECT_EQ(greeter().typeBlock.action.id, -1) << "not a greeter type";
    params.flagWords[kFlagWordF] |= 0x1000u;
    greeter().typeBlock.action.id = 144;
    Character_UpdateGreet(&greeter(), 1);
    EXPECT_EQ(greeter().typeBlock.action.id, 144) << "busy with another action";
    greeter().typeBlock.action.id = -1;
    Character_UpdateGreet(&greeter(), 1);
    EXPECT_EQ(greeter().typeBlock.action.id, 143);
    greeter().entry = nullptr;
}

TEST_F(SocialActions, ShrugsTurnOnlyWhenAskedAndCountOnlyOncePlaying)
{
    CharacterInstance& c = greeter();
    Character_StartShrug(&c, -1, 0, nullptr);
    ASSERT_EQ(c.typeBlock.action.id, 144);
    EXPECT_EQ(c.typeBlock.action.animation, 20);
    c.facingYaw = 7;
    Character_UpdateShrug(&c);
    EXPECT_EQ(c.typeBlock.action.remaining, 0.5f) << "not current yet: no countdown";
    c.animation.current = 20; // the shrug now plays
    Character_UpdateShrug(&c);
    EXPECT_FLOAT_EQ(c.typeBlock.action.remaining, 0.4f);
    EXPECT_EQ(c.facingYaw, 7);
    const float point[3] = {1.0f, 0.0f, 0.0f};
    Character_StartShrug(&c, -1, 0, point);
    Character_UpdateShrug(&c);
    EXPECT_EQ(c.facingYaw, 0x4000);
    for (int32_t i = 0; i < 10; ++i)
        Character_UpdateShrug(&c);
    EXPECT_EQ(c.typeBlock.action.id, -1);
}

TEST_F(SocialActions, CongratulationsPickFromTheAnimationsTheCharacterHas)
{
    CharacterInstance& c = characters[1];
    // The game's random number picks among {30, 32}.
    Game_SetRandomSeed(7);
    const int32_t r = int32_t(Game_Random() & 0x7FFFFFFFu);
    Game_SetRandomSeed(7);
    EXPECT_EQ(Character_PickCongratulateAnim(&c, 0), r % 2 ? 32 : 30);
    EXPECT_EQ(Character_PickCongratulateAnim(&c, 1), -1);
    Character_StartCongratulate(&c, 1);
    EXPECT_EQ(c.typeBlock.action.id, -1);
    Character_StartCongratulate(&c, 0);
    ASSERT_EQ(c.typeBlock.action.id, 137);
    // With none of its animations left it keeps the action without turning.
    typeAnims.Have(std::set<int32_t>{});
    c.typeBlock.action.remaining = 0.0f;
    c.facingYaw = 9;
    PlayerSlots[0] = &greeter();
    Character_UpdateCongratulate(&c);
    EXPECT_EQ(c.typeBlock.action.id, 137);
    EXPECT_EQ(c.facingYaw, 9);
}

} // namespace

namespace {

// The game's action table installs the social actions' ids: the three
// actions, the two whose partners are never greeted, and their animations
// from the game's animation-name table.
TEST_F(SocialActions, TheActionTableInstallResolvesTheIdsByName)
{
    gSocialActions = SocialActionIds{};
    ActionTypes_Install();
    const SocialActionIds& ids = gSocialActions;
    EXPECT_EQ(ids.shrug, 144);
    EXPECT_EQ(ids.greet, 143);
    EXPECT_EQ(ids.congratulate, 137);
    EXPECT_EQ(ids.zipUp, 69);
    EXPECT_EQ(ids.forcedBack, 33);
    EXPECT_EQ(ids.animIdle, 1);
    const struct {
        int32_t id;
        const char* name;
    } anims[] = {{ids.animShrug, "shrug"},
                 {ids.animGreet, "greet"},
                 {ids.animCongratulate[0], "Congratulate_1"},
                 {ids.animCongratulate[2], "Congratulate_3"},
                 {ids.animCommiserate[0], "Congratulate_Negative_1"},
                 {ids.animCommiserate[2], "Congratulate_Negative_3"}};
    for (const auto& a : anims) {
        ASSERT_GE(a.id, 0) << a.name;
        EXPECT_STREQ(AnimationNames_Name(a.id), a.name);
    }
}

} // namespace
