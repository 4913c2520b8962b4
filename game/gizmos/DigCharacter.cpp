/*
 * Runs a character's work at dig and fix spots by copying its state into a DigCharacter record,
 * stepping that record and writing the result back. Character_DigStep is the per-frame path: Fill
 * reads the character, Character_UpdateDig changes the record and Take applies it. A record stays
 * in gDiggers only while its character is near a spot or doing the DigIt action, and gDigPlayers
 * points into that map for the player slots. The movement handler runs the same Fill on a
 * temporary record, and the small DigCharacter functions go from a record back to its character
 * for rumble, camera and tool changes.
 */
#include "game/gizmos/DigCharacter.h"
#include "game/actions/ActionAsks.h"

#include "game/actions/ActionTypes.h"
#include "game/actions/CharAction.h"
#include "game/camera/CharacterCamera.h"
#include "game/camera/GameCamera.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/chartypes/CharList.h"
#include "game/gizmos/GizmoBase.h"
#include "game/gizmos/GizmoDig.h"
#include "game/gizmos/GizmoUse.h"
#include "game/items/ItemSlots.h"
#include "game/characters/ActionBlock.h"
#include "game/basics/GameMaths.h"
#include "game/controls/GamePads.h"
#include "ry2api/rycore/rypad.h"

#include <cstring>
#include <unordered_map>

namespace {

// The work button.
constexpr uint32_t kDigWorkButton = 0x80;
constexpr uint32_t kSpadeAbility = 0x100, kWrenchAbility = 0x200;
constexpr uint32_t kBlockedTypeFlags = 0x2010;

// The work record of each character near a spot or at work; its near and
// tool flags carry from frame to frame, and the player slots' records are
// what the spots read for who works them.
std::unordered_map<const CharacterInstance*, DigCharacter> gDiggers;

CharacterInstance* Of(DigCharacter* d) { return d ? static_cast<CharacterInstance*>(d->character) : nullptr; }
void Copy3(float* out, const float* v) { std::memcpy(out, v, 3 * sizeof(float)); }

UseLinkRecord* Record(CharacterInstance* c) { return Character_UseLink(c); }

// The pointer must have been stored as a GizmoBase*, which is why Take casts before offering a
// spot; a gizmo of another type gives null.
GizmoDig* SpotOf(void* object) { return object ? dynamic_cast<GizmoDig*>(static_cast<GizmoBase*>(object)) : nullptr; }

// The spot the use links hold for the character: this frame's offer, else the accepted one.
GizmoDig* RecordedSpot(CharacterInstance* c)
{
    UseLinkRecord* r = Record(c);
    if (!r)
        return nullptr;
    // A request of another kind, or one without an object, falls through to the accepted use
    // below.
    if (UseInfo_Kind(r->requestedInfo) == GLOW_DIG && r->requestedObject)
        return SpotOf(r->requestedObject);
    return UseInfo_Kind(r->currentInfo) == GLOW_DIG ? SpotOf(r->currentObject) : nullptr;
}

// Overwrites the fields that mirror the character and leaves the others, such as nearDig, as the
// last step left them.
void Fill(CharacterInstance* c, DigCharacter& d)
{
    const CharActionBlock& a = c->typeBlock.action;
    const GamePadState* pad = c->typeBlock.control;
    d.character = c;
    d.player = Character_IsPlayerControlled(c) != 0;
    d.mayAct = d.player;
    d.held = pad && (pad->words[1] & kDigWorkButton);
    d.pressed = pad && (pad->requested & kDigWorkButton);
    d.onGround = c->onGround != 0;
    d.builderPlaying = gBuilderMode == 1;
    d.blockedType = c->entry && (c->entry->kindFlags & kBlockedTypeFlags);
    const uint64_t abilities = Character_GetAbilityMask(c);
    d.canDig = (abilities & kSpadeAbility) != 0;
    d.canFix = (abilities & kWrenchAbility) != 0;
    d.spadeAbility = d.canDig;
    d.useFree = Character_NotUsingGizmo(c) != 0;
    d.lockFacing = c->facingLock != 0;
    Copy3(d.toolPoint, c->centre);
    Copy3(d.position, c->position);
    d.eyeHeight = c->topPoint[1] - c->position[1];
    d.hangDistance = c->scaledRadius;
    d.facing = c->yaw;
    d.action = a.id;
    d.actionAnim = a.animation;
    d.actionPhase = a.subState;
    d.actionTime = a.remaining;
    // The character's gizmo is read as a spot only during DigIt, since another action may keep a
    // different gizmo there.
    d.actionObject = a.id == gDigIds.actionDigIt ? SpotOf(Gizmo_AsBase(c->actionGizmo)) : nullptr;
    d.useCandidate = RecordedSpot(c);
    const GizmoDig* spot = d.actionObject ? d.actionObject : d.useCandidate;
    const uint64_t held = Character_GetHeldItemAbilities(c);
    // Repair spots need a held item with the wrench bit, other spots one with the spade bit; with
    // no spot nothing matches.
    d.matchingTool = spot && (held & (spot->mode == kDigModeFix ? kWrenchAbility : kSpadeAbility));
    const float length =
        d.actionAnim >= 0 ? ActionAsk_AnimLength(c, d.actionAnim) : 0.0f;
    // No animation (a negative id) or an empty one counts as 1.0 long, so the length is never zero
    // or negative.
    d.animLength = length > 0.0f ? length : 1.0f;
    Copy3(d.moveVelocity, c->desiredVelocity);
}

void Take(CharacterInstance* c, const DigCharacter& d, GizmoDig* workedBefore)
{
    CharActionBlock& a = c->typeBlock.action;
    // The action changes first, so the animation, phase and time written after it are the ones
    // that stand.
    if (a.id != d.action)
        Character_SetAction(&a, static_cast<int16_t>(d.action));
    a.animation = static_cast<int16_t>(d.actionAnim);
    a.subState = static_cast<uint8_t>(d.actionPhase);
    a.remaining = d.actionTime;
    if (d.action == gDigIds.actionDigIt)
        c->actionGizmo = Gizmo_Handle(d.actionObject);
    else if (workedBefore && Gizmo_AsBase(c->actionGizmo) == workedBefore)
        c->actionGizmo = nullptr; // the work is left
    if (!d.lockFacing)
        c->yaw = d.facing;
    // The spot the search found is offered through the use links every frame it is near.
    if (d.useFree && d.useCandidate)
        Character_CheckUseReach(c, GLOW_DIG, static_cast<GizmoBase*>(d.useCandidate), 0, -1);
}

int16_t Anim(const char* name) { return static_cast<int16_t>(CharAnim_FindActionByName(name)); }

// An id still negative is looked up again on each step, so a name that is not found yet can
// resolve later.
void LookUpAnims()
{
    DigIds& ids = gDigIds;
    if (ids.animSpadeDig < 0)
        ids.animSpadeDig = Anim("spade_dig");
    static const char* const kFix[4] = {"mechanic", "mechanic2", "mechanic3", "mechanic4"};
    for (int32_t i = 0; i < 4; ++i)
        if (ids.animFix[i] < 0)
            ids.animFix[i] = Anim(kFix[i]);
}

} // namespace

