#include "game/characters/CharacterVerticalSpeed.h"

#include "game/actions/ActionTypes.h"
#include "game/actions/CharAction.h"
#include "game/actions/CharControl.h"
#include "game/actions/CharFacing.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterQueries.h"
#include "game/characters/CharacterServices.h"
#include "game/characters/CharacterVehicleKinds.h"
#include "game/characters/Players.h"
#include "game/basics/GameMaths.h"
#include "game/characters/Water.h"
#include "game/chartypes/CharText.h"
#include "game/gizmos/TubeCharacter.h"
#include "game/levels/Terrain.h"
#include "game/vehicles/VehicleStunts.h"

#include <cmath>

float gLiftHeightOffset = 0.0f;

namespace {

// Action ids of the fixed action table the vertical speed names.
enum : int16_t {
    kJump = 0,
    kMagicPushed = 27,
    kForcedBack = 33,
    kDropIn = 34,
    kDropOut = 35,
    kDoomed = 42,
    kLaunch = 43,
    kZappedByFloor = 65,
    kFloat = 72,
    kZappedByFloor2 = 102,
};
constexpr float kNone = 2000000.0f;
constexpr float kNoLiftOverride = 1.0e9f;
constexpr uint8_t kHoverFinished = 3;
constexpr uint8_t kHoverHolding = 2;
// Terrain layer kinds under the character.
constexpr uint8_t kLayerWater = 1;
constexpr uint8_t kLayerUpKill = 5;
constexpr uint8_t kLayerHover = 7;
constexpr uint8_t kLayerHover2 = 16;
// The surface record bit that holds water and floating vehicles down.
constexpr uint32_t kSurfaceGrabber = 0x200;
// The surface kind that ends a hover jump.
constexpr uint8_t kSurfaceNoHover = 26;
// Level flag bits: the flagged zones float characters at the water; a level in space.
constexpr uint32_t kLevelZoneFloats = 0x80000000u;
constexpr uint32_t kLevelInSpace = 0x40000u;
// The state flag of a character a physics vehicle drives.
constexpr uint32_t kCharPhysicsOwned = 0x80u;

const CharacterParams* ParamsOf(const CharacterInstance* c) { return c->entry ? c->entry->params : nullptr; }
bool Moves(const CharacterInstance* c, uint32_t bit) { return Character_TypeMoves(c, bit); }
bool Has(const CharacterInstance* c, const char* flag) { return c->entry && CharText_HasFlag(c->entry, flag); }
bool HoverLayer(uint8_t layer) { return layer == kLayerHover || layer == kLayerHover2; }
bool JumpHeld(const CharacterInstance* c)
{
    const GamePadState* pad = c->typeBlock.control;
    return pad && (pad->words[1] & gCharButtons.jump);
}

// The gravity of the frame inside and outside the flagged camera zones.
float ZoneGravity(CharacterInstance* c, float airGravity)
{
    float g = airGravity;
    if (!Character_InFlaggedZone(c)) {
        if (Has(c, "side_view") && airGravity >= 0.0f)
            g = -5.0f;
        c->floating = 0;
        return g;
    }
    if (!(gCharacterLevel.levelWord80 & kLevelZoneFloats)) {
        c->floating = 0;
        if (c->riding & 1)
            return 0.0f;
        return airGravity >= 0.0f ? -5.0f : g;
    }
    if (c->terrain != kLayerWater) {
        c->floating = 0;
    } else {
        const float water = c->terrainHeight;
        const float y = c->position[1];
        if (c->floating) {
            // Under water again: it swims rather than floats.
            if (water > y + c->capsuleTop * c->scale)
                c->floating = 0;
        } else if (y + c->capsuleBottom * c->scale + 0.75f * (c->boxMax[1] - c->boxMin[1]) > water) {
            c->floating = 1;
        }
    }
    return c->floating ? -5.0f : 0.0f;
}

// The blend towards a lift's target speed; the steady factor below 1/60 s.
void PullTowards(float& vy, float offset, float g, float blendRate)
{
    float speed = offset * g;
    if (Game_FrameTime >= 0.016666668f)
        speed /= Game_FrameTime * 180.0f;
    else
        speed *= 0.333f;
    vy = Math_LerpFrameScaled(vy, speed, blendRate);
}

// Over a hover layer in a flying-vehicle area the first player floats higher and
// everyone else lower while the two players are close.
float HoverLayerShift(const CharacterInstance* c)
{
    const CharacterInstance* first = PlayerSlots[0];
    const CharacterInstance* second = PlayerSlots[1];
    if (!Game_InFlyingVehicleArea() || !first || !second || first->followPlayers || second->followPlayers)
        return 0.0f;
    const float r = first->halfWidth + second->halfWidth;
    float d2 = 0.0f;
    for (int32_t i = 0; i < 3; ++i)
        d2 += (first->position[i] - second->position[i]) * (first->position[i] - second->position[i]);
    const float near = r * r, far = 9.0f * r * r;
    const float closeness = d2 < near ? 1.0f : d2 < far ? (far - d2) / (far - near) : 0.0f;
    const float k = (first->halfHeight + second->halfHeight) * 0.6f * closeness;
    return c == first ? k : -k;
}

} // namespace

