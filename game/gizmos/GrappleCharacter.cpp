// Grapple points for a character record. The hang keeps its own state (the
// rope distance, the swing, the phase, the let-go block) between frames in a
// record per character; everything the character record holds is copied in
// before the frame's grapple logic and back after it.

#include "game/gizmos/GrappleCharacter.h"
#include "game/actions/ActionAsks.h"
#include "game/hud/Hints.h"
#include "game/camera/GameCamera.h"

#include "game/actions/ActionTypes.h"
#include "game/characters/CharacterDraw.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterSounds.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/gizmos/ClimbRecords.h"
#include "game/gizmos/GizmoGrappleHang.h"
#include "game/gizmos/GrappleHeldRope.h"
#include "game/gizmos/GrappleRope.h"
#include "game/gizmos/GrappleRopeDraw.h"
#include "game/extras/Extras.h"
#include "ry2api/ry3d/ryviewquad.h"
#include "game/characters/ActionBlock.h"
#include "game/characters/CharacterPredicates.h"
#include "game/basics/GameMaths.h"
#include "game/basics/GameRandom.h"
#include "game/sound/GameSfx.h"
#include "game/actions/Jumping.h"
#include "game/characters/CharacterJumpStarts.h"

#include <cstring>

namespace {

// One record per character, kept between frames. The query and draw functions use Find and take
// null to mean no grapple, while the step and move functions use the result of Of directly.
ClimbRecords<GrappleHanger> gHangers;

CharacterInstance* Of(GrappleHanger* h) { return static_cast<CharacterInstance*>(h->owner); }
void Copy3(float* out, const float* v) { std::memcpy(out, v, 3 * sizeof(float)); }

GizmoGrapple* GrappleOf(GizmoHead* handle) { return dynamic_cast<GizmoGrapple*>(Gizmo_AsBase(handle)); }

bool OnGrapple(int32_t id)
{
    // The ids are -1 until GrappleCharacter_InstallHooks has run. Without the first test a
    // character with no action, id -1, would match them and count as hanging.
    return id != -1 && (id == gGrappleHangIds.grappleAction || id == gGrappleHangIds.grappleCatchAction);
}

// Refreshes the inputs of the frame from the character. Fields not assigned here, such as
// grappleRopeDistance, carry over from the last frame, which is what keeps a hang going.
void Fill(GrappleHanger& h, CharacterInstance* c)
{
    const CharActionBlock& a = c->typeBlock.action;
    h.owner = c;
    h.playerControlled = Character_IsPlayerControlled(c) != 0;
    h.onGround = c->onGround != 0;
    h.lockFacing = c->facingLock != 0;
    h.actionAllowsUse = Character_ActionAllowsUse(c) != 0;
    h.yaw = h.yawCopy = c->yaw;
    h.facing = c->facingYaw;
    Copy3(h.position, c->position);
    Copy3(h.previousPosition, c->previousPosition);
    Copy3(h.centrePoint, c->centre);
    Copy3(h.eyePoint, c->topPoint);
    Copy3(h.footPoint, c->position);
    Copy3(h.velocity, c->velocity);
    h.height = c->boxMax[1] - c->boxMin[1];
    h.hangDistance = c->entry ? c->entry->radius : 0.0f;
    // A character without an entry or parameters gets zeros here, and one without a pad gets no
    // buttons and a centred stick.
    const CharacterParams* p = c->entry ? c->entry->params : nullptr;
    h.maxRunSpeed = p ? p->runSpeed : 0.0f;
    h.gravity = Character_AirGravity(c);
    const GamePadState* pad = c->typeBlock.control;
    h.padButtons = pad ? pad->requested : 0u;
    h.stickAngle = pad ? pad->stickAngle : 0;
    h.stickAmount = pad ? pad->stickMagnitude : 0.0f;
    // The stick's world heading is the camera's plus the stick's own.
    h.cameraYaw = uint16_t(c->controlYaw - h.stickAngle);
    h.actionId = a.id;
    // Off a grapple the point and phase are cleared; otherwise the last point would still look
    // held to Character_HangsFromRope, which tests only actionObject. On a grapple the phase is
    // left alone, since the record holds the current one and WriteBack copies it out.
    if (!OnGrapple(a.id)) {
        h.actionObject = nullptr;
        h.actionPhase = 0;
    } else {
        // Null when the character's gizmo is not a grapple point, because GrappleOf uses a dynamic
        // cast.
        h.actionObject = GrappleOf(c->actionGizmo);
    }
    h.actionAnim = a.animation;
    h.actionFlags = a.flags;
    h.actionTime = a.timer;
}

// Counterpart of Fill. The yaws go back in every case; the rest depends on whether the frame ended
// in a jump, in another action or still on the grapple.
void WriteBack(const GrappleHanger& h, CharacterInstance* c)
{
    CharActionBlock& a = c->typeBlock.action;
    c->facingYaw = h.facing;
    c->yaw = h.yaw;
    if (h.startedJump) {
        // The real jump first; the leap off the grapple then replaces its take-off speed.
        Character_StartModeAction(c, 0, -1);
        c->velocity[0] = h.velocity[0];
        c->velocity[2] = h.velocity[2];
        // The sideways speed is replaced, but the upward speed only ever raised: a jump of 2 with
        // a leap of 1.5 stays 2, with a leap of 3 it becomes 3. The return then keeps the action
        // the jump has just set from being overwritten by the record's id.
        if (h.velocity[1] > c->velocity[1])
            c->velocity[1] = h.velocity[1];
        return;
    }
    // The id is set before the fields below, so the record's animation, flags, timer and phase
    // have the last word over anything Character_SetAction does to them.
    if (a.id != h.actionId)
        Character_SetAction(&a, static_cast<int16_t>(h.actionId));
    // Once the action is no longer a grapple, the block belongs to the new action and must not
    // receive the hang's values.
    if (!OnGrapple(h.actionId))
        return;
    a.animation = static_cast<int16_t>(h.actionAnim);
    a.flags = h.actionFlags;
    a.timer = h.actionTime;
    a.subState = h.actionPhase;
    c->actionGizmo = Gizmo_Handle(h.actionObject);
}


// The other character on the same grapple point.
GrappleHanger* PartnerOf(GrappleHanger* h)
{
    if (!h->actionObject)
        return nullptr;
    GrappleHanger* found = nullptr;
    // Both the record's action and the character's live action are tested. A record is only
    // refreshed by its own step, so it can still name a grapple that the character has left since.
    // The first match wins.
    gHangers.ForEach([&](CharacterInstance* who, GrappleHanger& other) {
        if (!found && &other != h && OnGrapple(other.actionId) && other.actionObject == h->actionObject &&
            OnGrapple(who->typeBlock.action.id))
            found = &other;
    });
    return found;
}

// The characters on a grapple point, the upper (nearer the hook) first.


int32_t Anim(const char* name) { return CharAnim_FindActionByName(name); }

// The type parameters name no hand locators, so a rope is held at the centre
// (a hanging rope) or the eye (a bare hook).
GrappleHands HandsOf(const CharacterInstance* c)
{
    GrappleHands hands;
    Copy3(hands.centre, c->centre);
    Copy3(hands.eye, c->topPoint);
    return hands;
}


void Line(const float* a, const float* b)
{
    RyLineVertex v[2] = {};
    Copy3(v[0].position, a);
    Copy3(v[1].position, b);
    v[0].colour = v[1].colour = 0xFFFFFFFFu;
    RyPrimDrawLine(v, nullptr, nullptr);
}

} // namespace

