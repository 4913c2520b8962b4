#include "sample/testdata/probe/ArenaStun.h"

#include "sample/testdata/probe/Probe.h"
#include "sample/SampleArena.h"

#include "game/actions/ActionYaw.h"
#include "game/characters/CharacterHits.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/MeleeContact.h"
#include "ry2api/ry3d/ryrendercontext_gen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace probe {
namespace {

// A punch lands only within the two bodies' radii and the combat reach of
// each other (the target search looks further): the walker stands this far
// inside that and punches.
constexpr float kWellWithin = 0.15f;
// The way round the wall's east end, and the wall's north face.
constexpr float kRoundTheWall[2] = {sample::kArenaWall[0] + sample::kArenaWallHalf[0] + 0.8f,
                                    sample::kArenaWall[2] + sample::kArenaWallHalf[2] + 0.6f};
constexpr float kWallNorth = sample::kArenaWall[2] + sample::kArenaWallHalf[2] + 0.3f;

// 0 on the way and punching, 3 stunned, 4 the stun is over.
int gLeg = 0;
int gPresses = 0;
bool gDown = false;
// At the stun: where the caster stood, the walker's side of it, its hearts.
float gFrom[3] = {}, gWalkerAt[3] = {};
int gAnimation = -1, gPhase = -1, gYaw = -1, gToWalker = -1, gHearts = -1, gHeartsAfter = -1;
float gTimer = 0.0f, gSlide = 0.0f;
// The reel (phase 0) and the daze (phase 1): frames, where the reel ended, the daze's animation.
int gReelFrames = 0, gDazedFrames = 0, gDazedAnimation = -1, gThen = -2;
float gReelTo[3] = {};

void Punch(bool down) { PadButton(SDL_CONTROLLER_BUTTON_X, down); }

float PunchReach(const CharacterInstance* c, const CharacterInstance* k)
{
    return c->scaledRadius + k->scaledRadius + gCombatSettings.tuningFloats[1];
}

bool Stunned(const CharacterInstance* k)
{
    return gHitActions.stunned >= 0 && k->typeBlock.action.id == gHitActions.stunned;
}

} // namespace

bool ArenaStun(uint32_t at, CharacterInstance* c, const CharacterInstance* k)
{
    if (!c || !k) {
        Saw("stun", "the walker or the caster is gone");
        return true;
    }
    const bool dying = (c->stateFlags >> 24) != 0;
    if (gLeg < 3 && Stunned(k)) {
        gLeg = 3;
        std::copy(k->position, k->position + 3, gFrom);
        std::copy(c->position, c->position + 3, gWalkerAt);
        gToWalker = Action_YawTowards(c->centre[0] - k->centre[0], c->centre[2] - k->centre[2]);
        gYaw = k->yaw;
        gAnimation = k->typeBlock.action.animation;
        gPhase = k->typeBlock.action.subState;
        gTimer = k->typeBlock.action.timer;
        gSlide = k->typeBlock.action.velocityZ;
    }
    if (gLeg < 3) {
        gHearts = gHeartsAfter = k->hitPoints;
        const float dx = k->position[0] - c->position[0], dz = k->position[2] - c->position[2];
        if (!StickKnown(c) || dying) {
            Pad(0.0f, 0.0f, false);
            Punch(false);
        } else if (c->position[2] < kWallNorth) {
            // Back from a respawn, south of the wall: round its east end first.
            WalkTowards(c, kRoundTheWall[0], kRoundTheWall[1], 0.4f, 1.0f);
            Punch(false);
        } else if (std::hypot(dx, dz) > PunchReach(c, k) - kWellWithin) {
            SteerTowards(c, dx, dz, std::hypot(dx, dz) > 2.0f ? 1.0f : 0.6f, false);
            Punch(false);
        } else if (at % 8 < 2) {
            SteerTowards(c, dx, dz, 0.2f, false); // kept facing it
            Punch(false);
        } else {
            // The attack button, pressed and let go.
            Pad(0.0f, 0.0f, false);
            const bool down = at % 2 == 0;
            if (down && !gDown)
                ++gPresses;
            gDown = down;
            Punch(down);
        }
    } else if (gLeg == 3) {
        Pad(0.0f, 0.0f, false);
        Punch(false);
        gHeartsAfter = std::min<int>(gHeartsAfter, k->hitPoints);
        if (!Stunned(k)) {
            gThen = k->typeBlock.action.id;
            gLeg = 4;
        } else if (k->typeBlock.action.subState == 0) {
            ++gReelFrames;
            std::copy(k->position, k->position + 3, gReelTo);
        } else {
            ++gDazedFrames;
            gDazedAnimation = k->typeBlock.action.animation;
        }
    }
    if (gLeg == 4 || at > 3000) {
        Pad(0.0f, 0.0f, false);
        Punch(false);
        if (gLeg < 3) {
            char reach[80];
            std::snprintf(reach, sizeof reach, " apart %.2f reach %.2f",
                          std::hypot(k->position[0] - c->position[0], k->position[2] - c->position[2]),
                          PunchReach(c, k));
            Saw("stun", "never, presses " + std::to_string(gPresses) + reach + " caster " + StateText(k) +
                            " walker " + StateText(c));
            return true;
        }
        // The slide, along the line from the walker through the caster and across it.
        const float ux = gFrom[0] - gWalkerAt[0], uz = gFrom[2] - gWalkerAt[2];
        const float ul = std::hypot(ux, uz) > 0.0f ? std::hypot(ux, uz) : 1.0f;
        const float dx = gReelTo[0] - gFrom[0], dz = gReelTo[2] - gFrom[2];
        const float away = (dx * ux + dz * uz) / ul, aside = std::abs(dx * uz - dz * ux) / ul;
        char text[240];
        std::snprintf(text, sizeof text,
                      "animation %d phase %d timer %.2f slide %.2f yaw %d to the walker %d hearts %d to %d presses %d",
                      gAnimation, gPhase, gTimer, gSlide, gYaw, gToWalker, gHearts, gHeartsAfter, gPresses);
        Saw("stun", text);
        std::snprintf(text, sizeof text,
                      "reeled %d frames away %.2f aside %.2f from %s, dazed %d frames animation %d, then action %d",
                      gReelFrames, away, aside, PositionText(gFrom).c_str(), gDazedFrames, gDazedAnimation, gThen);
        Saw("stun slide", gLeg == 4 ? text : std::string("still stunned: ") + text);
        return true;
    }
    return false;
}

} // namespace probe
