#include "game/app/HookTables.h"

#include "game/actions/ActionHandlers.h"
#include "game/actions/BoltTypes.h"
#include "game/actions/Bolts.h"
#include "game/actions/CharAction.h"
#include "game/actions/CharControl.h"
#include "game/characters/CharEffects.h"
#include "game/characters/CharLights.h"
#include "game/actions/Combo.h"
#include "game/actions/Defence.h"
#include "game/actions/DisabledStates.h"
#include "game/characters/HitSteps.h"
#include "game/characters/MagicEffects.h"
#include "game/actions/PartCallbacks.h"
#include "game/actions/PotionEffects.h"
#include "game/actions/Punch.h"
#include "game/characters/Riders.h"
#include "game/actions/SpecialControl.h"
#include "game/actions/SpecialMoves.h"
#include "game/actions/StuntMotion.h"
#include "game/actions/SwarmManager.h"
#include "game/actions/TakeOver.h"
#include "game/actions/Transformations.h"
#include "game/vehicles/VehicleLocomote.h"
#include "game/vehicles/VehicleRoutines.h"
#include "game/aiscript/AIGameMagicLightning.h"
#include "game/aiscript/AIGamePlacement.h"
#include "game/aiscript/AIGameSoundActions.h"
#include "game/aiscript/AIGameTakeOvers.h"
#include "game/builder/BuilderHud.h"
#include "game/builder/BuilderLevelFile.h"
#include "game/builder/BuilderMenuGrid.h"
#include "game/builder/BuilderModes.h"
#include "game/builder/BuilderPieces.h"
#include "game/builder/BuilderPlayerServices.h"
#include "game/builder/BuilderRunEnd.h"
#include "game/builder/BuilderScreens.h"
#include "game/builder/BuilderStartup.h"
#include "game/builder/BuilderTestPlay.h"
#include "game/builder/BuilderUndo.h"
#include "game/builder/terrain/BuilderTerrain.h"
#include "game/camera/CameraNeighbours.h"
#include "game/aiscript/AICharacterPass.h"
#include "game/aiscript/AIGameHooks.h"
#include "game/aiscript/AIPathSources.h"
#include "game/aiscript/AISpawners.h"
#include "game/characters/AimTarget.h"
#include "game/characters/CharSlotTable.h"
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
#include "game/characters/CharDefaultActions.h"
#include "game/chartypes/CharIcons.h"
#include "game/chartypes/CharLoading.h"
#include "game/cutscenes/ClipList.h"
#include "game/cutscenes/CutsceneCharacters.h"
#include "game/cutscenes/CutsceneDepthOfField.h"
#include "game/cutscenes/CutscenePlay.h"
#include "game/cutscenes/CutsceneReflections.h"
#include "game/cutscenes/LevelCutscene.h"
#include "game/cutscenes/StartUpCutscene.h"
#include "game/displays/InteractiveDisplayManager.h"
#include "game/displays/LevelSelectMap.h"
#include "game/front-end/AreaCharacters.h"
#include "game/front-end/AreaLoading.h"
#include "game/front-end/Credits.h"
#include "game/front-end/FrontEndEvents.h"
#include "game/front-end/HubMenuPages.h"
#include "game/front-end/LevelEnd.h"
#include "game/front-end/LevelExtraKeywords.h"
#include "game/front-end/MenuPages.h"
#include "game/front-end/NoticePages.h"
#include "game/front-end/PausePage.h"
#include "game/front-end/SpellTable.h"
#include "game/gizmos/GizmoBlowUp.h"
#include "game/gizmos/GizmoBuildIt.h"
#include "game/gizmos/GizmoCutscene.h"
#include "game/gizmos/GizmoDig.h"
#include "game/gizmos/GizmoDoor.h"
#include "game/gizmos/GizmoGrapple.h"
#include "game/gizmos/GizmoGrappleHang.h"
#include "game/gizmos/GizmoHatMachine.h"
#include "game/gizmos/GizmoHints.h"
#include "game/gizmos/GizmoLadder.h"
#include "game/gizmos/GizmoLadderClimb.h"
#include "game/gizmos/GizmoLedge.h"
#include "game/gizmos/GizmoLedgeHang.h"
#include "game/gizmos/GizmoLift.h"
#include "game/gizmos/GizmoLightBeam.h"
#include "game/gizmos/GizmoMagic.h"
#include "game/gizmos/GizmoMiniCut.h"
#include "game/gizmos/GizmoMixer.h"
#include "game/gizmos/GizmoObstacle.h"
#include "game/gizmos/GizmoPainting.h"
#include "game/gizmos/GizmoPlatform.h"
#include "game/gizmos/GizmoPlug.h"
#include "game/gizmos/GizmoPortal.h"
#include "game/gizmos/GizmoPullChain.h"
#include "game/gizmos/GizmoPushblock.h"
#include "game/gizmos/GizmoPuzzle.h"
#include "game/gizmos/GizmoSecurityDoor.h"
#include "game/gizmos/GizmoSecurityDoorTypes.h"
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
#include "game/hub/CharSelect.h"
#include "game/hub/CharSelectDraw.h"
#include "game/hub/HubHud.h"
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
#include "game/items/ItemEffects.h"
#include "game/items/ItemSlots.h"
#include "game/items/ItemTypes.h"
#include "game/items/ItemUse.h"
#include "game/levels/BossFights.h"
#include "game/levels/Duel.h"
#include "game/levels/FightGroups.h"
#include "game/levels/Flocks.h"
#include "game/levels/GuideManager.h"
#include "game/levels/GuideMarker.h"
#include "game/levels/LevelLights.h"
#include "game/levels/LevelSelection.h"
#include "game/levels/WorldLoad.h"
#include "game/levels/YearOneScripts.h"
#include "game/levels/YearThreeScripts.h"
#include "game/levels/YearTwoScripts.h"
#include "game/locomote/GizmoLocomote.h"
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
#include "game/characters/AbilityRules.h"
#include "game/characters/ActionBlock.h"
#include "game/actions/AimCursor.h"
#include "game/sound/AudioOptions.h"
#include "game/combat/Blasts.h"
#include "game/characters/BreakUpPieces.h"
#include "game/builder/BuilderWalls.h"
#include "game/chartypes/CharCollection.h"
#include "game/characters/CharacterCombat.h"
#include "game/characters/CharacterPredicates.h"
#include "game/characters/Climbing.h"
#include "game/characters/Cloak.h"
#include "game/front-end/CodeEntry.h"
#include "game/controls/ControlsOverlay.h"
#include "game/spells/CreatedSpells.h"
#include "game/pickups/CrestIcons.h"
#include "game/combat/Detonators.h"
#include "game/levels/EffectSlots.h"
#include "game/shop/EnteredCodes.h"
#include "game/characters/Flattening.h"
#include "game/actions/Freezing.h"
#include "game/app/GameHookRecords.h"
#include "game/app/GameHooks.h"
#include "game/controls/GamePadPlayers.h"
#include "game/app/GameRuleHooks.h"
#include "game/app/GameServices.h"
#include "game/sound/GameSfx.h"
#include "game/hud/Hints.h"
#include "game/spells/Hover.h"
#include "game/actions/Jumping.h"
#include "game/app/KuboGame.h"
#include "game/levels/LevelExit.h"
#include "game/levels/LevelRuleHooks.h"
#include "game/levels/LevelSets.h"
#include "game/levels/LevelStart.h"
#include "game/front-end/LoadingCauldron.h"
#include "game/actions/Minecarts.h"
#include "game/actions/PartBolts.h"
#include "game/app/Pause.h"
#include "game/actions/Phobias.h"
#include "game/gizmos/PlantPots.h"
#include "game/hud/Portraits.h"
#include "game/actions/RangedTargeting.h"
#include "game/actions/RideSeats.h"
#include "game/progress/SaveData.h"
#include "game/combat/ShockWave.h"
#include "game/characters/Shooting.h"
#include "game/characters/SocialActions.h"
#include "game/levels/Sparks.h"
#include "game/sound/SpecialSfx.h"
#include "game/spells/SpellChoice.h"
#include "game/spells/SpellModeSteps.h"
#include "game/spells/SpellSelect.h"
#include "game/spells/SpellSteps.h"
#include "game/actions/SuperCarry.h"
#include "game/spells/TargetHolds.h"
#include "game/spells/TargetRules.h"
#include "game/actions/Targets.h"
#include "game/items/ThrownItems.h"
#include "game/front-end/TitlesLevel.h"
#include "game/actions/WallContact.h"
#include "game/actions/WandLight.h"
#include "game/characters/Water.h"
#include "game/levels/Zorezir.h"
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
#include "gameapi/cutscene/SceneAnimInstance.h"
#include "gameapi/editor/EdClassRegistry.h"
#include "gameapi/editor/EdStream.h"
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
#include "gameapi/sound/MusicTrackPlayer.h"
#include "gameapi/levels/LevelContainerSchedule.h"
#include "gameapi/lights/EnvironmentEffects.h"
#include "platform/foundation/system/CDebugLog.h"

