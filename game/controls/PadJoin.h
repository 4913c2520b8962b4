#pragma once

// A second player's pad joining: the physical pad claimed for the joining player (an unknown
// controller first goes through the controls overlay), the start-pressed join step, the pad-port
// check of the game modes and the players' has-input bytes.

#include <cstdint>

struct RyPadRecord;
struct FrameworkEventData;

constexpr int8_t kNoJoinPort = -1; // 255 as a byte

struct PadJoinRecord {
    int8_t pendingPort = kNoJoinPort;   // waiting for the overlay's answer
    int8_t confirmedPort = kNoJoinPort; // accepted in the overlay, joins on the next request
    // The menu the game pushes while the overlay assigns a pad; kMenuNone-like 0xFFFFFFFF: none.
    uint32_t controllerMenuId = 0xFFFFFFFFu;
    // Per player: a pad with the analogue bit has given input.
    uint8_t hasInput[2] = {};
    // The ports the mode's pad check activates (bit per port).
    uint32_t activePortMask = 0;
};
extern PadJoinRecord gPadJoin;

// Clears the pending and confirmed ports.
void GamePads_ClearJoinRecord();
// Empties the players' join queue.
void GamePads_ResetJoinState();
// 1 when a physical pad has been claimed for a joining player: its device, engine pad and port.
// Exclusion mode: only pads outside the list qualify; otherwise only pads no player holds.
int32_t GamePads_FindJoiningPad(int32_t* device, RyPadRecord** pad, int32_t* port, int32_t exclusionMode,
                                RyPadRecord* const* exclusion, int32_t count);
// The overlay's answer to an assignment: 3 confirms the pending port, 2 unassigns its device; either
// clears the pending port and resumes the game.
void GamePads_OnControllerResult(int32_t result);
// The controller menu's frame: the overlay updated with the two players' pads, its answer handled.
// The overlay's update result.
int32_t GamePads_ControllerMenuUpdate(float frameTime);
// The players' pad update runs the controller menu's frame while a joining pad is being set up
// (1: the overlay took the pads this frame).
int32_t GamePads_ControllerMenuStep();
// The game modes' pad-port check.
void GamePads_CheckPorts();
