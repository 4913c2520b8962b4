#include "game/characters/Tagging.h"

#include "game/aiscript/AICharacterPass.h"
#include "game/actions/ActionIds.h"
#include "game/actions/ActionTypes.h"
#include "game/characters/AlterEgo.h"
#include "game/characters/ControlSwap.h"
#include "game/actions/TakeOver.h"
#include "game/actions/Transformations.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharCollection.h"
#include "game/basics/GameMaths.h"
#include "game/controls/GamePads.h"
#include "game/sound/GameSfx.h"
#include "game/hud/Hints.h"
#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderModes.h"
#include "game/builder/BuilderScreens.h"
#include "game/actions/SpecialMoves.h"
#include "game/levels/AreaTable.h"
#include "game/actions/CharAction.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/spells/SpellCharacterLink.h"
#include "game/app/GameRules.h"

#include <cmath>

namespace {

constexpr uint32_t kDeathBits = 0xFF000000u;
constexpr uint32_t kActionNoTag = 1u << 11;
constexpr uint32_t kActionDying = 1u << 15;
constexpr uint32_t kInputSkipFrame = 1u << 16;
constexpr float kNoLimit = 1.0e9f;
constexpr uint32_t kInputTagRelease = 1u << 15; // of the input state word: the tag button came up
constexpr float kBuilderEnterHold = 1.35f;
constexpr int32_t kTempChangeAlterEgo = 16;

constexpr uint32_t kTypeCannotRelease = 1u << 13;      // flag word E
constexpr uint32_t kTypeAutoReleaseCoupled = 1u << 14; // flag word E

int32_t s_noTagAnimation() { return gTagServices.noTagAnimation; }
// Builder play is mode word 1; modes 2 and 3 are a test play started from the editor.
bool Builder_InPlay() { return gBuilderMode == 1; }
uint32_t TypeWord(const CharacterInstance* c, int32_t word)
{
    const CharacterParams* p = c->entry ? c->entry->params : nullptr;
    return p ? p->flagWords[word] : 0;
}

bool Active(const CharacterInstance* c) { return (c->stateFlags & kCharStateMask) == kCharStateMask; }

// The victim of a special move that does not let its victim be tagged away (flag bit 31).
bool HeldInSpecialMove(const CharacterInstance* t)
{
    if (t->typeBlock.action.id != gSpecialMoveActions.victim)
        return false;
    const SpecialMove* m = SpecialMove_Of(t);
    return m && !(m->flags & 0x80000000u);
}
bool PlayerFlag(const CharacterInstance* c) { return (c->stateFlags & kCharPlayerControlled) != 0; }
bool HasSlot(const CharacterInstance* c) { return c->playerIndex >= 0 && c->playerIndex < kMaxPlayers; }

uint32_t ActionFlags(const CharacterInstance* c)
{
    const ActionType* t = c->typeBlock.action.id >= 0 ? ActionType_Get(c->typeBlock.action.id) : nullptr;
    return t ? t->flags : 0;
}
uint32_t ActionFlags2(const CharacterInstance* c)
{
    const ActionType* t = c->typeBlock.action.id >= 0 ? ActionType_Get(c->typeBlock.action.id) : nullptr;
    return t ? t->flags2 : 0;
}
bool Deactivated(const CharacterInstance* c)
{
    return c->typeBlock.action.id == kActionDeactivated && c->typeBlock.action.bytes[0] != 3;
}

float SquaredDistance(const CharacterInstance* a, const CharacterInstance* b)
{
    const float dx = a->position[0] - b->position[0];
    const float dy = a->position[1] - b->position[1];
    const float dz = a->position[2] - b->position[2];
    return dx * dx + dy * dy + dz * dz;
}

// The forward component of (c - other) in c's frame: negative lies in front.
float Forward(const CharacterInstance* c, const CharacterInstance* other)
{
    const float angle = float(c->yaw) * (6.28318530718f / 65536.0f);
    return (c->position[0] - other->position[0]) * std::sin(angle) +
           (c->position[2] - other->position[2]) * std::cos(angle);
}

float Limit(float distance)
{
    if (distance > 0.0f)
        return distance * distance;
    if (gTagSettings.distance > 0.0f)
        return gTagSettings.distance * gTagSettings.distance;
    return kNoLimit;
}

bool Candidate(const CharacterInstance* c, const CharacterInstance* t, int32_t skipUnsuitable, int32_t skipPlayers)
{
    if (!t || t == c || !Active(t) || t->visible == 255 || t->carrier || (t->takeOverState & kTakeOverNeverTag) ||
        t->riderType)
        return false;
    if (Deactivated(t) || t->typeBlock.action.id == kActionFlatten || (ActionFlags(t) & (kActionNoTag | kActionDying)))
        return false;
    if (skipUnsuitable && (t->tagByte & 0x2))
        return false;
    if (skipPlayers && PlayerFlag(t))
        return false;
    // Where any character may be tagged, only those standing in a camera zone.
    const WorldInfo* w = gCurrentWorld;
    if (w && w->area && (w->area->flags & kAreaAnyCharacterTag) && t->zone.zone == 255)
        return false;
    return true;
}

void Indicate(CharacterInstance* c)
{
    c->indicatorTimer = kPlayerIndicatorTime;
    c->indicatorValue = gControlSwap.indicatorSetting;
}

void Sound(int32_t id, const float* at) { GameSfx_Play(id, at, 0xFFFFFFFFu); }

// The swap's aftermath: sound, camera, trail, counters.
void Swapped(CharacterInstance* t, CharacterInstance* x)
{
    t->takeOverState &= ~kTakeOverSwapPending;
    Sound(kSoundTagged, t->centre);
    // A near or flagged swap blends the camera over; a far one cuts to the new character.
    if (x->tagCameraBlend || SquaredDistance(t, x) < 25.0f || (gTagSettings.flags & kTagFlagAlwaysBlend))
        ControlSwap_BlendCamera(x, 0.75f);
    else
        ControlSwap_CutCamera(x);
    Players_RecordCurrentTypes(&gPlayerTable, 0);
    if ((gTagSettings.flags & kTagFlagTrail) && x->playerIndex >= 0 && x->playerIndex < 2)
        TagTrail_Start(x->playerIndex, t);
    // The tag hints' counter: the first and the second tag.
    if (PlayerFlag(x) && gTagCounter < 2)
        ++gTagCounter;
    gTagSettings.lastTagger = t;
}

// Two players' characters: the first press asks, the other's confirms.
void RequestTwoPlayerSwap(CharacterInstance* t, CharacterInstance* x)
{
    TagRequest& r = gTagRequest;
    if (r.timer <= 0.0f || r.first != t || r.second != x)
        r = TagRequest{x, t, 0, 0.5f};
    else
        r.pending = 1;
}

} // namespace

