#include "game/characters/CharacterRuleHooks.h"

#include "game/actions/CharActionRoutines.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/items/GizItem.h"
#include "game/items/ItemSlot.h"
#include "game/hud/WorldText.h"
#include "game/basics/GameMaths.h"
#include "game/controls/GamePads.h"
#include "game/spells/SpellSelect.h"
#include "game/app/PlayModes.h"

#include "gameapi/charsys/CharInstTestSupport_test.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Keeps the hook services, the frame time and free play as each test found them.
class CharacterRuleHooksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = gCharacterRules;
        savedFrame = Game_FrameTime;
        savedFreePlay = gPlayState.freePlay;
        gCharacterRules = CharacterRuleServices{};
        // The game's world-text pool, its player slots and its spell wheel.
        savedPool = gWorldTextPool;
        savedCursor = gWorldTextCursor;
        uint8_t* cursor = textBuffer.data();
        uint8_t* end = textBuffer.data() + textBuffer.size();
        ASSERT_EQ(WorldText_AllocPool(&cursor, &end), 1);
        for (int32_t i = 0; i < 2; ++i) {
            savedSlots[i] = PlayerSlots[i];
            PlayerSlots[i] = nullptr;
        }
        savedWheel = gSpellSelect;
        gSpellSelect = &wheel;
    }
    void TearDown() override
    {
        gSpellSelect = savedWheel;
        for (int32_t i = 0; i < 2; ++i)
            PlayerSlots[i] = savedSlots[i];
        gWorldTextPool = savedPool;
        gWorldTextCursor = savedCursor;
        gCharacterRules = saved;
        Game_FrameTime = savedFrame;
        gPlayState.freePlay = savedFreePlay;
    }
    // A type whose animation lasts the given seconds (25 frames a second) for the character.
    void Lasting(CharacterInstance& c, int32_t animation, float seconds)
    {
        anims.Add({.action = animation, .exitFrame = int16_t(1 + seconds * 25.0f + 0.5f), .fps = 25})->loaded = 1;
        record.definition = &anims.definition;
        c.record = &record;
    }
    static int32_t Playing(const CharacterInstance& c) { return CharAnim_GetCurrentAction(&c.animation); }
    // The prompts shown in the world-text pool.
    static std::vector<const WorldTextEntry*> Prompts()
    {
        std::vector<const WorldTextEntry*> out;
        for (int32_t i = 0; i < kWorldTextEntries; ++i)
            if (gWorldTextPool[i].inUse && gWorldTextPool[i].category == 135)
                out.push_back(&gWorldTextPool[i]);
        return out;
    }
    // A character that uses a gizmo: the detach clears its bits.
    static void UsesAGizmo(CharacterInstance& c) { c.typeBlock.flags3804 = kCharDetachBits | 1u; }
    static bool Detached(const CharacterInstance& c) { return c.typeBlock.flags3804 == 1u; }
    CharacterRuleServices saved;
    std::vector<uint8_t> textBuffer = std::vector<uint8_t>(sizeof(WorldTextEntry) * kWorldTextEntries + 64);
    WorldTextEntry* savedPool = nullptr;
    int32_t savedCursor = 0;
    CharacterInstance* savedSlots[2] = {};
    SpellSelectState wheel;
    SpellSelectState* savedWheel = nullptr;
    float savedFrame = 0.0f;
    int32_t savedFreePlay = 0;
    charsys::test::CharWorld anims;
    CharRecord record;
};

TEST_F(CharacterRuleHooksTest, SinkingGroundDetachesWhatTheCharacterUses)
{
    // The record keeps no carried-object bit: every sinking character drops what it uses.
    gCharacterRules.sinkAction = 70;
    struct Case {
        int32_t surface;
        uint8_t flag;
    } cases[] = {{kSurfaceSinkFlagged, 1}, {kSurfaceSink, 0}};
    for (const Case& k : cases) {
        CharacterInstance c;
        c.typeBlock.action.id = -1;
        UsesAGizmo(c);
        Surface_OnEnterSpecial(&c, k.surface);
        EXPECT_TRUE(Detached(c)) << k.surface;
        EXPECT_EQ(c.typeBlock.action.id, 70);
        EXPECT_EQ(c.specialSurfaceId, k.surface);
        EXPECT_EQ(c.specialSurface, k.flag);
        Surface_OnLeaveSpecial(&c);
        EXPECT_EQ(c.typeBlock.action.id, -1);
        EXPECT_EQ(c.specialSurface, 0);
    }
}

