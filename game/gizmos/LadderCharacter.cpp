// Ladders for a character record. The climb keeps the ladder's own bits (the
// regrab block, the AI's climb request) between frames in a record per
// character; everything the character record holds is copied in before the
// frame's ladder logic and back after it.

#include "game/gizmos/LadderCharacter.h"

#include "game/actions/ActionTypes.h"
#include "game/characters/AreaPush.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/chartypes/CharList.h"
#include "game/gizmos/ClimbRecords.h"
#include "game/gizmos/GizmoLadder.h"
#include "game/gizmos/GizmoLadderClimb.h"
#include "game/characters/ActionBlock.h"
#include "game/characters/CharacterPredicates.h"
#include "game/basics/GameMaths.h"
#include "game/actions/Jumping.h"
#include "game/characters/CharacterJumpStarts.h"
#include "game/chartypes/CharDefAnims.h"

#include <cstring>
#include <vector>

namespace {

// Fields that Fill does not set keep their value from the previous frame here.
ClimbRecords<LadderClimber> gClimbers;
// The records of the characters on a ladder this frame, for making way.
std::vector<const LadderClimber*> gOnLadders;

// The owner is written by Fill, so the hooks below rely on a step having filled the record.
CharacterInstance* Of(LadderClimber* c) { return static_cast<CharacterInstance*>(c->owner); }
void Copy3(float* out, const float* v) { std::memcpy(out, v, 3 * sizeof(float)); }
bool Has(const CharacterInstance* c, const char* keyword)
{
    return Character_HasKeyword(c, keyword);
}

// Null when the handle leads to a gizmo that is not a ladder.
GizmoLadder* LadderOf(GizmoHead* handle) { return dynamic_cast<GizmoLadder*>(Gizmo_AsBase(handle)); }

// Refreshes the record from the character at the start of a step. Whatever the character holds
// wins over last frame's copy, so changes made elsewhere between steps are picked up.
void Fill(LadderClimber& l, CharacterInstance* c, int32_t inputRequest)
{
    const CharActionBlock& a = c->typeBlock.action;
    l.owner = c;
    l.playerControlled = Character_IsPlayerControlled(c) != 0;
    // Every bit of the mask must be set and the top byte clear: with the mask complete, a state
    // word that also has 0x01000000 set still gives false.
    l.enabled = (c->stateFlags & kCharStateMask) == kCharStateMask && (c->stateFlags >> 24) == 0;
    l.turningCircle = Has(c, "turning_circle");
    l.inputRequest = static_cast<int8_t>(inputRequest);
    l.lockFacing = c->facingLock != 0;
    l.facing = c->facingYaw;
    l.yaw = l.yawCopy = c->yaw;
    Copy3(l.position, c->position);
    Copy3(l.centrePoint, c->centre);
    Copy3(l.velocity, c->velocity);
    l.scale = c->scale;
    // Without a list entry all three body measures are 0, which makes the grab reach 0 as well.
    l.bodyHeightLow = c->entry ? c->entry->bottom : 0.0f;
    l.bodyHeightHigh = c->entry ? c->entry->top : 0.0f;
    l.hangDistance = c->entry ? c->entry->radius : 0.0f;
    // The unscaled body height times the scale: from -0.5 to 0.5 at scale 2 gives a reach of 2.
    l.grabReach = (l.bodyHeightHigh - l.bodyHeightLow) * c->scale;
    l.gravity = Character_AirGravity(c);
    const GamePadState* pad = c->typeBlock.control;
    l.padButtons = pad ? pad->requested : 0u;
    l.stickAmount = pad ? pad->stickMagnitude : 0.0f;
    l.stickAngle = pad ? pad->stickAngle : 0;
    l.actionId = a.id;
    l.actionObject = a.id == gLadderClimbIds.ladderAction ? LadderOf(c->actionGizmo) : nullptr;
    l.actionAnim = a.animation;
    l.actionTimer = a.remaining;
    l.actionTime = a.timer;
    l.actionFlags = a.flags;
}

// A started jump is a separate path that returns early, because the action fields in the record
// still describe the ladder and would overwrite those of the jump.
void WriteBack(const LadderClimber& l, CharacterInstance* c)
{
    CharActionBlock& a = c->typeBlock.action;
    c->facingYaw = l.facing;
    c->yaw = l.yaw;
    if (l.startedJump) {
        // The real jump first; a lift over the top replaces its take-off speed.
        const uint32_t flags = l.actionFlags;
        Character_StartModeAction(c, 0, -1);
        if (flags & kLadderOffTheTop) {
            // Only the vertical speed is replaced; the horizontal speed stays as the jump start
            // left it. The flag is set again on the action that is now running.
            c->velocity[1] = l.velocity[1];
            a.flags |= kLadderOffTheTop;
        }
        return;
    }
    // Comes before the fields below, so that they land on the new action.
    if (a.id != l.actionId)
        Character_SetAction(&a, static_cast<int16_t>(l.actionId));
    Copy3(c->velocity, l.velocity);
    // An unset ladder id is also -1 and would compare equal to an action of -1, so that value is
    // ruled out on its own.
    if (l.actionId == -1 || l.actionId != gLadderClimbIds.ladderAction)
        return;
    a.animation = static_cast<int16_t>(l.actionAnim);
    a.remaining = l.actionTimer;
    a.timer = l.actionTime;
    a.flags = l.actionFlags;
    c->actionGizmo = Gizmo_Handle(l.actionObject);
}

} // namespace