void Character_DigStep(WorldInfo* level, CharacterInstance* c)
{
    if (!c || gDigIds.actionDigIt < 0)
        return;
    LookUpAnims();
    // A character away from every spot works on a record of this frame only.
    auto found = gDiggers.find(c);
    DigCharacter passing;
    DigCharacter& d = found != gDiggers.end() ? found->second : passing;
    Fill(c, d);
    // Remembered before the update, which may change actionObject; Take needs the old spot to
    // clear the character's link to it.
    GizmoDig* const worked = d.actionObject;
    Character_UpdateDig(level, &d, Game_FrameTime);
    Take(c, d, worked);
    const bool keep = d.nearDig || d.action == gDigIds.actionDigIt;
    int32_t slot = -1;
    for (int32_t i = 0; i < kMaxPlayers && i < 8; ++i)
        if (PlayerSlots[i] == c)
            slot = i;
    if (keep && found == gDiggers.end()) {
        // Map elements keep their address when the map grows, so the slot may hold a pointer to
        // this copy until the record is erased.
        DigCharacter& kept = gDiggers[c];
        kept = d;
        if (slot >= 0)
            gDigPlayers[slot] = &kept;
    } else if (!keep && found != gDiggers.end()) {
        // Slots pointing at the record are cleared before the erase, which would leave them
        // dangling.
        for (DigCharacter*& p : gDigPlayers)
            if (p == &found->second)
                p = nullptr;
        gDiggers.erase(found);
    } else if (keep && slot >= 0) {
        // Set again each step, so a character that has moved to another player slot is found
        // there.
        gDigPlayers[slot] = &d;
    }
}

uint32_t DigAction_MoveCharacter(CharacterInstance* c, uint16_t, GamePadState*, float, float*)
{
    if (!c)
        return 0;
    // Works on a temporary record, so the kept one is not touched; a refused move leaves the
    // character as it was.
    DigCharacter d;
    Fill(c, d);
    if (!DigAction_Move(&d))
        return 0;
    // The vertical velocity is not written back.
    c->desiredVelocity[0] = d.moveVelocity[0];
    c->desiredVelocity[2] = d.moveVelocity[2];
    if (!d.lockFacing)
        c->yaw = d.facing;
    return kActionHandled;
}

float Character_GetDigRate(const CharacterInstance* c)
{
    const auto it = gDiggers.find(c);
    return it == gDiggers.end() ? 1.0f : Character_GetDigSpeed(&it->second);
}

void DigCharacter_Rumble(DigCharacter* d, int32_t strength)
{
    const GamePadState* pad = Of(d) ? Of(d)->typeBlock.control : nullptr;
    if (pad && pad->engineRecord) {
        // The strength is in quarters: 2 gives 0.5 and 4 gives 1.0.
        GamePad_RumbleStrength(pad->engineRecord, 0.25f * static_cast<float>(strength));
        GamePad_RumbleFrames(pad->engineRecord, 2);
    }
}

void DigCharacter_CameraBlend(DigCharacter* d, float seconds)
{
    if (GameCamera* camera = Of(d) ? GameCam_ForCharacter(Of(d)) : nullptr)
        GameCam_StartBlend(camera, seconds, 0.0f, 1);
}

void DigCharacter_Jolt(DigCharacter* d)
{
    if (GameCamera* camera = Of(d) ? GameCam_ForCharacter(Of(d)) : nullptr)
        GameCam_JoltSmall(camera);
}

void DigCharacter_TakeOutTool(DigCharacter* d, uint32_t ability)
{
    if (!Of(d))
        return;
    // An ability of zero means no tool is wanted, so the held items are put away instead.
    if (ability)
        Character_SelectBestItem(Of(d), ability, 0, 0, 0, 0, 1);
    else
        Character_PutAwayItems(Of(d), 1, 0, 1);
}