TEST_F(CharacterRuleHooksTest, WithoutADetachHookTheCharacterModulesDetachRuns)
{
    CharacterInstance c;
    c.typeBlock.action.id = -1;
    c.typeBlock.flags3804 = kCharDetachBits | 1u;
    Surface_OnEnterSpecial(&c, kSurfaceSink);
    EXPECT_EQ(c.typeBlock.flags3804, 1u);
    EXPECT_EQ(c.specialSurfaceId, kSurfaceSink);
}

TEST_F(CharacterRuleHooksTest, TakeOffPadOutsideAndInFreePlay)
{
    gCharacterRules.surfaceAction = 71;
    gCharacterRules.hoverAction = 72;
    gCharacterRules.surfaceAnimation = 300;
    gCharacterRules.hoverAnimation = 400;

    gPlayState.freePlay = 0;
    CharacterInstance story;
    story.typeBlock.action.id = -1;
    Lasting(story, 300, 3.0f);
    Lasting(story, 400, 4.0f);
    Surface_OnEnterSpecial(&story, kSurfaceTakeOff);
    EXPECT_EQ(story.typeBlock.action.id, 71);
    EXPECT_EQ(Playing(story), 300);
    EXPECT_FLOAT_EQ(story.actionTimeLimit, 3.0f);

    // In free play an idle character takes off from its feet.
    gPlayState.freePlay = 1;
    CharacterInstance c;
    c.typeBlock.action.id = -1;
    c.record = &record;
    c.position[0] = 1.0f, c.position[1] = 2.0f, c.position[2] = 3.0f;
    c.centre[0] = 1.0f, c.centre[1] = 2.5f, c.centre[2] = 3.0f;
    Surface_OnEnterSpecial(&c, kSurfaceTakeOff);
    EXPECT_EQ(c.typeBlock.action.id, 72);
    EXPECT_EQ(c.hoverMode, 1);
    EXPECT_EQ(Playing(c), 400);
    EXPECT_FLOAT_EQ(c.hoverOrigin[1], 2.0f);
    EXPECT_FLOAT_EQ(c.hoverTarget[1], 2.0f);
    EXPECT_FLOAT_EQ(c.actionTimeLimit, 4.0f);

    // A transformed character hovers in mode 4, in the hover animation too (no potion form is ever pending);
    // a busy one does not take off.
    CharAlterEgo potionForm;
    potionForm.kind = 16;
    CharacterInstance t;
    t.typeBlock.action.id = -1;
    t.record = &record;
    t.alterEgo = &potionForm;
    Surface_OnEnterSpecial(&t, kSurfaceTakeOff);
    EXPECT_EQ(t.hoverMode, 4);
    EXPECT_EQ(t.typeBlock.action.id, 72);
    EXPECT_EQ(Playing(t), 400);
    CharacterInstance busy;
    busy.typeBlock.action.id = 5;
    Surface_OnEnterSpecial(&busy, kSurfaceTakeOff);
    EXPECT_EQ(busy.typeBlock.action.id, 5);
    EXPECT_EQ(busy.hoverMode, 0);

    // Leaving: the lift-off animation still on the ground carries on, anything else ends.
    c.onGround = 1;
    CharAnim_SetNow(&c.animation, 551);
    c.actionTimeLimit = 1.0f;
    c.typeBlock.action.timer = 0.5f;
    Surface_OnLeaveSpecial(&c);
    EXPECT_EQ(c.typeBlock.action.id, 72);
    c.typeBlock.action.timer = 1.0f;
    Surface_OnLeaveSpecial(&c);
    EXPECT_EQ(c.typeBlock.action.id, -1);
}