// The list is rebuilt in each step and leaves out the character being stepped, so an index means
// something only during that step.
const LadderClimber* LadderClimb_OtherClimber(int32_t i)
{
    return i >= 0 && i < static_cast<int32_t>(gOnLadders.size()) ? gOnLadders[i] : nullptr;
}

float LadderClimber_AnimZSpeed(LadderClimber* l, int32_t anim)
{
    const CharacterInstance* c = Of(l);
    return c && c->record ? CharDef_GetAnimZSpeed(c->record, anim) : 0.0f;
}

// The area effect acts on the character itself, so the result has to be copied into the record
// afterwards.
void LadderClimber_PushOut(LadderClimber* l, const float* centre, float radius, float strength)
{
    CharacterInstance* c = Of(l);
    if (!c)
        return;
    Characters_ApplyAreaEffect(centre, radius, nullptr, nullptr, c, nullptr, 0, strength, 0);
    // The frame's write-back copies the record's velocity onto the character: keep the push.
    Copy3(l->velocity, c->velocity);
}

bool LadderClimber_CanUse(LadderClimber* l)
{
    const CharacterInstance* c = Of(l);
    return c && Character_ActionAllowsUse(c) && gBuilderMode != 1;
}

// An id without a row reads as no flags.
uint32_t LadderClimb_ActionRowFlags(int32_t id)
{
    const ActionType* t = ActionType_Get(id);
    return t ? t->flags : 0u;
}

// The character's climb record (created empty on first use); null without a character.
static LadderClimber* LadderCharacter_Climber(CharacterInstance* c)
{
    return gClimbers.Of(c);
}

void LadderCharacter_Step(WorldInfo* level, CharacterInstance* c, int32_t inputRequest, float frameTime)
{
    if (!c || gLadderClimbIds.ladderAction == -1)
        return;
    // The character's own record is made before the list below takes pointers to records.
    LadderClimber& l = *gClimbers.Of(c);
    Fill(l, c, inputRequest);
    gOnLadders.clear();
    gClimbers.ForEach([&](CharacterInstance* who, LadderClimber& other) {
        // Both the record and the live action must say ladder. A record can be out of date: a
        // character knocked off since its last step still has the ladder in its record but not in
        // its action block.
        if (who != c && other.actionId == gLadderClimbIds.ladderAction &&
            who->typeBlock.action.id == gLadderClimbIds.ladderAction)
            gOnLadders.push_back(&other);
    });
    // Needs the filled record and the finished list, and must end before the write-back.
    Character_UpdateLadder(level, &l, frameTime);
    WriteBack(l, c);
}

// Runs apart from the step, so it refreshes just the fields below and otherwise works with what
// the last step left. Only the two velocities go back to the character.
uint32_t LadderAction_MoveCharacter(CharacterInstance* c, uint16_t, GamePadState*, float, float rates[3])
{
    if (!c)
        return 0;
    LadderClimber* l = LadderCharacter_Climber(c);
    Copy3(l->position, c->position);
    l->hangDistance = c->entry ? c->entry->radius : 0.0f;
    // Covers a character put into the action without a ladder in its record; a ladder already
    // recorded is kept.
    if (!l->actionObject)
        l->actionObject = LadderOf(c->actionGizmo);
    l->actionFlags = c->typeBlock.action.flags;
    l->actionTimer = c->typeBlock.action.remaining;
    l->actionAnim = c->typeBlock.action.animation;
    Copy3(l->velocity, c->velocity);
    const uint32_t r = LadderAction_Move(l, rates);
    Copy3(c->desiredVelocity, l->moveVelocity);
    Copy3(c->velocity, l->velocity);
    return r;
}

// The list points into the records, so both are emptied together.
void LadderCharacter_Clear()
{
    gClimbers.Clear();
    gOnLadders.clear();
}

void LadderCharacter_InstallHooks()
{
    // Ids already installed are left alone, so repeated calls do no harm.
    if (gLadderClimbIds.ladderAction == -1)
        LadderClimb_InstallIds();
}
