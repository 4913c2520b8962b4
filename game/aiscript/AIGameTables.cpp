// The game's three AI command tables, in row order.

#include "game/aiscript/AIGameTables.h"
#include "game/aiscript/AIGameConditions.h"

#include "game/aiscript/AIGameHandlers.h"

// clang-format off
const AIConditionEntry AIGame_ConditionTable[kAIGameConditionRows + 1] = {
    {"DrelnTest", AICond_DrelnTest, nullptr}, // 0
    {"Debug", AICond_Debug, nullptr}, // 1
    {"Active", AICond_Active, nullptr}, // 2
    {"Deactivated", AICond_Deactivated, nullptr}, // 3
    {"GotGun", AICond_GotGun, nullptr}, // 4
    {"PrefersBrawling", AICond_PrefersBrawling, nullptr}, // 5
    {"LocatorExist", AICond_LocatorExist, nullptr}, // 6
    {"LocatorSetExist", AICond_LocatorSetExist, nullptr}, // 7
    {"LocatorSetRangeXZ", AICond_LocatorSetRangeXZ, AIGame_SetupLocatorSet}, // 8
    {"LocatorSetRangeDP", AICond_LocatorSetRangeDP, AIGame_SetupLocatorSet}, // 9
    {"IsAlive", AICond_IsAlive, AIGame_SetupCharacterByName}, // 10
    {"IsOnScreen", AICond_IsOnScreen, AIGame_SetupCharacterByName}, // 11
    {"OffScreenTimer", AICond_OffScreenTimer, AIGame_SetupCharacterByName}, // 12
    {"OnObject", AICond_OnObject, AIGame_SetupSceneObject}, // 13
    {"OnSameObjectAsPlayer", AICond_OnSameObjectAsPlayer, nullptr}, // 14
    {"PlayerOnObject", AICond_PlayerOnObject, AIGame_SetupSceneObject}, // 15
    {"EitherPlayerOnObject", AICond_EitherPlayerOnObject, AIGame_SetupSceneObject}, // 16
    {"EitherPlayerLocatorRangeXZ", AICond_EitherPlayerLocatorRangeXZ, AIGame_SetupLocator}, // 17
    {"OnGround", AICond_OnGround, nullptr}, // 18
    {"InMud", AICond_InMud, nullptr}, // 19
    {"BeenAlerted", AICond_BeenAlerted, nullptr}, // 20
    {"PlayerOnGround", AICond_PlayerOnGround, nullptr}, // 21
    {"SpawnCount", AICond_SpawnCount, nullptr}, // 22
    {"BehindCamera", AICond_BehindCamera, nullptr}, // 23
    {"LocatorOnScreen", AICond_LocatorOnScreen, AIGame_SetupLocator}, // 24
    {"Blocking", AICond_Blocking, nullptr}, // 25
    {"BugPitSafe", AICond_BugPitSafe, nullptr}, // 26
    {"BeenHit", AICond_BeenHit, AIGame_SetupCharacterByName}, // 27
    {"BeenHitNoFlicker", AICond_BeenHitNoFlicker, AIGame_SetupCharacterByName}, // 28
    {"Flickering", AICond_Flickering, AIGame_SetupCharacterByName}, // 29
    {"OpponentAdvancing", AICond_OpponentAdvancing, nullptr}, // 30
    {"HasAnim", AICond_HasAnim, nullptr}, // 31
    {"BeenHitByWhip", AICond_BeenHitByWhip, AIGame_SetupCharacterByName}, // 32
    {"BeenHitByParticles", AICond_BeenHitByParticles, AIGame_SetupCharacterByName}, // 33
    {"BeenHitByThrownItem", AICond_BeenHitByThrownItem, AIGame_SetupCharacterByName}, // 34
    {"HoverPhase", AICond_HoverPhase, nullptr}, // 35
    {"HitPoints", AICond_HitPoints, AIGame_SetupCharacterByName}, // 36
    {"OnDynamicGrapple", AICond_OnDynamicGrapple, AIGame_SetupCharacterByName}, // 37
    {"OnGrapple", AICond_OnGrapple, AIGame_SetupAnyGizmo}, // 38
    {"EitherPlayerOnLedge", AICond_EitherPlayerOnLedge, AIGame_SetupAnyGizmo}, // 39
    {"XPos", AICond_XPos, AIGame_SetupCharacterByName}, // 40
    {"YPos", AICond_YPos, AIGame_SetupCharacterByName}, // 41
    {"ZPos", AICond_ZPos, AIGame_SetupCharacterByName}, // 42
    {"PlayerXPos", AICond_PlayerXPos, nullptr}, // 43
    {"PlayerYPos", AICond_PlayerYPos, nullptr}, // 44
    {"PlayerZPos", AICond_PlayerZPos, nullptr}, // 45
    {"CollidingWithOpponent", AICond_CollidingWithOpponent, nullptr}, // 46
    {"CollidingWithObject", AICond_CollidingWithObject, nullptr}, // 47
    {"Colliding", AICond_Colliding, nullptr}, // 48
    {"ObstacleAtStart", AICond_ObstacleAtStart, AIGame_SetupObstacle}, // 49
    {"ObstacleAtEnd", AICond_ObstacleAtEnd, AIGame_SetupObstacle}, // 50
    {"ObstaclePlaying", AICond_ObstaclePlaying, AIGame_SetupObstacle}, // 51
    {"ObstacleWithinActiveFrames", AICond_ObstacleWithinActiveFrames, AIGame_SetupObstacle}, // 52
    {"SpecialAtStart", AICond_SpecialAtStart, AIGame_SetupSpecial}, // 53
    {"SpecialAtEnd", AICond_SpecialAtEnd, AIGame_SetupSpecial}, // 54
    {"ObstacleLockedOpen", AICond_ObstacleLockedOpen, AIGame_SetupObstacle}, // 55
    {"ObstacleLockedShut", AICond_ObstacleLockedShut, AIGame_SetupObstacle}, // 56
    {"ObstacleOpenedByPlayer", AICond_ObstacleOpenedByPlayer, AIGame_SetupObstacle}, // 57
    {"ObstacleOpenedByEitherPlayer", AICond_ObstacleOpenedByEitherPlayer, AIGame_SetupObstacle}, // 58
    {"NearestPartyRangeToOrigin", AICond_NearestPartyRangeToOrigin, nullptr}, // 59
    {"AnimationFinished", AICond_AnimationFinished, AIGame_SetupSpecialAnim}, // 60
    {"LeverActive", AICond_LeverActive, AIGame_SetupLever}, // 61
    {"EitherPlayerPullingLever", AICond_EitherPlayerPullingLever, nullptr}, // 62
    {"EitherPlayerUsingTechno", AICond_EitherPlayerUsingTechno, nullptr}, // 63
    {"PartyUnderCover", AICond_PartyUnderCover, nullptr}, // 64
    {"NumBaddiesThatCanSeePlayers", AICond_NumBaddiesThatCanSeePlayers, nullptr}, // 65
    {"PlayerCelebrating", AICond_PlayerCelebrating, nullptr}, // 66
    {"ForceAtStart", AICond_ForceAtStart, AIGame_SetupMagic}, // 67
    {"ForceAtEnd", AICond_ForceAtEnd, AIGame_SetupMagic}, // 68
    {"MagicAtEnd", AICond_MagicAtEnd, AIGame_SetupMagic}, // 69
    {"PlayerUsingForce", AICond_PlayerUsingForce, AIGame_SetupMagic}, // 70
    {"EitherPlayerUsingForce", AICond_EitherPlayerUsingForce, AIGame_SetupMagic}, // 71
    {"UsingForce", AICond_UsingForce, AIGame_SetupMagic}, // 72
    {"OnForcePlatform", AICond_OnForcePlatform, AIGame_SetupMagicPlatform}, // 73
    {"PlayerOnForcePlatform", AICond_PlayerOnForcePlatform, AIGame_SetupMagicPlatform}, // 74
    {"EitherPlayerOnForcePlatform", AICond_EitherPlayerOnForcePlatform, AIGame_SetupMagicPlatform}, // 75
    {"EitherPlayerUsingLocomote", AICond_EitherPlayerUsingLocomote, AIGame_SetupLocomote}, // 76
    {"Player1UsingLocomote", AICond_Player1UsingLocomote, AIGame_SetupLocomote}, // 77
    {"Player2UsingLocomote", AICond_Player2UsingLocomote, AIGame_SetupLocomote}, // 78
    {"ForceBeingUsed", AICond_ForceBeingUsed, AIGame_SetupMagic}, // 79
    {"MagicPushing", AICond_MagicPushing, AIGame_SetupCharacterByName}, // 80
    {"ForceComplete", AICond_ForceComplete, AIGame_SetupMagic}, // 81
    {"ForceFinished", AICond_ForceFinished, AIGame_SetupMagic}, // 82
    {"TurretAlive", AICond_TurretAlive, nullptr}, // 83
    {"PlayerDeflectingPart", AICond_PlayerDeflectingPart, nullptr}, // 84
    {"BuildItComplete", AICond_BuildItComplete, nullptr}, // 85
    {"DigComplete", AICond_DigComplete, nullptr}, // 86
    {"BlowupBlownup", AICond_BlowupBlownup, AIGame_SetupBlowUp}, // 87
    {"IAm", AICond_IAm, AIGame_SetupCharacterByName}, // 88
    {"IAmA", AICond_IAmA, AIGame_SetupCharType}, // 89
    {"OpponentIsA", AICond_OpponentIsA, AIGame_SetupCharType}, // 90
    {"OpponentOpposesMe", AICond_OpponentOpposesMe, nullptr}, // 91
    {"OpponentIsPlayer1", AICond_OpponentIsPlayer1, nullptr}, // 92
    {"OpponentIsPlayer2", AICond_OpponentIsPlayer2, nullptr}, // 93
    {"OpponentIsAThreat", AICond_OpponentIsAThreat, nullptr}, // 94
    {"OpponentJustPickedUpWeapon", AICond_OpponentJustPickedUpWeapon, nullptr}, // 95
    {"BeenHitBy", AICond_BeenHitBy, AIGame_SetupSideMask}, // 96
    {"BeenHitByNamedObj", AICond_BeenHitByNamedObj, AIGame_SetupCharacterByName}, // 97
    {"BeenHitByObjType", AICond_BeenHitByObjType, nullptr}, // 98
    {"IAmAGoody", AICond_IAmAGoody, nullptr}, // 99
    {"IAmABaddy", AICond_IAmABaddy, nullptr}, // 100
    {"IAmANeutral", AICond_IAmANeutral, nullptr}, // 101
    {"IAmAGoodyBaddy", AICond_IAmAGoodyBaddy, nullptr}, // 102
    {"IAmAPartyCharacter", AICond_IAmAPartyCharacter, nullptr}, // 103
    {"EitherPlayerIs", AICond_EitherPlayerIs, AIGame_SetupCharacterByName}, // 104
    {"Player1Is", AICond_Player1Is, AIGame_SetupCharacterByName}, // 105
    {"Player2Is", AICond_Player2Is, AIGame_SetupCharacterByName}, // 106
    {"Player1Variant", AICond_Player1Variant, AIGame_SetupVariant}, // 107
    {"Player2Variant", AICond_Player2Variant, AIGame_SetupVariant}, // 108
    {"PlayerModelIs", AICond_PlayerModelIs, nullptr}, // 109
    {"IAmVarient", AICond_IAmVarient, AIGame_SetupVariant}, // 110
    {"IsSetAlive", AICond_IsSetAlive, AIGame_SetupSpawnSet}, // 111
    {"NumInSetAlive", AICond_NumInSetAlive, AIGame_SetupSpawnSet}, // 112
    {"Context", AICond_Context, nullptr}, // 113
    {"InContext", AICond_InContext, AIGame_SetupActionByName}, // 114
    {"Player1InContext", AICond_Player1InContext, AIGame_SetupActionByName}, // 115
    {"Player2InContext", AICond_Player2InContext, AIGame_SetupActionByName}, // 116
    {"EitherPlayerInContext", AICond_EitherPlayerInContext, AIGame_SetupActionByName}, // 117
    {"AnyPartyMemberInContext", AICond_AnyPartyMemberInContext, AIGame_SetupActionByName}, // 118
    {"OpponentContext", AICond_OpponentContext, AIGame_SetupActionByName}, // 119
    {"TakeOverContext", AICond_TakeOverContext, AIGame_SetupActionByName}, // 120
    {"InLayer", AICond_InLayer, AIGame_LayerByName}, // 121
    {"OpponentInLayer", AICond_OpponentInLayer, AIGame_LayerByName}, // 122
    {"Player2Active", AICond_Player2Active, nullptr}, // 123
    {"NumBaddies", AICond_NumBaddies, nullptr}, // 124
    {"BeenToLevel", AICond_BeenToLevel, AIGame_SetupLevel}, // 125
    {"LastLevel", AICond_LastLevel, AIGame_SetupLevel}, // 126
    {"Message", AICond_Message, nullptr}, // 127
    {"ScriptParam", AICond_ScriptParam, AIGame_SetupParam}, // 128
    {"CutSceneStarted", AICond_CutSceneStarted, nullptr}, // 129
    {"CutSceneFinished", AICond_CutSceneFinished, nullptr}, // 130
    {"CutSceneExists", AICond_CutSceneExists, nullptr}, // 131
    {"PlayerInSock", AICond_PlayerInSock, AIGame_SetupSock}, // 132
    {"CutScenePlaying", AICond_CutScenePlaying, nullptr}, // 133
    {"RigidAnimFrame", AICond_RigidAnimFrame, AIGame_SetupSpecialAnim}, // 134
    {"SockDistanceToPlayer", AICond_SockDistanceToPlayer, nullptr}, // 135
    {"SockDistanceToOpponent", AICond_SockDistanceToOpponent, nullptr}, // 136
    {"SockXDistanceToPlayer", AICond_SockXDistanceToPlayer, nullptr}, // 137
    {"PlayerDistanceAlongSock", AICond_PlayerDistanceAlongSock, nullptr}, // 138
    {"FurthestPlayerDistanceAlongSock", AICond_FurthestPlayerDistanceAlongSock, nullptr}, // 139
    {"Have2Players", AICond_Have2Players, nullptr}, // 140
    {"FinishedSpline", AICond_FinishedSpline, nullptr}, // 141
    {"CurrentHintId", AICond_CurrentHintId, nullptr}, // 142
    {"CurrentHint", AICond_CurrentHint, nullptr}, // 143
    {"HintAvailable", AICond_HintAvailable, nullptr}, // 144
    {"HintComplete", AICond_HintComplete, nullptr}, // 145
    {"Freeplay", AICond_Freeplay, nullptr}, // 146
    {"ChallengeMode", AICond_ChallengeMode, nullptr}, // 147
    {"PSP", AICond_PSP, nullptr}, // 148
    {"PS2", AICond_PS2, nullptr}, // 149
    {"AIOverrideControl", AICond_AIOverrideControl, AIGame_SetupCharacterByName}, // 150
    {"BoltsDontGetDeflectedBack", AICond_BoltsDontGetDeflectedBack, nullptr}, // 151
    {"CheatProgress", AICond_CheatProgress, nullptr}, // 152
    {"BigJumpComplete", AICond_BigJumpComplete, nullptr}, // 153
    {"RespawnLocatorIs", AICond_RespawnLocatorIs, AIGame_SetupLocator}, // 154
    {"InMiniCut", AICond_InMiniCut, nullptr}, // 155
    {"DropBackInTimer", AICond_DropBackInTimer, nullptr}, // 156
    {"HelpWithTriggers", AICond_HelpWithTriggers, nullptr}, // 157
    {"HelpWithCarry", AICond_HelpWithCarry, nullptr}, // 158
    {"EitherPlayerPushingSpinner", AICond_EitherPlayerPushingSpinner, nullptr}, // 159
    {"CharacterRange", AICond_CharacterRange, AIGame_SetupCharacterByName}, // 160
    {"BeenSpawned", AICond_BeenSpawned, nullptr}, // 161
    {"LastAttackerRange", AICond_LastAttackerRange, nullptr}, // 162
    {"LastAttackerIsActivePlayer", AICond_LastAttackerIsActivePlayer, nullptr}, // 163
    {"PartyContainsMekkins", AICond_PartyContainsMekkins, nullptr}, // 164
    {"CannotReachDestination", AICond_CannotReachDestination, nullptr}, // 165
    {"TakenOver", AICond_TakenOver, AIGame_SetupCharacterByName}, // 166
    {"HasCoupledObject", AICond_HasCoupledObject, AIGame_SetupCharacterByName}, // 167
    {"HasCoupledObjectTakenOver", AICond_HasCoupledObjectTakenOver, AIGame_SetupCharacterByName}, // 168
    {"PlayerTakenOver", AICond_PlayerTakenOver, nullptr}, // 169
    {"HelpWithCoupledTakeOver", AICond_HelpWithCoupledTakeOver, nullptr}, // 170
    {"Player2TakenOver", AICond_Player2TakenOver, nullptr}, // 171
    {"EitherPlayerTakenOver", AICond_EitherPlayerTakenOver, nullptr}, // 172
    {"BeenTakenOver", AICond_BeenTakenOver, AIGame_SetupCharacterByName}, // 173
    {"OnSkimmerBike", AICond_OnSkimmerBike, AIGame_SetupCharacterByName}, // 174
    {"UnderPlayerControl", AICond_UnderPlayerControl, AIGame_SetupCharacterByName}, // 175
    {"PlayerIdIs", AICond_PlayerIdIs, AIGame_SetupCharacterByName}, // 176
    {"CharacterExists", AICond_CharacterExists, AIGame_SetupCharacterByName}, // 177
    {"CharacterTypeExists", AICond_CharacterTypeExists, AIGame_SetupCharType}, // 178
    {"GotLocatorInSet", AICond_GotLocatorInSet, AIGame_SetupLocatorSet}, // 179
    {"LocatorIsFirstInSet", AICond_LocatorIsFirstInSet, nullptr}, // 180
    {"GotOpponentLOS", AICond_GotOpponentLOS, nullptr}, // 181
    {"EmptyTakeOver", AICond_EmptyTakeOver, nullptr}, // 182
    {"HasTakeOverTarget", AICond_HasTakeOverTarget, AIGame_SetupCharacterKey}, // 183
    {"HasTakeOverObject", AICond_HasTakeOverObject, AIGame_SetupCharacterKey}, // 184
    {"TakeOverRange", AICond_TakeOverRange, nullptr}, // 185
    {"TakeOverTargetInTriggerArea", AICond_TakeOverTargetInTriggerArea, AIGame_SetupArea}, // 186
    {"EitherPlayerInMyTriggerArea", AICond_EitherPlayerInMyTriggerArea, nullptr}, // 187
    {"InMultiTriggerArea", AICond_InMultiTriggerArea, nullptr}, // 188
    {"GotVictim", AICond_GotVictim, nullptr}, // 189
    {"IsVisible", AICond_IsVisible, AIGame_SetupWordItself}, // 190
    {"MySet", AICond_MySet, nullptr}, // 191
    {"ScreenWipe", AICond_ScreenWipe, nullptr}, // 192
    {"IAmPlayer2", AICond_IAmPlayer2, nullptr}, // 193
    {"HeadTurnRestricted", AICond_HeadTurnRestricted, nullptr}, // 194
    {"ShopActive", AICond_ShopActive, nullptr}, // 195
    {"StatusScreenActive", AICond_StatusScreenActive, nullptr}, // 196
    {"Side", AICond_Side, AIGame_SetupSide}, // 197
    {"NearestPartyRange", AICond_NearestPartyRange, nullptr}, // 198
    {"NearestPartyXZRange", AICond_NearestPartyXZRange, nullptr}, // 199
    {"OpponentToPlayerRange", AICond_OpponentToPlayerRange, nullptr}, // 200
    {"OpponentPathPosRange", AICond_OpponentPathPosRange, nullptr}, // 201
    {"OpponentRangeY", AICond_OpponentRangeY, nullptr}, // 202
    {"OpponentRangeXZ", AICond_OpponentRangeXZ, nullptr}, // 203
    {"OpponentRangeXZMinusRadiuses", AICond_OpponentRangeXZMinusRadiuses, nullptr}, // 204
    {"NearestVehicleRange", AICond_NearestVehicleRange, nullptr}, // 205
    {"GizmoOutput0", AICond_GizmoOutput0, AIGame_SetupAnyGizmo}, // 206
    {"GizmoOutput1", AICond_GizmoOutput1, AIGame_SetupAnyGizmo}, // 207
    {"GizmoOutput2", AICond_GizmoOutput2, AIGame_SetupAnyGizmo}, // 208
    {"GizmoOutput3", AICond_GizmoOutput3, AIGame_SetupAnyGizmo}, // 209
    {"GizmoOutput4", AICond_GizmoOutput4, AIGame_SetupAnyGizmo}, // 210
    {"GizmoVisibility", AICond_GizmoVisibility, AIGame_SetupAnyGizmo}, // 211
    {"WithinProxOfGizObstacleOnGround", AICond_WithinProxOfGizObstacleOnGround, nullptr}, // 212
    {"AngleAboutMyLocatorToPlayer", AICond_AngleAboutMyLocatorToPlayer, AIGame_SetupPlayerSelector}, // 213
    {"AnimSpeedMul", AICond_AnimSpeedMul, nullptr}, // 214
    {"PickupBeenTurnedOn", AICond_PickupBeenTurnedOn, nullptr}, // 215
    {"FlowBoxComplete", AICond_FlowBoxComplete, AIGame_SetupFlowBox}, // 216
    {"BeingTowed", AICond_BeingTowed, nullptr}, // 217
    {"MusicOn", AICond_MusicOn, nullptr}, // 218
    {"CharacterLoaded", AICond_CharacterLoaded, AIGame_SetupCharType}, // 219
    {"AreaComplete", AICond_AreaComplete, nullptr}, // 220
    {"ShouldAttackOpponent", AICond_ShouldAttackOpponent, nullptr}, // 221
    {"InSwamp", AICond_InSwamp, nullptr}, // 222
    {"InSameTriggerAreaAsNearestPlayer", AICond_InSameTriggerAreaAsNearestPlayer, nullptr}, // 223
    {"NetworkGameOnGoing", AICond_NetworkGameOnGoing, nullptr}, // 224
    {"Player1SuperCarrying", AICond_Player1SuperCarrying, AIGame_SetupItem}, // 225
    {"Player2SuperCarrying", AICond_Player2SuperCarrying, AIGame_SetupItem}, // 226
    {"EitherPlayerSuperCarrying", AICond_EitherPlayerSuperCarrying, AIGame_SetupItem}, // 227
    {"IsContextAnimationFinished", AICond_IsContextAnimationFinished, AIGame_SetupCharacterKey}, // 228
    {"ContextAnimationFrame", AICond_ContextAnimationFrame, nullptr}, // 229
    {"AnimationPlaying", AICond_AnimationPlaying, AIGame_SetupAnimAction}, // 230
    {"OnRideObject", AICond_OnRideObject, nullptr}, // 231
    {"AnyPartyOnRideObject", AICond_AnyPartyOnRideObject, nullptr}, // 232
    {"AnyPartyInTriggerArea", AICond_AnyPartyInTriggerArea, AIGame_SetupArea}, // 233
    {"AllPartyInTriggerArea", AICond_AllPartyInTriggerArea, AIGame_SetupArea}, // 234
    {"NumOfMySetInTriggerArea", AICond_NumOfMySetInTriggerArea, AIGame_SetupArea}, // 235
    {"IAmWoozy", AICond_IAmWoozy, nullptr}, // 236
    {"IAmUnderMimicbrew", AICond_IAmUnderMimicbrew, nullptr}, // 237
    {"ImAGirl", AICond_ImAGirl, nullptr}, // 238
    {"GotCnxCapability", AICond_GotCnxCapability, AIGame_SetupCapability}, // 239
    {"CheckCoupled", AICond_CheckCoupled, nullptr}, // 240
    {"HasAbility", AICond_HasAbility, nullptr}, // 241
    {"AlertRange", AICond_AlertRange, nullptr}, // 242
    {"LocatorSetIs", AICond_LocatorSetIs, AIGame_SetupLocatorSet}, // 243
    {"MindControlled", AICond_MindControlled, nullptr}, // 244
    {"GoopVehicle", AICond_GoopVehicle, nullptr}, // 245
    {"NotTaggableSet", AICond_NotTaggableSet, AIGame_SetupCharacterByName}, // 246
    {"IAmInAlterEgo", AICond_IAmInAlterEgo, nullptr}, // 247
    {"OpponentInSpecialMove", AICond_OpponentInSpecialMove, nullptr}, // 248
    {"IAmInSpecialMove", AICond_IAmInSpecialMove, nullptr}, // 249
    {"OpponentAngle", AICond_OpponentAngle, nullptr}, // 250
    {"OpponentIsAVehicle", AICond_OpponentIsAVehicle, nullptr}, // 251
    {"NeutralInTriggerArea", AICond_NeutralInTriggerArea, AIGame_SetupArea}, // 252
    {"CompareHouse", AICond_CompareHouse, nullptr}, // 253
    {"InBarrel", AICond_InBarrel, nullptr}, // 254
    {"HalderHubNeedsToCrossSea", AICond_HalderHubNeedsToCrossSea, nullptr}, // 255
    {"LocatorInSameArea", AICond_LocatorInSameArea, nullptr}, // 256
    {"InPot", AICond_InPot, nullptr}, // 257
    {"PhobiaTriggered", AICond_PhobiaTriggered, nullptr}, // 258
    {"PlayerInRatform", AICond_PlayerInRatform, nullptr}, // 259
    {"ExtraPartyMember", AICond_ExtraPartyMember, nullptr}, // 260
    {"Player1InDeepWater", AICond_Player1InDeepWater, nullptr}, // 261
    {"Player2InDeepWater", AICond_Player2InDeepWater, nullptr}, // 262
    {"CharacterPurchased", AICond_CharacterPurchased, nullptr}, // 263
    {"BeenHitByBolt", AICond_BeenHitByBolt, nullptr}, // 264
    {"BeenHitByBolttypeId", AICond_BeenHitByBolttypeId, AIGame_SetupCharacterKey}, // 265
    {"BolttypeId", AICond_BolttypeId, nullptr}, // 266
    {"HasValidMyGizmo", AICond_HasValidMyGizmo, nullptr}, // 267
    {"MyGizmoIsObstacle", AICond_MyGizmoIsObstacle, nullptr}, // 268
    {"PlayerItemBeenPickedUp", AICond_PlayerItemBeenPickedUp, AIGame_SetupItem}, // 269
    {"IsCarryingPlayerItem", AICond_IsCarryingPlayerItem, AIGame_SetupItemType}, // 270
    {"IsHoldingPlayerItem", AICond_IsHoldingPlayerItem, AIGame_SetupItemType}, // 271
    {"HasCurrentPlayerItem", AICond_HasCurrentPlayerItem, nullptr}, // 272
    {"EitherPlayerIsCarryingItem", AICond_EitherPlayerIsCarryingItem, AIGame_SetupItemType}, // 273
    {"PlayerItemInTriggerArea", AICond_PlayerItemInTriggerArea, AIGame_SetupArea}, // 274
    {"SuperCarryInTriggerArea", AICond_SuperCarryInTriggerArea, AIGame_SetupArea}, // 275
    {"NumberOfActiveSwords", AICond_NumberOfActiveSwords, nullptr}, // 276
    {"MyGizmoRange", AICond_MyGizmoRange, nullptr}, // 277
    {"MyGizmoRangeXZ", AICond_MyGizmoRangeXZ, nullptr}, // 278
    {"HitByMyLightBeam", AICond_HitByMyLightBeam, nullptr}, // 279
    {"Player1House", AICond_Player1House, nullptr}, // 280
    {"Player2House", AICond_Player2House, nullptr}, // 281
    {"MyHouse", AICond_MyHouse, nullptr}, // 282
    {"AbilityUnlocked", AICond_AbilityUnlocked, AIGame_SetupAbility}, // 283
    {"FightGroupKilled", AICond_FightGroupKilled, AIGame_SetupGroupNumber}, // 284
    {"FightGroupActive", AICond_FightGroupActive, AIGame_SetupGroupNumber}, // 285
    {"FightGroupInActiveState", AICond_FightGroupInActiveState, AIGame_SetupGroupNumber}, // 286
    {"FightGroupComplete", AICond_FightGroupComplete, AIGame_SetupGroupNumber}, // 287
    {"InFightGroupArea", AICond_InFightGroupArea, nullptr}, // 288
    {"FrontOfFightGroupCue", AICond_FrontOfFightGroupCue, nullptr}, // 289
    {"JumpedFromFlyingMachine", AICond_JumpedFromFlyingMachine, nullptr}, // 290
    {"IAmInvisible", AICond_IAmInvisible, nullptr}, // 291
    {"Player1isInvisible", AICond_Player1isInvisible, nullptr}, // 292
    {"Player2isInvisible", AICond_Player2isInvisible, nullptr}, // 293
    {"Player1MadeInvisible", AICond_Player1MadeInvisible, nullptr}, // 294
    {"Player2MadeInvisible", AICond_Player2MadeInvisible, nullptr}, // 295
    {"IAmInvisible", AICond_IAmInvisible, nullptr}, // 296
    {"AllPartyInvisible", AICond_AllPartyInvisible, nullptr}, // 297
    {"BurnDamage", AICond_BurnDamage, nullptr}, // 298
    {"AllTasksComplete", AICond_AllTasksComplete, nullptr}, // 299
    {"TaskCompleted", AICond_TaskCompleted, nullptr}, // 300
    {"CurrentTaskIs", AICond_CurrentTaskIs, nullptr}, // 301
    {"DistanceToCurrentTaskWaypoint", AICond_DistanceToCurrentTaskWaypoint, nullptr}, // 302
    {"CharacterOnLedge", AICond_CharacterOnLedge, AIGame_SetupAnyGizmo}, // 303
    {"MyTurnToAttack", AICond_MyTurnToAttack, nullptr}, // 304
    {"NeedToTurn", AICond_NeedToTurn, nullptr}, // 305
    {"PlayerMovingTowards", AICond_PlayerMovingTowards, nullptr}, // 306
    {"HeadingIntoDoor", AICond_HeadingIntoDoor, nullptr}, // 307
    {"GuideAlreadyActive", AICond_GuideAlreadyActive, nullptr}, // 308
    {"OrloIsCurrentlyGuiding", AICond_OrloIsCurrentlyGuiding, nullptr}, // 309
    {"BeingJumpedOnByEitherPlayer", AICond_BeingJumpedOnByEitherPlayer, nullptr}, // 310
    {"ProximityTriggered", AICond_ProximityTriggered, nullptr}, // 311
    {"TakenOverObj", AICond_TakenOverObj, nullptr}, // 312
    {"PlayerTakenOverObj", AICond_PlayerTakenOverObj, nullptr}, // 313
    {"EitherPlayerTakenOverObj", AICond_EitherPlayerTakenOverObj, nullptr}, // 314
    {"ObstacleDone", AICond_ObstacleDone, AIGame_SetupAnyGizmo}, // 315
    {"DestPosRange", AICond_DestPosRange, nullptr}, // 316
    {"IAmBugPitSafe", AICond_IAmBugPitSafe, nullptr}, // 317
    {"IAmBeingGreetedDist", AICond_IAmBeingGreetedDist, nullptr}, // 318
    {"IAmBeingGreeted", AICond_IAmBeingGreeted, nullptr}, // 319
    {"LevelTimePast", AICond_LevelTimePast, AIGame_SetupFloatBits}, // 320
    {"LevelTime", AICond_LevelTime, nullptr}, // 321
    {"LevelTimeNoAPI", AICond_LevelTimeNoAPI, nullptr}, // 322
    {"StoredPosRange", AICond_StoredPosRange, nullptr}, // 323
    {"OpponentToStoredPosRange", AICond_OpponentToStoredPosRange, nullptr}, // 324
    {"VehicleHasArmour", AICond_VehicleHasArmour, nullptr}, // 325
    {"LevelPlay", AICond_LevelPlay, nullptr}, // 326
    {"EitherPlayerInAlterEgo", AICond_EitherPlayerInAlterEgo, nullptr}, // 327
    {"Player1InAlterEgo", AICond_Player1InAlterEgo, nullptr}, // 328
    {"Player2InAlterEgo", AICond_Player2InAlterEgo, nullptr}, // 329
    {"StickWaggleCount", AICond_StickWaggleCount, nullptr}, // 330
    {"IAmAFearwisp", AICond_IAmAFearwisp, nullptr}, // 331
    {"OpponentYAngleDiff", AICond_OpponentYAngleDiff, nullptr}, // 332
    {"Y4PitMsgComp", AICond_Y4PitMsgComp, nullptr}, // 333
    {"Player1Cloaked", AICond_Player1Cloaked, nullptr}, // 334
    {"Player2Cloaked", AICond_Player2Cloaked, nullptr}, // 335
    {"IsCloaked", AICond_IsCloaked, AIGame_SetupCharacterByName}, // 336
    {"NearestPlayerCloaked", AICond_NearestPlayerCloaked, nullptr}, // 337
    {"ChooserIndex", AICond_ChooserIndex, AIGame_SetupCharacterByName}, // 338
    {"WantChat", AICond_WantChat, nullptr}, // 339
    {"OpponentWantChat", AICond_OpponentWantChat, nullptr}, // 340
    {"MusicOther", AICond_MusicOther, nullptr}, // 341
    {"CharacterRadius", AICond_CharacterRadius, nullptr}, // 342
    {"IsDemo", AICond_IsDemo, nullptr}, // 343
    {"IsDemoFreeplay", AICond_IsDemoFreeplay, nullptr}, // 344
    {nullptr, nullptr, nullptr},
};