TEST_F(CharacterRuleHooksTest, PredicatesOfTakeOverPullChainAndCounting)
{
    gCharacterRules.werewolfTeacher = 9;
    CharacterInstance other;
    CharacterInstance c;
    c.typeBlock.action.id = -1;
    EXPECT_EQ(TakeOver_CharacterAllowed(&c), 0); // neither linked nor transformed
    CharAlterEgo form;
    form.kind = 16;
    c.alterEgo = &form;
    EXPECT_EQ(TakeOver_CharacterAllowed(&c), 1) << "a potion form";
    c.alterEgo = nullptr;
    c.typeBlock.controller = &other; // the take-over partner
    EXPECT_EQ(TakeOver_CharacterAllowed(&c), 1);
    c.typeId = 9;
    EXPECT_EQ(TakeOver_CharacterAllowed(&c), 0);
    c.typeId = 1;
    c.typeBlock.action.id = 3;
    EXPECT_EQ(TakeOver_CharacterAllowed(&c), 0);
    EXPECT_EQ(TakeOver_CharacterAllowed(nullptr), 0);

    // The type's game data: attribute byte P, and W with its bit 7.
    CharacterParams params;
    CharListEntry entry;
    entry.params = &params;
    c.entry = &entry;
    // No ride record is kept: only the ghost bit of P lets a character pull a chain, riding or not.
    struct Case {
        uint8_t p;
        uint8_t riding;
        int32_t allowed;
    } cases[] = {{0x80, 0, 1}, {0x81, 1, 1}, {0, 0, 0}, {0x7F, 1, 0}};
    for (const Case& k : cases) {
        params.attributeP = k.p;
        c.riding = k.riding;
        EXPECT_EQ(PullChain_CharacterAllowed(nullptr, &c), k.allowed) << int(k.p) << int(k.riding);
    }

    CharacterInstance first, second;
    first.playerIndex = -1;
    second.playerIndex = -1;
    second.entry = &entry;
    EXPECT_EQ(Character_CountsAsPlayer(&first, &second), 1);
    first.playerIndex = 0;
    EXPECT_EQ(Character_CountsAsPlayer(&first, &second), 0);
    params.noSpellRules = 0x80;
    EXPECT_EQ(Character_CountsAsPlayer(&first, &second), 1);
    second.noCount = 1;
    EXPECT_EQ(Character_CountsAsPlayer(&first, &second), 0);
    second.playerIndex = 1;
    EXPECT_EQ(Character_CountsAsPlayer(&first, &second), 1);
}

TEST_F(CharacterRuleHooksTest, FreeForPickupNeedsAnIdleEmptyHandedPlayerWithW)
{
    // W is the type's attribute flag; the held item is the character's current slot.
    CharacterParams params;
    CharListEntry entry;
    entry.params = &params;
    CharacterInstance c;
    c.entry = &entry;
    c.typeBlock.action.id = -1;
    c.playerIndex = 0;
    c.stateFlags = kCharPlayerControlled;
    GizItem held;
    ItemSlot slot;
    slot.item = &held;
    params.noSpellRules = 1;
    EXPECT_EQ(Character_IsFreeForPickup(&c), 1);
    c.typeBlock.items.current = &slot;
    EXPECT_EQ(Character_IsFreeForPickup(&c), 0);
    c.typeBlock.items.current = nullptr;
    params.noSpellRules = 0;
    EXPECT_EQ(Character_IsFreeForPickup(&c), 0);
    params.noSpellRules = 1;
    c.playerIndex = -1;
    EXPECT_EQ(Character_IsFreeForPickup(&c), 0);
}

