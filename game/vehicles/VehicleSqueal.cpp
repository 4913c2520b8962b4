/*
 * Turns a vehicle's yaw rate into a volume from 0 to 1, with -1 for a character that has no
 * squeal. The area, player and ground checks come first, then the yaw rate is measured against the
 * turn rate the type has at its present speed, and the result is scaled by the throttle. No state
 * is kept between calls.
 */
#include "game/vehicles/VehicleSqueal.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/vehicles/VehicleRequests.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int16_t kActionTurn = 41;
// Within the area's special control mode: the two-player distance and wide-turn variants.
constexpr uint32_t kAreaTwoPlayerDistance = 1u << 19;
constexpr uint32_t kAreaWideTurn = 1u << 20;

const CharacterParams* ParamsOf(const CharacterInstance* c) { return c->entry ? c->entry->params : nullptr; }

uint32_t AreaFlags()
{
    const WorldInfo* w = gCurrentWorld;
    return w && w->area ? w->area->flags : 0;
}

float HorizontalSpeed(const CharacterInstance* c) { return std::hypot(c->velocity[0], c->velocity[2]); }

} // namespace

float Vehicle_SquealLevel(const CharacterInstance* c, float yawRate)
{
    const uint32_t area = AreaFlags();
    if (Character_TestStateBit20(c) || !(area & kAreaVehicle) || (area & (kAreaTwoPlayerDistance | kAreaWideTurn)))
        return -1.0f;
    // The world keeps no squeal switch for computer drivers: only players squeal.
    if (static_cast<uint8_t>(c->playerIndex) == 255)
        return -1.0f;
    if (!c->onGround)
        return 0.0f;
    const CharacterParams* p = ParamsOf(c);
    const float runSpeed = p ? p->runSpeed : 0.0f, rate1 = p ? p->turnRate : 0.0f;
    const float rate2 = p && p->turnRate2 != 0.0f ? p->turnRate2 : rate1;
    float rate, range, throttleFactor;
    if (c->typeBlock.action.id == kActionTurn) {
        // Equal values make the ratio 1, so a running turn squeals at full level whatever the yaw
        // rate, speed or throttle.
        rate = range = 65536.0f;
        throttleFactor = 1.0f;
    } else {
        const float g = runSpeed > 0.0f ? std::min(1.0f, HorizontalSpeed(c) / runSpeed) : 1.0f;
        rate = std::fabs(yawRate);
        // Blends from the rate at rest to the rate at run speed: 0.5 and 0.25 at half run speed
        // give 0.375, a range of 24576.
        range = std::fabs(std::trunc((rate1 + (rate2 - rate1) * g) * 65536.0f));
        const float h = c->throttle < 0.0f ? 0.0f : std::min(1.0f, c->throttle);
        throttleFactor = rate1 > rate2 ? 1.0f - 0.5f * h : h;
    }
    if (!(rate > 0.0f) || !(range > 0.0f))
        return 0.0f;
    const float q = rate / range;
    // Below 35% of the range there is silence, then a linear rise: a ratio of 0.675 gives 0.5.
    float level = q >= 0.35f ? std::min(1.0f, (q - 0.35f) / 0.65f) : 0.0f;
    if (!Character_IsPlayerControlled(c))
        level *= 0.5f;
    return level * throttleFactor;
}