// Counts the characters on a point, two at most, and lists the upper one first. A null out just
// counts. Entries past the returned number are not written, so a caller that reads both must clear
// them beforehand.
int32_t GrappleCharacter_Occupants(GizmoGrapple* g, void** out)
{
    GrappleHanger* on[2] = {};
    int32_t n = 0;
    gHangers.ForEach([&](CharacterInstance* who, GrappleHanger& h) {
        if (n < 2 && OnGrapple(h.actionId) && h.actionObject == g && OnGrapple(who->typeBlock.action.id))
            on[n++] = &h;
    });
    // The shorter rope distance is nearer the hook: distances of 3 and 1.5 are swapped so that 1.5
    // comes first.
    if (n == 2 && on[1]->grappleRopeDistance < on[0]->grappleRopeDistance) {
        GrappleHanger* t = on[0];
        on[0] = on[1];
        on[1] = t;
    }
    for (int32_t i = 0; out && i < n; ++i)
        out[i] = on[i]->owner;
    return n;
}

bool GrappleCharacter_Eye(void* character, float* out)
{
    const auto* c = static_cast<const CharacterInstance*>(character);
    if (!c || !out)
        return false;
    Copy3(out, c->topPoint);
    return true;
}

// Takes the last of the one or two hand points, so with a single point upper and lower hand are
// the same. The output is untouched when false is returned.
bool GrappleCharacter_LowerHand(GizmoGrapple* g, void* character, float* out)
{
    float held[2][3];
    const int32_t n = Character_GetHandPoints(g, static_cast<CharacterInstance*>(character), held);
    if (n == 0 || !out)
        return false;
    Copy3(out, held[n - 1]);
    return true;
}

