/*
 * Finds the service and hook tables' entries that are still null once the game has filled them,
 * and names each as table.entry. A row of macro-generated code per table tests the listed members,
 * and a shared walk runs the rows and gathers names or just a count. There are two lists: one for
 * tables expected to be full and one for tables still being filled, each with its own query. The
 * queries only read the tables, and they read them at the moment of the call, so they give a
 * useful answer only after the start-up. The debug log joins the results of both lists.
 */
#include "game/support/HookTables.h"

#include "game/actions/ActionHandlers.h"
#include "game/actions/Balloon.h"
#include "game/actions/BladeSweep.h"
#include "game/actions/BoltTypes.h"
#include "game/actions/Bolts.h"
#include "game/actions/CharAction.h"
#include "game/actions/CharControl.h"
#include "game/actions/CharEffects.h"
#include "game/actions/CharLights.h"
#include "game/actions/Combo.h"
#include "game/actions/ControlSwap.h"
#include "game/actions/Defence.h"
#include "game/actions/DisabledStates.h"
#include "game/actions/HitSteps.h"
#include "game/actions/HomingPart.h"
#include "game/actions/MagicEffects.h"
#include "game/actions/PartCallbacks.h"
#include "game/actions/PlayerLabel.h"
#include "game/actions/PotionEffects.h"
#include "game/actions/Punch.h"
#include "game/actions/Riders.h"
#include "game/actions/Sonar.h"
#include "game/actions/SpecialControl.h"
#include "game/actions/SpecialMoves.h"
#include "game/actions/StuntMotion.h"
#include "game/actions/SwarmManager.h"
#include "game/actions/Tagging.h"
#include "game/actions/TakeOver.h"
#include "game/actions/TractorBeam.h"
#include "game/actions/Transformations.h"
#include "game/actions/VehicleLocomote.h"
#include "game/actions/VehicleRoutines.h"
#include "game/aiscript/AIGameFightGroups.h"
#include "game/aiscript/AIGameMagicLightning.h"
#include "game/aiscript/AIGameMotion.h"
#include "game/aiscript/AIGamePlacement.h"
#include "game/aiscript/AIGameSoundActions.h"
#include "game/aiscript/AIGameSpawning.h"
#include "game/aiscript/AIGameTakeOvers.h"
#include "game/builder/BuilderHud.h"
#include "game/builder/BuilderLevelFile.h"
#include "game/builder/BuilderMenuGrid.h"
#include "game/builder/BuilderModes.h"
#include "game/builder/BuilderPieces.h"
#include "game/builder/BuilderPlayerMenu.h"
#include "game/builder/BuilderPlayerServices.h"
#include "game/builder/BuilderRunEnd.h"
#include "game/builder/BuilderScreens.h"
#include "game/builder/BuilderStartup.h"
#include "game/builder/BuilderTestPlay.h"
#include "game/builder/BuilderUndo.h"
#include "game/builder/terrain/BuilderTerrain.h"
#include "game/camera/CameraCut.h"
#include "game/camera/CameraNeighbours.h"
#include "game/characters/AICharacterPass.h"
#include "game/characters/AIGameHooks.h"
#include "game/characters/AIPathSources.h"
#include "game/characters/AISpawners.h"
#include "game/characters/AimTarget.h"
#include "game/characters/CharPlatforms.h"
#include "game/characters/CharSlotTable.h"
#include "game/characters/CharTypeStreaming.h"
#include "game/characters/CharacterContacts.h"
#include "game/characters/CharacterDead.h"
#include "game/characters/CharacterDeath.h"
#include "game/characters/CharacterDraw.h"
#include "game/characters/CharacterHits.h"
#include "game/characters/CharacterServices.h"
#include "game/characters/CharacterSounds.h"
#include "game/characters/FootMarks.h"
#include "game/characters/LevelScripts.h"
#include "game/characters/PlayerDropIn.h"
#include "game/characters/PlayerStart.h"
#include "game/chartypes/CharDefaultActions.h"
#include "game/chartypes/CharIcons.h"
#include "game/chartypes/CharLoading.h"
#include "game/chartypes/CharSlots.h"
#include "game/cutscenes/ClipList.h"
#include "game/cutscenes/CommonObjects.h"
#include "game/cutscenes/CutsceneCharacters.h"
#include "game/cutscenes/CutsceneDepthOfField.h"
#include "game/cutscenes/CutscenePlay.h"
#include "game/cutscenes/CutsceneReflections.h"
#include "game/cutscenes/CutsceneTable.h"
#include "game/cutscenes/LevelCutscene.h"
#include "game/cutscenes/StartUpCutscene.h"
#include "game/displays/InteractiveDisplayManager.h"
#include "game/displays/LevelSelectMapDisplay.h"
#include "game/front-end/AreaCharacters.h"
#include "game/front-end/AreaLoading.h"
#include "game/front-end/Credits.h"
#include "game/front-end/CustomiserServices.h"
#include "game/front-end/FrontEndEvents.h"
#include "game/front-end/HubMenuPages.h"
#include "game/front-end/LeavePage.h"
#include "game/front-end/LevelEnd.h"
#include "game/front-end/LevelExtraKeywords.h"
#include "game/front-end/MenuInputStep.h"
#include "game/front-end/MenuPages.h"
#include "game/front-end/NoticePages.h"
#include "game/front-end/PausePage.h"
#include "game/front-end/ShopPage.h"
#include "game/front-end/SpellTable.h"
#include "game/front-end/TitleLevels.h"
#include "game/gizmos/ComplexGizmos.h"
#include "game/gizmos/GizmoBlowUp.h"
#include "game/gizmos/GizmoBuildIt.h"
#include "game/gizmos/GizmoCutscene.h"
#include "game/gizmos/GizmoDig.h"
#include "game/gizmos/GizmoDoor.h"
#include "game/gizmos/GizmoGrapple.h"
#include "game/gizmos/GizmoGrappleAI.h"
#include "game/gizmos/GizmoGrappleHang.h"
#include "game/gizmos/GizmoHatMachine.h"
#include "game/gizmos/GizmoHighlight.h"
#include "game/gizmos/GizmoHints.h"
#include "game/gizmos/GizmoLadder.h"
#include "game/gizmos/GizmoLadderAI.h"
#include "game/gizmos/GizmoLadderClimb.h"
#include "game/gizmos/GizmoLedge.h"
#include "game/gizmos/GizmoLedgeAI.h"
#include "game/gizmos/GizmoLedgeHang.h"
#include "game/gizmos/GizmoLift.h"
#include "game/gizmos/GizmoLiftAI.h"
#include "game/gizmos/GizmoLightBeam.h"
#include "game/gizmos/GizmoMagic.h"
#include "game/gizmos/GizmoMiniCut.h"
#include "game/gizmos/GizmoMixer.h"
#include "game/gizmos/GizmoObstacle.h"
#include "game/gizmos/GizmoPainting.h"
#include "game/gizmos/GizmoPlatform.h"
#include "game/gizmos/GizmoPlatforms.h"
#include "game/gizmos/GizmoPlug.h"
#include "game/gizmos/GizmoPortal.h"
#include "game/gizmos/GizmoPullChain.h"
#include "game/gizmos/GizmoPushblock.h"
#include "game/gizmos/GizmoPuzzle.h"
#include "game/gizmos/GizmoSecurityDoor.h"
#include "game/gizmos/GizmoSecurityDoorTypes.h"
#include "game/gizmos/GizmoSignal.h"
#include "game/gizmos/GizmoSocket.h"
#include "game/gizmos/GizmoSpecial.h"
#include "game/gizmos/GizmoSpellIt.h"
#include "game/gizmos/GizmoSwitch.h"
#include "game/gizmos/GizmoTechno.h"
#include "game/gizmos/GizmoTeleport.h"
#include "game/gizmos/GizmoTeleportCrawl.h"
#include "game/gizmos/GizmoTube.h"
#include "game/gizmos/GizmoTurret.h"
#include "game/gizmos/GizmoUse.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/gizmos/RippleEffects.h"
#include "game/hub/AreaPurchase.h"
#include "game/hub/AreaPurchaseMenu.h"
#include "game/hub/CharSelect.h"
#include "game/hub/CharSelectDraw.h"
#include "game/hub/HubHud.h"
#include "game/hub/HubLevels.h"
#include "game/hub/HubMenuDraw.h"
#include "game/hub/HubMenus.h"
#include "game/hub/HubPanels.h"
#include "game/hub/HubPoints.h"
#include "game/hub/HubScripts.h"
#include "game/hub/HubState.h"
#include "game/hud/BoltCharges.h"
#include "game/hud/GamePanel.h"
#include "game/hud/GameTimers.h"
#include "game/hud/KuboapiText.h"
#include "game/hud/Panel.h"
#include "game/hud/PlayerHud.h"
#include "game/hud/StatusPageSteps.h"
#include "game/hud/StatusPages.h"
#include "game/hud/StatusScreenRun.h"
#include "game/hud/TitleLogo.h"
#include "game/hud/WorldText.h"
#include "game/items/GizItem.h"
#include "game/items/GizItemPersistence.h"
#include "game/items/ItemEffects.h"
#include "game/items/ItemSlots.h"
#include "game/items/ItemTypes.h"
#include "game/items/ItemUse.h"
#include "game/items/ItemWorld.h"
#include "game/levels/BossFights.h"
#include "game/levels/CounterMinigames.h"
#include "game/levels/Duel.h"
#include "game/levels/FightGroups.h"
#include "game/levels/Flocks.h"
#include "game/levels/GuideManager.h"
#include "game/levels/GuideMarker.h"
#include "game/levels/HeroPortrait.h"
#include "game/levels/LevelLights.h"
#include "game/levels/LevelSelection.h"
#include "game/levels/LevelServices.h"
#include "game/levels/WorldLoad.h"
#include "game/levels/YearOneScripts.h"
#include "game/levels/YearThreeScripts.h"
#include "game/levels/YearTwoScripts.h"
#include "game/locomote/GizmoLocomote.h"
#include "game/locomote/LocomoteCharacter.h"
#include "game/pickups/PickupHooks.h"
#include "game/shop/Shop.h"
#include "game/shop/ShopCodes.h"
#include "game/shop/ShopLevelSelect.h"
#include "game/shop/ShopSales.h"
#include "game/specials/FloatingBricks.h"
#include "game/specials/KuboSpecial.h"
#include "game/spells/MagicCasting.h"
#include "game/spells/MiniCutCaptions.h"
#include "game/spells/SpellCharacters.h"
#include "game/support/AbilityRules.h"
#include "game/support/ActionBlock.h"
#include "game/support/ActionRules.h"
#include "game/support/AimCursor.h"
#include "game/support/AudioOptions.h"
#include "game/support/Barrel.h"
#include "game/support/Blasts.h"
#include "game/support/BreakUpPieces.h"
#include "game/support/BuilderWalls.h"
#include "game/support/CharCollection.h"
#include "game/support/CharacterCombat.h"
#include "game/support/CharacterPredicates.h"
#include "game/support/CharacterRuleHooks.h"
#include "game/support/Climbing.h"
#include "game/support/Cloak.h"
#include "game/support/CodeEntry.h"
#include "game/support/CollectionGrid.h"
#include "game/support/Completion.h"
#include "game/support/ControlsOverlay.h"
#include "game/support/CreatedSpells.h"
#include "game/support/CrestIcons.h"
#include "game/support/Detonators.h"
#include "game/support/EffectSlots.h"
#include "game/support/EnteredCodes.h"
#include "game/support/ExitPage.h"
#include "game/support/Flattening.h"
#include "game/support/Freezing.h"
#include "game/support/GameHookRecords.h"
#include "game/support/GameHooks.h"
#include "game/support/GameMusic.h"
#include "game/support/GamePadPlayers.h"
#include "game/support/GameRuleHooks.h"
#include "game/support/GameServices.h"
#include "game/support/GameSfx.h"
#include "game/support/Hanging.h"
#include "game/support/HazardZones.h"
#include "game/support/Hints.h"
#include "game/support/Hover.h"
#include "game/support/ItemGlow.h"
#include "game/support/Jumping.h"
#include "game/support/KuboGame.h"
#include "game/support/LevelExit.h"
#include "game/support/LevelRuleHooks.h"
#include "game/support/LevelSets.h"
#include "game/support/LevelStart.h"
#include "game/support/Lightning.h"
#include "game/support/LinkTraversal.h"
#include "game/support/LoadingCauldron.h"
#include "game/support/MeleeContact.h"
#include "game/support/Minecarts.h"
#include "game/support/PartBolts.h"
#include "game/support/Pause.h"
#include "game/support/Phobias.h"
#include "game/support/PlantPots.h"
#include "game/support/Portraits.h"
#include "game/support/ProgressCounters.h"
#include "game/support/PushSpheres.h"
#include "game/support/RangedTargeting.h"
#include "game/support/RideSeats.h"
#include "game/support/SaveData.h"
#include "game/support/ShockWave.h"
#include "game/support/Shooting.h"
#include "game/support/SocialActions.h"
#include "game/support/Sparks.h"
#include "game/support/SpecialSfx.h"
#include "game/support/SpellChoice.h"
#include "game/support/SpellModeSteps.h"
#include "game/support/SpellPoints.h"
#include "game/support/SpellSelect.h"
#include "game/support/SpellSteps.h"
#include "game/support/Streaks.h"
#include "game/support/SuperCarry.h"
#include "game/support/TargetHolds.h"
#include "game/support/TargetRules.h"
#include "game/support/Targets.h"
#include "game/support/ThrownDetonators.h"
#include "game/support/ThrownItems.h"
#include "game/support/TitlesLevel.h"
#include "game/support/UseTargets.h"
#include "game/support/WallContact.h"
#include "game/support/WandLight.h"
#include "game/support/Water.h"
#include "game/support/WorldMapChoice.h"
#include "game/support/Zorezir.h"
#include "game/transitions/FrameFx.h"
#include "game/transitions/ScreenFade.h"
#include "game/vehicles/VehicleNeighbours.h"
#include "gameapi/ai/AIBuiltInTables.h"
#include "gameapi/ai/AICharacterUpdate.h"
#include "gameapi/ai/AILocatorClasses.h"
#include "gameapi/ai/AILocatorSetPicks.h"
#include "gameapi/ai/AIPathControl.h"
#include "gameapi/ai/Brain.h"
#include "gameapi/charsys/WorldViewCamera.h"
#include "gameapi/cutscene/CutScenePlayer.h"
#include "gameapi/cutscene/CutsceneBlock.h"
#include "gameapi/cutscene/CutsceneRenderPass.h"
#include "gameapi/cutscene/SceneAnimEffects.h"
#include "gameapi/cutscene/SceneAnimInstance.h"
#include "gameapi/cutscene/SceneAnimNodes.h"
#include "gameapi/editor/EdClassRegistry.h"
#include "gameapi/effects/objects/ObjectEffects.h"
#include "gameapi/effects/objects/part/TimedFx.h"
#include "gameapi/framework/FrameworkAPIMenu.h"
#include "gameapi/framework/FrameworkEngine.h"
#include "gameapi/framework/FrameworkGlobals.h"
#include "gameapi/framework/FrameworkModuleSettings.h"
#include "gameapi/framework/FrameworkText.h"
#include "gameapi/framework/GameFrameworkRun.h"
#include "gameapi/framework/GameRoutines.h"
#include "gameapi/gui/MenuText.h"
#include "gameapi/keyword-files/EffectScript.h"
#include "gameapi/keyword-files/MusicTrackPlayer.h"
#include "gameapi/levels/LevelContainerSchedule.h"
#include "gameapi/lights/EnvironmentEffects.h"
#include "platform/foundation/system/CDebugLog.h"

