// The ledge grab search and the hang, for a character record. The hang keeps
// its frame (the grab and hang points in the piece's own frame, the regrab
// block) between frames in a record per character; everything the character
// record holds is copied in before the frame's ledge logic and back after it.

#include "game/gizmos/LedgeCharacter.h"

#include "game/actions/ActionAsks.h"
#include "game/actions/ActionTypes.h"
#include "game/camera/GameCamera.h"
#include "game/characters/CharacterHits.h"
#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterDraw.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterSounds.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/chartypes/CharList.h"
#include "game/gizmos/ClimbRecords.h"
#include "game/gizmos/GizmoLedgeGrab.h"
#include "game/gizmos/GizmoLedgeHang.h"
#include "game/specials/KuboSpecial.h"
#include "game/levels/GameWorld.h"
#include "game/characters/ActionBlock.h"
#include "game/characters/CharacterPredicates.h"
#include "game/controls/GamePads.h"
#include "game/basics/GameMaths.h"
#include "game/actions/Jumping.h"
#include "game/characters/CharacterJumpStarts.h"
#include "gameapi/kine/CollisionQueries.h"

#include <cstring>

namespace {

// Holds what must last between frames: the grab and hang points, the steering target and the other
// members that Fill does not refresh.
ClimbRecords<LedgeHanger> gHangers;

CharacterInstance* Of(LedgeHanger* h) { return static_cast<CharacterInstance*>(h->owner); }
void Copy3(float* out, const float* v) { std::memcpy(out, v, 3 * sizeof(float)); }
bool Has(const CharacterInstance* c, const char* keyword)
{
    return Character_HasKeyword(c, keyword);
}

// Builds a grabber from the character's present state. The position comes from the caller, so a
// search can start somewhere other than where the character stands. Steering, ledge points and the
// held ledge are not set here; callers that need them add them.
LedgeGrabber GrabberOf(CharacterInstance* c, const float* from)
{
    LedgeGrabber g;
    g.playerControlled = Character_IsPlayerControlled(c) != 0;
    std::memcpy(g.position, from, sizeof g.position);
    g.hangDistance = c->entry ? c->entry->radius : 0.0f;
    g.facing = c->facingYaw;
    g.lockFacing = c->facingLock != 0;
    g.yaw = c->yaw;
    g.bboxMinY = c->boxMin[1];
    g.bboxMaxY = c->boxMax[1];
    return g;
}

// The Ledge row of the game's table, before the ids are installed too.
int32_t LedgeActionId() { return gLedgeHangIds.ledgeAction != -1 ? gLedgeHangIds.ledgeAction : 87; }

// Null when the handle leads to a gizmo that is not a ledge.
GizmoLedge* LedgeOf(GizmoHead* handle) { return dynamic_cast<GizmoLedge*>(Gizmo_AsBase(handle)); }

// Copies the character record into its hang record; the hang's own frame stays.
void Fill(LedgeHanger& h, CharacterInstance* c, int32_t inputRequest)
{
    const CharActionBlock& a = c->typeBlock.action;
    // Taken before the next line replaces the whole grabber. A new grabber member that must last
    // between frames has to be copied back below too, or it is lost at every step.
    const LedgeGrabber kept = h.grab;
    h.grab = GrabberOf(c, c->position);
    h.grab.moveMode = kept.moveMode;
    h.grab.moveTarget = kept.moveTarget;
    h.grab.holdsHot = kept.holdsHot;
    Copy3(h.grab.ledgeGrabPoint, kept.ledgeGrabPoint);
    Copy3(h.grab.ledgeHangPoint, kept.ledgeHangPoint);
    Copy3(h.grab.ledgeHangLocal, kept.ledgeHangLocal);
    Copy3(h.grab.ledgeGrabLocal, kept.ledgeGrabLocal);
    // The held ledge is not kept from the last frame but read from the character, so it goes null
    // as soon as another action takes over.
    h.grab.actionObject = a.id == gLedgeHangIds.ledgeAction ? LedgeOf(c->actionGizmo) : nullptr;
    h.owner = c;
    h.inputRequest = static_cast<int8_t>(inputRequest);
    h.onGround = c->onGround != 0;
    h.standBody = c->standingOnBody;
    Copy3(h.velocity, c->velocity);
    h.yawCopy = c->yaw;
    h.scale = c->scale;
    // Without a list entry both ends are 0, and so is the reach below.
    const float bottom = c->entry ? c->entry->bottom : 0.0f, top = c->entry ? c->entry->top : 0.0f;
    h.bodyHeightLow = bottom;
    h.bodyHeightHigh = top;
    // The hands reach down over the body's height from its top.
    h.grabReach = (top - bottom) * c->scale;
    Copy3(h.eyePoint, c->topPoint);
    const GamePadState* pad = c->typeBlock.control;
    // A character without a pad reads as no buttons and a centred stick.
    h.padButtons = pad ? pad->requested : 0u;
    h.stickAmount = pad ? pad->stickMagnitude : 0.0f;
    h.controlYaw = c->controlYaw;
    h.actionId = a.id;
    h.actionAnim = a.animation;
    h.actionAnimTimer = a.remaining;
    h.actionTime = a.timer;
    h.actionFlags = a.flags;
    h.gravity = Character_AirGravity(c);
    // The flags are rebuilt from the type's keywords at every fill; any one of the three creature
    // keywords is enough for the animal flag.
    h.typeFlags = (Has(c, "extra_toggle") ? kLedgeTypeExtraToggle : 0u) |
                  (Has(c, "always_check_anims") ? kLedgeTypeAlwaysCheckAnims : 0u) |
                  (Has(c, "animal") || Has(c, "critter") || Has(c, "beast") ? kLedgeTypeAnimal : 0u);
}

// Mirrors Fill at the end of the step. Position is not written here; movement goes out through the
// velocity and the action's movement handler.
void WriteBack(const LedgeHanger& h, CharacterInstance* c)
{
    CharActionBlock& a = c->typeBlock.action;
    if (h.startedJump) {
        // The real jump first; the climb-up speed then replaces its take-off speed.
        Character_StartModeAction(c, 0, -1);
        // All three components are replaced, so nothing of the jump's own take-off speed remains.
        // The return keeps the ledge's action fields off the new jump.
        Copy3(c->velocity, h.velocity);
        c->facingYaw = h.grab.facing;
        return;
    }
    // The action changes first, so the animation, timers and flags below belong to the new one.
    if (a.id != h.actionId)
        Character_SetAction(&a, static_cast<int16_t>(h.actionId));
    Copy3(c->velocity, h.velocity);
    c->facingYaw = h.grab.facing;
    c->yaw = h.grab.yaw;
    // Only a character still on a ledge gets the hang's action fields and gizmo handle. The -1
    // test covers an unset ledge id, which would otherwise match an action of -1.
    if (h.actionId != gLedgeHangIds.ledgeAction || h.actionId == -1)
        return;
    a.animation = static_cast<int16_t>(h.actionAnim);
    a.remaining = h.actionAnimTimer;
    a.timer = h.actionTime;
    a.flags = h.actionFlags;
    c->actionGizmo = Gizmo_Handle(h.grab.actionObject);
}

// The grab point must be in sight of the eyes; the mask names the collision
// layers the ray passes through.
constexpr uint32_t kSightMask = 0xFF5F;

} // namespace

