// The rows whose families are not built yet: each reports itself once and
// gives the neutral result (0.0, done, nothing).

#include "game/aiscript/AIGameHandlers.h"

#include "platform/foundation/system/Pending.h"

// clang-format off
float AICond_OnObject(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_OnObject"); return 0.0f; }
// The argument macro supplies the parameter names, and the casts to void mark each as deliberately
// unused. A name changed in the macro has to be changed in these bodies too, or they no longer
// compile.
float AICond_PlayerOnObject(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_PlayerOnObject"); return 0.0f; }
// The text given to PENDING repeats the function's own name, which is what ties a report to its
// row. Keep the two equal when copying or renaming a line.
float AICond_EitherPlayerOnObject(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_EitherPlayerOnObject"); return 0.0f; }
// This row and the next both give 0.0, so a script can't take one as the opposite of the other:
// neither answer is the negation of its neighbour.
float AICond_ObstacleLockedOpen(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_ObstacleLockedOpen"); return 0.0f; }
float AICond_ObstacleLockedShut(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_ObstacleLockedShut"); return 0.0f; }
// The word and the setup value aren't read, so the result is the same whatever object a script
// names here.
float AICond_ObstacleOpenedByPlayer(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_ObstacleOpenedByPlayer"); return 0.0f; }
float AICond_ObstacleOpenedByEitherPlayer(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_ObstacleOpenedByEitherPlayer"); return 0.0f; }
// The value never changes between calls. A script step that waits for this condition to become
// anything but 0.0 doesn't get past it through this row.
float AICond_AnimationFinished(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_AnimationFinished"); return 0.0f; }
float AICond_OnForcePlatform(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_OnForcePlatform"); return 0.0f; }
float AICond_PlayerOnForcePlatform(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_PlayerOnForcePlatform"); return 0.0f; }
// Agrees with the single-player row above, as both are the same constant; a script that tests the
// two together sees no contradiction.
float AICond_EitherPlayerOnForcePlatform(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_EitherPlayerOnForcePlatform"); return 0.0f; }
float AICond_EitherPlayerUsingLocomote(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_EitherPlayerUsingLocomote"); return 0.0f; }
// Player 1, player 2 and either player all answer 0.0, so the three rows stay consistent with each
// other. Building one of them alone would end that agreement.
float AICond_Player1UsingLocomote(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_Player1UsingLocomote"); return 0.0f; }
float AICond_Player2UsingLocomote(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_Player2UsingLocomote"); return 0.0f; }
// 0.0 is an ordinary number to a script that compares it, so the result alone doesn't tell this
// row from one that measured zero. The report is the only sign.
float AICond_RigidAnimFrame(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_RigidAnimFrame"); return 0.0f; }
// The constant matters where a script compares against a threshold: with 5 as the limit, "less
// than" holds on every call and "greater than" on none.
float AICond_SockXDistanceToPlayer(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_SockXDistanceToPlayer"); return 0.0f; }
float AICond_FinishedSpline(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_FinishedSpline"); return 0.0f; }
// The last of the condition rows. The action rows below take a different argument list and return
// an integer.
float AICond_ProximityTriggered(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_ProximityTriggered"); return 0.0f; }
// Returns 1, the value AIAct_CycleCharacter gives when it is finished, and not the 0 with which
// that row keeps the script waiting. The script therefore goes on at once, as if the action had
// been carried out.
int32_t AIAct_AttackOpponent(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_AttackOpponent"); return 1; }
// First and later calls are treated alike. There is nothing to set up or to guard against
// repeating, and holding back repeated reports is left to PENDING.
int32_t AIAct_EngageOpponent(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_EngageOpponent"); return 1; }
// The creature is not dereferenced, so this row gives the same result with or without one.
int32_t AIAct_ShootAtOpponent(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_ShootAtOpponent"); return 1; }
int32_t AIAct_EngageObject(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_EngageObject"); return 1; }
// No scratch field of the instance is written, so values left there by another row survive a call
// to this one.
int32_t AIAct_ThrowPart(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_ThrowPart"); return 1; }
int32_t AIAct_UseMagic(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_UseMagic"); return 1; }
int32_t AIAct_MagicPush(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_MagicPush"); return 1; }
int32_t AIAct_ZapOpponent(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_ZapOpponent"); return 1; }
int32_t AIAct_LaunchGuidedMissile(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_LaunchGuidedMissile"); return 1; }
// The text given to PENDING keeps the underscore inside the name, so a search for the full
// function name finds both the definition and its report.
int32_t AIAct_DynamicCameraCut_AddSubtitle(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_DynamicCameraCut_AddSubtitle"); return 1; }
int32_t AIAct_HelpWithTriggers(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_HelpWithTriggers"); return 1; }
// The words and their count are unread, so misspelt or unknown arguments are accepted here without
// a sign. They first matter when the row gets a body that parses them.
int32_t AIAct_UseTriggerSet(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_UseTriggerSet"); return 1; }
int32_t AIAct_UseGrapple(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_UseGrapple"); return 1; }
int32_t AIAct_UseLedge(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_UseLedge"); return 1; }
int32_t AIAct_AlertCreatures(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_AlertCreatures"); return 1; }
int32_t AIAct_SuperCharSetLayer(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SuperCharSetLayer"); return 1; }
int32_t AIAct_CreateCoupled(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_CreateCoupled"); return 1; }
// When a row is built in another source file, its line here has to go in the same change: two
// definitions of one function with the same arguments fail at link time.
int32_t AIAct_AddScriptProcessor(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_AddScriptProcessor"); return 1; }
int32_t AIAct_LetGoOfBalloon(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_LetGoOfBalloon"); return 1; }
int32_t AIAct_DrawBossHitPoints(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_DrawBossHitPoints"); return 1; }
// A flow action further down has the same name after its prefix. They are separate functions with
// separate reports, so building this one doesn't build the other.
int32_t AIAct_CompleteLevel(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_CompleteLevel"); return 1; }
int32_t AIAct_GoToNewLevel(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_GoToNewLevel"); return 1; }
int32_t AIAct_SecDoorButtonHack(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SecDoorButtonHack"); return 1; }
int32_t AIAct_RaceOpponent(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_RaceOpponent"); return 1; }
int32_t AIAct_AttachToDynamicGrapple(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_AttachToDynamicGrapple"); return 1; }
int32_t AIAct_TagHint(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_TagHint"); return 1; }
int32_t AIAct_VLockToPosition(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_VLockToPosition"); return 1; }
// The spelling is the same in the function name and in the reported text. Changing it in only one
// of them would break the match between a report and its row.
int32_t AIAct_PhysicsBoundrary(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_PhysicsBoundrary"); return 1; }
// Nothing is stored by this row or the two vehicle setters after it, so a later row can't pick up
// a value from them, whatever numbers the script passed.
int32_t AIAct_SetVehicleTurnRates(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetVehicleTurnRates"); return 1; }
int32_t AIAct_SetVehicleMaxVelocity(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetVehicleMaxVelocity"); return 1; }
int32_t AIAct_SetVehicleCurrentSpline(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetVehicleCurrentSpline"); return 1; }
int32_t AIAct_CreateRailCreature(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_CreateRailCreature"); return 1; }
int32_t AIAct_SetFlockAntinodeActive(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetFlockAntinodeActive"); return 1; }
int32_t AIAct_SetHeadlights(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetHeadlights"); return 1; }
// This row and the next leave the creature's state alone, so the order in which a script runs them
// makes no difference.
int32_t AIAct_GetOutRideObject(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_GetOutRideObject"); return 1; }
int32_t AIAct_GetInRideObject(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_GetInRideObject"); return 1; }
// Coupling and uncoupling are both without effect, so a script may call either one without the
// other having run first.
int32_t AIAct_CoupleVehicles(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_CoupleVehicles"); return 1; }
int32_t AIAct_UncoupleVehicles(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_UncoupleVehicles"); return 1; }
int32_t AIAct_SetBallooning(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetBallooning"); return 1; }
int32_t AIAct_EngageGizObstacle(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_EngageGizObstacle"); return 1; }
// No counter is written here, nor by the show and reset rows for it further down, so the three can
// be called in any order.
int32_t AIAct_SetSuperCounter(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetSuperCounter"); return 1; }
int32_t AIAct_FadeCover(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_FadeCover"); return 1; }
int32_t AIAct_EngageLocator(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_EngageLocator"); return 1; }
int32_t AIAct_ClearBoltTargPos(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_ClearBoltTargPos"); return 1; }
int32_t AIAct_StartSpecialMove(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_StartSpecialMove"); return 1; }
int32_t AIAct_SpecialMoveReleaseVictim(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SpecialMoveReleaseVictim"); return 1; }
// A separate row from AIAct_DrawBossHitPoints, with its own name in the report, so the two can be
// built one at a time.
int32_t AIAct_AlwaysDrawBossHitPoints(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_AlwaysDrawBossHitPoints"); return 1; }
int32_t AIAct_ThrowBlowUp(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_ThrowBlowUp"); return 1; }
int32_t AIAct_SetAnimLessonComplete(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetAnimLessonComplete"); return 1; }
int32_t AIAct_LessonComplete(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_LessonComplete"); return 1; }
int32_t AIAct_LevelUnlockAbility(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_LevelUnlockAbility"); return 1; }
int32_t AIAct_OverrideSpellBolt(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_OverrideSpellBolt"); return 1; }
// Sets no flag, so the row below that turns the special off has nothing to undo.
int32_t AIAct_SetKuboSpecialFlag(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetKuboSpecialFlag"); return 1; }
int32_t AIAct_TurnOffKuboSpecial(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_TurnOffKuboSpecial"); return 1; }
// This row and its mirror below move neither side, so running both leaves all positions as they
// were.
int32_t AIAct_RepositionSpecialAtItem(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_RepositionSpecialAtItem"); return 1; }
int32_t AIAct_RepositionItemAtSpecial(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_RepositionItemAtSpecial"); return 1; }
int32_t AIAct_SetKuboSpecialCollision(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetKuboSpecialCollision"); return 1; }
int32_t AIAct_SetEntityAsBoundrary(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetEntityAsBoundrary"); return 1; }
int32_t AIAct_SuckPhysicsObjects(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SuckPhysicsObjects"); return 1; }
int32_t AIAct_PlugPlug(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_PlugPlug"); return 1; }
int32_t AIAct_TurnLightBeam(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_TurnLightBeam"); return 1; }
int32_t AIAct_UseLightBeam(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_UseLightBeam"); return 1; }
int32_t AIAct_SnapGizmoToCharacterPOI(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SnapGizmoToCharacterPOI"); return 1; }
int32_t AIAct_ProcCharacterPurchase(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_ProcCharacterPurchase"); return 1; }
int32_t AIAct_FlyOffScreen(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_FlyOffScreen"); return 1; }
int32_t AIAct_GoToCurrentTaskWaypoint(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_GoToCurrentTaskWaypoint"); return 1; }
int32_t AIAct_AddImpact(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_AddImpact"); return 1; }
// The doubled letter is part of the function's name and appears in the report as well; a search
// for a tidier spelling finds neither.
int32_t AIAct_OrloGgotoDoor(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_OrloGgotoDoor"); return 1; }
int32_t AIAct_ShowNavigationIcon(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_ShowNavigationIcon"); return 1; }
int32_t AIAct_CompleteTask(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_CompleteTask"); return 1; }
// The three avoid rows from here leave navigation data untouched, unlike AIAct_BlockEdgeGroup,
// which does change the edges it is given.
int32_t AIAct_SetObstacleAvoid(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetObstacleAvoid"); return 1; }
int32_t AIAct_SetBlowUpAvoid(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetBlowUpAvoid"); return 1; }
int32_t AIAct_SetGizmoAvoid(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetGizmoAvoid"); return 1; }
int32_t AIAct_BurstShoot(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_BurstShoot"); return 1; }
int32_t AIAct_FollowRaceLocSet(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_FollowRaceLocSet"); return 1; }
int32_t AIAct_EnableCollectionManager(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_EnableCollectionManager"); return 1; }
int32_t AIAct_ShowContentUnlockedMenu(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_ShowContentUnlockedMenu"); return 1; }
int32_t AIAct_ShowSuperCounter(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_ShowSuperCounter"); return 1; }
int32_t AIAct_ResetSuperCounter(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_ResetSuperCounter"); return 1; }
int32_t AIAct_ControlTexAnim(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_ControlTexAnim"); return 1; }
int32_t AIAct_PlayOtherMusic(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_PlayOtherMusic"); return 1; }
int32_t AIAct_AddVfx(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_AddVfx"); return 1; }
int32_t AIAct_PlayThrowMe(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_PlayThrowMe"); return 1; }
int32_t AIAct_PartSwitch(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_PartSwitch"); return 1; }
int32_t AIAct_LoseCoins(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_LoseCoins"); return 1; }
int32_t AIAct_SetCatchupSpeed(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetCatchupSpeed"); return 1; }
int32_t AIAct_SetMinVehicleVelocity(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetMinVehicleVelocity"); return 1; }
// The last of the action rows. The flow actions that follow have no instance, creature or first
// argument.
int32_t AIAct_UsePlayerNodeMagic(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_UsePlayerNodeMagic"); return 1; }
// Flow actions return nothing, so unlike the action rows they have no done value to give, and the
// report is the whole of their effect.
void FlowAct_CompleteLevel(RY_FLOWACT_ARGS) { (void)flow; (void)box; (void)words; (void)count; PENDING("FlowAct_CompleteLevel"); }
void FlowAct_GoToNewLevel(RY_FLOWACT_ARGS) { (void)flow; (void)box; (void)words; (void)count; PENDING("FlowAct_GoToNewLevel"); }
void FlowAct_PlaySpecial(RY_FLOWACT_ARGS) { (void)flow; (void)box; (void)words; (void)count; PENDING("FlowAct_PlaySpecial"); }
void FlowAct_SetRailSpecial(RY_FLOWACT_ARGS) { (void)flow; (void)box; (void)words; (void)count; PENDING("FlowAct_SetRailSpecial"); }
// Named like an action row above except for the prefix, which is what keeps the two apart in the
// reports.
void FlowAct_SetSuperCounter(RY_FLOWACT_ARGS) { (void)flow; (void)box; (void)words; (void)count; PENDING("FlowAct_SetSuperCounter"); }
void FlowAct_ActivateEpisodeLevelSelect(RY_FLOWACT_ARGS) { (void)flow; (void)box; (void)words; (void)count; PENDING("FlowAct_ActivateEpisodeLevelSelect"); }
void FlowAct_SetGizmoDynamic(RY_FLOWACT_ARGS) { (void)flow; (void)box; (void)words; (void)count; PENDING("FlowAct_SetGizmoDynamic"); }
void FlowAct_SetLEDObjectVisible(RY_FLOWACT_ARGS) { (void)flow; (void)box; (void)words; (void)count; PENDING("FlowAct_SetLEDObjectVisible"); }
// The next row's name begins with this whole name, so a plain text search for this one finds both.
void FlowAct_PlayLEDAnimation(RY_FLOWACT_ARGS) { (void)flow; (void)box; (void)words; (void)count; PENDING("FlowAct_PlayLEDAnimation"); }
void FlowAct_PlayLEDAnimationInstance(RY_FLOWACT_ARGS) { (void)flow; (void)box; (void)words; (void)count; PENDING("FlowAct_PlayLEDAnimationInstance"); }
void FlowAct_PlayUVTexAnimation(RY_FLOWACT_ARGS) { (void)flow; (void)box; (void)words; (void)count; PENDING("FlowAct_PlayUVTexAnimation"); }
// Changes neither the flow nor the box it is called with, so calling it again has no added effect
// on either.
void FlowAct_SetAreaAchievement(RY_FLOWACT_ARGS) { (void)flow; (void)box; (void)words; (void)count; PENDING("FlowAct_SetAreaAchievement"); }
// clang-format on