// Each row ties a script word to its handler, and the all-null row ends the list. The trailing
// numbers are the rows' places: 0 to 467 make 468 rows, with the end row at 468. Inserting or
// removing a row moves each one after it, so new rows disturb the least just before the end row.
// kAIGameActionRows has to change along with the rows: too small a bound does not compile, while
// too large a one compiles and pads the tail with further null rows. Unlike the condition and flow
// box tables, this one is not const, so its rows can be written at run time.
AIScriptCommand AIGame_ActionTable[kAIGameActionRows + 1] = {
    {"Activate", AIAct_Activate, 1, 0, 0}, // 0
    {"DeActivate", AIAct_DeActivate, 1, 0, 0}, // 1
    {"ActivateChar", AIAct_ActivateChar, 1, 0, 0}, // 2
    {"LastPartyActivate", AIAct_LastPartyActivate, 0, 0, 0}, // 3
    {"ReEvaluateKrawlyGrid", AIAct_ReEvaluateKrawlyGrid, 0, 0, 0}, // 4
    {"WhipTie", AIAct_WhipTie, 1, 0, 0}, // 5
    {"ActivatePlayer", AIAct_ActivatePlayer, 0, 0, 0}, // 6
    {"DeActivatePlayer", AIAct_DeActivatePlayer, 0, 0, 0}, // 7
    {"DeactivateAllPlayers", AIAct_DeactivateAllPlayers, 0, 0, 0}, // 8
    {"SnapToLocator", AIAct_SnapToLocator, 1, 0, 0}, // 9
    {"SetLocator", AIAct_SetLocator, 1, 0, 0}, // 10
    {"SetLocatorSet", AIAct_SetLocatorSet, 0, 0, 0}, // 11
    {"SnapToOrigin", AIAct_SnapToOrigin, 1, 0, 0}, // 12
    {"BigJump", AIAct_BigJump, 0, 0, 0}, // 13
    {"SetDoomedEscapeLocator", AIAct_SetDoomedEscapeLocator, 0, 0, 0}, // 14
    {"SnapToPosition", AIAct_SnapToPosition, 1, 0, 0}, // 15
    {"SnapToSockPosition", AIAct_SnapToSockPosition, 1, 0, 0}, // 16
    {"ContextSetAnimation", AIAct_ContextSetAnimation, 0, 0, 0}, // 17
    {"AnimTimeRandom", AIAct_AnimTimeRandom, 0, 0, 0}, // 18
    {"StopAlterEgoReturn", AIAct_StopAlterEgoReturn, 0, 0, 0}, // 19
    {"SetHoverHeight", AIAct_SetHoverHeight, 0, 0, 0}, // 20
    {"CanOpenDoors", AIAct_CanOpenDoors, 0, 0, 0}, // 21
    {"CanShootOffScreen", AIAct_CanShootOffScreen, 0, 0, 0}, // 22
    {"OnlyActiveWhenTakenOver", AIAct_OnlyActiveWhenTakenOver, 0, 0, 0}, // 23
    {"KeepWeaponOut", AIAct_KeepWeaponOut, 0, 0, 0}, // 24
    {"SnapWeaponOut", AIAct_SnapWeaponOut, 1, 0, 0}, // 25
    {"ResetContext", AIAct_ResetContext, 1, 0, 0}, // 26
    {"ResetVFX", AIAct_ResetVFX, 0, 0, 0}, // 27
    {"PrefersPlayers", AIAct_PrefersPlayers, 0, 0, 0}, // 28
    {"IgnorePlayers", AIAct_IgnorePlayers, 0, 0, 0}, // 29
    {"IgnorePlayable", AIAct_IgnorePlayable, 0, 0, 0}, // 30
    {"SetBoltsDontGetDeflectedBack", AIAct_SetBoltsDontGetDeflectedBack, 0, 0, 0}, // 31
    {"CanShootObstructions", AIAct_CanShootObstructions, 0, 0, 0}, // 32
    {"UseBigJumpToJump", AIAct_UseBigJumpToJump, 0, 0, 0}, // 33
    {"SetTaggable", AIAct_SetTaggable, 1, 0, 0}, // 34
    {"CatchUpForbidden", AIAct_CatchUpForbidden, 0, 0, 0}, // 35
    {"CannotDropIn", AIAct_CannotDropIn, 1, 0, 0}, // 36
    {"CanAttack", AIAct_CanAttack, 0, 0, 0}, // 37
    {"NotWithParty", AIAct_NotWithParty, 1, 0, 0}, // 38
    {"TakeDamage", AIAct_TakeDamage, 0, 0, 0}, // 39
    {"TagCharacter", AIAct_TagCharacter, 1, 0, 0}, // 40
    {"CanHitMagicObjects", AIAct_CanHitMagicObjects, 0, 0, 0}, // 41
    {"CanHitForceObjects", AIAct_CanHitForceObjects, 0, 0, 0}, // 42
    {"AlwaysBackFlip", AIAct_AlwaysBackFlip, 0, 0, 0}, // 43
    {"PlayerSkimmerHack", AIAct_PlayerSkimmerHack, 0, 0, 0}, // 44
    {"SetAnimSpeedMul", AIAct_SetAnimSpeedMul, 0, 0, 0}, // 45
    {"SetSide", AIAct_SetSide, 1, 0, 0}, // 46
    {"SetStateArea", AIAct_SetStateArea, 0, 0, 0}, // 47
    {"SetOpponent", AIAct_SetOpponent, 0, 0, 0}, // 48
    {"AttackOpponent", AIAct_AttackOpponent, 0, 0, 0}, // 49
    {"EngageOpponent", AIAct_EngageOpponent, 0, 0, 0}, // 50
    {"ShootAtOpponent", AIAct_ShootAtOpponent, 0, 0, 0}, // 51
    {"EngageObject", AIAct_EngageObject, 0, 0, 0}, // 52
    {"SplitCoOpActivate", AIAct_SplitCoOpActivate, 0, 0, 0}, // 53
    {"SplitCoOpDeActivate", AIAct_SplitCoOpDeActivate, 0, 0, 0}, // 54
    {"SetDeActivated", AIAct_SetDeActivated, 0, 0, 0}, // 55
    {"CanBlock", AIAct_CanBlock, 0, 0, 0}, // 56
    {"CanCauseDamage", AIAct_CanCauseDamage, 0, 0, 0}, // 57
    {"DontAimAt", AIAct_DontAimAt, 0, 0, 0}, // 58
    {"CanUseWeapon", AIAct_CanUseWeapon, 0, 0, 0}, // 59
    {"ForcePlayerRecoil", AIAct_ForcePlayerRecoil, 0, 0, 0}, // 60
    {"OverrideRecoilAnim", AIAct_OverrideRecoilAnim, 0, 0, 0}, // 61
    {"SetBoss", AIAct_SetBoss, 0, 0, 0}, // 62
    {"PlayActionMusic", AIAct_PlayActionMusic, 0, 0, 0}, // 63
    {"UpdateSockPos", AIAct_UpdateSockPos, 0, 0, 0}, // 64
    {"ThrowPart", AIAct_ThrowPart, 0, 0, 0}, // 65
    {"UseMagic", AIAct_UseMagic, 0, 0, 0}, // 66
    {"UseSpellIt", AIAct_UseSpellIt, 0, 0, 0}, // 67
    {"TriggerBlowUp", AIAct_TriggerBlowUp, 0, 0, 0}, // 68
    {"MagicPush", AIAct_MagicPush, 0, 0, 0}, // 69
    {"ZapOpponent", AIAct_ZapOpponent, 0, 0, 0}, // 70
    {"DeflectPlayersPart", AIAct_DeflectPlayersPart, 0, 0, 0}, // 71
    {"Kill", AIAct_Kill, 1, 0, 0}, // 72
    {"Explode", AIAct_Explode, 0, 0, 0}, // 73
    {"SetScriptState", AIAct_SetScriptState, 0, 0, 0}, // 74
    {"SetAIOverrideControl", AIAct_SetAIOverrideControl, 0, 0, 0}, // 75
    {"SetLastSafePathPos", AIAct_SetLastSafePathPos, 0, 0, 0}, // 76
    {"SetDisableContextProcessing", AIAct_SetDisableContextProcessing, 0, 0, 0}, // 77
    {"SetDontMove", AIAct_SetDontMove, 0, 0, 0}, // 78
    {"DontSetStoppedFlag", AIAct_DontSetStoppedFlag, 0, 0, 0}, // 79
    {"PressSpecialButton", AIAct_PressSpecialButton, 0, 0, 0}, // 80
    {"PressTagButton", AIAct_PressTagButton, 0, 0, 0}, // 81
    {"PressActionButton", AIAct_PressActionButton, 0, 0, 0}, // 82
    {"UseWeapon", AIAct_UseWeapon, 0, 0, 0}, // 83
    {"SetIgnorePlayerItemsTargetting", AIAct_SetIgnorePlayerItemsTargetting, 0, 0, 0}, // 84
    {"SetInvulnerable", AIAct_SetInvulnerable, 0, 0, 0}, // 85
    {"SetBrawlerClass", AIAct_SetBrawlerClass, 0, 0, 0}, // 86
    {"IgnoreBrawlerClass", AIAct_IgnoreBrawlerClass, 0, 0, 0}, // 87
    {"SetDropItemFlags", AIAct_SetDropItemFlags, 0, 0, 0}, // 88
    {"SetBlockType", AIAct_SetBlockType, 0, 0, 0}, // 89
    {"CheckBasicAbilities", AIAct_CheckBasicAbilities, 0, 0, 0}, // 90
    {"SetVehicleImpact", AIAct_SetVehicleImpact, 0, 0, 0}, // 91
    {"SetVehicleArmour", AIAct_SetVehicleArmour, 0, 0, 0}, // 92
    {"SetVehicleDamageStage", AIAct_SetVehicleDamageStage, 0, 0, 0}, // 93
    {"SetVehicleNoJump", AIAct_SetVehicleNoJump, 0, 0, 0}, // 94
    {"SetTrackable", AIAct_SetTrackable, 0, 0, 0}, // 95
    {"SetVehiclePFX", AIAct_SetVehiclePFX, 0, 0, 0}, // 96
    {"DontPush", AIAct_DontPush, 0, 0, 0}, // 97
    {"DontAvoidCharacter", AIAct_DontAvoidCharacter, 0, 0, 0}, // 98
    {"PressJumpButton", AIAct_PressJumpButton, 0, 0, 0}, // 99
    {"JumpAwayFromOpponent", AIAct_JumpAwayFromOpponent, 0, 0, 0}, // 100
    {"Wait", AIAct_Wait, 0, 0, 0}, // 101
    {"AddToSet", AIAct_AddToSet, 0, 0, 0}, // 102
    {"SetSpline", AIAct_SetSpline, 0, 0, 0}, // 103
    {"SetControlSystem", AIAct_SetControlSystem, 0, 0, 0}, // 104
    {"SetZeroAcceleration", AIAct_SetZeroAcceleration, 0, 0, 0}, // 105
    {"FollowDirection", AIAct_FollowDirection, 0, 0, 0}, // 106
    {"BreakFormation", AIAct_BreakFormation, 0, 0, 0}, // 107
    {"FormationMove", AIAct_FormationMove, 0, 0, 0}, // 108
    {"CreateCreatures", AIAct_CreateCreatures, 0, 0, 0}, // 109
    {"SelectRandomSpline", AIAct_SelectRandomSpline, 0, 0, 0}, // 110
    {"CreateSplineCreatures", AIAct_CreateSplineCreatures, 0, 0, 0}, // 111
    {"SetCurrentSpeed", AIAct_SetCurrentSpeed, 0, 0, 0}, // 112
    {"SetRunSpeed", AIAct_SetRunSpeed, 0, 0, 0}, // 113
    {"SetWalkSpeed", AIAct_SetWalkSpeed, 0, 0, 0}, // 114
    {"SetMaxYRotSeek", AIAct_SetMaxYRotSeek, 0, 0, 0}, // 115
    {"SetHitPoints", AIAct_SetHitPoints, 1, 0, 0}, // 116
    {"SetShieldHitPoints", AIAct_SetShieldHitPoints, 1, 0, 0}, // 117
    {"SetMessage", AIAct_SetMessage, 1, 0, 0}, // 118
    {"MakeMeAGhost", AIAct_MakeMeAGhost, 0, 0, 0}, // 119
    {"AddIntToRandomNumberSet", AIAct_AddIntToRandomNumberSet, 0, 0, 0}, // 120
    {"SetIntInRandomNumberSet", AIAct_SetIntInRandomNumberSet, 0, 0, 0}, // 121
    {"SetMessageToRandomIntFromNumberSet", AIAct_SetMessageToRandomIntFromNumberSet, 0, 0, 0}, // 122
    {"SetScriptParam", AIAct_SetScriptParam, 0, 0, 0}, // 123
    {"AddPart", AIAct_AddPart, 0, 0, 0}, // 124
    {"AddPartDebris", AIAct_AddPartDebris, 0, 0, 0}, // 125
    {"AddExplosion", AIAct_AddExplosion, 0, 0, 0}, // 126
    {"LaunchGuidedMissile", AIAct_LaunchGuidedMissile, 0, 0, 0}, // 127
    {"SetHoverPhase", AIAct_SetHoverPhase, 0, 0, 0}, // 128
    {"UseCurrentSpeed", AIAct_UseCurrentSpeed, 0, 0, 0}, // 129
    {"SetGravityHeight", AIAct_SetGravityHeight, 0, 0, 0}, // 130
    {"ApplyGravity", AIAct_ApplyGravity, 0, 0, 0}, // 131
    {"ConveyorOverride", AIAct_ConveyorOverride, 0, 0, 0}, // 132
    {"IgnoreShoveSystem", AIAct_IgnoreShoveSystem, 0, 0, 0}, // 133
    {"CannotBeSeen", AIAct_CannotBeSeen, 0, 0, 0}, // 134
    {"CannotBeForcedBack", AIAct_CannotBeForcedBack, 0, 0, 0}, // 135
    {"CannotBePushed", AIAct_CannotBePushed, 0, 0, 0}, // 136
    {"CanTurn", AIAct_CanTurn, 0, 0, 0}, // 137
    {"NoIdleSpeed", AIAct_NoIdleSpeed, 0, 0, 0}, // 138
    {"SetVisibility", AIAct_SetVisibility, 1, 0, 0}, // 139
    {"SpecialObjSetPos", AIAct_SpecialObjSetPos, 1, 0, 0}, // 140
    {"EnableSock", AIAct_EnableSock, 1, 0, 0}, // 141
    {"AddDebris", AIAct_AddDebris, 0, 0, 0}, // 142
    {"JudderGameCamera", AIAct_JudderGameCamera, 0, 0, 0}, // 143
    {"CameraShake", AIAct_CameraShake, 0, 0, 0}, // 144
    {"CameraRoll", AIAct_CameraRoll, 0, 0, 0}, // 145
    {"ResetGameCamera", AIAct_ResetGameCamera, 1, 0, 0}, // 146
    {"PlayCutScene", AIAct_PlayCutScene, 1, 0, 0}, // 147
    {"StopCutScene", AIAct_StopCutScene, 1, 0, 0}, // 148
    {"StopAllCutScenes", AIAct_StopAllCutScenes, 1, 0, 0}, // 149
    {"ImmuneToKillTerrain", AIAct_ImmuneToKillTerrain, 0, 0, 0}, // 150
    {"ImmuneToBolts", AIAct_ImmuneToBolts, 0, 0, 0}, // 151
    {"Respawnable", AIAct_Respawnable, 0, 0, 0}, // 152
    {"SetHint", AIAct_SetHint, 0, 0, 0}, // 153
    {"EnableHint", AIAct_EnableHint, 0, 0, 0}, // 154
    {"SetHintComplete", AIAct_SetHintComplete, 0, 0, 0}, // 155
    {"CancelHint", AIAct_CancelHint, 0, 0, 0}, // 156
    {"CycleCharacter", AIAct_CycleCharacter, 0, 0, 0}, // 157
    {"CnxController", AIAct_CnxController, 0, 0, 0}, // 158
    {"SetLoopingSfx", AIAct_SetLoopingSfx, 0, 0, 0}, // 159
    {"PlaySfx", AIAct_PlaySfx, 0, 0, 0}, // 160
    {"PlayLoopingSfx", AIAct_PlayLoopingSfx, 0, 0, 0}, // 161
    {"SetPunchSfxOverride", AIAct_SetPunchSfxOverride, 0, 0, 0}, // 162
    {"CameraCut", AIAct_CameraCut, 1, 0, 0}, // 163
    {"DynamicCameraCut", AIAct_DynamicCameraCut, 1, 0, 0}, // 164
    {"DynamicCameraCut_AddSubtitle", AIAct_DynamicCameraCut_AddSubtitle, 0, 0, 0}, // 165
    {"EndCameraCut", AIAct_EndCameraCut, 1, 0, 0}, // 166
    {"DontRaycastLOS", AIAct_DontRaycastLOS, 0, 0, 0}, // 167
    {"SetForceBack", AIAct_SetForceBack, 1, 0, 0}, // 168
    {"FaceCamera", AIAct_FaceCamera, 0, 0, 0}, // 169
    {"FaceCharacter", AIAct_FaceCharacter, 0, 0, 0}, // 170
    {"SpinOnSpot", AIAct_SpinOnSpot, 0, 0, 0}, // 171
    {"FaceLocator", AIAct_FaceLocator, 0, 0, 0}, // 172
    {"FaceLocatorDir", AIAct_FaceLocatorDir, 0, 0, 0}, // 173
    {"FollowCharacter", AIAct_FollowCharacter, 0, 0, 0}, // 174
    {"FollowPlayer", AIAct_FollowPlayer, 0, 0, 0}, // 175
    {"FaceDirection", AIAct_FaceDirection, 0, 0, 0}, // 176
    {"MoveForward", AIAct_MoveForward, 0, 0, 0}, // 177
    {"SetFormationCommander", AIAct_SetFormationCommander, 0, 0, 0}, // 178
    {"RemoveThrownForceObjects", AIAct_RemoveThrownForceObjects, 0, 0, 0}, // 179
    {"AlwaysTriggerObstacle", AIAct_AlwaysTriggerObstacle, 0, 0, 0}, // 180
    {"CanTriggerObstacle", AIAct_CanTriggerObstacle, 0, 0, 0}, // 181
    {"StopObstacleLooping", AIAct_StopObstacleLooping, 0, 0, 0}, // 182
    {"StopObstacle", AIAct_StopObstacle, 0, 0, 0}, // 183
    {"PlayGizObstacle", AIAct_PlayGizObstacle, 1, 0, 0}, // 184
    {"PlayObstacle", AIAct_PlayObstacle, 1, 0, 0}, // 185
    {"PlayGizmoSpecial", AIAct_PlayGizmoSpecial, 1, 0, 0}, // 186
    {"SetObstacleToEnd", AIAct_SetObstacleToEnd, 1, 0, 0}, // 187
    {"HelpWithTriggers", AIAct_HelpWithTriggers, 0, 0, 0}, // 188
    {"UseTriggerSet", AIAct_UseTriggerSet, 0, 0, 0}, // 189
    {"PullLever", AIAct_PullLever, 0, 0, 0}, // 190
    {"UseTechno", AIAct_UseTechno, 0, 0, 0}, // 191
    {"UseGrapple", AIAct_UseGrapple, 0, 0, 0}, // 192
    {"UseLedge", AIAct_UseLedge, 0, 0, 0}, // 193
    {"PickUpItem", AIAct_PickUpItem, 0, 0, 0}, // 194
    {"ReleaseLocator", AIAct_ReleaseLocator, 0, 0, 0}, // 195
    {"AssignLocator", AIAct_AssignLocator, 0, 0, 0}, // 196
    {"GetLocatorFromSet", AIAct_GetLocatorFromSet, 0, 0, 0}, // 197
    {"MoveAwayFromLastAttacker", AIAct_MoveAwayFromLastAttacker, 0, 0, 0}, // 198
    {"MoveAwayFromNearestVehicle", AIAct_MoveAwayFromNearestVehicle, 0, 0, 0}, // 199
    {"ProbeMekkin", AIAct_ProbeMekkin, 0, 0, 0}, // 200
    {"AlertCreatures", AIAct_AlertCreatures, 0, 0, 0}, // 201
    {"SetLastAttacker", AIAct_SetLastAttacker, 0, 0, 0}, // 202
    {"LinkTurretToController", AIAct_LinkTurretToController, 0, 0, 0}, // 203
    {"TakeOver", AIAct_TakeOver, 1, 0, 0}, // 204
    {"ReleaseTakeOver", AIAct_ReleaseTakeOver, 1, 0, 0}, // 205
    {"DeactivateTakeOverObj", AIAct_DeactivateTakeOverObj, 1, 0, 0}, // 206
    {"TakeOverNearest", AIAct_TakeOverNearest, 0, 0, 0}, // 207
    {"RegisterTakeOverObject", AIAct_RegisterTakeOverObject, 0, 0, 0}, // 208
    {"SetTakeOverTarget", AIAct_SetTakeOverTarget, 0, 0, 0}, // 209
    {"CanTakeOver", AIAct_CanTakeOver, 0, 0, 0}, // 210
    {"ClearTakeOverTarget", AIAct_ClearTakeOverTarget, 0, 0, 0}, // 211
    {"AddGameMsgCount", AIAct_AddGameMsgCount, 1, 0, 0}, // 212
    {"AddMiscPickups", AIAct_AddMiscPickups, 0, 0, 0}, // 213
    {"CanBeCarried", AIAct_CanBeCarried, 1, 0, 0}, // 214
    {"CanBeTargettedByCable", AIAct_CanBeTargettedByCable, 1, 0, 0}, // 215
    {"IgnoreLastSafePathPos", AIAct_IgnoreLastSafePathPos, 0, 0, 0}, // 216
    {"AwkwardShapeOverride", AIAct_AwkwardShapeOverride, 0, 0, 0}, // 217
    {"IgnoreSlideTerrain", AIAct_IgnoreSlideTerrain, 0, 0, 0}, // 218
    {"SplineFollowTerrain", AIAct_SplineFollowTerrain, 0, 0, 0}, // 219
    {"SetLayer", AIAct_SetLayer, 0, 0, 0}, // 220
    {"SuperCharSetLayer", AIAct_SuperCharSetLayer, 0, 0, 0}, // 221
    {"CreateRider", AIAct_CreateRider, 0, 0, 0}, // 222
    {"CreateCoupled", AIAct_CreateCoupled, 0, 0, 0}, // 223
    {"AddTorpedoPacket", AIAct_AddTorpedoPacket, 1, 0, 0}, // 224
    {"RestockTorpedos", AIAct_RestockTorpedos, 0, 0, 0}, // 225
    {"ThrowDetonator", AIAct_ThrowDetonator, 0, 0, 0}, // 226
    {"SetScaleOverride", AIAct_SetScaleOverride, 0, 0, 0}, // 227
    {"DisableNarrowSocks", AIAct_DisableNarrowSocks, 1, 0, 0}, // 228
    {"UseTimeBasedUpdates", AIAct_UseTimeBasedUpdates, 0, 0, 0}, // 229
    {"MagicLightning", AIAct_MagicLightning, 0, 0, 0}, // 230
    {"Vorzak", AIAct_Vorzak, 0, 0, 0}, // 231
    {"WalkBackwards", AIAct_WalkBackwards, 0, 0, 0}, // 232
    {"AddScriptProcessor", AIAct_AddScriptProcessor, 0, 0, 0}, // 233
    {"SetUseOneAtOnce", AIAct_SetUseOneAtOnce, 0, 0, 0}, // 234
    {"SetAO_MaxAttackers", AIAct_SetAO_MaxAttackers, 0, 0, 0}, // 235
    {"SetAO_AttackersPerRow", AIAct_SetAO_AttackersPerRow, 0, 0, 0}, // 236
    {"SetAO_RowDist", AIAct_SetAO_RowDist, 0, 0, 0}, // 237
    {"SetAO_InitRowDist", AIAct_SetAO_InitRowDist, 0, 0, 0}, // 238
    {"SetTechnoComplete", AIAct_SetTechnoComplete, 0, 0, 0}, // 239
    {"LetGoOfBalloon", AIAct_LetGoOfBalloon, 0, 0, 0}, // 240
    {"DrawBossHitPoints", AIAct_DrawBossHitPoints, 1, 0, 0}, // 241
    {"CompleteLevel", AIAct_CompleteLevel, 1, 0, 0}, // 242
    {"GoToNewLevel", AIAct_GoToNewLevel, 0, 0, 0}, // 243
    {"SuppressBookend", AIAct_SuppressBookend, 0, 0, 0}, // 244
    {"CircleLocator", AIAct_CircleLocator, 0, 0, 0}, // 245
    {"SecDoorButtonHack", AIAct_SecDoorButtonHack, 0, 0, 0}, // 246
    {"GizmoActivate", AIAct_GizmoActivate, 0, 0, 0}, // 247
    {"GizmoSetVisibility", AIAct_GizmoSetVisibility, 0, 0, 0}, // 248
    {"FaceGizmo", AIAct_FaceGizmo, 0, 0, 0}, // 249
    {"FaceSpecial", AIAct_FaceSpecial, 0, 0, 0}, // 250
    {"TurnOnPickup", AIAct_TurnOnPickup, 0, 0, 0}, // 251
    {"CanHelpWithTriggers", AIAct_CanHelpWithTriggers, 0, 0, 0}, // 252
    {"IgnoreTriggerSet", AIAct_IgnoreTriggerSet, 0, 0, 0}, // 253
    {"CanCollideWithObjects", AIAct_CanCollideWithObjects, 0, 0, 0}, // 254
    {"ToggleEntity", AIAct_ToggleEntity, 0, 0, 0}, // 255
    {"SetShootOpponents", AIAct_SetShootOpponents, 0, 0, 0}, // 256
    {"PaintingShootBolt", AIAct_PaintingShootBolt, 0, 0, 0}, // 257
    {"PartyCanBeUnderCover", AIAct_PartyCanBeUnderCover, 0, 0, 0}, // 258
    {"RaceOpponent", AIAct_RaceOpponent, 0, 0, 0}, // 259
    {"IgnoreTurnAroundSpline", AIAct_IgnoreTurnAroundSpline, 0, 0, 0}, // 260
    {"CanMoveWhenDeactivated", AIAct_CanMoveWhenDeactivated, 0, 0, 0}, // 261
    {"ProcessScriptWhenDeactivated", AIAct_ProcessScriptWhenDeactivated, 0, 0, 0}, // 262
    {"DontAttack", AIAct_DontAttack, 0, 0, 0}, // 263
    {"CanPullLevers", AIAct_CanPullLevers, 0, 0, 0}, // 264
    {"DontTargetOthersOpponent", AIAct_DontTargetOthersOpponent, 0, 0, 0}, // 265
    {"AttachToDynamicGrapple", AIAct_AttachToDynamicGrapple, 0, 0, 0}, // 266
    {"SetDeflectBolts", AIAct_SetDeflectBolts, 0, 0, 0}, // 267
    {"GiveItem", AIAct_GiveItem, 0, 0, 0}, // 268
    {"AddItem", AIAct_AddItem, 0, 0, 0}, // 269
    {"ThrowItem", AIAct_ThrowItem, 0, 0, 0}, // 270
    {"ThrowItemSpeed", AIAct_ThrowItemSpeed, 0, 0, 0}, // 271
    {"DropCurrentItem", AIAct_DropCurrentItem, 0, 0, 0}, // 272
    {"DropItem", AIAct_DropItem, 0, 0, 0}, // 273
    {"RemoveItem", AIAct_RemoveItem, 0, 0, 0}, // 274
    {"RemoveItemEx", AIAct_RemoveItemEx, 1, 0, 0}, // 275
    {"PutAwayCurrentItem", AIAct_PutAwayCurrentItem, 0, 0, 0}, // 276
    {"GetDefaultItemOut", AIAct_GetDefaultItemOut, 0, 0, 0}, // 277
    {"DestroyItem", AIAct_DestroyItem, 0, 0, 0}, // 278
    {"TagHint", AIAct_TagHint, 0, 0, 0}, // 279
    {"StunOpponent", AIAct_StunOpponent, 0, 0, 0}, // 280
    {"SetCanBeMindControlled", AIAct_SetCanBeMindControlled, 0, 0, 0}, // 281
    {"SetCanBeBlackSleeped", AIAct_SetCanBeBlackSleeped, 0, 0, 0}, // 282
    {"VThrowItem", AIAct_VThrowItem, 0, 0, 0}, // 283
    {"SetVThrowItemType", AIAct_SetVThrowItemType, 0, 0, 0}, // 284
    {"VLockToPosition", AIAct_VLockToPosition, 0, 0, 0}, // 285
    {"PhysicsBoundrary", AIAct_PhysicsBoundrary, 0, 0, 0}, // 286
    {"SetVehicleTurnRates", AIAct_SetVehicleTurnRates, 0, 0, 0}, // 287
    {"SetVehicleMaxVelocity", AIAct_SetVehicleMaxVelocity, 0, 0, 0}, // 288
    {"SetVehicleCurrentSpline", AIAct_SetVehicleCurrentSpline, 0, 0, 0}, // 289
    {"SetGenericGoon", AIAct_SetGenericGoon, 0, 0, 0}, // 290
    {"SetWoozy", AIAct_SetWoozy, 0, 0, 0}, // 291
    {"ForceDropSuperCarryItems", AIAct_ForceDropSuperCarryItems, 0, 0, 0}, // 292
    {"ThrowSuperCarryAtOpponent", AIAct_ThrowSuperCarryAtOpponent, 0, 0, 0}, // 293
    {"AIScriptAnimContextReset", AIAct_AIScriptAnimContextReset, 0, 0, 0}, // 294
    {"CreateRailCreature", AIAct_CreateRailCreature, 0, 0, 0}, // 295
    {"ResetContextAIAnimation", AIAct_ResetContextAIAnimation, 0, 0, 0}, // 296
    {"BlowupSuperCarryItem", AIAct_BlowupSuperCarryItem, 0, 0, 0}, // 297
    {"SetCapability", AIAct_SetCapability, 0, 0, 0}, // 298
    {"CanUseSupercarry", AIAct_CanUseSupercarry, 0, 0, 0}, // 299
    {"SetSuperCarryGlowLOS", AIAct_SetSuperCarryGlowLOS, 0, 0, 0}, // 300
    {"IgnorePhobia", AIAct_IgnorePhobia, 0, 0, 0}, // 301
    {"IsPhobia", AIAct_IsPhobia, 0, 0, 0}, // 302
    {"SetFlockAntinodeActive", AIAct_SetFlockAntinodeActive, 0, 0, 0}, // 303
    {"IgnoreLOSWhenShootTarget", AIAct_IgnoreLOSWhenShootTarget, 0, 0, 0}, // 304
    {"IgnoreLOSWhenThrowTarget", AIAct_IgnoreLOSWhenThrowTarget, 0, 0, 0}, // 305
    {"IgnoreTerrainWhenShootTarget", AIAct_IgnoreTerrainWhenShootTarget, 0, 0, 0}, // 306
    {"IgnoreTerrainWhenThrowTarget", AIAct_IgnoreTerrainWhenThrowTarget, 0, 0, 0}, // 307
    {"CanDoMagicOnTeacher", AIAct_CanDoMagicOnTeacher, 0, 0, 0}, // 308
    {"BlockLikeTeacher", AIAct_BlockLikeTeacher, 0, 0, 0}, // 309
    {"InAnotherDimension", AIAct_InAnotherDimension, 0, 0, 0}, // 310
    {"NoFightingZone", AIAct_NoFightingZone, 0, 0, 0}, // 311
    {"SetHeadlights", AIAct_SetHeadlights, 0, 0, 0}, // 312
    {"AllowFightingInMiniCut", AIAct_AllowFightingInMiniCut, 0, 0, 0}, // 313
    {"SetDontDrawNumFrames", AIAct_SetDontDrawNumFrames, 0, 0, 0}, // 314
    {"DisableWhip", AIAct_DisableWhip, 0, 0, 0}, // 315
    {"TurnToFaceOpponent", AIAct_TurnToFaceOpponent, 0, 0, 0}, // 316
    {"PlayOverlay", AIAct_PlayOverlay, 0, 0, 0}, // 317
    {"GetOutRideObject", AIAct_GetOutRideObject, 0, 0, 0}, // 318
    {"GetInRideObject", AIAct_GetInRideObject, 0, 0, 0}, // 319
    {"CoupleVehicles", AIAct_CoupleVehicles, 0, 0, 0}, // 320
    {"UncoupleVehicles", AIAct_UncoupleVehicles, 0, 0, 0}, // 321
    {"SetBallooning", AIAct_SetBallooning, 0, 0, 0}, // 322
    {"ChangeTechnoTgt", AIAct_ChangeTechnoTgt, 0, 0, 0}, // 323
    {"SetFlickerTime", AIAct_SetFlickerTime, 0, 0, 0}, // 324
    {"SetNoLighting", AIAct_SetNoLighting, 0, 0, 0}, // 325
    {"GoToLocator", AIAct_GoToLocator, 0, 0, 0}, // 326
    {"GoToGizmo", AIAct_GoToGizmo, 0, 0, 0}, // 327
    {"EngageGizObstacle", AIAct_EngageGizObstacle, 0, 0, 0}, // 328
    {"SetSuperCounter", AIAct_SetSuperCounter, 0, 0, 0}, // 329
    {"ZipDown", AIAct_ZipDown, 0, 0, 0}, // 330
    {"FadeCover", AIAct_FadeCover, 0, 0, 0}, // 331
    {"EngageBlowup", AIAct_EngageBlowup, 0, 0, 0}, // 332
    {"EngageLocator", AIAct_EngageLocator, 0, 0, 0}, // 333
    {"FireSeed", AIAct_FireSeed, 0, 0, 0}, // 334
    {"ClearBoltTargPos", AIAct_ClearBoltTargPos, 0, 0, 0}, // 335
    {"StartSpecialMove", AIAct_StartSpecialMove, 0, 0, 0}, // 336
    {"SpecialMoveReleaseVictim", AIAct_SpecialMoveReleaseVictim, 0, 0, 0}, // 337
    {"HelpWithCoupledTakeOver", AIAct_HelpWithCoupledTakeOver, 0, 0, 0}, // 338
    {"AlwaysDrawBossHitPoints", AIAct_AlwaysDrawBossHitPoints, 0, 0, 0}, // 339
    {"MakeTargetableByTorps", AIAct_MakeTargetableByTorps, 0, 0, 0}, // 340
    {"ThrowBlowUp", AIAct_ThrowBlowUp, 0, 0, 0}, // 341
    {"ActivateDoor", AIAct_ActivateDoor, 0, 0, 0}, // 342
    {"UseFreezeGun", AIAct_UseFreezeGun, 0, 0, 0}, // 343
    {"GoThroughDoor", AIAct_GoThroughDoor, 0, 0, 0}, // 344
    {"OverrideAnimation", AIAct_OverrideAnimation, 1, 0, 0}, // 345
    {"SetAnimLessonComplete", AIAct_SetAnimLessonComplete, 0, 0, 0}, // 346
    {"LessonComplete", AIAct_LessonComplete, 0, 0, 0}, // 347
    {"LevelUnlockAbility", AIAct_LevelUnlockAbility, 0, 0, 0}, // 348
    {"OverrideSpellBolt", AIAct_OverrideSpellBolt, 0, 0, 0}, // 349
    {"SetKuboSpecialFlag", AIAct_SetKuboSpecialFlag, 0, 0, 0}, // 350
    {"TurnOffKuboSpecial", AIAct_TurnOffKuboSpecial, 0, 0, 0}, // 351
    {"RepositionSpecialAtItem", AIAct_RepositionSpecialAtItem, 0, 0, 0}, // 352
    {"RepositionItemAtSpecial", AIAct_RepositionItemAtSpecial, 0, 0, 0}, // 353
    {"SetKuboSpecialCollision", AIAct_SetKuboSpecialCollision, 0, 0, 0}, // 354
    {"SetEntityAsBoundrary", AIAct_SetEntityAsBoundrary, 0, 0, 0}, // 355
    {"SuckPhysicsObjects", AIAct_SuckPhysicsObjects, 0, 0, 0}, // 356
    {"SetDontTargetPlayer", AIAct_SetDontTargetPlayer, 0, 0, 0}, // 357
    {"SetOnlyAttackSet", AIAct_SetOnlyAttackSet, 0, 0, 0}, // 358
    {"PlugPlug", AIAct_PlugPlug, 0, 0, 0}, // 359
    {"TurnLightBeam", AIAct_TurnLightBeam, 0, 0, 0}, // 360
    {"UseLightBeam", AIAct_UseLightBeam, 0, 0, 0}, // 361
    {"SetAlwaysBurnGlow", AIAct_SetAlwaysBurnGlow, 0, 0, 0}, // 362
    {"SetDeathSpawnGizmo", AIAct_SetDeathSpawnGizmo, 0, 0, 0}, // 363
    {"SnapGizmoToCharacterPOI", AIAct_SnapGizmoToCharacterPOI, 0, 0, 0}, // 364
    {"SetNoCharacterCollision", AIAct_SetNoCharacterCollision, 0, 0, 0}, // 365
    {"SetNoWhipDeactivation", AIAct_SetNoWhipDeactivation, 0, 0, 0}, // 366
    {"SetNoScriptChangeOnTag", AIAct_SetNoScriptChangeOnTag, 0, 0, 0}, // 367
    {"SwitchToLocatorPath", AIAct_SwitchToLocatorPath, 0, 0, 0}, // 368
    {"ProcCharacterPurchase", AIAct_ProcCharacterPurchase, 0, 0, 0}, // 369
    {"SetCollected", AIAct_SetCollected, 0, 0, 0}, // 370
    {"SpawnUnder", AIAct_SpawnUnder, 0, 0, 0}, // 371
    {"AssignMyGizmo", AIAct_AssignMyGizmo, 0, 0, 0}, // 372
    {"CreateFightGroup", AIAct_CreateFightGroup, 0, 0, 0}, // 373
    {"DestroyFightGroup", AIAct_DestroyFightGroup, 0, 0, 0}, // 374
    {"DestroyAllLevelFightGroups", AIAct_DestroyAllLevelFightGroups, 0, 0, 0}, // 375
    {"ActivateFightGroup", AIAct_ActivateFightGroup, 0, 0, 0}, // 376
    {"SetFightGroupExitLocator", AIAct_SetFightGroupExitLocator, 0, 0, 0}, // 377
    {"ChangeFightGroupParam", AIAct_ChangeFightGroupParam, 0, 0, 0}, // 378
    {"SetFightGroupStartSet", AIAct_SetFightGroupStartSet, 0, 0, 0}, // 379
    {"MergeFightGroup", AIAct_MergeFightGroup, 0, 0, 0}, // 380
    {"SetFightGroupOpponentTeams", AIAct_SetFightGroupOpponentTeams, 0, 0, 0}, // 381
    {"AddFightGroupOpponent", AIAct_AddFightGroupOpponent, 0, 0, 0}, // 382
    {"RemoveFightGroupOpponent", AIAct_RemoveFightGroupOpponent, 0, 0, 0}, // 383
    {"AddToFightGroupCue", AIAct_AddToFightGroupCue, 0, 0, 0}, // 384
    {"RemoveFromFightGroupCue", AIAct_RemoveFromFightGroupCue, 0, 0, 0}, // 385
    {"SetFightGroupPauseTimer", AIAct_SetFightGroupPauseTimer, 0, 0, 0}, // 386
    {"FlyOffScreen", AIAct_FlyOffScreen, 0, 0, 0}, // 387
    {"SetWeaponOut", AIAct_SetWeaponOut, 0, 0, 0}, // 388
    {"SetForceType", AIAct_SetForceType, 0, 0, 0}, // 389
    {"CanBeMagicPushed", AIAct_CanBeMagicPushed, 0, 0, 0}, // 390
    {"ExplodeOnImpact", AIAct_ExplodeOnImpact, 0, 0, 0}, // 391
    {"CanBeDisarmed", AIAct_CanBeDisarmed, 0, 0, 0}, // 392
    {"SetAged", AIAct_SetAged, 0, 0, 0}, // 393
    {"NoWandPush", AIAct_NoWandPush, 0, 0, 0}, // 394
    {"CantBeTransfigured", AIAct_CantBeTransfigured, 0, 0, 0}, // 395
    {"CanAlwaysDie", AIAct_CanAlwaysDie, 0, 0, 0}, // 396
    {"SetAmmo", AIAct_SetAmmo, 0, 0, 0}, // 397
    {"SetMagnetClimb", AIAct_SetMagnetClimb, 0, 0, 0}, // 398
    {"SetTakeNoDamage", AIAct_SetTakeNoDamage, 0, 0, 0}, // 399
    {"SetNoStun", AIAct_SetNoStun, 0, 0, 0}, // 400
    {"ChangeScript", AIAct_ChangeScript, 0, 0, 0}, // 401
    {"SetAlwaysAllowWhipTarget", AIAct_SetAlwaysAllowWhipTarget, 0, 0, 0}, // 402
    {"SetShootAccuracy", AIAct_SetShootAccuracy, 0, 0, 0}, // 403
    {"GoToCurrentTaskWaypoint", AIAct_GoToCurrentTaskWaypoint, 0, 0, 0}, // 404
    {"SetImmuneToImpacts", AIAct_SetImmuneToImpacts, 0, 0, 0}, // 405
    {"AddImpact", AIAct_AddImpact, 0, 0, 0}, // 406
    {"OrloGgotoDoor", AIAct_OrloGgotoDoor, 0, 0, 0}, // 407
    {"OrloGSnapToDoor", AIAct_OrloGSnapToDoor, 0, 0, 0}, // 408
    {"ShowNavigationIcon", AIAct_ShowNavigationIcon, 0, 0, 0}, // 409
    {"SpawnGuide", AIAct_SpawnGuide, 0, 0, 0}, // 410
    {"CompleteTask", AIAct_CompleteTask, 0, 0, 0}, // 411
    {"SetObstacleAvoid", AIAct_SetObstacleAvoid, 0, 0, 0}, // 412
    {"SetBlowUpAvoid", AIAct_SetBlowUpAvoid, 0, 0, 0}, // 413
    {"SetGizmoAvoid", AIAct_SetGizmoAvoid, 0, 0, 0}, // 414
    {"SetCharacterObstacleAvoid", AIAct_SetCharacterObstacleAvoid, 0, 0, 0}, // 415
    {"SetAvoidPlayerRadius", AIAct_SetAvoidPlayerRadius, 0, 0, 0}, // 416
    {"BurstShoot", AIAct_BurstShoot, 0, 0, 0}, // 417
    {"SetZoneCapabilites", AIAct_SetZoneCapabilites, 0, 0, 0}, // 418
    {"FollowRaceLocSet", AIAct_FollowRaceLocSet, 0, 0, 0}, // 419
    {"SetWhipTetherWithoutLOS", AIAct_SetWhipTetherWithoutLOS, 0, 0, 0}, // 420
    {"BlockEdgeGroup", AIAct_BlockEdgeGroup, 0, 0, 0}, // 421
    {"FaceClosestPlayer", AIAct_FaceClosestPlayer, 0, 0, 0}, // 422
    {"PreventKill", AIAct_PreventKill, 0, 0, 0}, // 423
    {"DrawDoorMarker", AIAct_DrawDoorMarker, 0, 0, 0}, // 424
    {"EnableCollectionManager", AIAct_EnableCollectionManager, 0, 0, 0}, // 425
    {"ShowContentUnlockedMenu", AIAct_ShowContentUnlockedMenu, 0, 0, 0}, // 426
    {"ShowSuperCounter", AIAct_ShowSuperCounter, 0, 0, 0}, // 427
    {"ResetSuperCounter", AIAct_ResetSuperCounter, 0, 0, 0}, // 428
    {"ControlTexAnim", AIAct_ControlTexAnim, 1, 0, 0}, // 429
    {"CanUseLightUp", AIAct_CanUseLightUp, 0, 0, 0}, // 430
    {"Greet", AIAct_Greet, 0, 0, 0}, // 431
    {"GoToGreeter", AIAct_GoToGreeter, 0, 0, 0}, // 432
    {"ClearGreeter", AIAct_ClearGreeter, 0, 0, 0}, // 433
    {"Congratulate", AIAct_Congratulate, 0, 0, 0}, // 434
    {"LightUp", AIAct_LightUp, 0, 0, 0}, // 435
    {"ChooserThrob", AIAct_ChooserThrob, 0, 0, 0}, // 436
    {"PlayOtherMusic", AIAct_PlayOtherMusic, 0, 0, 0}, // 437
    {"StorePos", AIAct_StorePos, 0, 0, 0}, // 438
    {"GoToStoredPos", AIAct_GoToStoredPos, 0, 0, 0}, // 439
    {"AlwaysSonar", AIAct_AlwaysSonar, 0, 0, 0}, // 440
    {"AlwaysDodge", AIAct_AlwaysDodge, 0, 0, 0}, // 441
    {"CollideDamage", AIAct_CollideDamage, 0, 0, 0}, // 442
    {"StopCharacterJumpingToAvoid", AIAct_StopCharacterJumpingToAvoid, 0, 0, 0}, // 443
    {"TurnInvisible", AIAct_TurnInvisible, 0, 0, 0}, // 444
    {"MakeAllVisible", AIAct_MakeAllVisible, 0, 0, 0}, // 445
    {"IgnoreAsTarget", AIAct_IgnoreAsTarget, 0, 0, 0}, // 446
    {"AlwaysTarget", AIAct_AlwaysTarget, 0, 0, 0}, // 447
    {"SetChooserId", AIAct_SetChooserId, 0, 0, 0}, // 448
    {"AddVfx", AIAct_AddVfx, 0, 0, 0}, // 449
    {"DoAlterEgo", AIAct_DoAlterEgo, 0, 0, 0}, // 450
    {"Freeze", AIAct_Freeze, 0, 0, 0}, // 451
    {"NoTerrain", AIAct_NoTerrain, 0, 0, 0}, // 452
    {"ColdLevel", AIAct_ColdLevel, 0, 0, 0}, // 453
    {"PlayThrowMe", AIAct_PlayThrowMe, 0, 0, 0}, // 454
    {"ResetWaggleCount", AIAct_ResetWaggleCount, 0, 0, 0}, // 455
    {"WaggleFree", AIAct_WaggleFree, 0, 0, 0}, // 456
    {"PartSwitch", AIAct_PartSwitch, 0, 0, 0}, // 457
    {"PushToPosition", AIAct_PushToPosition, 0, 0, 0}, // 458
    {"LoseCoins", AIAct_LoseCoins, 0, 0, 0}, // 459
    {"SetCatchupSpeed", AIAct_SetCatchupSpeed, 0, 0, 0}, // 460
    {"ModifyPushPriority", AIAct_ModifyPushPriority, 0, 0, 0}, // 461
    {"SetMove3D", AIAct_SetMove3D, 0, 0, 0}, // 462
    {"SetMinVehicleVelocity", AIAct_SetMinVehicleVelocity, 0, 0, 0}, // 463
    {"UsePlayerNodeMagic", AIAct_UsePlayerNodeMagic, 0, 0, 0}, // 464
    {"SetWantChat", AIAct_SetWantChat, 0, 0, 0}, // 465
    {"NobodyAvoidCharacter", AIAct_NobodyAvoidCharacter, 0, 0, 0}, // 466
    {"NoShadows", AIAct_NoShadows, 0, 0, 0}, // 467
    {nullptr, nullptr, 0, 0, 0},
};