// This and the hooks after it reach the character through the record's owner and give a neutral
// answer when there is none.
bool LedgeHang_HasAnim(LedgeHanger* h, int32_t anim)
{
    return h && Of(h) && ActionAsk_HasAnim(Of(h), anim) != 0;
}
float LedgeHang_AnimZSpeed(LedgeHanger* h, int32_t anim)
{
    return h && Of(h) ? CharDef_GetAnimZSpeed(Of(h)->record, anim) : 0.0f;
}
float LedgeHang_AnimTimeFrom(LedgeHanger* h, int32_t anim, float frame)
{
    if (!h || !Of(h))
        return 0.0f;
    // The start frame loses its fraction: 7.9 asks for the time from frame 7.
    return CharDef_GetAnimTime(Of(h)->typeId, anim, float(static_cast<int32_t>(frame)), 0.0f, 1);
}
void LedgeHang_SetAnimNow(LedgeHanger* h, int32_t anim, float frame)
{
    if (!h || !Of(h))
        return;
    // Comes before the frame is written, so that starting the animation cannot undo the chosen
    // frame. A frame of 0 or less leaves the normal start.
    CharAnim_SetNow(&Of(h)->animation, anim);
    // Started part way in (the grab from its Hit frame).
    if (anim >= 0 && frame > 0.0f)
        Of(h)->animation.frame = frame;
}
float LedgeHang_AnimHitFrame(LedgeHanger* h, int32_t anim)
{
    return h && Of(h) ? CharDef_GetAnimKeyFrame(Of(h)->record, anim, 0) : 0.0f;
}
void LedgeHang_TakeHit(LedgeHanger* h)
{
    if (h && Of(h))
        Character_TakeHit(nullptr, Of(h), 1, 0, 1);
}
void LedgeHang_GrabFeedback(LedgeHanger* h)
{
    if (!h || !Of(h))
        return;
    const GamePadState* pad = Of(h)->typeBlock.control;
    // Rumble needs a pad with an engine record; the sound below plays with or without one.
    if (pad && pad->engineRecord)
        GamePad_RumbleFrames(pad->engineRecord, 2);
    Character_PlayActionSfx(Of(h));
}

