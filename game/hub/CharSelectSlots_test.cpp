#include "game/hub/CharSelect.h"
#include "game/characters/CharacterSlot.h"

#include "game/characters/CharacterMakeTestSupport_test.h"
#include "game/characters/CharacterTypeChange.h"
#include "game/characters/Players.h"
#include "game/front-end/AreaCharacters.h"
#include "game/hub/HubState.h"
#include "game/levels/AreaTable.h"

using namespace chartest;

namespace {

// Real characters of loaded types in the player slots.
class CharSelectSlots : public CharacterMakeTest {
protected:
    void SetUp() override
    {
        CharacterMakeTest::SetUp();
        Keep(gCharSelect);
        Keep(gAreas);
        Keep(gAreaCount);
        Keep(gHub);
        Keep(gAreaCharacters);
    }
};

TEST_F(CharSelectSlots, ASwitchChangesTheSlotsCharacterIntoALoadedType)
{
    CharacterInstance* c = Make(0);
    ASSERT_NE(c, nullptr);
    PlayerSlots[0] = c;
    EXPECT_EQ(CharacterSlot_RefreshSwitch(0, 2), 1);
    EXPECT_EQ(c->typeId, 2);
    EXPECT_EQ(PlayerSlots[0], c); // the same character, another type
    EXPECT_EQ(CharacterSlot_RefreshSwitch(0, 2), 1); // already that type
    EXPECT_EQ(CharacterSlot_RefreshSwitch(0, -1), 1); // a refresh keeps it
    EXPECT_EQ(c->typeId, 2);
    SetLoaded(3, false);
    EXPECT_EQ(CharacterSlot_RefreshSwitch(0, 3), 0); // not loaded: kept
    EXPECT_EQ(c->typeId, 2);
    EXPECT_EQ(CharacterSlot_RefreshSwitch(1, 1), 0); // an empty slot
    EXPECT_EQ(CharacterSlot_RefreshSwitch(-1, 1), 0);
    EXPECT_EQ(CharacterSlot_RefreshSwitch(kMaxPlayers, 1), 0);
}

TEST_F(CharSelectSlots, EveryoneReadyInAnOrdinaryAreaPutsThePicksIntoTheSlots)
{
    CharacterInstance* first = Make(0);
    CharacterInstance* second = Make(1);
    ASSERT_TRUE(first && second);
    PlayerSlots[0] = first;
    PlayerSlots[1] = second;
    AreaRecord area;
    for (const bool ordinary : {false, true}) {
        if (first->typeId != 0) {
            ASSERT_EQ(Character_ChangeType(first, 0, -1), 1);
        }
        // The selection's area shows a line-up unless it is an ordinary one.
        area.flags = ordinary ? 0u : 0x40u;
        gAreas = &area;
        gAreaCount = 1;
        gCharSelect = CharSelectState{};
        gCharSelect.area = 0;
        ASSERT_EQ(CharSelect_OrdinaryArea(), ordinary);
        gCharSelect.state = kSelectChoosing;
        gCharSelect.players[0] = CharSelectPlayer{};
        gCharSelect.players[0].present = true;
        gCharSelect.players[0].pick = kPickReady;
        gCharSelect.players[0].character = 2;
        gCharSelect.players[1].present = false; // absent: its slot is only refreshed
        gCharSelect.players[1].character = 3;
        CharSelect_Step(0.0f);
        EXPECT_NE(gCharSelect.state, kSelectChoosing);
        EXPECT_EQ(first->typeId, ordinary ? 2 : 0) << ordinary; // a line-up area changes no slot
        EXPECT_EQ(second->typeId, 1);
    }
}

} // namespace
