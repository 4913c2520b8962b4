// The year-2 scripts that work on the level's gizmos, on a real gizmo system:
// the family house's garden obstacle and its mother message, the dark shop's
// mirrored pull chains; and the ghost girl of the first washroom.

#include "game/levels/YearTwoScripts.h"

#include "game/aiscript/AIGameTables.h"
#include "game/characters/CharacterInstance.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/gizmos/GizmoMessages.h"
#include "game/gizmos/GizmoObstacle.h"
#include "game/gizmos/GizmoPullChain.h"
#include "game/gizmos/GizmoSecurityDoor.h"
#include "game/gizmos/GizmoTestSupport_test.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {
using namespace gizmo_test;

constexpr GizmoTypeTableRow kTypes[] = {{RegisterTestA, nullptr}, {GizObstacle_Register, nullptr},
                                        {PullChain_Register, nullptr}, {nullptr, nullptr}};
constexpr int32_t kTypeObstacle = 1, kTypeChain = 2;

class YearTwoLevelTest : public GizmoFixture {
protected:
    const GizmoTypeTableRow* Types() const override { return kTypes; }
    void SetUp() override
    {
        savedObstacle_ = gGizmoObstacle;
        savedIds_[0] = GizmoObstacle_TypeId;
        savedIds_[1] = gGizmoPullChainType;
        savedDaughter_ = gFamilyDaughter;
        gGizmoObstacle = GizmoObstacleHooks{};
        GizmoFixture::SetUp();
        gFamilyHouse = FamilyHouseState{};
        gDarkShop = DarkShopState{};
    }
    void TearDown() override
    {
        gFamilyHouse = FamilyHouseState{};
        gDarkShop = DarkShopState{};
        GizmoFixture::TearDown();
        gGizmoObstacle = savedObstacle_;
        GizmoObstacle_TypeId = savedIds_[0];
        gGizmoPullChainType = savedIds_[1];
        gFamilyDaughter = savedDaughter_;
        SecurityDoor_SetLabelScale(kSecurityDoorLabelScale);
    }
    template <typename T> T* Make(int32_t type, const char* name)
    {
        auto* g = static_cast<T*>(GizmoManager::CreateGizmo(GizmoSys_GetManager(sys, type), &world, nullptr, 0, 0));
        std::strcpy(g->name, name);
        return g;
    }

private:
    GizmoObstacleHooks savedObstacle_{};
    int32_t savedIds_[2] = {-1, -1};
    uint16_t savedDaughter_ = 0xFFFF;
};

// The mother message is 1.0 while the obstacle's been-hit flag is set and its
// hitter is the youngest daughter or of a type of class 13; 0 otherwise. The
// exit puts the security doors' label scale back.
TEST_F(YearTwoLevelTest, TheMotherHearsWhenTheDaughterOrAClassThirteenTypeHitsTheGardenObstacle)
{
    auto* obstacle = Make<GizmoObstacle>(kTypeObstacle, "OBSTACLE");
    FamilyHouse_Start(&world);
    ASSERT_EQ(gFamilyHouse.obstacle, obstacle) << "found by name, case ignored";
    ASSERT_NE(gFamilyHouse.mother, nullptr);

    CharacterParams plainType, classType;
    classType.variant = kFamilyHitterClass;
    CharListEntry plainEntry, classEntry;
    plainEntry.params = &plainType;
    classEntry.params = &classType;
    CharacterInstance daughter, gnome, brother;
    daughter.entry = brother.entry = &plainEntry;
    gnome.entry = &classEntry;
    daughter.typeId = 31;
    brother.typeId = 32;
    gFamilyDaughter = 31;
    struct Case {
        const char* what;
        const CharacterInstance* hitter;
        uint8_t state;
        float message;
    } cases[] = {
        {"the daughter", &daughter, 0x10, 1.0f},
        {"a class-13 type", &gnome, 0x10, 1.0f},
        {"anyone else", &brother, 0x10, 0.0f},
        {"the daughter, no hit", &daughter, 0x00, 0.0f},
        {"a hit with no hitter", nullptr, 0x10, 0.0f},
    };
    for (const Case& c : cases) {
        obstacle->pusher = c.hitter;
        obstacle->stateFlags = c.state;
        FamilyHouse_PlayUpdate(&world);
        EXPECT_EQ(gFamilyHouse.mother->value, c.message) << c.what;
    }
    SecurityDoor_SetLabelScale(1.0f);
    FamilyHouse_Exit(&world);
    EXPECT_EQ(securityDoorLabelScale, 2.25f);
}