bool LedgeHang_SightBlocked(const float* from, const float* to)
{
    // Not normalised, so its length is the whole distance to the target: from (0, 1, 0) to (0, 3,
    // 4) it is (0, 2, 4).
    float along[3] = {to[0] - from[0], to[1] - from[1], to[2] - from[2]};
    return Collision_CastRay(from, along, 0.0f, 1.0f, 0, kSightMask, 0xFFFF) != 0;
}

const void* GizmoLedge_AttachedBody(GizmoLedge* l) { return l && l->attached ? l->attached->Body() : nullptr; }

// Searches without touching the character or its hang record, so a caller can look first and place
// later with Ledge_PlaceAtGrab. The outputs are written only when a ledge is found, and either may
// be null.
GizmoLedge* Ledge_FindGrabFor(CharacterInstance* character, const float* from, GizmoLedge* only, float* grab,
                              uint16_t* angle)
{
    if (!character || !from || !gCurrentWorld)
        return nullptr;
    LedgeGrabber g = GrabberOf(character, from);
    // Starts as the search position and is passed on as the point that the search turns into the
    // grab point.
    float point[3] = {from[0], from[1], from[2]};
    uint16_t a = 0;
    GizmoLedge* found = GizmoLedge_FindGrab(&g, gCurrentWorld, point, nullptr, nullptr, &a, nullptr, nullptr, only);
    if (found) {
        if (grab)
            std::memcpy(grab, point, sizeof point);
        if (angle)
            *angle = a;
    }
    return found;
}