TEST_F(CharacterRuleHooksTest, CloakBookPromptsTheFirstVisiblePlayerAndAPressStartsNothing)
{
    static CharacterInstance players[2];
    players[0] = CharacterInstance{};
    players[1] = CharacterInstance{};
    players[0].playerIndex = 0;
    players[1].playerIndex = 1;
    players[1].stateFlags = 0x10000; // only the second is seen
    players[1].position[0] = 0.5f;   // d = 0.25
    UsesAGizmo(players[1]);
    GamePadState pad;
    players[1].typeBlock.control = &pad;
    PlayerSlots[0] = &players[0];
    PlayerSlots[1] = &players[1];
    gCharacterRules.promptText = "prompt";
    CharacterInstance book;
    book.riding = 1;
    Character_CloakProximityPrompt(&book);
    const std::vector<const WorldTextEntry*> shown = Prompts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_STREQ(shown[0]->text, "prompt");
    EXPECT_EQ(shown[0]->style, 4);
    EXPECT_FLOAT_EQ(shown[0]->size, 2.0f);
    EXPECT_EQ(shown[0]->alpha, 192); // |0.25 - 0.6| x 550 = 192.5
    EXPECT_EQ(shown[0]->player, 1);
    EXPECT_EQ(players[1].promptShown, 1);
    EXPECT_EQ(players[0].promptShown, 0);
    EXPECT_FALSE(Detached(players[1]));
    // The action button pressed: the book has no interaction slot, so only its ride flag clears; the player
    // keeps what it uses and its spell wheel stays.
    const int32_t sector = wheel.group[1];
    pad.requested = gPadMasks[3];
    Character_CloakProximityPrompt(&book);
    EXPECT_EQ(book.riding, 0);
    EXPECT_EQ(wheel.group[1], sector);
    EXPECT_FALSE(Detached(players[1]));
    // Out of range: no prompt.
    WorldText_Clear();
    players[1].position[0] = 0.8f; // d = 0.64
    Character_CloakProximityPrompt(&book);
    EXPECT_TRUE(Prompts().empty());
}

// The book's prompt comes from the per-character action routines, for the
// enchanted book's type only.
TEST_F(CharacterRuleHooksTest, TheActionRoutinesPromptForTheEnchantedBookOnly)
{
    CharacterInstance player;
    player.playerIndex = 0;
    player.stateFlags = 0x10000; // seen only as a shimmer
    player.position[0] = 0.5f;
    PlayerSlots[0] = &player;
    gCharacterRules.promptText = "prompt";
    gCharacterRules.cloakBook = 7;
    CharacterInstance other;
    other.typeId = 6;
    other.typeBlock.action.id = -1;
    CharAction_RunRoutines(nullptr, &other);
    EXPECT_TRUE(Prompts().empty()) << "another type prompts nobody";
    EXPECT_EQ(player.promptShown, 0);
    CharacterInstance book;
    book.typeId = 7;
    book.typeBlock.action.id = -1;
    CharAction_RunRoutines(nullptr, &book);
    ASSERT_EQ(Prompts().size(), 1u);
    EXPECT_STREQ(Prompts()[0]->text, "prompt");
    EXPECT_EQ(player.promptShown, 1);
    // Without the role bound no character is the book.
    WorldText_Clear();
    player.promptShown = 0;
    gCharacterRules.cloakBook = -1;
    book.typeId = -1;
    CharAction_RunRoutines(nullptr, &book);
    EXPECT_TRUE(Prompts().empty());
}

TEST_F(CharacterRuleHooksTest, ThePlantPromptsNobodyAndReturnsToItsPot)
{
    static CharacterInstance players[2];
    players[0] = CharacterInstance{};
    players[1] = CharacterInstance{};
    for (auto& p : players)
        p.typeBlock.action.id = -1;
    players[0].position[0] = 0.3f; // d = 0.09
    PlayerSlots[0] = &players[0];
    PlayerSlots[1] = &players[1];
    gCharacterRules.promptText = "prompt";
    // No item-ability mask has the plant's pickup bit: a player in reach gets no prompt.
    CharacterInstance plant;
    plant.typeBlock.action.id = -1;
    Plant_StepPrompt(&plant);
    EXPECT_TRUE(Prompts().empty());
    EXPECT_EQ(players[0].promptShown, 0);
    EXPECT_EQ(plant.flags4548 & 0x800u, 0u);
    CharAnim_SetNow(&plant.animation, 664);
    Plant_StepPrompt(&plant);
    EXPECT_EQ(plant.flags4548 & 0x800u, 0x800u);
    // Carried: nothing at all.
    WorldText_Clear();
    plant.flags4548 = 0;
    plant.typeBlock.action.id = 47;
    Plant_StepPrompt(&plant);
    EXPECT_TRUE(Prompts().empty());
    EXPECT_EQ(plant.flags4548, 0u);
}