namespace {

struct NullList {
    std::vector<std::string>* out;
    int checked = 0;
    void Check(bool null, const char* name)
    {
        ++checked;
        if (null && out)
            out->push_back(name);
    }
};

struct HookTable {
    const char* name;
    void (*check)(NullList& list);
    void (*keep)(HookTablesKept::Restores& out);
};

// One row per table: the table, then each routine entry by name. An entry a
// caller may leave empty is left out of its row and says so beside itself.
#define RY_PARENS ()
#define RY_EXPAND(...) RY_EXPAND4(RY_EXPAND4(RY_EXPAND4(RY_EXPAND4(__VA_ARGS__))))
#define RY_EXPAND4(...) RY_EXPAND3(RY_EXPAND3(RY_EXPAND3(RY_EXPAND3(__VA_ARGS__))))
#define RY_EXPAND3(...) RY_EXPAND2(RY_EXPAND2(RY_EXPAND2(RY_EXPAND2(__VA_ARGS__))))
#define RY_EXPAND2(...) RY_EXPAND1(RY_EXPAND1(RY_EXPAND1(RY_EXPAND1(__VA_ARGS__))))
#define RY_EXPAND1(...) __VA_ARGS__
#define RY_EACH_ENTRY(table, ...) __VA_OPT__(RY_EXPAND(RY_EACH_ENTRY_NEXT(table, __VA_ARGS__)))
#define RY_EACH_ENTRY_NEXT(table, entry, ...)                                                                        \
    list.Check(table.entry == nullptr, #table "." #entry);                                                            \
    __VA_OPT__(RY_EACH_ENTRY_AGAIN RY_PARENS(table, __VA_ARGS__))
#define RY_EACH_ENTRY_AGAIN() RY_EACH_ENTRY_NEXT
#define RY_HOOKS(table, ...)                                                                                         \
    HookTable {                                                                                                      \
        #table, []([[maybe_unused]] NullList& list) { RY_EACH_ENTRY(table, __VA_ARGS__) },                           \
            [](HookTablesKept::Restores& out) { out.push_back([copy = table] { table = copy; }); }                    \
    }

const HookTable kHookTables[] = {
    // Kept: the overlay's backdrop and sound callbacks come from the definition its caller hands over.
    RY_HOOKS(gControlsOverlay, draw, sound),
    // frameworkHasGLContext, playLogoMovie stay: they need the window's OpenGL context, which no unit test has.
    RY_HOOKS(gGameServices, frameworkHasGLContext, playLogoMovie),
    // Kept: the rule slots are the hooks this game installs into the shared game modules.
    RY_HOOKS(gRuleSlots, countFoundExtras, extraAllowedInLevel, doomedRecovery, isChristmas, shopEntryBought,
             yearUnlocked, currentYear, yearHubArea, yearVariant, firstYearVariant, doorTargetOpen, doorTimeScale,
             rideAnimation, ambientSoundAllowed, checkEnteredCode, pickupKindAllowed, drawCrestCounter, freeForPickup,
             takeOverAllowed, enterSpecialSurface, leaveSpecialSurface, pullChainAllowed, drawCharacterIcon,
             plantSpecialMove, obstacleIgnores, obstacleHighlight, obstacleKindCode, zorezirArrived, padSwitchSound,
             spellKind, unreadSlot),
    // padsPressed stays: the skip reads the players' pads, which no test can drive.
    RY_HOOKS(gCutsceneServices, padsPressed),
    // padsPressed stays: the skip reads the players' pads, which no test can drive.
    RY_HOOKS(gStartUpCutsceneServices, padsPressed),
    // Kept (a): the framework's path control finds and times the game's path sources (splines, trains, the level's
    // objects) through these; the game's AI start-up installs them.
    RY_HOOKS(gAIPathTargetHooks, find, test, frame, frameCount),
    // Kept (a): the framework's AI update reads the game's character and clears its AI frame bit through these; the
    // game's AI start-up installs them.
    RY_HOOKS(gAICharacterHooks, read, frameReset),
    // padUpdate, padActive, padPresent, padStopRumble (the pads), hideMainWindow (the window), sleep and
    // engineSeconds (the clock) stay; so do saveCoreExternalUtility, playerSignedIn, saveCoreDeviceReady,
    // saveCoreCreateAllowed and saveCoreDeviceChoiceFailed (the save device and the player profile, which
    // this system has not: the pages' roads for one that answers otherwise are driven through them), and
    // requestQuit (it ends the application's loop, never taken back in the process). updateSystem measures
    // the frame on the wall clock and quitIfRequested ends the application's loop.
    // Kept (c): each entry reads a device, the window or the wall clock, or ends the process's loop.
    RY_HOOKS(gFrameworkEngine, updateSystem, padUpdate, quitIfRequested,
             hideMainWindow, padActive, padPresent, padStopRumble,
             sleep, engineSeconds, saveCoreExternalUtility, playerSignedIn,
             saveCoreDeviceReady, saveCoreCreateAllowed, saveCoreDeviceChoiceFailed, requestQuit),
    // Kept: the framework's game thing calls the game's update, render and event handler, which the game's
    // framework start-up installs; the framework never links the game.
    RY_HOOKS(gKuboGameThingHooks, update, render, handleEvent),
    // Kept: initHardware opens the main window and the devices; startUpHook is the game's own start-up
    // step, which the framework calls and a game switches on and supplies.
    RY_HOOKS(gGameFrameworkStartUpServices, initHardware, startUpHook),
    // Kept: the music streams play on the sound device, and their busy state follows its playback, which no
    // test can hold still; the defaults are the engine's stream routines.
    RY_HOOKS(gMusicStreamOps, stop, command4, command5, start, setVolume, state, update, testWord),
    // waitStep stays: the load's wait is on the wall clock.
    RY_HOOKS(gBuilderStartServices, waitStep),
    // reflectionsOn optional: the game keeps no reflection switch; without it nothing is mirrored.
    RY_HOOKS(gCutsceneReflectionServices),
    // Kept (a): the framework's AI reads and moves the game's characters through these; the game's AI start-up
    // installs them.
    RY_HOOKS(gAICharacterAccess, hasCharacter, yaw, areaMask, aiControlled, setPosition, areaIndex, radius, speed,
             index, playerIndex, personalName, onGround, perception),
    // Kept (a): the framework's creature locators name the game's character types through these; the game's AI
    // start-up installs them.
    RY_HOOKS(gAICreatureNameHooks, characterName, nameToAIType, aiTypeToCharacter, nameToCharacter),
    // Kept (a): the framework's locator sets ask whether a game character still holds its locator; the game's AI
    // start-up installs it.
    RY_HOOKS(gAILocatorSetHooks, holds),
    // Only the game-wide shoot block and aim-start option, no routines; kept here so a test's changes are undone.
    RY_HOOKS(gShootingServices),
    // Kept: sleepMs is the unload's wait on the wall clock between its looks at the background job.
    RY_HOOKS(gWorldLoad, sleepMs),
    // rumble stays: the pad rumble is a device.
    RY_HOOKS(gMinecartServices, rumble),
    // gZorezir's finishHook is optional (null finishes a pop-up at the counter).
    // drawTargetEffect optional: the magic-target effect's drawing is not built; no effect is drawn.
    RY_HOOKS(gGizmoMagic),
    // Kept: the join request reads the pad devices.
    RY_HOOKS(gPlayerJoinServices, joinRequest),
    // Kept: data only, no routine entries: the roles bound by name at start-up; listed so a test's changes are undone.
    RY_HOOKS(gPotRules),
    // boltHitCallback, drawStudIcon, keptAimTarget, builderCharacters, createAnimState, drawAnimState, firstLocator,
    // tableAngle optional: the game installs no bolt-hit callback or stud icon, has no keep-target aiming option and no
    // preview states in its piece records; the preview draws no characters.
    // builderPair, builderCamera, builderSelected, builderPlayQuery, builderStage, playerFillAbility,
    // holdingSocket optional: the level builder keeps no counter pair, camera setting, play query or stage, and no
    // socket holds an obstacle.
    RY_HOOKS(gGizmoObstacle),
    // enter, areaReachable, startMarkerEmitter, stopsAfterTravellers, openLevelChoice, areaEntryMenu optional: the
    // area records keep no reachability byte, and no door-marker particle, last-door record or door-use flags are
    // kept; exits consider the current area only.
    RY_HOOKS(gGizmoDoor),
    // takeHit, shine optional: the pile type is not in this game's gizmo table and no character fills its builder
    // slots; they never run.
    RY_HOOKS(gGizmoBuildIt),
    // decalsOn, extrasReport, characterEnabled, aiVisits optional: the level record has no decal setting, the extras no
    // break report, characters no enabling word or AI visit block; no scorch marks, every character counts.
    // hitReport optional: the game installs no hit report; a hit object tells no one else.
    RY_HOOKS(gBlowUpHooks),
    // grabbed optional: the game has no grab switch; a character's own grabbed part is never set aside.
    // Kept for the rest: data only, the piece mode word and the shared light set; listed so a test's changes are
    // undone.
    RY_HOOKS(gPieceServices),
    // Kept: data only, no routine entries: the markers' bracket settings; listed so a test's changes are undone.
    RY_HOOKS(gItemDrawHooks),
    // Only the items block's game settings, no routines; kept here so a test's changes are undone.
    RY_HOOKS(gItemUseServices),
    // candidates, boltType, boltInFlight, launch, pathBlocked, casterOf, burst, trail, deflectBurst, rumble,
    // refillExtraOn, players, addMarker, spawnPickup, drawCharge, hitTarget, objectValid, drawObject optional: no
    // character carries bolt charges (the per-character update that would hold a charge record is not built), so
    // casterOf has no carrier to answer and charge bolts fly straight.
    RY_HOOKS(gBoltServices),
    // ghosted, team, flies, boltImmune, blocks, specialHit, push, created optional: the part-bolt hit and deflect
    // routines have no caller in play (the spell-bolt code that runs them is not built).
    RY_HOOKS(gPartBoltServices),
    // friendlyFireOff optional: the game gives no co-operative/versus flags; without it players' bolts hit each
    // other.
    // torpedoWaterHeight optional: the owner's water mode is not given; without it torpedoes fly on the bolt rules
    // alone.
    RY_HOOKS(gBoltWorldServices),
    // findObject, drawObject, drawText optional: the game sets no selection state and the wheel's scene objects and
    // drawer are not given; without them the wheel draws nothing.
    RY_HOOKS(gChooseServices),
    // throwAbility optional: the definitions' throw ability is not given; without it no target is thrown.
    RY_HOOKS(gMagicCast),
    // objectCandidates optional: the screen pick's obstacle and destroyable candidates are not given; without it the
    // pick takes characters only.
    RY_HOOKS(gRangedServices),
    // moverCount, mover, pathPoint optional: the level keeps no list of moving objects; without them no mover sparks.
    RY_HOOKS(gSparkServices),
    // lightHook, mayLight optional: the start-up installs the game's two; without the light hook only the
    // action lights a wand, without the permission nobody lights one by the button.
    RY_HOOKS(gWandLight),
    // maxJoltDistance optional: no level keyword sets a maximum jolt distance; without it a jolt from a source position
    // only turns the axis.
    // builderArena, builderSetCameraOffset optional: the builder keeps no layout object or camera offset; without them
    // builder levels frame like any level.
    // cameraZoneView, idleCamera, fixedCamera optional: the world loads no camera-zone views and no idle or fixed
    // camera spline; without them those modes are never chosen.
    RY_HOOKS(gGameCamNeighbours),
    // groundFocus optional: no definition keyword sets the ground-focus flag; characters focus on themselves.
    RY_HOOKS(gBuilderPlayerServices),
    // emitSparkle, drawMarker, drawSparkle optional: no marker model, sparkle model or sparkle particle is given; the
    // marker's light shows the guide.
    RY_HOOKS(gGuideMarkerServices),
    // Only game-wide words: nothing sets the status display, the area history or the WorldMapBase word, so
    // the fade follows the area rule, the current id is none and the world map picks its scene by area.
    RY_HOOKS(gGameHookState),
    // The scene code's routines by default: the framework's scene update plays every animated special of its scenes
    // through SpecialAnim_Update.
    RY_HOOKS(gSpecialAnim, sceneRate, animation, runEventTrack),
    // showPartSet optional: a controller's part list keeps no part sets; each part's own visibility is set.
    RY_HOOKS(gSpecialHooks),
    // Kept (a): the framework's binding cannot link the game's character list; the game installs findCharacter.
    RY_HOOKS(gCutsceneBindServices, findCharacter),
    // characterHook is optional.
    // bladeTrails optional: no type flag for blade trails is given; without it no ribbons run between a type's trail
    // locators.
    // hasBlade, contactSparks optional: no type flag marks a blade type; without it no blade sparks or
    // clanks on the level.
    // beamEnds optional: no routine sets a character's beam bit; without it no beam is drawn to a target.
    // dusty, groundPoints, emitDust optional: no dust type flag nor ground contact points are given; without them no
    // dust is kicked up.
    // vehicleLights optional: the vehicle and beast control routines update a lit vehicle's lights each frame; without
    // it they are updated once, there.
    RY_HOOKS(gCharEffectsServices),
    // fireStep optional: no fire routine is given; without it special kinds do not fire.
    RY_HOOKS(gSpecialControlServices),
    // targetListHolds, targetListEmpty, inArea, shake, prompt optional: no level object registers a seat, so in play
    // no seat is offered, taken or worked.
    RY_HOOKS(gRideSeatServices),
    // levitateCarry optional: the one levitate-carry type is not named; every carrier holds the object in its hands.
    // drawGlow optional: no carried-object glow is set; the object is drawn without one.
    RY_HOOKS(gSuperCarryServices),
    // objectSpline optional: without it a march's listed objects are read as the level's paths.
    // sendWave optional: the swarm system's delivery of events to member groups is not given; a crowd's wave turns
    // without reaching its members.
    // findAnimation optional: the engine keeps no lookup of a special object's animations by name, so no member type
    // loads and no member is drawn.
    RY_HOOKS(gVadadazServices),
    // rescuesPerMode, bonusAreasCount, episodeChallengesCount optional: the game sets none of these settings; off.
    // tokenCount optional: the progress keeps no token counts; no token character is offered.
    // looseAreasText optional: the game keeps no loose-areas text; the summary line is left out.
    // buildItBricks optional: the brick displays' build-its are not built; a display needs 0 bricks.
    RY_HOOKS(gHubHudSources),
    // freePlayUnlocked, collectionBits optional: no free-play unlocks or collection bits are kept; none added.
    // collectionCharacter, satisfiesBit optional: no collection bits are kept; no character is added by a bit.
    // recordByte, hasModelWords optional: character records carry no record byte or model words; all count.
    RY_HOOKS(gAreaCharacterServices),
    // firstTutorialStepSet, tutorialOffered, firstClearTutorialStep optional: no builder tutorial series is built.
    // leaveBuilderDoor optional: the vault's key item names are level data no level gives; no item is taken.
    RY_HOOKS(gHubMenuServices),
    // chosenCharacters optional: no stored character pair is kept; the area start keeps the players' characters.
    // resetPlayState, setHubPosition optional: the per-area resets and hub position are not built; nothing runs.
    RY_HOOKS(gAreaLoadServices),
    // studObject, startEffect, collectSound, drawPiece optional: no status piece objects; nothing drawn.
    RY_HOOKS(gStatusPieceServices),
    // findObject optional: the titles scene holds no animated titles object; the titles wait for the player.
    // musicRemaining, clearMusicRequest optional: the music player keeps no remaining time; the titles music plays on.
    RY_HOOKS(gTitles),
    // headOf, settingsOf optional: models carry no head height or portrait settings; default framing.
    RY_HOOKS(gPortraitServices),
    // Kept: the framework's front-end listeners open the game's controller prompt and show the game's title
    // scenes through these (the framework never links the game); the game's framework start-up installs them.
    // skinningEnabled optional: the game keeps no skinning-enabled flag; the system pages are not dressed.
    RY_HOOKS(gGameFrontendHooks, openControllerPrompt, showScenes),
    // aimPoint optional: no cast step asks the pointer aim (the spell record's pickOnScreen has no reader);
    // casts aim by the sight cone.
    RY_HOOKS(gPickServices),
    // Kept (a): the framework's brains ask the game of its characters through these; the game's AI and link-traversal
    // start-up install them.
    // specialOwner optional: platform bodies are not bound to their carriers, so no special has an owner character; a
    // special is then an obstacle to every brain.
    RY_HOOKS(gAIBrainHooks, hold, specialMovement, height, controlTaken, controlFree, lowObstacle, bodyOwner,
             avoidCharacter),
    // createCrate, placePlayer, playerInArea optional: the level's crate model and the builder's player placement are
    // not given, and no spawner has a trigger area; a creature is then never shut in a crate, a flooded player stays
    // put, and trigger-area spawners run as always-on.
    RY_HOOKS(gCharacterDeadServices),
    // bindGizmos optional: the gizmo types have no level-script hook to bind; level scripts run without gizmo
    // bindings.
    RY_HOOKS(gLevelScriptServices),
    // kindOf optional: nothing in play asks CharacterKind_GetSetting; its settings keep their defaults.
    RY_HOOKS(characterKindSettings),
    // createFormation optional: the formation group's respawn flag is not given and the dead-character update holds a
    // group's members until it is set; without a group a spawner's creatures stand in their columns and respawn one
    // by one.
    RY_HOOKS(gAISpawnerServices),
    // Tables with no required routine entry.
    // gRiderServices: hostAims optional: the host types' aiming flag, aim locator and arc are not read from the
    // type files; without them a computer rider faces along its host.
    // gCharacterServices: layerHook, progressSwitch and levelChangeStartPoint are optional.
    // canKeepSliding optional: the slide test is not given; a slide ends at a type change.
    // heartEffectStart, worldTextAdd optional: the HUD heart effect is not given; without it lost hearts show on the
    // panel alone.
    // ignoresSurface optional: no routine is given for the surfaces a character ignores; awkward shapes then react to
    // every hit.
    // emitWaterFx, playContactSound optional: the water effect emitter is not given; surface particles then show and
    // sound nothing.
    // shrinkActive, startHeight optional: the shrink extra and the start height probe are not given; without them
    // nothing shrinks, a vehicle starts where it is placed.
    // gCutsceneGameHooks: start, restore, actorType and boundActorType are all optional.
    // cutSceneHooks: setActorMatrix, setActorVisible and playerReset are optional.
    // Kept: the framework's editor streams find a named special among the game's world things first; the game's
    // start-up installs that lookup.
    RY_HOOKS(gSpecialResolver, findGlobal),
    // gGizmoMiniCut: sequenceRunning, queueShot, setSequenceOption, setCurrentCamera and setupView are all optional:
    // the game camera keeps no shot sequence to hand shots to; a mini-cut then runs through its states without
    // moving the camera.
    RY_HOOKS(gGizmoMiniCut),
};


template <size_t N> NullList Walk(const HookTable (&tables)[N], std::vector<std::string>* out)
{
    NullList list{out};
    for (const HookTable& t : tables)
        t.check(list);
    return list;
}

} // namespace

std::vector<std::string> HookTables_NullEntries()
{
    std::vector<std::string> nulls;
    Walk(kHookTables, &nulls);
    return nulls;
}

int HookTables_EntryCount() { return Walk(kHookTables, nullptr).checked; }

HookTablesKept::HookTablesKept()
{
    for (const HookTable& t : kHookTables)
        t.keep(restores_);
}

HookTablesKept::~HookTablesKept()
{
    for (auto it = restores_.rbegin(); it != restores_.rend(); ++it)
        (*it)();
}

void HookTables_LogNullEntries()
{
#ifndef NDEBUG
    for (const std::string& name : HookTables_NullEntries())
        CDebugLog::GetInstance()->Log("HookTables", kLogError, "%s is empty after the start-up", name.c_str());
#endif
}
