/*
 * Takes a character through a pair of hatches as a small state machine, stepped by
 * Character_TeleportUpdate. Start claims both hatches and picks the animation, Crawl goes in,
 * Travel covers the way between them, and Crawl runs again to come out; a direct hatch needs a
 * single Crawl. The phase field chooses between Crawl and Travel, secondHalf tells the two crawls
 * apart, and actionTimer counts each stage down. The flap targets set here are cleared by the
 * manager's Update and used by its PostUpdate, so this step belongs between the two.
 */
#include "game/gizmos/GizmoTeleportCrawl.h"
#include "game/characters/CharacterQueries.h"

#include "game/actions/ActionAsks.h"
#include "game/app/GameFlow.h"
#include "game/basics/GameMaths.h"
#include "game/camera/GameCamera.h"
#include "game/characters/CharacterAlert.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterPredicates.h"
#include "game/characters/CharacterSounds.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/controls/GamePads.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoUse.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/hud/Hints.h"
#include "game/sound/GameSfx.h"

#include <cmath>

TeleportCrawlHooks gTeleportCrawl;

namespace {

constexpr uint32_t kSmall = 0x8;
// Raised by Character_TeleportUpdate for small characters that have both small crawl animations.
constexpr uint32_t kCanCrawl = 0x40000;
constexpr int32_t kUseKindTeleport = 38;
// The game keeps no teleport hints of its own.
constexpr int32_t kTeleportHintIds[2] = {-1, -1};

// The character side, on the crawler's own character record.
CharacterInstance* Of(const TeleportCrawler* c) { return static_cast<CharacterInstance*>(c->character); }
// The level's hatches (none before the type is registered).
GizmoManager* Hatches(WorldInfo* level)
{
    return level && gGizmoTeleportType >= 0 ? GizmoSys_GetManager(GizmoWorld_GizmoSys(level), gGizmoTeleportType)
                                            : nullptr;
}
bool ActionAllowsUse(TeleportCrawler* c) { return Character_ActionAllowsUse(Of(c)) != 0; }
// In NetWait with the teleport pending.
bool WaitingForTeleport(TeleportCrawler* c) { return Character_IsUsingObject(Of(c), gTeleportCrawl.teleportAction) != 0; }
bool HasUseCandidate(TeleportCrawler* c) { return Character_HasRequestedUse(Of(c)) != 0; }
void OfferUse(TeleportCrawler* c, GizmoTeleport* hatch) { Character_CheckUseReach(Of(c), kUseKindTeleport, hatch, 0, -1); }
// The hatch the character's use record asks for.
GizmoTeleport* UseTarget(TeleportCrawler* c)
{
    UseLinkRecord* r = Character_UseLink(Of(c));
    // The kind is tested before the cast, because requestedObject may belong to another sort of
    // use.
    return r && UseInfo_Kind(r->requestedInfo) == kUseKindTeleport ? static_cast<GizmoTeleport*>(r->requestedObject)
                                                                    : nullptr;
}
// A negative id means the animation is absent, so unset hooks can be passed in.
bool Has(TeleportCrawler* c, int32_t anim) { return anim >= 0 && ActionAsk_HasAnim(Of(c), anim) != 0; }
float AnimZSpeed(TeleportCrawler* c, int32_t anim) { return Of(c) ? CharDef_GetAnimZSpeed(Of(c)->record, anim) : 0.0f; }
bool AnimPlaying(TeleportCrawler* c, int32_t anim)
{
    return Of(c) && CharAnim_GetCurrentAction(&Of(c)->animation) == anim;
}
void RestartAnim(TeleportCrawler* c)
{
    if (Of(c))
        CharAnim_SetNow(&Of(c)->animation, c->actionAnim);
}
void Sound(int32_t id) { GameSfx_Play(id, nullptr, 0xFFFFFFFFu); }
void Rumble(TeleportCrawler* c, int32_t frames)
{
    // Characters without a control record or pad simply get no rumble.
    if (const GamePadState* pad = Of(c) ? Of(c)->typeBlock.control : nullptr; pad && pad->engineRecord)
        GamePad_RumbleFrames(pad->engineRecord, frames);
}
void Blend() { GameCam_StartBlend(gGameCamDefault, 0.5f, 0.0f, 1); }
void MarkHintsSeen()
{
    for (int32_t id : kTeleportHintIds)
        Hint_MarkSeen(id);
}
// The character step writes the action back to the character record.
void SetAction(TeleportCrawler* c, int32_t action) { c->actionId = action; }
void Copy(float* out, const float* v) { out[0] = v[0]; out[1] = v[1]; out[2] = v[2]; }
void Lerp(float* out, const float* a, const float* b, float t)
{
    for (int i = 0; i < 3; ++i) out[i] = a[i] + (b[i] - a[i]) * t;
}
bool SmallCrawlAnim(TeleportCrawler* c)
{
    // The test for a negative id keeps an unset animation from matching an unset hook.
    return c->actionAnim >= 0 && (c->actionAnim == gTeleportCrawl.smallCrawlIn || c->actionAnim == gTeleportCrawl.smallCrawlOut);
}
void Free(GizmoTeleport* t) { if (t) t->options &= ~kTeleportOccupied; }

// A flap swings while the character is at its hatch, and closes once it has left.
void Flap(TeleportCrawler* c, GizmoTeleport* t, uint16_t target, bool& in, bool& closed)
{
    if (!t) return;
    const float dx = c->centrePoint[0] - t->position[0], dz = c->centrePoint[2] - t->position[2];
    // Height is taken from searchPoint and flat distance from centrePoint. An offset of 0.3 by 0.1
    // gives 0.10, within the limit of 0.1225.
    const bool near = std::fabs(c->searchPoint[1] - t->position[1]) <= 0.4f && dx * dx + dz * dz <= 0.35f * 0.35f;
    if (near) {
        // Set again on each near frame, because Update returns the target to 0. The in and closed
        // flags make each sound play once per crawl.
        t->flapTarget = target;
        if (!in) { in = true; Sound(160); Rumble(c, 2); }
    } else if (in && !closed) {
        closed = true; Sound(161); Rumble(c, 1);
    }
}

void EndCrawl(TeleportCrawler* c)
{
    c->velocity[1] = -0.1f;
    // Character_TeleportUpdate won't begin a crawl without an input request, so clearing it keeps
    // the same request from starting another.
    c->inputRequest = 0;
    // Only the entry hatch is released here; the destination stays marked until PostUpdate finds
    // no character teleporting.
    Free(c->actionObject);
    if (!(c->sourceFlapClosed && c->destFlapClosed)) Sound(161);
    SetAction(c, -1);
    c->useCooldown = 0.2f;
}

void Start(TeleportCrawler* c, GizmoTeleport* hatch)
{
    SetAction(c, gTeleportCrawl.teleportAction);
    c->actionObject = hatch;
    // Marked before the choice, so a hatch that lists itself is not drawn as a free destination.
    // It can still be returned when nothing else is free.
    hatch->options |= kTeleportOccupied;
    c->destination = GizmoTeleport_PickDestination(hatch);
    // Happens when the partner is busy or off. Both the mark and the action are undone, so nothing
    // stays claimed.
    if (!c->destination) { Free(hatch); SetAction(c, -1); return; }
    c->destination->options |= kTeleportOccupied;
    c->sourceFlapIn = c->sourceFlapClosed = c->destFlapIn = c->destFlapClosed = false;
    if (Of(c)) Character_PlayActionSfx(Of(c));
    Blend();
    if (c->playerControlled) MarkHintsSeen();
    // The animation must be settled before SetCrawlTime, which takes its length or speed. Small
    // characters prefer their own clip, then comes the character's own crawl, then the default.
    if ((c->typeFlags & kSmall) && Has(c, gTeleportCrawl.smallCrawlIn)) c->actionAnim = gTeleportCrawl.smallCrawlIn;
    else if (c->hasOwnCrawlAnim) c->actionAnim = c->ownCrawlAnim;
    else c->actionAnim = gTeleportCrawl.defaultCrawl;
    c->phase = 0;
    c->secondHalf = false;
    // A direct hatch is crossed in one stretch to the destination's inner point; otherwise the
    // first stretch ends at this hatch's inner point and Travel does the rest.
    if (hatch->options & kTeleportDirect) GizmoTeleport_SetCrawlTime(c, hatch->outerPoint, c->destination->innerPoint);
    else GizmoTeleport_SetCrawlTime(c, hatch->outerPoint, hatch->innerPoint);
    c->actionTimer = c->crawlTime;
    if (!c->lockFacing) c->facing = hatch->angleY;
    // The hatch's angle points from its outer to its inner point, so the character faces into the
    // hatch.
    c->yaw = hatch->angleY;
    c->velocity[0] = c->velocity[1] = c->velocity[2] = 0.0f;
}

void Crawl(TeleportCrawler* c, float frameTime)
{
    GizmoTeleport* src = c->actionObject;
    GizmoTeleport* dst = c->destination;
    // On the 16-bit circle 49152 is a quarter turn back and 16384 a quarter turn forward, so the
    // entry and exit flaps swing opposite ways.
    Flap(c, src, 49152, c->sourceFlapIn, c->sourceFlapClosed);
    Flap(c, dst, 16384, c->destFlapIn, c->destFlapClosed);
    // The clock waits until the crawl animation is really playing. A character without that
    // animation would wait forever, so for it the time runs at once.
    if (!Has(c, c->actionAnim) || AnimPlaying(c, c->actionAnim)) {
        c->actionTimer -= frameTime;
        // The last character through notes its side.
        if (c->actionTimer <= 0.0f && Of(c)) Character_GetTeamSide(Of(c), c->centrePoint, 0);
    }
    // Progress from 0 to 1: with a crawl time of 2 and 0.5 left, t is 0.75. A crawl time of zero
    // counts as finished, which avoids the division.
    const float t = c->crawlTime > 0.0f ? 1.0f - (c->actionTimer > 0.0f ? c->actionTimer : 0.0f) / c->crawlTime : 1.0f;
    const bool direct = (src->options & kTeleportDirect) != 0;
    float target[3];
    if (direct) Lerp(target, src->outerPoint, dst->innerPoint, t);
    else if (!c->secondHalf) {
        // With the small crawl clips the character is held at the outer point while the clip
        // plays, going in and coming out alike.
        if (c->actionAnim == gTeleportCrawl.smallCrawlIn && c->actionAnim >= 0) Copy(target, src->outerPoint);
        else Lerp(target, src->outerPoint, src->innerPoint, t);
    } else {
        if (c->actionAnim == gTeleportCrawl.smallCrawlOut && c->actionAnim >= 0) Copy(target, dst->outerPoint);
        else Lerp(target, dst->innerPoint, dst->outerPoint, t);
    }
    // Eases towards the target instead of jumping to it, so a character that starts a little off
    // the hatch is drawn in smoothly.
    Vec3_LerpFrameScaled(c->position, c->position, target, 10.0f);
    c->velocity[0] = c->velocity[1] = c->velocity[2] = 0.0f;
    if (!SmallCrawlAnim(c)) c->position[1] += 0.0025f * t;
    if (c->actionTimer > 0.0f) return;
    if (!direct && !c->secondHalf) {
        c->secondHalf = true;
        c->phase = 1;
        // Must match the 2.0 that Travel divides by, or its progress would not run from 0 to 1.
        c->actionTimer = 2.0f;
        Copy(c->position, dst->innerPoint);
        Blend();
        // Travel doesn't call Flap, so a source flap still open is closed here, and the flag stops
        // a second closing sound.
        if (c->sourceFlapIn && !c->sourceFlapClosed) { c->sourceFlapClosed = true; Sound(161); Rumble(c, 1); }
        return;
    }
    EndCrawl(c);
}

void Travel(TeleportCrawler* c, float frameTime)
{
    GizmoTeleport* src = c->actionObject;
    GizmoTeleport* dst = c->destination;
    const bool small = (c->typeFlags & kSmall) != 0;
    // Small characters with the matching clip go from or to the outer point, where Crawl holds
    // them; the others use the inner points.
    const float* from = small && Has(c, gTeleportCrawl.smallCrawlIn) ? src->outerPoint : src->innerPoint;
    const float* to = small && Has(c, gTeleportCrawl.smallCrawlOut) ? dst->outerPoint : dst->innerPoint;
    c->actionTimer -= frameTime;
    float u = 1.0f - c->actionTimer / 2.0f;
    if (c->actionTimer <= 0.0f) {
        // Back to Crawl, with secondHalf still set, so it now runs the way out.
        c->phase = 0;
        if (c->actionAnim == gTeleportCrawl.smallCrawlIn && c->actionAnim >= 0 && small && Has(c, gTeleportCrawl.smallCrawlOut)) {
            c->actionAnim = gTeleportCrawl.smallCrawlOut;
            RestartAnim(c);
        } else {
            c->actionAnim = gTeleportCrawl.defaultCrawl;
        }
        // Timed again because both the animation and the stretch have changed.
        GizmoTeleport_SetCrawlTime(c, dst->innerPoint, dst->outerPoint);
        c->actionTimer = c->crawlTime;
        // Half a turn from the hatch's angle, so the character faces outwards; the cast wraps, and
        // 40000 becomes 7232.
        c->yaw = static_cast<uint16_t>(dst->angleY - 32768);
        if (!c->lockFacing) c->facing = c->yaw;
        // The timer has usually run a little below zero, which puts u above 1; this stops the
        // position from passing the end point.
        u = 1.0f;
    }
    Lerp(c->position, from, to, u);
    c->velocity[0] = c->velocity[1] = c->velocity[2] = 0.0f;
}

} // namespace

