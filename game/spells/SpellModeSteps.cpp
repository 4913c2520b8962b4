#include "game/spells/SpellModeSteps.h"

#include "game/actions/ActionTypes.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/items/ItemSlots.h"
#include "game/characters/AbilityRules.h"
#include "game/actions/Cloak.h"
#include "game/levels/LevelRuleHooks.h"
#include "game/spells/SpellSelect.h"
#include "game/spells/TargetHolds.h"
#include "gameapi/charsys/CharAnimStates.h"

#include <cmath>

SpellModeServices gSpellModes;

int32_t Character_GetTransformKind(const CharacterInstance* c)
{
    return c && c->alterEgo ? static_cast<int32_t>(c->alterEgo->kind) : 0;
}

namespace {

const SpellModeServices& S() { return gSpellModes; }

bool Ask(int32_t (*test)(const CharacterInstance*), const CharacterInstance* c) { return test && test(c) != 0; }
void Do(void (*step)(CharacterInstance*), CharacterInstance* c)
{
    if (step)
        step(c);
}
void SetLight(CharacterInstance* c, bool on) { c->spellLight = on ? 1 : 0; }
bool Idle(const CharacterInstance* c) { return c->typeBlock.action.id < 0; }
bool Active(const CharacterInstance* c) { return (c->stateFlags & kCharActive) != 0; }
bool InFlaggedZone(const CharacterInstance* c) { return Character_InFlaggedZone(c); }
bool Cloaked(const CharacterInstance* c) { return (c->spellState & kCloakWorn) != 0; }
bool WheelExists() { return gLevelRules.spellWheel != nullptr; }
void SelectBestItem(CharacterInstance* c) { Character_SelectBestItem(c, kSpellBestItemAbility, 0, 0, 0, 0, 1); }
// The groundskeeper's carried item with item-ability bit 19.
bool CarriesBit19Item(CharacterInstance* c) { return (Character_GetAbilityMask(c) >> 19) & 1; }
uint32_t CastBits(const CharacterInstance* c) { return Character_GetCastBits(c); }
float HoldTime(const CharacterInstance* c) { return Character_GetCastHoldTime(c); }
bool HasBit(const CharacterInstance* c, int bit) { return (Character_GetSpellAbilities(c) >> bit) & 1; }
// 255 is the byte's "no spell mode".
int32_t Mode(const CharacterInstance* c) { return c->spellMode == 255 ? -1 : c->spellMode; }

// An action in progress lets the spell effect restart only when it is not action 84, has
// action flag 4 and lacks flag 0x80000 of its second word.
bool ActionAllows(const CharacterInstance* c)
{
    const int16_t id = c->typeBlock.action.id;
    if (id < 0)
        return true;
    const ActionType* type = ActionType_Get(id);
    const uint32_t flags = type->flags;
    const uint32_t flags2 = type->flags2;
    return id != kSpellNoLiftAction && (flags & 4) && !(flags2 & 0x80000);
}

void RestartEffect(CharacterInstance* c)
{
    Do(S().endEffect, c);
    if (S().startEffect)
        S().startEffect(c, Mode(c));
}

void StepForm(CharacterInstance* c)
{
    const SpellModeServices& s = S();
    const bool pressed = (CastBits(c) & kSpellCastHeld) != 0;
    const int32_t swap = s.swapButtons ? s.swapButtons(c) : 0;
    if (!Ask(s.pendingForm, c)) {
        SetLight(c, true);
        if (Idle(c) && (pressed || swap)) {
            Do(s.swapForm, c);
            if (WheelExists()) {
                c->spellMode = static_cast<uint8_t>(swap == 2 ? 2 : 0);
                if (gSpellSelect)
                    SpellSelect_Set(gSpellSelect, c->playerIndex, c->spellMode);
            }
        }
        return;
    }
    const bool timedOut = s.formTimer && s.formTimer(c) > s.formLimit;
    if ((pressed || timedOut) && (Idle(c) || c->typeBlock.action.id == kSpellFormIdleAction))
        Do(s.swapBack, c);
}

void StepLift(CharacterInstance* c)
{
    const SpellModeServices& s = S();
    if (!HasBit(c, 24) || !(Active(c) || InFlaggedZone(c)))
        return;
    const uint32_t flags = ActionType_Get(c->typeBlock.action.id)->flags;
    if (!(Idle(c) || (flags & 4)) || !Ask(s.mayCastLift, c) || !s.findLiftable)
        return;
    float height = 0.0f;
    int32_t inReach = 0;
    void* object = s.findLiftable(c, kLiftRange, &height, &inReach);
    if (!object || !inReach || std::fabs(height - c->position[1]) > 1.0f)
        return;
    if (HoldTime(c) >= kSpellShortTap && s.lift)
        s.lift(c, object);
}

} // namespace

