#include "game/gizmos/GizmoUse.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/gizmos/GizmoBase.h"
#include "gameapi/kine/CollisionQueries.h"
#include "physics/KineScene.h"
#include "physics/testing/BoxBody.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {
// A gizmo whose use point is fixed.
class UseGizmo : public GizmoBase {
public:
    void GetUsePointC(float* out, int32_t arg, int32_t index) override
    {
        out[0] = 0.0f, out[1] = 1.0f, out[2] = 4.0f;
        asked.push_back({arg, index});
    }
    std::vector<std::pair<int32_t, int32_t>> asked;
};

// Sight rays go into a real physics scene; walls stand where a test puts them.
class GizmoUseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 0; i < kMaxPlayers; ++i)
            savedSlots_[i] = PlayerSlots[i];
        scene_ = new KineScene(64);
        Collision_SetWorld(scene_);
    }
    void TearDown() override
    {
        Collision_SetWorld(nullptr);
        for (RigidBody* w : walls_) {
            scene_->RemoveEntity(w);
            delete w;
        }
        delete scene_;
        for (int i = 0; i < kMaxPlayers; ++i)
            PlayerSlots[i] = savedSlots_[i];
    }
    CharacterInstance* Character(int8_t playerIndex)
    {
        characters.push_back(std::make_unique<CharacterInstance>());
        CharacterInstance* c = characters.back().get();
        c->playerIndex = playerIndex;
        c->centre[1] = 1.0f;
        c->topPoint[1] = 2.0f;
        return c;
    }
    // A thin wall across z at the depth, between the heights, 2 wide in x.
    void Wall(float z, float bottom, float top)
    {
        KineMatrix pose = KineIdentity();
        pose.row[3] = KineVec(0.0f, 0.5f * (bottom + top), z);
        RigidBody* w = kinetest::MakeBoxBody(KineVec(1.0f, 0.5f * (top - bottom), 0.05f, 0), pose, 0.0f);
        w->layer = 5; // level geometry: the layers a sight ray's mask keeps
        scene_->AddEntity(w);
        walls_.push_back(w);
    }
    void ClearWalls()
    {
        for (RigidBody* w : walls_) {
            scene_->RemoveEntity(w);
            delete w;
        }
        walls_.clear();
    }
    std::vector<std::unique_ptr<CharacterInstance>> characters;

private:
    KineScene* scene_ = nullptr;
    std::vector<RigidBody*> walls_;
    CharacterInstance* savedSlots_[kMaxPlayers] = {};
};

// The use point is 4 ahead at height 1; the eyes are half way between the
// centre (1) and the top (2), so the sight line crosses z = 2 at 1.25. Only
// two kinds look, and only for players: a wall across that line refuses them.
TEST_F(GizmoUseTest, OnlyTwoKindsCastARayAndOnlyForPlayers)
{
    UseGizmo gizmo;
    Wall(2.0f, 1.2f, 1.3f);
    int32_t refused = 0;
    for (int32_t kind = 0; kind < kUseKindCount; ++kind) {
        CharacterInstance* c = Character(0);
        const int32_t offered = Character_CheckUseReach(c, kind, &gizmo, 1, -1);
        if (!offered) {
            ++refused;
            EXPECT_TRUE(kind == GLOW_MAGIC_LOCOMOTE || kind == GLOW_WHIP_PICKUP_ITEM) << kUseKinds[kind].name;
        }
    }
    EXPECT_EQ(refused, 2);
    EXPECT_EQ(gizmo.asked.back(), (std::pair<int32_t, int32_t>{0, -1}));

    CharacterInstance* computer = Character(-1);
    EXPECT_EQ(Character_CheckUseReach(computer, GLOW_WHIP_PICKUP_ITEM, &gizmo, 0, -1), 1);
}

// A wall on the sight line (not part of the object) refuses the offer; one
// off the line, below the eye line where a ray from the centre would pass, or
// past the use point, does not.
TEST_F(GizmoUseTest, AHitThatIsNotPartOfTheObjectRefusesTheOffer)
{
    struct Case {
        const char* what;
        float z, bottom, top;
        bool offered;
    } cases[] = {
        {"across the sight line", 2.0f, 1.2f, 1.3f, false},
        {"above the sight line", 2.0f, 1.35f, 1.45f, true},
        {"at the centre's height only", 2.0f, 0.95f, 1.05f, true},
        {"past the use point", 5.0f, 0.0f, 3.0f, true},
    };
    for (const Case& k : cases) {
        ClearWalls();
        Wall(k.z, k.bottom, k.top);
        UseGizmo gizmo;
        CharacterInstance* c = Character(0);
        EXPECT_EQ(Character_CheckUseReach(c, GLOW_WHIP_PICKUP_ITEM, &gizmo, 2, 3), k.offered ? 1 : 0) << k.what;
        EXPECT_EQ(c->typeBlock.useLink.requestedObject, k.offered ? &gizmo : nullptr) << k.what;
        EXPECT_EQ(c->typeBlock.useLink.requestedInfo != 0u, k.offered) << k.what;
        EXPECT_EQ(gizmo.asked.back(), (std::pair<int32_t, int32_t>{0, 3})) << k.what;
    }
}