// The first chain is hidden at the start and drawn by the script; the second
// takes its active bit, its state bits (0, 1, 4-10) and, outside the hold
// phase, its amount, and keeps the offset of 0.01.
TEST_F(YearTwoLevelTest, TheDarkShopsSecondChainMirrorsTheFirst)
{
    auto* p1 = Make<GizmoPullChain>(kTypeChain, "pullchain");
    auto* p2 = Make<GizmoPullChain>(kTypeChain, "pullchain1");
    DarkShop_Start(&world);
    ASSERT_EQ(gDarkShop.chains[0], p1);
    ASSERT_EQ(gDarkShop.chains[1], p2);
    EXPECT_FALSE(p1->flags & kGizmoVisible);
    EXPECT_FLOAT_EQ(p2->displayOffset, 0.01f);
    p1->SetVisible(1);
    DarkShop_BeginPlay(&world);
    EXPECT_FALSE(p1->flags & kGizmoVisible);

    p1->chainFlags = kChainInUse | kChainPull | kChainDown | kChainRepeatable | kChainNoMarker | 0x1000;
    p1->amount = 7.0f;
    p1->SetActive(0);
    p2->chainFlags = kChainRemeasure | kChainGrab;
    p2->displayOffset = 5.0f;
    DarkShop_PlayUpdate(&world);
    EXPECT_FALSE(p1->flags & kGizmoVisible) << "drawn by the script, not by its manager";
    EXPECT_FALSE(p2->flags & kGizmoActive);
    EXPECT_EQ(p2->chainFlags, kChainRemeasure | kChainInUse | kChainPull | kChainDown | kChainRepeatable)
        << "bits 2, 3 and 12 are its own";
    EXPECT_FLOAT_EQ(p2->amount, 7.0f);
    EXPECT_FLOAT_EQ(p2->displayOffset, 0.01f);

    p1->chainFlags = kChainHold;
    p1->amount = 3.0f;
    p1->SetActive(1);
    DarkShop_PlayUpdate(&world);
    EXPECT_TRUE(p2->flags & kGizmoActive);
    EXPECT_EQ(p2->chainFlags & kChainHold, kChainHold);
    EXPECT_FLOAT_EQ(p2->amount, 7.0f) << "in the hold phase the amount is its own";
}

TEST_F(YearTwoLevelTest, AShopWithoutItsChainsDoesNothing)
{
    DarkShop_Start(&world);
    DarkShop_BeginPlay(&world);
    DarkShop_PlayUpdate(&world);
    EXPECT_EQ(gDarkShop.chains[0], nullptr);
    auto* p2 = Make<GizmoPullChain>(kTypeChain, "pullchain1");
    p2->amount = 4.0f;
    DarkShop_Start(&world);
    DarkShop_PlayUpdate(&world);
    EXPECT_FLOAT_EQ(p2->amount, 4.0f);
}

CharacterInstance gGhost;

// Her type carries flag 0x4000 while she is in the level (set again each
// frame, cleared at the exit); in phase 2 of the level's special action with
// something in hand her action's timing value is 0.5.
TEST(GhostGirl, HerTypeKeepsItsFlagAndTheSpecialActionsTimingHoldsWhileSheCarries)
{
    static bool present;
    present = false;
    AIGame_SetCharacterLookup([](AISystem*, const char* name) -> CharacterInstance* {
        return present && std::strcmp(name, kGhostGirl) == 0 ? &gGhost : nullptr;
    });
    CharacterParams type;
    CharListEntry entry;
    entry.params = &type;
    gGhost.entry = &entry;
    const int32_t savedAction = gGhostGirlAction;
    gGhostGirlAction = 40;
    gGhostGirl = nullptr;
    GhostGirl_BeginPlay(nullptr);
    GhostGirl_PlayUpdate(nullptr);
    EXPECT_EQ(type.flagWords[kFlagWordB], 0u) << "not in the level yet";
    present = true;
    CharActionBlock& action = gGhost.typeBlock.action;
    int held = 0;
    struct Case {
        const char* what;
        int16_t id;
        uint8_t phase;
        void* object;
        float value;
    } cases[] = {
        {"carrying in phase 2", 40, 2, &held, 0.5f},
        {"another phase", 40, 1, &held, 9.0f},
        {"nothing in hand", 40, 2, nullptr, 9.0f},
        {"another action", 41, 2, &held, 9.0f},
    };
    for (const Case& c : cases) {
        action.id = c.id;
        action.subState = c.phase;
        action.object = c.object;
        action.value = 9.0f;
        type.flagWords[kFlagWordB] = 0;
        GhostGirl_PlayUpdate(nullptr);
        EXPECT_FLOAT_EQ(action.value, c.value) << c.what;
        EXPECT_EQ(type.flagWords[kFlagWordB], kGhostGirlTypeFlag) << c.what;
    }
    GhostGirl_Exit(nullptr);
    EXPECT_EQ(type.flagWords[kFlagWordB], 0u);
    action.object = nullptr;
    gGhost.entry = nullptr;
    gGhostGirl = nullptr;
    gGhostGirlAction = savedAction;
    AIGame_SetCharacterLookup(nullptr);
}

} // namespace
