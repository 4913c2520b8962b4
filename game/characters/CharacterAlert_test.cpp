#include "game/characters/CharacterAlert.h"

#include "game/characters/CharacterInstance.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Every live goody that acts is the game's last acting character; only a
// recorded one is also the last attacker. Baddies and the dead note nothing.
TEST(CharacterAlert, AnActingGoodyIsAlwaysNotedAndARecordedOneIsTheAttacker)
{
    const CharacterAlert keptAlert = gCurrentAlert, keptGeneral = gCurrentGeneralAlert;
    gCurrentAlert = gCurrentGeneralAlert = CharacterAlert{};
    auto goody = std::make_unique<CharacterInstance>();
    goody->stateFlags = kCharInUse | kCharActive;
    const float at[3] = {1.0f, 2.0f, 3.0f};
    EXPECT_EQ(Character_GetTeamSide(goody.get(), at, 0), 1);
    EXPECT_EQ(gCurrentGeneralAlert.character, goody.get()) << "a push or a crawl notes its character";
    EXPECT_EQ(gCurrentGeneralAlert.point[2], 3.0f);
    EXPECT_EQ(gCurrentAlert.character, nullptr) << "but not as the attacker";
    Character_GetTeamSide(goody.get(), at, 1);
    EXPECT_EQ(gCurrentAlert.character, goody.get());

    gCurrentAlert = gCurrentGeneralAlert = CharacterAlert{};
    auto baddy = std::make_unique<CharacterInstance>();
    baddy->stateFlags = kCharInUse | kCharActive;
    baddy->sideFlags = kCharSideBaddie;
    EXPECT_EQ(Character_GetTeamSide(baddy.get(), at, 0), -1);
    EXPECT_EQ(gCurrentGeneralAlert.character, nullptr);
    goody->stateFlags = kCharInUse; // no longer active
    Character_GetTeamSide(goody.get(), at, 1);
    EXPECT_EQ(gCurrentAlert.character, nullptr);
    EXPECT_EQ(gCurrentGeneralAlert.character, nullptr);
    gCurrentAlert = keptAlert, gCurrentGeneralAlert = keptGeneral;
}

} // namespace