TEST_F(GizmoUseTest, TheFirstOfferOfAFrameWinsAndTheInfoWordKeepsTheLowByteOfTheIndex)
{
    UseGizmo far, nearer;
    CharacterInstance* c = Character(0);
    EXPECT_EQ(Character_NotUsingGizmo(c), 1);
    EXPECT_EQ(Character_CheckUseReach(c, GLOW_SWITCH, &far, 7, 300), 1);
    EXPECT_EQ(Character_HasRequestedUse(c), 1);
    EXPECT_EQ(Character_NotUsingGizmo(c), 0);
    EXPECT_EQ(Character_CheckUseReach(c, GLOW_SWITCH, &nearer, 0, -1), 0);
    EXPECT_EQ(c->typeBlock.useLink.requestedObject, &far);
    // Kind 42, mode 3 (of 7), the index bit and 300's low byte 44.
    EXPECT_EQ(c->typeBlock.useLink.requestedInfo, 42u | (3u << 8) | 0x400u | (44u << 16));
    EXPECT_EQ(Character_CheckUseReach(Character(0), GLOW_SWITCH, nullptr, 0, 0), 0);
    EXPECT_EQ(Character_CheckUseReach(Character(0), kUseKindCount, &far, 0, 0), 0);
}

TEST_F(GizmoUseTest, FindingThePlayerThatUsesAThing)
{
    UseGizmo chain;
    for (int i = 0; i < kMaxPlayers; ++i)
        PlayerSlots[i] = nullptr;
    CharacterInstance* a = Character(0);
    CharacterInstance* b = Character(1);
    PlayerSlots[2] = a;
    PlayerSlots[5] = b;
    a->typeBlock.useLink.currentObject = &chain;
    a->typeBlock.useLink.currentInfo = GLOW_PULLCHAIN;
    b->typeBlock.useLink.currentObject = &chain;
    b->typeBlock.useLink.currentInfo = GLOW_PULLCHAIN | 0x400u;
    EXPECT_EQ(Player_FindUsingGizmo(GLOW_PULLCHAIN, &chain, -1), a);
    EXPECT_EQ(Player_FindUsingGizmo(GLOW_PULLCHAIN, nullptr, -1), a);
    EXPECT_EQ(Player_FindUsingGizmo(GLOW_PULLCHAIN, &chain, 0), b);
    EXPECT_EQ(Player_FindUsingGizmo(GLOW_PULLCHAIN, &chain, 1), nullptr);
    EXPECT_EQ(Player_FindUsingGizmo(GLOW_SWITCH, &chain, -1), nullptr);
    UseGizmo other;
    EXPECT_EQ(Player_FindUsingGizmo(GLOW_PULLCHAIN, &other, -1), nullptr);

    a->typeBlock.useLink.currentInfo = GLOW_MAGIC_MAGICOBJECT;
    EXPECT_EQ(Character_GetMagicObjectInUse(a), &chain);
    EXPECT_EQ(Character_IsUsingWithoutTarget(a), 0);
    a->typeBlock.useLink.currentInfo = GLOW_THROW_NO_TGT;
    EXPECT_EQ(Character_GetMagicObjectInUse(a), nullptr);
    EXPECT_EQ(Character_IsUsingWithoutTarget(a), 1);
}

TEST_F(GizmoUseTest, InitialisingKeepsTheKindAndTheReleaseFlags)
{
    UseLinkRecord r;
    r.aimPoint[0] = 1.0f;
    r.currentObject = &r;
    r.currentInfo = 0xFFFFFFFFu;
    r.requestedObject = &r;
    r.requestedInfo = 0x12345678u;
    r.glowLevel = 3.0f;
    r.glowWord = 9;
    r.words[1] = 4;
    LinkRecord_Init(&r);
    EXPECT_EQ(r.aimPoint[0], 0.0f);
    EXPECT_EQ(r.currentObject, nullptr);
    EXPECT_EQ(r.requestedObject, nullptr);
    EXPECT_EQ(r.currentInfo, 0xE0FFu);
    EXPECT_EQ(r.requestedInfo, 0x12345678u & 0xE0FFu);
    EXPECT_EQ(r.glowLevel, 0.0f);
    EXPECT_EQ(r.glowWord, 0u);
    EXPECT_EQ(r.words[1], 0u);
    EXPECT_FLOAT_EQ(r.glowRate, 0.2f);
}
} // namespace