GrappleHanger* Character_GrappleHanger(CharacterInstance* c)
{
    return gHangers.Of(c);
}

// One frame of grappling: copy in, run the hang logic, copy back. Nothing happens until the
// "Grapple" action id has been found, so GrappleCharacter_InstallHooks has to run first.
void Character_GrappleStep(WorldInfo* level, CharacterInstance* c, uint8_t climbRequest, bool aiHold, float frameTime)
{
    if (!c || gGrappleHangIds.grappleAction == -1)
        return;
    GrappleHanger& h = *gHangers.Of(c);
    Fill(h, c);
    // The request and the AI's hold are set after Fill, which does not touch them, and before the
    // update that reads the record. The hold never applies to a character under player control.
    h.grappleClimbRequest = climbRequest;
    if (aiHold && !h.playerControlled)
        h.moveMode = kGrappleMoveMode;
    Character_UpdateGrapple(level, &h, frameTime);
    WriteBack(h, c);
}

uint32_t GrappleAction_MoveCharacter(CharacterInstance* c, uint16_t, GamePadState*, float, float*)
{
    if (!c)
        return 0;
    GrappleHanger* h = Character_GrappleHanger(c);
    // The record has no point if the character took up the grapple after its last Fill, so it is
    // fetched from the character here.
    if (!h->actionObject)
        h->actionObject = GrappleOf(c->actionGizmo);
    // Eye and position are taken afresh because the character may have moved since its last step,
    // and the move would otherwise work from old points.
    Copy3(h->eyePoint, c->topPoint);
    Copy3(h->position, c->position);
    const uint32_t r = GrappleAction_Move(h);
    Copy3(c->desiredVelocity, h->moveVelocity);
    return r;
}

void GrappleCharacter_Clear() { gHangers.Clear(); }

// This and the other GrappleHang_ functions let the hang logic reach its character through the
// record. A null record or one without an owner gives false or 0, or does nothing.
bool GrappleHang_AnimRunning(GrappleHanger* h, int32_t anim)
{
    return h && Of(h) && CharAnim_GetCurrentAction(&Of(h)->animation) == anim;
}

void GrappleHang_RestartAnim(GrappleHanger* h)
{
    if (h && Of(h))
        CharAnim_SetNow(&Of(h)->animation, -1);
}

void GrappleHang_ActionSfx(GrappleHanger* h)
{
    if (h && Of(h))
        Character_PlayActionSfx(Of(h));
}

