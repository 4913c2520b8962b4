#include "game/characters/CharacterRuleHooks.h"

#include "game/actions/ActionAsks.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterRelease.h"
#include "game/actions/ActionAsks.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/controls/GamePads.h"
#include "game/items/ItemSlots.h"
#include "game/spells/SpellModeSteps.h"
#include "game/spells/SpellSelect.h"
#include "game/hud/WorldText.h"
#include "game/characters/ActionBlock.h"
#include "game/basics/GameMaths.h"
#include "game/app/PlayModes.h"

#include <algorithm>
#include <cmath>

CharacterRuleServices gCharacterRules;

namespace {

const CharacterRuleServices& S() { return gCharacterRules; }

CharActionBlock& Action(CharacterInstance* c) { return c->typeBlock.action; }
bool Idle(const CharacterInstance* c) { return c->typeBlock.action.id < 0; }
bool HasPlayerSlot(const CharacterInstance* c) { return c->playerIndex >= 0; }

float AnimLength(const CharacterInstance* c, int32_t animation) { return ActionAsk_AnimTime(c, animation, 0.0f, -1.0f, 0); }
void SetAnimation(CharacterInstance* c, int32_t animation) { ActionAsk_PlayAnim(c, animation); }
int32_t CurrentAnimation(const CharacterInstance* c) { return ActionAsk_CurrentAnim(c); }
// Drops what it uses.
void Detach(CharacterInstance* c) { Character_DetachFromGizmos(c, 0); }
bool Transformed16(const CharacterInstance* c) { return Character_GetTransformKind(c) == 16; }
bool Transformed(const CharacterInstance* c) { return Character_GetTransformKind(c) != 0; }

// The attribute bytes of the type's game data: P (bit 7 the ghost state), and W with its bit 7.
const CharacterParams* Params(const CharacterInstance* c) { return c && c->entry ? c->entry->params : nullptr; }
uint8_t AttributeP(const CharacterInstance* c) { return Params(c) ? Params(c)->attributeP : 0; }
bool AttributeW(const CharacterInstance* c) { return Params(c) && Params(c)->noSpellRules; }
bool AttributeWBit7(const CharacterInstance* c) { return Params(c) && (Params(c)->noSpellRules & 0x80); }
bool HoldsItem(const CharacterInstance* c) { return c && Character_GetHeldItem(const_cast<CharacterInstance*>(c)); }
// The action button pressed this frame.
bool ActionPressed(const CharacterInstance* c)
{
    const GamePadState* pad = c ? c->typeBlock.control : nullptr;
    return pad && (pad->requested & gPadMasks[3]);
}
void StartAction(CharacterInstance* c, int16_t action)
{
    Character_SetAction(&Action(c), action);
}

// No item-use stop, second animation layer or pending potion form is given: the take-off detaches the
// character and plays the hover animation.
void TakeOff(CharacterInstance* c)
{
    const CharacterRuleServices& s = S();
    const float height = c->centre[1] - c->position[1];
    for (int k = 0; k < 3; ++k)
        c->hoverOrigin[k] = c->centre[k];
    c->hoverOrigin[1] -= height;
    for (int k = 0; k < 3; ++k)
        c->hoverTarget[k] = c->hoverOrigin[k];
    Detach(c);
    StartAction(c, s.hoverAction);
    SetAnimation(c, s.hoverAnimation);
    if (!Transformed16(c)) {
        for (int k = 0; k < 3; ++k)
            Action(c).point[k] = c->position[k];
        c->hoverMode = 1;
    } else {
        c->hoverMode = 4;
    }
    c->actionTimeLimit = AnimLength(c, CurrentAnimation(c));
    Action(c).timer = 0.0f;
}

float HorizontalDistanceSq(const CharacterInstance* a, const CharacterInstance* b)
{
    const float dx = a->position[0] - b->position[0];
    const float dz = a->position[2] - b->position[2];
    return dx * dx + dz * dz;
}

// The prompt over a player close to the character: 0.35 above it, scale 2.0,
// white, fading in as the distance d closes from the edge of the range.
void ShowPrompt(CharacterInstance* player, float distanceSq, float range)
{
    const CharacterRuleServices& s = S();
    const float point[3] = {player->position[0], player->position[1] + 0.35f, player->position[2]};
    WorldTextRequest r;
    r.text = s.promptText ? s.promptText : "";
    r.position = point;
    r.size = r.endSize = 2.0f;
    r.flags = kWTWorldPosition | kWTOneFrame;
    r.category = 135;
    r.style = 4;
    const float alpha = std::min(std::fabs(distanceSq - range) * 550.0f, 255.0f);
    r.colour[0] = r.colour[1] = r.colour[2] = 255;
    r.colour[3] = static_cast<uint8_t>(alpha);
    r.player = static_cast<uint8_t>(player->playerIndex);
    WorldText_Add(&r);
    player->promptShown = 1;
}

constexpr uint32_t kVisibilityMode = 0x30000; // state bits 16-17
constexpr uint32_t kPlantReturnsToPot = 0x800; // state bit 11

} // namespace

