#include "sample/testdata/probe/ArenaFarCast.h"

#include "sample/testdata/probe/ArenaBolts.h"
#include "sample/testdata/probe/Probe.h"
#include "sample/SampleArena.h"
#include "sample/SampleArenaCaster.h"

#include "game/actions/ActionYaw.h"
#include "game/characters/CharacterInstance.h"
#include "ry2api/ry3d/ryrendercontext_gen.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace probe {
namespace {

// Where the walker casts from: this far to the caster's side along the
// floor's width, beyond the caster's reach (it casts back no further) and
// well within the bolt's.
constexpr float kStandAside = sample::kArenaCasterGiveUp + 0.5f;
// The way round the wall's east end, and the wall's north face.
constexpr float kRoundTheWall[2] = {sample::kArenaWall[0] + sample::kArenaWallHalf[0] + 0.8f,
                                    sample::kArenaWall[2] + sample::kArenaWallHalf[2] + 0.6f};
constexpr float kWallNorth = sample::kArenaWall[2] + sample::kArenaWallHalf[2] + 0.3f;

// 0 turning to the caster, 1 the button pressed, 2 the bolt on its way, 3 it is gone.
int gCast = 0;
bool gAtStand = false; // at the place it casts from (until it is killed)
uint32_t gPress = 0;
const Bolt* gCastBolt = nullptr;
float gCastFrom[3] = {};
float gFlew = 0.0f, gDistance = 0.0f;
int gFlightFrames = 0, gCasts = 0;
std::vector<std::array<float, 3>> gCastTrail;
// The frame read back: 0 none yet, 1 asked for, 2 seen; whether one of the
// caster's own bolts flew then.
int gCastPicture = 0;
bool gCasterBoltThen = false;
std::string gPictureText;
char gDrawnText[80] = "none";
int gCasterHearts = -1, gCasterHeartsAfter = -1;

} // namespace

bool ArenaFarCast(uint32_t at, CharacterInstance* c, const CharacterInstance* k)
{
    if (!c || !k) {
        Saw("far cast", "the walker or the caster is gone");
        return true;
    }
    if (gCasterHearts < 0)
        gCasterHearts = gCasterHeartsAfter = k->hitPoints;
    gCasterHeartsAfter = std::min<int>(gCasterHeartsAfter, k->hitPoints);
    const float dx = k->position[0] - c->position[0], dz = k->position[2] - c->position[2];
    const bool dying = (c->stateFlags >> 24) != 0;
    if (gCast == 0) {
        // South of the wall (back from a respawn) it goes round the wall's east end first.
        const bool south = c->position[2] < kWallNorth;
        const float sx = south ? kRoundTheWall[0] - c->position[0] : k->position[0] + kStandAside - c->position[0];
        const float sz = south ? kRoundTheWall[1] - c->position[2] : k->position[2] - c->position[2];
        gAtStand = gAtStand && !dying;
        if (!StickKnown(c) || dying) {
            Pad(0.0f, 0.0f, false);
        } else if (!gAtStand && (south || std::hypot(sx, sz) > 0.4f)) {
            SteerTowards(c, sx, sz, std::hypot(sx, sz) > 1.0f ? 0.8f : 0.4f, false);
        } else {
            gAtStand = true;
            const int turn = int16_t(uint16_t(Action_YawTowards(dx, dz) - c->facingYaw));
            if (std::abs(turn) < 1500) {
                Pad(0.0f, 0.0f, false);
                PadB(true);
                gCast = 1;
                gPress = at;
                ++gCasts;
            } else {
                SteerTowards(c, dx, dz, 0.4f, false); // a slow step round to face it
            }
        }
    } else if (gCast == 1) {
        PadB(false);
        if (const Bolt* b = LiveBoltOf(c)) {
            gCastBolt = b;
            std::copy(b->position, b->position + 3, gCastFrom);
            gDistance = std::hypot(dx, dz);
            gCastTrail.clear();
            gCast = 2;
        } else if (at - gPress > 60 || dying) {
            gCast = 0; // the press cast nothing (busy, or killed): again
        }
    } else if (gCast == 2) {
        const Bolt* b = gCastBolt;
        if (b && (b->state & kBoltLive) && b->owner == c) {
            ++gFlightFrames;
            gFlew = std::max(gFlew, std::hypot(b->position[0] - gCastFrom[0], b->position[2] - gCastFrom[2]));
            gCastTrail.push_back({b->position[0], b->position[1], b->position[2]});
            if (gCastTrail.size() > 6)
                gCastTrail.erase(gCastTrail.begin());
            // The plain camera looks from behind the wall, which hides most of
            // the flight: read back once the bolt is in its sight past the
            // wall's end, still short of the caster.
            if (gCastPicture == 0 && gFlew > 1.0f && gFlew < gDistance - 0.6f && SightClearsWall(b->position))
                gCastPicture = 1;
        } else {
            gCast = 3;
        }
    }
    if (gCastPicture == 1 && PlayerViewShotReady()) {
        gCastPicture = 2;
        gCasterBoltThen = LiveBoltOf(k) != nullptr;
        if (const Bolt* b = gCastBolt; b && (b->state & kBoltLive) && b->owner == c)
            std::snprintf(gDrawnText, sizeof gDrawnText, "type %d drawn %d model %d", int(b->typeId),
                          int((b->state & kBoltDrawn) != 0), int(b->type && b->type->model.special));
        else
            std::snprintf(gDrawnText, sizeof gDrawnText, "gone");
        gPictureText = BoltInShot(gCastTrail) + " orange in all " + ShotPixels(BoltOrange);
    }
    // A cast whose bolt went without a picture (cut short) is tried again.
    if (gCast == 3 && gCastPicture == 0 && gCasts < 4 && at < 1200)
        gCast = 0;
    if ((gCast == 3 && gCastPicture != 1) || at > 1500) {
        Pad(0.0f, 0.0f, false);
        PadB(false);
        if (ryFrameEndCallback)
            return false;
        gShotTaken.store(false, std::memory_order_relaxed);
        char text[200];
        std::snprintf(text, sizeof text, "casts %d from %s distance %.2f flew %.2f frames %d bolt %s", gCasts,
                      PositionText(gCastFrom).c_str(), gDistance, gFlew, gFlightFrames, gDrawnText);
        Saw("far cast", gCastBolt ? text : "never released, casts " + std::to_string(gCasts) + " " + StateText(c));
        Saw("far bolt picture", gCastPicture == 2 ? gPictureText + (gCasterBoltThen ? " caster bolt too" : " caster bolt none")
                                             : "never read back");
        std::snprintf(text, sizeof text, "caster hearts %d to %d", gCasterHearts, gCasterHeartsAfter);
        Saw("far hit", text);
        return true;
    }
    return false;
}

} // namespace probe
