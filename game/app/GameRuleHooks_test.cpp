/*
 * Checks the rule installation at two levels. The plain test calls the installer directly and
 * compares the slots, a selection of tuning values and the handed-over tables, then repeats the
 * call to show that nothing drifts. The fixture tests start from the game object or from a
 * prepared area and follow the installed rules through level start, level end and area entry.
 * Nearly everything touched is global, so each path has to put back what it changed, or later
 * tests would see this game's rules still in place.
 */
#include "game/app/GameRuleHooks.h"
#include "game/actions/Bolts.h"
#include "game/gizmos/GizmoMagic.h"
#include "game/gizmos/GizmoSpellIt.h"
#include "game/app/GameHooks.h"
#include "game/gizmos/GizmoObstacle.h"
#include "game/gizmos/GizmoPullChain.h"
#include "game/pickups/PickupHooks.h"
#include "game/gizmos/PlantPots.h"

#include "game/gizmos/GizmoHack.h"
#include "game/levels/Episodes.h"
#include "game/levels/LevelSelection.h"
#include "game/levels/LevelSteps.h"
#include "game/levels/WorldLoad.h"
#include "game/levels/ShopFronts.h"
#include "game/characters/ActionRules.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterRuleHooks.h"
#include "game/app/GameHookRecords.h"
#include "game/app/HookTables.h"
#include "game/locomote/GizmoLocomote.h"
#include "game/items/ItemGlow.h"
#include "game/gizmos/Sparkles.h"
#include "game/spells/SpellChoice.h"
#include "game/spells/SpellModeSteps.h"
#include "game/spells/SpellSteps.h"
#include "game/spells/TargetHolds.h"
#include "game/spells/TargetRules.h"
#include "game/actions/Targets.h"
#include "game/pickups/CrestIcons.h"
#include "game/app/DovanConfig.h"
#include "game/shop/EnteredCodes.h"
#include "game/app/GameConfig.h"
#include "game/app/GameRules.h"
#include "game/app/KuboGame.h"
#include "game/levels/LevelRuleHooks.h"
#include "game/app/RulesTestSupport_test.h"
#include "ry2api/rycore/rymemorymanager.h"

#include <cstring>

