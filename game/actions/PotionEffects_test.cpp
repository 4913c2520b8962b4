/*
 * Checks how a potion's name decides its type and its start and end routines, how long a potion
 * lasts, and what the start routine of a disguise potion does to the character choice. Each test
 * names a type record through the fixture and then calls the code on it. The last test also writes
 * game globals and puts back the choice state and the player slots at its end.
 */
#include "game/actions/PotionEffects.h"
#include "game/levels/GameWorld.h"
#include "game/characters/Players.h"
#include "game/characters/PlayersLevel.h"
#include "game/actions/ActionNeighboursTestSupport_test.h"
#include "game/characters/MagicEffects.h"
#include "game/characters/CharacterInstance.h"
#include "game/gizmos/GizmoPotionTable.h"
#include "game/basics/GameMaths.h"
#include "game/transitions/Fade.h"
#include "gameapi/framework/MenuStack.h"
#include "game/hub/CharSelect.h"
#include "game/actions/TypeAnimsTestSupport_test.h"
#include "game/levels/EffectSlots.h"
#include "game/basics/GameRandomTestSupport_test.h"
#include "game/actions/PotionEffectsTestSupport_test.h"

#include <gtest/gtest.h>

namespace {

TEST_F(PotionEffectTest, NamesClassifyByTheirRulesInOrder)
{
    struct Case {
        const char* name;
        int32_t type;
        bool start, end;
    };
    // Whole names must match exactly, so "superstrength" and "Invisibility2" are plain, while
    // "my_GUISEbrew_2" shows that the disguise word is found inside a name in any case. The flags
    // tell which routines must be set: a transfiguration has a start but no end, an exploding
    // potion neither.
    const Case cases[] = {
        {"Transfiguration", kPotionTransfiguration, true, false},
        {"SuperStrength", kPotionSuperStrength, true, true},
        {"superstrength", kPotionPlain, false, false},
        {"Ageing", kPotionAgeing, true, true},
        {"Invisibility", kPotionInvisibility, true, true},
        {"my_GUISEbrew_2", kPotionDisguise, true, true},
        {"BigexPLODEr", kPotionExplode, false, false},
        {"Invisibility2", kPotionPlain, false, false},
        {"", kPotionPlain, false, false},
    };
    for (const Case& k : cases) {
        PotionRecord& r = Named(k.name);
        EXPECT_EQ(r.abilityId, k.type) << k.name;
        EXPECT_EQ(r.startRoutine != nullptr, k.start) << k.name;
        EXPECT_EQ(r.endRoutine != nullptr, k.end) << k.name;
    }
    // A full 32-character field without a terminator is read within the field.
    std::memset(&type_, 0, sizeof type_);
    std::memset(type_.name, 'x', sizeof type_.name);
    // 23 + 9 = 32, so the word ends on the last byte of the field and a search that stops one byte
    // early misses it.
    std::memcpy(type_.name + 23, "guisebrew", 9);
    Potion_ClassifyType(&type_);
    EXPECT_EQ(type_.abilityId, kPotionDisguise);
    // Passes if the call returns, since null has no result to check.
    Potion_ClassifyType(nullptr);
}

TEST_F(PotionEffectTest, DurationRule)
{
    PotionRecord& r = Named("SuperStrength");
    PotionObject p{0.0f, &r};
    // The object's own duration is 0 here, so the type's time is used while it is above zero, and
    // 30 seconds otherwise.
    r.time = 12.5f;
    EXPECT_FLOAT_EQ(Potion_Duration(&p), 12.5f);
    r.time = -3.0f;
    EXPECT_FLOAT_EQ(Potion_Duration(&p), 30.0f);
    r.time = 0.0f;
    EXPECT_FLOAT_EQ(Potion_Duration(&p), 30.0f);
    // A duration on the object itself wins over the type's.
    p.duration = 4.0f;
    EXPECT_FLOAT_EQ(Potion_Duration(&p), 4.0f);
    p = {0.0f, nullptr};
    EXPECT_FLOAT_EQ(Potion_Duration(&p), 30.0f);
}

TEST_F(PotionEffectTest, TheDisguiseOpensTheCharacterChoiceForTheCurrentCharacters)
{
    const CharSelectState savedSelect = gCharSelect;
    // The players' slots hold characters of types 12 and 34.
    CharacterInstance* const savedSlots[2] = {PlayerSlots[0], PlayerSlots[1]};
    // These live on the stack, so the player slots must be given back before the test returns.
    CharacterInstance slotCharacters[2];
    slotCharacters[0].typeId = 12, slotCharacters[1].typeId = 34;
    PlayerSlots[0] = &slotCharacters[0], PlayerSlots[1] = &slotCharacters[1];
    // Differs from the values expected below, so the checks prove that the routine wrote them.
    gCharSelect.area = 5;
    gCharSelect.state = kSelectChoosing;
    PotionRecord& r = Named("Guisebrew");
    PotionObject p{0.0f, &r};
    gCurrentAreaIndex = -1;
    r.startRoutine(&c_, &p);
    EXPECT_EQ(gCharSelect.area, -1);
    EXPECT_EQ(gCharSelect.state, kSelectIntro);
    EXPECT_EQ(gCharSelect.players[0].character, 12);
    EXPECT_EQ(gCharSelect.players[1].character, 34);
    EXPECT_TRUE(ChoiceMenuShown()) << "then the choice menu is pushed";
    gCharSelect = savedSelect;
    PlayerSlots[0] = savedSlots[0], PlayerSlots[1] = savedSlots[1];
}

} // namespace
