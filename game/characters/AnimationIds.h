/*
 * Gives compile-time names to animation ids that are also row numbers in the table of
 * AnimationNames.cpp. The number alone ties the two together, so a value changed on one side makes
 * the code ask for a different animation without any error.
 */
#pragma once

#include <cstdint>

// Ids of the animation-name table that game code names by number.

constexpr int16_t kAnimWalk = 0;
constexpr int16_t kAnimIdle = 1;
constexpr int16_t kAnimFall = 5;
constexpr int16_t kAnimFlip = 13;
constexpr int16_t kAnimComboJump = 19;
constexpr int16_t kAnimWeaponIdle = 26;
// The rows behind the dodges are called "left", "right" and "forwards", so searching the table for
// "dodge" finds nothing.
constexpr int16_t kAnimDodgeLeft = 39;
constexpr int16_t kAnimWeaponBack = 42;
// Adding 6 gives 54, "combo1_3d"; one more would already be the second combo.
constexpr int16_t kAnimCombo1 = 48; // "combo1_1", steps 1-6 follow
constexpr int16_t kAnimCombo2 = 55; // "combo2_1"
// The table has no name for this id, so it can be used by number but not looked up by name.
constexpr int16_t kAnimTakeHit = 63;
constexpr int16_t kAnimWalk2 = 66;
constexpr int16_t kAnimDeactivated = 67; // then 68, 69, 70
constexpr int16_t kAnimHoverUp = 74;
constexpr int16_t kAnimDodgeRight = 81;
constexpr int16_t kAnimPunch1_1 = 83;
constexpr int16_t kAnimPush = 84;
// Not next to the first punch: 84 is the push, so this series cannot be stepped by adding one,
// unlike 307 to 309.
constexpr int16_t kAnimPunch1_2 = 87;
constexpr int16_t kAnimPunch1_3 = 88;
constexpr int16_t kAnimCombatRollFire = 89;
constexpr int16_t kAnimDodgeForwards = 90;
constexpr int16_t kAnimBuild = 99;
constexpr int16_t kAnimPotDrop = 103;
constexpr int16_t kAnimAttack = 105;
constexpr int16_t kAnimBackflip = 124;
constexpr int16_t kAnimDeactivate = 134;
constexpr int16_t kAnimSplat = 138;
constexpr int16_t kAnimWallShuffleIdle = 143;
constexpr int16_t kAnimWallShuffleLeft = 144;
constexpr int16_t kAnimWallShuffleRight = 145;
constexpr int16_t kAnimPunchBehind = 154;
constexpr int16_t kAnimThrowWait = 157;
constexpr int16_t kAnimWallJumpWait = 167;
constexpr int16_t kAnimStun = 173; // "stun" .. "stun10" (173-182)
// Each stunned pose lies ten after its stun: "stun3" is 175 and "stunned3" 185.
constexpr int16_t kAnimStunned = 183; // "stunned" .. "stunned10" (183-192)
constexpr int16_t kAnimSuperPushIdle = 194;
constexpr int16_t kAnimSuperPushPush = 195;
constexpr int16_t kAnimSuperPushPull = 196;
constexpr int16_t kAnimSuperPushFail = 197;
constexpr int16_t kAnimAttacked9 = 275;
constexpr int16_t kAnimPunch2_1 = 307;
constexpr int16_t kAnimPunch2_2 = 308;
constexpr int16_t kAnimPunch2_3 = 309;
constexpr int16_t kAnimRide33 = 354;
constexpr int16_t kAnimGrappleWait = 439;
constexpr int16_t kAnimTightropeWait = 444;
constexpr int16_t kAnimAttacked33 = 499;
constexpr int16_t kAnimMixerDeposit = 540;
constexpr int16_t kAnimMixerDrink = 541;
constexpr int16_t kAnimWhipTetheredIdle = 616;
constexpr int16_t kAnimWhipTetheredDrag = 617;
constexpr int16_t kAnimWhipTetheredAir = 618;
constexpr int16_t kAnimSuperStrength = 661;
constexpr int16_t kAnimInPot = 664;
constexpr int16_t kAnimDrinkA = 700;
constexpr int16_t kAnimDrinkB = 701;
constexpr int16_t kAnimSwimPunch = 870;
constexpr int16_t kAnimWebBreak = 873;
constexpr int16_t kAnimWebGrab = 874;
constexpr int16_t kAnimWebStunned = 876;
// Has the same value as kAnimStepFirst, so a comparison cannot tell the two apart.
constexpr int16_t kAnimNone = 878;
constexpr int16_t kAnimStepFirst = 878;