namespace {

// The one is 64 bits wide before the shift because ability numbers go past 31, up to 55 in the
// tuning table; n must stay within 0 to 63.
constexpr uint64_t Bit(int n) { return uint64_t{1} << n; }

// Begins with a reset so that the result does not depend on which test ran before, then installs
// twice and compares the two outcomes.
TEST(GameRuleHooks, InstallFillsEverySlotAndIsRepeatable)
{
    GameRuleHooks_Reset();
    const GameRuleSlots empty{};
    // Comparing raw bytes works here because the struct holds nothing but function pointers, so
    // there is no padding with undefined content between members.
    EXPECT_EQ(std::memcmp(&gRuleSlots, &empty, sizeof empty), 0);
    Game_InstallRuleHooks(nullptr);
    EXPECT_EQ(gRuleSlots.countFoundExtras, &Extras_CountFound);
    EXPECT_EQ(gRuleSlots.extraAllowedInLevel, &Extras_AllowedInLevel);
    EXPECT_EQ(gRuleSlots.doomedRecovery, &Character_DoomedRecovery);
    EXPECT_EQ(gRuleSlots.isChristmas, &Area_IsChristmas);
    EXPECT_EQ(gRuleSlots.shopEntryBought, &SpellShop_IsBought);
    EXPECT_EQ(gRuleSlots.yearUnlocked, &Story_IsYearUnlocked);
    EXPECT_EQ(gRuleSlots.currentYear, &Story_GetCurrentYear);
    EXPECT_EQ(gRuleSlots.yearHubArea, &Guide_GetYearHubArea);
    EXPECT_EQ(gRuleSlots.yearVariant, &Level_ResolveYearVariant);
    EXPECT_EQ(gRuleSlots.firstYearVariant, &Level_ResolveFirstYearVariant);
    EXPECT_EQ(gRuleSlots.doorTargetOpen, &Door_IsTargetOpen);
    EXPECT_EQ(gRuleSlots.doorTimeScale, &Door_GetTimeScale);
    EXPECT_EQ(gRuleSlots.rideAnimation, &Ride_ChooseAnimation);
    EXPECT_EQ(gRuleSlots.ambientSoundAllowed, &Level_AllowAmbientSound);
    EXPECT_EQ(gRuleSlots.checkEnteredCode, &ExtrasCode_Check);
    EXPECT_EQ(gRuleSlots.pickupKindAllowed, &Pickup_KindAllowed);
    EXPECT_EQ(gRuleSlots.drawCrestCounter, &Crest_DrawCounter);
    EXPECT_EQ(gRuleSlots.freeForPickup, &Character_IsFreeForPickup);
    EXPECT_EQ(gRuleSlots.takeOverAllowed, &TakeOver_CharacterAllowed);
    EXPECT_EQ(gRuleSlots.enterSpecialSurface, &Surface_OnEnterSpecial);
    EXPECT_EQ(gRuleSlots.leaveSpecialSurface, &Surface_OnLeaveSpecial);
    EXPECT_EQ(gRuleSlots.pullChainAllowed, &PullChain_CharacterAllowed);
    EXPECT_EQ(gRuleSlots.drawCharacterIcon, &Pickup_DrawCharacterIcon);
    EXPECT_EQ(gRuleSlots.plantSpecialMove, &SpecialMove_PlantAllowed);
    EXPECT_EQ(gRuleSlots.obstacleIgnores, &Obstacle_IgnoresCharacter);
    EXPECT_EQ(gRuleSlots.obstacleHighlight, &Obstacle_Highlight);
    EXPECT_EQ(gRuleSlots.obstacleKindCode, &Obstacle_GetKindCode);
    EXPECT_EQ(gRuleSlots.padSwitchSound, &GameHook_PadSwitchSound);
    EXPECT_EQ(gRuleSlots.spellKind, &GameHook_SpellKind);
    EXPECT_EQ(gRuleSlots.unreadSlot, &GameHook_Nothing);
    EXPECT_EQ(gRuleSlots.zorezirArrived, &Zorezir_OnIconArrived);
    // The pull chains ask the game whether a character may pull: only with attribute bit 7 or a ride.
    {
        CharacterInstance weak;
        EXPECT_EQ(GizmoPullChain_Strength(nullptr, &weak), 0);
        // A null character gets 0 while the hook is installed but 1 after the reset further down,
        // which shows that the answer really comes from the installed hook.
        EXPECT_EQ(GizmoPullChain_Strength(nullptr, nullptr), 0);
    }

    const GameRuleTuning& t = gRuleTuning;
    EXPECT_EQ(t.crestIconObject, 344);
    EXPECT_EQ(t.defaultBoltType, 7);
    EXPECT_EQ(t.hitTime, 1250);
    EXPECT_FLOAT_EQ(t.takeOverFactor, 0.7125f);
    EXPECT_STREQ(t.markText, "\xE2\x88\x9A");
    // Written out again instead of shared with the installer, so an accidental change of a number
    // or of the order there fails here. Position matters, since readers pick an ability by its
    // index: index 3 must give 21.
    const int32_t bits[17] = {26, 32, 27, 21, 18, 31, 24, 33, 23, 54, 25, 55, 39, 37, 42, 41, 40};
    for (int i = 0; i < 17; ++i)
        EXPECT_EQ(t.abilityBits[i], bits[i]) << i;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(t.crestPickupKinds[i], 12 + i);

    const GizHackTypeRow* hacks = GizHack_GetTypeTable();
    ASSERT_NE(hacks, nullptr);
    EXPECT_STREQ(hacks[0].word, "sequence");
    EXPECT_STREQ(hacks[1].word, "mixer");
    // The third row is the end mark, with neither a constructor nor a word.
    EXPECT_EQ(hacks[2].construct, nullptr);
    EXPECT_EQ(hacks[2].word, nullptr);
    ShopFrontRow* fronts = Level_GetShopFrontTable();
    // The module keeps the very same array, not a copy, so the state writes below land in
    // gHubShopFronts.
    ASSERT_EQ(fronts, gHubShopFronts);
    const uint32_t masks[4] = {0xC0, 0x300, 0x4C00, 0x6};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(fronts[i].mask, masks[i]);
        // Any nonzero value would do; it makes the clearing by the second install visible.
        fronts[i].state = 9;
    }
    EXPECT_EQ(fronts[4].level, nullptr);

