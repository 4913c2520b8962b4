/*
 * Runs the shrug, greet and congratulate actions as states held in a character's action block.
 * SocialActions_ResolveIds must run first, because the other routines compare and set the ids it
 * looks up by name. A start routine, or a press in Character_UpdateGreet, sets the action, its
 * animation and the countdown in remaining; the update routines then run down that countdown by
 * Game_FrameTime and choose the next step. A greeting also links two characters: the one who began
 * it marks the other through the greeter field, which the other uses to turn back.
 */
#include "game/characters/SocialActions.h"
#include "game/chartypes/CharDefAnims.h"

#include "game/actions/ActionTypes.h"
#include "game/characters/AnimationNames.h"
#include "game/characters/CharacterAnimFrames.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterSounds.h"
#include "game/characters/Players.h"
#include "game/gizmos/GizmoUse.h"
#include "game/actions/ActionAsks.h"
#include "game/characters/ActionBlock.h"
#include "game/basics/GameRandom.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/controls/GamePads.h"
#include "game/items/ItemSlots.h"
#include "game/actions/FixedActionIds.h"
#include "game/basics/GameAngles.h"
#include "game/basics/GameMaths.h"

#include <cmath>
#include <strings.h>
#include <initializer_list>

SocialActionIds gSocialActions;

namespace {
SocialActionIds& Ids() { return gSocialActions; }
CharActionBlock& Action(CharacterInstance* c) { return c->typeBlock.action; }

// The sign test comes first, so an animation whose name was not found (-1) counts as one the
// character lacks.
bool Has(const CharacterInstance* c, int32_t anim) { return anim >= 0 && ActionAsk_HasAnim(c, anim) != 0; }
bool StickMoved(const CharacterInstance* c) { return c->typeBlock.control && c->typeBlock.control->stickMagnitude > 0.0f; }
// The blend target (or the current animation) is this one.
bool AnimCurrent(const CharacterInstance* c, int32_t anim) { return anim >= 0 && ActionAsk_CurrentAnim(c) == anim; }
constexpr uint32_t kGreeterFlag = 0x1000; // of the sixth flag word
// A player's idle, empty-handed character of a greeter type may look for someone to greet.
bool MayGreet(const CharacterInstance* c)
{
    const CharacterParams* p = c->entry ? c->entry->params : nullptr;
    return p && (p->flagWords[kFlagWordF] & kGreeterFlag) && c->playerIndex >= 0 && Character_IsPlayerControlled(c) &&
           c->typeBlock.action.id == -1 && !Character_GetHeldItem(const_cast<CharacterInstance*>(c));
}
// The stick must be off centre as well as the state being 2; neither alone ends an action.
bool BreaksOut(CharacterInstance* c) { return StickMoved(c) && Social_BreakoutState(c) == 2; }

float Length(CharacterInstance* c, int32_t anim)
{
    return CharDef_GetAnimTime(c->typeId, anim, 0.0f, 0.0f, 1);
}

// Both timer and remaining start at the full animation length, so whoever needs another duration
// must overwrite remaining afterwards.
void SetAnim(CharacterInstance* c, int32_t anim)
{
    CharActionBlock& a = Action(c);
    a.animation = static_cast<int16_t>(anim);
    a.timer = a.remaining = Length(c, anim);
}

// Only X and Z count, so a point above or below turns the character without tilting it. A set
// facingLock keeps the old yaw.
void Face(CharacterInstance* c, const float* point)
{
    if (!c->facingLock)
        c->facingYaw = Angle_YawOfXZ(point[0] - c->position[0], point[2] - c->position[2]);
}

// Both low bits must be set and the top eight clear: 0x00000003 passes, 0x01000003 does not.
bool Live(const CharacterInstance* c) { return (c->stateFlags & 0xFF000003u) == 3u; }

// An idle character's action id is also -1, so without the first test an unresolved id would match
// everyone who is idle.
bool InAction(const CharacterInstance* c, int16_t id) { return id != -1 && c->typeBlock.action.id == id; }

bool Unreachable(const CharacterInstance* c)
{
    const FixedActionIds& f = gFixedActions;
    for (int16_t id : {f.eaten, f.getIn, f.beenTakenOver, f.deactivated, f.activate, f.teleport, Ids().zipUp,
                       Ids().forcedBack, f.grapple, f.grappleCatch})
        if (InAction(c, id))
            return true;
    // Beyond the listed actions, an action type can rule its character out through flag 0x8000.
    // The -1 test keeps an idle character from being looked up in the type table.
    const int16_t id = c->typeBlock.action.id;
    return id != -1 && (ActionType_Get(id)->flags & 0x8000u);
}
// Searches the name table in order, ignoring case; the first match wins and an unknown name gives
// -1.
int32_t AnimId(const char* name)
{
    for (int32_t i = 0; i < kAnimationNameCount; ++i)
        if (const char* n = AnimationNames_Name(i); n && strcasecmp(n, name) == 0)
            return i;
    return -1;
}

int16_t ActionId(const char* name) { return static_cast<int16_t>(ActionType_FindByName(name)); }
} // namespace