// Each row holds a name, its handler and an optional setup function, which only PlaySfx at 31 has.
// Rows 45 and 46, and 52 and 53, repeat a name with the same handler, so a lookup by name runs the
// same function whichever of the pair it meets; dropping one would move the later rows down a
// place. Names shared with the action table lead to different code: GiveItem is FlowAct_GiveItem
// here and AIAct_GiveItem there, so a change to one does not reach the other. Rows 0 to 57 make
// 58, plus the null end row.
const GizmoActionRow AIGame_FlowBoxActionTable[kAIGameFlowBoxRows + 1] = {
    {"SetVisibility", FlowAct_SetVisibility, nullptr}, // 0
    {"SetGizmoVisibility", FlowAct_SetGizmoVisibility, nullptr}, // 1
    {"SetPickupVisibility", FlowAct_SetPickupVisibility, nullptr}, // 2
    {"ActivateGizmo", FlowAct_ActivateGizmo, nullptr}, // 3
    {"ActivateChar", FlowAct_ActivateChar, nullptr}, // 4
    {"TurnOnFlowBox", FlowAct_TurnOnFlowBox, nullptr}, // 5
    {"ActivateEffect", FlowAct_ActivateEffect, nullptr}, // 6
    {"ActivatePartEffect", FlowAct_ActivatePartEffect, nullptr}, // 7
    {"ChangeTechnoTarget", FlowAct_ChangeTechnoTarget, nullptr}, // 8
    {"SetAIMessage", FlowAct_SetAIMessage, nullptr}, // 9
    {"SetAIState", FlowAct_SetAIState, nullptr}, // 10
    {"CompleteLevel", FlowAct_CompleteLevel, nullptr}, // 11
    {"GoToNewLevel", FlowAct_GoToNewLevel, nullptr}, // 12
    {"StreamLevel", FlowAct_StreamLevel, nullptr}, // 13
    {"GoThroughDoor", FlowAct_GoThroughDoor, nullptr}, // 14
    {"PlayObstacle", FlowAct_PlayObstacle, nullptr}, // 15
    {"SetObstacleSpeed", FlowAct_SetObstacleSpeed, nullptr}, // 16
    {"StopObstacle", FlowAct_StopObstacle, nullptr}, // 17
    {"ResetObstacle", FlowAct_ResetObstacle, nullptr}, // 18
    {"PlaySpecial", FlowAct_PlaySpecial, nullptr}, // 19
    {"PlayForce", FlowAct_PlayForce, nullptr}, // 20
    {"ChangeObstTriggerType", FlowAct_ChangeObstTriggerType, nullptr}, // 21
    {"PlayCutscene", FlowAct_PlayCutscene, nullptr}, // 22
    {"StopCutscene", FlowAct_StopCutscene, nullptr}, // 23
    {"HitBlowup", FlowAct_HitBlowup, nullptr}, // 24
    {"ActivateBelt", FlowAct_ActivateBelt, nullptr}, // 25
    {"EnableSock", FlowAct_EnableSock, nullptr}, // 26
    {"ActivateGrabber", FlowAct_ActivateGrabber, nullptr}, // 27
    {"canTakeOver", FlowAct_canTakeOver, nullptr}, // 28
    {"canReleaseTakeOver", FlowAct_canReleaseTakeOver, nullptr}, // 29
    {"SetRailSpecial", FlowAct_SetRailSpecial, nullptr}, // 30
    {"PlaySfx", FlowAct_PlaySfx, FlowAct_PlaySfx_Setup}, // 31
    {"SetObstacleLooping", FlowAct_SetObstacleLooping, nullptr}, // 32
    {"PlayOverlay", FlowAct_PlayOverlay, nullptr}, // 33
    {"SetSuperCounter", FlowAct_SetSuperCounter, nullptr}, // 34
    {"ActivateEpisodeLevelSelect", FlowAct_ActivateEpisodeLevelSelect, nullptr}, // 35
    {"SetRTL", FlowAct_SetRTL, nullptr}, // 36
    {"ForceBoxReProcess", FlowAct_ForceBoxReProcess, nullptr}, // 37
    {"GizCutSetNextClip", FlowAct_GizCutSetNextClip, nullptr}, // 38
    {"SetGizmoDynamic", FlowAct_SetGizmoDynamic, nullptr}, // 39
    {"SetLEDObjectVisible", FlowAct_SetLEDObjectVisible, nullptr}, // 40
    {"PlayLEDAnimation", FlowAct_PlayLEDAnimation, nullptr}, // 41
    {"PlayLEDAnimationInstance", FlowAct_PlayLEDAnimationInstance, nullptr}, // 42
    {"PlayUVTexAnimation", FlowAct_PlayUVTexAnimation, nullptr}, // 43
    {"GiveItem", FlowAct_GiveItem, nullptr}, // 44
    {"PaintingShootBolt", FlowAct_PaintingShootBolt, nullptr}, // 45
    {"PaintingShootBolt", FlowAct_PaintingShootBolt, nullptr}, // 46
    {"CharModNoTimeLimit", FlowAct_CharModNoTimeLimit, nullptr}, // 47
    {"BlockEdgeGroup", FlowAct_BlockEdgeGroup, nullptr}, // 48
    {"TriggerAutoSave", FlowAct_TriggerAutoSave, nullptr}, // 49
    {"SetAreaAchievement", FlowAct_SetAreaAchievement, nullptr}, // 50
    {"ResetGizmoTimer", FlowAct_ResetGizmoTimer, nullptr}, // 51
    {"SetDevAduzComplete", FlowAct_SetDevAduzComplete, nullptr}, // 52
    {"SetDevAduzComplete", FlowAct_SetDevAduzComplete, nullptr}, // 53
    {"EdgeGroupFlags", FlowAct_EdgeGroupFlags, nullptr}, // 54
    {"SetZoneAbility", FlowAct_SetZoneAbility, nullptr}, // 55
    {"SetGraphID", FlowAct_SetGraphID, nullptr}, // 56
    {"NodeGroup", FlowAct_NodeGroup, nullptr}, // 57
    {nullptr, nullptr, nullptr},
};
// clang-format on

// The rows whose answer is fixed.
float AICond_DrelnTest(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; return 1.0f; }
// Answers 0 for any creature and any word, the opposite of DrelnTest's 1, so a script branch that
// needs a non-zero Debug is not taken. The parameters have to stay although none is read, because
// the condition table stores this function by the signature that all condition handlers share; the
// void casts only keep the compiler from warning about unused parameters.
float AICond_Debug(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; return 0.0f; }
// Serves condition row 26 and answers 1 without looking at the creature, so the result says
// nothing about where the character stands. Row 317, IAmBugPitSafe, has a handler of its own,
// AICond_IAmBugPitSafe, so changing the answer here leaves that condition as it is. The row has no
// setup function, and the word and setup arguments are ignored.
float AICond_BugPitSafe(RY_AICOND_ARGS) { (void)system; (void)instance; (void)creature; (void)word; (void)setup; return 1.0f; }