    // Taken by value, since the second install overwrites gRuleSlots in place.
    const GameRuleSlots once = gRuleSlots;
    Game_InstallRuleHooks(nullptr);
    EXPECT_EQ(std::memcmp(&gRuleSlots, &once, sizeof once), 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(fronts[i].state, 0u); // handing the table over clears the states

    GameRuleHooks_Reset();
    EXPECT_EQ(GizmoPullChain_Strength(nullptr, nullptr), 1); // no hook: strong
    // The reset does not cover these two tables, so they are taken out separately.
    GizHack_SetTypeTable(nullptr);
    Level_SetShopFrontTable(nullptr);
}

// Fixture for tests that run the real start-up or level code. It saves the global states it
// replaces and lends its own episode records to the game for the length of one test.
class RulesEndToEnd : public RulesWorld {
protected:
    // The base set-up runs first and the saves follow it, so what is restored later is the state
    // the base left. The level rules then start from their defaults.
    void SetUp() override
    {
        RulesWorld::SetUp();
        savedLevelRules_ = gLevelRules;
        savedCodes_ = gEnteredCodes;
        gEpisodeCount = 3;
        gEpisodes = episodes_;
        gLevelRules = LevelRuleServices{};
    }
    // Undoes the start-up before the base tears down its world. The episode pointer must be
    // cleared here because it refers to a member that dies with the fixture.
    void TearDown() override
    {
        // Deleting null does nothing, so a test that never created a configuration object passes
        // through unharmed. Clearing the pointer afterwards keeps a later test from reaching or
        // deleting the freed object.
        delete gGameConfigObject;
        gGameConfigObject = nullptr;
        GameConfig_UnknownKeywordHook = nullptr;
        gDovanMagic = DovanMagicSettings{};
        gEpisodeCount = 0;
        gEpisodes = nullptr;
        GameRules_ResetDefaults();
        GameRuleHooks_Reset();
        GameHookRecords_Reset();
        GizHack_SetTypeTable(nullptr);
        Level_SetShopFrontTable(nullptr);
        gLevelRules = savedLevelRules_;
        gEnteredCodes = savedCodes_;
        RulesWorld::TearDown();
    }
    // The game object's start-up fills every hook table; they go back with the test.
    HookTablesKept keptHookTables_;
    // Copies taken in SetUp and written back in TearDown.
    LevelRuleServices savedLevelRules_;
    EnteredCodeState savedCodes_;
    EpisodeRecord episodes_[kMaxEpisodes];
};

// Follows one level from start to end: the year is worked out from the save, abilities are handed
// to the characters, and the level's own allocations are freed at the end.
TEST_F(RulesEndToEnd, TheGameObjectInstallsTheRulesAndALevelStartRecomputesTheYear)
{
    DovanGame game;
    // The installer is not called directly; the rule pointers checked next arrive through the game
    // object's own start-up.
    game.Initialise();
    game.InstallGameConfig();
    EXPECT_EQ(gRuleSlots.currentYear, &Story_GetCurrentYear);
    EXPECT_EQ(gRuleSlots.checkEnteredCode, &ExtrasCode_Check);
    // The interface records hold the spell, bolt, target-list and character switches.
    EXPECT_EQ(gSpellInterface.bytes[0], 1);
    EXPECT_EQ(gSpellInterface.bytes[4], 0);
    EXPECT_EQ(gSpellInterface.bytes[7], 1);
    EXPECT_FLOAT_EQ(gBoltInterface.floats[0], 0.25f);
    // The live bolts home by the record's values and ignore others once targeted.
    EXPECT_FLOAT_EQ(gBoltHooks.homingTurnRate, 0.25f);
    EXPECT_FLOAT_EQ(gBoltHooks.homingDelay, 0.15f);
    EXPECT_EQ(gBoltHooks.mirror, 1);
    EXPECT_EQ(gBoltHooks.ignoreOthersWhenTargeted, 1);
    EXPECT_EQ(gCharacterHooks.enabled, 1);
    EXPECT_EQ(gCountsAsPlayerHook, &Character_CountsAsPlayer);
    EXPECT_FLOAT_EQ(gLocomoteHighlight.level, 0.7f);
    EXPECT_FLOAT_EQ(gGizmoMagicSettings.speedMultiplier, 0.666f);
    EXPECT_FLOAT_EQ(gGizmoMagicSettings.levitationThreshold, 0.7f);

    // The save's level entries mark the closing level of year 1 completed.
    MakeLevels({{"Y1Hall", ""}, {"Y1Finale", ""}});
    StoryRoleNames names;
    // Index 0 stands for year 1, so this name ties Y1Finale to that year.
    names.closingLevel[0] = "Y1Finale";
    Story_BindRoles(names);
    Complete(1);
    const int16_t hero = AddCharacter();
    gAbilityRoles.hero = hero;
    // Bit 5 is set beforehand so that its absence after the level start proves it was removed, not
    // merely never granted.
    const int16_t pupil = AddCharacter(Bit(5) | Bit(24));
    P(pupil).linkedCharacter = hero;

    // Anything but -1, so that the reset by the level start can be seen.
    gShopRules.lesson = 4;
    world_.level = &levels_[0];
    // Level_PostLevelStarted takes no arguments, so the world and its level have to be in place
    // before the call.
    gLoadingWorld = &world_;
    Level_PostLevelStarted();
    // Year 1's closing level is completed, which moves the current year on to 2.
    EXPECT_EQ(Story_GetCurrentYear(&world_, nullptr), 2);
    EXPECT_EQ(gYearFlags.hero, 1);
    EXPECT_TRUE(Has(Mask(hero), 21));
    EXPECT_TRUE(Has(Mask(pupil), 20));
    EXPECT_FALSE(Has(Mask(pupil), 5)); // spell group 0 is not granted
    EXPECT_EQ(gShopRules.lesson, -1);
    EXPECT_EQ(gLevelRules.spellWheel, nullptr) << "no spell-wheel state is made";
    // The start made the players' target lists; the end frees them and a spell-wheel state.
    EXPECT_EQ(TargetLists_Count(), kTargetListCount);
    // A plain 64-byte block is enough, as the level end only has to free it and clear the pointer.
    // It comes from the engine's allocator to match that release.
    gLevelRules.spellWheel = RyMemAlloc(0, 64, 16, "spell wheel");
    Level_OnEnding(nullptr, &world_);
    EXPECT_EQ(TargetLists_Count(), 0);
    EXPECT_EQ(gLevelRules.spellWheel, nullptr);
    Level_OnEnding(nullptr, &world_); // nothing left to free
    EXPECT_EQ(gLevelRules.spellWheel, nullptr);

    // A character code through the installed slot: accepted once, with text 215.
    uint8_t used[4] = {};
    // The bits start at zero, so no code counts as used yet. TearDown restores the saved state and
    // with it drops this pointer to a local array.
    gEnteredCodes.usedCodeBits = used;
    const char* message = nullptr;
    EXPECT_EQ(gRuleSlots.checkEnteredCode(kCharacterCodes[0], &message), 1);
    EXPECT_EQ(message, GameText_Get(215)) << "the game's accepted text";
    // The same code is refused the second time because its first use was recorded.
    EXPECT_EQ(gRuleSlots.checkEnteredCode(kCharacterCodes[0], &message), 0);
    // These globals must not keep pointing at the fixture's world once it is destroyed.
    gLoadingWorld = nullptr;
    gCurrentWorld = nullptr;
    gActiveWorld = nullptr;
}

// The rule pass runs on a change of area, told by comparing the current index with the last one;
// builderMode serves as the trace of whether it ran.
TEST_F(RulesEndToEnd, SameAreaAgainDoesNotRerunTheRules)
{
    MakeLevels({{"Hub", ""}});
    AreaRecord* hub = MakeArea("HubArea", {0});
    hub->flags |= kAreaHub;
    const int16_t hero = AddCharacter();
    gAbilityRoles.hero = hero;
    gYearFlags.builderMode = 1; // a mark the pass would clear
    gCurrentAreaIndex = 0;
    // Current and last area are both 0, so the first call must leave the mark alone.
    gLastArea = 0;
    Level_OnAreaEntered(&world_);
    EXPECT_EQ(gYearFlags.builderMode, 1);
    // With -1 as the last area, entering area 0 counts as a change, and the pass clears the mark.
    gLastArea = -1;
    Level_OnAreaEntered(&world_);
    EXPECT_EQ(gYearFlags.builderMode, 0);
}

} // namespace
