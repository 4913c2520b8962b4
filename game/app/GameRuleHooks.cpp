/*
 * Fills the shared modules' global slots and tuning values with this game's rules. The slot table
 * is a constant copied whole into gRuleSlots, while the tuning is built by a function and assigned
 * the same way, so a repeated install ends in the same state. Installing also hands tables to the
 * shop, entered-code, hack and pull-chain modules, which keep them outside the two globals.
 */
#include "game/app/GameRuleHooks.h"

#include "game/gizmos/GizmoHack.h"
#include "game/gizmos/GizmoPullChain.h"
#include "game/levels/GameWorld.h"
#include "game/levels/ShopFronts.h"
#include "game/pickups/PickupHooks.h"
#include "game/characters/ActionRules.h"
#include "game/characters/CharacterRuleHooks.h"
#include "game/pickups/CrestIcons.h"
#include "game/shop/EnteredCodes.h"
#include "game/app/GameHooks.h"
#include "game/levels/LevelRuleHooks.h"
#include "game/gizmos/PlantPots.h"
#include "game/progress/SaveData.h"
#include "game/shop/ShopRules.h"
#include "game/progress/StoryYears.h"

GameRuleSlots gRuleSlots;
GameRuleTuning gRuleTuning;

// Masks within Y1Hub do not overlap: 0xC0 is bits 6 and 7, 0x300 bits 8 and 9, 0x4C00 bits 10, 11
// and 14. The row with a null level ends the table. It is not const because the last column is
// changing state.
ShopFrontRow gHubShopFronts[5] = {
    {"Y1Hub", 0xC0, "ShopFront1", 0},
    {"Y1Hub", 0x300, "ShopFront2", 0},
    {"Y1Hub", 0x4C00, "ShopFront3", 0},
    {"Y2Hub", 0x6, "ShopFront4", 0},
    {nullptr, 0, nullptr, 0},
};

namespace {

// Initialised by position, so the order must match GameRuleSlots exactly. Neighbours such as the
// two year-variant resolvers share a signature, and swapping them would still compile.
const GameRuleSlots kRuleSlots = {
    Extras_CountFound,
    Extras_AllowedInLevel,
    Character_DoomedRecovery,
    Area_IsChristmas,
    SpellShop_IsBought,
    Story_IsYearUnlocked,
    Story_GetCurrentYear,
    Guide_GetYearHubArea,
    Level_ResolveYearVariant,
    Level_ResolveFirstYearVariant,
    Door_IsTargetOpen,
    Door_GetTimeScale,
    Ride_ChooseAnimation,
    Level_AllowAmbientSound,
    ExtrasCode_Check,
    Pickup_KindAllowed,
    Crest_DrawCounter,
    Character_IsFreeForPickup,
    TakeOver_CharacterAllowed,
    Surface_OnEnterSpecial,
    Surface_OnLeaveSpecial,
    PullChain_CharacterAllowed,
    Pickup_DrawCharacterIcon,
    SpecialMove_PlantAllowed,
    Obstacle_IgnoresCharacter,
    Obstacle_Highlight,
    Obstacle_GetKindCode,
    Zorezir_OnIconArrived,
    GameHook_PadSwitchSound,
    GameHook_SpellKind,
    GameHook_Nothing,
};

GameRuleTuning Tuning()
{
    GameRuleTuning t;
    t.magicSwitch = 1;
    t.crestIconObject = 344;
    t.defaultBoltType = 7;
    t.playerSlotSwitch = 1;
    t.hookRecordTail = 0;
    const int32_t bits[17] = {26, 32, 27, 21, 18, 31, 24, 33, 23, 54, 25, 55, 39, 37, 42, 41, 40};
    for (int i = 0; i < 17; ++i)
        t.abilityBits[i] = bits[i];
    t.hubLevelRule = 1;
    t.attackLimits[0] = 45;
    t.attackLimits[1] = 60;
    t.attackFactor = 0.75f;
    t.markText = "\xE2\x88\x9A";
    t.hudObject = 312;
    t.hudTextColour[0] = 191;
    t.hudTextColour[1] = 127;
    t.hudTextColour[2] = 255;
    t.hudOffset = -0.045f;
    t.statusTextColour[0] = 191;
    t.statusTextColour[1] = 127;
    t.statusTextColour[2] = 255;
    t.characterChangeEffect = 1;
    // Gives the kinds 12, 13, 14 and 15.
    for (int i = 0; i < 4; ++i)
        t.crestPickupKinds[i] = static_cast<uint8_t>(12 + i);
    t.builderMasks[0] = 0x400;
    t.builderMasks[1] = 0x800;
    t.builderMasks[2] = 0x1000;
    t.hitTime = 1250;
    t.takeOverFactor = 0.7125f;
    t.hubScreenOffsets[0] = t.hubScreenOffsets[1] = -0.345f;
    const float layout[9] = {0.35f, 0.425f, 0.515f, 0.35f, 0.25f, 0.34f, 0.65f, 0.7375f, 0.96f};
    for (int i = 0; i < 9; ++i)
        t.hubScreenLayout[i] = layout[i];
    return t;
}

} // namespace

void Game_InstallRuleHooks(cKuboApiConfig*)
{
    gRuleSlots = kRuleSlots;
    gRuleTuning = Tuning();
    // The save block's known-spells mask once the block exists (the game data set-up binds it too).
    gShopRules.boughtSpells = gSaveData.block.data ? gSaveData.block.data + SaveLayout::kKnownSpells : nullptr;
    // Just the code table and its count are set; the used-code bits in the same state are left as
    // they were.
    gEnteredCodes.characterCodes = kCharacterCodes;
    gEnteredCodes.characterCodeCount = kActiveCharacterCodes;
    GizHack_SetTypeTable(kGizHackTypes);
    Level_SetShopFrontTable(gHubShopFronts);
    // The pull chains' strength test is the game's "may pull".
    GizmoPullChain_SetStrengthHook(
        [](WorldInfo*, void* c) { return PullChain_CharacterAllowed(nullptr, static_cast<CharacterInstance*>(c)); });
}


// Clears the slots, the tuning and the pull-chain hook. The hack table, shop-front table, code
// table and bought-spells pointer stay installed, so a caller that needs them gone must clear them
// itself.
void GameRuleHooks_Reset()
{
    gRuleSlots = GameRuleSlots{};
    gRuleTuning = GameRuleTuning{};
    GizmoPullChain_SetStrengthHook(nullptr);
}