void Surface_OnEnterSpecial(CharacterInstance* c, int32_t surface)
{
    if (!c)
        return;
    const CharacterRuleServices& s = S();
    if (surface == kSurfaceSinkFlagged || surface == kSurfaceSink) {
        // The record keeps no carried-object bit and no sink step is given: the character drops what it uses.
        Detach(c);
        StartAction(c, s.sinkAction);
        c->specialSurfaceId = static_cast<int16_t>(surface);
        if (surface == kSurfaceSinkFlagged)
            c->specialSurface = 1;
        return;
    }
    if (surface != kSurfaceTakeOff)
        return;
    if (!gPlayState.freePlay) {
        Detach(c);
        StartAction(c, s.surfaceAction);
        c->specialSurfaceId = static_cast<int16_t>(surface);
        SetAnimation(c, s.surfaceAnimation);
        c->actionTimeLimit = AnimLength(c, s.surfaceAnimation);
        return;
    }
    if (Idle(c)) {
        c->specialSurfaceId = static_cast<int16_t>(surface);
        TakeOff(c);
    }
}

void Surface_OnLeaveSpecial(CharacterInstance* c)
{
    if (!c)
        return;
    const int32_t surface = c->specialSurfaceId;
    if (surface == kSurfaceSinkFlagged || surface == kSurfaceSink) {
        StartAction(c, -1);
    } else if (surface == kSurfaceTakeOff) {
        const bool liftingOff = c->onGround && CurrentAnimation(c) == S().liftOffAnimation &&
                                Action(c).timer < c->actionTimeLimit;
        if (!liftingOff)
            StartAction(c, -1);
    }
    c->specialSurface = 0;
}

int32_t Character_IsFreeForPickup(CharacterInstance* c)
{
    if (!c || !HasPlayerSlot(c) || !(c->stateFlags & kCharPlayerControlled))
        return 0;
    return AttributeW(c) && !HoldsItem(c) && Idle(c) ? 1 : 0;
}

int32_t TakeOver_CharacterAllowed(CharacterInstance* c)
{
    if (!c || !Idle(c))
        return 0;
    const bool transformed = Transformed(c);
    if (!c->typeBlock.controller && !transformed)
        return 0;
    return S().werewolfTeacher >= 0 && c->typeId == S().werewolfTeacher ? 0 : 1;
}

int32_t PullChain_CharacterAllowed(void*, CharacterInstance* c)
{
    if (!c)
        return 0;
    // No ride record is kept for a character here: only a ghost may pull.
    return (AttributeP(c) & 0x80) ? 1 : 0;
}

int32_t Character_CountsAsPlayer(CharacterInstance* first, CharacterInstance* second)
{
    if (first && !HasPlayerSlot(first))
        return 1;
    if (!second)
        return 0;
    if (!second->noCount && AttributeWBit7(second))
        return 1;
    return HasPlayerSlot(second) ? 1 : 0;
}

void Character_CloakProximityPrompt(CharacterInstance* c)
{
    if (!c)
        return;
    CharacterInstance* player = nullptr;
    for (int32_t slot = 0; slot < 2 && !player; ++slot) {
        CharacterInstance* p = ActionAsk_PlayerSlot(slot);
        if (p && (p->stateFlags & kVisibilityMode))
            player = p;
    }
    if (!player)
        return;
    const float d = HorizontalDistanceSq(player, c);
    if (d >= kCloakPromptRangeSq)
        return;
    ShowPrompt(player, d, kCloakPromptRangeSq);
    if (!ActionPressed(player))
        return;
    // The book has no interaction slots here: the press only clears its ride flag and nothing starts.
    c->riding &= static_cast<uint8_t>(~1u);
}

void Plant_StepPrompt(CharacterInstance* c)
{
    const CharacterRuleServices& s = S();
    if (!c || Action(c).id == s.plantCarryAction)
        return;
    // No item-ability mask carries the plant's pickup bit: no player gets the plant's prompt.
    if (Idle(c) && CurrentAnimation(c) == s.potIdleAnimation)
        c->flags4548 |= kPlantReturnsToPot;
}

namespace {

// The end of a recovery: the draw modes back, then the getting-up action.
void EndRecovery(CharacterInstance* c)
{
    c->drawModes[0] = c->savedDrawMode;
    c->drawModes[1] = 0;
    StartAction(c, kRecoveryAction);
    Action(c).animation = static_cast<int16_t>(kRecoveryAnimation);
    SetAnimation(c, kRecoveryAnimation);
    c->actionTimeLimit = AnimLength(c, kRecoveryAnimation);
}

} // namespace

void Character_StepRecoveryTimer(CharacterInstance* c)
{
    if (!c || c->recoveryTime == 0.0f)
        return;
    if (c->recoveryTime > 0.0f)
        c->recoveryTime -= Game_FrameTime;
    if (c->recoveryTime <= 0.0f) {
        c->recoveryTime = 0.0f;
        EndRecovery(c);
    }
}

void Character_StepReleaseTimer(CharacterInstance* c)
{
    if (!c || c->releaseTime == 0.0f)
        return;
    if (c->releaseTime > 0.0f)
        c->releaseTime -= Game_FrameTime;
    if (c->releaseTime <= 0.0f) {
        c->releaseTime = 0.0f;
        // Which secondary animation state goes is not given: the release ends the recovery alone.
        EndRecovery(c);
    }
}

// Which entry of the game's effect table glows is not given: the glow keeps its time and shows nothing.
void Character_StepGlowEffect(CharacterInstance* c, const float*, const float*)
{
    if (!c)
        return;
    if (!c->glowFlag && !S().glowSwitch) {
        c->glowTime = 0.0f;
        return;
    }
    c->glowTime += Game_FrameTime;
    if (c->glowTime >= 1.5f)
        c->glowTime = 0.0f;
}
