#pragma once

// The ids of the actions game code tests by name, filled when the action
// table loads; -1 while an action is not loaded.

#include <cstdint>

struct FixedActionIds {
    int16_t specialMoveVictim = -1;
    int16_t specialMoveAttacker = -1;
    int16_t beenTakenOver = -1;
    int16_t doomed = -1;
    int16_t climb = -1;
    int16_t floatAction = -1;
    int16_t getIn = -1;
    int16_t eaten = -1;
    int16_t superCarry = -1;
    int16_t lightUp = -1;
    int16_t shoot = -1;
    int16_t wallShuffle = -1;
    int16_t mindControl = -1;
    int16_t slide = -1;
    int16_t jump = -1;
    int16_t grapple = -1;
    int16_t holdBody = -1; // the action during which the body is always held
    int16_t waiting = -1;
    int16_t landCombatRoll = -1;
    int16_t frozen = -1;
    int16_t deactivated = -1;
    int16_t useObject = -1;
    int16_t loop = -1;
    int16_t turn = -1;
    int16_t wheelie = -1;
    int16_t grappleCatch = -1;
    int16_t push = -1;
    int16_t buildIt = -1;
    int16_t digIt = -1;
    int16_t carryA = -1; // the two fixed carry actions
    int16_t carryB = -1;
    int16_t hang = -1;
    int16_t punch = -1;
    // The actions the draw passes place or hide characters by.
    int16_t teleport = -1;
    int16_t dropIn = -1;
    int16_t dropOut = -1;
    int16_t ledge = -1;
    int16_t zappedByFloor = -1;
    int16_t combo = -1;
    int16_t grab = -1;
    int16_t takeHit = -1;
    int16_t activate = -1;
    int16_t hold = -1; // the guard
    int16_t block = -1; // the parry
    int16_t electricZap = -1;
    // The shooting controller's actions.
    int16_t shootTargetting = -1;
    int16_t dodge = -1;
    int16_t weaponIn = -1;
    int16_t weaponOut = -1;
    int16_t barrelRoll = -1;
    // The detonator actions.
    int16_t throwDetonator = -1;
    int16_t placeDetonator = -1;
    int16_t pickUpDetonator = -1;
    // The jump and landing actions.
    int16_t landJump = -1;
    int16_t landJump2 = -1;
    int16_t landFlip = -1;
    int16_t landComboJump = -1;
    int16_t landLunge = -1;
    int16_t landSlam = -1;
    int16_t bigJump = -1;
    int16_t wallJumpWait = -1;
    int16_t techno = -1;
    int16_t throwTargeting = -1;
    int16_t lightBeam = -1;
    int16_t vehicleJump = -1;
    int16_t vehicleLand = -1;
    int16_t vehicleFall = -1;
    // The action a boat's character is given when its vehicle is made.
    int16_t boat = -1;
    // The push family.
    int16_t pushSpinner = -1;
    int16_t pushObstacle = -1;
    int16_t pushObstHelp = -1;
    int16_t builderPushWall = -1;
    int16_t ledgeTerrain = -1;
    int16_t ballooning = -1;
    int16_t gizPuzzle = -1;
    int16_t gizSwitch = -1;
    int16_t magic = -1;
    // The two actions in which a character may not step back into its
    // customiser wheel, and the animation a character carrying nothing
    // poses with there (-1: none).
    int16_t boothExcluded[2] = {-1, -1};
    int16_t customiserPose = -1;
};
extern FixedActionIds gFixedActions;

// Whether a known action id (not -1) is the character's action id.
inline bool FixedAction_Is(int16_t actionId, int16_t fixed) { return fixed != -1 && actionId == fixed; }
