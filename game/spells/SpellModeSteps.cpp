#include "game/spells/SpellModeSteps.h"

#include "game/actions/ActionTypes.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/items/ItemSlots.h"
#include "game/characters/AbilityRules.h"
#include "game/characters/Cloak.h"
#include "game/levels/LevelRuleHooks.h"
#include "game/spells/SpellSelect.h"
#include "game/spells/TargetHolds.h"
#include "gameapi/charsys/CharAnimStates.h"


SpellModeServices gSpellModes;

int32_t Character_GetTransformKind(const CharacterInstance* c)
{
    return c && c->alterEgo ? static_cast<int32_t>(c->alterEgo->kind) : 0;
}

namespace {

const SpellModeServices& S() { return gSpellModes; }

void SetLight(CharacterInstance* c, bool on) { c->spellLight = on ? 1 : 0; }
bool Idle(const CharacterInstance* c) { return c->typeBlock.action.id < 0; }
bool Active(const CharacterInstance* c) { return (c->stateFlags & kCharActive) != 0; }
bool InFlaggedZone(const CharacterInstance* c) { return Character_InFlaggedZone(c); }
bool Cloaked(const CharacterInstance* c) { return (c->spellState & kCloakWorn) != 0; }
bool WheelExists() { return gLevelRules.spellWheel != nullptr; }
// The groundskeeper's carried item with item-ability bit 19.
bool CarriesBit19Item(CharacterInstance* c) { return (Character_GetAbilityMask(c) >> 19) & 1; }
uint32_t CastBits(const CharacterInstance* c) { return Spell_CastBits(c); }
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
    SpellMode_End(c);
    // No spell mode's own effect is built: nothing starts in its place.
}

// No character keeps a pending form nor the pad its swap buttons: a held cast swaps to nothing,
// and the spell wheel takes mode 0.
void StepForm(CharacterInstance* c)
{
    const bool pressed = (CastBits(c) & kSpellCastHeld) != 0;
    SetLight(c, true);
    if (Idle(c) && pressed && WheelExists()) {
        c->spellMode = 0;
        if (gSpellSelect)
            SpellSelect_Set(gSpellSelect, c->playerIndex, c->spellMode);
    }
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
    }
    // No lift controller is built (finding and lifting a liftable object): spell mode 2 lifts nothing.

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
            SpellMode_End(c);
        return;
    }
    const int16_t id = c->typeBlock.action.id;
    if (!(Active(c) || InFlaggedZone(c)) || !ActionAllows(c) || id == 123 || id == 10)
        return;
    const bool freeCast = s.groundskeeper >= 0 && c->typeId == s.groundskeeper && CarriesBit19Item(c);
    if (shortTap || freeCast)
        RestartEffect(c);
}

void Character_LeaveTransformation(CharacterInstance*, int32_t)
{
    // No character keeps a pending form (nothing gives one its form record), so a kind-16
    // transformation has nothing to restore.
}

void SpellMode_End(CharacterInstance* c)
{
    if (!c)
        return;
    SetLight(c, false);
    c->spellState &= ~kSpellWandLightState;
    // The hover and the action are the mode effects' own; none is built, so none is ended here.
    Character_EndCloak(c, false);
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
