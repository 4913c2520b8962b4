/*
 * Checks the yes or no answers about magic, spells, prompts, targets and levitation in two stages.
 * The first tests hand fact records straight to DovanMagic_Answer, whose first argument picks the
 * question, and to DovanLocomote_Answer. The last test installs a DovanGizmo and asks the same
 * kind of questions through the global interface pointers, with gDovanMagicFacts swapped for a
 * function that fills in known facts. Those globals are shared by the whole test program, so they
 * are saved first and put back at the end.
 */
#include "game/gizmos/GizmoMagicInterface.h"
#include "game/app/KuboGame.h"
#include "game/gizmos/GizmoDig.h"
#include "game/gizmos/GizmoMagic.h"
#include "game/gizmos/GizmoObstacle.h"
#include "game/gizmos/GizmoPushblock.h"
#include "game/gizmos/GizmoSpecial.h"
#include "game/gizmos/GizmoSpellIt.h"
#include "game/gizmos/GizmoSwitch.h"
#include "game/gizmos/GizmoTypeHooksKept_test.h"
#include "game/locomote/GizmoLocomote.h"

#include <gtest/gtest.h>

namespace {

// Facts for which both magic questions answer 1: a player in magic mode 1 whose current action
// equals the selected one. Spell, prompt and target facts stay at their defaults, which the
// install test relies on.
DovanMagicFacts Caster()
{
    DovanMagicFacts f;
    f.magicWord = 1u << 23;
    f.magicWord2 = 1u << 22;
    f.player = true;
    f.magicMode = 1;
    f.selectedAction = 7;
    f.currentAction = 7;
    return f;
}

TEST(DovanMagicAnswers, NormalAndDarkMagicFollowTheDefinitionAndTheSelection)
{
    // Each row changes the Caster facts and gives the expected normal and dark answers. The action
    // comparison matters for a player in magic mode 1: current action 3 against selected 7 gives 0
    // and 0, yet the same mismatch gives 1 and 1 once player is false or magicMode is 0.
    struct Row {
        const char* what;
        void (*change)(DovanMagicFacts&);
        int32_t normal, dark;
    } rows[] = {
        {"player in the selected action", [](DovanMagicFacts&) {}, 1, 1},
        {"no normal-magic bit", [](DovanMagicFacts& f) { f.magicWord = 0; }, 0, 1},
        {"no dark-magic bit", [](DovanMagicFacts& f) { f.magicWord2 = 0; }, 1, 0},
        {"other action", [](DovanMagicFacts& f) { f.currentAction = 3; }, 0, 0},
        {"nothing selected", [](DovanMagicFacts& f) { f.selectedAction = -1; }, 0, 0},
        {"not a player", [](DovanMagicFacts& f) { f.player = false; f.currentAction = 3; }, 1, 1},
        {"magic mode 0", [](DovanMagicFacts& f) { f.magicMode = 0; f.currentAction = 3; }, 1, 1},
        {"magic hook says no", [](DovanMagicFacts& f) { f.magicAllowed = false; f.selectedAction = -1; }, 1, 1},
        {"script driven", [](DovanMagicFacts& f) { f.controlByte = 2; f.selectedAction = -1; }, 1, 1},
    };
    for (const Row& row : rows) {
        // Built anew for each row, so one row's change can't leak into the next.
        DovanMagicFacts f = Caster();
        row.change(f);
        EXPECT_EQ(DovanMagic_Answer(0, f), row.normal) << row.what;
        EXPECT_EQ(DovanMagic_Answer(1, f), row.dark) << row.what;
    }
}

TEST(DovanMagicAnswers, SpellsPromptsAndRefusals)
{
    DovanMagicFacts f;
    // The current spell is a bit number in a 64-bit mask, hence the ull shift. Bit 40 is set, so
    // spell 40 is allowed and spell 41 isn't.
    f.spellMask = 1ull << 40;
    f.currentSpell = 40;
    EXPECT_EQ(DovanMagic_Answer(2, f), 1);
    f.currentSpell = 41;
    EXPECT_EQ(DovanMagic_Answer(2, f), 0);
    f.currentSpell = 40;
    // From here the mask still allows spell 40, so each 0 comes from the one blocking fact set
    // just before it.
    f.stateByte4565 = 0x20;
    EXPECT_EQ(DovanMagic_Answer(2, f), 0);
    f.stateByte4565 = 0;
    f.spellExcluded = true;
    EXPECT_EQ(DovanMagic_Answer(2, f), 0);

    // Acting on the prompt: always, unless the definition ties it to the abilities.
    DovanMagicFacts p;
    EXPECT_EQ(DovanMagic_Answer(3, p), 1);
    EXPECT_EQ(DovanMagic_Answer(4, p), 1);
    p.definitionByte173 = 0x10;
    EXPECT_EQ(DovanMagic_Answer(3, p), 0);
    EXPECT_EQ(DovanMagic_Answer(4, p), 0);
    // Bit 20 and mayAct are set together, so this shows that the pair is enough, not what either
    // does alone.
    p.abilityMask = 1ull << 20;
    p.mayAct = true;
    EXPECT_EQ(DovanMagic_Answer(3, p), 1);
    EXPECT_EQ(DovanMagic_Answer(4, p), 1);

    DovanMagicFacts r;
    EXPECT_EQ(DovanMagic_Answer(5, r), 1);
    r.stateWord = 0x80000;
    EXPECT_EQ(DovanMagic_Answer(5, r), 0);
    r.hasTargetHook = true; // the hook answering 0 refuses at once
    EXPECT_EQ(DovanMagic_Answer(5, r), 1);
    // A hook answer of 1 doesn't refuse by itself. With stateWord cleared as well, the 0 that
    // follows comes from gizmoByte197.
    r.targetHookAnswer = 1;
    r.stateWord = 0;
    r.gizmoByte197 = 0;
    EXPECT_EQ(DovanMagic_Answer(5, r), 0);
    EXPECT_EQ(DovanMagic_Answer(6, r), 0);

    DovanMagicFacts l;
    EXPECT_EQ(DovanLocomote_Answer(l), 0);
    l.hasTargetHook = true;
    EXPECT_EQ(DovanLocomote_Answer(l), 0);
    // Any nonzero hook answer is reported as exactly 1, here from 2.
    l.targetHookAnswer = 2;
    EXPECT_EQ(DovanLocomote_Answer(l), 1);
}

TEST(DovanGizmoInstall, InstallsTheAnswersForAsLongAsTheInterfaceLives)
{
    GizmoMagicInterface* savedMagic = gGizmoMagicInterface;
    LocomoteInterface* savedLocomote = gLocomoteInterface;
    // The install also fills the obstacle and gizmo-type tables; a later
    // test must not find the game's answers there.
    const GizmoObstacleHooks savedObstacle = gGizmoObstacle;
    // Declared outside the inner block, so it is destroyed after both gizmos that install hooks.
    const gizmo_test::KeptGizmoTypeHooks keptTypes;
    {
        DovanGizmo gizmo;
        gizmo.Install();
        ASSERT_NE(gGizmoMagicInterface, nullptr);
        ASSERT_NE(gLocomoteInterface, nullptr);
        // Without the character facts every answer is no.
        EXPECT_EQ(gGizmoMagicInterface->CanUseMagic(nullptr), 0);
        EXPECT_EQ(gGizmoMagicInterface->WantsToAct(nullptr), 0);
        EXPECT_EQ(gLocomoteInterface->CanLevitate(nullptr), 0);

        auto* saved = gDovanMagicFacts;
        // The lambda captures nothing and so converts to a plain function pointer. It ignores the
        // character and gizmo, which lets the calls below pass null for both.
        gDovanMagicFacts = [](CharacterInstance*, GizmoBase*, DovanMagicFacts* f) {
            *f = Caster();
            f->hasTargetHook = true;
            f->targetHookAnswer = 1;
            return true;
        };
        EXPECT_EQ(gGizmoMagicInterface->CanUseMagic(nullptr), 1);
        EXPECT_EQ(gGizmoMagicInterface->CanUseDarkMagic(nullptr), 1);
        // Caster leaves the spell facts at their defaults, so no spell is allowed.
        EXPECT_EQ(gGizmoMagicInterface->AllowsSpellAt(nullptr, nullptr), 0);
        EXPECT_EQ(gGizmoMagicInterface->RefusesTarget(nullptr, nullptr), 1);
        EXPECT_EQ(gLocomoteInterface->CanLevitate(nullptr), 1);
        gDovanMagicFacts = saved;

        gizmo.Install(); // a second install replaces the objects
        EXPECT_NE(gGizmoMagicInterface, nullptr);
    }
    // Leaving the block destroys the gizmo, which clears both pointers to null instead of
    // restoring what was there before the install.
    EXPECT_EQ(gGizmoMagicInterface, nullptr);
    EXPECT_EQ(gLocomoteInterface, nullptr);

    DefaultGizmo neutral;
    neutral.Install();
    EXPECT_EQ(gGizmoMagicInterface, nullptr);
    gGizmoMagicInterface = savedMagic;
    gLocomoteInterface = savedLocomote;
    gGizmoObstacle = savedObstacle;
}

} // namespace