TagServices gTagServices;

CharacterInstance* Tag_FindNearestCandidate(CharacterInstance* c, int32_t skipUnsuitable, int32_t allowBehind,
                                            int32_t skipPlayers, float distance)
{
    if (!c)
        return nullptr;
    const float limit = Limit(distance);
    const bool trackAny = allowBehind || (gTagSettings.flags & kTagFlagBehind);
    CharacterInstance* front = nullptr;
    CharacterInstance* any = nullptr;
    float bestFront = limit;
    float bestAny = limit;
    const bool whole = gTagSettings.mode == 3;
    const int32_t count = whole ? (gCharacterInstances ? gCharacterCount : 0) : kMaxPlayers;
    for (int32_t i = 0; i < count; ++i) {
        CharacterInstance* t = whole ? &gCharacterInstances[i] : PlayerSlots[i];
        if (!Candidate(c, t, skipUnsuitable, skipPlayers))
            continue;
        const float d = SquaredDistance(c, t);
        if (Forward(c, t) < 0.0f && d < bestFront) {
            bestFront = d;
            front = t;
        }
        if (trackAny && d < bestAny) {
            bestAny = d;
            any = t;
        }
    }
    return front ? front : any;
}

int32_t Tag_CycleCandidate(CharacterInstance* c, int32_t direction)
{
    if (!c)
        return -1;
    if (c->requestedTagSlot >= 0) {
        const int32_t slot = c->requestedTagSlot;
        c->requestedTagSlot = -1;
        return slot;
    }
    const int32_t count = gCharacterInstances ? gCharacterCount : 0;
    if (count <= 1)
        return -1;
    const float limit = Limit(0.0f);
    int32_t i = c->index < count ? c->index : 0;
    for (int32_t step = 0; step < count - 1; ++step) {
        i = direction == 3 ? (i + count - 1) % count : (i + 1) % count;
        CharacterInstance* t = &gCharacterInstances[i];
        if (t == c || !Active(t) || (t->stateFlags & kDeathBits) || !HasSlot(t) || PlayerFlag(t))
            continue;
        const int16_t action = t->typeBlock.action.id;
        if ((t->takeOverState & kTakeOverNeverTag) || t->riderType || (ActionFlags(t) & (kActionNoTag | kActionDying)) ||
            Deactivated(t) || action == kActionFlatten || action == kActionTeleport || HeldInSpecialMove(t))
            continue;
        if (limit < kNoLimit && SquaredDistance(c, t) > limit)
            continue;
        return t->playerIndex;
    }
    return -1;
}