namespace {

// Collects what one or more rows find. It is passed by reference from row to row, so the names and
// the count add up over all the rows that share it. It is an aggregate: list{&nulls} sets out and
// leaves the count at its initial 0.
struct NullList {
    // Where the names go; not owned, so the vector must live as long as the list is in use. Null
    // means that only counting is wanted, as in HookTables_EntryCount.
    std::vector<std::string>* out;
    // Counts the entries looked at, null or not. It therefore measures how much the rows cover and
    // says nothing about how much is filled.
    int checked = 0;
    // Called once for each entry by the code that RY_EACH_ENTRY_NEXT generates. The caller has
    // already compared the entry with nullptr, so one function serves entries of every pointer
    // type.
    void Check(bool null, const char* name)
    {
        // Counted before the null test, so the total stays the same however many entries are
        // filled, and also when there is no vector.
        ++checked;
        // The text is copied into a std::string, so the results do not depend on the list or the
        // row afterwards. Nothing removes duplicates: an entry named twice in the rows is counted
        // twice and, while null, reported twice.
        if (null && out)
            out->push_back(name);
    }
};

// One row of the lists below: a printable table name and a function that tests the table's listed
// entries. The row stores no copy of the table and no pointer to it; the table is named directly
// inside the function, so each run sees its present contents.
struct HookTable {
    // A string literal made from the table's name, so it stays valid for the whole run. It is used
    // where a row is reported as a whole; the entry names carry the table name on their own.
    const char* name;
    // A plain function pointer, which a lambda converts to only if it captures nothing. That works
    // here because the tables are globals and the one thing that varies, the list, comes in as the
    // argument.
    void (*check)(NullList& list);
};

// One row per table: the table, then each routine entry by name. An entry a
// caller may leave empty is left out of its row and says so beside itself.
#define RY_PARENS ()
// Drives the repetition over a row's entries. A macro is not expanded again within its own
// expansion, so the entries are handled one per rescan, and these nested calls supply the rescans.
// Four calls at each of four levels give 4 x 4 x 4 x 4 = 256 uses of RY_EXPAND1, enough for well
// over 200 entries. A longer row would leave the text RY_EACH_ENTRY_AGAIN () in the code, which
// does not compile, so entries cannot get lost silently. If a row ever gets there, add another
// level here.
#define RY_EXPAND(...) RY_EXPAND4(RY_EXPAND4(RY_EXPAND4(RY_EXPAND4(__VA_ARGS__))))
// Second level, worth 64 uses of RY_EXPAND1. Nesting a macro inside its own argument, as here, is
// allowed because an argument is fully expanded on its own before it is put in place. Calling it
// from its own replacement text would not work, which is why each level has a different name.
#define RY_EXPAND4(...) RY_EXPAND3(RY_EXPAND3(RY_EXPAND3(RY_EXPAND3(__VA_ARGS__))))
// Third level, worth 16 uses of RY_EXPAND1. The parameters are variadic at each level because the
// generated text may contain commas, and all of it has to pass through as one piece.
#define RY_EXPAND3(...) RY_EXPAND2(RY_EXPAND2(RY_EXPAND2(RY_EXPAND2(__VA_ARGS__))))
// Last level that multiplies, worth 4 uses of RY_EXPAND1.
#define RY_EXPAND2(...) RY_EXPAND1(RY_EXPAND1(RY_EXPAND1(RY_EXPAND1(__VA_ARGS__))))
// Returns its text as it is. The useful effect is the rescan: the preprocessor expands the
// argument, puts it in place and scans the result again, and this moves a waiting
// RY_EACH_ENTRY_AGAIN on by one entry. Once the entries are used up, further passes change
// nothing.
#define RY_EXPAND1(...) __VA_ARGS__
// Starts the repetition with the whole entry list. __VA_OPT__, which needs C++20, makes the macro
// produce nothing when the list is empty; without it RY_EACH_ENTRY_NEXT would run with an empty
// entry name and generate invalid code. Rows such as RY_HOOKS(gCombatSettings) rely on this.
#define RY_EACH_ENTRY(table, ...) __VA_OPT__(RY_EXPAND(RY_EACH_ENTRY_NEXT(table, __VA_ARGS__)))
// Emits the test for the first entry and then leaves a deferred call for the rest. Since RY_PARENS
// is not yet an opening bracket when RY_EACH_ENTRY_AGAIN is scanned, that macro stays unexpanded
// until the next rescan. For (gControlsOverlay, draw, sound) the first step tests draw and leaves
// sound; the next tests sound, and with nothing left __VA_OPT__ ends the chain. The neighbouring
// literals join into one name, "gControlsOverlay.draw". A dotted entry works too: timedFx with
// services.createPart gives "timedFx.services.createPart".
#define RY_EACH_ENTRY_NEXT(table, entry, ...)                                                                        \
    list.Check(table.entry == nullptr, #table "." #entry);                                                            \
    __VA_OPT__(RY_EACH_ENTRY_AGAIN RY_PARENS(table, __VA_ARGS__))
// The detour that makes the repetition possible. It names RY_EACH_ENTRY_NEXT without calling it;
// the argument list standing behind it turns that into a call on the next rescan, when the earlier
// expansion is finished and the name may be expanded again.
#define RY_EACH_ENTRY_AGAIN() RY_EACH_ENTRY_NEXT
// Makes one row: the name and a lambda holding the generated tests. The lambda's parameter has to
// be called list, because the generated lines use that name. It is marked maybe_unused since a row
// without entries never touches it. Each entry becomes a real member access compared with nullptr,
// so a misspelt or removed member, or one that is not a pointer-like type, stops the build and
// does not slip through. A new member of a table is not picked up by itself: it has to be added to
// its row.
#define RY_HOOKS(table, ...)                                                                                         \
    HookTable { #table, []([[maybe_unused]] NullList& list) { RY_EACH_ENTRY(table, __VA_ARGS__) } }

// Tables whose listed entries should all be set after the start-up. Building the array reads none
// of the tables, since a row holds just a literal and a function address. The order of rows, and
// of the entries within a row, is the order of the reported names. A row that lists no entries
// adds 0 to the count and can never report anything; it keeps the table on record while all its
// entries are optional. When an entry becomes optional, take it out of its row and say so beside
// it, or it will be reported as empty.
const HookTable kHookTables[] = {
    RY_HOOKS(gLevelStartServices, playerCharacter, describe, scriptHasGroup, scriptAttach, gotoInactive, guiVariable,
             yearUnlocked, menuDepth),
    RY_HOOKS(gControlsOverlay, draw, sound),
    RY_HOOKS(gGameServices, extrasMaskFlags, extrasIsOn, superCounterParseLine, musicFindTrack, worldMapUpdate,
             loadingScreenUpdate, frontEndAreaStart, padsCheckPorts, padsDropInTest, cameraResetForPlay, playMovie,
             pauseBegin, interactiveDisplayOpen, musicFade, pushPauseMenu, restoreMenus, playGameSound, pauseEnd,
             introMusicReady, gizmosRefusePause, systemMenuResult, requestSave, guiSetLanguagePlatform, guiStartPage,
             frameworkHasGLContext, playLogoMovie, loadingIconDrew, drawLoadingText, bgProcPost,
             requestResidentSamples, guiLoadPageCollection, createStartupCutscene, fileSize, pakLoadStatic,
             pakRelease, beginPlayerDrawPass, charHasLocator, drawSpecial, drawCameraView),
    RY_HOOKS(gCompletionSources, units, achieved),
    RY_HOOKS(gChallengeScreenDraw, printText, printBox, drawCounter),
    RY_HOOKS(gLocomoteHighlight, callback),
    RY_HOOKS(gMagicTargetRecordC, sparkles),
    RY_HOOKS(gSpellInterface, castButtonState, stepCastButton, permission, findForBolt, pickOnScreen,
             chooseCastAnimation),
    RY_HOOKS(gBoltInterface, chooseForNonPlayer, chooseForTarget, affectsCharacter, hitCharacter, appliesEffect,
             onImpact),
    RY_HOOKS(gTargetListInterface, markHeld, add, step, removeHeld, permission, icon),
    RY_HOOKS(gCharacterHooks, createdSpells, sparkleBurst),
    RY_HOOKS(gItemInterface, stepLight, drawGlow, applyItemRules),
    RY_HOOKS(gGameCallbacks, canUseMagicTarget, blowUpBoltHit, obstacleBoltAllowed, canUseSpellNow, dependentIdFilter,
             levitationDrop, wandLightFlag, stepSpellMode, leaveTransformation, createExtraAnimStates,
             stepCloakAnimation),
    RY_HOOKS(gCollection, refresh),
    RY_HOOKS(gGameHooks, characterSoundSet, hitHandling, takeOverVeto, playerSlot, cutscene, matrixMirror, unread,
             hitHandlingIndex, collectionRefresh, detonatorThing, padSpecialLevel, clearResult, nameWord,
             buildItSpeed, pause, pickupScale, factor, storeActionValue, refreshParty, levelRecordOf, clipName,
             fadeFactor, pollArea, buildItAllowed, playerAnim, worldMapScene),
    RY_HOOKS(gLevelExitServices, markLevelProgress, handDoorWebToGuide, selectedLevel, selectAreaLevel, areaLevel,
             cutsceneBusy, portalDoorsEnd, areaCleanup, releaseScene, screenDrawingReset),
    RY_HOOKS(gPadPlayerServices, dropOut, pathBlocking, keyPressed, keyboardPort, applyStoredOptions, requestPause,
             requestResume, dropIn),
    RY_HOOKS(gCompletion, allPointsHook, allItemsHook),
    RY_HOOKS(gRuleSlots, countFoundExtras, extraAllowedInLevel, doomedRecovery, isChristmas, shopEntryBought,
             yearUnlocked, currentYear, yearHubArea, yearVariant, firstYearVariant, doorTargetOpen, doorTimeScale,
             rideAnimation, ambientSoundAllowed, checkEnteredCode, pickupKindAllowed, drawCrestCounter, freeForPickup,
             takeOverAllowed, enterSpecialSurface, leaveSpecialSurface, pullChainAllowed, drawCharacterIcon,
             plantSpecialMove, obstacleIgnores, obstacleHighlight, obstacleKindCode, zorezirArrived, padSwitchSound,
             spellKind, unreadSlot),
    RY_HOOKS(gDovanLevelDataServices, createSwarmManager),
    RY_HOOKS(gGameSfx, soundIdHook, secondHook),
    RY_HOOKS(gStreakDraw, drawStrip),
    RY_HOOKS(gHubMenuPageSources, playerPad, frameTime),
    RY_HOOKS(gKuboTextServices, findLoadedFont, loadFont, loadGlyphs),
    RY_HOOKS(gGameTimerServices, worldTextUpdate),
    RY_HOOKS(gCutsceneCharServices, drawModel, renderParams, light, drawExtras, makePuppet, animatePuppet,
             releasePuppet),
    RY_HOOKS(gCommonObjectServices, loadScene, releaseScene),
    RY_HOOKS(gClipListServices, movieFind, movieName, clipFilter, gameText, textIsMissing, areaStoryComplete,
             gameComplete, requestLevel, startTransition, clearFlowWords, playMovie, print, leaveMenu),
    RY_HOOKS(gCutsceneServices, loadScene, destroyScene, gizmosReferTo, inPlainPlay, frameTime, frameCounter,
             fadeLevel, setFadeLevel, fadeState, fadeDirection, fadeStart, fadeHold, musicCue, musicPlay, musicResume,
             musicPause, musicStop, musicState, soundUpdate, playSample, gameSfx, flushParticles, padsPressed,
             placeAtDoor, hideGizmo, hideGizmoType, hideAllGizmos, showSpecial, specialToAnimationEnd,
             clipViewerActive, leaveClipViewer, hasFadeMaterial, drawFade, printText, showSceneSpecial, resetCamera,
             tellHud, releaseRecordHandle),
    RY_HOOKS(gCutsceneTableServices, movieRegister, musicFindTrack),
    RY_HOOKS(gStartUpCutsceneServices, load, begin, removeContainer, scenesInUse, release, gameReady, frameTime,
             musicFind, musicSetTrack, musicPlay, musicVolumeNow, musicState, musicStop, padsPressed, fadeLevel,
             fadeStart, lightsAnimate, drawOverlay),
    RY_HOOKS(gStartUpCharDrawServices, light, drawModel),
    RY_HOOKS(gCutsceneDofServices, splitScreen, specialViewMode, defaultDepthOfField, viewFlag, gameCameraPosition,
             playerViewPosition, playersCentre),
    RY_HOOKS(gCutsceneScriptServices, soundFind, sceneSpecial, levelSpecial, gizmoByName, gizmoTypeByName,
             characterByName, text, gameText),
    RY_HOOKS(gCharSelectDrawSources, covered, widescreen, displayFactor, clock, drawIcon, drawGrid, printName, name,
             drawPrompts, drawAreaPanel),
    // characters, actions, chartypes, locomote, aiscript and their support files
    RY_HOOKS(gMeleeServices, takeHit, boundsY, altAbilityMask, abilityMask, holdingItem, heldItemStrength, guardBits,
             stateBits, protectionBits, deflect, rumble, runSpeed, speedFactor, playPunchHit, multiplierLevel,
             joltCamera, recordCentre),
    RY_HOOKS(gActionServices, hasAnim, animTime, setAnimNow, cameraPoint, facingLocked),
    // game/vehicles, game/builder, game/support/BuilderWalls, gameapi
    RY_HOOKS(gLevelSystemsServices, createManager, globalEffects, cutSceneThing, startUpStateThing, frameThing),
    RY_HOOKS(gAIPathTargetHooks, find, test, frame, frameCount),
    RY_HOOKS(gAICharacterHooks, read, frameReset),
    RY_HOOKS(gMenuText, helpHook),
    RY_HOOKS(gWorldViewCameraServices, mainCamera, splitScreen),
    RY_HOOKS(gFrameworkEngine, setArguments, setDataRoot, addEventCallback, frameBegun, requestTimerReset, updateSystem,
             beginFrame, updateDampingFactors, padUpdate, playerProfileFrame, serviceMemoryReports, levelFreeze,
             levelStep, visibilityOverride, sceneUpdate, levelContainerItemUpdate, setSceneVisible, clearPlaceableFlags,
             renderFrame, quitIfRequested, setImposed, engineFrameCounter, globalEffectsLastFrame, particlesUnderPages,
             setParticleTimeStep, particlesUpdatePaused, particlesFrame, prepareShutdown, hideMainWindow,
             systemMenuMode, streamPlayerPause, streamPlayerResume, destroyPlacedSounds, soundReleaseAll, padActive,
             padPresent, padStopRumble, saveInProgress, systemOverlayShowing, createBaseImposedState, setLayerVisible,
             shortBoot, captureFrame, drawScreenGrab, saveCoreStart, saveCoreBusy, refuseSaves, sleep, processPopups,
             guiUpdateInput, engineSeconds, drawScreen, saveCoreCurrentSlot, saveCoreHasResults, saveCoreClearResults,
             saveCoreExternalUtility, saveCoreSetProgress, saveCoreQueue, saveCoreSlotInUse, saveCoreDeleteSlot,
             saveCoreLastUsedSlot, saveCoreSetCurrentSlot, requestQuit, saveCoreSlotRecord, saveCoreResult,
             saveCoreEnumerate, saveCoreNoSlotUsed, saveCoreDeviceReady, saveCoreCreateAllowed,
             saveCoreDeviceChoiceFailed, saveCoreChooseDevice, saveCoreRunExternalUtility, playerSignedIn,
             saveCoreSetActive),
    RY_HOOKS(gKuboGameThingHooks, update, render, handleEvent),
    RY_HOOKS(gGameFrameworkStartUpServices, initHardware, fileDeviceIsArchive, cameraTake, cameraSet, defineClass,
             startUpHook, startEditors, kineStartUp, contactSoundCreate, waterHelper, gameGUIStartUp, charSysGlobals,
             aiPathSearchBuffer, rtlHelperCreate, postEffectHelperCreate, levelContainersStartUp, enableLevelOption,
             setUpFirstView, startGame, checkFeature, setLanguage, postStartupJob, createPlayerProfileManager),
    RY_HOOKS(lightChannels, random),
    RY_HOOKS(gSceneAnimEffectSets, present, start, move, stop),
    RY_HOOKS(gMusicStreamOps, stop, command4, command5, start, setVolume, state, update, testWord),
    RY_HOOKS(gEffectScriptLookups, particleType, particleClass, particleLength, part, partLength, sample, loadedScene,
             particleName, partName, sampleName),
    RY_HOOKS(gVehicleNeighbours, findTimedEffect, findParticleEffect),
    RY_HOOKS(gBuilderLevelServices, slotRecord, requestSaveLoad, findObstacle, rebuildFlow, supportPassToEnd,
             storeSlotRecord),
    RY_HOOKS(gBuilderScreenServices, rosterCharacter, setRespawn, stopRumble, restoreCharacter, doorTransition,
             requestRestart, canSave, requestSave, systemBusy, exitToGame, drawBanner, drawResults, drawCounter),
    RY_HOOKS(gBuilderUndoServices, removeItems, giveDefaultItems, placeWalls, markersOff, saveReady,
             createDefaultObjects, prepareForPlay),
    RY_HOOKS(gBuilderSessionServices, blendDefaultCamera, clearEntryWords, pushScreen, levelProgressFlags,
             recordCompletionTime, levelRecord),
    RY_HOOKS(gBuilderStartServices, menuSequence, saveReady, slotInUse, text, waitStep, newLevel),
    RY_HOOKS(gBuilderPieceServices, hasSets, setCount, setAt, findCharacter, characterName, findLocator),
    RY_HOOKS(gBuilderWheelServices, drawWheel),
    RY_HOOKS(gBuilderRunEndServices, goalFlags, doorPlayers, findTrigger, recordTime, exitToGame, bindPieces,
             changeType, removeItems, setUpPasses),
    RY_HOOKS(gBuilderHudServices, print, printBox, timer, isGamepad, drawMeter, postMarker, drawRing, drawGlow,
             formatTime),
    RY_HOOKS(gBuilderTestPlayServices, restartLevel, areaTestCharacter, rumbleAll, rumbleStrength, postText),
    RY_HOOKS(gBuilderTerrainServices, hasBasePlateAt, supportPass, settleArea, takeSnapshot, padWord, flattenHeld,
             hasTerrainAbility, wallPushState, wallPosition, moveWall, player, wandTip, findMaterial, effectIndex,
             drawRowMesh, pulseValue, emitWandParticles),
    // levels, hud, front-end, hub, shop, displays, cutscenes, camera, transitions, gameanim, game-level support
    RY_HOOKS(gGamePanelServices, playSound, paused, scene, blocked),
    RY_HOOKS(gScreenFadeServices, arrivalSoundAllowed, playSound, gameMode, timerFrames, rect, rectGradientUV, poly,
             clearView, setStillOpacity),
    RY_HOOKS(gDisplayServices, paused, levelChangePending, sceneObjectCount, sceneObjectName, findSpecial,
             updateGeometry, objectBox, objectMatrix, releaseWorldTextures, beginDraw, endDraw),
    RY_HOOKS(gBackdropServices, draw, matrixOf),
    RY_HOOKS(gCutsceneReflectionServices, viewerPosition, groundBelow, beginOverride, endOverride,
             drawSpecial),
    RY_HOOKS(gHubMenuDrawSources, transitionCovers, freezeFade, sincePushOrPop, present, snapshotCharacter,
             recordCharacter, episodeArea, hubArea, doorDestination, drawIcon, drawPrompts),
    RY_HOOKS(gEpisodeMenuServices, entryCount, entryUnlocked, chooseEntry, resetMenus),
    // game/gizmos, game/pickups, game/items, game/specials, game/spells
    RY_HOOKS(gGrappleAIGraph, nodeBelow, newEdgeGroup, setProbePoint, link, graphLink, setLinkOwner),
    RY_HOOKS(gLadderAIGraph, nodeBelow, createLocator, link),
    RY_HOOKS(gLedgeAIGraph, createSpline, addToNodeGroup, spline, nodeBelow, nodeOwner, newEdgeGroup, link, stepHeight,
             switchOwned),
    RY_HOOKS(gLiftAIGraph, dynamicNode, newEdgeGroup, nodeBelow, link, stepHeight, platformExtents, nodeJumpLinks),
    RY_HOOKS(gGizmoPainting, createTarget, releaseTarget, setCallback, bindMaterial, drawTarget, specialMatrix,
             specialCorners, specialOpacity, specialShown, setSpecialVisible, drawSpecial, specialSphere,
             forEachSpecial, currentLevel, findZone, zoneVisible, screenFade, viewDistance, gameCamera, setCamera,
             restoreCamera, prepareCutscene, cutsceneCamera, cutscenePlaying, drawCharacters, drawParticles, spawnBolt,
             specialVisible),
    RY_HOOKS(gSignalCharacter, builderPlayMode, hasAnim, animPlaying, animFrame, animKeyFrame, animTime, setAction,
             startFall, changeType, rumble, isUsingObject, actionRowFlags, playSound),
    RY_HOOKS(gGizmoTurret, specialMatrix, setSpecialMatrix, specialStartMatrix, setSpecialVisible, specialHitId,
             specialSphere, specialAnimating, typeFlags, playerControlled, aimPoint, pad, charactersInPlay, player,
             rumbleSeconds, rumbleStrength, rumbleAll, jolt, joltSmall, cameraTransition, playSound, soundRepeats,
             findSound, soundName, vehicleArea, findZone, zoneHidden, boundsCentre, drawSet, spawnReward, placeSet,
             drawGhost, addSound, random, randomFloat, spawnBolt, deflect, areaHitCallback),
    RY_HOOKS(gAICharacterAccess, hasCharacter, yaw, areaMask, aiControlled, setPosition, areaIndex, radius, speed,
             index, playerIndex, personalName, onGround, perception),
    RY_HOOKS(gAICreatureNameHooks, characterName, nameToAIType, aiTypeToCharacter, nameToCharacter),
    RY_HOOKS(gAILocatorSetHooks, holds, outOfView),
    RY_HOOKS(gGizmoUse, linkRecord, castRay, lastHitObject),
    // game/hud, game/front-end, game/hub, game/shop, game/displays, gameapi/gui
    RY_HOOKS(gFrameworkFonts, drawGlyphs),
    RY_HOOKS(gTitleLogoServices, drawLetterbox, gameSeconds, setFixedCamera, drawOverlay, drawFaded, attractMode,
             levelChangePending),
    // game/characters, game/actions, game/locomote, game/chartypes and their support tables
    RY_HOOKS(gLinkTraversalServices, linkState, linkAt, linkFlags, snapToNearerEnd, sphereVisible,
             bodyHeight, placeOnGround, detach, resetAction, ridesController, setBrainSteering, clearPath,
             inDestinationNode, updateCentrePoint, ledgeGrip, startHang, ledgeYaw, linkGizmos, grappleHook,
             grappleSwing, grappleFlags, grappleOtherUser, grappleLink, grappleHeight, partner),
    // game/spells and the spell, magic and targeting tables of game/support
    RY_HOOKS(gLightningHooks, random, findSpecial, specialValid, setVisible, findSample, playSample, cutsceneFrame,
             drawRect, makeMaterial, releaseMaterial),
    RY_HOOKS(gTargetMarkerSettings, style),
    // game/gizmos: light beams, security doors
    RY_HOOKS(gSecurityDoorTypes, thingIndex, animationByName, thingLoaded, thingLength, thingRate, sampleIndex),
    // game/items, game/pickups, game/specials and the item, blast and detonator tables of game/support
    RY_HOOKS(gGizItemHooks, findSpecial, defaultSpecial, instanceSpecial, specialName, showSpecial, findBreakable,
             breakableName, frameCounter),
    RY_HOOKS(gSpecialSfxHooks, originSlot, hasOrigin, animated, isOn, alive, handle, play),
    RY_HOOKS(gBarrelServices, takeable, pickupSfx, addItem, dropSlotItem, animSpeeds, walkSpeed, stopSpeed, controlYaw),
    // game/gizmos, second half: switches, ladders, ledges, pull chains, teleports, hints and the rest
    RY_HOOKS(gGizSwitch, createSet, destroySet, addObject, startCentre, rewind, playToFrame, play, playing, setVisible,
             groundHeight, normalAngles, playSound, findAnim, animName, findSound, soundName, drawMarker, findObject,
             setObjectVisible, addSound, placeSet, applyMatrix, drawGhost),
    RY_HOOKS(gSwitchUser, modeWord, actionAllowsUse, notUsingGizmo, checkUseReach, recordedSwitch, clearNetWait,
             hasAnim, animFrame, animKeyFrame, animTime, markHintSeen),
    RY_HOOKS(gGizmoLadder, findSpecial, drawPiece, pieceRadius, buildAIRoutes),
    RY_HOOKS(gLadderClimb, canUseLadder, actionRowFlags, pushOut, animZSpeed, climber),
    RY_HOOKS(gGizmoLedge, findPieceSpecial, drawSpecial, setAILinks, buildAISplines, buildAILinks),
    RY_HOOKS(gLedgeHang, hasAnim, animZSpeed, animTimeFrom, animHitFrame, setAnimNow, grabAnimGone, breakoutReached,
             sightBlocked, cameraBlend, takeHit, grabFeedback, builderMode, attachedBody),
    RY_HOOKS(gGizmoPullChain, groundHeight, normalAngles, findObject, objectMatrix, animSpeed, animFrameCount,
             animTime, setAnimTime, matrixAtTime, drawLit, drawMarker, addNamedSound, playerNear),
    RY_HOOKS(gPullChainCharacter, hasAnim, animLength, animFrame, breakoutState, animSpeeds, animAtStop, notUsingChain,
             checkUseReach, usedChain, clearUse, putAwayItems, markHintSeen, markHintSeenOrHold, playDrop,
             joltAndRumble),
    RY_HOOKS(gGizmoTeleport, groundHeight, setLinkDisabled, linkAI, anyTeleporting, random,
             findTemplate, ownModels, instanceOf, placeInstance, showInstance, drawLit, drawMarker),
    RY_HOOKS(gGizmoSpecial, createSet, destroySet, addObject, objectCount, firstSpecial, playState, rewind, play, stop,
             setSpecialsBit0, setVisible, objectPosition),
    RY_HOOKS(gTeleportCrawl, manager, builderPlay, actionAllowsUse, waitingForTeleport, hasUseCandidate, offerUse,
             useTarget, hasAnim, animLength, animZSpeed, animPlaying, restartAnim, playActionSfx, playSound,
             rumble, cameraBlend, markHintsSeen, noteLastCharacter),
    RY_HOOKS(gGrappleHang, hasAnim, animLength, animZSpeed, animRunning, animExitFrame, setAnimFrame, restartAnim,
             sound, actionSfx, cameraBlend, markHintSeen, partner, builderPlay, fastGrapple, random),
    RY_HOOKS(gGizmoHighlight, drawModel),
    RY_HOOKS(gGizmoPuzzle, random, playSound, groundHeight, normalAngles, groundReady, vehicleArea, findSpecial,
             setSpecialVisible, addSound, specialBox, drawCell, drawOverlay, placeUseMarker),
    RY_HOOKS(gPuzzleUser, modeWord, actionAllowsUse, putAwayItem, notUsingGizmo, checkUseReach, selectBook,
             usedByOtherPlayer, cameraBlend, player),
    RY_HOOKS(gRippleDraw, renderDetail, drawPoly),
    // game/characters, game/actions, game/locomote, game/chartypes, game/vehicles, gameapi/effects/objects, gameapi/ai
    RY_HOOKS(gClimbServices, definitionBits, castRay, letGo, liftOverTop),
    RY_HOOKS(gHoverServices, pad, controlYaw, playSound, playHum, gravity),
    // Tables of game/ and gameapi/ not listed before, filled at the start-up (lead).
    RY_HOOKS(gAIGameSpawnGroups, exists, parseWord, finish, destroy, destroyLevel, findByName, findBySet, setActive,
             nextExitLocator, setNextSet, merge, setOpponentTeams, addOpponent, removeOpponent, cueAdd, cueRemove),
    RY_HOOKS(gCharLightServices, createLight, destroyLight, levelLightCount, levelLight, locatorMatrix,
             headTailLocators, levelClock),
    RY_HOOKS(gChaseServices, chasing, running, human, held, inBoost, startBoost, endAction, setDrive, setSpeedFactor,
             horn, riding, allowHorn, setPair),
    RY_HOOKS(gCounterMinigameServices, drawRow, characterId, slideAngle),
    RY_HOOKS(gGuideServices, hubArea, characterType, createGuide, removeCharacter, firstPlayer, isPlayer, isGuide,
             markWentThroughDoor, groundHeight, findDoor, setDoorOpen, collectLocators, locatorPlace, navigation,
             linkGizmo),
    RY_HOOKS(gHeroPortraitServices, screenState, iconScale, anchor, freePlay, debris, createEmitter, moveEmitter,
             drawSpecial, drawIcon),
    RY_HOOKS(gHomingPartServices, emitTrail, rateCount),
    RY_HOOKS(gSerpentServices, creature, startSplash, actionFrame),
    RY_HOOKS(gTrainServices, find, place, setVisible, setAlpha, camera),
    RY_HOOKS(timedFx, services.createPart, services.playSound),
    // game/items, game/support/SuperCarry*, ItemGlow*, ThrownItems*
    RY_HOOKS(gThrownItemServices, info, createPart, killPart, topHeight, targetPoint, offerToSocket, hitBreakable,
             breakableOfObject, limitLooseItems, goHome, addToCatcher, hasWhip, guardBits, protectedFrom, takeHit,
             dropItems, playSound, bounceNotice, floorHeight, flightNotice, areaPush, drawItem,
             drawNotice),
    RY_HOOKS(gGizItemPersistenceHooks, findItem, createFromType, giveToOwner, setPlacement, hide, afterRestore),
    RY_HOOKS(gItemSlotServices, itemsAllowed, dropItem, startItemAction, showItem, playSound, stopEffect, returnHome,
             resetIdle, noFightingZone, itemPhase, endItemAction),
    RY_HOOKS(gItemTypeLookups, locator, animAction, sample, stringIndex, groundEffect, timedEffect, character,
             boltType, iconScene, namedObject, defaultItem),
    // game/support: pots, detonators, blasts, shock waves, flattening, push spheres, hazard zones; game/gizmos: blow-ups
    RY_HOOKS(gShockWaveServices, ground, startVfx, playerCharacter, hasCollision, takeHit),
    // game/support (spells and casting), game/spells
    RY_HOOKS(gSpellItOptions, hook),
    // game/gizmos: the world gizmos
    RY_HOOKS(gGizmoSignal, findSpecial, specialName, specialMatrix, specialOn, lastGroundProbe, thingLoaded, drawThing,
             drawThingFaded, random, createLevelObject, releaseLevelObject),
    RY_HOOKS(gGizmoLift, findPart, findSpecial, instancePart, releasePart, setVisible, setMatrix, getUserByte,
             setUserByte, setLayer, playSound, playSoundEx, drawPart, drawStrutPiece, platformNode,
             buildLinks),
    // game/hud (bolt charges), game/support (bolts, targets, shooting)
    RY_HOOKS(gShootingServices, shootAnimation, aimAnimation, blendIn, keyFrame, allowsAiming, noShootAction,
             stopAfterFirst, shootsWhileDrawing, enemy, jumpCount, pressedAgain, drawWand, rumble, playSound, disarmOn,
             paused, inBuilder),
    RY_HOOKS(gTargetServices, project, lockable, characters, candidateOk, allTeams, neededSpellMode, inSight),
    RY_HOOKS(gTargetSearch, itemAbilities, boltAim, findGizmoTarget, setCharacterTarget),
    RY_HOOKS(gBoltTargets, ridingSearchVehicle, findBlastTarget, currentAnimation),
    // game/gizmos (character gizmos), game/actions/CharGizmoSteps.cpp
    RY_HOOKS(gSpellItCaster, modeWord, hasAnim, animPlaying, actionAllowsUse, hasItem, selectItem, inSwimZone,
             setAction, cameraBlend, recordHook, checkUseReach, notUsingGizmo, spellItTarget, playerSlot, partPosition,
             engineObject, targetable, project, playerNear),
    RY_HOOKS(gTechnoUser, modeWord, notUsingGizmo, actionAllowsUse, checkUseReach, isPlayer, cameraBlend, gameSound,
             markHintSeen, selectCrank, refuse, animTime, characterAlive, destroyCharacter, detachFromGizmos, moveTo,
             frameTime, walkAnim),
    RY_HOOKS(gGizmoTechno, findCharacter, characterReady, characterPosition, findObject, objectPresent, objectPosition,
             groundHeight, normalAngles, random, operatorPressing, gatherOperators, playSound, findSound, drawPart,
             gameClock, drawUseMarker, playersMayUse, objectContains),
    // game/characters, game/actions, game/chartypes, character files of game/support (round 5)
    RY_HOOKS(gCloakServices, hasCloakItem, hasAnim, animTime, animZSpeed, animCurrent, setAnimNow, inFlaggedZone),
    // Game levels (lead)
    RY_HOOKS(gWorldLoad, loadScene, addScene, removeScene, setSlotState, loadText, configPass, textBlocks,
             builderTerrain, createContainer, destroyContainer, frameworkListeners, containerListeners, createGizmoSys,
             loadGizmoFile, destroyGizmoSys, gizmoLevelStart, gizmoLevelEnd, progressReset,
             progressUnload, menuReset, menuPush, menuCurrentId, bgBusy, postLoadJob, sleepMs, firstPlayer,
             defaultFacing, findLevelAhead, gameTick, frameTime, levelTimerWord, print, prepareFlowTargets,
             resetParticles, loadCutscenes, releaseCutscenes, levelOpening, textPakSize, loadTextPak, releaseTextPak,
             gizmoTextPass, gizmoLevelObjects, gizmoSetupLevel, loadEffects, releaseEffects, loadSets, setsStarted,
             setsEnding, releaseSets, loadSplines, loadSpecialSfx, bindSpecialSfx, releaseSpecialSfx,
             loadLevelAnimation, releaseLevelAnimation, builderLevelRecord, builderFinishLoad, loadFlow, releaseFlow,
             bindComplexGizmos, progressAllocate, progressSave, screenScene, releaseScene),
    // game/actions bolts (z7d).
    RY_HOOKS(gBoltTypeServices, effectListLoaded, findEffect, findPlacedEffect, placedEffectTime, findSample,
             findParticleDef, findAction, findObject, sharedScene, levelScene, areaScene, vehicleScene, builderScene,
             torpedoDefaults),
    // game/actions (vehicles), game/support (walls, pots, minecarts), game/locomote
    RY_HOOKS(gVehicleRoutineServices, turningOrFloating, usesPhysicsVehicle, bodyMatrix, driverPose, setBodyMatrix,
             setPosition),
    RY_HOOKS(gMinecartServices, ridesCarts, segmentFrame, segmentLength, segmentMatrix,
             segmentVisible, locatorMatrix, emitSparks, rumble, playSample, timerValue),
    // game/aiscript, game/characters/AIGame*, the take-over options of game/actions
    RY_HOOKS(gAIGameTakeOvers, begin, release, registerObject, tagTo, canBeTakenOver, moveTo, deactivate),
    // game/actions: character effects, punches, disabled states, transformations; game/characters hits; rule hooks
    RY_HOOKS(gDisabledServices, hasAnim, animLoops, animLength, animPlaying, playAnim, playerControlled, hasPlayerSlot,
             operatedByPlayer, yawLocked, canBeZapped, characters, zapEffects, jumpFree, hopFeedback, random,
             deactivate, reactivate),
    RY_HOOKS(gPunchServices, refused, actionAllows, swimZone, findTarget, objectNoPunch, behindAttack, canPunch,
             attackVoice, blendCamera),
    // game/gizmos: hat machines
    RY_HOOKS(gGizmoHatMachine, instanceWardrobe, findDoor, placeWardrobe, showWardrobe, poseWardrobe, wardrobeTime,
             wardrobeSpeed, groundHeight, playSample, addNamedSound, zoneOf, shadowSwitch, builderPlaying, random,
             clock, drawShadow, drawDoor, drawWardrobe),
    RY_HOOKS(gGizmoHatMachineCharacter, animLength, offer),
    // game/gizmos, game/locomote: gizmo navigation, locomotion and light
    RY_HOOKS(gGizmoSpellIt, createSet, destroySet, objectCount, object, resetObjects, setVisible, finishSet, addObject,
             copyObjects, placeSet, transformObjects, hasAnimation, matrixAtTime, spawnCopy, releaseCopy,
             setObjectVisible, simulate, setObjectMatrix, getObjectMatrix, setLinearVelocity, getLinearVelocity,
             setAngularVelocity, getAngularVelocity, resting, stateQuery, partSphere, casterPresent, targeted,
             playerUsingPart, pushCharactersOut, gameTime, playSound, playSoundHandle, hintSeen, hintDone, spawnReward,
             effect, emitAt, emitAngled, emitVel, wideSpread),
    RY_HOOKS(gGizmoMixerCharacter, builderPlaying, bestIngredient, offer, animTime, markHint, putAwayItems, rumble,
             playSound, worldText),
    // game/support: code entry, combat settings, character combat, character icons (z10a)
    RY_HOOKS(gCodeEntryServices, readInput, playSound, pop, printGlyph, printText, suppressed),
    // hitStrength, contactResult, guard and holdStart are optional: the game installs none.
    RY_HOOKS(gCombatSettings),
    RY_HOOKS(gCharCombatServices, isBusyAction, heldItemAnims, heldClashSound, playEngineSound, hasStrongAttack,
             animFrame, animKeyFrame, walkSpeed, takeHit, animZSpeed, targetRecordPoint,
             kill, characterSound, heldItemMask, zapObjectLoaded, zapAnimMatrix, drawZapObject, groundBelow),
    RY_HOOKS(gCharacterIcons, characterOf, iconSpecial, drawFaded),
    // game/hub, game/levels (hub menus, purchase screen, corridor, duel, level start)
    // gLevelStartHooks.start is optional.
    RY_HOOKS(gAreaPurchaseServices, collectables, areaFlags, requestSave, pulseStudCounter, playSound, playNamedSound),
    RY_HOOKS(gAreaPurchaseMenuServices, readPlayers, menuAccept, areaCount, areaFlags, snapshotPlayers, dismissHint,
             push, pop, resetMenus, browseSound, armTrigger),
    RY_HOOKS(gEpisodeSpecialServices, selectedArea, episodeOfArea, firstAreaLevel, bonusLevel, vehicleCharacters,
             setSelectedLevel, openSelection, startSuperstory, startVehicleBonus, frozen, leaveToHub),
    RY_HOOKS(gHubYearSource, yearSlots, storyComplete),
    RY_HOOKS(gCorridorServices, creature, paintingHit, takeOverId, restore, playSound),
    RY_HOOKS(gDuelServices, findHero, findBoss, freePlay, humanControlled, live, bossPush, sparkLength, beams,
             spark, startCentre, moveCentre, centreAlive, stopCentre, pushAway),
    RY_HOOKS(gLevelStartHooks, startMenu, loadBegin, started, ending, effectsLoaded),
    // game/gizmos, game/locomote, game/specials, game/items (z10g)
    RY_HOOKS(gLocomoteDebugDraw, text, line, arrow, marker, box),
    // game/levels, game/aiscript, game/cutscenes, gameapi/cutscene: cutscenes, scene animation and lights
    RY_HOOKS(gAIMagicLightning, locator, hands, bolt, crackle),
    // game/chartypes: character default actions and icons
    RY_HOOKS(gCharDefaultActionServices, heldItemType, inFlaggedCameraZone),
    RY_HOOKS(gCharIconServices, loadScene, releaseScene, findObject, drawObject, printLetter, drawAtMatrix),
    // game/support: targeting
    // fireQuery, fireFilter, aimStart, afterAcquire and animation are optional.
    RY_HOOKS(gRangedTargeting, shooter),
    // gZorezir's finishHook is optional (null finishes a pop-up at the counter).
    // game/actions: part callbacks and player labels
    RY_HOOKS(gPartCallbackServices, playNamed, spawnEffect),
    RY_HOOKS(gPlayerLabels, drawIcon),
    RY_HOOKS(gPotionServices, areaId, restoreTransformation, recordChoices, prepareChoice, pushMenu, setLoading,
             resetIdle, emit, playerCharacter),
    // game/actions: control swap, take-overs, special moves, hover and horns (z11a)
    // takeOverHook and playerChange (called only while the game enables it) are optional.
    RY_HOOKS(gControlSwapServices, scriptState, chooseRideAnim, cameraBlend, cameraCut),
    RY_HOOKS(gSpecialMoveFileServices, findCharacter, characterCount, definitionFlags, findVariant, variantOf,
             findAction, findItem, findItemAbility, itemAbilities, findSample),
    RY_HOOKS(gTractorBeamServices, beamParticles, playGameSound, playNamed),
    // game/hub, game/levels, game/shop, game/displays, game/pickups (z11g)
    RY_HOOKS(gHubCharacterServices, playerCharacter, dependents),
    RY_HOOKS(gShopLevelSelectServices, fadeLevel, clock),
    // game/characters, game/chartypes, gameapi/ai: characters and AI
    RY_HOOKS(gAimServices, boltCone),
    // gPlayerJoinServices' vetoJoin and joined are optional (the game's veto and join hooks).
    RY_HOOKS(gPlayerJoinServices, joinRequest, tagSwap, sphereCulled, blendCamera, updateSplitView, refreshStatus,
             gotoScriptState, inCutscene, specialLevel),
    // game/gizmos: cauldrons, magic targets, platforms and dig spots (z11e)
    RY_HOOKS(gGizmoMixer, findSpecial, instanceSpecial, releaseSpecial, setVisible, isVisible, setPlaying, setLooping,
             setMatrix, setLayer, playSound, spawnEffect, emitParticles, itemTypeIdByName, itemType,
             createLevelObject, findZone, zoneVisible, cauldronThingLoaded, drawItemModel, changeEffect, drawLit,
             clock, secondClock, cameraRotation, streak, drawSpecial, random),
    RY_HOOKS(gGizmoMagicSettings, callback),
    RY_HOOKS(gGizmoPlatform, findPiece, cloneTop, releaseSpecial, specialSetVisible, specialSetMatrix,
             specialSetSaveMatrix, drawPiece, clearTopFlag19),
    RY_HOOKS(gGizmoDig, createSet, destroySet, addObject, listPieces, moveSet, setState, jumpToEnd, restartSet,
             showSet, setPosition, setBounds, placePiece, drawPiece, groundHeight, zoneOf, zoneShown, findSample,
             playSound, spawnReward, effectParticle, emitAt, startEmitter, emitAngled, playerInGame, random,
             builderLevel, builderMode, builderHeld),
    // gameapi/cutscene, gameapi/editor, gameapi/framework (z11i)
    RY_HOOKS(gCutsceneRenderServices, pushLights, popLights, resourceListed, drawSlotInstance, hasLateObjects,
             isLateObject, objectCount),
    // game/characters, game/chartypes, game/aiscript, gameapi/ai: characters and AI (z12c)
    // takeCarriedObject, startSinkStep, stopItemUse optional: the carried-object bit, the sink step and the item-use
    // stop are not given; a sinking character then drops what it uses and a take-off keeps its item.
    // hasSecondLayer, setSecondLayer optional: the game data's second animation layer is not given; a take-off
    // animates the first layer only.
    // pendingForm, mayLeaveForm, leaveForm, inCameraZone, cameraFollow optional: a potion form's pending swap is not
    // given; a transformed character takes off in the hover animation.
    // findInteractionSlot, startInteraction, refreshSpellWheel optional: the interaction slots and the spell-wheel
    // refresh are not given; the enchanted book shows its prompt and nothing starts.
    // busy, mayPickUpPlant, hasRide, rideControllerKind optional: the plant's pickup bit, the pad lock and the ride
    // record's controller kind are not given; no player gets the plant prompt and only ghosts may pull chains.
    // releaseSecondaryState, emitGlow optional: which secondary state is released and which effect-table entry glows
    // are not given; the release timer ends the recovery, the glow only keeps time.
    RY_HOOKS(gCharacterRules, detach, animation, setAnimation, animLength, centreHeight, transformKind, attributeP,
             isPlayer, attributeW, attributeWByteBit7, holdsItem, player, actionPressed, addText, selectSpell),
    // linkedDefinition, cloakDefinition, createState, hasCloakAttribute optional: the cloak attribute, the cloak
    // object and the linked character's channel are not given; no cloak layer state is made and the cloak step does
    // nothing.
    RY_HOOKS(gCloakLayer, update, evaluate),
    // specialType, specialSwimmer, react, stompTimer optional: the game's special and special-swimmer types, the
    // flattened character's reaction and the stomp timer are not given (no code reads a stomp timer); a flattened
    // character falls flat without a reaction.
    RY_HOOKS(gFlattenServices, secondPlayerActive, slippy, animFlag17, path, footprint, flattenBlocked, hit,
             rumbleSeconds, markHint, drawZipRope),
    // hasFrameOnChannel, startle optional: the animation controller keeps no channels and the startle is not given;
    // a ride keeps the animation it has, a scared character only hears the scare.
    RY_HOOKS(gActionRules, resetBody, startMoveTo, setAnimation, hasAnim, animLength, playSound, mayBeScared,
             mayEmote),
    // steer, refreshSlots, padLimitMode optional: the AI system's steering over the avoidance list and the cameras'
    // pad-limit mode are not given, and no level holds a character slot table (its slot groups are not given); each
    // brain steers itself, pads stay unmasked, no slots are refreshed.
    RY_HOOKS(gAIPassServices, system, updateCharacter, scriptStep, followDistance, followMode),
    // mayOperate optional: the built-in rule decides (a panel that needs the ability refuses a character without it).
    RY_HOOKS(gCharSlotHooks, groundHeight),
    // specialOwner optional: platform bodies are not bound to their carriers, so no special has an owner character; a
    // special is then an obstacle to every brain.
    RY_HOOKS(gAIBrainHooks, hold, specialMovement, height, overrideUpdate, controlTaken, controlFree, lowObstacle,
             bodyOwner, avoidCharacter),
    // createCrate, placePlayer, playerInArea optional: the level's crate model and the builder's player placement are
    // not given, and no spawner has a trigger area; a creature is then never shut in a crate, a flooded player stays
    // put, and trigger-area spawners run as always-on.
    RY_HOOKS(gCharacterDeadServices, spawner, resetBody, spawnEffect, playSound, random16, setSpawnerMode,
             reactivateAtSpawner, runScript, aboveFlood, floodHeight),
    // crateDrop optional: the level's crate model is not given; a spawned creature arrives without a crate.
    RY_HOOKS(gAIGameSpawning),
    // unreachable optional: the game's answer is not given; an unreachable destination is tried again.
    RY_HOOKS(gAIGameMotion, moveTo, follow, evaluate, findSpline, findSplines, startPath, startModeAction,
             eyePosition, canSee, onScreen, spawnerYaw, pieceYaw, stopMove, piecePosition),
    // builderTerrain optional: the builder's terrain per grid cell is not given; the terrain test answers plain
    // ground (4).
    RY_HOOKS(gAIGameServices, inFlaggedZone, findGizmo, charDefOfType, startModeAction, startMoveTo,
             projectToPlayerView, itemName, spawnerName, registerNavigation),
    // partyCount, partySlot, rebuildSwarmGrid optional: no code keeps a party list and the creature-swarm grid
    // rebuild is not given; LastPartyActivate uses its DebugChar names, ReEvaluateKrawlyGrid does nothing.
    RY_HOOKS(gAIGamePlacement, assignPlayerScript, gotoState, respawnFromSpawner, deactivate, activateByName,
             setCoOpState, tagTo, spawnerPlace, moveRiddenVehicle, sockPoint, specialPosition, behindCamera,
             cameraPlace, startMoveTo),
    // tableDrawHook, itemDrawHook, preAttachmentHook and postAttachmentHook are optional.
    // adjustDrawMatrix, drawLabel, placeHeldPartner, setObjectNoZoneCull optional: the actions' extra draw rotations
    // and the text drawer at a world matrix are not given, no code sets the held-partner link, and no level object
    // copy is attached in play (its object services are not installed); characters draw unrotated by those actions,
    // numbered ones without a label.
    RY_HOOKS(gCharacterDrawServices, dropScale, ledgePosition, applyRiderMatrix, testVisible, modelInstance,
             drawInstance, modelBounds, hasLocator, drawGrappleLine, specialMoveFlags, drawingPainting,
             drawObjectAtLocator, drawThing, thingLoaded, effectStartOrMove, effectRelease, playSound,
             surfaceTakesNoShadow, specialMoveLocator, drawSpecial, applyLighting, grappleHasRope, drawRing),
    // launch, inGameList, difficultyStep optional: the launch routine, the game's registration lists and the two
    // configured kill steps of the adaptive difficulty are not given; a hit then launches no one, no victim counts as
    // listed, kills leave the difficulty meter alone.
    RY_HOOKS(gCharacterHitServices, scriptMessage, playSound, rumble, random16, hasAnim, animLength, dropItem,
             boltHurtAnimation, beginAnimation, isEvil, dropBuildItem, endSpellAction, cameraJolt, spillStuds,
             rollHeart, spawnValue, releaseTakeOver),
    // blockerEntity, hasCarryLocator optional: platform bodies are not bound to their carriers, so no character has a
    // blocker body and neither is reached.
    RY_HOOKS(gCharacterContactServices, bumpSolver, bumpPair, isPushKnock),
    // bodyOfInstance optional: no map from a scene instance to its physics body is given; platforms show and follow
    // their carriers but give no blocker body.
    RY_HOOKS(gCharPlatformServices, findSpecial, specialMatrix, specialInstance, setVisible, markMoved, clockElapsed),
    // groundLocator, stanceBits optional: the keywords of the two ground-point locators and the record word of the
    // stance bits are not given; ground points sit under the position, and stance bit 27 and the beast's stance never
    // count.
    RY_HOOKS(gCharPredicateServices, hasKeyword, punchChance, guardBits, statusBits2, waterSurface, hasAnim,
             technoOperator, typeMinY, airGravity),
    // customiserRuns, hookUpCustomiser optional: the customiser's hook-up of a loaded record is not given; a loaded
    // customisable character keeps the look of its definition.
    RY_HOOKS(gCharLoadServices, definitionRequest, resolvedDefinition, applyCustomRecord, holdAnimSet,
             releaseAnimSet, useAnimSet, loadModels, animSetContext, releaseDefinition),
    // moveHoldFlag, startUse optional: the use start of a held target and the groundskeeper's item hold flag are not
    // given; a long hold on a target starts no use.
    RY_HOOKS(gHoldServices),
    // holdsAirAttackItem, itemHookUsesAction optional: item types carry no air-attack animation and the game's item
    // hook record is not given; the special button starts no item air attack.
    RY_HOOKS(gJumpServices, animTime, animZSpeed, animKeyFrame, animFrame, isFallLanding, setAnimNow, breakoutState,
             value, playSound, playJumpSfx, playMoveSfx, waterSplash, rumble, rumbleFrames, rumbleAllPlayers,
             cameraJolt, cameraBlend, builderPlay, builderJumpCeiling, inSwimZone, inNoFallAnimZone,
             contactSurfaceFlags, groundSurfaceFlags, groundSurfaceRow, waterFlag, levelFlags, groundHeight,
             dropCarriedItem, stopLightBeam, detachFromGizmos, resetActionState, cancelFlaggedAction, releaseTechno,
             findAttackTarget, meleeContact, startAttackHit, startHold, startShot, emitDust, updateSafeGround,
             altAbilityMask, backpackTest),
    // startHook and endHook are optional.
    // immune, protectiveObject optional: the character record keeps no phobia-immune ability byte and no
    // protective-object field (no code sets either); only the cheat and builder play make a character fearless.
    RY_HOOKS(gPhobiaServices, abilities, builderPlay, detach, playSound, moveSpeed),
    // levelNoStreaming optional: the level records keep no no-streaming flag; every level streams types.
    RY_HOOKS(gCharTypeStreamServices, loadType, isLoaded, loadedCount, markFlag, testFlag, dependents, loadIcons,
             rebuildTables, randomCandidate, typeCount, currentMenu, menuInFixedSet, playersCentreKnown),
    // releaseTrail optional: the game keeps no player trail emitters of the vehicle areas; there is nothing to
    // release.
    RY_HOOKS(gCharacterDeathServices, clearBoltTarget, spawnEffect, releaseItems, breakLayers, playSound,
             endTempChange, rumble, resetCamera, payStuds, dropItem, recreateBody, spawnMovingEffect),
    // bindGizmos optional: the gizmo types have no level-script hook to bind; level scripts run without gizmo
    // bindings.
    RY_HOOKS(gLevelScriptServices, findScript, assign, update, clearPathControllers, areaCount, area, occupants),
    // magneticGround optional: no routine says which ground is magnetic; footsteps take the ground's own sound.
    RY_HOOKS(gCharacterSoundHooks, animationFlags),
    // kindOf optional: nothing in play asks CharacterKind_GetSetting; its settings keep their defaults.
    RY_HOOKS(characterKindSettings),
    // services.refreshLevelSounds optional: the refresh of the level's sound set is not given; a slot's characters
    // play the sounds already loaded.
    RY_HOOKS(gCharSlotPool, services.loadCharacter, services.iconAvailable, services.loadIconScene,
             services.releaseScene, services.inLevel, services.loadedInLevel, services.frameCounter),
    // greetable optional: the interaction byte, the greet-block bit and the greet-exclusion flag it reads are not
    // given; every live, reachable character may be greeted.
    RY_HOOKS(gSocialServices, hasAnim, animCurrent, stickMoved, breakoutState, cameraPoint, mayGreet, notUsingGizmo,
             random),
    // attachedPasses optional: the attached object's own test is not named; a path edge that asks for it stays
    // closed.
    RY_HOOKS(gAIPathSourceReaders, find, state, magicPassable),
    // moverVelocity, overheadSurface, rideNearestMover, useRecordFlags optional: the use record keeps no flag byte,
    // the character record no overhead surface type, and the nearest moving-object query and its velocity are not
    // given; a hang then holds while its contacts last, magnet hangs play the plain hang, and a hanging character
    // rides no mover.
    RY_HOOKS(gHangServices, surfaceFlagByte, surfaceFlagWord, abilityFlags, specialGrab, findGround, gripPoint,
             letGo),
    // createFormation optional: the formation group's respawn flag is not given and the dead-character update holds a
    // group's members until it is set; without a group a spawner's creatures stand in their columns and respawn one
    // by one.
    RY_HOOKS(gAISpawnerServices, count, get, assignScript, gotoState, inState, flagWord, killCharacter),
    // layerHook, typeHook, resetHook, progressSwitch, postSwitchHook and levelChangeStartPoint are optional.
    // belowKillHeight, canKeepSliding, carryRate, magnetWalk optional: the builder's fall-out test, the slide test,
    // the carry rate and the magnet walk's test are not given; a player then dies by the death test alone, a slide
    // ends at a type change, carrying plays at rate 1, a climb keeps its pace.
    // heartEffectStart, worldTextAdd optional: the HUD heart effect is not given; without it lost hearts show on the
    // panel alone.
    // ignoresSurface, lastHitLooseObject optional: no routine is given for the surfaces a character ignores or the
    // cast's loose object; awkward shapes then react to every hit.
    // emitWaterFx, playContactSound optional: the water effect emitter is not given; surface particles then show and
    // sound nothing.
    // inSafeVolume, shrinkActive, markSwitchHint, startHeight, wheelSpeed optional: the level's safe volume, the
    // shrink and magnet extras, the switch hint's id, the start height probe and the driven vehicle's wheel speed are
    // not given; without them every place is safe, nothing shrinks, no hint is marked, a vehicle starts where it is
    // placed and animates by its own speed.
    // release.clearTakeOverMarks, setBlockerBodyEnabled optional: no code sets take-over marks, and no blocker-body
    // hand-over to the physics world is given; a detach then leaves no marks and blocker bodies stay in the world.
    // setUpType, zoneCameraValue optional: the game's per-type set-up and the camera zone's value are not given; a
    // type change then ends at the reset, the zone value stays 0.
    // drawItems optional: the draw pass draws a character's held items itself.
    // actionFrameUpdate optional: the skipped frame's bookkeeping routines are not given (the whole action update
    // would count the skipped time twice); a throttled character coasts between its updates.
    // bodyBusy optional: the physics library exposes neither the body's busy bit nor its active-contact state; a body
    // then never holds off throttling.
    RY_HOOKS(gCharacterServices, releaseCharInst, destroyObject, removeCustomiser, hasLocator, hasAnim, extraIsOn,
             extrasMaskFlags, rumblePlayer, rumbleAll, playerFlagHook, spawnEffect, typeIsAvailable,
             defaultCameraPosition, player2Active, findRecord, nextRecord, createCharInst, animInfo,
             defaultLayerMask, materialMap, setMaterial, clearAttachments, attachDef, addAttachment,
             setDefaultActions, animUpdate, giveDefaultItems, giveItem, assignScript, endTempChange,
             spawnChangeEffect, allocPad, sampleLighting, doorTypeIndex, playSound, screenFadeLevel, cameraBlend,
             preSwitchHook, selectItem, typeIsPlaced, placeArrivals, zoneInView, currentMenu, actionUpdate,
             cameraBlendState, moverMatrix, rateCount, referenceSpeed, sceneZoneAt, plainPlay, padTimers,
             canUseDoors, testDoors, framePhase, gameClock, secondClock, showMarker, tryTag, evaluatePose,
             vehicleRiderMatrix, actionHoverHeight, grapplePoint, pushingBlock, buildRate, digRate,
             gameObjectAccepts, release.stopLocomote, release.detachHook, release.specialMoveTryPair,
             release.releaseTeleport, release.releaseSwitch, release.releasePullChain, release.releaseSecurityDoor,
             release.releaseHatMachine, release.endCloak),
};

// Tables that still hold empty entries after the start-up: a debug build
// names them with the rest, and each leaves this list for the one above once
// its last entry is filled.
const HookTable kUnfilledHookTables[] = {
    RY_HOOKS(gThrownDetonatorServices, bodyLoaded, useSpecial, buttonPressed, hasAnim, animTime, keyFrame,
             restartAnim, throwLocator, castRay, lob, createPart, killPart, findOwned, rumble, ground, water,
             playSample, playSound, bounceEffect, superDetonators, frame, drawObject, objectLoaded),
    RY_HOOKS(gWaterServices, floatAnimHook, jumpOutHook, steeringInput, isWater, typeMaxY, levelFlags, playTime,
             removed, rideDives, furtherPaddling, splash, effect, endSpellAction, rumbleHit, shorePoint),
    RY_HOOKS(gTargetObjectServices, position, aimPoint, hitPoint, stateByte, flags, gizmoId, engineObject, ownsObject,
             rayReaches, aimLocator, zoneVisible, castRay, rumble),
    RY_HOOKS(gTitles, findObject, musicStep, gameMode, fade, setCutsceneSpeed, setPendingFlags, musicRemaining,
             clearMusicRequest),
    // mayChoose, selectionMade, wheelClosed and wheelIdle are optional.
    RY_HOOKS(gChooseServices, text, chooseHeld, holdTimer, clearShortPress, hasAnim, animPlaying, setAnim,
             inFlaggedZone, useAllows, detach, playSound, rumble, player, findObject, drawObject, drawText),
    RY_HOOKS(gSpellPoints, callback),
    RY_HOOKS(gMagicTargetFacts, standingObjectId),
    RY_HOOKS(gExitPageServices, cutscenePlaying, coverLevel, continuePressed, settingsMusicVolume, setMusicVolume,
             resetMusic, destroySounds, releaseSoundBank, playSound, loadingWork, changeLevel),
    RY_HOOKS(gWallServices, surfaceFlags, canHangOnSurface, keepsFacing, cameraBlend, pushGuidePath,
             animZSpeed, clearGuidePath, worldFrozen, builderMode, isGrounded, setControlMode,
             needsPushAnim, canWallJump, playActionSfx, markPushHint, teamSide, pushblockTryStart, findPushedObstacle,
             obstacleNeedsHelper, pushPermission, obstacleLocked, obstacleTrack, obstaclePush, obstacleMoving,
             nearestObstacle, findPushGuidePath, cameraShake, rumbleFrames, rumble, animTime, animKeyFrame,
             animPlaying, setAnimNow, builderWallStart, builderWallStep),
    RY_HOOKS(gGameMusicHooks, builderLists, calmStart, cutsceneMusic),
    RY_HOOKS(gLevitationDrop, animation, dropped, setDropped, waterPush),
    RY_HOOKS(gCastSteps, queueAnimation, recastFlag, recast),
    RY_HOOKS(gPickServices, characters, characterQualifies, chestPoint, candidates, projectPoints, aimPoint,
             abilities, grantsLessonKinds, viewClass, lessonTarget, plainMagicOnly),
    RY_HOOKS(gTargetLists, listOf, currentTarget, handBack),
    RY_HOOKS(gWorldMapServices, levels, listedGroup, builderSetOf, builderSetsLoaded, builderSetTheme, themeName),
    RY_HOOKS(gUseTargetServices, gizmoFlags, kindUsable, point, spellItListed, spellItState, fadeLevel, cameraOverride,
             drawMarker),
    RY_HOOKS(gWandLight, canLightUp, hasAnim, animTime, animZSpeed, animPlaying, breakout, setAnimNow, inFlaggedZone,
             wand, takeOutWand, wandPoint, selectWand, markWand, cameraView, playSound, rumble, rumbleFrames,
             jumpSound, landSound, startMuzzle, elapsed),
    RY_HOOKS(gGridServices, coverLevel, dimAll, drawIcon),
    RY_HOOKS(gPortraitServices, createModel, releaseModel, advanceModel, createTexture, releaseTexture, drawModel,
             headOf, settingsOf, partMaskOf, placeTexture, drawMask),
    RY_HOOKS(gHazardZoneServices, setupQuery, inKillZone, forced),
    RY_HOOKS(gSpellServices, entrySlot, entryBolt, entryForBit, abilities, hasAnim, animLength,
             forcedBolt, itemAbilities, freezeAt, castButtonState, creatureForm, targetRole,
             magicVulnerable, protectedServant, boltType),
    RY_HOOKS(gBoltReactions, boltProof, jinxFlags, frozen, holdsDisarmable, transformed, hitCounts, alwaysHit,
             heldByPlant, inProtectedState, rememberSource, knock),
    RY_HOOKS(gHintHooks, overlayLevel, panelLevel),
    RY_HOOKS(gSpellModes, pendingForm, formTimer, swapButtons, swapForm, swapBack, refreshWheel, abilities,
             mayCastLift, findLiftable, lift, endEffect, startEffect, endFormAtOnce,
             returnToStored, tellCamera, releaseInteractions, setAborted, restoreRide),
    RY_HOOKS(gCauldronServices, frameTime, widescreen, quickLevel, defaultLighting, drawGlow),
    RY_HOOKS(gDetonatorServices, world, drawObject, objectLoaded, frameCounter, playSound, groundHeight,
             detonatorType, hasAnim, animTime, keyFrame, restartAnim, noTurning, actionAllowsUse, builderPlay,
             extraOn, typeLoaded, createCharacter, killCharacter, nearestPath, markPlaced, houseTarget, gridInsert,
             gridRemove, gridUpdate, spawnEffect, levelEffect, rumbleAll, cameraShake, project, areaPush, wallProbe,
             buttonHeld, buttonPressed),
    RY_HOOKS(gCrests, pushStatusScreen, zorezirObject, characterIcon),
    RY_HOOKS(gLevelRules, applyShopSpells),
    RY_HOOKS(gStatusScreen, resetSelection, open, update, draw),
    RY_HOOKS(gPotRules, creatureForm, untouchable, attributeR, listFlags, heightOffset, animEnded, hasAnimation,
             animFrames, exitFrame, startAction, queueAction, teleport, setCarried, detachFromGizmos, onScreen,
             hitFlag, setHidden, create, killed, setState, setPaused, setStopped, stopSet, playSet, jumpToEnd,
             objectsMode, setSpeed, setScale, destroy, wardrobeHeight, playNamed, effectAt, player, playerColour,
             castStage, releaseAtPoint, highlight, registerBuilder, nearestObstacle,
             averagePosition, clock, drawMarker),
    RY_HOOKS(gCreatedSpells, wheelEntries, setUpWheel),
    RY_HOOKS(gItemGlow, stopEffects, moveToWandTip, drawHalo, cameraRotation, clock, drawingAllowed, ownerPlaced,
             playerUses, ownerUsedByPlayer, ownerLightLevel, inCutscene, locatorMatrix, addLight, startOrMoveEffect),
    RY_HOOKS(gGameHookState, activeDisplay, areaHistoryCurrent, worldMapBaseShown),
    RY_HOOKS(gSparkServices, moverCount, mover, pathPoint, cast, emit, bodySparks, rumble, specialSurfaces, player,
             random),
    RY_HOOKS(gAimCursorServices, stick, project, clockFraction, clockTime, addText, spriteLoaded, drawSprite,
             printText, playSound),
    RY_HOOKS(gZorezirServices, loadScene, findSpecial, matrixOf, releaseScene, characterLoaded, drawSpecial,
             printText, clock, playSound, currentKitIcon, cameraYaw, spawnEffect, playSoundAt, countPiece,
             finishCount, rumble, jolt, bonusFinished, allKits),
    RY_HOOKS(gFreezeServices, noFreezeExtra, rideBlocks, freezeBlockWord, freshPress, markHint, takeHit, shatter,
             spawnStuds, releaseTakeOver, emit, worldMatrix, startEffect, drawHalf),
    RY_HOOKS(gBlastServices, characters, playerCharacter, ghost, detonatorType, lacksDetonatorAbility,
             specialStatus, invulnerable, takeHit, shieldHit, breakablesInArea,
             partsInBox, rumblePad, rumbleAll, cameraJolt, cameraJoltSmall, cameraShake, spawnEffect, levelEffect,
             emitAngled, playSound),
    RY_HOOKS(gPieceServices, pieces, createPart, killPart, typeFlag2000, drawAttached, hitCharacters, playSound,
             grabbed),
    RY_HOOKS(gRideSeatServices, targetListHolds, targetListEmpty, firstOutput, animState, setPaused, restart, arm,
             setDrive, inArea, seatMatrix, markHint, playSound, rumble, shake, prompt, bodyHeight),
    RY_HOOKS(gSpellUse, spellCooldown),
    RY_HOOKS(gLevelSetServices, gameLoading, builderTheme, createContainer, destroyContainer, loadScene, releaseScene,
             loadAnimations, releaseAnimations, loadEffects, releaseEffects, suspendEffects, addSceneSlot,
             removeSceneSlot, setSlotWorld, loadEditorData, releaseEditorData, loadGizmos, releaseGizmos,
             loadProgress, registerWithBuilder, updateTexAnims, bindItemTypes, findSpecial, findGizmo),
    RY_HOOKS(gBuilderWallServices, setWallPush, blockedIcon),
    RY_HOOKS(gRangedServices, project, characters, screenTargetable, objectCandidates, cameraPoint, headHeight,
             aimHeight, flatAim, stateBit20, takeOverShoots, boltType, boltRange, aimOrigin, findInCone,
             levelObjectTarget, stickCentred, inFlaggedZone, hasAnim, animLength, hitKeyFrame, restartAnim,
             facingLocked),
    RY_HOOKS(gEnteredCodes, text, applyBoughtSpells, refreshSpellWheel),
    RY_HOOKS(gTargetSpells, fullCharacter, protectedForm, removePrompt, setHoldGlow),
    RY_HOOKS(gTargetIcons, previousSlot),
    RY_HOOKS(gCastButtons, pressed, wheelEntries, useLocked, holding, inLightLessonStage5, playHoldAnimation),
    // mayCarry is optional.
    RY_HOOKS(gSuperCarryServices, handLocators, hasLocator, levitateCarry, noItemSystem, turnRate, hasAnim,
             animTime, keyFrame, keyFrameTime, frameCounter, resetAnim, animZSpeed, runSpeed, airGravity, typeFlags,
             inSwimZone, castRay, groundHeight, surfaceFlags, terrainFlags, itemCount, itemAt, areaPush,
             characterCount, characterAt, standingOrLightBeam, playerCharacter, barrelTakes, selectBestItem,
             freeHands, setSpecialMatrix, returnHome, playTypeEffects, setActive, drawScene, drawMirrored, drawGlow,
             clock, findSocket, socketPoint, offerToSocket, markUsed, spawnEffect, atDoorSocket, waitingFor,
             actionAllowsUse, findTarget, inReach, takeHit, setControlMode, detachFromGizmos, hintSeen, rumble,
             playSfx, characterSfx, jolt, random, createPart, killPart, partShown),
    
    RY_HOOKS(gPartBoltServices, ghosted, team, flies, boltImmune, busy, blocks, stunValue, playable, deflectTarget,
             specialHit, killBolt, cameraJolt, resetStates, takeHit, shieldHit, rumble, push, createPart, created,
             shieldAnimation, playDeflectAnimation, countDeflection),
    RY_HOOKS(gPushSphereServices, sphere, matrix, engineObject, geometry),
    RY_HOOKS(gGameRewards, goldBricksComplete),
    RY_HOOKS(gLeavePageServices, builderLeaveBlocked, builderMode, builderKeep, inBuilderHubLevel, freePlay,
             attractOrKiosk, nextLevelHandle, currentLevel, levelFlags, levelFlags2, levelName, recordReturnPoint,
             savePersistent, detachPerLevelRecords, clearPerLevelWords, resumeFlag, clearResumeMarker, exitHookLevel,
             clearAreaBuilderByte, changeLevel, inBoardHubLevel, saveQuery, statusMode, prepareSave, requestSave,
             levelCompleted, returnToArrivalName, returnToLevelName, firstSpecialLevel, presetCharacter,
             setPresetLeave, presetLevel, applyVaultArrival, lastPlayedLevel, setDoorLevelName, defaultHubLevel,
             areaKind7Destination, hubOfLevel, recordArrivalCharacters, hubReturnLevel, statusNameSlot, attractMode,
             builderQuitTitle, builderQuitMessage, areaFlags, areaTypeText, inHubArea, clock),
    RY_HOOKS(gAreaLoadServices, presetCharacters, lastPlayedLevel, quickLoad, post, busy, musicLevel, setMusicLevel,
             startMapMusic, stopMapMusic, destroySounds, pushContext, prepareAreaData, loadScene,
             addScene, loadSets, broadcastGizmos, setLoadMode, loadCharacters, loadCharacterScenes,
             chosenCharacters, loadHubExtras, splitForLevel, claimRegion, startLevel, areaName, printText,
             resetPlayState, setHubPosition),
    RY_HOOKS(gLessonServices, rebuildWheels, selectFirstFriendSlot, showHubMessage),
    RY_HOOKS(gNoticePageServices, drawNotice, requestSave, resume, setStickLook),
    RY_HOOKS(gPausePageServices, attractOrKiosk, builderPlaysHere, builderBuildsHere, builderBusy, builderRefuses,
             levelRedirect, playerControlled, dropOutBlocked, leaveBlocked, resume, builderPlay, dropOutPausingPlayer,
             builderTakeBack, levelFlags, levelFlags2, areaFlags, freePlay, presetCharacter, specialArea, doorWebArea,
             areaTypeText, builderText),
    RY_HOOKS(gFrontEndEventServices, menuFlow, setRestrictedEntry, menuRestricted,
             currentLevelIndex, updateSkinCamera, restoreSavedTables, displaySetting, setDisplayFlag, applyGameRules,
             inSpecialLevel, returnToSpecialLevel, closeMenuFlow, gameMode),
    RY_HOOKS(gCreditsServices, printBox, beginSecondaryFont, endSecondaryFont, gameText, chapterTitle, playSound,
             coverLevel, cutscenePlaying, skipPressed, systemMenuActive, musicSetting, setMusicVolume, stopMusic,
             requestNextLevel, completion, currentLevelIsStatus, resetStatusCounters),
    RY_HOOKS(gMenuInputSources, worldLoaded, paused, firstPadPressed, menuHold, inFirstSpecialLevel, shopLevelSelect,
             setMenuInputMode, readWords, transitionLevel, nextLevel, pendingFlag, builderPause, inBoardHubLevel,
             areaTimer, frameTime, playSound, resume),
    RY_HOOKS(gLevelSoundReaders, fallOff, sampleOverride, groupOverride, sampleUngroup, sampleDisable),
    // titleHook is optional.
    RY_HOOKS(gFrontEndTitleServices, topMenuId, frontEndClock, loadSecondScene, languageName, bankPendingStuds,
             drawFaded, transition, clearSceneSlotBits, stopMusic, creditsRedirect),
    RY_HOOKS(gAreaCharacterServices, freePlayUnlocked, collectionBits, collectionCharacter, satisfiesBit, recordByte,
             hasModelWords, isAvailable, slotCharacter, freePlayList),
    RY_HOOKS(gCustomiserServices, findDefinition, getMaterial, setMaterial, getAttachment, setAttachment, getMask,
             setMask, hasCape, refreshModels, isCollected, isAvailable, itemIdByName, player, partyType, partyStart,
             create, changeType, findByType, swapControl, nearestPartyMember, hasStateFlag, mayReenter,
             attachedToKind16, setFrozen, setCustomiserFlag, clearStateWord, setSupport, support, setAnimationId,
             registryAdd, registryRemove, setCollisionLayer, removeBody, addBody, cameraFocus, viewOf, carriesItem,
             equipBestItem, itemAnimation, findSpecial, getInstance, releaseInstance, setMatrix, setEngineMatrix,
             setAlpha, position, bodyVelocity, hasBody, addForce, refreshEngineObject, setGroupBits, padCorners,
             findSpline, playSound, text, pushMenu, menuTopId, setMessage, random, randomWord, clock, timer, isSplit,
             drawnView, cameraPosition, cameraRotation, worldText, marker),
    RY_HOOKS(gMenuPageServices, storedSettings, applySettings, saveEngineSettings, builtInSettingsPages, pageBelow,
             push, pop, confirmQuestion, saveDeviceReady, saveAllowed, requestSave, saveBusy, transitionBusy,
             destinationLevel, setNextLevel, coverWithTransition, selectLanguage, playNamed, markCompleted,
             currentPage, runDoor, readInput),
    // pairing is optional.
    RY_HOOKS(gLevelEndServices, startCutscene, doorTravel, playerCharacter, finishSpecialRun,
             refreshLevelEntry, releaseHeld, resetItems, areaProgressByte, releaseActiveCharacters, resetAreaSystems,
             resetPhysicsQueries, releaseFrameworkResources, holdFlag, firstLevelName,
             setAreaFirstLevelName),
    RY_HOOKS(gShopPageServices, shop, playerControlled, drawPlayerIcon, textHidden, playSound, refreshProgress,
             hidePanelCounters, prepareSave, requestSave, showHud, shopComputerEngaged, clearSpotTable),
    RY_HOOKS(gPlayerHudServices, gameState, wideLayout, project, builderHandles, clock, studMultiplier, wheelOpen,
             wheelAngle, drawSlot, drawSpell),
    RY_HOOKS(gWorldTextServices, viewCount, currentView, viewData, project, cameraRight, facing, viewPlayer, paused,
             print, drawObject, playSound, rumbleAll, cameraShake, clockFraction, narrowLayout),
    RY_HOOKS(gStatusPageServices, playSound, playNamed, bankStuds, showPrompt, demo, startFade, fadeLevel,
             chooseNextLevel, pressed, drawIcon, screenFade, saveGame, takeLesson, popMenus, requestSave, menuBusy,
             goldBricks, goldBrickCounter, levelKits, areaKits, storeKits, takeUnlock, markUnlocked, rebuildWheels,
             recomputeSpells, closingOptions),
    RY_HOOKS(gPanelServices, printAlpha, printBox, drawIcon, iconValid, drawSlotIcon, prepareSlot, drawSpecial,
             specialValid, coverLevel, padConnected, pushPad, popPad, gameText, iconRowMode,
             specialLevel, ridingForbidden, heartsOf),
    RY_HOOKS(gStatusGame, results, goldBricks, recountCollection, pressed, vibrate, drawPlayerIcon, drawAwardIcon,
             clock, playSound, fadeMusic, returnToFirstSpecial, closeWindow, quitOption, transitionRunning,
             levelLoaded, nextLevel, loadLevel),
    RY_HOOKS(gStatusPieceServices, studObject, startEffect, collectSound, drawPiece),
    RY_HOOKS(gBoltServices, candidates, boltType, boltInFlight, launch, endBolt, pathBlocked, casterOf, burst, trail,
             deflectBurst, playSound, rumble, markHintSeen, refillExtraOn, players, addMarker, spawnPickup,
             drawCharge, hitTarget, cameraJolt, objectValid, drawObject),
    RY_HOOKS(gStatusConfig, begin, pagesWordA, preBegin, iconDraw, levelHook, extraPages),
    // gCutsceneGameHooks: start, restore, actorType and boundActorType are all optional.
    RY_HOOKS(gFrameFxServices, splitScreenShown, oneView, captureFrame, clearView),
    RY_HOOKS(gFreezeQueries, specialLevel, secondFieldHoldsSecondSpecial, areaFlag1, levelFlag24, statusScreenMode,
             frontEndMenuOpen, menuFrameCounter),
    RY_HOOKS(gLevelMapServices, findPin, setPinVisible, findPath, levelSelectCategory,
             currentMenu, freePlay, gameMode, hasShop, areaUnlocked, pinToDisplay, startCameraBlend, releasePlayers,
             showYearButton, areaHasCompletedLevel, drawPin, drawGlow, playerCharacter, playerControlled, drawIcon,
             drawPrompts),
    RY_HOOKS(gHubMenuServices, playSound, menuBelow, pop, push, transitionCovers, areaFlags, storyCompleted,
             levelDone, challengeMode, firstTutorialStepSet, tutorialOffered, firstClearTutorialStep, setNextLevel,
             freePlay, introductionLevel, setContinueLevel, clearTakeOverBlock, startCoverTransition, tutorialLevel,
             selectedLevel, setSelectedLevel, setBuilderPlayMode, leaveBuilderDoor, levelChangePending, mapStoryLevel,
             launchStory, switchMapOff),
    RY_HOOKS(gStatusCounterSources, requiredCount),
    RY_HOOKS(gHubLevelServices, createWatcher, evaluateWatchers, updateWatchers, markHubVisited, setMessage,
             resolveDoorLists, findConveyor, findFountain, runScript, vaultBankStart, setAfterReturnHook,
             clearLevelLaunch, findPlaceholders, placePlaceholders, topMenu,
             menuBelowTop, anyMenuOpen, systemMenuActive, pushMenu, dismissHint, hidePanelCounters,
             showCounters, playersInZone, isStartHubLevel, nearestEpisode, episodeStoryAreas, hasShop, shopBrowsing,
             shopTick, selectCategory, noticeMenu, setNoticeNumber, freePlay, levelLaunch,
             arrivedFromCutscene, chosenEpisode, chosenArea, transitionRunning, nearLevelDoor,
             clock, frameTime, drawHud, setTargetLevel, playSound, characterStateUpdate),
    RY_HOOKS(gHubLabelSources, have, requirement, announcedBits),
    RY_HOOKS(gHubHudSources, rescuesPerMode, bonusAreasCount, episodeChallengesCount, goldBrickTotal,
             widescreen, characterIconScale, goldBricksHeld, tokenCount, episodeBestTime, episodeHighScore,
             episodeChallengeDone, characterAvailable, looseAreasText, characterName, buildItBricks, topMenu,
             drawShopHud, drawBar, drawAreaIconRow, areaPanelHook, drawCharacterIcon, frameTime),
    RY_HOOKS(gCharSelectServices, playSound, jolt, available, leave, allReady, random, ordinaryArea, resetMenus,
             startLevel, areaStartFlag, startFreePlay, playerCharacter, playerPresent),
    RY_HOOKS(gHubPanelDraw, print, drawIcon, drawRings, clock),
    // game/vehicles, game/builder, game/support/BuilderWalls, gameapi
    RY_HOOKS(gSpecialAnim, sceneRate, animation, runEventTrack),
    RY_HOOKS(clockSettings, tell),
    RY_HOOKS(gGameFrontendHooks, openControllerPrompt, skinningEnabled, showScenes),
    // bindHook, findGameEntry and resolveReference are optional.
    RY_HOOKS(gCutsceneBindServices, findSpecial, findParticleType, findCharacter, findSetupRecord),
    RY_HOOKS(gSceneAnimNodeServices, sampleTransform, stepVisibility, isValid, setVisible, draw, drawFaded,
             previousMatrixMode, evalEffects, freeEffectsStatic),
    // cutSceneHooks: setActorMatrix, setActorVisible and playerReset are optional.
    RY_HOOKS(cutScenePlayback, stop, soundTrackReset, instanceReset),
    RY_HOOKS(gSceneAnimHooks, evaluate, releaseSlot),
    RY_HOOKS(gVehicleServices, loadScene, stopVoice, takeHit, killed, ejectRiders, outsideBoundary, insideKeepOut,
             playSound, rumbleHit, vehicleCombat, noDamage, suppressWreckEffects, playerPosition, pulse, globalSpecial,
             gameMode, findSpecial, definitionVehicleFlags, firstPlayer, markSoundUsed, startEmitter,
             moveEmitter, releaseEmitter, inSpecialMove, readPad, playVoice, markEngineSoundUsed, soundSetEntry,
             vehicleSounds, typeSound, levelFlags, extraOn, emitParticles, startTimedEffect, startEmitterScaled,
             burstParticles, drawPart, throwItem, randomFloat, paddles, throwRiderOff, floorHeight, spawnPickups,
             definitionNotDrivable),
    RY_HOOKS(gBuilderPlayerServices, playSound, rumble, jolt, blendCamera, random, projectToView, menuPoint, animId,
             hasAnim, animLoops, animTime, animZSpeed, currentAnim, setAnim, speeds, stickMagnitude, resetControlFlags,
             yawLocked, cannotSave, createCharacter, characterHeightOffset, aiObjectByName, configureCreature, itemType,
             iconName, itemFallback, clampToWalls, startPointSnap, tutorialChecks, characterClass, builderTool,
             templateEntries, pieceCount, displayName, actionAllowsUse, padPressed, playerCharacter, restHeight,
             checkFit, insideTerrain, refreshPiece, markersOff, keyFrameTime, animHasFrame, createSocket, socketLinked,
             characterFlags, menuPieces, characterAvailable, finishRaceRoute, pointingStep, screenPoint, padHeld,
             autoCommit, buildFromBlock, systemMenuActive, saveDeviceReady, holdPrompt, startTestPlay, pieceMarker,
             supportPass, takeSnapshot, padActive, loading, surfaceRequests, specialCounts, updateGates, playRunUpdate,
             drawStartPoints, castSphere, groundFocus, drawBeam, drawFootprint, drawGhost, projectWorld, printLabel,
             itemIndexByName),
    RY_HOOKS(gBuilderGridServices, drawIcon, drawCharacter, drawStudIcon),
    // levels, hud, front-end, hub, shop, displays, cutscenes, camera, transitions, gameanim, game-level support
    RY_HOOKS(gLevelServices, findGizmo, gizmoPosition, uncountGizmo, playersCentre, fallbackPosition, showCounter,
             startPickupEffect, playGameSfx,
             charLinkGroupByte, preScanCharLists, findNamedPosition, findNamedObject,
             objectForMatrix, guiLoadFrontEnd, alternativesEnabled),
    // game/gizmos, game/pickups, game/items, game/specials, game/spells
    RY_HOOKS(gGizmoObstacle, findSample, itemTypeByName, itemTypeName, playState, wideStudSpread, play, oneWay,
             stopAndSettle, jumpToEnd, playedFrames, resetToStart, studCounter, builderPair, characters,
             playerHasFirstAbility, playerCharacter, blowUp, boltBody, findDestroyable, setState, inPlayList,
             updateState, bounds, showObjects, findCharacter, findSpecial, playSound, sampleFlag, shakeCamera,
             spawnStuds, frameCounter, gameUpdate, gameDraw, drawMirrored, zoneVisible, createSet,
             copySet, releaseSet, specialPosition, cameraTarget, frameRange, moveToFrame, markHint, bodyId, findZone,
             averagePosition, builderCamera, sweepBolt, deflectBolt, rumbleAndJolt, characterCentre,
             builderFill, builderSelected, builderPlayQuery, builderStage, playerFillAbility, holdingSocket,
             designatedLevel, addObject, started),
    // gGizmoObstacle's boltHitCallback and drawStudIcon are optional.
    RY_HOOKS(gGizmoObstacle, setObjectsMode, setRenderFlag, playSpeed, startsHidden, project, printText,
             clock, averageAtFrame, transformObjects, addSound, addGameSound, placeSet, placeSetAtMatrix, objectCount,
             objectMatrix, setObjectMatrix, gameLateUpdate, characterFirstAbility, keptAimTarget, aimBlocked,
             brickObject, builderCharacters, createAnimState, drawAnimState, firstLocator, tableAngle),
    RY_HOOKS(gGizmoComplex, areaBuilder, baseplateBuilder, registerPiece, inActiveLayer, pieceHasOption, pieceCells,
             pieceCell, isItem, itemCollected, itemTypeByName, itemTypeName, createItem, itemDropOffset, setItemHome,
             groundHeight),
    RY_HOOKS(gBlowUpHooks, findParticleType, findTimedEffect, findSample, playSample, playGameSound, startParticles,
             emitParticles, startTimedEffect, spawnStuds, clearBoltTarget, frameCounter, canBeHitBy, boltNoBounce,
             bounceBolt, particleTypeName, timedEffectName, sampleName, itemTypeByName, itemTypeName,
             dropItem, groundHeight, areaHit, castRay, glintType, decalsOn, random, clock, drawSpecialAt, tintSpecial,
             rollHeartDrop, spawnValue, rumbleAndJolt, extrasReport, characterEnabled, aiVisits, lineOfSightOn,
             aimBlocked, defaultEffect, drawSpecialFaded),
    RY_HOOKS(gGizmoBuildIt, createSet, destroySet, addObject, listBricks, showSet, setVisible, setMatrix, getMatrix,
             settle, playSound, markHint, rumble, jolt, cameraBlend, spawnReward, takeHit, findCauldron,
             pace, drawHook, finished, builderMode, builderLevel, builderHeld, drawLit, drawMirrored, objectBounds,
             pushArea, shine),
    RY_HOOKS(gGizmoCutscene, worldPaused, findDefinition, definitionName, definitionSecondName, definitionOrder,
             levelCutscene, cutsceneDefinition, objectFlags, currentFrame, setFrame, length, place, start, stop,
             refreshLevel, randomFloat, sceneFlags, objectTransform, scale),
    RY_HOOKS(gGizmoDigCharacter, playSound, rumble, markHint, cameraBlend, jolt, spawnEffect, digObjectEffect,
             takeOutTool),
    RY_HOOKS(gGizmoDoor, findLevel, levelName, currentLevel, characterName,
             twoPlayers, enter, levelProgress, levelArea, plainPlay, groundHeight, currentArea, areaReachable,
             areaClosed, cutsceneLevel, priorityLevel, levelKeepsCutscene, queueCutscene, levelChangePending, doorsRefused, nodeBelow,
             createLocator, linkLocators, gameTime, frozen, drawMarker, startMarkerEmitter, drawLineLoop, worldText,
             chosenEntry, teleport, prepareTravel, setNextLevel, builderDoor, startCutscene, setTransitionFlag,
             levelFlags84, findSpline, splinePoints, slotCharacter, guideDoorUsed, stopsAfterTravellers,
             openLevelChoice, areaEntryMenu),
    RY_HOOKS(gGizmoGrapple, findSpecial, findAttached, specialName, specialTranslation, castDown, canPlace,
             grappleLevel, clock, occupants, lowerHand, drawRope, drawHeldRope, drawMarker, drawMarkerFaded,
             drawLevelObject, groundShadow, graphEdges, graphOwners, characterEye, groundSurface, shadowSwitch),
    RY_HOOKS(gGizmoHint, findType, findTypeLast, setTypeOptions, textIsPlaceholder, show, withdraw, forget, geometry,
             playerControlled, canUse, characterName, emitParticles, random, levelUnlocked),
    RY_HOOKS(gGizmoLightBeam, findMaterial, burnableOf, burnablesExist, burntOut, burn, hitCharacter, groundHeight,
             playSound, soundRunning, drawQuad, clock, addSound, glowItem, moonColour, beamEnd, drawUseMarker,
             drawLampHead, drawHighlight),
    RY_HOOKS(gGizmoMagic, createSet, destroySet, addObject, copyFromScene, objectCount, objectName, findInObjectScene,
             engineObject, state, stopAtStart, resetPlayState, restoreObjectFlags, setFlagB, setFlag19,
             setInstanceByte, setVisible, forEachSetByte, forEachSetValue, play, setObjectsMode, flagWord,
             playedFrames, progress, setOffset, objectsHeight, refreshBounds, objectPosition, objectSphere, objectBox,
             objectHidden, clearObjectBit16, jumpToEnd, removeOffset, bound, averagePosition, placeSet, drawMoved,
             drawShadow, drawSpecial, hasPhysics, findZone, zoneHidden, findSample, sampleName, rumble,
             playGameSound, userInMagic, dropUser, boostTimer, boostExtra, playerUsing,
             playSample, sampleRepeats, breakAt, spawnReward, density, emitSparkles),
    // gGizmoMagic's boltHit is optional.
    RY_HOOKS(gGizmoMagic, readBolt, sendBack, casterCentre, drawTargetEffect),
    RY_HOOKS(gGizmoMiniCut, worldPaused, sequenceRunning, queueShot, setSequenceOption, characterCentre,
             specialPosition, findLocator, splitScreen, playerPosition, setCurrentCamera, setupView),
    RY_HOOKS(gGizmoNav, piece, pieceName, animObject, firstAnimObject, clearAnimSetFlag, clearObPartsFlag, pieceNode,
             nodeCentre, nodeLinkable, findNodeAt, newEdgeGroup, newSideGroup, freeSideGroup, groupHasNode,
             dynamicLink, addLinkToGroup, addToNodeGroup, forEachInNodeGroup, reachable, pathController,
             forEachLedgeNode, forEachObjectNode, movingPartNodes, attachEvaluator, followAnimation, refreshGroup,
             drawMarker),
    RY_HOOKS(gGizmoPlug, itemFlags, itemType, itemKeepsInPlug, itemInPlug, setItemInPlug, placeItemAtMatrix,
             showItemModel, throwItem, findItemByHome, createItemFromType, setItemHome, persistentOrdinal,
             findItemByOrdinal, playTypeEffects, typeByName, typeName, typeIndex, typeByIndex, typeFlags,
             typeInsertSound, playSound, playGameSound, addGameSound, rayHits, boxInView, random, playerOffersFit,
             drawHighlight, drawItemAt, drawTypeModel, effectUpdate, effectDraw),
    RY_HOOKS(gGizmoPushblock, specialName, engineObject, translation, bounds, setVisible, animFrameCount,
             animTranslation, place, markSpecialEntry, instanceSpecial, releaseSpecial, setEdgesOpen, setGroupPresent,
             clearObstacleMarker, specialShown, advanceAnimation, setBodyEnabled, wakeBody,
             refreshBounds, sphereRadius, animTime, setAnimTime, animBaseSpeed, playAnim, groundProbe, isPushMaterial,
             slipperySurface, settleOnGround, gameClock, refreshLinks, characterAction, characterFacing,
             characterPosition, characterExtent, characterRadius, characterVelocity, characterIsPlayer,
             setCharacterPushing, noteActingCharacter, rumble, cameraJolt, playLoop, playSoundFor, drawGhost,
             markSpecial, markMovableNode, areaBelow, addDynamicLink),
    RY_HOOKS(gSecurityDoor, playSound, entryHook, pushOut, spawnRewardStuds, pushMenu, startFadeOut, sampleIndex,
             addSound, setAction, hasAnim, animTime, playRefusal, resetAnim, giveLetterCollectable, hideCarriedItem,
             thingAnimMatrix, drawFloorMarker, playerCarriesLetter),
    RY_HOOKS(gGizmoSocket, wiredLevel, wireKey, pieceFlags, boxGroup, setBoxGroup, setBoxSingleSource, clearBoxGroups,
             builderArea, builderMode, socketsHidden, clock, findModel, drawModel, drawWire, project, drawText,
             adjustWireEnds),
    RY_HOOKS(gGizmoTube, playGameSound, playerMask, riders, specialMatrix,
             enableNodeGroup, createSpline, addToNodeGroup, nodeBelow, setNodePosition, dynamicLink, clock),
    RY_HOOKS(gGizmoWorld, container, gizmoSys, instanceByte, characterListCount, characterEntryName, findCharacter,
             characterIndex, characterLocator, characterFlags, characterCount, characterUsedGizmo,
             clearCharacterUsedGizmo, setCharacterAction, builderPresent, builderIsPlayActive, builderMode,
             builderGizmoGone, builderReleaseRecord, builderRefresh, findSpecial, specialName, specialMatrix,
             specialState, specialGetInstanceByte, specialSetInstanceByte, specialEnable, specialObjectsParam,
             specialPlay, specialFrameCount, specialAnimTime, specialFlag, specialQueryState, specialsSetInstanceByte,
             animSetInstanceByte, animEnable, animObjectsParam, animPlay, animFrameCount, animPlayedFrames, animFlag,
             animQuery, findByName, levelFlow, setLevelFlow, builtByBuilder, pieceStartsInvisible, levelScriptContext,
             opponentContext, currentLevel, freePlay, hasSpecialSystem, actionTargetSpecial, actionTargetGizmo,
             specialTrackProgress, createTimer, timerSettings, createRandom, randomSettings, specialGizmo),
    RY_HOOKS(gItemDrawHooks, drawObject, levelObject, drawGlyph, compactView, addMarker, gameTime),
    RY_HOOKS(gItemUseServices, canCarry, animItemFlags, findAnim, hasAnim, animLength, playAnim, keyFrame, frameOf,
             locatorMatrix, itemLocator, throwHandLocator, castRay, createFlight, releaseFlight, flightTime,
             setFlightFlags, explode, isProtected, kill, scatterStudLoss, playGameSound, playTypeSound, rumble,
             gameState, perItem, plugAccepts, plugInsert, plugRelease, plugHasLink, plugPosition, stopFlight,
             blowUpCentre, hitBlowUp, rumbleFor, findMeleeTargets, startComboAttack, blowUpFireProtected,
             playActionSound, mixerActionUpdate,
             targetInReach, characterCount, characterAt, targetable, project, inputFrozen),
    RY_HOOKS(gItemWorldHooks, flightBlocks, flightLife, setFlightLife, superCarryAllowed, hideForbidden),
    RY_HOOKS(gPickupHooks, playSound, playNamed, modelHandle, drawModel, drawShadow, groundHeight, cameraPosition,
             gameTime, frameCounter, spawnEffect, emitSparkles, rumble, isVehicle, keepsStuds,
             goldBrickOwned, markGoldBrickOwned,
             characterIdFromName, collectZorezir, openPage, perilDone, markPerilDone, perilReward,
             collectFilter, collectRange, pickupDrawn, counterIcon, textWidth),
    RY_HOOKS(gCollisionHooks, vehicleClaims, bodyMovedFast, characterRiding, isPushingPlayer, pushReaction,
             impactEffects),
    RY_HOOKS(gSpecialHooks, cloneObject, destroyObject, builderMode, specialGone, frameTime, partController, partCount,
             partObject, showPartSet, createController, destroyController, sfxTable, layerFlagged),
    RY_HOOKS(gMagicCast, findAnim, setAction, playAnimOnce, allMagic, inWater, castRay, frameNumber, rumble,
             cameraBlend, playGameSound, launch, specialTag, playerSlot, throwAbility, darkAnim, releaseFlag,
             stickLevel, cameraJolt, cameraShake, rumbleAll),
    RY_HOOKS(gMiniCutCaptions, printBox),
    RY_HOOKS(gMiniCutCameraHooks, setBlendFactor, snapBlend, anchor),
    RY_HOOKS(gSpellCharacters, hasAnim, inAction, setAction, playGameSound, releaseTakeOver, cameraBlend, liftAbility,
             mindControlAbility, canBeMindControlled, specialLevelKeeps, endDeflect, endPhysicsGrab, clearUse,
             takeOverBegin, resetAIScript, animLength, showBeam, drawBolt, castRay, sparkEffect, emitSparks,
             headEffect, handPoint, headPoint, pairMode),
    // game/levels, game/hud, game/front-end, game/hub, game/displays, game/cutscenes, game/camera, game/shop
    RY_HOOKS(gLevelSelectionHooks, saveLastLevelName, gameVetoesBestTime, areaBestTime, builderPlayers,
             builderLevelName, printTitle, playGameSfx, restoreCarryOver, restoreProgress, playersLevelChange,
             releaseAreaCharacters),
    // game/characters, game/actions, game/locomote, game/chartypes, game/vehicles, gameapi/effects/objects, gameapi/ai
    // game/actions: the control and animation routines' builder and game hooks
    RY_HOOKS(gCharControlServices, startIdle, abilityFlags, movementWord, inFlaggedZone, animationHeld),
    // game/characters: the AI spawners' characters
    // Tables of game/ and gameapi/ not listed before (lead).
    // gAudioDistanceRules.keepDistances is optional: the game installs no audio hook.
    RY_HOOKS(gBalloonServices, partValid, balloonLocator, locatorMatrix, createPart, levelClock),
    RY_HOOKS(gBladeServices, alwaysSweeps, typeLocators, itemForbids, hasPlayerSlot, superBlade, drawnYaw,
             inSwipe, lungeHeight, objectAttacker, playerControlled, bladeShown, targetObject, takeHit, hitAlongSegment,
             findTouching, partDeflects, partRecordsOnly, deflect, kill, spawn, rumble, hitSound, recordAttacker),
    RY_HOOKS(gBoltDrawServices, draw, renderPass, hold, tracePosition),
    RY_HOOKS(gBoltFireServices, firesThrough, live, gunLocator, itemMuzzle, aimTarget, pushAimOut,
             lockedNonPlayerDistance, leads, aimMode, aimYaw, weaponTurn, inaccuracy, debrisRamp, randomFloat, flash,
             fired, clearTarget, boltOverride, itemBolt, definitionBolt, spread, aimMatrix, linkedAimYaw,
             facesBackwards, actionProgress),
    // launch, shootSound, objectHit, partHit, alive, gunFilter and inheritSpeed are optional.
    RY_HOOKS(gBoltHooks, playerShot, impactEffects, muzzlePosition, aim, primaryBolt, secondaryBolt, homing, deflectTest,
             damage, end),
    RY_HOOKS(gBoltWorldServices, character, present, playerIndex, playerControlled, hitMask,
             lockedOnCharacter, carried, linked, forwardSpeed, size, ignoresOthers, targetPoint, alwaysHittable,
             untouchable, shotImmune, specialLocked, neverHitByBolts, friendlyFireOff, rumble, groundProbe,
             surfaceFlags, startDebris, startPlacedEffect, startTimedEffect, emitDebris, playSound,
             gizmosTakeBolt, testParts, gizmoBoltHit, objectHitBy, explosion, torpedoFrameEnd, random,
             inheritSpeedFlags, explosiveExtra, torpedoWaterHeight, placedEffectsLoaded, findPlacedEffect, moveTrace,
             sceneTargetPosition, walkableHeight),
    RY_HOOKS(gCameraCutServices, start, startDynamic),
    RY_HOOKS(gCharActionServices, screenFadeLevel, builderLevelInPlay, inSideViewZone, sideViewYaw, cameraYaw,
             builderEditing, postTurnServices, hasAnim, animLength, animTableFlags, animSpeeds, adjustDesiredVelocity,
             edgeAhead, destroyables),
    // characterHook is optional.
    RY_HOOKS(gCharEffectsServices, drawn, posed, gunMode, locatorPosition, hitEffectsOn, extraOn, random, hasBlade,
             bladePair, castBlade, contactSparks, clankRefused, playSfx, areaId, spawnEffect, showWord, rumble,
             trailsEnabled, bladeTrails, trailStyle, addTrail, markTrailsDrawn, bladePassAllowed, colourChoice,
             markBladeJump, punchTrailOn, animTrailLocator, particleType, emitParticles, beamEnds,
             addBeam, dusty, groundPoints, stickSpeedRatio, emitDust, throwsProjectile, projectileLocator,
             launchProjectile, otherEffects, vehicleLights),
    RY_HOOKS(gComboServices, hasAnim, listComboAnims, animTime, playing, animFinished, animFrame, keyFrames, timeToExit,
             blendOutTime, restartAnim, breakoutState, stickPushed, stickYaw, yawLocked, marks2, prepareWeapon,
             strikeHit, meleeStrike, attackSound, clashSound, gameSound, rumble, startHold, specialMove, jumpSpeed,
             jumpSound, noTargeting, rememberedTarget, objectAttacker, findObject, excluded, hitsBehind, radius,
             stunnedIdle, coneExcluded, lockOn, stickConeSwitch),
    RY_HOOKS(gDefenceServices, watches, hasPlayerSlot, takeOutBestItem, deflectingItem, comboThreat, punchThreat,
             throwThreat, incomingPart, marks2, playerControlled, startBlock, startHold, stillOnHit,
             recovering, endAction, maxSpeed, padNoMove),
    // gEdClassRegistry: idCallback is optional (object creation keeps the given id without it).
    RY_HOOKS(gFightGroupServices, levelLoaded, currentArea, resolveCharacter, findLocatorSet, locatorCount, locatorAt,
             findAIArea, message, forEachMember, setMemberGroup, reassignScript, killMember, setOpponent, opponentOf,
             groupByteOf, updateSuspended, frameTime, random01, randomInt, isAlive, playerInArea, locatorIsFree,
             spawnAt, characterAvailable, locatorPosition, controlledPlayers, positionOf, showIcons),
    RY_HOOKS(gFlockServices, characters, playerCentre, groundHeight, drawExtra, drawCharacter, animationLength, random),
    RY_HOOKS(gGameCamNeighbours, playerCount, getPlayer, maxJoltDistance, isBuilderLevel, builderArena,
             builderSetCameraOffset, hasSocks, firstRespawnPoint,
             cutsceneCamera, cameraZoneView, idleCamera, fixedCamera, shopCamera, topMenuId, screenFadeLevel,
             frameCounter, gameTime, paused, freeCameraPad, dismissHint, requestResplit, extraOn, randomUnit, freeRoam,
             builderArea, builderPlayMode, builderShowsCharacter, levelFlagWord, narrowSocksLevel, splitOverride,
             viewLookWeights),
    RY_HOOKS(gGizmoLocomote, createSet, destroySet, addObject, objectCount, objectSpecial, rewind, setVisible, copySet,
             placeSet, transformObjects, markSpecials, matrix, matrixAtTime, setMatrix, setAnimFlag29, setInstanceFlag,
             show, enableObject, engineSlot10, setEngineField, engineObject, body, bodyMass, bodyRunning, wakeBody,
             bodyInScene, addBodyToScene, bodyPose, applyImpulse, refreshBounds, playerLevitating, playSound, rumble,
             specialFlag0, startMatrix, boundingSphere, visible, bodySimulated, bodyAsleep, scaleAngularVelocity,
             scaleLinearVelocity, zeroVelocities, setBodyMatrix, applyForceAt, localBounds, addAngularVelocity,
             linkedGizmoVisible, pushCharactersAway, frameCounter, random, playerUsingPiece, carrier, grip, controllerFlags, getSteering, orientTurn, followTarget, alignTurn,
             weightForce, aimedAt, aimIsZero, keptAimTarget, aimBlocked, navObject, findObjectByName, setObjectsFlag19),
    RY_HOOKS(gGuideMarkerServices, emitSparkle, print, pad, drawMarker, drawSparkle, drawLine),
    RY_HOOKS(gHitStepServices, hasAnim, animLoops, animTime, animUnderWay, dyingStun, playerControlled, yawLocked,
             playerCharacter, killed, breakIntoPieces, hitBreakables, resetForRecoil, typeValueMode, coinValue,
             characterStuds, rollHeart, spawnDrop, trailSegment, moveSound, jumpSpeed),
    RY_HOOKS(gKeptTakeOverServices, characterMask, typeBit, create, kill),
    RY_HOOKS(gLevelLights, hasLightSet, fileExists, loadLightFile, lightSet, rtlCount, rtlName, createShadowLight,
             rtlRead, rtlWrite, shadowsOn, gameRunning, camera, cutsceneCurrent, cutsceneCameraPosition, playerCount,
             viewPlayerPosition, playersCentre),
    // canUse is optional.
    RY_HOOKS(gLocomoteCaster, actionAllowsUse, isUsingObject, notUsingGizmo, checkUseReach, setAction, cameraBlend,
             hasActionAnim, actionAnimPlaying, builderMode, locomotePermission, controlSetting, levitationBegin,
             levitationAttach, levitationUpdate, levitationEnd, heldPoint, project),
    RY_HOOKS(gMagicEffectServices, inFlaggedZone, hasAbility, spellHitReaction, random, playerControlled,
             startTempChange, startPotionTransformation, spawnChangeEffect, detach, hasAnim, animLength, playAnimNow,
             stun, holdsItemInHand, dropHeldItem, removeWands, uncloak, actionTypeFlags2, levelTypes,
             outfitClasses, outfitAllowed, takePart, applyPart, explode, showText),
    RY_HOOKS(gMapCorridorServices, inputMagnitude, ownFade, drawMarker),
    RY_HOOKS(gPathTurnServices, noHoverLevel, otherPlayer, lockOnSet, stuntStarted),
    // gPlayerStartSources' doorNameCallback is optional (without it the pending door names the arrival).
    RY_HOOKS(gRiderServices, hasLocator, playerControlled, killed, rideLinkUpdate, updateCentre, hostAims),
    RY_HOOKS(gShopCounterServices, frameTime, checkCode, clipCount, clipAvailable, clipPlay, drawDigit),
    RY_HOOKS(gShopSalesServices, goldBricksBought, setGoldBricksBought, showHubMessage, spellsChanged,
             characterUnlocked, characterBought, markCharacterBought),
    RY_HOOKS(gShopServices, topMenuId, playModeFlags, studTotal, setStudTotal, playSound, flashStudCounter, cameraBlend,
             cameraJolt, rumbleAll, drawStudCounters, printText, printStuds, pathPoint, text, createCategory,
             hasLevelSelectDisplay),
    RY_HOOKS(gSonarServices, cameraPosition, playGameSound, takeHit, hintSeen,
             rateCount),
    RY_HOOKS(gSpecialControlServices, step, fireStep, playNamed, playNamedVolume, playGameSound,
             carriedNotReleased, sinks, climbCapped, hasAlternateFire, engineFromSpeed, inVehicleArea,
             stuntUpdate, pathTurn, disorientate, tractorBeam, smartBombListed, areaBlast, rumble,
             cameraJolt, cameraShake, actionPrompt, engineSound, horn, punch, buck, creatureSound, jumpStep,
             takeHit, pooPartLoaded, pooLocator, pooAnimation, spawnStuds, createPooPart),
    RY_HOOKS(gSpecialMoveServices, hasAnim, animLoops, animTime, animFrameRate, animZSpeed, animKeyFrame, animGameData,
             animFrame, blendingElsewhere, playAnim, defaultMoveSpeed, playerControlled, playerIndex, slot, isBoss,
             heldItem, itemAbilityMask, blocks, guarding, noSpecial, yawLocked, inSideView, keepsFacing, opponentCount,
             itemSystemOn, whipCondition, conditionByte, gameConditionMask, pendingInteraction, roomBlocked, takeHit, stunHit, deactivate, detachFromGizmos, dropItem, loseStuds,
             spawnReward, invulnerable, voice, doomedVoice, rumble, cameraJolt, cameraBlend, pushAway, recoil,
             meleeTarget, slotTarget, lineBlocked, untargetable, worldHold, globalMode,
             studLoss, forceStun, random, characters),
    RY_HOOKS(gStuntMotionServices, hangsReversed, sinkParticles, destroyables),
    // tagAllowed and perFrame are optional.
    RY_HOOKS(gTagServices, noTagHintsLevel, builderEditing, builderBusy, levelSelected, builderEnter,
             builderHoldFeedback, taggableType, playSound),
    // buckHook, exitBlocked, permission and reportTakeOver (asked only while the game's report setting is
    // on) are optional.
    RY_HOOKS(gTakeOverOptions, ejectLocator, rideAnimHook, noExitWhileJumping, hasAnim, animLength, animKeyFrame),
    RY_HOOKS(gTransformServices, playerCharacter, requestType, typeReady, releaseType, changeType, centre, height, emit,
             startChangeBack, randomFraction, clearPlayModeFlag),
    RY_HOOKS(gVadadazServices, objectClassName, findAnimation, cellPlane, drawMember, randomInt, randomFloat, refresh,
             listSceneObjects, sceneObjectName, objectSpline, chainPoints, sendWave, pathNode, pathTarget, pathNextNode,
             pathPlace, pathSteering),
    RY_HOOKS(gVehicleLocomoteServices, guide, pathDirection, dragged, carriedNotReleased, technoOperator,
             inFlaggedCameraZone, sideViewMove, inVehicleArea, areaAllowsIdling, movementLocked,
             inTube, tubeMotion, glide, probeAhead, destroyables, scrapeSound, introTime,
             lookAtPoint),
};

// Runs each row of one list over a single NullList. Taking the array by reference lets the
// template work out its length, so the same code serves both lists although they differ in size,
// and no count has to be kept in step when rows are added. A null out asks for the count alone.
template <size_t N> NullList Walk(const HookTable (&tables)[N], std::vector<std::string>* out)
{
    // One list for all the rows, so names and count run on from row to row.
    NullList list{out};
    // Goes in array order, which keeps the results in the same order from one run to the next.
    for (const HookTable& t : tables)
        t.check(list);
    // Returned by value for the sake of its count; the names are already in the caller's vector.
    // The copy still holds the pointer to that vector, so it should not be kept beyond it.
    return list;
}

} // namespace

// Names the null entries of the tables that should be full; an empty result means that each listed
// entry is set. It does not cover the optional entries, which no row lists, nor the tables still
// being filled, which HookTables_UnfilledNullEntries handles. Called before the start-up has
// finished, it also names entries that would be filled later.
std::vector<std::string> HookTables_NullEntries()
{
    std::vector<std::string> nulls;
    // The returned count is dropped, as only the names matter here.
    Walk(kHookTables, &nulls);
    return nulls;
}

// The number of entries listed in the main list, set or not; the tables still being filled are
// left out. It lets a caller see that the rows really generated their tests, since an empty result
// from HookTables_NullEntries would look the same if nothing had been checked. For example,
// gControlsOverlay with draw and sound adds 2, gCollection adds 1 and gCombatSettings adds 0.
int HookTables_EntryCount() { return Walk(kHookTables, nullptr).checked; }

// Names the rows of the second list that no longer have a null entry, and so are due to move to
// the main list. The judgement is made per row, not per table: gGizmoObstacle and gGizmoMagic each
// have two rows there, so one of their rows can be named while the other still has empty entries,
// and a table can be named twice. Look at all the rows of a table before moving it.
std::vector<std::string> HookTables_UnfilledTablesWithoutNulls()
{
    std::vector<std::string> full;
    // Walk is not used because it pools the names of all the rows, which would hide which row they
    // came from.
    for (const HookTable& t : kUnfilledHookTables) {
        // A new vector for each row. With a shared one, the first null found would make every
        // later row look unfinished.
        std::vector<std::string> nulls;
        // Only the names are used in this function; the count is thrown away with the list.
        NullList list{&nulls};
        // The test runs against the table's contents now, so a row can be full in one call and not
        // in another if an entry is cleared in between.
        t.check(list);
        // No names means that no listed entry is null. A row without any entries would pass this
        // test as well, because nothing can add to its vector.
        if (nulls.empty())
            full.push_back(t.name);
    }
    return full;
}

// The same query as HookTables_NullEntries for the tables still being filled. Names here are
// expected for as long as those tables have work left, so a result that is not empty does not by
// itself mean that the start-up went wrong.
std::vector<std::string> HookTables_UnfilledNullEntries()
{
    std::vector<std::string> nulls;
    // Appends in row order, so the entries of a table with two rows may stand apart in the result.
    Walk(kUnfilledHookTables, &nulls);
    return nulls;
}

// Writes one error line to the debug log per empty entry, from both lists. With NDEBUG defined the
// body is compiled away and the call does nothing, so no code may depend on it for a check in such
// a build. Call it once the tables have been filled; earlier it would report entries whose turn
// has not come.
void HookTables_LogNullEntries()
{
#ifndef NDEBUG
    // Not const, because the names from the second list are added to this vector below.
    std::vector<std::string> nulls = HookTables_NullEntries();
    // Kept in a named variable so that the begin and end used by the insert belong to the same
    // vector; two separate calls would give iterators from two different ones.
    const std::vector<std::string> unfilled = HookTables_UnfilledNullEntries();
    // The entries of the main list come first in the log, followed by those of the tables still
    // being filled. The messages read alike for both, so the table name is what tells them apart.
    nulls.insert(nulls.end(), unfilled.begin(), unfilled.end());
    // The name goes in as an argument to a fixed format, and c_str() stays valid during the call
    // because the string belongs to the vector being looped over. When nothing is null the loop
    // does not run and the log stays silent.
    for (const std::string& name : nulls)
        CDebugLog::GetInstance()->Log("HookTables", kLogError, "%s is empty after the start-up", name.c_str());
#endif
}
