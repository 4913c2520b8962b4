// The rows whose families are not built yet: each reports itself once and
// gives the neutral result (0.0, done, nothing).

#include "game/aiscript/AIGameHandlers.h"

#include "platform/foundation/system/Pending.h"

// clang-format off
float AICond_Active(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_Active"); return 0.0f; }
float AICond_Deactivated(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_Deactivated"); return 0.0f; }
float AICond_GotGun(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_GotGun"); return 0.0f; }
float AICond_PrefersBrawling(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_PrefersBrawling"); return 0.0f; }
float AICond_LocatorExist(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_LocatorExist"); return 0.0f; }
float AICond_LocatorSetExist(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_LocatorSetExist"); return 0.0f; }
float AICond_LocatorSetRangeXZ(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_LocatorSetRangeXZ"); return 0.0f; }
float AICond_LocatorSetRangeDP(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_LocatorSetRangeDP"); return 0.0f; }
float AICond_IsOnScreen(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_IsOnScreen"); return 0.0f; }
float AICond_OffScreenTimer(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_OffScreenTimer"); return 0.0f; }
float AICond_OnObject(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_OnObject"); return 0.0f; }
float AICond_OnSameObjectAsPlayer(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_OnSameObjectAsPlayer"); return 0.0f; }
float AICond_PlayerOnObject(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_PlayerOnObject"); return 0.0f; }
float AICond_EitherPlayerOnObject(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_EitherPlayerOnObject"); return 0.0f; }
float AICond_EitherPlayerLocatorRangeXZ(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_EitherPlayerLocatorRangeXZ"); return 0.0f; }
float AICond_OnGround(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_OnGround"); return 0.0f; }
float AICond_InMud(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_InMud"); return 0.0f; }
float AICond_BeenAlerted(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_BeenAlerted"); return 0.0f; }
float AICond_PlayerOnGround(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_PlayerOnGround"); return 0.0f; }
float AICond_SpawnCount(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_SpawnCount"); return 0.0f; }
float AICond_BehindCamera(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_BehindCamera"); return 0.0f; }
float AICond_LocatorOnScreen(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_LocatorOnScreen"); return 0.0f; }
float AICond_Blocking(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_Blocking"); return 0.0f; }
float AICond_BeenHit(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_BeenHit"); return 0.0f; }
float AICond_BeenHitNoFlicker(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_BeenHitNoFlicker"); return 0.0f; }
float AICond_Flickering(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_Flickering"); return 0.0f; }
float AICond_OpponentAdvancing(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_OpponentAdvancing"); return 0.0f; }
float AICond_HasAnim(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_HasAnim"); return 0.0f; }
float AICond_BeenHitByWhip(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_BeenHitByWhip"); return 0.0f; }
float AICond_BeenHitByParticles(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_BeenHitByParticles"); return 0.0f; }
float AICond_BeenHitByThrownItem(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_BeenHitByThrownItem"); return 0.0f; }
float AICond_HoverPhase(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_HoverPhase"); return 0.0f; }
float AICond_OnDynamicGrapple(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_OnDynamicGrapple"); return 0.0f; }
float AICond_OnGrapple(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_OnGrapple"); return 0.0f; }
float AICond_EitherPlayerOnLedge(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_EitherPlayerOnLedge"); return 0.0f; }
float AICond_XPos(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_XPos"); return 0.0f; }
float AICond_YPos(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_YPos"); return 0.0f; }
float AICond_ZPos(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_ZPos"); return 0.0f; }
float AICond_PlayerXPos(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_PlayerXPos"); return 0.0f; }
float AICond_PlayerYPos(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_PlayerYPos"); return 0.0f; }
float AICond_PlayerZPos(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_PlayerZPos"); return 0.0f; }
float AICond_CollidingWithOpponent(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_CollidingWithOpponent"); return 0.0f; }
float AICond_CollidingWithObject(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_CollidingWithObject"); return 0.0f; }
float AICond_Colliding(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_Colliding"); return 0.0f; }
float AICond_ObstacleAtStart(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_ObstacleAtStart"); return 0.0f; }
float AICond_ObstacleAtEnd(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_ObstacleAtEnd"); return 0.0f; }
float AICond_ObstaclePlaying(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_ObstaclePlaying"); return 0.0f; }
float AICond_ObstacleWithinActiveFrames(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_ObstacleWithinActiveFrames"); return 0.0f; }
float AICond_SpecialAtStart(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_SpecialAtStart"); return 0.0f; }
float AICond_SpecialAtEnd(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_SpecialAtEnd"); return 0.0f; }
float AICond_ObstacleLockedOpen(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_ObstacleLockedOpen"); return 0.0f; }
float AICond_ObstacleLockedShut(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_ObstacleLockedShut"); return 0.0f; }
float AICond_ObstacleOpenedByPlayer(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_ObstacleOpenedByPlayer"); return 0.0f; }
float AICond_ObstacleOpenedByEitherPlayer(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_ObstacleOpenedByEitherPlayer"); return 0.0f; }
float AICond_NearestPartyRangeToOrigin(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_NearestPartyRangeToOrigin"); return 0.0f; }
float AICond_AnimationFinished(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_AnimationFinished"); return 0.0f; }
float AICond_LeverActive(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_LeverActive"); return 0.0f; }
float AICond_EitherPlayerPullingLever(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_EitherPlayerPullingLever"); return 0.0f; }
float AICond_EitherPlayerUsingTechno(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_EitherPlayerUsingTechno"); return 0.0f; }
float AICond_PartyUnderCover(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_PartyUnderCover"); return 0.0f; }
float AICond_NumBaddiesThatCanSeePlayers(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_NumBaddiesThatCanSeePlayers"); return 0.0f; }
float AICond_PlayerCelebrating(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_PlayerCelebrating"); return 0.0f; }
float AICond_ForceAtStart(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_ForceAtStart"); return 0.0f; }
float AICond_ForceAtEnd(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_ForceAtEnd"); return 0.0f; }
float AICond_MagicAtEnd(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_MagicAtEnd"); return 0.0f; }
float AICond_PlayerUsingForce(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_PlayerUsingForce"); return 0.0f; }
float AICond_EitherPlayerUsingForce(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_EitherPlayerUsingForce"); return 0.0f; }
float AICond_UsingForce(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_UsingForce"); return 0.0f; }
float AICond_OnForcePlatform(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_OnForcePlatform"); return 0.0f; }
float AICond_PlayerOnForcePlatform(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_PlayerOnForcePlatform"); return 0.0f; }
float AICond_EitherPlayerOnForcePlatform(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_EitherPlayerOnForcePlatform"); return 0.0f; }
float AICond_EitherPlayerUsingLocomote(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_EitherPlayerUsingLocomote"); return 0.0f; }
float AICond_Player1UsingLocomote(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_Player1UsingLocomote"); return 0.0f; }
float AICond_Player2UsingLocomote(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_Player2UsingLocomote"); return 0.0f; }
float AICond_ForceBeingUsed(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_ForceBeingUsed"); return 0.0f; }
float AICond_MagicPushing(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_MagicPushing"); return 0.0f; }
float AICond_ForceComplete(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_ForceComplete"); return 0.0f; }
float AICond_ForceFinished(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_ForceFinished"); return 0.0f; }
float AICond_TurretAlive(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_TurretAlive"); return 0.0f; }
float AICond_PlayerDeflectingPart(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_PlayerDeflectingPart"); return 0.0f; }
float AICond_BuildItComplete(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_BuildItComplete"); return 0.0f; }
float AICond_DigComplete(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_DigComplete"); return 0.0f; }
float AICond_BlowupBlownup(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_BlowupBlownup"); return 0.0f; }
float AICond_IAm(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_IAm"); return 0.0f; }
float AICond_IAmA(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_IAmA"); return 0.0f; }
float AICond_OpponentIsA(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_OpponentIsA"); return 0.0f; }
float AICond_OpponentOpposesMe(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_OpponentOpposesMe"); return 0.0f; }
float AICond_OpponentIsPlayer1(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_OpponentIsPlayer1"); return 0.0f; }
float AICond_OpponentIsPlayer2(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_OpponentIsPlayer2"); return 0.0f; }
float AICond_OpponentIsAThreat(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_OpponentIsAThreat"); return 0.0f; }
float AICond_OpponentJustPickedUpWeapon(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_OpponentJustPickedUpWeapon"); return 0.0f; }
float AICond_BeenHitBy(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_BeenHitBy"); return 0.0f; }
float AICond_BeenHitByNamedObj(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_BeenHitByNamedObj"); return 0.0f; }
float AICond_BeenHitByObjType(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_BeenHitByObjType"); return 0.0f; }
float AICond_IAmAGoody(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_IAmAGoody"); return 0.0f; }
float AICond_IAmABaddy(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_IAmABaddy"); return 0.0f; }
float AICond_IAmANeutral(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_IAmANeutral"); return 0.0f; }
float AICond_IAmAGoodyBaddy(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_IAmAGoodyBaddy"); return 0.0f; }
float AICond_IAmAPartyCharacter(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_IAmAPartyCharacter"); return 0.0f; }
float AICond_EitherPlayerIs(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_EitherPlayerIs"); return 0.0f; }
float AICond_Player1Is(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_Player1Is"); return 0.0f; }
float AICond_Player2Is(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_Player2Is"); return 0.0f; }
float AICond_Player1Variant(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_Player1Variant"); return 0.0f; }
float AICond_Player2Variant(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_Player2Variant"); return 0.0f; }
float AICond_PlayerModelIs(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_PlayerModelIs"); return 0.0f; }
float AICond_IAmVarient(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_IAmVarient"); return 0.0f; }
float AICond_IsSetAlive(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_IsSetAlive"); return 0.0f; }
float AICond_NumInSetAlive(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_NumInSetAlive"); return 0.0f; }
float AICond_Player1InContext(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_Player1InContext"); return 0.0f; }
float AICond_Player2InContext(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_Player2InContext"); return 0.0f; }
float AICond_EitherPlayerInContext(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_EitherPlayerInContext"); return 0.0f; }
float AICond_AnyPartyMemberInContext(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_AnyPartyMemberInContext"); return 0.0f; }
float AICond_OpponentContext(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_OpponentContext"); return 0.0f; }
float AICond_TakeOverContext(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_TakeOverContext"); return 0.0f; }
float AICond_InLayer(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_InLayer"); return 0.0f; }
float AICond_OpponentInLayer(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_OpponentInLayer"); return 0.0f; }
float AICond_Player2Active(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_Player2Active"); return 0.0f; }
float AICond_NumBaddies(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_NumBaddies"); return 0.0f; }
float AICond_BeenToLevel(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_BeenToLevel"); return 0.0f; }
float AICond_LastLevel(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_LastLevel"); return 0.0f; }
float AICond_Message(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_Message"); return 0.0f; }
float AICond_ScriptParam(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_ScriptParam"); return 0.0f; }
float AICond_CutSceneStarted(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_CutSceneStarted"); return 0.0f; }
float AICond_CutSceneFinished(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_CutSceneFinished"); return 0.0f; }
float AICond_CutSceneExists(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_CutSceneExists"); return 0.0f; }
float AICond_PlayerInSock(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_PlayerInSock"); return 0.0f; }
float AICond_CutScenePlaying(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_CutScenePlaying"); return 0.0f; }
float AICond_RigidAnimFrame(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_RigidAnimFrame"); return 0.0f; }
float AICond_SockDistanceToPlayer(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_SockDistanceToPlayer"); return 0.0f; }
float AICond_SockDistanceToOpponent(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_SockDistanceToOpponent"); return 0.0f; }
float AICond_SockXDistanceToPlayer(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_SockXDistanceToPlayer"); return 0.0f; }
float AICond_PlayerDistanceAlongSock(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_PlayerDistanceAlongSock"); return 0.0f; }
float AICond_FurthestPlayerDistanceAlongSock(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_FurthestPlayerDistanceAlongSock"); return 0.0f; }
float AICond_Have2Players(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_Have2Players"); return 0.0f; }
float AICond_FinishedSpline(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_FinishedSpline"); return 0.0f; }
float AICond_CurrentHintId(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_CurrentHintId"); return 0.0f; }
float AICond_CurrentHint(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_CurrentHint"); return 0.0f; }
float AICond_HintAvailable(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_HintAvailable"); return 0.0f; }
float AICond_HintComplete(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_HintComplete"); return 0.0f; }
float AICond_Freeplay(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_Freeplay"); return 0.0f; }
float AICond_ChallengeMode(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_ChallengeMode"); return 0.0f; }
float AICond_PSP(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_PSP"); return 0.0f; }
float AICond_PS2(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_PS2"); return 0.0f; }
float AICond_AIOverrideControl(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_AIOverrideControl"); return 0.0f; }
float AICond_BoltsDontGetDeflectedBack(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_BoltsDontGetDeflectedBack"); return 0.0f; }
float AICond_CheatProgress(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_CheatProgress"); return 0.0f; }
float AICond_BigJumpComplete(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_BigJumpComplete"); return 0.0f; }
float AICond_RespawnLocatorIs(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_RespawnLocatorIs"); return 0.0f; }
float AICond_InMiniCut(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_InMiniCut"); return 0.0f; }
float AICond_DropBackInTimer(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_DropBackInTimer"); return 0.0f; }
float AICond_HelpWithTriggers(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_HelpWithTriggers"); return 0.0f; }
float AICond_HelpWithCarry(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_HelpWithCarry"); return 0.0f; }
float AICond_EitherPlayerPushingSpinner(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_EitherPlayerPushingSpinner"); return 0.0f; }
float AICond_CharacterRange(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_CharacterRange"); return 0.0f; }
float AICond_BeenSpawned(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_BeenSpawned"); return 0.0f; }
float AICond_LastAttackerRange(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_LastAttackerRange"); return 0.0f; }
float AICond_LastAttackerIsActivePlayer(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_LastAttackerIsActivePlayer"); return 0.0f; }
float AICond_PartyContainsMekkins(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_PartyContainsMekkins"); return 0.0f; }
float AICond_CannotReachDestination(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_CannotReachDestination"); return 0.0f; }
float AICond_TakenOver(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_TakenOver"); return 0.0f; }
float AICond_HasCoupledObject(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_HasCoupledObject"); return 0.0f; }
float AICond_HasCoupledObjectTakenOver(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_HasCoupledObjectTakenOver"); return 0.0f; }
float AICond_PlayerTakenOver(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_PlayerTakenOver"); return 0.0f; }
float AICond_HelpWithCoupledTakeOver(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_HelpWithCoupledTakeOver"); return 0.0f; }
float AICond_Player2TakenOver(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_Player2TakenOver"); return 0.0f; }
float AICond_EitherPlayerTakenOver(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_EitherPlayerTakenOver"); return 0.0f; }
float AICond_BeenTakenOver(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_BeenTakenOver"); return 0.0f; }
float AICond_OnSkimmerBike(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_OnSkimmerBike"); return 0.0f; }
float AICond_UnderPlayerControl(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_UnderPlayerControl"); return 0.0f; }
float AICond_PlayerIdIs(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_PlayerIdIs"); return 0.0f; }
float AICond_CharacterExists(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_CharacterExists"); return 0.0f; }
float AICond_CharacterTypeExists(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_CharacterTypeExists"); return 0.0f; }
float AICond_GotLocatorInSet(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_GotLocatorInSet"); return 0.0f; }
float AICond_LocatorIsFirstInSet(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_LocatorIsFirstInSet"); return 0.0f; }
float AICond_GotOpponentLOS(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_GotOpponentLOS"); return 0.0f; }
float AICond_EmptyTakeOver(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_EmptyTakeOver"); return 0.0f; }
float AICond_HasTakeOverTarget(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_HasTakeOverTarget"); return 0.0f; }
float AICond_HasTakeOverObject(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_HasTakeOverObject"); return 0.0f; }
float AICond_TakeOverRange(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_TakeOverRange"); return 0.0f; }
float AICond_TakeOverTargetInTriggerArea(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_TakeOverTargetInTriggerArea"); return 0.0f; }
float AICond_EitherPlayerInMyTriggerArea(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_EitherPlayerInMyTriggerArea"); return 0.0f; }
float AICond_InMultiTriggerArea(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_InMultiTriggerArea"); return 0.0f; }
float AICond_GotVictim(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_GotVictim"); return 0.0f; }
float AICond_IsVisible(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_IsVisible"); return 0.0f; }
float AICond_MySet(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_MySet"); return 0.0f; }
float AICond_ScreenWipe(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_ScreenWipe"); return 0.0f; }
float AICond_IAmPlayer2(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_IAmPlayer2"); return 0.0f; }
float AICond_HeadTurnRestricted(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_HeadTurnRestricted"); return 0.0f; }
float AICond_ShopActive(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_ShopActive"); return 0.0f; }
float AICond_StatusScreenActive(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_StatusScreenActive"); return 0.0f; }
float AICond_Side(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_Side"); return 0.0f; }
float AICond_NearestPartyRange(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_NearestPartyRange"); return 0.0f; }
float AICond_NearestPartyXZRange(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_NearestPartyXZRange"); return 0.0f; }
float AICond_OpponentToPlayerRange(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_OpponentToPlayerRange"); return 0.0f; }
float AICond_OpponentPathPosRange(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_OpponentPathPosRange"); return 0.0f; }
float AICond_OpponentRangeXZMinusRadiuses(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_OpponentRangeXZMinusRadiuses"); return 0.0f; }
float AICond_NearestVehicleRange(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_NearestVehicleRange"); return 0.0f; }
float AICond_GizmoOutput0(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_GizmoOutput0"); return 0.0f; }
float AICond_GizmoOutput1(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_GizmoOutput1"); return 0.0f; }
float AICond_GizmoOutput2(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_GizmoOutput2"); return 0.0f; }
float AICond_GizmoOutput3(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_GizmoOutput3"); return 0.0f; }
float AICond_GizmoOutput4(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_GizmoOutput4"); return 0.0f; }
float AICond_GizmoVisibility(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_GizmoVisibility"); return 0.0f; }
float AICond_WithinProxOfGizObstacleOnGround(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_WithinProxOfGizObstacleOnGround"); return 0.0f; }
float AICond_AngleAboutMyLocatorToPlayer(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_AngleAboutMyLocatorToPlayer"); return 0.0f; }
float AICond_AnimSpeedMul(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_AnimSpeedMul"); return 0.0f; }
float AICond_PickupBeenTurnedOn(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_PickupBeenTurnedOn"); return 0.0f; }
float AICond_FlowBoxComplete(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_FlowBoxComplete"); return 0.0f; }
float AICond_BeingTowed(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_BeingTowed"); return 0.0f; }
float AICond_MusicOn(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_MusicOn"); return 0.0f; }
float AICond_CharacterLoaded(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_CharacterLoaded"); return 0.0f; }
float AICond_AreaComplete(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_AreaComplete"); return 0.0f; }
float AICond_ShouldAttackOpponent(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_ShouldAttackOpponent"); return 0.0f; }
float AICond_InSwamp(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_InSwamp"); return 0.0f; }
float AICond_InSameTriggerAreaAsNearestPlayer(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_InSameTriggerAreaAsNearestPlayer"); return 0.0f; }
float AICond_NetworkGameOnGoing(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_NetworkGameOnGoing"); return 0.0f; }
float AICond_Player1SuperCarrying(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_Player1SuperCarrying"); return 0.0f; }
float AICond_Player2SuperCarrying(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_Player2SuperCarrying"); return 0.0f; }
float AICond_EitherPlayerSuperCarrying(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_EitherPlayerSuperCarrying"); return 0.0f; }
float AICond_IsContextAnimationFinished(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_IsContextAnimationFinished"); return 0.0f; }
float AICond_ContextAnimationFrame(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_ContextAnimationFrame"); return 0.0f; }
float AICond_AnimationPlaying(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_AnimationPlaying"); return 0.0f; }
float AICond_OnRideObject(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_OnRideObject"); return 0.0f; }
float AICond_AnyPartyOnRideObject(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_AnyPartyOnRideObject"); return 0.0f; }
float AICond_AnyPartyInTriggerArea(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_AnyPartyInTriggerArea"); return 0.0f; }
float AICond_AllPartyInTriggerArea(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_AllPartyInTriggerArea"); return 0.0f; }
float AICond_NumOfMySetInTriggerArea(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_NumOfMySetInTriggerArea"); return 0.0f; }
float AICond_IAmWoozy(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_IAmWoozy"); return 0.0f; }
float AICond_IAmUnderMimicbrew(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_IAmUnderMimicbrew"); return 0.0f; }
float AICond_ImAGirl(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_ImAGirl"); return 0.0f; }
float AICond_GotCnxCapability(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_GotCnxCapability"); return 0.0f; }
float AICond_CheckCoupled(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_CheckCoupled"); return 0.0f; }
float AICond_HasAbility(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_HasAbility"); return 0.0f; }
float AICond_AlertRange(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_AlertRange"); return 0.0f; }
float AICond_LocatorSetIs(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_LocatorSetIs"); return 0.0f; }
float AICond_MindControlled(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_MindControlled"); return 0.0f; }
float AICond_GoopVehicle(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_GoopVehicle"); return 0.0f; }
float AICond_NotTaggableSet(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_NotTaggableSet"); return 0.0f; }
float AICond_IAmInAlterEgo(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_IAmInAlterEgo"); return 0.0f; }
float AICond_OpponentInSpecialMove(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_OpponentInSpecialMove"); return 0.0f; }
float AICond_IAmInSpecialMove(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_IAmInSpecialMove"); return 0.0f; }
float AICond_OpponentAngle(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_OpponentAngle"); return 0.0f; }
float AICond_OpponentIsAVehicle(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_OpponentIsAVehicle"); return 0.0f; }
float AICond_NeutralInTriggerArea(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_NeutralInTriggerArea"); return 0.0f; }
float AICond_CompareHouse(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_CompareHouse"); return 0.0f; }
float AICond_InBarrel(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_InBarrel"); return 0.0f; }
float AICond_HalderHubNeedsToCrossSea(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_HalderHubNeedsToCrossSea"); return 0.0f; }
float AICond_LocatorInSameArea(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_LocatorInSameArea"); return 0.0f; }
float AICond_InPot(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_InPot"); return 0.0f; }
float AICond_PhobiaTriggered(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_PhobiaTriggered"); return 0.0f; }
float AICond_PlayerInRatform(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_PlayerInRatform"); return 0.0f; }
float AICond_ExtraPartyMember(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_ExtraPartyMember"); return 0.0f; }
float AICond_Player1InDeepWater(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_Player1InDeepWater"); return 0.0f; }
float AICond_Player2InDeepWater(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_Player2InDeepWater"); return 0.0f; }
float AICond_CharacterPurchased(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_CharacterPurchased"); return 0.0f; }
float AICond_BeenHitByBolt(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_BeenHitByBolt"); return 0.0f; }
float AICond_BeenHitByBolttypeId(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_BeenHitByBolttypeId"); return 0.0f; }
float AICond_BolttypeId(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_BolttypeId"); return 0.0f; }
float AICond_HasValidMyGizmo(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_HasValidMyGizmo"); return 0.0f; }
float AICond_MyGizmoIsObstacle(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_MyGizmoIsObstacle"); return 0.0f; }
float AICond_PlayerItemBeenPickedUp(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_PlayerItemBeenPickedUp"); return 0.0f; }
float AICond_IsCarryingPlayerItem(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_IsCarryingPlayerItem"); return 0.0f; }
float AICond_IsHoldingPlayerItem(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_IsHoldingPlayerItem"); return 0.0f; }
float AICond_HasCurrentPlayerItem(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_HasCurrentPlayerItem"); return 0.0f; }
float AICond_EitherPlayerIsCarryingItem(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_EitherPlayerIsCarryingItem"); return 0.0f; }
float AICond_PlayerItemInTriggerArea(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_PlayerItemInTriggerArea"); return 0.0f; }
float AICond_SuperCarryInTriggerArea(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_SuperCarryInTriggerArea"); return 0.0f; }
float AICond_NumberOfActiveSwords(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_NumberOfActiveSwords"); return 0.0f; }
float AICond_MyGizmoRange(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_MyGizmoRange"); return 0.0f; }
float AICond_MyGizmoRangeXZ(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_MyGizmoRangeXZ"); return 0.0f; }
float AICond_HitByMyLightBeam(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_HitByMyLightBeam"); return 0.0f; }
float AICond_Player1House(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_Player1House"); return 0.0f; }
float AICond_Player2House(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_Player2House"); return 0.0f; }
float AICond_MyHouse(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_MyHouse"); return 0.0f; }
float AICond_AbilityUnlocked(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_AbilityUnlocked"); return 0.0f; }
float AICond_FightGroupKilled(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_FightGroupKilled"); return 0.0f; }
float AICond_FightGroupActive(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_FightGroupActive"); return 0.0f; }
float AICond_FightGroupInActiveState(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_FightGroupInActiveState"); return 0.0f; }
float AICond_FightGroupComplete(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_FightGroupComplete"); return 0.0f; }
float AICond_InFightGroupArea(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_InFightGroupArea"); return 0.0f; }
float AICond_FrontOfFightGroupCue(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_FrontOfFightGroupCue"); return 0.0f; }
float AICond_JumpedFromFlyingMachine(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_JumpedFromFlyingMachine"); return 0.0f; }
float AICond_IAmInvisible(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_IAmInvisible"); return 0.0f; }
float AICond_Player1isInvisible(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_Player1isInvisible"); return 0.0f; }
float AICond_Player2isInvisible(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_Player2isInvisible"); return 0.0f; }
float AICond_Player1MadeInvisible(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_Player1MadeInvisible"); return 0.0f; }
float AICond_Player2MadeInvisible(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_Player2MadeInvisible"); return 0.0f; }
float AICond_AllPartyInvisible(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_AllPartyInvisible"); return 0.0f; }
float AICond_BurnDamage(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_BurnDamage"); return 0.0f; }
float AICond_AllTasksComplete(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_AllTasksComplete"); return 0.0f; }
float AICond_TaskCompleted(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_TaskCompleted"); return 0.0f; }
float AICond_CurrentTaskIs(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_CurrentTaskIs"); return 0.0f; }
float AICond_DistanceToCurrentTaskWaypoint(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_DistanceToCurrentTaskWaypoint"); return 0.0f; }
float AICond_CharacterOnLedge(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_CharacterOnLedge"); return 0.0f; }
float AICond_MyTurnToAttack(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_MyTurnToAttack"); return 0.0f; }
float AICond_NeedToTurn(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_NeedToTurn"); return 0.0f; }
float AICond_PlayerMovingTowards(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_PlayerMovingTowards"); return 0.0f; }
float AICond_HeadingIntoDoor(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_HeadingIntoDoor"); return 0.0f; }
float AICond_GuideAlreadyActive(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_GuideAlreadyActive"); return 0.0f; }
float AICond_OrloIsCurrentlyGuiding(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_OrloIsCurrentlyGuiding"); return 0.0f; }
float AICond_BeingJumpedOnByEitherPlayer(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_BeingJumpedOnByEitherPlayer"); return 0.0f; }
float AICond_ProximityTriggered(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_ProximityTriggered"); return 0.0f; }
float AICond_TakenOverObj(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_TakenOverObj"); return 0.0f; }
float AICond_PlayerTakenOverObj(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_PlayerTakenOverObj"); return 0.0f; }
float AICond_EitherPlayerTakenOverObj(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_EitherPlayerTakenOverObj"); return 0.0f; }
float AICond_ObstacleDone(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_ObstacleDone"); return 0.0f; }
float AICond_DestPosRange(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_DestPosRange"); return 0.0f; }
float AICond_IAmBugPitSafe(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_IAmBugPitSafe"); return 0.0f; }
float AICond_IAmBeingGreetedDist(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_IAmBeingGreetedDist"); return 0.0f; }
float AICond_IAmBeingGreeted(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_IAmBeingGreeted"); return 0.0f; }
float AICond_LevelTimePast(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_LevelTimePast"); return 0.0f; }
float AICond_LevelTime(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_LevelTime"); return 0.0f; }
float AICond_LevelTimeNoAPI(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_LevelTimeNoAPI"); return 0.0f; }
float AICond_StoredPosRange(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_StoredPosRange"); return 0.0f; }
float AICond_OpponentToStoredPosRange(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_OpponentToStoredPosRange"); return 0.0f; }
float AICond_VehicleHasArmour(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_VehicleHasArmour"); return 0.0f; }
float AICond_LevelPlay(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_LevelPlay"); return 0.0f; }
float AICond_EitherPlayerInAlterEgo(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_EitherPlayerInAlterEgo"); return 0.0f; }
float AICond_Player1InAlterEgo(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_Player1InAlterEgo"); return 0.0f; }
float AICond_Player2InAlterEgo(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_Player2InAlterEgo"); return 0.0f; }
float AICond_StickWaggleCount(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_StickWaggleCount"); return 0.0f; }
float AICond_IAmAFearwisp(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_IAmAFearwisp"); return 0.0f; }
float AICond_Y4PitMsgComp(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_Y4PitMsgComp"); return 0.0f; }
float AICond_Player1Cloaked(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_Player1Cloaked"); return 0.0f; }
float AICond_Player2Cloaked(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_Player2Cloaked"); return 0.0f; }
float AICond_IsCloaked(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_IsCloaked"); return 0.0f; }
float AICond_NearestPlayerCloaked(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_NearestPlayerCloaked"); return 0.0f; }
float AICond_ChooserIndex(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_ChooserIndex"); return 0.0f; }
float AICond_WantChat(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_WantChat"); return 0.0f; }
float AICond_OpponentWantChat(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_OpponentWantChat"); return 0.0f; }
float AICond_MusicOther(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_MusicOther"); return 0.0f; }
float AICond_CharacterRadius(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_CharacterRadius"); return 0.0f; }
float AICond_IsDemo(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_IsDemo"); return 0.0f; }
float AICond_IsDemoFreeplay(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; PENDING("AICond_IsDemoFreeplay"); return 0.0f; }
int32_t AIAct_Activate(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_Activate"); return 1; }
int32_t AIAct_DeActivate(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_DeActivate"); return 1; }
int32_t AIAct_ActivateChar(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_ActivateChar"); return 1; }
int32_t AIAct_LastPartyActivate(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_LastPartyActivate"); return 1; }
int32_t AIAct_ReEvaluateKrawlyGrid(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_ReEvaluateKrawlyGrid"); return 1; }
int32_t AIAct_WhipTie(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_WhipTie"); return 1; }
int32_t AIAct_ActivatePlayer(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_ActivatePlayer"); return 1; }
int32_t AIAct_DeActivatePlayer(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_DeActivatePlayer"); return 1; }
int32_t AIAct_DeactivateAllPlayers(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_DeactivateAllPlayers"); return 1; }
int32_t AIAct_SnapToLocator(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SnapToLocator"); return 1; }
int32_t AIAct_SetLocator(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetLocator"); return 1; }
int32_t AIAct_SetLocatorSet(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetLocatorSet"); return 1; }
int32_t AIAct_SnapToOrigin(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SnapToOrigin"); return 1; }
int32_t AIAct_BigJump(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_BigJump"); return 1; }
int32_t AIAct_SetDoomedEscapeLocator(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetDoomedEscapeLocator"); return 1; }
int32_t AIAct_SnapToPosition(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SnapToPosition"); return 1; }
int32_t AIAct_SnapToSockPosition(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SnapToSockPosition"); return 1; }
int32_t AIAct_ContextSetAnimation(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_ContextSetAnimation"); return 1; }
int32_t AIAct_AnimTimeRandom(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_AnimTimeRandom"); return 1; }
int32_t AIAct_StopAlterEgoReturn(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_StopAlterEgoReturn"); return 1; }
int32_t AIAct_SetHoverHeight(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetHoverHeight"); return 1; }
int32_t AIAct_CanOpenDoors(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_CanOpenDoors"); return 1; }
int32_t AIAct_CanShootOffScreen(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_CanShootOffScreen"); return 1; }
int32_t AIAct_OnlyActiveWhenTakenOver(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_OnlyActiveWhenTakenOver"); return 1; }
int32_t AIAct_KeepWeaponOut(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_KeepWeaponOut"); return 1; }
int32_t AIAct_SnapWeaponOut(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SnapWeaponOut"); return 1; }
int32_t AIAct_ResetContext(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_ResetContext"); return 1; }
int32_t AIAct_ResetVFX(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_ResetVFX"); return 1; }
int32_t AIAct_PrefersPlayers(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_PrefersPlayers"); return 1; }
int32_t AIAct_IgnorePlayers(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_IgnorePlayers"); return 1; }
int32_t AIAct_IgnorePlayable(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_IgnorePlayable"); return 1; }
int32_t AIAct_SetBoltsDontGetDeflectedBack(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetBoltsDontGetDeflectedBack"); return 1; }
int32_t AIAct_CanShootObstructions(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_CanShootObstructions"); return 1; }
int32_t AIAct_UseBigJumpToJump(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_UseBigJumpToJump"); return 1; }
int32_t AIAct_SetTaggable(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetTaggable"); return 1; }
int32_t AIAct_CatchUpForbidden(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_CatchUpForbidden"); return 1; }
int32_t AIAct_CannotDropIn(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_CannotDropIn"); return 1; }
int32_t AIAct_CanAttack(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_CanAttack"); return 1; }
int32_t AIAct_NotWithParty(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_NotWithParty"); return 1; }
int32_t AIAct_TakeDamage(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_TakeDamage"); return 1; }
int32_t AIAct_TagCharacter(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_TagCharacter"); return 1; }
int32_t AIAct_CanHitMagicObjects(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_CanHitMagicObjects"); return 1; }
int32_t AIAct_CanHitForceObjects(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_CanHitForceObjects"); return 1; }
int32_t AIAct_AlwaysBackFlip(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_AlwaysBackFlip"); return 1; }
int32_t AIAct_PlayerSkimmerHack(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_PlayerSkimmerHack"); return 1; }
int32_t AIAct_SetAnimSpeedMul(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetAnimSpeedMul"); return 1; }
int32_t AIAct_SetSide(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetSide"); return 1; }
int32_t AIAct_SetStateArea(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetStateArea"); return 1; }
int32_t AIAct_SetOpponent(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetOpponent"); return 1; }
int32_t AIAct_AttackOpponent(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_AttackOpponent"); return 1; }
int32_t AIAct_EngageOpponent(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_EngageOpponent"); return 1; }
int32_t AIAct_ShootAtOpponent(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_ShootAtOpponent"); return 1; }
int32_t AIAct_EngageObject(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_EngageObject"); return 1; }
int32_t AIAct_SplitCoOpActivate(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SplitCoOpActivate"); return 1; }
int32_t AIAct_SplitCoOpDeActivate(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SplitCoOpDeActivate"); return 1; }
int32_t AIAct_SetDeActivated(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetDeActivated"); return 1; }
int32_t AIAct_CanBlock(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_CanBlock"); return 1; }
int32_t AIAct_CanCauseDamage(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_CanCauseDamage"); return 1; }
int32_t AIAct_DontAimAt(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_DontAimAt"); return 1; }
int32_t AIAct_CanUseWeapon(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_CanUseWeapon"); return 1; }
int32_t AIAct_ForcePlayerRecoil(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_ForcePlayerRecoil"); return 1; }
int32_t AIAct_OverrideRecoilAnim(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_OverrideRecoilAnim"); return 1; }
int32_t AIAct_SetBoss(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetBoss"); return 1; }
int32_t AIAct_PlayActionMusic(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_PlayActionMusic"); return 1; }
int32_t AIAct_UpdateSockPos(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_UpdateSockPos"); return 1; }
int32_t AIAct_ThrowPart(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_ThrowPart"); return 1; }
int32_t AIAct_UseMagic(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_UseMagic"); return 1; }
int32_t AIAct_UseSpellIt(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_UseSpellIt"); return 1; }
int32_t AIAct_TriggerBlowUp(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_TriggerBlowUp"); return 1; }
int32_t AIAct_MagicPush(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_MagicPush"); return 1; }
int32_t AIAct_ZapOpponent(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_ZapOpponent"); return 1; }
int32_t AIAct_DeflectPlayersPart(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_DeflectPlayersPart"); return 1; }
int32_t AIAct_Kill(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_Kill"); return 1; }
int32_t AIAct_Explode(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_Explode"); return 1; }
int32_t AIAct_SetScriptState(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetScriptState"); return 1; }
int32_t AIAct_SetAIOverrideControl(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetAIOverrideControl"); return 1; }
int32_t AIAct_SetLastSafePathPos(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetLastSafePathPos"); return 1; }
int32_t AIAct_SetDisableContextProcessing(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetDisableContextProcessing"); return 1; }
int32_t AIAct_SetDontMove(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetDontMove"); return 1; }
int32_t AIAct_DontSetStoppedFlag(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_DontSetStoppedFlag"); return 1; }
int32_t AIAct_PressSpecialButton(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_PressSpecialButton"); return 1; }
int32_t AIAct_PressTagButton(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_PressTagButton"); return 1; }
int32_t AIAct_PressActionButton(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_PressActionButton"); return 1; }
int32_t AIAct_UseWeapon(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_UseWeapon"); return 1; }
int32_t AIAct_SetIgnorePlayerItemsTargetting(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetIgnorePlayerItemsTargetting"); return 1; }
int32_t AIAct_SetInvulnerable(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetInvulnerable"); return 1; }
int32_t AIAct_SetBrawlerClass(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetBrawlerClass"); return 1; }
int32_t AIAct_IgnoreBrawlerClass(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_IgnoreBrawlerClass"); return 1; }
int32_t AIAct_SetDropItemFlags(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetDropItemFlags"); return 1; }
int32_t AIAct_SetBlockType(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetBlockType"); return 1; }
int32_t AIAct_CheckBasicAbilities(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_CheckBasicAbilities"); return 1; }
int32_t AIAct_SetVehicleImpact(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetVehicleImpact"); return 1; }
int32_t AIAct_SetVehicleArmour(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetVehicleArmour"); return 1; }
int32_t AIAct_SetVehicleDamageStage(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetVehicleDamageStage"); return 1; }
int32_t AIAct_SetVehicleNoJump(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetVehicleNoJump"); return 1; }
int32_t AIAct_SetTrackable(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetTrackable"); return 1; }
int32_t AIAct_SetVehiclePFX(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetVehiclePFX"); return 1; }
int32_t AIAct_DontPush(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_DontPush"); return 1; }
int32_t AIAct_DontAvoidCharacter(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_DontAvoidCharacter"); return 1; }
int32_t AIAct_PressJumpButton(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_PressJumpButton"); return 1; }
int32_t AIAct_JumpAwayFromOpponent(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_JumpAwayFromOpponent"); return 1; }
int32_t AIAct_Wait(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_Wait"); return 1; }
int32_t AIAct_AddToSet(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_AddToSet"); return 1; }
int32_t AIAct_SetSpline(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetSpline"); return 1; }
int32_t AIAct_SetControlSystem(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetControlSystem"); return 1; }
int32_t AIAct_SetZeroAcceleration(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetZeroAcceleration"); return 1; }
int32_t AIAct_FollowDirection(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_FollowDirection"); return 1; }
int32_t AIAct_BreakFormation(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_BreakFormation"); return 1; }
int32_t AIAct_FormationMove(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_FormationMove"); return 1; }
int32_t AIAct_CreateCreatures(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_CreateCreatures"); return 1; }
int32_t AIAct_SelectRandomSpline(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SelectRandomSpline"); return 1; }
int32_t AIAct_CreateSplineCreatures(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_CreateSplineCreatures"); return 1; }
int32_t AIAct_SetCurrentSpeed(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetCurrentSpeed"); return 1; }
int32_t AIAct_SetRunSpeed(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetRunSpeed"); return 1; }
int32_t AIAct_SetWalkSpeed(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetWalkSpeed"); return 1; }
int32_t AIAct_SetMaxYRotSeek(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetMaxYRotSeek"); return 1; }
int32_t AIAct_SetHitPoints(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetHitPoints"); return 1; }
int32_t AIAct_SetShieldHitPoints(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetShieldHitPoints"); return 1; }
int32_t AIAct_MakeMeAGhost(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_MakeMeAGhost"); return 1; }
int32_t AIAct_AddPart(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_AddPart"); return 1; }
int32_t AIAct_AddPartDebris(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_AddPartDebris"); return 1; }
int32_t AIAct_AddExplosion(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_AddExplosion"); return 1; }
int32_t AIAct_LaunchGuidedMissile(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_LaunchGuidedMissile"); return 1; }
int32_t AIAct_SetHoverPhase(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetHoverPhase"); return 1; }
int32_t AIAct_UseCurrentSpeed(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_UseCurrentSpeed"); return 1; }
int32_t AIAct_SetGravityHeight(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetGravityHeight"); return 1; }
int32_t AIAct_ApplyGravity(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_ApplyGravity"); return 1; }
int32_t AIAct_ConveyorOverride(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_ConveyorOverride"); return 1; }
int32_t AIAct_IgnoreShoveSystem(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_IgnoreShoveSystem"); return 1; }
int32_t AIAct_CannotBeSeen(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_CannotBeSeen"); return 1; }
int32_t AIAct_CannotBeForcedBack(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_CannotBeForcedBack"); return 1; }
int32_t AIAct_CannotBePushed(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_CannotBePushed"); return 1; }
int32_t AIAct_CanTurn(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_CanTurn"); return 1; }
int32_t AIAct_NoIdleSpeed(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_NoIdleSpeed"); return 1; }
int32_t AIAct_SetVisibility(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetVisibility"); return 1; }
int32_t AIAct_SpecialObjSetPos(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SpecialObjSetPos"); return 1; }
int32_t AIAct_EnableSock(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_EnableSock"); return 1; }
int32_t AIAct_AddDebris(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_AddDebris"); return 1; }
int32_t AIAct_CameraRoll(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_CameraRoll"); return 1; }
int32_t AIAct_PlayCutScene(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_PlayCutScene"); return 1; }
int32_t AIAct_StopCutScene(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_StopCutScene"); return 1; }
int32_t AIAct_StopAllCutScenes(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_StopAllCutScenes"); return 1; }
int32_t AIAct_ImmuneToKillTerrain(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_ImmuneToKillTerrain"); return 1; }
int32_t AIAct_ImmuneToBolts(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_ImmuneToBolts"); return 1; }
int32_t AIAct_Respawnable(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_Respawnable"); return 1; }
int32_t AIAct_SetHint(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetHint"); return 1; }
int32_t AIAct_EnableHint(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_EnableHint"); return 1; }
int32_t AIAct_SetHintComplete(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetHintComplete"); return 1; }
int32_t AIAct_CancelHint(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_CancelHint"); return 1; }
int32_t AIAct_CycleCharacter(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_CycleCharacter"); return 1; }
int32_t AIAct_CnxController(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_CnxController"); return 1; }
int32_t AIAct_SetLoopingSfx(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetLoopingSfx"); return 1; }
int32_t AIAct_PlayLoopingSfx(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_PlayLoopingSfx"); return 1; }
int32_t AIAct_SetPunchSfxOverride(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetPunchSfxOverride"); return 1; }
int32_t AIAct_CameraCut(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_CameraCut"); return 1; }
int32_t AIAct_DynamicCameraCut(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_DynamicCameraCut"); return 1; }
int32_t AIAct_DynamicCameraCut_AddSubtitle(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_DynamicCameraCut_AddSubtitle"); return 1; }
int32_t AIAct_EndCameraCut(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_EndCameraCut"); return 1; }
int32_t AIAct_DontRaycastLOS(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_DontRaycastLOS"); return 1; }
int32_t AIAct_SetForceBack(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetForceBack"); return 1; }
int32_t AIAct_FaceCamera(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_FaceCamera"); return 1; }
int32_t AIAct_FaceCharacter(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_FaceCharacter"); return 1; }
int32_t AIAct_SpinOnSpot(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SpinOnSpot"); return 1; }
int32_t AIAct_FaceLocator(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_FaceLocator"); return 1; }
int32_t AIAct_FaceLocatorDir(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_FaceLocatorDir"); return 1; }
int32_t AIAct_FollowCharacter(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_FollowCharacter"); return 1; }
int32_t AIAct_FollowPlayer(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_FollowPlayer"); return 1; }
int32_t AIAct_FaceDirection(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_FaceDirection"); return 1; }
int32_t AIAct_MoveForward(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_MoveForward"); return 1; }
int32_t AIAct_SetFormationCommander(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetFormationCommander"); return 1; }
int32_t AIAct_RemoveThrownForceObjects(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_RemoveThrownForceObjects"); return 1; }
int32_t AIAct_AlwaysTriggerObstacle(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_AlwaysTriggerObstacle"); return 1; }
int32_t AIAct_CanTriggerObstacle(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_CanTriggerObstacle"); return 1; }
int32_t AIAct_StopObstacleLooping(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_StopObstacleLooping"); return 1; }
int32_t AIAct_StopObstacle(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_StopObstacle"); return 1; }
int32_t AIAct_PlayGizObstacle(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_PlayGizObstacle"); return 1; }
int32_t AIAct_PlayObstacle(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_PlayObstacle"); return 1; }
int32_t AIAct_PlayGizmoSpecial(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_PlayGizmoSpecial"); return 1; }
int32_t AIAct_SetObstacleToEnd(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetObstacleToEnd"); return 1; }
int32_t AIAct_HelpWithTriggers(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_HelpWithTriggers"); return 1; }
int32_t AIAct_UseTriggerSet(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_UseTriggerSet"); return 1; }
int32_t AIAct_PullLever(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_PullLever"); return 1; }
int32_t AIAct_UseTechno(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_UseTechno"); return 1; }
int32_t AIAct_UseGrapple(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_UseGrapple"); return 1; }
int32_t AIAct_UseLedge(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_UseLedge"); return 1; }
int32_t AIAct_PickUpItem(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_PickUpItem"); return 1; }
int32_t AIAct_ReleaseLocator(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_ReleaseLocator"); return 1; }
int32_t AIAct_AssignLocator(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_AssignLocator"); return 1; }
int32_t AIAct_GetLocatorFromSet(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_GetLocatorFromSet"); return 1; }
int32_t AIAct_MoveAwayFromLastAttacker(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_MoveAwayFromLastAttacker"); return 1; }
int32_t AIAct_MoveAwayFromNearestVehicle(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_MoveAwayFromNearestVehicle"); return 1; }
int32_t AIAct_ProbeMekkin(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_ProbeMekkin"); return 1; }
int32_t AIAct_AlertCreatures(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_AlertCreatures"); return 1; }
int32_t AIAct_SetLastAttacker(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetLastAttacker"); return 1; }
int32_t AIAct_LinkTurretToController(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_LinkTurretToController"); return 1; }
int32_t AIAct_TakeOver(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_TakeOver"); return 1; }
int32_t AIAct_ReleaseTakeOver(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_ReleaseTakeOver"); return 1; }
int32_t AIAct_DeactivateTakeOverObj(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_DeactivateTakeOverObj"); return 1; }
int32_t AIAct_TakeOverNearest(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_TakeOverNearest"); return 1; }
int32_t AIAct_RegisterTakeOverObject(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_RegisterTakeOverObject"); return 1; }
int32_t AIAct_SetTakeOverTarget(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetTakeOverTarget"); return 1; }
int32_t AIAct_CanTakeOver(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_CanTakeOver"); return 1; }
int32_t AIAct_ClearTakeOverTarget(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_ClearTakeOverTarget"); return 1; }
int32_t AIAct_AddGameMsgCount(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_AddGameMsgCount"); return 1; }
int32_t AIAct_AddMiscPickups(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_AddMiscPickups"); return 1; }
int32_t AIAct_CanBeCarried(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_CanBeCarried"); return 1; }
int32_t AIAct_CanBeTargettedByCable(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_CanBeTargettedByCable"); return 1; }
int32_t AIAct_IgnoreLastSafePathPos(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_IgnoreLastSafePathPos"); return 1; }
int32_t AIAct_AwkwardShapeOverride(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_AwkwardShapeOverride"); return 1; }
int32_t AIAct_IgnoreSlideTerrain(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_IgnoreSlideTerrain"); return 1; }
int32_t AIAct_SplineFollowTerrain(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SplineFollowTerrain"); return 1; }
int32_t AIAct_SetLayer(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetLayer"); return 1; }
int32_t AIAct_SuperCharSetLayer(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SuperCharSetLayer"); return 1; }
int32_t AIAct_CreateRider(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_CreateRider"); return 1; }
int32_t AIAct_CreateCoupled(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_CreateCoupled"); return 1; }
int32_t AIAct_AddTorpedoPacket(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_AddTorpedoPacket"); return 1; }
int32_t AIAct_RestockTorpedos(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_RestockTorpedos"); return 1; }
int32_t AIAct_ThrowDetonator(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_ThrowDetonator"); return 1; }
int32_t AIAct_SetScaleOverride(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetScaleOverride"); return 1; }
int32_t AIAct_DisableNarrowSocks(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_DisableNarrowSocks"); return 1; }
int32_t AIAct_UseTimeBasedUpdates(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_UseTimeBasedUpdates"); return 1; }
int32_t AIAct_MagicLightning(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_MagicLightning"); return 1; }
int32_t AIAct_Vorzak(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_Vorzak"); return 1; }
int32_t AIAct_WalkBackwards(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_WalkBackwards"); return 1; }
int32_t AIAct_AddScriptProcessor(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_AddScriptProcessor"); return 1; }
int32_t AIAct_SetUseOneAtOnce(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetUseOneAtOnce"); return 1; }
int32_t AIAct_SetAO_MaxAttackers(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetAO_MaxAttackers"); return 1; }
int32_t AIAct_SetAO_AttackersPerRow(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetAO_AttackersPerRow"); return 1; }
int32_t AIAct_SetAO_RowDist(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetAO_RowDist"); return 1; }
int32_t AIAct_SetAO_InitRowDist(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetAO_InitRowDist"); return 1; }
int32_t AIAct_SetTechnoComplete(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetTechnoComplete"); return 1; }
int32_t AIAct_LetGoOfBalloon(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_LetGoOfBalloon"); return 1; }
int32_t AIAct_DrawBossHitPoints(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_DrawBossHitPoints"); return 1; }
int32_t AIAct_CompleteLevel(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_CompleteLevel"); return 1; }
int32_t AIAct_GoToNewLevel(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_GoToNewLevel"); return 1; }
int32_t AIAct_SuppressBookend(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SuppressBookend"); return 1; }
int32_t AIAct_CircleLocator(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_CircleLocator"); return 1; }
int32_t AIAct_SecDoorButtonHack(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SecDoorButtonHack"); return 1; }
int32_t AIAct_FaceGizmo(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_FaceGizmo"); return 1; }
int32_t AIAct_FaceSpecial(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_FaceSpecial"); return 1; }
int32_t AIAct_TurnOnPickup(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_TurnOnPickup"); return 1; }
int32_t AIAct_CanHelpWithTriggers(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_CanHelpWithTriggers"); return 1; }
int32_t AIAct_IgnoreTriggerSet(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_IgnoreTriggerSet"); return 1; }
int32_t AIAct_CanCollideWithObjects(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_CanCollideWithObjects"); return 1; }
int32_t AIAct_ToggleEntity(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_ToggleEntity"); return 1; }
int32_t AIAct_SetShootOpponents(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetShootOpponents"); return 1; }
int32_t AIAct_PaintingShootBolt(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_PaintingShootBolt"); return 1; }
int32_t AIAct_PartyCanBeUnderCover(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_PartyCanBeUnderCover"); return 1; }
int32_t AIAct_RaceOpponent(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_RaceOpponent"); return 1; }
int32_t AIAct_IgnoreTurnAroundSpline(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_IgnoreTurnAroundSpline"); return 1; }
int32_t AIAct_CanMoveWhenDeactivated(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_CanMoveWhenDeactivated"); return 1; }
int32_t AIAct_ProcessScriptWhenDeactivated(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_ProcessScriptWhenDeactivated"); return 1; }
int32_t AIAct_DontAttack(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_DontAttack"); return 1; }
int32_t AIAct_CanPullLevers(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_CanPullLevers"); return 1; }
int32_t AIAct_DontTargetOthersOpponent(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_DontTargetOthersOpponent"); return 1; }
int32_t AIAct_AttachToDynamicGrapple(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_AttachToDynamicGrapple"); return 1; }
int32_t AIAct_SetDeflectBolts(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetDeflectBolts"); return 1; }
int32_t AIAct_GiveItem(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_GiveItem"); return 1; }
int32_t AIAct_AddItem(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_AddItem"); return 1; }
int32_t AIAct_ThrowItem(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_ThrowItem"); return 1; }
int32_t AIAct_ThrowItemSpeed(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_ThrowItemSpeed"); return 1; }
int32_t AIAct_DropCurrentItem(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_DropCurrentItem"); return 1; }
int32_t AIAct_DropItem(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_DropItem"); return 1; }
int32_t AIAct_RemoveItem(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_RemoveItem"); return 1; }
int32_t AIAct_RemoveItemEx(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_RemoveItemEx"); return 1; }
int32_t AIAct_PutAwayCurrentItem(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_PutAwayCurrentItem"); return 1; }
int32_t AIAct_GetDefaultItemOut(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_GetDefaultItemOut"); return 1; }
int32_t AIAct_DestroyItem(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_DestroyItem"); return 1; }
int32_t AIAct_TagHint(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_TagHint"); return 1; }
int32_t AIAct_StunOpponent(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_StunOpponent"); return 1; }
int32_t AIAct_SetCanBeMindControlled(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetCanBeMindControlled"); return 1; }
int32_t AIAct_SetCanBeBlackSleeped(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetCanBeBlackSleeped"); return 1; }
int32_t AIAct_VThrowItem(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_VThrowItem"); return 1; }
int32_t AIAct_SetVThrowItemType(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetVThrowItemType"); return 1; }
int32_t AIAct_VLockToPosition(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_VLockToPosition"); return 1; }
int32_t AIAct_PhysicsBoundrary(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_PhysicsBoundrary"); return 1; }
int32_t AIAct_SetVehicleTurnRates(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetVehicleTurnRates"); return 1; }
int32_t AIAct_SetVehicleMaxVelocity(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetVehicleMaxVelocity"); return 1; }
int32_t AIAct_SetVehicleCurrentSpline(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetVehicleCurrentSpline"); return 1; }
int32_t AIAct_SetGenericGoon(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetGenericGoon"); return 1; }
int32_t AIAct_SetWoozy(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetWoozy"); return 1; }
int32_t AIAct_ForceDropSuperCarryItems(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_ForceDropSuperCarryItems"); return 1; }
int32_t AIAct_ThrowSuperCarryAtOpponent(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_ThrowSuperCarryAtOpponent"); return 1; }
int32_t AIAct_AIScriptAnimContextReset(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_AIScriptAnimContextReset"); return 1; }
int32_t AIAct_CreateRailCreature(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_CreateRailCreature"); return 1; }
int32_t AIAct_ResetContextAIAnimation(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_ResetContextAIAnimation"); return 1; }
int32_t AIAct_BlowupSuperCarryItem(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_BlowupSuperCarryItem"); return 1; }
int32_t AIAct_SetCapability(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetCapability"); return 1; }
int32_t AIAct_CanUseSupercarry(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_CanUseSupercarry"); return 1; }
int32_t AIAct_SetSuperCarryGlowLOS(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetSuperCarryGlowLOS"); return 1; }
int32_t AIAct_IgnorePhobia(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_IgnorePhobia"); return 1; }
int32_t AIAct_IsPhobia(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_IsPhobia"); return 1; }
int32_t AIAct_SetFlockAntinodeActive(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetFlockAntinodeActive"); return 1; }
int32_t AIAct_IgnoreLOSWhenShootTarget(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_IgnoreLOSWhenShootTarget"); return 1; }
int32_t AIAct_IgnoreLOSWhenThrowTarget(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_IgnoreLOSWhenThrowTarget"); return 1; }
int32_t AIAct_IgnoreTerrainWhenShootTarget(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_IgnoreTerrainWhenShootTarget"); return 1; }
int32_t AIAct_IgnoreTerrainWhenThrowTarget(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_IgnoreTerrainWhenThrowTarget"); return 1; }
int32_t AIAct_CanDoMagicOnTeacher(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_CanDoMagicOnTeacher"); return 1; }
int32_t AIAct_BlockLikeTeacher(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_BlockLikeTeacher"); return 1; }
int32_t AIAct_InAnotherDimension(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_InAnotherDimension"); return 1; }
int32_t AIAct_NoFightingZone(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_NoFightingZone"); return 1; }
int32_t AIAct_SetHeadlights(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetHeadlights"); return 1; }
int32_t AIAct_AllowFightingInMiniCut(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_AllowFightingInMiniCut"); return 1; }
int32_t AIAct_SetDontDrawNumFrames(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetDontDrawNumFrames"); return 1; }
int32_t AIAct_DisableWhip(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_DisableWhip"); return 1; }
int32_t AIAct_TurnToFaceOpponent(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_TurnToFaceOpponent"); return 1; }
int32_t AIAct_PlayOverlay(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_PlayOverlay"); return 1; }
int32_t AIAct_GetOutRideObject(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_GetOutRideObject"); return 1; }
int32_t AIAct_GetInRideObject(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_GetInRideObject"); return 1; }
int32_t AIAct_CoupleVehicles(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_CoupleVehicles"); return 1; }
int32_t AIAct_UncoupleVehicles(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_UncoupleVehicles"); return 1; }
int32_t AIAct_SetBallooning(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetBallooning"); return 1; }
int32_t AIAct_ChangeTechnoTgt(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_ChangeTechnoTgt"); return 1; }
int32_t AIAct_SetFlickerTime(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetFlickerTime"); return 1; }
int32_t AIAct_SetNoLighting(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetNoLighting"); return 1; }
int32_t AIAct_GoToLocator(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_GoToLocator"); return 1; }
int32_t AIAct_GoToGizmo(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_GoToGizmo"); return 1; }
int32_t AIAct_EngageGizObstacle(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_EngageGizObstacle"); return 1; }
int32_t AIAct_SetSuperCounter(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetSuperCounter"); return 1; }
int32_t AIAct_ZipDown(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_ZipDown"); return 1; }
int32_t AIAct_FadeCover(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_FadeCover"); return 1; }
int32_t AIAct_EngageBlowup(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_EngageBlowup"); return 1; }
int32_t AIAct_EngageLocator(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_EngageLocator"); return 1; }
int32_t AIAct_FireSeed(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_FireSeed"); return 1; }
int32_t AIAct_ClearBoltTargPos(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_ClearBoltTargPos"); return 1; }
int32_t AIAct_StartSpecialMove(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_StartSpecialMove"); return 1; }
int32_t AIAct_SpecialMoveReleaseVictim(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SpecialMoveReleaseVictim"); return 1; }
int32_t AIAct_HelpWithCoupledTakeOver(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_HelpWithCoupledTakeOver"); return 1; }
int32_t AIAct_AlwaysDrawBossHitPoints(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_AlwaysDrawBossHitPoints"); return 1; }
int32_t AIAct_MakeTargetableByTorps(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_MakeTargetableByTorps"); return 1; }
int32_t AIAct_ThrowBlowUp(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_ThrowBlowUp"); return 1; }
int32_t AIAct_ActivateDoor(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_ActivateDoor"); return 1; }
int32_t AIAct_UseFreezeGun(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_UseFreezeGun"); return 1; }
int32_t AIAct_GoThroughDoor(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_GoThroughDoor"); return 1; }
int32_t AIAct_OverrideAnimation(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_OverrideAnimation"); return 1; }
int32_t AIAct_SetAnimLessonComplete(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetAnimLessonComplete"); return 1; }
int32_t AIAct_LessonComplete(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_LessonComplete"); return 1; }
int32_t AIAct_LevelUnlockAbility(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_LevelUnlockAbility"); return 1; }
int32_t AIAct_OverrideSpellBolt(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_OverrideSpellBolt"); return 1; }
int32_t AIAct_SetKuboSpecialFlag(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetKuboSpecialFlag"); return 1; }
int32_t AIAct_TurnOffKuboSpecial(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_TurnOffKuboSpecial"); return 1; }
int32_t AIAct_RepositionSpecialAtItem(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_RepositionSpecialAtItem"); return 1; }
int32_t AIAct_RepositionItemAtSpecial(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_RepositionItemAtSpecial"); return 1; }
int32_t AIAct_SetKuboSpecialCollision(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetKuboSpecialCollision"); return 1; }
int32_t AIAct_SetEntityAsBoundrary(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetEntityAsBoundrary"); return 1; }
int32_t AIAct_SuckPhysicsObjects(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SuckPhysicsObjects"); return 1; }
int32_t AIAct_SetDontTargetPlayer(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetDontTargetPlayer"); return 1; }
int32_t AIAct_SetOnlyAttackSet(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetOnlyAttackSet"); return 1; }
int32_t AIAct_PlugPlug(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_PlugPlug"); return 1; }
int32_t AIAct_TurnLightBeam(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_TurnLightBeam"); return 1; }
int32_t AIAct_UseLightBeam(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_UseLightBeam"); return 1; }
int32_t AIAct_SetAlwaysBurnGlow(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetAlwaysBurnGlow"); return 1; }
int32_t AIAct_SetDeathSpawnGizmo(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetDeathSpawnGizmo"); return 1; }
int32_t AIAct_SnapGizmoToCharacterPOI(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SnapGizmoToCharacterPOI"); return 1; }
int32_t AIAct_SetNoCharacterCollision(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetNoCharacterCollision"); return 1; }
int32_t AIAct_SetNoWhipDeactivation(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetNoWhipDeactivation"); return 1; }
int32_t AIAct_SetNoScriptChangeOnTag(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetNoScriptChangeOnTag"); return 1; }
int32_t AIAct_SwitchToLocatorPath(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SwitchToLocatorPath"); return 1; }
int32_t AIAct_ProcCharacterPurchase(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_ProcCharacterPurchase"); return 1; }
int32_t AIAct_SetCollected(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetCollected"); return 1; }
int32_t AIAct_SpawnUnder(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SpawnUnder"); return 1; }
int32_t AIAct_AssignMyGizmo(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_AssignMyGizmo"); return 1; }
int32_t AIAct_CreateFightGroup(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_CreateFightGroup"); return 1; }
int32_t AIAct_DestroyFightGroup(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_DestroyFightGroup"); return 1; }
int32_t AIAct_DestroyAllLevelFightGroups(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_DestroyAllLevelFightGroups"); return 1; }
int32_t AIAct_ActivateFightGroup(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_ActivateFightGroup"); return 1; }
int32_t AIAct_SetFightGroupExitLocator(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetFightGroupExitLocator"); return 1; }
int32_t AIAct_ChangeFightGroupParam(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_ChangeFightGroupParam"); return 1; }
int32_t AIAct_SetFightGroupStartSet(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetFightGroupStartSet"); return 1; }
int32_t AIAct_MergeFightGroup(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_MergeFightGroup"); return 1; }
int32_t AIAct_SetFightGroupOpponentTeams(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetFightGroupOpponentTeams"); return 1; }
int32_t AIAct_AddFightGroupOpponent(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_AddFightGroupOpponent"); return 1; }
int32_t AIAct_RemoveFightGroupOpponent(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_RemoveFightGroupOpponent"); return 1; }
int32_t AIAct_AddToFightGroupCue(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_AddToFightGroupCue"); return 1; }
int32_t AIAct_RemoveFromFightGroupCue(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_RemoveFromFightGroupCue"); return 1; }
int32_t AIAct_SetFightGroupPauseTimer(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetFightGroupPauseTimer"); return 1; }
int32_t AIAct_FlyOffScreen(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_FlyOffScreen"); return 1; }
int32_t AIAct_SetWeaponOut(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetWeaponOut"); return 1; }
int32_t AIAct_SetForceType(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetForceType"); return 1; }
int32_t AIAct_CanBeMagicPushed(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_CanBeMagicPushed"); return 1; }
int32_t AIAct_ExplodeOnImpact(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_ExplodeOnImpact"); return 1; }
int32_t AIAct_CanBeDisarmed(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_CanBeDisarmed"); return 1; }
int32_t AIAct_SetAged(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetAged"); return 1; }
int32_t AIAct_NoWandPush(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_NoWandPush"); return 1; }
int32_t AIAct_CantBeTransfigured(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_CantBeTransfigured"); return 1; }
int32_t AIAct_CanAlwaysDie(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_CanAlwaysDie"); return 1; }
int32_t AIAct_SetAmmo(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetAmmo"); return 1; }
int32_t AIAct_SetMagnetClimb(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetMagnetClimb"); return 1; }
int32_t AIAct_SetTakeNoDamage(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetTakeNoDamage"); return 1; }
int32_t AIAct_SetNoStun(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetNoStun"); return 1; }
int32_t AIAct_ChangeScript(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_ChangeScript"); return 1; }
int32_t AIAct_SetAlwaysAllowWhipTarget(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetAlwaysAllowWhipTarget"); return 1; }
int32_t AIAct_SetShootAccuracy(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetShootAccuracy"); return 1; }
int32_t AIAct_GoToCurrentTaskWaypoint(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_GoToCurrentTaskWaypoint"); return 1; }
int32_t AIAct_SetImmuneToImpacts(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetImmuneToImpacts"); return 1; }
int32_t AIAct_AddImpact(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_AddImpact"); return 1; }
int32_t AIAct_OrloGgotoDoor(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_OrloGgotoDoor"); return 1; }
int32_t AIAct_OrloGSnapToDoor(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_OrloGSnapToDoor"); return 1; }
int32_t AIAct_ShowNavigationIcon(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_ShowNavigationIcon"); return 1; }
int32_t AIAct_SpawnGuide(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SpawnGuide"); return 1; }
int32_t AIAct_CompleteTask(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_CompleteTask"); return 1; }
int32_t AIAct_SetObstacleAvoid(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetObstacleAvoid"); return 1; }
int32_t AIAct_SetBlowUpAvoid(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetBlowUpAvoid"); return 1; }
int32_t AIAct_SetGizmoAvoid(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetGizmoAvoid"); return 1; }
int32_t AIAct_SetCharacterObstacleAvoid(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetCharacterObstacleAvoid"); return 1; }
int32_t AIAct_SetAvoidPlayerRadius(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetAvoidPlayerRadius"); return 1; }
int32_t AIAct_BurstShoot(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_BurstShoot"); return 1; }
int32_t AIAct_SetZoneCapabilites(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetZoneCapabilites"); return 1; }
int32_t AIAct_FollowRaceLocSet(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_FollowRaceLocSet"); return 1; }
int32_t AIAct_SetWhipTetherWithoutLOS(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetWhipTetherWithoutLOS"); return 1; }
int32_t AIAct_BlockEdgeGroup(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_BlockEdgeGroup"); return 1; }
int32_t AIAct_FaceClosestPlayer(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_FaceClosestPlayer"); return 1; }
int32_t AIAct_PreventKill(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_PreventKill"); return 1; }
int32_t AIAct_DrawDoorMarker(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_DrawDoorMarker"); return 1; }
int32_t AIAct_EnableCollectionManager(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_EnableCollectionManager"); return 1; }
int32_t AIAct_ShowContentUnlockedMenu(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_ShowContentUnlockedMenu"); return 1; }
int32_t AIAct_ShowSuperCounter(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_ShowSuperCounter"); return 1; }
int32_t AIAct_ResetSuperCounter(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_ResetSuperCounter"); return 1; }
int32_t AIAct_ControlTexAnim(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_ControlTexAnim"); return 1; }
int32_t AIAct_CanUseLightUp(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_CanUseLightUp"); return 1; }
int32_t AIAct_Greet(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_Greet"); return 1; }
int32_t AIAct_GoToGreeter(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_GoToGreeter"); return 1; }
int32_t AIAct_ClearGreeter(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_ClearGreeter"); return 1; }
int32_t AIAct_Congratulate(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_Congratulate"); return 1; }
int32_t AIAct_LightUp(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_LightUp"); return 1; }
int32_t AIAct_ChooserThrob(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_ChooserThrob"); return 1; }
int32_t AIAct_PlayOtherMusic(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_PlayOtherMusic"); return 1; }
int32_t AIAct_StorePos(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_StorePos"); return 1; }
int32_t AIAct_GoToStoredPos(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_GoToStoredPos"); return 1; }
int32_t AIAct_AlwaysSonar(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_AlwaysSonar"); return 1; }
int32_t AIAct_AlwaysDodge(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_AlwaysDodge"); return 1; }
int32_t AIAct_CollideDamage(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_CollideDamage"); return 1; }
int32_t AIAct_StopCharacterJumpingToAvoid(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_StopCharacterJumpingToAvoid"); return 1; }
int32_t AIAct_TurnInvisible(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_TurnInvisible"); return 1; }
int32_t AIAct_MakeAllVisible(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_MakeAllVisible"); return 1; }
int32_t AIAct_IgnoreAsTarget(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_IgnoreAsTarget"); return 1; }
int32_t AIAct_AlwaysTarget(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_AlwaysTarget"); return 1; }
int32_t AIAct_SetChooserId(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetChooserId"); return 1; }
int32_t AIAct_AddVfx(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_AddVfx"); return 1; }
int32_t AIAct_DoAlterEgo(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_DoAlterEgo"); return 1; }
int32_t AIAct_Freeze(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_Freeze"); return 1; }
int32_t AIAct_NoTerrain(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_NoTerrain"); return 1; }
int32_t AIAct_ColdLevel(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_ColdLevel"); return 1; }
int32_t AIAct_PlayThrowMe(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_PlayThrowMe"); return 1; }
int32_t AIAct_ResetWaggleCount(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_ResetWaggleCount"); return 1; }
int32_t AIAct_WaggleFree(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_WaggleFree"); return 1; }
int32_t AIAct_PartSwitch(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_PartSwitch"); return 1; }
int32_t AIAct_PushToPosition(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_PushToPosition"); return 1; }
int32_t AIAct_LoseCoins(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_LoseCoins"); return 1; }
int32_t AIAct_SetCatchupSpeed(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetCatchupSpeed"); return 1; }
int32_t AIAct_ModifyPushPriority(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_ModifyPushPriority"); return 1; }
int32_t AIAct_SetMove3D(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetMove3D"); return 1; }
int32_t AIAct_SetMinVehicleVelocity(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetMinVehicleVelocity"); return 1; }
int32_t AIAct_UsePlayerNodeMagic(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_UsePlayerNodeMagic"); return 1; }
int32_t AIAct_SetWantChat(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetWantChat"); return 1; }
int32_t AIAct_NobodyAvoidCharacter(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_NobodyAvoidCharacter"); return 1; }
int32_t AIAct_NoShadows(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_NoShadows"); return 1; }
void FlowAct_SetVisibility(RY_FLOWACT_ARGS) { (void)flow; (void)box; (void)words; (void)count; PENDING("FlowAct_SetVisibility"); }
void FlowAct_SetPickupVisibility(RY_FLOWACT_ARGS) { (void)flow; (void)box; (void)words; (void)count; PENDING("FlowAct_SetPickupVisibility"); }
void FlowAct_ActivateChar(RY_FLOWACT_ARGS) { (void)flow; (void)box; (void)words; (void)count; PENDING("FlowAct_ActivateChar"); }
void FlowAct_ChangeTechnoTarget(RY_FLOWACT_ARGS) { (void)flow; (void)box; (void)words; (void)count; PENDING("FlowAct_ChangeTechnoTarget"); }
void FlowAct_SetAIState(RY_FLOWACT_ARGS) { (void)flow; (void)box; (void)words; (void)count; PENDING("FlowAct_SetAIState"); }
void FlowAct_CompleteLevel(RY_FLOWACT_ARGS) { (void)flow; (void)box; (void)words; (void)count; PENDING("FlowAct_CompleteLevel"); }
void FlowAct_GoToNewLevel(RY_FLOWACT_ARGS) { (void)flow; (void)box; (void)words; (void)count; PENDING("FlowAct_GoToNewLevel"); }
void FlowAct_GoThroughDoor(RY_FLOWACT_ARGS) { (void)flow; (void)box; (void)words; (void)count; PENDING("FlowAct_GoThroughDoor"); }
void FlowAct_PlaySpecial(RY_FLOWACT_ARGS) { (void)flow; (void)box; (void)words; (void)count; PENDING("FlowAct_PlaySpecial"); }
void FlowAct_PlayForce(RY_FLOWACT_ARGS) { (void)flow; (void)box; (void)words; (void)count; PENDING("FlowAct_PlayForce"); }
void FlowAct_PlayCutscene(RY_FLOWACT_ARGS) { (void)flow; (void)box; (void)words; (void)count; PENDING("FlowAct_PlayCutscene"); }
void FlowAct_StopCutscene(RY_FLOWACT_ARGS) { (void)flow; (void)box; (void)words; (void)count; PENDING("FlowAct_StopCutscene"); }
void FlowAct_canTakeOver(RY_FLOWACT_ARGS) { (void)flow; (void)box; (void)words; (void)count; PENDING("FlowAct_canTakeOver"); }
void FlowAct_SetRailSpecial(RY_FLOWACT_ARGS) { (void)flow; (void)box; (void)words; (void)count; PENDING("FlowAct_SetRailSpecial"); }
void FlowAct_PlayOverlay(RY_FLOWACT_ARGS) { (void)flow; (void)box; (void)words; (void)count; PENDING("FlowAct_PlayOverlay"); }
void FlowAct_SetSuperCounter(RY_FLOWACT_ARGS) { (void)flow; (void)box; (void)words; (void)count; PENDING("FlowAct_SetSuperCounter"); }
void FlowAct_ActivateEpisodeLevelSelect(RY_FLOWACT_ARGS) { (void)flow; (void)box; (void)words; (void)count; PENDING("FlowAct_ActivateEpisodeLevelSelect"); }
void FlowAct_SetRTL(RY_FLOWACT_ARGS) { (void)flow; (void)box; (void)words; (void)count; PENDING("FlowAct_SetRTL"); }
void FlowAct_SetGizmoDynamic(RY_FLOWACT_ARGS) { (void)flow; (void)box; (void)words; (void)count; PENDING("FlowAct_SetGizmoDynamic"); }
void FlowAct_SetLEDObjectVisible(RY_FLOWACT_ARGS) { (void)flow; (void)box; (void)words; (void)count; PENDING("FlowAct_SetLEDObjectVisible"); }
void FlowAct_PlayLEDAnimation(RY_FLOWACT_ARGS) { (void)flow; (void)box; (void)words; (void)count; PENDING("FlowAct_PlayLEDAnimation"); }
void FlowAct_PlayLEDAnimationInstance(RY_FLOWACT_ARGS) { (void)flow; (void)box; (void)words; (void)count; PENDING("FlowAct_PlayLEDAnimationInstance"); }
void FlowAct_PlayUVTexAnimation(RY_FLOWACT_ARGS) { (void)flow; (void)box; (void)words; (void)count; PENDING("FlowAct_PlayUVTexAnimation"); }
void FlowAct_GiveItem(RY_FLOWACT_ARGS) { (void)flow; (void)box; (void)words; (void)count; PENDING("FlowAct_GiveItem"); }
void FlowAct_PaintingShootBolt(RY_FLOWACT_ARGS) { (void)flow; (void)box; (void)words; (void)count; PENDING("FlowAct_PaintingShootBolt"); }
void FlowAct_CharModNoTimeLimit(RY_FLOWACT_ARGS) { (void)flow; (void)box; (void)words; (void)count; PENDING("FlowAct_CharModNoTimeLimit"); }
void FlowAct_BlockEdgeGroup(RY_FLOWACT_ARGS) { (void)flow; (void)box; (void)words; (void)count; PENDING("FlowAct_BlockEdgeGroup"); }
void FlowAct_TriggerAutoSave(RY_FLOWACT_ARGS) { (void)flow; (void)box; (void)words; (void)count; PENDING("FlowAct_TriggerAutoSave"); }
void FlowAct_SetAreaAchievement(RY_FLOWACT_ARGS) { (void)flow; (void)box; (void)words; (void)count; PENDING("FlowAct_SetAreaAchievement"); }
void FlowAct_EdgeGroupFlags(RY_FLOWACT_ARGS) { (void)flow; (void)box; (void)words; (void)count; PENDING("FlowAct_EdgeGroupFlags"); }
void FlowAct_SetZoneAbility(RY_FLOWACT_ARGS) { (void)flow; (void)box; (void)words; (void)count; PENDING("FlowAct_SetZoneAbility"); }
void FlowAct_SetGraphID(RY_FLOWACT_ARGS) { (void)flow; (void)box; (void)words; (void)count; PENDING("FlowAct_SetGraphID"); }
void FlowAct_NodeGroup(RY_FLOWACT_ARGS) { (void)flow; (void)box; (void)words; (void)count; PENDING("FlowAct_NodeGroup"); }
// clang-format on