// Uses the clip's length for small crawls, else flat distance over animation speed, else a fixed
// time. A stretch of 0.6 at speed 0.3 takes 2 seconds; the sign of the speed doesn't matter.
// actionAnim and actionObject must be set before the call.
void GizmoTeleport_SetCrawlTime(TeleportCrawler* c, const float* from, const float* to)
{
    if (SmallCrawlAnim(c)) {
        c->crawlTime = ActionAsk_AnimLength(Of(c), c->actionAnim);
        return;
    }
    const float speed = Has(c, c->actionAnim) ? AnimZSpeed(c, c->actionAnim) : 0.0f;
    if (speed != 0.0f) {
        const float dx = to[0] - from[0], dz = to[2] - from[2];
        c->crawlTime = std::sqrt(dx * dx + dz * dz) / std::fabs(speed);
        return;
    }
    c->crawlTime = c->actionObject && (c->actionObject->options & kTeleportDirect) ? 3.0f : 1.0f;
}

void Character_TeleportUpdate(WorldInfo* level, TeleportCrawler* c, int32_t usePressed, float frameTime)
{
    GizmoManager* manager = Hatches(level);
    if (!manager || !c) return;
    if ((c->typeFlags & kSmall) && Has(c, gTeleportCrawl.smallCrawlIn) && Has(c, gTeleportCrawl.smallCrawlOut))
        c->typeFlags |= kCanCrawl;
    if (!(c->typeFlags & kCanCrawl) && !(c->abilityFlags & 0x400)) return;
    if (c->actionId == gTeleportCrawl.teleportAction) {
        // Without both hatches there is nothing to move between, and Crawl and Travel use the
        // pointers unchecked.
        if (!c->actionObject || !c->destination) return;
        if (c->phase == 1) Travel(c, frameTime);
        else Crawl(c, frameTime);
        return;
    }
    if (gBuilderMode == 1) return; // builder play
    if (!c->inputRequest || c->useBlocked) return;
    if (!c->playerControlled && c->moveMode != 3) return;
    const bool waiting = c->actionId == gTeleportCrawl.netWaitAction && WaitingForTeleport(c);
    const bool allows = ActionAllowsUse(c) ||
                        c->actionId == gTeleportCrawl.wallShuffleAction || waiting;
    if (!allows) return;
    // A hatch is offered only when no use is requested yet, so a request for another object is not
    // replaced.
    if (!HasUseCandidate(c)) {
        if (GizmoTeleport* near = GizmoTeleport_FindAt(manager, c->searchPoint, 0.0f, nullptr, nullptr))
            OfferUse(c, near);
    }
    GizmoTeleport* target = UseTarget(c);
    // Searching with the target alone tests again that it is free, within reach and has somewhere
    // to lead, as this may have changed since the request.
    if (!target || GizmoTeleport_FindAt(manager, c->searchPoint, 0.0f, target, nullptr) != target) return;
    bool go = usePressed != 0;
    if (waiting) {
        // While waiting, actionGo starts the crawl just as a press does. If the timer runs out
        // first the wait is dropped, but a go seen in that same frame still reaches Start.
        go = go || c->actionGo != 0;
        c->actionTimer -= frameTime;
        if (c->actionTimer <= 0.0f) {
            SetAction(c, -1);
            c->actionGo = 0;
        }
    }
    if (!go) {
        if (c->playerControlled) c->moveFlags |= 0x80;
        return;
    }
    Start(c, target);
}

// Frees both hatches when a crawl is cut short. Call it while the action is still the teleport
// one; once the id has changed it does nothing.
void Character_ReleaseTeleports(TeleportCrawler* c)
{
    if (!c || c->actionId != gTeleportCrawl.teleportAction) return;
    Free(c->actionObject);
    Free(c->destination);
}