TEST_F(CharacterRuleHooksTest, RecoveryAndReleaseTimersEndInTheGettingUpAction)
{
    Game_FrameTime = 0.25f;
    CharacterInstance c;
    c.savedDrawMode = 0x55;
    c.drawModes[0] = 1;
    c.drawModes[1] = 2;
    c.recoveryTime = 0.5f;
    Lasting(c, kRecoveryAnimation, 4.92f);
    Character_StepRecoveryTimer(&c);
    EXPECT_FLOAT_EQ(c.recoveryTime, 0.25f);
    EXPECT_EQ(c.drawModes[0], 1u);
    Character_StepRecoveryTimer(&c);
    EXPECT_EQ(c.recoveryTime, 0.0f);
    EXPECT_EQ(c.drawModes[0], 0x55u);
    EXPECT_EQ(c.drawModes[1], 0u);
    EXPECT_EQ(c.typeBlock.action.id, kRecoveryAction);
    EXPECT_EQ(Playing(c), kRecoveryAnimation);
    EXPECT_FLOAT_EQ(c.actionTimeLimit, 4.92f);

    CharacterInstance r;
    r.savedDrawMode = 0x33;
    r.drawModes[1] = 2;
    r.releaseTime = 0.2f;
    Character_StepReleaseTimer(&r);
    EXPECT_EQ(r.releaseTime, 0.0f);
    EXPECT_EQ(r.drawModes[0], 0x33u);
    EXPECT_EQ(r.drawModes[1], 0u);
    EXPECT_EQ(r.typeBlock.action.id, kRecoveryAction);
    // A zero timer does nothing.
    CharacterInstance idle;
    idle.typeBlock.action.id = -1;
    Character_StepRecoveryTimer(&idle);
    Character_StepReleaseTimer(&idle);
    EXPECT_EQ(idle.typeBlock.action.id, -1);
}

TEST_F(CharacterRuleHooksTest, TheGlowKeepsItsCycleTime)
{
    // No glow effect is named: the timer runs its 1.5 s cycle with the flag or the switch, and stays 0 without.
    Game_FrameTime = 0.25f;
    const float at[3] = {};
    CharacterInstance c;
    c.glowTime = 0.75f;
    Character_StepGlowEffect(&c, nullptr, at);
    EXPECT_EQ(c.glowTime, 0.0f); // neither the flag nor the switch
    c.glowFlag = 1;
    const float times[] = {0.25f, 0.5f, 0.75f, 1.0f, 1.25f, 0.0f};
    for (float t : times) {
        Character_StepGlowEffect(&c, nullptr, at);
        EXPECT_FLOAT_EQ(c.glowTime, t);
    }
    c.glowFlag = 0;
    gCharacterRules.glowSwitch = 1;
    Character_StepGlowEffect(&c, nullptr, at);
    EXPECT_FLOAT_EQ(c.glowTime, 0.25f) << "the game-wide switch";
}

} // namespace

namespace {

// The installed routines: the prompt goes into the game's world-text pool and
// the take-off pad detaches through the character module.
TEST_F(CharacterRuleHooksTest, TheInstalledRoutinesReachTheWorldTextPoolThePadAndTheSpellWheel)
{
    CharacterInstance player;
    player.playerIndex = 0;
    player.stateFlags = 0x10000;
    player.position[0] = 0.5f;
    PlayerSlots[0] = &player;
    gCharacterRules.promptText = "prompt";
    CharacterInstance book;
    Character_CloakProximityPrompt(&book);
    EXPECT_EQ(player.promptShown, 1);
    int32_t shown = 0;
    for (int32_t i = 0; i < kWorldTextEntries; ++i)
        if (gWorldTextPool[i].inUse && gWorldTextPool[i].category == 135)
            ++shown;
    EXPECT_EQ(shown, 1);

    // In free play the pad's take-off starts from the centre's height above the feet.
    gPlayState.freePlay = 1;
    CharacterInstance c;
    c.typeBlock.action.id = -1;
    c.typeBlock.flags3804 = kCharDetachBits | 1u;
    c.position[1] = 2.0f;
    c.centre[1] = 2.5f;
    Surface_OnEnterSpecial(&c, kSurfaceTakeOff);
    EXPECT_EQ(c.typeBlock.flags3804, 1u) << "detached";
    EXPECT_FLOAT_EQ(c.hoverOrigin[1], 2.0f);
}

} // namespace