void SocialActions_ResolveIds()
{
    SocialActionIds& ids = Ids();
    ids.shrug = ActionId("Shrug");
    ids.greet = ActionId("Greet");
    ids.congratulate = ActionId("Congratulate");
    ids.zipUp = ActionId("ZipUp");
    ids.forcedBack = ActionId("ForcedBack");
    ids.animShrug = AnimId("shrug");
    ids.animGreet = AnimId("greet");
    ids.animIdle = AnimId("idle");
    static const char* const kCheers[3] = {"Congratulate_1", "Congratulate_2", "Congratulate_3"};
    static const char* const kCommiserations[3] = {"Congratulate_Negative_1", "Congratulate_Negative_2",
                                                   "Congratulate_Negative_3"};
    for (int32_t i = 0; i < 3; ++i) {
        ids.animCongratulate[i] = AnimId(kCheers[i]);
        ids.animCommiserate[i] = AnimId(kCommiserations[i]);
    }
}

// Falls back to the plain shrug when the requested animation is -1 or missing on this character. A
// given point takes precedence over the camera as the thing to face.
void Character_StartShrug(CharacterInstance* c, int32_t anim, int32_t faceCamera, const float* point)
{
    if (!c)
        return;
    if (anim == -1 || !Has(c, anim))
        anim = Ids().animShrug;
    if (anim == -1)
        return;
    CharActionBlock& a = Action(c);
    if (Has(c, anim)) {
        Character_SetAction(&a, Ids().shrug);
        a.animation = static_cast<int16_t>(anim);
        a.remaining = Length(c, anim);
    }
    if (!faceCamera && !point) {
        a.flags &= ~0x200u;
        return;
    }
    a.flags |= 0x200u;
    float target[3] = {};
    if (point) {
        target[0] = point[0];
        target[1] = point[1];
        target[2] = point[2];
    } else {
        Character_CameraEye(c, target);
    }
    // The point is kept in the velocity and target fields, which Character_UpdateShrug reads back
    // each frame. It is taken once here, so a camera that moves later is not followed.
    a.velocityX = target[0];
    a.targetY = target[1];
    a.velocityZ = target[2];
}

void Character_UpdateShrug(CharacterInstance* c)
{
    if (!c || !InAction(c, Ids().shrug))
        return;
    CharActionBlock& a = Action(c);
    // The countdown starts once the shrug animation is playing.
    if (Has(c, a.animation) && !AnimCurrent(c, a.animation))
        return;
    a.remaining -= Game_FrameTime;
    if (!(a.remaining > 0.0f)) {
        Character_SetAction(&a, -1);
        return;
    }
    if (BreaksOut(c)) {
        Character_SetAction(&a, -1);
        return;
    }
    if (a.flags & 0x200u) {
        const float target[3] = {a.velocityX, a.targetY, a.velocityZ};
        Face(c, target);
    }
}

