#include "game/levels/HazardZones.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/app/NeighbourSteps.h"
#include "gameapi/kine/KillZones.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

std::vector<int32_t>* gAsked = nullptr;

// Four active characters in play; a kill zone of the second list covers x
// above 10.
class HazardZones : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = gHazardZoneServices;
        savedCharacters_ = gCharacterInstances;
        savedCount_ = gCharacterCount;
        characters_.reset(new CharacterInstance[4]);
        for (int32_t i = 0; i < 4; ++i) {
            characters_[i].index = static_cast<uint8_t>(200 + i);
            characters_[i].playerIndex = -1;
            characters_[i].position[0] = 20.0f;
            characters_[i].stateFlags = kCharInUse | kCharActive;
        }
        gCharacterInstances = characters_.get();
        gCharacterCount = 4;
        gAsked = &asked_;
        HazardZoneServices& s = gHazardZoneServices;
        s.inKillZone = [](int32_t list, const float* p) {
            gAsked->push_back(list);
            return int32_t{list == 1 && p[0] > 10.0f};
        };
    }
    void TearDown() override
    {
        for (int32_t i = 0; i < 4; ++i)
            characters_[i].position[0] = 0.0f;
        World_CheckHazardZones(); // clears the hazard bits
        gHazardZoneServices = saved_;
        gCharacterInstances = savedCharacters_;
        gCharacterCount = savedCount_;
        gAsked = nullptr;
        gKillZoneQuery = KillZoneQuery{};
    }
    bool Hit(int32_t i) const { return (Character_HazardFlags(&characters_[i]) & kHazardInKillZone) != 0; }

    HazardZoneServices saved_;
    CharacterInstance* savedCharacters_ = nullptr;
    int32_t savedCount_ = 0;
    std::unique_ptr<CharacterInstance[]> characters_;
    std::vector<int32_t> asked_;
};

TEST_F(HazardZones, PlayersInAKillZoneOfEitherListAreHit)
{
    characters_[0].playerIndex = 0;                 // a player
    characters_[1].playerIndex = 1;                 // a player whose invulnerability timer runs
    characters_[1].typeBlock.protectionTime = 1.5f;
    characters_[2].playerIndex = 2;                 // an immune player
    characters_[2].controlFlags = 0x40;
    World_CheckHazardZones();
    EXPECT_EQ(gKillZoneQuery.range, 50.0f) << "the zone query is set up with the hazard range";
    EXPECT_TRUE(Hit(0));
    EXPECT_FALSE(Hit(1));
    EXPECT_FALSE(Hit(2));
    EXPECT_FALSE(Hit(3)) << "not a player";
    // Both lists are asked for each character that may be killed.
    EXPECT_EQ(asked_, (std::vector<int32_t>{0, 1}));
}

TEST_F(HazardZones, ImmuneOrOrdinaryCharactersAreNotCheckedAndTheBitLastsOneFrame)
{
    characters_[0].playerIndex = 0;
    characters_[0].controlFlags = 0x40; // immune player
    characters_[2].playerIndex = -1;
    World_CheckHazardZones();
    EXPECT_TRUE(asked_.empty());
    EXPECT_FALSE(Hit(0));
    characters_[0].controlFlags = 0;
    World_CheckHazardZones();
    EXPECT_TRUE(Hit(0));
    characters_[0].position[0] = 0.0f;
    World_CheckHazardZones();
    EXPECT_FALSE(Hit(0));
}

// Only an active character in play, unprotected, not riding and of a type
// kill zones take may be killed.
TEST_F(HazardZones, OnlyAnActiveUnprotectedCharacterInPlayMayBeKilled)
{
    CharacterParams flatten, flying, plain;
    flatten.traits = kTypeCanFlatten;
    flying.traits = kTypeFlyingVehicle;
    CharListEntry entries[3];
    entries[0].params = &flatten;
    entries[1].params = &flying;
    entries[2].params = &plain;
    CharacterInstance& c = characters_[0];
    EXPECT_EQ(Hazard_MayBeKilled(&c), 1);
    struct Case {
        const char* what;
        void (*change)(CharacterInstance&);
    } cases[] = {
        {"inactive", [](CharacterInstance& x) { x.stateFlags &= ~kCharActive; }},
        {"out of play", [](CharacterInstance& x) { x.stateFlags |= 4u << 24; }},
        {"protected", [](CharacterInstance& x) { x.typeBlock.protectionTime = 0.5f; }},
        {"riding", [](CharacterInstance& x) { x.riding = 1; }},
    };
    for (const Case& k : cases) {
        CharacterInstance copy;
        copy.stateFlags = c.stateFlags;
        k.change(copy);
        EXPECT_EQ(Hazard_MayBeKilled(&copy), 0) << k.what;
    }
    for (int i = 0; i < 3; ++i) {
        c.entry = &entries[i];
        EXPECT_EQ(Hazard_MayBeKilled(&c), i == 2 ? 1 : 0) << i;
    }
    c.entry = nullptr;
    EXPECT_EQ(Hazard_MayBeKilled(nullptr), 0);
}

} // namespace