void Spell_StepSpellMode(CharacterInstance* c, int32_t, int32_t, int32_t, int32_t takeOver)
{
    if (!c || c->playerIndex < 0)
        return;
    const SpellModeServices& s = S();
    if (Character_GetTransformKind(c) == kSpellFormKind) {
        StepForm(c);
    } else if (Mode(c) == 1) {
        if (Cloaked(c))
            SetLight(c, true);
        if (takeOver) {
            SetLight(c, false);
            Character_EndCloak(c, false);
        }
    } else if (Mode(c) == 2) {
        StepLift(c);
    }

    const bool shortTap = (CastBits(c) & kSpellCastHeld) && HoldTime(c) < kSpellShortTap;
    if (s.caretaker >= 0 && c->typeId == s.caretaker) {
        if (Active(c) && ActionAllows(c) && shortTap) {
            c->spellMode = 1;
            RestartEffect(c);
        }
        return;
    }
    const int32_t mode = Mode(c);
    if (mode < 0)
        return;
    if (HasBit(c, 21))
        SetLight(c, Cloaked(c) && mode == 1);
    if (mode == 3)
        SetLight(c, (c->spellState & kSpellWandLightState) != 0);
    else
        c->spellState &= ~kSpellWandLightState;
    if (c->spellLight) {
        if (c->typeBlock.action.id == kSpellHoldAction && mode == 3 && HoldTime(c) >= kSpellShortTap)
            Do(s.endEffect, c);
        return;
    }
    const int16_t id = c->typeBlock.action.id;
    if (!(Active(c) || InFlaggedZone(c)) || !ActionAllows(c) || id == 123 || id == 10)
        return;
    const bool freeCast = s.groundskeeper >= 0 && c->typeId == s.groundskeeper && CarriesBit19Item(c);
    if (shortTap || freeCast)
        RestartEffect(c);
}

void Character_LeaveTransformation(CharacterInstance* c, int32_t mode)
{
    const SpellModeServices& s = S();
    if (!c || Character_GetTransformKind(c) != kSpellFormKind || !Ask(s.pendingForm, c))
        return;
    if (mode == 1) {
        Do(s.endFormAtOnce, c);
        SelectBestItem(c);
    } else {
        if (s.returnToStored)
            s.returnToStored(c, mode == 2 ? 0 : 1);
        Do(s.tellCamera, c);
        Do(s.releaseInteractions, c);
        if (mode == 2)
            Do(s.setAborted, c);
    }
    SelectBestItem(c);
    if (s.restoreRide)
        s.restoreRide(c, 1.0f);
    c->spellMode = 1;
    SetLight(c, false);
    if (WheelExists())
        Do(s.refreshWheel, c);
}

CloakLayerServices gCloakLayer;

namespace {

// No data gives a character the cloak attribute.
bool HasCloakAttribute(const CharacterInstance*) { return false; }

} // namespace

bool Character_CloakFading(const CharacterInstance* c, float* fade)
{
    if (!c || (c->spellState & (kCloakVisible | kCloakWornA)) != kCloakVisible)
        return false;
    if (fade)
        *fade = c->cloakFade;
    return true;
}

void Character_CreateExtraAnimStates(CharacterInstance*)
{
    // The states would be made for the linked character's definition (with a cloak animation
    // channel) and the cloak object's (with the cloak attribute); no data gives either, so none is.
}

void Character_StepCloakAnimation(CharacterInstance* c, float* matrices)
{
    const CloakLayerServices& s = gCloakLayer;
    if (!c || !HasCloakAttribute(c) || !((Character_GetSpellAbilities(c) >> 21) & 1) ||
        c->spellMode != 1)
        return;
    const int16_t action = c->typeBlock.action.id;
    const bool cloakAction = s.cloakAction >= 0 && action == s.cloakAction;
    if (!c->spellLight && !cloakAction)
        return;
    const bool posed = (s.hoverAction >= 0 && action == s.hoverAction) ||
                       (s.fixedPoseAction >= 0 && action == s.fixedPoseAction);
    void* state = posed ? c->linkedAnimState : c->cloakAnimState;
    if (!state)
        return;
    float fade = 1.0f;
    float alpha = 1.0f;
    if (Character_CloakFading(c, &fade))
        alpha = 1.0f - (1.0f - fade) * (1.0f - s.minimumAlpha);
    CharAnimState_Update(static_cast<CharInst*>(state), matrices, nullptr, &alpha);
    CharAnimState_Evaluate(static_cast<CharInst*>(state));
}
