// The wand-light and chooser script rows on the real selection and wand light.

#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGameTables.h"
#include "game/characters/CharacterInstance.h"
#include "game/spells/SpellSelect.h"
#include "game/actions/WandLight.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Calls the chooser and wand-light script rows directly, with null system, script instance and
// creature, and checks what they leave behind. Results are read from the fixture's own selection,
// from these two characters and from the pointer the chooser callback records. SetUp puts the
// shared globals in a known state before a test, and TearDown clears or restores the selection,
// lookup, callback and wand light.
CharacterInstance gOne, gTwo;
CharacterInstance* gCalled = nullptr;

class AIGameWandAndChooserRows : public ::testing::Test {
protected:
    void SetUp() override
    {
        gOne = CharacterInstance{};
        gTwo = CharacterInstance{};
        gOne.typeBlock.action.id = -1;
        gCalled = nullptr;
        savedLight = gWandLight;
        gSpellSelect = &select;
        // Names match exactly, case included, and any name but these two gives null, which the
        // "nobody" step relies on.
        AIGame_SetCharacterLookup([](AISystem*, const char* name) -> CharacterInstance* {
            return std::string(name) == "one" ? &gOne : std::string(name) == "two" ? &gTwo : nullptr;
        });
    }
    void TearDown() override
    {
        AIGame_SetCharacterLookup(nullptr);
        gSpellSelect = nullptr;
        gAIChooserCallback = nullptr;
        gWandLight = savedLight;
    }
    using Row = int32_t (*)(AISystem*, AIScriptInstance*, AICreature*, char**, int32_t, int32_t);
    int32_t Run(Row row, std::vector<std::string> words)
    {
        std::vector<char*> argv;
        // Taken by reference: a copy would be gone after its turn, leaving argv with a dangling
        // pointer.
        for (std::string& w : words)
            argv.push_back(w.data());
        return row(nullptr, nullptr, nullptr, argv.data(), int32_t(argv.size()), 1);
    }
    SpellSelectState select;
    WandLightServices savedLight;
};

TEST_F(AIGameWandAndChooserRows, ThrobSwitchesOnlyIndexedSectors)
{
    EXPECT_EQ(Run(AIAct_ChooserThrob, {"index=3"}), 1);
    EXPECT_EQ(select.throb[3], 1);
    Run(AIAct_ChooserThrob, {"index=3", "FALSE"});
    EXPECT_EQ(select.throb[3], 0);
    Run(AIAct_ChooserThrob, {"index=9"});
    Run(AIAct_ChooserThrob, {"FALSE"});
    // Slot 3 is already back at 0, so this shows that neither index 9 nor a call without an index
    // left a slot on.
    for (uint8_t t : select.throb)
        EXPECT_EQ(t, 0);
}

TEST_F(AIGameWandAndChooserRows, ChooserIdGoesToTheTargetOrItsOpponentAndTheSelection)
{
    const SelectEntry list[] = {{5, 2, 1}, {6, 4, 1}};
    SpellSelect_SetList(&select, 0, list, 2);
    gOne.playerIndex = 0;
    Run(AIAct_SetChooserId, {"character=one", "Id=4"});
    EXPECT_EQ(gOne.chooserIndex, 4);
    EXPECT_EQ(select.group[0], -1); // no callback: the selection stays

    gAIChooserCallback = [](CharacterInstance* c) { gCalled = c; };
    Run(AIAct_SetChooserId, {"character=one", "Id=4"});
    EXPECT_EQ(gCalled, &gOne);
    // Id=4 matches the second field of the second entry, and the id read back is that entry's
    // first field, 6.
    EXPECT_EQ(SpellSelect_CurrentId(&select, 0), 6);

    gOne.fightOpponent = &gTwo;
    // No Id word is given here, so the index expected on the opponent is 0.
    Run(AIAct_SetChooserId, {"character=one", "MyOpponent"});
    EXPECT_EQ(gTwo.chooserIndex, 0);
    // Cleared first, or the check below would see the character recorded by an earlier call.
    gCalled = nullptr;
    Run(AIAct_SetChooserId, {"character=nobody", "Id=2"});
    EXPECT_EQ(gCalled, nullptr);
}

TEST_F(AIGameWandAndChooserRows, LightUpStartsNothingWhileNoTypeCarriesTheLightUpFlag)
{
    gWandLight = WandLightServices{};
    gWandLight.lightUpAction = 153;
    gOne.typeBlock.action.id = 7;
    EXPECT_EQ(Run(AIAct_LightUp, {"character=one"}), 1);
    EXPECT_EQ(gOne.typeBlock.action.id, 7) << "no light-up flag: the action stays";
    EXPECT_EQ(Run(AIAct_LightUp, {"character=one", "FALSE"}), 1);
    EXPECT_EQ(gOne.typeBlock.action.id, 7) << "nor is it reset";
    gTwo.stateFlags = kCharPlayerControlled;
    gTwo.typeBlock.action.id = -1;
    Run(AIAct_LightUp, {"character=two"});
    EXPECT_EQ(gTwo.typeBlock.action.id, -1);
}

} // namespace
