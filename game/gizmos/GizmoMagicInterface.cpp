/*
 * Answers the shared gizmo code's questions about a character by gathering facts through an
 * installed hook and applying fixed rules to them. The magic overrides go through Ask with a slot
 * number that must match the switch in DovanMagic_Answer. The rules read only the gathered facts,
 * so they can be run without a live character.
 */
#include "game/gizmos/GizmoMagicInterface.h"

GizmoMagicInterface* gGizmoMagicInterface = nullptr;
LocomoteInterface* gLocomoteInterface = nullptr;
bool (*gDovanMagicFacts)(CharacterInstance*, GizmoBase*, DovanMagicFacts*) = nullptr;

namespace {

// Normal (bit 23 of the first word) or dark magic (bit 22 of the second):
// anyone but a player in the mode's magic selection may cast; a player only
// with the selected action.
int32_t MayCast(const DovanMagicFacts& f, bool granted)
{
    if (!granted)
        return 0;
    if (!f.player || f.magicMode == 0 || !f.magicAllowed || f.controlByte == 2)
        return 1;
    // Without this test, a selected and a current action both at -1 would compare equal and grant
    // the cast.
    if (f.selectedAction < 0)
        return 0;
    return f.currentAction == f.selectedAction ? 1 : 0;
}

bool ActsByAbility(const DovanMagicFacts& f)
{
    return (f.definitionFlags & 0x1800000u) != 0 || (f.definitionByte173 & 0x10) != 0;
}

int32_t Ask(int32_t slot, CharacterInstance* c, GizmoBase* gizmo)
{
    DovanMagicFacts facts;
    // A missing hook or failed gathering gives 0, which for slot 5 means the target is not
    // refused.
    if (!gDovanMagicFacts || !gDovanMagicFacts(c, gizmo, &facts))
        return 0;
    return DovanMagic_Answer(slot, facts);
}

} // namespace

int32_t DovanMagic_Answer(int32_t slot, const DovanMagicFacts& f)
{
    switch (slot) {
    case 0:
        return MayCast(f, (f.magicWord & (1u << 23)) != 0);
    case 1:
        return MayCast(f, (f.magicWord2 & (1u << 22)) != 0);
    case 2:
        // The range test must come before the shift, since shifting a 64-bit mask by a negative
        // count or by 64 and more is undefined. Spell 5 passes only if bit 5 is set.
        if (f.currentSpell < 0 || f.currentSpell > 63 || !((f.spellMask >> f.currentSpell) & 1))
            return 0;
        if (f.stateByte4565 & 0x20)
            return 0;
        return f.spellExcluded ? 0 : 1;
    case 3:
        // Characters not bound to abilities get 1 here without their ability mask being read.
        return ActsByAbility(f) ? static_cast<int32_t>((f.abilityMask >> 20) & 1) : 1;
    case 4:
        return ActsByAbility(f) ? (f.mayAct ? 1 : 0) : 1;
    case 5:
        // A zero hook answer refuses before the gizmo's byte is looked at; without a hook,
        // targetHookAnswer means nothing.
        if (f.hasTargetHook && f.targetHookAnswer == 0)
            return 1;
        if (f.gizmoByte197 >= 0)
            return 0;
        return (f.stateWord & 0x80000u) ? 0 : 1;
    default:
        return 0;
    }
}

int32_t DovanLocomote_Answer(const DovanMagicFacts& f)
{
    return f.hasTargetHook && f.targetHookAnswer != 0 ? 1 : 0;
}

int32_t Dovan_GizmoMagicInterface::CanUseMagic(CharacterInstance* c) { return Ask(0, c, nullptr); }
int32_t Dovan_GizmoMagicInterface::CanUseDarkMagic(CharacterInstance* c) { return Ask(1, c, nullptr); }
int32_t Dovan_GizmoMagicInterface::AllowsSpellAt(CharacterInstance* c, GizmoBase* gizmo) { return Ask(2, c, gizmo); }
int32_t Dovan_GizmoMagicInterface::WantsToAct(CharacterInstance* c) { return Ask(3, c, nullptr); }
int32_t Dovan_GizmoMagicInterface::AcknowledgeAct(CharacterInstance* c) { return Ask(4, c, nullptr); }
int32_t Dovan_GizmoMagicInterface::RefusesTarget(CharacterInstance* c, GizmoBase* gizmo) { return Ask(5, c, gizmo); }

int32_t Dovan_LocomoteInterface::CanLevitate(CharacterInstance* c)
{
    DovanMagicFacts facts;
    if (!gDovanMagicFacts || !gDovanMagicFacts(c, nullptr, &facts))
        return 0;
    return DovanLocomote_Answer(facts);
}