// Starts the answering half of a greeting, marked by subState 1. The partner is used only for the
// first turn and is not stored; later turns follow c->greeter. Returns 0 if this character is
// already greeting.
int32_t Character_StartGreet(CharacterInstance* c, CharacterInstance* partner)
{
    if (!c || !partner || Ids().greet == -1 || InAction(c, Ids().greet))
        return 0;
    CharActionBlock& a = Action(c);
    Character_SetAction(&a, Ids().greet);
    a.subState = 1;
    SetAnim(c, Ids().animGreet);
    Face(c, partner->centre);
    Character_PlayGreetSfx(c);
    return 1;
}

CharacterInstance* Character_FindGreetPartner(CharacterInstance* c)
{
    CharacterInstance* best = nullptr;
    // Distances stay squared to avoid a root per candidate. The limit shrinks to each accepted
    // candidate, so the nearest wins and a tie keeps the earlier one in the pool.
    float limit = kGreetRange * kGreetRange;
    for (int32_t i = 0; c && gCharacterInstances && i < gCharacterCount; ++i) {
        CharacterInstance* o = &gCharacterInstances[i];
        if (o == c || !Live(o))
            continue;
        // Characters in a player slot that no player controls at the moment are passed over.
        if (o->playerIndex >= 0 && o->playerIndex < kMaxPlayers && !(o->stateFlags & kCharPlayerControlled))
            continue;
        if (Unreachable(o)) // no interaction byte, greet-block bit or exclusion flag is given: any may be greeted
            continue;
        if (std::fabs(o->position[1] - c->position[1]) > 0.2f)
            continue;
        const float d[3] = {c->centre[0] - o->centre[0], c->centre[1] - o->centre[1], c->centre[2] - o->centre[2]};
        const float d2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        // Rejecting a zero distance also protects the division by its root below.
        if (!(d2 < limit) || d2 <= 0.0f)
            continue;
        // Lined up with the greeter's body: its forward row against the way back from the candidate.
        const float* row = c->model + 8;
        const float rowLength = std::sqrt(row[0] * row[0] + row[1] * row[1] + row[2] * row[2]);
        if (rowLength <= 0.0f)
            continue;
        // d runs from the candidate to the greeter, and 0.707 allows about 45 degrees either way.
        // With row (0,0,1), d = (-1,0,2) gives 2/2.236 = 0.894 and passes; d = (-2,0,1) gives
        // 0.447 and fails.
        const float cosine = (row[0] * d[0] + row[1] * d[1] + row[2] * d[2]) / (rowLength * std::sqrt(d2));
        if (!(cosine > 0.707f))
            continue;
        best = o;
        limit = d2;
    }
    return best;
}