void Character_UpdateVerticalSpeed(CharacterInstance* c, const float* presetGravity, float liftHeight,
                                   float blendRate, const float* targetHeight)
{
    if (!c)
        return;
    const CharacterParams* p = ParamsOf(c);
    CharActionBlock& a = c->typeBlock.action;
    float& vy = c->velocity[1];
    float g = ZoneGravity(c, p ? p->airGravity : -5.0f);
    const float heightOffset = gLiftHeightOffset;
    gLiftHeightOffset = 0.0f;
    // A grabbing surface holds water and floating vehicles down on it.
    if (p && (p->traits & kTypeWaterVehicle) && c->surface < kTerrainCount &&
        (gTerrain[c->surface].flags & kSurfaceGrabber))
        liftHeight = 0.1f;

    // A physics vehicle that drives the character moves it, unless the type always hovers.
    const bool hoverAlways = Moves(c, kMoveHoverAlways);
    if ((c->stateFlags & kCharPhysicsOwned) && !hoverAlways)
        return;
    // Tubes and glides move the character themselves, but for one that hovers over a tube's top;
    // a launch is thrown.
    if (((ActionType_Get(a.id)->flags & 0x400u) && !TubeCharacter_AboveHoveringTop(c)) || a.id == kLaunch)
        return;

    bool preset = false;
    bool swimCap = false;
    const bool swims = Character_CanDive(c) != 0;
    if (a.id == kFloat) {
        if (!swims)
            return;
        g = -1.0f;
        preset = true;
    } else if (c->waterTime > 0.0f && swims) {
        // Held jump at the surface: the swim step lifts the character out.
        if (a.id == -1 && c->waterTime >= 0.3f && JumpHeld(c) && !Has(c, "diver"))
            return;
        if (!c->onGround && vy < 0.0f) {
            // A swimmer sinks no faster than one unit a second.
            g = -1.0f;
            preset = true;
            swimCap = true;
        }
    }
    if (c->followPlayers) {
        vy = 0.0f;
        return;
    }
    if ((a.id == kDropIn || a.id == kDropOut) && !Character_IsVehicle(c)) {
        vy = 0.0f;
        return;
    }
    if (presetGravity) {
        g = *presetGravity;
        preset = true;
    }
    if ((gCharacterLevel.levelWord80 & kLevelInSpace) && !preset && g == 0.0f)
        return;
    // Look mode 4 leaves the vertical speed to whatever set it.
    if (c->lookMode == 4)
        return;

    // The lift: a forced-back or zapped character keeps to the ground or just above it.
    float lift = liftHeight;
    if (a.id == kForcedBack || a.id == kZappedByFloor || a.id == kZappedByFloor2) {
        lift = a.id == kForcedBack ? 0.0f : 0.2f;
        blendRate = 8.0f;
    }
    if (c->liftOverride != kNoLiftOverride)
        lift = c->liftOverride;

    if (!preset && lift != 0.0f && a.id != kDoomed && (c->groundHeight != kNone || hoverAlways)) {
        const float stunt = Vehicle_StuntHeight(c);
        const bool overHover = HoverLayer(c->terrain);
        const bool groundCase = !overHover || (!gVehicleAreaFlag && Has(c, "can_take_over") && !(c->riding & 1));
        if (!groundCase) {
            // The hover layer's surface is the base; the lift is the override alone.
            float target = c->terrainHeight + HoverLayerShift(c) + stunt;
            if (c->liftOverride != kNoLiftOverride)
                target += c->liftOverride;
            PullTowards(vy, c->centre[1] - target, g, blendRate);
            return;
        }
        // A pull towards a height above the ground (or the water over it).
        float base = targetHeight && *targetHeight != kNone ? *targetHeight : c->groundHeight;
        if (c->terrainHeight != kNone && c->terrainHeight > base && c->terrain != kLayerUpKill && !overHover)
            base = c->terrainHeight;
        // A type that always hovers, over nothing: no height to pull towards, so it falls.
        if (base != kNone) {
            // A vehicle's stunt raises both the lift's base and the lift by its height.
            const float target = heightOffset + base + stunt;
            lift += stunt;
            c->currentLift = lift;
            PullTowards(vy, c->position[1] - (target + lift), g, blendRate);
            return;
        }
    }

    bool hoverStart = false;
    if (!preset) {
        if (a.id == kJump && a.subState == 5) {
            // The hover jump: held, a finished hover falls slowly and a holding one stays.
            if (c->surface == kSurfaceNoHover) {
                c->hoverPhase = kHoverFinished;
                c->hoverTime = 0.0f;
            } else if (JumpHeld(c)) {
                if (c->hoverPhase == kHoverFinished)
                    g = -1.0f;
                else if (c->hoverPhase == kHoverHolding) {
                    vy = 0.0f;
                    return;
                } else
                    hoverStart = true;
            } else if (c->hoverPhase == kHoverHolding) {
                c->hoverPhase = kHoverFinished;
                c->hoverTime = 0.0f;
            } else {
                c->hoverTime = 0.0f;
            }
        }
        if (a.id == kDoomed)
            g = a.subState == 3 ? -g : a.subState == 2 ? -0.25f : a.subState == 4 ? -2.0f : g;
    }

    const float before = vy;
    if (a.id != kMagicPushed)
        vy += g * Game_FrameTime;
    if (a.id == kDoomed)
        vy = a.subState == 3 ? std::fmax(vy, 0.1f) : std::fmin(vy, -0.1f);
    if (swimCap)
        vy = std::fmax(vy, -1.0f);
    if (hoverStart && before > 0.0f && vy <= 0.0f) {
        const uint8_t time = p ? p->hoverTime : 0;
        if (time == 0) {
            c->hoverPhase = kHoverFinished;
        } else {
            vy = 0.0f;
            c->hoverTime = time * (Character_IsPlayerControlled(c) ? 1.0f : 1.5f);
            c->hoverPhase = kHoverHolding;
        }
    }
}

bool Character_IsMovementLocked(const CharacterInstance* c) { return c && (c->flags4536 & kCharMovementLocked); }

void Character_EndMovementUpdate(CharacterInstance*) {}
