// The puzzle user view of a character.

#include "game/characters/CharacterPuzzle.h"

#include "game/characters/CharacterInstance.h"
#include "game/actions/ActionTypes.h"
#include "game/characters/CharacterPool.h"
#include "game/gizmos/GizmoBase.h"
#include "game/gizmos/GizmoUse.h"
#include "game/items/ItemSlots.h"
#include "game/characters/ActionBlock.h"
#include "game/basics/GameMaths.h"

#include <cstring>
#include <unordered_map>
#include <utility>

namespace {
constexpr uint32_t kUse = 0x20, kCancel = 0x10, kSelect = 0x40 | 0x80;
constexpr uint32_t kUp = 0x1000, kRight = 0x2000, kDown = 0x4000, kLeft = 0x8000;
// Tested against both the character's own ability mask and that of its held item, which give
// separate answers in the view.
constexpr uint64_t kBookAbility = 1ull << 11;

// The at-a-puzzle and use-prompt marks of the characters that have one, kept here rather than in
// the shared character record.
struct Marks {
    bool atPuzzle = false, usePrompt = false;
};
// Holds an entry only while at least one mark is set; a character without an entry reads as having
// both marks off.
std::unordered_map<const CharacterInstance*, Marks> gMarks;

// Looks at the requested object before the current one, and the first that is really a puzzle
// becomes the use target. An object whose kind or cast does not fit is passed over, and with no
// match useTarget keeps its default.
void RecordedOffer(CharacterInstance* c, PuzzleUser* out)
{
    UseLinkRecord* r = Character_UseLink(c);
    if (!r)
        return;
    for (auto [object, info] : {std::pair{r->requestedObject, r->requestedInfo}, std::pair{r->currentObject, r->currentInfo}})
        if (object && UseInfo_Kind(info) == GLOW_GIZPUZZLE)
            if (auto* p = dynamic_cast<GizmoPuzzle*>(Gizmo_AsBase(static_cast<GizmoHead*>(object)))) {
                out->useTarget = p;
                return;
            }
}
} // namespace

// Builds a fresh view from the character on each call. The view is reset before c is tested, so a
// null character yields the defaults and not leftovers from an earlier use.
void Character_FillPuzzleUser(CharacterInstance* c, PuzzleUser* out)
{
    if (!out)
        return;
    *out = PuzzleUser{};
    if (!c)
        return;
    const CharActionBlock& a = c->typeBlock.action;
    out->character = c;
    out->actionId = a.id;
    // actionGizmo is read as a puzzle only during the puzzle action; in other actions out->puzzle
    // stays at its default.
    if (a.id == gPuzzleUser.puzzleAction)
        out->puzzle = dynamic_cast<GizmoPuzzle*>(Gizmo_AsBase(c->actionGizmo));
    out->actionTimer = a.timer;
    std::memcpy(out->feet, c->position, sizeof out->feet);
    out->size = c->scaledRadius;
    out->facing = c->yaw;
    out->lockFacing = c->facingLock != 0;
    // Active needs every bit of the mask, not just one of them.
    out->active = (c->stateFlags & kCharStateMask) == kCharStateMask;
    const auto it = gMarks.find(c);
    if (it != gMarks.end()) {
        out->atPuzzle = it->second.atPuzzle;
        out->usePrompt = it->second.usePrompt;
    }
    out->carriesBook = (Character_GetAbilityMask(c) & kBookAbility) != 0;
    out->holdsBook = (Character_GetHeldItemAbilities(c) & kBookAbility) != 0;
    if (const GamePadState* pad = c->typeBlock.control) {
        const uint32_t pressed = pad->requested;
        out->usePressed = (pressed & kUse) != 0;
        // The use button also counts as select, so requested 0x20 sets both usePressed and
        // input.select.
        out->input.select = (pressed & (kSelect | kUse)) != 0;
        out->input.cancel = (pressed & kCancel) != 0;
        out->input.up = (pressed & kUp) != 0;
        out->input.right = (pressed & kRight) != 0;
        out->input.down = (pressed & kDown) != 0;
        out->input.left = (pressed & kLeft) != 0;
    }
    RecordedOffer(c, out);
}

// Writes back only the action, its gizmo and timer, the yaw and the marks. Other changes in the
// view, such as velocity, are not carried over here.
void Character_TakePuzzleUser(CharacterInstance* c, const PuzzleUser& v)
{
    if (!c)
        return;
    CharActionBlock& a = c->typeBlock.action;
    // The action is set only when it differs, so an unchanged one is not started again. It comes
    // before the timer is stored, so the view's timer is the value that stands.
    if (v.actionId != a.id)
        Character_SetAction(&a, static_cast<int16_t>(v.actionId));
    if (v.actionId == gPuzzleUser.puzzleAction) {
        if (v.puzzle)
            c->actionGizmo = Gizmo_Handle(v.puzzle);
        a.timer = v.actionTimer;
    }
    c->yaw = v.facing;
    if (v.atPuzzle || v.usePrompt)
        gMarks[c] = Marks{v.atPuzzle, v.usePrompt};
    else
        gMarks.erase(c);
}

// Uses the view only to work out a step: its horizontal velocity is copied, vertical velocity is
// left alone, and other changes to the view are dropped. A return of 0 means desiredVelocity was
// not touched.
uint32_t Character_PuzzleActionMove(CharacterInstance* c, uint16_t, GamePadState*, float, float[3])
{
    if (!c)
        return 0;
    PuzzleUser view;
    Character_FillPuzzleUser(c, &view);
    if (!GizmoPuzzle_ApproachStep(&view))
        return 0;
    c->desiredVelocity[0] = view.velocity[0];
    c->desiredVelocity[2] = view.velocity[2];
    return kActionHandled;
}

// Fill, update and take must run in this order on one view, since the update works on the copy and
// the character changes only when it is taken back.
void Character_UpdatePuzzleUseOf(WorldInfo* level, CharacterInstance* c)
{
    if (!c)
        return;
    PuzzleUser view;
    Character_FillPuzzleUser(c, &view);
    GizmoPuzzle_UpdateCharacter(level, &view, Game_FrameTime);
    Character_TakePuzzleUser(c, view);
}
