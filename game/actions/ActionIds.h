/*
 * Gives compile-time names to action ids, the numbers that a character's action.id holds and
 * ActionType_Get takes. The list is not in numeric order (14 follows 18, and 26 follows 47), so
 * look through all the values before adding one. Some ids are named again in the enum of
 * ActionHandlers.cpp, and a change here has to be made there too.
 */
#pragma once

#include <cstdint>

// Rows of the action table that game code names by number.

constexpr int16_t kActionJump = 0;
constexpr int16_t kActionCombo = 5;
constexpr int16_t kActionBlock = 11;
constexpr int16_t kActionHoverUp = 18;
constexpr int16_t kActionTeleport = 14;
constexpr int16_t kActionTakeHit = 20;
constexpr int16_t kActionDeactivated = 22;
constexpr int16_t kActionHold = 23;
constexpr int16_t kActionRecoil = 32;
constexpr int16_t kActionPunch = 37;
constexpr int16_t kActionReturn = 46;
constexpr int16_t kActionCarried = 47;
constexpr int16_t kActionMagicPush = 26;
constexpr int16_t kActionTurn = 41;
constexpr int16_t kActionDoomed = 42;
constexpr int16_t kActionBeenTakenOver = 58;
constexpr int16_t kActionGetIn = 59;
constexpr int16_t kActionZipUp = 69;
constexpr int16_t kActionFlatten = 60;
constexpr int16_t kActionBuck = 61;
constexpr int16_t kActionActivate = 64;
constexpr int16_t kActionFloat = 72;
constexpr int16_t kActionTechno = 77;
constexpr int16_t kActionMixerDeposit = 79;
constexpr int16_t kActionMindControl = 98;
constexpr int16_t kActionRideObject = 103;
constexpr int16_t kActionPushObstacle = 85;
constexpr int16_t kActionStunned = 86;
constexpr int16_t kActionDieAir = 91;
constexpr int16_t kActionZappedByFloor = 102;
constexpr int16_t kActionScriptAnimation = 104;
constexpr int16_t kActionPuttingDown = 105;
constexpr int16_t kActionElectricZap = 111;
constexpr int16_t kActionMixerDrink = 122;
constexpr int16_t kActionGizItem = 127;
constexpr int16_t kActionPotionTransformation = 134;
constexpr int16_t kActionDieTargeted = 148;
constexpr int16_t kActionLightUp = 153;
constexpr int16_t kActionWebbed = 154;
// This id and the next lie far past the others, which end at 154, so a table sized for the lower
// ids would not hold them.
constexpr int16_t kActionReturning = 853;
constexpr int16_t kActionBanished = 854;