bool GrappleHang_HasAnim(GrappleHanger* h, int32_t anim)
{
    return h && Of(h) && ActionAsk_HasAnim(Of(h), anim) != 0;
}
float GrappleHang_AnimZSpeed(GrappleHanger* h, int32_t anim)
{
    return h && Of(h) ? CharDef_GetAnimZSpeed(Of(h)->record, anim) : 0.0f;
}
float GrappleHang_AnimLength(GrappleHanger* h, int32_t anim)
{
    return h && Of(h) ? CharDef_GetAnimTime(Of(h)->typeId, anim, 0.0f, 0.0f, 1) : 0.0f;
}
float GrappleHang_AnimExitFrame(GrappleHanger* h, int32_t anim)
{
    return h && Of(h) ? CharDef_GetAnimExitFrame(Of(h)->record, anim) : 0.0f;
}
void GrappleHang_SetAnimFrame(GrappleHanger* h, float frame)
{
    if (h && Of(h))
        Of(h)->animation.frame = frame;
}
void GrappleHang_Sound(GrappleHanger* h, int32_t id, const float* at)
{
    // The sound plays even without a character, then with no player bit set.
    GameSfx_Play(id, at, h && Of(h) ? Character_PlayerBit(Of(h)) : 0);
}

GrappleHanger* GrappleHang_Partner(GrappleHanger* h) { return h ? PartnerOf(h) : nullptr; }

// The game registers no grapple hint of its own.
void GrappleHang_MarkHintSeen(GrappleHanger*) { Hint_MarkSeen(-1); }

void GrappleCharacter_InstallHooks()
{
    GrappleHangIds& ids = gGrappleHangIds;
    // Names are looked up once: after grappleAction is found, further calls do nothing, and while
    // it stays -1 a later call tries them all again.
    if (ids.grappleAction == -1) {
        ids.grappleAction = ActionType_FindByName("Grapple");
        ids.grappleCatchAction = ActionType_FindByName("GrappleCatch");
        ids.jumpAction = ActionType_FindByName("Jump");
        ids.glideAction = ActionType_FindByName("Glide");
        ids.idleAnim = Anim("grapple_idle");
        ids.upAnim = Anim("grapple_up");
        ids.downAnim = Anim("grapple_down");
        ids.hangAnim = Anim("grapple_hang");
        ids.ledgeIdleAnim = Anim("ledge_idle");
        ids.swingAnim = Anim("grapple_swing");
        ids.grabAnim = Anim("grapple_grab");
        ids.glideAnim = Anim("glide");
        ids.gunoutAnim = Anim("grapple_gunout");
    }
}

// A hook without rope is held by lines the character draws with itself.
int32_t Character_HangsFromRope(CharacterInstance* c)
{
    const GrappleHanger* h = c ? gHangers.Find(c) : nullptr;
    return h && h->actionObject && h->actionObject->HasRope() ? 1 : 0;
}

void Character_DrawBareHookLine(CharacterInstance* c)
{
    const GrappleHanger* h = c ? gHangers.Find(c) : nullptr;
    // actionObject is tested here as well because Character_HangsFromRope returns 0 both for a
    // bare hook and for no grapple at all; only the first needs the line.
    if (h && h->actionObject && !Character_HangsFromRope(c))
        Grapple_DrawRope(c, 0);
}

namespace {
// The record of a character on a grapple point, or null.
const GrappleHanger* OnGrappleRecord(CharacterInstance* c)
{
    const GrappleHanger* h = c ? gHangers.Find(c) : nullptr;
    // The live action is checked besides the record, so a point left over from a hang that has
    // since ended is not drawn or reported.
    return h && OnGrapple(c->typeBlock.action.id) && h->actionObject ? h : nullptr;
}
} // namespace

int32_t Character_GetHandPoints(GizmoGrapple* grapple, CharacterInstance* c, float (*out)[3])
{
    return c ? Grapple_HandPoints(grapple, HandsOf(c), out) : 0;
}