// Puts a character straight into a hang without a step. It builds the new grabber on the side,
// stores it in the hang record, then sets action, gizmo handle, position and yaws, so that the
// next Fill finds a character already on this ledge.
void Ledge_PlaceAtGrab(CharacterInstance* character, GizmoLedge* ledge, const float* grab, uint16_t angle)
{
    if (!character || !ledge || !grab)
        return;
    LedgeHanger& h = *gHangers.Of(character);
    LedgeGrabber g = GrabberOf(character, character->position);
    // A character put on a ledge by the AI is steered to that ledge, so it stays.
    g.moveMode = g.playerControlled ? h.grab.moveMode : kLedgeMoveModeTarget;
    g.moveTarget = g.playerControlled ? h.grab.moveTarget : ledge;
    // Carried over from the old record, since the fresh grabber does not have it.
    g.holdsHot = h.grab.holdsHot;
    g.actionObject = ledge;
    // A full turn is 65536, so adding 0x8000 faces the character the opposite way, and the cast
    // wraps the sum: 0x9000 becomes 0x1000.
    const uint16_t facing = uint16_t(angle + 0x8000);
    Character_SetLedgeHang(&g, grab, facing);
    // Has to come before the body position is worked out, so that it uses the new heading and not
    // the one the character arrived with.
    g.yaw = g.facing;
    h.grab = g;
    float body[3];
    Character_GetLedgeBodyPos(&g, body);
    Character_SetAction(&character->typeBlock.action, static_cast<int16_t>(LedgeActionId()));
    // Fill reads the ledge back from this handle, so without it the next step would find no ledge.
    character->actionGizmo = Gizmo_Handle(ledge);
    Character_SetPosition(character, body);
    // All three yaws are set at once, so no old heading is left for the character to turn from.
    character->yaw = character->facingYaw = character->targetYaw = g.facing;
}

LedgeHanger* LedgeCharacter_Hanger(CharacterInstance* character)
{
    return gHangers.Of(character);
}

void LedgeCharacter_Step(WorldInfo* level, CharacterInstance* c, int32_t inputRequest, float frameTime)
{
    if (!c || gLedgeHangIds.ledgeAction == -1)
        return;
    // The reference stays in use through the whole step, so the records must not be cleared from
    // within the ledge logic.
    LedgeHanger& h = *gHangers.Of(c);
    Fill(h, c, inputRequest);
    Character_UpdateLedge(level, &h, frameTime);
    WriteBack(h, c);
}

// Refreshes only the position and body heights; ledge, stick and timers are those of the last
// step. Only the desired velocity goes back to the character.
uint32_t LedgeAction_MoveCharacter(CharacterInstance* c, uint16_t, GamePadState*, float, float*)
{
    if (!c)
        return 0;
    LedgeHanger* h = LedgeCharacter_Hanger(c);
    Copy3(h->grab.position, c->position);
    h->bodyHeightLow = c->entry ? c->entry->bottom : 0.0f;
    h->bodyHeightHigh = c->entry ? c->entry->top : 0.0f;
    const uint32_t r = LedgeAction_Move(h, Game_FrameTime);
    Copy3(c->desiredVelocity, h->moveVelocity);
    return r;
}

// Returns 1 with the position the hang wants for the body, or 0 with the output untouched when the
// character is not hanging.
int32_t LedgeCharacter_BodyPosition(CharacterInstance* c, float* out)
{
    if (!c || !out || gLedgeHangIds.ledgeAction == -1 || c->typeBlock.action.id != gLedgeHangIds.ledgeAction)
        return 0;
    // Find can come back empty, unlike the lookup in the step, so a mere query adds no record.
    LedgeHanger* h = gHangers.Find(c);
    if (!h)
        return 0;
    // The heading may have changed since the last step, so the live one goes into the record
    // before the position is worked out.
    h->grab.yaw = c->yaw;
    Character_GetLedgeBodyPos(&h->grab, out);
    return 1;
}

// Drops the grab points and steering of every character; pointers from LedgeCharacter_Hanger must
// not be kept across this.
void LedgeCharacter_Clear() { gHangers.Clear(); }

bool LedgeHang_GrabAnimGone(LedgeHanger* h)
{
    // A null frame pointer means the character's animation is no longer playing the one that the
    // hang recorded.
    return h && Of(h) && CharAnim_GetFramePtr(&Of(h)->animation, h->actionAnim, 1, 0) == nullptr;
}

bool LedgeHang_BreakoutReached(LedgeHanger* h)
{
    // Only state 2 counts as reached; any other value reads as not yet.
    return h && Of(h) && Character_GetBreakoutState(Of(h), nullptr) == 2;
}

void LedgeCharacter_InstallHooks()
{
    // Runs the install only while the id is unset, so later calls change nothing.
    if (gLedgeHangIds.ledgeAction == -1)
        LedgeHang_InstallIds();
}