// Call once per frame. The greeter mark lasts only until its owner's own update clears it, so a
// waiting greeter has to set it again every frame.
void Character_UpdateGreet(CharacterInstance* c, int32_t pressed)
{
    if (!c)
        return;
    if (Ids().greet == -1) {
        c->greeter = nullptr;
        return;
    }
    const bool permitted = MayGreet(c);
    CharActionBlock& a = Action(c);
    if (InAction(c, Ids().greet)) {
        auto* partner = static_cast<CharacterInstance*>(a.target);
        // subState 0 is the character who began: the greet animation, then up to two seconds of
        // idle waiting for an answer. A 1.5 s greeting left unanswered thus ends after about 3.5
        // s.
        if (a.subState == 0) {
            if (!(a.remaining > 0.0f)) {
                if (a.animation == Ids().animGreet) {
                    a.animation = static_cast<int16_t>(Ids().animIdle);
                    a.timer = Length(c, Ids().animIdle);
                    a.remaining = 2.0f;
                } else if (a.animation == Ids().animIdle) {
                    Character_SetAction(&a, -1);
                }
            }
            if (InAction(c, Ids().greet)) {
                const bool idle = a.animation == Ids().animIdle;
                // The partner's own greeting or a moved stick ends only the idle wait; during the
                // greet animation it takes a breakout or a lost partner.
                if (BreaksOut(c) || !partner ||
                    (idle && (InAction(partner, Ids().greet) || StickMoved(c)))) {
                    Character_SetAction(&a, -1);
                } else {
                    Face(c, partner->centre);
                    // The first greeter to mark the partner keeps the claim; a second one does not
                    // replace it.
                    if (!partner->greeter)
                        partner->greeter = c;
                }
            }
        } else if (a.remaining > 0.0f) {
            if (c->greeter)
                Face(c, c->greeter->centre);
        } else {
            Character_SetAction(&a, -1);
        }
        // Time comes off after the checks, so a countdown that runs out here is acted on in the
        // next frame.
        a.remaining -= Game_FrameTime;
        c->greeter = nullptr;
        return;
    }
    // MayGreet demands an idle character with empty hands, so the search is skipped during other
    // actions. The partner is shown even without a press; the press only starts the greeting.
    if (permitted && Social_NotUsingGizmo(c)) {
        if (CharacterInstance* partner = Character_FindGreetPartner(c)) {
            // The use marker shows the partner.
            Character_CheckUseReach(c, kUseTypeGreet, partner, 0, -1);
            if (pressed) {
                Character_SetAction(&a, Ids().greet);
                a.target = partner;
                a.subState = 0;
                SetAnim(c, Ids().animGreet);
                Face(c, partner->centre);
                Character_PlayActionSfx(c);
            }
        }
    }
    c->greeter = nullptr;
}

// Gathers those of the three variants this character has and picks one at random, or returns -1 if
// it has none.
int32_t Character_PickCongratulateAnim(CharacterInstance* c, int32_t negative)
{
    if (!c)
        return -1;
    const int32_t* anims = negative ? Ids().animCommiserate : Ids().animCongratulate;
    int32_t found[3];
    int32_t n = 0;
    for (int32_t k = 0; k < 3; ++k)
        if (Has(c, anims[k]))
            found[n++] = anims[k];
    if (n == 0)
        return -1;
    const int32_t r = int32_t(Game_Random() & 0x7FFFFFFFu);
    // The mask above keeps r non-negative, so the index stays within 0 to n - 1: r = 7 with n = 2
    // picks entry 1.
    return found[(r % n + n) % n];
}

void Character_StartCongratulate(CharacterInstance* c, int32_t negative)
{
    const int32_t anim = Character_PickCongratulateAnim(c, negative);
    if (anim == -1)
        return;
    CharActionBlock& a = Action(c);
    Character_SetAction(&a, Ids().congratulate);
    a.subState = 1;
    // Remembers which set was asked for, so that repeats in Character_UpdateCongratulate draw from
    // the same one.
    a.byte1 = negative ? 1 : 0;
    SetAnim(c, anim);
}

// Repeats without end: when an animation runs out another is drawn, and nothing here leaves the
// action, so other code must do that.
void Character_UpdateCongratulate(CharacterInstance* c)
{
    if (!c || !InAction(c, Ids().congratulate))
        return;
    CharActionBlock& a = Action(c);
    if (!(a.remaining > 0.0f)) {
        const int32_t anim = Character_PickCongratulateAnim(c, a.byte1);
        if (anim == -1)
            return;
        SetAnim(c, anim);
    }
    // With the first player slot empty the countdown stands still, so no new animation is picked.
    if (PlayerSlots[0]) {
        Face(c, PlayerSlots[0]->position);
        a.remaining -= Game_FrameTime;
    }
}

int32_t Social_BreakoutState(CharacterInstance* c) { return Character_GetBreakoutState(c, nullptr); }

bool Social_NotUsingGizmo(const CharacterInstance* c)
{
    return Character_NotUsingGizmo(const_cast<CharacterInstance*>(c)) != 0;
}
