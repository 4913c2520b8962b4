// Steering the player with the pad's stick towards points of the floor,
// whichever way the camera looks.
#include "sample/testdata/probe/Probe.h"

#include "game/actions/ActionYaw.h"
#include "game/actions/CharAction.h"
#include "game/actions/CharControl.h"
#include "game/characters/CharacterFacing.h"

#include <cmath>

namespace probe {
namespace {

// The stick's bearing: found over the first frames asked (each push held a
// few frames, so that the game has read it whatever its latency), then the
// yaw the stick's forward points to less the camera's, and the sign of its right.
constexpr int kHoldFrames = 3;
int gStickCalibration = 0;
uint16_t gStickForward = 0;
float gStickRight = 1.0f;

} // namespace

void SteerTowards(const CharacterInstance* c, float dx, float dz, float amount, bool a)
{
    const uint16_t ahead = uint16_t(CharAction_CameraYaw(c) + gStickForward);
    const float turn = float(int16_t(uint16_t(Action_YawTowards(dx, dz) - ahead))) * (3.14159265f / 32768.0f);
    Pad(gStickRight * std::sin(turn) * amount, std::cos(turn) * amount, a);
}

bool StickKnown(const CharacterInstance* c)
{
    const uint16_t read = uint16_t(Character_GetControlYaw(c, c->typeBlock.control) - CharAction_CameraYaw(c));
    constexpr int kForwardRead = kHoldFrames, kDone = 2 * kHoldFrames + 1;
    if (gStickCalibration >= kDone)
        return true;
    if (gStickCalibration < kForwardRead) {
        Pad(0.0f, 0.6f, false);
    } else if (gStickCalibration == kForwardRead) {
        gStickForward = read;
        Pad(0.6f, 0.0f, false);
    } else if (gStickCalibration < kDone - 1) {
        Pad(0.6f, 0.0f, false);
    } else {
        gStickRight = int16_t(uint16_t(read - gStickForward)) > 0 ? 1.0f : -1.0f;
    }
    return ++gStickCalibration >= kDone;
}

bool WalkTowards(const CharacterInstance* c, float x, float z, float reach, float amount)
{
    const float dx = x - c->position[0], dz = z - c->position[2];
    if (dx * dx + dz * dz <= reach * reach) {
        Pad(0.0f, 0.0f, false);
        return true;
    }
    SteerTowards(c, dx, dz, amount, false);
    return false;
}

} // namespace probe
