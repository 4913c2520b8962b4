#include "game/gizmos/GizmoUse.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/gizmos/GizmoBase.h"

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

struct Ray {
    float start[3];
    float displacement[3];
    uint32_t mask, group;
};

class GizmoUseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = gGizmoUse;
        for (int i = 0; i < kMaxPlayers; ++i)
            savedSlots_[i] = PlayerSlots[i];
        current = this;
        gGizmoUse.castRay = [](const float* start, float* d, float, uint32_t mask, uint32_t group) {
            current->rays.push_back({{start[0], start[1], start[2]}, {d[0], d[1], d[2]}, mask, group});
            if (current->hitAt < 0.0f)
                return 0;
            for (int i = 0; i < 3; ++i)
                d[i] *= current->hitAt;
            return 1;
        };
        gGizmoUse.lastHitObject = [] { return static_cast<intptr_t>(77); };
    }
    void TearDown() override
    {
        gGizmoUse = saved_;
        for (int i = 0; i < kMaxPlayers; ++i)
            PlayerSlots[i] = savedSlots_[i];
        current = nullptr;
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
    std::vector<std::unique_ptr<CharacterInstance>> characters;
    std::vector<Ray> rays;
    float hitAt = -1.0f; // fraction of the ray at which it hits; negative: no hit
    static inline GizmoUseTest* current = nullptr;

private:
    GizmoUseHooks saved_{};
    CharacterInstance* savedSlots_[kMaxPlayers] = {};
};

TEST_F(GizmoUseTest, OnlyTwoKindsCastARayAndOnlyForPlayers)
{
    UseGizmo gizmo;
    int32_t tested = 0;
    for (int32_t kind = 0; kind < kUseKindCount; ++kind) {
        CharacterInstance* c = Character(0);
        rays.clear();
        EXPECT_EQ(Character_CheckUseReach(c, kind, &gizmo, 1, -1), 1) << kUseKinds[kind].name;
        if (!rays.empty()) {
            ++tested;
            EXPECT_TRUE(kind == GLOW_MAGIC_LOCOMOTE || kind == GLOW_WHIP_PICKUP_ITEM) << kUseKinds[kind].name;
            EXPECT_EQ(rays[0].mask, 0xFF1Fu);
            EXPECT_EQ(rays[0].group, 0xFFFFu);
            // From the eyes (half way between centre and top) to the use point.
            EXPECT_FLOAT_EQ(rays[0].start[1], 1.5f);
            EXPECT_FLOAT_EQ(rays[0].displacement[1], -0.5f);
            EXPECT_FLOAT_EQ(rays[0].displacement[2], 4.0f);
        }
    }
    EXPECT_EQ(tested, 2);
    EXPECT_EQ(gizmo.asked.back(), (std::pair<int32_t, int32_t>{0, -1}));

    rays.clear();
    hitAt = 0.5f;
    CharacterInstance* computer = Character(-1);
    EXPECT_EQ(Character_CheckUseReach(computer, GLOW_WHIP_PICKUP_ITEM, &gizmo, 0, -1), 1);
    EXPECT_TRUE(rays.empty());
}

TEST_F(GizmoUseTest, AHitThatIsNotPartOfTheObjectRefusesTheOffer)
{
    UseGizmo gizmo;
    CharacterInstance* c = Character(0);
    hitAt = 0.5f;
    EXPECT_EQ(Character_CheckUseReach(c, GLOW_WHIP_PICKUP_ITEM, &gizmo, 2, 3), 0);
    EXPECT_EQ(c->typeBlock.useLink.requestedObject, nullptr);
    EXPECT_EQ(c->typeBlock.useLink.requestedInfo, 0u);
    EXPECT_EQ(gizmo.asked.back(), (std::pair<int32_t, int32_t>{0, 3}));
    hitAt = -1.0f; // nothing in the way
    EXPECT_EQ(Character_CheckUseReach(c, GLOW_WHIP_PICKUP_ITEM, &gizmo, 2, 3), 1);
    EXPECT_EQ(c->typeBlock.useLink.requestedObject, &gizmo);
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