int32_t Character_WhipRopeType(const CharacterInstance* c)
{
    const CharacterParams* p = c ? CharList_Params(c->typeId) : nullptr;
    const bool hasWhip = p && (p->flagWords[kFlagWordC] & (1u << 9));
    // The texture number is used only if the whip flag is set and the number is below
    // kGrappleRopeTypes; a missing character, missing parameters or either test failing gives
    // kRopeWhip.
    return hasWhip && p->whipTexture < kGrappleRopeTypes ? p->whipTexture : kRopeWhip;
}

// Draws the rope for everyone on the point in one go: c is the upper character, lower the second
// or null. Calling it for both would draw the rope twice.
void Character_DrawGrappleRope(CharacterInstance* c, CharacterInstance* lower)
{
    const GrappleHanger* h = OnGrappleRecord(c);
    if (!h)
        return;
    GizmoGrapple* g = h->actionObject;
    const GrappleHands hands = HandsOf(c);
    const GrappleHands lowerHands = lower ? HandsOf(lower) : GrappleHands{};
    // An actionAnim of -1 is turned away before it can be used to query the character's
    // animations.
    const bool loaded = c->record && h->actionAnim >= 0 && CharDef_HasAnim(c->record, h->actionAnim);
    GrappleHeldRope rope;
    if (!Grapple_HeldRope(h, hands, lower ? &lowerHands : nullptr, Character_WhipRopeType(c), Extras_IsOn("CHEAT_SNAKEWHIP") != 0,
                          loaded, &rope))
        return;
    // In this form the rope is plain lines, from its start to the first hand and on to the second
    // if there is one. The return keeps the textured rope from being drawn over them.
    if (rope.lines) {
        float held[2][3];
        const int32_t n = Grapple_HandPoints(g, hands, held);
        Line(rope.start, held[0]);
        if (n == 2)
            Line(held[0], held[1]);
        return;
    }
    GrappleRope_DrawHeld(g, rope.start, rope.points, rope.count, rope.ropeType);
}

void GizmoGrappleManager_DrawHeldRopes(WorldInfo* level)
{
    GizmoManager* m = GizmoGrapple_Manager(level);
    if (!m)
        return;
    GizmoManager_ForEachOf<GizmoGrapple>(m, [](GizmoGrapple* g) {
        // Cleared first because GrappleCharacter_Occupants fills only as many entries as it finds;
        // with one occupant on[1] stays null and is passed on as no lower character.
        void* on[2] = {};
        if (!g->HasRope() || !g->IsOn() || GrappleCharacter_Occupants(g, on) == 0)
            return;
        Character_DrawGrappleRope(static_cast<CharacterInstance*>(on[0]), static_cast<CharacterInstance*>(on[1]));
    });
}

int32_t Character_GetGrappleAnchor(CharacterInstance* c, float* out)
{
    const GrappleHanger* h = OnGrappleRecord(c);
    if (!h || !out)
        return 0;
    // The argument type picks the overload that takes a GrappleHanger, so this is not a call to
    // itself; the same holds for the two functions below.
    Character_GetGrappleAnchor(h, out);
    return 1;
}

int32_t Character_GetGrapplePoint(CharacterInstance* c, float* out)
{
    const GrappleHanger* h = OnGrappleRecord(c);
    if (!h || !out)
        return 0;
    Character_GetGrapplePoint(h, out);
    return 1;
}

// Unlike the anchor and the point, this succeeds for any character: off a grapple it gives the
// character's own position. It returns 0 only for a null argument.
int32_t Character_GetGrappleViewPoint(CharacterInstance* c, float* out)
{
    if (!c || !out)
        return 0;
    if (const GrappleHanger* h = OnGrappleRecord(c)) {
        Character_GetGrappleViewPoint(h, out);
        return 1;
    }
    Copy3(out, c->position);
    return 1;
}