void Character_UpdateTagging(CharacterInstance* c)
{
    if (!c || !Active(c))
        return;
    // A coupled carrier the players left lets go of whatever it was part of.
    if (!PlayerFlag(c) && (TypeWord(c, kFlagWordE) & kTypeAutoReleaseCoupled)) {
        const bool hadPartner = TakeOver_Partner(c) != nullptr;
        if (CharacterInstance* p = TakeOver_Partner(c))
            TakeOver_Release(p, nullptr);
        if (CharacterInstance* h = c->attachment.partner; h && TakeOver_Partner(h)) {
            TakeOver_Release(TakeOver_Partner(h), nullptr);
            return;
        }
        if (hadPartner)
            return;
    }
    const int16_t action = c->typeBlock.action.id;
    if (action == kActionGetIn || action == kActionRideObject || c->tagBlock)
        return;
    if (s_noTagAnimation() >= 0 && c->animation.current == s_noTagAnimation())
        return;
    if (c->controlFlags & kInputSkipFrame) {
        c->controlFlags &= ~kInputSkipFrame;
        return;
    }
    const TagServices& s = gTagServices;
    // A level being played in the builder is not tagged (the game's per-frame tag hook is installed by nothing).
    if (Builder_InPlay())
        return;
    GamePadState* pad = c->typeBlock.control;
    const uint32_t pressed = pad ? pad->requested : 0;
    if (pad && (pad->words[1] & kTagButton))
        c->tagHoldTime += Game_FrameTime;
    else
        c->tagHoldTime = 0.0f;
    int32_t request = 0;
    // The builder's editing modes of a builder level, with a builder to enter.
    const bool editing = theBuilderEditor && Builder_IsTestPlayMode(gCurrentWorld) && !s.inputLock;
    if (editing) {
        // In the builder's editing mode a long hold opens the builder. The builder keeps no selected-level
        // state to refuse the entry with, and its hold feedback is not given, so a shorter hold shows nothing.
        const bool busy = Builder_IsPlayerBusy(theBuilderEditor, c->playerIndex) != 0;
        if (c->tagHoldTime >= kBuilderEnterHold && !busy) {
            Builder_Enter(theBuilderEditor, gCurrentWorld, c, 0);
            return;
        }
        request = (c->controlFlags & kInputTagRelease) ? 1 : 0;
    } else if (s.alternativeTagInput) {
        request = (c->controlFlags & kInputTagRelease) ? 1 : 0;
    } else {
        request = (pressed & kTagButton) ? 1 : 0;
    }
    if (!request && !s.inputLock) {
        if (pressed & kTagCycleBack)
            request = 3;
        else if (pressed & kTagCycleForward)
            request = 2;
    }
    // A mount in reach takes the button this frame.
    if ((c->takeOverState & kTakeOverAvailable) || action == kActionTechno) {
        c->indicatorTimer = 0.0f;
        c->flags4536 &= ~kMoveStateSwapClear;
        c->rumbleWords[0] = c->rumbleWords[1] = 0;
        return;
    }
    if (!HasSlot(c))
        return;
    bool failSound = false;
    // A borrowed alter ego runs out; a player's is kept full.
    if (c->tempChange && c->tempChange->source == kTempChangeAlterEgo && c->tempChange->active) {
        if (!PlayerFlag(c)) {
            c->alterEgoTimer -= Game_FrameTime;
            if (c->alterEgoTimer < 0.0f) {
                c->alterEgoTimer = 0.0f;
                Character_StartChangeBack(c);
            }
        } else {
            c->alterEgoTimer = gGameConfig.alterEgoDuration;
        }
    }
    CharacterInstance* target = nullptr;
    bool acted = false;
    if (c->takeOverState & kTakeOverSwapPending) {
        c->swapCooldown -= Game_FrameTime;
        CharacterInstance* x = c->pendingSwapTarget;
        const int32_t mode = (c->takeOverState & kTakeOverPendingMode) ? 1 : 0;
        // A rider type rides without handing over control.
        if (c->swapCooldown > 0.0f && x &&
            (c->riderType ? TakeOver_LinkImmediate(c, x, 1) : Character_SwapControl(c, x, mode, 1, 0))) {
            Swapped(c, x);
        } else {
            c->takeOverState &= ~kTakeOverSwapPending;
        }
        goto done;
    }
    c->chosenTagSlot = -1;
    if (c->swapCooldown > 0.0f) {
        c->swapCooldown -= Game_FrameTime;
        if (c->swapCooldown > 0.0f)
            goto done;
    }
    if (!PlayerFlag(c) || (c->stateFlags & 0xFF000000u) || (ActionFlags(c) & kActionNoTag) ||
        ((c->stateFlags & kCharTakeOverLink) && !c->mindController))
        goto done;
    if (((gTagWideSearch && !Builder_InPlay()) || s.tagLock) && request) {
        Indicate(c);
        goto done;
    }
    // Holding the tag to change back asks the game's tag-allowed predicate, which nothing installs: it
    // answers no, so a hold never changes back here.
    if (!request)
        goto done;
    if (gControlSwap.swappingDisabled) {
        Indicate(c);
        goto done;
    }
    if (gTagSettings.mode == 3) {
        // Only some actions may be left by a tag: flag bit 2, or bit 4 of the second flags.
        if (action >= 0 && action != kActionDeactivated && !(ActionFlags(c) & 0x4) && !(ActionFlags2(c) & 0x10))
            goto done;
        CharacterInstance* t = Tag_FindNearestCandidate(c, 0, 0, 0, 0.0f);
        if (t) {
            // A temporary change's type is the one the character has now.
            const int32_t effective = t->typeId;
            if (effective == -1 || IdTable28_Find(effective) >= 0) {
                target = t;
            } else {
                acted = true;
                if (pad && pad->engineRecord)
                    GamePad_RumbleFrames(pad->engineRecord, 2);
                AIGame_CharacterMessage(t, "MapRunAway");
                Sound(kSoundTagFailed, c->centre);
            }
        }
    } else {
        // A mind controller's tag lets go of the character it controls.
        if (c->mindController && TakeOver_Partner(c)) {
            TakeOver_Release(c, nullptr);
            goto done;
        }
        if (Builder_InPlay())
            goto done;
        // From a mount only the tag button tags, and only off a mount that cannot be left.
        if (TakeOver_Partner(c)) {
            const LevelRecord* level = gCurrentWorld ? gCurrentWorld->level : nullptr;
            if (request != 1 || !(TypeWord(c, kFlagWordE) & kTypeCannotRelease) ||
                (level && (level->flags2 & kLevel2NoTagFromMount)))
                goto done;
        }
        const int32_t slot = Tag_CycleCandidate(c, request);
        target = slot >= 0 && slot < kMaxPlayers ? PlayerSlots[slot] : nullptr;
    }
    if (!target) {
        if ((gTagSettings.flags & kTagFlagFailSound) && !acted)
            failSound = true;
        if (request == 1 && !acted && !TakeOver_Partner(c) && !Builder_InPlay())
            Indicate(c);
        goto done;
    }
    // A mind-controlled body's tag hands the link on: its controller lets go,
    // the tagger's control (back in the controller) passes to the target, and
    // the target takes up the same kind of link on the same body.
    if (c->mindController && TakeOver_Partner(c)) {
        CharacterInstance* controller = TakeOver_Partner(c);
        const SpellCharacter* link = SpellCharacter_Find(c);
        const int32_t linkMode = link ? link->linkMode : 0;
        const float linkTime = link ? link->linkTimer : 0.0f;
        TakeOver_Release(c, nullptr);
        if (Character_SwapControl(controller, target, 0, 1, 0)) {
            c->takeOverState &= ~kTakeOverSwapPending;
            Swapped(c, target);
            MindControl_Start(SpellCharacter_For(target), SpellCharacter_For(c), linkMode, linkTime);
        }
        goto done;
    }
    // A rider type answers a tag by jumping onto the tagger.
    if (target->riderType) {
        TakeOver_StartJump(target, c);
        goto done;
    }
    if (PlayerFlag(target)) {
        RequestTwoPlayerSwap(c, target);
        goto done;
    }
    if ((c->takeOverState & kTransformStateMask) && !HasSlot(target))
        TakeOver_RestoreCharacter(c);
    if (Character_SwapControl(c, target, 0, 1, 0))
        Swapped(c, target);
done:
    if (failSound)
        Sound(kSoundTagFailed, c->centre);
}

