// The techno operator view of a character.

#include "game/characters/CharacterTechno.h"

#include "game/characters/CharacterInstance.h"
#include "game/actions/ActionTypes.h"
#include "game/characters/CharacterPool.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/gizmos/GizmoBase.h"
#include "game/gizmos/GizmoUse.h"
#include "game/items/ItemSlots.h"
#include "game/characters/ActionBlock.h"
#include "ry2api/rycore/rypad.h"

#include <cstring>
#include <unordered_map>
#include <utility>

namespace {
// Copies a character's fields into a TechnoUser view, lets the techno operation work on that copy,
// and writes the results back. Character_FillTechnoUser gathers the action block, pad, ability and
// use-link state, and Character_TakeTechnoUser stores what has to persist. The per-frame update
// and the release both run fill, operate, take in that order, while the action's movement only
// fills the view and reads the steering out of it. Three flags that outlive a frame sit in a map
// keyed by the character's address.
constexpr uint32_t kUse = 0x20, kBack = 0x80, kExit = 0x10;

// The techno word of each character that has one set (near, released, inverted stick), kept here
// rather than in the shared character record.
std::unordered_map<const CharacterInstance*, uint8_t> gTechnoWords;

// A character without an entry reads as 0, which is also how SetTechnoWord records a word of 0: by
// erasing the entry.
uint8_t TechnoWord(const CharacterInstance* c)
{
    const auto it = gTechnoWords.find(c);
    return it == gTechnoWords.end() ? 0 : it->second;
}

void SetTechnoWord(const CharacterInstance* c, uint8_t word)
{
    if (word)
        gTechnoWords[c] = word;
    else
        gTechnoWords.erase(c);
}
constexpr uint64_t kCrankAbility = 0x400;

// The pointer must have been stored as a GizmoBase, because the static_cast takes that on trust;
// the dynamic_cast then gives null for a gizmo of another kind.
GizmoTechno* TechnoOf(void* object) { return object ? dynamic_cast<GizmoTechno*>(static_cast<GizmoBase*>(object)) : nullptr; }

// The offer the use links hold for the character: this frame's request, else the accepted one.
void RecordedOffer(CharacterInstance* c, TechnoUser* out)
{
    UseLinkRecord* r = Character_UseLink(c);
    if (!r)
        return;
    // The first match returns, so the current pair counts only when the requested one is empty,
    // has another use kind or is not a techno.
    for (auto [object, info] : {std::pair{r->requestedObject, r->requestedInfo}, std::pair{r->currentObject, r->currentInfo}}) {
        const int32_t kind = UseInfo_Kind(info);
        if (object && (kind == kTechnoUseOperate || kind == kTechnoUseAttachCrank)) {
            if (GizmoTechno* t = dynamic_cast<GizmoTechno*>(Gizmo_AsBase(static_cast<GizmoHead*>(object)))) {
                out->useTarget = t;
                out->useKind = static_cast<uint8_t>(kind);
                return;
            }
        }
    }
}
} // namespace

void Character_FillTechnoUser(CharacterInstance* c, TechnoUser* out)
{
    if (!out)
        return;
    *out = TechnoUser{};
    if (!c)
        return;
    const CharActionBlock& a = c->typeBlock.action;
    // A negative itemAction matches nothing, so a block whose id is negative too is not taken for
    // the item action.
    const bool item = gTechnoUser.itemAction >= 0 && a.id == gTechnoUser.itemAction;
    out->character = c;
    out->actionId = a.id;
    if (a.id == gTechnoUser.technoAction)
        out->techno = dynamic_cast<GizmoTechno*>(Gizmo_AsBase(c->actionGizmo));
    if (item)
        out->secondObject = TechnoOf(a.targetRecord);
    out->actionAnim = a.animation;
    // The item action counts its time down; the techno action counts up to its length.
    out->actionTimer = item ? a.remaining : a.timer;
    out->actionLength = a.value;
    std::memcpy(out->startPosition, a.point, sizeof out->startPosition);
    out->itemUseMode = a.subState;
    const uint8_t word = TechnoWord(c);
    out->stickInverted = (word & kCharTechnoStickInverted) != 0;
    out->released = (word & kCharTechnoReleased) != 0;
    out->nearTechno = (word & kCharTechnoNear) != 0;
    out->playerControlled = Character_IsPlayerControlled(c) != 0;
    // Every bit of the mask has to be set; a partial match leaves the view inactive.
    out->active = (c->stateFlags & kCharStateMask) == kCharStateMask;
    out->lockMovement = c->facingLock != 0;
    out->playerSlot = c->playerIndex;
    out->facing = c->yaw;
    std::memcpy(out->position, c->position, sizeof out->position);
    out->collisionRadius = c->scaledRadius;
    // Without a pad the buttons and axes keep the defaults from the reset above.
    if (const GamePadState* pad = c->typeBlock.control) {
        out->useHeld = (pad->words[1] & kUse) != 0;
        out->usePressed = (pad->requested & kUse) != 0;
        out->backHeld = (pad->words[1] & kBack) != 0;
        out->exitPressed = (pad->requested & kExit) != 0;
        if (const RyPadRecord* r = pad->engineRecord) {
            out->axis[0] = r->leftStick[0];
            out->axis[1] = r->leftStick[1];
            out->axis[2] = r->rightStick[0];
        }
    }
    out->carriesCrank = (Character_GetAbilityMask(c) & kCrankAbility) != 0;
    out->hasAbility = Character_HasTechnoAbility(c);
    RecordedOffer(c, out);
}

void Character_TakeTechnoUser(CharacterInstance* c, const TechnoUser& v)
{
    if (!c)
        return;
    CharActionBlock& a = c->typeBlock.action;
    // A new action starts from a wiped block, as every action change does.
    const bool changed = v.actionId != a.id;
    // The comparison is made before this call because the write-back below still has to know
    // whether the item action began here.
    if (changed)
        Character_SetAction(&a, static_cast<int16_t>(v.actionId));
    const bool techno = v.actionId == gTechnoUser.technoAction;
    // For an item action that was already running nothing in the block is written, so the view's
    // timer does not overwrite its countdown.
    const bool item = gTechnoUser.itemAction >= 0 && v.actionId == gTechnoUser.itemAction;
    // Another action's block belongs to that action: only the techno's and a crank attachment's
    // are written.
    if (techno || (item && changed)) {
        if (techno && v.techno)
            c->actionGizmo = Gizmo_Handle(v.techno);
        if (item && v.secondObject)
            a.targetRecord = static_cast<GizmoBase*>(v.secondObject);
        // The timer returns to the field the fill read it from, remaining for the item action and
        // timer for the techno action.
        a.animation = static_cast<int16_t>(v.actionAnim);
        (item ? a.remaining : a.timer) = v.actionTimer;
        a.value = v.actionLength;
        std::memcpy(a.point, v.startPosition, sizeof a.point);
        a.subState = v.itemUseMode;
    }
    // Written whatever the action. Near plus inverted stick gives 0x1 | 0x4 = 0x5; with all three
    // false the word is 0 and the map entry goes away.
    SetTechnoWord(c, static_cast<uint8_t>((v.nearTechno ? kCharTechnoNear : 0) | (v.released ? kCharTechnoReleased : 0) |
                                          (v.stickInverted ? kCharTechnoStickInverted : 0)));
    // Facing and position are also written in every action, so a stale view would undo any move or
    // turn made since the fill.
    c->yaw = v.facing;
    std::memcpy(c->position, v.position, sizeof c->position);
}

uint8_t Character_GetTechnoWord(const CharacterInstance* c) { return TechnoWord(c); }

bool Character_HasTechnoAbility(const CharacterInstance* c)
{
    // A null character, a missing list entry and missing params all count as lacking the ability.
    const CharacterParams* p = c && c->entry ? c->entry->params : nullptr;
    return p && (p->abilities[0] & 1u) != 0;
}

uint32_t Character_TechnoActionMove(CharacterInstance* c, uint16_t, GamePadState*, float, float[3])
{
    if (!c)
        return 0;
    TechnoUser view;
    Character_FillTechnoUser(c, &view);
    if (!view.techno)
        return 0;
    // The view is not taken back here: only the x and z steering reaches the character, and its
    // vertical desired velocity stays as it was.
    GizmoTechno_MoveToUsePoint(&view);
    c->desiredVelocity[0] = view.steer[0];
    c->desiredVelocity[2] = view.steer[2];
    return kActionHandled;
}

void Character_ReleaseTechnoOf(CharacterInstance* c, int32_t keep)
{
    if (!c || c->typeBlock.action.id != gTechnoUser.technoAction)
        return;
    TechnoUser view;
    Character_FillTechnoUser(c, &view);
    Character_ReleaseTechno(&view, keep);
    // A walked-on techno sends the character off to its use point, which
    // starts a new action on the character itself: the view is stale then.
    if (c->typeBlock.action.id == gTechnoUser.technoAction)
        Character_TakeTechnoUser(c, view);
}

void Character_UpdateTechnoUseOf(WorldInfo* level, CharacterInstance* c)
{
    if (!c)
        return;
    TechnoUser view;
    Character_FillTechnoUser(c, &view);
    Character_UpdateTechnoUse(level, &view);
    // A different actionId in the view is how the update starts or leaves an action; the take
    // turns it into a real action change.
    Character_TakeTechnoUser(c, view);
}