int32_t TagHint_Condition(HintRecord* hint)
{
    if (!hint || hint->id == -1)
        return 0;
    const WorldInfo* w = gCurrentWorld;
    const bool anyCharacter = w && w->area && (w->area->flags & kAreaAnyCharacterTag);
    // No level carries a no-tag-hints mark of its own: the area's rule alone decides.
    if (anyCharacter)
        return 0;
    CharacterInstance* first = PlayerSlots[0];
    const CharacterInstance* second = PlayerSlots[1];
    if (second && PlayerFlag(second))
        return 0; // a second player is there to show
    const bool firstFree = first && !TakeOver_Partner(first);
    if (hint->id == gHintTagFirstId) {
        if (gTagCounter != 0) {
            Hint_CompleteById(hint->id);
            return 0;
        }
        const auto held = [](const CharacterInstance* c) { return c && Active(c) && PlayerFlag(c); };
        return !gTagWideSearch && firstFree && !(held(PlayerSlots[0]) && held(PlayerSlots[1]));
    }
    if (hint->id == gHintTagSecondId) {
        if (gTagCounter == 2) {
            Hint_CompleteById(hint->id);
            return 0;
        }
        const HintRecord* earlier = Hint_FindById(gHintTagFirstId);
        const bool earlierDone = !earlier || Hint_GetState(earlier) == kHintDone;
        return gTagCounter == 1 && earlierDone && !gTagWideSearch && firstFree;
    }
    return 0;
}
